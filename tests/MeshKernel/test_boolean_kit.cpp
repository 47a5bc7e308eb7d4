#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BooleanKit.h"
#include "TestMeshes.h"
#include "cleaner.h"

using namespace meshkernel;

namespace {

TriMeshRecord fromMesh(const Mesh* m, point offset = point(0, 0, 0), float scale = 1.0f)
{
    TriMeshRecord r;
    r.n_vertices = uint32_t(m->vertices.size());
    r.n_triangles = uint32_t(m->faces.size());
    for (const point& p : m->vertices)
        for (int k = 0; k < 3; ++k) r.vertices.push_back(p[k] * scale + offset[k]);
    for (const Mesh::Face& f : m->faces)
        for (int k = 0; k < 3; ++k) r.triangles.push_back(uint32_t(f[k]));
    return r;
}

TriMeshRecord boxRec(point lo, point hi)
{
    std::unique_ptr<Mesh> c(testmesh::cube());
    for (point& p : c->vertices)
        for (int k = 0; k < 3; ++k) p[k] = lo[k] + p[k] * (hi[k] - lo[k]);
    return fromMesh(c.get());
}

// Box [lo, hi] whose faces are grids of n x n quads: meshes of two such boxes with
// different n share wall planes without sharing vertices, so the walls overlap in
// many small coplanar pieces.
TriMeshRecord gridBoxRec(point lo, point hi, int n)
{
    TriMeshRecord r;
    std::map<std::array<float, 3>, uint32_t> index;
    auto vertex = [&](const std::array<float, 3>& c) {
        auto [it, added] = index.emplace(c, r.n_vertices);
        if (added) {
            r.vertices.insert(r.vertices.end(), c.begin(), c.end());
            ++r.n_vertices;
        }
        return it->second;
    };
    for (int d = 0; d < 3; ++d)
        for (int side = 0; side < 2; ++side) {
            const int u = (d + 1) % 3, v = (d + 2) % 3;
            auto id = [&](int i, int j) {
                std::array<float, 3> c;
                c[d] = side ? hi[d] : lo[d];
                c[u] = lo[u] + (hi[u] - lo[u]) * float(i) / float(n);
                c[v] = lo[v] + (hi[v] - lo[v]) * float(j) / float(n);
                return vertex(c);
            };
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    const uint32_t a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), e = id(i, j + 1);
                    const std::vector<uint32_t> two =
                        side ? std::vector<uint32_t>{a, b, c, a, c, e} : std::vector<uint32_t>{a, c, b, a, e, c};
                    r.triangles.insert(r.triangles.end(), two.begin(), two.end());
                    r.n_triangles += 2;
                }
        }
    return r;
}

// Square sheet at height z spanning [lo, hi]^2, two triangles, normal +z (or -z).
TriMeshRecord sheet(float lo, float hi, float z, bool up)
{
    TriMeshRecord r;
    r.vertices = {lo, lo, z, hi, lo, z, hi, hi, z, lo, hi, z};
    r.triangles = up ? std::vector<uint32_t>{0, 1, 2, 0, 2, 3} : std::vector<uint32_t>{0, 2, 1, 0, 3, 2};
    r.n_vertices = 4;
    r.n_triangles = 2;
    return r;
}

TriMeshRecord concat(const TriMeshRecord& a, const TriMeshRecord& b)
{
    TriMeshRecord r = a;
    r.vertices.insert(r.vertices.end(), b.vertices.begin(), b.vertices.end());
    for (uint32_t i : b.triangles) r.triangles.push_back(i + a.n_vertices);
    r.n_vertices += b.n_vertices;
    r.n_triangles += b.n_triangles;
    return r;
}

double signedVolume(const TriMeshRecord& r)
{
    double v = 0;
    for (uint32_t t = 0; t < r.n_triangles; ++t) {
        const float* a = &r.vertices[3 * r.triangles[3 * t]];
        const float* b = &r.vertices[3 * r.triangles[3 * t + 1]];
        const float* c = &r.vertices[3 * r.triangles[3 * t + 2]];
        v += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
              double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
              double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) / 6.0;
    }
    return v;
}

