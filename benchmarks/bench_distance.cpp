// Signed distance to a closed 500k-triangle sphere for 1M query points lying
// within 3 mm of its surface (radius 10), on all cores; with the build times of
// the distance structure and of the face octree. When CGAL is available the same
// queries run through its AABB tree (closest point) plus Side_of_triangle_mesh
// (inside test) sharing that tree, and the two answers are compared.
//
// The "Dist1" rows compare the point-to-mesh distance alone, one thread on every
// side, on the same points: our distance structure (the one the signed-distance
// meshes query), CGAL's AABB tree closest point (plain doubles, triangles cached
// in the primitives: the fastest set-up CGAL documents) and Open3D's
// RaycastingScene distance, each built outside the timer. Two point sets: "band"
// are the random points above, "grid" the nodes of a 0.1 grid lying within 0.3
// of the surface in grid order, as the mesher of a distance field queries them.
// The "Walk" rows start each query of the grid from the previous point's nearest
// face, as the mesher does (ours and CGAL's hint; Open3D has none). Every row
// gives the largest difference of its distances from ours ("max_diff") and fails
// when one differs by more than kAgree. Our signed rows are judged against the
// sign the sphere gives (a point farther from the centre than the radius is
// outside, one nearer than the innermost point of the polyhedron inside): a
// wrong sign fails the row. (Open3D's signed distance is not compared: its sign
// is wrong for every point inside this sphere.)
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "BenchFiles.h"
#include "BenchMeshes.h"
#include "Mesh.h"
#include "Octree.h"
#include "intersectors/nearest_face_along_ray.h"
#include "meshDistance.h"

#if VD_HAVE_CGAL
#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>
#endif
#if VD_HAVE_OPEN3D
#include <open3d/core/Tensor.h>
#include <open3d/t/geometry/RaycastingScene.h>
#endif

using meshkernel::Mesh;
using meshkernel::point;

namespace {

constexpr int kFaces = 500000;
constexpr size_t kQueries = 1000000;
constexpr float kRadius = 10.0f;
constexpr float kBand = 3.0f;  // queries lie within this distance of the sphere

struct Input {
    std::unique_ptr<Mesh> mesh;
    std::vector<point> queries;
};

const Input& input()
{
    static Input in = [] {
        Input r;
        Mesh::set_verbose(false);
        r.mesh.reset(bench::sphere_mesh(kFaces, kRadius));
        std::mt19937 rng(2024);
        std::normal_distribution<float> g(0.0f, 1.0f);
        std::uniform_real_distribution<float> band(-kBand, kBand);
        r.queries.resize(kQueries);
        for (point& p : r.queries) {
            point d(g(rng), g(rng), g(rng));
            meshkernel::normalize(d);
            p = d * (kRadius + band(rng));
        }
        return r;
    }();
    return in;
}

size_t wrongSigns(const std::vector<point>& pts, const std::vector<float>& d);

int threadsFor(const benchmark::State& state) { return state.range(0) > 0 ? int(state.range(0)) : omp_get_max_threads(); }

// Our signed distances of every query, kept for the comparison with the peer.
std::vector<float>& ourDistances()
{
    static std::vector<float> d;
    return d;
}

void BM_MeshDistance_Build(benchmark::State& state)
{
    const Input& in = input();
    for (auto _ : state) {
        meshkernel::meshDistance md(in.mesh.get());
        benchmark::DoNotOptimize(md.getUnsignedDistanceFrom(in.queries[0]));
    }
    state.counters["faces"] = double(in.mesh->faces.size());
    state.counters["threads"] = omp_get_max_threads();
}
BENCHMARK(BM_MeshDistance_Build)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_MeshDistance_Signed(benchmark::State& state)
{
    const Input& in = input();
    static const meshkernel::meshDistance md(in.mesh.get());
    const int threads = threadsFor(state);
    std::vector<float> out(in.queries.size());
    for (auto _ : state) {
#pragma omp parallel for schedule(dynamic, 1024) num_threads(threads)
        for (long i = 0; i < long(in.queries.size()); ++i) out[size_t(i)] = md.getSignedDistanceFrom(in.queries[size_t(i)]);
        benchmark::ClobberMemory();
    }
    size_t inside = 0;
    for (size_t i = 0; i < out.size(); ++i) inside += out[i] < 0;
    ourDistances() = out;
    const size_t wrong = wrongSigns(in.queries, out);
    state.counters["wrong_sign"] = double(wrong);
    if (wrong) state.SkipWithError("a sign differs from the sphere's");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(in.queries.size()));
    state.counters["threads"] = threads;
    state.counters["inside"] = double(inside);
}
BENCHMARK(BM_MeshDistance_Signed)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Nodes of a 0.1 grid within 0.3 of the sphere, in (x, y, z) grid order.
const std::vector<point>& gridPoints()
{
    static const std::vector<point> pts = [] {
        std::vector<point> r;
        const float h = 0.1f, lim = kRadius + 0.5f;
        const int n = int(std::ceil(2.0f * lim / h)) + 1;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                for (int k = 0; k < n; ++k) {
                    const point p(-lim + i * h, -lim + j * h, -lim + k * h);
                    if (std::fabs(meshkernel::len(p) - kRadius) < 0.3f) r.push_back(p);
                }
        return r;
    }();
    return pts;
}

