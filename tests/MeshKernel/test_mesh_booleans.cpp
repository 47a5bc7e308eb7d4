#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "MeshBooleans.h"
#include "TestMeshes.h"
#include "cleaner.h"

using namespace meshkernel;

namespace {

Mesh* boxMesh(point lo, point hi)
{
    Mesh* c = testmesh::cube();
    for (point& p : c->vertices)
        for (int k = 0; k < 3; ++k) p[k] = lo[k] + p[k] * (hi[k] - lo[k]);
    return c;
}

// Fine grid sheet over [lo, hi]^2 at height z, n x n quads, normal +z or -z.
Mesh* sheetMesh(float lo, float hi, float z, int n, bool up)
{
    Mesh* m = testmesh::grid(n);
    for (point& p : m->vertices) {
        p[0] = lo + p[0] * (hi - lo) / n;
        p[1] = lo + p[1] * (hi - lo) / n;
        p[2] = z;
    }
    if (!up)
        for (Mesh::Face& f : m->faces) std::swap(f[1], f[2]);
    return m;
}

double volume(const Mesh* m)
{
    double v = 0;
    for (const Mesh::Face& f : m->faces) {
        const point &a = m->vertices[f[0]], &b = m->vertices[f[1]], &c = m->vertices[f[2]];
        v += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
              double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
              double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) / 6.0;
    }
    return v;
}

bool closedOriented(const Mesh* m)
{
    std::map<std::pair<int, int>, int> e;
    for (const Mesh::Face& f : m->faces)
        for (int k = 0; k < 3; ++k) e[{f[k], f[(k + 1) % 3]}]++;
    if (e.empty())
        return false;
    for (auto& [k, n] : e)
        if (n != 1 || e.count({k.second, k.first}) == 0 || e[{k.second, k.first}] != 1)
            return false;
    return true;
}

// A result that should be a closed solid: every edge used once in each direction,
// and the kernel's manifold test (one fan of faces around every vertex) passes.
// isManifold rewrites derived tables, so it runs on a copy.
void expectClosedManifold(const Mesh* m)
{
    EXPECT_TRUE(closedOriented(m));
    Mesh copy(*m);
    EXPECT_TRUE(isManifold(&copy));
}

void freeAll(std::vector<Mesh*>& v)
{
    for (Mesh* m : v) delete m;
    v.clear();
}

const double kBoxesOverlap = 0.5 * 0.75 * 0.7;

} // namespace

TEST(MeshBooleans, KitRouteOnClosedOperands)
{
    std::unique_ptr<Mesh> a(boxMesh(point(0, 0, 0), point(1, 1, 1)));
    std::unique_ptr<Mesh> b(boxMesh(point(0.5f, 0.25f, 0.3f), point(1.5f, 1.25f, 1.3f)));
    KDtree kdA(a->vertices), kdB(b->vertices);
    struct Case {
        int op;
        double volume;
        bool closed;
    } cases[] = {
        {BOOL_UNION, 2.0 - kBoxesOverlap, true},
        {BOOL_INTERSECTION, kBoxesOverlap, true},
        {BOOL_DIFFERENCE, 1.0 - kBoxesOverlap, true},
        {BOOL_CUT_INTERSECTION, -1, false},
        {BOOL_CUT_DIFFERENCE, -1, false},
    };
    for (const Case& c : cases) {
        for (bool trees : {false, true}) {  // closed operands: trees are not used
            SCOPED_TRACE(testing::Message() << "op " << c.op << " trees " << trees);
            std::vector<Mesh*> r = booleanMeshes(c.op, a.get(), trees ? &kdA : nullptr, b.get(),
                                                 trees ? &kdB : nullptr);
            ASSERT_EQ(r.size(), 1u);
            EXPECT_GT(r[0]->faces.size(), 0u);
            EXPECT_EQ(r[0]->normals.size(), r[0]->vertices.size());
            EXPECT_EQ(closedOriented(r[0]), c.closed);
            if (c.closed)
                expectClosedManifold(r[0]);
            if (c.volume >= 0) {
                EXPECT_NEAR(volume(r[0]), c.volume, 1e-5);
            }
            freeAll(r);
        }
    }
    // The paired operations and unknown codes have no kit form.
    for (int op : {5, 6, 7, -1}) {
        std::vector<Mesh*> r = booleanMeshes(op, a.get(), &kdA, b.get(), &kdB);
        EXPECT_TRUE(r.empty()) << op;
        freeAll(r);
    }
    // Operands are untouched.
    EXPECT_EQ(a->faces.size(), 12u);
    EXPECT_EQ(b->vertices.size(), 8u);
}

