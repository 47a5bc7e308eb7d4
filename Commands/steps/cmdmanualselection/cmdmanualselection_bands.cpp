// The band selection step: band construction from the painted faces, the band
// parameters, the band framework preview, the post-processing of the digital
// distalizer scheme and the undercut map of the working arch.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include "Mesh.h"
#include "Object3D.h"
#include "TreeViewFrame.h"
#include "bandmaker.h"
#include "cmdmanualselection.h"
#include "customopenglscene.h"
#include "frameworkbuilders.h"
#include "frameworkjob.h"
#include "frameworkrecord.h"
#include "mainwindow.h"
#include "specialtools.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "commandkit.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

using cmdkit::latin;

using cmdkit::kFrameworkColour;

}  // namespace

// ---------------------------------------------------------------- bands

bool CmdManualSelection::makeBands(int group)
{
    // With no face painted nothing is rebuilt: the stored objects of the group stay as they are,
    // and the answer is whatever the step's state already was.
    if (!scene || !bandBrush.anyFaceSelected()) return isCompleted();
    // The active group (-1) is read from the bands button, so without a page it falls to the
    // extensions; 0 is always the bands and a value such as 2 the extensions.
    const bool bands = group == 0 || (group == -1 && ui && ui->pbBandsSelection->isChecked());
    const int g = bands ? 0 : 1;
    // This reads the stored areas of the bands group, so overlap is taken out only against bands
    // made earlier; bands painted but not yet made are not considered.
    if (!bands) {
        // The bands' areas are no extension.
        for (const QString& name : getActiveSelectionsNames(0))
            bandBrush.markNear(scene->getObjectByName(name), false);
        // A face counts as selected only when its three corners are, so the face flags are brought
        // in line with the changed marks before the areas are extracted below.
        bandBrush.faceRule();
        bandBrush.refreshDisplay(true);
    }
    // Both sides of the group go first, so that a side no longer painted does not keep its old
    // area and band.
    removeGroupObjects(g);

    const bandmaker::SideAreas areas = bandmaker::selectedAreasBySide(bandBrush.mesh());
    const QStringList selectionNames = getActiveSelectionsNames(g);
    const QStringList bandNames = getActiveBandsNames(g);
    // Index 0 is the non-positive side and index 1 the positive one; a side without painted faces
    // is null and is skipped by both loops.
    Mesh* joined[2] = {areas.nonPositive, areas.positive};
    for (int side = 0; side < 2; ++side) {
        if (!joined[side]) continue;
        // The selection name follows the side. The next loop still reads the same mesh pointers
        // after they have been handed to the scene, so the selection objects must not be removed
        // in between.
        if (Object3D* o = scene->setObject(joined[side], selectionNames[side], false, false)) o->setVisible(false);
    }
    // Band names are given out in order of the areas present, not by side. With only the positive
    // side painted, the area is stored under selectionNames[1] but its band under bandNames[0].
    int next = 0;
    for (Mesh* area : joined) {
        if (!area) continue;
        Mesh* band = bandmaker::smoothedBand(area);
        Object3D* o = scene->setObject(band, bandNames[next++], false, false);
        if (!o) continue;
        // Only the selection objects belong in the project file; restoreDerivedEntities makes the
        // bands again from them.
        o->setSavedInDocument(false);
        o->setUniformColor(bands ? QColor(Qt::blue) : QColor(Qt::cyan));
        o->setVisible(false);
    }
    // Only the bands group announces a new definition and marks the step modified; building
    // extensions does neither here.
    if (bands) {
        emit definitionAdded();
        markModified();
    }
    // The digital distalizer scheme counts as complete once this point is reached, without asking
    // isCompleted.
    if (wizard && wizard->isDigitalDistalizer()) return true;
    return isCompleted();
}

