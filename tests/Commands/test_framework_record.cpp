// The fillers of the framework task record on a scene without a view: the cell
// size from the preferences, arms sorted by kind, additional arms read from
// their definitions' names, hooks, the expander parts with their rules (the
// four lists parallel), TAD axes, generic tubes, bars by scheme, and the
// builder each step starts.
#include "FrameworkStepKit.h"
#include "steps/cmdarms/cmdarms.h"
#include "steps/cmdsupports/cmdsupports.h"
#include "frameworkbuilders.h"
#include "frameworkrecord.h"
#include "preferences.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

class FrameworkRecord : public frameworktest::FrameworkStepTest {
protected:
    frameworkrecord::Source source(Command* command)
    {
        return frameworkrecord::Source{*command, *wizard, *scene, prefs};
    }
    Command* arms() { return wizard->getCommand(5); }
    Curve3D* curve(const QString& name, std::vector<point> pts = {point(0, 0, 0), point(1, 0, 0)})
    {
        return scene->setCurve(std::move(pts), QColor(Qt::blue), name, false);
    }
    Object3D* vertices(const QString& name, std::vector<point> pts = {point(0, 0, 0), point(1, 0, 0)})
    {
        auto* m = new Mesh;
        m->vertices = std::move(pts);
        return scene->setObject(m, name, false, true);
    }
};

}  // namespace

TEST_F(FrameworkRecord, CommonStepsReadTheProjectThePreferencesAndTheScene)
{
    setUpScheme(21, 40, 8);
    prefs->setTessellation(0.12f);
    wizard->setBandInternalOffset(0.05f);
    addBand(0, 2.8);
    addBand(2, 2.5);
    std::unique_ptr<WorkerMakeFramework> w(frameworkrecord::bandsRecord(source(arms())));
    EXPECT_EQ(w->cellSize, double(0.12f));
    EXPECT_FLOAT_EQ(w->bandInternalOffset, 0.05f);
    EXPECT_EQ(w->scheme, 21);
    EXPECT_TRUE(w->upperWorkingArch);
    EXPECT_TRUE(w->splitResults);
    EXPECT_EQ(w->refinedArch, refined);
    EXPECT_EQ(w->workingArch, undercut->getMesh());
    EXPECT_EQ(w->workingArchTree, undercut->getKdTree());
    ASSERT_EQ(w->bandSelections.size(), 2u);
    EXPECT_EQ(w->bandSelections[0]->getName(), "selection_0");
    EXPECT_EQ(w->frameWork, nullptr);
}

TEST_F(FrameworkRecord, AdditionalArmsFromTheirNamesAndHooksAtTheirOwnRadius)
{
    setUpScheme(21, 40, 8);
    wizard->setArmsRadius(0.9f);
    vertices("armAdd_def_3_0.5_0.2");
    curve("armAdd_3");
    vertices("armAdd_def_4_0.4");  // no distance: read as 0
    curve("armAdd_4");
    vertices("armAdd_def_5_0.4_0.1_x");  // six parts: not a definition
    curve("armAdd_5");
    vertices("armAdd_def_6_0.7_0.1");  // its curve is missing
    curve("hook_left");
    std::unique_ptr<WorkerMakeFramework> w(frameworkrecord::armsRecord(source(arms())));
    ASSERT_EQ(w->addArmCurves.size(), 3u);
    ASSERT_EQ(w->addArmRadii.size(), 3u);
    EXPECT_EQ(w->addArmCurves[0]->getName(), "armAdd_3");
    EXPECT_FLOAT_EQ(w->addArmRadii[0], 0.5f);
    EXPECT_EQ(w->addArmCurves[1]->getName(), "armAdd_4");
    EXPECT_FLOAT_EQ(w->addArmRadii[1], 0.4f);
    EXPECT_EQ(w->addArmCurves[2]->getName(), "hook_left");
    EXPECT_FLOAT_EQ(w->addArmRadii[2], 0.65f);

    int n = 0;
    float r = 0, d = 1;
    EXPECT_TRUE(frameworkrecord::readAdditionalArmName("armAdd_def_4_0.4", n, r, d));
    EXPECT_EQ(n, 4);
    EXPECT_EQ(d, 0.0f);
    EXPECT_FALSE(frameworkrecord::readAdditionalArmName("armAdd_def_5_0.4_0.1_x", n, r, d));
}

