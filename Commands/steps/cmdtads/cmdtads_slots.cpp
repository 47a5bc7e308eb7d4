// The TAD step's slots: an identify request per slot (questions, the TAD kept
// aside, picking on, prompt), the pick that starts the identification job or
// places a custom ring, the job's completion (screw, locator, axis), abort,
// the edit of a custom TAD, resetting every TAD and the button texts.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QFutureWatcher>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QtConcurrent/QtConcurrentRun>

#include "Axis3D.h"
#include "Frames.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "QuarnelTadsConstructor.h"
#include "RotationBetween.h"
#include "TadGeometry.h"
#include "TreeViewFrame.h"
#include "cmdtads.h"
#include "cmdtads_common.h"
#include "customopenglscene.h"
#include "jobteardown.h"
#include "mainwindow.h"
#include "objecttransformer.h"
#include "tadsjobs.h"
#include "ui_mainwindow.h"
#include "wizard.h"

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

using tadstep::in;
using tadstep::kRingColour;
using tadstep::kScrewColour;
using tadstep::slotName;

// ---------------------------------------------------------------- page pieces

void CmdTADS::refreshTree(bool filter)
{
    // Does nothing until both the tree view and the wizard exist, so callers such as the abort and
    // the job's completion need not test the tree view themselves.
    if (!treeView || !wizard) return;
    treeView->updateTree(true, false);
    if (filter)
        treeView->enabledElements(false, false, false, false, true, false, false, false, false, false, false, false,
                                  false, false, false, true);
    // The working arch is shown in full and the opposite one is faded out completely, so an upper
    // case gets 100 and 0 and a lower case gets 0 and 100.
    const bool upper = wizard->isUpperWorkingArch();
    treeView->setOpacity(UPPER_ARCH, upper ? 100 : 0, true);
    treeView->setOpacity(LOWER_ARCH, upper ? 0 : 100, true);
    // With manual TADs the tree's TADS entry goes to 0.
    treeView->setOpacity(TADS, wizard->haveManualTADS() ? 0 : 100, true);
}

// Switches the controls beside the pick buttons as one group. onDetectTad turns them off while a
// request waits, and enablePickPage turns them on again, so a control that must not change during
// a request belongs in this list.
void CmdTADS::setRequestWidgetsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ui->pbResetToOriginal, ui->frAdditionalTadRef, ui->frRingTypes,
                                                      ui->frTadsAxis, ui->dsbRingDiameter, ui->cbTadsAxis})
        w->setEnabled(enabled);
}

// Undoes the locking that onDetectTad applies to the page; both the abort and the job's completion
// end with it. The loop covers slots 0 to 3 and leaves the other two to enableExtraSlots, although
// a request disables six buttons.
void CmdTADS::enablePickPage()
{
    for (int i = 0; i < 4; ++i) pickButton(i)->setEnabled(true);
    enableExtraSlots();
    setRequestWidgetsEnabled(true);
}

// The text follows from whether the slot holds a TAD at the moment of the call, so this has to run
// after TADs were added, restored or removed.
void CmdTADS::updateButtonTexts()
{
    if (!ui) return;
    for (int i = 0; i < 6; ++i) pickButton(i)->setText(existTAD(i) ? tr("Redefine") : tr("Identify"));
}

// ---------------------------------------------------------------- the TAD being redefined

// The TAD of a slot asked for again stays where it is, shown through (and so
// not in the way of the picks) until a new one replaces it; a request that
// ends without one leaves it as it was.
void CmdTADS::holdTAD(int slot)
{
    // One TAD is held at a time. A hold still open from an earlier request is released first,
    // which deletes that slot's TAD, so a request that ends without a new TAD must go through
    // restoreHeldTAD.
    releaseHeldTAD();
    held.slot = slot;
    // A hidden screw is neither changed nor recorded; restoreHeldTAD takes a negative opacity as
    // nothing to put back.
    if (Object3D* screw = scene->getObjectByName(slotName("screw_", slot)))
        if (screw->isVisible()) {
            held.screwOpacity = screw->getOpacity();
            // The minimum keeps a screw that is already fainter from becoming more solid: 1.0
            // drops to 0.4, while 0.25 stays 0.25.
            screw->setOpacity(std::min(held.screwOpacity, 0.4f));
        }
}

