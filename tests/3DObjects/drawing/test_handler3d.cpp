// Handles: kind tables (axis, plane, shapes), frame queries, flags, facing test,
// model matrix, transforms, colours, and one real drawing per profile.
#include <QColor>
#include <QMatrix4x4>
#include <QOpenGLShaderProgram>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "Handler3D.h"
#include "SceneDrawTest.h"
#include "SceneObjects.h"
#include "VBOHandler.h"
#include "glwidget.h"

using Vec3 = Handler3D::Vec3;
using meshkernel::xform;

namespace {

const Vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);

std::unique_ptr<Handler3D> makeHandle(int type, Vec3 pos = Vec3(0, 0, 0), Vec3 colour = Vec3(1, 0, 0),
                                      float size = 0.3f)
{
    return std::make_unique<Handler3D>(HANDLERTYPE(type), pos.data(), size, colour.data(),
                                       QString("h") + Handler3D::typeSuffix(type), 1.0f);
}

using scenetest::expectVec;

// Where the shapes' +Z axis ends up under a model matrix (unit length).
Vec3 arrowDirection(const xform& m)
{
    Vec3 d = m * Vec3(0, 0, 1) - m * Vec3(0, 0, 0);
    return meshkernel::normalized(d);
}

}  // namespace

struct KindRow {
    int type;
    const char* suffix;
    char axis;  // '-' none
    const char* plane;
    bool planeResult;
    bool arrow;
};

// X, Y, Z are told apart by giving the frame three distinct axes.
class HandlerKinds : public testing::TestWithParam<KindRow> {};

