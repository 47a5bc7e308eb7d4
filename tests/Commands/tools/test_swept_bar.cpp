// The swept bar tool on a real scene: its definition list and editing, the
// handles and section outlines, the drag steps (limits, Shift for every
// section, turns), the tube and the section settings, and its own history,
// partly through the scene's handle manager.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Curve3D.h"
#include "Handler3D.h"
#include "HoleFiller.h"
#include "Object3D.h"
#include "ToolSceneKit.h"
#include "tools/sccurve.h"

using meshkernel::point;
using meshkernel::SweptSection;
using scenetest::near3;

namespace {

// n sections along X, 4 mm apart, centred on the origin: height a + c = 4,
// width b + d = 6, corner radius r.
std::vector<point> definition(int n, float r = 1.0f, point lastTangent = point(2, 0, 0))
{
    std::vector<SweptSection> s;
    for (int i = 0; i < n; ++i)
        s.push_back(SweptSection{point(4.0f * float(i) - 2.0f * float(n - 1), 0, 0), point(2, 0, 0), point(0, 2, 0),
                                 point(0, 0, 3), point(0, -2, 0), point(0, 0, -3), r});
    s.back().T = lastTangent;
    return meshkernel::packSweptSections(s);
}

class SweptBar : public tooltest::ToolScene {
protected:
    // The unloading-bar flags (all rotations, view-plane moves, curve shown),
    // with or without radius handles.
    std::unique_ptr<scCurve> make(const std::vector<point>& def, bool radius = false)
    {
        auto tool = std::make_unique<scCurve>("bar", def, "bar_1", QColor(Qt::cyan), scene.get(), true, true, true,
                                              false, radius, true);
        QObject::connect(tool.get(), &scCurve::curveChanged, [this] { ++builds; });
        return tool;
    }
    int tubes() const
    {
        int count = 0;
        for (Object3D* o : scene->getAllObject())
            if (o->getName() == "bar_1") ++count;
        return count;
    }
    // Puts the handle where a drag step would and runs the tool's step.
    void moveTo(scCurve& tool, Handler3D* h, point p)
    {
        h->setPos(p);
        tool.updateHandler(h->getName());
    }

    int builds = 0;
};

}  // namespace

