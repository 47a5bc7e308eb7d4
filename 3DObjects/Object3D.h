// A triangle mesh (or point cloud) placed in the 3D scene: the mesh it owns, the
// search structures over it, the GPU buffers that draw it and the display state
// the user and the commands change.
//
// Constructors and setters build the buffer contents on the CPU side only; the
// first draw after a change uploads them (GUI thread, context current).
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QOpenGLFunctions>
#include <QString>
#include <QStringList>
#include <QVector3D>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "GpuBuffer.h"
#include "Mesh.h"
#include "SubBoxContact.h"
#include "SharedCount.h"
#include "Vec.h"

class QOpenGLShaderProgram;
class QOpenGLTexture;
class QOpenGLContext;
class Plane3D;

namespace meshkernel {
class KDtree;
class Octree;
class meshDistance;
class BiharmonicDeformer;
}  // namespace meshkernel

// Layout of the vertex buffer; every attribute is a run of floats, interleaved.
enum VertexFormat : int32_t {
    VF_VN = 0,    // position, normal                      (24 bytes)
    VF_VNC = 1,   // position, normal, colour              (36 bytes)
    VF_VNT = 2,   // position, normal, texture coordinate  (32 bytes)
    VF_VNCT = 3,  // position, normal, data triple         (36 bytes)
};

// One GPU vertex of the per-corner layout: its normal and the mesh vertex it
// copies (stored as a float, exact below 16,777,216).
struct GpuVertex {
    meshkernel::point normal;
    float index = 0.0f;
};

// A collision box: centre in scene coordinates, sides along the mesh frame axes.
using SubBox = meshkernel::CollisionSubBox;

class Object3D : private QOpenGLFunctions {
public:
    using Vec3 = meshkernel::point;
    using Vec4 = meshkernel::vec4;

    // ---- construction and lifetime (Object3D.cpp) ----
    // Takes ownership of the mesh (a null mesh leaves an object that may only be
    // destroyed, as an unreadable file does).
    Object3D(meshkernel::Mesh* mesh, QString const& name, QString const& filePath, float r, float g, float b,
             bool sharedVertices);
    // Reads the mesh from the file; an unreadable file leaves an object without a
    // mesh, which may only be destroyed.
    Object3D(QString const& filePath, QString const& name, float r, float g, float b, bool sharedVertices);
    virtual ~Object3D();
    Object3D(const Object3D&) = delete;
    Object3D& operator=(const Object3D&) = delete;

    Object3D* sharePointer();
    void freeSharedPointer();
    int getReferenceCount() const { return referenceCount.load(); }

    void cleanTemporaryData();
    bool saveObject(QString const& path);
    void getCenterAndRadius(Vec3& centre, float& radius) const;
    void initKDTree();
    void initOctree();
    void resetClipplingPlanes();
    void checkMeshHaveFaces();
    void checkMeshHaveColor();
    void checkMeshHaveTexture();
    void changeMeshWhitoutRelease(meshkernel::Mesh* newMesh);

    meshkernel::Mesh* getMesh() const { return mesh; }
    QString const& getName() const { return name; }
    void setName(QString const& n) { name = n; }
    QString const& getFilePath() const { return filePath; }
    void setFilePath(QString const& p) { filePath = p; }

    // ---- display state (Object3D.cpp) ----
    bool isMesh() const;
    bool isCloud() const;
    bool isPainted() const;
    bool isMeshShaded() const;
    void setViewModeMesh(bool on);
    void setViewPaintedMode(bool on);
    void setVisible(bool on);
    bool isVisible() const;
    void toggleVisibility();
    bool isLocked() const { return locked; }
    void setLocked(bool on) { locked = on; }
    bool isReferenceModel() const { return referenceModel; }
    void setReferenceModel(bool on) { referenceModel = on; }
    bool isSavedInDocument() const { return savedInDocument; }
    void setSavedInDocument(bool on) { savedInDocument = on; }
    bool isOpaque() const;
    void setOpacity(float v);
    float getOpacity() const;
    void setUniformColor(QColor const& c);
    void getUniformColor(int* out) const;
    QColor getUniformColor() const;
    void showAsSelected(bool on);
    bool isSelected() const { return selected; }
    void showAlternativeColor(bool on, QColor const& front, QColor const& back);
    bool haveMeshColors() const;
    void cleanMeshColors();
    void showColors(bool show, bool force);
    bool isShowingColors() const;
    bool haveMeshTexture() const;
    void showTexture(bool on);
    bool isShowingTexture() const;
    void setMaterialShin(bool on);
    void setMaterialShinParameters(int value, QColor ambient, QColor specular);
    void setObjectMetallic(float opacityValue);
    void setCreaseShaded(bool on, float angle);
    bool isCreaseShaded() const;
    bool isFlatShaded() const;
    void setFlatShaded(bool on);
    void setXRayVisualization(bool on);
    bool isXRayVisualization() const;
    void setXRayParameters(float edgeFallOff, float intensity, float ambient, bool reset);
    std::vector<float> getXRayParameters() const;
    void setXRayEdgeFallOff(float v);
    void setXRayIntensity(float v);
    void setXRayAmbient(float v);
    bool isWireShaded() const;
    bool isEdgeWireShaded() const;
    bool isBoundWireShaded() const;
    void setEdgesShaded(bool on);
    void setBoundsShaded(bool on);
    void setSharpEdgesShaded(bool on, float degrees);
    std::vector<int32_t> getSharpVertices() const;
    void setBackFaceColorEnabled(bool on);

