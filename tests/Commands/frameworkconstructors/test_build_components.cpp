// Components of the appliance builders checked against values worked by hand:
// names, retentions, path clipping, cell sizes, TAD arm sizes and tapers,
// connector box deltas, retainer loops, TAD cuts and expander cuts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "BuilderFixture.h"
#include "EntityConstructor.h"
#include "MeshComponents.h"
#include "MeshTransforms.h"
#include "SDF/sdf_entities.h"
#include "buildcomponents.h"
#include "frameworkbuilders.h"

using buildtest::Design;
using meshkernel::Mesh;
using meshkernel::point;

TEST(SelectionNames, OffsetAndIndexReadTheWholeField)
{
    struct Case {
        const char* name;
        float offset;
        int index;
    } cases[] = {
        {"a_b", 0.0f, -1},          {"a_b_0.3", 0.3f, -1},   {"band_0_x", 0.0f, 0},
        {"selection_0", 0.0f, 0},   {"selection_10", 0.0f, 10}, {"band_1_1.5", 1.5f, 1},
        {"a_b_c_0.3", 0.0f, -1},    {"selection_guide_3", 3.0f, 3},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(offsetFromSelectionName(c.name), c.offset) << c.name;
        EXPECT_EQ(selectionIndexOfName(c.name), c.index) << c.name;
    }
}

TEST(SelectionNames, BandByIndexIgnoresDigitsInsideOtherFields)
{
    Mesh a, b, c;
    // The offset "0.5" holds a 0 but band 0 is not there; band 1 matches exactly.
    std::vector<BandMesh> bands = {{"selection_1_0.5", &a}, {"selection_10", &b}, {"selection_0", &c}};
    EXPECT_EQ(bandMeshByIndex(0, bands), &c);
    EXPECT_EQ(bandMeshByIndex(1, bands), &a);
    EXPECT_EQ(bandMeshByIndex(10, bands), &b);
    EXPECT_EQ(bandMeshByIndex(2, bands), nullptr);
}

TEST(Retentions, SphereRadiusAndCentreDepthPerBandKind)
{
    Design d(60, 12);
    Mesh* band = buildtest::patch(d.arch.get(), buildtest::archPoint(1.0), 6.0f);
    d.keep(band);
    float radius = 0.5f;
    // Only the name differs: a band takes the band gap, an extension its own.
    const auto bandCentres = retentionCenters(radius, 0.2f, 0.03f, 0.5f, {{"selection_1", band}});
    EXPECT_FLOAT_EQ(radius, 0.725f);
    ASSERT_FALSE(bandCentres.empty());
    float r2 = 0.5f;
    const auto extCentres = retentionCenters(r2, 0.2f, 0.03f, 0.5f, {{"selection_2", band}});
    ASSERT_EQ(extCentres.size(), bandCentres.size());
    // The centre lies |cy| - h below the band: 0.525 - 0.03 against 0.525 - 0.5.
    const meshkernel::KDtree tree(band->vertices);
    const float depthBand = meshkernel::dist(bandCentres[0], point(tree.closest_to_pt(bandCentres[0])));
    const float depthExt = meshkernel::dist(extCentres[0], point(tree.closest_to_pt(extCentres[0])));
    EXPECT_NEAR(depthBand, 0.495f, 0.02f);
    EXPECT_NEAR(depthExt, 0.025f, 0.02f);
}

