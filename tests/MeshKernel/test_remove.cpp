// Removing and renumbering vertices and faces.
#include <gtest/gtest.h>

#include "MeshRemove.h"
#include "TestMeshes.h"

using namespace meshkernel;
using testmesh::CapturePrints;

namespace {

// Fills every per-vertex table with values coding the vertex index.
void fill_tables(Mesh* m)
{
    // Entries are appended, so the tables must be empty on entry; anything already in them would
    // shift the coding and make them longer than the vertex list.
    const size_t nv = m->vertices.size();
    for (size_t i = 0; i < nv; ++i) {
        // The indices used here are small whole numbers, which a float holds exactly, as it does
        // the added halves and quarters. That is why the checks can compare with EXPECT_EQ and
        // need no tolerance.
        const float f = float(i);
        m->colors.push_back(Color(f, 0.0f, 0.0f));
        m->confidences.push_back(f);
        m->flags.push_back(unsigned(i));
        m->normals.push_back(point(f, 1, 0));
        m->principalDir1.push_back(point(f, 2, 0));
        m->principalDir2.push_back(point(f, 3, 0));
        // The two curvature tables get different offsets, so mixing them up is noticed: vertex 3
        // has 3.5 here and 3.25 in the next table.
        m->principalCurv1.push_back(f + 0.5f);
        m->principalCurv2.push_back(f + 0.25f);
        m->dcurv.push_back(vec4(f, 0, 0, 0));
        m->values.push_back(-f);
        m->texcoords.push_back(vec2(f, f));
    }
}

// Checks that every per-vertex table holds, at new index j, the entry of old[j].
void expect_tables_follow(const Mesh* m, const std::vector<int>& old)
{
    // The list runs from new index to old index, the inverse of the table remap_verts takes. The
    // remap {-1, 2, 0, 1}, for instance, is checked here with {2, 3, 1}.
    const size_t n = old.size();
    // The sizes are asserted first because the loop below indexes every table up to n. A fatal
    // failure leaves only this helper, and the calling test goes on.
    ASSERT_EQ(m->vertices.size(), n);
    for (auto sz : {m->colors.size(), m->confidences.size(), m->flags.size(), m->normals.size(),
                    m->principalDir1.size(), m->principalDir2.size(), m->principalCurv1.size(),
                    m->principalCurv2.size(), m->dcurv.size(), m->values.size(), m->texcoords.size()})
        ASSERT_EQ(sz, n);
    for (size_t j = 0; j < n; ++j) {
        const float f = float(old[j]);
        SCOPED_TRACE(j);
        EXPECT_EQ(m->colors[j][0], f);
        EXPECT_EQ(m->confidences[j], f);
        EXPECT_EQ(m->flags[j], unsigned(old[j]));
        EXPECT_EQ(m->normals[j][0], f);
        EXPECT_EQ(m->principalDir1[j][0], f);
        EXPECT_EQ(m->principalDir2[j][0], f);
        EXPECT_EQ(m->principalCurv1[j], f + 0.5f);
        EXPECT_EQ(m->principalCurv2[j], f + 0.25f);
        EXPECT_EQ(m->dcurv[j][0], f);
        EXPECT_EQ(m->values[j], -f);
        EXPECT_EQ(m->texcoords[j][1], f);
    }
}

}  // namespace

TEST(RemoveVertices, DropsMarkedVerticesWithTheirFacesAndTables)
{
    // The output is later compared as a whole, so nothing else may print between this line and
    // that check.
    CapturePrints cap;
    Mesh* m = testmesh::grid(2);  // 9 vertices, 8 faces
    // A copy is needed, since the removal moves the surviving vertices to new places.
    const auto pos = m->vertices;
    fill_tables(m);
    std::vector<bool> mask(9, false);
    mask[4] = true;  // centre
    mask[0] = true;
    remove_vertices(m, mask);
    EXPECT_EQ(cap.out(), "Removing vertices... 2 vertices removed... Done.\n");
    // The survivors close up in their old order: with 0 and 4 gone, old vertex 1 lands at 0 and
    // old vertex 5 at 3.
    expect_tables_follow(m, {1, 2, 3, 5, 6, 7, 8});
    EXPECT_EQ(m->vertices[0], pos[1]);
    // Only (1, 2, 5) and (3, 7, 6) use neither vertex 0 nor vertex 4.
    EXPECT_EQ(m->faces, (std::vector<Mesh::Face>{{0, 1, 3}, {2, 5, 4}}));
    delete m;
}

