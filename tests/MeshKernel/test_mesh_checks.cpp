// Mesh checks and the repair toolkit: bad vertices, faces and edges, duplicate
// and fin removal, the non-finite face sweep, the manifold checker, the genus
// and the removal of non-disk neighbourhoods.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <random>

#include "MeshEdges.h"
#include "TestMeshes.h"
#include "cleaner.h"

using namespace meshkernel;
using testmesh::CapturePrints;

namespace {

using MeshPtr = std::unique_ptr<Mesh>;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Closed torus, n segments around the axis and m around the tube, consistently
// oriented.
Mesh* torus(int n, int m, float R = 3.0f, float r = 1.0f)
{
    // The mesh is returned as a raw pointer that the caller owns; the tests here wrap it in a
    // MeshPtr straight away.
    Mesh* t = new Mesh;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            const double u = 2 * M_PI * i / n, v = 2 * M_PI * j / m;
            t->vertices.push_back(point(float((R + r * std::cos(v)) * std::cos(u)),
                                        float((R + r * std::cos(v)) * std::sin(u)), float(r * std::sin(v))));
        }
    // Both indices wrap, so the last ring joins the first and the tube closes on itself without a
    // boundary. With n = 6 and m = 3, id(5 + 1, 2) is 0 * 3 + 2 = 2. The mesh has n * m vertices
    // and 2 * n * m faces, here 18 and 36.
    auto id = [n, m](int i, int j) { return (i % n) * m + (j % m); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            // The two triangles of a quad share the diagonal from (i, j) to (i + 1, j + 1). This
            // face runs it backwards and the next one forwards, which keeps the orientation
            // consistent.
            t->faces.push_back(Mesh::Face(id(i, j), id(i + 1, j), id(i + 1, j + 1)));
            t->faces.push_back(Mesh::Face(id(i, j), id(i + 1, j + 1), id(i, j + 1)));
        }
    return t;
}

// Random triangles over a few vertices: every kind of damage at once.
Mesh* randomSoup(std::mt19937& rng, int nv, int nf, bool allowOutOfRange)
{
    // Both bounds of the distribution are inclusive. With allowOutOfRange the picks span -1 to nv,
    // so they overshoot by one at either end; otherwise they stay within 0 to nv - 1.
    std::uniform_int_distribution<int> pick(allowOutOfRange ? -1 : 0, allowOutOfRange ? nv : nv - 1);
    Mesh* m = new Mesh;
    // The x coordinate is the index itself, so positions are finite and distinct. The damage lies
    // in the face indices alone.
    for (int i = 0; i < nv; ++i) m->vertices.push_back(point(float(i), float(i * i % 5), float(i % 3)));
    // The order in which the three picks are evaluated is unspecified, and so is the
    // distribution's algorithm. The same seed can therefore give other soups on another toolchain,
    // and tests must assert properties that hold for any soup, not exact results.
    for (int i = 0; i < nf; ++i) m->faces.push_back(Mesh::Face(pick(rng), pick(rng), pick(rng)));
    return m;
}

// Number of faces running each directed edge.
std::map<std::pair<int, int>, int> directedEdgeUses(const Mesh* m)
{
    // Keys are ordered pairs, so a->b and b->a are counted apart. Two neighbouring faces with
    // consistent orientation add one to each direction, whereas a count of 2 means two faces run
    // the edge the same way.
    std::map<std::pair<int, int>, int> uses;
    for (const Mesh::Face& f : m->faces)
        for (int j = 0; j < 3; ++j) ++uses[{f[j], f[(j + 1) % 3]}];
    return uses;
}

// The cube with a third face on the edge 0-2, running it the same way as face 0
// and reaching out to a vertex of its own (index 8).
Mesh* cubeWithFin()
{
    Mesh* m = testmesh::cube();
    m->vertices.push_back(point(0.5f, 0.5f, -1));
    // Edges 2-8 and 8-0 belong to this face alone, because vertex 8 is new. That leaves 13 faces
    // and 9 vertices.
    m->faces.push_back(Mesh::Face(0, 2, 8));
    return m;
}

}  // namespace

