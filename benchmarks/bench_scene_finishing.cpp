// The finishing steps on large models. A drag step of the Melvo shape editor
// with the distance map on, the 500k-triangle arch of the scene benchmarks as
// both internal models: in full, and its two parts (the loft with its two
// subdivisions; the map's rays). The framework export (structure joined with
// the supports, the arch closed with a base) with a working arch of about 300k
// triangles. Arg 0 of each: OpenMP threads (0 = one per processor). Headless.
//
// Peers, like for like: the loft's two subdivisions of the same band with
// OpenMesh's Loop subdivider (one thread: it has no other); the distance map's
// rays (same origins, directions and range, same threads) with CGAL's AABB
// tree, built outside the timing as our ray caster is.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <omp.h>

#if VD_HAVE_CGAL
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>
#endif
#if VD_HAVE_OPENMESH
#include <OpenMesh/Tools/Subdivider/Uniform/LoopT.hh>

#include "BenchOpenMesh.h"
#endif

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "BenchScene.h"
#include "EntityConstructor.h"
#include "Handler3D.h"
#include "MelvoTemplateGeometry.h"
#include "Mesh.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "SyntheticArch.h"
#include "TemplateArch.h"
#include "customopenglscene.h"
#include "tools/scmelvoeditor.h"
#include "subdiv.h"
#include "exporter/workerexporter.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

std::unique_ptr<CustomOpenGLScene> headlessScene()
{
    auto scene = std::make_unique<CustomOpenGLScene>(nullptr);
    scene->setSceneRect(0, 0, 1200, 900);
    scene->resize(1200, 900);
    return scene;
}

// A boundary around the arch at height y: a horseshoe that follows the arch's
// box (front at +z), 3 mm outside it.
std::vector<point> boundary(const point& lo, const point& hi, float y)
{
    const float cx = 0.5f * (lo[0] + hi[0]), half = 0.5f * (hi[0] - lo[0]);
    const float depth = hi[2] - lo[2];
    std::vector<point> outer, inner;
    for (int i = 0; i <= 60; ++i) {
        const double t = M_PI * i / 60;
        outer.emplace_back(float(cx + (half + 2) * std::cos(t)), y, float(lo[2] + (depth + 2) * std::sin(t)));
        inner.emplace_back(float(cx + (half - 12) * std::cos(t)), y, float(lo[2] + (depth - 12) * std::sin(t)));
    }
    std::vector<point> loop(outer.rbegin(), outer.rend());
    loop.insert(loop.end(), inner.begin(), inner.end());
    return loop;
}

// The Melvo editor on the 500k arch (both internal models).
struct MelvoScene {
    std::unique_ptr<CustomOpenGLScene> scene = headlessScene();
    std::unique_ptr<scMelvoEditor> editor;
    MelvoScene()
    {
        static const Mesh* arch = [] {
            templatearch::SyntheticArch a = templatearch::buildArch(true);
            auto* m = new Mesh(*a.mesh);
            while (m->faces.size() < 450000) meshkernel::subdiv(m, 0);
            // Centred on x = 0, as an arch in the scene frame is.
            m->need_bbox(true);
            meshkernel::trans(m, point(-0.5f * (m->bbox.min[0] + m->bbox.max[0]), 0, 0));
            m->bbox.valid = false;
            m->need_bbox(true);
            return m;
        }();
        Object3D* upper = scene->setObject(new Mesh(*arch), QStringLiteral("upper_internal"));
        Object3D* lower = scene->setObject(new Mesh(*arch), QStringLiteral("lower_internal"));
        const point lo = arch->bbox.min, hi = arch->bbox.max;
        scene->setCurve(boundary(lo, hi, hi[1] - 1.0f), QColor(Qt::blue), QStringLiteral("melvo_template_cu"), true);
        scene->setCurve(boundary(lo, hi, lo[1] + 1.0f), QColor(Qt::blue), QStringLiteral("melvo_template_cl"), true);
        editor = std::make_unique<scMelvoEditor>(QStringLiteral("melvo_template"), 3.0f, upper, lower, true,
                                                 scene.get());
    }
};

