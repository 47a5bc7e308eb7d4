// The curve helpers: cubic curves through point lists and their resampling at a
// spacing, pieces split at corners.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Marker3D.h"
#include "Object3D.h"
#include "nurbs/NurbsCurve.h"
#include "nurbs/NurbsSurface.h"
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

// ---- curves through points and markers, corners, offsets and projections ----

namespace {

using meshkernel::nurbs::KnotVector;

// The nearest distance from p to a dense sampling of the curve.
float distanceToCurve(const NurbsCurve& c, const point& p)
{
    float best = 1e30f;
    for (int i = 0; i <= 4000; ++i) {
        const Eigen::Vector3d q = c.point(i / 4000.0);
        best = std::min(best, meshkernel::dist(p, point(float(q.x()), float(q.y()), float(q.z()))));
    }
    return best;
}

point at(const NurbsCurve& c, double t)
{
    const Eigen::Vector3d q = c.point(t);
    return point(float(q.x()), float(q.y()), float(q.z()));
}

std::vector<point> ring(float radius, int n)
{
    std::vector<point> pts;
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * float(M_PI) * i / n;
        pts.emplace_back(radius * std::cos(a), radius * std::sin(a), 0.0f);
    }
    return pts;
}

void expectNear(const point& got, const point& want, float tol)
{
    EXPECT_LT(meshkernel::dist(got, want), tol) << "got (" << got[0] << ", " << got[1] << ", " << got[2]
                                                << ") want (" << want[0] << ", " << want[1] << ", " << want[2] << ")";
}

// Markers owned by the test.
struct Markers {
    std::vector<std::unique_ptr<Marker3D>> owned;
    std::vector<Marker3D*> list;
    explicit Markers(const std::vector<point>& pts)
    {
        const float white[3] = {1, 1, 1};
        for (const point& p : pts) {
            owned.push_back(std::make_unique<Marker3D>(p.data(), 0.1f, white, QString("m"), 1.0f));
            list.push_back(owned.back().get());
        }
    }
};

// 0..3 along x: a cubic with evenly spaced collinear control points runs at
// C(t) = (3t, 0, 0), C'(t) = (3, 0, 0).
std::unique_ptr<NurbsCurve> straight(float z)
{
    return std::unique_ptr<NurbsCurve>(makeCurveFromControlPoints(
        {point(0, 0, z), point(1, 0, z), point(2, 0, z), point(3, 0, z)}, false));
}

}  // namespace

TEST(CurveInterpolation, OpenAndClosedCurvesRunThroughTheirPoints)
{
    const std::vector<point> open = arc(5, 7);
    std::unique_ptr<NurbsCurve> c(makeInterpolatingCurve(open, 3, false));
    ASSERT_TRUE(c->isValid());
    EXPECT_EQ(c->firstParam(), 0.0);
    EXPECT_EQ(c->lastParam(), 1.0);
    expectNear(at(*c, 0.0), open.front(), 1e-5f);
    expectNear(at(*c, 1.0), open.back(), 1e-5f);
    for (const point& p : open) EXPECT_LT(distanceToCurve(*c, p), 2e-3f);

    // Closed: from the first point around and back to it, smoothly, on [0, 1].
    const std::vector<point> loopPts = ring(5, 8);
    std::unique_ptr<NurbsCurve> loop(makeInterpolatingCurve(loopPts, 3, true));
    ASSERT_TRUE(loop->isValid());
    EXPECT_EQ(loop->firstParam(), 0.0);
    EXPECT_EQ(loop->lastParam(), 1.0);
    expectNear(at(*loop, 0.0), loopPts[0], 1e-4f);
    expectNear(at(*loop, 1.0), loopPts[0], 1e-4f);
    for (const point& p : loopPts) EXPECT_LT(distanceToCurve(*loop, p), 2e-3f);
    const Eigen::Vector3d d0 = loop->firstDerivative(0.0).normalized(), d1 = loop->firstDerivative(1.0).normalized();
    EXPECT_GT(d0.dot(d1), 0.999);
    for (int i = 0; i <= 100; ++i) EXPECT_NEAR(meshkernel::len(at(*loop, i / 100.0)), 5.0f, 0.05f);
}

