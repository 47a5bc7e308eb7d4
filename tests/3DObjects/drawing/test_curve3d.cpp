#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <algorithm>
#include <memory>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Curve3D.h"
#include "GLTestContext.h"
#include "SceneDrawTest.h"
#include "SceneObjects.h"
#include "SceneStyle.h"
#include "glwidget.h"

using Vec3 = Curve3D::Vec3;

namespace {

const float kBlue[3] = {0, 0, 1};

using scenetest::expectVec;

std::vector<Vec3> square()
{
    return {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0)};
}

// A dense flat spiral: enough points that a scan of every point would show; its
// turns lie about 3.1 apart, its points at most 0.1.
std::vector<Vec3> spiral(int n)
{
    std::vector<Vec3> pts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float a = 0.001f * float(i), r = 1.0f + 0.0005f * float(i);
        pts[size_t(i)] = Vec3(r * std::cos(a), r * std::sin(a), 0.0f);
    }
    return pts;
}

}  // namespace

// A closed curve repeats its first point; the vertex array follows the points.
TEST(Curve3D, ClosedCurveRepeatsItsFirstPoint)
{
    Curve3D c(square(), kBlue, "sq", true);
    ASSERT_EQ(c.getPointsCount(), 5);
    EXPECT_EQ(c.getPointById(4), Vec3(0, 0, 0));
    EXPECT_TRUE(c.isClosed());
    EXPECT_FALSE(c.hasColors());
    ASSERT_EQ(c.vertices().count<float>(), 15u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Vec3(c.vertices().as<float>() + 3 * i), c.getPointById(i));

    Curve3D open(square(), kBlue, "open", false);
    EXPECT_EQ(open.getPointsCount(), 4);
    EXPECT_FALSE(open.isClosed());

    std::vector<Vec3> none;
    Curve3D empty(none, kBlue, "none", true);
    EXPECT_EQ(empty.getPointsCount(), 0);
    EXPECT_TRUE(empty.isClosed());  // built closed
    Curve3D emptyOpen(none, kBlue, "none", false);
    EXPECT_FALSE(emptyOpen.isClosed());
}

// An open curve counts as closed when its ends are closer than sqrt(0.001).
TEST(Curve3D, NearlyMeetingEndsCountAsClosed)
{
    for (auto [gap, closed] : {std::pair{0.03f, true}, std::pair{0.04f, false}, std::pair{0.0f, true}}) {
        SCOPED_TRACE(gap);
        std::vector<Vec3> pts = {Vec3(0, 0, 0), Vec3(5, 0, 0), Vec3(5, 5, 0), Vec3(0, gap, 0)};
        Curve3D c(pts, kBlue, "c", false);
        EXPECT_EQ(c.isClosed(), closed);
    }
    Curve3D single(std::vector<Vec3>{Vec3(1, 1, 1)}, kBlue, "one", false);
    EXPECT_TRUE(single.isClosed());  // one point meets itself
}

// Per-point colours need one colour per point; they ride in the vertex array.
TEST(Curve3D, PerPointColoursOnlyWithOneColourPerPoint)
{
    const std::vector<Vec3> colours = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(1, 1, 0)};
    Curve3D c(square(), colours, kBlue, "col", false);
    ASSERT_TRUE(c.hasColors());
    ASSERT_EQ(c.vertices().count<float>(), 24u);
    for (int i = 0; i < 4; ++i) {
        const float* r = c.vertices().as<float>() + 6 * i;
        EXPECT_EQ(Vec3(r), square()[size_t(i)]);
        EXPECT_EQ(Vec3(r + 3), colours[size_t(i)]);
        EXPECT_EQ(c.getPointColorById(i), colours[size_t(i)]);
    }
    EXPECT_EQ(c.getPointColorById(4), Vec3(0, 0, 0));
    EXPECT_EQ(c.getPointColorById(-1), Vec3(0, 0, 0));

    // Three colours for four points: drawn in the uniform colour.
    Curve3D few(square(), std::vector<Vec3>(colours.begin(), colours.end() - 1), kBlue, "few", false);
    EXPECT_FALSE(few.hasColors());
    EXPECT_EQ(few.vertices().count<float>(), 12u);
    EXPECT_EQ(few.getPointColorById(0), Vec3(0, 0, 0));

    // A closed coloured curve: the repeated point repeats the first colour.
    Curve3D loop(square(), colours, kBlue, "loop", true);
    ASSERT_TRUE(loop.hasColors());
    ASSERT_EQ(loop.vertices().count<float>(), 30u);
    EXPECT_EQ(Vec3(loop.vertices().as<float>() + 6 * 4 + 3), colours[0]);

    // Reversing keeps each colour with its point.
    loop.invert();
    EXPECT_EQ(loop.getPointById(1), Vec3(0, 1, 0));
    EXPECT_EQ(loop.getPointColorById(1), colours[3]);
    EXPECT_EQ(Vec3(loop.vertices().as<float>() + 6 * 1 + 3), colours[3]);

    // New points of another count drop colours that no longer match.
    loop.setTessellation({Vec3(0, 0, 0), Vec3(2, 0, 0)});
    EXPECT_FALSE(loop.hasColors());
    EXPECT_EQ(loop.vertices().count<float>(), 6u);
}

