// Scene mesh objects: building an object from a large mesh (search structures and
// buffer contents), its first upload to the GPU, and one step of a handle drag
// (GPU-only move of the vertex buffer and its upload). Runs under a display or
// xvfb-run; without an OpenGL context the GPU benchmarks are skipped.
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <benchmark/benchmark.h>
#include <omp.h>

#include <memory>

#include "BenchMeshes.h"
#include "BenchScene.h"
#include "GLTestContext.h"
#include "Object3D.h"

namespace {

const meshkernel::Mesh& sphere1M()
{
    static std::unique_ptr<meshkernel::Mesh> m(bench::sphere_mesh(1000000));
    return *m;
}

const meshkernel::Mesh& sphere500k()
{
    static std::unique_ptr<meshkernel::Mesh> m(bench::sphere_mesh(500000));
    return *m;
}

using bench::finishGL;
using bench::setThreads;

bool bindAll(Object3D& o)
{
    GpuBuffer* buffers[5] = {&o.vertexBuffer, &o.triangleBuffer, &o.selectedTriangleBuffer, &o.edgeBuffer,
                             &o.featureEdgeBuffer};
    for (GpuBuffer* b : buffers) {
        if (!b->bind()) return false;
        b->release();
    }
    return true;
}

// An object from a 1M-triangle mesh: normals, bounding sphere, KD-tree, octree,
// clip planes and the buffer contents.
void BM_BuildObject(benchmark::State& state)
{
    setThreads(state);
    const meshkernel::Mesh& src = sphere1M();
    for (auto _ : state) {
        state.PauseTiming();
        auto* m = new meshkernel::Mesh(src);
        state.ResumeTiming();
        auto* o = new Object3D(m, "sphere", "", 0.8f, 0.8f, 0.8f, true);
        benchmark::DoNotOptimize(o->vertexCount);
        state.PauseTiming();
        delete o;
        state.ResumeTiming();
    }
    state.counters["faces"] = double(src.faces.size());
}

// Buffer contents alone (initGeometry), shared layout.
void BM_InitGeometry(benchmark::State& state)
{
    setThreads(state);
    Object3D o(new meshkernel::Mesh(sphere1M()), "sphere", "", 0.8f, 0.8f, 0.8f, true);
    for (auto _ : state) {
        o.initGeometry(true);
        benchmark::DoNotOptimize(o.vertexBuffer.data().data());
    }
}

// Crease shading rebuild (copy, split, buffer contents).
void BM_InitGeometryCrease(benchmark::State& state)
{
    setThreads(state);
    Object3D o(new meshkernel::Mesh(sphere1M()), "sphere", "", 0.8f, 0.8f, 0.8f, true);
    o.creaseShaded = true;
    o.flatShaded = false;
    for (auto _ : state) {
        o.initGeometry(true);
        benchmark::DoNotOptimize(o.vertexBuffer.data().data());
    }
}

// First upload of the five buffers of a 1M-triangle object.
void BM_FirstUpload(benchmark::State& state)
{
    if (!bench::useSharedContext(state)) return;
    for (auto _ : state) {
        state.PauseTiming();
        auto* o = new Object3D(new meshkernel::Mesh(sphere1M()), "sphere", "", 0.8f, 0.8f, 0.8f, true);
        finishGL();
        state.ResumeTiming();
        if (!bindAll(*o)) state.SkipWithError("bind failed");
        finishGL();
        state.PauseTiming();
        delete o;
        state.ResumeTiming();
    }
}

// One drag step on a 500k-triangle object: the GPU-only move of the vertex buffer
// (range 1: with its upload).
void BM_DragStep(benchmark::State& state)
{
    setThreads(state);
    const bool upload = state.range(1) != 0;
    if (upload && !bench::useSharedContext(state)) return;
    Object3D o(new meshkernel::Mesh(sphere500k()), "sphere", "", 0.8f, 0.8f, 0.8f, true);
    if (upload && !bindAll(o)) {
        state.SkipWithError("bind failed");
        return;
    }
    finishGL();
    const meshkernel::xform step = meshkernel::xform::translation(0.01, 0.0, 0.0) *
                                   meshkernel::xform::rotation(0.001, 0.0, 0.0, 1.0);
    for (auto _ : state) {
        o.applyTransform(step, false, true);
        if (upload) {
            o.vertexBuffer.bind();
            o.vertexBuffer.release();
            finishGL();
        }
    }
    state.counters["vertices"] = double(o.vertexCount);
    state.counters["triangleUploads"] = double(o.triangleBuffer.uploads());
}

}  // namespace

BENCHMARK(BM_BuildObject)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InitGeometry)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InitGeometryCrease)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstUpload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DragStep)->Apply(bench::threadsAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return bench::runSceneBenchmarks<QGuiApplication>(argc, argv, true); }
