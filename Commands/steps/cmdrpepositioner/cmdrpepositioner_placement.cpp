// The expander step's placement: the first automatic placement of an expander
// on the palate (reference point from the TADs or the expander reference
// point, turn of the side expanders, tilts along the palate, approach to the
// first contact of the collision boxes with the arch), the collision set-up of
// the working expander, and its application as the named final parts.
#include <QComboBox>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "Frames.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "RotationBetween.h"
#include "rt/basicraytracing.h"
#include "ModelBase.h"
#include "armnames.h"
#include "meshDistance.h"
#include "cmdrpepositioner.h"
#include "customopenglscene.h"
#include "documents/projectfile.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"
#include "wizard.h"

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

namespace {

xform translation(const point& t) { return xform::translation(double(t[0]), double(t[1]), double(t[2])); }

// R applied about c.
xform about(const point& c, const xform& R) { return translation(c) * R * translation(-c); }

xform rotationOnto(const point& from, const point& to)
{
    return meshkernel::rotationBetween(from[0], from[1], from[2], to[0], to[1], to[2], 1e-6);
}

// A catalogue part's frame onto the placed expander's frame (whose Y axis the
// applied expander turns over): where each of its parts will stand.
xform placedFrame(const point& O, const point& X, const point& Y, const Mesh* placed)
{
    return meshkernel::WCStoWCS(O, X, -Y, placed->getXrefO(), placed->getXrefX(), placed->getXrefY());
}

xform placedFrame(const Mesh* body, const Mesh* placed)
{
    return placedFrame(body->getXrefO(), body->getXrefX(), body->getXrefY(), placed);
}

// How far the ray from p along out runs to the first face of surface when it
// meets that face from behind (p lies inside there); -1 when it meets none
// within reach, or meets one from the front.
float depthBehind(meshkernel::rtCore& rays, const Mesh& surface, const point& p, const point& out, float reach)
{
    if (!rays.hit(p, out, 0.0f, reach, false)) return -1.0f;
    const int f = rays.getFace();
    return f >= 0 && meshkernel::dot(surface.trinorm(f), out) > 0.0f ? rays.getDistance() : -1.0f;
}

bool isSide(Command::ExpanderConfig c)
{
    return c == Command::ExpanderLeft || c == Command::ExpanderRight || c == Command::ExpanderThreeLeft ||
           c == Command::ExpanderThreeRight;
}

}  // namespace

void CmdRPEPositioner::moveWithBoxes(Mesh* mesh, std::vector<CollisionSubBox>& boxes, const xform& xf)
{
    meshkernel::apply_xform(mesh, xf, true, true);
    for (CollisionSubBox& b : boxes) b.centre = xf * b.centre;
}

Object3D* CmdRPEPositioner::liveArch()
{
    if (!scene || !wizard) return workingArch = nullptr;
    const QString name = wizard->getWorkingArchName();
    if (workingArch && scene->getAllObject(false).contains(workingArch) && workingArch->getName() == name)
        return workingArch;
    return workingArch = scene->getObjectByName(name);
}

Object3D* CmdRPEPositioner::liveCollisionObject()
{
    if (collisionObject && scene && !scene->getAllObject(false).contains(collisionObject)) collisionObject = nullptr;
    return collisionObject;
}

meshkernel::rtCore* CmdRPEPositioner::archRays()
{
    Object3D* arch = liveArch();
    const Mesh* scan = arch ? arch->getMesh() : nullptr;
    if (!scan || scan->faces.empty() || scan->vertices.empty()) {
        archRaysCache.reset();
        archRaysKey = ArchKey();
        return nullptr;
    }
    // The arch as it stands: the same mesh, counts and a few positions.
    const size_t n = scan->vertices.size();
    const ArchKey key{scan, n, scan->faces.size(), {scan->vertices[0], scan->vertices[n / 2], scan->vertices[n - 1]}};
    if (!archRaysCache || !(archRaysKey == key)) {
        archRaysCache = std::make_unique<meshkernel::rtCore>(scan);
        archRaysKey = key;
    }
    return archRaysCache.get();
}