// Undirected edge -> (uses a->b with a<b, uses b->a).
std::map<std::pair<uint32_t, uint32_t>, std::pair<int, int>> edgeUses(const TriMeshRecord& r)
{
    std::map<std::pair<uint32_t, uint32_t>, std::pair<int, int>> e;
    for (uint32_t t = 0; t < r.n_triangles; ++t)
        for (int k = 0; k < 3; ++k) {
            uint32_t a = r.triangles[3 * t + k], b = r.triangles[3 * t + (k + 1) % 3];
            if (a < b)
                e[{a, b}].first++;
            else
                e[{b, a}].second++;
        }
    return e;
}

// Every edge used once in each direction: closed and consistently oriented.
bool closedOriented(const TriMeshRecord& r)
{
    if (r.n_triangles == 0)
        return false;
    for (auto& [k, u] : edgeUses(r))
        if (u.first != 1 || u.second != 1)
            return false;
    return true;
}

// The kernel's manifold test on the record as a mesh: no boundary anomaly, one fan
// of faces around every vertex.
bool manifold(const TriMeshRecord& r)
{
    Mesh m;
    for (uint32_t i = 0; i < r.n_vertices; ++i)
        m.vertices.push_back(point(r.vertices[3 * i], r.vertices[3 * i + 1], r.vertices[3 * i + 2]));
    for (uint32_t t = 0; t < r.n_triangles; ++t)
        m.faces.push_back(Mesh::Face(int(r.triangles[3 * t]), int(r.triangles[3 * t + 1]), int(r.triangles[3 * t + 2])));
    return isManifold(&m);
}

bool consistent(const TriMeshRecord& r)
{
    if (r.vertices.size() != size_t(r.n_vertices) * 3 || r.triangles.size() != size_t(r.n_triangles) * 3)
        return false;
    for (uint32_t i : r.triangles)
        if (i >= r.n_vertices)
            return false;
    return true;
}

// The triangles of a record as corner coordinates, each turned to start at its
// smallest corner, sorted: equal for two records with the same triangles in any
// order and numbering.
std::vector<std::array<float, 9>> triangleSet(const TriMeshRecord& r)
{
    std::vector<std::array<float, 9>> set;
    for (uint32_t t = 0; t < r.n_triangles; ++t) {
        std::array<std::array<float, 3>, 3> c;
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j) c[size_t(k)][size_t(j)] = r.vertices[3 * r.triangles[3 * t + k] + j];
        const size_t first = size_t(std::min_element(c.begin(), c.end()) - c.begin());
        std::array<float, 9> tri;
        for (size_t k = 0; k < 3; ++k)
            for (size_t j = 0; j < 3; ++j) tri[3 * k + j] = c[(first + k) % 3][j];
        set.push_back(tri);
    }
    std::sort(set.begin(), set.end());
    return set;
}

// Cube of half size h round c.
TriMeshRecord cubeAt(point c, float h) { return boxRec(c - point(h, h, h), c + point(h, h, h)); }

const point kLoB(0.5f, 0.25f, 0.3f), kHiB(1.5f, 1.25f, 1.3f);
const double kOverlap = 0.5 * 0.75 * 0.7;

} // namespace

