// Scene mesh object: construction, lifetime, reference count and display state.
#include <QtGlobal>
#include <QDebug>
#include <QFile>
#include <QString>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "KDtree.h"
#include "Object3D.h"
#include "Octree.h"
#include "SceneStyle.h"
#include "TestMeshes.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

// An object that reports its destruction.
class WatchedObject : public Object3D {
public:
    // White, with no file path. The last argument selects the layout where faces share their
    // vertices. The flag is borrowed, so the caller's bool must outlive the object.
    WatchedObject(Mesh* m, bool* destroyed) : Object3D(m, "watched", "", 1, 1, 1, true), flag(destroyed) {}
    // The base destructor is virtual, so a delete through an Object3D pointer, as the reference
    // counting does, still sets the flag.
    ~WatchedObject() override { *flag = true; }

private:
    bool* flag;
};

// Collects the Qt debug output while alive.
class DebugCapture {
public:
    DebugCapture()
    {
        // The list is static and outlives each capture, so it is emptied before the handler goes
        // in.
        lines().clear();
        // Qt returns the handler being replaced. The destructor puts it back, so nested captures
        // must end in reverse order.
        previous = qInstallMessageHandler(&DebugCapture::handler);
    }
    ~DebugCapture() { qInstallMessageHandler(previous); }
    // Qt takes a plain function pointer with no user data, so the handler can reach the lines only
    // through static storage.
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& msg) { lines().append(msg); }
    QtMessageHandler previous = nullptr;
};

// Vertices without faces are what makes an Object3D count as a cloud. The raw pointer is meant to
// be handed straight to one.
Mesh* pointCloud()
{
    Mesh* m = new Mesh;
    m->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    return m;
}

// Finds a slot by multiplying its index by the byte size of the current vertex format. The first
// three floats are the position. Fetch the pointer again after any rebuild, since it points into
// the buffer's own storage.
const float* slotFloats(const Object3D& o, int slot)
{
    return reinterpret_cast<const float*>(o.vertexBuffer.data().data() + size_t(slot) * size_t(Object3D::vertexSize(o.vertexFormat)));
}

}  // namespace

TEST(Object3DState, ConstructionFromMeshPreparesEverything)
{
    Object3D o(testmesh::cube(), "cube", "/tmp/cube.stl", 0.2f, 0.4f, 0.6f, true);
    ASSERT_NE(o.mesh, nullptr);
    EXPECT_EQ(o.name, "cube");
    EXPECT_EQ(o.filePath, "/tmp/cube.stl");
    EXPECT_FLOAT_EQ(o.color[0], 0.2f);
    EXPECT_FLOAT_EQ(o.color[2], 0.6f);
    EXPECT_EQ(o.mesh->normals.size(), 8u);
    EXPECT_TRUE(o.mesh->bsphere.valid);
    ASSERT_NE(o.kdTree, nullptr);
    ASSERT_NE(o.octree, nullptr);
    // The smallest octree cell follows the mesh size: a radius of 0.866 gives about 0.029.
    EXPECT_FLOAT_EQ(o.octree->minSize, o.mesh->bsphere.r / 30.0f);
    EXPECT_TRUE(o.isMesh());
    EXPECT_FALSE(o.isCloud());
    EXPECT_TRUE(o.isMeshShaded());
    EXPECT_FALSE(o.isPainted());
    EXPECT_TRUE(o.isFlatShaded());
    EXPECT_TRUE(o.isOpaque());
    EXPECT_EQ(o.vertexFormat, 0);
    EXPECT_EQ(o.vertexCount, 8);
    // Twelve triangles of three indices each, over only eight shared vertices.
    EXPECT_EQ(o.triangleIndexCount, 36);
    EXPECT_EQ(o.selectedIndexCount, 0);

    // Clip planes on the faces of the bounding box [0,1]^3, outward, all off.
    const float expected[6][4] = {{1, 0, 0, -1}, {-1, 0, 0, 0}, {0, 1, 0, -1},
                                  {0, -1, 0, 0}, {0, 0, 1, -1}, {0, 0, -1, 0}};
    // Each row is a plane a*x + b*y + c*z + d = 0. For the first, x = 1 gives 1 - 1 = 0, while the
    // cube's centre gives 0.5 - 1 = -0.5, so the inside is the negative side. The copy must start
    // out equal.
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(o.clipPlanes[i][k], expected[i][k]) << i << "," << k;
            EXPECT_FLOAT_EQ(o.clipPlanesCopy[i][k], expected[i][k]) << i << "," << k;
        }
    for (int i = 0; i < 6; ++i) EXPECT_EQ(o.clipActives[i], 0);
    EXPECT_FALSE(o.clipping);
    // -1 means that the crossing plane is bound to no frame axis; 0 would bind it to X.
    for (int s = 0; s < 3; ++s) EXPECT_EQ(o.crossAxes[s], -1);
}

