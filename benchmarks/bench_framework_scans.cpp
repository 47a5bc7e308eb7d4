// The framework builders on real scans: each arch of the folder named by
// VD_REAL_SCANS (the program's test scans; the benchmark skips without it) is
// turned into the program's frame, refined and made undercut-free as the
// orientation step does, given bands around its first molars, an arm, a support
// bar, retentions and an expander connector, and built by the full builder and
// by the bands builder at cells 0.2 and 0.12 mm, on one thread and on the cores
// given (the result must not change). The expander connector comes with its
// handle quad, as in the program: its corners lie where the arm enters the
// connector, so that the seats smoothed after the mesher take in the curve where
// the boolean joined the connector to the arm. Every solid is checked with
// CGAL: closed, outward, edge- and vertex-manifold, free of self-intersections;
// the counters give the faults found (0 everywhere is the sound result) and how
// many pieces touch no band. At the end the program prints the table of every
// row run (scan, cell, threads, output: faces, closed, outward, manifold, CGAL's
// self-intersecting face pairs, build time). Run one row per process to keep
// the peaks apart.
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>

#include <omp.h>

#include <QString>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Curve3D.h"
#include "EntityConstructor.h"
#include "KDtree.h"
#include "BenchMeshes.h"
#include "Mesh.h"
#include "MeshComponents.h"
#include "MeshReadError.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "frameworkbuilders.h"
#include "steps/cmdorthomodelsorienter/orientationjobs.h"

