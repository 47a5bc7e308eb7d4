// Picking and view rotation on a scene with two arch-sized solids of 500k
// triangles each (about 25 mm across, side by side):
// - BM_Pick: latency of one pick as a double click runs it (ray through a view
//   pixel, every visible opaque shell searched through its octree, the signals
//   emitted), for a hit and a miss, the shells with a curve, and the active
//   shell alone; front view and an oblique view. No OpenGL needed.
// - BM_RotateFrame: one trackball step of a left drag on a shown view followed by
//   the complete repaint of the view, finished on the GPU: the frame time while
//   the user turns the view. Needs a display (xvfb-run; LIBGL_ALWAYS_SOFTWARE=1
//   for Mesa's software renderer); skipped without an OpenGL context.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

#include "BenchMeshes.h"
#include "GLTestContext.h"
#include "Object3D.h"
#include "customgraphicsview.h"
#include "customopenglscene.h"
#include "glwidget.h"

namespace {

constexpr int kWidth = 1280, kHeight = 800;

const meshkernel::Mesh& solid500k()
{
    static std::unique_ptr<meshkernel::Mesh> m(bench::sphere_mesh(500000, 12.5f));
    return *m;
}

// Adds the two arches (x = -14 and +14) and a curve across the right one.
void fillScene(CustomOpenGLScene& scene)
{
    for (float dx : {-14.0f, 14.0f}) {
        auto* m = new meshkernel::Mesh(solid500k());
        for (auto& v : m->vertices) v[0] += dx;
        m->bsphere.valid = false;
        m->bbox.valid = false;
        scene.setObject(m, dx < 0.0f ? "lowerArch" : "upperArch");
    }
    std::vector<meshkernel::point> pts;
    for (int i = 0; i <= 2000; ++i) {
        const double a = 3.14159265358979 * i / 2000.0;
        pts.emplace_back(float(14.0 + 12.0 * std::cos(a)), float(12.0 * std::sin(a)), 13.0f);
    }
    scene.setCurve(std::move(pts), QColor(Qt::red), "margin", false);
}

QPoint pixelOf(CustomOpenGLScene& scene, meshkernel::point p)
{
    scene.updateViewMatrices();
    const meshkernel::point v = scene.getVPPoint(p);
    return QPoint(int(std::lround(v[0])), int(std::lround(v[1])));
}

// range(0): 0 shell hit, 1 miss (beside both), 2 shells and curve (hit on the
// curve), 3 active shell alone. range(1): 0 front view, 1 oblique view.
void BM_Pick(benchmark::State& state)
{
    CustomOpenGLScene scene(nullptr);
    scene.setSceneRect(0, 0, kWidth, kHeight);
    scene.resize(kWidth, kHeight);
    fillScene(scene);
    scene.fitAllView(true);
    if (state.range(1) == 1) scene.updateViewDirection(0.4, 0.7, -0.3);

    int signalsSeen = 0;
    QObject::connect(&scene, &CustomOpenGLScene::pointPickedOnObject,
                     [&](meshkernel::point, int, const QString&) { ++signalsSeen; });
    QObject::connect(&scene, &CustomOpenGLScene::pointPickedOnCurve,
                     [&](meshkernel::point, const QString&) { ++signalsSeen; });

    const int mode = int(state.range(0));
    QPoint at = pixelOf(scene, meshkernel::point(14.0f + 3.0f, 2.0f, 12.0f));  // on the right arch
    if (mode == 1) at = QPoint(kWidth / 2, 5);                                 // between and above them
    if (mode == 2) at = pixelOf(scene, meshkernel::point(14.0f, 12.0f, 13.0f));  // on the curve's top
    scene.setActiveMeshPicking(true);
    scene.setActiveCurvePicking(mode == 2);
    scene.setActiveMesh("upperArch");

    for (auto _ : state) {
        switch (mode) {
        case 0:
        case 1: scene.pickMesh(at); break;
        case 2: scene.pickMeshAndCurve(at); break;
        default: scene.pickPoint(at); break;
        }
    }
    const bool expectHit = mode != 1;
    if ((signalsSeen > 0) != expectHit) state.SkipWithError("the pick did not find what it should");
    static const char* names[] = {"shell hit", "miss", "with curve", "active shell"};
    state.SetLabel(std::string(names[mode]) + (state.range(1) ? ", oblique" : ", front"));
}

// The shown view of the rotation frames, made once (building the shells' search
// structures takes seconds) and destroyed by main before the application.
std::unique_ptr<CustomGraphicsView>& sharedView()
{
    static std::unique_ptr<CustomGraphicsView> view;
    return view;
}

// The shown view; null without a display or context.
CustomGraphicsView* rotationView()
{
    std::unique_ptr<CustomGraphicsView>& view = sharedView();
    static bool tried = false;
    if (tried) return view.get();
    tried = true;
    if (!GLTestContext(GLProfile::Core33).ok()) return nullptr;
    view = std::make_unique<CustomGraphicsView>();
    view->resize(kWidth, kHeight);
    view->show();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000 && !(view->getGLWidget()->isValid() && view->getGLWidget()->isInitialised()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!view->getGLWidget()->isValid()) {
        view.reset();
        return nullptr;
    }
    fillScene(*view->getOpenGLScene());
    view->getOpenGLScene()->fitAllView(false);
    return view.get();
}

void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton b, Qt::MouseButtons bs)
{
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), b, bs, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void BM_RotateFrame(benchmark::State& state)
{
    CustomGraphicsView* view = rotationView();
    if (view == nullptr) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    QWidget* vp = view->viewport();
    glWidget* gl = view->getGLWidget();
    // A frame is done when the widget has been composed onto the window; the
    // GPU is then finished too.
    int frames = 0;
    const QMetaObject::Connection counting = QObject::connect(gl, &QOpenGLWidget::frameSwapped, [&] { ++frames; });
    auto paintFrame = [&] {
        const int before = frames;
        view->getOpenGLScene()->update();
        QElapsedTimer t;
        t.start();
        while (frames == before && t.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        gl->makeCurrent();
        gl->context()->functions()->glFinish();
        return frames != before;
    };
    if (!paintFrame()) {  // the first frame uploads the buffers
        state.SkipWithError("the view does not paint");
        QObject::disconnect(counting);
        return;
    }

    const QPoint start(kWidth / 2, kHeight / 2);
    sendMouse(vp, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        // Back and forth by 12 pixels: a steady turn without drifting away.
        const QPoint to = start + QPoint((step++ & 1) ? 0 : 12, 0);
        sendMouse(vp, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        paintFrame();
    }
    QObject::disconnect(counting);
    sendMouse(vp, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(QString("%1 %2.%3")
                       .arg(gl->format().profile() == QSurfaceFormat::CoreProfile ? "core" : "compatibility")
                       .arg(gl->format().majorVersion())
                       .arg(gl->format().minorVersion())
                       .toStdString());
}

}  // namespace

BENCHMARK(BM_Pick)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_RotateFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    meshkernel::Mesh::set_verbose(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sharedView().reset();
    return 0;
}
