// Welding, gluing, singular-vertex cleaning, the manifold test and the
// connected-face walk they use.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <set>

#include "MeshEdges.h"
#include "TestMeshes.h"
#include "cleaner.h"
#include "selectors.h"

using namespace meshkernel;
using testmesh::CapturePrints;

namespace {

using MeshPtr = std::unique_ptr<Mesh>;

// Every face gets three vertices of its own (the seams of a mesh built from pieces).
Mesh* explode(const Mesh* m)
{
    // Face f gets vertices 3f to 3f + 2, so the result has three times as many vertices as faces,
    // and source vertices that no face uses disappear. Only positions and faces are filled in. The
    // caller owns the new mesh.
    Mesh* out = new Mesh;
    for (const Mesh::Face& f : m->faces) {
        const int base = int(out->vertices.size());
        for (int j = 0; j < 3; ++j) out->vertices.push_back(m->vertices[size_t(f[j])]);
        out->faces.push_back(Mesh::Face(base, base + 1, base + 2));
    }
    return out;
}

// a and b joined at one vertex: b is moved so that its vertex vb lies on a's
// vertex va, and its faces use va there.
Mesh* joinAt(const Mesh* a, const Mesh* b, int va, int vb)
{
    // Begins as a copy of a, so a's vertices and faces keep their indices and b's are appended
    // behind them. Tests rely on this to tell by the face index which piece a face came from. The
    // caller owns the result.
    Mesh* out = new Mesh(*a);
    const point shift = a->vertices[size_t(va)] - b->vertices[size_t(vb)];
    std::vector<int> map(b->vertices.size());
    for (size_t i = 0; i < b->vertices.size(); ++i) {
        if (int(i) == vb) {
            // The shared vertex is not added again. With two cubes of 8 vertices, va = 0 and vb =
            // 6, b's vertices 0 to 5 become 8 to 13, 6 becomes 0 and 7 becomes 14, which makes 15
            // vertices in all.
            map[i] = va;
            continue;
        }
        map[i] = int(out->vertices.size());
        out->vertices.push_back(b->vertices[i] + shift);
    }
    for (const Mesh::Face& f : b->faces) out->faces.push_back(Mesh::Face(map[size_t(f[0])], map[size_t(f[1])], map[size_t(f[2])]));
    return out;
}

// Two closed cubes sharing only vertex 0 (boundary count 0, two fans of 6 faces).
Mesh* twoCubesTouching()
{
    // The same cube serves as both pieces, which works because joinAt only reads its sources and
    // copies from them. The result has 24 faces: 0 to 11 from the first cube, 12 to 23 from the
    // second.
    MeshPtr c(testmesh::cube());
    return joinAt(c.get(), c.get(), 0, 6);
}

// Two open 2 x 2 grids sharing one corner (boundary count 4 there).
Mesh* twoGridsTouching()
{
    // A 2 x 2 grid has 9 vertices and 8 faces, so index 8 is its last corner; the joined mesh has
    // 17 vertices and 16 faces. Each grid brings two boundary edges to the shared corner.
    MeshPtr g(testmesh::grid(2));
    return joinAt(g.get(), g.get(), 0, 8);
}

// The vertex positions a face uses, as a set of coordinate triples.
std::set<std::vector<float>> facePositions(const Mesh* m, const Mesh::Face& f)
{
    // Being a set, it ignores vertex numbering, the order of the corners and the orientation, so
    // faces of differently indexed meshes can be compared. Coordinates must match exactly, and
    // corners at equal positions leave fewer than three entries.
    std::set<std::vector<float>> s;
    for (int j = 0; j < 3; ++j) {
        const point& p = m->vertices[size_t(f[j])];
        s.insert({p[0], p[1], p[2]});
    }
    return s;
}

// Tables built for the old faces would be wrong once faces are removed or renumbered, so the
// cleaner and the manifold test hand the mesh back with these three empty.
void expectDerivedTablesEmpty(const Mesh* m)
{
    EXPECT_TRUE(m->flags.empty());
    EXPECT_TRUE(m->adjacentfaces.empty());
    EXPECT_TRUE(m->across_edge.empty());
}

}  // namespace

// ------------------------------------------------------------------ connected faces

class CollectConnectedFacesTest : public ::testing::Test {
protected:
    // The fan of the shared vertex, marked 0 as the cleaner prepares it.
    void SetUp() override
    {
        mesh.reset(twoCubesTouching());
        mesh->need_adjacentfaces();
        mesh->need_across_edge();
        fan = mesh->adjacentfaces[0];
        // The marks steer the walk: 0 means a listed face not yet visited, 1 a visited one, and
        // the all-ones value keeps faces outside the fan apart from both.
        mesh->flags.assign(mesh->faces.size(), ~0u);
        for (int f : fan) mesh->flags[size_t(f)] = 0;
    }
    // Faces 0 to 11 belong to the first cube and 12 to 23 to the second; vertex 0 is the one they
    // share.
    MeshPtr mesh;
    // Indices of the twelve faces around vertex 0, six from each cube, in the order of the
    // adjacency table.
    std::vector<int> fan;
};

