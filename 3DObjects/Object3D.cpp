// Object3D: construction, lifetime, reference count and display state.
#include "Object3D.h"

#include <QDebug>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QOpenGLTexture>
#include <cmath>

#include "KDtree.h"
#include "Octree.h"
#include "biharmonicdeformer.h"
#include "meshDistance.h"
#include "SceneStyle.h"
#include "SceneMath.h"

namespace {

using scenemath::colourOf;

}  // namespace

// ---------------------------------------------------------------- construction

void Object3D::initDefaults(QString const& nm, QString const& path, float r, float g, float b)
{
    name = nm;
    filePath = path;
    color = Vec3(r, g, b);
    // One negative channel is enough to replace the whole colour: (-1, 0.5, 0.5) takes all three
    // channels of the style's default mesh colour, not only red.
    if (r < 0.0f || g < 0.0f || b < 0.0f) {
        const QVector3D def = SceneStyle::current().defaultMesh;
        color = Vec3(def.x(), def.y(), def.z());
    }
    xform = meshkernel::xform::identity();
    vertexCount = triangleIndexCount = selectedIndexCount = edgeIndexCount = featureEdgeIndexCount = 0;
}

// Both constructors end here. The order matters: the octree reads the bounding sphere, and the
// display flags must follow the has-flags and be set before initGeometry builds the buffers.
void Object3D::adoptMesh(meshkernel::Mesh* m)
{
    mesh = m;
    if (!mesh) return;
    mesh->need_normals(false);
    mesh->need_bsphere(false);
    xform = meshkernel::xform::identity();
    initKDTree();
    initOctree();
    resetClipplingPlanes();
    checkMeshHaveFaces();
    checkMeshHaveColor();
    checkMeshHaveTexture();
    meshShaded = hasFaces;
    showingColors = hasColors;
    showingTexture = hasTexture;
    initGeometry(true);
}

Object3D::Object3D(meshkernel::Mesh* m, QString const& nm, QString const& path, float r, float g, float b,
                   bool shared)
    : sharedVertices(shared)
{
    initDefaults(nm, path, r, g, b);
    adoptMesh(m);
}

// Path comes before name here, the reverse of the constructor that takes a mesh. Both are QString,
// so swapped arguments compile without complaint.
Object3D::Object3D(QString const& path, QString const& nm, float r, float g, float b, bool shared)
    : sharedVertices(shared)
{
    initDefaults(nm, path, r, g, b);
    adoptMesh(meshkernel::Mesh::read(std::string(path.toLocal8Bit().constData())));
}

Object3D::~Object3D()
{
    // The count leaves out the first holder, hence the + 1 in the message: a count of 2 means
    // three references. The message is only a diagnostic and destruction goes on regardless.
    const int holders = referenceCount.load();
    if (holders > 0) qDebug() << "ERROR: Object " << name << "still have" << holders + 1 << "references";

    vertexBuffer.destroy();
    triangleBuffer.destroy();
    selectedTriangleBuffer.destroy();
    edgeBuffer.destroy();
    featureEdgeBuffer.destroy();
    deleteTexture();
    // The octree was built with a pointer to the mesh, so it goes while the mesh still exists.
    delete octree;
    octree = nullptr;
    delete kdTree;
    kdTree = nullptr;
    delete deformer;  // before the mesh it points into
    deformer = nullptr;
    delete meshDist;
    meshDist = nullptr;
    delete mesh;
    mesh = nullptr;
}

Object3D* Object3D::sharePointer()
{
    referenceCount.take();
    return this;
}

// After one sharePointer, the first call here only lowers the count and the second deletes the
// object. The caller must not use its pointer afterwards, and the object must have been created
// with new.
void Object3D::freeSharedPointer()
{
    if (!referenceCount.drop()) delete this;  // the last holder
}

void Object3D::cleanTemporaryData()
{
    if (!mesh) return;
    mesh->removeAdditionalTopologicalData();
    mesh->removeAdditionalData();
}

bool Object3D::saveObject(QString const& path)
{
    if (!mesh) return false;
    // An empty path saves back to filePath. Saving to another path leaves filePath as it was, so a
    // later save without a path still goes to the old file.
    const QString& target = !path.isEmpty() ? path : filePath;
    if (target.isEmpty()) return false;
    mesh->write(std::string(target.toUtf8().constData()));
    return true;
}

void Object3D::getCenterAndRadius(Vec3& centre, float& radius) const
{
    // Without a mesh both outputs stay untouched, so the caller should give them starting values.
    if (!mesh) return;
    centre = mesh->bsphere.center;
    radius = mesh->bsphere.r;
}

