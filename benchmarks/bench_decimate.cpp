// Decimation of a closed 1M-triangle surface to 100k triangles: the threshold-
// sweep quadric decimator and the queue-based quadric (QSlim) path of the mesh
// changer, beside meshoptimizer's simplifier and CGAL's edge collapse when they
// are installed, the latter twice: with its default Lindstrom-Turk cost and
// placement, and with Garland-Heckbert plane quadrics. Every run is single-
// threaded except the quadric path's row with threads:0 (it fills its tables and
// first costs on all cores; the collapses run on one thread and the result is
// the same on any thread count); the input is the same bumpy geodesic sphere for
// all. Counters: the output triangle count and the two-sided Hausdorff distance
// to the input (over the vertices of both, measured with the kernel's
// point-to-mesh distance, outside the timed part), with its two sides: h_in_out
// (input vertices to the result) and h_out_in (result vertices to the input),
// and the result's edge check: open_edges (edges with one face; 0 for a closed
// result) and bad_edges (directed edges used twice: non-manifold or turned over).
// The sphere has radius 10 with bumps of amplitude 0.3.
//
// VD_BENCH_SCAN=<file> adds the same runs on a real scan, refined by midpoint
// subdivision to at least 1M triangles first (input 1); VD_BENCH_TOOTH=<file>
// adds them on a closed real tooth as it is, down to 8,000 triangles (input 2).
// On every input CGAL stops at the same face count as ours. More counters:
// in_open_edges and in_bad_edges (the input's own, which a decimation keeps
// around its defects); turned (result faces whose normal points against the
// input's vertex normal nearest to their centroid); turned_sound (result faces
// whose normal points against the input face nearest to their centroid, where
// that face lies farther than 0.5 from the input's own defects: edges of three
// faces or more, edges whose faces disagree on their direction and folds of zero
// thickness, where either side of the input is as near and which a decimation
// keeps or heals); hausdorff_sound (the two-sided distance over the vertices away
// from those defects: the input's beyond 0.5 of them, the result's whose nearest
// input face is); border_in_out and border_out_in (the farthest vertex of the
// input's open border from the result's, and of the result's from the input's:
// 0 when the border is kept in place). A side that returns no mesh is reported
// as such ("returned no mesh"). Each row runs three times: min, median and mean of
// the time; the counters are the same on every run. The CGAL rows name the row
// of ours they compare with (the queue-based quadric path: both collapse edges in
// order of cost, to the same face count); errors differ between the two, so each
// side's hausdorff stands beside its time (scripts/bench-table.py prints both).
#include <benchmark/benchmark.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "BenchFiles.h"
#include "BenchMeshes.h"
#include "Decimator.h"
#include "KDtree.h"
#include "MeshChanger.h"
#include "meshDistance.h"
#include "subdiv.h"

#if VD_HAVE_MESHOPTIMIZER
#include <meshoptimizer.h>
#endif
#if VD_HAVE_CGAL
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/Count_stop_predicate.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/GarlandHeckbert_plane_policies.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/LindstromTurk.h>
#include <CGAL/Surface_mesh_simplification/edge_collapse.h>
#endif

