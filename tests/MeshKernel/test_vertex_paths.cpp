// Curvature-following vertex paths, loops traced from them, the selection of
// what a loop encloses and the welding of coincident border vertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "MeshComponents.h"
#include "TestMeshes.h"
#include "shared.h"

using namespace meshkernel;

namespace {

using MeshPtr = std::unique_ptr<Mesh>;
constexpr float kFar = std::numeric_limits<float>::max();

bool areNeighbors(Mesh* m, int a, int b)
{
    m->need_neighbors(false);
    const auto& n = m->neighbors[size_t(a)];
    return std::find(n.begin(), n.end(), b) != n.end();
}

// Every two consecutive entries share an edge (and, for a loop, the last and the first).
void expectConnected(Mesh* m, const std::vector<int>& path, bool closed)
{
    for (size_t i = 0; i + 1 < path.size(); ++i)
        EXPECT_TRUE(areNeighbors(m, path[i], path[i + 1])) << "entries " << i << ", " << i + 1;
    if (closed && path.size() > 1) {
        EXPECT_TRUE(areNeighbors(m, path.back(), path.front())) << "closing edge";
    }
}

// Cost of the edge v-w as the curvature-weighted searches count it.
float curvatureEdgeCost(Mesh* m, int v, int w)
{
    auto h = [m](int i) { return std::fabs(0.5f * (m->principalCurv1[size_t(i)] + m->principalCurv2[size_t(i)])); };
    const float l = len(m->vertices[size_t(w)] - m->vertices[size_t(v)]);
    return float(double(l) / (double(h(v) + h(w)) * 0.5));
}

// UV sphere (poles on z) with an uneven radius, so that curvature varies.
Mesh* bumpySphere()
{
    Mesh* m = testmesh::sphere(1.0f, 24, 14);
    for (point& p : m->vertices) p = p * (1.0f + 0.15f * std::sin(3.0f * p[0]) * std::cos(2.0f * p[1]));
    return m;
}

// Vertex (i, j) of testmesh::grid(n).
int gridId(int n, int i, int j)
{
    return j * (n + 1) + i;
}

}  // namespace

// ------------------------------------------------------------------ single searches

TEST(VertexPaths, PathsRunFromTargetBackToStartAlongEdges)
{
    MeshPtr m(bumpySphere());
    const int south = 0, north = int(m->vertices.size()) - 1;
    struct Case {
        int start, target;
    } cases[] = {{south, north}, {north, south}, {5, 5}, {5, 6}, {30, 200}};
    for (const Case& c : cases) {
        std::vector<int> path = {-7};  // stale content is cleared
        findPath(m.get(), c.start, c.target, path, false);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.front(), c.target);
        EXPECT_EQ(path.back(), c.start);
        if (c.start == c.target) {
            EXPECT_EQ(path, std::vector<int>{c.start});
        }
        expectConnected(m.get(), path, false);
        EXPECT_EQ(std::set<int>(path.begin(), path.end()).size(), path.size()) << "a vertex repeats";
    }
}

// The distances of the full search are shortest: no edge offers a shortcut, the
// path found costs exactly its target's distance, and stopping at the target
// gives that very path.
TEST(VertexPaths, DistancesAreShortestAndEarlyStopFindsTheSamePath)
{
    MeshPtr m(bumpySphere());
    const int nv = int(m->vertices.size());
    for (int start : {0, 77, 150}) {
        for (int target : {nv - 1, 3, 210}) {
            std::vector<int> full, stopped;
            findPath(m.get(), start, target, full, true);
            findPath(m.get(), start, target, stopped, false);
            EXPECT_EQ(full, stopped) << start << " -> " << target;

            const std::vector<float>& dist = m->confidences;
            ASSERT_EQ(dist.size(), size_t(nv));
            EXPECT_EQ(dist[size_t(start)], 0.0f);
            for (int v = 0; v < nv; ++v)
                for (int w : m->neighbors[size_t(v)])
                    EXPECT_LE(dist[size_t(w)], (dist[size_t(v)] + curvatureEdgeCost(m.get(), v, w)) * (1 + 1e-5f));

            float along = 0.0f;  // summed from the start, as the search sums
            for (size_t i = full.size() - 1; i > 0; --i) along += curvatureEdgeCost(m.get(), full[i], full[i - 1]);
            EXPECT_NEAR(along, dist[size_t(target)], 1e-4f * (1 + along));
        }
    }
}

