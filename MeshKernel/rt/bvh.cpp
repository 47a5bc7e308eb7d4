// Binned-SAH build of a binary hierarchy, collapsed into an eight-wide tree that
// is stored with each node's leaf triangles right after it; the queries run the
// widest kernels of bvhkernels.h the processor has.
#include "rt/bvh.h"
#include "rt/bvhkernels.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(_MSC_VER)
#include <malloc.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

#if defined(__GNUC__)
#define VD_NOINLINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define VD_NOINLINE __declspec(noinline)
#else
#define VD_NOINLINE
#endif

namespace meshkernel::bvh {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr unsigned kMaxDepth = unsigned(kMaxTreeDepth);
constexpr unsigned kMaxBins = 64;
// Ranges this small get an exact sweep instead of binning.
constexpr int kSweepMax = 32;
// Ranges up to this size become leaves where the split heuristic finds no
// cheaper split (a few blocks tested in a row cost less than another node).
constexpr uint32_t kSahLeafMax = 16;

// ---------------------------------------------------------------------------- 4-wide floats

// Four floats with the few operations the build needs. min and max follow the
// SSE rule: when either operand is NaN the second one is returned.
#if defined(__SSE2__)
struct F4 {
    __m128 m;
    F4() = default;
    F4(__m128 x) : m(x) {}
    static F4 set1(float x) { return _mm_set1_ps(x); }
    static F4 load(const float* p) { return _mm_load_ps(p); }
    void store(float* p) const { _mm_storeu_ps(p, m); }
};
inline F4 operator+(F4 a, F4 b) { return _mm_add_ps(a.m, b.m); }
inline F4 operator-(F4 a, F4 b) { return _mm_sub_ps(a.m, b.m); }
inline F4 operator*(F4 a, F4 b) { return _mm_mul_ps(a.m, b.m); }
inline F4 vmin(F4 a, F4 b) { return _mm_min_ps(a.m, b.m); }
inline F4 vmax(F4 a, F4 b) { return _mm_max_ps(a.m, b.m); }
// Truncated indices of max(f, 0) (NaN -> 0) capped at lastBin.
inline void binIndex(F4 f, F4 lastBin, int* idx)
{
    const __m128 clamped = _mm_min_ps(_mm_max_ps(f.m, _mm_setzero_ps()), lastBin.m);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(idx), _mm_cvttps_epi32(clamped));
}
#else
struct F4 {
    float v[4];
    static F4 set1(float x) { return F4{{x, x, x, x}}; }
    static F4 load(const float* p) { return F4{{p[0], p[1], p[2], p[3]}}; }
    void store(float* p) const { std::memcpy(p, v, sizeof v); }
};
template <class Op>
inline F4 lanewise(F4 a, F4 b, Op op)
{
    F4 r;
    for (int i = 0; i < 4; ++i) r.v[i] = op(a.v[i], b.v[i]);
    return r;
}
inline F4 operator+(F4 a, F4 b) { return lanewise(a, b, [](float x, float y) { return x + y; }); }
inline F4 operator-(F4 a, F4 b) { return lanewise(a, b, [](float x, float y) { return x - y; }); }
inline F4 operator*(F4 a, F4 b) { return lanewise(a, b, [](float x, float y) { return x * y; }); }
inline F4 vmin(F4 a, F4 b) { return lanewise(a, b, [](float x, float y) { return x < y ? x : y; }); }
inline F4 vmax(F4 a, F4 b) { return lanewise(a, b, [](float x, float y) { return x > y ? x : y; }); }
inline void binIndex(F4 f, F4 lastBin, int* idx)
{
    const F4 clamped = vmin(vmax(f, F4::set1(0.0f)), lastBin);
    for (int i = 0; i < 4; ++i) idx[i] = int(clamped.v[i]);
}
#endif

// ---------------------------------------------------------------------------- storage

