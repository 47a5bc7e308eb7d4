/*
 * Checks the vector, box and transform types on small inputs with hand-computed results, including
 * degenerate ones: zero vectors, NaN entries and singular matrices. Two tests grow one shared
 * object from an OpenMP loop, so a lost concurrent update shows up as a wrong total or extreme.
 * Results are compared exactly where the arithmetic is exact, and within a tolerance where
 * rotations or inverses round.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Vec.h"

using namespace meshkernel;

TEST(Vec, NormalizeZeroGivesXAxisAndScalesOthers)
{
    point z(0, 0, 0);
    normalize(z);
    EXPECT_EQ(z, point(1, 0, 0));
    point a(0, 0, 2);
    normalize(a);
    EXPECT_EQ(a, point(0, 0, 1));
}

TEST(Vec, CompoundAdditionIsAtomicAcrossThreads)
{
    point acc(0, 0, 0);
    // The largest total, 3 * 200000 = 600000, is below 2^24, so every partial sum is an exact
    // float and the order of additions cannot matter.
    const int n = 200000;
#pragma omp parallel for
    for (int i = 0; i < n; ++i) acc += point(1, 2, 3);
    EXPECT_FLOAT_EQ(acc[0], float(n));
    EXPECT_FLOAT_EQ(acc[1], float(2 * n));
    EXPECT_FLOAT_EQ(acc[2], float(3 * n));
}

TEST(Box, GrowthFromNoOneAndTwoPoints)
{
    Box<3, float> b;
    EXPECT_FALSE(b.valid);
    b += point(1, 5, 3);
    EXPECT_TRUE(b.valid);
    EXPECT_EQ(b.min, point(1, 5, 3));
    EXPECT_EQ(b.max, point(1, 5, 3));
    b += point(4, 2, 6);
    EXPECT_EQ(b.min, point(1, 2, 3));
    EXPECT_EQ(b.max, point(4, 5, 6));
}

TEST(XForm, ProjectiveDivideProductAndEquality)
{
    xform h;
    // With w = 2, the product (2, 4, 6) is divided down to (1, 2, 3).
    h[15] = 2.0;
    EXPECT_EQ(h * point(2, 4, 6), point(1, 2, 3));

    const xform t = xform::translation(1.0, 2.0, 3.0);
    const xform r = xform::rotation(M_PI / 2, point(0, 0, 1));
    const point p(1, 0, 0);
    const point viaProduct = (t * r) * p;
    const point stepwise = t * (r * p);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(viaProduct[i], stepwise[i], 1e-6);
    EXPECT_NEAR(stepwise[0], 1.0f, 1e-6);
    // The quarter turn takes (1, 0, 0) to (0, 1, 0); translating then gives (1, 3, 3).
    EXPECT_NEAR(stepwise[1], 3.0f, 1e-6);

    xform a, b;
    a[12] = 0.0;
    b[12] = -0.0;
    EXPECT_TRUE(a == b);
    xform n;
    n[3] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(n == n);
    EXPECT_EQ(xform::rotation(1.0, point(0, 0, 0)), xform());
}

TEST(XForm, InverseAndSingularFallback)
{
    const xform m = xform::translation(1.0, -2.0, 5.0) * xform::rotation(0.7, point(1, 2, 3)) * xform::scaling(2.0, 3.0, 0.5);
    const xform id = m * invert_xform(m);
    // Indices 0, 5, 10 and 15 are the diagonal.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(id[i], (i % 5 == 0) ? 1.0 : 0.0, 1e-12);
    xform zeroRow;
    zeroRow[1] = zeroRow[5] = zeroRow[9] = zeroRow[13] = 0.0;
    EXPECT_EQ(invert_xform(zeroRow), xform());
    const xform s = xform::scaling(2.0, point(0, 0, 1));
    EXPECT_EQ(s * point(1, 1, 1), point(1, 1, 2));
}

TEST(Box, SeededBoxGrownByManyThreads)
{
    // Once valid, a box may be grown from several threads: min and max updates are
    // serialised, so no extreme is lost.
    Box<3, float> b;
    b += point(0, 0, 0);
    const int n = 100000;
#pragma omp parallel for
    // z cycles through -3 to 3, and the seed lies within the final extents.
    for (int i = 0; i < n; ++i) b += point(float(i), -float(i), float(i % 7) - 3.0f);
    EXPECT_EQ(b.min, point(0, -float(n - 1), -3));
    EXPECT_EQ(b.max, point(float(n - 1), 0, 3));
}

TEST(Vec, NormalizeNanAndProducts)
{
    point n(std::nanf(""), 1, 0);
    normalize(n);
    EXPECT_TRUE(std::isnan(n[0]) && std::isnan(n[1]));
    EXPECT_EQ(cross(point(1, 0, 0), point(0, 1, 0)), point(0, 0, 1));
    EXPECT_EQ(dot(point(1, 2, 3), point(4, 5, 6)), 32.0f);
    EXPECT_EQ(dist2(point(1, 1, 1), point(2, 3, 3)), 9.0f);
}
