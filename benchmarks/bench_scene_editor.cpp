// The model editor on a 500k-triangle arch-sized surface (a wavy height field of
// 0.1 mm cells, about the density of a dental scan): one step of each brush as a
// mouse move makes it, including its write into the object's buffers and their
// upload, against the 16 ms of a frame; the end of a smoothing stroke (the one
// full update per stroke); and the healing run on a copy of the mesh. Runs under
// a display or xvfb-run (the upload needs an OpenGL context).
#include <QApplication>
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchMeshes.h"
#include "BenchScene.h"
#include "KDtree.h"
#include "Object3D.h"
#include "cleaner.h"
#include "subdiv.h"
#include "menu/editorbrush.h"
#include "menu/editorworkers.h"

namespace {

using bench::finishGL;
using bench::setThreads;
using meshkernel::Mesh;
using meshkernel::point;

// The arch: the synthetic surface, or with VD_BENCH_ARCH naming a scan file, that
// scan subdivided until it has at least 450k triangles.
const Mesh& arch500k()
{
    static std::unique_ptr<Mesh> m([] {
        const char* path = std::getenv("VD_BENCH_ARCH");
        if (path && *path) {
            Mesh* scan = Mesh::read(path);
            while (scan && scan->faces.size() < 450000 && meshkernel::subdiv(scan, 0)) {}
            if (scan) return scan;
        }
        return bench::wavy_grid_mesh(500000, 0.1f);
    }());
    return *m;
}

// The brush path: from one surface vertex to another across the model, one vertex
// of the path per step.
point brushPoint(const Mesh& mesh, size_t step)
{
    const size_t n = mesh.vertices.size();
    return mesh.vertices[(n / 3 + (step % 200) * (n / 600)) % n];
}

// An object of the arch with its buffers on the GPU (range 1: the upload counted).
std::unique_ptr<Object3D> makeObject(benchmark::State& state, bool upload)
{
    auto o = std::make_unique<Object3D>(new Mesh(arch500k()), "arch", "", 0.8f, 0.8f, 0.8f, true);
    if (upload) {
        o->vertexBuffer.bind();
        o->vertexBuffer.release();
        o->selectedTriangleBuffer.bind();
        o->selectedTriangleBuffer.release();
        finishGL();
    }
    o->getMesh()->need_neighbors(true);
    o->getMesh()->need_adjacentfaces(true);
    o->getMesh()->need_normals(false);
    state.counters["faces"] = double(o->getMesh()->faces.size());
    return o;
}

// One pick of the smoothing brush (2 mm, 0.045, 5 passes): seed, connected patch,
// passes, partial write of the patch into the vertex buffer (and its upload).
void BM_SmoothBrushStep(benchmark::State& state)
{
    setThreads(state);
    const bool upload = state.range(1) != 0;
    if (upload && !bench::useSharedContext(state)) return;
    std::unique_ptr<Object3D> o = makeObject(state, upload);
    Mesh* mesh = o->getMesh();
    std::vector<point> positions = mesh->vertices, normals = mesh->normals;
    editorbrush::Scratch scratch;
    std::vector<int> region;
    meshkernel::KDtree* tree = o->getKdTree();
    size_t step = 0, patch = 0;
    for (auto _ : state) {
        const point p = brushPoint(*mesh, step++);
        const int seed = tree->closest_to_pt_idx(p, 4.0f);
        editorbrush::regionInSphere(*mesh, positions, seed, p, 4.0f, scratch, region);
        editorbrush::smoothRegion(*mesh, positions, region, 0.045f, 5, scratch);
        o->updatePartialGeomMeshBySelection(region, positions, normals);
        if (upload) {
            o->vertexBuffer.bind();
            o->vertexBuffer.release();
            finishGL();
        }
        patch += region.size();
    }
    state.counters["patchVertices"] = double(patch) / double(std::max<size_t>(step, 1));
}

// The end of a smoothing stroke: the mesh takes the moved positions and the object
// rebuilds its bounds, search trees and buffers once.
void BM_SmoothStrokeEnd(benchmark::State& state)
{
    setThreads(state);
    std::unique_ptr<Object3D> o = makeObject(state, false);
    for (auto _ : state) {
        o->getMesh()->need_bsphere(true);
        o->forceMeshUpdate(false, nullptr, false);
    }
}

// One pick of the face deletion brush in connected mode (2 mm): seed, connected
// patch, vertex bits, faces around the changed vertices, the selection drawing
// (and its upload).
void BM_FaceBrushStep(benchmark::State& state)
{
    setThreads(state);
    const bool upload = state.range(1) != 0;
    if (upload && !bench::useSharedContext(state)) return;
    std::unique_ptr<Object3D> o = makeObject(state, upload);
    Mesh* mesh = o->getMesh();
    mesh->need_SelectionFlags();
    editorbrush::Scratch scratch;
    std::vector<int> region, changed;
    meshkernel::KDtree* tree = o->getKdTree();
    size_t step = 0;
    for (auto _ : state) {
        const point p = brushPoint(*mesh, step++);
        const int seed = tree->closest_to_pt_idx(p, 4.0f);
        editorbrush::regionInSphere(*mesh, mesh->vertices, seed, p, 4.0f, scratch, region);
        changed.clear();
        // Alternate select and deselect so that every step changes bits.
        editorbrush::paintVertices(*mesh, region, (step / 200) % 2 == 0, changed);
        editorbrush::refreshFacesAround(*mesh, changed);
        o->updateMeshSelection(false, false);
        if (upload) {
            o->vertexBuffer.bind();
            o->vertexBuffer.release();
            o->triangleBuffer.bind();
            o->triangleBuffer.release();
            o->selectedTriangleBuffer.bind();
            o->selectedTriangleBuffer.release();
            finishGL();
        }
    }
}

// Healing (singular vertices, self-intersections) of a copy of the mesh, as the
// editor's background run does it; the copy is made on the GUI thread and counted.
void BM_Healing(benchmark::State& state)
{
    setThreads(state);
    const Mesh& src = arch500k();
    for (auto _ : state) {
        WorkerEditorDataDef record;
        record.mesh = new Mesh(const_cast<Mesh*>(&src), false, false);
        record.type = 0;
        workerEditorHealing(&record);
        benchmark::DoNotOptimize(record.removedFaces);
        state.PauseTiming();
        delete record.mesh;
        state.ResumeTiming();
    }
    state.counters["faces"] = double(src.faces.size());
}

}  // namespace

BENCHMARK(BM_SmoothBrushStep)->Apply(bench::threadsAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FaceBrushStep)->Apply(bench::threadsAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmoothStrokeEnd)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Healing)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv) { return bench::runSceneBenchmarks<QApplication>(argc, argv, true); }