void CmdManualSelection::restoreDerivedEntities()
{
    if (!scene) return;
    for (int g = 0; g < 2; ++g) {
        const QStringList bandNames = getActiveBandsNames(g);
        // One band is enough to leave the group alone, since a group painted on one side has just
        // one band.
        if (scene->getObjectByName(bandNames[0]) || scene->getObjectByName(bandNames[1])) continue;
        int next = 0;
        for (const QString& name : getActiveSelectionsNames(g)) {
            Object3D* area = scene->getObjectByName(name);
            if (!area || !area->getMesh() || area->getMesh()->faces.empty()) continue;
            // Names are used up as in makeBands, so a lone area stored under the second selection
            // name again gives the first band name; missing or empty areas use up no name.
            Object3D* o = scene->setObject(bandmaker::smoothedBand(area->getMesh()), bandNames[next++], false, false);
            if (!o) continue;
            o->setSavedInDocument(false);
            o->setUniformColor(g == 0 ? QColor(Qt::blue) : QColor(Qt::cyan));
            o->setVisible(false);
        }
    }
}

// ---------------------------------------------------------------- parameters

void CmdManualSelection::onChangeExtOff(double value)
{
    // A preview built with the previous offset no longer matches the parameters, so it is dropped;
    // the other parameter slots do the same.
    removeNamed({latin("frameWork_preview")});
    wizard->setBandExternalOffset(float(value));
    // A changed band offset counts as a changed definition only in the digital distalizer scheme,
    // and only when something is selected.
    if (wizard->isDigitalDistalizer() && hasSelection()) emit definitionChanged();
    scene->update();
}

void CmdManualSelection::onChangeIntOff(double value)
{
    removeNamed({latin("frameWork_preview")});
    wizard->setBandInternalOffset(float(value));
    if (wizard->isDigitalDistalizer() && hasSelection()) emit definitionChanged();
    scene->update();
}

void CmdManualSelection::onChangeExtOff_Extensions(double value)
{
    removeNamed({latin("frameWork_preview")});
    // Unlike the band offsets, the extension offsets never emit definitionChanged.
    wizard->setExtensionExternalOffset(float(value));
    scene->update();
}

void CmdManualSelection::onChangeIntOff_Extensions(double value)
{
    removeNamed({latin("frameWork_preview")});
    wizard->setExtensionInternalOffset(float(value));
    scene->update();
}

void CmdManualSelection::onDisableUndercuts(bool on)
{
    // Only switching the correction off is confirmed; switching it back on goes straight through.
    if (on && !confirmAction(tr("Disable undercuts corrections?"),
                             tr("Are you sure you want to disable the undercut corrections?\nThe structure may not "
                                "fit into position."))) {
        // Blocked because unticking the box would otherwise signal a toggle for a choice that was
        // refused; the wizard and the preview stay untouched.
        const QSignalBlocker block(ui->cbDisableUndercutCorrection);
        ui->cbDisableUndercutCorrection->setChecked(false);
        return;
    }
    removeNamed({latin("frameWork_preview")});
    wizard->setDisabledUndercuts(on);
    scene->update();
}

void CmdManualSelection::onSavePrefs()
{
    if (confirmAction(tr("Save preferences values?"), tr("Are you sure you want to save the values in the preferences?")))
        wizard->storePrefs();
}

void CmdManualSelection::onResetPrefs()
{
    if (!confirmAction(tr("Reset preferences values?"), tr("Are you sure you want to reset the preference values?")))
        return;
    // Answering no here does not cancel the reset: it only passes false to resetPrefs instead of
    // true.
    const bool factory =
        confirmAction(tr("Reset to factory defaults?"), tr("Do you want to reset the parameters to factory defaults?"));
    wizard->resetPrefs(factory);
    // The wizard already holds the new values, so the spin boxes are filled without reporting them
    // as edits by the user.
    const QSignalBlocker b1(ui->dsbExtOffset_Bands), b2(ui->dsbIntOffset_Bands), b3(ui->dsbExtOffset_Extensions),
        b4(ui->dsbIntOffset_Extensions);
    ui->dsbExtOffset_Bands->setValue(wizard->getBandExternalOffset());
    ui->dsbIntOffset_Bands->setValue(wizard->getBandInternalOffset());
    ui->dsbExtOffset_Extensions->setValue(wizard->getExtensionExternalOffset());
    ui->dsbIntOffset_Extensions->setValue(wizard->getExtensionInternalOffset());
}

