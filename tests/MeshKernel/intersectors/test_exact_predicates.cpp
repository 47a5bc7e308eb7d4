// Filtered orientation signs against CGAL's exact predicates, on inputs built so
// that the double evaluation cannot decide: points on a plane or a line as
// rounded to double, at coordinates of very different magnitudes; and the
// exact evaluation alone on general input.
#include <gtest/gtest.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>

#include "intersectors/exact_predicates.h"

using namespace meshkernel;

namespace {

using Epick = CGAL::Exact_predicates_inexact_constructions_kernel;
using Xyz = std::array<double, 3>;

Epick::Point_3 cg(const Xyz& p) { return Epick::Point_3(p[0], p[1], p[2]); }

// CGAL's orientation(d, a, b, c) is the sign of det(a - d, b - d, c - d).
int cgalOrient3d(const Xyz& a, const Xyz& b, const Xyz& c, const Xyz& d)
{
    return int(CGAL::orientation(cg(d), cg(a), cg(b), cg(c)));
}

int cgalOrient2d(const double* a, const double* b, const double* c)
{
    return int(CGAL::orientation(Epick::Point_2(a[0], a[1]), Epick::Point_2(b[0], b[1]), Epick::Point_2(c[0], c[1])));
}

}  // namespace

TEST(ExactPredicates, Orient3dAgreesWithExactKernelNearThePlane)
{
    std::mt19937 rng(41);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), bary(0.0, 1.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    int zeros = 0, uncertain = 0;
    const int total = 200000;
    for (int i = 0; i < total; ++i) {
        // A scale and an offset per case: large offsets make the differences
        // inexact, small scales push the determinant far below the coordinates.
        const double scale = std::ldexp(1.0, exponent(rng)), offset = (i % 3) * std::ldexp(1.0, exponent(rng));
        auto pt = [&] { return Xyz{offset + scale * unit(rng), offset + scale * unit(rng), scale * unit(rng)}; };
        const Xyz a = pt(), b = pt(), c = pt();
        Xyz d;
        switch (i % 4) {
        case 0:  // on the plane as rounded
        case 1: {
            const double s = bary(rng), t = bary(rng) * 2.0 - 0.5;
            for (int k = 0; k < 3; ++k) d[size_t(k)] = a[size_t(k)] + s * (b[size_t(k)] - a[size_t(k)]) + t * (c[size_t(k)] - a[size_t(k)]);
            break;
        }
        case 2:  // a corner repeated, or on the line through two corners
            d = (i / 4) % 2 ? a : Xyz{0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2])};
            break;
        default:  // the plane's own corner nudged by one unit in the last place
            d = c;
            d[size_t(i % 3)] = std::nextafter(d[size_t(i % 3)], (i / 4) % 2 ? 1e300 : -1e300);
            break;
        }
        const int expected = cgalOrient3d(a, b, c, d);
        ASSERT_EQ(orient3d_sign(a.data(), b.data(), c.data(), d.data()), expected) << "case " << i;
        // Every argument order is a permutation of the determinant's rows.
        ASSERT_EQ(orient3d_sign(b.data(), a.data(), c.data(), d.data()), -expected) << "case " << i;
        ASSERT_EQ(orient3d_sign(d.data(), b.data(), c.data(), a.data()), cgalOrient3d(d, b, c, a)) << "case " << i;
        zeros += expected == 0;
        const double ad[3] = {a[0] - d[0], a[1] - d[1], a[2] - d[2]};
        const double bd[3] = {b[0] - d[0], b[1] - d[1], b[2] - d[2]};
        const double cd[3] = {c[0] - d[0], c[1] - d[1], c[2] - d[2]};
        const double naive = ad[0] * (bd[1] * cd[2] - bd[2] * cd[1]) + ad[1] * (bd[2] * cd[0] - bd[0] * cd[2]) +
                             ad[2] * (bd[0] * cd[1] - bd[1] * cd[0]);
        uncertain += (naive > 0) - (naive < 0) != expected;
    }
    // The table reaches the cases where rounding decides the naive sign.
    EXPECT_GT(zeros, total / 20);
    EXPECT_GT(uncertain, total / 20);
}

TEST(ExactPredicates, Orient2dAndPlaneSideAgreeWithExactKernel)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), along(-0.5, 1.5);
    for (int i = 0; i < 200000; ++i) {
        const double offset = (i % 2) ? 1e6 : 0.0, scale = (i % 5 == 0) ? 1e-9 : 1.0;
        const double a[2] = {offset + scale * unit(rng), scale * unit(rng)};
        const double b[2] = {offset + scale * unit(rng), scale * unit(rng)};
        const double t = along(rng);
        double c[2] = {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])};  // on the line as rounded
        if (i % 7 == 0) c[0] = std::nextafter(c[0], 2e6);
        ASSERT_EQ(orient2d_sign(a, b, c), cgalOrient2d(a, b, c)) << i;
        ASSERT_EQ(orient2d_sign(c, a, b), cgalOrient2d(a, b, c)) << i;
        // The projected form reads the named coordinates.
        const double A[3] = {9, a[0], a[1]}, B[3] = {9, b[0], b[1]}, C[3] = {9, c[0], c[1]};
        ASSERT_EQ(orient2d_sign(A, B, C, 1, 2), cgalOrient2d(a, b, c)) << i;
    }

    // The plane of one triangle against many points, with the edge vectors as a
    // caller computes them: the same sign as the exact determinant.
    std::uniform_real_distribution<double> w(0.0, 1.0);
    for (int i = 0; i < 50000; ++i) {
        const Xyz p = {unit(rng) + 100, unit(rng), unit(rng)}, q = {unit(rng) + 100, unit(rng), unit(rng)},
                 r = {unit(rng) + 100, unit(rng), unit(rng)};
        const double e[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]}, f[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
        const PlaneSide plane(e, f, p.data(), q.data(), r.data());
        const double s = w(rng), t = w(rng);
        const Xyz x = {p[0] + s * e[0] + t * f[0], p[1] + s * e[1] + t * f[1], p[2] + s * e[2] + t * f[2]};
        ASSERT_EQ(plane.side(x.data(), r.data()), cgalOrient3d(x, p, q, r)) << i;
    }
}