// Point set of a Dist1 row: 0 band, 1 grid.
const std::vector<point>& pointSet(const benchmark::State& state)
{
    return state.range(0) == 0 ? input().queries : gridPoints();
}

// Our answers per point set and kind (0 unsigned, 1 signed), for the peers' rows.
std::vector<float>& oursFor(int set, int kind)
{
    static std::vector<float> d[2][2];
    return d[set][kind];
}

// Largest difference of distances that agree: a float's rounding at the
// sphere's coordinates (about 1e-6) with room for the peers' own formulas.
constexpr double kAgree = 2e-5;

// Largest difference of |a| from |ours| and the count of answers that differ by
// more than kAgree (which fails the row); without our answers of this run
// (a filter that left our row out) the row says so and fails.
void compareWithOurs(benchmark::State& state, const std::vector<float>& out, int kind)
{
    const std::vector<float>& ours = oursFor(int(state.range(0)), kind);
    if (ours.size() != out.size()) {
        state.SkipWithError("our row of this point set did not run: nothing to compare");
        return;
    }
    double maxDiff = 0.0;
    size_t differ = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double d = std::fabs(std::fabs(double(ours[i])) - std::fabs(double(out[i])));
        maxDiff = std::max(maxDiff, d);
        differ += !(d <= kAgree);
    }
    state.counters["max_diff"] = maxDiff;
    state.counters["differ"] = double(differ);
    if (differ) state.SkipWithError("answers differ from ours");
}

// Points whose signed distance has the wrong sign for the sphere: outside
// beyond the radius, inside nearer than the innermost point of the polyhedron
// (below 1e-3 of the radius: its faces are far smaller), unjudged between.
size_t wrongSigns(const std::vector<point>& pts, const std::vector<float>& d)
{
    size_t wrong = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const float r = meshkernel::len(pts[i]);
        if (r > kRadius) wrong += !(d[i] > 0);
        else if (r < kRadius * (1.0f - 1e-3f)) wrong += !(d[i] < 0);
    }
    return wrong;
}

const meshkernel::meshDistance& ourStructure()
{
    static const meshkernel::meshDistance md(input().mesh.get());
    return md;
}

void dist1Rows(benchmark::internal::Benchmark* b)
{
    b->ArgName("grid")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    b->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", bench::min_of);
}

// The walks: on the grid only (the band's points follow no order).
void dist1WalkRows(benchmark::internal::Benchmark* b)
{
    b->ArgName("grid")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    b->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", bench::min_of);
}

void BM_Dist1_Ours_Unsigned(benchmark::State& state)
{
    const std::vector<point>& pts = pointSet(state);
    const meshkernel::meshDistance& md = ourStructure();
    std::vector<float> out(pts.size());
    for (auto _ : state) {
        for (size_t i = 0; i < pts.size(); ++i) out[i] = md.getUnsignedDistanceFrom(pts[i]);
        benchmark::ClobberMemory();
    }
    oursFor(int(state.range(0)), 0) = out;
    state.counters["points"] = double(pts.size());
}
BENCHMARK(BM_Dist1_Ours_Unsigned)->Apply(dist1Rows);

// Each query starting from the previous point's nearest face (the same answers).
void BM_Dist1_Ours_UnsignedWalk(benchmark::State& state)
{
    const std::vector<point>& pts = pointSet(state);
    const meshkernel::meshDistance& md = ourStructure();
    std::vector<float> out(pts.size());
    for (auto _ : state) {
        int hint = -1;
        for (size_t i = 0; i < pts.size(); ++i) out[i] = md.getUnsignedDistanceFrom(pts[i], hint);
        benchmark::ClobberMemory();
    }
    compareWithOurs(state, out, 0);
    state.counters["points"] = double(pts.size());
}
BENCHMARK(BM_Dist1_Ours_UnsignedWalk)->Apply(dist1WalkRows);

