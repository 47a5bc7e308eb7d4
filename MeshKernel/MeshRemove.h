// Removing vertices and faces of a mesh and renumbering its vertices, keeping every
// per-vertex table (colours, confidences, flags, normals, curvatures, values,
// texture coordinates), the faces, strips and range grid in step.
#pragma once

#include <vector>

#include "Mesh.h"

namespace meshkernel {

// Drops long thin faces: those with an edge at least four times the median edge
// length whose smallest angle is at most about 22.8 degrees.
void remove_sliver_faces(Mesh* mesh);

// Drops the vertices marked true (and every face using one), renumbering the kept
// vertices densely in their old order. Entries missing from a short mask count as
// "keep".
void remove_vertices(Mesh* mesh, const std::vector<bool>& toremove);

// Drops every vertex no face uses; a mesh without faces (a point cloud) is left
// as it is.
void remove_unused_vertices(Mesh* mesh);

// Drops the faces marked true, keeping the others in order. Adjacency tables and
// point areas are always emptied; strips are rebuilt when faces went and strips
// existed. Entries missing from a short mask count as "keep".
void remove_faces(Mesh* mesh, const std::vector<bool>& toremove);

// Renumbers the vertices: remap[i] is the new index of vertex i, or negative to
// drop it. Every per-vertex table, the faces, strips and grid follow; derived
// tables that existed are rebuilt. A table of the wrong length or with an index
// not below the vertex count is refused with an error print.
void remap_verts(Mesh* mesh, const std::vector<int>& remap);

// Renumbers the vertices in order of first use (grid, faces or strips); unused
// vertices follow in their old order. No vertex is dropped.
void reorder_verts(Mesh* mesh);

}  // namespace meshkernel
