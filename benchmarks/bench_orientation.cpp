// The orientation step on a 500k-triangle arch: the symmetry job (the frame
// from the five picks, the refined symmetry plane and the oriented copy) and
// Apply (the rigid move of the working arch as a scene object: vertices,
// normals, frame, bounding sphere, octree, KD-tree and display buffer). The
// arch is a mirror-symmetric horseshoe with tooth bumps, posed far from the
// system's axes; the same arch and picks in every run. There is no peer for
// either step: the rows stand alone. Threads: OpenMP's default (all cores),
// stated in the "threads" counter.
#include <benchmark/benchmark.h>

#include <omp.h>

#include <memory>

#include "../tests/Commands/OrientationTestKit.h"
#include "Frames.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "steps/cmdorthomodelsorienter/orientationjobs.h"

namespace {

using meshkernel::point;

// About 500k triangles.
meshkernel::Mesh* posedArch()
{
    meshkernel::Mesh* m = orientationtest::symmetricArch(5000, 50);
    meshkernel::apply_xform(m, orientationtest::randomPose());
    return m;
}

orientation::ArchPicks posedPicks()
{
    const meshkernel::xform pose = orientationtest::randomPose();
    std::array<point, 5> picks = orientationtest::archPicks();
    for (point& p : picks) p = pose * p;
    const point viewer = pose * point(0, -1, 0) - pose * point(0, 0, 0);
    orientation::ArchPicks f;
    orientation::archPicksFrame(picks, viewer, false, f);
    return f;
}

void BM_SymmetryJob(benchmark::State& state)
{
    std::unique_ptr<meshkernel::Mesh> arch(posedArch());
    const orientation::ArchPicks f = posedPicks();
    for (auto _ : state) {
        orientation::WorkerSymmetryPlane record;
        // The copy the GUI thread hands to the job is part of the step.
        record.source = new meshkernel::Mesh(arch.get(), false, false);
        record.plane = orientation::archInitialPlane(f);
        orientation::workerSymmetryPlaneArches(&record);
        benchmark::DoNotOptimize(record.result);
        if (!record.refined) state.SkipWithError("the symmetry plane was not refined");
    }
    state.counters["triangles"] = double(arch->faces.size());
    state.counters["threads"] = omp_get_max_threads();
}

void BM_ApplyOrientation(benchmark::State& state)
{
    Object3D model(posedArch(), "upperArch", QString(), 0.8f, 0.8f, 0.8f, false);
    const orientation::ArchPicks f = posedPicks();
    orientation::WorkerSymmetryPlane record;
    record.source = new meshkernel::Mesh(model.getMesh(), false, false);
    record.plane = orientation::archInitialPlane(f);
    orientation::workerSymmetryPlaneArches(&record);
    const meshkernel::xform T = meshkernel::WCStoWCS(record.frameOrigin, record.frameX, record.frameY,
                                                     point(0, 0, 0), point(1, 0, 0), point(0, 1, 0));
    const meshkernel::xform back = meshkernel::invert_xform(T);
    bool forward = true;
    for (auto _ : state) {
        // There and back in turn, so that every run moves the same arch.
        model.applyTransform(forward ? T : back, false, false);
        forward = !forward;
    }
    state.counters["triangles"] = double(model.getMesh()->faces.size());
    state.counters["threads"] = omp_get_max_threads();
}

}  // namespace

BENCHMARK(BM_SymmetryJob)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ApplyOrientation)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
