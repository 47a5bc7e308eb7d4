// Shared shapes of the 3D view: a sphere, two double-headed arrows and a flat
// quad, built once by the view and borrowed by every handle, marker and label.
// Each shape is a vertex buffer (and, except the quad, an index buffer) in model
// units around the origin; its users place it through a model matrix (handles,
// markers) or through the label program (labels).
//
// The arrays are built on the CPU in the constructor; the GL buffers are created
// and filled at the first draw, with the view's context current.
#pragma once

#include <QMatrix4x4>
#include <QOpenGLFunctions>
#include <cstdint>

#include "GpuBuffer.h"
#include "Vec.h"

class QOpenGLShaderProgram;

namespace meshkernel {
class Mesh;
}

// Kinds of shared shape (a plain int).
enum VBOHANDLERGEOMETRY : int {
    SPHERE = 0,              // sphere of radius 1 around the origin
    DOUBLE_ARROW = 1,        // arrow along Z, a head at each end, continuous shaft
    SPLIT_DOUBLE_ARROW = 2,  // the same heads, shaft open between z = -1.3 and 1.3
    BILLBOARD = 3            // 4-vertex quad for screen-facing labels
};

class VBOHandler : private QOpenGLFunctions {
public:
    // type is a VBOHANDLERGEOMETRY value; resolution the tessellation parameter
    // (the sphere gets 2 * resolution slices and stacks, an arrow piece
    // 2 * resolution steps around).
    VBOHandler(int type, int resolution);
    virtual ~VBOHandler();
    VBOHandler(const VBOHandler&) = delete;
    VBOHandler& operator=(const VBOHandler&) = delete;

    // Fills the CPU side of the buffers (uploaded at the first draw).
    void initGeometry();
    // A new mesh of the shape (owned by the caller) for SPHERE, DOUBLE_ARROW and
    // SPLIT_DOUBLE_ARROW, with vertex normals; null for any other type.
    meshkernel::Mesh* initMesh() const;

    // Draws shapes 0 to 2 with a program the caller has bound and given its view
    // uniforms and "frontColor". trf is the model matrix ("trf"), ntrf the normal
    // matrix ("ntrf"). visiblePass false draws the faint pass of the part hidden
    // behind geometry (additive, depth test reversed).
    void drawGeometryVN(QOpenGLShaderProgram* program, QMatrix4x4& trf, QMatrix4x4& ntrf, float alpha,
                        bool visiblePass);

    // The quad: binds the vertex buffer and points "a_position" at it; returns the
    // attribute location (-1 when the program has none or nothing could be bound).
    int bindBillboardVBuffer(QOpenGLShaderProgram* program);
    void releaseBillboardVBuffer(QOpenGLShaderProgram* program, int location);

    // A kernel transform (column-major doubles) as the float matrix the shape
    // uniforms take.
    static QMatrix4x4 toQMatrix(const meshkernel::xform& m);

    int getHandlerType() const { return geometryType; }
    int getResolution() const { return resolution; }
    int getIndexCount() const { return indexCount; }
    // CPU copies of the buffers (interleaved position + normal floats, or
    // positions only for the quad; unsigned 32-bit triangle corners).
    const GpuBuffer& getVertexBuffer() const { return vertexBuffer; }
    const GpuBuffer& getIndexBuffer() const { return indexBuffer; }

private:
    bool ensureFunctions();

    GpuBuffer vertexBuffer{QOpenGLBuffer::VertexBuffer};
    GpuBuffer indexBuffer{QOpenGLBuffer::IndexBuffer};
    int geometryType = SPHERE;
    int resolution = 0;
    int indexCount = 0;
};
