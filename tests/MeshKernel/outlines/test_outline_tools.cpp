// Polyline simplification, smoothing and subdivision; planar offsets and
// hulls; the virtual base polygon construction.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "OffsetPolygon.h"
#include "PlanarPolygon.h"
#include "Polylines.h"
#include "TestMeshes.h"
#include "VirtualBasesPolygons.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

double ringArea(const std::vector<point>& r)
{
    double a = 0;
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) a += double(r[j][0]) * r[i][1] - double(r[i][0]) * r[j][1];
    return a / 2;
}

void bounds(const std::vector<point>& r, float& lo, float& hi)
{
    lo = 1e30f;
    hi = -1e30f;
    for (const point& p : r)
        for (int k = 0; k < 2; ++k) {
            lo = std::min(lo, p[k]);
            hi = std::max(hi, p[k]);
        }
}

}  // namespace

// ------------------------------------------------------------------ polylines

TEST(Polylines, DecimationKeepsWhatTheToleranceNeeds)
{
    struct Case {
        std::vector<point> in;
        float tol;
        std::vector<point> expected;
    };
    const std::vector<Case> cases = {
        // a straight line reduces to its ends
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, 0.1f, {{0, 0, 0}, {4, 0, 0}}},
        // a point exactly at tol from the last kept one passes the radial pass,
        // a point at exactly tol from the chord is not marked
        {{{0, 0, 0}, {0.5f, 0, 0}, {2, 0.5f, 0}, {4, 0, 0}}, 0.5f, {{0, 0, 0}, {4, 0, 0}}},
        // equal largest distances: the earliest point is marked first
        {{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, -1, 0}, {4, 0, 0}}, 0.5f, {{0, 0, 0}, {1, 1, 0}, {3, -1, 0}, {4, 0, 0}}},
        {{{2, 3, 4}}, 0.1f, {{2, 3, 4}}},
        {{}, 0.1f, {}},
    };
    for (const Case& c : cases) {
        std::vector<point> out = {{9, 9, 9}};  // appended to, never cleared
        EXPECT_EQ(meshkernel::decimatePolyline(c.in, out, c.tol), int(c.expected.size()) + 1);
        ASSERT_EQ(out.size(), c.expected.size() + 1);
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(out[i + 1], c.expected[i]) << i;
    }
}

TEST(Polylines, VertexPathsKeepBorderVertices)
{
    std::unique_ptr<Mesh> grid(testmesh::grid(6));
    // Along the bottom border (all border vertices) and across the middle row.
    const std::vector<int> border = {0, 1, 2, 3, 4, 5, 6};
    const std::vector<int> middle = {21, 22, 23, 24, 25, 26, 27};
    std::vector<int> out;
    EXPECT_EQ(meshkernel::decimateVertexPath(grid.get(), border, out, 0.1f), 7);
    EXPECT_EQ(out, border);
    out.clear();
    meshkernel::decimateVertexPath(grid.get(), middle, out, 0.1f);
    EXPECT_EQ(out, (std::vector<int>{21, 27}));  // the two ends lie on the border
    out.clear();
    EXPECT_EQ(meshkernel::decimateVertexPath(grid.get(), {0, 1, 999}, out, 0.1f), 0);

    // Loop offset along the normals; border vertices keep their offset positions.
    std::vector<point> loop;
    meshkernel::offsetSmoothVertexLoop(grid.get(), border, loop);
    ASSERT_EQ(loop.size(), 8u);
    EXPECT_EQ(loop.front(), loop.back());
    for (size_t i = 0; i < 7; ++i)
        EXPECT_LT(meshkernel::dist(loop[i], grid->vertices[size_t(border[i])] + point(0, 0, 0.05f)), 1e-6f);
    EXPECT_EQ(meshkernel::getPoint(grid.get(), 8), grid->vertices[8]);
    EXPECT_EQ(meshkernel::getPoint(grid.get(), -1), point(0, 0, 0));
}

