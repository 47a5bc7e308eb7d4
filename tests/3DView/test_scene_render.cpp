// The scene's background pass drawn for real into an offscreen framebuffer, in
// both OpenGL profiles: background, opaque, transparent and hidden shells, the
// far-to-near order of transparent shells, and the hidden-line pass.
#include <QColor>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Axis3D.h"
#include "Curve3D.h"
#include "Handler3D.h"
#include "Marker3D.h"
#include "Plane3D.h"
#include "GLTestContext.h"
#include "Object3D.h"
#include "SceneDrawTest.h"
#include "TestMeshes.h"
#include "customopenglscene.h"
#include "glwidget.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

constexpr int W = 160;
constexpr int H = 120;

// Exposes the frame to the tests.
class RenderScene : public CustomOpenGLScene {
public:
    using CustomOpenGLScene::CustomOpenGLScene;
    void frame() { drawBackground(nullptr, QRectF()); }
};

// Cube of side 2 centred on c.
Mesh* cubeAt(point c)
{
    Mesh* m = testmesh::cube();
    for (point& p : m->vertices) p = point(p[0] * 2 - 1 + c[0], p[1] * 2 - 1 + c[1], p[2] * 2 - 1 + c[2]);
    return m;
}

// Flat square of side 2 centred on (0, 0, z), facing +Z.
Mesh* squareAt(float z)
{
    Mesh* m = testmesh::grid(1);
    for (point& p : m->vertices) p = point(p[0] * 2 - 1, p[1] * 2 - 1, z);
    return m;
}

bool near(QRgb c, int r, int g, int b, int tol = 3)
{
    return std::abs(qRed(c) - r) <= tol && std::abs(qGreen(c) - g) <= tol && std::abs(qBlue(c) - b) <= tol;
}

std::string rgb(QRgb c)
{
    return "(" + std::to_string(qRed(c)) + ", " + std::to_string(qGreen(c)) + ", " + std::to_string(qBlue(c)) + ")";
}

class SceneRender : public scenetest::SceneDrawTest {
protected:
    SceneRender() : SceneDrawTest(scenetest::WidgetSetUp::ProgramsAndShapes) {}
    void SetUp() override
    {
        SceneDrawTest::SetUp();
        if (!gl->ok()) return;
        scene = std::make_unique<RenderScene>(widget.get());
        scene->resize(W, H);
    }
    void releaseGL() override { scene.reset(); }
    // Front view fitted on the visible objects, one frame over a blue clear colour.
    QImage draw()
    {
        scene->fitAllView(true);
        EXPECT_TRUE(gl->beginFrame(W, H, Qt::blue));
        scene->frame();
        return gl->grab();
    }

    std::unique_ptr<RenderScene> scene;
};

