// Signed distance to a mesh: the features of one triangle, distances and signs
// against brute force on closed meshes (sphere, rotated cube), meshes with
// sliver and zero-area faces, unusable meshes and points, and concurrent queries.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "ReferenceGeometry.h"
#include "TestMeshes.h"
#include "meshDistance.h"

using namespace meshkernel;

namespace {

const float kInfinity = std::numeric_limits<float>::infinity();

// Rotation about a generic axis followed by a translation, and its inverse.
struct Placement {
    float r[3][3];
    point t;
    Placement()
    {
        const double ax = 0.3, ay = -0.7, az = 1.1;  // Euler angles
        const double cx = std::cos(ax), sx = std::sin(ax), cy = std::cos(ay), sy = std::sin(ay);
        const double cz = std::cos(az), sz = std::sin(az);
        const double m[3][3] = {{cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
                                {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
                                {-sy, cy * sx, cy * cx}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r[i][j] = float(m[i][j]);
        t = point(0.4f, -1.3f, 2.2f);
    }
    point apply(const point& p) const
    {
        point q;
        for (int i = 0; i < 3; ++i) q[i] = r[i][0] * p[0] + r[i][1] * p[1] + r[i][2] * p[2] + t[i];
        return q;
    }
    point unapply(const point& p) const
    {
        const point d = p - t;
        point q;
        for (int i = 0; i < 3; ++i) q[i] = r[0][i] * d[0] + r[1][i] * d[1] + r[2][i] * d[2];
        return q;
    }
};

// Checks distance, nearest point and sign of every query against brute force;
// `inside` tells the expected side (+1 outside, -1 inside, 0 unknown: skipped).
template <class Side>
void expectMatchesBruteForce(const Mesh* m, const std::vector<point>& pts, Side inside)
{
    const meshDistance md(m);
    int signsChecked = 0;
    for (const point& p : pts) {
        const double ref = refgeo::distanceToMesh(m, p);
        point q;
        const float sd = md.getSignedDistanceFromTo(p, q);
        const float ud = md.getUnsignedDistanceFrom(p);
        ASSERT_NEAR(ud, ref, 2e-6 * (1.0 + ref)) << p[0] << " " << p[1] << " " << p[2];
        EXPECT_EQ(std::fabs(sd), ud);
        EXPECT_EQ(md.getSignedDistanceFrom(p), sd);
        EXPECT_NEAR(dist(p, q), ud, 2e-6 * (1.0 + ref));
        EXPECT_NEAR(refgeo::distanceToMesh(m, q), 0.0, 2e-6);  // the nearest point lies on the surface
        const int side = inside(p);
        if (side != 0) {
            ++signsChecked;
            EXPECT_EQ(sd > 0 ? 1 : -1, side) << p[0] << " " << p[1] << " " << p[2] << " d " << sd;
        }
    }
    EXPECT_GT(signsChecked, int(pts.size()) / 2);
}

// Outward orientation of a closed mesh's faces relative to a point inside it.
void orientOutward(Mesh* m, const point& inside)
{
    for (Mesh::Face& f : m->faces) {
        const point &a = m->vertices[size_t(f[0])], &b = m->vertices[size_t(f[1])], &c = m->vertices[size_t(f[2])];
        if (dot(cross(b - a, c - a), (a + b + c) / 3.0f - inside) < 0) std::swap(f[1], f[2]);
    }
}

}  // namespace

TEST(MeshDistance, NearestFeatureOfOneTriangle)
{
    std::unique_ptr<Mesh> m(testmesh::triangle());
    const meshDistance md(m.get());
    const struct {
        const char* name;
        point p, nearest;
        float distance;  // signed
    } cases[] = {
        {"beyond corner a", {-1, -1, 0.5f}, {0, 0, 0}, 1.5f},
        {"beyond corner b", {2, -0.5f, 0}, {1, 0, 0}, std::sqrt(1.25f)},
        {"beyond corner c", {-0.5f, 2, 0}, {0, 1, 0}, std::sqrt(1.25f)},
        {"beside edge ab", {0.5f, -1, 1}, {0.5f, 0, 0}, std::sqrt(2.0f)},
        {"beside edge bc, below", {1, 1, -1}, {0.5f, 0.5f, 0}, -std::sqrt(1.5f)},
        {"beside edge ac", {-1, 0.5f, 0}, {0, 0.5f, 0}, 1},
        {"above the inside", {0.25f, 0.25f, 1}, {0.25f, 0.25f, 0}, 1},
        {"below the inside", {0.25f, 0.25f, -1}, {0.25f, 0.25f, 0}, -1},
        {"corner a wins over edge ab", {0, -1, 0}, {0, 0, 0}, 1},
        {"corner b wins over edge ab", {1, -1, 0}, {1, 0, 0}, 1},
        {"exactly above edge ab", {0.5f, 0, 1}, {0.5f, 0, 0}, 1},
        {"on edge bc", {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, 0},
        {"on the face", {0.2f, 0.3f, 0}, {0.2f, 0.3f, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        point q(9, 9, 9);
        const float d = md.getSignedDistanceFromTo(c.p, q);
        EXPECT_NEAR(d, c.distance, 1e-6f);
        EXPECT_FALSE(std::signbit(d) && c.distance == 0) << "a point on the surface is +0";
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(q[k], c.nearest[k], 1e-6f);
        EXPECT_NEAR(md.getUnsignedDistanceFrom(c.p), std::fabs(c.distance), 1e-6f);
    }
}

TEST(MeshDistance, ClosedMeshesAgainstBruteForce)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1, 1);

    // UV sphere of radius 1: the inscribed polyhedron lies between radius 0.97
    // and 1, so points farther out are outside and points nearer in are inside.
    {
        std::unique_ptr<Mesh> s(testmesh::sphere(1.0f, 32, 16));
        std::vector<point> pts;
        while (pts.size() < 1500) {
            const point p(u(rng) * 1.6f, u(rng) * 1.6f, u(rng) * 1.6f);
            if (len(p) < 1.6f) pts.push_back(p);
        }
        for (int i = 0; i < 500; ++i) {  // close to the surface
            point dir(u(rng), u(rng), u(rng));
            normalize(dir);
            pts.push_back(dir * (1.0f + 0.05f * u(rng)));
        }
        expectMatchesBruteForce(s.get(), pts, [](const point& p) {
            const float r = len(p);
            return r > 1.0001f ? 1 : (r < 0.95f ? -1 : 0);
        });
    }

    // Unit cube turned and moved to a generic placement: many points near its
    // edges and corners, where the edge and corner pseudo-normals decide.
    {
        const Placement pl;
        std::unique_ptr<Mesh> c(testmesh::cube());
        for (point& v : c->vertices) v = pl.apply(v);
        std::vector<point> pts;
        for (int i = 0; i < 2000; ++i) pts.push_back(pl.apply(point(u(rng), u(rng), u(rng)) + point(0.5f, 0.5f, 0.5f)));
        expectMatchesBruteForce(c.get(), pts, [&](const point& p) {
            const point l = pl.unapply(p);
            bool in = true, out = false;
            for (int k = 0; k < 3; ++k) {
                in = in && l[k] > 1e-4f && l[k] < 1 - 1e-4f;
                out = out || l[k] < -1e-4f || l[k] > 1 + 1e-4f;
            }
            return in ? -1 : (out ? 1 : 0);
        });
    }
}

TEST(MeshDistance, SliverAndZeroAreaFacesKeepSignsRight)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-0.5f, 1.5f);

    // A wedge whose bottom fan from D = (0,0,0) holds a needle D, A, B with an
    // apex angle so thin that the cosine of its unit edges rounds above 1.
    {
        const point A(1, 0.003f, 0), B(1, 0.003f + 1e-6f, 0);
        point ua = A, ub = B;
        normalize(ua);
        normalize(ub);
        ASSERT_GT(dot(ua, ub), 1.0f) << "fixture no longer reaches the rounding case";
        std::unique_ptr<Mesh> w(testmesh::make({{0, 0, 0}, {1, -1, 0}, {1, 1, 0}, {0.3f, 0, 1}, A, B},
                                               {{0, 4, 1}, {0, 5, 4}, {0, 2, 5}, {0, 1, 3}, {0, 3, 2},
                                                {1, 4, 3}, {4, 5, 3}, {5, 2, 3}}));
        orientOutward(w.get(), point(0.5f, 0, 0.2f));
        const meshDistance md(w.get());
        const struct {
            point p;
            int side;
        } cases[] = {{{-0.5f, 0, 0}, 1}, {{-0.3f, 0.01f, -0.2f}, 1}, {{-0.1f, 0, 0.3f}, 1}, {{0.5f, 0, 0.2f}, -1}};
        for (const auto& c : cases) {
            const float d = md.getSignedDistanceFrom(c.p);
            EXPECT_TRUE(std::isfinite(d));
            EXPECT_EQ(d > 0 ? 1 : -1, c.side) << c.p[0] << " " << c.p[1] << " " << c.p[2];
        }
    }

    // The unit cube with its edge x = y = 0 split at E = (0, 0, 0.5), the
    // T-junction closed by the zero-area face (0, 4, E), and a face naming
    // vertex 3 twice. Neither may tilt the normals of the real faces around.
    {
        std::unique_ptr<Mesh> c(testmesh::cube());
        c->vertices.push_back(point(0, 0, 0.5f));  // E = 8
        c->faces[8] = Mesh::Face(8, 4, 7);
        c->faces[9] = Mesh::Face(8, 7, 3);
        c->faces.push_back(Mesh::Face(8, 3, 0));
        c->faces.push_back(Mesh::Face(0, 4, 8));  // zero area
        c->faces.push_back(Mesh::Face(3, 3, 7));  // repeated corner
        const struct {
            point p;
            int side;
        } cases[] = {
            {{-0.3f, -0.01f, 0.5f}, 1}, {{-0.3f, -0.1f, 0.4f}, 1}, {{-0.05f, -0.3f, 0.6f}, 1},
            {{-0.3f, 1.05f, -0.05f}, 1}, {{-0.1f, 1.1f, -0.1f}, 1}, {{0.1f, 0.1f, 0.5f}, -1},
            {{0.05f, 0.9f, 0.05f}, -1},
        };
        const meshDistance md(c.get());
        for (const auto& cs : cases) {
            const float d = md.getSignedDistanceFrom(cs.p);
            EXPECT_TRUE(std::isfinite(d));
            EXPECT_EQ(d > 0 ? 1 : -1, cs.side) << cs.p[0] << " " << cs.p[1] << " " << cs.p[2];
        }
        std::vector<point> pts;
        for (int i = 0; i < 2000; ++i) pts.push_back(point(u(rng), u(rng), u(rng)));
        expectMatchesBruteForce(c.get(), pts, [](const point& p) {
            bool in = true, out = false;
            for (int k = 0; k < 3; ++k) {
                in = in && p[k] > 1e-4f && p[k] < 1 - 1e-4f;
                out = out || p[k] < -1e-4f || p[k] > 1 + 1e-4f;
            }
            return in ? -1 : (out ? 1 : 0);
        });
    }
}

TEST(MeshDistance, UnusableMeshesAndPoints)
{
    const point p(0.2f, 0.3f, 1.0f);
    std::unique_ptr<Mesh> empty(new Mesh);
    std::unique_ptr<Mesh> cloud(testmesh::make({{0, 0, 0}, {1, 0, 0}}, {}));
    std::unique_ptr<Mesh> broken(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 3}, {-1, 0, 1}}));
    for (const Mesh* m : {static_cast<const Mesh*>(nullptr), static_cast<const Mesh*>(empty.get()),
                          static_cast<const Mesh*>(cloud.get()), static_cast<const Mesh*>(broken.get())}) {
        const meshDistance md(m);
        point q(5, 5, 5);
        EXPECT_EQ(md.getSignedDistanceFromTo(p, q), kInfinity);
        EXPECT_EQ(q, point(0, 0, 0));
        EXPECT_EQ(md.getSignedDistanceFrom(p), kInfinity);
        EXPECT_EQ(md.getUnsignedDistanceFrom(p), kInfinity);
    }

    // Faces naming missing vertices or undefined positions are skipped; the
    // valid one answers.
    broken->vertices.push_back(point(std::nanf(""), 0, 0));
    broken->vertices.push_back(point(0, kInfinity, 0));
    broken->faces.push_back(Mesh::Face(0, 1, 3));
    broken->faces.push_back(Mesh::Face(4, 1, 2));
    broken->faces.push_back(Mesh::Face(0, 1, 2));
    const meshDistance md(broken.get());
    EXPECT_NEAR(md.getSignedDistanceFrom(p), 1.0f, 1e-6f);

    // Points that are not finite find no nearest face.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const point& bad : {point(nan, 0, 0), point(0, kInfinity, 0), point(-kInfinity, kInfinity, 0)}) {
        point q(5, 5, 5);
        EXPECT_EQ(md.getSignedDistanceFromTo(bad, q), kInfinity);
        EXPECT_EQ(md.getUnsignedDistanceFrom(bad), kInfinity);
    }

    // A face with two coincident corners is a segment: its distance is that of
    // the segment, not infinity.
    std::unique_ptr<Mesh> seg(testmesh::make({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {{0, 1, 2}}));
    const meshDistance ms(seg.get());
    const struct {
        point p;
        float distance;
    } onSegment[] = {{{0.5f, 1, 0}, 1}, {{0.25f, 0, -2}, 2}, {{2, 0, 0}, 1}, {{-1, 0, 0}, 1}};
    for (const auto& c : onSegment) {
        point q;
        const float d = ms.getSignedDistanceFromTo(c.p, q);
        EXPECT_NEAR(std::fabs(d), c.distance, 1e-6f);
        EXPECT_NEAR(dist(q, c.p), c.distance, 1e-6f);
    }
}

