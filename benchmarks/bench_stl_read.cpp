// Reading a binary STL of about 1M triangles (a closed geodesic sphere, so every
// corner position is shared by about six facets), with the file in the page cache
// (warm) and evicted from it before every read (cold):
//   - Mesh::read with corner welding, on one thread and on all cores;
//   - Assimp's import with aiProcess_JoinIdenticalVertices (one thread): as is,
//     which keeps the per-facet normals and so welds little, and with the normals
//     removed first, which welds by position like Mesh::read and gives the same
//     vertex count (the like-for-like row);
//   - a plain read of the file's bytes into memory, the floor for any reader: into
//     a page-aligned buffer reused across iterations (the floor proper: the copy
//     alone; where a buffer starts within its page changes the kernel's copy
//     severalfold), a memcpy of the same bytes between two such buffers, and a
//     read into a fresh buffer on one thread and on all cores (the copy plus the
//     page faults of fresh memory, which swing widely on a busy virtual machine).
// The warm Mesh::read rows also time the aligned read and the memcpy of the same
// file right after each read, outside their own timing, and report their
// fastest times ("floor_ms", "memcpy_ms") and the ratio of the fastest read to
// the aligned read ("x_floor"): all are measured side by side under the same load.
// Every row states its thread count, the vertices and faces it produced and the
// machine's load average. VD_BENCH_STL=<file> reads that binary STL instead of the
// sphere (a real scan, say), left where it is. The input lives in a private temporary folder that is
// removed when the program ends. With --benchmark_repetitions each row also
// reports its minimum, the run least disturbed by other work on a busy machine.
// Run with --peak-memory instead to print the peak resident memory of reading the
// file and building its normals and adjacency, beside the size of the final tables.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchFiles.h"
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
        if (const char* given = std::getenv("VD_BENCH_STL")) return std::string(given);
        const std::string p = bench::temp_folder().file("sphere.stl");
        meshkernel::Mesh* m = bench::sphere_mesh(kTriangles);
        if (!bench::write_binary_stl(m, p)) {
            std::fprintf(stderr, "cannot write %s\n", p.c_str());
            std::exit(1);
        }
        delete m;
        return p;
    }();
    return path;
}

// Cold rows (range "cold" = 1) evict the file before every iteration, outside the
// timing, and report the share of its pages still cached when the read began.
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

// A buffer that starts on a page boundary, kept from call to call (its pages
// are touched once, when it grows).
struct PageBuffer {
    char* data = nullptr;
    size_t size = 0, capacity = 0;
    PageBuffer() = default;
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;
    ~PageBuffer() { std::free(data); }
    bool resize(size_t n)
    {
        if (n > capacity) {
            std::free(data);
            data = nullptr;
            capacity = 0;
            void* p = nullptr;
            if (posix_memalign(&p, 4096, n) != 0) return false;
            data = static_cast<char*>(p);
            capacity = n;
            std::memset(data, 0, n);
        }
        size = n;
        return true;
    }
};

// Reads the whole file into buf; the seconds it took.
double read_into(const std::string& path, PageBuffer& buf)
{
    const double t0 = omp_get_wtime();
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return 1e30;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !buf.resize(size_t(st.st_size))) {
        ::close(fd);
        return 1e30;
    }
    size_t got = 0;
    while (got < buf.size) {
        const ssize_t r = ::read(fd, buf.data + got, buf.size - got);
        if (r <= 0) break;
        got += size_t(r);
    }
    ::close(fd);
    benchmark::DoNotOptimize(buf.data);
    const double t1 = omp_get_wtime();
    return got == buf.size ? t1 - t0 : 1e30;
}

// Copies from into to (both page-aligned, to grown to the size); the seconds.
double copy_into(const PageBuffer& from, PageBuffer& to)
{
    if (!to.resize(from.size)) return 1e30;
    const double t0 = omp_get_wtime();
    std::memcpy(to.data, from.data, from.size);
    benchmark::DoNotOptimize(to.data);
    benchmark::ClobberMemory();
    return omp_get_wtime() - t0;
}

