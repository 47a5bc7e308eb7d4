/*
 * Sculpts working copies of one mesh's positions under a spherical brush, while the mesh itself
 * keeps its old vertices. After prepare, freezeNear may mark areas that no region can enter. A
 * stroke then finds a seed through the KD-tree, grows a connected region from it and runs passes
 * that move the positions and set touched bits. Smoothing and displacement respect a minimum
 * height over the reference surface; the Taubin pass only slides vertices tangentially. At the end
 * takeTouched returns the changed indexes with the values from before the stroke and clears the
 * marks.
 */
#include "sculptbrush.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "KDtree.h"
#include "specialtools.h"
#include "subdiv.h"

namespace sculptbrush {

namespace {

// Regions below this size run on one thread: the pass is cheaper than waking the team.
constexpr ptrdiff_t kParallelRegion = 4096;

}  // namespace

// Both distances are squared, so no root is needed. radius2 must not be zero because it is the
// divisor.
float displacementWeight(float d2, float radius2)
{
    return 1.0f / (1.0f + std::exp(10.0f * (d2 / radius2 - 0.5f)));
}

// ---- AtomicBits ----

void AtomicBits::assign(size_t n)
{
    // The word count is rounded up: 64 bits need (64 + 63) / 64 = 1 word, 65 need 2, and 0 need
    // none.
    words.assign((n + 63) / 64, 0);
    count = n;
}

void AtomicBits::release()
{
    // Swapping with an empty vector gives the capacity back, which clear() would keep.
    std::vector<uint64_t>().swap(words);
    count = 0;
}

// These are plain writes, so no other thread may be setting bits at the same time.
void AtomicBits::clearAll() { std::fill(words.begin(), words.end(), 0); }

// Whole words are counted, including the unused bits of the last one. The total is right because
// callers set only bits below size(), which leaves the rest zero.
size_t AtomicBits::countSet() const
{
    const ptrdiff_t n = ptrdiff_t(words.size());
    size_t total = 0;
#pragma omp parallel for schedule(static) reduction(+ : total) if (n > 65536)
    for (ptrdiff_t i = 0; i < n; ++i) total += size_t(std::popcount(words[size_t(i)]));
    return total;
}

// ---- SculptData ----

bool SculptData::prepare(Mesh* m, const std::vector<point>& refPos, const std::vector<point>& refNrm)
{
    // Releasing first means a failed call leaves ready() false. It also empties this object's
    // arrays, so the reference arguments must not be its own refPositions or refNormals.
    release();
    if (!m) return false;
    const size_t n = m->vertices.size();
    // The mesh serves as its own reference only when both arrays are empty. If just one is given,
    // the size test below rejects the pair for a mesh with vertices.
    const bool ownReference = refPos.empty() && refNrm.empty();
    if (!ownReference && (refPos.size() != n || refNrm.size() != n)) return false;
    m->need_neighbors();
    m->need_normals();
    // growRegion reads a nonzero flag as visited, so every walk has to start from zeros.
    m->flags.assign(n, 0);
    positions = m->vertices;
    normals = m->normals;
    refPositions = ownReference ? m->vertices : refPos;
    refNormals = ownReference ? m->normals : refNrm;
    touched.assign(n);
    frozen.assign(n);
    // The pointer is set last because ready() depends on it: once it is true, all arrays are
    // filled.
    mesh = m;
    return true;
}

void SculptData::release()
{
    std::vector<point>().swap(positions);
    std::vector<point>().swap(normals);
    std::vector<point>().swap(refPositions);
    std::vector<point>().swap(refNormals);
    std::vector<point>().swap(scratch);
    std::vector<int>().swap(stack);
    touched.release();
    frozen.release();
    mesh = nullptr;
}

int SculptData::seed(const meshkernel::KDtree& tree, const point& p) const
{
    if (!mesh) return -1;
    const int v = tree.closest_to_pt_idx(p.data(), radius2);
    // The range check covers a tree that indexes more points than the working copies hold.
    return v >= 0 && size_t(v) < positions.size() ? v : -1;
}

void SculptData::growRegion(int seedVertex, const point& p, std::vector<int>& region)
{
    region.clear();
    if (!mesh || seedVertex < 0 || size_t(seedVertex) >= positions.size()) return;
    std::vector<unsigned int>& flags = mesh->flags;
    stack.clear();
    stack.push_back(seedVertex);
    while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        // A vertex can be pushed by several neighbours before it is popped, so the visited mark is
        // checked again here. Frozen vertices are dropped without looking at their neighbours: a
        // frozen strip stops the walk, and a frozen seed gives an empty region.
        if (frozen.test(size_t(v)) || flags[size_t(v)]) continue;
        flags[size_t(v)] = 1;
        region.push_back(v);
        for (int u : mesh->neighbors[size_t(v)])
            if (!flags[size_t(u)] && dist2(positions[size_t(u)], p) <= radius2) stack.push_back(u);
    }
    // The marks are only needed during the walk: clear exactly what was set.
    for (int v : region) flags[size_t(v)] = 0;
}

