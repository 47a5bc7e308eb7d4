// Project files with two arches of about 500,000 triangles each: saving (the
// writer the save command runs on the thread pool), reopening (the reader, and
// the whole open command with the insertion into the scene), and the autosave,
// which runs on the GUI thread and blocks the window for its whole duration.
// Each is set beside the plain cost of writing or reading the same number of
// bytes, so the figures show what the format adds to the disk.
//
// Runs offscreen (no window is shown, no OpenGL is needed).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "BenchFiles.h"
#include "BenchMeshes.h"
#include "Mesh.h"
#include "Object3D.h"
#include "menu/cmdexportmodel.h"
#include "menu/cmdimportmodel.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "os_application.h"
#include "documents/projectfile.h"
#include "subdiv.h"

namespace {

// An arch stand-in: a geodesic sphere of about 125,000 triangles subdivided
// once by midpoints (about 500,000 triangles), shifted along x.
meshkernel::Mesh* archMesh(float shift)
{
    meshkernel::Mesh* mesh = bench::sphere_mesh(125000, 25.0f);
    meshkernel::subdiv(mesh, 0);
    for (auto& v : mesh->vertices) v[0] += shift;
    mesh->need_normals();
    return mesh;
}

// The project being saved: a window whose scene holds the two arches, and
// the bytes of its file.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
    QString path;
    qint64 bytes = 0;
    size_t triangles = 0;

    Fixture()
    {
        window = std::make_unique<MainWindow>(OS_application::preferences());
        CustomOpenGLScene* scene = window->getScene();
        for (auto [name, shift] : {std::pair{"upperArch", 0.0f}, std::pair{"lowerArch", 60.0f}}) {
            meshkernel::Mesh* mesh = archMesh(shift);
            triangles += mesh->faces.size();
            scene->setObject(mesh, QLatin1String(name));
        }
        path = dir.filePath(QStringLiteral("arches.vsp"));
        std::unique_ptr<WorkerDataEM> snapshot(snapshotOf(path));
        workervsp(snapshot.get());
        bytes = QFileInfo(path).size();
        window->updateDocumentState(path, false);
    }

    WorkerDataEM* snapshotOf(const QString& target) const
    {
        auto* snapshot = new WorkerDataEM;
        snapshot->path = target;
        snapshot->objects = window->getScene()->getAllObject(false);
        return snapshot;
    }
};

// Made on first use and destroyed by main before the application object: its
// window must not outlive the application.
std::unique_ptr<Fixture>& fixtureSlot()
{
    static std::unique_ptr<Fixture> f;
    return f;
}

Fixture& fixture()
{
    std::unique_ptr<Fixture>& f = fixtureSlot();
    if (!f) f = std::make_unique<Fixture>();
    return *f;
}

void counters(benchmark::State& state)
{
    const Fixture& f = fixture();
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes);
    state.counters["MB"] = double(f.bytes) / 1e6;
    state.counters["triangles"] = double(f.triangles);
}

// ---- saving ----

void BM_SaveProject(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString target = f.dir.filePath(QStringLiteral("save.vsp"));
    for (auto _ : state) {
        std::unique_ptr<WorkerDataEM> snapshot(f.snapshotOf(target));
        workervsp(snapshot.get());
        if (!snapshot->saved) state.SkipWithError("save failed");
    }
    counters(state);
}

// The same number of bytes written atomically (temporary file, flush to the
// disk, rename), as the project writer does.
void BM_WriteSameBytesAtomic(benchmark::State& state)
{
    Fixture& f = fixture();
    const QByteArray bytes(f.bytes, '\x5a');
    const QString target = f.dir.filePath(QStringLiteral("copy_atomic.bin"));
    for (auto _ : state) {
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            state.SkipWithError("write failed");
    }
    counters(state);
}

// The same number of bytes written into a plain file (no flush to the disk).
void BM_WriteSameBytesPlain(benchmark::State& state)
{
    Fixture& f = fixture();
    const QByteArray bytes(f.bytes, '\x5a');
    const QString target = f.dir.filePath(QStringLiteral("copy_plain.bin"));
    for (auto _ : state) {
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            state.SkipWithError("write failed");
    }
    counters(state);
}

