// A straight line segment of the 3D scene, from an origin along a direction for a
// length: reference axes of the handle manager, the axis of every distance measure
// and the axes that commands place on the models. Drawn as one GL line in its own
// colour and width. The two end points live on the CPU side and are uploaded at
// the first draw after a move.
#pragma once

#include <QColor>
#include <QOpenGLFunctions>
#include <QString>

#include "GpuBuffer.h"
#include "SharedCount.h"
#include "Vec.h"

class QOpenGLShaderProgram;

class Axis3D : protected QOpenGLFunctions {
public:
    using Vec3 = meshkernel::Vec<3, float>;

    // Origin, direction (kept as given, not normalised), length, colour (three
    // floats), line width in pixels, name.
    Axis3D(float* origin, float* direction, float length, float* color, int thickness, QString const& name);
    // From one point to another: unit direction and the distance as length; equal
    // points give direction (1, 0, 0) and length 0.
    Axis3D(float* from, float* to, float* color, int thickness, QString const& name);
    virtual ~Axis3D();
    Axis3D(const Axis3D&) = delete;
    Axis3D& operator=(const Axis3D&) = delete;

    // Holders beyond the scene: share takes one, free drops one or, when none is
    // left, deletes the axis.
    Axis3D* sharePointer();
    void freeSharedPointer();
    int getReferenceCount() const { return referenceCount.load(); }

    // Fills the two end points.
    void initGeometry();
    void drawGeometry(QOpenGLShaderProgram* program, bool hiddenPass);

    void setPosAndSize(const float* origin, const float* direction, float length);
    void setPosAndSize(const float* origin, const float* direction, float length, const float* color, int thickness);
    void setPos(const float* origin, const float* direction);
    // Adds delta to the length when the result stays above 1.
    void setSizeIncrement(float delta);
    void invert();
    // Origin as a point; direction by the normal matrix, renormalised; length kept.
    void applyTransform(meshkernel::xform const& xf);

    Vec3 getOrigin() const { return origin; }
    Vec3 getDir() const { return direction; }
    float getSize() const { return length; }
    Vec3 getEnd() const { return origin + direction * length; }

    void setThickness(int t) { thickness = t; }
    int getThickness() const { return thickness; }
    void setColor(const float* c) { color = Vec3(c); }
    void setUniformColor(QColor const& c);
    QColor getUniformColor() const;
    Vec3 getColor() const { return color; }
    void showAsSelected(bool s) { selected = s; }
    bool isSelected() const { return selected; }
    // Marking an axis as a measure's also makes it persistent.
    void setMeasure(bool m);
    bool isMeasure() const { return measure; }

    void setVisible(bool v) { visible = v; }
    bool isVisible() const { return visible; }
    void toggleVisibility() { visible = !visible; }
    void setAlwaysVisible(bool v) { alwaysVisible = v; }
    bool isAlwaysVisible() const { return alwaysVisible; }
    void setName(QString const& n) { name = n; }
    QString getName() const { return name; }

    // Whether the ray passes within tolerance of the segment; out gets the point
    // on the segment (left alone on a miss).
    bool IntersectWithRay(float* rayOrigin, float* rayDirection, float tolerance, float* out);

    // CPU copy of the two end points (three floats each).
    const GpuBuffer& vertices() const { return vertexBuffer; }

    // Edit protection (a measure sets it on its axis); stored in the project file.
    bool locked = false;
    // Written to the project file; the handle manager's reference axes clear it.
    bool persistent = true;

private:
    GpuBuffer vertexBuffer{QOpenGLBuffer::VertexBuffer};
    SharedCount referenceCount;
    Vec3 origin;
    Vec3 direction;
    Vec3 color;
    float length = 0.0f;
    int thickness = 1;
    bool visible = true;
    bool alwaysVisible = false;
    bool measure = false;
    bool selected = false;
    QString name;
    bool glReady = false;
};
