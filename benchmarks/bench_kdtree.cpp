// KD-tree build, nearest-point, 6-nearest and radius queries on 1M points, single
// thread and all cores, beside nanoflann when it is installed (same points, same
// queries, same bucket size, same thread count per row; nanoflann builds on one
// thread). The radius query is the one the collision test of a handle drag runs:
// every point within 1.5 units (about 14 per query here), sorted nearest first on
// both sides; "found" is the mean count, equal on both sides.
//
// Builds are timed twice, with five repetitions each (their median and minimum
// are reported): "first:1" hands the freed memory back to the system before
// every build, so that the build faults its memory in afresh as the first build
// of a program does, and "first:0" is the steady state of repeated builds, whose
// memory the allocator keeps. The two differ most on a virtual machine, where
// fresh pages are dear. Query rows repeat three times (median and minimum); on a
// shared machine run with --benchmark_enable_random_interleaving=true, so that
// ours and nanoflann's repetitions alternate and see the same load.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <omp.h>

#include <memory>
#include <vector>

#include "BenchFiles.h"
#include "BenchMeshes.h"
#include "KDtree.h"

#if VD_HAVE_NANOFLANN
#include <nanoflann.hpp>
#endif

namespace {

using meshkernel::point;

constexpr size_t kPoints = 1000000;
constexpr size_t kQueries = 1000000;

const std::vector<point>& data_points()
{
    static const std::vector<point> pts = bench::random_points(kPoints, 100.0f, 1);
    return pts;
}
// Queries spread over the same cube (different seed).
const std::vector<point>& query_points()
{
    static const std::vector<point> q = bench::random_points(kQueries, 100.0f, 2);
    return q;
}

// Thread count argument: 1, or 0 for all cores.
int threads_of(const benchmark::State& state)
{
    return state.range(0) == 0 ? omp_get_num_procs() : int(state.range(0));
}

// Times answering every query on the benchmark's thread count. Each thread gets its
// own searcher from make_searcher(); searcher(i) answers query i and returns how
// many points it found.
template <class MakeSearcher>
void run_queries(benchmark::State& state, const MakeSearcher& make_searcher)
{
    const int nt = threads_of(state);
    const long nq = long(query_points().size());
    size_t found = 0;
    for (auto _ : state) {
        found = 0;
#pragma omp parallel num_threads(nt) reduction(+ : found)
        {
            auto search = make_searcher();
#pragma omp for schedule(static)
            for (long i = 0; i < nq; ++i) found += search(i);
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["threads"] = nt;
    state.counters["found"] = double(found) / double(nq);
    state.SetItemsProcessed(int64_t(state.iterations()) * nq);
}

constexpr float kRadius = 1.5f;

// Before a timed build: with `first`, the freed memory goes back to the system.
void coldHeap(benchmark::State& state, bool first)
{
    if (!first) return;
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
}

// Arguments: threads (0 = all cores), first (see the file comment).
void BM_KDtreeBuild(benchmark::State& state)
{
    const auto& pts = data_points();
    omp_set_num_threads(threads_of(state));
    for (auto _ : state) {
        coldHeap(state, state.range(1) != 0);
        meshkernel::KDtree t(pts.data(), pts.size());
        benchmark::DoNotOptimize(t.root);
    }
    omp_set_num_threads(omp_get_num_procs());
    state.counters["threads"] = threads_of(state);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pts.size()));
}

void BM_KDtreeNearest(benchmark::State& state)
{
    const auto& pts = data_points();
    const auto& q = query_points();
    const meshkernel::KDtree t(pts.data(), pts.size());
    run_queries(state, [&] {
        return [&](long i) { return size_t(t.closest_to_pt(q[i].v, 0.0f, nullptr) != nullptr); };
    });
}

void BM_KDtreeKNearest6(benchmark::State& state)
{
    const auto& pts = data_points();
    const auto& q = query_points();
    const meshkernel::KDtree t(pts.data(), pts.size());
    run_queries(state, [&] {
        return [&, out = std::vector<const float*>()](long i) mutable {
            t.find_k_closest_to_pt(out, 6, q[i].v, 0.0f, nullptr);
            return out.size();
        };
    });
}

void BM_KDtreeRadius(benchmark::State& state)
{
    const auto& pts = data_points();
    const auto& q = query_points();
    const meshkernel::KDtree t(pts.data(), pts.size());
    run_queries(state, [&] {
        return [&, out = std::vector<const float*>()](long i) mutable {
            t.find_n_closest_to_pt(out, q[i].v, kRadius, nullptr);
            return out.size();
        };
    });
}

#if VD_HAVE_NANOFLANN
struct Cloud {
    const std::vector<point>* pts;
    size_t kdtree_get_point_count() const { return pts->size(); }
    float kdtree_get_pt(size_t i, size_t dim) const { return (*pts)[i][int(dim)]; }
    template <class B>
    bool kdtree_get_bbox(B&) const
    {
        return false;
    }
};
using NanoTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, Cloud>, Cloud, 3, uint32_t>;

// Arguments: threads (always 1: nanoflann builds on one thread), first.
void BM_NanoflannBuild(benchmark::State& state)
{
    Cloud c{&data_points()};
    for (auto _ : state) {
        coldHeap(state, state.range(1) != 0);
        NanoTree t(3, c, nanoflann::KDTreeSingleIndexAdaptorParams(8));
        benchmark::DoNotOptimize(&t);
    }
    state.counters["threads"] = 1;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(c.pts->size()));
}

