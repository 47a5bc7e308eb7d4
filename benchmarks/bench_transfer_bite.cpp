// The transfer-bite builder and the face-mask builder, timed and checked.
//
// Rows:
// - BM_TemplateArchBite: the bite over the undercut-free surface of the template
//   arch subdivided to about 500k triangles (as bench_scene_sculpt), a block bite
//   solid over the crowns, without and with the box cut across its front, cell 0.4.
// - BM_RealScanBite: every arch scan of the folder named by VD_REAL_SCANS (".ply",
//   ".obj" files whose name contains "arch"), oriented by its principal axes with
//   its crowns toward -y, refined and made undercut-free as the orientation step
//   does; a block bite solid over the crowns, without and with one box cut across
//   the front, at cells 0.4 and 0.2. The rows are skipped without the variable.
// - BM_FaceMask: the three face-mask supports on a face-like surface of 500k
//   triangles.
// Arg 0 of every row: OpenMP threads (0 = one per processor). Each bite row
// reports its validity checked with CGAL ("solid": closed, edge-manifold,
// outward and self-intersection free; "border_edges", "nonmanifold_edges"), the
// smallest distance of its vertices from the arch ("clearance_mm", the wanted
// 0.1) and whether the builder reported a problem.
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>
#include <omp.h>

#include <QDir>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "EntityConstructor.h"
#include "KDtree.h"
#include "Mesh.h"
#include "MeshPCA.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "TemplateArch.h"
#include "frameworkbuilders.h"
#include "meshDistance.h"
#include "steps/cmdorthomodelsorienter/orientationjobs.h"
#include "subdiv.h"

namespace PMP = CGAL::Polygon_mesh_processing;
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<K::Point_3>;
using meshkernel::Mesh;
using meshkernel::point;

