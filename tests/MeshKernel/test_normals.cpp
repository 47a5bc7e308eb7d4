// Vertex normals (face, strip and point-cloud paths) and mixed Voronoi point areas.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "Mesh.h"
#include "TestMeshes.h"

using meshkernel::Mesh;
using meshkernel::point;
using testmesh::CapturePrints;

namespace {

// Compares component by component with an absolute tolerance; 0 asks for equal values.
void expect_vec(const point& a, const point& b, float tol = 1e-6f)
{
    EXPECT_NEAR(a[0], b[0], tol);
    EXPECT_NEAR(a[1], b[1], tol);
    EXPECT_NEAR(a[2], b[2], tol);
}

// Reference normals in double: each face's cross product weighted per corner by
// 1 / (product of the squared lengths of the corner's two edges).
std::vector<point> reference_normals(const Mesh& m)
{
    // One running sum per vertex, in double so that rounding and overflow in the reference stay
    // far below the float results it judges.
    std::vector<std::array<double, 3>> acc(m.vertices.size(), {0, 0, 0});
    for (const auto& f : m.faces) {
        std::array<double, 3> p[3];
        for (int j = 0; j < 3; ++j)
            for (int c = 0; c < 3; ++c) p[j][c] = m.vertices[f[j]][c];
        auto sub = [](auto x, auto y) { return std::array<double, 3>{x[0] - y[0], x[1] - y[1], x[2] - y[2]}; };
        auto l2 = [](auto x) { return x[0] * x[0] + x[1] * x[1] + x[2] * x[2]; };
        // Edge a joins corners 0 and 1, b joins 1 and 2, and c joins 2 and 0. Corner 0 therefore
        // touches a and c, which fixes the pairs in the weights below.
        const auto a = sub(p[0], p[1]), b = sub(p[1], p[2]), c = sub(p[2], p[0]);
        // A zero-length edge would mean division by zero in the weights; such a face has no normal
        // to add anyway.
        if (l2(a) == 0 || l2(b) == 0 || l2(c) == 0) continue;
        const std::array<double, 3> n = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        // For the corners (0,0,0), (1,0,0), (0,1,0) the squared lengths are 1, 2 and 1. This gives
        // the weights 1, 0.5 and 0.5 on the normal (0,0,1).
        const double w[3] = {1 / (l2(a) * l2(c)), 1 / (l2(b) * l2(a)), 1 / (l2(c) * l2(b))};
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) acc[f[j]][k] += n[k] * w[j];
    }
    std::vector<point> out;
    for (auto& a : acc) {
        const double l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        // A vertex without a usable face has a zero sum and gets (1,0,0), the same fallback that
        // the tests expect from need_normals().
        out.push_back(l == 0 ? point(1, 0, 0) : point(float(a[0] / l), float(a[1] / l), float(a[2] / l)));
    }
    return out;
}

}  // namespace

TEST(Normals, SingleTriangle)
{
    CapturePrints cap;
    Mesh* m = testmesh::triangle();
    m->need_normals();
    ASSERT_EQ(m->normals.size(), 3u);
    for (const point& n : m->normals) expect_vec(n, point(0, 0, 1));
    // The progress text is compared literally, including the space after the full stop.
    EXPECT_EQ(cap.out(), "Computing normals... Done. \n");
    delete m;
}

TEST(Normals, FacePathWeightsAgainstDoubleReference)
{
    // Irregular mesh: a jittered, folded grid with an unused vertex and a
    // degenerate face (two equal corners).
    Mesh* m = testmesh::grid(6);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-0.3f, 0.3f);
    // The order in which the function arguments draw their random numbers is unspecified. This
    // does no harm, because the reference is computed from the finished mesh and not from stored
    // numbers.
    for (auto& v : m->vertices) v = point(v[0] + u(rng), v[1] + u(rng), 0.4f * std::sin(v[0]) + u(rng));
    const int unused = int(m->vertices.size());
    m->vertices.push_back(point(50, 50, 50));
    // Its first edge has length zero, so it must add nothing to vertices 0 and 1, just as the
    // reference skips it.
    m->faces.push_back(Mesh::Face(0, 0, 1));
    CapturePrints cap(false);
    m->need_normals();
    const auto ref = reference_normals(*m);
    for (size_t i = 0; i < ref.size(); ++i) {
        SCOPED_TRACE(i);
        expect_vec(m->normals[i], ref[i], 2e-6f);
    }
    // Exact comparison: the fallback is assigned, not computed.
    expect_vec(m->normals[unused], point(1, 0, 0), 0.0f);
    delete m;
}