TEST_F(CollectConnectedFacesTest, EachCallReturnsOneEdgeConnectedGroupOfTheList)
{
    ASSERT_EQ(fan.size(), 12u);
    // The second argument is a position in the list, not a face index. The walk crosses edges
    // only, so it cannot pass through the shared vertex into the other cube.
    const std::vector<int> first = collectConnectedFaces(mesh.get(), 0, fan);
    ASSERT_EQ(first.size(), 6u);
    EXPECT_EQ(first[0], fan[0]);
    for (int f : first) {
        EXPECT_LT(f, 12) << "a face of the second cube was reached";
        EXPECT_EQ(mesh->flags[size_t(f)], 1u);
    }
    // The other cube's faces are untouched; the next unmarked entry starts them.
    size_t next = 0;
    while (mesh->flags[size_t(fan[next])] != 0) ++next;
    // Entries before next are already marked 1. Looking for the next 0 and starting there is how a
    // caller goes through all groups of a fan.
    for (size_t i = next; i < fan.size(); ++i)
        if (fan[i] >= 12) {
            EXPECT_EQ(mesh->flags[size_t(fan[i])], 0u);
        }
    const std::vector<int> second = collectConnectedFaces(mesh.get(), int(next), fan);
    ASSERT_EQ(second.size(), 6u);
    for (int f : second) EXPECT_GE(f, 12);
    // With sizes of 6 and 6 and a union of 12, no face was lost and none was returned twice.
    std::set<int> all(first.begin(), first.end());
    all.insert(second.begin(), second.end());
    EXPECT_EQ(all, std::set<int>(fan.begin(), fan.end()));
}

TEST_F(CollectConnectedFacesTest, FacesOutsideTheListAreNeverEnteredEvenWhenUnmarked)
{
    // Every face marked 0, but the list holds only three faces of the fan.
    std::fill(mesh->flags.begin(), mesh->flags.end(), 0u);
    // Three faces of the first cube's fan; their neighbours are unmarked too, so the marks alone
    // would not stop the walk from leaving the list.
    std::vector<int> part;
    for (int f : fan)
        if (f < 12 && part.size() < 3) part.push_back(f);
    const std::vector<int> got = collectConnectedFaces(mesh.get(), 0, part);
    for (int f : got) EXPECT_NE(std::find(part.begin(), part.end(), f), part.end());
    // Counts the marks over the whole mesh, so a face that was visited but not returned would show
    // up here as well.
    size_t marked = 0;
    for (unsigned m : mesh->flags) marked += (m == 1);
    EXPECT_EQ(marked, got.size());
}

TEST_F(CollectConnectedFacesTest, StartThatIsMarkedOrOutsideTheListGivesNothing)
{
    // A start that is already marked yields nothing, which keeps a group from being returned
    // twice. The calls after it use positions before the list, just past its end, and in an empty
    // list.
    mesh->flags[size_t(fan[0])] = 1;
    EXPECT_TRUE(collectConnectedFaces(mesh.get(), 0, fan).empty());
    EXPECT_TRUE(collectConnectedFaces(mesh.get(), -1, fan).empty());
    EXPECT_TRUE(collectConnectedFaces(mesh.get(), int(fan.size()), fan).empty());
    EXPECT_TRUE(collectConnectedFaces(mesh.get(), 0, {}).empty());
}

// ------------------------------------------------------------------ gluedMesh

TEST(GluedMesh, ExplodedClosedMeshGluesBackToTheOriginalTopology)
{
    MeshPtr sphere(testmesh::sphere(5.0f, 16, 9));
    MeshPtr soup(explode(sphere.get()));
    const std::vector<point> before = soup->vertices;
    // The arguments after the source are the manifold check, the report and the tolerance. The
    // result is a new mesh owned by the caller, or null if gluing would change nothing.
    MeshPtr glued(gluedMesh(soup.get(), false, false, 1e-6f));
    ASSERT_TRUE(glued);
    // Equal counts mean that the copies of each corner were merged into one vertex and that no two
    // distinct vertices of the sphere were.
    EXPECT_EQ(glued->vertices.size(), sphere->vertices.size());
    ASSERT_EQ(glued->faces.size(), sphere->faces.size());
    // Same triangles, by position, in the same order.
    for (size_t f = 0; f < sphere->faces.size(); ++f)
        EXPECT_EQ(facePositions(glued.get(), glued->faces[f]), facePositions(sphere.get(), sphere->faces[f]));
    EXPECT_TRUE(glued->isClosed());
    ASSERT_EQ(glued->normals.size(), glued->vertices.size());
    for (const point& n : glued->normals) EXPECT_NEAR(len(n), 1.0f, 1e-5f);
    EXPECT_TRUE(glued->colors.empty());
    // The source is left alone.
    EXPECT_EQ(soup->vertices, before);
    EXPECT_EQ(soup->faces.size(), sphere->faces.size());
}

