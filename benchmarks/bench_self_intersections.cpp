// The self-intersection marking of the model healing on an arch-sized mesh of
// about 500k triangles: the octree as the healing builds it (bounding sphere,
// radius / 30), then the marking pass, single thread and all cores. With
// VD_BENCH_ARCH naming a scan file, that scan subdivided until it has at least
// 450k triangles; otherwise a wavy height field of 0.1 mm cells.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstdlib>
#include <memory>

#include "BenchMeshes.h"
#include "Mesh.h"
#include "Octree.h"
#include "subdiv.h"

namespace {

using meshkernel::Mesh;

Mesh& arch500k()
{
    static std::unique_ptr<Mesh> m([] {
        Mesh::set_verbose(false);
        const char* path = std::getenv("VD_BENCH_ARCH");
        if (path && *path) {
            Mesh* scan = Mesh::read(path);
            while (scan && scan->faces.size() < 450000 && meshkernel::subdiv(scan, 0)) {}
            if (scan) return scan;
        }
        return bench::wavy_grid_mesh(500000, 0.1f);
    }());
    return *m;
}

// Thread count argument: 1, or 0 for all cores.
void BM_CheckSelfIntersections(benchmark::State& state)
{
    omp_set_num_threads(state.range(0) == 0 ? omp_get_num_procs() : int(state.range(0)));
    Mesh& mesh = arch500k();
    mesh.need_bsphere(true);
    meshkernel::Octree tree(&mesh, mesh.bsphere.center, mesh.bsphere.r, mesh.bsphere.r / 30.0f);
    tree.build();
    int marked = 0;
    for (auto _ : state) {
        marked = tree.checkSelfIntersections();
        benchmark::DoNotOptimize(marked);
    }
    state.counters["faces"] = double(mesh.faces.size());
    state.counters["marked"] = double(marked);
    state.counters["threads"] = double(omp_get_max_threads());
    omp_set_num_threads(omp_get_num_procs());
}
BENCHMARK(BM_CheckSelfIntersections)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
