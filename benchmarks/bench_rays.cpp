// Ray casting on a 1M-triangle sphere (and a 1M-triangle wavy grid): our
// hierarchy's build and nearest-hit queries beside Embree's scene commit and
// rtcIntersect1, one ray per call, same rays, same thread count on both sides,
// single thread and all cores. Our traversal is watertight (no ray slips between
// two triangles sharing an edge), so Embree runs both with its default scene and
// with its robust flag (RTC_SCENE_FLAG_ROBUST, its watertight mode): the robust
// rows are the like-for-like ones. The all-hits query (every crossing of a ray,
// sorted by distance) is compared with Embree's rtcIntersect1 and an intersection
// filter that records each hit and rejects it so that traversal goes on. The
// "versus" rows cast the same rays through our hierarchy and Embree's robust
// scene on one thread in alternating chunks, so that both sides meet the same
// load on a busy machine, and report the two times and their ratio, and the rays
// whose answers differ (see BM_NearestVersusEmbreeRobust). With
// --benchmark_repetitions the query rows also report their minimum.
#include <benchmark/benchmark.h>

#include <embree3/rtcore.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "BenchFiles.h"
#include "BenchMeshes.h"
#include "rt/basicraytracing.h"
#include "rt/bvh.h"

namespace {

using meshkernel::Mesh;
using meshkernel::point;
namespace bvh = meshkernel::bvh;

constexpr int kFaces = 1000000;
constexpr size_t kRays = 1000000;

const Mesh& sphere()
{
    static const std::unique_ptr<Mesh> m(bench::sphere_mesh(kFaces, 10.0f));
    return *m;
}
const Mesh& grid()
{
    static const std::unique_ptr<Mesh> m(bench::wavy_grid_mesh(kFaces, 0.05f));
    return *m;
}
const Mesh& meshOf(const benchmark::State& state) { return state.range(1) == 0 ? sphere() : grid(); }

struct Rays {
    std::vector<point> org, dir;
};

// Origins on a sphere three times the mesh's size around its centre, directions
// toward random points of the inner 80% of its box: most rays hit, in random
// order (no coherence between consecutive rays).
Rays makeRays(const Mesh& m, uint32_t seed)
{
    point lo = m.vertices[0], hi = m.vertices[0];
    for (const point& p : m.vertices)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], p[a]);
            hi[a] = std::max(hi[a], p[a]);
        }
    const point c = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    const float r = 3.0f * len(half);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    Rays rays;
    rays.org.resize(kRays);
    rays.dir.resize(kRays);
    for (size_t i = 0; i < kRays; ++i) {
        point s;
        do {
            s = point(u(rng), u(rng), u(rng));
        } while (len2(s) > 1.0f || len2(s) < 1e-3f);
        const point o = c + normalized(s) * r;
        const point target = c + point(half[0] * u(rng), half[1] * u(rng), half[2] * u(rng)) * 0.8f;
        rays.org[i] = o;
        rays.dir[i] = normalized(target - o);
    }
    return rays;
}
const Rays& raysOf(const benchmark::State& state)
{
    static const Rays s = makeRays(sphere(), 1), g = makeRays(grid(), 1);
    return state.range(1) == 0 ? s : g;
}

// Thread count argument: 1, or 0 for all cores.
int threadsOf(const benchmark::State& state) { return state.range(0) == 0 ? omp_get_num_procs() : int(state.range(0)); }

// Embree rows: third argument 1 for the robust (watertight) scene flag.
bool robustOf(const benchmark::State& state) { return state.range(2) != 0; }

struct Flat {
    std::vector<float> v;
    std::vector<uint32_t> f;
};
Flat flatten(const Mesh& m)
{
    Flat r;
    r.v.resize(3 * m.vertices.size());
    r.f.resize(3 * m.faces.size());
    std::memcpy(r.v.data(), m.vertices.data(), r.v.size() * sizeof(float));
    for (size_t i = 0; i < m.faces.size(); ++i)
        for (int k = 0; k < 3; ++k) r.f[3 * i + size_t(k)] = uint32_t(m.faces[i][k]);
    return r;
}

