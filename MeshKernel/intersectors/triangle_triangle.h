// Triangle/triangle tests after Guigue and Devillers ("Fast and robust
// triangle-triangle overlap test using orientation predicates", JGT 2003). Every
// decision is the sign of a determinant of the input coordinates, and that sign
// is always the exact one: the determinant is evaluated in double with a bound
// on its rounding error and recomputed exactly when it falls within the bound
// (exact_predicates.h). There is no tolerance: triangles that miss each other by
// any margin, however small, do not meet.
//
// Triangles are closed: a shared vertex, touching edges or a vertex lying on the
// other triangle count as a common point. Coplanar triangles are projected on the
// coordinate plane that the first triangle's normal favours (or another one when
// that normal, rounded from a nearly degenerate triangle, favours a plane on
// which the triangle has no area) and tested in 2D.
//
// A 3D point of the double forms is three consecutive doubles (x, y, z); a 2D
// point two (u, v). The functions are pure (apart from the out-parameters of
// triangles_intersection_3d) and safe on any thread. Results: 1 when the
// triangles share a point, 0 when they don't.
//
// A triangle of zero area (collinear or repeated corners) given to the 3D tests
// is tested exactly as the segment or the point it covers. The 2D tests take
// triangles of non-zero area (a zero 2D orientation counts as counter-clockwise
// there). Non-finite coordinates take the branches of a zero sign.
#pragma once

#include "Vec.h"

namespace meshkernel {

// Single-precision entry: the coordinates are widened to double (exactly) and
// handed to triangles_overlap_3d in the same order.
int triangles_overlap(const point& p1, const point& q1, const point& r1, const point& p2, const point& q2,
                      const point& r2);

int triangles_overlap_3d(const double p1[3], const double q1[3], const double r1[3], const double p2[3],
                         const double q2[3], const double r2[3]);

// Both triangles lie in one plane; `normal` is the first triangle's normal
// (q1 - p1) x (r1 - p1). The largest of its absolute components picks the
// projection: x (strictly above z, at least y) -> (z, y), y (strictly above z, at
// least x) -> (x, z), otherwise (x, y). A triangle of zero area, or a second
// triangle that has none on the plane where the first has some (the two are
// then not in one plane), is tested in space as the segment or point it covers.
int coplanar_triangles_overlap(const double p1[3], const double q1[3], const double r1[3], const double p2[3],
                               const double q2[3], const double r2[3], const double normal[3]);

// 2D test for triangles in either orientation (clockwise ones are reordered).
int triangles_overlap_2d(const double p1[2], const double q1[2], const double r1[2], const double p2[2],
                         const double q2[2], const double r2[2]);

// 2D test for two counter-clockwise (or zero-orientation) triangles.
int ccw_triangles_overlap_2d(const double p1[2], const double q1[2], const double r1[2], const double p2[2],
                             const double q2[2], const double r2[2]);

// The closed segment s0-s1 against the closed triangle a, b, c: 1 when they share
// a point. The same answer as triangles_overlap_3d(a, b, c, s0, s1, s1), reached
// with fewer signs when the segment crosses the triangle's plane.
int segment_triangle_overlap(const double s0[3], const double s1[3], const double a[3], const double b[3],
                             const double c[3]);
// The same with the sides of s0 and s1 against the triangle's plane already
// known: o0 and o1 are the signs of orient3d_sign(s0, a, b, c) and
// orient3d_sign(s1, a, b, c) (or of any even reordering of those four points).
int segment_triangle_overlap(const double s0[3], const double s1[3], const double a[3], const double b[3],
                             const double c[3], int o0, int o1);

// The overlap test that also constructs the segment where the two planes' common
// line crosses both triangles:
//   - no common point: 0; nothing written;
//   - not coplanar and meeting: 1; source and target written (equal for a single
//     common point), coplanar untouched;
//   - coplanar: coplanar := 1 and the 2D answer; source and target untouched.
// coplanar is never cleared: set it to 0 before the call. An end point is the
// point of a triangle edge at the parameter where the edge meets the other
// plane, computed in double; for contacts within rounding error that quotient
// is kept within the edge (an undefined one gives the edge's first end), so the
// end points are always finite for finite input. Degenerate input takes the
// coplanar branch.
int triangles_intersection_3d(const double p1[3], const double q1[3], const double r1[3], const double p2[3],
                              const double q2[3], const double r2[3], int& coplanar, double source[3],
                              double target[3]);

}  // namespace meshkernel