void Object3D::initKDTree()
{
    delete kdTree;
    kdTree = mesh ? new meshkernel::KDtree(mesh->vertices) : nullptr;
}

void Object3D::initOctree()
{
    delete octree;
    octree = nullptr;
    if (!mesh) return;
    const float r = mesh->bsphere.r;
    // Both lengths follow the bounding sphere, so the tree keeps its proportions whatever units
    // the model uses: a radius of 60 passes 60 and 2. The sphere must therefore be up to date
    // before this call.
    octree = new meshkernel::Octree(mesh, mesh->bsphere.center, r, r / 30.0f);
    octree->build();
}

// Puts the six planes on the faces of the bounding box, facing outwards, so the kept side holds
// the whole mesh. With x from -2 to 10 the first two planes give x - 10 <= 0 and -x - 2 <= 0. Any
// planes set earlier are lost, and clipping ends up off.
void Object3D::resetClipplingPlanes()
{
    if (!mesh) return;
    mesh->need_bbox(true);
    const Vec3 mn = mesh->bbox.min, mx = mesh->bbox.max;
    const Vec4 planes[6] = {Vec4(1, 0, 0, -mx[0]),  Vec4(-1, 0, 0, mn[0]), Vec4(0, 1, 0, -mx[1]),
                            Vec4(0, -1, 0, mn[1]), Vec4(0, 0, 1, -mx[2]),  Vec4(0, 0, -1, mn[2])};
    for (int i = 0; i < 6; ++i) {
        clipPlanes[i] = planes[i];
        clipPlanesCopy[i] = planes[i];
        clipActives[i] = 0;
    }
    clipping = false;
}

void Object3D::checkMeshHaveFaces()
{
    hasFaces = mesh && !mesh->faces.empty();
}

void Object3D::checkMeshHaveColor()
{
    hasColors = mesh && !mesh->colors.empty();
}

// A texture counts only when the mesh has coordinates and names a regular file that exists now. A
// relative name is resolved against the working directory of the process.
void Object3D::checkMeshHaveTexture()
{
    hasTexture = false;
    if (!mesh || mesh->texcoords.empty() || mesh->textureFile.empty()) return;
    const QFileInfo info(QString::fromUtf8(mesh->textureFile.c_str()));
    hasTexture = info.exists() && info.isFile();
}

// Unlike adoptMesh, this keeps the object's frame, its clip planes and the choice to show colours
// or texture. Passing the current mesh again keeps the deformer but rebuilds the search trees and
// buffers.
void Object3D::changeMeshWhitoutRelease(meshkernel::Mesh* newMesh)
{
    if (newMesh != mesh) {
        // The deformer borrows the mesh it was built over, which now belongs
        // to another holder and may go before this object.
        delete deformer;
        deformer = nullptr;
    }
    mesh = newMesh;  // the previous mesh stays with its holder
    if (!mesh) return;
    mesh->need_bsphere(false);
    initKDTree();
    initOctree();
    // The distance helper belongs to the earlier mesh state, so it is dropped even when the same
    // mesh is passed again.
    delete meshDist;
    meshDist = nullptr;
    checkMeshHaveFaces();
    meshShaded = hasFaces;
    checkMeshHaveColor();
    checkMeshHaveTexture();
    initGeometry(true);
}

// ---------------------------------------------------------------- display state

bool Object3D::isMesh() const
{
    return hasFaces;
}

bool Object3D::isCloud() const
{
    // An object with neither faces nor vertices is neither a cloud nor a mesh.
    return !hasFaces && mesh && !mesh->vertices.empty();
}

bool Object3D::isPainted() const
{
    // Tells what data the mesh carries, not what is on display; isShowingColors and
    // isShowingTexture answer that.
    return hasColors || hasTexture;
}

bool Object3D::isMeshShaded() const
{
    return meshShaded;
}

void Object3D::setViewModeMesh(bool on)
{
    meshShaded = on;
    initGeometry(true);
}

void Object3D::setViewPaintedMode(bool on)
{
    const bool colours = on && hasColors;
    const bool tex = on && hasTexture;
    // Turning the mode on for a mesh without colours or texture changes neither flag, so the
    // costly rebuild is skipped.
    const bool changed = colours != showingColors || tex != showingTexture;
    showingColors = colours;
    showingTexture = tex;
    if (changed) initGeometry(true);
}

void Object3D::setVisible(bool on)
{
    visible = on;
}

bool Object3D::isVisible() const
{
    return visible;
}

void Object3D::toggleVisibility()
{
    visible = !visible;
}

bool Object3D::isOpaque() const
{
    // The exact comparison works because setOpacity stores the value unaltered; 0.999 already
    // counts as transparent.
    return opacity == 1.0f;
}