// ------------------------------------------------------------------ element checks

TEST(ElementChecks, BadVertex)
{
    struct Case {
        point p;
        bool bad;
    };
    // The limit of 1e10 in magnitude is itself bad, in either direction and on any axis. 1e10f is
    // exactly representable as a float, so these cases do hit the boundary and not a rounded
    // neighbour of it.
    const std::vector<Case> cases = {
        {point(0, 0, 0), false},          {point(-9.9e9f, 9.9e9f, 0), false}, {point(0, 0, 9.9e9f), false},
        {point(0, 0, 1e10f), true},       {point(0, 0, -1e10f), true},        {point(1e10f, 0, 0), true},
        {point(0, -1e10f, 0), true},      {point(kNaN, 0, 0), true},          {point(0, kNaN, 0), true},
        {point(0, 0, kNaN), true},        {point(0, -kInf, 0), true},
    };
    MeshPtr m(new Mesh);
    for (const Case& c : cases) m->vertices.push_back(c.p);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bad_vertex(m.get(), int(i)), cases[i].bad);
    }
    // An index just outside the vertex array, at either end, must be answered with "bad" and not
    // be used for a lookup.
    EXPECT_TRUE(bad_vertex(m.get(), -1));
    EXPECT_TRUE(bad_vertex(m.get(), int(cases.size())));
}

TEST(ElementChecks, BadFace)
{
    struct Case {
        Mesh::Face f;
        bool bad;
    };
    // The tetrahedron has vertices 0 to 3, so 4 is the first index out of range. The last three
    // cases repeat an index in each possible pair of corners: first and second, second and third,
    // first and third.
    const std::vector<Case> cases = {
        {Mesh::Face(0, 1, 2), false}, {Mesh::Face(2, 3, 0), false}, {Mesh::Face(0, 1, 4), true},
        {Mesh::Face(-1, 1, 2), true}, {Mesh::Face(0, 0, 2), true},  {Mesh::Face(0, 1, 1), true},
        {Mesh::Face(2, 1, 2), true},
    };
    MeshPtr m(testmesh::tetrahedron());
    // The tetrahedron's own faces go so that face i is case i; its four vertices stay, as they
    // define the valid range.
    m->faces.clear();
    for (const Case& c : cases) m->faces.push_back(c.f);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bad_face(m.get(), int(i)), cases[i].bad);
    }
    EXPECT_TRUE(bad_face(m.get(), int(cases.size())));
}

TEST(ElementChecks, SortFaceIndicesReportsOrientationReversal)
{
    struct Case {
        Mesh::Face in;
        bool reversed;
    };
    // These are all six orders of three indices. The three rotations of (3, 5, 9) keep the
    // orientation, the other three turn it.
    for (const Case& c : {Case{Mesh::Face(3, 5, 9), false}, Case{Mesh::Face(5, 9, 3), false},
                          Case{Mesh::Face(9, 3, 5), false}, Case{Mesh::Face(3, 9, 5), true},
                          Case{Mesh::Face(9, 5, 3), true}, Case{Mesh::Face(5, 3, 9), true}}) {
        // Sorting works in place and gives the same triple for both orientations, so the return
        // value is the sole record of the turn. A caller that drops it can no longer tell the two
        // sides apart.
        Mesh::Face f = c.in;
        EXPECT_EQ(sort_face_indices(f), c.reversed) << c.in[0] << c.in[1] << c.in[2];
        EXPECT_EQ(f, Mesh::Face(3, 5, 9));
    }
}

