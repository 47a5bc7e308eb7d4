// Union and difference of two closed ~250k-triangle meshes through the boolean
// layers (the kit on plain records, the LibCork adapter, booleanMeshes on Mesh
// records) and, when CGAL is installed, through CGAL's corefinement called directly
// on the same records. Both sides time the conversion from and to plain arrays.
// Ours runs on one thread and on all cores, CGAL's corefinement on one: the
// one-thread rows ("threads=1" in the label) compare like with like.
//
// Two scenes:
//   offset - two geodesic spheres of radius 10, the second moved by (7.3, 0.31, 0.17):
//            one crossing loop, two patches per operand;
//   bumpy  - a sphere whose radius waves by +-3 % against a smooth sphere nearly on
//            its mean radius: a few dozen crossing loops and as many patches;
//   walls  - two boxes of 10 mm, the second moved by 5 mm along x, their faces
//            tessellated as grids of different spacing: four shared wall planes,
//            coplanar overlaps cut into tens of thousands of patches. ~80k
//            triangles per box only: corefining coplanar walls in exact arithmetic
//            takes some 20 s per operation at that size, on either side.
#include <benchmark/benchmark.h>

#include <omp.h>

#include <array>
#include <cmath>
#include <map>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchMeshes.h"
#include "BooleanKit.h"
#include "MeshBooleans.h"

#if VD_HAVE_CGAL
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Surface_mesh.h>
#endif

namespace {

using meshkernel::BooleanKitOp;
using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::TriMeshRecord;

constexpr int kFaces = 250000;

struct Scene {
    std::unique_ptr<Mesh> a, b;
    TriMeshRecord ra, rb;
};

TriMeshRecord toRecord(const Mesh& m)
{
    TriMeshRecord r;
    r.n_vertices = uint32_t(m.vertices.size());
    r.n_triangles = uint32_t(m.faces.size());
    r.vertices.reserve(m.vertices.size() * 3);
    for (const point& p : m.vertices)
        for (int k = 0; k < 3; ++k) r.vertices.push_back(p[k]);
    r.triangles.reserve(m.faces.size() * 3);
    for (const Mesh::Face& f : m.faces)
        for (int k = 0; k < 3; ++k) r.triangles.push_back(uint32_t(f[k]));
    return r;
}

// Box [lo, hi] whose six faces are grids of n x n quads (two triangles each),
// closed and outward: 12 n^2 triangles.
Mesh* gridBox(point lo, point hi, int n)
{
    Mesh* m = new Mesh;
    std::map<std::array<float, 3>, int> index;
    auto vertex = [&](const std::array<float, 3>& c) {
        auto it = index.find(c);
        if (it != index.end())
            return it->second;
        const int i = int(m->vertices.size());
        m->vertices.push_back(point(c[0], c[1], c[2]));
        index.emplace(c, i);
        return i;
    };
    auto at = [&](int axis, int i) { return lo[axis] + (hi[axis] - lo[axis]) * float(i) / float(n); };
    for (int d = 0; d < 3; ++d)
        for (int side = 0; side < 2; ++side) {
            const int u = (d + 1) % 3, v = (d + 2) % 3;
            auto id = [&](int i, int j) {
                std::array<float, 3> c;
                c[d] = side ? hi[d] : lo[d];
                c[u] = at(u, i);
                c[v] = at(v, j);
                return vertex(c);
            };
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    const int a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), e = id(i, j + 1);
                    if (side) {  // normal +d: counter-clockwise in (u, v)
                        m->faces.push_back(Mesh::Face(a, b, c));
                        m->faces.push_back(Mesh::Face(a, c, e));
                    } else {
                        m->faces.push_back(Mesh::Face(a, c, b));
                        m->faces.push_back(Mesh::Face(a, e, c));
                    }
                }
        }
    return m;
}

