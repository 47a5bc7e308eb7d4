// The orientation step: its page, its states, the picking of the reference
// points, the reference planes, the hooks the wizard calls, the tear-down, and
// the handles and movement rows of the oriented copy.
#include "cmdorthomodelsorienter.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QDoubleSpinBox>
#include <QFutureWatcher>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <algorithm>
#include <cmath>
#include <optional>

#include <easylogging++.h>

#include "Frames.h"
#include "Handler3D.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "MeshTransforms.h"
#include "MessageOnScene.h"
#include "Object3D.h"
#include "Plane3D.h"
#include "PlaneData.h"
#include "Tools3D.h"
#include "TreeViewFrame.h"
#include "customopenglscene.h"
#include "jobteardown.h"
#include "mainwindow.h"
#include "orientationjobs.h"
#include "ui_mainwindow.h"
#include "utils.h"
#include "wizard.h"
#include "commandkit.h"

using meshkernel::point;

namespace {

using cmdkit::kDegreesPerRadian;
using cmdkit::kRadiansPerDegree;

// Tells the kinds whose value is an angle. They use the middle movement row in degrees, while the
// other kinds are lengths in millimetres.
bool isRotationKind(int kind) { return kind == ROTXY || kind == ROTYZ || kind == ROTZX; }

// The other arch of the Melvo scheme while the working one is oriented: seen
// through, so that the picks reach the working arch behind it.
constexpr float kSeenThrough = 0.5f;
using cmdkit::kModelGrey;

}  // namespace

CmdOrthoModelsOrienter::CmdOrthoModelsOrienter(QAction* action, QWidget* button, bool checkable,
                                               ModelTreeEntityType entityType, int selectionFilter,
                                               MainWindow* mainWindow)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
    postProcessing = true;
    if (!ui) return;
    for (QDoubleSpinBox* box : movementBoxes()) {
        // setMovementUI hides rows according to the movement; keeping their space stops the page
        // from jumping each time.
        setRetainSizeWhenHidden(box);
        // Movements go both ways from zero, and a spin box left at its default range would cut
        // negative values to 0.
        box->setRange(-1000000.0, 1000000.0);
        box->setSuffix(tr("mm"));
    }
}

CmdOrthoModelsOrienter::~CmdOrthoModelsOrienter()
{
    // A job still running is awaited and its results dropped.
    dropJob(m_symmetryWatcher, nullptr);
    dropJob(m_refsWatcher, nullptr);
    dropJob(m_refs2Watcher, nullptr);
    dropJob(m_refineWatcher, nullptr);
}

// The order is fixed as transversal, longitudinal, sagittal. updateUI and setMovementUI address
// the boxes by these indices, and the middle one also serves the rotations.
std::array<QDoubleSpinBox*, 3> CmdOrthoModelsOrienter::movementBoxes() const
{
    return {ui->dsbTransf0_Orient, ui->dsbTransf1_Orient, ui->dsbTransf2_Orient};
}

// A job counts as running for as long as its watcher exists, which includes the time between its
// end and the collecting of its result.
bool CmdOrthoModelsOrienter::isJobRunning() const
{
    return m_symmetryWatcher || m_refsWatcher || m_refs2Watcher || m_refineWatcher;
}

// ---------------------------------------------------------------- step state

QStringList CmdOrthoModelsOrienter::postProcessedNames(bool upperWorking, bool melvo)
{
    // The Melvo scheme refines both arches and needs no undercut models. Otherwise the working
    // arch alone counts, with its refined and its undercut model.
    if (melvo) return {QStringLiteral("upper_refined"), QStringLiteral("lower_refined")};
    if (upperWorking) return {QStringLiteral("upper_refined"), QStringLiteral("upper_undercut")};
    return {QStringLiteral("lower_refined"), QStringLiteral("lower_undercut")};
}

// Looks for the result objects in the scene, and which ones are needed depends on the scheme. The
// bonding and tray schemes are answered before isDefined is asked, so they do not need the
// reference marker.
bool CmdOrthoModelsOrienter::isCompleted()
{
    if (!scene || !wizard) return false;
    auto has = [this](const char* name) { return scene->getObjectByName(QLatin1String(name)) != nullptr; };
    if (wizard->isFaceMask()) return has("facemask_def");
    if (wizard->isIndirectBonding() || wizard->isBracketTray()) {
        const bool upper = has("upperArch"), lower = has("lowerArch");
        // Without any arch nothing was prepared.
        if (!upper && !lower) return false;
        // An arch that is not in the scene asks for nothing. With only "upperArch" present,
        // "upper_refined" and "upper_undercut" are enough.
        return (!upper || (has("upper_refined") && has("upper_undercut"))) &&
               (!lower || (has("lower_refined") && has("lower_undercut")));
    }
    if (!isDefined()) return false;
    if (wizard->isMelvo()) {
        // Only the arches the scheme's project holds are refined.
        const bool upper = has("upperArch"), lower = has("lowerArch");
        if (!upper && !lower) return false;
        return (!upper || has("upper_refined")) && (!lower || has("lower_refined"));
    }
    for (const QString& name : postProcessedNames(wizard->isUpperWorkingArch(), false))
        if (!scene->getObjectByName(name)) return false;
    return true;
}

// The definition is the markers left in the scene: two named points for the face mask, which must
// both be there, and the single marker "expRefPts" for the arches.
bool CmdOrthoModelsOrienter::isDefined()
{
    if (!scene || !wizard) return false;
    if (wizard->isFaceMask())
        return scene->getMarkerByName(QStringLiteral("refFrontPt")) &&
               scene->getMarkerByName(QStringLiteral("refPogonionPt"));
    return scene->getMarkerByName(QStringLiteral("expRefPts")) != nullptr;
}

void CmdOrthoModelsOrienter::cleanResults()
{
    if (!scene) return;
    for (const char* name : {"refFrontPt", "refPogonionPt"}) {
        Marker3D* marker = scene->getMarkerByName(QLatin1String(name));
        // The kept pointers are cleared before the marker is removed, so that neither is left
        // pointing at a deleted object.
        if (marker == m_frontMarker) m_frontMarker = nullptr;
        if (marker == m_pogonionMarker) m_pogonionMarker = nullptr;
        scene->removeMarker(marker, true);
    }
}

