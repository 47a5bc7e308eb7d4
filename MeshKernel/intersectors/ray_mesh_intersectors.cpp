// Primitive intersection tests. Every acceptance test is written so that a NaN
// (from non-finite inputs) fails it.
#include "intersectors/ray_mesh_intersectors.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "intersectors/exact_predicates.h"
#include "intersectors/triangle_triangle.h"

namespace meshkernel {

namespace {

dvec3 toDouble(const point& p) { return dvec3(double(p[0]), double(p[1]), double(p[2])); }


}  // namespace

bool rayTriangleIntersect(const point& origin, const point& direction, const point& p0, const point& p1,
                          const point& p2, double& t, double& u, double& v)
{
    const dvec3 o = toDouble(origin), d = toDouble(direction), a = toDouble(p0);
    const dvec3 e1 = toDouble(p1) - a, e2 = toDouble(p2) - a;
    const dvec3 pvec = cross(d, e2);
    const double det = dot(e1, pvec);
    if (!(std::fabs(det) >= 1e-4)) return false;
    const dvec3 tvec = o - a;
    u = dot(tvec, pvec) / det;
    if (!(u >= -1e-4 && u <= 1.0001)) return false;
    const dvec3 qvec = cross(tvec, e1);
    v = dot(d, qvec) / det;
    if (!(v >= -1e-4 && u + v <= 1.0001)) return false;
    t = dot(e2, qvec) / det;
    return std::isfinite(t);
}

bool rayTriangleIntersectCulled(const point& origin, const point& direction, const point& p0, const point& p1,
                                const point& p2, double& t, double& u, double& v)
{
    const dvec3 o = toDouble(origin), d = toDouble(direction), a = toDouble(p0);
    const dvec3 e1 = toDouble(p1) - a, e2 = toDouble(p2) - a;
    const dvec3 pvec = cross(d, e2);
    const double det = dot(e1, pvec);
    if (!(det >= 1e-4)) return false;
    const dvec3 tvec = o - a;
    const double uu = dot(tvec, pvec);
    if (!(uu >= 0.0 && uu <= det)) return false;
    const dvec3 qvec = cross(tvec, e1);
    const double vv = dot(d, qvec);
    if (!(vv >= 0.0 && uu + vv <= det)) return false;
    t = dot(e2, qvec) / det;
    u = uu / det;
    v = vv / det;
    return std::isfinite(t);
}

bool rayPlaneIntersect(const point& planePoint, const point& planeNormal, const point& rayOrigin,
                       const point& rayDirection, point& hitPoint)
{
    const float f = dot(rayDirection, planeNormal);
    if (!(f > 1e-6f)) return false;
    const float t = dot(planePoint - rayOrigin, planeNormal) / f;
    if (!std::isfinite(t)) return false;
    hitPoint = rayOrigin + rayDirection * t;
    return true;
}

bool raySphereIntersect(const point& direction, const point& origin, const point& center, const float& radius,
                        point& hitPoint)
{
    const point L = center - origin;
    const float tca = dot(L, direction);
    const float r2 = radius * radius;
    const float l2 = dot(L, L);
    // A sphere behind the origin is missed, unless the origin lies inside it.
    if (!(tca >= 0.0f) && !(l2 <= r2)) return false;
    const float d2 = l2 - tca * tca;
    if (!(d2 <= r2)) return false;
    const float thc = std::sqrt(r2 - d2);
    const float t0 = tca - thc, t1 = tca + thc;
    float t = std::min(t0, t1);
    if (t < 0.0f) t = std::max(t0, t1);
    if (!(t >= 0.0f) || !std::isfinite(t)) return false;
    hitPoint = origin + direction * t;
    return true;
}

bool raySegmentNearHit(const point& a, const point& b, const point& rayOrigin, const point& rayDirection,
                       point& hitPoint, float tolerance)
{
    const point s = b - a;
    const point c = cross(s, rayDirection);
    const float clen = len(c);
    if (!(clen >= 1e-6f)) return false;  // parallel
    const point w = rayOrigin - a;
    if (!(std::fabs(dot(w, c) / clen) <= tolerance)) return false;  // the lines pass too far apart
    const point sh = normalized(s);
    const point dh = normalized(rayDirection);
    if (!(std::fabs(c[0]) > 1e-6f || std::fabs(c[1]) > 1e-6f || std::fabs(c[2]) > 1e-6f)) return false;
    const float k = dot(dh, sh);
    if (!(std::fabs(k) > 1e-6f) || k == 1.0f || k == -1.0f) return false;
    // Distance from a, along the segment, of the point of its line closest to the
    // ray's line.
    const float u = (dot(dh, w) - dot(sh, w) / k) / (k - 1.0f / k);
    if (!(u + tolerance >= 0.0f && u - tolerance <= len(s))) return false;
    hitPoint = a + sh * u;
    return true;
}

float distanceToSpan(const point& a, const point& b, const point& p)
{
    const point n = cross(a, b);
    const float l = len(n);
    if (!(l >= 1e-6f)) return -1.0f;
    return std::fabs(dot(p, n) / l);
}

float lineLineDistance(const point& A, const point& B, const point& C, const point& D)
{
    const point n = cross(B - A, D - C);
    const float l = len(n);
    if (!(l >= 1e-6f)) return -1.0f;
    return std::fabs(dot(A - C, n) / l);
}

int intersectPlanes(const point& N1, const point& p1, const point& N2, const point& p2, point& linePoint,
                    point& lineDirection)
{
    const point u = cross(N1, N2);
    lineDirection = u;
    const float ax = std::fabs(u[0]), ay = std::fabs(u[1]), az = std::fabs(u[2]);
    if (!(ax + ay + az >= 1e-6f)) {
        if (p2 == p1) return 1;
        return dot(N1, normalized(p2 - p1)) == 0.0f ? 1 : 0;
    }
    const float d1 = -dot(N1, p1), d2 = -dot(N2, p2);
    const int axis = ax > ay ? (ax > az ? 0 : 2) : (ay > az ? 1 : 2);
    switch (axis) {
    case 0:
        linePoint = point(0.0f, (d2 * N1[2] - d1 * N2[2]) / u[0], (d1 * N2[1] - d2 * N1[1]) / u[0]);
        break;
    case 1:
        linePoint = point((d1 * N2[2] - d2 * N1[2]) / u[1], 0.0f, (d2 * N1[0] - d1 * N2[0]) / u[1]);
        break;
    default:
        linePoint = point((d2 * N1[1] - d1 * N2[1]) / u[2], (d1 * N2[0] - d2 * N1[0]) / u[2], 0.0f);
        break;
    }
    return 2;
}

bool pointNearTriangle(point T0, point T1, point T2, point P, float r)
{
    const point* T[3] = {&T0, &T1, &T2};
    for (int k = 0; k < 3; ++k) {
        const point& Ti = *T[k];
        const point& Tj = *T[(k + 1) % 3];
        const point e = Ti - Tj, w = Ti - P;
        // Closer than r to the edge's line, and inside the ball on the edge.
        if (len2(e) * r * r > len2(cross(e, w)) && dot(Ti - P, Tj - P) <= 0.0f) return true;
    }
    const point n = cross(T0 - T1, T0 - T2);
    // A degenerate triangle has no inside: only its edges count.
    if (!(len2(n) > 0.0f)) return false;
    const float c1 = dot(cross(T0 - T1, T0 - P), n);
    const float c2 = dot(cross(T1 - T2, T1 - P), n);
    const float c3 = dot(cross(T2 - T0, T2 - P), n);
    return (c1 >= 0.0f && c2 >= 0.0f && c3 >= 0.0f) || (c1 < 0.0f && c2 < 0.0f && c3 < 0.0f);
}

bool segmentTriangleIntersect(const point& T0, const point& T1, const point& T2, const point& n, const point& S0,
                              const point& S1, float tolerance)
{
    // S0 + s (S1 - S0) = T0 + a (T1 - T0) + b (T2 - T0), by Cramer's rule on the
    // columns e1, e2, -d.
    const point e1 = T1 - T0, e2 = T2 - T0, md = S0 - S1, r = S0 - T0;
    const float det = dot(e1, cross(e2, md));
    if (std::fabs(det) >= tolerance * 1e-6f) {
        const float a = dot(r, cross(e2, md)) / det;
        const float b = dot(e1, cross(r, md)) / det;
        const float s = dot(e1, cross(e2, r)) / det;
        return s >= 0.0f && s <= 1.0f && a >= 0.0f && a <= 1.0f && b >= 0.0f && a + b <= 1.0f;
    }
    // Parallel to the plane: only the ends are looked at.
    const float h0 = dot(n, S0 - T0), h1 = dot(n, S1 - T0);
    const float limit = tolerance * tolerance * len2(n);
    if (h0 * h0 <= limit || h1 * h1 <= limit)
        return pointNearTriangle(T0, T1, T2, S0, tolerance) || pointNearTriangle(T0, T1, T2, S1, tolerance);
    return false;
}

bool triangleTriangleIntersect(const point& A0, const point& A1, const point& A2, const point& nA, const point& B0,
                               const point& B1, const point& B2, float tolerance)
{
    const float d0 = dot(nA, B0 - A0), d1 = dot(nA, B1 - A0);
    if (d0 * d1 > 0.0f) {
        const float d2 = dot(nA, B2 - A0);
        if (d0 * d2 > 0.0f && d1 * d2 > 0.0f) return false;  // B strictly on one side of A's plane
    }
    if (segmentTriangleIntersect(A0, A1, A2, nA, B0, B1, tolerance) ||
        segmentTriangleIntersect(A0, A1, A2, nA, B1, B2, tolerance) ||
        segmentTriangleIntersect(A0, A1, A2, nA, B2, B0, tolerance))
        return true;
    point nB = cross(B1 - B0, B2 - B0);
    normalize(nB);
    return segmentTriangleIntersect(B0, B1, B2, nB, A0, A1, tolerance) ||
           segmentTriangleIntersect(B0, B1, B2, nB, A1, A2, tolerance) ||
           segmentTriangleIntersect(B0, B1, B2, nB, A2, A0, tolerance);
}

bool faceFaceIntersect(int a0, int a1, int a2, int b0, int b1, int b2, point A0, point A1, point A2, point nA,
                       point B0, point B1, point B2, float tolerance)
{
    // The decision is exact: the normal and the tolerance are not needed.
    (void)nA;
    (void)tolerance;
    // Brings the B vertex with index `idx` to the front of B; false if none has it.
    auto frontB = [&](int idx) {
        if (b0 == idx) return true;
        if (b1 == idx) {
            swapPointIndex(b0, B0, b1, B1);
            return true;
        }
        if (b2 == idx) {
            swapPointIndex(b0, B0, b2, B2);
            return true;
        }
        return false;
    };
    if (!frontB(a0)) {
        if (b0 == a1 || b1 == a1 || b2 == a1) {
            swapPointIndex(a0, A0, a1, A1);
            frontB(a0);
        } else if (b0 == a2 || b1 == a2 || b2 == a2) {
            swapPointIndex(a0, A0, a2, A2);
            frontB(a0);
        } else {
            return triangles_overlap(A0, A1, A2, B0, B1, B2) != 0;
        }
    }

    // Now a0 == b0: the shared vertex O.
    if ((a1 == b1 && a2 == b2) || (a1 == b2 && a2 == b1)) return false;  // the same face
    const dvec3 O = toDouble(A0);

    // A shared edge O-E, with P and Q the faces' third vertices: the faces meet
    // beyond the edge only when the four points lie in one plane with P and Q on
    // the same side of the edge (one face folded onto the other).
    const bool edge = a1 == b1 || a1 == b2 || a2 == b1 || a2 == b2;
    if (edge) {
        const bool eIsA1 = a1 == b1 || a1 == b2;
        const int ei = eIsA1 ? a1 : a2;
        const dvec3 E = toDouble(eIsA1 ? A1 : A2), Pt = toDouble(eIsA1 ? A2 : A1);
        const dvec3 Q = toDouble(b1 == ei ? B2 : B1);
        const double o[3] = {O[0], O[1], O[2]}, e[3] = {E[0], E[1], E[2]}, p[3] = {Pt[0], Pt[1], Pt[2]},
                     q[3] = {Q[0], Q[1], Q[2]};
        if (orient3d_sign(o, e, p, q) != 0) return false;
        for (const auto& pl : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 0}}) {
            const int sp = orient2d_sign(o, e, p, pl.first, pl.second);
            if (sp != 0) return sp == orient2d_sign(o, e, q, pl.first, pl.second);
        }
        return false;  // P on the edge's line: the face covers no more than the line
    }

    // Only O is shared: the faces meet elsewhere exactly when the edge of one
    // opposite O meets the other face.
    const double o[3] = {O[0], O[1], O[2]};
    const double pa1[3] = {A1[0], A1[1], A1[2]}, pa2[3] = {A2[0], A2[1], A2[2]};
    const double pb1[3] = {B1[0], B1[1], B1[2]}, pb2[3] = {B2[0], B2[1], B2[2]};
    // Quick rejection: a far edge strictly on one side of the other face's plane.
    double e[3], f[3];
    for (int k = 0; k < 3; ++k) {
        e[k] = pb1[k] - o[k];
        f[k] = pb2[k] - o[k];
    }
    // side(x, o) has the sign of orient3d(x, b1, b2, o), an even reordering of
    // orient3d(x, o, b1, b2).
    const PlaneSide planeB(e, f, pb1, pb2, o);
    const int a1Side = planeB.side(pa1, o), a2Side = planeB.side(pa2, o);
    for (int k = 0; k < 3; ++k) {
        e[k] = pa1[k] - o[k];
        f[k] = pa2[k] - o[k];
    }
    const PlaneSide planeA(e, f, pa1, pa2, o);
    const int b1Side = planeA.side(pb1, o), b2Side = planeA.side(pb2, o);
    return (a1Side * a2Side <= 0 && segment_triangle_overlap(pa1, pa2, o, pb1, pb2, a1Side, a2Side) != 0) ||
           (b1Side * b2Side <= 0 && segment_triangle_overlap(pb1, pb2, o, pa1, pa2, b1Side, b2Side) != 0);
}

void swapPointIndex(int& i, point& p, int& j, point& q)
{
    std::swap(p, q);
    std::swap(i, j);
}

}  // namespace meshkernel
