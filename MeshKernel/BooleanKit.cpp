// Boolean kit on CGAL corefinement (exact predicates and constructions). CGAL stays
// inside this translation unit.
#include "BooleanKit.h"

// The optimiser reports CGAL's own default-constructed temporaries as possibly
// uninitialised; nothing of ours is concerned.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/connected_components.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/box_intersection_d.h>
#include <CGAL/boost/graph/Euler_operations.h>
#include <CGAL/boost/graph/helpers.h>
#include <CGAL/property_map.h>

#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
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

constexpr int64_t kNone = -1;

// Halfedge h = 3 t + k runs from corner k of triangle t to corner k + 1.
inline size_t prevHalfedge(size_t h) { return h - h % 3 + (h % 3 + 2) % 3; }

// The halfedge tables of a record: outgoing halfedges per vertex (compressed rows)
// and the opposite of each halfedge (kNone on a border).
struct HalfedgeTables {
    std::vector<uint32_t> start, out;
    std::vector<int64_t> opp;
};

// False when the record is inconsistent or its triangles do not form an oriented
// manifold surface (every directed edge used once, the faces around every vertex
// one fan); otherwise fills the tables.
bool manifoldTables(const TriMeshRecord& r, HalfedgeTables& he)
{
    const size_t nv = r.n_vertices, nt = r.n_triangles, nh = nt * 3;
    if (r.triangles.size() < nh || r.vertices.size() < nv * 3)
        return false;
    const uint32_t* tri = r.triangles.data();
    for (size_t t = 0; t < nt; ++t) {
        const uint32_t* f = tri + 3 * t;
        if (f[0] >= nv || f[1] >= nv || f[2] >= nv)
            return false;
        if (f[0] == f[1] || f[1] == f[2] || f[2] == f[0])
            return false;
    }
    for (size_t i = 0; i < nv * 3; ++i)
        if (!std::isfinite(r.vertices[i]))
            return false;

    auto from = [&](size_t h) { return tri[h]; };
    auto to = [&](size_t h) { return tri[h - h % 3 + (h % 3 + 1) % 3]; };
    auto prev = [](size_t h) { return prevHalfedge(h); };

    std::vector<uint32_t>& start = he.start;
    // Threads only pay off on large meshes (waking them costs more than small checks).
    const bool par = nh > 200000;

    // Rows in halfedge order; each thread counts and fills the rows of its own
    // range of vertices.
    start.assign(nv + 1, 0);
    std::vector<uint32_t>& out = he.out;
    out.resize(nh);
    std::vector<uint32_t> fill(nv);
#pragma omp parallel if (par)
    {
        const size_t lo = nv * size_t(omp_get_thread_num()) / size_t(omp_get_num_threads());
        const size_t hi = nv * size_t(omp_get_thread_num() + 1) / size_t(omp_get_num_threads());
        for (size_t h = 0; h < nh; ++h)
            if (from(h) >= lo && from(h) < hi)
                start[from(h) + 1]++;
#pragma omp barrier
#pragma omp single
        for (size_t v = 0; v < nv; ++v)
            start[v + 1] += start[v];
        std::copy(start.begin() + std::ptrdiff_t(lo), start.begin() + std::ptrdiff_t(hi), fill.begin() + std::ptrdiff_t(lo));
        for (size_t h = 0; h < nh; ++h)
            if (from(h) >= lo && from(h) < hi)
                out[fill[from(h)]++] = uint32_t(h);
    }

    // Opposite halfedges; a directed edge used twice is a non-manifold edge or an
    // orientation flip.
    // Walked per vertex over the ends of its outgoing halfedges, laid out as the rows
    // are: the rows of a vertex and of its neighbour are read in order.
    std::vector<uint32_t> ends(nh);
#pragma omp parallel for schedule(static) if (par)
    for (int64_t j = 0; j < int64_t(nh); ++j)
        ends[size_t(j)] = to(out[size_t(j)]);
    std::vector<int64_t>& opp = he.opp;
    opp.assign(nh, kNone);
    bool ok = true;
#pragma omp parallel for schedule(static) reduction(&& : ok) if (par)
    for (int64_t ai = 0; ai < int64_t(nv); ++ai) {
        const uint32_t a = uint32_t(ai);
        for (uint32_t i = start[a]; i < start[a + 1]; ++i) {
            const uint32_t b = ends[i];
            for (uint32_t j = start[a]; j < start[a + 1]; ++j)
                if (j != i && ends[j] == b)
                    ok = false;
            for (uint32_t j = start[b]; j < start[b + 1]; ++j)
                if (ends[j] == a) {
                    opp[out[i]] = out[j];
                    break;
                }
        }
    }
    if (!ok)
        return false;

    // One fan per vertex: turning around v from an outgoing halfedge h to the
    // opposite of the halfedge before it must reach every outgoing halfedge of v.
    // A fan with a border starts at the one outgoing halfedge without an opposite.
#pragma omp parallel for schedule(static) reduction(&& : ok) if (par)
    for (int64_t vi = 0; vi < int64_t(nv); ++vi) {
        const uint32_t d = start[vi + 1] - start[vi];
        if (d == 0)
            continue;
        int64_t first = out[start[vi]];
        int borders = 0;
        for (uint32_t j = start[vi]; j < start[vi + 1]; ++j)
            if (opp[out[j]] == kNone) {
                ++borders;
                first = out[j];
            }
        if (borders > 1) {
            ok = false;
            continue;
        }
        uint32_t seen = 1;
        for (int64_t h = opp[prev(size_t(first))]; h != kNone && h != first && seen <= d; h = opp[prev(size_t(h))])
            ++seen;
        if (seen != d)
            ok = false;
    }
    return ok;
}

