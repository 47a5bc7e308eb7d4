// The digital distalizer's lever: the track point kept within its limits, the
// lever turned onto the track, and one report per drag step, also through the
// scene's handle manager.
#include <memory>

#include <gtest/gtest.h>

#include "Handler3D.h"
#include "ToolSceneKit.h"
#include "tools/scdigitaldistalizercurve.h"

using meshkernel::point;
using scenetest::near3;

namespace {

// The track runs along +X from the origin; the pivot stands at (-10, 5, 0), so
// the track parameter stays within [-10 + 5.3, -0.35] = [-4.7, -0.35].
const point kE(0, 0, 0), kD(1, 0, 0), kF(-10, 5, 0), kStart(-2, 0, 0);

class DistalizerLever : public tooltest::ToolScene {
protected:
    void SetUp() override
    {
        ToolScene::SetUp();
        tool = std::make_unique<scDigitalDistalizerCurve>(kStart, point(0, 1, 0), point(0, 0, 1), kD, kE, kF,
                                                          scene.get());
        reports = tooltest::record(tool.get(), &scDigitalDistalizerCurve::updateDigitalDistalizer);
    }
    void TearDown() override
    {
        reports.reset();
        tool.reset();
        ToolScene::TearDown();
    }
    float lastReport() const { return tooltest::lastValue(reports); }
    // The lever aimed from the pivot at p.
    point leverAt(point p) const { return kF + meshkernel::normalized(p - kF) * 7.5f; }

    std::unique_ptr<scDigitalDistalizerCurve> tool;
    std::shared_ptr<tooltest::SignalLog<float>> reports;
};

}  // namespace

TEST_F(DistalizerLever, HandlesOfTheLeverAndTheHiddenTrackPoint)
{
    Handler3D* track = tool->getTrackHandler();
    Handler3D* lever = tool->getLeverHandler();
    EXPECT_EQ(track->getName(), "DigitalDistalizerSC_TRNZ000");
    EXPECT_EQ(lever->getName(), "DigitalDistalizerSC_ROTZX001");
    EXPECT_TRUE(track->isHidden());
    EXPECT_FALSE(track->isVisible());
    EXPECT_TRUE(track->isEnabled());
    EXPECT_TRUE(lever->isAlwaysVisible());
    EXPECT_TRUE(near3(track->getHandlerPoint(), kStart));
    EXPECT_TRUE(near3(lever->getHandlerPoint(), leverAt(kStart)));
    tool.reset();
    EXPECT_FALSE(mgr->haveHandlers());
}

TEST_F(DistalizerLever, TrackPointStaysWithinItsLimits)
{
    struct Case {
        float dragged, kept;
    } cases[] = {{1.0f, -0.35f}, {-2.5f, -2.5f}, {-9.0f, -4.7f}, {-0.35f, -0.35f}};
    for (const Case& c : cases) {
        tool->getTrackHandler()->setPos(kE + kD * c.dragged);
        tool->updateHandler(0);
        EXPECT_TRUE(near3(tool->getTrackHandler()->getHandlerPoint(), kE + kD * c.kept)) << c.dragged;
        EXPECT_FLOAT_EQ(lastReport(), c.kept) << c.dragged;
        // The lever points at the kept track point.
        EXPECT_TRUE(near3(tool->getLeverHandler()->getHandlerPoint(), leverAt(kE + kD * c.kept))) << c.dragged;
        EXPECT_TRUE(near3(tool->getLeverHandler()->getXrefX(), meshkernel::normalized(kE + kD * c.kept - kF)));
    }
    EXPECT_EQ(reports->size(), 4u);
}

TEST_F(DistalizerLever, TurningTheLeverMovesTheTrackPoint)
{
    struct Case {
        const char* what;
        point aim;
        float t;
    } cases[] = {
        {"onto the track", point(-3, 0, 0), -3.0f},
        {"past the limit", point(-8, 0, 0), -4.7f},
        {"behind the track's origin", point(2, 0, 0), -4.7f},
        {"away from the track", kF + (kF - point(-3, 0, 0)), -4.7f},
        {"parallel to the track", kF + kD, -4.7f},
    };
    for (const Case& c : cases) {
        const int before = int(reports->size());
        tool->getLeverHandler()->setPos(leverAt(c.aim));
        tool->updateHandler(1);
        EXPECT_EQ(int(reports->size()), before + 1) << c.what;
        EXPECT_NEAR(lastReport(), c.t, 1e-4f) << c.what;
        EXPECT_TRUE(near3(tool->getLeverHandler()->getHandlerPoint(), leverAt(kE + kD * c.t), 1e-4f)) << c.what;
    }
    tool->updateHandler(2);  // no such handle
    EXPECT_EQ(reports->size(), 5u);
}

TEST_F(DistalizerLever, DragsThroughTheHandleManagerReportEveryStep)
{
    // The lever turns in the screen plane about the pivot (its frame is not
    // orthogonal, so a step turns it by less than the pointer): the track point
    // follows towards the track's far end and the lever points at it.
    ASSERT_TRUE(press(tool->getLeverHandler()));
    step(leverAt(point(-3, 0, 0)));
    step(leverAt(point(-3.5f, 0, 0)));
    release();
    ASSERT_EQ(reports->size(), 2u);
    EXPECT_LT(std::get<0>((*reports)[0]), -2.0f);
    EXPECT_LT(std::get<0>((*reports)[1]), std::get<0>((*reports)[0]));
    EXPECT_TRUE(near3(tool->getTrackHandler()->getHandlerPoint(), kE + kD * lastReport(), 1e-4f));
    EXPECT_TRUE(near3(tool->getLeverHandler()->getHandlerPoint(), leverAt(kE + kD * lastReport()), 1e-4f));

    // The track point dragged along the track towards its origin stops 0.35 mm before it.
    ASSERT_TRUE(press(tool->getTrackHandler()));
    step(point(-1, 0, 0));
    step(point(2, 0, 0));
    release();
    EXPECT_EQ(reports->size(), 4u);
    EXPECT_FLOAT_EQ(lastReport(), -0.35f);
    EXPECT_TRUE(near3(tool->getTrackHandler()->getHandlerPoint(), point(-0.35f, 0, 0)));
}
