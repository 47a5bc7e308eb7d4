// Scene mesh object: deformation through handle groups and followers, the full
// refresh after a mesh change, and the registrations against another object.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "KDtree.h"
#include "Object3D.h"
#include "Plane3D.h"
#include "SceneObjects.h"
#include "TestMeshes.h"

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

namespace {

using scenetest::makeObject;

// Position of vertex slot i in the CPU copy of the vertex buffer (shared layout).
point drawnPosition(const Object3D& obj, int i)
{
    const size_t stride = size_t(Object3D::vertexSize(obj.vertexFormat));
    const float* p = reinterpret_cast<const float*>(obj.vertexBuffer.data().data() + size_t(i) * stride);
    return point(p[0], p[1], p[2]);
}

// 10 x 10 grid in z = 0: the column x = 0 fixed (label 0), the column x = 10 the
// handle group 1, everything else free (-1).
constexpr int kGrid = 10;
int gridIndex(int i, int j) { return j * (kGrid + 1) + i; }
std::vector<int32_t> stripLabels()
{
    std::vector<int32_t> labels((kGrid + 1) * (kGrid + 1), -1);
    for (int j = 0; j <= kGrid; ++j) {
        labels[size_t(gridIndex(0, j))] = 0;
        labels[size_t(gridIndex(kGrid, j))] = 1;
    }
    return labels;
}

// Closed, bumpy blob of radius about 10 without rotational symmetry.
Mesh* blob()
{
    Mesh* m = testmesh::sphere(10.0f, 48, 24);
    for (point& v : m->vertices) {
        const point d = v / meshkernel::len(v);
        const float bump = 1.0f + 0.12f * std::sin(3.0f * d[0] + 1.0f) * std::cos(2.0f * d[1]) +
                           0.08f * std::sin(4.0f * d[2] + 2.0f * d[0]);
        v = d * (10.0f * bump);
        v[0] *= 1.3f;
    }
    return m;
}

Mesh* copyMovedBy(const Mesh* m, const xform& xf)
{
    Mesh* c = testmesh::make(m->vertices, m->faces);
    for (point& v : c->vertices) v = xf * v;
    return c;
}

float largestOffset(const Mesh* a, const Mesh* b)
{
    float worst = 0.0f;
    for (size_t i = 0; i < a->vertices.size(); ++i)
        worst = std::max(worst, meshkernel::dist(a->vertices[i], b->vertices[i]));
    return worst;
}

xform smallMotion()
{
    return xform::translation(0.6, -0.4, 0.3) * xform::rotation(3.0 * M_PI / 180.0, 0.2, 1.0, 0.4);
}

}  // namespace

TEST(Object3DDeformation, HandlesBendTheMeshAndFixedVerticesStay)
{
    auto obj = makeObject(testmesh::grid(kGrid));
    EXPECT_FALSE(obj->isDeformable());
    EXPECT_FALSE(obj->addHandlersOnly(stripLabels()));  // no deformer yet

    ASSERT_NE(obj->makeDeformable(), nullptr);
    EXPECT_TRUE(obj->isDeformable());
    // A label set without free vertices is refused.
    std::vector<int32_t> noFree(stripLabels().size(), 0);
    noFree[0] = 1;
    EXPECT_FALSE(obj->addHandlersOnly(noFree));
    ASSERT_TRUE(obj->addHandlersOnly(stripLabels()));

    // Two steps of a drag compose: 12 up in total.
    obj->updateParentDeformer(1, xform::translation(0.0, 0.0, 5.0));
    obj->updateParentDeformer(1, xform::translation(0.0, 0.0, 7.0));
    obj->evalDeformation(true, false, 2);

    const Mesh* m = obj->getMesh();
    for (int j = 0; j <= kGrid; ++j) {
        SCOPED_TRACE(j);
        EXPECT_NEAR(m->vertices[size_t(gridIndex(0, j))][2], 0.0f, 1e-4f);
        EXPECT_NEAR(m->vertices[size_t(gridIndex(kGrid, j))][2], 12.0f, 1e-3f);
        // Free vertices rise steadily from the fixed side to the handle.
        float previous = 0.0f;
        for (int i = 1; i < kGrid; ++i) {
            const float z = m->vertices[size_t(gridIndex(i, j))][2];
            EXPECT_GT(z, previous);
            EXPECT_LT(z, 12.0f);
            previous = z;
        }
    }
    // The drawn vertices follow the mesh.
    const int corner = gridIndex(kGrid, kGrid);
    EXPECT_NEAR(drawnPosition(*obj, corner)[2], 12.0f, 1e-3f);
    EXPECT_EQ(obj->getDeformedVertices().size(), m->vertices.size());
    EXPECT_NEAR(obj->getDeformedVertices()[size_t(corner)][2], 12.0f, 1e-3f);

    // Back to the rest shape, deformer kept: mesh and drawing flat again.
    obj->makeUndeformable(false, true);
    EXPECT_TRUE(obj->isDeformable());
    for (int k = 0; k < int(m->vertices.size()); ++k) {
        EXPECT_NEAR(m->vertices[size_t(k)][2], 0.0f, 1e-5f);
        EXPECT_NEAR(drawnPosition(*obj, k)[2], 0.0f, 1e-5f);
    }

    // Deform again and bake it in: the deformer goes, and the search structures
    // describe the bent mesh (picking reaches the raised edge, the nearest-point
    // search finds its vertices).
    obj->evalDeformation(true, false, 2);
    obj->makeUndeformable(true, false);
    EXPECT_FALSE(obj->isDeformable());
    EXPECT_NEAR(m->vertices[size_t(corner)][2], 12.0f, 1e-3f);
    EXPECT_GT(m->bsphere.center[2], 3.0f);
    const point raised = m->vertices[size_t(gridIndex(kGrid, 5))];
    EXPECT_EQ(obj->getNearestPointID(raised, 1e-4f), gridIndex(kGrid, 5));
    float hit[3];
    int face = -1;
    ASSERT_TRUE(obj->IntersectWithRay(point(kGrid - 0.2f, 5.3f, 100.0f), point(0, 0, -1), hit, face));
    EXPECT_GT(hit[2], 10.0f);
}

