// The interactive construction tools on the arch of about 500k triangles of the
// scene benchmarks (the arch of tooth templates, subdivided): one drag step of
// a 60 mm arm with its collision colouring, the conforming of an arm that runs
// through the teeth, one drag step of a 10-point swept bar with its tube, and
// one drag step of the face-mask positioner on a face of about 300k triangles
// (a move of the forehead support along the profile and a pad resize). Arg 0 of
// each: OpenMP threads (0 = one per processor). No drawing: runs headless.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchScene.h"
#include "Curve3D.h"
#include "Handler3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "SweptBarGeometry.h"
#include "TemplateArch.h"
#include "customopenglscene.h"
#include "tools/sccurve.h"
#include "tools/sceditablecurve.h"
#include "tools/scfacemask.h"
#include "subdiv.h"

using meshkernel::point;

namespace {

// The arch scene: the subdivided arch of tooth templates as the model.
struct ArchScene {
    std::unique_ptr<CustomOpenGLScene> scene;
    Object3D* arch = nullptr;
    point lo, hi;

    ArchScene()
    {
        static const meshkernel::Mesh* mesh = [] {
            templatearch::SyntheticArch a = templatearch::buildArch(true);
            auto* m = new meshkernel::Mesh(*a.mesh);
            while (m->faces.size() < 450000) meshkernel::subdiv(m, 0);
            return m;
        }();
        scene = std::make_unique<CustomOpenGLScene>(nullptr);
        scene->setSceneRect(0, 0, 1200, 900);
        scene->resize(1200, 900);
        arch = scene->setObject(new meshkernel::Mesh(*mesh), "upperArch");
        arch->getMesh()->need_bbox(true);
        lo = arch->getMesh()->bbox.min;
        hi = arch->getMesh()->bbox.max;
    }
    // n control points over 60 mm across the arch at the crowns' level (the
    // upper teeth point towards -y), dipping into the teeth in the middle.
    std::vector<point> arm(int n, float dip) const
    {
        const point c = (lo + hi) * 0.5f;
        std::vector<point> p;
        for (int i = 0; i < n; ++i) {
            const float t = float(i) / float(n - 1);
            const float bump = dip * std::sin(3.14159265f * t);
            p.emplace_back(c[0] - 30.0f + 60.0f * t, lo[1] + 3.0f + bump, c[2] + 0.3f * (hi[2] - lo[2]));
        }
        return p;
    }
};

// One drag step of the middle handle of a 6-point arm: the polyline rebuilt and
// coloured against the arch.
int collidingSamples(const scEditableCurve& tool)
{
    int red = 0;
    if (Curve3D* c = tool.getDisplayedCurve())
        for (int i = 0; i < c->getPointsCount(); ++i) red += c->getPointColorById(i) == point(1, 0, 0) ? 1 : 0;
    return red;
}

void BM_ArmDragStep(benchmark::State& state)
{
    bench::setThreads(state);
    ArchScene s;
    scEditableCurve tool("editor", true, s.arm(6, -2.0f), "arm_0", Qt::blue, 2.0f, 1.5f, 0.5f, s.arch, {},
                         s.scene.get(), true);
    Handler3D* h = tool.getHandlers()[1];
    const point a = h->getHandlerPoint(), b = a + point(0, -1.5f, 0);
    bool flip = false;
    for (auto _ : state) {
        h->setPos(flip ? a : b);
        flip = !flip;
        tool.updateHandler(2);
    }
    state.counters["samples"] = double(tool.getDisplayedCurve()->getPointsCount());
    state.counters["colliding"] = double(collidingSamples(tool));
}

// conformeCurve with every step on an arm whose middle runs through the teeth.
void BM_ConformArm(benchmark::State& state)
{
    bench::setThreads(state);
    ArchScene s;
    int points = 0, before = 0, after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto tool = std::make_unique<scEditableCurve>("editor", true, s.arm(6, -4.0f), "arm_0", Qt::blue, 2.0f, 1.5f,
                                                      0.5f, s.arch, std::vector<Object3D*>{}, s.scene.get(), true);
        before = collidingSamples(*tool);
        state.ResumeTiming();
        tool->conformeCurve(true, true, true, true, true, false);
        points = tool->getHandersPointsCount();
        after = collidingSamples(*tool);
    }
    state.counters["points"] = double(points);
    state.counters["colliding_before"] = double(before);
    state.counters["colliding_after"] = double(after);
}