// Uninitialised storage for n records of T. Large arrays are aligned to 2 MiB
// and, on Linux, offered huge pages: the build touches them in a scattered way
// and the queries jump around in them, so fewer, larger pages save page faults
// and TLB misses. Throws std::bad_alloc.
template <class T>
std::unique_ptr<T[], detail::FreeDeleter> allocateArray(size_t n)
{
    static_assert(std::is_trivially_destructible_v<T>);
    constexpr size_t kHuge = size_t(2) << 20;
    if (n > std::numeric_limits<size_t>::max() / sizeof(T) - kHuge) throw std::bad_alloc();
    size_t bytes = std::max<size_t>(n * sizeof(T), 1);
    const size_t align = bytes >= kHuge ? kHuge : std::max<size_t>(alignof(T), 64);
    bytes = (bytes + align - 1) / align * align;
#if defined(_MSC_VER)
    void* p = _aligned_malloc(bytes, align);
#else
    void* p = std::aligned_alloc(align, bytes);
#endif
    if (!p) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (align == kHuge) madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return std::unique_ptr<T[], detail::FreeDeleter>(static_cast<T*>(p));
}

// ---------------------------------------------------------------------------- build

// The tree is stored in units of kUnit bytes: each wide node, then the blocks of
// its leaf children, then its inner children's subtrees, so that a node's
// triangles lie next to it.
constexpr size_t kUnit = kTreeUnit;
constexpr uint64_t kNodeUnits = sizeof(WideNode) / kUnit, kBlockUnits = sizeof(TriBlock) / kUnit,
                   kLineUnits = 64 / kUnit;
static_assert(sizeof(WideNode) % 64 == 0 && sizeof(TriBlock) % kUnit == 0, "units tile the records");

// Leaf blocks of n triangles.
constexpr uint32_t blocksFor(uint32_t n) { return (n + uint32_t(kBlockLanes) - 1) / uint32_t(kBlockLanes); }

struct alignas(16) Aabb {
    float lo[4];
    float hi[4];
    static Aabb empty()
    {
        Aabb b;
        for (int a = 0; a < 4; ++a) {
            b.lo[a] = kInf;
            b.hi[a] = -kInf;
        }
        return b;
    }
    void grow(F4 l, F4 h)
    {
        vmin(l, F4::load(lo)).store(lo);
        vmax(h, F4::load(hi)).store(hi);
    }
    void grow(const Aabb& b) { grow(F4::load(b.lo), F4::load(b.hi)); }
    template <class R>
    void grow(const R& r)
    {
        grow(F4::load(r.lo), F4::load(r.hi));
    }
    // Half the surface area (the factor does not matter for ratios); 0 when empty.
    float halfArea() const
    {
        if (!(lo[0] <= hi[0])) return 0.0f;
        const float dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
        return dx * dy + dy * dz + dz * dx;
    }
};

// A triangle's box; the fourth lane of lo carries its id (never read as a float).
struct alignas(16) PrimRef {
    float lo[4];
    float hi[4];
    uint32_t id() const
    {
        uint32_t u;
        std::memcpy(&u, &lo[3], 4);
        return u;
    }
    F4 centroid() const { return (F4::load(lo) + F4::load(hi)) * F4::set1(0.5f); }
};

// Node of the intermediate binary tree: a leaf when count > 0 (refs [first,
// first + count)), otherwise its children are left and left + 1.
struct BinNode {
    Aabb box;
    uint32_t left;
    uint32_t first;
    uint32_t count;
    // Triangles in the subtree.
    uint32_t prims;
    // Wide nodes and storage units of this subtree once collapsed.
    uint64_t wideNodes;
    uint64_t units;
};

struct Bin {
    Aabb box;  // of the triangles
    uint32_t count;
};

// Bins along the three axes for one range of references.
struct BinSet {
    Bin bin[3][kMaxBins];
};

class Builder {
public:
    Builder(PrimRef* refs, uint32_t count, const BuildOptions& o) : refs_(refs), n_(count)
    {
        boxCost_ = std::isfinite(o.boxTestCost) && o.boxTestCost >= 0.0f ? o.boxTestCost : 1.0f;
        leafSize_ = std::max(1u, o.leafSize);
        maxDepth_ = std::clamp(o.maxDepth, 1u, kMaxDepth);
        bins_ = std::clamp(o.bins, 2u, kMaxBins);
        shallow_ = o.shallowDepth;
        parallel_ = count >= std::max<size_t>(o.parallelFrom, 1);
        nodes_ = allocateArray<BinNode>(2 * size_t(count));
    }

