// Orientation-predicate triangle/triangle tests. Every decision is the sign of
// a determinant of the input points, taken exactly (filtered double evaluation
// with an exact fallback, see exact_predicates.h); the end points of the
// segment variant are constructed in double.
#include "intersectors/triangle_triangle.h"

#include <algorithm>
#include <cmath>

#include "intersectors/exact_predicates.h"

namespace meshkernel {

namespace {

using P = const double*;

inline void sub(double r[3], P a, P b)
{
    r[0] = a[0] - b[0];
    r[1] = a[1] - b[1];
    r[2] = a[2] - b[2];
}

inline double dot(P a, P b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Orientation of three 2D points: positive when a, b, c turn counter-clockwise.
inline int orient2d(P a, P b, P c) { return orient2d_sign(a, b, c); }

// p1 lies outside two edge lines of the second triangle (near its vertex r2).
int vertexRegionTest(P p1, P q1, P r1, P p2, P q2, P r2)
{
    if (orient2d(r2, p2, q1) >= 0) {
        if (orient2d(r2, q2, q1) <= 0) {
            if (orient2d(p1, p2, q1) > 0) return orient2d(p1, q2, q1) <= 0 ? 1 : 0;
            if (orient2d(p1, p2, r1) >= 0) return orient2d(q1, r1, p2) >= 0 ? 1 : 0;
            return 0;
        }
        if (orient2d(p1, q2, q1) <= 0) {
            if (orient2d(r2, q2, r1) <= 0) return orient2d(q1, r1, q2) >= 0 ? 1 : 0;
            return 0;
        }
        return 0;
    }
    if (orient2d(r2, p2, r1) >= 0) {
        if (orient2d(q1, r1, r2) >= 0) return orient2d(p1, p2, r1) >= 0 ? 1 : 0;
        if (orient2d(q1, r1, q2) >= 0) return orient2d(r2, r1, q2) >= 0 ? 1 : 0;
        return 0;
    }
    return 0;
}

// p1 lies outside exactly one edge line of the second triangle (r2 p2).
int edgeRegionTest(P p1, P q1, P r1, P p2, P q2, P r2)
{
    if (orient2d(r2, p2, q1) >= 0) {
        if (orient2d(p1, p2, q1) >= 0) return orient2d(p1, q1, r2) >= 0 ? 1 : 0;
        if (orient2d(q1, r1, p2) >= 0) return orient2d(r1, p1, p2) >= 0 ? 1 : 0;
        return 0;
    }
    if (orient2d(r2, p2, r1) >= 0) {
        if (orient2d(p1, p2, r1) >= 0) {
            if (orient2d(p1, r1, r2) >= 0) return 1;
            return orient2d(q1, r1, r2) >= 0 ? 1 : 0;
        }
        return 0;
    }
    return 0;
}

// Stage B: the second triangle is rotated so that p2 lies alone on its side of
// the first plane (or on it); the first triangle's q1 and r1 are exchanged where
// that keeps the pair consistently oriented. S::finish decides the general case,
// S::coplanar the case of three zero signs. Signs are -1, 0 or +1.
template <class S>
int secondStage(S& s, P p1, P q1, P r1, P p2, P q2, P r2, int dp2, int dq2, int dr2)
{
    if (dp2 > 0) {
        if (dq2 > 0) return s.finish(p1, r1, q1, r2, p2, q2);
        if (dr2 > 0) return s.finish(p1, r1, q1, q2, r2, p2);
        return s.finish(p1, q1, r1, p2, q2, r2);
    }
    if (dp2 < 0) {
        if (dq2 < 0) return s.finish(p1, q1, r1, r2, p2, q2);
        if (dr2 < 0) return s.finish(p1, q1, r1, q2, r2, p2);
        return s.finish(p1, r1, q1, p2, q2, r2);
    }
    if (dq2 < 0) {
        if (dr2 >= 0) return s.finish(p1, r1, q1, q2, r2, p2);
        return s.finish(p1, q1, r1, p2, q2, r2);
    }
    if (dq2 > 0) {
        if (dr2 > 0) return s.finish(p1, r1, q1, p2, q2, r2);
        return s.finish(p1, q1, r1, q2, r2, p2);
    }
    if (dr2 > 0) return s.finish(p1, q1, r1, r2, p2, q2);
    if (dr2 < 0) return s.finish(p1, r1, q1, r2, p2, q2);
    return s.coplanar(p1, q1, r1, p2, q2, r2);
}

// Plane-side rejections and stage A (the same table read with the first
// triangle's signs). Fills s.N1 and s.N2 (in double: the segment variant builds
// its end points with them).
template <class S>
int orientationTest(S& s, P p1, P q1, P r1, P p2, P q2, P r2)
{
    double e[3], f[3];
    sub(e, p2, r2);
    sub(f, q2, r2);
    const PlaneSide second(e, f, p2, q2, r2);  // (x - r2) . ((p2 - r2) x (q2 - r2))
    for (int k = 0; k < 3; ++k) s.N2[k] = second.normal[k];
    int d1[3];
    second.sides(p1, q1, r1, r2, d1);
    const int dp1 = d1[0], dq1 = d1[1], dr1 = d1[2];
    if (dp1 * dq1 > 0 && dp1 * dr1 > 0) return 0;

    sub(e, q1, p1);
    sub(f, r1, p1);
    const PlaneSide first(e, f, p1, q1, r1);  // (x - r1) . ((q1 - p1) x (r1 - p1))
    for (int k = 0; k < 3; ++k) s.N1[k] = first.normal[k];
    int d2[3];
    first.sides(p2, q2, r2, r1, d2);
    const int dp2 = d2[0], dq2 = d2[1], dr2 = d2[2];
    if (dp2 * dq2 > 0 && dp2 * dr2 > 0) return 0;

    if (dp1 > 0) {
        if (dq1 > 0) return secondStage(s, r1, p1, q1, p2, r2, q2, dp2, dr2, dq2);
        if (dr1 > 0) return secondStage(s, q1, r1, p1, p2, r2, q2, dp2, dr2, dq2);
        return secondStage(s, p1, q1, r1, p2, q2, r2, dp2, dq2, dr2);
    }
    if (dp1 < 0) {
        if (dq1 < 0) return secondStage(s, r1, p1, q1, p2, q2, r2, dp2, dq2, dr2);
        if (dr1 < 0) return secondStage(s, q1, r1, p1, p2, q2, r2, dp2, dq2, dr2);
        return secondStage(s, p1, q1, r1, p2, r2, q2, dp2, dr2, dq2);
    }
    if (dq1 < 0) {
        if (dr1 >= 0) return secondStage(s, q1, r1, p1, p2, r2, q2, dp2, dr2, dq2);
        return secondStage(s, p1, q1, r1, p2, q2, r2, dp2, dq2, dr2);
    }
    if (dq1 > 0) {
        if (dr1 > 0) return secondStage(s, p1, q1, r1, p2, r2, q2, dp2, dr2, dq2);
        return secondStage(s, q1, r1, p1, p2, q2, r2, dp2, dq2, dr2);
    }
    if (dr1 > 0) return secondStage(s, r1, p1, q1, p2, q2, r2, dp2, dq2, dr2);
    if (dr1 < 0) return secondStage(s, r1, p1, q1, p2, r2, q2, dp2, dr2, dq2);
    return s.coplanar(p1, q1, r1, p2, q2, r2);
}

// Final stage of the overlap test: do the intervals that the triangles cut on
// the planes' common line overlap (touching ends count)?
struct OverlapStage {
    double N1[3], N2[3];

    int finish(P p1, P q1, P r1, P p2, P q2, P r2) const
    {
        // (q2 - q1) . ((p2 - q1) x (p1 - q1)), then (r2 - p1) . ((p2 - p1) x (r1 - p1)).
        if (orient3d_sign(q2, p2, p1, q1) > 0) return 0;
        if (orient3d_sign(r2, p2, r1, p1) > 0) return 0;
        return 1;
    }
    int coplanar(P p1, P q1, P r1, P p2, P q2, P r2) const
    {
        return coplanar_triangles_overlap(p1, q1, r1, p2, q2, r2, N1);
    }
};

// Final stage of the segment variant: the later of the two interval starts and
// the earlier of the two ends on the planes' common line.
struct SegmentStage {
    double N1[3], N2[3];
    int* coplanarFlag;
    double* source;
    double* target;

    // p + alpha (x - p) with alpha = num / den kept on the edge: a contact
    // within rounding error can make the quotient undefined or push it past an
    // end, while the signs already proved that the edge reaches the plane.
    static void onEdge(P p, P x, double num, double den, double out[3])
    {
        double alpha = num / den;
        if (!std::isfinite(alpha)) alpha = 0.0;
        alpha = std::clamp(alpha, 0.0, 1.0);
        for (int i = 0; i < 3; ++i) out[i] = p[i] - alpha * (p[i] - x[i]);
    }
    // Where the first triangle's edge p1 -> x meets the second plane.
    void onFirst(P p1, P p2, P x, double out[3]) const
    {
        double v1[3], w[3];
        sub(v1, p1, p2);
        sub(w, p1, x);
        onEdge(p1, x, dot(v1, N2), dot(w, N2), out);
    }
    // Where the second triangle's edge p2 -> y meets the first plane.
    void onSecond(P p1, P p2, P y, double out[3]) const
    {
        double v1[3], w[3];
        sub(v1, p2, p1);
        sub(w, p2, y);
        onEdge(p2, y, dot(v1, N1), dot(w, N1), out);
    }

    int finish(P p1, P q1, P r1, P p2, P q2, P r2) const
    {
        // With v = p2 - p1: A = v . ((q1 - p1) x (r2 - p1)), B = v . ((r1 - p1) x
        // (r2 - p1)), C = v . ((r1 - p1) x (q2 - p1)), D = v . ((q1 - p1) x (q2 - p1)).
        if (orient3d_sign(p2, q1, r2, p1) > 0) {
            if (orient3d_sign(p2, r1, r2, p1) > 0) return 0;
            if (orient3d_sign(p2, r1, q2, p1) > 0) {
                onFirst(p1, p2, r1, source);
                onSecond(p1, p2, r2, target);
            } else {
                onSecond(p1, p2, q2, source);
                onSecond(p1, p2, r2, target);
            }
            return 1;
        }
        if (orient3d_sign(p2, q1, q2, p1) < 0) return 0;
        if (orient3d_sign(p2, r1, q2, p1) >= 0) {
            onFirst(p1, p2, r1, source);
            onFirst(p1, p2, q1, target);
        } else {
            onSecond(p1, p2, q2, source);
            onFirst(p1, p2, q1, target);
        }
        return 1;
    }
    int coplanar(P p1, P q1, P r1, P p2, P q2, P r2) const
    {
        *coplanarFlag = 1;
        return coplanar_triangles_overlap(p1, q1, r1, p2, q2, r2, N1);
    }
};

// ---- degenerate input: a triangle of zero area is tested as the segment or
// the point it covers, exactly, in space.

// Whether three points lie on one line (every coordinate projection collinear).
bool collinear(P a, P b, P c)
{
    return orient2d_sign(a, b, c, 0, 1) == 0 && orient2d_sign(a, b, c, 1, 2) == 0 &&
           orient2d_sign(a, b, c, 2, 0) == 0;
}

// A coordinate plane on which the triangle projects with non-zero area, as
// (u, v) and the orientation there; false for a triangle of zero area.
bool faithfulProjection(P a, P b, P c, int& iu, int& iv, int& orientation)
{
    static const int planes[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    for (const auto& pl : planes) {
        orientation = orient2d_sign(a, b, c, pl[0], pl[1]);
        if (orientation != 0) {
            iu = pl[0];
            iv = pl[1];
            return true;
        }
    }
    return false;
}

bool between(double x, double a, double b) { return (a <= x && x <= b) || (b <= x && x <= a); }

// x on the closed segment a-b, given that the three points are collinear.
bool onCollinearSegment(P x, P a, P b)
{
    return between(x[0], a[0], b[0]) && between(x[1], a[1], b[1]) && between(x[2], a[2], b[2]);
}

// Closed segments a-b and c-d in the coordinate plane (u, v).
bool segmentsMeet2d(P a, P b, P c, P d, int iu, int iv)
{
    const int d1 = orient2d_sign(a, b, c, iu, iv), d2 = orient2d_sign(a, b, d, iu, iv);
    const int d3 = orient2d_sign(c, d, a, iu, iv), d4 = orient2d_sign(c, d, b, iu, iv);
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    auto on = [&](P x, P s0, P s1) { return between(x[iu], s0[iu], s1[iu]) && between(x[iv], s0[iv], s1[iv]); };
    return (d1 == 0 && on(c, a, b)) || (d2 == 0 && on(d, a, b)) || (d3 == 0 && on(a, c, d)) ||
           (d4 == 0 && on(b, c, d));
}

// x in the closed triangle a, b, c (of orientation `o`, non-zero, in (u, v)).
bool insideTriangle2d(P x, P a, P b, P c, int iu, int iv, int o)
{
    return orient2d_sign(a, b, x, iu, iv) * o >= 0 && orient2d_sign(b, c, x, iu, iv) * o >= 0 &&
           orient2d_sign(c, a, x, iu, iv) * o >= 0;
}

// The closed segment s0-s1 (distinct points) and the closed triangle a, b, c
// (non-zero area).
bool segmentMeetsTriangle(P s0, P s1, P a, P b, P c)
{
    const int o0 = orient3d_sign(s0, a, b, c), o1 = orient3d_sign(s1, a, b, c);
    if (o0 * o1 > 0) return false;
    if (o0 == 0 && o1 == 0) {
        int iu = 0, iv = 1, o = 0;
        faithfulProjection(a, b, c, iu, iv, o);
        return insideTriangle2d(s0, a, b, c, iu, iv, o) || insideTriangle2d(s1, a, b, c, iu, iv, o) ||
               segmentsMeet2d(s0, s1, a, b, iu, iv) || segmentsMeet2d(s0, s1, b, c, iu, iv) ||
               segmentsMeet2d(s0, s1, c, a, iu, iv);
    }
    // The segment's line meets the plane in one point of the segment: inside the
    // closed triangle when the line does not pass two edges on opposite sides.
    const int e0 = orient3d_sign(s0, s1, a, b), e1 = orient3d_sign(s0, s1, b, c), e2 = orient3d_sign(s0, s1, c, a);
    return !((e0 > 0 || e1 > 0 || e2 > 0) && (e0 < 0 || e1 < 0 || e2 < 0));
}

// The closed segments a-b and c-d (each of distinct points).
bool segmentsMeet(P a, P b, P c, P d)
{
    if (orient3d_sign(a, b, c, d) != 0) return false;
    const bool cOn = collinear(a, b, c), dOn = collinear(a, b, d);
    if (cOn && dOn) {
        // One line: overlap of the intervals along an axis the line is not
        // perpendicular to.
        const int k = a[0] != b[0] ? 0 : (a[1] != b[1] ? 1 : 2);
        const double lo1 = std::min(a[k], b[k]), hi1 = std::max(a[k], b[k]);
        const double lo2 = std::min(c[k], d[k]), hi2 = std::max(c[k], d[k]);
        return lo1 <= hi2 && lo2 <= hi1;
    }
    int iu = 0, iv = 1, o = 0;
    faithfulProjection(a, b, cOn ? d : c, iu, iv, o);
    return segmentsMeet2d(a, b, c, d, iu, iv);
}

// A triangle reduced to what it covers: itself, a segment or a point.
struct Simplex {
    int dim;  // 2, 1 or 0
    P v[3];
};

Simplex reduce(P a, P b, P c)
{
    int iu, iv, o;
    if (faithfulProjection(a, b, c, iu, iv, o)) return {2, {a, b, c}};
    // Collinear: the two points farthest apart along an axis where they differ.
    for (int k = 0; k < 3; ++k) {
        P lo = a, hi = a;
        for (P x : {b, c}) {
            if (x[k] < lo[k]) lo = x;
            if (x[k] > hi[k]) hi = x;
        }
        if (lo[k] != hi[k]) return {1, {lo, hi, hi}};
    }
    return {0, {a, a, a}};
}

bool samePoint(P a, P b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

bool pointInTriangle(P x, P a, P b, P c)
{
    if (orient3d_sign(x, a, b, c) != 0) return false;
    int iu = 0, iv = 1, o = 0;
    faithfulProjection(a, b, c, iu, iv, o);
    return insideTriangle2d(x, a, b, c, iu, iv, o);
}

// At least one of the two is not a triangle of non-zero area.
int degenerateOverlap(const Simplex& s, const Simplex& t)
{
    if (s.dim < t.dim) return degenerateOverlap(t, s);
    switch (s.dim * 3 + t.dim) {
    case 2 * 3 + 1:
        return segmentMeetsTriangle(t.v[0], t.v[1], s.v[0], s.v[1], s.v[2]) ? 1 : 0;
    case 2 * 3 + 0:
        return pointInTriangle(t.v[0], s.v[0], s.v[1], s.v[2]) ? 1 : 0;
    case 1 * 3 + 1:
        return segmentsMeet(s.v[0], s.v[1], t.v[0], t.v[1]) ? 1 : 0;
    case 1 * 3 + 0:
        return collinear(s.v[0], s.v[1], t.v[0]) && onCollinearSegment(t.v[0], s.v[0], s.v[1]) ? 1 : 0;
    default:
        return samePoint(s.v[0], t.v[0]) ? 1 : 0;
    }
}

}  // namespace

int triangles_overlap(const point& p1, const point& q1, const point& r1, const point& p2, const point& q2,
                      const point& r2)
{
    const double a[3] = {p1[0], p1[1], p1[2]}, b[3] = {q1[0], q1[1], q1[2]}, c[3] = {r1[0], r1[1], r1[2]};
    const double d[3] = {p2[0], p2[1], p2[2]}, e[3] = {q2[0], q2[1], q2[2]}, f[3] = {r2[0], r2[1], r2[2]};
    return triangles_overlap_3d(a, b, c, d, e, f);
}

int triangles_overlap_3d(const double p1[3], const double q1[3], const double r1[3], const double p2[3],
                         const double q2[3], const double r2[3])
{
    OverlapStage s;
    return orientationTest(s, p1, q1, r1, p2, q2, r2);
}

int coplanar_triangles_overlap(const double p1[3], const double q1[3], const double r1[3], const double p2[3],
                               const double q2[3], const double r2[3], const double normal[3])
{
    const double ax = std::fabs(normal[0]), ay = std::fabs(normal[1]), az = std::fabs(normal[2]);
    // (u, v) and whether the triangles are passed as (q, p, r).
    int iu = 0, iv = 1;
    bool swapped = false;
    if (ax > az && ax >= ay) {
        iu = 2;
        iv = 1;
        swapped = true;
    } else if (ay > az && ay >= ax) {
        iu = 0;
        iv = 2;
        swapped = true;
    }
    // A normal rounded from a nearly degenerate triangle may favour a plane on
    // which the triangle has no area: take one where it has. A triangle of zero
    // area, or a second triangle that keeps none where the first has some (it is
    // degenerate, or the two are not in one plane after all), is tested in space
    // as what it covers.
    if (orient2d_sign(p1, q1, r1, iu, iv) == 0) {
        int o = 0;
        if (!faithfulProjection(p1, q1, r1, iu, iv, o))
            return degenerateOverlap(reduce(p1, q1, r1), reduce(p2, q2, r2));
        swapped = false;
    }
    if (orient2d_sign(p2, q2, r2, iu, iv) == 0) return degenerateOverlap(reduce(p1, q1, r1), reduce(p2, q2, r2));

    double P1[2], Q1[2], R1[2], P2[2], Q2[2], R2[2];
    auto project = [&](P a, double out[2]) {
        out[0] = a[iu];
        out[1] = a[iv];
    };
    project(swapped ? q1 : p1, P1);
    project(swapped ? p1 : q1, Q1);
    project(r1, R1);
    project(swapped ? q2 : p2, P2);
    project(swapped ? p2 : q2, Q2);
    project(r2, R2);
    return triangles_overlap_2d(P1, Q1, R1, P2, Q2, R2);
}

int triangles_overlap_2d(const double p1[2], const double q1[2], const double r1[2], const double p2[2],
                         const double q2[2], const double r2[2])
{
    const bool cw1 = orient2d(p1, q1, r1) < 0;
    const bool cw2 = orient2d(p2, q2, r2) < 0;
    return ccw_triangles_overlap_2d(p1, cw1 ? r1 : q1, cw1 ? q1 : r1, p2, cw2 ? r2 : q2, cw2 ? q2 : r2);
}

int ccw_triangles_overlap_2d(const double p1[2], const double q1[2], const double r1[2], const double p2[2],
                             const double q2[2], const double r2[2])
{
    if (orient2d(p2, q2, p1) >= 0) {
        if (orient2d(q2, r2, p1) >= 0) {
            if (orient2d(r2, p2, p1) >= 0) return 1;
            return edgeRegionTest(p1, q1, r1, p2, q2, r2);
        }
        if (orient2d(r2, p2, p1) >= 0) return edgeRegionTest(p1, q1, r1, r2, p2, q2);
        return vertexRegionTest(p1, q1, r1, p2, q2, r2);
    }
    if (orient2d(q2, r2, p1) >= 0) {
        if (orient2d(r2, p2, p1) >= 0) return edgeRegionTest(p1, q1, r1, q2, r2, p2);
        return vertexRegionTest(p1, q1, r1, q2, r2, p2);
    }
    return vertexRegionTest(p1, q1, r1, r2, p2, q2);
}

int segment_triangle_overlap(const double s0[3], const double s1[3], const double a[3], const double b[3],
                             const double c[3])
{
    return segment_triangle_overlap(s0, s1, a, b, c, orient3d_sign(s0, a, b, c), orient3d_sign(s1, a, b, c));
}

int segment_triangle_overlap(const double s0[3], const double s1[3], const double a[3], const double b[3],
                             const double c[3], int o0, int o1)
{
    if (o0 * o1 > 0) return 0;
    if (o0 == 0 && o1 == 0) {
        // In the triangle's plane: in 2D on a plane where the triangle has area;
        // a triangle of zero area or a segment of zero length: the general test.
        int iu = 0, iv = 1, o = 0;
        if (samePoint(s0, s1) || !faithfulProjection(a, b, c, iu, iv, o))
            return triangles_overlap_3d(a, b, c, s0, s1, s1);
        return insideTriangle2d(s0, a, b, c, iu, iv, o) || insideTriangle2d(s1, a, b, c, iu, iv, o) ||
                       segmentsMeet2d(s0, s1, a, b, iu, iv) || segmentsMeet2d(s0, s1, b, c, iu, iv) ||
                       segmentsMeet2d(s0, s1, c, a, iu, iv)
                   ? 1
                   : 0;
    }
    const int e0 = orient3d_sign(s0, s1, a, b), e1 = orient3d_sign(s0, s1, b, c), e2 = orient3d_sign(s0, s1, c, a);
    return (e0 > 0 || e1 > 0 || e2 > 0) && (e0 < 0 || e1 < 0 || e2 < 0) ? 0 : 1;
}

int triangles_intersection_3d(const double p1[3], const double q1[3], const double r1[3], const double p2[3],
                              const double q2[3], const double r2[3], int& coplanar, double source[3],
                              double target[3])
{
    SegmentStage s;
    s.coplanarFlag = &coplanar;
    s.source = source;
    s.target = target;
    return orientationTest(s, p1, q1, r1, p2, q2, r2);
}

}  // namespace meshkernel
