// The face-mask builder.
#include "frameworkbuilders.h"

#include <QCoreApplication>
#include <algorithm>
#include <memory>
#include <set>

#include "EntityConstructor.h"
#include "HoleFiller.h"
#include "KDtree.h"
#include "Mesh.h"
#include "MeshBooleans.h"
#include "MeshComponents.h"
#include "MeshPCA.h"
#include "MeshRemove.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "Octree.h"
#include "TimeMeasure.h"
#include "biharmonicdeformer.h"
#include "buildcomponents.h"
#include "cleaner.h"
#include "lmsmooth.h"
#include "rt/basicraytracing.h"

using meshkernel::KDtree;
using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::rtCore;

namespace {

constexpr float kSeatRadius = 6.25f;

bool hasMesh(const Object3D* o) { return o && o->getMesh() && !o->getMesh()->faces.empty(); }

void invalidateBounds(Mesh* m)
{
    m->bbox.valid = false;
    m->bsphere.valid = false;
}

// The boolean's pieces in one new mesh, or null when the kit refused it. An open
// operand goes by the route that resolves the crossings first.
Mesh* boolean(int op, Mesh* a, Mesh* b, bool withTrees)
{
    std::unique_ptr<KDtree> ka, kb;
    if (withTrees || !a->isClosed() || !b->isClosed()) {
        ka = std::make_unique<KDtree>(a->vertices);
        kb = std::make_unique<KDtree>(b->vertices);
    }
    std::vector<Mesh*> parts = meshkernel::booleanMeshes(op, a, ka.get(), b, kb.get());
    if (parts.empty()) return nullptr;
    auto* out = new Mesh;
    meshkernel::catMeshes(out, parts, true);
    // Crossing points the kit rounds onto one position become one vertex, and
    // the faces they collapse go.
    return meshkernel::weldMesh(out, false, false, 1e-6f);
}

// Orients every face like its neighbours and the whole outward.
void orientAsOneOutward(Mesh* m)
{
    meshkernel::orient(m);
    meshkernel::orientOutward(m);
    m->flags.clear();
    m->need_normals(true);
}

// Drops every vertex along -d onto the surface of rays (from 20 mm out); a vertex
// whose ray misses stays where it is.
void dropOnto(Mesh* m, rtCore* rays, const point& d, const std::vector<bool>* only = nullptr, float stopShort = 0.0f,
              float from = 20.0f)
{
    for (size_t i = 0; i < m->vertices.size(); ++i) {
        if (only && !(*only)[i]) continue;
        point& v = m->vertices[i];
        const point start = v + d * from;
        if (!rays->hit(start, -d, 1e-6f, 1e30f, true)) continue;
        v = start - d * (rays->getDistance() - stopShort);
    }
    invalidateBounds(m);
}

// Winds an open part (a shell whose rim is its only border) so that it faces
// outward: the volume it encloses with a fan across each border edge decides.
void turnOpenOutward(Mesh* m)
{
    if (!m || m->faces.empty()) return;
    std::set<std::pair<int, int>> edges;
    for (const auto& f : m->faces)
        for (int k = 0; k < 3; ++k) edges.insert({f[k], f[(k + 1) % 3]});
    std::vector<std::pair<int, int>> border;
    for (const auto& e : edges)
        if (!edges.count({e.second, e.first})) border.push_back(e);
    if (border.empty()) {
        meshkernel::orientOutward(m);
        return;
    }
    double c[3] = {0, 0, 0};
    for (const auto& e : border)
        for (int k = 0; k < 3; ++k) c[k] += double(m->vertices[size_t(e.first)][k]) / double(border.size());
    Mesh closed(m, false, false);
    const int centre = int(closed.vertices.size());
    closed.vertices.emplace_back(float(c[0]), float(c[1]), float(c[2]));
    for (const auto& e : border) closed.faces.emplace_back(e.second, e.first, centre);
    if (meshkernel::signedVolume(&closed) < 0.0) m->flip();
}

// Brings the rim of an open part along -d to `stopShort` from the surface of rays
// by stretching the part, not by moving the rim alone (which folds the faces next
// to it over the part when the rim travels far): every vertex moves along -d by
// the rim's drop, interpolated across d from the rim vertices, times a weight
// that is 1 up to the rim's height and falls linearly to 0 at the part's top. A
// rim vertex whose ray misses keeps its place.
void stretchRimOnto(Mesh* m, rtCore* rays, const point& d, float stopShort)
{
    m->need_neighbors();
    m->need_adjacentfaces();
    std::vector<point> rimPlan;
    std::vector<float> rimDrop;
    float rimTop = -1e30f, top = -1e30f;
    for (size_t i = 0; i < m->vertices.size(); ++i) {
        const point& v = m->vertices[i];
        top = std::max(top, meshkernel::dot(v, d));
        if (!m->is_bdy(int(i))) continue;
        rimTop = std::max(rimTop, meshkernel::dot(v, d));
        float drop = 0.0f;
        if (rays->hit(v, -d, 1e-6f, 1e30f, true)) drop = rays->getDistance() - stopShort;
        rimPlan.push_back(v - d * meshkernel::dot(v, d));
        rimDrop.push_back(drop);
    }
    if (rimPlan.empty()) return;
    const float span = top - rimTop;
    const long n = long(m->vertices.size());
#pragma omp parallel for schedule(static)
    for (long i = 0; i < n; ++i) {
        point& v = m->vertices[size_t(i)];
        const float h = meshkernel::dot(v, d);
        const float weight = h <= rimTop || !(span > 0.0f) ? (h <= rimTop ? 1.0f : 0.0f) : std::max(0.0f, (top - h) / span);
        if (weight <= 0.0f) continue;
        const point plan = v - d * h;
        double sum = 0.0, weights = 0.0;
        bool exact = false;
        for (size_t r = 0; r < rimPlan.size() && !exact; ++r) {
            const double q = double(meshkernel::dist2(plan, rimPlan[r]));
            if (q < 1e-12) {
                sum = double(rimDrop[r]);
                weights = 1.0;
                exact = true;
            } else {
                sum += double(rimDrop[r]) / q;
                weights += 1.0 / q;
            }
        }
        v -= d * float(sum / weights * double(weight));
    }
    invalidateBounds(m);
}

}  // namespace