TEST(GluedMesh, LargeMeshGluesTheSameAsASmallOne)
{
    // Enough vertices for the sort to split the work among threads.
    MeshPtr g(testmesh::grid(150));
    // The grid has 151 x 151 = 22801 vertices and 2 x 150 x 150 = 45000 faces; exploding it gives
    // 135000 vertices, above the 100000 asserted next.
    MeshPtr soup(explode(g.get()));
    ASSERT_GT(soup->vertices.size(), 100000u);
    MeshPtr glued(gluedMesh(soup.get(), false, false, 1e-4f));
    ASSERT_TRUE(glued);
    EXPECT_EQ(glued->vertices.size(), g->vertices.size());
    ASSERT_EQ(glued->faces.size(), g->faces.size());
    // Vertices come out in (x, y, z) order.
    for (size_t i = 1; i < glued->vertices.size(); ++i) {
        const point& a = glued->vertices[i - 1];
        const point& b = glued->vertices[i];
        // Requires strict order in x and then y, so two output vertices sharing both would fail
        // too; z never has to decide on this grid.
        ASSERT_TRUE(a[0] < b[0] || (a[0] == b[0] && a[1] < b[1])) << i;
    }
    // A sample of every 97th face is compared, as building the position sets for all 45000 would
    // be slow.
    for (size_t f = 0; f < g->faces.size(); f += 97)
        EXPECT_EQ(facePositions(glued.get(), glued->faces[f]), facePositions(g.get(), g->faces[f]));
}

