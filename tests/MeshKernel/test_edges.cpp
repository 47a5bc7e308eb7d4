// Edge tables, edge maps, face clusters and edge flipping.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "MeshEdges.h"
#include "TestMeshes.h"

using namespace meshkernel;
using testmesh::CapturePrints;

namespace {

// Two triangles over the unit square sharing the edge 1-2.
Mesh* pair_opposite()
{
    return testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}});
}
Mesh* pair_same_direction()
{
    return testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 2, 3}});
}
// Three triangles on the edge 0-1.
Mesh* fin()
{
    return testmesh::make({{0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}, {0.5f, -1, 0}, {0.5f, 0, 1}},
                          {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}});
}

}  // namespace

TEST(NeedEdges, SingleTriangle)
{
    CapturePrints cap;
    Mesh* m = testmesh::triangle();
    m->need_edges();
    ASSERT_EQ(m->edges.size(), 3u);
    for (const auto& e : m->edges) EXPECT_EQ(e.value, -1.0);
    EXPECT_EQ(m->edges[0].from, 1);
    EXPECT_EQ(m->edges[0].to, 2);
    EXPECT_EQ(m->edges[1].from, 2);
    EXPECT_EQ(m->edges[1].to, 0);
    EXPECT_NE(cap.out().find("Edges 3 over 1 Faces with 3 Bounds\n"), std::string::npos);
    EXPECT_TRUE(m->across_edge.empty());
    delete m;
}

TEST(NeedEdges, SharedEdgeEmittedOnceByTheLowerFace)
{
    Mesh* m = pair_opposite();
    m->need_edges();
    ASSERT_EQ(m->edges.size(), 5u);
    // Face 0 = (0, 1, 2): corner 0 is opposite the shared edge 1 -> 2.
    EXPECT_EQ(m->edges[0].from, 1);
    EXPECT_EQ(m->edges[0].to, 2);
    EXPECT_EQ(m->edges[0].value, 1.0);
    int borders = 0;
    for (const auto& e : m->edges) borders += e.value == -1.0;
    EXPECT_EQ(borders, 4);
    delete m;

    // Closed mesh: every edge once, no border, table rebuilt from scratch each time
    // (a stale across-edge table of the wrong size is rebuilt, not overrun).
    m = testmesh::cube();
    m->across_edge = {Mesh::Face(1, 2, 3)};
    m->need_edges();
    EXPECT_EQ(m->edges.size(), 18u);
    m->across_edge = {Mesh::Face(1, 2, 3)};
    m->need_edges(true);
    EXPECT_EQ(m->edges.size(), 18u);
    for (const auto& e : m->edges) {
        // Dihedral angles of the cube: 0 across the face diagonals, pi/2 across the cube edges.
        EXPECT_TRUE(std::fabs(e.value) < 1e-6 || std::fabs(e.value - M_PI / 2) < 1e-6) << e.value;
    }
    delete m;
}

TEST(NeedEdges, LengthsAndNonManifoldReport)
{
    CapturePrints cap;
    Mesh* m = fin();
    m->need_edges();
    m->computeEdgeLengths();
    for (const auto& e : m->edges)
        EXPECT_FLOAT_EQ(float(e.value), dist(m->vertices[size_t(e.from)], m->vertices[size_t(e.to)]));

    m->clear_edges();
    EXPECT_TRUE(m->edges.empty());
    m->findNonManifoldEdges();
    ASSERT_EQ(m->edges.size(), 7u);  // the fin edge and six border edges
    EXPECT_EQ(m->edges[0].from, 0);
    EXPECT_EQ(m->edges[0].to, 1);
    EXPECT_EQ(m->edges[0].value, 3.0);
    for (size_t i = 1; i < m->edges.size(); ++i) EXPECT_EQ(m->edges[i].value, 1.0);
    EXPECT_NE(cap.out().find("Something not edge-manifold\n"), std::string::npos);
    delete m;

    // A closed manifold reports nothing.
    CapturePrints quiet;
    m = testmesh::tetrahedron();
    m->findNonManifoldEdges();
    EXPECT_TRUE(m->edges.empty());
    EXPECT_EQ(quiet.out().find("Something"), std::string::npos);
    delete m;
}

