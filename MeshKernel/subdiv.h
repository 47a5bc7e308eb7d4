// One step of one-to-four triangle subdivision, in place.
//
// Every edge gets one new vertex and every triangle becomes four. The old
// vertices keep their indices 0 .. n-1 and the new ones follow them, in the
// order in which their edges are first met walking the faces in index order
// (edges 0, 1, 2 of each face, edge j being the one opposite corner j). Old face
// f becomes the middle triangle (m0, m1, m2) of its four; faces F + 3f,
// F + 3f + 1 and F + 3f + 2 (F the old face count) are its corner triangles at
// its corners 0, 1 and 2.
//
// Schemes:
//   0  planar midpoints; no vertex moves (the shape is unchanged)
//   1  Loop; old vertex weight by valence 3, 4, 5: 0.3438, 0.4625, 0.5625,
//      0.625 from valence 6 on
//   2  Loop; old vertex weight 3/8 + (3/8 + cos(2 pi / m) / 4)^2 for valence m
//   3  Loop with a third weight table and, next to vertices of valence != 6,
//      edge stencils over the whole ring of that vertex
//   4  butterfly (interpolating), four-point rule on boundary edges
//   5  modified butterfly: as 4 with ring stencils next to vertices of
//      valence != 6
// Schemes 1 to 3 put the new vertex of a boundary edge at its midpoint and move
// boundary vertices along the border only; schemes 0, 4 and 5 keep the old
// vertices where they are.
//
// Per-vertex data of the right size is carried to the new vertices as the mean
// of the edge's two endpoints: colours, confidences, texture coordinates and
// per-vertex values. A new vertex is selected when both endpoints are; the
// three corner triangles take the selection bit of the face they come from.
//
// The normals, flags, curvature, area, strip, grid, neighbour, adjacent-face,
// across-edge and edge tables are left empty (callers rebuild what they need),
// and the bounding box and sphere are marked not valid. Adjacent-face and
// across-edge tables present at the start are used as they are; entries that
// do not describe the faces (out of range, or naming a face that does not hold
// the edge) are taken as "no face across".
//
// Returns false, after an error print, and leaves the mesh unchanged when the
// mesh is null, the scheme is not 0 to 5, a face names a vertex that does not
// exist, the result would have more than INT_MAX vertices or faces, or memory
// runs out. A mesh without faces only loses its derived tables.
//
// The positions are computed in parallel (OpenMP); the result does not depend on
// the number of threads.
#pragma once

#include "Mesh.h"

namespace meshkernel {

bool subdiv(Mesh* mesh, int scheme);

}  // namespace meshkernel
