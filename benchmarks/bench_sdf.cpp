// Meshing an appliance-like signed-distance tree: the offset shell of a closed
// arch-sized mesh (about 500k triangles) smoothly united with six capsule arms
// and two tubes, minus the arch itself, at cells of 0.2, 0.12 and 0.1 mm.
//
// Two parts:
// - "same samples" (one thread): the field is sampled once, outside the timers,
//   and our mesher and OpenVDB's volumeToMesh (adaptivity 0) mesh those same
//   samples; min and median of three alternating runs, with each result's
//   triangles and its open, overused (more than two faces) and turned (two
//   faces the same way round) edges. Only the meshing is compared here; its
//   time is the process's processor time (one thread: unaffected by other
//   programs sharing the core).
// - "pipeline" (one thread and all cores): our whole meshing of the tree,
//   sampling included, each run in a child process of its own so that its peak
//   memory (resident set) is its own; "extra" is the peak less the resident set
//   at the start of the run (the shared input: the arch, its distance structure
//   and the node tree). With OpenVDB, the row "leaf8+vdb" is our tree sampled in
//   whole 8^3 leaves (one evalMany per leaf) and meshed by volumeToMesh: the cost
//   of that pipeline, whose time is mostly the sampling (it evaluates more nodes
//   than our mesher, which prunes to 4^3 blocks), not a comparison of meshers.
//
// The arch is itself meshed from a tree (a tube along a horseshoe with fourteen
// crowns), so it is closed and outward. "cpu s" is the run's processor time
// (user + system), a fairer figure than wall time on a shared machine; "eval
// share" is the share of it spent evaluating the tree (its evaluation count
// times the cost of one evaluation near the surface; too high for evalMany's).
// Usage: bench_sdf [cell ...]; VD_BENCH_PART=samples or =pipeline runs one part,
// VD_BENCH_REPS the runs of each mesher on the same samples (default 3);
// VD_BENCH_THREADS=all skips the one-thread pipeline runs, =1 the all-core ones.
#include <omp.h>
#include <sys/resource.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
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
    void evalMany(const dvec3& lo, const dvec3& hi, const dvec3* p, size_t n, double* out) const override
    {
        evals.fetch_add(long(n), std::memory_order_relaxed);
        child.evalMany(lo, hi, p, n, out);
    }
    mutable std::atomic<long> evals{0}, bounds{0};

private:
    const SDF_Base& child;
};

double cpuOfProcess()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + 1e-6 * double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
}

#if VD_HAVE_OPENVDB
// Our tree sampled into an OpenVDB grid and meshed by volumeToMesh: leaf blocks
// that may hold the surface are evaluated by one evalMany call each (nodes in
// grid order), blocks surely inside become negative tiles.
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
        std::vector<Coord> at;
        std::vector<dvec3> pts;
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j)
                for (int k = 0; k < 8; ++k) {
                    const int gi = blk.o[0] + i, gj = blk.o[1] + j, gk = blk.o[2] + k;
                    if (gi >= n[0] || gj >= n[1] || gk >= n[2]) continue;
                    at.push_back(Coord(gi, gj, gk));
                    pts.push_back(node(gi, gj, gk));
                }
        std::vector<double> vals(pts.size());
        if (!pts.empty()) {
            const SDF_SharedValues shared;
            root.evalMany(pts.front(), pts.back(), pts.data(), pts.size(), vals.data());
        }
        for (size_t v = 0; v < pts.size(); ++v) leaf->setValueOn(at[v], float(vals[v]));
        count += long(pts.size());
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

// The arch and the appliance tree over it.
struct Scene {
    std::unique_ptr<Mesh> arch;
    std::unique_ptr<meshkernel::KDtree> archTree;
    SDFGarbageCollector gc;
    SDF_Base* root = nullptr;
    size_t balls = 0;
};

