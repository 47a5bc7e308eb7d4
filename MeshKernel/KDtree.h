// KD-tree over a borrowed array of 3D points (packed float triples): nearest
// point, k nearest points, all points within a radius and the point nearest to a
// line, each with an optional acceptance predicate. The tree stores pointers into
// the caller's array, which must stay alive and in place while the tree is used.
// A built tree is read-only: any number of threads may query it at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Vec.h"

namespace meshkernel {

class Mesh;

class KDtree {
public:
    // Acceptance predicate of the queries: returns true when the point (the first
    // of its three floats, inside the indexed array) may be returned. Called from
    // the querying threads; must only read.
    class CompatFunc {
    public:
        virtual bool operator()(const float* p) const = 0;
        virtual ~CompatFunc() {}
    };

    // Maximum number of points held by a bucket.
    static constexpr int MAX_PTS_PER_NODE = 8;

    class Node {
    public:
        // Working record of one query, kept on the querying thread's stack.
        struct Traversal_Info {
            const float* query = nullptr;      // query position (line origin for the line query)
            const float* direction = nullptr;  // unit line direction (line query only)
            const float* best = nullptr;       // best point so far
            float best_dist = 0.0f;            // current bound as a distance
            float best_dist2 = 0.0f;           // the same bound squared
            const CompatFunc* compat = nullptr;
            const float* packed = nullptr;                      // the tree's bucket-ordered coordinates, or null
            uint64_t k = 0;                                     // wanted count (k-nearest query)
            std::vector<std::pair<float, const float*>> found;  // (distance, point) candidates
        };

        // 0 for an interior node, otherwise the number of points of the bucket.
        // (The root of a tree over no points has count 0 and no children; the
        // tree never searches it.)
        int count;
        // Bucket: where its points' coordinates start (in points) in the tree's
        // copy of all coordinates in bucket order, which the point searches read
        // instead of following the pointers.
        uint32_t packed_at;
        union {
            // Interior node: box of all points below the node and its split.
            struct {
                float center[3];  // centre of the box
                float radius;     // half the box diagonal
                int split_axis;   // 0 = x, 1 = y, 2 = z
                Node* child_low;
                Node* child_high;
                // Half extents of the box around center, rounded up, and the radius
                // of the sphere around center that surely holds the box: with them
                // the queries skip a node only when no point below it can be under
                // the bound, also where center and radius were rounded (see
                // box_dist2 in the implementation). They share the storage of the
                // bucket's pointers, so they cost no space.
                float half_extent[3];
                float cover_radius;
            };
            // Bucket: pointers into the indexed array, in build order.
            const float* points[MAX_PTS_PER_NODE];
        };

        void find_closest_to_pt(Traversal_Info& k) const;
        void find_k_closest_to_pt(Traversal_Info& k) const;
        void find_n_closest_to_pt(Traversal_Info& k) const;
        void find_closest_to_ray(Traversal_Info& k) const;
    };

    Node* root = nullptr;
    const float* base = nullptr;

    // An empty tree (finds nothing) until build() is called.
    KDtree();
    // Builds the tree over n packed points starting at pts.
    KDtree(const float* pts, size_t n);
    KDtree(const point* pts, size_t n);
    explicit KDtree(const std::vector<point>& pts);
    ~KDtree();
    KDtree(const KDtree&) = delete;
    KDtree& operator=(const KDtree&) = delete;

    // (Re)builds the tree over n packed points starting at pts.
    void build(const float* pts, size_t n);

    // Number of points indexed.
    size_t size() const { return npoints; }
    // Index of a point of the indexed array; -1 for null.
    int getIndex(const float* p) const { return p ? int((p - base) / 3) : -1; }
    // The default squared search bound: the root radius squared.
    float evalRadius() const { return rootRadius * rootRadius; }

    // Nearest accepted point with squared distance < maxdist2 (<= 0: the default
    // bound), or null.
    const float* closest_to_pt(const float* p, float maxdist2 = 0.0f, const CompatFunc* compat = nullptr) const;
    int closest_to_pt_idx(const float* p, float maxdist2 = 0.0f, const CompatFunc* compat = nullptr) const
    {
        return getIndex(closest_to_pt(p, maxdist2, compat));
    }
    // The same query given a point of the indexed array that is probably close
    // (hint, an index; ignored when out of range or not accepted): the search
    // starts with a bound just above the hint's distance instead of maxdist2, so
    // it prunes most of the tree at once. The answer is the one closest_to_pt
    // gives, equal distances included (the tighter start bound only skips nodes
    // that cannot hold a point as near as the hint).
    int closest_to_pt_idx(const float* p, float maxdist2, int hint, const CompatFunc* compat) const;
    // Accepted point nearest to the infinite line through origin along dir, with
    // squared distance to the line < maxdist2 (<= 0: the default bound), or null.
    const float* closest_to_ray(const float* origin, const float* dir, float maxdist2 = 0.0f,
                                const CompatFunc* compat = nullptr) const;
    int closest_to_ray_idx(const float* origin, const float* dir, float maxdist2 = 0.0f,
                           const CompatFunc* compat = nullptr) const
    {
        return getIndex(closest_to_ray(origin, dir, maxdist2, compat));
    }
    // out := the k nearest accepted points, nearest first (ties: lower index first).
    // The bound does not limit the result.
    void find_k_closest_to_pt(std::vector<const float*>& out, int k, const float* p, float maxdist2 = 0.0f,
                              const CompatFunc* compat = nullptr) const;
    // out := every accepted point closer than radius (<= 0: the root radius),
    // nearest first (ties: lower index first).
    void find_n_closest_to_pt(std::vector<const float*>& out, const float* p, float radius = 0.0f,
                              const CompatFunc* compat = nullptr) const;
    // The same with the predicate before the radius.
    void find_n_closest_to_pt(std::vector<const float*>& out, const float* p, const CompatFunc* compat,
                              float radius) const
    {
        find_n_closest_to_pt(out, p, radius, compat);
    }

