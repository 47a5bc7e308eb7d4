// Scene mesh object: final and GPU-only transforms, copies between the vertex buffer
// and the mesh, partial updates, the mesh frame and the search-structure accessors.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "KDtree.h"
#include "Object3D.h"
#include "Octree.h"
#include "SceneObjects.h"
#include "TestMeshes.h"
#include "biharmonicdeformer.h"

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

namespace {

using scenetest::vertexSlot;

point slotPosition(const Object3D& o, int i)
{
    const float* f = vertexSlot(o, i);
    return point(f[0], f[1], f[2]);
}

point slotNormal(const Object3D& o, int i)
{
    const float* f = vertexSlot(o, i);
    return point(f[3], f[4], f[5]);
}

constexpr float kTol = 1e-5f;

// A quarter turn about z followed by a shift: a rigid move whose effect on
// positions, normals and axes is easy to state.
xform quarterTurnAndShift()
{
    return xform::translation(10.0, 0.0, 0.0) * xform::rotation(M_PI / 2, 0.0, 0.0, 1.0);
}

point rotZ(const point& p)
{
    return point(-p[1], p[0], p[2]);
}

}  // namespace

// A final move transforms the mesh and rebuilds everything built over it.
TEST(Object3DTransforms, FinalMoveRebuildsFromTheMovedMesh)
{
    Object3D o(testmesh::cube(), "c", "", 1, 1, 1, true);
    const std::vector<point> before = o.mesh->vertices;
    const std::vector<point> normalsBefore = o.mesh->normals;
    o.addSubBox(point(0.5f, 0.5f, 0.5f), point(1, 1, 1));
    o.getMeshDistance();
    ASSERT_NE(o.meshDist, nullptr);

    const xform xf = quarterTurnAndShift();
    o.applyTransform(xf, false, false);
    for (size_t v = 0; v < before.size(); ++v) {
        const point want = rotZ(before[v]) + point(10, 0, 0);
        EXPECT_LT(len(o.mesh->vertices[v] - want), kTol);
        EXPECT_LT(len(slotPosition(o, int(v)) - want), kTol);
        EXPECT_LT(len(slotNormal(o, int(v)) - rotZ(normalsBefore[v])), kTol);
    }
    EXPECT_LT(len(o.mesh->bsphere.center - point(9.5f, 0.5f, 0.5f)), 1e-4f);
    EXPECT_LT(len(o.octree->boxCenter - o.mesh->bsphere.center), kTol);
    EXPECT_LT(len(o.subBoxes[0].centre - point(9.5f, 0.5f, 0.5f)), kTol);
    EXPECT_EQ(o.meshDist, nullptr);
    const float q[3] = {9.0f, 0.0f, 1.0f};  // where vertex 7 (0,1,1) went
    EXPECT_EQ(o.kdTree->closest_to_pt_idx(q), 7);
    EXPECT_LT(len(o.mesh->xrefO - point(10, 0, 0)), kTol);
    EXPECT_LT(len(o.mesh->xrefX - point(0, 1, 0)), kTol);
    // The object transform itself is not touched by moves of the mesh.
    EXPECT_EQ(o.getXform(), xform());
}

// With frameOnly only the frame moves, on both paths; on the GPU path the crossing
// planes bound to a frame axis follow it.
TEST(Object3DTransforms, FrameOnlyMovesNoVertex)
{
    for (bool gpu : {false, true}) {
        SCOPED_TRACE(gpu ? "gpu only" : "mesh");
        Object3D o(testmesh::cube(), "c", "", 1, 1, 1, true);
        o.crossAxes[1] = 0;  // slot 1 follows the X axis
        const std::vector<uint8_t> buffer = o.vertexBuffer.data();
        const std::vector<point> verts = o.mesh->vertices;
        const point centre = o.mesh->bsphere.center;
        o.applyTransform(quarterTurnAndShift(), true, gpu);
        EXPECT_EQ(o.vertexBuffer.data(), buffer);
        EXPECT_EQ(o.mesh->vertices, verts);
        EXPECT_EQ(o.mesh->bsphere.center, centre);
        EXPECT_LT(len(o.mesh->xrefO - point(10, 0, 0)), kTol);
        EXPECT_LT(len(o.mesh->xrefX - point(0, 1, 0)), kTol);
        EXPECT_LT(len(o.mesh->xrefY - point(-1, 0, 0)), kTol);
        if (gpu) {
            EXPECT_LT(len(o.crossOrigins[1] - point(10, 0, 0)), kTol);
            EXPECT_NEAR(o.crossPlanes[1][1], 1.0f, kTol);
            EXPECT_NEAR(o.crossPlanes[1][3], 0.0f, kTol);  // -(n . o) with n = Y, o = (10, 0, 0)
        }
    }
}