void buildScene(Scene& sc)
{
    sc.arch.reset(makeArch(0.14));
    sc.arch->need_normals();
    sc.archTree.reset(new meshkernel::KDtree(sc.arch->vertices));
    auto* shell = new SDF_OffsetCustom(sc.arch.get(), 1.0f, 0.1f);
    sc.gc.append(shell);
    sc.balls = shell->sampleCount();
    auto* joined = new SDF_union_rounded(0.5f);
    sc.gc.append(joined);
    joined->addSDF(*shell);
    const std::vector<point> outer = horseshoe(1.0f, 2.0f, 10.0f), inner = horseshoe(0.55f, 6.0f, 10.0f);
    for (size_t i = 0; i < 6 && i + 1 < outer.size() && i + 1 < inner.size(); ++i) {
        auto* arm = new SDF_Capsule(outer[i + 1], inner[i + 1], 0.6f);
        sc.gc.append(arm);
        joined->addSDF(*arm);
    }
    for (float y : {4.0f, 8.0f}) {
        auto* bar = new SDF_Tube(horseshoe(0.6f, y, 0.2f), 0.8f);
        sc.gc.append(bar);
        joined->addSDF(*bar);
    }
    auto* cut = new SDF_SurfClosedDist(sc.arch.get(), sc.archTree.get(), 0.0f);
    sc.gc.append(cut);
    cut->setDomainAs(joined->getDomain());
    sc.root = new SDF_difference(*joined, *cut);
    sc.gc.append(sc.root);
}

// ===================================================================== the meshers on the same samples
//
// The field is sampled once, outside the timers, on the mesher's grid (nodes at
// the domain's origin less 0.1 plus (i, j, k) * cell): in 8^3-node leaves that
// the tree's bounds do not put away from the surface the values are evaluated,
// the other leaves hold +1 (outside) or -1 (inside). Our mesher then meshes a
// node that only looks these samples up (its bounds are the stored leaves'
// ranges), and OpenVDB's volumeToMesh meshes a float grid holding the same
// values (active leaves, inside tiles of -1, background +1). Both sides see one
// field, node for node, so only the meshing is timed.
struct Samples {
    dvec3 origin;
    double cell = 0.0;
    int n[3] = {0, 0, 0};   // nodes per axis
    int nl[3] = {0, 0, 0};  // leaves per axis
    std::vector<int> slot;  // per leaf: stored leaf index, or kOutside / kInside
    std::vector<float> values;  // 512 per stored leaf, (i, j, k) local order
    std::vector<float> lo, hi;  // value range per stored leaf
    std::vector<std::array<int, 3>> stored;  // first node of each stored leaf
    static constexpr int kOutside = -1, kInside = -2;

    int leafIndex(int li, int lj, int lk) const { return (li * nl[1] + lj) * nl[2] + lk; }
    float at(int i, int j, int k) const
    {
        const int s = slot[size_t(leafIndex(i >> 3, j >> 3, k >> 3))];
        if (s == kOutside) return 1.0f;
        if (s == kInside) return -1.0f;
        return values[size_t(s) * 512 + size_t(((i & 7) * 8 + (j & 7)) * 8 + (k & 7))];
    }
};

