/*
 * Keeps a segment as origin, direction and length and draws it as one GL line. Changes to these
 * three end in initGeometry, which recomputes both end points for the vertex buffer; colour, width
 * and selection are read at draw time and need no refill. Picking works from the fields, not from
 * the buffer.
 */
#include "Axis3D.h"

#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QVector3D>
#include <cmath>

#include "intersectors/ray_mesh_intersectors.h"
#include "SceneStyle.h"
#include "SceneGL.h"

Axis3D::Axis3D(float* o, float* d, float l, float* c, int t, QString const& n)
    : origin(o), direction(d), color(c), length(l), thickness(t), name(n)
{
    initGeometry();
}

Axis3D::Axis3D(float* from, float* to, float* c, int t, QString const& n)
    : origin(from), color(c), thickness(t), name(n)
{
    const Vec3 d = Vec3(to) - origin;
    // Equal points would divide by zero below. Otherwise (0, 0, 0) to (3, 0, 4) gives length 5 and
    // direction (0.6, 0, 0.8).
    if (len2(d) == 0.0f) {
        direction = Vec3(1.0f, 0.0f, 0.0f);
        length = 0.0f;
    } else {
        length = len(d);
        direction = d / length;
    }
    initGeometry();
}

Axis3D::~Axis3D() = default;

Axis3D* Axis3D::sharePointer()
{
    referenceCount.take();
    return this;
}

void Axis3D::freeSharedPointer()
{
    // The axis may be gone after this, so the caller must not use its pointer again; delete also
    // requires an axis made with new.
    if (!referenceCount.drop()) delete this;  // the last holder
}

void Axis3D::initGeometry()
{
    // A direction that is not of unit length stretches the segment: (0, 0, 2) with length 5 ends
    // 10 units from the origin.
    const Vec3 pts[2] = {origin, getEnd()};
    vertexBuffer.set(pts, 2);
}

void Axis3D::setPosAndSize(const float* o, const float* d, float l)
{
    origin = Vec3(o);
    direction = Vec3(d);
    length = l;
    initGeometry();
}

void Axis3D::setPosAndSize(const float* o, const float* d, float l, const float* c, int t)
{
    color = Vec3(c);
    thickness = t;
    setPosAndSize(o, d, l);
}

void Axis3D::setPos(const float* o, const float* d)
{
    origin = Vec3(o);
    direction = Vec3(d);
    initGeometry();
}

void Axis3D::setSizeIncrement(float delta)
{
    // The limit applies to the result, whatever the sign of delta: 1.5 with -0.5 gives exactly 1
    // and is refused.
    if (length + delta > 1.0f) {
        length += delta;
        initGeometry();
    }
}

void Axis3D::invert()
{
    direction = -direction;
    initGeometry();
}

void Axis3D::applyTransform(meshkernel::xform const& xf)
{
    origin = xf * origin;
    // Normal matrix: the inverse with its translation dropped and its 3x3 block
    // transposed (the identity for a singular xf).
    meshkernel::xform n = meshkernel::invert_xform(xf);
    n[12] = n[13] = n[14] = 0;
    std::swap(n[1], n[4]);
    std::swap(n[2], n[8]);
    std::swap(n[6], n[9]);
    // Renormalising keeps a scale in xf from changing the drawn length, since getEnd multiplies
    // direction by length.
    direction = normalized(n * direction);
    initGeometry();
}

void Axis3D::setUniformColor(QColor const& c)
{
    color = Vec3(float(c.redF()), float(c.greenF()), float(c.blueF()));
}

QColor Axis3D::getUniformColor() const
{
    return QColor(int(color[0] * 255), int(color[1] * 255), int(color[2] * 255));
}

void Axis3D::setMeasure(bool m)
{
    measure = m;
    if (m) persistent = true;
}

bool Axis3D::IntersectWithRay(float* rayOrigin, float* rayDirection, float tolerance, float* out)
{
    Vec3 hit;
    const Vec3 a = origin, b = getEnd(), ro(rayOrigin), rd(rayDirection);
    if (!meshkernel::raySegmentNearHit(a, b, ro, rd, hit, tolerance)) {
        // The kernel's test leaves out rays square to the segment, which is how the
        // orthographic view looks at an axis lying in the screen plane. There the
        // point of the segment's line nearest the ray's line is the foot of the ray
        // origin.
        const Vec3 s = b - a, c = cross(s, rd);
        const float cl = len(c), sl = len(s), dl = len(rd);
        if (!(cl >= 1e-6f) || !(sl > 0.0f) || !(dl > 0.0f)) return false;
        if (!(std::fabs(dot(s, rd)) / (sl * dl) <= 1e-6f)) return false;  // an ordinary miss
        // The distance between the two lines is the part of w along their common normal c. For a
        // segment (0, 0, 0) to (10, 0, 0) and a ray from (4, 0.5, 20) along (0, 0, -1), c is (0,
        // 10, 0) and the distance 5 / 10 = 0.5.
        const Vec3 w = ro - a;
        if (!(std::fabs(dot(w, c)) / cl <= tolerance)) return false;
        // Distance along the segment, 4 in that example, so hit is (4, 0, 0). It may overrun
        // either end by tolerance.
        const float u = dot(w, s) / sl;
        if (!(u + tolerance >= 0.0f && u - tolerance <= sl)) return false;
        hit = a + s * (u / sl);
    }
    out[0] = hit[0];
    out[1] = hit[1];
    out[2] = hit[2];
    return true;
}

void Axis3D::drawGeometry(QOpenGLShaderProgram* program, bool hiddenPass)
{
    if (!scenegl::readyToDraw(visible, program, *this, glReady)) return;
    if (!vertexBuffer.bind()) return;
    const int aPos = scenegl::feedFloats(program, "a_position", 0, 3, 12);
    const QVector3D c = selected ? SceneStyle::current().selectedAxis : QVector3D(color[0], color[1], color[2]);
    program->setUniformValue("lineColor", c);
    // Core profiles have no wide lines.
    const bool core = QOpenGLContext::currentContext()->format().profile() == QSurfaceFormat::CoreProfile;
    const float w = hiddenPass || core ? 1.0f : float(thickness);
    // GL rejects a width of zero or less, so such a thickness draws at 1.
    glLineWidth(w > 0.0f ? w : 1.0f);
    glDrawArrays(GL_LINES, 0, 2);
    glLineWidth(1.0f);
    if (aPos >= 0) program->disableAttributeArray(aPos);
    vertexBuffer.release();
}
