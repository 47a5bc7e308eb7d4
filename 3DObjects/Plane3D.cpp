/*
 * Turns an origin, a normal, two axes and a half side into a textured square, its outline and a
 * grid, and answers ray hits and projections from the same values. Changes to those values, the
 * grid or the texture path end in initGeometry, which refills the CPU arrays; colour and selection
 * need no rebuild, as drawGeometry passes them as uniforms. GL work waits for drawGeometry, which
 * turns a pending image into a texture just before filling. Lifetime follows a count of extra
 * holders, and a holder that finds it at zero deletes the plane.
 */
#include "Plane3D.h"

#include <QDebug>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QVector3D>
#include <cfloat>
#include <cmath>

#include "Frames.h"
#include "SceneGL.h"
#include "SceneMath.h"
#include "intersectors/ray_mesh_intersectors.h"
#include "SceneStyle.h"

namespace {

using Vec3 = Plane3D::Vec3;

QVector3D qvec(const Vec3& v)
{
    return QVector3D(v[0], v[1], v[2]);
}

using scenemath::normalMatrix;

// Grid lines beyond this count per side are not built: a spacing that is tiny
// against the plane's size would otherwise ask for an unbounded amount of memory.
constexpr double kMaxGridSteps = 1 << 16;

}  // namespace

Plane3D::Plane3D(Vec3 const& o, Vec3 const& n, Vec3 const& x, Vec3 const& y, float s, float op,
                 QString const& nm, Vec3 const& c)
    : origin(o), normal(n), xAxis(x), yAxis(y), size(s), opacity(op), color(c), name(nm)
{
    initGeometry();
}

Plane3D::Plane3D(std::vector<Vec3>& points, float op, QString const& nm, Vec3 const& c)
    : opacity(op), color(c), name(nm)
{
    Vec3 n, a1, a2, centroid;
    float radius = 0.0f;
    // fitPlane reports a residual, but the plane does not keep it.
    double residual = 0.0;
    // A failed fit (too few or collinear points) leaves everything at zero.
    meshkernel::fitPlane(points, n, a1, a2, centroid, radius, residual);
    origin = centroid;
    normal = n;
    xAxis = a1;
    yAxis = a2;
    size = radius * 1.5f;
    initGeometry();
}

Plane3D::~Plane3D()
{
    const int refs = referenceCount.load();
    // The count leaves out the owner, hence the added 1. It can be above 0 here only when the
    // plane is deleted directly and not through freeSharedPointer.
    if (refs > 0)
        qDebug().noquote() << "ERROR: Plane" << name << "still have" << refs + 1 << "references";
    releaseTexture();
    // The GpuBuffer members free their GL buffers (when a context is current).
}

Plane3D* Plane3D::sharePointer()
{
    referenceCount.take();
    return this;
}

// A new plane has a count of 0, which stands for its one owner. After one sharePointer the first
// call here lowers 1 to 0 and the second deletes, so a caller must not use the plane after giving
// up its hold.
void Plane3D::freeSharedPointer()
{
    if (!referenceCount.drop()) delete this;  // the last holder
}