MelvoScene& melvoScene()
{
    static MelvoScene s;
    return s;
}

void BM_MelvoDragStep(benchmark::State& state)
{
    bench::setThreads(state);
    MelvoScene& s = melvoScene();
    if (!s.editor->isBuilt()) {
        state.SkipWithError("no template from the boundaries");
        return;
    }
    Handler3D* h = s.editor->handle(30);
    const point a = h->getHandlerPoint(), b = a + point(0, 0, 1.0f);
    bool flip = false;
    for (auto _ : state) {
        h->setPos(flip ? a : b);
        flip = !flip;
        s.editor->updateHandler(30);
    }
    const Object3D* t = s.scene->getObjectByName(QStringLiteral("melvo_template"));
    state.counters["vertices"] = t ? double(t->getMesh()->vertices.size()) : 0.0;
}

// The loft through the three sections and its two subdivisions.
void BM_MelvoLoft(benchmark::State& state)
{
    bench::setThreads(state);
    MelvoScene& s = melvoScene();
    for (auto _ : state) {
        std::unique_ptr<Mesh> m(meshkernel::melvo::templateMesh(s.editor->sections(), false));
        benchmark::DoNotOptimize(m.get());
    }
}

// The distance map alone: one ray per template vertex.
void BM_MelvoDistanceMap(benchmark::State& state)
{
    bench::setThreads(state);
    MelvoScene& s = melvoScene();
    for (auto _ : state) s.editor->evalDistancesToRef(true);
}

// The loft's two subdivisions alone, on the band skinned through the sections.
const Mesh& melvoBand()
{
    static const Mesh* band = meshkernel::melvo::templateBand(melvoScene().editor->sections());
    return *band;
}

void BM_MelvoSubdivisions(benchmark::State& state)
{
    bench::setThreads(state);
    size_t faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto m = std::make_unique<Mesh>(melvoBand());
        state.ResumeTiming();
        meshkernel::subdiv(m.get(), 1);
        meshkernel::subdiv(m.get(), 1);
        faces = m->faces.size();
    }
    state.counters["facesIn"] = double(melvoBand().faces.size());
    state.counters["facesOut"] = double(faces);
}

#if VD_HAVE_OPENMESH
void BM_MelvoSubdivisionsOpenMesh(benchmark::State& state)
{
    size_t faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<bench::OMesh> om = bench::to_openmesh(melvoBand());
        OpenMesh::Subdivider::Uniform::LoopT<bench::OMesh> loop;
        state.ResumeTiming();
        loop(*om, 2);
        faces = om->n_faces();
    }
    state.counters["facesOut"] = double(faces);
}
#endif

