// The curve-on-mesh tool on a real scene: markers and the interpolated curve,
// automatic closing, insertion by picking near the curve, split points,
// removal in reverse order, the definition list and what counts as a change.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Curve3D.h"
#include "Marker3D.h"
#include "ToolSceneKit.h"
#include "tools/sccurveonmesh.h"

using meshkernel::point;
using scenetest::near3;

namespace {

class CurveOnMesh : public tooltest::ToolScene {
protected:
    std::unique_ptr<scCurveOnMesh> make(std::vector<point> picks = {})
    {
        auto tool = std::make_unique<scCurveOnMesh>("melvo_cu", nullptr, scene.get());
        closedSpy = tooltest::record(tool.get(), &scCurveOnMesh::curveClosed);
        previewSpy = tooltest::record(tool.get(), &scCurveOnMesh::enablePreview);
        pointsSpy = tooltest::record(tool.get(), &scCurveOnMesh::havePoints);
        for (const point& p : picks) tool->addPoint(p);
        return tool;
    }
    std::vector<point> positions(const scCurveOnMesh& tool) const
    {
        std::vector<point> out;
        for (Marker3D* m : tool.getMarkers()) out.push_back(m->getMarkerPoint());
        return out;
    }
    // The scene's tolerance for a pick on the curve: that of a marker pick.
    float tolerance() const { return scene->getPickTolerance(); }

    std::shared_ptr<tooltest::SignalLog<bool>> closedSpy, previewSpy;
    std::shared_ptr<tooltest::SignalLog<int>> pointsSpy;
};

const std::vector<point> kSquare{point(0, 0, 0), point(10, 0, 0), point(10, 10, 0), point(0, 10, 0)};

}  // namespace

TEST_F(CurveOnMesh, CurveAndSignalsFollowTheMarkers)
{
    auto tool = make({point(1, 2, 0)});
    EXPECT_EQ(tool->getCurve(), nullptr);
    EXPECT_FALSE(tooltest::lastValue(previewSpy));
    EXPECT_EQ(tooltest::lastValue(pointsSpy), 1);
    ASSERT_EQ(tool->getMarkers().size(), 1u);
    EXPECT_EQ(tool->getMarkers()[0]->getName(), "SCPoint");
    EXPECT_EQ(tool->getMarkers()[0]->getUniformColor(), QColor(Qt::red));

    // Two markers with smooth and closed set: one straight open segment.
    tool->setCurveClosed(true);
    tool->addPoint(point(5, 2, 0));
    EXPECT_EQ(tool->getMarkers()[1]->getName(), "SCPoint_0");
    ASSERT_NE(tool->getCurve(), nullptr);
    EXPECT_FALSE(tooltest::lastValue(closedSpy));
    EXPECT_TRUE(tooltest::lastValue(previewSpy));
    for (int i = 0; i < tool->getCurve()->getPointsCount(); ++i)
        EXPECT_NEAR(tool->getCurve()->getPointById(i)[1], 2.0f, 1e-5f);
    EXPECT_EQ(tool->getCurve()->getName(), "melvo_cu");
    EXPECT_EQ(tool->getCurve()->getThickness(), 1);
    EXPECT_TRUE(tool->getCurve()->isAlwaysVisible());
}

TEST_F(CurveOnMesh, AutomaticClosingWhenTheEndsComeCloserThanTheMeanSegment)
{
    struct Case {
        point last;
        bool closed;
    } cases[] = {{point(0, 10, 0), false}, {point(0, 9, 0), true}};
    for (const Case& c : cases) {
        auto tool = make();
        tool->setCurveAutomaticClosed(true);
        for (int i = 0; i < 3; ++i) tool->addPoint(kSquare[size_t(i)]);
        tool->addPoint(c.last);
        EXPECT_EQ(tooltest::lastValue(closedSpy), c.closed) << c.last[1];
        EXPECT_EQ(tool->getCurve()->isClosed(), c.closed);
    }
}

TEST_F(CurveOnMesh, PicksOnTheCurveInsertPicksOffItOrBeyondItsEndsExtendIt)
{
    const float tol = tolerance();
    auto probe = make(kSquare);
    Curve3D* c = probe->getCurve();
    ASSERT_NE(c, nullptr);
    const int between = (c->getNearestPointId(kSquare[1], 0) + c->getNearestPointId(kSquare[2], 0)) / 2;
    const point onCurve = c->getPointById(between);
    const point last = c->getPointById(c->getPointsCount() - 1);
    probe.reset();

    struct Case {
        const char* what;
        point pick;
        int markers;      // after the pick
        int index;        // where the new marker went (-1: none)
    } cases[] = {
        {"on the curve between the second and third marker", onCurve + point(0, 0, 0.5f * tol), 5, 2},
        {"away from the curve", point(5, 5, 0), 5, 4},
        {"past the end of the open curve", last + point(-0.5f * tol, 0, 0), 5, 4},
        {"before its start", point(-0.5f * tol, 0, 0), 5, 0},
    };
    for (const Case& c : cases) {
        auto tool = make(kSquare);
        const int emittedBefore = int(pointsSpy->size());
        tool->addPoint(c.pick);
        ASSERT_EQ(int(tool->getMarkers().size()), c.markers) << c.what;
        EXPECT_EQ(int(pointsSpy->size()), emittedBefore + 1) << c.what;
        EXPECT_EQ(tool->getMarkers()[size_t(c.index)]->getMarkerPoint(), c.pick) << c.what;
        EXPECT_FALSE(tool->getSplitFlags()[size_t(c.index)]) << c.what;
    }
}