TEST(ExactPredicates, ExactEvaluationAloneAndOddInput)
{
    // The exact path on general input (where the filter would have decided).
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> unit(-1e3, 1e3);
    for (int i = 0; i < 20000; ++i) {
        const Xyz a = {unit(rng), unit(rng), unit(rng)}, b = {unit(rng), unit(rng), unit(rng)},
                 c = {unit(rng), unit(rng), unit(rng)}, d = {unit(rng), unit(rng), unit(rng)};
        ASSERT_EQ(exact::orient3d(a.data(), b.data(), c.data(), d.data()), cgalOrient3d(a, b, c, d)) << i;
        ASSERT_EQ(exact::orient2d(a.data(), b.data(), c.data()), cgalOrient2d(a.data(), b.data(), c.data())) << i;
    }
    // Exactly coplanar points whose differences are not exact in double (the
    // exact zero survives every stage), and the same plane shifted by one unit in
    // the last place.
    for (int i = 0; i < 1000; ++i) {
        const double z = unit(rng);
        Xyz p[4];
        for (Xyz& q : p) q = {1e9 + unit(rng), -1e9 + unit(rng), z};
        ASSERT_EQ(orient3d_sign(p[0].data(), p[1].data(), p[2].data(), p[3].data()), 0) << i;
        p[0][2] = std::nextafter(z, 1e300);
        ASSERT_EQ(orient3d_sign(p[0].data(), p[1].data(), p[2].data(), p[3].data()), cgalOrient3d(p[0], p[1], p[2], p[3])) << i;
        ASSERT_NE(cgalOrient3d(p[0], p[1], p[2], p[3]), 0) << i;
    }
    // Single-precision coordinates of mixed magnitudes (as meshes give them), a
    // fourth point at the exact midpoint of two: exactly coplanar, with products
    // too long for double; and the midpoint nudged off the plane.
    std::uniform_real_distribution<float> mm(0.001f, 30.0f);
    for (int i = 0; i < 20000; ++i) {
        auto fp = [&] { return Xyz{double(mm(rng)), double(mm(rng) * (i % 2 ? 1.0f : 1e-3f)), double(mm(rng))}; };
        const Xyz a = fp(), b = fp(), c = fp();
        Xyz d = {0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2])};
        ASSERT_EQ(orient3d_sign(a.data(), b.data(), c.data(), d.data()), 0) << i;
        ASSERT_EQ(orient3d_sign(c.data(), a.data(), d.data(), b.data()), 0) << i;
        d[size_t(i % 3)] = std::nextafter(d[size_t(i % 3)], 1e300);
        ASSERT_EQ(orient3d_sign(a.data(), b.data(), c.data(), d.data()), cgalOrient3d(a, b, c, d)) << i;
    }
    // One unit in the last place off the plane z = 1, with the plane given by
    // corners far from the origin (inexact differences).
    const double o[3] = {1e8 + 1, 1e8 + 1, 1}, x[3] = {1e8 + 2, 1e8 + 1, 1}, y[3] = {1e8 + 1, 1e8 + 2, 1};
    const double up[3] = {1e8 + 1.5, 1e8 + 1.5, std::nextafter(1.0, 2.0)};
    const double down[3] = {1e8 + 1.5, 1e8 + 1.5, std::nextafter(1.0, 0.0)}, on[3] = {1e8 + 1.5, 1e8 + 1.5, 1};
    EXPECT_EQ(orient3d_sign(up, o, x, y), cgalOrient3d({up[0], up[1], up[2]}, {o[0], o[1], o[2]}, {x[0], x[1], x[2]}, {y[0], y[1], y[2]}));
    EXPECT_NE(orient3d_sign(up, o, x, y), 0);
    EXPECT_EQ(orient3d_sign(down, o, x, y), -orient3d_sign(up, o, x, y));
    EXPECT_EQ(orient3d_sign(on, o, x, y), 0);
    // Non-finite coordinates give 0 and no crash.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const double bad[3] = {nan, 0, 0}, far[3] = {inf, 1, 0};
    EXPECT_EQ(orient3d_sign(bad, o, x, y), 0);
    EXPECT_EQ(orient3d_sign(far, o, x, y), 0);
    EXPECT_EQ(orient2d_sign(bad, o, x), 0);
}
