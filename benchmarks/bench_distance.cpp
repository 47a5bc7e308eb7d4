// Signed distance to a closed 500k-triangle sphere for 1M query points lying
// within 3 mm of its surface (radius 10), on all cores; with the build times of
// the distance structure and of the face octree. When CGAL is available the same
// queries run through its AABB tree (closest point) plus Side_of_triangle_mesh
// (inside test) sharing that tree, and the two answers are compared.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "BenchMeshes.h"
#include "Mesh.h"
#include "Octree.h"
#include "intersectors/nearest_face_along_ray.h"
#include "meshDistance.h"

#if VD_HAVE_CGAL
#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>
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
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(in.queries.size()));
    state.counters["threads"] = threads;
    state.counters["inside"] = double(inside);
}
BENCHMARK(BM_MeshDistance_Signed)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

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
#endif

}  // namespace

BENCHMARK_MAIN();
