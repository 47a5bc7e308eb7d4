#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "curvepaths.h"

using meshkernel::animationPath;
using meshkernel::point;
namespace nurbs = meshkernel::nurbs;

namespace {

bool finitePoint(const point& p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

float angleBetween(const point& a, const point& b)
{
    return std::acos(std::max(-1.0f, std::min(1.0f, meshkernel::dot(a, b) / (meshkernel::len(a) * meshkernel::len(b)))));
}

// Distance from p to the segment a-b.
float segmentDistance(const point& p, const point& a, const point& b)
{
    const point ab = b - a;
    float t = meshkernel::dot(p - a, ab) / meshkernel::len2(ab);
    t = std::max(0.0f, std::min(1.0f, t));
    return meshkernel::dist(p, a + ab * t);
}

std::vector<point> sameNormals(size_t n, point v = point(0, 0, 1))
{
    return std::vector<point>(n, v);
}

// A sampled path with the curvature check off and no clean-up.
animationPath sampled(const std::vector<point>& pts, int degree = 3, float maxStep = 0.05f, float radius = 3.0f,
                      std::vector<point> normals = {})
{
    if (normals.empty()) normals = sameNormals(pts.size());
    return animationPath(pts, normals, degree, maxStep, true, radius, 0.5f, 0.8f, true, false);
}

}  // namespace

TEST(CurvePath, TwoPointsGiveOneStraightSpan)
{
    struct Case {
        float length, maxStep;
        int minCount, maxCount;
    };
    // max(3, ceil(L / min(L / 4, maxStep))); the last case sits at L / 4 where
    // rounding may add one sample.
    const std::vector<Case> cases = {{10.0f, 0.3f, 34, 34}, {1.0f, 0.07f, 15, 15}, {0.1f, 0.5f, 4, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const point a(1, 2, 3), b(1 + c.length * 0.6f, 2, 3 + c.length * 0.8f);
        const animationPath path = sampled({a, b}, 3, c.maxStep);
        ASSERT_EQ(path.linePoints.size(), 2u);
        EXPECT_EQ(path.lineFlags, (std::vector<bool>{true, true}));
        const int n = int(path.pathPoints.size());
        EXPECT_GE(n, c.minCount);
        EXPECT_LE(n, c.maxCount);
        EXPECT_EQ(path.spanStarts, (std::vector<int32_t>{0, n - 1}));
        ASSERT_EQ(path.pathTangents.size(), size_t(n));
        ASSERT_EQ(path.pathParams.size(), size_t(n));
        ASSERT_EQ(path.pathSpanParams.size(), size_t(n));
        ASSERT_EQ(path.pathLengths.size(), size_t(n));
        EXPECT_EQ(path.pathPoints.front(), a);
        EXPECT_LT(meshkernel::dist(path.pathPoints.back(), b), 1e-5f);
        EXPECT_EQ(path.pathParams.front(), 0.0f);
        EXPECT_EQ(path.pathParams.back(), 1.0f);
        EXPECT_NEAR(path.getLenght(), c.length, 1e-5f * c.length);
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(path.pathSpanParams[size_t(i)], float(i) / float(n - 1), 1e-6f);
            EXPECT_LT(meshkernel::dist(path.pathTangents[size_t(i)], point(0.6f, 0, 0.8f)), 1e-5f);
            if (i > 0) {
                EXPECT_GE(path.pathParams[size_t(i)], path.pathParams[size_t(i - 1)]);
            }
        }
        EXPECT_EQ(path.getTessellation(), path.pathPoints);
        EXPECT_EQ(path.getParams(), path.pathLengths);
        EXPECT_EQ(path.getTangents(), path.pathTangents);
        EXPECT_EQ(path.getPoints(), path.linePoints);
        EXPECT_FALSE(path.pathCurve);
    }
}

TEST(CurvePath, FilletCorners)
{
    const float s2 = std::sqrt(0.5f);
    struct Case {
        const char* what;
        point prev, next;  // corner at the origin
        float radius;
        float setback;
        float midDistance;     // corner to arc midpoint
        bool touchesCircle;    // the setback is not limited
    };
    const float c30 = std::cos(float(M_PI) / 6), s30 = 0.5f;
    const std::vector<Case> cases = {
        {"right angle, long legs", {-10, 0, 0}, {0, 10, 0}, 3.0f, 3.0f, 3.0f * (1 - s2) / s2, true},
        {"right angle, short legs", {-4, 0, 0}, {0, 4, 0}, 3.0f, 4.0f / 2.1f, (4.0f / 2.1f) * (1 - s2) / s2, false},
        {"60 degree corner", {20, 0, 0}, {20 * 0.5f, 20 * c30, 0}, 3.0f, 3.0f * c30 / s30, 3.0f, true},
        {"straight through", {-5, 0, 0}, {7, 0, 0}, 3.0f, 1e-4f, -1.0f, false},
        {"no radius", {-5, 0, 0}, {0, 5, 0}, 0.0f, 0.0f, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        animationPath path = sampled({{0, 0, 0}, {1, 0, 0}});
        path.prepare_linesfilled(c.radius, {c.prev, point(0, 0, 0), c.next},
                                 {point(0, 0, 2), point(0, 3, 0), point(4, 0, 0)});
        ASSERT_EQ(path.linePoints.size(), 5u);
        EXPECT_EQ(path.lineFlags, (std::vector<bool>{true, true, false, true, true}));
        EXPECT_EQ(path.lineNormals, (std::vector<point>{{0, 0, 1}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}}));
        EXPECT_EQ(path.linePoints.front(), c.prev);
        EXPECT_EQ(path.linePoints.back(), c.next);
        const point a = meshkernel::normalized(c.prev), b = meshkernel::normalized(c.next);
        EXPECT_LT(meshkernel::dist(path.linePoints[1], a * c.setback), 1e-5f);
        EXPECT_LT(meshkernel::dist(path.linePoints[3], b * c.setback), 1e-5f);
        if (c.midDistance >= 0) {
            EXPECT_NEAR(meshkernel::len(path.linePoints[2]), c.midDistance, 1e-5f);
        }
        for (const point& p : path.linePoints) EXPECT_TRUE(finitePoint(p));
        if (c.touchesCircle) {
            // The tangent points and the arc midpoint lie on the circle of the
            // given radius that touches both legs.
            const point centre = meshkernel::normalized(a + b) * (c.radius / std::sin(angleBetween(a, b) / 2));
            for (int i : {1, 2, 3}) EXPECT_NEAR(meshkernel::dist(path.linePoints[size_t(i)], centre), c.radius, 1e-4f);
        }
    }
}

TEST(CurvePath, FilletedCornerPath)
{
    const std::vector<point> pts = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    const animationPath path = sampled(pts, 3, 0.05f, 3.0f);
    ASSERT_EQ(path.spanStarts.size(), 4u);
    const auto& P = path.pathPoints;
    EXPECT_LT(meshkernel::dist(P[size_t(path.spanStarts[1])], point(7, 0, 0)), 1e-5f);
    EXPECT_LT(meshkernel::dist(P[size_t(path.spanStarts[2])], point(10, 3, 0)), 1e-5f);
    EXPECT_LT(meshkernel::dist(P.back(), point(10, 10, 0)), 1e-5f);
    // Quarter arc of radius 3 between two legs of 7.
    EXPECT_NEAR(path.getLenght(), 14.0f + 1.5f * float(M_PI), 0.05f);
    const point centre(7, 3, 0);
    for (size_t i = 1; i < P.size(); ++i) {
        // Samples are evenly spaced in the span parameter, not exactly in length.
        EXPECT_LE(meshkernel::dist(P[i], P[i - 1]), 0.06f);
        EXPECT_GT(meshkernel::dot(path.pathTangents[i], path.pathTangents[i - 1]), 0.99f);
        EXPECT_NEAR(meshkernel::len(path.pathTangents[i]), 1.0f, 1e-5f);
        EXPECT_GE(path.pathLengths[i], path.pathLengths[i - 1]);
        if (P[i][0] > 7 && P[i][1] < 3) {
            EXPECT_NEAR(meshkernel::dist(P[i], centre), 3.0f, 0.1f);
        }
    }

    // With degree 1 the fillet becomes two straight pieces through the arc midpoint.
    const animationPath linear = sampled(pts, 1, 0.05f, 3.0f);
    const point T1(7, 0, 0), T2(10, 3, 0), M = linear.linePoints[2];
    // The samples reach out to the midpoint: their largest distance from the
    // chord T1-T2 is the midpoint's, within a sampling step.
    float reach = 0.0f;
    for (const point& p : linear.pathPoints) {
        if (p[0] > 7 && p[1] < 3) {
            reach = std::max(reach, segmentDistance(p, T1, T2));
            EXPECT_LT(std::min(segmentDistance(p, T1, M), segmentDistance(p, M, T2)), 1e-5f);
        }
    }
    EXPECT_NEAR(reach, segmentDistance(M, T1, T2), 0.05f);
}

TEST(CurvePath, CurvatureCheck)
{
    const std::vector<point> pts = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 5}};
    struct Case {
        float radius, minRadius;
        bool skip;
        bool built;
    };
    const std::vector<Case> cases = {
        {3.0f, 1.0f, false, true},
        {1.0f, 1.5f, false, false},
        {1.0f, 1.5f, true, true},
        // The quadratic through the fillet's three points bends tighter than the arc.
        {3.0f, 3.0f, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.radius << " " << c.minRadius << " " << c.skip);
        const animationPath path(pts, sameNormals(4), 3, 0.05f, true, c.radius, 2.5f, c.minRadius, c.skip, false);
        EXPECT_EQ(!path.getTessellation().empty(), c.built);
        if (c.built) continue;
        EXPECT_EQ(path.getLenght(), 0.0f);
        EXPECT_TRUE(path.linePoints.empty());
        EXPECT_TRUE(path.lineNormals.empty());
        EXPECT_TRUE(path.lineFlags.empty());
        EXPECT_TRUE(path.spanStarts.empty());
        std::vector<point> P{{1, 1, 1}}, T{{1, 1, 1}}, N{{1, 1, 1}};
        path.cleaned_ui_(0.025f, P, T, N);
        EXPECT_TRUE(P.empty() && T.empty() && N.empty());
        point q(7, 7, 7), t(7, 7, 7), n(7, 7, 7);
        path.eval(0.5f, q, t, n, false);
        EXPECT_EQ(q, point(7, 7, 7));
        EXPECT_EQ(t, point(7, 7, 7));
        EXPECT_EQ(n, point(7, 7, 7));
    }
}

