#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "FaceMaskGeometry.h"
#include "LeverGeometry.h"
#include "Mesh.h"
#include "TestMeshes.h"

using meshkernel::point;

namespace {

constexpr float kDegree = 3.14159265f / 180.0f;

::testing::AssertionResult near3(point a, point b, float tol)
{
    if (meshkernel::dist(a, b) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a[0] << ", " << a[1] << ", " << a[2] << ") vs (" << b[0] << ", "
                                         << b[1] << ", " << b[2] << ")";
}

}  // namespace

TEST(FaceMaskGeometry, DefaultVectorsDropTheSidewaysPartOfTheNormal)
{
    point A, C;
    meshkernel::faceMaskDefaultVectors(point(0.6f, 0.8f, 0), 25.0f, 20.0f, A, C);
    EXPECT_TRUE(near3(A, point(0, 20, 0), 1e-5f));  // length 20, not 25
    EXPECT_TRUE(near3(C, point(0, 0, -20), 1e-5f));
    meshkernel::faceMaskDefaultVectors(point(0, 0, 1), 25.0f, 16.0f, A, C);
    EXPECT_TRUE(near3(A, point(0, 0, 25), 1e-5f));
    EXPECT_TRUE(near3(C, point(0, 16, 0), 1e-5f));

    EXPECT_FLOAT_EQ(meshkernel::faceMaskSupportSizes(0).minDepth, 15.0f);
    EXPECT_FLOAT_EQ(meshkernel::faceMaskSupportSizes(1).minDepth, 7.0f);
    EXPECT_FLOAT_EQ(meshkernel::faceMaskSupportSizes(0).padWidth, 41.5f);
    EXPECT_FLOAT_EQ(meshkernel::faceMaskSupportSizes(1).padHeight, 16.0f);
}

TEST(FaceMaskGeometry, BarAnchorFromTheDepthEnds)
{
    // T0 - T1 = (0, 100, 0) with the chin depth along +Z: E = (0, 1, 0), k = 100,
    // so the anchor falls on T0 and the front distance is 0.
    const point P1(0, 0, 0), T1(0, 0, 20), T0(0, 100, 20), P0(0, 100, 0);
    const meshkernel::FaceMaskLayout l = meshkernel::faceMaskLayout(P0, P1, T0, T1);
    EXPECT_TRUE(near3(l.E, point(0, 1, 0), 1e-6f));
    EXPECT_TRUE(near3(l.Q, T0, 1e-4f));
    EXPECT_NEAR(l.dF, 0.0f, 1e-4f);
    EXPECT_NEAR(l.dC, 100.0f, 1e-4f);
    EXPECT_FALSE(meshkernel::faceMaskSupportPasses(0, l.dF, point(0, 0, 1), l.U0));
    EXPECT_TRUE(near3(l.V, meshkernel::normalized(point(0, 1, -0.7727847f)), 1e-6f));
    EXPECT_TRUE(near3(l.R, T0 + meshkernel::cross(l.V, point(1, 0, 0)) * 5.0f, 1e-5f));
}

TEST(FaceMaskGeometry, SupportChecksAtTheirBounds)
{
    const point n(0, 0, 1);
    const auto tilted = [](float degrees) {
        return point(0, std::sin(degrees * kDegree), std::cos(degrees * kDegree));
    };
    struct Case {
        int support;
        float distance, degrees;
        bool passes;
    } cases[] = {
        {1, 103.0f, 0, true},   {1, 103.01f, 0, false}, {1, 10.0f, 0, true},   {1, 9.99f, 0, false},
        {0, 112.0f, 0, true},   {0, 112.01f, 0, false}, {1, 50.0f, 40, true},  {1, 50.0f, 42, false},
        {0, 50.0f, 25, true},   {0, 50.0f, 26, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(meshkernel::faceMaskSupportPasses(c.support, c.distance, n, tilted(c.degrees)), c.passes)
            << c.support << " " << c.distance << " " << c.degrees;
}

TEST(FaceMaskGeometry, SensorSideAndProfile)
{
    struct Case {
        float x;
        int side;
    } cases[] = {{0.05f, 0}, {-0.05f, 0}, {0.1f, 1}, {3.0f, 1}, {-0.2f, -1}};
    for (const Case& c : cases) EXPECT_EQ(meshkernel::faceMaskSensorSide(c.x), c.side) << c.x;

    // A grid from x = -2 to 2 (shifted): its section by x = 0 is the column of
    // vertices there, met once per crossing edge.
    std::unique_ptr<meshkernel::Mesh> grid(testmesh::grid(4));
    for (point& v : grid->vertices) v[0] -= 2.0f;
    const std::vector<point> profile = meshkernel::midSagittalProfile(*grid);
    ASSERT_FALSE(profile.empty());
    for (const point& p : profile) EXPECT_FLOAT_EQ(p[0], 0.0f);
}

TEST(DistalizerLever, TrackLimitsAndMeetingPoint)
{
    const point E(0, 0, 0), D(0, 0, 1);
    // (F - E) . D + 5.3 = -10 + 5.3 = -4.7: t stays within [-4.7, -0.35].
    const point F(5, 0, -10);
    struct Case {
        float t, kept;
    } cases[] = {{0.0f, -0.35f}, {-0.35f, -0.35f}, {-2.0f, -2.0f}, {-4.7f, -4.7f}, {-9.0f, -4.7f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(meshkernel::clampLeverTrack(c.t, E, D, F), c.kept) << c.t;
    // With the lower bound above -0.35 the lower bound wins.
    EXPECT_FLOAT_EQ(meshkernel::clampLeverTrack(-3.0f, E, D, point(0, 0, 0)), 5.3f);

    point meeting;
    // The lever from F towards (0, 0, -2) meets the track ray there.
    EXPECT_TRUE(meshkernel::leverMeetsTrack(F, meshkernel::normalized(point(0, 0, -2) - F), E, D, meeting));
    EXPECT_TRUE(near3(meeting, point(0, 0, -2), 1e-4f));
    // Towards a point ahead of E (behind the ray's origin) or behind F, or parallel: no meeting.
    EXPECT_FALSE(meshkernel::leverMeetsTrack(F, meshkernel::normalized(point(0, 0, 2) - F), E, D, meeting));
    EXPECT_FALSE(meshkernel::leverMeetsTrack(F, meshkernel::normalized(F - point(0, 0, -2)), E, D, meeting));
    EXPECT_FALSE(meshkernel::leverMeetsTrack(F, point(0, 0, 1), E, D, meeting));
}