// Signed, plain and from the previous point's nearest face; judged against the
// sphere's sign, and their distances against the unsigned ones.
template <bool Walk>
void oursSigned(benchmark::State& state)
{
    const std::vector<point>& pts = pointSet(state);
    const meshkernel::meshDistance& md = ourStructure();
    std::vector<float> out(pts.size());
    for (auto _ : state) {
        int hint = -1;
        for (size_t i = 0; i < pts.size(); ++i) out[i] = Walk ? md.getSignedDistanceFrom(pts[i], hint) : md.getSignedDistanceFrom(pts[i]);
        benchmark::ClobberMemory();
    }
    if (!Walk) oursFor(int(state.range(0)), 1) = out;
    compareWithOurs(state, out, 0);
    const size_t wrong = wrongSigns(pts, out);
    state.counters["wrong_sign"] = double(wrong);
    if (wrong) state.SkipWithError("a sign differs from the sphere's");
    state.counters["points"] = double(pts.size());
}
void BM_Dist1_Ours_Signed(benchmark::State& state) { oursSigned<false>(state); }
void BM_Dist1_Ours_SignedWalk(benchmark::State& state) { oursSigned<true>(state); }
BENCHMARK(BM_Dist1_Ours_Signed)->Apply(dist1Rows);
BENCHMARK(BM_Dist1_Ours_SignedWalk)->Apply(dist1WalkRows);

void BM_Octree_Build(benchmark::State& state)
{
    const Input& in = input();
    in.mesh->need_bsphere();
    for (auto _ : state) {
        std::unique_ptr<meshkernel::Octree> tree(meshkernel::buildMeshOctree(in.mesh.get()));
        benchmark::DoNotOptimize(tree->getNumberOfFaces());
    }
    state.counters["faces"] = double(in.mesh->faces.size());
}
BENCHMARK(BM_Octree_Build)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

#if VD_HAVE_CGAL
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<K::Point_3>;
using Primitive = CGAL::AABB_face_graph_triangle_primitive<SurfaceMesh>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<K, Primitive>>;
using Side = CGAL::Side_of_triangle_mesh<SurfaceMesh, K>;

const SurfaceMesh& cgalMesh()
{
    static SurfaceMesh sm = [] {
        const Input& in = input();
        SurfaceMesh s;
        std::vector<SurfaceMesh::Vertex_index> vi;
        vi.reserve(in.mesh->vertices.size());
        for (const point& v : in.mesh->vertices) vi.push_back(s.add_vertex(K::Point_3(v[0], v[1], v[2])));
        for (const Mesh::Face& f : in.mesh->faces) s.add_face(vi[size_t(f[0])], vi[size_t(f[1])], vi[size_t(f[2])]);
        return s;
    }();
    return sm;
}

void BM_CGAL_AABB_Build(benchmark::State& state)
{
    const SurfaceMesh& sm = cgalMesh();
    for (auto _ : state) {
        Tree tree(faces(sm).first, faces(sm).second, sm);
        tree.build();
        tree.accelerate_distance_queries();
        benchmark::DoNotOptimize(tree.size());
    }
}
BENCHMARK(BM_CGAL_AABB_Build)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_CGAL_ClosestPointAndSide(benchmark::State& state)
{
    const Input& in = input();
    const SurfaceMesh& sm = cgalMesh();
    static Tree tree = [&] {
        Tree t(faces(sm).first, faces(sm).second, sm);
        t.build();
        t.accelerate_distance_queries();
        return t;
    }();
    static const Side side(tree);
    const int threads = threadsFor(state);
    std::vector<float> out(in.queries.size());
    for (auto _ : state) {
#pragma omp parallel for schedule(dynamic, 1024) num_threads(threads)
        for (long i = 0; i < long(in.queries.size()); ++i) {
            const point& q = in.queries[size_t(i)];
            const K::Point_3 p(q[0], q[1], q[2]);
            const K::Point_3 c = tree.closest_point(p);
            const double d = std::sqrt(CGAL::to_double(CGAL::squared_distance(p, c)));
            out[size_t(i)] = float(side(p) == CGAL::ON_BOUNDED_SIDE ? -d : d);
        }
        benchmark::ClobberMemory();
    }
    // Agreement with our answers (when they were computed in this run).
    const std::vector<float>& ours = ourDistances();
    if (ours.size() == out.size()) {
        size_t signDiffer = 0;
        double maxDiff = 0.0;
        for (size_t i = 0; i < out.size(); ++i) {
            signDiffer += (ours[i] < 0) != (out[i] < 0);
            maxDiff = std::max(maxDiff, double(std::fabs(std::fabs(ours[i]) - std::fabs(out[i]))));
        }
        state.counters["sign_differs"] = double(signDiffer);
        state.counters["max_abs_diff"] = maxDiff;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(in.queries.size()));
    state.counters["threads"] = threads;
}
BENCHMARK(BM_CGAL_ClosestPointAndSide)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// CGAL's closest point on one thread in its fastest documented set-up: plain
// doubles and triangles cached in the primitives; the walk from the previous
// answer as its hint.
using FastK = CGAL::Simple_cartesian<double>;
using FastTriangles = std::vector<FastK::Triangle_3>;
using FastPrimitive = CGAL::AABB_triangle_primitive<FastK, FastTriangles::const_iterator, CGAL::Tag_true>;
using FastTree = CGAL::AABB_tree<CGAL::AABB_traits<FastK, FastPrimitive>>;

