// Getters of the built-in part library: a bulk copy of the compiled-in tables
// into a new mesh and its vertex normals. The 29,522-vertex screw model (the
// size of the library's largest parts), a bracket and a glyph; the copy alone
// beside the whole getter. One thread and all cores. No peer: nothing else
// builds these meshes.
#include <benchmark/benchmark.h>

#include <omp.h>

#include <memory>

#include "PartTables.h"
#include "QuarnelBracketsStepRoth.h"
#include "QuarnelConstructor.h"
#include "QuarnelTadsConstructor.h"

namespace {

using meshkernel::Mesh;

struct Threads {
    explicit Threads(const benchmark::State& state)
    {
        const int n = state.range(0) == 0 ? omp_get_num_procs() : int(state.range(0));
        omp_set_num_threads(n);
    }
    ~Threads() { omp_set_num_threads(omp_get_num_procs()); }
};

template <class Getter>
void run(benchmark::State& state, Getter getter)
{
    Mesh::set_verbose(false);
    Threads t(state);
    size_t vertices = 0;
    for (auto _ : state) {
        std::unique_ptr<Mesh> m(getter());
        vertices = m->vertices.size();
        benchmark::DoNotOptimize(m->normals.data());
    }
    state.counters["vertices"] = double(vertices);
    state.counters["threads"] = double(omp_get_max_threads());
}

void BM_ScrewModel(benchmark::State& state) { run(state, [] { return QuarnelTadsConstructor::Screw003_2009_10(); }); }

void BM_ScrewModelCopyOnly(benchmark::State& state)
{
    const QByteArrayView v = partlibrary::tableResource("tads/Screw003_2009_10.vtx");
    const QByteArrayView f = partlibrary::tableResource("tads/Screw003_2009_10.tri");
    run(state, [&] {
        return partlibrary::meshFromRawTables(v.data(), int(v.size() / 12), f.data(), int(f.size() / 12),
                                              partlibrary::Reflection::None, false);
    });
}

void BM_Bracket(benchmark::State& state) { run(state, [] { return QuarnelBracketsRothConstructor::getBrackets("11"); }); }

void BM_Glyph(benchmark::State& state) { run(state, [] { return QuarnelConstructor().charModel('W'); }); }

}  // namespace

BENCHMARK(BM_ScrewModel)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ScrewModelCopyOnly)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Bracket)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Glyph)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
