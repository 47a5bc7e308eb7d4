#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <algorithm>
#include <memory>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Cube3D.h"
#include "GLTestContext.h"
#include "SceneDrawTest.h"
#include "SceneObjects.h"
#include "glwidget.h"
#include "Disk3D.h"
#include "Mesh.h"

using Vec3 = Disk3D::Vec3;

namespace {

const float kGrey[3] = {0.5f, 0.5f, 0.5f};

using scenetest::expectVec;

// Checks that the disk's arrays describe a disc of its centre, normal and radius:
// vertex 0 the centre, the rim on the circle in the plane, every normal equal to
// `facing`, and the index array the mesh's faces.
void expectDisc(const Disk3D& d, const Vec3& c, const Vec3& n, float r, const Vec3& facing, int segments)
{
    const float* v = d.vertices().as<float>();
    ASSERT_EQ(d.vertices().count<float>(), size_t(6 * (segments + 1)));
    expectVec(Vec3(v), c);
    for (int i = 1; i <= segments; ++i) {
        const Vec3 p(v + 6 * i);
        EXPECT_NEAR(dist(p, c), r, 1e-4f * std::max(1.0f, r)) << "rim vertex " << i;
        EXPECT_NEAR(dot(p - c, n), 0.0f, 1e-4f * std::max(1.0f, r)) << "rim vertex " << i;
    }
    for (int i = 0; i <= segments; ++i) expectVec(Vec3(v + 6 * i + 3), facing, 1e-5f);
    ASSERT_EQ(d.getIndexCount(), 3 * segments);
    ASSERT_EQ(d.indices().count<uint32_t>(), size_t(3 * segments));
    const uint32_t* idx = d.indices().as<uint32_t>();
    for (int k = 0; k < 3 * segments; ++k) EXPECT_LE(idx[k], uint32_t(segments));
}

}  // namespace

TEST(Disk3D, HundredSegmentDiscHasCentreAndRim)
{
    Disk3D d(Vec3(1, 2, 3), Vec3(0, 0, 1), 10.0f, kGrey, "disk", 0.2f, 100);
    ASSERT_NE(d.getMesh(), nullptr);
    EXPECT_EQ(d.getMesh()->vertices.size(), 101u);
    EXPECT_EQ(d.getMesh()->faces.size(), 100u);
    EXPECT_EQ(d.getIndexCount(), 300);
    EXPECT_EQ(d.getRimCount(), 100);
    expectDisc(d, Vec3(1, 2, 3), Vec3(0, 0, 1), 10.0f, Vec3(0, 0, 1), 100);
    // The rim runs around in order: consecutive points a segment apart.
    const float* v = d.vertices().as<float>();
    const float step = 2.0f * 10.0f * std::sin(float(M_PI) / 100.0f);
    for (int i = 1; i < 100; ++i) EXPECT_NEAR(dist(Vec3(v + 6 * i), Vec3(v + 6 * (i + 1))), step, 1e-3f);
}

// The disc turns +z onto the normal; a normal along -z keeps the identity (and so
// its normals along +z).
TEST(Disk3D, DiscLiesInThePlaneOfItsNormal)
{
    struct Case {
        Vec3 n, facing;
    };
    const Vec3 tilted = normalized(Vec3(1, -2, 0.5f));
    const Case cases[] = {
        {Vec3(1, 0, 0), Vec3(1, 0, 0)},  {Vec3(0, 1, 0), Vec3(0, 1, 0)}, {Vec3(0, 0, 1), Vec3(0, 0, 1)},
        {Vec3(0, 0, -1), Vec3(0, 0, 1)}, {tilted, tilted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n[0] << "," << c.n[1] << "," << c.n[2]);
        Disk3D d(Vec3(-4, 5, 6), c.n, 2.5f, kGrey, "d", 1.0f, 24);
        expectDisc(d, Vec3(-4, 5, 6), c.n, 2.5f, c.facing, 24);
    }
    // Normal (1, 0, 0): the rim lies in the plane x = centre.x.
    Disk3D d(Vec3(7, 0, 0), Vec3(1, 0, 0), 1.0f, kGrey, "x", 1.0f, 16);
    for (const auto& p : d.getMesh()->vertices) EXPECT_NEAR(p[0], 7.0f, 1e-5f);
}

