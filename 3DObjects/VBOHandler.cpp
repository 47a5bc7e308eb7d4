#include "VBOHandler.h"

#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <vector>

#include "EntityConstructor.h"
#include "Mesh.h"
#include "MeshComponents.h"
#include "SceneGL.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

struct Profile {
    point a, b;
};

constexpr float kApex = 1e-5f;

// Two-point profiles turned about Z; each runs so that its front side is the
// outside of the arrow.
const std::vector<Profile>& doubleArrowProfiles()
{
    static const std::vector<Profile> p = {
        {{0.7f, 0, 1.8f}, {kApex, 0, 3.5f}},     // cone of the +Z head
        {{0.25f, 0, 1.8f}, {0.7f, 0, 1.8f}},     // ring closing the +Z head's base
        {{0.25f, 0, -1.8f}, {0.25f, 0, 1.8f}},   // shaft
        {{0.75f, 0, -1.8f}, {0.25f, 0, -1.8f}},  // ring closing the -Z head's base
        {{kApex, 0, -3.5f}, {0.75f, 0, -1.8f}},  // cone of the -Z head
    };
    return p;
}

const std::vector<Profile>& splitDoubleArrowProfiles()
{
    static const std::vector<Profile> p = {
        {{0.7f, 0, 1.8f}, {kApex, 0, 3.5f}},      // cone of the +Z head
        {{0.25f, 0, 1.8f}, {0.7f, 0, 1.8f}},      // ring closing the +Z head's base
        {{0.25f, 0, 1.3f}, {0.25f, 0, 1.8f}},     // upper shaft stub
        {{kApex, 0, 1.3f}, {0.25f, 0, 1.3f}},     // disc closing the upper stub
        {{0.25f, 0, -1.3f}, {kApex, 0, -1.3f}},   // disc closing the lower stub
        {{0.25f, 0, -1.8f}, {0.25f, 0, -1.3f}},   // lower shaft stub
        {{0.75f, 0, -1.8f}, {0.25f, 0, -1.8f}},   // ring closing the -Z head's base
        {{kApex, 0, -3.5f}, {0.75f, 0, -1.8f}},   // cone of the -Z head
    };
    return p;
}

// The quad of the labels: x from -0.5 to 0.5, y from 0 to 1, as a triangle strip.
constexpr float kBillboard[12] = {-0.5f, 0, 0, 0.5f, 0, 0, -0.5f, 1, 0, 0.5f, 1, 0};

}  // namespace

VBOHandler::VBOHandler(int type, int res) : geometryType(type), resolution(res), indexCount(0)
{
    initGeometry();
}

VBOHandler::~VBOHandler()
{
    // GpuBuffer frees its GL name when the context is current (or lets the
    // context's destruction do it).
    vertexBuffer.destroy();
    if (geometryType != BILLBOARD) indexBuffer.destroy();
}

Mesh* VBOHandler::initMesh() const
{
    EntityConstructor ec;
    const int steps = 2 * resolution;
    Mesh* mesh = nullptr;
    if (geometryType == SPHERE) {
        mesh = ec.make_sphere_polar(steps, steps);
    } else if (geometryType == DOUBLE_ARROW || geometryType == SPLIT_DOUBLE_ARROW) {
        const auto& profiles = geometryType == DOUBLE_ARROW ? doubleArrowProfiles() : splitDoubleArrowProfiles();
        std::vector<Mesh*> pieces;
        pieces.reserve(profiles.size());
        for (const Profile& p : profiles) pieces.push_back(ec.make_solid_of_revolution(steps, {p.a, p.b}));
        mesh = new Mesh;
        meshkernel::catMeshes(mesh, pieces, true);
    } else {
        return nullptr;
    }
    if (mesh) mesh->need_normals(false);
    return mesh;
}

void VBOHandler::initGeometry()
{
    indexCount = 0;
    if (geometryType == BILLBOARD) {
        vertexBuffer.set(kBillboard, 12);
        return;
    }
    Mesh* mesh = initMesh();
    if (!mesh) {
        vertexBuffer.clear();
        indexBuffer.clear();
        return;
    }
    const size_t nv = mesh->vertices.size();
    const bool haveNormals = mesh->normals.size() == nv;
    std::vector<float> vdata(nv * 6);
    for (size_t i = 0; i < nv; ++i) {
        const point& p = mesh->vertices[i];
        const point n = haveNormals ? mesh->normals[i] : point(0, 0, 1);
        float* d = &vdata[i * 6];
        d[0] = p[0], d[1] = p[1], d[2] = p[2];
        d[3] = n[0], d[4] = n[1], d[5] = n[2];
    }
    const size_t nf = mesh->faces.size();
    std::vector<uint32_t> idata(nf * 3);
    for (size_t f = 0; f < nf; ++f)
        for (int k = 0; k < 3; ++k) idata[f * 3 + size_t(k)] = uint32_t(mesh->faces[f][k]);
    vertexBuffer.set(vdata);
    indexBuffer.set(idata);
    indexCount = int(3 * nf);
    delete mesh;
}

bool VBOHandler::ensureFunctions()
{
    if (!QOpenGLContext::currentContext()) return false;
    // Resolving is a lookup in the current context; done at every draw so a shape
    // is never left with the entry points of a context that is gone.
    initializeOpenGLFunctions();
    return true;
}

void VBOHandler::drawGeometryVN(QOpenGLShaderProgram* program, QMatrix4x4& trf, QMatrix4x4& ntrf, float alpha,
                                bool visiblePass)
{
    if (!program || geometryType == BILLBOARD || indexCount == 0) return;
    if (!ensureFunctions()) return;
    if (!vertexBuffer.bind()) return;
    if (!indexBuffer.bind()) {
        vertexBuffer.release();
        return;
    }
    const int locP = scenegl::feedFloats(program, "a_position", 0, 3, 24);
    const int locN = scenegl::feedFloats(program, "a_normal", 12, 3, 24);
    program->setUniformValue("trf", trf);
    program->setUniformValue("ntrf", ntrf);
    program->setUniformValue("alpha", alpha);

    auto draw = [this]() { glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr); };
    if (!visiblePass) {
        program->setUniformValue("alpha", 0.3f);
        glDepthFunc(GL_GREATER);
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        draw();
        glDisable(GL_BLEND);
        glDepthFunc(GL_LEQUAL);
    } else if (alpha < 1.0f) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        draw();
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
    } else {
        draw();
    }

    if (locP >= 0) program->disableAttributeArray(locP);
    if (locN >= 0) program->disableAttributeArray(locN);
    vertexBuffer.release();
    indexBuffer.release();
}

QMatrix4x4 VBOHandler::toQMatrix(const meshkernel::xform& m)
{
    QMatrix4x4 q;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) q(r, c) = float(m(r, c));
    return q;
}

int VBOHandler::bindBillboardVBuffer(QOpenGLShaderProgram* program)
{
    if (!program || !vertexBuffer.bind()) return -1;
    const int loc = scenegl::feedFloats(program, "a_position", 0, 3, 12);
    return loc;
}

void VBOHandler::releaseBillboardVBuffer(QOpenGLShaderProgram* program, int location)
{
    if (program && location >= 0) program->disableAttributeArray(location);
    vertexBuffer.release();
}