void Object3D::setOpacity(float v)
{
    // A value outside 0 to 1 is ignored rather than clamped, and so is NaN, which fails both
    // comparisons. The previous opacity stays.
    if (v >= 0.0f && v <= 1.0f) opacity = v;
}

float Object3D::getOpacity() const
{
    return opacity;
}

void Object3D::setUniformColor(QColor const& c)
{
    color = colourOf(c);
}

void Object3D::getUniformColor(int* out) const
{
    // Channels are truncated, not rounded: 0.5 gives 127. No range check is made here, so 1.5
    // gives 382, which the QColor overload turns into an invalid colour.
    for (int k = 0; k < 3; ++k) out[k] = int(color[k] * 255.0f);
}

QColor Object3D::getUniformColor() const
{
    // A colliding object reports red here, while the int overload still gives the stored colour.
    if (collisionFlag) return QColor(Qt::red);
    int c[3];
    getUniformColor(c);
    for (int k = 0; k < 3; ++k)
        if (c[k] < 0 || c[k] > 255) return QColor();
    return QColor(c[0], c[1], c[2]);
}

void Object3D::showAsSelected(bool on)
{
    selected = on;
}

void Object3D::showAlternativeColor(bool on, QColor const& front, QColor const& back)
{
    alternativeColor = on;
    // The two colours are stored even when the mode is being switched off.
    alternativeFrontColor = colourOf(front);
    alternativeBackColor = colourOf(back);
}

bool Object3D::haveMeshColors() const
{
    return hasColors;
}

void Object3D::cleanMeshColors()
{
    if (!hasColors) return;
    // This removes the colours from the mesh itself, so they cannot be shown again until something
    // fills them anew; showColors(false, ...) only hides them.
    if (mesh) mesh->colors.clear();
    showingColors = false;
    hasColors = false;
    initGeometry(true);
}

void Object3D::showColors(bool show, bool force)
{
    // The mesh may have gained or lost colours since the last check, so the flag is refreshed
    // before it is trusted.
    checkMeshHaveColor();
    if (!hasColors) return;
    // When colour values changed but the display flag did not, only force gets the new values into
    // the buffers.
    if (!force && show == showingColors) return;
    showingColors = show;
    initGeometry(true);
}

bool Object3D::isShowingColors() const
{
    return showingColors;
}

bool Object3D::haveMeshTexture() const
{
    return hasTexture;
}

void Object3D::showTexture(bool on)
{
    if (!hasTexture) return;
    showingTexture = on;
    initGeometry(true);
}

bool Object3D::isShowingTexture() const
{
    return showingTexture;
}

void Object3D::setMaterialShin(bool on)
{
    shinMode = on;
}

void Object3D::setMaterialShinParameters(int value, QColor ambient, QColor specular)
{
    // The scale is inverted, so a larger value stores a smaller shininess: 0 gives 1056 and 1024
    // gives 32.
    shininess = float(1024 - value + 32);
    ambientColor = colourOf(ambient);
    specColor = colourOf(specular);
}

void Object3D::setObjectMetallic(float opacityValue)
{
    color = colourOf(QColor(207, 218, 218));
    const float metalCrease = 0.872665f;  // 50 degrees
    // Applying the metallic look again finds the same constant stored and skips the rebuild.
    if (!creaseShaded || creaseAngle != metalCrease) {
        creaseAngle = metalCrease;
        flatShaded = false;
        creaseShaded = true;
        initGeometry(true);
    }
    shinMode = true;
    setOpacity(opacityValue);
    shininess = 156.0f;
    ambientColor = Vec3(0.0f, 0.0f, 0.0f);
    specColor = colourOf(QColor(230, 230, 230));
}

// The angle is in radians; the initial 0.436332 is 25 degrees. Any real change also clears flat
// shading, even when crease shading is being turned off, and a new angle rebuilds the buffers in
// either state.
void Object3D::setCreaseShaded(bool on, float angle)
{
    if (on == creaseShaded && angle == creaseAngle) return;
    creaseAngle = angle;
    flatShaded = false;
    creaseShaded = on;
    initGeometry(true);
}

bool Object3D::isCreaseShaded() const
{
    return creaseShaded;
}

bool Object3D::isFlatShaded() const
{
    return flatShaded;
}

void Object3D::setFlatShaded(bool on)
{
    if (on == flatShaded) return;
    flatShaded = on;
    initGeometry(true);
}

void Object3D::setXRayVisualization(bool on)
{
    xray = on;
}

bool Object3D::isXRayVisualization() const
{
    return xray;
}