bool CmdRPEPositioner::insideArch(const point& p, const point& out, float reach)
{
    meshkernel::rtCore* rays = archRays();
    return rays && depthBehind(*rays, *liveArch()->getMesh(), p, out, reach) >= 0.0f;
}

bool CmdRPEPositioner::connectorInArch(const ConnectorProbe& probe, const Mesh& placed)
{
    if (!archRays()) return false;
    const xform F = placedFrame(probe.O, probe.X, probe.Y, &placed);
    constexpr float kAnyDepth = std::numeric_limits<float>::max();
    for (const point& v : probe.vertices)
        if (insideArch(F * v, probe.out, kAnyDepth)) return true;
    return false;
}

bool CmdRPEPositioner::tiltOnArch(Mesh* mesh, std::vector<CollisionSubBox>& boxes, const point& axis, float k,
                                  const point& ray)
{
    Object3D* arch = liveArch();
    if (!arch) return false;
    const point C = mesh->getXrefCenterOfRotation();
    const point A = C + k * axis, B = C - k * axis;
    point hitA, hitB;
    if (!arch->IntersectWithRay(&A[0], &ray[0], &hitA[0])) return false;
    if (!arch->IntersectWithRay(&B[0], &ray[0], &hitB[0])) return false;
    const point d = meshkernel::len2(hitA - hitB) > 0.0f ? meshkernel::normalized(hitA - hitB) : point(1, 0, 0);
    moveWithBoxes(mesh, boxes, about(C, rotationOnto(axis, d)));
    return true;
}

bool CmdRPEPositioner::approachArch(Mesh* mesh, std::vector<CollisionSubBox>& boxes, const point& step)
{
    Object3D* arch = liveArch();
    const meshkernel::KDtree* tree = arch ? arch->getKdTree() : nullptr;
    if (!tree) return false;
    mesh->need_bsphere(true);
    const meshkernel::SubBoxApproach a =
        meshkernel::approachUntilContact(*tree, mesh->bsphere.center, 1.5f * mesh->bsphere.r, boxes, mesh->getXrefX(),
                                         mesh->getXrefY(), mesh->getXrefZ(), step);
    moveWithBoxes(mesh, boxes, translation(float(a.netSteps) * step));
    return a.contactStep > 0;
}

bool CmdRPEPositioner::lowerArchExpander() const
{
    // The one expander of the K3164 family on the lower arch (no TADs).
    return wizard && wizard->isLowerWorkingArch() && wizard->getWizardScheme() == 15 && !wizard->schemeHaveTADS() &&
           (currentConfig == ExpanderSingle || currentConfig == ExpanderOfScheme);
}

bool CmdRPEPositioner::settleBehindLowerIncisors(Mesh* mesh, std::vector<CollisionSubBox>& boxes, const point& P,
                                                 float step)
{
    // The reference point stands 10 mm behind the interincisal point, at its
    // height. Coming down there, the expander's front meets the lingual side
    // of the front crowns, and farther back the scan may end before the
    // expander finds anything (it then stayed hanging at the incisal edges'
    // height). It is to rest on the lingual gum behind the front teeth: it
    // starts far enough back that its front clears the crowns, comes down to
    // its first contact, and where the scan ends too close behind the teeth
    // for any contact there, it starts again a little more to the front.
    const float incisal = P[2] + kLowerReferenceBehindIncisors;
    mesh->need_bbox(true);
    const float front = mesh->bbox.max[2];
    const float back = std::max(0.0f, front - (incisal - kLowerCrownsDepth));
    const Mesh original(*mesh);
    const std::vector<CollisionSubBox> originalBoxes = boxes;
    lastLowerPlacement = LowerPlacement();
    for (float shift = back; shift >= -1e-3f; shift -= 0.5f) {
        *mesh = original;
        boxes = originalBoxes;
        moveWithBoxes(mesh, boxes, translation(point(0, 0, -shift)));
        if (approachArch(mesh, boxes, point(0, step, 0))) {
            mesh->need_bbox(true);
            lastLowerPlacement = {true, shift, incisal - mesh->bbox.max[2], P[1] - mesh->bbox.min[1]};
            return true;
        }
    }
    // No contact anywhere: the expander stays where its start position leaves it.
    *mesh = original;
    boxes = originalBoxes;
    approachArch(mesh, boxes, point(0, step, 0));
    return false;
}