TEST(Curve3D, UniformColourRoundTrip)
{
    const float c[3] = {0.5f, 0.25f, 1.0f};
    Curve3D curve(square(), c, "u", false);
    EXPECT_EQ(curve.getUniformColor(), QColor(127, 63, 255));
    curve.setUniformColors(QColor(10, 20, 30));
    EXPECT_EQ(curve.getUniformColor(), QColor(10, 20, 30));
    const float bad[3] = {1.5f, 0, 0};
    EXPECT_FALSE(Curve3D(square(), bad, "bad", false).getUniformColor().isValid());
}

// Distance to the nearest segment and where the point lies along it.
TEST(Curve3D, NearestSegmentDistance)
{
    Curve3D c({Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(10, 10, 0)}, kBlue, "seg", false);
    struct Case {
        Vec3 p;
        float d;
        int segment, where;
    };
    const Case cases[] = {
        {Vec3(4, 3, 0), 3.0f, 0, 0},                    // beside the first segment
        {Vec3(-3, 4, 0), 5.0f, 0, -1},                  // before the start
        {Vec3(13, 14, 0), 5.0f, 1, 1},                  // beyond the end of the last one
        {Vec3(12, 5, 0), 2.0f, 1, 0},                   // beside the second
        {Vec3(9, 6, 0), 1.0f, 1, 0},                    // inside the corner: nearer the second
        {Vec3(5, 0, 0), 0.0f, 0, 0},                    // on the curve
        {Vec3(11, -1, 0), std::sqrt(2.0f), 0, 1},       // past the corner: first one wins the tie
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.p[0] << "," << k.p[1]);
        int segment = 99, where = 99;
        EXPECT_NEAR(c.minDistFromPoint(k.p, segment, where), k.d, 1e-5f);
        EXPECT_EQ(segment, k.segment);
        EXPECT_EQ(where, k.where);
    }

    Curve3D single(std::vector<Vec3>{Vec3(1, 2, 3)}, kBlue, "one", false);
    int segment = 5, where = 5;
    EXPECT_EQ(single.minDistFromPoint(Vec3(0, 0, 0), segment, where), std::numeric_limits<float>::infinity());
    EXPECT_EQ(segment, -1);
    EXPECT_EQ(where, 0);

    int w = 7;
    EXPECT_NEAR(pointSegmentDistance(Vec3(0, 2, 0), Vec3(-1, 0, 0), Vec3(1, 0, 0), w), 2.0f, 1e-6f);
    EXPECT_EQ(w, 0);
}

