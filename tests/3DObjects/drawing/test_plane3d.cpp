#include <QDir>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QTemporaryDir>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "Plane3D.h"
#include "SceneDrawTest.h"
#include "SceneObjects.h"
#include "SceneStyle.h"
#include "glwidget.h"

using Vec3 = Plane3D::Vec3;

namespace {

const Vec3 kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);
const Vec3 kRed(1, 0, 0);

using scenetest::expectVec;

Vec3 corner(const Plane3D& p, int i)
{
    return Vec3(p.vertices().as<float>() + 8 * i);
}

std::vector<Vec3> gridPoints(const Plane3D& p)
{
    const Vec3* g = p.gridLines().as<Vec3>();
    return std::vector<Vec3>(g, g + p.gridLines().count<Vec3>());
}

}  // namespace

// The four corners, their normals and texture coordinates, and the two triangles.
TEST(Plane3D, CornersFollowTheDescription)
{
    const Vec3 O(1, 2, 3);
    Plane3D p(O, kZ, kX, kY, 2.0f, 1.0f, "p", kRed);
    ASSERT_EQ(p.vertices().count<float>(), 32u);
    const Vec3 expected[4] = {Vec3(-1, 0, 3), Vec3(-1, 4, 3), Vec3(3, 4, 3), Vec3(3, 0, 3)};
    const float tex[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const float* r = p.vertices().as<float>() + 8 * i;
        expectVec(Vec3(r), expected[i]);
        expectVec(Vec3(r + 3), kZ);
        EXPECT_EQ(r[6], tex[i][0]);
        EXPECT_EQ(r[7], tex[i][1]);
    }
    ASSERT_EQ(p.indices().count<uint32_t>(), 6u);
    const uint32_t* idx = p.indices().as<uint32_t>();
    EXPECT_EQ(std::vector<uint32_t>(idx, idx + 6), (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(p.getGridVertexCount(), 0);
    EXPECT_TRUE(p.gridLines().empty());

    // A move rebuilds the corners at once.
    p.setPosAndSize(Vec3(0, 0, 0), kX, kY, kZ, 1.0f);
    expectVec(corner(p, 0), Vec3(0, -1, -1));
    expectVec(corner(p, 2), Vec3(0, 1, 1));
    expectVec(Vec3(p.vertices().as<float>() + 3), kX);
}

// Grid: the centre lines, then four lines per step out to (n / 2) spacings.
TEST(Plane3D, GridLinesReachAsFarAsWholeSpacingsFit)
{
    struct Case {
        float size, spacing;
        int count;
        float outermost;
    };
    const Case cases[] = {
        {50, 5, 92, 50},   // n = 20: outermost lines on the edges
        {50, 7, 68, 49},   // n = 14: i = 0..7
        {50, 30, 20, 30},  // n = 3: i = 0..1
        {2, 5, 12, 0},     // spacing beyond the square: centre lines twice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " spacing " << c.spacing);
        Plane3D p(Vec3(10, 0, 0), kZ, kX, kY, c.size, 1.0f, "g", kRed);
        p.enableGrid(true, c.spacing);
        ASSERT_EQ(p.getGridVertexCount(), c.count);
        const std::vector<Vec3> g = gridPoints(p);
        ASSERT_EQ(int(g.size()), c.count);
        // The two centre lines.
        expectVec(g[0], Vec3(10, c.size, 0));
        expectVec(g[1], Vec3(10, -c.size, 0));
        expectVec(g[2], Vec3(10 + c.size, 0, 0));
        expectVec(g[3], Vec3(10 - c.size, 0, 0));
        // Every line spans the square; the last block is the outermost one.
        for (size_t k = 4; k < g.size(); k += 2) EXPECT_NEAR(dist(g[k], g[k + 1]), 2 * c.size, 1e-3f);
        const Vec3* last = g.data() + g.size() - 8;
        expectVec(last[0], Vec3(10 + c.outermost, c.size, 0), 1e-3f);
        expectVec(last[2], Vec3(10 - c.outermost, c.size, 0), 1e-3f);
        expectVec(last[4], Vec3(10 + c.size, c.outermost, 0), 1e-3f);
        expectVec(last[6], Vec3(10 + c.size, -c.outermost, 0), 1e-3f);
    }
}

// Turning the grid off keeps the last lines; turning it on again rebuilds them.
TEST(Plane3D, DisabledGridKeepsItsLinesUntilEnabledAgain)
{
    Plane3D p(Vec3(0, 0, 0), kZ, kX, kY, 50.0f, 1.0f, "g", kRed);
    p.enableGrid(true, 5.0f);
    const std::vector<Vec3> before = gridPoints(p);
    p.enableGrid(false, 10.0f);
    EXPECT_FALSE(p.isGridEnabled());
    EXPECT_EQ(p.getGridSize(), 10.0f);
    EXPECT_EQ(p.getGridVertexCount(), 92);
    EXPECT_EQ(gridPoints(p).size(), before.size());
    p.setSizeIncrement(10.0f);  // a rebuild without the grid leaves it alone too
    EXPECT_EQ(p.getGridVertexCount(), 92);
    p.enableGrid(true, 10.0f);
    EXPECT_EQ(p.getGridVertexCount(), 4 + 8 * 7);  // size 60: n = 12, i = 0..6
}

// Spacings that cannot make a grid still give the centre lines, and a tiny one
// does not ask for unbounded memory.
TEST(Plane3D, DegenerateGridSpacingsStayBounded)
{
    for (float spacing : {0.0f, -5.0f, NAN, INFINITY, 1e-30f}) {
        SCOPED_TRACE(spacing);
        Plane3D p(Vec3(0, 0, 0), kZ, kX, kY, 50.0f, 1.0f, "g", kRed);
        p.enableGrid(true, spacing);
        EXPECT_GE(p.getGridVertexCount(), 12);
        EXPECT_LE(p.getGridVertexCount(), 4 + 8 * ((1 << 15) + 1));
        for (const Vec3& q : gridPoints(p)) ASSERT_TRUE(std::isfinite(q[0]) && std::isfinite(q[1]));
        EXPECT_EQ(size_t(p.getGridVertexCount()), p.gridLines().count<Vec3>());
    }
}

TEST(Plane3D, SizeIncrementKeepsTheSquareAboveOne)
{
    struct Case {
        float size, delta, expected;
    };
    for (const Case& c : {Case{1.4f, -0.5f, 1.4f}, Case{1.6f, -0.5f, 1.1f}, Case{1.0f, 0.0f, 1.0f},
                          Case{3.0f, 2.0f, 5.0f}}) {
        SCOPED_TRACE(testing::Message() << c.size << " + " << c.delta);
        Plane3D p(Vec3(0, 0, 0), kZ, kX, kY, c.size, 1.0f, "s", kRed);
        p.setSizeIncrement(c.delta);
        EXPECT_FLOAT_EQ(p.getSize(), c.expected);
        expectVec(corner(p, 2), Vec3(c.expected, c.expected, 0));
    }
}

// Fitted plane: centroid, unit normal across the points, orthonormal axes in the
// plane, half side 1.5 times the largest distance from the centroid.
TEST(Plane3D, FittedPlaneSpansThePoints)
{
    const Vec3 n = normalized(Vec3(1, 2, 2));
    const Vec3 a = normalized(cross(n, kX));
    const Vec3 b = cross(n, a);
    const Vec3 c(5, -3, 7);
    std::vector<Vec3> pts;
    for (int i = -3; i <= 3; ++i)
        for (int j = -2; j <= 2; ++j) pts.push_back(c + float(i) * a + float(j) * b);
    float rmax = 0;
    for (const Vec3& p : pts) rmax = std::max(rmax, dist(p, c));

    Plane3D p(pts, 0.5f, "fit", kRed);
    expectVec(p.getOrigin(), c, 1e-4f);
    EXPECT_NEAR(std::fabs(dot(p.getNormal(), n)), 1.0f, 1e-5f);
    EXPECT_NEAR(len(p.getXNorm()), 1.0f, 1e-5f);
    EXPECT_NEAR(len(p.getYNorm()), 1.0f, 1e-5f);
    EXPECT_NEAR(dot(p.getXNorm(), p.getYNorm()), 0.0f, 1e-5f);
    EXPECT_NEAR(dot(p.getXNorm(), n), 0.0f, 1e-5f);
    EXPECT_NEAR(p.getSize(), 1.5f * rmax, 1e-4f);
    EXPECT_EQ(p.getOpacity(), 0.5f);
    // Every point projects into the square.
    for (const Vec3& q : pts) {
        EXPECT_NEAR(dist(p.projectPointOnPlane(q), q), 0.0f, 1e-4f);
        EXPECT_LE(std::fabs(dot(q - p.getOrigin(), p.getXNorm())), p.getSize());
    }
}

TEST(Plane3D, FitOfTooFewOrCollinearPointsIsDegenerate)
{
    const std::vector<std::vector<Vec3>> inputs = {
        {},
        {Vec3(1, 2, 3), Vec3(4, 5, 6)},
        {Vec3(0, 0, 0), Vec3(1, 1, 1), Vec3(2, 2, 2), Vec3(3, 3, 3)},
    };
    for (std::vector<Vec3> pts : inputs) {
        SCOPED_TRACE(pts.size());
        Plane3D p(pts, 1.0f, "bad", kRed);
        expectVec(p.getOrigin(), Vec3(0, 0, 0), 0);
        expectVec(p.getNormal(), Vec3(0, 0, 0), 0);
        expectVec(p.getXNorm(), Vec3(0, 0, 0), 0);
        EXPECT_EQ(p.getSize(), 0.0f);
        float hit[3];
        float o[3] = {0, 0, 1}, d[3] = {0, 0, -1};
        EXPECT_FALSE(p.IntersectWithRay(o, d, hit));
    }
}

// Rays against the square: both faces count; a hit needs t above zero.
TEST(Plane3D, RayPickInsideTheSquareOnly)
{
    Plane3D p(Vec3(1, 1, 2), kZ, kX, kY, 2.0f, 0.4f, "pick", kRed);
    struct Case {
        Vec3 o, d;
        bool hit;
        Vec3 at;
    };
    const Case cases[] = {
        {Vec3(1, 1, 10), Vec3(0, 0, -1), true, Vec3(1, 1, 2)},          // centre, along -normal
        {Vec3(1, 1, -5), Vec3(0, 0, 1), true, Vec3(1, 1, 2)},           // from the back
        {Vec3(2.5f, 0.0f, 4), Vec3(0, 0, -2), true, Vec3(2.5f, 0, 2)},  // triangle C D A
        {Vec3(0.0f, 2.5f, 4), Vec3(0, 0, -1), true, Vec3(0, 2.5f, 2)},  // triangle A B C
        {Vec3(1, 1, 2), Vec3(0, 0, -1), false, {}},                     // starts on the plane
        {Vec3(1, 1, 10), Vec3(0, 0, 1), false, {}},                     // pointing away
        {Vec3(3.5f, 1, 10), Vec3(0, 0, -1), false, {}},                 // beside the square
        {Vec3(1, 1, 10), Vec3(1, 0, 0), false, {}},                     // parallel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.o[0] << "," << c.o[1] << "," << c.o[2]);
        float o[3] = {c.o[0], c.o[1], c.o[2]}, d[3] = {c.d[0], c.d[1], c.d[2]};
        float hit[3] = {-7, -7, -7};
        ASSERT_EQ(p.IntersectWithRay(o, d, hit), c.hit);
        if (c.hit) expectVec(Vec3(hit), c.at, 1e-5f);
    }
}

TEST(Plane3D, ProjectionDropsTheNormalComponent)
{
    Plane3D p(Vec3(1, 1, 1), normalized(Vec3(0, 1, 1)), kX, normalized(Vec3(0, 1, -1)), 3.0f, 1.0f, "p", kRed);
    expectVec(p.projectPointOnPlane(Vec3(1, 1, 1) + 2.0f * p.getNormal()), Vec3(1, 1, 1));
    expectVec(p.projectPointOnPlane(Vec3(4, 1, 1) - 3.0f * p.getNormal()), Vec3(4, 1, 1));
}

// The origin moves as a point; normal and axes follow the normal matrix and come
// out of unit length.
TEST(Plane3D, TransformMovesOriginAndTurnsTheAxes)
{
    Plane3D p(Vec3(1, 0, 0), kZ, kX, kY, 2.0f, 1.0f, "t", kRed);
    p.enableGrid(true, 1.0f);
    const meshkernel::xform xf =
        meshkernel::xform::translation(0.0, 0.0, 5.0) * meshkernel::xform::rotation(M_PI / 2, 0.0, 1.0, 0.0);
    p.applyTransform(xf);
    expectVec(p.getOrigin(), Vec3(0, 0, 4));
    expectVec(p.getNormal(), Vec3(1, 0, 0));
    expectVec(p.getXNorm(), Vec3(0, 0, -1));
    expectVec(p.getYNorm(), Vec3(0, 1, 0));
    expectVec(corner(p, 2), Vec3(0, 2, 2));  // geometry rebuilt
    expectVec(gridPoints(p)[0], Vec3(0, 2, 4));

    // A non-uniform scale keeps the normal perpendicular to the scaled plane.
    Plane3D q(Vec3(0, 0, 0), normalized(Vec3(1, 1, 0)), normalized(Vec3(1, -1, 0)), kZ, 1.0f, 1.0f, "s", kRed);
    q.applyTransform(meshkernel::xform::scaling(2.0, 1.0, 1.0));
    EXPECT_NEAR(len(q.getNormal()), 1.0f, 1e-6f);
    expectVec(q.getNormal(), normalized(Vec3(1, 2, 0)));
    EXPECT_NEAR(dot(q.getNormal(), Vec3(2, -1, 0)), 0.0f, 1e-6f);

    // A singular transform turns nothing (the identity stands in).
    Plane3D s(Vec3(3, 3, 3), kZ, kX, kY, 1.0f, 1.0f, "z", kRed);
    s.applyTransform(meshkernel::xform::scaling(0.0));
    expectVec(s.getNormal(), kZ);
    expectVec(s.getXNorm(), kX);
}

TEST(Plane3D, ColoursOpacityAndRecord)
{
    Plane3D p(Vec3(1, 2, 3), kZ, kX, kY, 4.0f, 0.9999f, "rec", Vec3(0.5f, 0.25f, 1.0f));
    EXPECT_FALSE(p.isOpaque());
    EXPECT_EQ(p.getUniformColor(), QColor(127, 63, 255));  // truncated
    p.setOpacity(1.0f);
    EXPECT_TRUE(p.isOpaque());
    p.setOpacity(1.5f);  // no range check
    EXPECT_EQ(p.getOpacity(), 1.5f);
    EXPECT_FALSE(p.isOpaque());

    p.setUniformColor(QColor(10, 20, 30));
    EXPECT_EQ(p.getUniformColor(), QColor(10, 20, 30));
    EXPECT_EQ(p.getGridUniformColor(), QColor(0, 0, 0));
    p.setGridUniformColor(QColor(200, 100, 0));
    EXPECT_EQ(p.getGridUniformColor(), QColor(200, 100, 0));

    Plane3D over(Vec3(0, 0, 0), kZ, kX, kY, 1.0f, 1.0f, "o", Vec3(2, 0, 0));
    EXPECT_FALSE(over.getUniformColor().isValid());

    p.enableGrid(true, 2.5f);
    p.setAlwaysVisible(true);
    p.setVisible(false);
    p.locked = true;
    PlaneData d;
    p.getPlaneData(d);
    expectVec(d.origin, Vec3(1, 2, 3), 0);
    expectVec(d.normal, kZ, 0);
    expectVec(d.xAxis, kX, 0);
    expectVec(d.yAxis, kY, 0);
    EXPECT_EQ(d.size, 4.0f);
    EXPECT_EQ(d.name, "rec");
    EXPECT_FALSE(d.visible);
    EXPECT_TRUE(d.alwaysVisible);
    EXPECT_EQ(d.opacity, 1.5f);
    EXPECT_EQ(d.color, QColor(10, 20, 30));
    EXPECT_TRUE(d.gridEnabled);
    EXPECT_EQ(d.gridSize, 2.5f);
    EXPECT_TRUE(d.locked);
}

// The texture image is read at once, rows bottom-up; an unreadable file still
// counts as a texture (without an image).
TEST(Plane3D, TextureImageIsReadFlipped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage img(4, 2, QImage::Format_RGB32);
    img.fill(Qt::blue);
    for (int x = 0; x < 4; ++x) img.setPixelColor(x, 0, Qt::red);  // top row red
    const QString path = dir.filePath("tex.png");
    ASSERT_TRUE(img.save(path));

    Plane3D p(Vec3(0, 0, 0), kZ, kX, kY, 1.0f, 1.0f, "tex", kRed);
    EXPECT_FALSE(p.haveTexture());
    p.setTexture(path);
    EXPECT_TRUE(p.haveTexture());
    EXPECT_EQ(p.getTexturePath(), path);
    ASSERT_FALSE(p.textureImage().isNull());
    EXPECT_EQ(p.textureImage().pixelColor(0, 1), QColor(Qt::red));
    EXPECT_EQ(p.textureImage().pixelColor(0, 0), QColor(Qt::blue));

    Plane3D q(Vec3(0, 0, 0), kZ, kX, kY, 1.0f, 1.0f, "bad", kRed);
    q.setTexture(dir.filePath("missing.png"));
    EXPECT_TRUE(q.haveTexture());
    EXPECT_TRUE(q.textureImage().isNull());
}

// Holders beyond the owner keep the plane; the count survives concurrent holders.
TEST(Plane3D, ReferenceCountKeepsSharedPlanes)
{
    auto* p = new Plane3D(Vec3(0, 0, 0), kZ, kX, kY, 1.0f, 1.0f, "shared", kRed);
    EXPECT_EQ(p->sharePointer(), p);
    EXPECT_EQ(p->getReferenceCount(), 1);
    p->freeSharedPointer();  // the holder lets go; the owner still has it
    EXPECT_EQ(p->getReferenceCount(), 0);
    EXPECT_EQ(p->getName(), "shared");

    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([p] {
            for (int i = 0; i < 1000; ++i) p->sharePointer();
            for (int i = 0; i < 999; ++i) p->freeSharedPointer();
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(p->getReferenceCount(), 8);
    for (int i = 0; i < 8; ++i) p->freeSharedPointer();
    EXPECT_EQ(p->getReferenceCount(), 0);
    p->freeSharedPointer();  // the owner: deletes (a memory checker sees a double free or a leak)
}

// ------------------------------------------------------------------ drawing

namespace {

// The frame of the drawing tests (see SquareFrameTest).
class PlaneDraw : public scenetest::SquareFrameTest {
protected:
    // Whether c is the colour base under some light: k * base with k > 0 (the
    // programs shade a fill by its normal).
    static bool shadeOf(const QColor& c, const QColor& base)
    {
        const int top = std::max({base.red(), base.green(), base.blue()});
        const int got = top == base.red() ? c.red() : top == base.green() ? c.green() : c.blue();
        if (top == 0 || got == 0) return false;
        const double k = double(got) / top;
        return std::abs(c.red() - k * base.red()) <= 2 && std::abs(c.green() - k * base.green()) <= 2 &&
               std::abs(c.blue() - k * base.blue()) <= 2;
    }
};

}  // namespace

// An opaque plane covers its square in its colour (or the selection colour).
TEST_P(PlaneDraw, OpaquePlaneCoversItsSquare)
{
    VD_REQUIRE_CONTEXT(*gl);
    ASSERT_TRUE(gl->beginFrame(64, 64, Qt::black));
    Plane3D p(Vec3(-2, 0, 0), kZ, kX, kY, 5.0f, 1.0f, "opaque", kRed);
    QOpenGLShaderProgram* prog = bind(VN);
    ASSERT_NE(prog, nullptr);
    p.drawGeometry(prog, true, false, false);
    EXPECT_EQ(error(), GLenum(GL_NO_ERROR));
    QImage img = gl->grab();
    EXPECT_TRUE(shadeOf(at(img, -2, 0), Qt::red)) << at(img, -2, 0).name().toStdString();
    EXPECT_EQ(at(img, -6.5f, 4.5f), at(img, -2, 0));
    EXPECT_EQ(at(img, 4, 0), QColor(0, 0, 0));
    EXPECT_EQ(at(img, -2, 8), QColor(0, 0, 0));

    // Selected: the scene style's plane selection colour; hidden: nothing.
    ASSERT_TRUE(gl->beginFrame(64, 64, Qt::black));
    p.showAsSelected(true);
    prog = bind(VN);
    p.drawGeometry(prog, true, false, false);
    p.showAsSelected(false);
    p.setVisible(false);
    Plane3D q(Vec3(6, 6, 0), kZ, kX, kY, 2.0f, 1.0f, "hidden", kRed);
    q.setVisible(false);
    q.drawGeometry(prog, true, false, false);
    img = gl->grab();
    const QColor sel = QColor::fromRgbF(SceneStyle::current().selectedPlane.x(), SceneStyle::current().selectedPlane.y(),
                                         SceneStyle::current().selectedPlane.z());
    EXPECT_TRUE(shadeOf(at(img, -2, 0), sel)) << at(img, -2, 0).name().toStdString();
    EXPECT_EQ(at(img, 6, 6), QColor(0, 0, 0));
    EXPECT_EQ(q.vertices().uploads(), 0);  // a hidden plane sends nothing
}

// A half-transparent plane blends over what is behind it, and leaves depth writes
// as they were for the opaque drawing that follows.
TEST_P(PlaneDraw, TransparentPlaneBlendsAndRestoresDepthWrites)
{
    VD_REQUIRE_CONTEXT(*gl);
    // The shade of the opaque plane first.
    ASSERT_TRUE(gl->beginFrame(64, 64, QColor(0, 0, 255)));
    Plane3D p(Vec3(0, 0, 0), kZ, kX, kY, 5.0f, 1.0f, "glass", kRed);
    QOpenGLShaderProgram* prog = bind(VN);
    p.drawGeometry(prog, true, false, false);
    const QColor solid = at(gl->grab(), 0, 0);
    ASSERT_TRUE(shadeOf(solid, Qt::red));

    ASSERT_TRUE(gl->beginFrame(64, 64, QColor(0, 0, 255)));
    p.setOpacity(0.5f);
    prog = bind(VN);
    p.drawGeometry(prog, true, false, false);
    EXPECT_EQ(error(), GLenum(GL_NO_ERROR));
    QOpenGLFunctions* f = gl->context()->functions();
    GLboolean depthWrites = GL_FALSE;
    f->glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites, GLboolean(GL_TRUE));
    EXPECT_FALSE(f->glIsEnabled(GL_BLEND));
    EXPECT_FALSE(f->glIsEnabled(GL_CULL_FACE));

    const QImage img = gl->grab();
    // Blended once: each of the two culled draws keeps one face.
    // The framebuffer keeps the blended alpha too: compare the stored
    // (premultiplied) channels.
    const QRgb c = img.pixel(32, 32);
    EXPECT_EQ(img.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_NEAR(qRed(c), solid.red() / 2, 2);
    EXPECT_EQ(qGreen(c), 0);
    EXPECT_NEAR(qBlue(c), 127, 2);
    EXPECT_EQ(at(img, 8, 8), QColor(0, 0, 255));
}

// Outline in the grid colour (selection: the curve selection colour), grid lines
// across the square, a texture on the fill.
TEST_P(PlaneDraw, OutlineGridAndTexture)
{
    VD_REQUIRE_CONTEXT(*gl);
    ASSERT_TRUE(gl->beginFrame(64, 64, Qt::black));
    Plane3D p(Vec3(0, 0, 0), kZ, kX, kY, 5.0f, 1.0f, "lines", kRed);
    p.setGridUniformColor(QColor(0, 255, 0));
    QOpenGLShaderProgram* prog = bind(Lines);
    ASSERT_NE(prog, nullptr);
    p.drawGeometry(prog, false, false, false);
    EXPECT_EQ(error(), GLenum(GL_NO_ERROR));
    QImage img = gl->grab();
    EXPECT_TRUE(near(img, 5, 0, QColor(0, 255, 0)));
    EXPECT_TRUE(near(img, 0, -5, QColor(0, 255, 0)));
    EXPECT_EQ(at(img, 2.5f, 2.5f), QColor(0, 0, 0));  // outline only

    ASSERT_TRUE(gl->beginFrame(64, 64, Qt::black));
    p.showAsSelected(true);
    p.enableGrid(true, 2.5f);
    prog = bind(Lines);
    p.drawGeometry(prog, false, false, true);
    EXPECT_EQ(error(), GLenum(GL_NO_ERROR));
    img = gl->grab();
    const QColor sel = QColor::fromRgbF(SceneStyle::current().selectedCurve.x(), SceneStyle::current().selectedCurve.y(),
                                         SceneStyle::current().selectedCurve.z());
    EXPECT_TRUE(near(img, -5, 2, sel));
    EXPECT_TRUE(near(img, 2.5f, 3.2f, sel));  // grid line x = 2.5
    EXPECT_TRUE(near(img, 0, -3.7f, sel));    // centre line
    EXPECT_EQ(at(img, 8, 8), QColor(0, 0, 0));

    // Texture: the image's top row at the square's top edge.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage tex(2, 2, QImage::Format_RGB32);
    tex.setPixelColor(0, 0, Qt::yellow);
    tex.setPixelColor(1, 0, Qt::yellow);
    tex.setPixelColor(0, 1, Qt::cyan);
    tex.setPixelColor(1, 1, Qt::cyan);
    ASSERT_TRUE(tex.save(dir.filePath("t.png")));
    // Its corners run counter-clockwise on the screen (x axis to the left): seen
    // from its front, which shows the texture.
    Plane3D t(Vec3(0, 0, 0), -kZ, -kX, kY, 8.0f, 1.0f, "tex", kRed);
    t.setTexture(dir.filePath("t.png"));
    ASSERT_TRUE(gl->beginFrame(64, 64, Qt::black));
    prog = bind(VNT);
    ASSERT_NE(prog, nullptr);
    t.drawGeometry(prog, true, false, false);
    EXPECT_EQ(error(), GLenum(GL_NO_ERROR));
    img = gl->grab();
    EXPECT_TRUE(shadeOf(at(img, 0, 6), Qt::yellow)) << at(img, 0, 6).name().toStdString();
    EXPECT_TRUE(shadeOf(at(img, 0, -6), Qt::cyan)) << at(img, 0, -6).name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Profiles, PlaneDraw, testing::Values(GLProfile::Core33, GLProfile::Compat21), glProfileName);
