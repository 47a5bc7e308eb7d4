// Undercut colouring along an insertion direction, pushing vertices onto an
// obstacle, the circle through three points and the local surface distance.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "KDtree.h"
#include "MeshComponents.h"
#include "MeshRemove.h"
#include "TestMeshes.h"
#include "specialtools.h"

using namespace meshkernel;

namespace {

using MeshPtr = std::unique_ptr<Mesh>;

const Color kWhite(1.0f, 1.0f, 1.0f);
const point kMark(0.9f, 0.9f, 0.4f);

void paintWhite(Mesh* m)
{
    m->colors.assign(m->vertices.size(), kWhite);
}

bool marked(const Mesh* m, int v)
{
    return m->colors[size_t(v)] == Color(kMark);
}

}  // namespace

// ------------------------------------------------------------------ undercut map

// A closed ball hides its own lower side from a viewer along +d; an open dome
// seen from above hides nothing.
TEST(Undercuts, BallsAndDomes)
{
    MeshPtr ball(testmesh::sphere(1.0f, 32, 16));
    ball->need_normals();
    // Directions off the sphere's symmetry planes: no ray runs exactly through
    // an edge or a vertex on the far side.
    for (point d : {point(0.13f, 0.21f, 0.97f), point(0.31f, -0.93f, 0.17f), point(-0.6f, 0.05f, -0.8f)}) {
        normalize(d);
        paintWhite(ball.get());
        mapUndercuts(ball.get(), d, kMark);
        for (int v = 0; v < int(ball->vertices.size()); ++v) {
            const float facing = dot(ball->normals[size_t(v)], d);
            if (facing < -0.2f) {
                EXPECT_TRUE(marked(ball.get(), v)) << v;
            } else if (facing > 0.2f) {
                EXPECT_FALSE(marked(ball.get(), v)) << v;
            }
        }
    }

    // Upper half of a sphere (no bottom): every ray upward leaves it.
    MeshPtr dome(testmesh::sphere(1.0f, 32, 16));
    std::vector<bool> below(dome->vertices.size());
    for (size_t v = 0; v < below.size(); ++v) below[v] = dome->vertices[v][2] < -1e-4f;
    std::vector<bool> dropFace(dome->faces.size());
    for (size_t f = 0; f < dome->faces.size(); ++f)
        for (int k = 0; k < 3; ++k) dropFace[f] = dropFace[f] || below[size_t(dome->faces[f][k])];
    for (size_t f = dome->faces.size(); f-- > 0;)
        if (dropFace[f]) dome->faces.erase(dome->faces.begin() + long(f));
    remove_unused_vertices(dome.get());
    paintWhite(dome.get());
    mapUndercuts(dome.get(), point(0, 0, 1), kMark);
    for (int v = 0; v < int(dome->vertices.size()); ++v) EXPECT_FALSE(marked(dome.get(), v)) << v;
}

// A ball floating over a plate: the plate under the ball and the ball's lower
// side are undercuts seen from above; from below, the ball's upper side is.
TEST(Undercuts, OverhangOverAPlate)
{
    MeshPtr m(testmesh::grid(10));  // plate [0, 10]^2, z = 0
    const int plate = int(m->vertices.size());
    MeshPtr ball(testmesh::sphere(2.0f, 24, 12));
    for (point& p : ball->vertices) p = p + point(5.0f, 5.0f, 4.0f);
    catMeshes(m.get(), ball.get(), false);
    const int top = int(m->vertices.size()) - 1, bottom = plate;
    paintWhite(m.get());
    m->colors[size_t(top)] = Color(0.0f, 0.5f, 0.0f);  // kept where nothing is hit

    mapUndercuts(m.get(), point(0, 0, 1), kMark);
    for (int v = 0; v < plate; ++v) {
        const point p = m->vertices[size_t(v)];
        const float r = std::hypot(p[0] - 5.0f, p[1] - 5.0f);
        if (r < 1.5f) {
            EXPECT_TRUE(marked(m.get(), v)) << v;
        } else if (r > 2.1f) {
            EXPECT_EQ(m->colors[size_t(v)], kWhite) << v;
        }
    }
    EXPECT_TRUE(marked(m.get(), bottom));
    EXPECT_EQ(m->colors[size_t(top)], Color(0.0f, 0.5f, 0.0f));

    // From below: the ball's top looks through the ball, its bottom onto the
    // plate; the plate sees nothing underneath.
    paintWhite(m.get());
    mapUndercuts(m.get(), point(0, 0, -1), kMark);
    EXPECT_TRUE(marked(m.get(), top));
    EXPECT_TRUE(marked(m.get(), bottom));
    for (int v = 0; v < plate; ++v) EXPECT_EQ(m->colors[size_t(v)], kWhite) << v;
}

TEST(Undercuts, ColourTableMustCoverTheVertices)
{
    MeshPtr m(testmesh::sphere(1.0f, 16, 8));
    mapUndercuts(m.get(), point(0, 0, 1), kMark);
    EXPECT_TRUE(m->colors.empty());

    m->colors.assign(m->vertices.size() / 2, kWhite);
    mapUndercuts(m.get(), point(0, 0, 1), kMark);
    EXPECT_EQ(m->colors, std::vector<Color>(m->vertices.size() / 2, kWhite));
    mapUndercuts(nullptr, point(0, 0, 1), kMark);
}

// ------------------------------------------------------------------ push onto an obstacle

