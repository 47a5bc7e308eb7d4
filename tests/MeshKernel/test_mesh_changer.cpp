// Edge-collapse queue and its users: the edge-flap tables stay consistent through
// every collapse; the mesh changer's decimations (targets, refusals, quality,
// open meshes), its threshold collapses by height and under a cover, its swept
// volume and grid offset; the raw remesher's targets from face counts and edge
// lengths, its swept volume and its value semantics.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "DecimationTestKit.h"
#include "EdgeCollapse.h"
#include "MeshChanger.h"
#include "MolarSlopePatch.h"
#include "remesher.h"

using meshkernel::Mesh;
using meshkernel::MeshChanger;
using meshkernel::point;
using meshkernel::RemesherRaw;
namespace ec = meshkernel::collapse;

namespace {

// Box of a mesh's vertices.
std::pair<point, point> bounds(const Mesh& m)
{
    point lo = m.vertices.at(0), hi = lo;
    for (const point& p : m.vertices)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], p[a]);
            hi[a] = std::max(hi[a], p[a]);
        }
    return {lo, hi};
}

void expectBox(const Mesh& m, const point& lo, const point& hi, float tol)
{
    const auto [blo, bhi] = bounds(m);
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(blo[a], lo[a], tol) << "min " << a;
        EXPECT_NEAR(bhi[a], hi[a], tol) << "max " << a;
    }
}

double volume(const Mesh& m)
{
    double v = 0;
    for (const Mesh::Face& f : m.faces)
        v += double(dot(m.vertices[size_t(f[0])], cross(m.vertices[size_t(f[1])], m.vertices[size_t(f[2])]))) / 6.0;
    return v;
}

void toMatrices(const Mesh& m, ec::MatrixXd& V, ec::MatrixXi& F)
{
    V.resize(Eigen::Index(m.vertices.size()), 3);
    for (size_t i = 0; i < m.vertices.size(); ++i)
        for (int c = 0; c < 3; ++c) V(Eigen::Index(i), c) = m.vertices[i][c];
    F.resize(Eigen::Index(m.faces.size()), 3);
    for (size_t i = 0; i < m.faces.size(); ++i)
        for (int c = 0; c < 3; ++c) F(Eigen::Index(i), c) = m.faces[i][c];
}

// Every live face's corner c names the edge between its other two corners, and
// that edge names the face back on the side matching its direction.
::testing::AssertionResult flapsConsistent(const ec::MatrixXi& F, const ec::MatrixXi& E, const ec::VectorXi& EMAP,
                                           const ec::MatrixXi& EF, const ec::MatrixXi& EI)
{
    const int m = int(F.rows());
    for (int f = 0; f < m; ++f) {
        if (F(f, 0) == 0 && F(f, 1) == 0 && F(f, 2) == 0) continue;
        for (int c = 0; c < 3; ++c) {
            const int a = F(f, (c + 1) % 3), b = F(f, (c + 2) % 3), e = EMAP(f + m * c);
            const int side = (E(e, 0) == a && E(e, 1) == b) ? 0 : (E(e, 0) == b && E(e, 1) == a) ? 1 : -1;
            if (side < 0)
                return ::testing::AssertionFailure()
                       << "face " << f << " corner " << c << ": edge " << e << " joins " << E(e, 0) << "-" << E(e, 1)
                       << ", not " << a << "-" << b;
            if (EF(e, side) != f || EI(e, side) != c)
                return ::testing::AssertionFailure() << "edge " << e << " does not name face " << f << " back";
        }
    }
    return ::testing::AssertionSuccess();
}

// Closed UV sphere of 100 faces (10 slices, 6 stacks).
Mesh* sphere100() { return testmesh::sphere(3.0f, 10, 6); }

}  // namespace