namespace {

void setThreads(benchmark::State& state)
{
    const int n = int(state.range(0));
    omp_set_num_threads(n > 0 ? n : omp_get_num_procs());
    state.counters["threads"] = n > 0 ? n : omp_get_num_procs();
}

// Border and non-manifold edges of the faces, and the CGAL verdict.
void checkSolid(benchmark::State& state, const Mesh* m, const Mesh* arch)
{
    if (!m || m->faces.empty()) {
        state.counters["solid"] = 0;
        return;
    }
    std::map<std::pair<int, int>, int> uses;
    for (const auto& f : m->faces)
        for (int k = 0; k < 3; ++k) ++uses[std::minmax(f[k], f[(k + 1) % 3])];
    int border = 0, nonManifold = 0;
    for (const auto& [e, n] : uses) {
        border += n == 1;
        nonManifold += n > 2;
    }
    state.counters["border_edges"] = border;
    state.counters["nonmanifold_edges"] = nonManifold;
    std::vector<K::Point_3> pts;
    for (const point& p : m->vertices) pts.emplace_back(p[0], p[1], p[2]);
    std::vector<std::vector<std::size_t>> faces;
    for (const auto& f : m->faces) faces.push_back({std::size_t(f[0]), std::size_t(f[1]), std::size_t(f[2])});
    bool solid = PMP::is_polygon_soup_a_polygon_mesh(faces);
    if (solid) {
        SurfaceMesh sm;
        PMP::polygon_soup_to_polygon_mesh(pts, faces, sm);
        solid = CGAL::is_closed(sm) && !PMP::does_self_intersect(sm) && PMP::is_outward_oriented(sm);
    }
    state.counters["solid"] = solid ? 1 : 0;
    state.counters["faces"] = double(m->faces.size());
    const meshkernel::meshDistance d(arch);
    float lowest = 1e30f;
    for (const point& p : m->vertices) lowest = std::min(lowest, d.getUnsignedDistanceFrom(p));
    state.counters["clearance_mm"] = lowest;
}

// A block bite solid over the crowns of an arch whose crowns point to -y: the
// footprint grown by 2 mm, from 2 mm below the crowns' tips to 5 mm above them.
Mesh* blockOver(Mesh* arch)
{
    arch->need_bbox(true);
    const point lo = arch->bbox.min - point(2, 2, 2), hi = arch->bbox.max + point(2, 0, 2);
    const point size(hi[0] - lo[0], 7.0f, hi[2] - lo[2]);
    EntityConstructor ec;
    Mesh* m = ec.make_roundedbox(size, 0.5f, 2);
    meshkernel::trans(m, point((lo[0] + hi[0]) / 2, lo[1] + 3.5f, (lo[2] + hi[2]) / 2));
    m->need_normals(true);
    return m;
}

// A 2 x 2 x 4 box through the front wall of the block bite, at the height of the
// crowns' tips, in front of the arch's foremost crown.
Mesh* frontCut(Mesh* arch)
{
    arch->need_bbox(true);
    const point* front = &arch->vertices[0];
    for (const point& p : arch->vertices)
        if (p[1] < arch->bbox.min[1] + 3.0f && p[2] > (*front)[2]) front = &p;
    EntityConstructor ec;
    Mesh* m = ec.make_roundedbox(point(2, 2, 4), 0.3f, 2);
    meshkernel::trans(m, point((*front)[0], arch->bbox.min[1] + 1.0f, arch->bbox.max[2] + 1.0f));
    return m;
}

// An arch oriented with its occlusal axis on y and its crowns toward -y,
// centred: the axis of least spread is the occlusal one, the mean face normal
// points to the crowns.
void orientArch(Mesh* m)
{
    meshkernel::pca_rotate(m);
    point mean(0, 0, 0);
    for (int f = 0; f < int(m->faces.size()); ++f) mean += m->trinorm(f) * m->area(f);
    // pca_rotate puts the largest spread on x, the least on z: z goes onto y.
    const meshkernel::xform toY = meshkernel::xform::rotation(-M_PI / 2, 1.0, 0.0, 0.0);
    meshkernel::apply_xform(m, toY, true, true);
    mean = toY * mean;
    if (mean[1] > 0) meshkernel::apply_xform(m, meshkernel::xform::rotation(M_PI, 1.0, 0.0, 0.0), true, true);
    m->need_bbox(true);
    meshkernel::trans(m, -(m->bbox.min + m->bbox.max) * 0.5f);
    m->need_normals(true);
}

struct Prepared {
    std::string name;
    std::unique_ptr<Mesh> undercut;
    std::unique_ptr<Object3D> arch, bite;
    std::unique_ptr<Mesh> cut;
};

// Each scan prepared once: oriented, refined, its undercut-free surface.
std::vector<Prepared>& realScans()
{
    static std::vector<Prepared> scans = [] {
        std::vector<Prepared> out;
        const char* folder = std::getenv("VD_REAL_SCANS");
        if (!folder) return out;
        const QDir dir(QString::fromLocal8Bit(folder));
        for (const QString& f : dir.entryList({"*arch*.ply", "*arch*.obj"}, QDir::Files, QDir::Name)) {
            std::unique_ptr<Mesh> m(Mesh::read(dir.filePath(f).toStdString()));
            if (!m || m->faces.empty()) continue;
            orientArch(m.get());
            // As the orientation step does: the refined model for display, the
            // undercut-free surface from the scan itself.
            std::unique_ptr<Mesh> refined(orientation::refinedArch(m.get()));
            if (!refined) continue;
            Mesh* undercut = orientation::undercutSurface(m.get(), point(0, -1, 0));
            if (!undercut) continue;
            Prepared p;
            p.name = f.toStdString();
            p.undercut.reset(undercut);
            p.arch = std::make_unique<Object3D>(new Mesh(*undercut), "upper_undercut", "", 0.8f, 0.8f, 0.8f, true);
            p.bite = std::make_unique<Object3D>(blockOver(undercut), "bite_upper", "", 0.0f, 1.0f, 1.0f, true);
            p.cut.reset(frontCut(undercut));
            out.push_back(std::move(p));
        }
        return out;
    }();
    return scans;
}

void BM_RealScanBite(benchmark::State& state)
{
    setThreads(state);
    std::vector<Prepared>& scans = realScans();
    const size_t index = size_t(state.range(1));
    if (index >= scans.size()) {
        state.SkipWithError("no such scan (set VD_REAL_SCANS to the folder of the real scans)");
        return;
    }
    Prepared& p = scans[index];
    state.SetLabel(p.name);
    const bool cut = state.range(2) != 0;
    const double cell = state.range(3) / 10.0;
    Mesh* bite = nullptr;
    QStringList problems;
    for (auto _ : state) {
        delete bite;
        WorkerMakeTransferBite w;
        w.workingArchObject = p.arch.get();
        w.biteDefinition = p.bite.get();
        w.cellSize = cell;
        if (cut) w.cutMeshes = {p.cut.get()};
        workerTransferBite(&w);
        bite = w.bite;
        problems = w.problems;
    }
    state.counters["problems"] = problems.size();
    checkSolid(state, bite, p.undercut.get());
    delete bite;
}

void realScanArgs(benchmark::internal::Benchmark* b)
{
    for (int scan = 0; scan < 6; ++scan)
        for (int cell : {4, 2})
            for (int cut : {0, 1})
                for (int threads : {1, 0}) b->Args({threads, scan, cut, cell});
}
BENCHMARK(BM_RealScanBite)->Apply(realScanArgs)->Iterations(1)->Unit(benchmark::kMillisecond);

// The template arch at about 500k triangles, its undercut-free surface, a block
// bite and a box cut through its front wall.
struct TemplateCase {
    std::unique_ptr<Mesh> undercut;
    std::unique_ptr<Object3D> arch, bite;
    std::vector<std::unique_ptr<Mesh>> cuts;
    size_t archFaces = 0;
};

TemplateCase& templateCase()
{
    static TemplateCase* c = [] {
        auto* r = new TemplateCase;
        templatearch::SyntheticArch arch = templatearch::buildArch(true);
        std::unique_ptr<Mesh> mesh(new Mesh(*arch.mesh));
        while (mesh->faces.size() < 450000) meshkernel::subdiv(mesh.get(), 0);
        mesh->need_normals();
        r->archFaces = mesh->faces.size();
        r->undercut.reset(orientation::undercutSurface(mesh.get(), point(0, -1, 0)));
        r->arch = std::make_unique<Object3D>(new Mesh(*r->undercut), "upper_undercut", "", 0.8f, 0.8f, 0.8f, true);
        r->bite = std::make_unique<Object3D>(blockOver(r->undercut.get()), "bite_upper", "", 0.0f, 1.0f, 1.0f, true);
        r->cuts.emplace_back(frontCut(r->undercut.get()));
        return r;
    }();
    return *c;
}

void BM_TemplateArchBite(benchmark::State& state)
{
    setThreads(state);
    TemplateCase& c = templateCase();
    Mesh* bite = nullptr;
    QStringList problems;
    for (auto _ : state) {
        delete bite;
        WorkerMakeTransferBite w;
        w.workingArchObject = c.arch.get();
        w.biteDefinition = c.bite.get();
        if (state.range(1))
            for (auto& m : c.cuts) w.cutMeshes.push_back(m.get());
        workerTransferBite(&w);
        bite = w.bite;
        problems = w.problems;
    }
    state.counters["arch_faces"] = double(c.archFaces);
    state.counters["undercut_faces"] = double(c.undercut->faces.size());
    state.counters["problems"] = problems.size();
    checkSolid(state, bite, c.undercut.get());
    delete bite;
}
BENCHMARK(BM_TemplateArchBite)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1})->Iterations(2)->Unit(benchmark::kMillisecond);