TEST(GluedMesh, MergesByCoordinateDifferenceAgainstTheRepresentative)
{
    // A cloud without faces, so the number of vertices left is the whole result.
    struct Case {
        const char* name;
        std::vector<point> pts;
        float tol;
        size_t expected;  // vertices after gluing
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Points merge when no axis differs by more than tol. For example -1 and 1 in x are 2 apart,
    // beyond 1.5, and a z difference of 2e-6 is beyond 1e-6. In the last case five points give
    // four: the two at (1, 1, 1) merge, while a NaN never compares as close, not even to the same
    // NaN position.
    const std::vector<Case> cases = {
        {"a coordinate and its negation stay apart", {{1, 2, -3}, {1, 2, 3}}, 0.5f, 2},
        {"negation in x stays apart", {{-1, 0, 0}, {1, 0, 0}}, 1.5f, 2},
        {"within tolerance on every axis", {{0, 0, 0}, {1e-7f, -1e-7f, 1e-7f}}, 1e-6f, 1},
        {"one axis beyond tolerance", {{0, 0, 0}, {0, 0, 2e-6f}}, 1e-6f, 2},
        {"exact duplicates at tolerance 0", {{1, 2, 3}, {1, 2, 3}}, 0.0f, 1},
        {"minus zero equals zero", {{-0.0f, 1, 1}, {0.0f, 1, 1}}, 0.0f, 1},
        {"negative tolerance merges nothing", {{1, 2, 3}, {1, 2, 3}}, -1.0f, 2},
        // Sorted x order 0, 0.05, 0.06: the middle point starts a new vertex that
        // the third does not match, although the third is within tol of the first.
        {"only the representative is compared", {{0, 0, 0}, {0.05f, 5, 0}, {0.06f, 0, 0}}, 0.1f, 3},
        {"NaN positions stay apart and do not upset the sort",
         {{nan, 0, 0}, {1, 1, 1}, {nan, 0, 0}, {1, 1, 1}, {0, nan, 2}}, 0.1f, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshPtr m(testmesh::make(c.pts, {}));
        MeshPtr glued(gluedMesh(m.get(), false, false, c.tol));
        // Null means that nothing merged, so it counts as the original number of points.
        const size_t got = glued ? glued->vertices.size() : c.pts.size();
        EXPECT_EQ(got, c.expected);
    }
}

TEST(GluedMesh, NothingToGlueGivesNullAndWeldKeepsTheInput)
{
    MeshPtr cube(testmesh::cube());
    EXPECT_EQ(gluedMesh(cube.get(), true, false, 1e-6f), nullptr);
    // weldMesh works on raw pointers and returns the mesh to go on with. Ownership is released
    // before the call and taken back from the returned pointer, so the mesh has exactly one owner
    // whichever pointer comes back.
    Mesh* raw = cube.release();
    Mesh* welded = weldMesh(raw, true, false, 1e-6f);
    EXPECT_EQ(welded, raw);
    cube.reset(welded);
    EXPECT_EQ(cube->faces.size(), 12u);

    // Empty and null inputs give null as well, so a caller of gluedMesh has to test the result
    // before using it.
    MeshPtr empty(new Mesh);
    EXPECT_EQ(gluedMesh(empty.get(), false, false, 1e-6f), nullptr);
    EXPECT_EQ(gluedMesh(nullptr, false, false, 1e-6f), nullptr);
    EXPECT_EQ(weldMesh(nullptr, false, false, 1e-6f), nullptr);
}

TEST(GluedMesh, DropsCollapsedFacesAndFacesOutOfRange)
{
    struct Case {
        const char* name;
        Mesh::Face extra;
    };
    // The tetrahedron has vertices 0 to 3, so 4 is the first index out of range.
    for (const Case& c : {Case{"repeated index", Mesh::Face(0, 1, 1)}, Case{"index equal to the count", Mesh::Face(0, 1, 4)},
                          Case{"negative index", Mesh::Face(-1, 1, 2)}, Case{"huge index", Mesh::Face(0, 1 << 30, 2)}}) {
        SCOPED_TRACE(c.name);
        MeshPtr m(testmesh::tetrahedron());
        // Inserted in the middle, so the faces behind it have to close up after it is dropped.
        m->faces.insert(m->faces.begin() + 1, c.extra);
        MeshPtr glued(gluedMesh(m.get(), false, false, 1e-6f));
        // No vertices merge here; losing a face is by itself enough to get a new mesh instead of
        // null.
        ASSERT_TRUE(glued) << "dropping a face is a change";
        EXPECT_EQ(glued->vertices.size(), 4u);
        ASSERT_EQ(glued->faces.size(), 4u);
        for (const Mesh::Face& f : glued->faces)
            for (int j = 0; j < 3; ++j) EXPECT_TRUE(f[j] >= 0 && f[j] < 4);
        EXPECT_TRUE(isManifold(glued.get()));
    }
}

TEST(GluedMesh, ManifoldCheckCleansTheGluedResult)
{
    // Two exploded cubes that share a corner once glued.
    MeshPtr joined(twoCubesTouching());
    // 24 faces become 72 separate vertices. Gluing by position brings the corner shared by both
    // cubes back as a single vertex.
    MeshPtr soup(explode(joined.get()));
    MeshPtr plain(gluedMesh(soup.get(), false, false, 1e-6f));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->faces.size(), 24u);
    EXPECT_FALSE(isManifold(plain.get()));

    MeshPtr checked(gluedMesh(soup.get(), true, false, 1e-6f));
    ASSERT_TRUE(checked);
    // All twelve faces around the shared corner go, six from each cube, which leaves 24 - 12 = 12.
    EXPECT_EQ(checked->faces.size(), 12u);
    EXPECT_TRUE(isManifold(checked.get()));
    EXPECT_EQ(checked->normals.size(), checked->vertices.size());
}

TEST(GluedMesh, ReportsOnlyWhenAskedTo)
{
    // Vertices 1 and 3 coincide. Once they are merged, the first two faces have the same corners
    // and the third has one corner twice and is dropped.
    MeshPtr tri(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 1, 2}, {0, 3, 2}, {1, 3, 2}}));
    {
        CapturePrints cap(true);
        MeshPtr glued(gluedMesh(tri.get(), false, true, 1e-6f));
        ASSERT_TRUE(glued);
        // Reads as 3 vertices kept, 1 merged, and their ratio 1/3; then 3 faces before and 2
        // after.
        EXPECT_NE(cap.out().find("Points gluing 3 1 0.333333\nFaces gluing 3 2\n====  Gluing necessary! ====\n"),
                  std::string::npos)
            << cap.out();
        EXPECT_EQ(cap.out().find("Manifold check"), std::string::npos);
    }
    {
        CapturePrints cap(true);
        MeshPtr glued(gluedMesh(tri.get(), true, true, 1e-6f));
        // The check is announced after the gluing lines, since it works on the glued mesh and not
        // on the source.
        EXPECT_NE(cap.out().find("====  Gluing necessary! ====\n====  Manifold check ====\n"), std::string::npos);
    }
    {
        CapturePrints cap(true);
        MeshPtr glued(gluedMesh(tri.get(), true, false, 1e-6f));
        // With the report off, only the gluing lines have to be missing; the text is not required
        // to be empty, because the manifold check is on.
        EXPECT_EQ(cap.out().find("gluing"), std::string::npos);
        EXPECT_EQ(cap.out().find("Gluing"), std::string::npos);
    }
    {
        CapturePrints cap(true);
        MeshPtr cube(testmesh::cube());
        EXPECT_EQ(gluedMesh(cube.get(), false, true, 1e-6f), nullptr);
        EXPECT_EQ(cap.out(), "Points gluing 8 0 0.000000\nFaces gluing 12 12\nGluing not necessary!\n");
    }
    {
        CapturePrints cap(true);
        // Held as a raw pointer because weldMesh takes the mesh over. It returns the same pointer
        // here, so a single delete is right.
        Mesh* cube = testmesh::cube();
        Mesh* w = weldMesh(cube, false, true, 1e-6f);
        EXPECT_EQ(w, cube);
        delete w;
        EXPECT_NE(cap.out().find("Weld was NOT NECESSARY!\n"), std::string::npos);
    }
    {
        CapturePrints cap(true);
        // The soup passes to weldMesh, so only the mesh that comes back is deleted here.
        Mesh* soup = explode(tri.get());
        Mesh* w = weldMesh(soup, false, true, 1e-6f);
        EXPECT_NE(w, soup);
        delete w;
        EXPECT_NE(cap.out().find("Weld was necessary!\n"), std::string::npos);
    }
    {
        CapturePrints cap(true);
        MeshPtr empty(new Mesh);
        EXPECT_EQ(gluedMesh(empty.get(), false, true, 1e-6f), nullptr);
        // With no vertices the ratio is printed as 0.000000 and not as the result of dividing zero
        // by zero.
        EXPECT_EQ(cap.out(), "Points gluing 0 0 0.000000\nFaces gluing 0 0\nGluing not necessary!\n");
    }
}

// ------------------------------------------------------------------ the other members