void CmdTADS::restoreHeldTAD()
{
    // A negative slot means that no TAD is held, which makes a second call harmless.
    if (held.slot < 0 || !scene) return;
    if (Object3D* screw = scene->getObjectByName(slotName("screw_", held.slot)); screw && held.screwOpacity >= 0.0f)
        screw->setOpacity(held.screwOpacity);
    // Resetting the hold is what keeps the TAD: a later releaseHeldTAD then finds no slot to
    // delete.
    held = HeldTAD{};
    scene->update();
}

// The counterpart of restoreHeldTAD for a request that succeeded: the held screw and its axis are
// deleted to make room for the replacement. It must run before the new object is put in the slot,
// because the cleaning works by slot number.
void CmdTADS::releaseHeldTAD()
{
    if (held.slot >= 0 && scene) {
        // The slot is copied and the hold cleared before the cleaning calls, so that nothing they
        // reach can find the same TAD still held.
        const int slot = held.slot;
        held = HeldTAD{};
        cleanTAD(slot, false);
        deleteTADaxis(slot);
        updateAxisSelector();
    }
    held = HeldTAD{};
}

// ---------------------------------------------------------------- identify or redefine

void CmdTADS::switchToTwoTadScheme(int slot)
{
    // Concerns four-TAD schemes alone; the request carries on unchanged in the others.
    if (!wizard || !scene || !wizard->schemeHaveFourTADS()) return;
    int others = 0;
    // The slot being asked for is left out of the count, since its screw is about to be replaced
    // or does not exist yet.
    for (Object3D* shell : scene->getAllObjectStartingWithName(QStringLiteral("screw_")))
        if (shell->getName() != slotName("screw_", slot)) ++others;
    // With three other TADs in place this request completes a set of four, so the scheme stays.
    // With two or fewer the change to the two-TAD scheme goes ahead.
    if (others > 2) return;
    int target = -1;
    // The offsets lead to the scheme that shares the same prompt in onDetectTad: 6 becomes 2, 7
    // becomes 3 and 8 becomes 4, and likewise 46, 47 and 48 become 43, 44 and 45. A scheme outside
    // both ranges leaves target at -1 and nothing changes.
    if (in(scheme, 6, 8)) target = scheme - 4;
    if (in(scheme, 46, 48)) target = scheme - 3;
    if (target < 0) return;
    scheme = target;
    // The wizard leaves the step and enters it again under the new scheme;
    // the request goes on on the step's page.
    wizard->setWizardScheme(target);
    // The step is looked up by its identifier in the wizard's list, as its position depends on the
    // scheme. An absent step gives -1 and no navigation.
    const int step = int(wizard->getSteps().indexOf(7));
    if (step >= 0 && wizard->getCurrentStep() != step) wizard->navigateTo(step);
    // The rest of the request works on an initialised page, so the step is set up here if entering
    // it again has not already done so.
    if (!started) initialize();
}

