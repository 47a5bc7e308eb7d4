// Hole filling: one large hole (about 2,000 rim vertices) in a wavy height field,
// and 200 small holes in a geodesic sphere of about 1M triangles. The analysis
// (loop tracing over the whole mesh) and the fills are timed apart; every
// iteration works on a fresh copy of the input, made outside the timed region.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "BenchMeshes.h"
#include "HoleFiller.h"
#include "MeshRemove.h"

namespace {

using meshkernel::HoleFiller;
using meshkernel::Mesh;
using meshkernel::point;

void removeFacesWhere(Mesh* m, const std::vector<bool>& drop)
{
    Mesh::set_verbose(false);  // as the application runs the kernel
    meshkernel::remove_faces(m, drop);
    meshkernel::remove_unused_vertices(m);
    m->need_normals(true);
}

// Height field of about 800k triangles (spacing 0.05) with a round hole whose rim
// has about 2,000 vertices.
const Mesh& largeHoleMesh()
{
    static std::unique_ptr<Mesh> mesh = [] {
        Mesh::set_verbose(false);
        std::unique_ptr<Mesh> m(bench::wavy_grid_mesh(800000));
        const point c = m->vertices[m->vertices.size() / 2];
        const float r = 12.6f;  // rim of about 2,000 vertices on the 0.05 grid
        std::vector<bool> drop(m->faces.size());
        for (size_t f = 0; f < m->faces.size(); ++f) {
            const point p = m->centroid(int(f));
            drop[f] = std::hypot(p[0] - c[0], p[1] - c[1]) < r;
        }
        removeFacesWhere(m.get(), drop);
        return m;
    }();
    return *mesh;
}

// Geodesic sphere of about 1M triangles (radius 10) with 200 small holes, centred
// on a Fibonacci spiral so that they stay apart.
const Mesh& manyHolesMesh()
{
    static std::unique_ptr<Mesh> mesh = [] {
        Mesh::set_verbose(false);
        std::unique_ptr<Mesh> m(bench::sphere_mesh(1000000, 10.0f));
        const int holes = 200;
        std::vector<point> centres;
        const double golden = M_PI * (3.0 - std::sqrt(5.0));
        for (int i = 0; i < holes; ++i) {
            const double z = 1.0 - 2.0 * (i + 0.5) / holes, rho = std::sqrt(1.0 - z * z), th = golden * i;
            centres.push_back(point(float(10 * rho * std::cos(th)), float(10 * rho * std::sin(th)), float(10 * z)));
        }
        std::vector<bool> drop(m->faces.size());
        for (size_t f = 0; f < m->faces.size(); ++f) {
            const point p = m->centroid(int(f));
            for (const point& c : centres)
                if (meshkernel::dist2(p, c) < 0.3f * 0.3f) {
                    drop[f] = true;
                    break;
                }
        }
        removeFacesWhere(m.get(), drop);
        return m;
    }();
    return *mesh;
}

void setCounters(benchmark::State& state, const Mesh& in, const Mesh& out, int loops, int largest)
{
    state.counters["faces"] = double(in.faces.size());
    state.counters["loops"] = loops;
    state.counters["largest_loop"] = largest;
    state.counters["new_vertices"] = double(out.vertices.size() - in.vertices.size());
    state.counters["new_faces"] = double(out.faces.size() - in.faces.size());
}

// Analysis alone: normals present, boundary edges, neighbour map, loop tracing.
void BM_Analysis(benchmark::State& state)
{
    const Mesh& in = state.range(0) == 0 ? largeHoleMesh() : manyHolesMesh();
    int loops = 0, largest = 0;
    for (auto _ : state) {
        HoleFiller hf(const_cast<Mesh*>(&in));  // the analysis only reads a mesh that has normals
        loops = hf.getHolesNumber();
        largest = hf.getLargerHolePointCount();
        benchmark::DoNotOptimize(loops);
    }
    setCounters(state, in, in, loops, largest);
}

// fillByHoleSize(limit, triangulateOnly, flat) after the analysis; range(0) picks
// the input: 0 the large hole (the limit excludes the height field's outer rim,
// the larger loop), 1 the many holes (limit 0, every loop).
void BM_Fill(benchmark::State& state)
{
    const Mesh& in = state.range(0) == 0 ? largeHoleMesh() : manyHolesMesh();
    const bool triangulateOnly = state.range(1) != 0, flat = state.range(2) != 0;
    int loops = 0, largest = 0, limit = 0;
    std::unique_ptr<Mesh> last;
    for (auto _ : state) {
        state.PauseTiming();
        auto m = std::make_unique<Mesh>(in);
        HoleFiller hf(m.get());
        loops = hf.getHolesNumber();
        largest = hf.getLargerHolePointCount();
        if (state.range(0) == 0) {
            limit = largest;
            for (int i = 0; i < loops; ++i) limit = std::min(limit, hf.getHoleSize(i));
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(hf.fillByHoleSize(limit, triangulateOnly, flat));
        state.PauseTiming();
        last = std::move(m);
        state.ResumeTiming();
    }
    if (last) setCounters(state, in, *last, loops, largest);
    state.counters["size_limit"] = limit;  // the large hole's rim
}

}  // namespace

BENCHMARK(BM_Analysis)->ArgName("many_holes")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fill)
    ->ArgNames({"many_holes", "triangulate_only", "flat"})
    ->Args({0, 0, 0})
    ->Args({0, 0, 1})
    ->Args({0, 1, 1})
    ->Args({1, 0, 0})
    ->Args({1, 0, 1})
    ->Args({1, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