TEST(Polylines, CatmullRomSmoothingOfClosedLoops)
{
    // A finely sampled circle with one point pulled out: smoothing pulls it back
    // towards its neighbours and leaves the circle nearly as it is.
    std::vector<point> oct;
    for (int i = 0; i < 64; ++i) oct.emplace_back(std::cos(i * 0.09817477f), std::sin(i * 0.09817477f), 0);
    std::vector<point> bumped = oct;
    bumped[5] = bumped[5] * 1.5f;
    meshkernel::smoothClosedPolyline(bumped, 1);
    EXPECT_LT(meshkernel::len(bumped[5]), 1.3f);
    std::vector<point> regular = oct;
    meshkernel::smoothClosedPolyline(regular, 2);
    for (const point& p : regular) EXPECT_NEAR(meshkernel::len(p), 1.0f, 0.02f);
    // Coinciding points stay finite and in place.
    std::vector<point> same(5, point(1, 2, 3));
    meshkernel::smoothClosedPolyline(same, 3);
    for (const point& p : same) EXPECT_EQ(p, point(1, 2, 3));
    std::vector<point> untouched = bumped;
    meshkernel::smoothClosedPolyline(untouched, 0);
    EXPECT_EQ(untouched, bumped);

    // The same on mesh vertices, in place.
    std::unique_ptr<Mesh> m(testmesh::make(bumped, {}));
    m->vertices[5] = oct[5] * 1.5f;
    std::vector<int> loop(64);
    for (int i = 0; i < 64; ++i) loop[size_t(i)] = i;
    meshkernel::smoothVertexLoop(m.get(), loop, 1);
    EXPECT_LT(meshkernel::len(m->vertices[5]), 1.3f);
}

TEST(Polylines, SubdivisionAndExtension)
{
    const std::vector<point> in = {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}};
    std::vector<point> out;
    meshkernel::subdividePolyline(1, false, in, out);
    ASSERT_EQ(out.size(), 5u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(out[2 * i], in[i]);
    EXPECT_EQ(out[1], point(1, 0, 0));
    meshkernel::subdividePolyline(2, false, in, out);
    EXPECT_EQ(out.size(), 9u);
    meshkernel::subdividePolyline(1, true, in, out);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out.back(), point(1, 2, 0));
    meshkernel::subdividePolyline(0, false, in, out);
    EXPECT_EQ(out, in);

    std::vector<point> line = in;
    meshkernel::extendPolylineEnds(line, 0, -1);
    EXPECT_EQ(line, in);
    meshkernel::extendPolylineEnds(line, 1, 2);
    ASSERT_EQ(line.size(), 5u);
    EXPECT_EQ(line.front(), point(-1, 0, 0));
    EXPECT_EQ(line.back(), point(2, 6, 0));
    std::vector<point> same = {{3, 3, 3}, {3, 3, 3}};
    meshkernel::extendPolylineEnds(same, 1, 0);
    EXPECT_EQ(same.front(), point(4, 3, 3));
}

// ------------------------------------------------------------------ offsets and hulls

