// The mesh factory's outline operations: extrusions, flat triangulations and
// resolved bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <algorithm>
#include <set>

#include "EntityConstructor.h"
#include "HoleFiller.h"
#include "KDtree.h"
#include "Octree.h"
#include "TestMeshes.h"
#include "intersectors/nearest_face_along_ray.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

using MeshPtr = std::unique_ptr<Mesh>;

// Lists the corners counter-clockwise seen from +z without repeating the first, so callees have to
// close the outline themselves. The tests that expect a positive area along (0, 0, 1) rely on this
// order.
std::vector<point> square(float lo, float hi, float z)
{
    return {{lo, lo, z}, {hi, lo, z}, {hi, hi, z}, {lo, hi, z}};
}

// Directed edge counts: a consistently oriented mesh uses every directed edge
// at most once. Returns the undirected edges used once (the open border).
size_t checkOrientation(const Mesh& m, bool& consistent)
{
    // Keyed by (from, to), so the two directions of one edge are separate entries. In a
    // consistently wound closed mesh both exist with count 1.
    std::map<std::pair<int, int>, int> directed;
    for (const auto& f : m.faces)
        for (int k = 0; k < 3; ++k) ++directed[{f[k], f[(k + 1) % 3]}];
    consistent = true;
    size_t border = 0;
    for (const auto& [e, c] : directed) {
        // A count of 2 means two faces run along the edge in the same direction, so one of them is
        // flipped against the other.
        if (c > 1) consistent = false;
        // No face runs the edge backwards, so it has a face on one side only. A lone triangle
        // gives 3.
        if (!directed.count({e.second, e.first})) ++border;
    }
    return border;
}

// Sums the signed tetrahedra spanned by the origin and each face. The result is independent of
// where the mesh lies only if the mesh is closed, and it is positive when the faces wind outward.
double signedVolume(const Mesh& m)
{
    double v = 0;
    for (const auto& f : m.faces) {
        const point &a = m.vertices[size_t(f[0])], &b = m.vertices[size_t(f[1])], &c = m.vertices[size_t(f[2])];
        v += meshkernel::dot(a, meshkernel::cross(b, c));
    }
    return v / 6;
}

// Area of the faces projected along n, which must have unit length. The sum is signed: faces wound
// against n subtract, and faces parallel to n, such as the side walls of an extrusion, add
// nothing.
double area(const Mesh& m, const point& n)
{
    double a = 0;
    for (const auto& f : m.faces)
        a += meshkernel::dot(meshkernel::cross(m.vertices[size_t(f[1])] - m.vertices[size_t(f[0])],
                                               m.vertices[size_t(f[2])] - m.vertices[size_t(f[0])]),
                             n) /
             2;
    return a;
}

}  // namespace

// Five rings of 4 points give 20 vertices. The 4 gaps between rings hold 4 quads of 2 triangles
// each, 32 side faces, and the cap adds 2 for a total of 34.
TEST(OutlineExtrusion, SquareDownToThePlaneInFiveLayers)
{
    const EntityConstructor ec;
    // Starts as the opposite of the expected value, so the check below also proves that the call
    // writes the flag.
    bool dropped = true;
    MeshPtr m(ec.make_extrusionToPlane3(point(0, 0, 0), point(0, 0, 1), square(0, 4, 2), dropped, 5, true, true, -1,
                                        0, -1));
    ASSERT_TRUE(m);
    EXPECT_FALSE(dropped);
    ASSERT_EQ(m->vertices.size(), 20u);
    const float heights[] = {2, 1.5f, 1, 0.5f, 0};
    // Vertices are stored ring by ring from the outline to the plane, so point j of ring r is at
    // 4r + j. The drop of 2 is split over 5 - 1 gaps, giving steps of 0.5.
    for (int r = 0; r < 5; ++r)
        for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(m->vertices[size_t(r * 4 + j)][2], heights[r]);
    ASSERT_EQ(m->faces.size(), 34u);
    // The cap's faces follow the 32 side faces and reuse the last ring, vertices 16 to 19, instead
    // of adding vertices of their own.
    for (size_t f = 32; f < 34; ++f)
        for (int k = 0; k < 3; ++k) EXPECT_GE(m->faces[f][k], 16);  // cap on the last ring
    bool consistent;
    EXPECT_EQ(checkOrientation(*m, consistent), 4u);  // only the outline's ring stays open
    EXPECT_TRUE(consistent);
    // Closing the top the same way makes a box of the right volume.
    for (size_t f = 32; f < 34; ++f)
        m->faces.emplace_back(m->faces[f][0] - 16, m->faces[f][2] - 16, m->faces[f][1] - 16);
    // The lid is the cap shifted back by 16 to ring 0, with two corners swapped so that it faces
    // the other way. The box is 4 x 4 x 2 = 32; the absolute value leaves open whether the faces
    // wind inward or outward.
    EXPECT_NEAR(std::abs(signedVolume(*m)), 32.0, 1e-4);
}