// Embree's hits of one ray when it records all of them (see EmbreeScene).
struct AllHitsContext {
    RTCIntersectContext ctx;  // first member: Embree hands this pointer to the filter
    std::vector<std::pair<float, unsigned>>* hits;
};

// Intersection filter of the all-hits scenes: records the hit and rejects it.
void recordHit(const RTCFilterFunctionNArguments* args)
{
    auto* c = reinterpret_cast<AllHitsContext*>(args->context);
    const RTCRay ray = rtcGetRayFromRayN(args->ray, args->N, 0);
    const RTCHit hit = rtcGetHitFromHitN(args->hit, args->N, 0);
    c->hits->emplace_back(ray.tfar, hit.primID);
    args->valid[0] = 0;
}

// An Embree scene over the mesh, as rtEmbree builds it (default build quality),
// optionally with the robust flag and with the all-hits filter.
struct EmbreeScene {
    RTCDevice device = nullptr;
    RTCScene scene = nullptr;
    double commitSeconds = 0.0;
    // buildThreads 1 builds on one thread; 0 lets Embree use every core.
    explicit EmbreeScene(const Mesh& m, bool robust = false, bool allHits = false, int buildThreads = 0)
    {
        device = rtcNewDevice(buildThreads == 1 ? "threads=1" : nullptr);
        scene = rtcNewScene(device);
        if (robust) rtcSetSceneFlags(scene, RTC_SCENE_FLAG_ROBUST);
        RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        if (allHits) rtcSetGeometryIntersectFilterFunction(g, recordHit);
        auto* vb = static_cast<float*>(
            rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 12, m.vertices.size()));
        auto* ib = static_cast<uint32_t*>(
            rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 12, m.faces.size()));
        std::memcpy(vb, m.vertices.data(), 12 * m.vertices.size());
        std::memcpy(ib, m.faces.data(), 12 * m.faces.size());
        rtcCommitGeometry(g);
        rtcAttachGeometry(scene, g);
        rtcReleaseGeometry(g);
        const double t0 = omp_get_wtime();
        rtcCommitScene(scene);
        commitSeconds = omp_get_wtime() - t0;
    }
    ~EmbreeScene()
    {
        rtcReleaseScene(scene);
        rtcReleaseDevice(device);
    }
};

// ---------------------------------------------------------------------------- builds

void BM_BvhBuild(benchmark::State& state)
{
    const Mesh& m = meshOf(state);
    const Flat flat = flatten(m);
    omp_set_num_threads(threadsOf(state));
    for (auto _ : state) {
        bvh::TriangleBvh t;
        benchmark::DoNotOptimize(t.build(flat.v.data(), flat.v.size() / 3, flat.f.data(), flat.f.size() / 3));
    }
    omp_set_num_threads(omp_get_num_procs());
    state.counters["threads"] = threadsOf(state);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(m.faces.size()));
}

// rtCore's whole constructor: copies and build.
void BM_RtCoreConstruct(benchmark::State& state)
{
    const Mesh& m = meshOf(state);
    omp_set_num_threads(threadsOf(state));
    for (auto _ : state) {
        meshkernel::rtCore rt(&m);
        benchmark::DoNotOptimize(rt.getFace());
    }
    omp_set_num_threads(omp_get_num_procs());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(m.faces.size()));
}

// Embree's scene commit alone (manual timing: the device and buffers are set up
// outside the measured span), on one thread ("threads=1") or on all cores
// through Embree's own threads. Arguments: {threads, mesh, robust}.
void BM_EmbreeCommit(benchmark::State& state)
{
    const Mesh& m = meshOf(state);
    state.counters["threads"] = threadsOf(state);
    for (auto _ : state) {
        EmbreeScene s(m, robustOf(state), false, state.range(0) == 1 ? 1 : 0);
        state.SetIterationTime(s.commitSeconds);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(m.faces.size()));
}

