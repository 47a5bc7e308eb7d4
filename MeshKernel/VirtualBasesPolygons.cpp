/*
 * Builds a flat outline and an arc in a local 2-D frame and turns them into 3-D points on request.
 * The constructor sets up the frame, flattens the three points into it and runs evalPolygon, which
 * finds the corners through a chain of line intersections. getPolygon only maps the stored local
 * lists back through the current frame. After a change to an angle or a local point, evalPolygon
 * has to run again before the lists reflect it.
 */
#include "VirtualBasesPolygons.h"

#include <cmath>

namespace meshkernel {

VirtualBasesPolygons::VirtualBasesPolygons(point p1, point p2, point p3, double a1, double a2)
    : angle1(a1), angle2(a2)
{
    // The frame is built in dependency order, since axisX needs both other axes and to2D needs all
    // of them. The resulting x axis points away from p3: p1 = (0, 2, 0), p2 = (0, 0, 0), p3 = (1,
    // 0, 0) give axisX = (-1, 0, 0) and local3 = (-1, -1, 0).
    normal = cross(p1 - p2, p3 - p2);
    normalize(normal);
    origin = (p1 + p2) / 2.0f;
    axisY = p1 - p2;
    normalize(axisY);
    axisX = cross(axisY, normal);
    normalize(axisX);
    local1 = to2D(p1);
    local2 = to2D(p2);
    local3 = to2D(p3);
    evalPolygon();
}

point VirtualBasesPolygons::to2D(point p) const
{
    // r is the signed distance from p to the plane along the normal, so p + normal * r is the foot
    // of the perpendicular.
    const float r = dot(origin - p, normal);
    const point v = p + normal * r - origin;
    return point(dot(v, axisX), dot(v, axisY), 0.0f);
}

point VirtualBasesPolygons::to3D(point q) const { return origin + axisX * q[0] + axisY * q[1]; }

Vec<2, float> VirtualBasesPolygons::vecPolar(double a) { return Vec<2, float>(float(std::cos(a)), float(std::sin(a))); }

bool VirtualBasesPolygons::intersect2d(point p, Vec<2, float> d, point q, Vec<2, float> e, point& out)
{
    // A direction too short to change p in single precision counts as zero too.
    if (p[0] + d[0] == p[0] && p[1] + d[1] == p[1]) return false;
    if (q[0] + e[0] == q[0] && q[1] + e[1] == q[1]) return false;
    const double dl = std::hypot(double(d[0]), double(d[1]));
    const double ux = d[0] / dl, uy = d[1] / dl;
    // Measures the second line relative to the first: crossU gives the signed distance from it,
    // dotU the position along it. Equal distances at both points mean the lines are parallel.
    auto crossU = [&](double x, double y) { return ux * y - uy * x; };
    auto dotU = [&](double x, double y) { return ux * x + uy * y; };
    const double qx = double(q[0]) - p[0], qy = double(q[1]) - p[1];
    const double rx = double(q[0]) + e[0] - p[0], ry = double(q[1]) + e[1] - p[1];
    const double s0 = crossU(qx, qy), s1 = crossU(rx, ry);
    if (s0 == s1) return false;
    const double t0 = dotU(qx, qy), t1 = dotU(rx, ry);
    // Finds where the distance reaches zero: t0 = 0, s0 = 1 and t1 = 1, s1 = -1 give t = 0.5. Both
    // lines are unbounded, so crossings behind p or q count.
    const double t = (t0 - t1) * s1 / (s1 - s0) + t1;
    out[0] = float(p[0] + t * ux);
    out[1] = float(p[1] + t * uy);
    return true;
}

void VirtualBasesPolygons::evalPolygon()
{
    const point P1 = local1, P2 = local2, P3 = local3;
    const Vec<2, float> d1 = vecPolar(angle1), d2 = vecPolar(angle2), horizontal(1.0f, 0.0f);
    point I1, I2, I3, C;
    if (!intersect2d(P1, d1, P3, d2, I1)) return;
    if (!intersect2d(P3, d2, P2, horizontal, I2)) return;
    Vec<2, float> w(mirrorLocalY(I1)[0] - I2[0], mirrorLocalY(I1)[1] - I2[1]);
    normalize(w);
    // Takes the direction from I2 to the mirrored I1 and turns it back a quarter turn: w = (0, 1)
    // gives theta = 0, a horizontal side from P3.
    const double theta = std::atan2(std::abs(double(w[1])), double(w[0])) - 1.5707963267948966;
    if (!intersect2d(P3, vecPolar(theta), P2, horizontal, I3)) return;
    const point S = (P1 + I1) / 2.0f;
    // k1 is perpendicular to the side P1 to I1 and starts at its midpoint, so C is equally far
    // from both ends and the arc's circle also passes through P1.
    const Vec<2, float> k1(float(std::sin(angle1)), float(-std::cos(angle1)));
    if (!intersect2d(S, k1, P1, Vec<2, float>(0.0f, 1.0f), C)) return;

    // Reached only after all intersections succeeded, so a failed construction never leaves a
    // partly updated outline.
    outline = {I1, P3, I3, mirrorLocalY(I3), mirrorLocalY(P3), mirrorLocalY(I1), P1};
    for (point& p : outline) p[2] = 0.0f;

    const double R = std::hypot(double(I1[0]) - C[0], double(I1[1]) - C[1]);
    const double stepT = angle1 / 20.0;
    arc.clear();
    // A negative angle1 leaves the arc empty. Here t is measured from the local +y axis, with
    // about 40 steps per side; the strict test in the first loop leaves t = 0 to the second.
    if (stepT > 0.0) {
        for (double t = 2 * angle1; t > 0; t -= stepT)
            arc.emplace_back(float(C[0] + R * std::sin(t)), float(C[1] + R * std::cos(t)), 0.0f);
        for (double t = 0; t <= 2 * angle1; t += stepT)
            arc.emplace_back(float(C[0] - R * std::sin(t)), float(C[1] + R * std::cos(t)), 0.0f);
    }
}

std::vector<point> VirtualBasesPolygons::getPolygon(bool wantArc) const
{
    std::vector<point> out;
    for (const point& p : wantArc ? arc : outline) out.push_back(to3D(p));
    return out;
}

}  // namespace meshkernel
