#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "HoleFiller.h"
#include "Mesh.h"
#include "SweptBarGeometry.h"
#include "nurbs/NurbsBasis.h"
#include "nurbs/NurbsCurve.h"

using meshkernel::point;
using meshkernel::SweptSection;

namespace {

// A section at x = px looking along +X: +Y extent a, +Z b, -Y c, -Z d.
SweptSection section(float px, float a, float b, float c, float d, float r)
{
    return SweptSection{point(px, 0, 0), point(1, 0, 0), point(0, a, 0), point(0, 0, b), point(0, -c, 0),
                        point(0, 0, -d), r};
}

meshkernel::nurbs::NurbsCurve outlineCurve(const SweptSection& s)
{
    std::vector<Eigen::Vector3d> cp;
    for (const point& p : meshkernel::sectionControlPolygon(s)) cp.emplace_back(p[0], p[1], p[2]);
    meshkernel::nurbs::NurbsCurve c;
    c.set(3, meshkernel::nurbs::KnotVector::clampedUniform(3, int(cp.size())), cp);
    return c;
}

std::vector<point> sampled(const meshkernel::nurbs::NurbsCurve& c)
{
    std::vector<point> out;
    for (const Eigen::Vector3d& p : c.sampleByParameter(400)) out.emplace_back(float(p.x()), float(p.y()), float(p.z()));
    return out;
}

// Every edge shared by exactly two faces, used once in each direction.
bool closedAndOriented(const meshkernel::Mesh& m)
{
    std::map<std::pair<int, int>, int> directed;
    for (const auto& f : m.faces)
        for (int k = 0; k < 3; ++k) ++directed[{f[k], f[(k + 1) % 3]}];
    for (const auto& [e, n] : directed)
        if (n != 1 || directed.count({e.second, e.first}) == 0) return false;
    return !m.faces.empty();
}

}  // namespace

TEST(SweptBarDefinition, SevenGroupsOfNPointsWithTheRadiiLast)
{
    std::vector<SweptSection> sections{section(0, 1, 2, 3, 4, 0.5f), section(10, 2, 2, 2, 2, 0.7f)};
    sections[1].T = point(0, 0, 3);
    std::vector<point> packed = meshkernel::packSweptSections(sections);
    ASSERT_EQ(packed.size(), 14u);
    EXPECT_EQ(packed[1], point(10, 0, 0));
    EXPECT_EQ(packed[3], point(0, 0, 3));
    EXPECT_EQ(packed[12], point(0.5f, 0, 0));
    EXPECT_EQ(packed[13], point(0.7f, 0, 0));

    // Trailing points beyond 7n are ignored.
    packed.insert(packed.end(), {point(9, 9, 9), point(8, 8, 8), point(7, 7, 7)});
    const std::vector<SweptSection> back = meshkernel::unpackSweptSections(packed);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(meshkernel::packSweptSections(back), std::vector<point>(packed.begin(), packed.begin() + 14));
    EXPECT_TRUE(meshkernel::unpackSweptSections(std::vector<point>(6)).empty());
}

TEST(SweptBarSections, OutlineIsARoundedRectangleOfTwentyFivePoints)
{
    const SweptSection s = section(0, 2, 3, 1, 4, 0.8f);
    const std::vector<point> cp = meshkernel::sectionControlPolygon(s);
    ASSERT_EQ(cp.size(), 25u);
    EXPECT_EQ(cp.front(), cp.back());
    // Every control point lies in the rectangle [-c, a] x [-d, b] of the section plane.
    for (const point& p : cp) {
        EXPECT_FLOAT_EQ(p[0], 0.0f);
        EXPECT_GE(p[1], -1.0f - 1e-5f);
        EXPECT_LE(p[1], 2.0f + 1e-5f);
        EXPECT_GE(p[2], -4.0f - 1e-5f);
        EXPECT_LE(p[2], 3.0f + 1e-5f);
    }
    // The outline curve rounds the corners: it stays inside the rectangle and
    // keeps away from its sharp corners.
    const point sharpCorner(0, 2, 3);
    for (const point& p : sampled(outlineCurve(s))) {
        EXPECT_GE(p[1], -1.0f - 1e-4f);
        EXPECT_LE(p[1], 2.0f + 1e-4f);
        EXPECT_GE(p[2], -4.0f - 1e-4f);
        EXPECT_LE(p[2], 3.0f + 1e-4f);
        EXPECT_GT(meshkernel::dist(p, sharpCorner), 0.25f);
    }
    const point centre(0, 2 - 0.8f, 3 - 0.8f);
    // The corner handle point is the arc's middle.
    const point mid = s.P + meshkernel::sectionCornerMiddle(s);
    EXPECT_NEAR(meshkernel::dist(mid, centre), 0.8f, 2e-3f);
    EXPECT_NEAR(mid[1] - centre[1], mid[2] - centre[2], 1e-4f);

    // r = 0: each corner's inner points coincide with its start, a sharp rectangle.
    const std::vector<point> sharp = meshkernel::sectionControlPolygon(section(0, 2, 3, 1, 4, 0.0f));
    ASSERT_EQ(sharp.size(), 25u);
    EXPECT_EQ(sharp[4], sharp[3]);
    EXPECT_EQ(sharp[5], sharp[3]);

    // Radius limit: half the smaller of height and width, less 0.1.
    EXPECT_FLOAT_EQ(section(0, 2, 3, 2, 3, 0).radiusLimit(), 1.9f);
    EXPECT_FLOAT_EQ(section(0, 0.5f, 3, 0.5f, 3, 0).radiusLimit(), 0.4f);
}