    // ---- GPU buffers (Object3D_buffers.cpp) ----
    static int vertexSize(int format);
    void initGeometry(bool rebuild);
    void initGeomMesh(meshkernel::Mesh* m, bool rebuild, int format);
    void initGeomWires(meshkernel::Mesh* m, bool rebuild);
    meshkernel::Mesh* makeCreaseMesh(meshkernel::Mesh* m, float angle);
    bool needCreaseShading(float angle);
    int markCreaseVertices(meshkernel::Mesh* m, std::vector<int>& states, float angle);
    static void fillVertexData(int format, uint8_t* out, const meshkernel::Mesh* m, bool hasColors,
                               bool showingColors, bool hasTexture, bool showingTexture);
    static void fillVertexData2(int format, uint8_t* out, const meshkernel::Mesh* m,
                                const std::vector<GpuVertex>& verts, bool hasColors, bool showingColors,
                                bool hasTexture, bool showingTexture);
    static void writeVertex(int format, uint8_t* out, const meshkernel::Mesh* m, int v, const Vec3& normal,
                            bool hasColors, bool showingColors, bool hasTexture, bool showingTexture);
    void updateMeshSelection(bool reset, bool rebuild);
    int getVertexFormat() const { return vertexFormat; }

    // ---- transforms and buffer updates (Object3D_transforms.cpp) ----
    void applyTransform(meshkernel::xform const& xf, bool frameOnly, bool gpuOnly);
    void applyTransform2(meshkernel::xform const& xf, bool frame, bool geometry);
    void updateGeomMeshByXform(meshkernel::xform xf, bool frameOnly);
    void resetFastTransform();
    void updateGeomMeshByMesh(meshkernel::Mesh* m);
    void updateMeshByGeom(meshkernel::Mesh* m);
    void restoreMeshFormGeometry(bool resetFrame);
    void updatePartialGeomMeshBySelection(std::vector<int> const& indices, std::vector<Vec3> const& positions,
                                          std::vector<Vec3> const& normals);
    void updatePartialGeomMeshByData(std::vector<int> const& indices, std::vector<Vec3> const& positions,
                                     std::vector<Vec3> const& normals, bool sequential);
    void updateGeomMeshByDeformer(meshkernel::BiharmonicDeformer* def);
    void resetWCSAxis(Vec3 x, Vec3 y, Vec3 z);
    meshkernel::meshDistance* getMeshDistance();
    meshkernel::xform getXform() const;
    meshkernel::Octree* getOctree() const;
    meshkernel::Octree* getOctree(float divisor);