// Builds a surface mesh from a record; false when manifoldTables refuses it. The
// halfedge structure is wired directly from the tables: linear in the mesh size.
template <class Mesh>
bool toSurfaceMesh(const TriMeshRecord& r, Mesh& sm)
{
    using Point = typename Mesh::Point;
    using HI = typename Mesh::Halfedge_index;
    using VX = typename Mesh::Vertex_index;
    using FX = typename Mesh::Face_index;
    HalfedgeTables he;
    if (!manifoldTables(r, he))
        return false;
    const size_t nv = r.n_vertices, nt = r.n_triangles, nh = nt * 3;
    const uint32_t* tri = r.triangles.data();
    auto from = [&](size_t h) { return tri[h]; };
    auto to = [&](size_t h) { return tri[h - h % 3 + (h % 3 + 1) % 3]; };
    const std::vector<int64_t>& opp = he.opp;

    size_t ne = 0;
    for (size_t h = 0; h < nh; ++h)
        if (opp[h] == kNone || int64_t(h) < opp[h])
            ++ne;
    sm.reserve(typename Mesh::size_type(nv), typename Mesh::size_type(ne), typename Mesh::size_type(nt));
    for (size_t v = 0; v < nv; ++v) {
        const float* p = &r.vertices[3 * v];
        sm.add_vertex(Point(p[0], p[1], p[2]));
    }
    std::vector<HI> smh(nh);
    std::vector<HI> borderOut(nv);  // the border halfedge leaving each border vertex
    for (size_t h = 0; h < nh; ++h) {
        if (opp[h] != kNone && opp[h] < int64_t(h))
            continue;
        const HI g = sm.add_edge(VX(from(h)), VX(to(h)));  // g ends at to(h)
        smh[h] = g;
        if (opp[h] != kNone) {
            smh[size_t(opp[h])] = sm.opposite(g);
        } else {
            const HI gb = sm.opposite(g);  // border halfedge from to(h) to from(h)
            sm.set_face(gb, Mesh::null_face());
            borderOut[to(h)] = gb;
        }
    }
    for (size_t t = 0; t < nt; ++t) {
        const FX f = sm.add_face();
        for (int k = 0; k < 3; ++k) {
            const HI g = smh[3 * t + k];
            sm.set_face(g, f);
            sm.set_next(g, smh[3 * t + (k + 1) % 3]);
            sm.set_halfedge(VX(tri[3 * t + (k + 1) % 3]), g);
        }
        sm.set_halfedge(f, smh[3 * t]);
    }
    // Border cycles: a border halfedge ends at the vertex where the next one starts;
    // a border vertex's halfedge is its incoming border halfedge.
    for (size_t h = 0; h < nh; ++h) {
        if (opp[h] != kNone)
            continue;
        const HI gb = sm.opposite(smh[h]);
        sm.set_next(gb, borderOut[from(h)]);
        sm.set_halfedge(VX(from(h)), gb);
    }
    return true;
}

// True when either operand crosses itself (or has a degenerate face) among the faces
// whose bounding boxes meet a face box of the other operand: the region that the
// corefinement works in, which needs operands free of self-crossings there.
// Self-crossings elsewhere do no harm and are not looked for. The input coordinates
// are floats, so the test runs with exact predicates on plain double points (no
// exact constructions needed), much faster than on the corefinement's points.
bool crossesItselfNearOther(const TriMeshRecord& ra, const SM& a, const TriMeshRecord& rb, const SM& b)
{
    using EK = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Box = CGAL::Box_intersection_d::Box_with_info_d<double, 3, std::size_t,
                                                         CGAL::Box_intersection_d::ID_FROM_BOX_ADDRESS>;
    auto points = [](const TriMeshRecord& r) {
        std::vector<EK::Point_3> pts;
        pts.reserve(r.n_vertices);
        for (uint32_t i = 0; i < r.n_vertices; ++i)
            pts.emplace_back(r.vertices[3 * i], r.vertices[3 * i + 1], r.vertices[3 * i + 2]);
        return pts;
    };
    const std::vector<EK::Point_3> pa = points(ra), pb = points(rb);
    auto boxes = [](const TriMeshRecord& r, const std::vector<EK::Point_3>& pts) {
        std::vector<Box> bx;
        bx.reserve(r.n_triangles);
        for (uint32_t t = 0; t < r.n_triangles; ++t) {
            const uint32_t* f = &r.triangles[3 * t];
            bx.emplace_back(pts[f[0]].bbox() + pts[f[1]].bbox() + pts[f[2]].bbox(), std::size_t(t));
        }
        return bx;
    };
    const std::vector<Box> ba = boxes(ra, pa), bb = boxes(rb, pb);
    // Only faces within the other operand's bounding box can meet it.
    auto whole = [](const std::vector<Box>& bx) {
        CGAL::Bbox_3 w;
        for (const Box& x : bx) w += x.bbox();
        return w;
    };
    const CGAL::Bbox_3 wa = whole(ba), wb = whole(bb);
    std::vector<const Box*> pta, ptb;
    for (const Box& x : ba)
        if (CGAL::do_overlap(x.bbox(), wb))
            pta.push_back(&x);
    for (const Box& x : bb)
        if (CGAL::do_overlap(x.bbox(), wa))
            ptb.push_back(&x);
    std::vector<char> nearA(ba.size(), 0), nearB(bb.size(), 0);
    // The cutoff (below which boxes are compared pairwise) as the corefinement uses it.
    const std::ptrdiff_t cutoff = std::ptrdiff_t(2 * std::sqrt(double(pta.size() + ptb.size())));
    CGAL::box_intersection_d(
        pta.begin(), pta.end(), ptb.begin(), ptb.end(),
        [&](const Box* x, const Box* y) {
            nearA[x->info()] = 1;
            nearB[y->info()] = 1;
        },
        cutoff);
    auto selfCrossing = [](const SM& sm, const std::vector<char>& near, const std::vector<EK::Point_3>& pts) {
        std::vector<FI> faces;
        for (std::size_t t = 0; t < near.size(); ++t)
            if (near[t])
                faces.push_back(FI(SM::size_type(t)));
        if (faces.empty())
            return false;
        // Surface-mesh vertex i is record vertex i.
        auto vpm = CGAL::make_property_map(pts);
        return PMP::does_self_intersect(faces, sm, PMP::parameters::vertex_point_map(vpm).geom_traits(EK()));
    };
    return selfCrossing(a, nearA, pa) || selfCrossing(b, nearB, pb);
}

// Exact lexicographic order of points. The corefinement hands the same crossing
// point to both meshes as one shared object; recognising that first spares the exact
// evaluation that comparing a constructed point with an equal one would need.
CGAL::Comparison_result compareXYZ(const P3& a, const P3& b)
{
    return a.identical(b) ? CGAL::EQUAL : CGAL::compare_xyz(a, b);
}

struct LessXYZ {
    bool operator()(const P3& a, const P3& b) const { return compareXYZ(a, b) == CGAL::SMALLER; }
};

struct PairLess {
    bool operator()(const std::pair<P3, P3>& a, const std::pair<P3, P3>& b) const
    {
        CGAL::Comparison_result c = compareXYZ(a.first, b.first);
        if (c != CGAL::EQUAL)
            return c == CGAL::SMALLER;
        return compareXYZ(a.second, b.second) == CGAL::SMALLER;
    }
};

// Sign of s against the plane of the oriented triangle (p, q, r): positive on the side
// its normal points to (outside), negative behind it.
CGAL::Sign planeSide(const P3& p, const P3& q, const P3& r, const P3& s)
{
    return CGAL::sign(CGAL::scalar_product(CGAL::cross_product(q - p, r - p), s - p));
}