// The index is the number of points already placed, so it starts at 0 and names the next point.
// Past the last point the text is empty.
QString CmdOrthoModelsOrienter::getPickPointMessageFor(int i) const
{
    // The names below carry their article ("the ... point").
    const QString pick = tr("Please pick %1\nwith a double click");
    if (wizard && wizard->isFaceMask()) {
        switch (i) {
        case 0: return pick.arg(tr("the frontal point"));
        case 1: return pick.arg(tr("the nasal tip point"));
        case 2: return pick.arg(tr("the cutaneous pogonion point"));
        default: return QString();
        }
    }
    // Each point on the tooth it belongs to, by its number (the patient's right
    // quadrant 1 above and 4 below, the left 2 and 3), and how far the picks are.
    const bool lower = wizard && wizard->isLowerWorkingArch();
    // The tooth numbers follow the working arch. For index 1 on the lower arch the quadrant is 4,
    // which gives tooth 4.6 and "(point 2 of 5)"; on the upper arch the same pick names tooth 1.6.
    const int right = lower ? 4 : 1, left = lower ? 3 : 2;
    const auto tooth = [](int quadrant, int n) { return QStringLiteral("%1.%2").arg(quadrant).arg(n); };
    const QString of = tr("(point %1 of 5)").arg(i + 1);
    switch (i) {
    case 0:
        return tr("Please pick the interincisal point\nwith a double click:\nbetween teeth %1 and %2, on their "
                  "incisal edges")
                   .arg(tooth(right, 1), tooth(left, 1)) +
               QLatin1Char('\n') + of;
    case 1:
        return pick.arg(tr("the first posterior right point")) + QLatin1Char('\n') +
               tr("on a cusp tip of tooth %1, the patient's right first molar").arg(tooth(right, 6)) +
               QLatin1Char('\n') + of;
    case 2:
        return pick.arg(tr("the second posterior left point")) + QLatin1Char('\n') +
               tr("on a cusp tip of tooth %1, the patient's left first molar").arg(tooth(left, 6)) +
               QLatin1Char('\n') + of;
    case 3:
        return pick.arg(tr("the third posterior left point")) + QLatin1Char('\n') +
               tr("on the cusp tip of tooth %1, the patient's left second premolar").arg(tooth(left, 5)) +
               QLatin1Char('\n') + of;
    case 4:
        return pick.arg(tr("the fourth posterior right point")) + QLatin1Char('\n') +
               tr("on the cusp tip of tooth %1, the patient's right second premolar").arg(tooth(right, 5)) +
               QLatin1Char('\n') + of;
    default: return QString();
    }
}

// Step 1 is an orientation already defined, where the redefine button is the one offered. Step 3
// is picking, with reset and Escape active. In any other step, such as 0, picking can be started
// and the copy moved.
void CmdOrthoModelsOrienter::setUIforStep(int s)
{
    // The step is stored before the page is tested, so the picking logic works from the right
    // state even without a page.
    m_step = s;
    if (!ui) return;
    const bool movements = s != 1 && s != 3;
    ui->pbPickRefsPoints->setEnabled(movements);
    ui->pbResetRefsPoints->setEnabled(s == 3);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->lbTransf0_Orient, ui->lbTransf1_Orient, ui->lbTransf2_Orient,
                                                      ui->dsbTransf0_Orient, ui->dsbTransf1_Orient,
                                                      ui->dsbTransf2_Orient, ui->pbResetMovements})
        w->setEnabled(movements);
    ui->pbRedefineOrientation->setEnabled(s == 1);
    ui->pbRedefineOrientation->setVisible(s == 1);
    if (m_escapeShortcut) m_escapeShortcut->setEnabled(s == 3);
}

// Picking locks the navigation although no work is under way, so quitting is let through in that
// step; a running job still holds it back.
bool CmdOrthoModelsOrienter::quitAllowedWhileLocked() const { return m_step == 3 && !isJobRunning(); }

// ---------------------------------------------------------------- entering and leaving

void CmdOrthoModelsOrienter::initialize()
{
    // Entering again does nothing until disconnecUI has cleared the flag.
    if (started) return;
    started = true;
    if (!scene || !wizard || !ui) return;

    const QString working = wizard->getWorkingArchName();
    scene->showObjects(false, {working, QStringLiteral("face")});
    scene->showCurves(false, {});
    scene->showMarkers(false, {});
    if (Object3D* face = scene->getObjectByName(QStringLiteral("face"))) face->setVisible(wizard->isFaceMask());

    // The model pointers are looked up afresh at every entry, because the scene may have replaced
    // the objects since the last one.
    m_handledModel = nullptr;
    m_workingModel = nullptr;
    m_oppositeModel = nullptr;
    Object3D* face = scene->getObjectByName(QStringLiteral("face"));
    // A face mask scheme without a face object falls through to the arches, and if no working arch
    // is found either, the page ends up disabled below.
    if (wizard->isFaceMask() && face) {
        m_workingModel = face;
        m_frontMarker = scene->getMarkerByName(QStringLiteral("refFrontPt"));
        m_pogonionMarker = scene->getMarkerByName(QStringLiteral("refPogonionPt"));
    } else {
        m_workingModel = scene->getObjectByName(working);
        m_oppositeModel = scene->getObjectByName(wizard->getOppositeArchName());
        if (tools && m_workingModel) tools->workingView(wizard->isUpperWorkingArch());
        m_expRefMarker = scene->getMarkerByName(QStringLiteral("expRefPts"));
    }

    // This comes after the model pointers are set, since the opacity of the other arch depends on
    // bothArches, which reads them.
    setupTreePanel();
    if (bothArches()) {
        // Both arches are oriented together: the other one is seen through.
        m_oppositeModel->setVisible(true);
        m_oppositeModel->setOpacity(kSeenThrough);
        checkOcclusion();
    }

    // Nothing to orient: the page stays disabled and nothing else happens.
    if (!m_workingModel) {
        setCommandTitle(tr("Ortho Models Orienter"));
        setUIforStep(1);
        ui->pbRedefineOrientation->setEnabled(false);
        ui->pageOrientOrthoModels->setEnabled(false);
        ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PageOrientOrthoModels::PageOrientOrthoModelsIndex);
        scene->appendOverlayLogMessage(tr("No model to orient"), true);
        return;
    }
    m_workingModel->setVisible(true);
    connectUI();
}

