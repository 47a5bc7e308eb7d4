// Triangle strips (building, converting, unpacking) and range-grid triangulation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "Mesh.h"
#include "TestMeshes.h"

using meshkernel::Mesh;
using meshkernel::point;
using testmesh::CapturePrints;

namespace {

using FaceKey = std::array<int, 3>;

// A face up to rotation of its corners (orientation kept): smallest index first.
FaceKey rotated(const Mesh::Face& f)
{
    // Picks the position of the smallest index, then reads the corners cyclically from there, so
    // the winding survives: {2, 1, 3} becomes {1, 3, 2}, while the mirrored face {1, 2, 3} keeps a
    // different key.
    int k = 0;
    if (f[1] < f[k]) k = 1;
    if (f[2] < f[k]) k = 2;
    return {f[k], f[(k + 1) % 3], f[(k + 2) % 3]};
}

std::vector<FaceKey> sorted_faces(const std::vector<Mesh::Face>& faces)
{
    // Duplicates stay in the list, so a face produced twice makes a comparison fail just as a lost
    // one does.
    std::vector<FaceKey> out;
    for (const Mesh::Face& f : faces) out.push_back(rotated(f));
    std::sort(out.begin(), out.end());
    return out;
}

// Splits a length-prefixed list into its strips; fails the test on a bad length.
std::vector<std::vector<int>> strips_of(const std::vector<int>& t)
{
    std::vector<std::vector<int>> out;
    for (size_t i = 0; i < t.size();) {
        const int len = t[i];
        EXPECT_GE(len, 0);
        EXPECT_LE(i + 1 + size_t(len), t.size());
        // The EXPECTs above record a failure but do not leave the function; this break is what
        // keeps the iterators below inside t.
        if (len < 0 || i + 1 + size_t(len) > t.size()) break;
        out.emplace_back(t.begin() + std::ptrdiff_t(i) + 1, t.begin() + std::ptrdiff_t(i) + 1 + len);
        i += size_t(len) + 1;
    }
    return out;
}

}  // namespace

// ------------------------------------------------------------------ need_tstrips / unpack

TEST(Strips, SingleTriangleIsOneStripOfThree)
{
    CapturePrints cap;
    std::unique_ptr<Mesh> m(testmesh::triangle());
    m->need_tstrips();
    // One length entry, then that many vertex indices.
    EXPECT_EQ(m->tstrips, (std::vector<int>{3, 0, 1, 2}));
    // The average counts triangles, not vertices: a strip of three vertices reports 1.0.
    EXPECT_NE(cap.out().find("Done.\n  1 strips (Avg. length 1.0)\n"), std::string::npos)
        << cap.out();
}

TEST(Strips, TwoTrianglesShareOneStripAndUnpackKeepsOrientation)
{
    std::unique_ptr<Mesh> m(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}}));
    const auto original = sorted_faces(m->faces);
    m->need_tstrips();
    // The faces share edge 1-2, so four vertices cover both, and the length entry makes five. The
    // vertex order is left open here; the round trip below checks the faces instead.
    ASSERT_EQ(m->tstrips.size(), 5u);
    EXPECT_EQ(m->tstrips[0], 4);
    // unpack_tstrips does nothing while faces are present, so they have to go first.
    m->faces.clear();
    m->unpack_tstrips();
    EXPECT_EQ(sorted_faces(m->faces), original);
}

TEST(Strips, IsolatedFacesAreEachTheirOwnStrip)
{
    std::unique_ptr<Mesh> m(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0},
                                            {9, 0, 0}, {10, 0, 0}, {9, 1, 0}},
                                           {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}));
    m->need_tstrips();
    const auto strips = strips_of(m->tstrips);
    ASSERT_EQ(strips.size(), 3u);
    // Sorting makes the order of the strips irrelevant, but the vertices inside a strip are
    // compared as they stand, so each strip must start at its face's first corner.
    std::vector<std::vector<int>> sorted = strips;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::vector<int>>{{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}));
}