TEST(PathClipping, ArmsLoseOneEndBarsBothAndNothingWithoutBands)
{
    Design d(60, 12);
    Object3D* band = d.addBand("0", 0.5, 3.0f);
    // Points 0 .. 5 lie on band vertices, the rest far above the crown.
    std::vector<point> arm;
    for (int i = 0; i < 6; ++i) arm.push_back(band->mesh->vertices[size_t(i)]);
    for (int i = 0; i < 5; ++i) arm.push_back(buildtest::archPoint(1.2 + 0.1 * i, M_PI / 2, 6.0));
    const std::vector<Object3D*> bands = {band};
    const auto fromStart = clipCurveOutsideBands(arm, bands, 0.01f, 0.8f);
    ASSERT_EQ(fromStart.size(), arm.size() - 6);
    EXPECT_EQ(fromStart.front(), arm[6]);

    std::vector<point> reversed(arm.rbegin(), arm.rend());
    const auto fromEnd = clipCurveOutsideBands(reversed, bands, 0.01f, 0.8f);
    // The last point outside the band goes with the clipped tail.
    ASSERT_EQ(fromEnd.size(), reversed.size() - 7);
    EXPECT_EQ(fromEnd.front(), reversed.front());

    std::vector<point> bar = arm;
    bar.push_back(band->mesh->vertices[7]);
    const auto clippedBar = clipBarOutsideBands(bar, bands, 0.01f);
    EXPECT_EQ(clippedBar.front(), arm[6]);
    EXPECT_EQ(clippedBar.size(), bar.size() - 6 - 2);
    // A bar with no band keeps every point, its last one included.
    EXPECT_EQ(clipBarOutsideBands(bar, {}, 0.01f), bar);
    EXPECT_EQ(clipCurveOutsideBands(arm, {}, 0.01f, 0.8f), arm);
}

TEST(CellSize, TadArmsForceTheFinerCells)
{
    WorkerMakeFramework w;
    w.cellSize = 0.2;
    EXPECT_EQ(cellSizeFor(&w), 0.2);
    Mesh rounded, tad;
    w.roundedTadArmMeshes = {&rounded};
    EXPECT_EQ(cellSizeFor(&w), 0.12999999523162842);
    w.tadArmMeshes = {&tad};
    EXPECT_EQ(cellSizeFor(&w), 0.12);
}

TEST(TadArmSizes, WidthClampEndProfileAndTaperLength)
{
    struct Case {
        int scheme;
        float width, thickness;
        float Wc, S1, S2, P;
    } cases[] = {
        {0, 1.8f, 1.0f, 2.2f, 1.5f, 1.6f, 1.5f},  {0, 4.0f, 1.0f, 3.2f, 3.2f, 1.6f, 1.5f},
        {0, 2.3f, 1.0f, 2.3f, 1.5f, 1.6f, 1.5f},  {0, 2.5f, 1.0f, 2.5f, 2.5f, 1.6f, 1.5f},
        {6, 2.5f, 0.8f, 2.5f, 3.0f, 1.4f, 2.5f},  {6, 2.5f, 1.2f, 2.5f, 3.0f, 1.2f, 2.5f},
        {33, 2.5f, 1.0f, 2.5f, 3.0f, 1.4f, 2.5f}, {34, 2.5f, 1.0f, 2.5f, 2.5f, 1.6f, 1.5f},
        {45, 2.5f, 1.0f, 2.5f, 3.0f, 1.4f, 2.5f}, {17, 2.5f, 1.0f, 2.5f, 2.5f, 1.6f, 2.5f},
    };
    for (const Case& c : cases) {
        const TadArmSizes z = tadArmSizes(c.scheme, c.width, c.thickness);
        EXPECT_FLOAT_EQ(z.Wc, c.Wc) << c.scheme << " " << c.width;
        EXPECT_FLOAT_EQ(z.S1, c.S1) << c.scheme << " " << c.width;
        EXPECT_FLOAT_EQ(z.S2, c.S2) << c.scheme << " " << c.width;
        EXPECT_FLOAT_EQ(z.P, c.P) << c.scheme << " " << c.width;
        EXPECT_FLOAT_EQ(z.H, c.Wc / 2 + 1.1f);
    }
}