Samples sampleField(const SDF_Base& root, double cell)
{
    Samples s;
    const SDF_Rect3 d = root.getDomain();
    s.origin = d.origin - dvec3(0.1, 0.1, 0.1);
    s.cell = cell;
    for (int a = 0; a < 3; ++a) {
        s.n[a] = int(std::ceil((d.size[a] + 0.2) / cell)) + 1;
        s.nl[a] = (s.n[a] + 7) / 8;
    }
    auto node = [&](int i, int j, int k) { return dvec3(s.origin[0] + i * cell, s.origin[1] + j * cell, s.origin[2] + k * cell); };
    const long leaves = long(s.nl[0]) * s.nl[1] * s.nl[2];
    s.slot.assign(size_t(leaves), Samples::kOutside);
    std::vector<uint8_t> mixed(size_t(leaves), 0);
#pragma omp parallel for schedule(dynamic, 64)
    for (long l = 0; l < leaves; ++l) {
        const int li = int(l / (long(s.nl[1]) * s.nl[2])), lj = int(l / s.nl[2] % s.nl[1]), lk = int(l % s.nl[2]);
        const int i0 = li * 8, j0 = lj * 8, k0 = lk * 8;
        const SDF_Range r = root.evalBounds(node(i0, j0, k0), node(std::min(i0 + 7, s.n[0] - 1),
                                                                    std::min(j0 + 7, s.n[1] - 1),
                                                                    std::min(k0 + 7, s.n[2] - 1)));
        if (r.lo > 1e-4) continue;
        if (r.hi < -1e-4) {
            s.slot[size_t(l)] = Samples::kInside;
            continue;
        }
        mixed[size_t(l)] = 1;
    }
    for (long l = 0; l < leaves; ++l)
        if (mixed[size_t(l)]) {
            s.slot[size_t(l)] = int(s.stored.size());
            s.stored.push_back({int(l / (long(s.nl[1]) * s.nl[2])) * 8, int(l / s.nl[2] % s.nl[1]) * 8, int(l % s.nl[2]) * 8});
        }
    s.values.assign(s.stored.size() * 512, 1.0f);
    s.lo.assign(s.stored.size(), 0.0f);
    s.hi.assign(s.stored.size(), 0.0f);
#pragma omp parallel for schedule(dynamic, 8)
    for (long b = 0; b < long(s.stored.size()); ++b) {
        const std::array<int, 3>& o = s.stored[size_t(b)];
        std::vector<int> at;
        std::vector<dvec3> pts;
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j)
                for (int k = 0; k < 8; ++k) {
                    if (o[0] + i >= s.n[0] || o[1] + j >= s.n[1] || o[2] + k >= s.n[2]) continue;
                    at.push_back((i * 8 + j) * 8 + k);
                    pts.push_back(node(o[0] + i, o[1] + j, o[2] + k));
                }
        std::vector<double> vals(pts.size());
        {
            const SDF_SharedValues shared;
            root.evalMany(pts.front(), pts.back(), pts.data(), pts.size(), vals.data());
        }
        float lo = std::numeric_limits<float>::infinity(), hi = -lo;
        for (size_t v = 0; v < pts.size(); ++v) {
            const float f = float(vals[v]);
            s.values[size_t(b) * 512 + size_t(at[v])] = f;
            lo = std::min(lo, f);
            hi = std::max(hi, f);
        }
        s.lo[size_t(b)] = lo;
        s.hi[size_t(b)] = hi;
    }
    return s;
}

// A node that answers the stored samples at the grid's nodes.
class SampledNode final : public SDF_Base {
public:
    SampledNode(const Samples& samples, const SDF_Rect3& dom) : s(samples) { setDomainAs(dom); }
    double eval(const dvec3& p) const override
    {
        int c[3];
        index(p, c);
        return double(s.at(c[0], c[1], c[2]));
    }
    void evalMany(const dvec3&, const dvec3&, const dvec3* p, size_t n, double* out) const override
    {
        for (size_t v = 0; v < n; ++v) out[v] = eval(p[v]);
    }
    SDF_Range evalBounds(const dvec3& lo, const dvec3& hi) const override
    {
        int a[3], b[3];
        index(lo, a);
        index(hi, b);
        SDF_Range r{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
        for (int li = a[0] >> 3; li <= b[0] >> 3; ++li)
            for (int lj = a[1] >> 3; lj <= b[1] >> 3; ++lj)
                for (int lk = a[2] >> 3; lk <= b[2] >> 3; ++lk) {
                    const int slot = s.slot[size_t(s.leafIndex(li, lj, lk))];
                    if (slot == Samples::kOutside)
                        r.include(1.0);
                    else if (slot == Samples::kInside)
                        r.include(-1.0);
                    else
                        r.include(SDF_Range{double(s.lo[size_t(slot)]), double(s.hi[size_t(slot)])});
                }
        return r;
    }

private:
    const Samples& s;
    // The grid node at p (the mesher asks for nodes only; p - origin >= -cell / 2).
    void index(const dvec3& p, int c[3]) const
    {
        for (int a = 0; a < 3; ++a) c[a] = std::min(int((p[a] - s.origin[a]) * inv + 0.5), s.n[a] - 1);
    }
    const double inv = 1.0 / s.cell;
};

// Edges used once (open), more than twice, or twice in the same direction
// (neighbours facing opposite ways), over a triangle list of shared vertices.
struct Soundness {
    long open = 0, overused = 0, turned = 0;
};

Soundness soundness(const std::vector<std::array<uint32_t, 3>>& tris)
{
    std::vector<std::pair<uint64_t, int>> edges;  // (low << 32 | high), +1 low->high, -1 high->low
    edges.reserve(tris.size() * 3);
    for (const auto& t : tris)
        for (int e = 0; e < 3; ++e) {
            const uint32_t a = t[size_t(e)], b = t[size_t((e + 1) % 3)];
            edges.push_back({a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a), a < b ? 1 : -1});
        }
    std::sort(edges.begin(), edges.end());
    Soundness r;
    for (size_t i = 0; i < edges.size();) {
        size_t j = i;
        int sum = 0;
        while (j < edges.size() && edges[j].first == edges[i].first) sum += edges[j++].second;
        const size_t uses = j - i;
        if (uses == 1) ++r.open;
        else if (uses > 2) ++r.overused;
        else if (sum != 0) ++r.turned;
        i = j;
    }
    return r;
}

