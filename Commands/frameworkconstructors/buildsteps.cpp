// Steps shared by the banded builders: meshing, band offsets and shell, tube
// boxes and holes, connector join.
#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "EntityConstructor.h"
#include "Mesh.h"
#include "MeshBooleans.h"
#include "MeshComponents.h"
#include "MeshRemove.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "SDF/sdf_entities.h"
#include "SDF/sdf_render.h"
#include "archsolid.h"
#include "buildcomponents.h"

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

namespace {

constexpr float kConnectorSupportReach = 0.1f;  // growth of a connector support as it is joined
// Room round a TAD ring the arch keep-out leaves: the ring grown by this much.
constexpr float kRingZoneMargin = 0.3f;
// The same round the whole head for the undercut-free model: the ring, the neck
// an arm leaves it by (its reach past the ring, as tadNeck makes it) and the margin.
constexpr float kHeadZoneMargin = 1.1f + kRingZoneMargin;

template <class T>
T* reg(SDFGarbageCollector& gc, T* n)
{
    gc.append(n);
    return n;
}

}  // namespace

Mesh* meshNode(const SDF_Base& node, double c)
{
    SDF_Render render;
    return render.march_cube(node, meshkernel::dvec3(c, c, c), 0.0);
}

int removeMesherSpecks(Mesh* m, double c)
{
    if (!m || m->faces.empty()) return 0;
    std::vector<int> comps, sizes;
    meshkernel::find_comps(m, comps, sizes, false);
    if (sizes.size() < 2) return 0;
    const size_t nc = sizes.size();
    std::vector<point> lo(nc, point(1e30f, 1e30f, 1e30f)), hi(nc, point(-1e30f, -1e30f, -1e30f));
    std::vector<double> volume(nc, 0.0);
    for (size_t f = 0; f < m->faces.size(); ++f) {
        const int k = comps[f];
        if (k < 0) continue;
        const auto& F = m->faces[f];
        const point &a = m->vertices[size_t(F[0])], &b = m->vertices[size_t(F[1])], &d = m->vertices[size_t(F[2])];
        volume[size_t(k)] += double(meshkernel::dot(a, meshkernel::cross(b, d))) / 6.0;
        for (int j = 0; j < 3; ++j) {
            const point& p = m->vertices[size_t(m->faces[f][j])];
            for (int a = 0; a < 3; ++a) {
                lo[size_t(k)][a] = std::min(lo[size_t(k)][a], p[a]);
                hi[size_t(k)][a] = std::max(hi[size_t(k)][a], p[a]);
            }
        }
    }
    const float limit = float(4.0 * c);
    const double sliver = 8.0 * c * c * c;
    std::vector<char> speck(nc, 0);
    int removed = 0;
    // Component 0 is the largest: it always stays.
    for (size_t k = 1; k < nc; ++k) {
        const point e = hi[k] - lo[k];
        if ((e[0] < limit && e[1] < limit && e[2] < limit) || std::fabs(volume[k]) < sliver) {
            speck[k] = 1;
            ++removed;
        }
    }
    if (removed == 0) return 0;
    std::vector<bool> drop(m->faces.size(), false);
    for (size_t f = 0; f < m->faces.size(); ++f) drop[f] = comps[f] >= 0 && speck[size_t(comps[f])];
    meshkernel::remove_faces(m, drop);
    meshkernel::remove_unused_vertices(m);
    return removed;
}

SDF_Base* tubeNode(SDFGarbageCollector& gc, const std::vector<point>& pts, float radius)
{
    if (pts.empty()) return nullptr;
    return reg(gc, new SDF_Tube(pts, radius));
}

ArchKeepOutSurfaces archKeepOutSurfaces(const WorkerMakeFramework* w, float gap)
{
    // The undercut-free model and the arch it was made from: the first fills
    // the undercuts, but its surface runs up to a few tenths inside the arch
    // elsewhere (it is resampled), and the appliance seats on the arch.
    std::vector<Mesh*> models;
    for (Mesh* m : {w->workingArch, w->seatArch})
        if (m && !m->faces.empty() && std::find(models.begin(), models.end(), m) == models.end()) models.push_back(m);
    // The crowns point down on an upper arch after the orientation, up on a
    // lower one; a scan posed otherwise is told by where its faces look (the
    // vector area of a scan open along the gum points to its crowns).
    const auto raysFor = [w](const Mesh* m) {
        const point jaw = w->upperWorkingArch ? point(0, -1, 0) : point(0, 1, 0);
        point area(0, 0, 0);
        for (const auto& f : m->faces) {
            const point& a = m->vertices[size_t(f[0])];
            area += meshkernel::cross(m->vertices[size_t(f[1])] - a, m->vertices[size_t(f[2])] - a);
        }
        const float l = meshkernel::len(area);
        return l > 0.0f && meshkernel::dot(area, jaw) < 0.5f * l ? area / l : jaw;
    };
    ArchKeepOutSurfaces s;
    s.gap = gap;
    for (const Mesh* m : models) {
        s.surfaces.emplace_back(archScanSurface(m));
        s.rays.push_back(raysFor(m));
    }
    return s;
}