// rtEmbree's whole constructor: device, buffers, commit.
void BM_RtEmbreeConstruct(benchmark::State& state)
{
    const Mesh& m = meshOf(state);
    for (auto _ : state) {
        meshkernel::rtEmbree rt(&m);
        benchmark::DoNotOptimize(&rt);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(m.faces.size()));
}

// ---------------------------------------------------------------------------- queries

// Casts every ray on nt threads per iteration, hit(i) telling whether ray i hits
// something; reports the share of rays that hit and the rays per second.
template <class Hit>
void castAll(benchmark::State& state, int nt, const Hit& hit)
{
    const long n = long(kRays);
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
#pragma omp parallel for schedule(dynamic, 1024) num_threads(nt) reduction(+ : hits)
        for (long i = 0; i < n; ++i) hits += hit(size_t(i));
    }
    state.counters["hit%"] = 100.0 * double(hits) / double(n);
    state.counters["threads"] = nt;
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

// Our hierarchy over the mesh, built with the default settings.
bvh::TriangleBvh treeOf(const Mesh& m)
{
    const Flat flat = flatten(m);
    bvh::TriangleBvh tree;
    tree.build(flat.v.data(), flat.v.size() / 3, flat.f.data(), flat.f.size() / 3);
    return tree;
}

// One ray of the set as our query and as Embree's takes it (tmin 0, tmax 1e30),
// and whether it hits.
bvh::Ray ourRay(const point& o, const point& d)
{
    bvh::Ray r;
    for (int a = 0; a < 3; ++a) {
        r.org[a] = o[a];
        r.dir[a] = d[a];
    }
    r.tmin = 0.0f;
    r.tmax = 1e30f;
    return r;
}
RTCRayHit embreeRay(const point& o, const point& d)
{
    RTCRayHit rh;
    rh.ray.org_x = o[0];
    rh.ray.org_y = o[1];
    rh.ray.org_z = o[2];
    rh.ray.dir_x = d[0];
    rh.ray.dir_y = d[1];
    rh.ray.dir_z = d[2];
    rh.ray.tnear = 0.0f;
    rh.ray.tfar = 1e30f;
    rh.ray.time = 0.0f;
    rh.ray.mask = 0xffffffffu;
    rh.ray.id = 0;
    rh.ray.flags = 0;
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
    return rh;
}
bool oursHits(const bvh::TriangleBvh& tree, const point& o, const point& d)
{
    bvh::Hit h;
    return tree.nearest(ourRay(o, d), bvh::TraceOptions(), h);
}
bool embreeHits(RTCScene scene, const point& o, const point& d)
{
    RTCIntersectContext ctx;
    rtcInitIntersectContext(&ctx);
    RTCRayHit rh = embreeRay(o, d);
    rtcIntersect1(scene, &ctx, &rh);
    return rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
}

void BM_BvhNearest(benchmark::State& state)
{
    const Mesh& m = meshOf(state);
    const Rays& rays = raysOf(state);
    const bvh::TriangleBvh tree = treeOf(m);
    castAll(state, threadsOf(state), [&](size_t i) { return oursHits(tree, rays.org[i], rays.dir[i]); });
}

void BM_EmbreeIntersect1(benchmark::State& state)
{
    const Mesh& m = meshOf(state);
    const Rays& rays = raysOf(state);
    EmbreeScene s(m, robustOf(state));
    castAll(state, threadsOf(state), [&](size_t i) { return embreeHits(s.scene, rays.org[i], rays.dir[i]); });
}

// The casters' own query calls: rtCore::hit (one handle per thread, as callers
// must) and rtEmbree::hit (one shared object).
void BM_RtCoreHit(benchmark::State& state)
{
    const Mesh& m = meshOf(state);
    const Rays& rays = raysOf(state);
    const int nt = threadsOf(state);
    std::vector<std::unique_ptr<meshkernel::rtCore>> handles;
    for (int t = 0; t < nt; ++t) handles.emplace_back(new meshkernel::rtCore(&m));
    const long n = long(kRays);
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
#pragma omp parallel num_threads(nt) reduction(+ : hits)
        {
            meshkernel::rtCore& rt = *handles[size_t(omp_get_thread_num())];
#pragma omp for schedule(dynamic, 1024)
            for (long i = 0; i < n; ++i) hits += rt.hit(rays.org[size_t(i)], rays.dir[size_t(i)], 0.0f, 1e30f, false);
        }
    }
    state.counters["hit%"] = 100.0 * double(hits) / double(n);
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