TEST(CurvePath, CleanUp)
{
    // Input point i carries the unit normal at angle 0.2 i in the x-y plane, so
    // the final order of the points can be read back from lineNormals (the end
    // points, and one of the three entries of every corner).
    auto indexNormals = [](size_t n) {
        std::vector<point> v;
        for (size_t i = 0; i < n; ++i) v.emplace_back(std::cos(0.2f * float(i)), std::sin(0.2f * float(i)), 0.0f);
        return v;
    };
    auto order = [](const animationPath& p) {
        std::vector<int> idx;
        auto index = [](const point& n) { return int(std::lround(std::atan2(n[1], n[0]) / 0.2f)); };
        idx.push_back(index(p.lineNormals.front()));
        for (size_t i = 1; i + 1 < p.lineNormals.size(); i += 3) idx.push_back(index(p.lineNormals[i]));
        idx.push_back(index(p.lineNormals.back()));
        return idx;
    };
    struct Case {
        const char* what;
        std::vector<point> pts;
        bool clean;
        bool cleaned;
        std::vector<int> kept;  // input indices in their final order
    };
    const std::vector<Case> cases = {
        {"third point doubling back over the first segment",
         {{0, 0, 0}, {1, 0, 0}, {0.5f, 0.2f, 0}, {2, 0, 0}, {3, 2, 0}, {4, 0, 0}, {5, 2, 0}},
         true,
         true,
         {0, 1, 3, 4, 5, 6}},
        {"third-last point doubling back over the last segment",
         {{0, 2, 0}, {1, 0, 0}, {2, 2, 0}, {3, 0, 0}, {5.5f, 0.25f, 0}, {5, 0, 0}, {6, 0, 0}},
         true,
         true,
         {0, 1, 2, 3, 5, 6}},
        {"crowded points are thinned",
         {{0, 0, 0}, {1, 0, 0}, {1.05f, 0.01f, 0}, {2, 1, 0}, {2, 1.08f, 0}, {3, 0, 0}, {4, 1, 0}, {5, 0, 0}},
         true,
         true,
         {0, 1, 3, 5, 6, 7}},
        {"point falling back onto the previous segment swaps places",
         {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {4, 1, 0}, {3, 1.05f, 0}, {5, 1, 0}, {6, 1, 0}},
         true,
         true,
         {0, 1, 2, 4, 3, 5, 6}},
        {"fewer than five survivors keep the input",
         {{0, 0, 0}, {1, 0, 0}, {0.5f, 0.2f, 0}, {2, 0, 0}, {2.05f, 0, 0}},
         true,
         false,
         {0, 1, 2, 3, 4}},
        {"no clean-up asked",
         {{0, 0, 0}, {1, 0, 0}, {0.5f, 0.2f, 0}, {2, 0, 0}, {3, 2, 0}, {4, 0, 0}, {5, 2, 0}},
         false,
         false,
         {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const animationPath path(c.pts, indexNormals(c.pts.size()), 3, 0.05f, true, 0.2f, 0.5f, 0.8f, true, c.clean);
        EXPECT_EQ(path.cleaned, c.cleaned);
        EXPECT_EQ(order(path), c.kept);
        ASSERT_EQ(path.linePoints.size(), 3 * c.kept.size() - 4);
        EXPECT_EQ(path.linePoints.front(), c.pts[size_t(c.kept.front())]);
        EXPECT_EQ(path.linePoints.back(), c.pts[size_t(c.kept.back())]);
        // Interior corners: the arc midpoint lies close to its corner.
        for (size_t k = 1; k + 1 < c.kept.size(); ++k)
            EXPECT_LT(meshkernel::dist(path.linePoints[3 * k - 1], c.pts[size_t(c.kept[k])]), 0.3f) << "corner " << k;
    }
}

TEST(CurvePathFrames, SampleCountFollowsLength)
{
    struct Case {
        float length;
        size_t frames;
    };
    // K = max(10, trunc(length / step)) steps, K + 1 frames.
    for (const auto& c : std::vector<Case>{{0.1f, 11}, {0.26f, 11}, {0.31f, 13}, {1.01f, 41}, {2.01f, 81}}) {
        SCOPED_TRACE(c.length);
        // Dense samples, so that every visited parameter finds a sample of its own.
        const animationPath path = sampled({{0, 0, 0}, {c.length, 0, 0}}, 3, 0.001f);
        std::vector<point> P, T, N;
        path.cleaned_ui_(0.025f, P, T, N);
        EXPECT_EQ(P.size(), c.frames);
        EXPECT_EQ(T.size(), P.size());
        EXPECT_EQ(N.size(), P.size());
        EXPECT_EQ(P.front(), point(0, 0, 0));
        EXPECT_LT(meshkernel::dist(P.back(), point(c.length, 0, 0)), 1e-5f);
    }

    // A cleaned path drops frames within twice the step of the last kept one.
    std::vector<point> zig;
    for (int i = 0; i < 8; ++i) zig.emplace_back(float(i), (i % 2) ? 1.0f : 0.0f, 0.0f);
    const animationPath path(zig, sameNormals(zig.size()), 3, 0.01f, true, 3.0f, 0.5f, 0.8f, true, true);
    ASSERT_TRUE(path.cleaned);
    std::vector<point> P, T, N;
    path.cleaned_ui_(0.025f, P, T, N);
    const size_t visited = size_t(path.getLenght() / 0.025f) + 1;
    EXPECT_LT(P.size(), visited / 2 + 2);
    EXPECT_GT(P.size(), visited / 3 - 2);
    for (size_t i = 1; i < P.size(); ++i) EXPECT_GT(meshkernel::dist(P[i], P[i - 1]), 0.05f);
}

TEST(CurvePathFrames, FramesAreOrthonormalAndTransported)
{
    struct Case {
        const char* what;
        std::vector<point> pts;
        int degree;
    };
    const std::vector<Case> cases = {
        {"planar zigzag", {{0, 0, 0}, {4, 3, 0}, {8, 0, 0}, {12, 4, 0}, {15, 1, 0}}, 3},
        {"planar zigzag, degree 1", {{0, 0, 0}, {4, 3, 0}, {8, 0, 0}, {12, 4, 0}, {15, 1, 0}}, 1},
        {"hairpin", {{0, 0, 0}, {10, 0, 0}, {10, 0.5f, 0}, {0, 1, 0}}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Normals along +z: perpendicular to the planar path, and the stored end
        // normal equals the transported one, so there is no twist to spread.
        const animationPath path = sampled(c.pts, c.degree, 0.01f, 2.0f);
        std::vector<point> P, T, N;
        path.cleaned_ui_(0.025f, P, T, N);
        ASSERT_GT(P.size(), 100u);
        EXPECT_LT(meshkernel::dist(T[0], meshkernel::normalized(P[1] - P[0])), 1e-6f);
        for (size_t i = 0; i < P.size(); ++i) {
            EXPECT_NEAR(meshkernel::len(T[i]), 1.0f, 1e-5f);
            EXPECT_LT(meshkernel::dist(N[i], point(0, 0, 1)), 1e-4f) << i;
            if (i > 0) {
                EXPECT_GE(meshkernel::dot(T[i], T[i - 1]), 0.0f) << i;
            }
        }
    }

    // A helix-like path in space: normals stay unit, perpendicular to the
    // tangents and turn smoothly.
    std::vector<point> helix;
    for (int i = 0; i < 12; ++i) helix.emplace_back(5 * std::cos(0.6f * i), 5 * std::sin(0.6f * i), 0.8f * i);
    std::vector<point> normals;
    const point t0 = meshkernel::normalized(helix[1] - helix[0]);
    normals.push_back(meshkernel::normalized(meshkernel::cross(t0, point(0, 0, 1))));
    for (size_t i = 1; i < helix.size(); ++i) normals.push_back(normals[0]);
    const animationPath path = sampled(helix, 3, 0.01f, 1.0f, normals);
    std::vector<point> P, T, N;
    path.cleaned_ui_(0.025f, P, T, N);
    ASSERT_GT(P.size(), 100u);
    for (size_t i = 1; i < P.size(); ++i) {
        EXPECT_NEAR(meshkernel::len(N[i]), 1.0f, 1e-5f);
        EXPECT_LT(std::fabs(meshkernel::dot(N[i], T[i])), 2e-3f) << i;
        EXPECT_GT(meshkernel::dot(N[i], N[i - 1]), 0.99f) << i;
    }
}

TEST(CurvePathFrames, EndTwistIsSpreadEvenly)
{
    // Straight path along x: transport keeps the first normal (+z); the turn to
    // the last stored normal (+y) is spread so that frame k is turned by
    // k / count of the right angle.
    const animationPath path = sampled({{0, 0, 0}, {1, 0, 0}}, 3, 0.01f, 3.0f, {{0, 0, 1}, {0, 1, 0}});
    std::vector<point> P, T, N;
    path.cleaned_ui_(0.025f, P, T, N);
    ASSERT_EQ(N.size(), 41u);
    const float count = float(N.size());
    for (size_t k = 0; k < N.size(); ++k) {
        const float a = float(M_PI / 2) * float(k) / count;
        EXPECT_LT(meshkernel::dist(N[k], point(0, std::sin(a), std::cos(a))), 1e-5f) << k;
    }
}

TEST(CurvePathCurveForm, CubicBetweenEnds)
{
    const std::vector<point> pts = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}};
    const animationPath path(pts, {{0, 0, 2}, {5, 5, 5}, {5, 5, 5}, {0, 3, 0}}, 3, 0.05f, false, 3.0f, 2.5f, 0.8f,
                             false, false);
    ASSERT_TRUE(path.pathCurve);
    const auto& ctrl = path.pathCurve->controlPoints();
    ASSERT_EQ(ctrl.size(), 4u);
    EXPECT_LT((ctrl[1] - Eigen::Vector3d(2.25, 0, 0)).norm(), 1e-6);
    EXPECT_LT((ctrl[2] - Eigen::Vector3d(0.75, 1, 0)).norm(), 1e-6);
    EXPECT_TRUE(path.linePoints.empty());
    EXPECT_TRUE(path.pathPoints.empty());
    EXPECT_EQ(path.lineNormals, (std::vector<point>{{0, 0, 2}, {0, 3, 0}}));  // stored as given

    const auto tess = path.getTessellation();
    ASSERT_EQ(tess.size(), 50u);
    EXPECT_EQ(tess.front(), point(0, 0, 0));
    EXPECT_LT(meshkernel::dist(tess.back(), point(3, 1, 0)), 1e-5f);
    float polyline = 0;
    for (size_t i = 1; i < tess.size(); ++i) polyline += meshkernel::dist(tess[i], tess[i - 1]);
    EXPECT_NEAR(path.getLenght(), polyline, 1e-3f);

    std::vector<point> P, T, N;
    path.cleaned_ui_(0.025f, P, T, N);
    EXPECT_EQ(P.size(), size_t(path.getLenght() / 0.025f) + 1);
    EXPECT_LT(meshkernel::dist(P.back(), point(3, 1, 0)), 1e-5f);

    // eval: the normal turns from the first stored normal (+z) towards the last
    // (+y) along the curve, kept perpendicular to the tangent; at exactly 1 the
    // stored normal comes back as it is.
    point q, t, n;
    path.eval(0.0f, q, t, n, false);
    EXPECT_EQ(q, point(0, 0, 0));
    EXPECT_LT(meshkernel::dist(t, point(1, 0, 0)), 1e-6f);
    EXPECT_LT(meshkernel::dist(n, point(0, 0, 1)), 1e-6f);
    float lastZ = 1.0f;
    for (float u : {0.25f, 0.5f, 0.75f, 0.99f}) {
        path.eval(u, q, t, n, false);
        EXPECT_NEAR(meshkernel::len(n), 1.0f, 1e-5f);
        EXPECT_NEAR(meshkernel::dot(n, t), 0.0f, 1e-5f);
        EXPECT_LT(n[2], lastZ);
        lastZ = n[2];
    }
    path.eval(1.0f, q, t, n, false);
    EXPECT_EQ(n, point(0, 3, 0));
    EXPECT_LT(meshkernel::dist(q, point(3, 1, 0)), 1e-6f);
}

TEST(CurvePathEval, SampledForm)
{
    // An L-shaped path: the straight spans blend between their end normals, the
    // fillet span keeps the corner's normal.
    const std::vector<point> pts = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    const std::vector<point> normals = {{0, 0, 1}, {0, 0, 1}, {1, 0, 0}};
    const animationPath path = sampled(pts, 3, 0.05f, 3.0f, normals);
    point q, t, n;
    path.eval(0.0f, q, t, n, false);
    EXPECT_EQ(q, point(0, 0, 0));
    EXPECT_LT(meshkernel::dist(n, point(0, 0, 1)), 1e-6f);

    // By length: the sample nearest to arc length 3.5 on the first leg.
    path.eval(3.5f, q, t, n, true);
    EXPECT_NEAR(q[0], 3.5f, 0.03f);
    EXPECT_LT(meshkernel::dist(n, point(0, 0, 1)), 1e-6f);

    // On the fillet both ends carry the corner normal (+z).
    const float middle = path.pathParams[size_t(path.spanStarts[1] + path.spanStarts[2]) / 2];
    path.eval(middle, q, t, n, false);
    EXPECT_LT(meshkernel::dist(n, point(0, 0, 1)), 1e-6f);

    // Halfway along the last leg the normal is halfway from +z to +x, made
    // perpendicular to the leg (+y): (1, 0, 1) / sqrt 2.
    const float halfLast = (path.pathLengths[size_t(path.spanStarts[2])] + path.getLenght()) / 2;
    path.eval(halfLast, q, t, n, true);
    EXPECT_NEAR(q[1], 6.5f, 0.05f);
    EXPECT_LT(meshkernel::dist(n, point(std::sqrt(0.5f), 0, std::sqrt(0.5f))), 0.01f);

    // The last sample takes the last normal.
    path.eval(1.0f, q, t, n, false);
    EXPECT_EQ(q, path.pathPoints.back());
    EXPECT_LT(meshkernel::dist(n, point(1, 0, 0)), 1e-6f);
}

TEST(CurvePath, DegenerateInputsGiveNoNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<point> pts;
        std::vector<point> normals;  // empty: +z for every point
        int degree = 3;
        float maxStep = 0.05f, radius = 3.0f;
    };
    const std::vector<Case> cases = {
        {"no point", {}, {}},
        {"one point", {{1, 2, 3}}, {}},
        {"normals missing", {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}, {{0, 0, 1}}},
        {"repeated points", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 1, 0}}, {}},
        {"all points equal", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {}},
        {"two equal points", {{1, 1, 1}, {1, 1, 1}}, {}},
        {"collinear points", {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {5, 5, 0}}, {}},
        {"path doubling back on itself", {{0, 0, 0}, {5, 0, 0}, {0, 0, 0}, {5, 0, 0}}, {}},
        // Reversing legs along a slant: the cosine of the half angle rounds above 1.
        {"path doubling back at a slant", {{0, 0, 0}, {-6.35839367f, 8.98272896f, -3.55801344f}, {0, 0, 0}}, {}},
        {"zero normals", {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"normals along the path", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}},
        {"zero step", {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}}, {}, 3, 0.0f},
        {"negative step", {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}}, {}, 3, -1.0f},
        {"NaN step", {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}}, {}, 3, nan},
        {"degree 0", {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}}, {}, 0},
        {"degree above the point count", {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}}, {}, 9},
        {"zero radius", {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}}, {}, 3, 0.05f, 0.0f},
        {"negative radius", {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}}, {}, 3, 0.05f, -2.0f},
        {"tiny segment", {{0, 0, 0}, {5, 0, 0}, {5, 1e-30f, 0}, {5, 5, 0}}, {}},
    };
    auto allFinite = [](const std::vector<point>& v) {
        for (const point& p : v)
            if (!finitePoint(p)) return false;
        return true;
    };
    for (const auto& c : cases) {
        for (bool filleted : {true, false})
            for (bool clean : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.what << (filleted ? ", filleted" : ", curve")
                                                << (clean ? ", cleaned" : ""));
                const auto normals = c.normals.empty() ? sameNormals(c.pts.size()) : c.normals;
                const animationPath path(c.pts, normals, c.degree, c.maxStep, filleted, c.radius, 0.5f, 0.8f, true,
                                         clean);
                EXPECT_TRUE(allFinite(path.getTessellation()));
                EXPECT_TRUE(allFinite(path.pathTangents));
                EXPECT_TRUE(allFinite(path.lineNormals));
                EXPECT_TRUE(std::isfinite(path.getLenght()));
                for (float v : path.pathParams) EXPECT_TRUE(std::isfinite(v));
                for (float v : path.pathLengths) EXPECT_TRUE(std::isfinite(v));
                ASSERT_EQ(path.pathParams.size(), path.pathPoints.size());
                std::vector<point> P, T, N;
                path.cleaned_ui_(0.025f, P, T, N);
                EXPECT_TRUE(allFinite(P) && allFinite(T) && allFinite(N));
                EXPECT_EQ(T.size(), P.size());
                EXPECT_EQ(N.size(), P.size());
                for (float u : {0.0f, 0.3f, 1.0f}) {
                    point q, t, n;
                    path.eval(u, q, t, n, false);
                    EXPECT_TRUE(finitePoint(q) && finitePoint(t) && finitePoint(n));
                }
            }
    }

    // Specific outcomes: a single point or mismatched lists give an empty path;
    // straight-through corners get the tiny setback.
    EXPECT_TRUE(sampled({{1, 2, 3}}).getTessellation().empty());
    const animationPath mismatched({{0, 0, 0}, {1, 0, 0}}, {{0, 0, 1}}, 3, 0.05f, true, 3, 0.5f, 0.8f, true, false);
    EXPECT_TRUE(mismatched.getTessellation().empty());
    const animationPath line = sampled({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    ASSERT_EQ(line.linePoints.size(), 5u);
    EXPECT_NEAR(line.linePoints[1][0], 1 - 1e-4f, 1e-6f);
    EXPECT_NEAR(line.linePoints[3][0], 1 + 1e-4f, 1e-6f);
    EXPECT_NEAR(line.getLenght(), 2.0f, 1e-5f);
}

TEST(CurveFunctions, MeasureAndSample)
{
    const auto bez = [](Eigen::Vector3d a, Eigen::Vector3d b, Eigen::Vector3d c, Eigen::Vector3d d) {
        return nurbs::NurbsCurve::bezier(a, b, c, d);
    };
    // A straight, evenly parametrised cubic of length 3.
    const auto straight = bez({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0});
    EXPECT_NEAR(meshkernel::curveLength(straight), 3.0f, 1e-5f);
    EXPECT_TRUE(meshkernel::curvePoints(straight, 0).empty());
    EXPECT_EQ(meshkernel::curvePoints(straight, 1), std::vector<point>{point(0, 0, 0)});
    const auto five = meshkernel::curvePoints(straight, 5);
    ASSERT_EQ(five.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(five[size_t(i)][0], 0.75f * i, 1e-5f);
    for (const point& t : meshkernel::curveTangents(straight, 7)) EXPECT_EQ(t, point(1, 0, 0));
    for (double r : meshkernel::curveCurvatureRadii(straight, 7)) EXPECT_TRUE(std::isinf(r));

    // curveSegmentCount: max(3, ceil(length / step)); 0 when no count exists.
    EXPECT_EQ(meshkernel::curveSegmentCount(straight, 0.3f), 10);
    EXPECT_EQ(meshkernel::curveSegmentCount(straight, 0.7f), 5);
    EXPECT_EQ(meshkernel::curveSegmentCount(straight, 2.0f), 3);
    EXPECT_EQ(meshkernel::curveSegmentCount(straight, 0.0f), 0);
    // Coordinates beyond single precision: the length is not a number.
    const auto huge = bez({1e300, 0, 0}, {1e300, 0, 0}, {1e300, 0, 0}, {1e300, 0, 0});
    EXPECT_TRUE(std::isnan(meshkernel::curveLength(huge)));
    EXPECT_EQ(meshkernel::curveSegmentCount(huge, 0.1f), 0);

    // A constant curve has no direction: tangents fall back to (1, 0, 0).
    const auto still = bez({1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1});
    EXPECT_EQ(meshkernel::curveTangentAt(still, 0.5f), point(1, 0, 0));
    EXPECT_EQ(meshkernel::curveLength(still), 0.0f);

    // Parameters beyond the ends give the end points.
    EXPECT_EQ(meshkernel::curvePointAt(straight, 1.5f), point(3, 0, 0));
    EXPECT_EQ(meshkernel::curvePointAt(straight, -0.5f), point(0, 0, 0));
}

TEST(CurveFunctions, RadiusAtLeastScansTheAskedHalves)
{
    // Gentle in the first half, a tight bend near the end.
    const auto curve = nurbs::NurbsCurve::bezier({0, 0, 0}, {4, 0, 0}, {5, 0, 0}, {5, 1, 0});
    const auto radii = meshkernel::curveCurvatureRadii(curve, 101);
    double firstMin = HUGE_VAL, secondMin = HUGE_VAL;
    for (size_t i = 0; i < radii.size(); ++i) {
        if (i <= 50) firstMin = std::min(firstMin, radii[i]);
        if (i >= 50) secondMin = std::min(secondMin, radii[i]);
    }
    ASSERT_LT(secondMin * 2, firstMin);
    const float between = float((firstMin + secondMin) / 2);
    EXPECT_TRUE(meshkernel::curveRadiusAtLeast(curve, true, false, between));
    EXPECT_FALSE(meshkernel::curveRadiusAtLeast(curve, false, true, between));
    EXPECT_FALSE(meshkernel::curveRadiusAtLeast(curve, true, true, between));
    // Neither half: the parameter 0.5 alone.
    EXPECT_TRUE(meshkernel::curveRadiusAtLeast(curve, false, false, float(radii[50]) * 0.999f));
    EXPECT_FALSE(meshkernel::curveRadiusAtLeast(curve, false, false, float(radii[50]) * 1.001f));
    EXPECT_TRUE(meshkernel::curveRadiusAtLeast(curve, true, true, float(std::min(firstMin, secondMin)) * 0.999f));
}
