// The band selection brush on arch-sized surfaces of 500k and 1M triangles (a
// wavy height field of 0.1 and 0.07 mm cells, about the density of a scan and of
// a refined arch): one step as a mouse move makes it in the band step (seed,
// region inside the brush sphere, vertex bits, faces around the changed
// vertices, the selection drawing and its upload), at the default radius (R/40)
// and the largest (R/4), R the surface's bounding radius, against the 16 ms of a
// frame. Runs under a display or xvfb-run (the upload needs an OpenGL context).
#include <QApplication>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "BenchMeshes.h"
#include "BenchScene.h"
#include "KDtree.h"
#include "Object3D.h"
#include "menu/editorbrush.h"

namespace {

using meshkernel::Mesh;
using meshkernel::point;

const Mesh& surface(int thousands)
{
    static std::map<int, std::unique_ptr<Mesh>> cache;
    auto& m = cache[thousands];
    if (!m) m.reset(bench::wavy_grid_mesh(thousands * 1000, thousands >= 1000 ? 0.07f : 0.1f));
    return *m;
}

// Arguments: threads (0 = all cores), faces in thousands, radius divisor (40 or 4).
void BM_BandBrushStep(benchmark::State& state)
{
    const int n = int(state.range(0));
    omp_set_num_threads(n > 0 ? n : omp_get_num_procs());
    if (!bench::useSharedContext(state)) return;
    auto o = std::make_unique<Object3D>(new Mesh(surface(int(state.range(1)))), "arch", "", 0.8f, 0.8f, 0.8f, true);
    Mesh* mesh = o->getMesh();
    o->vertexBuffer.bind();
    o->vertexBuffer.release();
    o->selectedTriangleBuffer.bind();
    o->selectedTriangleBuffer.release();
    bench::finishGL();
    mesh->need_neighbors(true);
    mesh->need_adjacentfaces(true);
    mesh->need_SelectionFlags();
    mesh->need_bsphere(true);
    const float radius = mesh->bsphere.r / float(state.range(2));
    const float r2 = radius * radius;
    editorbrush::Scratch scratch;
    std::vector<int> region, changed;
    const meshkernel::KDtree* tree = o->getKdTree();
    const size_t nv = mesh->vertices.size();
    size_t step = 0, painted = 0;
    for (auto _ : state) {
        const point p = mesh->vertices[(nv / 3 + (step % 200) * (nv / 600)) % nv];
        ++step;
        const int seed = tree->closest_to_pt_idx(p, r2);
        editorbrush::regionInSphere(*mesh, mesh->vertices, seed, p, r2, scratch, region);
        changed.clear();
        editorbrush::paintVertices(*mesh, region, (step / 200) % 2 == 0, changed);
        if (!changed.empty()) {
            editorbrush::refreshFacesAround(*mesh, changed);
            o->updateMeshSelection(false, false);
        }
        o->selectedTriangleBuffer.bind();
        o->selectedTriangleBuffer.release();
        bench::finishGL();
        painted += region.size();
    }
    state.counters["faces"] = double(mesh->faces.size());
    state.counters["radius_mm"] = radius;
    state.counters["brushVertices"] = double(painted) / double(std::max<size_t>(step, 1));
    omp_set_num_threads(omp_get_num_procs());
}
BENCHMARK(BM_BandBrushStep)
    ->ArgsProduct({{1, 0}, {500, 1000}, {40, 4}})
    ->ArgNames({"threads", "kfaces", "R_over"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::runSceneBenchmarks<QApplication>(argc, argv, true); }
