// Welding and cleaning on 1M-triangle meshes, single thread and all cores:
// gluing a triangle soup (every face with vertices of its own, as a mesh built
// from pieces arrives), the singular-vertex cleaning and the manifold test.
#include <benchmark/benchmark.h>

#include <omp.h>

#include <memory>

#include "BenchMeshes.h"
#include "cleaner.h"

namespace {

using meshkernel::Mesh;

constexpr int kFaces = 1000000;

// Closed sphere of about 1M faces.
const Mesh& sphere()
{
    static const std::unique_ptr<Mesh> m = [] {
        Mesh::set_verbose(false);  // as the application runs the kernel
        return std::unique_ptr<Mesh>(bench::sphere_mesh(kFaces));
    }();
    return *m;
}

// The same sphere as a soup: three vertices per face, so every seam vertex is
// duplicated five or six times.
Mesh& soup()
{
    static const std::unique_ptr<Mesh> m = [] {
        const Mesh& s = sphere();
        std::unique_ptr<Mesh> out(new Mesh);
        out->vertices.reserve(s.faces.size() * 3);
        out->faces.reserve(s.faces.size());
        for (const Mesh::Face& f : s.faces) {
            const int b = int(out->vertices.size());
            for (int j = 0; j < 3; ++j) out->vertices.push_back(s.vertices[size_t(f[j])]);
            out->faces.push_back(Mesh::Face(b, b + 1, b + 2));
        }
        return out;
    }();
    return *m;
}

// Thread count argument: 1, or 0 for all cores.
struct Threads {
    explicit Threads(const benchmark::State& state)
    {
        omp_set_num_threads(state.range(0) == 0 ? omp_get_num_procs() : int(state.range(0)));
    }
    ~Threads() { omp_set_num_threads(omp_get_num_procs()); }
};

void BM_GluedMesh(benchmark::State& state)
{
    Threads t(state);
    Mesh& src = soup();
    const bool check = state.range(1) != 0;
    size_t nv = 0;
    for (auto _ : state) {
        std::unique_ptr<Mesh> g(meshkernel::gluedMesh(&src, check, false, 1e-6f));
        nv = g ? g->vertices.size() : 0;
        benchmark::DoNotOptimize(nv);
    }
    state.counters["vertices_in"] = double(src.vertices.size());
    state.counters["vertices_out"] = double(nv);
}
BENCHMARK(BM_GluedMesh)->ArgsProduct({{1, 0}, {0, 1}})->ArgNames({"threads", "manifoldCheck"})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CleanAllSingularVertices(benchmark::State& state)
{
    Threads t(state);
    for (auto _ : state) {
        state.PauseTiming();
        Mesh m(sphere());
        state.ResumeTiming();
        benchmark::DoNotOptimize(meshkernel::cleanAllSingularVertices(&m));
    }
    state.counters["faces"] = double(sphere().faces.size());
}
BENCHMARK(BM_CleanAllSingularVertices)->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IsManifold(benchmark::State& state)
{
    Threads t(state);
    Mesh m(sphere());
    for (auto _ : state) benchmark::DoNotOptimize(meshkernel::isManifold(&m));
    state.counters["faces"] = double(m.faces.size());
}
BENCHMARK(BM_IsManifold)->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
