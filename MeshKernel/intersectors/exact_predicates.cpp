// Filtered orientation signs. The double evaluation of a determinant built
// from rounded differences of the inputs has an absolute error below
// k * u * permanent, with u = 2^-53 the unit roundoff and the permanent the same
// expression with every term replaced by its magnitude (k = 7 for the 3x3
// determinant expanded by a row, k = 3 for the 2x2 one; a little more is taken
// here to cover the rounding of the permanent itself). Outside that band the
// double sign is the exact one; inside it the determinant is evaluated again
// exactly.
//
// Exact evaluation: every double difference a - b is the exact sum of its
// rounded value and the rounding error (two-difference), every product of two
// doubles the exact sum of two doubles (two-product); sums and products of such
// sums are kept as expansions: arrays of non-overlapping doubles in increasing
// order of magnitude, zeros dropped, whose exact sum is the value. The sign of
// an expansion is the sign of its last (largest) component.
#include "intersectors/exact_predicates.h"

#include <cmath>

namespace meshkernel {

namespace {

constexpr double kUnit = 1.0 / 9007199254740992.0;  // 2^-53
constexpr double kBound3 = 8.0 * kUnit;
constexpr double kBound2 = 4.0 * kUnit;

inline void twoSum(double a, double b, double& x, double& y)
{
    x = a + b;
    const double bv = x - a;
    const double av = x - bv;
    y = (a - av) + (b - bv);
}

inline void twoDiff(double a, double b, double& x, double& y)
{
    x = a - b;
    const double bv = a - x;
    const double av = x + bv;
    y = (a - av) + (bv - b);
}

inline void twoProd(double a, double b, double& x, double& y)
{
    x = a * b;
#ifdef __FMA__
    y = std::fma(a, b, -x);
#else
    // Dekker's split into halves of 26 bits: every partial product is exact.
    constexpr double kSplitter = 134217729.0;  // 2^27 + 1
    double c = kSplitter * a;
    const double ahi = c - (c - a);
    const double alo = a - ahi;
    c = kSplitter * b;
    const double bhi = c - (c - b);
    const double blo = b - bhi;
    const double err1 = x - ahi * bhi;
    const double err2 = err1 - alo * bhi;
    const double err3 = err2 - ahi * blo;
    y = alo * blo - err3;
#endif
}

// An expansion of at most N components.
template <int N>
struct Expansion {
    double v[N];
    int n = 0;
};

// a - b exactly.
Expansion<2> difference(double a, double b)
{
    Expansion<2> e;
    double x, y;
    twoDiff(a, b, x, y);
    if (y != 0.0) e.v[e.n++] = y;
    if (x != 0.0) e.v[e.n++] = x;
    return e;
}

// h = e * b (room for 2 e.n components).
int scale(const double* e, int en, double b, double* h)
{
    if (en == 0 || b == 0.0) return 0;
    int hn = 0;
    double q, t;
    twoProd(e[0], b, q, t);
    if (t != 0.0) h[hn++] = t;
    for (int i = 1; i < en; ++i) {
        double p1, p0, sum;
        twoProd(e[i], b, p1, p0);
        twoSum(q, p0, sum, t);
        if (t != 0.0) h[hn++] = t;
        twoSum(p1, sum, q, t);
        if (t != 0.0) h[hn++] = t;
    }
    if (q != 0.0) h[hn++] = q;
    return hn;
}

// h = e + f (room for en + fn components); the components are merged by
// magnitude and summed from the smallest up.
int sum(const double* e, int en, const double* f, int fn, double* h)
{
    if (en == 0) {
        for (int i = 0; i < fn; ++i) h[i] = f[i];
        return fn;
    }
    if (fn == 0) {
        for (int i = 0; i < en; ++i) h[i] = e[i];
        return en;
    }
    int ei = 0, fi = 0, hn = 0;
    auto next = [&]() {
        if (fi >= fn || (ei < en && std::fabs(e[ei]) < std::fabs(f[fi]))) return e[ei++];
        return f[fi++];
    };
    double q = next();
    while (ei < en || fi < fn) {
        double x, t;
        twoSum(q, next(), x, t);
        if (t != 0.0) h[hn++] = t;
        q = x;
    }
    if (q != 0.0) h[hn++] = q;
    return hn;
}

// h = e * f (room for 2 en fn components).
template <int NE, int NF>
Expansion<2 * NE * NF> product(const Expansion<NE>& e, const Expansion<NF>& f)
{
    Expansion<2 * NE * NF> h;
    Expansion<2 * NE * NF> acc;
    double part[2 * NE];
    for (int j = 0; j < f.n; ++j) {
        const int pn = scale(e.v, e.n, f.v[j], part);
        acc.n = sum(h.v, h.n, part, pn, acc.v);
        h = acc;
    }
    return h;
}

template <int N>
Expansion<N> negated(Expansion<N> e)
{
    for (int i = 0; i < e.n; ++i) e.v[i] = -e.v[i];
    return e;
}

template <int NA, int NB>
Expansion<NA + NB> added(const Expansion<NA>& a, const Expansion<NB>& b)
{
    Expansion<NA + NB> h;
    h.n = sum(a.v, a.n, b.v, b.n, h.v);
    return h;
}

template <int N>
int signOf(const Expansion<N>& e)
{
    if (e.n == 0) return 0;
    const double top = e.v[e.n - 1];
    return top > 0.0 ? 1 : (top < 0.0 ? -1 : 0);
}

inline int signOf(double x) { return x > 0.0 ? 1 : (x < 0.0 ? -1 : 0); }

// u * v - w * z for two-component factors.
Expansion<16> minor2(const Expansion<2>& u, const Expansion<2>& v, const Expansion<2>& w, const Expansion<2>& z)
{
    return added(product(u, v), negated(product(w, z)));
}

int exactOrient2d(double acx0, double acx1, double bcy0, double bcy1, double acy0, double acy1, double bcx0,
                  double bcx1)
{
    return signOf(minor2(difference(acx0, acx1), difference(bcy0, bcy1), difference(acy0, acy1),
                         difference(bcx0, bcx1)));
}

}  // namespace

namespace exact {

int orient3d(const double a[3], const double b[3], const double c[3], const double d[3])
{
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(a[k]) || !std::isfinite(b[k]) || !std::isfinite(c[k]) || !std::isfinite(d[k])) return 0;
    Expansion<2> ad[3], bd[3], cd[3];
    for (int k = 0; k < 3; ++k) {
        ad[k] = difference(a[k], d[k]);
        bd[k] = difference(b[k], d[k]);
        cd[k] = difference(c[k], d[k]);
    }
    // (a - d) . ((b - d) x (c - d)), expanded along a - d.
    const Expansion<16> m0 = minor2(bd[1], cd[2], bd[2], cd[1]);
    const Expansion<16> m1 = minor2(bd[2], cd[0], bd[0], cd[2]);
    const Expansion<16> m2 = minor2(bd[0], cd[1], bd[1], cd[0]);
    const Expansion<128> s01 = added(product(ad[0], m0), product(ad[1], m1));
    return signOf(added(s01, product(ad[2], m2)));
}

int orient2d(const double a[2], const double b[2], const double c[2])
{
    for (int k = 0; k < 2; ++k)
        if (!std::isfinite(a[k]) || !std::isfinite(b[k]) || !std::isfinite(c[k])) return 0;
    return exactOrient2d(a[0], c[0], b[1], c[1], a[1], c[1], b[0], c[0]);
}

}  // namespace exact