TEST(VertexPaths, UnreachableTargetsAndStoredDistances)
{
    MeshPtr m(testmesh::sphere(1.0f, 12, 8));
    const int nOne = int(m->vertices.size());
    MeshPtr other(testmesh::sphere(1.0f, 12, 8));
    for (point& p : other->vertices) p[0] += 5.0f;
    catMeshes(m.get(), other.get(), false);

    std::vector<int> path;
    findPath(m.get(), 0, nOne + 3, path, true);
    EXPECT_EQ(path, std::vector<int>{nOne + 3});
    ASSERT_EQ(m->confidences.size(), m->vertices.size());
    EXPECT_EQ(m->confidences[0], 0.0f);
    for (size_t i = 1; i < m->vertices.size(); ++i) {
        if (int(i) >= nOne) {
            EXPECT_EQ(m->confidences[i], kFar);
        } else {
            EXPECT_TRUE(m->confidences[i] > 0.0f && m->confidences[i] < kFar);
        }
    }

    // Without store distances the confidences are left as they are.
    m->confidences.assign(m->vertices.size(), -1.0f);
    findPath(m.get(), 0, 5, path, false);
    EXPECT_EQ(m->confidences, std::vector<float>(m->vertices.size(), -1.0f));
}

// Zero mean curvature on both ends makes an edge impassable for the curvature
// searches; the length search crosses the flat grid along a shortest route.
TEST(VertexPaths, FlatAreasBlockCurvatureSearchesOnly)
{
    const int n = 6;
    MeshPtr m(testmesh::grid(n));
    const int s = gridId(n, 0, 0), t = gridId(n, 4, 2);
    std::vector<int> path;

    findPath(m.get(), s, t, path, false);
    EXPECT_EQ(path, std::vector<int>{t});
    findPath2(m.get(), point(0, 0, 1), s, t, path, -0.1f);
    EXPECT_EQ(path, std::vector<int>{t});

    findPathByLength(m.get(), s, t, path, true);
    ASSERT_GE(path.size(), 2u);
    EXPECT_EQ(path.front(), t);
    EXPECT_EQ(path.back(), s);
    expectConnected(m.get(), path, false);
    // Two diagonal steps and two straight ones.
    EXPECT_NEAR(m->confidences[size_t(t)], 2.0f + 2.0f * std::sqrt(2.0f), 1e-5f);
}

TEST(VertexPaths, InvalidIndicesGiveEmptyPaths)
{
    MeshPtr m(testmesh::sphere(1.0f, 12, 8));
    const int nv = int(m->vertices.size());
    std::vector<int> path = {1, 2};
    for (auto [s, t] : {std::pair{-1, 3}, {3, nv}, {nv + 10, -5}}) {
        path = {1, 2};
        findPath(m.get(), s, t, path, true);
        EXPECT_TRUE(path.empty());
        path = {1, 2};
        findPathByLength(m.get(), s, t, path, false);
        EXPECT_TRUE(path.empty());
        path = {1, 2};
        findPath2(m.get(), point(0, 1, 0), s, t, path, -0.1f);
        EXPECT_TRUE(path.empty());
        path = {1, 2};
        findPathThroughVertex(m.get(), 0, s, t, path);
        EXPECT_TRUE(path.empty());
    }
    findPath(nullptr, 0, 1, path, false);
    EXPECT_TRUE(path.empty());
}