    // Nearest-point queries of many points inside one small box, such as the
    // nodes of one block of a sampling grid: the points of the tree that may be
    // the nearest one of some point of the box are gathered once, and each query
    // then scans only them. The answer of closest() is the index that
    // closest_to_pt_idx(p, maxdist2) gives for the same p and bound, equal
    // distances included (on a tie the tree decides). Reusable: gather() again
    // for the next box; closest() may be called from many threads at once.
    // The tree must outlive it.
    class BoxNearest {
    public:
        // Prepares the queries of points inside [lo, hi] (per axis lo <= hi)
        // with the bound maxdist2 (<= 0: the default bound; 1e35 or more is not
        // supported). False when more than maxCandidates points may answer or
        // the bound is not supported: the caller then asks the tree.
        bool gather(const KDtree& tree, const float lo[3], const float hi[3], float maxdist2, size_t maxCandidates);
        // Index of the point nearest to p (inside the gathered box) with squared
        // distance < the bound, or -1.
        int closest(const float* p) const;
        // Number of points gathered.
        size_t size() const { return index.size(); }

    private:
        const KDtree* tree = nullptr;
        float bound = 0.0f;
        float box[6] = {0, 0, 0, 0, 0, 0};
        std::vector<float> xs, ys, zs;  // candidates, padded to a multiple of four with far points
        std::vector<int> index;          // their indices in the tree's array
        std::vector<const float*> scratch;
        const KDtree* lastTree = nullptr;  // the last gathering's tree and the point nearest to its centre
        int lastNearest = -1;
    };

    // Nearest-point queries that accept a point only where its normal agrees
    // with the query's direction: dot(n, normal) > minDot (symmetric: |dot| >
    // minDot), or always where the point is flagged. The normals and flags are
    // copied beside the tree's coordinates in bucket order, and every node of
    // the tree gets the box of the normals below it: a subtree none of whose
    // normals can agree is skipped whole, where the predicate form would test
    // each of its points within the bound. closest() gives the index that
    // closest_to_pt_idx(p, maxdist2, hint, compat) gives with a predicate
    // making the same test in the same float arithmetic, equal distances
    // included: the skipped subtrees hold no accepted point, so the search
    // meets the same accepted points in the same order. The tree and the
    // arrays given to build() must outlive it; closest() may be called from many
    // threads at once.
    class NormalFilter {
    public:
        // normals: one per point of the tree's array; always: per point, 1 when
        // accepted whatever its normal (null: none is). False (and closest()
        // answers -1) for an empty tree or one without its coordinate copy.
        bool build(const KDtree& tree, const point* normals, const char* always);
        bool ready() const { return tree != nullptr; }
        // Index of the nearest accepted point with squared distance < maxdist2
        // (<= 0: the default bound), or -1; hint as for closest_to_pt_idx, and
        // hint2 a second one (the nearer accepted of the two sets the start).
        int closest(const float* p, float maxdist2, int hint, const point& n, float minDot, bool symmetric,
                    int hint2 = -1) const;

        // The tree's nodes again, in depth-first order (the low child next), each
        // in one cache line with the box of its normals.
        struct alignas(64) Cell {
            float center[3], half_extent[3];  // interior node: its box, as the tree's node holds it
            float lo[3], hi[3];               // box of the normals that can be accepted (none not a number)
            uint32_t high;                    // interior node: position of the high child; bucket: first point
            uint8_t count;                    // 0 for an interior node, otherwise the bucket's points
            uint8_t split_axis;
            uint8_t any;     // some point below has a normal without a not-a-number
            uint8_t always;  // some point below is flagged
        };

    private:
        struct Query;
        void search(uint32_t at, Query& q) const;

        const KDtree* tree = nullptr;
        std::vector<Cell> cells;
        std::vector<float> normals;  // 3 per point, bucket order
        std::vector<char> flags;     // per point, bucket order (empty: none flagged)
        std::vector<uint32_t> ids;   // per point, bucket order: its index
        const point* byIndex = nullptr;
        const char* alwaysByIndex = nullptr;
    };

    // Node blocks of the tree (defined with the implementation).
    struct Storage;

private:
    void release();

    std::unique_ptr<Storage> storage;
    const float* packed = nullptr;  // bucket-ordered coordinates (null for 2^32 points or more)
    size_t npoints = 0;
    float rootRadius = 0.0f;
};

// Accepts points whose vertex normal agrees with a reference direction: for a
// mesh, boundary vertices always and others when normal . n > 0.7; for a point
// cloud (normals of untrusted sign), when |normal . n| > 0.7. The indexed tree
// must be built over mesh->vertices.
class NormCompat : public KDtree::CompatFunc {
public:
    point normal;
    const Mesh* mesh = nullptr;
    bool pointcloud = false;

    NormCompat(const point& n, const Mesh* m, bool isPointcloud = false) : normal(n), mesh(m), pointcloud(isPointcloud)
    {
    }
    bool operator()(const float* p) const override;
};

}  // namespace meshkernel