TEST(ElementChecks, BadEdgeCountsLiveFacesEachWayAndReportsOnStdout)
{
    // Faces 0 and 1 run 0->1 and face 2 runs 1->0, which gives the counts 2 and 1 expected below.
    MeshPtr m(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}},
                             {{0, 1, 2}, {0, 1, 3}, {1, 0, 4}}));
    m->need_adjacentfaces();
    {
        // Googletest allows one stdout capture at a time, so each block has to fetch its text
        // before the next one starts capturing.
        testing::internal::CaptureStdout();
        EXPECT_TRUE(bad_edge(m.get(), 0, 1, {}));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Edge (0, 1) has 2 forwards and 1 backwards faces.\n");
    }
    {
        // Seen from the other end: backwards twice.
        testing::internal::CaptureStdout();
        EXPECT_TRUE(bad_edge(m.get(), 1, 0, {}));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Edge (1, 0) has 1 forwards and 2 backwards faces.\n");
    }
    {
        testing::internal::CaptureStdout();
        // The third argument marks faces as dead by index. Without face 1 the edge has one face
        // each way and is fine. Edge 0-2 has a single face, a plain boundary, and vertex 7 does
        // not exist; neither counts as bad, and nothing is printed.
        EXPECT_FALSE(bad_edge(m.get(), 0, 1, {false, true, false}));
        EXPECT_FALSE(bad_edge(m.get(), 0, 2, {}));
        EXPECT_FALSE(bad_edge(m.get(), 7, 1, {}));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

// ------------------------------------------------------------------ remove_bad_vertices

TEST(RemoveBadVertices, DropsFunnyVerticesWithTheirFaces)
{
    MeshPtr m(testmesh::grid(2));
    m->vertices[4] = point(kNaN, 1, 0);  // the centre: in 6 of the 8 faces
    m->vertices[0] = point(0, 0, 2e10f);  // a corner: in 2 faces, one shared with the centre
    CapturePrints cap(true);
    remove_bad_vertices(m.get());
    EXPECT_NE(cap.out().find("Looking for bad vertices... Found 2 funny vertices... Done.\n"), std::string::npos)
        << cap.out();
    // Nine vertices less the two bad ones. Two remaining faces can use at most six vertices, so at
    // least one survivor has no face: being unused is no reason for removal here.
    EXPECT_EQ(m->vertices.size(), 7u);
    EXPECT_EQ(m->faces.size(), 2u);
    for (size_t v = 0; v < m->vertices.size(); ++v) EXPECT_FALSE(bad_vertex(m.get(), int(v)));

    MeshPtr fine(testmesh::cube());
    remove_bad_vertices(fine.get());
    EXPECT_EQ(fine->vertices.size(), 8u);
    EXPECT_EQ(fine->faces.size(), 12u);
}

// ------------------------------------------------------------------ remove_bad_faces

TEST(RemoveBadFaces, DuplicatesKeepTheMajorityOrientationAndFinsGo)
{
    struct Case {
        const char* name;
        std::vector<Mesh::Face> faces;
        std::vector<Mesh::Face> expected;
    };
    // Copies are matched whatever corner they start at, then the two orientations are weighed. In
    // the first case (1, 2, 0) and (2, 0, 1) are rotations of (0, 1, 2) and outvote (0, 2, 1) by
    // two to one, so one forward copy stays. A tie leaves nothing. Survivors start at their
    // smallest index, which fixes the form compared below.
    const std::vector<Case> cases = {
        {"two one way, one reversed", {{1, 2, 0}, {0, 2, 1}, {2, 0, 1}}, {{0, 1, 2}}},
        {"one way, two reversed", {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}}, {{0, 2, 1}}},
        {"two opposite copies: a fin", {{0, 1, 2}, {1, 0, 2}}, {}},
        {"four balanced copies", {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}}, {}},
        {"a lone face is rotated, not turned", {{2, 0, 1}}, {{0, 1, 2}}},
        {"a lone reversed face too", {{2, 1, 0}}, {{0, 2, 1}}},
        {"bogus faces go", {{2, 0, 1}, {0, 0, 1}, {0, 1, 3}, {-1, 1, 2}}, {{0, 1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshPtr m(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, c.faces));
        // Captured and thrown away to keep edge reports out of the test log; the faces are what is
        // compared.
        testing::internal::CaptureStdout();
        remove_bad_faces(m.get());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(m->faces, c.expected);
    }
}

TEST(RemoveBadFaces, ReportsWhatItFound)
{
    // Face (0, 1, 1) is the bogus one. The other four are copies of one triangle, three forward
    // and one reversed, so one is kept and three are reported as duplicates.
    MeshPtr m(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {1, 2, 0}, {0, 1, 1}, {0, 2, 1}, {0, 1, 2}}));
    // The reports use two channels: progress text arrives in cap, while messages about bad edges
    // go to stdout. Stdout must stay empty here because the surviving triangle has no overused
    // edge.
    CapturePrints cap(true);
    testing::internal::CaptureStdout();
    remove_bad_faces(m.get());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NE(cap.out().find("Looking for bad faces... Found 1 bogus triangles... Done.\n"
                             "Looking for duplicate faces... Found 3 duplicates and fins... Done.\n"),
              std::string::npos)
        << cap.out();
    EXPECT_NE(cap.out().find("Checking for non-manifold topology... Done.\n"), std::string::npos);
    EXPECT_EQ(m->faces, std::vector<Mesh::Face>({{0, 1, 2}}));
}

