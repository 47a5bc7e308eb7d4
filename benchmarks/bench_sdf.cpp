// Meshing an appliance-like signed-distance tree: the offset shell of a closed
// arch-sized mesh (about 500k triangles) smoothly united with six capsule arms
// and two tubes, minus the arch itself, at cells of 0.2, 0.12 and 0.1 mm, on one
// thread and on all cores. Every run happens in a child process of its own so
// that its peak memory (resident set) is its own; "extra" is the peak less the
// resident set at the start of the run (the shared input: the arch, its
// distance structure and the node tree).
//
// When OpenVDB is available the same field is sampled into an OpenVDB float
// grid of the same voxel size and meshed by its volumeToMesh (adaptivity 0):
// the grid gets the field's values in every 8^3 leaf that the tree's bounds do
// not put away from the surface, and negative tiles where they put it inside,
// as a narrow-band level set would hold them. Both sides use the same threads
// (OpenMP for the sampling, TBB inside OpenVDB, both limited to the count).
//
// The arch is itself meshed from a tree (a tube along a horseshoe with fourteen
// crowns), so it is closed and outward. "cpu s" is the run's processor time
// (user + system), a fairer figure than wall time on a shared machine; "eval
// share" is the share of it spent evaluating the tree (its evaluation count
// times the cost of one evaluation near the surface).
// Usage: bench_sdf [cell ...]; VD_BENCH_THREADS=all skips the one-thread runs.
#include <omp.h>
#include <sys/resource.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KDtree.h"
#include "Mesh.h"
#include "SDF/sdf_entities.h"
#include "SDF/sdf_render.h"

#if VD_HAVE_OPENVDB
#include <openvdb/openvdb.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <tbb/global_control.h>
#endif

using meshkernel::dvec3;
using meshkernel::Mesh;
using meshkernel::point;

namespace {

double cpuNow()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long rssKb()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atol(line + 6);
    std::fclose(f);
    return kb;
}

// Points along the horseshoe x = 25 t, z = 25 (1 - t^2), t in [-1, 1], scaled.
std::vector<point> horseshoe(float scale, float y, float step)
{
    std::vector<point> pts;
    float t = -1.0f;
    while (t <= 1.0f) {
        pts.push_back(point(25.0f * t * scale, y, 25.0f * (1.0f - t * t) * scale));
        const float speed = 25.0f * scale * std::sqrt(1.0f + 4.0f * t * t);
        t += step / speed;
    }
    return pts;
}

Mesh* makeArch(double cell)
{
    SDFGarbageCollector gc;
    // A plain union: a smooth one over this many children would pull the far
    // field (their outside values) below zero.
    auto* u = new SDF_union();
    gc.append(u);
    auto* base = new SDF_Tube(horseshoe(1.0f, 0.0f, 0.2f), 6.0f);
    gc.append(base);
    u->addSDF(*base);
    const std::vector<point> crowns = horseshoe(1.0f, 5.0f, 5.0f);
    for (size_t i = 0; i < crowns.size() && i < 14; ++i) {
        auto* s = new SDF_Sphere(crowns[i], 4.0f);
        gc.append(s);
        u->addSDF(*s);
    }
    SDF_Render render;
    return render.march_cube(*u, dvec3(cell, cell, cell), 0.0);
}

// Counts evaluations (per thread, summed on demand) around a tree.
class CountingNode : public SDF_Base {
public:
    explicit CountingNode(const SDF_Base& c) : child(c) { setDomainAs(c.getDomain()); }
    double eval(const dvec3& p) const override
    {
        evals.fetch_add(1, std::memory_order_relaxed);
        return child.eval(p);
    }
    SDF_Range evalBounds(const dvec3& lo, const dvec3& hi) const override
    {
        bounds.fetch_add(1, std::memory_order_relaxed);
        return child.evalBounds(lo, hi);
    }
    mutable std::atomic<long> evals{0}, bounds{0};

private:
    const SDF_Base& child;
};

struct Result {
    double seconds = 0.0;
    double cpuSeconds = 0.0;  // user + system time of the run's process
    long peakKb = 0, startKb = 0;
    long triangles = 0;
    long evals = 0, bounds = 0;
};

// Runs f in a child process and returns what it wrote to the pipe.
template <class F>
Result isolated(F f)
{
    int fd[2];
    if (pipe(fd) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        Result r = f();
        r.peakKb = 0;
        // CPU time spent before the run (inherited work is not counted by the
        // child's rusage, but its own set-up is).
        r.cpuSeconds = double(before.ru_utime.tv_sec + before.ru_stime.tv_sec) +
                       1e-6 * double(before.ru_utime.tv_usec + before.ru_stime.tv_usec);
        if (write(fd[1], &r, sizeof r) != ssize_t(sizeof r)) _exit(1);
        _exit(0);
    }
    close(fd[1]);
    Result r;
    if (read(fd[0], &r, sizeof r) != ssize_t(sizeof r)) r = {};
    close(fd[0]);
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    r.peakKb = ru.ru_maxrss;
    r.cpuSeconds = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + 1e-6 * double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) -
                   r.cpuSeconds;
    return r;
}

