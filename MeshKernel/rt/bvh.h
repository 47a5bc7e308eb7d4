// Bounding volume hierarchy over the triangles of one mesh, for ray queries.
//
// The hierarchy is built once over flat arrays (3 floats per vertex, 3 unsigned
// indices per triangle) with a binned surface-area heuristic, then stored as an
// eight-wide tree, each node followed by its leaves' copies of their triangles'
// corners, so that a query fetches a node and the triangles under it from one
// stretch of memory. Queries only read the tree: any number of threads may query
// one hierarchy at once; all per-query state lives on the caller's stack.
//
// Triangles are tested with a watertight ray-triangle test (a ray through a
// shared edge or vertex hits at least one of the triangles there). Distances are
// in units of the direction's length: a hit at t lies at origin + t * direction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace meshkernel::bvh {

// Build settings.
struct BuildOptions {
    // Cost of visiting a node relative to testing one block of kBlockLanes
    // triangles, in the split heuristic (which also turns small nodes into
    // leaves of a few blocks where no split is cheaper).
    float boxTestCost = 1.0f;
    // Nodes with this many triangles or fewer are not split.
    unsigned leafSize = 4;
    // Deeper nodes become leaves whatever their size (at most 256).
    unsigned maxDepth = 256;
    // Centroid bins per axis for the split search (at most 64).
    unsigned bins = 64;
    // Levels near the root whose split search itself is spread over threads.
    unsigned shallowDepth = 3;
    // Triangle count from which the build runs on several threads.
    size_t parallelFrom = 0x20000;
};

struct Ray {
    float org[3] = {0, 0, 0};
    float dir[3] = {0, 0, 1};
    float tmin = 0.0f;
    float tmax = 1e30f;
};

// Which triangles count: ids in [faceBegin, faceEnd), optionally front faces only.
// A triangle (p0, p1, p2) is seen from its front when (p1 - p0) x (p2 - p0)
// points against the ray direction.
struct TraceOptions {
    uint32_t faceBegin = 0;
    uint32_t faceEnd = 0x7fffffffu;
    bool cullBackFaces = false;
};

struct Hit {
    float t = 0.0f;
    // Barycentric weights of the second and third corner.
    float u = 0.0f;
    float v = 0.0f;
    // Triangle id (its index in the build arrays), -1 for none.
    int32_t face = -1;
};

// Children per node of the tree, triangles per leaf block, and the deepest tree
// a build makes.
constexpr int kNodeWidth = 8;
constexpr int kBlockLanes = 4;
constexpr int kMaxTreeDepth = 256;

// One wide node: the boxes of up to kNodeWidth children in structure-of-arrays
// form (rows: min x, min y, min z, max x, max y, max z), and per child the storage
// unit of either an inner node (count 0) or the first triangle block of a leaf
// and its triangle count. Unused slots have an empty box (min +inf, max -inf) and
// never pass a box test.
struct alignas(64) WideNode {
    float box[6][kNodeWidth];
    uint32_t child[kNodeWidth];
    uint32_t count[kNodeWidth];
};

// Up to kBlockLanes leaf triangles side by side: corner[k][a][i] is coordinate a
// of corner k of triangle i; id[i] its triangle id (unused lanes are all zero).
struct alignas(kBlockLanes * 4) TriBlock {
    float corner[3][3][kBlockLanes];
    uint32_t id[kBlockLanes];
};

// True when a triangle with these corners (3 floats each) can be hit: every
// coordinate finite and the corners not collinear.
bool usableTriangle(const float* p0, const float* p1, const float* p2);

// Bytes of the storage unit the tree is addressed in.
constexpr size_t kTreeUnit = 32;

namespace detail {
struct alignas(kTreeUnit) Unit {
    unsigned char bytes[kTreeUnit];
};
struct TreeAccess;
// Frees the hierarchy's aligned storage (the arrays hold trivially destructible
// records only).
struct FreeDeleter {
    void operator()(void* p) const;
};
}  // namespace detail

class TriangleBvh {
public:
    TriangleBvh() = default;
    TriangleBvh(const TriangleBvh&) = delete;
    TriangleBvh& operator=(const TriangleBvh&) = delete;
    TriangleBvh(TriangleBvh&&) noexcept = default;
    TriangleBvh& operator=(TriangleBvh&&) noexcept = default;

    // Builds over faceCount triangles. Triangles that cannot be hit are left out:
    // an index at or beyond vertexCount, a corner that is not finite, or zero area.
    // Replaces any previous hierarchy. False (and an empty hierarchy) when no
    // triangle is left or memory runs out.
    bool build(const float* vertices, size_t vertexCount, const uint32_t* faces, size_t faceCount,
               const BuildOptions& options = BuildOptions());
    void clear();

    bool empty() const { return nodeCount_ == 0; }
    // Triangles in the hierarchy (those not left out at build).
    size_t triangleCount() const { return triangles_; }
    size_t nodeCount() const { return nodeCount_; }

    // Nearest hit with tmin < t < tmax; equally distant triangles resolve to the
    // lowest id. False, with hit.face = -1 and hit.t = tmax, when nothing is hit
    // or the ray is unusable (origin or direction not finite, zero direction, a
    // NaN bound). The bounds may be infinite.
    bool nearest(const Ray& ray, const TraceOptions& options, Hit& hit) const;

    // Every hit with tmin < t < tmax, appended to hits in order of distance (then
    // id). Returns the number appended.
    size_t allHits(const Ray& ray, const TraceOptions& options, std::vector<Hit>& hits) const;

private:
    friend struct detail::TreeAccess;

    // Wide nodes in depth-first order, the root first, each followed by the
    // triangle blocks of its leaf children (each leaf starts a new block).
    std::unique_ptr<detail::Unit[], detail::FreeDeleter> pool_;
    size_t nodeCount_ = 0;
    size_t triangles_ = 0;
};

}  // namespace meshkernel::bvh
