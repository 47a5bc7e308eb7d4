/*
 * Sets up an OpenGL context without a window and gives tests a framebuffer to draw into and read
 * back. The constructor creates the context, checks the version it got, makes it current on an
 * offscreen surface and only then sets `valid`; an earlier exit leaves the reason in `why`. The
 * other steps test that flag before touching GL. A test calls `beginFrame`, draws, then calls
 * `grab`.
 */
#include "GLTestContext.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLVertexArrayObject>
#include <QSurfaceFormat>

QSurfaceFormat GLTestContext::formatFor(GLProfile profile)
{
    QSurfaceFormat fmt;
    if (profile == GLProfile::Core33) {
        fmt.setVersion(3, 3);
        fmt.setProfile(QSurfaceFormat::CoreProfile);
    } else {
        fmt.setVersion(2, 1);
        fmt.setProfile(QSurfaceFormat::CompatibilityProfile);
    }
    fmt.setDepthBufferSize(24);
    return fmt;
}

GLTestContext::GLTestContext(GLProfile profile) : prof(profile)
{
    const QSurfaceFormat fmt = formatFor(profile);
    ctx = std::make_unique<QOpenGLContext>();
    ctx->setFormat(fmt);
    if (!ctx->create()) {
        why = "context creation failed";
        return;
    }
    // The driver may grant another version than the one asked for, so the actual format is judged:
    // for Core33, 3.2 is refused and 4.5 passes.
    const QSurfaceFormat got = ctx->format();
    if (profile == GLProfile::Core33 && (got.majorVersion() < 3 || (got.majorVersion() == 3 && got.minorVersion() < 3))) {
        why = QString("got OpenGL %1.%2 instead of 3.3").arg(got.majorVersion()).arg(got.minorVersion());
        return;
    }
    // A 2.1 case on a newer context would test the newer programs under the 2.1
    // name; the test main holds such runs to 2.1 (TestMain.h).
    if (profile == GLProfile::Compat21 && got.majorVersion() >= 3 && qEnvironmentVariableIsSet("VD_REQUIRE_GL")) {
        why = QString("got OpenGL %1.%2 instead of 2.1").arg(got.majorVersion()).arg(got.minorVersion());
        return;
    }
    surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(got);
    surface->create();
    if (!surface->isValid() || !ctx->makeCurrent(surface.get())) {
        why = "cannot make the context current";
        return;
    }
    // A core profile has no default vertex array object, so drawing needs one bound.
    if (profile == GLProfile::Core33) {
        vao = std::make_unique<QOpenGLVertexArrayObject>();
        vao->create();
        vao->bind();
    }
    valid = true;
}

GLTestContext::~GLTestContext()
{
    // GL objects must be released while their context is current, hence before the members are
    // destroyed.
    if (valid) {
        ctx->makeCurrent(surface.get());
        fbo.reset();
        if (vao) vao->destroy();
        vao.reset();
        ctx->doneCurrent();
    }
}

void GLTestContext::makeCurrent()
{
    if (valid) ctx->makeCurrent(surface.get());
}

bool GLTestContext::beginFrame(int w, int h, const QColor& clear)
{
    if (!valid) return false;
    makeCurrent();
    // The framebuffer is kept between frames and rebuilt only when the size changes.
    if (!fbo || fbo->width() != w || fbo->height() != h) {
        QOpenGLFramebufferObjectFormat f;
        f.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        fbo = std::make_unique<QOpenGLFramebufferObject>(w, h, f);
    }
    if (!fbo->isValid() || !fbo->bind()) return false;
    QOpenGLFunctions* gl = ctx->functions();
    gl->glViewport(0, 0, w, h);
    gl->glClearColor(float(clear.redF()), float(clear.greenF()), float(clear.blueF()), float(clear.alphaF()));
    // 1 is the farthest depth, so under GL_LESS the first fragment nearer than that passes.
    gl->glClearDepthf(1.0f);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthFunc(GL_LESS);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

QImage GLTestContext::grab()
{
    // Without an earlier `beginFrame` there is no framebuffer, and the image returned is null.
    if (!valid || !fbo) return {};
    makeCurrent();
    return fbo->toImage();
}
