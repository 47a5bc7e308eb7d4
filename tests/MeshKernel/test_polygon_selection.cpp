// Lasso selections in the plane of the view (with and without clip planes) and
// the nearest point of one line to another.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "MeshComponents.h"
#include "Octree.h"
#include "TestMeshes.h"
#include "selectors.h"

using namespace meshkernel;

namespace {

using MeshPtr = std::unique_ptr<Mesh>;

std::unique_ptr<Octree> makeOctree(Mesh* m)
{
    m->need_bsphere(true);
    auto tree = std::make_unique<Octree>(m, m->bsphere.center, m->bsphere.r, m->bsphere.r / 30.0f);
    tree->build();
    return tree;
}

std::set<int> selectedFaces(const Mesh* m)
{
    std::set<int> s;
    for (size_t f = 0; f < m->selectionFaces.size(); ++f)
        if (m->selectionFaces[f]) s.insert(int(f));
    return s;
}

// Faces of grid(n) in cell (i, j): 2 (n j + i) and the next.
std::set<int> cellFaces(int n, std::initializer_list<std::pair<int, int>> cells)
{
    std::set<int> s;
    for (auto [i, j] : cells) {
        s.insert(2 * (n * j + i));
        s.insert(2 * (n * j + i) + 1);
    }
    return s;
}

std::vector<point> square(float lo, float hi)
{
    return {point(lo, lo, 0), point(hi, lo, 0), point(hi, hi, 0), point(lo, hi, 0)};
}

const point kUp(0, 0, 1);

// The faces of grid(4) around its vertices (1..2, 1..2).
std::set<int> aroundInner()
{
    std::set<int> s = cellFaces(4, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}});
    s.erase(4);
    s.erase(17);
    return s;
}

// grid(4) at z = 0 with a 2 x 2 sheet over its cells (1..2, 1..2) at z = 1 (a
// second component, faces up), normals computed.
Mesh* coveredGrid()
{
    Mesh* lower = testmesh::grid(4);
    Mesh* upper = testmesh::grid(2);
    for (point& p : upper->vertices) p = point(p[0] + 1.0f, p[1] + 1.0f, 1.0f);
    catMeshes(lower, upper, true);
    lower->need_normals(true);
    return lower;
}

}  // namespace

TEST(PolygonSelection, InsideVerticesSelectFacesByCornerRule)
{
    // Identity projection: u = x, v = y. The square holds the vertices (1..2, 1..2).
    struct Case {
        bool anyCorner;
        std::set<int> faces;
    };
    const std::vector<Case> cases = {
        {false, cellFaces(4, {{1, 1}})},
        // Every face with a corner among them: the nine cells around them but the
        // two faces of the corner cells that miss them (4 and 17).
        {true, aroundInner()},
    };
    for (const Case& c : cases) {
        MeshPtr m(testmesh::grid(4));
        std::vector<point> polygon = square(0.5f, 2.5f);
        EXPECT_TRUE(selectInsidePolygonView(m.get(), nullptr, polygon, xform(), kUp, true, false, false, false,
                                            c.anyCorner));
        EXPECT_EQ(selectedFaces(m.get()), c.faces) << "anyCorner " << c.anyCorner;
        // The polygon is closed on the caller's sequence; scratch tables are left empty.
        ASSERT_EQ(polygon.size(), 5u);
        EXPECT_EQ(polygon.back(), polygon.front());
        EXPECT_TRUE(m->selectionVertices.empty());
        EXPECT_TRUE(m->flags.empty());
        EXPECT_FALSE(m->adjacentfaces.empty());
    }
}