TEST(TadArmTaper, LinearShortCubicLongAndFiniteWhenTiny)
{
    auto samples = [](float L) {
        std::vector<float> s;
        for (int i = 0; i <= int(L / 0.025f + 0.5f); ++i) s.push_back(std::min(L, 0.025f * i));
        return s;
    };
    // Scales relative to (Wc, T) = (2, 1) towards (S1, S2) = (3, 2): scale.x = 1 + o / 2.
    const auto shortArm = samples(3.0f);
    const auto lin = freeEndTaperScales(shortArm, true, 1.5f, 2.0f, 1.0f, 3.0f, 2.0f);
    EXPECT_FLOAT_EQ(lin.front()[0], 1.0f);
    const size_t mid = shortArm.size() * 7 / 10;  // s = 2.1
    const float a = (shortArm[mid] - 0.4f) / 2.6f;
    EXPECT_NEAR(lin[mid][0], 1.0f + 0.5f * a, 2e-3f);
    EXPECT_NEAR(lin.back()[0], 1.5f, 1e-5f);
    EXPECT_NEAR(lin.back()[1], 2.0f, 1e-5f);

    const auto longArm = samples(10.0f);
    const auto cubic = freeEndTaperScales(longArm, true, 1.5f, 2.0f, 1.0f, 3.0f, 2.0f);
    const size_t quarter = longArm.size() - 1 - size_t(1.125f / 0.025f);  // a = 0.25
    const double o = 0.25 * 0.25 * 0.25 / (0.25 * 0.25 * 0.25 + 0.75 * 0.75 * 0.75);
    EXPECT_NEAR(cubic[quarter][0], 1.0 + 0.5 * o, 2e-3);
    EXPECT_FLOAT_EQ(cubic[longArm.size() / 2][0], 1.0f);

    const auto rational = freeEndTaperScales(longArm, false, 1.5f, 2.0f, 1.0f, 3.0f, 2.0f);
    EXPECT_NEAR(rational.back()[0], 1.5f, 1e-5f);
    const double r = 0.75 * 0.25 / (1.25 - 0.5 * 0.25);
    EXPECT_NEAR(rational[quarter][0], 1.0 + 0.5 * r, 2e-3);

    // A path no longer than 0.4 has a taper interval of zero length.
    for (const auto& s : {std::vector<float>{0.0f}, std::vector<float>{0.0f, 0.2f, 0.3f}}) {
        for (bool power : {true, false})
            for (const auto& v : freeEndTaperScales(s, power, 1.5f, 2.0f, 1.0f, 3.0f, 2.0f)) {
                EXPECT_TRUE(std::isfinite(v[0]) && std::isfinite(v[1]));
            }
    }
    // A ring narrower than half the bar has no neck, and no NaN either.
    float S = -1, B = -1;
    tadNeck(0.5f, 2.8f, S, B);
    EXPECT_EQ(S, 0.0f);
    EXPECT_TRUE(std::isfinite(B));
    tadNeck(2.15f, 2.35f, S, B);
    EXPECT_NEAR(S, std::sqrt(3.25f * 3.25f - 2.35f * 2.35f), 1e-5f);
}