TEST(EdgeCollapse, FlapTablesStayConsistentThroughEveryCollapse)
{
    std::unique_ptr<Mesh> sphere(testmesh::sphere(5.0f, 32, 16));
    ec::MatrixXd V, U;
    ec::MatrixXi F, G;
    ec::VectorXi J, I;
    toMatrices(*sphere, V, F);
    {
        ec::MatrixXi E, EF, EI;
        ec::VectorXi EMAP;
        ec::edge_flaps(F, E, EMAP, EF, EI);
        EXPECT_EQ(E.rows(), F.rows() * 3 / 2);
        for (int e = 1; e < E.rows(); ++e)
            ASSERT_TRUE(E(e - 1, 0) < E(e, 0) || (E(e - 1, 0) == E(e, 0) && E(e - 1, 1) < E(e, 1)));
        EXPECT_TRUE(flapsConsistent(F, E, EMAP, EF, EI));
    }
    int collapses = 0;
    bool consistent = true;
    const ec::StoppingCondition check = [&](const ec::MatrixXd&, const ec::MatrixXi& Fw, const ec::MatrixXi& E,
                                            const ec::VectorXi& EMAP, const ec::MatrixXi& EF, const ec::MatrixXi& EI,
                                            const ec::CostQueue& Q, const ec::QueuePositions& Qit,
                                            const ec::MatrixXd&, int e, int e1, int e2, int f1, int f2) {
        ++collapses;
        if (consistent && !flapsConsistent(Fw, E, EMAP, EF, EI)) {
            ADD_FAILURE() << "after collapse " << collapses << " of edge " << e << "\n"
                          << flapsConsistent(Fw, E, EMAP, EF, EI).message();
            consistent = false;
        }
        // The edges merged away have left the queue; the removed faces read 0.
        EXPECT_EQ(Qit[size_t(e1)], Q.end());
        EXPECT_EQ(Qit[size_t(e2)], Q.end());
        EXPECT_TRUE((Fw.row(f1).array() == 0).all() && (Fw.row(f2).array() == 0).all());
        return collapses >= 400;
    };
    EXPECT_TRUE(ec::decimate(V, F, ec::shortest_edge_and_midpoint, check, U, G, J, I));
    EXPECT_EQ(G.rows(), F.rows() - 800);
    Mesh out;
    for (int i = 0; i < U.rows(); ++i) out.vertices.push_back(point(float(U(i, 0)), float(U(i, 1)), float(U(i, 2))));
    for (int i = 0; i < G.rows(); ++i) out.faces.push_back(Mesh::Face(G(i, 0), G(i, 1), G(i, 2)));
    EXPECT_TRUE(decimtest::closedManifold(out));
    // Birth indices: each result vertex sits where its input vertex was or where a
    // collapse moved it; each result face descends from an input face.
    ASSERT_EQ(I.size(), U.rows());
    ASSERT_EQ(J.size(), G.rows());
    for (int i = 0; i < J.size(); ++i) ASSERT_LT(J(i), F.rows());
    for (int i = 1; i < I.size(); ++i) ASSERT_LT(I(i - 1), I(i));
}

TEST(MeshChanger, DecimationTargetsAndRefusals)
{
    std::unique_ptr<Mesh> sphere(testmesh::sphere(10.0f, 64, 32));  // 4032 faces
    MeshChanger changer(sphere.get());
    EXPECT_EQ(changer.simpleEdgeDecimation(0), nullptr);
    EXPECT_EQ(changer.simpleQuadric(-5), nullptr);

    std::unique_ptr<Mesh> shortest(changer.simpleEdgeDecimation(500));
    std::unique_ptr<Mesh> quadric(changer.simpleQuadric(500));
    std::unique_ptr<Mesh> test(changer.simpleTest(500));
    for (Mesh* m : {shortest.get(), quadric.get(), test.get()}) {
        ASSERT_TRUE(m);
        EXPECT_LE(m->faces.size(), 500u);
        EXPECT_GE(m->faces.size(), 498u);
        EXPECT_TRUE(decimtest::closedManifold(*m));
        EXPECT_EQ(m->normals.size(), m->vertices.size());
        EXPECT_LT(decimtest::hausdorff(*sphere, *m), 1.0);
    }
    EXPECT_EQ(decimtest::flippedFaces(*sphere, *quadric), 0);
    EXPECT_LT(decimtest::hausdorff(*sphere, *quadric), 0.35);

    // Each call starts from the snapshot: the same call gives the same mesh.
    std::unique_ptr<Mesh> again(changer.simpleQuadric(500));
    EXPECT_EQ(again->vertices, quadric->vertices);
    EXPECT_EQ(again->faces, quadric->faces);
    // A copy gives the same results, also once its source is gone.
    auto* source = new MeshChanger(changer);
    MeshChanger copy(*source);
    delete source;
    std::unique_ptr<Mesh> fromCopy(copy.simpleQuadric(500));
    EXPECT_EQ(fromCopy->faces, quadric->faces);
    MeshChanger moved(std::move(copy));
    copy = moved;
    copy = copy;
    EXPECT_EQ(std::unique_ptr<Mesh>(copy.simpleQuadric(500))->faces, quadric->faces);

    // Unreachable targets: the face-count forms decline, the plain one returns what it got.
    std::unique_ptr<Mesh> tetra(testmesh::tetrahedron());
    MeshChanger small(tetra.get());
    EXPECT_EQ(small.simpleEdgeDecimation(1), nullptr);
    EXPECT_EQ(small.simpleQuadric(1), nullptr);
    std::unique_ptr<Mesh> partial(small.simpleTest(1));
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->faces.size(), 2u);
    // A target at or above the count still makes the one collapse before the check.
    std::unique_ptr<Mesh> one(changer.simpleTest(100000));
    EXPECT_EQ(one->faces.size(), sphere->faces.size() - 2);

    // Not edge-manifold: three faces on one edge.
    std::unique_ptr<Mesh> fin(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}},
                                             {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}));
    MeshChanger bad(fin.get());
    EXPECT_EQ(bad.simpleEdgeDecimation(1), nullptr);
    // The quadric form heals it first (the corners of the edge go) and decimates
    // what is left.
    std::unique_ptr<Mesh> healed(bad.simpleQuadric(1));
    ASSERT_TRUE(healed);
    EXPECT_LE(healed->faces.size(), 1u);
    EXPECT_EQ(decimtest::badAndOpenEdges(*healed).first, 0);
    std::unique_ptr<Mesh> none(bad.simpleTest(1));
    EXPECT_TRUE(none->faces.empty());
}