// The k nearest data points of every query (k = K), against the tree built once.
template <size_t K>
void nanoflann_k_nearest(benchmark::State& state)
{
    Cloud c{&data_points()};
    NanoTree t(3, c, nanoflann::KDTreeSingleIndexAdaptorParams(8));
    const auto& q = query_points();
    run_queries(state, [&] {
        return [&](long i) {
            uint32_t idx[K];
            float d2[K];
            nanoflann::KNNResultSet<float, uint32_t> rs(K);
            rs.init(idx, d2);
            t.findNeighbors(rs, q[i].v, nanoflann::SearchParams());
            return size_t(rs.size());
        };
    });
}

void BM_NanoflannNearest(benchmark::State& state) { nanoflann_k_nearest<1>(state); }

// nanoflann takes the squared radius; sorted results as ours.
void BM_NanoflannRadius(benchmark::State& state)
{
    Cloud c{&data_points()};
    NanoTree t(3, c, nanoflann::KDTreeSingleIndexAdaptorParams(8));
    const auto& q = query_points();
    run_queries(state, [&] {
        return [&, out = std::vector<std::pair<uint32_t, float>>()](long i) mutable {
            out.clear();
            return size_t(t.radiusSearch(q[i].v, kRadius * kRadius, out, nanoflann::SearchParams(32, 0.0f, true)));
        };
    });
}

void BM_NanoflannKNearest6(benchmark::State& state) { nanoflann_k_nearest<6>(state); }
#endif

}  // namespace

// Arg: thread count (0 = all cores).
namespace {

void buildRows(benchmark::internal::Benchmark* b, bool allCores)
{
    b->ArgNames({"threads", "first"})->Args({1, 1})->Args({1, 0});
    if (allCores) b->Args({0, 1})->Args({0, 0});
    b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", bench::min_of);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Query rows: one thread and all cores, three repetitions (median and minimum).
void queryRows(benchmark::internal::Benchmark* b)
{
    b->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
    b->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", bench::min_of);
}

}  // namespace

BENCHMARK(BM_KDtreeBuild)->Apply([](benchmark::internal::Benchmark* b) { buildRows(b, true); });
BENCHMARK(BM_KDtreeNearest)->Apply(queryRows);
BENCHMARK(BM_KDtreeKNearest6)->Apply(queryRows);
BENCHMARK(BM_KDtreeRadius)->Apply(queryRows);
#if VD_HAVE_NANOFLANN
BENCHMARK(BM_NanoflannBuild)->Apply([](benchmark::internal::Benchmark* b) { buildRows(b, false); });
BENCHMARK(BM_NanoflannNearest)->Apply(queryRows);
BENCHMARK(BM_NanoflannKNearest6)->Apply(queryRows);
BENCHMARK(BM_NanoflannRadius)->Apply(queryRows);
#endif

BENCHMARK_MAIN();