// One drag step of a point of a 10-point swept bar: centre curve, outline and
// tube rebuilt.
void BM_SweptBarDragStep(benchmark::State& state)
{
    bench::setThreads(state);
    ArchScene s;
    std::vector<meshkernel::SweptSection> sections;
    for (int i = 0; i < 10; ++i) {
        const float x = -27.0f + 6.0f * float(i);
        sections.push_back({point(x, s.lo[1] - 6.0f, 0.15f * x * x / 10.0f), point(3, 0, 0), point(0, 1.5f, 0),
                            point(0, 0, 1.2f), point(0, -1.5f, 0), point(0, 0, -1.2f), 0.5f});
    }
    scCurve tool("bar", meshkernel::packSweptSections(sections), "bar_0", Qt::cyan, s.scene.get(), true, true, true,
                 false, false, true);
    Handler3D* h = tool.getPointHandler(4);
    const QString name = h->getName();
    const point a = h->getHandlerPoint(), b = a + point(0.5f, 0.5f, 0);
    bool flip = false;
    for (auto _ : state) {
        h->setPos(flip ? a : b);
        h->setXrefO(flip ? a : b);
        flip = !flip;
        tool.updateHandler(name);
    }
    state.counters["tube_faces"] = double(s.scene->getObjectByName("bar_0")->getMesh()->faces.size());
}

// A face looking toward +Z of about 300k triangles with the two reference markers.
struct FaceScene {
    std::unique_ptr<CustomOpenGLScene> scene;
    std::unique_ptr<scFaceMask> tool;

    FaceScene()
    {
        scene = std::make_unique<CustomOpenGLScene>(nullptr);
        auto* m = new meshkernel::Mesh;
        const int nx = 365, ny = 410;  // 2 * 365 * 410 = 299300 triangles
        const auto z = [](float x, float y) { return 100.0f - (x * x + y * y) / 160.0f; };
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i) {
                const float x = -73.0f + 0.4f * float(i), y = -100.0f + 0.4f * float(j);
                m->vertices.emplace_back(x, y, z(x, y));
            }
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const int a = j * (nx + 1) + i;
                m->faces.emplace_back(a, a + 1, a + nx + 2);
                m->faces.emplace_back(a, a + nx + 2, a + nx + 1);
            }
        scene->setObject(m, "face");
        const point front(0, 30, z(0, 30)), chin(0, -60, z(0, -60));
        scene->setMarker(front.data(), 0.5f, Qt::red, "refFrontPt");
        scene->setMarker(chin.data(), 0.5f, Qt::red, "refPogonionPt");
        tool = std::make_unique<scFaceMask>("facemask", Qt::white, 1.0f, scene.get());
    }
};

FaceScene& faceScene()
{
    static FaceScene* s = new FaceScene;
    return *s;
}

// range(1): 0 a move of the forehead support along the profile (the whole
// structure re-placed and checked), 1 a resize of its pad.
void BM_FaceMaskDragStep(benchmark::State& state)
{
    bench::setThreads(state);
    FaceScene& s = faceScene();
    const bool resize = state.range(1) != 0;
    Handler3D* h = resize ? s.tool->getWidthHandler(0) : s.tool->getPanHandler(0);
    const QString name = h->getName();
    const point a = h->getHandlerPoint();
    const point b = a + (resize ? s.tool->getPanHandler(0)->getXrefY() * 6.0f : point(0, 3, 0));
    bool flip = false;
    for (auto _ : state) {
        h->setPos(flip ? a : b);
        flip = !flip;
        s.tool->updateHandler(name);
    }
    state.counters["verdict"] = s.tool->lastVerdict() ? 1.0 : 0.0;
}

}  // namespace

BENCHMARK(BM_ArmDragStep)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConformArm)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SweptBarDragStep)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FaceMaskDragStep)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return bench::runSceneBenchmarks<QApplication>(argc, argv, false); }
