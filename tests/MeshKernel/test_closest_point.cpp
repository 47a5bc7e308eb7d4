// Closest point on a triangle, a segment and (locally) a mesh, against a double
// precision reference, with the degenerate faces, search limits and misuse the
// callers can hit; and the mirror image of a mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "KDtree.h"
#include "ReferenceGeometry.h"
#include "TestMeshes.h"
#include "specialtools.h"

using namespace meshkernel;

namespace {

// Compares one component at a time, so a failure names the axis that is off. A tolerance of 0
// demands exact equality, which the checks on returned corners and untouched outputs rely on.
void expectNear(const point& a, const point& b, float tol)
{
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << "component " << k;
}

// Sums the signed volumes of the tetrahedra spanned by the origin and each face. For a closed mesh
// the parts outside cancel, leaving a positive total when faces wind counterclockwise seen from
// outside and a negative one when they are reversed. The face (1,0,0), (0,1,0), (0,0,1) alone adds
// 1/6.
double signedVolume(const Mesh* m)
{
    double v = 0.0;
    for (const Mesh::Face& f : m->faces) {
        const dvec3 a = refgeo::toD(m->vertices[size_t(f[0])]), b = refgeo::toD(m->vertices[size_t(f[1])]),
                    c = refgeo::toD(m->vertices[size_t(f[2])]);
        v += dot(a, cross(b, c)) / 6.0;
    }
    return v;
}

}  // namespace

TEST(ClosestPoint, TriangleAndSegmentCases)
{
    std::unique_ptr<Mesh> m(testmesh::triangle());
    // The expected values take the face as a = (0,0,0), b = (1,0,0) and c = (0,1,0), so the long
    // edge is x + y = 1. From (3,3,0) the foot on that line is 2.5 back along x and y, at
    // (0.5,0.5,0). The last case projects exactly onto the edge, the border between the inside and
    // edge regions.
    const struct {
        const char* name;
        point p, expected;
    } cases[] = {
        {"above the inside", {0.25f, 0.25f, 1}, {0.25f, 0.25f, 0}},
        {"beside edge ab", {0.5f, -1, 0}, {0.5f, 0, 0}},
        {"beside the long edge", {1, 1, 0}, {0.5f, 0.5f, 0}},
        {"beside edge ca", {-1, 0.5f, 0}, {0, 0.5f, 0}},
        {"beyond corner a", {-1, -1, 0}, {0, 0, 0}},
        {"beyond corner b", {2, -1, 0}, {1, 0, 0}},
        {"far beyond the long edge", {3, 3, 0}, {0.5f, 0.5f, 0}},
        {"above the long edge (s + t = 1)", {0.25f, 0.75f, 2}, {0.25f, 0.75f, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(closestPointOnTriangle(m.get(), 0, c.p), c.expected, 1e-6f);
    }

    // Generic triangles against the double precision reference.
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> u(-2, 2);
    for (int i = 0; i < 2000; ++i) {
        std::unique_ptr<Mesh> t(testmesh::make({{u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)},
                                                {u(rng), u(rng), u(rng)}},
                                               {{0, 1, 2}}));
        const point p(u(rng), u(rng), u(rng));
        const point q = closestPointOnTriangle(t.get(), 0, p);
        // The reference yields a distance, not a point, so distances are compared.
        EXPECT_NEAR(dist(p, q), refgeo::distanceToFace(t.get(), 0, p), 1e-4);
    }

    // Faces that cannot be solved answer with their first corner; a repeated
    // corner says so in verbose mode. An invalid face answers with p itself.
    std::unique_ptr<Mesh> bad(testmesh::make({{1, 2, 3}, {4, 2, 3}, {7, 2, 3}, {0, 5, 0}},
                                             {{0, 0, 3}, {0, 1, 2}, {0, 1, 9}}));
    {
        testmesh::CapturePrints cap(true);
        // Face 0 uses vertex 0 twice. The query lies only 1 away from the other corner (0,5,0),
        // yet the first corner is still expected, so the fallback does not look for the nearest
        // corner.
        expectNear(closestPointOnTriangle(bad.get(), 0, point(0, 5, 1)), point(1, 2, 3), 0);
        EXPECT_NE(cap.out().find("Degenerated face"), std::string::npos);
    }
    // Face 1 has three distinct corners on one line, hence no area. Even (5,2,3), which lies on
    // that line between the corners, gets the first corner back.
    for (const point& p : {point(9, 9, 9), point(5, 2, 3), point(-4, 0, 0)})
        expectNear(closestPointOnTriangle(bad.get(), 1, p), point(1, 2, 3), 0);
    const point p(0.5f, 0.5f, 0.5f);
    // Face 2 refers to vertex 9 of a four-vertex mesh; -1 and 3 fall outside the three faces.
    for (const int f : {2, -1, 3}) expectNear(closestPointOnTriangle(bad.get(), f, p), p, 0);
    expectNear(closestPointOnTriangle(nullptr, 0, p), p, 0);

    // The position along the segment has to be clamped to its ends: (5,-1,3) projects to 5/2 = 2.5
    // lengths and ends at b, (-1,1,0) to -0.5 and ends at a. With zero length that ratio would be
    // 0/0, so the shared end point is the answer.
    const struct {
        point a, b, p, expected;
    } segments[] = {
        {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 0, 0}},
        {{0, 0, 0}, {2, 0, 0}, {-1, 1, 0}, {0, 0, 0}},
        {{0, 0, 0}, {2, 0, 0}, {5, -1, 3}, {2, 0, 0}},
        {{1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}},  // zero length
    };
    for (const auto& s : segments) expectNear(closestPointOnSegment(s.a, s.b, s.p), s.expected, 1e-6f);
}

