// The expander and TAD steps on the arch of about 500k triangles of the scene
// benchmarks (the arch of tooth templates, subdivided), with the real step
// commands of an offscreen main window:
// - one drag step of the working expander's transversal handle, with the
//   collision test of its sub-boxes against the arch that every step runs;
// - the automatic placement of an expander (catalogue mesh and boxes, approach
//   toward the arch, the working expander with its collision set-up and handles);
// - one TAD identification (the region cut around the pick and the template
//   fits) on a scan body standing beside the arch;
// - the arch update around four TADs (supporters united, holers cut);
// - the ICP refinement of an additional model of about 300k triangles moved off
//   the arch, with its RMS distance, and the RMS measurement alone.
// Arg 0 of each: OpenMP threads (0 = one per processor). No drawing.
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <memory>

#include "BenchScene.h"
#include "Handler3D.h"
#include "HandlersManager.h"
#include "KDtree.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "MeshComponents.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "QuarnelTadsConstructor.h"
#include "TadGeometry.h"
#include "TemplateArch.h"
#include "steps/cmdrpepositioner/cmdrpepositioner.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "os_application.h"
#include "subdiv.h"
#include "steps/cmdtads/tadsjobs.h"
#include "wizard.h"

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

namespace {

using bench::setThreads;

// The subdivided arch of tooth templates (at least 450k faces), made once.
const Mesh& bigArch()
{
    static const Mesh* mesh = [] {
        templatearch::SyntheticArch a = templatearch::buildArch(true);
        auto* m = new Mesh(*a.mesh);
        while (m->faces.size() < 450000) meshkernel::subdiv(m, 0);
        m->need_normals(false);
        return m;
    }();
    return *mesh;
}

// The midpoint of the first molars, where the expander goes.
point molarMidpoint()
{
    static const point p = [] {
        templatearch::SyntheticArch a = templatearch::buildArch(true);
        return (a.centre.at(16) + a.centre.at(26)) * 0.5f;
    }();
    return p;
}

// A main window (never shown) whose wizard runs the expander scheme 0 on the
// big arch, the reference point between the first molars.
struct ExpanderWindow {
    std::unique_ptr<MainWindow> window;
    CustomOpenGLScene* scene = nullptr;
    CmdRPEPositioner* command = nullptr;

