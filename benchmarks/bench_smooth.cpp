// Smoothing on a noisy sphere of about 1M triangles, one thread and all cores:
// 10 Taubin iterations (plain and tangential), 10 plain Laplacian iterations,
// and the Gaussian normal diffusion and mesh smoothing filters. Beside them, when
// installed, the peers on one thread (they have no parallel smoother), each
// against the same smoother of ours, so the ratio rows are one thread against one
// thread (the "threads" counter):
//   - Taubin: Open3D's FilterSmoothTaubin, 10 iterations with our factors (0.33,
//     -0.331), uniform weights, against BM_Taubin;
//   - Laplacian: OpenMesh's Jacobi Laplace smoother (uniform weights, step 0.5,
//     10 iterations) and Open3D's FilterSmoothLaplacian (step 0.5), against
//     BM_Laplacian, which steps by 0.5 too, so all three compute the same mesh.
// Conversions and the peers' adjacency (ours: neighbour tables) are prepared
// outside the timing; each side's own normal update is timed (ours recomputes the
// vertex normals at the end, OpenMesh computes them when set up, Open3D returns a
// new mesh copy).
#include <benchmark/benchmark.h>

#include <omp.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "BenchMeshes.h"
#include "BenchOpenMesh.h"
#include "diffuse.h"
#include "lmsmooth.h"

#if VD_HAVE_OPENMESH
#include <OpenMesh/Tools/Smoother/JacobiLaplaceSmootherT.hh>
#endif
#if VD_HAVE_OPEN3D
#include <open3d/geometry/TriangleMesh.h>
#endif

namespace {

using meshkernel::Mesh;
using meshkernel::point;

constexpr int kFaces = 1000000;
constexpr int kIterations = 10;
constexpr float kLaplaceStep = 0.5f;  // OpenMesh's fixed damping

// Geodesic sphere of radius 10 with radial noise of about a fifth of an edge, and
// its neighbour and adjacent-face tables built (as a mesh that was used before).
const Mesh& base_mesh()
{
    static const std::unique_ptr<Mesh> m = [] {
        Mesh::set_verbose(false);  // as the application runs the kernel
        std::unique_ptr<Mesh> s(bench::sphere_mesh(kFaces));
        const float amp = 0.2f * s->feature_size();
        std::mt19937 rng(17);
        std::uniform_real_distribution<float> u(-amp, amp);
        for (point& p : s->vertices) p = p * (1.0f + u(rng) / 10.0f);
        s->need_neighbors();
        s->need_adjacentfaces();
        return s;
    }();
    return *m;
}

// Thread count argument: 1, or 0 for all cores.
struct Threads {
    explicit Threads(benchmark::State& state)
    {
        const int n = state.range(0) == 0 ? omp_get_num_procs() : int(state.range(0));
        omp_set_num_threads(n);
        state.counters["threads"] = n;
    }
    ~Threads() { omp_set_num_threads(omp_get_num_procs()); }
};

// One lmsmooth call per benchmark iteration on a fresh copy (copy not timed).
template <class Run>
void run_on_copies(benchmark::State& state, Run run)
{
    Threads t(state);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Mesh> m(new Mesh(base_mesh()));
        state.ResumeTiming();
        run(m.get());
        benchmark::DoNotOptimize(m->vertices.data());
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(base_mesh().vertices.size()) * kIterations);
}

void BM_Taubin(benchmark::State& state)
{
    run_on_copies(state,
                  [](Mesh* m) { meshkernel::lmsmooth(m, kIterations, true, false, false, false, false, 3, 1.0f); });
}

void BM_TaubinTangential(benchmark::State& state)
{
    run_on_copies(state,
                  [](Mesh* m) { meshkernel::lmsmooth(m, kIterations, true, true, false, false, false, 3, 1.0f); });
}

void BM_Laplacian(benchmark::State& state)
{
    run_on_copies(state, [](Mesh* m) {
        meshkernel::lmsmooth(m, kIterations, false, false, false, false, false, 3, kLaplaceStep);
    });
}

// Width twice the median edge length: a walk covers a few hundred vertices.
void BM_DiffuseNormals(benchmark::State& state)
{
    Mesh m(base_mesh());
    m.need_normals();
    m.need_pointareas();
    const float sigma = 2.0f * m.feature_size();
    const std::vector<point> normals = m.normals;
    Threads t(state);
    for (auto _ : state) {
        meshkernel::diffuse_normals(&m, sigma);
        benchmark::DoNotOptimize(m.normals.data());
        state.PauseTiming();
        m.normals = normals;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(m.vertices.size()));
}

