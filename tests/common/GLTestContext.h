// A real OpenGL context for drawing tests: an offscreen surface, a context of the
// asked profile (3.3 core or 2.1 compatibility) and a framebuffer to draw into and
// read back. Without a display the tests skip, unless VD_REQUIRE_GL is set in the
// environment (./dev.sh test sets it and runs the tests under Xvfb with Mesa);
// under VD_REQUIRE_GL a 2.1 context that comes out newer fails too.
#pragma once

#include <QSurfaceFormat>

#include <QColor>
#include <QImage>
#include <memory>

#include <gtest/gtest.h>

class QOpenGLContext;
class QOffscreenSurface;
class QOpenGLFramebufferObject;
class QOpenGLVertexArrayObject;

enum class GLProfile { Core33, Compat21 };

class GLTestContext {
public:
    explicit GLTestContext(GLProfile profile);
    // The surface format the tests ask for with a profile (24-bit depth).
    static QSurfaceFormat formatFor(GLProfile profile);
    ~GLTestContext();
    GLTestContext(const GLTestContext&) = delete;
    GLTestContext& operator=(const GLTestContext&) = delete;

    // True when the context exists and is current.
    bool ok() const { return valid; }
    // Why ok() is false.
    const QString& error() const { return why; }
    GLProfile profile() const { return prof; }
    bool isCore() const { return prof == GLProfile::Core33; }
    QOpenGLContext* context() const { return ctx.get(); }
    void makeCurrent();

    // Binds a w x h colour + depth framebuffer, sets the viewport and clears it to
    // `clear` (depth to 1, depth test on). On a core context a vertex array object
    // stays bound for the life of the context.
    bool beginFrame(int w, int h, const QColor& clear = Qt::black);
    // The framebuffer's pixels (RGBA, top row first).
    QImage grab();

private:
    GLProfile prof;
    bool valid = false;
    QString why;
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> ctx;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    std::unique_ptr<QOpenGLVertexArrayObject> vao;
};

// Skips the test when no context could be made (or fails it under VD_REQUIRE_GL).
#define VD_REQUIRE_CONTEXT(glctx)                                                  \
    do {                                                                           \
        if (!(glctx).ok()) {                                                       \
            if (qEnvironmentVariableIsSet("VD_REQUIRE_GL"))                        \
                FAIL() << "no OpenGL context: " << (glctx).error().toStdString(); \
            GTEST_SKIP() << "no OpenGL context: " << (glctx).error().toStdString(); \
        }                                                                          \
    } while (0)

// Skips a test whose condition on the display does not hold (a display at all, a
// shown window); under VD_REQUIRE_GL, which promises a display, fails it instead.
#define VD_REQUIRE_DISPLAY(condition, why)                       \
    do {                                                         \
        if (!(condition)) {                                      \
            if (qEnvironmentVariableIsSet("VD_REQUIRE_GL")) FAIL() << (why); \
            GTEST_SKIP() << (why);                               \
        }                                                        \
    } while (0)

// Both profiles, for value-parameterised drawing tests.
inline std::string glProfileName(const testing::TestParamInfo<GLProfile>& info)
{
    return info.param == GLProfile::Core33 ? "Core33" : "Compat21";
}
