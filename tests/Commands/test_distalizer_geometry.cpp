// Geometry of the digital distalizer without a window: bracket frames and hole
// outlines read back from the bracket meshes, the tooth axis limits, the tube and
// connector checks, the two arm builders (sampling, ends, sweep, clearance, the
// ball of the right arm) and the enlarged cuts of the transfer bites.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "DistalizerSceneKit.h"
#include "MeshComponents.h"
#include "Object3D.h"
#include "distalizergeometry.h"
#include "nurbs/NurbsBasis.h"
#include "nurbs/NurbsCurve.h"

using namespace distalizertest;
namespace dd = distalizer;

namespace {

void expectNear(const point& a, const point& b, float tol = 1e-4f)
{
    EXPECT_NEAR(a[0], b[0], tol);
    EXPECT_NEAR(a[1], b[1], tol);
    EXPECT_NEAR(a[2], b[2], tol);
}

// A closed box from lo to hi.
Mesh* solidBox(const point& lo, const point& hi)
{
    Mesh* m = testmesh::cube();
    for (point& v : m->vertices)
        for (int k = 0; k < 3; ++k) v[k] = lo[k] + v[k] * (hi[k] - lo[k]);
    m->need_normals(true);
    return m;
}

// A circle of n points of radius r about c in the plane spanned by u and v.
std::vector<point> ring(const point& c, const point& u, const point& v, float r, int n)
{
    std::vector<point> out;
    for (int k = 0; k < n; ++k) {
        const float a = float(2.0 * M_PI * k / n);
        out.push_back(c + u * (r * std::cos(a)) + v * (r * std::sin(a)));
    }
    return out;
}

}  // namespace

TEST(DistalizerFrames, BracketFrameAndHoleOutlineComeFromTheLastVertices)
{
    auto scene = scenetest::makeScene();
    const point O(1, 2, 3), X(0, 1, 0), Y(0, 0, 1);
    Mesh* m = frameBracket(O, X, Y, 37);
    // The mesh frame says something else: only fromVertices reads the vertices.
    m->setXref(point(9, 9, 9), point(9, 9, 9), point(1, 0, 0), point(0, 1, 0), point(0, 0, 1));
    const std::vector<point> stored(m->vertices.end() - 41, m->vertices.end() - 4);
    scene->setObject(m, "bracket_24");

    point o, x, y, z;
    ASSERT_TRUE(dd::getBracketFrame("24", scene.get(), true, &o, &x, &y, &z));
    expectNear(o, O);
    expectNear(x, X);
    expectNear(y, Y);
    expectNear(z, meshkernel::cross(X, Y));
    ASSERT_TRUE(dd::getBracketFrame("24", scene.get(), false, &o, &x, nullptr, nullptr));
    expectNear(o, point(9, 9, 9));
    expectNear(x, point(1, 0, 0));

    // Variant 0 has 37 outline points: the last stored comes first unless reversed.
    const std::vector<point> outline = dd::getBracketHoleOutline("24", 0, scene.get(), false);
    ASSERT_EQ(outline.size(), 37u);
    expectNear(outline.front(), stored.back());
    expectNear(outline.back(), stored.front());
    EXPECT_EQ(dd::getBracketHoleOutline("24", 0, scene.get(), true), stored);
    // Variant 2 reads 4 points; a missing bracket gives nothing and leaves the outputs.
    EXPECT_EQ(dd::getBracketHoleOutline("24", 2, scene.get(), false).size(), 4u);
    EXPECT_TRUE(dd::getBracketHoleOutline("14", 0, scene.get(), false).empty());
    point untouched(7, 7, 7);
    EXPECT_FALSE(dd::getBracketFrame("14", scene.get(), true, &untouched, nullptr, nullptr, nullptr));
    expectNear(untouched, point(7, 7, 7));
}

TEST(DistalizerFrames, ToothAxisLimitsAreTheCrownTopAndTheOuterMarginCrossing)
{
    auto scene = scenetest::makeScene();
    addDistalizerTeeth(*scene, {"14", "15"});
    const Mesh* tooth = scene->getObjectByName("tooth_14")->getMesh();
    const point O = tooth->getXrefO(), Z = tooth->getXrefZ();
    point top, margin;
    ASSERT_TRUE(dd::getToothAxisLimits("14", scene.get(), &top, &margin));
    // The box crown is 9 mm long with its frame at mid crown; the margin line runs 1 mm above the gum.
    expectNear(top, O + Z * 4.5f, 1e-3f);
    expectNear(margin, O - Z * 3.5f, 1e-3f);

    scene->removeCurve(scene->getCurveByName("marginLine_15"));
    point untouched(7, 7, 7);
    EXPECT_FALSE(dd::getToothAxisLimits("15", scene.get(), &untouched, &untouched));
    EXPECT_FALSE(dd::getToothAxisLimits("16", scene.get(), &untouched, &untouched));
    expectNear(untouched, point(7, 7, 7));
}