const P3& third(const SM& sm, SM::Halfedge_index h) { return sm.point(sm.target(sm.next(h))); }

// Double approximation of a coordinate, without creating lazy exact nodes.
double approxCoord(const P3& p, int k) { return CGAL::to_double(p.approx()[k]); }

// Patch states of the local test below.
enum PatchState : char {
    Undecided = 0,
    Outside,
    Inside,
    OverlapSame,      // lies on the other surface, both facing the same way
    OverlapOpposite,  // lies on the other surface, facing the opposite way
    CoplanarSeen,     // only ambiguous coplanar contact seen
};

// Local inside test at the crossing curves. For each patch, the first face with an
// edge on a crossing curve decides: the other surface's one or two faces along that
// edge bound a wedge (the side behind their normals), and the face's opposite corner
// r lies in it or not. When r lies in the plane of one of those faces, the face
// either overlaps it (r on that face's side of the edge: the patch lies on the other
// surface, and the two normals tell whether they face the same way) or continues its
// plane beyond the edge, which is inside the wedge exactly when the wedge is reflex.
// All of it is exact and needs no search structure. Patches without a crossing edge
// stay undecided; an open other surface leaves a face continuing the plane of its
// single border face ambiguous.
template <class Ecm, class Fcc>
void localStates(const SM& sm, const Ecm& ecm, const SM& other, const Ecm& otherEcm, const Fcc& fcc,
                 std::size_t npatch, std::vector<char>& state)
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
    state.assign(npatch, Undecided);
    if (otherEdges.empty())
        return;
    // The face (p, q, r) overlaps the other face g along their common edge (p, q):
    // its state from the two orientations.
    auto overlap = [&](const P3& p, const P3& q, const P3& r, HI g) {
        const K::Vector_3 n = CGAL::cross_product(q - p, r - p);
        const P3& u = other.point(other.source(g));
        const K::Vector_3 m = CGAL::cross_product(other.point(other.target(g)) - u, third(other, g) - u);
        return CGAL::sign(CGAL::scalar_product(n, m)) == CGAL::POSITIVE ? OverlapSame : OverlapOpposite;
    };
    // r, coplanar with the other face g along the edge (p, q), lies on g's side of it.
    auto onFaceSide = [&](const P3& p, const P3& q, const P3& r, HI g) {
        return CGAL::coplanar_orientation(p, q, third(other, g), r) == CGAL::POSITIVE;
    };
    for (FI f : sm.faces()) {
        std::size_t k = fcc[f];
        if (state[k] != Undecided && state[k] != CoplanarSeen)
            continue;
        for (HI h : CGAL::halfedges_around_face(sm.halfedge(f), sm)) {
            if (!get(ecm, sm.edge(h)))
                continue;
            const P3& p = sm.point(sm.source(h));
            const P3& q = sm.point(sm.target(h));
            const P3& r = third(sm, h);
            bool pq = LessXYZ()(p, q);
            auto it = otherEdges.find(pq ? std::make_pair(p, q) : std::make_pair(q, p));
            if (it == otherEdges.end())
                continue;
            HI g = it->second;  // runs from the smaller to the larger endpoint
            HI go = other.opposite(g);
            bool has1 = !other.is_border(g), has2 = !other.is_border(go);
            if (!has1) {
                std::swap(g, go);
                std::swap(has1, has2);
            }
            if (!has1)
                continue;  // an isolated edge
            const P3& gp = other.point(other.source(g));
            const P3& gq = other.point(other.target(g));
            const CGAL::Sign s1 = planeSide(gp, gq, third(other, g), r);
            if (!has2) {
                if (s1 == CGAL::ZERO) {
                    if (onFaceSide(p, q, r, g)) {
                        state[k] = overlap(p, q, r, g);
                        break;
                    }
                    state[k] = CoplanarSeen;
                    continue;
                }
                state[k] = s1 == CGAL::NEGATIVE ? Inside : Outside;
                break;
            }
            const P3& hp = other.point(other.source(go));
            const P3& hq = other.point(other.target(go));
            const CGAL::Sign s2 = planeSide(hp, hq, third(other, go), r);
            if (s1 == CGAL::ZERO || s2 == CGAL::ZERO) {
                if (s1 == CGAL::ZERO && onFaceSide(p, q, r, g))
                    state[k] = overlap(p, q, r, g);
                else if (s2 == CGAL::ZERO && onFaceSide(p, q, r, go))
                    state[k] = overlap(p, q, r, go);
                else  // continues one face's plane beyond the edge
                    state[k] = planeSide(gp, gq, third(other, g), third(other, go)) == CGAL::POSITIVE ? Inside
                                                                                                       : Outside;
                break;
            }
            const CGAL::Sign conv = planeSide(gp, gq, third(other, g), third(other, go));
            const bool convex = conv != CGAL::POSITIVE;
            const bool in = convex ? (s1 == CGAL::NEGATIVE && s2 == CGAL::NEGATIVE)
                                   : (s1 == CGAL::NEGATIVE || s2 == CGAL::NEGATIVE);
            state[k] = in ? Inside : Outside;
            break;
        }
    }
}

// Inside flag of a patch lying on a closed other surface (a coplanar overlap). A
// shared wall (both surfaces facing the same way) counts as inside for A and outside
// for B, so that union and intersection keep one copy of it and difference drops it.
// Where two solids touch (facing opposite ways), both copies count as inside for a
// union, which drops the wall, and as outside for the other operations: an
// intersection drops it as well and a difference keeps A's wall.
char overlapInside(bool isA, bool sameFacing, bool touchingInside)
{
    return sameFacing ? (isA ? 1 : 0) : (touchingInside ? 1 : 0);
}