TEST_F(FrameworkRecord, ArmsAreSortedByKindAndTadArmsNeedTheirDefinition)
{
    // Scheme 2: one expander and two TADs, not a distalizer: arms 0 and 1 are
    // TAD arms. Scheme 16: a distalizer: arms 0 and 1 end in rounded rings.
    struct Case {
        int scheme;
        size_t plain, tad, rounded;
    } cases[] = {{2, 2, 1, 0}, {16, 2, 0, 1}, {0, 4, 0, 0}};
    for (const Case& c : cases) {
        scene->deleteAll();
        setUpScheme(c.scheme, 40, 8);
        for (int k = 0; k < 4; ++k) curve(QStringLiteral("arm_%1").arg(k));
        // Arm 0 has its definition and a custom ring; arm 1 has neither.
        Object3D* def = vertices(QStringLiteral("arm_def0_%1").arg(c.scheme));
        Object3D* ring = vertices("custom_ring_0");
        ring->getMesh()->values = {2.5f, 1.1f, 1.2f};
        std::unique_ptr<WorkerMakeFramework> w(frameworkrecord::armsRecord(source(arms())));
        SCOPED_TRACE(c.scheme);
        EXPECT_EQ(w->armCurves.size(), c.plain);
        EXPECT_EQ(w->tadArmMeshes.size(), c.tad);
        EXPECT_EQ(w->roundedTadArmMeshes.size(), c.rounded);
        EXPECT_EQ(w->roundedTadArmCurves.size(), c.rounded);
        if (c.tad) {
            EXPECT_EQ(w->tadArmMeshes[0], def->getMesh());
            ASSERT_EQ(w->ringData.size(), 1u);
            EXPECT_EQ(w->ringData[0], (std::array<float, 3>{2.5f, 1.1f, 1.2f}));
        } else {
            EXPECT_TRUE(w->ringData.empty());
        }
    }
}

TEST_F(FrameworkRecord, ExpanderPartsKeepTheirListsParallel)
{
    // Three expanders: the anterior part is ruled by scheme 0 without the box
    // rule, the side parts by scheme 27 with it; a part without handles keeps
    // its place in every list.
    setUpScheme(39, 40, 8);
    addHandles("han-a", {point(0, 0, 0), point(1, 0, 0), point(0, 1, 0), point(1, 1, 0)});
    addHandles("con-l", {point(0, 0, 0)});
    addHandles("han-r", {point(0, 0, 0), point(1, 0, 0), point(0, 1, 0), point(1, 1, 0)});
    std::unique_ptr<WorkerMakeFramework> w(frameworkrecord::armsRecord(source(arms())));
    EXPECT_EQ(w->expanderSchemes, (std::vector<int>{0, 27, 27}));
    EXPECT_EQ(w->expanderBoxFlags, (std::vector<bool>{false, true, true}));
    ASSERT_EQ(w->handleMeshes.size(), 3u);
    ASSERT_EQ(w->connectors.size(), 3u);
    EXPECT_NE(w->handleMeshes[0], nullptr);
    EXPECT_EQ(w->handleMeshes[1], nullptr) << "the left part has no handles";
    EXPECT_NE(w->handleMeshes[2], nullptr);
    EXPECT_EQ(w->connectors[0], nullptr);
    EXPECT_NE(w->connectors[1], nullptr);

    // One expander of scheme 11: its own rule and the box rule.
    scene->deleteAll();
    setUpScheme(11, 40, 8);
    addHandles("handlers", {point(0, 0, 0), point(1, 0, 0), point(0, 1, 0), point(1, 1, 0)});
    w.reset(frameworkrecord::armsRecord(source(arms())));
    EXPECT_EQ(w->expanderSchemes, (std::vector<int>{11}));
    EXPECT_EQ(w->expanderBoxFlags, (std::vector<bool>{true}));
}

TEST_F(FrameworkRecord, ConnectorSupportsAreThoseUnderTheirOwnNames)
{
    // The two mini Plenk distalizers: each connector support is taken, the
    // framework's own supports from an earlier build are not.
    setUpScheme(53, 40, 8);
    Object3D* left = vertices("supports-l");
    Object3D* right = vertices("supports-r");
    vertices("supports");
    std::unique_ptr<WorkerMakeFramework> w(frameworkrecord::armsRecord(source(arms())));
    EXPECT_EQ(w->connectorSupports, (std::vector<Object3D*>{right, left}));

    // A single expander's connector support would share the name "supports"
    // with the framework's: none is taken.
    scene->deleteAll();
    setUpScheme(11, 40, 8);
    vertices("supports");
    w.reset(frameworkrecord::armsRecord(source(arms())));
    EXPECT_EQ(w->connectors.size(), 1u);
    EXPECT_TRUE(w->connectorSupports.empty());
}

