#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TestMeshes.h"
#include "subdiv.h"

using meshkernel::Color;
using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::subdiv;
using Face = Mesh::Face;
using EdgeKey = std::pair<int, int>;

namespace {

EdgeKey key(int a, int b) { return a < b ? EdgeKey(a, b) : EdgeKey(b, a); }

// New vertex of every old edge, read back from the split faces: old face f is
// now (m0, m1, m2) with m_j on the edge opposite corner j, and faces F + 3f + i
// are its corners (u0, m2, m1), (u1, m0, m2), (u2, m1, m0). Fails the test when
// the layout differs or two faces put different vertices on one edge.
std::map<EdgeKey, int> edgeVertices(const std::vector<Face>& oldFaces, const Mesh& m)
{
    std::map<EdgeKey, int> out;
    const size_t nf = oldFaces.size();
    EXPECT_EQ(m.faces.size(), 4 * nf);
    if (m.faces.size() != 4 * nf) return out;
    for (size_t f = 0; f < nf; ++f) {
        const Face& u = oldFaces[f];
        const Face& mid = m.faces[f];
        EXPECT_EQ(m.faces[nf + 3 * f], Face(u[0], mid[2], mid[1])) << "face " << f;
        EXPECT_EQ(m.faces[nf + 3 * f + 1], Face(u[1], mid[0], mid[2])) << "face " << f;
        EXPECT_EQ(m.faces[nf + 3 * f + 2], Face(u[2], mid[1], mid[0])) << "face " << f;
        for (int j = 0; j < 3; ++j) {
            const auto [it, fresh] = out.emplace(key(u[(j + 1) % 3], u[(j + 2) % 3]), mid[j]);
            if (!fresh) {
                EXPECT_EQ(it->second, mid[j]) << "edge " << it->first.first << "-" << it->first.second;
            }
        }
    }
    return out;
}

void expectNear(const point& got, const point& want, float tol, const std::string& what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], tol) << what << " component " << i << " got (" << got[0] << ", " << got[1]
                                          << ", " << got[2] << ") want (" << want[0] << ", " << want[1] << ", "
                                          << want[2] << ")";
}

// Every directed edge once and its reverse once: closed, manifold, oriented.
// Returns the number of undirected edges, or -1 after reporting a failure.
long closedManifoldEdgeCount(const Mesh& m)
{
    std::map<EdgeKey, int> directed;
    for (const Face& f : m.faces)
        for (int j = 0; j < 3; ++j) ++directed[EdgeKey(f[j], f[(j + 1) % 3])];
    for (const auto& [e, n] : directed) {
        if (n != 1 || !directed.count(EdgeKey(e.second, e.first))) {
            ADD_FAILURE() << "edge " << e.first << "-" << e.second << " used " << n << " times or unpaired";
            return -1;
        }
    }
    return long(directed.size() / 2);
}

long undirectedEdgeCount(const Mesh& m)
{
    std::set<EdgeKey> edges;
    for (const Face& f : m.faces)
        for (int j = 0; j < 3; ++j) edges.insert(key(f[j], f[(j + 1) % 3]));
    return long(edges.size());
}

std::set<int> ringOf(const std::vector<Face>& faces, int v)
{
    std::set<int> r;
    for (const Face& f : faces)
        for (int j = 0; j < 3; ++j)
            if (f[j] == v) {
                r.insert(f[(j + 1) % 3]);
                r.insert(f[(j + 2) % 3]);
            }
    return r;
}

