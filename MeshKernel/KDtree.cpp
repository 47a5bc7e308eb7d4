// KD-tree over borrowed points: build (serial, or with OpenMP tasks for large
// inputs) and the four recursive queries.
#include "KDtree.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <mutex>
#include <type_traits>

#include <omp.h>

#include "Mesh.h"

namespace meshkernel {

using Node = KDtree::Node;
using Traversal_Info = KDtree::Node::Traversal_Info;

// The interior node's extra bounds fit in the space of the bucket's pointers.
static_assert(sizeof(Node) == alignof(Node) + KDtree::MAX_PTS_PER_NODE * sizeof(const float*),
              "a node is the count, the packed offset and the eight bucket pointers");
static_assert(std::is_trivially_default_constructible_v<Node>, "node blocks are allocated uninitialised");

// ---------------------------------------------------------------- node storage

// The nodes of a tree live in a few large blocks instead of one allocation each;
// the blocks are freed with the tree.
struct KDtree::Storage {
    std::vector<std::unique_ptr<Node[]>> blocks;
    std::unique_ptr<float[]> packed;  // 3 floats per point, buckets in build order
    std::mutex mutex;
};

namespace {

constexpr size_t kBlockNodes = 4096;
// Inputs from this size on are built with tasks on all threads; subtrees from
// kTaskPoints points on become tasks of their own.
constexpr size_t kParallelPoints = 100000;
constexpr size_t kTaskPoints = 20000;

// Bump allocator over blocks of nodes. A subtree over m >= 1 points has at most
// 2m - 1 nodes (every bucket holds at least one point), so no block is larger
// than what the subtree can still use.
class Arena {
public:
    explicit Arena(size_t maxNodes) : remaining_(maxNodes) {}
    Node* alloc()
    {
        if (used_ == cap_) grow();
        return &cur_[used_++];
    }
    // Hands the blocks over to the tree's storage.
    void flush(KDtree::Storage& s)
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        for (auto& b : blocks_) s.blocks.push_back(std::move(b));
        blocks_.clear();
    }

private:
    void grow()
    {
        const size_t n = std::max<size_t>(1, std::min(remaining_, kBlockNodes));
        remaining_ -= std::min(remaining_, n);
        blocks_.emplace_back(new Node[n]);
        cur_ = blocks_.back().get();
        cap_ = n;
        used_ = 0;
    }
    std::vector<std::unique_ptr<Node[]>> blocks_;
    Node* cur_ = nullptr;
    size_t cap_ = 0;
    size_t used_ = 0;
    size_t remaining_;
};

inline float sqr(float x) { return x * x; }

inline float dist2(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// Lower bound of the squared distance from q to every point of the node's box,
// as the queries compute it (sum of the squared float differences, x then y
// then z). Each axis gap is shrunk by a few units in the last place of the
// values involved, so that it never exceeds the float difference to a point in
// the box; squaring and summing are monotonic, so no point below the node has a
// squared distance smaller than the result.
//
// The point queries skip a node when this bound reaches the search bound. A test
// of the distance to center against radius + bound alone is not safe: center is
// rounded, so the sphere of radius half the box diagonal around it may miss a
// corner of the box by a rounding step of the coordinates, and far from the
// origin (or with a tiny bound) a point under the bound would be skipped. The box
// bound is never weaker than that sphere test where the latter is right, so the
// results are those of an exact search in the same traversal order.
template <class N>
inline float box_dist2(const N& n, const float* q)
{
    float lb = 0.0f;
    for (int j = 0; j < 3; ++j) {
        const float h = n.half_extent[j];
        float g = std::fabs(q[j] - n.center[j]) - h;
        g -= (std::fabs(q[j]) + std::fabs(n.center[j]) + h) * 0x1p-20f;
        if (g > 0.0f) lb += g * g;
    }
    return lb;
}

// Squared distance from c to the line through o along the unit vector u.
inline float line_dist2(const float* c, const float* o, const float* u)
{
    // |d x u|^2 rather than |d|^2 - (d.u)^2: the difference of two large squares
    // loses the distance when the origin lies far from the point.
    const float dx = c[0] - o[0], dy = c[1] - o[1], dz = c[2] - o[2];
    const float cx = dy * u[2] - dz * u[1], cy = dz * u[0] - dx * u[2], cz = dx * u[1] - dy * u[0];
    return cx * cx + cy * cy + cz * cz;
}

// Working entry of the build: a copy of the point's coordinates beside the
// point's index (the bucket pointer is base + 3 * index). The build reorders
// these entries exactly as it would reorder bare point pointers, but reads the
// coordinates from the entry itself, so every pass streams through one array
// instead of jumping through the caller's point array. 32-bit indices keep the
// entries at 16 bytes; arrays of 2^32 points or more use 64-bit ones.
template <class Index>
struct ItemT {
    float c[3];
    Index i;
};

// Box of a set of points, grown as the partition classifies them. The result
// equals the box computed by scanning the set from its first point (also when
// coordinates are not numbers, see finish()). The bounds are kept in four-float
// vectors (the last lane unused) so that adding a point is one load, one minimum
// and one maximum: a selection "c < lo ? c : lo" per lane, which keeps lo where c
// is not a number, exactly as the comparison per coordinate does.
typedef float BoxLanes __attribute__((vector_size(16)));
typedef int32_t BoxMask __attribute__((vector_size(16)));

template <class Item>
struct BuildBox {
    static_assert(sizeof(Item) >= sizeof(BoxLanes) && offsetof(Item, c) == 0, "an entry starts with 4 floats' room");
    BoxLanes lo = {INFINITY, INFINITY, INFINITY, INFINITY};
    BoxLanes hi = {-INFINITY, -INFINITY, -INFINITY, -INFINITY};
    static BoxLanes lanes(const Item& it)
    {
        BoxLanes v;
        std::memcpy(&v, &it, sizeof v);
        // The fourth lane holds index bits: clear it.
        const BoxMask keep = {-1, -1, -1, 0};
        return BoxLanes(BoxMask(v) & keep);
    }
    void add(const Item& it)
    {
        const BoxLanes c = lanes(it);
        lo = c < lo ? c : lo;
        hi = c > hi ? c : hi;
    }
    // A scan that starts from the set's first point keeps a not-a-number
    // coordinate of that point for good; match it.
    void finish(const Item& first)
    {
        for (int j = 0; j < 3; ++j)
            if (std::isnan(first.c[j])) lo[j] = hi[j] = first.c[j];
    }
    static BuildBox of(const Item* it, size_t n)
    {
        BuildBox b;
        for (size_t i = 0; i < n; ++i) b.add(it[i]);
        if (n) b.finish(it[0]);
        return b;
    }
};

template <class Item>
struct Builder {
    using Box = BuildBox<Item>;
    KDtree::Storage& storage;
    const float* base;
    bool useTasks;
    const Item* first = nullptr;  // the entries' array: a bucket's range in it is its place in packed
    float* packed = nullptr;       // null: no copy

    // Fills node over the n entries of it (reordered in place); box is the box
    // of those entries.
    void build(Node* node, Item* it, size_t n, const Box& box, Arena& arena)
    {
        if (n <= size_t(KDtree::MAX_PTS_PER_NODE)) {
            node->count = int(n);
            for (size_t i = 0; i < n; ++i) node->points[i] = base + 3 * size_t(it[i].i);
            if (packed) {
                const size_t at = size_t(it - first);
                node->packed_at = uint32_t(at);
                for (size_t i = 0; i < n; ++i)
                    for (int j = 0; j < 3; ++j) packed[3 * (at + i) + size_t(j)] = it[i].c[j];
            }
            return;
        }
        node->count = 0;
        for (int j = 0; j < 3; ++j) node->center[j] = (box.lo[j] + box.hi[j]) * 0.5f;
        const float dx = box.hi[0] - box.lo[0], dy = box.hi[1] - box.lo[1], dz = box.hi[2] - box.lo[2];
        node->radius = 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz);
        for (int j = 0; j < 3; ++j) {
            const float e = std::max(box.hi[j] - node->center[j], node->center[j] - box.lo[j]);
            node->half_extent[j] = std::nextafter(e, INFINITY);
        }
        const float* h = node->half_extent;
        const float hl = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
        node->cover_radius = std::nextafter(hl * (1.0f + 0x1p-20f), INFINITY);

        // Longest axis; x only when strictly longest, y when not shorter than x and
        // strictly longer than z, z on every other tie.
        int axis = 2;
        if (dx > dy) {
            if (dx > dz) axis = 0;
        } else {
            if (dy > dz) axis = 1;
        }
        node->split_axis = axis;

        Box lowBox, highBox;
        const size_t L = partition(it, n, axis, node->center[axis], lowBox, highBox);

        Node* low = arena.alloc();
        Node* high = arena.alloc();
        node->child_low = low;
        node->child_high = high;
        const size_t nh = n - L;
        const bool spawn = useTasks && L >= kTaskPoints;
        if (spawn) {
#pragma omp task firstprivate(low, it, L, lowBox)
            {
                Arena sub(2 * L);
                build(low, it, L, lowBox, sub);
                sub.flush(storage);
            }
        } else {
            build(low, it, L, lowBox, arena);
        }
        build(high, it + L, nh, highBox, arena);
        if (spawn) {
#pragma omp taskwait
        }
    }

    // Two-cursor partition around s along axis: the front cursor passes entries
    // below s, the back cursor entries above s, and the entries where both stop
    // are swapped. Returns the size of the low side, which together with the
    // high side is non-empty, and the boxes of both sides.
    static size_t partition(Item* it, size_t n, int axis, float s, Box& lowBox, Box& highBox)
    {
        ptrdiff_t left = 0, right = ptrdiff_t(n) - 1;
        // The boxes grow in locals: through the references the compiler would have
        // to store them after every entry, since the entries are floats too.
        Box lb = lowBox, hb = highBox;
        for (;;) {
            while (left <= right && it[left].c[axis] < s) lb.add(it[left++]);
            while (right >= left && it[right].c[axis] > s) hb.add(it[right--]);
            if (right <= left) break;
            std::swap(it[left], it[right]);
            lb.add(it[left++]);
            hb.add(it[right--]);
        }
        // The cursors meet on an entry equal to s (or not a number), which stays
        // on the high side.
        if (right == left) hb.add(it[left]);
        lowBox = lb;
        highBox = hb;
        size_t L = size_t(left);
        if (L > 0 && L < n) {
            lowBox.finish(it[0]);
            highBox.finish(it[L]);
            return L;
        }

        // One side is empty: every point lies on one side of s, with s equal to
        // the extreme coordinate (all points within one float step, the centre
        // rounded onto it). Split off the points equal to s instead.
        auto split_by = [&](auto goesLow) {
            size_t m = 0;
            for (size_t i = 0; i < n; ++i)
                if (goesLow(it[i].c[axis])) std::swap(it[i], it[m++]);
            return m;
        };
        L = (L == 0) ? split_by([s](float c) { return c <= s; }) : split_by([s](float c) { return c < s; });
        // Not-a-number coordinates or an overflowing box: any balanced split will do.
        if (L == 0 || L == n) L = n / 2;
        lowBox = Box::of(it, L);
        highBox = Box::of(it + L, n - L);
        return L;
    }
};

template <class Item>
void build_with(const float* pts, size_t n, bool parallel, KDtree::Storage& storage, Node* root, Arena& arena,
                float& rootRadius)
{
    using Index = decltype(Item::i);
    std::unique_ptr<Item[]> items(new Item[n]);
    {
        const long nl = long(n);
#pragma omp parallel for schedule(static) if (parallel)
        for (long i = 0; i < nl; ++i) {
            const float* p = pts + 3 * i;
            items[i] = Item{{p[0], p[1], p[2]}, Index(i)};
        }
    }
    // Default bound: the root radius, for a bucket root half its box diagonal.
    const BuildBox<Item> box = BuildBox<Item>::of(items.get(), n);
    if (n <= size_t(KDtree::MAX_PTS_PER_NODE)) {
        const float dx = box.hi[0] - box.lo[0], dy = box.hi[1] - box.lo[1], dz = box.hi[2] - box.lo[2];
        rootRadius = 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    // The coordinate copy, for trees whose bucket offsets fit in 32 bits.
    if (n <= size_t(UINT32_MAX)) storage.packed.reset(new float[3 * n]);
    Builder<Item> b{storage, pts, parallel, items.get(), storage.packed.get()};
    if (parallel) {
#pragma omp parallel shared(b, items, n, arena, box, root)
#pragma omp single
        b.build(root, items.get(), n, box, arena);
    } else {
        b.build(root, items.get(), n, box, arena);
    }
}

}  // namespace

// ---------------------------------------------------------------- build

KDtree::KDtree() = default;
KDtree::KDtree(const float* pts, size_t n) { build(pts, n); }
KDtree::KDtree(const point* pts, size_t n) { build(pts ? pts->v : nullptr, n); }
KDtree::KDtree(const std::vector<point>& pts) { build(pts.empty() ? nullptr : pts[0].v, pts.size()); }
KDtree::~KDtree() { release(); }

void KDtree::release()
{
    storage.reset();
    packed = nullptr;
    root = nullptr;
    npoints = 0;
    rootRadius = 0.0f;
}

void KDtree::build(const float* pts, size_t n)
{
    release();
    if (!pts) n = 0;
    base = pts;
    storage = std::make_unique<Storage>();

    const size_t maxNodes = n > 0 ? 2 * n - 1 : 1;
    Arena arena(maxNodes);
    root = arena.alloc();
    rootRadius = 0.0f;

    npoints = n;
    if (n == 0) {
        root->count = 0;
        root->center[0] = root->center[1] = root->center[2] = 0.0f;
        root->radius = 0.0f;
        root->split_axis = 2;
        root->child_low = root->child_high = nullptr;
        arena.flush(*storage);
        return;
    }

    const bool parallel = n >= kParallelPoints && !omp_in_parallel() && omp_get_max_threads() > 1;
    if (n <= size_t(UINT32_MAX))
        build_with<ItemT<uint32_t>>(pts, n, parallel, *storage, root, arena, rootRadius);
    else
        build_with<ItemT<uint64_t>>(pts, n, parallel, *storage, root, arena, rootRadius);
    arena.flush(*storage);
    packed = storage->packed.get();
    if (root->count == 0) rootRadius = root->radius;
}

// ---------------------------------------------------------------- node searches

void Node::find_closest_to_pt(Traversal_Info& k) const
{
    if (count) {
        const float* c = k.packed ? k.packed + 3 * size_t(packed_at) : nullptr;
        float d[KDtree::MAX_PTS_PER_NODE];  // all distances before the first branch on them
        for (int i = 0; i < count; ++i) d[i] = dist2(c ? c + 3 * i : points[i], k.query);
        for (int i = 0; i < count; ++i) {
            const float* p = points[i];
            const float q = d[i];
            if (q < k.best_dist2 && (!k.compat || (*k.compat)(p))) {
                k.best_dist2 = q;
                k.best_dist = std::sqrt(q);
                k.best = p;
            }
        }
        return;
    }
    if (box_dist2(*this, k.query) >= k.best_dist2) return;
    const float d = center[split_axis] - k.query[split_axis];
    if (d >= 0.0f) {
        child_low->find_closest_to_pt(k);
        if (d < k.best_dist) child_high->find_closest_to_pt(k);
    } else {
        child_high->find_closest_to_pt(k);
        if (-d < k.best_dist) child_low->find_closest_to_pt(k);
    }
}

void Node::find_k_closest_to_pt(Traversal_Info& k) const
{
    if (count) {
        for (int i = 0; i < count; ++i) {
            const float* p = points[i];
            const float q = dist2(p, k.query);
            if (!(q < k.best_dist2 || k.found.size() < k.k)) continue;
            if (k.compat && !(*k.compat)(p)) continue;
            k.found.emplace_back(std::sqrt(q), p);
            std::push_heap(k.found.begin(), k.found.end());
            if (k.found.size() > k.k) {
                std::pop_heap(k.found.begin(), k.found.end());
                k.found.pop_back();
            }
            k.best_dist = k.found.front().first;
            k.best_dist2 = k.best_dist * k.best_dist;
        }
        return;
    }
    if (k.found.size() == k.k && box_dist2(*this, k.query) >= k.best_dist2) return;
    const float d = center[split_axis] - k.query[split_axis];
    if (d >= 0.0f) {
        child_low->find_k_closest_to_pt(k);
        if (k.found.size() != k.k || d < k.best_dist) child_high->find_k_closest_to_pt(k);
    } else {
        child_high->find_k_closest_to_pt(k);
        if (k.found.size() != k.k || -d < k.best_dist) child_low->find_k_closest_to_pt(k);
    }
}

void Node::find_n_closest_to_pt(Traversal_Info& k) const
{
    if (count) {
        const float* c = k.packed ? k.packed + 3 * size_t(packed_at) : nullptr;
        float q[KDtree::MAX_PTS_PER_NODE];  // all distances before the first branch on them
        for (int i = 0; i < count; ++i) q[i] = dist2(c ? c + 3 * i : points[i], k.query);
        for (int i = 0; i < count; ++i)
            if (q[i] < k.best_dist2 && (!k.compat || (*k.compat)(points[i])))
                k.found.emplace_back(std::sqrt(q[i]), points[i]);
        return;
    }
    if (box_dist2(*this, k.query) >= k.best_dist2) return;
    const float d = center[split_axis] - k.query[split_axis];
    if (d >= 0.0f) {
        child_low->find_n_closest_to_pt(k);
        if (d < k.best_dist) child_high->find_n_closest_to_pt(k);
    } else {
        child_high->find_n_closest_to_pt(k);
        if (-d < k.best_dist) child_low->find_n_closest_to_pt(k);
    }
}

void Node::find_closest_to_ray(Traversal_Info& k) const
{
    if (count) {
        for (int i = 0; i < count; ++i) {
            const float* p = points[i];
            const float q = line_dist2(p, k.query, k.direction);
            if (q < k.best_dist2 && (!k.compat || (*k.compat)(p))) {
                k.best_dist2 = q;
                k.best_dist = std::sqrt(q);
                k.best = p;
            }
        }
        return;
    }
    // cover_radius in place of radius: the sphere must hold the box around the
    // rounded center.
    if (line_dist2(center, k.query, k.direction) >= sqr(cover_radius + k.best_dist)) return;
    if (center[split_axis] > k.query[split_axis]) {
        child_low->find_closest_to_ray(k);
        child_high->find_closest_to_ray(k);
    } else {
        child_high->find_closest_to_ray(k);
        child_low->find_closest_to_ray(k);
    }
}

// ---------------------------------------------------------------- public queries

const float* KDtree::closest_to_pt(const float* p, float maxdist2, const CompatFunc* compat) const
{
    if (npoints == 0 || !p) return nullptr;
    if (maxdist2 <= 0.0f) maxdist2 = evalRadius();
    Traversal_Info k;
    k.query = p;
    k.best_dist2 = maxdist2;
    k.best_dist = std::sqrt(maxdist2);
    k.compat = compat;
    k.packed = packed;
    root->find_closest_to_pt(k);
    return k.best;
}

int KDtree::closest_to_pt_idx(const float* p, float maxdist2, int hint, const CompatFunc* compat) const
{
    if (npoints == 0 || !p) return -1;
    if (maxdist2 <= 0.0f) maxdist2 = evalRadius();
    float bound = maxdist2;
    if (hint >= 0 && size_t(hint) < npoints) {
        const float* h = base + 3 * size_t(hint);
        // The margin keeps every node the full search would enter on its way to
        // the answer: the answer lies no farther than the hint, and the box and
        // split-plane tests round by far less than 2^-18 of a distance.
        const float d2 = dist2(h, p);
        const float withMargin = d2 + d2 * 0x1p-18f + std::numeric_limits<float>::min();
        if (withMargin < bound && (!compat || (*compat)(h))) bound = withMargin;
    }
    Traversal_Info k;
    k.query = p;
    k.best_dist2 = bound;
    k.best_dist = std::sqrt(bound);
    k.compat = compat;
    k.packed = packed;
    root->find_closest_to_pt(k);
    return getIndex(k.best);
}

const float* KDtree::closest_to_ray(const float* origin, const float* dir, float maxdist2,
                                    const CompatFunc* compat) const
{
    if (npoints == 0 || !origin || !dir) return nullptr;
    const float l2 = dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2];
    // A zero direction gives a line measure that is not a number everywhere:
    // nothing can be found, so do not walk the tree.
    if (l2 == 0.0f) return nullptr;
    const float s = 1.0f / std::sqrt(l2);
    const float u[3] = {dir[0] * s, dir[1] * s, dir[2] * s};
    if (maxdist2 <= 0.0f) maxdist2 = evalRadius();
    Traversal_Info k;
    k.query = origin;
    k.direction = u;
    k.best_dist2 = maxdist2;
    k.best_dist = std::sqrt(maxdist2);
    k.compat = compat;
    root->find_closest_to_ray(k);
    return k.best;
}