// ---------------------------------------------------------------- preview and post-processing

void CmdManualSelection::startBandsBuild(bool postProcess)
{
    // Shared start of the preview and the post-processing: the page is covered and the tree
    // frozen, the record is gathered from the wizard and scene, and the job's end arrives in one
    // of the two completion slots. The wizard and scene must exist, as both are dereferenced.
    if (mainWindow)
        mainWindow->showWaiter(true, postProcess ? tr("Bands creation") : tr("FrameWork creation"), true, false);
    if (treeView) treeView->freeze();
    const frameworkrecord::Source source{*this, *wizard, *scene, prefs};
    WorkerMakeFramework* record = frameworkrecord::bandsRecord(source);
    auto* watcher = frameworkjob::start(workerFrameWorkBands, record);
    // QFutureWatcher delivers finished through the event loop, so connecting after the start,
    // within this same call, does not miss a job that ends quickly.
    if (postProcess)
        connect(watcher, &QFutureWatcherBase::finished, this, &CmdManualSelection::postProcessCompleted);
    else
        connect(watcher, &QFutureWatcherBase::finished, this, &CmdManualSelection::previewCompleted);
    scene->update();
}

void CmdManualSelection::onPreview()
{
    if (!scene || !wizard) return;
    // When the redefine button is not hidden the page shows results, so the bands already made are
    // used and makeBands is skipped.
    const bool results = ui && !ui->pbRedefineSelection->isHidden();
    if (!results) {
        // Bands smoothed from a painted selection of a refined scan take a while:
        // the busy page covers them as it covers the build.
        if (mainWindow) mainWindow->showWaiterNow(tr("FrameWork creation"));
        // Every early exit from here on has to take the busy page down again, as no completion
        // slot will run.
        if (!makeBands(-1)) {
            if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
            return;
        }
    }
    if (scene->getAllObjectStartingWithName(latin("selection_")).isEmpty()) {
        // Nothing painted (the distalizer's bands are optional): nothing to build.
        if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
        warningMessage(tr("No bands to preview"), tr("Paint the areas of the bands on the arch with the brush "
                                                     "first: double-click and drag over the teeth."));
        return;
    }
    removeNamed({latin("frameWork_preview")});
    startBandsBuild(false);
}

void CmdManualSelection::previewCompleted()
{
    // The mesh and the supports are taken out of the record before it is deleted; the mesh then
    // goes to the scene or is deleted here.
    WorkerMakeFramework* record = frameworkjob::take(sender());
    if (!record) return;
    Mesh* built = record->frameWork;
    record->frameWork = nullptr;
    delete record->supports;
    record->supports = nullptr;
    // Read while the record still exists, since the messages are shown after it is deleted.
    const QString problems = frameworkjob::problemsText(*record);
    if (built && !built->faces.empty()) {
        placeBuiltShell(scene, built, latin("frameWork_preview"), kFrameworkColour, -1.0f, false);
        markModified();
    } else {
        delete built;
        // From here on a null pointer stands for a failed build and picks the message below; a
        // usable mesh with problems still gives a preview plus a warning.
        built = nullptr;
    }
    scene->update();
    delete record;
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
    refreshTree(true);
    if (!built)
        warningMessage(tr("The bands could not be built"), problems);
    else if (!problems.isEmpty())
        warningMessage(tr("Some parts of the bands were left out"), problems);
    emit jobFinished();
}

bool CmdManualSelection::hasPostProcessing()
{
    if (!wizard || !scene || !wizard->isDigitalDistalizer()) return false;
    Object3D* arch = scene->getObjectByName(wizard->isUpperWorkingArch() ? latin("upper_refined")
                                                                         : latin("lower_refined"));
    // The arch is looked up in the scene rather than taken from the brush; one selected face is
    // enough.
    return arch && arch->getMesh() && editorbrush::anyFaceSelected(*arch->getMesh());
}