TEST(MeshBooleans, FailureIsAnEmptyVectorAndEmptyResultIsAMesh)
{
    std::unique_ptr<Mesh> a(boxMesh(point(0, 0, 0), point(1, 1, 1)));
    std::unique_ptr<Mesh> far(boxMesh(point(3, 3, 3), point(4, 4, 4)));
    std::vector<Mesh*> r = booleanMeshes(BOOL_INTERSECTION, a.get(), nullptr, far.get(), nullptr);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0]->faces.empty());
    freeAll(r);

    // A self-crossing operand: two overlapping boxes in one mesh.
    std::unique_ptr<Mesh> twice(boxMesh(point(0, 0, 0), point(1, 1, 1)));
    std::unique_ptr<Mesh> other(boxMesh(point(0.5f, 0.5f, 0.5f), point(1.5f, 1.5f, 1.5f)));
    const int n = int(twice->vertices.size());
    for (const point& p : other->vertices) twice->vertices.push_back(p);
    for (const Mesh::Face& f : other->faces) twice->faces.push_back(Mesh::Face(f[0] + n, f[1] + n, f[2] + n));
    std::unique_ptr<Mesh> c(boxMesh(point(0.2f, 0.3f, -1), point(0.7f, 0.8f, 2)));
    r = booleanMeshes(BOOL_UNION, twice.get(), nullptr, c.get(), nullptr);
    EXPECT_TRUE(r.empty());
    freeAll(r);

    // Operands the kit cannot work on fail on both routes, never as a mesh: a
    // non-finite vertex (kit route) and an open operand with a face given twice (a
    // non-manifold edge; component route, since both trees are given).
    std::unique_ptr<Mesh> nanBox(boxMesh(point(0, 0, 0), point(1, 1, 1)));
    nanBox->vertices[3][1] = std::nanf("");
    r = booleanMeshes(BOOL_DIFFERENCE, nanBox.get(), nullptr, c.get(), nullptr);
    EXPECT_TRUE(r.empty());
    freeAll(r);
    std::unique_ptr<Mesh> doubled(sheetMesh(-1, 2, 0.5f, 4, true));
    doubled->faces.push_back(doubled->faces[5]);
    KDtree kdD(doubled->vertices), kdC(c->vertices);
    r = booleanMeshes(BOOL_UNION, doubled.get(), &kdD, c.get(), &kdC);
    EXPECT_TRUE(r.empty());
    freeAll(r);

    // Two empty operands count as closed and take the kit route.
    Mesh e1, e2;
    KDtree kd1, kd2;
    r = booleanMeshes(BOOL_UNION, &e1, &kd1, &e2, &kd2);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0]->faces.empty());
    freeAll(r);
}

