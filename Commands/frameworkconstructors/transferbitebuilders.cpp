// Transfer bites: the bite solid minus the working arch offset by 0.1 (its
// undercuts blocked), with the cut volumes of the bonded parts removed.
//
// The blocked arch is rebuilt from points: its surface runs a little inside the
// scanned arch in places, and where its mesher leaves a slit open from the border
// (between two crowns, under their contact) the rays pass and the arch under the
// slit counts as outside. The bite therefore keeps clear of the arch as scanned
// too, by the same offset: the union of both solids is taken out of the bite.
//
// The working arch is usually an open scan surface, seen without undercuts from its
// crowns. As a solid it is everything on the far side of that surface: a point
// belongs to it when the ray from it toward the crowns crosses the surface an odd
// number of times, and its distance is the distance to the surface. The surface is
// kept exactly as scanned (no trimming, no base), its small gaps filled; the only place
// where that field is not a distance is the curtain above the scan's border, where
// the mesher evaluates cell by cell. A closed arch keeps its exact signed distance.
// The bite is meshed with its surface vertices on the exact zero set of the field,
// so none of them comes closer to the arch than the offset. Every boolean that
// fails is reported and leaves no result: a bite is never returned uncut or as
// overlapping shells.
#include <QCoreApplication>
#include <memory>

#include "Mesh.h"
#include "MeshBooleans.h"
#include "MeshComponents.h"
#include "MeshTransforms.h"
#include "HoleFiller.h"
#include "ModelBase.h"
#include "Object3D.h"
#include "SDF/sdf_entities.h"
#include "SDF/sdf_render.h"
#include "meshDistance.h"
#include "rt/basicraytracing.h"
#include "TimeMeasure.h"
#include "buildcomponents.h"
#include "cleaner.h"
#include "frameworkbuilders.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

constexpr float kArchOffset = 0.1f;   // clearance of the bite from the arch
constexpr float kBlend = 2.0f;        // blend radius of the smooth difference
constexpr float kBiteDomainPad = 0.2f;
constexpr int kLargestGap = 30;      // border vertices of the largest scan gap closed

template <class T>
T* reg(SDFGarbageCollector& gc, T* n)
{
    gc.append(n);
    return n;
}

bool hasMesh(const Object3D* o) { return o && o->mesh && !o->mesh->faces.empty(); }

// Area-weighted mean face normal (not normalised).
point meanNormal(const Mesh* m)
{
    double s[3] = {0, 0, 0};
    for (const auto& f : m->faces) {
        const point n = meshkernel::cross(m->vertices[size_t(f[1])] - m->vertices[size_t(f[0])],
                                          m->vertices[size_t(f[2])] - m->vertices[size_t(f[0])]);
        for (int k = 0; k < 3; ++k) s[k] += n[k];
    }
    return point(float(s[0]), float(s[1]), float(s[2]));
}

// The solid behind an open scan surface seen from its crowns, offset: signed
// distance to the surface, negative where the ray toward the crowns crosses it an
// odd number of times (see the file comment).
class ArchSideDist : public SDF_Base {
public:
    ArchSideDist(Mesh* surface, const point& crowns, float offset, const SDF_Rect3& reach)
        : distance(surface, false), rays(surface), crowns(crowns), offset(offset)
    {
        // The border of the surface seen along the crowns' direction (that
        // coordinate dropped), with the height of each border point away from it.
        std::vector<int> loop;
        const meshkernel::HoleFiller holes(surface);
        for (int i = 0; i < holes.getHolesNumber(); ++i) {
            if (!holes.getHole(i, loop)) continue;
            for (size_t k = 0; k < loop.size(); ++k) {
                const point& a = surface->vertices[size_t(loop[k])];
                const point& b = surface->vertices[size_t(loop[(k + 1) % loop.size()])];
                borderStep = std::max(borderStep, meshkernel::dist(a, b));
                const float h = meshkernel::dot(a, crowns);
                border.push_back(a - crowns * h);
                borderHeight.push_back(-h);
            }
        }
        if (!border.empty()) borderTree = std::make_unique<meshkernel::KDtree>(border);
        domain = reach;
    }
    double eval(const meshkernel::dvec3& p) const override
    {
        if (isOutside(p)) return 1.0;
        const point q = point(float(p[0]), float(p[1]), float(p[2]));
        const double d = double(distance.getUnsignedDistanceFrom(q));
        return (inside(q) ? -d : d) - double(offset);
    }
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override
    {
        return boundsInDomain(lo, hi, 1.0, [this](const meshkernel::dvec3& l, const meshkernel::dvec3& h) {
            meshkernel::dvec3 c;
            double r;
            sdf_detail::boxCentre(l, h, c, r);
            const point q = point(float(c[0]), float(c[1]), float(c[2]));
            const double d = double(distance.getUnsignedDistanceFrom(q));
            const double e = r + 1e-5 * (1.0 + d + meshkernel::len(c));
            // Neither the surface nor the curtain above its border crosses the
            // box: one side throughout, the distance within e of the centre's.
            if (!(d > e) || nearCurtain(q, float(e))) return SDF_Range::all();
            const double s = inside(q) ? -1.0 : 1.0;
            return SDF_Range{s * d - e - double(offset), s * d + e - double(offset)};
        });
    }

private:
    bool inside(const point& q) const { return rays.inside(q, crowns) < 0; }
    // Whether the curtain that rises from some border point away from the crowns
    // may come within reach of q.
    bool nearCurtain(const point& q, float reach) const
    {
        if (!borderTree) return false;
        const float h = meshkernel::dot(q, crowns);
        std::vector<const float*> near;
        borderTree->find_n_closest_to_pt(near, q - crowns * h, reach + borderStep);
        for (const float* b : near) {
            const size_t i = size_t((b - &border[0][0]) / 3);
            if (-h + reach >= borderHeight[i]) return true;
        }
        return false;
    }