TEST(PlanarOffsets, ClosedOutlines)
{
    const std::vector<point> ccw = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    const std::vector<point> cw(ccw.rbegin(), ccw.rend());
    for (const auto& sq : {ccw, cw}) {
        const meshkernel::offsetPolygon2D grown(point(0, 0, 0), point(0, 0, 1), sq);
        float lo, hi;
        const auto big = grown.getOffsetPolygon3D(1.0f, 0.0f);
        bounds(big, lo, hi);
        EXPECT_NEAR(lo, -1.0f, 1e-3f);
        EXPECT_NEAR(hi, 11.0f, 1e-3f);
        const auto small = grown.getOffsetPolygon3D(-1.0f, 0.0f);
        bounds(small, lo, hi);
        EXPECT_NEAR(lo, 1.0f, 1e-3f);
        EXPECT_NEAR(hi, 9.0f, 1e-3f);
        EXPECT_NEAR(std::abs(ringArea(small)), 64.0, 1e-2);
        EXPECT_TRUE(grown.getOffsetPolygon3D(-6.0f, 0.0f).empty());
    }
    // Offset 0: the projected outline on the thousandth grid, truncated towards 0.
    const meshkernel::offsetPolygon2D fine(point(0, 0, 0), point(0, 0, 1),
                                           {{1.23456f, 2.0009f, 3}, {-1.23456f, 0, 3}, {0, -4.5678f, 3}});
    const auto same = fine.getOffsetPolygon3D(0.0f, 0.0f);
    ASSERT_EQ(same.size(), 3u);
    EXPECT_NEAR(same[0][0], 1.234f, 1e-6f);
    EXPECT_NEAR(same[0][1], 2.0f, 1e-6f);
    EXPECT_NEAR(same[1][0], -1.234f, 1e-6f);
    EXPECT_NEAR(same[2][1], -4.567f, 1e-6f);
    EXPECT_EQ(same[0][2], 0.0f);
    // A plane looking down takes the fixed rows and maps back onto itself.
    const meshkernel::offsetPolygon2D down(point(0, 0, 0), point(0, 0, -1), {{1, 2, 5}, {3, 2, 5}, {3, 4, 5}});
    const auto back = down.getOffsetPolygon3D(0.0f, 0.0f);
    EXPECT_LT(meshkernel::dist(back[0], point(1, 2, 0)), 1e-6f);
    // Simplification drops the points Clipper leaves on straight sides.
    std::vector<point> dense;
    for (int i = 0; i < 40; ++i) dense.emplace_back(float(i) * 0.25f, 0, 0);
    for (int i = 0; i < 40; ++i) dense.emplace_back(10, float(i) * 0.25f, 0);
    for (int i = 0; i < 40; ++i) dense.emplace_back(10 - float(i) * 0.25f, 10, 0);
    for (int i = 0; i < 40; ++i) dense.emplace_back(0, 10 - float(i) * 0.25f, 0);
    const meshkernel::offsetPolygon2D many(point(0, 0, 0), point(0, 0, 1), dense);
    EXPECT_GE(many.getOffsetPolygon3D(0.5f, 0.0f).size(), 8u);
    EXPECT_LE(many.getOffsetPolygon3D(0.5f, 0.01f).size(), 10u);
    // The first point and the last one (next to it) stay, with the three other corners.
    EXPECT_EQ(many.getOffsetPolygon3D(0.0f, 0.01f).size(), 5u);
}

TEST(PlanarOffsets, BandAroundAnOpenPolyline)
{
    const meshkernel::offsetPolyline2D line(point(0, 0, 2), point(0, 0, 1), {{0, 0, 7}, {10, 0, 7}});
    const auto band = line.getOffsetPolyline3D(1.0f);
    ASSERT_GE(band.size(), 4u);
    EXPECT_NEAR(std::abs(ringArea(band)), 20.0, 1e-2);
    for (const point& p : band) EXPECT_EQ(p[2], 2.0f);
}

TEST(PlanarHulls, ConvexAndConcave)
{
    const std::vector<point> sq = {{10, 10, 0}, {0, 0, 0}, {5, 5, 0}, {10, 0, 0}, {0, 10, 0}};
    EXPECT_EQ(meshkernel::convexHull2D(sq),
              (std::vector<point>{{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}}));
    EXPECT_EQ(meshkernel::convexHull2D({{0, 0, 0}, {2, 2, 1}, {1, 1, 5}}),
              (std::vector<point>{{0, 0, 0}, {2, 2, 1}}));
    EXPECT_TRUE(meshkernel::convexHull2D({}).empty());
    EXPECT_EQ(meshkernel::convexHull2D({{3, 4, 5}}), (std::vector<point>{{3, 4, 5}}));

    // An L of grid points (heights vary): the concave outline follows the notch.
    std::vector<point> pts;
    for (int y = 0; y <= 10; ++y)
        for (int x = 0; x <= 10; ++x)
            if (x <= 4 || y <= 4) pts.emplace_back(float(x), float(y), float((x * 7 + y * 3) % 5));
    const std::vector<int> ids = meshkernel::concaveHullIndices(pts);
    ASSERT_GE(ids.size(), 6u);
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());
    std::vector<point> ring;
    for (int i : ids) ring.push_back(pts[size_t(i)]);
    const double convexArea = 100 - 18;  // the hull cuts the notch corner
    const double lArea = 100 - 36;
    EXPECT_LT(std::abs(ringArea(ring)), convexArea - 1);
    EXPECT_NEAR(std::abs(ringArea(ring)), lArea, 8.0);
    for (size_t i = 0; i < ring.size(); ++i)
        for (size_t j = i + 2; j < ring.size(); ++j) {
            if (i == 0 && j == ring.size() - 1) continue;
            EXPECT_FALSE(meshkernel::outlineEdgesCrossStrictly(ring, int(i), int((i + 1) % ring.size()), int(j),
                                                               int((j + 1) % ring.size())));
        }
    // Every convex hull point is on the concave outline.
    for (const point& h : meshkernel::convexHull2D(pts)) {
        bool found = false;
        for (const point& p : ring) found = found || p == h;
        EXPECT_TRUE(found) << h;
    }
}

