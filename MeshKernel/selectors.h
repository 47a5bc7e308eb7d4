// Selection and neighbourhood operations on a mesh.
#pragma once

#include <vector>

#include "Mesh.h"

namespace meshkernel {

class Octree;

// Most operations here use the mesh's flags as per-vertex scratch marks (0
// unmarked, 1 marked); the selecting ones leave flags empty, the flood fills
// and growWithinRadius leave their marks in it. Vertex and face indices are
// checked: an invalid one makes the operation do nothing (or return its "none"
// value). None of them may run on one mesh from two threads at once.

// Adds the open-border vertices and n rings of vertices around them to the
// vertex selection (bits already set stay set).
void selectBoundaryRings(Mesh* mesh, int n);

// Grows the marks in flags (one entry per vertex, required) by n rings: in pass
// i = 1 ... n every unmarked neighbour of a vertex marked i is marked i + 1. Then
// every marked vertex is added to the vertex selection.
void growSelectionRings(Mesh* mesh, unsigned int n);

// The faces of faceList that can be reached from faceList[index] by crossing
// edges (across_edge) without leaving faceList, in the order the walk finds them.
// flags is indexed by face: only faces marked 0 are entered, and each one entered
// is marked 1. The caller builds across_edge and sizes flags to the face count;
// an index outside faceList, or a start face that is not marked 0, gives an empty
// list. Membership is a linear search of faceList, meant for short lists such as
// the faces around one vertex.
std::vector<int> collectConnectedFaces(Mesh* mesh, int index, const std::vector<int>& faceList);

// The vertex selection becomes exactly the vertices inside at least one of the
// spheres (x, y, z, radius); spheres without a positive radius hold nothing.
void selectPointsAround(Mesh* mesh, const std::vector<vec4>& spheres);

// Whether the ray origin + t * direction meets a face of the mesh at t > 0.00005.
// The octree is built over this mesh; its nodes whose centre lies behind the
// origin are not searched.
bool rayHitsMesh(Mesh* mesh, Octree* octree, const point& direction, const point& origin);

// As rayHitsMesh with t > 0.05, and false at once unless normal . direction > 0.
bool rayHitsMeshFromFront(Mesh* mesh, Octree* octree, const point& direction, const point& origin,
                          const point& normal);

// Selects the vertices hidden in the direction they face: each vertex whose
// normal has a component along -direction (or +direction) casts a ray that way
// and is selected when a face not around it is hit at t > 0. The face selection
// becomes the faces whose three corners are selected. Normals must be computed
// (otherwise nothing is selected). True when any vertex is selected.
bool selectOccludedAlongDirection(Mesh* mesh, Octree* octree, const point& direction);

// The last unmarked neighbour of a, then of b, lying on the positive side of
// normals[a] x (b - a) (left of a -> b seen from the normal's side); 0 when
// there is none (or an index is invalid, flags or normals are missing).
int pickSeedBesideEdge(Mesh* mesh, int a, int b);

// Marks 1 every unmarked vertex reachable from the seed through unmarked
// vertices. flags must hold one entry per vertex.
void floodFillMarks(Mesh* mesh, int seed);

// Marks 1, in flags indexed by face (sized by the caller), every face reachable
// from the seed face across edges whose dihedral angle is below angleLimit.
void growFlatRegion(Mesh* mesh, int seedFace, float angleLimit);

// Number of connected regions of unmarked vertices, labelled 10, 11, ... in
// flags (one entry per vertex, required); 0 when there is none.
int countUnmarkedRegions(Mesh* mesh);

// The seed and every vertex connected to it through vertices within `radius` of
// the seed, each once, the seed first, in the order the walk reaches them. flags
// is sized to the vertex count and keeps the walk's marks.
std::vector<int> growWithinRadius(Mesh* mesh, int seed, float radius);

// Merges vertices lying within `tolerance` of each other into the lowest-numbered
// one (faces are rewritten), then drops the vertices no face uses. The adjacency
// tables are left empty. A negative or non-finite tolerance does nothing.
void sewBoundaries(Mesh* mesh, float tolerance);

}  // namespace meshkernel