TEST(MeshDistance, ConcurrentQueriesEqualSerialOnes)
{
    std::unique_ptr<Mesh> s(testmesh::sphere(3.0f, 64, 32));
    const meshDistance md(s.get());
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-4, 4);
    std::vector<point> pts(20000);
    for (point& p : pts) p = point(u(rng), u(rng), u(rng));
    std::vector<float> serial(pts.size()), parallel(pts.size());
    std::vector<point> nearSerial(pts.size()), nearParallel(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) serial[i] = md.getSignedDistanceFromTo(pts[i], nearSerial[i]);
#pragma omp parallel for schedule(dynamic, 64)
    for (int i = 0; i < int(pts.size()); ++i)
        parallel[size_t(i)] = md.getSignedDistanceFromTo(pts[size_t(i)], nearParallel[size_t(i)]);
    EXPECT_EQ(serial, parallel);
    EXPECT_EQ(nearSerial, nearParallel);

    // A second structure over the same mesh (built again, possibly by another
    // thread split) answers the same.
    const meshDistance again(s.get());
    for (size_t i = 0; i < pts.size(); i += 97) EXPECT_EQ(again.getSignedDistanceFrom(pts[i]), serial[i]);

    // A mesh large enough for the build to split among threads, built on one
    // thread and on all: the same distances and nearest faces.
    std::unique_ptr<Mesh> big(testmesh::sphere(3.0f, 256, 128));
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    const meshDistance oneThread(big.get());
    omp_set_num_threads(std::max(threads, 4));
    const meshDistance allThreads(big.get());
    omp_set_num_threads(threads);
    int differ = 0;
    for (size_t i = 0; i < pts.size(); i += 7) {
        int a = -1, b = -1;
        differ += oneThread.getSignedDistanceFrom(pts[i], a) != allThreads.getSignedDistanceFrom(pts[i], b) || a != b;
    }
    EXPECT_EQ(differ, 0);
}