TEST_F(SweptBar, DefinitionListAndItsEditing)
{
    std::vector<point> def = definition(3);
    def.insert(def.end(), {point(1, 1, 1), point(2, 2, 2), point(3, 3, 3)});  // 7n + 3 points
    auto tool = make(def);
    EXPECT_EQ(tool->getPointsCount(), 3);
    EXPECT_EQ(tool->getScCurveDefinitionPoints(), std::vector<point>(def.begin(), def.begin() + 21));
    std::unique_ptr<meshkernel::Mesh> mesh(tool->getDefMesh());
    EXPECT_EQ(mesh->vertices.size(), 21u);
    EXPECT_TRUE(mesh->faces.empty());

    // Never below three points by index, two by segment.
    tool->removePoint(1);
    EXPECT_EQ(tool->getPointsCount(), 3);
    EXPECT_TRUE(tool->canRemoveSegment());
    tool->removeSegment();
    EXPECT_EQ(tool->getPointsCount(), 2);
    EXPECT_FALSE(tool->canRemoveSegment());
    tool->removeSegment();
    EXPECT_EQ(tool->getPointsCount(), 2);

    auto five = make(definition(5));
    const point third = five->getDefPoint(2);
    for (int index : {5, 10, -1}) five->removePoint(index);
    EXPECT_EQ(five->getPointsCount(), 5);
    five->removePoint(7);  // the -Y handle of point 2
    ASSERT_EQ(five->getPointsCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_NE(five->getDefPoint(i), third);

    // Removal by position: strictly closer than 0.5 mm to a control point.
    const point second = five->getDefPoint(1);
    EXPECT_FALSE(five->canRemovePoint(second + point(0, 0.5f, 0)));
    EXPECT_TRUE(five->canRemovePoint(second + point(0, 0.49f, 0)));
    five->removePoint(second + point(0, 0.5f, 0));
    EXPECT_EQ(five->getPointsCount(), 4);
    five->removePoint(second + point(0, 0.49f, 0));
    EXPECT_EQ(five->getPointsCount(), 3);
    EXPECT_FALSE(five->canRemovePoint(five->getDefPoint(1)));  // three points left

    // A segment at the end goes twice the last tangent further, copying its section.
    auto up = make(definition(2, 1.0f, point(0, 0, 3)));
    up->addSegment();
    ASSERT_EQ(up->getPointsCount(), 3);
    EXPECT_TRUE(near3(up->getDefPoint(2), up->getDefPoint(1) + point(0, 0, 6)));
    EXPECT_EQ(up->getSection(2).yNeg, up->getSection(1).yNeg);
    up->addSegment(false);
    EXPECT_TRUE(near3(up->getDefPoint(0), point(-2, 0, 0) - point(4, 0, 0)));
    EXPECT_EQ(up->getDefPoint(7), point(0, 0, 0));
}

TEST_F(SweptBar, InsertedPointTakesTheMeanOfItsNeighbours)
{
    std::vector<point> def = definition(5);
    const int n = 5;
    def[size_t(2 * n + 3)] = point(0, 4, 0);        // +Y extent of point 3: 4
    def[size_t(5 * n + 3)] = point(0, 0, -5);       // -Z extent of point 3: 5
    def[size_t(6 * n + 3)] = point(1.8f, 0, 0);     // radius of point 3
    auto tool = make(def);
    const point p = (tool->getDefPoint(2) + tool->getDefPoint(3)) * 0.5f;
    tool->insertPoint(p);
    ASSERT_EQ(tool->getPointsCount(), 6);
    const SweptSection& s = tool->getSection(3);
    EXPECT_EQ(s.P, p);
    EXPECT_NEAR(s.a(), 3.0f, 1e-5f);
    EXPECT_NEAR(s.c(), 2.0f, 1e-5f);
    EXPECT_NEAR(s.b(), 3.0f, 1e-5f);
    EXPECT_NEAR(s.d(), 4.0f, 1e-5f);
    EXPECT_NEAR(s.r, 1.4f, 1e-6f);
    EXPECT_NEAR(meshkernel::len(s.T), 1.0f, 1e-5f);
    EXPECT_TRUE(near3(s.Y(), point(0, 1, 0), 1e-4f));
    EXPECT_TRUE(near3(s.Z(), point(0, 0, 1), 1e-4f));

    // A pick before the first point has no neighbour before it: nothing.
    tool->insertPoint(tool->getDefPoint(0) - point(1, 0, 0));
    EXPECT_EQ(tool->getPointsCount(), 6);
}

TEST_F(SweptBar, HandlesOutlinesAndTubePerBuild)
{
    struct Case {
        bool flags;
        int handles;
    } cases[] = {{true, 27}, {false, 15}};
    for (const Case& c : cases) {
        scCurve tool("bar", definition(3), "bar_1", Qt::cyan, scene.get(), c.flags, c.flags, c.flags, false, c.flags,
                     true);
        EXPECT_EQ(int(tool.getAllHandlers().size()), c.handles);
    }

    auto tool = make(definition(12));
    EXPECT_EQ(tool->getYHandler(14)->getName(), "bar_TRNY_014");
    EXPECT_EQ(tool->getPointHandler(10)->getName(), "bar_VIEWPAN_010");
    EXPECT_NE(scene->getCurveByName("bar_1_CS_10"), nullptr);
    EXPECT_EQ(scene->getAllCurvesStartingWithName("bar_1_CS_").size(), 12);
    // The transfer-bite editors switch the +Z extents off: hidden and not picked.
    tool->setZEnabled(false, true, false);
    EXPECT_FALSE(tool->getZHandler(3)->isEnabled());
    EXPECT_FALSE(tool->getZHandler(3)->isVisible());
    EXPECT_TRUE(tool->getZHandler(12 + 3)->isEnabled());
    EXPECT_TRUE(tool->getYHandler(3)->isEnabled());

    // Every build: one curveChanged() and one closed, green, half-transparent tube.
    builds = 0;
    tool->rebuild(false);
    EXPECT_EQ(builds, 1);
    ASSERT_EQ(tubes(), 1);
    Object3D* tube = scene->getObjectByName("bar_1");
    EXPECT_EQ(tube->getUniformColor(), QColor(Qt::green));
    EXPECT_FLOAT_EQ(tube->getOpacity(), 0.5f);
    meshkernel::HoleFiller holes(tube->getMesh());
    EXPECT_EQ(holes.getHolesNumber(), 0);
    EXPECT_GT(tube->getMesh()->faces.size(), 100u);

    tool->setSmoothCaps(true);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(tubes(), 1);
    EXPECT_EQ(meshkernel::HoleFiller(scene->getObjectByName("bar_1")->getMesh()).getHolesNumber(), 0);

    // The curve and the tube stay when the tool goes; outlines and handles do not.
    tool.reset();
    EXPECT_NE(scene->getCurveByName("bar_1"), nullptr);
    EXPECT_EQ(tubes(), 1);
    EXPECT_TRUE(scene->getAllCurvesStartingWithName("bar_1_CS_").isEmpty());
    EXPECT_FALSE(mgr->haveHandlers());
}

TEST_F(SweptBar, ExtentsKeepTheirMinimumAndShiftMovesEverySection)
{
    auto tool = make(definition(3));
    const int n = 3;
    const point P1 = tool->getDefPoint(1);

    // +Y dragged to 0.3 mm: back at 0.5, the extent stays 2.
    moveTo(*tool, tool->getYHandler(1), P1 + point(0, 0.3f, 0));
    EXPECT_TRUE(near3(tool->getYHandler(1)->getHandlerPoint(), P1 + point(0, 0.5f, 0)));
    EXPECT_FLOAT_EQ(tool->getSection(1).a(), 2.0f);
    // -Z without radius handles and r = 1: at least 2 r + 0.5 = 2.5 mm.
    moveTo(*tool, tool->getZHandler(n + 1), P1 - point(0, 0, 1.0f));
    EXPECT_TRUE(near3(tool->getZHandler(n + 1)->getHandlerPoint(), P1 - point(0, 0, 2.5f)));
    EXPECT_FLOAT_EQ(tool->getSection(1).d(), 3.0f);
    moveTo(*tool, tool->getZHandler(n + 1), P1 - point(0, 0, 2.6f));
    EXPECT_NEAR(tool->getSection(1).d(), 2.6f, 1e-5f);

    // With Shift, the +Y growth of point 0 by 1 mm grows every +Y extent, with one build.
    scene->setShiftKeyPressed(true);
    builds = 0;
    moveTo(*tool, tool->getYHandler(0), tool->getDefPoint(0) + point(0, 3, 0));
    EXPECT_EQ(builds, 1);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(tool->getSection(i).a(), 3.0f, 1e-5f) << i;
        EXPECT_TRUE(near3(tool->getYHandler(i)->getHandlerPoint(), tool->getDefPoint(i) + point(0, 3, 0)));
        EXPECT_NEAR(tool->getSection(i).c(), 2.0f, 1e-5f) << i;
    }
    // Growing the -Y side of point 2 does the same on that side.
    moveTo(*tool, tool->getYHandler(n + 2), tool->getDefPoint(2) - point(0, 2.5f, 0));
    for (int i = 0; i < n; ++i) EXPECT_NEAR(tool->getSection(i).c(), 2.5f, 1e-5f) << i;
    scene->setShiftKeyPressed(false);
}

