// Border rings, sphere selections, ray tests through the octree, hidden-vertex
// selection, seeds, flood fills, region counts, radius grows and sewing.
// (The connected-face walk is tested with the cleaner that uses it.)
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "MeshComponents.h"
#include "Octree.h"
#include "TestMeshes.h"
#include "intersectors/ray_mesh_intersectors.h"
#include "selectors.h"

using namespace meshkernel;

namespace {

using MeshPtr = std::unique_ptr<Mesh>;

int gridId(int n, int i, int j)
{
    return j * (n + 1) + i;
}

// Octree over a mesh as its users set it up: bounding sphere, radius / 30.
std::unique_ptr<Octree> makeOctree(Mesh* m)
{
    m->need_bsphere(true);
    auto tree = std::make_unique<Octree>(m, m->bsphere.center, m->bsphere.r, m->bsphere.r / 30.0f);
    tree->build();
    return tree;
}

std::set<int> selected(const Mesh* m)
{
    std::set<int> s;
    for (size_t i = 0; i < m->selectionVertices.size(); ++i)
        if (m->selectionVertices[i]) s.insert(int(i));
    return s;
}

// Number of edges between v and the nearest border vertex of grid(n).
int ringsFromBorder(int n, int v)
{
    const int i = v % (n + 1), j = v / (n + 1);
    return std::min({i, j, n - i, n - j});
}

}  // namespace

// ------------------------------------------------------------------ rings

TEST(BoundaryRings, SelectsTheBorderAndRingsInside)
{
    const int n = 12;
    for (int rings : {0, 1, 2, 3}) {
        MeshPtr m(testmesh::grid(n));
        m->cleanVerticesSelection();
        const int centre = gridId(n, 6, 6);
        m->selectionVertices[size_t(centre)] = true;  // bits set before stay
        selectBoundaryRings(m.get(), rings);
        EXPECT_TRUE(m->flags.empty());
        for (int v = 0; v < int(m->vertices.size()); ++v)
            EXPECT_EQ(m->selectionVertices[size_t(v)], v == centre || ringsFromBorder(n, v) <= rings)
                << "rings " << rings << ", vertex " << v;
    }

    MeshPtr closed(testmesh::sphere(1.0f, 12, 8));
    closed->removeVerticesSelection();
    selectBoundaryRings(closed.get(), 3);
    EXPECT_EQ(closed->selectionVertices.size(), closed->vertices.size());
    EXPECT_TRUE(selected(closed.get()).empty());
    EXPECT_TRUE(closed->flags.empty());
}

TEST(BoundaryRings, GrowthFromOneMarkedVertex)
{
    MeshPtr m(testmesh::sphere(1.0f, 12, 8));
    const int v = 20;
    m->flags.assign(m->vertices.size(), 0u);
    m->flags[size_t(v)] = 1;
    m->cleanVerticesSelection();
    growSelectionRings(m.get(), 1);
    std::set<int> expected(m->neighbors[size_t(v)].begin(), m->neighbors[size_t(v)].end());
    expected.insert(v);
    EXPECT_EQ(selected(m.get()), expected);

    // A huge ring count ends once the marks stop spreading: everything is reached.
    m->flags.assign(m->vertices.size(), 0u);
    m->flags[size_t(v)] = 1;
    growSelectionRings(m.get(), 0xffffffffu);
    EXPECT_EQ(selected(m.get()).size(), m->vertices.size());

    // Marks that do not cover the vertices are left alone.
    m->flags.assign(3, 1u);
    m->cleanVerticesSelection();
    growSelectionRings(m.get(), 2);
    EXPECT_TRUE(selected(m.get()).empty());
}

// ------------------------------------------------------------------ spheres

