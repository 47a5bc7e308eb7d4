// The band selection step: the user paints, with a spherical brush, the areas
// of the working refined arch that the bands (and, in a second group, the band
// extensions) cover. The painted vertices select the arch's faces (a face is
// selected exactly when its three corners are); switching group, previewing,
// applying or leaving turns the selection into hidden "selection_<n>" meshes
// (the stored form of the areas, one per side of the arch) and smoothed
// "band_<n>" meshes, from which the bands builder makes the band framework.
// The step also sets the four offsets of bands and extensions, switches the
// undercut correction and computes the undercut map of the arch.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "bandbrush.h"
#include "command.h"

struct WorkerMakeFramework;
namespace meshkernel {
class Mesh;
}

// The record of the undercut map job: the arch mesh (borrowed), the colour of
// an undercut vertex and the direction of the rays.
struct WorkerUndercuts {
    meshkernel::Mesh* mesh = nullptr;
    meshkernel::point colour{0.9f, 0.9f, 0.4f};
    meshkernel::point direction{0.0f, -1.0f, 0.0f};
};

// Colours every vertex from which a ray along the direction hits the mesh
// (the colour list is sized to the vertices first, new entries white).
WorkerUndercuts* workerUndercuts(WorkerUndercuts* record);

class CmdManualSelection : public Command {
    Q_OBJECT
public:
    CmdManualSelection(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                       int selectionFilter, MainWindow* mainWindow);
    ~CmdManualSelection() override;

    // ---- Command hooks ----
    void initialize() override;
    bool isCompleted() override;
    bool isDefined() override;
    bool isOptional();
    void leave() override;
    void cleanResults() override;
    void updatePreferenceChanges() override;
    bool hasPostProcessing() override;
    bool applyPostProcessing() override;
    // The band objects of every group made again from its stored selection
    // objects when they are missing (the project file keeps only the areas).
    void restoreDerivedEntities() override;
    // Areas painted and not yet made into bands are made into their stored
    // form (the "selection_<n>" objects), as leaving the step does, so that a
    // save keeps them; the painting on the arch stays as it is.
    void keepWorkInProgress(WorkerDataEM& snapshot) override;

    // The two names of a group's bands or selections: 0 the bands group, -1 the
    // active group, any other value the extensions group.
    QStringList getActiveBandsNames(int group) const;
    QStringList getActiveSelectionsNames(int group) const;
    // Builds the selection and band objects of a group from the painted faces
    // (0 bands, -1 the active group, other values extensions); true when the
    // step is complete.
    bool makeBands(int group);
    // Paints the stored selections of the active group back onto the arch.
    void replaySelection();
    // Page state: 1 selecting, 0 results.
    void setUIforStep(int step);
    // The selected faces of the mesh cover both sides of the arch (one side in
    // the mini distalizer schemes; any selection in frameworks and retainers).
    static bool selectionCoversSides(meshkernel::Mesh* mesh, bool frameOrRetainer, bool leftMiniDistalizer,
                                     bool rightMiniDistalizer);

    // One brush pick at p, selecting or (deselect) clearing.
    void paintAt(meshkernel::point p, bool deselect);
    float getBrushRadius() const { return bandBrush.radius(); }
    QString getRadiusToolTip() const;
    Object3D* getWorkingArch() const { return bandBrush.object(); }
    bool isBandsGroupActive() const { return bandsGroupActive; }

public slots:
    void runCommand() override;
    void onApply() override;
    void onCancel() override;
    void onPreview() override;

    void onBandsSelection();
    void onExtensionsSelection();
    void onChangeExtOff(double value);
    void onChangeIntOff(double value);
    void onChangeExtOff_Extensions(double value);
    void onChangeIntOff_Extensions(double value);
    void onDisableUndercuts(bool on);
    void onSavePrefs();
    void onResetPrefs();
    void onCleanSelection();
    void onRedefine();
    void onShowUndercuts(bool on);
    void onLocalRadiusChanged(int value);
    void onLocalRadiusEditing();
    void onLocalRadiusFinished();
    void onRadiusDefault();
    void onRadiusPref1();
    void onRadiusPref2();
    void onPointPicked(meshkernel::point p);
    void onPointContinuoslyEnd();

    void previewCompleted();
    void postProcessCompleted();
    void undercutsCompleted();

signals:
    // A framework build or the undercut map of this step has been taken back.
    void jobFinished();

private:
    void connectUI();
    void disconnecUI();
    // "upper_refined" or "lower_refined", by the working arch.
    QString refinedArchName() const;
    // Takes the working refined arch into the brush (opaque when asked).
    bool takeWorkingArch(bool setOpaque);
    // The step's page on the working refined arch, behind the busy page: the arch
    // taken into the brush and the page connected. Nothing without that arch.
    void startOnWorkingArch(bool setOpaque);
    void invalidateLaterSteps();
    void markModified();
    void enterSelectionState(bool redefining);
    void removeNamed(const QStringList& names);
    void removeGroupObjects(int group);
    void setObjectsVisible(const QStringList& names, bool visible);
    void refreshTree(bool previewOpacity);
    void startBandsBuild(bool postProcess);
    void setRadiusFromPercent(int percent);
    bool hasSelection() const;
    bool isFrameWorkScheme() const;

    BandBrush bandBrush;
    bool clearGroupOnPick = false;
    bool bandsGroupActive = false;
    bool hadSelection = false;

    QList<QMetaObject::Connection> connections;
};