Scene makeScene(int which)
{
    Mesh::set_verbose(false);  // as the application runs the kernel
    Scene s;
    if (which == 2) {
        s.a.reset(gridBox(point(0, 0, 0), point(10, 10, 10), 82));
        s.b.reset(gridBox(point(5, 0, 0), point(15, 10, 10), 77));
        s.ra = toRecord(*s.a);
        s.rb = toRecord(*s.b);
        return s;
    }
    const bool bumpy = which == 1;
    s.a.reset(bench::sphere_mesh(kFaces, 10.0f));
    s.b.reset(bench::sphere_mesh(kFaces, 10.0f));
    if (bumpy) {
        for (point& p : s.a->vertices) {
            const double th = std::atan2(double(p[1]), double(p[0]));
            const double ph = std::acos(std::max(-1.0, std::min(1.0, double(p[2]) / 10.0)));
            const double k = 1.0 + 0.03 * std::sin(9.0 * th) * std::sin(7.0 * ph);
            p = point(float(p[0] * k), float(p[1] * k), float(p[2] * k));
        }
        for (point& p : s.b->vertices) p = point(p[0] * 1.001f + 0.013f, p[1] * 1.001f + 0.007f, p[2] * 1.001f);
    } else {
        for (point& p : s.b->vertices) p = point(p[0] + 7.3f, p[1] + 0.31f, p[2] + 0.17f);
    }
    s.ra = toRecord(*s.a);
    s.rb = toRecord(*s.b);
    return s;
}

const Scene& scene(int which)
{
    static const Scene offset = makeScene(0);
    static const Scene bumpy = makeScene(1);
    static const Scene walls = makeScene(2);
    return which == 0 ? offset : which == 1 ? bumpy : walls;
}

BooleanKitOp kitOp(int op) { return op == 0 ? BooleanKitOp::Union : BooleanKitOp::Difference; }

// Thread count for the row: third argument, 1 or 0 for all cores (CGAL's
// corefinement runs on one thread: its rows are run with 1 only).
struct RowThreads {
    int saved = omp_get_max_threads();
    explicit RowThreads(const benchmark::State& state)
    {
        omp_set_num_threads(state.range(2) == 0 ? omp_get_num_procs() : int(state.range(2)));
    }
    ~RowThreads() { omp_set_num_threads(saved); }
};

void label(benchmark::State& state)
{
    static const char* const names[] = {"offset", "bumpy", "walls"};
    state.SetLabel(std::string(names[state.range(0)]) + (state.range(1) == 0 ? " union" : " difference") +
                   " threads=" + std::to_string(omp_get_max_threads()));
}

// args: scene (0 offset, 1 bumpy, 2 walls), operation (0 union, 1 difference)
void BM_BooleanKit(benchmark::State& state)
{
    const RowThreads threads(state);
    const Scene& s = scene(int(state.range(0)));
    size_t tris = 0;
    for (auto _ : state) {
        TriMeshRecord out;
        if (!meshkernel::booleanKit(kitOp(int(state.range(1))), s.ra, s.rb, out))
            state.SkipWithError("boolean failed");
        tris = out.n_triangles;
        benchmark::DoNotOptimize(out.vertices.data());
    }
    state.counters["out_tris"] = double(tris);
    label(state);
}

void BM_LibCork(benchmark::State& state)
{
    const RowThreads threads(state);
    const Scene& s = scene(int(state.range(0)));
    size_t tris = 0;
    for (auto _ : state) {
        meshkernel::LibCork kit;
        for (int k = 0; k < 2; ++k) {
            const Mesh& m = k == 0 ? *s.a : *s.b;
            kit.setMeshVerticesAndFaces(k == 0, int(m.vertices.size()), int(m.faces.size()));
            for (size_t i = 0; i < m.vertices.size(); ++i)
                kit.setMeshVertex(k == 0, int(i), m.vertices[i][0], m.vertices[i][1], m.vertices[i][2]);
            for (size_t j = 0; j < m.faces.size(); ++j)
                kit.setMeshFace(k == 0, int(j), m.faces[j][0], m.faces[j][1], m.faces[j][2]);
        }
        std::vector<meshkernel::pt> v;
        std::vector<meshkernel::fa> t;
        const bool ok = state.range(1) == 0 ? kit.MeshUnion(v, t) : kit.MeshDifference(v, t);
        if (!ok)
            state.SkipWithError("boolean failed");
        tris = t.size();
        benchmark::DoNotOptimize(v.data());
    }
    state.counters["out_tris"] = double(tris);
    label(state);
}

// booleanMeshes on fresh copies of the operands (without adjacency tables, which
// the closedness test builds), result meshes with normals.
void BM_BooleanMeshes(benchmark::State& state)
{
    const RowThreads threads(state);
    const Scene& s = scene(int(state.range(0)));
    const int op = state.range(1) == 0 ? meshkernel::BOOL_UNION : meshkernel::BOOL_DIFFERENCE;
    size_t tris = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Mesh a, b;
        a.vertices = s.a->vertices;
        a.faces = s.a->faces;
        b.vertices = s.b->vertices;
        b.faces = s.b->faces;
        state.ResumeTiming();
        std::vector<Mesh*> r = meshkernel::booleanMeshes(op, &a, nullptr, &b, nullptr);
        if (r.size() != 1)
            state.SkipWithError("boolean failed");
        else
            tris = r[0]->faces.size();
        for (Mesh* m : r) delete m;
    }
    state.counters["out_tris"] = double(tris);
    label(state);
}