int CmdRPEPositioner::clearHandles(Mesh* mesh, std::vector<CollisionSubBox>& boxes, int index, const point& away)
{
    Object3D* arch = liveArch();
    if (!arch || !arch->getKdTree() || !wizard) return 0;
    const std::unique_ptr<Mesh> body(getExpanderModelByID(index));
    const std::unique_ptr<Mesh> quad(getExpanderHandlersByID(index));
    if (!body || !quad || quad->vertices.empty()) return 0;
    // The quad as the applied expander will carry it (catalogue frame onto the
    // placed frame, whose Y axis is turned over).
    const xform F = placedFrame(body.get(), mesh);
    std::vector<point> starts;
    starts.reserve(quad->vertices.size());
    for (const point& v : quad->vertices) starts.push_back(F * v);
    const float clearance = wizard->getArmDistanceFromRef() + wizard->getArmsRadius();
    if (!(clearance > 0.0f)) return 0;
    // Each arm leaves its handle along the handle for a millimetre before it
    // turns toward its band: that first leg keeps the clearance too.
    {
        Mesh legs;
        legs.vertices = starts;
        const int scheme = wizard->getWizardScheme();
        armnames::setHandleDirections(&legs, scheme, int(currentConfig), armnames::swapsHandlePoints(scheme));
        if (legs.normals.size() == legs.vertices.size())
            for (size_t i = 0; i < legs.vertices.size(); ++i)
                for (const float along : {0.5f, 1.0f}) starts.push_back(legs.vertices[i] + legs.normals[i] * along);
    }
    // Measured as the arms' collision test measures it: to the nearest vertex
    // of the arch model.
    const meshkernel::KDtree* tree = arch->getKdTree();
    const auto tooClose = [&] {
        for (const point& p : starts)
            if (tree->closest_to_pt(&p[0], clearance * clearance)) return true;
        return false;
    };
    int moves = 0;
    for (; moves < 6 && tooClose(); ++moves) {
        moveWithBoxes(mesh, boxes, translation(away));
        for (point& p : starts) p += away;
    }
    return moves;
}