TEST(DistalizerChecks, TubePlaneMustCrossTheAxisFromTheFirstPointToBeforeTheSecond)
{
    const point P1(0, 0, 0), P2(0, 10, 0), Xm(0, 1, 0);
    struct Case {
        float at;
        bool crosses;
    };
    for (const Case c : {Case{0.0f, true}, Case{5.0f, true}, Case{9.99f, true}, Case{10.0f, false},
                         Case{-0.01f, false}, Case{12.0f, false}}) {
        point I;
        EXPECT_EQ(dd::tubeCrossesToothAxis(point(3, c.at, 4), Xm, P1, P2, &I), c.crosses) << c.at;
        if (c.crosses) expectNear(I, point(0, c.at, 0));
    }
    // A tube plane parallel to the axis never crosses it.
    EXPECT_FALSE(dd::tubeCrossesToothAxis(point(0, 5, 0), point(1, 0, 0), P1, P2, nullptr));
}

TEST(DistalizerChecks, ConnectorAngleIsSignedByTheMolarYAxisAndInvalidFromMinusTwoDegrees)
{
    const point Ym(0, 1, 0), Zm(0, 0, 1);
    for (float degrees : {-30.0f, -2.0f, -1.9f, 0.0f, 25.0f}) {
        const float a = degrees * float(M_PI) / 180.0f;
        const point W(0, std::sin(a) * 3.0f, std::cos(a) * 3.0f);
        EXPECT_NEAR(dd::connectorAngleDegrees(Ym, Zm, W), degrees, 1e-3f);
    }
    EXPECT_FALSE(dd::connectorAngleValid(-2.0f));
    EXPECT_FALSE(dd::connectorAngleValid(-30.0f));
    EXPECT_TRUE(dd::connectorAngleValid(-1.9f));
    EXPECT_TRUE(dd::connectorAngleValid(0.0f));
}

TEST(DistalizerArms, ArcLengthTableAndItsLookup)
{
    meshkernel::nurbs::NurbsCurve line;
    line.set(2, meshkernel::nurbs::KnotVector({0, 0, 0, 1, 1, 1}),
             {Eigen::Vector3d(0, 0, 0), Eigen::Vector3d(5, 0, 0), Eigen::Vector3d(10, 0, 0)});
    dd::ArcLengthTable table;
    EXPECT_NEAR(dd::buildArcLengthTable(line, &table, 100), 10.0f, 1e-4f);
    ASSERT_EQ(table.parameters.size(), 101u);
    EXPECT_EQ(table.lengths.front(), 0.0f);
    EXPECT_NEAR(dd::parameterAtArcLength(table, 5.0f), 0.5f, 1e-4f);
    EXPECT_NEAR(dd::parameterAtArcLength(table, 2.55f), 0.255f, 1e-4f);
    EXPECT_EQ(dd::parameterAtArcLength(table, 20.0f), 1.0f);
    EXPECT_EQ(dd::parameterAtArcLength(table, -1.0f), 0.0f);

    EXPECT_EQ(dd::buildArcLengthTable(line, &table, 0), 0.0f);
    EXPECT_EQ(table.parameters.size(), 1u);
}

TEST(DistalizerArms, CurvedArmEndsBySetBackTaperAndExtensionPerType)
{
    const point start(0, 0, 0), control(6, 4, 0), anchor(20, 0, 0), push(1, 0, 0);
    for (int type = 0; type < 6; ++type) {
        SCOPED_TRACE(type);
        for (bool side : {true, false}) {
            const bool integral = type == 2 || type == 5;
            const float k = (integral ? 3.33503f : 5.0f) * (side ? 1.0f : -1.0f);
            const point P2 = anchor + push * k;
            const dd::ArmSamples s = dd::curvedArmSamples(side, type, start, control, anchor, push, 0.0f);
            ASSERT_GE(s.points.size(), 3u);
            expectNear(s.points.front(), start);
            if (integral) {
                // No taper, no extension: the arm ends at the set-back point.
                expectNear(s.points.back(), P2, 1e-3f);
                for (float scale : s.scales) EXPECT_EQ(scale, 1.0f);
                continue;
            }
            // The sample at the full length is the set-back point, then 1.85 mm beyond it.
            const size_t n = s.points.size();
            expectNear(s.points[n - 2], P2, 1e-3f);
            expectNear(s.points[n - 1], P2 + s.tangents[n - 2] * 1.85f, 1e-3f);
            // The tapered part is sampled every 0.3 mm along the curve, the regular part every 0.75 mm.
            EXPECT_NEAR(meshkernel::dist(s.points[1], s.points[0]), 0.75f, 0.02f);
            EXPECT_NEAR(meshkernel::dist(s.points[n - 3], s.points[n - 4]), 0.3f, 0.02f);
            const float F = (type == 0 || type == 3) ? 1.8f : 1.0465115f;
            EXPECT_NEAR(s.scales.back(), 1.0f + (F - 1.0f) / (1.0f + std::exp(-10.0f * (2.4f / 2.5f - 0.5f))), 0.05f);
        }
    }
    // With a gap of 0.4 the Metal arm keeps the outline's size.
    for (float scale : dd::curvedArmSamples(true, 0, start, control, anchor, push, 0.4f).scales)
        EXPECT_NEAR(scale, 1.0f, 1e-6f);
}