// From pole to pole with the view direction along y, the plane of the two ends
// is x = 0: the search keeps to one half (with the tolerance band), and the
// search the other way round keeps to the other half.
TEST(VertexPaths, SideRestrictedPathsTakeOppositeSides)
{
    MeshPtr m(testmesh::sphere(1.0f, 24, 12));
    // Turned by half a slice about z, so that no meridian lies in the plane x = 0.
    const float c = std::cos(float(M_PI) / 24), s = std::sin(float(M_PI) / 24);
    for (point& p : m->vertices) p = point(c * p[0] - s * p[1], s * p[0] + c * p[1], p[2]);
    const int south = 0, north = int(m->vertices.size()) - 1;
    const point view(0, 1, 0);
    std::vector<int> up, down;
    findPath2(m.get(), view, south, north, up, -0.1f);
    findPath2(m.get(), view, north, south, down, -0.1f);
    ASSERT_GT(up.size(), 2u);
    ASSERT_GT(down.size(), 2u);
    EXPECT_EQ(up.front(), north);
    EXPECT_EQ(up.back(), south);
    EXPECT_EQ(down.front(), south);
    expectConnected(m.get(), up, false);
    expectConnected(m.get(), down, false);
    // D = (0, 0, 2) x (0, 1, 0) = (-2, 0, 0) from the south pole: s = -2 x > -0.1.
    for (int v : up) EXPECT_LT(m->vertices[size_t(v)][0], 0.05f);
    for (int v : down) EXPECT_GT(m->vertices[size_t(v)][0], -0.05f);
    EXPECT_TRUE(std::any_of(up.begin(), up.end(), [&](int v) { return m->vertices[size_t(v)][0] < -0.1f; }));
    EXPECT_TRUE(std::any_of(down.begin(), down.end(), [&](int v) { return m->vertices[size_t(v)][0] > 0.1f; }));

    // A band that excludes the plane itself (tolerance above 0) admits neither
    // end's side neighbours on the plane, and the target (s = 0) never.
    std::vector<int> none;
    findPath2(m.get(), view, south, north, none, 0.5f);
    EXPECT_EQ(none, std::vector<int>{north});
}

TEST(VertexPaths, PathThroughMiddleVertex)
{
    MeshPtr m(bumpySphere());
    const int a = 40, middle = 150, b = 260;
    std::vector<int> path;
    findPathThroughVertex(m.get(), middle, a, b, path);
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(path.front(), a);
    EXPECT_EQ(path.back(), b);
    EXPECT_EQ(std::count(path.begin(), path.end(), middle), 1);
    expectConnected(m.get(), path, false);

    // Each half is the cheapest path from the middle vertex.
    std::vector<int> toA, toB;
    findPath(m.get(), middle, a, toA, false);
    findPath(m.get(), middle, b, toB, false);
    const auto mid = std::find(path.begin(), path.end(), middle);
    EXPECT_EQ(std::vector<int>(path.begin(), mid + 1), toA);
    EXPECT_EQ(std::vector<int>(mid, path.end()), std::vector<int>(toB.rbegin(), toB.rend()));
}

// ------------------------------------------------------------------ loops

TEST(VertexLoops, LoopThroughTwoVerticesGoesAroundTheObject)
{
    const point view(0, 1, 0);
    // 4 stacks: pole-to-pole paths of 5 vertices, nothing is cut (a and b twice).
    // 16 stacks: long paths, the corners at the poles are cut and bridged.
    for (int stacks : {4, 16}) {
        MeshPtr m(testmesh::sphere(1.0f, 24, stacks));
        const int a = 0, b = int(m->vertices.size()) - 1;
        std::vector<int> p1, p2, loop;
        std::vector<point> points;
        findPath2(m.get(), view, a, b, p1, -0.1f);
        findPath2(m.get(), view, b, a, p2, -0.1f);
        traceLoopThroughTwoVertices(m.get(), a, b, points, loop, view);
        SCOPED_TRACE(stacks);
        ASSERT_FALSE(loop.empty());
        ASSERT_EQ(points.size(), loop.size());
        for (size_t i = 0; i < loop.size(); ++i) EXPECT_EQ(points[i], m->vertices[size_t(loop[i])]);

        const size_t e = std::min(p1.size(), p2.size()) / 6;
        // The loop opens with p1 without its first and last e entries.
        ASSERT_GE(loop.size(), p1.size() - 2 * e);
        EXPECT_TRUE(std::equal(p1.begin() + long(e), p1.end() - long(e), loop.begin()));
        if (e == 0) {
            EXPECT_EQ(std::count(loop.begin(), loop.end(), a), 2);
            EXPECT_EQ(std::count(loop.begin(), loop.end(), b), 2);
            std::vector<int> joined = p1;
            joined.insert(joined.end(), p2.begin(), p2.end());
            EXPECT_EQ(loop, joined);
        } else {
            // Closed without repeated corners, and around both halves.
            std::vector<int> ring(loop);
            expectConnected(m.get(), ring, true);
            EXPECT_TRUE(std::any_of(loop.begin(), loop.end(), [&](int v) { return m->vertices[size_t(v)][0] < -0.5f; }));
            EXPECT_TRUE(std::any_of(loop.begin(), loop.end(), [&](int v) { return m->vertices[size_t(v)][0] > 0.5f; }));
        }
    }
}

