// Small OpenGL helpers shared by the scene objects' drawing.
#pragma once

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QVector3D>

namespace scenegl {

// Whether a scene object draws now: it is shown, has a program and a context is
// current. Resolves the object's OpenGL functions on the first such draw (resolved
// records that).
inline bool readyToDraw(bool visible, const QOpenGLShaderProgram* program, QOpenGLFunctions& functions,
                        bool& resolved)
{
    if (!visible || !program || !QOpenGLContext::currentContext()) return false;
    if (!resolved) {
        functions.initializeOpenGLFunctions();
        resolved = true;
    }
    return true;
}

// Feeds the attribute at location (nothing when it is below 0) from the bound
// vertex buffer: size floats at byte offset of every stride bytes.
inline void feedFloats(QOpenGLShaderProgram* program, int location, int offset, int size, int stride)
{
    if (location < 0) return;
    program->enableAttributeArray(location);
    program->setAttributeBuffer(location, GL_FLOAT, offset, size, stride);
}

// The same for the named attribute; returns its location (-1: the program has none).
inline int feedFloats(QOpenGLShaderProgram* program, const char* name, int offset, int size, int stride)
{
    const int location = program->attributeLocation(name);
    feedFloats(program, location, offset, size, stride);
    return location;
}

// Plain shading for the lit programs: no x-ray, no physically based shading and
// the default material.
inline void setPlainShading(QOpenGLShaderProgram* program)
{
    program->setUniformValue("xray", 0);
    program->setUniformValue("xray_params", QVector3D(0, 0, 0));
    program->setUniformValue("pbr", 0);
    program->setUniformValue("F0", 0.8f);
    program->setUniformValue("roughness", 0.1f);
    program->setUniformValue("k", 0.2f);
    program->setUniformValue("metallic", 0.0f);
}

}  // namespace scenegl