ArchKeepOutSolids makeArchKeepOutSolids(ArchKeepOutSurfaces s)
{
    ArchKeepOutSolids solids(s.surfaces.size());
    const auto make = [&](size_t i) {
        solids[i] = std::make_unique<SDF_ArchKeepOut>(std::move(s.surfaces[i]), s.rays[i], s.gap);
    };
    if (solids.size() == 2)
        runTogether([&] { make(0); }, [&] { make(1); });
    else
        for (size_t i = 0; i < solids.size(); ++i) make(i);
    return solids;
}

SDF_Base* archKeepOut(SDFGarbageCollector& gc, ArchKeepOutSolids solids, const WorkerMakeFramework* rings)
{
    if (solids.empty()) return nullptr;
    if (!rings) {
        if (solids.size() == 1) return reg(gc, solids.front().release());
        auto* u = reg(gc, new SDF_union());
        for (auto& s : solids) u->addSDF(*reg(gc, s.release()));
        return u;
    }
    // Not round the TAD rings: a ring sits on its screw's head, which the scan
    // shows as a bump of the arch. The arch update cuts a hole round each screw
    // wider than the ring; the undercut-free model fills the side of that hole
    // that leans over against the way the appliance goes on, right where the
    // arms leave the ring: that model is not kept out of round the whole head
    // (the ring and the neck an arm leaves it by), the scan still is.
    const auto zonesOf = [&](float margin) {
        auto* zones = reg(gc, new SDF_union());
        for (const std::vector<Mesh*>* meshes : {&rings->tadArmMeshes, &rings->roundedTadArmMeshes}) {
            SDF_union* z = tadRingZones(gc, *meshes, rings->ringData, rings->ringType, rings->ringExternalRadius,
                                        rings->ringThickness, margin, kRingZoneMargin);
            if (z->isValid()) zones->addSDF(*z);
        }
        return zones;
    };
    // The solids come in the order archKeepOutSurfaces makes them: the
    // undercut-free model first unless it is the scan itself or missing.
    const bool firstIsUndercutFree = rings->workingArch && rings->workingArch != rings->seatArch;
    auto* keepOut = reg(gc, new SDF_union());
    for (size_t i = 0; i < solids.size(); ++i) {
        SDF_Base* solid = reg(gc, solids[i].release());
        SDF_union* zones = zonesOf(i == 0 && firstIsUndercutFree ? kHeadZoneMargin : kRingZoneMargin);
        keepOut->addSDF(zones->isValid() ? *reg(gc, new SDF_difference(*solid, *zones)) : *solid);
    }
    return keepOut;
}

SDF_Base* sharedArchKeepOut(SDFGarbageCollector& gc, const ArchKeepOutSolids& solids)
{
    if (solids.empty()) return nullptr;
    if (solids.size() == 1) return solids.front().get();
    auto* u = reg(gc, new SDF_union());
    for (const auto& s : solids) u->addSDF(*s);
    return u;
}

SDF_Base* archKeepOut(SDFGarbageCollector& gc, const WorkerMakeFramework* w, float gap)
{
    return archKeepOut(gc, makeArchKeepOutSolids(archKeepOutSurfaces(w, gap)), w);
}

SDF_Base* outsideArch(SDFGarbageCollector& gc, SDF_Base* node, SDF_Base* keepOut)
{
    if (!node || !keepOut) return node;
    return reg(gc, new SDF_difference(*node, *keepOut));
}

BandOffsets makeBandOffsets(std::vector<BandMesh>& bands, const WorkerMakeFramework* w)
{
    std::vector<Mesh*> meshes;
    std::vector<bool> isBand;
    for (int idx : {0, 2, 1, 3}) {
        for (BandMesh& b : bands) {
            if (!b.mesh || selectionIndexOfName(b.name) != idx) continue;
            meshes.push_back(b.mesh);
            isBand.push_back(idx < 2);
            break;
        }
    }
    BandOffsets offsets(meshes.size());
    runEach(meshes.size(), [&](size_t i) {
        offsets[i] = std::make_unique<SDF_OffsetCustom>(
            meshes[i], isBand[i] ? w->bandExternalOffset : w->extensionExternalOffset,
            isBand[i] ? w->bandInternalOffset : w->extensionInternalOffset);
    });
    return offsets;
}

void addBandOffsets(SDF_union& u, SDFGarbageCollector& gc, BandOffsets offsets)
{
    for (auto& o : offsets) u.addSDF(*reg(gc, o.release()));
}

SDF_Base* bandShell(SDF_Base& u, SDFGarbageCollector& gc, const WorkerMakeFramework* w)
{
    auto* surf = reg(gc, new SDF_SurfDist(w->workingArch, w->workingArchTree, w->bandInternalOffset));
    surf->setDomainAs(u.getDomain());
    return reg(gc, new SDF_difference(u, *surf));
}