TEST(ConnectorBoxes, DeltasByFlagAndMiddleAxis)
{
    struct Case {
        point ext;
        int scheme;
        bool flag;
        point delta;
    } cases[] = {
        {point(1, 2, 3), 0, true, point(-1.35f, -1.0f, 0.02f)},
        {point(1, 2, 3), 5, true, point(-0.65f, -1.0f, 0.02f)},
        {point(3, 2, 3), 5, true, point(-0.65f, -1.0f, 0.02f)},
        {point(4, 2, 3), 62, true, point(0.02f, -1.0f, -1.0f)},
        {point(1, 2, 3), 0, false, point(-1.35f, 0.02f, -1.0f)},
        {point(2, 1, 3), 5, false, point(0.02f, -1.0f, -1.0f)},
        {point(2, 2, 3), 5, false, point(0, 0, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(connectorBoxDeltas(c.ext, c.scheme, c.flag, 0.02f, -1.0f), c.delta);
}

TEST(RetainerLoop, SixtyNinePointsOfRadiusOnePointOne)
{
    Design d(60, 12);
    Curve3D* c = d.addCurve(buildtest::crownPath(0.5, 1.5, 40, M_PI / 2, 1.0), "bar_0");
    const point anchor = c->getPointById(20);
    const auto loop = retainerLoopPath(c, anchor, point(0, -1, 0), 0.6f + 0.5f);
    ASSERT_EQ(loop.size(), 69u);
    point centre;
    for (const point& p : loop) centre = centre + p;
    centre = centre / float(loop.size());
    for (const point& p : loop) EXPECT_NEAR(meshkernel::dist(p, centre), 1.1f, 1e-3f);
    // At 270 degrees the loop passes through the curve point nearest the anchor.
    float nearest = 1e9f;
    for (const point& p : loop) nearest = std::min(nearest, meshkernel::dist(p, c->getPointById(20)));
    EXPECT_LT(nearest, 0.06f);
    EXPECT_TRUE(retainerLoopPath(c, anchor, point(0, -1, 0), 0.01f).empty());
}

TEST(TadCuts, ChannelIsTenMillimetresAndClearanceNeverInverted)
{
    SDFGarbageCollector gc;
    const point O(0, 0, 0), X(1, 0, 0), Y(0, 1, 0);
    std::unique_ptr<Mesh> arm(buildtest::tadArm(O, X, Y, {point(0, 0, 4), point(0, 0, 6)}, Y));
    const std::vector<Mesh*> meshes = {arm.get()};
    // An insertion direction five units long: the channel stays 10 mm long.
    const std::vector<point> axes = {O, point(0, -5, 0)};
    SDF_union* cuts = makeTadCuts(gc, meshes, {}, axes, 1, 2.15f, 0.4f);
    EXPECT_LT(cuts->eval(meshkernel::dvec3(0, -9.5, 0)), 0.0);
    EXPECT_GT(cuts->eval(meshkernel::dvec3(0, -11.5, 0)), 0.0);
    // With a ring 0.4 thick no clearance cylinder runs from 0.5 back to 0.4:
    // just outside the hole, at mid height of that band, nothing is cut.
    EXPECT_GT(cuts->eval(meshkernel::dvec3(1.5, 0.45, 0)), 0.0);
    // Coinciding TADs are cut once.
    std::unique_ptr<Mesh> twin(buildtest::tadArm(point(0.1f, 0, 0.1f), X, Y, {point(0, 0, 4)}, Y));
    SDF_union* both = makeTadCuts(gc, {arm.get(), twin.get()}, {}, axes, 1, 2.15f, 1.0f);
    SDF_union* one = makeTadCuts(gc, {arm.get()}, {}, axes, 1, 2.15f, 1.0f);
    for (const meshkernel::dvec3& p : {meshkernel::dvec3(0.3, 0, 0.2), meshkernel::dvec3(1.2, 0.8, 0)})
        EXPECT_DOUBLE_EQ(both->eval(p), one->eval(p));
    // Ring type 2: two holes 0.2 apart across the arm for an even mesh index.
    SDF_union* twoHoles = makeTadHoles(2, 0, gc, O, X, Y, 0.5f, 1.0f, point(0, 0, 1));
    EXPECT_LT(twoHoles->eval(meshkernel::dvec3(0.55, 0, 0)), 0.0);
    EXPECT_GT(twoHoles->eval(meshkernel::dvec3(0, 0, 0.55)), 0.0);
    SDF_union* alongArm = makeTadHoles(2, 1, gc, O, X, Y, 0.5f, 1.0f, point(0, 0, 1));
    EXPECT_LT(alongArm->eval(meshkernel::dvec3(0, 0, 0.55)), 0.0);
}

TEST(TadCuts, TheHoleRunsOnAlongTheScrewPastTheRing)
{
    // A custom ring 1 mm high (hole 1.12) on a screw whose neck, wider than its
    // head, runs 2 mm to the gum: what a joining arm or its rounding leaves
    // round the screw past the ring's faces is cut, with a clearance, on both
    // sides of the ring; the ring's bore and what lies beside the screw are not.
    SDFGarbageCollector gc;
    const point O(0, 0, 0), X(1, 0, 0), Y(0, 1, 0);
    std::unique_ptr<Mesh> arm(buildtest::tadArm(O, X, Y, {point(0, 0, 4), point(0, 0, 6)}, Y));
    for (int ringType : {1, 2}) {
        SDF_union* cuts = makeTadCuts(gc, {arm.get()}, {{2.15f, 1.12f, 1.0f}}, {}, ringType, 2.15f, 0.4f);
        for (double along : {-2.5, -1.0, -0.6, 0.6, 1.0, 2.0, 2.5})
            for (double r : {0.0, 0.9, 1.25})
                EXPECT_LT(cuts->eval(meshkernel::dvec3(r, along, 0)), 0.0) << ringType << ": " << along << ", " << r;
        for (double along : {-1.0, 0.0, 1.0, 2.0}) EXPECT_GT(cuts->eval(meshkernel::dvec3(1.6, along, 0)), 0.0) << along;
        EXPECT_GT(cuts->eval(meshkernel::dvec3(1.25, 0.3, 0)), 0.0) << "the ring's own bore is as it was given";
    }
}

TEST(ExpanderCut, ChosenByTheExpanderScheme)
{
    SDFGarbageCollector gc;
    auto* F = new SDF_Sphere(point(0, 0, 0), 10.0f);
    gc.append(F);
    // Handle quad in the plane y = 0; the cut rises on the side of its normal.
    Mesh quad;
    quad.vertices = {point(-2, 0, -2), point(2, 0, -2), point(-2, 0, 2), point(2, 0, 2)};
    WorkerMakeFramework w;
    w.handleMeshes = {&quad};
    const point N = meshkernel::normalized(meshkernel::cross(quad.vertices[2] - quad.vertices[0],
                                                             quad.vertices[1] - quad.vertices[0]));
    const meshkernel::dvec3 over(N[0] * 1.3, N[1] * 1.3, N[2] * 1.3);
    for (int v : {1, 27, 12}) {
        w.expanderSchemes = {v};
        EXPECT_LT(expanderCut(&w, *F, gc)->eval(over), 0.0) << v;
    }
    for (int v : {0, 2, 19, 62}) {
        w.expanderSchemes = {v};
        EXPECT_GT(expanderCut(&w, *F, gc)->eval(over), 0.0) << v;
    }
    // More expanders than handle quads: the missing quad is skipped.
    w.expanderSchemes = {0, 0, 0};
    EXPECT_GT(expanderCut(&w, *F, gc)->eval(over), 0.0);
    w.scheme = 45;
    EXPECT_GT(expanderCutK3349(&w, *F, gc)->eval(meshkernel::dvec3(N[0] * 0.7, N[1] * 0.7, N[2] * 0.7)), 0.0);
}

// The mesher's specks go, whatever lies beside them; designed parts stay, however
// small the design allows, and a lone piece is never removed.
TEST(MesherSpecks, OnlySpecksAndSliversGo)
{
    EntityConstructor ec;
    auto boxAt = [&ec](const point& size, const point& at) {
        Mesh* m = ec.make_roundedbox(size, std::min({size[0], size[1], size[2]}) * 0.2f, 2);
        meshkernel::trans(m, at);
        return m;
    };
    struct Case {
        const char* what;
        std::vector<std::pair<point, point>> boxes;  // size, centre
        double cell;
        int removed;
        size_t pieces;
    };
    const Case cases[] = {
        {"a speck beside a band", {{point(10, 4, 1), point(0, 0, 0)}, {point(0.3f, 0.4f, 0.5f), point(8, 8, 0)}}, 0.2, 1, 1},
        {"a short bar end of 0.9 mm", {{point(10, 4, 1), point(0, 0, 0)}, {point(0.9f, 0.9f, 0.9f), point(8, 8, 0)}}, 0.2, 0, 2},
        {"the same bar end on fine cells", {{point(10, 4, 1), point(0, 0, 0)}, {point(0.9f, 0.9f, 0.9f), point(8, 8, 0)}}, 0.12, 0, 2},
        {"a bar 0.2 thick and 3 long", {{point(10, 4, 1), point(0, 0, 0)}, {point(0.2f, 0.2f, 3.0f), point(8, 8, 0)}}, 0.2, 0, 2},
        {"a sliver 0.05 thick", {{point(10, 4, 1), point(0, 0, 0)}, {point(0.05f, 0.6f, 0.3f), point(8, 8, 0)}}, 0.12, 1, 1},
        {"a lone speck", {{point(0.3f, 0.3f, 0.3f), point(0, 0, 0)}}, 0.2, 0, 1},
    };
    for (const Case& c : cases) {
        auto* m = new Mesh;
        for (const auto& [size, at] : c.boxes) meshkernel::catMeshes(m, boxAt(size, at), true);
        std::unique_ptr<Mesh> owned(m);
        EXPECT_EQ(removeMesherSpecks(m, c.cell), c.removed) << c.what;
        EXPECT_EQ(size_t(meshkernel::countClusters(m)), c.pieces) << c.what;
        EXPECT_TRUE(isClosedManifold(m)) << c.what;
    }
}
