// Drawing of a scene mesh, its clip planes and its crossing planes.
#include "Object3D.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QOpenGLVersionFunctionsFactory>
#include <QSurfaceFormat>
#include <QVector4D>
#include <algorithm>
#include <cmath>

#include "SceneStyle.h"

namespace {

using Vec3 = Object3D::Vec3;
using Vec4 = Object3D::Vec4;

// The few entry points outside QOpenGLFunctions that drawing needs, valid in both
// profiles (point size, polygon mode), plus the fixed-function ones of
// compatibility contexts (null on core).
struct DrawEntryPoints {
    using PointSizeFn = void(QOPENGLF_APIENTRYP)(GLfloat);
    using PolygonModeFn = void(QOPENGLF_APIENTRYP)(GLenum, GLenum);
    // Serves as the lookup key: entries are matched by comparing this address with the current
    // context.
    QOpenGLContext* context = nullptr;
    PointSizeFn pointSize = nullptr;
    PolygonModeFn polygonMode = nullptr;
    QOpenGLFunctions_2_1* legacy = nullptr;
};

// Resolved once per context (GUI thread only) and forgotten when the context
// goes, so that a later context at the same address resolves its own.
DrawEntryPoints entryPoints()
{
    // Entries are handed out by value, because a later push_back or erase on this list would leave
    // references into it dangling.
    static std::vector<DrawEntryPoints> known;
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    // Without a current context all pointers come back null, so setPointSize does nothing and the
    // fixed-function branches are skipped.
    if (!ctx) return {};
    for (const DrawEntryPoints& ep : known)
        if (ep.context == ctx) return ep;
    DrawEntryPoints ep;
    ep.context = ctx;
    ep.pointSize = reinterpret_cast<DrawEntryPoints::PointSizeFn>(ctx->getProcAddress("glPointSize"));
    ep.polygonMode = reinterpret_cast<DrawEntryPoints::PolygonModeFn>(ctx->getProcAddress("glPolygonMode"));
    // Contexts older than profiles report no profile, not the core one, so they also get the
    // fixed-function entry points.
    if (!ctx->isOpenGLES() && ctx->format().profile() != QSurfaceFormat::CoreProfile)
        ep.legacy = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(ctx);
    known.push_back(ep);
    QObject::connect(ctx, &QOpenGLContext::aboutToBeDestroyed, ctx, [ctx] {
        known.erase(std::remove_if(known.begin(), known.end(),
                                   [ctx](const DrawEntryPoints& e) { return e.context == ctx; }),
                    known.end());
    });
    return ep;
}

void setPointSize(float s)
{
    if (auto fn = entryPoints().pointSize) fn(s);
}

// Line widths above 1 exist only on compatibility contexts.
void setLineWidth(QOpenGLFunctions* f, float w)
{
    if (w <= 1.0f || entryPoints().legacy) f->glLineWidth(w);
}

QVector3D toQt(const Vec3& v) { return QVector3D(v[0], v[1], v[2]); }
QVector4D toQt(const Vec4& v) { return QVector4D(v[0], v[1], v[2], v[3]); }

// The local array holds six planes, so n must not exceed 6; the callers pass 6 for clipping and 3
// for crossing.
void setPlaneArray(QOpenGLShaderProgram* p, const char* name, const Vec4* planes, int n)
{
    QVector4D q[6];
    for (int i = 0; i < n; ++i) q[i] = toQt(planes[i]);
    p->setUniformValueArray(name, q, n);
}

// Gives the plane as (n, -n·p), so a point's value is positive on the side the normal faces.
// Normal (0, 0, 1) through (0, 0, 5) yields (0, 0, 1, -5), and a point at z = 7 scores 2, which
// isInsideClipping rejects. The normal is not scaled to unit length here.
Vec4 planeThrough(const Vec3& n, const Vec3& p)
{
    return Vec4(n[0], n[1], n[2], -(n[0] * p[0] + n[1] * p[1] + n[2] * p[2]));
}

// The fourth component is three times alpha and is not clamped: 0.2 is stored as 0.6, and 0.5 as
// 1.5.
Vec4 crossColour(QColor const& c, float alpha)
{
    return Vec4(float(c.redF()), float(c.greenF()), float(c.blueF()), 3.0f * alpha);
}

}  // namespace

