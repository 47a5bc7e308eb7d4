// Hole filling: finds the holes of a triangle mesh (closed loops of boundary
// edges) and closes them with new triangles. A loop is triangulated by greedy ear
// clipping; unless only a triangulation is asked for, the patch then gets edge
// swaps, refinement by edge splits and relaxation of its new vertices, so that its
// triangles come out about as long as the mesh's own edges and the patch follows
// the surrounding surface.
//
// A filler analyses the mesh once, at construction; fills only append vertices
// and faces, so every vertex and face index a caller holds stays valid. The mesh
// is borrowed and must outlive the filler; nobody else may use it while a fill
// runs.
#pragma once

#include <vector>

#include "Mesh.h"

namespace meshkernel {

class HoleFillerImpl;

class HoleFiller {
public:
    // Analyses the mesh: vertex normals (built when missing), the boundary loops
    // and, for every boundary vertex, the vertices that share a face with it.
    explicit HoleFiller(Mesh* mesh);
    ~HoleFiller();
    HoleFiller(HoleFiller&& other) noexcept;
    HoleFiller& operator=(HoleFiller&& other) noexcept;
    // An independent filler over the same mesh with its own copy of the analysis.
    HoleFiller(const HoleFiller& other);
    HoleFiller& operator=(const HoleFiller&) = delete;

    // Fills every loop of at most maxSize vertices (every loop for maxSize 0) and
    // returns true when at least one loop was filled; then the filler is spent
    // (its loop list is empty). False leaves the mesh and the filler unchanged.
    bool fillByHoleSize(int maxSize, bool triangulateOnly, bool flat);
    // Fills loop i for every true selection[i] (missing entries count as false);
    // always recomputes the mesh's normals and leaves the filler spent.
    void fillByHoleSelection(const std::vector<bool>& selection, bool triangulateOnly, bool flat);
    // Fills one loop; the loop list stays as it is, so further loops of the same
    // analysis may be filled afterwards. An index out of range does nothing.
    void fillSingleHole(int index, bool triangulateOnly, bool flat);

    // triangulateOnly: make only the ear-clipping triangulation. flat: relax the
    // new vertices towards a taut membrane over the rim; otherwise a curvature
    // term bends the patch to continue the surrounding surface.

    int getHolesNumber() const;
    // Vertex count of loop i; -1 when i is out of range.
    int getHoleSize(int i) const;
    // The loop's vertex indices in loop order (the direction the boundary edges
    // run in their faces); false and out untouched when i is out of range.
    bool getHole(int i, std::vector<int>& out) const;
    // The same as positions; false also when the loop addresses a vertex the mesh
    // no longer has.
    bool getHolePoints(int i, std::vector<point>& out) const;
    // The loop list itself; it lives as long as the filler and is empty once a
    // fill has spent the filler. Null only for a moved-from filler.
    const std::vector<std::vector<int>>* getAllHoles() const;
    // Largest loop vertex count; -1 without loops.
    int getLargerHolePointCount() const;
    // The loop with the vertex nearest to p (searched within each loop's own
    // bounding radius around p); -1 when none.
    int getNearestHole(point p) const;

    // Number of boundary pieces the analysis could not trace into closed loops
    // (a boundary edge chain that runs into a vertex with no further boundary
    // edge, as inconsistently oriented or non-manifold faces leave). Such pieces
    // are left out of the loop list; the traceable loops are all kept. A mesh with
    // such pieces is not closed even when getHolesNumber() is 0.
    int getUntracedCount() const;
    // Number of faces that address a vertex index outside the mesh. They are
    // ignored by the analysis, and fills refuse to touch such a mesh.
    int getInvalidFaceCount() const;

private:
    HoleFillerImpl* impl = nullptr;
};

namespace detail {
// Number of refine / swap / relax cycles a patch of faceCount faces gets
// (0 to 4, from the single-precision logarithm of the count).
int holeRefinementCycles(int faceCount);
}  // namespace detail

}  // namespace meshkernel
