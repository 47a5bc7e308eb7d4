// Special-purpose mesh tools: the cheap, local closest point on a mesh (nearest
// vertex by KD-tree, then only the faces around it) and its primitives; the
// mirror image of a mesh in a plane; registration entry points built on the ICP
// engine (placed meshes, symmetry-plane refinement, polylines); undercuts along
// an insertion direction, pushing vertices onto an obstacle, the circle through
// three points and a local point-to-surface distance.
#pragma once

#include <vector>

#include "KDtree.h"
#include "Mesh.h"
#include "Vec.h"

namespace meshkernel {

// Closest point of the faces around the mesh vertex nearest to p. The tree must
// be built over mesh->vertices; maxDist2 bounds the squared distance of that
// vertex (0 or less: the tree's root radius squared, i.e. no practical limit).
// Returns a pointer to the vertex's position inside mesh->vertices and writes the
// closest point found to `out` (the vertex itself when no face uses it); null,
// with `out` untouched, when no vertex is found, the tree does not index this
// mesh's vertices, or no face gives a usable point. The result is approximate:
// a nearer face that does not touch the nearest vertex is not examined.
// The vertex-to-face table is built when missing. Read-only otherwise; safe
// from many threads at once.
const point* closestPointOnMesh(Mesh* mesh, const KDtree* tree, const point& p, point& out, float maxDist2);
// The same, starting the vertex search from a point of the tree that is probably
// near p, such as the vertex found for a neighbouring point: `hint` is an index
// into the tree's points (or -1) and receives the one found (-1 when none). The
// answer is the one without the hint.
const point* closestPointOnMesh(Mesh* mesh, const KDtree* tree, const point& p, point& out, float maxDist2,
                                int& hint);

// The second step of closestPointOnMesh on its own: `vertex` is the nearest
// vertex found by the caller (a pointer into mesh->vertices, or null).
const point* closestPointAroundVertex(Mesh* mesh, const float* vertex, const point& p, point& out);

// The same search; true when a point was written to `out`.
bool closestPointOnMeshFound(Mesh* mesh, const KDtree* tree, const point& p, point& out, float maxDist2);

// Point of face f nearest to p, in single precision: the projection onto the
// face's plane when it falls inside the face (boundary included), otherwise the
// nearest point of the three edges (on equal distances the later edge wins).
// A face naming one vertex twice answers with its first corner and prints
// "Degenerated face" in verbose mode; so does, silently, a face whose frame
// cannot be solved (e.g. corners on one line parallel to a coordinate axis).
// An invalid face or vertex index answers with p itself.
point closestPointOnTriangle(const Mesh* mesh, int f, const point& p);

// Point of the segment a-b nearest to p; a for a segment of zero length.
point closestPointOnSegment(const point& a, const point& b, const point& p);

// A new mesh (owned by the caller): the mirror image of `mesh` in the plane
// through q with unit normal n (not normalised here). Normals, when there is one
// per vertex, are mirrored too, and faces are reversed so that they keep facing
// outwards. Null for a null mesh.
Mesh* mirrorMeshOnPlane(Mesh* mesh, const point& q, const point& n);


// Registers mesh 2 (placed by *xf2) onto mesh 1 (placed by *xf1) with two ICP runs
// (maxdist 5). With checkOverlap, meshes whose overlap measure is below 10% of the
// smaller face count are refused ("Insufficient overlap"). On success writes the
// final distance to *distance, refines *xf2 and returns true; on failure *xf2 and
// *distance are left exactly as passed.
bool icpAlignMeshes(Mesh* mesh1, Mesh* mesh2, const xform* xf1, xform* xf2, float* distance, bool do_affine,
                    bool do_scale, int verbose, bool checkOverlap);

// The same registration with the KD-trees over the two meshes' vertices given
// (built once by a caller that registers the same meshes many times); the
// result is the one icpAlignMeshes gives.
bool icpAlignMeshes(Mesh* mesh1, Mesh* mesh2, const KDtree* kd1, const KDtree* kd2, const xform* xf1, xform* xf2,
                    float* distance, bool do_affine, bool do_scale, int verbose, bool checkOverlap);

// Improves the plane (planePoint, unit planeNormal) about which the mesh is roughly
// symmetric: a mirror copy is registered onto the mesh and a plane is fitted
// through midpoints between about 30 vertices and their registered mirror images.
// The fitted normal is turned to the side of planeNormal. Per-vertex normals are
// computed when missing. Returns false (outputs untouched) when an output pointer
// is null, the registration fails or the midpoints do not span a plane.
bool refineSymmetryPlane(Mesh* mesh, point* centroid, point* normal, point* axis1, point* axis2, float* radius,
                         point planePoint, point planeNormal, double* residual);

// Registers polyline 2 onto polyline 1 as point clouds, with isotropic scale, and
// moves polyline 2 in place. Returns the distance of the last registration, or a
// negative value on failure (polyline 2 then unchanged).
float registerCurves(const std::vector<point>& curve1, std::vector<point>& curve2);


// Gives `colour` to every vertex from which a ray along `direction` meets the
// mesh again (parameter beyond 1e-6): the parts an appliance inserted along the
// direction cannot reach. Other vertices keep their colour. Nothing happens
// unless the mesh has one colour per vertex. The direction is used as given
// (callers pass unit vectors).
void mapUndercuts(Mesh* mesh, point direction, point colour);

// A new mesh (the caller owns it): a copy of `source` whose vertices are moved
// onto `obstacle` along the part of their normal across `direction`, when the
// obstacle lies within (-0.01, 2) lengths of that vector; normals recomputed.
// Null when either mesh is null.
Mesh* fixUndercuts(Mesh* source, Mesh* obstacle, point direction);

// Centre (cx, cy) and radius r of the circle through three points of the plane.
// False, outputs untouched, when the points are collinear (or coincide) and no
// finite circle passes through them.
bool circleThroughThreePoints(double x1, double y1, double x2, double y2, double x3, double y3, float& cx,
                              float& cy, float& r);

// Distance from p to the faces around the mesh vertex nearest to p (within the
// squared search distance maxDist2; 0 or less: no limit), or to that vertex when
// it has no face; -1 when no vertex is found. The tree is built over the mesh's
// vertices (otherwise -1).
float distanceToMesh(Mesh* mesh, KDtree* tree, const point& p, float maxDist2);

}  // namespace meshkernel
