/*
 * Checks an Axis3D both as plain data and as pixels. The geometry tests build an axis from two
 * points or from origin, direction and length, change it, and then compare the getters with the
 * two end points held in the vertex array, so a change that updates one but not the other fails.
 * Picking and reference counting are tested on the object alone. The drawing test renders into a
 * 64 by 64 frame, once per GL profile, and each pass there follows the same order: begin a frame,
 * bind the line shader, draw, grab the image.
 */
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <algorithm>
#include <memory>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Axis3D.h"
#include "GLTestContext.h"
#include "SceneDrawTest.h"
#include "SceneObjects.h"
#include "SceneStyle.h"
#include "glwidget.h"

using Vec3 = Axis3D::Vec3;

namespace {

float kBlack[3] = {0, 0, 0};

using scenetest::expectVec;

// The two end points in the vertex array.
void expectEnds(const Axis3D& a, const Vec3& from, const Vec3& to)
{
    // A failed ASSERT leaves only this helper, not the calling test; it is here so that the two
    // reads below never index a shorter array.
    ASSERT_EQ(a.vertices().count<Vec3>(), 2u);
    expectVec(a.vertices().as<Vec3>()[0], from);
    expectVec(a.vertices().as<Vec3>()[1], to);
}

}  // namespace

TEST(Axis3D, FromTwoPoints)
{
    struct Case {
        Vec3 from, to, dir;
        float length;
    };
    // The first row has length sqrt(9 + 16) = 5, hence direction (0, 3/5, 4/5). Coincident points
    // have no direction, so the axis must fall back to +x with length 0 instead of dividing by
    // zero.
    const Case cases[] = {
        {Vec3(0, 0, 0), Vec3(0, 3, 4), Vec3(0, 0.6f, 0.8f), 5.0f},
        {Vec3(1, 1, 1), Vec3(1, 1, 1), Vec3(1, 0, 0), 0.0f},
        {Vec3(2, 0, 0), Vec3(-1, 0, 0), Vec3(-1, 0, 0), 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to[0] << "," << c.to[1] << "," << c.to[2]);
        // The cases are const, so copies provide the writable arrays passed to the constructor.
        Vec3 from = c.from, to = c.to;
        Axis3D a(from.v, to.v, kBlack, 2, "a");
        expectVec(a.getOrigin(), c.from);
        expectVec(a.getDir(), c.dir);
        EXPECT_NEAR(a.getSize(), c.length, 1e-6f);
        expectVec(a.getEnd(), c.to);
        expectEnds(a, c.from, c.to);
    }
}

// The origin-direction constructor keeps the direction as given.
TEST(Axis3D, OriginDirectionLengthKeepsTheDirection)
{
    float o[3] = {1, 2, 3}, d[3] = {0, 2, 0}, col[3] = {0.5f, 0.25f, 1.0f};
    Axis3D a(o, d, 3.0f, col, 4, "odl");
    expectVec(a.getDir(), Vec3(0, 2, 0));
    // The length multiplies the direction as given: 2 + 3 * 2 = 8, so the segment is 6 long
    // although the size is 3.
    expectVec(a.getEnd(), Vec3(1, 8, 3));
    expectEnds(a, Vec3(1, 2, 3), Vec3(1, 8, 3));
    EXPECT_EQ(a.getThickness(), 4);
    // Colour components are cut, not rounded: 0.5 * 255 = 127.5 gives 127 and 0.25 * 255 = 63.75
    // gives 63.
    EXPECT_EQ(a.getUniformColor(), QColor(127, 63, 255));
    EXPECT_TRUE(a.persistent);
    EXPECT_FALSE(a.locked);
}

// Moves refill the end points; colours are read at draw time.
TEST(Axis3D, MovesRefillTheEnds)
{
    float o[3] = {0, 0, 0}, d[3] = {0, 0, 1};
    Axis3D a(o, d, 10.0f, kBlack, 2, "m");

    const float o2[3] = {1, 0, 0}, d2[3] = {1, 0, 0};
    // No size is passed here, so the length 10 from the constructor must survive: 1 + 10 = 11.
    // Inverting then keeps the origin and flips only the direction: 1 - 10 = -9.
    a.setPos(o2, d2);
    expectEnds(a, Vec3(1, 0, 0), Vec3(11, 0, 0));
    a.invert();
    expectEnds(a, Vec3(1, 0, 0), Vec3(-9, 0, 0));
    const float red[3] = {1, 0, 0};
    a.setPosAndSize(o, d, 2.0f, red, 5);
    expectEnds(a, Vec3(0, 0, 0), Vec3(0, 0, 2));
    EXPECT_EQ(a.getUniformColor(), QColor(255, 0, 0));
    EXPECT_EQ(a.getThickness(), 5);
    a.setPosAndSize(o2, d2, 4.0f);
    expectEnds(a, Vec3(1, 0, 0), Vec3(5, 0, 0));

    // A copy of the raw bytes, so that the comparison after both colour changes shows that neither
    // touched the vertex array.
    const std::vector<uint8_t> before = a.vertices().data();
    a.setUniformColor(QColor(0, 255, 0));
    const float blue[3] = {0, 0, 1};
    a.setColor(blue);
    EXPECT_EQ(a.vertices().data(), before);
    EXPECT_EQ(a.getUniformColor(), QColor(0, 0, 255));
}

