// The bracket step of the indirect-bonding and bracket-tray schemes: on the
// teeth the segmentation left, the user switches brackets on and off, chooses
// the teeth of the height analysis (which picks a standard height table per
// arch and places the arch anew), picks a table or the bracket system by hand,
// moves single brackets in the bracket editor and adjusts the other heights to
// a moved one; in the bracket-tray scheme the step exports the trays. Leaving
// the step (indirect bonding) defines the transfer bites. The same command runs
// directly from the annotations step, with its own save and back buttons.
//
// Everything it decides lives in the scene: the "bracket_", "jig_" and "cut_"
// shells and the hidden markers "bracketUsed_", "toothUsed_", "upperTable",
// "lowerTable" and "bracketScheme", which the project file keeps.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>
#include <vector>

#include "command.h"
#include "tools/scbracketpositioner.h"

class QLabel;
class QPushButton;
class QToolButton;
class scBracketEditor;
struct WorkerExporter;
template <typename T>
class QFutureWatcher;

class CmdBrackets : public Command {
    Q_OBJECT
public:
    CmdBrackets(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType, int selectionFilter,
                MainWindow* mainWindow);
    ~CmdBrackets() override;

    bool hasPostProcessing() override;
    bool isCompleted() override;
    bool isDefined() override;
    bool applyPostProcessing() override;
    void initialize() override;
    void leave() override;
    void cleanResults() override;

    void connectUI();
    void disconnecUI();
    // Started from the annotations step, outside the wizard.
    void direct_execution();
    void syncBracketSystemButtons();
    void setCurrentFamily(scBracketPositioner::BracketFamily family);
    void updateTables(bool upper, bool lower);
    // The arch's tabs and label rows from its table marker, and the bonding form's row.
    void updateArchTable(bool upper);
    // Closes the editor; with restorePanel the tree panel gets the step's rows back.
    void deleteEditor(bool restorePanel);

    // ---- state, read by the tests ----
    int getCurrentFamily() const { return m_currentFamily; }
    scBracketEditor* getBracketEditor() const { return m_bracketEditor; }
    bool isDirectMode() const { return m_directMode; }
    const std::vector<QToolButton*>& bracketUseButtons() const { return m_bracketUseButtons; }
    const std::vector<QToolButton*>& analysisUseButtons() const { return m_analysisUseButtons; }
    const std::vector<QPushButton*>& editBracketButtons() const { return m_editBracketButtons; }
    bool isExporting() const { return m_trayExport != nullptr; }

public slots:
    void runCommand() override;
    void onApply() override;
    void onToggleBracket(bool on);
    void onUseToothForAnalysis(bool on);
    void onEditBracket(bool on);
    void onUndoMovements();
    void onResetBracket();
    void onCloseEditor();
    void onToggleAdaptToTooth(bool on);
    void onToggleBracketDistances(bool on);
    void onMoveBracket();
    void onBracketChanged(float height, float change);
    void onChangeBracketsHeight();
    void onToggleUpperScheme(bool);
    void onToggleLowerScheme(bool);
    void onChangeArch();
    void onChangeBracketSystem(bool);
    void onChangeBracketSlot(bool);
    void onExportBracketTray();
    void exportBracketTrayCompleted();
    void onDirectSave();
    void onDirectBack();
    // The post-processing's work: the transfer-bite definitions of both arches.
    void buildTransferBiteDefinitions();

signals:
    // The tray files are written (or could not be): the export is over.
    void bracketTrayExported();

private:
    // How a placement pass sets the opacity and visibility of the new jigs.
    enum class Pass { Analysis, TableTab, BracketSystem };
    void placementPass(Pass pass, const std::vector<QString>& teeth, const std::vector<meshkernel::Mesh*>& brackets,
                       const std::vector<meshkernel::Mesh*>& jigs, const std::vector<meshkernel::Mesh*>& cuts,
                       const std::vector<bool>& collisions);
    void onToggleScheme(bool upper);
    int indexOfSender(const std::vector<QToolButton*>& list) const;
    QString toothOfSender() const;
    bool hasArchOf(const QString& tooth) const;
    void makeFlagMarker(const QString& name);
    void documentChanged();
    std::vector<QToolButton*>& tabsOf(bool upper) { return upper ? m_upperSchemeTabs : m_lowerSchemeTabs; }
    std::vector<std::vector<QLabel*>>& labelsOf(bool upper) { return upper ? m_upperTableLabels : m_lowerTableLabels; }
    void stripArchLabels(bool upper);
    void emphasizeRow(bool upper, int row);
    void setNavigationLocked(bool locked);
    void clearWidgetLists();

    int m_currentFamily = 0;
    Object3D* m_editedBracket = nullptr;  // borrowed from the scene
    Object3D* m_editedTooth = nullptr;    // borrowed
    std::vector<QToolButton*> m_toothTrashButtons;
    std::vector<QToolButton*> m_bracketUseButtons;
    std::vector<QToolButton*> m_analysisUseButtons;
    std::vector<QPushButton*> m_editBracketButtons;
    std::vector<QToolButton*> m_upperSchemeTabs;
    std::vector<QToolButton*> m_lowerSchemeTabs;
    std::vector<std::vector<QLabel*>> m_upperTableLabels;
    std::vector<std::vector<QLabel*>> m_lowerTableLabels;
    scBracketEditor* m_bracketEditor = nullptr;  // owned
    float m_editedHeight = 0.0f;
    float m_editedHeightChange = 0.0f;
    QString m_editedToothId;
    Object3D* m_upperArchObject = nullptr;  // borrowed
    Object3D* m_lowerArchObject = nullptr;  // borrowed
    bool m_hasUpperArch = false;
    bool m_hasLowerArch = false;
    bool m_directMode = false;
    bool m_silentSchemeChange = false;

    bool m_navigationLocked = false;
    QList<QMetaObject::Connection> m_connections;
    QMetaObject::Connection m_editorConnection;
    QFutureWatcher<WorkerExporter*>* m_trayExport = nullptr;
};