    // ---- drawing, clipping and crossing planes (Object3D_draw.cpp) ----
    // Draws with the program the scene has bound (its kind is vertexFormat). Pass 0:
    // opaque, x-ray, or both faces of a transparent object; pass 1 its back faces,
    // pass 2 its front faces (without the selection overlay).
    void drawGeometry(QOpenGLShaderProgram* program, int pass);
    // Edges and feature edges, with the line program.
    void drawGeometryWire(QOpenGLShaderProgram* program);
    // Grow the scene's bounds by the bounding sphere (visible objects only).
    void updateBBox(Vec3& min, Vec3& max);
    void updateViewRadius(Vec3 centre, float& radius);
    // Six clip planes (n, -(n . p)); the kept side is n . x + d <= 0.
    void setClippingPlane(int i, Vec3 normal, Vec3 point);
    void enableClippingPlane(int i, bool on);
    bool isClippingEnabled(int i) const;
    // The active planes in index order; nothing while clipping is off.
    std::vector<Vec4> getClippingPlanes() const;
    // Three crossing slots, painted as coloured bands where they cut the surface.
    // A WCS slot follows the mesh frame axis (0 X, 1 Y, 2 Z).
    void setCrossingWCSPlane(int slot, int axis, QColor const& color, float alpha);
    void setCrossingPlane(int slot, Vec3 normal, Vec3 point, QColor const& color, float alpha);
    void enableCrossingPlane(int slot, bool on);
    void applyXformToCrossingPlanes(meshkernel::xform& xf);
    // ---- end of drawing ----
    // ---- queries, collisions, deformation and value maps (Object3D_queries.cpp, Object3D_collisions.cpp, Object3D_deformation.cpp, Object3D_valuemaps.cpp) ----
    // Queries (Object3D_queries.cpp). Read-only ones may run on several threads at
    // once while nothing changes the mesh. Search bounds are squared distances; 0
    // or less means the KD-tree's default bound.
    bool getNearestPoint(Vec3 p, Vec3& out, float maxDist2, bool onSurface) const;
    int32_t getNearestPointID(Vec3 p, float maxDist2) const;
    bool getLocalNormalByPoint(float const* p, float* out, float radius) const;
    bool getLocalNormalByIndex(int i, float* out) const;
    bool getFaceNormalByIndex(int i, float* out) const;
    // 3.4028235e38 when no vertex lies within the bound.
    float getPointDistanceFromObject(Vec3 p, float maxDist2, bool signedDistance) const;
    bool isInsideClipping(Vec3 p) const;
    bool IntersectWithRay(float const* origin, float const* direction, float* hit) const;
    bool IntersectWithRay(float const* origin, float const* direction, float* hit, int& face) const;
    int32_t FindSelfIntersections();
    void limitsAlongDirection(Vec3 dir, float& min, float& max, Vec3& minPoint, Vec3& maxPoint);
    meshkernel::KDtree* getKdTree() const;
    void deleteMeshDistance();

    // Collisions (Object3D_collisions.cpp): partner vertices inside this object's
    // sub-boxes. Partners are not owned; clean the set-up before deleting one.
    void setCollider_name(QString const& n);
    QString const& getCollider_name() const { return collider_name; }
    void setCollisionDetected(bool on);
    QStringList getCollisionNames() const;
    void setCollisionNames(QList<QString> names);
    void addSubBox(Vec3 centre, Vec3 halfSize);
    void appendCollisionWithObject(Object3D* partner, bool mutual);
    bool checkFastMultipleCollisions();
    // A further contact test run with the sub-boxes' at every move: while it
    // answers true, `name` is among the collision names. It is given the mesh
    // as it stands (during a drag its frame follows at once, its vertices at
    // the end). Cleared with the partners.
    using CollisionProbe = std::function<bool(const meshkernel::Mesh& mesh)>;
    void addCollisionProbe(QString const& name, CollisionProbe probe);
    // A sub-box centre lies on the inner side of the partner's surface.
    bool boxCentreBehind(const Object3D& partner) const;
    void collisionDetected(QString const& otherName, bool colliding);
    void cleanCollisionWithObjects();
    void debugCollisions(QString const& title) const;

    // Deformation, full refresh and registration (Object3D_deformation.cpp).
    meshkernel::BiharmonicDeformer* makeDeformable();
    bool isDeformable() const;
    bool addHandlersOnly(std::vector<int32_t> const& labels);
    void addHandlers(std::vector<int32_t> const& labels, std::vector<std::pair<int32_t, Object3D*>> const& followers);
    void addDeformerParent(Object3D* parent, int32_t handle);
    void updateParentDeformer(int32_t handle, meshkernel::xform const& xf);
    void updateParent();
    void evalDeformation(bool writeMesh, bool full, int32_t order);
    std::vector<Vec3> getDeformedVertices() const;
    void updateAfterDeformer(bool refresh);
    void removeParents();
    void makeUndeformable(bool apply, bool keepDeformer);
    void forceMeshUpdate(bool recompute, meshkernel::Mesh* newMesh, bool resetFrame);
    // A new plane (owned by the caller, not in the scene); null when no plane fits.
    Plane3D* symmetryPlane(Vec3 normal, Vec3 point, QString const& name);
    meshkernel::xform registerWithMesh(Object3D* target, bool apply, bool flagA, bool flagB);
    bool registerSpecialWithMesh(Object3D* target, float threshold, float maxValue, float minValue, float& min,
                                 float& max, float& mean);