// ---------------------------------------------------------------- k nearest, small k

namespace {

// The k-nearest search for k up to kSmallK: the candidates stay sorted by
// (distance, point) in fixed arrays on the stack, so that a query allocates
// nothing and keeps no heap; the squared distance of the worst kept candidate
// bounds the scan. It admits, evicts and prunes exactly as the general search
// (a candidate enters while fewer than k are kept or when it is nearer than the
// worst; subtrees are pruned only once k are kept), so the answers are the same.
constexpr int kSmallK = 16;

struct SmallKnn {
    const float* query = nullptr;
    const KDtree::CompatFunc* compat = nullptr;
    const float* packed = nullptr;
    int k = 0, n = 0;
    float worst = 0.0f;   // distance of the worst kept candidate
    float worst2 = 0.0f;  // its square, as the general search forms it
    float dist[kSmallK];
    const float* pt[kSmallK];

    void offer(float q, const float* p)
    {
        if (n == k && !(q < worst2)) return;
        if (compat && !(*compat)(p)) return;
        const float d = std::sqrt(q);
        // Full: the new candidate or the worst kept one leaves, whichever is last
        // in (distance, point) order.
        if (n == k && (d > dist[k - 1] || (d == dist[k - 1] && p > pt[k - 1]))) return;
        int at = n < k ? n++ : k - 1;  // the last slot is free, or holds the worst that leaves
        while (at > 0 && (d < dist[at - 1] || (d == dist[at - 1] && p < pt[at - 1]))) {
            dist[at] = dist[at - 1];
            pt[at] = pt[at - 1];
            --at;
        }
        dist[at] = d;
        pt[at] = p;
        worst = dist[n - 1];
        worst2 = worst * worst;
    }