// Shared by the surface and wire draws so that both are cut alike. The cast needs the elements of
// clipActives to have the size of a GLint.
void Object3D::setClipUniforms(QOpenGLShaderProgram* program)
{
    program->setUniformValue("clipping", clipping ? 1 : 0);
    setPlaneArray(program, "clipPlanes", clipPlanes, 6);
    program->setUniformValueArray("clipActives", reinterpret_cast<const GLint*>(clipActives), 6);
}

// The vertex buffer must be bound before this call, since the attribute pointers refer to the
// buffer bound at that moment. The locations written to locs go back to disableDrawAttributes
// after the draw.
void Object3D::enableDrawAttributes(QOpenGLShaderProgram* program, bool wire, int locs[3])
{
    const int stride = vertexSize(vertexFormat);
    locs[0] = program->attributeLocation("a_position");
    locs[1] = program->attributeLocation("a_normal");
    locs[2] = -1;
    int thirdSize = 3;
    switch (vertexFormat) {
    case VF_VNC:
        locs[2] = program->attributeLocation("a_color");
        break;
    case VF_VNT:
        locs[2] = program->attributeLocation("a_texcoord");
        thirdSize = 2;
        break;
    case VF_VNCT:
        // The line programs take the data triple as a colour.
        locs[2] = program->attributeLocation(wire ? "a_color" : "a_data");
        break;
    default:
        break;
    }
    // Byte offsets into one interleaved vertex: three floats of position, three of normal, then
    // the third attribute at 24. That one has two floats for VF_VNT and three otherwise.
    const int offsets[3] = {0, 12, 24};
    const int sizes[3] = {3, 3, thirdSize};
    for (int i = 0; i < 3; ++i) {
        // A location of -1 means that the program lacks the attribute or the format does not carry
        // it.
        if (locs[i] < 0) continue;
        program->enableAttributeArray(locs[i]);
        program->setAttributeBuffer(locs[i], GL_FLOAT, offsets[i], sizes[i], stride);
    }
}

void Object3D::disableDrawAttributes(QOpenGLShaderProgram* program, const int locs[3])
{
    for (int i = 0; i < 3; ++i)
        if (locs[i] >= 0) program->disableAttributeArray(locs[i]);
}