void CmdOrthoModelsOrienter::setupTreePanel()
{
    if (!treeView || !wizard) return;
    treeView->setAnnotationsEnabled(false);
    treeView->enabledHelp(false, QString());
    treeView->updateTree(wizard->schemeHaveTADS(), false);
    treeView->setElementVisibile(EXPANDER, wizard->schemeHaveExpander());
    treeView->setElementVisibile(TADS, false);
    // Every row locked: only the working arch is shown while it is oriented.
    treeView->enabledElements(false, false, false, false, false, false, false, false, false, false, false, false,
                              false, false, false, true);
    const bool upper = wizard->isUpperWorkingArch();
    // The share becomes a percentage: 0.5 gives 50 for the other arch when both are oriented
    // together, and 0 hides it in the other cases.
    const int other = bothArches() ? int(kSeenThrough * 100.0f) : 0;
    treeView->setOpacity(UPPER_ARCH, upper ? 100 : other, true);
    treeView->setOpacity(LOWER_ARCH, upper ? other : 100, true);
}

// The meshes are part of the test, so callers can use both meshes without checking them again.
bool CmdOrthoModelsOrienter::bothArches() const
{
    return wizard && wizard->isMelvo() && m_workingModel && m_oppositeModel && m_workingModel->getMesh() &&
           m_oppositeModel->getMesh();
}

void CmdOrthoModelsOrienter::checkOcclusion()
{
    // The last result is cleared first, so that an early return does not leave the overlap of
    // other models behind.
    m_archOverlap = orientation::ArchOverlap();
    if (!bothArches()) return;
    const bool upperWorking = wizard->isUpperWorkingArch();
    // The models are held as working and opposite, but the test needs upper and lower, so they are
    // sorted by which arch is the working one.
    const meshkernel::Mesh* upper = (upperWorking ? m_workingModel : m_oppositeModel)->getMesh();
    const meshkernel::Mesh* lower = (upperWorking ? m_oppositeModel : m_workingModel)->getMesh();
    m_archOverlap = orientation::lowerInsideUpper(*upper, *lower);
    LOG(INFO) << "Melvo arches: " << int(std::lround(100.0f * m_archOverlap.share))
              << "% of the lower arch near the upper one lies inside it, " << m_archOverlap.deepest << " mm deep at most";
    // The figures are logged in any case, while the warning is shown only if the measured overlap
    // counts as one. A share of 0.07 reads as 7% in both texts.
    if (!m_archOverlap.overlaps()) return;
    warningMessage(tr("The lower arch overlaps the upper arch: the two scans are not in occlusion (%1% of the lower "
                      "arch's surface next to the upper arch lies inside it, up to %2 mm deep).")
                       .arg(int(std::lround(100.0f * m_archOverlap.share)))
                       .arg(double(m_archOverlap.deepest), 0, 'f', 1),
                   tr("The Melvo appliance is designed on the two arches as they close. Import the upper and the "
                      "lower scan as the scanner exports them in occlusion (registered to each other), replacing "
                      "these, and orient them again. Going on with these scans, the internal models are built on "
                      "arches that cross each other."));
}

void CmdOrthoModelsOrienter::removeOppositeCopy()
{
    // The pointer is compared with the scene's current objects before it is used, because the
    // scene may have removed the copy on its own.
    if (m_oppositeCopy && scene && scene->getAllObject(false).contains(m_oppositeCopy))
        scene->removeObject(m_oppositeCopy, false);
    m_oppositeCopy = nullptr;
}

// Gives the opposite arch the movement that the handled copy of the working arch has made. The
// copy is built anew from the unmoved opposite arch at each call, so rounding errors do not add up
// over many movements.
void CmdOrthoModelsOrienter::showOppositeWithCopy()
{
    removeOppositeCopy();
    if (!bothArches() || !m_handledModel || !m_handledModel->getMesh() || !scene) return;
    const meshkernel::Mesh* model = m_workingModel->getMesh();
    const meshkernel::Mesh* copy = m_handledModel->getMesh();
    // The transform leads from the reference frame of the working model to that of its copy.
    // Applied to the opposite arch, it keeps the two arches in the same relation to each other.
    const meshkernel::xform T = meshkernel::WCStoWCS(model->getXrefO(), model->getXrefX(), model->getXrefY(),
                                                     copy->getXrefO(), copy->getXrefX(), copy->getXrefY());
    auto* moved = new meshkernel::Mesh(*m_oppositeModel->getMesh());
    meshkernel::apply_xform(moved, T, true, true);
    moved->need_normals(true);
    m_oppositeCopy = scene->setObject(moved, scene->uniqueObjectName(QStringLiteral("ObjOpposite")), false, false);
    // Without an object in the scene nobody has taken over the mesh, so it is freed here, and the
    // original opposite arch stays visible.
    if (!m_oppositeCopy) {
        delete moved;
        return;
    }
    // The copy is for display only and must not end up in the saved project.
    m_oppositeCopy->setSavedInDocument(false);
    m_oppositeCopy->setUniformColor(kModelGrey);
    m_oppositeCopy->setOpacity(kSeenThrough);
    // The original is hidden once its moved copy stands in for it; disconnecUI makes it visible
    // again.
    m_oppositeModel->setVisible(false);
}

// Passes the same flags as setupTreePanel except for the last one, so a change to the rows there
// has to be made here too.
void CmdOrthoModelsOrienter::thawTreePanel()
{
    // The rows stay as the step set them; the tool bar comes back.
    if (treeView)
        treeView->enabledElements(false, false, false, false, false, false, false, false, false, false, false, false,
                                  false, false, false, false);
}

void CmdOrthoModelsOrienter::runCommand() { connectUI(); }