#if VD_HAVE_OPENVDB
// The same samples as an OpenVDB level-set-like grid.
openvdb::FloatGrid::Ptr vdbGrid(const Samples& s)
{
    using namespace openvdb;
    FloatGrid::Ptr grid = FloatGrid::create(1.0f);
    grid->setTransform(math::Transform::createLinearTransform(s.cell));
    using LeafT = FloatTree::LeafNodeType;
    FloatTree& tree = grid->tree();
    for (size_t b = 0; b < s.stored.size(); ++b) {
        const std::array<int, 3>& o = s.stored[b];
        auto* leaf = new LeafT(Coord(o[0], o[1], o[2]), 1.0f, false);
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j)
                for (int k = 0; k < 8; ++k)
                    if (o[0] + i < s.n[0] && o[1] + j < s.n[1] && o[2] + k < s.n[2])
                        leaf->setValueOn(Coord(o[0] + i, o[1] + j, o[2] + k), s.values[b * 512 + size_t((i * 8 + j) * 8 + k)]);
        tree.addLeaf(leaf);
    }
    for (int li = 0; li < s.nl[0]; ++li)
        for (int lj = 0; lj < s.nl[1]; ++lj)
            for (int lk = 0; lk < s.nl[2]; ++lk)
                if (s.slot[size_t(s.leafIndex(li, lj, lk))] == Samples::kInside)
                    tree.addTile(1, Coord(li * 8, lj * 8, lk * 8), -1.0f, false);
    return grid;
}
#endif

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : (v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]));
}

// Both meshers on the same samples, one thread, `reps` alternating runs each.
void sameSamples(double cell, int reps)
{
    omp_set_num_threads(1);
#if VD_HAVE_OPENVDB
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, 1);
    openvdb::initialize();
#endif
    Scene sc;
    buildScene(sc);
    const Samples s = sampleField(*sc.root, cell);
    const SampledNode sampled(s, sc.root->getDomain());
    std::vector<double> ours, peer;
    long ourTris = 0, peerTris = 0;
    Soundness ourSound, peerSound;
#if VD_HAVE_OPENVDB
    const openvdb::FloatGrid::Ptr grid = vdbGrid(s);