float CmdRPEPositioner::clearConnector(Mesh* mesh, std::vector<CollisionSubBox>& boxes, int index, const point& away)
{
    Object3D* arch = liveArch();
    const std::unique_ptr<Mesh> body(getExpanderModelByID(index));
    const std::unique_ptr<Mesh> connector(getExpanderConnectorByID(index));
    if (!arch || !arch->getMesh() || !body || !connector || connector->vertices.empty() ||
        !(meshkernel::len2(away) > 0.0f))
        return 0.0f;
    const point out = meshkernel::normalized(away);
    // The connector as the applied expander will carry it (see placedParts).
    const xform F = placedFrame(body.get(), mesh);
    std::vector<point> samples;
    samples.reserve(connector->vertices.size() + connector->faces.size());
    for (const point& v : connector->vertices) samples.push_back(F * v);
    for (const auto& f : connector->faces)
        samples.push_back(F * ((connector->vertices[size_t(f[0])] + connector->vertices[size_t(f[1])] +
                                connector->vertices[size_t(f[2])]) /
                               3.0f));
    // The model as it is printed near the connector: the scan closed by a base
    // beyond its border toward -away, as the export builds it (the border
    // smoothed, a wall along the direction, a cap). A connector point under the
    // border is inside that base. Only the scan within reach of the connector
    // is closed (the rest cannot hold a point of it), with the cap well beyond
    // the connector.
    constexpr float kAround = 6.0f;
    point lo = samples.front(), hi = samples.front();
    float farthest = meshkernel::dot(samples.front(), -out);
    for (const point& p : samples) {
        lo.min(p);
        hi.max(p);
        farthest = std::max(farthest, meshkernel::dot(p, -out));
    }
    lo -= point(kAround, kAround, kAround);
    hi += point(kAround, kAround, kAround);
    const Mesh* scan = arch->getMesh();
    auto* near = new Mesh;
    {
        std::vector<int> index(scan->vertices.size(), -1);
        const auto inBox = [&](const point& v) {
            return v[0] >= lo[0] && v[0] <= hi[0] && v[1] >= lo[1] && v[1] <= hi[1] && v[2] >= lo[2] && v[2] <= hi[2];
        };
        for (const auto& f : scan->faces) {
            if (!inBox(scan->vertices[size_t(f[0])]) || !inBox(scan->vertices[size_t(f[1])]) ||
                !inBox(scan->vertices[size_t(f[2])]))
                continue;
            int g[3];
            for (int k = 0; k < 3; ++k) {
                int& i = index[size_t(f[k])];
                if (i < 0) {
                    i = int(near->vertices.size());
                    near->vertices.push_back(scan->vertices[size_t(f[k])]);
                }
                g[k] = i;
            }
            near->faces.emplace_back(g[0], g[1], g[2]);
        }
    }
    if (near->faces.empty()) {
        delete near;
        return 0.0f;
    }
    const point beyond = -out * (farthest + 10.0f);
    const std::unique_ptr<Mesh> printed(meshkernel::cleanModelAndAddBase(near, true, -out, beyond));
    if (!printed || printed->faces.empty()) return 0.0f;
    const Mesh* model = printed.get();
    // A point is inside when the ray from it along `away` first meets that
    // surface from behind. The length of that ray is the move that brings the
    // point out.
    // The scan's own rays answer the same where the base is far: they are
    // what the collision test of a move asks (see connectorInArch), so the
    // placement leaves nothing that test finds inside.
    meshkernel::rtCore rays(model);
    meshkernel::rtCore* scanRays = archRays();
    constexpr float kReach = 4.0f, kGap = 0.05f, kMostMoved = 4.0f;
    const auto needed = [&] {
        float most = 0.0f;
        for (const point& p : samples) {
            most = std::max(most, depthBehind(rays, *model, p, out, kReach));
            if (scanRays) most = std::max(most, depthBehind(*scanRays, *scan, p, out, kReach));
        }
        return most;
    };
    float moved = 0.0f;
    for (int round = 0; round < 4 && moved < kMostMoved; ++round) {
        const float d = needed();
        if (d <= 0.0f) break;
        const float by = std::min(d + kGap, kMostMoved - moved);
        moveWithBoxes(mesh, boxes, translation(out * by));
        for (point& p : samples) p += out * by;
        moved += by;
    }
    return moved;
}

float CmdRPEPositioner::clearSupports(Mesh* mesh, std::vector<CollisionSubBox>& boxes, int index, const point& away)
{
    Object3D* arch = liveArch();
    const meshkernel::meshDistance* distance = arch ? arch->getMeshDistance() : nullptr;
    if (!distance) return 0.0f;
    const std::unique_ptr<Mesh> body(getExpanderModelByID(index));
    const std::unique_ptr<Mesh> supports(getExpanderSupportsByID(index));
    if (!body || !supports || supports->vertices.empty()) return 0.0f;
    // The supports as the applied expander will carry them (see clearHandles).
    const xform F = placedFrame(body.get(), mesh);
    std::vector<point> at;
    at.reserve(supports->vertices.size());
    for (const point& v : supports->vertices) at.push_back(F * v);
    // They reach past the collision boxes toward the palate: moved off it by
    // what the deepest lacks, a few times over as the surface slopes away.
    float moved = 0.0f;
    for (int pass = 0; pass < 12 && moved < kSupportsFarthestMove; ++pass) {
        float nearest = std::numeric_limits<float>::max();
        for (const point& p : at) nearest = std::min(nearest, distance->getSignedDistanceFrom(p));
        const float lacking = kSupportsClearance - nearest;
        if (lacking <= 1e-3f) break;
        const float d = std::min(std::max(lacking, 0.05f), kSupportsFarthestMove - moved);
        const point t = away * d;
        moveWithBoxes(mesh, boxes, translation(t));
        for (point& p : at) p += t;
        moved += d;
    }
    return moved;
}