TEST(RemoveVertices, OneCornerOfATriangle)
{
    Mesh* m = testmesh::triangle();
    m->colors.assign(3, Color(0.5f, 0.5f, 0.5f));
    m->normals.assign(3, point(0, 0, 1));
    remove_vertices(m, {false, true, false});
    EXPECT_EQ(m->vertices.size(), 2u);
    // Old vertex 2 has moved down into the gap left by vertex 1.
    EXPECT_EQ(m->vertices[1], point(0, 1, 0));
    EXPECT_TRUE(m->faces.empty());
    EXPECT_EQ(m->colors.size(), 2u);
    EXPECT_EQ(m->normals.size(), 2u);
    delete m;
}

TEST(RemoveVertices, AllMarkedEmptiesTheMeshButKeepsTextureAndFrame)
{
    Mesh* m = testmesh::cube();
    fill_tables(m);
    m->textureFile = "tex.png";
    m->xrefO = point(1, 2, 3);
    // Derived data is built and an edge is added by hand before the removal, so that the checks
    // for emptiness below have something to see cleared.
    m->need_neighbors();
    m->need_bbox();
    m->edges.emplace_back(0, 1, 1.0);
    m->need_SelectionFlags();
    remove_vertices(m, std::vector<bool>(8, true));
    EXPECT_TRUE(m->vertices.empty());
    EXPECT_TRUE(m->faces.empty());
    EXPECT_TRUE(m->colors.empty());
    EXPECT_TRUE(m->texcoords.empty());
    EXPECT_TRUE(m->neighbors.empty());
    EXPECT_TRUE(m->edges.empty());
    EXPECT_FALSE(m->bbox.valid);
    EXPECT_EQ(m->selectionVertices.size(), 0u);
    EXPECT_EQ(m->gridWidth, -1);
    // The texture name and the frame origin do not depend on vertex indices, so they outlive the
    // last vertex.
    EXPECT_EQ(m->textureFile, "tex.png");
    EXPECT_EQ(m->xrefO, point(1, 2, 3));
    delete m;
}

TEST(RemoveVertices, ShortMaskCountsMissingEntriesAsKeep)
{
    CapturePrints cap;
    Mesh* m = testmesh::cube();
    // The mask has two entries for eight vertices. Vertex 0 goes, vertex 1 is kept explicitly, and
    // 2 to 7 stay because they have no entry.
    remove_vertices(m, {true, false});
    EXPECT_EQ(m->vertices.size(), 7u);
    remove_vertices(m, {});
    EXPECT_EQ(m->vertices.size(), 7u);
    // The capture also holds the message of the first removal, so the text is searched for and not
    // compared whole.
    EXPECT_NE(cap.out().find("None removed.\n"), std::string::npos);
    delete m;
}

TEST(RemoveUnusedVertices, DropsOnlyVerticesNoFaceUses)
{
    // Vertices 0 and 3 are in no face. Dropping them maps 1, 2, 4 to 0, 1, 2, which turns the face
    // (1, 2, 4) into (0, 1, 2).
    Mesh* m = testmesh::make({{9, 9, 9}, {0, 0, 0}, {1, 0, 0}, {7, 7, 7}, {0, 1, 0}}, {{1, 2, 4}});
    remove_unused_vertices(m);
    ASSERT_EQ(m->vertices.size(), 3u);
    EXPECT_EQ(m->faces[0], Mesh::Face(0, 1, 2));
    EXPECT_EQ(m->vertices[2], point(0, 1, 0));
    delete m;

    // A point cloud keeps its points.
    m = testmesh::make({{0, 0, 0}, {1, 0, 0}}, {});
    // With no faces every vertex counts as unused, so applying the rule literally would erase the
    // whole cloud.
    remove_unused_vertices(m);
    EXPECT_EQ(m->vertices.size(), 2u);
    delete m;
}

