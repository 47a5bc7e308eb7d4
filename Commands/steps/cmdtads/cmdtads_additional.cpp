// The TAD step's additional model: a second model of the working arch (a scan
// with the scan bodies or TAD heads, or screw models) imported with its
// numbered siblings, checked by its RMS distance to the arch, aligned by three
// point pairs picked beside the arch and refined by ICP in the background,
// edited in the model editor or removed.
#include <QFileInfo>
#include <QFrame>
#include <QFutureWatcher>
#include <QPushButton>
#include <QStackedWidget>
#include <QtConcurrent/QtConcurrentRun>

#include "Axis3D.h"
#include "Frames.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "TadGeometry.h"
#include "TreeViewFrame.h"
#include "cmdtads.h"
#include "customopenglscene.h"
#include "jobteardown.h"
#include "mainwindow.h"
#include "os_application.h"
#include "tadsjobs.h"
#include "ui_mainwindow.h"
#include "wizard.h"

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

namespace {

// The RMS distance below which two models count as aligned.
constexpr float kGoodAlignment = 0.75f;
// alignmentRms while a 3-point alignment is in progress.
constexpr float kAligning = 100001.0f;

// Builds the name a picked point's marker goes by: the second point on the fixed model is
// "RefPt_f1", the first on the moving one "RefPt_m0". onUndoLastPoint rebuilds the same name to
// find a marker, and onResetAligment sweeps them by the "RefPt_" prefix, so the three have to
// change together.
QString pickName(bool fixed, int i)
{
    return QStringLiteral("RefPt_%1%2").arg(fixed ? QLatin1Char('f') : QLatin1Char('m')).arg(i);
}

}  // namespace

// Measures the additional model against the previous arch when there is one, otherwise against the
// working arch. The result is both returned and kept in alignmentRms; -1 stands for "could not be
// measured", which a missing object, mesh or search tree leads to.
float CmdTADS::evalAligment()
{
    alignmentRms = -1.0f;
    if (!scene) return -1.0f;
    Object3D* fixed = previousArch() ? previousArch() : workingArchObject();
    Object3D* additional = additionalModel();
    if (!fixed || !additional || !fixed->getMesh() || !additional->getMesh() || !fixed->getKdTree()) return -1.0f;
    fixed->getMesh()->need_adjacentfaces(false);
    alignmentRms = meshkernel::distanceRMS(additional->getMesh(), xform(), fixed->getMesh(), fixed->getKdTree());
    return alignmentRms;
}

// Switches off the buttons that need an additional model or picked points. The import button is
// left out on purpose of the list, since it is the way back from having no model.
void CmdTADS::disableAdditionalButtons()
{
    for (QPushButton* b : {ui->pbRemoveUpperRefAdditional, ui->pbEditRefAdditional, ui->pbAlignRefModel,
                           ui->pbUndoLastPoint, ui->pbResetPairPoints, ui->pbAlignFineRefModel})
        b->setEnabled(false);
}

// ---------------------------------------------------------------- import