// Every change of centre, normal or radius rebuilds the geometry; a colour change
// does not.
TEST(Disk3D, MovesRebuildAndColoursDoNot)
{
    Disk3D d(Vec3(0, 0, 0), Vec3(0, 0, 1), 1.0f, kGrey, "m", 1.0f, 12);
    EXPECT_EQ(d.getFillColor(), Vec3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(d.getLineColor(), Vec3(0, 0, 0));

    d.setPosAndSize(Vec3(1, 1, 1), Vec3(0, 1, 0), 3.0f);
    expectDisc(d, Vec3(1, 1, 1), Vec3(0, 1, 0), 3.0f, Vec3(0, 1, 0), 12);

    d.setPos(Vec3(2, 0, 0), Vec3(1, 0, 0));
    expectDisc(d, Vec3(2, 0, 0), Vec3(1, 0, 0), 3.0f, Vec3(1, 0, 0), 12);

    const float c[3] = {0, 0, 1}, n[3] = {0, 0, 1}, red[3] = {1, 0, 0};
    d.setPosAndSize(c, n, 0.5f, red);
    expectDisc(d, Vec3(0, 0, 1), Vec3(0, 0, 1), 0.5f, Vec3(0, 0, 1), 12);
    EXPECT_EQ(d.getFillColor(), Vec3(1, 0, 0));
    EXPECT_EQ(d.getLineColor(), Vec3(0, 0, 0));  // the rim keeps its colour

    const std::vector<uint8_t> before = d.vertices().data();
    const float green[3] = {0, 1, 0};
    d.setColor(green);
    EXPECT_EQ(d.getFillColor(), Vec3(0, 1, 0));
    EXPECT_EQ(d.getLineColor(), Vec3(0, 1, 0));
    EXPECT_EQ(d.vertices().data(), before);

    // A transform moves the centre only.
    d.applyTransform(meshkernel::xform::translation(0.0, 5.0, 0.0) * meshkernel::xform::rotation(1.0, 1.0, 0.0, 0.0));
    expectVec(d.getDiskCenter(), Vec3(0, 5 - std::sin(1.0f), std::cos(1.0f)));
    expectDisc(d, d.getDiskCenter(), Vec3(0, 0, 1), 0.5f, Vec3(0, 0, 1), 12);

    d.toggleVisibility();
    EXPECT_FALSE(d.isVisible());
}

// Segment counts the disc cannot make are raised to a triangle; a zero normal
// leaves the disc flat in z.
TEST(Disk3D, DegenerateInputsStillGiveADisc)
{
    for (int segments : {-5, 0, 2}) {
        SCOPED_TRACE(segments);
        Disk3D d(Vec3(0, 0, 0), Vec3(0, 0, 1), 1.0f, kGrey, "few", 1.0f, segments);
        EXPECT_EQ(d.getRimCount(), 3);
        expectDisc(d, Vec3(0, 0, 0), Vec3(0, 0, 1), 1.0f, Vec3(0, 0, 1), 3);
    }
    Disk3D z(Vec3(0, 0, 2), Vec3(0, 0, 0), 1.0f, kGrey, "zero", 1.0f, 8);
    for (const auto& p : z.getMesh()->vertices) EXPECT_NEAR(p[2], 2.0f, 1e-6f);
}

TEST(Cube3D, CornerMarkerRunsAlongTheThreeAxes)
{
    float c[3] = {0, 0, 0};
    Cube3D cube(c, 1.0f);
    const Vec3 m(-1, -1, -1);
    const Vec3 expected[6] = {m, Vec3(1, -1, -1), m, Vec3(-1, 1, -1), m, Vec3(-1, -1, 1)};
    ASSERT_EQ(cube.vertices().count<Vec3>(), 6u);
    for (int i = 0; i < 6; ++i) expectVec(cube.vertices().as<Vec3>()[i], expected[i], 0);

    const float c2[3] = {10, 20, 30};
    cube.setPosAndSize(c2, 0.5f);
    EXPECT_EQ(cube.vertices().as<Vec3>()[0], Vec3(9.5f, 19.5f, 29.5f));
    EXPECT_EQ(cube.vertices().as<Vec3>()[5], Vec3(9.5f, 19.5f, 30.5f));

    cube.applyTransform(meshkernel::xform::translation(-10.0, -20.0, -30.0));
    expectVec(cube.getCentre(), Vec3(0, 0, 0));
    EXPECT_EQ(cube.vertices().as<Vec3>()[3], Vec3(-0.5f, 0.5f, -0.5f));
}

// ------------------------------------------------------------------ drawing

using DiskDraw = scenetest::SquareFrameTest;

// The fill covers the disc in its colour, blended when transparent; the rim is a
// ring; a colour change needs no upload.
TEST_P(DiskDraw, FillRimAndBlend)
{
    VD_REQUIRE_CONTEXT(*gl);
    const float green[3] = {0, 1, 0};
    Disk3D d(Vec3(0, 0, 0), Vec3(0, 0, 1), 5.0f, green, "disk", 1.0f, 100);
    ASSERT_TRUE(gl->beginFrame(64, 64, Qt::black));
    QOpenGLShaderProgram* prog = bind(VN);
    ASSERT_NE(prog, nullptr);
    d.drawGeometryVN(prog, true, false);
    EXPECT_EQ(error(), GLenum(GL_NO_ERROR));
    QImage img = gl->grab();
    EXPECT_EQ(at(img, 0, 0), QColor(0, 255, 0));
    EXPECT_EQ(at(img, 3.3f, 3.3f), QColor(0, 255, 0));
    EXPECT_EQ(at(img, 4, 4), QColor(0, 0, 0));  // outside the circle, inside its box
    EXPECT_EQ(d.vertices().uploads(), 1);

    // Half transparent over blue; blending is off again afterwards.
    ASSERT_TRUE(gl->beginFrame(64, 64, QColor(0, 0, 255)));
    const float red[3] = {1, 0, 0};
    d.setColor(red);
    Disk3D glass(Vec3(0, 0, 0), Vec3(0, 0, 1), 5.0f, red, "glass", 0.5f, 100);
    prog = bind(VN);
    glass.drawGeometryVN(prog, true, false);
    EXPECT_FALSE(gl->context()->functions()->glIsEnabled(GL_BLEND));
    img = gl->grab();
    const QRgb c = img.pixel(pixel(0, 0));  // stored premultiplied
    EXPECT_NEAR(qRed(c), 128, 2);
    EXPECT_NEAR(qBlue(c), 127, 2);

    // The rim in the line colour, the centre left alone.
    ASSERT_TRUE(gl->beginFrame(64, 64, Qt::black));
    prog = bind(Lines);
    ASSERT_NE(prog, nullptr);
    d.drawGeometryVN(prog, false, false);
    d.drawGeometryVN(prog, false, true);
    EXPECT_EQ(error(), GLenum(GL_NO_ERROR));
    img = gl->grab();
    EXPECT_TRUE(near(img, 5, 0, QColor(255, 0, 0)));
    EXPECT_TRUE(near(img, 0, -5, QColor(255, 0, 0)));
    EXPECT_EQ(at(img, 0, 0), QColor(0, 0, 0));
    EXPECT_EQ(d.vertices().uploads(), 1);  // the colour change sent no vertices

    // Hidden: nothing.
    ASSERT_TRUE(gl->beginFrame(64, 64, Qt::black));
    d.setVisible(false);
    prog = bind(VN);
    d.drawGeometryVN(prog, true, false);
    EXPECT_EQ(at(gl->grab(), 0, 0), QColor(0, 0, 0));
}

// The corner marker draws its three edges in the program's line colour; a hidden
// one draws nothing.
TEST_P(DiskDraw, CubeCornerEdges)
{
    VD_REQUIRE_CONTEXT(*gl);
    float c[3] = {0, 0, 0};
    Cube3D cube(c, 4.0f);
    ASSERT_TRUE(gl->beginFrame(64, 64, Qt::black));
    QOpenGLShaderProgram* prog = bind(Lines);
    ASSERT_NE(prog, nullptr);
    prog->setUniformValue("lineColor", QVector3D(1, 0, 1));
    cube.drawGeometry(prog);
    EXPECT_EQ(error(), GLenum(GL_NO_ERROR));
    QImage img = gl->grab();
    EXPECT_TRUE(near(img, 0, -4, QColor(255, 0, 255)));
    EXPECT_TRUE(near(img, -4, 2, QColor(255, 0, 255)));
    EXPECT_EQ(at(img, 2, 2), QColor(0, 0, 0));
    EXPECT_EQ(at(img, 4, 0), QColor(0, 0, 0));  // the far edges are not drawn

    ASSERT_TRUE(gl->beginFrame(64, 64, Qt::black));
    cube.setVisible(false);
    prog = bind(Lines);
    cube.drawGeometry(prog);
    EXPECT_FALSE(near(gl->grab(), 0, -4, QColor(255, 0, 255)));
}

INSTANTIATE_TEST_SUITE_P(Profiles, DiskDraw, testing::Values(GLProfile::Core33, GLProfile::Compat21), glProfileName);
