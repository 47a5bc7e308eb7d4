// Planar outlines and the model base.
//
// Outline workload: a wavy closed outline of n points (r = 10 + 2 sin 17t),
// either as it is (second argument 0: a simple outline, nothing to cut) or
// moved 1.5 inward point by point (argument 1), which folds its sharp crests
// into loops that are cut away (the main loop keeps about a tenth of the
// points); n = 10k and 100k (the growth from one to the other shows whether a
// step is quadratic).
//   Resolve    - the outline record: projection, offset and cutting of every
//                self-crossing into loops (ours);
//   ClipperOff - Clipper's inward offset of the same outline (a clean outline
//                out, for scale: another offset rule, same task);
//   EarClip    - ear clipping of the main loop (ours) ...
//   CgalCdt    - ... and, on the same points, CGAL's constrained Delaunay
//                triangulation of the same loop (same output: n - 2 triangles);
//   GridFill   - the main loop filled with a grid of about n interior points.
// Model base: the clean-up and base (cleanModelAndAddBase) of a synthetic
// 500k-triangle arch, and the base alone.
// NURBS: the vertex net and tessellation at tolerance 0.01 of a surface skinned
// through 12 sections of 60 points.
// Every outline step runs on one thread on both sides; the model base and the
// net use the kernel's OpenMP loops with the threads printed in the label.
#include <benchmark/benchmark.h>

#include <omp.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../tests/common/SyntheticArch.h"
#include "ConstrainedDelaunay.h"
#include "EarClipping.h"
#include "HoleFiller.h"
#include "ModelBase.h"
#include "OffsetPolygon.h"
#include "nurbs/NurbsSurface.h"
#include "polygon2D.h"

namespace {

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::polygon2D;

std::vector<point> wavyOutline(int n)
{
    std::vector<point> p;
    p.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const double t = 2 * 3.14159265358979323846 * i / n;
        const double r = 10 + 2 * std::sin(17 * t);
        p.emplace_back(float(r * std::cos(t)), float(r * std::sin(t)), 0.0f);
    }
    return p;
}

const std::vector<point>& outline(int n)
{
    static std::map<int, std::vector<point>> cache;
    auto& slot = cache[n];
    if (slot.empty()) slot = wavyOutline(n);
    return slot;
}

float offsetOf(const benchmark::State& state) { return state.range(1) ? 1.5f : 0.0f; }

const polygon2D& resolved(int n, float offset)
{
    static std::map<std::pair<int, float>, std::unique_ptr<polygon2D>> cache;
    auto& slot = cache[{n, offset}];
    if (!slot) slot = std::make_unique<polygon2D>(point(0, 0, 0), point(0, 0, 1), outline(n), offset, -1.0f, 1e-4f);
    return *slot;
}

struct OneThread {
    int before = omp_get_max_threads();
    OneThread() { omp_set_num_threads(1); }
    ~OneThread() { omp_set_num_threads(before); }
};

void BM_Resolve(benchmark::State& state)
{
    Mesh::set_verbose(false);
    const OneThread one;
    const int n = int(state.range(0));
    const auto& pts = outline(n);
    size_t loops = 0, points = 0;
    for (auto _ : state) {
        const polygon2D p(point(0, 0, 0), point(0, 0, 1), pts, offsetOf(state), -1.0f, 1e-4f);
        loops = p.getLoopsCount();
        points = p.loopPointsIds(p.getMaxLoopID(), false).size();
        benchmark::DoNotOptimize(loops);
    }
    state.counters["loops"] = double(loops);
    state.counters["main_loop_pts"] = double(points);
    state.SetLabel("ours, 1 thread");
}