TEST(RemoveFaces, DropsMarkedFacesInOrderAndInvalidatesDerivedTables)
{
    CapturePrints cap;
    Mesh* m = testmesh::cube();
    const auto faces = m->faces;
    m->need_bbox();
    m->need_bsphere();
    m->need_across_edge();
    m->need_neighbors();
    m->need_pointareas();
    std::vector<bool> mask(12, false);
    mask[0] = mask[5] = true;
    remove_faces(m, mask);
    EXPECT_EQ(cap.out().find("Removing faces... 2 faces removed... Done.\n") != std::string::npos, true);
    ASSERT_EQ(m->faces.size(), 10u);
    EXPECT_EQ(m->faces[0], faces[1]);
    // Two marked faces, 0 and 5, lie before old face 6, so it moves down by two; old face 1 has
    // only one before it.
    EXPECT_EQ(m->faces[4], faces[6]);
    EXPECT_TRUE(m->neighbors.empty());
    EXPECT_TRUE(m->adjacentfaces.empty());
    EXPECT_TRUE(m->across_edge.empty());
    EXPECT_TRUE(m->pointareas.empty());
    EXPECT_TRUE(m->cornerareas.empty());
    EXPECT_FALSE(m->bbox.valid);
    EXPECT_FALSE(m->bsphere.valid);
    // Removing faces does not touch the vertices, not even to look for ones that are no longer
    // used.
    EXPECT_EQ(m->vertices.size(), 8u);
    delete m;
}

TEST(RemoveFaces, NothingMarkedStillDropsStripsAndAdjacency)
{
    CapturePrints cap;
    Mesh* m = testmesh::cube();
    m->need_tstrips();
    m->need_bbox();
    m->need_pointareas();
    const auto faces = m->faces;
    remove_faces(m, std::vector<bool>(12, false));
    EXPECT_NE(cap.out().find("None removed.\n"), std::string::npos);
    EXPECT_EQ(m->faces, faces);
    EXPECT_TRUE(m->tstrips.empty());
    EXPECT_TRUE(m->adjacentfaces.empty());
    EXPECT_TRUE(m->across_edge.empty());
    EXPECT_TRUE(m->pointareas.empty());
    // The box stays valid when no face goes, whereas a real removal clears the flag.
    EXPECT_TRUE(m->bbox.valid);
    delete m;

    // With strips and a removed face the strips are rebuilt for the remaining faces.
    m = testmesh::cube();
    m->need_tstrips();
    remove_faces(m, {true});  // short mask: only face 0 goes
    EXPECT_EQ(m->faces.size(), 11u);
    ASSERT_FALSE(m->tstrips.empty());
    // The strips are unpacked in a scratch mesh, so their triangles can be counted without relying
    // on the face list of m.
    Mesh unpacked;
    unpacked.vertices = m->vertices;
    unpacked.tstrips = m->tstrips;
    unpacked.unpack_tstrips();
    EXPECT_EQ(unpacked.faces.size(), 11u);
    delete m;
}

TEST(RemoveSliverFaces, RemovesOnlyLongThinFaces)
{
    Mesh* m = testmesh::grid(6);  // 72 faces with edges of 1 and sqrt(2)
    const size_t base = m->vertices.size();
    // A long sliver far away and a large equilateral triangle.
    m->vertices.push_back(point(0, 20, 0));
    m->vertices.push_back(point(40, 20, 0));
    // The triangle is 40 long and only 0.5 high.
    m->vertices.push_back(point(20, 20.5f, 0));
    m->vertices.push_back(point(0, 50, 0));
    m->vertices.push_back(point(40, 50, 0));
    // A height of 20 * sqrt(3), about 34.6, over a base of 40 makes all sides 40 long. The face is
    // as long as the sliver but well shaped, so length alone must not condemn it.
    m->vertices.push_back(point(20, 50 + 20 * std::sqrt(3.0f), 0));
    m->faces.push_back(Mesh::Face(int(base), int(base + 1), int(base + 2)));
    m->faces.push_back(Mesh::Face(int(base + 3), int(base + 4), int(base + 5)));
    const Mesh::Face equilateral = m->faces.back();
    remove_sliver_faces(m);
    // 72 grid faces plus the two added ones, less the sliver. The equilateral was pushed last, so
    // finding it at the back shows that it was not the one removed.
    ASSERT_EQ(m->faces.size(), 73u);
    EXPECT_EQ(m->faces.back(), equilateral);
    delete m;
}