    void search(const Node& node)
    {
        if (node.count) {
            // All distances first: the bucket's points are read with no branch
            // between the loads, so that their cache misses overlap.
            float q[KDtree::MAX_PTS_PER_NODE];
            if (packed) {
                const float* c = packed + 3 * size_t(node.packed_at);
                for (int i = 0; i < node.count; ++i) q[i] = dist2(c + 3 * i, query);
            } else {
                for (int i = 0; i < node.count; ++i) q[i] = dist2(node.points[i], query);
            }
            for (int i = 0; i < node.count; ++i) offer(q[i], node.points[i]);
            return;
        }
        if (n == k && box_dist2(node, query) >= worst2) return;
        const float d = node.center[node.split_axis] - query[node.split_axis];
        if (d >= 0.0f) {
            search(*node.child_low);
            if (n != k || d < worst) search(*node.child_high);
        } else {
            search(*node.child_high);
            if (n != k || -d < worst) search(*node.child_low);
        }
    }
};

}  // namespace

void KDtree::find_k_closest_to_pt(std::vector<const float*>& out, int k, const float* p, float maxdist2,
                                  const CompatFunc* compat) const
{
    out.clear();
    if (npoints == 0 || !p || k <= 0) return;
    if (k <= kSmallK) {
        SmallKnn s;
        s.query = p;
        s.compat = compat;
        s.packed = packed;
        s.k = k;
        s.search(*root);
        out.assign(s.pt, s.pt + s.n);
        return;
    }
    if (maxdist2 <= 0.0f) maxdist2 = evalRadius();
    Traversal_Info t;
    t.query = p;
    t.best_dist2 = maxdist2;
    t.best_dist = std::sqrt(maxdist2);
    t.compat = compat;
    t.k = uint64_t(k);
    // Room for k + 1 entries, but never more than the tree can return (a huge k
    // must not make the reservation fail).
    t.found.reserve(std::min(size_t(k), npoints) + 1);
    root->find_k_closest_to_pt(t);
    std::sort_heap(t.found.begin(), t.found.end());
    out.resize(t.found.size());
    for (size_t i = 0; i < t.found.size(); ++i) out[i] = t.found[i].second;
}

