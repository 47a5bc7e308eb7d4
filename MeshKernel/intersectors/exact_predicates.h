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

namespace meshkernel {

// Sign (+1, 0 or -1) of (a - d) . ((b - d) x (c - d)), six times the signed
// volume of the tetrahedron: positive when a lies on the side of the plane
// through b, c, d that (b - d) x (c - d) points to, zero exactly when the four
// points lie in one plane.
int orient3d_sign(const double a[3], const double b[3], const double c[3], const double d[3]);

// Sign of (a.u - c.u) (b.v - c.v) - (a.v - c.v) (b.u - c.u): positive when a, b,
// c turn counter-clockwise, zero exactly when they lie on one line. Points of
// two doubles (u, v).
int orient2d_sign(const double a[2], const double b[2], const double c[2]);

// The same determinant for points of three doubles projected on the coordinate
// plane (u, v) = (p[iu], p[iv]).
int orient2d_sign(const double a[3], const double b[3], const double c[3], int iu, int iv);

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

    PlaneSide(const double e[3], const double f[3], const double* a, const double* b, const double* c);
    int side(const double x[3], const double ref[3]) const;
};

namespace exact {
// The exact sign alone, without the filter (for tests and for callers that
// already know the double value is uncertain).
int orient3d(const double a[3], const double b[3], const double c[3], const double d[3]);
int orient2d(const double a[2], const double b[2], const double c[2]);
}  // namespace exact

}  // namespace meshkernel
