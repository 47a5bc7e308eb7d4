// The object transformer on a real scene: the handle set it attaches and
// removes, the motion messages, the curve that follows the object, and the
// reference object clipped to a cube around the moved object with its ghost.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "Curve3D.h"
#include "Handler3D.h"
#include "MainWindowTestKit.h"
#include "Object3D.h"
#include "objecttransformer.h"

using meshkernel::point;

using ObjectTransformerTest = mainwindowtest::MainWindowTest;

TEST_F(ObjectTransformerTest, LabelsAndMessages)
{
    const char* const labels[] = {"Δ", "", "θz", "θx", "θy", "Δx", "Δy", "Δz", ""};
    for (int kind = 0; kind < 9; ++kind) EXPECT_EQ(ObjectTransformer::getHidString(kind), QString::fromUtf8(labels[kind]));
    for (int kind = 9; kind <= 16; ++kind) EXPECT_TRUE(ObjectTransformer::getHidString(kind).isEmpty());
    EXPECT_EQ(ObjectTransformer::translationMessage(5, 1.234f), QString::fromUtf8("Δx 1.23 mm"));
    EXPECT_EQ(ObjectTransformer::rotationMessage(2, float(M_PI / 2)), QString::fromUtf8("θz 90.00 deg"));
    EXPECT_EQ(ObjectTransformer::movementMessage(0, 1, -0.5f, 0.125f), QString::fromUtf8("Δ (1.00,-0.50,0.13)mm"));
    // A kind without a label still gives the blank before the amount.
    EXPECT_EQ(ObjectTransformer::translationMessage(12, 2.0f), " 2.00 mm");
}

TEST_F(ObjectTransformerTest, HandlesAndTheCurveThatFollows)
{
    Object3D* tube = scene->setObject(testmesh::cube(), "tube_left");
    ASSERT_NE(tube, nullptr);
    Curve3D* curve = scene->setCurve({point(0, 0, 0), point(1, 0, 0)}, Qt::red, "hook_curve", false);
    {
        ObjectTransformer transformer(tube, curve, scene, false);
        EXPECT_FALSE(scene->haveObjectHandlers(tube)) << "no handles before attachHandlers";
        transformer.attachHandlers();
        EXPECT_TRUE(scene->haveObjectHandlers(tube));
        emit scene->handlerTransform(meshkernel::xform::translation(point(0, 2, 0)));
        EXPECT_EQ(curve->getTessellation(false)[1], point(1, 2, 0));
        emit scene->handlerMovementCompleted(6);

        // A second transformer on an object with handles takes them over.
        ObjectTransformer again(tube, nullptr, scene, false);
        EXPECT_TRUE(scene->haveObjectHandlers(tube));
        // Without a curve transform steps leave the curve alone.
        transformer.changeObject(tube, nullptr);
        emit scene->handlerTransform(meshkernel::xform::translation(point(0, 1, 0)));
        EXPECT_EQ(curve->getTessellation(false)[1], point(1, 2, 0)) << curve->getTessellation(false)[1][1];
    }
    EXPECT_FALSE(scene->haveObjectHandlers(tube)) << "the handles go with the transformer";
}

TEST_F(ObjectTransformerTest, ReferenceClippedAroundTheObjectWithAGhost)
{
    Object3D* ring = scene->setObject(testmesh::cube(), "custom_ring_0");
    Object3D* arch = scene->setObject(testmesh::sphere(20, 24, 12), "upperArch");
    ASSERT_TRUE(ring && arch);
    auto transformer = std::make_unique<ObjectTransformer>(ring, nullptr, scene, true);
    transformer->attachHandlers();
    transformer->setRefObject(arch, true);
    Object3D* ghost = scene->getObjectByName("Ghost");
    ASSERT_NE(ghost, nullptr);
    EXPECT_FALSE(ghost->isSavedInDocument());
    EXPECT_FLOAT_EQ(ghost->getOpacity(), 0.1f);
    EXPECT_TRUE(arch->clipping);
    const float s = transformer->getBoxHalfSize();
    EXPECT_FLOAT_EQ(s, 2.0f * ring->getMesh()->bsphere.r);
    const std::vector<meshkernel::vec4> planes = arch->getClippingPlanes();
    ASSERT_EQ(planes.size(), 6u);
    // Plane 0: normal +x through c + (s, 0, 0), c the view-plane handle.
    ASSERT_NE(transformer->getViewPanHandle(), nullptr);
    const point c = transformer->getViewPanHandle()->getHandlerPoint();
    EXPECT_NEAR(planes[0][3], -(c[0] + s), 1e-4f);
    EXPECT_NEAR(planes[1][3], c[0] - s, 1e-4f);

    // Rotation leaves the clipping where it was; the destructor restores the reference.
    emit scene->handlerRotation(3, 0.5f);
    EXPECT_EQ(arch->getClippingPlanes(), planes);
    transformer.reset();
    EXPECT_EQ(scene->getObjectByName("Ghost"), nullptr);
    EXPECT_FALSE(arch->clipping);
}