void BM_RtEmbreeHit(benchmark::State& state)
{
    const Mesh& m = meshOf(state);
    const Rays& rays = raysOf(state);
    const meshkernel::rtEmbree rt(&m);
    castAll(state, threadsOf(state),
            [&](size_t i) { return rt.hit(rays.org[i], rays.dir[i], 0.0f, 1e30f, false); });
}

// Every crossing of each ray, sorted by distance: our allHits; "hit%" is the
// share of rays with a hit and "crossings" the mean crossings per ray (the same
// on both sides: 2 per hitting ray on the closed sphere).
void BM_BvhAllHits(benchmark::State& state)
{
    const Mesh& m = meshOf(state);
    const Rays& rays = raysOf(state);
    const bvh::TriangleBvh tree = treeOf(m);
    const int nt = threadsOf(state);
    const long n = long(kRays);
    size_t hits = 0, crossings = 0;
    for (auto _ : state) {
        hits = crossings = 0;
#pragma omp parallel num_threads(nt) reduction(+ : hits, crossings)
        {
            std::vector<bvh::Hit> found;
#pragma omp for schedule(dynamic, 1024)
            for (long i = 0; i < n; ++i) {
                found.clear();
                const size_t k = tree.allHits(ourRay(rays.org[size_t(i)], rays.dir[size_t(i)]), bvh::TraceOptions(), found);
                hits += k > 0;
                crossings += k;
            }
        }
    }
    state.counters["hit%"] = 100.0 * double(hits) / double(n);
    state.counters["crossings"] = double(crossings) / double(n);
    state.counters["threads"] = nt;
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

// The same with Embree: the filter collects the hits, which are then sorted by
// (distance, triangle) and stripped of repeats (a triangle referenced from two
// leaves may be reported twice), as our query returns them.
void BM_EmbreeAllHits(benchmark::State& state)
{
    const Mesh& m = meshOf(state);
    const Rays& rays = raysOf(state);
    EmbreeScene s(m, robustOf(state), true);
    const int nt = threadsOf(state);
    const long n = long(kRays);
    size_t hits = 0, crossings = 0;
    for (auto _ : state) {
        hits = crossings = 0;
#pragma omp parallel num_threads(nt) reduction(+ : hits, crossings)
        {
            std::vector<std::pair<float, unsigned>> found;
            AllHitsContext c;
            c.hits = &found;
#pragma omp for schedule(dynamic, 1024)
            for (long i = 0; i < n; ++i) {
                rtcInitIntersectContext(&c.ctx);
                RTCRayHit rh = embreeRay(rays.org[size_t(i)], rays.dir[size_t(i)]);
                found.clear();
                rtcIntersect1(s.scene, &c.ctx, &rh);
                std::sort(found.begin(), found.end());
                found.erase(std::unique(found.begin(), found.end(),
                                        [](const auto& a, const auto& b) { return a.second == b.second; }),
                            found.end());
                hits += !found.empty();
                crossings += found.size();
            }
        }
    }
    state.counters["hit%"] = 100.0 * double(hits) / double(n);
    state.counters["crossings"] = double(crossings) / double(n);
    state.counters["threads"] = nt;
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

// Our nearest-hit query against Embree's robust rtcIntersect1 on one thread, the
// rays cast in alternating chunks (which side goes first alternates too); the
// row's time is ours, the counters give both sides' time per iteration and the
// ratio ours / Embree. Argument: mesh.
void BM_NearestVersusEmbreeRobust(benchmark::State& state)
{
    const Mesh& m = meshOf(state);
    const Rays& rays = raysOf(state);
    const bvh::TriangleBvh tree = treeOf(m);
    EmbreeScene s(m, true);
    // The answers, compared once outside the timing: rays where one side hits and
    // the other does not, or both hit different triangles at distances that
    // differ by more than rounding ("differ").
    size_t differ = 0;
    for (size_t i = 0; i < kRays; ++i) {
        bvh::Hit h;
        const bool a = tree.nearest(ourRay(rays.org[i], rays.dir[i]), bvh::TraceOptions(), h);
        RTCIntersectContext ctx;
        rtcInitIntersectContext(&ctx);
        RTCRayHit rh = embreeRay(rays.org[i], rays.dir[i]);
        rtcIntersect1(s.scene, &ctx, &rh);
        const bool b = rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
        if (a != b) ++differ;
        else if (a && uint32_t(h.face) != rh.hit.primID && std::fabs(h.t - rh.ray.tfar) > 1e-5f * h.t) ++differ;
    }
    constexpr size_t kChunk = 20000;
    double ours = 0.0, theirs = 0.0;
    size_t hitsOurs = 0, hitsTheirs = 0;
    int round = 0;
    for (auto _ : state) {
        double mine = 0.0;
        hitsOurs = hitsTheirs = 0;
        for (size_t lo = 0; lo < kRays; lo += kChunk) {
            const size_t hi = std::min(kRays, lo + kChunk);
            for (int side = 0; side < 2; ++side) {
                const bool oursNow = (side == 0) == (((lo / kChunk) + size_t(round)) % 2 == 0);
                const double t0 = omp_get_wtime();
                if (oursNow)
                    for (size_t i = lo; i < hi; ++i) hitsOurs += oursHits(tree, rays.org[i], rays.dir[i]);
                else
                    for (size_t i = lo; i < hi; ++i) hitsTheirs += embreeHits(s.scene, rays.org[i], rays.dir[i]);
                const double dt = omp_get_wtime() - t0;
                (oursNow ? mine : theirs) += dt;
            }
        }
        ours += mine;
        ++round;
        state.SetIterationTime(mine);
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = 1e3 * ours / n;
    state.counters["embree_ms"] = 1e3 * theirs / n;
    state.counters["ratio"] = ours / theirs;
    state.counters["hit%"] = 100.0 * double(hitsOurs) / double(kRays);
    state.counters["embree_hit%"] = 100.0 * double(hitsTheirs) / double(kRays);
    state.counters["differ"] = double(differ);
    state.counters["load1"] = bench::load_average();
}

// Arguments: {threads (0 = all cores), mesh (0 sphere, 1 wavy grid)}.
void queryArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"threads", "mesh"});
    for (int mesh : {0, 1})
        for (int threads : {1, 0}) b->Args({threads, mesh});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", bench::min_of);
}

