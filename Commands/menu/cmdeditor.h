// The model editor: a command that takes one mesh of the scene (an arch, the
// face or an additional reference model), shows it alone and lets the user repair
// and retouch it with seven tools: healing, automatic healing (which then applies),
// deletion of face clusters, a face deletion brush, hole filling, a local
// smoothing brush and boundary smoothing. Every tool that changes the mesh first
// pushes a whole-object entry on the main window's object undo stack; Apply keeps
// the edited mesh, Cancel puts back the copy taken when the editor opened.
//
// The editor is opened only through MainWindow::startEditorCommand, which calls
// direct_execution. Long runs (healing, hole search and filling) work on copies
// of the mesh on the global thread pool behind the busy page; their results are
// swapped into the scene object on the GUI thread.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>
#include <cstdint>
#include <vector>

#include "command.h"
#include "editorbrush.h"
#include "Vec.h"

class Marker3D;
class Curve3D;
class Object3D;
class QShortcut;
class UndoRedoLocalDataStack;
struct WorkerEditorDataDef;
struct WorkerFillerData;
struct WorkerFillHolesData;
template <typename T>
class QFutureWatcher;

namespace meshkernel {
class HoleFiller;
class KDtree;
class Mesh;
}  // namespace meshkernel

// Command page indices of stackedWidgetCommandUI, as handed to the editor to
// return to.
enum CommandUIPage : int {
    CommandPageWaiter = 0,
    CommandPageWizardStart = 1,
    CommandPageTadsLocator = 12,
    CommandPageEditor = 20,
};

class CmdEditor : public Command {
    Q_OBJECT
public:
    // Values of the running tool.
    enum Tool : int {
        ToolHealing = 0,
        ToolClusters = 1,
        ToolDeleteFaces = 2,
        ToolFillHoles = 3,
        ToolAutomaticHealing = 4,
        ToolLocalSmooth = 5,
        ToolSmoothBoundaries = 6,
        ToolNone = 7,
    };

    CmdEditor(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType, int selectionFilter,
              MainWindow* mainWindow, int mode);
    // Waits for a job still running and drops what it made.
    ~CmdEditor() override;

    bool isCompleted() override;
    bool isDefined() override;
    void initialize() override;
    // While the editor is open: discards the changes as Cancel does (the copy
    // taken at opening comes back, the hidden shells are shown again) and closes.
    void leave() override;
    void cleanResults() override;
    void updatePreferenceChanges() override;

    // Opens the editor on the object: kind 0 upper arch, 1 lower arch, 2 face, 4
    // and above an additional reference model; page is the command page to show
    // again when the editor closes.
    void direct_execution(Object3D* object, int kind, CommandUIPage page);
    void connectUI();
    void disconnecUI();
    void startlongRun(int type);
    void buildHolesCurves(const std::vector<std::vector<int>>* loops);
    void cleanHolesCurves();
    int rebuildHolesCurves();
    void zoomHole(int index);

    // ---- state read by the main window and the tests ----
    bool isOpen() const { return m_workObject != nullptr; }
    int currentTool() const { return m_tool; }
    int runningJobs() const { return m_runningJobs; }
    Object3D* workObject() const { return m_workObject; }
    int modelKind() const { return m_modelKind; }
    float brushRadius() const { return m_radius; }
    float smoothFactor() const { return m_smoothFactor; }
    int smoothPasses() const { return m_smoothPasses; }
    const std::vector<int>& clusterSizes() const { return m_clusterSizes; }
    const std::vector<int>& clusterSelection() const { return m_clusterSelected; }
    const std::vector<Curve3D*>& holeCurves() const { return m_holeCurves; }
    const std::vector<bool>& holeSelection() const { return m_holeSelected; }
    int currentHole() const { return m_currentHole; }
    Marker3D* brushMarker() const { return m_brushMarker; }
    UndoRedoLocalDataStack* localUndoStack() const { return m_localUndo; }

