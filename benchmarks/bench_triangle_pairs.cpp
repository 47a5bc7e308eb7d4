// Triangle/triangle overlap on 10 million pairs: the orientation-predicate test
// against CGAL's do_intersect with the exact-predicates kernel (when installed),
// one thread each, on the same pairs. A pool of 1M pairs is walked ten times.
// Pool 0 ("mixed"): small random triangles in a unit box (under a tenth of them
// meet), every tenth pair instead built on a coarse integer grid (shared
// vertices, touching and coplanar pairs). Pool 1 ("near-degenerate"): every
// pair has a corner of the second triangle on the first triangle's plane as
// rounded to double (a combination of its corners, inside or beside it), the
// case where the sign of a determinant in double is decided by rounding.
// Counters: pairs tested, pairs meeting, and for CGAL the pairs on which the
// two answers differ.
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

#include "intersectors/triangle_triangle.h"

#if VD_HAVE_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/intersections.h>
#endif

namespace {

constexpr size_t kPool = 1000000;
constexpr int kRounds = 10;

struct Pair {
    double v[6][3];
};

bool degenerate(const double* a, const double* b, const double* c)
{
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    return n[0] == 0 && n[1] == 0 && n[2] == 0;
}

std::vector<Pair> mixedPool()
{
    std::vector<Pair> pool(kPool);
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> box(0.0, 1.0), offset(-0.25, 0.25);
    std::uniform_int_distribution<int> grid(-3, 3);
    for (size_t i = 0; i < kPool; ++i) {
        Pair& p = pool[i];
        do {
            if (i % 10 == 9) {
                for (auto& q : p.v)
                    for (double& x : q) x = grid(rng);
                if (i % 20 == 9)
                    for (int k = 0; k < 3; ++k) p.v[3][k] = p.v[0][k];  // a shared vertex
            } else {
                for (int t = 0; t < 2; ++t) {
                    const double c[3] = {box(rng), box(rng), box(rng)};
                    for (int j = 0; j < 3; ++j)
                        for (int k = 0; k < 3; ++k) p.v[3 * t + j][k] = c[k] + offset(rng);
                }
            }
        } while (degenerate(p.v[0], p.v[1], p.v[2]) || degenerate(p.v[3], p.v[4], p.v[5]));
    }
    return pool;
}

std::vector<Pair> nearDegeneratePool()
{
    std::vector<Pair> pool(kPool);
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> box(0.0, 10.0), offset(-0.5, 0.5), bary(-0.2, 1.2);
    for (size_t i = 0; i < kPool; ++i) {
        Pair& p = pool[i];
        do {
            const double c[3] = {box(rng), box(rng), box(rng)};
            for (int j = 0; j < 6; ++j)
                for (int k = 0; k < 3; ++k) p.v[j][k] = c[k] + offset(rng);
            const double s = bary(rng), t = bary(rng);
            for (int k = 0; k < 3; ++k)
                p.v[3][k] = p.v[0][k] + s * (p.v[1][k] - p.v[0][k]) + t * (p.v[2][k] - p.v[0][k]);
        } while (degenerate(p.v[0], p.v[1], p.v[2]) || degenerate(p.v[3], p.v[4], p.v[5]));
    }
    return pool;
}

const std::vector<Pair>& pairs(int64_t which)
{
    static std::vector<Pair> pools[2];
    std::vector<Pair>& pool = pools[which ? 1 : 0];
    if (pool.empty()) pool = which ? nearDegeneratePool() : mixedPool();
    return pool;
}

void BM_TrianglesOverlap(benchmark::State& state)
{
    const std::vector<Pair>& pool = pairs(state.range(0));
    long hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (int r = 0; r < kRounds; ++r)
            for (const Pair& p : pool)
                hits += meshkernel::triangles_overlap_3d(p.v[0], p.v[1], p.v[2], p.v[3], p.v[4], p.v[5]);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["pairs"] = double(pool.size() * kRounds);
    state.counters["meeting"] = double(hits);
    state.counters["threads"] = 1;
}

#if VD_HAVE_CGAL
void BM_CgalDoIntersect(benchmark::State& state)
{
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    const std::vector<Pair>& pool = pairs(state.range(0));
    std::vector<std::array<K::Triangle_3, 2>> tris;
    tris.reserve(pool.size());
    auto pt = [](const double* x) { return K::Point_3(x[0], x[1], x[2]); };
    for (const Pair& p : pool)
        tris.push_back({K::Triangle_3(pt(p.v[0]), pt(p.v[1]), pt(p.v[2])),
                        K::Triangle_3(pt(p.v[3]), pt(p.v[4]), pt(p.v[5]))});
    long hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (int r = 0; r < kRounds; ++r)
            for (const auto& t : tris) hits += CGAL::do_intersect(t[0], t[1]) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    long differ = 0;
    for (size_t i = 0; i < pool.size(); ++i) {
        const Pair& p = pool[i];
        const int ours = meshkernel::triangles_overlap_3d(p.v[0], p.v[1], p.v[2], p.v[3], p.v[4], p.v[5]);
        differ += (ours == 1) != CGAL::do_intersect(tris[i][0], tris[i][1]);
    }
    state.counters["pairs"] = double(pool.size() * kRounds);
    state.counters["meeting"] = double(hits);
    state.counters["answers_differ"] = double(differ);
    state.counters["threads"] = 1;
}
#endif

}  // namespace

BENCHMARK(BM_TrianglesOverlap)->ArgName("near")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
#if VD_HAVE_CGAL
BENCHMARK(BM_CgalDoIntersect)->ArgName("near")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
#endif

BENCHMARK_MAIN();
