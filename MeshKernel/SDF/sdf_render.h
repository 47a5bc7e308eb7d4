// Marching-cubes mesher of a signed-distance node tree.
//
// The tree is sampled on a regular grid of nodes over its domain box widened by
// 0.1 on every side: nodes at origin + (i, j, k) * cell, n_a = ceil(size_a /
// cell_a) + 1 nodes per axis, so that the last node lies at or past the box's
// end (a surface that meets the domain's face is closed there). Cell (i, j, k) spans nodes i..i+1, j..j+1, k..k+1 with
// its corners numbered
//     0 (0,0,0)  1 (1,0,0)  2 (1,0,1)  3 (0,0,1)  4 (0,1,0)  5 (1,1,0)  6 (1,1,1)  7 (0,1,1)
// and its edges 0 (0,1) 1 (1,2) 2 (2,3) 3 (3,0) 4 (4,5) 5 (5,6) 6 (6,7) 7 (7,4)
// 8 (0,4) 9 (1,5) 10 (2,6) 11 (3,7); edge e owns bit 1 << e of the edge mask.
// Bit v of a cell's cube index is set when corner v lies inside (below the iso
// value). The published triangle table then gives triangles whose right-hand
// normal points from the region below the iso value to the region above it
// (out of a solid that is negative inside).
//
// Sign rule: a node whose value lies within 1e-5 of the iso value lies on the
// surface; it counts as outside in every cell around it, and its value is taken
// as iso + 1e-5 for the surface points of its edges. (An exact 0 is stored as
// 1e-6.) A surface point keeps at least 1/1000 of its edge from either end, so
// the points of the edges around one node never meet: no triangle collapses and
// no edge is shared by two sheets that meet at a node. Vertices are shared by
// the cells around each edge, so the mesh is closed and edge-manifold wherever
// the surface stays inside the grid.
//
// march_cube_new never stores the grid of the whole domain: it tests blocks of
// the grid against the tree's evalBounds, evaluates the nodes of the blocks
// that may hold the surface only, and polygonises them in parallel. The result
// does not depend on the number of threads.
#pragma once

#include <vector>

#include "Vec.h"
#include "sdf_entities.h"

namespace meshkernel {
class Mesh;
}

// The iso points of one cell's edges.
struct SDF_IntersectInfo {
    int cubeIndex = 0;
    meshkernel::dvec3 points[12];  // set for the edges of the cell's edge mask only
};

// One cell of the per-cell mesher: its corners and the tree's values there.
struct SDF_Cube {
    meshkernel::dvec3 corners[8];
    double values[8];

    SDF_Cube(const SDF_Rect3& cell, const SDF_Base& sdf);
    int sign_config(double iso) const;
    SDF_IntersectInfo intersect(double iso) const;
    meshkernel::dvec3 lerp_Vertex(double iso, int a, int b) const;
};

class SDF_Render {
public:
    SDF_Render();

    // A new mesh (owned by the caller), or null when the grid holds no surface or
    // cannot be built (cell not positive, grid above 2^31 - 1 nodes; the reason is
    // printed on the error print).
    meshkernel::Mesh* march_cube(const SDF_Base& sdf, const meshkernel::dvec3& cell, double iso);
    // The same with cell = domain size / n on each axis and iso 0.
    meshkernel::Mesh* march_cube(const SDF_Base& sdf, int n);
    // Block-sparse grid mesher.
    meshkernel::Mesh* march_cube_new(const SDF_Base& sdf, const meshkernel::dvec3& cell, double iso);
    // Per-cell mesher: every cell of the grid evaluates its eight corners.
    meshkernel::Mesh* march_cube_old(const SDF_Base& sdf, const meshkernel::dvec3& cell, double iso);

    // With refinement on, march_cube_new places every interpolated surface vertex on
    // the tree's zero set (within 1e-4 along its edge) instead of at the linear
    // estimate: a few more evaluations per vertex, same topology.
    void setVertexRefinement(bool on) { refineVertices = on; }

    static void append_triangles(const SDF_IntersectInfo& info, meshkernel::Mesh* mesh);
    static void append_triangles_parallel(const SDF_IntersectInfo& info, std::vector<meshkernel::point>& out);

private:
    SDF_Rect3 box;
    bool refineVertices = false;
};