TEST(PolygonSelection, EmptyDegenerateAndOutsidePolygons)
{
    MeshPtr m(testmesh::grid(4));
    m->need_selectionFaces();
    m->selectionFaces[3] = true;
    std::vector<point> empty;
    EXPECT_FALSE(selectInsidePolygonView(m.get(), nullptr, empty, xform(), kUp, true, false, false, false, false));
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(selectedFaces(m.get()), std::set<int>{3});  // nothing changed

    // Two points close into a zero-area outline: nothing is inside.
    std::vector<point> segment = {point(0.5f, 0.5f, 0), point(3.5f, 3.5f, 0)};
    EXPECT_FALSE(selectInsidePolygonView(m.get(), nullptr, segment, xform(), kUp, true, true, false, false, true));
    EXPECT_EQ(selectedFaces(m.get()), std::set<int>{3});

    // keep false and nothing inside: both selections are cleared.
    std::vector<point> far = square(10.0f, 11.0f);
    EXPECT_FALSE(selectInsidePolygonView(m.get(), nullptr, far, xform(), kUp, true, false, false, false, false));
    EXPECT_TRUE(selectedFaces(m.get()).empty());
    EXPECT_EQ(m->selectionFaces.size(), m->faces.size());

    // A projection whose w vanishes for every vertex puts nothing inside.
    xform flat;
    flat[15] = 0.0;
    std::vector<point> all = square(-100.0f, 100.0f);
    EXPECT_FALSE(selectInsidePolygonView(m.get(), nullptr, all, flat, kUp, true, false, false, false, false));
}

TEST(PolygonSelection, KeepAndDeselect)
{
    MeshPtr m(testmesh::grid(4));
    std::vector<point> polygon = square(-0.5f, 4.5f);
    ASSERT_TRUE(selectInsidePolygonView(m.get(), nullptr, polygon, xform(), kUp, true, false, false, false, false));
    ASSERT_EQ(selectedFaces(m.get()).size(), m->faces.size());

    // Deselecting the vertices (1..2, 1..2) with keep clears every face around
    // them (all-corner rule) and leaves the others selected.
    std::vector<point> inner = square(0.5f, 2.5f);
    EXPECT_TRUE(selectInsidePolygonView(m.get(), nullptr, inner, xform(), kUp, false, true, false, false, false));
    std::set<int> expected;
    for (int f = 0; f < int(m->faces.size()); ++f) expected.insert(f);
    for (int f : aroundInner()) expected.erase(f);
    EXPECT_EQ(selectedFaces(m.get()), expected);

    // The projection scales: u = 2x, so the same outline now holds x in 0.25 .. 1.25.
    MeshPtr s(testmesh::grid(4));
    xform scale;
    scale[0] = 2.0;
    std::vector<point> outline = square(1.5f, 2.5f);
    for (point& p : outline) p[1] *= 0.5f;  // v = y: rows 0.75 .. 1.25
    EXPECT_TRUE(selectInsidePolygonView(s.get(), nullptr, outline, scale, kUp, true, false, false, false, true));
    EXPECT_EQ(selectedFaces(s.get()), (std::set<int>{0, 1, 3, 8, 10, 11}));  // the faces around (1, 1)
}

TEST(PolygonSelection, VisibleOnlySkipsCoveredAndBackFacingVertices)
{
    MeshPtr m(coveredGrid());
    auto tree = makeOctree(m.get());
    const int lowerFaces = 32;
    // Everything inside: the lower vertices under the sheet (x, y in 1 .. 3, its
    // rim included) are hidden; the sheet's own vertices are visible.
    std::vector<point> polygon = square(-0.5f, 4.5f);
    EXPECT_TRUE(
        selectInsidePolygonView(m.get(), tree.get(), polygon, xform(), kUp, true, false, false, true, true));
    const std::set<int> faces = selectedFaces(m.get());
    // Lower faces with only hidden corners stay clear, even with the any-corner rule.
    for (int f : cellFaces(4, {{1, 1}, {2, 1}, {1, 2}, {2, 2}})) EXPECT_EQ(faces.count(f), 0u) << f;
    // Lower faces with a visible corner and every sheet face are selected.
    for (int f : cellFaces(4, {{0, 0}, {3, 3}})) EXPECT_EQ(faces.count(f), 1u) << f;
    for (int f = lowerFaces; f < int(m->faces.size()); ++f) EXPECT_EQ(faces.count(f), 1u) << f;

    // Looking from below: every vertex faces away from the viewer and is never
    // marked without clip planes; the clipped variant tests no vertex normal, and
    // the faces between turned away hide nothing, so it marks vertices.
    const point down(0, 0, -1);
    std::vector<point> again = square(-0.5f, 4.5f);
    EXPECT_FALSE(selectInsidePolygonView(m.get(), tree.get(), again, xform(), down, true, false, false, true, false));
    std::vector<point> clippedPolygon = square(-0.5f, 4.5f);
    EXPECT_TRUE(selectInsidePolygonViewClipped(m.get(), tree.get(), {}, clippedPolygon, xform(), down, true, false,
                                               false, true, false));
}