    const meshkernel::meshDistance distance;
    const meshkernel::rtEmbree rays;
    point crowns;
    float offset;
    std::vector<point> border;
    std::vector<float> borderHeight;
    float borderStep = 0.0f;
    std::unique_ptr<meshkernel::KDtree> borderTree;
};

// A closed arch made of several shells (crowns modelled one by one, which may
// overlap their neighbours) as one surface: their union, the shells that meet no
// other left as they are. Where two shells overlap, the faces of one lie inside
// the other and the distance to them has the wrong sign, which leaves the mesher
// a field with a false surface inside the arch and the bite with open seams.
// Null when nothing overlaps or the union fails (the arch is then used as it is).
Mesh* unionOfShells(Mesh* m)
{
    std::vector<int> comps, sizes;
    meshkernel::find_comps(m, comps, sizes);
    if (sizes.size() < 2) return nullptr;
    std::vector<Mesh*> shells(sizes.size());
    std::vector<meshkernel::box> boxes(sizes.size());
    for (size_t c = 0; c < sizes.size(); ++c) {
        shells[c] = new Mesh(m, false, false);
        meshkernel::select_comp(shells[c], comps, int(c));
        shells[c]->need_bbox(true);
        boxes[c] = shells[c]->bbox;
    }
    // Shells whose boxes meet another's are joined; the others are added as they are.
    std::vector<Mesh*> meeting, apart;
    for (size_t a = 0; a < shells.size(); ++a) {
        bool meets = false;
        for (size_t b = 0; b < shells.size() && !meets; ++b) {
            if (a == b) continue;
            bool overlap = true;
            for (int k = 0; k < 3; ++k)
                overlap = overlap && boxes[a].min[k] <= boxes[b].max[k] && boxes[b].min[k] <= boxes[a].max[k];
            meets = overlap;
        }
        (meets ? meeting : apart).push_back(shells[a]);
    }
    Mesh* joined = meeting.size() > 1 ? unionOfCuts(meeting) : nullptr;
    const bool sound = joined && isClosedManifold(joined);
    if (sound) meshkernel::catMeshes(joined, apart, false);
    for (Mesh* s : shells) delete s;
    if (!sound) {
        delete joined;
        return nullptr;
    }
    return joined;
}

// The working arch for its field (a new mesh): a closed one outward-oriented, an
// open scan with its small gaps filled; the unit
// direction toward its crowns: along the mean face normal, on the side away from
// the scan's outer border (the cut at the gum, where the undercut-free surface
// hangs its skirt), whichever way the faces are wound.
Mesh* archSurface(Mesh* arch, point& crowns)
{
    auto* m = new Mesh(arch, false, false);
    crowns = meshkernel::normalized(meanNormal(m));
    {
        const meshkernel::HoleFiller holes(m);
        const int outer = meshkernel::outerBorderLoop(holes, m);
        std::vector<int> loop;
        if (outer >= 0 && holes.getHole(outer, loop) && !loop.empty()) {
            double all = 0.0, rim = 0.0;
            for (const point& v : m->vertices) all += double(meshkernel::dot(v, crowns));
            for (int v : loop) rim += double(meshkernel::dot(m->vertices[size_t(v)], crowns));
            if (all / double(m->vertices.size()) < rim / double(loop.size())) crowns = -crowns;
        }
    }
    if (isClosedManifold(m)) {
        meshkernel::orientOutward(m);
        if (Mesh* joined = unionOfShells(m)) {
            delete m;
            m = joined;
        }
    } else {
        // Small gaps of the scan are closed, so that no ray slips through them; a
        // large opening is left as it is (a patch across it could cut through a
        // crown and turn the side of everything above it).
        meshkernel::HoleFiller holes(m);
        const int outer = meshkernel::outerBorderLoop(holes, m);
        std::vector<bool> gaps(size_t(std::max(holes.getHolesNumber(), 0)), false);
        bool any = false;
        for (int i = 0; i < holes.getHolesNumber(); ++i)
            if (i != outer && holes.getHoleSize(i) <= kLargestGap) any = gaps[size_t(i)] = true;
        if (any) holes.fillByHoleSelection(gaps, true, true);
    }
    m->need_normals(true);
    m->need_adjacentfaces(true);
    return m;
}