TEST(Object3DState, NegativeColourComponentTakesTheStyleDefaultMeshColour)
{
    // The current style is shared by the whole program, so it is saved here and put back at the
    // end. The checks in between are EXPECTs, which do not return early and skip that step.
    const SceneStyle factory = SceneStyle::current();
    SceneStyle style = factory;
    style.defaultMesh = QVector3D(0.25f, 0.5f, 0.75f);
    SceneStyle::setCurrent(style);
    const QVector3D def = style.defaultMesh;
    struct Case {
        float r, g, b;
        bool useDefault;
    };
    // One negative component discards the whole colour: (0.2, -0.1, 0.3) becomes (0.25, 0.5,
    // 0.75), not a mix. Zero is not negative, so black is kept.
    const Case cases[] = {
        {-1.0f, 0.5f, 0.5f, true}, {0.2f, -0.1f, 0.3f, true}, {0.2f, 0.3f, -5.0f, true}, {0.2f, 0.3f, 0.4f, false},
        {0.0f, 0.0f, 0.0f, false}};
    for (const Case& c : cases) {
        Object3D o(testmesh::triangle(), "t", "", c.r, c.g, c.b, true);
        const point want = c.useDefault ? point(def.x(), def.y(), def.z()) : point(c.r, c.g, c.b);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(o.color[k], want[k]) << c.r << " " << c.g << " " << c.b;
    }
    SceneStyle::setCurrent(factory);
}

TEST(Object3DState, ReferenceCountDeletesWithTheLastHolder)
{
    bool destroyed = false;
    Object3D* fresh = new WatchedObject(testmesh::triangle(), &destroyed);
    // A new object starts at count 0, and a free at 0 deletes it.
    fresh->freeSharedPointer();
    EXPECT_TRUE(destroyed);

    destroyed = false;
    Object3D* o = new WatchedObject(testmesh::triangle(), &destroyed);
    EXPECT_EQ(o->sharePointer(), o);
    EXPECT_EQ(o->getReferenceCount(), 1);
    // This free only takes the count from 1 to 0. The creator's own hold is not counted, so one
    // share needs two frees before the object goes.
    o->freeSharedPointer();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(o->getReferenceCount(), 0);
    o->freeSharedPointer();
    EXPECT_TRUE(destroyed);
}

TEST(Object3DState, ReferenceCountSurvivesHoldersOnManyThreads)
{
    bool destroyed = false;
    Object3D* o = new WatchedObject(testmesh::triangle(), &destroyed);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([o] {
            // Each thread shares before it frees, so no free here can find the count at 0 and
            // delete the object. A lost update among the 160000 pairs would show up as a wrong
            // final count or an early deletion.
            for (int i = 0; i < 20000; ++i) {
                o->sharePointer();
                o->freeSharedPointer();
            }
        });
    // The flag is a plain bool, so it is read only after all the threads have finished.
    for (auto& th : threads) th.join();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(o->getReferenceCount(), 0);
    o->freeSharedPointer();
    EXPECT_TRUE(destroyed);
}

TEST(Object3DState, DestroyingAHeldObjectReportsTheHolders)
{
    DebugCapture capture;
    Object3D* o = new Object3D(testmesh::triangle(), "held", "", 1, 1, 1, true);
    o->sharePointer();
    o->sharePointer();
    // Deleting directly bypasses the count. Two shares plus the creator's hold make the 3 expected
    // in the message, although the count itself stands at 2.
    delete o;
    bool found = false;
    for (const QString& l : DebugCapture::lines())
        if (l.contains("ERROR: Object") && l.contains("held") && l.contains("still have") && l.contains(" 3 ") &&
            l.contains("references"))
            found = true;
    EXPECT_TRUE(found) << DebugCapture::lines().join("\n").toStdString();
}

