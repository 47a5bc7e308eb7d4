// The band, arms and supports steps from their records: filling each step's
// record from the scene (against the 50 ms the step may take before its job
// starts), and the bands preview and the supports' final build started from the
// filled record, on one thread and on all cores, with a digest of the meshes
// (the same on every thread count). The design: a synthetic arch of about 500k
// triangles as refined, working and undercut-free arch of scheme 21, two band
// areas around its first molars' places, and a support bar between them. Runs
// offscreen (no drawing).
#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "BenchMeshes.h"
#include "Mesh.h"
#include "Object3D.h"
#include "SyntheticArch.h"
#include "customopenglscene.h"
#include "frameworkbuilders.h"
#include "frameworkrecord.h"
#include "mainwindow.h"
#include "os_application.h"
#include "wizard.h"

namespace {

using meshkernel::Mesh;
using meshkernel::point;

// Point on the crown of the synthetic arch (see tests/common/SyntheticArch.h).
point crown(double s, double lift = 0.0)
{
    const double a = 25.0, b = 20.0, height = 8.0;
    const double bump = 1.0 + 0.12 * std::sin(14.0 * s);
    return point(float(a * std::cos(s)), float(b * std::sin(s)), float(height * bump + lift));
}

Mesh* patch(const Mesh* m, const point& c, float radius)
{
    return bench::facesWhere(m, [&](int v) { return meshkernel::dist(m->vertices[size_t(v)], c) < radius; });
}

struct Fixture {
    std::unique_ptr<MainWindow> window;
    Wizard* wizard = nullptr;
    CustomOpenGLScene* scene = nullptr;
    size_t triangles = 0;

    Fixture()
    {
        window = std::make_unique<MainWindow>(OS_application::preferences());
        wizard = window->getWizard();
        scene = window->getScene();
        wizard->setWizardSchemeSilently(21);
        Mesh* arch = testmesh::syntheticArch(1250, 200);
        arch->need_normals(true);
        triangles = arch->faces.size();
        const bool upper = wizard->isUpperWorkingArch();
        Object3D* refined = scene->setObject(new Mesh(*arch), upper ? "upper_refined" : "lower_refined");
        scene->setObject(new Mesh(*arch), wizard->getWorkingUndercutFreeName());
        scene->setObject(arch, wizard->getWorkingArchName());
        int n = 0;
        for (double s : {0.35, 2.8}) {
            Mesh* area = patch(refined->getMesh(), crown(s), 4.0f);
            scene->setObject(new Mesh(*area), QStringLiteral("selection_%1").arg(n), false, true);
            Object3D* band = scene->setObject(area, QStringLiteral("band_%1").arg(n), false, false);
            if (band) band->setSavedInDocument(false);
            ++n;
        }
        std::vector<point> bar;
        for (int i = 0; i <= 120; ++i) bar.push_back(crown(0.5 + (2.65 - 0.5) * i / 120.0, 4.0));
        scene->setCurve(bar, QColor(Qt::gray), QStringLiteral("bar_0"), false);
    }

    frameworkrecord::Source source(int commandId)
    {
        return frameworkrecord::Source{*wizard->getCommand(commandId), *wizard, *scene, nullptr};
    }
};

std::unique_ptr<Fixture>& fixtureSlot()
{
    static std::unique_ptr<Fixture> f;
    return f;
}

Fixture& fixture()
{
    auto& f = fixtureSlot();
    if (!f) f = std::make_unique<Fixture>();
    return *f;
}

void threads(benchmark::State& state, int64_t arg)
{
    const int n = arg == 0 ? omp_get_num_procs() : int(arg);
    omp_set_num_threads(n);
    state.counters["threads"] = n;
}

// Argument: the step (3 bands, 5 arms, 6 supports).
void BM_FillRecord(benchmark::State& state)
{
    Fixture& f = fixture();
    const int step = int(state.range(0));
    size_t selections = 0;
    for (auto _ : state) {
        frameworkrecord::Source s = f.source(step);
        std::unique_ptr<WorkerMakeFramework> w(step == 3   ? frameworkrecord::bandsRecord(s)
                                               : step == 5 ? frameworkrecord::armsRecord(s)
                                                           : frameworkrecord::supportsRecord(s));
        selections = w->bandSelections.size() + w->barCurves.size();
    }
    state.counters["triangles"] = double(f.triangles);
    state.counters["bands_and_bars"] = double(selections);
}
BENCHMARK(BM_FillRecord)->Arg(3)->Arg(5)->Arg(6)->ArgName("step")->Unit(benchmark::kMillisecond)->UseRealTime();

// Arguments: build (0 the bands preview, 1 the supports' final build), threads.
void BM_BuildFromTheStep(benchmark::State& state)
{
    Fixture& f = fixture();
    threads(state, state.range(1));
    const bool final = state.range(0) == 1;
    double digest = 0, faces = 0;
    for (auto _ : state) {
        frameworkrecord::Source s = f.source(final ? 6 : 3);
        std::unique_ptr<WorkerMakeFramework> w(final ? frameworkrecord::supportsRecord(s)
                                                     : frameworkrecord::bandsRecord(s));
        if (final)
            frameworkrecord::supportsBuilder(21)(w.get());
        else
            workerFrameWorkBands(w.get());
        digest = bench::meshDigest({w->frameWork, w->supports});
        faces = double((w->frameWork ? w->frameWork->faces.size() : 0) + (w->supports ? w->supports->faces.size() : 0));
        delete w->frameWork;
        delete w->supports;
    }
    state.counters["faces_out"] = faces;
    state.counters["mesh_digest"] = digest;
    state.counters["triangles"] = double(f.triangles);
    omp_set_num_threads(omp_get_num_procs());
}
BENCHMARK(BM_BuildFromTheStep)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->ArgNames({"final", "threads"})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Mesh::set_verbose(false);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QCoreApplication::setApplicationName(QStringLiteral("VistradaDesignerBench"));
    OS_application app(argc, argv, OS_application::StartMode::Light);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixtureSlot().reset();
    return 0;
}