void CmdTADS::onImportAdditionalRefModel()
{
    // Replaces any existing model only after a confirmation, then asks for a file and hands the
    // reading to a background job that additionalRefImportCompleted finishes. The old model is
    // removed before the file dialog opens, so cancelling there leaves the step without an
    // additional model.
    if (!ui || !scene || !wizard || !mainWindow) return;
    if (Object3D* existing = additionalModel()) {
        if (!confirmAction(tr("Redefine element?"),
                           tr("The additional arch is already defined. Are you sure to redefine this element?\nAll "
                              "elements built later using this element will be deleted.")))
            return;
        scene->removeObject(existing, false);
        emit definitionChanged();
        markModified();
    }
    QString info = tr("Please be sure to import a model without additional features than working arch and scan body.");
    if (wizard->haveScrewHeads() || wizard->haveManualTADS())
        info = tr("Please be sure to import a model without additional features than screws and in the same reference "
                  "system of the working arch.") +
               tr("\n\nTo import multiple screws files at once make sure the file names are named as follows:") +
               tr("\nname_1.stl, name_2.stl, ... up to name_6.stl") +
               tr("\n\nYou can select one of the files, and the others will be imported automatically.");
    warningMessage(tr("Import additional reference model"), info);
    disableAdditionalButtons();
    const QString path = OS_application::getOpenFileName(mainWindow, tr("Import additional working arch model"),
                                                         mainWindow->getDocumentName(),
                                                         tr("Model files (*.stl *.ply *.obj *.off)"));
    if (path.isEmpty()) return;
    // The mean edge length of the working arch is passed to the worker as a target; it stays 0
    // when there is no arch mesh to measure.
    float targetEdge = 0.0f;
    if (Object3D* arch = workingArchObject(); arch && arch->getMesh())
        targetEdge = arch->getMesh()->stat(Mesh::StatOpMean, Mesh::StatValEdgeLength);
    // The finished signal is connected before setFuture, because a job that ends quickly could
    // otherwise signal before anyone listens.
    importWatcher = new QFutureWatcher<tads::WorkerAdditionalRef*>(this);
    connect(importWatcher, &QFutureWatcher<tads::WorkerAdditionalRef*>::finished, this,
            &CmdTADS::additionalRefImportCompleted);
    importWatcher->setFuture(QtConcurrent::run(tads::workerAdditionalRef, path, targetEdge));
    mainWindow->showWaiter(true, tr("Importing additional\nreference model"), true, false);
    if (treeView) treeView->freeze();
    mainWindow->storeLastPath(path);
}

// Runs when the import job has ended: takes over the record, puts its mesh into the scene under
// the additional model's name, then frees the record. A missing result still passes through here,
// so that the waiter is closed, the buttons are set and the problem is reported.
void CmdTADS::additionalRefImportCompleted()
{
    if (!importWatcher) return;
    tads::WorkerAdditionalRef* record = takeJob(importWatcher, nullptr);

    scene->removeObject(additionalModel(), false);
    Object3D* added = nullptr;
    if (record && record->result) {
        added = scene->setObject(record->result, additionalModelName(), true, false);
        // The scene has been given the mesh, so the pointer is cleared to keep the mesh out of
        // reach of the delete below.
        record->result = nullptr;
        if (added) added->setUniformColor(QColor(190, 190, 190));
    }
    // Copied out now because the message is shown only after the record has been deleted.
    const QString problem = record ? record->problem : QString();
    delete record;
    // Undo, reset and fine alignment are not enabled here; they wait for points and are switched
    // by handleAlignmentPick.
    for (QPushButton* b : {ui->pbRemoveUpperRefAdditional, ui->pbEditRefAdditional, ui->pbAlignRefModel})
        b->setEnabled(added != nullptr);
    emit definitionAdded();
    markModified();
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
    if (treeView) treeView->updateTree(true, false);
    // The files that could not be read are named.
    if (!problem.isEmpty()) warningMessage(tr("Import additional reference model"), problem);

    // The distance check is made only for scans with scan bodies; other imports keep the position
    // they came with and no alignment is offered here.
    if (!added || !wizard->haveScanBodies()) return;
    const float r = evalAligment();
    // The limit itself still counts as acceptable: an RMS of 0.9 leads to the question, while 0.75
    // or 0.4 only shows the hint.
    if (r > kGoodAlignment) {
        if (confirmCustomAction(tr("Alignment problem"),
                                tr("The two models are not aligned correctly or the imported model contains "
                                   "geometries that cannot be aligned.\n\nDo you want to perform a 3-point alignment "
                                   "or to keep the current position of the imported model?"),
                                tr("Align"), tr("Keep position"))) {
            // onAlignAdditionalRefModel reads the button to tell starting from leaving, so it has
            // to be checked before the call.
            ui->pbAlignRefModel->setChecked(true);
            onAlignAdditionalRefModel();
        }
    } else {
        scene->showMessage(tr("The initial alignment seem acceptable.\nSelect the align with 3 points tool to change it"));
    }
}