// The edge from (7, 1) to (7, -1) crosses the one from (6, 0) to (8, 0) at (7, 0), which pinches
// off a small loop through points 4, 5 and 6.
TEST(OutlineExtrusion, CutAwayLoopIsReportedAsDropped)
{
    const EntityConstructor ec;
    // An outline whose bottom side curls over itself once (a figure of eight).
    const std::vector<point> twisted = {{0, 0, 3},  {2, 0, 3},  {4, 0, 3},   {6, 0, 3},   {8, 0, 3}, {8, 1, 3},
                                        {7, 1, 3},  {7, -1, 3}, {10, -1, 3}, {10, 10, 3}, {0, 10, 3}};
    bool dropped = false;
    MeshPtr m(ec.make_extrusionToPlane3(point(0, 0, 0), point(0, 0, 1), twisted, dropped, 3, true, true, -1, 0, -1));
    ASSERT_TRUE(m);
    EXPECT_TRUE(dropped);
    // Points of the cut loop must be missing from all three layers alike, otherwise the rings
    // would no longer match point for point and this division would leave a remainder.
    EXPECT_EQ(m->vertices.size() % 3, 0u);
    EXPECT_LT(m->vertices.size() / 3, twisted.size());
    bool consistent;
    checkOrientation(*m, consistent);
    EXPECT_TRUE(consistent);
}

// Arguments that cannot form a ring, zero layers or a single point, give a null result. The
// smallest valid inputs still give a mesh.
TEST(OutlineExtrusion, DegenerateArgumentsAndOneLayer)
{
    const EntityConstructor ec;
    bool dropped;
    EXPECT_EQ(ec.make_extrusionToPlane3(point(0, 0, 0), point(0, 0, 1), square(0, 1, 1), dropped, 0, true, true, -1, 0,
                                        -1),
              nullptr);
    EXPECT_EQ(ec.make_extrusionToPlane3(point(0, 0, 0), point(0, 0, 1), {point(1, 1, 1)}, dropped, 5, true, true, -1,
                                        0, -1),
              nullptr);
    // One layer: the ring on the plane, capped, with no side faces.
    MeshPtr flat(ec.make_extrusionToPlane3(point(0, 0, 0), point(0, 0, 1), square(0, 1, 1), dropped, 1, true, true,
                                           -1, 0, -1));
    ASSERT_TRUE(flat);
    ASSERT_EQ(flat->vertices.size(), 4u);
    // With one layer the ring that remains is the projected one at z = 0, not the outline at z =
    // 1.
    for (const point& v : flat->vertices) EXPECT_EQ(v[2], 0.0f);
    EXPECT_EQ(flat->faces.size(), 2u);
    // A zero normal counts as (1, 0, 0): the outline in x = 3 goes to x = 0.
    const std::vector<point> side = {{3, 0, 0}, {3, 1, 0}, {3, 1, 1}, {3, 0, 1}};
    MeshPtr x(ec.make_extrusionToPlane3(point(0, 0, 0), point(0, 0, 0), side, dropped, 2, true, false, -1, 0, -1));
    ASSERT_TRUE(x);
    // Vertices 4 to 7 are the second ring, which here is the one on the plane; 0 to 3 are the
    // outline at x = 3.
    for (int j = 4; j < 8; ++j) EXPECT_EQ(x->vertices[size_t(j)][0], 0.0f);
    // A grid cap is a separate mesh appended to the extrusion.
    MeshPtr grid(ec.make_extrusionToPlane3(point(0, 0, 0), point(0, 0, 1), square(0, 4, 2), dropped, 2, true, true,
                                           1.0f, 0, -1));
    ASSERT_TRUE(grid);
    // Two rings of 4 account for 8 vertices; whatever exceeds that belongs to the appended grid.
    EXPECT_GT(grid->vertices.size(), 8u);
    // The vertical sides vanish in the projection along z, so this measures the cap alone: 4 x 4 =
    // 16. Its facing is left open by the absolute value.
    EXPECT_NEAR(std::abs(area(*grid, point(0, 0, 1))), 16.0, 1e-3);
}