void KDtree::find_n_closest_to_pt(std::vector<const float*>& out, const float* p, float radius,
                                  const CompatFunc* compat) const
{
    out.clear();
    if (npoints == 0 || !p) return;
    if (radius <= 0.0f) radius = rootRadius;
    Traversal_Info t;
    t.query = p;
    t.best_dist = radius;
    t.best_dist2 = radius * radius;
    t.compat = compat;
    t.packed = packed;
    t.found.reserve(64);
    root->find_n_closest_to_pt(t);
    std::sort(t.found.begin(), t.found.end());
    out.resize(t.found.size());
    for (size_t i = 0; i < t.found.size(); ++i) out[i] = t.found[i].second;
}

// ---------------------------------------------------------------- queries of one box

namespace {

// Largest value of w^2 - dist(w, [ulo, uhi])^2 over w in [wlo, whi]: the
// function is w^2 inside [ulo, uhi] and linear on either side, so the largest
// value is met at an end of [wlo, whi] or at an end of [ulo, uhi] inside it.
double largest_gain(double wlo, double whi, double ulo, double uhi)
{
    auto f = [&](double w) {
        const double d = w < ulo ? ulo - w : (w > uhi ? w - uhi : 0.0);
        return w * w - d * d;
    };
    double m = std::max(f(wlo), f(whi));
    if (ulo > wlo && ulo < whi) m = std::max(m, f(ulo));
    if (uhi > wlo && uhi < whi) m = std::max(m, f(uhi));
    return m;
}

// The query box of a gathering: the box, the radius and the point n0 nearest to
// its centre.
struct BoxGather {
    double lo[3], hi[3];
    double g2;     // radius squared
    double n0[3];  // a point of the tree that every candidate must beat somewhere
    double slack;  // rounding allowance of the comparisons with n0
    std::vector<const float*>* out;
    const float* packed = nullptr;  // the tree's bucket-ordered coordinates, or null
};

// Appends every point below n that lies within the radius of the box and is,
// for some point x of the box, not farther from x than n0 (up to the slack).
// |x - n0|^2 - |x - p|^2 is a sum over the axes of (p - n0)(2x - n0 - p), that
// is, with u = p - n0 and w = x - n0, of w^2 - (u - w)^2: the largest value over
// a box of points and the query box is the sum of the axes' largest values.
// Node boxes are widened by the rounding allowance of box_dist2.
void gather_near_box(const Node* n, const BoxGather& q)
{
    if (n->count) {
        const float* c = q.packed ? q.packed + 3 * size_t(n->packed_at) : nullptr;
        for (int i = 0; i < n->count; ++i) {
            const float* p = n->points[i];
            const float* at = c ? c + 3 * i : p;
            const double v[3] = {at[0], at[1], at[2]};
            double s = 0.0;
            for (int a = 0; a < 3; ++a) {
                const double g = v[a] < q.lo[a] ? q.lo[a] - v[a] : (v[a] > q.hi[a] ? v[a] - q.hi[a] : 0.0);
                s += g * g;
            }
            if (s > q.g2) continue;
            double gain = 0.0;
            for (int a = 0; a < 3; ++a) {
                const double e = v[a] - q.n0[a];
                gain += std::max(e * (2.0 * q.lo[a] - q.n0[a] - v[a]), e * (2.0 * q.hi[a] - q.n0[a] - v[a]));
            }
            if (gain >= -q.slack) q.out->push_back(p);
        }
        return;
    }
    double s = 0.0, h[3];
    for (int a = 0; a < 3; ++a) {
        const double c = n->center[a];
        h[a] = n->half_extent[a] + (std::fabs(c) + n->half_extent[a]) * 0x1p-20;
        const double g = std::max(q.lo[a] - (c + h[a]), (c - h[a]) - q.hi[a]);
        if (g > 0.0) s += g * g;
    }
    if (s > q.g2) return;
    double gain = 0.0;
    for (int a = 0; a < 3; ++a) {
        const double c = n->center[a];
        gain += largest_gain(q.lo[a] - q.n0[a], q.hi[a] - q.n0[a], c - h[a] - q.n0[a], c + h[a] - q.n0[a]);
    }
    if (gain < -q.slack) return;
    gather_near_box(n->child_low, q);
    gather_near_box(n->child_high, q);
}

// Distance in double precision between a point and a float point.
double ddist(const double* a, const float* b)
{
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Four floats processed at once (the scalar code's operations, lane by lane).
typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));

constexpr float kFarAway = 1e18f;  // padding: squared distances near 3e36, never under a bound

}  // namespace