TEST_P(HandlerKinds, AxisPlaneSuffixAndShapesFollowTheKind)
{
    const KindRow r = GetParam();
    auto h = makeHandle(r.type);
    const Vec3 ax(1, 0, 0), ay(0, 2, 0), az(0, 0, 3);
    h->setBase(ax, ay, az);
    auto pick = [&](char c) { return c == 'X' ? ax : c == 'Y' ? ay : az; };

    EXPECT_EQ(Handler3D::typeSuffix(r.type), QString(r.suffix));
    Vec3 n(9, 9, 9);
    EXPECT_EQ(h->getXRefNormal(n), r.axis != '-');
    expectVec(n, r.axis == '-' ? Vec3(9, 9, 9) : pick(r.axis), 0, "axis");

    Vec3 U, V, N;
    EXPECT_EQ(h->getXrefPlane(U, V, N), r.planeResult);
    expectVec(U, pick(r.plane[0]), 0, "U");
    expectVec(V, pick(r.plane[1]), 0, "V");
    expectVec(N, pick(r.plane[2]), 0, "N");

    VBOHandler sphere(SPHERE, 2), arrow(DOUBLE_ARROW, 2), split(SPLIT_DOUBLE_ARROW, 2), quad(BILLBOARD, 2);
    h->setVBO({&sphere, &arrow, &split, &quad});
    EXPECT_EQ(h->getPrimaryShape(), &sphere);
    EXPECT_EQ(h->getSecondaryShape(), r.arrow ? &split : nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    All, HandlerKinds,
    testing::Values(KindRow{VIEWPAN, "_VIEWPAN", '-', "XYZ", false, false},
                    KindRow{VIEWROTATION, "_VIEWROTATION", '-', "XYZ", false, false},
                    KindRow{ROTXY, "_ROTXY", 'Z', "XYZ", true, true}, KindRow{ROTYZ, "_ROTYZ", 'X', "YZX", true, true},
                    KindRow{ROTZX, "_ROTZX", 'Y', "ZXY", true, true}, KindRow{TRNX, "_TRNX", 'X', "XYZ", true, true},
                    KindRow{TRNY, "_TRNY", 'Y', "XYZ", true, true}, KindRow{TRNZ, "_TRNZ", 'Z', "XYZ", true, true},
                    KindRow{TIP, "_TIP", 'X', "YZX", true, true}, KindRow{TORQUE, "_TORQUE", 'Y', "ZXY", true, true},
                    KindRow{ROTATION, "_ROTATION", 'Z', "XYZ", true, true},
                    KindRow{LINGUALBUCCALL, "_LINGUALBUCCALL", 'X', "XYZ", true, true},
                    KindRow{MESIODISTAL, "_MESIODISTAL", 'Y', "XYZ", true, true},
                    KindRow{EXTRUSION, "_EXTRUSION", 'Z', "XYZ", true, true},
                    KindRow{TRNXY, "_TRNXY", 'Z', "XYZ", false, false},
                    KindRow{TRNXZ, "_TRNXZ", 'Y', "XZY", false, false},
                    KindRow{TRNYZ, "_TRNYZ", 'X', "YZX", false, false}));

TEST(Handler3D, ConstructionDefaultsAndFrameQueries)
{
    auto h = makeHandle(TRNX, Vec3(3, 4, 0), Vec3(1, 0, 0), 0.25f);
    EXPECT_TRUE(h->isVisible());
    EXPECT_TRUE(h->isEnabled());
    EXPECT_TRUE(h->isActive());
    EXPECT_FALSE(h->isHidden());
    EXPECT_FALSE(h->isAlwaysVisible());
    EXPECT_FALSE(h->isSelected());
    EXPECT_FALSE(h->haveTransfLimit());
    expectVec(h->getXrefX(), X);
    expectVec(h->getXrefY(), Y);
    expectVec(h->getXrefZ(), Z);
    expectVec(h->getXrefO(), Vec3(0, 0, 0));
    EXPECT_EQ(h->getName(), QString("h_TRNX"));

    // ROTATION pivots on the frame origin with the frame radius; every other kind
    // on the centre of rotation, at the handle's distance from it.
    for (int type : {ROTATION, TIP, TRNX}) {
        auto k = makeHandle(type, Vec3(3, 4, 0));
        k->setXref(Vec3(1, 1, 1), X, Y, Z, Vec3(0, 0, 0), 7.0f);
        if (type == ROTATION) {
            expectVec(k->getCenter(), Vec3(1, 1, 1));
            EXPECT_FLOAT_EQ(k->getXrefSize(), 7.0f);
        } else {
            expectVec(k->getCenter(), Vec3(0, 0, 0));
            EXPECT_FLOAT_EQ(k->getXrefSize(), 5.0f);
        }
    }

    // reset moves the handle and replaces the whole frame.
    h->reset(Vec3(1, 2, 3), Vec3(4, 5, 6), Y, Z, X, Vec3(7, 8, 9), 2.0f);
    expectVec(h->getHandlerPoint(), Vec3(1, 2, 3));
    expectVec(h->getXrefO(), Vec3(4, 5, 6));
    expectVec(h->getXrefCr(), Vec3(7, 8, 9));
    expectVec(h->getXrefX(), Y);
}

TEST(Handler3D, MovementLimitIgnoresValuesOfZeroOrLess)
{
    auto h = makeHandle(TIP);
    h->setTransfLimit(0.0f);
    EXPECT_FALSE(h->haveTransfLimit());
    h->setTransfLimit(1.5708f);
    for (float bad : {0.0f, -1.0f}) {
        h->setTransfLimit(bad);
        EXPECT_TRUE(h->haveTransfLimit());
        EXPECT_FLOAT_EQ(h->getTransfLimit(), 1.5708f);
    }
    h->setCurrentMovement(0.4f);
    EXPECT_FLOAT_EQ(h->getCurrentMovement(), 0.4f);
}

TEST(Handler3D, HiddenHandleStaysInvisibleAtTheNextVisibilityChange)
{
    auto h = makeHandle(TRNY);
    h->setHidden(true);
    EXPECT_TRUE(h->isVisible());  // nothing changes until the next set
    h->setVisible(true);
    EXPECT_FALSE(h->isVisible());
    h->setEnabled(true);
    EXPECT_TRUE(h->isEnabled());
    EXPECT_FALSE(h->isVisible());
    h->toggleVisibility();
    EXPECT_FALSE(h->isVisible());

    h->setHidden(false);
    h->toggleVisibility();
    EXPECT_TRUE(h->isVisible());
    h->toggleVisibility();
    EXPECT_FALSE(h->isVisible());
    h->setEnabled(true);
    EXPECT_TRUE(h->isVisible());
    h->setEnabled(false);
    EXPECT_FALSE(h->isVisible());
    EXPECT_FALSE(h->isEnabled());
}

TEST(Handler3D, FacingTestPerKindGroup)
{
    // view . axis for a view direction at the given angle to the kind's axis.
    struct Row {
        int type;
        float dotWithAxis;
        bool expected;
    } rows[] = {
        {ROTXY, 0.11f, true},  {ROTXY, 0.09f, false}, {TIP, 0.5f, true},       {TORQUE, -0.05f, false},
        {TRNX, 0.89f, true},   {TRNY, -0.91f, false}, {TRNZ, 1.0f, false},     {TRNXY, 0.03f, true},
        {TRNXZ, 0.01f, false}, {TRNYZ, -0.021f, true},
    };
    for (const Row& r : rows) {
        auto h = makeHandle(r.type);
        Vec3 axis;
        ASSERT_TRUE(h->getXRefNormal(axis));
        // A unit view direction with the wanted component along the axis.
        Vec3 other = std::fabs(axis[0]) > 0.5f ? Y : X;
        const float t = std::sqrt(std::max(0.0f, 1.0f - r.dotWithAxis * r.dotWithAxis));
        const Vec3 view = axis * r.dotWithAxis + other * t;
        EXPECT_EQ(h->setActive(view, nullptr), r.expected) << "type " << r.type << " dot " << r.dotWithAxis;
        EXPECT_EQ(h->isActive(), r.expected);
    }

    // The view handles and the tooth translations keep their state.
    for (int type : {VIEWPAN, VIEWROTATION, LINGUALBUCCALL, MESIODISTAL, EXTRUSION}) {
        auto h = makeHandle(type);
        EXPECT_TRUE(h->setActive(Z, nullptr)) << type;
        // Looking down -Z, a back handle at z = 2 has this one 2 farther away.
        auto farBack = makeHandle(TRNX, Vec3(0, 0, 2));
        EXPECT_FALSE(h->setActive(Vec3(0, 0, -1), farBack.get()));
        EXPECT_FALSE(h->setActive(Z, nullptr)) << "kept the previous result";
        auto nearBack = makeHandle(TRNX, Vec3(0, 0, 0));
        EXPECT_TRUE(h->setActive(Vec3(0, 0, -1), nearBack.get())) << "a back handle level with it resets it";
    }
}

TEST(Handler3D, BackHandleRuleComesFirstWhateverTheKind)
{
    const Vec3 view(0, 0, -1);  // looking down -Z: larger -z is farther
    for (int type : {ROTXY, TRNX, TRNXY}) {
        auto h = makeHandle(type, Vec3(0, 0, -1.0f));
        auto back = makeHandle(VIEWPAN, Vec3(0, 0, 0));
        // 1.0 farther along the view than the back handle: inactive.
        EXPECT_FALSE(h->setActive(view, back.get())) << type;
        h->setPos(Vec3(0, 0, -0.99f));
        // Then the kind's own rule, which this view passes for all three.
        EXPECT_TRUE(h->setActive(view, back.get())) << type;
    }
}

TEST(Handler3D, ModelMatrixPlacesScalesAndTurnsTheArrow)
{
    // Translation kinds point the arrow along their axis.
    for (int type : {TRNX, TRNY, TRNZ, TRNXZ}) {
        auto h = makeHandle(type, Vec3(1, 2, 3), Vec3(1, 0, 0), 0.5f);
        const xform m = h->getTransformation();
        expectVec(m * Vec3(0, 0, 0), Vec3(1, 2, 3));
        Vec3 axis;
        h->getXRefNormal(axis);
        expectVec(arrowDirection(m), axis, 1e-5f, "arrow");
        EXPECT_NEAR(meshkernel::dist(m * Vec3(0, 0, 1), m * Vec3(0, 0, 0)), 0.5f, 1e-6f);
    }
    // An axis along -Z leaves the arrow unrotated (it shows both ways).
    auto down = makeHandle(TRNZ);
    down->setBase(X, Y, Vec3(0, 0, -1));
    expectVec(arrowDirection(down->getTransformation()), Z);

    // A rotation handle shows the tangent of its circle: (p - O) x axis.
    auto rot = makeHandle(ROTXY, Vec3(2, 0, 0));
    expectVec(arrowDirection(rot->getTransformation()), Vec3(0, -1, 0));
    rot->setPos(Vec3(0, 3, 0));
    expectVec(arrowDirection(rot->getTransformation()), Vec3(1, 0, 0));
    // Standing on its frame origin it uses (1, 0, 0) x axis.
    auto atOrigin = makeHandle(ROTZX, Vec3(0, 0, 0));
    expectVec(arrowDirection(atOrigin->getTransformation()), meshkernel::cross(X, Y));

    // The view handles never turn.
    auto pan = makeHandle(VIEWPAN, Vec3(5, 0, 0));
    expectVec(arrowDirection(pan->getTransformation()), Z);
}

TEST(Handler3D, ApplyTransformMovesPointsAndTurnsAxesByTheNormalMatrix)
{
    auto h = makeHandle(TRNX, Vec3(1, 0, 0));
    h->setXref(Vec3(0, 0, 0), X, Y, Z, Vec3(2, 0, 0), 1.0f);
    // 90 degrees about Z, then 10 along Z.
    const xform T = xform::translation(0.0, 0.0, 10.0) * xform::rotation(M_PI / 2, 0.0, 0.0, 1.0);
    h->applyTransform(T, false);
    expectVec(h->getHandlerPoint(), Vec3(0, 1, 10));
    expectVec(h->getXrefO(), Vec3(0, 0, 10));
    expectVec(h->getXrefCr(), Vec3(0, 2, 10));
    expectVec(h->getXrefX(), Y);  // turned, not moved
    expectVec(h->getXrefY(), Vec3(-1, 0, 0));

    // pointsOnly keeps the axes.
    h->applyTransform(T, true);
    expectVec(h->getXrefX(), Y);
    expectVec(h->getHandlerPoint(), Vec3(-1, 0, 20));

    // A stretch along X: axes follow the inverse transpose and are not renormalised.
    auto s = makeHandle(TRNX);
    s->applyTransform(xform::scaling(2.0, 1.0, 1.0), false);
    expectVec(s->getXrefX(), Vec3(0.5f, 0, 0));
    expectVec(s->getXrefY(), Y);
}

TEST(Handler3D, SelectedAndArrowColours)
{
    struct Row {
        Vec3 colour;
        QColor selected;  // expected, 8-bit
    } rows[] = {
        {Vec3(1, 0, 0), QColor::fromHsl(180, 255, 127)},  // red -> cyan
        // hue 240 -> (240 + 180) mod 359 = 61, not 60
        {Vec3(0, 0, 1), QColor::fromHsl(61, 255, 127)},
        {Vec3(0.5f, 0.5f, 0.5f), QColor(127, 127, 127)},  // a grey stays grey
    };
    for (const Row& r : rows) {
        auto h = makeHandle(TRNX, Vec3(0, 0, 0), r.colour);
        const Vec3 s = h->getSelectedColor();
        EXPECT_NEAR(s[0] * 255, r.selected.red(), 1.0) << r.selected.name().toStdString();
        EXPECT_NEAR(s[1] * 255, r.selected.green(), 1.0) << r.selected.name().toStdString();
        EXPECT_NEAR(s[2] * 255, r.selected.blue(), 1.0) << r.selected.name().toStdString();
    }
    // 61 is not 60: the two differ in the red channel.
    ASSERT_NE(QColor::fromHsl(61, 255, 127).red(), QColor::fromHsl(60, 255, 127).red());

    // setColor keeps the selected colour unless one is given.
    auto h = makeHandle(TRNX, Vec3(0, 0, 0), Vec3(1, 0, 0));
    const Vec3 before = h->getSelectedColor();
    const Vec3 green(0, 1, 0), white(1, 1, 1);
    h->setColor(green.data());
    expectVec(h->getColor(), green);
    expectVec(h->getSelectedColor(), before);
    h->setColor(green.data(), white.data());
    expectVec(h->getSelectedColor(), white);

    // The arrow: grey for the rotation kinds 2 to 4, else the colour 150 % lighter,
    // also while selected.
    const Vec3 dark(0.4f, 0.2f, 0.2f);  // 102, 51, 51 -> value 153
    for (int type : {ROTXY, ROTYZ, ROTZX}) expectVec(makeHandle(type, Vec3(), dark)->secondColor(), Vec3(0.8f, 0.8f, 0.8f));
    for (int type : {TRNX, TIP, EXTRUSION}) {
        auto k = makeHandle(type, Vec3(), dark);
        k->setSelected(true);
        const Vec3 c = k->secondColor();
        EXPECT_NEAR(c[0] * 255, 153, 1.0);
        EXPECT_NEAR(c[1] * 255, 76.5, 1.0);
        EXPECT_NEAR(c[2] * 255, 76.5, 1.0);
    }
}

TEST(Handler3D, DrawingKeepsAConstantScreenSize)
{
    auto h = makeHandle(TRNX);
    h->drawGeometry(nullptr, true, 2.0);
    EXPECT_FLOAT_EQ(h->getSize(), 0.009f);
    h->drawGeometry(nullptr, true, 0.5);
    EXPECT_FLOAT_EQ(h->getSize(), 0.036f);
    // A handle that is not drawn keeps its size.
    h->setEnabled(false);
    h->drawGeometry(nullptr, true, 1.0);
    EXPECT_FLOAT_EQ(h->getSize(), 0.036f);
}

// ------------------------------------------------------------------ drawing

namespace {

using scenetest::fbPixel;

void expectColour(const QColor& c, int r, int g, int b, int tol = 2)
{
    EXPECT_NEAR(c.red(), r, tol);
    EXPECT_NEAR(c.green(), g, tol);
    EXPECT_NEAR(c.blue(), b, tol);
}

}  // namespace

class HandlerDraw : public scenetest::SceneDrawTest {
protected:
    HandlerDraw() : SceneDrawTest(scenetest::WidgetSetUp::ProgramsAndShapes) {}
    // Draws the handle as the scene's handle pass does, on a 200 x 200 view of
    // [-1, 1]^2, and returns the picture.
    QImage draw(Handler3D& h, double zoom)
    {
        return unitViewFrame(VNtrf, true, [&](QOpenGLShaderProgram* p) {
            h.drawGeometry(p, true, zoom);
            if (h.isAlwaysVisible()) h.drawGeometry(p, false, zoom);
        });
    }
};

TEST_P(HandlerDraw, HandleShowsItsColourAtItsScreenPositionAndItsArrowAlongItsAxis)
{
    VD_REQUIRE_CONTEXT(*gl);
    // Size 0.018 / 0.1 = 0.18 world units = 18 pixels.
    const Vec3 red(0.6f, 0, 0);
    Handler3D h(TRNX, Vec3(0.5f, 0.25f, 0).data(), 0.3f, red.data(), "t_TRNX", 1.0f);
    h.setVBO(*widget->getVBOS());
    QImage img = draw(h, 0.1);
    // (0.5, 0.25) -> pixel (150, 75), the sphere facing the light: its own colour.
    expectColour(fbPixel(img, 150, 75), 153, 0, 0);
    EXPECT_EQ(fbPixel(img, 50, 150), QColor(Qt::black));
    // The gap between sphere and arrow at 1.15 sizes, the head at 2.5 sizes (+X),
    // nothing along Y.
    EXPECT_EQ(fbPixel(img, 150 + 21, 75), QColor(Qt::black));
    const QColor head = fbPixel(img, 150 + 45, 75);
    EXPECT_GT(head.red(), 180);  // lighter than the sphere
    EXPECT_EQ(head.green(), 0);
    EXPECT_EQ(fbPixel(img, 150, 75 - 45), QColor(Qt::black));

    // Selected: the sphere turns to the complementary colour, the arrow does not.
    h.setSelected(true);
    img = draw(h, 0.1);
    expectColour(fbPixel(img, 150, 75), 0, 153, 153);
    EXPECT_GT(fbPixel(img, 150 + 45, 75).red(), 180);

    // Disabled: nothing at all.
    h.setEnabled(false);
    img = draw(h, 0.1);
    EXPECT_EQ(fbPixel(img, 150, 75), QColor(Qt::black));
}

TEST_P(HandlerDraw, ZoomKeepsThePixelSize)
{
    VD_REQUIRE_CONTEXT(*gl);
    const Vec3 green(0, 1, 0);
    Handler3D h(VIEWPAN, Vec3(0, 0, 0).data(), 0.3f, green.data(), "t_VIEWPAN", 1.0f);
    h.setVBO(*widget->getVBOS());
    // Size 0.018 / zoom: in this fixed view (100 pixels per unit) radius 18 pixels
    // at zoom 0.1 and 36 at zoom 0.05; the scene's view scales it back by the zoom.
    QImage img = draw(h, 0.1);
    expectColour(fbPixel(img, 100, 100), 0, 255, 0);
    EXPECT_NE(fbPixel(img, 100 + 15, 100), QColor(Qt::black));
    EXPECT_EQ(fbPixel(img, 100 + 21, 100), QColor(Qt::black));
    img = draw(h, 0.05);  // twice the world size at half the zoom
    EXPECT_NE(fbPixel(img, 100 + 33, 100), QColor(Qt::black));
    EXPECT_EQ(fbPixel(img, 100 + 39, 100), QColor(Qt::black));
}

INSTANTIATE_TEST_SUITE_P(Profiles, HandlerDraw, testing::Values(GLProfile::Core33, GLProfile::Compat21),
                         glProfileName);
