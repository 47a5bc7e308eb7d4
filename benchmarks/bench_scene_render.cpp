// Frame time of a scene with two arch-sized solids of 500k triangles each, drawn
// with the position-normal program after the background gradient, in both OpenGL
// profiles. Every iteration ends with glFinish, so the figure is the whole frame.
// Runs under a display or xvfb-run (LIBGL_ALWAYS_SOFTWARE=1 for Mesa's software
// renderer); without an OpenGL context the benchmarks are skipped.
#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <benchmark/benchmark.h>
#include <memory>

#include "BenchMeshes.h"
#include "BenchScene.h"
#include "GLTestContext.h"
#include "Object3D.h"
#include "glwidget.h"

namespace {

constexpr int kWidth = 1280, kHeight = 800;

struct Scene {
    std::unique_ptr<GLTestContext> gl;
    std::unique_ptr<glWidget> widget;
    std::vector<std::unique_ptr<Object3D>> shells;
    QMatrix4x4 projection, modelView;
};

const meshkernel::Mesh& solid500k()
{
    // About 25 mm across, like a dental arch model.
    static std::unique_ptr<meshkernel::Mesh> m(bench::sphere_mesh(500000, 12.5f));
    return *m;
}

std::unique_ptr<Scene> makeScene(GLProfile profile)
{
    auto s = std::make_unique<Scene>();
    s->gl = std::make_unique<GLTestContext>(profile);
    if (!s->gl->ok()) return s;
    s->widget = std::make_unique<glWidget>();
    s->widget->initShaders();
    const float dx[2] = {-14.0f, 14.0f};
    for (float x : dx) {
        auto* m = new meshkernel::Mesh(solid500k());
        for (auto& v : m->vertices) v[0] += x;
        m->bsphere.valid = false;
        m->bbox.valid = false;
        s->shells.push_back(std::make_unique<Object3D>(m, "arch", "", 0.9f, 0.85f, 0.75f, true));
    }
    const float aspect = float(kWidth) / kHeight;
    s->projection.ortho(-30.0f * aspect, 30.0f * aspect, -30.0f, 30.0f, -1000.0f, 1000.0f);
    s->modelView.rotate(-60.0f, 1.0f, 0.0f, 0.0f);
    s->modelView.rotate(20.0f, 0.0f, 0.0f, 1.0f);
    return s;
}

void drawFrame(Scene& s)
{
    QOpenGLFunctions* f = s.gl->context()->functions();
    s.gl->beginFrame(kWidth, kHeight);
    s.widget->bindVertexArray();
    s.widget->drawBackGround(QColor(241, 241, 241), QColor(241, 241, 241));
    const QMatrix4x4 mvp = s.projection * s.modelView;
    const QGenericMatrix<3, 3, float> normal = s.modelView.normalMatrix();
    for (auto& o : s.shells) {
        QOpenGLShaderProgram* p =
            s.widget->bindProgram(VN, mvp, true, s.modelView, normal, true, QVector3D(), QVector3D(), 1024.0f);
        o->drawGeometry(p, 0);
        s.widget->releaseProgram(VN);
    }
    f->glFinish();
}

void BM_RenderTwoArches(benchmark::State& state)
{
    const GLProfile profile = state.range(0) == 0 ? GLProfile::Core33 : GLProfile::Compat21;
    std::unique_ptr<Scene> s = makeScene(profile);
    if (!s->gl->ok()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    drawFrame(*s);  // first frame uploads the buffers
    for (auto _ : state) drawFrame(*s);
    size_t faces = 0;
    for (auto& o : s->shells) faces += size_t(o->triangleIndexCount / 3);
    state.counters["triangles"] = double(faces);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(s->gl->context()->format().profile() == QSurfaceFormat::CoreProfile ? "core" : "compatibility");
    s->gl->makeCurrent();
    s->shells.clear();
    s->widget.reset();
}

}  // namespace

BENCHMARK(BM_RenderTwoArches)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

int main(int argc, char** argv) { return bench::runSceneBenchmarks<QApplication>(argc, argv); }
