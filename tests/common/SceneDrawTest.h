// Shared set-up of the drawing tests of the scene objects and the view: a real
// context of the test's profile with an unshown glWidget, orthographic views,
// and pixel readers. (The test main runs the compatibility cases on a true 2.1
// context: TestMain.h.)
#pragma once

#include <QCoreApplication>
#include <QGenericMatrix>
#include <QImage>
#include <QMatrix4x4>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QVector3D>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "glwidget.h"

namespace scenetest {

// The framebuffer's own values at a pixel (the grabbed image is premultiplied;
// pixelColor would divide by the alpha the blending left).
inline QColor fbPixel(const QImage& img, int x, int y)
{
    const QImage raw = img.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const uchar* p = raw.constScanLine(y) + 4 * x;
    return QColor(p[0], p[1], p[2]);
}

// What SetUp builds on the widget once the context is current.
enum class WidgetSetUp {
    Bare,               // nothing: the test initialises it
    Programs,           // initShaders
    ProgramsAndShapes,  // initShaders and initVBOHandlers
};

// A context of the parameter's profile and an unshown widget; without a context
// the widget is not made (the tests start with VD_REQUIRE_CONTEXT(*gl)).
class SceneDrawTest : public testing::TestWithParam<GLProfile> {
protected:
    explicit SceneDrawTest(WidgetSetUp setUp = WidgetSetUp::Programs) : prepare(setUp) {}

    void SetUp() override
    {
        gl = std::make_unique<GLTestContext>(GetParam());
        if (!gl->ok()) return;
        widget = std::make_unique<glWidget>();
        if (prepare == WidgetSetUp::Bare) return;
        widget->initShaders();
        if (prepare == WidgetSetUp::ProgramsAndShapes) widget->initVBOHandlers();
    }
    void TearDown() override
    {
        if (gl && gl->ok()) gl->makeCurrent();
        releaseGL();
        widget.reset();
        gl.reset();
    }
    // Drops what a fixture made in the context, with it current, before the widget.
    virtual void releaseGL() {}

    QOpenGLFunctions* f() const { return gl->context()->functions(); }
    GLenum error() const { return f()->glGetError(); }
    bool core() const { return gl->context()->format().profile() == QSurfaceFormat::CoreProfile; }
    // The widget picks its program set by the context's major version: a driver may
    // answer a 2.1 compatibility request with a newer compatibility context.
    bool modern() const { return gl->context()->format().majorVersion() >= 3; }

    // The program of a kind with an orthographic view of [-1, 1]^2 (depth -10..10),
    // no model matrix, lighting or shininess: the view of the handle-pass tests.
    QOpenGLShaderProgram* bindUnitView(prog_type kind, bool withModel)
    {
        QMatrix4x4 mvp;
        mvp.ortho(-1, 1, -1, 1, -10, 10);
        return widget->bindProgram(kind, mvp, withModel, QMatrix4x4(), QGenericMatrix<3, 3, float>(), false,
                                   QVector3D(), QVector3D(), 0.0f);
    }
    // One 200 x 200 frame of the unit view over black: draw(program) runs with the
    // program of `kind` bound (expected to exist); returns the picture.
    template <class Draw>
    QImage unitViewFrame(prog_type kind, bool withModel, Draw&& draw)
    {
        EXPECT_TRUE(gl->beginFrame(200, 200, Qt::black));
        QOpenGLShaderProgram* p = bindUnitView(kind, withModel);
        EXPECT_TRUE(p);
        draw(p);
        widget->releaseProgram(kind);
        return gl->grab();
    }

    std::unique_ptr<GLTestContext> gl;
    std::unique_ptr<glWidget> widget;

private:
    WidgetSetUp prepare;
};

// A 64 x 64 frame looking down -z at the square [-10, 10]^2, with the view's
// shader programs.
class SquareFrameTest : public SceneDrawTest {
protected:
    QOpenGLShaderProgram* bind(prog_type kind)
    {
        QMatrix4x4 mvp;
        mvp.ortho(-10, 10, -10, 10, -100, 100);
        QGenericMatrix<3, 3, float> normal;
        return widget->bindProgram(kind, mvp, true, QMatrix4x4(), normal, true, QVector3D(), QVector3D(), 2000.0f);
    }
    static QPoint pixel(float x, float y) { return QPoint(int((x + 10) / 20 * 64), int((10 - y) / 20 * 64)); }
    // The stored colour channels (smoothed lines leave their coverage in alpha).
    static QColor rgb(const QImage& img, int x, int y)
    {
        const QRgb c = img.pixel(std::clamp(x, 0, 63), std::clamp(y, 0, 63));
        return QColor(qRed(c), qGreen(c), qBlue(c));
    }
    // The pixel of a world point (x, y) in the grabbed image.
    static QColor at(const QImage& img, float x, float y) { return rgb(img, pixel(x, y).x(), pixel(x, y).y()); }
    // Whether some pixel within `reach` pixels of (x, y) has the colour.
    static bool near(const QImage& img, float x, float y, const QColor& c, int reach = 1)
    {
        const QPoint p = pixel(x, y);
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const QColor q = rgb(img, p.x() + dx, p.y() + dy);
                if (std::abs(q.red() - c.red()) <= 2 && std::abs(q.green() - c.green()) <= 2 &&
                    std::abs(q.blue() - c.blue()) <= 2)
                    return true;
            }
        return false;
    }
};

}  // namespace scenetest