// Regular icosahedron on the unit sphere, outward faces, every vertex of valence 5.
Mesh* icosahedron()
{
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<point> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                            {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (point& p : v) p = p / std::sqrt(1 + t * t);
    return testmesh::make(v, {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                              {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
                              {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}});
}

// Octahedron +x, +y, -x, -y, +z, -z (indices 0..5), outward faces, valence 4.
Mesh* octahedron()
{
    return testmesh::make({{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
                          {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}, {1, 0, 5}, {2, 1, 5}, {3, 2, 5}, {0, 3, 5}});
}

// Closed double pyramid over an n-gon: equator 0..n-1 (valence 4), apex n on top
// and n + 1 below (valence n).
Mesh* bipyramid(int n)
{
    std::vector<point> v;
    for (int k = 0; k < n; ++k)
        v.push_back(point(std::cos(6.2831853f * k / n), std::sin(6.2831853f * k / n), 0.1f * float(k % 3)));
    v.push_back(point(0.2f, 0.1f, 1.5f));
    v.push_back(point(-0.1f, 0.3f, -1.2f));
    std::vector<Face> f;
    for (int k = 0; k < n; ++k) {
        f.push_back(Face(n, k, (k + 1) % n));
        f.push_back(Face(n + 1, (k + 1) % n, k));
    }
    return testmesh::make(v, f);
}

// testmesh::grid(n) with heights z(x, y); interior vertices have valence 6.
Mesh* heightGrid(int n, const std::function<float(float, float)>& z)
{
    Mesh* m = testmesh::grid(n);
    for (point& p : m->vertices) p[2] = z(p[0], p[1]);
    return m;
}

int gridId(int n, int i, int j) { return j * (n + 1) + i; }

// heightGrid(n, z) before and after one step: the old positions and faces, the
// subdivided mesh and, once the step has run, the new vertex of each old edge.
struct SubdividedGrid {
    const int n;
    std::unique_ptr<Mesh> m;
    const std::vector<point> P;
    const std::vector<Face> oldFaces;
    std::map<EdgeKey, int> ev;

    SubdividedGrid(int size, const std::function<float(float, float)>& z)
        : n(size), m(heightGrid(size, z)), P(m->vertices), oldFaces(m->faces)
    {
    }
    bool subdivide(int scheme)
    {
        if (!subdiv(m.get(), scheme)) return false;
        ev = edgeVertices(oldFaces, *m);
        return true;
    }
    point at(int i, int j) const { return P[size_t(gridId(n, i, j))]; }
    point moved(int i, int j) const { return m->vertices[size_t(gridId(n, i, j))]; }
};

struct MeshState {
    std::vector<point> vertices;
    std::vector<Face> faces;
    std::vector<Color> colors;
    std::vector<point> normals;
    explicit MeshState(const Mesh& m) : vertices(m.vertices), faces(m.faces), colors(m.colors), normals(m.normals) {}
    bool operator==(const MeshState& o) const
    {
        return vertices == o.vertices && faces == o.faces && colors == o.colors && normals == o.normals;
    }
};

// Runs the step with a given number of OpenMP threads.
bool subdivWithThreads(Mesh* m, int scheme, int threads)
{
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads);
    const bool ok = subdiv(m, scheme);
    omp_set_num_threads(before);
    return ok;
}

}  // namespace

// ---------------------------------------------------------------------------- one triangle

TEST(Subdiv, SingleTriangleMidpointsAndFaceLayout)
{
    std::unique_ptr<Mesh> m(testmesh::make({{0, 0, 0}, {4, 0, 0}, {0, 2, 2}}, {{0, 1, 2}}));
    ASSERT_TRUE(subdiv(m.get(), 0));
    const std::vector<point> want = {{0, 0, 0}, {4, 0, 0}, {0, 2, 2}, {2, 1, 1}, {0, 1, 1}, {2, 0, 0}};
    EXPECT_EQ(m->vertices, want);
    EXPECT_EQ(m->faces, (std::vector<Face>{{3, 4, 5}, {0, 5, 4}, {1, 3, 5}, {2, 4, 3}}));
}

// All three edges lie on the border: Loop schemes place midpoints and move each
// corner along the border; butterfly schemes keep corners and use the four-point
// rule, whose border means are all the centroid here.
TEST(Subdiv, SingleTriangleEverySchemeByHand)
{
    const point u0(0, 0, 0), u1(4, 0, 0), u2(0, 2, 2);
    const point mid0 = (u1 + u2) * 0.5f, mid1 = (u2 + u0) * 0.5f, mid2 = (u0 + u1) * 0.5f;
    const point loop0 = u0 * 0.75f + (u1 + u2) * 0.125f, loop1 = u1 * 0.75f + (u2 + u0) * 0.125f,
                loop2 = u2 * 0.75f + (u0 + u1) * 0.125f;
    auto fourPoint = [](const point& a, const point& b, const point& c) {
        return (a + b) * (7.0f / 12.0f) - c * (1.0f / 6.0f);
    };
    const std::vector<point> loopWant = {loop0, loop1, loop2, mid0, mid1, mid2};
    const std::vector<point> bflyWant = {u0, u1, u2, fourPoint(u1, u2, u0), fourPoint(u2, u0, u1),
                                         fourPoint(u0, u1, u2)};
    for (int scheme = 1; scheme <= 5; ++scheme) {
        std::unique_ptr<Mesh> m(testmesh::make({u0, u1, u2}, {{0, 1, 2}}));
        ASSERT_TRUE(subdiv(m.get(), scheme));
        ASSERT_EQ(m->vertices.size(), 6u);
        EXPECT_EQ(m->faces, (std::vector<Face>{{3, 4, 5}, {0, 5, 4}, {1, 3, 5}, {2, 4, 3}}));
        const std::vector<point>& want = scheme <= 3 ? loopWant : bflyWant;
        for (int v = 0; v < 6; ++v)
            expectNear(m->vertices[v], want[v], 1e-5f, "scheme " + std::to_string(scheme) + " vertex " + std::to_string(v));
    }
}

// ---------------------------------------------------------------------------- counts and topology

TEST(Subdiv, ClosedMeshesStayClosedManifoldWithExpectedCounts)
{
    struct Case {
        const char* name;
        std::function<Mesh*()> make;
    };
    const std::vector<Case> cases = {
        {"tetrahedron", [] { return testmesh::tetrahedron(); }},
        {"cube", [] { return testmesh::cube(); }},
        {"icosahedron", [] { return icosahedron(); }},
        {"uv sphere", [] { return testmesh::sphere(2.0f, 9, 7); }},
        {"bipyramid 7", [] { return bipyramid(7); }},
    };
    for (const Case& c : cases)
        for (int scheme = 0; scheme <= 5; ++scheme) {
            SCOPED_TRACE(std::string(c.name) + " scheme " + std::to_string(scheme));
            std::unique_ptr<Mesh> m(c.make());
            const long V = long(m->vertices.size()), F = long(m->faces.size());
            const long E = closedManifoldEdgeCount(*m);
            const std::vector<Face> oldFaces = m->faces;
            for (int step = 0; step < 2; ++step) {
                const long v0 = long(m->vertices.size()), f0 = long(m->faces.size());
                const long e0 = undirectedEdgeCount(*m);
                const std::vector<Face> before = m->faces;
                ASSERT_TRUE(subdiv(m.get(), scheme));
                EXPECT_EQ(long(m->vertices.size()), v0 + e0);
                EXPECT_EQ(long(m->faces.size()), 4 * f0);
                EXPECT_EQ(closedManifoldEdgeCount(*m), 2 * e0 + 3 * f0);
                EXPECT_TRUE(m->isClosed());
                if (step == 0) {
                    const auto ev = edgeVertices(before, *m);
                    EXPECT_EQ(long(ev.size()), E);
                }
            }
            // Euler characteristic unchanged.
            EXPECT_EQ(long(m->vertices.size()) - undirectedEdgeCount(*m) + long(m->faces.size()), V - E + F);
        }
}

// New vertices are numbered in the order their edges are first met, walking the
// faces in index order and each face's edges 0, 1, 2.
TEST(Subdiv, NewVerticesNumberedInFirstMetOrder)
{
    std::unique_ptr<Mesh> m(testmesh::sphere(1.0f, 12, 9));
    // Scramble the face order so that ownership is not monotone in any simple way.
    std::vector<Face>& f = m->faces;
    for (size_t i = 0; i < f.size(); ++i) std::swap(f[i], f[(i * 7919) % f.size()]);
    const int nv = int(m->vertices.size());
    const size_t nf = f.size();
    ASSERT_TRUE(subdiv(m.get(), 1));
    int next = nv;
    std::vector<bool> seen(m->vertices.size(), false);
    for (size_t i = 0; i < nf; ++i)
        for (int j = 0; j < 3; ++j) {
            const int id = m->faces[i][j];
            if (seen[size_t(id)]) continue;
            EXPECT_EQ(id, next) << "face " << i << " edge " << j;
            next = id + 1;
            seen[size_t(id)] = true;
        }
    EXPECT_EQ(next, int(m->vertices.size()));
}

TEST(Subdiv, DerivedTablesEmptiedAndRebuildable)
{
    std::unique_ptr<Mesh> m(testmesh::cube());
    m->need_normals();
    m->need_neighbors();
    m->need_across_edge();
    m->need_curvatures();
    m->need_dcurv();
    m->need_bbox();
    m->need_bsphere();
    m->need_tstrips();
    m->need_edges();
    m->flags.assign(m->vertices.size(), 7u);
    m->grid = {0, 1, 2, 3};
    m->gridWidth = m->gridHeight = 2;
    testmesh::CapturePrints cap(true);
    ASSERT_TRUE(subdiv(m.get(), 1));
    EXPECT_NE(cap.out().find("Subdividing mesh... "), std::string::npos);
    EXPECT_NE(cap.out().find("Done.\n"), std::string::npos);
    EXPECT_TRUE(cap.err().empty());
    EXPECT_TRUE(m->normals.empty());
    EXPECT_TRUE(m->flags.empty());
    EXPECT_TRUE(m->neighbors.empty());
    EXPECT_TRUE(m->adjacentfaces.empty());
    EXPECT_TRUE(m->across_edge.empty());
    EXPECT_TRUE(m->edges.empty());
    EXPECT_TRUE(m->principalDir1.empty() && m->principalDir2.empty());
    EXPECT_TRUE(m->principalCurv1.empty() && m->principalCurv2.empty());
    EXPECT_TRUE(m->dcurv.empty() && m->cornerareas.empty() && m->pointareas.empty());
    EXPECT_TRUE(m->tstrips.empty() && m->grid.empty());
    EXPECT_EQ(m->gridWidth, -1);
    EXPECT_EQ(m->gridHeight, -1);
    EXPECT_FALSE(m->bbox.valid);
    EXPECT_FALSE(m->bsphere.valid);

    // The need_ operations see the new mesh.
    const size_t nv = m->vertices.size(), nf = m->faces.size();
    m->need_normals();
    m->need_neighbors();
    m->need_across_edge();
    m->need_bbox();
    EXPECT_EQ(m->normals.size(), nv);
    EXPECT_EQ(m->neighbors.size(), nv);
    EXPECT_EQ(m->adjacentfaces.size(), nv);
    EXPECT_EQ(m->across_edge.size(), nf);
    EXPECT_TRUE(m->bbox.valid);
    EXPECT_TRUE(m->isClosed());
}

// ---------------------------------------------------------------------------- position rules

// Interior of a regular patch: valence-6 vertices and edges between them.
TEST(Subdiv, LoopStencilsOnRegularVerticesByHand)
{
    const int n = 4;
    auto z = [](float x, float y) { return std::sin(1.3f * x + 0.7f * y * y); };
    for (int scheme = 1; scheme <= 3; ++scheme) {
        SCOPED_TRACE("scheme " + std::to_string(scheme));
        SubdividedGrid g(n, z);
        ASSERT_TRUE(g.subdivide(scheme));
        for (int j = 1; j < n; ++j)
            for (int i = 1; i < n; ++i) {
                // Ring of (i, j): the four axis neighbours and the diagonal pair.
                const point ring = g.at(i - 1, j) + g.at(i + 1, j) + g.at(i, j - 1) + g.at(i, j + 1) +
                                   g.at(i + 1, j + 1) + g.at(i - 1, j - 1);
                expectNear(g.moved(i, j), g.at(i, j) * 0.625f + ring * (0.375f / 6.0f), 1e-5f,
                           "vertex " + std::to_string(i) + "," + std::to_string(j));
            }
        // Horizontal edge (i, j)-(i+1, j) has wings (i+1, j+1) and (i, j-1).
        for (int i = 1; i < n - 1; ++i) {
            const point want = (g.at(i, 2) + g.at(i + 1, 2)) * 0.375f + (g.at(i + 1, 3) + g.at(i, 1)) * 0.125f;
            expectNear(g.m->vertices[size_t(g.ev.at(key(gridId(n, i, 2), gridId(n, i + 1, 2))))], want, 1e-5f,
                       "edge at " + std::to_string(i));
        }
        // Diagonal edge (1,1)-(2,2) has wings (2,1) and (1,2).
        const point want = (g.at(1, 1) + g.at(2, 2)) * 0.375f + (g.at(2, 1) + g.at(1, 2)) * 0.125f;
        expectNear(g.m->vertices[size_t(g.ev.at(key(gridId(n, 1, 1), gridId(n, 2, 2))))], want, 1e-5f, "diagonal");
    }
}

// Border of an open patch with the Loop schemes: midpoints on border edges, border
// vertices (corners included) pulled toward their two border neighbours only.
TEST(Subdiv, LoopBorderRules)
{
    const int n = 4;
    auto z = [](float x, float y) { return std::cos(0.9f * x - 0.4f * y) + 0.1f * x * y; };
    for (int scheme = 1; scheme <= 3; ++scheme) {
        SCOPED_TRACE("scheme " + std::to_string(scheme));
        SubdividedGrid g(n, z);
        ASSERT_TRUE(g.subdivide(scheme));
        expectNear(g.moved(0, 0), g.at(0, 0) * 0.75f + (g.at(1, 0) + g.at(0, 1)) * 0.125f, 1e-5f, "corner 0,0");
        expectNear(g.moved(n, 0), g.at(n, 0) * 0.75f + (g.at(n - 1, 0) + g.at(n, 1)) * 0.125f, 1e-5f, "corner n,0");
        expectNear(g.moved(2, 0), g.at(2, 0) * 0.75f + (g.at(1, 0) + g.at(3, 0)) * 0.125f, 1e-5f, "bottom");
        expectNear(g.moved(n, 2), g.at(n, 2) * 0.75f + (g.at(n, 1) + g.at(n, 3)) * 0.125f, 1e-5f, "right");
        expectNear(g.moved(2, n), g.at(2, n) * 0.75f + (g.at(1, n) + g.at(3, n)) * 0.125f, 1e-5f, "top");
        for (int i = 0; i < n; ++i) {
            const int a = gridId(n, i, 0), b = gridId(n, i + 1, 0);
            expectNear(g.m->vertices[size_t(g.ev.at(key(a, b)))], (g.P[a] + g.P[b]) * 0.5f, 1e-6f, "border edge");
        }
    }
}

// The butterfly rule reproduces cubic polynomials on a regular patch, and the
// four-point rule reproduces cubics along a straight border. The modified
// butterfly is the same away from irregular vertices.
TEST(Subdiv, ButterflyReproducesCubicsInsideAndAlongBorder)
{
    const int n = 6;
    auto z = [](float x, float y) {
        return 0.01f * (x * x * x - 2 * x * x * y + 3 * x * y * y - y * y * y) + 0.1f * x - 0.05f * y * y + 0.3f;
    };
    for (int scheme = 4; scheme <= 5; ++scheme) {
        SCOPED_TRACE("scheme " + std::to_string(scheme));
        SubdividedGrid g(n, z);
        ASSERT_TRUE(g.subdivide(scheme));
        for (int v = 0; v < int(g.P.size()); ++v) EXPECT_EQ(g.m->vertices[size_t(v)], g.P[size_t(v)]);
        int checked = 0;
        for (const auto& [e, id] : g.ev) {
            const point a = g.P[size_t(e.first)], b = g.P[size_t(e.second)];
            const point mid = (a + b) * 0.5f;
            const bool inner = std::min({a[0], a[1], b[0], b[1]}) >= 2 && std::max({a[0], a[1], b[0], b[1]}) <= n - 2;
            // Border edges whose endpoints' faces hold no other border edge (the
            // faces at the corner (n, 0) hold two).
            const bool straightBorder = a[1] == 0 && b[1] == 0 && std::min(a[0], b[0]) >= 1 && std::max(a[0], b[0]) <= n - 2;
            if (!inner && !straightBorder) continue;
            expectNear(g.m->vertices[size_t(id)], point(mid[0], mid[1], z(mid[0], mid[1])), 2e-5f,
                       "edge " + std::to_string(e.first) + "-" + std::to_string(e.second));
            ++checked;
        }
        EXPECT_EQ(checked, 16 + 3);  // 2 x 2 block of quads, 3 border edges
    }
}

// Edges next to vertices of valence other than 6, with weights written out for
// the ring around each endpoint (q0 = the other endpoint, q1 and q(n-1) the wings).
TEST(Subdiv, ExtraordinaryStencilsByHand)
{
    // Icosahedron, every vertex of valence 5: both endpoints irregular, so the
    // new vertex is the mean of the stencils around a and around b.
    {
        std::unique_ptr<Mesh> base(icosahedron());
        const std::vector<point> P = base->vertices;
        const int a = 0, b = 5;  // edge of faces (0, 11, 5) and (0, 5, 1)
        const int c = 11, d = 1;
        auto stencil = [&](int e, int o, const float* s) {
            std::set<int> rest = ringOf(base->faces, e);
            rest.erase(o), rest.erase(c), rest.erase(d);
            EXPECT_EQ(rest.size(), 2u);
            point sum = P[o] * s[0] + (P[c] + P[d]) * s[1];
            for (int q : rest) sum = sum + P[q] * s[2];
            return sum + P[e] * (1.0f - s[0] - 2 * s[1] - 2 * s[2]);
        };
        const float loop5[3] = {0.3945288f, 0.1215267f, 0.0107473f};
        const float bfly5[3] = {0.35f, 0.0309017f, -0.0809017f};
        for (int scheme : {3, 5}) {
            std::unique_ptr<Mesh> m(new Mesh(*base));
            ASSERT_TRUE(subdiv(m.get(), scheme));
            const auto ev = edgeVertices(base->faces, *m);
            const float* s = scheme == 3 ? loop5 : bfly5;
            expectNear(m->vertices[size_t(ev.at(key(a, b)))], (stencil(a, b, s) + stencil(b, a, s)) * 0.5f, 1e-5f,
                       "icosahedron scheme " + std::to_string(scheme));
        }
    }
    // Octahedron, valence 4: around +x the ring is +y, +z, -y, -z.
    {
        std::unique_ptr<Mesh> m(octahedron());
        const std::vector<Face> oldFaces = m->faces;
        ASSERT_TRUE(subdiv(m.get(), 3));
        const auto ev = edgeVertices(oldFaces, *m);
        // Around +x: 0.3828125 y + 0.125 (z - z) + 0.0078125 (-y) + 0.359375 x.
        expectNear(m->vertices[size_t(ev.at(key(0, 1)))], point(0.3671875f, 0.3671875f, 0), 1e-6f, "octahedron");
    }
    // Double pyramid over a hexagon: apex of valence 6, equator of valence 4.
    // Apex-equator edges use the stencil around the equator vertex only; equator
    // edges the mean of two valence-4 stencils.
    {
        const int n = 6, top = n, bottom = n + 1;
        std::unique_ptr<Mesh> base(bipyramid(n));
        const std::vector<point> P = base->vertices;
        for (int scheme : {3, 5}) {
            const float s4[4] = {scheme == 3 ? 0.3828125f : 0.375f, scheme == 3 ? 0.125f : 0.0f,
                                 scheme == 3 ? 0.0078125f : -0.125f, scheme == 3 ? 0.125f : 0.0f};
            auto around = [&](int e, int q0, int q1, int q2, int q3) {
                return P[q0] * s4[0] + P[q1] * s4[1] + P[q2] * s4[2] + P[q3] * s4[3] +
                       P[e] * (1.0f - s4[0] - s4[1] - s4[2] - s4[3]);
            };
            std::unique_ptr<Mesh> m(new Mesh(*base));
            ASSERT_TRUE(subdiv(m.get(), scheme));
            const auto ev = edgeVertices(base->faces, *m);
            const std::string tag = "scheme " + std::to_string(scheme);
            expectNear(m->vertices[size_t(ev.at(key(top, 0)))], around(0, top, 1, bottom, 5), 1e-5f, "apex " + tag);
            expectNear(m->vertices[size_t(ev.at(key(0, 1)))], (around(0, 1, top, 5, bottom) + around(1, 0, bottom, 2, top)) * 0.5f,
                       1e-5f, "equator " + tag);
        }
    }
    // Double pyramid over a heptagon: apex of valence 7 uses the general weights.
    {
        const int n = 7, top = n, bottom = n + 1;
        std::unique_ptr<Mesh> m(bipyramid(n));
        const std::vector<point> P = m->vertices;
        const std::vector<Face> oldFaces = m->faces;
        ASSERT_TRUE(subdiv(m.get(), 3));
        const auto ev = edgeVertices(oldFaces, *m);
        const double x = 0.375 + 0.25 * std::cos(2 * M_PI / n);
        const double r = 2 * x * x * x / ((1 - x) * n), y = 1 / x - 1.5;
        point apex;
        double sum = 0;
        for (int i = 0; i < n; ++i) {
            const double k = std::cos(2 * M_PI * i / n);
            const double s = (y + k) * (y + k) * (1 + k) * r;
            apex = apex + P[size_t(i % n)] * float(s);  // ring of the apex from vertex 0, either direction
            sum += s;
        }
        apex = apex + P[top] * float(1 - sum);
        const point equator = P[top] * 0.3828125f + (P[1] + P[n - 1]) * 0.125f + P[bottom] * 0.0078125f +
                              P[0] * (1.0f - 0.640625f);
        expectNear(m->vertices[size_t(ev.at(key(top, 0)))], (apex + equator) * 0.5f, 1e-5f, "heptagon apex");
    }
}

// Repeated Loop steps on the icosahedron converge on the limit position of its
// corners, (1 - 5c) v + c (sum of the ring), c = 1 / (3 / (8 beta) + 5), with
// beta = (1 - w) / 5 the ring weight of the vertex rule.
TEST(Subdiv, LoopOnIcosahedronApproachesLimitPosition)
{
    std::unique_ptr<Mesh> m(icosahedron());
    const double w = 0.5795339, beta = (1 - w) / 5, c = 1 / (3 / (8 * beta) + 5);
    point ring;
    for (int q : ringOf(m->faces, 0)) ring = ring + m->vertices[size_t(q)];
    const point limit = m->vertices[0] * float(1 - 5 * c) + ring * float(c);
    double err = meshkernel::dist(m->vertices[0], limit);
    const double err0 = err;
    for (int step = 0; step < 5; ++step) {
        ASSERT_TRUE(subdiv(m.get(), 2));
        const double e = meshkernel::dist(m->vertices[0], limit);
        EXPECT_LT(e, err) << "step " << step;
        err = e;
    }
    EXPECT_LT(err, 0.02 * err0);
    // Every vertex moved inside the unit sphere and symmetric corners stay alike.
    for (int v = 1; v < 12; ++v) EXPECT_NEAR(meshkernel::len(m->vertices[size_t(v)]), meshkernel::len(m->vertices[0]), 1e-5);
}

// Every rule is an affine combination of old points: a tilted plane stays a plane
// under every scheme, also around vertices of valence 5 and 7 and on borders.
TEST(Subdiv, FlatMeshesStayFlat)
{
    auto fan = [](int k) {  // closed ring of k triangles around vertex 0, plus an outer ring
        Mesh* m = new Mesh;
        m->vertices.push_back(point(0.1f, -0.2f, 0));
        for (int i = 0; i < k; ++i)
            m->vertices.push_back(point(std::cos(6.2831853f * i / k), std::sin(6.2831853f * i / k), 0));
        for (int i = 0; i < k; ++i)
            m->vertices.push_back(point(2.1f * std::cos(6.2831853f * (i + 0.5f) / k), 2.1f * std::sin(6.2831853f * (i + 0.5f) / k), 0));
        for (int i = 0; i < k; ++i) {
            const int a = 1 + i, b = 1 + (i + 1) % k, o = 1 + k + i;
            m->faces.push_back(Face(0, a, b));
            m->faces.push_back(Face(a, o, b));
        }
        return m;
    };
    const std::vector<std::function<Mesh*()>> makers = {[] { return testmesh::grid(4); },
                                                        [&] { return fan(5); }, [&] { return fan(7); }};
    // Plane 0.3 x - 0.5 y + z = 1.7 in a rotated frame.
    auto lift = [](point& p) { p[2] = 1.7f - 0.3f * p[0] + 0.5f * p[1]; };
    auto off = [](const point& p) { return 0.3f * p[0] - 0.5f * p[1] + p[2] - 1.7f; };
    for (size_t k = 0; k < makers.size(); ++k)
        for (int scheme = 0; scheme <= 5; ++scheme) {
            std::unique_ptr<Mesh> m(makers[k]());
            for (point& p : m->vertices) lift(p);
            const std::vector<point> P = m->vertices;
            const std::vector<Face> oldFaces = m->faces;
            ASSERT_TRUE(subdiv(m.get(), scheme));
            ASSERT_TRUE(subdiv(m.get(), scheme));
            for (const point& p : m->vertices)
                ASSERT_NEAR(off(p), 0.0f, 2e-5f) << "mesh " << k << " scheme " << scheme;
            if (scheme == 0) {
                // Planar midpoints: the first step's new vertices are exact midpoints.
                std::unique_ptr<Mesh> one(testmesh::make(P, oldFaces));
                ASSERT_TRUE(subdiv(one.get(), 0));
                for (const auto& [e, id] : edgeVertices(oldFaces, *one))
                    EXPECT_EQ(one->vertices[size_t(id)], (P[e.first] + P[e.second]) * 0.5f);
            }
        }
}

TEST(Subdiv, OldVerticesMoveOnlyUnderLoopSchemes)
{
    std::unique_ptr<Mesh> base(icosahedron());
    for (int scheme = 0; scheme <= 5; ++scheme) {
        std::unique_ptr<Mesh> m(new Mesh(*base));
        ASSERT_TRUE(subdiv(m.get(), scheme));
        const bool kept = std::equal(base->vertices.begin(), base->vertices.end(), m->vertices.begin());
        EXPECT_EQ(kept, scheme == 0 || scheme >= 4) << "scheme " << scheme;
    }
}

// ---------------------------------------------------------------------------- carried data

TEST(Subdiv, PerVertexDataCarriedAsEdgeMeans)
{
    std::unique_ptr<Mesh> m(testmesh::cube());
    const int nv = int(m->vertices.size());
    for (int v = 0; v < nv; ++v) {
        m->colors.push_back(Color(0.1f * v, 1.0f - 0.1f * v, 0.5f));
        m->confidences.push_back(float(v * v));
        m->texcoords.push_back(meshkernel::vec2(float(v), 2.0f * v));
        m->values.push_back(-3.0f * v);
    }
    m->need_SelectionFlags();
    m->selectionVertices[0] = m->selectionVertices[1] = m->selectionVertices[5] = true;
    m->selectionFaces[4] = true;  // (0, 1, 5)
    const std::vector<Face> oldFaces = m->faces;
    const size_t nf = oldFaces.size();
    const Mesh before(*m);
    ASSERT_TRUE(subdiv(m.get(), 1));
    const size_t total = m->vertices.size();
    ASSERT_EQ(m->colors.size(), total);
    ASSERT_EQ(m->confidences.size(), total);
    ASSERT_EQ(m->texcoords.size(), total);
    ASSERT_EQ(m->values.size(), total);
    ASSERT_EQ(m->selectionVertices.size(), total);
    ASSERT_EQ(m->selectionFaces.size(), 4 * nf);
    for (int v = 0; v < nv; ++v) {  // old vertices moved but keep their data
        EXPECT_NE(m->vertices[size_t(v)], before.vertices[size_t(v)]);
        EXPECT_EQ(m->colors[size_t(v)], before.colors[size_t(v)]);
        EXPECT_EQ(m->confidences[size_t(v)], before.confidences[size_t(v)]);
        EXPECT_EQ(m->selectionVertices[size_t(v)], before.selectionVertices[size_t(v)]);
    }
    for (const auto& [e, id] : edgeVertices(oldFaces, *m)) {
        const size_t a = size_t(e.first), b = size_t(e.second), i = size_t(id);
        EXPECT_EQ(m->colors[i], Color((before.colors[a] + before.colors[b]) * 0.5f));
        EXPECT_FLOAT_EQ(m->confidences[i], (before.confidences[a] + before.confidences[b]) * 0.5f);
        EXPECT_EQ(m->texcoords[i], (before.texcoords[a] + before.texcoords[b]) * 0.5f);
        EXPECT_FLOAT_EQ(m->values[i], (before.values[a] + before.values[b]) * 0.5f);
        EXPECT_EQ(m->selectionVertices[i], before.selectionVertices[a] && before.selectionVertices[b]);
    }
    for (size_t f = 0; f < nf; ++f) {
        const bool s = f == 4;
        EXPECT_EQ(m->selectionFaces[f], s);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(m->selectionFaces[nf + 3 * f + size_t(k)], s);
    }
}

// Tables that do not hold one entry per vertex are neither read nor extended.
TEST(Subdiv, MisSizedPerVertexTablesLeftAlone)
{
    std::unique_ptr<Mesh> m(testmesh::tetrahedron());
    m->colors = {Color(1.0f, 0.0f, 0.0f)};
    m->confidences = {1, 2, 3, 4, 5, 6};
    m->values = {0.5f, 0.25f};
    ASSERT_TRUE(subdiv(m.get(), 0));
    EXPECT_EQ(m->vertices.size(), 10u);
    EXPECT_EQ(m->colors, (std::vector<Color>{Color(1.0f, 0.0f, 0.0f)}));
    EXPECT_EQ(m->confidences, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(m->values, (std::vector<float>{0.5f, 0.25f}));
}

// ---------------------------------------------------------------------------- refused input, odd input

TEST(Subdiv, RefusedInputLeavesMeshUnchanged)
{
    struct Case {
        const char* name;
        std::function<void(Mesh&)> spoil;
        int scheme;
    };
    const std::vector<Case> cases = {
        {"index past the end", [](Mesh& m) { m.faces[3][2] = 8; }, 1},
        {"negative index", [](Mesh& m) { m.faces[0][0] = -1; }, 0},
        {"huge index", [](Mesh& m) { m.faces[11][1] = 2147483647; }, 4},
        {"scheme -1", [](Mesh&) {}, -1},
        {"scheme 6", [](Mesh&) {}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Mesh> m(testmesh::cube());
        m->colors.assign(m->vertices.size(), Color(0.2f, 0.3f, 0.4f));
        c.spoil(*m);
        m->normals.assign(m->vertices.size(), point(0, 0, 1));
        const MeshState before(*m);
        testmesh::CapturePrints cap(false);
        EXPECT_FALSE(subdiv(m.get(), c.scheme));
        EXPECT_TRUE(MeshState(*m) == before);
        EXPECT_FALSE(cap.err().empty());
    }
    testmesh::CapturePrints cap(false);
    EXPECT_FALSE(subdiv(nullptr, 0));
}

TEST(Subdiv, MeshWithoutFacesOnlyLosesDerivedTables)
{
    std::unique_ptr<Mesh> m(testmesh::make({{0, 0, 0}, {1, 2, 3}}, {}));
    m->colors.assign(2, Color(0.5f, 0.5f, 0.5f));
    m->normals.assign(2, point(0, 0, 1));
    m->need_bbox();
    ASSERT_TRUE(subdiv(m.get(), 1));
    EXPECT_EQ(m->vertices, (std::vector<point>{{0, 0, 0}, {1, 2, 3}}));
    EXPECT_TRUE(m->faces.empty());
    EXPECT_EQ(m->colors.size(), 2u);
    EXPECT_TRUE(m->normals.empty());
    EXPECT_FALSE(m->bbox.valid);
}

// Adjacency tables already on the mesh are used; a stale across-edge table of the
// wrong size is rebuilt, and entries that name faces not holding the edge count
// as borders instead of being followed.
TEST(Subdiv, StaleOrBogusAdjacencyTables)
{
    std::unique_ptr<Mesh> fresh(testmesh::sphere(1.0f, 8, 5));
    std::unique_ptr<Mesh> stale(new Mesh(*fresh));
    stale->across_edge.assign(3, Face(0, 1, 2));
    ASSERT_TRUE(subdiv(fresh.get(), 3));
    ASSERT_TRUE(subdiv(stale.get(), 3));
    EXPECT_EQ(stale->vertices, fresh->vertices);
    EXPECT_EQ(stale->faces, fresh->faces);

    // Every entry bogus: each face splits on its own, as if all edges were borders.
    std::unique_ptr<Mesh> bogus(testmesh::cube());
    std::unique_ptr<Mesh> loose(testmesh::cube());
    bogus->need_adjacentfaces();
    loose->need_adjacentfaces();
    bogus->across_edge.assign(bogus->faces.size(), Face(-7, 12, 1000000));
    bogus->across_edge[0] = Face(0, 0, 0);  // itself
    bogus->across_edge[1] = Face(2, 2, 2);  // a face without these edges
    loose->across_edge.assign(loose->faces.size(), Face(-1, -1, -1));
    for (int scheme = 0; scheme <= 5; ++scheme) {
        std::unique_ptr<Mesh> a(new Mesh(*bogus)), b(new Mesh(*loose));
        ASSERT_TRUE(subdiv(a.get(), scheme));
        ASSERT_TRUE(subdiv(b.get(), scheme));
        EXPECT_EQ(a->vertices.size(), 8u + 36u);
        EXPECT_EQ(a->vertices, b->vertices) << "scheme " << scheme;
        EXPECT_EQ(a->faces, b->faces) << "scheme " << scheme;
    }

    // Adjacent-face lists of the right length naming faces that do not hold the
    // vertex: the Loop vertex rule finds no face and keeps every old vertex.
    std::unique_ptr<Mesh> cube(testmesh::cube());
    cube->need_across_edge();
    cube->adjacentfaces.assign(cube->vertices.size(), std::vector<int>{11, 10});  // faces (1, 2, 6), (1, 6, 5)
    for (size_t v : {1, 2, 5, 6}) cube->adjacentfaces[v] = {8, 9};  // faces (0, 4, 7), (0, 7, 3)
    cube->adjacentfaces[0] = {2, 3};  // faces (4, 5, 6), (4, 6, 7)
    for (int scheme = 0; scheme <= 5; ++scheme) {
        std::unique_ptr<Mesh> m(new Mesh(*cube));
        ASSERT_TRUE(subdiv(m.get(), scheme));
        EXPECT_EQ(m->vertices.size(), 8u + 18u);
        for (const point& p : m->vertices)
            for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(p[i]));
        if (scheme >= 1 && scheme <= 3) {
            for (size_t v = 0; v < 8; ++v) EXPECT_EQ(m->vertices[v], cube->vertices[v]) << "scheme " << scheme;
        }
    }

    // Lists naming faces that do not exist are rebuilt (with the across-edge
    // table built from them) instead of being followed.
    std::unique_ptr<Mesh> spoiled(testmesh::cube());
    spoiled->adjacentfaces.assign(spoiled->vertices.size(), std::vector<int>{-5, 1000, 3});
    std::unique_ptr<Mesh> clean(testmesh::cube());
    ASSERT_TRUE(subdiv(spoiled.get(), 1));
    ASSERT_TRUE(subdiv(clean.get(), 1));
    EXPECT_EQ(spoiled->vertices, clean->vertices);
    EXPECT_EQ(spoiled->faces, clean->faces);
}

// Places where a face pair shares more than one edge, and an edge with three
// faces: every face edge still gets a vertex of its own line, none is shared by
// two different edges.
TEST(Subdiv, DoubleSidedAndNonManifoldEdges)
{
    // Two faces covering the same triangle from both sides (each pair of faces
    // shares all three edges): 3 new vertices, one per edge.
    {
        std::unique_ptr<Mesh> m(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 1}}));
        const std::vector<Face> oldFaces = m->faces;
        ASSERT_TRUE(subdiv(m.get(), 1));
        EXPECT_EQ(m->vertices.size(), 6u);
        const auto ev = edgeVertices(oldFaces, *m);
        std::set<int> ids;
        for (const auto& [e, id] : ev) ids.insert(id);
        EXPECT_EQ(ids.size(), 3u);
        for (const Face& f : m->faces) EXPECT_TRUE(f[0] != f[1] && f[1] != f[2] && f[0] != f[2]);
    }
    // Three faces on edge 0-1: the pair the across table links shares one
    // vertex, the third face gets its own; no face is degenerate.
    for (int scheme = 0; scheme <= 5; ++scheme) {
        std::unique_ptr<Mesh> m(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}, {0.5f, -1, 0}, {0.5f, 0, 1}},
                                               {{0, 1, 2}, {1, 0, 3}, {1, 0, 4}}));
        ASSERT_TRUE(subdiv(m.get(), scheme));
        EXPECT_EQ(m->vertices.size(), 5u + 8u) << "scheme " << scheme;
        for (const Face& f : m->faces) {
            EXPECT_TRUE(f[0] != f[1] && f[1] != f[2] && f[0] != f[2]);
            for (int j = 0; j < 3; ++j) EXPECT_LT(f[j], int(m->vertices.size()));
        }
        for (const point& p : m->vertices)
            for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(p[i]));
    }
}