TEST(RemoveBadFaces, OneSidedFinGoesAndTheRestIsKept)
{
    MeshPtr m(cubeWithFin());
    CapturePrints cap(true);
    testing::internal::CaptureStdout();
    remove_bad_faces(m.get());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Edge (0, 2) has 2 forwards and 1 backwards faces.\n"), std::string::npos) << out;
    EXPECT_NE(cap.out().find("1 one-sided fins...\n"), std::string::npos) << cap.out();
    EXPECT_EQ(m->faces.size(), 12u);
    EXPECT_EQ(m->vertices.size(), 8u) << "the fin's own vertex is unused now";
    EXPECT_TRUE(isManifold(m.get()));
}

TEST(RemoveBadFaces, EdgesThatStayNonManifoldLoseTheirCorners)
{
    // The extra face's far vertex has another face, so it is no one-sided fin.
    MeshPtr m(cubeWithFin());
    m->vertices.push_back(point(1, 1, -1));
    // This face runs 8->2 against the 2->8 of the fin, so vertex 8 now belongs to two faces.
    m->faces.push_back(Mesh::Face(2, 9, 8));
    testing::internal::CaptureStdout();
    remove_bad_faces(m.get());
    testing::internal::GetCapturedStdout();
    // The corners are looked up by position because removing vertices renumbers the rest, so
    // indices 0 and 2 may now name other points.
    for (const point& p : m->vertices) {
        EXPECT_FALSE(p == point(0, 0, 0));
        EXPECT_FALSE(p == point(1, 1, 0));
    }
    // The map holds just the directions that occur, so a count of 1 throughout means no two faces
    // run an edge the same way.
    for (const auto& [edge, n] : directedEdgeUses(m.get())) EXPECT_EQ(n, 1) << edge.first << "->" << edge.second;
}

TEST(RemoveBadFaces, RandomSoupsComeOutWithoutBadFacesOrDoubledEdges)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        MeshPtr m(randomSoup(rng, 5 + round % 8, 25, true));
        testing::internal::CaptureStdout();
        remove_bad_faces(m.get());
        testing::internal::GetCapturedStdout();
        for (size_t f = 0; f < m->faces.size(); ++f) EXPECT_FALSE(bad_face(m.get(), int(f)));
        for (const auto& [edge, n] : directedEdgeUses(m.get())) EXPECT_EQ(n, 1) << edge.first << "->" << edge.second;
    }
}