// ------------------------------------------------------------------ virtual base polygons

TEST(VirtualBases, FrameOutlineAndArc)
{
    const point p1(3, 1, 2), p2(3, -1, 2), p3(5, -1.5f, 2);
    const double a1 = 0.3, a2 = 1.4;
    const meshkernel::VirtualBasesPolygons vb(p1, p2, p3, a1, a2);
    EXPECT_LT(meshkernel::dist(vb.local1, point(0, 1, 0)), 1e-6f);
    EXPECT_LT(meshkernel::dist(vb.local2, point(0, -1, 0)), 1e-6f);
    ASSERT_EQ(vb.outline.size(), 7u);
    // I1 lies on the side leaving P1 at angle1; the outline is symmetric.
    const point I1 = vb.outline[0];
    EXPECT_NEAR((I1[0] - 0) * std::sin(a1) - (I1[1] - 1) * std::cos(a1), 0.0, 1e-5);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(vb.outline[size_t(k)][0], -vb.outline[size_t(5 - k)][0], 1e-6f);
        EXPECT_NEAR(vb.outline[size_t(k)][1], vb.outline[size_t(5 - k)][1], 1e-6f);
    }
    EXPECT_EQ(vb.outline[6], vb.local1);
    // The arc: on a circle round C (on the local y axis), symmetric, through C + (0, R).
    ASSERT_GE(vb.arc.size(), 40u);
    // The arc starts at C + R (sin 2a1, cos 2a1) and passes its top C + (0, R);
    // C lies on the local y axis and R = |I1 - C|.
    const point& first = vb.arc.front();
    point topPoint = first;
    for (const point& p : vb.arc)
        if (p[1] > topPoint[1]) topPoint = p;
    EXPECT_NEAR(topPoint[0], 0.0f, 1e-5f);
    const float R = first[0] / std::sin(float(2 * a1));
    const point C(0, topPoint[1] - R, 0);
    EXPECT_NEAR(first[1], C[1] + R * std::cos(float(2 * a1)), 1e-4f);
    EXPECT_NEAR(meshkernel::dist(I1, C), R, 1e-4f);
    for (const point& p : vb.arc) EXPECT_NEAR(meshkernel::dist(p, C), R, 1e-4f);
    EXPECT_LT(vb.arc.back()[0], 0.0f);
    // In space the polygon lies in the plane of the three points.
    for (const point& p : vb.getPolygon(false)) EXPECT_NEAR(p[2], 2.0f, 1e-5f);
    for (const point& p : vb.getPolygon(true)) EXPECT_NEAR(p[2], 2.0f, 1e-5f);
    EXPECT_LT(meshkernel::dist(vb.getPolygon(false)[6], p1), 1e-5f);

    // Degenerate frames and parallel construction lines.
    const meshkernel::VirtualBasesPolygons collinear(point(0, 0, 0), point(1, 0, 0), point(2, 0, 0), 0.3, 1.4);
    EXPECT_EQ(collinear.normal, point(1, 0, 0));
    const meshkernel::VirtualBasesPolygons same(point(0, 0, 0), point(0, 0, 0), point(2, 1, 0), 0.3, 1.4);
    EXPECT_EQ(same.axisY, point(1, 0, 0));
    const meshkernel::VirtualBasesPolygons flat(p1, p2, p3, 0.0, a2);
    EXPECT_TRUE(flat.outline.empty());
    EXPECT_TRUE(flat.getPolygon(true).empty());
}
