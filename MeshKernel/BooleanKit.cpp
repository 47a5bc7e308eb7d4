// Boolean kit on CGAL corefinement (exact predicates and constructions). CGAL stays
// inside this translation unit.
#include "BooleanKit.h"

// The optimiser reports CGAL's own default-constructed temporaries as possibly
// uninitialised; nothing of ours is concerned.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/connected_components.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/boost/graph/helpers.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>

namespace meshkernel {

namespace {

namespace PMP = CGAL::Polygon_mesh_processing;
using K = CGAL::Exact_predicates_exact_constructions_kernel;
using P3 = K::Point_3;
using SM = CGAL::Surface_mesh<P3>;
using VI = SM::Vertex_index;
using FI = SM::Face_index;
using EI = SM::Edge_index;

enum Action : unsigned char { Keep, Delete, Flip };

// Keep/delete/flip per triangle code (0 = A out, 1 = B out, 2 = A in, 3 = B in).
bool actionsFor(BooleanKitOp op, std::array<Action, 4>& act)
{
    switch (op) {
    case BooleanKitOp::Union: act = {Keep, Keep, Delete, Delete}; return true;
    case BooleanKitOp::Difference: act = {Keep, Delete, Delete, Flip}; return true;
    case BooleanKitOp::CutDifference: act = {Keep, Delete, Delete, Delete}; return true;
    case BooleanKitOp::Intersection: act = {Delete, Delete, Keep, Keep}; return true;
    case BooleanKitOp::CutIntersection: act = {Delete, Delete, Keep, Delete}; return true;
    case BooleanKitOp::SymmetricDifference: act = {Keep, Keep, Flip, Flip}; return true;
    default: return false;
    }
}

// Builds a surface mesh from a record; false when the record is inconsistent or the
// triangles do not form an oriented manifold surface.
bool toSurfaceMesh(const TriMeshRecord& r, SM& sm)
{
    if (r.triangles.size() < size_t(r.n_triangles) * 3 || r.vertices.size() < size_t(r.n_vertices) * 3)
        return false;
    std::vector<P3> pts;
    pts.reserve(r.n_vertices);
    for (uint32_t i = 0; i < r.n_vertices; ++i) {
        const float* v = &r.vertices[size_t(i) * 3];
        if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]))
            return false;
        pts.emplace_back(v[0], v[1], v[2]);
    }
    std::vector<std::array<size_t, 3>> tris;
    tris.reserve(r.n_triangles);
    for (uint32_t t = 0; t < r.n_triangles; ++t) {
        const uint32_t* f = &r.triangles[size_t(t) * 3];
        if (f[0] >= r.n_vertices || f[1] >= r.n_vertices || f[2] >= r.n_vertices)
            return false;
        if (f[0] == f[1] || f[1] == f[2] || f[2] == f[0])
            return false;
        tris.push_back({f[0], f[1], f[2]});
    }
    if (!PMP::is_polygon_soup_a_polygon_mesh(tris))
        return false;
    PMP::polygon_soup_to_polygon_mesh(pts, tris, sm);
    return true;
}

struct LessXYZ {
    bool operator()(const P3& a, const P3& b) const { return CGAL::compare_xyz(a, b) == CGAL::SMALLER; }
};

struct PairLess {
    bool operator()(const std::pair<P3, P3>& a, const std::pair<P3, P3>& b) const
    {
        CGAL::Comparison_result c = CGAL::compare_xyz(a.first, b.first);
        if (c != CGAL::EQUAL)
            return c == CGAL::SMALLER;
        return CGAL::compare_xyz(a.second, b.second) == CGAL::SMALLER;
    }
};

// Sign of s against the plane of the oriented triangle (p, q, r): positive on the side
// its normal points to (outside), negative behind it.
CGAL::Sign planeSide(const P3& p, const P3& q, const P3& r, const P3& s)
{
    return CGAL::sign(CGAL::scalar_product(CGAL::cross_product(q - p, r - p), s - p));
}

P3 third(const SM& sm, SM::Halfedge_index h) { return sm.point(sm.target(sm.next(h))); }

