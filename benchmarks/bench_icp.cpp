// ICP registration, ours beside Open3D's point-to-plane ICP, like for like:
//   - the same two meshes, the same start (identity), the same correspondence
//     distance (2 mm) and the same thread count on both sides in every row;
//   - the search structures are built inside the timing on both sides: our two
//     KD-trees (ours pairs in both directions) and Open3D's KD-tree of the target,
//     which RegistrationICP builds itself; normals and our mesh adjacency (the
//     border test) are prepared outside for both;
//   - accuracy is measured the same way for both: the largest distance between
//     where the result puts the moved scan's vertices and where the known motion
//     puts them (max_err_mm), beside each side's own residual;
//   - the stopping rules are each side's own: ours stops when the error has not
//     gone down in 5 of the last 7 iterations (at most 100), Open3D when fitness
//     and RMSE change by less than 1e-6 (at most 100 iterations).
// Ours draws some 500 samples per iteration and some 15000 in its last one; Open3D
// matches every source point. So Open3D also runs on evenly subsampled sources (every k-th point, the
// "source_pts" counter) against the full target, from a comparable sample size up
// to all points: the row to compare with is the one of equal or better accuracy.
// On the partial scans Open3D also runs coarse to fine ("refine" 1: the 2 mm run,
// then a second one at 0.2 mm from its result, both timed), which keeps pairs from
// the parts that do not overlap out of the final fit.
//
// Cases (first argument):
//   0  a 200k-vertex arch-like height field and an exact copy moved by 3 degrees
//      and 0.5 mm;
//   1  the same copy with 3 micron noise along z;
//   2  two scans of one dental arch that overlap in half of their length: a
//      horseshoe band with tooth crowns, scanned twice with different vertex
//      sampling (about 150k vertices each) and 10 micron noise, the second moved
//      by 3 degrees and 0.5 mm.
#include <benchmark/benchmark.h>

#include <omp.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "BenchFiles.h"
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
Mesh* relief()
{
    Mesh* m = bench::wavy_grid_mesh(kFaces, 0.05f);
    for (point& v : m->vertices)
        v[2] += 0.4f * std::sin(1.3f * v[0] + 0.4f * v[1]) + 0.25f * std::cos(0.9f * v[1] - 0.2f * v[0] * v[0] / 10.0f);
    return m;
}

// One scan of a dental arch: a band around a horseshoe curve (about 50 mm wide,
// 40 mm deep), 10 mm across, with 14 tooth crowns (bumps of 3 to 5 mm) and a
// groove along each, sampled on an nu x nv grid over the part [u0, u1] of the
// arch's length, the grid shifted by (su, sv) of a cell.
Mesh* arch_scan(float u0, float u1, int nu, int nv, float su, float sv)
{
    Mesh* m = new Mesh;
    m->vertices.reserve(size_t(nu) * size_t(nv));
    for (int i = 0; i < nu; ++i) {
        const float u = u0 + (u1 - u0) * std::min(1.0f, (float(i) + su) / float(nu - 1));
        const float a = float(M_PI) * (u - 0.5f) * 1.1f;  // angle along the arch
        const point c(25.0f * std::sin(a), 40.0f * std::cos(a) - 20.0f, 0.0f);
        const point t = normalized(point(25.0f * std::cos(a), -40.0f * std::sin(a), 0.0f));
        const point n(t[1], -t[0], 0.0f);  // in the occlusal plane, across the band
        const float tooth = 0.5f + 0.5f * std::cos(14.0f * 2.0f * float(M_PI) * u);
        const float crown = 3.0f + 2.0f * std::fabs(std::sin(7.0f * u));
        for (int j = 0; j < nv; ++j) {
            const float v = std::min(1.0f, (float(j) + sv) / float(nv - 1));
            const float across = 10.0f * (v - 0.5f);
            const float profile = 1.0f - 4.0f * (v - 0.5f) * (v - 0.5f);           // rounded ridge
            const float groove = 0.6f * std::exp(-60.0f * (v - 0.5f) * (v - 0.5f));  // fissure
            const float h = crown * profile * (0.35f + 0.65f * tooth * tooth) - groove * tooth;
            m->vertices.push_back(c + n * across + point(0.0f, 0.0f, h));
        }
    }
    m->faces.reserve(size_t(2) * size_t(nu - 1) * size_t(nv - 1));
    for (int i = 0; i + 1 < nu; ++i)
        for (int j = 0; j + 1 < nv; ++j) {
            const int a = i * nv + j, b = (i + 1) * nv + j;
            m->faces.push_back(Mesh::Face(a, b, b + 1));
            m->faces.push_back(Mesh::Face(a, b + 1, a + 1));
        }
    return m;
}

xform truth(const point& centre)
{
    // 3 degrees about an oblique axis through the scan's centre, then 0.5 mm.
    const xform c = xform::translation(centre[0], centre[1], centre[2]);
    return xform::translation(0.3, -0.3, 0.26) * c * xform::rotation(3.0 * M_PI / 180.0, 0.3, 0.4, 1.0) *
           invert_xform(c);
}

// Two scans (the first fixed, the second moved away by the inverse of the known
// motion) with the tables both sides get outside the timing.
struct Case {
    std::unique_ptr<Mesh> fixed, moved;
    xform motion;
};

void prepare(Mesh* m)
{
    m->need_normals();
    m->need_neighbors();
    m->need_adjacentfaces();
}