namespace {

using meshkernel::Mesh;
using meshkernel::point;

constexpr int kTarget = 100000;
constexpr int kToothTarget = 8000;

int targetOf(int which) { return which == 2 ? kToothTarget : kTarget; }

// 0: the bumpy sphere; 1: the scan named by VD_BENCH_SCAN, 2: the tooth named by
// VD_BENCH_TOOTH (null when unset).
const Mesh* input(int which)
{
    static std::unique_ptr<Mesh> meshes[3];
    static bool made[3] = {false, false, false};
    if (!made[which]) {
        made[which] = true;
        if (which == 0) {
            Mesh* m = bench::sphere_mesh(1000000, 10.0f);
            for (point& p : m->vertices) {
                const float bump = 1.0f + 0.03f * std::sin(1.3f * p[0]) * std::sin(1.1f * p[1]) * std::sin(0.9f * p[2]);
                p = p * bump;
            }
            meshes[0].reset(m);
        } else if (const char* path = std::getenv("VD_BENCH_SCAN"); which == 1 && path) {
            Mesh* m = Mesh::read(path);
            if (m) {
                while (m->faces.size() < 1000000 && meshkernel::subdiv(m, 0)) {
                }
                meshes[1].reset(m);
            }
        } else if (const char* tooth = std::getenv("VD_BENCH_TOOTH"); which == 2 && tooth) {
            meshes[2].reset(Mesh::read(tooth));
        }
        if (meshes[which]) meshes[which]->need_normals(true);
    }
    return meshes[which].get();
}

// The farthest vertex of a from b's surface and of b from a's.
std::pair<double, double> oneSided(const Mesh& a, const Mesh& b)
{
    const meshkernel::meshDistance da(&a), db(&b);
    double ab = 0, ba = 0;
#pragma omp parallel for reduction(max : ab)
    for (int i = 0; i < int(a.vertices.size()); ++i)
        ab = std::max(ab, double(db.getUnsignedDistanceFrom(a.vertices[size_t(i)])));
#pragma omp parallel for reduction(max : ba)
    for (int i = 0; i < int(b.vertices.size()); ++i)
        ba = std::max(ba, double(da.getUnsignedDistanceFrom(b.vertices[size_t(i)])));
    return {ab, ba};
}

// Directed edges without a twin, and directed edges that occur more than once.
std::pair<int, int> edgeCheck(const Mesh& m)
{
    std::unordered_map<uint64_t, int> seen;
    seen.reserve(m.faces.size() * 3);
    auto key = [](int a, int b) { return uint64_t(uint32_t(a)) << 32 | uint32_t(b); };
    for (const Mesh::Face& f : m.faces)
        for (int c = 0; c < 3; ++c) ++seen[key(f[c], f[(c + 1) % 3])];
    int open = 0, bad = 0;
    for (const auto& [k, n] : seen) {
        bad += n > 1;
        open += !seen.count(key(int(k & 0xffffffffu), int(k >> 32)));
    }
    return {open, bad};
}

// Result faces whose normal points against the input's vertex normal nearest
// to their centroid.
int turnedFaces(const Mesh& in, const Mesh& out)
{
    const meshkernel::KDtree tree(in.vertices);
    int turned = 0;
#pragma omp parallel for reduction(+ : turned)
    for (int f = 0; f < int(out.faces.size()); ++f) {
        const Mesh::Face& t = out.faces[size_t(f)];
        const point a = out.vertices[size_t(t[0])], b = out.vertices[size_t(t[1])], c = out.vertices[size_t(t[2])];
        const point centroid = (a + b + c) / 3.0f;
        const int v = tree.closest_to_pt_idx(centroid.data());
        if (v >= 0 && !(meshkernel::dot(meshkernel::cross(b - a, c - a), in.normals[size_t(v)]) > 0.0f)) ++turned;
    }
    return turned;
}

constexpr float kDefectReach = 0.5f;

// Per input vertex: whether it lies within kDefectReach of a defect of the input
// (an edge of three faces or more, an edge used twice in one direction, or two
// faces folded back to back on their edge).
std::vector<char> defectZone(const Mesh& in)
{
    std::unordered_map<uint64_t, std::vector<int>> edgeFaces;
    auto key = [](int a, int b) { return uint64_t(uint32_t(std::min(a, b))) << 32 | uint32_t(std::max(a, b)); };
    for (int f = 0; f < int(in.faces.size()); ++f)
        for (int c = 0; c < 3; ++c)
            edgeFaces[key(in.faces[size_t(f)][c], in.faces[size_t(f)][(c + 1) % 3])].push_back(f);
    auto normal = [&](int f) {
        const Mesh::Face& t = in.faces[size_t(f)];
        point n = meshkernel::cross(in.vertices[size_t(t[1])] - in.vertices[size_t(t[0])],
                                    in.vertices[size_t(t[2])] - in.vertices[size_t(t[0])]);
        meshkernel::normalize(n);
        return n;
    };
    auto forward = [&](int f, uint64_t k) {  // whether f runs along the edge from its lower to its higher index
        const Mesh::Face& t = in.faces[size_t(f)];
        for (int c = 0; c < 3; ++c)
            if (key(t[c], t[(c + 1) % 3]) == k) return t[c] < t[(c + 1) % 3];
        return false;
    };
    std::vector<char> bad(in.vertices.size(), 0);
    for (const auto& [k, fs] : edgeFaces) {
        const bool defect = fs.size() > 2 || (fs.size() == 2 && (forward(fs[0], k) == forward(fs[1], k) ||
                                                                 meshkernel::dot(normal(fs[0]), normal(fs[1])) < -0.9f));
        if (defect) bad[size_t(k >> 32)] = bad[size_t(k & 0xffffffffu)] = 1;
    }
    std::vector<char> zone(in.vertices.size(), 0);
    const meshkernel::KDtree tree(in.vertices);
    std::vector<const float*> near;
    for (size_t v = 0; v < in.vertices.size(); ++v) {
        if (!bad[v]) continue;
        near.clear();
        tree.find_n_closest_to_pt(near, in.vertices[v], kDefectReach);
        for (const float* q : near) zone[size_t(tree.getIndex(q))] = 1;
    }
    return zone;
}

bool faceInZone(const Mesh& in, const std::vector<char>& zone, int f)
{
    const Mesh::Face& g = in.faces[size_t(f)];
    return zone[size_t(g[0])] || zone[size_t(g[1])] || zone[size_t(g[2])];
}

// Result faces whose normal points against the input face nearest to their
// centroid, away from the input's defects.
int turnedAwayFromDefects(const Mesh& in, const Mesh& out, const std::vector<char>& zone)
{
    const meshkernel::meshDistance distance(&in);
    int turned = 0;
#pragma omp parallel for reduction(+ : turned)
    for (int f = 0; f < int(out.faces.size()); ++f) {
        const Mesh::Face& t = out.faces[size_t(f)];
        const point a = out.vertices[size_t(t[0])], b = out.vertices[size_t(t[1])], c = out.vertices[size_t(t[2])];
        int nearest = -1;
        distance.getSignedDistanceFrom((a + b + c) / 3.0f, nearest);
        if (nearest < 0 || faceInZone(in, zone, nearest)) continue;
        const Mesh::Face& g = in.faces[size_t(nearest)];
        const point n = meshkernel::cross(in.vertices[size_t(g[1])] - in.vertices[size_t(g[0])],
                                          in.vertices[size_t(g[2])] - in.vertices[size_t(g[0])]);
        if (!(meshkernel::dot(meshkernel::cross(b - a, c - a), n) > 0.0f)) ++turned;
    }
    return turned;
}

// The two-sided Hausdorff distance over the vertices away from the input's
// defects.
double hausdorffAwayFromDefects(const Mesh& in, const Mesh& out, const std::vector<char>& zone)
{
    const meshkernel::meshDistance din(&in), dout(&out);
    double worst = 0;
#pragma omp parallel for reduction(max : worst)
    for (int i = 0; i < int(in.vertices.size()); ++i)
        if (!zone[size_t(i)]) worst = std::max(worst, double(dout.getUnsignedDistanceFrom(in.vertices[size_t(i)])));
#pragma omp parallel for reduction(max : worst)
    for (int i = 0; i < int(out.vertices.size()); ++i) {
        int nearest = -1;
        const float d = std::fabs(din.getSignedDistanceFrom(out.vertices[size_t(i)], nearest));
        if (nearest >= 0 && !faceInZone(in, zone, nearest)) worst = std::max(worst, double(d));
    }
    return worst;
}

// The open border edges of a mesh (edges of one face) as segments.
std::vector<std::pair<point, point>> borderSegments(const Mesh& m)
{
    std::unordered_map<uint64_t, int> count;
    auto key = [](int a, int b) { return uint64_t(uint32_t(std::min(a, b))) << 32 | uint32_t(std::max(a, b)); };
    for (const Mesh::Face& f : m.faces)
        for (int c = 0; c < 3; ++c) ++count[key(f[c], f[(c + 1) % 3])];
    std::vector<std::pair<point, point>> out;
    for (const auto& [k, n] : count)
        if (n == 1) out.push_back({m.vertices[size_t(k >> 32)], m.vertices[size_t(k & 0xffffffffu)]});
    return out;
}

// The farthest end of a segment of a from the segments of b (0 when a has none,
// infinity when only b has none).
double borderDistance(const std::vector<std::pair<point, point>>& a, const std::vector<std::pair<point, point>>& b)
{
    if (a.empty()) return 0.0;
    if (b.empty()) return std::numeric_limits<double>::infinity();
    double worst = 0.0;
#pragma omp parallel for reduction(max : worst)
    for (long i = 0; i < long(a.size()); ++i) {
        const point p = a[size_t(i)].first;
        double best = std::numeric_limits<double>::infinity();
        for (const auto& [s0, s1] : b) {
            const point e = s1 - s0;
            const float l2 = meshkernel::dot(e, e);
            const float t = l2 > 0.0f ? std::clamp(meshkernel::dot(p - s0, e) / l2, 0.0f, 1.0f) : 0.0f;
            best = std::min(best, double(meshkernel::dist(p, s0 + t * e)));
        }
        worst = std::max(worst, best);
    }
    return worst;
}

void report(benchmark::State& state, const Mesh* in, const Mesh* out, int threads = 1)
{
    if (!out) {
        state.SkipWithError("returned no mesh");
        return;
    }
    state.counters["in_tris"] = double(in->faces.size());
    state.counters["out_tris"] = double(out->faces.size());
    const auto [inToOut, outToIn] = oneSided(*in, *out);
    state.counters["hausdorff"] = std::max(inToOut, outToIn);
    state.counters["h_in_out"] = inToOut;  // input vertices to the result
    state.counters["h_out_in"] = outToIn;  // result vertices to the input
    state.counters["threads"] = threads;
    const auto [open, bad] = edgeCheck(*out);
    state.counters["open_edges"] = open;
    state.counters["bad_edges"] = bad;
    const auto [inOpen, inBad] = edgeCheck(*in);
    state.counters["in_open_edges"] = inOpen;
    state.counters["in_bad_edges"] = inBad;
    state.counters["turned"] = turnedFaces(*in, *out);
    const std::vector<char> zone = defectZone(*in);
    state.counters["turned_sound"] = turnedAwayFromDefects(*in, *out, zone);
    state.counters["hausdorff_sound"] = hausdorffAwayFromDefects(*in, *out, zone);
    const auto inBorder = borderSegments(*in), outBorder = borderSegments(*out);
    state.counters["border_in_out"] = borderDistance(inBorder, outBorder);
    state.counters["border_out_in"] = borderDistance(outBorder, inBorder);
}

const Mesh* inputOrSkip(benchmark::State& state)
{
    const Mesh* in = input(int(state.range(0)));
    if (!in) state.SkipWithError("VD_BENCH_SCAN or VD_BENCH_TOOTH not set, or unreadable");
    return in;
}

// Second argument: 1 keeps the open borders of a scan in place.
void BM_Decimator(benchmark::State& state)
{
    const Mesh* in = inputOrSkip(state);
    if (!in) return;
    Mesh::set_verbose(false);
    std::unique_ptr<Mesh> out;
    for (auto _ : state) {
        meshkernel::Decimator d(const_cast<Mesh*>(in));
        out.reset(d.decimate(targetOf(int(state.range(0))), 7.0f, state.range(1) != 0, false));
    }
    report(state, in, out.get());
}

void BM_MeshChangerQuadric(benchmark::State& state)
{
    const Mesh* in = inputOrSkip(state);
    if (!in) return;
    Mesh::set_verbose(false);
    const int threads = bench::threads_arg(state.range(1));
    std::unique_ptr<Mesh> out;
    {
        bench::ThreadScope scope(threads);
        for (auto _ : state) {
            meshkernel::MeshChanger changer(const_cast<Mesh*>(in));
            out.reset(changer.simpleQuadric(targetOf(int(state.range(0)))));
        }
    }
    report(state, in, out.get(), threads);
}

#if VD_HAVE_MESHOPTIMIZER
// Target error 1 (relative to the mesh extent): the triangle count decides.
void BM_Meshoptimizer(benchmark::State& state)
{
    const Mesh* in = inputOrSkip(state);
    if (!in) return;
    std::vector<unsigned> indices;
    for (const Mesh::Face& f : in->faces)
        for (int c = 0; c < 3; ++c) indices.push_back(unsigned(f[c]));
    std::unique_ptr<Mesh> out;
    for (auto _ : state) {
        std::vector<unsigned> dst(indices.size());
        const size_t n = meshopt_simplify(dst.data(), indices.data(), indices.size(), &in->vertices[0][0],
                                          in->vertices.size(), sizeof(point), size_t(targetOf(int(state.range(0)))) * 3,
                                          1.0f, 0, nullptr);
        out = std::make_unique<Mesh>();
        out->vertices = in->vertices;
        for (size_t i = 0; i + 2 < n; i += 3)
            out->faces.push_back(Mesh::Face(int(dst[i]), int(dst[i + 1]), int(dst[i + 2])));
    }
    // Unused vertices do not count: measure over the used ones only.
    std::vector<int> map(out->vertices.size(), -1);
    Mesh compact;
    for (Mesh::Face& f : out->faces)
        for (int c = 0; c < 3; ++c) {
            int& m = map[size_t(f[c])];
            if (m < 0) {
                m = int(compact.vertices.size());
                compact.vertices.push_back(out->vertices[size_t(f[c])]);
            }
            f[c] = m;
        }
    compact.faces = out->faces;
    report(state, in, &compact);
}
#endif

#if VD_HAVE_CGAL
// policy 0: Lindstrom-Turk (CGAL's default), 1: Garland-Heckbert plane quadrics.
void cgalCollapse(benchmark::State& state, int policy)
{
    using K = CGAL::Simple_cartesian<double>;
    using SM = CGAL::Surface_mesh<K::Point_3>;
    namespace SMS = CGAL::Surface_mesh_simplification;
    const Mesh* in = inputOrSkip(state);
    if (!in) return;
    std::unique_ptr<Mesh> out;
    for (auto _ : state) {
        state.PauseTiming();
        SM sm;
        std::vector<SM::Vertex_index> vi;
        for (const point& p : in->vertices) vi.push_back(sm.add_vertex(K::Point_3(p[0], p[1], p[2])));
        for (const Mesh::Face& f : in->faces) sm.add_face(vi[size_t(f[0])], vi[size_t(f[1])], vi[size_t(f[2])]);
        state.ResumeTiming();
        // Stops at the face count ours is given (open borders make the edge
        // count no multiple of it).
        const size_t target = size_t(targetOf(int(state.range(0))));
        auto stop = [&sm, target](const auto&, const auto&, std::size_t, std::size_t) {
            return sm.number_of_faces() <= target;
        };
        if (policy == 0) {
            SMS::edge_collapse(sm, stop,
                               CGAL::parameters::get_cost(SMS::LindstromTurk_cost<SM>())
                                   .get_placement(SMS::LindstromTurk_placement<SM>()));
        } else {
            SMS::GarlandHeckbert_plane_policies<SM, K> policies(sm);
            SMS::edge_collapse(sm, stop,
                               CGAL::parameters::get_cost(policies.get_cost()).get_placement(policies.get_placement()));
        }
        state.PauseTiming();
        sm.collect_garbage();
        out = std::make_unique<Mesh>();
        for (SM::Vertex_index v : sm.vertices()) {
            const K::Point_3& p = sm.point(v);
            out->vertices.push_back(point(float(p.x()), float(p.y()), float(p.z())));
        }
        for (SM::Face_index f : sm.faces()) {
            int c[3], k = 0;
            for (SM::Vertex_index v : vertices_around_face(sm.halfedge(f), sm)) c[k++] = int(v);
            out->faces.push_back(Mesh::Face(c[0], c[1], c[2]));
        }
        state.ResumeTiming();
    }
    report(state, in, out.get());
    // Both CGAL policies collapse edges from a queue of costs, as our queue-based
    // quadric path does: that is the row each is compared with, at the same face
    // count, with each side's error (hausdorff) beside its time.
    state.SetLabel("compare with BM_MeshChangerQuadric/threads:1 (queue quadric), hausdorff beside each");
}

void BM_CgalLindstromTurk(benchmark::State& state) { cgalCollapse(state, 0); }
void BM_CgalGarlandHeckbert(benchmark::State& state) { cgalCollapse(state, 1); }
#endif

void args(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"input"});
    b->Arg(0)->Arg(1)->Arg(2);
    b->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    b->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("min", bench::min_of);
}

}  // namespace

BENCHMARK(BM_Decimator)
    ->ArgNames({"input", "keep_border"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", bench::min_of);
// Second argument: threads (0 = all cores).
BENCHMARK(BM_MeshChangerQuadric)
    ->ArgNames({"input", "threads"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", bench::min_of);
#if VD_HAVE_MESHOPTIMIZER
BENCHMARK(BM_Meshoptimizer)->Apply(args);
#endif
#if VD_HAVE_CGAL
BENCHMARK(BM_CgalLindstromTurk)->Apply(args);
BENCHMARK(BM_CgalGarlandHeckbert)->Apply(args);
#endif

BENCHMARK_MAIN();