FastTree& fastTree()
{
    static FastTriangles tris = [] {
        const Input& in = input();
        FastTriangles t;
        t.reserve(in.mesh->faces.size());
        auto P = [&](int v) {
            const point& p = in.mesh->vertices[size_t(v)];
            return FastK::Point_3(p[0], p[1], p[2]);
        };
        for (const Mesh::Face& f : in.mesh->faces) t.emplace_back(P(f[0]), P(f[1]), P(f[2]));
        return t;
    }();
    static FastTree tree = [] {
        FastTree t(tris.begin(), tris.end());
        t.build();
        t.accelerate_distance_queries();
        return t;
    }();
    return tree;
}

template <bool Walk>
void cgalUnsigned(benchmark::State& state)
{
    const std::vector<point>& pts = pointSet(state);
    FastTree& tree = fastTree();
    std::vector<float> out(pts.size());
    for (auto _ : state) {
        auto last = tree.closest_point_and_primitive(FastK::Point_3(pts[0][0], pts[0][1], pts[0][2]));
        for (size_t i = 0; i < pts.size(); ++i) {
            const FastK::Point_3 p(pts[i][0], pts[i][1], pts[i][2]);
            last = Walk ? tree.closest_point_and_primitive(p, last) : tree.closest_point_and_primitive(p);
            out[i] = float(std::sqrt(CGAL::squared_distance(p, last.first)));
        }
        benchmark::ClobberMemory();
    }
    compareWithOurs(state, out, 0);
    state.counters["points"] = double(pts.size());
}
void BM_Dist1_CGAL_Unsigned(benchmark::State& state) { cgalUnsigned<false>(state); }
void BM_Dist1_CGAL_UnsignedWalk(benchmark::State& state) { cgalUnsigned<true>(state); }
BENCHMARK(BM_Dist1_CGAL_Unsigned)->Apply(dist1Rows);
BENCHMARK(BM_Dist1_CGAL_UnsignedWalk)->Apply(dist1WalkRows);
#endif

#if VD_HAVE_OPEN3D
open3d::t::geometry::RaycastingScene& open3dScene()
{
    static std::unique_ptr<open3d::t::geometry::RaycastingScene> scene = [] {
        const Input& in = input();
        std::vector<float> v;
        std::vector<uint32_t> f;
        for (const point& p : in.mesh->vertices) v.insert(v.end(), {p[0], p[1], p[2]});
        for (const Mesh::Face& t : in.mesh->faces) f.insert(f.end(), {uint32_t(t[0]), uint32_t(t[1]), uint32_t(t[2])});
        auto sc = std::make_unique<open3d::t::geometry::RaycastingScene>();
        sc->AddTriangles(open3d::core::Tensor(v, {int64_t(in.mesh->vertices.size()), 3}, open3d::core::Float32),
                        open3d::core::Tensor(f, {int64_t(in.mesh->faces.size()), 3}, open3d::core::UInt32));
        // The scene commits its structure on the first query: outside the timers.
        sc->ComputeDistance(open3d::core::Tensor(std::vector<float>{0, 0, 0}, {1, 3}, open3d::core::Float32), 1);
        return sc;
    }();
    return *scene;
}

// Open3D's distance on one thread.
void BM_Dist1_Open3D_Unsigned(benchmark::State& state)
{
    const std::vector<point>& pts = pointSet(state);
    open3d::t::geometry::RaycastingScene& scene = open3dScene();
    std::vector<float> flat;
    flat.reserve(pts.size() * 3);
    for (const point& p : pts) flat.insert(flat.end(), {p[0], p[1], p[2]});
    const open3d::core::Tensor q(flat, {int64_t(pts.size()), 3}, open3d::core::Float32);
    open3d::core::Tensor d;
    for (auto _ : state) {
        d = scene.ComputeDistance(q, 1);
        benchmark::ClobberMemory();
    }
    const float* a = d.GetDataPtr<float>();
    compareWithOurs(state, std::vector<float>(a, a + pts.size()), 0);
    state.counters["points"] = double(pts.size());
}
BENCHMARK(BM_Dist1_Open3D_Unsigned)->Apply(dist1Rows);
#endif

}  // namespace

BENCHMARK_MAIN();
