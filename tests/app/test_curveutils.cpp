// The curve helpers: cubic curves through point lists and their resampling at a
// spacing, pieces split at corners.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "nurbs/NurbsCurve.h"
#include "utils.h"

using meshkernel::point;
using meshkernel::nurbs::NurbsCurve;

namespace {

std::vector<point> arc(float radius, int n)
{
    std::vector<point> pts;
    for (int i = 0; i < n; ++i) {
        const float a = float(M_PI) * i / (n - 1);
        pts.emplace_back(radius * std::cos(a), radius * std::sin(a), 0.0f);
    }
    return pts;
}

TEST(CurveSampling, EndsCollapsedCurvesAndTheSquaredChordRule)
{
    std::unique_ptr<NurbsCurve> c(makeCurveFromControlPoints(arc(5, 6), false));
    auto two = sampleCurve(c.get(), 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NEAR(meshkernel::dist(two[0], point(5, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(meshkernel::dist(two[1], point(-5, 0, 0)), 0.0f, 1e-4f);

    std::unique_ptr<NurbsCurve> dot(makeCurveFromControlPoints(std::vector<point>(5, point(1, 2, 3)), false));
    EXPECT_EQ(sampleCurve(dot.get(), 8).size(), 1u);
    EXPECT_EQ(sampleCountForSpacing(dot.get(), 0.1f), 8);

    // The rule sums squared chords: twice the size, about four times the samples.
    std::unique_ptr<NurbsCurve> big(makeCurveFromControlPoints(arc(10, 6), false));
    const int n1 = sampleCountForSpacing(c.get(), 0.1f);
    const int n2 = sampleCountForSpacing(big.get(), 0.1f);
    EXPECT_NEAR(double(n2) / n1, 4.0, 0.05);
    std::unique_ptr<NurbsCurve> tiny(makeCurveFromControlPoints(arc(0.01f, 6), false));
    EXPECT_EQ(sampleCountForSpacing(tiny.get(), 0.1f), 8);
    EXPECT_EQ(int(resampleControlPolygon(arc(5, 6), 0.1f).size()), n1);
}

TEST(CurveSampling, TangentHandlesPassThroughTheEnds)
{
    const std::vector<point> pts = {point(0, 0, 0), point(4, 0, 0), point(8, 4, 0)};
    const std::vector<point> tangents = {point(1, 0, 0), point(1, 0, 0), point(0, 1, 0)};
    std::unique_ptr<NurbsCurve> c(makeCurveWithTangents(pts, tangents, false));
    ASSERT_EQ(c->controlPoints().size(), 7u);  // 3n - 2
    EXPECT_NEAR(c->controlPoints()[1].x(), 1.0, 1e-6);  // a quarter of the first segment
    const auto samples = resampleCurveWithTangents(pts, tangents, false, 0.1f);
    EXPECT_NEAR(meshkernel::dist(samples.front(), pts.front()), 0.0f, 1e-5f);
    EXPECT_NEAR(meshkernel::dist(samples.back(), pts.back()), 0.0f, 1e-4f);
    std::unique_ptr<NurbsCurve> loop(makeCurveWithTangents(pts, tangents, true));
    EXPECT_EQ(loop->controlPoints().size(), 9u);  // 3n
}

TEST(CornerInterpolation, PiecesMeetAtTheCornersOnce)
{
    // Open, no corner: one smooth piece from the first to the last point.
    const std::vector<point> pts = {point(0, 0, 0), point(2, 1, 0), point(4, 0, 0), point(6, 2, 0),
                                    point(8, 0, 0), point(10, 1, 0), point(12, 0, 0)};
    std::vector<point> out;
    interpolateCurveWithCorners(out, pts, std::vector<bool>(7, false), 3, false, false, 0.1f);
    ASSERT_GT(out.size(), 100u);
    EXPECT_NEAR(meshkernel::dist(out.front(), pts.front()), 0.0f, 1e-5f);
    EXPECT_NEAR(meshkernel::dist(out.back(), pts.back()), 0.0f, 1e-4f);

    // A corner at index 3: the output runs through it exactly once.
    std::vector<bool> corners(7, false);
    corners[3] = true;
    out.clear();
    interpolateCurveWithCorners(out, pts, corners, 3, false, false, 0.1f);
    int hits = 0;
    for (const point& p : out)
        if (meshkernel::dist(p, pts[3]) < 1e-4f) ++hits;
    EXPECT_EQ(hits, 1);

    // Points 0.2 apart are sampled at the spacing 0.05, even when 0.1 was asked
    // for: a 2 mm line then gets 2^2 / 100 / 0.05^2 = 16 samples, while the same
    // line through points 1 mm apart keeps 0.1 and the least count, 8.
    std::vector<point> dense, sparse;
    for (int i = 0; i <= 10; ++i) dense.emplace_back(0.2f * i, 0.0f, 0.0f);
    for (int i = 0; i <= 2; ++i) sparse.emplace_back(1.0f * i, 0.0f, 0.0f);
    out.clear();
    interpolateCurveWithCorners(out, dense, std::vector<bool>(dense.size(), false), 3, false, false, 0.1f);
    EXPECT_NEAR(double(out.size()), 16.0, 1.0);
    out.clear();
    interpolateCurveWithCorners(out, sparse, std::vector<bool>(sparse.size(), false), 3, false, false, 0.1f);
    EXPECT_EQ(out.size(), 8u);

    // Simplified, a straight run keeps only its ends.
    out.clear();
    interpolateCurveWithCorners(out, dense, std::vector<bool>(dense.size(), false), 1, false, true, 0.1f);
    EXPECT_EQ(out.size(), 2u);
}

TEST(CornerInterpolation, ClosedLoopStartsAtItsCorner)
{
    std::vector<point> ring;
    for (int i = 0; i < 8; ++i) {
        const float a = 2.0f * float(M_PI) * i / 8;
        ring.emplace_back(5 * std::cos(a), 5 * std::sin(a), 0.0f);
    }
    std::vector<bool> corners(8, false);
    corners[2] = true;
    std::vector<point> out;
    interpolateCurveWithCorners(out, ring, corners, 3, true, false, 0.1f);
    ASSERT_GT(out.size(), 100u);
    EXPECT_NEAR(meshkernel::dist(out.front(), ring[2]), 0.0f, 1e-4f);
    // ... and comes back to it within one sample step (near duplicates dropped).
    EXPECT_NEAR(meshkernel::dist(out.back(), ring[2]), 0.0f, 0.05f);
    // Smooth through the seam: the loop stays near the circle everywhere.
    for (const point& p : out) EXPECT_NEAR(std::hypot(p[0], p[1]), 5.0f, 0.1f);
}

}  // namespace