TEST(VertexLoops, ListedAndFourVertexLoopsPassTheirVerticesInOrder)
{
    MeshPtr m(testmesh::sphere(1.0f, 24, 12));
    // Three, then four vertices around the z axis on the ring below the equator.
    const int ring = 1 + 4 * 24;
    const std::vector<int> three = {ring + 0, ring + 8, ring + 16};
    const std::vector<int> four = {ring + 0, ring + 6, ring + 12, ring + 18};
    const point view(0, 0, 1);

    std::vector<int> loop;
    std::vector<point> points;
    traceVertexLoop(m.get(), three, points, loop, view);
    ASSERT_GE(loop.size(), 4u);
    EXPECT_EQ(loop.front(), three[0]);
    EXPECT_EQ(loop.back(), three[0]);
    const auto q = std::find(loop.begin() + 1, loop.end(), three[1]);
    const auto r = std::find(loop.begin() + 1, loop.end(), three[2]);
    EXPECT_TRUE(q != loop.end() && r != loop.end() && q < r);
    expectConnected(m.get(), loop, false);
    EXPECT_EQ(points.size(), loop.size());

    std::vector<int> loop4;
    traceFourVertexLoop(m.get(), four[0], four[1], four[2], four[3], points, view, loop4);
    ASSERT_GE(loop4.size(), 5u);
    EXPECT_EQ(loop4.front(), four[0]);
    EXPECT_EQ(loop4.back(), four[0]);
    auto at = loop4.begin();
    for (int v : {four[1], four[2], four[3]}) {
        at = std::find(at + 1, loop4.end(), v);
        EXPECT_NE(at, loop4.end()) << v;
        if (at == loop4.end()) break;
    }
    expectConnected(m.get(), loop4, false);

    struct Case {
        std::vector<int> list;
        std::vector<int> loop;
    } cases[] = {{{}, {}}, {{7}, {7}}, {{7, -1}, {}}, {{7, int(m->vertices.size())}, {}}};
    for (const Case& c : cases) {
        std::vector<int> out;
        points.assign(3, point());
        traceVertexLoop(m.get(), c.list, points, out, view);
        EXPECT_EQ(out, c.loop);
    }
}

// ------------------------------------------------------------------ loop selections

// A ring of latitude cuts the sphere into a cap and the rest: the cap (the
// smaller region) is selected, without the loop and, when widened, without the
// ring next to it. Bits selected before stay.
TEST(LoopSelection, RingOfLatitudeSelectsTheCap)
{
    const int slices = 16, stacks = 12;
    for (bool widen : {false, true}) {
        MeshPtr m(testmesh::sphere(1.0f, slices, stacks));
        const int nv = int(m->vertices.size());
        const int ringIndex = 8;  // ring i holds vertices 1 + (i-1) slices ...
        std::vector<int> loop;
        for (int j = 0; j < slices; ++j) loop.push_back(1 + (ringIndex - 1) * slices + j);
        m->cleanVerticesSelection();
        m->selectionVertices[0] = true;  // south pole, outside the cap

        ASSERT_TRUE(selectInsideVertexLoop(m.get(), loop, widen));
        EXPECT_TRUE(m->flags.empty());
        const int firstInside = 1 + (ringIndex + (widen ? 1 : 0)) * slices;
        for (int v = 0; v < nv; ++v) EXPECT_EQ(m->selectionVertices[size_t(v)], v == 0 || v >= firstInside) << v;
    }
}

