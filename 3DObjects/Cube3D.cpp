/*
 * Turns a centre and a half size into three segments that share the cube's lowest corner. The
 * constructor, setPosAndSize and applyTransform all finish in initGeometry, which refills the
 * buffer that drawGeometry later binds.
 */
#include "Cube3D.h"
#include "SceneGL.h"

#include <QOpenGLContext>
#include <QOpenGLShaderProgram>

Cube3D::Cube3D(float* c, float h) : centre(c), halfSize(h)
{
    initGeometry();
}

Cube3D::~Cube3D() = default;

void Cube3D::setPosAndSize(float const* c, float h)
{
    centre = Vec3(c);
    halfSize = h;
    initGeometry();
}

void Cube3D::applyTransform(meshkernel::xform const& xf)
{
    centre = xf * centre;
    initGeometry();
}

void Cube3D::initGeometry()
{
    // The edge e is twice the half size: centre (0, 0, 0) with h = 2 puts m at (-2, -2, -2) and
    // the x segment's far end at (2, -2, -2).
    const float h = halfSize, e = 2.0f * halfSize;
    const Vec3 m(centre[0] - h, centre[1] - h, centre[2] - h);
    const Vec3 pts[6] = {m, m + Vec3(e, 0, 0), m, m + Vec3(0, e, 0), m, m + Vec3(0, 0, e)};
    vertexBuffer.set(pts, 6);
}

void Cube3D::drawGeometry(QOpenGLShaderProgram* program)
{
    if (!scenegl::readyToDraw(visible, program, *this, glReady)) return;
    if (!vertexBuffer.bind()) return;
    const int aPos = scenegl::feedFloats(program, "a_position", 0, 3, 12);
    const bool core = QOpenGLContext::currentContext()->format().profile() == QSurfaceFormat::CoreProfile;
    glLineWidth(core ? 1.0f : 3.0f);
    glDrawArrays(GL_LINES, 0, 6);
    glLineWidth(1.0f);
    if (aPos >= 0) program->disableAttributeArray(aPos);
    vertexBuffer.release();
}