#if VD_HAVE_OPENVDB
// The field sampled into an OpenVDB grid: leaf blocks that may hold the surface
// are evaluated voxel by voxel, blocks surely inside become negative tiles.
long vdbMesh(const SDF_Base& root, double cell, long& evals)
{
    using namespace openvdb;
    const SDF_Rect3 d = root.getDomain();
    const dvec3 origin = d.origin - dvec3(0.1, 0.1, 0.1);
    int n[3];
    for (int a = 0; a < 3; ++a) n[a] = int(std::ceil((d.size[a] + 0.2) / cell));
    const float background = 1.0f;
    FloatGrid::Ptr grid = FloatGrid::create(background);
    grid->setTransform(math::Transform::createLinearTransform(cell));
    auto node = [&](int i, int j, int k) { return dvec3(origin[0] + i * cell, origin[1] + j * cell, origin[2] + k * cell); };

    // Blocks of 64 voxels split down to the 8^3 leaves, as the bounds allow.
    struct Block {
        int o[3];
        int s;
    };
    std::vector<Block> level;
    for (int i = 0; i < n[0]; i += 64)
        for (int j = 0; j < n[1]; j += 64)
            for (int k = 0; k < n[2]; k += 64) level.push_back({{i, j, k}, 64});
    std::vector<Block> leaves, inside;
    while (!level.empty()) {
        std::vector<int> cls(level.size());
#pragma omp parallel for schedule(dynamic, 4)
        for (long b = 0; b < long(level.size()); ++b) {
            const Block& blk = level[size_t(b)];
            const int hiI = std::min(blk.o[0] + blk.s, n[0] - 1), hiJ = std::min(blk.o[1] + blk.s, n[1] - 1),
                      hiK = std::min(blk.o[2] + blk.s, n[2] - 1);
            const SDF_Range r = root.evalBounds(node(blk.o[0], blk.o[1], blk.o[2]), node(hiI, hiJ, hiK));
            cls[size_t(b)] = r.lo > 1e-4 ? 0 : (r.hi < -1e-4 ? 1 : 2);
        }
        std::vector<Block> next;
        for (size_t b = 0; b < level.size(); ++b) {
            const Block& blk = level[b];
            if (cls[b] == 0) continue;
            if (cls[b] == 1) {
                inside.push_back(blk);
                continue;
            }
            if (blk.s == 8) {
                leaves.push_back(blk);
                continue;
            }
            const int h = blk.s / 2;
            for (int c = 0; c < 8; ++c) {
                Block k{{blk.o[0] + (c & 1) * h, blk.o[1] + ((c >> 1) & 1) * h, blk.o[2] + ((c >> 2) & 1) * h}, h};
                if (k.o[0] < n[0] && k.o[1] < n[1] && k.o[2] < n[2]) next.push_back(k);
            }
        }
        level.swap(next);
    }
    using LeafT = FloatTree::LeafNodeType;
    std::vector<LeafT*> made(leaves.size(), nullptr);
    long count = 0;
#pragma omp parallel for schedule(dynamic, 8) reduction(+ : count)
    for (long b = 0; b < long(leaves.size()); ++b) {
        const Block& blk = leaves[size_t(b)];
        auto* leaf = new LeafT(Coord(blk.o[0], blk.o[1], blk.o[2]), background, false);
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j)
                for (int k = 0; k < 8; ++k) {
                    const int gi = blk.o[0] + i, gj = blk.o[1] + j, gk = blk.o[2] + k;
                    if (gi >= n[0] || gj >= n[1] || gk >= n[2]) continue;
                    leaf->setValueOn(Coord(gi, gj, gk), float(root.eval(node(gi, gj, gk))));
                    ++count;
                }
        made[size_t(b)] = leaf;
    }
    evals = count;
    FloatTree& tree = grid->tree();
    for (LeafT* leaf : made) tree.addLeaf(leaf);
    for (const Block& blk : inside)
        for (int i = 0; i < blk.s; i += 8)
            for (int j = 0; j < blk.s; j += 8)
                for (int k = 0; k < blk.s; k += 8)
                    tree.addTile(1, Coord(blk.o[0] + i, blk.o[1] + j, blk.o[2] + k), -background, false);
    std::vector<Vec3s> points;
    std::vector<Vec3I> triangles;
    std::vector<Vec4I> quads;
    tools::volumeToMesh(*grid, points, triangles, quads, 0.0, 0.0);
    return long(triangles.size() + 2 * quads.size());
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    Mesh::set_verbose(false);
    std::vector<double> cells;
    for (int i = 1; i < argc; ++i) cells.push_back(std::atof(argv[i]));
    if (cells.empty()) cells = {0.2, 0.12, 0.1};
    const int allThreads = omp_get_max_threads();
    // VD_BENCH_THREADS=all runs on all cores only (1 and all by default).
    std::vector<int> threadCounts = {1, allThreads};
    if (const char* t = std::getenv("VD_BENCH_THREADS"); t && std::strcmp(t, "all") == 0) threadCounts = {allThreads};
#if VD_HAVE_OPENVDB
    openvdb::initialize();