TEST(PointsAround, SelectionBecomesTheVerticesInsideTheSpheres)
{
    const int n = 10;
    MeshPtr m(testmesh::grid(n));
    auto inside = [&](const std::vector<vec4>& spheres) {
        std::set<int> s;
        for (int v = 0; v < int(m->vertices.size()); ++v)
            for (const vec4& c : spheres)
                if (c[3] > 0 && dist2(m->vertices[size_t(v)], point(c[0], c[1], c[2])) < c[3] * c[3]) s.insert(v);
        return s;
    };
    const std::vector<std::vector<vec4>> cases = {
        {},
        {vec4(2, 2, 0, 1.5f)},
        {vec4(2, 2, 0, 1.5f), vec4(7.2f, 6.9f, 0.5f, 2.2f)},
        {vec4(5, 5, 0, 0.0f)},   // no radius: holds nothing (not everything)
        {vec4(5, 5, 0, -3.0f)},
    };
    for (const auto& spheres : cases) {
        m->cleanVerticesSelection();
        m->selectionVertices[0] = true;  // replaced, not added to
        selectPointsAround(m.get(), spheres);
        EXPECT_EQ(selected(m.get()), inside(spheres)) << spheres.size() << " spheres";
        EXPECT_TRUE(m->flags.empty());
    }
}

// ------------------------------------------------------------------ rays

TEST(RayTests, HitsAgainstAConvexMesh)
{
    MeshPtr m(testmesh::sphere(1.0f, 24, 12));
    m->need_normals();
    auto octree = makeOctree(m.get());
    const int v = 100;
    const point p = m->vertices[size_t(v)], n = m->normals[size_t(v)];

    // Along the outward normal nothing lies ahead; its own faces meet it at t ~ 0.
    EXPECT_FALSE(rayHitsMesh(m.get(), octree.get(), n, p));
    // Inward the ray crosses the sphere.
    EXPECT_TRUE(rayHitsMesh(m.get(), octree.get(), -n, p));
    // From outside toward the sphere / away from it.
    EXPECT_TRUE(rayHitsMesh(m.get(), octree.get(), point(-1, 0, 0), point(3, 0.1f, 0.2f)));
    EXPECT_FALSE(rayHitsMesh(m.get(), octree.get(), point(1, 0, 0), point(3, 0.1f, 0.2f)));

    struct Case {
        point dir, normal;
        bool hit;
    } front[] = {
        {point(-1, 0, 0), point(-1, 0, 0), true},    // normal along the ray
        {point(-1, 0, 0), point(0, 1, 0), false},    // perpendicular: no ray test
        {point(-1, 0, 0), point(1, 0, 0), false},    // against the ray
        {point(1, 0, 0), point(1, 0, 0), false},     // along, but nothing ahead
    };
    for (const Case& c : front)
        EXPECT_EQ(rayHitsMeshFromFront(m.get(), octree.get(), c.dir, point(3, 0.1f, 0.2f), c.normal), c.hit);

    // Distances count in lengths of the direction: from inside, the only hit lies
    // at t = 1.49 / 40, below the front test's 0.05 but above 0.00005.
    const point inside(-0.5f, 0.05f, 0.07f);
    EXPECT_TRUE(rayHitsMesh(m.get(), octree.get(), point(40, 0, 0), inside));
    EXPECT_FALSE(rayHitsMeshFromFront(m.get(), octree.get(), point(40, 0, 0), inside, point(1, 0, 0)));
    EXPECT_TRUE(rayHitsMeshFromFront(m.get(), octree.get(), point(1, 0, 0), inside, point(1, 0, 0)));
    EXPECT_FALSE(rayHitsMesh(m.get(), nullptr, -n, p));
}

