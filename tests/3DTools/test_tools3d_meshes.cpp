// Cutting meshes with the view tools: the selected faces of a mesh as a new mesh,
// and a mesh split into its connected pieces. Pieces are compared with what a
// full copy reduced to one component gives.
#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Mesh.h"
#include "MeshComponents.h"
#include "TestMeshes.h"
#include "Tools3D.h"

using meshkernel::Color;
using meshkernel::Mesh;
using meshkernel::point;

namespace {

using MeshPtr = std::unique_ptr<Mesh>;

// Takes over the raw pointers, so nobody else may delete them. Only the pointers are copied, which
// is why a temporary vector can be passed in.
std::vector<MeshPtr> own(const std::vector<Mesh*>& meshes)
{
    std::vector<MeshPtr> out;
    for (Mesh* m : meshes) out.emplace_back(m);
    return out;
}

// Per-vertex colours, confidences and normals that name the vertex they belong to.
void decorate(Mesh* m)
{
    // Starts from empty tables, so old entries cannot shift the data against the vertices.
    m->colors.clear();
    m->confidences.clear();
    m->normals.clear();
    for (size_t i = 0; i < m->vertices.size(); ++i) {
        const point& p = m->vertices[i];
        m->colors.push_back(Color(p[0], p[1], p[2]));
        // Each value can be recomputed from the position alone: a vertex at (1, 2, 0) gets colour
        // (1, 2, 0), confidence 1 + 20 + 0 = 21 and normal (0, 2, 1). The normals are markers, not
        // unit vectors.
        m->confidences.push_back(p[0] + 10.0f * p[1] + 100.0f * p[2]);
        m->normals.push_back(point(p[2], p[1], p[0]));
    }
    // An origin off zero and turned axes, so that a piece which lost the reference frame differs
    // from one that kept it.
    m->setXref(point(1, 2, 3), point(4, 5, 6), point(0, 1, 0), point(-1, 0, 0), point(0, 0, 1));
}

// The pieces glued into one mesh, vertices and faces shuffled so that every
// piece's vertices are scattered over the whole vertex list.
Mesh* shuffledUnion(const std::vector<Mesh*>& parts, unsigned seed)
{
    // The caller owns the result. The parts are used up: each is deleted once its vertices and
    // faces have been copied.
    Mesh* all = new Mesh;
    float dx = 0.0f;
    for (Mesh* p : parts) {
        // Read before the part's vertices are added, since its face indices count from 0: after
        // parts with 3 and 9 vertices the next one starts at 12. Separate index ranges keep the
        // parts unconnected, even where wide ones overlap in space.
        const int base = int(all->vertices.size());
        for (const point& v : p->vertices) all->vertices.push_back(point(v[0] + dx, v[1], v[2]));
        for (const Mesh::Face& f : p->faces) all->faces.push_back(Mesh::Face(f[0] + base, f[1] + base, f[2] + base));
        dx += 20.0f;
        delete p;
    }
    std::mt19937 rng(seed);
    std::vector<int> perm(all->vertices.size());
    std::iota(perm.begin(), perm.end(), 0);
    std::shuffle(perm.begin(), perm.end(), rng);
    std::vector<point> moved(all->vertices.size());
    // perm[i] is the new place of old vertex i. The faces below go through the same table: if
    // perm[0] is 5, vertex 0 moves to slot 5 and every face index 0 becomes 5, so the shape is
    // unchanged.
    for (size_t i = 0; i < perm.size(); ++i) moved[size_t(perm[i])] = all->vertices[i];
    all->vertices = moved;
    for (Mesh::Face& f : all->faces) f = Mesh::Face(perm[size_t(f[0])], perm[size_t(f[1])], perm[size_t(f[2])]);
    // Goes on with the same generator, so the seed fixes both orders. Standard libraries may
    // shuffle differently for one seed, so tests must not count on a particular order.
    std::shuffle(all->faces.begin(), all->faces.end(), rng);
    // Has to come last, because the data is derived from the final vertex order.
    decorate(all);
    return all;
}

// Compares exactly and in order, so the same piece with its vertices or faces numbered differently
// fails. The size checks are fatal because the loops index both meshes; they leave only this
// helper, and the caller carries on.
void expectSameMesh(const Mesh& a, const Mesh& b)
{
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    ASSERT_EQ(a.faces.size(), b.faces.size());
    for (size_t i = 0; i < a.vertices.size(); ++i) EXPECT_EQ(a.vertices[i], b.vertices[i]) << "vertex " << i;
    for (size_t i = 0; i < a.faces.size(); ++i) EXPECT_EQ(a.faces[i], b.faces[i]) << "face " << i;
    ASSERT_EQ(a.colors.size(), b.colors.size());
    for (size_t i = 0; i < a.colors.size(); ++i) EXPECT_EQ(a.colors[i], b.colors[i]) << "colour " << i;
    EXPECT_EQ(a.confidences, b.confidences);
    ASSERT_EQ(a.normals.size(), b.normals.size());
    for (size_t i = 0; i < a.normals.size(); ++i) EXPECT_EQ(a.normals[i], b.normals[i]) << "normal " << i;
    EXPECT_EQ(a.getXrefO(), b.getXrefO());
    EXPECT_EQ(a.getXrefX(), b.getXrefX());
    EXPECT_EQ(a.getXrefY(), b.getXrefY());
    EXPECT_EQ(a.getXrefZ(), b.getXrefZ());
    EXPECT_EQ(a.getXrefCenterOfRotation(), b.getXrefCenterOfRotation());
}

// One full copy per component, reduced to that component.
std::vector<MeshPtr> referenceSplit(Mesh* m)
{
    // The search runs on a copy, which leaves the tables of m alone. Its component numbers fit
    // every copy made below, since those are built from m in the same way.
    Mesh probe(m, false, false);
    std::vector<int> comps, sizes;
    meshkernel::find_comps(&probe, comps, sizes, false);
    std::vector<MeshPtr> out;
    for (size_t c = 0; c < sizes.size(); ++c) {
        auto copy = std::make_unique<Mesh>(m, false, false);
        meshkernel::select_comp(copy.get(), comps, int(c));
        out.push_back(std::move(copy));
    }
    return out;
}

void expectSplitLikeReference(Mesh* m, size_t pieces)
{
    // Copied before either split runs, so a change made by one of them would be noticed at the
    // end.
    const std::vector<Mesh::Face> facesBefore = m->faces;
    const std::vector<point> verticesBefore = m->vertices;
    std::vector<MeshPtr> expected = referenceSplit(m);
    std::vector<MeshPtr> got = own(Tools3D::splitClustersToMeshes(m));
    ASSERT_EQ(expected.size(), pieces);
    // Fatal, because the loop below indexes both lists up to pieces.
    ASSERT_EQ(got.size(), pieces);
    for (size_t i = 0; i < pieces; ++i) {
        SCOPED_TRACE(testing::Message() << "piece " << i);
        expectSameMesh(*got[i], *expected[i]);
        // Largest first by number of faces; equal neighbours are allowed.
        if (i > 0) EXPECT_GE(got[i - 1]->faces.size(), got[i]->faces.size());
    }
    // The source keeps its geometry.
    EXPECT_EQ(m->faces, facesBefore);
    EXPECT_EQ(m->vertices, verticesBefore);
}

// ---------------------------------------------------------------- splitting

TEST(SplitClusters, PiecesOfAShuffledUnionComeLargestFirstWithTheirVertexData)
{
    Mesh::set_verbose(false);
    // Parts of 1, 8 and 4 faces, so neither the order given nor its reverse is the expected 8, 4,
    // 1.
    std::unique_ptr<Mesh> m(shuffledUnion({testmesh::triangle(), testmesh::grid(2), testmesh::tetrahedron()}, 7));
    expectSplitLikeReference(m.get(), 3);

    // Splits the same mesh a second time, which also needs the source to have come through the
    // first split whole.
    std::vector<MeshPtr> pieces = own(Tools3D::splitClustersToMeshes(m.get()));
    ASSERT_EQ(pieces.size(), 3u);
    // A grid of 2 x 2 quads: 4 * 2 = 8 triangles on 3 * 3 = 9 vertices.
    EXPECT_EQ(pieces[0]->faces.size(), 8u);  // grid
    EXPECT_EQ(pieces[0]->vertices.size(), 9u);
    EXPECT_EQ(pieces[1]->faces.size(), 4u);  // tetrahedron
    EXPECT_EQ(pieces[1]->vertices.size(), 4u);
    EXPECT_EQ(pieces[2]->faces.size(), 1u);  // triangle
    // Colours still belong to their vertex (they encode its position).
    for (const MeshPtr& p : pieces)
        for (size_t i = 0; i < p->vertices.size(); ++i)
            EXPECT_EQ(static_cast<const point&>(p->colors[i]), p->vertices[i]);
}

TEST(SplitClusters, SmallCases)
{
    Mesh::set_verbose(false);
    struct Case {
        const char* what;
        Mesh* mesh;
        size_t pieces;
    };
    const Case cases[] = {
        {"two separate triangles", testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}},
                                                  {{0, 1, 2}, {3, 4, 5}}),
         2},
        {"one connected mesh", testmesh::cube(), 1},
        // Triangles touching at a corner only are separate pieces; each gets the corner.
        {"bow tie", testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}, {{0, 1, 2}, {0, 3, 4}}),
         2},
        // A vertex no face uses belongs to no piece.
        {"unused vertex", testmesh::make({{9, 9, 9}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The table holds plain pointers made up front; each mesh gets its owner here, in the one
        // round that uses it.
        std::unique_ptr<Mesh> m(c.mesh);
        decorate(m.get());
        expectSplitLikeReference(m.get(), c.pieces);
    }
    // Built again because the loop has already freed the first one. Its 5 vertices become 3 + 3 =
    // 6, as the shared corner is copied into both pieces.
    std::unique_ptr<Mesh> bowTie(
        testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}, {{0, 1, 2}, {0, 3, 4}}));
    for (const MeshPtr& p : own(Tools3D::splitClustersToMeshes(bowTie.get()))) EXPECT_EQ(p->vertices.size(), 3u);
}

