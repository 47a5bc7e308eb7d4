// Frames, planes and rigid fits: the transform between two frames, point-plane
// operations, a least-squares plane fit and rigid registrations of point lists
// (Kabsch on centroids, Umeyama on a subsampled vertex list, Horn on three axis
// pairs). All functions are stateless and may run on any thread.
#pragma once

#include <vector>

#include "Mesh.h"
#include "Vec.h"

namespace meshkernel {

// Transform that maps frame 1 (origin o1, axes x1, y1, third axis x1 x y1) onto
// frame 2: o1 -> o2, x1 -> x2, y1 -> y2, x1 x y1 -> x2 x y2. Axes are used as passed
// (not normalised, not orthogonalised). When frame 1 is degenerate (zero-length or
// parallel axes, non-finite input) the identity is returned and *ok (if given) is
// set to false; otherwise *ok is set to true.
xform WCStoWCS(const point& o1, const point& x1, const point& y1, const point& o2, const point& x2, const point& y2,
               bool* ok = nullptr);

// The fraction s of a rigid transform: rotation slerped from the identity along
// the shorter arc, translation scaled by s.
xform interpolateXform(const xform& T, double s);

// Plane operations in single precision; the normal is used as passed.
float signedDistanceToPlane(point planePoint, point planeNormal, point p);
point projectPointOnPlane(point planePoint, point planeNormal, point p);
point mirrorPointOnPlane(point planePoint, point planeNormal, point p);

// Least-squares plane through the points: unit normal (oriented so that it sees the
// first and last point counter-clockwise around the centroid), unit first axis along
// the largest spread, second axis = normal x first axis, centroid, radius (largest
// distance from the centroid) and residual (sum of squared distances to the plane).
// Returns false and writes nothing for fewer than 3 points, non-finite points, or
// points that do not span a plane (all equal or collinear).
bool fitPlane(const std::vector<point>& pts, point& normal, point& axis1, point& axis2, point& centroid,
              float& radius, double& residual);

// Rigid transform (rotation, never a reflection, plus translation) that best maps
// source[i] onto target[i]. Returns false and leaves xf untouched when the lists
// differ in size, hold fewer than 3 points, contain non-finite values or the
// source points are collinear (the rotation about their line is undetermined).
bool fitRigidTransform(const std::vector<point>& source, const std::vector<point>& target, xform& xf);

// Rigid transform mapping mesh->vertices[k] onto target[k] for k = 0, step, 2 step...
// (step limited to count / 3). xf is always written: the identity when no fit is
// made (null mesh, size mismatch, step <= 0, fewer than 3 vertices, non-finite or
// collinear sample points), which returns false.
bool fitRigidTransformSampled(const Mesh* mesh, const std::vector<point>& target, xform& xf, int step);

// Rotation that best takes the axes a1, b1, c1 onto a2, b2, c2 (least squares),
// combined with the translation origin1 -> origin2.
xform fitFrameToFrame(const point& origin1, const point& a1, const point& b1, const point& c1, const point& origin2,
                      const point& a2, const point& b2, const point& c2);

// Float mean of the points into c ((0, 0, 0) for an empty list).
void pointsCentroid(const std::vector<point>& pts, point& c);

// Moves the faces whose three corners are selected into a new mesh (with the
// selected vertices and their normals, when the source has one per vertex) and
// removes them and the vertices left unused from the source. The source's flags
// are left holding the renumbering of the selected vertices. Returns a new mesh
// owned by the caller (null for a null source).
Mesh* extractSelectedPart(Mesh* mesh);

}  // namespace meshkernel