TEST(Normals, LargeMeshesAgreeWithTheReferenceOnEveryThreadCount)
{
    // Enough faces for the threads to share the work by vertex ranges, whose
    // borders move with the thread count: a jittered, folded grid with faces
    // in shuffled order, an almost zero-length edge and a vertex no face uses.
    std::unique_ptr<Mesh> m(testmesh::grid(110));
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> u(-0.3f, 0.3f);
    for (auto& v : m->vertices) v = point(v[0] + u(rng), v[1] + u(rng), 0.4f * std::sin(0.3f * v[0]) + u(rng));
    std::shuffle(m->faces.begin(), m->faces.end(), rng);
    // Index of the first extra vertex. The face of the first three has the tiny edge; the second
    // face is well shaped and is the only one to use the fourth vertex.
    const int sliver = int(m->vertices.size());  // four vertices, two faces
    for (const point& p : {point(0, 0, 5), point(1, 0, 5), point(1, 5.42e-20f, 5), point(0, 1, 5)})
        m->vertices.push_back(p);
    m->faces.push_back(Mesh::Face(sliver, sliver + 1, sliver + 2));
    m->faces.push_back(Mesh::Face(sliver, sliver + 2, sliver + 3));
    m->vertices.push_back(point(50, 50, 50));
    // Guards the premise of the test: with a smaller grid it could still pass without the threads
    // sharing the work.
    ASSERT_GE(m->faces.size(), 20000u);
    const auto ref = reference_normals(*m);
    CapturePrints cap(false);
    std::vector<point> first;
    for (const int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        omp_set_num_threads(threads);
        // Asks for a recompute, as otherwise the second and third rounds would just find the
        // normals of the first.
        m->need_normals(true);
        ASSERT_EQ(m->normals.size(), ref.size());
        for (size_t i = 0; i < ref.size(); ++i) {
            // The tiny edge overflows float weights but not the double ones of the reference, so
            // these vertices need only be finite.
            if (int(i) >= sliver && int(i) < sliver + 4) {
                for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(m->normals[i][k])) << i;
            } else {
                expect_vec(m->normals[i], ref[i], 2e-6f);
            }
        }
        // This vertex belongs to the well-shaped face alone, so the sliver next to it must not
        // disturb its normal.
        expect_vec(m->normals[size_t(sliver) + 3], point(0, 0, 1));
        if (first.empty()) first = m->normals;
        // Compares bytes, not values within a tolerance. Float addition depends on its order, so
        // each vertex has to sum its faces in the same order whatever the thread count. In the
        // first round the result is compared with itself.
        EXPECT_EQ(0, std::memcmp(first.data(), m->normals.data(), first.size() * sizeof(point)));
    }
    // The setting outlives the test, so later tests in the same process get one thread per
    // processor again.
    omp_set_num_threads(omp_get_num_procs());
}

TEST(Normals, FoldedPairLiesBetweenFaceNormals)
{
    // Faces in z = 0 and in x = 0 sharing the edge (0,0,0)-(0,1,0).
    Mesh* m = testmesh::make({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}});
    CapturePrints cap(false);
    m->need_normals();
    // Face normals (0,0,1) and (1,0,0): the shared vertices lie strictly between.
    for (int v : {0, 1}) {
        // Only the signs are checked, which leaves the weighting of the two faces open. Both face
        // normals have y = 0, so their mix must too.
        EXPECT_GT(m->normals[v][0], 0.0f);
        EXPECT_GT(m->normals[v][2], 0.0f);
        EXPECT_NEAR(m->normals[v][1], 0.0f, 1e-6f);
        EXPECT_NEAR(len(m->normals[v]), 1.0f, 1e-6f);
    }
    // The unshared vertices see one face each and take its normal unchanged.
    expect_vec(m->normals[2], point(0, 0, 1));
    expect_vec(m->normals[3], point(1, 0, 0));
    delete m;
}

TEST(Normals, AlmostZeroLengthEdgeGivesNoNaN)
{
    // Vertex 3 lies 5e-20 from vertex 1: the corner weights 1 / |e|^4 overflow float.
    Mesh* m = testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 5.42e-20f, 0}}, {{0, 1, 3}, {0, 3, 2}});
    CapturePrints cap(false);
    m->need_normals();
    // Vertex 1 belongs only to the sliver, while 0 and 3 belong to both faces. Infinite weights
    // would turn into NaN when the sum is normalised.
    ASSERT_EQ(m->normals.size(), 4u);
    for (const point& n : m->normals)
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(n[k]));
    // The well-shaped face still gives its vertices the plane's normal.
    expect_vec(m->normals[2], point(0, 0, 1));
    delete m;
}