    void run()
    {
        Aabb box, cbox;
        rangeBounds(0, n_, box, cbox);
        used_ = 1;
        if (parallel_) {
#pragma omp parallel
#pragma omp single nowait
            buildNode(0, 0, n_, box, cbox, 0);
        } else {
            buildNode(0, 0, n_, box, cbox, 0);
        }
    }

    BinNode* nodes() { return nodes_.get(); }
    bool parallel() const { return parallel_; }

private:
    struct Split {
        uint32_t mid = 0;
        float cost = kInf;  // expected block tests (node visits as boxTestCost) of a ray meeting the range
        Aabb lbox = Aabb::empty(), lcbox = Aabb::empty(), rbox = Aabb::empty(), rcbox = Aabb::empty();
    };

    void rangeBounds(uint32_t begin, uint32_t end, Aabb& box, Aabb& cbox) const
    {
        box = Aabb::empty();
        cbox = Aabb::empty();
        for (uint32_t i = begin; i < end; ++i) {
            const PrimRef& r = refs_[i];
            box.grow(F4::load(r.lo), F4::load(r.hi));
            const F4 c = r.centroid();
            cbox.grow(c, c);
        }
    }

    // Bin indices (per axis) of a centroid: the scaled offset clamped to
    // [0, bins - 1] (NaN to 0) and truncated. Binning and partitioning both go
    // through here, so they agree.
    static void binIndices(F4 c, F4 cmin, F4 scale, F4 lastBin, int* idx)
    {
        binIndex((c - cmin) * scale, lastBin, idx);
    }