TEST(ClosestPoint, MeshSearchUsesTheFacesAroundTheNearestVertex)
{
    std::unique_ptr<Mesh> m(testmesh::sphere(1.0f, 24, 12));
    const KDtree tree(m->vertices);
    ASSERT_TRUE(m->adjacentfaces.empty());  // built by the first query

    std::mt19937 rng(4);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<point> pts(3000);
    for (point& p : pts) {
        point d(u(rng), u(rng), u(rng));
        normalize(d);
        // Radii run from 0.8 to 1.2, which puts queries on both sides of the surface.
        p = d * (1.0f + 0.2f * u(rng));
    }
    std::vector<point> serialOut(pts.size());
    std::vector<const point*> serialVertex(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        const point& p = pts[i];
        point out(7, 7, 7);
        const point* v = closestPointOnMesh(m.get(), &tree, p, out, 0.0f);
        ASSERT_NE(v, nullptr);
        serialOut[i] = out;
        serialVertex[i] = v;

        // Brute force search for the nearest vertex, checked below by address: the query must
        // return a pointer into the mesh's own vertex array, not to a copy.
        int nearest = 0;
        for (int k = 1; k < int(m->vertices.size()); ++k)
            if (dist2(p, m->vertices[size_t(k)]) < dist2(p, m->vertices[size_t(nearest)])) nearest = k;
        EXPECT_EQ(v, &m->vertices[size_t(nearest)]);
        // The expected distance covers only faces touching the nearest vertex, because that is all
        // the query examines. This table is readable here only because the query above has already
        // built it.
        double around = std::numeric_limits<double>::infinity();
        for (const int f : m->adjacentfaces[size_t(nearest)])
            around = std::min(around, refgeo::distanceToFace(m.get(), f, p));
        EXPECT_NEAR(dist(p, out), around, 1e-5);
        EXPECT_GE(dist(p, out), refgeo::distanceToMesh(m.get(), p) - 1e-5);  // approximate, never too near
        EXPECT_NEAR(refgeo::distanceToMesh(m.get(), out), 0.0, 1e-5);        // on the surface
        point again;
        EXPECT_TRUE(closestPointOnMeshFound(m.get(), &tree, p, again, 0.0f));
        EXPECT_EQ(again, out);
        // Started from the previous point's vertex: the same answer.
        int hint = i > 0 ? int(serialVertex[i - 1] - m->vertices.data()) : -1;
        point hinted(7, 7, 7);
        // The hint is both input and output: it goes in as a starting vertex, or -1 for none, and
        // comes back as the index of the vertex found.
        EXPECT_EQ(closestPointOnMesh(m.get(), &tree, p, hinted, 0.0f, hint), v);
        EXPECT_EQ(hinted, out);
        EXPECT_EQ(hint, nearest);
    }

    // Concurrent queries (also racing to build the vertex-to-face table on a
    // fresh copy) give the serial answers.
    std::unique_ptr<Mesh> fresh(new Mesh(m.get(), false, false));
    const KDtree freshTree(fresh->vertices);
    // Sized before the loop so that each iteration writes only its own slots and needs no lock.
    std::vector<point> parallelOut(pts.size());
    // Indices are stored because the copy has its own vertex array, so its pointers could not be
    // compared with the serial ones.
    std::vector<int> parallelVertex(pts.size());
#pragma omp parallel for schedule(dynamic, 16)
    for (int i = 0; i < int(pts.size()); ++i) {
        const point* v = closestPointOnMesh(fresh.get(), &freshTree, pts[size_t(i)], parallelOut[size_t(i)], 0.0f);
        parallelVertex[size_t(i)] = v ? int(v - fresh->vertices.data()) : -1;
    }
    EXPECT_EQ(parallelOut, serialOut);
    for (size_t i = 0; i < pts.size(); ++i) EXPECT_EQ(parallelVertex[i], int(serialVertex[i] - m->vertices.data()));
}