// The pass number matters to two parts only. Pass 2 leaves out the selection overlay, and for a
// translucent object pass 1 draws the back faces, pass 2 the front faces and pass 0 both in that
// order.
void Object3D::drawGeometry(QOpenGLShaderProgram* program, int pass)
{
    if (!program || !visible || opacity < 1e-4f) return;
    if (!ensureGLFunctions()) return;
    if (vertexCount == 0 || !vertexBuffer.bind()) return;
    const DrawEntryPoints ep = entryPoints();

    // Colours.
    const SceneStyle& style = SceneStyle::current();
    QVector3D front, back;
    // The alternative colours win over the selection colours, and a collision then overrides the
    // front colour whichever was chosen. The back colour is not touched by a collision.
    if (alternativeColor) {
        front = toQt(alternativeFrontColor);
        back = toQt(alternativeBackColor);
    } else {
        front = selected ? style.selectedMesh : toQt(color);
        if (backFaceColorDisabled)
            back = front;
        else
            back = selected ? style.selectedMeshBack : style.defaultMeshBack;
    }
    if (collisionFlag) front = QVector3D(1.0f, 0.0f, 0.0f);

    program->setUniformValue("frontColor", front);
    program->setUniformValue("backColor", back);
    program->setUniformValue("selFrontColor", style.selectedMeshPartial);
    program->setUniformValue("selBackColor", style.selectedMeshPartialBack);
    program->setUniformValue("shinmode", shinMode ? 1 : 0);
    if (shinMode) {
        program->setUniformValue("ambientColor", toQt(ambientColor));
        program->setUniformValue("specColor", toQt(specColor));
        program->setUniformValue("Shininess", shininess);
    }
    setClipUniforms(program);
    program->setUniformValue("crossing", crossing ? 1 : 0);
    setPlaneArray(program, "crossPlanes", crossPlanes, 3);
    setPlaneArray(program, "crossColors", crossColors, 3);
    program->setUniformValueArray("crossActives", reinterpret_cast<const GLint*>(crossActives), 3);
    // In x-ray mode the opacity does not scale the alpha, though an opacity below 1e-4 has already
    // ended the draw above.
    program->setUniformValue("alpha", xray ? 1.0f : opacity);
    program->setUniformValue("bcenter", mesh ? toQt(mesh->bsphere.center) : QVector3D());
    program->setUniformValue("xray_params", toQt(xrayParams));
    program->setUniformValue("pbr", pbr ? 1 : 0);
    program->setUniformValue("F0", pbrF0);
    program->setUniformValue("roughness", pbrRoughness);
    program->setUniformValue("k", pbrK);
    program->setUniformValue("metallic", pbrMetallic);

    int locs[3];
    enableDrawAttributes(program, false, locs);

    // Texture: format 2 always shows it, format 3 when its data holds coordinates.
    bool drawsTexture = false;
    if (vertexFormat == VF_VNCT) {
        // A shown texture wins over shown colours: 2 selects the texture, 1 the vertex colours and
        // 0 neither. The third vertex attribute is read according to this value.
        const int datatype = (hasTexture && showingTexture) ? 2 : ((hasColors && showingColors) ? 1 : 0);
        program->setUniformValue("datatype", datatype);
        drawsTexture = datatype == 2;
    } else if (vertexFormat == VF_VNT) {
        drawsTexture = true;
    }
    bool textureBound = false;
    if (drawsTexture) {
        // The upload waits until the draw because a texture needs a current context. The flag set
        // below makes sure that only a texture bound here is released at the end.
        uploadTextureIfNeeded();
        if (texture && texture->isCreated()) {
            texture->bind(0);
            textureBound = true;
        }
    }

    // Selected triangles (or points) over the rest. The overlay is pulled a little
    // toward the viewer so that the main draw of the same triangles, which follows
    // with an equal depth, cannot cover it whatever the depth function.
    if (pass != 2 && selectedIndexCount > 0 && selectedTriangleBuffer.bind()) {
        program->setUniformValue("selection", 1);
        program->setUniformValue("xray", 0);
        if (meshShaded) {
            program->setUniformValue("flatmode", sharedVertices ? 1 : 0);
            // The offset the scene set for the whole shell is given back after.
            const GLboolean offsetOn = glIsEnabled(GL_POLYGON_OFFSET_FILL);
            GLfloat factor = 0.0f, units = 0.0f;
            glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
            glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Less offset means nearer to the viewer. If the scene set (1, 1) for the shell, the
            // overlay is drawn with (0, 0) and (1, 1) is put back afterwards.
            glPolygonOffset(factor - 1.0f, units - 1.0f);
            glDrawElements(GL_TRIANGLES, selectedIndexCount, GL_UNSIGNED_INT, nullptr);
            glPolygonOffset(factor, units);
            if (!offsetOn) glDisable(GL_POLYGON_OFFSET_FILL);
        } else {
            program->setUniformValue("flatmode", 0);
            // The point size is context state and outlives this draw, so it is set back to 1
            // afterwards. Selected points use 6 against 3 for the others and stay visible around
            // them.
            setPointSize(6.0f);
            glDrawElements(GL_POINTS, selectedIndexCount, GL_UNSIGNED_INT, nullptr);
            setPointSize(1.0f);
        }
        // Must be cleared before the main draw, which uses the same program and would otherwise
        // take the selection colours for the whole object.
        program->setUniformValue("selection", 0);
        selectedTriangleBuffer.release();
    }

    // The object itself.
    program->setUniformValue("flatmode", (sharedVertices && flatShaded && meshShaded) ? 1 : 0);
    program->setUniformValue("xray", xray ? 1 : 0);
    if (triangleIndexCount > 0 && triangleBuffer.bind()) {
        if (!meshShaded) {
            program->setUniformValue("xray", 0);
            setPointSize(3.0f);
            glDrawElements(GL_POINTS, triangleIndexCount, GL_UNSIGNED_INT, nullptr);
            setPointSize(1.0f);
        } else {
            program->setUniformValue("selection", 0);
            // Enabling GL_TEXTURE_2D is fixed-function state and an error on core contexts, where
            // the legacy pointer is null.
            const bool fixedTexturing = drawsTexture && ep.legacy;
            if (fixedTexturing) ep.legacy->glEnable(GL_TEXTURE_2D);
            if (xray) {
                if (ep.legacy) {
                    // With the alpha test on, faint fragments could be discarded before they add
                    // to the picture.
                    ep.legacy->glDisable(GL_ALPHA_TEST);
                    ep.legacy->glAlphaFunc(GL_GREATER, 0.5f);
                }
                if (ep.polygonMode) ep.polygonMode(GL_FRONT_AND_BACK, GL_FILL);
                glEnable(GL_BLEND);
                // Adds each layer to what is already there, so the order of the triangles does not
                // change the sum. Depth writes are off for the same reason: a near layer must not
                // hide the ones behind it.
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                glBlendEquation(GL_FUNC_ADD);
                glDepthMask(GL_FALSE);
                glDepthFunc(GL_LEQUAL);
                glDrawElements(GL_TRIANGLES, triangleIndexCount, GL_UNSIGNED_INT, nullptr);
                glDisable(GL_BLEND);
                // Depth writes have to come back on, since a disabled mask would also stop a later
                // clear of the depth buffer.
                glDepthMask(GL_TRUE);
            } else if (opacity != 1.0f) {
                glEnable(GL_CULL_FACE);
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glBlendEquation(GL_FUNC_ADD);
                // Culling the front faces first draws the far side of a closed shape, and the near
                // side is then blended over it. The reverse order would let the near side's depth
                // hide the far side.
                glCullFace(pass == 2 ? GL_BACK : GL_FRONT);
                glDrawElements(GL_TRIANGLES, triangleIndexCount, GL_UNSIGNED_INT, nullptr);
                if (pass == 0) {
                    glCullFace(GL_BACK);
                    glDrawElements(GL_TRIANGLES, triangleIndexCount, GL_UNSIGNED_INT, nullptr);
                }
                glDisable(GL_CULL_FACE);
                glDisable(GL_BLEND);
            } else {
                glDrawElements(GL_TRIANGLES, triangleIndexCount, GL_UNSIGNED_INT, nullptr);
            }
            if (fixedTexturing) ep.legacy->glDisable(GL_TEXTURE_2D);
        }
        triangleBuffer.release();
    }

    // Attribute arrays left enabled would still point into this object's buffer when the next
    // object is drawn.
    disableDrawAttributes(program, locs);
    if (textureBound) texture->release(0);
    vertexBuffer.release();
}