// A closed box cut by an open sheet through the component route. The sheet's normal
// points up, so the half of the box below it is "inside" the sheet.
class ComponentRoute : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fine tessellations keep every crossing vertex within reach (0.1) of the
        // vertices of the operand whose piece it starts.
        a.reset(testmesh::sphere(1.0f, 96, 48));
        b.reset(sheetMesh(-1.5f, 1.5f, h, 6, true));
        kdA = std::make_unique<KDtree>(a->vertices);
        kdB = std::make_unique<KDtree>(b->vertices);
    }

    std::vector<Mesh*> run(int op) { return booleanMeshes(op, a.get(), kdA.get(), b.get(), kdB.get()); }

    // The unit ball's parts above and below the sheet (the tessellation loses a few
    // tenths of a percent).
    double capVolume() const { return M_PI * (1 - h) * (1 - h) * (2 + h) / 3.0; }
    double lowerVolume() const { return 4.0 / 3.0 * M_PI - capVolume(); }

    const float h = 0.31f;
    std::unique_ptr<Mesh> a, b;
    std::unique_ptr<KDtree> kdA, kdB;
};

TEST_F(ComponentRoute, DifferenceClosedMinusOpen)
{
    testmesh::CapturePrints cap;
    std::vector<Mesh*> r = run(BOOL_DIFFERENCE);
    ASSERT_EQ(r.size(), 1u);
    Mesh* m = r[0];
    // The upper cap stays, the sheet's disc inside the sphere closes it flipped.
    for (const point& p : m->vertices) EXPECT_GE(p[2], h - 1e-5f);
    expectClosedManifold(m);
    EXPECT_NEAR(volume(m), capVolume(), 0.02 * capVolume());
    EXPECT_EQ(m->flags.size(), m->faces.size());
    freeAll(r);
}

TEST_F(ComponentRoute, UnionIntersectionAndPairs)
{
    std::vector<Mesh*> r = run(BOOL_INTERSECTION);  // below-sheet part of the sphere and the disc
    ASSERT_EQ(r.size(), 1u);
    for (const point& p : r[0]->vertices) EXPECT_LE(p[2], h + 1e-5f);
    expectClosedManifold(r[0]);
    EXPECT_NEAR(volume(r[0]), lowerVolume(), 0.02 * lowerVolume());
    freeAll(r);

    r = run(BOOL_CUT_DIFFERENCE);  // upper cap, open
    ASSERT_EQ(r.size(), 1u);
    for (const point& p : r[0]->vertices) EXPECT_GE(p[2], h - 1e-5f);
    EXPECT_FALSE(closedOriented(r[0]));
    const size_t capFaces = r[0]->faces.size();
    freeAll(r);

    r = run(BOOL_CUTDIFF_AND_CUTINTERSECTION);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]->faces.size(), capFaces);
    for (const point& p : r[1]->vertices) EXPECT_LE(p[2], h + 1e-5f);
    freeAll(r);

    r = run(BOOL_DIFF_AND_INTERSECTION);
    ASSERT_EQ(r.size(), 2u);
    expectClosedManifold(r[0]);
    expectClosedManifold(r[1]);
    EXPECT_NEAR(volume(r[0]), capVolume(), 0.02 * capVolume());
    EXPECT_NEAR(volume(r[1]), lowerVolume(), 0.02 * lowerVolume());
    for (const point& p : r[1]->vertices) EXPECT_LE(p[2], h + 1e-5f);
    freeAll(r);

    r = run(99);  // unknown code: the resolved mesh, both surfaces whole
    ASSERT_EQ(r.size(), 1u);
    EXPECT_GT(r[0]->faces.size(), a->faces.size() + b->faces.size());
    freeAll(r);
}

TEST(MeshBooleans, OpenOperandsWithoutCrossingStayWhole)
{
    std::unique_ptr<Mesh> a(sheetMesh(0, 1, 0, 4, true));
    std::unique_ptr<Mesh> b(sheetMesh(3, 4, 0.5f, 4, true));
    KDtree kdA(a->vertices), kdB(b->vertices);
    testmesh::CapturePrints cap;
    std::vector<Mesh*> r = booleanMeshes(BOOL_UNION, a.get(), &kdA, b.get(), &kdB);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->faces.size(), a->faces.size() + b->faces.size());
    freeAll(r);
    r = booleanMeshes(BOOL_CUT_DIFFERENCE, a.get(), &kdA, b.get(), &kdB);  // A alone
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->faces.size(), a->faces.size());
    freeAll(r);
}

