// Shared main of the scene benchmark programs (bench_scene_*): the application
// object first, optionally one OpenGL context current for the whole run, the
// kernel's prints off, then the registered benchmarks.
#pragma once

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <benchmark/benchmark.h>
#include <omp.h>

#include <memory>

#include "GLTestContext.h"
#include "Mesh.h"

namespace bench {

// Waits for the GPU, so that a timing covers the work it started.
inline void finishGL()
{
    if (QOpenGLContext* c = QOpenGLContext::currentContext()) c->functions()->glFinish();
}

// The context made by runSceneBenchmarks for the whole run (null without one).
inline GLTestContext*& sharedContext()
{
    static GLTestContext* context = nullptr;
    return context;
}

// Makes the shared context current; without a working one the benchmark is
// skipped ("no OpenGL context") and the answer is false.
inline bool useSharedContext(benchmark::State& state)
{
    GLTestContext* gl = sharedContext();
    if (!gl || !gl->ok()) {
        state.SkipWithError("no OpenGL context");
        return false;
    }
    gl->makeCurrent();
    return true;
}

// OpenMP threads from range(0); 0: one per processor.
inline void setThreads(benchmark::State& state)
{
    const int n = int(state.range(0));
    omp_set_num_threads(n > 0 ? n : omp_get_num_procs());
}

// The argument pairs (threads, upload) of the drag steps: all threads and one,
// each without and with the upload of the moved buffer.
inline void threadsAndUpload(benchmark::internal::Benchmark* b)
{
    b->Args({1, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1});
}

// Runs the benchmarks with an App (QApplication, QGuiApplication) alive. With
// `withContext`, a 3.3 core context is made first (the shared context) and stays
// current, its vertex array object bound, while the benchmarks run.
template <class App>
int runSceneBenchmarks(int argc, char** argv, bool withContext = false)
{
    App app(argc, argv);
    std::unique_ptr<GLTestContext> gl;
    if (withContext) {
        gl = std::make_unique<GLTestContext>(GLProfile::Core33);
        sharedContext() = gl.get();
        if (gl->ok()) gl->beginFrame(8, 8);  // binds the vertex array object of the core profile
    }
    meshkernel::Mesh::set_verbose(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sharedContext() = nullptr;
    return 0;
}

}  // namespace bench