// The dragging path moves only the GPU copy (positions and normals), the frame,
// the sphere centre and the boxes; the mesh and its structures stay.
TEST(Object3DTransforms, GpuOnlyMoveLeavesTheMesh)
{
    Object3D o(testmesh::cube(), "c", "", 1, 1, 1, true);
    const std::vector<point> verts = o.mesh->vertices;
    const std::vector<point> normals = o.mesh->normals;
    const std::vector<uint8_t> triangles = o.triangleBuffer.data();
    const meshkernel::KDtree* tree = o.kdTree;
    const meshkernel::Octree* oct = o.octree;
    o.addSubBox(point(0, 0, 0), point(1, 1, 1));

    o.applyTransform(quarterTurnAndShift(), false, true);
    EXPECT_EQ(o.mesh->vertices, verts);
    EXPECT_EQ(o.kdTree, tree);
    EXPECT_EQ(o.octree, oct);
    EXPECT_EQ(o.triangleBuffer.data(), triangles);
    for (size_t v = 0; v < verts.size(); ++v) {
        EXPECT_LT(len(slotPosition(o, int(v)) - (rotZ(verts[v]) + point(10, 0, 0))), kTol);
        EXPECT_LT(len(slotNormal(o, int(v)) - rotZ(normals[v])), kTol);
    }
    EXPECT_LT(len(o.mesh->bsphere.center - point(9.5f, 0.5f, 0.5f)), 1e-4f);
    EXPECT_LT(len(o.subBoxes[0].centre - point(10, 0, 0)), kTol);
    EXPECT_LT(len(o.mesh->xrefZ - point(0, 0, 1)), kTol);

    // Dropping the drag puts the buffer back exactly.
    o.resetFastTransform();
    Object3D fresh(testmesh::cube(), "f", "", 1, 1, 1, true);
    EXPECT_EQ(o.vertexBuffer.data(), fresh.vertexBuffer.data());
}

// A singular transform moves the positions but leaves normals and frame axes.
TEST(Object3DTransforms, SingularDragKeepsDirections)
{
    Object3D o(testmesh::cube(), "c", "", 1, 1, 1, true);
    const std::vector<point> normals = o.mesh->normals;
    o.updateGeomMeshByXform(xform::scaling(1.0, 1.0, 0.0), false);
    for (size_t v = 0; v < normals.size(); ++v) {
        EXPECT_EQ(slotNormal(o, int(v)), normals[v]);
        EXPECT_EQ(slotPosition(o, int(v))[2], 0.0f);
    }
    EXPECT_EQ(o.mesh->xrefZ, point(0, 0, 1));
}

