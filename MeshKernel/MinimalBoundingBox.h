// Minimum-area rectangle around a set of 2-D points by rotating edges: the
// convex hull (Andrew's monotone chain), then for every hull edge the
// axis-aligned box of the hull turned so that the edge lies along the x axis;
// the smallest box wins.
#pragma once

#include <vector>

namespace minimal_bounding_box {

class MinimalBoundingBox {
public:
    struct Point {
        double x = 0.0;
        double y = 0.0;
        // Lexicographic order, x then y, with coordinates closer than the double
        // epsilon counted as equal.
        bool operator<(const Point& o) const;
    };
    struct Segment {
        Point first;
        Point second;
    };
    struct Rectangle {
        // Corners counter-clockwise in the frame turned onto the winning edge.
        std::vector<Point> corners;
        // Closed convex hull (first point repeated at the end).
        std::vector<Point> hull;
        Point centre;
        double width = 0.0;   // shorter side
        double length = 0.0;  // longer side
        // Signed angle (radians) that turns the long side onto the y axis.
        double angleToY = 0.0;
        // Negated angle of the long side against the x axis.
        double sideAngle = 0.0;
        // angleToY lies within the tolerance.
        bool aligned = false;
    };

    // The rectangle of the points; tolerance (degrees) decides `aligned`.
    // Points with a coordinate that is not finite are ignored. With fewer than
    // two usable points the rectangle is empty (no corners, no hull, all numbers
    // 0); points that all coincide give a rectangle of no size at that point.
    static Rectangle calculate(const std::vector<Point>& points, double tolerance);
    // Counter-clockwise hull without collinear points, closed by repeating its
    // first point; 0 or 1 input points are returned as they are.
    static std::vector<Point> monotoneChainConvexHull(const std::vector<Point>& points);
    // -atan of the segment's slope.
    static double angleToXAxis(const Segment& s);
    // p turned by a about the origin.
    static Point rotateToXAxis(const Point& p, double a);
    // (a - o) x (b - o): positive when o, a, b turn counter-clockwise.
    static double cross(const Point& o, const Point& a, const Point& b);
    static bool isDoubleEqual(double a, double b);
};

}  // namespace minimal_bounding_box
