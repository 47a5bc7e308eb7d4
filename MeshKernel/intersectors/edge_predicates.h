// Tolerant predicates on neighbouring triangles, in single precision: whether two
// triangles hinged on a common edge lie folded onto each other, and whether a
// point lies on an edge within a distance (and, if not, on which side of it).
// Pure functions apart from the out-parameter; safe on any thread.
#pragma once

#include "Vec.h"

namespace meshkernel {

// Triangles (a, b, c) and (a, b, d) share the edge a-b. True when c and d lie on
// the same side of the edge with the two normals at most about 0.057 degrees
// apart (the sine of their angle at most 0.001): the second face is folded back
// onto the first. False for opposite sides (a flat or bent surface of
// consistently oriented faces), for a zero normal and for non-finite input.
bool triangles_folded_on_edge(point a, point b, point c, point d);

// True when c lies within tol of the segment a-b (closer than tol to its line and
// between its ends, the ends included); side is then left alone. Otherwise false
// with side := ((b - a) x (c - a)) . n: positive when a, b, c turn
// counter-clockwise seen from where n points, negative when clockwise, 0 when c
// is on the line through a and b.
bool point_on_edge_or_side(point a, point b, point c, point n, float tol, float& side);

}  // namespace meshkernel