void CmdOrthoModelsOrienter::connectUI()
{
    if (!ui || !scene || !wizard) return;
    setCommandTitle(tr("Ortho Models Orienter"));
    // The face mask scheme has no work to do after the step, so the flag set in the constructor is
    // adjusted to the scheme each time the page is connected.
    postProcessing = !wizard->isFaceMask();
    // The shortcut is created once per visit and starts disabled; setUIforStep enables it for the
    // picking step alone, so Escape keeps its other uses elsewhere.
    if (!m_escapeShortcut && mainWindow) {
        // Escape leaves the picking from anywhere in the window, the menus being off.
        m_escapeShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), mainWindow);
        m_escapeShortcut->setContext(Qt::WindowShortcut);
        m_escapeShortcut->setEnabled(false);
        connect(m_escapeShortcut, &QShortcut::activated, this, &CmdOrthoModelsOrienter::onLeavePicking);
    }
    if (isDefined()) {
        setUIforStep(1);
        makeRefPlanes();
    } else {
        // The picking is started first because resumeSavedPicks expects step 3 and an empty
        // m_refPoints, which restartPicking sets up. That clean-up removes the markers held in
        // m_refPoints, so those read from a saved project are still there to be found.
        onPickRefPoints();
        resumeSavedPicks();
    }

    // No connection may be doubled by a second call.
    if (!m_connected) {
        m_connected = true;
        connect(ui->pbPickRefsPoints, &QPushButton::clicked, this, &CmdOrthoModelsOrienter::onPickRefPoints);
        connect(ui->pbResetRefsPoints, &QPushButton::clicked, this, &CmdOrthoModelsOrienter::onResetRefPoints);
        connect(ui->pbResetMovements, &QPushButton::clicked, this, &CmdOrthoModelsOrienter::onResetMovements);
        connect(ui->pbRedefineOrientation, &QPushButton::clicked, this,
                &CmdOrthoModelsOrienter::redefineOrientation);
        connect(scene, &CustomOpenGLScene::pointPickedOnObject, this, &CmdOrthoModelsOrienter::onPointPickedOnMesh);
        connect(scene, &CustomOpenGLScene::pickMissed, this, &CmdOrthoModelsOrienter::onPickMissed);
        connect(scene, &CustomOpenGLScene::handlerSelected, this, &CmdOrthoModelsOrienter::handlerSelected);
        connect(scene, &CustomOpenGLScene::handlerTranslation, this, &CmdOrthoModelsOrienter::handlerTranslation);
        connect(scene, &CustomOpenGLScene::handlerRotation, this, &CmdOrthoModelsOrienter::handlerRotation);
        connect(scene, &CustomOpenGLScene::handlerMovementCompleted, this,
                &CmdOrthoModelsOrienter::handlerMovementCompleted);
        connect(scene, &CustomOpenGLScene::handlerMovement, this, &CmdOrthoModelsOrienter::handlerMovement);
        // valueChanged is also sent when code sets a value. Methods that write to these boxes
        // therefore block their signals, or the written number would move the model a second time.
        for (QDoubleSpinBox* box : movementBoxes())
            connect(box, &QDoubleSpinBox::valueChanged, this, &CmdOrthoModelsOrienter::onMovementChange);
    }

    ui->pageOrientOrthoModels->setEnabled(wizard->editingEnabled());
    ui->stackedWidgetCommandUI->setCurrentIndex(Ui_PageOrientOrthoModels::PageOrientOrthoModelsIndex);
    QApplication::processEvents();
}

// Undoes the page and the scene changes of the visit: prompt, planes, picked points, connections,
// the opposite copy and the handled copy. Clearing the started flag at the end lets initialize run
// again.
void CmdOrthoModelsOrienter::disconnecUI()
{
    currentPickRequest.clear();
    if (scene) {
        scene->hideMessage();
        cleanRefPlanes();
        cleanPoints();
        // The scene's signals are cut before picking is switched off, so that nothing sent by
        // these last calls gets back into the step.
        disconnect(scene, nullptr, this, nullptr);
        scene->setActiveMeshPicking(false);
        scene->setPickMode(false);
    }
    if (ui && m_connected) {
        for (QObject* sender : std::initializer_list<QObject*>{ui->pbPickRefsPoints, ui->pbResetRefsPoints,
                                                               ui->pbResetMovements, ui->pbRedefineOrientation,
                                                               ui->dsbTransf0_Orient, ui->dsbTransf1_Orient,
                                                               ui->dsbTransf2_Orient})
            disconnect(sender, nullptr, this, nullptr);
    }
    m_connected = false;
    // The shortcut belongs to the main window and would outlive the step there; connectUI creates
    // a new one on the next visit.
    delete m_escapeShortcut;
    m_escapeShortcut = nullptr;
    if (scene) {
        removeOppositeCopy();
        const QList<Object3D*> shells = scene->getAllObject(false);
        // Both arches may have been hidden or made see-through during the step. They are restored
        // only if the scene still holds them, since the kept pointers may be out of date.
        for (Object3D* model : {m_workingModel, m_oppositeModel})
            if (model && shells.contains(model)) {
                model->setVisible(true);
                model->setOpacity(1.0f);
            }
    }
    cleanObject();
    started = false;
}

void CmdOrthoModelsOrienter::leave()
{
    if (!started) return;
    if (scene) scene->hideCommandTip();
    onApply();
}

void CmdOrthoModelsOrienter::onCancel()
{
    if (scene) {
        Marker3D* marker = scene->getMarkerByName(QStringLiteral("expRefPts"));
        scene->removeMarker(marker, true);
        // The marker under the name and the kept one can be two objects. The second is removed
        // only if it differs, so that one marker is not removed twice.
        if (m_expRefMarker != marker) scene->removeMarker(m_expRefMarker, true);
        m_expRefMarker = nullptr;
        cleanPoints();
        for (const char* name : {"CrossUpp", "CrossLow"})
            scene->removeObject(scene->getObjectByName(QLatin1String(name)), false);
    }
    // The tear-down comes last because it cuts the connections and removes the handled copy,
    // whether or not the reference marker had been set.
    disconnecUI();
}

// ---------------------------------------------------------------- picking

void CmdOrthoModelsOrienter::cleanObject()
{
    removeOppositeCopy();
    if (!m_handledModel || !scene) {
        m_handledModel = nullptr;
        return;
    }
    // The handles are removed before the object they are attached to, and the array is cleared
    // because its pointers are no longer valid after that.
    scene->removeObjectHandler(m_handledModel);
    m_handles.fill(nullptr);
    scene->removeObject(m_handledModel, false);
    scene->update();
    m_handledModel = nullptr;
}

void CmdOrthoModelsOrienter::cleanRefPlanes()
{
    if (!scene) return;
    scene->removePlane(m_planeXZ, false);
    scene->removePlane(m_planeYZ, false);
    m_planeXZ = nullptr;
    m_planeYZ = nullptr;
}