// Stripping then unpacking gives back every face exactly once, with its
// orientation, and far fewer strips than faces on connected meshes.
TEST(Strips, StripThenUnpackReproducesFaces)
{
    struct Case {
        const char* name;
        Mesh* mesh;
    };
    // The meshes are raw pointers here; the loop hands each one to a unique_ptr, so an entry can
    // be used only once.
    const Case cases[] = {
        {"tetrahedron", testmesh::tetrahedron()},
        {"cube", testmesh::cube()},
        {"grid", testmesh::grid(12)},
        {"sphere", testmesh::sphere(2.0f, 24, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Mesh> m(c.mesh);
        const auto original = sorted_faces(m->faces);
        m->need_tstrips();
        const auto strips = strips_of(m->tstrips);
        size_t triangles = 0;
        for (const auto& s : strips) {
            EXPECT_GE(s.size(), 3u);
            // A strip of n vertices holds n - 2 triangles, each vertex after the second adding
            // one.
            triangles += s.size() - 2;
        }
        EXPECT_EQ(triangles, original.size());
        // Asks for more than three triangles per strip on average. Meshes of 20 faces or fewer are
        // exempt, since a few short strips would already break that ratio.
        if (original.size() > 20) EXPECT_LT(strips.size() * 3, original.size());

        m->faces.clear();
        m->unpack_tstrips();
        EXPECT_EQ(sorted_faces(m->faces), original);
    }
}

TEST(Strips, NeedTstripsKeepsExistingStripsAndIgnoresPointSets)
{
    std::unique_ptr<Mesh> m(testmesh::cube());
    // A made-up strip serves as a marker: finding it unchanged afterwards shows that nothing was
    // rebuilt.
    m->tstrips = {3, 0, 2, 1};
    m->need_tstrips();
    EXPECT_EQ(m->tstrips, (std::vector<int>{3, 0, 2, 1}));

    std::unique_ptr<Mesh> points(testmesh::make({{0, 0, 0}, {1, 0, 0}}, {}));
    points->need_tstrips();
    EXPECT_TRUE(points->tstrips.empty());
}

TEST(Strips, UnpackAlternatesOrientationAndSkipsUnusableStrips)
{
    std::unique_ptr<Mesh> m(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}}, {}));
    // A 5-vertex strip, a 2-vertex strip (no triangle), a strip naming vertex 9 of 5.
    m->tstrips = {5, 0, 1, 2, 3, 4, 2, 0, 1, 3, 0, 1, 9};
    CapturePrints cap;
    m->unpack_tstrips();
    // The strip 0 1 2 3 4 gives three triangles, and every second one has its first two corners
    // swapped to keep the winding: 1 2 3 comes out as {2, 1, 3}. The other two strips add nothing.
    const std::vector<Mesh::Face> expected = {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}};
    EXPECT_EQ(m->faces, expected);
    EXPECT_NE(cap.out().find("Done.\n  3 triangles\n"), std::string::npos) << cap.out();
    // Unpacking leaves the strip list in place, unusable strips included: 6 + 3 + 4 entries.
    EXPECT_EQ(m->tstrips.size(), 13u);

    // Faces present: nothing happens.
    m->tstrips = {3, 4, 3, 2};
    m->unpack_tstrips();
    EXPECT_EQ(m->faces, expected);
}

TEST(Strips, UnpackStopsAtALengthPastTheEnd)
{
    std::unique_ptr<Mesh> m(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}));
    // The second strip claims 40 vertices but only two entries follow. The triangle unpacked
    // before it is kept.
    m->tstrips = {3, 0, 1, 2, 40, 0, 1};
    m->unpack_tstrips();
    EXPECT_EQ(m->faces, (std::vector<Mesh::Face>{{0, 1, 2}}));
}

// ------------------------------------------------------------------ convert_strips