namespace facemask {

bool removeSelfIntersections(Mesh* m)
{
    if (!m || m->faces.empty()) return false;
    m->need_bsphere(true);
    const float r = m->bsphere.r;
    int crossing = 0;
    {
        meshkernel::Octree tree(m, m->bsphere.center, r, r / 30.0f);
        tree.build();
        crossing = tree.checkSelfIntersections();
    }
    if (crossing > 0) {
        std::vector<bool> drop(m->faces.size(), false);
        for (size_t f = 0; f < m->faces.size() && f < m->selectionFaces.size(); ++f) drop[f] = m->selectionFaces[f];
        meshkernel::remove_faces(m, drop);
        meshkernel::remove_unused_vertices(m);
        meshkernel::cleanAllSingularVertices(m);
        meshkernel::keepLargerCluster(m);
    }
    m->selectionFaces.clear();
    invalidateBounds(m);
    return crossing > 0;
}

Mesh* makeOffsetFace(Mesh* face, float offset)
{
    auto* m = new Mesh(face, false, false);
    m->need_normals();
    for (size_t i = 0; i < m->vertices.size(); ++i) m->vertices[i] += m->normals[i] * offset;
    invalidateBounds(m);
    int holesBefore = 0;
    {
        const meshkernel::HoleFiller holes(m);
        holesBefore = holes.getHolesNumber();
    }
    bool crossed = removeSelfIntersections(m);
    for (int round = 0; round < 5; ++round) {
        if (!crossed) {
            meshkernel::HoleFiller holes(m);
            if (holes.getHolesNumber() < 2) break;
            const int largest = holesBefore > 0 ? 50 : int(m->vertices.size());
            if (!holes.fillByHoleSize(largest, true, true)) break;
        }
        crossed = removeSelfIntersections(m);
    }
    m->need_normals(true);
    return m;
}

Mesh* buildSupports(bool front, Mesh* shape, Mesh* support, Mesh* face, rtCore* faceRays, float thickness, Mesh* holer,
                    QStringList& problems)
{
    auto* empty = new Mesh;
    if (!shape || shape->faces.empty() || !support || !faceRays) return empty;
    if (!front && !holer) return empty;
    const point d = meshkernel::normalized(shape->getXrefZ());

    // 1, 2. The patch dropped onto the offset face, and its copy `thickness` out.
    std::unique_ptr<Mesh> inner(new Mesh(shape, false, false));
    dropOnto(inner.get(), faceRays, d);
    std::unique_ptr<Mesh> outer(new Mesh(inner.get(), false, false));
    for (point& v : outer->vertices) v += d * thickness;
    invalidateBounds(outer.get());

    if (!front) {
        // 3. A flat seat of radius 6.25 mm lifted to the foot of the chin part.
        const point o = support->getXrefO();
        rtCore outerRays(outer.get());
        if (outerRays.hit(o, -d, 0.0f, 1e30f, false)) {
            const point p = o - d * outerRays.getDistance();
            const long n = long(outer->vertices.size());
            std::vector<int> labels(size_t(n), -1);
            outer->need_neighbors();
            outer->need_adjacentfaces();
#pragma omp parallel for schedule(static)
            for (long i = 0; i < n; ++i)
                if (outer->is_bdy(int(i))) labels[size_t(i)] = 0;
            const KDtree tree(outer->vertices);
            std::vector<const float*> near;
            tree.find_n_closest_to_pt(near, p, kSeatRadius);
            std::vector<int> seat;
            for (const float* q : near) {
                const int i = int((q - &outer->vertices[0][0]) / 3);
                labels[size_t(i)] = 1;
                point& v = outer->vertices[size_t(i)];
                v -= d * meshkernel::dot(v - p, d);
                seat.push_back(i);
            }
            meshkernel::BiharmonicDeformer deformer(outer.get());
            if (deformer.initHandlersMap(labels)) {
                for (int i : seat) deformer.updateHandlerPoint(i, outer->vertices[size_t(i)] + (o - p));
                deformer.Run(2, true, true);
            }
        }
    } else {
        // 4. The front pad is smoothed.
        meshkernel::lmsmooth(outer.get(), 5, false, false, true, false, false, 3, 1.0f);
    }

    // 5, 6. The side wall between the two rims, and the three closed into a pad.
    std::vector<int> loop;
    {
        const meshkernel::HoleFiller holes(inner.get());
        holes.getHole(0, loop);
    }
    if (loop.size() < 3) {
        problems << QStringLiteral(QT_TRANSLATE_NOOP("FaceMask", "A support outline has no border."));
        return empty;
    }
    std::vector<point> A, B;
    for (int v : loop) {
        A.push_back(inner->vertices[size_t(v)]);
        B.push_back(outer->vertices[size_t(v)]);
    }
    const EntityConstructor ec;
    Mesh* wall = ec.make2CurvesRibbon(A, B, true, 1);
    inner->flip();
    auto* pad = new Mesh;
    meshkernel::catMeshes(pad, inner.release(), true);
    meshkernel::catMeshes(pad, outer.release(), true);
    if (wall) meshkernel::catMeshes(pad, wall, true);
    // The wall's winding is made to agree with the two faces before the singular
    // vertices are looked for (a disagreeing winding reads as singular).
    Mesh* glued = meshkernel::gluedMesh(pad, false, false, 1e-6f);
    if (glued) {
        delete pad;
        pad = glued;
    }
    orientAsOneOutward(pad);
    meshkernel::cleanAllSingularVertices(pad);

    Mesh* result = pad;
    if (front && holer) {
        // 7. The sensor slot.
        if (Mesh* slotted = boolean(meshkernel::BOOL_DIFFERENCE, result, holer, false)) {
            delete result;
            result = slotted;
        } else {
            delete result;
            problems << QStringLiteral(QT_TRANSLATE_NOOP("FaceMask", "The sensor slot could not be cut."));
            return empty;
        }
    }
    if (front) {
        // 8. The part's rim stops 2 mm short of the face and sinks into the pad.
        std::unique_ptr<Mesh> part(new Mesh(support, false, false));
        turnOpenOutward(part.get());
        stretchRimOnto(part.get(), faceRays, d, 2.0f);
        Mesh* joined = boolean(meshkernel::BOOL_UNION, result, part.get(), false);
        delete result;
        if (!joined) {
            problems << QStringLiteral(QT_TRANSLATE_NOOP("FaceMask", "The front support could not be joined to its pad."));
            return empty;
        }
        result = joined;
    } else {
        // 9. The chin: pad and part joined, the holer cut, the borders closed.
        Mesh* joined = boolean(meshkernel::BOOL_UNION, result, support, true);
        delete result;
        if (!joined) {
            problems << QStringLiteral(QT_TRANSLATE_NOOP("FaceMask", "The chin support could not be joined to its pad."));
            return empty;
        }
        meshkernel::cleanAllSingularVertices(joined);
        Mesh* cut = boolean(meshkernel::BOOL_DIFFERENCE, joined, holer, true);
        delete joined;
        if (!cut) {
            problems << QStringLiteral(QT_TRANSLATE_NOOP("FaceMask", "The chin holer could not be cut."));
            return empty;
        }
        meshkernel::HoleFiller holes(cut);
        holes.fillByHoleSelection(std::vector<bool>(size_t(std::max(holes.getHolesNumber(), 0)), true), true, true);
        result = cut;
    }
    delete empty;
    result->removeAdditionalData();
    result->removeAdditionalTopologicalData();
    return result;
}

Mesh* buildFaceSupport(Object3D* face, Object3D* bar, Mesh* front, Mesh* chin, QStringList& problems)
{
    if (!hasMesh(face) || !hasMesh(bar)) return new Mesh;
    // 1. The box of the bar and the supports.
    bar->getMesh()->need_bbox(true);
    meshkernel::box B = bar->getMesh()->bbox;
    for (Mesh* m : {front, chin})
        if (m && !m->vertices.empty()) {
            m->need_bbox(true);
            B += m->bbox.min;
            B += m->bbox.max;
        }
    // 2. The scan inside the box. A raw scan may be non-manifold, which the
    // booleans refuse: such a scan is repaired on a copy first.
    Mesh* scan = face->getMesh();
    const KDtree* scanTree = face->getKdTree();
    std::unique_ptr<Mesh> repaired;
    std::unique_ptr<KDtree> repairedTree;
    if (!meshkernel::isManifold(scan)) {
        repaired = std::make_unique<Mesh>(scan, false, false);
        meshkernel::remove_bad_faces(repaired.get());
        meshkernel::cleanAllSingularVertices(repaired.get());
        if (!meshkernel::isManifold(repaired.get())) {
            problems << QStringLiteral(QT_TRANSLATE_NOOP("FaceMask",
                                                         "The face scan is not a manifold surface, even repaired."));
            return new Mesh;
        }
        repairedTree = std::make_unique<KDtree>(repaired->vertices);
        scan = repaired.get();
        scanTree = repairedTree.get();
    }
    const EntityConstructor ec;
    std::unique_ptr<Mesh> box(ec.make_bbox(B));
    const KDtree boxTree(box->vertices);
    Mesh* S = nullptr;
    {
        // The open form: the part of the scan inside the box, without the box's faces.
        std::vector<Mesh*> parts =
            meshkernel::booleanMeshes(meshkernel::BOOL_CUT_INTERSECTION, scan, scanTree, box.get(), &boxTree);
        if (!parts.empty()) {
            S = new Mesh;
            meshkernel::catMeshes(S, parts, true);
        }
    }
    if (!S || S->faces.empty()) {
        delete S;
        problems << QStringLiteral(QT_TRANSLATE_NOOP("FaceMask", "The face scan could not be cut to the mask."));
        return new Mesh;
    }
    // 3, 4. Its largest clean piece and its border.
    meshkernel::cleanAllSingularVertices(S);
    meshkernel::keepLargerCluster(S);
    std::vector<point> border;
    {
        const meshkernel::HoleFiller holes(S);
        holes.getHolePoints(0, border);
    }
    // 5, 6. A wall down to the plane 10 mm below the box, welded on.
    if (border.size() >= 3) {
        bool dropped = false;
        const point planePoint(B.min[0], B.min[1], B.min[2] - 10.0f);
        Mesh* wall = ec.make_extrusionToPlane3(planePoint, point(0, 0, 1), border, dropped, 3, true, true, -1.0f, 0.0f, -1.0f);
        if (wall) meshkernel::catMeshes(S, wall, true);
    }
    return meshkernel::weldMesh(S, false, false, 1e-6f);
}

}  // namespace facemask