    // Value maps (Object3D_valuemaps.cpp): per-vertex colours from one value per
    // vertex; each turns the colour display on and rebuilds the buffers.
    void mapDistances(Object3D* target, float maxDistance);
    void remapDistances(float upper, float lower, bool mirrored);
    void mapConfidence(bool bySelection);
    void mapCurvature(bool on, float scaleFactor, float smoothing);
    void mapDistanceToBounds(int32_t rings);
    void mapPointsAround(QList<std::pair<Vec3, float>> const& points);
    // Colour ramp over t in [0, 1]: red to blue, or blue to red when reversed.
    static meshkernel::Color rampColor(float t, bool reverse);
    // The value range [lo, hi] over which the last mapDistances spread its ramp
    // (lo red, hi blue); false before any.
    bool getDistanceMapRange(float& lo, float& hi) const;
    // ---- end of queries ----

private:
    void initDefaults(QString const& name, QString const& filePath, float r, float g, float b);
    // Construction steps from taking the mesh on (a null mesh stops there).
    void adoptMesh(meshkernel::Mesh* m);
    // GL entry points of the current context, set up at the first draw; false
    // without a current context.
    bool ensureGLFunctions();
    void deleteTexture();
    // Drawing calls it with the context current before binding `texture`: makes
    // the texture from the image the last vertex-buffer rebuild loaded.
    void uploadTextureIfNeeded();
    // Loads the texture image for the format (or drops it) on the CPU side.
    void prepareTexture(int format);
    // Fills the per-corner GPU vertex list and the triangle lists.
    void buildPerCornerLayout(meshkernel::Mesh* m, bool rebuild, int format, const std::vector<uint8_t>& faceSel,
                              size_t selectedFaces);
    // makeCreaseMesh; copyOrigins (when given) gets the mesh vertex of every copy,
    // slotFaces the face whose normal each vertex of the result carries (-1: its
    // smooth normal).
    meshkernel::Mesh* makeCreaseMeshImpl(meshkernel::Mesh* m, float angle, std::vector<int32_t>* copyOrigins,
                                         std::vector<int32_t>* slotFaces);
    // The shared layout's vertex slots, triangle and selection lists.
    void buildSharedLayout(meshkernel::Mesh* m, bool rebuild, int format, const std::vector<uint8_t>& faceSel,
                           size_t selectedFaces);
    // Writes position (and normal) into the vertex slot of v and of its copies.
    void writeSlotAndCopies(int v, const Vec3& position, const Vec3* normal);

    QOpenGLContext* functionsContext = nullptr;
    QImage textureImage;
    // Per vertex slot, the mesh face whose normal the slot carries (crease and
    // per-corner layouts), -1 for a smooth normal; empty when every slot carries
    // its vertex's normal. Lets a dropped drag restore face normals exactly.
    std::vector<int32_t> slotFace;

