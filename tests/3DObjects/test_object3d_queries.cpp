// Scene mesh object: ray picking, nearest points, local normals, signed
// distances, the clipping test, self-intersections and extents.
#include <cfloat>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "EntityConstructor.h"
#include "KDtree.h"
#include "Object3D.h"
#include "SceneObjects.h"
#include "TestMeshes.h"
#include "intersectors/ray_mesh_intersectors.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

using scenetest::makeObject;

void expectNear3(const float* a, const point& b, float tol)
{
    EXPECT_NEAR(a[0], b[0], tol);
    EXPECT_NEAR(a[1], b[1], tol);
    EXPECT_NEAR(a[2], b[2], tol);
}

// Unit cube [0,1]^3 (see TestMeshes.h for the face order: faces 0 and 1 on z = 0,
// 2 and 3 on z = 1).
struct RayCase {
    const char* what;
    point origin, direction;
    bool hit;
    point expectedHit;
    int expectedFace;
};

}  // namespace

TEST(Object3DQueries, RayPickingOnCube)
{
    auto obj = makeObject(testmesh::cube());
    const RayCase cases[] = {
        {"from above", {0.7f, 0.2f, 5.0f}, {0, 0, -1}, true, {0.7f, 0.2f, 1.0f}, 2},
        {"from below", {0.7f, 0.2f, -5.0f}, {0, 0, 1}, true, {0.7f, 0.2f, 0.0f}, 0},
        {"direction not unit length", {0.7f, 0.2f, 5.0f}, {0, 0, -4}, true, {0.7f, 0.2f, 1.0f}, 2},
        {"from inside", {0.7f, 0.2f, 0.5f}, {0, 0, 1}, true, {0.7f, 0.2f, 1.0f}, 2},
        // Starting on the top face: that face does not count, the bottom does.
        {"starting on the surface", {0.7f, 0.2f, 1.0f}, {0, 0, -1}, true, {0.7f, 0.2f, 0.0f}, 0},
        // On the diagonal shared by faces 2 and 3: same parameter, lower index.
        {"shared edge", {0.5f, 0.5f, 5.0f}, {0, 0, -1}, true, {0.5f, 0.5f, 1.0f}, 2},
        {"oblique", {-1.0f, 0.5f, 0.5f}, {1, 0.1f, 0}, true, {0.0f, 0.6f, 0.5f}, 9},
        {"misses beside", {5.0f, 5.0f, 5.0f}, {0, 0, -1}, false, {}, -1},
        {"points away", {0.7f, 0.2f, 5.0f}, {0, 0, 1}, false, {}, -1},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.what);
        float hit[3] = {-7.0f, -7.0f, -7.0f};
        int face = 99;
        const bool found = obj->IntersectWithRay(c.origin, c.direction, hit, face);
        ASSERT_EQ(found, c.hit);
        EXPECT_EQ(face, c.expectedFace);
        if (found) {
            expectNear3(hit, c.expectedHit, 1e-5f);
        } else {
            // Nothing found: the point is left as it was.
            expectNear3(hit, point(-7.0f, -7.0f, -7.0f), 0.0f);
        }
        // The short form agrees.
        float hit2[3] = {-7.0f, -7.0f, -7.0f};
        EXPECT_EQ(obj->IntersectWithRay(c.origin, c.direction, hit2), c.hit);
        if (found) expectNear3(hit2, point(hit[0], hit[1], hit[2]), 0.0f);
    }
}