TEST(GluedFamily, TexturedAndColouredCarryTheRepresentativesAttributes)
{
    MeshPtr g(testmesh::grid(3));
    MeshPtr soup(explode(g.get()));
    soup->textureFile = "skin.png";
    // Attributes are computed from the position, so all copies of a corner carry equal values and
    // each glued vertex can be checked against its own coordinates, whatever its new index.
    for (const point& p : soup->vertices) {
        soup->texcoords.push_back(vec2(p[0] / 3, p[1] / 3));
        soup->colors.push_back(Color(p[0] / 3, p[1] / 3, 0.5f));
    }
    MeshPtr tex(gluedTexturedMesh(soup.get(), false, false, 1e-6f));
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->vertices.size(), 16u);
    EXPECT_EQ(tex->faces.size(), 18u);
    EXPECT_EQ(tex->textureFile, "skin.png");
    ASSERT_EQ(tex->texcoords.size(), 16u);
    // The source has both kinds of attribute; the textured member passes on texture coordinates
    // only and the coloured one colours only.
    EXPECT_TRUE(tex->colors.empty());
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(tex->texcoords[i][0], tex->vertices[i][0] / 3);
        EXPECT_FLOAT_EQ(tex->texcoords[i][1], tex->vertices[i][1] / 3);
    }

    MeshPtr col(gluedColoredMesh(soup.get(), false, false, 1e-6f));
    ASSERT_TRUE(col);
    ASSERT_EQ(col->colors.size(), 16u);
    EXPECT_TRUE(col->texcoords.empty());
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(col->colors[i][0], col->vertices[i][0] / 3);
        EXPECT_FLOAT_EQ(col->colors[i][1], col->vertices[i][1] / 3);
    }

    // The representative is the first of the merged vertices in sorted order:
    // of equal positions the one with the lowest index, whose attributes win
    // even where the faces used the other.
    MeshPtr pair(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {{3, 1, 2}}));
    // Vertices 0 and 3 coincide and the face uses 3, which is white. The glued corner must still
    // be red, the colour of vertex 0.
    pair->colors = {Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1), Color(1, 1, 1)};
    MeshPtr pc(gluedColoredMesh(pair.get(), false, false, 1e-6f));
    ASSERT_TRUE(pc);
    ASSERT_EQ(pc->vertices.size(), 3u);
    EXPECT_EQ(pc->colors[size_t(pc->faces[0][0])], Color(1, 0, 0));
}

TEST(GluedFamily, TexturedManifoldCheckRemovesBoundaryAnomaliesOnly)
{
    // Two open grids sharing a corner: boundary count 4 there.
    MeshPtr grids(twoGridsTouching());
    // Each grid brings 8 faces, 16 in all, and two faces of each touch the shared corner, so 12
    // remain after the check.
    MeshPtr soup(explode(grids.get()));
    MeshPtr tex(gluedTexturedMesh(soup.get(), true, false, 1e-6f));
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->faces.size(), 16u - 4u) << "the two faces of each grid at the shared corner go";
    EXPECT_TRUE(isManifold(tex.get()));
    // Removing faces may leave vertices unused; whatever becomes of them, the face indices must
    // still fit the vertex array.
    for (const Mesh::Face& f : tex->faces)
        for (int j = 0; j < 3; ++j) EXPECT_LT(size_t(f[j]), tex->vertices.size());

    // Closed cubes sharing a corner have no boundary anomaly: the colour member's
    // check keeps them, the plain member's check does not.
    MeshPtr cubes(twoCubesTouching());
    MeshPtr cubeSoup(explode(cubes.get()));
    MeshPtr col(gluedColoredMesh(cubeSoup.get(), true, false, 1e-6f));
    ASSERT_TRUE(col);
    // All faces stay even though the check was requested, so a result of this member may still
    // fail isManifold at such a vertex.
    EXPECT_EQ(col->faces.size(), 24u);
    MeshPtr plain(gluedMesh(cubeSoup.get(), true, false, 1e-6f));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->faces.size(), 12u);
}

TEST(GluedFamily, RadiusMemberMergesByDistanceFromEachNewVertex)
{
    // 0 starts a vertex taking 1 (0.06 away); 2 is 0.12 from 0 so it starts the
    // next one and takes 1 again. 3 is alone.
    MeshPtr m(testmesh::make({{0, 0, 0}, {0.06f, 0, 0}, {0.12f, 0, 0}, {5, 0, 0}}, {{0, 1, 3}, {1, 2, 3}}));
    CapturePrints cap(true);
    MeshPtr glued(gluedMeshByRadius(m.get(), false, true, 0.1f));
    ASSERT_TRUE(glued);
    ASSERT_EQ(glued->vertices.size(), 3u);
    EXPECT_EQ(glued->vertices[0], point(0, 0, 0));
    EXPECT_EQ(glued->vertices[1], point(0.12f, 0, 0));
    EXPECT_EQ(glued->vertices[2], point(5, 0, 0));
    ASSERT_EQ(glued->faces.size(), 1u) << "the second face collapses";
    // Vertex 1 was taken twice and the later taking counts, so face (0, 1, 3) becomes (0, 1, 2),
    // while (1, 2, 3) becomes (1, 1, 2) and is dropped.
    EXPECT_EQ(glued->faces[0], Mesh::Face(0, 1, 2));
    // The merge count is 2 because vertex 1 is counted at both takings; kept and merged therefore
    // add up to 5 for 4 input points. The ratio is 2/3.
    EXPECT_NE(cap.out().find("Points gluing 3 2 0.666667\nFaces gluing 2 1\n"), std::string::npos) << cap.out();

    struct Case {
        float tol;
        size_t expected;
    };
    MeshPtr twins(testmesh::make({{1, 1, 1}, {1, 1, 1}, {1, 1, 1.5f}}, {}));
    // The third point is 0.5 from the twins. A distance equal to the tolerance still merges, 0.49
    // merges only the twins, 0 does the same, and a negative tolerance merges nothing, which gives
    // null and counts as 3.
    for (const Case& c : {Case{0.0f, 2}, Case{-1.0f, 3}, Case{0.5f, 1}, Case{0.49f, 2}}) {
        SCOPED_TRACE(c.tol);
        MeshPtr r(gluedMeshByRadius(twins.get(), false, false, c.tol));
        EXPECT_EQ(r ? r->vertices.size() : 3u, c.expected);
    }
}