void BM_SmoothMesh(benchmark::State& state)
{
    Mesh m(base_mesh());
    m.need_normals();
    m.need_pointareas();
    const float sigma = 2.0f * m.feature_size();
    const std::vector<point> vertices = m.vertices, normals = m.normals;
    Threads t(state);
    for (auto _ : state) {
        meshkernel::smooth_mesh(&m, sigma);
        benchmark::DoNotOptimize(m.vertices.data());
        state.PauseTiming();
        m.vertices = vertices;
        m.normals = normals;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(m.vertices.size()));
}

#if VD_HAVE_OPENMESH
using bench::OMesh;
using bench::to_openmesh;

// Uniform weights (Tangential_and_Normal selects them), C0, 10 iterations; the
// smoother runs on one thread. Timed: weight set-up and smoothing.
void BM_OpenMeshJacobiLaplace(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<OMesh> om = to_openmesh(base_mesh());
        state.ResumeTiming();
        {
            OpenMesh::Smoother::JacobiLaplaceSmootherT<OMesh> smoother(*om);
            smoother.initialize(OpenMesh::Smoother::JacobiLaplaceSmootherT<OMesh>::Tangential_and_Normal,
                                OpenMesh::Smoother::JacobiLaplaceSmootherT<OMesh>::C0);
            smoother.smooth(kIterations);
        }
        benchmark::DoNotOptimize(om->points());
        state.PauseTiming();
        om.reset();
        state.ResumeTiming();
    }
    state.counters["threads"] = 1;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(base_mesh().vertices.size()) * kIterations);
}
#endif

#if VD_HAVE_OPEN3D
// The input as an Open3D mesh with its adjacency list (built outside the timing).
const open3d::geometry::TriangleMesh& open3d_mesh()
{
    static const std::unique_ptr<open3d::geometry::TriangleMesh> m = [] {
        const Mesh& b = base_mesh();
        auto o = std::make_unique<open3d::geometry::TriangleMesh>();
        o->vertices_.reserve(b.vertices.size());
        for (const point& p : b.vertices) o->vertices_.emplace_back(p[0], p[1], p[2]);
        o->triangles_.reserve(b.faces.size());
        for (const auto& f : b.faces) o->triangles_.emplace_back(f[0], f[1], f[2]);
        o->ComputeAdjacencyList();
        return o;
    }();
    return *m;
}

template <class Run>
void open3d_smooth(benchmark::State& state, Run run)
{
    const open3d::geometry::TriangleMesh& m = open3d_mesh();
    Threads t(state);
    for (auto _ : state) {
        std::shared_ptr<open3d::geometry::TriangleMesh> out = run(m);
        benchmark::DoNotOptimize(out->vertices_.data());
        state.PauseTiming();
        out.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(m.vertices_.size()) * kIterations);
}

void BM_Open3DTaubin(benchmark::State& state)
{
    open3d_smooth(state, [](const open3d::geometry::TriangleMesh& m) {
        return m.FilterSmoothTaubin(kIterations, 0.33, -0.331, open3d::geometry::MeshBase::FilterScope::Vertex);
    });
}

void BM_Open3DLaplacian(benchmark::State& state)
{
    open3d_smooth(state, [](const open3d::geometry::TriangleMesh& m) {
        return m.FilterSmoothLaplacian(kIterations, kLaplaceStep, open3d::geometry::MeshBase::FilterScope::Vertex);
    });
}
#endif

}  // namespace

// With --benchmark_repetitions, the minimum is the figure least disturbed by
// other load on the machine.
double min_of(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

#define SMOOTH_BENCHMARK(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", min_of)

SMOOTH_BENCHMARK(BM_Taubin)->Arg(1)->Arg(0);
SMOOTH_BENCHMARK(BM_TaubinTangential)->Arg(1)->Arg(0);
SMOOTH_BENCHMARK(BM_Laplacian)->Arg(1)->Arg(0);
SMOOTH_BENCHMARK(BM_DiffuseNormals)->Arg(1)->Arg(0);
SMOOTH_BENCHMARK(BM_SmoothMesh)->Arg(1)->Arg(0);
#if VD_HAVE_OPENMESH
SMOOTH_BENCHMARK(BM_OpenMeshJacobiLaplace);
#endif
#if VD_HAVE_OPEN3D
SMOOTH_BENCHMARK(BM_Open3DTaubin)->Arg(1);
SMOOTH_BENCHMARK(BM_Open3DLaplacian)->Arg(1);
#endif

BENCHMARK_MAIN();