TEST(Axis3D, SizeIncrementKeepsTheLengthAboveOne)
{
    struct Case {
        float length, delta, expected;
    };
    // A step that would end at 1 or below is refused as a whole, not clamped: 1.4 - 0.5 = 0.9
    // leaves 1.4, and 2.0 - 1.0 = 1.0 leaves 2.0, so the limit itself is excluded.
    for (const Case& c : {Case{1.4f, -0.5f, 1.4f}, Case{1.4f, 0.5f, 1.9f}, Case{2.0f, -1.0f, 2.0f}}) {
        SCOPED_TRACE(testing::Message() << c.length << " + " << c.delta);
        float o[3] = {0, 0, 0}, d[3] = {1, 0, 0};
        Axis3D a(o, d, c.length, kBlack, 1, "s");
        a.setSizeIncrement(c.delta);
        EXPECT_FLOAT_EQ(a.getSize(), c.expected);
        expectEnds(a, Vec3(0, 0, 0), Vec3(c.expected, 0, 0));
    }
}

TEST(Axis3D, MeasureAxesArePersistent)
{
    float o[3] = {0, 0, 0}, d[3] = {1, 0, 0};
    Axis3D a(o, d, 1.0f, kBlack, 1, "ref");
    // Cleared by hand because the constructor sets it. Switching measure on must set it again,
    // while switching measure off leaves it as it is, whichever value it has.
    a.persistent = false;
    a.setMeasure(false);
    EXPECT_FALSE(a.persistent);
    a.setMeasure(true);
    EXPECT_TRUE(a.isMeasure());
    EXPECT_TRUE(a.persistent);
    a.setMeasure(false);
    EXPECT_FALSE(a.isMeasure());
    EXPECT_TRUE(a.persistent);
}