void addTubeBoxes(SDF_union& u, SDFGarbageCollector& gc, const WorkerMakeFramework* w)
{
    for (size_t i = 0; i < w->tubeFrames.size(); ++i) {
        const float s = i < w->tubeSides.size() ? w->tubeSides[i] : 1.0f;
        u.addSDF(*reg(gc, new SDF_Box_rounded_Oriented(point(s, 0, 0),
                                                       point(w->tubeWidth, w->tubeHeight, w->tubeLength),
                                                       w->tubeFilletRadius, w->tubeFrames[i])));
    }
}

void cutTubeHoles(WorkerMakeFramework* w)
{
    if (!w->frameWork || w->tubeFrames.empty() || w->tubeHoleWidth == 0.0f) return;
    EntityConstructor ec;
    auto* holes = new Mesh;
    for (size_t i = 0; i < w->tubeFrames.size(); ++i) {
        const float s = i < w->tubeSides.size() ? w->tubeSides[i] : 1.0f;
        Mesh* solid;
        xform S;
        if (w->tubeHoleHeight != 0.0f) {
            solid = ec.make_cube(20);
            S = xform::scaling(w->tubeHoleWidth / 2.0, w->tubeHoleHeight / 2.0, w->tubeHoleLength / 2.0 + 0.5);
        } else {
            solid = ec.make_ccyl(20, 20, w->tubeHoleWidth / 2.0f);
            S = xform::scaling(1.0, 1.0, w->tubeHoleLength / 2.0 + 0.5);
        }
        if (!solid) continue;
        const xform place = w->tubeFrames[i] * xform::translation(double(s), 0.0, 0.0) * S;
        meshkernel::apply_xform(solid, place, true, true);
        meshkernel::catMeshes(holes, solid, true);
    }
    Mesh* cut = booleanToNewMesh(meshkernel::BOOL_DIFFERENCE, w->frameWork, holes);
    delete holes;
    // A failed cut keeps the framework rather than losing it, and says so.
    if (cut->faces.empty()) {
        delete cut;
        w->problems << QStringLiteral("The holes of the tubes could not be cut");
        return;
    }
    delete w->frameWork;
    w->frameWork = cut;
}

Mesh* connectorSeatBoxes(const WorkerMakeFramework* w)
{
    if (w->connectors.empty() || isK3349Scheme(w->scheme) || !w->tadArmMeshes.empty()) return nullptr;
    return makeConnectorBoxes(w->connectors, w->expanderSchemes, w->expanderBoxFlags, 0.02f, -1.0f);
}

Mesh* joinConnectors(Mesh* M, WorkerMakeFramework* w, bool keepClusters, Mesh* seatBoxes)
{
    if (!M) return M;
    if (w->connectors.empty()) {
        if (keepClusters && w->scheme != 21 && w->scheme != 22) meshkernel::keepLargerClusters(M, 200);
        return M;
    }
    std::unique_ptr<Mesh> made;
    Mesh* boxes = seatBoxes;
    if (!boxes) {
        made.reset(connectorSeatBoxes(w));
        boxes = made.get();
    }
    if (boxes && !boxes->faces.empty()) {
        Mesh* cut = booleanToNewMesh(meshkernel::BOOL_DIFFERENCE, M, boxes);
        if (!cut->faces.empty()) {
            delete M;
            M = cut;
        } else {
            delete cut;
            w->problems << QStringLiteral("The seats of the expander connectors could not be cut");
        }
    }
    auto* C = new Mesh;
    for (const Object3D* o : w->connectors)
        if (o && o->mesh && !o->mesh->faces.empty()) {
            auto* copy = new Mesh(o->mesh, false, false);
            meshkernel::catMeshes(C, copy, true);
        }
    // A connector support is placed against its connector with a hairline gap
    // between them (a few hundredths of a millimetre): joined as it is, it would
    // stay a separate piece of the appliance. It is joined grown by a tenth of a
    // millimetre, which closes the gap and holds the support itself; after the
    // connectors, as the grown support overlaps its connector.
    auto* S = new Mesh;
    for (const Object3D* o : w->connectorSupports)
        if (o && o->mesh && !o->mesh->faces.empty() && isClosedManifold(o->mesh)) {
            auto* copy = new Mesh(o->mesh, false, false);
            meshkernel::orientOutward(copy);
            meshkernel::offset(copy, kConnectorSupportReach);
            meshkernel::catMeshes(S, copy, true);
        }
    for (Mesh* parts : {C, S}) {
        if (parts->faces.empty()) continue;
        Mesh* joined = booleanToNewMesh(meshkernel::BOOL_UNION, M, parts);
        if (!joined->faces.empty()) {
            delete M;
            M = joined;
        } else {
            delete joined;
            if (parts == C)
                w->problems << QStringLiteral("The expander connectors could not be joined");
            else
                w->problems << QStringLiteral(QT_TRANSLATE_NOOP(
                    "FrameworkBuilders", "The supports of the expander connectors could not be joined"));
        }
    }
    delete C;
    delete S;
    if (keepClusters && w->scheme != 21 && w->scheme != 22) meshkernel::keepLargerClusters(M, 200);
    return M;
}