WorkerFaceMask* workerFaceMask(WorkerFaceMask* w)
{
    TimeMeasure tm;
    w->frontResult = w->chinResult = w->faceSupport = nullptr;
    if (!hasMesh(w->face) || !hasMesh(w->frontShape) || !hasMesh(w->frontSupport) || !hasMesh(w->chinShape) ||
        !hasMesh(w->chinSupport) || !hasMesh(w->chinHoler)) {
        w->problems << QStringLiteral(QT_TRANSLATE_NOOP("FaceMask", "The face or a part of the mask is missing."));
        return w;
    }
    std::unique_ptr<Mesh> F(facemask::makeOffsetFace(w->face->getMesh(), w->faceOffset));
    rtCore R(F.get());
    const auto keep = [w](Mesh* m, const char* what) -> Mesh* {
        // An empty part is not a built part.
        if (m && !m->faces.empty()) return m;
        delete m;
        w->problems << QString::fromLatin1(what);
        return nullptr;
    };
    w->frontResult = keep(facemask::buildSupports(true, w->frontShape->getMesh(), w->frontSupport->getMesh(), F.get(), &R,
                                                  w->frontThickness,
                                                  hasMesh(w->frontHoler) ? w->frontHoler->getMesh() : nullptr, w->problems),
                          QT_TRANSLATE_NOOP("FaceMask", "The front support was not built."));
    w->chinResult = keep(facemask::buildSupports(false, w->chinShape->getMesh(), w->chinSupport->getMesh(), F.get(), &R,
                                                 w->chinThickness, w->chinHoler->getMesh(), w->problems),
                         QT_TRANSLATE_NOOP("FaceMask", "The chin support was not built."));
    w->faceSupport = keep(facemask::buildFaceSupport(w->face, w->bar, w->frontResult, w->chinResult, w->problems),
                          QT_TRANSLATE_NOOP("FaceMask", "The face support was not built."));
    tm.notify("-> workerFaceMask build time", true);
    return w;
}
