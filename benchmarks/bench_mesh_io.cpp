// Reading and writing the indexed mesh formats (binary PLY, ASCII PLY, OBJ, OFF)
// on a closed sphere of about 1M triangles (500k vertices), beside the peers:
//   - reading: Mesh::read on one thread and on all cores, with the file in the
//     page cache (warm) and evicted from it before every read (cold, "cached%" is
//     the share of the file still cached when the read began); Open3D's
//     ReadTriangleMesh and Assimp's import with JoinIdenticalVertices (Assimp
//     splits every face corner into a vertex of its own and welds them back; both
//     peers read on one thread);
//   - writing: Mesh::write beside Open3D's WriteTriangleMesh (positions and faces
//     only on both sides, binary or ASCII as the format says; one thread each);
//   - the plain read of the same file's bytes, the floor for any reader.
// Every row states its thread count, the vertices and faces read (equal on all
// sides) and the load average. The files live in a private temporary folder that
// is removed when the program ends.
#include <benchmark/benchmark.h>

#include <omp.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "BenchMeshes.h"
#include "Mesh.h"

#if VD_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#endif
#if VD_HAVE_OPEN3D
#include <open3d/geometry/TriangleMesh.h>
#include <open3d/io/TriangleMeshIO.h>
#endif

namespace {

using meshkernel::Mesh;

constexpr int kFaces = 1000000;

// Formats by the benchmark argument: file name for our writer (its prefix picks
// the encoding) and the plain name of the file.
struct Format {
    const char* label;
    const char* writeName;  // what Mesh::write is given
    const char* fileName;   // the file it produces
    bool ascii;
};
constexpr Format kFormats[] = {
    {"ply_binary", "ply_binary_le:sphere.ply", "sphere.ply", false},
    {"ply_ascii", "ply_ascii:sphere_ascii.ply", "sphere_ascii.ply", true},
    {"obj", "sphere.obj", "sphere.obj", true},
    {"off", "sphere.off", "sphere.off", true},
};
constexpr int kFormatCount = int(sizeof kFormats / sizeof kFormats[0]);

const Mesh& sphere()
{
    static const std::unique_ptr<Mesh> m = [] {
        Mesh::set_verbose(false);
        return std::unique_ptr<Mesh>(bench::sphere_mesh(kFaces));
    }();
    return *m;
}

// Path of the input file of format f, written by our writer on first use.
const std::string& input_file(int f)
{
    static std::string paths[kFormatCount];
    std::string& p = paths[f];
    if (p.empty()) {
        const std::string folder = bench::temp_folder().file(kFormats[f].fileName);
        const std::string dir = folder.substr(0, folder.rfind('/') + 1);
        Mesh m(sphere());
        const std::string name = kFormats[f].writeName;
        const size_t colon = name.rfind(':');
        const std::string target =
            colon == std::string::npos ? dir + name : name.substr(0, colon + 1) + dir + name.substr(colon + 1);
        if (!m.write(target)) {
            std::fprintf(stderr, "cannot write %s\n", target.c_str());
            std::exit(1);
        }
        p = folder;
    }
    return p;
}

// Cold rows evict the file before every iteration, outside the timing.
struct Cache {
    benchmark::State& state;
    const std::string& path;
    bool cold;
    double cachedAtStart = 0.0;
    size_t reads = 0;
    void before()
    {
        if (!cold) return;
        state.PauseTiming();
        bench::evict_from_cache(path);
        cachedAtStart += bench::cached_share(path);
        ++reads;
        state.ResumeTiming();
    }
    ~Cache()
    {
        state.counters["cached%"] = cold ? 100.0 * cachedAtStart / double(reads ? reads : 1) : 100.0;
        state.counters["load1"] = bench::load_average();
    }
};

void label(benchmark::State& state, int threads, size_t nv, size_t nf)
{
    state.SetLabel(kFormats[state.range(0)].label);
    state.counters["threads"] = threads;
    state.counters["vertices"] = double(nv);
    state.counters["faces"] = double(nf);
}

// ---------------------------------------------------------------------------- reading

// Arguments: {format, threads (0 = all cores), cold}.
void BM_MeshRead(benchmark::State& state)
{
    const int f = int(state.range(0));
    const std::string& path = input_file(f);
    const int threads = bench::threads_arg(state.range(1));
    bench::ThreadScope scope(threads);
    size_t nv = 0, nf = 0;
    {
        Cache cache{state, path, state.range(2) != 0};
        for (auto _ : state) {
            cache.before();
            std::unique_ptr<Mesh> m(Mesh::read(path));
            if (!m) {
                state.SkipWithError("Mesh::read failed");
                break;
            }
            nv = m->vertices.size();
            nf = m->faces.size();
        }
    }
    label(state, threads, nv, nf);
}

void readArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"format", "threads", "cold"});
    for (int f = 0; f < kFormatCount; ++f)
        for (int cold : {0, 1})
            for (int t : {1, 0}) b->Args({f, t, cold});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_MeshRead)->Apply(readArgs);