// The quadric decimation fills its tables and first costs on all threads: the
// same mesh comes back on one thread and on several.
TEST(MeshChanger, QuadricResultDoesNotDependOnTheThreadCount)
{
    std::unique_ptr<Mesh> sphere(testmesh::sphere(10.0f, 128, 64));  // 16,256 faces
    for (point& p : sphere->vertices) p = p * (1.0f + 0.05f * std::sin(0.9f * p[0]) * std::cos(1.3f * p[1]));
    MeshChanger changer(sphere.get());
    const int saved = omp_get_max_threads();
    omp_set_num_threads(1);
    std::unique_ptr<Mesh> one(changer.simpleQuadric(1500));
    omp_set_num_threads(4);
    std::unique_ptr<Mesh> four(changer.simpleQuadric(1500));
    omp_set_num_threads(saved);
    ASSERT_TRUE(one && four);
    EXPECT_LE(one->faces.size(), 1500u);
    EXPECT_EQ(one->vertices, four->vertices);
    EXPECT_EQ(one->faces, four->faces);
    EXPECT_TRUE(decimtest::closedManifold(*one));
    EXPECT_EQ(decimtest::flippedFaces(*sphere, *one), 0);
}

// A merged vertex also keeps to the planes of its current faces: on a bumpy
// sphere the largest deviation is about a third lower than with the absorbed
// planes alone (0.030 against 0.046).
TEST(MeshChanger, QuadricVerticesKeepToTheCurrentSurface)
{
    std::unique_ptr<Mesh> sphere(testmesh::sphere(10.0f, 256, 128));  // 65,024 faces
    for (point& p : sphere->vertices)
        p = p * (1.0f + 0.03f * std::sin(1.3f * p[0]) * std::sin(1.1f * p[1]) * std::sin(0.9f * p[2]));
    std::unique_ptr<Mesh> out(MeshChanger(sphere.get()).simpleQuadric(3000));
    ASSERT_TRUE(out);
    EXPECT_LE(out->faces.size(), 3000u);
    EXPECT_TRUE(decimtest::closedManifold(*out));
    EXPECT_LT(decimtest::hausdorff(*sphere, *out), 0.038);
}