    void binRange(uint32_t begin, uint32_t end, F4 cmin, F4 scale, int nb, BinSet& set) const
    {
        // Consecutive triangles often fall into the same bin: alternating between
        // two bin sets keeps successive updates independent.
        BinSet other;
        for (BinSet* s : {&set, &other})
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < nb; ++b) {
                    s->bin[a][b].box = Aabb::empty();
                    s->bin[a][b].count = 0;
                }
        const F4 lastBin = F4::set1(float(nb - 1));
        uint32_t i = begin;
        for (; i + 1 < end; i += 2) {
            const PrimRef& r0 = refs_[i];
            const PrimRef& r1 = refs_[i + 1];
            int i0[4], i1[4];
            binIndices(r0.centroid(), cmin, scale, lastBin, i0);
            binIndices(r1.centroid(), cmin, scale, lastBin, i1);
            const F4 lo0 = F4::load(r0.lo), hi0 = F4::load(r0.hi), lo1 = F4::load(r1.lo), hi1 = F4::load(r1.hi);
            for (int a = 0; a < 3; ++a) {
                Bin& b0 = set.bin[a][i0[a]];
                b0.box.grow(lo0, hi0);
                ++b0.count;
                Bin& b1 = other.bin[a][i1[a]];
                b1.box.grow(lo1, hi1);
                ++b1.count;
            }
        }
        if (i < end) {
            const PrimRef& r = refs_[i];
            int ix[4];
            binIndices(r.centroid(), cmin, scale, lastBin, ix);
            for (int a = 0; a < 3; ++a) {
                Bin& b = set.bin[a][ix[a]];
                b.box.grow(F4::load(r.lo), F4::load(r.hi));
                ++b.count;
            }
        }
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < nb; ++b) {
                set.bin[a][b].box.grow(other.bin[a][b].box);
                set.bin[a][b].count += other.bin[a][b].count;
            }
    }

    // Exact sweep over the sorted centroids, for small ranges: every split
    // position along every axis is costed. Leaves the range in the chosen order.
    VD_NOINLINE bool sweepSplit(uint32_t begin, uint32_t end, const Aabb& box, Split& out)
    {
        const int n = int(end - begin);
        PrimRef* refs = refs_ + begin;
        const float parentArea = box.halfArea();
        float bestCost = kInf;
        int bestAxis = -1, bestSplit = 0;
        float rightArea[kSweepMax];
        for (int a = 0; a < 3; ++a) {
            sortAlong(refs, n, a);
            Aabb acc = Aabb::empty();
            for (int i = n - 1; i > 0; --i) {
                acc.grow(refs[i]);
                rightArea[i] = acc.halfArea();
            }
            acc = Aabb::empty();
            for (int i = 1; i < n; ++i) {
                acc.grow(refs[i - 1]);
                const float cost = boxCost_ + (acc.halfArea() * weight(uint32_t(i)) + rightArea[i] * weight(uint32_t(n - i))) / parentArea;
                if (cost < bestCost) {
                    bestCost = cost;
                    bestAxis = a;
                    bestSplit = i;
                }
            }
        }
        if (bestAxis < 0) return false;
        out.cost = bestCost;
        if (bestAxis != 2) sortAlong(refs, n, bestAxis);
        out.mid = begin + uint32_t(bestSplit);
        rangeBounds(begin, out.mid, out.lbox, out.lcbox);
        rangeBounds(out.mid, end, out.rbox, out.rcbox);
        return true;
    }

    // Orders references by centroid along one axis (ties by id, so the result
    // does not depend on the input order).
    static void sortAlong(PrimRef* refs, int n, int axis)
    {
        std::sort(refs, refs + n, [axis](const PrimRef& x, const PrimRef& y) {
            const float cx = x.lo[axis] + x.hi[axis], cy = y.lo[axis] + y.hi[axis];
            return cx < cy || (cx == cy && x.id() < y.id());
        });
    }

    // Bins the centroids of [begin, end), picks the cheapest split plane by
    // cost = box test + (A_L N_L + A_R N_R) / A, and partitions the range there.
    // False when no plane separates the centroids. Kept out of line so that its
    // bins do not stay on the stack while the children are built.
    VD_NOINLINE bool findSplit(uint32_t begin, uint32_t end, const Aabb& box, const Aabb& cbox, unsigned depth,
                               Split& out)
    {
        const uint32_t count = end - begin;
        if (count <= uint32_t(kSweepMax)) return sweepSplit(begin, end, box, out);

        // Fewer bins than the option for ranges that could not fill them.
        const int nb = int(std::min<uint32_t>(bins_, std::max<uint32_t>(count / 2, 2)));
        float cmin[4] = {0, 0, 0, 0}, scale[4] = {0, 0, 0, 0};
        bool any = false;
        for (int a = 0; a < 3; ++a) {
            cmin[a] = cbox.lo[a];
            const float extent = cbox.hi[a] - cbox.lo[a];
            const float s = float(nb) * (1.0f - 1e-6f) / extent;
            scale[a] = (extent > 0.0f && std::isfinite(extent) && std::isfinite(s) && s > 0.0f) ? s : 0.0f;
            any = any || scale[a] > 0.0f;
        }
        if (!any) return false;
        const F4 vcmin = F4::load(cmin), vscale = F4::load(scale);

        // Large ranges near the root are binned in chunks by several tasks.
        BinSet set;
        const bool spread = parallel_ && depth < shallow_ && count >= 65536;
        if (spread) {
            const int chunks = std::clamp(int(count / 32768), 2, 4 * omp_get_max_threads());
            std::unique_ptr<BinSet[]> parts(new BinSet[size_t(chunks)]);
            BinSet* pp = parts.get();
            for (int k = 0; k < chunks; ++k) {
                const uint32_t b = begin + uint32_t(uint64_t(count) * k / chunks);
                const uint32_t e = begin + uint32_t(uint64_t(count) * (k + 1) / chunks);
#pragma omp task default(shared) firstprivate(b, e, k, pp)
                binRange(b, e, vcmin, vscale, nb, pp[k]);
            }
#pragma omp taskwait
            for (int a = 0; a < 3; ++a)
                for (int i = 0; i < nb; ++i) {
                    Bin m{Aabb::empty(), 0};
                    for (int k = 0; k < chunks; ++k) {
                        const Bin& q = pp[k].bin[a][i];
                        m.box.grow(q.box);
                        m.count += q.count;
                    }
                    set.bin[a][i] = m;
                }
        } else {
            binRange(begin, end, vcmin, vscale, nb, set);
        }

        const float parentArea = box.halfArea();
        float bestCost = kInf;
        int bestAxis = -1, bestSplit = 0;
        float rightArea[kMaxBins];
        uint32_t rightCount[kMaxBins];
        for (int a = 0; a < 3; ++a) {
            if (scale[a] <= 0.0f) continue;
            const Bin* bins = set.bin[a];
            Aabb acc = Aabb::empty();
            uint32_t n = 0;
            for (int i = nb - 1; i > 0; --i) {
                acc.grow(bins[i].box);
                n += bins[i].count;
                rightArea[i] = acc.halfArea();
                rightCount[i] = n;
            }
            acc = Aabb::empty();
            n = 0;
            for (int i = 1; i < nb; ++i) {
                acc.grow(bins[i - 1].box);
                n += bins[i - 1].count;
                if (n == 0 || rightCount[i] == 0) continue;
                const float cost =
                    boxCost_ + (acc.halfArea() * weight(n) + rightArea[i] * weight(rightCount[i])) / parentArea;
                if (cost < bestCost) {
                    bestCost = cost;
                    bestAxis = a;
                    bestSplit = i;
                }
            }
        }
        if (bestAxis < 0) return false;
        out.cost = bestCost;

        for (int i = 0; i < nb; ++i) {
            const Bin& b = set.bin[bestAxis][i];
            (i < bestSplit ? out.lbox : out.rbox).grow(b.box);
        }

        // Partition, gathering each side's centroid bounds on the way.
        const int ax = bestAxis, split = bestSplit;
        const F4 lastBin = F4::set1(float(nb - 1));
        auto side = [&](const PrimRef& r, F4& c) {
            c = r.centroid();
            int idx[4];
            binIndices(c, vcmin, vscale, lastBin, idx);
            return idx[ax] < split;
        };
        PrimRef* refs = refs_;
        uint32_t i = begin, j = end;
        F4 c;
        for (;;) {
            while (i < j && side(refs[i], c)) {
                out.lcbox.grow(c, c);
                ++i;
            }
            while (i < j && !side(refs[j - 1], c)) {
                out.rcbox.grow(c, c);
                --j;
            }
            if (i >= j) break;
            std::swap(refs[i], refs[j - 1]);
            c = refs[i].centroid();
            out.lcbox.grow(c, c);
            c = refs[j - 1].centroid();
            out.rcbox.grow(c, c);
            ++i;
            --j;
        }
        out.mid = i;
        return true;
    }

    void buildNode(uint32_t node, uint32_t begin, uint32_t end, const Aabb& box, const Aabb& cbox, unsigned depth)
    {
        const uint32_t count = end - begin;
        auto makeLeaf = [&] {
            BinNode& n = nodes_[node];
            n.box = box;
            n.left = 0;
            n.first = begin;
            n.count = count;
            n.prims = count;
        };
        if (count <= leafSize_ || depth + 1 >= maxDepth_) return makeLeaf();

        Split sp;
        const bool found = findSplit(begin, end, box, cbox, depth, sp);
        // A small range stays a leaf unless splitting it costs less than testing
        // its blocks.
        if (count <= kSahLeafMax && !(sp.cost < weight(count))) return makeLeaf();
        if (!found) {
            // No usable split plane (coinciding centroids, or extents too large to
            // bin): halve the range as it stands.
            sp.mid = begin + count / 2;
            rangeBounds(begin, sp.mid, sp.lbox, sp.lcbox);
            rangeBounds(sp.mid, end, sp.rbox, sp.rcbox);
        }
        const uint32_t mid = sp.mid;
        const Aabb lbox = sp.lbox, lcbox = sp.lcbox, rbox = sp.rbox, rcbox = sp.rcbox;

        const uint32_t left = used_.fetch_add(2);
        BinNode& n = nodes_[node];
        n.box = box;
        n.left = left;
        n.first = 0;
        n.count = 0;
        n.prims = count;

        if (parallel_ && count >= 4096) {
#pragma omp task default(shared) firstprivate(left, begin, mid, lbox, lcbox, depth)
            buildNode(left, begin, mid, lbox, lcbox, depth + 1);
            buildNode(left + 1, mid, end, rbox, rcbox, depth + 1);
        } else {
            buildNode(left, begin, mid, lbox, lcbox, depth + 1);
            buildNode(left + 1, mid, end, rbox, rcbox, depth + 1);
        }
    }

    // Cost of testing n triangles, in block tests.
    static float weight(uint32_t n) { return float(blocksFor(n)); }
    PrimRef* refs_;
    uint32_t n_;
    std::unique_ptr<BinNode[], detail::FreeDeleter> nodes_;
    std::atomic<uint32_t> used_{0};
    float boxCost_;
    unsigned leafSize_, maxDepth_, bins_, shallow_;
    bool parallel_;
};

