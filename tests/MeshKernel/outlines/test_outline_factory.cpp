// The mesh factory's outline operations: extrusions, flat triangulations and
// resolved bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "EntityConstructor.h"
#include "TestMeshes.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

using MeshPtr = std::unique_ptr<Mesh>;

std::vector<point> square(float lo, float hi, float z)
{
    return {{lo, lo, z}, {hi, lo, z}, {hi, hi, z}, {lo, hi, z}};
}

// Directed edge counts: a consistently oriented mesh uses every directed edge
// at most once. Returns the undirected edges used once (the open border).
size_t checkOrientation(const Mesh& m, bool& consistent)
{
    std::map<std::pair<int, int>, int> directed;
    for (const auto& f : m.faces)
        for (int k = 0; k < 3; ++k) ++directed[{f[k], f[(k + 1) % 3]}];
    consistent = true;
    size_t border = 0;
    for (const auto& [e, c] : directed) {
        if (c > 1) consistent = false;
        if (!directed.count({e.second, e.first})) ++border;
    }
    return border;
}

double signedVolume(const Mesh& m)
{
    double v = 0;
    for (const auto& f : m.faces) {
        const point &a = m.vertices[size_t(f[0])], &b = m.vertices[size_t(f[1])], &c = m.vertices[size_t(f[2])];
        v += meshkernel::dot(a, meshkernel::cross(b, c));
    }
    return v / 6;
}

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

TEST(OutlineExtrusion, SquareDownToThePlaneInFiveLayers)
{
    const EntityConstructor ec;
    bool dropped = true;
    MeshPtr m(ec.make_extrusionToPlane3(point(0, 0, 0), point(0, 0, 1), square(0, 4, 2), dropped, 5, true, true, -1,
                                        0, -1));
    ASSERT_TRUE(m);
    EXPECT_FALSE(dropped);
    ASSERT_EQ(m->vertices.size(), 20u);
    const float heights[] = {2, 1.5f, 1, 0.5f, 0};
    for (int r = 0; r < 5; ++r)
        for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(m->vertices[size_t(r * 4 + j)][2], heights[r]);
    ASSERT_EQ(m->faces.size(), 34u);
    for (size_t f = 32; f < 34; ++f)
        for (int k = 0; k < 3; ++k) EXPECT_GE(m->faces[f][k], 16);  // cap on the last ring
    bool consistent;
    EXPECT_EQ(checkOrientation(*m, consistent), 4u);  // only the outline's ring stays open
    EXPECT_TRUE(consistent);
    // Closing the top the same way makes a box of the right volume.
    for (size_t f = 32; f < 34; ++f)
        m->faces.emplace_back(m->faces[f][0] - 16, m->faces[f][2] - 16, m->faces[f][1] - 16);
    EXPECT_NEAR(std::abs(signedVolume(*m)), 32.0, 1e-4);
}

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
    EXPECT_EQ(m->vertices.size() % 3, 0u);
    EXPECT_LT(m->vertices.size() / 3, twisted.size());
    bool consistent;
    checkOrientation(*m, consistent);
    EXPECT_TRUE(consistent);
}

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
    for (const point& v : flat->vertices) EXPECT_EQ(v[2], 0.0f);
    EXPECT_EQ(flat->faces.size(), 2u);
    // A zero normal counts as (1, 0, 0): the outline in x = 3 goes to x = 0.
    const std::vector<point> side = {{3, 0, 0}, {3, 1, 0}, {3, 1, 1}, {3, 0, 1}};
    MeshPtr x(ec.make_extrusionToPlane3(point(0, 0, 0), point(0, 0, 0), side, dropped, 2, true, false, -1, 0, -1));
    ASSERT_TRUE(x);
    for (int j = 4; j < 8; ++j) EXPECT_EQ(x->vertices[size_t(j)][0], 0.0f);
    // A grid cap is a separate mesh appended to the extrusion.
    MeshPtr grid(ec.make_extrusionToPlane3(point(0, 0, 0), point(0, 0, 1), square(0, 4, 2), dropped, 2, true, true,
                                           1.0f, 0, -1));
    ASSERT_TRUE(grid);
    EXPECT_GT(grid->vertices.size(), 8u);
    EXPECT_NEAR(std::abs(area(*grid, point(0, 0, 1))), 16.0, 1e-3);
}

