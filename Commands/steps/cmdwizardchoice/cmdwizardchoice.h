// The first step of every workflow: the choice of the appliance scheme on the
// workflow chooser and the import of the scans (upper arch, lower arch, face) on
// the import page. Each import reads its file on the global thread pool; the
// completion puts the mesh into the scene under the slot's fixed name. Changing
// the scheme while design entities of the previous one exist asks first and then
// cleans the scene of them, keeping the imported scans.
#pragma once

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QString>

#include "command.h"
#include "workerdatadef.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QToolButton;
class Object3D;
template <typename T>
class QFutureWatcher;

namespace meshkernel {
class Mesh;
}

// ---- the command ----

class CmdWizardChoice : public Command {
    Q_OBJECT
public:
    // Model slots: the index of the model members, the scene name and the
    // import/edit buttons.
    enum ModelSlot { UpperArchSlot = 0, LowerArchSlot = 1, FaceSlot = 2 };
    static constexpr int WorkflowButtonCount = 30;

    CmdWizardChoice(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                    int selectionFilter, MainWindow* mainWindow);
    // Waits for loads still running and drops what they read.
    ~CmdWizardChoice() override;

    bool isCompleted() override;
    bool isDefined() override;
    void reInitUI() override;
    void initialize() override;
    void leave() override;
    void cleanResults() override;

    void connectUI();
    void disconnecUI();
    void initUI();
    void deInitUI();
    void importModel(int slot);
    void UpdateUIforFaces();
    void enableArchSelector();
    void updateWorkFlowSelected();
    void sceneCleaner();

    // Puts a mesh read from path into the slot as an import does (the model it
    // replaces goes, the slot's member and edit button follow, the document is
    // marked modified). Takes the mesh; returns the new model, null when it
    // could not be placed (the mesh is then deleted).
    Object3D* adoptModel(int slot, meshkernel::Mesh* mesh, QString const& path);
    // When the scheme works on one arch and the only arch open is the other one
    // (a scan opened at start is the upper arch), asks whether that scan is the
    // arch the workflow works on and, confirmed, makes it that arch: no second
    // import, nothing kept under the other jaw's name. True when it moved.
    bool offerOpenScanAsWorkingArch();
    // The usage tip for the page's state: the workflow to choose, the models to
    // import, or the next step.
    QString usageTip() const;

    // ---- queries ----
    // The model of a slot (null when there is none or the slot is unknown).
    Object3D* getModel(int slot) const;
    // Loads started and not yet completed.
    int pendingImports() const { return m_pendingImports; }
    QButtonGroup* workflowGroup() const { return m_workflowGroup; }
    QButtonGroup* archGroup() const { return m_archGroup; }
    // The workflow button with that group id (0 .. 29), or null.
    QToolButton* workflowButton(int id) const;
    // The scheme a workflow button selects (-1 for an unknown id; id 24 gives its
    // first configuration, 51).
    static int schemeOfWorkflowButton(int id);
    // True when the workflow button is shown checked for that scheme.
    static bool workflowButtonChecksScheme(int id, int scheme);
    // Scene name of a slot's model ("upperArch", "lowerArch", "face"); empty for
    // an unknown slot.
    static QString modelName(int slot);

public slots:
    void runCommand() override;
    void processCompleted() override;
    void onApply() override;
    void onDefineUpperArch();
    void onDefineLowerArch();
    void onDefineFace();
    void onEditUpperArch();
    void onEditLowerArch();
    void onEditFace();
    void onChangeWizard(int id);
    void onChangeTADSWizard(bool checked);
    void onChangeDISTAWizard(bool checked);
    void onChangeActiveArch(int id);
    void onWorkflowSelection();
    void onWorkflowInfoProduct();
    void onWorkflowInfoKey();

private:
    using LoadWatcher = QFutureWatcher<WorkerDataDef*>;

    void defineModel(int slot);
    void editModel(int slot);
    // The model of a slot if it is still in the scene; a member whose object
    // left the scene by other means is forgotten.
    Object3D* liveModel(int slot);
    Object3D*& modelMember(int slot);
    QToolButton* editButton(int slot) const;
    bool isInScene(Object3D* object) const;
    // Removes a shell and forgets it in the model members.
    void removeShell(Object3D* object);
    void removeShellNamed(QString const& name);
    void removeShellsContaining(QString const& text);
    // Checks every workflow button iff the scheme is in its set (signals blocked).
    void checkWorkflowButtons(int scheme);
    void restoreTADSBoxes();
    void restoreDISTABoxes();
    void applyWorkflowChange(int id, int scheme);
    // The answer to a refused scheme question: the document is discarded, but a
    // modified one only after the user agreed. False when it was kept.
    bool discardDocumentAfterRefusal();
    // The grey-key and configuration questions of the workflow buttons.
    bool confirmGreyKey(bool k3158);
    // 51, 56 or 59; -1 when refused.
    int chooseK5537Configuration(int scheme);
    bool designEntitiesExist() const;
    void restoreWorkingArch();
    void finishImport();
    // The tree panel of this step: annotations and help off, the rows of the
    // models present, the TADs row hidden, the arch sliders full.
    void prepareTreePanel();
    // The rows of the scheme's entities (TADs, expander, brackets and jigs,
    // framework) after the scheme changed.
    void showSchemeRows();
    // After the scheme or a model changed: the chooser's button, the usage tip.
    void refreshGuidance();
    // A changed scheme is a change of the document.
    void schemeChanged(int before);
    // The scene holds a model (a shell) to show instead of the chooser.
    bool anyModel() const;

    // The model members, by slot (scene objects, not owned).
    Object3D* m_upperModel = nullptr;
    Object3D* m_lowerModel = nullptr;
    Object3D* m_faceModel = nullptr;
    int m_pendingImports = 0;
    QButtonGroup* m_workflowGroup = nullptr;
    QButtonGroup* m_archGroup = nullptr;

    // Bookkeeping of this implementation: the connections of the page, the loads
    // still running with their file paths (for the message of a failed load).
    QList<QMetaObject::Connection> m_connections;
    QHash<LoadWatcher*, QString> m_loads;
    // Group slots running; groups torn down meanwhile wait in m_retiredGroups.
    int m_groupSignalDepth = 0;
    QList<QButtonGroup*> m_retiredGroups;
};