// Unlike drawGeometry this does not look at the opacity, so the edges of a fully transparent
// object are still drawn.
void Object3D::drawGeometryWire(QOpenGLShaderProgram* program)
{
    if (!program || !visible) return;
    if (!ensureGLFunctions()) return;
    if (vertexCount == 0 || !vertexBuffer.bind()) return;

    setClipUniforms(program);
    program->setUniformValue("crossing", 0);
    int locs[3];
    enableDrawAttributes(program, true, locs);

    if (edgeIndexCount > 0 && edgeBuffer.bind()) {
        program->setUniformValue("lineColor", QVector3D(0.0f, 0.0f, 0.0f));
        setLineWidth(this, 1.0f);
        glDrawElements(GL_LINES, edgeIndexCount, GL_UNSIGNED_INT, nullptr);
        edgeBuffer.release();
    }
    if (featureEdgeIndexCount > 0 && featureEdgeBuffer.bind()) {
        // Boundary edges dark grey, sharp edges green.
        program->setUniformValue("lineColor", sharpEdgeAngle == 0.0f ? QVector3D(0.1f, 0.1f, 0.1f)
                                                                     : QVector3D(0.0f, 1.0f, 0.0f));
        // The width takes effect on compatibility contexts only; elsewhere setLineWidth skips it
        // and the lines stay at 1.
        setLineWidth(this, 2.0f);
        glDrawElements(GL_LINES, featureEdgeIndexCount, GL_UNSIGNED_INT, nullptr);
        setLineWidth(this, 1.0f);
        featureEdgeBuffer.release();
    }

    disableDrawAttributes(program, locs);
    vertexBuffer.release();
}