int orient3d_sign(const double a[3], const double b[3], const double c[3], const double d[3])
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
    const double bound = kBound3 * perm;
    if (det > bound) return 1;
    if (det < -bound) return -1;
    return exact::orient3d(a, b, c, d);
}

int orient2d_sign(const double a[2], const double b[2], const double c[2])
{
    const double left = (a[0] - c[0]) * (b[1] - c[1]);
    const double right = (a[1] - c[1]) * (b[0] - c[0]);
    const double det = left - right;
    const double bound = kBound2 * (std::fabs(left) + std::fabs(right));
    if (det > bound) return 1;
    if (det < -bound) return -1;
    return exact::orient2d(a, b, c);
}

int orient2d_sign(const double a[3], const double b[3], const double c[3], int iu, int iv)
{
    const double A[2] = {a[iu], a[iv]}, B[2] = {b[iu], b[iv]}, C[2] = {c[iu], c[iv]};
    return orient2d_sign(A, B, C);
}

PlaneSide::PlaneSide(const double e[3], const double f[3], const double* a_, const double* b_, const double* c_)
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

int PlaneSide::side(const double x[3], const double ref[3]) const
{
    const double t0 = x[0] - ref[0], t1 = x[1] - ref[1], t2 = x[2] - ref[2];
    const double det = t0 * normal[0] + t1 * normal[1] + t2 * normal[2];
    const double perm = std::fabs(t0) * bound[0] + std::fabs(t1) * bound[1] + std::fabs(t2) * bound[2];
    const double limit = kBound3 * perm;
    if (det > limit) return 1;
    if (det < -limit) return -1;
    return exact::orient3d(x, a, b, c);
}

}  // namespace meshkernel
