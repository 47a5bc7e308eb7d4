// The Melvo template's geometry without a scene: boundary outlines made into
// sections of 24 corresponding points, the three sections between two
// boundaries, the lofted band (open with two rims, or closed), and the handle
// arithmetic of the built-in template (section and world-axis scaling, extent
// factors, offset limits).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "HoleFiller.h"
#include "MelvoTemplateGeometry.h"
#include "MeshTransforms.h"
#include "Mesh.h"

using meshkernel::Mesh;
using meshkernel::point;
namespace melvo = meshkernel::melvo;

namespace {

// A horseshoe outline around an arch whose spine runs from (20, y, -26) through
// (0, y, 4) to (-20, y, -26): the outer side out, the inner side back, closed.
// Counter-clockwise seen from above unless reversed.
std::vector<point> horseshoe(float y, int samples = 60, float halfWidth = 4.0f)
{
    std::vector<point> outer, inner;
    for (int i = 0; i <= samples; ++i) {
        const double t = M_PI * i / samples;
        const double cx = 20.0 * std::cos(t), cz = -26.0 + 30.0 * std::sin(t);
        // Outward normal of the spine (x = 20 cos t, z = -26 + 30 sin t).
        double nx = 30.0 * std::cos(t), nz = 20.0 * std::sin(t);
        const double l = std::hypot(nx, nz);
        nx /= l;
        nz /= l;
        outer.emplace_back(float(cx + halfWidth * nx), y, float(cz + halfWidth * nz));
        inner.emplace_back(float(cx - halfWidth * nx), y, float(cz - halfWidth * nz));
    }
    std::vector<point> loop = outer;
    loop.insert(loop.end(), inner.rbegin(), inner.rend());
    // Counter-clockwise seen from above (x right, -z up): the sum rule of the
    // turning sense over (x, z) must be positive.
    double sum = 0;
    for (size_t i = 0; i < loop.size(); ++i) {
        const point& a = loop[i];
        const point& b = loop[(i + 1) % loop.size()];
        sum += (double(b[2]) + a[2]) * (double(b[0]) - a[0]);
    }
    if (sum <= 0) std::reverse(loop.begin(), loop.end());
    return loop;
}

// Edge use counts: every edge in two faces when closed; the number of
// boundary loops otherwise (counted by the hole finder).
bool closedMesh(const Mesh* m)
{
    std::map<std::pair<int, int>, int> edges;
    for (const auto& f : m->faces)
        for (int k = 0; k < 3; ++k) ++edges[std::minmax(f[k], f[(k + 1) % 3])];
    for (const auto& [e, n] : edges)
        if (n != 2) return false;
    return !edges.empty();
}

}  // namespace

TEST(MelvoTemplateGeometry, MidpointsAndPlanarSampling)
{
    const std::vector<point> p = {{0, 0, 0}, {2, 0, 0}, {2, 0, 4}};
    const std::vector<point> dense = melvo::insertMidpoints(p);
    ASSERT_EQ(dense.size(), 5u);
    EXPECT_EQ(dense[1], point(1, 0, 0));
    EXPECT_EQ(dense[3], point(2, 0, 2));
    EXPECT_TRUE(melvo::insertMidpoints({}).empty());

    // Heights do not count: a polyline climbing 100 mm between two samples is
    // as long as its horizontal run.
    std::vector<point> stairs;
    for (int i = 0; i <= 10; ++i) stairs.emplace_back(float(i), (i % 2) * 100.0f, 0.0f);
    const std::vector<point> s = melvo::sampleByPlanarLength(stairs, 0, 11, 5);
    ASSERT_FALSE(s.empty());
    for (const point& q : s) EXPECT_EQ(int(q[0]) % 2, 1) << "every second unit step";
    EXPECT_TRUE(melvo::sampleByPlanarLength(stairs, 4, 5, 3).empty());
    EXPECT_TRUE(melvo::sampleByPlanarLength(stairs, 5, 5, 3).empty());
}

