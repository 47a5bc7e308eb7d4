// Lazily built mesh tables on a 1M-triangle geodesic sphere: normals, point
// areas, adjacency, across-edge map and curvatures, on one thread and on all
// cores.
#include <benchmark/benchmark.h>

#include <omp.h>

#include <memory>

#include "BenchMeshes.h"
#include "Mesh.h"

namespace {

using meshkernel::Mesh;

constexpr int kFaces = 1000000;

// Built on the first call and then shared by all the benchmarks, which change it in place: tables
// left by one run are still there for the next. A benchmark must therefore force or invalidate the
// table it times.
Mesh& sphere()
{
    static std::unique_ptr<Mesh> m = [] {
        Mesh::set_verbose(false);
        return std::unique_ptr<Mesh>(bench::sphere_mesh(kFaces));
    }();
    return *m;
}

// Arg 0: thread count (1, or 0 for all cores). Sets it for the kernel's loops.
class Threads {
public:
    // Reads argument 0: 1 gives one thread, 0 gives omp_get_num_procs().
    explicit Threads(const benchmark::State& state)
    {
        omp_set_num_threads(state.range(0) == 0 ? omp_get_num_procs() : int(state.range(0)));
    }
    // The OpenMP thread count outlives the benchmark function, so a one-thread run must not leave
    // its setting to later code.
    ~Threads() { omp_set_num_threads(omp_get_num_procs()); }
};

// Call after the timing loop, when the iteration count is final. Items are input faces, so 10
// iterations over a mesh of 1,000,000 faces count as 10,000,000.
void finish(benchmark::State& state, const Mesh& m)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(m.faces.size()));
    state.counters["faces"] = double(m.faces.size());
}

void BM_NeedNormals(benchmark::State& state)
{
    Mesh& m = sphere();
    Threads th(state);
    for (auto _ : state) m.need_normals(true);
    finish(state, m);
}

void BM_NeedPointAreas(benchmark::State& state)
{
    Mesh& m = sphere();
    Threads th(state);
    for (auto _ : state) {
        // This call takes no force flag, so both area arrays are emptied and the table invalidated
        // before each pass, with the clock stopped.
        state.PauseTiming();
        m.pointareas.clear();
        m.cornerareas.clear();
        m.invalidate(Mesh::LT_POINTAREAS);
        state.ResumeTiming();
        m.need_pointareas();
    }
    finish(state, m);
}

void BM_NeedAdjacentFaces(benchmark::State& state)
{
    Mesh& m = sphere();
    Threads th(state);
    for (auto _ : state) m.need_adjacentfaces(true);
    finish(state, m);
}

void BM_NeedNeighbors(benchmark::State& state)
{
    Mesh& m = sphere();
    Threads th(state);
    for (auto _ : state) m.need_neighbors(true);
    finish(state, m);
}

void BM_NeedAcrossEdge(benchmark::State& state)
{
    Mesh& m = sphere();
    Threads th(state);
    // Requested before the loop so that building adjacency does not count towards the across-edge
    // time.
    m.need_adjacentfaces(false);
    for (auto _ : state) m.need_across_edge(true);
    finish(state, m);
}

void BM_NeedCurvatures(benchmark::State& state)
{
    Mesh& m = sphere();
    Threads th(state);
    // Normals and point areas are prepared up front, leaving the curvature work itself in the
    // timed part.
    m.need_normals(false);
    m.need_pointareas();
    for (auto _ : state) {
        state.PauseTiming();
        m.principalCurv1.clear();
        m.invalidate(Mesh::LT_CURVATURES);
        state.ResumeTiming();
        m.need_curvatures();
    }
    finish(state, m);
}

void BM_NeedDcurv(benchmark::State& state)
{
    Mesh& m = sphere();
    Threads th(state);
    // Curvatures are made ready here, outside the timing, and stay in place while only dcurv is
    // reset below.
    m.need_curvatures();
    for (auto _ : state) {
        state.PauseTiming();
        m.dcurv.clear();
        m.invalidate(Mesh::LT_DCURV);
        state.ResumeTiming();
        m.need_dcurv();
    }
    finish(state, m);
}

}  // namespace

// Wall-clock time is used because the main thread's CPU time would leave out work done by the
// other OpenMP threads.
BENCHMARK(BM_NeedNormals)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NeedPointAreas)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NeedAdjacentFaces)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NeedNeighbors)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NeedAcrossEdge)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NeedCurvatures)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NeedDcurv)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