TEST(DistalizerArms, ConformedPathProbesOnlyLongChordsAndEndsByType)
{
    auto scene = scenetest::makeScene();
    // A plate beside the chord: the probes of the left arm come from -Z and hit its face at z = -3.
    Object3D* arch = scene->setObject(brackettest::BoxTemplates::box(point(-5, -5, -3), point(40, 5, -2), 24), "upperArch");
    ASSERT_NE(arch, nullptr);
    const point end(0, 0, 0);

    // A chord of 5 mm: every point within the end margins, no probe, a straight path.
    for (const point& p : dd::makeConformedArmPath(true, arch, point(5, 0, 0), end, 1.0f, 2.5f)) {
        EXPECT_NEAR(p[1], 0.0f, 1e-5f);
        EXPECT_NEAR(p[2], 0.0f, 1e-5f);
    }
    // A chord of 30 mm: the middle of the path lies at the offset from the plate.
    const std::vector<point> path = dd::makeConformedArmPath(true, arch, point(30, 0, 0), end, 1.0f, 2.5f);
    ASSERT_GT(path.size(), 50u);
    expectNear(path.front(), point(30, 0, 0), 1e-3f);
    expectNear(path.back(), end, 1e-3f);
    EXPECT_NEAR(path[path.size() / 2][2], -4.0f, 1e-2f);
    // Thinned: no two kept samples within 0.3 mm, none far apart.
    for (size_t i = 2; i < path.size(); ++i) {  // the start is kept whatever its distance
        EXPECT_GT(meshkernel::dist(path[i], path[i - 1]), 0.3f);
        EXPECT_LT(meshkernel::dist(path[i], path[i - 1]), 0.75f);
    }

    const point start(30, 0, 0), anchor(-5, 0, 0), push(-1, 0, 0), startDirection(1, 0, 0);
    struct Case {
        int type;
        float gap;
        float beyond;  // how far the last sample lies beyond the set-back end
        float lastScale;
    };
    for (const Case c : {Case{2, 0.0f, 0.0f, 1.0f}, Case{5, 0.0f, 0.0f, 1.0f}, Case{1, 0.0f, 2.8f, 1.0f},
                         Case{4, 0.0f, 2.8f, 1.0f}, Case{0, 0.4f, 2.8f, 1.0f}, Case{3, 0.0f, 2.8f, 1.7947f}}) {
        SCOPED_TRACE(c.type);
        const float k = c.type == 2 || c.type == 5 ? 3.33503f : 5.95f;
        const point E = anchor + push * k;
        const dd::ArmSamples s =
            dd::conformedArmSamples(true, arch, c.type, start, anchor, 1.0f, startDirection, push, c.gap);
        ASSERT_FALSE(s.points.empty());
        expectNear(s.points.back(), E - push * c.beyond, 1e-3f);
        expectNear(s.tangents.front(), -startDirection);
        EXPECT_NEAR(s.scales.back(), c.lastScale, 1e-3f);
    }
}

