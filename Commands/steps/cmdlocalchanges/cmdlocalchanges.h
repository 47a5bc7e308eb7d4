// Local changes: sculpting one mesh of the scene by hand with a smoothing brush
// and an add/remove-material brush, stroke by stroke with undo and redo.
//
// Three instances live in the program, told apart by the mode:
//   1  a wizard step on the internal models "upper_internal" / "lower_internal";
//   2  a wizard step on the appliance "melvo";
//   0  the main window's, started through direct_execution on a built structure
//      ("frameWork" or "DDBands"): it sculpts a once-subdivided copy of it, never
//      lets a vertex sink 0.01 mm or more below the built surface and freezes the
//      areas near the band selections, the connectors and the TAD rings.
//
// The brush mathematics live in sculptbrush (working copies of the positions,
// the reference surface, frozen and touched marks). During a stroke only the
// working positions and the GPU buffer of the brushed region change; the mesh
// and its derived data follow once, when the stroke ends.
#pragma once

#include <QList>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QString>
#include <vector>

#include "command.h"
#include "sculptbrush.h"
#include "Vec.h"

class Marker3D;
class Object3D;
class ObjectTransformer;
class QShortcut;
class UndoRedoLocalDataStack;
struct WorkerModelFiles;

namespace meshkernel {
class KDtree;
class Mesh;
}  // namespace meshkernel

class CmdLocalChanges : public Command {
    Q_OBJECT
public:
    CmdLocalChanges(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                    int selectionFilter, MainWindow* mainWindow, int mode);
    ~CmdLocalChanges() override;

    bool isCompleted() override;
    bool isDefined() override;
    void initialize() override;
    void leave() override;
    void cleanResults() override;
    void updatePreferenceChanges() override;

    // Starts sculpting the built framework (dd false) or the distalizer bands (dd
    // true); d is the distance of the frozen-area passes. False, with a message on
    // the view, when the run cannot start (no structure, or a copy left from a
    // structure that has been rebuilt since).
    bool direct_execution(float d, bool dd);
    // True while the models chosen for export are being written.
    bool isExporting() const { return m_exportWatcher != nullptr; }
    void markFrozenAreas();
    void updateUIForArchChange();
    void prepareLocalData();
    void connectUI();
    void disconnecUI();
    void cleanLocalData();

    // The brushes at one point.
    void localSmooth(meshkernel::point p);
    void localAddRemove(meshkernel::point p);
    void localSmoothTaubin(meshkernel::point p);
    // The add/remove brush with the direction given (the pick slot reads it from
    // the keyboard modifiers).
    void localAddRemove(meshkernel::point p, bool remove);
    // One pick of the add/remove tool with the direction given.
    void pickAddRemove(meshkernel::point p, bool remove);

    // ---- state read by the main window and the tests ----
    int mode() const { return m_mode; }
    bool isDirectExecution() const { return m_directExecution; }
    Object3D* workObject() const { return m_workObject; }
    float brushRadius2() const { return m_sculpt.radius2; }
    float smoothFactor() const { return m_sculpt.smoothFactor; }
    float displacement() const { return m_sculpt.displacement; }
    float minHeight() const { return m_minHeight; }
    float frozenOffset() const { return m_frozenOffset; }
    const sculptbrush::SculptData& sculptData() const { return m_sculpt; }
    UndoRedoLocalDataStack* localUndoStack() const { return m_localUndo; }
    Marker3D* brushMarker() const { return m_brushMarker; }
    ObjectTransformer* tubeTransformer() const { return m_tubeTransformer; }

public slots:
    void runCommand() override;
    void onApply() override;
    void onCancel() override;
    void onPointPickedSmooth(meshkernel::point p);
    void onPointPickedAddRemove(meshkernel::point p);
    void onPointContinuoslyEnd();
    void onLocalSmooth();
    void onLocalAddRemove();
    void onLocalRadiusChanged(int value);
    void onLocalRadiusEditing();
    void onLocalRadiusFinished();
    void onSmoothingChanged(int value);
    void onDisplacementChanged(int value);
    void onUndo();
    void onRedo();
    void onUndoEnabled(bool enabled);
    void onRedoEnabled(bool enabled);
    void onEditTube(bool checked);
    void onChangeArch(bool checked);
    // Asks for the file and writes the step's models on the pool, behind the
    // busy page: "<name>_upper", "<name>_lower" and, on the appliance step,
    // "<name>_melvo" (one suffix whatever the name typed).
    void onExportModels();
    void onShowArchesModels(bool show);
    void onChangeViewMode(bool preview);
    void onRadiusDefault();
    void onRadiusPref1();
    void onRadiusPref2();

signals:
    // The export has ended (true: every file was written).
    void exportFinished(bool ok);

private:
    // One pick of either brush: the redefinition question of the internal-model
    // step, the marker; false when the user refused.
    bool beginPick(const meshkernel::point& p);
    // The region the brush changed goes to the GPU buffer; repaint.
    void writeRegion();
    void setRadius(float r);
    void placeMarkerAtPreview();
    void setPickTarget(bool addRemove);
    void setMaterialIcons(bool adding, bool removing);
    QString toolTip(bool addRemove) const;
    void endTubeEditor();
    // The main window as before a structure edit.
    void restoreMainWindow();
    void repaint();

    QFutureWatcher<WorkerModelFiles*>* m_exportWatcher = nullptr;
    QString m_referenceName;
    QString m_workingName;
    Object3D* m_workObject = nullptr;
    meshkernel::Mesh* m_workMesh = nullptr;
    meshkernel::KDtree* m_kdTree = nullptr;
    int m_mode = 0;
    bool m_directExecution = true;
    bool m_ddBands = false;
    float m_frozenOffset = 1.0f;
    float m_minHeight = -0.01f;
    bool m_strokePending = false;
    // The working and reference arrays, the marks and the brush settings.
    sculptbrush::SculptData m_sculpt;
    Marker3D* m_brushMarker = nullptr;
    UndoRedoLocalDataStack* m_localUndo = nullptr;
    QShortcut* m_undoShortcut = nullptr;
    QShortcut* m_redoShortcut = nullptr;
    bool m_refinedExisted = false;
    ObjectTransformer* m_tubeTransformer = nullptr;
    bool m_lowerArch = false;
    bool m_upperArch = false;

    // Bookkeeping of this implementation.
    // The reference arrays of a structure edit, made before the run starts.
    std::vector<meshkernel::point> m_refPositions;
    std::vector<meshkernel::point> m_refNormals;
    // Visibility of the objects a distalizer-band edit hides or shows, as they
    // were before the run: the run gives it back at its end.
    QList<QPair<QString, bool>> m_savedVisibility;
    QList<QMetaObject::Connection> m_connections;
    QMetaObject::Connection m_pickConnection;
    std::vector<int> m_region;
};