TEST(Object3DState, OpacityAcceptsOnlyTheUnitRange)
{
    Object3D o(testmesh::triangle(), "t", "", 1, 1, 1, true);
    struct Case {
        float value, expected;
    };
    // The rows run in order on one object, and a rejected value keeps the previous one: 1.5 and
    // -0.1 both leave the 0.5 of the first row. Both ends of the range are accepted.
    const Case cases[] = {{0.5f, 0.5f}, {1.5f, 0.5f}, {-0.1f, 0.5f}, {0.0f, 0.0f}, {1e-4f, 1e-4f}, {1.0f, 1.0f}};
    for (const Case& c : cases) {
        o.setOpacity(c.value);
        EXPECT_EQ(o.getOpacity(), c.expected) << c.value;
        EXPECT_EQ(o.isOpaque(), c.expected == 1.0f) << c.value;
    }
    o.setObjectMetallic(2.0f);  // out of range: opacity kept
    EXPECT_EQ(o.getOpacity(), 1.0f);
}

TEST(Object3DState, UniformColourConversions)
{
    Object3D o(testmesh::triangle(), "t", "", 1.0f, 0.5f, 0.0f, true);
    int c[3];
    o.getUniformColor(c);
    EXPECT_EQ(c[0], 255);
    EXPECT_EQ(c[1], 127);  // truncated
    EXPECT_EQ(c[2], 0);
    EXPECT_EQ(o.getUniformColor(), QColor(255, 127, 0));

    // The collision flag overrides the stored colour in the QColor form.
    o.collisionFlag = true;
    EXPECT_EQ(o.getUniformColor(), QColor(Qt::red));
    o.collisionFlag = false;

    // 1.5 * 255 truncates to 382, beyond QColor's limit of 255, so the result is an invalid colour
    // rather than a clamped one.
    o.color = point(1.5f, 0.0f, 0.0f);
    EXPECT_FALSE(o.getUniformColor().isValid());

    // Going back divides by 255: 51 / 255 = 0.2.
    o.setUniformColor(QColor(51, 102, 204));
    EXPECT_FLOAT_EQ(o.color[0], 0.2f);
    EXPECT_FLOAT_EQ(o.color[1], 0.4f);
    EXPECT_FLOAT_EQ(o.color[2], 0.8f);
}

TEST(Object3DState, MaterialPresets)
{
    Object3D o(testmesh::cube(), "c", "", 1, 1, 1, true);
    o.setMaterialShinParameters(100, QColor(255, 0, 0), QColor(0, 0, 255));
    EXPECT_EQ(o.shininess, 956.0f);
    EXPECT_FLOAT_EQ(o.ambientColor[0], 1.0f);
    EXPECT_FLOAT_EQ(o.specColor[2], 1.0f);

    // Applied on top of the previous material, so the red ambient colour must be overwritten, not
    // merged. The argument becomes the opacity.
    o.setObjectMetallic(0.5f);
    EXPECT_FLOAT_EQ(o.color[0], 207.0f / 255.0f);
    EXPECT_FLOAT_EQ(o.color[1], 218.0f / 255.0f);
    EXPECT_TRUE(o.isCreaseShaded());
    EXPECT_FALSE(o.isFlatShaded());
    // In radians, about 50 degrees. The cube's faces meet at 90, so its edges count as creases.
    EXPECT_FLOAT_EQ(o.creaseAngle, 0.872665f);
    EXPECT_TRUE(o.shinMode);
    EXPECT_EQ(o.getOpacity(), 0.5f);
    EXPECT_EQ(o.shininess, 156.0f);
    EXPECT_FLOAT_EQ(o.ambientColor[0], 0.0f);
    EXPECT_FLOAT_EQ(o.specColor[1], 230.0f / 255.0f);
    // Crease shading splits the cube's corners.
    EXPECT_GT(o.vertexCount, 8);
}

TEST(Object3DState, CreaseShadingRebuildsOnlyOnAChange)
{
    Object3D o(testmesh::cube(), "c", "", 1, 1, 1, true);
    // A GPU-only move marks the buffer; a rebuild would put the mesh back.
    auto moveBuffer = [&] { o.updateGeomMeshByXform(meshkernel::xform::translation(5.0, 0.0, 0.0), false); };
    o.setCreaseShaded(true, 0.6f);
    EXPECT_TRUE(o.isCreaseShaded());
    EXPECT_FALSE(o.isFlatShaded());
    moveBuffer();
    o.setCreaseShaded(true, 0.6f);  // same state: no rebuild
    // Still 5 away from the mesh, so the buffer was not refilled. The vertex count could not tell,
    // as both angles lie below the cube's 90 degrees (1.57).
    EXPECT_FLOAT_EQ(slotFloats(o, 0)[0], o.mesh->vertices[0][0] + 5.0f);
    o.setCreaseShaded(true, 0.7f);  // new angle: rebuild
    EXPECT_FLOAT_EQ(slotFloats(o, 0)[0], o.mesh->vertices[0][0]);
    EXPECT_FLOAT_EQ(o.creaseAngle, 0.7f);
}