TEST(SweptBarTube, EndsAreBevelledByTheirSectionsRadiusAndClosed)
{
    struct Case {
        const char* what;
        float r0, r1;
        bool smooth;
    } cases[] = {{"bevelled", 0.5f, 1.0f, false}, {"sharp ends", 0.0f, 0.0f, false}, {"domed", 0.5f, 0.5f, true}};
    for (const Case& c : cases) {
        const SweptSection first = section(0, 2, 3, 2, 3, c.r0), last = section(10, 2, 3, 2, 3, c.r1);
        std::vector<meshkernel::nurbs::NurbsCurve> curves{outlineCurve(first), outlineCurve(last)};
        std::unique_ptr<meshkernel::Mesh> tube(meshkernel::buildSweptTube(curves, first, last, sampled(curves[0]),
                                                                          sampled(curves[1]), c.smooth));
        ASSERT_TRUE(tube) << c.what;
        EXPECT_TRUE(closedAndOriented(*tube)) << c.what;
        meshkernel::HoleFiller holes(tube.get());
        EXPECT_EQ(holes.getHolesNumber(), 0) << c.what;
        float lo = 1e9f, hi = -1e9f;
        for (const point& v : tube->vertices) {
            lo = std::min(lo, v[0]);
            hi = std::max(hi, v[0]);
        }
        // Domed ends are filled (and faired) instead: closed as checked above.
        if (!c.smooth) {
            // A quarter circle of the section's radius: each end grows by r.
            EXPECT_NEAR(lo, -c.r0, 1e-3f) << c.what;
            EXPECT_NEAR(hi, 10.0f + c.r1, 1e-3f) << c.what;
        }
    }
}

TEST(SweptBarTube, SameTubeOnOneAndManyThreads)
{
    std::vector<SweptSection> s;
    for (int i = 0; i < 6; ++i) {
        SweptSection x = section(4.0f * float(i), 1.5f, 1.2f, 1.5f, 1.2f, 0.4f);
        x.P[2] = 0.2f * float(i * i);
        s.push_back(x);
    }
    std::vector<meshkernel::nurbs::NurbsCurve> curves;
    for (const SweptSection& x : s) curves.push_back(outlineCurve(x));
    const auto build = [&](int threads) {
        omp_set_num_threads(threads);
        return std::unique_ptr<meshkernel::Mesh>(meshkernel::buildSweptTube(
            curves, s.front(), s.back(), sampled(curves.front()), sampled(curves.back()), false));
    };
    const int threads = omp_get_max_threads();
    const auto one = build(1), many = build(std::max(threads, 4));
    omp_set_num_threads(threads);
    ASSERT_TRUE(one && many);
    EXPECT_EQ(one->vertices, many->vertices);
    EXPECT_EQ(one->faces, many->faces);
    EXPECT_TRUE(closedAndOriented(*one));
}

TEST(SweptBarTube, BevelRingsShrinkAlongAQuarterCircle)
{
    const SweptSection s = section(0, 2, 3, 2, 3, 1.0f);
    const std::vector<point> loop{point(0, 2, 0), point(0, 0, 3), point(0, -2, 0), point(0, 0, -3)};
    const auto rings = meshkernel::bevelRings(loop, s, false);
    ASSERT_EQ(rings.size(), 8u);
    for (int k = 1; k <= 8; ++k) {
        const double theta = k * 3.14159265358979 / 16;
        const auto& ring = rings[size_t(k - 1)];
        EXPECT_NEAR(ring[0][0], std::sin(theta), 1e-5) << k;  // advance r sin theta
        // Height 4 shrinks by 2 r (1 - cos theta): the +Y point moves in by r (1 - cos theta).
        EXPECT_NEAR(ring[0][1], 2 - (1 - std::cos(theta)), 1e-5) << k;
        EXPECT_NEAR(ring[1][2], 3 - (1 - std::cos(theta)), 1e-5) << k;
    }
    // At the first section the rings grow backwards.
    EXPECT_NEAR(meshkernel::bevelRings(loop, s, true)[7][0][0], -1.0f, 1e-5f);
}