TEST(RayTests, OccludedVerticesFacingAnotherBody)
{
    // Convex: nothing hidden, in any direction.
    MeshPtr ball(testmesh::sphere(1.0f, 24, 12));
    ball->need_normals();
    auto ballTree = makeOctree(ball.get());
    for (const point d : {point(1, 0, 0), point(0.3f, -0.5f, 0.8f)}) {
        EXPECT_FALSE(selectOccludedAlongDirection(ball.get(), ballTree.get(), d));
        EXPECT_TRUE(selected(ball.get()).empty());
    }

    // Two balls on the x axis: each hides the other's facing side.
    MeshPtr m(testmesh::sphere(1.0f, 24, 12));
    MeshPtr other(testmesh::sphere(1.0f, 24, 12));
    for (point& p : other->vertices) p[0] += 4.0f;
    const int half = int(m->vertices.size());
    catMeshes(m.get(), other.get(), false);
    m->need_normals();
    auto tree = makeOctree(m.get());
    m->selectionVertices.assign(m->vertices.size(), true);  // cleared first
    ASSERT_TRUE(selectOccludedAlongDirection(m.get(), tree.get(), point(1, 0, 0)));
    for (int v = 0; v < int(m->vertices.size()); ++v) {
        const point p = m->vertices[size_t(v)];
        const float offAxis = std::sqrt(p[1] * p[1] + p[2] * p[2]);
        const bool facing = v < half ? m->normals[size_t(v)][0] > 0.0f : m->normals[size_t(v)][0] < 0.0f;
        if (offAxis > 1.0f || !facing) {
            EXPECT_FALSE(m->selectionVertices[size_t(v)]) << v;
        }
        if (offAxis < 0.8f && facing) {
            EXPECT_TRUE(m->selectionVertices[size_t(v)]) << v;
        }
    }
    for (size_t f = 0; f < m->faces.size(); ++f) {
        const Mesh::Face& c = m->faces[f];
        EXPECT_EQ(m->selectionFaces[f], m->selectionVertices[size_t(c[0])] && m->selectionVertices[size_t(c[1])] &&
                                            m->selectionVertices[size_t(c[2])]);
    }

    // Without normals nothing can be tested.
    m->normals.clear();
    EXPECT_FALSE(selectOccludedAlongDirection(m.get(), tree.get(), point(1, 0, 0)));
    EXPECT_TRUE(selected(m.get()).empty());
}

// ------------------------------------------------------------------ marks

// Whether any face without `skip` as a corner meets the ray beyond `threshold`,
// by a scan of every face.
bool scanHits(const Mesh* m, const point& o, const point& d, double threshold, int skip = -1)
{
    for (const Mesh::Face& f : m->faces) {
        if (f[0] == skip || f[1] == skip || f[2] == skip) continue;
        double t, u, v;
        if (rayTriangleIntersect(o, d, m->vertices[size_t(f[0])], m->vertices[size_t(f[1])],
                                 m->vertices[size_t(f[2])], t, u, v) &&
            t > threshold)
            return true;
    }
    return false;
}