// The bite solid minus the blocked arch R, its largest piece; null with a problem
// when nothing can be built.
Mesh* biteOf(SDFGarbageCollector& gc, Object3D* bite, SDF_Base& arch, double cell, QStringList& problems)
{
    if (!isClosedManifold(bite->mesh)) {
        problems << QStringLiteral(QT_TRANSLATE_NOOP("TransferBite", "The bite solid is not closed."));
        return nullptr;
    }
    // The solid's distance is signed by its faces' winding: a solid wound inward
    // (as a swept definition can be, by the direction of its curve) is taken
    // turned outward, or its field would be the space around it.
    Mesh* solid = bite->mesh;
    std::unique_ptr<Mesh> outward = meshkernel::outwardCopy(solid);
    if (outward) solid = outward.get();
    solid->need_adjacentfaces(true);
    auto* S = reg(gc, new SDF_SurfClosedDist(solid, bite->getKdTree(), 0.0f));
    S->domainEnlarge(double(kBiteDomainPad));
    SDF_Render render;
    render.setVertexRefinement(true);
    Mesh* m = render.march_cube(*reg(gc, new SDF_difference_rounded(*S, arch, kBlend)), meshkernel::dvec3(cell, cell, cell),
                                0.0);
    if (m) meshkernel::keepLargerCluster(m);
    if (!m || m->faces.empty()) {
        delete m;
        problems << QStringLiteral(QT_TRANSLATE_NOOP("TransferBite", "The bite solid does not reach past the arch."));
        return nullptr;
    }
    return m;
}

// The boolean's result with the crossing points the kit rounds onto one position
// made one vertex (the faces they collapse go).
Mesh* booleanWelded(int op, Mesh* a, Mesh* b)
{
    return meshkernel::weldMesh(booleanToNewMesh(op, a, b), false, false, 1e-6f);
}

// m minus the cuts (m is consumed); null with a problem when the boolean fails.
Mesh* cutBite(Mesh* m, Mesh* cuts, QStringList& problems)
{
    if (!m || !cuts) return m;
    Mesh* r = booleanWelded(meshkernel::BOOL_DIFFERENCE, m, cuts);
    delete m;
    if (r->faces.empty()) {
        delete r;
        problems << QStringLiteral(QT_TRANSLATE_NOOP("TransferBite", "The holes of the brackets could not be cut."));
        return nullptr;
    }
    meshkernel::keepLargerCluster(r);
    if (!isClosedManifold(r)) {
        delete r;
        problems << QStringLiteral(QT_TRANSLATE_NOOP("TransferBite", "The holes of the brackets could not be cut."));
        return nullptr;
    }
    return r;
}

// The blocked arch as a field: its signed distance minus the offset, over a box
// that holds the bite solids too.
SDF_Base* archDistance(SDFGarbageCollector& gc, Mesh* surface, const point& crowns, const meshkernel::KDtree* tree,
                       const std::vector<Object3D*>& bites)
{
    if (isClosedManifold(surface)) {
        auto* d = reg(gc, new SDF_SurfClosedDist(surface, tree, kArchOffset));
        return reg(gc, new SDF_Round(*d, kArchOffset));
    }
    surface->need_bbox(true);
    meshkernel::box reach = surface->bbox;
    for (Object3D* b : bites)
        if (b && b->mesh) {
            b->mesh->need_bbox(true);
            reach += b->mesh->bbox.min;
            reach += b->mesh->bbox.max;
        }
    const double pad = 1.0 + double(kBlend);
    const SDF_Rect3 box{meshkernel::dvec3(reach.min[0] - pad, reach.min[1] - pad, reach.min[2] - pad),
                        meshkernel::dvec3(reach.max[0] - reach.min[0] + 2 * pad, reach.max[1] - reach.min[1] + 2 * pad,
                                          reach.max[2] - reach.min[2] + 2 * pad)};
    return reg(gc, new ArchSideDist(surface, crowns, kArchOffset, box));
}

