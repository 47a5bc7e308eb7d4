// Picking: where the user points on the scene. A ray through the view pixel
// (orthographic camera, so every ray has the view direction) is tested against
// the curves (their KD-trees, within a tolerance that scales with the zoom) and
// the visible opaque shells (their octrees); the nearest hit is reported through
// the scene's picking signals. Landmark markers on the active shell are selected,
// moved or deselected from the picked point.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "Curve3D.h"
#include "Handler3D.h"
#include "HandlersManager.h"
#include "KDtree.h"
#include "Marker3D.h"
#include "Object3D.h"
#include "SelectorItem.h"
#include "customopenglscene.h"

struct CustomOpenGLScene::PickHit {
    bool found = false;
    Curve3D* curve = nullptr;   // set for a curve hit
    Object3D* shell = nullptr;  // set for a shell hit
    meshkernel::point point{0.0f, 0.0f, 0.0f};
    int face = -1;
};

namespace {

float distanceFrom(const float* origin, const meshkernel::point& q)
{
    const float dx = q[0] - origin[0], dy = q[1] - origin[1], dz = q[2] - origin[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Reports a picked curve: the point while point picking is on, then the curve while
// curve picking is on (the modes are read after each signal, as a slot may change
// them). The name is copied first: a slot may remove the curve.
void reportCurveHit(CustomOpenGLScene& scene, const Curve3D* curve, const meshkernel::point& point)
{
    const QString name = curve->getName();
    if (scene.getPickMode()) emit scene.pointPicked(point);
    if (scene.getActiveCurvePicking()) {
        emit scene.curvePicked(name);
        emit scene.pointPickedOnCurve(point, name);
    }
}

// The same for a picked shell and the face hit on it, while shell picking is on.
void reportShellHit(CustomOpenGLScene& scene, const Object3D* shell, const meshkernel::point& point, int face)
{
    const QString name = shell->getName();
    if (scene.getPickMode()) emit scene.pointPicked(point);
    if (scene.getActiveMeshPicking()) {
        emit scene.objectPicked(name);
        emit scene.pointPickedOnObject(point, face, name);
    }
}

}  // namespace

bool CustomOpenGLScene::markerListed(const Marker3D* marker) const
{
    return marker != nullptr && std::find(markerList.begin(), markerList.end(), marker) != markerList.end();
}

float CustomOpenGLScene::getPickTolerance() const
{
    return float(0.019999999552965164 / zoom);
}

CustomOpenGLScene::PickHit CustomOpenGLScene::nearestHit(const float* origin, const float* direction, bool curves,
                                                         bool shells) const
{
    PickHit best;
    float bestDistance = FLT_MAX;
    float o[3] = {origin[0], origin[1], origin[2]};
    float d[3] = {direction[0], direction[1], direction[2]};
    // Keeps a hit that is strictly nearer than the best so far.
    auto keepIfNearer = [&](Curve3D* curve, Object3D* shell, const meshkernel::point& q, int face) {
        const float dist = distanceFrom(origin, q);
        if (!(dist < bestDistance)) return;  // also passes over a NaN distance
        bestDistance = dist;
        best.found = true;
        best.curve = curve;
        best.shell = shell;
        best.point = q;
        best.face = face;
    };

    // Curves first: a curve keeps a tie against a shell.
    if (curves) {
        const float tolerance = getPickTolerance();
        for (Curve3D* c : curveList) {
            if (!c->isVisible()) continue;
            meshkernel::point q;
            if (c->IntersectWithRay(o, d, tolerance, q)) keepIfNearer(c, nullptr, q, -1);
        }
    }
    if (shells) {
        for (Object3D* s : shellList) {
            if (!s->isVisible() || !s->isOpaque()) continue;
            float q[3];
            int face = -1;
            if (s->IntersectWithRay(origin, direction, q, face))
                keepIfNearer(nullptr, s, meshkernel::point(q[0], q[1], q[2]), face);
        }
    }
    return best;
}

void CustomOpenGLScene::enablePickedShellHandlers(Object3D* shell)
{
    if (handlersManager == nullptr) return;
    handlersManager->disableAllObjectsHandler();
    if (shell != nullptr && handlersManager->haveObjectHandlers(shell)) handlersManager->enableObjectHandler(shell, true);
}

// ---------------------------------------------------------------- shells and curves

void CustomOpenGLScene::pickMeshAndCurve(const QPoint& position)
{
    float origin[3], direction[3];
    getPickingData(position, origin, direction);
    const PickHit hit = nearestHit(origin, direction, true, true);

    if (hit.found && hit.curve != nullptr) {
        // Handles stay as they were.
        reportCurveHit(*this, hit.curve, hit.point);
        return;
    }
    enablePickedShellHandlers(hit.found ? hit.shell : nullptr);
    if (hit.found) {
        reportShellHit(*this, hit.shell, hit.point, hit.face);
        return;
    }
    emit objectPicked(QString());
    emit curvePicked(QString());
    emit pickMissed();
}

void CustomOpenGLScene::pickMesh(const QPoint& position)
{
    float origin[3], direction[3];
    getPickingData(position, origin, direction);
    const PickHit hit = nearestHit(origin, direction, false, true);

    if (rotationCenterPicking) {
        if (hit.found) setRotationCenter(hit.point);
        rotationCenterPicking = false;
        hideMessage();
        emit overcommandFinished();
        return;
    }

    enablePickedShellHandlers(hit.found ? hit.shell : nullptr);
    if (!hit.found) {
        emit objectPicked(QString());
        emit pickMissed();
        return;
    }
    reportShellHit(*this, hit.shell, hit.point, hit.face);
}

void CustomOpenGLScene::pickCurve(const QPoint& position)
{
    float origin[3], direction[3];
    getPickingData(position, origin, direction);
    const PickHit hit = nearestHit(origin, direction, true, false);
    if (!hit.found) {
        emit curvePicked(QString());
        emit pickMissed();
        return;
    }
    reportCurveHit(*this, hit.curve, hit.point);
}

// ---------------------------------------------------------------- active shell

bool CustomOpenGLScene::hitActiveMesh(const QPoint& position, meshkernel::point& p, int& face, QString& name)
{
    Object3D* shell = getActiveMesh();
    if (shell == nullptr) return false;
    float origin[3], direction[3], q[3];
    getPickingData(position, origin, direction);
    face = -1;
    if (!shell->IntersectWithRay(origin, direction, q, face)) return false;
    p = meshkernel::point(q[0], q[1], q[2]);
    // Copied now: a slot may rename or replace the shell.
    name = shell->getName();
    return true;
}

void CustomOpenGLScene::pickPoint(const QPoint& position)
{
    meshkernel::point p;
    int face = -1;
    QString name;
    if (!hitActiveMesh(position, p, face, name)) return;
    emit pointPicked(p);
    emit facePicked(face);
    emit pointfacePicked(p, face);
    emit pointPickedOnObject(p, face, name);
}

// ---------------------------------------------------------------- landmark markers

void CustomOpenGLScene::pickForMarker(const QPoint& position, bool deselect, bool edit)
{
    markerPick(position, deselect, edit, false);
}

void CustomOpenGLScene::pickMarker(const QPoint& position)
{
    markerPick(position, false, true, true);
}

void CustomOpenGLScene::markerPick(const QPoint& position, bool deselect, bool edit, bool selectionVariant)
{
    if (selector != nullptr && selector->isSelectionActive()) return;
    meshkernel::point P;
    int face = -1;
    QString shellName;
    if (!hitActiveMesh(position, P, face, shellName)) {
        // Only a pick that would have placed a point is told; a deselecting click is not.
        if (selectionVariant || !deselect || edit) emit pickMissed();
        return;
    }

    // A selected marker that left the scene meanwhile is only forgotten.
    Marker3D* selected = getCurrentSelectedMarker();
    currentSelectedMarker = selected;

    std::vector<Marker3D*> candidates;
    std::vector<meshkernel::point> positions;
    for (Marker3D* m : markerList) {
        if (!m->isVisible() || !m->isPickable() || m == selected) continue;
        candidates.push_back(m);
        positions.push_back(m->getMarkerPoint());
    }
    Marker3D* near = nullptr;
    const float tolerance = getPickTolerance();
    const float tolerance2 = tolerance * tolerance;
    // A bound that underflows to 0 would mean "no bound" to the tree.
    if (!candidates.empty() && tolerance2 > 0.0f) {
        const meshkernel::KDtree tree(positions);
        const int k = tree.closest_to_pt_idx(P.data(), tolerance2);
        if (k >= 0 && size_t(k) < candidates.size()) near = candidates[size_t(k)];
    }

    if (near != nullptr) {
        if (selected != nullptr && !selectionVariant) {
            selected->showAsSelected(false);
            currentSelectedMarker = nullptr;
            emit pointSelected(QString());
        }
        // The slots above may have removed or hidden markers.
        for (Marker3D* m : candidates)
            if (markerListed(m) && m->isVisible() && m->isPickable()) m->showAsSelected(m == near);
        if (markerListed(near)) {
            currentSelectedMarker = near;
            emit pointSelected(near->getName());
        }
        update();
        return;
    }

    const bool editCase = selectionVariant || !deselect || edit;
    if (editCase && selected != nullptr) {
        selected->setPos(P.data());
        const QString name = selected->getName();
        emit pointEdited(name, P);
        if (markerListed(selected)) selected->showAsSelected(false);
        currentSelectedMarker = nullptr;
        emit pointSelected(QString());
        emit restartLandmarkSequence();
    } else if (editCase) {
        emit pointPicked(P);
        emit pointPickedOnObject(P, selectionVariant ? face : -1, shellName);
        emit facePicked(face);
        emit pointfacePicked(P, face);
    } else if (selected != nullptr) {
        selected->showAsSelected(false);
        currentSelectedMarker = nullptr;
        emit pointSelected(QString());
    }
    update();
}

// ---------------------------------------------------------------- rotation centre

void CustomOpenGLScene::pickRotationCenter()
{
    rotationCenterPicking = false;
    if (shellList.empty()) {
        showMessage(tr("No Objects found"), false, false, false);
        emit overcommandFinished();
        return;
    }
    showMessage(tr("Pick a point on a shell\nas new rotation center"), true, false, false);
    rotationCenterPicking = true;
}