// Global test for the patches that the crossing curves did not decide, against a
// closed other surface. One query point per patch: the centroid of its largest face
// (farthest from the patch border in the common case). A query point lying on the
// other surface marks a coplanar overlap (overlapInside); the others go to an exact
// side-of-solid test. The points on the surface are found in one pass of box
// intersection between the query points and the other surface's faces; the
// side-of-solid search tree is built only when a point needs it.
template <class Fcc>
void globalInside(const SM& sm, const Fcc& fcc, const SM& other, bool isA, bool touchingInside,
                  const std::vector<std::size_t>& pending, std::vector<char>& patchInside)
{
    const std::size_t npatch = patchInside.size();
    std::vector<char> isPending(npatch, 0);
    for (std::size_t k : pending) isPending[k] = 1;

    std::vector<FI> best(npatch);
    std::vector<double> bestArea(npatch, -1.0);
    for (FI f : sm.faces()) {
        const std::size_t k = fcc[f];
        if (!isPending[k])
            continue;
        auto h = sm.halfedge(f);
        const P3& p = sm.point(sm.source(h));
        const P3& q = sm.point(sm.target(h));
        const P3& r = third(sm, h);
        double u[3], v[3];
        for (int i = 0; i < 3; ++i) {
            u[i] = approxCoord(q, i) - approxCoord(p, i);
            v[i] = approxCoord(r, i) - approxCoord(p, i);
        }
        const double cx = u[1] * v[2] - u[2] * v[1], cy = u[2] * v[0] - u[0] * v[2], cz = u[0] * v[1] - u[1] * v[0];
        const double a2 = cx * cx + cy * cy + cz * cz;
        if (a2 > bestArea[k]) {
            bestArea[k] = a2;
            best[k] = f;
        }
    }

    struct Query {
        P3 c;
        K::Vector_3 n;            // normal of the query face
        std::size_t patch;
        int facing = 0;           // +1 / -1 on a face of the other surface, 0 elsewhere
        std::size_t faceIdx = 0;  // that face (the lowest index found)
    };
    std::vector<Query> queries;
    queries.reserve(pending.size());
    for (std::size_t k : pending) {
        if (bestArea[k] < 0.0)
            continue;
        const auto h = sm.halfedge(best[k]);
        const P3& p = sm.point(sm.source(h));
        const P3& q = sm.point(sm.target(h));
        const P3& r = third(sm, h);
        queries.push_back(Query{CGAL::centroid(p, q, r), CGAL::cross_product(q - p, r - p), k});
    }
    if (queries.empty())
        return;

    using QBox = CGAL::Box_intersection_d::Box_with_info_d<double, 3, std::size_t,
                                                          CGAL::Box_intersection_d::ID_FROM_BOX_ADDRESS>;
    using FBox = QBox;
    std::vector<QBox> qboxes;
    qboxes.reserve(queries.size());
    for (std::size_t i = 0; i < queries.size(); ++i) qboxes.emplace_back(queries[i].c.bbox(), i);
    std::vector<FBox> fboxes;
    fboxes.reserve(other.number_of_faces());
    for (FI g : other.faces()) {
        auto hg = other.halfedge(g);
        fboxes.emplace_back(other.point(other.source(hg)).bbox() + other.point(other.target(hg)).bbox() +
                                third(other, hg).bbox(),
                            std::size_t(g.idx()));
    }
    std::vector<const QBox*> qptr;
    std::vector<const FBox*> fptr;
    for (const QBox& b : qboxes) qptr.push_back(&b);
    for (const FBox& b : fboxes) fptr.push_back(&b);
    auto onFace = [&](const QBox* qb, const FBox* fb) {
        Query& qu = queries[qb->info()];
        const std::size_t gi = fb->info();
        if (qu.facing != 0 && qu.faceIdx < gi)
            return;
        auto hg = other.halfedge(FI(SM::size_type(gi)));
        const P3& u = other.point(other.source(hg));
        const P3& v = other.point(other.target(hg));
        const P3& w = third(other, hg);
        if (!K::Triangle_3(u, v, w).has_on(qu.c))
            return;
        CGAL::Sign sg = CGAL::sign(CGAL::scalar_product(qu.n, CGAL::cross_product(v - u, w - u)));
        if (sg == CGAL::ZERO)
            return;
        qu.facing = sg == CGAL::POSITIVE ? 1 : -1;
        qu.faceIdx = gi;
    };
    CGAL::box_intersection_d(qptr.begin(), qptr.end(), fptr.begin(), fptr.end(), onFace);

    std::unique_ptr<CGAL::Side_of_triangle_mesh<SM, K>> side;
    for (const Query& qu : queries) {
        if (qu.facing != 0) {
            patchInside[qu.patch] = overlapInside(isA, qu.facing > 0, touchingInside);
            continue;
        }
        if (!side)
            side = std::make_unique<CGAL::Side_of_triangle_mesh<SM, K>>(other);
        CGAL::Bounded_side bs = (*side)(qu.c);
        patchInside[qu.patch] =
            bs == CGAL::ON_UNBOUNDED_SIDE ? 0 : (bs == CGAL::ON_BOUNDED_SIDE ? 1 : (isA ? 1 : 0));
    }
}

// Per face of `sm`: true when it lies inside `other`. Decided once per patch of
// faces connected without crossing a constrained (crossing) edge: at the crossing
// curves where possible (localStates), otherwise against the whole other surface
// when it is closed (globalInside). On an open other surface an undecided patch is
// outside, and one seen only in coplanar contact is outside for A and inside for B.
// touchingInside: see overlapInside.
// openUndecided, when given, is set when the other surface is open and some patch
// was decided by the open-surface rule (neither inside nor outside at a crossing).
template <class Ecm>
void classifyInside(const SM& sm, const Ecm& ecm, const SM& other, const Ecm& otherEcm, bool isA,
                    bool touchingInside, std::vector<char>& inside, bool* openUndecided = nullptr)
{
    inside.assign(sm.num_faces(), 0);
    if (sm.number_of_faces() == 0 || other.number_of_faces() == 0)
        return;

    auto fcc = const_cast<SM&>(sm).add_property_map<FI, std::size_t>("f:bk_patch", 0).first;
    std::size_t npatch = PMP::connected_components(sm, fcc, PMP::parameters::edge_is_constrained_map(ecm));

    std::vector<char> state;
    localStates(sm, ecm, other, otherEcm, fcc, npatch, state);
    std::vector<char> patchInside(npatch, 0);
    if (CGAL::is_closed(other)) {
        std::vector<std::size_t> pending;
        for (std::size_t k = 0; k < npatch; ++k) {
            switch (state[k]) {
            case Inside: patchInside[k] = 1; break;
            case Outside: patchInside[k] = 0; break;
            case OverlapSame: patchInside[k] = overlapInside(isA, true, touchingInside); break;
            case OverlapOpposite: patchInside[k] = overlapInside(isA, false, touchingInside); break;
            default: pending.push_back(k); break;
            }
        }
        if (!pending.empty())
            globalInside(sm, fcc, other, isA, touchingInside, pending, patchInside);
    } else {
        // On an open surface, a patch lying on it or seen only in coplanar contact
        // counts as outside for A and inside for B.
        for (std::size_t k = 0; k < npatch; ++k) {
            patchInside[k] = state[k] == Inside ? 1 : (state[k] == Undecided || state[k] == Outside ? 0 : (isA ? 0 : 1));
            if (openUndecided && state[k] != Inside && state[k] != Outside)
                *openUndecided = true;
        }
    }
    for (FI f : sm.faces())
        inside[f.idx()] = patchInside[fcc[f]];
    const_cast<SM&>(sm).remove_property_map(fcc);
}