// Collapses the binary tree into four-wide nodes: each wide node takes the two
// children of a binary node and keeps opening its largest inner child until it
// has four. A first pass counts the wide nodes and triangle blocks of every
// subtree; the second writes each node and leaf straight to its place in
// depth-first order, so that both passes can run as parallel tasks.
class Collapser {
public:
    Collapser(BinNode* bin, const PrimRef* refs, const float* vertices, const uint32_t* faces, unsigned char* pool,
              bool parallel)
        : bin_(bin), refs_(refs), vertices_(vertices), faces_(faces), pool_(pool), parallel_(parallel)
    {
    }

    // Fills wideNodes / units of the subtree under b.
    void count(uint32_t b)
    {
        uint32_t kids[kNodeWidth];
        const int nk = childrenOf(b, kids);
        uint64_t nodes = 1, units = kNodeUnits + leafUnits(kids, nk);
        for (int i = 0; i < nk; ++i) {
            BinNode& c = bin_[kids[i]];
            if (c.count > 0) continue;
            if (parallel_ && subtreeLarge(c)) {
#pragma omp task default(shared) firstprivate(i)
                count(kids[i]);
            } else {
                count(kids[i]);
            }
        }
#pragma omp taskwait
        for (int i = 0; i < nk; ++i) {
            const BinNode& c = bin_[kids[i]];
            if (c.count > 0) continue;
            nodes += c.wideNodes;
            units += c.units;
        }
        bin_[b].wideNodes = nodes;
        bin_[b].units = units;
    }

