// Centre of mass, second moments, principal-axis normalisations and orientation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "MeshPCA.h"
#include "MeshTransforms.h"
#include "TestMeshes.h"

using namespace meshkernel;

namespace {

void expect_near(const point& a, const point& b, float eps = 1e-4f)
{
    EXPECT_NEAR(a[0], b[0], eps);
    EXPECT_NEAR(a[1], b[1], eps);
    EXPECT_NEAR(a[2], b[2], eps);
}

point extent(const Mesh* m)
{
    box b;
    for (const point& p : m->vertices) b += p;
    return b.size();
}

// Box of the given size, turned and moved off the axes.
Mesh* turned_box(float sx, float sy, float sz)
{
    Mesh* m = testmesh::cube();
    apply_xform(m, xform::translation(-0.5, -0.5, -0.5));
    apply_xform(m, xform::scaling(double(sx), double(sy), double(sz)));
    apply_xform(m, xform::rotation(0.7, 1.0, 2.0, 3.0));
    apply_xform(m, xform::translation(3.0, -2.0, 5.0));
    return m;
}

bool faces_outward(const Mesh* m, const point& center)
{
    for (const auto& f : m->faces) {
        const point& a = m->vertices[size_t(f[0])];
        const point n = cross(m->vertices[size_t(f[1])] - a, m->vertices[size_t(f[2])] - a);
        if (dot(n, (a + m->vertices[size_t(f[1])] + m->vertices[size_t(f[2])]) / 3.0f - center) <= 0) return false;
    }
    return true;
}

}  // namespace

