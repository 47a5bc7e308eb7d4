// ICP registration of two 200k-vertex scans: a wavy, arch-like height field and a
// copy moved by 3 degrees and 0.5 mm (exact, or with 3 micron noise along z).
// Reports time, final residual and the placement error against the known motion,
// beside Open3D's point-to-plane ICP when it is installed.
#include <benchmark/benchmark.h>

#include <omp.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "BenchMeshes.h"
#include "ICP.h"
#include "KDtree.h"

#if VD_HAVE_OPEN3D
#include <open3d/geometry/PointCloud.h>
#include <open3d/pipelines/registration/Registration.h>
#include <open3d/pipelines/registration/TransformationEstimation.h>
#endif

namespace {

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

constexpr int kFaces = 400000;     // about 200k vertices
constexpr float kCorrDist = 2.0f;  // correspondence distance for both implementations
constexpr int kMaxIter = 100;

// Arch-like relief: the benchmark height field with extra ridges and bumps so that
// no in-plane shift leaves it unchanged.
Mesh* scan()
{
    Mesh* m = bench::wavy_grid_mesh(kFaces, 0.05f);
    for (point& v : m->vertices)
        v[2] += 0.4f * std::sin(1.3f * v[0] + 0.4f * v[1]) + 0.25f * std::cos(0.9f * v[1] - 0.2f * v[0] * v[0] / 10.0f);
    m->need_normals();
    return m;
}

xform truth()
{
    // 3 degrees about an oblique axis through the patch centre, then 0.5 mm.
    const xform c = xform::translation(11.0, 11.0, 0.0);
    return xform::translation(0.3, -0.3, 0.26) * c * xform::rotation(3.0 * M_PI / 180.0, 0.3, 0.4, 1.0) *
           invert_xform(c);
}

struct Scans {
    std::unique_ptr<Mesh> fixed, moved[2];
    std::unique_ptr<meshkernel::KDtree> kdFixed, kdMoved[2];
    Scans()
    {
        fixed.reset(scan());
        const xform back = invert_xform(truth());
        std::mt19937 rng(11);
        std::normal_distribution<float> noise(0.0f, 0.003f);
        for (int k = 0; k < 2; ++k) {
            moved[k].reset(new Mesh);
            moved[k]->vertices = fixed->vertices;
            moved[k]->faces = fixed->faces;
            for (point& v : moved[k]->vertices) {
                if (k == 1) v[2] += noise(rng);
                v = back * v;
            }
            moved[k]->need_normals();
            moved[k]->need_neighbors();
            moved[k]->need_adjacentfaces();
            kdMoved[k] = std::make_unique<meshkernel::KDtree>(moved[k]->vertices);
        }
        fixed->need_neighbors();
        fixed->need_adjacentfaces();
        kdFixed = std::make_unique<meshkernel::KDtree>(fixed->vertices);
    }
};

Scans& scans()
{
    static Scans s;
    return s;
}

// Largest distance between the estimated and the true placement of the moved scan.
double placementError(const Mesh* moved, const xform& est)
{
    const xform t = truth();
    double worst = 0.0;
    for (size_t i = 0; i < moved->vertices.size(); i += 97)
        worst = std::max(worst, double(len(est * moved->vertices[i] - t * moved->vertices[i])));
    return worst;
}

void setThreads(const benchmark::State& state)
{
    omp_set_num_threads(state.range(1) == 0 ? omp_get_num_procs() : int(state.range(1)));
}

// range(0): 0 exact copy, 1 noisy copy; range(1): threads (0 = all cores).
void BM_Icp(benchmark::State& state)
{
    Scans& s = scans();
    const int k = int(state.range(0));
    setThreads(state);
    float err = -1.0f;
    xform xf;
    for (auto _ : state) {
        xf = xform();
        std::vector<float> w1, w2;
        err = meshkernel::ICP(s.fixed.get(), s.moved[k].get(), xform(), xf, s.kdFixed.get(), s.kdMoved[k].get(), w1, w2,
                              kCorrDist, 0);
        benchmark::DoNotOptimize(err);
    }
    state.counters["residual_mm"] = err;
    state.counters["max_err_mm"] = placementError(s.moved[k].get(), xf);
    state.counters["vertices"] = double(s.fixed->vertices.size());
    omp_set_num_threads(omp_get_num_procs());
}
BENCHMARK(BM_Icp)->Args({0, 1})->Args({0, 0})->Args({1, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

#if VD_HAVE_OPEN3D
void BM_Open3D_PointToPlane(benchmark::State& state)
{
    using namespace open3d;
    Scans& s = scans();
    const int k = int(state.range(0));
    setThreads(state);
    auto toCloud = [](const Mesh* m) {
        geometry::PointCloud pc;
        pc.points_.reserve(m->vertices.size());
        pc.normals_.reserve(m->vertices.size());
        for (size_t i = 0; i < m->vertices.size(); ++i) {
            const point& p = m->vertices[i];
            const point& n = m->normals[i];
            pc.points_.emplace_back(p[0], p[1], p[2]);
            pc.normals_.emplace_back(n[0], n[1], n[2]);
        }
        return pc;
    };
    const geometry::PointCloud source = toCloud(s.moved[k].get());
    const geometry::PointCloud target = toCloud(s.fixed.get());
    pipelines::registration::RegistrationResult res;
    for (auto _ : state) {
        res = pipelines::registration::RegistrationICP(
            source, target, kCorrDist, Eigen::Matrix4d::Identity(),
            pipelines::registration::TransformationEstimationPointToPlane(),
            pipelines::registration::ICPConvergenceCriteria(1e-6, 1e-6, kMaxIter));
        benchmark::DoNotOptimize(res);
    }
    xform xf;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) xf(r, c) = res.transformation_(r, c);
    state.counters["residual_mm"] = res.inlier_rmse_;
    state.counters["max_err_mm"] = placementError(s.moved[k].get(), xf);
    state.counters["fitness"] = res.fitness_;
    omp_set_num_threads(omp_get_num_procs());
}
BENCHMARK(BM_Open3D_PointToPlane)->Args({0, 1})->Args({0, 0})->Args({1, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