// Why the gathered points suffice: the tree answers with the point of least
// float squared distance, which differs from the exact one by a few units in
// the last place. Let n0 be the point nearest to the box's centre; every point x
// of the box lies no farther than R (the largest distance from a corner of the
// box to n0) from n0, so x's answer lies within R (and within the bound) of x,
// and therefore within min(R, bound) of the box. The margins cover the rounding.
bool KDtree::BoxNearest::gather(const KDtree& t, const float lo[3], const float hi[3], float maxdist2,
                                size_t maxCandidates)
{
    tree = &t;
    xs.clear();
    ys.clear();
    zs.clear();
    index.clear();
    if (maxdist2 <= 0.0f) maxdist2 = t.evalRadius();
    bound = maxdist2;
    // The padding of the candidate arrays must lie beyond the bound.
    if (!(maxdist2 < 1e35f)) return false;
    for (int a = 0; a < 3; ++a) {
        box[a] = lo[a];
        box[3 + a] = hi[a];
    }
    if (t.npoints == 0) return true;

    double dlo[3], dhi[3], c[3];
    float cf[3];
    for (int a = 0; a < 3; ++a) {
        dlo[a] = lo[a];
        dhi[a] = hi[a];
        c[a] = 0.5 * (dlo[a] + dhi[a]);
        cf[a] = float(c[a]);
    }
    double corner[8][3];
    double spread = 0.0;  // farthest corner from the (rounded) centre
    for (int k = 0; k < 8; ++k) {
        for (int a = 0; a < 3; ++a) corner[k][a] = ((k >> a) & 1) ? dhi[a] : dlo[a];
        spread = std::max(spread, ddist(corner[k], cf));
    }
    const double reach = std::sqrt(double(maxdist2));
    // A point that answers some x of the box lies within reach of x, so within
    // reach + spread of the centre: when none is there, nothing answers.
    const double limit = (reach + spread) * (1.0 + 1e-5) + 1e-6;
    // Consecutive boxes of one tree are mostly neighbours: start from the last
    // box's nearest point (the answer does not depend on it).
    const int hint = (&t == lastTree) ? lastNearest : -1;
    const int i0 = t.closest_to_pt_idx(cf, float(limit * limit), hint, nullptr);
    lastTree = &t;
    lastNearest = i0 >= 0 ? i0 : hint;
    if (i0 < 0) return true;
    const float* n0 = t.base + 3 * size_t(i0);
    double far = 0.0;
    for (int k = 0; k < 8; ++k) far = std::max(far, ddist(corner[k], n0));
    const double g = std::min(far, reach) * (1.0 + 1e-5) + 1e-6;

    // Points that are farther than n0 from every point of the box never answer.
    // The slack covers the rounding of the float distances of every point that
    // could answer: those lie within g.
    std::vector<const float*>& found = scratch;
    found.clear();
    BoxGather q;
    for (int a = 0; a < 3; ++a) {
        q.lo[a] = dlo[a];
        q.hi[a] = dhi[a];
        q.n0[a] = n0[a];
    }
    q.g2 = g * g;
    q.slack = 1e-5 * g * g + 1e-12;
    q.out = &found;
    q.packed = t.packed;
    gather_near_box(t.root, q);
    if (found.size() > maxCandidates) return false;
    const size_t padded = (found.size() + 3) & ~size_t(3);
    xs.assign(padded, kFarAway);
    ys.assign(padded, kFarAway);
    zs.assign(padded, kFarAway);
    index.resize(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        xs[i] = found[i][0];
        ys[i] = found[i][1];
        zs[i] = found[i][2];
        index[i] = t.getIndex(found[i]);
    }
    return true;
}