TEST_P(SceneRender, EmptySceneShowsOnlyTheBackgroundAndLeavesDepthTestOff)
{
    VD_REQUIRE_CONTEXT(*gl);
    const QImage img = draw();
    for (QPoint p : {QPoint(0, 0), QPoint(W - 1, 0), QPoint(0, H - 1), QPoint(W - 1, H - 1), QPoint(W / 2, H / 2)})
        EXPECT_TRUE(near(img.pixel(p), 241, 241, 241)) << p.x() << "," << p.y() << " " << rgb(img.pixel(p));

    QOpenGLFunctions* f = QOpenGLContext::currentContext()->functions();
    EXPECT_FALSE(f->glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(f->glGetError(), GLenum(GL_NO_ERROR));

    // The background colours are the scene's.
    scene->setBackgroundColorUpper(QColor(0, 0, 0));
    scene->setBackgroundColorLower(QColor(255, 255, 255));
    const QImage gradient = draw();
    EXPECT_LT(qRed(gradient.pixel(W / 2, 1)), 10);
    EXPECT_GT(qRed(gradient.pixel(W / 2, H - 2)), 245);
}

TEST_P(SceneRender, OpaqueShellIsDrawnInTheMiddleOverTheBackground)
{
    VD_REQUIRE_CONTEXT(*gl);
    scene->setObjectExtended(cubeAt(point(0, 0, 0)), "red", "", false, 1.0f, 0.0f, 0.0f, false);
    const QImage img = draw();
    EXPECT_TRUE(near(img.pixel(W / 2, H / 2), 255, 0, 0, 10)) << rgb(img.pixel(W / 2, H / 2));
    EXPECT_TRUE(near(img.pixel(2, 2), 241, 241, 241)) << rgb(img.pixel(2, 2));
    EXPECT_TRUE(near(img.pixel(W - 3, H - 3), 241, 241, 241)) << rgb(img.pixel(W - 3, H - 3));
    EXPECT_EQ(QOpenGLContext::currentContext()->functions()->glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(SceneRender, TransparentShellBlendsAndHiddenShellIsNotDrawn)
{
    VD_REQUIRE_CONTEXT(*gl);
    Object3D* shell = scene->setObjectExtended(cubeAt(point(0, 0, 0)), "red", "", false, 1.0f, 0.0f, 0.0f, false);
    shell->setOpacity(0.5f);
    QImage img = draw();
    const QRgb c = img.pixel(W / 2, H / 2);
    EXPECT_GT(qRed(c), 235) << rgb(c);
    EXPECT_GT(qGreen(c), 30) << rgb(c);   // some of the background shows through ...
    EXPECT_LT(qGreen(c), 200) << rgb(c);  // ... and some of the shell covers it
    EXPECT_NEAR(qGreen(c), qBlue(c), 3) << rgb(c);

    shell->setOpacity(1.0f);
    shell->setVisible(false);
    img = draw();
    EXPECT_TRUE(near(img.pixel(W / 2, H / 2), 241, 241, 241)) << rgb(img.pixel(W / 2, H / 2));
}

TEST_P(SceneRender, TransparentShellsAreDrawnFromTheFarthestToTheNearest)
{
    VD_REQUIRE_CONTEXT(*gl);
    // Listed near first: only the depth sort puts the far one first.
    Object3D* nearGreen = scene->setObjectExtended(squareAt(10.0f), "near", "", false, 0.0f, 1.0f, 0.0f, false);
    Object3D* farRed = scene->setObjectExtended(squareAt(-10.0f), "far", "", false, 1.0f, 0.0f, 0.0f, false);
    nearGreen->setOpacity(0.5f);
    farRed->setOpacity(0.5f);
    const QImage img = draw();
    const QRgb c = img.pixel(W / 2, H / 2);
    // The near green square lies over the far red one: about (124, 188, 60).
    EXPECT_GT(qGreen(c), qRed(c) + 30) << rgb(c);
    EXPECT_GT(qRed(c), 60) << rgb(c);  // the red one is there underneath
}

TEST_P(SceneRender, AlwaysVisibleAxisShowsDashedBehindAShell)
{
    VD_REQUIRE_CONTEXT(*gl);
    scene->setObjectExtended(cubeAt(point(0, 0, 0)), "red", "", false, 1.0f, 0.0f, 0.0f, false);
    const float from[3] = {-0.8f, 0.05f, -3.0f}, to[3] = {0.8f, 0.05f, -3.0f};
    Axis3D* axis = scene->setAxis(from, to, QColor(0, 0, 255), 1, "behind");

    // Pixels of the middle rows that are not the shell's red.
    auto countOther = [](const QImage& img) {
        int n = 0;
        for (int y = H / 2 - 3; y <= H / 2 + 3; ++y)
            for (int x = W / 2 - 20; x <= W / 2 + 20; ++x)
                if (!near(img.pixel(x, y), 255, 0, 0, 20)) ++n;
        return n;
    };

    EXPECT_EQ(countOther(draw()), 0);  // covered by the shell

    axis->setAlwaysVisible(true);
    const int shown = countOther(draw());
    EXPECT_GT(shown, 5);
    EXPECT_LT(shown, 41);  // dashed: gaps along the line
}

TEST_P(SceneRender, AlwaysVisibleCurveShowsEvenDashesBehindAShell)
{
    VD_REQUIRE_CONTEXT(*gl);
    // A wide red box, and behind it a polyline of short segments, as a curve on a scan is.
    Mesh* box = testmesh::cube();
    for (point& p : box->vertices) p = point(p[0] * 8 - 4, p[1] * 2 - 1, p[2] * 2 - 1);
    scene->setObjectExtended(box, "red", "", false, 1.0f, 0.0f, 0.0f, false);
    std::vector<point> points;
    for (int i = 0; i <= 450; ++i) points.emplace_back(-4.5f + 0.02f * float(i), 0.05f, -3.0f);
    Curve3D* curve = scene->setCurve(points, QColor(0, 0, 255), "behind", false);
    ASSERT_NE(curve, nullptr);
    curve->setAlwaysVisible(true);
    const QImage img = draw();

    // Columns of the middle rows where the curve shows through the shell's red.
    std::vector<bool> shown;
    for (int x = 0; x < W; ++x) {
        if (!near(img.pixel(x, H / 2 - 6), 255, 0, 0, 20)) continue;  // outside the shell
        bool any = false;
        for (int y = H / 2 - 3; y <= H / 2 + 3; ++y) any = any || !near(img.pixel(x, y), 255, 0, 0, 20);
        shown.push_back(any);
    }
    ASSERT_GT(shown.size(), 40u);
    // Runs of equal columns; the first and the last are cut by the shell's sides.
    std::vector<std::pair<bool, int>> runs;
    for (bool on : shown) {
        if (runs.empty() || runs.back().first != on) runs.emplace_back(on, 0);
        ++runs.back().second;
    }
    ASSERT_GE(runs.size(), 3u) << "no dashes";
    for (size_t r = 1; r + 1 < runs.size(); ++r)
        EXPECT_NEAR(runs[r].second, 16, 2) << "run " << r << (runs[r].first ? " drawn" : " gap");
}

// A border on a steep surface, as a scan's rim is seen from most sides, and the
// same border behind the surface: the first is drawn whole in its colour (no
// stretch lost to the surface it lies on, no dash of the hidden pass over it),
// the second as muted dashes, and nothing else of the curve's colours appears.
TEST_P(SceneRender, BorderOnASteepSurfaceIsWholeAndTheOneBehindIsMuted)
{
    VD_REQUIRE_CONTEXT(*gl);
    // A red square of side 3 tilted 75 degrees away from the viewer about X.
    const float tilt = 75.0f * float(M_PI) / 180.0f;
    const point along(1, 0, 0), up(0, std::cos(tilt), -std::sin(tilt));
    Mesh* square = testmesh::grid(8);
    for (point& p : square->vertices) p = (p[0] * 3 / 8 - 1.5f) * along + (p[1] * 3 / 8 - 1.5f) * up;
    scene->setObjectExtended(square, "red", "", false, 1.0f, 0.0f, 0.0f, false);
    // Polylines of short segments: a loop on the square, and a line across the
    // middle of the loop a unit behind the square, which covers it.
    std::vector<point> onSurface, behind;
    for (int i = 0; i <= 400; ++i) {
        const float a = 2.0f * float(M_PI) * float(i) / 400.0f;
        onSurface.push_back(1.1f * std::cos(a) * along + 1.1f * std::sin(a) * up);
    }
    for (int i = 0; i <= 200; ++i) behind.emplace_back(-0.6f + 0.006f * float(i), 0.0f, -1.0f);
    for (const auto& [points, name] : {std::pair{onSurface, "on"}, std::pair{behind, "behind"}}) {
        Curve3D* curve = scene->setCurve(points, QColor(0, 255, 0), name, false);
        ASSERT_NE(curve, nullptr);
        curve->setAlwaysVisible(true);
    }
    const QImage img = draw();
    scene->updateViewMatrices();

    const QVector3D muted = Curve3D::hiddenColor(QVector3D(0, 1, 0)) * 255.0f;
    auto isShown = [](QRgb c) { return qGreen(c) > 200 && qRed(c) < 60 && qBlue(c) < 60; };
    auto isMuted = [&muted](QRgb c) { return near(c, int(muted.x()), int(muted.y()), int(muted.z()), 25); };
    // The pixels within three of a curve's projection (the older profile draws
    // the visible line three wide).
    auto band = [&](const std::vector<point>& points) {
        std::vector<bool> in(size_t(W * H), false);
        for (size_t i = 0; i + 1 < points.size(); ++i)
            for (int k = 0; k <= 8; ++k) {
                const point s = scene->getVPPoint(points[i] + (points[i + 1] - points[i]) * (float(k) / 8.0f));
                for (int dy = -3; dy <= 3; ++dy)
                    for (int dx = -3; dx <= 3; ++dx) {
                        const int x = int(s[0]) + dx, y = int(s[1]) + dy;
                        if (x >= 0 && y >= 0 && x < W && y < H) in[size_t(y * W + x)] = true;
                    }
            }
        return in;
    };
    const std::vector<bool> front = band(onSurface), back = band(behind);
    int shownFront = 0, mutedFront = 0, shownBack = 0, mutedBack = 0, stray = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const QRgb c = img.pixel(x, y);
            const bool shown = isShown(c), dim = isMuted(c);
            const size_t i = size_t(y * W + x);
            if (front[i]) {
                shownFront += shown;
                mutedFront += dim;
            } else if (back[i]) {
                shownBack += shown;
                mutedBack += dim;
            } else if (shown || dim) {
                ++stray;
            }
        }
    EXPECT_GT(shownFront, 80);
    // Whole: every point of the visible border has its colour on a pixel next to it.
    int uncovered = 0;
    for (const point& p : onSurface) {
        const point s = scene->getVPPoint(p);
        bool any = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = int(s[0]) + dx, y = int(s[1]) + dy;
                any = any || (x >= 0 && y >= 0 && x < W && y < H && isShown(img.pixel(x, y)));
            }
        uncovered += !any;
    }
    EXPECT_EQ(uncovered, 0) << "stretches of the visible border lost to the surface";
    EXPECT_EQ(mutedFront, 0) << "dashes of the hidden pass over the visible border";
    EXPECT_EQ(shownBack, 0);
    EXPECT_GE(mutedBack, 10);  // dashed: drawn along part of its length
    EXPECT_EQ(stray, 0) << "strokes away from both borders";
}

TEST_P(SceneRender, PlaneFillKeepsItsColourAfterLitShells)
{
    VD_REQUIRE_CONTEXT(*gl);
    // Lit shells drawn first, one of them with colours per vertex as scans have,
    // and handles: the fill must not take over their colours or lighting.
    scene->setObjectExtended(cubeAt(point(0, 0, -6)), "grey", "", false, 0.9f, 0.9f, 0.9f, false);
    Mesh* scan = cubeAt(point(0, 0, -9));
    scan->colors.assign(scan->vertices.size(), meshkernel::Color(1.0f, 0.0f, 1.0f));
    scene->setObject(scan, "scan");
    const float at[3] = {-0.5f, 0, -4};
    scene->setHandler3D(TRNX, at, 1.0f, Qt::blue, "h_TRNX", 1.0f)->setAlwaysVisible(true);
    PlaneData data;
    data.normal = point(0, 0, 1);
    data.xAxis = point(1, 0, 0);
    data.yAxis = point(0, 1, 0);
    data.size = 2.0f;
    data.name = "XY";
    data.color = QColor(Qt::green);
    struct Case {
        float opacity;
        point normal, xAxis, yAxis;  // facing the viewer, then tilted
    };
    const float c = std::sqrt(0.5f);
    const Case cases[] = {{1.0f, point(0, 0, 1), point(1, 0, 0), point(0, 1, 0)},
                          {1.0f, point(0, -c, c), point(1, 0, 0), point(0, c, c)},
                          {0.1f, point(0, 0, 1), point(1, 0, 0), point(0, 1, 0)},
                          {0.1f, point(0, -c, c), point(1, 0, 0), point(0, c, c)}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.opacity);
        data.opacity = k.opacity;
        data.normal = k.normal;
        data.xAxis = k.xAxis;
        data.yAxis = k.yAxis;
        Plane3D* plane = scene->setPlane(&data);
        ASSERT_NE(plane, nullptr);
        const QImage img = draw();
        const QRgb px = img.pixel(W / 2, H / 2);
        // Green over the light grey background: green above red and blue.
        EXPECT_GT(qGreen(px), qRed(px) + (k.opacity < 1.0f ? 5 : 60)) << rgb(px);
        EXPECT_GT(qGreen(px), qBlue(px) + (k.opacity < 1.0f ? 5 : 60)) << rgb(px);
        scene->removePlane(plane, false);
    }
}

