// The orientation step's computations seen from the command: the symmetry job
// started from the picked points and its completion, applying the oriented
// pose to the model and what depends on it, the face-mask profile clouds, the
// post-processing jobs and the redefinition of a finished orientation.
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFutureWatcher>
#include <QPushButton>
#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#include "Axis3D.h"
#include "Curve3D.h"
#include "Frames.h"
#include "KDtree.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "Plane3D.h"
#include "Tools3D.h"
#include "TreeViewFrame.h"
#include "cmdorthomodelsorienter.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "orientationjobs.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "commandkit.h"

using meshkernel::point;
using orientation::unit;

namespace {

using cmdkit::kModelGrey;

// The objects and axes that move with the working arch, in this order.
const char* const kMovedObjects[] = {"screw_0",        "screw_1",       "custom_ring_0", "custom_ring_1",
                                     "screw_2",        "screw_3",       "custom_ring_2", "custom_ring_3",
                                     "screw_4",        "screw_5",       "custom_ring_4", "custom_ring_5",
                                     "upperArch_orig", "upperArch_T_add"};
// Only model_axis gets special handling in onApply, where a zero-length one is rebuilt instead of
// moved. A name with no axis in the scene is skipped there, so the list may name more axes than a
// case has.
const char* const kMovedAxes[] = {"tad_axis_0", "tad_axis_1", "tad_axis_2", "tad_axis_3",
                                  "tad_axis_4", "tad_axis_5", "tads_axis",  "model_axis"};

// A new marker of the orientation's definition: dark magenta, hidden.
Marker3D* definitionMarker(CustomOpenGLScene* scene, const point& p, const char* name)
{
    // The scene may return no marker; null is then passed on and ends up in the caller's marker
    // field.
    Marker3D* marker =
        scene->setMarker(&p[0], 0.2f, QColor(Qt::darkMagenta), QLatin1String(name), QString(), QString(), 1.0f);
    if (marker) marker->setVisible(false);
    return marker;
}

}  // namespace

// ---------------------------------------------------------------- the symmetry job

void CmdOrthoModelsOrienter::prepareModels()
{
    // The first pick must be the front point. The four posterior ones may come in any order,
    // because archPicksFrame sorts them by side and by distance. Points after the fifth are
    // ignored.
    if (!scene || !wizard || !m_workingModel || m_refPoints.size() < 5) return;
    std::array<point, 5> picks;
    for (size_t i = 0; i < 5; ++i) picks[i] = m_refPoints[i]->getMarkerPoint();

    // Filled only when archPicksFrame returns true, so nothing below may be reached with an
    // undecided split of the sides.
    orientation::ArchPicks frame;
    if (!orientation::archPicksFrame(picks, m_viewDirection, wizard->isLowerWorkingArch(), frame)) {
        // The sides are undefined: the picking starts again.
        restartPicking();
        refusePick(tr("The points were not taken: the four posterior points must be\ntwo on each side of the arch. "
                      "The picking starts again."));
        return;
    }

    // An origin is set only for a screw that exists and has a mesh. The gaps are left to
    // applianceReference, which reads the present flags before it uses an origin.
    orientation::TadScrews screws;
    for (int i = 0; i < 4; ++i) {
        Object3D* screw = scene->getObjectByName(QStringLiteral("screw_%1").arg(i));
        screws.present[size_t(i)] = screw && screw->getMesh();
        if (screws.present[size_t(i)]) screws.origin[size_t(i)] = screw->getMesh()->getXrefO();
    }
    // A framework appliance is treated as one without screws even when its scheme has them, so its
    // reference starts from the mean of the posterior picks.
    const point ref = orientation::applianceReference(frame, screws,
                                                      wizard->schemeHaveTADS() && !wizard->isFrameWork(),
                                                      wizard->schemeHaveFourTADS(), wizard->getWizardScheme());
    // The old marker goes first, because onApply finds the reference again by this name and must
    // meet the one belonging to the present picks.
    scene->removeMarker(scene->getMarkerByName(QStringLiteral("expRefPts")), false);
    m_expRefMarker = definitionMarker(scene, ref, "expRefPts");

    // The worker gets its own copy of the mesh and turns that, so the model in the scene keeps its
    // pose until onApply. The record owns the copy and passes to the job.
    auto* record = new orientation::WorkerSymmetryPlane;
    record->model = m_workingModel;
    record->source = new meshkernel::Mesh(m_workingModel->getMesh(), false, false);
    record->plane = orientation::archInitialPlane(frame);
    startSymmetryJob(record, false);
}