// The faces of a mesh after corefinement, in an order that depends only on the
// geometry, each as its three corners. The corefinement numbers the pieces of
// the faces it splits in the order in which it meets the crossings; that order
// follows heap addresses (ties between box bounds are broken by the boxes'
// addresses) and so changes with the thread, the thread count and whatever was
// allocated before. Faces left whole come first, in their input order and with
// their input corners; the pieces follow, each turned to start at its smallest
// corner and sorted by their exact corners.
struct OrderedFace {
    FI f;
    std::array<VI, 3> c;
};

std::vector<OrderedFace> facesInStableOrder(const SM& sm, const TriMeshRecord& r)
{
    std::vector<OrderedFace> whole, pieces;
    whole.reserve(sm.number_of_faces());
    for (FI f : sm.faces()) {
        std::array<VI, 3> c;
        int j = 0;
        for (VI v : CGAL::vertices_around_face(sm.halfedge(f), sm)) {
            if (j < 3)
                c[j] = v;
            ++j;
        }
        if (j < 3)
            continue;  // the corefinement leaves only triangles
        if (j == 3 && f.idx() < r.n_triangles) {
            const uint32_t* t = &r.triangles[3 * size_t(f.idx())];
            // Surface-mesh vertex i is record vertex i; the corners of a face left
            // whole are its input corners in the same turning sense.
            for (int k = 0; k < 3; ++k)
                if (c[0] == VI(t[k]) && c[1] == VI(t[(k + 1) % 3]) && c[2] == VI(t[(k + 2) % 3])) {
                    whole.push_back({f, {VI(t[0]), VI(t[1]), VI(t[2])}});
                    j = -1;
                    break;
                }
            if (j < 0)
                continue;
        }
        int first = 0;
        for (int k = 1; k < 3; ++k)
            if (compareXYZ(sm.point(c[k]), sm.point(c[first])) == CGAL::SMALLER)
                first = k;
        pieces.push_back({f, {c[first], c[(first + 1) % 3], c[(first + 2) % 3]}});
    }
    std::sort(pieces.begin(), pieces.end(), [&](const OrderedFace& fx, const OrderedFace& fy) {
        const std::array<VI, 3>& x = fx.c;
        const std::array<VI, 3>& y = fy.c;
        for (int k = 0; k < 3; ++k) {
            if (x[k] == y[k])
                continue;
            const CGAL::Comparison_result c = compareXYZ(sm.point(x[k]), sm.point(y[k]));
            if (c != CGAL::EQUAL)
                return c == CGAL::SMALLER;
        }
        return false;
    });
    whole.insert(whole.end(), pieces.begin(), pieces.end());
    return whole;
}

// Collects kept faces into a record, in the stable order above. Vertices at the
// ends of constrained edges with the same exact position share one output vertex
// (across both meshes); the others are numbered as the faces first reach them.
class Assembler {
public:
    void addMesh(const SM& sm, const TriMeshRecord& input, const std::vector<char>* constrainedVertex,
                 const std::vector<Action>& act)
    {
        std::vector<int64_t> idx(sm.num_vertices(), -1);
        for (const OrderedFace& of : facesInStableOrder(sm, input)) {
            const Action a = act[of.f.idx()];
            if (a == Delete)
                continue;
            uint32_t tri[3];
            for (int j = 0; j < 3; ++j) {
                const VI v = of.c[j];
                if (idx[v.idx()] < 0)
                    idx[v.idx()] = vertexFor(sm.point(v), constrainedVertex && (*constrainedVertex)[v.idx()],
                                             v.idx() >= input.n_vertices);
                tri[j] = uint32_t(idx[v.idx()]);
            }
            if (a == Flip)
                std::swap(tri[1], tri[2]);
            out.triangles.insert(out.triangles.end(), tri, tri + 3);
        }
    }

    TriMeshRecord out;
    std::vector<char> made;  // per output vertex: made by the corefinement (not an input vertex)

private:
    uint32_t vertexFor(const P3& p, bool shared, bool fresh)
    {
        if (shared) {
            auto it = sharedIdx_.find(p);
            if (it != sharedIdx_.end())
                return it->second;
        }
        uint32_t i = uint32_t(out.vertices.size() / 3);
        made.push_back(fresh ? 1 : 0);
        // The float nearest to the exact coordinate: read from the interval
        // approximation when both its ends round to the same float (always for input
        // vertices), from the exact value otherwise.
        const auto& ap = p.approx();
        bool exactNeeded = false;
        float c[3];
        for (int k = 0; k < 3; ++k) {
            const float lo = float(ap[k].inf()), hi = float(ap[k].sup());
            c[k] = lo;
            exactNeeded = exactNeeded || lo != hi;
        }
        if (exactNeeded) {
            const auto& ep = p.exact();
            for (int k = 0; k < 3; ++k) c[k] = float(CGAL::to_double(ep[k]));
        }
        out.vertices.insert(out.vertices.end(), c, c + 3);
        if (shared)
            sharedIdx_.emplace(p, i);
        return i;
    }

    std::map<P3, uint32_t, LessXYZ> sharedIdx_;
};