// Nearest points and ray picks go through the tree, within their bounds.
TEST(Curve3D, NearestPointAndRayPickWithinBounds)
{
    const std::vector<Vec3> pts = spiral(200000);
    Curve3D c(pts, kBlue, "spiral", false);

    const int target = 123456;
    const Vec3 t = pts[target];
    const Vec3 q = t + Vec3(0, 0, 0.01f);
    EXPECT_EQ(c.getNearestPointId(q, 0.01f), target);
    EXPECT_EQ(c.getNearestPoint(q, 0.01f), t);
    const Vec3 far = t + Vec3(0, 0, 5);
    EXPECT_EQ(c.getNearestPointId(far, 1.0f), -1);
    EXPECT_EQ(c.getNearestPoint(far, 1.0f), Vec3(0, 0, 0));
    EXPECT_EQ(c.getNearestPointId(far, 26.0f), target);

    // A ray along -z beside the target point, within and beyond the tolerance.
    float o[3] = {t[0] + 0.01f, t[1], 500.0f}, d[3] = {0, 0, -1};
    Vec3 out(-1, -1, -1);
    ASSERT_TRUE(c.IntersectWithRay(o, d, 0.02f, out));
    EXPECT_EQ(out, t);
    // Halfway between two turns, nothing is near.
    const Vec3 between = t * (1.0f + 1.5f / len(t));
    float o2[3] = {between[0], between[1], 500.0f};
    out = Vec3(-1, -1, -1);
    EXPECT_FALSE(c.IntersectWithRay(o2, d, 0.02f, out));
    EXPECT_EQ(out, Vec3(-1, -1, -1));  // a miss leaves out alone
    EXPECT_FALSE(c.IntersectWithRay(o2, d, 1.0f, out));
    EXPECT_TRUE(c.IntersectWithRay(o2, d, 1.6f, out));
    // No tolerance, no hit (not the tree's whole extent).
    EXPECT_FALSE(c.IntersectWithRay(o, d, 0.0f, out));
    float zero[3] = {0, 0, 0};
    EXPECT_FALSE(c.IntersectWithRay(o, zero, 0.02f, out));
}

TEST(Curve3D, RayPickMissesBesideASmallCurve)
{
    Curve3D c(square(), kBlue, "sq", false);
    float o[3] = {0.5f, 0.5f, 10.0f}, d[3] = {0, 0, -1};
    Vec3 out(7, 7, 7);
    EXPECT_FALSE(c.IntersectWithRay(o, d, 0.1f, out));
    EXPECT_EQ(out, Vec3(7, 7, 7));
    float o2[3] = {1.05f, 1.0f, 10.0f};
    ASSERT_TRUE(c.IntersectWithRay(o2, d, 0.1f, out));
    EXPECT_EQ(out, Vec3(1, 1, 0));
    // Tilted ray: distance to the line, not to the ray origin.
    float o3[3] = {-5.0f, 0.0f, 5.0f}, d3[3] = {1, 0, -1};
    ASSERT_TRUE(c.IntersectWithRay(o3, d3, 0.1f, out));
    EXPECT_EQ(out, Vec3(0, 0, 0));
}

// The index of a point from the address the tree hands out; foreign addresses
// give -1.
TEST(Curve3D, VertexIndexFromTreeAddresses)
{
    Curve3D c(square(), kBlue, "sq", false);
    const float p[3] = {0.9f, 1.1f, 0.0f};
    const float* hit = c.getKDtree()->closest_to_pt(p);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(c.vertexIndex(hit), 2);
    EXPECT_EQ(c.vertexIndex(p), -1);
    EXPECT_EQ(c.vertexIndex(nullptr), -1);
    EXPECT_EQ(c.getPointById(-1), Vec3(0, 0, 0));
    EXPECT_EQ(c.getPointById(4), Vec3(0, 0, 0));
}

