// Primitive intersection tests on hand-made cases: edge and vertex hits,
// tolerances at their limits, parallel and degenerate configurations, NaN input,
// and the shared-vertex rules of the face/face test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "intersectors/ray_mesh_intersectors.h"

using namespace meshkernel;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Right triangle in z = 0 with legs `s` along x and y (normal +z).
struct RayTri {
    point p0, p1, p2;
};
RayTri rightTriangle(float s) { return {point(0, 0, 0), point(s, 0, 0), point(0, s, 0)}; }

// Rotation of p about the x axis by angle a.
point rotX(const point& p, float a)
{
    const float c = std::cos(a), s = std::sin(a);
    return point(p[0], c * p[1] - s * p[2], s * p[1] + c * p[2]);
}

}  // namespace

TEST(RayTriangle, TwoSidedHitsWithToleranceAndNegativeT)
{
    const RayTri t = rightTriangle(1.0f);
    struct Case {
        const char* name;
        point o, d;
        bool hit;
        double t, u, v;
    };
    const Case cases[] = {
        {"interior from above", {0.25f, 0.25f, 2}, {0, 0, -1}, true, 2, 0.25, 0.25},
        {"interior from below (two-sided)", {0.25f, 0.25f, -2}, {0, 0, 1}, true, 2, 0.25, 0.25},
        {"behind the origin: negative t", {0.25f, 0.25f, 2}, {0, 0, 1}, true, -2, 0.25, 0.25},
        {"on a vertex", {0, 0, 1}, {0, 0, -1}, true, 1, 0, 0},
        {"on the hypotenuse", {0.5f, 0.5f, 1}, {0, 0, -1}, true, 1, 0.5, 0.5},
        {"just outside an edge (-0.00005)", {-0.00005f, 0.5f, 1}, {0, 0, -1}, true, 1, 0.0, 0.5},
        {"outside an edge (-0.0002)", {-0.0002f, 0.5f, 1}, {0, 0, -1}, false, 0, 0, 0},
        {"beyond the hypotenuse", {0.6f, 0.6f, 1}, {0, 0, -1}, false, 0, 0, 0},
        {"parallel to the plane", {0.25f, 0.25f, 1}, {1, 0, 0}, false, 0, 0, 0},
        {"direction of length 2", {0.25f, 0.25f, 2}, {0, 0, -2}, true, 1, 0.25, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double tt = -99, u = -99, v = -99;
        ASSERT_EQ(rayTriangleIntersect(c.o, c.d, t.p0, t.p1, t.p2, tt, u, v), c.hit);
        if (!c.hit) continue;
        EXPECT_NEAR(tt, c.t, 1e-6);
        EXPECT_NEAR(u, c.u, 1e-4);  // u weighs p1, v weighs p2
        EXPECT_NEAR(v, c.v, 1e-4);
    }
}

TEST(RayTriangle, SmallOrDegenerateTrianglesAndNaNNeverHit)
{
    double t, u, v;
    // Legs of 0.005 hit head-on by a unit direction: det = 2.5e-5 < 1e-4.
    const RayTri small = rightTriangle(0.005f);
    EXPECT_FALSE(rayTriangleIntersect(point(0.001f, 0.001f, 1), point(0, 0, -1), small.p0, small.p1, small.p2, t, u, v));
    // Legs of 0.02 (det 4e-4) pass.
    const RayTri ok = rightTriangle(0.02f);
    EXPECT_TRUE(rayTriangleIntersect(point(0.001f, 0.001f, 1), point(0, 0, -1), ok.p0, ok.p1, ok.p2, t, u, v));
    // Collinear corners and a repeated corner.
    EXPECT_FALSE(rayTriangleIntersect(point(0.5f, 0, 1), point(0, 0, -1), point(0, 0, 0), point(1, 0, 0),
                                      point(2, 0, 0), t, u, v));
    EXPECT_FALSE(rayTriangleIntersect(point(0.5f, 0, 1), point(0, 0, -1), point(0, 0, 0), point(1, 0, 0),
                                      point(1, 0, 0), t, u, v));
    const RayTri big = rightTriangle(1.0f);
    for (const auto& [o, d] : {std::pair{point(kNaN, 0.2f, 1), point(0, 0, -1)},
                               std::pair{point(0.2f, 0.2f, 1), point(0, kNaN, -1)},
                               std::pair{point(0.2f, 0.2f, 1), point(0, 0, 0)}}) {
        EXPECT_FALSE(rayTriangleIntersect(o, d, big.p0, big.p1, big.p2, t, u, v));
        EXPECT_FALSE(rayTriangleIntersectCulled(o, d, big.p0, big.p1, big.p2, t, u, v));
    }
    EXPECT_FALSE(rayTriangleIntersect(point(0.2f, 0.2f, 1), point(0, 0, -1), point(0, 0, kNaN), big.p1, big.p2, t,
                                      u, v));
}

TEST(RayTriangle, CulledTwinKeepsFrontFacesWithExactBounds)
{
    const RayTri t = rightTriangle(1.0f);
    struct Case {
        const char* name;
        point o, d;
        bool hit;
    };
    const Case cases[] = {
        {"front face", {0.25f, 0.25f, 2}, {0, 0, -1}, true},
        {"back face", {0.25f, 0.25f, -2}, {0, 0, 1}, false},
        {"on the edge x = 0", {0, 0.5f, 2}, {0, 0, -1}, true},
        {"on the hypotenuse", {0.5f, 0.5f, 2}, {0, 0, -1}, true},
        {"just outside an edge (no tolerance)", {-0.00005f, 0.5f, 2}, {0, 0, -1}, false},
        {"front face behind the origin", {0.25f, 0.25f, -2}, {0, 0, -1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double tt, u, v;
        EXPECT_EQ(rayTriangleIntersectCulled(c.o, c.d, t.p0, t.p1, t.p2, tt, u, v), c.hit);
    }
    // Where both report, they agree.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> r(-1.0f, 1.0f);
    int both = 0;
    for (int i = 0; i < 2000; ++i) {
        const point o(r(rng), r(rng), 2 + r(rng)), target(r(rng), r(rng), 0);
        double t1, u1, v1, t2, u2, v2;
        if (rayTriangleIntersectCulled(o, target - o, t.p0, t.p1, t.p2, t1, u1, v1)) {
            ASSERT_TRUE(rayTriangleIntersect(o, target - o, t.p0, t.p1, t.p2, t2, u2, v2));
            EXPECT_NEAR(t1, t2, 1e-9);
            EXPECT_NEAR(u1, u2, 1e-9);
            EXPECT_NEAR(v1, v2, 1e-9);
            ++both;
        }
    }
    EXPECT_GT(both, 100);
}

TEST(RayPlaneSphere, OneSidedPlaneAndSphereFromOutsideAndInside)
{
    const point n(0, 0, 1), pp(0, 0, 1);
    point hp;
    EXPECT_FALSE(rayPlaneIntersect(pp, n, point(0, 0, 0), -n, hp));               // against the normal
    EXPECT_FALSE(rayPlaneIntersect(pp, n, point(0, 0, 0), point(1, 0, 0), hp));  // parallel
    ASSERT_TRUE(rayPlaneIntersect(pp, n, point(2, 3, 5), n, hp));                // foot point behind
    EXPECT_EQ(hp, point(2, 3, 1));
    ASSERT_TRUE(rayPlaneIntersect(pp, n, point(0, 0, 0), point(1, 0, 1), hp));
    EXPECT_EQ(hp, point(1, 0, 1));
    EXPECT_FALSE(rayPlaneIntersect(pp, n, point(kNaN, 0, 0), n, hp));
    EXPECT_FALSE(rayPlaneIntersect(point(0, 0, kNaN), n, point(0, 0, 0), n, hp));

    const point c(0, 0, 5);
    const float r = 1.0f;
    struct Case {
        const char* name;
        point d, o;
        bool hit;
        point at;
    };
    const Case cases[] = {
        {"from outside: entry point", {0, 0, 1}, {0, 0, 0}, true, {0, 0, 4}},
        {"sphere behind", {0, 0, -1}, {0, 0, 0}, false, {}},
        {"passing beside", {0, 0, 1}, {1.5f, 0, 0}, false, {}},
        {"tangent", {0, 0, 1}, {1, 0, 0}, true, {1, 0, 5}},
        {"from inside toward the centre: exit", {0, 0, 1}, {0, 0, 4.5f}, true, {0, 0, 6}},
        {"from inside away from the centre: exit", {0, 0, 1}, {0, 0, 5.5f}, true, {0, 0, 6}},
        {"NaN origin", {0, 0, 1}, {kNaN, 0, 0}, false, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(raySphereIntersect(k.d, k.o, c, r, hp), k.hit);
        if (k.hit) {
            EXPECT_LT(dist(hp, k.at), 1e-5f);
        }
    }
}

TEST(RaySegment, NearHitWithinToleranceOnly)
{
    const point a(0, 0, 0), b(10, 0, 0);
    const float tol = 0.1f;
    struct Case {
        const char* name;
        point o, d;
        bool found;
        float x;
    };
    const Case cases[] = {
        {"skew ray passing 0.05 away", {3, -5, 0.05f}, {0.2f, 1, 0}, true, 4.0f},
        {"skew ray passing 0.2 away", {3, -5, 0.2f}, {0.2f, 1, 0}, false, 0},
        {"exactly perpendicular", {3, -5, 0}, {0, 1, 0}, false, 0},
        {"parallel", {0, 1, 0}, {1, 0, 0}, false, 0},
        {"closest point just beyond b", {9.05f, -5, 0}, {0.2f, 1, 0}, true, 10.05f},
        {"closest point well beyond b", {9.5f, -5, 0}, {0.2f, 1, 0}, false, 0},
        {"closest point just before a", {-1.05f, -5, 0}, {0.2f, 1, 0}, true, -0.05f},
        {"NaN direction", {3, -5, 0}, {kNaN, 1, 0}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        point hp(9, 9, 9);
        ASSERT_EQ(raySegmentNearHit(a, b, c.o, c.d, hp, tol), c.found);
        if (c.found) {
            EXPECT_NEAR(hp[0], c.x, 1e-4f);
            EXPECT_EQ(hp[1], 0.0f);
            EXPECT_EQ(hp[2], 0.0f);
        }
    }
}

TEST(LinesAndPlanes, DistancesAndPlaneIntersections)
{
    EXPECT_FLOAT_EQ(distanceToSpan(point(1, 0, 0), point(1, 1, 0), point(5, 7, -3)), 3.0f);
    EXPECT_EQ(distanceToSpan(point(1, 0, 0), point(2, 0, 0), point(5, 7, -3)), -1.0f);
    EXPECT_FLOAT_EQ(lineLineDistance(point(0, 0, 0), point(1, 0, 0), point(0, 5, 2), point(0, 6, 2)), 2.0f);
    EXPECT_EQ(lineLineDistance(point(0, 0, 0), point(1, 0, 0), point(0, 5, 2), point(3, 5, 2)), -1.0f);
    EXPECT_FLOAT_EQ(lineLineDistance(point(0, 0, 0), point(1, 1, 0), point(0, 0, 1), point(1, -1, 1)), 1.0f);

    point lp, ld;
    // Same point and parallel normals: coincident. Parallel planes apart: 0. A point
    // of the other plane lying in the first: coincident.
    EXPECT_EQ(intersectPlanes(point(0, 0, 1), point(1, 2, 3), point(0, 0, -2), point(1, 2, 3), lp, ld), 1);
    EXPECT_EQ(intersectPlanes(point(0, 0, 1), point(1, 2, 3), point(0, 0, 1), point(1, 2, 4), lp, ld), 0);
    EXPECT_EQ(intersectPlanes(point(0, 0, 1), point(1, 2, 3), point(0, 0, 1), point(5, -2, 3), lp, ld), 1);

    // Meeting planes: the point lies on both and the direction is N1 x N2, whichever
    // coordinate gets zeroed.
    struct Case {
        point n1, p1, n2, p2;
    };
    const Case cases[] = {
        {{1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 3, 0}},           // line along z
        {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {4, 0, 0}},          // along y
        {{0, 1, 0}, {0, 2, 0}, {0, 0, 1}, {0, 0, 5}},           // along x
        {{1, 1, 0.2f}, {1, 2, 3}, {-0.3f, 1, 2}, {-4, 0, 1}},   // oblique
    };
    for (const Case& c : cases) {
        ASSERT_EQ(intersectPlanes(c.n1, c.p1, c.n2, c.p2, lp, ld), 2);
        EXPECT_EQ(ld, cross(c.n1, c.n2));
        EXPECT_NEAR(dot(c.n1, lp - c.p1), 0.0f, 1e-4f);
        EXPECT_NEAR(dot(c.n2, lp - c.p2), 0.0f, 1e-4f);
    }
}

TEST(PointSegmentTriangle, TolerantTestsAtTheirLimits)
{
    const point T0(0, 0, 0), T1(4, 0, 0), T2(0, 4, 0), n(0, 0, 1);
    const float r = 0.1f;
    struct PCase {
        const char* name;
        point p;
        bool near;
    };
    const PCase pcases[] = {
        {"0.5 r outside the middle of an edge", {2, -0.05f, 0}, true},
        {"2 r outside the middle of an edge", {2, -0.2f, 0}, false},
        {"just beyond a corner along the edge's line", {4.05f, 0, 0}, false},
        {"high above the interior", {1, 1, 100}, true},
        {"inside, in the plane", {1, 1, 0}, true},
        {"outside the hypotenuse", {3, 3, 0}, false},
    };
    for (const PCase& c : pcases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pointNearTriangle(T0, T1, T2, c.p, r), c.near);
    }
    // A degenerate triangle has no inside: only distance to its edges counts.
    EXPECT_FALSE(pointNearTriangle(T0, T1, point(8, 0, 0), point(2, 3, 0), r));
    EXPECT_TRUE(pointNearTriangle(T0, T1, point(8, 0, 0), point(2, 0.05f, 0), r));

    const float tol = 0.01f;
    struct SCase {
        const char* name;
        point s0, s1;
        bool hit;
    };
    const SCase scases[] = {
        {"crossing the interior", {1, 1, -1}, {1, 1, 1}, true},
        {"ending on the triangle", {1, 1, 0}, {1, 1, 1}, true},
        {"stopping 0.001 short", {1, 1, 1}, {1, 1, 0.001f}, false},
        {"crossing the plane outside", {3, 3, -1}, {3, 3, 1}, false},
        {"through a vertex", {0, 0, -1}, {0, 0, 1}, true},
        {"in the plane inside", {1, 1, 0}, {2, 1, 0}, true},
        {"parallel 0.5 tol above the interior", {1, 1, 0.005f}, {2, 1, 0.005f}, true},
        {"parallel 2 tol above the interior", {1, 1, 0.02f}, {2, 1, 0.02f}, false},
        {"parallel across with both ends outside", {-1, 1, 0}, {5, 1, 0}, false},
        {"NaN end", {1, 1, kNaN}, {1, 1, 1}, false},
    };
    for (const SCase& c : scases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(segmentTriangleIntersect(T0, T1, T2, n, c.s0, c.s1, tol), c.hit);
    }
    // Stopping short fails whatever the tolerance.
    EXPECT_FALSE(segmentTriangleIntersect(T0, T1, T2, n, point(1, 1, 1), point(1, 1, 0.001f), 0.5f));
}

TEST(TriangleTriangle, PlaneRejectionAndEdgeCrossings)
{
    const point A0(0, 0, 0), A1(4, 0, 0), A2(0, 4, 0), nA(0, 0, 1);
    const float tol = 0.001f;
    struct Case {
        const char* name;
        point B0, B1, B2;
        bool hit;
    };
    const Case cases[] = {
        {"B above A's plane", {0, 0, 1}, {4, 0, 1}, {0, 4, 2}, false},
        {"B piercing A's interior", {1, 1, -1}, {1, 1, 1}, {3, -5, 0.5f}, true},
        {"B standing across A's edge", {2, -1, -1}, {2, -1, 1}, {2, 3, 0.5f}, true},
        {"B crossing A's plane beside A", {5, 5, -1}, {5, 5, 1}, {6, 5, 0}, false},
        {"coplanar B overlapping A", {1, 1, 0}, {3, 1, 0}, {1, 2, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(triangleTriangleIntersect(A0, A1, A2, nA, c.B0, c.B1, c.B2, tol), c.hit);
        // The same answer with the triangles' roles swapped.
        point nB = cross(c.B1 - c.B0, c.B2 - c.B0);
        normalize(nB);
        EXPECT_EQ(triangleTriangleIntersect(c.B0, c.B1, c.B2, nB, A0, A1, A2, tol), c.hit);
    }
}

TEST(FaceFace, SharedVerticesAndEdges)
{
    // Face A = vertices 0, 1, 2; vertex positions by index.
    const std::vector<point> P = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0},     // 0-2: A
                                  {0, -4, 0},                          // 3: across A's edge 0-1, coplanar
                                  {3, 1, 0},                           // 4: overlapping A beside edge 0-1
                                  {1, 1, -2}, {1, 1, 2},               // 5, 6: a segment through A's inside
                                  {-4, -1, 0}, {-1, -4, 0}};           // 7, 8: in A's plane outside its angle
    const point nA(0, 0, 1);
    const float tol = 0.001f;
    auto ff = [&](int a0, int a1, int a2, int b0, int b1, int b2) {
        return faceFaceIntersect(a0, a1, a2, b0, b1, b2, P[size_t(a0)], P[size_t(a1)], P[size_t(a2)], nA,
                                 P[size_t(b0)], P[size_t(b1)], P[size_t(b2)], tol);
    };
    // The same face, in any rotation or order.
    EXPECT_FALSE(ff(0, 1, 2, 0, 1, 2));
    EXPECT_FALSE(ff(0, 1, 2, 1, 2, 0));
    EXPECT_FALSE(ff(0, 1, 2, 2, 1, 0));
    // Coplanar faces sharing edge 0-1: on opposite sides no, folded over yes.
    EXPECT_FALSE(ff(0, 1, 2, 1, 0, 3));
    EXPECT_TRUE(ff(0, 1, 2, 1, 0, 4));
    EXPECT_TRUE(ff(1, 2, 0, 4, 1, 0));  // the shared edge found whatever the order
    // Sharing only vertex 0: B's far edge through A's interior, or B in A's plane
    // outside A's angle.
    EXPECT_TRUE(ff(0, 1, 2, 0, 5, 6));
    EXPECT_TRUE(ff(2, 0, 1, 6, 0, 5));
    EXPECT_FALSE(ff(0, 1, 2, 0, 7, 8));
    // No shared vertex: the general test.
    EXPECT_TRUE(ff(0, 1, 2, 5, 6, 3));

    // Tilting the folded-over face about the shared edge by any angle leaves the
    // two faces meeting along the edge only.
    const point O = P[0], E = P[1], Q = P[4];
    for (const float angle : {0.0005f, 0.02f}) {
        SCOPED_TRACE(angle);
        const point Qt = rotX(Q, angle);
        EXPECT_FALSE(faceFaceIntersect(0, 1, 2, 1, 0, 9, O, E, P[2], nA, E, O, Qt, tol));
    }
}

// The decision is exact: faces closer than the tolerance that do not touch are
// apart, faces that touch meet, and the answer does not depend on the normal
// passed.
TEST(FaceFace, NearMissesAndContactsAreDecidedExactly)
{
    const point A0(0, 0, 0), A1(4, 0, 0), A2(0, 4, 0), nA(0, 0, 1);
    const float tol = 0.001f;
    struct Case {
        const char* name;
        point B0, B1, B2;
        bool hit;
    };
    const Case cases[] = {
        {"corner 1e-5 above the face", {1, 1, 1e-5f}, {1, 1, 3}, {2, 1, 3}, false},
        {"corner on the face", {1, 1, 0}, {1, 1, 3}, {2, 1, 3}, true},
        {"edge 1e-5 beyond A's edge, in the plane", {2, -1e-5f, 0}, {3, -2, 0}, {1, -2, 0}, false},
        {"corner on A's edge", {2, 0, 0}, {3, -2, 0}, {1, -2, 0}, true},
        {"parallel 1e-5 above", {1, 1, 1e-5f}, {2, 1, 1e-5f}, {1, 2, 1e-5f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(faceFaceIntersect(0, 1, 2, 3, 4, 5, A0, A1, A2, nA, c.B0, c.B1, c.B2, tol), c.hit);
        EXPECT_EQ(faceFaceIntersect(3, 4, 5, 0, 1, 2, c.B0, c.B1, c.B2, point(1, 0, 0), A0, A1, A2, tol), c.hit);
    }
    // Sharing a vertex, B's far edge passing 1e-5 below A's plane under A, or
    // touching it from below.
    EXPECT_FALSE(faceFaceIntersect(0, 1, 2, 0, 6, 7, A0, A1, A2, nA, A0, point(2, -1, -1e-5f), point(-1, 2, -1e-5f), tol));
    EXPECT_TRUE(faceFaceIntersect(0, 1, 2, 0, 6, 7, A0, A1, A2, nA, A0, point(2, -1, -1), point(1, 1, 0), tol));
}

TEST(FaceFace, SwapPointIndexSwapsBoth)
{
    int i = 3, j = 8;
    point p(1, 2, 3), q(4, 5, 6);
    swapPointIndex(i, p, j, q);
    EXPECT_EQ(i, 8);
    EXPECT_EQ(j, 3);
    EXPECT_EQ(p, point(4, 5, 6));
    EXPECT_EQ(q, point(1, 2, 3));
}