TEST(RemapVerts, RefusesATableOfTheWrongLengthOrRange)
{
    CapturePrints cap;
    Mesh* m = testmesh::triangle();
    const Mesh before(*m);
    remap_verts(m, {0, 1});
    EXPECT_EQ(cap.err(), "remap_verts called with wrong table size!\n");
    EXPECT_EQ(m->vertices, before.vertices);
    EXPECT_EQ(m->faces, before.faces);
    // Three vertices allow new indices 0 to 2, with -1 for a drop, so 3 is refused. The mesh must
    // be unchanged after either refusal.
    remap_verts(m, {0, 1, 3});
    EXPECT_NE(cap.err().find("out of range"), std::string::npos);
    EXPECT_EQ(m->vertices, before.vertices);
    delete m;
}

TEST(RemapVerts, PermutationMovesEveryPerVertexTable)
{
    Mesh* m = testmesh::cube();
    fill_tables(m);
    const auto pos = m->vertices;
    const auto faces = m->faces;
    // Reverse order: every entry moves to a higher or lower place.
    std::vector<int> remap = {7, 6, 5, 4, 3, 2, 1, 0};
    remap_verts(m, remap);
    // A reversal is its own inverse, so the same list serves as the remap and as the expected old
    // indices.
    expect_tables_follow(m, {7, 6, 5, 4, 3, 2, 1, 0});
    for (size_t f = 0; f < faces.size(); ++f)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(m->faces[f][c], 7 - faces[f][c]);
    EXPECT_EQ(m->vertices[0], pos[7]);
    delete m;
}

TEST(RemapVerts, DropAndPermuteTogether)
{
    Mesh* m = testmesh::make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{0, 1, 2}, {1, 2, 3}});
    fill_tables(m);
    remap_verts(m, {-1, 2, 0, 1});  // drop 0; 2 -> 0, 3 -> 1, 1 -> 2
    expect_tables_follow(m, {2, 3, 1});
    // The face (0, 1, 2) loses a corner with vertex 0 and goes; (1, 2, 3) is renumbered to (2, 0,
    // 1), keeping its corner order.
    ASSERT_EQ(m->faces.size(), 1u);
    EXPECT_EQ(m->faces[0], Mesh::Face(2, 0, 1));
    delete m;
}

TEST(RemapVerts, TableThatIsNotPerVertexIsDroppedNotOverrun)
{
    Mesh* m = testmesh::cube();
    m->flags.assign(12, 5u);  // one per face
    m->values.assign(3, 1.0f);  // stray short table
    std::vector<bool> mask(8, false);
    mask[0] = true;
    remove_vertices(m, mask);
    // Neither 12 nor 3 entries can be matched to 8 vertices, so both tables are emptied whole
    // instead of being renumbered in part.
    EXPECT_TRUE(m->flags.empty());
    EXPECT_TRUE(m->values.empty());
    EXPECT_EQ(m->vertices.size(), 7u);
    delete m;
}

TEST(RemapVerts, RebuildsDerivedTablesThatExisted)
{
    Mesh* m = testmesh::grid(2);
    // These tables exist before the removal and must exist after it, sized for the new mesh.
    // remove_faces differs: it leaves such tables empty.
    m->need_neighbors();
    m->need_across_edge();
    m->need_bbox();
    m->need_pointareas();
    std::vector<bool> mask(9, false);
    mask[8] = true;  // corner (2,2)
    remove_vertices(m, mask);
    ASSERT_EQ(m->vertices.size(), 8u);
    EXPECT_EQ(m->neighbors.size(), 8u);
    EXPECT_EQ(m->adjacentfaces.size(), 8u);
    EXPECT_EQ(m->across_edge.size(), m->faces.size());
    EXPECT_EQ(m->pointareas.size(), 8u);
    EXPECT_EQ(m->cornerareas.size(), m->faces.size());
    ASSERT_TRUE(m->bbox.valid);
    EXPECT_EQ(m->bbox.max, point(2, 2, 0));  // (2,1) and (1,2) still there

    // A second mesh computes its adjacency from scratch on the same vertices and faces. Equal
    // tables show that the rebuilt ones use the new numbering, which sizes alone would not.
    Mesh fresh;
    fresh.vertices = m->vertices;
    fresh.faces = m->faces;
    fresh.need_neighbors();
    fresh.need_across_edge();
    EXPECT_EQ(m->neighbors, fresh.neighbors);
    EXPECT_EQ(m->across_edge, fresh.across_edge);
    delete m;
}