TEST(GluedFamily, RadiusMemberGluesAnExplodedSphere)
{
    MeshPtr sphere(testmesh::sphere(5.0f, 12, 7));
    MeshPtr soup(explode(sphere.get()));
    // The manifold check is on but must remove nothing, as the glued sphere is closed and has no
    // singular vertex.
    MeshPtr glued(gluedMeshByRadius(soup.get(), true, false, 1e-4f));
    ASSERT_TRUE(glued);
    EXPECT_EQ(glued->vertices.size(), sphere->vertices.size());
    EXPECT_EQ(glued->faces.size(), sphere->faces.size());
    EXPECT_TRUE(isManifold(glued.get()));
}

// ------------------------------------------------------------------ cleaning

TEST(CleanSingularVertices, ClosedSurfacesTouchingAtAVertexLoseEveryFaceAroundIt)
{
    MeshPtr m(twoCubesTouching());
    EXPECT_FALSE(isManifold(m.get()));
    CapturePrints cap(true);
    EXPECT_TRUE(cleanSingularVertices(m.get()));
    // Loops are numbered from 1, while the Max Loop line gives the position from 0. Both groups
    // have 6 faces here and the first is named, so a tie does not replace it.
    EXPECT_NE(cap.out().find("Singular point 0 Adjacents &d\nLoop 1 faces 6\nLoop 2 faces 6\nMax Loop 0 faces 6\n"),
              std::string::npos)
        << cap.out();
    // Searches again behind the first hit: vertex 0 must be the only singular vertex reported.
    EXPECT_EQ(cap.out().find("Singular point", cap.out().find("Singular point") + 1), std::string::npos);
    EXPECT_NE(cap.out().find("Cleaning Singular Faces 1\nCleaning ZeroArea Faces 0\n"), std::string::npos);
    EXPECT_EQ(m->faces.size(), 12u);
    // The joined cubes had 8 + 8 - 1 = 15 vertices. Losing all its faces makes the shared one
    // unused, and it is removed.
    EXPECT_EQ(m->vertices.size(), 14u) << "the shared vertex is unused now";
    expectDerivedTablesEmpty(m.get());
    EXPECT_EQ(m->normals.size(), m->vertices.size());
    // What is left is two open boxes: nothing more to clean.
    EXPECT_FALSE(cleanSingularVertices(m.get()));
    EXPECT_TRUE(isManifold(m.get()));
}

TEST(CleanSingularVertices, LargestGroupIsReportedButNotSpared)
{
    // A tetrahedron and a cube sharing a vertex: both closed, so no boundary
    // anomaly there, and fans of 3 and 6 faces.
    MeshPtr c(testmesh::cube());
    MeshPtr t(testmesh::tetrahedron());
    // The tetrahedron is the first piece, so its faces come first and its group of 3 is found
    // before the cube's 6. This puts the largest group in second place, shown as Max Loop 1.
    MeshPtr m(joinAt(t.get(), c.get(), 0, 0));
    CapturePrints cap(true);
    EXPECT_TRUE(cleanSingularVertices(m.get()));
    EXPECT_NE(cap.out().find("Loop 1 faces 3\nLoop 2 faces 6\nMax Loop 1 faces 6\n"), std::string::npos) << cap.out();
    // Both groups go, 3 + 6 = 9 faces, leaving 7 of the 16.
    EXPECT_EQ(m->faces.size(), 4u + 12u - 9u);
}

TEST(CleanSingularVertices, OpenSurfacesTouchingAtAVertexLoseTheFacesTouchingIt)
{
    MeshPtr m(twoGridsTouching());
    CapturePrints cap(true);
    EXPECT_TRUE(cleanSingularVertices(m.get()));
    // These faces are removed because of the boundary count at the corner, so no loops are listed,
    // unlike for the closed cubes.
    EXPECT_EQ(cap.out().find("Singular point"), std::string::npos);
    // 16 faces less the two of each grid at the shared corner.
    EXPECT_EQ(m->faces.size(), 12u);
    EXPECT_TRUE(isManifold(m.get()));
}

TEST(CleanSingularVertices, ClosedManifoldIsKeptButItsTablesAreReset)
{
    MeshPtr m(testmesh::sphere(2.0f, 10, 6));
    const std::vector<Mesh::Face> faces = m->faces;
    m->need_adjacentfaces();
    m->need_across_edge();
    // Fills the flags and normals with recognisable wrong values, so that it shows whether the
    // call really resets them even though it removes no face.
    m->flags.assign(m->vertices.size(), 7u);
    m->normals.assign(m->vertices.size(), point(0, 0, 0));
    CapturePrints cap(true);
    EXPECT_FALSE(cleanSingularVertices(m.get()));
    EXPECT_EQ(cap.out().find("Cleaning"), std::string::npos);
    EXPECT_EQ(m->faces, faces);
    expectDerivedTablesEmpty(m.get());
    ASSERT_EQ(m->normals.size(), m->vertices.size());
    // The sphere is centred on the origin, so a vertex position is also its outward direction. The
    // zero normals set above would give 0 and fail, and so would normals pointing inwards.
    for (size_t i = 0; i < m->vertices.size(); ++i) EXPECT_GT(dot(m->normals[i], m->vertices[i]), 0.0f);
    // The tables come back on demand.
    m->need_across_edge();
    EXPECT_EQ(m->across_edge.size(), m->faces.size());
}