bool CmdManualSelection::applyPostProcessing()
{
    // Existing bands are reused and completion is signalled before returning. Otherwise true only
    // means that the build has started, and completedPostProcessing follows from
    // postProcessCompleted.
    if (scene->getObjectByName(latin("DDBands"))) {
        emit completedPostProcessing();
        return true;
    }
    startBandsBuild(true);
    return true;
}

void CmdManualSelection::postProcessCompleted()
{
    WorkerMakeFramework* record = frameworkjob::take(sender());
    if (!record) return;
    Mesh* built = record->frameWork;
    record->frameWork = nullptr;
    delete record->supports;
    record->supports = nullptr;
    const QString problems = frameworkjob::problemsText(*record);
    const bool ok = built && !built->faces.empty();
    if (ok) {
        // The old objects go only once a usable mesh is there, so a failed build removes nothing
        // from the scene.
        removeNamed({latin("DDBands"), latin("DDBands_refined")});
        if (Object3D* o = scene->setObject(built, latin("DDBands"), false, false)) {
            o->setUniformColor(kFrameworkColour);
            o->setFlatShaded(false);
        }
        markModified();
    } else {
        delete built;
    }
    scene->update();
    delete record;
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
    // Only success emits completedPostProcessing; jobFinished is emitted either way, so a listener
    // to it cannot tell success from failure.
    if (ok) {
        emit jobFinished();
        emit completedPostProcessing();
        return;
    }
    // The wizard stays on this step: the page comes back and the user is told.
    refreshTree(false);
    warningMessage(tr("The bands could not be built"), problems);
    initialize();
    emit jobFinished();
}

// ---------------------------------------------------------------- undercut map

WorkerUndercuts* workerUndercuts(WorkerUndercuts* record)
{
    if (!record || !record->mesh) return record;
    Mesh* m = record->mesh;
    // Resizing keeps the colours already present: with 3 colours for 5 vertices only the last two
    // become white.
    m->colors.resize(m->vertices.size(), meshkernel::Color(1.0f, 1.0f, 1.0f));
    meshkernel::mapUndercuts(m, record->direction, record->colour);
    return record;
}

void CmdManualSelection::onShowUndercuts(bool on)
{
    if (!bandBrush.mesh()) return;
    if (!on) {
        // Clearing the list as well as hiding it makes the next map start from white for every
        // vertex.
        bandBrush.object()->showColors(false, false);
        bandBrush.mesh()->colors.clear();
        scene->update();
        return;
    }
    auto* record = new WorkerUndercuts;
    // The mesh is only borrowed while a pool thread writes its colours, so the arch must stay
    // alive and unchanged until undercutsCompleted runs.
    record->mesh = bandBrush.mesh();
    // The rays run along -y for the upper arch and +y for the lower one.
    record->direction = wizard->isUpperWorkingArch() ? point(0, -1, 0) : point(0, 1, 0);
    if (mainWindow) mainWindow->showWaiter(true, tr("Undercuts evaluation"), true, false);
    if (treeView) treeView->freeze();
    auto* watcher = new QFutureWatcher<WorkerUndercuts*>;
    connect(watcher, &QFutureWatcherBase::finished, this, &CmdManualSelection::undercutsCompleted);
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), workerUndercuts, record));
    scene->update();
}

void CmdManualSelection::undercutsCompleted()
{
    auto* watcher = dynamic_cast<QFutureWatcher<WorkerUndercuts*>*>(sender());
    if (!watcher) return;
    watcher->disconnect();
    WorkerUndercuts* record = watcher->result();
    // The watcher is the sender of the running slot, so it is deleted later by the event loop,
    // after its result has been read.
    watcher->deleteLater();
    if (bandBrush.object()) bandBrush.object()->showColors(true, false);
    scene->update();
    // This frees the record alone; the mesh still belongs to the arch.
    delete record;
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
    // The panel was frozen for the job: bring it back.
    refreshTree(false);
    emit jobFinished();
}