int KDtree::BoxNearest::closest(const float* p) const
{
    if (!tree || !p) return -1;
    for (int a = 0; a < 3; ++a)
        if (!(p[a] >= box[a] && p[a] <= box[3 + a])) return tree->closest_to_pt_idx(p, bound);
    const size_t n = xs.size();
    if (n == 0) return -1;
    // Per lane: the least squared distance so far, where it was met first, and
    // whether it was met again.
    const Float4 qx = {p[0], p[0], p[0], p[0]}, qy = {p[1], p[1], p[1], p[1]}, qz = {p[2], p[2], p[2], p[2]};
    Float4 m = {bound, bound, bound, bound};
    Int4 at = {-1, -1, -1, -1}, again = {0, 0, 0, 0};
    Int4 i4 = {0, 1, 2, 3};
    const Int4 step = {4, 4, 4, 4};
    for (size_t i = 0; i < n; i += 4, i4 += step) {
        Float4 x, y, z;
        std::memcpy(&x, &xs[i], sizeof x);
        std::memcpy(&y, &ys[i], sizeof y);
        std::memcpy(&z, &zs[i], sizeof z);
        // As dist2 computes it: the point minus the query, x then y then z.
        const Float4 dx = x - qx, dy = y - qy, dz = z - qz;
        const Float4 d = dx * dx + dy * dy + dz * dz;
        const Int4 less = d < m, equal = d == m;
        again = less ? Int4{0, 0, 0, 0} : (again | equal);
        at = less ? i4 : at;
        m = less ? d : m;
    }
    const float best = std::min(std::min(m[0], m[1]), std::min(m[2], m[3]));
    if (!(best < bound)) return -1;
    int lane = -1;
    for (int l = 0; l < 4; ++l) {
        if (m[l] != best) continue;
        // Equally near points: the tree's traversal order picks one.
        if (lane >= 0 || again[l]) return tree->closest_to_pt_idx(p, bound, index[size_t(at[l])], nullptr);
        lane = l;
    }
    return index[size_t(at[lane])];
}

