// The Melvo unloading steps on an arch of about 500k triangles (the arch of
// tooth templates, subdivided): one step of the band brush while the user drags
// it (the patch under the sphere painted, the faces around it, the selection
// shown again), and the two builds the user waits for: the thickened unloading
// areas of the preview and the internal models built when the bars step is
// left. Arg 0: OpenMP threads (0 = one per processor). Runs under a display or
// xvfb-run.
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchScene.h"
#include "Mesh.h"
#include "Object3D.h"
#include "TemplateArch.h"
#include "bandbrush.h"
#include "bandmaker.h"
#include "frameworkbuilders.h"
#include "subdiv.h"
#include "workerrecords.h"

using meshkernel::point;

namespace {

struct Arch {
    templatearch::SyntheticArch arch;
    std::unique_ptr<meshkernel::Mesh> mesh;  // about 500k triangles
    point buccal, lingual;
};

Arch& arch500k()
{
    static Arch* a = [] {
        auto* r = new Arch;
        r->arch = templatearch::buildArch(true);
        r->mesh = std::make_unique<meshkernel::Mesh>(*r->arch.mesh);
        while (r->mesh->faces.size() < 450000) meshkernel::subdiv(r->mesh.get(), 0);
        r->mesh->need_normals();
        templatearch::picksFor(r->arch, 16, r->buccal, r->lingual);
        return r;
    }();
    return *a;
}

// One drag step of the band brush at the radius the unloading page starts with
// (slider 200): the steps alternate between two picks 0.5 mm apart and between
// selecting and clearing, so that every step paints and refreshes the display.
void BM_BandBrushStep(benchmark::State& state)
{
    bench::setThreads(state);
    Arch& a = arch500k();
    Object3D object(new meshkernel::Mesh(*a.mesh), "upper_refined", "", 0.8f, 0.8f, 0.8f, true);
    BandBrush brush;
    brush.take(&object, false);
    brush.setRadiusForSlider(200);
    const point picks[2] = {a.buccal, a.buccal + point(0.5f, 0, 0)};
    int k = 0;
    for (auto _ : state) {
        const bool changed = brush.strokeStep(picks[k & 1], (k & 2) != 0);
        if (changed) brush.refreshDisplay(true);
        ++k;
    }
    state.counters["faces"] = double(a.mesh->faces.size());
    state.counters["radius_mm"] = double(brush.radius());
}

// The areas painted on the arch: a patch around a buccal and a lingual pick,
// made into bands as the step makes them (thickness 1 mm in their names).
struct Bands {
    std::unique_ptr<Object3D> model, principal, secondary;
};

Bands& bands()
{
    static Bands* b = [] {
        auto* r = new Bands;
        Arch& a = arch500k();
        r->model = std::make_unique<Object3D>(new meshkernel::Mesh(*a.mesh), "upperArch", "", 0.8f, 0.8f, 0.8f, true);
        BandBrush brush;
        brush.take(r->model.get(), false);
        brush.setRadiusForSlider(600);
        const point picks[2] = {a.buccal, a.lingual};
        for (int i = 0; i < 2; ++i) {
            brush.clearSelection(false);
            brush.endStroke();
            brush.strokeStep(picks[i], false);
            std::unique_ptr<meshkernel::Mesh> area(bandmaker::selectedArea(brush.mesh()));
            auto& out = i == 0 ? r->principal : r->secondary;
            out = std::make_unique<Object3D>(bandmaker::smoothedBand(area.get()), i == 0 ? "band_0_1" : "band_1_1", "",
                                             0.0f, 0.0f, 1.0f, true);
        }
        brush.clearSelection(false);
        return r;
    }();
    return *b;
}

// The preview of the unloading areas (range(1) = 1) or the internal model of the
// arch with its areas (range(1) = 0) at the default tessellation 0.2 mm.
void BM_MelvoBuild(benchmark::State& state)
{
    bench::setThreads(state);
    Bands& b = bands();
    const bool preview = state.range(1) != 0;
    size_t faces = 0;
    for (auto _ : state) {
        WorkerMakeMelvo w;
        w.cellSize = 0.2;
        w.upperAreas = {b.principal.get(), b.secondary.get()};
        if (preview) {
            workerMelvoUnloadedBands(&w);
        } else {
            w.upperModel = b.model.get();
            workerMelvoInternals(&w);
        }
        faces = w.upperResult ? w.upperResult->faces.size() : 0;
        delete w.upperResult;
        delete w.lowerResult;
    }
    state.counters["result_faces"] = double(faces);
}

}  // namespace

BENCHMARK(BM_BandBrushStep)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MelvoBuild)->Args({1, 1})->Args({0, 1})->Args({1, 0})->Args({0, 0})->Iterations(1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return bench::runSceneBenchmarks<QGuiApplication>(argc, argv, true); }