TEST(CleanSingularVertices, DegenerateAndOutOfRangeFacesAreRemoved)
{
    MeshPtr m(testmesh::tetrahedron());
    // Its edges also touch the good faces of the tetrahedron; the cleaner must drop this face
    // alone and keep the other four.
    m->faces.push_back(Mesh::Face(0, 1, 1));
    CapturePrints cap(true);
    EXPECT_TRUE(cleanSingularVertices(m.get()));
    EXPECT_NE(cap.out().find("Cleaning Singular Faces 0\nCleaning ZeroArea Faces 1\n"), std::string::npos)
        << cap.out();
    EXPECT_EQ(m->faces.size(), 4u);
    EXPECT_TRUE(isManifold(m.get()));

    for (const Mesh::Face bad : {Mesh::Face(0, 1, 4), Mesh::Face(-3, 1, 2), Mesh::Face(2, 1, 100000)}) {
        MeshPtr t(testmesh::tetrahedron());
        // Placed in front, so each good face moves down by one when the bad one goes.
        t->faces.insert(t->faces.begin(), bad);
        EXPECT_TRUE(cleanSingularVertices(t.get()));
        EXPECT_EQ(t->faces.size(), 4u);
        EXPECT_TRUE(isManifold(t.get()));
    }
}

TEST(CleanSingularVertices, EmptyMeshAndPointCloudAreLeftAlone)
{
    MeshPtr empty(new Mesh);
    EXPECT_FALSE(cleanSingularVertices(empty.get()));
    EXPECT_FALSE(cleanAllSingularVertices(empty.get()));
    // Points without faces are no fault: the call returns false and, although no face uses them,
    // both vertices stay.
    MeshPtr cloud(testmesh::make({{0, 0, 0}, {1, 0, 0}}, {}));
    EXPECT_FALSE(cleanAllSingularVertices(cloud.get()));
    EXPECT_EQ(cloud->vertices.size(), 2u);
    EXPECT_FALSE(cleanSingularVertices(nullptr));
}

TEST(CleanAllSingularVertices, RandomSoupsEndManifold)
{
    // Random triangles over few vertices: non-manifold edges, fins, T-junctions,
    // pinches and repeated indices all over. Whatever is left is manifold.
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Between 6 and 15 vertices, with three times as many faces, which is far too crowded for
        // a manifold.
        const int nv = 6 + round % 10;
        std::uniform_int_distribution<int> pick(0, nv - 1);
        std::vector<point> v;
        // x equals the index, so no two vertices coincide and the faults come from the faces
        // alone.
        for (int i = 0; i < nv; ++i) v.push_back(point(float(i), float(i * i % 7), float(i % 3)));
        std::vector<Mesh::Face> f;
        for (int i = 0; i < 3 * nv; ++i) f.push_back(Mesh::Face(pick(rng), pick(rng), pick(rng)));
        MeshPtr m(testmesh::make(v, f));
        const size_t before = m->faces.size();
        const bool changed = cleanAllSingularVertices(m.get());
        // The return value must say exactly whether faces were removed, since callers cannot tell
        // it from anything else.
        EXPECT_EQ(changed, m->faces.size() != before);
        EXPECT_TRUE(isManifold(m.get()));
        for (const Mesh::Face& fc : m->faces)
            EXPECT_TRUE(fc[0] != fc[1] && fc[1] != fc[2] && fc[0] != fc[2]);
    }
    MeshPtr pinch(twoCubesTouching());
    EXPECT_TRUE(cleanAllSingularVertices(pinch.get()));
    // One call has to finish the job: a second call on the same mesh finds nothing left to remove.
    EXPECT_FALSE(cleanAllSingularVertices(pinch.get()));
}

// ------------------------------------------------------------------ isManifold

