// The OpenGL widget: programs of both profiles, the standard uniforms set by
// bindProgram, the stipple requests, the background gradient and the shared shapes.
#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLShaderProgram>
#include <QOpenGLVersionFunctionsFactory>
#include <QVector4D>
#include <cmath>
#include <memory>

#include <easylogging++.h>
#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "SceneDrawTest.h"
#include "VBOHandler.h"
#include "glwidget.h"

namespace {

// Collects the operations log while installed.
class LogCapture : public el::LogDispatchCallback {
public:
    // The logging library creates the callback object itself from its type, so the test has no
    // instance to ask. A function-local static keeps the lines reachable, also after uninstalling,
    // and has to be cleared before a new capture.
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> l;
        return l;
    }

protected:
    // Keeps the bare message without the time or level prefix of the log format, which lets the
    // test compare whole lines.
    void handle(const el::LogDispatchData* data) override { lines().push_back(data->logMessage()->message()); }
};

// The widget is made bare: each test initialises it.
class GlWidgetTest : public scenetest::SceneDrawTest {
protected:
    GlWidgetTest() : SceneDrawTest(scenetest::WidgetSetUp::Bare) {}
    // Can be null when the context does not offer the 2.1 functions, so callers check it before
    // use.
    QOpenGLFunctions_2_1* legacy() const
    {
        return QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(gl->context());
    }
    GLint intUniform(QOpenGLShaderProgram* p, const char* name) const
    {
        // A missing uniform has location -1; the query then fails and leaves this odd start value,
        // so the comparison in the test fails instead of matching by chance.
        GLint v = -12345;
        f()->glGetUniformiv(p->programId(), p->uniformLocation(name), &v);
        return v;
    }
    std::vector<float> floatUniform(QOpenGLShaderProgram* p, const char* name) const
    {
        // Sixteen floats hold the largest uniform read here, a 4 x 4 matrix in column order.
        // Smaller uniforms fill the front and the rest stays -1. The query goes by program id, so
        // the program need not be bound.
        std::vector<float> v(16, -1.0f);
        f()->glGetUniformfv(p->programId(), p->uniformLocation(name), v.data());
        return v;
    }
    GLint currentProgram() const
    {
        // Zero, the value for no bound program, is what the tests look for after a release, so the
        // start value is -1.
        GLint id = -1;
        f()->glGetIntegerv(GL_CURRENT_PROGRAM, &id);
        return id;
    }
    // Binds with fixed, recognisable values, so tests can look for single elements: scale 0.5 in
    // mvp element 0, the translation (1,2,3) in model elements 12 to 14, and 0.25 in normal
    // element 3. The caller releases with the same kind when a program comes back.
    QOpenGLShaderProgram* bindLit(prog_type kind, float shininess, bool withModel = true, bool withLighting = true)
    {
        QMatrix4x4 mvp;
        mvp.scale(0.5f);
        QMatrix4x4 model;
        model.translate(1, 2, 3);
        QGenericMatrix<3, 3, float> normal;
        normal(0, 1) = 0.25f;
        const QVector3D ambient(0.1f, 0.2f, 0.3f), specular(0.4f, 0.5f, 0.6f);
        return widget->bindProgram(kind, mvp, withModel, model, normal, withLighting, ambient, specular, shininess);
    }
};

// The programs a profile builds, with the names each must expose.
struct ProgramSpec {
    prog_type kind;
    // False means that the 2.1 profile must return null for this kind.
    bool onCompat;
    std::vector<const char*> attributes;
    std::vector<const char*> uniforms;
};

// Shared by the four mesh kinds VN, VNC, VNT and VNCT. A linker may drop a uniform the shader does
// not use, and its location is then -1, so each name here has to be in real use.
const std::vector<const char*> kMeshUniforms = {
    "mvp_matrix", "modelMatrix", "normalMatrix", "ambientColor", "specColor", "Shininess", "shinmode", "bcenter",
    "backColor", "selFrontColor", "selBackColor", "selection", "alpha", "flatmode", "xray", "xray_params",
    "clipping", "clipPlanes", "clipActives"};