    ExpanderWindow()
    {
        window = std::make_unique<MainWindow>(OS_application::preferences());
        scene = window->getScene();
        scene->setSceneRect(0, 0, 1200, 900);
        scene->resize(1200, 900);
        Wizard* wizard = window->getWizard();
        wizard->setWizardSchemeSilently(0);
        Object3D* arch = scene->setObject(new Mesh(bigArch()), QStringLiteral("upperArch"));
        arch->getKdTree();
        point ref = molarMidpoint();
        scene->setMarker(&ref[0], 0.5f, QColor(Qt::green), QStringLiteral("expRefPts"));
        scene->fitAllView(true);
        scene->updateViewMatrices();
        command = dynamic_cast<CmdRPEPositioner*>(wizard->getCommand(2));
    }
};

void BM_ExpanderPlacement(benchmark::State& state)
{
    setThreads(state);
    ExpanderWindow w;
    if (!w.command) {
        state.SkipWithError("no expander step");
        return;
    }
    w.command->connectUI();  // the first placement, with its set-up
    for (auto _ : state) w.command->prePositioning(1, true);
    Object3D* working = w.command->getWorkingExpander();
    state.counters["expanderFaces"] = working ? double(working->getMesh()->faces.size()) : 0.0;
    state.counters["archFaces"] = double(bigArch().faces.size());
    w.command->disconnecUI();
}

void BM_ExpanderDragStep(benchmark::State& state)
{
    setThreads(state);
    ExpanderWindow w;
    if (!w.command) {
        state.SkipWithError("no expander step");
        return;
    }
    w.command->connectUI();
    Object3D* working = w.command->getWorkingExpander();
    Handler3D* h = w.command->getHandles()[0];
    HandlersManager* mgr = w.scene->getHandlersManager();
    if (!working || !h) {
        state.SkipWithError("no working expander");
        return;
    }
    mgr->updateMap();
    if (!mgr->pickPoint(w.scene->getVPPoint(h->getHandlerPoint()), true, false, true)) {
        state.SkipWithError("handle not picked");
        return;
    }
    auto pixel = [&w](point p) {
        const point v = w.scene->getVPPoint(p);
        return QPoint(int(v[0]), int(v[1]));
    };
    const point start = h->getHandlerPoint();
    const QPoint a = pixel(start + 1.5f * working->getMesh()->getXrefX()), b = pixel(start);
    bool flip = false;
    int collisions = 0, steps = 0;
    for (auto _ : state) {
        mgr->updateHandler(flip ? b : a, false);
        flip = !flip;
        collisions += working->getUniformColor() == QColor(Qt::red) ? 1 : 0;
        ++steps;
    }
    state.counters["collidingSteps"] = double(collisions) / double(std::max(1, steps));
    w.command->disconnecUI();
}

// A scan body standing beside the arch between the first molars, joined to
// the scan as scanned; its flat top is where the user double-clicks.
struct ScanWithBody {
    std::unique_ptr<Mesh> scan;
    std::unique_ptr<meshkernel::KDtree> tree;
    xform pose;
    ScanWithBody()
    {
        scan = std::make_unique<Mesh>(bigArch());
        const point at = molarMidpoint() + point(4.0f, 4.0f, 0.0f);
        pose = xform::translation(double(at[0]), double(at[1]), double(at[2])) * xform::rotation(0.15, 1.0, 0.0, 0.3);
        Mesh* body = QuarnelTadsConstructor::ScanBody();
        meshkernel::apply_xform(body, pose);
        meshkernel::catMeshes(scan.get(), body, true);  // takes the body
        scan->need_normals(false);
        tree = std::make_unique<meshkernel::KDtree>(scan->vertices);
    }
};

void BM_TadIdentification(benchmark::State& state)
{
    setThreads(state);
    static ScanWithBody s;
    const point pick = s.pose * point(0.0f, -5.8f, 0.0f);
    float residual = 0.0f;
    bool found = false;
    for (auto _ : state) {
        auto* record = new tads::WorkerTads;
        record->kind = 1;
        record->point = pick;
        record->psmMode = -1;
        const float* nearest = s.tree->closest_to_pt(&pick[0]);
        const int seed = int((nearest - &s.scan->vertices[0][0]) / 3);
        record->normal = s.scan->normals[size_t(seed)];
        record->source = tads::copyAroundPick(s.scan.get(), s.tree.get(), pick, seed, &record->seedVertex);
        tads::workerTads(record);
        residual = record->residual;
        found = record->result != nullptr;
        delete record;
    }
    state.counters["residual"] = double(residual);
    state.counters["identified"] = found ? 1.0 : 0.0;
}

void BM_ArchUpdateFourTads(benchmark::State& state)
{
    setThreads(state);
    const Mesh& arch = bigArch();
    templatearch::SyntheticArch a = templatearch::buildArch(true);
    std::vector<tads::TadFrame> frames;
    // On the palatal side of the premolars and first molars, the axes up into the palate.
    for (int key : {14, 24, 16, 26}) {
        const point c = a.centre.at(key);
        const point inward = meshkernel::normalized(point(-c[0], 0.0f, molarMidpoint()[2] - c[2]));
        frames.push_back({c + 4.0f * inward + point(0.0f, 3.0f, 0.0f), point(1, 0, 0), point(0, 1, 0)});
    }
    size_t faces = 0;
    QString problem;
    for (auto _ : state) {
        auto* record = new tads::WorkerPrepare;
        record->base = new Mesh(arch);
        record->screws = frames;
        tads::workerPrepare(record);
        faces = record->result ? record->result->faces.size() : 0;
        problem = record->problem;
        delete record;
    }
    state.counters["resultFaces"] = double(faces);
    if (faces == 0) state.SetLabel(problem.toStdString());
}

// The additional model: the arch subdivided to about 300k faces, moved off it
// by 0.4 mm and 1.5 degrees.
void BM_AdditionalModelIcp(benchmark::State& state)
{
    setThreads(state);
    static const Mesh* model = [] {
        templatearch::SyntheticArch a = templatearch::buildArch(true);
        auto* m = new Mesh(*a.mesh);
        while (m->faces.size() < 280000) meshkernel::subdiv(m, 0);
        return m;
    }();
    const Mesh& arch = bigArch();
    const xform off = xform::translation(0.3, -0.2, 0.2) * xform::rotation(0.026, 0.2, 1.0, 0.1);
    float rms = 0.0f;
    bool improved = false;
    for (auto _ : state) {
        auto* record = new tads::WorkerAdditionalRefAlign;
        record->fixed = new Mesh(arch);
        record->moving = new Mesh(*model);
        meshkernel::apply_xform(record->moving, off);
        tads::workerAdditionalRefAlign(record);
        rms = record->rms;
        improved = record->improved;
        delete record;
    }
    state.counters["rms"] = double(rms);
    state.counters["improved"] = improved ? 1.0 : 0.0;
    state.counters["modelFaces"] = double(model->faces.size());
}

void BM_AdditionalModelRms(benchmark::State& state)
{
    setThreads(state);
    static Mesh* model = [] {
        templatearch::SyntheticArch a = templatearch::buildArch(true);
        auto* m = new Mesh(*a.mesh);
        while (m->faces.size() < 280000) meshkernel::subdiv(m, 0);
        meshkernel::apply_xform(m, xform::translation(0.1, 0.0, 0.0));
        return m;
    }();
    static Mesh fixed(bigArch());
    static const meshkernel::KDtree tree(fixed.vertices);
    fixed.need_normals(false);
    float rms = 0.0f;
    for (auto _ : state) rms = meshkernel::distanceRMS(model, xform(), &fixed, &tree);
    state.counters["rms"] = double(rms);
}

}  // namespace

BENCHMARK(BM_ExpanderDragStep)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExpanderPlacement)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TadIdentification)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArchUpdateFourTads)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_AdditionalModelIcp)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_AdditionalModelRms)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QCoreApplication::setApplicationName(QStringLiteral("VistradaDesignerBench"));
    OS_application app(argc, argv, OS_application::StartMode::Light);
    meshkernel::Mesh::set_verbose(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
