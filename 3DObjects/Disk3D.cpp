/*
 * Builds a flat disc as a mesh and draws it either filled or as its rim. initGeometry makes a disc
 * in the xy plane, scales, turns and moves it into place, then copies it to a vertex buffer of
 * positions and normals and an index buffer for the triangles. Changes of centre, normal or radius
 * rebuild all of that, while colours and opacity are passed as uniforms at draw time. The object
 * owns its mesh and replaces it on each rebuild, so a pointer to the old mesh must not be kept.
 */
#include "Disk3D.h"

#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QVector3D>
#include <algorithm>
#include <cmath>

#include "EntityConstructor.h"
#include "Mesh.h"
#include "MeshTransforms.h"
#include "SceneGL.h"

Disk3D::Disk3D(Vec3 c, Vec3 n, float r, float const* color, QString const& nm, float op, int seg)
    : centre(c), normal(n), fillColor(color), radius(r), opacity(op), segments(seg), name(nm)
{
    initGeometry();
}

Disk3D::~Disk3D()
{
    delete mesh;
}

void Disk3D::initGeometry()
{
    // Deleting null is harmless, so this also serves a first build, provided mesh is null by then.
    delete mesh;
    mesh = EntityConstructor().make_disc(segments, 1);
    // An empty mesh stands in when no disc could be made, so the code below needs no null checks.
    if (!mesh) mesh = new meshkernel::Mesh();
    mesh->need_normals(false);

    // Turn +z onto the normal; a normal along z (either way) or zero keeps the
    // identity.
    const Vec3 a(-normal[1], normal[0], 0.0f);
    meshkernel::xform R;
    if (len2(a) != 0.0f) {
        // Rotation axis a is +z cross normal, and the angle comes from the normal's z alone, so
        // the normal must have unit length. Normal (1, 0, 0) gives axis (0, 1, 0) and 90 degrees.
        // The clamp keeps rounding just past 1 from turning acos into NaN.
        const float angle = std::acos(std::clamp(normal[2], -1.0f, 1.0f));
        R = meshkernel::xform::rotation(double(angle), normalized(a));
    }
    // Applied right to left: scaling and turning happen while the disc is still centred on the
    // origin, so neither one shifts its centre.
    const meshkernel::xform xf =
        meshkernel::xform::translation(centre) * R * meshkernel::xform::scaling(double(radius));
    meshkernel::apply_xform(mesh, xf, true, true);

    const size_t nv = mesh->vertices.size();
    // Without one normal per vertex the disc's own normal is used, which suits a flat surface and
    // avoids reading past the list.
    const bool haveNormals = mesh->normals.size() == nv;
    std::vector<float> v(nv * 6);
#pragma omp parallel for schedule(static) if (nv > 65536)
    for (ptrdiff_t i = 0; i < ptrdiff_t(nv); ++i) {
        const Vec3& p = mesh->vertices[size_t(i)];
        const Vec3 nn = haveNormals ? mesh->normals[size_t(i)] : normal;
        float* r = v.data() + 6 * i;
        r[0] = p[0];
        r[1] = p[1];
        r[2] = p[2];
        r[3] = nn[0];
        r[4] = nn[1];
        r[5] = nn[2];
    }
    vertexBuffer.set(v);

    const size_t nf = mesh->faces.size();
    std::vector<uint32_t> idx(nf * 3);
    for (size_t f = 0; f < nf; ++f)
        for (int k = 0; k < 3; ++k) idx[3 * f + size_t(k)] = uint32_t(mesh->faces[f][k]);
    indexBuffer.set(idx);
    indexCount = int(idx.size());
    // The rim is every vertex after the centre (the disc clamps counts below 3).
    rimCount = nv > 1 ? int(nv - 1) : 0;
}

void Disk3D::setPosAndSize(Vec3 c, Vec3 n, float r)
{
    centre = c;
    normal = n;
    radius = r;
    initGeometry();
}

void Disk3D::setPosAndSize(float const* c, float const* n, float r, float const* color)
{
    centre = Vec3(c);
    normal = Vec3(n);
    fillColor = Vec3(color);
    radius = r;
    initGeometry();
}

void Disk3D::setPos(Vec3 c, Vec3 n)
{
    centre = c;
    normal = n;
    initGeometry();
}

void Disk3D::applyTransform(meshkernel::xform const& xf)
{
    centre = xf * centre;
    initGeometry();
}

void Disk3D::setColor(float const* color)
{
    fillColor = Vec3(color);
    // Both colours are set at draw time as uniforms, so the buffers need no refill.
    lineColor = Vec3(color);
}

void Disk3D::drawGeometryVN(QOpenGLShaderProgram* program, bool fill, bool hiddenPass)
{
    if (!scenegl::readyToDraw(visible, program, *this, glReady)) return;
    if (vertexBuffer.empty() || !vertexBuffer.bind()) return;

    const int aPos = scenegl::feedFloats(program, "a_position", 0, 3, 24);
    // The normal follows the three position floats, so it starts at byte 12 of a 24-byte record,
    // as initGeometry wrote it.
    const int aNor = scenegl::feedFloats(program, "a_normal", 12, 3, 24);
    program->setUniformValue("clipping", 0);
    program->setUniformValue("crossing", 0);
    program->setUniformValue("bcenter", QVector3D(centre[0], centre[1], centre[2]));
    scenegl::setPlainShading(program);

    if (indexBuffer.bind()) {
        if (fill) {
            const QVector3D c(fillColor[0], fillColor[1], fillColor[2]);
            program->setUniformValue("frontColor", c);
            program->setUniformValue("backColor", c);
            program->setUniformValue("alpha", opacity);
            // Blending is switched on only for a translucent disc and off again after the draw, so
            // that later draws do not inherit it.
            const bool blend = opacity < 1.0f;
            if (blend) {
                glEnable(GL_BLEND);
                glBlendEquation(GL_FUNC_ADD);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            }
            if (indexCount > 0) glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
            if (blend) glDisable(GL_BLEND);
        } else {
            program->setUniformValue("lineColor", QVector3D(lineColor[0], lineColor[1], lineColor[2]));
            float w = hiddenPass ? 0.1f : 2.0f;
            QOpenGLContext* ctx = QOpenGLContext::currentContext();
            if (w > 1.0f && ctx->format().profile() == QSurfaceFormat::CoreProfile) w = 1.0f;
            glLineWidth(w);
            glEnable(GL_LINE_SMOOTH);
            // Starts at vertex 1 to leave out the centre; the line loop joins the last rim vertex
            // to the first by itself.
            if (rimCount > 0) glDrawArrays(GL_LINE_LOOP, 1, rimCount);
            glDisable(GL_LINE_SMOOTH);
            glLineWidth(1.0f);
        }
    }

    if (aPos >= 0) program->disableAttributeArray(aPos);
    if (aNor >= 0) program->disableAttributeArray(aNor);
    vertexBuffer.release();
    indexBuffer.release();
}