// Grows the caller's box and never shrinks it, so min and max must start with usable values. The
// sphere's centre is transformed but its radius is not, which fits transforms without scaling. A
// centre at x = 10 with radius 2 stretches the box to cover 8 to 12.
void Object3D::updateBBox(Vec3& min, Vec3& max)
{
    if (!visible || !mesh) return;
    const Vec3 c = xform * mesh->bsphere.center;
    const float r = mesh->bsphere.r;
    for (int i = 0; i < 3; ++i) {
        min[i] = std::min(min[i], c[i] - r);
        max[i] = std::max(max[i], c[i] + r);
    }
}

void Object3D::updateViewRadius(Vec3 centre, float& radius)
{
    if (!visible || !mesh) return;
    mesh->need_bsphere(false);
    const Vec3 c = xform * mesh->bsphere.center;
    const float dx = centre[0] - c[0], dy = centre[1] - c[1], dz = centre[2] - c[2];
    // The farthest point of the sphere lies at the centre distance plus its radius: 5 away with
    // radius 2 needs a view radius of 7. A larger value from another object is kept.
    radius = std::max(radius, std::sqrt(dx * dx + dy * dy + dz * dz) + mesh->bsphere.r);
}

// Writes two copies that must stay equal: the shader gets clipPlanes, while isInsideClipping and
// getClippingPlanes read clipPlanesCopy. Setting a plane does not switch it on.
void Object3D::setClippingPlane(int i, Vec3 normal, Vec3 point)
{
    if (i < 0 || i > 5) return;
    clipPlanes[i] = planeThrough(normal, point);
    clipPlanesCopy[i] = clipPlanes[i];
}

void Object3D::enableClippingPlane(int i, bool on)
{
    if (i < 0 || i > 5) return;
    clipActives[i] = on ? 1 : 0;
}

// Reports the switch of this one plane, even while clipping as a whole is off.
bool Object3D::isClippingEnabled(int i) const { return i >= 0 && i <= 5 && clipActives[i] == 1; }

std::vector<Object3D::Vec4> Object3D::getClippingPlanes() const
{
    std::vector<Vec4> out;
    if (!clipping) return out;
    for (int i = 0; i < 6; ++i)
        if (clipActives[i] != 0) out.push_back(clipPlanesCopy[i]);
    return out;
}

// Takes the plane through the mesh's own origin, perpendicular to its X, Y or Z axis for 0, 1 or
// 2. The axis number is remembered per slot.
void Object3D::setCrossingWCSPlane(int slot, int axis, QColor const& c, float alpha)
{
    if (slot < 0 || slot > 2 || axis < 0 || axis > 2 || !mesh) return;
    crossAxes[slot] = axis;
    const Vec3 n = axis == 0 ? mesh->getXrefX() : (axis == 1 ? mesh->getXrefY() : mesh->getXrefZ());
    crossOrigins[slot] = mesh->getXrefO();
    crossPlanes[slot] = planeThrough(n, crossOrigins[slot]);
    crossColors[slot] = crossColour(c, alpha);
}

void Object3D::setCrossingPlane(int slot, Vec3 normal, Vec3 point, QColor const& c, float alpha)
{
    if (slot < 0 || slot > 2) return;
    // -1 marks a plane given freely, as opposed to one tied to an axis of the mesh frame.
    crossAxes[slot] = -1;
    crossOrigins[slot] = point;
    crossPlanes[slot] = planeThrough(normal, point);
    crossColors[slot] = crossColour(c, alpha);
}

void Object3D::enableCrossingPlane(int slot, bool on)
{
    if (slot < 0 || slot > 2) return;
    crossActives[slot] = on ? 1 : 0;
}

// Slots that are switched off keep their origin, so a plane has to be enabled before the call to
// be carried along.
void Object3D::applyXformToCrossingPlanes(meshkernel::xform& xf)
{
    for (int s = 0; s < 3; ++s)
        if (crossActives[s] != 0) crossOrigins[s] = xf * crossOrigins[s];
}