    // Writes the wide node of b at unit `at`, the blocks of its leaves right
    // after it, then the subtrees of its inner children.
    void write(uint32_t b, uint64_t at)
    {
        uint32_t kids[kNodeWidth];
        const int nk = childrenOf(b, kids);
        WideNode& n = *reinterpret_cast<WideNode*>(pool_ + kUnit * at);
        for (int r = 0; r < 3; ++r)
            for (int i = 0; i < kNodeWidth; ++i) {
                n.box[r][i] = kInf;
                n.box[r + 3][i] = -kInf;
            }
        for (int i = 0; i < kNodeWidth; ++i) {
            n.child[i] = 0;
            n.count[i] = 0;
        }
        uint64_t next = at + kNodeUnits;
        for (int i = 0; i < nk; ++i) {
            const BinNode& c = bin_[kids[i]];
            for (int r = 0; r < 3; ++r) {
                n.box[r][i] = c.box.lo[r];
                n.box[r + 3][i] = c.box.hi[r];
            }
            if (c.count == 0) continue;
            n.child[i] = uint32_t(next);
            n.count[i] = c.count;
            fillLeaf(c, next);
            next += uint64_t(blocksFor(c.count)) * kBlockUnits;
        }
        next = at + kNodeUnits + leafUnits(kids, nk);
        for (int i = 0; i < nk; ++i) {
            const BinNode& c = bin_[kids[i]];
            if (c.count > 0) continue;
            n.child[i] = uint32_t(next);
            n.count[i] = 0;
            const uint32_t k = kids[i];
            const uint64_t where = next;
            if (parallel_ && subtreeLarge(c)) {
#pragma omp task default(shared) firstprivate(k, where)
                write(k, where);
            } else {
                write(k, where);
            }
            next += c.units;
        }
    }

private:
    // Subtrees worth a task of their own.
    static bool subtreeLarge(const BinNode& c) { return c.prims >= 4096; }

    int childrenOf(uint32_t b, uint32_t* kids) const
    {
        int nk = 0;
        const BinNode& root = bin_[b];
        if (root.count > 0) {
            kids[nk++] = b;  // a lone leaf under the root
            return nk;
        }
        kids[nk++] = root.left;
        kids[nk++] = root.left + 1;
        while (nk < kNodeWidth) {
            int pick = -1;
            float best = -1.0f;
            for (int i = 0; i < nk; ++i) {
                const BinNode& c = bin_[kids[i]];
                if (c.count > 0) continue;
                const float area = c.box.halfArea();
                if (area > best) {
                    best = area;
                    pick = i;
                }
            }
            if (pick < 0) break;
            const uint32_t opened = kids[pick];
            kids[pick] = bin_[opened].left;
            kids[nk++] = bin_[opened].left + 1;
        }
        return nk;
    }

