// The clipping box: its reset around the target, the planes its faces switch,
// the faces kept between the opposite face and the reset box by the handles'
// limits (through the scene's handle manager), and what it leaves behind.
#include <memory>

#include <gtest/gtest.h>

#include "Axis3D.h"
#include "Handler3D.h"
#include "Object3D.h"
#include "TestMeshes.h"
#include "ToolSceneKit.h"
#include "tools/scclippingbox.h"

using meshkernel::point;
using scenetest::near3;

namespace {

class ClippingBox : public tooltest::ToolScene {
protected:
    void SetUp() override
    {
        ToolScene::SetUp();
        // The box [0, 10] x [0, 6] x [0, 4]: centre (5, 3, 2), extents 5, 3, 2.
        meshkernel::Mesh* m = testmesh::cube();
        for (point& v : m->vertices) v = point(10 * v[0], 6 * v[1], 4 * v[2]);
        m->need_bsphere(true);
        target = scene->setObject(m, "upperArch");
        tool = std::make_unique<scClippingBox>("clipper", target, scene.get());
        planes = tooltest::record(tool.get(), &scClippingBox::planeEnabled);
    }
    void TearDown() override
    {
        planes.reset();
        tool.reset();
        ToolScene::TearDown();
    }
    void moveTo(int i, point p)
    {
        tool->getPlaneHandler(i)->setPos(p);
        tool->updateHandler(i);
    }

    Object3D* target = nullptr;
    std::unique_ptr<scClippingBox> tool;
    std::shared_ptr<tooltest::SignalLog<int, bool>> planes;
};

}  // namespace

TEST_F(ClippingBox, ResetSurroundsTheTargetWithNoPlaneClipping)
{
    tool->resetClippingBox();
    ASSERT_EQ(planes->size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(std::get<0>((*planes)[size_t(i)]), i);
        EXPECT_FALSE(std::get<1>((*planes)[size_t(i)]));
        EXPECT_FALSE(target->isClippingEnabled(i));
    }
    EXPECT_TRUE(target->clipping);
    EXPECT_TRUE(near3(tool->getCentre(), point(5, 3, 2)));
    const point places[6] = {point(10, 3, 2), point(5, 6, 2), point(5, 3, 4),
                             point(0, 3, 2),  point(5, 0, 2), point(5, 3, 0)};
    const float limits[6] = {5, 3, 2, 5, 3, 2};
    for (int i = 0; i < 6; ++i) {
        Handler3D* h = tool->getPlaneHandler(i);
        EXPECT_TRUE(near3(h->getHandlerPoint(), places[i])) << i;
        EXPECT_FLOAT_EQ(h->getTransfLimit(), limits[i]) << i;
        EXPECT_FLOAT_EQ(h->getCurrentMovement(), i < 3 ? limits[i] : -limits[i]) << i;
    }
    EXPECT_EQ(tool->getPlaneHandler(3)->getName(), "clipper_TRNX003");
    for (int e = 0; e < 12; ++e) {
        ASSERT_NE(tool->getEdge(e), nullptr);
        EXPECT_TRUE(tool->getEdge(e)->getName().startsWith("Cube"));
    }
    EXPECT_EQ(scene->getAllAxisStartingWithName("Cube").size(), 12);
}

TEST_F(ClippingBox, FacesSwitchTheirPlanesAndStayCentred)
{
    moveTo(0, point(7, 3, 2));
    EXPECT_TRUE(target->isClippingEnabled(0));
    EXPECT_EQ(std::get<0>(planes->back()), 0);
    EXPECT_TRUE(std::get<1>(planes->back()));
    EXPECT_FLOAT_EQ(tool->getExtent(scClippingBox::PosX), 2.0f);
    // The plane cuts away what lies beyond x = 7.
    EXPECT_TRUE(target->isInsideClipping(point(6.9f, 3, 2)));
    EXPECT_FALSE(target->isInsideClipping(point(7.1f, 3, 2)));
    // New limits: the +X face may come back 3 mm, or go 7 mm in; the -X face 2 mm in.
    EXPECT_FLOAT_EQ(tool->getPlaneHandler(0)->getTransfLimit(), 5.0f);
    EXPECT_FLOAT_EQ(tool->getPlaneHandler(0)->getCurrentMovement(), 2.0f);
    EXPECT_FLOAT_EQ(tool->getPlaneHandler(3)->getTransfLimit(), 3.5f);
    EXPECT_FLOAT_EQ(tool->getPlaneHandler(3)->getCurrentMovement(), -3.5f);

    // Moving the +Y face re-centres the X and Z handles on their faces.
    moveTo(1, point(5, 5, 2));
    EXPECT_TRUE(near3(tool->getPlaneHandler(0)->getHandlerPoint(), point(7, 2.5f, 2)));
    EXPECT_TRUE(near3(tool->getPlaneHandler(5)->getHandlerPoint(), point(3.5f, 2.5f, 0)));

    // Back exactly at its place the face clips no more.
    moveTo(0, point(10, 2.5f, 2));
    EXPECT_FALSE(target->isClippingEnabled(0));
    EXPECT_FALSE(std::get<1>(planes->back()));

    // setPlanePoint takes the extents' order: plane 1 is the -X face, not handle 1.
    tool->setPlanePoint(scClippingBox::NegX, point(2, 0, 0));
    EXPECT_FLOAT_EQ(tool->getExtent(scClippingBox::NegX), 3.0f);
    EXPECT_FLOAT_EQ(tool->getExtent(scClippingBox::PosY), 2.0f);
    tool->setPlanePoint(scClippingBox::ClippingPlane(7), point(100, 100, 100));
    tool->setPlaneEnabled(4, true);
    EXPECT_TRUE(target->isClippingEnabled(4));

    // Leaving with a plane on keeps the target clipped.
    tool.reset();
    EXPECT_TRUE(target->clipping);
    EXPECT_TRUE(scene->getAllAxisStartingWithName("Cube").isEmpty());
    EXPECT_FALSE(mgr->haveHandlers());
}

TEST_F(ClippingBox, LeavingWithNoPlaneOnStopsClipping)
{
    tool.reset();
    EXPECT_FALSE(target->clipping);
}

TEST_F(ClippingBox, DraggedFacesStopAtTheOppositeFaceAndTheResetBox)
{
    // Inward past the opposite face: it stops there.
    drag(tool->getPlaneHandler(0), {point(4, 3, 2), point(-3, 3, 2)});
    EXPECT_NEAR(tool->getPlaneHandler(0)->getHandlerPoint()[0], 0.0f, 1e-3f);
    EXPECT_NEAR(tool->getExtent(scClippingBox::PosX), -5.0f, 1e-3f);
    // Outward beyond the reset box: it stops at its place there, and clips no more.
    tool->resetClippingBox();
    drag(tool->getPlaneHandler(0), {point(12, 3, 2), point(14, 3, 2)});
    EXPECT_NEAR(tool->getPlaneHandler(0)->getHandlerPoint()[0], 10.0f, 1e-3f);
    EXPECT_FALSE(target->isClippingEnabled(0));
    // Moved freely (Shift) it may leave the box.
    drag(tool->getPlaneHandler(0), {point(13, 3, 2)}, true);
    EXPECT_NEAR(tool->getPlaneHandler(0)->getHandlerPoint()[0], 13.0f, 0.1f);
    EXPECT_TRUE(target->isClippingEnabled(0));
}
