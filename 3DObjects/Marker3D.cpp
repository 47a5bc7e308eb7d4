/*
 * Draws a point of the scene as a sphere, using a shape borrowed from the list given to setVBO().
 * Position and size form the model matrix, and with autoSize on each draw first derives the size
 * from the zoom. Colours are kept as three floats and converted to and from QColor at the
 * interface.
 */
#include "Marker3D.h"

#include <QMatrix4x4>
#include <QOpenGLShaderProgram>
#include <QVector3D>

#include "VBOHandler.h"

using meshkernel::point;
using meshkernel::xform;

Marker3D::Marker3D(float const* p, float s, float const* c, QString const& n, float op)
    : position(p), color(c), size(s), opacity(op), name(n)
{
}

Marker3D::~Marker3D() = default;

Marker3D* Marker3D::sharePointer()
{
    referenceCount.take();
    return this;
}

// Deletes the marker when no further holder is left, so the pointer must not be used after the
// call.
void Marker3D::freeSharedPointer()
{
    if (!referenceCount.drop()) delete this;  // the last holder
}

void Marker3D::setVBO(std::vector<VBOHandler*> const& shapes)
{
    sphereShape = shapes.empty() ? nullptr : shapes.front();
}

xform Marker3D::getTransformation() const
{
    return xform::translation(position) * xform::scaling(double(size));
}

void Marker3D::applyTransform(xform const& xf)
{
    position = xf * position;
}

void Marker3D::drawGeometry(QOpenGLShaderProgram* program, bool visiblePass, double zoom)
{
    // Size 0 is a pure text anchor; the test comes before the automatic size.
    if (!visible || size == 0.0f) return;
    // At zoom 2 this gives 0.01, or 0.005 for a small point. With autoSize off, the size last set
    // is drawn.
    if (autoSize) size = float((pointSmall ? 0.01 : 0.02) / zoom);
    if (!program) return;
    const point& c = selected ? selectedColor : color;
    program->setUniformValue("frontColor", QVector3D(c[0], c[1], c[2]));

    const xform M = getTransformation();
    // Normal matrix: the transpose of the inverse (the identity when singular).
    const xform inv = meshkernel::invert_xform(M);
    // A size of 0.02 puts 50 on the diagonal: normals keep their direction but not their length.
    xform N;
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col) N(r, col) = inv(col, r);
    QMatrix4x4 qm = VBOHandler::toQMatrix(M);
    QMatrix4x4 qn = VBOHandler::toQMatrix(N);
    if (sphereShape) sphereShape->drawGeometryVN(program, qm, qn, opacity, visiblePass);
}

void Marker3D::setPosAndSize(float const* p, float s)
{
    position = point(p);
    size = s;
}

void Marker3D::setPos(float const* p)
{
    position = point(p);
}

void Marker3D::setRefPoint(bool r)
{
    refPoint = r;
    // One-way: clearing the flag later leaves the point small.
    if (r) pointSmall = true;
}

void Marker3D::setColor(float const* c, float const* sel)
{
    color = point(c);
    if (sel) selectedColor = point(sel);
}

void Marker3D::setUniformColor(QColor const& c)
{
    color = point(float(c.redF()), float(c.greenF()), float(c.blueF()));
}

void Marker3D::setUniformColorSelected(QColor const& c)
{
    selectedColor = point(float(c.redF()), float(c.greenF()), float(c.blueF()));
}

QColor Marker3D::getUniformColor() const
{
    const int r = int(color[0] * 255.0f), g = int(color[1] * 255.0f), b = int(color[2] * 255.0f);
    auto inRange = [](int v) { return v >= 0 && v <= 255; };
    // A channel outside 0..255 yields an invalid QColor instead of a clamped one: 1.5 becomes 382
    // and is rejected.
    if (!inRange(r) || !inRange(g) || !inRange(b)) return QColor();
    return QColor(r, g, b);
}