TEST(CurveInterpolation, TangentsAtPointsAndMarkers)
{
    const float h = float(M_SQRT1_2);
    const std::vector<point> bend = {point(0, 0, 0), point(1, 0, 0), point(1, 1, 0)};
    const struct {
        std::vector<point> pts;
        bool closed;
        std::vector<point> want;
    } cases[] = {
        // Below degree 2: the differences to both neighbours, one-sided at open ends.
        {bend, false, {point(1, 0, 0), point(h, h, 0), point(0, 1, 0)}},
        // Closed: p1 - p2, p2 - p0, p0 - p1.
        {bend, true, {point(0, -1, 0), point(h, h, 0), point(-1, 0, 0)}},
        // Back and forth: the middle tangent cancels to (0, 0, 1).
        {{point(0, 0, 0), point(1, 0, 0), point(0, 0, 0)}, false, {point(1, 0, 0), point(0, 0, 1), point(-1, 0, 0)}},
    };
    for (const auto& c : cases) {
        const std::vector<point> t = tangentsAtPoints(c.pts, 1, c.closed);
        ASSERT_EQ(t.size(), c.want.size());
        for (size_t i = 0; i < t.size(); ++i) expectNear(t[i], c.want[i], 1e-6f);
    }

    // From degree 2 on, the curve's own direction: along a circle, the tangent
    // is perpendicular to the radius and runs the way the points go.
    const std::vector<point> pts = ring(5, 12);
    Markers markers(pts);
    std::vector<point> tangents;
    std::unique_ptr<NurbsCurve> curve(makeCurveThroughMarkers(markers.list, 3, true, tangents));
    ASSERT_TRUE(curve->isValid());
    ASSERT_EQ(tangents.size(), pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        const point forward(-pts[i][1] / 5.0f, pts[i][0] / 5.0f, 0.0f);
        EXPECT_GT(dot(tangents[i], forward), 0.999f) << i;
    }
    EXPECT_EQ(tangentsAtMarkers(markers.list, 3, true), tangents);
    EXPECT_EQ(tangentsAtPoints(pts, 3, true), tangents);
}

TEST(CurveInterpolation, PiecewiseCurveKinksAtItsCorners)
{
    // An L: two straight pieces meeting at the corner (2, 0, 0), which the
    // curve reaches at t = 1/2; the corner's tangent is the bisector.
    const std::vector<point> ell = {point(0, 0, 0), point(1, 0, 0), point(2, 0, 0), point(2, 1, 0), point(2, 2, 0)};
    const std::vector<bool> corner = {false, false, true, false, false};
    std::unique_ptr<NurbsCurve> c(makePiecewiseCurveWithCorners(ell, corner, 3, false));
    ASSERT_TRUE(c->isValid());
    EXPECT_EQ(c->firstParam(), 0.0);
    EXPECT_EQ(c->lastParam(), 1.0);
    expectNear(at(*c, 0.0), ell[0], 1e-5f);
    expectNear(at(*c, 0.5), ell[2], 1e-5f);
    expectNear(at(*c, 1.0), ell[4], 1e-5f);
    for (int i = 0; i <= 50; ++i) {
        EXPECT_NEAR(at(*c, i / 100.0)[1], 0.0f, 1e-5f);
        EXPECT_NEAR(at(*c, 0.5 + i / 100.0)[0], 2.0f, 1e-5f);
    }
    Markers markers(ell);
    const std::vector<point> t = tangentsAtMarkersWithCorners(markers.list, corner, 3, false);
    const float h = float(M_SQRT1_2);
    const std::vector<point> want = {point(1, 0, 0), point(1, 0, 0), point(h, h, 0), point(0, 1, 0), point(0, 1, 0)};
    ASSERT_EQ(t.size(), want.size());
    for (size_t i = 0; i < t.size(); ++i) expectNear(t[i], want[i], 1e-4f);

    // Pieces of different degrees (a line, then a cubic through four points)
    // share one curve; the line keeps its even pace.
    const std::vector<point> mixed = {point(0, 0, 0), point(2, 0, 0), point(3, 1, 0), point(4, 0, 0), point(5, 1, 0)};
    std::unique_ptr<NurbsCurve> m(makePiecewiseCurveWithCorners(mixed, {false, true, false, false, false}, 3, false));
    ASSERT_TRUE(m->isValid());
    EXPECT_EQ(m->degree(), 3);
    expectNear(at(*m, 0.25), point(1, 0, 0), 1e-5f);
    expectNear(at(*m, 0.5), mixed[1], 1e-5f);
    for (const point& p : mixed) EXPECT_LT(distanceToCurve(*m, p), 2e-3f);

    // Closed with two corners: two pieces around, back to the first corner.
    const std::vector<point> square = {point(0, 0, 0), point(1, 0, 0), point(1, 1, 0), point(0, 1, 0)};
    std::unique_ptr<NurbsCurve> s(makePiecewiseCurveWithCorners(square, {true, false, true, false}, 2, true));
    ASSERT_TRUE(s->isValid());
    expectNear(at(*s, 0.0), square[0], 1e-5f);
    expectNear(at(*s, 0.5), square[2], 1e-5f);
    expectNear(at(*s, 1.0), square[0], 1e-5f);
    for (const point& p : square) EXPECT_LT(distanceToCurve(*s, p), 2e-3f);
}