// Peers read on one thread. Arguments: {format, cold}.
void peerReadArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"format", "cold"});
    for (int f = 0; f < kFormatCount; ++f)
        for (int cold : {0, 1}) b->Args({f, cold});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

#if VD_HAVE_OPEN3D
void BM_Open3DRead(benchmark::State& state)
{
    const std::string& path = input_file(int(state.range(0)));
    bench::ThreadScope scope(1);
    size_t nv = 0, nf = 0;
    {
        Cache cache{state, path, state.range(1) != 0};
        for (auto _ : state) {
            cache.before();
            open3d::geometry::TriangleMesh m;
            if (!open3d::io::ReadTriangleMesh(path, m)) {
                state.SkipWithError("ReadTriangleMesh failed");
                break;
            }
            nv = m.vertices_.size();
            nf = m.triangles_.size();
        }
    }
    label(state, 1, nv, nf);
}
BENCHMARK(BM_Open3DRead)->Apply(peerReadArgs);
#endif

#if VD_HAVE_ASSIMP
void BM_AssimpReadJoinIdenticalVertices(benchmark::State& state)
{
    const std::string& path = input_file(int(state.range(0)));
    size_t nv = 0, nf = 0;
    {
        Cache cache{state, path, state.range(1) != 0};
        for (auto _ : state) {
            cache.before();
            Assimp::Importer importer;
            const aiScene* scene = importer.ReadFile(path, aiProcess_JoinIdenticalVertices);
            if (!scene || scene->mNumMeshes < 1) {
                state.SkipWithError("Assimp import failed");
                break;
            }
            nv = scene->mMeshes[0]->mNumVertices;
            nf = scene->mMeshes[0]->mNumFaces;
        }
    }
    label(state, 1, nv, nf);
}
BENCHMARK(BM_AssimpReadJoinIdenticalVertices)->Apply(peerReadArgs);
#endif

// The file's bytes into memory (one thread). Arguments: {format, cold}.
void BM_PlainRead(benchmark::State& state)
{
    const std::string& path = input_file(int(state.range(0)));
    size_t bytes = 0;
    {
        Cache cache{state, path, state.range(1) != 0};
        for (auto _ : state) {
            cache.before();
            FILE* fp = std::fopen(path.c_str(), "rb");
            std::fseek(fp, 0, SEEK_END);
            const long size = std::ftell(fp);
            std::fseek(fp, 0, SEEK_SET);
            std::vector<char> data(static_cast<size_t>(size));
            bytes = std::fread(data.data(), 1, data.size(), fp);
            std::fclose(fp);
            benchmark::DoNotOptimize(data.data());
        }
    }
    state.SetLabel(kFormats[state.range(0)].label);
    state.counters["threads"] = 1;
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
}
BENCHMARK(BM_PlainRead)->Apply(peerReadArgs);

// ---------------------------------------------------------------------------- writing

std::string output_file(int f)
{
    static bench::TempFolder& folder = bench::temp_folder();
    return folder.file(std::string("out_") + kFormats[f].fileName);
}

// Arguments: {format, threads (0 = all cores)}.
void BM_MeshWrite(benchmark::State& state)
{
    const int f = int(state.range(0));
    const int threads = bench::threads_arg(state.range(1));
    bench::ThreadScope scope(threads);
    Mesh m(sphere());
    const std::string out = output_file(f);
    const std::string name = kFormats[f].writeName;
    const size_t colon = name.rfind(':');
    const std::string target = colon == std::string::npos ? out : name.substr(0, colon + 1) + out;
    for (auto _ : state)
        if (!m.write(target)) state.SkipWithError("Mesh::write failed");
    label(state, threads, m.vertices.size(), m.faces.size());
    state.counters["load1"] = bench::load_average();
}
BENCHMARK(BM_MeshWrite)
    ->ArgNames({"format", "threads"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({2, 1})
    ->Args({2, 0})
    ->Args({3, 1})
    ->Args({3, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#if VD_HAVE_OPEN3D
// Argument: format.
void BM_Open3DWrite(benchmark::State& state)
{
    const int f = int(state.range(0));
    bench::ThreadScope scope(1);
    const Mesh& s = sphere();
    open3d::geometry::TriangleMesh m;
    m.vertices_.reserve(s.vertices.size());
    for (const auto& p : s.vertices) m.vertices_.emplace_back(p[0], p[1], p[2]);
    m.triangles_.reserve(s.faces.size());
    for (const auto& t : s.faces) m.triangles_.emplace_back(t[0], t[1], t[2]);
    const std::string out = output_file(f);
    for (auto _ : state)
        if (!open3d::io::WriteTriangleMesh(out, m, kFormats[f].ascii, false, false, false, false, false))
            state.SkipWithError("WriteTriangleMesh failed");
    label(state, 1, m.vertices_.size(), m.triangles_.size());
    state.counters["load1"] = bench::load_average();
}
BENCHMARK(BM_Open3DWrite)->ArgName("format")->DenseRange(0, kFormatCount - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
