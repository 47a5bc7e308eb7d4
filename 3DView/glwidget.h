// The OpenGL surface of the 3D view. It never paints by itself: the scene's
// background pass draws everything through the services offered here (shader
// programs by kind with their standard uniforms set, the background gradient and
// the shared shapes of handles, markers and labels).
#pragma once

#include <QColor>
#include <QGenericMatrix>
#include <QMatrix4x4>
#include <QOpenGLWidget>
#include <QVector3D>
#include <array>
#include <vector>

class CustomOpenGLScene;
class VBOHandler;
class QOpenGLShaderProgram;
class QOpenGLVertexArrayObject;

// Kinds of shader program handed out by the widget. V position, N normal,
// C colour, T texture coordinate; VNtrf draws a shared shape with a per-draw
// transform. 7 has no program.
enum prog_type {
    VN = 0,
    VNC = 1,
    VNT = 2,
    VNCT = 3,
    VNtrf = 4,
    Lines = 5,
    LinesC = 6,
    Labels = 8,
    Background = 9,
    Stipple = 10
};

class glWidget : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit glWidget(QWidget* parent = nullptr);
    ~glWidget() override;

    // Builds every shader program of the current context's profile (3.x set for a
    // major version above 2, the 1.20 set otherwise). Works with whatever context
    // is current; on a core context it also creates the widget's vertex array object.
    void initShaders();
    // The four shared shapes (sphere, two handle shapes, billboard quad).
    void initVBOHandlers();

    // Binds the program of a kind and sets its standard uniforms; null (nothing
    // bound) for a kind without a program.
    QOpenGLShaderProgram* bindProgram(prog_type kind, QMatrix4x4 const& mvp, bool withModel, QMatrix4x4 const& model,
                                      QGenericMatrix<3, 3, float> const& normalMatrix, bool withLighting,
                                      QVector3D const& ambient, QVector3D const& specular, float const& shininess);
    void releaseProgram(prog_type kind);
    // Vertical gradient from the bottom colour to the top colour over the whole
    // viewport; leaves the depth test enabled. Nothing before initialisation.
    void drawBackGround(QColor const& top, QColor const& bottom);
    void gradient_background(float tr, float tg, float tb, float ta, float br, float bg, float bb, float ba);

    std::vector<VBOHandler*>* getVBOS() { return &shapes; }
    // True when the current context's major version is below 3.
    bool isOpenGL2();
    // The program of a kind 0..10 without binding it; null for other values.
    QOpenGLShaderProgram* getProgram(prog_type kind) const;

    // Core profiles need a vertex array object bound while drawing: the scene
    // binds the widget's own one for the whole frame. Nothing on older contexts.
    void bindVertexArray();
    void releaseVertexArray();

    bool isInitialised() const { return initialised; }
    void setScene(CustomOpenGLScene* s) { scene = s; }
    CustomOpenGLScene* getScene() const { return scene; }

    // Called by Qt with the widget's context current: writes the graphics lines of
    // the operations log and builds the programs and shapes (once).
    void initializeGL() override;

private:
    void buildProgram(int kind, const char* vertexFile, const char* fragmentFile, const char* geometryFile,
                      const char* tag);
    static bool currentIsCore3();

    bool initialised = false;
    CustomOpenGLScene* scene = nullptr;
    std::array<QOpenGLShaderProgram*, 11> programs{};
    std::vector<VBOHandler*> shapes;
    QOpenGLVertexArrayObject* vao = nullptr;
};