void SculptData::smoothPass(const std::vector<int>& region, float a)
{
    const ptrdiff_t n = ptrdiff_t(region.size());
    // New places go to scratch and are copied back in a second loop, so no vertex averages
    // neighbours that have already moved.
    scratch.resize(region.size());
#pragma omp parallel for schedule(static) if (n > kParallelRegion)
    for (ptrdiff_t k = 0; k < n; ++k) {
        const int v = region[size_t(k)];
        const std::vector<int>& ring = mesh->neighbors[size_t(v)];
        point q = positions[size_t(v)];
        if (!ring.empty()) {
            point c(0, 0, 0);
            for (int u : ring) c += positions[size_t(u)];
            c /= float(ring.size());
            // With a = 0.045, a vertex at height 1 whose neighbours average 0 moves to 0.955.
            q = c * a + positions[size_t(v)] * (1.0f - a);
        }
        scratch[size_t(k)] = q;
    }
#pragma omp parallel for schedule(static) if (n > kParallelRegion)
    for (ptrdiff_t k = 0; k < n; ++k) {
        const int v = region[size_t(k)];
        // A refused vertex keeps its place; it is not moved part of the way to the height limit.
        if (mesh->neighbors[size_t(v)].empty() || !allowed(v, scratch[size_t(k)])) continue;
        positions[size_t(v)] = scratch[size_t(k)];
        touched.set(size_t(v));
    }
}

void SculptData::displacePass(const std::vector<int>& region, const point& p, const point& n)
{
    const ptrdiff_t count = ptrdiff_t(region.size());
#pragma omp parallel for schedule(static) if (count > kParallelRegion)
    for (ptrdiff_t k = 0; k < count; ++k) {
        const int v = region[size_t(k)];
        const point& x = positions[size_t(v)];
        // The sign of direction selects adding or removing. With the default settings a vertex at
        // half weight moves 0.1 * 0.5 = 0.05 along n.
        const float w = direction * displacement * displacementWeight(dist2(p, x), radius2);
        const point q = x + n * w;
        // No scratch array is needed, since each vertex reads and writes only its own position.
        if (!allowed(v, q)) continue;
        positions[size_t(v)] = q;
        touched.set(size_t(v));
    }
}

void SculptData::taubinPass(const std::vector<int>& region, float factor, bool mark)
{
    const ptrdiff_t n = ptrdiff_t(region.size());
    scratch.resize(region.size());
#pragma omp parallel for schedule(static) if (n > kParallelRegion)
    for (ptrdiff_t k = 0; k < n; ++k) {
        const int v = region[size_t(k)];
        const std::vector<int>& ring = mesh->neighbors[size_t(v)];
        const point& x = positions[size_t(v)];
        if (ring.empty()) {
            scratch[size_t(k)] = x;
            continue;
        }
        point c(0, 0, 0);
        for (int u : ring) c += positions[size_t(u)];
        c /= float(ring.size());
        const point l = c - x;
        const point& m = normals[size_t(v)];
        // Taking away the part of the pull along the stored normal leaves a slide within the
        // surface, which evens out the spacing with little change of shape.
        const point t = l - m * dot(l, m);
        scratch[size_t(k)] = x + t * factor;
    }
#pragma omp parallel for schedule(static) if (n > kParallelRegion)
    for (ptrdiff_t k = 0; k < n; ++k) {
        const int v = region[size_t(k)];
        positions[size_t(v)] = scratch[size_t(k)];
        if (mark) touched.set(size_t(v));
    }
}