// Rounding the exact result to floats can turn the thinnest faces along the
// crossing curves over, so that they cross their neighbours: a crossing point
// a rounding step away from an edge it does not lie on, a face cut into a
// needle or a cap. The faces near the made vertices are checked (with exact
// predicates on the rounded coordinates) and every face caught crossing another
// is mended where the rounding left it: its shortest edge is collapsed when it
// is at most `shortEdge` long (the ends a hair apart), otherwise its longest
// edge is flipped; neither may turn or flatten a face around it. Rounds repeat
// until nothing crosses near the made vertices or nothing more can be done.
// nA: how many leading faces come from the first operand, kept true.
void mendRounding(TriMeshRecord& out, const std::vector<char>& made, uint32_t& nA)
{
    using EK = CGAL::Exact_predicates_inexact_constructions_kernel;
    using FM = CGAL::Surface_mesh<EK::Point_3>;
    using FV = FM::Vertex_index;
    using FF = FM::Face_index;
    using FH = FM::Halfedge_index;
    const size_t nv = out.vertices.size() / 3;
    if (made.size() != nv || std::find(made.begin(), made.end(), 1) == made.end())
        return;
    out.n_vertices = uint32_t(nv);
    out.n_triangles = uint32_t(out.triangles.size() / 3);
    FM fm;
    if (!toSurfaceMesh(out, fm))
        return;
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (size_t v = 0; v < nv; ++v)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], double(out.vertices[3 * v + k]));
            hi[k] = std::max(hi[k], double(out.vertices[3 * v + k]));
        }
    const double shortEdge =
        1e-4 * std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) + (hi[2] - lo[2]) * (hi[2] - lo[2]));

    using V3 = EK::Vector_3;
    auto normalOf = [&](const EK::Point_3& a, const EK::Point_3& b, const EK::Point_3& c) {
        return CGAL::cross_product(b - a, c - a);
    };
    // Whether every face around v (but those in `skip`) keeps its side and some
    // area when v moves to p.
    auto movable = [&](FV v, const EK::Point_3& p, FF skip0, FF skip1) {
        for (FH h : CGAL::halfedges_around_target(fm.halfedge(v), fm)) {
            const FF f = fm.face(h);
            if (f == FM::null_face() || f == skip0 || f == skip1)
                continue;
            const EK::Point_3& b = fm.point(fm.target(fm.next(h)));
            const EK::Point_3& c = fm.point(fm.source(h));
            const V3 before = normalOf(fm.point(v), b, c), after = normalOf(p, b, c);
            if (!(after * after > 0) || !(before * after > 0))
                return false;
        }
        return true;
    };
    std::vector<char> fresh(made);
    for (int round = 0; round < 8; ++round) {
        // The faces that touch a made vertex, and their neighbours across a vertex.
        std::vector<char> zone(fm.num_vertices(), 0);
        for (FF f : fm.faces()) {
            bool any = false;
            for (FV v : CGAL::vertices_around_face(fm.halfedge(f), fm))
                any = any || fresh[v.idx()];
            if (any)
                for (FV v : CGAL::vertices_around_face(fm.halfedge(f), fm))
                    zone[v.idx()] = 1;
        }
        std::vector<FF> near;
        for (FF f : fm.faces()) {
            bool any = false;
            for (FV v : CGAL::vertices_around_face(fm.halfedge(f), fm))
                any = any || zone[v.idx()];
            if (any)
                near.push_back(f);
        }
        std::vector<std::pair<FF, FF>> pairs;
        PMP::self_intersections(near, fm, std::back_inserter(pairs));
        if (pairs.empty())
            break;
        // Thinnest faces first (ties by index: the same order on every run).
        std::vector<std::pair<double, FF>> todo;
        auto area2 = [&](FF f) {
            const FH h = fm.halfedge(f);
            const V3 n = normalOf(fm.point(fm.source(h)), fm.point(fm.target(h)), fm.point(fm.target(fm.next(h))));
            return n * n;
        };
        for (const auto& [f, g] : pairs)
            for (FF x : {f, g})
                todo.push_back({area2(x), x});
        std::sort(todo.begin(), todo.end(), [](const auto& x, const auto& y) {
            return x.first != y.first ? x.first < y.first : x.second < y.second;
        });
        todo.erase(std::unique(todo.begin(), todo.end(), [](const auto& x, const auto& y) { return x.second == y.second; }),
                   todo.end());
        std::vector<char> touched(fm.num_vertices(), 0);
        auto touch = [&](FV v) {
            touched[v.idx()] = 1;
            for (FV w : CGAL::vertices_around_target(fm.halfedge(v), fm))
                touched[w.idx()] = 1;
        };
        int mended = 0;
        for (const auto& [a2, f] : todo) {
            if (fm.is_removed(f))
                continue;
            FH hs[3];
            double len[3];
            bool busy = false;
            {
                FH h = fm.halfedge(f);
                for (int k = 0; k < 3; ++k, h = fm.next(h)) {
                    hs[k] = h;
                    len[k] = CGAL::squared_distance(fm.point(fm.source(h)), fm.point(fm.target(h)));
                    busy = busy || touched[fm.target(h).idx()];
                }
            }
            if (busy)
                continue;
            const int shortest = int(std::min_element(len, len + 3) - len);
            const int longest = int(std::max_element(len, len + 3) - len);
            if (len[shortest] <= shortEdge * shortEdge) {
                const FH h = hs[shortest];
                const FV s = fm.source(h), t = fm.target(h);
                if (!CGAL::Euler::does_satisfy_link_condition(fm.edge(h), fm))
                    continue;
                if (!fm.is_border(fm.edge(h)) && fm.is_border(s) && fm.is_border(t))
                    continue;
                const FF f0 = fm.face(h), f1 = fm.face(fm.opposite(h));
                // Keep an input vertex where it is; a made one may move.
                const bool sFirst = !fresh[s.idx()] && fresh[t.idx()];
                bool done = false;
                for (int k = 0; k < 2 && !done; ++k) {
                    const FV keep = (k == 0) == sFirst ? s : t;
                    const FV gone = keep == s ? t : s;
                    const EK::Point_3 p = fm.point(keep);
                    if (!movable(gone, p, f0, f1))
                        continue;
                    touch(s);
                    touch(t);
                    const char wasFresh = fresh[keep.idx()];
                    const FV kept = CGAL::Euler::collapse_edge(fm.edge(h), fm);
                    fm.point(kept) = p;
                    fresh[kept.idx()] = wasFresh;
                    done = true;
                }
                mended += done;
            } else {
                const FH h = hs[longest];
                if (fm.is_border(fm.edge(h)))
                    continue;
                const FH o = fm.opposite(h);
                const FV u = fm.source(h), w = fm.target(h), a = fm.target(fm.next(h)), b = fm.target(fm.next(o));
                if (a == b || CGAL::halfedge(a, b, fm).second)
                    continue;
                const V3 n0 = normalOf(fm.point(u), fm.point(w), fm.point(a)) +
                              normalOf(fm.point(w), fm.point(u), fm.point(b));
                const V3 m0 = normalOf(fm.point(a), fm.point(u), fm.point(b));
                const V3 m1 = normalOf(fm.point(b), fm.point(w), fm.point(a));
                if (!(m0 * m0 > 0) || !(m1 * m1 > 0) || !(m0 * n0 > 0) || !(m1 * n0 > 0) || !(m0 * m1 > 0))
                    continue;
                touch(u);
                touch(w);
                CGAL::Euler::flip_edge(h, fm);
                ++mended;
            }
        }
        if (!mended)
            break;
    }
    // Back into the record, in index order (vertices unused after the collapses go).
    std::vector<int64_t> map(fm.num_vertices(), -1);
    TriMeshRecord r;
    uint32_t firstOperand = 0;
    for (FF f : fm.faces()) {
        firstOperand += f.idx() < nA;
        for (FV v : CGAL::vertices_around_face(fm.halfedge(f), fm)) {
            int64_t& m = map[v.idx()];
            if (m < 0) {
                m = int64_t(r.vertices.size() / 3);
                const EK::Point_3& p = fm.point(v);
                r.vertices.insert(r.vertices.end(), {float(p.x()), float(p.y()), float(p.z())});
            }
            r.triangles.push_back(uint32_t(m));
        }
    }
    if (fm.number_of_removed_faces() == 0 && r.triangles == out.triangles && r.vertices == out.vertices)
        return;
    out = std::move(r);
    nA = firstOperand;
}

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