TEST(RemoveBadFaces, TablesKeyedByCornerAreNotLeftStale)
{
    // Nothing is removed, but the faces are rotated to start at their smallest
    // index: a table built before must not survive describing the old corners.
    MeshPtr m(testmesh::sphere(1.0f, 8, 5));
    // The tables are built on purpose before the faces are rotated. Entry j of a face refers to
    // its corner j, so a rotation invalidates them even though the face count stays at 64.
    m->need_across_edge();
    m->need_pointareas();
    testing::internal::CaptureStdout();
    remove_bad_faces(m.get());
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(m->faces.size(), 64u);
    m->need_across_edge();
    m->need_pointareas();
    ASSERT_EQ(m->across_edge.size(), m->faces.size());
    ASSERT_EQ(m->cornerareas.size(), m->faces.size());
    for (size_t f = 0; f < m->faces.size(); ++f)
        for (int j = 0; j < 3; ++j) {
            const int g = m->across_edge[f][j];
            // The sphere is closed, so a neighbour must exist. The check also has to come before
            // the cast below, where a negative index would turn into a huge one.
            ASSERT_GE(g, 0);
            // Entry j is the face across the edge opposite corner j, the one from corner j + 1 to
            // corner j + 2. A consistently oriented neighbour runs that edge the other way, from b
            // to a.
            const int a = m->faces[f][(j + 1) % 3], b = m->faces[f][(j + 2) % 3];
            const Mesh::Face& gf = m->faces[size_t(g)];
            bool shares = false;
            for (int k = 0; k < 3; ++k) shares |= gf[k] == b && gf[(k + 1) % 3] == a;
            EXPECT_TRUE(shares) << f << " " << j;
        }
}

// ------------------------------------------------------------------ cleanMeshNonSense

TEST(CleanMeshNonSense, RemovesDegenerateOutOfRangeAndNonFiniteFaces)
{
    struct Case {
        const char* name;
        Mesh::Face extra;
        point extraVertex;
    };
    // With the extra vertex added the count is 5, so index 4 names that vertex and 5 is the first
    // invalid index. In the first three cases the extra vertex is finite and unused.
    const std::vector<Case> cases = {
        {"repeated index", Mesh::Face(0, 1, 0), point(9, 9, 9)},
        {"index equal to the count", Mesh::Face(0, 1, 5), point(9, 9, 9)},
        {"negative index", Mesh::Face(0, -2, 1), point(9, 9, 9)},
        {"NaN corner", Mesh::Face(0, 1, 4), point(0, kNaN, 0)},
        {"infinite corner", Mesh::Face(0, 1, 4), point(0, 0, kInf)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshPtr m(testmesh::tetrahedron());
        m->vertices.push_back(c.extraVertex);
        // The bad face goes in the middle, so good faces follow it and must be kept when the gap
        // is closed.
        m->faces.insert(m->faces.begin() + 2, c.extra);
        EXPECT_TRUE(cleanMeshNonSense(m.get()));
        EXPECT_EQ(m->faces.size(), 4u);
        // The extra vertex goes in every case, even where it was finite and merely unused.
        EXPECT_EQ(m->vertices.size(), 4u);
        EXPECT_TRUE(isManifold(m.get()));
    }
    MeshPtr fine(testmesh::sphere(1.0f, 40, 30));
    // The return value tells whether anything was removed, so a sound mesh gives false.
    EXPECT_FALSE(cleanMeshNonSense(fine.get()));
    EXPECT_EQ(fine->faces.size(), 40u * 2u + 40u * 28u * 2u);

    // Large enough for the parallel sweep: every tenth face poisoned.
    MeshPtr big(testmesh::grid(120));
    const size_t nf = big->faces.size();
    for (size_t f = 0; f < nf; f += 10) big->faces[f][1] = big->faces[f][0];
    EXPECT_TRUE(cleanMeshNonSense(big.get()));
    // The poisoned faces are 0, 10, 20 and so on, hence the division that rounds up. For nf =
    // 28800 that is 2880 faces, and 25920 remain.
    EXPECT_EQ(big->faces.size(), nf - (nf + 9) / 10);
}

// ------------------------------------------------------------------ ManifoldChecker

TEST(ManifoldCheckerTest, AnomalyCountsMatchTheBoundaryEdgeSet)
{
    std::mt19937 rng(3);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        MeshPtr m(randomSoup(rng, 6 + round % 9, 4 + round, false));
        // The reference: each boundary edge of the kernel's set counts at both ends.
        std::unique_ptr<HalfEdgeSet> edges(buildHalfEdgeSet(m.get()));
        std::vector<int> counts(m->vertices.size(), 0);
        for (const auto& e : *edges) {
            ++counts[size_t(e.first)];
            ++counts[size_t(e.second)];
        }
        int singular = 0, tj = 0, dead = 0;
        for (int c : counts) {
            // On a simple boundary loop a vertex ends two boundary edges, and an inner vertex ends
            // none, so 0 and 2 are the normal counts. One, three and more than three are the
            // anomalies.
            singular += c > 3;
            tj += c == 3;
            dead += c == 1;
        }
        // Capturing has to begin before the checker exists so that no part of its report is
        // missed.
        CapturePrints cap(true);
        ManifoldChecker checker(m.get());
        EXPECT_EQ(checker.isManifold(), singular + tj + dead == 0);
        const std::string expected = "Check Manifold\n" + std::to_string(singular) + " singular vertices\n" +
                                     std::to_string(tj) + " T-junction verticies\n" + std::to_string(dead) +
                                     " dead boundary vertex\n";
        EXPECT_NE(cap.out().find(expected), std::string::npos) << cap.out() << "expected\n" << expected;
    }
}