    // Units of the leaf blocks of a node's children, rounded up so that the
    // next node starts on a cache line.
    uint64_t leafUnits(const uint32_t* kids, int nk) const
    {
        uint64_t u = 0;
        for (int i = 0; i < nk; ++i)
            if (bin_[kids[i]].count > 0) u += uint64_t(blocksFor(bin_[kids[i]].count)) * kBlockUnits;
        return (u + kLineUnits - 1) / kLineUnits * kLineUnits;
    }

    void fillLeaf(const BinNode& leaf, uint64_t at)
    {
        for (uint32_t k = 0; k < leaf.count; k += kBlockLanes) {
            TriBlock& blk = *reinterpret_cast<TriBlock*>(pool_ + kUnit * (at + uint64_t(k / kBlockLanes) * kBlockUnits));
            std::memset(&blk, 0, sizeof blk);
            for (uint32_t i = 0; i < uint32_t(kBlockLanes) && k + i < leaf.count; ++i) {
                const uint32_t id = refs_[leaf.first + k + i].id();
                blk.id[i] = id;
                const uint32_t* idx = faces_ + 3 * size_t(id);
                for (int c = 0; c < 3; ++c)
                    for (int a = 0; a < 3; ++a) blk.corner[c][a][i] = vertices_[3 * size_t(idx[c]) + a];
            }
        }
    }

    BinNode* bin_;
    const PrimRef* refs_;
    const float* vertices_;
    const uint32_t* faces_;
    unsigned char* pool_;
    bool parallel_;
};

}  // namespace

// ---------------------------------------------------------------------------- TriangleBvh

bool usableTriangle(const float* p0, const float* p1, const float* p2)
{
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(p0[a]) || !std::isfinite(p1[a]) || !std::isfinite(p2[a])) return false;
    // Differences and products of floats are exact or nearly so in double: a zero
    // here means the corners are collinear.
    const double e1[3] = {double(p1[0]) - p0[0], double(p1[1]) - p0[1], double(p1[2]) - p0[2]};
    const double e2[3] = {double(p2[0]) - p0[0], double(p2[1]) - p0[1], double(p2[2]) - p0[2]};
    const double n0 = e1[1] * e2[2] - e1[2] * e2[1];
    const double n1 = e1[2] * e2[0] - e1[0] * e2[2];
    const double n2 = e1[0] * e2[1] - e1[1] * e2[0];
    return n0 != 0.0 || n1 != 0.0 || n2 != 0.0;
}

void detail::FreeDeleter::operator()(void* p) const
{
#if defined(_MSC_VER)
    _aligned_free(p);
#else
    std::free(p);
#endif
}

void TriangleBvh::clear()
{
    pool_.reset();
    nodeCount_ = 0;
    triangles_ = 0;
}