// Dropping a drag restores the crease and per-corner layouts too, face normals
// included (their copies move with their vertices).
TEST(Object3DTransforms, DroppedDragRestoresEveryLayout)
{
    struct Case {
        const char* what;
        bool shared, crease, flat;
    };
    const Case cases[] = {{"shared crease", true, true, false},
                          {"per corner flat", false, false, true},
                          {"per corner crease", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Object3D o(testmesh::cube(), "c", "", 1, 1, 1, c.shared);
        if (c.crease) o.setCreaseShaded(true, 0.5f);
        if (!c.flat && !c.crease) o.setFlatShaded(false);
        const std::vector<uint8_t> drawn = o.vertexBuffer.data();
        ASSERT_EQ(o.vertexCount, 36);
        o.applyTransform(quarterTurnAndShift(), false, true);
        EXPECT_NE(o.vertexBuffer.data(), drawn);
        o.resetFastTransform();
        const std::vector<uint8_t>& now = o.vertexBuffer.data();
        ASSERT_EQ(now.size(), drawn.size());
        const float* a = reinterpret_cast<const float*>(now.data());
        const float* b = reinterpret_cast<const float*>(drawn.data());
        for (size_t i = 0; i < now.size() / sizeof(float); ++i) EXPECT_NEAR(a[i], b[i], 1e-6f) << i;
    }
}

// Making a drag permanent copies the buffer into the mesh and refreshes what
// depends on it; with resetFrame the frame origin goes to the sphere centre.
TEST(Object3DTransforms, RestoreMeshFromGeometry)
{
    for (bool resetFrame : {false, true}) {
        SCOPED_TRACE(resetFrame);
        Object3D o(testmesh::cube(), "c", "", 1, 1, 1, true);
        o.getMeshDistance();
        o.applyTransform(xform::translation(0.0, 5.0, 0.0), false, true);
        o.restoreMeshFormGeometry(resetFrame);
        EXPECT_LT(len(o.mesh->vertices[6] - point(1, 6, 1)), kTol);
        EXPECT_LT(len(o.mesh->bsphere.center - point(0.5f, 5.5f, 0.5f)), 1e-4f);
        EXPECT_EQ(o.meshDist, nullptr);
        const float q[3] = {1.0f, 6.0f, 1.0f};
        EXPECT_EQ(o.kdTree->closest_to_pt_idx(q), 6);
        EXPECT_LT(len(o.octree->boxCenter - o.mesh->bsphere.center), kTol);
        if (resetFrame) {
            EXPECT_EQ(o.mesh->xrefO, o.mesh->bsphere.center);
            EXPECT_EQ(o.mesh->xrefCenterOfRotation, o.mesh->xrefO);
        } else {
            EXPECT_LT(len(o.mesh->xrefO - point(0, 5, 0)), kTol);
        }
    }
}

// Partial updates write only the listed slots; the selection form reads entry v
// of whole-mesh arrays, the data form entry k (sequential) or v.
TEST(Object3DTransforms, PartialUpdatesWriteOnlyListedSlots)
{
    Object3D base(testmesh::cube(), "c", "", 1, 1, 1, true);
    std::vector<point> positions(8), normals(8);
    for (int v = 0; v < 8; ++v) {
        positions[size_t(v)] = point(float(v), 100.0f, 0.0f);
        normals[size_t(v)] = point(0.0f, 0.0f, float(v));
    }
    const std::vector<int> listed = {5, 2};

    struct Case {
        const char* what;
        int form;  // 0 selection, 1 data by vertex, 2 data sequential
    };
    for (const Case& c : {Case{"selection", 0}, Case{"data by vertex", 1}, Case{"data sequential", 2}}) {
        SCOPED_TRACE(c.what);
        Object3D o(testmesh::cube(), "c", "", 1, 1, 1, true);
        if (c.form == 0) o.updatePartialGeomMeshBySelection(listed, positions, normals);
        if (c.form == 1) o.updatePartialGeomMeshByData(listed, positions, normals, false);
        if (c.form == 2) o.updatePartialGeomMeshByData(listed, positions, normals, true);
        for (int v = 0; v < 8; ++v) {
            const bool isListed = v == 5 || v == 2;
            if (!isListed) {
                EXPECT_EQ(slotPosition(o, v), slotPosition(base, v));
                EXPECT_EQ(slotNormal(o, v), slotNormal(base, v));
                continue;
            }
            const size_t j = c.form == 2 ? (v == 5 ? 0u : 1u) : size_t(v);
            EXPECT_EQ(slotPosition(o, v), positions[j]);
            EXPECT_EQ(slotNormal(o, v), normals[j]);
        }
        EXPECT_EQ(o.mesh->vertices, base.mesh->vertices);
    }

    // Out-of-range indices are skipped.
    Object3D o(testmesh::cube(), "c", "", 1, 1, 1, true);
    o.updatePartialGeomMeshBySelection({-1, 8, 100}, positions, normals);
    EXPECT_EQ(o.vertexBuffer.data(), base.vertexBuffer.data());
}

// A move of a follower drags its parent's deformer handle, unless the handle is 0.
TEST(Object3DTransforms, FollowerMovesTheParentHandle)
{
    for (int handle : {1, 0}) {
        SCOPED_TRACE(handle);
        Object3D parent(testmesh::grid(4), "parent", "", 1, 1, 1, true);
        std::vector<int> labels(parent.mesh->vertices.size(), -1);
        labels[0] = 0;   // fixed corner
        labels[24] = 1;  // handle at the opposite corner (4, 4)
        labels[4] = 0;
        labels[20] = 0;
        parent.deformer = new meshkernel::BiharmonicDeformer(parent.mesh);
        ASSERT_TRUE(parent.deformer->initHandlersMap(labels));
        Object3D follower(testmesh::triangle(), "f", "", 1, 1, 1, true);
        follower.deformerParent = &parent;
        follower.deformerParentHandle = handle;

        follower.applyTransform(xform::translation(0.0, 0.0, 2.0), false, false);
        ASSERT_TRUE(parent.deformer->Run(2, true, false));
        const std::vector<point> def = parent.deformer->getDeformedVertices();
        EXPECT_NEAR(def[24][2], handle == 1 ? 2.0f : 0.0f, 1e-4f);
        EXPECT_NEAR(def[0][2], 0.0f, 1e-4f);
        follower.deformerParent = nullptr;
    }
}

TEST(Object3DTransforms, ResetWcsAxis)
{
    struct Case {
        point x, y, z, wantX, wantY, wantZ;
    };
    const float h = float(M_SQRT1_2);
    const Case cases[] = {
        // X . Y > 0: rebuilt from the cross products.
        {{1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {h, -h, 0}, {h, h, 0}, {0, 0, 1}},
        // X . Y < 0 and no product above 1e-7: only normalised.
        {{1, 0, 0}, {-1, 1, 0}, {0, 0, 1}, {1, 0, 0}, {-h, h, 0}, {0, 0, 1}},
        // Zero axes become their unit axes.
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{2, 0, 0}, {0, 3, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        Object3D o(testmesh::triangle(), "t", "", 1, 1, 1, true);
        o.resetWCSAxis(c.x, c.y, c.z);
        EXPECT_LT(len(o.mesh->xrefX - c.wantX), 1e-5f);
        EXPECT_LT(len(o.mesh->xrefY - c.wantY), 1e-5f);
        EXPECT_LT(len(o.mesh->xrefZ - c.wantZ), 1e-5f);
    }
}

TEST(Object3DTransforms, OctreeAccessorRebuildsWhenTooCoarse)
{
    Object3D o(testmesh::sphere(2.0f, 12, 8), "s", "", 1, 1, 1, true);
    const float r = o.mesh->bsphere.r;
    o.octree->minSize = r / 100.0f;  // finer than asked: kept
    EXPECT_EQ(o.getOctree(40.0f)->minSize, r / 100.0f);
    o.octree->minSize = r / 10.0f;  // coarser than asked: rebuilt at r / 30
    EXPECT_FLOAT_EQ(o.getOctree(40.0f)->minSize, r / 30.0f);
    EXPECT_FLOAT_EQ(o.getOctree(20.0f)->minSize, r / 30.0f);
    EXPECT_EQ(o.getOctree(), o.octree);
}

// With a real context: the first bind uploads each buffer once; a drag step then
// uploads the vertex buffer alone, a partial update only its range.
class Object3DTransformsGL : public testing::TestWithParam<GLProfile> {};

TEST_P(Object3DTransformsGL, UploadsOnlyWhatChanged)
{
    GLTestContext gl(GetParam());
    VD_REQUIRE_CONTEXT(gl);
    ASSERT_TRUE(gl.beginFrame(8, 8));
    Object3D o(testmesh::grid(20), "g", "", 1, 1, 1, true);
    o.setEdgesShaded(true);
    o.setSharpEdgesShaded(true, 1.0f);  // border edges are features
    o.mesh->selectionFaces.assign(o.mesh->faces.size(), false);
    o.mesh->selectionFaces[3] = true;
    o.updateMeshSelection(false, false);
    GpuBuffer* buffers[5] = {&o.vertexBuffer, &o.triangleBuffer, &o.selectedTriangleBuffer, &o.edgeBuffer,
                             &o.featureEdgeBuffer};
    for (int round = 0; round < 2; ++round)
        for (GpuBuffer* b : buffers) {
            ASSERT_TRUE(b->bind());
            b->release();
            EXPECT_EQ(b->uploads(), 1);
            EXPECT_EQ(b->partialUploads(), 0);
        }

    o.applyTransform(xform::translation(1.0, 0.0, 0.0), false, true);
    for (GpuBuffer* b : buffers) {
        ASSERT_TRUE(b->bind());
        b->release();
    }
    EXPECT_EQ(o.vertexBuffer.uploads(), 1);
    EXPECT_EQ(o.vertexBuffer.partialUploads(), 1);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(buffers[i]->uploads() + buffers[i]->partialUploads(), 1) << i;

    std::vector<point> positions(o.mesh->vertices.size(), point(0, 0, 7)), normals(positions.size());
    o.updatePartialGeomMeshBySelection({30, 31}, positions, normals);
    ASSERT_TRUE(o.vertexBuffer.bind());
    o.vertexBuffer.release();
    EXPECT_EQ(o.vertexBuffer.uploads(), 1);
    EXPECT_EQ(o.vertexBuffer.partialUploads(), 2);
}

INSTANTIATE_TEST_SUITE_P(Profiles, Object3DTransformsGL, testing::Values(GLProfile::Core33, GLProfile::Compat21),
                         glProfileName);
