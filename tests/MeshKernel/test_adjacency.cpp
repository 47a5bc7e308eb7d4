/*
 * Checks the connectivity that a Mesh derives from its face list, mostly on small meshes whose
 * tables can be worked out by hand. The need_ calls fill tables stored in the mesh itself, and
 * is_bdy, isClosed and flip are tested beside them. A filled table is kept until a call passes
 * true, so tests that edit faces afterwards must force a rebuild before expecting new values. List
 * order is part of what is compared, not just list content.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TestMeshes.h"

using meshkernel::Mesh;
using meshkernel::point;
using NeighbourLists = std::vector<std::vector<int>>;

namespace {

// Reference neighbour lists: one pass over the faces in order, corner by corner.
NeighbourLists referenceNeighbors(const Mesh& m)
{
    NeighbourLists n(m.vertices.size());
    // Linear search keeps first-seen order, which a set would lose; the tests compare whole lists,
    // so order matters.
    auto add = [](std::vector<int>& l, int v) {
        for (int x : l)
            if (x == v) return;
        l.push_back(v);
    };
    for (const Mesh::Face& f : m.faces)
        for (int j = 0; j < 3; ++j) {
            // The next corner goes in before the previous one: face (0,1,2) gives vertex 1 the
            // list {2,0}, not {0,2}.
            add(n[f[j]], f[(j + 1) % 3]);
            add(n[f[j]], f[(j + 2) % 3]);
        }
    return n;
}

}  // namespace

TEST(Adjacency, SingleTriangleTablesAndBoundary)
{
    std::unique_ptr<Mesh> m(testmesh::triangle());
    m->need_neighbors();
    m->need_adjacentfaces();
    m->need_across_edge();
    EXPECT_EQ(m->neighbors, (NeighbourLists{{1, 2}, {2, 0}, {0, 1}}));
    EXPECT_EQ(m->adjacentfaces, (NeighbourLists{{0}, {0}, {0}}));
    ASSERT_EQ(m->across_edge.size(), 1u);
    // -1 marks an edge with no face on its other side.
    EXPECT_EQ(m->across_edge[0], Mesh::Face(-1, -1, -1));
    for (int v = 0; v < 3; ++v) EXPECT_TRUE(m->is_bdy(v));
    EXPECT_FALSE(m->isClosed());
}

TEST(Adjacency, AcrossEdgeNeedsOppositeDirection)
{
    std::unique_ptr<Mesh> m(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}}));
    m->need_across_edge();
    // Entry j belongs to the edge opposite corner j. Face 0 runs 1->2 opposite its corner 0, and
    // face 1 = (2,1,3) runs 2->1 opposite its corner 2, so the partners sit in slots 0 and 2.
    EXPECT_EQ(m->across_edge[0], Mesh::Face(1, -1, -1));
    EXPECT_EQ(m->across_edge[1], Mesh::Face(-1, -1, 0));

    // Second face written in the same direction along the shared edge: no partner.
    m->faces[1] = Mesh::Face(1, 2, 3);
    // The table already exists, so without true the old partners would still be there.
    m->need_across_edge(true);
    EXPECT_EQ(m->across_edge[0], Mesh::Face(-1, -1, -1));
    EXPECT_EQ(m->across_edge[1], Mesh::Face(-1, -1, -1));
}

TEST(Adjacency, ClosedSolidsHaveSymmetricAcrossEdges)
{
    for (Mesh* raw : {testmesh::tetrahedron(), testmesh::cube(), testmesh::sphere(2.0f, 12, 7)}) {
        std::unique_ptr<Mesh> m(raw);
        EXPECT_TRUE(m->isClosed());
        m->need_across_edge();
        const int nf = int(m->faces.size());
        ASSERT_EQ(int(m->across_edge.size()), nf);
        for (int f = 0; f < nf; ++f)
            for (int j = 0; j < 3; ++j) {
                const int g = m->across_edge[f][j];
                // Fatal check, because g indexes faces and across_edge below.
                ASSERT_GE(g, 0);
                ASSERT_NE(g, f);
                // g's entry for the same edge points back to f.
                const int a = m->faces[f][(j + 1) % 3], b = m->faces[f][(j + 2) % 3];
                // -2 is neither a face index nor the -1 marker, so the comparison fails if g has
                // no reversed copy of the edge.
                int back = -2;
                for (int k = 0; k < 3; ++k)
                    if (m->faces[g][(k + 1) % 3] == b && m->faces[g][(k + 2) % 3] == a) back = m->across_edge[g][k];
                EXPECT_EQ(back, f);
            }
        for (int v = 0; v < int(m->vertices.size()); ++v) EXPECT_FALSE(m->is_bdy(v));
    }
}

TEST(Adjacency, GridTablesMatchSinglePassReference)
{
    std::unique_ptr<Mesh> m(testmesh::grid(9));
    // Shuffle the face order so that list order really depends on face order.
    std::mt19937 rng(7);
    std::shuffle(m->faces.begin(), m->faces.end(), rng);
    m->need_neighbors();
    m->need_adjacentfaces();
    EXPECT_EQ(m->neighbors, referenceNeighbors(*m));
    for (size_t v = 0; v < m->vertices.size(); ++v) {
        std::vector<int> expect;
        for (int f = 0; f < int(m->faces.size()); ++f)
            for (int j = 0; j < 3; ++j)
                if (m->faces[f][j] == int(v)) expect.push_back(f);
        EXPECT_EQ(m->adjacentfaces[v], expect);
        // Reserved up front: the lists never had to grow.
        EXPECT_EQ(m->adjacentfaces[v].capacity(), expect.size());
        // A boundary vertex whose k faces form one fan has k + 1 neighbours, one more than its
        // faces, so room for k alone would be too little.
        EXPECT_GE(m->neighbors[v].capacity(), expect.size() + 2);
    }
    // Corners and edges of the grid are on the boundary, the inside is not.
    EXPECT_TRUE(m->is_bdy(0));
    EXPECT_TRUE(m->is_bdy(5));
    EXPECT_FALSE(m->is_bdy(11));
    EXPECT_FALSE(m->isClosed());
}

TEST(Adjacency, DegenerateFacesListedPerCorner)
{
    // Face 1 names vertex 2 twice; face 2 is fully collapsed.
    std::unique_ptr<Mesh> m(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 3, 2}, {3, 3, 3}}));
    m->need_neighbors();
    m->need_adjacentfaces();
    // Repeated corners make a vertex its own neighbour: the reference gives {0,1,3,2} for vertex 2
    // and {2,3} for vertex 3.
    EXPECT_EQ(m->neighbors, referenceNeighbors(*m));
    EXPECT_EQ(m->adjacentfaces[2], (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(m->adjacentfaces[3], (std::vector<int>{1, 2, 2, 2}));
    m->need_across_edge();
    EXPECT_EQ(m->across_edge.size(), 3u);
}

TEST(Adjacency, NonManifoldEdgeTakesLowestConsistentPartner)
{
    // Edge 1-2 used by three faces: face 0 runs 1->2, faces 1 and 2 run 2->1.
    std::unique_ptr<Mesh> m(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}},
                                           {{0, 1, 2}, {2, 1, 3}, {2, 1, 4}}));
    m->need_across_edge();
    // Faces 1 and 2 both fit; the lower index wins. The links are therefore not symmetric here:
    // face 2 points to face 0, which points to face 1.
    EXPECT_EQ(m->across_edge[0][0], 1);
    EXPECT_EQ(m->across_edge[1][2], 0);
    EXPECT_EQ(m->across_edge[2][2], 0);
}

TEST(Adjacency, MeshWithoutFaces)
{
    std::unique_ptr<Mesh> m(testmesh::make({{0, 0, 0}, {1, 0, 0}}, {}));
    m->adjacentfaces = {{7}, {8}};  // stale but of vertex count: kept without recompute
    m->need_adjacentfaces();
    EXPECT_EQ(m->adjacentfaces.size(), 2u);
    // Forcing drops the stale rows and leaves no rows at all, rather than one empty list per
    // vertex.
    m->need_adjacentfaces(true);
    EXPECT_TRUE(m->adjacentfaces.empty());
    m->need_neighbors(true);
    EXPECT_TRUE(m->neighbors.empty());
    m->need_across_edge(true);
    EXPECT_TRUE(m->across_edge.empty());
    // Vertex 0 exists but the tables were just left empty, so is_bdy must cope with having no row
    // for it.
    EXPECT_FALSE(m->is_bdy(0));
    EXPECT_TRUE(m->isClosed());

    Mesh empty;
    EXPECT_TRUE(empty.isClosed());
    empty.need_neighbors();
    empty.need_adjacentfaces();
    empty.need_across_edge();
    EXPECT_TRUE(empty.neighbors.empty() && empty.adjacentfaces.empty() && empty.across_edge.empty());
}

TEST(Adjacency, UnusedVertexIsNotBoundary)
{
    std::unique_ptr<Mesh> m(testmesh::tetrahedron());
    // Added before the tables are built, so that they get a row for index 4.
    m->vertices.push_back(point(5, 5, 5));
    m->need_neighbors();
    m->need_adjacentfaces();
    EXPECT_TRUE(m->neighbors[4].empty());
    EXPECT_TRUE(m->adjacentfaces[4].empty());
    EXPECT_FALSE(m->is_bdy(4));
    EXPECT_TRUE(m->isClosed());
}

TEST(Adjacency, RecomputeAfterFacesChange)
{
    std::unique_ptr<Mesh> m(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}}));
    m->need_neighbors();
    m->need_across_edge();
    const NeighbourLists oldNeighbors = m->neighbors;
    m->faces.pop_back();
    m->need_neighbors(false);
    m->need_across_edge(false);
    EXPECT_EQ(m->neighbors, oldNeighbors);
    // Two rows for one remaining face: a size that no longer matches does not trigger a rebuild by
    // itself.
    EXPECT_EQ(m->across_edge.size(), 2u);
    m->need_neighbors(true);
    // Vertex 3 lost its only face but keeps an empty row, since rows follow vertex indices.
    EXPECT_EQ(m->neighbors, (NeighbourLists{{1, 2}, {2, 0}, {0, 1}, {}}));
    m->need_adjacentfaces(true);
    m->need_across_edge(true);
    ASSERT_EQ(m->across_edge.size(), 1u);
    EXPECT_EQ(m->across_edge[0], Mesh::Face(-1, -1, -1));
}

TEST(Adjacency, OutOfRangeFaceIsSkippedNotDereferenced)
{
    std::unique_ptr<Mesh> m(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 7, -1}}));
    m->need_neighbors();
    m->need_adjacentfaces();
    m->need_across_edge();
    EXPECT_EQ(m->neighbors, (NeighbourLists{{1, 2}, {2, 0}, {0, 1}}));
    // Face 1 is dropped as a whole: even its valid corner 0 adds nothing. It still has a row in
    // across_edge, which keeps rows aligned with face indices.
    EXPECT_EQ(m->adjacentfaces, (NeighbourLists{{0}, {0}, {0}}));
    EXPECT_EQ(m->across_edge[1], Mesh::Face(-1, -1, -1));
}

TEST(Adjacency, FlipSwapsCornersAndNegatesNormals)
{
    std::unique_ptr<Mesh> m(testmesh::tetrahedron());
    const auto faces = m->faces;
    m->flip();
    for (size_t f = 0; f < faces.size(); ++f)
        EXPECT_EQ(m->faces[f], Mesh::Face(faces[f][0], faces[f][2], faces[f][1]));
    EXPECT_TRUE(m->normals.empty());

    m->normals = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
    m->flip();
    // Swapping the last two corners twice restores the faces, so flip undoes itself.
    EXPECT_EQ(m->faces, faces);
    EXPECT_EQ(m->normals[0], point(0, 0, -1));
    EXPECT_EQ(m->normals[3], point(0, 0, 1));

    // Normals not one per vertex are left alone.
    m->normals.pop_back();
    m->flip();
    EXPECT_EQ(m->normals[0], point(0, 0, -1));
}

TEST(Adjacency, ProgressMessages)
{
    std::unique_ptr<Mesh> m(testmesh::triangle());
    testmesh::CapturePrints cap(true);
    m->need_across_edge();
    m->need_neighbors();
    // need_across_edge builds the vertex to triangle map first, hence two messages from one call;
    // need_neighbors adds only its own.
    EXPECT_EQ(cap.out(),
              "Finding vertex to triangle maps... Done.\nFinding across-edge maps... Done.\n"
              "Finding vertex neighbors... Done.\n");
}