float CmdRPEPositioner::clearTadArmLine(Mesh* mesh, std::vector<CollisionSubBox>& boxes, int index, const point& away)
{
    Object3D* arch = liveArch();
    if (!arch || !arch->getKdTree() || !wizard || !scene || !(meshkernel::len2(away) > 0.0f)) return 0.0f;
    const bool left = currentConfig == ExpanderThreeLeft;
    // The side arm of the right body runs from TAD 0 to its handle 0, the one
    // of the left body from TAD 1 to its handle 1.
    Object3D* screw = scene->getObjectByName(QStringLiteral("screw_%1").arg(left ? 1 : 0));
    const std::unique_ptr<Mesh> body(getExpanderModelByID(index));
    const std::unique_ptr<Mesh> quad(getExpanderHandlersByID(index));
    if (!screw || !screw->getMesh() || !body || !quad || quad->vertices.size() < 2) return 0.0f;
    const float clearance = wizard->getArmDistanceFromRef() + wizard->getArmsRadius();
    if (!(clearance > 0.0f)) return 0.0f;
    const xform F = placedFrame(body.get(), mesh);
    const point a = screw->getMesh()->getXrefO();
    point b = F * quad->vertices[left ? 1 : 0];
    // Measured as the arms' collision test measures it: to the nearest vertex
    // of the arch model; the ends are the ring's and the handle's own concern.
    const meshkernel::KDtree* tree = arch->getKdTree();
    const auto tooClose = [&] {
        constexpr int kSamples = 32;
        for (int i = 1; i < kSamples; ++i) {
            const point p = a + (b - a) * (float(i) / float(kSamples));
            if (tree->closest_to_pt(&p[0], clearance * clearance)) return true;
        }
        return false;
    };
    const point step = meshkernel::normalized(away) * kArmLineStep;
    const int mostMoves = int(kArmLineFarthestMove / kArmLineStep + 0.5f);
    int moves = 0;
    for (; moves < mostMoves && tooClose(); ++moves) {
        moveWithBoxes(mesh, boxes, translation(step));
        b += step;
    }
    return kArmLineStep * float(moves);
}

void CmdRPEPositioner::clearOfArch(Mesh* mesh, std::vector<CollisionSubBox>& boxes, int index, const point& away)
{
    // The connector is part of the appliance: none of it inside the arch. The
    // arms start on the handles: they keep the arms' clearance from the arch.
    clearConnector(mesh, boxes, index, away);
    clearHandles(mesh, boxes, index, away);
    // Supports reaching beyond the boxes stay out of the arch.
    clearSupports(mesh, boxes, index, meshkernel::normalized(away));
    // A side arm starts on the line from its TAD to the handle: clear of the arch too.
    if ((currentConfig == ExpanderThreeLeft || currentConfig == ExpanderThreeRight) && wizard &&
        wizard->schemeHaveTADS())
        clearTadArmLine(mesh, boxes, index, away);
}