// Starts a request for the slot whose button sent the signal. It settles what happens to an
// existing TAD, switches the scene to picking, writes the prompt and locks the page;
// onPointPickedOnMesh or onAbortIdentification then takes over. It relies on sender(), so it must
// be reached through a button's signal and not by a direct call.
void CmdTADS::onDetectTad()
{
    if (!ui || !scene || !wizard) return;
    currentTAD = slotOfButton(sender());
    const int slot = currentTAD;
    // Read once, before the scheme change, so that the later steps act on the state the user was
    // asked about.
    const bool redefining = existTAD(slot);
    if (redefining) {
        if (isManualScheme()) {
            const int answer = confirmCustomAction(tr("Redefine custom TAD?"),
                                                   tr("This is a custom TAD.\nDo you want to edit or redefine this item?"),
                                                   tr("Cancel"), tr("Edit"), tr("Redefine"));
            // Answers 0 and 1 end the request before anything was changed or signalled, 2 edits
            // the ring that is there, and other values go on as a redefinition.
            if (answer == 0 || answer == 1) return;
            emit definitionChanged();
            if (answer == 2) {
                editCustomTAD();
                return;
            }
        } else {
            if (!confirmAction(tr("Redefine this TAD?"),
                               tr("This TAD is already defined.\nAre you sure you want to redefine this element?")))
                return;
            emit definitionChanged();
        }
    }
    switchToTwoTadScheme(slot);
    // The scheme change can leave and re-enter the step, so the slot is set again from the local
    // copy; the pick handlers read currentTAD.
    currentTAD = slot;

    // The TADs may already have been worked into the arch, so the earlier arch is brought back and
    // shown for the new pick, and the ring controls are opened again.
    if (redefining) {
        if (restorePreviousArch())
            if (Object3D* arch = workingArchObject()) arch->setVisible(true);
        if (Object3D* additional = additionalModel()) additional->setVisible(true);
        ui->frRingManualParams->setEnabled(true);
        ui->frRingsParams->setEnabled(true);
    }
    scene->setActiveMeshPicking(true);
    scene->setPickMode(true);
    // Both models are made opaque, so the surface to be picked is plainly visible.
    if (Object3D* arch = workingArchObject()) arch->setOpacity(1.0f);
    if (Object3D* additional = additionalModel()) additional->setOpacity(1.0f);
    refreshTree(true);
    // Comes after refreshTree, which sets the opacity of the TADS entry; the screw's own opacity
    // is then read and lowered as the last step.
    if (redefining) holdTAD(slot);

    QString prompt;
    // A lambda cannot capture a data member by value under its own name, hence the local copy of
    // the scheme.
    const int s = scheme;
    auto member = [s](std::initializer_list<int> ids) {
        for (int id : ids)
            if (id == s) return true;
        return false;
    };
    // The texts are ordered by slot: 0 anterior right, 1 anterior left, 2 posterior right, 3
    // posterior left. Slots 4 and 5 get no text here and would index past the arrays.
    if (slot < 4) {
        if (member({2, 6, 32, 36, 39, 43, 46, 51, 56, 59})) {
            const QString texts[4] = {tr("Select a point on the flat surface\nof the anterior right scan body"),
                                      tr("Select a point on the flat surface\nof the anterior left scan body"),
                                      tr("Select a point on the flat surface\nof the posterior right scan body"),
                                      tr("Select a point on the flat surface\nof the posterior left scan body")};
            prompt = texts[slot];
        } else if (member({3, 7, 33, 37, 40, 44, 47, 52, 57, 60})) {
            const QString texts[4] = {tr("Select a point on the head\nof the anterior right TAD"),
                                      tr("Select a point on the head\nof the anterior left TAD"),
                                      tr("Select a point on the head\nof the posterior right TAD"),
                                      tr("Select a point on the head\nof the posterior left TAD")};
            prompt = texts[slot];
        } else if (member({4, 8, 34, 38, 41, 45, 48, 53, 58, 61})) {
            const QString texts[4] = {tr("Select a point on the\nanterior right upper arch surface"),
                                      tr("Select a point on the\nanterior left upper arch surface"),
                                      tr("Select a point on the\nposterior right upper arch surface"),
                                      tr("Select a point on the\nposterior left upper arch surface")};
            prompt = texts[slot];
        }
    }
    // These three schemes use a text without a position and override whatever was chosen above.
    if (s == 29) prompt = tr("Select a point on the flat surface\nof the scan body");
    if (s == 30) prompt = tr("Select a point on the\nhead of the TAD");
    if (s == 31) prompt = tr("Select a point on the\narch surface");
    // The side hint is added to an existing prompt; with no prompt for the scheme, no message is
    // shown.
    if (!prompt.isEmpty() && !sideHint(slot).isEmpty()) prompt += QLatin1Char('\n') + sideHint(slot);
    if (!prompt.isEmpty()) scene->showMessage(prompt, true);

    // Slots are locked until the request ends, because currentTAD and the held TAD describe a
    // single request.
    for (int i = 0; i < 6; ++i) pickButton(i)->setEnabled(false);
    setRequestWidgetsEnabled(false);
    ui->swCentralTool->setCurrentIndex(Ui_PageTadsLocator::CentralToolAbortPage);
    // Paired with the unlockNavigation calls in the abort and in the job's completion; a new way
    // of ending the request needs one as well.
    lockNavigation();
}

void CmdTADS::editCustomTAD()
{
    if (restorePreviousArch())
        if (Object3D* arch = workingArchObject()) {
            arch->setOpacity(1.0f);
            arch->setVisible(true);
        }
    // The screw is taken away while the ring is moved; the custom ring of the slot stays and is
    // the object being edited.
    scene->removeObject(scene->getObjectByName(slotName("screw_", currentTAD)), false);
    // The old transformer goes before a new one is attached, so two sets of handles cannot act on
    // rings at once.
    releaseRingTransformer();
    if (Object3D* ring = scene->getObjectByName(slotName("custom_ring_", currentTAD))) {
        ringTransformer = new ObjectTransformer(ring, nullptr, scene, true);
        ringTransformer->attachHandlers(0);
        // The working arch serves as the reference object while the ring is moved, the same set-up
        // as placeCustomRing gives a new ring.
        ringTransformer->setRefObject(workingArchObject(), true);
    }
    ui->pbConfirmManualPosition->setEnabled(true);
    refreshTree(true);
    enableCustomRingFrame();
    scene->showMessage(tr("Edit the position of the ring"));
    for (int i = 0; i < 6; ++i) pickButton(i)->setEnabled(false);
    ui->pbResetToOriginal->setEnabled(false);
    ui->frAdditionalTadRef->setEnabled(false);
    lockNavigation();
}