TEST(OutlineExtrusion, AlongADirectionAndTowardsAPlane)
{
    const EntityConstructor ec;
    const auto pts = square(0, 1, 0);
    // Faces are edges x 2 x (layers - 1). Three layers give 3 x 2 x 2 = 12 for the open outline
    // and 4 x 2 x 2 = 16 for the closed one; a single layer has no gap to fill, hence 0.
    struct Case {
        int layers;
        bool close;
        size_t faces;
    };
    for (const Case& c : {Case{3, false, 12}, Case{3, true, 16}, Case{1, true, 0}}) {
        MeshPtr m(ec.make_extrusion(c.layers, point(0, 0, 1), 0.5f, pts, c.close));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->vertices.size(), size_t(4 * c.layers));
        EXPECT_EQ(m->faces.size(), c.faces);
        // The first layer stays on the outline, so the last one is layers - 1 steps away: 1.0 for
        // three layers and 0 for one.
        EXPECT_EQ(m->vertices.back()[2], 0.5f * float(c.layers - 1));
    }
    // Zero layers give an empty mesh here, whereas make_extrusionToPlane3 returns null for them.
    // Callers have to test for the right one.
    MeshPtr empty(ec.make_extrusion(0, point(0, 0, 1), 1, pts, true));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->vertices.empty());
    EXPECT_EQ(ec.make_extrusion(3, point(0, 0, 1), 1, {point(0, 0, 0)}, true), nullptr);

    // Down to the plane z = -2 and capped there: a closed-bottom cup.
    MeshPtr cup(ec.make_extrusion_toPlane(3, point(0, 0, -1), point(0, 0, -2), square(0, 2, 0), true, true));
    ASSERT_TRUE(cup);
    bool consistent;
    // The four open edges are the top ring; the capped bottom contributes none.
    EXPECT_EQ(checkOrientation(*cup, consistent), 4u);
    EXPECT_EQ(cup->normals.size(), cup->vertices.size());
    // The distance of 2 is split over two gaps, so the layers lie at 0, -1 and -2. These values
    // are exact in float, which allows the plain comparison.
    for (const point& v : cup->vertices) EXPECT_TRUE(v[2] == 0 || v[2] == -1 || v[2] == -2);
    // A single layer stays on the outline at z = 0, unlike make_extrusionToPlane3, where it lands
    // on the plane.
    MeshPtr one(ec.make_extrusion_toPlane(1, point(0, 0, -1), point(0, 0, -2), square(0, 2, 0), true, false));
    ASSERT_TRUE(one);
    for (const point& v : one->vertices) EXPECT_EQ(v[2], 0.0f);
}

TEST(OutlineFlat, TriangulationsOnAPlane)
{
    const EntityConstructor ec;
    // The normal (0, 0, 2) is deliberately not of unit length. Projecting z = 5 onto z = 1 with
    // the raw vector would give 5 - 2 x (2 x 4) = -11, so the result is right only if the normal
    // is normalized first.
    MeshPtr ear(ec.flatTriangulated3(point(0, 0, 1), point(0, 0, 2), square(0, 3, 5), false, 0));
    ASSERT_TRUE(ear);
    EXPECT_EQ(ear->faces.size(), 2u);
    for (const point& v : ear->vertices) EXPECT_EQ(v[2], 1.0f);
    MeshPtr grid(ec.flatTriangulated3(point(0, 0, 1), point(0, 0, 2), square(0, 3, 5), true, 0.5f));
    ASSERT_TRUE(grid);
    EXPECT_GT(grid->vertices.size(), 4u);
    // The area is compared with its sign, so the triangles must also wind along the normal and
    // cover the 3 x 3 square without overlap.
    EXPECT_NEAR(area(*grid, point(0, 0, 1)), 9.0, 1e-4);
    MeshPtr holed(ec.makeFlatRegularTriangulation(point(0, 0, 0), point(0, 0, 1), square(0, 6, 0), square(2, 4, 0)));
    ASSERT_TRUE(holed);
    // The outer square of 36 minus the hole of 4 leaves 32; a hole that was filled in would show
    // up as 36.
    EXPECT_NEAR(area(*holed, point(0, 0, 1)), 32.0, 1e-4);
    EXPECT_EQ(ec.flatTriangulated3(point(0, 0, 0), point(0, 0, 1), {point(0, 0, 0)}, false, 0), nullptr);
    // A hole outline with too few points refuses the whole call; it is not ignored in favour of an
    // unholed triangulation.
    EXPECT_EQ(ec.makeFlatRegularTriangulation(point(0, 0, 0), point(0, 0, 1), square(0, 6, 0), {point(0, 0, 0)}),
              nullptr);
}

