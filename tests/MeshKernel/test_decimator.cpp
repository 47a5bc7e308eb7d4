// Threshold-sweep quadric decimator and undercuts cleaner: the entry points'
// refusals and targets, the quality of a closed decimation (count, manifold,
// flips, Hausdorff distance), border preservation, lossless collapses on a flat
// grid, the selection mode, continuation across calls, and undercut removal
// under an overhang.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Decimator.h"
#include "DecimationTestKit.h"
#include "UndercutsCleaner.h"

using meshkernel::Decimator;
using meshkernel::KDtree;
using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::UndercutsCleaner;

TEST(Decimator, RefusalsAndTargets)
{
    std::unique_ptr<Mesh> two(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}}));
    Decimator d2(two.get());
    EXPECT_EQ(d2.decimate(0.5f), nullptr);
    EXPECT_EQ(d2.decimate(100, 7.0f, false, false), nullptr);

    std::unique_ptr<Mesh> sphere(testmesh::sphere(10.0f, 24, 12));
    const size_t faces = sphere->faces.size();
    struct Case {
        float ratio;
        bool null;
    };
    for (const Case& c : {Case{0.0f, true}, Case{-1.0f, true}, Case{std::nanf(""), true}}) {
        Decimator d(sphere.get());
        EXPECT_EQ(d.decimate(c.ratio), nullptr) << c.ratio;
    }
    Decimator small(sphere.get());
    EXPECT_EQ(small.decimate(3, 7.0f, false, false), nullptr);

    // A ratio of 1 or more: nothing collapses; an unused vertex is dropped and the
    // result carries fresh normals.
    sphere->vertices.push_back(point(50, 50, 50));
    Decimator whole(sphere.get());
    std::unique_ptr<Mesh> same(whole.decimate(1.5f));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->faces.size(), faces);
    EXPECT_EQ(same->vertices.size(), sphere->vertices.size() - 1);
    EXPECT_EQ(same->normals.size(), same->vertices.size());
    sphere->vertices.pop_back();
}

TEST(Decimator, ClosedSurfaceKeepsShapeManifoldAndOrientation)
{
    std::unique_ptr<Mesh> sphere(testmesh::sphere(10.0f, 96, 48));  // 9024 faces
    Decimator d(sphere.get());
    std::unique_ptr<Mesh> out(d.decimate(900, 7.0f, false, false));
    ASSERT_TRUE(out);
    EXPECT_LE(out->faces.size(), 900u);
    EXPECT_GE(out->faces.size(), 898u);
    EXPECT_TRUE(decimtest::closedManifold(*out));
    EXPECT_EQ(decimtest::flippedFaces(*sphere, *out), 0);
    EXPECT_LT(decimtest::hausdorff(*sphere, *out), 0.25);  // r = 10
    EXPECT_EQ(out->normals.size(), out->vertices.size());
    // The input is untouched.
    EXPECT_EQ(sphere->faces.size(), 9024u);

    // A second call continues from the first result.
    std::unique_ptr<Mesh> further(d.decimate(0.5f));
    ASSERT_TRUE(further);
    EXPECT_LE(further->faces.size(), 450u);
    EXPECT_TRUE(decimtest::closedManifold(*further));
}

// No collapse breaks the surface: a thin ring collapsed as far as it goes stays
// a closed, edge-manifold, outward surface (it stops short of the target rather
// than fold two faces onto one edge), and a scan with a flap on its border is
// decimated around the flap's vertices with no new faulty edge and, when asked,
// its border in place.
TEST(Decimator, NoCollapseBreaksTheSurface)
{
    std::unique_ptr<Mesh> ring(decimtest::thinRing());
    for (const int target : {24, 40, 80}) {
        Decimator d(ring.get());
        std::unique_ptr<Mesh> out(d.decimate(target, 7.0f, false, false));
        ASSERT_TRUE(out) << target;
        EXPECT_LT(out->faces.size(), ring->faces.size() / 4) << target;
        EXPECT_TRUE(decimtest::closedManifold(*out)) << target;
        double volume = 0;  // outward: positive
        for (const Mesh::Face& f : out->faces)
            volume += double(dot(out->vertices[size_t(f[0])],
                                 cross(out->vertices[size_t(f[1])], out->vertices[size_t(f[2])])));
        EXPECT_GT(volume, 0.0) << target;
    }

    std::unique_ptr<Mesh> scan(decimtest::bumpyGrid(30));
    decimtest::addBorderFlap(*scan);
    const auto [badIn, openIn] = decimtest::badAndOpenEdges(*scan);
    ASSERT_EQ(badIn, 1);
    for (const bool preserve : {true, false}) {
        Decimator d(scan.get());
        std::unique_ptr<Mesh> out(d.decimate(300, 7.0f, preserve, false));
        ASSERT_TRUE(out);
        EXPECT_LE(out->faces.size(), 300u);
        const auto [bad, open] = decimtest::badAndOpenEdges(*out);
        EXPECT_LE(bad, badIn) << preserve;  // no new faulty edge
        if (preserve) {
            EXPECT_EQ(open, openIn);
            EXPECT_LT(decimtest::hausdorff(*scan, *out), 0.3);
        }
    }
}

