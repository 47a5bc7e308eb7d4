/*
 * Exercises Mesh as a data record: what a fresh one holds, what clearing, trimming and copying
 * keep or drop, how the selection tables are sized and filled, and where its prints go. The clear,
 * trim and full-copy tests start from fullMesh, which fills the tables first, so that an empty one
 * afterwards shows it was dropped. The selection tests use small meshes whose indices can be
 * followed by hand. Tables come from need_ calls, so a test changes vertices or faces first and
 * asks for the table afterwards. Steps within a test often share one mesh, and later expectations
 * rest on the bits left by earlier lines.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestMeshes.h"

using meshkernel::Color;
using meshkernel::Mesh;
using meshkernel::point;

namespace {

// A mesh with something in every table that clear / removeAdditionalData touch.
std::unique_ptr<Mesh> fullMesh()
{
    std::unique_ptr<Mesh> m(testmesh::tetrahedron());
    // Both counts are 4 for the tetrahedron, which is where the sizes of 4 expected by the tests
    // below come from.
    const size_t nv = m->vertices.size(), nf = m->faces.size();
    m->textureFile = "skin.png";
    m->texcoords.assign(nv, meshkernel::vec2(0.5f, 0.5f));
    m->tstrips = {4, 0, 1, 2, 3};
    m->grid = {0, 1, 2, 3};
    // A 2 by 2 grid matches the four entries above, and both sizes differ from the -1 that stands
    // for no grid, so a reset can be seen.
    m->gridWidth = m->gridHeight = 2;
    m->colors.assign(nv, Color::red());
    m->confidences.assign(nv, 0.5f);
    m->flags.assign(nv, 3u);
    m->flagCounter = 9;
    m->normals.assign(nv, point(0, 0, 1));
    m->principalDir1.assign(nv, point(1, 0, 0));
    m->principalDir2.assign(nv, point(0, 1, 0));
    m->principalCurv1.assign(nv, 1.0f);
    m->principalCurv2.assign(nv, 2.0f);
    m->dcurv.assign(nv, meshkernel::vec4(1, 2, 3, 4));
    m->cornerareas.assign(nf, point(1, 1, 1));
    m->pointareas.assign(nv, 1.0f);
    m->values.assign(nv, 7.0f);
    m->need_bbox();
    m->need_bsphere();
    m->need_across_edge();
    m->need_neighbors();
    // The edge list is filled by hand, so that the tests which expect it to be emptied have an
    // entry to lose.
    m->edges.push_back(Mesh::Edge(0, 1, 1.0));
    m->need_SelectionFlags();
    // The arguments are origin, centre of rotation, then the X, Y and Z axes. The axes are a
    // quarter turn about z, so a frame that was kept cannot be mistaken for the default one.
    m->setXref(point(1, 2, 3), point(4, 5, 6), point(0, 1, 0), point(-1, 0, 0), point(0, 0, 1));
    return m;
}

}  // namespace

TEST(MeshRecord, DefaultState)
{
    Mesh m;
    EXPECT_TRUE(m.vertices.empty() && m.faces.empty());
    EXPECT_EQ(m.gridWidth, -1);
    EXPECT_EQ(m.gridHeight, -1);
    EXPECT_FALSE(m.bbox.valid);
    EXPECT_FALSE(m.bsphere.valid);
    EXPECT_EQ(m.xrefX, point(1, 0, 0));
    EXPECT_EQ(m.xrefY, point(0, 1, 0));
    EXPECT_EQ(m.xrefZ, point(0, 0, 1));
    EXPECT_EQ(m.xrefO, point(0, 0, 0));
    EXPECT_EQ(m.xrefCenterOfRotation, point(0, 0, 0));
    EXPECT_EQ(m.flagCounter, 0u);
    EXPECT_EQ(m.selectionVertices.size(), 0u);
    EXPECT_EQ(m.selectionFaces.size(), 0u);
}

TEST(MeshRecord, ClearKeepsFrameAndTexture)
{
    auto m = fullMesh();
    m->clear();
    EXPECT_TRUE(m->vertices.empty() && m->faces.empty() && m->texcoords.empty() && m->colors.empty());
    EXPECT_TRUE(m->confidences.empty() && m->flags.empty() && m->normals.empty() && m->dcurv.empty());
    EXPECT_TRUE(m->principalDir1.empty() && m->principalDir2.empty() && m->principalCurv1.empty() &&
                m->principalCurv2.empty());
    EXPECT_TRUE(m->cornerareas.empty() && m->pointareas.empty() && m->values.empty() && m->tstrips.empty());
    EXPECT_TRUE(m->grid.empty() && m->neighbors.empty() && m->adjacentfaces.empty() && m->across_edge.empty() &&
                m->edges.empty());
    EXPECT_EQ(m->gridWidth, -1);
    EXPECT_EQ(m->gridHeight, -1);
    EXPECT_EQ(m->flagCounter, 0u);
    EXPECT_FALSE(m->bbox.valid);
    EXPECT_FALSE(m->bsphere.valid);
    EXPECT_EQ(m->selectionVertices.size(), 0u);
    EXPECT_EQ(m->selectionFaces.size(), 0u);
    // The texture name outlives the texture coordinates, and the frame set by fullMesh stays as
    // well; neither is reset to its default.
    EXPECT_EQ(m->textureFile, "skin.png");
    EXPECT_EQ(m->xrefO, point(1, 2, 3));
    EXPECT_EQ(m->xrefCenterOfRotation, point(4, 5, 6));
    EXPECT_EQ(m->xrefX, point(0, 1, 0));

    // The cleared record builds its tables again from new geometry.
    std::unique_ptr<Mesh> t(testmesh::triangle());
    // Only the geometry is assigned. The bounding box was marked invalid by clear, so need_bbox
    // has to compute it from the three new corners, which gives the maximum (1, 1, 0).
    m->vertices = t->vertices;
    m->faces = t->faces;
    m->need_neighbors();
    m->need_bbox();
    EXPECT_EQ(m->neighbors.size(), 3u);
    EXPECT_EQ(m->bbox.max, point(1, 1, 0));
}

TEST(MeshRecord, RemoveAdditionalDataAndTopology)
{
    auto m = fullMesh();
    m->removeAdditionalData();
    EXPECT_TRUE(m->flags.empty() && m->tstrips.empty() && m->grid.empty() && m->values.empty() &&
                m->confidences.empty() && m->cornerareas.empty() && m->pointareas.empty());
    EXPECT_TRUE(m->principalDir1.empty() && m->principalDir2.empty() && m->principalCurv1.empty() &&
                m->principalCurv2.empty() && m->dcurv.empty());
    EXPECT_EQ(m->flagCounter, 0u);
    EXPECT_EQ(m->gridWidth, -1);
    EXPECT_EQ(m->gridHeight, -1);
    // What stays is the geometry, normals, colors, texture coordinates, both bounds, the
    // connectivity and the vertex selection.
    EXPECT_EQ(m->vertices.size(), 4u);
    EXPECT_EQ(m->faces.size(), 4u);
    EXPECT_EQ(m->normals.size(), 4u);
    EXPECT_EQ(m->colors.size(), 4u);
    EXPECT_EQ(m->texcoords.size(), 4u);
    EXPECT_TRUE(m->bbox.valid && m->bsphere.valid);
    EXPECT_EQ(m->neighbors.size(), 4u);
    EXPECT_EQ(m->across_edge.size(), 4u);
    EXPECT_EQ(m->selectionVertices.size(), 4u);

    // The connectivity goes only with this second call, which leaves normals and bounds alone.
    m->removeAdditionalTopologicalData();
    EXPECT_TRUE(m->neighbors.empty() && m->adjacentfaces.empty() && m->across_edge.empty() && m->edges.empty());
    EXPECT_EQ(m->normals.size(), 4u);
    EXPECT_TRUE(m->bbox.valid);
    // Dropped tables are built again on request.
    m->need_across_edge();
    // Just across_edge was requested, yet adjacentfaces, emptied above, is filled again too: the
    // request builds the table it depends on.
    EXPECT_EQ(m->across_edge.size(), 4u);
    EXPECT_EQ(m->adjacentfaces.size(), 4u);
}

TEST(MeshRecord, FullCopies)
{
    auto src = fullMesh();
    // The first flag asks for vertices only, the second for selected elements only; with both
    // false the whole geometry is copied.
    Mesh full(src.get(), false, false);
    EXPECT_EQ(full.vertices, src->vertices);
    EXPECT_EQ(full.faces, src->faces);
    EXPECT_EQ(full.normals, src->normals);
    EXPECT_EQ(full.colors.size(), 4u);
    EXPECT_EQ(full.confidences, src->confidences);
    EXPECT_EQ(full.xrefO, point(1, 2, 3));
    EXPECT_EQ(full.xrefY, point(-1, 0, 0));
    // Nothing else travels with the copy.
    EXPECT_TRUE(full.texcoords.empty() && full.textureFile.empty() && full.flags.empty() && full.values.empty() &&
                full.tstrips.empty() && full.grid.empty() && full.neighbors.empty() && full.across_edge.empty());
    EXPECT_FALSE(full.bbox.valid || full.bsphere.valid);
    EXPECT_EQ(full.selectionVertices.size(), 0u);
    EXPECT_EQ(full.gridWidth, -1);

    // Colors and confidences are left out here although they belong to vertices; of the extra
    // vertex data checked, only the normals come along.
    Mesh vonly(src.get(), true, false);
    EXPECT_EQ(vonly.vertices, src->vertices);
    EXPECT_EQ(vonly.normals, src->normals);
    EXPECT_TRUE(vonly.faces.empty() && vonly.colors.empty() && vonly.confidences.empty());

    // A null source gives an empty mesh whose frame is all zero vectors, unlike a
    // default-constructed Mesh, which has unit axes.
    Mesh none(nullptr, false, false);
    EXPECT_TRUE(none.vertices.empty());
    for (const point& p : {none.xrefX, none.xrefY, none.xrefZ, none.xrefO, none.xrefCenterOfRotation})
        EXPECT_EQ(p, point(0, 0, 0));

    // The copy is independent and builds its own tables.
    full.vertices[0] = point(-5, 0, 0);
    // The copy starts with an invalid box, so this computes one from the moved vertex. The source
    // keeps its minimum of 0, which shows that the two share no vertex storage.
    full.need_bbox();
    EXPECT_EQ(full.bbox.min[0], -5.0f);
    EXPECT_EQ(src->bbox.min[0], 0.0f);
}

TEST(MeshRecord, SelectedOnlyCopy)
{
    std::unique_ptr<Mesh> src(testmesh::make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}},
                                             {{1, 3, 4}, {0, 1, 3}, {4, 3, 1}}));
    src->need_selectionVertices();
    // Selecting 1, 3 and 4 renumbers them to 0, 1 and 2. Face (1,3,4) becomes (0,1,2) and (4,3,1)
    // becomes (2,1,0), while (0,1,3) is dropped because vertex 0 is not selected.
    src->selectionVertices[1] = src->selectionVertices[3] = src->selectionVertices[4] = true;
    src->normals = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}};
    src->colors.assign(5, Color::green());

    Mesh sel(src.get(), false, true);
    EXPECT_EQ(sel.vertices, (std::vector<point>{{1, 0, 0}, {3, 0, 0}, {4, 0, 0}}));
    // In a selected-only copy, flags holds the source index of each copied vertex, which gives a
    // way back from the copy to the source.
    EXPECT_EQ(sel.flags, (std::vector<unsigned int>{1, 3, 4}));
    EXPECT_EQ(sel.normals, (std::vector<point>{{0, 1, 0}, {0, 0, -1}, {0, -1, 0}}));
    EXPECT_EQ(sel.faces, (std::vector<Mesh::Face>{{0, 1, 2}, {2, 1, 0}}));
    EXPECT_TRUE(sel.colors.empty());

    // With a face selection of face count, the selected faces are taken.
    src->need_selectionFaces();
    // Up to here there was no face selection and the corners alone decided. Now face 0 is left out
    // although its three corners are selected, because its own bit is not set.
    src->selectionFaces[2] = true;
    Mesh byFace(src.get(), false, true);
    EXPECT_EQ(byFace.faces, (std::vector<Mesh::Face>{{2, 1, 0}}));

    // A selected face with an unselected corner cannot be remapped and is left out.
    src->selectionFaces[1] = true;
    // Face 1 is (0,1,3), and vertex 0 has no index in the copy.
    Mesh guarded(src.get(), false, true);
    EXPECT_EQ(guarded.faces, (std::vector<Mesh::Face>{{2, 1, 0}}));

    Mesh vertsOnly(src.get(), true, true);
    EXPECT_EQ(vertsOnly.vertices.size(), 3u);
    EXPECT_TRUE(vertsOnly.faces.empty());

    // Normals not one per vertex are not copied; no vertex selection selects nothing.
    src->normals.pop_back();
    // The bits of faces 1 and 2 are still set, but without selected vertices none of their corners
    // can be renumbered, so the faces stay out too.
    src->removeVerticesSelection();
    Mesh nothing(src.get(), false, true);
    EXPECT_TRUE(nothing.vertices.empty() && nothing.faces.empty() && nothing.normals.empty());
}

TEST(MeshRecord, SubMeshFromVertexPointers)
{
    std::unique_ptr<Mesh> src(testmesh::grid(2));  // 9 vertices, 8 faces
    src->normals.assign(9, point(0, 0, 1));
    src->setXrefO(point(3, 3, 3));
    // Vertices are named by the address of their first coordinate inside the source array. Such
    // pointers hold only while src->vertices is not resized.
    auto ptr = [&](int i) { return static_cast<const float*>(src->vertices[i].data()); };
    // The order of the list sets the new numbering: 4 becomes 0, 0 becomes 1, 1 becomes 2 and 3
    // stays 3. Face (0,1,4) therefore turns into (1,2,0).
    Mesh sub(src.get(), {ptr(4), ptr(0), ptr(1), ptr(3)});
    EXPECT_EQ(sub.vertices, (std::vector<point>{{1, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(sub.normals.size(), 4u);
    // Grid faces (0,1,4) and (0,4,3) lie inside the selection.
    EXPECT_EQ(sub.faces, (std::vector<Mesh::Face>{{1, 2, 0}, {1, 0, 3}}));
    // The frame is not taken over: the source origin is (3, 3, 3), yet origin and X axis are zero
    // here.
    EXPECT_EQ(sub.xrefO, point(0, 0, 0));
    EXPECT_EQ(sub.xrefX, point(0, 0, 0));

    // A vertex listed twice is copied twice and faces use the later copy.
    Mesh dup(src.get(), {ptr(0), ptr(1), ptr(4), ptr(0)});
    // Vertex 0 is copied to places 0 and 3. The later one wins, so face (0,1,4) becomes (3,1,2)
    // and the copy at place 0 is used by no face.
    EXPECT_EQ(dup.vertices.size(), 4u);
    EXPECT_EQ(dup.faces, (std::vector<Mesh::Face>{{3, 1, 2}}));

    // Pointers outside the array are ignored; no normals when the source has none.
    src->normals.clear();
    const float outside = 0;
    Mesh odd(src.get(), {&outside, ptr(8)});
    EXPECT_EQ(odd.vertices, (std::vector<point>{{2, 2, 0}}));
    EXPECT_TRUE(odd.normals.empty());
}

TEST(MeshRecord, SelectionBitsets)
{
    std::unique_ptr<Mesh> m(testmesh::grid(2));
    m->need_SelectionFlags();
    EXPECT_EQ(m->selectionVertices.size(), 9u);
    EXPECT_EQ(m->selectionFaces.size(), 8u);
    m->selectionVertices[2] = true;
    // Adding a vertex does not resize the selection, so need_selectionVertices must be called
    // again before bit 9 is read.
    m->vertices.push_back(point(9, 9, 9));
    m->need_selectionVertices();  // grows and keeps bits
    EXPECT_EQ(m->selectionVertices.size(), 10u);
    EXPECT_TRUE(m->selectionVertices[2]);
    EXPECT_FALSE(m->selectionVertices[9]);
    m->cleanSelectionFlag();
    EXPECT_FALSE(m->selectionVertices[2]);
    m->selectionFaces[3] = true;
    // Removing drops the whole table instead of clearing its bits, so the next request starts with
    // 8 false entries and bit 3 is forgotten.
    m->removeFacesSelection();
    EXPECT_EQ(m->selectionFaces.size(), 0u);
    m->need_selectionFaces();
    EXPECT_EQ(m->selectionFaces, std::vector<bool>(8, false));
    m->removeSelectionFlags();
    EXPECT_EQ(m->selectionVertices.size() + m->selectionFaces.size(), 0u);
    // Cleaning also works on a removed table: it is created at the current vertex count, 10 with
    // the vertex added above.
    m->cleanVerticesSelection();
    EXPECT_EQ(m->selectionVertices, std::vector<bool>(10, false));
}

TEST(MeshRecord, SelectVerticesByFlag)
{
    std::unique_ptr<Mesh> m(testmesh::make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {}));
    // With threshold 3, the flags 5 and 7 lie above it, 2 below and 3 exactly on it. Vertex 1,
    // flag 2, is selected beforehand to tell adding from replacing.
    m->flags = {5, 2, 3, 7};
    m->need_selectionVertices();
    m->selectionVertices[1] = true;
    m->selectVerticesByFlag(3, true);  // adds 0 and 3; never clears
    EXPECT_EQ(m->selectionVertices, (std::vector<bool>{true, true, false, true}));
    m->selectVerticesByFlag(3, false);  // replaces; equal to threshold is not selected
    EXPECT_EQ(m->selectionVertices, (std::vector<bool>{true, false, false, true}));
    // Vertices without a flag entry are treated as not above the threshold.
    m->flags.resize(2);
    // Only flags 5 and 2 are left, both above 0. Vertex 3 was selected before and loses its bit,
    // since it has no flag any more.
    m->selectVerticesByFlag(0, false);
    EXPECT_EQ(m->selectionVertices, (std::vector<bool>{true, true, false, false}));
}

TEST(MeshRecord, SelectFacesBySelectedVertices)
{
    std::unique_ptr<Mesh> m(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}}));
    m->need_selectionVertices();
    m->selectionVertices[0] = m->selectionVertices[1] = m->selectionVertices[2] = true;
    m->need_selectionFaces();
    // Face 1 has the unselected corner 3. Its bit is set beforehand to show that the call below
    // overwrites old bits.
    m->selectionFaces[1] = true;
    m->selectFacesBySelectedVertices(false);
    EXPECT_EQ(m->selectionFaces, (std::vector<bool>{true, false}));
    // With true, a face with only some of its corners selected is taken as well: face 1 has 1 and
    // 2 selected but not 3.
    m->selectFacesBySelectedVertices(true);
    EXPECT_EQ(m->selectionFaces, (std::vector<bool>{true, true}));
    m->removeVerticesSelection();
    // Without a vertex selection no corner counts as selected, and the bits from the previous call
    // are cleared even with true.
    m->selectFacesBySelectedVertices(true);
    EXPECT_EQ(m->selectionFaces, (std::vector<bool>{false, false}));
}

TEST(MeshRecord, FrameAccessors)
{
    Mesh m;
    // The five vectors all differ, so two swapped arguments or accessors would show up.
    m.setXref(point(1, 0, 0), point(2, 0, 0), point(0, 0, 1), point(0, 1, 0), point(-1, 0, 0));
    EXPECT_EQ(m.getXrefO(), point(1, 0, 0));
    EXPECT_EQ(m.getXrefCenterOfRotation(), point(2, 0, 0));
    EXPECT_EQ(m.getXrefX(), point(0, 0, 1));
    EXPECT_EQ(m.getXrefY(), point(0, 1, 0));
    EXPECT_EQ(m.getXrefZ(), point(-1, 0, 0));
    m.setXrefO(point(5, 5, 5));
    m.setCenterOfRotation(point(6, 6, 6));
    EXPECT_EQ(m.getXrefO(), point(5, 5, 5));
    EXPECT_EQ(m.getXrefCenterOfRotation(), point(6, 6, 6));
}

TEST(MeshRecord, DiagnosticPrints)
{
    {
        // The braces end the capture's lifetime, so each block starts with its own and the last
        // part runs without one. Error prints come through even when debug prints are off.
        testmesh::CapturePrints cap(false);
        Mesh::dprintf("hidden %d", 1);
        Mesh::eprintf("shown %d\n", 2);
        EXPECT_EQ(cap.out(), "");
        EXPECT_EQ(cap.err(), "shown 2\n");
    }
    {
        testmesh::CapturePrints cap(true);
        Mesh::dprintf("%s", std::string(2000, 'x').c_str());
        // Formatted text is cut at 1023 characters, so the remaining 977 of the 2000 are lost.
        EXPECT_EQ(cap.out(), std::string(1023, 'x'));
    }
    // Without a hook the text goes to standard error.
    const bool old = Mesh::verbose;
    // The verbose switch is static and shared by all tests, hence the saved value that is put back
    // at the end.
    Mesh::set_verbose(true);
    testing::internal::CaptureStderr();
    Mesh::dprintf("to stderr %d\n", 3);
    Mesh::set_verbose(false);
    Mesh::dprintf("not printed\n");
    Mesh::eprintf("error line\n");
    // Reading the captured text also ends the capture. The line printed while verbose was off is
    // absent, the error line is not.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr 3\nerror line\n");
    Mesh::set_verbose(old);
}