void CmdOrthoModelsOrienter::cleanPoints()
{
    if (scene)
        for (Marker3D* marker : m_refPoints) scene->removeMarker(marker, false);
    m_refPoints.clear();
}

void CmdOrthoModelsOrienter::resumeSavedPicks()
{
    // Outside the picking step there is nothing to resume, so the saved markers are left as they
    // are.
    if (!scene || m_step != 3) return;
    // The points a save made while they were picked are in the file as their
    // markers: the picking goes on from the next one.
    std::vector<Marker3D*> saved;
    // Saved points are recognised by the start of their name, the one onPointPickedOnMesh gives
    // them. Their order in the scene is taken as the order in which they were picked.
    for (Marker3D* marker : scene->getAllMarkers())
        if (marker && marker->getName().startsWith(QLatin1String("RefPoint")) &&
            std::find(m_refPoints.begin(), m_refPoints.end(), marker) == m_refPoints.end())
            saved.push_back(marker);
    if (saved.empty()) return;
    // The limit is the size of the largest unfinished set: the face mask takes 3 points and the
    // arches 5. With 3 saved points on an arch the picking goes on with index 3, "(point 4 of 5)".
    const size_t limit = wizard && wizard->isFaceMask() ? 2 : 4;
    if (saved.size() > limit || !m_refPoints.empty()) {
        // A full set (saved while the orientation was worked out from it) tells
        // nothing the picks to come will not.
        for (Marker3D* marker : saved) scene->removeMarker(marker, false);
        return;
    }
    m_refPoints = saved;
    for (Marker3D* marker : m_refPoints) marker->setVisible(true);
    // The markers do not carry the direction from which they were picked, so the present view
    // direction stands in for all the restored ones.
    m_viewDirection = -scene->getPickingDirection();
    LOG(INFO) << "Orientation: " << m_refPoints.size() << " reference points of the saved project kept";
    askForPick(getPickPointMessageFor(int(m_refPoints.size())));
}

QStringList CmdOrthoModelsOrienter::workNotKept() const
{
    // A handled copy exists only between finding the orientation and applying or dropping it, so
    // its presence is the sign of work that would be lost.
    if (!started || !m_handledModel) return {};
    return {tr("the orientation found from the reference points: it is kept once it is applied (Next)")};
}

// Brings the step back to an empty set of picks: the oriented copy, the points, the reference
// marker and the planes go before the working model is shown again and the first point is asked
// for. It does not touch the navigation lock, which is left to the callers.
void CmdOrthoModelsOrienter::restartPicking()
{
    if (!scene) return;
    cleanObject();
    cleanPoints();
    scene->removeMarker(m_expRefMarker, false);
    m_expRefMarker = nullptr;
    if (!wizard || !wizard->isFaceMask())
        scene->removeMarker(scene->getMarkerByName(QStringLiteral("expRefPts")), false);
    cleanRefPlanes();
    // Reference planes an older project kept show nothing the picks will give.
    for (const char* name : {"XZ", "YZ"})
        while (Plane3D* stale = scene->getPlaneByName(QLatin1String(name))) scene->removePlane(stale, false);
    if (m_workingModel) m_workingModel->setVisible(true);
    showPickingView();
    setUIforStep(3);
    scene->setActiveMeshPicking(true);
    scene->setPickMode(true);
    askForPick(getPickPointMessageFor(0));
    // This must follow askForPick, because the room left for the model is measured below the
    // prompt that call puts up.
    keepModelInFreeRoom();
    scene->showCommandTip(
        tr("Usage tip: Double left mouse button click for define a point. Esc leaves the picking."));
}

void CmdOrthoModelsOrienter::showPickingView()
{
    if (!scene) return;
    Object3D* model = m_workingModel;
    if (model && model->getMesh() && wizard && !wizard->isFaceMask()) {
        // Should the shape not tell its teeth side: the working view's direction.
        const point preferred = wizard->isUpperWorkingArch() ? point(0, 1, 0) : point(0, -1, 0);
        // If no view can be derived from the shape, the camera keeps its direction and the model
        // is only fitted to the view below.
        if (const std::optional<orientation::PickingView> view =
                orientation::archPickingView(*model->getMesh(), preferred)) {
            // The screen's axes in the world: right, up and toward the viewer.
            const point z = -view->intoScreen, y = view->screenUp;
            // The cross product completes a right-handed set of screen axes. Looking along (0, 0,
            // -1) with (0, 1, 0) up gives z = (0, 0, 1) and x = (1, 0, 0), and the three
            // directions passed on are then the world axes themselves.
            const point x = meshkernel::cross(y, z);
            // Where each world axis points on the screen.
            scene->changeViewDirections(point(x[0], y[0], z[0]), point(x[1], y[1], z[1]), point(x[2], y[2], z[2]));
        }
    }
    scene->fitAllView(false);
}