TEST(MelvoTemplateGeometry, BoundaryGivesTwentyFourPointsWhateverItsSense)
{
    const std::vector<point> ccw = horseshoe(-5.0f);
    std::vector<point> cw(ccw.rbegin(), ccw.rend());
    const std::vector<point> a = melvo::boundarySection(ccw, 3.0f);
    const std::vector<point> b = melvo::boundarySection(cw, 3.0f);
    ASSERT_EQ(a.size(), size_t(melvo::kSectionPoints));
    ASSERT_EQ(b.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_LT(meshkernel::dist(a[i], b[i]), 1e-3f) << i;
    // Starts at the outer front crossing, offset outwards by 3 (the outer side
    // crosses x = 0 at z = 8), and keeps the height. Of the points by the
    // crossing the start is the one on the -x side, within one outline step.
    EXPECT_LE(a[0][0], 0.0f);
    EXPECT_GT(a[0][0], -2.0f);
    EXPECT_NEAR(a[0][2], 11.0f, 0.5f);
    for (const point& q : a) EXPECT_FLOAT_EQ(q[1], -5.0f);
    // The two distal ends are the backmost points of either side.
    const float back = std::min_element(a.begin(), a.end(), [](const point& x, const point& y) { return x[2] < y[2]; })
                           ->operator[](2);
    EXPECT_LT(back, -25.0f);

    // An outline behind the front, crossing x = 0 nowhere, has no start.
    std::vector<point> aside;
    for (const point& q : ccw) aside.push_back(q + point(60, 0, 0));
    EXPECT_TRUE(melvo::boundarySection(aside, 3.0f).empty());
}

TEST(MelvoTemplateGeometry, ThreeSectionsBetweenTheBoundaries)
{
    const std::vector<point> lower = {{0, 0, 0}, {1, 0, 0}, {5, 5, 5}};
    const std::vector<point> upper = {{0, 10, 0}, {1, 4, 0}, {5, 5, 5}};
    const melvo::Sections s = melvo::sectionsBetween(lower, upper);
    EXPECT_EQ(s[0], lower);
    EXPECT_EQ(s[2], upper);
    EXPECT_EQ(s[1][0], point(0, 5, 0));
    EXPECT_EQ(s[1][1], point(1, 2, 0));
    // Coincident points: three equal points.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(s[size_t(k)][2], point(5, 5, 5));
}

TEST(MelvoTemplateGeometry, BandIsOpenWhileEditedAndClosedAtTheEnd)
{
    const melvo::Sections s = melvo::sectionsBetween(melvo::boundarySection(horseshoe(-5.0f), 3.0f),
                                                     melvo::boundarySection(horseshoe(6.0f), 3.0f));
    ASSERT_EQ(s[0].size(), size_t(melvo::kSectionPoints));
    std::unique_ptr<Mesh> open(melvo::templateMesh(s, false));
    ASSERT_TRUE(open);
    meshkernel::HoleFiller rims(open.get());
    EXPECT_EQ(rims.getHolesNumber(), 2);
    EXPECT_EQ(rims.getUntracedCount(), 0);
    std::unique_ptr<Mesh> closed(melvo::templateMesh(s, true));
    ASSERT_TRUE(closed);
    EXPECT_TRUE(closedMesh(closed.get()));
    // The closed template is a solid the builder measures: its faces look outward.
    EXPECT_GT(meshkernel::signedVolume(closed.get()), 0.0);
    // The band spans the two boundary heights.
    float lo = 1e9f, hi = -1e9f;
    for (const point& v : closed->vertices) {
        lo = std::min(lo, v[1]);
        hi = std::max(hi, v[1]);
    }
    EXPECT_NEAR(lo, -5.0f, 0.2f);
    EXPECT_NEAR(hi, 6.0f, 0.2f);
    EXPECT_EQ(melvo::templateMesh({}, true), nullptr);
}

// The template looks away from the arch while edited (the distance map casts
// against its normals) and when closed (the builder measures inside and
// outside by them), also for sections given the other way round.
TEST(MelvoTemplateGeometry, TemplateLooksOutwardWhicheverWayTheSectionsRun)
{
    const melvo::Sections drawn = melvo::sectionsBetween(melvo::boundarySection(horseshoe(-5.0f), 3.0f),
                                                         melvo::boundarySection(horseshoe(6.0f), 3.0f));
    ASSERT_EQ(drawn[0].size(), size_t(melvo::kSectionPoints));
    melvo::Sections reversed = drawn;
    for (auto& section : reversed) std::reverse(section.begin(), section.end());
    for (const melvo::Sections& s : {drawn, reversed}) {
        SCOPED_TRACE(&s == &drawn ? "as drawn" : "reversed");
        std::unique_ptr<Mesh> open(melvo::templateMesh(s, false));
        ASSERT_TRUE(open);
        // The front of the band's outer side looks forward, its distal ends back.
        size_t front = 0, back = 0;
        for (size_t v = 0; v < open->vertices.size(); ++v) {
            if (open->vertices[v][2] > open->vertices[front][2]) front = v;
            if (open->vertices[v][2] < open->vertices[back][2]) back = v;
        }
        EXPECT_GT(open->normals[front][2], 0.5f);
        EXPECT_LT(open->normals[back][2], -0.5f);
        std::unique_ptr<Mesh> closed(melvo::templateMesh(s, true));
        ASSERT_TRUE(closed);
        EXPECT_GT(meshkernel::signedVolume(closed.get()), 0.0);
    }
}

TEST(MelvoTemplateGeometry, HandleArithmetic)
{
    // Section scaling along the section's Y through its centre, in any frame.
    const point O(1, 2, 3), Y = meshkernel::normalized(point(1, 1, 0)), Z(0, 0, 1);
    const meshkernel::xform S = melvo::sectionScaling(O, Y, Z, 2.0f, true);
    const point q = S * (O + 3.0f * Y + 1.0f * Z);
    EXPECT_LT(meshkernel::dist(q, O + 6.0f * Y + 1.0f * Z), 1e-4f);
    const meshkernel::xform SZ = melvo::sectionScaling(O, Y, Z, 0.5f, false);
    EXPECT_LT(meshkernel::dist(SZ * (O + 4.0f * Z), O + 2.0f * Z), 1e-4f);

    // World x scaled about the centre: the built-in template's first spine
    // point under an extent from 35 to 42.
    float s = 0;
    ASSERT_TRUE(melvo::extentFactor(point(42, 0, 0), point(35, 0, 0), s));
    EXPECT_NEAR(s, 1.2f, 1e-6f);
    const point moved = melvo::worldAxisScaling(point(0, 0, -11), 0, s) * point(19.6439f, 0, -26.3446f);
    EXPECT_NEAR(moved[0], 23.5727f, 1e-3f);
    EXPECT_FLOAT_EQ(moved[2], -26.3446f);
    // An extent on the centre, or stored there, is no step.
    EXPECT_FALSE(melvo::extentFactor(point(0, 0, 0), point(35, 0, 0), s));
    EXPECT_FALSE(melvo::extentFactor(point(3, 0, 0), point(0, 0, 0), s));

    struct Case {
        float d;
        bool positive;
        bool accepted;
    };
    for (const Case c : {Case{0.3f, true, false}, Case{0.5f, true, true}, Case{11.0f, true, true},
                         Case{-0.4f, false, false}, Case{-0.5f, false, true}, Case{0.2f, false, false}})
        EXPECT_EQ(melvo::offsetAccepted(c.d, c.positive), c.accepted) << c.d << " " << c.positive;
}