TEST(SplitClusters, ManyPiecesOfManySizes)
{
    Mesh::set_verbose(false);
    std::vector<Mesh*> parts;
    for (int i = 0; i < 12; ++i) parts.push_back(testmesh::sphere(1.0f + float(i), 6 + i, 4 + i % 5));
    // The 30 grids come in only four sizes, so many pieces tie in face count; the order among
    // equals must match the reference as well. With the 12 spheres that makes 42 pieces.
    for (int i = 0; i < 30; ++i) parts.push_back(testmesh::grid(1 + i % 4));
    std::unique_ptr<Mesh> m(shuffledUnion(parts, 11));
    expectSplitLikeReference(m.get(), 42);
}

TEST(SplitClusters, NothingToSplit)
{
    EXPECT_TRUE(Tools3D::splitClustersToMeshes(nullptr).empty());
    Mesh empty;
    EXPECT_TRUE(Tools3D::splitClustersToMeshes(&empty).empty());
    // Vertices without faces form no piece, so a pure point cloud gives an empty list just like an
    // empty mesh or null.
    std::unique_ptr<Mesh> cloud(testmesh::make({{0, 0, 0}, {1, 0, 0}}, {}));
    EXPECT_TRUE(Tools3D::splitClustersToMeshes(cloud.get()).empty());
}