TEST(ManifoldCheckerTest, CleanRemovesFacesUntilNoAnomalyIsLeft)
{
    // Two grids sharing a corner: one vertex with boundary count 4.
    MeshPtr g(testmesh::grid(2));
    MeshPtr m(new Mesh(*g));
    for (size_t i = 0; i < g->vertices.size(); ++i)
        if (i != 8) m->vertices.push_back(g->vertices[i] - point(2, 2, 0));
    // Vertex 8 of the shifted copy lands on vertex 0 of the first grid, so it is merged with it.
    // As 8 is the last index, skipping it leaves no gap: 0 to 7 become 9 to 16. Vertex 0 then ends
    // two boundary edges from each grid.
    auto second = [](int v) { return v == 8 ? 0 : 9 + v; };
    for (const Mesh::Face& f : g->faces) m->faces.push_back(Mesh::Face(second(f[0]), second(f[1]), second(f[2])));

    CapturePrints cap(true);
    ManifoldChecker checker(m.get());
    EXPECT_EQ(checker.nfacesCleaned(), 0);
    EXPECT_FALSE(checker.isManifold());
    EXPECT_NE(cap.out().find("1 singular vertices\n0 T-junction verticies\n0 dead boundary vertex\n"),
              std::string::npos);
    EXPECT_TRUE(checker.clean());
    EXPECT_EQ(checker.nfacesCleaned(), 4);
    // Two grids of 8 faces make 16, less the 4 cleaned.
    EXPECT_EQ(m->faces.size(), 12u);
    EXPECT_EQ(m->normals.size(), m->vertices.size());
    EXPECT_TRUE(isManifold(m.get()));

    // A manifold mesh: nothing to clean.
    MeshPtr s(testmesh::sphere(1.0f, 8, 5));
    ManifoldChecker ok(s.get());
    EXPECT_TRUE(ok.isManifold());
    // Here true means that no anomaly is left, even if nothing had to be removed. This differs
    // from cleanMeshNonSense, which returns false for an untouched mesh.
    EXPECT_TRUE(ok.clean());
    EXPECT_EQ(ok.nfacesCleaned(), 0);

    // Random soups always end without anomalies.
    std::mt19937 rng(5);
    for (int round = 0; round < 20; ++round) {
        MeshPtr soup(randomSoup(rng, 8, 30, true));
        ManifoldChecker c(soup.get());
        EXPECT_TRUE(c.clean());
        EXPECT_EQ(c.nfacesCleaned(), 30 - int(soup->faces.size()));
        // The cast to size_t lets one comparison catch both ends, since a negative index becomes a
        // very large number.
        for (size_t f = 0; f < soup->faces.size(); ++f)
            for (int j = 0; j < 3; ++j) EXPECT_LT(size_t(soup->faces[f][j]), soup->vertices.size());
    }
}