// A boundary drawn around an arch with the whole arch in view: every double
// click a few millimetres on from the last point, or across from the first one,
// places its point, and the last one closes the loop.
TEST_F(CurveOnMesh, AtTheZoomOfAWholeArchEveryPickPlacesItsPointAndTheLoopCloses)
{
    scene->ZoomBox(meshkernel::box(point(-35, -10, -30), point(35, 10, 30)), false);
    ASSERT_LT(tolerance(), 2.0f);
    auto tool = make();
    tool->setCurveAutomaticClosed(true);
    // A horseshoe loop of points 3 mm apart, inner side then outer side.
    std::vector<point> loop;
    for (int side = 0; side < 2; ++side) {
        const float r = side == 0 ? 20.0f : 28.0f;
        const int n = int(M_PI * r / 3.0f);
        for (int i = 0; i <= n; ++i) {
            const float t = float(M_PI) * float(side == 0 ? i : n - i) / float(n);
            loop.emplace_back(r * std::cos(t), 0.0f, r * std::sin(t));
        }
    }
    loop.push_back(loop.front() + point(1.5f, 0, 0));
    for (size_t k = 0; k < loop.size(); ++k) {
        tool->addPoint(loop[k]);
        ASSERT_EQ(tool->getMarkers().size(), k + 1) << "pick " << k << " placed no point";
    }
    EXPECT_TRUE(tooltest::lastValue(closedSpy));
    // A pick on the stretch that closes the loop goes in at its end.
    Curve3D* c = tool->getCurve();
    const int lastId = c->getNearestPointId(loop.back(), 0.0f);
    const point closing = c->getPointById((lastId + c->getPointsCount() - 1) / 2);
    ASSERT_GT(meshkernel::dist(closing, loop.back()), 0.2f);
    tool->addPoint(closing);
    EXPECT_EQ(tool->getMarkers().back()->getMarkerPoint(), closing);
}

TEST_F(CurveOnMesh, SplitPointsAndRemovalInReverseOrder)
{
    auto tool = make();
    tool->setNextPointSplitMode(true);
    tool->addPoint(point(0, 0, 0));
    tool->addPoint(point(5, 0, 0));
    tool->setNextPointSplitMode(false);
    tool->addPoint(point(5, 5, 0));
    EXPECT_EQ(tool->getSplitFlags(), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(tool->getMarkers()[0]->getUniformColor(), QColor(Qt::yellow));
    EXPECT_EQ(tool->getMarkers()[2]->getUniformColor(), QColor(Qt::red));

    // Toggling takes the most recently added marker.
    tool->splitCurveAtPoint();
    EXPECT_EQ(tool->getSplitFlags(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(tool->getCurveDefinitionPoints(),
              (std::vector<point>{point(0, 0, 0), point(5, 0, 0), point(5, 5, 0), point(1, 0, 0), point(1, 0, 0),
                                  point(1, 0, 0)}));

    tool->removeAtPoint();
    EXPECT_EQ(positions(*tool), (std::vector<point>{point(0, 0, 0), point(5, 0, 0)}));
    tool->removeAtPoint();
    tool->removeAtPoint();
    EXPECT_TRUE(tool->getMarkers().empty());
    EXPECT_TRUE(scene->getAllMarkers().isEmpty());
    EXPECT_EQ(tooltest::lastValue(pointsSpy), 0);
    const int emittedBefore = int(pointsSpy->size());
    tool->removeAtPoint();  // nothing left: nothing happens
    tool->splitCurveAtPoint();
    EXPECT_EQ(int(pointsSpy->size()), emittedBefore);
}

TEST_F(CurveOnMesh, DefinitionListChangesAndLifetime)
{
    // Five entries: two markers, flags from entries 2 and 3, entry 4 ignored.
    const std::vector<point> five{point(0, 0, 0), point(4, 0, 0), point(0, 0, 0), point(1, 0, 0), point(1, 0, 0)};
    {
        scCurveOnMesh tool("melvo_cl", five, nullptr, scene.get());
        EXPECT_EQ(positions(tool), (std::vector<point>{point(0, 0, 0), point(4, 0, 0)}));
        EXPECT_EQ(tool.getSplitFlags(), (std::vector<bool>{false, true}));
        EXPECT_NE(tool.getCurve(), nullptr);
        EXPECT_FALSE(tool.isChanged());

        // A split flag, the closed and the smooth flag are part of what the owner keeps.
        tool.splitCurveAtPoint();
        EXPECT_TRUE(tool.isChanged());
        tool.splitCurveAtPoint();
        EXPECT_FALSE(tool.isChanged());
        tool.setCurveSmooth(false);
        EXPECT_TRUE(tool.isChanged());
        tool.setCurveSmooth(true);
        tool.setCurveClosed(true);
        EXPECT_TRUE(tool.isChanged());
        tool.setCurveClosed(false);
        // A marker moved by more than 0.1 mm.
        const point moved(0.11f, 0, 0);
        tool.getMarkers()[0]->setPos(moved.data());
        tool.movePoint("SCPoint", moved);
        EXPECT_TRUE(tool.isChanged());
    }
    // The markers went with the tool; the curve stayed.
    EXPECT_TRUE(scene->getAllMarkers().isEmpty());
    ASSERT_NE(scene->getCurveByName("melvo_cl"), nullptr);

    // A later tool of that name removes the curve and draws its own.
    scCurveOnMesh again("melvo_cl", std::vector<point>{point(1, 1, 1)}, nullptr, scene.get());
    EXPECT_TRUE(again.getMarkers().empty());
    EXPECT_EQ(scene->getCurveByName("melvo_cl"), nullptr);
    EXPECT_FALSE(again.isChanged());
    again.addPoint(point(0, 0, 0));
    EXPECT_TRUE(again.isChanged());
    again.resetPoints();
    EXPECT_TRUE(scene->getAllMarkers().isEmpty());
    EXPECT_FALSE(again.isChanged());
}