// Shrinks and shifts the view so that the model is not covered by the prompt, the tree panel, the
// tool strip or the tip. It never enlarges, and it leaves the view alone if the model already fits
// or there is no usable room.
void CmdOrthoModelsOrienter::keepModelInFreeRoom()
{
    if (!scene || !m_workingModel || !m_workingModel->isVisible() || !m_workingModel->getMesh()) return;
    const std::vector<point>& vertices = m_workingModel->getMesh()->vertices;
    const QRectF view = scene->sceneRect();
    if (vertices.empty() || view.width() < 1.0 || view.height() < 1.0) return;
    // The free room of the view: below the prompt and the tree panel, above the
    // tool strip and the tip.
    constexpr double kMargin = 8.0;
    // The limits start at the whole view and are only ever narrowed, so an item that is missing or
    // hidden takes no room away.
    double top = view.top(), bottom = view.bottom();
    if (QGraphicsItem* prompt = scene->getMessageItem(); prompt && prompt->isVisible())
        top = std::max(top, prompt->sceneBoundingRect().bottom());
    // The panel's own widget is taller than the rows it shows.
    if (QGraphicsProxyWidget* panel = scene->getTreeViewProxy(); panel && panel->isVisible() && panel->widget())
        top = std::max(top, panel->scenePos().y() + double(panel->widget()->childrenRect().bottom()));
    if (QGraphicsItem* strip = scene->getOverlayUIProxy(); strip && strip->isVisible())
        bottom = std::min(bottom, strip->sceneBoundingRect().top());
    const QRectF room(view.left() + kMargin, top + kMargin, view.width() - 2.0 * kMargin, bottom - top - 2.0 * kMargin);
    // A room this small would shrink the model to almost nothing or give a negative factor, so the
    // view stays as it is.
    if (room.width() < 10.0 || room.height() < 10.0) return;

    // The model as the view shows it (a sample of its vertices).
    scene->updateViewMatrices();
    // Limits the work on large meshes: 100000 vertices give a stride of 5 and so 20000 tested
    // points, while fewer than 40000 vertices are all tested.
    const size_t stride = std::max<size_t>(1, vertices.size() / 20000);
    // Screen y grows downward, so the upper edge is the smallest y and the lower edge the largest;
    // the start values make the first vertex set all four.
    double left = 1e30, right = -1e30, high = 1e30, low = -1e30;
    for (size_t i = 0; i < vertices.size(); i += stride) {
        const point s = scene->getVPPoint(vertices[i]);
        left = std::min(left, double(s[0]));
        right = std::max(right, double(s[0]));
        high = std::min(high, double(s[1]));
        low = std::max(low, double(s[1]));
    }
    const QRectF shown(QPointF(left, high), QPointF(right, low));
    if (room.contains(shown) || shown.width() <= 0.0 || shown.height() <= 0.0) return;

    // Shrunk about the view's centre until it fits the room, then moved into it.
    const double factor = std::min({1.0, room.width() / shown.width(), room.height() / shown.height()});
    const QPointF centre = view.center();
    // Zooming moves the model's middle toward the view's centre as well. With the centre at x =
    // 500, the model's middle at 600 and a factor of 0.8, it lands at 580; a room centred at 500
    // then asks for a move of -80 pixels.
    const QPointF scaled = centre + (shown.center() - centre) * factor;
    const QPointF move = room.center() - scaled;  // pixels, y downward
    // The zoom call takes the inverse of the factor: shrinking to 0.8 means zooming out by 1.25.
    if (factor < 1.0) scene->setZoomOut(float(1.0 / factor));
    // The matrices are brought up to date before the scale is read, so that the pixel distances
    // are converted with the new zoom and not the old one.
    scene->updateViewMatrices();
    const double pixelsPerUnit = double(scene->getVPScale(0));
    if (pixelsPerUnit > 0.0) {
        const meshkernel::dvec3 shift = scene->getShift();
        // Pixels are turned into model units, and y changes its sign because the screen counts
        // downward while the shift counts upward.
        scene->setShift(shift[0] + move.x() / pixelsPerUnit, shift[1] - move.y() / pixelsPerUnit, shift[2]);
    }
    scene->updateViewMatrices();
}

void CmdOrthoModelsOrienter::onPickRefPoints()
{
    if (!scene || !ui) return;
    restartPicking();
    // The navigation comes back when the symmetry job has finished.
    lockNavigation();
}

// Starts the picks over within the picking step. The navigation was locked by onPickRefPoints and
// stays so, hence there is no second lock.
void CmdOrthoModelsOrienter::onResetRefPoints()
{
    if (!scene) return;
    scene->setActiveMeshPicking(false);
    scene->setPickMode(false);
    restartPicking();
}

void CmdOrthoModelsOrienter::onLeavePicking()
{
    // Escape is honoured only while points are being picked; a running job will still deliver its
    // result and must not find the step changed.
    if (!scene || m_step != 3 || isJobRunning()) return;
    scene->setActiveMeshPicking(false);
    scene->setPickMode(false);
    cleanPoints();
    endPickRequest();
    // Step 0 enables the pick button again, so the user can come back to the picking, and the
    // navigation locked at its start is released.
    setUIforStep(0);
    scene->showCommandTip(tr("Usage tip: Orient with refs points to pick the reference points again."));
    restoreNavigation();
}

void CmdOrthoModelsOrienter::restoreNavigation()
{
    unlockNavigation();
    if (wizard) wizard->updateBar();
}

void CmdOrthoModelsOrienter::onPointPickedOnMesh(point p, int face, QString const& name)
{
    Q_UNUSED(face);
    if (!scene) return;
    scene->hideMessage();
    if (m_step == 3) {
        const point v = -scene->getPickingDirection();
        // Keeps one mean direction for the whole set. The first pick sets it, and each later one
        // is added and the sum brought back to unit length, so later picks weigh more than earlier
        // ones.
        if (m_refPoints.empty())
            m_viewDirection = v;
        else
            m_viewDirection = orientation::unit(m_viewDirection + v);
        Marker3D* marker =
            scene->setMarker(&p[0], 0.5f, QColor(Qt::red), scene->uniqueMarkerName(QStringLiteral("RefPoint")),
                             QString(), QString(), 1.0f);
        // If no marker could be created, the count stays the same and the prompt below asks for
        // the same point again.
        if (marker) {
            // Saved with the project (a save made meanwhile keeps the points placed).
            marker->setRefPoint(true);
            m_refPoints.push_back(marker);
        }
        const int n = int(m_refPoints.size());
        // The limit is the index of the last point. On an arch the fourth pick gives n = 4, which
        // still asks for index 4; the fifth gives n = 5 and the preparation starts.
        const int limit = wizard && wizard->isFaceMask() ? 2 : 4;
        if (n <= limit) {
            askForPick(getPickPointMessageFor(n));
            return;
        }
        currentPickRequest.clear();
        // The page leaves the picking step and picking is switched off before the preparation
        // starts, so that further double clicks add no points.
        setUIforStep(0);
        scene->setActiveMeshPicking(false);
        scene->setPickMode(false);
        if (wizard && wizard->isFaceMask())
            prepareFaceModel();
        else
            prepareModels();
        return;
    }
    if (m_step == 1) {
        // The model chosen by a pick.
        if (name.isEmpty()) {
            setUIforStep(0);
            return;
        }
        m_workingModel = scene->getObjectByName(name);
        // If the picked model was the opposite one, that role is cleared, so that one object is
        // not working and opposite at once.
        if (m_oppositeModel && m_oppositeModel->getName() == name) m_oppositeModel = nullptr;
        scene->setActiveMeshPicking(false);
        scene->setPickMode(false);
        setUIforStep(0);
    }
}

void CmdOrthoModelsOrienter::onPickMissed()
{
    // The scene reports missed picks in every step; outside the picking step no point was asked
    // for, so there is nothing to refuse.
    if (m_step == 3) refusePick(missedPickReason());
}