// Two spheres touching at one vertex (two fans of faces around it): that vertex
// stays where it is and each side stays closed; a face naming a vertex twice is
// healed away like the faults of a non-manifold mesh.
TEST(MeshChanger, QuadricKeepsPinchedVerticesAndHealsDegenerateFaces)
{
    std::unique_ptr<Mesh> a(testmesh::sphere(10.0f, 32, 16)), b(testmesh::sphere(10.0f, 32, 16));
    const int pinch = int(a->vertices.size()) - 1;  // a's top pole, at (0, 0, 10)
    const int base = int(a->vertices.size()) - 1;    // b's vertices 1.. follow a's
    Mesh both = *a;
    for (size_t i = 1; i < b->vertices.size(); ++i) both.vertices.push_back(b->vertices[i] + point(0, 0, 20));
    for (const Mesh::Face& f : b->faces) {
        Mesh::Face g;
        for (int c = 0; c < 3; ++c) g[c] = f[c] == 0 ? pinch : f[c] + base;
        both.faces.push_back(g);
    }
    ASSERT_TRUE(decimtest::closedManifold(both));
    MeshChanger changer(&both);
    std::unique_ptr<Mesh> out(changer.simpleQuadric(40));
    ASSERT_TRUE(out);
    EXPECT_LE(out->faces.size(), 40u);
    EXPECT_TRUE(decimtest::closedManifold(*out));
    EXPECT_TRUE(decimtest::hasVertexAt(*out, point(0, 0, 10)));
    EXPECT_LT(decimtest::hausdorff(both, *out), 4.0);  // 20 faces per sphere of radius 10

    // A face naming a vertex twice goes with the healing; the rest is decimated.
    std::unique_ptr<Mesh> degenerate(testmesh::tetrahedron());
    degenerate->faces[0] = Mesh::Face(degenerate->faces[0][0], degenerate->faces[0][0], degenerate->faces[0][1]);
    std::unique_ptr<Mesh> rest(MeshChanger(degenerate.get()).simpleQuadric(2));
    ASSERT_TRUE(rest);
    EXPECT_LE(rest->faces.size(), 2u);
    EXPECT_EQ(decimtest::badAndOpenEdges(*rest).first, 0);
}

// A scan whose open border touches itself at one vertex (two bumpy sheets
// sharing a corner, as a scan's border pinches where two flaps meet): that
// vertex keeps its place and its faces, the sheets are decimated with their
// borders where they were, and nothing turns over.
TEST(MeshChanger, QuadricKeepsABorderThatTouchesItself)
{
    std::unique_ptr<Mesh> a(decimtest::bumpyGrid(30)), b(decimtest::bumpyGrid(30));
    // b turned half round about the z axis through a's last corner, where b's
    // own last corner lands: the two share that vertex.
    const point corner = a->vertices.back();
    Mesh both = *a;
    const int base = int(a->vertices.size()), shared = base + int(b->vertices.size()) - 1;
    for (const point& p : b->vertices) both.vertices.push_back(point(2 * corner[0] - p[0], 2 * corner[1] - p[1], p[2]));
    for (const Mesh::Face& f : b->faces) {
        Mesh::Face g(f[0] + base, f[1] + base, f[2] + base);
        for (int c = 0; c < 3; ++c)
            if (g[c] == shared) g[c] = base - 1;
        both.faces.push_back(g);
    }
    ASSERT_EQ(both.vertices[size_t(shared)], corner);
    const auto [badIn, openIn] = decimtest::badAndOpenEdges(both);
    ASSERT_EQ(badIn, 0);
    std::unique_ptr<Mesh> out(MeshChanger(&both).simpleQuadric(600));
    ASSERT_TRUE(out);
    EXPECT_LE(out->faces.size(), 600u);
    const auto [bad, open] = decimtest::badAndOpenEdges(*out);
    EXPECT_EQ(bad, 0);
    EXPECT_GT(open, 0);
    EXPECT_TRUE(decimtest::hasVertexAt(*out, corner));
    EXPECT_EQ(decimtest::flippedFaces(both, *out), 0);
    // The bumps' own error at this count is 0.1; the faces around the corner
    // missing would cost a whole grid step.
    EXPECT_LT(decimtest::hausdorff(both, *out), 0.2);
}

// No face turns over, not even by steps: every collapse keeps each face it
// moves within 60 degrees of the original face in its place. On a patch of a
// scanned molar the faces once kept turning a little with every collapse until
// a needle stood across the surface (its normal against the scan's).
TEST(MeshChanger, QuadricTurnsNoFaceOverStepByStep)
{
    Mesh patch;
    for (size_t i = 0; i + 2 < std::size(decimtest::kMolarSlopeVertices); i += 3)
        patch.vertices.push_back(point(decimtest::kMolarSlopeVertices[i], decimtest::kMolarSlopeVertices[i + 1],
                                       decimtest::kMolarSlopeVertices[i + 2]));
    for (size_t i = 0; i + 2 < std::size(decimtest::kMolarSlopeFaces); i += 3)
        patch.faces.push_back(Mesh::Face(decimtest::kMolarSlopeFaces[i], decimtest::kMolarSlopeFaces[i + 1],
                                         decimtest::kMolarSlopeFaces[i + 2]));
    ASSERT_EQ(patch.faces.size(), 224u);
    MeshChanger changer(&patch);
    for (const int target : {40, 50, 56, 62}) {
        std::unique_ptr<Mesh> out(changer.simpleQuadric(target));
        ASSERT_TRUE(out) << target;
        EXPECT_LE(out->faces.size(), size_t(target));
        EXPECT_EQ(decimtest::flippedFaces(patch, *out), 0) << target;
    }
}