TEST(PolygonSelection, ClipPlanesCutVerticesAndOccluders)
{
    MeshPtr m(coveredGrid());
    auto tree = makeOctree(m.get());
    // z > 0.5 cut away: the sheet is neither selected nor hides the lower grid.
    const std::vector<vec4> planes = {vec4(0, 0, 1, -0.5f)};
    std::vector<point> polygon = square(-0.5f, 4.5f);
    EXPECT_TRUE(selectInsidePolygonViewClipped(m.get(), tree.get(), planes, polygon, xform(), kUp, true, false, false,
                                               true, false));
    std::set<int> lower;
    for (int f = 0; f < 32; ++f) lower.insert(f);
    EXPECT_EQ(selectedFaces(m.get()), lower);

    // Without planes the sheet hides the covered lower vertices again.
    std::vector<point> again = square(-0.5f, 4.5f);
    EXPECT_TRUE(selectInsidePolygonViewClipped(m.get(), tree.get(), {}, again, xform(), kUp, true, false, false, true,
                                               false));
    EXPECT_EQ(selectedFaces(m.get()).count(2 * (4 * 1 + 1)), 0u);

    // A plane on a vertex keeps it (exactly on the plane stays).
    MeshPtr g(testmesh::grid(2));
    std::vector<point> all = square(-0.5f, 2.5f);
    EXPECT_TRUE(selectInsidePolygonViewClipped(g.get(), nullptr, {vec4(1, 0, 0, -2.0f)}, all, xform(), kUp, true,
                                               false, false, false, false));
    EXPECT_EQ(selectedFaces(g.get()).size(), g->faces.size());
}

TEST(LineToLine, NearestPointOnTheFirstLine)
{
    struct Case {
        point a0, a1, b0, b1;
        bool segmentOnly;
        bool ok;
        point out;
    };
    const std::vector<Case> cases = {
        // Skew lines at 45 degrees: line A is the x axis, line B passes (2, 0, 1)
        // along (1, 1, 0); the nearest point of A is (2, 0, 0).
        {point(0, 0, 0), point(1, 0, 0), point(2, 0, 1), point(3, 1, 1), false, true, point(2, 0, 0)},
        // The same with the point beyond the segment a0-a1.
        {point(0, 0, 0), point(1, 0, 0), point(2, 0, 1), point(3, 1, 1), true, false, point()},
        {point(0, 0, 0), point(4, 0, 0), point(2, 0, 1), point(3, 1, 1), true, true, point(2, 0, 0)},
        // Parallel and perpendicular lines have no answer.
        {point(0, 0, 0), point(1, 0, 0), point(0, 1, 0), point(1, 1, 0), false, false, point()},
        {point(0, 0, 0), point(1, 0, 0), point(0, 1, 1), point(0, 2, 1), false, false, point()},
    };
    for (const Case& c : cases) {
        point out(-7, -7, -7);
        EXPECT_EQ(closestPointOnLineToLine(c.a0, c.a1, c.b0, c.b1, out, c.segmentOnly), c.ok);
        if (c.ok) {
            EXPECT_NEAR(out[0], c.out[0], 1e-5f);
            EXPECT_NEAR(out[1], c.out[1], 1e-5f);
            EXPECT_NEAR(out[2], c.out[2], 1e-5f);
        } else {
            EXPECT_EQ(out, point(-7, -7, -7));
        }
    }
}