TEST(OutlineResolvedBounds, LoopsIndicesAndFlattenedStretches)
{
    const EntityConstructor ec;
    // Along the bottom a small curl (points 4, 5, 6) that crosses edge 3 -> 4.
    const std::vector<point> curl = {{0, 0, 1},  {2, 0, 1},  {4, 0, 2},   {6, 0, 1},  {8, 0, 1}, {8, 1, 3},
                                     {7, 1, 1},  {7, -1, 1}, {10, -1, 1}, {10, 10, 1}, {0, 10, 1}};
    const point o(0, 0, 0), n(0, 0, 1);
    const auto main = ec.resolvedBoundIndices(o, n, curl);
    // The indices refer to the input outline. The crossing itself is no input point, so the main
    // loop goes straight from 3 to 7.
    EXPECT_EQ(main, (std::vector<uint64_t>{0, 1, 2, 3, 7, 8, 9, 10}));
    const auto loops = ec.resolvedBoundsIndices(o, n, curl);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(loops[1], (std::vector<uint64_t>{4, 5, 6}));
    const auto bounds = ec.resolvedBounds(o, n, curl);
    ASSERT_EQ(bounds.size(), 2u);
    // The point version has as many points as the index version, so no extra vertex is inserted at
    // the crossing.
    EXPECT_EQ(bounds[0].size(), 8u);
    // The input heights run from 1 to 3, and the resolved outline is flattened onto the plane
    // through o.
    for (const point& p : ec.resolvedBound(o, n, curl)) EXPECT_EQ(p[2], 0.0f);

    // This variant keeps the point count and the heights, so its result still pairs index by index
    // with the input. The cut points 4, 5 and 6 all move to the midpoint of their kept neighbours
    // 3 and 7, here (6.5, -0.5, 1).
    const auto flat = ec.resolvedBound3D(o, n, curl);
    ASSERT_EQ(flat.size(), curl.size());
    const point mid = (curl[3] + curl[7]) * 0.5f;
    for (size_t i = 0; i < curl.size(); ++i) EXPECT_EQ(flat[i], i >= 4 && i <= 6 ? mid : curl[i]) << i;
    EXPECT_EQ(ec.resolvedBound3D(o, n, square(0, 1, 0)), square(0, 1, 0));

    // An inward offset shrinks the main loop.
    const auto shrunk = ec.resolvedOffsettedBound(o, n, square(0, 10, 0), 1.0f);
    ASSERT_EQ(shrunk.size(), 4u);
    // Each corner moves by 1 along its diagonal, which is 1 / sqrt(2) = 0.7071 in x and in y. The
    // offset is thus a distance travelled by the points, not the gap between old and new edges.
    for (const point& p : shrunk) EXPECT_NEAR(std::min(p[0], 10 - p[0]), 0.7071f, 1e-4f);
    // Two points enclose nothing. Functions returning a vector report this as an empty one, where
    // the mesh functions above return null.
    EXPECT_TRUE(ec.resolvedBound(o, n, {point(0, 0, 0), point(1, 0, 0)}).empty());
}

// ------------------------------------------------------------------ ribbons and lofts

namespace {

// The n points start at (r, 0, z) and run counter-clockwise seen from +z. The start is not
// repeated at the end, so lofts have to be told to close the ring.
std::vector<point> ring(float r, float z, int n)
{
    std::vector<point> p;
    for (int i = 0; i < n; ++i) {
        const float a = float(i) * 6.2831853f / float(n);
        p.emplace_back(r * std::cos(a), r * std::sin(a), z);
    }
    return p;
}

}  // namespace