// Embree rows: the same, each with the default and the robust scene.
void embreeQueryArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"threads", "mesh", "robust"});
    for (int mesh : {0, 1})
        for (int threads : {1, 0})
            for (int robust : {0, 1}) b->Args({threads, mesh, robust});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", bench::min_of);
}

}  // namespace

BENCHMARK(BM_BvhBuild)->ArgNames({"threads", "mesh"})->Args({1, 0})->Args({0, 0})->Args({0, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RtCoreConstruct)->Args({0, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EmbreeCommit)
    ->ArgNames({"threads", "mesh", "robust"})
    ->Args({1, 0, 0})
    ->Args({0, 0, 0})
    ->Args({0, 0, 1})
    ->Args({0, 1, 0})
    ->Args({0, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_RtEmbreeConstruct)->Args({0, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BvhNearest)->Apply(queryArgs);
BENCHMARK(BM_NearestVersusEmbreeRobust)
    ->ArgNames({"threads", "mesh"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->ComputeStatistics("min", bench::min_of);
BENCHMARK(BM_EmbreeIntersect1)->Apply(embreeQueryArgs);
BENCHMARK(BM_BvhAllHits)->Apply(queryArgs);
BENCHMARK(BM_EmbreeAllHits)->Apply(embreeQueryArgs);
BENCHMARK(BM_RtCoreHit)->Args({0, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RtEmbreeHit)->Args({0, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