TEST(ClosestPoint, MeshSearchLimitsAndMisuse)
{
    // A triangle plus an isolated vertex at (5, 0, 0).
    std::unique_ptr<Mesh> m(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}}, {{0, 1, 2}}));
    const KDtree tree(m->vertices);
    const point untouched(-7, -7, -7);

    // The limit is a squared distance. From (0.2,0.2,1) to vertex 0 it is 0.04 + 0.04 + 1 = 1.08,
    // within 2; from (0.2,0.2,2) it is 4.08, beyond 1. When nothing is found the output must keep
    // its previous value.
    const struct {
        const char* name;
        point p;
        float maxDist2;
        int vertex;  // -1: nothing found
        point out;
    } cases[] = {
        {"inside the search distance", {0.2f, 0.2f, 1}, 2, 0, {0.2f, 0.2f, 0}},
        {"outside the search distance", {0.2f, 0.2f, 2}, 1, -1, untouched},
        {"0 searches everywhere", {0.2f, 0.2f, 2}, 0, 0, {0.2f, 0.2f, 0}},
        {"isolated vertex answers itself", {5, 1, 0}, 0, 3, {5, 0, 0}},
        {"undefined point", {std::nanf(""), 0, 0}, 0, -1, untouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        point out = untouched;
        const point* v = closestPointOnMesh(m.get(), &tree, c.p, out, c.maxDist2);
        EXPECT_EQ(v, c.vertex < 0 ? nullptr : &m->vertices[size_t(c.vertex)]);
        expectNear(out, c.out, 1e-6f);
        point out2 = untouched;
        EXPECT_EQ(closestPointOnMeshFound(m.get(), &tree, c.p, out2, c.maxDist2), c.vertex >= 0);
        // The starts are none, two valid vertices and an index past the four vertices.
        for (int hint : {-1, 0, 3, 99}) {  // any start gives the same answer
            point out3 = untouched;
            int h = hint;
            EXPECT_EQ(closestPointOnMesh(m.get(), &tree, c.p, out3, c.maxDist2, h), v);
            // A failed search resets the hint to -1, even if it came in as a valid vertex.
            EXPECT_EQ(h, c.vertex);
            expectNear(out3, c.out, 1e-6f);
        }
    }

    // A point cloud answers with its vertices; a tree over other points, or
    // missing arguments, give nothing.
    std::unique_ptr<Mesh> cloud(testmesh::make({{0, 0, 0}, {1, 0, 0}}, {}));
    const KDtree cloudTree(cloud->vertices);
    point out = untouched;
    // Vertex 1 is at squared distance 0.01 + 1 = 1.01, inside the limit of 4 and nearer than
    // vertex 0 at 1.81.
    EXPECT_EQ(closestPointOnMesh(cloud.get(), &cloudTree, point(0.9f, 1, 0), out, 4), &cloud->vertices[1]);
    expectNear(out, point(1, 0, 0), 0);
    // The previous query wrote to the output, so it is reset before the three failing calls, which
    // are checked together at the end.
    out = untouched;
    EXPECT_EQ(closestPointOnMesh(m.get(), &cloudTree, point(0.9f, 1, 0), out, 4), nullptr);
    EXPECT_EQ(closestPointOnMesh(nullptr, &tree, point(0, 0, 0), out, 0), nullptr);
    EXPECT_EQ(closestPointOnMesh(m.get(), nullptr, point(0, 0, 0), out, 0), nullptr);
    expectNear(out, untouched, 0);
}