#if VD_HAVE_CGAL
namespace PMP = CGAL::Polygon_mesh_processing;

// Record -> surface mesh -> corefine_and_compute_* -> record, as a caller holding
// plain arrays would use CGAL without our layer.
template <class K>
bool cgalDirect(int op, const TriMeshRecord& ra, const TriMeshRecord& rb, TriMeshRecord& out)
{
    using P3 = typename K::Point_3;
    using SM = CGAL::Surface_mesh<P3>;
    auto toSM = [](const TriMeshRecord& r, SM& sm) {
        std::vector<P3> pts;
        pts.reserve(r.n_vertices);
        for (uint32_t i = 0; i < r.n_vertices; ++i)
            pts.emplace_back(r.vertices[3 * i], r.vertices[3 * i + 1], r.vertices[3 * i + 2]);
        std::vector<std::array<size_t, 3>> tris(r.n_triangles);
        for (uint32_t t = 0; t < r.n_triangles; ++t)
            tris[t] = {r.triangles[3 * t], r.triangles[3 * t + 1], r.triangles[3 * t + 2]};
        PMP::polygon_soup_to_polygon_mesh(pts, tris, sm);
    };
    SM a, b, res;
    toSM(ra, a);
    toSM(rb, b);
    const bool ok = op == 0 ? PMP::corefine_and_compute_union(a, b, res) : PMP::corefine_and_compute_difference(a, b, res);
    if (!ok)
        return false;
    out = TriMeshRecord();
    std::vector<uint32_t> idx(res.num_vertices());
    for (auto v : res.vertices()) {
        idx[v.idx()] = uint32_t(out.vertices.size() / 3);
        const P3& p = res.point(v);
        out.vertices.push_back(float(CGAL::to_double(p.x())));
        out.vertices.push_back(float(CGAL::to_double(p.y())));
        out.vertices.push_back(float(CGAL::to_double(p.z())));
    }
    for (auto f : res.faces())
        for (auto v : CGAL::vertices_around_face(res.halfedge(f), res)) out.triangles.push_back(idx[v.idx()]);
    out.n_vertices = uint32_t(out.vertices.size() / 3);
    out.n_triangles = uint32_t(out.triangles.size() / 3);
    return true;
}

template <class K>
void BM_CgalDirect(benchmark::State& state)
{
    const RowThreads threads(state);
    const Scene& s = scene(int(state.range(0)));
    size_t tris = 0;
    for (auto _ : state) {
        TriMeshRecord out;
        if (!cgalDirect<K>(int(state.range(1)), s.ra, s.rb, out))
            state.SkipWithError("CGAL boolean failed");
        tris = out.n_triangles;
        benchmark::DoNotOptimize(out.vertices.data());
    }
    state.counters["out_tris"] = double(tris);
    label(state);
}
// Exact constructions: the same arithmetic as our layer (the fair comparison).
void BM_CgalDirectEpeck(benchmark::State& state) { BM_CgalDirect<CGAL::Exact_predicates_exact_constructions_kernel>(state); }
// Inexact constructions: faster, but crossing points are rounded while corefining.
void BM_CgalDirectEpick(benchmark::State& state) { BM_CgalDirect<CGAL::Exact_predicates_inexact_constructions_kernel>(state); }
#endif

// Ours on one thread (the like-for-like rows against CGAL) and on all cores.
void args(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"scene", "op", "threads"});
    for (int sc : {0, 1, 2})
        for (int op : {0, 1})
            for (int t : {1, 0}) b->Args({sc, op, t});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void cgalArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"scene", "op", "threads"});
    for (int sc : {0, 1, 2})
        for (int op : {0, 1}) b->Args({sc, op, 1});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_BooleanKit)->Apply(args);
BENCHMARK(BM_LibCork)->Apply(args);
BENCHMARK(BM_BooleanMeshes)->Apply(args);
#if VD_HAVE_CGAL
BENCHMARK(BM_CgalDirectEpeck)->Apply(cgalArgs);
BENCHMARK(BM_CgalDirectEpick)->Apply(cgalArgs);
#endif

BENCHMARK_MAIN();