TEST(CenterOfMass, PointsAndSurfaces)
{
    EXPECT_EQ(point_center_of_mass({{0, 0, 0}, {2, 4, 6}}), point(1, 2, 3));
    EXPECT_EQ(point_center_of_mass({}), point(0, 0, 0));

    // Without faces: the vertex mean.
    Mesh* m = testmesh::make({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, {});
    expect_near(mesh_center_of_mass(m), point(1, 1, 0));
    delete m;

    // With faces: area-weighted centroids; an unused vertex is ignored.
    m = testmesh::make({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {100, 100, 100}}, {{0, 1, 2}, {0, 2, 3}});
    expect_near(mesh_center_of_mass(m), point(1, 1, 0));
    delete m;

    // Zero total area and no vertices: no centre, reported as the origin.
    m = testmesh::make({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {{0, 1, 2}});
    EXPECT_EQ(mesh_center_of_mass(m), point(0, 0, 0));
    delete m;
    m = new Mesh;
    EXPECT_EQ(mesh_center_of_mass(m), point(0, 0, 0));
    delete m;
}

TEST(Covariance, PointsAndSurfaces)
{
    float C[3][3];
    point_covariance({{1, 2, 3}}, C);
    const float expected[3][3] = {{1, 2, 3}, {2, 4, 6}, {3, 6, 9}};
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(C[j][k], expected[j][k]);

    // Unit square centred at the origin: E[x^2] = E[y^2] = 1/12, nothing else.
    Mesh* m = testmesh::make({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}},
                             {{0, 1, 2}, {0, 2, 3}});
    mesh_covariance(m, C);
    EXPECT_NEAR(C[0][0], 1.0f / 12, 1e-6f);
    EXPECT_NEAR(C[1][1], 1.0f / 12, 1e-6f);
    EXPECT_NEAR(C[0][1], 0.0f, 1e-6f);
    EXPECT_EQ(C[2][2], 0.0f);
    EXPECT_EQ(C[1][0], C[0][1]);
    delete m;

    // Degenerate inputs give zeros.
    point_covariance({}, C);
    EXPECT_EQ(C[0][0], 0.0f);
    m = testmesh::make({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {{0, 1, 2}});
    mesh_covariance(m, C);
    EXPECT_EQ(C[1][1], 0.0f);
    delete m;
}

TEST(Normalize, UnitSpreadAboutAnUnmovedCentre)
{
    Mesh* m = turned_box(4, 1, 2);
    const point com = mesh_center_of_mass(m);
    normalize_variance(m);
    expect_near(mesh_center_of_mass(m), com);
    trans(m, -com);
    float C[3][3];
    mesh_covariance(m, C);
    EXPECT_NEAR(C[0][0] + C[1][1] + C[2][2], 1.0f, 1e-4f);
    delete m;
}

TEST(Normalize, PcaRotatePutsTheLongSideOnX)
{
    Mesh* m = turned_box(4, 1, 2);
    m->need_bbox();
    const point com = mesh_center_of_mass(m);
    pca_rotate(m);
    expect_near(mesh_center_of_mass(m), com);
    // Long side (4) on x, middle side (2) on y.
    expect_near(extent(m), point(4, 2, 1), 1e-3f);
    // The bounding box followed.
    EXPECT_TRUE(m->bbox.valid);
    expect_near(m->bbox.size(), point(4, 2, 1), 1e-3f);
    // Still a rotation, not a reflection: the faces still point outward.
    EXPECT_TRUE(faces_outward(m, com));
    delete m;
}

TEST(Normalize, PcaSnapTurnsByQuarterTurnsOnly)
{
    // An axis-aligned box (long side on y) comes out with its long side on x, and
    // every coordinate relative to the centre is one of the old ones up to sign.
    Mesh* m = testmesh::cube();
    apply_xform(m, xform::scaling(1.0, 4.0, 2.0));
    apply_xform(m, xform::translation(7.0, 0.0, 0.0));
    pca_snap(m);
    expect_near(extent(m), point(4, 2, 1), 1e-4f);
    const point com = mesh_center_of_mass(m);
    expect_near(com, point(7.5f, 2, 1));
    for (const point& p : m->vertices) {
        const point d = p - com;
        EXPECT_NEAR(std::fabs(d[0]), 2.0f, 1e-4f);
        EXPECT_NEAR(std::fabs(d[1]), 1.0f, 1e-4f);
        EXPECT_NEAR(std::fabs(d[2]), 0.5f, 1e-4f);
    }
    EXPECT_TRUE(faces_outward(m, com));
    delete m;

    // A turned box is turned by quarter turns only: the tilt stays, so its extents
    // are those of the tilted box with the axes permuted.
    m = turned_box(4, 1, 2);
    point before = extent(m);
    pca_snap(m);
    point after = extent(m);
    std::sort(&before[0], &before[0] + 3);
    std::sort(&after[0], &after[0] + 3);
    expect_near(after, before, 1e-3f);
    delete m;
}

TEST(Normalize, DegenerateMeshesAreLeftUnchanged)
{
    std::vector<Mesh*> meshes = {new Mesh,
                                 testmesh::make({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {{0, 1, 2}}),
                                 testmesh::make({{1, 2, 3}, {1, 2, 3}}, {})};
    for (Mesh* m : meshes) {
        const Mesh before(*m);
        normalize_variance(m);
        pca_rotate(m);
        pca_snap(m);
        EXPECT_EQ(m->vertices, before.vertices);
        EXPECT_EQ(m->xrefO, before.xrefO);
        delete m;
    }
}

TEST(Orient, RestoresAReversedFace)
{
    Mesh* m = testmesh::cube();
    std::swap(m->faces[5][1], m->faces[5][2]);
    m->need_tstrips();
    orient(m);
    EXPECT_TRUE(faces_outward(m, point(0.5f, 0.5f, 0.5f)));
    EXPECT_TRUE(m->tstrips.empty());
    EXPECT_EQ(m->flags, std::vector<unsigned>(12, 0u));
    delete m;
}

TEST(Orient, FaceZeroAlwaysStands)
{
    Mesh* m = testmesh::cube();
    const Mesh::Face f0 = m->faces[0];
    std::swap(m->faces[0][1], m->faces[0][2]);
    orient(m);
    EXPECT_EQ(m->faces[0], Mesh::Face(f0[0], f0[2], f0[1]));
    // Every other face now agrees with face 0: the whole cube faces inward.
    for (size_t i = 1; i < m->faces.size(); ++i) {
        Mesh one;
        one.vertices = m->vertices;
        one.faces = {m->faces[i]};
        EXPECT_FALSE(faces_outward(&one, point(0.5f, 0.5f, 0.5f))) << "face " << i;
    }
    delete m;
}

TEST(Orient, SeparateShellsAgreeWithTheShellOfFaceZero)
{
    // Shell 0: outward cube. Shell 1: tetrahedron far away, turned inside out.
    Mesh* m = testmesh::cube();
    Mesh* t = testmesh::tetrahedron();
    const int base = int(m->vertices.size());
    for (const point& p : t->vertices) m->vertices.push_back(p + point(10, 0, 0));
    for (const auto& f : t->faces) m->faces.push_back(Mesh::Face(f[0] + base, f[2] + base, f[1] + base));
    delete t;
    m->need_across_edge();
    orient(m);
    Mesh cube, tet;
    cube.vertices = tet.vertices = m->vertices;
    cube.faces.assign(m->faces.begin(), m->faces.begin() + 12);
    tet.faces.assign(m->faces.begin() + 12, m->faces.end());
    EXPECT_TRUE(faces_outward(&cube, point(0.5f, 0.5f, 0.5f)));
    EXPECT_TRUE(faces_outward(&tet, point(10.25f, 0.25f, 0.25f)));
    std::vector<unsigned> flags(16, 0u);
    std::fill(flags.begin() + 12, flags.end(), 1u);
    EXPECT_EQ(m->flags, flags);
    // Faces were turned, so the stale across-edge table is gone.
    EXPECT_TRUE(m->across_edge.empty());
    delete m;
}

TEST(Orient, EmptyMesh)
{
    Mesh m;
    orient(&m);
    EXPECT_TRUE(m.flags.empty());
}