// Three rings of 4 leave two bands. Closed, each band has 4 quads, 16 triangles in total; open,
// the quad between last and first point is missing and 12 remain.
TEST(Ribbons, LoftCounts)
{
    const EntityConstructor ec;
    const std::vector<std::vector<point>> rings = {ring(1, 0, 4), ring(2, 1, 4), ring(1, 2, 4)};
    struct Case {
        bool closed;
        size_t faces;
    };
    for (const Case& c : {Case{true, 16}, Case{false, 12}}) {
        MeshPtr m(ec.makeCurvesRibbon(rings, c.closed));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->vertices.size(), 12u);
        EXPECT_EQ(m->faces.size(), c.faces);
    }
    EXPECT_EQ(ec.makeCurvesRibbon({ring(1, 0, 4)}, true), nullptr);
    // Points are joined by index, so rings of different lengths have no pairing and are refused.
    EXPECT_EQ(ec.makeCurvesRibbon({ring(1, 0, 4), ring(1, 1, 5)}, true), nullptr);

    MeshPtr two(ec.make2CurvesRibbon(ring(1, 0, 6), ring(1, 2, 6), true, 0));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->faces.size(), 12u);
    // The last argument is the number of rings interpolated in between. One ring, at half height z
    // = 1, turns one band of 12 triangles into two.
    MeshPtr three(ec.make2CurvesRibbon(ring(1, 0, 6), ring(1, 2, 6), true, 1));
    ASSERT_TRUE(three);
    EXPECT_EQ(three->faces.size(), 24u);
    int middle = 0;
    for (const point& v : three->vertices) middle += v[2] == 1.0f;
    EXPECT_EQ(middle, 6);
    EXPECT_EQ(ec.make2CurvesRibbon(ring(1, 0, 6), ring(1, 2, 5), true, 0), nullptr);

    std::vector<point> grid;
    for (const auto& r : rings) grid.insert(grid.end(), r.begin(), r.end());
    // Takes the same rings as one flat list, with the points per curve first and the number of
    // curves second. The sizes must multiply to the length of the list: 4 x 3 = 12 fits, 5 x 3 =
    // 15 below does not.
    MeshPtr n(ec.makeNCurvesRibbon(grid, 4, 3, true));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->faces.size(), 16u);
    EXPECT_EQ(ec.makeNCurvesRibbon(grid, 5, 3, true), nullptr);
}

TEST(Ribbons, LoftOnAMeshBorder)
{
    const EntityConstructor ec;
    std::unique_ptr<Mesh> tri(testmesh::triangle());
    std::vector<int> border = {0, 1, 2};
    std::vector<std::vector<point>> rings = {{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}};
    // The loft is added to the mesh itself, and the same pointer comes back. It must not be put
    // into a second owner. The border vertices serve as the first ring, so just 3 vertices and 6
    // faces are added.
    Mesh* same = ec.makeCurvesRibbonFromMeshBound(tri.get(), border, rings, true);
    ASSERT_EQ(same, tri.get());
    EXPECT_EQ(tri->vertices.size(), 6u);
    EXPECT_EQ(tri->faces.size(), 7u);
    EXPECT_EQ(tri->normals.size(), 6u);
    std::vector<int> shortBorder = {0, 1};
    testmesh::CapturePrints cap(false);
    EXPECT_EQ(ec.makeCurvesRibbonFromMeshBound(tri.get(), shortBorder, rings, true), nullptr);
    // The refusal comes before the mesh is touched, so a failed call leaves the vertices from the
    // first one as they were.
    EXPECT_EQ(tri->vertices.size(), 6u);
    std::vector<std::vector<point>> none;
    EXPECT_EQ(ec.makeCurvesRibbonFromMeshBound(tri.get(), border, none, true), nullptr);
}

