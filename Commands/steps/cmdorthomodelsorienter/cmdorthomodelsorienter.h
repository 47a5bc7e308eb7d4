// The orientation step: brings the working model (the scheme's working arch,
// or the face scan in the face-mask scheme) into the system's axes. The user
// double-clicks reference points on the model (five on an arch, three on the
// face); a background job finds the symmetry plane and the model's frame and
// returns an oriented copy "Obj", which the user may shift and turn with seven
// handles or typed values; applying moves the model and everything built on it
// onto the copy's pose, and the step's post-processing builds the refined and
// undercut-free models the design steps use.
//
// After orientation +X points right, +Y up and +Z from the model toward the
// viewer of the front view, and the symmetry plane is x = 0.
#pragma once

#include <QString>
#include <array>
#include <vector>

#include "Vec.h"
#include "command.h"
#include "orientationjobs.h"

class Handler3D;
class Marker3D;
class Object3D;
class Plane3D;
class QDoubleSpinBox;
class QShortcut;
template <typename T>
class QFutureWatcher;

namespace meshkernel {
class Mesh;
}
namespace orientation {
struct WorkerSymmetryPlane;
struct WorkerRefsModels;
struct WorkerRefsModels2;
struct WorkerRefineModels;
}  // namespace orientation

class CmdOrthoModelsOrienter : public Command {
    Q_OBJECT
public:
    CmdOrthoModelsOrienter(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                           int selectionFilter, MainWindow* mainWindow);
    ~CmdOrthoModelsOrienter() override;

    bool isCompleted() override;
    bool isDefined() override;
    bool applyPostProcessing() override;
    void initialize() override;
    void leave() override;
    void cleanResults() override;
    // While the picks are awaited the window may be closed.
    bool quitAllowedWhileLocked() const override;
    // The reference points placed so far are saved as they are (markers); the
    // orientation found from them but not applied is not.
    QStringList workNotKept() const override;

    // The names of the refined and undercut models the post-processing makes.
    static QStringList postProcessedNames(bool upperWorking, bool melvo);

    // The message asking for reference point i (empty outside the picks).
    QString getPickPointMessageFor(int i) const;
    // The text of a handle kind (empty for kinds without one).
    static QString getHidString(int kind);

    void connectUI();
    void disconnecUI();
    void attachHandlers();
    // The picked markers, the copy with its handles, the two reference planes
    // leave the scene.
    void cleanPoints();
    // Entering the picks of a project saved while they were made: the points
    // saved are taken and the next one is asked for.
    void resumeSavedPicks();
    void cleanObject();
    void makeRefPlanes();
    void cleanRefPlanes();
    void updateUI(int kind, float a, float b, float c);
    void makeFaceCrossSectionsClouds();
    void setUIforStep(int step);
    void setMovementUI(int mode, bool zero);
    void prepareFaceModel();
    void prepareModels();