// Takes the first list by value, so extending it leaves kMeshUniforms unchanged for the next row.
std::vector<const char*> plus(std::vector<const char*> a, std::vector<const char*> b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<ProgramSpec> programTable(bool core)
{
    // The sampler name depends on the profile because texture is a built-in function in the GLSL
    // of the core profile.
    const char* sampler = core ? "texture_sample" : "texture";
    return {
        {VN, true, {"a_position", "a_normal"},
         plus(kMeshUniforms, {"frontColor", "crossing", "crossPlanes", "crossColors", "crossActives", "pbr", "F0",
                              "roughness", "k", "metallic"})},
        {VNC, true, {"a_position", "a_normal", "a_color"}, kMeshUniforms},
        {VNT, true, {"a_position", "a_normal", "a_texcoord"}, plus(kMeshUniforms, {sampler})},
        {VNCT, true, {"a_position", "a_normal", "a_data"},
         plus(kMeshUniforms, {"frontColor", "datatype", "selColor", sampler})},
        {VNtrf, true, {"a_position", "a_normal"}, {"mvp_matrix", "normalMatrix", "trf", "ntrf", "frontColor", "alpha"}},
        {Lines, true, {"a_position"}, {"mvp_matrix", "lineColor", "clipping", "clipPlanes", "clipActives"}},
        {LinesC, true, {"a_position", "a_color"}, {"mvp_matrix", "clipping", "clipPlanes", "clipActives"}},
        {Labels, true, {"a_position"}, {"mvp_matrix", "label_pos", "label_size", sampler}},
        {Background, false, {}, {"top_color", "bot_color"}},
        {Stipple, false, {"a_position"}, {"mvp_matrix", "viewport", "pattern", "factor", "lineColor"}},
    };
}

}  // namespace

TEST_P(GlWidgetTest, BuildsTheProgramsOfTheProfileWithTheirNames)
{
    VD_REQUIRE_CONTEXT(*gl);
    const bool core = modern();
    EXPECT_EQ(widget->isOpenGL2(), !core);
    for (int k = 0; k <= 10; ++k) EXPECT_EQ(widget->getProgram(prog_type(k)), nullptr) << "before initShaders " << k;

    widget->initShaders();
    EXPECT_EQ(currentProgram(), 0) << "no program stays bound";

    int built = 0;
    for (const ProgramSpec& expected : programTable(core)) {
        QOpenGLShaderProgram* p = widget->getProgram(expected.kind);
        // Kinds left out of the 2.1 set are checked for null and not counted: ten rows minus
        // Background and Stipple give the eight expected below.
        if (!core && !expected.onCompat) {
            EXPECT_EQ(p, nullptr) << "kind " << expected.kind;
            continue;
        }
        // Stops the test here, because the lines that follow dereference the program.
        ASSERT_NE(p, nullptr) << "kind " << expected.kind;
        ASSERT_TRUE(p->isLinked()) << "kind " << expected.kind << ": " << p->log().toStdString();
        ++built;
        for (const char* a : expected.attributes)
            EXPECT_GE(p->attributeLocation(a), 0) << "kind " << expected.kind << " attribute " << a;
        for (const char* u : expected.uniforms)
            EXPECT_GE(p->uniformLocation(u), 0) << "kind " << expected.kind << " uniform " << u;
    }
    EXPECT_EQ(built, core ? 10 : 8);
    // Kind 7 lies inside the range but has no program, while 11 and -1 lie outside it. All three
    // must give null.
    EXPECT_EQ(widget->getProgram(prog_type(7)), nullptr);
    EXPECT_EQ(widget->getProgram(prog_type(11)), nullptr);
    EXPECT_EQ(widget->getProgram(prog_type(-1)), nullptr);
    // Every program is distinct.
    for (int a = 0; a <= 10; ++a)
        for (int b = a + 1; b <= 10; ++b)
            if (widget->getProgram(prog_type(a))) {
                // Reached only when the first program exists, since two kinds without a program
                // would both be null and compare equal.
                EXPECT_NE(widget->getProgram(prog_type(a)), widget->getProgram(prog_type(b)));
            }
}