void BM_ClipperOffset(benchmark::State& state)
{
    const OneThread one;
    const int n = int(state.range(0));
    const meshkernel::offsetPolygon2D off(point(0, 0, 0), point(0, 0, 1), outline(n));
    size_t out = 0;
    for (auto _ : state) {
        const auto r = off.getOffsetPolygon3D(-1.5f, 0.0f);
        out = r.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["out_pts"] = double(out);
    state.SetLabel("Clipper, 1 thread");
}

meshkernel::Ring2D mainRing(const benchmark::State& state)
{
    meshkernel::Ring2D ring;
    for (const point& p : resolved(int(state.range(0)), offsetOf(state)).loopPoints3DOnPlane(-1, true))
        ring.push_back({double(p[0]), double(p[1])});
    return ring;
}

void BM_EarClip(benchmark::State& state)
{
    const OneThread one;
    const meshkernel::Ring2D ring = mainRing(state);
    size_t tris = 0;
    for (auto _ : state) {
        const auto ids = meshkernel::earClipTriangulate({ring});
        tris = ids.size() / 3;
        benchmark::DoNotOptimize(tris);
    }
    state.counters["pts"] = double(ring.size());
    state.counters["tris"] = double(tris);
    state.SetLabel("ours, 1 thread");
}

void BM_CgalCdt(benchmark::State& state)
{
    const OneThread one;
    const meshkernel::Ring2D ring = mainRing(state);
    size_t tris = 0;
    for (auto _ : state) {
        meshkernel::PlanarTriangulation t;
        meshkernel::constrainedDelaunay(ring, {}, {}, t);
        tris = t.triangles.size();
        benchmark::DoNotOptimize(tris);
    }
    state.counters["pts"] = double(ring.size());
    state.counters["tris"] = double(tris);
    state.SetLabel("CGAL constrained Delaunay, 1 thread");
}

void BM_GridFill(benchmark::State& state)
{
    const OneThread one;
    const int n = int(state.range(0));
    const polygon2D& p = resolved(n, offsetOf(state));
    // About n grid points inside the main loop (area about 320 folded, 320 + 6 as it is).
    const float step = std::sqrt(320.0f / float(n));
    size_t tris = 0;
    for (auto _ : state) {
        std::unique_ptr<Mesh> m(p.regularTriangulatedOnPlane(step));
        tris = m ? m->faces.size() : 0;
        benchmark::DoNotOptimize(tris);
    }
    state.counters["tris"] = double(tris);
    state.SetLabel("ours (CGAL inside), 1 thread");
}

const Mesh& arch()
{
    static std::unique_ptr<Mesh> m;
    if (!m) {
        Mesh::set_verbose(false);
        m.reset(testmesh::syntheticArch(1000, 250));
    }
    return *m;
}

template <class Run>
void modelBase(benchmark::State& state, Run run)
{
    const Mesh& src = arch();
    bool closed = false;
    size_t tris = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Mesh* m = new Mesh(src);
        state.ResumeTiming();
        m = run(m, closed);
        tris = m->faces.size();
        state.PauseTiming();
        delete m;
        state.ResumeTiming();
    }
    state.counters["in_tris"] = double(src.faces.size());
    state.counters["out_tris"] = double(tris);
    state.counters["closed"] = closed ? 1 : 0;
    state.SetLabel("ours, " + std::to_string(omp_get_max_threads()) + " threads");
}

void BM_CleanAndBase(benchmark::State& state)
{
    modelBase(state, [](Mesh* m, bool& closed) {
        return meshkernel::cleanModelAndAddBase(m, false, point(0, 0, -1), point(), &closed);
    });
}

void BM_BaseOnly(benchmark::State& state)
{
    modelBase(state, [](Mesh* m, bool& closed) {
        return meshkernel::addModelBase(m, false, point(0, 0, -1), point(), &closed);
    });
}

const meshkernel::nurbs::NurbsSurface& skinned()
{
    static meshkernel::nurbs::NurbsSurface s;
    if (!s.isValid()) {
        std::vector<meshkernel::nurbs::NurbsCurve> sections;
        for (int k = 0; k < 12; ++k) {
            std::vector<Eigen::Vector3d> pts;
            for (int i = 0; i <= 60; ++i) {
                const double t = 3.14159265358979323846 * i / 60;
                const double r = 20 + 3 * std::sin(3 * t + k) + k;
                pts.emplace_back(r * std::cos(t), 0.8 * r * std::sin(t), 2.0 * k + std::sin(5 * t));
            }
            meshkernel::nurbs::NurbsCurve c;
            meshkernel::nurbs::interpolate(pts, 3, meshkernel::nurbs::Parametrization::ChordLength, c);
            sections.push_back(c);
        }
        meshkernel::nurbs::skin(sections, 3, s);
    }
    return s;
}

void BM_NurbsNet(benchmark::State& state)
{
    const auto& s = skinned();
    size_t verts = 0;
    for (auto _ : state) {
        const auto net = s.vertexNet(0.01);
        verts = net.vertices.size();
        benchmark::DoNotOptimize(verts);
    }
    state.counters["net_pts"] = double(verts);
    state.SetLabel("ours, " + std::to_string(omp_get_max_threads()) + " threads");
}

void BM_NurbsTessellation(benchmark::State& state)
{
    const auto& s = skinned();
    size_t tris = 0;
    for (auto _ : state) {
        std::unique_ptr<Mesh> m(s.getTessellation(0.01));
        tris = m->faces.size();
        benchmark::DoNotOptimize(tris);
    }
    state.counters["tris"] = double(tris);
    state.SetLabel("ours, " + std::to_string(omp_get_max_threads()) + " threads");
}

}  // namespace

BENCHMARK(BM_Resolve)->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperOffset)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EarClip)->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalCdt)->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridFill)->ArgsProduct({{10000, 100000}, {1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanAndBase)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BaseOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NurbsNet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NurbsTessellation)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