TEST_P(SceneRender, AFrameWithEveryKindOfObjectIssuesNoInvalidCall)
{
    VD_REQUIRE_CONTEXT(*gl);
    const float p[3] = {0, 0, 2}, q[3] = {1, 1, 2}, n[3] = {0, 0, 1};
    scene->setObject(cubeAt(point(0, 0, 0)), "opaque");
    scene->setObject(cubeAt(point(3, 0, 0)), "transparent")->setOpacity(0.4f);
    scene->setObject(cubeAt(point(-3, 0, 0)), "xray")->setXRayVisualization(true);
    scene->setObject(cubeAt(point(0, 3, 0)), "wire")->setEdgesShaded(true);
    scene->setHandler3D(TRNX, p, 1.0f, Qt::blue, "h_TRNX", 1.0f)->setAlwaysVisible(true);
    scene->setMarker(q, 0.5f, Qt::green, "marker", "text", "", 1.0f)->setAlwaysVisible(true);
    scene->setAxis(p, q, Qt::black, 3, "axis")->setAlwaysVisible(true);
    scene->setCurve({point(-2, -2, 0), point(2, -2, 0), point(2, 2, 0)}, Qt::red, "curve", false)
        ->setAlwaysVisible(true);
    scene->setCurve({point(-2, 2, 3), point(2, 2, -3)}, {point(1, 0, 0), point(0, 0, 1)}, Qt::red, "coloured", false)
        ->setAlwaysVisible(true);
    scene->setDisk(p, n, 1.0f, Qt::yellow, "disk", 0.5f);
    scene->setLabel(q, "label", "label", Qt::black, Qt::white);
    PlaneData data;
    data.normal = point(0, 0, 1);
    data.xAxis = point(1, 0, 0);
    data.yAxis = point(0, 1, 0);
    data.size = 4.0f;
    data.opacity = 1.0f;
    data.name = "opaque plane";
    data.color = Qt::gray;
    scene->setPlane(&data)->setAlwaysVisible(true);
    data.opacity = 0.3f;
    data.name = "grid plane";
    scene->setPlane(&data)->enableGrid(true, 1.0f);

    // The first frame uploads buffers and textures (texture set-up reads the GL
    // error flag itself); the second one draws only.
    draw();
    ASSERT_TRUE(gl->beginFrame(W, H, Qt::blue));
    QOpenGLFunctions* f = QOpenGLContext::currentContext()->functions();
    while (f->glGetError() != GL_NO_ERROR) {
    }
    scene->frame();
    EXPECT_EQ(f->glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_FALSE(f->glIsEnabled(GL_DEPTH_TEST));
    const QImage img = gl->grab();
    EXPECT_FALSE(near(img.pixel(W / 2, H / 2), 241, 241, 241)) << "something is drawn";
}

INSTANTIATE_TEST_SUITE_P(Profiles, SceneRender, ::testing::Values(GLProfile::Core33, GLProfile::Compat21),
                         glProfileName);

}  // namespace