TEST(Ribbons, CollapsingRibbonFlags)
{
    const EntityConstructor ec;
    const std::vector<point> A = ring(1, 0, 8), B = ring(2, 1, 8);
    MeshPtr all(ec.make2OrderedCurvesRibbon(A, B, std::vector<bool>(8, true), 0));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->faces.size(), 16u);

    // Flags at 0 .. 2: points 3 .. 7 collapse onto (B2 + B0) / 2, a fan.
    std::vector<bool> flags = {true, true, true, false, false, false, false, false};
    MeshPtr fan(ec.make2OrderedCurvesRibbon(A, B, flags, 0));
    ASSERT_TRUE(fan);
    // Edges 0-1, 1-2, 2-3 and 7-0 still have two distinct ends on B and keep 2 triangles each. The
    // four edges from 3 to 7 have both ends on the midpoint, so one triangle of each pair
    // degenerates and is left out: 8 + 4 = 12.
    EXPECT_EQ(fan->faces.size(), 4u * 2 + 4u);
    // All 8 points of A, the 3 flagged points of B and one shared vertex for the five collapsed
    // points.
    EXPECT_EQ(fan->vertices.size(), 8u + 3u + 1u);
    const point mid = (B[2] + B[0]) * 0.5f;
    int atMid = 0;
    for (const point& v : fan->vertices) atMid += meshkernel::dist(v, mid) < 1e-6f;
    EXPECT_EQ(atMid, 1);
    bool consistent;
    checkOrientation(*fan, consistent);
    EXPECT_TRUE(consistent);

    // One flagged point: every other point of B moves onto it.
    std::vector<bool> one(8, false);
    one[5] = true;
    MeshPtr single(ec.make2OrderedCurvesRibbon(A, B, one, 0));
    ASSERT_TRUE(single);
    // The flagged neighbours on both sides are the same point B[5], so the midpoint is B[5]
    // itself: 8 points of A plus 1.
    EXPECT_EQ(single->vertices.size(), 9u);
    EXPECT_EQ(ec.make2OrderedCurvesRibbon(A, B, std::vector<bool>(7, true), 0), nullptr);

    // With interpolated rings only the last pair collapses.
    MeshPtr steps(ec.make2OrderedCurvesRibbon(A, B, flags, 2));
    ASSERT_TRUE(steps);
    // Two interpolated rings make three bands. The first two are full with 16 triangles each, and
    // the last is the fan of 12 from above.
    EXPECT_EQ(steps->faces.size(), 2u * 16 + 12u);
}

TEST(Ribbons, CurveHelpers)
{
    const EntityConstructor ec;
    EXPECT_FLOAT_EQ(ec.meanDist({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), 1.0f);
    // An empty curve gives 0 instead of dividing by a count of zero.
    EXPECT_EQ(ec.meanDist({}), 0.0f);
    const std::vector<point> P = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}};
    const std::vector<bool> two = {false, true, false, true, false};
    const auto s = ec.smoothMarkedPoints(P, two, 1);
    // With two marked points, P[3] is the marked neighbour of P[1] on both sides and so counts
    // twice: (3 x (5, 0) + 2 x (10, 5)) / 5 = (7, 2). Unmarked points take no part and stay put.
    EXPECT_EQ(s[1], (P[1] * 3.0f + P[3] * 2.0f) / 5.0f);
    EXPECT_EQ(s[0], P[0]);
    // The search wraps round the ends: backwards from 1 it passes 0 and 4 before reaching 3. The
    // next call goes forwards from 3 through 4 and 0 to 1.
    EXPECT_EQ(ec.previousMarkedIndex(1, two), 3);
    EXPECT_EQ(ec.nextMarkedIndex(3, two), 1);
    // Without any marked point the search ends after a full turn and returns -1, which must not be
    // used as an index.
    EXPECT_EQ(ec.nextMarkedIndex(0, std::vector<bool>(4, false)), -1);
}

// ------------------------------------------------------------------ border extensions

TEST(BorderExtension, StepsAlongTheTangentPlane)
{
    const EntityConstructor ec;
    // A circle of radius 10 with points 0.503 apart, on a flat surface: length
    // 3 takes three steps of 1, length 1 one step (1 / 0.503 is below 2).
    const std::vector<point> border = ring(10, 0, 125);
    // The side on which the border grows depends on its direction together with the normals.
    // Counter-clockwise with normals up it grows outward; the square below has its normals down
    // and grows inward.
    const std::vector<point> up(border.size(), point(0, 0, 1));
    struct Case {
        float length;
        size_t rings;
    };
    for (const Case& c : {Case{3, 4}, Case{1, 2}}) {
        MeshPtr m(ec.boundExtension(border, up, c.length));
        ASSERT_TRUE(m);
        // The border itself is the first ring, so three steps give 4 rings and one step gives 2.
        EXPECT_EQ(m->vertices.size(), border.size() * c.rings) << c.length;
        EXPECT_EQ(m->faces.size(), 2 * border.size() * (c.rings - 1));
        float rmin = 1e9f, rmax = 0;
        for (const point& v : m->vertices) {
            rmin = std::min(rmin, std::hypot(v[0], v[1]));
            rmax = std::max(rmax, std::hypot(v[0], v[1]));
            EXPECT_NEAR(v[2], 0.0f, 1e-4f);
        }
        EXPECT_NEAR(rmin, 10.0f, 0.05f);
        // The new borders are smoothed along themselves, which shrinks them a little.
        EXPECT_NEAR(rmax, 10.0f + c.length, 0.2f);
    }
    // Inward at the corners of a square the new points crowd and collapse.
    std::vector<point> sq;
    // Each side starts on its corner and stops one step short of the next, so the 80 points, 0.5
    // apart, contain no duplicates.
    for (int i = 0; i < 20; ++i) sq.emplace_back(0.5f * i, 0, 0);
    for (int i = 0; i < 20; ++i) sq.emplace_back(10, 0.5f * i, 0);
    for (int i = 0; i < 20; ++i) sq.emplace_back(10 - 0.5f * i, 10, 0);
    for (int i = 0; i < 20; ++i) sq.emplace_back(0, 10 - 0.5f * i, 0);
    const std::vector<point> down(sq.size(), point(0, 0, -1));
    MeshPtr in(ec.boundExtension(sq, down, 1.0f));
    ASSERT_TRUE(in);
    // Without merging there would be two rings of 80, that is 160 vertices. Fewer shows that
    // crowded points were joined.
    EXPECT_LT(in->vertices.size(), 2 * sq.size());
    EXPECT_GT(in->faces.size(), sq.size());
    for (const point& v : in->vertices) EXPECT_TRUE(std::isfinite(v[0]) && std::isfinite(v[1]));
    MeshPtr empty(ec.boundExtension({}, {}, 1.0f));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->vertices.empty());
}