TEST(EdgeMaps, HalfEdgeSet)
{
    struct Case {
        const char* name;
        Mesh* (*make)();
        size_t unmatched;
    } cases[] = {
        {"single triangle", testmesh::triangle, 3},
        {"pair, opposite directions", pair_opposite, 4},
        {"pair, same direction", pair_same_direction, 5},
        {"closed tetrahedron", testmesh::tetrahedron, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Mesh> m(c.make());
        std::unique_ptr<HalfEdgeSet> s(buildHalfEdgeSet(m.get()));
        EXPECT_EQ(s->size(), c.unmatched);
    }
    std::unique_ptr<Mesh> m(pair_opposite());
    std::unique_ptr<HalfEdgeSet> s(buildHalfEdgeSet(m.get()));
    EXPECT_EQ(s->count({0, 1}), 1u);
    EXPECT_EQ(s->count({3, 2}), 1u);
    EXPECT_EQ(s->count({1, 2}), 0u);
}

TEST(EdgeMaps, EdgeFaceMap)
{
    std::unique_ptr<Mesh> m(fin());
    std::unique_ptr<EdgeFaceMap> map(buildEdgeFaceMap(m.get()));
    EXPECT_EQ(map->size(), 7u);
    auto it = map->find(edgefull(0, 1));
    ASSERT_NE(it, map->end());
    EXPECT_EQ(it->faces, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(it->single);
    it = map->find(edgefull(1, 2));
    ASSERT_NE(it, map->end());
    EXPECT_EQ(it->faces, (std::vector<int>{0}));
    EXPECT_TRUE(it->single);
    // Keys come out ordered.
    EXPECT_EQ(map->begin()->a, 0);
    EXPECT_EQ(map->begin()->b, 1);
}

TEST(EdgeMaps, SignChangeEdges)
{
    // One triangle per case; the values at its three corners decide the edges.
    struct Case {
        std::vector<float> values;
        std::vector<std::pair<std::pair<int, int>, int>> expected;  // key -> kind
    } cases[] = {
        {{1, 2, 3}, {}},
        {{-1, 2, 3}, {{{0, 1}, 3}, {{0, 2}, 3}}},
        {{0, 2, 3}, {{{0, 1}, 0}, {{0, 2}, 0}}},
        {{2, 0, 3}, {{{0, 1}, 1}, {{1, 2}, 0}}},
        {{0, 0, -1}, {{{0, 1}, 2}, {{0, 2}, 0}, {{1, 2}, 0}}},
        {{NAN, 1, 1}, {{{0, 1}, 3}, {{0, 2}, 3}}},
        {{1e-30f, -1e-30f, 1}, {{{0, 1}, 3}, {{1, 2}, 3}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Mesh> m(testmesh::triangle());
        m->values = c.values;
        std::unique_ptr<SignChangeMap> map(findSignChangeEdges(m.get()));
        ASSERT_EQ(map->size(), c.expected.size()) << c.values[0] << " " << c.values[1] << " " << c.values[2];
        for (const auto& [key, kind] : c.expected) {
            auto it = map->find(key);
            ASSERT_NE(it, map->end());
            EXPECT_EQ(it->second.kind, kind);
            EXPECT_EQ(it->second.a, key.first);
            EXPECT_EQ(it->second.faces, (std::vector<int>{0}));
        }
    }

    // Faces sharing an edge are both listed; no values, no edges.
    std::unique_ptr<Mesh> m(pair_opposite());
    m->values = {1, 1, -1, -1};
    std::unique_ptr<SignChangeMap> map(findSignChangeEdges(m.get()));
    EXPECT_EQ(map->at({1, 2}).faces, (std::vector<int>{0, 1}));
    m->values.clear();
    map.reset(findSignChangeEdges(m.get()));
    EXPECT_TRUE(map->empty());
}

TEST(FaceClusters, SplitsAtNonManifoldEdges)
{
    CapturePrints cap;
    std::unique_ptr<Mesh> m(testmesh::triangle());
    std::vector<bool> mask;
    EXPECT_EQ(findFaceClusters(m.get(), mask), (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(mask.size(), 3u);
    EXPECT_EQ(m->flags, (std::vector<unsigned>{1}));

    m.reset(fin());
    mask.assign(2, false);
    const auto clusters = findFaceClusters(m.get(), mask);
    EXPECT_EQ(clusters, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(mask, (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(m->flags, (std::vector<unsigned>{1, 2, 3}));
    EXPECT_NE(cap.out().find("Components found 3\n"), std::string::npos);
    EXPECT_NE(cap.out().find("Check Faces 3 - 3\n"), std::string::npos);

    // Clusters come out largest first: a fin (3 single faces) plus a separate cube.
    Mesh* c = testmesh::cube();
    for (auto& f : c->faces)
        for (int k = 0; k < 3; ++k) f[k] += 5;
    m->vertices.insert(m->vertices.end(), c->vertices.begin(), c->vertices.end());
    m->faces.insert(m->faces.end(), c->faces.begin(), c->faces.end());
    delete c;
    const auto withCube = findFaceClusters(m.get(), mask);
    ASSERT_EQ(withCube.size(), 4u);
    EXPECT_EQ(withCube[0], std::make_pair(4, 12));
    EXPECT_EQ(m->flags[3], 4u);

    Mesh empty;
    EXPECT_TRUE(findFaceClusters(&empty, mask).empty());
}

TEST(EdgeFlip, FlipsToTheShorterDiagonalOnce)
{
    // Rhombus with diagonals 4 (x) and 1 (y), split along the long diagonal:
    // two obtuse triangles.
    Mesh* m = testmesh::make({{-2, 0, 0}, {0, -0.5f, 0}, {2, 0, 0}, {0, 0.5f, 0}}, {{0, 1, 2}, {0, 2, 3}});
    m->need_neighbors();
    m->need_tstrips();
    EXPECT_GT(flip_benefit(m, 0, 1), 0.0f);
    edgeflip(m);
    // The shared edge is now 1-3.
    std::unique_ptr<EdgeFaceMap> map(buildEdgeFaceMap(m));
    auto it = map->find(edgefull(1, 3));
    ASSERT_NE(it, map->end());
    EXPECT_EQ(it->faces.size(), 2u);
    EXPECT_EQ(m->faces[0], Mesh::Face(0, 1, 3));
    EXPECT_EQ(m->faces[1], Mesh::Face(1, 2, 3));
    // Tables: across-edge kept current, vertex tables and strips dropped.
    const auto ae = m->across_edge;
    m->need_across_edge(true);
    EXPECT_EQ(ae, m->across_edge);
    EXPECT_TRUE(m->neighbors.empty());
    EXPECT_TRUE(m->tstrips.empty());
    // No further gain.
    for (int f = 0; f < 2; ++f)
        for (int e = 0; e < 3; ++e) EXPECT_LE(flip_benefit(m, f, e), 0.0f);
    const auto faces = m->faces;
    edgeflip(m);
    EXPECT_EQ(m->faces, faces);
    delete m;
}

TEST(EdgeFlip, KeepsNeighbouringAcrossEntriesCurrent)
{
    // A flat grid whose quads are split along one diagonal, sheared so that this
    // diagonal is the long one: many flips with neighbours on every side.
    Mesh* m = testmesh::grid(6);
    for (auto& p : m->vertices) p[0] += 0.8f * p[1];
    const auto before = m->faces;
    edgeflip(m);
    int changed = 0;
    for (size_t f = 0; f < before.size(); ++f) changed += before[f] != m->faces[f];
    EXPECT_EQ(changed, int(before.size()));  // every quad flipped its diagonal
    const auto ae = m->across_edge;
    m->need_across_edge(true);
    EXPECT_EQ(ae, m->across_edge);
    for (size_t f = 0; f < m->faces.size(); ++f)
        for (int e = 0; e < 3; ++e) EXPECT_LE(flip_benefit(m, int(f), e), 0.0f);
    delete m;
}

TEST(EdgeFlip, NoGainWhereTheFlipWouldFold)
{
    // Dart: the quad 0-1-2-3 is reflex at vertex 3, so the flip would fold the triangles.
    Mesh* m = testmesh::make({{-2, 0, 0}, {0, -0.5f, 0}, {2, 0, 0}, {0, -0.2f, 0}}, {{0, 1, 3}, {1, 2, 3}});
    m->need_across_edge();
    EXPECT_EQ(flip_benefit(m, 0, 0), 0.0f);
    EXPECT_EQ(flip_benefit(m, 0, 1), 0.0f);  // border
    const auto faces = m->faces;
    edgeflip(m);
    EXPECT_EQ(m->faces, faces);
    delete m;
}

TEST(EdgeFlip, InconsistentTablesAreReportedAndNotFlipped)
{
    CapturePrints cap;
    Mesh* m = testmesh::make({{-2, 0, 0}, {0, -0.5f, 0}, {2, 0, 0}, {0, 0.5f, 0}}, {{0, 1, 2}, {0, 2, 3}});
    m->across_edge = {{-1, 1, -1}, {-1, -1, -1}};  // face 1 does not point back
    EXPECT_EQ(flip_benefit(m, 0, 1), 0.0f);
    EXPECT_EQ(cap.err(),
              "Encountered error in flip_benefit()\nf = 0: 0 1 2\nae = 1\naef = 0 2 3\nfaei3 = 1\naeae = -1 -1 -1\n");
    delete m;
}