TEST(FixUndercuts, VerticesMoveSidewaysOntoTheObstacle)
{
    MeshPtr source(testmesh::sphere(1.0f, 12, 6));  // rings at -60, -30, 0, 30, 60 degrees
    source->need_normals();
    MeshPtr obstacle(testmesh::sphere(1.5f, 96, 48));
    const point d(0, 0, 1);

    MeshPtr moved(fixUndercuts(source.get(), obstacle.get(), d));
    ASSERT_TRUE(moved);
    ASSERT_EQ(moved->vertices.size(), source->vertices.size());
    EXPECT_EQ(moved->faces, source->faces);
    for (size_t v = 0; v < source->vertices.size(); ++v) {
        const point before = source->vertices[v], after = moved->vertices[v];
        const float rBefore = std::hypot(before[0], before[1]), rAfter = std::hypot(after[0], after[1]);
        // Along the normal's part across d: the height stays.
        EXPECT_NEAR(after[2], before[2], 1e-3f) << v;
        if (rBefore < 1e-3f) {
            EXPECT_EQ(after, before) << "pole " << v;  // no sideways part: no ray
        } else {
            // Onto the obstacle: x^2 + y^2 + z^2 = 1.5^2.
            EXPECT_NEAR(std::sqrt(rAfter * rAfter + after[2] * after[2]), 1.5f, 0.01f) << v;
        }
    }
    // Normals of the moved shape.
    MeshPtr expected(new Mesh(*moved));
    expected->need_normals(true);
    EXPECT_EQ(moved->normals, expected->normals);

    // An obstacle beyond two lengths of the sideways vector: nothing moves.
    MeshPtr far(testmesh::sphere(4.0f, 48, 24));
    MeshPtr same(fixUndercuts(source.get(), far.get(), d));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->vertices, source->vertices);

    // Without source normals they are computed first.
    MeshPtr bare(testmesh::sphere(1.0f, 12, 6));
    MeshPtr pushed(fixUndercuts(bare.get(), obstacle.get(), d));
    ASSERT_TRUE(pushed);
    EXPECT_NEAR(len(pushed->vertices[size_t(1 + 2 * 12)]), 1.5f, 0.01f);  // an equator vertex

    EXPECT_EQ(fixUndercuts(nullptr, obstacle.get(), d), nullptr);
    EXPECT_EQ(fixUndercuts(source.get(), nullptr, d), nullptr);
}

// ------------------------------------------------------------------ circle

TEST(Circle, ThroughThreePoints)
{
    struct Case {
        double x1, y1, x2, y2, x3, y3;
        bool ok;
        float cx, cy, r;
    } cases[] = {
        {-1, 0, 0, 1, 1, 0, true, 0.0f, 0.0f, 1.0f},
        {-2, 0, 0, 1, 2, 0, true, 0.0f, -1.5f, 2.5f},
        {0, 0, 1, 0, 0, 1, true, 0.5f, 0.5f, 0.70710677f},
        {0, 0, 1, 1, 2, 2, false, 0, 0, 0},    // collinear
        {3, 3, 3, 3, 3, 3, false, 0, 0, 0},    // one point three times
        {0, 0, 1, 0, 0, 0, false, 0, 0, 0},    // two coincide
        {0, 0, 1, 1e-300, 2, 0, false, 0, 0, 0},  // circle too large for a float
    };
    for (const Case& c : cases) {
        float cx = 7, cy = 8, r = 9;
        EXPECT_EQ(circleThroughThreePoints(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, cx, cy, r), c.ok);
        if (c.ok) {
            EXPECT_NEAR(cx, c.cx, 1e-6f);
            EXPECT_NEAR(cy, c.cy, 1e-6f);
            EXPECT_NEAR(r, c.r, 1e-6f);
        } else {
            EXPECT_EQ(cx, 7.0f);
            EXPECT_EQ(cy, 8.0f);
            EXPECT_EQ(r, 9.0f);
        }
    }

    // Random triangles: the three points lie on the circle.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-10.0, 10.0);
    for (int i = 0; i < 100; ++i) {
        const double p[6] = {u(rng), u(rng), u(rng), u(rng), u(rng), u(rng)};
        float cx, cy, r;
        ASSERT_TRUE(circleThroughThreePoints(p[0], p[1], p[2], p[3], p[4], p[5], cx, cy, r));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(std::hypot(p[2 * k] - cx, p[2 * k + 1] - cy), r, 1e-4 * (1 + r));
    }
}

// ------------------------------------------------------------------ distance

TEST(DistanceToMesh, FacesAroundTheNearestVertex)
{
    MeshPtr m(testmesh::grid(4));
    m->vertices.push_back(point(20, 20, 3));  // used by no face
    KDtree tree(m->vertices);

    struct Case {
        point p;
        float maxDist2;
        float expected;
    } cases[] = {
        {point(2, 3, 0), 0.0f, 0.0f},              // on a vertex
        {point(0.3f, 0.6f, 0.5f), 0.0f, 0.5f},      // above a face next to the nearest vertex
        {point(-1, 2, 0), 0.0f, 1.0f},              // beside the border
        {point(20, 20, 4), 0.0f, 1.0f},             // a vertex without faces
        {point(2, 2, 5), 1.0f, -1.0f},              // nothing within the search distance
    };
    for (const Case& c : cases) EXPECT_NEAR(distanceToMesh(m.get(), &tree, c.p, c.maxDist2), c.expected, 1e-6f);

    // A tree over other points does not name this mesh's vertices.
    std::vector<point> copy = m->vertices;
    KDtree other(copy);
    EXPECT_EQ(distanceToMesh(m.get(), &other, point(2, 3, 0), 0.0f), -1.0f);
    EXPECT_EQ(distanceToMesh(m.get(), nullptr, point(2, 3, 0), 0.0f), -1.0f);
}
