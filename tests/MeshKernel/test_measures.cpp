#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <memory>
#include <thread>

#include "TestMeshes.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {
const float kPiF = 3.14159265f;

// Two triangles sharing edge 1-2; the second is folded about that edge by the
// height h of its far vertex (0 = flat).
std::unique_ptr<Mesh> hinge(float h)
{
    return std::unique_ptr<Mesh>(
        testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, h}}, {{0, 1, 2}, {2, 1, 3}}));
}
}  // namespace

TEST(FaceMeasures, SingleTriangle)
{
    std::unique_ptr<Mesh> m(testmesh::triangle());
    EXPECT_EQ(m->trinorm(0), point(0, 0, 1));
    EXPECT_EQ(m->area(0), 0.5f);
    const point c = m->centroid(0);
    EXPECT_EQ(c, point(0.33333334f, 0.33333334f, 0.0f));
    EXPECT_FLOAT_EQ(m->cornerangle(0, 0), kPiF / 2);
    EXPECT_FLOAT_EQ(m->cornerangle(0, 1), kPiF / 4);
    EXPECT_FLOAT_EQ(m->cornerangle(0, 0) + m->cornerangle(0, 1) + m->cornerangle(0, 2), kPiF);

    // Degenerate face: normal (1, 0, 0), area 0, corner angle 0 at a collapsed corner.
    std::unique_ptr<Mesh> d(testmesh::make({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {2, 2, 2}}, {{0, 1, 2}, {0, 2, 3}}));
    EXPECT_EQ(d->trinorm(0), point(1, 0, 0));
    EXPECT_EQ(d->area(0), 0.0f);
    EXPECT_EQ(d->cornerangle(1, 1), 0.0f);
}

TEST(FaceMeasures, DihedralAngles)
{
    auto flat = hinge(0);
    EXPECT_FLOAT_EQ(flat->dihedral(0, 0), kPiF);  // builds across_edge itself
    EXPECT_FLOAT_EQ(flat->fastdiedral(0, 0), 0.0f);
    EXPECT_EQ(flat->dihedral(0, 1), 0.0f);     // boundary edge
    EXPECT_EQ(flat->fastdiedral(0, 1), -1.0f);

    // Folding the far vertex down makes a convex ridge (normals point up, +z);
    // folding it up makes a valley.
    auto ridge = hinge(-1);
    auto valley = hinge(1);
    EXPECT_LT(ridge->dihedral(0, 0), kPiF);
    EXPECT_GT(valley->dihedral(0, 0), kPiF);
    EXPECT_NEAR(ridge->dihedral(0, 0) + valley->dihedral(0, 0), 2 * kPiF, 1e-5);
    EXPECT_NEAR(ridge->fastdiedral(0, 0), valley->fastdiedral(0, 0), 1e-6);
    EXPECT_NEAR(valley->fastdiedral(0, 0), valley->dihedral(0, 0) - kPiF, 1e-5);

    // Every edge of the cube is convex at 90 degrees.
    std::unique_ptr<Mesh> cube(testmesh::cube());
    for (int f = 0; f < 12; ++f)
        for (int e = 0; e < 3; ++e) {
            const float a = cube->dihedral(f, e);
            EXPECT_TRUE(std::fabs(a - kPiF / 2) < 1e-5 || std::fabs(a - kPiF) < 1e-5) << f << " " << e;
        }

    // fastdiedral does not build the table.
    auto cold = hinge(0);
    EXPECT_EQ(cold->fastdiedral(0, 0), -1.0f);
    EXPECT_TRUE(cold->across_edge.empty());
}

TEST(MeshMeasures, CubeVolumeAndAreas)
{
    std::unique_ptr<Mesh> m(testmesh::cube());
    double vol = 0;
    EXPECT_TRUE(m->evalVolume(vol));
    EXPECT_NEAR(vol, 1.0, 1e-6);
    double total = 0, selected = 0;
    m->evalAreas(total, selected);
    EXPECT_NEAR(total, 6.0, 1e-6);
    EXPECT_EQ(selected, -1.0);
    EXPECT_FLOAT_EQ(m->stat(Mesh::StatOpSum, Mesh::StatValFaceArea), 6.0f);

    m->cleanFacesSelection();
    m->selectionFaces[0] = m->selectionFaces[5] = true;
    m->evalAreas(total, selected);
    EXPECT_NEAR(total, 6.0, 1e-6);
    EXPECT_NEAR(selected, 1.0, 1e-6);

    // Inward-facing (flipped) cube: the volume is still positive.
    m->flip();
    m->evalVolume(vol);
    EXPECT_NEAR(vol, 1.0, 1e-6);

    // One face removed: volume still computed, result false.
    std::unique_ptr<Mesh> open(testmesh::cube());
    open->faces.pop_back();
    EXPECT_FALSE(open->evalVolume(vol));
    EXPECT_GT(vol, 0.5);

    Mesh empty;
    EXPECT_TRUE(empty.evalVolume(vol));
    EXPECT_EQ(vol, 0.0);
}