TEST_P(GlWidgetTest, StippleProgramKeepsItsPatternFromTheStart)
{
    VD_REQUIRE_CONTEXT(*gl);
    widget->initShaders();
    QOpenGLShaderProgram* p = widget->getProgram(Stipple);
    if (!modern()) {
        EXPECT_EQ(p, nullptr) << "the 2.1 set has no stipple program";
        return;
    }
    ASSERT_NE(p, nullptr);
    // The dash of the compatibility contexts: 16 pixels drawn, 16 left out.
    EXPECT_EQ(intUniform(p, "pattern"), 0x00FF);
    // Each pattern bit covers two pixels, so the eight set bits of 0x00FF give the 16 drawn pixels
    // and the eight clear bits the 16 pixel gap.
    EXPECT_EQ(floatUniform(p, "factor")[0], 2.0f);
    // A bind for a frame does not disturb them and gives the window size.
    f()->glViewport(0, 0, 64, 48);
    // The viewport uniform takes its size from the GL state at the time of the bind, so glViewport
    // has to come first.
    ASSERT_EQ(bindLit(Stipple, 5.0f), p);
    EXPECT_EQ(floatUniform(p, "viewport")[0], 64.0f);
    EXPECT_EQ(floatUniform(p, "viewport")[1], 48.0f);
    widget->releaseProgram(Stipple);
    EXPECT_EQ(intUniform(p, "pattern"), 0x00FF);
}

TEST_P(GlWidgetTest, BindProgramSetsTheStandardUniforms)
{
    VD_REQUIRE_CONTEXT(*gl);
    widget->initShaders();

    // Shininess below 1024 turns the specular model on; 1024 and above off.
    struct Case {
        float shininess;
        int shinmode;
    };
    // 1023.99 and 1024 stand on both sides of the switch; 1056 shows that the model stays off
    // further up.
    for (const Case& c : {Case{0.0f, 1}, Case{1023.99f, 1}, Case{1024.0f, 0}, Case{1056.0f, 0}}) {
        QOpenGLShaderProgram* p = bindLit(VN, c.shininess);
        ASSERT_EQ(p, widget->getProgram(VN));
        EXPECT_EQ(currentProgram(), GLint(p->programId()));
        EXPECT_EQ(intUniform(p, "shinmode"), c.shinmode) << "shininess " << c.shininess;
        // The value is passed on unchanged even when it turns the specular model off.
        EXPECT_FLOAT_EQ(floatUniform(p, "Shininess")[0], c.shininess);
        widget->releaseProgram(VN);
    }
    QOpenGLShaderProgram* p = widget->getProgram(VN);
    // Read after the release: uniform values belong to the program object and outlast the binding.
    EXPECT_FLOAT_EQ(floatUniform(p, "mvp_matrix")[0], 0.5f);
    EXPECT_FLOAT_EQ(floatUniform(p, "modelMatrix")[12], 1.0f);
    // Matrices are stored by column, so element 14 is the z part of the translation (1,2,3).
    EXPECT_FLOAT_EQ(floatUniform(p, "modelMatrix")[14], 3.0f);
    EXPECT_FLOAT_EQ(floatUniform(p, "normalMatrix")[3], 0.25f);  // row 0, column 1
    const std::vector<float> amb = floatUniform(p, "ambientColor"), specular = floatUniform(p, "specColor");
    EXPECT_FLOAT_EQ(amb[2], 0.3f);
    EXPECT_FLOAT_EQ(specular[0], 0.4f);
    EXPECT_EQ(currentProgram(), 0);
}

