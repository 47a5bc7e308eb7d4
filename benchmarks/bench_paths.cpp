// Vertex paths and loop selections on a wavy height field of about 500k
// vertices (1M triangles): a path to a nearby target against one across the
// field (the searches stop at their target, so the near one touches only a
// small patch), a margin-line-like loop through 14 vertices, and the selection
// operations, which are linear in the mesh size (two sizes for comparison).
#include <benchmark/benchmark.h>

#include <omp.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "BenchMeshes.h"
#include "selectors.h"
#include "shared.h"

namespace {

using meshkernel::Mesh;
using meshkernel::point;

// Wavy field of about `faces` triangles with its curvatures and adjacency built
// (as they are after the first search), kept per size.
Mesh& field(int faces)
{
    static std::map<int, std::unique_ptr<Mesh>> cache;
    auto& slot = cache[faces];
    if (!slot) {
        Mesh::set_verbose(false);  // as the application runs the kernel
        slot.reset(bench::wavy_grid_mesh(faces));
        slot->need_curvatures();
        slot->need_neighbors();
        slot->need_adjacentfaces();
    }
    return *slot;
}

int side(const Mesh& m)
{
    return int(std::lround(std::sqrt(double(m.vertices.size())))) - 1;
}

int at(const Mesh& m, int i, int j)
{
    return j * (side(m) + 1) + i;
}

constexpr int kBig = 1000000;

// Path search from the middle of the field; range(0): 0 near target (8 edges
// away), 1 far target (near the opposite corner).
template <class Search>
void pathBench(benchmark::State& state, Search search)
{
    Mesh& m = field(kBig);
    const int n = side(m);
    const int start = at(m, n / 2, n / 2);
    const int target = state.range(0) == 0 ? at(m, n / 2 + 8, n / 2 + 3) : at(m, n - 10, n - 10);
    std::vector<int> path;
    for (auto _ : state) {
        search(m, start, target, path);
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["path_vertices"] = double(path.size());
    state.counters["mesh_vertices"] = double(m.vertices.size());
}

void BM_FindPath(benchmark::State& state)
{
    pathBench(state, [](Mesh& m, int s, int t, std::vector<int>& p) { meshkernel::findPath(&m, s, t, p, false); });
}
BENCHMARK(BM_FindPath)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FindPath2(benchmark::State& state)
{
    pathBench(state, [](Mesh& m, int s, int t, std::vector<int>& p) {
        meshkernel::findPath2(&m, point(0, 0, 1), s, t, p, -2.0f);
    });
}
BENCHMARK(BM_FindPath2)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FindPathByLength(benchmark::State& state)
{
    pathBench(state, [](Mesh& m, int s, int t, std::vector<int>& p) {
        meshkernel::findPathByLength(&m, s, t, p, false);
    });
}
BENCHMARK(BM_FindPathByLength)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole distance field (store distances): what every search cost when it
// ran to the end whatever the target.
void BM_FindPathFullField(benchmark::State& state)
{
    pathBench(state, [](Mesh& m, int s, int t, std::vector<int>& p) { meshkernel::findPath(&m, s, t, p, true); });
}
BENCHMARK(BM_FindPathFullField)->Arg(0)->Unit(benchmark::kMillisecond);

// Fourteen handles on a circle of radius 40 edges, joined into a closed loop
// (as the margin line of one tooth), then the selection of what it encloses.
std::vector<int> handles(const Mesh& m)
{
    const int n = side(m);
    std::vector<int> q;
    for (int k = 0; k < 14; ++k) {
        const double a = 2.0 * M_PI * k / 14.0;
        q.push_back(at(m, n / 2 + int(std::lround(40 * std::cos(a))), n / 2 + int(std::lround(40 * std::sin(a)))));
    }
    return q;
}

void BM_TraceVertexLoop14(benchmark::State& state)
{
    Mesh& m = field(kBig);
    const std::vector<int> q = handles(m);
    std::vector<int> loop;
    std::vector<point> points;
    for (auto _ : state) {
        loop.clear();
        points.clear();
        meshkernel::traceVertexLoop(&m, q, points, loop, point(0, 0, -1));
        benchmark::DoNotOptimize(loop.data());
    }
    state.counters["loop_vertices"] = double(loop.size());
}
BENCHMARK(BM_TraceVertexLoop14)->Unit(benchmark::kMillisecond);

// Square loop of 160 edges a side around the middle; range(0): face count.
void BM_SelectInsideVertexLoop(benchmark::State& state)
{
    Mesh& m = field(int(state.range(0)));
    const int n = side(m), c = n / 2, h = 80;
    std::vector<int> loop;
    for (int i = -h; i < h; ++i) loop.push_back(at(m, c + i, c - h));
    for (int j = -h; j < h; ++j) loop.push_back(at(m, c + h, c + j));
    for (int i = h; i > -h; --i) loop.push_back(at(m, c + i, c + h));
    for (int j = h; j > -h; --j) loop.push_back(at(m, c - h, c + j));
    bool ok = false;
    for (auto _ : state) {
        m.cleanVerticesSelection();
        ok = meshkernel::selectInsideVertexLoop(&m, loop, true);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["found"] = ok;
    state.counters["mesh_vertices"] = double(m.vertices.size());
}
BENCHMARK(BM_SelectInsideVertexLoop)->Arg(250000)->Arg(kBig)->Unit(benchmark::kMillisecond);

void BM_SelectBoundaryRings3(benchmark::State& state)
{
    Mesh& m = field(int(state.range(0)));
    for (auto _ : state) {
        m.cleanVerticesSelection();
        meshkernel::selectBoundaryRings(&m, 3);
        benchmark::DoNotOptimize(m.selectionVertices.size());
    }
    state.counters["mesh_vertices"] = double(m.vertices.size());
}
BENCHMARK(BM_SelectBoundaryRings3)->Arg(250000)->Arg(kBig)->Unit(benchmark::kMillisecond);

void BM_CountUnmarkedRegions(benchmark::State& state)
{
    Mesh& m = field(int(state.range(0)));
    const int n = side(m);
    int regions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        m.flags.assign(m.vertices.size(), 0u);
        for (int j = 0; j <= n; ++j) m.flags[size_t(at(m, n / 3, j))] = 1;  // one wall: two regions
        state.ResumeTiming();
        regions = meshkernel::countUnmarkedRegions(&m);
        benchmark::DoNotOptimize(regions);
    }
    m.flags.clear();
    state.counters["regions"] = regions;
    state.counters["mesh_vertices"] = double(m.vertices.size());
}
BENCHMARK(BM_CountUnmarkedRegions)->Arg(250000)->Arg(kBig)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