// A scan whose border carries a flap of two faces back to back (an edge of
// three faces) is healed and decimated, not refused: the result is
// edge-manifold and keeps an open border where the scan's was.
TEST(MeshChanger, QuadricHealsAFlapOnTheBorderFirst)
{
    std::unique_ptr<Mesh> scan(decimtest::bumpyGrid(30));
    decimtest::addBorderFlap(*scan);
    ASSERT_EQ(decimtest::badAndOpenEdges(*scan).first, 1);
    std::unique_ptr<Mesh> out(MeshChanger(scan.get()).simpleQuadric(300));
    ASSERT_TRUE(out);
    EXPECT_LE(out->faces.size(), 300u);
    const auto [bad, open] = decimtest::badAndOpenEdges(*out);
    EXPECT_EQ(bad, 0);
    EXPECT_GT(open, 0);
    EXPECT_EQ(decimtest::flippedFaces(*scan, *out), 0);
    EXPECT_LT(decimtest::hausdorff(*scan, *out), 0.45);  // the flap's tip stands 0.4 off the grid
}

// A sheet of zero thickness (two faces back to back on every border edge, as the
// folds of a scan are): each of its planes costs nothing to move within, so only
// the fold edges keep its outline; the corners stay and the outline holds.
TEST(MeshChanger, QuadricKeepsTheOutlineOfAFold)
{
    // An n x n grid whose two cells with both diagonal ends on the border take
    // the other diagonal, so that the back side shares only border edges.
    const int n = 20;
    auto sheet = std::make_unique<Mesh>();
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) sheet->vertices.push_back(point(float(i), float(j), 0.0f));
    auto id = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
            const bool anti = (i == n - 1 && j == 0) || (i == 0 && j == n - 1);
            sheet->faces.push_back(anti ? Mesh::Face(a, b, d) : Mesh::Face(a, b, c));
            sheet->faces.push_back(anti ? Mesh::Face(b, c, d) : Mesh::Face(a, c, d));
        }
    const int top = int(sheet->vertices.size());
    std::vector<int> under(static_cast<size_t>(top));
    for (int v = 0; v < top; ++v) {
        const point p = sheet->vertices[size_t(v)];
        const bool border = p[0] == 0 || p[1] == 0 || p[0] == n || p[1] == n;
        under[size_t(v)] = border ? v : int(sheet->vertices.size());
        if (!border) sheet->vertices.push_back(p);
    }
    const size_t faces = sheet->faces.size();
    for (size_t f = 0; f < faces; ++f) {
        const Mesh::Face t = sheet->faces[f];
        sheet->faces.push_back(Mesh::Face(under[size_t(t[0])], under[size_t(t[2])], under[size_t(t[1])]));
    }
    ASSERT_TRUE(decimtest::closedManifold(*sheet));
    MeshChanger changer(sheet.get());
    std::unique_ptr<Mesh> out(changer.simpleQuadric(100));
    ASSERT_TRUE(out);
    EXPECT_LE(out->faces.size(), 100u);
    EXPECT_TRUE(decimtest::closedManifold(*out));
    for (const point& corner : {point(0, 0, 0), point(n, 0, 0), point(0, n, 0), point(n, n, 0)})
        EXPECT_TRUE(decimtest::hasVertexAt(*out, corner)) << corner[0] << " " << corner[1];
    EXPECT_LT(decimtest::hausdorff(*sheet, *out), 0.01);
}

TEST(MeshChanger, OpenMeshesKeepOrMoveTheirBorders)
{
    std::unique_ptr<Mesh> grid(decimtest::bumpyGrid(30));
    MeshChanger changer(grid.get());
    std::unique_ptr<Mesh> quadric(changer.simpleQuadric(600));
    ASSERT_TRUE(quadric);
    EXPECT_LE(quadric->faces.size(), 600u);
    EXPECT_EQ(decimtest::flippedFaces(*grid, *quadric), 0);
    EXPECT_LT(decimtest::hausdorff(*grid, *quadric), 0.1);
    // The plain form leaves every border vertex where it was.
    std::unique_ptr<Mesh> test(changer.simpleTest(600));
    for (const point& p : decimtest::borderPositions(*grid)) EXPECT_TRUE(decimtest::hasVertexAt(*test, p));
}