TEST(Object3DState, EdgeModesAndSharpAngle)
{
    Object3D o(testmesh::cube(), "c", "", 1, 1, 1, true);
    // The angle goes in as degrees and is stored as radians: 30 * pi / 180 = 0.523599.
    o.setSharpEdgesShaded(true, 30.0f);
    EXPECT_NEAR(o.sharpEdgeAngle, 0.523599f, 1e-6f);
    EXPECT_TRUE(o.isBoundWireShaded());
    EXPECT_TRUE(o.isWireShaded());
    EXPECT_FALSE(o.isEdgeWireShaded());

    // Plain bounds share the mode with sharp edges but clear the angle to 0.
    o.setBoundsShaded(true);
    EXPECT_EQ(o.sharpEdgeAngle, 0.0f);
    EXPECT_TRUE(o.isWireShaded());

    o.setEdgesShaded(true);
    o.setBoundsShaded(false);
    EXPECT_TRUE(o.isWireShaded());  // full wireframe still on
    o.setEdgesShaded(false);
    EXPECT_FALSE(o.isWireShaded());
    EXPECT_EQ(o.edgeIndexCount, 0);
    EXPECT_EQ(o.featureEdgeIndexCount, 0);
    EXPECT_TRUE(o.mesh->edges.empty());

    // When switching off, the angle passed is ignored and 0 is stored.
    o.setSharpEdgesShaded(false, 30.0f);
    EXPECT_EQ(o.sharpEdgeAngle, 0.0f);
    EXPECT_FALSE(o.isWireShaded());
}

TEST(Object3DState, SaveObjectWritesOnlyWithATarget)
{
    testmesh::TempDir dir;
    Object3D anon(testmesh::cube(), "c", "", 1, 1, 1, true);
    // With neither an argument nor a path of its own, the object has nowhere to write and reports
    // false.
    EXPECT_FALSE(anon.saveObject(""));

    const QString explicitPath = QString::fromStdString(dir.file("explicit.ply"));
    EXPECT_TRUE(anon.saveObject(explicitPath));
    ASSERT_TRUE(QFile::exists(explicitPath));
    Mesh* back = Mesh::read(explicitPath.toStdString());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->vertices.size(), 8u);
    EXPECT_EQ(back->faces.size(), 12u);
    delete back;

    const QString own = QString::fromStdString(dir.file("own.ply"));
    Object3D named(testmesh::cube(), "c", own, 1, 1, 1, true);
    // An empty argument falls back to the object's own path. The mesh was built in memory, so the
    // file can only come from this call.
    EXPECT_TRUE(named.saveObject(""));
    EXPECT_TRUE(QFile::exists(own));
}

TEST(Object3DState, ConstructionFromAFile)
{
    testmesh::TempDir dir;
    const std::string path = dir.file("tet.ply");
    Mesh* tet = testmesh::tetrahedron();
    ASSERT_TRUE(tet->write(path));
    // No Object3D took this mesh, so the test frees it.
    delete tet;

    Object3D o(QString::fromStdString(path), "tet", 0.5f, 0.5f, 0.5f, true);
    ASSERT_NE(o.mesh, nullptr);
    EXPECT_EQ(o.filePath, QString::fromStdString(path));
    EXPECT_EQ(o.vertexCount, 4);
    EXPECT_EQ(o.triangleIndexCount, 12);
    EXPECT_NE(o.kdTree, nullptr);

    // An unreadable file leaves an empty object that can still be destroyed.
    Object3D* missing = new Object3D(QString::fromStdString(dir.file("none.ply")), "x", 1, 1, 1, true);
    // The constructor does not report a failed read; a null mesh is the sign to check for.
    EXPECT_EQ(missing->mesh, nullptr);
    EXPECT_EQ(missing->vertexCount, 0);
    EXPECT_TRUE(missing->vertexBuffer.empty());
    delete missing;
}