TEST(Curve3D, TessellationRefinesAndReplaces)
{
    Curve3D c({Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(2, 4, 0)}, kBlue, "t", false);
    const std::vector<Vec3> fine = c.getTessellation(true);
    const std::vector<Vec3> expected = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(2, 2, 0), Vec3(2, 4, 0)};
    EXPECT_EQ(fine, expected);
    EXPECT_EQ(c.getTessellation(false).size(), 3u);
    std::vector<Vec3> none;
    EXPECT_TRUE(Curve3D(none, kBlue, "e", false).getTessellation(true).empty());

    // Replacing the points refreshes the tree, the box and the vertex array.
    Vec3 mn(1e9f, 1e9f, 1e9f), mx(-1e9f, -1e9f, -1e9f);
    c.updateBBox(mn, mx);
    c.setTessellation(fine);
    EXPECT_EQ(c.getPointsCount(), 5);
    EXPECT_EQ(c.getNearestPointId(Vec3(2, 2.1f, 0), 0.1f), 3);
    EXPECT_EQ(c.vertices().count<float>(), 15u);
    c.setTessellation({Vec3(-1, -1, -1), Vec3(5, 5, 5)});
    mn = Vec3(1e9f, 1e9f, 1e9f);
    mx = Vec3(-1e9f, -1e9f, -1e9f);
    c.updateBBox(mn, mx);
    EXPECT_EQ(mn, Vec3(-1, -1, -1));
    EXPECT_EQ(mx, Vec3(5, 5, 5));

    c.invert();
    EXPECT_EQ(c.getPointById(0), Vec3(5, 5, 5));
    EXPECT_EQ(c.getNearestPointId(Vec3(5, 5, 5), 0.1f), 0);
    EXPECT_EQ(Vec3(c.vertices().as<float>()), Vec3(5, 5, 5));
}

// Transforms move every point; the tree and the box follow unless the tree is
// kept on purpose.
TEST(Curve3D, TransformMovesPointsTreeAndBox)
{
    Curve3D c(square(), kBlue, "sq", false);
    Vec3 mn(1e9f, 1e9f, 1e9f), mx(-1e9f, -1e9f, -1e9f);
    c.updateBBox(mn, mx);
    EXPECT_EQ(mx, Vec3(1, 1, 0));

    c.applyTransform(meshkernel::xform::translation(10.0, 0.0, 0.0) * meshkernel::xform::scaling(2.0));
    expectVec(c.getPointById(2), Vec3(12, 2, 0));
    EXPECT_EQ(c.getNearestPointId(Vec3(12, 2, 0), 0.01f), 2);
    expectVec(Vec3(c.vertices().as<float>() + 6), Vec3(12, 2, 0));
    mn = Vec3(1e9f, 1e9f, 1e9f);
    mx = Vec3(-1e9f, -1e9f, -1e9f);
    c.updateBBox(mn, mx);
    expectVec(mn, Vec3(10, 0, 0));
    expectVec(mx, Vec3(12, 2, 0));

    // Projective divide.
    meshkernel::xform proj;
    proj[15] = 2.0;
    c.applyTransform(proj, true);
    expectVec(c.getPointById(2), Vec3(6, 1, 0));
    c.rebuilKDtree();
    EXPECT_EQ(c.getNearestPointId(Vec3(6, 1, 0), 0.01f), 2);
}

// The box merges into the caller's; the view radius covers visible curves only.
TEST(Curve3D, BoundingBoxAndViewRadius)
{
    Curve3D c({Vec3(1, 2, 3), Vec3(-1, 4, 0)}, kBlue, "b", false);
    Vec3 mn(0, 0, 0), mx(0, 3, 0);
    c.updateBBox(mn, mx);
    EXPECT_EQ(mn, Vec3(-1, 0, 0));
    EXPECT_EQ(mx, Vec3(1, 4, 3));

    float r = 1.0f;
    c.updateViewRadius(Vec3(0, 3, 1.5f), r);
    EXPECT_NEAR(r, std::sqrt(4.0f + 4.0f + 9.0f) / 2, 1e-5f);
    float big = 100.0f;
    c.updateViewRadius(Vec3(0, 0, 0), big);
    EXPECT_EQ(big, 100.0f);

    c.setVisible(false);
    float hidden = 0.5f;
    c.updateViewRadius(Vec3(50, 0, 0), hidden);
    EXPECT_EQ(hidden, 0.5f);

    std::vector<Vec3> none;
    Curve3D empty(none, kBlue, "e", false);
    Vec3 a(1, 1, 1), b(2, 2, 2);
    empty.updateBBox(a, b);
    EXPECT_EQ(a, Vec3(1, 1, 1));
    EXPECT_EQ(b, Vec3(2, 2, 2));
    float er = 3.0f;
    empty.updateViewRadius(Vec3(0, 0, 0), er);
    EXPECT_EQ(er, 3.0f);
}