TEST(Strips, ConvertBetweenForms)
{
    Mesh m;
    const std::vector<int> prefixed = {3, 0, 1, 2, 4, 5, 6, 7, 8};
    // Both forms spend one extra entry per strip, before or after its vertices, so a conversion
    // never changes the size of the list: nine entries either way.
    const std::vector<int> terminated = {0, 1, 2, -1, 5, 6, 7, 8, -1};

    m.tstrips = prefixed;
    m.convert_strips(Mesh::LENGTH_PREFIXED);  // already in that form
    EXPECT_EQ(m.tstrips, prefixed);
    m.convert_strips(Mesh::MINUS_ONE_TERMINATED);
    EXPECT_EQ(m.tstrips, terminated);
    m.convert_strips(Mesh::MINUS_ONE_TERMINATED);  // already in that form
    EXPECT_EQ(m.tstrips, terminated);
    m.convert_strips(Mesh::LENGTH_PREFIXED);
    EXPECT_EQ(m.tstrips, prefixed);

    m.tstrips.clear();
    m.convert_strips(Mesh::MINUS_ONE_TERMINATED);
    EXPECT_TRUE(m.tstrips.empty());

    // A length that runs past the end stays inside the list.
    m.tstrips = {2, 0, 1, 7, 3};
    m.convert_strips(Mesh::MINUS_ONE_TERMINATED);
    // The first strip converts normally to 0, 1, -1. The cut-off one leaves -1 in both of its
    // slots, so vertex 3 disappears while the list keeps its five entries.
    EXPECT_EQ(m.tstrips, (std::vector<int>{0, 1, -1, -1, -1}));
}

// ------------------------------------------------------------------ triangulate_grid

namespace {

// w x h grid of vertices at (c, r, 1), cell (r, c) -> vertex r * w + c.
Mesh* grid_mesh(int w, int h)
{
    Mesh* m = new Mesh;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            // The height of 1 matters: with z = 0 the first vertex would sit at the exact origin,
            // which triangulate_grid treats as a missing sample.
            m->vertices.push_back(point(float(c), float(r), 1.0f));
            m->grid.push_back(r * w + c);
        }
    m->gridWidth = w;
    m->gridHeight = h;
    return m;
}

}  // namespace

TEST(Grid, FullGridAndMissingCentre)
{
    CapturePrints cap;
    std::unique_ptr<Mesh> m(grid_mesh(3, 3));
    m->triangulate_grid(false);
    // 3 x 3 vertices form 2 x 2 blocks with two triangles each.
    EXPECT_EQ(m->faces.size(), 8u);
    EXPECT_NE(cap.out().find("Triangulating... 8 faces.\n  "), std::string::npos) << cap.out();

    std::unique_ptr<Mesh> holed(grid_mesh(3, 3));
    // Cell 4 is a corner of all four blocks, so each is left with three corners and yields one
    // triangle instead of two.
    holed->grid[4] = -1;
    holed->triangulate_grid(false);
    EXPECT_EQ(holed->faces.size(), 4u);
    for (const Mesh::Face& f : holed->faces)
        for (int k = 0; k < 3; ++k) EXPECT_NE(f[k], 4);
}

TEST(Grid, InvalidCellsBecomeMissing)
{
    std::unique_ptr<Mesh> m(grid_mesh(3, 2));
    m->vertices[1] = point(0, 0, 0);  // a vertex at the exact origin counts as no sample
    m->grid[3] = 99;                  // not a vertex
    m->grid[5] = -7;
    m->triangulate_grid(false);
    // The grid itself is rewritten, with every kind of unusable cell becoming -1. Both blocks then
    // have only two usable corners (0 and 4, 2 and 4), too few for a triangle.
    EXPECT_EQ(m->grid, (std::vector<int>{0, -1, 2, -1, 4, -1}));
    EXPECT_TRUE(m->faces.empty());
}

