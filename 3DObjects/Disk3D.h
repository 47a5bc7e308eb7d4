// A flat circular disc of the 3D scene, drawn filled (optionally transparent) or as
// its rim. The handle manager marks picked points and reference elements with
// disks; the scene owns them and deletes them directly (no reference count).
//
// The disc mesh and its vertex and index arrays are built on the CPU side at every
// change of centre, normal or radius; the first draw after a change uploads them.
#pragma once

#include <QOpenGLFunctions>
#include <QString>

#include "GpuBuffer.h"
#include "Vec.h"

class QOpenGLShaderProgram;
namespace meshkernel {
class Mesh;
}

class Disk3D : protected QOpenGLFunctions {
public:
    using Vec3 = meshkernel::Vec<3, float>;

    // segments: points on the rim (below 3 the disc still gets 3).
    Disk3D(Vec3 centre, Vec3 normal, float radius, float const* color, QString const& name, float opacity,
           int segments);
    virtual ~Disk3D();
    Disk3D(const Disk3D&) = delete;
    Disk3D& operator=(const Disk3D&) = delete;

    // Rebuilds the disc mesh and the buffers.
    void initGeometry();
    // The fill (fill true) or the rim; hiddenPass draws the rim thin.
    void drawGeometryVN(QOpenGLShaderProgram* program, bool fill, bool hiddenPass);

    void setPosAndSize(Vec3 centre, Vec3 normal, float radius);
    void setPosAndSize(float const* centre, float const* normal, float radius, float const* color);
    void setPos(Vec3 centre, Vec3 normal);
    // Moves the centre only; the normal stays.
    void applyTransform(meshkernel::xform const& xf);
    // Fill and rim colour.
    void setColor(float const* color);

    Vec3 getDiskCenter() const { return centre; }
    Vec3 getNormal() const { return normal; }
    float getRadius() const { return radius; }
    Vec3 getFillColor() const { return fillColor; }
    Vec3 getLineColor() const { return lineColor; }
    float getOpacity() const { return opacity; }
    void setOpacity(float o) { opacity = o; }
    QString getName() const { return name; }
    void setName(QString const& n) { name = n; }

    void setVisible(bool v) { visible = v; }
    bool isVisible() const { return visible; }
    void toggleVisibility() { visible = !visible; }

    // The disc in scene coordinates: vertex 0 the centre, then the rim in order.
    const meshkernel::Mesh* getMesh() const { return mesh; }
    int getIndexCount() const { return indexCount; }
    // Points on the rim as drawn.
    int getRimCount() const { return rimCount; }
    // CPU copies: 6 floats per vertex (position, normal) and 3 indices per face.
    const GpuBuffer& vertices() const { return vertexBuffer; }
    const GpuBuffer& indices() const { return indexBuffer; }

private:
    GpuBuffer vertexBuffer{QOpenGLBuffer::VertexBuffer};
    GpuBuffer indexBuffer{QOpenGLBuffer::IndexBuffer};
    int indexCount = 0;
    meshkernel::Mesh* mesh = nullptr;
    Vec3 centre;
    Vec3 normal;
    Vec3 fillColor;
    Vec3 lineColor{0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    bool visible = true;
    float opacity = 1.0f;
    int segments = 0;
    QString name;

    int rimCount = 0;
    bool glReady = false;
};