// ---------------------------------------------------------------- 3-point alignment

void CmdTADS::alignmentButtonsCommonEnd()
{
    // Brings buttons and picking in line with the align button, both on entering and on leaving
    // the mode. The button's checked state is the only input, so callers must set it first. While
    // the mode is on, importing, removing and editing are blocked, as the model stands displaced
    // beside the arch.
    const bool mode = ui->pbAlignRefModel->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->frTadRef, ui->pbImportUpperRefAdditional,
                                                      ui->pbRemoveUpperRefAdditional, ui->pbEditRefAdditional})
        w->setEnabled(!mode);
    // Off in both directions: on entry there are no points yet, and on leaving they have been
    // cleared.
    for (QPushButton* b : {ui->pbAlignFineRefModel, ui->pbUndoLastPoint, ui->pbResetPairPoints}) b->setEnabled(false);
    scene->setActiveMeshPicking(mode);
    scene->setPickMode(mode);
}

// Serves both directions of the align button. Unchecked, it leaves the mode, asking first if
// points would be lost; checked, it moves the additional model beside the arch and opens picking.
// Each refusal puts the button back as it was.
void CmdTADS::onAlignAdditionalRefModel()
{
    if (!ui || !scene || !wizard) return;
    if (!ui->pbAlignRefModel->isChecked()) {
        if (!fixedPoints.empty() || !movingPoints.empty()) {
            if (!confirmAction(tr("Models Aligment"), tr("Are you sure you want to delete this aligment?"))) {
                // Signals are blocked so that restoring the check mark does not set off the
                // button's handlers again.
                const QSignalBlocker block(ui->pbAlignRefModel);
                ui->pbAlignRefModel->setChecked(true);
                return;
            }
        }
        finishAlignmentMode();
        return;
    }

    if (alignmentRms < kGoodAlignment &&
        !confirmAction(tr("Models Aligment"), tr("The two reference models are already aligned with a good "
                                                 "match.\nAre you sure you want to redefine this aligment?"))) {
        const QSignalBlocker block(ui->pbAlignRefModel);
        ui->pbAlignRefModel->setChecked(false);
        return;
    }
    // Navigation stays locked until finishAlignmentMode unlocks it, so every way out of the mode
    // has to go through there.
    lockNavigation();
    cleanResults();
    emit definitionChanged();
    markModified();
    Object3D* arch = workingArchObject();
    Object3D* additional = additionalModel();
    if (arch) arch->setOpacity(1.0f);
    if (additional) additional->setOpacity(1.0f);
    if (treeView) {
        treeView->updateTree(true, false);
        treeView->enabledElements(false, false, false, false, true, false, false, false, false, false, false, false,
                                  false, false, false, true);
        treeView->setOpacity(UPPER_ARCH, 100, true);
        treeView->setOpacity(TADS, wizard->haveManualTADS() ? 0 : 100, true);
    }
    // Besides being a value no good match can reach, this records that the displacement below is
    // in effect; finishAlignmentMode takes it back only while alignmentRms still equals this
    // constant.
    alignmentRms = kAligning;

    // The additional model beside the working arch, 10 mm apart along x.
    auto boxOf = [](Object3D* o, point& centre) {
        // Returns the width of the box along x and hands back its centre. A missing or empty mesh
        // counts as width 0 at the origin, so the layout below still gets usable numbers.
        Mesh* m = o ? o->getMesh() : nullptr;
        if (!m || m->vertices.empty()) {
            centre = point(0, 0, 0);
            return 0.0f;
        }
        m->need_bbox(true);
        centre = 0.5f * (m->bbox.min + m->bbox.max);
        return m->bbox.max[0] - m->bbox.min[0];
    };
    point cA, cB;
    const float wA = boxOf(arch, cA), wB = boxOf(additional, cB);
    // This is the distance between the box centres. With widths 60 and 50 it is 60: the arch ends
    // 30 from its centre and the additional model begins at 60 - 25 = 35, which leaves 5 between
    // the boxes.
    const float t = (wA + wB + 10.0f) / 2.0f;
    // Brings the additional model's centre onto the arch's centre in all three axes, then moves it
    // t further along x, so the two stand level side by side wherever the file had placed the
    // model.
    const point shift = cA - cB + point(t, 0, 0);
    // Kept in a member because leaving the mode without a registration has to invert exactly this
    // move.
    alignmentDisplacement = xform::translation(double(shift[0]), double(shift[1]), double(shift[2]));
    if (additional) additional->applyTransform(alignmentDisplacement, false, false);
    scene->fitAllView(false);
    scene->showMessage(tr("Select three matching points\non both the arch models"), true);
    alignmentButtonsCommonEnd();
}