#endif

    double t0 = now();
    std::unique_ptr<Mesh> arch(makeArch(0.14));
    if (!arch) return 1;
    arch->need_normals();
    meshkernel::KDtree archTree(arch->vertices);
    std::printf("arch: %zu triangles, %zu vertices (built in %.1f s)\n", arch->faces.size(), arch->vertices.size(),
                now() - t0);

    // The appliance tree.
    t0 = now();
    SDFGarbageCollector gc;
    auto* shell = new SDF_OffsetCustom(arch.get(), 1.0f, 0.1f);
    gc.append(shell);
    auto* joined = new SDF_union_rounded(0.5f);
    gc.append(joined);
    joined->addSDF(*shell);
    const std::vector<point> outer = horseshoe(1.0f, 2.0f, 10.0f), inner = horseshoe(0.55f, 6.0f, 10.0f);
    for (size_t i = 0; i < 6 && i < outer.size() && i < inner.size(); ++i) {
        auto* arm = new SDF_Capsule(outer[i + 1], inner[i + 1], 0.6f);
        gc.append(arm);
        joined->addSDF(*arm);
    }
    for (float y : {4.0f, 8.0f}) {
        auto* bar = new SDF_Tube(horseshoe(0.6f, y, 0.2f), 0.8f);
        gc.append(bar);
        joined->addSDF(*bar);
    }
    auto* cut = new SDF_SurfClosedDist(arch.get(), &archTree, 0.0f);
    gc.append(cut);
    cut->setDomainAs(joined->getDomain());
    auto* root = new SDF_difference(*joined, *cut);
    gc.append(root);
    const SDF_Rect3 dom = root->getDomain();
    std::printf("tree: %zu shell balls, domain %.1f x %.1f x %.1f mm (built in %.1f s); threads: 1 and %d\n",
                shell->sampleCount(), dom.size[0], dom.size[1], dom.size[2], now() - t0, allThreads);
    std::printf("\n%-6s %-8s %-8s %10s %10s %10s %10s %10s %12s %12s %10s\n", "cell", "mesher", "threads", "seconds",
                "cpu s", "triangles", "peak MB", "extra MB", "evaluations", "dense MB", "eval share");

    for (double cell : cells) {
        long long nodes = 1;
        for (int a = 0; a < 3; ++a) nodes *= (long long)std::ceil((dom.size[a] + 0.2) / cell);
        const double denseMb = double(nodes) * 8.0 / (1024.0 * 1024.0);
        for (int threads : threadCounts) {
            const Result ours = isolated([&]() {
                omp_set_num_threads(threads);
                Result r;
                r.startKb = rssKb();
                CountingNode counted(*root);
                const double s = now();
                SDF_Render render;
                std::unique_ptr<Mesh> m(render.march_cube(counted, dvec3(cell, cell, cell), 0.0));
                r.seconds = now() - s;
                r.triangles = m ? long(m->faces.size()) : 0;
                r.evals = counted.evals.load();
                r.bounds = counted.bounds.load();
                return r;
            });
            // Evaluation share: the evaluations of the run repeated on one
            // thread over near-surface points, scaled to the run's count.
            double evalShare = 0.0;
            {
                const int sample = 20000;
                double s = cpuNow(), sink = 0.0;
                for (int i = 0; i < sample; ++i) {
                    const point& v = arch->vertices[size_t(i) * 7 % arch->vertices.size()];
                    const point& nv = arch->normals[size_t(i) * 7 % arch->vertices.size()];
                    sink += root->eval(dvec3(v[0], v[1], v[2]) + dvec3(nv[0], nv[1], nv[2]) * (0.1 * (i % 13)));
                }
                const double per = (cpuNow() - s) / sample + (sink == 12345.0 ? 1 : 0);
                evalShare = per * double(ours.evals) / ours.cpuSeconds;
            }
            std::printf("%-6.2f %-8s %-8d %10.2f %10.2f %10ld %10.1f %10.1f %12ld %12.0f %9.0f%%\n", cell, "ours",
                        threads, ours.seconds, ours.cpuSeconds, ours.triangles, ours.peakKb / 1024.0, (ours.peakKb - ours.startKb) / 1024.0,
                        ours.evals, denseMb, 100.0 * std::min(evalShare, 1.0));
            std::fflush(stdout);
#if VD_HAVE_OPENVDB
            const Result vdb = isolated([&]() {
                omp_set_num_threads(threads);
                tbb::global_control limit(tbb::global_control::max_allowed_parallelism, size_t(threads));
                Result r;
                r.startKb = rssKb();
                const double s = now();
                r.triangles = vdbMesh(*root, cell, r.evals);
                r.seconds = now() - s;
                return r;
            });
            std::printf("%-6.2f %-8s %-8d %10.2f %10.2f %10ld %10.1f %10.1f %12ld %12.0f %10s\n", cell, "openvdb",
                        threads, vdb.seconds, vdb.cpuSeconds, vdb.triangles, vdb.peakKb / 1024.0, (vdb.peakKb - vdb.startKb) / 1024.0,
                        vdb.evals, denseMb, "");
            std::fflush(stdout);
#endif
        }
    }
    return 0;
}
