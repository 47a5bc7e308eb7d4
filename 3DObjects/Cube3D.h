// Corner marker of an axis-aligned cube: the three edges that meet at its lowest
// corner, drawn as three line segments along x, y and z in the program's current
// line colour.
#pragma once

#include <QOpenGLFunctions>

#include "GpuBuffer.h"
#include "Vec.h"

class QOpenGLShaderProgram;

class Cube3D : protected QOpenGLFunctions {
public:
    using Vec3 = meshkernel::Vec<3, float>;

    Cube3D(float* centre, float halfSize);
    virtual ~Cube3D();
    Cube3D(const Cube3D&) = delete;
    Cube3D& operator=(const Cube3D&) = delete;

    void setPosAndSize(float const* centre, float halfSize);
    void applyTransform(meshkernel::xform const& xf);
    // Fills the six segment end points.
    void initGeometry();
    void drawGeometry(QOpenGLShaderProgram* program);

    void setVisible(bool v) { visible = v; }
    bool isVisible() const { return visible; }
    void toggleVisibility() { visible = !visible; }
    Vec3 getCentre() const { return centre; }
    float getHalfSize() const { return halfSize; }
    // CPU copy of the six end points (three floats each), segment by segment.
    const GpuBuffer& vertices() const { return vertexBuffer; }

private:
    GpuBuffer vertexBuffer{QOpenGLBuffer::VertexBuffer};
    Vec3 centre;
    float halfSize = 0.0f;
    bool visible = true;
    bool glReady = false;
};