    // One pick of the face brush at p: deselect clears bits instead of setting them
    // (the brush modifier is read by onPointSelectionStart).
    void paintAt(meshkernel::point p, bool deselect);

public slots:
    void runCommand() override;
    void onApply() override;
    void onCancel() override;
    void onToolClean();
    void onToolAutomaticClean();
    void onToolDeleteClusters();
    void onToolDeleteClusterSelect();
    void onToolDeleteClusterSelectNone();
    void onToolDeleteClusterSelectLess();
    void onToolDeleteClusterApply();
    void onToggleClusterWithFace(int face);
    void onEndDeleteClusters();
    void onToolDeleteFaces();
    void onToolDeleteFacesInvert();
    void onToolDeleteFacesDeselectAll();
    void onPointSelectionStart(meshkernel::point p);
    void onPointContinuoslyEnd();
    void onSelectionRadiusChanged(int value);
    void onSelectionRadiusEditing();
    void onSelectionRadiusFinished();
    void onToolDeleteFacesApply();
    void onEndDeleteFaces();
    void onToolFillHoles();
    void onToolFillHolesEvaluated();
    void onToolFillDeselectLarger();
    void onToolFillSelectAll();
    void onToolFillDeSelectAll();
    void toggleHoleNearPoint(meshkernel::point p);
    void zoomNextHole();
    void zoomPrevHole();
    void onToolFillHolesApply();
    void onToolFillHolesCompleted();
    void onEndFillHoles();
    void onToolLocalSmooth();
    void onLocalSmoothCancel();
    void onLocalSmoothApply();
    void onEndLocalSmooth();
    void localSmooth(meshkernel::point p);
    void onPointSmoothStart(meshkernel::point p);
    void onPointSmoothContinuoslyEnd();
    void onToolSmoothBoundaries();
    void onLocalUndo();
    void onLocalRedo();
    void onLocalUndoEnabled(bool enabled);
    void onLocalRedoEnabled(bool enabled);
    void onLocalSmoothRadiusChanged(int value);
    void onLocalSmoothRadiusEditing();
    void onLocalSmoothRadiusFinished();
    void onLocalSmoothStrengthChanged(int value);
    void processCompleted() override;
    void onUndo();
    void onRedo();
    void onUndoEnabled(bool enabled);
    void onRedoEnabled(bool enabled);
    void onRadiusDefaultSmooth();
    void onRadiusPref1Smooth();
    void onRadiusPref2Smooth();
    void onRadiusDefaultDel();
    void onRadiusPref1Del();
    void onRadiusPref2Del();

private:
    using HealingWatcher = QFutureWatcher<WorkerEditorDataDef*>;
    using FinderWatcher = QFutureWatcher<WorkerFillerData*>;
    using FillWatcher = QFutureWatcher<WorkerFillHolesData*>;

    // ---- tool framework ----
    // Starts a tool that needs a manifold model on the active mesh; false when a
    // tool runs already or the model must be fixed first (said on the view).
    bool startManifoldTool(int tool);
    // The start of an interactive tool: its page, frames hidden, tip, active mesh.
    void showToolPage(int page, const QString& tip);
    // The common end of every tool: page 0, frames shown, idle, tip, repaint.
    void backToTools();
    void disconnectTool();
    // Ends the interactive tool that is running (as its Cancel does).
    void endRunningTool();
    // Pushes a whole-object entry before a tool changes the mesh; a refused copy is
    // reported on the view and the tool runs all the same.
    void pushUndo(const QString& description);
    // Closes the editor after Apply or Cancel: shells shown again, boundaries off.
    void closeEditor(bool keep);
    QString idleTip() const;
    QString brushTip() const;
    void repaint();

    // ---- brushes ----
    void createBrushMarker();
    void removeBrushMarker();
    void placeMarkerAtPreview();
    void setRadiusFromSlider(int value, bool smoothing);
    // The face selection drawing of the edited object after bits changed.
    void refreshSelectionDrawing();
    bool anyFaceSelected() const;

    // ---- clusters ----
    // Writes the cluster selection into the face selection, the label, redraws.
    void refreshClusters(const QString& label);
    int selectedClusterCount() const;

    // ---- holes ----
    void holesSelectionChanged();
    void styleHole(int index);
    void freeHoleFinder();

    // ---- jobs ----
    // True when the watcher belongs to this opening of the editor (a job started
    // before the editor closed delivers into nothing).
    bool ownsJob(QObject* watcher) const;
    void waitForJobs();

    int m_tool = ToolNone;
    int m_returnPage = 0;
    QString m_returnTip;  // the command tip of that page
    bool m_directExecution = true;
    int m_runningJobs = 0;
    QList<Object3D*> m_visibleObjects;
    QShortcut* m_undoShortcut = nullptr;
    QShortcut* m_redoShortcut = nullptr;
    meshkernel::Mesh* m_savedMesh = nullptr;
    Object3D* m_workObject = nullptr;
    int m_modelKind = 0;
    meshkernel::Mesh* m_workMesh = nullptr;
    std::vector<int> m_faceCluster;
    std::vector<int> m_clusterSizes;
    std::vector<int> m_clusterSelected;
    int m_currentHole = -1;
    std::vector<Curve3D*> m_holeCurves;
    std::vector<bool> m_holeSelected;
    meshkernel::HoleFiller* m_holeFiller = nullptr;
    meshkernel::KDtree* m_kdTree = nullptr;
    float m_radius = 0.0f;
    float m_radius2 = 0.0f;
    bool m_brushActive = false;
    Marker3D* m_brushMarker = nullptr;
    int m_lastSeedVertex = -1;
    UndoRedoLocalDataStack* m_localUndo = nullptr;
    float m_smoothFactor = 0.0f;
    int m_smoothPasses = 5;
    std::vector<bool> m_touched;
    std::vector<meshkernel::point> m_positions;
    std::vector<meshkernel::point> m_normals;

    // Bookkeeping of this implementation.
    // The copy the hole search and filling work on (the finder borrows it); it
    // replaces the object's mesh when holes are filled.
    meshkernel::Mesh* m_holeMesh = nullptr;
    // Connections of the running tool and of the open editor.
    QList<QMetaObject::Connection> m_toolConnections;
    QList<QMetaObject::Connection> m_editorConnections;
    // Jobs of the current opening; a job of an earlier opening is dropped.
    QList<QObject*> m_jobs;
    // Brush buffers.
    editorbrush::Scratch m_scratch;
    std::vector<int> m_region;
    std::vector<int> m_changed;
};