bool CmdRPEPositioner::placementPoint(point& P)
{
    Marker3D* marker = scene->getMarkerByName(QStringLiteral("expRefPts"));
    if (!marker) return false;
    const point m = marker->getMarkerPoint();
    // Frame origins of the TADs; a missing screw is left out of what reads it.
    point origin[4];
    bool present[4] = {false, false, false, false};
    for (int i = 0; i < 4; ++i)
        if (Object3D* screw = scene->getObjectByName(QStringLiteral("screw_%1").arg(i)); screw && screw->getMesh()) {
            origin[i] = screw->getMesh()->getXrefO();
            present[i] = true;
        }
    auto zOf = [&](std::initializer_list<int> which, bool lowest, float fallback) {
        bool any = false;
        float z = fallback;
        for (int i : which)
            if (present[i]) {
                z = any ? (lowest ? std::min(z, origin[i][2]) : std::max(z, origin[i][2])) : origin[i][2];
                any = true;
            }
        return z;
    };
    const bool tads = wizard->schemeHaveTADS();
    P = m;
    switch (currentConfig) {
    case ExpanderSingle:
    case ExpanderOfScheme:
        if (tads && !wizard->isFrameWork()) {
            if (wizard->schemeHaveFourTADS()) {
                float sum = 0.0f;
                int n = 0;
                for (int i = 0; i < 4; ++i)
                    if (present[i]) {
                        sum += origin[i][2];
                        ++n;
                    }
                if (n > 0) P[2] = sum / float(n);
            } else if (present[0] || present[1]) {
                const float back = wizard->isDistalizer() ? 13.0f : 7.0f;
                P[2] = std::min(zOf({0, 1}, true, m[2]) - back, m[2]);
            }
        }
        break;
    case ExpanderAnterior: P = point(0, 0, zOf({0, 1}, true, m[2]) + 5.0f); break;
    case ExpanderPosterior: P = point(0, 0, zOf({2, 3}, false, m[2]) - 6.0f); break;
    case ExpanderThreeAnterior: P = point(0, 0, zOf({0, 1}, true, m[2]) - 7.5f); break;
    case ExpanderLeft:
    case ExpanderThreeLeft:
    case ExpanderRight:
    case ExpanderThreeRight: {
        // Beside the TAD that stands on the body's side of the midline (the
        // patient's left toward +x): the one placed for that side, or, where
        // the TADs were placed on swapped sides, the front one that stands
        // there; the two bodies then never start on one another.
        const bool left = currentConfig == ExpanderLeft || currentConfig == ExpanderThreeLeft;
        const float sign = left ? 1.0f : -1.0f;
        int beside = -1;
        if (tads) {
            const int own = left ? 1 : 0;
            if (present[own] && sign * origin[own][0] > 0.0f)
                beside = own;
            else
                for (int i = 0; i < 4; ++i)
                    if (present[i] && sign * origin[i][0] > 0.0f && (beside < 0 || origin[i][2] > origin[beside][2]))
                        beside = i;
        }
        P = beside >= 0 ? point(origin[beside][0] + sign * 5.0f, 0, origin[beside][2] - 12.5f)
                        : m + point(sign * 5.0f, 0, -5.5f);
        break;
    }
    }
    return true;
}

void CmdRPEPositioner::removeWorkingExpander()
{
    if (Object3D* previous = liveExpander()) {
        previous->cleanCollisionWithObjects();
        scene->removeObjectHandler(previous);
        scene->removeObject(previous, false);
    }
    expanderObject = nullptr;
}

void CmdRPEPositioner::setupCollisions(Object3D* expander, int index, const std::vector<CollisionSubBox>& boxes)
{
    expander->cleanCollisionWithObjects();
    expander->setCollider_name(getExpanderWildCard(currentConfig) + getExpanderModelNameByID(index).mid(9));
    for (const CollisionSubBox& b : boxes) expander->addSubBox(b.centre, b.halfSize);
    // The connector reaches beyond the boxes: its vertices are tested against
    // the arch model as the placement clears it (the scan closed toward the
    // palate's side, rays toward the mouth).
    {
        const std::unique_ptr<Mesh> body(getExpanderModelByID(index));
        const std::unique_ptr<Mesh> connector(getExpanderConnectorByID(index));
        if (body && connector && !connector->vertices.empty()) {
            auto probe = std::make_shared<ConnectorProbe>();
            probe->O = body->getXrefO();
            probe->X = body->getXrefX();
            probe->Y = body->getXrefY();
            probe->out = point(0, wizard && wizard->isLowerWorkingArch() ? 1.0f : -1.0f, 0);
            probe->vertices = connector->vertices;
            expander->addCollisionProbe(getConnectorName(currentConfig), [this, probe](const Mesh& placed) {
                return connectorInArch(*probe, placed);
            });
        }
    }
    Object3D* partner = liveCollisionObject();
    expander->appendCollisionWithObject(partner ? partner : liveArch(), false);
    for (Object3D* other : scene->getAllObjectStartingWithName(QStringLiteral("exp-")))
        if (other != expander) expander->appendCollisionWithObject(other, true);
}

