// Two-dimensional primitives on plane points and closed outlines: a positive
// modulo, line and segment intersection, the in-plane axes of a plane, the
// orientation of three points, edge crossing tests on an outline, its turning
// sense and three point-in-outline tests.
//
// A 2-D point is a meshkernel::point with z = 0; only x and y are read. An
// outline is a list of points taken as closed (point n - 1 joins point 0).
// Arithmetic is single precision unless a function says double. Impossible
// cases (parallel lines, zero-length segments, indices outside the outline)
// give false and leave the outputs untouched.
#pragma once

#include <vector>

#include "Vec.h"

namespace meshkernel {

// a mod b in 0 .. b - 1 for b > 0 (the truncated remainder plus b when negative);
// 0 for b = 0.
int positiveModulo(int a, int b);

// Intersection of the infinite lines AB and CD, in double precision. False when
// A = B, C = D or the lines are parallel.
bool lineIntersection(double& x, double& y, double ax, double ay, double bx, double by, double cx, double cy,
                      double dx, double dy);

// Crossing point of the segments AB and CD. False when they do not meet, when a
// segment has zero length or when they share an end point. An end of CD lying on
// the line AB counts as above it, so a segment that only touches the line from
// above does not cross.
bool segmentIntersection(double& x, double& y, double ax, double ay, double bx, double by, double cx, double cy,
                         double dx, double dy);

// The first two rows of the rotation that turns the unit normal onto +z: the
// plane's in-plane axes. Plane coordinates of P are (row1 . (P - O), row2 . (P - O)),
// and (u, v) maps back to O + u row1 + v row2. A normal whose z is below
// -0.9999999 takes the fixed rows (0, -1, 0) and (-1, 0, 0).
void rotationToZRows(const point& normal, point& row1, point& row2);

// (b - a) x (c - a) in the xy plane; positive when a, b, c turn counter-clockwise.
double orientation2D(const point& a, const point& b, const point& c);

// True when the segments p[i]p[j] and p[k]p[l] cross or touch (collinear overlaps
// included). Edges sharing the joint vertex (j == k or i == l) never count.
bool outlineEdgesCross(const std::vector<point>& p, int i, int j, int k, int l);
// True when the segments cross at a point strictly inside both.
bool outlineEdgesCrossStrictly(const std::vector<point>& p, int i, int j, int k, int l);
// Intersection of the lines through p[i]p[i+1] and p[j]p[j+1] (no wrap-around:
// i and j must be below n - 1). False when the lines are parallel.
bool outlineEdgeLinesIntersection(const std::vector<point>& p, int i, int j, float& x, float& y);

// Turning sense over coordinates a and b (0 = x, 1 = y, 2 = z): S is minus twice
// the signed area in the (a, b) plane. CounterClockwise is S > 0 (the outline
// runs clockwise drawn with a to the right and b upward); false when empty.
bool isPolygonCounterClockwise(const std::vector<point>& p, int a, int b);
// Not S > 0 (true for an empty outline or a zero sum).
bool isPolygonClockwise(const std::vector<point>& p, int a, int b);

// Point-in-outline tests; false for an empty outline.
bool pointInPolygonEvenOdd(const std::vector<point>& p, float x, float y);
bool pointInPolygonCrossings(const std::vector<point>& p, float x, float y);
bool pointInPolygonWinding(const std::vector<point>& p, float x, float y);

// Even-odd inside test of many points against one closed outline without a
// pass over every edge per point: the edges are bucketed by horizontal slabs,
// and a query looks only at the edges of its slab. It decides exactly as
// pointInPolygonEvenOdd. The outline is copied.
class EvenOddLocator {
public:
    EvenOddLocator() = default;
    explicit EvenOddLocator(const std::vector<point>& outline);
    bool inside(float x, float y) const;
    bool empty() const { return pts_.empty(); }

private:
    std::vector<point> pts_;
    float y0_ = 0.0f, slabHeight_ = 1.0f;
    int slabs_ = 0;
    std::vector<int> start_;  // slabs_ + 1 offsets into edges_
    std::vector<int> edges_;  // edge i joins point i - 1 (the last for i = 0) to point i
};

}  // namespace meshkernel