TEST_F(SweptBar, RadiiFollowTheirHandleWithinTheirLimits)
{
    auto tool = make(definition(3), true);
    const auto radiusHandlePlace = [&](int j, float r) {
        const SweptSection& s = tool->getSection(j);
        const point K = s.P + s.yPos + s.zPos;
        return K - meshkernel::normalized(point(0, 1, 1)) * (r * 0.41421357f);
    };
    // With Shift, 1.0 -> 1.5 on point 0 adds 0.5 to every other radius.
    scene->setShiftKeyPressed(true);
    moveTo(*tool, tool->getRadiusHandler(0), radiusHandlePlace(0, 1.5f));
    scene->setShiftKeyPressed(false);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(tool->getSection(i).r, 1.5f, 1e-4f) << i;

    // Below 0.1 the radius is 0.1, above its limit (4 x 6: 1.9) the limit.
    moveTo(*tool, tool->getRadiusHandler(1), radiusHandlePlace(1, 0.02f));
    EXPECT_FLOAT_EQ(tool->getSection(1).r, 0.1f);
    moveTo(*tool, tool->getRadiusHandler(1), radiusHandlePlace(1, 3.0f));
    EXPECT_FLOAT_EQ(tool->getSection(1).r, 1.9f);
    // The handle then sits on the corner arc of the radius it got.
    const SweptSection& s = tool->getSection(1);
    EXPECT_TRUE(near3(tool->getRadiusHandler(1)->getHandlerPoint(), s.P + meshkernel::sectionCornerMiddle(s)));

    // setSectionRadius clamps per section, without the 0.1 floor.
    std::vector<point> def = definition(2);
    def[4] = point(0, 0.5f, 0);   // +Y extent of point 0 (group 2 of n = 2): 0.5
    def[8] = point(0, -0.5f, 0);  // -Y extent of point 0: height 1
    auto thin = make(def, true);
    thin->setSectionRadius(5.0f);
    EXPECT_FLOAT_EQ(thin->getSection(0).r, 0.4f);
    EXPECT_FLOAT_EQ(thin->getSection(1).r, 1.9f);
    thin->setSectionRadius(0.02f);
    EXPECT_FLOAT_EQ(thin->getSection(0).r, 0.02f);
}