TEST(BooleanKit, ClosedBoxesGiveExactVolumesAndClosedResults)
{
    TriMeshRecord a = boxRec(point(0, 0, 0), point(1, 1, 1));
    TriMeshRecord b = boxRec(kLoB, kHiB);
    struct Case {
        BooleanKitOp op;
        double volume;
    } cases[] = {
        {BooleanKitOp::Union, 2.0 - kOverlap},
        {BooleanKitOp::Difference, 1.0 - kOverlap},
        {BooleanKitOp::Intersection, kOverlap},
        {BooleanKitOp::SymmetricDifference, 2.0 - 2.0 * kOverlap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.op));
        TriMeshRecord out;
        ASSERT_TRUE(booleanKit(c.op, a, b, out));
        ASSERT_TRUE(consistent(out));
        EXPECT_NEAR(signedVolume(out), c.volume, 1e-5);
        if (c.op != BooleanKitOp::SymmetricDifference) {
            EXPECT_TRUE(closedOriented(out));
            EXPECT_TRUE(manifold(out));
        } else {
            // The two solids touch along the crossing curves: every edge is still used
            // an even number of times with balanced directions.
            for (auto& [k, u] : edgeUses(out)) EXPECT_EQ(u.first, u.second);
        }
    }
}

TEST(BooleanKit, CutFormsKeepOnlyTheFirstOperandAndStayOpen)
{
    TriMeshRecord a = boxRec(point(0, 0, 0), point(1, 1, 1));
    TriMeshRecord b = boxRec(kLoB, kHiB);
    const float eps = 1e-5f;
    auto insideB = [&](const float* p) {
        return p[0] >= kLoB[0] - eps && p[0] <= kHiB[0] + eps && p[1] >= kLoB[1] - eps && p[1] <= kHiB[1] + eps &&
               p[2] >= kLoB[2] - eps && p[2] <= kHiB[2] + eps;
    };
    auto strictlyInsideB = [&](const float* p) {
        return p[0] > kLoB[0] + eps && p[1] > kLoB[1] + eps && p[2] > kLoB[2] + eps;
    };

    TriMeshRecord cutDiff, cutInt;
    ASSERT_TRUE(booleanKit(BooleanKitOp::CutDifference, a, b, cutDiff));
    ASSERT_TRUE(booleanKit(BooleanKitOp::CutIntersection, a, b, cutInt));
    EXPECT_FALSE(closedOriented(cutDiff));
    EXPECT_FALSE(closedOriented(cutInt));
    for (uint32_t i = 0; i < cutDiff.n_vertices; ++i) EXPECT_FALSE(strictlyInsideB(&cutDiff.vertices[3 * i]));
    for (uint32_t i = 0; i < cutInt.n_vertices; ++i) {
        const float* p = &cutInt.vertices[3 * i];
        EXPECT_TRUE(insideB(p));
        EXPECT_LE(p[0], 1.0f + eps);  // only A's surface
    }
    // Together they are A's surface cut along the crossing curve: A's volume back.
    TriMeshRecord diff;
    ASSERT_TRUE(booleanKit(BooleanKitOp::Difference, a, b, diff));
    EXPECT_NEAR(signedVolume(cutDiff) + signedVolume(cutInt), 1.0, 1e-5);
}

TEST(BooleanKit, SpheresMatchLensVolume)
{
    const float r = 1.0f;
    const float d = 1.0f;
    std::unique_ptr<Mesh> s(testmesh::sphere(r, 64, 32));
    TriMeshRecord a = fromMesh(s.get());
    // A small tilt keeps the two tessellations from sharing planes.
    TriMeshRecord b = fromMesh(s.get(), point(d, 0.013f, 0.007f));
    const double va = signedVolume(a);

    TriMeshRecord uni, inter, diff;
    ASSERT_TRUE(booleanKit(BooleanKitOp::Union, a, b, uni));
    ASSERT_TRUE(booleanKit(BooleanKitOp::Intersection, a, b, inter));
    ASSERT_TRUE(booleanKit(BooleanKitOp::Difference, a, b, diff));
    for (const TriMeshRecord* res : {&uni, &inter, &diff}) {
        EXPECT_TRUE(closedOriented(*res));
        EXPECT_TRUE(manifold(*res));
    }

    // Against the smooth solids (the 64 x 32 tessellation loses about 1 % volume).
    const double dd = std::sqrt(1.0 + 0.013 * 0.013 + 0.007 * 0.007);
    const double lens = M_PI * (4 * r + dd) * (2 * r - dd) * (2 * r - dd) / 12.0;
    const double ball = 4.0 / 3.0 * M_PI * r * r * r;
    EXPECT_NEAR(signedVolume(inter), lens, 0.03 * lens);
    EXPECT_NEAR(signedVolume(uni), 2 * ball - lens, 0.02 * (2 * ball - lens));
    EXPECT_NEAR(signedVolume(diff), ball - lens, 0.02 * (ball - lens));
    // Exact identities of the polyhedral solids (up to float rounding on output).
    EXPECT_NEAR(signedVolume(uni) + signedVolume(inter), 2 * va, 1e-4);
    EXPECT_NEAR(signedVolume(diff) + signedVolume(inter), va, 1e-4);
}