TEST(DistalizerArms, SweepStartsWithTheProfileAndReportsTheClearance)
{
    auto scene = scenetest::makeScene();
    Object3D* far = scene->setObject(solidBox(point(-5, 20, -5), point(5, 30, 5)), "farArch");
    Object3D* near = scene->setObject(solidBox(point(2, -0.5f, 0.5f), point(3, 0.5f, 1.5f)), "nearArch");
    dd::ArmSamples s;
    for (int i = 0; i <= 10; ++i) {
        s.points.push_back(point(float(i), 0, 0));
        s.tangents.push_back(point(1, 0, 0));
        s.scales.push_back(1.0f);
    }
    // Wound so that its normal runs along the path.
    const std::vector<point> profile = ring(point(0, 0, 0), point(0, 0, 1), point(0, 1, 0), 0.3f, 8);
    bool clear = true;
    std::unique_ptr<Mesh> arm(dd::sweepArmProfile(far, profile, s, point(0, 1, 0), &clear, 0.81f, true));
    ASSERT_NE(arm, nullptr);
    EXPECT_TRUE(clear);
    ASSERT_EQ(arm->vertices.size(), 8u * 11u);
    for (size_t j = 0; j < 8; ++j) expectNear(arm->vertices[j], profile[j]);
    // Ring 5 is the profile moved to the fifth sample.
    for (size_t j = 0; j < 8; ++j) expectNear(arm->vertices[5 * 8 + j], profile[j] + point(5, 0, 0), 1e-4f);
    EXPECT_EQ(meshkernel::countClusters(arm.get()), 1);

    // A sample within 0.81 mm of the arch turns the flag off for good.
    clear = true;
    arm.reset(dd::sweepArmProfile(near, profile, s, point(0, 1, 0), &clear, 0.81f, true));
    EXPECT_FALSE(clear);
    EXPECT_EQ(dd::sweepArmProfile(near, {}, s, point(0, 1, 0), &clear, 0.81f, true), nullptr);
}

TEST(DistalizerArms, TheRightArmCarriesABallAndStaysOnePiece)
{
    auto scene = scenetest::makeScene();
    Object3D* arch = scene->setObject(solidBox(point(-5, 20, -5), point(5, 30, 5)), "upperArch");
    const std::vector<point> profile = ring(point(0, 0, 0), point(0, 1, 0), point(0, 0, 1), 0.35f, 37);
    const point start(0, 0, 0), control(6, 0, 3), anchor(20, 0, 0), up(0, 1, 0);
    bool clear = true;
    std::unique_ptr<Mesh> left(
        dd::makeCurvedArm(arch, true, profile, 0, &clear, start, control, anchor, up, point(-1, 0, 0), 0.0f));
    std::unique_ptr<Mesh> right(
        dd::makeCurvedArm(arch, false, profile, 0, &clear, start, control, anchor, up, point(1, 0, 0), 0.0f));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_TRUE(clear);
    EXPECT_GT(right->faces.size(), left->faces.size() + 200);
    EXPECT_EQ(meshkernel::countClusters(right.get()), 1);
    EXPECT_EQ(dd::makeCurvedArm(nullptr, true, profile, 0, &clear, start, control, anchor, up, point(1, 0, 0), 0),
              nullptr);
}

TEST(DistalizerCuts, EnlargedCutGrowsHalfAlongItsLongestAxisAndByTheOffsetAcross)
{
    // The distalizer's and the transfer bite's cutters: the box grown about its
    // centre, whatever its longest axis and position.
    struct BoxCase {
        point lo, hi;
        float offset;
        point grownLo, grownHi;
    };
    for (const BoxCase& c : {// half extents (2, 1, 1) about (5, 5, 5)
                             BoxCase{point(3, 4, 4), point(7, 6, 6), 0.1f, point(2, 3.9f, 3.9f), point(8, 6.1f, 6.1f)},
                             // a 1 x 4 x 1 bar about the origin
                             BoxCase{point(-0.5f, -2, -0.5f), point(0.5f, 2, 0.5f), 0.2f, point(-0.7f, -3, -0.7f),
                                     point(0.7f, 3, 0.7f)}}) {
        SCOPED_TRACE(c.offset);
        std::unique_ptr<Mesh> box(solidBox(c.lo, c.hi));
        const auto before = box->vertices;
        std::unique_ptr<Mesh> grown(dd::getOffsettedCut(box.get(), c.offset));
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(box->vertices, before) << "the input stays";
        grown->need_bbox(true);
        expectNear(grown->bbox.min, c.grownLo, 2e-3f);
        expectNear(grown->bbox.max, c.grownHi, 2e-3f);
    }
    EXPECT_EQ(dd::getOffsettedCut(nullptr, 0.1f), nullptr);

    struct Case {
        point half;
        point scale;
    };
    for (const Case c : {Case{point(2, 1, 1), point(1.5f, 1.1f, 1.1f)}, Case{point(1, 2, 2), point(1.1f, 1.5f, 1.05f)},
                         Case{point(2, 2, 1), point(1.5f, 1.05f, 1.1f)}, Case{point(1, 1, 2), point(1.1f, 1.1f, 1.5f)},
                         Case{point(1, 1, 1), point(1.5f, 1.1f, 1.1f)}})
        expectNear(dd::offsettedCutScale(c.half, 0.1f), c.scale, 1e-6f);
}