TEST(IsManifold, ClassifiesMeshes)
{
    // The mesh is a bare pointer in the table; the loop below takes it into a MeshPtr, which frees
    // it.
    struct Case {
        const char* name;
        Mesh* mesh;
        bool manifold;
    };
    MeshPtr c(testmesh::cube());
    // A fin: a third face on the edge 0-2 of the cube's bottom.
    Mesh* fin = new Mesh(*c);
    // The cube has vertices 0 to 7, so the new one is number 8, the tip of the fin.
    fin->vertices.push_back(point(0.5f, 0.5f, -1));
    fin->faces.push_back(Mesh::Face(0, 2, 8));
    Mesh* unused = testmesh::tetrahedron();
    unused->vertices.push_back(point(9, 9, 9));
    Mesh* outOfRange = testmesh::tetrahedron();
    // The tetrahedron has four vertices, so 4 is one past the last index.
    outOfRange->faces[2][1] = 4;
    Mesh* flipped = testmesh::tetrahedron();
    // Swapping two corners reverses the face, so it runs along its shared edges in the same
    // direction as its neighbours instead of the opposite one.
    std::swap(flipped->faces[0][1], flipped->faces[0][2]);
    const std::vector<Case> cases = {
        {"tetrahedron", testmesh::tetrahedron(), true},
        {"sphere", testmesh::sphere(1.0f, 8, 5), true},
        {"open grid", testmesh::grid(3), true},
        {"single triangle", testmesh::triangle(), true},
        {"empty", new Mesh, true},
        {"vertex no face uses", unused, true},
        {"closed surfaces touching at a vertex", twoCubesTouching(), false},
        {"open surfaces touching at a vertex", twoGridsTouching(), false},
        {"edge with three faces", fin, false},
        {"face oriented against its neighbours", flipped, false},
        {"face index out of range", outOfRange, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        MeshPtr m(k.mesh);
        EXPECT_EQ(isManifold(m.get()), k.manifold);
        // Checked for each verdict, as the flags serve as working marks and must not be left
        // behind.
        EXPECT_TRUE(m->flags.empty());
    }
}

TEST(IsManifold, LeavesTheTablesEmptyOrUntouched)
{
    MeshPtr ok(testmesh::sphere(1.0f, 8, 5));
    ok->need_adjacentfaces();
    ok->need_across_edge();
    // Filled beforehand to show that a positive answer leaves the tables empty and does not bring
    // back what the caller had in them.
    ok->flags.assign(ok->faces.size(), 3u);
    EXPECT_TRUE(isManifold(ok.get()));
    expectDerivedTablesEmpty(ok.get());

    // A fan that falls apart is found after the tables were built: emptied too.
    MeshPtr pinch(twoCubesTouching());
    EXPECT_FALSE(isManifold(pinch.get()));
    expectDerivedTablesEmpty(pinch.get());

    // A boundary anomaly answers before any table is touched.
    MeshPtr grids(twoGridsTouching());
    grids->need_adjacentfaces();
    // A size and value that no table of this mesh would have, so any write to the flags can be
    // seen. A caller must therefore not count on empty tables after a negative answer.
    grids->flags.assign(3, 5u);
    EXPECT_FALSE(isManifold(grids.get()));
    EXPECT_EQ(grids->adjacentfaces.size(), grids->vertices.size());
    EXPECT_EQ(grids->flags, std::vector<unsigned>(3, 5u));
}

// The quick closed-manifold test against the table-based judges: it accepts only
// what isManifold and isClosed both accept, and refuses each kind of fault, on
// small meshes and on one large enough to be walked by several threads.
TEST(ClosedOrientedManifold, AcceptsOnlyClosedOrientedManifoldsAndAgreesWithTheTableJudges)
{
    // Applies a change to a new mesh and returns the same pointer, so that a damaged mesh can be
    // written directly as a table entry. Ownership passes through to the entry.
    const auto edited = [](Mesh* m, const std::function<void(Mesh&)>& edit) {
        edit(*m);
        return m;
    };
    // Each mesh belongs to its table entry until the loop below wraps it in a MeshPtr.
    struct Case {
        const char* name;
        Mesh* mesh;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"tetrahedron", testmesh::tetrahedron(), true},
        {"cube", testmesh::cube(), true},
        {"large sphere", testmesh::sphere(2.0f, 200, 100), true},
        {"empty", new Mesh, false},
        {"one triangle", testmesh::triangle(), false},
        {"open grid", testmesh::grid(2), false},
        {"two cubes sharing a vertex", twoCubesTouching(), false},
        {"a face flipped", edited(testmesh::tetrahedron(), [](Mesh& m) { std::swap(m.faces[1][1], m.faces[1][2]); }),
         false},
        {"a face flipped on the large sphere",
         edited(testmesh::sphere(2.0f, 200, 100), [](Mesh& m) { std::swap(m.faces[777][1], m.faces[777][2]); }), false},
        {"a face removed from the large sphere",
         edited(testmesh::sphere(2.0f, 200, 100), [](Mesh& m) { m.faces.erase(m.faces.begin() + 5000); }), false},
        {"a face twice", edited(testmesh::tetrahedron(), [](Mesh& m) { m.faces.push_back(m.faces[0]); }), false},
        {"a face with a corner twice",
         edited(testmesh::tetrahedron(), [](Mesh& m) { m.faces.push_back(Mesh::Face(0, 0, 1)); }), false},
        {"a corner out of range",
         edited(testmesh::tetrahedron(), [](Mesh& m) { m.faces[2][0] = int(m.vertices.size()); }), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshPtr m(c.mesh);
        // Copied before the call to show that the quick test leaves the faces as they were.
        const std::vector<Mesh::Face> faces = m->faces;
        const bool quick = isClosedOrientedManifold(m.get());
        EXPECT_EQ(quick, c.expected);
        EXPECT_EQ(m->faces, faces);
        // Unlike isManifold, the quick test has to reach its verdict without building the
        // adjacency tables, and the meshes start without them.
        EXPECT_TRUE(m->adjacentfaces.empty());
        EXPECT_TRUE(m->neighbors.empty());
        // The comparison goes one way only. A refusal says less: an open grid is refused here
        // although isManifold accepts it.
        if (quick) {
            EXPECT_TRUE(isManifold(m.get()));
            EXPECT_TRUE(m->isClosed());
        }
    }
}