// Local inside test against an open surface. For each patch, the first face with an
// edge on a crossing curve decides: the other surface's one or two faces along that
// edge bound a wedge (the side behind their normals), and the face's opposite corner
// lies in it or not. Patches with no decisive edge (no crossing, or coplanar contact)
// are outside for A and inside for B only in the coplanar case, outside otherwise.
template <class Ecm, class Fcc>
void localInside(const SM& sm, const Ecm& ecm, const SM& other, const Ecm& otherEcm, const Fcc& fcc,
                 std::size_t npatch, bool isA, std::vector<char>& patchInside)
{
    using HI = SM::Halfedge_index;
    std::map<std::pair<P3, P3>, HI, PairLess> otherEdges;
    for (EI e : other.edges()) {
        if (!get(otherEcm, e))
            continue;
        HI h = other.halfedge(e);
        const P3& p = other.point(other.source(h));
        const P3& q = other.point(other.target(h));
        if (LessXYZ()(p, q))
            otherEdges.emplace(std::make_pair(p, q), h);
        else
            otherEdges.emplace(std::make_pair(q, p), other.opposite(h));
    }
    // 0 = undecided, 1 = decided outside, 2 = decided inside, 3 = coplanar seen.
    std::vector<char> state(npatch, 0);
    for (FI f : sm.faces()) {
        std::size_t k = fcc[f];
        if (state[k] == 1 || state[k] == 2)
            continue;
        for (HI h : CGAL::halfedges_around_face(sm.halfedge(f), sm)) {
            if (!get(ecm, sm.edge(h)))
                continue;
            const P3& p = sm.point(sm.source(h));
            const P3& q = sm.point(sm.target(h));
            const P3 r = third(sm, h);
            bool pq = LessXYZ()(p, q);
            auto it = otherEdges.find(pq ? std::make_pair(p, q) : std::make_pair(q, p));
            if (it == otherEdges.end())
                continue;
            HI g = it->second;  // runs from the smaller to the larger endpoint
            HI go = other.opposite(g);
            bool has1 = !other.is_border(g), has2 = !other.is_border(go);
            CGAL::Sign s1 = CGAL::ZERO, s2 = CGAL::ZERO;
            if (has1)
                s1 = planeSide(other.point(other.source(g)), other.point(other.target(g)), third(other, g), r);
            if (has2)
                s2 = planeSide(other.point(other.source(go)), other.point(other.target(go)), third(other, go), r);
            if ((has1 && s1 == CGAL::ZERO) || (has2 && s2 == CGAL::ZERO)) {
                state[k] = 3;
                continue;
            }
            bool in;
            if (has1 && has2) {
                CGAL::Sign conv = planeSide(other.point(other.source(g)), other.point(other.target(g)),
                                            third(other, g), third(other, go));
                bool convex = conv != CGAL::POSITIVE;
                in = convex ? (s1 == CGAL::NEGATIVE && s2 == CGAL::NEGATIVE)
                            : (s1 == CGAL::NEGATIVE || s2 == CGAL::NEGATIVE);
            } else {
                in = (has1 ? s1 : s2) == CGAL::NEGATIVE;
            }
            state[k] = in ? 2 : 1;
            break;
        }
    }
    for (std::size_t k = 0; k < npatch; ++k)
        patchInside[k] = state[k] == 2 ? 1 : (state[k] == 3 ? (isA ? 0 : 1) : 0);
}