TEST(ManifoldCheckerTest, FaceOutOfRangeIsAnAnomalyThatCleanRemoves)
{
    MeshPtr m(testmesh::tetrahedron());
    m->faces.push_back(Mesh::Face(0, 2, 7));
    ManifoldChecker checker(m.get());
    EXPECT_FALSE(checker.isManifold());
    EXPECT_TRUE(checker.clean());
    EXPECT_EQ(m->faces.size(), 4u);
}

TEST(ManifoldCheckerTest, CopiesAreIndependentAndMovedFromHandlesAreEmpty)
{
    MeshPtr grids(testmesh::grid(2));
    grids->faces.push_back(Mesh::Face(0, 1, 3));  // a third face on edges of the corner: anomalies
    MeshPtr a(new Mesh(*grids));
    // The checker gets a plain pointer while the MeshPtr keeps ownership. The mesh is declared
    // first, so it outlives the checkers that refer to it.
    ManifoldChecker checker(a.get());
    ManifoldChecker copy(checker);
    EXPECT_FALSE(copy.isManifold());
    EXPECT_TRUE(checker.clean());
    // The copy keeps the counts it was made with, and measures the same mesh.
    EXPECT_FALSE(copy.isManifold());
    // The copy never cleaned anything itself, yet it reports the same number. The count follows
    // the current size of the shared mesh, unlike the stored anomaly counts behind isManifold.
    EXPECT_EQ(copy.nfacesCleaned(), checker.nfacesCleaned());
    EXPECT_GT(copy.nfacesCleaned(), 0);

    ManifoldChecker moved(std::move(copy));
    EXPECT_FALSE(moved.isManifold());
    // An emptied handle has no mesh to ask, so it must answer false and 0, and the call to
    // evalsVerticesAnomaly has to return without touching one.
    EXPECT_FALSE(copy.isManifold());  // NOLINT(bugprone-use-after-move): the emptied handle
    EXPECT_FALSE(copy.clean());
    EXPECT_EQ(copy.nfacesCleaned(), 0);
    copy.evalsVerticesAnomaly();

    // This checker starts on the mesh after cleaning. The false after the assignment therefore
    // comes from the older counts taken over from the other handle.
    ManifoldChecker assigned(a.get());
    assigned = moved;
    EXPECT_FALSE(assigned.isManifold());
    assigned = std::move(moved);
    EXPECT_FALSE(assigned.isManifold());
}

TEST(ManifoldCheckerTest, EvalsVerticesAnomalyMarksEndsOfOverusedEdges)
{
    MeshPtr m(cubeWithFin());
    // Three entries for nine vertices: both the old size and the old values must be replaced. If
    // either survived, the checks below would fail.
    m->flags.assign(3, 42u);  // stale scratch from an earlier operation
    ManifoldChecker checker(m.get());
    checker.evalsVerticesAnomaly();
    ASSERT_EQ(m->flags.size(), 9u);
    for (size_t v = 0; v < 9; ++v) EXPECT_EQ(m->flags[v], (v == 0 || v == 2) ? 3u : 0u) << v;

    MeshPtr c(testmesh::cube());
    ManifoldChecker plain(c.get());
    plain.evalsVerticesAnomaly();
    EXPECT_EQ(c->flags, std::vector<unsigned>(8, 0u));
}

// ------------------------------------------------------------------ genus