TEST(Normals, SphereNormalsAreRadial)
{
    Mesh* m = testmesh::sphere(2.0f, 48, 24);
    CapturePrints cap(false);
    m->need_normals();
    // The direction from the origin to a vertex serves as the exact normal. A dot product of
    // 0.9995 allows about 1.8 degrees and also demands that the normals point outwards.
    for (size_t i = 0; i < m->vertices.size(); ++i)
        EXPECT_GT(dot(m->normals[i], meshkernel::normalized(m->vertices[i])), 0.9995f) << i;
    delete m;
}

TEST(Normals, StripsMatchFaces)
{
    const std::vector<point> v = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0.3f}, {1, 1, 0.8f}, {2, 1, 0}};
    // The faces that the strip 0, 1, 2, 3 stands for. The second one is (2, 1, 3) and not (1, 2,
    // 3), since the winding alternates along a strip and has to be swapped back.
    Mesh* faces = testmesh::make(v, {{0, 1, 2}, {2, 1, 3}});
    Mesh* strips = testmesh::make(v, {});
    // A strip of count 2 is skipped and the next strip is read correctly.
    strips->tstrips = {2, 3, 4, 4, 0, 1, 2, 3};
    CapturePrints cap(false);
    faces->need_normals();
    strips->need_normals();
    for (int i = 0; i < 4; ++i) expect_vec(strips->normals[i], faces->normals[i], 1e-6f);
    // Vertex 4 appears only in the skipped two-index strip, so it belongs to no triangle and gets
    // the fallback.
    expect_vec(strips->normals[4], point(1, 0, 0), 0.0f);

    // Counts that are negative or run past the end stop the walk inside the list.
    Mesh* bad = testmesh::make(v, {});
    // The negative count must not move the walk backwards. The valid strip of 4 after it still has
    // to be used, and the final 9 has only two indices behind it, so it must add no triangle.
    bad->tstrips = {-5, 4, 0, 1, 2, 3, 9, 0, 1};
    bad->need_normals();
    for (int i = 0; i < 4; ++i) expect_vec(bad->normals[i], faces->normals[i], 1e-6f);
    delete faces;
    delete strips;
    delete bad;
}

TEST(Normals, PointClouds)
{
    struct Case {
        const char* name;
        std::vector<point> pts;
        point expected;  // (0,0,0): only |x| checked
    };
    std::vector<Case> cases;
    std::vector<point> planeZ, planeX;
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int i = 0; i < 60; ++i) {
        planeZ.push_back(point(u(rng), u(rng), 5.0f));
        planeX.push_back(point(0.0f, u(rng), u(rng)));
    }
    cases.push_back({"plane z=5", planeZ, point(0, 0, 1)});
    cases.push_back({"plane x=0", planeX, point(0, 0, 0)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh* m = testmesh::make(c.pts, {});
        CapturePrints cap(false);
        m->need_normals();
        ASSERT_EQ(m->normals.size(), c.pts.size());
        for (const point& n : m->normals) {
            // A plane through points alone has two opposite normals. For x = 0 either sign is
            // accepted, while the plane z = 5 must give +z.
            if (c.expected == point(0, 0, 0)) {
                EXPECT_NEAR(std::fabs(n[0]), 1.0f, 1e-5f);
            } else {
                expect_vec(n, c.expected, 1e-5f);
            }
        }
        delete m;
    }

    // Two points: not enough neighbours, normal (0,0,1) and a warning per vertex.
    Mesh* two = testmesh::make({{0, 0, 0}, {1, 0, 0}}, {});
    CapturePrints cap;
    two->need_normals();
    expect_vec(two->normals[0], point(0, 0, 1), 0.0f);
    expect_vec(two->normals[1], point(0, 0, 1), 0.0f);
    EXPECT_EQ(cap.out(),
              "Computing normals... Warning: not enough points for vertex 0\n"
              "Warning: not enough points for vertex 1\nDone. \n");
    delete two;
}

TEST(Normals, PresenceAndRecompute)
{
    Mesh* m = testmesh::triangle();
    {
        // The inner scope ends this capture before the next one starts.
        CapturePrints cap;
        Mesh empty;
        empty.need_normals(true);
        EXPECT_EQ(cap.out(), "ERROR: No vertices.. No normals!");
        EXPECT_TRUE(empty.normals.empty());
    }
    CapturePrints cap(false);
    m->need_normals();
    // Moving a vertex is invisible to the count test...
    m->vertices[2] = point(0, 0, 1);
    m->need_normals(false);
    // The number of normals still matches the number of vertices, so the old normal stays although
    // the face has moved.
    expect_vec(m->normals[0], point(0, 0, 1));
    // ...until recompute is asked.
    m->need_normals(true);
    expect_vec(m->normals[0], point(0, -1, 0));
    // A count mismatch rebuilds.
    m->normals.pop_back();
    // The array was edited directly, so the table is invalidated before the next request, which
    // then finds 2 normals for 3 vertices.
    m->invalidate(Mesh::LT_NORMALS);
    m->need_normals(false);
    ASSERT_EQ(m->normals.size(), 3u);
    expect_vec(m->normals[2], point(0, -1, 0));
    delete m;
}

