// Offsets of outlines lying in a plane of space, and hulls of point sets.
//
// offsetPolygon2D grows or shrinks a closed outline, offsetPolyline2D turns an
// open polyline into the outline of a band around it. Both project the points
// into the plane's 2-D frame (the rows of the rotation turning the normal onto
// +z, see rotationToZRows), keep them as integers in thousandths of a unit
// (truncated toward zero), offset them with Clipper (square joins) and bring
// the result back into space on the plane.
#pragma once

#include <memory>
#include <vector>

#include "Vec.h"

namespace ClipperLib {
struct IntPoint;
}

namespace meshkernel {

class offsetPolygon2D {
public:
    offsetPolygon2D(point origin, point normal, const std::vector<point>& points);
    ~offsetPolygon2D();
    offsetPolygon2D(const offsetPolygon2D&) = delete;
    offsetPolygon2D& operator=(const offsetPolygon2D&) = delete;

    // The outline moved outward by delta (inward when negative), whatever its
    // winding; delta 0 gives the projected outline itself. When the offset
    // splits the outline, the piece of largest area is returned; an outline
    // that vanishes gives an empty list. A positive simplifyTolerance then
    // simplifies the result (decimatePolyline).
    std::vector<point> getOffsetPolygon3D(float delta, float simplifyTolerance) const;

private:
    point origin_, normal_;
    point row0_, row1_;
    std::unique_ptr<std::vector<ClipperLib::IntPoint>> path_;
};

class offsetPolyline2D {
public:
    offsetPolyline2D(point origin, point normal, const std::vector<point>& points);
    ~offsetPolyline2D();
    offsetPolyline2D(const offsetPolyline2D&) = delete;
    offsetPolyline2D& operator=(const offsetPolyline2D&) = delete;

    // The outline of the band of half width delta around the polyline, ending
    // flat at its end points.
    std::vector<point> getOffsetPolyline3D(float delta) const;

private:
    point origin_, normal_;
    point row0_, row1_;
    std::unique_ptr<std::vector<ClipperLib::IntPoint>> path_;
};

// Convex hull of the points' x and y (monotone chain): clockwise (x right, y
// up), starting at the point of smallest x (then y), collinear boundary points
// dropped; the points are returned whole. Empty for no point, the point itself
// for one.
std::vector<point> convexHull2D(const std::vector<point>& points);

// Indices of an ordered concave outline of the points' x and y that starts from
// their convex hull and digs into it edge by edge (concavity 1: an edge takes
// the nearest free point when that point is no farther from the edge's nearer
// end than the edge is long, lies nearer to this edge than to its neighbours,
// and the two new edges cross no edge of the outline).
std::vector<int> concaveHullIndices(const std::vector<point>& points);

}  // namespace meshkernel