// The file as bytes in memory only (what the writer assembles before writing).
void BM_AssembleProjectInMemory(benchmark::State& state)
{
    Fixture& f = fixture();
    std::unique_ptr<WorkerDataEM> snapshot(f.snapshotOf(QString()));
    for (auto _ : state) benchmark::DoNotOptimize(assembleProject(*snapshot));
    counters(state);
}

// ---- reopening ----

// Argument 1 ("cold") evicts the file from the page cache before every read,
// outside the timing.
void evictWhenCold(benchmark::State& state, const Fixture& f)
{
    if (state.range(0) == 0) return;
    state.PauseTiming();
    bench::evict_from_cache(f.path.toStdString());
    state.ResumeTiming();
}

void BM_ReadProject(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        evictWhenCold(state, f);
        WorkerDataIM* record = workervsp(f.path, QString());
        if (record->failed()) state.SkipWithError("read failed");
        state.PauseTiming();
        record->discardContents();
        delete record;
        state.ResumeTiming();
    }
    counters(state);
}

void BM_ReadSameBytes(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        evictWhenCold(state, f);
        QFile file(f.path);
        if (!file.open(QIODevice::ReadOnly)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(file.readAll());
    }
    counters(state);
}

// The whole open command on a fresh window: the read and the building of the
// shells (normals, KD-trees, octrees, buffer data) on the pool, then the
// completion slot on the GUI thread (listing the shells, the other entities, the
// wizard's signals). "gui_ms" is the part the GUI thread is blocked in the
// completion slot, "gui_max_ms" the longest of the runs.
void BM_ReopenThroughTheCommand(benchmark::State& state)
{
    Fixture& f = fixture();
    double guiMs = 0.0, guiMaxMs = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<MainWindow>(OS_application::preferences());
        CmdImportModel open(nullptr, nullptr, false, ENTITY_ANY, 0, window.get());
        state.ResumeTiming();
        open.import(f.path);
        // Wait for the job itself, then time the completion slot alone.
        while (QThreadPool::globalInstance()->activeThreadCount() > 0) QThread::yieldCurrentThread();
        QElapsedTimer gui;
        gui.start();
        while (open.getBusyCount() > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double ms = double(gui.nsecsElapsed()) / 1e6;
        guiMs += ms;
        guiMaxMs = std::max(guiMaxMs, ms);
        if (window->getScene()->getAllObject(false).size() != 2) state.SkipWithError("open failed");
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    counters(state);
    state.counters["gui_ms"] = guiMs / double(state.iterations());
    state.counters["gui_max_ms"] = guiMaxMs;
    state.counters["load1"] = bench::load_average();
}

// ---- autosave ----

// The autosave as the main window runs it: snapshot, assembly, write and
// commit, document state and recent list, all on the GUI thread. The time per
// iteration is how long the window is blocked.
void BM_AutosaveBlocksTheWindow(benchmark::State& state)
{
    Fixture& f = fixture();
    CmdExportModel save(nullptr, nullptr, false, ENTITY_ANY, 0, f.window.get());
    save.setDocOverwrite(true);
    for (auto _ : state) {
        state.PauseTiming();
        f.window->updateDocumentState(QString(), false);
        state.ResumeTiming();
        save.autosave();  // the time the window is blocked
        state.PauseTiming();
        // The write itself runs on the pool while the window goes on.
        QElapsedTimer waited;
        waited.start();
        while (CmdExportModel::isSaving() && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        state.ResumeTiming();
        if (f.window->isDocumentModified()) state.SkipWithError("autosave failed");
    }
    counters(state);
}

}  // namespace

BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteSameBytesAtomic)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteSameBytesPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AssembleProjectInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadProject)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadSameBytes)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReopenThroughTheCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_AutosaveBlocksTheWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    meshkernel::Mesh::set_verbose(false);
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