#endif
    for (int r = 0; r < reps; ++r) {
        {
            SDF_Render render;
            const double c0 = cpuNow();
            std::unique_ptr<Mesh> m(render.march_cube(sampled, dvec3(cell, cell, cell), 0.0));
            ours.push_back(cpuNow() - c0);
            if (r == 0 && m) {
                ourTris = long(m->faces.size());
                std::vector<std::array<uint32_t, 3>> t;
                t.reserve(m->faces.size());
                for (const Mesh::Face& f : m->faces) t.push_back({uint32_t(f[0]), uint32_t(f[1]), uint32_t(f[2])});
                ourSound = soundness(t);
            }
        }
#if VD_HAVE_OPENVDB
        {
            std::vector<openvdb::Vec3s> points;
            std::vector<openvdb::Vec3I> triangles;
            std::vector<openvdb::Vec4I> quads;
            const double c0 = cpuNow();
            openvdb::tools::volumeToMesh(*grid, points, triangles, quads, 0.0, 0.0);
            peer.push_back(cpuNow() - c0);
            if (r == 0) {
                std::vector<std::array<uint32_t, 3>> t;
                for (const auto& q : triangles) t.push_back({q[0], q[1], q[2]});
                for (const auto& q : quads) {
                    t.push_back({q[0], q[1], q[2]});
                    t.push_back({q[0], q[2], q[3]});
                }
                peerTris = long(t.size());
                peerSound = soundness(t);
            }
        }
#endif
    }
    const auto minOf = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); };
    std::printf("%-6.2f %-8s %8zu %10.3f %10.3f %10ld %8ld %8ld %8ld\n", cell, "ours", s.stored.size(), minOf(ours),
                medianOf(ours), ourTris, ourSound.open, ourSound.overused, ourSound.turned);
    if (!peer.empty())
        std::printf("%-6.2f %-8s %8zu %10.3f %10.3f %10ld %8ld %8ld %8ld   (ratio peer/ours: min %.2f, median %.2f)\n",
                    cell, "openvdb", s.stored.size(), minOf(peer), medianOf(peer), peerTris, peerSound.open,
                    peerSound.overused, peerSound.turned, minOf(peer) / minOf(ours), medianOf(peer) / medianOf(ours));
    std::fflush(stdout);
}

// One run in this process (started by the driver below): prints its figures.
int runOne(double cell, int threads, bool vdb)
{
    omp_set_num_threads(threads);
#if VD_HAVE_OPENVDB
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, size_t(threads));
    openvdb::initialize();
#endif
    Scene sc;
    buildScene(sc);
    const long startKb = rssKb();
    const double c0 = cpuOfProcess(), w0 = now();
    long triangles = 0, evals = 0;
    if (!vdb) {
        CountingNode counted(*sc.root);
        SDF_Render render;
        std::unique_ptr<Mesh> m(render.march_cube(counted, dvec3(cell, cell, cell), 0.0));
        triangles = m ? long(m->faces.size()) : 0;
        evals = counted.evals.load();
    } else {
#if VD_HAVE_OPENVDB
        triangles = vdbMesh(*sc.root, cell, evals);
#endif
    }
    const double wall = now() - w0, cpu = cpuOfProcess() - c0;
    // Share of the processor time spent evaluating: the run's evaluation count
    // times the cost of one evaluation near the surface (one thread).
    const int sample = 20000;
    const double s0 = cpuNow();
    double sink = 0.0;
    for (int i = 0; i < sample; ++i) {
        const size_t v = size_t(i) * 7 % sc.arch->vertices.size();
        const point& p = sc.arch->vertices[v];
        const point& n = sc.arch->normals[v];
        sink += sc.root->eval(dvec3(p[0], p[1], p[2]) + dvec3(n[0], n[1], n[2]) * (0.1 * (i % 13)));
    }
    const double perEval = (cpuNow() - s0) / sample + (sink == 12345.0 ? 1e-30 : 0.0);
    const SDF_Rect3 dom = sc.root->getDomain();
    std::printf("RESULT %.3f %.3f %ld %ld %ld %.4f %zu %zu %.2f %.2f %.2f\n", wall, cpu, triangles, evals, startKb,
                perEval * double(evals) / cpu, sc.arch->faces.size(), sc.balls, dom.size[0], dom.size[1],
                dom.size[2]);
    return 0;
}

