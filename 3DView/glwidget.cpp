#include "glwidget.h"

#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLShaderProgram>
#include <QOpenGLVersionFunctionsFactory>
#include <QOpenGLVertexArrayObject>
#include <QRegularExpression>
#include <QStringList>
#include <QSurfaceFormat>
#include <QSysInfo>
#include <QTextStream>
#include <QVector4D>

#include <span>

#include <easylogging++.h>

#include "VBOHandler.h"

namespace {

// The processor's model name, for the operations log.
QString cpuDescription()
{
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&f);
        QString line;
        while (in.readLineInto(&line)) {
            if (line.startsWith(QLatin1String("model name"))) {
                const int colon = line.indexOf(QLatin1Char(':'));
                if (colon >= 0) return line.mid(colon + 1).trimmed();
            }
        }
    }
    return QSysInfo::currentCpuArchitecture();
}

// A compiled-in shader file; *found tells whether the resource could be opened.
QString readShaderResource(const QString& file, bool* found = nullptr)
{
    QFile f(QStringLiteral(":/Shaders/Shaders/") + file);
    const bool opened = f.open(QIODevice::ReadOnly);
    if (found) *found = opened;
    return opened ? QString::fromUtf8(f.readAll()) : QString();
}

// Nesting allowed for shared shader chunks; deeper (or circular) includes stay unexpanded.
constexpr int kMaxIncludeDepth = 8;