void CmdOrthoModelsOrienter::makeRefPlanes()
{
    if (!scene) return;
    cleanRefPlanes();
    // cleanRefPlanes covers the two planes this object made. Others with the same names are
    // removed here one by one, until the name is no longer found.
    for (const char* name : {"XZ", "YZ"})
        while (Plane3D* old = scene->getPlaneByName(QLatin1String(name))) scene->removePlane(old, false);
    // The planes are as large as the radius of the model's bounding sphere; without a mesh the
    // size stays 0.
    float size = 0.0f;
    if (m_workingModel && m_workingModel->getMesh()) size = m_workingModel->getMesh()->bsphere.r;

    auto plane = [&](const char* name, point normal, point xAxis, point yAxis, QColor colour) {
        PlaneData data;
        data.origin = point(0, 0, 0);
        data.normal = normal;
        data.xAxis = xAxis;
        data.yAxis = yAxis;
        data.size = size;
        data.name = QLatin1String(name);
        data.visible = true;
        data.alwaysVisible = false;
        data.opacity = 0.1f;
        data.color = colour;
        data.gridEnabled = false;
        data.gridSize = 5.0f;
        data.locked = false;
        Plane3D* p = scene->setPlane(&data);
        // Display only: the project does not keep them.
        if (p) p->savedInDocument = false;
        return p;
    };
    m_planeXZ = plane("XZ", point(0, 1, 0), point(1, 0, 0), point(0, 0, 1), QColor(Qt::green));
    m_planeYZ = plane("YZ", point(1, 0, 0), point(0, 0, 1), point(0, 1, 0), QColor(Qt::red));
}

// ---------------------------------------------------------------- handles and movements

QString CmdOrthoModelsOrienter::getHidString(int kind)
{
    switch (kind) {
    case VIEWPAN: return tr("Movement");
    case ROTXY: return tr("Sagittal angle");
    case ROTYZ: return tr("Transversal angle");
    case ROTZX: return tr("Longitudinal angle");
    case TRNX: return tr("Transversal");
    case TRNY: return tr("Longitudinal");
    case TRNZ: return tr("Sagittal");
    default: return QString();
    }
}

void CmdOrthoModelsOrienter::attachHandlers()
{
    m_handles.fill(nullptr);
    if (!scene || !m_handledModel) return;
    // Created in this order; kept as TRNX, TRNY, TRNZ, ROTYZ, ROTZX, ROTXY, VIEWPAN.
    const HANDLERTYPE created[] = {TRNX, TRNY, TRNZ, ROTXY, ROTYZ, ROTZX, VIEWPAN};
    // The slots give the index for each created kind: ROTXY is created fourth but kept at 5, ROTYZ
    // at 3 and ROTZX at 4. onMovementChange reads the handles by these fixed indices, so both
    // tables must change together.
    const int slot[] = {0, 1, 2, 5, 3, 4, 6};
    for (int i = 0; i < 7; ++i) {
        Handler3D* handle = scene->setObjectHandler(m_handledModel, created[i], true);
        if (handle) handle->setAlwaysVisible(true);
        m_handles[size_t(slot[i])] = handle;
    }
}

// Mode 2 shows the three rows in millimetres, mode 1 the middle row alone in degrees, and any
// other mode hides them all. The title of the middle row in mode 1 is not set here but in
// updateUI, which knows the axis.
void CmdOrthoModelsOrienter::setMovementUI(int mode, bool zero)
{
    if (!ui) return;
    if (zero)
        for (QDoubleSpinBox* box : movementBoxes()) {
            // Without the block, setting 0 would reach onMovementChange and move the model back by
            // the amount shown.
            const QSignalBlocker block(box);
            box->setValue(0.0);
        }
    m_movementMode = mode;
    QLabel* labels[] = {ui->lbTransf0_Orient, ui->lbTransf1_Orient, ui->lbTransf2_Orient};
    const std::array<QDoubleSpinBox*, 3> boxes = movementBoxes();
    if (mode == 2) {
        for (int i = 0; i < 3; ++i) {
            labels[i]->show();
            boxes[size_t(i)]->show();
        }
        ui->lbTransf1_Orient->setText(tr("Longitudinal"));
        ui->dsbTransf1_Orient->setSuffix(tr("mm"));
    } else if (mode == 1) {
        for (int i : {0, 2}) {
            labels[i]->hide();
            boxes[size_t(i)]->hide();
        }
        ui->lbTransf1_Orient->show();
        ui->dsbTransf1_Orient->show();
        ui->dsbTransf1_Orient->setSuffix(QStringLiteral("°"));
    } else {
        for (int i = 0; i < 3; ++i) {
            labels[i]->hide();
            boxes[size_t(i)]->hide();
        }
        // The stored values are what onMovementChange measures from, so they return to 0 when the
        // rows go away.
        m_transversalValue = m_longitudinalValue = m_sagittalValue = 0.0f;
    }
}

// Shows a movement made in the view without causing another: the signals of all three boxes are
// blocked and then put back as they were. Single-axis movements arrive in b; only VIEWPAN uses all
// three values.
void CmdOrthoModelsOrienter::updateUI(int kind, float a, float b, float c)
{
    if (!ui) return;
    const std::array<QDoubleSpinBox*, 3> boxes = movementBoxes();
    bool previous[3];
    for (int i = 0; i < 3; ++i) previous[i] = boxes[size_t(i)]->blockSignals(true);

    if (kind != m_handleKind) {
        const int before = m_handleKind;
        m_handleKind = kind;
        if (kind == ROTZX) ui->lbTransf1_Orient->setText(tr("Longitudinal angle"));
        if (kind == ROTYZ) ui->lbTransf1_Orient->setText(tr("Transversal angle"));
        if (kind == ROTXY) ui->lbTransf1_Orient->setText(tr("Sagittal angle"));
        // The middle row changes between millimetres and degrees when a rotation begins or ends.
        // Without the reset, 3 mm along TRNY would read as 3 degrees after a change to ROTXY.
        if (isRotationKind(kind) || isRotationKind(before)) {
            for (QDoubleSpinBox* box : boxes) box->setValue(0.0);
            m_transversalValue = m_longitudinalValue = m_sagittalValue = 0.0f;
        }
    }
    switch (kind) {
    case VIEWPAN:
        m_transversalValue = a;
        m_longitudinalValue = b;
        m_sagittalValue = c;
        boxes[0]->setValue(a);
        boxes[1]->setValue(b);
        boxes[2]->setValue(c);
        break;
    case ROTXY:
    case ROTYZ:
    case ROTZX:
    case TRNY:
        boxes[1]->setValue(b);
        m_longitudinalValue = b;
        break;
    case TRNX:
        boxes[0]->setValue(b);
        m_transversalValue = b;
        break;
    case TRNZ:
        // The sagittal row counts against the handle's direction, and onMovementChange turns the
        // sign back. A handle value of 2 shows as -2; typing -3 then gives a step of 1 on the
        // handle.
        boxes[2]->setValue(-b);
        m_sagittalValue = -b;
        break;
    default:
        break;
    }
    for (int i = 0; i < 3; ++i) boxes[size_t(i)]->blockSignals(previous[i]);
}