bool TriangleBvh::build(const float* vertices, size_t vertexCount, const uint32_t* faces, size_t faceCount,
                        const BuildOptions& options)
{
    clear();
    if (!vertices || !faces || faceCount == 0 || vertexCount == 0) return false;
    if (faceCount > size_t(std::numeric_limits<int32_t>::max())) return false;
    try {
        // References to the triangles that can be hit, in face order: each thread
        // counts its share of the faces, then writes its references after those
        // of the threads before it. (Storage is left uninitialised so that the
        // threads that fill it are the ones that first touch it.)
        const bool parallel = faceCount >= std::max<size_t>(options.parallelFrom, 1);
        auto refs = allocateArray<PrimRef>(faceCount);
        const int threads = parallel ? omp_get_max_threads() : 1;
        std::vector<size_t> counts(size_t(threads) + 1, 0);
        size_t n = 0;
        auto usableFace = [&](size_t f) {
            const uint32_t* idx = faces + 3 * f;
            return idx[0] < vertexCount && idx[1] < vertexCount && idx[2] < vertexCount &&
                   usableTriangle(vertices + 3 * size_t(idx[0]), vertices + 3 * size_t(idx[1]),
                                  vertices + 3 * size_t(idx[2]));
        };
#pragma omp parallel num_threads(threads) if (parallel)
        {
            const int nt = omp_get_num_threads(), t = omp_get_thread_num();
            const size_t f0 = faceCount * size_t(t) / size_t(nt), f1 = faceCount * size_t(t + 1) / size_t(nt);
            size_t mine = 0;
            for (size_t f = f0; f < f1; ++f) mine += usableFace(f) ? 1 : 0;
            counts[size_t(t) + 1] = mine;
#pragma omp barrier
#pragma omp single
            for (int k = 0; k < nt; ++k) counts[size_t(k) + 1] += counts[size_t(k)];
            size_t at = counts[size_t(t)];
            for (size_t f = f0; f < f1; ++f) {
                if (!usableFace(f)) continue;
                PrimRef& r = refs[at++];
                const uint32_t id = uint32_t(f);
                const uint32_t* idx = faces + 3 * f;
                for (int a = 0; a < 3; ++a) {
                    const float x = vertices[3 * size_t(idx[0]) + a];
                    const float y = vertices[3 * size_t(idx[1]) + a];
                    const float z = vertices[3 * size_t(idx[2]) + a];
                    r.lo[a] = std::min(x, std::min(y, z));
                    r.hi[a] = std::max(x, std::max(y, z));
                }
                std::memcpy(&r.lo[3], &id, 4);
                r.hi[3] = 0.0f;
            }
#pragma omp single
            n = counts[size_t(nt)];
        }
        if (n == 0) return false;

        Builder builder(refs.get(), uint32_t(n), options);
        builder.run();

        // Count the wide nodes and blocks, allocate, then write them.
        Collapser counter(builder.nodes(), refs.get(), vertices, faces, nullptr, builder.parallel());
        if (builder.parallel()) {
#pragma omp parallel
#pragma omp single nowait
            counter.count(0);
        } else {
            counter.count(0);
        }
        const uint64_t units = builder.nodes()[0].units;
        // Children are addressed by 32-bit unit numbers.
        if (units > uint64_t(UINT32_MAX)) throw std::bad_alloc();
        pool_ = allocateArray<detail::Unit>(size_t(units));
        Collapser writer(builder.nodes(), refs.get(), vertices, faces, reinterpret_cast<unsigned char*>(pool_.get()),
                         builder.parallel());
        if (builder.parallel()) {
#pragma omp parallel
#pragma omp single nowait
            writer.write(0, 0);
        } else {
            writer.write(0, 0);
        }
        nodeCount_ = size_t(builder.nodes()[0].wideNodes);
        triangles_ = n;
        return true;
    } catch (const std::bad_alloc&) {
        clear();
        return false;
    }
}

namespace {

// The widest query kernels this processor runs.
detail::Kernels pickKernels()
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    if (const detail::Kernels* k = detail::avx2Kernels()) {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2")) return *k;
    }
#endif
    return detail::baselineKernels();
}

const detail::Kernels& kernels()
{
    static const detail::Kernels k = pickKernels();
    return k;
}

void appendHit(void* context, const Hit& hit) { static_cast<std::vector<Hit>*>(context)->push_back(hit); }

}  // namespace

bool TriangleBvh::nearest(const Ray& ray, const TraceOptions& options, Hit& hit) const
{
    hit = Hit();
    hit.t = ray.tmax;
    hit.face = -1;
    if (nodeCount_ == 0) return false;
    return kernels().nearest(detail::TreeAccess::view(*this), ray, options, hit);
}

size_t TriangleBvh::allHits(const Ray& ray, const TraceOptions& options, std::vector<Hit>& hits) const
{
    if (nodeCount_ == 0) return 0;
    const size_t first = hits.size();
    try {
        kernels().allHits(detail::TreeAccess::view(*this), ray, options, &appendHit, &hits);
    } catch (const std::bad_alloc&) {
        // Out of memory for the list: return the hits gathered so far.
    }
    std::sort(hits.begin() + std::ptrdiff_t(first), hits.end(),
              [](const Hit& a, const Hit& b) { return a.t < b.t || (a.t == b.t && a.face < b.face); });
    return hits.size() - first;
}

}  // namespace meshkernel::bvh
