#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "ArmCurveGeometry.h"
#include "KDtree.h"
#include "TestMeshes.h"
#include "meshDistance.h"

using meshkernel::point;

namespace {

constexpr float kPi = 3.14159265f;

::testing::AssertionResult near3(point a, point b, float tol)
{
    if (meshkernel::dist(a, b) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a[0] << ", " << a[1] << ", " << a[2] << ") vs (" << b[0] << ", "
                                         << b[1] << ", " << b[2] << ")";
}

// A flat grid of points in the plane z = 0, spacing 0.5, over [-10, 10]^2.
std::vector<point> planePoints()
{
    std::vector<point> pts;
    for (int i = -20; i <= 20; ++i)
        for (int j = -20; j <= 20; ++j) pts.emplace_back(0.5f * float(i), 0.5f * float(j), 0.0f);
    return pts;
}

// Samples 0.1 apart along x at height z, from x = -5 to 5.
std::vector<point> lineAt(float z)
{
    std::vector<point> s;
    for (int i = 0; i <= 100; ++i) s.emplace_back(-5.0f + 0.1f * float(i), 0.0f, z);
    return s;
}

}  // namespace

TEST(ArmCurveFillets, TangentPointsLieAtRCotHalfAngleCappedAtHalfTheShorterLeg)
{
    struct Case {
        float leg, R, expected;
    } cases[] = {{20.0f, 3.0f, 3.0f}, {4.0f, 3.0f, 2.0f}, {20.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        const std::vector<point> P{point(c.leg, 0, 0), point(0, 0, 0), point(0, c.leg, 0)};
        std::vector<point> out;
        std::vector<bool> corners;
        meshkernel::roundPolygonCorners(P, c.R, out, corners);
        ASSERT_EQ(out.size(), 5u);
        EXPECT_EQ(corners, (std::vector<bool>{true, true, false, true, true}));
        EXPECT_TRUE(near3(out[1], point(c.expected, 0, 0), 1e-4f)) << c.leg << " " << c.R;
        EXPECT_TRUE(near3(out[3], point(0, c.expected, 0), 1e-4f));
        // The arc's middle lies on the circle of radius t inscribed in the corner.
        const point centre(c.expected, c.expected, 0);
        EXPECT_NEAR(meshkernel::dist(out[2], centre), c.expected, 1e-4f);
        EXPECT_EQ(out.front(), P.front());
        EXPECT_EQ(out.back(), P.back());
    }
}

TEST(ArmCurveFillets, StraightContinuationKeepsThePointAndShortPolygonsAreCopied)
{
    std::vector<point> out;
    std::vector<bool> corners;
    meshkernel::roundPolygonCorners({point(-5, 0, 0), point(0, 0, 0), point(7, 0, 0)}, 3.0f, out, corners);
    ASSERT_EQ(out.size(), 5u);
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(near3(out[size_t(i)], point(0, 0, 0), 1e-4f)) << i;

    meshkernel::roundPolygonCorners({point(0, 0, 0), point(1, 0, 0)}, 3.0f, out, corners);
    EXPECT_EQ(out.size(), 2u);
    EXPECT_EQ(corners, (std::vector<bool>{true, true}));
}

TEST(ArmCurveFillets, RadiusForTangentInvertsTheRule)
{
    // A 60-degree corner: half angle 30 degrees.
    const point prev(10, 0, 0), vertex(0, 0, 0), next(10 * std::cos(kPi / 3), 10 * std::sin(kPi / 3), 0);
    std::vector<point> out;
    std::vector<bool> corners;
    meshkernel::roundPolygonCorners({prev, vertex, next}, 1.5f, out, corners);
    const float t = meshkernel::dist(out[1], vertex);
    EXPECT_NEAR(t, 1.5f / std::tan(kPi / 6), 1e-4f);
    EXPECT_NEAR(meshkernel::filletRadiusForTangent(prev, vertex, next, t), 1.5f, 1e-4f);
}

TEST(ArmCurveFrames, UpVectorsFollowTheLineAndTwistTowardTheLastOne)
{
    // No up vectors: (0, 1, 0) everywhere; one: that one, made unit.
    const std::vector<point> line = lineAt(0.0f);
    for (const point& u : meshkernel::transportUpVectors(line, {})) EXPECT_EQ(u, point(0, 1, 0));
    for (const point& u : meshkernel::transportUpVectors(line, {point(0, 0, 2)})) EXPECT_EQ(u, point(0, 0, 1));

    // A straight line from (0, 1, 0) to (0, 0, 1): the last sample turned by
    // (m - 1) / m of the quarter turn, every vector across the line.
    const std::vector<point> U = meshkernel::transportUpVectors(line, {point(0, 1, 0), point(0, 0, 1)});
    const int m = int(line.size());
    const float last = std::acos(std::clamp(meshkernel::dot(U.back(), point(0, 1, 0)), -1.0f, 1.0f));
    EXPECT_NEAR(last, 0.5f * kPi * float(m - 1) / float(m), 1e-3f);
    EXPECT_GT(U.back()[2], 0.0f);  // towards the last up vector
    for (const point& u : U) EXPECT_NEAR(meshkernel::dot(u, point(1, 0, 0)), 0.0f, 1e-4f);

    // A quarter circle in the X-Y plane carries the up vector (0, 0, 1) unchanged.
    std::vector<point> arc;
    for (int i = 0; i <= 90; ++i)
        arc.emplace_back(10 * std::cos(kPi * float(i) / 180), 10 * std::sin(kPi * float(i) / 180), 0);
    for (const point& u : meshkernel::transportUpVectors(arc, {point(0, 0, 1), point(0, 0, 1)}))
        EXPECT_TRUE(near3(u, point(0, 0, 1), 1e-4f));

    // From the up vectors alone: blended between the two nearest entries.
    const std::vector<point> ups{point(0, 1, 0), point(0, 0, 1)};
    EXPECT_TRUE(near3(meshkernel::interpolateUpVector(ups, 0, 5), point(0, 1, 0), 1e-6f));
    EXPECT_TRUE(near3(meshkernel::interpolateUpVector(ups, 2, 5), meshkernel::normalized(point(0, 1, 1)), 1e-6f));
    EXPECT_TRUE(near3(meshkernel::interpolateUpVector(ups, 4, 5), point(0, 0, 1), 1e-6f));
}

TEST(ArmCurveCollisions, CircularSectionAgainstModelAndObstacles)
{
    const std::vector<point> model = planePoints();
    const meshkernel::KDtree modelTree(model);
    std::vector<point> obstacle{point(3, 0, 3)};
    const meshkernel::KDtree obstacleTree(obstacle);

    struct Case {
        const char* what;
        float height;
        bool withObstacle, obstacleCheck;
        int from, to;
        int expectedHits;
    } cases[] = {
        {"far from everything", 5.0f, false, true, 0, 101, 0},
        {"every sample within the arm distance", 1.0f, false, true, 0, 101, 101},
        {"only the tested range", 1.0f, false, true, 10, 78, 68},
        {"the obstacle within the arm radius", 3.0f, true, true, 0, 101, 13},
        {"obstacle check off", 3.0f, true, false, 0, 101, 0},
    };
    for (const Case& c : cases) {
        meshkernel::CurveCollisionQuery q;
        q.modelTree = &modelTree;
        q.armDistanceSquared = 1.5f * 1.5f;
        q.armRadiusSquared = 0.65f * 0.65f;
        q.obstacleCheck = c.obstacleCheck;
        if (c.withObstacle) q.obstacleTrees.push_back(&obstacleTree);
        const std::vector<char> hit = meshkernel::findCurveCollisions(lineAt(c.height), {}, c.from, c.to, q);
        int count = 0;
        for (int i = 0; i < int(hit.size()); ++i)
            if (hit[size_t(i)]) {
                ++count;
                EXPECT_TRUE(i >= c.from && i < c.to) << c.what;
            }
        EXPECT_EQ(count, c.expectedHits) << c.what;
    }

    // The range query: the first point within the distance ends it; an empty range answers false.
    const std::vector<point> high = lineAt(5.0f), low = lineAt(1.0f);
    EXPECT_FALSE(meshkernel::anyPointNearTree(high, 0, 101, modelTree, 2.25f));
    EXPECT_TRUE(meshkernel::anyPointNearTree(low, 50, 51, modelTree, 2.25f));
    EXPECT_FALSE(meshkernel::anyPointNearTree(low, 40, 40, modelTree, 2.25f));

    // Within armRadius of the first sample the obstacles are not tested: an arm
    // starting on an obstacle (its anchorage) does not collide there.
    meshkernel::CurveCollisionQuery q;
    q.armRadiusSquared = 0.65f * 0.65f;
    std::vector<point> start{point(-5, 0, 3)};
    const meshkernel::KDtree startTree(start);
    q.obstacleTrees.push_back(&startTree);
    const std::vector<char> hit = meshkernel::findCurveCollisions(lineAt(3.0f), {}, 0, 101, q);
    EXPECT_EQ(std::count(hit.begin(), hit.end(), 1), 0);
}

// The colliding stretches of a line say where along it they lie and how deep
// they reach into the clearance: against an obstacle, past one arm radius from
// the first sample (nearer, the line leaves the part it starts on), and against
// the model.
TEST(ArmCurveCollisions, CollidingStretchesSayWhereAndHowDeep)
{
    // Spheres of radius 2 whose surfaces pass `gap` below the line z = 3 (the
    // line's samples run from x = -5 to 5).
    struct Ball {
        float x, gap;
    };
    struct Case {
        const char* what;
        std::vector<Ball> balls;
        float from, to;  // where the hits lie along x
        float depth;     // the deepest hit's overlap with the arm
    } cases[] = {
        // Past the arm radius from the start, where the gap has grown to 0.4.
        {"alongside the part it starts on", {{-5.0f, 0.3f}}, -4.4f, -3.65f, 0.25f},
        {"a part met along the way", {{2.0f, 0.3f}}, 0.6f, 3.4f, 0.35f},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<meshkernel::Mesh>> balls;
        std::vector<std::unique_ptr<meshkernel::KDtree>> trees;
        meshkernel::CurveCollisionQuery q;
        q.armRadiusSquared = 0.65f * 0.65f;
        for (const Ball& b : c.balls) {
            balls.emplace_back(testmesh::sphere(2.0f, 192, 96));
            for (point& v : balls.back()->vertices) v += point(b.x, 0.0f, 3.0f - 2.0f - b.gap);
            trees.push_back(std::make_unique<meshkernel::KDtree>(balls.back()->vertices));
            q.obstacleTrees.push_back(trees.back().get());
        }
        const std::vector<point> line = lineAt(3.0f);
        const std::vector<char> hit = meshkernel::findCurveCollisions(line, {}, 0, 101, q);
        EXPECT_GT(std::count(hit.begin(), hit.end(), 1), 0) << c.what;
        for (int i = 0; i < 101; ++i)
            if (hit[size_t(i)]) EXPECT_TRUE(line[size_t(i)][0] > c.from && line[size_t(i)][0] < c.to) << c.what << " " << i;
        const auto stretches = meshkernel::collisionStretches(line, hit, q);
        ASSERT_EQ(stretches.size(), 1u) << c.what;
        EXPECT_FALSE(stretches[0].model);
        EXPECT_NEAR(stretches[0].depth, c.depth, 0.03f) << c.what;
        EXPECT_NEAR(stretches[0].lineLength, 10.0f, 1e-3f);
        EXPECT_GE(stretches[0].startLength, c.from + 5.0f) << c.what;
        EXPECT_LE(stretches[0].endLength, c.to + 5.0f) << c.what;
    }

    // Against the model: how much closer than the arm distance it comes.
    const std::vector<point> model = planePoints();
    const meshkernel::KDtree modelTree(model);
    meshkernel::CurveCollisionQuery q;
    q.modelTree = &modelTree;
    q.armDistanceSquared = 1.5f * 1.5f;
    const std::vector<point> low = lineAt(1.0f);
    const auto stretches = meshkernel::collisionStretches(low, meshkernel::findCurveCollisions(low, {}, 20, 60, q), q);
    ASSERT_EQ(stretches.size(), 1u);
    EXPECT_TRUE(stretches[0].model);
    EXPECT_EQ(stretches[0].from, 20);
    EXPECT_EQ(stretches[0].to, 60);
    EXPECT_NEAR(stretches[0].startLength, 2.0f, 1e-3f);
    EXPECT_NEAR(stretches[0].endLength, 5.9f, 1e-3f);
    EXPECT_NEAR(stretches[0].depth, 0.5f, 1e-3f);
}

TEST(ArmCurveCollisions, RectangularSectionTouchesWhenItsOutlineReachesTheSurface)
{
    // The cube [-5, 5]^3: its top face at z = 5.
    std::unique_ptr<meshkernel::Mesh> box(testmesh::cube());
    for (point& v : box->vertices) v = (v - point(0.5f, 0.5f, 0.5f)) * 10.0f;
    const meshkernel::meshDistance distance(box.get());
    meshkernel::CurveCollisionQuery q;
    q.sectionWidth = 2.0f;
    q.sectionHeight = 1.0f;
    q.sectionReach = meshkernel::sectionReachOf(2.0f, 1.0f);
    EXPECT_NEAR(q.sectionReach, std::sqrt(1.25f) + 0.05f, 1e-6f);
    q.distances.push_back(&distance);

    // 0.6 above the top: with up (0, 0, 1) the section reaches 0.5 below the
    // line, 0.1 short of the surface; lying on its side (up along y) 1 below.
    const std::vector<point> line = lineAt(5.6f);
    const std::vector<point> upZ(line.size(), point(0, 0, 1)), upY(line.size(), point(0, 1, 0));
    const auto hits = [&](const std::vector<point>& up) {
        const std::vector<char> h = meshkernel::findCurveCollisions(line, up, 0, int(line.size()), q);
        return int(std::count(h.begin(), h.end(), 1));
    };
    EXPECT_EQ(hits(upZ), 0);
    EXPECT_EQ(hits(upY), int(line.size()));

    // Without distance structures nothing collides.
    q.distances.clear();
    EXPECT_EQ(hits(upY), 0);
}

TEST(ArmCurveCollisions, FlagsDoNotDependOnTheThreadCount)
{
    const std::vector<point> model = planePoints();
    const meshkernel::KDtree tree(model);
    std::vector<point> wavy;
    for (int i = 0; i < 6000; ++i) wavy.emplace_back(-9.0f + 0.003f * float(i), 0.0f, 1.5f + std::sin(0.01f * float(i)));
    meshkernel::CurveCollisionQuery q;
    q.modelTree = &tree;
    q.armDistanceSquared = 1.6f * 1.6f;
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    const std::vector<char> one = meshkernel::findCurveCollisions(wavy, {}, 0, int(wavy.size()), q);
    omp_set_num_threads(std::max(threads, 4));
    const std::vector<char> many = meshkernel::findCurveCollisions(wavy, {}, 0, int(wavy.size()), q);
    omp_set_num_threads(threads);
    EXPECT_EQ(one, many);
    EXPECT_GT(std::count(one.begin(), one.end(), 1), 0);
    EXPECT_LT(std::count(one.begin(), one.end(), 1), int(wavy.size()));
}

TEST(ArmCurveCollisions, RunsArePairedColourChanges)
{
    const point b(0, 0, 1), r(1, 0, 0);
    struct Case {
        std::vector<point> colours;
        std::vector<std::pair<int, int>> runs;
    } cases[] = {
        {{b, b, b}, {}},
        {{b, r, r, b}, {{1, 3}}},
        {{b, r, b, b, r, r, b}, {{1, 2}, {4, 6}}},
        {{b, b, r, r}, {}},  // an unpaired last change opens no run
        {{r, r, b, b, r, b}, {{2, 4}}},  // runs follow the changes, not the colour
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(meshkernel::colourRuns(c.colours), c.runs);
}

TEST(ArmCurveConforming, SmallSteps)
{
    // Points within the distance of the point kept last are dropped, the last one too.
    std::vector<point> P{point(0, 0, 0), point(0.3f, 0, 0), point(1, 0, 0), point(1.2f, 0, 0)};
    EXPECT_TRUE(meshkernel::dropClosePoints(P, 0.4f));
    EXPECT_EQ(P, (std::vector<point>{point(0, 0, 0), point(1, 0, 0)}));
    EXPECT_FALSE(meshkernel::dropClosePoints(P, 0.4f));

    // Pushing out: outside stays on its side, inside goes through the vertex to
    // the other side, a point on the vertex along (1, 0, 0).
    const point q(0, 0, 0);
    EXPECT_TRUE(near3(meshkernel::pushOutFromVertex(point(0, 0, 0.2f), q, 0.2f, 1.5f), point(0, 0, 1.5f), 1e-6f));
    EXPECT_TRUE(near3(meshkernel::pushOutFromVertex(point(0, 0, -0.2f), q, -0.2f, 1.5f), point(0, 0, 1.5f), 1e-6f));
    EXPECT_TRUE(near3(meshkernel::pushOutFromVertex(q, q, 0.0f, 1.5f), point(-1.5f, 0, 0), 1e-6f));

    // Thinning: the first two and last two points never pair; a pair advances by 3.
    std::vector<point> line;
    for (float x : {0.f, 0.5f, 3.f, 6.f, 7.f, 10.f, 10.5f, 13.f, 13.2f, 16.f, 16.5f}) line.emplace_back(x, 0.f, 0.f);
    const meshkernel::ThinOutPlan plan = meshkernel::planThinOut(line, 1.5f);
    EXPECT_EQ(plan.indices, (std::vector<int>{4, 3, 8, 7}));
    ASSERT_EQ(plan.midpoints.size(), 2u);
    EXPECT_TRUE(near3(plan.midpoints[0], point(6.5f, 0, 0), 1e-6f));
    EXPECT_TRUE(near3(plan.midpoints[1], point(13.1f, 0, 0), 1e-6f));
}