// The common way out of the alignment mode, after a cancel, a successful registration or a
// discarded model. It clears the picks, restores opacities and navigation and refreshes the
// buttons. The align button must already be unchecked, or the last call would switch picking on
// again.
void CmdTADS::finishAlignmentMode()
{
    // Still equal means no registration result has replaced the marker value, so the model goes
    // back to where it stood before the mode. The exact comparison works because the constant
    // itself was assigned.
    if (alignmentRms == kAligning) {
        // A singular displacement inverts to the identity.
        if (Object3D* additional = additionalModel())
            additional->applyTransform(meshkernel::invert_xform(alignmentDisplacement), false, false);
        scene->fitAllView(false);
    }
    onResetAligment();
    scene->hideMessage();
    if (treeView && wizard) {
        const bool upper = wizard->isUpperWorkingArch();
        treeView->updateTree(true, false);
        treeView->setOpacity(UPPER_ARCH, upper ? 100 : 0, true);
        treeView->setOpacity(LOWER_ARCH, upper ? 0 : 100, true);
        treeView->setOpacity(TADS, wizard->haveManualTADS() ? 0 : 100, true);
    }
    unlockNavigation();
    alignmentButtonsCommonEnd();
}

// Appends a point to one side's list and draws its marker. The name counts from 0 and the label
// from 1, so the third fixed point is "RefPt_f2" and shows "3"; n is therefore read before the
// point is added. The limit of three is kept by the caller.
void CmdTADS::addReferencePoint(bool fixed, point p)
{
    std::vector<point>& list = fixed ? fixedPoints : movingPoints;
    const int n = int(list.size());
    scene->setMarker(&p[0], 0.1f, fixed ? QColor(Qt::red) : QColor(Qt::green), pickName(fixed, n),
                     QString::number(n + 1), QString());
    list.push_back(p);
}

// Adds a pick to the side whose model was hit, then redraws the links and updates the buttons. An
// empty name adds nothing and only does the second part, which is how onUndoLastPoint uses it.
void CmdTADS::handleAlignmentPick(point p, QString const& name)
{
    if (!wizard || !scene) return;
    // The additional model gets through this test only if its name contains the working arch's
    // name; the exact comparisons inside then tell the two apart.
    if (!name.isEmpty() && name.contains(wizard->getWorkingArchName())) {
        if (name == wizard->getWorkingArchName() && fixedPoints.size() < 3) {
            addReferencePoint(true, p);
            // Taken after the point was added, so size minus one is its index and matches the
            // number in its marker's name.
            pickHistory.push_back({true, int(fixedPoints.size()) - 1});
        } else if (name == additionalModelName() && movingPoints.size() < 3) {
            addReferencePoint(false, p);
            pickHistory.push_back({false, int(movingPoints.size()) - 1});
        }
    }
    int links = 0;
    // Points are paired by their position in the two lists, not by the order of clicking across
    // models. Each link is removed before being drawn again, since an undo may have broken its
    // pair: three fixed and two moving points give two links.
    for (int i = 0; i < 3; ++i) {
        const QString linkName = QStringLiteral("from_to_%1").arg(i);
        scene->removeAxis(scene->getAxisByName(linkName), false);
        if (size_t(i) < fixedPoints.size() && size_t(i) < movingPoints.size()) {
            scene->setAxis(&fixedPoints[size_t(i)][0], &movingPoints[size_t(i)][0], QColor(Qt::blue), 1, linkName);
            ++links;
        }
    }
    // Fine alignment needs all three pairs; an undo that breaks one switches the button off again.
    ui->pbAlignFineRefModel->setEnabled(links == 3);
    ui->pbUndoLastPoint->setEnabled(!pickHistory.empty());
    ui->pbResetPairPoints->setEnabled(!fixedPoints.empty() || !movingPoints.empty());
    if (links == 3) scene->hideMessage();
    scene->update();
}