namespace {

// A bumpy sheet that runs along x to x = 20 and folds back over itself to x =
// 12, the two layers on the same points (a fold of zero thickness, as scans
// carry): the edges at x = 20 have one face of each layer, back to back.
Mesh* foldedSheet()
{
    const int nx = 20, back = 8, ny = 20;
    auto height = [](float x, float y) { return 0.3f * std::sin(0.5f * x) + 0.2f * std::cos(0.4f * y); };
    Mesh* m = new Mesh;
    // Profile columns: x = 0 .. 20, then 19 .. 12 on the way back.
    std::vector<float> xs;
    for (int i = 0; i <= nx; ++i) xs.push_back(float(i));
    for (int i = 1; i <= back; ++i) xs.push_back(float(nx - i));
    const int cols = int(xs.size());
    for (int j = 0; j <= ny; ++j)
        for (const float x : xs) m->vertices.push_back(point(x, float(j), height(x, float(j))));
    auto id = [cols](int i, int j) { return j * cols + i; };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i + 1 < cols; ++i) {
            m->faces.push_back(Mesh::Face(id(i, j), id(i + 1, j), id(i + 1, j + 1)));
            m->faces.push_back(Mesh::Face(id(i, j), id(i + 1, j + 1), id(i, j + 1)));
        }
    return m;
}

}  // namespace

// The fold keeps its place: its ends cannot slide off it along the layers'
// common plane at no cost, so the folded edge stays where it was.
TEST(Decimator, AFoldOfZeroThicknessKeepsItsEdge)
{
    std::unique_ptr<Mesh> sheet(foldedSheet());
    const auto [badIn, openIn] = decimtest::badAndOpenEdges(*sheet);
    ASSERT_EQ(badIn, 0);
    for (const bool preserve : {true, false}) {
        Decimator d(sheet.get());
        std::unique_ptr<Mesh> out(d.decimate(int(sheet->faces.size() / 6), 7.0f, preserve, false));
        ASSERT_TRUE(out) << preserve;
        // The farthest vertex of the fold from the result.
        const meshkernel::meshDistance distance(out.get());
        float worst = 0.0f;
        for (const point& p : sheet->vertices)
            if (p[0] == 20.0f) worst = std::max(worst, distance.getUnsignedDistanceFrom(p));
        EXPECT_LT(worst, 0.05f) << preserve;
        EXPECT_EQ(decimtest::badAndOpenEdges(*out).first, 0) << preserve;
    }
}

TEST(Decimator, PreservedBorderKeepsItsVertices)
{
    std::unique_ptr<Mesh> grid(decimtest::bumpyGrid(30));
    const std::vector<point> border = decimtest::borderPositions(*grid);
    for (bool preserve : {true, false}) {
        Decimator d(grid.get());
        std::unique_ptr<Mesh> out(d.decimate(0.2f, 7.0f, preserve));
        ASSERT_TRUE(out);
        EXPECT_LT(out->faces.size(), grid->faces.size() / 2);
        int kept = 0;
        for (const point& p : border) kept += decimtest::hasVertexAt(*out, p);
        if (preserve)
            EXPECT_EQ(kept, int(border.size()));
        else
            EXPECT_LT(kept, int(border.size()));
        EXPECT_EQ(decimtest::flippedFaces(*grid, *out), 0);
    }
}

TEST(Decimator, LosslessOnAFlatGrid)
{
    std::unique_ptr<Mesh> grid(testmesh::grid(12));
    const std::vector<point> border = decimtest::borderPositions(*grid);
    {
        Decimator d(grid.get());
        d.decimate_looseless(true, false);
        // Nothing is lost: a target at or above the count returns the lossless result.
        std::unique_ptr<Mesh> out(d.decimate(1000000, 7.0f, true, false));
        ASSERT_TRUE(out);
        EXPECT_LT(out->faces.size(), grid->faces.size() / 2);
        for (const point& p : border) EXPECT_TRUE(decimtest::hasVertexAt(*out, p)) << p[0] << "," << p[1];
        double area = 0;
        for (int f = 0; f < int(out->faces.size()); ++f) area += out->area(f);
        EXPECT_NEAR(area, 144.0, 1e-3);
        for (const point& p : out->vertices) EXPECT_EQ(p[2], 0.0f);
        EXPECT_EQ(decimtest::flippedFaces(*grid, *out), 0);
    }
    {
        // Without the border kept, boundary edges cost nothing either: the outline shrinks.
        Decimator d(grid.get());
        d.decimate_looseless(false, false);
        std::unique_ptr<Mesh> out(d.decimate(1000000, 7.0f, false, false));
        ASSERT_TRUE(out);
        int kept = 0;
        for (const point& p : border) kept += decimtest::hasVertexAt(*out, p);
        EXPECT_LT(kept, int(border.size()));
    }
}