TEST_P(GlWidgetTest, WithoutModelFlagOnlyTheMatrixIsSet)
{
    VD_REQUIRE_CONTEXT(*gl);
    widget->initShaders();
    QOpenGLShaderProgram* p = widget->getProgram(VNC);
    ASSERT_NE(p, nullptr);
    // Plants known values, which needs the program bound. Shininess 7 and shinmode 0 differ from
    // the 10 and 1 a lit bind would write, so any overwriting shows.
    p->bind();
    p->setUniformValue("Shininess", 7.0f);
    p->setUniformValue("shinmode", 0);
    p->setUniformValue("modelMatrix", QMatrix4x4());
    p->release();

    // The lighting flag is ignored without the model flag; and the lighting
    // values are not set with the model flag alone.
    ASSERT_EQ(bindLit(VNC, 10.0f, false, true), p);
    EXPECT_FLOAT_EQ(floatUniform(p, "mvp_matrix")[0], 0.5f);
    EXPECT_FLOAT_EQ(floatUniform(p, "Shininess")[0], 7.0f);
    EXPECT_EQ(intUniform(p, "shinmode"), 0);
    EXPECT_FLOAT_EQ(floatUniform(p, "modelMatrix")[12], 0.0f);
    widget->releaseProgram(VNC);

    // The reverse combination: the translation arrives in the model matrix while Shininess keeps
    // the planted 7.
    ASSERT_EQ(bindLit(VNC, 10.0f, true, false), p);
    EXPECT_FLOAT_EQ(floatUniform(p, "modelMatrix")[12], 1.0f);
    EXPECT_FLOAT_EQ(floatUniform(p, "Shininess")[0], 7.0f);
    widget->releaseProgram(VNC);
}

TEST_P(GlWidgetTest, KindsWithoutAProgramBindNothing)
{
    VD_REQUIRE_CONTEXT(*gl);
    // Before initShaders nothing is handed out.
    EXPECT_EQ(bindLit(VN, 0.0f), nullptr);
    widget->initShaders();
    EXPECT_EQ(bindLit(prog_type(7), 0.0f), nullptr);
    EXPECT_EQ(bindLit(prog_type(11), 0.0f), nullptr);
    EXPECT_EQ(currentProgram(), 0);

    // The core profile binds this program even though it is handed matrices and lighting values
    // meant for meshes.
    QOpenGLShaderProgram* bg = bindLit(Background, 0.0f);
    if (modern()) {
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(currentProgram(), GLint(bg->programId()));
        widget->releaseProgram(Background);
    } else {
        EXPECT_EQ(bg, nullptr);
        EXPECT_EQ(currentProgram(), 0);
    }
}

TEST_P(GlWidgetTest, StippleRequestOnTheOlderProfileUsesTheLinesProgramDashed)
{
    VD_REQUIRE_CONTEXT(*gl);
    widget->initShaders();
    QOpenGLShaderProgram* p = bindLit(Stipple, 0.0f);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(floatUniform(p, "mvp_matrix")[0], 0.5f);
    if (modern()) {
        EXPECT_EQ(p, widget->getProgram(Stipple));
        widget->releaseProgram(Stipple);
        EXPECT_EQ(currentProgram(), 0);
        return;
    }
    // The Lines program stands in for the stipple kind here, and the matrix above was written to
    // it.
    EXPECT_EQ(p, widget->getProgram(Lines));
    QOpenGLFunctions_2_1* g = legacy();
    ASSERT_NE(g, nullptr);
    // Dashed by the program, not by the fixed-function stipple.
    EXPECT_FALSE(g->glIsEnabled(GL_LINE_STIPPLE));
    EXPECT_EQ(intUniform(p, "stipple"), 1);
    widget->releaseProgram(Stipple);
    // The release has to switch the dashes off because later Lines draws share this program and
    // would otherwise come out dashed.
    EXPECT_EQ(intUniform(p, "stipple"), 0);  // plain lines again
    EXPECT_EQ(currentProgram(), 0);
}