TEST(ClosestPoint, MirrorMeshOnPlane)
{
    std::unique_ptr<Mesh> t(testmesh::tetrahedron());
    // Normals must exist before mirroring, since the loop below reads them from both meshes.
    t->need_normals();
    const double volume = signedVolume(t.get());
    ASSERT_GT(volume, 0);

    // This has length 3, so it needs normalizing; the reflection formula below holds only for a
    // unit normal. The tilted plane, placed off the origin, involves all three axes and the
    // plane's offset.
    point n(1, 2, -2);
    normalize(n);
    const point q(0.3f, -0.1f, 0.4f);
    std::unique_ptr<Mesh> m(mirrorMeshOnPlane(t.get(), q, n));
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->vertices.size(), t->vertices.size());
    for (size_t i = 0; i < t->vertices.size(); ++i) {
        const point& a = t->vertices[i];
        const point& b = m->vertices[i];
        EXPECT_NEAR(dot((a + b) * 0.5f - q, n), 0.0f, 1e-6f);  // midpoint on the plane
        EXPECT_NEAR(len(cross(b - a, n)), 0.0f, 1e-6f);         // moved along the normal
        const point& na = t->normals[i];
        const point& nb = m->normals[i];
        // A normal is a direction, so its reflection leaves out q, unlike that of a vertex.
        expectNear(nb, na - n * (2 * dot(na, n)), 1e-6f);
    }
    // Faces reversed: the image is still a closed mesh facing outwards.
    EXPECT_NEAR(signedVolume(m.get()), volume, 1e-6);
    // Reflection alone negates the signed volume; reversing each face restores the sign. Either of
    // two starting corners is accepted for the reversed order.
    for (size_t f = 0; f < t->faces.size(); ++f) {
        const Mesh::Face &a = t->faces[f], &b = m->faces[f];
        EXPECT_TRUE(b == Mesh::Face(a[2], a[1], a[0]) || b == Mesh::Face(a[0], a[2], a[1]));
    }
    EXPECT_EQ(signedVolume(t.get()), volume);  // the source is untouched

    std::unique_ptr<Mesh> cloud(testmesh::make({{1, 2, 3}}, {}));
    std::unique_ptr<Mesh> image(mirrorMeshOnPlane(cloud.get(), point(0, 0, 0), point(0, 0, 1)));
    EXPECT_EQ(image->vertices, (std::vector<point>{{1, 2, -3}}));
    EXPECT_TRUE(image->faces.empty());
    EXPECT_EQ(mirrorMeshOnPlane(nullptr, q, n), nullptr);
}