TEST(Object3DDeformation, FollowersDriveTheirHandleGroup)
{
    auto parent = makeObject(testmesh::grid(kGrid), "parent");
    auto follower1 = makeObject(testmesh::cube(), "f1");
    auto follower2 = makeObject(testmesh::cube(), "f2");

    // Without a deformer nothing is attached.
    parent->addHandlers(stripLabels(), {{1, follower1.get()}});
    EXPECT_TRUE(parent->deformerFollowers.empty());
    EXPECT_EQ(follower1->deformerParent, nullptr);

    parent->makeDeformable();
    std::vector<int32_t> labels = stripLabels();
    labels[size_t(gridIndex(5, 5))] = 2;  // a second handle group: one vertex
    parent->addHandlers(labels, {{1, follower1.get()}, {2, follower2.get()}});
    ASSERT_EQ(parent->deformerFollowers.size(), 2u);
    EXPECT_EQ(parent->deformerFollowers[0], follower1.get());
    EXPECT_EQ(parent->deformerFollowers[1], follower2.get());
    EXPECT_EQ(follower1->deformerParent, parent.get());
    EXPECT_EQ(follower1->deformerParentHandle, 1);
    EXPECT_EQ(follower2->deformerParentHandle, 2);

    // Moving a follower moves its handle group in the parent's deformer.
    follower1->applyTransform(xform::translation(0.0, 0.0, 3.0), false, false);
    parent->evalDeformation(true, false, 2);
    EXPECT_NEAR(parent->getMesh()->vertices[size_t(gridIndex(kGrid, 3))][2], 3.0f, 1e-3f);
    EXPECT_NEAR(parent->getMesh()->vertices[size_t(gridIndex(5, 5))][2], 0.0f, 1e-3f);

    parent->removeParents();
    EXPECT_TRUE(parent->deformerFollowers.empty());
    for (Object3D* f : {follower1.get(), follower2.get()}) {
        EXPECT_EQ(f->deformerParent, nullptr);
        EXPECT_EQ(f->deformerParentHandle, -1);
    }

    // The one-sided form sets only the follower's side.
    follower2->addDeformerParent(parent.get(), 4);
    EXPECT_EQ(follower2->deformerParent, parent.get());
    EXPECT_EQ(follower2->deformerParentHandle, 4);
    EXPECT_TRUE(parent->deformerFollowers.empty());
}

TEST(Object3DDeformation, ForceMeshUpdateWithNewMesh)
{
    auto obj = makeObject(testmesh::cube());
    obj->makeDeformable();

    // A new mesh without normals or sphere, far from the old one.
    Mesh* fresh = testmesh::cube();
    for (point& v : fresh->vertices) v = v * 2.0f + point(10, 0, 0);
    ASSERT_TRUE(fresh->normals.empty());
    ASSERT_FALSE(fresh->bsphere.valid);
    obj->forceMeshUpdate(false, fresh, true);

    EXPECT_EQ(obj->getMesh(), fresh);
    EXPECT_EQ(fresh->normals.size(), fresh->vertices.size());
    ASSERT_TRUE(fresh->bsphere.valid);
    EXPECT_NEAR(fresh->bsphere.center[0], 11.0f, 1e-4f);
    // The frame is reset to the sphere centre.
    EXPECT_LT(meshkernel::dist(fresh->getXrefO(), fresh->bsphere.center), 1e-5f);
    EXPECT_LT(meshkernel::dist(fresh->getXrefCenterOfRotation(), fresh->bsphere.center), 1e-5f);
    // The search structures describe the new mesh.
    EXPECT_EQ(obj->getNearestPointID(point(12, 2, 2), 0.01f), 6);
    float hit[3];
    EXPECT_TRUE(obj->IntersectWithRay(point(11, 1, 10), point(0, 0, -1), hit));
    EXPECT_NEAR(hit[2], 2.0f, 1e-5f);
    // The deformer was built over the old mesh: it went with it.
    EXPECT_FALSE(obj->isDeformable());

    // Handing over the mesh the object already holds keeps it alive.
    obj->forceMeshUpdate(false, obj->getMesh(), false);
    EXPECT_EQ(obj->getMesh(), fresh);
    EXPECT_EQ(obj->getNearestPointID(point(12, 2, 2), 0.01f), 6);

    // Changed in place, without a new mesh: the structures are rebuilt, the
    // sphere only on request.
    for (point& v : fresh->vertices) v[2] += 5.0f;
    obj->forceMeshUpdate(true, nullptr, false);
    EXPECT_NEAR(fresh->bsphere.center[2], 6.0f, 1e-4f);
    EXPECT_EQ(obj->getNearestPointID(point(12, 2, 7), 0.01f), 6);
}

