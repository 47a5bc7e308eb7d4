// A planar construction from three points and two angles: a closed seven-point
// outline symmetric about the line through the first two points, and a
// circular arc, both built in the plane of the three points.
//
// The local frame: origin at the midpoint of p1 and p2, y axis along p1 - p2
// (so p1 lies at (0, +h) and p2 at (0, -h)), normal (p1 - p2) x (p3 - p2)
// normalised and x axis y x normal. Normalising a zero vector gives (1, 0, 0).
// The outline is I1, P3, I3, mirror(I3), mirror(P3), mirror(I1), P1 (mirror
// negates local x), where I1 is where the side leaving P1 at angle1 meets the
// side leaving P3 at angle2, and I3 lies on the horizontal through P2. The arc
// runs around the centre C on the local y axis through I1 with radius |I1 - C|,
// from the polar angle 2 angle1 down to 0 and on to -2 angle1 in steps of
// angle1 / 20. When a construction line is parallel to another, both lists
// keep their previous contents (empty after construction).
#pragma once

#include <vector>

#include "Vec.h"

namespace meshkernel {

class VirtualBasesPolygons {
public:
    VirtualBasesPolygons(point p1, point p2, point p3, double angle1, double angle2);

    // Local coordinates (x, y, 0) of the projection of p onto the plane.
    point to2D(point p) const;
    // origin + q.x * x axis + q.y * y axis.
    point to3D(point q) const;
    void evalPolygon();
    // The arc (arc true) or the outline, in 3-D.
    std::vector<point> getPolygon(bool arc) const;

    static Vec<2, float> vecPolar(double a);
    // Intersection of the line through p along d with the line through q along
    // e (x and y only; out.z untouched); false when a direction is zero or the
    // lines are parallel.
    static bool intersect2d(point p, Vec<2, float> d, point q, Vec<2, float> e, point& out);
    static point mirrorLocalY(point p) { return point(-p[0], p[1], p[2]); }

    point origin;
    point local1, local2, local3;
    point normal;
    point axisX, axisY;
    std::vector<point> outline;
    std::vector<point> arc;
    double angle1 = 0.0, angle2 = 0.0;
};

}  // namespace meshkernel