void SculptData::smooth(const meshkernel::KDtree& tree, const point& p, std::vector<int>& region)
{
    // The region is grown once and used for all passes, even if vertices drift across the brush
    // rim meanwhile.
    growRegion(seed(tree, p), p, region);
    if (region.empty()) return;
    for (int pass = 0; pass < smoothPasses; ++pass) smoothPass(region, smoothFactor);
}

void SculptData::addRemove(const meshkernel::KDtree& tree, const point& p, std::vector<int>& region)
{
    const int s = seed(tree, p);
    growRegion(s, p, region);
    // A non-empty region also proves that s is a valid index, which the normal lookup below relies
    // on.
    if (region.empty()) return;
    // One push direction for the whole region: the seed's stored normal.
    const point n = normals[size_t(s)];
    displacePass(region, p, n);
    smoothPass(region, 0.33f);
}

void SculptData::smoothTaubin(const meshkernel::KDtree& tree, const point& p, std::vector<int>& region)
{
    growRegion(seed(tree, p), p, region);
    if (region.empty()) return;
    for (int pass = 0; pass < smoothPasses; ++pass) {
        // The negative second step is slightly larger than the first, to counter its shrinking. It
        // covers the same region, so the marks from the first step are enough.
        taubinPass(region, 0.33f, true);
        taubinPass(region, -0.331f, false);
    }
}

size_t SculptData::takeTouched(std::vector<int>& indices, std::vector<point>& pos, std::vector<point>& nrm)
{
    indices.clear();
    pos.clear();
    nrm.clear();
    if (!mesh) return 0;
    const size_t total = touched.countSet();
    if (total == 0) return 0;
    indices.reserve(total);
    for (size_t v = 0; v < touched.size(); ++v)
        if (touched.test(v)) indices.push_back(int(v));
    pos.resize(total);
    nrm.resize(total);
    const bool haveNormals = mesh->normals.size() == mesh->vertices.size();
    for (size_t k = 0; k < total; ++k) {
        const size_t v = size_t(indices[k]);
        pos[k] = mesh->vertices[v];
        // The working normals stand in when the mesh does not hold one normal per vertex.
        nrm[k] = haveNormals ? mesh->normals[v] : normals[v];
    }
    touched.clearAll();
    return total;
}

// ---- frozen areas and the reference ----

void freezeNear(const std::vector<point>& positions, Mesh* surface, const meshkernel::KDtree& tree,
                float searchDist2, float threshold, AtomicBits& frozen)
{
    if (!surface || surface->vertices.empty()) return;
    surface->need_normals();
    surface->need_adjacentfaces();
    const ptrdiff_t n = ptrdiff_t(std::min(positions.size(), frozen.size()));
#pragma omp parallel for schedule(static)
    for (ptrdiff_t i = 0; i < n; ++i) {
        if (frozen.test(size_t(i))) continue;
        const point& x = positions[size_t(i)];
        point c;
        const point* k = meshkernel::closestPointOnMesh(surface, &tree, x, c, searchDist2);
        if (!k) continue;
        // k points into surface->vertices, so the pointer difference is the vertex index.
        const size_t kv = size_t(k - surface->vertices.data());
        // The height is signed: with a threshold of 0.16, vertices at 0.1 and at -1 are frozen if
        // within the search distance, while one at 0.3 stays free.
        if (dot(x - c, surface->normals[kv]) < threshold) frozen.set(size_t(i));
    }
}

bool subdividedReference(const Mesh& reference, size_t vertexCount, std::vector<point>& pos, std::vector<point>& nrm)
{
    pos.clear();
    nrm.clear();
    // Work is done on a copy, so the reference is not subdivided itself, and the copy's arrays can
    // be moved out at the end.
    Mesh copy(const_cast<Mesh*>(&reference), false, false);
    if (!meshkernel::subdiv(&copy, 0) || copy.vertices.size() != vertexCount) return false;
    copy.need_normals(true);
    pos = std::move(copy.vertices);
    nrm = std::move(copy.normals);
    return true;
}

}  // namespace sculptbrush