// Builds the starting mirror plane of a face from three picks and the view direction. F runs from
// the third pick up to the first, K is square to F and to the view, and J is F without its part
// along the view. With F = (0,1,0) and V = (0,0,1), K is (1,0,0) and J is (0,1,0). Picks one and
// three must not lie in line with the view, or K has no direction.
void CmdOrthoModelsOrienter::prepareFaceModel()
{
    // Only the first three picks are read: the first is the frontal point and the third the
    // pogonion.
    if (!scene || !m_workingModel || m_refPoints.size() < 3) return;
    const point P0 = m_refPoints[0]->getMarkerPoint();
    const point P1 = m_refPoints[1]->getMarkerPoint();
    const point P2 = m_refPoints[2]->getMarkerPoint();
    const point V = unit(m_viewDirection);
    const point F = unit(P0 - P2);
    // Unit axes: the refinement mirrors the face in the plane of normal K.
    const point K = unit(meshkernel::cross(F, V));
    const point J = unit(meshkernel::cross(V, K));

    // The extents across the face (a to b) and along it (c to d) are needed only for the plane's
    // size; the extreme points pa and pb are filled by the calls and not read.
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
    point pa, pb;
    m_workingModel->limitsAlongDirection(K, a, b, pa, pb);
    m_workingModel->limitsAlongDirection(J, c, d, pa, pb);

    // Both markers are replaced by name, since onApply and makeFaceCrossSectionsClouds look them
    // up by these names and not through the member fields.
    scene->removeMarker(scene->getMarkerByName(QStringLiteral("refFrontPt")), false);
    m_frontMarker = definitionMarker(scene, P0, "refFrontPt");
    scene->removeMarker(scene->getMarkerByName(QStringLiteral("refPogonionPt")), false);
    m_pogonionMarker = definitionMarker(scene, P2, "refPogonionPt");

    auto* record = new orientation::WorkerSymmetryPlane;
    record->model = m_workingModel;
    record->source = new meshkernel::Mesh(m_workingModel->getMesh(), false, false);
    PlaneData& plane = record->plane;
    // The centre of the picks and the normal K are the starting guess of the refinement, and they
    // remain the plane if the refinement fails.
    plane.origin = (P0 + P1 + P2) / 3.0f;
    plane.normal = K;
    plane.xAxis = V;
    plane.yAxis = J;
    // The larger extent with a fifth added, so the plane reaches past the face: extents of 140 and
    // 180 give 216.
    plane.size = 1.2f * std::max(d - c, b - a);
    plane.name = QStringLiteral("SymmPlane");
    plane.visible = true;
    plane.alwaysVisible = false;
    plane.opacity = 0.1f;
    plane.gridEnabled = false;
    plane.gridSize = 5.0f;
    plane.locked = false;
    // The picks travel in the record because the worker has no access to the markers; it projects
    // them onto the refined plane to build the frame.
    record->points = {P0, P1, P2};
    record->viewDirection = V;
    startSymmetryJob(record, true);
}