// ---------------------------------------------------------------- the pick

void CmdTADS::onPointPickedOnMesh(point p, int, QString const& name)
{
    if (!ui || !scene || !wizard) return;
    // Picks made while another page of the command is showing are ignored.
    if (ui->stackedWidgetCommandUI->currentIndex() != Ui_PageTadsLocator::PageTadsLocatorIndex) return;
    // While the alignment button is down, picks belong to the alignment of the additional model
    // and must not reach the TAD request.
    if (ui->pbAlignRefModel->isChecked()) {
        ui->swCentralTool->setCurrentIndex(Ui_PageTadsLocator::CentralToolIconPage);
        handleAlignmentPick(p, name);
        return;
    }
    // A pick beside the arch keeps the request waiting (its abort button and
    // the picking stay), and says so.
    if (!name.contains(wizard->getWorkingArchName())) {
        scene->showMessage(tr("That pick is not on the arch model: double-click on the arch where the TAD is."),
                           true);
        return;
    }
    Object3D* object = scene->getObjectByName(name);
    // The name may no longer lead to an object with a mesh; the request then goes on waiting, as
    // picking has not been switched off yet.
    if (!object || !object->getMesh()) return;
    // Each TAD is placed for its side: a pick across the midline keeps the
    // request waiting, and says so.
    if (const QString wrong = wrongSide(currentTAD, p); !wrong.isEmpty()) {
        scene->showMessage(wrong, true);
        return;
    }
    // From here the pick is accepted. Picking stops before the job starts, so a second
    // double-click cannot start another one.
    ui->swCentralTool->setCurrentIndex(Ui_PageTadsLocator::CentralToolIconPage);
    scene->setActiveMeshPicking(false);
    scene->setPickMode(false);
    scene->hideMessage();
    if (isIdentificationScheme()) startIdentification(p, object);
    else if (isManualScheme()) placeCustomRing(p, object);
}

// Gathers on the calling thread whatever the job needs and hands it over in a record.
// processTADIdentificationCompleted later takes that record back and deletes it.
void CmdTADS::startIdentification(point p, Object3D* object)
{
    auto* record = new tads::WorkerTads;
    // Gives 1 when the wizard works with scan bodies and 2 for TAD heads, the values workerTads
    // tests.
    record->kind = 2 - (wizard->haveScanBodies() ? 1 : 0);
    record->point = p;
    record->object = object;
    // With -1 the job tries both scan-body templates, with 0 the standard one alone and with 1 the
    // PSM one alone.
    record->psmMode = -1;
    // Another TAD fixed the scan-body template (the slot's own, being
    // redefined, does not).
    for (Object3D* screw : scene->getAllObjectStartingWithName(QStringLiteral("screw")))
        if (screw->getName() != slotName("screw_", held.slot))
            record->psmMode = scene->getMarkerByName(QStringLiteral("PSM")) ? 1 : 0;
    Mesh* mesh = object->getMesh();
    const int seed = object->getNearestPointID(p, 0.0f);
    // The normal of the nearest vertex is set first as a fallback; the local normal taken around
    // the pick replaces it when one can be found.
    mesh->need_normals(false);
    if (seed >= 0 && size_t(seed) < mesh->normals.size()) record->normal = mesh->normals[size_t(seed)];
    point local;
    if (object->getLocalNormalByPoint(&p[0], &local[0], 0.5f)) record->normal = local;
    // The job gets its own copy of the surroundings and does not read the scene's mesh from the
    // other thread.
    record->source = tads::copyAroundPick(mesh, object->getKdTree(), p, seed, &record->seedVertex);

    identificationWatcher = new QFutureWatcher<tads::WorkerTads*>(this);
    // Connected before the future is set, so that a job that finishes at once is still noticed.
    connect(identificationWatcher, &QFutureWatcher<tads::WorkerTads*>::finished, this,
            &CmdTADS::processTADIdentificationCompleted);
    identificationWatcher->setFuture(QtConcurrent::run(tads::workerTads, record));
    if (mainWindow) mainWindow->showWaiter(true, tr("TAD\nidentification"), true, false);
    if (treeView) treeView->freeze();
}