TEST(RayTests, AgreeWithAScanOfEveryFace)
{
    // Scene 1: a scan-density height field (edges about 0.2 mm, corners
    // jittered) under the usual bounding-sphere octree. Rays aim at faces whose
    // centroid lies in a cube holding none of their corners (no crossed cube
    // files them), at random faces, and from below the surface.
    MeshPtr field(testmesh::grid(100));
    {
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
        for (point& v : field->vertices) {
            const float x = (v[0] + jitter(rng)) * 0.2f, y = (v[1] + jitter(rng)) * 0.2f;
            v = point(x, y, 1.5f * std::sin(x * 0.4f) * std::cos(y * 0.3f));
        }
    }
    auto fieldTree = makeOctree(field.get());
    std::vector<std::pair<point, point>> fieldRays;
    {
        const float cube = 2.0f * fieldTree->halfSize / 32.0f;
        auto cell = [&](const point& p) {
            const point q = (p - fieldTree->boxCenter) / cube;
            return std::array<int, 3>{int(std::floor(q[0])), int(std::floor(q[1])), int(std::floor(q[2]))};
        };
        std::mt19937 rng(6);
        std::uniform_real_distribution<float> tilt(-0.6f, 0.6f);
        std::uniform_int_distribution<int> anyFace(0, int(field->faces.size()) - 1);
        for (size_t f = 0; f < field->faces.size() && fieldRays.size() < 600; ++f) {
            const Mesh::Face& fc = field->faces[f];
            const point c = field->centroid(int(f));
            const auto cc = cell(c);
            if (cc == cell(field->vertices[size_t(fc[0])]) || cc == cell(field->vertices[size_t(fc[1])]) ||
                cc == cell(field->vertices[size_t(fc[2])]))
                continue;
            const point o = c + point(tilt(rng), tilt(rng), 1.0f) * 5.0f;
            fieldRays.push_back({o, c - o});
        }
        ASSERT_GT(fieldRays.size(), 50u);
        for (int i = 0; i < 300; ++i) {
            const point c = field->centroid(anyFace(rng));
            const point o = c + point(tilt(rng), tilt(rng), (i % 2) ? -1.0f : 1.0f) * 3.0f;
            fieldRays.push_back({o, (c - o) * 0.5f});
        }
    }

    // Scene 2: a floor and a wall with their corners on whole millimetres, under
    // an octree whose cubes meet on every whole x, y and z. The rays run inside
    // those planes: up through the floor at whole x (or y, or both), and
    // sideways onto the wall at whole z.
    MeshPtr plates(testmesh::grid(10));
    for (point& p : plates->vertices) p = point(p[0] - 5.0f, p[1] - 5.0f, 2.0f);
    {
        MeshPtr wall(testmesh::grid(10));
        for (point& p : wall->vertices) p = point(3.0f, p[0] - 5.0f, p[1] - 5.0f);
        catMeshes(plates.get(), wall.get(), false);
    }
    auto plateTree = std::make_unique<Octree>(plates.get(), point(0, 0, 0), 16.0f, 0.5f);
    plateTree->build();
    std::vector<std::pair<point, point>> plateRays;
    for (int i = -4; i <= 4; ++i)
        for (int j = -4; j <= 4; ++j) {
            plateRays.push_back({point(float(i), j + 0.37f, -3.0f), point(0, 0, 1)});
            plateRays.push_back({point(i + 0.41f, float(j), -3.0f), point(0, 0, 1)});
            plateRays.push_back({point(float(i), float(j), 6.0f), point(0, 0, -2)});
            plateRays.push_back({point(-7.0f, j + 0.29f, float(i)), point(1, 0, 0)});
            plateRays.push_back({point(-7.0f, float(j), float(i)), point(1, 0.01f, 0)});
        }

    struct Scene {
        const char* name;
        Mesh* mesh;
        Octree* tree;
        const std::vector<std::pair<point, point>>* rays;
    } scenes[] = {{"scan-density height field", field.get(), fieldTree.get(), &fieldRays},
                  {"rays in the planes where cubes meet", plates.get(), plateTree.get(), &plateRays}};
    for (const Scene& sc : scenes) {
        SCOPED_TRACE(sc.name);
        int hits = 0;
        for (size_t i = 0; i < sc.rays->size(); ++i) {
            const auto& [o, d] = (*sc.rays)[i];
            const bool near = scanHits(sc.mesh, o, d, 0.00005), far = scanHits(sc.mesh, o, d, 0.05);
            hits += near;
            ASSERT_EQ(rayHitsMesh(sc.mesh, sc.tree, d, o), near) << "ray " << i;
            ASSERT_EQ(rayHitsMeshFromFront(sc.mesh, sc.tree, d, o, d), far) << "ray " << i;
        }
        EXPECT_GT(hits, int(sc.rays->size()) / 2);
    }

    // Hidden vertices: the plates' vertices look along z and x exactly in the
    // cubes' planes.
    for (const Scene& sc : scenes)
        for (const point dir : {point(0, 0, 1), point(1, 0, 0), point(0.3f, -0.2f, 1.0f)}) {
            SCOPED_TRACE(sc.name);
            Mesh* m = sc.mesh;
            m->normals.assign(m->vertices.size(), point(0, 0, 0));
            // Normals that face both ways along each test direction, by vertex.
            for (size_t v = 0; v < m->vertices.size(); ++v) {
                const float sgn = (v % 3 == 0) ? -1.0f : 1.0f;
                m->normals[v] = (dir + point(0.05f * float(v % 7), 0.03f, 0.0f)) * sgn;
            }
            selectOccludedAlongDirection(m, sc.tree, dir);
            int hidden = 0;
            // Every plate vertex; a sample of the height field's.
            const size_t stride = m->vertices.size() > 1000 ? 37 : 1;
            for (size_t v = 0; v < m->vertices.size(); v += stride) {
                const float along = dot(m->normals[v], dir);
                bool want = false;
                if (along < 0.0f) want = scanHits(m, m->vertices[v], -dir, 0.0, int(v));
                if (along > 0.0f) want = scanHits(m, m->vertices[v], dir, 0.0, int(v));
                hidden += want;
                ASSERT_EQ(bool(m->selectionVertices[v]), want) << "vertex " << v;
            }
            if (sc.mesh == plates.get() && dir == point(0, 0, 1)) {
                EXPECT_GT(hidden, 0);
            }
        }
}