TEST(RemapVerts, GridMeshLosingAVertexGetsFacesFromTheGrid)
{
    Mesh* m = testmesh::grid(2);  // vertices row by row, 3 x 3
    m->gridWidth = 3;
    m->gridHeight = 3;
    m->grid = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (auto& p : m->vertices) p[2] = 1.0f;  // keep clear of the origin (a missing sample)
    std::vector<bool> mask(9, false);
    mask[4] = true;
    remove_vertices(m, mask);
    // The cell of the dropped vertex becomes -1 and keeps its place, while later cells count one
    // lower: old vertex 5 is now 4.
    EXPECT_EQ(m->grid, (std::vector<int>{0, 1, 2, 3, -1, 4, 5, 6, 7}));
    // Merely dropping the faces that use vertex 4 would leave fewer than four, since both
    // triangles of the block (4, 5, 8, 7) use it.
    EXPECT_EQ(m->faces.size(), 4u);  // each 2 x 2 block keeps three cells
    delete m;
}

TEST(RemapVerts, StripsAreRenumberedOrRebuilt)
{
    // Renumbering without a drop keeps the strips, with new indices.
    Mesh* m = testmesh::cube();
    m->need_tstrips();
    reorder_verts(m);
    Mesh a;
    a.vertices = m->vertices;
    a.tstrips = m->tstrips;
    a.unpack_tstrips();
    EXPECT_EQ(a.faces.size(), 12u);
    for (const auto& f : a.faces) {
        // Every strip triangle is one of the mesh's faces, up to rotation.
        bool found = false;
        // Only rotations are tried, so the winding counts: (1, 2, 0) matches (0, 1, 2), but the
        // flipped (0, 2, 1) does not.
        for (const auto& g : m->faces)
            for (int r = 0; r < 3; ++r)
                if (g[r] == f[0] && g[(r + 1) % 3] == f[1] && g[(r + 2) % 3] == f[2]) found = true;
        EXPECT_TRUE(found);
    }
    delete m;

    // A strips-only mesh that loses a vertex stays strips-only, with rebuilt strips.
    m = testmesh::cube();
    m->need_tstrips();
    // With the face list cleared, the strips are the only record of the triangles.
    m->faces.clear();
    std::vector<bool> mask(8, false);
    mask[7] = true;
    remove_vertices(m, mask);
    // Faces and adjacency must not be left behind on a mesh that came in with strips alone.
    EXPECT_TRUE(m->faces.empty());
    EXPECT_TRUE(m->across_edge.empty());
    EXPECT_TRUE(m->adjacentfaces.empty());
    ASSERT_FALSE(m->tstrips.empty());
    Mesh b;
    b.vertices = m->vertices;
    b.tstrips = m->tstrips;
    b.unpack_tstrips();
    EXPECT_EQ(b.faces.size(), 8u);  // vertex 7 is used by 4 of the 12 faces
    // Seven vertices remain, so an index of 7 would point past the end of the list.
    for (const auto& f : b.faces)
        for (int c = 0; c < 3; ++c) EXPECT_LT(f[c], 7);
    delete m;
}

TEST(ReorderVerts, NumbersVerticesInOrderOfFirstUse)
{
    // Reading the corners in order meets 2, 0, 1, then 3, which become 0, 1, 2, 3. Vertex 4 is in
    // no face and is kept at the end.
    Mesh* m = testmesh::make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, {{2, 0, 1}, {1, 3, 2}});
    reorder_verts(m);
    EXPECT_EQ(m->faces[0], Mesh::Face(0, 1, 2));
    EXPECT_EQ(m->faces[1], Mesh::Face(2, 3, 0));
    EXPECT_EQ(m->vertices, (std::vector<point>{{2, 0, 0}, {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}}));
    delete m;
}