TEST(OutlineExtrusion, AlongADirectionAndTowardsAPlane)
{
    const EntityConstructor ec;
    const auto pts = square(0, 1, 0);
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
        EXPECT_EQ(m->vertices.back()[2], 0.5f * float(c.layers - 1));
    }
    MeshPtr empty(ec.make_extrusion(0, point(0, 0, 1), 1, pts, true));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->vertices.empty());
    EXPECT_EQ(ec.make_extrusion(3, point(0, 0, 1), 1, {point(0, 0, 0)}, true), nullptr);

    // Down to the plane z = -2 and capped there: a closed-bottom cup.
    MeshPtr cup(ec.make_extrusion_toPlane(3, point(0, 0, -1), point(0, 0, -2), square(0, 2, 0), true, true));
    ASSERT_TRUE(cup);
    bool consistent;
    EXPECT_EQ(checkOrientation(*cup, consistent), 4u);
    EXPECT_EQ(cup->normals.size(), cup->vertices.size());
    for (const point& v : cup->vertices) EXPECT_TRUE(v[2] == 0 || v[2] == -1 || v[2] == -2);
    MeshPtr one(ec.make_extrusion_toPlane(1, point(0, 0, -1), point(0, 0, -2), square(0, 2, 0), true, false));
    ASSERT_TRUE(one);
    for (const point& v : one->vertices) EXPECT_EQ(v[2], 0.0f);
}

TEST(OutlineFlat, TriangulationsOnAPlane)
{
    const EntityConstructor ec;
    MeshPtr ear(ec.flatTriangulated3(point(0, 0, 1), point(0, 0, 2), square(0, 3, 5), false, 0));
    ASSERT_TRUE(ear);
    EXPECT_EQ(ear->faces.size(), 2u);
    for (const point& v : ear->vertices) EXPECT_EQ(v[2], 1.0f);
    MeshPtr grid(ec.flatTriangulated3(point(0, 0, 1), point(0, 0, 2), square(0, 3, 5), true, 0.5f));
    ASSERT_TRUE(grid);
    EXPECT_GT(grid->vertices.size(), 4u);
    EXPECT_NEAR(area(*grid, point(0, 0, 1)), 9.0, 1e-4);
    MeshPtr holed(ec.makeFlatRegularTriangulation(point(0, 0, 0), point(0, 0, 1), square(0, 6, 0), square(2, 4, 0)));
    ASSERT_TRUE(holed);
    EXPECT_NEAR(area(*holed, point(0, 0, 1)), 32.0, 1e-4);
    EXPECT_EQ(ec.flatTriangulated3(point(0, 0, 0), point(0, 0, 1), {point(0, 0, 0)}, false, 0), nullptr);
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
    EXPECT_EQ(main, (std::vector<uint64_t>{0, 1, 2, 3, 7, 8, 9, 10}));
    const auto loops = ec.resolvedBoundsIndices(o, n, curl);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(loops[1], (std::vector<uint64_t>{4, 5, 6}));
    const auto bounds = ec.resolvedBounds(o, n, curl);
    ASSERT_EQ(bounds.size(), 2u);
    EXPECT_EQ(bounds[0].size(), 8u);
    for (const point& p : ec.resolvedBound(o, n, curl)) EXPECT_EQ(p[2], 0.0f);

    const auto flat = ec.resolvedBound3D(o, n, curl);
    ASSERT_EQ(flat.size(), curl.size());
    const point mid = (curl[3] + curl[7]) * 0.5f;
    for (size_t i = 0; i < curl.size(); ++i) EXPECT_EQ(flat[i], i >= 4 && i <= 6 ? mid : curl[i]) << i;
    EXPECT_EQ(ec.resolvedBound3D(o, n, square(0, 1, 0)), square(0, 1, 0));

    // An inward offset shrinks the main loop.
    const auto shrunk = ec.resolvedOffsettedBound(o, n, square(0, 10, 0), 1.0f);
    ASSERT_EQ(shrunk.size(), 4u);
    for (const point& p : shrunk) EXPECT_NEAR(std::min(p[0], 10 - p[0]), 0.7071f, 1e-4f);
    EXPECT_TRUE(ec.resolvedBound(o, n, {point(0, 0, 0), point(1, 0, 0)}).empty());
}