TEST(MeshChanger, CollapsingAboveAHeight)
{
    std::unique_ptr<Mesh> sphere(testmesh::sphere(10.0f, 24, 12));
    testmesh::CapturePrints cap(true);
    MeshChanger changer(sphere.get());
    // Height above every vertex: only edges shorter than 0.001 go, and there are none.
    std::unique_ptr<Mesh> none(changer.simpleCollapsing(100.0f));
    EXPECT_EQ(none->faces.size(), sphere->faces.size());
    EXPECT_EQ(none->vertices, sphere->vertices);
    // Height 0: the upper half goes; merged vertices land at edge midpoints, so the
    // collapses reach about one ring below the height and no further.
    std::unique_ptr<Mesh> half(changer.simpleCollapsing(0.0f));
    EXPECT_LT(half->faces.size(), sphere->faces.size() * 2 / 3);
    int lowerKept = 0, lower = 0;
    for (const point& p : sphere->vertices) {
        if (p[1] < -6.0f) {
            ++lower;
            lowerKept += decimtest::hasVertexAt(*half, p);
        }
    }
    EXPECT_EQ(lowerKept, lower);
    for (const point& p : half->vertices) EXPECT_LT(p[1], 2.0f);
    EXPECT_NE(cap.out().find("Status "), std::string::npos);
    // Below every vertex: everything collapsible collapses.
    std::unique_ptr<Mesh> all(changer.simpleCollapsing(-100.0f));
    EXPECT_LE(all->faces.size(), 4u);

    // A tiny edge at or below the height still collapses.
    std::unique_ptr<Mesh> tiny(testmesh::sphere(10.0f, 12, 6));
    tiny->vertices[1] = tiny->vertices[2] + point(0.0004f, 0, 0);
    MeshChanger tinyChanger(tiny.get());
    std::unique_ptr<Mesh> fixed(tinyChanger.simpleCollapsing(100.0f));
    EXPECT_EQ(fixed->faces.size(), tiny->faces.size() - 2);

    // No faces: an empty mesh and no status line.
    std::unique_ptr<Mesh> points(new Mesh);
    points->vertices = {point(0, 0, 0), point(1, 2, 3)};
    MeshChanger pointChanger(points.get());
    testmesh::CapturePrints quiet(true);
    std::unique_ptr<Mesh> empty(pointChanger.simpleCollapsing(0.0f));
    EXPECT_TRUE(empty->vertices.empty());
    EXPECT_EQ(quiet.out().find("Status"), std::string::npos);
}

TEST(MeshChanger, UnderMeshCollapsesWhatTheCoverHides)
{
    std::unique_ptr<Mesh> floor(decimtest::bumpyGrid(20));
    for (point& p : floor->vertices) p = p + point(0.37f, 0.21f, 0.0f);
    // A cover plate 3 units above the middle of the floor.
    std::unique_ptr<Mesh> cover(testmesh::grid(6));
    for (point& p : cover->vertices) p = p + point(7.37f, 7.21f, 3.0f);
    auto octree = decimtest::makeOctree(cover.get());
    MeshChanger changer(floor.get());
    std::unique_ptr<Mesh> out(changer.underMesh(cover.get(), octree.get(), point(0, 0, 1)));
    auto underCover = [](const point& p) { return p[0] > 7.9f && p[0] < 12.9f && p[1] > 7.9f && p[1] < 12.9f; };
    int before = 0, after = 0;
    for (const point& p : floor->vertices) before += underCover(p);
    for (const point& p : out->vertices) after += underCover(p);
    EXPECT_GT(before, 20);
    EXPECT_LE(after, 2);
    for (const point& p : floor->vertices)
        if (p[0] < 5 || p[0] > 16 || p[1] < 5 || p[1] > 16) {
            EXPECT_TRUE(decimtest::hasVertexAt(*out, p));
        }
    // Looking the other way nothing is covered: the floor keeps its shape.
    std::unique_ptr<Mesh> same(changer.underMesh(cover.get(), octree.get(), point(0, 0, -1)));
    EXPECT_EQ(same->vertices, floor->vertices);
    EXPECT_EQ(same->faces, floor->faces);
}