// ---------------------------------------------------------------- normal filter

namespace {

// dot(n, m) as the kernel's dot computes it (from 0, x then y then z; starting
// from n0 * m0 instead of 0 + n0 * m0 changes at most the sign of a zero).
inline float dot3(const float* n, const float* m)
{
    float s = n[0] * m[0];
    s += n[1] * m[1];
    s += n[2] * m[2];
    return s;
}

inline bool agrees(float d, float minDot, bool symmetric) { return symmetric ? std::fabs(d) > minDot : d > minDot; }

}  // namespace

struct KDtree::NormalFilter::Query {
    const float* query;
    const float* packed;
    float n[3];
    float minDot;
    bool symmetric;
    int best = -1;
    float best_dist = 0.0f, best_dist2 = 0.0f;
};

bool KDtree::NormalFilter::build(const KDtree& t, const point* nrm, const char* always)
{
    tree = nullptr;
    cells.clear();
    normals.clear();
    flags.clear();
    ids.clear();
    byIndex = nrm;
    alwaysByIndex = always;
    if (t.npoints == 0 || !t.packed || !nrm || (t.root->count == 0 && !t.root->child_low)) return false;
    cells.reserve(t.npoints / 2 + 1);
    normals.resize(3 * t.npoints);
    ids.resize(t.npoints);
    if (always) flags.assign(t.npoints, 0);
    // Depth-first over the tree: a node's normal box is the union of its children's.
    struct Walk {
        const KDtree& t;
        NormalFilter& f;
        const point* nrm;
        const char* always;
        static void merge(Cell& b, const Cell& c)
        {
            for (int j = 0; j < 3; ++j) {
                b.lo[j] = std::min(b.lo[j], c.lo[j]);
                b.hi[j] = std::max(b.hi[j], c.hi[j]);
            }
            b.any |= c.any;
            b.always |= c.always;
        }
        Cell visit(const Node* node)
        {
            const size_t at = f.cells.size();
            f.cells.emplace_back();
            Cell b{};
            for (int j = 0; j < 3; ++j) {
                b.lo[j] = INFINITY;
                b.hi[j] = -INFINITY;
            }
            if (node->count) {
                b.count = uint8_t(node->count);
                b.high = node->packed_at;
                for (int i = 0; i < node->count; ++i) {
                    const size_t v = size_t(node->points[i] - t.base) / 3;
                    const size_t k = size_t(node->packed_at) + size_t(i);
                    f.ids[k] = uint32_t(v);
                    const float* m = nrm[v].v;
                    for (int j = 0; j < 3; ++j) f.normals[3 * k + size_t(j)] = m[j];
                    if (always && always[v]) {
                        f.flags[k] = 1;
                        b.always = 1;
                    }
                    // A normal with a coordinate that is not a number agrees with
                    // nothing: it does not widen the box.
                    if (std::isnan(m[0]) || std::isnan(m[1]) || std::isnan(m[2])) continue;
                    b.any = 1;
                    for (int j = 0; j < 3; ++j) {
                        b.lo[j] = std::min(b.lo[j], m[j]);
                        b.hi[j] = std::max(b.hi[j], m[j]);
                    }
                }
            } else {
                for (int j = 0; j < 3; ++j) {
                    b.center[j] = node->center[j];
                    b.half_extent[j] = node->half_extent[j];
                }
                b.split_axis = uint8_t(node->split_axis);
                merge(b, visit(node->child_low));
                b.high = uint32_t(f.cells.size());
                merge(b, visit(node->child_high));
            }
            f.cells[at] = b;
            return b;
        }
    };
    Walk{t, *this, nrm, always}.visit(t.root);
    tree = &t;
    return true;
}