void CmdRPEPositioner::prePositioning(int index, bool interactive)
{
    if (!scene || !wizard) return;
    liveArch();
    point P;
    if (!placementPoint(P)) {
        scene->appendOverlayLogMessage(tr("The expander reference point is missing:\norient the models first."), true);
        return;
    }
    Mesh* M = getExpanderModelByID(index);
    if (!M) return;
    std::vector<CollisionSubBox> B = getExpanderModelBoxesByID(index);

    // 1. The catalogue frame with its Y and Z axes turned over.
    M->setXref(M->getXrefO(), M->getXrefCenterOfRotation(), M->getXrefX(), -M->getXrefY(), -M->getXrefZ());

    // 3. Initial placement; the side expanders lie along the arch.
    xform F = translation(P);
    if (isSide(currentConfig)) {
        const bool left = currentConfig == ExpanderLeft || currentConfig == ExpanderThreeLeft;
        const double theta = wizard->getWizardScheme() < 51 ? M_PI : 0.0;
        F = F * xform::rotation(left ? -M_PI / 2 : M_PI / 2, 0.0, 1.0, 0.0) * xform::rotation(theta, 1.0, 0.0, 0.0);
    }
    moveWithBoxes(M, B, F);
    if (isSide(currentConfig)) {
        // A side body stays wholly on its side of the midline, a little off it,
        // so that the body of the other side has its room.
        const bool left = currentConfig == ExpanderLeft || currentConfig == ExpanderThreeLeft;
        M->need_bbox(true);
        const float inner = left ? M->bbox.min[0] : -M->bbox.max[0];
        if (inner < kSideBodyMidlineGap)
            moveWithBoxes(M, B, translation(point((left ? 1.0f : -1.0f) * (kSideBodyMidlineGap - inner), 0, 0)));
    }

    // 4. Tilt along the palate.
    const int s = wizard->getWizardScheme();
    if (s == 28 || wizard->schemeHaveTwoExpanders() || wizard->schemeHaveThreeExpanders() ||
        wizard->isLeftMiniPlenkDistalizer() || wizard->isRightMiniPlenkDistalizer()) {
        const bool lowerOne = s == 28;
        tiltOnArch(M, B, M->getXrefZ(), lowerOne ? 0.5f : 1.0f, lowerOne ? point(0, -1, 0) : point(0, 1, 0));
    }

    // 5. Approach to the first contact, 6. then the side tilt.
    const float step = wizard->isLowerWorkingArch() ? -0.5f : 0.5f;
    if (lowerArchExpander())
        settleBehindLowerIncisors(M, B, P, step);
    else if (approachArch(M, B, point(0, step, 0)) && isSide(currentConfig))
        tiltOnArch(M, B, M->getXrefX(), 5.0f, M->getXrefY());
    clearOfArch(M, B, index, point(0, -step, 0));

    // 7. The working expander.
    M->need_bsphere(true);
    M->need_bbox(true);
    removeWorkingExpander();
    Object3D* working = scene->setObject(M, scene->uniqueObjectName(QStringLiteral("Expander")), false, false);
    expanderObject = working;
    if (working) {
        working->setSavedInDocument(false);
        working->setUniformColor(QColor(Qt::green));
        if (interactive) {
            setupCollisions(working, index, B);
            attachHandlers();
            showCollisionState(QString(), false);
        }
    }
    emit definitionAdded();
    if (mainWindow) mainWindow->updateDocumentState(QString(), false);
}

bool CmdRPEPositioner::mayApply(const Object3D* working) const
{
    if (!working || !wizard) return false;
    const bool inCollision = working->getUniformColor() == QColor(Qt::red);
    return !(wizard->schemeHaveOneExpander() && inCollision && !wizard->disabledSecurityChecks());
}

bool CmdRPEPositioner::placedParts(const Object3D* working, int index, PlacedParts& parts)
{
    parts = PlacedParts();
    if (!working || !working->getMesh()) return false;
    parts.body = getExpanderModelByID(index);
    if (!parts.body) return false;
    parts.connector = getExpanderConnectorByID(index);
    parts.handles = getExpanderHandlersByID(index);
    parts.supports = getExpanderSupportsByID(index);
    const Mesh* w = working->getMesh();
    const Mesh* b = parts.body;
    const xform F = placedFrame(b, w);
    for (Mesh* m : {parts.body, parts.connector, parts.handles, parts.supports})
        if (m) meshkernel::apply_xform(m, F, true, true);
    return true;
}