TEST_P(GlWidgetTest, BackgroundIsAVerticalGradient)
{
    VD_REQUIRE_CONTEXT(*gl);
    const int w = 64, h = 64;
    // Red falls from 250 at the top to 10 at the bottom, which is why the monotonic check below
    // can follow that channel alone.
    const QColor top(250, 20, 10), bottom(10, 30, 240);
    ASSERT_TRUE(gl->beginFrame(w, h, Qt::black));
    // Before the programs exist nothing is drawn.
    widget->drawBackGround(top, bottom);
    EXPECT_EQ(gl->grab().pixelColor(w / 2, h / 2), QColor(Qt::black));

    widget->initShaders();
    // Starts a clean frame, so the pixels read below come from the second draw only.
    ASSERT_TRUE(gl->beginFrame(w, h, Qt::black));
    f()->glDepthFunc(GL_LESS);
    widget->drawBackGround(top, bottom);
    // Drawing the background must leave the depth test enabled for whatever is drawn next.
    EXPECT_TRUE(f()->glIsEnabled(GL_DEPTH_TEST));
    const QImage img = gl->grab();
    auto near = [](QColor a, QColor b, int tol) {
        return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
               std::abs(a.blue() - b.blue()) <= tol;
    };
    for (int x : {2, w / 2, w - 3}) {
        // grab() gives the top row first.
        EXPECT_TRUE(near(img.pixelColor(x, 0), top, 6)) << img.pixelColor(x, 0).name().toStdString();
        EXPECT_TRUE(near(img.pixelColor(x, h - 1), bottom, 6)) << img.pixelColor(x, h - 1).name().toStdString();
        // Half way between the two colours: (130, 25, 125).
        const QColor mid((top.red() + bottom.red()) / 2, (top.green() + bottom.green()) / 2,
                         (top.blue() + bottom.blue()) / 2);
        EXPECT_TRUE(near(img.pixelColor(x, h / 2), mid, 8)) << img.pixelColor(x, h / 2).name().toStdString();
    }
    // The gradient is monotonic from bottom to top.
    for (int y = 1; y < h; ++y) EXPECT_GE(img.pixelColor(w / 2, y - 1).red(), img.pixelColor(w / 2, y).red());
    // The background never writes depth: a later draw at any depth still passes.
    GLfloat depth = 0.0f;
    f()->glReadPixels(w / 2, h / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    // Depth cannot be read back from every framebuffer, so the check applies only when no GL error
    // is reported. A value of 1 is the far plane.
    if (f()->glGetError() == GL_NO_ERROR) {
        EXPECT_FLOAT_EQ(depth, 1.0f);
    }
}

TEST_P(GlWidgetTest, StippleDashesLinesInBothProfiles)
{
    VD_REQUIRE_CONTEXT(*gl);
    widget->initShaders();
    const int w = 200, h = 20;
    ASSERT_TRUE(gl->beginFrame(w, h, Qt::black));
    // A horizontal segment across the whole viewport, one unit long in model space
    // (0.005 units per pattern bit on core; 2 pixels per bit with fixed stipple).
    QMatrix4x4 mvp;
    // Scaling acts on the vertices first and the translation after it, so x from 0 to 1 becomes 2x
    // - 1, from the left edge to the right.
    mvp.translate(-1.0f, 0.0f, 0.0f);
    mvp.scale(2.0f);
    QOpenGLShaderProgram* p = widget->bindProgram(Stipple, mvp, false, QMatrix4x4(), QGenericMatrix<3, 3, float>(),
                                                  false, QVector3D(), QVector3D(), 0.0f);
    ASSERT_NE(p, nullptr);
    p->setUniformValue("lineColor", QVector3D(1, 1, 1));
    // The tiny y lifts the line by 0.02 pixels in a 20 pixel high frame, off the border between
    // the two middle rows.
    const float verts[] = {0.0f, 0.001f, 0.0f, 1.0f, 0.001f, 0.0f};
    QOpenGLBuffer vb(QOpenGLBuffer::VertexBuffer);
    ASSERT_TRUE(vb.create());
    vb.bind();
    vb.allocate(verts, sizeof(verts));
    const int loc = p->attributeLocation("a_position");
    ASSERT_GE(loc, 0);
    p->enableAttributeArray(loc);
    // The attribute refers to the buffer bound at this moment, so vb is released only after the
    // draw.
    p->setAttributeBuffer(loc, GL_FLOAT, 0, 3, 0);
    f()->glDisable(GL_DEPTH_TEST);
    f()->glDrawArrays(GL_LINES, 0, 2);
    p->disableAttributeArray(loc);
    vb.release();
    widget->releaseProgram(Stipple);
    const QImage img = gl->grab();
    int lit = 0, runs = 0;
    bool prev = false;
    for (int x = 0; x < w; ++x) {
        bool on = false;
        // A column counts as lit if any of its pixels is bright, so the result does not depend on
        // the row the line lands in.
        for (int y = 0; y < h; ++y) on = on || img.pixelColor(x, y).red() > 128;
        lit += on;
        // Counts a dash at its first lit column only.
        runs += on && !prev;
        prev = on;
    }
    // Dashed: a good part of the line drawn, a good part left out, many dashes.
    EXPECT_GT(lit, w / 3);
    // With 16 pixels on and 16 off, about 100 of the 200 columns are lit, between the limits 66
    // and 180. A period of 32 pixels gives at least six dashes, above the five required.
    EXPECT_LT(lit, w * 9 / 10);
    EXPECT_GE(runs, 5);
}

TEST_P(GlWidgetTest, InitializeLogsTheGraphicsAndBuildsEverythingOnce)
{
    VD_REQUIRE_CONTEXT(*gl);
    // The store is static, so lines from an earlier run, such as the other profile's, would spoil
    // the count.
    LogCapture::lines().clear();
    el::Helpers::installLogDispatchCallback<LogCapture>("glwidget-test");
    widget->initializeGL();
    // Removed under the same id before anything else is logged, so the capture holds just this one
    // initialisation.
    el::Helpers::uninstallLogDispatchCallback<LogCapture>("glwidget-test");

    const QSurfaceFormat fmt = gl->context()->format();
    const std::string vendor = reinterpret_cast<const char*>(f()->glGetString(GL_VENDOR));
    const std::string version = reinterpret_cast<const char*>(f()->glGetString(GL_VERSION));
    const std::vector<std::string>& log = LogCapture::lines();
    ASSERT_EQ(log.size(), 3u) << "no failure lines, no \"Default VBO\" line";
    EXPECT_EQ(log[0], "Graphics : " + vendor + " - " + version);
    // The last number is 1 for a core context, 2 for compatibility and 0 when the format names
    // neither.
    EXPECT_EQ(log[1], QStringLiteral("Graphics : OpenGL %1.%2 Profile %3")
                          .arg(fmt.majorVersion())
                          .arg(fmt.minorVersion())
                          .arg(gl->isCore() ? 1 : (fmt.profile() == QSurfaceFormat::CompatibilityProfile ? 2 : 0))
                          .toStdString());
    // The text after the prefix depends on the machine, so only the prefix and a non-empty
    // remainder are checked.
    EXPECT_EQ(log[2].rfind("Platform : ", 0), 0u);
    EXPECT_GT(log[2].size(), std::string("Platform : ").size());

    EXPECT_TRUE(widget->isInitialised());
    ASSERT_NE(widget->getProgram(VN), nullptr);
    std::vector<VBOHandler*>* shapes = widget->getVBOS();
    ASSERT_EQ(shapes->size(), 4u);
    // Each pair is the handler type and its resolution, in the order in which the shapes are
    // stored.
    const int kinds[4][2] = {{0, 20}, {1, 10}, {2, 10}, {3, 10}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ((*shapes)[size_t(i)]->getHandlerType(), kinds[i][0]);
        EXPECT_EQ((*shapes)[size_t(i)]->getResolution(), kinds[i][1]);
    }
    // A second initialisation (a re-created context) builds nothing again.
    QOpenGLShaderProgram* vn = widget->getProgram(VN);
    // The program pointer and the count of four shapes must both stay as they were; rebuilding
    // would change the pointer or append shapes.
    widget->initializeGL();
    EXPECT_EQ(widget->getProgram(VN), vn);
    EXPECT_EQ(shapes->size(), 4u);
}

// Runs each test once per profile, with glProfileName supplying the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Profiles, GlWidgetTest, testing::Values(GLProfile::Core33, GLProfile::Compat21),
                         glProfileName);
