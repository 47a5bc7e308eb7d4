// Orientation signs that are always those of the exact determinants of the
// input coordinates (doubles taken as exact numbers).
//
// Each test first evaluates its determinant in double precision together with a
// bound on the rounding error of that evaluation; only when the determinant
// lies within the bound (the sign is uncertain) is it recomputed exactly, with
// floating-point expansions (sums of non-overlapping doubles). The bounds assume
// that no product underflows or overflows, which holds for coordinates between
// about 1e-90 and 1e90 in magnitude (every single-precision value widened to
// double, for instance). Coordinates that are not finite give sign 0.
//
// The functions are pure and safe on any thread; they allocate nothing.
#pragma once

#include <cmath>

namespace meshkernel {

namespace detail {
// The stages after the double filter; perm is the filter's permanent.
int orient3d_adaptive(const double a[3], const double b[3], const double c[3], const double d[3], double perm);
int orient2d_adaptive(const double a[2], const double b[2], const double c[2], double perm);
// Error bounds of the double evaluations (relative to the permanent).
constexpr double kUnitRoundoff = 1.0 / 9007199254740992.0;  // 2^-53
constexpr double kOrient3dBound = 8.0 * kUnitRoundoff;
constexpr double kOrient2dBound = 4.0 * kUnitRoundoff;
}  // namespace detail

// Sign (+1, 0 or -1) of (a - d) . ((b - d) x (c - d)), six times the signed
// volume of the tetrahedron: positive when a lies on the side of the plane
// through b, c, d that (b - d) x (c - d) points to, zero exactly when the four
// points lie in one plane.
inline int orient3d_sign(const double a[3], const double b[3], const double c[3], const double d[3])
{
    const double adx = a[0] - d[0], ady = a[1] - d[1], adz = a[2] - d[2];
    const double bdx = b[0] - d[0], bdy = b[1] - d[1], bdz = b[2] - d[2];
    const double cdx = c[0] - d[0], cdy = c[1] - d[1], cdz = c[2] - d[2];
    const double p0 = bdy * cdz, q0 = bdz * cdy;
    const double p1 = bdz * cdx, q1 = bdx * cdz;
    const double p2 = bdx * cdy, q2 = bdy * cdx;
    const double det = adx * (p0 - q0) + ady * (p1 - q1) + adz * (p2 - q2);
    const double perm = std::fabs(adx) * (std::fabs(p0) + std::fabs(q0)) +
                        std::fabs(ady) * (std::fabs(p1) + std::fabs(q1)) +
                        std::fabs(adz) * (std::fabs(p2) + std::fabs(q2));
    const double bound = detail::kOrient3dBound * perm;
    if (det > bound) return 1;
    if (det < -bound) return -1;
    return detail::orient3d_adaptive(a, b, c, d, perm);
}

// Sign of (a.u - c.u) (b.v - c.v) - (a.v - c.v) (b.u - c.u): positive when a, b,
// c turn counter-clockwise, zero exactly when they lie on one line. Points of
// two doubles (u, v).
inline int orient2d_sign(const double a[2], const double b[2], const double c[2])
{
    const double left = (a[0] - c[0]) * (b[1] - c[1]);
    const double right = (a[1] - c[1]) * (b[0] - c[0]);
    const double det = left - right;
    const double perm = std::fabs(left) + std::fabs(right);
    const double bound = detail::kOrient2dBound * perm;
    if (det > bound) return 1;
    if (det < -bound) return -1;
    return detail::orient2d_adaptive(a, b, c, perm);
}

// The same determinant for points of three doubles projected on the coordinate
// plane (u, v) = (p[iu], p[iv]).
inline int orient2d_sign(const double a[3], const double b[3], const double c[3], int iu, int iv)
{
    const double A[2] = {a[iu], a[iv]}, B[2] = {b[iu], b[iv]}, C[2] = {c[iu], c[iv]};
    return orient2d_sign(A, B, C);
}

// The plane test of one triangle against many points. For edge vectors e and f
// of the triangle (differences of its corners, as the caller computes them),
// normal = e x f in double together with the magnitudes the error bound needs;
// side(x, ref) is then the sign of (x - ref) . normal, exactly: ref must be a
// corner of the triangle and (a, b, c) its corners in the order for which
// (x - c) . ((a - c) x (b - c)) has the sign of (x - ref) . (e x f).
struct PlaneSide {
    double normal[3];
    double bound[3];  // |e_j f_k| + |e_k f_j| per component
    const double* a;
    const double* b;
    const double* c;

    PlaneSide(const double e[3], const double f[3], const double* a_, const double* b_, const double* c_)
        : a(a_), b(b_), c(c_)
    {
        const double p0 = e[1] * f[2], q0 = e[2] * f[1];
        const double p1 = e[2] * f[0], q1 = e[0] * f[2];
        const double p2 = e[0] * f[1], q2 = e[1] * f[0];
        normal[0] = p0 - q0;
        normal[1] = p1 - q1;
        normal[2] = p2 - q2;
        bound[0] = std::fabs(p0) + std::fabs(q0);
        bound[1] = std::fabs(p1) + std::fabs(q1);
        bound[2] = std::fabs(p2) + std::fabs(q2);
    }
    // The three corners of another triangle at once: out[k] = side(x_k, ref).
    void sides(const double x0[3], const double x1[3], const double x2[3], const double ref[3], int out[3]) const
    {
        const double* x[3] = {x0, x1, x2};
        double det[3];
        bool sure = true;
        for (int k = 0; k < 3; ++k) {
            const double t0 = x[k][0] - ref[0], t1 = x[k][1] - ref[1], t2 = x[k][2] - ref[2];
            det[k] = t0 * normal[0] + t1 * normal[1] + t2 * normal[2];
            const double perm = std::fabs(t0) * bound[0] + std::fabs(t1) * bound[1] + std::fabs(t2) * bound[2];
            sure = sure & (std::fabs(det[k]) > detail::kOrient3dBound * perm);
            out[k] = (det[k] > 0.0) - (det[k] < 0.0);
        }
        if (sure) return;
        for (int k = 0; k < 3; ++k) out[k] = side(x[k], ref);
    }
    int side(const double x[3], const double ref[3]) const
    {
        const double t0 = x[0] - ref[0], t1 = x[1] - ref[1], t2 = x[2] - ref[2];
        const double det = t0 * normal[0] + t1 * normal[1] + t2 * normal[2];
        const double perm = std::fabs(t0) * bound[0] + std::fabs(t1) * bound[1] + std::fabs(t2) * bound[2];
        const double limit = detail::kOrient3dBound * perm;
        if (det > limit) return 1;
        if (det < -limit) return -1;
        return orient3d_sign(x, a, b, c);
    }
};

namespace exact {
// The exact sign alone, without the filter (for tests and for callers that
// already know the double value is uncertain).
int orient3d(const double a[3], const double b[3], const double c[3], const double d[3]);
int orient2d(const double a[2], const double b[2], const double c[2]);
}  // namespace exact

}  // namespace meshkernel