void Plane3D::initGeometry()
{
    // The corners run round the square: -x-y, -x+y, +x+y, +x-y. The texture coordinates and the
    // line loop of the outline both rely on this order.
    const Vec3 corners[4] = {origin - size * (xAxis + yAxis), origin + size * (yAxis - xAxis),
                             origin + size * (xAxis + yAxis), origin + size * (xAxis - yAxis)};
    const float tex[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    float v[4 * 8];
    for (int i = 0; i < 4; ++i) {
        float* r = v + 8 * i;
        r[0] = corners[i][0];
        r[1] = corners[i][1];
        r[2] = corners[i][2];
        r[3] = normal[0];
        r[4] = normal[1];
        r[5] = normal[2];
        r[6] = tex[i][0];
        r[7] = tex[i][1];
    }
    vertexBuffer.set(v, 4 * 8);
    // Two triangles sharing the diagonal from corner 0 to corner 2, the same split that
    // IntersectWithRay tests.
    const uint32_t idx[6] = {0, 1, 2, 2, 3, 0};
    indexBuffer.set(idx, 6);

    // With a path set, every rebuild reads the file again, even after a mere move or resize, and
    // the next filled draw makes a new GL texture.
    if (!texturePath.isEmpty()) {
        // Rows bottom-up to match the texture coordinates. An unreadable file gives
        // an empty image: the plane then counts as textured but shows no image.
        image = QImage(texturePath).mirrored(false, true);
        textureLoaded = true;
        textureDirty = true;
    }

    if (gridEnabled) buildGrid();
}

void Plane3D::buildGrid()
{
    const Vec3 O = origin, X = xAxis, Y = yAxis;
    const float s = size, g = gridSize;
    double steps = 0.0;
    // Spacings across the full side: half side 10, unit axes and spacing 5 give 20 / 5 = 4, so i
    // runs from 0 to 2 and lines lie at offsets 0, 5 and 10 on both sides. A zero, negative,
    // infinite or NaN spacing leaves 0 steps and only centre lines.
    if (g > 0.0f && std::isfinite(g)) steps = double(len(2.0f * s * Y) / g);
    if (!(steps >= 0.0)) steps = 0.0;  // NaN size
    // Capped before the cast, because converting a double beyond the range of int is undefined.
    const int n = int(std::min(steps, kMaxGridSteps));

    std::vector<Vec3> pts;
    pts.reserve(size_t(4 + 8 * (n / 2 + 1)));
    // These four points are the two centre lines. They must stay first, as drawGeometry draws
    // vertices 0 to 3 in a call of their own.
    pts.push_back(O + s * Y);
    pts.push_back(O - s * Y);
    pts.push_back(O + s * X);
    pts.push_back(O - s * X);
    for (int i = 0; i <= n / 2; ++i) {
        // Zero is written out because 0 times an infinite or NaN spacing would be NaN.
        const float d = i == 0 ? 0.0f : float(i) * g;
        pts.push_back(O + s * Y + d * X);
        pts.push_back(O - s * Y + d * X);
        pts.push_back(O + s * Y - d * X);
        pts.push_back(O - s * Y - d * X);
        pts.push_back(O + s * X + d * Y);
        pts.push_back(O - s * X + d * Y);
        pts.push_back(O + s * X - d * Y);
        pts.push_back(O - s * X - d * Y);
    }
    gridVertexCount = int(pts.size());
    gridBuffer.set(pts);
}

void Plane3D::setPosAndSize(Vec3 o, Vec3 n, Vec3 x, Vec3 y, float s)
{
    origin = o;
    normal = n;
    xAxis = x;
    yAxis = y;
    size = s;
    initGeometry();
}

void Plane3D::setSizeIncrement(float delta)
{
    // The comparison is strict: size 1.5 with delta -0.5 gives exactly 1 and is refused, leaving
    // the plane as it was.
    if (size + delta > 1.0f) {
        size += delta;
        initGeometry();
    }
}

void Plane3D::setUniformColor(QColor const& c)
{
    color = Vec3(float(c.redF()), float(c.greenF()), float(c.blueF()));
}

QColor Plane3D::getUniformColor() const
{
    // Components are expected in 0 to 1 and the cast truncates, so 0.5 becomes 127.
    return QColor(int(color[0] * 255), int(color[1] * 255), int(color[2] * 255));
}

void Plane3D::setGridUniformColor(QColor const& c)
{
    gridColor = Vec3(float(c.redF()), float(c.greenF()), float(c.blueF()));
}

QColor Plane3D::getGridUniformColor() const
{
    return QColor(int(gridColor[0] * 255), int(gridColor[1] * 255), int(gridColor[2] * 255));
}

void Plane3D::enableGrid(bool on, float spacing)
{
    gridEnabled = on;
    gridSize = spacing;
    initGeometry();
}

void Plane3D::setTexture(QString const& path)
{
    texturePath = path;
    initGeometry();
}

// Leaves d.fitValue untouched. Selection, grid colour and texture path have no field in PlaneData
// and are not passed on.
void Plane3D::getPlaneData(PlaneData& d) const
{
    d.origin = origin;
    d.normal = normal;
    d.xAxis = xAxis;
    d.yAxis = yAxis;
    d.size = size;
    d.name = name;
    d.visible = visible;
    d.alwaysVisible = alwaysVisible;
    d.opacity = opacity;
    d.color = getUniformColor();
    d.gridEnabled = gridEnabled;
    d.gridSize = gridSize;
    d.locked = locked;
}

void Plane3D::applyTransform(meshkernel::xform const& xf)
{
    origin = xf * origin;
    // For a rotation this equals the rotation itself. A uniform scale of 2 would shrink directions
    // to half length, so each is normalised again.
    const meshkernel::xform n = normalMatrix(xf);
    normal = normalized(n * normal);
    xAxis = normalized(n * xAxis);
    yAxis = normalized(n * yAxis);
    initGeometry();
}

bool Plane3D::IntersectWithRay(float* o, float* d, float* hit)
{
    const Vec3 ro(o), rd(d);
    const Vec3 A = origin - size * (xAxis + yAxis), B = origin + size * (yAxis - xAxis),
               C = origin + size * (xAxis + yAxis), D = origin + size * (xAxis - yAxis);
    double t = 0, u = 0, w = 0;
    bool found = meshkernel::rayTriangleIntersect(ro, rd, A, B, C, t, u, w);
    if (!found) found = meshkernel::rayTriangleIntersect(ro, rd, C, D, A, t, u, w);
    // t counts in lengths of d, so this rejects hits behind or at the ray's start. hit is written
    // only on success.
    if (!found || t <= DBL_EPSILON) return false;
    const float tf = float(t);
    for (int i = 0; i < 3; ++i) hit[i] = o[i] + tf * d[i];
    return true;
}

Vec3 Plane3D::projectPointOnPlane(Vec3 p) const
{
    // Needs a unit normal: with origin 0 and normal (0, 0, 1), the point (1, 2, 5) has distance 5
    // and lands on (1, 2, 0).
    return p - dot(p - origin, normal) * normal;
}

void Plane3D::setLineWidth(float w)
{
    // Core profiles have no wide lines.
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    if (w > 1.0f && ctx && ctx->format().profile() == QSurfaceFormat::CoreProfile) w = 1.0f;
    glLineWidth(w);
}

void Plane3D::uploadTexture()
{
    if (!textureDirty) return;
    // Cleared before the null check, so an unreadable image is not tried again at each draw.
    textureDirty = false;
    releaseTexture();
    if (image.isNull()) return;
    // No mipmaps are made, so the minification filter must be one that needs none, or the texture
    // would be incomplete.
    texture = new QOpenGLTexture(image, QOpenGLTexture::DontGenerateMipMaps);
    texture->setMinificationFilter(QOpenGLTexture::Nearest);
    texture->setMagnificationFilter(QOpenGLTexture::Linear);
    texture->setWrapMode(QOpenGLTexture::ClampToEdge);
}

void Plane3D::releaseTexture()
{
    if (!texture) return;
    if (QOpenGLContext::currentContext()) {
        texture->release();
        texture->destroy();
        delete texture;
    }
    // Without a context the GL name cannot be freed; the context frees it when it
    // goes (deleting the wrapper would only warn), so the wrapper is dropped.
    texture = nullptr;
}

void Plane3D::drawGeometry(QOpenGLShaderProgram* program, bool fill, bool hiddenPass, bool grid)
{
    if (!scenegl::readyToDraw(visible, program, *this, glReady)) return;
    const SceneStyle& style = SceneStyle::current();

    const int aPos = program->attributeLocation("a_position");
    const int aNor = program->attributeLocation("a_normal");
    const int aTex = program->attributeLocation("a_texcoord");

    if (vertexBuffer.bind() && indexBuffer.bind()) {
        // A vertex is 8 floats, 32 bytes: position at byte 0, normal at 12, texture coordinate at
        // 24.
        scenegl::feedFloats(program, aPos, 0, 3, 32);
        scenegl::feedFloats(program, aNor, 12, 3, 32);
        scenegl::feedFloats(program, aTex, 24, 2, 32);
        program->setUniformValue("clipping", 0);
        program->setUniformValue("crossing", 0);

        if (fill) {
            program->setUniformValue("alpha", opacity);
            program->setUniformValue("selection", 0);
            const QVector3D c = selected ? style.selectedPlane : qvec(color);
            program->setUniformValue("frontColor", c);
            program->setUniformValue("backColor", c);
            program->setUniformValue("bcenter", qvec(origin));
            scenegl::setPlainShading(program);

            uploadTexture();
            if (texture) texture->bind();
            if (opacity < 1.0f) {
                GLboolean depthWrites = GL_TRUE;
                glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
                // A see-through plane must not write depth, or it would hide whatever is drawn
                // behind it later.
                glDepthMask(GL_FALSE);
                glEnable(GL_BLEND);
                glBlendEquation(GL_FUNC_ADD);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                // Each draw culls one side, so the square shows from whichever side the viewer is
                // on.
                glEnable(GL_CULL_FACE);
                glCullFace(GL_BACK);
                glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
                glCullFace(GL_FRONT);
                glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
                glDisable(GL_CULL_FACE);
                glDisable(GL_BLEND);
                // Later opaque drawing must still write depth.
                glDepthMask(depthWrites);
            } else {
                glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
            }
            if (texture) texture->release();
        } else {
            const QVector3D lc = selected ? style.selectedCurve : qvec(gridColor);
            program->setUniformValue("lineColor", lc);
            setLineWidth(hiddenPass ? 0.1f : 1.0f);
            glDrawArrays(GL_LINE_LOOP, 0, 4);
        }

        if (aPos >= 0) program->disableAttributeArray(aPos);
        if (aNor >= 0) program->disableAttributeArray(aNor);
        if (aTex >= 0) program->disableAttributeArray(aTex);
    }
    vertexBuffer.release();
    indexBuffer.release();

    // The grid is drawn only as far as it was built.
    if (grid && gridVertexCount >= 4 && gridBuffer.count<Vec3>() >= size_t(gridVertexCount) && gridBuffer.bind()) {
        // Grid points are bare positions, hence the stride of 12 bytes.
        scenegl::feedFloats(program, aPos, 0, 3, 12);
        const QVector3D lc = selected ? style.selectedCurve : qvec(gridColor);
        program->setUniformValue("lineColor", lc);
        setLineWidth(4.0f);
        glDrawArrays(GL_LINES, 0, 4);
        setLineWidth(0.1f);
        if (gridVertexCount > 4) glDrawArrays(GL_LINES, 4, gridVertexCount - 4);
        setLineWidth(1.0f);
        if (aPos >= 0) program->disableAttributeArray(aPos);
        gridBuffer.release();
    }
}