// Arguments: threads (0 = all cores), cold.
void BM_MeshRead(benchmark::State& state)
{
    const std::string& path = stl_path();
    meshkernel::Mesh::set_verbose(false);
    const int threads = bench::threads_arg(state.range(0));
    bench::ThreadScope scope(threads);
    const bool cold = state.range(1) != 0;
    Cache cache{state, path, cold};
    size_t nv = 0, nf = 0;
    PageBuffer floorBuffer, copyBuffer;
    double fastestRead = 1e30, fastestFloor = 1e30, fastestCopy = 1e30;
    for (auto _ : state) {
        cache.before();
        const double t0 = omp_get_wtime();
        meshkernel::Mesh* m = meshkernel::Mesh::read(path);
        const double t1 = omp_get_wtime();
        if (!m) {
            state.SkipWithError("Mesh::read failed");
            break;
        }
        nv = m->vertices.size();
        nf = m->faces.size();
        delete m;
        if (!cold) {
            state.PauseTiming();
            fastestRead = std::min(fastestRead, t1 - t0);
            fastestFloor = std::min(fastestFloor, read_into(path, floorBuffer));
            fastestCopy = std::min(fastestCopy, copy_into(floorBuffer, copyBuffer));
            state.ResumeTiming();
        }
    }
    state.counters["threads"] = threads;
    state.counters["vertices"] = double(nv);
    state.counters["faces"] = double(nf);
    if (!cold && fastestFloor < 1e30) {
        state.counters["floor_ms"] = 1e3 * fastestFloor;
        state.counters["memcpy_ms"] = 1e3 * fastestCopy;
        state.counters["x_floor"] = fastestRead / fastestFloor;
    }
}
BENCHMARK(BM_MeshRead)
    ->ArgNames({"threads", "cold"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", bench::min_of);

#if VD_HAVE_ASSIMP
// Facets of Assimp's welded mesh that differ from Mesh::read's of the same file:
// each of Assimp's vertices is looked up among ours by its coordinates, and
// facet i (both keep the file's facet order) must have the same corners. Every
// facet differs when the counts differ.
size_t facets_differing(const aiMesh& a, const meshkernel::Mesh& ours)
{
    const size_t nf = ours.faces.size();
    if (a.mNumFaces != nf || a.mNumVertices != ours.vertices.size()) return std::max<size_t>(a.mNumFaces, nf);
    const auto less = [&ours](int i, int j) {
        const auto &p = ours.vertices[size_t(i)], &q = ours.vertices[size_t(j)];
        return p[0] < q[0] || (p[0] == q[0] && (p[1] < q[1] || (p[1] == q[1] && p[2] < q[2])));
    };
    std::vector<int> order(ours.vertices.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::sort(order.begin(), order.end(), less);
    // Our vertex at each of Assimp's (-1: none at its position).
    std::vector<int> ourVertex(a.mNumVertices, -1);
    for (unsigned v = 0; v < a.mNumVertices; ++v) {
        const aiVector3D& p = a.mVertices[v];
        const auto at = [&](int i) {
            const auto& q = ours.vertices[size_t(i)];
            return q[0] == p.x && q[1] == p.y && q[2] == p.z;
        };
        auto it = std::lower_bound(order.begin(), order.end(), p, [&ours](int i, const aiVector3D& k) {
            const auto& q = ours.vertices[size_t(i)];
            return q[0] < k.x || (q[0] == k.x && (q[1] < k.y || (q[1] == k.y && q[2] < k.z)));
        });
        if (it != order.end() && at(*it)) ourVertex[v] = *it;
    }
    size_t differ = 0;
    for (size_t f = 0; f < nf; ++f) {
        const aiFace& af = a.mFaces[f];
        bool same = af.mNumIndices == 3;
        for (unsigned k = 0; same && k < 3; ++k) same = ourVertex[af.mIndices[k]] == ours.faces[f][int(k)];
        differ += same ? 0 : 1;
    }
    return differ;
}

// Assimp imports on the calling thread. Argument: cold. Without the normals, its
// mesh is compared with Mesh::read's, facet by facet (counter "facets_differ";
// the row fails when any does).
void assimp_import(benchmark::State& state, bool dropNormals)
{
    const std::string& path = stl_path();
    Cache cache{state, path, state.range(0) != 0};
    size_t nv = 0, nf = 0;
    for (auto _ : state) {
        cache.before();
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
    if (dropNormals && !state.error_occurred()) {
        Assimp::Importer importer;
        importer.SetPropertyInteger(AI_CONFIG_PP_RVC_FLAGS, aiComponent_NORMALS);
        const aiScene* scene = importer.ReadFile(path, aiProcess_JoinIdenticalVertices | aiProcess_RemoveComponent);
        meshkernel::Mesh::set_verbose(false);
        std::unique_ptr<meshkernel::Mesh> ours(meshkernel::Mesh::read(path));
        const size_t differ = scene && scene->mNumMeshes > 0 && ours ? facets_differing(*scene->mMeshes[0], *ours)
                                                                     : size_t(-1);
        state.counters["facets_differ"] = double(differ);
        if (differ != 0) state.SkipWithError("Assimp's welded mesh differs from Mesh::read's");
    }
    state.counters["threads"] = 1;
    state.counters["vertices"] = double(nv);
    state.counters["faces"] = double(nf);
}

void BM_AssimpJoinIdenticalVertices(benchmark::State& state)
{
    assimp_import(state, false);
}
BENCHMARK(BM_AssimpJoinIdenticalVertices)->ArgName("cold")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AssimpJoinIdenticalVerticesWithoutNormals(benchmark::State& state)
{
    assimp_import(state, true);
}
BENCHMARK(BM_AssimpJoinIdenticalVerticesWithoutNormals)
    ->ArgName("cold")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

// The file's bytes into a fresh buffer, as any reader must at least do (one
// thread). Argument: cold.
void BM_PlainRead(benchmark::State& state)
{
    const std::string& path = stl_path();
    Cache cache{state, path, state.range(0) != 0};
    size_t bytes = 0;
    for (auto _ : state) {
        cache.before();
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
BENCHMARK(BM_PlainRead)
    ->ArgName("cold")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", bench::min_of);

// The file's bytes into a fresh buffer on several threads at once (pread of equal
// ranges, one per thread): the floor at the thread count of a parallel reader.
// Arguments: threads (0 = all cores), cold.
void BM_PlainReadThreads(benchmark::State& state)
{
    const std::string& path = stl_path();
    const int threads = bench::threads_arg(state.range(0));
    Cache cache{state, path, state.range(1) != 0};
    size_t bytes = 0;
    for (auto _ : state) {
        cache.before();
        const int fd = ::open(path.c_str(), O_RDONLY);
        struct stat st;
        ::fstat(fd, &st);
        const size_t size = size_t(st.st_size);
        std::unique_ptr<char[]> data(new char[size]);  // not zeroed: each thread touches its own pages
        size_t total = 0;
#pragma omp parallel for schedule(static, 1) num_threads(threads) reduction(+ : total)
        for (int t = 0; t < threads; ++t) {
            const size_t lo = size * size_t(t) / size_t(threads), hi = size * size_t(t + 1) / size_t(threads);
            size_t done = 0;
            while (lo + done < hi) {
                const ssize_t r = ::pread(fd, data.get() + lo + done, hi - lo - done, off_t(lo + done));
                if (r <= 0) break;
                done += size_t(r);
            }
            total += done;
        }
        ::close(fd);
        bytes = total;
        benchmark::DoNotOptimize(data.get());
    }
    state.counters["threads"] = threads;
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
}
BENCHMARK(BM_PlainReadThreads)
    ->ArgNames({"threads", "cold"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", bench::min_of);

// The same into a page-aligned buffer allocated once: the copy alone, without
// the page faults of fresh memory (which cost more than the copy on some virtual
// machines). This is the floor a reader is measured against (warm: the file in
// the page cache).
void BM_PlainReadReusedBuffer(benchmark::State& state)
{
    const std::string& path = stl_path();
    PageBuffer data;
    read_into(path, data);  // the buffer's pages are touched once, before timing
    for (auto _ : state) {
        if (read_into(path, data) >= 1e30) {
            state.SkipWithError("read failed");
            break;
        }
    }
    state.counters["load1"] = bench::load_average();
    state.SetBytesProcessed(int64_t(data.size) * state.iterations());
}
BENCHMARK(BM_PlainReadReusedBuffer)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", bench::min_of);

// A memcpy of the file's bytes between two page-aligned buffers allocated once:
// the cost of moving the bytes through memory, without the kernel.
void BM_MemcpyFileBytes(benchmark::State& state)
{
    const std::string& path = stl_path();
    PageBuffer data, copy;
    read_into(path, data);
    copy_into(data, copy);
    for (auto _ : state) copy_into(data, copy);
    state.counters["load1"] = bench::load_average();
    state.SetBytesProcessed(int64_t(data.size) * state.iterations());
}
BENCHMARK(BM_MemcpyFileBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", bench::min_of);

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
    const std::string path = bench::temp_folder().file("peak.stl");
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