// aIsPartOfClosed: ra holds only the faces of a closed operand near rb (see
// runNearPart); needWhole is then set, with false returned, when the result needs
// the rest of that operand.
bool run(BooleanKitOp op, const TriMeshRecord& ra, const TriMeshRecord& rb, TriMeshRecord& out, uint32_t& nA,
         bool aIsPartOfClosed, bool& needWhole)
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
        as.addMesh(a, ra, &cv, std::vector<Action>(a.num_faces(), Keep));
        nA = uint32_t(as.out.triangles.size() / 3);
        out = std::move(as.out);
        return true;
    }

    if (!toSurfaceMesh(rb, b))
        return false;
    auto ecmB = b.add_property_map<EI, bool>("e:bk_constrained", false).first;
    if (a.number_of_faces() > 0 && b.number_of_faces() > 0) {
        if (crossesItselfNearOther(ra, a, rb, b))
            return false;
        PMP::corefine(a, b, PMP::parameters::edge_is_constrained_map(ecmA),
                      PMP::parameters::edge_is_constrained_map(ecmB));
    }
    std::vector<char> cvA = constrainedVertices(a, ecmA);
    std::vector<char> cvB = constrainedVertices(b, ecmB);

    Assembler as;
    if (op == BooleanKitOp::ResolveIntersection) {
        as.addMesh(a, ra, &cvA, std::vector<Action>(a.num_faces(), Keep));
        nA = uint32_t(as.out.triangles.size() / 3);
        as.addMesh(b, rb, &cvB, std::vector<Action>(b.num_faces(), Keep));
        out = std::move(as.out);
        return true;
    }

    std::array<Action, 4> rule;
    if (!actionsFor(op, rule))
        return false;
    std::vector<char> inA, inB;
    const bool touchingInside = op == BooleanKitOp::Union;
    classifyInside(a, ecmA, b, ecmB, true, touchingInside, inA);
    bool openUndecided = false;
    classifyInside(b, ecmB, a, ecmA, false, touchingInside, inB, &openUndecided);
    // B's patches that no crossing decided need the whole of a closed A.
    if (aIsPartOfClosed && openUndecided) {
        needWhole = true;
        return false;
    }
    std::vector<Action> actA(a.num_faces()), actB(b.num_faces());
    for (size_t i = 0; i < actA.size(); ++i)
        actA[i] = rule[inA[i] ? 2 : 0];
    for (size_t i = 0; i < actB.size(); ++i)
        actB[i] = rule[inB[i] ? 3 : 1];
    as.addMesh(a, ra, &cvA, actA);
    nA = uint32_t(as.out.triangles.size() / 3);
    as.addMesh(b, rb, &cvB, actB);
    mendRounding(as.out, as.made, nA);
    out = std::move(as.out);
    return true;
}

// A first operand far larger than the second is cut down to its faces near the
// second: those whose boxes meet the second operand's box grown by a margin. Every
// other ("far") face lies outside that box, so it meets no face of the second
// operand and lies outside it: its code is 0 whatever the operation, and the
// corefinement would leave it whole. The operation runs on the near faces alone and
// the far ones are joined back along the border between the two parts, whose
// vertices (outside the box) the operation leaves where they were: the result has
// the triangles of the operation on the whole operand, its far faces first. The
// checks for self-crossings only look at faces near the other operand anyway.
// Returns false with `failed` unset when the cut is not worth it or not possible
// (the caller then runs the operation on the whole): a near part that is not a
// manifold surface, a border vertex not found back, or a patch of the second operand
// that no crossing decides against a closed first one (it needs the whole to be
// told inside or outside). `failed` is set when the first operand is no oriented
// manifold, which the operation on the whole refuses as well.
constexpr uint32_t kNearPartMinTriangles = 4096;

bool runNearPart(BooleanKitOp op, const TriMeshRecord& ra, const TriMeshRecord& rb, TriMeshRecord& out,
                 uint32_t& nA, bool& failed)
{
    failed = false;
    if (op == BooleanKitOp::ResolveSelf || ra.n_triangles < kNearPartMinTriangles || rb.n_triangles == 0 ||
        uint64_t(rb.n_triangles) * 4 > ra.n_triangles)
        return false;
    if (rb.vertices.size() < size_t(rb.n_vertices) * 3 || rb.n_vertices == 0)
        return false;
    HalfedgeTables he;
    if (!manifoldTables(ra, he)) {
        failed = true;
        return false;
    }
    const size_t nv = ra.n_vertices, nt = ra.n_triangles;
    const uint32_t* tri = ra.triangles.data();

    double lo[3], hi[3], alo[3], ahi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = alo[k] = std::numeric_limits<double>::infinity();
        hi[k] = ahi[k] = -std::numeric_limits<double>::infinity();
    }
    for (size_t i = 0; i < size_t(rb.n_vertices) * 3; ++i) {
        const double c = rb.vertices[i];
        if (!std::isfinite(c))
            return false;
        lo[i % 3] = std::min(lo[i % 3], c);
        hi[i % 3] = std::max(hi[i % 3], c);
    }
    for (size_t i = 0; i < nv * 3; ++i) {
        alo[i % 3] = std::min(alo[i % 3], double(ra.vertices[i]));
        ahi[i % 3] = std::max(ahi[i % 3], double(ra.vertices[i]));
    }
    // A margin far above the rounding of the crossing points to floats.
    const double margin = 1e-3 * std::max({ahi[0] - alo[0], ahi[1] - alo[1], ahi[2] - alo[2], 1e-3});
    for (int k = 0; k < 3; ++k) {
        lo[k] -= margin;
        hi[k] += margin;
    }

    std::vector<char> near(nt, 0);