// Takes back the latest pick, whichever model it was on. After f0, m0, f1 it removes "RefPt_f1"
// and leaves the first pair. The history runs backwards, so the recorded index is the last element
// of its list and dropping the back is enough.
void CmdTADS::onUndoLastPoint()
{
    if (!scene || !ui || pickHistory.empty()) return;
    const PickRecord last = pickHistory.back();
    pickHistory.pop_back();
    scene->removeMarker(scene->getMarkerByName(pickName(last.fixed, last.index)), false);
    std::vector<point>& list = last.fixed ? fixedPoints : movingPoints;
    if (!list.empty()) list.pop_back();
    ui->pbUndoLastPoint->setEnabled(!pickHistory.empty());
    handleAlignmentPick(point(0, 0, 0), QString());
}

// Forgets all picks with their markers and links, found by name prefix. The position of the model
// is not touched; undoing the displacement is left to finishAlignmentMode.
void CmdTADS::onResetAligment()
{
    if (!scene || !ui) return;
    for (Axis3D* axis : scene->getAllAxisStartingWithName(QStringLiteral("from_to_"))) scene->removeAxis(axis, false);
    for (Marker3D* marker : scene->getAllMarkerStartingWithName(QStringLiteral("RefPt_")))
        scene->removeMarker(marker, false);
    pickHistory.clear();
    fixedPoints.clear();
    movingPoints.clear();
    for (QPushButton* b : {ui->pbResetPairPoints, ui->pbUndoLastPoint, ui->pbAlignFineRefModel}) b->setEnabled(false);
    scene->update();
}

// ---------------------------------------------------------------- registration

void CmdTADS::onRegisterAdditionalRefModel()
{
    // Turns the picked pairs into a coarse fit, applies it, and starts the ICP refinement in the
    // background from there; additionalRefRegistrationCompleted takes the outcome.
    Object3D* arch = workingArchObject();
    Object3D* additional = additionalModel();
    if (!arch || !additional || !arch->getMesh() || !additional->getMesh()) return;
    // The moving points were picked on the displaced model, so the fit also covers the way back
    // from beside the arch and the displacement needs no separate undoing. If no fit is found, the
    // identity leaves the model where it stands.
    xform xf;
    if (!meshkernel::fitRigidTransform(movingPoints, fixedPoints, xf)) xf = xform();
    // Must follow the fit, because it empties both point lists.
    onResetAligment();
    additional->applyTransform(xf, false, false);
    scene->fitAllView(false);
    auto* record = new tads::WorkerAdditionalRefAlign;
    // The job gets meshes of its own, so the scene's objects are not shared with the background
    // thread. They are made after the coarse fit was applied, which is why the refined transform
    // is later applied on top of it.
    record->fixed = new Mesh(arch->getMesh(), false, false);
    record->moving = new Mesh(additional->getMesh(), false, false);
    alignWatcher = new QFutureWatcher<tads::WorkerAdditionalRefAlign*>(this);
    connect(alignWatcher, &QFutureWatcher<tads::WorkerAdditionalRefAlign*>::finished, this,
            &CmdTADS::additionalRefRegistrationCompleted);
    alignWatcher->setFuture(QtConcurrent::run(tads::workerAdditionalRefAlign, record));
    if (mainWindow) mainWindow->showWaiter(true, tr("Align\nreference model"), true, false);
    if (treeView) treeView->freeze();
}

