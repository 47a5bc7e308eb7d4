// Orientation-predicate triangle/triangle tests. Every quantity is computed in
// double in the order written; signs are compared with exactly 0.0.
#include "intersectors/triangle_triangle.h"

namespace meshkernel {

namespace {

using P = const double*;

inline void sub(double r[3], P a, P b)
{
    r[0] = a[0] - b[0];
    r[1] = a[1] - b[1];
    r[2] = a[2] - b[2];
}

inline void cross(double r[3], P a, P b)
{
    r[0] = a[1] * b[2] - a[2] * b[1];
    r[1] = a[2] * b[0] - a[0] * b[2];
    r[2] = a[0] * b[1] - a[1] * b[0];
}

inline double dot(P a, P b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Orientation of three 2D points: positive when a, b, c turn counter-clockwise.
inline double orient2d(P a, P b, P c) { return (a[0] - c[0]) * (b[1] - c[1]) - (a[1] - c[1]) * (b[0] - c[0]); }

// p1 lies outside two edge lines of the second triangle (near its vertex r2).
int vertexRegionTest(P p1, P q1, P r1, P p2, P q2, P r2)
{
    if (orient2d(r2, p2, q1) >= 0.0) {
        if (orient2d(r2, q2, q1) <= 0.0) {
            if (orient2d(p1, p2, q1) > 0.0) return orient2d(p1, q2, q1) <= 0.0 ? 1 : 0;
            if (orient2d(p1, p2, r1) >= 0.0) return orient2d(q1, r1, p2) >= 0.0 ? 1 : 0;
            return 0;
        }
        if (orient2d(p1, q2, q1) <= 0.0) {
            if (orient2d(r2, q2, r1) <= 0.0) return orient2d(q1, r1, q2) >= 0.0 ? 1 : 0;
            return 0;
        }
        return 0;
    }
    if (orient2d(r2, p2, r1) >= 0.0) {
        if (orient2d(q1, r1, r2) >= 0.0) return orient2d(p1, p2, r1) >= 0.0 ? 1 : 0;
        if (orient2d(q1, r1, q2) >= 0.0) return orient2d(r2, r1, q2) >= 0.0 ? 1 : 0;
        return 0;
    }
    return 0;
}

// p1 lies outside exactly one edge line of the second triangle (r2 p2).
int edgeRegionTest(P p1, P q1, P r1, P p2, P q2, P r2)
{
    if (orient2d(r2, p2, q1) >= 0.0) {
        if (orient2d(p1, p2, q1) >= 0.0) return orient2d(p1, q1, r2) >= 0.0 ? 1 : 0;
        if (orient2d(q1, r1, p2) >= 0.0) return orient2d(r1, p1, p2) >= 0.0 ? 1 : 0;
        return 0;
    }
    if (orient2d(r2, p2, r1) >= 0.0) {
        if (orient2d(p1, p2, r1) >= 0.0) {
            if (orient2d(p1, r1, r2) >= 0.0) return 1;
            return orient2d(q1, r1, r2) >= 0.0 ? 1 : 0;
        }
        return 0;
    }
    return 0;
}

// Stage B: the second triangle is rotated so that p2 lies alone on its side of
// the first plane (or on it); the first triangle's q1 and r1 are exchanged where
// that keeps the pair consistently oriented. S::finish decides the general case,
// S::coplanar the case of three zero signs.
template <class S>
int secondStage(S& s, P p1, P q1, P r1, P p2, P q2, P r2, double dp2, double dq2, double dr2)
{
    if (dp2 > 0.0) {
        if (dq2 > 0.0) return s.finish(p1, r1, q1, r2, p2, q2);
        if (dr2 > 0.0) return s.finish(p1, r1, q1, q2, r2, p2);
        return s.finish(p1, q1, r1, p2, q2, r2);
    }
    if (dp2 < 0.0) {
        if (dq2 < 0.0) return s.finish(p1, q1, r1, r2, p2, q2);
        if (dr2 < 0.0) return s.finish(p1, q1, r1, q2, r2, p2);
        return s.finish(p1, r1, q1, p2, q2, r2);
    }
    if (dq2 < 0.0) {
        if (dr2 >= 0.0) return s.finish(p1, r1, q1, q2, r2, p2);
        return s.finish(p1, q1, r1, p2, q2, r2);
    }
    if (dq2 > 0.0) {
        if (dr2 > 0.0) return s.finish(p1, r1, q1, p2, q2, r2);
        return s.finish(p1, q1, r1, q2, r2, p2);
    }
    if (dr2 > 0.0) return s.finish(p1, q1, r1, r2, p2, q2);
    if (dr2 < 0.0) return s.finish(p1, r1, q1, r2, p2, q2);
    return s.coplanar(p1, q1, r1, p2, q2, r2);
}

// Plane-side rejections and stage A (the same table read with the first
// triangle's signs). Fills s.N1 and s.N2.
template <class S>
int orientationTest(S& s, P p1, P q1, P r1, P p2, P q2, P r2)
{
    double v1[3], v2[3];
    sub(v1, p2, r2);
    sub(v2, q2, r2);
    cross(s.N2, v1, v2);
    sub(v1, p1, r2);
    const double dp1 = dot(v1, s.N2);
    sub(v1, q1, r2);
    const double dq1 = dot(v1, s.N2);
    sub(v1, r1, r2);
    const double dr1 = dot(v1, s.N2);
    if (dp1 * dq1 > 0.0 && dp1 * dr1 > 0.0) return 0;

    sub(v1, q1, p1);
    sub(v2, r1, p1);
    cross(s.N1, v1, v2);
    sub(v1, p2, r1);
    const double dp2 = dot(v1, s.N1);
    sub(v1, q2, r1);
    const double dq2 = dot(v1, s.N1);
    sub(v1, r2, r1);
    const double dr2 = dot(v1, s.N1);
    if (dp2 * dq2 > 0.0 && dp2 * dr2 > 0.0) return 0;

    if (dp1 > 0.0) {
        if (dq1 > 0.0) return secondStage(s, r1, p1, q1, p2, r2, q2, dp2, dr2, dq2);
        if (dr1 > 0.0) return secondStage(s, q1, r1, p1, p2, r2, q2, dp2, dr2, dq2);
        return secondStage(s, p1, q1, r1, p2, q2, r2, dp2, dq2, dr2);
    }
    if (dp1 < 0.0) {
        if (dq1 < 0.0) return secondStage(s, r1, p1, q1, p2, q2, r2, dp2, dq2, dr2);
        if (dr1 < 0.0) return secondStage(s, q1, r1, p1, p2, q2, r2, dp2, dq2, dr2);
        return secondStage(s, p1, q1, r1, p2, r2, q2, dp2, dr2, dq2);
    }
    if (dq1 < 0.0) {
        if (dr1 >= 0.0) return secondStage(s, q1, r1, p1, p2, r2, q2, dp2, dr2, dq2);
        return secondStage(s, p1, q1, r1, p2, q2, r2, dp2, dq2, dr2);
    }
    if (dq1 > 0.0) {
        if (dr1 > 0.0) return secondStage(s, p1, q1, r1, p2, r2, q2, dp2, dr2, dq2);
        return secondStage(s, q1, r1, p1, p2, q2, r2, dp2, dq2, dr2);
    }
    if (dr1 > 0.0) return secondStage(s, r1, p1, q1, p2, q2, r2, dp2, dq2, dr2);
    if (dr1 < 0.0) return secondStage(s, r1, p1, q1, p2, r2, q2, dp2, dr2, dq2);
    return s.coplanar(p1, q1, r1, p2, q2, r2);
}

// Final stage of the overlap test: do the intervals that the triangles cut on
// the planes' common line overlap (touching ends count)?
struct OverlapStage {
    double N1[3], N2[3];

    int finish(P p1, P q1, P r1, P p2, P q2, P r2) const
    {
        double v1[3], v2[3], n[3];
        sub(v1, p2, q1);
        sub(v2, p1, q1);
        cross(n, v1, v2);
        sub(v1, q2, q1);
        if (dot(v1, n) > 0.0) return 0;
        sub(v1, p2, p1);
        sub(v2, r1, p1);
        cross(n, v1, v2);
        sub(v1, r2, p1);
        if (dot(v1, n) > 0.0) return 0;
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

    // Where the first triangle's edge p1 -> x meets the second plane.
    void onFirst(P p1, P p2, P x, double out[3]) const
    {
        double v1[3], w[3];
        sub(v1, p1, p2);
        sub(w, p1, x);
        const double alpha = dot(v1, N2) / dot(w, N2);
        for (int i = 0; i < 3; ++i) out[i] = p1[i] - alpha * w[i];
    }
    // Where the second triangle's edge p2 -> y meets the first plane.
    void onSecond(P p1, P p2, P y, double out[3]) const
    {
        double v1[3], w[3];
        sub(v1, p2, p1);
        sub(w, p2, y);
        const double alpha = dot(v1, N1) / dot(w, N1);
        for (int i = 0; i < 3; ++i) out[i] = p2[i] - alpha * w[i];
    }

    int finish(P p1, P q1, P r1, P p2, P q2, P r2) const
    {
        double v[3], v1[3], v2[3], n[3];
        sub(v, p2, p1);
        sub(v1, q1, p1);
        sub(v2, r2, p1);
        cross(n, v1, v2);
        if (dot(v, n) > 0.0) {
            sub(v1, r1, p1);
            cross(n, v1, v2);
            if (dot(v, n) > 0.0) return 0;
            sub(v2, q2, p1);
            cross(n, v1, v2);
            if (dot(v, n) > 0.0) {
                onFirst(p1, p2, r1, source);
                onSecond(p1, p2, r2, target);
            } else {
                onSecond(p1, p2, q2, source);
                onSecond(p1, p2, r2, target);
            }
            return 1;
        }
        sub(v2, q2, p1);
        cross(n, v1, v2);
        if (dot(v, n) < 0.0) return 0;
        sub(v1, r1, p1);
        cross(n, v1, v2);
        if (dot(v, n) >= 0.0) {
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
    const double ax = normal[0] < 0.0 ? -normal[0] : normal[0];
    const double ay = normal[1] < 0.0 ? -normal[1] : normal[1];
    const double az = normal[2] < 0.0 ? -normal[2] : normal[2];
    double P1[2], Q1[2], R1[2], P2[2], Q2[2], R2[2];
    auto project = [](P a, int u, int v, double out[2]) {
        out[0] = a[u];
        out[1] = a[v];
    };
    if (ax > az && ax >= ay) {
        project(q1, 2, 1, P1);
        project(p1, 2, 1, Q1);
        project(r1, 2, 1, R1);
        project(q2, 2, 1, P2);
        project(p2, 2, 1, Q2);
        project(r2, 2, 1, R2);
    } else if (ay > az && ay >= ax) {
        project(q1, 0, 2, P1);
        project(p1, 0, 2, Q1);
        project(r1, 0, 2, R1);
        project(q2, 0, 2, P2);
        project(p2, 0, 2, Q2);
        project(r2, 0, 2, R2);
    } else {
        project(p1, 0, 1, P1);
        project(q1, 0, 1, Q1);
        project(r1, 0, 1, R1);
        project(p2, 0, 1, P2);
        project(q2, 0, 1, Q2);
        project(r2, 0, 1, R2);
    }
    return triangles_overlap_2d(P1, Q1, R1, P2, Q2, R2);
}

int triangles_overlap_2d(const double p1[2], const double q1[2], const double r1[2], const double p2[2],
                         const double q2[2], const double r2[2])
{
    const bool cw1 = orient2d(p1, q1, r1) < 0.0;
    const bool cw2 = orient2d(p2, q2, r2) < 0.0;
    return ccw_triangles_overlap_2d(p1, cw1 ? r1 : q1, cw1 ? q1 : r1, p2, cw2 ? r2 : q2, cw2 ? q2 : r2);
}

int ccw_triangles_overlap_2d(const double p1[2], const double q1[2], const double r1[2], const double p2[2],
                             const double q2[2], const double r2[2])
{
    if (orient2d(p2, q2, p1) >= 0.0) {
        if (orient2d(q2, r2, p1) >= 0.0) {
            if (orient2d(r2, p2, p1) >= 0.0) return 1;
            return edgeRegionTest(p1, q1, r1, p2, q2, r2);
        }
        if (orient2d(r2, p2, p1) >= 0.0) return edgeRegionTest(p1, q1, r1, r2, p2, q2);
        return vertexRegionTest(p1, q1, r1, p2, q2, r2);
    }
    if (orient2d(q2, r2, p1) >= 0.0) {
        if (orient2d(r2, p2, p1) >= 0.0) return edgeRegionTest(p1, q1, r1, q2, r2, p2);
        return vertexRegionTest(p1, q1, r1, q2, r2, p2);
    }
    return vertexRegionTest(p1, q1, r1, r2, p2, q2);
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