// Builds the ring directly at the pick, without a job, and leaves it with handles for moving. The
// TAD itself waits for the confirm button enabled at the end.
void CmdTADS::placeCustomRing(point p, Object3D* object)
{
    point n(0, 0, 0);
    // Without a usable normal the ring stands along Z, which also keeps the normalisation from
    // dividing by zero.
    if (!object->getLocalNormalByPoint(&p[0], &n[0], 2.0f) || meshkernel::len2(n) == 0.0f) n = point(0, 0, 1);
    n = meshkernel::normalized(n);
    const float h = float(ui->dsbCustomRingHeight->value());
    // The ring's centre is lifted by half its height along the normal: a ring 3 mm high is centred
    // 1.5 mm above the pick.
    const point c = p + n * (0.5f * h);
    const float outer = float(ui->dsbRingDiameter->value()) / 2.0f;
    const float inner = float(ui->dsbCustomRingHoleDiameter->value()) / 2.0f;
    Mesh* ring = meshkernel::makeRing(outer, inner, h);
    if (!ring) return;
    // The mesh carries its measurements in a fixed order: outer radius, inner radius, height. The
    // first two are radii, although the spin boxes hold diameters.
    ring->values.push_back(outer);
    ring->values.push_back(inner);
    ring->values.push_back(h);
    const xform R = meshkernel::rotationBetween(0.0, 0.0, 1.0, n[0], n[1], n[2], 1e-6);
    // The product turns the ring from Z onto the normal first and then moves it; the other order
    // would swing the ring away from the pick.
    meshkernel::apply_xform(ring, xform::translation(double(c[0]), double(c[1]), double(c[2])) * R, true, true);

    const QString name = slotName("custom_ring_", currentTAD);
    releaseRingTransformer();
    // The slot's former TAD is given up only now, when the new ring exists; a failed makeRing
    // returns earlier and leaves it held.
    releaseHeldTAD();
    scene->removeObject(scene->getObjectByName(name), false);
    Object3D* shell = scene->setObject(ring, name, false, false);
    if (shell) {
        shell->setUniformColor(kRingColour);
        shell->setOpacity(0.75f);
        ringTransformer = new ObjectTransformer(shell, nullptr, scene, true);
        ringTransformer->attachHandlers(0);
        ringTransformer->setRefObject(workingArchObject(), true);
    }
    emit definitionAdded();
    markModified();
    ui->pbConfirmManualPosition->setEnabled(true);
}

// ---------------------------------------------------------------- completion of the identification

void CmdTADS::createLocator(int slot)
{
    // Places a see-through scan body on the slot's screw. It needs the screw in the scene and the
    // PSM marker already up to date, since the marker chooses the model.
    if (!scene) return;
    Object3D* screw = scene->getObjectByName(slotName("screw_", slot));
    if (!screw || !screw->getMesh()) return;
    const Mesh* m = screw->getMesh();
    // The screw's mesh keeps its origin, X and Y reference points, so the locator can be put in
    // the same pose without fitting it again.
    const xform xf = meshkernel::WCStoWCS(point(0, 0, 0), point(1, 0, 0), point(0, 1, 0), m->getXrefO(), m->getXrefX(),
                                          m->getXrefY());
    Mesh* model = scene->getMarkerByName(QStringLiteral("PSM")) ? QuarnelTadsConstructor::ScanBodyPSM()
                                                                 : QuarnelTadsConstructor::ScanBody();
    meshkernel::apply_xform(model, xf, true, true);
    const QString name = slotName("holer_", slot);
    scene->removeObject(scene->getObjectByName(name), false);
    if (Object3D* shell = scene->setObject(model, name, false, false)) {
        shell->setUniformColor(kRingColour);
        shell->setOpacity(0.5f);
        // The locator can be built again from the screw's frame and the marker, so it stays out of
        // the document.
        shell->setSavedInDocument(false);
    }
}