TEST(BooleanKit, DisjointAndEmptyOperands)
{
    TriMeshRecord a = boxRec(point(0, 0, 0), point(1, 1, 1));
    TriMeshRecord far = boxRec(point(3, 3, 3), point(4, 4, 4));
    TriMeshRecord inner = boxRec(point(0.25f, 0.25f, 0.25f), point(0.75f, 0.75f, 0.75f));
    TriMeshRecord empty;
    TriMeshRecord out;

    ASSERT_TRUE(booleanKit(BooleanKitOp::Intersection, a, far, out));  // genuinely empty
    EXPECT_EQ(out.n_triangles, 0u);
    ASSERT_TRUE(booleanKit(BooleanKitOp::Union, a, far, out));
    EXPECT_NEAR(signedVolume(out), 2.0, 1e-6);
    // Nested solids: no crossing curve at all, so the side test alone decides.
    ASSERT_TRUE(booleanKit(BooleanKitOp::Difference, a, inner, out));
    EXPECT_NEAR(signedVolume(out), 1.0 - 0.125, 1e-6);
    ASSERT_TRUE(booleanKit(BooleanKitOp::Intersection, a, inner, out));
    EXPECT_NEAR(signedVolume(out), 0.125, 1e-6);
    ASSERT_TRUE(booleanKit(BooleanKitOp::Union, a, inner, out));
    EXPECT_NEAR(signedVolume(out), 1.0, 1e-6);

    ASSERT_TRUE(booleanKit(BooleanKitOp::Union, a, empty, out));
    EXPECT_NEAR(signedVolume(out), 1.0, 1e-6);
    ASSERT_TRUE(booleanKit(BooleanKitOp::Difference, empty, a, out));
    EXPECT_EQ(out.n_triangles, 0u);
}

TEST(BooleanKit, ResolveKeepsEverythingAndSharesCrossingVertices)
{
    TriMeshRecord a = boxRec(point(0, 0, 0), point(1, 1, 1));
    TriMeshRecord b = boxRec(kLoB, kHiB);
    TriMeshRecord out;
    uint32_t nA = 0;
    ASSERT_TRUE(booleanKit(BooleanKitOp::ResolveIntersection, a, b, out, &nA));
    ASSERT_TRUE(consistent(out));
    EXPECT_NEAR(signedVolume(out), 2.0, 1e-5);  // both solids, nothing deleted
    // The leading nA triangles are A's surface, cut but whole.
    TriMeshRecord partA = out;
    partA.n_triangles = nA;
    partA.triangles.resize(size_t(nA) * 3);
    EXPECT_GT(nA, a.n_triangles);
    EXPECT_NEAR(signedVolume(partA), 1.0, 1e-5);
    int fourFaced = 0;
    for (auto& [k, u] : edgeUses(out)) {
        EXPECT_EQ(u.first, u.second);
        EXPECT_TRUE(u.first == 1 || u.first == 2);
        fourFaced += u.first == 2;
    }
    EXPECT_GT(fourFaced, 0);

    // Self-resolution of the same two boxes given as one operand.
    TriMeshRecord both = concat(a, b);
    ASSERT_TRUE(booleanKit(BooleanKitOp::ResolveSelf, both, TriMeshRecord(), out));
    EXPECT_GT(out.n_triangles, both.n_triangles);
    EXPECT_NEAR(signedVolume(out), 2.0, 1e-5);
    fourFaced = 0;
    for (auto& [k, u] : edgeUses(out)) fourFaced += u.first == 2;
    EXPECT_GT(fourFaced, 0);
}