TEST(Object3DQueries, RayPickingSkipsClippedHits)
{
    auto obj = makeObject(testmesh::cube());
    obj->clipping = true;
    // Cut away z > 0.5: the top face is gone, the ray goes on to the bottom.
    obj->clipPlanesCopy[4] = {0.0f, 0.0f, 1.0f, -0.5f};
    obj->clipActives[4] = 1;
    float hit[3];
    int face = -1;
    ASSERT_TRUE(obj->IntersectWithRay(point(0.7f, 0.2f, 5.0f), point(0, 0, -1), hit, face));
    expectNear3(hit, point(0.7f, 0.2f, 0.0f), 1e-5f);
    EXPECT_EQ(face, 0);

    // Also cut away x > 0.5: every hit of this ray is clipped.
    obj->clipPlanesCopy[0] = {1.0f, 0.0f, 0.0f, -0.5f};
    obj->clipActives[0] = 1;
    face = 5;
    EXPECT_FALSE(obj->IntersectWithRay(point(0.7f, 0.2f, 5.0f), point(0, 0, -1), hit, face));
    EXPECT_EQ(face, -1);
    // A ray through the kept part still hits the bottom.
    ASSERT_TRUE(obj->IntersectWithRay(point(0.3f, 0.2f, 5.0f), point(0, 0, -1), hit, face));
    expectNear3(hit, point(0.3f, 0.2f, 0.0f), 1e-5f);

    // Clipping off: the planes are ignored.
    obj->clipping = false;
    ASSERT_TRUE(obj->IntersectWithRay(point(0.7f, 0.2f, 5.0f), point(0, 0, -1), hit, face));
    EXPECT_EQ(face, 2);
}

