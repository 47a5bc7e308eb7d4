// Filtered orientation signs. The double evaluation of a determinant built
// from rounded differences of the inputs has an absolute error below
// k * u * permanent, with u = 2^-53 the unit roundoff and the permanent the same
// expression with every term replaced by its magnitude (k = 7 for the 3x3
// determinant expanded by a row, k = 3 for the 2x2 one; a little more is taken
// here to cover the rounding of the permanent itself). Outside that band the
// double sign is the exact one; inside it the determinant is evaluated again
// exactly, in stages that stop as soon as the sign is certain:
//   - B: the determinant of the rounded differences, in double-double (about
//     twice the precision of double); it differs from the true one through the
//     differences' rounding errors (their tails), at most about 3 u times the
//     permanent;
//   - C: B plus the terms of first order in the tails, in double; the error is
//     then of order u^2 times the permanent;
//   - D: everything exactly.
// When the differences are all exact, B alone decides unless the determinant
// is zero or within u^2 of it; then the differences, when they are small
// integers on a common power-of-two grid (coordinates of one precision and
// similar size, as meshes have), give the determinant exactly in 128-bit
// integers, and otherwise D decides.
//
// Exact evaluation: every double difference a - b is the exact sum of its
// rounded value and the rounding error (two-difference), every product of two
// doubles the exact sum of two doubles (two-product); sums and products of such
// sums are kept as expansions: arrays of non-overlapping doubles in increasing
// order of magnitude, zeros dropped, whose exact sum is the value. The sign of
// an expansion is the sign of its last (largest) component.
#include "intersectors/exact_predicates.h"

#include <cmath>
#include <utility>