Case make_case(int k)
{
    Case c;
    std::mt19937 rng(11);
    if (k == 0 || k == 1) {
        c.fixed.reset(relief());
        c.moved.reset(new Mesh);
        c.moved->vertices = c.fixed->vertices;
        c.moved->faces = c.fixed->faces;
        c.motion = truth(point(11.0f, 11.0f, 0.0f));
        std::normal_distribution<float> noise(0.0f, 0.003f);
        if (k == 1)
            for (point& v : c.moved->vertices) v[2] += noise(rng);
    } else {
        c.fixed.reset(arch_scan(0.0f, 0.75f, 760, 200, 0.0f, 0.0f));
        c.moved.reset(arch_scan(0.25f, 1.0f, 740, 205, 0.5f, 0.5f));
        c.motion = truth(point(0.0f, 10.0f, 2.0f));
        std::normal_distribution<float> noise(0.0f, 0.010f);
        for (Mesh* m : {c.fixed.get(), c.moved.get()})
            for (point& v : m->vertices) v = v + point(noise(rng), noise(rng), noise(rng));
    }
    const xform back = invert_xform(c.motion);
    for (point& v : c.moved->vertices) v = back * v;
    prepare(c.fixed.get());
    prepare(c.moved.get());
    return c;
}

const Case& case_of(const benchmark::State& state)
{
    static const Case cases[3] = {make_case(0), make_case(1), make_case(2)};
    return cases[state.range(0)];
}

// Largest distance between the estimated and the true placement of the moved scan.
double placement_error(const Case& c, const xform& est)
{
    double worst = 0.0;
    const Mesh* m = c.moved.get();
    for (size_t i = 0; i < m->vertices.size(); i += 97)
        worst = std::max(worst, double(len(est * m->vertices[i] - c.motion * m->vertices[i])));
    return worst;
}

// Arguments: {case, threads (0 = all cores)}.
void BM_Icp(benchmark::State& state)
{
    const Case& c = case_of(state);
    const int threads = bench::threads_arg(state.range(1));
    bench::ThreadScope scope(threads);
    float err = -1.0f;
    xform xf;
    for (auto _ : state) {
        const meshkernel::KDtree kdFixed(c.fixed->vertices), kdMoved(c.moved->vertices);
        xf = xform();
        std::vector<float> w1, w2;
        err = meshkernel::ICP(c.fixed.get(), c.moved.get(), xform(), xf, &kdFixed, &kdMoved, w1, w2, kCorrDist, 0);
        benchmark::DoNotOptimize(err);
    }
    state.counters["threads"] = threads;
    state.counters["residual_mm"] = err;
    state.counters["max_err_mm"] = placement_error(c, xf);
    state.counters["vertices"] = double(c.moved->vertices.size());
    state.counters["load1"] = bench::load_average();
}

void icpArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"case", "threads"});
    for (int k : {0, 1, 2})
        for (int t : {1, 0}) b->Args({k, t});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", bench::min_of);
}
BENCHMARK(BM_Icp)->Apply(icpArgs);

#if VD_HAVE_OPEN3D
open3d::geometry::PointCloud to_cloud(const Mesh* m, size_t every)
{
    open3d::geometry::PointCloud pc;
    pc.points_.reserve(m->vertices.size() / every + 1);
    pc.normals_.reserve(m->vertices.size() / every + 1);
    for (size_t i = 0; i < m->vertices.size(); i += every) {
        const point& p = m->vertices[i];
        const point& n = m->normals[i];
        pc.points_.emplace_back(p[0], p[1], p[2]);
        pc.normals_.emplace_back(n[0], n[1], n[2]);
    }
    return pc;
}

// Arguments: {case, threads (0 = all cores), source subsampling step (1 = all),
// refine}.
void BM_Open3D_PointToPlane(benchmark::State& state)
{
    using namespace open3d;
    const Case& c = case_of(state);
    const int threads = bench::threads_arg(state.range(1));
    bench::ThreadScope scope(threads);
    const geometry::PointCloud source = to_cloud(c.moved.get(), size_t(state.range(2)));
    const geometry::PointCloud target = to_cloud(c.fixed.get(), 1);
    const bool refine = state.range(3) != 0;
    pipelines::registration::RegistrationResult res;
    for (auto _ : state) {
        res = pipelines::registration::RegistrationICP(
            source, target, kCorrDist, Eigen::Matrix4d::Identity(),
            pipelines::registration::TransformationEstimationPointToPlane(),
            pipelines::registration::ICPConvergenceCriteria(1e-6, 1e-6, kMaxIter));
        if (refine)
            res = pipelines::registration::RegistrationICP(
                source, target, 0.1 * kCorrDist, res.transformation_,
                pipelines::registration::TransformationEstimationPointToPlane(),
                pipelines::registration::ICPConvergenceCriteria(1e-6, 1e-6, kMaxIter));
        benchmark::DoNotOptimize(res);
    }
    xform xf;
    for (int col = 0; col < 4; ++col)
        for (int r = 0; r < 4; ++r) xf(r, col) = res.transformation_(r, col);
    state.counters["threads"] = threads;
    state.counters["residual_mm"] = res.inlier_rmse_;
    state.counters["max_err_mm"] = placement_error(c, xf);
    state.counters["fitness"] = res.fitness_;
    state.counters["source_pts"] = double(source.points_.size());
    state.counters["load1"] = bench::load_average();
}

void open3dArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"case", "threads", "every", "refine"});
    for (int k : {0, 1, 2})
        for (int t : {1, 0})
            for (int every : {1, 10, 100, 400})
                for (int refine : {0, 1})
                    if (refine == 0 || k == 2) b->Args({k, t, every, refine});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", bench::min_of);
}
BENCHMARK(BM_Open3D_PointToPlane)->Apply(open3dArgs);
#endif

}  // namespace

BENCHMARK_MAIN();