void CmdOrthoModelsOrienter::handlerSelected(int kind)
{
    // The kind is compared before updateUI stores the new one, so the rows are rebuilt only when
    // another handle is taken. The zeros after it make the numbers count from the moment of the
    // grab.
    if (kind != m_handleKind) setMovementUI(isRotationKind(kind) ? 1 : 2, false);
    updateUI(kind, 0.0f, 0.0f, 0.0f);
}

void CmdOrthoModelsOrienter::handlerTranslation(int kind, float value)
{
    setMovementUI(2, false);
    // The value goes into the second place because updateUI reads single-axis movements from
    // there, whichever axis they belong to.
    updateUI(kind, 0.0f, value, 0.0f);
    if (scene) scene->updateMessage(tr("%1 %2 mm").arg(getHidString(kind)).arg(double(value), 0, 'f', 2));
}

void CmdOrthoModelsOrienter::handlerRotation(int kind, float angle)
{
    setMovementUI(1, false);
    // The scene gives the angle in radians and the page shows degrees: 0.1 becomes 5.73 in the
    // message.
    const double degrees = double(angle) * kDegreesPerRadian;
    updateUI(kind, 0.0f, float(degrees), 0.0f);
    if (scene) scene->updateMessage(tr("%1 %2 deg").arg(getHidString(kind)).arg(degrees, 0, 'f', 2));
}

void CmdOrthoModelsOrienter::handlerMovement(int kind, float x, float y, float z)
{
    // A free movement changes all three axes at once, so the three millimetre rows are shown and
    // each gets its own component.
    setMovementUI(2, false);
    updateUI(kind, x, y, z);
    if (scene)
        scene->updateMessage(tr("%1 (%2,%3,%4)mm")
                                 .arg(getHidString(kind))
                                 .arg(double(x), 0, 'f', 2)
                                 .arg(double(y), 0, 'f', 2)
                                 .arg(double(z), 0, 'f', 2));
}

void CmdOrthoModelsOrienter::handlerMovementCompleted(int kind)
{
    Q_UNUSED(kind);
    if (scene) scene->hideMessage();
    // The opposite arch follows when the handle is let go and not during the drag, since each
    // update copies and transforms a whole mesh.
    if (m_oppositeCopy) showOppositeWithCopy();
}

// A box holds the total movement while the scene moves by steps, so the difference to the stored
// value is sent: going from 2 to 2.5 moves by 0.5. The box is found through sender(), so a direct
// call without a signal finds no handle and moves nothing.
void CmdOrthoModelsOrienter::onMovementChange(double v)
{
    if (!ui || !scene) return;
    QObject* from = sender();
    Handler3D* handle = nullptr;
    double delta = 0.0;
    if (from == ui->dsbTransf0_Orient) {
        delta = v - double(m_transversalValue);
        m_handleKind = TRNX;
        m_transversalValue = float(v);
        handle = m_handles[0];
    } else if (from == ui->dsbTransf1_Orient) {
        delta = v - double(m_longitudinalValue);
        // The middle box serves both uses, and the last handle kind tells which one is meant. For
        // a rotation the step is converted to radians: from 10 to 15 degrees gives about 0.087.
        if (isRotationKind(m_handleKind)) {
            delta *= kRadiansPerDegree;
            handle = m_handleKind == ROTXY ? m_handles[5] : (m_handleKind == ROTYZ ? m_handles[3] : m_handles[4]);
        } else {
            m_handleKind = TRNY;
            handle = m_handles[1];
        }
        m_longitudinalValue = float(v);
    } else if (from == ui->dsbTransf2_Orient) {
        delta = -(v - double(m_sagittalValue));
        m_handleKind = TRNZ;
        m_sagittalValue = float(v);
        handle = m_handles[2];
    }
    // A value that has not changed against the stored one moves nothing, and neither does a box
    // whose handle could not be created.
    if (handle && delta != 0.0) scene->moveCurrentObject(handle, false, float(delta));
    if (m_oppositeCopy) showOppositeWithCopy();
}

void CmdOrthoModelsOrienter::onResetMovements()
{
    if (!m_handledModel || !scene || !ui) return;
    // The handles are removed and attached again after the reset, so that they are created on the
    // model in its starting position.
    scene->removeObjectHandler(m_handledModel);
    m_handles.fill(nullptr);
    m_handledModel->resetFastTransform();
    // The reference frame returns to the world's origin and axes along with the display transform.
    // showOppositeWithCopy reads this frame, so leaving it out would keep the opposite arch at the
    // old movement.
    if (meshkernel::Mesh* mesh = m_handledModel->getMesh())
        mesh->setXref(point(0, 0, 0), point(0, 0, 0), point(1, 0, 0), point(0, 1, 0), point(0, 0, 1));
    attachHandlers();
    m_movementMode = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{ui->lbTransf0_Orient, ui->lbTransf1_Orient, ui->lbTransf2_Orient,
                                                      ui->dsbTransf0_Orient, ui->dsbTransf1_Orient,
                                                      ui->dsbTransf2_Orient})
        w->hide();
    // The stored values go back to 0 together with the model, so the next movement is counted from
    // the starting position.
    m_transversalValue = m_longitudinalValue = m_sagittalValue = 0.0f;
    // Runs after the frame has been reset, so that the opposite arch is placed again to match the
    // working copy.
    if (m_oppositeCopy) showOppositeWithCopy();
    scene->update();
}
