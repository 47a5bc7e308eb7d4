// The mesh work of the local sculpting brushes, apart from widgets and scene:
// the working copies of one mesh's positions and normals, the reference surface
// a moved vertex may not sink under, the frozen and touched marks, the region
// under a spherical brush and the smoothing, add/remove and Taubin passes over
// it. The mesh itself is read (its neighbour lists) and its flags array serves
// as visited marks; its positions change only when a stroke is written back.
//
// Every pass is one parallel loop over the region that reads the positions as
// they were before the pass, so the result is the same for any thread count.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Mesh.h"
#include "Vec.h"

namespace meshkernel {
class KDtree;
}

namespace sculptbrush {

using meshkernel::Mesh;
using meshkernel::point;

// ---- the page's controls ----
// Brush radius (mm) of the radius slider value (hundredths of a millimetre, 1 to 140).
inline float radiusFromSlider(int v) { return float(v) * 0.01f + 0.1f; }
// Smoothing blend factor of the intensity slider (10 to 80).
inline float smoothFactorFromSlider(int v) { return float(v) * 0.001f; }
// Add/remove displacement (mm) of the strength slider (0 to 100).
inline float displacementFromSlider(int v) { return float(v + 5) * 0.002f; }
// Slider value of a radius preference (percent of the slider maximum).
inline int sliderFromPreference(float percent) { return int(1.4f * percent); }

// Share of the full displacement at squared distance d2 from the pick: a
// logistic fall-off in the squared relative distance, about 0.993 at the
// centre, 1/2 at r/sqrt(2) and about 0.0067 at the rim.
float displacementWeight(float d2, float radius2);

// A bit per vertex that parallel loops may set without losing the bits other
// threads set in the same word at the same time.
class AtomicBits {
public:
    void assign(size_t n);  // n clear bits
    void release();         // no bits, memory given back
    size_t size() const { return count; }
    bool test(size_t i) const
    {
        return (std::atomic_ref<const uint64_t>(words[i >> 6]).load(std::memory_order_relaxed) >> (i & 63)) & 1u;
    }
    void set(size_t i)
    {
        std::atomic_ref<uint64_t>(words[i >> 6]).fetch_or(uint64_t(1) << (i & 63), std::memory_order_relaxed);
    }
    void clearAll();
    size_t countSet() const;

private:
    std::vector<uint64_t> words;
    size_t count = 0;
};

// One mesh under the brushes.
class SculptData {
public:
    // Working copies from the mesh (positions, normals: computed when missing),
    // the reference from refPositions/refNormals (empty: the mesh's own), marks
    // sized and clear, the mesh's neighbour lists built and its flags sized.
    // False, with nothing kept, when a reference array does not have one entry
    // per vertex of the mesh.
    bool prepare(Mesh* mesh, const std::vector<point>& refPositions = {},
                 const std::vector<point>& refNormals = {});
    // Empties and releases every per-vertex array.
    void release();
    bool ready() const { return mesh != nullptr; }
    Mesh* getMesh() const { return mesh; }

    // Vertex of the mesh's own positions (the tree indexes them) nearest to p
    // within the brush radius; -1 when none.
    int seed(const meshkernel::KDtree& tree, const point& p) const;
    // The connected unfrozen vertices within the brush sphere around p that the
    // mesh's edges reach from the seed (the seed is not tested against the
    // radius), in the order a last-in-first-out walk collects them.
    void growRegion(int seedVertex, const point& p, std::vector<int>& region);
    // The height test: q is allowed for v when it lies above minHeight along
    // the reference normal.
    bool allowed(int v, const point& q) const
    {
        return minHeight < dot(refNormals[size_t(v)], q - refPositions[size_t(v)]);
    }

    // One pass moving every region vertex towards its neighbours' mean by factor
    // a (height tested; a vertex without neighbours stays).
    void smoothPass(const std::vector<int>& region, float a);
    // Displacement of the region along n by direction * displacement times the
    // logistic weight of the distance to p (height tested).
    void displacePass(const std::vector<int>& region, const point& p, const point& n);
    // Tangential umbrella pass (no height test); marks the region when mark.
    void taubinPass(const std::vector<int>& region, float factor, bool mark);

    // The three brushes at a pick p; the region they changed goes to `region`
    // (empty: nothing happened).
    void smooth(const meshkernel::KDtree& tree, const point& p, std::vector<int>& region);
    void addRemove(const meshkernel::KDtree& tree, const point& p, std::vector<int>& region);
    void smoothTaubin(const meshkernel::KDtree& tree, const point& p, std::vector<int>& region);

    // Stroke end: the touched vertices in increasing order with the mesh's
    // positions and normals (those from before the stroke); the touched marks
    // are cleared. The mesh's positions are not changed.
    size_t takeTouched(std::vector<int>& indices, std::vector<point>& positions, std::vector<point>& normals);

    // Brush settings.
    float radius2 = 0.25f;
    float smoothFactor = 0.045f;
    int smoothPasses = 5;
    float displacement = 0.1f;
    float direction = 1.0f;
    float minHeight = -10000.0f;

    // Per-vertex state, one entry per mesh vertex while prepared.
    std::vector<point> positions;
    std::vector<point> normals;
    std::vector<point> refPositions;
    std::vector<point> refNormals;
    AtomicBits touched;
    AtomicBits frozen;

private:
    Mesh* mesh = nullptr;
    std::vector<int> stack;
    std::vector<point> scratch;
};

// Freezes each unfrozen vertex whose nearest vertex k of `surface` (the tree
// indexes surface->vertices) lies within sqrt(searchDist2) and whose offset from
// the nearest point c on the faces around k is below the threshold along k's
// normal: (x - c) . N(k) < threshold. The surface's normals and vertex-to-face
// table are built here, before the parallel loop.
void freezeNear(const std::vector<point>& positions, Mesh* surface, const meshkernel::KDtree& tree,
                float searchDist2, float threshold, AtomicBits& frozen);

// The reference surface of a sculpted copy: the reference mesh subdivided once
// (scheme 0) with its normals. False, arrays empty, when it does not give
// exactly `vertexCount` vertices (a copy left from a structure since rebuilt).
bool subdividedReference(const Mesh& reference, size_t vertexCount, std::vector<point>& positions,
                         std::vector<point>& normals);

}  // namespace sculptbrush