TEST(Decimator, SelectionEatsTheAreaAroundThePoints)
{
    std::unique_ptr<Mesh> grid(decimtest::bumpyGrid(40));
    const std::vector<point> selection = {point(20, 20, 0), point(21, 20, 0)};
    std::vector<point> sel = selection;
    for (point& p : sel) p[2] = 0.6f * std::sin(p[0] * 0.5f) * std::cos(p[1] * 0.4f);
    KDtree tree(sel);
    auto nearCount = [&](const Mesh& m, float r) {
        int n = 0;
        for (const point& p : m.vertices) n += tree.closest_to_pt(p.data(), r * r) != nullptr;
        return n;
    };
    testmesh::CapturePrints cap(true);
    Decimator d(grid.get());
    std::unique_ptr<Mesh> out(d.decimateSelection(&tree, 3.0f, true));
    ASSERT_TRUE(out);
    EXPECT_GT(nearCount(*grid, 3.0f), 20);
    EXPECT_LE(nearCount(*out, 3.0f), 2);
    EXPECT_EQ(cap.out().rfind("OutValue " + std::to_string(nearCount(*out, 3.0f)), 0), 0u) << cap.out();
    // Far from the selection nothing moved.
    for (const point& p : grid->vertices)
        if (dist(p, sel[0]) > 8.0f) {
            EXPECT_TRUE(decimtest::hasVertexAt(*out, p));
        }
    EXPECT_EQ(out->normals.size(), out->vertices.size());
}

TEST(UndercutsCleaner, ConvexMeshHasNothingHidden)
{
    std::unique_ptr<Mesh> sphere(testmesh::sphere(5.0f, 24, 12));
    auto octree = decimtest::makeOctree(sphere.get());
    for (const point& dir : {point(0, 0, 1), point(1, 1, 0), point(0.3f, -0.2f, -1)}) {
        UndercutsCleaner cleaner(sphere.get(), octree.get(), dir);
        std::unique_ptr<Mesh> out(cleaner.clean(false));
        EXPECT_EQ(out->faces.size(), sphere->faces.size());
        EXPECT_EQ(out->vertices.size(), sphere->vertices.size());
    }
    std::unique_ptr<Mesh> empty(new Mesh);
    empty->vertices = {point(0, 0, 0), point(1, 0, 0)};
    UndercutsCleaner none(empty.get(), octree.get(), point(0, 0, 1));
    std::unique_ptr<Mesh> out(none.clean(false));
    EXPECT_TRUE(out->vertices.empty());
    EXPECT_TRUE(out->faces.empty());
}

TEST(UndercutsCleaner, OverhungFloorIsCollapsedAway)
{
    // A floor 0..20 facing +z and, one unit above its middle, a roof plate over
    // 6..14 facing down. Looking along +z the floor under the roof is hidden.
    // Every ray from a floor vertex runs at whole x and y, many of them exactly
    // in planes where octree cells meet.
    std::unique_ptr<Mesh> scene(testmesh::grid(20));
    const int floorVertices = int(scene->vertices.size());
    std::unique_ptr<Mesh> roof(testmesh::grid(8));
    for (point& p : roof->vertices) scene->vertices.push_back(point(p[0] + 6, p[1] + 6, 1.0f));
    for (const Mesh::Face& f : roof->faces)
        scene->faces.push_back(Mesh::Face(f[0] + floorVertices, f[2] + floorVertices, f[1] + floorVertices));
    auto octree = decimtest::makeOctree(scene.get());
    auto under = [&](const point& p) {
        return p[2] == 0.0f && p[0] > 6.5f && p[0] < 13.5f && p[1] > 6.5f && p[1] < 13.5f;
    };
    auto count = [&](const Mesh& m, auto pred) {
        int n = 0;
        for (const point& p : m.vertices) n += pred(p);
        return n;
    };
    UndercutsCleaner cleaner(scene.get(), octree.get(), point(0, 0, 1));
    std::unique_ptr<Mesh> out(cleaner.clean(false));
    EXPECT_EQ(count(*scene, under), 49);
    EXPECT_LE(count(*out, under), 4);
    // The roof and the open floor around it stay.
    auto roofPoint = [](const point& p) { return p[2] == 1.0f; };
    EXPECT_EQ(count(*out, roofPoint), 81);
    for (const point& p : scene->vertices)
        if (p[2] == 0.0f && (p[0] < 5 || p[0] > 16 || p[1] < 5 || p[1] > 16)) {
            EXPECT_TRUE(decimtest::hasVertexAt(*out, p)) << p[0] << "," << p[1];
        }
    EXPECT_EQ(out->normals.size(), out->vertices.size());
}
