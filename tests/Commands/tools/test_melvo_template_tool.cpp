// The Melvo template tool on a scene without a view, driven by the calls the
// handle manager makes for a drag step and its end (the handle moved, then
// updateHandler(int) and updateHandler(QString); transformHandlerCompleted at the
// end): the built-in frame and handles, the modes, whole-template moves, extents
// (refused onto the centre), section limits, and the history.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Axis3D.h"
#include "HandleSceneTest.h"
#include "Handler3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "tools/scmelvotemplate.h"

using meshkernel::point;
using meshkernel::xform;

namespace {

class MelvoTemplateTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = scenetest::makeHandleScene();
        tool = std::make_unique<scMelvoTemplate>(QStringLiteral("melvo_tpl"), QColor(Qt::white), 0.7f, scene.get());
    }
    void TearDown() override
    {
        tool.reset();
        scene.reset();
    }
    // One drag step of h by T, as the handle manager makes it.
    void step(Handler3D* h, const xform& T)
    {
        ASSERT_NE(h, nullptr);
        h->applyTransform(T, false);
        tool->updateHandler(h->getName().right(3).toInt());
        tool->updateHandler(h->getName());
    }
    void finish(Handler3D* h) { tool->transformHandlerCompleted(h->getName()); }
    void moveTo(Handler3D* h, const point& target)
    {
        step(h, xform::translation(target - h->getHandlerPoint()));
        finish(h);
    }
    std::vector<point> shell() const { return tool->templateObject()->getMesh()->vertices; }

    std::unique_ptr<CustomOpenGLScene> scene;
    std::unique_ptr<scMelvoTemplate> tool;
};

}  // namespace

TEST_F(MelvoTemplateTool, BuiltInFrameHandlesAndModes)
{
    ASSERT_NE(tool->templateObject(), nullptr);
    ASSERT_EQ(tool->framePoints().size(), 7u);
    EXPECT_TRUE(scenetest::near3(tool->framePoints()[0], point(0, 0, -11)));
    EXPECT_TRUE(scenetest::near3(tool->moveHandle(0)->getHandlerPoint(), point(0, 0, -16)));
    EXPECT_TRUE(scenetest::near3(tool->extentHandle(2)->getHandlerPoint(), point(35, 0, -11)));
    EXPECT_TRUE(scenetest::near3(tool->rotateHandle(ROTXY)->getHandlerPoint(), point(10, 0, -11)));
    EXPECT_TRUE(scenetest::near3(tool->extentHandle(2)->getXrefO(), point(0, 0, -11)));
    EXPECT_TRUE(scenetest::near3(tool->centreHandle()->getXrefX(), point(0, 0, -1)));
    EXPECT_TRUE(scenetest::near3(tool->centreHandle()->getXrefZ(), point(0, -1, 0)));
    EXPECT_EQ(tool->heightHandles()[2]->getName(), "melvo-tpl_TRNY_002");
    EXPECT_EQ(tool->heightHandles()[9]->getName(), "melvo-tpl_TRNY_009");
    EXPECT_EQ(tool->extentHandle(1)->getName(), "melvo-tpl_TRNX_98");
    // The extent handles highlight in a darker yellow.
    EXPECT_TRUE(scenetest::near3(tool->extentHandle(5)->getSelectedColor(), point(0.5f, 0.5f, 0)));

    // Transformer at start: axes shown, section handles off, centre never on.
    EXPECT_TRUE(tool->isShowAsTransformer());
    EXPECT_NE(scene->getAxisByName(QStringLiteral("AX")), nullptr);
    EXPECT_FALSE(tool->sectionHandles()[0]->isEnabled());
    EXPECT_FALSE(tool->centreHandle()->isEnabled());
    tool->showAsDeformer(true);
    EXPECT_EQ(scene->getAxisByName(QStringLiteral("AX")), nullptr);
    EXPECT_EQ(scene->getAxisByName(QStringLiteral("AZ")), nullptr);
    EXPECT_TRUE(tool->sectionHandles()[0]->isEnabled());
    EXPECT_FALSE(tool->moveHandle(0)->isEnabled());
    EXPECT_FALSE(tool->centreHandle()->isEnabled());
    tool->showAsTransformer(true);
    EXPECT_NE(scene->getAxisByName(QStringLiteral("AY")), nullptr);
    EXPECT_FALSE(tool->centreHandle()->isEnabled());
    EXPECT_NE(tool->spineCurve(), nullptr);
}

TEST_F(MelvoTemplateTool, DefinitionOfAnotherSizeIsReplacedByTheBuiltIn)
{
    tool.reset();
    Object3D* def = scene->getObjectByName(QStringLiteral("melvo_tpl_def"));
    ASSERT_NE(def, nullptr);
    def->getMesh()->vertices.resize(48);
    tool = std::make_unique<scMelvoTemplate>(QStringLiteral("melvo_tpl"), QColor(Qt::white), 0.7f, scene.get());
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("melvo_tpl_def"))->getMesh()->vertices.size(), 49u);
    EXPECT_EQ(tool->spinePoints().size(), 7u);
}