TEST(RemesherRaw, TargetsFromCountsAndLengths)
{
    // The cost rule.
    ec::MatrixXd V(2, 3);
    V << 0, 0, 0, 2, 0, 0;
    ec::MatrixXi F(0, 3), E(1, 2), EF, EI;
    E << 0, 1;
    ec::VectorXi EMAP;
    ec::RowVectorXd p;
    double cost = 0;
    meshkernel::maxEdgeSizeCost(0, V, F, E, EMAP, EF, EI, cost, p, 3.0);
    EXPECT_DOUBLE_EQ(cost, 2e-5);
    meshkernel::maxEdgeSizeCost(0, V, F, E, EMAP, EF, EI, cost, p, 2.0);
    EXPECT_DOUBLE_EQ(cost, 2e5);
    ASSERT_EQ(p.size(), 3);
    EXPECT_EQ(p(0), 1.0);

    std::unique_ptr<Mesh> s(sphere100());
    ASSERT_EQ(s->faces.size(), 100u);
    RemesherRaw remesher(s.get());
    // 0, 1 and 2 passes of refinement, then the decimation to the target.
    for (int target : {40, 100, 500}) {
        std::unique_ptr<Mesh> out(remesher.remeshed(target));
        EXPECT_EQ(int(out->faces.size()), target) << target;
        EXPECT_TRUE(decimtest::closedManifold(*out)) << target;
        EXPECT_EQ(out->normals.size(), out->vertices.size());
    }
    // Length limits: two faces fewer per unique edge strictly shorter than the limit
    // (a closed mesh loses exactly two per collapse).
    std::set<std::pair<int, int>> edges;
    for (const Mesh::Face& f : s->faces)
        for (int j = 0; j < 3; ++j) edges.insert({std::min(f[j], f[(j + 1) % 3]), std::max(f[j], f[(j + 1) % 3])});
    auto shorter = [&](double limit) {
        int n = 0;
        for (const auto& [a, b] : edges) n += double(dist(s->vertices[size_t(a)], s->vertices[size_t(b)])) < limit;
        return n;
    };
    const float mean = s->stat(Mesh::StatOpMean, Mesh::StatValEdgeLength);
    ASSERT_EQ(shorter(1.0), 20);  // the rings next to the poles
    std::unique_ptr<Mesh> limited(remesher.reduceByMaxEdgeSize(1.0));
    EXPECT_EQ(int(limited->faces.size()), 60);
    // A limit above every edge asks for a negative count: collapse while possible.
    EXPECT_LE(std::unique_ptr<Mesh>(remesher.reduceByMaxEdgeSize(100.0))->faces.size(), 4u);
    std::unique_ptr<Mesh> byMean(remesher.reduceByMaxEdgePercentualSize(1.0f));
    std::unique_ptr<Mesh> byLength(remesher.reduceByMaxEdgeSize(double(1.0f * mean)));
    EXPECT_EQ(byMean->faces, byLength->faces);
    // A limit of 0 asks for the face count itself: the one collapse before the check.
    EXPECT_EQ(std::unique_ptr<Mesh>(remesher.reduceByMaxEdgeSize(0))->faces.size(), 98u);
    double sum = 0;
    for (const auto& [a, b] : edges) sum += dist(s->vertices[size_t(a)], s->vertices[size_t(b)]);
    std::unique_ptr<Mesh> byPercent(remesher.reduceByEdgeSizePercent(0.8));
    EXPECT_EQ(int(byPercent->faces.size()), 100 - 2 * shorter(0.8 * sum / double(edges.size())));
}

TEST(RemesherRaw, DeclinedInputsAndValueSemantics)
{
    std::unique_ptr<Mesh> fin(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}},
                                             {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}));
    RemesherRaw bad(fin.get());
    for (Mesh* m : {bad.reduceByEdgeSizePercent(1.0), bad.reduceByMaxEdgeSize(1.0),
                    bad.reduceByMaxEdgePercentualSize(1.0f), bad.remeshed(2)}) {
        EXPECT_TRUE(m->vertices.empty() && m->faces.empty());
        delete m;
    }
    std::unique_ptr<Mesh> points(new Mesh);
    points->vertices = {point(0, 0, 0)};
    RemesherRaw empty(points.get());
    std::unique_ptr<Mesh> nothing(empty.remeshed(10));
    EXPECT_TRUE(nothing->faces.empty());

    std::unique_ptr<Mesh> s(sphere100());
    auto* source = new RemesherRaw(s.get());
    std::unique_ptr<Mesh> reference(source->remeshed(60));
    RemesherRaw copy(*source);
    delete source;
    copy = copy;
    EXPECT_EQ(std::unique_ptr<Mesh>(copy.remeshed(60))->faces, reference->faces);
    RemesherRaw moved(std::move(copy));
    copy = std::move(moved);
    EXPECT_EQ(std::unique_ptr<Mesh>(copy.remeshed(60))->faces, reference->faces);
}