TEST(Object3DState, PointCloudDrawsPoints)
{
    Object3D o(pointCloud(), "cloud", "", 1, 1, 1, true);
    EXPECT_TRUE(o.isCloud());
    EXPECT_FALSE(o.isMesh());
    EXPECT_FALSE(o.isMeshShaded());
    EXPECT_EQ(o.vertexCount, 5);
    // An assertion, because the loop below reads five entries. A cloud's index buffer lists each
    // vertex once, in order, instead of three corners per face.
    ASSERT_EQ(o.triangleIndexCount, 5);
    const uint32_t* idx = o.triangleBuffer.as<uint32_t>();
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(idx[i], i);
    EXPECT_EQ(o.selectedIndexCount, 0);
}

TEST(Object3DState, ColourDisplaySwitchesTheVertexFormat)
{
    Mesh* m = testmesh::triangle();
    // Colours are set before construction, so the object starts out painted, in vertex format 1.
    m->colors = {meshkernel::Color(point(1, 0, 0)), meshkernel::Color(point(0, 1, 0)),
                 meshkernel::Color(point(0, 0, 1))};
    Object3D o(m, "painted", "", 1, 1, 1, true);
    EXPECT_TRUE(o.haveMeshColors());
    EXPECT_TRUE(o.isShowingColors());
    EXPECT_TRUE(o.isPainted());
    EXPECT_EQ(o.vertexFormat, 1);

    // Hiding the colours changes only the buffer format. They stay in the mesh, which is why
    // painted mode can bring format 1 back.
    o.showColors(false, false);
    EXPECT_FALSE(o.isShowingColors());
    EXPECT_EQ(o.vertexFormat, 0);
    o.setViewPaintedMode(true);
    EXPECT_EQ(o.vertexFormat, 1);

    o.cleanMeshColors();
    EXPECT_FALSE(o.haveMeshColors());
    EXPECT_FALSE(o.isShowingColors());
    EXPECT_TRUE(o.mesh->colors.empty());
    EXPECT_EQ(o.vertexFormat, 0);
    o.showColors(true, true);  // no colours left: nothing to show
    EXPECT_FALSE(o.isShowingColors());
    o.showTexture(true);  // no texture: ignored
    EXPECT_FALSE(o.isShowingTexture());
}

TEST(Object3DState, ChangeMeshKeepsThePreviousOne)
{
    Object3D o(testmesh::triangle(), "t", "", 1, 1, 1, true);
    // Kept because the change below does not free the old mesh, which leaves the test as its
    // owner.
    Mesh* previous = o.mesh;
    // Creates a deformer first, so that the change has one to drop.
    ASSERT_NE(o.makeDeformable(), nullptr);
    Mesh* next = testmesh::cube();
    next->need_normals();
    o.changeMeshWhitoutRelease(next);
    EXPECT_EQ(o.mesh, next);
    // A deformer over the previous mesh would outlive it once its holder frees it.
    EXPECT_FALSE(o.isDeformable());
    EXPECT_EQ(o.vertexCount, 8);
    EXPECT_EQ(o.triangleIndexCount, 36);
    EXPECT_TRUE(next->bsphere.valid);
    const float p[3] = {1.0f, 1.0f, 1.0f};
    // The old triangle has only vertices 0 to 2, so an answer of 6 proves that the tree was
    // rebuilt over the cube.
    EXPECT_EQ(o.kdTree->closest_to_pt_idx(p), 6);
    // Still ours to free, and still intact.
    EXPECT_EQ(previous->vertices.size(), 3u);
    delete previous;
}

TEST(Object3DState, XRayParameters)
{
    Object3D o(testmesh::triangle(), "t", "", 1, 1, 1, true);
    o.setXRayParameters(2.0f, 0.3f, 0.1f, false);
    EXPECT_EQ(o.getXRayParameters(), (std::vector<float>{2.0f, 0.3f, 0.1f}));
    o.setXRayIntensity(0.9f);
    EXPECT_EQ(o.getXRayParameters()[1], 0.9f);
    // With the last argument true, the three values passed are ignored and the defaults come back,
    // also replacing the intensity set above.
    o.setXRayParameters(2.0f, 0.3f, 0.1f, true);
    EXPECT_EQ(o.getXRayParameters(), (std::vector<float>{1.0f, 0.5f, 0.01f}));
}