#if VD_HAVE_CGAL
// The distance map's rays through CGAL's AABB tree: from each template vertex
// moved out by the offset along its normal, inwards, the nearest hit within
// twice the offset; the same colours as the editor's map.
void BM_MelvoDistanceMapCGAL(benchmark::State& state)
{
    using CK = CGAL::Simple_cartesian<double>;
    using Triangles = std::vector<CK::Triangle_3>;
    using Primitive = CGAL::AABB_triangle_primitive<CK, Triangles::const_iterator>;
    using Tree = CGAL::AABB_tree<CGAL::AABB_traits<CK, Primitive>>;
    bench::setThreads(state);
    MelvoScene& s = melvoScene();
    static const Triangles triangles = [&s] {
        Triangles t;
        for (const char* name : {"upper_internal", "lower_internal"}) {
            const Mesh* m = s.scene->getObjectByName(QLatin1String(name))->getMesh();
            for (const auto& f : m->faces) {
                const point &a = m->vertices[size_t(f[0])], &b = m->vertices[size_t(f[1])],
                            &c = m->vertices[size_t(f[2])];
                t.emplace_back(CK::Point_3(a[0], a[1], a[2]), CK::Point_3(b[0], b[1], b[2]),
                               CK::Point_3(c[0], c[1], c[2]));
            }
        }
        return t;
    }();
    static Tree* tree = [] {
        auto* t = new Tree(triangles.begin(), triangles.end());
        t->build();
        return t;
    }();
    Mesh* m = s.scene->getObjectByName(QStringLiteral("melvo_template"))->getMesh();
    m->need_normals(false);
    const int n = int(m->vertices.size());
    const double offset = 3.0;
    std::vector<char> red(size_t(n), 0);
    for (auto _ : state) {
#pragma omp parallel for schedule(static)
        for (int i = 0; i < n; ++i) {
            const point v = m->vertices[size_t(i)], nv = m->normals[size_t(i)];
            const CK::Point_3 from(v[0] + offset * nv[0], v[1] + offset * nv[1], v[2] + offset * nv[2]);
            const CK::Ray_3 ray(from, CK::Vector_3(-nv[0], -nv[1], -nv[2]));
            double f = std::numeric_limits<double>::max();
            if (const auto hit = tree->first_intersection(ray)) {
                if (const CK::Point_3* h = boost::get<CK::Point_3>(&hit->first)) {
                    const CK::Vector_3 d = *h - from;
                    if (d.squared_length() <= 4 * offset * offset)
                        f = -((h->x() - v[0]) * nv[0] + (h->z() - v[2]) * nv[2]);
                }
            }
            red[size_t(i)] = f > 0.0 && f < offset;
        }
        benchmark::DoNotOptimize(red.data());
    }
    state.counters["rays"] = double(n);
}
#endif

// The printable export: the framework joined with its supports and an arch of
// about 300k triangles closed with a base.
void BM_FrameExport(benchmark::State& state)
{
    bench::setThreads(state);
    auto scene = headlessScene();
    std::unique_ptr<Mesh> arch(testmesh::syntheticArch(1100, 140));
    for (point& v : arch->vertices) v = point(v[0], -v[2], v[1]);
    arch->need_normals(true);
    scene->setObject(arch.release(), QStringLiteral("upperArch"));
    EntityConstructor ec;
    Mesh* frame = ec.make_roundedbox(point(40, 4, 30), 0.5f, 4);
    Mesh* supports = ec.make_roundedbox(point(30, 2, 3), 0.5f, 4);
    meshkernel::trans(supports, point(0, 2.5f, 0));
    Object3D* f = scene->setObject(frame, QStringLiteral("frameWork"));
    Object3D* s = scene->setObject(supports, QStringLiteral("supports"));
    size_t faces = 0;
    for (auto _ : state) {
        WorkerExporter w;
        w.scene = scene.get();
        w.framework = f;
        w.supports = s;
        w.scheme = 0;
        w.outputPath = QStringLiteral("/tmp/unused.stl");
        w.exportArches = true;
        w.buildBases = true;
        w.exportOpposingArch = false;
        exporter(&w);
        faces = w.workingArch ? w.workingArch->faces.size() : 0;
        delete w.structure;
        delete w.workingArch;
        delete w.opposingArchMesh;
    }
    state.counters["archFaces"] = double(scene->getObjectByName(QStringLiteral("upperArch"))->getMesh()->faces.size());
    state.counters["basedFaces"] = double(faces);
}

}  // namespace

BENCHMARK(BM_MelvoDragStep)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MelvoLoft)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MelvoDistanceMap)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
#if VD_HAVE_CGAL
BENCHMARK(BM_MelvoDistanceMapCGAL)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
BENCHMARK(BM_MelvoSubdivisions)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
#if VD_HAVE_OPENMESH
BENCHMARK(BM_MelvoSubdivisionsOpenMesh)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
BENCHMARK(BM_FrameExport)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

int main(int argc, char** argv) { return bench::runSceneBenchmarks<QApplication>(argc, argv, false); }