void CmdRPEPositioner::keepWorkInProgress(WorkerDataEM& snapshot)
{
    if (!started || !scene || !ui) return;
    Object3D* working = liveExpander();
    const int i = ui->cbExpanderSelector->currentIndex();
    if (!working || i == -1 || !mayApply(working)) return;
    PlacedParts parts;
    if (!placedParts(working, i, parts)) return;
    const QString name = getExpanderWildCard(currentConfig) + getExpanderModelNameByID(i).mid(9);
    auto keep = [&snapshot](Mesh* mesh, const QString& shell, const QColor& colour, bool visible, bool reference) {
        if (!mesh) return;
        auto o = std::make_shared<Object3D>(mesh, shell, QString(), float(colour.redF()), float(colour.greenF()),
                                            float(colour.blueF()), false);
        o->setUniformColor(colour);
        o->setVisible(visible);
        o->setReferenceModel(reference);
        snapshot.ownedObjects.push_back(std::move(o));
    };
    keep(parts.body, name, QColor(53, 231, 76), true, true);
    keep(parts.connector, getConnectorName(currentConfig), QColor(Qt::magenta), true, false);
    keep(parts.handles, getHandlersName(currentConfig), QColor(Qt::white), false, false);
    keep(parts.supports, getConnectorSupportName(currentConfig), QColor(Qt::white), false, false);
}

QStringList CmdRPEPositioner::workNotKept() const
{
    Object3D* working = const_cast<CmdRPEPositioner*>(this)->liveExpander();
    if (!started || !working || mayApply(working)) return {};
    return {tr("the expander's new position: it collides, and is kept once it is moved clear and applied")};
}

void CmdRPEPositioner::applyRPE()
{
    if (!scene || !wizard || !ui) return;
    Object3D* working = liveExpander();
    const int i = ui->cbExpanderSelector->currentIndex();
    if (!working || i == -1) return;
    const QString name = getExpanderWildCard(currentConfig) + getExpanderModelNameByID(i).mid(9);
    const bool inCollision = working->getUniformColor() == QColor(Qt::red);
    const QStringList collisions = working->getCollisionNames();
    if (!mayApply(working)) return;

    PlacedParts parts;
    if (!placedParts(working, i, parts)) return;
    working->cleanCollisionWithObjects();
    scene->removeObjectHandler(working);
    working->cleanTemporaryData();
    Mesh* body = parts.body;
    Mesh* connector = parts.connector;
    Mesh* handles = parts.handles;
    Mesh* supports = parts.supports;
    scene->removeObject(working, false);
    expanderObject = nullptr;

    // A body of this expander applied before (a redefinition of another
    // configuration left it) gives way, as its connector and handles do.
    if (Object3D* previous = getExpander(currentConfig)) scene->removeObject(previous, false);
    if (Object3D* shell = scene->setObject(body, name, false, false)) {
        shell->setUniformColor(QColor(53, 231, 76));
        shell->setCollider_name(name);
        shell->setCollisionNames(collisions);
        shell->setCollisionDetected(inCollision);
        shell->setReferenceModel(true);
        shell->setFlatShaded(true);
    }
    removeConnector(currentConfig);
    if (connector)
        if (Object3D* shell = scene->setObject(connector, getConnectorName(currentConfig), false, true)) {
            shell->setUniformColor(QColor(Qt::magenta));
            shell->setFlatShaded(true);
        }
    removeHandlers(currentConfig);
    if (handles) scene->setObject(handles, getHandlersName(currentConfig), false, true);
    if (supports) {
        scene->removeObject(getConnectorSupport(currentConfig), false);
        if (Object3D* shell = scene->setObject(supports, getConnectorSupportName(currentConfig), false, true))
            shell->setFlatShaded(true);
    }
    emit definitionAdded();
    if (mainWindow) mainWindow->updateDocumentState(QString(), false);
}