// Replaces every line `#include "chunk.glsl"` by the text of that chunk from the same
// resource folder, chunks included by chunks too. A line naming an unknown chunk is kept,
// so the compiler rejects it and the failure is logged like any other.
QString expandIncludes(const QString& source, int depth)
{
    static const QRegularExpression includeLine(QStringLiteral(R"re(^[ \t]*#[ \t]*include[ \t]+"([^"]+)"[ \t]*$)re"));
    const QStringList lines = source.split(QLatin1Char('\n'));
    QString out;
    out.reserve(source.size());
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const QRegularExpressionMatch m = includeLine.match(line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line);
        bool found = false;
        QString chunk;
        if (m.hasMatch() && depth < kMaxIncludeDepth) chunk = readShaderResource(m.captured(1), &found);
        if (!found) {
            out += line;
        } else {
            out += expandIncludes(chunk, depth + 1);
            if (out.endsWith(QLatin1Char('\n'))) out.chop(1);
        }
        if (i + 1 < lines.size()) out += QLatin1Char('\n');
    }
    return out;
}

// A compiled-in shader source with its chunks expanded; empty text when the resource cannot be opened.
QString readSource(const char* file)
{
    if (!file || !*file) return {};
    const QString text = readShaderResource(QString::fromLatin1(file));
    return text.isEmpty() ? text : expandIncludes(text, 0);
}

QOpenGLFunctions_2_1* legacyFunctions()
{
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    if (!ctx || ctx->isOpenGLES() || ctx->format().profile() == QSurfaceFormat::CoreProfile) return nullptr;
    return QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(ctx);
}

int currentMajorVersion()
{
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    return ctx ? ctx->format().majorVersion() : 0;
}

// The source files of one program and the tag its build failures are logged with.
struct ShaderSources {
    prog_type kind;
    const char* vertex;
    const char* fragment;
    const char* geometry;
    const char* tag;
};

// Programs of an OpenGL 3 or later context, in the order they are built.
constexpr ShaderSources kCore3Programs[] = {
    {VN, "VN_v3.glsl", "VN_f3.glsl", nullptr, "S-VN3 "},
    {VNC, "VNC_v3.glsl", "VNC_f3.glsl", nullptr, "S-VNC3 "},
    {VNT, "VNT_v3.glsl", "VNT_f3.glsl", nullptr, "S-VNT3 "},
    {VNCT, "VNCT_v3.glsl", "VNCT_f3.glsl", nullptr, "S-VNCT3 "},
    {VNtrf, "VNtrf_v3.glsl", "VNtrf_f3.glsl", nullptr, "S-VNtrf3 "},
    {Lines, "Lines_v3.glsl", "Lines_f3.glsl", nullptr, "S-Lines3 "},
    {LinesC, "LinesC_v3.glsl", "LinesC_f3.glsl", nullptr, "S-LinesC3 "},
    {Labels, "Label_v3.glsl", "Label_f3.glsl", nullptr, "S-Labels3 "},
    {Background, "background_v3.glsl", "background_f3.glsl", nullptr, "S-Background3 "},
    {Stipple, "stipple_v3.glsl", "stipple_f3.glsl", "stipple_g3.glsl", "S-Stipple3 "},
};

// Programs of an OpenGL 2 context (no background or stipple program), in build order.
constexpr ShaderSources kLegacyPrograms[] = {
    {VN, "vShaderVN.glsl", "fShaderVN.glsl", nullptr, "S-VN "},
    {VNC, "vShaderVNC.glsl", "fShaderVNC.glsl", nullptr, "S-VNC "},
    {VNT, "vShaderVNT.glsl", "fShaderVNT.glsl", nullptr, "S-VNT "},
    {VNCT, "vShaderVNCT.glsl", "fShaderVNCT.glsl", nullptr, "S-VNCT "},
    {VNtrf, "vShaderVNtrf.glsl", "fShaderVNtrf.glsl", nullptr, "S-VNtrf "},
    {Labels, "vShaderLabel.glsl", "fShaderLabel.glsl", nullptr, "S-Labels "},
    {Lines, "vShaderLines.glsl", "fShaderLines.glsl", nullptr, "S-Lines "},
    {LinesC, "vShaderLinesC.glsl", "fShaderLinesC.glsl", nullptr, "S-LinesC "},
};

}  // namespace

glWidget::glWidget(QWidget* parent) : QOpenGLWidget(parent, Qt::WindowFlags()) {}

glWidget::~glWidget()
{
    // The programs and shapes live in the widget's context once it has been shown;
    // before that they belong to whatever context built them (tests).
    const bool own = context() && context()->isValid() && isValid();
    if (own) makeCurrent();
    for (VBOHandler* s : shapes) delete s;
    shapes.clear();
    for (QOpenGLShaderProgram*& p : programs) {
        if (!p) continue;
        p->removeAllShaders();
        delete p;
        p = nullptr;
    }
    if (vao) {
        vao->destroy();
        delete vao;
        vao = nullptr;
    }
    if (own) doneCurrent();
}

bool glWidget::currentIsCore3() { return currentMajorVersion() >= 3; }

bool glWidget::isOpenGL2() { return currentMajorVersion() < 3; }

void glWidget::initializeGL()
{
    if (initialised) return;
    initialised = true;
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    if (ctx) {
        QOpenGLFunctions* f = ctx->functions();
        const char* vendor = reinterpret_cast<const char*>(f->glGetString(GL_VENDOR));
        const char* version = reinterpret_cast<const char*>(f->glGetString(GL_VERSION));
        LOG(INFO) << "Graphics : " << (vendor ? vendor : "") << " - " << (version ? version : "");
        const QSurfaceFormat fmt = ctx->format();
        LOG(INFO) << QStringLiteral("Graphics : OpenGL %1.%2 Profile %3")
                         .arg(fmt.majorVersion())
                         .arg(fmt.minorVersion())
                         .arg(int(fmt.profile()))
                         .toStdString();
    }
    LOG(INFO) << QStringLiteral("Platform : %1").arg(cpuDescription()).toStdString();
    initShaders();
    initVBOHandlers();
}

void glWidget::buildProgram(int kind, const char* vertexFile, const char* fragmentFile, const char* geometryFile,
                            const char* tag)
{
    const QString vs = readSource(vertexFile), fs = readSource(fragmentFile), gs = readSource(geometryFile);
    auto* p = new QOpenGLShaderProgram();
    programs[size_t(kind)] = p;
    int failure = 0;
    // A missing source counts as a failed compilation of its stage.
    if (vs.isEmpty() || !p->addShaderFromSourceCode(QOpenGLShader::Vertex, vs))
        failure = 1;
    else if (fs.isEmpty() || !p->addShaderFromSourceCode(QOpenGLShader::Fragment, fs))
        failure = 2;
    else if (!gs.isEmpty() && !p->addShaderFromSourceCode(QOpenGLShader::Geometry, gs))
        failure = 3;
    else if (!p->link())
        failure = 3;
    else if (!p->bind())
        failure = 4;
    if (failure) {
        LOG(INFO) << tag << p->log().toStdString() << failure;
        return;
    }
    if (kind == Stipple) {
        // The dash of the compatibility contexts (glLineStipple(2, 0x00FF)): 16
        // pixels drawn, 16 left out.
        p->setUniformValue("pattern", 0x00FF);
        p->setUniformValue("factor", 2.0f);
    }
    p->release();
}

void glWidget::initShaders()
{
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    if (!ctx) return;
    for (QOpenGLShaderProgram*& p : programs) {
        delete p;
        p = nullptr;
    }
    const bool core3 = ctx->format().majorVersion() > 2;
    if (core3 && ctx->format().profile() == QSurfaceFormat::CoreProfile && !vao) {
        vao = new QOpenGLVertexArrayObject();
        vao->create();
    }
    const std::span<const ShaderSources> sources =
        core3 ? std::span<const ShaderSources>(kCore3Programs) : std::span<const ShaderSources>(kLegacyPrograms);
    for (const ShaderSources& src : sources) buildProgram(src.kind, src.vertex, src.fragment, src.geometry, src.tag);
    // A failed build may have left its program bound.
    ctx->functions()->glUseProgram(0);
}

void glWidget::initVBOHandlers()
{
    // (kind, resolution): marker sphere, the two handle shapes, label quad.
    static const int shapeTable[4][2] = {{SPHERE, 20}, {DOUBLE_ARROW, 10}, {SPLIT_DOUBLE_ARROW, 10}, {BILLBOARD, 10}};
    for (const auto& s : shapeTable) shapes.push_back(new VBOHandler(s[0], s[1]));
    if (shapes.size() != 4) LOG(INFO) << "Default VBO " << shapes.size();
}

QOpenGLShaderProgram* glWidget::getProgram(prog_type kind) const
{
    const int k = int(kind);
    if (k < 0 || k > 10) return nullptr;
    return programs[size_t(k)];
}

QOpenGLShaderProgram* glWidget::bindProgram(prog_type kind, QMatrix4x4 const& mvp, bool withModel,
                                            QMatrix4x4 const& model, QGenericMatrix<3, 3, float> const& normalMatrix,
                                            bool withLighting, QVector3D const& ambient, QVector3D const& specular,
                                            float const& shininess)
{
    const int k = int(kind);
    QOpenGLShaderProgram* p = nullptr;
    bool legacyStipple = false;
    if (k >= 0 && k <= 9) {
        p = programs[size_t(k)];
    } else if (k == Stipple) {
        if (currentIsCore3()) {
            p = programs[Stipple];
        } else {
            p = programs[Lines];
            legacyStipple = true;
        }
    }
    if (!p) return nullptr;
    // A program that failed to build is handed out all the same.
    p->bind();
    if (k == Background) return p;

    p->setUniformValue("mvp_matrix", mvp);
    if (k == Stipple) {
        if (legacyStipple) {
            // The fixed-function stipple counts at least one step per segment, so
            // polylines of short segments came out striped: the lines program
            // dashes by window position instead.
            p->setUniformValue("stipple", 1);
        } else if (QOpenGLContext* ctx = QOpenGLContext::currentContext()) {
            // The dash is measured in window pixels.
            GLint vp[4] = {0, 0, 1, 1};
            ctx->functions()->glGetIntegerv(GL_VIEWPORT, vp);
            p->setUniformValue("viewport", QVector2D(float(vp[2]), float(vp[3])));
        }
        return p;
    }
    if (withModel) {
        p->setUniformValue("modelMatrix", model);
        p->setUniformValue("normalMatrix", normalMatrix);
        if (withLighting) {
            p->setUniformValue("ambientColor", ambient);
            p->setUniformValue("specColor", specular);
            p->setUniformValue("Shininess", shininess);
            p->setUniformValue("shinmode", shininess < 1024.0f ? 1 : 0);
        }
    }
    return p;
}

void glWidget::releaseProgram(prog_type kind)
{
    const int k = int(kind);
    if (k < 0 || k > 10) return;
    if (k == Stipple && !currentIsCore3()) {
        if (programs[Lines]) {
            programs[Lines]->setUniformValue("stipple", 0);
            programs[Lines]->release();
        }
        return;
    }
    if (programs[size_t(k)]) programs[size_t(k)]->release();
}

void glWidget::bindVertexArray()
{
    if (!vao || !vao->isCreated()) return;
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    if (!ctx || ctx->format().profile() != QSurfaceFormat::CoreProfile) return;
    vao->bind();
}

void glWidget::releaseVertexArray()
{
    if (vao && vao->isCreated()) vao->release();
}

void glWidget::drawBackGround(QColor const& top, QColor const& bottom)
{
    // Programs exist once initShaders has run (initializeGL runs it).
    bool built = false;
    for (QOpenGLShaderProgram* p : programs) built = built || p;
    if (!initialised && !built) return;
    gradient_background(float(top.redF()), float(top.greenF()), float(top.blueF()), float(top.alphaF()),
                        float(bottom.redF()), float(bottom.greenF()), float(bottom.blueF()), float(bottom.alphaF()));
}

void glWidget::gradient_background(float tr, float tg, float tb, float ta, float br, float bg, float bb, float ba)
{
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    if (!ctx) return;
    QOpenGLFunctions* f = ctx->functions();
    f->glDisable(GL_DEPTH_TEST);
    if (ctx->format().majorVersion() >= 3) {
        QOpenGLShaderProgram* p = programs[Background];
        if (p && p->bind()) {
            // Core profiles draw only with a vertex array object bound.
            GLint boundVao = 0;
            if (ctx->format().profile() == QSurfaceFormat::CoreProfile) {
                f->glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &boundVao);
                if (!boundVao) bindVertexArray();
            }
            p->setUniformValue("top_color", QVector4D(tr, tg, tb, ta));
            p->setUniformValue("bot_color", QVector4D(br, bg, bb, ba));
            f->glDrawArrays(GL_TRIANGLES, 0, 3);
            p->release();
        }
    } else if (QOpenGLFunctions_2_1* g = legacyFunctions()) {
        g->glUseProgram(0);
        g->glMatrixMode(GL_PROJECTION);
        g->glPushMatrix();
        g->glLoadIdentity();
        g->glMatrixMode(GL_MODELVIEW);
        g->glPushMatrix();
        g->glLoadIdentity();
        g->glBegin(GL_QUADS);
        g->glColor3f(br, bg, bb);
        g->glVertex2f(-1.0f, -1.0f);
        g->glVertex2f(1.0f, -1.0f);
        g->glColor3f(tr, tg, tb);
        g->glVertex2f(1.0f, 1.0f);
        g->glVertex2f(-1.0f, 1.0f);
        g->glEnd();
        g->glPopMatrix();
        g->glMatrixMode(GL_PROJECTION);
        g->glPopMatrix();
        g->glMatrixMode(GL_MODELVIEW);
    }
    f->glEnable(GL_DEPTH_TEST);
}
