// The interactive steps of the model preparation on an arch of about 500k
// triangles (the arch of tooth templates, subdivided): one add/remove brush step
// with its partial write into the GPU vertex buffer (and its upload), the stroke
// end that rebuilds the mesh's derived data, the margin-line re-trace after a
// handle move (on the neighbourhood of the handles, beside the same trace on the
// whole arch) and the identification of one tooth. Arg 0 of each: OpenMP threads
// (0 = one per processor). Runs under a display or xvfb-run.
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchScene.h"
#include "KDtree.h"
#include "Object3D.h"
#include "TemplateArch.h"
#include "TeethTemplates.h"
#include "steps/cmdlocalchanges/sculptbrush.h"
#include "shared.h"
#include "subdiv.h"
#include "toothsegmentation.h"

using meshkernel::point;

namespace {

struct Arch {
    templatearch::SyntheticArch arch;
    std::unique_ptr<meshkernel::Mesh> mesh;  // subdivided to about 500k triangles
    std::unique_ptr<meshkernel::KDtree> tree;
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
        r->tree = std::make_unique<meshkernel::KDtree>(r->mesh->vertices);
        templatearch::picksFor(r->arch, 16, r->buccal, r->lingual);
        return r;
    }();
    return *a;
}

// One pick of the add/remove brush (radius 1.5 mm, the slider's maximum) and its
// write into the vertex buffer; range(1): with the upload of the written range.
void BM_BrushStep(benchmark::State& state)
{
    bench::setThreads(state);
    const bool upload = state.range(1) != 0;
    if (upload && !bench::useSharedContext(state)) return;
    Arch& a = arch500k();
    Object3D object(new meshkernel::Mesh(*a.mesh), "upperArch", "", 0.8f, 0.8f, 0.8f, true);
    if (upload && !object.vertexBuffer.bind()) {
        state.SkipWithError("bind failed");
        return;
    }
    object.vertexBuffer.release();
    sculptbrush::SculptData data;
    data.prepare(object.getMesh());
    data.radius2 = 1.5f * 1.5f;
    data.displacement = 0.01f;
    std::vector<int> region;
    const point pick = a.buccal;
    bench::finishGL();
    for (auto _ : state) {
        data.addRemove(*object.getKdTree(), pick, region);
        object.updatePartialGeomMeshBySelection(region, data.positions, data.normals);
        if (upload) {
            object.vertexBuffer.bind();
            object.vertexBuffer.release();
            bench::finishGL();
        }
    }
    state.counters["faces"] = double(a.mesh->faces.size());
    state.counters["region"] = double(region.size());
}

// The end of a stroke: the touched vertices listed for undo and the mesh taken
// back from the buffer with its normals, bounds, KD-tree and octree rebuilt.
void BM_StrokeEnd(benchmark::State& state)
{
    bench::setThreads(state);
    Arch& a = arch500k();
    Object3D object(new meshkernel::Mesh(*a.mesh), "upperArch", "", 0.8f, 0.8f, 0.8f, true);
    sculptbrush::SculptData data;
    data.prepare(object.getMesh());
    data.radius2 = 1.5f * 1.5f;
    data.displacement = 0.01f;
    std::vector<int> region, indices;
    std::vector<point> positions, normals;
    for (auto _ : state) {
        state.PauseTiming();
        data.addRemove(*object.getKdTree(), a.buccal, region);
        object.updatePartialGeomMeshBySelection(region, data.positions, data.normals);
        state.ResumeTiming();
        data.takeTouched(indices, positions, normals);
        object.restoreMeshFormGeometry(false);
    }
    state.counters["faces"] = double(a.mesh->faces.size());
}

// Handles of the identified tooth 16, one of them moved.
std::vector<point> movedHandles(Arch& a, TeethTemplates& templates)
{
    std::vector<point> margin;
    templates.identifyTooth(1, 6, a.buccal, a.lingual, margin, point(), point());
    std::vector<point> handles = toothsegmentation::marginHandlePositions(templates.getMarginLine());
    if (handles.size() >= 4) handles[3] += a.arch.outward.at(16) * 0.3f;
    return handles;
}

// Re-trace after a handle move: range(1) 0 on the handles' neighbourhood (what
// the editor does), 1 the same loop traced on the whole arch.
void BM_MarginRetrace(benchmark::State& state)
{
    bench::setThreads(state);
    Arch& a = arch500k();
    TeethTemplates templates(a.mesh.get(), a.tree.get(), nullptr, nullptr, point(0, 1, 0));
    const std::vector<point> handles = movedHandles(a, templates);
    if (handles.size() < 14) {
        state.SkipWithError("fewer than 14 handles");
        return;
    }
    const bool whole = state.range(1) != 0;
    std::vector<point> line;
    for (auto _ : state) {
        if (whole) {
            // A fresh copy each time: the tracer's curvature table is part of the work.
            state.PauseTiming();
            meshkernel::Mesh copy(*a.mesh);
            state.ResumeTiming();
            std::vector<int> through, loop;
            for (int k = 0; k < 14; ++k) through.push_back(a.tree->closest_to_pt_idx(handles[size_t(k)].data(), 0.0f));
            meshkernel::traceVertexLoop(&copy, through, line, loop, point(0, 1, 0));
        } else {
            toothsegmentation::retraceMarginLine(a.mesh.get(), a.tree.get(), handles, line);
        }
        benchmark::DoNotOptimize(line.data());
    }
    state.counters["points"] = double(line.size());
}

// Identification of one tooth (16) from its two picks.
void BM_IdentifyTooth(benchmark::State& state)
{
    bench::setThreads(state);
    Arch& a = arch500k();
    TeethTemplates templates(a.mesh.get(), a.tree.get(), nullptr, nullptr, point(0, 1, 0));
    bool ok = false;
    for (auto _ : state) {
        std::vector<point> margin;
        ok = templates.identifyTooth(1, 6, a.buccal, a.lingual, margin, point(), point());
    }
    state.counters["identified"] = ok ? 1.0 : 0.0;
}

}  // namespace

BENCHMARK(BM_BrushStep)->Apply(bench::threadsAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StrokeEnd)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MarginRetrace)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IdentifyTooth)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return bench::runSceneBenchmarks<QGuiApplication>(argc, argv, true); }