#pragma omp parallel for schedule(static) if (nt > 65536)
    for (int64_t t = 0; t < int64_t(nt); ++t) {
        bool meets = true;
        for (int k = 0; k < 3 && meets; ++k) {
            const float a = ra.vertices[3 * size_t(tri[3 * t]) + k], b = ra.vertices[3 * size_t(tri[3 * t + 1]) + k],
                        c = ra.vertices[3 * size_t(tri[3 * t + 2]) + k];
            meets = double(std::max({a, b, c})) >= lo[k] && double(std::min({a, b, c})) <= hi[k];
        }
        near[size_t(t)] = meets;
    }

    // The near part must be a manifold surface: a vertex where near faces meet in
    // two or more separate runs of its fan takes its whole fan.
    const std::vector<uint32_t>& start = he.start;
    const std::vector<uint32_t>& outgoing = he.out;
    const std::vector<int64_t>& opp = he.opp;
    std::vector<size_t> fan;
    for (bool grown = true; grown;) {
        grown = false;
        for (size_t v = 0; v < nv; ++v) {
            const uint32_t b = start[v], e = start[v + 1];
            uint32_t count = 0;
            int64_t first = b < e ? int64_t(outgoing[b]) : kNone;
            bool border = false;
            for (uint32_t j = b; j < e; ++j) {
                count += near[outgoing[j] / 3];
                if (opp[outgoing[j]] == kNone) {
                    first = outgoing[j];
                    border = true;
                }
            }
            if (count == 0 || count == e - b)
                continue;
            fan.clear();
            fan.push_back(size_t(first) / 3);
            for (int64_t h = opp[prevHalfedge(size_t(first))]; h != kNone && h != first; h = opp[prevHalfedge(size_t(h))])
                fan.push_back(size_t(h) / 3);
            int runs = 0;
            for (size_t i = 0; i < fan.size(); ++i) {
                const bool before = i > 0 ? near[fan[i - 1]] != 0 : (!border && near[fan.back()] != 0);
                runs += near[fan[i]] && !before;
            }
            if (runs > 1) {
                for (size_t f : fan) near[f] = 1;
                grown = true;
            }
        }
    }

    // Vertices of the near part (in A's order) and the border vertices between the
    // two parts, by position.
    std::vector<char> used(nv, 0);  // bit 1: a near face, bit 2: a far face
    size_t nearCount = 0;
    for (size_t t = 0; t < nt; ++t) {
        nearCount += near[t];
        for (int k = 0; k < 3; ++k) used[tri[3 * t + k]] |= near[t] ? 1 : 2;
    }
    if (nearCount == 0 || nearCount * 2 > nt)
        return false;
    TriMeshRecord part;
    std::vector<int64_t> partIdx(nv, -1);
    using Key = std::array<float, 3>;
    std::vector<std::pair<Key, uint32_t>> border;
    for (size_t v = 0; v < nv; ++v) {
        if (used[v] & 1) {
            partIdx[v] = int64_t(part.vertices.size() / 3);
            part.vertices.insert(part.vertices.end(), &ra.vertices[3 * v], &ra.vertices[3 * v] + 3);
        }
        if (used[v] == 3)
            border.push_back({Key{ra.vertices[3 * v], ra.vertices[3 * v + 1], ra.vertices[3 * v + 2]}, uint32_t(v)});
    }
    for (size_t t = 0; t < nt; ++t)
        if (near[t])
            for (int k = 0; k < 3; ++k) part.triangles.push_back(uint32_t(partIdx[tri[3 * t + k]]));
    part.n_vertices = uint32_t(part.vertices.size() / 3);
    part.n_triangles = uint32_t(part.triangles.size() / 3);
    std::sort(border.begin(), border.end());
    for (size_t i = 1; i < border.size(); ++i)
        if (border[i].first == border[i - 1].first)
            return false;  // two border vertices at one position: not told apart below

    bool closedWhole = true;
    for (int64_t o : opp) closedWhole = closedWhole && o != kNone;
    TriMeshRecord cut;
    uint32_t nCut = 0;
    bool needWhole = false;
    if (!run(op, part, rb, cut, nCut, closedWhole, needWhole))
        return false;

    std::array<Action, 4> rule{Keep, Keep, Keep, Keep};
    if (op != BooleanKitOp::ResolveIntersection && !actionsFor(op, rule))
        return false;
    out = TriMeshRecord();
    std::vector<int64_t> idx(nv, -1);
    uint32_t farKept = 0;
    if (rule[0] == Keep) {
        for (size_t v = 0; v < nv; ++v)
            if (used[v] & 2) {
                idx[v] = int64_t(out.vertices.size() / 3);
                out.vertices.insert(out.vertices.end(), &ra.vertices[3 * v], &ra.vertices[3 * v] + 3);
            }
        for (size_t t = 0; t < nt; ++t)
            if (!near[t]) {
                for (int k = 0; k < 3; ++k) out.triangles.push_back(uint32_t(idx[tri[3 * t + k]]));
                ++farKept;
            }
    }
    const size_t nc = cut.vertices.size() / 3;
    std::vector<uint32_t> cutIdx(nc);
    std::vector<char> found(border.size(), 0);
    size_t foundCount = 0;
    for (size_t i = 0; i < nc; ++i) {
        const Key key{cut.vertices[3 * i], cut.vertices[3 * i + 1], cut.vertices[3 * i + 2]};
        auto it = farKept ? std::lower_bound(border.begin(), border.end(), std::make_pair(key, uint32_t(0)))
                          : border.end();
        if (it != border.end() && it->first == key) {
            const size_t bi = size_t(it - border.begin());
            if (found[bi])
                return false;  // the position twice in the result
            found[bi] = 1;
            ++foundCount;
            cutIdx[i] = uint32_t(idx[it->second]);
        } else {
            cutIdx[i] = uint32_t(out.vertices.size() / 3);
            out.vertices.insert(out.vertices.end(), &cut.vertices[3 * i], &cut.vertices[3 * i] + 3);
        }
    }
    // Every border vertex comes back where far faces were kept (the near faces round it
    // lie outside the second operand as well).
    if (farKept && foundCount != border.size())
        return false;
    for (uint32_t c : cut.triangles) out.triangles.push_back(cutIdx[c]);
    nA = farKept + nCut;
    return true;
}

} // namespace

bool booleanKit(BooleanKitOp op, const TriMeshRecord& a, const TriMeshRecord& b, TriMeshRecord& out,
                uint32_t* trianglesOfA, bool wholeA)
{
    out = TriMeshRecord();
    bool ok = false;
    uint32_t nA = 0;
    if (trianglesOfA)
        *trianglesOfA = 0;
    try {
        bool failed = false, needWhole = false;
        bool done = false;
        try {
            done = !wholeA && runNearPart(op, a, b, out, nA, failed);
        } catch (...) {
            done = false;  // the whole operand is tried below
        }
        if (!done) {
            out = TriMeshRecord();
            nA = 0;
        }
        ok = done || (!failed && run(op, a, b, out, nA, false, needWhole));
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