namespace {

using meshkernel::Mesh;
using meshkernel::point;
namespace PMP = CGAL::Polygon_mesh_processing;
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<K::Point_3>;

// How a scan's axes map onto the program's frame: the occlusal axis becomes Y
// (the teeth toward -Y on an upper arch, +Y on a lower one), the antero-posterior
// axis Z (incisors toward +Z), the third X.
struct Scan {
    const char* file;
    int occlusal;       // source axis of the occlusal direction
    float teethSign;    // +1 when the teeth point along +axis in the file
    int ap;             // source axis of the antero-posterior direction
    float incisorSign;  // +1 when the incisors lie toward +axis
    bool upper;
};

const Scan kScans[] = {
    {"upper_arch_A_iosseg021.ply", 1, 1.0f, 0, -1.0f, true},
    {"upper_arch_B_iosseg004.ply", 1, 1.0f, 0, -1.0f, true},
    {"upper_arch_C_teeth3ds_YBSESUN6.ply", 2, 1.0f, 1, -1.0f, true},
    {"lower_arch_A_iosseg021.ply", 1, 1.0f, 0, -1.0f, false},
    {"lower_arch_B_iosseg015.ply", 1, 1.0f, 0, -1.0f, false},
    {"arch_D_meshsegnet_sample.obj", 2, 1.0f, 1, -1.0f, false},
};

std::string scanFolder()
{
    const char* dir = std::getenv("VD_REAL_SCANS");
    return dir && *dir ? std::string(dir) : std::string();
}

// The scan in the program's frame, centred on its bounding box.
Mesh* loadScan(const Scan& s)
{
    const std::string path = scanFolder() + "/" + s.file;
    meshkernel::ReadError error;
    Mesh* m = meshkernel::readMesh(path.c_str(), &error);
    if (!m) return nullptr;
    const int lr = 3 - s.occlusal - s.ap;
    const float ySign = s.upper ? -s.teethSign : s.teethSign;
    for (point& p : m->vertices) {
        const point q = p;
        p = point(q[lr], ySign * q[s.occlusal], s.incisorSign * q[s.ap]);
    }
    // A mirrored frame turns the faces inside out: keep them outward.
    const float det = ySign * s.incisorSign * ((lr == 0 && s.occlusal == 1) || (lr == 1 && s.occlusal == 2) ||
                                                       (lr == 2 && s.occlusal == 0)
                                                   ? 1.0f
                                                   : -1.0f);
    if (det < 0)
        for (auto& f : m->faces) std::swap(f[1], f[2]);
    m->need_bbox();
    const point c = (m->bbox.min + m->bbox.max) * 0.5f;
    for (point& p : m->vertices) p -= c;
    m->need_normals(true);
    return m;
}

struct Design {
    std::unique_ptr<Mesh> undercut;
    std::unique_ptr<meshkernel::KDtree> tree;
    std::unique_ptr<Object3D> refined;
    std::vector<std::unique_ptr<Object3D>> objects;
    std::vector<std::unique_ptr<Curve3D>> curves;
    std::unique_ptr<Mesh> handle;
    WorkerMakeFramework rec;
    point molar[2];
    bool ok = false;
};

std::unique_ptr<Object3D> object(Mesh* m, const QString& name)
{
    return std::make_unique<Object3D>(m, name, "", 1.0f, 1.0f, 1.0f, true);
}

Curve3D* addCurve(Design& d, std::vector<point> pts, const QString& name)
{
    const float grey[3] = {0.5f, 0.5f, 0.5f};
    d.curves.push_back(std::make_unique<Curve3D>(std::move(pts), grey, name, false));
    return d.curves.back().get();
}

// The point at the end of a polyline of n steps from a to b, each lifted to
// `lift` above the arch along the nearest vertex normal.
std::vector<point> liftedPath(const Mesh* arch, const meshkernel::KDtree& tree, const point& a, const point& b,
                              int n, float lift)
{
    std::vector<point> pts;
    for (int i = 0; i <= n; ++i) {
        const point p = a + (b - a) * (float(i) / float(n));
        const float* q = tree.closest_to_pt(p, 1e6f);
        if (!q) {
            pts.push_back(p);
            continue;
        }
        const int v = tree.getIndex(q);
        const point s = arch->vertices[size_t(v)];
        const point nrm = arch->normals[size_t(v)];
        // Outside the arch at least by `lift`.
        const float h = meshkernel::dot(p - s, nrm);
        pts.push_back(h < lift ? p + nrm * (lift - h) : p);
    }
    return pts;
}

Design& design(int scan)
{
    static std::map<int, std::unique_ptr<Design>> cache;
    auto& slot = cache[scan];
    if (slot) return *slot;
    slot = std::make_unique<Design>();
    Design& d = *slot;
    Mesh::set_verbose(false);
    const Scan& s = kScans[scan];
    std::unique_ptr<Mesh> raw(loadScan(s));
    if (!raw) return d;
    Mesh* refined = orientation::refinedArch(raw.get());
    if (!refined) return d;
    auto* copy = new Mesh(*raw);
    d.undercut.reset(orientation::undercutSurface(copy, point(0, s.upper ? -1.0f : 1.0f, 0)));
    delete copy;
    if (!d.undercut) {
        delete refined;
        return d;
    }
    d.undercut->need_normals(true);
    d.tree = std::make_unique<meshkernel::KDtree>(d.undercut->vertices);
    d.refined = object(refined, s.upper ? "upper_refined" : "lower_refined");

    // Crown tips: the occlusal extreme; the first molar of each side is the
    // crown region 6 to 16 mm in front of the side's rearmost point.
    const float toothward = s.upper ? -1.0f : 1.0f;
    float tip = -1e9f;
    for (const point& p : refined->vertices) tip = std::max(tip, toothward * p[1]);
    for (int side = 0; side < 2; ++side) {
        const float sx = side == 0 ? -1.0f : 1.0f;
        float rear = 1e9f;
        for (const point& p : refined->vertices)
            if (sx * p[0] > 8.0f && toothward * p[1] > tip - 6.0f) rear = std::min(rear, p[2]);
        point sum(0, 0, 0);
        int n = 0;
        for (const point& p : refined->vertices)
            if (sx * p[0] > 8.0f && p[2] > rear + 6.0f && p[2] < rear + 16.0f && toothward * p[1] > tip - 4.0f) {
                sum += p;
                ++n;
            }
        if (n == 0) return d;
        d.molar[side] = sum / float(n);
    }
    // A band: the molar's side walls, from its cusps 6 mm toward the gum.
    for (int side = 0; side < 2; ++side) {
        const point c = d.molar[side];
        Mesh* band = bench::facesWhere(refined, [&](int v) {
            const point& p = refined->vertices[size_t(v)];
            const float dx = p[0] - c[0], dz = p[2] - c[2];
            const float up = toothward * (c[1] - p[1]);  // depth below the cusps
            return dx * dx + dz * dz < 6.0f * 6.0f && up > -1.0f && up < 6.0f &&
                   std::fabs(refined->normals[size_t(v)][1]) < 0.6f;
        });
        d.objects.push_back(object(band, QStringLiteral("selection_%1").arg(side)));
        d.rec.bandSelections.push_back(d.objects.back().get());
    }
    // An arm from the lingual side of band 0 forward along the palate, a bar
    // from band 0 to band 1 above the palate, a connector at the arm's end.
    const point gum(0, -toothward * 3.0f, 0);
    // The arm starts on band 0 (the arms step picks its first point on a band):
    // at the band vertex nearest to the molar's lingual side toward the gum.
    point a0 = d.molar[0] + point(4.5f, 0, 0) + gum;
    {
        const Mesh* band0 = d.objects[0]->getMesh();
        float best = 1e30f;
        point nearest = a0;
        for (const point& p : band0->vertices)
            if (meshkernel::dist2(p, a0) < best) {
                best = meshkernel::dist2(p, a0);
                nearest = p;
            }
        a0 = nearest;
    }
    const point a1 = a0 + point(4.0f, 0, 14.0f);
    d.rec.armCurves.push_back(addCurve(d, liftedPath(d.undercut.get(), *d.tree, a0, a1, 60, 1.2f), "arm_0"));
    const point b0 = d.molar[0] + point(4.0f, 0, 0) + gum * 1.5f;
    const point b1 = d.molar[1] + point(-4.0f, 0, 0) + gum * 1.5f;
    d.rec.barCurves.push_back(addCurve(d, liftedPath(d.undercut.get(), *d.tree, b0, b1, 120, 2.5f), "bar_0"));
    EntityConstructor ec;
    // Long along the arm, as an expander connector takes its arm: its seat is cut
    // 1 mm wider across the long axis, so an arm coming in across it would end
    // short of it.
    Mesh* con = ec.make_roundedbox(point(2, 2, 3), 0.3f, 3);
    const point conAt = d.rec.armCurves.back()->getPointById(60);
    meshkernel::trans(con, conAt);
    d.objects.push_back(object(con, "connectors"));
    d.rec.connectors.push_back(d.objects.back().get());
    // The handle quad of the expander: the corners of the connector's face that
    // the arm enters, the first two across the arm (their difference is the
    // normal of the seats' planes, as for the program's handle points where the
    // expander joins its arms); the seats at its corners are smoothed after the
    // mesher.
    {
        d.handle = std::make_unique<Mesh>();
        d.handle->vertices = {conAt + point(-1, -1, -1.5f), conAt + point(1, -1, -1.5f), conAt + point(-1, 1, -1.5f),
                              conAt + point(1, 1, -1.5f)};
        d.rec.handleMeshes.push_back(d.handle.get());
    }
    d.rec.expanderSchemes = {11};
    d.rec.expanderBoxFlags = {true};
    d.rec.scheme = 11;
    d.rec.retentions = true;

    d.rec.refinedArch = d.refined.get();
    d.rec.workingArch = d.undercut.get();
    d.rec.workingArchTree = d.tree.get();
    d.rec.bandExternalOffset = 0.8f;
    d.rec.bandInternalOffset = 0.03f;
    d.rec.extensionExternalOffset = 0.8f;
    d.rec.extensionInternalOffset = 0.03f;
    d.rec.armsRadius = 0.8f;
    d.rec.barRadius = 0.6f;
    d.rec.tadBarRadius = 0.45f;
    d.rec.tadArmsWidth = 2.5f;
    d.rec.ringType = 1;
    d.rec.ringExternalRadius = 2.15f;
    d.rec.ringThickness = 1.0f;
    d.rec.upperWorkingArch = s.upper;
    d.ok = true;
    return d;
}

// What CGAL finds wrong with a solid.
struct Verdict {
    bool surface = false;  // edge- and vertex-manifold, consistently oriented
    bool closed = false;
    bool outward = false;  // closed and bounding its inside (every piece turned outward)
    int selfPairs = 0;
    int pieces = 0;
    int offBand = 0;  // pieces farther than 0.5 mm from every band area
};

Verdict judge(Mesh* m, const std::vector<Object3D*>& bands)
{
    Verdict v;
    if (!m || m->faces.empty()) return v;
    std::vector<K::Point_3> pts;
    for (const point& p : m->vertices) pts.emplace_back(p[0], p[1], p[2]);
    std::vector<std::vector<std::size_t>> faces;
    for (const auto& f : m->faces) faces.push_back({std::size_t(f[0]), std::size_t(f[1]), std::size_t(f[2])});
    v.surface = PMP::is_polygon_soup_a_polygon_mesh(faces);
    if (v.surface) {
        SurfaceMesh sm;
        PMP::polygon_soup_to_polygon_mesh(pts, faces, sm);
        v.closed = CGAL::is_closed(sm);
        v.outward = v.closed && PMP::is_outward_oriented(sm);
        std::vector<std::pair<SurfaceMesh::Face_index, SurfaceMesh::Face_index>> pairs;
        PMP::self_intersections(sm, std::back_inserter(pairs));
        v.selfPairs = int(pairs.size());
    }
    std::vector<int> comps, sizes;
    Mesh copy(*m);
    meshkernel::find_comps(&copy, comps, sizes, false);
    v.pieces = int(sizes.size());
    std::vector<bool> near(sizes.size(), false);
    std::vector<std::unique_ptr<meshkernel::KDtree>> trees;
    for (Object3D* b : bands) trees.push_back(std::make_unique<meshkernel::KDtree>(b->getMesh()->vertices));
    for (size_t f = 0; f < copy.faces.size(); ++f) {
        const int c = comps[f];
        if (c < 0 || near[size_t(c)]) continue;
        for (int k = 0; k < 3 && !near[size_t(c)]; ++k)
            for (const auto& t : trees)
                if (t->closest_to_pt(copy.vertices[size_t(copy.faces[f][k])], 1.6f * 1.6f)) near[size_t(c)] = true;
    }
    v.offBand = int(std::count(near.begin(), near.end(), false));
    return v;
}

// FNV-1a over the vertex coordinates and the faces: equal meshes, equal digests.
uint32_t digest(const Mesh* m)
{
    uint32_t h = 2166136261u;
    auto mix = [&](const void* data, size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 16777619u;
    };
    if (!m) return 0;
    if (!m->vertices.empty()) mix(m->vertices.data(), m->vertices.size() * sizeof(point));
    if (!m->faces.empty()) mix(m->faces.data(), m->faces.size() * sizeof(Mesh::Face));
    return h;
}

// One line of the closing table.
struct Row {
    std::string scan, output;
    double cell = 0.0;
    int threads = 0;
    size_t faces = 0;
    Verdict verdict;
    double seconds = 0.0;
};

std::vector<Row>& table()
{
    static std::vector<Row> rows;
    return rows;
}

void printTable()
{
    if (table().empty()) return;
    std::printf("\n| scan | cell (mm) | threads | output | faces | closed | outward | manifold | CGAL "
                "self-intersecting pairs | build (s) |\n|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Row& r : table())
        std::printf("| %s | %.2f | %d | %s | %zu | %s | %s | %s | %d | %.2f |\n", r.scan.c_str(), r.cell, r.threads,
                    r.output.c_str(), r.faces, r.verdict.closed ? "yes" : "NO", r.verdict.outward ? "yes" : "NO",
                    r.verdict.surface ? "yes" : "NO", r.verdict.selfPairs, r.seconds);
}

void report(benchmark::State& state, const char* prefix, Mesh* m, const std::vector<Object3D*>& bands, double seconds)
{
    const Verdict v = judge(m, bands);
    const std::string p(prefix);
    // The low 24 bits print exactly as a counter.
    state.counters[p + "_digest"] = double(digest(m) & 0xffffffu);
    if (const char* dir = std::getenv("VD_SCAN_DUMP"); dir && *dir && m) {
        const std::string path = std::string(dir) + "/" + std::to_string(state.range(0)) + "_" +
                                 std::to_string(state.range(1)) + "_" + std::to_string(state.range(2)) + "_" + p +
                                 ".ply";
        m->write(path);
    }
    state.counters[p + "_faces"] = m ? double(m->faces.size()) : 0.0;
    state.counters[p + "_manifold"] = v.surface;
    state.counters[p + "_closed"] = v.closed;
    state.counters[p + "_outward"] = v.outward;
    state.counters[p + "_selfpairs"] = v.selfPairs;
    state.counters[p + "_pieces"] = v.pieces;
    state.counters[p + "_offband"] = v.offBand;
    Row row;
    row.scan = kScans[state.range(0)].file;
    row.output = std::string(state.range(3) == 0 ? "full " : "bands ") + p;
    row.cell = double(state.range(1)) / 100.0;
    row.threads = omp_get_max_threads();
    row.faces = m ? m->faces.size() : 0;
    row.verdict = v;
    row.seconds = seconds;
    table().push_back(row);
}

void threads(benchmark::State& state, int64_t arg)
{
    const int n = arg == 0 ? omp_get_num_procs() : int(arg);
    omp_set_num_threads(n);
    state.counters["threads"] = n;
}

// Arguments: scan index, cell in hundredths of a mm, threads (0 = all cores),
// builder (0 full, 1 bands).
void BM_ScanFramework(benchmark::State& state)
{
    if (scanFolder().empty()) {
        state.SkipWithError("VD_REAL_SCANS names no folder");
        return;
    }
    Design& d = design(int(state.range(0)));
    if (!d.ok) {
        state.SkipWithError("scan not read or no molars found");
        return;
    }
    threads(state, state.range(2));
    d.rec.cellSize = double(state.range(1)) / 100.0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        delete d.rec.frameWork;
        delete d.rec.supports;
        d.rec.frameWork = d.rec.supports = nullptr;
        d.rec.problems.clear();
        // The full builder writes the retention sphere radius back into the
        // record; the steps fill a new record for every build, so give the rim
        // radius again.
        d.rec.retentionRadius = 0.5f;
        if (state.range(3) == 0)
            workerFrameWorkFull(&d.rec);
        else
            workerFrameWorkBands(&d.rec);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetLabel(kScans[state.range(0)].file);
    report(state, "frame", d.rec.frameWork, d.rec.bandSelections, seconds);
    if (state.range(3) == 0) report(state, "supports", d.rec.supports, d.rec.bandSelections, seconds);
    state.counters["problems"] = d.rec.problems.size();
    for (const QString& p : d.rec.problems) std::fprintf(stderr, "problem: %s\n", qPrintable(p));
    omp_set_num_threads(omp_get_num_procs());
}
BENCHMARK(BM_ScanFramework)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {20, 12}, {1, 0}, {0, 1}})
    ->ArgNames({"scan", "cell_x100", "threads", "bands_only"})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    printTable();
    benchmark::Shutdown();
    return 0;
}