TEST_F(SweptBar, TurningASectionKeepsItsExtents)
{
    auto tool = make(definition(3));
    Handler3D* turn = tool->getRotationHandler(2, 1);  // about the section's Z axis
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    const point X(c, s, 0), Y(-s, c, 0), Z(0, 0, 1);
    turn->setBase(X, Y, Z);
    tool->updateHandler(turn->getName());
    const SweptSection& sec = tool->getSection(1);
    EXPECT_NEAR(sec.a(), 2.0f, 1e-5f);
    EXPECT_NEAR(sec.c(), 2.0f, 1e-5f);
    EXPECT_NEAR(sec.b(), 3.0f, 1e-5f);
    EXPECT_NEAR(sec.d(), 3.0f, 1e-5f);
    EXPECT_TRUE(near3(sec.Y(), Y, 1e-5f));
    EXPECT_NEAR(meshkernel::len(sec.T), 1.0f, 1e-6f);
    EXPECT_TRUE(near3(sec.T, X, 1e-5f));
    EXPECT_TRUE(near3(tool->getRotationHandler(0, 1)->getHandlerPoint(), sec.P + Z * 4.5f));

    // Unknown kinds change nothing.
    const std::vector<point> before = tool->getScCurveDefinitionPoints();
    tool->updateHandler(QString("bar_TIP_001"));
    tool->updateHandler(QString("bar"));
    EXPECT_EQ(tool->getScCurveDefinitionPoints(), before);
}

TEST_F(SweptBar, ShiftHoverHighlightsTheGroupAShiftDragMoves)
{
    auto tool = make(definition(3));
    const QString name = tool->getZHandler(4)->getName();  // -Z of point 1
    tool->highlightedHandler(name, true);
    EXPECT_FALSE(tool->getZHandler(3)->isSelected());
    scene->setShiftKeyPressed(true);
    tool->highlightedHandler(name, true);
    for (int i = 3; i < 6; ++i) EXPECT_TRUE(tool->getZHandler(i)->isSelected()) << i;
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(tool->getZHandler(i)->isSelected()) << i;
    // Releasing Shift over the handle clears the group once.
    scene->setShiftKeyPressed(false);
    tool->highlightedHandler(name, false);
    for (int i = 3; i < 6; ++i) EXPECT_FALSE(tool->getZHandler(i)->isSelected()) << i;
}

