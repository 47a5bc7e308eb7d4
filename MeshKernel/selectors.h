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
// The octree is built over this mesh; every face it holds is a candidate.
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

// ---------------------------------------------------------------- lasso selections

// Selects the faces around the vertices whose projection falls inside a polygon
// drawn in the plane of the view. The projection (column-major) maps a vertex
// (x, y, z) to u = (m0 x + m4 y + m8 z + m12) / w, v = (m1 x + m5 y + m9 z + m13) / w,
// w = m3 x + m7 y + m11 z + m15; only x and y of the polygon's points are used, and
// the polygon is closed by appending a copy of its first point (the caller's
// sequence grows by one). viewDirection points from the surface to the viewer
// (a zero vector stands for (1, 0, 0)).
//
// A vertex inside the polygon is marked (visibleOnly: only when its normal faces
// the viewer and no other face lies in front of it along viewDirection; the octree
// must be built over the current faces and the normals computed). A marked vertex
// gets its selection bit set (select) or cleared; keep false clears both
// selections first. Then every face around a marked vertex is recomputed: selected
// when any (anyCorner) or all of its corners are selected; with frontFacesOnly or
// visibleOnly a face turned away from the viewer keeps its bit. The result stays in
// the face selection; the vertex selection and flags are emptied. True when at
// least one vertex was marked; an empty polygon returns false and changes nothing.
bool selectInsidePolygonView(Mesh* mesh, Octree* octree, std::vector<point>& polygon, xform projection,
                             point viewDirection, bool select, bool keep, bool frontFacesOnly, bool visibleOnly,
                             bool anyCorner);

// As selectInsidePolygonView with clip planes (a, b, c, d): a point q with
// a q.x + b q.y + c q.z + d > 0 is cut away by the plane. A vertex that a plane cuts
// away is never marked; with visibleOnly the vertex normal is not tested, faces
// turned away from the viewer hide nothing, and an occluding hit that a plane cuts
// away hides nothing either.
bool selectInsidePolygonViewClipped(Mesh* mesh, Octree* octree, const std::vector<vec4>& clipPlanes,
                                    std::vector<point>& polygon, xform projection, point viewDirection, bool select,
                                    bool keep, bool frontFacesOnly, bool visibleOnly, bool anyCorner);

// The point of the line through a0 and a1 nearest to the line through b0 and b1,
// written to out. False (out untouched) for parallel or perpendicular lines, and
// with segmentOnly when the point lies outside the segment a0-a1.
bool closestPointOnLineToLine(const point& a0, const point& a1, const point& b0, const point& b1, point& out,
                              bool segmentOnly);

}  // namespace meshkernel
