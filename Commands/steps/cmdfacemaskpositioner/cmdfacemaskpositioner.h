// The face-mask step: the face-mask tool places the bar, the front and chin
// connections, supports, outline patches, the chin holer and the optional
// sensor on the scanned face ("face") and lets the user drag them; the step keeps
// the mask's offset from the face, its front and chin thickness and the sensor
// options, builds the custom front and chin supports and the face support on the
// thread pool behind the busy page ("FM_Upper", "FM_Lower", "FM_FaceSupport")
// and exports the three as binary STL or PLY files.
#pragma once

#include <QList>
#include <QMetaObject>

#include "command.h"

class scFaceMask;
struct WorkerFaceMask;
struct WorkerModelFiles;
template <typename T>
class QFutureWatcher;

class CmdFaceMaskPositioner : public Command {
    Q_OBJECT
public:
    CmdFaceMaskPositioner(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                          int selectionFilter, MainWindow* mainWindow);
    ~CmdFaceMaskPositioner() override;

    void initialize() override;
    bool isCompleted() override;
    bool isDefined() override;
    void cleanResults() override;
    void leave() override;

    void connectUI();
    void disconnecUI();
    void initEditor();
    void deleteEditor();
    void updateUI();

    // ---- state, read by the tests ----
    scFaceMask* getEditor() const { return m_editor; }
    bool isBuilding() const { return m_build != nullptr; }
    // True while the mask's files are being written.
    bool isExporting() const { return m_export != nullptr; }

public slots:
    void runCommand() override;
    void onApply() override;
    void makeModelsCompleted();
    void onDefinitionState(bool defined);
    void onResetMask();
    void onRedefineMask();
    void onChangedOffset(double value);
    void onChangedFrontThickness(double value);
    void onChangedChinThickness(double value);
    void onChangedSensorSlot(bool on);
    void onChangedSensorOffset(double value);
    void onChangedSensorPosition(bool on);
    void onMakeModels();
    // Asks for the file and writes the three supports on the pool, behind the
    // busy page ("<name>_FaceSupport", "<name>_FrontSupport", "<name>_ChinSupport").
    void onExportMask();

signals:
    // A build is over (its results placed, or the reasons shown).
    void maskBuilt(bool complete);
    // The export has ended (true: every file was written).
    void exportFinished(bool ok);

private:
    scFaceMask* m_editor = nullptr;  // owned
    bool m_defined = false;
    QList<QMetaObject::Connection> m_connections;
    QMetaObject::Connection m_editorConnection;
    QFutureWatcher<WorkerFaceMask*>* m_build = nullptr;
    QFutureWatcher<WorkerModelFiles*>* m_export = nullptr;
};