TEST_F(SweptBar, HistoryOfDragsThroughTheHandleManager)
{
    auto tool = make(definition(3));
    auto undo = tooltest::record(tool.get(), &scCurve::undoEnabled);
    auto redo = tooltest::record(tool.get(), &scCurve::redoEnabled);
    tool->undoChanges();  // nothing to undo after construction
    ASSERT_EQ(undo->size(), 1u);
    EXPECT_FALSE(tooltest::lastValue(undo));
    EXPECT_FALSE(tooltest::lastValue(redo));

    // Drag the +Y extent of point 1 from 2 to 3 mm.
    const point P1 = tool->getDefPoint(1);
    drag(tool->getYHandler(1), {P1 + point(0, 2.5f, 0), P1 + point(0, 3, 0)});
    EXPECT_NEAR(tool->getSection(1).a(), 3.0f, 0.06f);
    EXPECT_TRUE(tooltest::lastValue(undo));
    const std::vector<point> afterDrag = tool->getScCurveDefinitionPoints();

    // An inserted point records nothing: undo takes back both.
    tool->insertPoint((tool->getDefPoint(1) + tool->getDefPoint(2)) * 0.5f);
    ASSERT_EQ(tool->getPointsCount(), 4);
    EXPECT_TRUE(tool->undoChanges());
    EXPECT_EQ(tool->getPointsCount(), 3);
    EXPECT_FLOAT_EQ(tool->getSection(1).a(), 2.0f);
    EXPECT_FALSE(tooltest::lastValue(undo));
    EXPECT_TRUE(tooltest::lastValue(redo));
    EXPECT_EQ(tubes(), 1);
    EXPECT_EQ(int(tool->getAllHandlers().size()), 24);  // 3 x (point, 4 extents, 3 turns)

    // Redo brings the drag back, without the inserted point.
    tool->redoChanges();
    EXPECT_EQ(tool->getScCurveDefinitionPoints(), afterDrag);
    EXPECT_FALSE(tooltest::lastValue(redo));

    // After an undo, a new drag empties the redo list.
    tool->undoChanges();
    drag(tool->getYHandler(2), {tool->getDefPoint(2) + point(0, 2.5f, 0)});
    EXPECT_FALSE(tooltest::lastValue(redo));
    EXPECT_NEAR(tool->getSection(2).a(), 2.5f, 0.06f);
}

TEST_F(SweptBar, SeparateVectorsStartWithoutHistory)
{
    const std::vector<SweptSection> s = meshkernel::unpackSweptSections(definition(2));
    std::vector<point> P, T, yp, zp, yn, zn;
    std::vector<float> r;
    for (const SweptSection& x : s) {
        P.push_back(x.P);
        T.push_back(x.T);
        yp.push_back(x.yPos);
        zp.push_back(x.zPos);
        yn.push_back(x.yNeg);
        zn.push_back(x.zNeg);
        r.push_back(x.r);
    }
    scCurve tool("bite", P, T, yp, zp, yn, zn, r, "bite_0", Qt::cyan, scene.get(), false, false, true, true, false,
                 false);
    EXPECT_FALSE(scene->getCurveByName("bite_0")->isVisible());
    EXPECT_EQ(tool.getPointHandler(0)->getHandlerType(), TRNXY);
    auto undo = tooltest::record(&tool, &scCurve::undoEnabled);
    tool.transformHandlerCompleted(0);
    EXPECT_FALSE(tooltest::lastValue(undo));  // one snapshot: nothing to undo yet
    tool.transformHandlerCompleted(0);
    EXPECT_TRUE(tooltest::lastValue(undo));
}