// The origin moves as a point; the direction turns by the normal matrix and comes
// out of unit length; the length stays.
TEST(Axis3D, TransformMovesOriginAndTurnsDirection)
{
    using X = meshkernel::xform;
    struct Case {
        const char* what;
        X xf;
        Vec3 dirIn;
        Vec3 origin, dir;
    };
    // The stretch row tells the normal matrix from the plain one: the inverse transpose turns (1,
    // 1, 0) into (1, 0.5, 0), parallel to (2, 1, 0), where the plain matrix would give (1, 2, 0).
    // A zero scale has no inverse, so the old direction is kept and only normalized.
    const Case cases[] = {
        {"translation", X::translation(1.0, 2.0, 3.0), Vec3(0, 1, 0), Vec3(2, 3, 4), Vec3(0, 1, 0)},
        {"translation, long direction", X::translation(1.0, 2.0, 3.0), Vec3(0, 3, 0), Vec3(2, 3, 4), Vec3(0, 1, 0)},
        {"uniform scale", X::scaling(2.0), Vec3(0, 1, 0), Vec3(2, 2, 2), Vec3(0, 1, 0)},
        {"rotation", X::rotation(M_PI / 2, 0.0, 0.0, 1.0), Vec3(1, 0, 0), Vec3(-1, 1, 1), Vec3(0, 1, 0)},
        {"stretch", X::scaling(1.0, 2.0, 1.0), normalized(Vec3(1, 1, 0)), Vec3(1, 2, 1), normalized(Vec3(2, 1, 0))},
        {"singular", X::scaling(0.0), Vec3(0, 0, 2), Vec3(0, 0, 0), Vec3(0, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float o[3] = {1, 1, 1};
        Vec3 d = c.dirIn;
        Axis3D a(o, d.v, 3.0f, kBlack, 1, "t");
        a.applyTransform(c.xf);
        expectVec(a.getOrigin(), c.origin);
        expectVec(a.getDir(), c.dir);
        EXPECT_EQ(a.getSize(), 3.0f);
        // With the long direction the segment spans 3 * 3 = 9 before the transform and 3 after it,
        // since the size stays while the direction becomes unit length.
        expectEnds(a, c.origin, c.origin + 3.0f * c.dir);
    }
}

// Picking: a ray near the segment hits it at the nearest point of the segment,
// also a ray square to it (the view looking at an axis in the screen plane).
TEST(Axis3D, RayPickWithinTolerance)
{
    float o[3] = {0, 0, 0}, d[3] = {1, 0, 0};
    Axis3D a(o, d, 10.0f, kBlack, 1, "pick");
    struct Case {
        Vec3 ro, rd;
        bool hit;
        Vec3 at;
    };
    // The slanted ray reaches z = 0 at x = 10, 0.05 beside the axis. The row near the end expects
    // x = 10.05, not 10. The last ray passes only 0.01 from the axis but is parallel to it, which
    // counts as a miss.
    const Case cases[] = {
        {Vec3(4, 0.05f, 10), Vec3(0, 0, -1), true, Vec3(4, 0, 0)},       // square, just beside
        {Vec3(4, 0, -10), Vec3(0, 0, 1), true, Vec3(4, 0, 0)},           // square, other side
        {Vec3(0, 0.05f, 10), Vec3(1, 0, -1), true, Vec3(10, 0, 0)},      // slanted
        {Vec3(10.05f, 0, 10), Vec3(0, 0, -1), true, Vec3(10.05f, 0, 0)},  // within reach of the end
        {Vec3(7, 0.5f, 10), Vec3(0, 0, -1), false, {}},                   // beyond the tolerance
        {Vec3(20, 0, 10), Vec3(0, 0, -1), false, {}},                     // past the end
        {Vec3(-0.5f, 0, 10), Vec3(0, 0, -1), false, {}},                  // before the start
        {Vec3(-5, 0, 0.01f), Vec3(1, 0, 0), false, {}},                   // along the axis
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ro[0] << "," << c.ro[1] << "," << c.ro[2]);
        Vec3 ro = c.ro, rd = c.rd;
        // Marker values: a miss must leave the output untouched.
        float out[3] = {-9, -9, -9};
        ASSERT_EQ(a.IntersectWithRay(ro.v, rd.v, 0.1f, out), c.hit);
        if (c.hit)
            expectVec(Vec3(out), c.at, 1e-4f);
        else
            EXPECT_EQ(Vec3(out), Vec3(-9, -9, -9));
    }
}

TEST(Axis3D, ReferenceCountKeepsSharedAxes)
{
    float o[3] = {0, 0, 0}, d[3] = {1, 0, 0};
    auto* a = new Axis3D(o, d, 1.0f, kBlack, 1, "shared");
    EXPECT_EQ(a->sharePointer(), a);
    // Sharing raised the count to 1, so this call only brings it back to 0 and the axis stays
    // usable. A release at count 0 is the one that deletes it.
    a->freeSharedPointer();
    EXPECT_EQ(a->getReferenceCount(), 0);
    EXPECT_EQ(a->getName(), "shared");
    a->freeSharedPointer();  // the owner deletes it (a memory checker sees a double free or a leak)
}

// ------------------------------------------------------------------ drawing

using AxisDraw = scenetest::SquareFrameTest;

// An axis is one line in its colour (selected: the scene style's axis colour),
// as wide as its thickness where the context has wide lines, 1 pixel in the
// hidden pass.
TEST_P(AxisDraw, LineInItsColourAndWidth)
{
    VD_REQUIRE_CONTEXT(*gl);
    float from[3] = {-8, 0, 0}, to[3] = {8, 0, 0}, red[3] = {1, 0, 0};
    Axis3D a(from, to, red, 7, "axis");
    ASSERT_TRUE(gl->beginFrame(64, 64, Qt::black));
    QOpenGLShaderProgram* prog = bind(Lines);
    ASSERT_NE(prog, nullptr);
    a.drawGeometry(prog, false);
    EXPECT_EQ(error(), GLenum(GL_NO_ERROR));
    QImage img = gl->grab();
    const QPoint mid = pixel(0, 0);
    // The line is horizontal, so the matching pixels in one column give its width.
    int rows = 0;
    for (int y = 0; y < 64; ++y) rows += rgb(img, mid.x(), y) == QColor(255, 0, 0);
    EXPECT_EQ(rows > 1, !core());  // wide only where wide lines exist
    EXPECT_TRUE(near(img, -6, 0, QColor(255, 0, 0)));
    EXPECT_EQ(at(img, 0, 5), QColor(0, 0, 0));
    EXPECT_EQ(at(img, 9.5f, 0), QColor(0, 0, 0));

    ASSERT_TRUE(gl->beginFrame(64, 64, Qt::black));
    a.showAsSelected(true);
    prog = bind(Lines);
    a.drawGeometry(prog, true);
    EXPECT_EQ(error(), GLenum(GL_NO_ERROR));
    img = gl->grab();
    rows = 0;
    const QVector3D selVec = SceneStyle::current().selectedAxis;
    const QColor sel = QColor::fromRgbF(selVec.x(), selVec.y(), selVec.z());
    for (int y = 0; y < 64; ++y) rows += rgb(img, mid.x(), y) == sel;
    // One row despite thickness 7, and in the full selection colour; curves mute theirs in this
    // pass.
    EXPECT_EQ(rows, 1);

    ASSERT_TRUE(gl->beginFrame(64, 64, Qt::black));
    a.setVisible(false);
    prog = bind(Lines);
    a.drawGeometry(prog, false);
    // The axis is still selected, so this is the colour it would show if it were drawn.
    EXPECT_FALSE(near(gl->grab(), 0, 0, sel));
}

INSTANTIATE_TEST_SUITE_P(Profiles, AxisDraw, testing::Values(GLProfile::Core33, GLProfile::Compat21), glProfileName);