// ---------------------------------------------------------------------------- threads

TEST(Subdiv, ResultIndependentOfThreadCount)
{
    std::unique_ptr<Mesh> base(testmesh::sphere(3.0f, 120, 81));
    // Irregular connectivity and an open border: drop a few faces, scramble order.
    base->faces.erase(base->faces.begin() + 100, base->faces.begin() + 110);
    for (size_t i = 0; i < base->faces.size(); ++i) std::swap(base->faces[i], base->faces[(i * 104729) % base->faces.size()]);
    for (size_t v = 0; v < base->vertices.size(); ++v) base->colors.push_back(Color(float(v % 7) / 7, 0.5f, float(v % 3) / 3));
    for (int scheme = 0; scheme <= 5; ++scheme) {
        std::unique_ptr<Mesh> one(new Mesh(*base)), many(new Mesh(*base));
        ASSERT_TRUE(subdivWithThreads(one.get(), scheme, 1));
        ASSERT_TRUE(subdivWithThreads(many.get(), scheme, 7));
        ASSERT_TRUE(subdivWithThreads(one.get(), scheme, 1));
        ASSERT_TRUE(subdivWithThreads(many.get(), scheme, 7));
        EXPECT_EQ(one->vertices, many->vertices) << "scheme " << scheme;
        EXPECT_EQ(one->faces, many->faces) << "scheme " << scheme;
        EXPECT_EQ(one->colors, many->colors) << "scheme " << scheme;
    }
}