    // ---- drawing, clipping and crossing planes (Object3D_draw.cpp) (private) ----
    // Enables and points the attributes of the vertex format; locations in locs
    // (-1 when the program has no such attribute).
    void enableDrawAttributes(QOpenGLShaderProgram* program, bool wire, int locs[3]);
    void disableDrawAttributes(QOpenGLShaderProgram* program, const int locs[3]);
    void setClipUniforms(QOpenGLShaderProgram* program);
    // ---- end of drawing (private) ----
    // ---- queries, collisions, deformation and value maps (Object3D_queries.cpp, Object3D_collisions.cpp, Object3D_deformation.cpp, Object3D_valuemaps.cpp) (private) ----
    // Typical curvature scale of the mesh (curvature map).
    float typicalScale();
    // Range symmetric about 0 when minimum < 0 < maximum: (-max, max) when
    // maximum > |minimum|, otherwise (minimum, |minimum|).
    static void mirroredRange(float minimum, float maximum, float& lo, float& hi);
    // Normalised position of value in (lo, lo + range), clamped to [0, 1]; the
    // middle of the ramp when the range is empty.
    static float rampPosition(float value, float lo, float range);
    // Everything derived from the mesh after an in-place change, optionally with
    // a full rewrite of the GPU vertices.
    void refreshDerivedData(bool recompute, bool resetFrame, bool rebuildGeometry);
    // The octree files a face only under the cells on the paths of its corners,
    // so a ray may cross a face inside a cell that does not list it. Ray picking
    // therefore widens every cell by the longest face edge, computed once per
    // octree (and remembered with what identifies that octree).
    float pickMargin() const;
    struct PickMarginKey {
        const meshkernel::Octree* octree = nullptr;
        const void* vertices = nullptr;
        size_t vertexCount = 0, faceCount = 0;
        float halfSize = 0.0f;
        meshkernel::point centre;
        bool operator==(const PickMarginKey&) const = default;
    };
    PickMarginKey currentPickMarginKey() const;
    mutable std::mutex pickMarginMutex;
    mutable PickMarginKey pickMarginKey;
    mutable float pickMarginValue = 0.0f;
    // ---- end of queries (private) ----

public:
    // The record. Public so that the drawing, the queries and the commands that
    // tune an object (crossing planes, collision set-up) reach it directly.
    bool sharedVertices;
    GpuBuffer vertexBuffer{QOpenGLBuffer::VertexBuffer};
    GpuBuffer triangleBuffer{QOpenGLBuffer::IndexBuffer};
    GpuBuffer selectedTriangleBuffer{QOpenGLBuffer::IndexBuffer};
    GpuBuffer edgeBuffer{QOpenGLBuffer::IndexBuffer};
    GpuBuffer featureEdgeBuffer{QOpenGLBuffer::IndexBuffer};
    int32_t vertexCount = 0;
    int32_t triangleIndexCount = 0;
    int32_t selectedIndexCount = 0;
    int32_t edgeIndexCount = 0;
    int32_t featureEdgeIndexCount = 0;
    int32_t vertexFormat = VF_VN;
    meshkernel::Mesh* mesh = nullptr;
    meshkernel::xform xform;
    meshkernel::Octree* octree = nullptr;
    meshkernel::KDtree* kdTree = nullptr;
    meshkernel::meshDistance* meshDist = nullptr;
    QOpenGLTexture* texture = nullptr;
    std::vector<GpuVertex> gpuVertices;
    // Per mesh vertex, the GPU vertices that copy it: the per-corner copies, or the
    // crease copies of the shared layout. Empty when the buffer holds no copies.
    std::vector<std::vector<int32_t>> vertexCopies;
    QString filePath;
    SharedCount referenceCount;
    bool visible = true;
    bool locked = false;
    bool referenceModel = false;
    bool savedInDocument = true;
    bool flatShaded = true;
    bool creaseShaded = false;
    bool wireShaded = false;
    bool edgeWireShaded = false;
    bool boundWireShaded = false;
    float sharpEdgeAngle = 0.0f;
    bool selected = false;
    Vec3 color;
    bool alternativeColor = false;
    Vec3 alternativeFrontColor{0.0f, 0.0f, 0.0f};
    Vec3 alternativeBackColor{0.0f, 0.0f, 0.0f};
    float opacity = 1.0f;
    bool xray = false;
    Vec3 xrayParams{1.0f, 0.5f, 0.01f};
    bool shinMode = false;
    float shininess = 0.0f;
    Vec3 ambientColor{0.0f, 0.0f, 0.0f};
    Vec3 specColor{0.0f, 0.0f, 0.0f};
    float creaseAngle = 0.436332f;
    bool pbr = false;
    float pbrF0 = 0.04f;
    float pbrRoughness = 0.5f;
    float pbrK = 0.2f;
    float pbrMetallic = 0.0f;
    bool backFaceColorDisabled = false;
    bool meshShaded = false;
    bool hasFaces = false;
    bool showingColors = false;
    bool hasColors = false;
    bool showingTexture = false;
    bool hasTexture = false;
    meshkernel::BiharmonicDeformer* deformer = nullptr;
    std::vector<Object3D*> deformerFollowers;
    Object3D* deformerParent = nullptr;
    int32_t deformerParentHandle = -1;
    bool clipping = false;
    Vec4 clipPlanes[6] = {};
    Vec4 clipPlanesCopy[6] = {};
    int32_t clipActives[6] = {0, 0, 0, 0, 0, 0};
    bool crossing = false;
    Vec4 crossPlanes[3] = {};
    Vec4 crossColors[3] = {};
    Vec3 crossOrigins[3] = {};
    int32_t crossAxes[3] = {-1, -1, -1};
    int32_t crossActives[3] = {0, 0, 0};
    std::vector<Object3D*> collisionPartners;
    std::vector<bool> collisionMutual;
    QStringList collisionNames;
    QString collider_name;
    std::vector<SubBox> subBoxes;
    std::vector<std::pair<QString, CollisionProbe>> collisionProbes;
    // Drawn red while set. Named apart from the operation collisionDetected(name,
    // colliding), which keeps the list of colliding names and updates this flag.
    bool collisionFlag = false;
    QString name;
    // Range of the last distance map (getDistanceMapRange).
    bool distanceMapRangeSet = false;
    float distanceMapLow = 0.0f;
    float distanceMapHigh = 0.0f;

    // Whether the GL entry points were set up (first draw).
    bool glFunctionsReady = false;
    // The texture image must be (re)loaded at the next draw.
    bool texturePending = false;
};
