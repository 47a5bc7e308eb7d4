// Overlap measure between placed meshes.
#include <gtest/gtest.h>

#include <memory>

#include "KDtree.h"
#include "MeshOverlap.h"
#include "MeshTransforms.h"
#include "TestMeshes.h"

using namespace meshkernel;

TEST(MeshOverlap, IdenticalAndOverlappingPlacedSpheres)
{
    std::unique_ptr<Mesh> a(testmesh::sphere(5.0f, 32, 16)), b(testmesh::sphere(5.0f, 32, 16));
    const float F = float(a->faces.size());

    // Same mesh, same place: every sample matches itself (closed mesh, no border).
    float overlap = -1, rms = -1;
    find_overlap(a.get(), b.get(), overlap, rms);
    EXPECT_NEAR(overlap, F, 1e-3f * F);
    EXPECT_NEAR(rms, 0.0f, 1e-6f);

    // The second sphere placed 1 unit along x: the nearest vertices still have
    // agreeing normals (closed spheres, no border), so most samples count, now at a
    // positive point-to-plane distance below the shift.
    const xform shift = xform::translation(1, 0, 0);
    float o2 = -1, r2 = -1;
    find_overlap(a.get(), b.get(), xform(), shift, o2, r2);
    EXPECT_GT(o2, 0.9f * F);
    EXPECT_LE(o2, 1.0001f * F);
    EXPECT_GT(r2, 0.3f);
    EXPECT_LT(r2, 1.0f);

    // Full form with caller trees gives the same, and the directions are symmetric
    // for two equal spheres.
    KDtree ka(a->vertices), kb(b->vertices);
    float o3 = -1, r3 = -1;
    find_overlap(a.get(), b.get(), xform(), shift, &ka, &kb, o3, r3);
    EXPECT_EQ(o3, o2);
    EXPECT_EQ(r3, r2);
    float a12, r12, a21, r21;
    compute_overlap_one_way(a.get(), b.get(), xform(), shift, &kb, a12, r12);
    compute_overlap_one_way(b.get(), a.get(), shift, xform(), &ka, a21, r21);
    EXPECT_NEAR(a12, a21, 0.02f * F);
}

TEST(MeshOverlap, OppositeNormalsBorderAndEmptyMeshes)
{
    // Facing normals: no sample agrees, measure 0 and the rms is left alone.
    std::unique_ptr<Mesh> a(testmesh::sphere(5.0f, 24, 12)), b(testmesh::sphere(5.0f, 24, 12));
    faceflip(b.get());
    float overlap = -1, rms = 42.0f;
    find_overlap(a.get(), b.get(), overlap, rms);
    EXPECT_EQ(overlap, 0.0f);
    EXPECT_EQ(rms, 42.0f);

    // Open grids: samples whose nearest vertex lies on the other's border do not
    // count, so two identical grids overlap by less than the face count.
    std::unique_ptr<Mesh> g1(testmesh::grid(8)), g2(testmesh::grid(8));
    find_overlap(g1.get(), g2.get(), overlap, rms);
    EXPECT_GT(overlap, 0.0f);
    EXPECT_LT(overlap, float(g1->faces.size()));
    EXPECT_EQ(rms, 0.0f);

    // More than 10000 vertices: capped sampling still covers the mesh.
    std::unique_ptr<Mesh> big1(testmesh::grid(120)), big2(testmesh::grid(120));
    ASSERT_GT(big1->vertices.size(), 10000u);
    find_overlap(big1.get(), big2.get(), overlap, rms);
    EXPECT_NEAR(overlap, float(big1->faces.size()), 0.05f * float(big1->faces.size()));

    // Empty mesh or null: zero, nothing read out of range.
    Mesh empty;
    rms = 7.0f;
    find_overlap(a.get(), &empty, overlap, rms);
    EXPECT_EQ(overlap, 0.0f);
    EXPECT_EQ(rms, 7.0f);
    find_overlap(nullptr, a.get(), overlap, rms);
    EXPECT_EQ(overlap, 0.0f);
}
