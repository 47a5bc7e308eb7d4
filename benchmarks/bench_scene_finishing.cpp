// The finishing steps on large models. A drag step of the Melvo shape editor
// with the distance map on, the 500k-triangle arch of the scene benchmarks as
// both internal models: in full, and its two parts (the loft with its two
// subdivisions; the map's rays). The framework export (structure joined with
// the supports, the arch closed with a base) with a working arch of about 300k
// triangles. Arg 0 of each: OpenMP threads (0 = one per processor). Headless.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <cmath>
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
#include "scMelvoEditor.h"
#include "subdiv.h"
#include "workerexporter.h"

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
BENCHMARK(BM_FrameExport)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

int main(int argc, char** argv) { return bench::runSceneBenchmarks<QApplication>(argc, argv, false); }