TEST(BorderExtension, ExtrudeAlongDirections)
{
    const EntityConstructor ec;
    const std::vector<point> border = ring(10, 0, 125);
    MeshPtr wall(ec.boundExtrude(border, std::vector<point>(border.size(), point(0, 0, 1)), 3.0f, false));
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall->faces.size(), 2 * border.size() * 3);
    std::set<float> heights;
    // The heights are rounded to thousandths because they are collected in a set of floats, where
    // tiny rounding differences would count as separate levels.
    for (const point& v : wall->vertices) heights.insert(std::round(v[2] * 1000) / 1000);
    EXPECT_EQ(heights, (std::set<float>{0, 1, 2, 3}));
}

TEST(BorderExtension, SideSurfaceUnderAHole)
{
    const EntityConstructor ec;
    // A flat grid; its outer border is hole 0. Under every border vertex, an
    // extra model vertex at z = -2.9 (no face uses it).
    std::unique_ptr<Mesh> model(testmesh::grid(6));
    model->need_normals();
    std::vector<int> border;
    {
        meshkernel::HoleFiller holes(model.get());
        // The calls below address the border as hole 0, which is unambiguous only if the grid has
        // a single border loop.
        ASSERT_EQ(holes.getHolesNumber(), 1);
        ASSERT_TRUE(holes.getHole(0, border));
    }
    const size_t n = border.size();
    {
        // This tree describes the vertices as they are now. It goes out of scope before the extra
        // ones are appended, and a second tree is built afterwards that includes them.
        meshkernel::KDtree kd(model->vertices);
        MeshPtr wall(ec.makeSideSurface(model.get(), &kd, 0, 2.0f, 0, false, nullptr, nullptr));
        ASSERT_TRUE(wall);
        EXPECT_EQ(wall->faces.size(), 2 * n);
        int low = 0;
        for (const point& v : wall->vertices) low += std::abs(v[2] + 2.0f) < 1e-5f;
        EXPECT_EQ(size_t(low), n);
        // The border is turned so that the wall's faces look away from the model.
        for (const auto& f : wall->faces) {
            const point &a = wall->vertices[size_t(f[0])], &b = wall->vertices[size_t(f[1])],
                        &c = wall->vertices[size_t(f[2])];
            // Vector from the middle of the 6 x 6 grid to the face. Its z is dropped below, so the
            // test asks only whether the face looks sideways away from the model.
            const point out = (a + b + c) / 3.0f - point(3, 3, 0);
            EXPECT_GT(meshkernel::dot(meshkernel::cross(b - a, c - a), point(out[0], out[1], 0)), 0.0f);
        }
        EXPECT_EQ(ec.makeSideSurface(model.get(), &kd, 1, 2.0f, 0, false, nullptr, nullptr), nullptr);
    }
    // Adapt: the rays meet a target 3 below; the model has a vertex near every
    // hit, so the wall deepens to 3 and, touching the model there, collapses
    // into one triangle per edge.
    for (int v : border) model->vertices.push_back(model->vertices[size_t(v)] + point(0, 0, -2.9f));
    // Keeps one normal per vertex after the append, so that the arrays can still be indexed
    // together.
    model->normals.resize(model->vertices.size(), point(0, 0, 1));
    std::unique_ptr<Mesh> target(testmesh::grid(12));
    // Moves the 12 x 12 target to -3 .. 9 in x and y. It reaches 3 beyond the model on each side,
    // so rays from the border hit its inside and not its edge. The octree must be built after this
    // move.
    for (point& p : target->vertices) p = p + point(-3, -3, -3);
    std::unique_ptr<meshkernel::Octree> octree(meshkernel::buildMeshOctree(target.get()));
    meshkernel::KDtree kd(model->vertices);
    MeshPtr deep(ec.makeSideSurface(model.get(), &kd, 0, 2.0f, 0, true, target.get(), octree.get()));
    ASSERT_TRUE(deep);
    // The hits at z = -3 are 0.1 from the extra vertices at -2.9, which counts as touching.
    // Compare the 2n faces of the plain wall above.
    EXPECT_EQ(deep->faces.size(), n);
    int bottom = 0;
    for (const point& v : deep->vertices) bottom += std::abs(v[2] + 3.0f) < 1e-4f;
    EXPECT_EQ(size_t(bottom), n);
}

