// One step of a handle drag on a 500k-triangle object, as the scene's mouse
// handler runs it: HandlersManager::updateHandler turns the pointer position into
// a transform and hands it to the object, which moves only its vertex buffer and
// frame (no mesh rebuild). Also the hover pick, which runs on every mouse move.
// Runs under a display or xvfb-run; without an OpenGL context the upload variant
// is skipped.
#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <benchmark/benchmark.h>
#include <omp.h>

#include <memory>

#include "BenchMeshes.h"
#include "BenchScene.h"
#include "GLTestContext.h"
#include "Handler3D.h"
#include "HandlersManager.h"
#include "Object3D.h"
#include "customopenglscene.h"

namespace {

using bench::finishGL;
using bench::setThreads;

// A scene looking along -Z with a 500k-triangle sphere (radius 10) carrying the
// handles the commands give an object.
struct DragScene {
    std::unique_ptr<CustomOpenGLScene> scene;
    Object3D* object = nullptr;
    HandlersManager* mgr = nullptr;

    DragScene()
    {
        scene = std::make_unique<CustomOpenGLScene>(nullptr);
        scene->setSceneRect(0, 0, 1200, 900);
        scene->resize(1200, 900);
        scene->fitAllView(true);
        scene->setZoomIn(0.05f);
        scene->updateViewMatrices();
        object = scene->setObject(bench::sphere_mesh(500000), "arch");
        object->getMesh()->need_bsphere();
        for (HANDLERTYPE k : {VIEWPAN, ROTXY, ROTYZ, ROTZX, TRNX, TRNY, TRNZ}) scene->setObjectHandler(object, k, true);
        mgr = scene->getHandlersManager();
    }
    QPoint pixel(meshkernel::point p) const
    {
        const meshkernel::point v = scene->getVPPoint(p);
        return QPoint(int(v[0]), int(v[1]));
    }
    // Presses on the handle of that kind; false when it cannot be picked.
    Handler3D* press(HANDLERTYPE kind)
    {
        for (Handler3D* h : mgr->getObjectHandlers(object))
            if (h->getHandlerType() == kind) {
                mgr->updateMap();
                return mgr->pickPoint(scene->getVPPoint(h->getHandlerPoint()), true, false, true) ? h : nullptr;
            }
        return nullptr;
    }
};

// Translation along X, the pointer going back and forth between two pixels.
// range(1): also upload the moved vertex buffer, as the next frame does.
void BM_TranslationStep(benchmark::State& state)
{
    setThreads(state);
    const bool upload = state.range(1) != 0;
    if (upload && !bench::useSharedContext(state)) return;
    DragScene s;
    if (upload && !s.object->vertexBuffer.bind()) {
        state.SkipWithError("bind failed");
        return;
    }
    Handler3D* h = s.press(TRNX);
    if (!h) {
        state.SkipWithError("handle not picked");
        return;
    }
    const meshkernel::point start = h->getHandlerPoint();
    const QPoint a = s.pixel(start + meshkernel::point(2, 0, 0)), b = s.pixel(start);
    const int trianglesBefore = s.object->triangleBuffer.uploads();
    bool flip = false;
    for (auto _ : state) {
        s.mgr->updateHandler(flip ? b : a, false);
        flip = !flip;
        if (upload) {
            s.object->vertexBuffer.bind();
            s.object->vertexBuffer.release();
            finishGL();
        }
    }
    state.counters["vertices"] = double(s.object->vertexCount);
    state.counters["faces"] = double(s.object->getMesh()->faces.size());
    state.counters["indexUploads"] = double(s.object->triangleBuffer.uploads() - trianglesBefore);
}

// Rotation in the handle's plane (ROTXY), the pointer swinging on the circle.
void BM_RotationStep(benchmark::State& state)
{
    setThreads(state);
    DragScene s;
    Handler3D* h = s.press(ROTXY);
    if (!h) {
        state.SkipWithError("handle not picked");
        return;
    }
    const meshkernel::point c = h->getCenter(), arm = h->getHandlerPoint() - c;
    const QPoint a = s.pixel(c + meshkernel::xform::rotation(0.2, 0, 0, 1) * arm), b = s.pixel(c + arm);
    bool flip = false;
    for (auto _ : state) {
        s.mgr->updateHandler(flip ? b : a, false);
        flip = !flip;
    }
}

// The hover pick the scene runs on every mouse move without a button.
void BM_HoverPick(benchmark::State& state)
{
    DragScene s;
    s.mgr->updateMap();
    const meshkernel::point p = s.scene->getVPPoint(s.mgr->getObjectHandlers(s.object).first()->getHandlerPoint());
    for (auto _ : state) benchmark::DoNotOptimize(s.mgr->pickPoint(p, false, false, true));
}

}  // namespace

BENCHMARK(BM_TranslationStep)->Apply(bench::threadsAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RotationStep)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HoverPick)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return bench::runSceneBenchmarks<QApplication>(argc, argv, true); }