TEST(SplitClusters, StaleFaceTableIsRebuiltFromTheCurrentFaces)
{
    Mesh::set_verbose(false);
    // Two triangles far apart, with a face table built before the second one was
    // moved onto the first one's edge: now they form one piece.
    std::unique_ptr<Mesh> m(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 0, 0}, {6, 0, 0}},
                                           {{0, 1, 2}, {3, 4, 5}}));
    m->need_adjacentfaces();
    // Written straight into the face list, so the table built above still describes the old face.
    // The new face shares edge 1-2 with the first one; vertices 4 and 5 are now unused, which
    // leaves 4 in the piece.
    m->faces[1] = Mesh::Face(2, 1, 3);
    std::vector<MeshPtr> pieces = own(Tools3D::splitClustersToMeshes(m.get()));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0]->faces.size(), 2u);
    EXPECT_EQ(pieces[0]->vertices.size(), 4u);
}

// ---------------------------------------------------------------- cloning the selection

// Coordinates of each face, in order: comparable across renumbered meshes.
std::vector<std::vector<point>> faceCorners(const Mesh& m)
{
    std::vector<std::vector<point>> out;
    // Corners are kept in the order the face lists them, so a face that was flipped or rotated
    // does not compare equal.
    for (const Mesh::Face& f : m.faces)
        out.push_back({m.vertices[size_t(f[0])], m.vertices[size_t(f[1])], m.vertices[size_t(f[2])]});
    return out;
}