TEST(BorderExtension, StripAroundAHoleInThePlane)
{
    const EntityConstructor ec;
    std::unique_ptr<Mesh> model(testmesh::grid(8));
    MeshPtr strip(ec.make_extension(model.get(), 0, 1.0f, point(0, 0, 0), point(0, 0, 1)));
    ASSERT_TRUE(strip);
    const size_t n = strip->vertices.size() / 2;
    EXPECT_EQ(n, 32u);
    EXPECT_EQ(strip->faces.size(), 2 * n);
    // Vertices come in pairs: 2k on the border and 2k + 1 its partner on the outer side. The grid
    // has 4 x 8 = 32 border points, so there are 32 pairs.
    for (size_t k = 0; k < n; ++k) {
        const point& b = strip->vertices[2 * k];
        const point& e = strip->vertices[2 * k + 1];
        EXPECT_EQ(e[2], 0.0f);
        // Outward from the border, by up to about the width (much less at the
        // corners, which the smoothing pulls back towards their neighbours).
        const float out = std::max({-e[0], e[0] - 8, -e[1], e[1] - 8});
        // The value is the largest overshoot past the four sides of the 8 x 8 square, so it is
        // positive only for a point outside.
        EXPECT_GT(out, 0.1f) << k;
        EXPECT_LT(meshkernel::dist(b, e), 1.5f);
    }
    EXPECT_EQ(ec.make_extension(model.get(), 1, 1.0f, point(0, 0, 0), point(0, 0, 1)), nullptr);
}

// ------------------------------------------------------------------ knot

TEST(FactoryKnot, TubeAroundTheTrefoil)
{
    const EntityConstructor ec;
    MeshPtr a(ec.make_knot(3, 3, 0.1f)), b(ec.make_knot(1, 0, 0.1f));
    ASSERT_TRUE(a && b);
    // Counts below 3 are raised to 3, so 1 x 0 gives the same 3 x 3 = 9 vertices as asking for the
    // minimum directly.
    EXPECT_EQ(a->vertices, b->vertices);
    EXPECT_EQ(a->vertices.size(), 9u);
    MeshPtr k(ec.make_knot(64, 8, 0.1f));
    ASSERT_EQ(k->vertices.size(), 512u);
    bool consistent;
    // No open edge means that both seams are joined: the one round the tube and the one where the
    // last ring meets the first.
    EXPECT_EQ(checkOrientation(*k, consistent), 0u);  // closed
    EXPECT_TRUE(consistent);
    // Ring 0 lies round (1/3, 2/3, 1/3), across the tangent (4, 1, 0).
    const point c(1.0f / 3, 2.0f / 3, 1.0f / 3);
    const point t = meshkernel::normalized(point(4, 1, 0));
    // The first 8 vertices form ring 0. Equal distance from the centre together with no component
    // along the tangent means a circle of radius 0.1 square to the curve.
    for (int j = 0; j < 8; ++j) {
        const point& v = k->vertices[size_t(j)];
        EXPECT_NEAR(meshkernel::dist(v, c), 0.1f, 1e-5f);
        EXPECT_NEAR(meshkernel::dot(v - c, t), 0.0f, 1e-5f);
    }
}