void CmdTADS::processTADIdentificationCompleted()
{
    if (!identificationWatcher) return;
    tads::WorkerTads* record = takeJob(identificationWatcher, nullptr);

    if (record && record->result) {
        Mesh* screwMesh = record->result;
        // The scene is given the mesh, so it is detached from the record; otherwise the delete
        // below would free it a second time.
        record->result = nullptr;
        // The new TAD replaces the one the slot held.
        releaseHeldTAD();
        const QString name = slotName("screw_", currentTAD);
        scene->removeObject(scene->getObjectByName(name), false);
        if (Object3D* screw = scene->setObject(screwMesh, name, false, false)) screw->setUniformColor(kScrewColour);
        if (wizard->haveScanBodies()) {
            // The marker is rebuilt from this result, as it tells createLocator and later
            // identifications which scan body is in use. A result without PSM therefore leaves no
            // marker.
            scene->removeMarker(scene->getMarkerByName(QStringLiteral("PSM")), false);
            if (record->psmFound) {
                const point origin(0, 0, 0);
                if (Marker3D* marker =
                        scene->setMarker(&origin[0], 1.5f, QColor(Qt::gray), QStringLiteral("PSM"))) {
                    marker->setVisible(false);
                    marker->setRefPoint(true);
                }
            }
            // Has to follow the marker update, or the locator would take the shape of the previous
            // kind.
            createLocator(currentTAD);
        }
        showTADaxis(currentTAD, true, true);
        updateAxisSelector();
    } else {
        // The slot keeps the TAD it had; the view says why none was found and
        // what to do, until the next action.
        restoreHeldTAD();
        // The job's own reason comes first. The general text covers a missing record and a job
        // that stopped early without a reason, as it does on an empty region.
        const QString why = record && !record->refusal.isEmpty()
                                ? record->refusal
                                : (wizard->haveScanBodies() ? tr("no scan body fits the scan there")
                                                            : tr("no TAD head fits the scan there"));
        const QString todo = wizard->haveScanBodies()
                                 ? tr("Double-click the flat top of a scan body, or tick \"Manual\" on the workflow "
                                      "page to place the TADs by hand.")
                                 : tr("Double-click the head of a TAD, or tick \"Manual\" on the workflow page to "
                                      "place the TADs by hand.");
        // Both texts go in through one arg call, so a percent sign inside the reason is not taken
        // for a place marker.
        scene->showMessage(tr("No TAD was found there: %1.\n%2").arg(why, todo), true);
    }
    // Success and failure join here. Deleting the record frees whatever meshes it still owns, and
    // the page is then unlocked in the same way for both.
    delete record;
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
    emit definitionAdded();
    markModified();
    updateButtonTexts();
    refreshTree(false);
    unlockNavigation();
    wizard->updateBar();
    enablePickPage();
}

// ---------------------------------------------------------------- abort and reset

void CmdTADS::onAbortIdentification()
{
    if (!ui || !scene || !wizard) return;
    // The request ends as it started: the earlier TAD of the slot comes back
    // and the scene stops picking.
    scene->setActiveMeshPicking(false);
    // Stopped before the page is opened again, so a late double-click cannot be taken for a pick
    // of the finished request.
    scene->setPickMode(false);
    scene->hideMessage();
    // Must come before the button texts are set, and it clears the hold so that the next request
    // does not delete this TAD.
    restoreHeldTAD();
    updateButtonTexts();
    refreshTree(false);
    unlockNavigation();
    wizard->updateBar();
    enablePickPage();
    ui->swCentralTool->setCurrentIndex(Ui_PageTadsLocator::CentralToolIconPage);
}

void CmdTADS::onResetScenario()
{
    if (!ui || !scene || !wizard) return;
    if (!existTAD(0) && !existTAD(1)) {
        scene->showMessage(tr("No TADs are defined!"));
        return;
    }
    if (!confirmAction(tr("Reset this scenario?"),
                       tr("All already defined TADs will be deleted.\nAre you sure you want to proceed with the reset?")))
        return;
    enableCustomRingFrame();
    cleanResults();
    updateAxisSelector();
    // Schemes in these three ranges keep the extra slots as they are after a reset.
    if (!(in(scheme, 36, 41) || in(scheme, 51, 53) || in(scheme, 56, 61))) enableExtraSlots();
    // Fasteners are built for the TADs just deleted, so they go with them.
    for (Object3D* fastener : scene->getAllObjectStartingWithName(QStringLiteral("fastener")))
        scene->removeObject(fastener, false);
    // The arch and the additional model may have been hidden by later work; after the reset they
    // are needed for new picks.
    if (Object3D* arch = workingArchObject()) arch->setVisible(true);
    if (Object3D* additional = additionalModel()) additional->setVisible(true);
    scene->update();
    if (treeView) treeView->updateTree(true, false);
    updateButtonTexts();
    // Signalled once the scene is clean, so that listeners see the state without TADs.
    emit definitionChanged();
    markModified();
}