// Hands the record to a worker thread and blocks the interface meanwhile. The record must not be
// touched here after the start; processSymmetryCompleted takes it back from the future, and also
// closes the busy page and thaws the tree.
void CmdOrthoModelsOrienter::startSymmetryJob(orientation::WorkerSymmetryPlane* record, bool face)
{
    m_symmetryWatcher = new QFutureWatcher<orientation::WorkerSymmetryPlane*>(this);
    // Connected before setFuture, otherwise a job that ends at once could finish before anyone
    // listens and the busy page would stay open.
    connect(m_symmetryWatcher, &QFutureWatcherBase::finished, this,
            &CmdOrthoModelsOrienter::processSymmetryCompleted);
    m_symmetryWatcher->setFuture(QtConcurrent::run(
        face ? orientation::workerSymmetryPlaneFace : orientation::workerSymmetryPlaneArches, record));
    if (scene) scene->hideCommandTip();
    if (mainWindow) mainWindow->showWaiter(true, tr("Orientation\nevaluation"), true, false);
    if (treeView) treeView->freeze();
}

// Takes the finished record, puts the oriented copy in the scene as the handled model and hides
// the original. The working model itself is not moved yet: it only gets the reference frame, from
// which onApply later works out the transform.
void CmdOrthoModelsOrienter::processSymmetryCompleted()
{
    // Cleared before anything else, so that a second call finds no watcher and returns.
    auto* watcher = m_symmetryWatcher;
    m_symmetryWatcher = nullptr;
    if (!watcher) return;
    // The record is ours from here. Its destructor frees the meshes still attached to it, which
    // covers every path where the result is not used.
    std::unique_ptr<orientation::WorkerSymmetryPlane> record(watcher->result());
    watcher->deleteLater();

    // The step may have been left, or the model removed, while the job ran. The list test comes
    // before the model pointer is followed.
    const bool usable = started && scene && record && record->result && m_workingModel &&
                        scene->getAllObject(false).contains(m_workingModel);
    if (usable) {
        // The model keeps the frame the copy was oriented by.
        m_workingModel->getMesh()->setXref(record->frameOrigin, record->frameOrigin, record->frameX,
                                           record->frameY, record->frameZ);
        // Detached from the record before the scene gets it, otherwise the record's destructor
        // would delete a mesh the scene is drawing.
        meshkernel::Mesh* copy = record->result;
        record->result = nullptr;
        // The unique name keeps the copy apart from an object already called Obj, which the scene
        // would otherwise refresh in place of adding one.
        m_handledModel = scene->setObject(copy, scene->uniqueObjectName(QStringLiteral("Obj")), false, false);
        if (m_handledModel) {
            m_handledModel->setSavedInDocument(false);
            m_handledModel->setUniformColor(kModelGrey);
            m_handledModel->setOpacity(1.0f);
        }
        attachHandlers();
        makeRefPlanes();
        cleanPoints();
        m_workingModel->setVisible(false);
        // The opposite model may be gone from the scene although the field still holds its
        // pointer, hence the test against the list.
        if (m_oppositeModel && scene->getAllObject(false).contains(m_oppositeModel)) m_oppositeModel->setVisible(false);
        // Melvo: the lower arch goes where the copy takes the upper one.
        showOppositeWithCopy();
        if (tools) {
            if (wizard && wizard->isFaceMask()) {
                tools->frontView();
                tools->fitView();
            } else {
                tools->workingView(wizard && wizard->isUpperWorkingArch());
            }
        }
        if (mainWindow) mainWindow->updateDocumentState(QString(), false);
        scene->showCommandTip(tr("Usage tip: Change the arch model position with the handlers."));
    }
    // Frees the meshes not taken over. The flag usable was worked out before, so the tests below
    // do not need the record.
    record.reset();

    // The oriented copy is drawn (its buffers made: seconds for a large scan)
    // while the busy page still shows.
    if (usable) {
        scene->update();
        // User input is left waiting in the queue, so no click can act on the scene while the step
        // is half set up.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Reached on success and on failure alike; startSymmetryJob opened the page and froze the
    // tree, and both must be undone in either case.
    if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
    thawTreePanel();
    if (usable) {
        // Emitted after the busy page is closed and the tree thawed, so receivers find the
        // interface usable.
        emit definitionAdded();
        if (mainWindow) mainWindow->updateDocumentState(QString(), false);
    } else if (started && scene) {
        // The picks gave nothing to orient: they are asked for again.
        restartPicking();
        // This path leaves before restoreNavigation, because the picking has just been started
        // again.
        scene->appendOverlayLogMessage(tr("The orientation could not be evaluated"), true);
        return;
    }
    restoreNavigation();
}

// ---------------------------------------------------------------- applying

void CmdOrthoModelsOrienter::onApply()
{
    if (ui) {
        // A value being typed is committed first; the next apply moves the model.
        for (QDoubleSpinBox* box : movementBoxes()) {
            if (box->hasFocus()) {
                box->clearFocus();
                return;
            }
        }
    }
    // The pointer alone does not prove that the model still exists; it must also be in the scene's
    // list.
    const bool live = scene && m_workingModel && scene->getAllObject(false).contains(m_workingModel);
    if (m_handledModel && live && wizard) {
        meshkernel::Mesh* model = m_workingModel->getMesh();
        meshkernel::Mesh* copy = m_handledModel->getMesh();
        // The same frame was given to both meshes before the copy was moved, so the transform
        // between the two frames holds the automatic orientation and the user's handler moves
        // together. With equal axes, a model frame at (10,0,5) and a copy frame at (0,0,0) give a
        // shift of (-10,0,-5).
        const meshkernel::xform T = meshkernel::WCStoWCS(model->getXrefO(), model->getXrefX(), model->getXrefY(),
                                                         copy->getXrefO(), copy->getXrefX(), copy->getXrefY());
        m_workingModel->applyTransform(T, false, false);

        if (wizard->isFaceMask()) {
            for (Marker3D* marker : {scene->getMarkerByName(QStringLiteral("refFrontPt")),
                                     scene->getMarkerByName(QStringLiteral("refPogonionPt"))}) {
                if (!marker) continue;
                // The face markers were placed on the model in its old pose and must follow it
                // before the section is made, as they are snapped to that section.
                marker->applyTransform(T);
                marker->setRefPoint(true);
            }
            // Needs the model and markers already in the new pose, because it cuts along the
            // scene's YZ plane.
            makeFaceCrossSectionsClouds();
        } else {
            // applyPostProcessing later looks the working arch up by this name.
            m_workingModel->setName(wizard->getWorkingArchName());
            if (m_oppositeModel && scene->getAllObject(false).contains(m_oppositeModel))
                m_oppositeModel->applyTransform(T, false, false);
            // Models left from an earlier post-processing move too, so they still fit the arch;
            // names with no object in the scene are skipped.
            QStringList moved = postProcessedNames(wizard->isUpperWorkingArch(), wizard->isMelvo());
            for (const char* name : kMovedObjects) moved << QLatin1String(name);
            for (const QString& name : moved)
                if (Object3D* object = scene->getObjectByName(name)) object->applyTransform(T, false, false);

            for (const char* name : kMovedAxes) {
                Axis3D* axis = scene->getAxisByName(QLatin1String(name));
                if (!axis) continue;
                if (axis->getName() == QLatin1String("model_axis") && axis->getSize() == 0.0f) {
                    // A placeholder: rebuilt vertical through the arch's barycentre.
                    scene->removeAxis(axis, false);
                    // Measured after the arch was moved, so the new axis is already in the final
                    // pose and must not receive T as well; the loop continues past it.
                    const point B = m_workingModel->getMesh()->barycenter();
                    // The sign gives the axis its sense: up for the upper arch, down for the
                    // lower. A barycentre at (0,12,3) gives (0,2,3) to (0,22,3) for the upper arch
                    // and the same two ends reversed for the lower.
                    const float s = wizard->isUpperWorkingArch() ? 10.0f : -10.0f;
                    const point from(B[0], B[1] - s, B[2]), to(B[0], B[1] + s, B[2]);
                    if (Axis3D* rebuilt =
                            scene->setAxis(&from[0], &to[0], QColor(Qt::red), 3, QStringLiteral("model_axis")))
                        rebuilt->setVisible(false);
                    continue;
                }
                axis->applyTransform(T);
            }

            // The appliance's reference point, in the symmetry plane.
            Marker3D* ref = scene->getMarkerByName(QStringLiteral("expRefPts"));
            if (ref) {
                // The marker was set in the coordinates of the picks, so it first follows the arch
                // and is then corrected in world axes.
                ref->applyTransform(T);
                point p = ref->getMarkerPoint();
                // With no YZ plane at hand, setting x to zero does the same for a plane through
                // the world origin.
                p = m_planeYZ ? m_planeYZ->projectPointOnPlane(p) : point(0.0f, p[1], p[2]);
                // The offsets come after the projection and change only y and z, so the point
                // stays in the plane x = 0. In scheme 28, (2,5,20) is projected to (0,5,20) and
                // ends at (0,15,14.5). These are the four schemes for which applianceReference
                // starts from an arch point.
                switch (wizard->getWizardScheme()) {
                case 13:
                case 27: p[2] += 8.0f; break;
                case 15: p[2] -= 10.0f; break;
                case 28:
                    p[1] += 10.0f;
                    p[2] -= 5.5f;
                    break;
                default: break;
                }
                ref->setPos(&p[0]);
                ref->setRefPoint(true);
                ref->setPickable(false);
                ref->setVisible(false);
                m_expRefMarker = ref;
            }
        }
        if (mainWindow) mainWindow->updateDocumentState(QString(), false);
    }
    // Also reached when there was nothing to apply; only the early return for a box being edited
    // skips it.
    disconnecUI();
}

// Cuts the face with the symmetry plane, snaps the frontal and pogonion markers onto the cut and
// stores the section points around each as a cloud. The face must already be in its final pose.
void CmdOrthoModelsOrienter::makeFaceCrossSectionsClouds()
{
    if (!scene || !m_workingModel) return;
    // Without a YZ plane in the scene the cut is made at x = 0.
    Plane3D* yz = scene->getPlaneByName(QStringLiteral("YZ"));
    const point n = yz ? yz->getNormal() : point(1, 0, 0);
    const point o = yz ? yz->getOrigin() : point(0, 0, 0);
    const std::vector<point> section = orientation::faceSectionPoints(m_workingModel->getMesh(), n, o);
    if (section.empty()) return;
    // The searches return pointers to coordinates, not copies, so the section and the tree must
    // both live until the last cloud is filled.
    const meshkernel::KDtree tree(section);

    Marker3D* front = scene->getMarkerByName(QStringLiteral("refFrontPt"));
    Marker3D* pogonion = scene->getMarkerByName(QStringLiteral("refPogonionPt"));
    // Snapped before the clouds are made, because each cloud is gathered around the marker's new
    // position.
    for (Marker3D* marker : {front, pogonion}) {
        if (!marker) continue;
        const point p = marker->getMarkerPoint();
        if (const float* nearest = tree.closest_to_pt(&p[0], 0.0f)) marker->setPos(nearest);
    }

    auto cloud = [&](const char* name, Marker3D* around, float radius) {
        if (!around) return;
        const point c = around->getMarkerPoint();
        std::vector<const float*> found;
        tree.find_n_closest_to_pt(found, &c[0], radius);
        // A mesh of vertices without faces; the coordinates are copied out of the tree's pointers.
        auto* mesh = new meshkernel::Mesh;
        mesh->vertices.reserve(found.size());
        for (const float* f : found) mesh->vertices.emplace_back(f[0], f[1], f[2]);
        // The cloud of an earlier run is removed first, so its name is free for the new one.
        scene->removeObject(scene->getObjectByName(QLatin1String(name)), false);
        if (Object3D* object = scene->setObject(mesh, QLatin1String(name), false, true))
            object->setSavedInDocument(false);
    };
    cloud("CrossUpp", front, 25.0f);
    cloud("CrossLow", pogonion, 20.0f);
}

// ---------------------------------------------------------------- post-processing

bool CmdOrthoModelsOrienter::applyPostProcessing()
{
    // The return value tells the caller whether a job was started. On true the end is reported
    // later by finishPostProcessing; on false no completion will follow.
    if (!scene || !wizard) return false;
    // A face has no arches to refine; its clouds were already made in onApply.
    if (wizard->isFaceMask()) {
        if (mainWindow) mainWindow->updateDocumentState(QString(), false);
        return false;
    }
    // The jobs work on copies of the arches, made here.
    auto copyOf = [this](const char* name) -> meshkernel::Mesh* {
        // A missing arch gives null. ArchJob::run returns at once for a null source, so the
        // two-arch jobs can run with one arch absent.
        Object3D* arch = scene->getObjectByName(QLatin1String(name));
        return arch && arch->getMesh() ? new meshkernel::Mesh(arch->getMesh(), false, false) : nullptr;
    };
    if (wizard->isMelvo()) {
        // No directions are set here, because workerRefineModels switches the undercut surfaces
        // off.
        auto* record = new orientation::WorkerRefineModels;
        record->upper.source = copyOf("upperArch");
        record->lower.source = copyOf("lowerArch");
        m_refineWatcher = new QFutureWatcher<orientation::WorkerRefineModels*>(this);
        connect(m_refineWatcher, &QFutureWatcherBase::finished, this,
                &CmdOrthoModelsOrienter::postProcessRefineCompleted);
        m_refineWatcher->setFuture(QtConcurrent::run(orientation::workerRefineModels, record));
    } else if (wizard->isIndirectBonding() || wizard->isBracketTray()) {
        auto* record = new orientation::WorkerRefsModels2;
        record->upper.source = copyOf("upperArch");
        // The upper arch is taken along -Y and the lower along +Y. This relies on the oriented
        // pose, where Y is the occlusal direction.
        record->upper.direction = point(0, -1, 0);
        record->lower.source = copyOf("lowerArch");
        record->lower.direction = point(0, 1, 0);
        m_refs2Watcher = new QFutureWatcher<orientation::WorkerRefsModels2*>(this);
        connect(m_refs2Watcher, &QFutureWatcherBase::finished, this, &CmdOrthoModelsOrienter::postProcess2Completed);
        m_refs2Watcher->setFuture(QtConcurrent::run(orientation::workerRefsModels2, record));
    } else {
        const bool upper = wizard->isUpperWorkingArch();
        meshkernel::Mesh* source = copyOf(upper ? "upperArch" : "lowerArch");
        // Checked before the record is made, so there is nothing to free. With a single arch, no
        // source means no job at all.
        if (!source) {
            if (mainWindow) mainWindow->updateDocumentState(QString(), false);
            return false;
        }
        auto* record = new orientation::WorkerRefsModels;
        record->model = scene->getObjectByName(wizard->getWorkingArchName());
        record->upper = upper;
        record->arch.source = source;
        record->arch.direction = upper ? point(0, -1, 0) : point(0, 1, 0);
        m_refsWatcher = new QFutureWatcher<orientation::WorkerRefsModels*>(this);
        connect(m_refsWatcher, &QFutureWatcherBase::finished, this, &CmdOrthoModelsOrienter::postProcessCompleted);
        m_refsWatcher->setFuture(QtConcurrent::run(orientation::workerRefsModels, record));
    }
    // Common to the three kinds of job; finishPostProcessing closes the page and thaws the tree
    // for all of them.
    if (mainWindow) mainWindow->showWaiter(true, tr("Prepare models"), true, false);
    if (treeView) treeView->freeze();
    scene->update();
    return true;
}

// Takes over the mesh. The caller must have cleared the job's pointer first, or the job's
// destructor would delete it again. A null mesh is accepted and gives null, so a result can be
// passed on without a test.
Object3D* CmdOrthoModelsOrienter::addRefinedModel(meshkernel::Mesh* mesh, QString const& name, bool fit)
{
    if (!mesh || !scene) return nullptr;
    Object3D* object = scene->setObject(mesh, name, fit, false);
    // An object of that name already there was refreshed instead: the mesh is ours.
    if (object && object->getMesh() != mesh) delete mesh;
    return object;
}

// The grey colour and the exclusion from the document apply to refined arches alone; undercut
// surfaces go through addRefinedModel and keep what the scene gives them.
Object3D* CmdOrthoModelsOrienter::addRefinedArch(meshkernel::Mesh* mesh, QString const& name)
{
    Object3D* object = addRefinedModel(mesh, name, true);
    if (object) {
        object->setUniformColor(kModelGrey);
        object->setOpacity(1.0f);
        object->setSavedInDocument(false);
    }
    return object;
}

// The counts were taken before the subdivision, so they refer to the faces of the healed scan and
// not to those of the refined mesh.
void CmdOrthoModelsOrienter::sayRefinementDefects(const orientation::RefinementReport& report, bool upper)
{
    if (report.clean()) return;
    warningMessage(
        tr("The arch model has defects"),
        tr("The refined %1 arch keeps %2 faces that cross other faces, %3 non-manifold edges and %4 duplicate "
           "faces: an appliance built on it may come out unsound, or be refused at the export.\nTo mend it, open "
           "the arch in the Model Editor (its edit button on the model import page), run \"Automatic healing of "
           "model\", then orient the models again.")
            .arg(upper ? tr("upper") : tr("lower"))
            .arg(report.selfIntersectingFaces)
            .arg(report.nonManifoldEdges)
            .arg(report.duplicateFaces));
}

void CmdOrthoModelsOrienter::postProcessRefineCompleted()
{
    auto* watcher = m_refineWatcher;
    m_refineWatcher = nullptr;
    if (!watcher) return;
    std::unique_ptr<orientation::WorkerRefineModels> record(watcher->result());
    watcher->deleteLater();
    if (record) {
        // One loop serves both arches. An arch that was absent has a null result, which
        // addRefinedArch ignores.
        for (auto [job, name] : {std::pair{&record->upper, "upper_refined"}, std::pair{&record->lower, "lower_refined"}}) {
            meshkernel::Mesh* mesh = job->refined;
            job->refined = nullptr;
            addRefinedArch(mesh, QLatin1String(name));
        }
    }
    // Copied out because the record is freed before the warnings are shown.
    const orientation::RefinementReport reports[2] = {record ? record->upper.report : orientation::RefinementReport{},
                                                       record ? record->lower.report : orientation::RefinementReport{}};
    record.reset();
    finishPostProcessing();
    // The warnings come last, once the busy page is closed and the completion has been reported.
    sayRefinementDefects(reports[0], true);
    sayRefinementDefects(reports[1], false);
}

void CmdOrthoModelsOrienter::postProcessCompleted()
{
    auto* watcher = m_refsWatcher;
    m_refsWatcher = nullptr;
    if (!watcher) return;
    std::unique_ptr<orientation::WorkerRefsModels> record(watcher->result());
    watcher->deleteLater();
    if (record) {
        // The side is read from the record and not from the wizard, so the names match the arch
        // the job really worked on.
        const QString prefix = record->upper ? QStringLiteral("upper") : QStringLiteral("lower");
        meshkernel::Mesh* refined = record->arch.refined;
        record->arch.refined = nullptr;
        addRefinedArch(refined, prefix + QStringLiteral("_refined"));
        // Detached like the refined arch; null when no surface could be built.
        meshkernel::Mesh* undercut = record->arch.undercut;
        record->arch.undercut = nullptr;
        addRefinedModel(undercut, prefix + QStringLiteral("_undercut"), true);
    }
    const orientation::RefinementReport report = record ? record->arch.report : orientation::RefinementReport{};
    // The side used without a record is arbitrary, since the report is then a default one.
    const bool upper = record ? record->upper : true;
    record.reset();
    finishPostProcessing();
    sayRefinementDefects(report, upper);
}

void CmdOrthoModelsOrienter::postProcess2Completed()
{
    auto* watcher = m_refs2Watcher;
    m_refs2Watcher = nullptr;
    if (!watcher) return;
    std::unique_ptr<orientation::WorkerRefsModels2> record(watcher->result());
    watcher->deleteLater();
    // The scene is tested here because old objects are removed through it directly.
    if (record && scene) {
        for (auto [job, prefix] : {std::pair{&record->upper, "upper"}, std::pair{&record->lower, "lower"}}) {
            const QString base = QLatin1String(prefix);
            // The earlier object is removed only when there is a new mesh to replace it; a failed
            // arch leaves the old one in place.
            if (meshkernel::Mesh* refined = job->refined) {
                job->refined = nullptr;
                scene->removeObject(scene->getObjectByName(base + QStringLiteral("_refined")), false);
                addRefinedArch(refined, base + QStringLiteral("_refined"));
            }
            if (meshkernel::Mesh* undercut = job->undercut) {
                job->undercut = nullptr;
                // Removing first makes the scene add a new object instead of refreshing the old
                // one, in which case addRefinedModel would delete the new mesh.
                scene->removeObject(scene->getObjectByName(base + QStringLiteral("_undercut")), false);
                addRefinedModel(undercut, base + QStringLiteral("_undercut"), false);
            }
        }
    }
    const orientation::RefinementReport reports[2] = {record ? record->upper.report : orientation::RefinementReport{},
                                                       record ? record->lower.report : orientation::RefinementReport{}};
    record.reset();
    finishPostProcessing();
    sayRefinementDefects(reports[0], true);
    sayRefinementDefects(reports[1], false);
}

// Shared end of the three post-processing jobs. It must run after their results are in the scene,
// because isCompleted decides what is reported.
void CmdOrthoModelsOrienter::finishPostProcessing()
{
    if (mainWindow) {
        mainWindow->updateDocumentState(QString(), false);
        mainWindow->showWaiter(false, QString(), true, false);
    }
    thawTreePanel();
    // Only a completed step moves the wizard on: a missing result would make it
    // start the post-processing again and again.
    if (isCompleted()) {
        emit completedPostProcessing();
    } else if (scene) {
        scene->appendOverlayLogMessage(tr("The models for the next steps could not be prepared"), true);
    }
}

// ---------------------------------------------------------------- redefinition

void CmdOrthoModelsOrienter::redefineOrientation()
{
    // Goes back from a finished orientation to the handlers: removes what was built on it, then
    // makes a new movable copy of the working model.
    if (!scene || !wizard) return;
    // Asked before the first removal, so declining leaves everything as it was.
    if (!confirmAction(tr("Redefine orientation?"),
                       tr("Are you sure to redefine the models orientation?\nAll elements built later using this "
                          "element will be deleted.")))
        return;
    for (const QString& name : postProcessedNames(wizard->isUpperWorkingArch(), wizard->isMelvo()))
        scene->removeObject(scene->getObjectByName(name), false);
    // The arms exist both as objects and as curves under the same prefix, and both kinds must go.
    for (Object3D* object : scene->getAllObjectStartingWithName(QStringLiteral("armAdd_")))
        scene->removeObject(object, false);
    for (Curve3D* curve : scene->getAllCurvesStartingWithName(QStringLiteral("armAdd_")))
        scene->removeCurve(curve, false);
    emit definitionChanged();
    if (mainWindow) mainWindow->updateDocumentState(QString(), false);

    if (m_workingModel && scene->getAllObject(false).contains(m_workingModel)) {
        // The copy starts from the present pose and no symmetry job is run again, so the user
        // corrects the earlier orientation. onApply then moves the working model by the
        // difference.
        auto* copy = new meshkernel::Mesh(m_workingModel->getMesh(), false, false);
        cleanObject();
        m_handledModel = scene->setObject(copy, scene->uniqueObjectName(QStringLiteral("Obj")), false, false);
        if (m_handledModel) {
            m_handledModel->setSavedInDocument(false);
            m_handledModel->setUniformColor(kModelGrey);
            m_handledModel->setOpacity(1.0f);
        }
        attachHandlers();
        m_workingModel->setVisible(false);
        makeRefPlanes();
    }
    setMovementUI(2, false);
    setUIforStep(4);
    scene->showCommandTip(tr("Usage tip: change the arch model position with the handlers."));
}