int main(int argc, char** argv)
{
    Mesh::set_verbose(false);
    if (argc == 5 && std::strcmp(argv[1], "--one") == 0)
        return runOne(std::atof(argv[2]), std::atoi(argv[3]), std::strcmp(argv[4], "leaf8+vdb") == 0);

    std::vector<double> cells;
    for (int i = 1; i < argc; ++i) cells.push_back(std::atof(argv[i]));
    if (cells.empty()) cells = {0.2, 0.12, 0.1};
    const int allThreads = omp_get_max_threads();
    // VD_BENCH_THREADS=all runs on all cores only, =1 on one thread only (both
    // by default).
    std::vector<int> threadCounts = {1, allThreads};
    if (const char* t = std::getenv("VD_BENCH_THREADS"); t && std::strcmp(t, "all") == 0) threadCounts = {allThreads};
    if (const char* t = std::getenv("VD_BENCH_THREADS"); t && std::strcmp(t, "1") == 0) threadCounts = {1};
    const char* part = std::getenv("VD_BENCH_PART");
    if (!part || std::strcmp(part, "samples") == 0) {
        std::printf("same samples, one thread, processor seconds of the meshing alone\n");
        std::printf("%-6s %-8s %8s %10s %10s %10s %8s %8s %8s\n", "cell", "mesher", "leaves", "min s", "median s",
                    "triangles", "open", "overused", "turned");
        const char* reps = std::getenv("VD_BENCH_REPS");
        for (double cell : cells) sameSamples(cell, reps ? std::max(1, std::atoi(reps)) : 3);
        std::printf("\npipeline\n");
    }
    if (part && std::strcmp(part, "samples") == 0) return 0;
    std::vector<std::string> meshers = {"ours"};
#if VD_HAVE_OPENVDB
    meshers.push_back("leaf8+vdb");
#endif
    bool header = false;
    for (double cell : cells)
        for (int threads : threadCounts)
            for (const std::string& mesher : meshers) {
                // A fresh process per run: its peak resident set is its own, and no
                // thread pool crosses a fork.
                int fd[2];
                if (pipe(fd) != 0) return 1;
                const pid_t pid = fork();
                if (pid == 0) {
                    dup2(fd[1], 1);
                    close(fd[0]);
                    char cellText[32], threadText[16];
                    std::snprintf(cellText, sizeof cellText, "%g", cell);
                    std::snprintf(threadText, sizeof threadText, "%d", threads);
                    execl("/proc/self/exe", argv[0], "--one", cellText, threadText, mesher.c_str(), (char*)nullptr);
                    _exit(127);
                }
                close(fd[1]);
                std::string out;
                char buf[512];
                ssize_t got;
                while ((got = read(fd[0], buf, sizeof buf)) > 0) out.append(buf, size_t(got));
                close(fd[0]);
                int status = 0;
                rusage ru{};
                wait4(pid, &status, 0, &ru);
                const size_t at = out.find("RESULT ");
                double wall = 0, cpu = 0, share = 0, dx = 0, dy = 0, dz = 0;
                long tris = 0, evals = 0, startKb = 0;
                size_t archFaces = 0, balls = 0;
                if (at == std::string::npos ||
                    std::sscanf(out.c_str() + at, "RESULT %lf %lf %ld %ld %ld %lf %zu %zu %lf %lf %lf", &wall, &cpu, &tris,
                                &evals, &startKb, &share, &archFaces, &balls, &dx, &dy, &dz) != 11) {
                    std::printf("%-6.2f %-9s %-8d run failed\n", cell, mesher.c_str(), threads);
                    continue;
                }
                if (!header) {
                    std::printf("arch: %zu triangles; tree: %zu shell balls, 6 capsules, 2 tubes, domain %.1f x %.1f x "
                                "%.1f mm\n",
                                archFaces, balls, dx, dy, dz);
                    std::printf("\n%-6s %-9s %-8s %10s %10s %10s %10s %10s %12s %10s %10s\n", "cell", "mesher",
                                "threads", "seconds", "cpu s", "triangles", "peak MB", "extra MB", "evaluations",
                                "dense MB", "eval share");
                    header = true;
                }
                long long nodes = 1;
                for (double e : {dx, dy, dz}) nodes *= (long long)std::ceil((e + 0.2) / cell);
                std::printf("%-6.2f %-9s %-8d %10.2f %10.2f %10ld %10.1f %10.1f %12ld %10.0f %9.0f%%\n", cell,
                            mesher.c_str(), threads, wall, cpu, tris, ru.ru_maxrss / 1024.0,
                            (ru.ru_maxrss - startKb) / 1024.0, evals, double(nodes) * 8.0 / (1024.0 * 1024.0),
                            100.0 * std::min(share, 1.0));
                std::fflush(stdout);
            }
    return 0;
}