TEST(MeshMeasures, SphereVolumeParallel)
{
    std::unique_ptr<Mesh> m(testmesh::sphere(2.0f, 200, 100));
    double vol = 0;
    EXPECT_TRUE(m->evalVolume(vol));
    EXPECT_NEAR(vol, 4.0 / 3.0 * M_PI * 8.0, 0.01 * 4.0 / 3.0 * M_PI * 8.0);
    double total, sel;
    m->evalAreas(total, sel);
    EXPECT_NEAR(total, 4 * M_PI * 4.0, 0.01 * 4 * M_PI * 4.0);
    EXPECT_NEAR(total, m->stat(Mesh::StatOpSum, Mesh::StatValFaceArea), 1e-2);

    // The same sums to the last bit on one thread and on several, with a selection.
    m->selectionFaces.assign(m->faces.size(), false);
    for (size_t f = 0; f < m->faces.size(); f += 3) m->selectionFaces[f] = true;
    const int threads = omp_get_max_threads();
    double v[2], t[2], s[2];
    for (int i = 0; i < 2; ++i) {
        omp_set_num_threads(i == 0 ? 1 : std::max(threads, 6));
        m->evalVolume(v[i]);
        m->evalAreas(t[i], s[i]);
    }
    omp_set_num_threads(threads);
    EXPECT_EQ(v[0], v[1]);
    EXPECT_EQ(t[0], t[1]);
    EXPECT_EQ(s[0], s[1]);
    EXPECT_NEAR(s[0], total / 3.0, 0.05 * total);
}

TEST(MeshMeasures, Barycenter)
{
    std::unique_ptr<Mesh> m(testmesh::make({{0, 0, 0}, {2, 4, 6}}, {}));
    EXPECT_EQ(m->barycenter(), point(1, 2, 3));
    Mesh empty;
    EXPECT_EQ(empty.barycenter(), point(0, 0, 0));
    std::unique_ptr<Mesh> g(testmesh::grid(100));
    const point b = g->barycenter();
    EXPECT_NEAR(b[0], 50.0f, 1e-3);
    EXPECT_NEAR(b[1], 50.0f, 1e-3);
    // The same point to the last bit on one thread and on several: a model
    // placed by its barycenter does not move with the machine.
    std::unique_ptr<Mesh> far(testmesh::grid(400));
    for (point& v : far->vertices) v = v * 0.0371f + point(-21.37f, 8.19f, 3.3f);
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    const point single = far->barycenter();
    omp_set_num_threads(std::max(threads, 6));
    const point several = far->barycenter();
    omp_set_num_threads(threads);
    EXPECT_TRUE(single == several) << single[0] - several[0] << " " << single[1] - several[1];
}

TEST(MeshMeasures, StatisticsTable)
{
    auto xs = [](std::vector<float> x) {
        std::vector<point> v;
        for (float a : x) v.push_back(point(a, 0, 0));
        return std::unique_ptr<Mesh>(testmesh::make(v, {}));
    };
    struct Case {
        std::vector<float> x;
        Mesh::StatOp op;
        float expect;
    };
    const std::vector<Case> cases = {
        {{1, 2, 3, 4}, Mesh::StatOpMedian, 2.5f},
        {{3, 1, 2}, Mesh::StatOpMedian, 2.0f},
        {{4, 3, 2, 1}, Mesh::StatOpMedian, 2.5f},
        {{3, -7, 5}, Mesh::StatOpMin, -7.0f},
        {{3, -7, 5}, Mesh::StatOpMax, 5.0f},
        {{3, -7, 5}, Mesh::StatOpMean, 1.0f / 3.0f},
        {{3, -7, 5}, Mesh::StatOpMeanAbs, 5.0f},
        {{3, -4}, Mesh::StatOpRms, std::sqrt(12.5f)},
        {{2, 4, 4, 4, 5, 5, 7, 9}, Mesh::StatOpStdev, 2.0f},
        {{3, -7, 5}, Mesh::StatOpSum, 1.0f},
    };
    for (const Case& c : cases) {
        auto m = xs(c.x);
        EXPECT_FLOAT_EQ(m->stat(c.op, Mesh::StatValX), c.expect) << int(c.op);
    }
    // Y and Z columns. (A value beyond the enumerators cannot be made without
    // undefined behaviour, so the default branch is not probed.)
    std::unique_ptr<Mesh> p(testmesh::make({{1, 2, 3}, {5, 6, 7}}, {}));
    EXPECT_FLOAT_EQ(p->stat(Mesh::StatOpMean, Mesh::StatValY), 4.0f);
    EXPECT_FLOAT_EQ(p->stat(Mesh::StatOpMax, Mesh::StatValZ), 7.0f);

    Mesh empty;
    for (int op = 0; op < 8; ++op)
        for (int val = 0; val < 8; ++val) EXPECT_EQ(empty.stat(Mesh::StatOp(op), Mesh::StatVal(val)), 0.0f);
}