TEST(Genus, TopologicalInformationsOfKnownShapes)
{
    // The table holds raw pointers, and the loop hands each one to a MeshPtr that frees it.
    struct Case {
        const char* name;
        Mesh* mesh;
        int genus;
    };
    const std::vector<Case> cases = {
        {"tetrahedron", testmesh::tetrahedron(), 0}, {"sphere", testmesh::sphere(1.0f, 12, 8), 0},
        {"disk", testmesh::grid(4), 0},               {"single triangle", testmesh::triangle(), 0},
        {"torus", torus(12, 6), 1},                   {"thin torus", torus(5, 3), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshPtr m(c.mesh);
        EXPECT_EQ(topologicalInformations(m.get()), c.genus);
    }
}

TEST(Genus, ReportAndSubsets)
{
    MeshPtr g(testmesh::grid(2));
    CapturePrints cap(true);
    EXPECT_EQ(topologicalInformations(g.get()), 0);
    // The numbers can be checked by hand: 8 faces have 24 sides, which equals 8 boundary edges
    // plus twice the 8 inner ones. The Euler characteristic is 9 - 16 + 8 = 1, as for a disk.
    EXPECT_NE(cap.out().find("Topological informations\nComponents 1\nVertices 9\nBound vertices 8\nFaces 8\n"
                             "Bound Edges 8\nInner Edges 8\n"),
              std::string::npos)
        << cap.out();

    // A band cut out of a torus is an annulus: not a disk.
    MeshPtr t(torus(12, 6));
    std::set<int> band, bandVerts, fan, fanVerts;
    // Each step around the axis adds 2 * 6 = 12 faces in sequence, so the first 36 faces cover
    // three steps out of twelve.
    for (int f = 0; f < 2 * 6 * 3; ++f) band.insert(f);
    for (int f : band)
        for (int j = 0; j < 3; ++j) bandVerts.insert(t->faces[size_t(f)][j]);
    // The band has 24 vertices, 60 edges and 36 faces, so its Euler characteristic is 0, the same
    // as for the whole torus. A result of 1 thus does not prove a handle; what matters is that it
    // differs from the 0 of a disk.
    EXPECT_EQ(evalGenus(t.get(), band, bandVerts), 1);
    std::set<int> all, allVerts;
    for (size_t f = 0; f < t->faces.size(); ++f) all.insert(int(f));
    for (size_t v = 0; v < t->vertices.size(); ++v) allVerts.insert(int(v));
    EXPECT_EQ(evalGenus(t.get(), all, allVerts), 1);
    // The faces around one vertex form a disk.
    t->need_adjacentfaces();
    for (int f : t->adjacentfaces[0]) {
        fan.insert(f);
        for (int j = 0; j < 3; ++j) fanVerts.insert(t->faces[size_t(f)][j]);
    }
    // The fan has 6 faces, 12 edges and 7 vertices: 7 - 12 + 6 = 1, the value of a disk.
    EXPECT_EQ(evalGenus(t.get(), fan, fanVerts), 0);
}

// ------------------------------------------------------------------ removeTopologicalProblems

TEST(RemoveTopologicalProblems, DiskNeighbourhoodsAreKept)
{
    // The sphere covers closed neighbourhoods, and the grid adds those cut off by a border, which
    // are still disks and must not be removed.
    for (int rings : {0, 1, 2}) {
        SCOPED_TRACE(rings);
        MeshPtr s(testmesh::sphere(1.0f, 16, 10));
        MeshPtr g(testmesh::grid(6));
        EXPECT_FALSE(removeTopologicalProblems(s.get(), rings));
        EXPECT_FALSE(removeTopologicalProblems(g.get(), rings));
        EXPECT_EQ(s->faces.size(), 16u * 2u + 16u * 8u * 2u);
        EXPECT_EQ(g->faces.size(), 72u);
        // The flags serve as scratch space and must be empty afterwards, even when nothing was
        // removed.
        EXPECT_TRUE(s->flags.empty());
    }
}

TEST(RemoveTopologicalProblems, NeighbourhoodsWrappingAThinTubeAreRemoved)
{
    // The tube is just three vertices around, so two rings grown from a vertex meet on the far
    // side and form a band instead of a disk.
    MeshPtr t(torus(6, 3));
    MeshPtr same(torus(6, 3));
    EXPECT_FALSE(removeTopologicalProblems(same.get(), 0)) << "no ring examined";
    EXPECT_EQ(same->faces.size(), 36u);

    CapturePrints cap(true);
    EXPECT_TRUE(removeTopologicalProblems(t.get(), 2));
    EXPECT_NE(cap.out().find("Remove topological problems\n"), std::string::npos);
    // Just a decrease is required, so the test does not depend on which faces are chosen or how
    // many go.
    EXPECT_LT(t->faces.size(), 36u);
    EXPECT_TRUE(t->flags.empty());
    EXPECT_EQ(t->normals.size(), t->vertices.size());
}