// A face-like sphere cap of about 500k triangles with the mask's parts.
struct FaceCase {
    std::unique_ptr<Object3D> face, bar, frontShape, frontSupport, frontHoler, chinShape, chinSupport, chinHoler;
};

Mesh* capGrid(int n)
{
    auto* m = new Mesh;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const float x = -50.0f + 100.0f * i / n, y = -50.0f + 100.0f * j / n;
            m->vertices.emplace_back(x, y, std::sqrt(6400.0f - x * x - y * y) - 60.0f);
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int a = i * (n + 1) + j, b = a + n + 1;
            m->faces.emplace_back(a, b, b + 1);
            m->faces.emplace_back(a, b + 1, a + 1);
        }
    m->need_normals(true);
    return m;
}

float capHeight(float x, float y) { return std::sqrt(6400.0f - x * x - y * y) - 60.0f; }

std::unique_ptr<Object3D> obj(Mesh* m, const char* name)
{
    return std::make_unique<Object3D>(m, name, "", 0.8f, 0.8f, 0.8f, true);
}

Mesh* boxAt(const point& c, const point& size)
{
    EntityConstructor ec;
    Mesh* m = ec.make_roundedbox(size, 0.5f, 2);
    meshkernel::trans(m, c);
    return m;
}

Mesh* patchAt(float x, float y, float z)
{
    auto* m = new Mesh;
    for (int i = 0; i <= 64; ++i)
        for (int j = 0; j <= 48; ++j) m->vertices.emplace_back(x - 8.0f + i * 0.25f, y - 6.0f + j * 0.25f, z);
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 48; ++j) {
            const int a = i * 49 + j, b = a + 49;
            m->faces.emplace_back(a, b, b + 1);
            m->faces.emplace_back(a, b + 1, a + 1);
        }
    m->setXref(point(x, y, z), point(x, y, z), point(1, 0, 0), point(0, 1, 0), point(0, 0, 1));
    m->need_normals(true);
    return m;
}

