/*
 * Tests a minimum-area bounding rectangle and the convex hull it rests on. Point sets with a known
 * answer are built by turning and shifting a rectangle, and the result is compared with the
 * corners, sizes and angles that went in. Random sets have no known answer, so there the tests
 * check properties instead: a convex closed hull, all points enclosed, and no smaller box at
 * sampled directions. The helpers in the unnamed namespace do their own rotation and area
 * arithmetic, independent of the class under test. Angles are in radians, except for the alignment
 * tolerance passed to calculate(), which is in degrees.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "MinimalBoundingBox.h"

using MBB = minimal_bounding_box::MinimalBoundingBox;
using Pt = MBB::Point;

namespace {

// Turns p counter-clockwise about the origin and then shifts it by c, so c is the new place of the
// origin and not a pivot. For p = (1, 0), a = 90 degrees and c = (2, 1) the result is (2, 2).
Pt rot(const Pt& p, double a, const Pt& c = {0, 0})
{
    return {c.x + p.x * std::cos(a) - p.y * std::sin(a), c.y + p.x * std::sin(a) + p.y * std::cos(a)};
}

double dist(const Pt& a, const Pt& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Every expected corner is one of the rectangle's corners.
void expectSameCorners(const std::vector<Pt>& got, const std::vector<Pt>& want, double tol)
{
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(got.size(), 4u);
    for (const Pt& w : want) {
        // Nearest-corner matching makes the check independent of which corner comes first and of
        // the direction of travel.
        double best = HUGE_VAL;
        for (const Pt& g : got) best = std::min(best, dist(g, w));
        EXPECT_LE(best, tol) << "corner (" << w.x << ", " << w.y << ")";
    }
}

// Corners counter-clockwise with right angles.
void expectRectangle(const MBB::Rectangle& r)
{
    ASSERT_EQ(r.corners.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const Pt& a = r.corners[size_t(i)];
        const Pt& b = r.corners[size_t((i + 1) % 4)];
        const Pt& c = r.corners[size_t((i + 2) % 4)];
        // Dot product of two consecutive sides, zero for a right angle. The tolerance is absolute,
        // so it suits the small coordinates used here.
        EXPECT_NEAR((b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y), 0.0, 1e-9);
        EXPECT_GE(MBB::cross(a, b, c), -1e-9);
    }
}

double area(const MBB::Rectangle& r)
{
    return r.width * r.length;
}

// Area of the axis-aligned box of the points turned by -a.
double boxAreaAt(const std::vector<Pt>& pts, double a)
{
    // Infinite starting bounds let the first point set all four limits.
    double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
    for (const Pt& p : pts) {
        const Pt q = rot(p, -a);
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return (x1 - x0) * (y1 - y0);
}

}  // namespace

TEST(MinAreaRect, RecoversRotatedRectangles)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double w, h, angle;
        Pt centre;
        double angleToY;  // NaN: not checked (a square has no long side)
    };
    const double deg = M_PI / 180;
    // The expected angle turns the long side the shorter way to the vertical. At 73 degrees 90 -
    // 73 = 17 are left; at -40 degrees the nearer vertical is -90, which gives -50.
    const std::vector<Case> cases = {
        {"axis-aligned 4 x 2", 4, 2, 0.0, {2, 1}, M_PI / 2},
        {"axis-aligned 2 x 4", 2, 4, 0.0, {-3, 5}, 0.0},
        {"square at 30 degrees", 3, 3, 30 * deg, {1, 1}, nan},
        {"5 x 1 at 73 degrees", 5, 1, 73 * deg, {-10, 4}, 17 * deg},
        {"6 x 2 at -40 degrees", 6, 2, -40 * deg, {100, -50}, -50 * deg},
    };
    std::mt19937 rng(3);
    // Scaled by the width and height below, this range keeps the random points within the
    // rectangle, so they cannot change the expected corners.
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Pt> corners;
        for (Pt q : {Pt{-c.w / 2, -c.h / 2}, Pt{c.w / 2, -c.h / 2}, Pt{c.w / 2, c.h / 2}, Pt{-c.w / 2, c.h / 2}})
            corners.push_back(rot(q, c.angle, c.centre));
        // Corners in shuffled order, edge midpoints and interior points.
        std::vector<Pt> pts = {corners[2], corners[0], corners[3], corners[1]};
        for (int i = 0; i < 4; ++i)
            pts.push_back({(corners[size_t(i)].x + corners[size_t((i + 1) % 4)].x) / 2,
                           (corners[size_t(i)].y + corners[size_t((i + 1) % 4)].y) / 2});
        for (int i = 0; i < 30; ++i) pts.push_back(rot({u(rng) * c.w, u(rng) * c.h}, c.angle, c.centre));

        const MBB::Rectangle r = MBB::calculate(pts, 0.0);
        expectRectangle(r);
        expectSameCorners(r.corners, corners, 1e-9);
        EXPECT_NEAR(r.width, std::min(c.w, c.h), 1e-9);
        EXPECT_NEAR(r.length, std::max(c.w, c.h), 1e-9);
        EXPECT_NEAR(r.centre.x, c.centre.x, 1e-9);
        EXPECT_NEAR(r.centre.y, c.centre.y, 1e-9);
        // The hull is the four corners, closed; the collinear edge midpoints are dropped.
        ASSERT_EQ(r.hull.size(), 5u);
        EXPECT_EQ(r.hull.front().x, r.hull.back().x);
        EXPECT_EQ(r.hull.front().y, r.hull.back().y);
        // Tolerance 0 because hull vertices have to be input points with unchanged coordinates,
        // while rectangle corners are computed and may round. The last hull point is left out
        // since it repeats the first.
        expectSameCorners({r.hull.begin(), r.hull.end() - 1}, corners, 0.0);

        if (!std::isnan(c.angleToY)) {
            // A side has no direction, so angles half a turn apart mean the same. An upright side
            // reported as -90 instead of 90 degrees differs by pi, and the remainder is 0.
            EXPECT_NEAR(std::fabs(std::remainder(r.angleToY - c.angleToY, M_PI)), 0.0, 1e-9);
            EXPECT_LE(std::fabs(r.angleToY), M_PI / 2 + 1e-12);
            // The long side turned by angleToY stands vertical; sideAngle is its
            // negated angle against the x axis.
            const bool first = dist(r.corners[0], r.corners[1]) > dist(r.corners[1], r.corners[2]);
            // s0 and s1 are the ends of the longer side, taken from the first two sides; the other
            // two are parallel to these.
            const Pt& s0 = first ? r.corners[0] : r.corners[1];
            const Pt& s1 = first ? r.corners[1] : r.corners[2];
            EXPECT_NEAR(rot({s1.x - s0.x, s1.y - s0.y}, r.angleToY).x, 0.0, 1e-9);
            EXPECT_NEAR(std::remainder(-r.sideAngle - std::atan2(s1.y - s0.y, s1.x - s0.x), M_PI), 0.0, 1e-9);
        }
    }
    // 2 x 4 upright: aligned even with tolerance 0; 4 x 2 lying: only with 90 degrees.
    const std::vector<Pt> upright = {{0, 0}, {2, 0}, {2, 4}, {0, 4}};
    const std::vector<Pt> lying = {{0, 0}, {4, 0}, {4, 2}, {0, 2}};
    EXPECT_TRUE(MBB::calculate(upright, 0.0).aligned);
    EXPECT_FALSE(MBB::calculate(lying, 0.0).aligned);
    // The lying rectangle is 90 degrees from upright, so 89 is just too little and 90 is just
    // enough: the limit itself counts as aligned.
    EXPECT_FALSE(MBB::calculate(lying, 89.0).aligned);
    EXPECT_TRUE(MBB::calculate(lying, 90.0).aligned);
    // 5 x 1 at 73 degrees: 17 degrees from upright.
    std::vector<Pt> tilted;
    for (const Pt& p : lying) tilted.push_back(rot(p, 73 * M_PI / 180));
    // The two tolerances enclose the true 17 degrees from both sides, which would also expose a
    // mix-up of degrees and radians.
    EXPECT_TRUE(MBB::calculate(tilted, 17.5).aligned);
    EXPECT_FALSE(MBB::calculate(tilted, 16.5).aligned);
}

TEST(MinAreaRect, HullAndMinimality)
{
    std::mt19937 rng(9);
    std::normal_distribution<double> g(0, 1);
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<Pt> pts;
        // Runs from 3 points, the smallest set with an area, to 3 + 19 * 7 = 136.
        const int n = 3 + trial * 7;
        // Stretching x by 1 to 4 varies the shape of the cloud. Braced initialisation evaluates
        // left to right, so the order of the two draws is defined.
        for (int i = 0; i < n; ++i) pts.push_back({g(rng) * (1 + trial % 4), g(rng)});
        const auto hull = MBB::monotoneChainConvexHull(pts);
        // A triangle is the least possible here: three vertices plus the repeated first one.
        ASSERT_GE(hull.size(), 4u);
        EXPECT_EQ(hull.front().x, hull.back().x);
        EXPECT_EQ(hull.front().y, hull.back().y);
        // Strictly convex, counter-clockwise, every point inside or on it.
        const size_t h = hull.size() - 1;
        for (size_t i = 0; i < h; ++i) {
            // Strictly positive, so three collinear vertices in a row fail. The indices wrap at h,
            // because wrapping at hull.size() would count the closing copy as a vertex of its own
            // and give a zero product.
            EXPECT_GT(MBB::cross(hull[i], hull[(i + 1) % h], hull[(i + 2) % h]), 0.0);
            // Here i + 1 may reach h, where the closing copy supplies the last edge. The small
            // slack is for points that are themselves ends of the edge.
            for (const Pt& p : pts) EXPECT_GE(MBB::cross(hull[i], hull[i + 1], p), -1e-12);
        }

        const MBB::Rectangle r = MBB::calculate(pts, 0.0);
        expectRectangle(r);
        // Every point inside the rectangle.
        for (const Pt& p : pts)
            for (int i = 0; i < 4; ++i) EXPECT_GE(MBB::cross(r.corners[size_t(i)], r.corners[size_t((i + 1) % 4)], p), -1e-9);
        // One rectangle side lies along a hull edge, and no direction does better.
        bool flush = false;
        // The cross product grows with the distance of a hull vertex from the line through a
        // rectangle side. When it is near zero for both ends of a hull edge, that edge lies along
        // the side.
        for (size_t i = 0; i < h && !flush; ++i)
            for (int k = 0; k < 4; ++k)
                if (std::fabs(MBB::cross(r.corners[size_t(k)], r.corners[size_t((k + 1) % 4)], hull[i])) < 1e-9 &&
                    std::fabs(MBB::cross(r.corners[size_t(k)], r.corners[size_t((k + 1) % 4)], hull[i + 1])) < 1e-9)
                    flush = true;
        EXPECT_TRUE(flush);
        // Half-degree steps over half a turn. A box repeats its area after a quarter turn, so all
        // orientations are sampled, some of them twice.
        for (int k = 0; k < 360; ++k) EXPECT_LE(area(r), boxAreaAt(pts, k * M_PI / 360) + 1e-9);
    }
}

TEST(MinAreaRect, DegenerateSets)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Fewer than two usable points: the empty rectangle.
    for (const auto& pts : std::vector<std::vector<Pt>>{{}, {{3, 4}}, {{nan, 1}}, {{HUGE_VAL, 0}, {2, 2}}}) {
        const MBB::Rectangle r = MBB::calculate(pts, 5.0);
        EXPECT_TRUE(r.corners.empty());
        // The hull may keep a single finite point, as in the last set, where the infinite point
        // does not count.
        EXPECT_TRUE(r.hull.empty() || r.hull.size() == 1);
        EXPECT_EQ(r.width, 0.0);
        EXPECT_EQ(r.length, 0.0);
        EXPECT_EQ(r.centre.x, 0.0);
        EXPECT_EQ(r.angleToY, 0.0);
        EXPECT_FALSE(r.aligned);
    }
    EXPECT_EQ(MBB::monotoneChainConvexHull({{3, 4}}).size(), 1u);

    struct Case {
        const char* what;
        std::vector<Pt> pts;
        double length;
        Pt centre;
        // Counts the closing point: a segment gives there, back and closed, hence 3, and a
        // rectangle gives 5.
        size_t hullSize;
    };
    const std::vector<Case> cases = {
        {"two points", {{1, 1}, {4, 5}}, 5.0, {2.5, 3}, 3},
        {"collinear points", {{0, 0}, {3, 3}, {1, 1}, {2, 2}, {1.5, 1.5}}, 3 * std::sqrt(2.0), {1.5, 1.5}, 3},
        {"vertical segment", {{2, -1}, {2, 3}, {2, 0}}, 4.0, {2, 1}, 3},
        {"coinciding points", {{7, -2}, {7, -2}, {7, -2}}, 0.0, {7, -2}, 3},
        {"points equal within epsilon", {{1, 1}, {1 + 1e-17, 1}, {1, 1 - 1e-17}}, 0.0, {1, 1}, 3},
        {"non-finite points among others", {{0, 0}, {nan, 5}, {4, 0}, {4, HUGE_VAL}, {4, 2}, {0, 2}}, 4.0, {2, 1}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MBB::Rectangle r = MBB::calculate(c.pts, 0.0);
        ASSERT_EQ(r.corners.size(), 4u);
        EXPECT_EQ(r.hull.size(), c.hullSize);
        EXPECT_NEAR(r.length, c.length, 1e-12);
        EXPECT_NEAR(r.centre.x, c.centre.x, 1e-12);
        EXPECT_NEAR(r.centre.y, c.centre.y, 1e-12);
        // With a zero-length side there is no direction to normalise, so a NaN would show up here.
        for (const Pt& p : r.corners) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        EXPECT_TRUE(std::isfinite(r.width) && std::isfinite(r.angleToY) && std::isfinite(r.sideAngle));
        // Three hull entries mean a segment or a single spot, neither of which has any width.
        if (c.hullSize == 3) {
            EXPECT_NEAR(r.width, 0.0, 1e-12);
        }
    }
}

TEST(MinAreaRect, SmallOperations)
{
    // The result is the segment's angle with its sign reversed, that is, the turn that lays it on
    // the x axis: slope 1 gives -45 degrees.
    EXPECT_NEAR(MBB::angleToXAxis({{0, 0}, {1, 1}}), -M_PI / 4, 1e-15);
    EXPECT_NEAR(MBB::angleToXAxis({{0, 0}, {0, 2}}), M_PI / 2, 1e-15);  // vertical: atan of -infinity
    const Pt q = MBB::rotateToXAxis({1, 0}, M_PI / 2);
    EXPECT_NEAR(q.x, 0.0, 1e-15);
    EXPECT_NEAR(q.y, 1.0, 1e-15);
    // Twice the signed area of the triangle, positive for a left turn: 1 * 1 - 0 * 0 = 1.
    EXPECT_EQ(MBB::cross({0, 0}, {1, 0}, {0, 1}), 1.0);
    EXPECT_TRUE(MBB::isDoubleEqual(1.0, 1.0 + 1e-17));
    EXPECT_FALSE(MBB::isDoubleEqual(0.0, 3e-16));
    // The point order ignores differences below the epsilon.
    EXPECT_FALSE((Pt{0, 1} < Pt{1e-17, 0}));
    EXPECT_TRUE((Pt{1e-17, 0} < Pt{0, 1}));
    // Here x differs clearly and decides alone, although y would order the points the other way.
    EXPECT_TRUE((Pt{0, 0} < Pt{1, -5}));
}