TEST(CurveSampling, DerivativesTangentsAndLengthEstimate)
{
    auto line = straight(0.0f);
    std::vector<point> pts, ders;
    sampleCurveWithDerivatives(line.get(), 5, pts, ders);
    ASSERT_EQ(pts.size(), 5u);
    ASSERT_EQ(ders.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        expectNear(pts[size_t(i)], point(0.75f * i, 0, 0), 1e-5f);
        expectNear(ders[size_t(i)], point(3, 0, 0), 1e-4f);
    }
    for (const point& t : sampleCurveTangents(line.get(), 8)) expectNear(t, point(1, 0, 0), 1e-6f);
    // A curve collapsed to a point has no derivative: (1, 0, 0) stands in.
    std::unique_ptr<NurbsCurve> dot(makeCurveFromControlPoints(std::vector<point>(4, point(1, 2, 3)), false));
    const std::vector<point> still = sampleCurveTangents(dot.get(), 3);
    ASSERT_EQ(still.size(), 3u);
    for (const point& t : still) EXPECT_EQ(t, point(1, 0, 0));
    // Chords of 0.03 over a hundred steps (the last one past the end adds
    // nothing): the sum is 3 and the estimate its square root.
    EXPECT_NEAR(curveLengthEstimate(line.get()), std::sqrt(3.0f), 1e-3f);
}

TEST(CurveOffsets, KeysCarryTheirOffsetsAlongTheCurve)
{
    std::vector<point> curve, first, second;
    for (int i = 0; i <= 10; ++i) {
        curve.emplace_back(float(i), 0.0f, 0.0f);
        first.push_back(curve.back() + point(0, 7, 7));  // replaced between the keys
        second.push_back(curve.back() + point(0, -1, 0));
    }
    first[0] = curve[0] + point(0, 1, 0);
    first[10] = curve[10] + point(0, 0, 3);
    second[10] = curve[10] + point(0, 0, -1);

    // Keys within 2 mm of the curve snap to points 0 and 10; a far one is ignored.
    Markers keys({point(0, 0.5f, 0), point(10, 0, 1.5f), point(5, 5, 0)});
    interpolateOffsetsAlongCurve(curve, keys.list, first, second);
    // Halfway: the direction turned halfway from +y to +z, the length halfway from 1 to 3.
    const float r = 2.0f * float(M_SQRT1_2);
    expectNear(first[5] - curve[5], point(0, r, r), 1e-5f);
    expectNear(first[0] - curve[0], point(0, 1, 0), 1e-6f);
    // A fifth of the way: turned by 18 degrees, length 1.4.
    const float a = float(M_PI) / 10.0f;
    expectNear(first[2] - curve[2], point(0, 1.4f * std::cos(a), 1.4f * std::sin(a)), 1e-5f);
    // The second list: from -y to -z at length 1.
    expectNear(second[5] - curve[5], point(0, -float(M_SQRT1_2), -float(M_SQRT1_2)), 1e-5f);

    // Without a key near the curve nothing moves.
    std::vector<point> a1 = first, b1 = second;
    Markers far({point(5, 3, 0)});
    interpolateOffsetsAlongCurve(curve, far.list, a1, b1);
    EXPECT_EQ(a1, first);
    EXPECT_EQ(b1, second);
}

TEST(CurveProjection, RaysFromCurvesAndSurfaceEdgesMeetTheModel)
{
    // A wall in the plane z = 5 over x in [-1, 6].
    auto* mesh = new meshkernel::Mesh;
    mesh->vertices = {point(-1, -1, 5), point(6, -1, 5), point(6, 1, 5), point(-1, 1, 5)};
    mesh->faces = {meshkernel::Mesh::Face(0, 1, 2), meshkernel::Mesh::Face(0, 2, 3)};
    Object3D wall(mesh, "wall", "", 1, 1, 1, false);

    // Between two lines at z = 0 and z = 10, five rays at x = 0, 0.75 ... 3 all hit.
    auto low = straight(0.0f), high = straight(10.0f);
    const std::vector<point> hits = projectBetweenCurves(low.get(), high.get(), 4, &wall);
    ASSERT_EQ(hits.size(), 5u);
    for (int i = 0; i < 5; ++i) expectNear(hits[size_t(i)], point(0.75f * i, 0, 5), 1e-4f);
    // Rays that point away from the wall find nothing.
    EXPECT_TRUE(projectBetweenCurves(high.get(), straight(20.0f).get(), 4, &wall).empty());

    // A flat strip whose u = 0 edge runs along x from 0 to 10 at z = 0 and
    // whose u direction is +z: the rays at x = 0, 2.5, 5 meet the wall, the
    // ones beyond x = 6 miss.
    meshkernel::nurbs::NurbsSurface strip;
    ASSERT_TRUE(strip.set(1, 1, KnotVector::clampedUniform(1, 2), KnotVector::clampedUniform(1, 2), 2, 2,
                          {Eigen::Vector3d(0, 0, 0), Eigen::Vector3d(10, 0, 0), Eigen::Vector3d(0, 0, 1),
                           Eigen::Vector3d(10, 0, 1)}));
    const std::vector<point> edgeHits = projectAlongSurfaceEdge(&strip, 4, &wall);
    ASSERT_EQ(edgeHits.size(), 3u);
    for (int i = 0; i < 3; ++i) expectNear(edgeHits[size_t(i)], point(2.5f * i, 0, 5), 1e-4f);
}