TEST(BooleanKit, OpenSecondOperandCutsBySide)
{
    TriMeshRecord a = boxRec(point(0, 0, 0), point(1, 1, 1));
    const float h = 0.3f;
    // The side behind the sheet's normal counts as inside.
    for (bool up : {true, false}) {
        SCOPED_TRACE(up);
        TriMeshRecord b = sheet(-1.0f, 2.0f, h, up);
        TriMeshRecord keep, cut;
        ASSERT_TRUE(booleanKit(BooleanKitOp::CutDifference, a, b, keep));
        ASSERT_TRUE(booleanKit(BooleanKitOp::CutIntersection, a, b, cut));
        ASSERT_GT(keep.n_triangles, 0u);
        ASSERT_GT(cut.n_triangles, 0u);
        for (uint32_t i = 0; i < keep.n_vertices; ++i) {
            float z = keep.vertices[3 * i + 2];
            if (up)
                EXPECT_GE(z, h - 1e-6f);
            else
                EXPECT_LE(z, h + 1e-6f);
        }
        for (uint32_t i = 0; i < cut.n_vertices; ++i) {
            float z = cut.vertices[3 * i + 2];
            if (up)
                EXPECT_LE(z, h + 1e-6f);
            else
                EXPECT_GE(z, h - 1e-6f);
        }
    }
    // A sheet that misses the solid leaves it outside.
    TriMeshRecord out;
    ASSERT_TRUE(booleanKit(BooleanKitOp::CutDifference, a, sheet(3.0f, 4.0f, h, true), out));
    EXPECT_EQ(out.n_triangles, a.n_triangles);
}

TEST(BooleanKit, BadInputFailsWithEmptyResult)
{
    TriMeshRecord a = boxRec(point(0, 0, 0), point(1, 1, 1));
    TriMeshRecord b = boxRec(kLoB, kHiB);
    TriMeshRecord badIndex = a;
    badIndex.triangles[4] = 99;
    TriMeshRecord badCount = a;
    badCount.n_triangles = 40;
    TriMeshRecord nanVertex = a;
    nanVertex.vertices[1] = std::nanf("");
    TriMeshRecord selfCrossing = concat(a, b);
    TriMeshRecord nonManifold = concat(a, boxRec(point(1, 1, 1), point(2, 2, 2)));  // share a corner only
    nonManifold.n_vertices = a.n_vertices + 8;
    for (uint32_t& i : nonManifold.triangles)  // weld B's corner (1,1,1) onto A's
        if (i == a.n_vertices) i = 6;

    // A zero-area triangle on the top edge x = 1 that crosses B: the top face (4, 5, 6)
    // is split at the edge midpoint 8 and the sliver (5, 6, 8) closes the surface.
    TriMeshRecord sliver = a;
    sliver.vertices.insert(sliver.vertices.end(), {1.0f, 0.5f, 1.0f});
    sliver.n_vertices = 9;
    sliver.triangles[6] = 5;
    sliver.triangles[7] = 8;
    sliver.triangles[8] = 4;
    sliver.triangles.insert(sliver.triangles.end(), {8, 6, 4, 5, 6, 8});
    sliver.n_triangles = 14;

    struct Case {
        const char* name;
        const TriMeshRecord& rec;
    } cases[] = {{"index", badIndex}, {"count", badCount}, {"nan", nanVertex}, {"self", selfCrossing},
                 {"nonmanifold", nonManifold}, {"sliver", sliver}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TriMeshRecord out;
        out.n_triangles = 7;
        EXPECT_FALSE(booleanKit(BooleanKitOp::Union, c.rec, b, out));
        EXPECT_EQ(out.n_triangles, 0u);
        EXPECT_TRUE(out.triangles.empty());
        EXPECT_FALSE(booleanKit(BooleanKitOp::Union, b, c.rec, out));
    }

    // A self-crossing or a sliver away from the other operand is not looked for (scans
    // may carry one): the far pair of overlapping boxes stays in the union as it is.
    TriMeshRecord farPair = concat(boxRec(point(5, 5, 5), point(6, 6, 6)),
                                   boxRec(point(5.5f, 5.5f, 5.5f), point(6.5f, 6.5f, 6.5f)));
    TriMeshRecord out;
    ASSERT_TRUE(booleanKit(BooleanKitOp::Union, concat(a, farPair), b, out));
    EXPECT_NEAR(signedVolume(out), 2.0 - kOverlap + 2.0, 1e-5);
    ASSERT_TRUE(booleanKit(BooleanKitOp::Union, sliver, farPair, out));
    EXPECT_NEAR(signedVolume(out), 3.0, 1e-5);
}

