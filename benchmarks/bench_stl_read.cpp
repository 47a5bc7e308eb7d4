// Reading a binary STL of about 1M triangles (a closed geodesic sphere, so every
// corner position is shared by about six facets):
//   - Mesh::read with corner welding, on one thread and on all cores;
//   - Assimp's import with aiProcess_JoinIdenticalVertices (as is, which keeps the
//     per-facet normals and so welds little, and with the normals removed first,
//     which welds by position like Mesh::read);
//   - a plain read of the file's bytes into memory, the floor for any reader (into
//     a fresh buffer, and into a buffer reused across iterations).
// Run with --peak-memory instead to print the peak resident memory of reading the
// file and building its normals and adjacency, beside the size of the final tables.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchMeshes.h"
#include "Mesh.h"

#if VD_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#endif

namespace {

constexpr int kTriangles = 1000000;

const std::string& stl_path()
{
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        std::string p = std::string(dir && *dir ? dir : "/tmp") + "/vd_bench_stl_" + std::to_string(getpid()) + ".stl";
        meshkernel::Mesh* m = bench::sphere_mesh(kTriangles);
        if (!bench::write_binary_stl(m, p)) {
            std::fprintf(stderr, "cannot write %s\n", p.c_str());
            std::exit(1);
        }
        delete m;
        std::atexit([] { std::remove(stl_path().c_str()); });
        return p;
    }();
    return path;
}

void BM_MeshRead(benchmark::State& state)
{
    const std::string& path = stl_path();
    meshkernel::Mesh::set_verbose(false);
    const int saved = omp_get_max_threads();
    omp_set_num_threads(int(state.range(0)));
    size_t nv = 0, nf = 0;
    for (auto _ : state) {
        meshkernel::Mesh* m = meshkernel::Mesh::read(path);
        if (!m) {
            state.SkipWithError("Mesh::read failed");
            break;
        }
        nv = m->vertices.size();
        nf = m->faces.size();
        delete m;
    }
    omp_set_num_threads(saved);
    state.counters["vertices"] = double(nv);
    state.counters["faces"] = double(nf);
}
BENCHMARK(BM_MeshRead)->ArgName("threads")->Arg(1)->Arg(omp_get_num_procs())->Unit(benchmark::kMillisecond)->UseRealTime();

#if VD_HAVE_ASSIMP
void assimp_import(benchmark::State& state, bool dropNormals)
{
    const std::string& path = stl_path();
    size_t nv = 0, nf = 0;
    for (auto _ : state) {
        Assimp::Importer importer;
        unsigned flags = aiProcess_JoinIdenticalVertices;
        if (dropNormals) {
            importer.SetPropertyInteger(AI_CONFIG_PP_RVC_FLAGS, aiComponent_NORMALS);
            flags |= aiProcess_RemoveComponent;
        }
        const aiScene* scene = importer.ReadFile(path, flags);
        if (!scene || scene->mNumMeshes < 1) {
            state.SkipWithError("Assimp import failed");
            break;
        }
        nv = scene->mMeshes[0]->mNumVertices;
        nf = scene->mMeshes[0]->mNumFaces;
    }
    state.counters["vertices"] = double(nv);
    state.counters["faces"] = double(nf);
}

void BM_AssimpJoinIdenticalVertices(benchmark::State& state)
{
    assimp_import(state, false);
}
BENCHMARK(BM_AssimpJoinIdenticalVertices)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AssimpJoinIdenticalVerticesWithoutNormals(benchmark::State& state)
{
    assimp_import(state, true);
}
BENCHMARK(BM_AssimpJoinIdenticalVerticesWithoutNormals)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// The file's bytes into a fresh buffer, as any reader must at least do.
void BM_PlainRead(benchmark::State& state)
{
    const std::string& path = stl_path();
    size_t bytes = 0;
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        const long size = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        std::vector<char> data(static_cast<size_t>(size));
        bytes = std::fread(data.data(), 1, data.size(), f);
        std::fclose(f);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same into a buffer allocated once: the copy alone, without the page faults
// of fresh memory (which cost more than the copy on some virtual machines).
void BM_PlainReadReusedBuffer(benchmark::State& state)
{
    const std::string& path = stl_path();
    std::vector<char> data;
    size_t bytes = 0;
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        const long size = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        data.resize(static_cast<size_t>(size));
        bytes = std::fread(data.data(), 1, data.size(), f);
        std::fclose(f);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
}
BENCHMARK(BM_PlainReadReusedBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

template <class T>
size_t table_bytes(const std::vector<T>& v)
{
    return v.size() * sizeof(T);
}

size_t table_bytes(const std::vector<std::vector<int>>& v)
{
    size_t s = v.size() * sizeof(std::vector<int>);
    for (const auto& x : v) s += x.size() * sizeof(int);
    return s;
}

long peak_rss_kb()
{
    rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Peak resident memory of reading the STL and building normals and adjacency. The
// file is generated by a child process so that the generator's memory does not
// count.
int peak_memory()
{
    const char* dir = std::getenv("TMPDIR");
    const std::string path =
        std::string(dir && *dir ? dir : "/tmp") + "/vd_bench_stl_peak_" + std::to_string(getpid()) + ".stl";
    const pid_t child = fork();
    if (child == 0) {
        meshkernel::Mesh* m = bench::sphere_mesh(kTriangles);
        _exit(bench::write_binary_stl(m, path) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }

    meshkernel::Mesh::set_verbose(false);
    const long before = peak_rss_kb();
    meshkernel::Mesh* m = meshkernel::Mesh::read(path);
    std::remove(path.c_str());
    if (!m) return 1;
    const long afterRead = peak_rss_kb();
    m->need_normals();
    m->need_neighbors();
    m->need_adjacentfaces();
    m->need_across_edge();
    const long afterTables = peak_rss_kb();

    const double MB = 1024.0 * 1024.0;
    const size_t readTables = table_bytes(m->vertices) + table_bytes(m->faces);
    const size_t derived = table_bytes(m->normals) + table_bytes(m->neighbors) + table_bytes(m->adjacentfaces) +
                           table_bytes(m->across_edge);
    std::printf("binary STL, %zu facets, %zu vertices, %d threads\n", m->faces.size(), m->vertices.size(),
                omp_get_max_threads());
    std::printf("peak RSS before reading          %8.1f MB\n", before / 1024.0);
    std::printf("peak RSS after Mesh::read        %8.1f MB  (vertices + faces: %.1f MB)\n", afterRead / 1024.0,
                readTables / MB);
    std::printf("peak RSS after normals/adjacency %8.1f MB  (all tables: %.1f MB)\n", afterTables / 1024.0,
                (readTables + derived) / MB);
    delete m;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--peak-memory") == 0) return peak_memory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