TEST(CloneSelection, KeepsExactlyTheSelectedFacesAndTheirVertices)
{
    Mesh::set_verbose(false);
    struct Case {
        const char* what;
        int gridSize;
        std::function<bool(size_t)> selected;
        size_t selectionBits;  // 0: one per face
    };
    const Case cases[] = {
        {"none", 3, [](size_t) { return false; }, 0},
        {"all", 3, [](size_t) { return true; }, 0},
        {"one quad", 3, [](size_t f) { return f == 4 || f == 5; }, 0},
        // Over several 64-face words, with gaps across word boundaries.
        {"every third face", 12, [](size_t f) { return f % 3 == 0 || (f >= 60 && f < 70); }, 0},
        // Bits missing at the end count as not selected.
        {"short selection", 12, [](size_t) { return true; }, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Mesh> m(testmesh::grid(c.gridSize));
        decorate(m.get());
        const size_t nf = m->faces.size();
        // Sets the length of the selection, not its content: one entry per face, or just 100
        // entries for the short case, whose mesh has more faces than that.
        m->selectionFaces.assign(c.selectionBits ? c.selectionBits : nf, false);
        std::vector<std::vector<point>> expected;
        std::vector<bool> usedVertex(m->vertices.size(), false);
        // Runs over the selection instead of the faces, so faces past its end never enter the
        // expected result.
        for (size_t f = 0; f < m->selectionFaces.size(); ++f) {
            m->selectionFaces[f] = c.selected(f);
            if (!m->selectionFaces[f]) continue;
            const Mesh::Face& face = m->faces[f];
            // Collected in face order, so the clone has to keep the source's order of faces as
            // well as the right set.
            expected.push_back({m->vertices[size_t(face[0])], m->vertices[size_t(face[1])],
                                m->vertices[size_t(face[2])]});
            for (int k = 0; k < 3; ++k) usedVertex[size_t(face[k])] = true;
        }
        const std::vector<bool> selectionBefore = m->selectionFaces;
        const std::vector<Mesh::Face> facesBefore = m->faces;

        std::unique_ptr<Mesh> clone(Tools3D::cloneSelection(m.get()));
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(faceCorners(*clone), expected);
        // A vertex shared by several selected faces counts once: two triangles of one quad have 6
        // corners but need only 4 vertices.
        EXPECT_EQ(clone->vertices.size(), size_t(std::count(usedVertex.begin(), usedVertex.end(), true)));
        EXPECT_TRUE(clone->selectionFaces.empty());
        ASSERT_EQ(clone->colors.size(), clone->vertices.size());
        ASSERT_EQ(clone->normals.size(), clone->vertices.size());
        for (size_t i = 0; i < clone->vertices.size(); ++i) {
            // The colour equals the position only if both moved to the same new index; the normal,
            // which is the position reversed, checks this in the same way.
            EXPECT_EQ(static_cast<const point&>(clone->colors[i]), clone->vertices[i]);
            EXPECT_EQ(clone->normals[i], point(clone->vertices[i][2], clone->vertices[i][1], clone->vertices[i][0]));
        }
        EXPECT_EQ(clone->getXrefO(), point(1, 2, 3));
        // The source is unchanged.
        EXPECT_EQ(m->faces, facesBefore);
        EXPECT_EQ(m->selectionFaces, selectionBefore);
    }
}

TEST(CloneSelection, WithoutSelectionTheResultIsEmpty)
{
    Mesh::set_verbose(false);
    // Null in gives null out, whereas a mesh without any selection gives a real but empty mesh
    // that the caller must delete.
    EXPECT_EQ(Tools3D::cloneSelection(nullptr), nullptr);
    std::unique_ptr<Mesh> m(testmesh::cube());
    decorate(m.get());
    // A missing selection table means that nothing is selected, not that everything is.
    std::unique_ptr<Mesh> clone(Tools3D::cloneSelection(m.get()));  // no selection table at all
    EXPECT_TRUE(clone->faces.empty());
    EXPECT_TRUE(clone->vertices.empty());
    EXPECT_TRUE(clone->colors.empty());
    EXPECT_TRUE(clone->normals.empty());
    EXPECT_EQ(m->vertices.size(), 8u);
}

}  // namespace