TEST_F(FrameworkRecord, TadAxesTakeTheCommonDirectionOnlyWhenGreen)
{
    setUpScheme(2, 40, 8);
    addScrew(0, point(1, 2, 3));
    addScrew(1, point(4, 5, 6));
    const float o[3] = {0, 0, 0}, dir[3] = {0, 0, 1};
    scene->setAxis(o, dir, 5.0f, QColor(Qt::blue), 1, "tads_axis");
    scene->setAxis(o, dir, 5.0f, QColor(Qt::green), 1, "tad_axis_0");
    scene->setAxis(o, dir, 5.0f, QColor(Qt::red), 1, "tad_axis_1");
    std::unique_ptr<WorkerMakeFramework> w(frameworkrecord::supportsRecord(source(wizard->getCommand(6))));
    ASSERT_EQ(w->tadAxes.size(), 4u);
    EXPECT_EQ(w->tadAxes[0], point(1, 2, 3));
    EXPECT_EQ(w->tadAxes[1], point(0, 0, 1));
    EXPECT_EQ(w->tadAxes[2], point(4, 5, 6));
    EXPECT_EQ(w->tadAxes[3], point(0, 0, 0)) << "an axis that is not green gives no direction";
}

TEST_F(FrameworkRecord, GenericTubesOnlyWhenOneExists)
{
    setUpScheme(21, 40, 8);
    wizard->setTubeLenght(3.65f);
    wizard->setTubeHoleWidth(0.8f);
    std::unique_ptr<WorkerMakeFramework> w(frameworkrecord::supportsRecord(source(wizard->getCommand(6))));
    EXPECT_EQ(w->tubeLength, 0.0f);
    EXPECT_TRUE(w->tubeFrames.empty());

    auto* tube = new Mesh;
    tube->vertices = {point(0, 0, 0)};
    tube->setXref(point(5, 0, 0), point(5, 0, 0), point(1, 0, 0), point(0, 1, 0), point(0, 0, 1));
    scene->setObject(tube, "tubeg_left");
    w.reset(frameworkrecord::supportsRecord(source(wizard->getCommand(6))));
    EXPECT_FLOAT_EQ(w->tubeLength, 3.65f);
    EXPECT_FLOAT_EQ(w->tubeHoleLength, 3.65f);
    ASSERT_EQ(w->tubeFrames.size(), 1u);
    EXPECT_EQ(w->tubeSides, (std::vector<float>{-1.0f}));
    // Upper arch, left tube: the canonical x axis goes to minus the tube's Y.
    const point x = w->tubeFrames[0] * point(1, 0, 0) - w->tubeFrames[0] * point(0, 0, 0);
    EXPECT_NEAR(x[1], -1.0f, 1e-5f);
    EXPECT_NEAR((w->tubeFrames[0] * point(0, 0, 0))[0], 5.0f, 1e-5f);
}

TEST_F(FrameworkRecord, BarsAreSupportOrTadBarsByScheme)
{
    struct Case {
        int scheme;
        size_t support, tad;
    } cases[] = {{21, 3, 0}, {0, 2, 1}, {2, 1, 2}, {32, 0, 3}};
    for (const Case& c : cases) {
        scene->deleteAll();
        setUpScheme(c.scheme, 40, 8);
        for (const char* name : {"bar_0", "bar_1", "bar_4"}) curve(QString::fromLatin1(name));
        std::unique_ptr<WorkerMakeFramework> w(frameworkrecord::supportsRecord(source(wizard->getCommand(6))));
        EXPECT_EQ(w->barCurves.size(), c.support) << c.scheme;
        EXPECT_EQ(w->tadBarCurves.size(), c.tad) << c.scheme;
    }
}

TEST_F(FrameworkRecord, EachStepChoosesItsBuilder)
{
    EXPECT_EQ(frameworkrecord::armsBuilder(30), &workerFrameWorkBandsAddArmsTads);
    EXPECT_EQ(frameworkrecord::armsBuilder(14), &workerRetainerFull);
    EXPECT_EQ(frameworkrecord::armsBuilder(22), &workerFrameWorkBandsAddArms);
    EXPECT_EQ(frameworkrecord::armsBuilder(0), &workerFrameWorkBandsArms);
    EXPECT_EQ(frameworkrecord::supportsBuilder(29), &workerFrameWorkBandsAddArmsTads);
    EXPECT_EQ(frameworkrecord::supportsBuilder(21), &workerFrameWorkBandsAddArms);
    EXPECT_EQ(frameworkrecord::supportsBuilder(11), &workerFrameWorkFull);
}
