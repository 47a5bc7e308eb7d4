// Biharmonic fairing and deformation at scan sizes: fairing a selected region
// of about 20k vertices in a 500k-triangle surface, handle deformation of a
// 100k-triangle surface (first run with the factorisation, then repeated runs
// with moved handles), and one whole-surface solve with about 250k free
// vertices.
#include <benchmark/benchmark.h>

#include <omp.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchMeshes.h"
#include "biharmonicdeformer.h"

namespace {

using meshkernel::BiharmonicDeformer;
using meshkernel::Mesh;
using meshkernel::point;

// Grid side of bench::wavy_grid_mesh(approxFaces).
int grid_side(int approxFaces) { return int(std::lround(std::sqrt(approxFaces / 2.0))); }

struct Fixture {
    std::unique_ptr<Mesh> mesh;
    int side = 0;
    Fixture(int approxFaces) : mesh(bench::wavy_grid_mesh(approxFaces)), side(grid_side(approxFaces))
    {
        Mesh::set_verbose(false);
    }
    int border_dist(int v) const
    {
        const int i = v % (side + 1), j = v / (side + 1);
        return std::min(std::min(i, j), std::min(side - i, side - j));
    }
    // Grid distance from vertex v to grid point (ci, cj).
    double dist_to(int v, double ci, double cj) const
    {
        const int i = v % (side + 1), j = v / (side + 1);
        return std::hypot(i - ci, j - cj);
    }
};

const Fixture& fairing_fixture()
{
    static const Fixture f = [] {
        Fixture fx(500000);
        // A disc of about 20k vertices, pushed up so that the fairing has work.
        const double c = fx.side / 2.0, r = std::sqrt(20000.0 / M_PI);
        fx.mesh->need_selectionVertices();
        for (int v = 0; v < int(fx.mesh->vertices.size()); ++v)
            if (fx.dist_to(v, c, c) <= r) {
                fx.mesh->selectionVertices[size_t(v)] = true;
                fx.mesh->vertices[size_t(v)][2] += 0.3f;
            }
        return fx;
    }();
    return f;
}

void BM_FairRegion20kIn500kTriangles(benchmark::State& state)
{
    const Fixture& fx = fairing_fixture();
    const int rings = int(state.range(0));
    int selected = 0;
    for (bool b : fx.mesh->selectionVertices) selected += b;
    for (auto _ : state) {
        state.PauseTiming();
        Mesh m(*fx.mesh);
        state.ResumeTiming();
        if (!meshkernel::smoothBiHarmonic_byVertices(&m, rings)) state.SkipWithError("fairing failed");
    }
    state.counters["selected"] = selected;
    state.counters["threads"] = omp_get_max_threads();
}
BENCHMARK(BM_FairRegion20kIn500kTriangles)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100k triangles: two border rings fixed, three handle discs, the rest free.
struct DeformFixture : Fixture {
    std::vector<int> labels;
    DeformFixture() : Fixture(100000)
    {
        const int nv = int(mesh->vertices.size());
        labels.assign(size_t(nv), -1);
        const double s = side;
        const double centres[3][2] = {{0.3 * s, 0.3 * s}, {0.7 * s, 0.4 * s}, {0.5 * s, 0.75 * s}};
        for (int v = 0; v < nv; ++v) {
            if (border_dist(v) < 2) labels[size_t(v)] = 0;
            for (int h = 0; h < 3; ++h)
                if (dist_to(v, centres[h][0], centres[h][1]) < 0.04 * s) labels[size_t(v)] = h + 1;
        }
        mesh->need_normals();
    }
};

const DeformFixture& deform_fixture()
{
    static const DeformFixture f;
    return f;
}

meshkernel::xform lift(double z)
{
    meshkernel::xform t;
    t.m[14] = z;
    return t;
}

void BM_DeformFirstRun100kTriangles(benchmark::State& state)
{
    const DeformFixture& fx = deform_fixture();
    for (auto _ : state) {
        state.PauseTiming();
        Mesh m(*fx.mesh);
        state.ResumeTiming();
        BiharmonicDeformer d(&m, fx.labels);
        for (int h = 1; h <= 3; ++h) d.updateHandlerPointsByXform(h, lift(0.2 * h));
        if (!d.Run(2, true, true)) state.SkipWithError("deformation failed");
    }
    state.counters["vertices"] = double(fx.mesh->vertices.size());
    state.counters["threads"] = omp_get_max_threads();
}
BENCHMARK(BM_DeformFirstRun100kTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();

// Interactive use: handles move between runs, the factorisation is reused.
void BM_DeformRepeatedRun100kTriangles(benchmark::State& state)
{
    const DeformFixture& fx = deform_fixture();
    Mesh m(*fx.mesh);
    BiharmonicDeformer d(&m, fx.labels);
    if (!d.Run(2, false, false)) state.SkipWithError("deformation failed");
    for (auto _ : state) {
        d.updateHandlerPointsByXform(1, lift(0.01));
        if (!d.Run(2, false, false)) state.SkipWithError("deformation failed");
    }
    state.counters["threads"] = omp_get_max_threads();
}
BENCHMARK(BM_DeformRepeatedRun100kTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();

// About 250k free vertices in one solve: the whole 500k-triangle surface
// except two border rings and one handle disc.
void BM_DeformWholeSurface500kTriangles(benchmark::State& state)
{
    const Fixture& base = fairing_fixture();
    std::vector<int> labels(base.mesh->vertices.size(), -1);
    const double c = base.side / 2.0;
    for (int v = 0; v < int(labels.size()); ++v) {
        if (base.border_dist(v) < 2) labels[size_t(v)] = 0;
        if (base.dist_to(v, c, c) < 10) labels[size_t(v)] = 1;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Mesh m(*base.mesh);
        state.ResumeTiming();
        BiharmonicDeformer d(&m, labels);
        d.updateHandlerPointsByXform(1, lift(0.5));
        if (!d.Run(2, true, true)) state.SkipWithError("deformation failed");
    }
    state.counters["vertices"] = double(labels.size());
    state.counters["threads"] = omp_get_max_threads();
}
BENCHMARK(BM_DeformWholeSurface500kTriangles)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