namespace meshkernel {

namespace {

constexpr double kUnit = detail::kUnitRoundoff;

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

// h = e * f (room for 2 en fn components): the partial products e * f_j are
// summed in two buffers used in turn, so that nothing is copied.
template <int NE, int NF>
Expansion<2 * NE * NF> product(const Expansion<NE>& e, const Expansion<NF>& f)
{
    Expansion<2 * NE * NF> h;
    double other[2 * NE * NF];
    double part[2 * NE];
    double* acc = h.v;
    double* next = other;
    int n = 0;
    for (int j = 0; j < f.n; ++j) {
        const int pn = scale(e.v, e.n, f.v[j], part);
        n = sum(acc, n, part, pn, next);
        std::swap(acc, next);
    }
    if (acc != h.v)
        for (int i = 0; i < n; ++i) h.v[i] = acc[i];
    h.n = n;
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

inline double tailOf(double a, double b, double rounded)
{
    const double bv = a - rounded;
    const double av = rounded + bv;
    return (a - av) + (bv - b);
}

// Doubles as integers on a common grid: every value is n * 2^e with n an
// integer below 2^41 in magnitude, e the same for all. Values of one precision
// close together (mesh coordinates widened from float, for instance) pass;
// false when some value needs more bits on the finest grid among them.
#if defined(__SIZEOF_INT128__)
template <int N>
bool onCommonGrid(const double (&v)[N], long long (&n)[N])
{
    int lowest = 1 << 30;
    for (int i = 0; i < N; ++i) {
        if (v[i] == 0.0) continue;
        int e = 0;
        const double m = std::frexp(v[i], &e);              // v = m 2^e, 0.5 <= |m| < 1
        const long long bits = (long long)std::ldexp(m, 53);  // exact: 53 significant bits
        lowest = std::min(lowest, e - 53 + __builtin_ctzll((unsigned long long)(bits < 0 ? -bits : bits)));
    }
    if (lowest == (1 << 30)) lowest = 0;
    for (int i = 0; i < N; ++i) {
        const double x = std::ldexp(v[i], -lowest);
        if (!(std::fabs(x) < 2199023255552.0)) return false;  // 2^41
        n[i] = (long long)x;
    }
    return true;
}

inline int signOf128(__int128 x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }
#endif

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

namespace detail {

int orient3d_adaptive(const double a[3], const double b[3], const double c[3], const double d[3], double permanent)
{
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(a[k]) || !std::isfinite(b[k]) || !std::isfinite(c[k]) || !std::isfinite(d[k])) return 0;
    const double adx = a[0] - d[0], ady = a[1] - d[1], adz = a[2] - d[2];
    const double bdx = b[0] - d[0], bdy = b[1] - d[1], bdz = b[2] - d[2];
    const double cdx = c[0] - d[0], cdy = c[1] - d[1], cdz = c[2] - d[2];
    const double u = kUnit, u2 = kUnit * kUnit;

    // B: the determinant of the rounded differences in double-double: each
    // minor within about 4 u^2 of its two products, each term within about
    // 8 u^2 of its part of the permanent, the whole within 24 u^2 of the
    // permanent plus u of the result (the thresholds below leave room).
    // `inexact` collects every rounding error met: when it stays zero, every
    // operation was exact and det is B itself.
    double inexact = 0.0;
    auto term = [&inexact](double x, double e0, double f0, double e1, double f1, double& lo) {
        double p1, p0, q1, q0, s, err, t1, t0;
        twoProd(e0, f0, p1, p0);
        twoProd(e1, f1, q1, q0);
        twoDiff(p1, q1, s, err);
        const double m = err + (p0 - q0);
        twoProd(x, s, t1, t0);
        lo += t0 + x * m;
        inexact += std::fabs(p0) + std::fabs(q0) + std::fabs(err) + std::fabs(t0);
        return t1;
    };
    double lo = 0.0;
    const double tx = term(adx, bdy, cdz, bdz, cdy, lo);
    const double ty = term(ady, bdz, cdx, bdx, cdz, lo);
    const double tz = term(adz, bdx, cdy, bdy, cdx, lo);
    double hi, e1, e2;
    twoSum(tx, ty, hi, e1);
    twoSum(hi, tz, hi, e2);
    inexact += std::fabs(e1) + std::fabs(e2);
    double det = hi + (lo + (e1 + e2));
    if (std::fabs(det) > 4.0 * u * permanent) return signOf(det);

    const double adxt = tailOf(a[0], d[0], adx), adyt = tailOf(a[1], d[1], ady), adzt = tailOf(a[2], d[2], adz);
    const double bdxt = tailOf(b[0], d[0], bdx), bdyt = tailOf(b[1], d[1], bdy), bdzt = tailOf(b[2], d[2], bdz);
    const double cdxt = tailOf(c[0], d[0], cdx), cdyt = tailOf(c[1], d[1], cdy), cdzt = tailOf(c[2], d[2], cdz);
    if (adxt == 0.0 && adyt == 0.0 && adzt == 0.0 && bdxt == 0.0 && bdyt == 0.0 && bdzt == 0.0 && cdxt == 0.0 &&
        cdyt == 0.0 && cdzt == 0.0) {
        // The differences were exact: B is the determinant.
        if (inexact == 0.0 || std::fabs(det) > 32.0 * u2 * permanent) return signOf(det);
#if defined(__SIZEOF_INT128__)
        // Small integers on a common grid: three factors of 41 bits and six
        // terms stay within 127 bits.
        const double dv[9] = {adx, ady, adz, bdx, bdy, bdz, cdx, cdy, cdz};
        long long n[9];
        if (onCommonGrid(dv, n)) {
            using I = __int128;
            const I m0 = I(n[4]) * n[8] - I(n[5]) * n[7];
            const I m1 = I(n[5]) * n[6] - I(n[3]) * n[8];
            const I m2 = I(n[3]) * n[7] - I(n[4]) * n[6];
            return signOf128(m0 * n[0] + m1 * n[1] + m2 * n[2]);
        }
#endif
        return exact::orient3d(a, b, c, d);
    }

    // C: the terms of first order in the tails.
    det += adx * ((bdy * cdzt + cdz * bdyt) - (bdz * cdyt + cdy * bdzt)) + adxt * (bdy * cdz - bdz * cdy) +
           ady * ((bdz * cdxt + cdx * bdzt) - (bdx * cdzt + cdz * bdxt)) + adyt * (bdz * cdx - bdx * cdz) +
           adz * ((bdx * cdyt + cdy * bdxt) - (bdy * cdxt + cdx * bdyt)) + adzt * (bdx * cdy - bdy * cdx);
    if (std::fabs(det) > 64.0 * u2 * permanent + 4.0 * u * std::fabs(det)) return signOf(det);

    // D.
    return exact::orient3d(a, b, c, d);
}

int orient2d_adaptive(const double a[2], const double b[2], const double c[2], double permanent)
{
    for (int k = 0; k < 2; ++k)
        if (!std::isfinite(a[k]) || !std::isfinite(b[k]) || !std::isfinite(c[k])) return 0;
    const double acx = a[0] - c[0], acy = a[1] - c[1], bcx = b[0] - c[0], bcy = b[1] - c[1];
    const double u = kUnit, u2 = kUnit * kUnit;
    // B in double-double: within 3 u^2 of the permanent plus u of the result.
    double p1, p0, q1, q0, s, err;
    twoProd(acx, bcy, p1, p0);
    twoProd(acy, bcx, q1, q0);
    twoDiff(p1, q1, s, err);
    const bool exactB = p0 == 0.0 && q0 == 0.0 && err == 0.0;
    double det = s + (err + (p0 - q0));
    if (std::fabs(det) > 3.0 * u * permanent) return signOf(det);
    const double acxt = tailOf(a[0], c[0], acx), acyt = tailOf(a[1], c[1], acy);
    const double bcxt = tailOf(b[0], c[0], bcx), bcyt = tailOf(b[1], c[1], bcy);
    if (acxt == 0.0 && acyt == 0.0 && bcxt == 0.0 && bcyt == 0.0) {
        if (exactB || std::fabs(det) > 8.0 * u2 * permanent) return signOf(det);
        return exact::orient2d(a, b, c);
    }
    det += (acx * bcyt + bcy * acxt) - (acy * bcxt + bcx * acyt);
    if (std::fabs(det) > 32.0 * u2 * permanent + 4.0 * u * std::fabs(det)) return signOf(det);
    return exact::orient2d(a, b, c);
}

}  // namespace detail

}  // namespace meshkernel