void Object3D::setXRayParameters(float edgeFallOff, float intensity, float ambient, bool reset)
{
    // With reset the three values passed are ignored and the member's initial ones return.
    xrayParams = reset ? Vec3(1.0f, 0.5f, 0.01f) : Vec3(edgeFallOff, intensity, ambient);
}

std::vector<float> Object3D::getXRayParameters() const
{
    return {xrayParams[0], xrayParams[1], xrayParams[2]};
}

void Object3D::setXRayEdgeFallOff(float v)
{
    xrayParams[0] = v;
}

void Object3D::setXRayIntensity(float v)
{
    xrayParams[1] = v;
}

void Object3D::setXRayAmbient(float v)
{
    xrayParams[2] = v;
}

bool Object3D::isWireShaded() const
{
    return wireShaded;
}

bool Object3D::isEdgeWireShaded() const
{
    return edgeWireShaded;
}

bool Object3D::isBoundWireShaded() const
{
    return boundWireShaded;
}

void Object3D::setEdgesShaded(bool on)
{
    edgeWireShaded = on;
    // wireShaded stays true while either kind of line is wanted, so the mesh's edge list is
    // cleared only once both are off.
    wireShaded = on || boundWireShaded;
    if (!wireShaded && mesh) mesh->clear_edges();
    initGeometry(true);
}

void Object3D::setBoundsShaded(bool on)
{
    // Plain bounds and sharp edges share boundWireShaded; a zero angle marks the plain kind.
    // Calling this therefore ends a sharp-edge display.
    sharpEdgeAngle = 0.0f;
    boundWireShaded = on;
    wireShaded = on || edgeWireShaded;
    if (!wireShaded && mesh) mesh->clear_edges();
    initGeometry(true);
}

void Object3D::setSharpEdgesShaded(bool on, float degrees)
{
    // Degrees become radians, so 30 is stored as about 0.5236. Switching off stores 0, which makes
    // getSharpVertices return an empty list.
    sharpEdgeAngle = on ? float(double(degrees) * M_PI / 180.0) : 0.0f;
    boundWireShaded = on;
    wireShaded = on || edgeWireShaded;
    if (!wireShaded && mesh) mesh->clear_edges();
    initGeometry(true);
}

// Returns two entries per feature edge, without removing duplicates: edges 3-7 and 7-9 give 3, 7,
// 7, 9.
std::vector<int32_t> Object3D::getSharpVertices() const
{
    std::vector<int32_t> out;
    if (sharpEdgeAngle == 0.0f) return out;
    // The feature-edge list is kept on the CPU side: read it there.
    const size_t lines = std::min(size_t(std::max(featureEdgeIndexCount, 0)) / 2,
                                  featureEdgeBuffer.count<uint32_t>() / 2);
    // The line count is the smaller of the recorded and the stored amount, so the loop cannot read
    // past the buffer: 10 recorded indices with 8 stored give 4 lines.
    const uint32_t* idx = featureEdgeBuffer.as<uint32_t>();
    out.reserve(2 * lines);
    for (size_t l = 0; l < lines; ++l) {
        out.push_back(int32_t(idx[2 * l]));
        out.push_back(int32_t(idx[2 * l + 1]));
    }
    return out;
}

void Object3D::setBackFaceColorEnabled(bool on)
{
    backFaceColorDisabled = !on;
}

// ---------------------------------------------------------------- GL helpers

bool Object3D::ensureGLFunctions()
{
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    if (!ctx) return false;
    // The resolved entry points belong to one context, so drawing in another one sets them up
    // again.
    if (!glFunctionsReady || functionsContext != ctx) {
        initializeOpenGLFunctions();
        functionsContext = ctx;
        glFunctionsReady = true;
    }
    return true;
}

void Object3D::deleteTexture()
{
    // Without a current context the texture object cannot free its GL name;
    // it is forgotten then (the context frees it when it goes).
    delete texture;
    texture = nullptr;
}

void Object3D::uploadTextureIfNeeded()
{
    // Without a context the pending flag stays set, and a later draw tries again.
    if (!texturePending || !QOpenGLContext::currentContext()) return;
    deleteTexture();
    // Cleared before the null test, so a dropped image removes the old texture once and is not
    // retried at each draw.
    texturePending = false;
    if (textureImage.isNull()) return;
    texture = new QOpenGLTexture(QOpenGLTexture::Target2D);
    texture->setData(textureImage, QOpenGLTexture::GenerateMipMaps);
    texture->setMinificationFilter(QOpenGLTexture::Nearest);
    texture->setMagnificationFilter(QOpenGLTexture::Linear);
    texture->setWrapMode(QOpenGLTexture::ClampToEdge);
    textureImage = QImage();  // the GPU has it now
}
