#include <gtest/gtest.h>

#include <omp.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <Eigen/Dense>

#include "RotationBetween.h"
#include "Vec.h"

using meshkernel::box;
using meshkernel::point;
using meshkernel::rotationBetween;
using meshkernel::xform;

namespace {

using Rows = std::array<std::array<double, 3>, 3>;

void expectBlock(const xform& r, const Rows& rows, double tol = 1e-12)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(r(i, j), rows[size_t(i)][size_t(j)], tol) << "row " << i << " col " << j;
}

// Zero translation, zero projective row, 1 in the corner.
void expectPureRotationLayout(const xform& r)
{
    for (int i : {3, 7, 11, 12, 13, 14}) EXPECT_EQ(r[i], 0.0) << i;
    EXPECT_EQ(r[15], 1.0);
}

const Rows kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

}  // namespace

TEST(RotationBetween, KnownCases)
{
    struct Case {
        const char* what;
        double f[3], t[3];
        double tolerance;
        Rows rows;
    };
    const std::vector<Case> cases = {
        {"zero from", {0, 0, 0}, {1, 2, 3}, 1e-6, kIdentity},
        {"zero to", {1, 2, 3}, {0, 0, 0}, 1e-6, kIdentity},
        {"both zero", {0, 0, 0}, {0, 0, 0}, 1e-6, kIdentity},
        {"equal", {0.3, -2, 5}, {0.3, -2, 5}, 1e-6, kIdentity},
        {"differ only in length", {0.3, -2, 5}, {3, -20, 50}, 1e-6, kIdentity},
        {"x onto y", {1, 0, 0}, {0, 1, 0}, 1e-6, {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}},
        {"opposite along x", {1, 0, 0}, {-2, 0, 0}, 1e-6, {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}},
        {"opposite along y", {0, 3, 0}, {0, -1, 0}, 1e-6, {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}},
        {"opposite along z", {0, 0, 1}, {0, 0, -1}, 1e-6, {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}},
        {"opposite diagonals", {1, 1, 1}, {-1, -1, -1}, 1e-6, {{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}}},
        {"nearly opposite with a wide tolerance", {1, 0, 0}, {-1, 0.05, 0}, 0.1, {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}},
        // A tolerance that never triggers still turns exact opposites by a half turn.
        {"opposite with zero tolerance", {1, 0, 0}, {-1, 0, 0}, 0.0, {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}},
        {"opposite with negative tolerance", {0, 0, 2}, {0, 0, -1}, -1.0, {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}},
        {"not finite", {1, std::numeric_limits<double>::quiet_NaN(), 0}, {0, 1, 0}, 1e-6, kIdentity},
        {"infinite", {1, 0, 0}, {HUGE_VAL, 1, 0}, 1e-6, kIdentity},
        {"squared length underflows", {1e-200, 0, 0}, {0, 1, 0}, 1e-6, kIdentity},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const xform r = rotationBetween(c.f[0], c.f[1], c.f[2], c.t[0], c.t[1], c.t[2], c.tolerance);
        expectBlock(r, c.rows);
        expectPureRotationLayout(r);
    }
    // Default tolerance.
    expectBlock(rotationBetween(1, 0, 0, 0, 1, 0), {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}});
}

TEST(RotationBetween, TurnsDirectionOntoDirection)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> d(-1, 1);
    std::vector<std::array<double, 6>> pairs;
    for (int i = 0; i < 200; ++i) pairs.push_back({d(rng), d(rng), d(rng), d(rng), d(rng), d(rng)});
    // Nearly opposite but outside the tolerance, very long and very short vectors.
    pairs.push_back({1, 0, 0, -1, 0.05, 0});
    pairs.push_back({1, 0, 0, -1, 1e-5, 0});
    pairs.push_back({0.3, -0.4, 0.5, -0.3, 0.4, -0.5 + 1e-5});
    pairs.push_back({1, 2, 3, 1, 2, 3 + 1e-9});
    pairs.push_back({1e200, 2e200, 0, 0, 0, 3e200});
    pairs.push_back({1e-150, 0, 1e-150, 0, -1e-150, 0});
    for (const auto& p : pairs) {
        SCOPED_TRACE(testing::Message() << p[0] << " " << p[1] << " " << p[2] << " -> " << p[3] << " " << p[4] << " " << p[5]);
        const xform r = rotationBetween(p[0], p[1], p[2], p[3], p[4], p[5]);
        expectPureRotationLayout(r);
        Eigen::Vector3d f(p[0], p[1], p[2]), t(p[3], p[4], p[5]);
        f.normalize();
        t.normalize();
        Eigen::Matrix3d R;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) R(i, j) = r(i, j);
        EXPECT_LT((R * f - t).norm(), 1e-9);
        EXPECT_LT((R.transpose() * R - Eigen::Matrix3d::Identity()).norm(), 1e-9);
        EXPECT_NEAR(R.determinant(), 1.0, 1e-9);
        // The rotation axis is perpendicular to both directions (a shortest arc).
        const Eigen::Vector3d axis = f.cross(t);
        if (axis.norm() > 1e-6) {
            EXPECT_LT((R * axis - axis).norm(), 1e-9);
        }
    }
}

TEST(BoxGrowth, CornersFollowThePoints)
{
    box b;
    EXPECT_FALSE(b.valid);
    b += point(1, 2, 3);
    EXPECT_TRUE(b.valid);
    EXPECT_EQ(b.min, point(1, 2, 3));
    EXPECT_EQ(b.max, point(1, 2, 3));
    // Below in x, above in z: only those components move.
    (b += point(0, 2, 5)) += point(0.5f, 2, 4);
    EXPECT_EQ(b.min, point(0, 2, 3));
    EXPECT_EQ(b.max, point(1, 2, 5));
    // A component that is not a number changes nothing.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    b += point(nan, -1, nan);
    EXPECT_EQ(b.min, point(0, -1, 3));
    EXPECT_EQ(b.max, point(1, 2, 5));
    // Clearing the flag empties the box: the next point starts it afresh.
    b.valid = false;
    b += point(9, 9, 9);
    EXPECT_EQ(b.min, point(9, 9, 9));
    EXPECT_EQ(b.max, point(9, 9, 9));
}

TEST(BoxGrowth, SharedByThreadsFromEmpty)
{
    // Several threads start growing one empty box at the same moment; whatever
    // the interleaving, the box ends with the extremes of all points. Repeated
    // to give a race on the first point a chance to show.
    const int threads = 4;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> d(-100, 100);
    std::vector<point> pts(size_t(threads) * 4);
    for (int trial = 0; trial < 400; ++trial) {
        for (auto& p : pts) p = point(d(rng), d(rng), d(rng));
        box serial;
        for (const auto& p : pts) serial += p;
        box shared;
#pragma omp parallel num_threads(threads)
        {
            const int t = omp_get_thread_num();
#pragma omp barrier
            for (int i = t; i < int(pts.size()); i += omp_get_num_threads()) shared += pts[size_t(i)];
        }
        ASSERT_TRUE(shared.valid);
        ASSERT_EQ(shared.min, serial.min) << "trial " << trial;
        ASSERT_EQ(shared.max, serial.max) << "trial " << trial;
    }
}