FaceCase& faceCase()
{
    static FaceCase* c = [] {
        auto* r = new FaceCase;
        r->face = obj(capGrid(500), "face");
        const float front = capHeight(0, 25), chin = capHeight(0, -25);
        r->frontShape = obj(patchAt(0, 25, front + 10), "FM_FrontShape");
        r->frontSupport = obj(boxAt(point(3, 25, front + 6), point(4, 4, 4)), "FM_FrontSup");
        r->frontHoler = obj(boxAt(point(-4, 25, front + 2), point(2, 2, 12)), "FM_FrontHoler");
        r->chinShape = obj(patchAt(0, -25, chin + 10), "FM_ChinShape");
        Mesh* part = boxAt(point(0, -25, chin + 8), point(4, 4, 4));
        const point foot(0, -25, chin + 6.5f);
        part->setXref(foot, foot, point(1, 0, 0), point(0, 1, 0), point(0, 0, 1));
        r->chinSupport = obj(part, "FM_ChinSup");
        r->chinHoler = obj(boxAt(point(4, -25, chin + 2), point(1.5f, 1.5f, 12)), "FM_ChinHoler");
        r->bar = obj(boxAt(point(0, 0, 25), point(4, 60, 4)), "FM_Bar");
        return r;
    }();
    return *c;
}

void BM_FaceMask(benchmark::State& state)
{
    setThreads(state);
    FaceCase& c = faceCase();
    size_t faces = 0;
    int problems = 0;
    for (auto _ : state) {
        WorkerFaceMask w;
        w.face = c.face.get();
        w.bar = c.bar.get();
        w.frontShape = c.frontShape.get();
        w.frontSupport = c.frontSupport.get();
        w.frontHoler = c.frontHoler.get();
        w.chinShape = c.chinShape.get();
        w.chinSupport = c.chinSupport.get();
        w.chinHoler = c.chinHoler.get();
        w.faceOffset = 0.5f;
        w.frontThickness = 4.5f;
        w.chinThickness = 4.5f;
        workerFaceMask(&w);
        faces = (w.frontResult ? w.frontResult->faces.size() : 0) + (w.chinResult ? w.chinResult->faces.size() : 0) +
                (w.faceSupport ? w.faceSupport->faces.size() : 0);
        problems = int(w.problems.size());
        delete w.frontResult;
        delete w.chinResult;
        delete w.faceSupport;
    }
    state.counters["faces_out"] = double(faces);
    state.counters["face_faces"] = double(c.face->getMesh()->faces.size());
    state.counters["problems"] = problems;
}
BENCHMARK(BM_FaceMask)->Arg(1)->Arg(0)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    Mesh::set_verbose(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
