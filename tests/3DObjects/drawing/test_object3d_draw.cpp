// Drawing of scene meshes through the view's programs (real pixels in both
// profiles), and the clip and crossing planes they carry.
#include <QCoreApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "Object3D.h"
#include "SceneDrawTest.h"
#include "SceneStyle.h"
#include "glwidget.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

// Axis-aligned box around c with half size h, outward faces; the two triangles of
// the +z face are faces 2 and 3 and share the diagonal from (-h,-h) to (+h,+h).
Mesh* box(point c = point(0, 0, 0), float h = 1.0f)
{
    Mesh* m = new Mesh;
    for (int i = 0; i < 8; ++i) {
        const float x = (i == 1 || i == 2 || i == 5 || i == 6) ? h : -h;
        const float y = (i == 2 || i == 3 || i == 6 || i == 7) ? h : -h;
        const float z = i >= 4 ? h : -h;
        m->vertices.push_back(point(c[0] + x, c[1] + y, c[2] + z));
    }
    m->faces = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                {3, 7, 6}, {3, 6, 2}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};
    return m;
}

QColor rgb(const QVector3D& v) { return QColor::fromRgbF(v.x(), v.y(), v.z()); }

::testing::AssertionResult near(const QColor& got, const QColor& want, int tol = 4)
{
    if (std::abs(got.red() - want.red()) <= tol && std::abs(got.green() - want.green()) <= tol &&
        std::abs(got.blue() - want.blue()) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got.red() << "," << got.green() << "," << got.blue()
                                         << " want " << want.red() << "," << want.green() << "," << want.blue();
}

constexpr int kSize = 100;  // viewport side in pixels
constexpr float kHalf = 2.0f;  // the viewport shows [-2, 2] x [-2, 2] of the model

class DrawTest : public scenetest::SceneDrawTest {
protected:
    void releaseGL() override { objects.clear(); }

    Object3D* add(Mesh* m, QColor c = QColor(255, 0, 0))
    {
        objects.push_back(std::make_unique<Object3D>(m, "obj", "", float(c.redF()), float(c.greenF()),
                                                     float(c.blueF()), true));
        return objects.back().get();
    }

    static QMatrix4x4 defaultMvp(float half = kHalf)
    {
        QMatrix4x4 m;
        m.ortho(-half, half, -half, half, -10.0f, 10.0f);
        return m;
    }

    // Clears the frame, then draws the objects in order, each with the program of
    // its vertex format, as the scene's shell passes do.
    void frame(const QColor& clear, GLenum depthFunc = GL_LESS)
    {
        ASSERT_TRUE(gl->beginFrame(kSize, kSize, clear));
        widget->bindVertexArray();
        f()->glDepthFunc(depthFunc);
    }
    // proj is the projection, mv the model-view (the camera's rotation).
    void draw(Object3D* o, int pass, const QMatrix4x4& proj = defaultMvp(), const QMatrix4x4& mv = QMatrix4x4())
    {
        const prog_type kind = prog_type(o->getVertexFormat());
        QOpenGLShaderProgram* p = widget->bindProgram(kind, proj * mv, true, mv, mv.normalMatrix(), true, QVector3D(),
                                                      QVector3D(), 1024.0f);
        ASSERT_NE(p, nullptr);
        o->drawGeometry(p, pass);
        widget->releaseProgram(kind);
    }
    void drawWire(Object3D* o)
    {
        QOpenGLShaderProgram* p = widget->bindProgram(Lines, defaultMvp(), false, QMatrix4x4(),
                                                      QGenericMatrix<3, 3, float>(), false, QVector3D(), QVector3D(), 0.0f);
        ASSERT_NE(p, nullptr);
        o->drawGeometryWire(p);
        widget->releaseProgram(Lines);
    }
    QImage image() { return gl->grab(); }
    // Pixel at model coordinates (x, y) of the default view.
    static QColor at(const QImage& img, float x, float y, float half = kHalf)
    {
        const int px = int((x / half + 1.0f) * 0.5f * kSize);
        const int py = int((1.0f - (y / half + 1.0f) * 0.5f) * kSize);
        return raw(img, std::clamp(px, 0, kSize - 1), std::clamp(py, 0, kSize - 1));
    }
    // The framebuffer's red, green and blue as stored (blending leaves alpha below
    // 1, and the image is premultiplied: reading it as a colour would divide by it).
    static QColor raw(const QImage& img, int x, int y)
    {
        const QRgb p = img.pixel(x, y);
        return QColor(qRed(p), qGreen(p), qBlue(p));
    }
    // Depth at model coordinates (x, y); 1 where nothing was drawn.
    float depthAt(float x, float y)
    {
        const int px = int((x / kHalf + 1.0f) * 0.5f * kSize);
        const int py = int((y / kHalf + 1.0f) * 0.5f * kSize);  // GL rows start at the bottom
        float d = -1.0f;
        f()->glReadPixels(px, py, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
        EXPECT_EQ(f()->glGetError(), GLenum(GL_NO_ERROR));
        return d;
    }

    std::vector<std::unique_ptr<Object3D>> objects;
};

}  // namespace

TEST_P(DrawTest, OpaqueMeshCoversItsAreaOnly)
{
    VD_REQUIRE_CONTEXT(*gl);
    const QColor bg(20, 40, 60);
    Object3D* o = add(box());
    frame(bg);
    draw(o, 0);
    QImage img = image();
    EXPECT_TRUE(near(at(img, 0, 0), QColor(255, 0, 0)));
    EXPECT_TRUE(near(at(img, -0.8f, 0.7f), QColor(255, 0, 0)));
    EXPECT_TRUE(near(at(img, 1.5f, 1.5f), bg));
    EXPECT_TRUE(near(at(img, -1.5f, 0), bg));

    // Hidden, almost fully transparent or null program: nothing.
    struct Case {
        const char* what;
        bool visible;
        float opacity;
        bool nullProgram;
    };
    for (const Case& c : {Case{"hidden", false, 1.0f, false}, Case{"opacity 5e-5", true, 5e-5f, false},
                          Case{"no program", true, 1.0f, true}}) {
        o->visible = c.visible;
        o->opacity = c.opacity;
        frame(bg);
        if (c.nullProgram)
            o->drawGeometry(nullptr, 0);
        else
            draw(o, 0);
        EXPECT_TRUE(near(at(image(), 0, 0), bg)) << c.what;
        EXPECT_FLOAT_EQ(depthAt(0, 0), 1.0f) << c.what;
    }
    // Opacity 1e-4 still draws (it writes depth even when it barely shows).
    o->visible = true;
    o->opacity = 1e-4f;
    frame(bg);
    draw(o, 0);
    EXPECT_LT(depthAt(0, 0), 0.5f);
}

TEST_P(DrawTest, ColoursOfFrontAndBackFaces)
{
    VD_REQUIRE_CONTEXT(*gl);
    const SceneStyle& style = SceneStyle::current();
    const QColor own(0, 204, 0), altFront(10, 20, 200), altBack(200, 100, 10);
    const QColor sel = rgb(style.selectedMesh), selBack = rgb(style.selectedMeshBack);
    const QColor defBack = rgb(style.defaultMeshBack);
    struct Case {
        const char* what;
        bool selected, backDisabled, collided, alternative;
        float opacity;
        QColor front, inside;
    };
    const Case cases[] = {
        {"plain", false, false, false, false, 1.0f, own, defBack},
        {"selected", true, false, false, false, 1.0f, sel, selBack},
        {"selected, back colour off", true, true, false, false, 1.0f, sel, sel},
        {"back colour off", false, true, false, false, 1.0f, own, own},
        {"collided", false, false, true, false, 1.0f, QColor(255, 0, 0), defBack},
        {"alternative", false, false, false, true, 1.0f, altFront, altBack},
        // A transparent object shows its front colour inside.
        {"opacity 0.99", false, false, false, false, 0.99f, QColor(0, 202, 0), QColor(0, 202, 0)},
    };
    for (const Case& c : cases) {
        Object3D* o = add(box(), own);
        o->selected = c.selected;
        o->backFaceColorDisabled = c.backDisabled;
        o->collisionFlag = c.collided;
        o->opacity = c.opacity;
        if (c.alternative) o->showAlternativeColor(true, altFront, altBack);
        frame(Qt::black);
        draw(o, 0);
        EXPECT_TRUE(near(at(image(), 0.3f, -0.4f), c.front)) << c.what << " front";
        // Cut the front half away to look at the inside of the far face.
        o->setClippingPlane(0, point(0, 0, 1), point(0, 0, 0));
        o->enableClippingPlane(0, true);
        o->clipping = true;
        frame(Qt::black);
        draw(o, 0);
        EXPECT_TRUE(near(at(image(), 0.3f, -0.4f), c.inside)) << c.what << " inside";
    }
}

TEST_P(DrawTest, ClipPlanesRemoveTheOuterSide)
{
    VD_REQUIRE_CONTEXT(*gl);
    const QColor bg(0, 0, 90), red(255, 0, 0);
    struct Case {
        bool clipping;
        int active;  // index enabled, -1 none
        bool rightDrawn;
    };
    for (const Case& c : {Case{true, 0, false}, Case{false, 0, true}, Case{true, -1, true}}) {
        Object3D* o = add(box());
        o->setClippingPlane(0, point(1, 0, 0), point(0, 0, 0));
        if (c.active >= 0) o->enableClippingPlane(c.active, true);
        o->clipping = c.clipping;
        frame(bg);
        draw(o, 0);
        const QImage img = image();
        EXPECT_TRUE(near(at(img, -0.5f, 0.3f), red)) << c.clipping << c.active;
        EXPECT_TRUE(near(at(img, 0.5f, 0.3f), c.rightDrawn ? red : bg)) << c.clipping << c.active;
    }

    // Up close: the 3.x position-normal program draws a 0.01 wide black border on
    // the kept side of the cut.
    Object3D* o = add(box());
    o->setClippingPlane(2, point(1, 0, 0), point(0, 0, 0));
    o->enableClippingPlane(2, true);
    o->clipping = true;
    const float half = 0.1f;  // 0.002 units per pixel
    frame(bg);
    draw(o, 0, defaultMvp(half));
    const QImage img = image();
    EXPECT_TRUE(near(at(img, -0.05f, 0, half), red));
    EXPECT_TRUE(near(at(img, -0.005f, 0, half), modern() ? QColor(0, 0, 0) : red));
    EXPECT_TRUE(near(at(img, 0.02f, 0, half), bg));
}

TEST_P(DrawTest, CrossingPlanesPaintBands)
{
    VD_REQUIRE_CONTEXT(*gl);
    Object3D* o = add(box());
    // Slot 0: the plane x = 0.5, blue; slot 1 follows the frame's Y axis (the plane
    // y = 0 through the frame origin), green. The line's alpha is 3 x the given alpha.
    o->setCrossingPlane(0, point(1, 0, 0), point(0.5f, 0, 0), QColor(0, 0, 255), 1.0f / 3.0f);
    o->setCrossingWCSPlane(1, 1, QColor(0, 255, 0), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(o->crossColors[0][3], 1.0f);
    o->enableCrossingPlane(0, true);
    o->enableCrossingPlane(1, true);
    o->crossing = true;
    frame(Qt::black);
    draw(o, 0);
    QImage img = image();
    EXPECT_TRUE(near(at(img, 0.5f, 0.6f), QColor(0, 0, 255)));
    EXPECT_TRUE(near(at(img, -0.5f, 0.0f), QColor(0, 255, 0)));
    EXPECT_TRUE(near(at(img, 0.5f, 0.0f), QColor(0, 0, 255))) << "the first active slot wins";
    EXPECT_TRUE(near(at(img, -0.5f, 0.6f), QColor(255, 0, 0)));
    EXPECT_TRUE(near(at(img, 0.8f, 0.6f), QColor(255, 0, 0))) << "band narrower than 0.2 on each side";

    // Inactive slot or crossing off: no band.
    o->enableCrossingPlane(0, false);
    frame(Qt::black);
    draw(o, 0);
    img = image();
    EXPECT_TRUE(near(at(img, 0.5f, 0.6f), QColor(255, 0, 0)));
    EXPECT_TRUE(near(at(img, -0.5f, 0.0f), QColor(0, 255, 0)));
    o->crossing = false;
    frame(Qt::black);
    draw(o, 0);
    EXPECT_TRUE(near(at(image(), -0.5f, 0.0f), QColor(255, 0, 0)));
}

TEST_P(DrawTest, TransparentObjectsBlendWithWhatIsBehind)
{
    VD_REQUIRE_CONTEXT(*gl);
    // Blue opaque box behind a half transparent red one.
    struct Case {
        int pass;
        QColor expected;
        float depth;  // depth the pass leaves: back faces at z = -1, front faces at z = +1
    };
    for (const Case& c : {Case{0, QColor(191, 0, 64), 0.45f}, Case{1, QColor(128, 0, 128), 0.55f},
                          Case{2, QColor(128, 0, 128), 0.45f}}) {
        Object3D* back = add(box(point(0, 0, -4)), QColor(0, 0, 255));
        Object3D* front = add(box());
        front->opacity = 0.5f;
        frame(Qt::black, GL_LEQUAL);
        draw(back, 0);
        draw(front, c.pass);
        EXPECT_TRUE(near(at(image(), 0.2f, 0.2f), c.expected, 5)) << "pass " << c.pass;
        EXPECT_NEAR(depthAt(0.2f, 0.2f), c.depth, 0.01f) << "pass " << c.pass;
        // Blending and culling end with the draw; depth writes stay on.
        EXPECT_FALSE(f()->glIsEnabled(GL_BLEND));
        EXPECT_FALSE(f()->glIsEnabled(GL_CULL_FACE));
        GLboolean mask = GL_FALSE;
        f()->glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_TRUE(mask);
    }
}

TEST_P(DrawTest, XRayAddsFaintlyWithoutDepth)
{
    VD_REQUIRE_CONTEXT(*gl);
    const QColor bg(0, 0, 102);
    // Face-on at the centre the view vector is parallel to the face normal, so the
    // factor is the ambient term: 0.5, and each of the two faces adds 0.5 x 0.5 of
    // the colour (source alpha, one).
    for (float opacity : {1.0f, 0.3f}) {
        Object3D* o = add(box());
        o->xray = true;
        o->opacity = opacity;
        o->xrayParams = point(1.0f, 0.5f, 0.5f);
        frame(bg);
        draw(o, 0);
        EXPECT_TRUE(near(at(image(), 0.05f, 0.05f), QColor(128, 0, 102), 6)) << opacity;
        EXPECT_FLOAT_EQ(depthAt(0.05f, 0.05f), 1.0f);
        GLint func = 0;
        f()->glGetIntegerv(GL_DEPTH_FUNC, &func);
        EXPECT_EQ(func, GL_LEQUAL);
        GLboolean mask = GL_FALSE;
        f()->glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_TRUE(mask);
        EXPECT_FALSE(f()->glIsEnabled(GL_BLEND));
    }
    // Towards the rim the face normal turns away from the view vector: brighter.
    Object3D* o = add(box());
    o->xray = true;
    o->xrayParams = point(1.0f, 0.5f, 0.1f);
    frame(Qt::black);
    draw(o, 0);
    const QImage img = image();
    EXPECT_GT(at(img, 0.9f, 0.9f).red(), at(img, 0.05f, 0.05f).red() + 10);
}

TEST_P(DrawTest, LightingModels)
{
    VD_REQUIRE_CONTEXT(*gl);
    struct Case {
        const char* what;
        QColor colour;
        bool shin, pbr;
        QColor expected;
    };
    // Face-on: the diffuse model gives the colour itself; the specular model adds
    // ambient + colour + specular; the physically based one (F0 0.04, roughness
    // 0.5, k 0.2, not metallic) maps pure red to (195, 70, 70).
    const Case cases[] = {
        {"diffuse", QColor(200, 100, 50), false, false, QColor(200, 100, 50)},
        {"specular", QColor(128, 0, 0), true, false, QColor(128, 51, 77)},
        {"physical", QColor(255, 0, 0), false, true, QColor(195, 70, 70)},
    };
    for (const Case& c : cases) {
        Object3D* o = add(box(), c.colour);
        o->shinMode = c.shin;
        o->shininess = 20.0f;
        o->ambientColor = point(0, 0.2f, 0);
        o->specColor = point(0, 0, 0.3f);
        o->pbr = c.pbr;
        frame(Qt::black);
        draw(o, 0);
        EXPECT_TRUE(near(at(image(), -0.4f, 0.4f), c.expected)) << c.what;
    }
    // Turned 60 degrees about Y: the +z face (normal now 60 degrees from the view)
    // gets 0.2 + 0.8 x cos 60 of its colour, the -x face 0.2 + 0.8 x cos 30.
    Object3D* o = add(box(), QColor(250, 250, 250));
    QMatrix4x4 mv;
    mv.rotate(60.0f, 0, 1, 0);
    frame(Qt::black);
    draw(o, 0, defaultMvp(), mv);
    const QImage img = image();
    const int c30 = int(std::lround(250 * (0.2 + 0.8 * std::cos(M_PI / 6))));
    EXPECT_TRUE(near(at(img, 0.8f, 0.0f), QColor(150, 150, 150)));
    EXPECT_TRUE(near(at(img, -0.6f, 0.0f), QColor(c30, c30, c30)));
}

TEST_P(DrawTest, VertexFormatsAndTheSelectionOverlay)
{
    VD_REQUIRE_CONTEXT(*gl);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString texPath = dir.filePath("green.png");
    QImage tex(4, 4, QImage::Format_RGB32);
    tex.fill(QColor(0, 255, 0));
    ASSERT_TRUE(tex.save(texPath));

    const QColor partial = rgb(SceneStyle::current().selectedMeshPartial);
    ASSERT_TRUE(near(partial, QColor(255, 0, 0), 0)) << "the fixture assumes the default partial colour";
    enum Kind { Plain, Coloured, Textured };
    struct Case {
        Kind kind;
        int format;
        QColor plain;
        QColor selected3x, selected120;
    };
    const Case cases[] = {
        {Plain, 0, QColor(255, 255, 255), partial, partial},
        // Selected vertex colours: the 1.20 set keeps their brightness (0.11 for blue).
        {Coloured, 1, QColor(0, 0, 255), partial, QColor(28, 0, 0)},
        // Selected texture: 0.8 x selection + 0.2 x texture.
        {Textured, 2, QColor(0, 255, 0), QColor(204, 51, 0), QColor(204, 51, 0)},
    };
    for (const Case& c : cases) {
        Mesh* m = box();
        if (c.kind == Coloured) m->colors.assign(m->vertices.size(), meshkernel::Color(point(0, 0, 1)));
        if (c.kind == Textured) {
            m->textureFile = texPath.toStdString();
            m->texcoords.assign(m->vertices.size(), meshkernel::vec2(0.5f, 0.5f));
        }
        Object3D* o = add(m, QColor(255, 255, 255));
        ASSERT_EQ(o->getVertexFormat(), c.format);
        frame(Qt::black);
        draw(o, 0);
        EXPECT_TRUE(near(at(image(), 0.4f, -0.4f), c.plain)) << "format " << c.format;

        // Select the two triangles facing the viewer. The overlay stays on top of
        // the object's own draw even with the depth test passing equal depths.
        m->selectionFaces.assign(m->faces.size(), false);
        m->selectionFaces[2] = m->selectionFaces[3] = true;
        o->initGeometry(false);
        ASSERT_EQ(o->selectedIndexCount, 6);
        for (GLenum func : {GLenum(GL_LESS), GLenum(GL_LEQUAL)}) {
            frame(Qt::black, func);
            draw(o, 0);
            EXPECT_TRUE(near(at(image(), 0.4f, -0.4f), modern() ? c.selected3x : c.selected120, 5))
                << "format " << c.format << " depth function " << func;
        }
        // The front-face pass of a transparent draw leaves the overlay out.
        o->opacity = 0.999f;
        frame(Qt::black);
        draw(o, 2);
        EXPECT_TRUE(near(at(image(), 0.4f, -0.4f), c.plain)) << "format " << c.format;
    }
}

TEST_P(DrawTest, PointModeDrawsSizedPoints)
{
    VD_REQUIRE_CONTEXT(*gl);
    // One vertex on a pixel centre: 3 x 3 pixels; a selected point (point mode of a
    // mesh with a selected face) 6 x 6.
    const float px = 2 * kHalf / kSize;
    const point centre(0.5f * px, 0.5f * px, 0.0f);
    auto lit = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += raw(img, x, y) != QColor(Qt::black);
        return n;
    };
    Mesh* cloud = new Mesh;
    cloud->vertices = {centre};
    Object3D* o = add(cloud, QColor(255, 255, 255));
    ASSERT_FALSE(o->meshShaded);
    frame(Qt::black);
    draw(o, 0);
    EXPECT_EQ(lit(image()), 9);

    // A tiny triangle whose corners coincide on screen, selected, in point mode.
    Mesh* tri = new Mesh;
    tri->vertices = {centre, centre + point(0.1f * px, 0, 0), centre + point(0, 0.1f * px, 0)};
    tri->faces = {{0, 1, 2}};
    tri->selectionFaces = {true};
    Object3D* t = add(tri, QColor(255, 255, 255));
    t->setViewModeMesh(false);
    frame(Qt::black);
    draw(t, 0);
    const int n = lit(image());
    EXPECT_GE(n, 30);
    EXPECT_LE(n, 49);
    EXPECT_FLOAT_EQ([&] {
        float s = 0;
        f()->glGetFloatv(GL_POINT_SIZE, &s);
        return s;
    }(), 1.0f);
}

TEST_P(DrawTest, WireframeAndFeatureEdges)
{
    VD_REQUIRE_CONTEXT(*gl);
    const QColor white(255, 255, 255);
    auto lineNear = [](const QImage& img, float x, float y, const QColor& c) {
        const int px = int((x / kHalf + 1.0f) * 0.5f * kSize), py = int((1.0f - (y / kHalf + 1.0f) * 0.5f) * kSize);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (near(raw(img, px + dx, py + dy), c, 3)) return true;
        return false;
    };
    const float h = 0.99f;  // keeps the outline off pixel boundaries

    // Full wireframe: every edge black, the face diagonal included.
    Object3D* o = add(box(point(0, 0, 0), h), white);
    o->setEdgesShaded(true);
    frame(white, GL_LEQUAL);
    draw(o, 0);
    drawWire(o);
    QImage img = image();
    EXPECT_TRUE(lineNear(img, 0.5f, 0.5f, QColor(0, 0, 0))) << "diagonal";
    EXPECT_TRUE(lineNear(img, h, 0.3f, QColor(0, 0, 0))) << "outline";
    EXPECT_TRUE(near(at(img, 0.5f, -0.3f), white));

    // Sharp edges at 30 degrees without the wireframe: the box outline green, the
    // flat diagonal not drawn.
    Object3D* s = add(box(point(0, 0, 0), h), white);
    s->setSharpEdgesShaded(true, 30.0f);
    frame(white, GL_LEQUAL);
    draw(s, 0);
    drawWire(s);
    img = image();
    EXPECT_TRUE(lineNear(img, h, 0.3f, QColor(0, 255, 0)));
    EXPECT_FALSE(lineNear(img, 0.5f, 0.5f, QColor(0, 0, 0)));
    EXPECT_FALSE(lineNear(img, 0.5f, 0.5f, QColor(0, 255, 0)));

    // Boundary edges of an open sheet: dark grey.
    Mesh* sheet = new Mesh;
    sheet->vertices = {point(-h, -h, 0), point(h, -h, 0), point(h, h, 0), point(-h, h, 0)};
    sheet->faces = {{0, 1, 2}, {0, 2, 3}};
    Object3D* b = add(sheet, white);
    b->setBoundsShaded(true);
    frame(white, GL_LEQUAL);
    draw(b, 0);
    drawWire(b);
    img = image();
    EXPECT_TRUE(lineNear(img, -h, 0.3f, QColor(26, 26, 26)));
    EXPECT_FALSE(lineNear(img, 0.5f, 0.5f, QColor(26, 26, 26)));

    // Hidden objects draw no lines.
    o->visible = false;
    frame(white, GL_LEQUAL);
    drawWire(o);
    EXPECT_TRUE(near(at(image(), 0.5f, 0.5f), white));
    GLfloat width = 0;
    f()->glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_FLOAT_EQ(width, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Profiles, DrawTest, testing::Values(GLProfile::Core33, GLProfile::Compat21), glProfileName);

// ---------------------------------------------------------------- planes (no context)

TEST(ClipAndCrossPlanes, ClipPlaneIndicesAndQueries)
{
    Object3D o(box(), "o", "", 1, 1, 1, true);
    const meshkernel::vec4 before = o.clipPlanes[5];
    o.setClippingPlane(1, point(0, 2, 0), point(1, 3, 5));
    EXPECT_FLOAT_EQ(o.clipPlanes[1][1], 2.0f);  // the normal is kept as given
    EXPECT_FLOAT_EQ(o.clipPlanes[1][3], -6.0f);
    EXPECT_FLOAT_EQ(o.clipPlanesCopy[1][3], -6.0f);
    o.setClippingPlane(6, point(1, 0, 0), point(9, 9, 9));
    o.setClippingPlane(-1, point(1, 0, 0), point(9, 9, 9));
    EXPECT_FLOAT_EQ(o.clipPlanes[5][3], before[3]);

    o.enableClippingPlane(1, true);
    o.enableClippingPlane(4, true);
    o.enableClippingPlane(6, true);
    for (int i : {-1, 0, 1, 2, 3, 4, 5, 6, 7}) EXPECT_EQ(o.isClippingEnabled(i), i == 1 || i == 4) << i;

    // Nothing while clipping is off, whatever is active.
    EXPECT_TRUE(o.getClippingPlanes().empty());
    o.clipping = true;
    std::vector<meshkernel::vec4> planes = o.getClippingPlanes();
    ASSERT_EQ(planes.size(), 2u);
    EXPECT_FLOAT_EQ(planes[0][3], -6.0f);
    EXPECT_FLOAT_EQ(planes[1][2], o.clipPlanesCopy[4][2]);
    // An entry counts when it is not 0, the shader's rule when it is exactly 1.
    o.clipActives[2] = 2;
    EXPECT_FALSE(o.isClippingEnabled(2));
    EXPECT_EQ(o.getClippingPlanes().size(), 3u);
}

TEST(ClipAndCrossPlanes, CrossingSlots)
{
    Mesh* m = box();
    m->xrefO = point(1, 2, 3);
    m->xrefX = point(0, 1, 0);
    m->xrefY = point(0, 0, 1);
    m->xrefZ = point(1, 0, 0);
    Object3D o(m, "o", "", 1, 1, 1, true);

    // A WCS slot takes the frame axis through the frame origin.
    o.setCrossingWCSPlane(2, 1, QColor(255, 0, 51), 0.2f);
    EXPECT_EQ(o.crossAxes[2], 1);
    EXPECT_FLOAT_EQ(o.crossPlanes[2][2], 1.0f);
    EXPECT_FLOAT_EQ(o.crossPlanes[2][3], -3.0f);
    EXPECT_FLOAT_EQ(o.crossOrigins[2][0], 1.0f);
    EXPECT_FLOAT_EQ(o.crossColors[2][0], 1.0f);
    EXPECT_FLOAT_EQ(o.crossColors[2][2], 0.2f);
    EXPECT_FLOAT_EQ(o.crossColors[2][3], 0.6f);

    // Out of range slot or axis: nothing changes.
    for (auto [slot, axis] : {std::pair{3, 0}, std::pair{-1, 0}, std::pair{0, 3}, std::pair{0, -1}}) {
        o.setCrossingWCSPlane(slot, axis, QColor(1, 2, 3), 1.0f);
        EXPECT_EQ(o.crossAxes[0], -1) << slot << " " << axis;
        EXPECT_FLOAT_EQ(o.crossColors[0][3], 0.0f);
    }
    o.setCrossingPlane(3, point(1, 0, 0), point(0, 0, 0), QColor(1, 2, 3), 1.0f);
    o.enableCrossingPlane(3, true);
    EXPECT_FLOAT_EQ(o.crossColors[0][3], 0.0f);

    // A free plane releases the slot from its axis.
    o.setCrossingPlane(2, point(0, 0, 2), point(4, 5, 6), QColor(0, 0, 0), 0.5f);
    EXPECT_EQ(o.crossAxes[2], -1);
    EXPECT_FLOAT_EQ(o.crossPlanes[2][3], -12.0f);
    EXPECT_FLOAT_EQ(o.crossColors[2][3], 1.5f);

    // Transforms move the origins of the active slots only; the planes stay.
    o.setCrossingPlane(0, point(1, 0, 0), point(1, 1, 1), QColor(0, 0, 0), 1.0f);
    o.enableCrossingPlane(0, true);
    o.enableCrossingPlane(-1, true);
    o.enableCrossingPlane(3, true);
    EXPECT_EQ(o.crossActives[1], 0);
    meshkernel::xform t = meshkernel::xform::translation(10.0, 0.0, 0.0);
    o.applyXformToCrossingPlanes(t);
    EXPECT_FLOAT_EQ(o.crossOrigins[0][0], 11.0f);
    EXPECT_FLOAT_EQ(o.crossOrigins[2][0], 4.0f);
    EXPECT_FLOAT_EQ(o.crossPlanes[0][3], -1.0f);
}

TEST(ClipAndCrossPlanes, SceneBoundsFromTheBoundingSphere)
{
    Object3D o(box(point(5, 0, 0), 1.0f), "o", "", 1, 1, 1, true);
    point c;
    float r = 0;
    o.getCenterAndRadius(c, r);
    ASSERT_GT(r, 1.0f);
    o.xform = meshkernel::xform::translation(0.0, 10.0, 0.0);

    point lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
    o.updateBBox(lo, hi);
    EXPECT_NEAR(lo[0], c[0] - r, 1e-5f);
    EXPECT_NEAR(lo[1], c[1] + 10.0f - r, 1e-5f);
    EXPECT_NEAR(hi[2], c[2] + r, 1e-5f);
    // The box only grows.
    point lo2(-100, -100, -100), hi2(100, 100, 100);
    o.updateBBox(lo2, hi2);
    EXPECT_FLOAT_EQ(lo2[0], -100.0f);
    EXPECT_FLOAT_EQ(hi2[1], 100.0f);

    float radius = 0.5f;
    o.updateViewRadius(point(c[0], c[1] + 10.0f + 3.0f, c[2]), radius);
    EXPECT_NEAR(radius, 3.0f + r, 1e-4f);
    float big = 100.0f;
    o.updateViewRadius(point(0, 0, 0), big);
    EXPECT_FLOAT_EQ(big, 100.0f);

    // Hidden objects do not count.
    o.visible = false;
    point lo3(0, 0, 0), hi3(0, 0, 0);
    o.updateBBox(lo3, hi3);
    float r3 = 0.0f;
    o.updateViewRadius(point(0, 0, 0), r3);
    EXPECT_FLOAT_EQ(lo3[0], 0.0f);
    EXPECT_FLOAT_EQ(hi3[0], 0.0f);
    EXPECT_FLOAT_EQ(r3, 0.0f);
}