TEST(Object3DQueries, InsideClippingRules)
{
    auto obj = makeObject(testmesh::cube());
    // The box planes of a fresh object: x <= 1 is plane 0.
    struct Case {
        const char* what;
        bool clipping;
        bool active;
        point p;
        bool inside;
    } cases[] = {
        {"clipping off, plane active", false, true, {2, 0.5f, 0.5f}, true},
        {"clipping on, no active plane", true, false, {2, 0.5f, 0.5f}, true},
        {"outside an active plane", true, true, {1.01f, 0.5f, 0.5f}, false},
        {"on an active plane", true, true, {1.0f, 0.5f, 0.5f}, true},
        {"inside", true, true, {0.99f, 0.5f, 0.5f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        obj->clipping = c.clipping;
        obj->clipActives[0] = c.active ? 1 : 0;
        EXPECT_EQ(obj->isInsideClipping(c.p), c.inside);
    }
    // Only the value 1 makes a plane take part.
    obj->clipping = true;
    obj->clipActives[0] = 2;
    EXPECT_TRUE(obj->isInsideClipping(point(2, 0.5f, 0.5f)));
}

// Every face of a fine sphere checked by brute force against the octree picking,
// from several threads at once (background builders pick while the GUI does).
TEST(Object3DQueries, RayPickingMatchesBruteForceFromSeveralThreads)
{
    EntityConstructor ec;
    Mesh* m = ec.make_sphere_subdiv(20, 4);  // 5120 faces
    ASSERT_NE(m, nullptr);
    for (point& v : m->vertices) v = v * 3.0f + point(1.0f, -2.0f, 0.5f);
    auto obj = makeObject(m);

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    struct Ray {
        point o, d;
    };
    std::vector<Ray> rays;
    for (int i = 0; i < 400; ++i) {
        const point o = point(u(rng), u(rng), u(rng)) * 8.0f;
        // Aim near the sphere, some rays missing it.
        const point target = point(1.0f, -2.0f, 0.5f) + point(u(rng), u(rng), u(rng)) * 3.5f;
        rays.push_back({o, target - o});
    }
    std::vector<int> faces(rays.size(), -2);
    std::vector<point> hits(rays.size());
    std::vector<char> found(rays.size(), 0);
#pragma omp parallel for schedule(dynamic)
    for (long i = 0; i < long(rays.size()); ++i) {
        float h[3] = {0, 0, 0};
        int f = -3;
        found[size_t(i)] = obj->IntersectWithRay(rays[size_t(i)].o, rays[size_t(i)].d, h, f);
        faces[size_t(i)] = f;
        hits[size_t(i)] = point(h[0], h[1], h[2]);
    }

    int hitCount = 0;
    for (size_t i = 0; i < rays.size(); ++i) {
        double tBest = DBL_MAX;
        int best = -1;
        for (size_t f = 0; f < m->faces.size(); ++f) {
            double t, uu, vv;
            const auto& fc = m->faces[f];
            if (meshkernel::rayTriangleIntersect(rays[i].o, rays[i].d, m->vertices[fc[0]], m->vertices[fc[1]],
                                                 m->vertices[fc[2]], t, uu, vv) &&
                t > DBL_EPSILON && t < tBest) {
                tBest = t;
                best = int(f);
            }
        }
        SCOPED_TRACE(i);
        ASSERT_EQ(bool(found[i]), best >= 0);
        EXPECT_EQ(faces[i], best);
        if (best >= 0) {
            ++hitCount;
            const point expected = rays[i].o + float(tBest) * rays[i].d;
            EXPECT_LT(meshkernel::dist(hits[i], expected), 1e-4f);
        }
    }
    // The sample holds both hits and misses.
    EXPECT_GT(hitCount, 100);
    EXPECT_LT(hitCount, int(rays.size()));
}

TEST(Object3DQueries, PointCloudHasNoRayHitButNearestVertices)
{
    Mesh* m = new Mesh;
    m->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    auto obj = makeObject(m);
    float hit[3];
    int face = 3;
    EXPECT_FALSE(obj->IntersectWithRay(point(0.1f, 0.1f, 5), point(0, 0, -1), hit, face));
    EXPECT_EQ(face, -1);
    EXPECT_EQ(obj->getNearestPointID(point(0.9f, 0.1f, 0.0f), 0.0f), 1);
}

TEST(Object3DQueries, NearestPointAndVertex)
{
    auto obj = makeObject(testmesh::cube());
    obj->getMesh()->need_adjacentfaces();
    struct Case {
        const char* what;
        point p;
        float maxDist2;
        bool onSurface;
        bool found;
        point out;
        int id;
    } cases[] = {
        {"surface point above the top face", {0.3f, 0.4f, 1.5f}, 0.0f, true, true, {0.3f, 0.4f, 1.0f}, 4},
        {"nearest vertex", {0.3f, 0.4f, 1.5f}, 0.0f, false, true, {0.0f, 0.0f, 1.0f}, 4},
        {"surface point inside", {0.9f, 0.5f, 0.6f}, 0.0f, true, true, {1.0f, 0.5f, 0.6f}, 5},
        // The nearest vertex (4) lies at squared distance 0.5: a bound of 0.5 holds none.
        {"bound too small (surface)", {0.3f, 0.4f, 1.5f}, 0.5f, true, false, {}, -1},
        {"bound too small (vertex)", {0.3f, 0.4f, 1.5f}, 0.5f, false, false, {}, -1},
        {"bound just large enough", {0.3f, 0.4f, 1.5f}, 0.6f, false, true, {0.0f, 0.0f, 1.0f}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        point out(-9, -9, -9);
        EXPECT_EQ(obj->getNearestPoint(c.p, out, c.maxDist2, c.onSurface), c.found);
        expectNear3(out, c.found ? c.out : point(-9, -9, -9), 1e-5f);
        if (!c.onSurface) {
            EXPECT_EQ(obj->getNearestPointID(c.p, c.maxDist2), c.id);
        }
    }
}

TEST(Object3DQueries, SignedDistanceOnCubeAndSphere)
{
    auto cube = makeObject(testmesh::cube());
    cube->getMesh()->need_adjacentfaces();
    struct Case {
        const char* what;
        point p;
        float maxDist2;
        bool signedDistance;
        float expected;
    } cases[] = {
        {"outside above", {0.5f, 0.5f, 3.0f}, 100.0f, true, 2.0f},
        {"outside above, unsigned", {0.5f, 0.5f, 3.0f}, 100.0f, false, 2.0f},
        // A bound of 0 is the tree's own (its root radius, about 0.87, squared).
        {"outside above, default bound", {0.5f, 0.5f, 3.0f}, 0.0f, true, FLT_MAX},
        {"inside below the top", {0.5f, 0.5f, 0.8f}, 0.0f, true, -0.2f},
        {"inside below the top, unsigned", {0.5f, 0.5f, 0.8f}, 0.0f, false, 0.2f},
        {"outside beside", {1.25f, 0.3f, 0.6f}, 0.0f, true, 0.25f},
        {"no vertex within the bound", {0.5f, 0.5f, 3.0f}, 1.0f, false, FLT_MAX},
        {"no vertex within the bound, signed", {0.5f, 0.5f, 3.0f}, 1.0f, true, FLT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float d = cube->getPointDistanceFromObject(c.p, c.maxDist2, c.signedDistance);
        if (c.expected == FLT_MAX)
            EXPECT_EQ(d, FLT_MAX);
        else
            EXPECT_NEAR(d, c.expected, 1e-5f);
    }
    // On the surface itself the sign is negative: -0.
    const float onSurface = cube->getPointDistanceFromObject(point(1.0f, 1.0f, 1.0f), 0.0f, true);
    EXPECT_EQ(onSurface, 0.0f);
    EXPECT_TRUE(std::signbit(onSurface));

    // A fine sphere of radius 2: points at radius 3 are 1 outside, at radius 1.5
    // half a unit inside, whatever the direction.
    EntityConstructor ec;
    Mesh* s = ec.make_sphere_subdiv(20, 4);
    for (point& v : s->vertices) v = v * 2.0f;
    auto sphere = makeObject(s);
    sphere->getMesh()->need_adjacentfaces();
    std::mt19937 rng(3);
    std::normal_distribution<float> g;
    for (int i = 0; i < 50; ++i) {
        const point dir = meshkernel::normalized(point(g(rng), g(rng), g(rng)));
        EXPECT_NEAR(sphere->getPointDistanceFromObject(dir * 3.0f, 0.0f, true), 1.0f, 0.02f);
        EXPECT_NEAR(sphere->getPointDistanceFromObject(dir * 1.5f, 0.0f, true), -0.5f, 0.02f);
    }
}

TEST(Object3DQueries, LocalNormalsAverageTheFoundVertices)
{
    // Grid 4 x 4 (vertex (i, j) has index 5j + i); normal of vertex k := (k, 0, 1)
    // so that the mean tells which vertices were averaged.
    auto obj = makeObject(testmesh::grid(4));
    Mesh* m = obj->getMesh();
    for (size_t k = 0; k < m->normals.size(); ++k) m->normals[k] = point(float(k), 0.0f, 1.0f);

    struct Case {
        const char* what;
        point p;
        float radius;
        float meanX;
    } cases[] = {
        {"radius holding three vertices", {0, 0, 0}, 1.1f, (0 + 1 + 5) / 3.0f},
        {"radius 0: four nearest", {0, 0, 0}, 0.0f, (0 + 1 + 5 + 6) / 4.0f},
        {"negative radius: four nearest", {4, 4, 0}, -1.0f, (24 + 23 + 19 + 18) / 4.0f},
        {"radius holding none: four nearest", {0.4f, 0.3f, 0}, 0.01f, (0 + 1 + 5 + 6) / 4.0f},
        {"far away point: still four nearest", {100, 0, 0}, 0.5f, (4 + 9 + 14 + 19) / 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float out[3] = {0, 0, 0};
        ASSERT_TRUE(obj->getLocalNormalByPoint(c.p, out, c.radius));
        EXPECT_NEAR(out[0], c.meanX, 1e-5f);
        EXPECT_NEAR(out[2], 1.0f, 1e-6f);  // the mean is not normalised
    }

    float out[3] = {-1, -1, -1};
    ASSERT_TRUE(obj->getLocalNormalByIndex(6, out));
    // Vertex 6 = (1, 1) and its 4 nearest: itself, then 1, 5, 7, 11 at distance 1
    // (ties by lower index): 6, 1, 5, 7.
    EXPECT_NEAR(out[0], (6 + 1 + 5 + 7) / 4.0f, 1e-5f);
    // Invalid vertex indices are refused, the output untouched.
    for (int bad : {-1, 25, 1000}) {
        float o[3] = {-1, -1, -1};
        EXPECT_FALSE(obj->getLocalNormalByIndex(bad, o));
        EXPECT_EQ(o[0], -1.0f);
    }
}

TEST(Object3DQueries, FaceNormalByIndex)
{
    auto obj = makeObject(testmesh::cube());
    const int nf = int(obj->getMesh()->faces.size());
    for (int bad : {-1, nf}) {
        float out[3] = {5, 5, 5};
        EXPECT_FALSE(obj->getFaceNormalByIndex(bad, out));
        EXPECT_EQ(out[0], 5.0f);
    }
    struct Case {
        int face;
        point normal;
    } cases[] = {{0, {0, 0, -1}}, {3, {0, 0, 1}}, {nf - 1, {1, 0, 0}}};
    for (const Case& c : cases) {
        float out[3];
        ASSERT_TRUE(obj->getFaceNormalByIndex(c.face, out));
        expectNear3(out, c.normal, 1e-6f);
    }
}

TEST(Object3DQueries, SelfIntersections)
{
    auto cube = makeObject(testmesh::cube());
    EXPECT_EQ(cube->FindSelfIntersections(), 0);

    // Two triangles crossing each other, plus one apart.
    Mesh* m = testmesh::make({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0.5f, 0.5f, -1}, {0.5f, 0.5f, 1}, {1.5f, 0.5f, 0},
                              {5, 5, 5}, {6, 5, 5}, {5, 6, 5}},
                             {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}});
    auto crossing = makeObject(m);
    EXPECT_EQ(crossing->FindSelfIntersections(), 2);
    ASSERT_EQ(m->selectionFaces.size(), 3u);
    EXPECT_TRUE(m->selectionFaces[0]);
    EXPECT_TRUE(m->selectionFaces[1]);
    EXPECT_FALSE(m->selectionFaces[2]);
}

TEST(Object3DQueries, LimitsAlongDirection)
{
    auto obj = makeObject(testmesh::cube());
    float mn = 0, mx = 0;
    point pmin(-1, -1, -1), pmax(-1, -1, -1);
    obj->limitsAlongDirection(point(2, 0, 0), mn, mx, pmin, pmax);
    // Measured from the bounding-sphere centre (0.5, 0.5, 0.5), twice the extents.
    EXPECT_NEAR(mn, -1.0f, 1e-5f);
    EXPECT_NEAR(mx, 1.0f, 1e-5f);
    // Equal projections: the first vertex in index order.
    expectNear3(pmin, point(0, 0, 0), 0.0f);
    expectNear3(pmax, point(1, 0, 0), 0.0f);

    obj->limitsAlongDirection(point(0, 1, 1), mn, mx, pmin, pmax);
    EXPECT_NEAR(mn, -1.0f, 1e-5f);
    EXPECT_NEAR(mx, 1.0f, 1e-5f);
    expectNear3(pmin, point(0, 0, 0), 0.0f);
    expectNear3(pmax, point(1, 1, 1), 0.0f);

    // No vertices: the extremes stay at the largest floats, the points untouched.
    obj->getMesh()->vertices.clear();
    obj->getMesh()->faces.clear();
    pmin = point(-1, -1, -1);
    obj->limitsAlongDirection(point(1, 0, 0), mn, mx, pmin, pmax);
    EXPECT_EQ(mn, FLT_MAX);
    EXPECT_EQ(mx, -FLT_MAX);
    expectNear3(pmin, point(-1, -1, -1), 0.0f);
}

TEST(Object3DQueries, KdTreeAndMeshDistanceAccessors)
{
    auto obj = makeObject(testmesh::cube());
    ASSERT_NE(obj->getKdTree(), nullptr);
    EXPECT_EQ(obj->getKdTree()->closest_to_pt_idx(point(0.9f, 0.9f, 0.9f)), 6);
    meshkernel::meshDistance* md = obj->getMeshDistance();
    ASSERT_NE(md, nullptr);
    EXPECT_EQ(obj->meshDist, md);
    obj->deleteMeshDistance();
    EXPECT_EQ(obj->meshDist, nullptr);
    obj->deleteMeshDistance();  // twice is harmless
    EXPECT_NE(obj->getMeshDistance(), nullptr);
}