// Applies the refinement if the job improved the match, then decides by the RMS whether to finish
// or to ask the user to repeat, keep or discard.
void CmdTADS::additionalRefRegistrationCompleted()
{
    if (!alignWatcher) return;
    tads::WorkerAdditionalRefAlign* record = takeJob(alignWatcher, nullptr);
    const bool improved = record && record->improved;
    if (improved) {
        if (Object3D* additional = additionalModel()) additional->applyTransform(record->xform, false, false);
        // Replaces the in-progress value before the mode is left. Otherwise finishAlignmentMode
        // would apply the inverse displacement and push the freshly aligned model away.
        alignmentRms = record->rms;
        {
            const QSignalBlocker block(ui->pbAlignRefModel);
            ui->pbAlignRefModel->setChecked(false);
        }
        // With the button unchecked this call takes the leaving path; it asks nothing, since the
        // points were already cleared when the registration began.
        onAlignAdditionalRefModel();
        scene->update();
    }
    delete record;
    emit definitionAdded();
    markModified();
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
    if (treeView) treeView->updateTree(true, false);

    if (alignmentRms < kGoodAlignment) {
        scene->showMessage(tr("Alignment completed!"));
        alignmentRms = -1.0f;
        return;
    }
    // The answers are numbered in button order: 1 repeats the alignment, 3 discards the model, and
    // whatever else comes back keeps it.
    const int answer =
        confirmCustomAction(tr("Non-ideal alignment"),
                            tr("The alignment between the two models is not optimal.\nDo you want to repeat the "
                               "alignment with 3 points or discard the additional model?"),
                            tr("Align"), tr("Keep"), tr("Discard"));
    if (answer == 1) {
        ui->pbAlignRefModel->setChecked(true);
        onAlignAdditionalRefModel();
    } else if (answer == 3) {
        scene->removeObject(additionalModel(), false);
        scene->fitAllView(false);
        cleanResults();
        updateButtonTexts();
        // Reset before finishAlignmentMode below, so that no inverse displacement is attempted for
        // a model that is gone.
        alignmentRms = -1.0f;
        // The alignment mode ends with the model: navigation and picking back.
        if (ui->pbAlignRefModel->isChecked()) {
            {
                const QSignalBlocker block(ui->pbAlignRefModel);
                ui->pbAlignRefModel->setChecked(false);
            }
            finishAlignmentMode();
        }
        // Has to come after the mode has ended, because alignmentButtonsCommonEnd enables the
        // remove and edit buttons again.
        disableAdditionalButtons();
        emit definitionChanged();
        markModified();
    } else {
        alignmentRms = -1.0f;
    }
}

// ---------------------------------------------------------------- removal and editing

void CmdTADS::onRemoveAdditionalRefModel()
{
    // Deletes the model on the user's confirmation, together with the results that cleanResults
    // drops. The stored RMS goes back to -1, as it described the removed model.
    Object3D* additional = additionalModel();
    if (!additional) return;
    if (!confirmAction(tr("Delete Model?"), tr("Are you sure to delete the additional model?\nAll elements built "
                                               "later using this element will be deleted.")))
        return;
    scene->removeObject(additional, false);
    scene->fitAllView(false);
    cleanResults();
    updateButtonTexts();
    disableAdditionalButtons();
    alignmentRms = -1.0f;
    emit definitionChanged();
    markModified();
}

void CmdTADS::onEditAdditionalRefModel()
{
    if (!scene || !mainWindow) return;
    Object3D* additional = scene->getFirstObjectStartingWithName(QStringLiteral("_T_add"));
    if (!additional) return;
    // The command number follows from the object's name: 5 when it contains "upper", 6 for any
    // other.
    mainWindow->startEditorCommand(additional, additional->getName().contains(QLatin1String("upper")) ? 5 : 6,
                                   Ui_PageTadsLocator::PageTadsLocatorIndex);
}
