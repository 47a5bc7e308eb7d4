// Topology operations on a 1M-triangle mesh, single thread and all cores: moving
// a mesh by a transform, component search with the keep-largest filter, face and
// vertex removal, and the edge table.
#include <benchmark/benchmark.h>

#include <omp.h>

#include <memory>
#include <vector>

#include "BenchMeshes.h"
#include "MeshComponents.h"
#include "MeshRemove.h"
#include "MeshTransforms.h"

namespace {

using meshkernel::Mesh;
using meshkernel::point;

constexpr int kFaces = 1000000;

// Closed sphere of about 1M faces with normals, plus 200 loose single triangles
// (the kind of debris that the keep filters clean from scans).
const Mesh& base_mesh()
{
    static const std::unique_ptr<Mesh> m = [] {
        Mesh::set_verbose(false);  // as the application runs the kernel
        std::unique_ptr<Mesh> s(bench::sphere_mesh(kFaces));
        s->need_normals();
        for (int i = 0; i < 200; ++i) {
            const int b = int(s->vertices.size());
            const float x = 20.0f + float(i);
            s->vertices.push_back(point(x, 0, 0));
            s->vertices.push_back(point(x + 0.5f, 0, 0));
            s->vertices.push_back(point(x, 0.5f, 0));
            s->normals.push_back(point(0, 0, 1));
            s->normals.push_back(point(0, 0, 1));
            s->normals.push_back(point(0, 0, 1));
            s->faces.push_back(Mesh::Face(b, b + 1, b + 2));
        }
        return s;
    }();
    return *m;
}

// Thread count argument: 1, or 0 for all cores.
int threads_of(const benchmark::State& state)
{
    return state.range(0) == 0 ? omp_get_num_procs() : int(state.range(0));
}

struct Threads {
    explicit Threads(const benchmark::State& state) { omp_set_num_threads(threads_of(state)); }
    ~Threads() { omp_set_num_threads(omp_get_num_procs()); }
};

void BM_ApplyXform(benchmark::State& state)
{
    Mesh m(base_mesh());
    m.need_bbox();
    const meshkernel::xform xf =
        meshkernel::xform::translation(0.1, 0.2, 0.3) * meshkernel::xform::rotation(0.01, 1.0, 2.0, 3.0);
    Threads t(state);
    for (auto _ : state) {
        meshkernel::apply_xform(&m, xf, true, true);
        benchmark::DoNotOptimize(m.vertices.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(m.vertices.size()));
}

void BM_FindCompsKeepLargerCluster(benchmark::State& state)
{
    Threads t(state);
    for (auto _ : state) {
        state.PauseTiming();
        Mesh m(base_mesh());
        state.ResumeTiming();
        const bool several = meshkernel::keepLargerCluster(&m);
        benchmark::DoNotOptimize(several);
        state.PauseTiming();
        if (m.faces.size() != size_t(base_mesh().faces.size() - 200)) state.SkipWithError("wrong face count");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(base_mesh().faces.size()));
}

void BM_RemoveFacesUnusedVertices(benchmark::State& state)
{
    const Mesh& base = base_mesh();
    // Remove the faces of the upper half (z > 0), as a cut would.
    std::vector<bool> mask(base.faces.size());
    for (size_t i = 0; i < base.faces.size(); ++i) mask[i] = base.vertices[size_t(base.faces[i][0])][2] > 0;
    Threads t(state);
    for (auto _ : state) {
        state.PauseTiming();
        Mesh m(base);
        state.ResumeTiming();
        meshkernel::remove_faces(&m, mask);
        meshkernel::remove_unused_vertices(&m);
        benchmark::DoNotOptimize(m.vertices.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(base.faces.size()));
}

void BM_NeedEdges(benchmark::State& state)
{
    Mesh m(base_mesh());
    Threads t(state);
    for (auto _ : state) {
        // Always rebuilds, including the across-edge table it drops at the end.
        m.need_edges(false);
        benchmark::DoNotOptimize(m.edges.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(m.faces.size()));
}

}  // namespace

BENCHMARK(BM_ApplyXform)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindCompsKeepLargerCluster)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RemoveFacesUnusedVertices)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NeedEdges)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
