// Primitive intersection tests: ray against triangle, plane, sphere and segment,
// distances between lines and spans, the line where two planes meet, and the
// tolerant segment/triangle and triangle/triangle tests used to find
// self-intersections. Pure functions, safe on any thread.
//
// A triangle is three corners in order; its corner-order normal is
// (p1 - p0) x (p2 - p0). Ray distances are in units of the direction's length.
// Inputs that are not finite never produce a hit.
#pragma once

#include "Vec.h"

namespace meshkernel {

// Two-sided ray/triangle test in double (Moller-Trumbore). Hits when |det| >= 1e-4
// (an absolute threshold: small triangles are rejected too) and the barycentric
// coordinates lie within 1e-4 of the triangle. t is not range-checked: a triangle
// behind the origin is reported with a negative t. The outputs are meaningful only
// when the result is true.
bool rayTriangleIntersect(const point& origin, const point& direction, const point& p0, const point& p1,
                          const point& p2, double& t, double& u, double& v);

// One-sided twin: only triangles whose corner-order normal points against the
// direction (det >= 1e-4), with exact barycentric bounds.
bool rayTriangleIntersectCulled(const point& origin, const point& direction, const point& p0, const point& p1,
                                const point& p2, double& t, double& u, double& v);

// One-sided ray/plane test: hits only when direction . planeNormal > 1e-6 (the
// ray runs along the normal); the hit point may lie behind the origin.
bool rayPlaneIntersect(const point& planePoint, const point& planeNormal, const point& rayOrigin,
                       const point& rayDirection, point& hitPoint);

// Ray/sphere test for a unit direction: the nearest intersection in front of the
// origin (the exit point when the origin is inside the sphere).
bool raySphereIntersect(const point& direction, const point& origin, const point& center, const float& radius,
                        point& hitPoint);

// Axis picking: when the ray's line passes within `tolerance` of the segment
// (a, b), hitPoint is the point of the segment's line closest to the ray's line
// (allowed up to `tolerance` beyond either end). Rays parallel or perpendicular
// (within 1e-6) to the segment are not reported.
bool raySegmentNearHit(const point& a, const point& b, const point& rayOrigin, const point& rayDirection,
                       point& hitPoint, float tolerance);

// Distance of p from the plane through the origin spanned by a and b; -1 when a
// and b are parallel.
float distanceToSpan(const point& a, const point& b, const point& p);

// Distance between the lines AB and CD; -1 when they are parallel.
float lineLineDistance(const point& A, const point& B, const point& C, const point& D);

// Where the plane (N1, p1) meets the plane (N2, p2): 2 with a point of the line
// and its direction N1 x N2; 1 when the planes are parallel and coincide; 0 when
// parallel and distinct. The direction is written in every case.
int intersectPlanes(const point& N1, const point& p1, const point& N2, const point& p2, point& linePoint,
                    point& lineDirection);

// True when P lies within r of one of the triangle's edges (as segments), or when
// P's projection along the normal falls inside the triangle (at any height).
bool pointNearTriangle(point T0, point T1, point T2, point P, float r);

// Segment S0-S1 against triangle T0 T1 T2 with normal n: closed bounds when the
// segment crosses the plane; when it runs parallel to it, true only if an end lies
// within the tolerance of the plane and near the triangle.
bool segmentTriangleIntersect(const point& T0, const point& T1, const point& T2, const point& n, const point& S0,
                              const point& S1, float tolerance);

// Tolerant triangle/triangle test: rejects B lying strictly on one side of A's
// plane, then tests B's edges against A and A's edges against B.
bool triangleTriangleIntersect(const point& A0, const point& A1, const point& A2, const point& nA, const point& B0,
                               const point& B1, const point& B2, float tolerance);

// Two faces of one mesh (vertex indices a*, b*; corners A*, B*), which may share
// vertices: whether they have a common point besides the vertices and edge they
// share, decided exactly on the coordinates as given (no tolerance; nA and
// tolerance are not used). The same face never intersects itself; faces sharing
// an edge intersect only when folded onto each other (coplanar, on the same side
// of the edge); faces sharing one vertex intersect when the edge of one opposite
// that vertex meets the other; other faces when they share any point, touching
// included. A face of zero area counts as the segment or point it covers.
bool faceFaceIntersect(int a0, int a1, int a2, int b0, int b1, int b2, point A0, point A1, point A2, point nA,
                       point B0, point B1, point B2, float tolerance);

// Swaps p with q and i with j.
void swapPointIndex(int& i, point& p, int& j, point& q);

}  // namespace meshkernel