// A loop that runs partly along the open border of a grid: the border stretch
// (and, cyclically, the first entry) is not marked, so the corner region it
// encloses reaches the border; the wall inside the grid is marked.
TEST(LoopSelection, LoopAlongTheBorderLeavesTheBorderOpen)
{
    const int n = 10;
    MeshPtr m(testmesh::grid(n));
    std::vector<int> loop;
    for (int i = 2; i <= 4; ++i) loop.push_back(gridId(n, i, 0));
    for (int j = 1; j <= 4; ++j) loop.push_back(gridId(n, 4, j));
    for (int i = 3; i >= 0; --i) loop.push_back(gridId(n, i, 4));
    for (int j = 3; j >= 0; --j) loop.push_back(gridId(n, 0, j));
    loop.push_back(gridId(n, 1, 0));

    for (bool widen : {false, true}) {
        m->cleanVerticesSelection();
        ASSERT_TRUE(selectInsideVertexLoop(m.get(), loop, widen));
        const int limit = widen ? 3 : 4;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
                EXPECT_EQ(m->selectionVertices[size_t(gridId(n, i, j))], i < limit && j < limit)
                    << "widen " << widen << " at " << i << "," << j;
    }

    // Entirely along the border: nothing is walled off.
    std::vector<int> border;
    for (int i = 0; i < n; ++i) border.push_back(gridId(n, i, 0));
    for (int j = 0; j < n; ++j) border.push_back(gridId(n, n, j));
    for (int i = n; i > 0; --i) border.push_back(gridId(n, i, n));
    for (int j = n; j > 0; --j) border.push_back(gridId(n, 0, j));
    m->cleanVerticesSelection();
    EXPECT_FALSE(selectInsideVertexLoop(m.get(), border, true));
    EXPECT_EQ(std::count(m->selectionVertices.begin(), m->selectionVertices.end(), true), 0);
    EXPECT_TRUE(m->flags.empty());
}

// The region fill on hand-set marks: the second largest region is kept as 1.
// A marked vertex 0 does not count as a region of its own, so a wall through it
// that separates nothing is a failure, not an empty success.
TEST(LoopSelection, RegionFillKeepsTheSecondLargestRegion)
{
    const int n = 4;  // 5 x 5 vertices
    struct Case {
        std::vector<int> wallColumns;
        bool found;
        int selectedColumn;  // -1: none
    } cases[] = {
        {{1}, true, 0},      // x = 0 (5) beside x > 1 (15)
        {{0, 2}, true, 1},   // vertex 0 marked; x = 1 (5) beside x > 2 (10)
        {{0}, false, -1},    // vertex 0 marked, one region behind the wall
        {{}, false, -1},     // no wall at all
    };
    for (const Case& c : cases) {
        MeshPtr m(testmesh::grid(n));
        m->flags.assign(m->vertices.size(), 0u);
        for (int col : c.wallColumns)
            for (int j = 0; j <= n; ++j) m->flags[size_t(gridId(n, col, j))] = 1;
        EXPECT_EQ(selectRegionFromMarks(m.get()), c.found);
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                const unsigned f = m->flags[size_t(gridId(n, i, j))];
                if (c.found) {
                    EXPECT_EQ(f, i == c.selectedColumn ? 1u : 0u) << i << "," << j;
                } else if (std::count(c.wallColumns.begin(), c.wallColumns.end(), i) == 0) {
                    EXPECT_GE(f, 10u);
                }
            }
    }

    // The same through the loop selection: a loop of vertex 0 alone encloses nothing.
    MeshPtr m(testmesh::sphere(1.0f, 8, 6));
    m->cleanVerticesSelection();
    EXPECT_FALSE(selectInsideVertexLoop(m.get(), {0}, false));
    EXPECT_EQ(std::count(m->selectionVertices.begin(), m->selectionVertices.end(), true), 0);
}