TEST(Normals, ConcurrentRequestsBuildOnce)
{
    Mesh* m = testmesh::sphere(1.0f, 64, 32);
    CapturePrints cap(false);
    std::vector<std::thread> th;
    // The threads call without a lock of their own, so need_normals() itself has to keep them from
    // building at the same time.
    for (int i = 0; i < 8; ++i) th.emplace_back([m] { m->need_normals(); });
    // The normals are read only after all threads have ended.
    for (auto& t : th) t.join();
    ASSERT_EQ(m->normals.size(), m->vertices.size());
    const auto ref = reference_normals(*m);
    for (size_t i = 0; i < ref.size(); ++i) expect_vec(m->normals[i], ref[i], 2e-6f);
    delete m;
}

TEST(PointAreas, CornerCases)
{
    struct Case {
        const char* name;
        std::vector<point> v;
        point corners;  // expected corner areas
    };
    // The equilateral triangle has side 2 and area sqrt(3), of which each corner gets a third.
    const float s3 = std::sqrt(3.0f);
    // For the obtuse triangle the adjacent edge has squared length 4.25 and the edge product has
    // size 8, so an acute corner gets 4.25 * 1 / (4 * 8) = 0.1328125. The obtuse one keeps 1 - 2 *
    // 0.1328125 = 0.734375. Moving the obtuse angle through all three corners covers each case
    // separately.
    const Case cases[] = {
        {"right angle at corner 0", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, point(0.25f, 0.125f, 0.125f)},
        {"equilateral", {{0, 0, 0}, {2, 0, 0}, {1, s3, 0}}, point(s3 / 3, s3 / 3, s3 / 3)},
        // Obtuse at corner 2 (area 1): the acute corners get -l A / (4 e.e') of
        // their adjacent edges, the obtuse corner the rest.
        {"obtuse at corner 2", {{0, 0, 0}, {4, 0, 0}, {2, 0.5f, 0}}, point(0.1328125f, 0.1328125f, 0.734375f)},
        {"obtuse at corner 0", {{2, 0.5f, 0}, {0, 0, 0}, {4, 0, 0}}, point(0.734375f, 0.1328125f, 0.1328125f)},
        {"obtuse at corner 1", {{4, 0, 0}, {2, 0.5f, 0}, {0, 0, 0}}, point(0.1328125f, 0.734375f, 0.1328125f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh* m = testmesh::make(c.v, {{0, 1, 2}});
        CapturePrints cap;
        m->need_pointareas();
        EXPECT_EQ(cap.out(), "Computing point areas... Done.\n");
        ASSERT_EQ(m->cornerareas.size(), 1u);
        expect_vec(m->cornerareas[0], c.corners, 1e-5f);
        // With a single face, each vertex area is just the area of its one corner.
        for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(m->pointareas[j], m->cornerareas[0][j]);
        delete m;
    }
}

TEST(PointAreas, SumToSurfaceAreaOnAClosedMesh)
{
    Mesh* m = testmesh::sphere(3.0f, 40, 20);
    CapturePrints cap(false);
    m->need_pointareas();
    double total = 0, sumPoints = 0;
    for (size_t f = 0; f < m->faces.size(); ++f) {
        const auto& F = m->faces[f];
        const double a = 0.5 * len(cross(m->vertices[F[1]] - m->vertices[F[0]], m->vertices[F[2]] - m->vertices[F[0]]));
        total += a;
        // The relative part scales with the face; the small constant covers faces so tiny that
        // rounding dominates.
        EXPECT_NEAR(m->cornerareas[f][0] + m->cornerareas[f][1] + m->cornerareas[f][2], a, 1e-5 * a + 1e-7);
    }
    for (float a : m->pointareas) {
        EXPECT_GT(a, 0.0f);
        sumPoints += a;
    }
    // Every corner area goes to one vertex, so nothing may be lost or counted twice. The tolerance
    // is wider because many floats are summed.
    EXPECT_NEAR(sumPoints, total, 1e-4 * total);
    delete m;
}

TEST(PointAreas, NoFacesLeavesTablesEmpty)
{
    Mesh* m = testmesh::make({{0, 0, 0}, {1, 0, 0}}, {});
    CapturePrints cap;
    m->need_pointareas();
    // Empty tables, not tables filled with zeros.
    EXPECT_TRUE(m->pointareas.empty());
    EXPECT_TRUE(m->cornerareas.empty());
    // The closing "Done." is absent, because the call returns early after announcing itself.
    EXPECT_EQ(cap.out(), "Computing point areas... ");
    delete m;
}