TEST(Curve3D, ReferenceCountKeepsSharedCurves)
{
    auto* c = new Curve3D(square(), kBlue, "shared", false);
    EXPECT_EQ(c->sharePointer(), c);
    c->sharePointer();
    c->freeSharedPointer();
    c->freeSharedPointer();
    EXPECT_EQ(c->getReferenceCount(), 0);
    EXPECT_EQ(c->getPointsCount(), 4);  // still alive
    c->freeSharedPointer();             // the owner deletes it (a memory checker sees a double free or a leak)
}

// ------------------------------------------------------------------ drawing

using CurveDraw = scenetest::SquareFrameTest;

// A curve draws along its points in its colour, the selection colour, or its
// per-point colours; both passes run without GL errors in either profile.
TEST_P(CurveDraw, LineStripInItsColours)
{
    VD_REQUIRE_CONTEXT(*gl);
    const float red[3] = {1, 0, 0};
    Curve3D c({Vec3(-8, -8, 0), Vec3(8, -8, 0), Vec3(8, 8, 0)}, red, "c", false);
    ASSERT_TRUE(gl->beginFrame(64, 64, Qt::black));
    QOpenGLShaderProgram* prog = bind(Lines);
    ASSERT_NE(prog, nullptr);
    c.drawGeometry(prog, false);
    EXPECT_EQ(error(), GLenum(GL_NO_ERROR));
    QImage img = gl->grab();
    EXPECT_TRUE(near(img, 0, -8, QColor(255, 0, 0)));
    EXPECT_TRUE(near(img, 8, 0, QColor(255, 0, 0)));
    EXPECT_EQ(at(img, 0, 0), QColor(0, 0, 0));
    EXPECT_EQ(at(img, -8, 8), QColor(0, 0, 0));  // not closed

    ASSERT_TRUE(gl->beginFrame(64, 64, Qt::black));
    c.showAsSelected(true);
    prog = bind(Lines);
    c.drawGeometry(prog, true);
    EXPECT_EQ(error(), GLenum(GL_NO_ERROR));
    img = gl->grab();
    // The hidden pass draws the selection colour muted.
    const QVector3D selVec = SceneStyle::current().selectedCurve;
    const QColor sel = QColor::fromRgbF(selVec.x(), selVec.y(), selVec.z());
    const QVector3D mutedVec = Curve3D::hiddenColor(selVec);
    EXPECT_TRUE(near(img, 0, -8, QColor::fromRgbF(mutedVec.x(), mutedVec.y(), mutedVec.z())));
    EXPECT_FALSE(near(img, 0, -8, sel));
    EXPECT_FALSE(near(img, 0, -8, QColor(255, 0, 0)));

    // Per-point colours win over the uniform colour, selected or not.
    const std::vector<Vec3> cyan(3, Vec3(0, 1, 1));
    Curve3D coloured({Vec3(-8, 5, 0), Vec3(0, 5, 0), Vec3(8, 5, 0)}, cyan, red, "col", false);
    coloured.showAsSelected(true);
    ASSERT_TRUE(gl->beginFrame(64, 64, Qt::black));
    prog = bind(LinesC);
    ASSERT_NE(prog, nullptr);
    coloured.drawGeometry(prog, false);
    EXPECT_EQ(error(), GLenum(GL_NO_ERROR));
    img = gl->grab();
    EXPECT_TRUE(near(img, -4, 5, QColor(0, 255, 255)));
    EXPECT_TRUE(near(img, 4, 5, QColor(0, 255, 255)));

    // A hidden curve draws nothing.
    ASSERT_TRUE(gl->beginFrame(64, 64, Qt::black));
    c.setVisible(false);
    prog = bind(Lines);
    c.drawGeometry(prog, false);
    EXPECT_FALSE(near(gl->grab(), 0, -8, sel));
}

INSTANTIATE_TEST_SUITE_P(Profiles, CurveDraw, testing::Values(GLProfile::Core33, GLProfile::Compat21), glProfileName);