TEST(LoopSelection, TracedSelectionsAndInvalidInput)
{
    // Large enough for the side tolerance of 2 to be a narrow band (it scales
    // with the chord length).
    MeshPtr m(testmesh::sphere(20.0f, 24, 12));
    const int nv = int(m->vertices.size());
    const int north = nv - 1;
    // A loop through three vertices of the ring below the north pole's cap. Seen
    // along -z they run counter-clockwise, and each segment keeps to the side of
    // its chord away from the pole.
    const int ring = 1 + 9 * 24;
    m->cleanVerticesSelection();
    ASSERT_TRUE(selectInsideTracedLoop(m.get(), {ring, ring + 8, ring + 16}, point(0, 0, -1)));
    EXPECT_TRUE(m->selectionVertices[size_t(north)]);
    EXPECT_FALSE(m->selectionVertices[0]);
    EXPECT_TRUE(m->flags.empty());

    // Four corners around the cap, closed by two paths through q0 and q2.
    m->cleanVerticesSelection();
    ASSERT_TRUE(selectInsideFourVertices(m.get(), {ring, ring + 6, ring + 12, ring + 18}));
    EXPECT_TRUE(m->selectionVertices[size_t(north)]);
    EXPECT_FALSE(m->selectionVertices[0]);

    m->cleanVerticesSelection();
    m->flags.clear();
    EXPECT_FALSE(selectInsideFourVertices(m.get(), {ring, ring + 6, ring + 12}));
    EXPECT_FALSE(selectInsideFourVertices(m.get(), {ring, ring + 6, ring + 12, nv}));
    EXPECT_FALSE(selectInsideVertexLoop(m.get(), {ring, -1, ring + 2}, true));
    EXPECT_FALSE(selectInsideTwoVertexLoop(m.get(), 0, nv, point(0, 1, 0)));
    EXPECT_EQ(std::count(m->selectionVertices.begin(), m->selectionVertices.end(), true), 0);
    EXPECT_TRUE(m->flags.empty());
}

// ------------------------------------------------------------------ welding

TEST(SharedWeld, MergesCloseBorderVerticesOfDifferentComponentsOnly)
{
    struct Case {
        const char* name;
        std::vector<point> v;
        std::vector<Mesh::Face> f;
        float tol;
        size_t verticesAfter;
    } cases[] = {
        {"two triangles touching at a corner",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1e-4f, 0, 0}, {-1, 0, 0}, {0, -1, 0}},
         {{0, 1, 2}, {3, 4, 5}},
         1e-3f,
         5},
        {"out of tolerance", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.1f, 0, 0}, {-1, 0, 0}, {0, -1, 0}},
         {{0, 1, 2}, {3, 4, 5}}, 1e-3f, 6},
        {"close pair within one component (joined at vertex 2)",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 1, 0}, {1e-4f, 0, 0}},
         {{0, 1, 2}, {2, 3, 4}},
         1e-3f,
         5},
        {"three components at one point",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 0}, {0, 0, 1}, {1, 1, 1}},
         {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}},
         0.0f,
         7},
    };
    for (const Case& c : cases) {
        MeshPtr m(testmesh::make(c.v, c.f));
        m->tstrips = {3, 0, 1, 2};
        shared(m.get(), c.tol, false);
        EXPECT_EQ(m->vertices.size(), c.verticesAfter) << c.name;
        EXPECT_EQ(m->faces.size(), c.f.size()) << c.name;
        EXPECT_TRUE(m->tstrips.empty()) << c.name;
        EXPECT_TRUE(m->neighbors.empty() && m->adjacentfaces.empty()) << c.name;
        // The merged corner (each face's first) is one vertex now.
        if (c.verticesAfter < c.v.size()) {
            for (const Mesh::Face& f : m->faces) EXPECT_EQ(f[0], m->faces[0][0]) << c.name;
        }
    }
}

// Two triangles over the same edge with the same corner order: after the weld
// they share the edge, and reorienting makes them run it in opposite directions.
TEST(SharedWeld, ReorientsWeldedFaces)
{
    for (bool reorient : {false, true}) {
        MeshPtr m(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0.5f, -1, 0}},
                                 {{0, 1, 2}, {3, 4, 5}}));
        shared(m.get(), 1e-5f, reorient);
        ASSERT_EQ(m->vertices.size(), 4u);
        int forward = 0, backward = 0;  // uses of the edge 0 -> 1 and 1 -> 0
        for (const Mesh::Face& f : m->faces)
            for (int k = 0; k < 3; ++k) {
                if (f[k] == 0 && f[(k + 1) % 3] == 1) ++forward;
                if (f[k] == 1 && f[(k + 1) % 3] == 0) ++backward;
            }
        EXPECT_EQ(forward + backward, 2);
        if (reorient) EXPECT_EQ(forward, 1);
        else EXPECT_EQ(forward, 2);
    }

    MeshPtr tiny(testmesh::make({{0, 0, 0}}, {}));
    shared(tiny.get(), 1.0f, true);  // fewer than two vertices: nothing happens
    EXPECT_EQ(tiny->vertices.size(), 1u);
}