TEST(Grid, BlockSplitsAlongShorterDiagonalAndThreeCellCases)
{
    // One 2x2 block: ll = 0, lr = 1, ul = 2, ur = 3.
    auto block = [](point ll, point lr, point ul, point ur) {
        Mesh* m = testmesh::make({ll, lr, ul, ur}, {});
        m->grid = {0, 1, 2, 3};
        m->gridWidth = 2;
        m->gridHeight = 2;
        return m;
    };
    {
        SCOPED_TRACE("square: tie splits along lr-ul");
        std::unique_ptr<Mesh> m(block({1, 1, 1}, {2, 1, 1}, {1, 2, 1}, {2, 2, 1}));
        m->triangulate_grid(false);
        EXPECT_EQ(m->faces, (std::vector<Mesh::Face>{{0, 1, 2}, {1, 3, 2}}));
    }
    {
        SCOPED_TRACE("ll-ur shorter");
        std::unique_ptr<Mesh> m(block({1, 1, 1}, {5, 1, 1}, {-3, 2, 1}, {2, 2, 1}));
        m->triangulate_grid(false);
        // Squared diagonals: ll-ur is 1 + 1 = 2, lr-ul is 64 + 1 = 65, so the shared edge is 0-3.
        EXPECT_EQ(m->faces, (std::vector<Mesh::Face>{{0, 1, 3}, {0, 3, 2}}));
    }
    // With one corner missing, the other three form the triangle, wound counter-clockwise in x-y
    // like the faces of a full block.
    const struct {
        int missing;
        Mesh::Face face;
    } three[] = {{0, {1, 3, 2}}, {1, {0, 3, 2}}, {2, {0, 1, 3}}, {3, {0, 1, 2}}};
    for (const auto& c : three) {
        SCOPED_TRACE(c.missing);
        std::unique_ptr<Mesh> m(block({1, 1, 1}, {2, 1, 1}, {1, 2, 1}, {2, 2, 1}));
        m->grid[size_t(c.missing)] = -1;
        m->triangulate_grid(false);
        EXPECT_EQ(m->faces, (std::vector<Mesh::Face>{c.face}));
    }
}

TEST(Grid, AppendsAfterExistingFacesAndEmptyGridAddsNothing)
{
    std::unique_ptr<Mesh> m(grid_mesh(2, 2));
    m->faces.push_back(Mesh::Face(0, 1, 3));
    m->triangulate_grid(false);
    // The face already there plus two from the single block; new faces go behind it.
    ASSERT_EQ(m->faces.size(), 3u);
    EXPECT_EQ(m->faces[0], Mesh::Face(0, 1, 3));

    CapturePrints cap;
    std::unique_ptr<Mesh> empty(testmesh::triangle());
    empty->triangulate_grid(true);
    // Asking for sliver removal without a grid leaves the existing face alone.
    EXPECT_EQ(empty->faces.size(), 1u);
    EXPECT_NE(cap.out().find("Triangulating... 0 faces.\n"), std::string::npos) << cap.out();

    // A grid whose size does not match its stated width and height is not read past its end.
    std::unique_ptr<Mesh> short_grid(grid_mesh(3, 3));
    short_grid->gridHeight = 40;
    short_grid->triangulate_grid(false);
    // The stated 3 x 40 cells do not match the nine stored, and the whole grid is declined,
    // including the rows that are complete.
    EXPECT_TRUE(short_grid->faces.empty());
}

TEST(Grid, RemoveSliversDropsLongThinFaces)
{
    // Rows 0..4; columns at x = 0, 1, 2, 3 and a far column at x = 60, so the last
    // column of blocks holds long thin triangles.
    auto make = [] {
        Mesh* m = new Mesh;
        const float xs[] = {0, 1, 2, 3, 60};
        for (int r = 0; r < 5; ++r)
            for (float x : xs) {
                m->grid.push_back(int(m->vertices.size()));
                m->vertices.push_back(point(x, float(r), 1.0f));
            }
        m->gridWidth = 5;
        m->gridHeight = 5;
        return m;
    };
    // Two separate meshes, because triangulate_grid appends to the faces already present.
    std::unique_ptr<Mesh> keep(make()), drop(make());
    keep->triangulate_grid(false);
    drop->triangulate_grid(true);
    EXPECT_EQ(keep->faces.size(), 32u);
    // 4 x 4 blocks give 32 faces. The last column's four blocks hold eight triangles 57 wide and 1
    // high, and dropping those leaves 24. The loop below confirms that no remaining face reaches x
    // = 60.
    EXPECT_EQ(drop->faces.size(), 24u);
    for (const Mesh::Face& f : drop->faces)
        for (int k = 0; k < 3; ++k) EXPECT_LT(drop->vertices[f[k]][0], 10.0f);
}