TEST(BooleanKit, ConcurrentCallsGiveTheSameResults)
{
    std::unique_ptr<Mesh> s(testmesh::sphere(1.0f, 48, 24));
    TriMeshRecord a = fromMesh(s.get());
    TriMeshRecord b = fromMesh(s.get(), point(0.8f, 0.011f, 0.005f));
    TriMeshRecord ref;
    ASSERT_TRUE(booleanKit(BooleanKitOp::Difference, a, b, ref));
    const int n = 4;
    std::vector<TriMeshRecord> outs(n);
    std::vector<char> ok(n, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < n; ++t)
        threads.emplace_back([&, t] { ok[t] = booleanKit(BooleanKitOp::Difference, a, b, outs[t]); });
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < n; ++t) {
        EXPECT_TRUE(ok[t]);
        EXPECT_EQ(outs[t].triangles, ref.triangles);
        EXPECT_EQ(outs[t].vertices, ref.vertices);
    }
}

TEST(BooleanKit, CoplanarFacesAndTouchingSolids)
{
    TriMeshRecord a = boxRec(point(0, 0, 0), point(1, 1, 1));
    TriMeshRecord shifted = boxRec(point(0.5f, 0, 0), point(1.5f, 1, 1));  // four shared face planes
    TriMeshRecord stacked = boxRec(point(0, 0, 1), point(1, 1, 2));       // touches along z = 1
    // The same with walls tessellated differently: hundreds of coplanar pieces.
    TriMeshRecord gridA = gridBoxRec(point(0, 0, 0), point(1, 1, 1), 7);
    TriMeshRecord gridShifted = gridBoxRec(point(0.5f, 0, 0), point(1.5f, 1, 1), 5);
    TriMeshRecord gridStacked = gridBoxRec(point(0, 0, 1), point(1, 1, 2), 6);
    struct Case {
        const char* name;
        const TriMeshRecord& a;
        const TriMeshRecord& b;
        BooleanKitOp op;
        double volume;
    } cases[] = {
        {"shifted union", a, shifted, BooleanKitOp::Union, 1.5},
        {"shifted intersection", a, shifted, BooleanKitOp::Intersection, 0.5},
        {"shifted difference", a, shifted, BooleanKitOp::Difference, 0.5},
        {"stacked union", a, stacked, BooleanKitOp::Union, 2.0},
        {"stacked difference", a, stacked, BooleanKitOp::Difference, 1.0},
        {"grid shifted union", gridA, gridShifted, BooleanKitOp::Union, 1.5},
        {"grid shifted intersection", gridA, gridShifted, BooleanKitOp::Intersection, 0.5},
        {"grid shifted difference", gridA, gridShifted, BooleanKitOp::Difference, 0.5},
        {"grid shifted reverse difference", gridShifted, gridA, BooleanKitOp::Difference, 0.5},
        {"grid stacked union", gridA, gridStacked, BooleanKitOp::Union, 2.0},
        {"grid stacked intersection", gridA, gridStacked, BooleanKitOp::Intersection, 0.0},
        {"grid stacked difference", gridA, gridStacked, BooleanKitOp::Difference, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TriMeshRecord out;
        ASSERT_TRUE(booleanKit(c.op, c.a, c.b, out));
        EXPECT_NEAR(signedVolume(out), c.volume, 1e-6);
        if (c.volume > 0) {
            EXPECT_TRUE(closedOriented(out));
            EXPECT_TRUE(manifold(out));
        } else {
            EXPECT_EQ(out.n_triangles, 0u);
        }
    }
}

TEST(BooleanKit, SmallSecondOperandGivesTheTrianglesOfTheWholeOperation)
{
    // A fine sphere (16k faces) against small cubes: the operation corefines only
    // the sphere's faces near the cube and joins the others back. Its triangles
    // must be those of the operation on the whole sphere, also where the cube's
    // side is not told by a crossing (inside or outside the sphere, near its faces
    // but touching none) and on an open first operand.
    const std::unique_ptr<Mesh> s(testmesh::sphere(1.0f, 128, 64));
    const TriMeshRecord ball = fromMesh(s.get());
    TriMeshRecord open = ball;  // without the faces below z = -0.5
    open.triangles.clear();
    for (uint32_t t = 0; t < ball.n_triangles; ++t) {
        float z = 0;
        for (int k = 0; k < 3; ++k) z += ball.vertices[3 * ball.triangles[3 * t + k] + 2];
        if (z > -1.5f) open.triangles.insert(open.triangles.end(), &ball.triangles[3 * t], &ball.triangles[3 * t] + 3);
    }
    open.n_triangles = uint32_t(open.triangles.size() / 3);
    // The face facing (1, 1, 1) most: small cubes a few thousandths inside and
    // outside it lie within its box.
    point centre, normal;
    float best = -1;
    for (uint32_t t = 0; t < ball.n_triangles; ++t) {
        point c[3];
        for (int k = 0; k < 3; ++k) {
            const float* v = &ball.vertices[3 * ball.triangles[3 * t + k]];
            c[k] = point(v[0], v[1], v[2]);
        }
        point n = cross(c[1] - c[0], c[2] - c[0]);
        normalize(n);
        const float f = dot(n, point(1, 1, 1)) / std::sqrt(3.0f);
        if (f > best) {
            best = f;
            centre = (c[0] + c[1] + c[2]) / 3.0f;
            normal = n;
        }
    }
    struct Case {
        const char* name;
        const TriMeshRecord* a;
        TriMeshRecord b;
    };
    const Case cases[] = {
        {"cube across the surface", &ball, cubeAt(point(1, 0.013f, 0.007f), 0.1f)},
        {"cube inside, within the box of a face", &ball, cubeAt(centre - normal * 0.004f, 0.001f)},
        {"cube outside, within the box of a face", &ball, cubeAt(centre + normal * 0.004f, 0.001f)},
        {"cube across an open surface", &open, cubeAt(point(1, 0.013f, 0.007f), 0.1f)},
    };
    const BooleanKitOp ops[] = {BooleanKitOp::Union,         BooleanKitOp::Difference,
                                BooleanKitOp::Intersection,  BooleanKitOp::CutDifference,
                                BooleanKitOp::SymmetricDifference, BooleanKitOp::ResolveIntersection};
    for (const Case& c : cases)
        for (BooleanKitOp op : ops) {
            SCOPED_TRACE(std::string(c.name) + ", operation " + std::to_string(int(op)));
            TriMeshRecord near, whole;
            uint32_t nearA = 0, wholeA = 0;
            ASSERT_TRUE(booleanKit(op, *c.a, c.b, near, &nearA));
            ASSERT_TRUE(booleanKit(op, *c.a, c.b, whole, &wholeA, true));
            EXPECT_TRUE(consistent(near));
            EXPECT_EQ(nearA, wholeA);
            EXPECT_EQ(triangleSet(near), triangleSet(whole));
            EXPECT_EQ(near.n_vertices, whole.n_vertices);
            const bool solid =
                op == BooleanKitOp::Union || op == BooleanKitOp::Difference || op == BooleanKitOp::Intersection;
            if (c.a == &ball && solid && near.n_triangles > 0) {
                EXPECT_TRUE(closedOriented(near));
                EXPECT_TRUE(manifold(near));
            }
        }
    // The far faces come first, in their order: the near part was taken.
    TriMeshRecord near, whole;
    ASSERT_TRUE(booleanKit(BooleanKitOp::Union, ball, cases[0].b, near));
    ASSERT_TRUE(booleanKit(BooleanKitOp::Union, ball, cases[0].b, whole, nullptr, true));
    EXPECT_NE(near.triangles, whole.triangles);
}

TEST(BooleanKit, SameResultOnEveryThreadAndHeapState)
{
    // Operands whose faces share coordinates (walls in common planes, boxes
    // starting at the same height): the search for crossing faces meets many
    // ties, and the result, vertex and face order included, must not depend on
    // the thread that runs the operation, the thread count or what the heap
    // held before.
    struct Case {
        const char* name;
        BooleanKitOp op;
        TriMeshRecord a, b;
    };
    const std::unique_ptr<Mesh> s(testmesh::sphere(1.0f, 32, 16));
    const std::unique_ptr<Mesh> fine(testmesh::sphere(1.0f, 128, 64));
    const Case cases[] = {
        {"union of boxes on one floor", BooleanKitOp::Union, gridBoxRec(point(0, 0, 0), point(2, 2, 2), 5),
         gridBoxRec(point(1, 0.5f, 0), point(3, 1.5f, 2), 4)},
        {"difference of boxes on one floor", BooleanKitOp::Difference, gridBoxRec(point(0, 0, 0), point(2, 2, 2), 5),
         gridBoxRec(point(1, 0.5f, 0), point(3, 1.5f, 1), 3)},
        {"sphere resolved against a box", BooleanKitOp::ResolveIntersection, fromMesh(s.get()),
         gridBoxRec(point(0, -1, -1), point(2, 1, 1), 4)},
        {"fine sphere cut by a small box", BooleanKitOp::Difference, fromMesh(fine.get()),
         gridBoxRec(point(0.9f, -0.1f, -0.1f), point(1.1f, 0.1f, 0.1f), 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TriMeshRecord ref;
        omp_set_num_threads(1);
        ASSERT_TRUE(booleanKit(c.op, c.a, c.b, ref));
        ASSERT_GT(ref.n_triangles, 0u);
        auto same = [&](const TriMeshRecord& out, const std::string& where) {
            EXPECT_EQ(out.triangles, ref.triangles) << where;
            EXPECT_EQ(out.vertices, ref.vertices) << where;
        };
        // The calling thread with several threads allowed, after the heap was
        // left in different states.
        omp_set_num_threads(4);
        for (int k = 0; k < 4; ++k) {
            std::vector<std::unique_ptr<char[]>> junk;
            for (int i = 0; i < 40; ++i) junk.emplace_back(new char[size_t(64 + 997 * ((i * 7 + k * 13) % 29))]);
            for (size_t i = 0; i < junk.size(); i += 2) junk[i].reset();
            TriMeshRecord out;
            ASSERT_TRUE(booleanKit(c.op, c.a, c.b, out));
            same(out, "heap state " + std::to_string(k));
        }
        // Every thread of a team.
        std::vector<TriMeshRecord> outs(4);
#pragma omp parallel num_threads(4)
        booleanKit(c.op, c.a, c.b, outs[size_t(omp_get_thread_num())]);
        for (size_t t = 0; t < outs.size(); ++t) same(outs[t], "thread " + std::to_string(t));
    }
    omp_set_num_threads(omp_get_num_procs());
}