void KDtree::NormalFilter::search(uint32_t at, Query& q) const
{
    const Cell& cell = cells[at];
    if (cell.count) {
        const size_t k0 = size_t(cell.high);
        const float* c = q.packed + 3 * k0;
        const float* m = normals.data() + 3 * k0;
        const char* fl = flags.empty() ? nullptr : flags.data() + k0;
        float d[KDtree::MAX_PTS_PER_NODE];  // all distances before the first branch on them
        for (int i = 0; i < cell.count; ++i) d[i] = dist2(c + 3 * i, q.query);
        for (int i = 0; i < cell.count; ++i) {
            if (d[i] < q.best_dist2 && ((fl && fl[i]) || agrees(dot3(q.n, m + 3 * i), q.minDot, q.symmetric))) {
                q.best_dist2 = d[i];
                q.best_dist = std::sqrt(d[i]);
                q.best = int(ids[k0 + size_t(i)]);
            }
        }
        return;
    }
    if (box_dist2(cell, q.query) >= q.best_dist2) return;
    // Then the normals, where the box did not settle it (a bucket tests its own).
    if (!cell.always) {
        if (!cell.any) return;
        // The largest and smallest dot with a normal in the box, in the order and
        // precision of dot3: rounding is monotonic, so no normal of the box has a
        // larger (smaller) computed dot. A bound that is not a number skips nothing.
        float t[3], u[3];
        for (int j = 0; j < 3; ++j) {
            const float lo = q.n[j] * cell.lo[j], hi = q.n[j] * cell.hi[j];
            t[j] = q.n[j] >= 0.0f ? hi : lo;
            u[j] = q.n[j] >= 0.0f ? lo : hi;
        }
        float hi = t[0];
        hi += t[1];
        hi += t[2];
        if (q.symmetric) {
            float lo = u[0];
            lo += u[1];
            lo += u[2];
            if (hi <= q.minDot && lo >= -q.minDot) return;
        } else if (hi <= q.minDot) {
            return;
        }
    }
    const float d = cell.center[cell.split_axis] - q.query[cell.split_axis];
    if (d >= 0.0f) {
        search(at + 1, q);
        if (d < q.best_dist) search(cell.high, q);
    } else {
        search(cell.high, q);
        if (-d < q.best_dist) search(at + 1, q);
    }
}

int KDtree::NormalFilter::closest(const float* p, float maxdist2, int hint, const point& n, float minDot,
                                  bool symmetric, int hint2) const
{
    if (!tree || !p) return -1;
    if (maxdist2 <= 0.0f) maxdist2 = tree->evalRadius();
    float bound = maxdist2;
    for (const int h : {hint, hint2}) {
        if (h < 0 || size_t(h) >= tree->npoints) continue;
        // The start bound of closest_to_pt_idx.
        const float d2 = dist2(tree->base + 3 * size_t(h), p);
        const float withMargin = d2 + d2 * 0x1p-18f + std::numeric_limits<float>::min();
        if (withMargin < bound &&
            ((alwaysByIndex && alwaysByIndex[h]) || agrees(dot3(n.v, byIndex[h].v), minDot, symmetric)))
            bound = withMargin;
    }
    Query q{p, tree->packed, {n[0], n[1], n[2]}, minDot, symmetric};
    q.best_dist2 = bound;
    q.best_dist = std::sqrt(bound);
    search(0, q);
    return q.best;
}

// ---------------------------------------------------------------- predicate

bool NormCompat::operator()(const float* p) const
{
    // Points outside the mesh's vertex array (a tree over another array) and
    // vertices without a normal are refused instead of read out of bounds.
    if (!mesh || !p || mesh->vertices.empty()) return false;
    const ptrdiff_t i = (p - mesh->vertices[0].v) / 3;
    if (i < 0 || size_t(i) >= mesh->vertices.size()) return false;
    const bool hasNormal = size_t(i) < mesh->normals.size();
    if (pointcloud) return hasNormal && std::fabs(dot(normal, mesh->normals[size_t(i)])) > 0.7f;
    // is_bdy may build the mesh's adjacency tables; it does so under the mesh's
    // build lock and changes nothing else.
    if (const_cast<Mesh*>(mesh)->is_bdy(int(i))) return true;
    return hasNormal && dot(normal, mesh->normals[size_t(i)]) > 0.7f;
}

}  // namespace meshkernel