TEST(MeshBooleans, BothOpenDifferenceDropsEveryPieceOfB)
{
    // A: horizontal sheet z = 0 (normal +z); B: vertical sheet x = 0.5 with normal +x,
    // crossing A completely. Behind B's normal (x < 0.5) counts as inside.
    std::unique_ptr<Mesh> a(sheetMesh(0, 1, 0, 8, true));
    std::unique_ptr<Mesh> b(sheetMesh(-1, 2, 0, 6, true));
    for (point& p : b->vertices) p = point(0.5f, p[0], p[1]);  // (x,y,0) -> (0.5, x, y)
    KDtree kdA(a->vertices), kdB(b->vertices);
    std::vector<Mesh*> r = booleanMeshes(BOOL_DIFFERENCE, a.get(), &kdA, b.get(), &kdB);
    ASSERT_EQ(r.size(), 1u);
    ASSERT_GT(r[0]->faces.size(), 0u);
    for (const point& p : r[0]->vertices) {
        EXPECT_EQ(p[2], 0.0f);         // nothing of B
        EXPECT_GE(p[0], 0.5f - 1e-6f); // the half of A outside B
    }
    freeAll(r);

    r = booleanMeshes(BOOL_INTERSECTION, a.get(), &kdA, b.get(), &kdB);
    ASSERT_EQ(r.size(), 1u);
    size_t aFaces = 0, bFaces = 0;
    for (const Mesh::Face& f : r[0]->faces) {
        bool onA = r[0]->vertices[f[0]][2] == 0 && r[0]->vertices[f[1]][2] == 0 && r[0]->vertices[f[2]][2] == 0;
        (onA ? aFaces : bFaces)++;
        if (onA)
            EXPECT_LE(r[0]->centroid(int(&f - &r[0]->faces[0]))[0], 0.5f);
        else
            EXPECT_LE(r[0]->centroid(int(&f - &r[0]->faces[0]))[2], 0.0f);  // B below A's normal
    }
    // A only slits B (B stays one piece), and an uncut operand counts as outside:
    // the intersection is A's half behind B alone.
    EXPECT_GT(aFaces, 0u);
    EXPECT_EQ(bFaces, 0u);
    freeAll(r);
}

TEST(MeshBooleans, NearestVertexSidesWithoutProvenance)
{
    // Three separate triangles: the first corner of the first lies on an A vertex, of
    // the second half-way between an A and a B vertex (a tie), of the third out of
    // reach of both. Only the first is taken as A.
    std::vector<point> av = {point(0, 0, 0)};
    std::vector<point> bv = {point(5.1f, 0, 0)};
    KDtree kdA(av), kdB(bv);
    Mesh* resolved = testmesh::make(
        {point(0, 0, 0), point(1, 0, 0), point(0, 1, 0), point(5.05f, 0, 0), point(6, 0, 0), point(5, 1, 0),
         point(20, 0, 0), point(21, 0, 0), point(20, 1, 0)},
        {Mesh::Face(0, 1, 2), Mesh::Face(3, 4, 5), Mesh::Face(6, 7, 8)});
    testmesh::CapturePrints cap;
    std::vector<Mesh*> r = splitBooleanComponents(resolved, nullptr, &kdA, true, nullptr, &kdB, false,
                                                  BOOL_CUT_DIFFERENCE);
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0]->faces.size(), 1u);  // every B piece goes in the cut forms
    EXPECT_EQ(r[0]->vertices[r[0]->faces[0][0]], point(0, 0, 0));
    EXPECT_EQ(r[0]->flags, std::vector<unsigned int>{1u});
    EXPECT_NE(cap.out().find("Components for Operator A 1\n  Operator A not completly cutted"), std::string::npos);
    EXPECT_NE(cap.out().find("Components for Operator B 2\n"), std::string::npos);
    freeAll(r);
}