TEST_F(MelvoTemplateTool, WholeTemplateMovesAndExtents)
{
    const std::vector<point> spine = tool->spinePoints();
    const std::vector<point> tops = tool->topOffsets();
    // Move along the template's X (world -z) by 2.
    moveTo(tool->moveHandle(0), point(0, 0, -18));
    EXPECT_TRUE(scenetest::near3(tool->framePoints()[0], point(0, 0, -13)));
    for (size_t i = 0; i < spine.size(); ++i) EXPECT_TRUE(scenetest::near3(tool->spinePoints()[i], spine[i] + point(0, 0, -2)));
    EXPECT_EQ(tool->topOffsets(), tops);
    EXPECT_TRUE(scenetest::near3(tool->extentHandle(2)->getHandlerPoint(), point(35, 0, -13)));
    tool->undoTemplateChange();
    EXPECT_TRUE(scenetest::near3(tool->framePoints()[0], point(0, 0, -11)));

    // Extent 2 from 35 to 42: sections 0 to 2 spread in x by 1.2.
    const std::vector<point> before = shell();
    moveTo(tool->extentHandle(2), point(42, 0, -11));
    EXPECT_TRUE(scenetest::near3(tool->framePoints()[2], point(42, 0, 0)));
    EXPECT_NEAR(tool->spinePoints()[0][0], 23.5727f, 1e-3f);
    EXPECT_NEAR(tool->spinePoints()[0][2], -26.3446f, 1e-4f);
    for (size_t i = 3; i < 7; ++i) EXPECT_TRUE(scenetest::near3(tool->spinePoints()[i], spine[i])) << i;
    EXPECT_EQ(tool->topOffsets(), tops);
    EXPECT_NE(shell(), before) << "the shell follows";

    // Extent 5 from 25 to 30: every top offset times 1.2.
    moveTo(tool->extentHandle(5), point(0, 0, -11) + point(0, 30, 0));
    EXPECT_TRUE(scenetest::near3(tool->topOffsets()[0], point(0, 10.8f, 0)));
    EXPECT_TRUE(scenetest::near3(tool->topOffsets()[3], point(0, 13.2f, 0)));

    // An extent dragged onto the centre has no length to scale by: refused.
    const std::vector<point> spread = tool->spinePoints();
    step(tool->extentHandle(2), xform::translation(point(0, 0, -11) - tool->extentHandle(2)->getHandlerPoint()));
    EXPECT_TRUE(scenetest::near3(tool->framePoints()[2], point(42, 0, 0)));
    EXPECT_TRUE(scenetest::near3(tool->extentHandle(2)->getHandlerPoint(), point(42, 0, -11)));
    EXPECT_EQ(tool->spinePoints(), spread);
    for (const point& v : shell()) ASSERT_TRUE(std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]));
}

TEST_F(MelvoTemplateTool, SectionLimitsAndHistory)
{
    tool->showAsDeformer(true);
    Handler3D* top3 = tool->heightHandles()[3];
    const point S3 = tool->spinePoints()[3];
    // Too close to the centre: held at 0.5, nothing else changes.
    const std::vector<point> before = shell();
    step(top3, xform::translation(S3 + point(0, 0.3f, 0) - top3->getHandlerPoint()));
    EXPECT_TRUE(scenetest::near3(top3->getHandlerPoint(), S3 + point(0, 0.5f, 0)));
    EXPECT_TRUE(scenetest::near3(tool->topOffsets()[3], point(0, 11, 0)));
    EXPECT_EQ(shell(), before);
    // Exactly 0.5: taken.
    step(top3, xform::translation(S3 + point(0, 0.5f, 0) - top3->getHandlerPoint()));
    EXPECT_TRUE(scenetest::near3(tool->topOffsets()[3], point(0, 0.5f, 0)));
    finish(top3);
    // To 13.2: the rotation handle above it follows.
    moveTo(top3, S3 + point(0, 13.2f, 0));
    EXPECT_TRUE(scenetest::near3(tool->topOffsets()[3], point(0, 13.2f, 0)));
    EXPECT_TRUE(scenetest::near3(tool->sectionRotateHandles(ROTXY)[3]->getHandlerPoint(), S3 + point(0, 14.7f, 0)));
    // A bottom handle above -0.5 is held at -0.5.
    Handler3D* bottom3 = tool->heightHandles()[10];
    step(bottom3, xform::translation(S3 + point(0, -0.4f, 0) - bottom3->getHandlerPoint()));
    EXPECT_TRUE(scenetest::near3(bottom3->getHandlerPoint(), S3 + point(0, -0.5f, 0)));
    finish(bottom3);

    // Panning a section carries its handles.
    Handler3D* pan = tool->sectionHandles()[3];
    const point inner = tool->widthHandles()[3]->getHandlerPoint();
    moveTo(pan, S3 + point(1, 0, 0));
    EXPECT_TRUE(scenetest::near3(tool->widthHandles()[3]->getHandlerPoint(), inner + point(1, 0, 0)));
    EXPECT_TRUE(scenetest::near3(tool->spinePoints()[3], S3 + point(1, 0, 0)));

    // History: the moves come back in reverse order; a new move clears redo.
    EXPECT_EQ(tool->undoCount(), 4);
    EXPECT_TRUE(tool->undoTemplateChange());
    EXPECT_TRUE(scenetest::near3(tool->spinePoints()[3], S3));
    EXPECT_TRUE(tool->undoTemplateChange());
    EXPECT_TRUE(tool->undoTemplateChange());
    EXPECT_TRUE(scenetest::near3(tool->topOffsets()[3], point(0, 0.5f, 0)));
    EXPECT_EQ(tool->redoCount(), 3);
    tool->redoTemplateChange();
    EXPECT_TRUE(scenetest::near3(tool->topOffsets()[3], point(0, 13.2f, 0)));
    moveTo(tool->widthHandles()[3], tool->spinePoints()[3] + 5.0f * tool->sectionHandles()[3]->getXrefZ());
    EXPECT_EQ(tool->redoCount(), 0);
    tool->cleanUndoRedo();
    EXPECT_FALSE(tool->undoTemplateChange());

    // The tool's end writes the deformation into the shell and stores the shape.
    const std::vector<point> stored = tool->getCurrentDefPoints();
    tool.reset();
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("melvo_tpl_def"))->getMesh()->vertices, stored);
    EXPECT_EQ(scene->getCurveByName(QStringLiteral("MelVOSpine")), nullptr);
}