    // ---- state read by the tests ----
    int getStep() const { return m_step; }
    // What the step found of the two arches of the Melvo scheme: their overlap
    // (share 0 without both arches), as measured when the step started.
    orientation::ArchOverlap getArchOverlap() const { return m_archOverlap; }
    Object3D* getOppositeCopy() const { return m_oppositeCopy; }
    int getMovementMode() const { return m_movementMode; }
    int getHandleKind() const { return m_handleKind; }
    Object3D* getHandledModel() const { return m_handledModel; }
    Object3D* getWorkingModel() const { return m_workingModel; }
    Object3D* getOppositeModel() const { return m_oppositeModel; }
    const std::vector<Marker3D*>& getRefPoints() const { return m_refPoints; }
    const std::array<Handler3D*, 7>& getHandles() const { return m_handles; }
    meshkernel::point getViewDirection() const { return m_viewDirection; }
    std::array<float, 3> getRememberedValues() const
    {
        return {m_transversalValue, m_longitudinalValue, m_sagittalValue};
    }
    // True while a symmetry or post-processing job runs.
    bool isJobRunning() const;

public slots:
    void runCommand() override;
    void onApply() override;
    void onCancel() override;
    void onPickRefPoints();
    void onResetRefPoints();
    // Escape while the points are picked: the picking ends without a result and
    // the navigation comes back.
    void onLeavePicking();
    void onResetMovements();
    void onPointPickedOnMesh(meshkernel::point point, int face, QString const& name);
    // A double click that hit no model while the points are picked: said, and the
    // same point asked for again.
    void onPickMissed();
    void handlerSelected(int kind);
    void handlerTranslation(int kind, float value);
    void handlerRotation(int kind, float angle);
    void handlerMovement(int kind, float x, float y, float z);
    void handlerMovementCompleted(int kind);
    void onMovementChange(double value);
    void processSymmetryCompleted();
    void postProcessRefineCompleted();
    void postProcessCompleted();
    void postProcess2Completed();
    void redefineOrientation();

private:
    // Steps 1 to 5 of the picking start (the navigation is not touched).
    void restartPicking();
    // The view the picks start from: the working arch seen from its teeth,
    // fitted in the room the prompt, the tree panel and the tool strip leave.
    void showPickingView();
    void keepModelInFreeRoom();
    // Starts a symmetry job on the record: busy page, command tip off.
    void startSymmetryJob(orientation::WorkerSymmetryPlane* record, bool face);
    // The interface given back after a symmetry job or a refused set of picks.
    void restoreNavigation();
    // The scene tree panel as the step wants it, and its tool bar given back
    // after a background job froze the panel.
    void setupTreePanel();
    // Melvo: both arches are oriented together. The lower arch is shown beside
    // the upper one, seen through (it takes no pick), moved with the upper
    // arch's oriented copy; and whether the two scans overlap is said before
    // anything is built on them.
    bool bothArches() const;
    void showOppositeWithCopy();
    void removeOppositeCopy();
    void checkOcclusion();
    void thawTreePanel();
    // The movement rows and their labels.
    std::array<QDoubleSpinBox*, 3> movementBoxes() const;
    // Adds a post-processing result as a shell; null when the mesh is null.
    Object3D* addRefinedModel(meshkernel::Mesh* mesh, QString const& name, bool fit);
    // A refined arch: grey, opaque, not saved with the document.
    Object3D* addRefinedArch(meshkernel::Mesh* mesh, QString const& name);
    // The end of every post-processing: document, busy page, completion.
    void finishPostProcessing();
    // What the refinement of an arch left unmended, told on screen with what to do.
    void sayRefinementDefects(const orientation::RefinementReport& report, bool upper);

    int m_step = 0;
    Object3D* m_handledModel = nullptr;
    Object3D* m_workingModel = nullptr;
    Object3D* m_oppositeModel = nullptr;
    Object3D* m_oppositeCopy = nullptr;  // the lower arch where the oriented copy takes it (Melvo)
    Marker3D* m_expRefMarker = nullptr;
    Marker3D* m_frontMarker = nullptr;
    Marker3D* m_pogonionMarker = nullptr;
    std::vector<Marker3D*> m_refPoints;
    Plane3D* m_planeXZ = nullptr;
    Plane3D* m_planeYZ = nullptr;
    int m_movementMode = 0;
    float m_transversalValue = 0.0f;
    float m_longitudinalValue = 0.0f;
    float m_sagittalValue = 0.0f;
    int m_handleKind = 0;
    std::array<Handler3D*, 7> m_handles{};
    meshkernel::point m_viewDirection{1.0f, 0.0f, 0.0f};
    orientation::ArchOverlap m_archOverlap;

    // Bookkeeping of this implementation.
    bool m_connected = false;
    QShortcut* m_escapeShortcut = nullptr;  // leaves the picking; on the main window
    QFutureWatcher<orientation::WorkerSymmetryPlane*>* m_symmetryWatcher = nullptr;
    QFutureWatcher<orientation::WorkerRefsModels*>* m_refsWatcher = nullptr;
    QFutureWatcher<orientation::WorkerRefsModels2*>* m_refs2Watcher = nullptr;
    QFutureWatcher<orientation::WorkerRefineModels*>* m_refineWatcher = nullptr;
};