TEST(MeshMeasures, StatisticsOverMeshValues)
{
    std::unique_ptr<Mesh> cube(testmesh::cube());
    // Edge lengths: each face has two sides of 1 and a diagonal of sqrt(2).
    EXPECT_FLOAT_EQ(cube->stat(Mesh::StatOpMean, Mesh::StatValEdgeLength), (2.0f + std::sqrt(2.0f)) / 3.0f);
    EXPECT_FLOAT_EQ(cube->stat(Mesh::StatOpMax, Mesh::StatValEdgeLength), std::sqrt(2.0f));
    // Valences of the cube's vertices.
    cube->need_neighbors();
    float sum = 0;
    for (auto& n : cube->neighbors) sum += float(n.size());
    EXPECT_FLOAT_EQ(cube->stat(Mesh::StatOpSum, Mesh::StatValValence), sum);
    // Dihedral: 36 half-edges, 12 flat diagonals (pi) and 24 right angles.
    EXPECT_FLOAT_EQ(cube->stat(Mesh::StatOpSum, Mesh::StatValDihedral), 12 * kPiF + 24 * kPiF / 2);
    EXPECT_FLOAT_EQ(cube->stat(Mesh::StatOpSum, Mesh::StatValCornerAngle), 12 * kPiF);

    // Valence on a mesh with vertices and no faces is 0 for every vertex.
    std::unique_ptr<Mesh> pts(testmesh::make({{0, 0, 0}, {1, 0, 0}}, {}));
    EXPECT_EQ(pts->stat(Mesh::StatOpMax, Mesh::StatValValence), 0.0f);
    EXPECT_EQ(pts->stat(Mesh::StatOpMean, Mesh::StatValDihedral), 0.0f);
}

TEST(MeshMeasures, FeatureSize)
{
    // Uniform grid: every sampled squared length is 1 or 2, median edge 1.
    std::unique_ptr<Mesh> g(testmesh::grid(30));
    EXPECT_FLOAT_EQ(g->feature_size(), 1.0f);

    Mesh empty;
    EXPECT_EQ(empty.feature_size(), 0.0f);

    // One face: its own median edge, 1 for the unit right triangle.
    std::unique_ptr<Mesh> t(testmesh::triangle());
    EXPECT_FLOAT_EQ(t->feature_size(), 1.0f);

    // Two faces of different size: k = 1 draw; the answer is one face's median edge.
    std::unique_ptr<Mesh> two(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {10, 0, 0}, {20, 0, 0}, {10, 10, 0}},
                                             {{0, 1, 2}, {3, 4, 5}}));
    for (int i = 0; i < 8; ++i) {
        const float s = two->feature_size();
        EXPECT_TRUE(s == 1.0f || s == 10.0f) << s;
    }
}

TEST(MeshMeasures, FeatureSizeConcurrentCallsAreSafe)
{
    std::unique_ptr<Mesh> g(testmesh::grid(40));
    std::vector<float> res(8);
    std::vector<std::thread> th;
    for (int t = 0; t < 8; ++t)
        th.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) res[t] = std::max(res[t], g->feature_size());
        });
    for (auto& x : th) x.join();
    for (float r : res) EXPECT_FLOAT_EQ(r, 1.0f);
}

TEST(MeshMeasures, NOrthT)
{
    const point r = n_orth_t(point(1, 1, 0), point(1, 0, 0));
    EXPECT_NEAR(r[0], 0, 1e-7);
    EXPECT_NEAR(r[1], 1, 1e-7);
    EXPECT_EQ(n_orth_t(point(2, 0, 0), point(1, 0, 0)), point(1, 0, 0));
    EXPECT_EQ(n_orth_t(point(0, 0, 0), point(0, 1, 0)), point(1, 0, 0));
    EXPECT_EQ(n_orth_t(point(0, 1, 0), point(0, 0, 0)), point(1, 0, 0));
}