TEST(Marks, SeedBesideAnEdge)
{
    const int n = 8;
    MeshPtr m(testmesh::grid(n));
    m->normals.assign(m->vertices.size(), point(0, 0, 1));
    const int a = gridId(n, 4, 4), b = gridId(n, 5, 4);
    m->flags.assign(m->vertices.size(), 0u);
    m->need_neighbors();

    // Left of a -> b seen from +z is y > 4.
    const int seed = pickSeedBesideEdge(m.get(), a, b);
    EXPECT_GT(m->vertices[size_t(seed)][1], 4.0f);
    const auto& na = m->neighbors[size_t(a)];
    const auto& nb = m->neighbors[size_t(b)];
    EXPECT_TRUE(std::count(na.begin(), na.end(), seed) + std::count(nb.begin(), nb.end(), seed) > 0);
    // Reversed edge: the other side.
    EXPECT_LT(m->vertices[size_t(pickSeedBesideEdge(m.get(), b, a))][1], 4.0f);

    // Only one unmarked candidate on the left.
    std::fill(m->flags.begin(), m->flags.end(), 1u);
    const int only = gridId(n, 4, 5);
    m->flags[size_t(only)] = 0;
    m->flags[size_t(gridId(n, 4, 3))] = 0;  // unmarked, but on the right
    EXPECT_EQ(pickSeedBesideEdge(m.get(), a, b), only);

    m->flags[size_t(only)] = 1;
    EXPECT_EQ(pickSeedBesideEdge(m.get(), a, b), 0);
    m->normals.clear();
    EXPECT_EQ(pickSeedBesideEdge(m.get(), a, b), 0);
}

// A marked column walls a grid into a left and a right part.
TEST(Marks, FloodFillAndRegionCount)
{
    const int n = 6;
    MeshPtr m(testmesh::grid(n));
    auto wall = [&](std::initializer_list<int> columns) {
        m->flags.assign(m->vertices.size(), 0u);
        for (int c : columns)
            for (int j = 0; j <= n; ++j) m->flags[size_t(gridId(n, c, j))] = 1;
    };

    wall({2});
    floodFillMarks(m.get(), gridId(n, 0, 3));
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) EXPECT_EQ(m->flags[size_t(gridId(n, i, j))], i <= 2 ? 1u : 0u) << i << "," << j;

    wall({2, 4});
    EXPECT_EQ(countUnmarkedRegions(m.get()), 3);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const unsigned expected = i < 2 ? 10u : i == 2 || i == 4 ? 1u : i == 3 ? 11u : 12u;
            EXPECT_EQ(m->flags[size_t(gridId(n, i, j))], expected) << i << "," << j;
        }

    // Nothing unmarked: no region.
    std::fill(m->flags.begin(), m->flags.end(), 1u);
    EXPECT_EQ(countUnmarkedRegions(m.get()), 0);
    m->flags.clear();
    EXPECT_EQ(countUnmarkedRegions(m.get()), 0);
    floodFillMarks(m.get(), 0);  // no marks to work on: nothing happens
    EXPECT_TRUE(m->flags.empty());
}

