// Binned-SAH build of a binary hierarchy, collapsed into a four-wide tree, and
// its ray traversal (nearest hit, all hits) with a watertight triangle test run
// on four leaf triangles at a time.
#include "rt/bvh.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <bit>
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
constexpr unsigned kMaxDepth = 256;
constexpr unsigned kMaxBins = 64;
// Ranges this small get an exact sweep instead of binning.
constexpr int kSweepMax = 32;
// Entries a traversal stack may need: at most three pending siblings per level.
constexpr int kStackSize = 3 * int(kMaxDepth) + 8;
// Relative slack on box distances so that rounding never drops a box the ray
// touches (a few ulps of the distances).
constexpr float kBoxSlack = 4.0f * std::numeric_limits<float>::epsilon();

// ---------------------------------------------------------------------------- 4-wide floats

// Four floats with the few operations the build and the traversal need. min and
// max follow the SSE rule: when either operand is NaN the second one is returned.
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
inline F4 operator/(F4 a, F4 b) { return _mm_div_ps(a.m, b.m); }
inline F4 vmin(F4 a, F4 b) { return _mm_min_ps(a.m, b.m); }
inline F4 vmax(F4 a, F4 b) { return _mm_max_ps(a.m, b.m); }
inline F4 operator&(F4 a, F4 b) { return _mm_and_ps(a.m, b.m); }
inline F4 operator|(F4 a, F4 b) { return _mm_or_ps(a.m, b.m); }
inline F4 andnot(F4 a, F4 b) { return _mm_andnot_ps(a.m, b.m); }  // ~a & b
inline F4 cmplt(F4 a, F4 b) { return _mm_cmplt_ps(a.m, b.m); }
inline F4 cmple(F4 a, F4 b) { return _mm_cmple_ps(a.m, b.m); }
inline F4 cmpgt(F4 a, F4 b) { return _mm_cmpgt_ps(a.m, b.m); }
inline F4 cmpeq(F4 a, F4 b) { return _mm_cmpeq_ps(a.m, b.m); }
inline F4 cmpneq(F4 a, F4 b) { return _mm_cmpneq_ps(a.m, b.m); }
inline int movemask(F4 a) { return _mm_movemask_ps(a.m); }
inline F4 lanesBelow(int n)  // all-ones in lanes 0 .. n-1
{
    const __m128i idx = _mm_set_epi32(3, 2, 1, 0);
    return _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_set1_epi32(n), idx));
}
inline void prefetch(const void* p) { _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0); }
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
inline float maskOf(bool b)
{
    const uint32_t bits = b ? 0xffffffffu : 0u;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
inline uint32_t bitsOf(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
inline F4 operator+(F4 a, F4 b) { return lanewise(a, b, [](float x, float y) { return x + y; }); }
inline F4 operator-(F4 a, F4 b) { return lanewise(a, b, [](float x, float y) { return x - y; }); }
inline F4 operator*(F4 a, F4 b) { return lanewise(a, b, [](float x, float y) { return x * y; }); }
inline F4 operator/(F4 a, F4 b) { return lanewise(a, b, [](float x, float y) { return x / y; }); }
inline F4 vmin(F4 a, F4 b) { return lanewise(a, b, [](float x, float y) { return x < y ? x : y; }); }
inline F4 vmax(F4 a, F4 b) { return lanewise(a, b, [](float x, float y) { return x > y ? x : y; }); }
inline F4 bitop(F4 a, F4 b, int op)
{
    F4 r;
    for (int i = 0; i < 4; ++i) {
        const uint32_t x = bitsOf(a.v[i]), y = bitsOf(b.v[i]);
        const uint32_t z = op == 0 ? (x & y) : op == 1 ? (x | y) : (~x & y);
        std::memcpy(&r.v[i], &z, 4);
    }
    return r;
}
inline F4 operator&(F4 a, F4 b) { return bitop(a, b, 0); }
inline F4 operator|(F4 a, F4 b) { return bitop(a, b, 1); }
inline F4 andnot(F4 a, F4 b) { return bitop(a, b, 2); }
inline F4 cmplt(F4 a, F4 b) { return lanewise(a, b, [](float x, float y) { return maskOf(x < y); }); }
inline F4 cmple(F4 a, F4 b) { return lanewise(a, b, [](float x, float y) { return maskOf(x <= y); }); }
inline F4 cmpgt(F4 a, F4 b) { return lanewise(a, b, [](float x, float y) { return maskOf(x > y); }); }
inline F4 cmpeq(F4 a, F4 b) { return lanewise(a, b, [](float x, float y) { return maskOf(x == y); }); }
inline F4 cmpneq(F4 a, F4 b) { return lanewise(a, b, [](float x, float y) { return maskOf(x != y); }); }
inline int movemask(F4 a)
{
    int m = 0;
    for (int i = 0; i < 4; ++i) m |= int(bitsOf(a.v[i]) >> 31) << i;
    return m;
}
inline F4 lanesBelow(int n) { return F4{{maskOf(0 < n), maskOf(1 < n), maskOf(2 < n), maskOf(3 < n)}}; }
inline void prefetch(const void*) {}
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
    // Wide nodes and triangle blocks of this subtree once collapsed.
    uint32_t wideNodes;
    uint32_t wideBlocks;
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
        boxCost_ = std::isfinite(o.boxTestCost) && o.boxTestCost >= 0.0f ? o.boxTestCost : 0.2f;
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
                const float cost = boxCost_ + (acc.halfArea() * float(i) + rightArea[i] * float(n - i)) / parentArea;
                if (cost < bestCost) {
                    bestCost = cost;
                    bestAxis = a;
                    bestSplit = i;
                }
            }
        }
        if (bestAxis < 0) return false;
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
                    boxCost_ + (acc.halfArea() * float(n) + rightArea[i] * float(rightCount[i])) / parentArea;
                if (cost < bestCost) {
                    bestCost = cost;
                    bestAxis = a;
                    bestSplit = i;
                }
            }
        }
        if (bestAxis < 0) return false;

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
        if (count <= leafSize_ || depth + 1 >= maxDepth_) {
            BinNode& n = nodes_[node];
            n.box = box;
            n.left = 0;
            n.first = begin;
            n.count = count;
            n.prims = count;
            return;
        }

        Split sp;
        if (!findSplit(begin, end, box, cbox, depth, sp)) {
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
    Collapser(BinNode* bin, const PrimRef* refs, const float* vertices, const uint32_t* faces, Node4* nodes,
              TriBlock* blocks, bool parallel)
        : bin_(bin), refs_(refs), vertices_(vertices), faces_(faces), nodes_(nodes), blocks_(blocks),
          parallel_(parallel)
    {
    }

    // Fills wideNodes / wideBlocks of the subtree under b (and returns b's).
    void count(uint32_t b)
    {
        uint32_t kids[4];
        const int nk = childrenOf(b, kids);
        uint32_t nodes = 1, blocks = 0;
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
            if (c.count > 0) {
                blocks += (c.count + 3) / 4;
            } else {
                nodes += c.wideNodes;
                blocks += c.wideBlocks;
            }
        }
        bin_[b].wideNodes = nodes;
        bin_[b].wideBlocks = blocks;
    }

    // Writes the wide node of b at `node` and its subtree after it; its leaves'
    // triangles go to the blocks from `block` on.
    void write(uint32_t b, uint32_t node, uint32_t block)
    {
        uint32_t kids[4];
        const int nk = childrenOf(b, kids);
        Node4& n = nodes_[node];
        for (int r = 0; r < 3; ++r)
            for (int i = 0; i < 4; ++i) {
                n.box[r][i] = kInf;
                n.box[r + 3][i] = -kInf;
            }
        for (int i = 0; i < 4; ++i) {
            n.child[i] = 0;
            n.count[i] = 0;
        }
        uint32_t nextNode = node + 1, nextBlock = block;
        for (int i = 0; i < nk; ++i) {
            const BinNode& c = bin_[kids[i]];
            for (int r = 0; r < 3; ++r) {
                n.box[r][i] = c.box.lo[r];
                n.box[r + 3][i] = c.box.hi[r];
            }
            if (c.count > 0) {
                n.child[i] = nextBlock;
                n.count[i] = c.count;
                fillLeaf(c, nextBlock);
                nextBlock += (c.count + 3) / 4;
            } else {
                n.child[i] = nextNode;
                n.count[i] = 0;
                const uint32_t k = kids[i], at = nextNode, from = nextBlock;
                if (parallel_ && subtreeLarge(c)) {
#pragma omp task default(shared) firstprivate(k, at, from)
                    write(k, at, from);
                } else {
                    write(k, at, from);
                }
                nextNode += c.wideNodes;
                nextBlock += c.wideBlocks;
            }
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
        while (nk < 4) {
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

    void fillLeaf(const BinNode& leaf, uint32_t firstBlock)
    {
        for (uint32_t k = 0; k < leaf.count; k += 4) {
            TriBlock& blk = blocks_[firstBlock + k / 4];
            std::memset(&blk, 0, sizeof blk);
            for (uint32_t i = 0; i < 4 && k + i < leaf.count; ++i) {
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
    Node4* nodes_;
    TriBlock* blocks_;
    bool parallel_;
};

// ---------------------------------------------------------------------------- queries

// A ray prepared for box tests (inverse direction, near/far rows) and for the
// watertight triangle test (axis permutation and shear).
struct PreparedRay {
    float org[3];
    float inv[3];
    int nearRow[3];
    int farRow[3];
    int kx, ky, kz;
    float sx, sy, sz;
    float tmin, tmax;
    bool cull;
    uint32_t faceBegin, faceEnd;
};

bool prepare(const Ray& ray, const TraceOptions& opt, PreparedRay& p)
{
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(ray.org[a]) || !std::isfinite(ray.dir[a])) return false;
    if (std::isnan(ray.tmin) || std::isnan(ray.tmax) || !(ray.tmin < ray.tmax)) return false;
    if (ray.dir[0] == 0.0f && ray.dir[1] == 0.0f && ray.dir[2] == 0.0f) return false;

    for (int a = 0; a < 3; ++a) {
        p.org[a] = ray.org[a];
        // A zero component gives an infinite inverse with the zero's sign; the box
        // test treats the resulting undefined slab (origin on the plane) as open.
        p.inv[a] = 1.0f / ray.dir[a];
        const bool neg = std::signbit(ray.dir[a]);
        p.nearRow[a] = neg ? a + 3 : a;
        p.farRow[a] = neg ? a : a + 3;
    }
    const float ax = std::fabs(ray.dir[0]), ay = std::fabs(ray.dir[1]), az = std::fabs(ray.dir[2]);
    p.kz = (ax >= ay) ? (ax >= az ? 0 : 2) : (ay >= az ? 1 : 2);
    p.kx = (p.kz + 1) % 3;
    p.ky = (p.kx + 1) % 3;
    // Keep the winding: swapping the two other axes when the main one is negative
    // makes a front-facing triangle give three non-negative edge functions.
    if (ray.dir[p.kz] < 0.0f) std::swap(p.kx, p.ky);
    p.sx = ray.dir[p.kx] / ray.dir[p.kz];
    p.sy = ray.dir[p.ky] / ray.dir[p.kz];
    p.sz = 1.0f / ray.dir[p.kz];
    p.tmin = ray.tmin;
    p.tmax = ray.tmax;
    p.cull = opt.cullBackFaces;
    p.faceBegin = opt.faceBegin;
    p.faceEnd = opt.faceEnd;
    return true;
}

// Watertight ray-triangle test on the first `lanes` triangles of a block: the
// corners are taken relative to the origin, sheared so that the ray runs along
// the main axis, and the three 2-D edge functions decide inside/outside; exact
// zeros are recomputed in double so that a ray through a shared edge is not lost
// between the two triangles. Returns the mask of lanes hit with tmin < t < tmax.
inline int intersectBlock(const PreparedRay& r, const TriBlock& b, int lanes, float* t, float* u, float* v)
{
    const int kx = r.kx, ky = r.ky, kz = r.kz;
    const F4 sx = F4::set1(r.sx), sy = F4::set1(r.sy), sz = F4::set1(r.sz);
    const F4 okx = F4::set1(r.org[kx]), oky = F4::set1(r.org[ky]), okz = F4::set1(r.org[kz]);
    const F4 Akx = F4::load(b.corner[0][kx]) - okx, Aky = F4::load(b.corner[0][ky]) - oky,
             Akz = F4::load(b.corner[0][kz]) - okz;
    const F4 Bkx = F4::load(b.corner[1][kx]) - okx, Bky = F4::load(b.corner[1][ky]) - oky,
             Bkz = F4::load(b.corner[1][kz]) - okz;
    const F4 Ckx = F4::load(b.corner[2][kx]) - okx, Cky = F4::load(b.corner[2][ky]) - oky,
             Ckz = F4::load(b.corner[2][kz]) - okz;
    const F4 Ax = Akx - sx * Akz, Ay = Aky - sy * Akz;
    const F4 Bx = Bkx - sx * Bkz, By = Bky - sy * Bkz;
    const F4 Cx = Ckx - sx * Ckz, Cy = Cky - sy * Ckz;
    F4 U = Cx * By - Cy * Bx;
    F4 V = Ax * Cy - Ay * Cx;
    F4 W = Bx * Ay - By * Ax;

    const F4 valid = lanesBelow(lanes);
    const F4 zero = F4::set1(0.0f);
    const int zeroLanes = movemask(valid & (cmpeq(U, zero) | cmpeq(V, zero) | cmpeq(W, zero)));
    if (zeroLanes) {
        float ax[4], ay[4], bx[4], by[4], cx[4], cy[4], uu[4], vv[4], ww[4];
        Ax.store(ax), Ay.store(ay), Bx.store(bx), By.store(by), Cx.store(cx), Cy.store(cy);
        U.store(uu), V.store(vv), W.store(ww);
        for (int i = 0; i < 4; ++i) {
            if (!(zeroLanes & (1 << i))) continue;
            uu[i] = float(double(cx[i]) * double(by[i]) - double(cy[i]) * double(bx[i]));
            vv[i] = float(double(ax[i]) * double(cy[i]) - double(ay[i]) * double(cx[i]));
            ww[i] = float(double(bx[i]) * double(ay[i]) - double(by[i]) * double(ax[i]));
        }
        U = F4::load(uu);
        V = F4::load(vv);
        W = F4::load(ww);
    }

    const F4 anyNeg = cmplt(U, zero) | cmplt(V, zero) | cmplt(W, zero);
    F4 ok;
    if (r.cull) {
        ok = andnot(anyNeg, valid);
    } else {
        const F4 anyPos = cmpgt(U, zero) | cmpgt(V, zero) | cmpgt(W, zero);
        ok = andnot(anyNeg & anyPos, valid);
    }
    if (!movemask(ok)) return 0;
    const F4 det = U + V + W;
    const F4 T = U * (sz * Akz) + V * (sz * Bkz) + W * (sz * Ckz);
    const F4 rcp = F4::set1(1.0f) / det;
    const F4 tt = T * rcp;
    ok = ok & cmpneq(det, zero) & cmpgt(tt, F4::set1(r.tmin)) & cmplt(tt, F4::set1(r.tmax));
    const int mask = movemask(ok);
    if (mask) {
        tt.store(t);
        (V * rcp).store(u);
        (W * rcp).store(v);
    }
    return mask;
}

struct StackEntry {
    uint32_t child;
    uint32_t count;  // 0: inner node
    float tnear;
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
    nodes_.reset();
    nodeCount_ = 0;
    blocks_.reset();
    blockCount_ = 0;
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
        Collapser counter(builder.nodes(), refs.get(), vertices, faces, nullptr, nullptr, builder.parallel());
        if (builder.parallel()) {
#pragma omp parallel
#pragma omp single nowait
            counter.count(0);
        } else {
            counter.count(0);
        }
        nodeCount_ = builder.nodes()[0].wideNodes;
        blockCount_ = builder.nodes()[0].wideBlocks;
        nodes_ = allocateArray<Node4>(nodeCount_);
        blocks_ = allocateArray<TriBlock>(blockCount_);
        Collapser writer(builder.nodes(), refs.get(), vertices, faces, nodes_.get(), blocks_.get(),
                         builder.parallel());
        if (builder.parallel()) {
#pragma omp parallel
#pragma omp single nowait
            writer.write(0, 0, 0);
        } else {
            writer.write(0, 0, 0);
        }
        triangles_ = n;
        return true;
    } catch (const std::bad_alloc&) {
        clear();
        return false;
    }
}

template <class Pre, class OnHit>
void TriangleBvh::traverse(const Pre& r, const float& tfar, OnHit&& onHit) const
{
    StackEntry stack[kStackSize];
    int sp = 0;

    const F4 ox = F4::set1(r.org[0]), oy = F4::set1(r.org[1]), oz = F4::set1(r.org[2]);
    const F4 ix = F4::set1(r.inv[0]), iy = F4::set1(r.inv[1]), iz = F4::set1(r.inv[2]);
    const F4 vtmin = F4::set1(r.tmin);
    const F4 shrink = F4::set1(1.0f - kBoxSlack), grow = F4::set1(1.0f + kBoxSlack);
    const F4 ninf = F4::set1(-kInf), pinf = F4::set1(kInf);
    const Node4* nodes = nodes_.get();
    const TriBlock* blocks = blocks_.get();
    const int nr0 = r.nearRow[0], nr1 = r.nearRow[1], nr2 = r.nearRow[2];
    const int fr0 = r.farRow[0], fr1 = r.farRow[1], fr2 = r.farRow[2];

    // The node being visited; the nearest child hit is visited next without a
    // trip through the stack, the others wait there, farthest deepest.
    uint32_t child = 0, count = 0;
    for (;;) {
        if (count > 0) {
            const TriBlock* b = blocks + child;
            for (uint32_t k = 0; k < count; k += 4, ++b) onHit(*b, int(std::min<uint32_t>(4, count - k)));
        } else {
            const Node4& n = nodes[child];
            const F4 nx = (F4::load(n.box[nr0]) - ox) * ix;
            const F4 ny = (F4::load(n.box[nr1]) - oy) * iy;
            const F4 nz = (F4::load(n.box[nr2]) - oz) * iz;
            const F4 fx = (F4::load(n.box[fr0]) - ox) * ix;
            const F4 fy = (F4::load(n.box[fr1]) - oy) * iy;
            const F4 fz = (F4::load(n.box[fr2]) - oz) * iz;
            // The slab values go first: an undefined slab (0 * inf = NaN) leaves
            // the running bound unchanged.
            F4 tnear = vmax(nx, vmax(ny, vmax(nz, ninf)));
            F4 tfarv = vmin(fx, vmin(fy, vmin(fz, pinf)));
            tnear = vmin(tnear * shrink, tnear * grow);
            tfarv = vmax(tfarv * shrink, tfarv * grow);
            tnear = vmax(tnear, vtmin);
            tfarv = vmin(tfarv, F4::set1(tfar));
            int mask = movemask(cmple(tnear, tfarv));
            if (mask) {
                float tn[4];
                tnear.store(tn);
                // Children hit, nearest first.
                StackEntry hits[4];
                int nh = 0;
                while (mask) {
                    const int i = std::countr_zero(unsigned(mask));
                    mask &= mask - 1;
                    const StackEntry h{n.child[i], n.count[i], tn[i]};
                    if (h.count == 0) {
                        prefetch(nodes + h.child);
                        prefetch(reinterpret_cast<const char*>(nodes + h.child) + 64);
                    } else {
                        prefetch(blocks + h.child);
                    }
                    int j = nh++;
                    while (j > 0 && hits[j - 1].tnear > h.tnear) {
                        hits[j] = hits[j - 1];
                        --j;
                    }
                    hits[j] = h;
                }
                for (int i = nh - 1; i > 0; --i) stack[sp++] = hits[i];
                child = hits[0].child;
                count = hits[0].count;
                continue;
            }
        }
        // Next waiting node that may still hold something nearer.
        for (;;) {
            if (sp == 0) return;
            const StackEntry& e = stack[--sp];
            if (e.tnear <= tfar) {
                child = e.child;
                count = e.count;
                break;
            }
        }
    }
}

bool TriangleBvh::nearest(const Ray& ray, const TraceOptions& options, Hit& hit) const
{
    hit = Hit();
    hit.t = ray.tmax;
    hit.face = -1;
    if (nodeCount_ == 0) return false;
    PreparedRay r;
    if (!prepare(ray, options, r)) return false;

    float best = r.tmax;
    traverse(r, best, [&](const TriBlock& b, int lanes) {
        float t[4], u[4], v[4];
        int mask = intersectBlock(r, b, lanes, t, u, v);
        while (mask) {
            const int i = std::countr_zero(unsigned(mask));
            mask &= mask - 1;
            const uint32_t id = b.id[i];
            if (id < r.faceBegin || id >= r.faceEnd) continue;
            if (t[i] < best || (t[i] == best && int32_t(id) < hit.face)) {
                best = t[i];
                hit.t = t[i];
                hit.u = u[i];
                hit.v = v[i];
                hit.face = int32_t(id);
            }
        }
    });
    return hit.face >= 0;
}

size_t TriangleBvh::allHits(const Ray& ray, const TraceOptions& options, std::vector<Hit>& hits) const
{
    if (nodeCount_ == 0) return 0;
    PreparedRay r;
    if (!prepare(ray, options, r)) return 0;
    const size_t first = hits.size();
    const float tfar = r.tmax;
    try {
        traverse(r, tfar, [&](const TriBlock& b, int lanes) {
            float t[4], u[4], v[4];
            int mask = intersectBlock(r, b, lanes, t, u, v);
            while (mask) {
                const int i = std::countr_zero(unsigned(mask));
                mask &= mask - 1;
                const uint32_t id = b.id[i];
                if (id < r.faceBegin || id >= r.faceEnd) continue;
                Hit h;
                h.t = t[i];
                h.u = u[i];
                h.v = v[i];
                h.face = int32_t(id);
                hits.push_back(h);
            }
        });
    } catch (const std::bad_alloc&) {
        // Out of memory for the list: return the hits gathered so far.
    }
    std::sort(hits.begin() + std::ptrdiff_t(first), hits.end(),
              [](const Hit& a, const Hit& b) { return a.t < b.t || (a.t == b.t && a.face < b.face); });
    return hits.size() - first;
}

}  // namespace meshkernel::bvh