// The solids the bite keeps clear of: the blocked arch and, when given and
// another mesh, the arch as scanned; each surface is prepared once and kept
// here while the fields are evaluated.
class KeepOut {
public:
    KeepOut(Mesh* blocked, Mesh* seat, const std::vector<Object3D*>& bites)
    {
        add(blocked, bites);
        if (seat && seat != blocked && !seat->faces.empty()) add(seat, bites);
        if (fields.size() == 1) {
            field = fields.front();
            return;
        }
        auto* u = reg(gc, new SDF_union());
        for (SDF_Base* f : fields) u->addSDF(*f);
        field = u;
    }
    SDF_Base& operator*() const { return *field; }

private:
    void add(Mesh* arch, const std::vector<Object3D*>& bites)
    {
        point crowns;
        surfaces.emplace_back(archSurface(arch, crowns));
        trees.push_back(std::make_unique<meshkernel::KDtree>(surfaces.back()->vertices));
        fields.push_back(archDistance(gc, surfaces.back().get(), crowns, trees.back().get(), bites));
    }
    std::vector<std::unique_ptr<Mesh>> surfaces;
    std::vector<std::unique_ptr<meshkernel::KDtree>> trees;
    std::vector<SDF_Base*> fields;
    SDF_Base* field = nullptr;

public:
    // Declared last: its fields go before the surfaces they read.
    SDFGarbageCollector gc;
};

}  // namespace

Mesh* unionOfCuts(const std::vector<Mesh*>& cuts, QStringList* problems)
{
    Mesh* acc = nullptr;
    for (Mesh* c : cuts) {
        if (!c || c->faces.empty()) continue;
        if (!acc) {
            acc = new Mesh(c, false, false);
            continue;
        }
        Mesh* next = booleanWelded(meshkernel::BOOL_UNION, acc, c);
        delete acc;
        if (next->faces.empty()) {
            delete next;
            if (problems)
                *problems << QStringLiteral(QT_TRANSLATE_NOOP("TransferBite",
                                                             "The cut volumes of the brackets could not be joined."));
            return nullptr;
        }
        acc = next;
    }
    return acc;
}

WorkerMakeTransferBite* workerTransferBite(WorkerMakeTransferBite* w)
{
    TimeMeasure tm;
    w->bite = nullptr;
    if (!hasMesh(w->workingArchObject) || !hasMesh(w->biteDefinition)) {
        w->problems << QStringLiteral(QT_TRANSLATE_NOOP("TransferBite", "The working arch or the bite solid is missing."));
        return w;
    }
    {
        KeepOut arch(w->workingArchObject->mesh, w->seatArch, {w->biteDefinition});
        w->bite = biteOf(arch.gc, w->biteDefinition, *arch, w->cellSize, w->problems);
    }
    if (w->bite && !w->cutMeshes.empty()) {
        std::unique_ptr<Mesh> C(unionOfCuts(w->cutMeshes, &w->problems));
        if (C)
            w->bite = cutBite(w->bite, C.get(), w->problems);
        else {
            delete w->bite;
            w->bite = nullptr;
        }
    }
    tm.notify("-> workerTransferBite build time", true);
    return w;
}

WorkerMakeDigitalDistalizerTransferBite* workerDigitalDistalizerTransferBite(WorkerMakeDigitalDistalizerTransferBite* w)
{
    TimeMeasure tm;
    w->leftResult = w->rightResult = nullptr;
    if (!hasMesh(w->workingArchObject)) {
        w->problems << QStringLiteral(QT_TRANSLATE_NOOP("TransferBite", "The working arch or the bite solid is missing."));
        return w;
    }
    {
        KeepOut arch(w->workingArchObject->mesh, w->seatArch, {w->leftBite, w->rightBite});
        if (hasMesh(w->leftBite)) w->leftResult = biteOf(arch.gc, w->leftBite, *arch, w->cellSize, w->problems);
        if (hasMesh(w->rightBite)) w->rightResult = biteOf(arch.gc, w->rightBite, *arch, w->cellSize, w->problems);
    }
    if (!w->cutMeshes.empty() && (w->leftResult || w->rightResult)) {
        std::unique_ptr<Mesh> C(unionOfCuts(w->cutMeshes, &w->problems));
        for (Mesh** result : {&w->leftResult, &w->rightResult}) {
            if (C) {
                *result = cutBite(*result, C.get(), w->problems);
            } else {
                delete *result;
                *result = nullptr;
            }
        }
    }
    tm.notify("-> workerDigitalDistalizerTransferBite build time", true);
    return w;
}