TEST(Marks, FlatRegionStopsAtSharpEdges)
{
    MeshPtr m(testmesh::cube());
    struct Case {
        float limit;
        size_t marked;
    } cases[] = {{0.1f, 2}, {2.0f, 12}, {0.0f, 1}};
    for (const Case& c : cases) {
        m->flags.assign(m->faces.size(), 0u);
        growFlatRegion(m.get(), 4, c.limit);
        EXPECT_EQ(size_t(std::count(m->flags.begin(), m->flags.end(), 1u)), c.marked) << c.limit;
        if (c.marked == 2) {
            EXPECT_EQ(m->flags[4], 1u);
            EXPECT_EQ(m->flags[5], 1u);
        }
    }
}

TEST(Marks, GrowWithinRadius)
{
    const int n = 10;
    MeshPtr m(testmesh::grid(n));
    const int seed = gridId(n, 5, 5);
    for (float r : {0.0f, 1.0f, 2.5f}) {
        const std::vector<int> out = growWithinRadius(m.get(), seed, r);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.front(), seed);
        const std::set<int> got(out.begin(), out.end());
        EXPECT_EQ(got.size(), out.size()) << "a vertex listed twice";
        std::set<int> expected;
        for (int v = 0; v < int(m->vertices.size()); ++v)
            if (dist2(m->vertices[size_t(v)], m->vertices[size_t(seed)]) <= r * r) expected.insert(v);
        EXPECT_EQ(got, expected) << r;
        EXPECT_EQ(m->flags.size(), m->vertices.size());
    }

    // Two strips joined far from the seed: vertices within the radius but only
    // reachable through vertices outside it are not taken.
    MeshPtr u(testmesh::grid(n));
    std::vector<bool> drop(u->faces.size(), false);
    for (size_t f = 0; f < u->faces.size(); ++f) {
        const point c = (u->vertices[size_t(u->faces[f][0])] + u->vertices[size_t(u->faces[f][1])] +
                         u->vertices[size_t(u->faces[f][2])]) / 3.0f;
        drop[f] = c[0] > 4.0f && c[0] < 6.0f && c[1] < 8.0f;  // a slot up the middle
    }
    for (size_t f = u->faces.size(); f-- > 0;)
        if (drop[f]) u->faces.erase(u->faces.begin() + long(f));
    const std::vector<int> side = growWithinRadius(u.get(), gridId(n, 4, 0), 2.5f);
    for (int v : side) EXPECT_LE(v % (n + 1), 4) << "crossed the slot";

    EXPECT_TRUE(growWithinRadius(m.get(), -1, 2.0f).empty());
}

// ------------------------------------------------------------------ sewing

TEST(Sewing, MergesCoincidentVertices)
{
    // Two 3 x 3 grids side by side with duplicated seam vertices, plus a third
    // copy of one seam vertex in a lone triangle.
    MeshPtr m(testmesh::grid(3));
    MeshPtr right(testmesh::grid(3));
    for (point& p : right->vertices) p[0] += 3.0f;
    catMeshes(m.get(), right.get(), false);
    const size_t before = m->vertices.size();  // 32, 4 of them duplicated
    const int base = int(m->vertices.size());
    m->vertices.push_back(point(3, 3, 0));
    m->vertices.push_back(point(4, 5, 0));
    m->vertices.push_back(point(3, 5, 0));
    m->faces.push_back(Mesh::Face(base, base + 1, base + 2));
    m->need_neighbors();

    sewBoundaries(m.get(), 1e-4f);
    EXPECT_EQ(m->vertices.size(), before + 3 - 5);
    EXPECT_TRUE(m->neighbors.empty());
    std::vector<int> comps, sizes;
    find_comps(m.get(), comps, sizes, true);
    EXPECT_EQ(sizes.size(), 1u);
    for (const Mesh::Face& f : m->faces) {
        EXPECT_NE(f[0], f[1]);
        EXPECT_NE(f[1], f[2]);
        EXPECT_NE(f[0], f[2]);
    }

    // Vertices farther apart than the tolerance stay; a negative one does nothing.
    for (float tol : {0.5f, -1.0f}) {
        MeshPtr g(testmesh::grid(3));
        sewBoundaries(g.get(), tol);
        EXPECT_EQ(g->vertices.size(), 16u) << tol;
    }
}