// Per face of `sm`: true when it lies inside `other`. Decided once per patch of
// faces connected without crossing a constrained (crossing) edge.
template <class Ecm>
void classifyInside(const SM& sm, const Ecm& ecm, const SM& other, const Ecm& otherEcm, bool isA,
                    std::vector<char>& inside)
{
    inside.assign(sm.num_faces(), 0);
    if (sm.number_of_faces() == 0 || other.number_of_faces() == 0)
        return;

    auto fcc = const_cast<SM&>(sm).add_property_map<FI, std::size_t>("f:bk_patch", 0).first;
    std::size_t npatch = PMP::connected_components(sm, fcc, PMP::parameters::edge_is_constrained_map(ecm));

    // The query face of each patch: the one with the largest area (its centroid is
    // farthest from the patch border in the common case).
    std::vector<FI> best(npatch);
    std::vector<double> bestArea(npatch, -1.0);
    for (FI f : sm.faces()) {
        auto h = sm.halfedge(f);
        const P3& p = sm.point(sm.source(h));
        const P3& q = sm.point(sm.target(h));
        const P3& r = sm.point(sm.target(sm.next(h)));
        double ux = CGAL::to_double(q.x()) - CGAL::to_double(p.x());
        double uy = CGAL::to_double(q.y()) - CGAL::to_double(p.y());
        double uz = CGAL::to_double(q.z()) - CGAL::to_double(p.z());
        double vx = CGAL::to_double(r.x()) - CGAL::to_double(p.x());
        double vy = CGAL::to_double(r.y()) - CGAL::to_double(p.y());
        double vz = CGAL::to_double(r.z()) - CGAL::to_double(p.z());
        double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
        double a2 = cx * cx + cy * cy + cz * cz;
        std::size_t k = fcc[f];
        if (a2 > bestArea[k]) {
            bestArea[k] = a2;
            best[k] = f;
        }
    }

    std::vector<char> patchInside(npatch, 0);
    const bool closed = CGAL::is_closed(other);
    std::unique_ptr<CGAL::Side_of_triangle_mesh<SM, K>> side;
    // Faces of the other surface with their double bounding boxes, for finding the
    // face a query point lies on: +1 when that face has the same orientation as the
    // triangle (p, q, r), -1 when opposite, 0 when the point is on no face.
    std::vector<std::pair<CGAL::Bbox_3, FI>> otherBoxes;
    auto onSurface = [&](const P3& c, const P3& p, const P3& q, const P3& r) -> int {
        const CGAL::Bbox_3 cb = c.bbox();
        const K::Vector_3 n = CGAL::cross_product(q - p, r - p);
        for (const auto& [bb, g] : otherBoxes) {
            if (!CGAL::do_overlap(bb, cb))
                continue;
            auto hg = other.halfedge(g);
            const P3& u = other.point(other.source(hg));
            const P3& v = other.point(other.target(hg));
            const P3& w = third(other, hg);
            if (!K::Triangle_3(u, v, w).has_on(c))
                continue;
            CGAL::Sign sg = CGAL::sign(CGAL::scalar_product(n, CGAL::cross_product(v - u, w - u)));
            if (sg != CGAL::ZERO)
                return sg == CGAL::POSITIVE ? 1 : -1;
        }
        return 0;
    };
    if (closed) {
        side = std::make_unique<CGAL::Side_of_triangle_mesh<SM, K>>(other);
        otherBoxes.reserve(other.number_of_faces());
        for (FI g : other.faces()) {
            auto hg = other.halfedge(g);
            otherBoxes.emplace_back(other.point(other.source(hg)).bbox() + other.point(other.target(hg)).bbox() +
                                        third(other, hg).bbox(),
                                    g);
        }
    } else {
        // Open other surface: decide each patch locally at a crossing edge, from the
        // wedge that the other surface's faces form along that edge.
        localInside(sm, ecm, other, otherEcm, fcc, npatch, isA, patchInside);
        for (FI f : sm.faces())
            inside[f.idx()] = patchInside[fcc[f]];
        const_cast<SM&>(sm).remove_property_map(fcc);
        return;
    }

    for (std::size_t k = 0; k < npatch; ++k) {
        if (bestArea[k] < 0.0)
            continue;
        const auto h = sm.halfedge(best[k]);
        P3 c = CGAL::centroid(sm.point(sm.source(h)), sm.point(sm.target(h)), sm.point(sm.target(sm.next(h))));
        // A patch lying on the other surface (coplanar overlap): A's copy counts as
        // inside; B's as outside when both surfaces face the same way and inside when
        // the solids touch from opposite sides. So union and intersection keep one
        // copy of a shared wall facing the same way, union drops a wall where two
        // solids touch, and difference closes A with B's flipped copy there.
        int facing = onSurface(c, sm.point(sm.source(h)), sm.point(sm.target(h)), third(sm, h));
        if (facing != 0) {
            patchInside[k] = isA ? 1 : (facing > 0 ? 0 : 1);
            continue;
        }
        CGAL::Bounded_side bs = (*side)(c);
        patchInside[k] = bs == CGAL::ON_UNBOUNDED_SIDE ? 0 : (bs == CGAL::ON_BOUNDED_SIDE ? 1 : (isA ? 1 : 0));
    }
    for (FI f : sm.faces())
        inside[f.idx()] = patchInside[fcc[f]];
    const_cast<SM&>(sm).remove_property_map(fcc);
}


// Collects kept faces into a record. Vertices at the ends of constrained edges with
// the same exact position share one output vertex (across both meshes).
class Assembler {
public:
    void addMesh(const SM& sm, const std::vector<char>* constrainedVertex, const std::vector<Action>& act)
    {
        std::vector<int64_t> idx(sm.num_vertices(), -1);
        for (FI f : sm.faces()) {
            Action a = act[f.idx()];
            if (a == Delete)
                continue;
            uint32_t tri[3];
            int j = 0;
            for (VI v : CGAL::vertices_around_face(sm.halfedge(f), sm)) {
                if (idx[v.idx()] < 0)
                    idx[v.idx()] = vertexFor(sm.point(v), constrainedVertex && (*constrainedVertex)[v.idx()]);
                tri[j++] = uint32_t(idx[v.idx()]);
            }
            if (a == Flip)
                std::swap(tri[1], tri[2]);
            out.triangles.insert(out.triangles.end(), tri, tri + 3);
        }
    }