TEST(Object3DDeformation, RegisterMovedCopyOntoOriginal)
{
    auto original = makeObject(blob(), "original");
    const Mesh* ref = original->getMesh();

    // Not applied: the mesh stays, the result places it.
    {
        auto moved = makeObject(copyMovedBy(ref, smallMotion()), "moved");
        const std::vector<point> before = moved->getMesh()->vertices;
        const xform xf = moved->registerWithMesh(original.get(), false, false, false);
        EXPECT_EQ(moved->getMesh()->vertices, before);
        float worst = 0.0f;
        for (size_t i = 0; i < before.size(); ++i)
            worst = std::max(worst, meshkernel::dist(xf * before[i], ref->vertices[i]));
        EXPECT_LT(worst, 0.05f);
    }
    // Applied: the mesh lands on the original, its search structures with it.
    auto moved = makeObject(copyMovedBy(ref, smallMotion()), "moved");
    moved->registerWithMesh(original.get(), true, false, false);
    EXPECT_LT(largestOffset(moved->getMesh(), ref), 0.05f);
    EXPECT_EQ(moved->getNearestPointID(ref->vertices[100], 0.01f), 100);
}

TEST(Object3DDeformation, RegisterSpecialLeavesDistanceColours)
{
    auto original = makeObject(blob(), "original");
    const Mesh* ref = original->getMesh();
    auto moved = makeObject(copyMovedBy(ref, smallMotion()), "moved");
    float mn = 0, mx = 0, mean = 0;
    EXPECT_FALSE(moved->registerSpecialWithMesh(original.get(), 1.0f, 2.0f, -3.0f, mn, mx, mean));

    const Mesh* m = moved->getMesh();
    EXPECT_LT(largestOffset(m, ref), 0.05f);
    ASSERT_EQ(m->values.size(), m->vertices.size());
    ASSERT_EQ(m->colors.size(), m->vertices.size());
    EXPECT_TRUE(moved->hasColors);
    EXPECT_LT(std::fabs(mn), 0.05f);
    EXPECT_LT(std::fabs(mx), 0.05f);
    EXPECT_LT(std::fabs(mean), 0.05f);
    EXPECT_LE(mn, mx);
    // Range (-3, 3): every vertex close to its target is in the green middle.
    const meshkernel::Color green = meshkernel::Color::hsv(2.0f, 0.85f, 0.85f);
    for (size_t i = 0; i < m->vertices.size(); i += 37) {
        EXPECT_LT(std::fabs(m->values[i]), 0.05f);
        EXPECT_LT(meshkernel::dist(m->colors[i], green), 0.03f);
    }
    // The mesh moved: its KD-tree and octree moved with it.
    int lost = 0;
    for (size_t i = 0; i < m->vertices.size(); ++i)
        if (moved->getNearestPointID(m->vertices[i], 1e-6f) != int(i)) ++lost;
    EXPECT_EQ(lost, 0);
    float hit[3], hitRef[3];
    ASSERT_TRUE(original->IntersectWithRay(point(1, 2, 50), point(0, 0, -1), hitRef));
    ASSERT_TRUE(moved->IntersectWithRay(point(1, 2, 50), point(0, 0, -1), hit));
    EXPECT_NEAR(hit[2], hitRef[2], 0.05f);
}

TEST(Object3DDeformation, SymmetryPlaneOfMirrorSymmetricMesh)
{
    // A blob symmetric about the plane x = 0 (bumps even in x).
    Mesh* m = testmesh::sphere(10.0f, 48, 24);
    for (point& v : m->vertices) {
        const point d = v / meshkernel::len(v);
        const float bump = 1.0f + 0.1f * std::sin(3.0f * d[1] + 1.0f) + 0.15f * std::cos(2.0f * d[2]) * d[0] * d[0];
        v = d * (10.0f * bump);
        v[0] *= 1.2f;
    }
    auto obj = makeObject(m);
    std::unique_ptr<Plane3D> plane(obj->symmetryPlane(point(1.0f, 0.08f, 0.05f), point(0.4f, 0.0f, 0.0f), "sym"));
    ASSERT_NE(plane, nullptr);
    EXPECT_GT(plane->getNormal()[0], 0.999f);  // the side of the given normal
    EXPECT_LT(std::fabs(plane->getOrigin()[0]), 0.05f);
    EXPECT_GT(plane->getSize(), 5.0f);
    EXPECT_EQ(plane->getName(), QString("sym"));
    EXPECT_FLOAT_EQ(plane->getOpacity(), 0.2f);
}