// A hint (the answer for a neighbouring point, a far face, or a number that is
// no face) only shortens the search: distance and nearest face are those of the
// plain search, also where several faces are equally near (outside the corners
// and along the edges of a cube, where the order of the search decides).
TEST(MeshDistance, HintedQueriesEqualPlainOnes)
{
    std::unique_ptr<Mesh> sphere(testmesh::sphere(3.0f, 64, 32));
    std::unique_ptr<Mesh> cube(testmesh::cube());
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1, 1);
    for (const Mesh* m : {sphere.get(), cube.get()}) {
        const meshDistance md(m);
        const float reach = m == cube.get() ? 2.0f : 4.5f;
        std::vector<point> pts;
        point walk(0, 0, 0);
        for (int i = 0; i < 3000; ++i) {  // a random walk: neighbours one after the other
            walk = walk + point(u(rng), u(rng), u(rng)) * 0.05f;
            for (int k = 0; k < 3; ++k) walk[k] = std::clamp(walk[k], -reach, reach);
            pts.push_back(walk);
        }
        for (int c = 0; c < 8; ++c)  // along the cube's diagonals, through its corners
            for (float t : {0.2f, 0.9f, 1.0f, 1.3f, 2.0f})
                pts.push_back(point(0.5f, 0.5f, 0.5f) + point(c & 1 ? t : -t, c & 2 ? t : -t, c & 4 ? t : -t) * 0.5f);
        for (float t : {-0.5f, 0.0f, 0.5f, 1.0f, 1.5f})  // across an edge, equally far from two faces
            pts.push_back(point(t, 1.0f + std::fabs(t - 0.5f), 1.0f + std::fabs(t - 0.5f)));
        const int nf = int(m->faces.size());
        int previous = -1, differ = 0;
        for (size_t i = 0; i < pts.size(); ++i) {
            int plainFace = -1;
            const float plain = md.getSignedDistanceFrom(pts[i], plainFace);
            EXPECT_EQ(plain, md.getSignedDistanceFrom(pts[i]));
            for (int hint : {previous, int(i * 7919) % nf, nf - 1, nf + 5, -3}) {
                int h = hint;
                const float v = md.getSignedDistanceFrom(pts[i], h);
                if (v != plain || h != plainFace) ++differ;
            }
            previous = plainFace;
        }
        EXPECT_EQ(differ, 0) << (m == cube.get() ? "cube" : "sphere");
    }
}