    TriMeshRecord out;

private:
    uint32_t vertexFor(const P3& p, bool shared)
    {
        if (shared) {
            auto it = sharedIdx_.find(p);
            if (it != sharedIdx_.end())
                return it->second;
        }
        uint32_t i = uint32_t(out.vertices.size() / 3);
        out.vertices.push_back(float(CGAL::to_double(p.x())));
        out.vertices.push_back(float(CGAL::to_double(p.y())));
        out.vertices.push_back(float(CGAL::to_double(p.z())));
        if (shared)
            sharedIdx_.emplace(p, i);
        return i;
    }

    std::map<P3, uint32_t, LessXYZ> sharedIdx_;
};

template <class Ecm>
std::vector<char> constrainedVertices(const SM& sm, const Ecm& ecm)
{
    std::vector<char> cv(sm.num_vertices(), 0);
    for (EI e : sm.edges()) {
        if (get(ecm, e)) {
            cv[sm.vertex(e, 0).idx()] = 1;
            cv[sm.vertex(e, 1).idx()] = 1;
        }
    }
    return cv;
}

bool run(BooleanKitOp op, const TriMeshRecord& ra, const TriMeshRecord& rb, TriMeshRecord& out, uint32_t& nA)
{
    SM a, b;
    if (!toSurfaceMesh(ra, a))
        return false;
    auto ecmA = a.add_property_map<EI, bool>("e:bk_constrained", false).first;

    if (op == BooleanKitOp::ResolveSelf) {
        if (a.number_of_faces() > 0)
            PMP::experimental::autorefine(a, PMP::parameters::edge_is_constrained_map(ecmA));
        std::vector<char> cv = constrainedVertices(a, ecmA);
        Assembler as;
        as.addMesh(a, &cv, std::vector<Action>(a.num_faces(), Keep));
        nA = uint32_t(as.out.triangles.size() / 3);
        out = std::move(as.out);
        return true;
    }

    if (!toSurfaceMesh(rb, b))
        return false;
    auto ecmB = b.add_property_map<EI, bool>("e:bk_constrained", false).first;
    if (a.number_of_faces() > 0 && b.number_of_faces() > 0) {
        PMP::corefine(a, b, PMP::parameters::edge_is_constrained_map(ecmA).throw_on_self_intersection(true),
                      PMP::parameters::edge_is_constrained_map(ecmB));
    }
    std::vector<char> cvA = constrainedVertices(a, ecmA);
    std::vector<char> cvB = constrainedVertices(b, ecmB);

    Assembler as;
    if (op == BooleanKitOp::ResolveIntersection) {
        as.addMesh(a, &cvA, std::vector<Action>(a.num_faces(), Keep));
        nA = uint32_t(as.out.triangles.size() / 3);
        as.addMesh(b, &cvB, std::vector<Action>(b.num_faces(), Keep));
        out = std::move(as.out);
        return true;
    }

    std::array<Action, 4> rule;
    if (!actionsFor(op, rule))
        return false;
    std::vector<char> inA, inB;
    classifyInside(a, ecmA, b, ecmB, true, inA);
    classifyInside(b, ecmB, a, ecmA, false, inB);
    std::vector<Action> actA(a.num_faces()), actB(b.num_faces());
    for (size_t i = 0; i < actA.size(); ++i)
        actA[i] = rule[inA[i] ? 2 : 0];
    for (size_t i = 0; i < actB.size(); ++i)
        actB[i] = rule[inB[i] ? 3 : 1];
    as.addMesh(a, &cvA, actA);
    nA = uint32_t(as.out.triangles.size() / 3);
    as.addMesh(b, &cvB, actB);
    out = std::move(as.out);
    return true;
}

} // namespace

bool booleanKit(BooleanKitOp op, const TriMeshRecord& a, const TriMeshRecord& b, TriMeshRecord& out,
                uint32_t* trianglesOfA)
{
    out = TriMeshRecord();
    bool ok = false;
    uint32_t nA = 0;
    if (trianglesOfA)
        *trianglesOfA = 0;
    try {
        ok = run(op, a, b, out, nA);
    } catch (...) {
        // Self-crossing operands, failed CGAL preconditions, allocation failure.
        ok = false;
    }
    if (!ok) {
        out = TriMeshRecord();
        return false;
    }
    out.n_vertices = uint32_t(out.vertices.size() / 3);
    out.n_triangles = uint32_t(out.triangles.size() / 3);
    if (trianglesOfA)
        *trianglesOfA = nA;
    return true;
}

} // namespace meshkernel