TEST(MeshChanger, SweptVolumeAndGridOffset)
{
    std::unique_ptr<Mesh> cube(testmesh::cube());  // [0, 1]^3
    MeshChanger changer(cube.get());
    testmesh::CapturePrints cap(true);
    // Moved by 2 along x: the box [0, 3] x [0, 1] x [0, 1], grid spacing 3 / 99.
    std::unique_ptr<Mesh> swept(changer.sweepSpace(point(1, 0, 0), 2.0f));
    EXPECT_NE(cap.out().find("Computing swept volume..."), std::string::npos);
    EXPECT_NE(cap.out().find("Finished.\n"), std::string::npos);
    ASSERT_FALSE(swept->faces.empty());
    EXPECT_TRUE(decimtest::closedManifold(*swept));
    expectBox(*swept, point(0, 0, 0), point(3, 1, 1), 3.0f / 99.0f);
    EXPECT_NEAR(volume(*swept), 3.0, 0.1);
    EXPECT_EQ(swept->normals.size(), swept->vertices.size());

    // No move: the snapshot's own surface, the same as an offset of 0 cells.
    std::unique_ptr<Mesh> still(changer.sweepSpace(point(1, 0, 0), 0.0f));
    std::unique_ptr<Mesh> zero(changer.offset(0.0f));
    EXPECT_EQ(still->vertices, zero->vertices);
    EXPECT_EQ(still->faces, zero->faces);
    expectBox(*zero, point(0, 0, 0), point(1, 1, 1), 1.0f / 99.0f);
    // Whole cells only: 2.7 -> 2 and 0.5 -> 0. Two cells of 1 / 99 outside.
    std::unique_ptr<Mesh> two(changer.offset(2.0f));
    EXPECT_EQ(std::unique_ptr<Mesh>(changer.offset(2.7f))->vertices, two->vertices);
    EXPECT_EQ(std::unique_ptr<Mesh>(changer.offset(0.5f))->vertices, zero->vertices);
    const float g = 2.0f / 99.0f;
    expectBox(*two, point(-g, -g, -g), point(1 + g, 1 + g, 1 + g), 0.5f / 99.0f);
    EXPECT_TRUE(std::unique_ptr<Mesh>(changer.offset(-1.0f))->faces.empty());
}

TEST(RemesherRaw, SweptVolumeOnACoarseGrid)
{
    std::unique_ptr<Mesh> cube(testmesh::cube());
    RemesherRaw remesher(cube.get());
    // Moved by (0, 0, 3) over 8 poses; 21 grid cells: spacing 4 / 20 = 0.2.
    std::unique_ptr<Mesh> swept(remesher.sweep(point(0, 0, 3), 0.0, 8, 21));
    ASSERT_FALSE(swept->faces.empty());
    EXPECT_TRUE(decimtest::closedManifold(*swept));
    expectBox(*swept, point(0, 0, 0), point(1, 1, 4), 0.2f);
    // Levels are whole cells: 2.9 -> 2 cells (0.4) outside, 0.5 -> none.
    std::unique_ptr<Mesh> level2(remesher.sweep(point(0, 0, 3), 2.9, 8, 21));
    EXPECT_EQ(std::unique_ptr<Mesh>(remesher.sweep(point(0, 0, 3), 2.0, 8, 21))->vertices, level2->vertices);
    EXPECT_EQ(std::unique_ptr<Mesh>(remesher.sweep(point(0, 0, 3), 0.5, 8, 21))->vertices, swept->vertices);
    expectBox(*level2, point(-0.4f, -0.4f, -0.4f), point(1.4f, 1.4f, 4.4f), 0.1f);
    // Arguments outside the limits give an empty mesh.
    for (Mesh* m : {remesher.sweep(point(0, 0, 3), -1.0, 8, 21), remesher.sweep(point(0, 0, 3), 0.0, 0, 21),
                    remesher.sweep(point(0, 0, 3), 0.0, 8, 1)}) {
        EXPECT_TRUE(m->vertices.empty() && m->faces.empty());
        delete m;
    }
}
