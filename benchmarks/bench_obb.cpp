// Oriented bounding box of 100k and 1M points on a turned, noisy ellipsoid (a
// stand-in for a scanned model): the adapter with the arguments the system
// passes (500 samples), loading the points included, on one thread and on all
// cores; beside it CGAL's optimal bounding box run directly on all points
// (convex hull first, fixed seed) when CGAL is installed. The box volume is
// reported as a counter (the ellipsoid's tight box is 60 x 40 x 20 = 48000).
#include <benchmark/benchmark.h>

#include <omp.h>

#include <Eigen/Geometry>

#include <cmath>
#include <random>
#include <vector>

#include "LibMVOBB.h"
#include "Mesh.h"

#if VD_HAVE_CGAL
#ifndef CGAL_EIGEN3_ENABLED
#define CGAL_EIGEN3_ENABLED 1
#endif
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/optimal_bounding_box.h>
#endif

namespace {

struct Cloud {
    std::vector<float> xyz;
};

// n points on the ellipsoid of half axes 30, 20, 10 with 0.05 of noise, turned
// about (1, 2, 3) and moved.
const Cloud& cloud(size_t n)
{
    static std::vector<std::pair<size_t, Cloud>> cache;
    for (const auto& c : cache)
        if (c.first == n) return c.second;
    std::mt19937 rng(2024);
    std::normal_distribution<double> g(0.0, 1.0);
    const Eigen::Matrix3d rot = Eigen::AngleAxisd(0.7, Eigen::Vector3d(1, 2, 3).normalized()).matrix();
    Cloud c;
    c.xyz.reserve(3 * n);
    for (size_t i = 0; i < n; ++i) {
        Eigen::Vector3d d(g(rng), g(rng), g(rng));
        d.normalize();
        const Eigen::Vector3d p = rot * Eigen::Vector3d(30 * d.x(), 20 * d.y(), 10 * d.z()) * (1.0 + 0.005 * g(rng)) +
                                  Eigen::Vector3d(5, -7, 12);
        for (int a = 0; a < 3; ++a) c.xyz.push_back(float(p[a]));
    }
    cache.emplace_back(n, std::move(c));
    return cache.back().second;
}

struct Threads {
    explicit Threads(int n) { omp_set_num_threads(n == 0 ? omp_get_num_procs() : n); }
    ~Threads() { omp_set_num_threads(omp_get_num_procs()); }
};

// Arguments: point count, thread count (0 = all cores).
void BM_LibMVOBB(benchmark::State& state)
{
    meshkernel::Mesh::set_verbose(false);
    const size_t n = size_t(state.range(0));
    const Cloud& c = cloud(n);
    Threads t(int(state.range(1)));
    double volume = 0.0;
    for (auto _ : state) {
        LibMVOBB obb;
        obb.setPointCloudNumber(int(n));
        for (size_t i = 0; i < n; ++i) obb.setPointCloudData(int(i), c.xyz[3 * i], c.xyz[3 * i + 1], c.xyz[3 * i + 2]);
        obb.eval(0.1, 0.001, 500, 5, 0, 5);
        Eigen::Vector3d lo, hi;
        obb.getTransformationLimits(lo, hi);
        volume = (hi - lo).prod();
        benchmark::DoNotOptimize(volume);
    }
    state.counters["volume"] = volume;
    state.counters["threads"] = omp_get_max_threads();
}
BENCHMARK(BM_LibMVOBB)
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Args({1000000, 1})
    ->Args({1000000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#if VD_HAVE_CGAL
void BM_CGAL_OptimalBox(benchmark::State& state)
{
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    const size_t n = size_t(state.range(0));
    const Cloud& c = cloud(n);
    std::vector<K::Point_3> pts;
    pts.reserve(n);
    for (size_t i = 0; i < n; ++i) pts.emplace_back(c.xyz[3 * i], c.xyz[3 * i + 1], c.xyz[3 * i + 2]);
    double volume = 0.0;
    for (auto _ : state) {
        K::Aff_transformation_3 t;
        CGAL::oriented_bounding_box(pts, t, CGAL::parameters::random_seed(314159).use_convex_hull(true));
        double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
        for (const K::Point_3& p : pts) {
            const K::Point_3 q = t.transform(p);
            for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], q[a]), hi[a] = std::max(hi[a], q[a]);
        }
        volume = (hi[0] - lo[0]) * (hi[1] - lo[1]) * (hi[2] - lo[2]);
        benchmark::DoNotOptimize(volume);
    }
    state.counters["volume"] = volume;
    state.counters["threads"] = 1;  // CGAL's search runs on the calling thread
}
BENCHMARK(BM_CGAL_OptimalBox)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
