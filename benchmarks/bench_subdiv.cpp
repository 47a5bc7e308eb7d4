// One subdivision step of a closed 1M-triangle sphere: Loop (and planar
// midpoints) on one thread and on all cores, beside OpenMesh's Loop subdivider
// when it is installed. OpenMesh subdivides on one thread: the ratio row is our
// Loop on one thread (scheme 1, threads 1) against it; both produce the same
// face count ("faces_out"). Copying the input and converting it to OpenMesh's
// structure are not timed; building the adjacency the step needs is.
#include <benchmark/benchmark.h>

#include <omp.h>

#include <memory>
#include <vector>

#include "BenchMeshes.h"
#include "BenchOpenMesh.h"
#include "subdiv.h"

#if VD_HAVE_OPENMESH
#include <OpenMesh/Tools/Subdivider/Uniform/LoopT.hh>
#endif

namespace {

using meshkernel::Mesh;

constexpr int kFaces = 1000000;

const Mesh& base_mesh()
{
    static const std::unique_ptr<Mesh> m = [] {
        Mesh::set_verbose(false);  // as the application runs the kernel
        return std::unique_ptr<Mesh>(bench::sphere_mesh(kFaces));
    }();
    return *m;
}

// Arguments: scheme, thread count (0 = all cores).
struct Threads {
    explicit Threads(benchmark::State& state)
    {
        const int n = state.range(1) == 0 ? omp_get_num_procs() : int(state.range(1));
        omp_set_num_threads(n);
        state.counters["threads"] = n;
    }
    ~Threads() { omp_set_num_threads(omp_get_num_procs()); }
};

void BM_Subdiv(benchmark::State& state)
{
    const int scheme = int(state.range(0));
    Threads t(state);
    size_t faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Mesh> m(new Mesh(base_mesh()));
        state.ResumeTiming();
        const bool ok = meshkernel::subdiv(m.get(), scheme);
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        faces = m->faces.size();
        m.reset();
        state.ResumeTiming();
    }
    state.counters["faces_out"] = double(faces);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(base_mesh().faces.size()));
}
BENCHMARK(BM_Subdiv)
    ->ArgNames({"scheme", "threads"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#if VD_HAVE_OPENMESH
using bench::OMesh;
using bench::to_openmesh;

// OpenMesh's Loop subdivider runs on one thread.
void BM_OpenMeshLoop(benchmark::State& state)
{
    size_t faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<OMesh> om = to_openmesh(base_mesh());
        OpenMesh::Subdivider::Uniform::LoopT<OMesh> loop;
        state.ResumeTiming();
        const bool ok = loop(*om, 1);
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        faces = om->n_faces();
        om.reset();
        state.ResumeTiming();
    }
    state.counters["faces_out"] = double(faces);
    state.counters["threads"] = 1;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(base_mesh().faces.size()));
}
BENCHMARK(BM_OpenMeshLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
