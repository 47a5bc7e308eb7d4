// Appliance builders on a synthetic arch of 300k triangles: the full framework
// (two bands, two extensions, four arms, two expander connectors with their
// handle, one support bar) at cells 0.2 and 0.12 mm, on 1, 2, 3 and 6 threads and on
// all cores (the mesh digest is the same on every count); and a transfer bite with 28 cut volumes, with the union of the cuts
// timed on its own. Each run rebuilds from the same record, so every row
// produces the same meshes ("faces_out"). "peak_rss_mb" is the process's peak
// resident size so far: run one row per process (--benchmark_filter) to read
// the peak of that row alone. "process_cpu_s" counts the processor time of all
// threads of the framework rows (the CPU column counts the main thread only).
#include <benchmark/benchmark.h>

#include <omp.h>
#include <sys/resource.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "BenchMeshes.h"
#include "BuilderFixture.h"
#include "EntityConstructor.h"
#include "MeshTransforms.h"
#include "SDF/sdf_entities.h"
#include "SDF/sdf_render.h"
#include "frameworkbuilders.h"

namespace {

using buildtest::Design;
using meshkernel::Mesh;
using meshkernel::point;

struct Threads {
    Threads(benchmark::State& state, int64_t arg)
    {
        const int n = arg == 0 ? omp_get_num_procs() : int(arg);
        omp_set_num_threads(n);
        state.counters["threads"] = n;
    }
    ~Threads() { omp_set_num_threads(omp_get_num_procs()); }
};


// Processor seconds of the whole process so far (all threads, user and system).
double processCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

double peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// 2 * 1000 * 150 = 300k triangles; its edges (0.07 and 0.1 mm) are already
// below the band extraction's 0.195, as on a refined scan.
Design& framework()
{
    static std::unique_ptr<Design> d = [] {
        auto p = std::make_unique<Design>(1000, 150);
        Design& d = *p;
        d.addBand("0", 0.35, 4.0f);
        d.addBand("1", 2.8, 4.0f);
        d.addBand("2", 0.75, 3.5f);
        d.addBand("3", 2.4, 3.5f);
        // Arms from the bands toward the front, over the crown.
        d.rec.armCurves.push_back(d.addCurve(buildtest::crownPath(0.35, 1.2, 60, M_PI / 2, 1.5), "arm_0"));
        d.rec.armCurves.push_back(d.addCurve(buildtest::crownPath(2.8, 1.95, 60, M_PI / 2, 1.5), "arm_1"));
        d.rec.armCurves.push_back(d.addCurve(buildtest::crownPath(0.35, 1.1, 60, M_PI / 3, 1.2), "arm_2"));
        d.rec.armCurves.push_back(d.addCurve(buildtest::crownPath(2.8, 2.05, 60, M_PI / 3, 1.2), "arm_3"));
        d.rec.barCurves.push_back(d.addCurve(buildtest::crownPath(0.5, 2.65, 120, M_PI / 2, 4.0), "bar_0"));
        EntityConstructor ec;
        for (double s : {1.2, 1.95}) {
            Mesh* con = ec.make_roundedbox(point(3, 2, 2), 0.3f, 3);
            meshkernel::trans(con, buildtest::archPoint(s, M_PI / 2, 1.5));
            d.rec.connectors.push_back(d.addObject(con, "connectors"));
            d.rec.expanderSchemes.push_back(11);
            d.rec.expanderBoxFlags.push_back(true);
        }
        auto* quad = new Mesh;
        const point c = buildtest::archPoint(M_PI / 2, M_PI / 2, 2.0);
        quad->vertices = {c + point(-2, -1, 0), c + point(2, -1, 0), c + point(-2, 1, 0), c + point(2, 1, 0)};
        d.rec.handleMeshes.push_back(d.keep(quad));
        d.rec.scheme = 11;
        return p;
    }();
    return *d;
}

void BM_FullFramework(benchmark::State& state)
{
    Design& d = framework();
    Threads t(state, state.range(1));
    d.rec.cellSize = double(state.range(0)) / 100.0;
    size_t faces = 0;
    const double cpu0 = processCpuSeconds();
    for (auto _ : state) {
        delete d.rec.frameWork;
        delete d.rec.supports;
        d.rec.frameWork = d.rec.supports = nullptr;
        workerFrameWorkFull(&d.rec);
        faces = (d.rec.frameWork ? d.rec.frameWork->faces.size() : 0) +
                (d.rec.supports ? d.rec.supports->faces.size() : 0);
    }
    state.counters["process_cpu_s"] = processCpuSeconds() - cpu0;
    state.counters["cell_mm"] = d.rec.cellSize;
    state.counters["faces_out"] = double(faces);
    state.counters["mesh_digest"] = bench::meshDigest({d.rec.frameWork, d.rec.supports});
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_FullFramework)
    ->ArgsProduct({{20, 12}, {1, 2, 3, 6, 0}})
    ->ArgNames({"cell_x100", "threads"})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

struct Bite {
    std::unique_ptr<Design> d;
    Object3D* arch = nullptr;
    Object3D* bite = nullptr;
    std::vector<std::unique_ptr<Mesh>> cuts;
};

Bite& bite()
{
    static std::unique_ptr<Bite> b = [] {
        auto b = std::make_unique<Bite>();
        b->d = std::make_unique<Design>(20, 4);
        std::vector<point> path;
        for (int i = 0; i <= 120; ++i) path.push_back(buildtest::archPoint(M_PI * i / 120, M_PI / 2, -4.0));
        SDF_Tube tube(path, 4.0f);
        SDF_Render r;
        b->arch = b->d->addObject(r.march_cube(tube, meshkernel::dvec3(0.2, 0.2, 0.2), 0.0), "upper_undercut");
        SDF_Tube outer(path, 7.0f);
        b->bite = b->d->addObject(r.march_cube(outer, meshkernel::dvec3(0.5, 0.5, 0.5), 0.0), "bite_upper");
        EntityConstructor ec;
        // 28 bracket reliefs on the labial side, neighbours overlapping.
        for (int i = 0; i < 28; ++i) {
            const double s = 0.15 + (M_PI - 0.3) * i / 27.0;
            Mesh* m = ec.make_roundedbox(point(4.5f, 4.5f, 4.0f), 0.5f, 3);
            meshkernel::trans(m, buildtest::archPoint(s, 0.25, 1.0));
            b->cuts.emplace_back(m);
        }
        return b;
    }();
    return *b;
}

void BM_TransferBite(benchmark::State& state)
{
    Bite& b = bite();
    Threads t(state, state.range(0));
    size_t faces = 0;
    for (auto _ : state) {
        WorkerMakeTransferBite w;
        w.workingArchObject = b.arch;
        w.biteDefinition = b.bite;
        for (auto& c : b.cuts) w.cutMeshes.push_back(c.get());
        workerTransferBite(&w);
        faces = w.bite ? w.bite->faces.size() : 0;
        delete w.bite;
    }
    state.counters["cuts"] = double(b.cuts.size());
    state.counters["faces_out"] = double(faces);
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_TransferBite)->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The union of the 28 cuts alone, as the bite builder joins them (one at a time).
void BM_TransferBiteCutUnion(benchmark::State& state)
{
    Bite& b = bite();
    Threads t(state, state.range(0));
    std::vector<Mesh*> cuts;
    for (auto& c : b.cuts) cuts.push_back(c.get());
    size_t faces = 0;
    for (auto _ : state) {
        std::unique_ptr<Mesh> u(unionOfCuts(cuts));
        faces = u ? u->faces.size() : 0;
    }
    state.counters["faces_out"] = double(faces);
}
BENCHMARK(BM_TransferBiteCutUnion)->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
