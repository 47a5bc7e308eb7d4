// Octree over mesh faces: where vertices and faces land, the ray collection
// against a brute-force scan and the slab test's corner cases, the
// self-intersection marking (against CGAL's exact search), and guarded inputs.
#include <gtest/gtest.h>
#include <omp.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "Octree.h"
#include "TestMeshes.h"
#include "intersectors/ray_mesh_intersectors.h"

using namespace meshkernel;

namespace {

// Nodes of a tree in pre-order with their depth and parent.
struct NodeInfo {
    Octree* node;
    int depth;
    Octree* parent;
};

void collect(Octree* n, int depth, Octree* parent, std::vector<NodeInfo>& out)
{
    out.push_back({n, depth, parent});
    for (Octree* c : n->children)
        if (c) collect(c, depth + 1, n, out);
}

// Nodes on the octant descent path of p, root first.
std::vector<Octree*> pathOf(Octree* root, const point& p)
{
    std::vector<Octree*> path;
    for (Octree* n = root; n; n = n->children[n->getOctantContainingPoint(p)]) path.push_back(n);
    return path;
}

// The nodes storing each face.
std::map<int, std::vector<Octree*>> storage(Octree* root)
{
    std::vector<NodeInfo> all;
    collect(root, 0, nullptr, all);
    std::map<int, std::vector<Octree*>> where;
    for (const NodeInfo& n : all)
        for (int f : n.node->faces) where[f].push_back(n.node);
    return where;
}

// The usual set-up: bounding sphere centre and radius, radius / 30.
Octree* callersTree(Mesh* m)
{
    m->need_bsphere();
    Octree* t = new Octree(m, m->bsphere.center, m->bsphere.r, m->bsphere.r / 30.0f);
    t->build();
    return t;
}

}  // namespace

TEST(Octree, BuildPlacesVerticesAndFacesByTheirCorners)
{
    std::unique_ptr<Mesh> m(testmesh::sphere(1.0f, 24, 12));
    std::unique_ptr<Octree> tree(callersTree(m.get()));
    const float R = m->bsphere.r;

    std::vector<NodeInfo> all;
    collect(tree.get(), 0, nullptr, all);
    for (const NodeInfo& n : all) {
        if (!n.node->isLeaf()) continue;
        // With half size R and minimum R / 30 every vertex path ends at depth 5.
        EXPECT_EQ(n.depth, 5);
        EXPECT_EQ(n.node->halfSize, R / 32);
        EXPECT_LE(n.node->halfSize, n.node->minSize);
    }
    for (const point& v : m->vertices) {
        const std::vector<Octree*> path = pathOf(tree.get(), v);
        ASSERT_EQ(path.size(), 6u);
        const Octree* leaf = path.back();
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(v[k], leaf->boxCenter[k] - leaf->halfSize);
            EXPECT_LE(v[k], leaf->boxCenter[k] + leaf->halfSize);
        }
    }

    // Every corner's descent path holds the face exactly once. A node holding it
    // is a leaf or sees the three corners in three different octants, and every
    // step down to it goes into the octant of a corner at a node where the three
    // octants were not all different.
    std::map<Octree*, std::pair<Octree*, int>> up;  // node -> (parent, octant)
    for (const NodeInfo& n : all)
        for (int k = 0; k < 8; ++k)
            if (n.node->children[k]) up[n.node->children[k]] = {n.node, k};
    const auto where = storage(tree.get());
    for (int f = 0; f < int(m->faces.size()); ++f) {
        SCOPED_TRACE(f);
        ASSERT_TRUE(where.count(f));
        const Mesh::Face& fc = m->faces[size_t(f)];
        const point c[3] = {m->vertices[size_t(fc[0])], m->vertices[size_t(fc[1])], m->vertices[size_t(fc[2])]};
        auto octantsAt = [&](const Octree* n) {
            return std::vector<int>{n->getOctantContainingPoint(c[0]), n->getOctantContainingPoint(c[1]),
                                    n->getOctantContainingPoint(c[2])};
        };
        auto allDifferent = [](const std::vector<int>& o) { return o[0] != o[1] && o[0] != o[2] && o[1] != o[2]; };
        for (int k = 0; k < 3; ++k) {
            int stored = 0;
            for (Octree* n : pathOf(tree.get(), c[k])) stored += int(std::count(n->faces.begin(), n->faces.end(), f));
            EXPECT_EQ(stored, 1);
        }
        for (Octree* n : where.at(f)) {
            EXPECT_TRUE(n->isLeaf() || allDifferent(octantsAt(n)));
            for (Octree* below = n; up.count(below); below = up[below].first) {
                const auto [above, k] = up[below];
                const std::vector<int> o = octantsAt(above);
                EXPECT_FALSE(allDifferent(o));
                EXPECT_TRUE(k == o[0] || k == o[1] || k == o[2]);
            }
        }
    }
}

TEST(Octree, OctantsAndHandPlacedFaces)
{
    // Octant numbering; a coordinate on the centre plane belongs to the upper half.
    const Octree probe(nullptr, point(1, 2, 3), 1.0f, 0.1f);
    const struct {
        point p;
        int octant;
    } octants[] = {{{0, 1, 2}, 0}, {{0, 1, 3}, 1}, {{0, 2, 2}, 2}, {{1, 1, 2}, 4}, {{1, 2, 3}, 7}, {{2, 1, 3.5f}, 5}};
    for (const auto& c : octants) EXPECT_EQ(probe.getOctantContainingPoint(c.p), c.octant);

    // Root centre 0, half size 1, minimum 1/30: leaves at depth 5, edge 1/16.
    std::unique_ptr<Mesh> m(testmesh::make(
        {
            {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {-0.1f, 0.5f, 0.5f},       // 0-2: octants 1, 5, 3
            {-0.51f, 0.51f, 0.51f}, {-0.52f, 0.51f, 0.51f}, {-0.51f, 0.52f, 0.51f},  // 3-5: one depth-5 cube
            {0.7f, 0.7f, 0.7f}, {0.71f, 0.7f, 0.7f}, {-0.3f, -0.3f, -0.3f},        // 6-8: octants 7, 7, 0
        },
        {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}));
    Octree tree(m.get(), point(0, 0, 0), 1.0f, 1.0f / 30.0f);
    tree.build();
    const auto where = storage(&tree);

    // Three different root octants: kept at the root only.
    ASSERT_EQ(where.at(0).size(), 1u);
    EXPECT_EQ(where.at(0)[0], &tree);
    // All corners in one depth-5 cube: kept at that leaf only.
    ASSERT_EQ(where.at(1).size(), 1u);
    EXPECT_EQ(pathOf(&tree, m->vertices[3]).size(), 6u);
    EXPECT_EQ(where.at(1)[0], pathOf(&tree, m->vertices[3]).back());
    // Two corners in octant 7, one in octant 0: split into both subtrees, down
    // to the leaves of the corners.
    EXPECT_EQ(std::set<Octree*>(where.at(2).begin(), where.at(2).end()),
              (std::set<Octree*>{pathOf(&tree, m->vertices[6]).back(), pathOf(&tree, m->vertices[8]).back()}));
    EXPECT_EQ(where.at(2).size(), 2u);

    // A vertex at the centre goes to the upper octant.
    std::unique_ptr<Mesh> centre(testmesh::make({{0, 0, 0}}, {}));
    Octree ct(centre.get(), point(0, 0, 0), 1.0f, 1.0f / 30.0f);
    ct.build();
    for (int k = 0; k < 8; ++k) EXPECT_EQ(ct.children[k] != nullptr, k == 7) << k;

    // getFacesInsideBox gives the terminal node's list; a point off every vertex
    // path gives nothing.
    std::vector<int> inside = {42};
    tree.getFacesInsideBox(m->vertices[3], inside);
    EXPECT_EQ(inside, (std::vector<int>{42, 1}));
    std::vector<int> none;
    tree.getFacesInsideBox(point(-0.9f, 0.9f, -0.9f), none);
    EXPECT_TRUE(none.empty());
}

TEST(Octree, SlabTestCornerCases)
{
    const Octree cube(nullptr, point(0, 0, 0), 1.0f, 0.5f);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        point o, d;
        float t0, t1;
        bool hit;
    } cases[] = {
        {"straight through", {-5, 0, 0}, {1, 0, 0}, 0, inf, true},
        {"diagonal", {-5, -5, -5}, {1, 1, 1}, 0, inf, true},
        {"zero component, origin inside that slab", {-5, 0.5f, 0}, {1, 0, 0}, 0, inf, true},
        {"zero component, origin outside that slab", {-5, 2, 0}, {1, 0, 0}, 0, inf, false},
        {"negative zero component", {-5, 0.5f, 0.5f}, {1, -0.0f, 0}, 0, inf, true},
        {"negative zero, origin outside", {-5, 1.5f, 0.5f}, {1, -0.0f, 0}, 0, inf, false},
        {"origin inside the cube", {0.2f, 0.3f, 0.4f}, {0, 0, 1}, 0, inf, true},
        {"cube behind the origin", {5, 0, 0}, {1, 0, 0}, 0, inf, false},
        {"far side exactly at the origin (tmax = 0)", {1, 0, 0}, {1, 0, 0}, 0, inf, false},
        {"range ends before the cube", {-5, 0, 0}, {1, 0, 0}, 0, 3.9f, false},
        {"range reaches into the cube", {-5, 0, 0}, {1, 0, 0}, 0, 4.5f, true},
        {"passes beside", {-5, 1.5f, 0}, {1, 0.01f, 0}, 0, inf, false},
        {"undefined direction", {-5, 0, 0}, {nan, 0, 0}, 0, inf, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cube.intersect(Ray(c.o, c.d), c.t0, c.t1), c.hit);
    }
    const Ray r(point(0, 0, 0), point(2, -0.0f, -4));
    EXPECT_EQ(r.sign[0], 0);
    EXPECT_EQ(r.sign[1], 1);
    EXPECT_EQ(r.sign[2], 1);
    EXPECT_EQ(r.invDirection[0], 0.5f);
    EXPECT_EQ(r.invDirection[1], -inf);
}

TEST(Octree, RayCollectionListsCrossedCubesInPreOrder)
{
    std::unique_ptr<Mesh> m(testmesh::sphere(2.0f, 40, 20));
    std::unique_ptr<Octree> tree(callersTree(m.get()));
    std::vector<NodeInfo> all;
    collect(tree.get(), 0, nullptr, all);
    std::map<Octree*, Octree*> parent;
    for (const NodeInfo& n : all) parent[n.node] = n.parent;

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-3.0f, 3.0f);
    std::vector<std::vector<Octree*>> serial(200);
    std::vector<std::pair<point, point>> rays(serial.size());
    for (size_t i = 0; i < rays.size(); ++i) {
        // Mix of rays from outside towards the sphere, from inside, and random.
        const point o(u(rng), u(rng), u(rng));
        const point target = (i % 3 == 0) ? point(0, 0, 0) : point(u(rng), u(rng), u(rng)) * 0.5f;
        rays[i] = {o, (i % 3 == 2) ? point(u(rng), u(rng), u(rng)) : target - o};
    }
    for (size_t i = 0; i < rays.size(); ++i) {
        SCOPED_TRACE(i);
        const point o = rays[i].first, d = rays[i].second;
        std::vector<Octree*> nodes = {nullptr};  // the output list is appended to, not cleared
        tree->rayIntersect(o, d, nodes);
        ASSERT_FALSE(nodes.empty());
        EXPECT_EQ(nodes[0], nullptr);
        nodes.erase(nodes.begin());
        serial[i] = nodes;

        std::set<int> candidates;
        std::map<Octree*, size_t> position;
        for (size_t k = 0; k < nodes.size(); ++k) {
            EXPECT_GT(nodes[k]->getNumberOfFaces(), 0);
            EXPECT_TRUE(position.emplace(nodes[k], k).second) << "node listed twice";
            candidates.insert(nodes[k]->faces.begin(), nodes[k]->faces.end());
        }
        // A listed node comes after every listed ancestor.
        for (size_t k = 0; k < nodes.size(); ++k)
            for (Octree* a = parent[nodes[k]]; a; a = parent[a])
                if (position.count(a)) {
                    EXPECT_LT(position[a], k);
                }
        // Every node with faces whose cube the ray clearly crosses is listed, and
        // none it clearly misses (independent slab test in double).
        for (const NodeInfo& n : all) {
            if (n.node->faces.empty()) continue;
            double tmin = 0.0, tmax = std::numeric_limits<double>::infinity();
            for (int k = 0; k < 3; ++k) {
                const double lo = double(n.node->boxCenter[k]) - n.node->halfSize;
                const double hi = double(n.node->boxCenter[k]) + n.node->halfSize;
                const double t1 = (lo - o[k]) / d[k], t2 = (hi - o[k]) / d[k];
                tmin = std::max(tmin, std::min(t1, t2));
                tmax = std::min(tmax, std::max(t1, t2));
            }
            const double margin = 1e-4 * n.node->halfSize / len(d);
            if (tmax - tmin > margin) {
                EXPECT_TRUE(position.count(n.node)) << "crossed cube not listed";
            } else if (tmin - tmax > margin) {
                EXPECT_FALSE(position.count(n.node)) << "missed cube listed";
            }
        }
        // A face hit inside the cube of a node that holds it is a candidate.
        for (const NodeInfo& n : all)
            for (const int f : n.node->faces) {
                const Mesh::Face& fc = m->faces[size_t(f)];
                double t, uu, vv;
                if (!rayTriangleIntersect(o, d, m->vertices[size_t(fc[0])], m->vertices[size_t(fc[1])],
                                          m->vertices[size_t(fc[2])], t, uu, vv) ||
                    t <= 1e-6)
                    continue;
                const point x = o + d * float(t);
                bool inside = true;
                for (int k = 0; k < 3; ++k)
                    inside = inside && std::fabs(x[k] - n.node->boxCenter[k]) < 0.999f * n.node->halfSize;
                if (inside) {
                    EXPECT_TRUE(candidates.count(f)) << "face " << f << " hit at t " << t;
                }
            }
    }

    // Concurrent queries give the same lists.
    std::vector<std::vector<Octree*>> parallel(rays.size());
#pragma omp parallel for schedule(dynamic)
    for (int i = 0; i < int(rays.size()); ++i) tree->rayIntersect(rays[size_t(i)].first, rays[size_t(i)].second, parallel[size_t(i)]);
    EXPECT_EQ(parallel, serial);
}

TEST(Octree, DegenerateSetUpsAndGuardedInput)
{
    // Without faces nothing is stored, found or marked.
    std::unique_ptr<Mesh> cloud(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 1}}, {}));
    std::unique_ptr<Octree> t1(callersTree(cloud.get()));
    std::vector<NodeInfo> all;
    collect(t1.get(), 0, nullptr, all);
    for (const NodeInfo& n : all) EXPECT_TRUE(n.node->faces.empty());
    std::vector<Octree*> hits;
    t1->rayIntersect(point(-5, 0.1f, 0.1f), point(1, 0, 0), hits);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(t1->checkSelfIntersections(), 0);
    EXPECT_FALSE(t1->testSelfIntersections());

    // A root not larger than the minimum stays terminal and holds every face, in
    // order; faces naming missing vertices are left out.
    std::unique_ptr<Mesh> m(testmesh::cube());
    m->faces.push_back(Mesh::Face(0, 1, 99));
    m->faces.push_back(Mesh::Face(-1, 1, 2));
    Octree flat(m.get(), point(0.5f, 0.5f, 0.5f), 1.0f, 1.0f);
    flat.build();
    EXPECT_TRUE(flat.isLeaf());
    ASSERT_EQ(flat.getNumberOfFaces(), 12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(flat.getFaceIndex(i), i);
    EXPECT_EQ(flat.getFaceIndex(-1), -1);
    EXPECT_EQ(flat.getFaceIndex(12), -1);
    EXPECT_EQ(flat.checkSelfIntersections(), 0);  // every pair of the closed cube, none crossing

    // A negative minimum, an infinite or undefined size, an undefined vertex and a
    // null mesh end instead of descending forever or crashing.
    std::unique_ptr<Mesh> odd(testmesh::make({{0.1f, 0.2f, 0.3f}, {std::nanf(""), 0, 0}, {0.4f, 0.1f, 0.2f}},
                                             {{0, 1, 2}, {0, 2, 0}}));
    for (const float half : {1.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        Octree t(odd.get(), point(0, 0, 0), half, -1.0f);
        t.build();
        std::vector<Octree*> nodes;
        t.rayIntersect(point(0.1f, 0.2f, -1), point(0, 0, 1), nodes);
        t.checkSelfIntersections();
    }
    Octree noMesh(nullptr, point(0, 0, 0), 1.0f, 0.1f);
    noMesh.build();
    noMesh.insert(0);
    noMesh.insertface(0);
    EXPECT_EQ(noMesh.checkSelfIntersections(), 0);
    EXPECT_FALSE(noMesh.testSelfIntersections());
}

TEST(Octree, SelfIntersectionsMarkCrossingFacesOnce)
{
    // Face 0 lies in z = 0.01; faces 1 and 2 stand across it; face 3 is far away.
    // The corners of faces 0-2 sit in distinct root octants, so those faces are
    // kept at the root and every pair of them is tried.
    std::unique_ptr<Mesh> m(testmesh::make(
        {
            {-1, -1, 0.01f}, {1, -1, 0.01f}, {0.01f, 1, 0.01f},          // 0: flat
            {0.02f, 0.02f, -1}, {0.03f, 0.5f, 1}, {0.04f, -0.5f, 1},     // 1: crosses 0
            {-0.5f, 0.03f, -1}, {0.5f, 0.05f, 1}, {-0.4f, 0.06f, 1.2f},  // 2: crosses 0
            {1.5f, 1.5f, -1.5f}, {1.9f, 1.5f, -1.5f}, {1.5f, 1.9f, -1.9f},  // 3: far, kept deeper
        },
        {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}}));
    Octree tree(m.get(), point(0, 0, 0), 2.0f, 2.0f / 30.0f);
    tree.build();
    ASSERT_EQ(tree.getNumberOfFaces(), 3);

    m->selectionFaces = {false, false, false, true, true, true};  // earlier selection, lost
    EXPECT_EQ(tree.checkSelfIntersections(), 3);
    EXPECT_EQ(m->selectionFaces, (std::vector<bool>{true, true, true, false}));

    m->selectionFaces = {false, false, false, true};
    EXPECT_TRUE(tree.testSelfIntersections());
    EXPECT_EQ(m->selectionFaces, (std::vector<bool>{false, false, false, true}));  // untouched

    // A closed sphere does not cut itself.
    std::unique_ptr<Mesh> s(testmesh::sphere(1.0f, 32, 16));
    std::unique_ptr<Octree> st(callersTree(s.get()));
    EXPECT_EQ(st->checkSelfIntersections(), 0);
    EXPECT_FALSE(st->testSelfIntersections());
    EXPECT_EQ(s->selectionFaces.size(), s->faces.size());
}

// Marking decides each pair exactly, as CGAL's self-intersection search does:
// two closed surfaces a hair apart (well inside the tolerance the octree
// passes) are clean; moved across each other, every marked face is one that
// CGAL finds crossing another.
TEST(Octree, SelfIntersectionMarksAgreeWithExactSearch)
{
    auto twoSpheres = [](float gap, point shift) {
        std::unique_ptr<Mesh> inner(testmesh::sphere(1.0f, 64, 32));
        Mesh* m = testmesh::sphere(1.0f, 64, 32);
        const int base = int(m->vertices.size());
        for (const point& p : inner->vertices) m->vertices.push_back((1.0f + gap) * p + shift);
        for (const Mesh::Face& f : inner->faces) m->faces.emplace_back(f[0] + base, f[1] + base, f[2] + base);
        return m;
    };
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    using SurfaceMesh = CGAL::Surface_mesh<K::Point_3>;
    auto exactlyCrossing = [](const Mesh* m) {
        std::vector<K::Point_3> points;
        std::vector<std::vector<size_t>> polygons;
        for (const point& p : m->vertices) points.emplace_back(p[0], p[1], p[2]);
        for (const Mesh::Face& f : m->faces) polygons.push_back({size_t(f[0]), size_t(f[1]), size_t(f[2])});
        SurfaceMesh sm;
        CGAL::Polygon_mesh_processing::polygon_soup_to_polygon_mesh(points, polygons, sm);
        std::vector<std::pair<SurfaceMesh::Face_index, SurfaceMesh::Face_index>> pairs;
        CGAL::Polygon_mesh_processing::self_intersections(sm, std::back_inserter(pairs));
        std::set<int> faces;
        for (const auto& [f, g] : pairs) {
            faces.insert(int(f));
            faces.insert(int(g));
        }
        return faces;
    };

    std::unique_ptr<Mesh> apart(twoSpheres(2e-5f, point(0, 0, 0)));
    ASSERT_LT(2e-5f, 0.001f * apart->feature_size());
    EXPECT_TRUE(exactlyCrossing(apart.get()).empty());
    std::unique_ptr<Octree> t1(callersTree(apart.get()));
    EXPECT_EQ(t1->checkSelfIntersections(), 0);
    EXPECT_FALSE(t1->testSelfIntersections());

    std::unique_ptr<Mesh> crossing(twoSpheres(0.0f, point(0.3f, 0.2f, 0.1f)));
    const std::set<int> exact = exactlyCrossing(crossing.get());
    std::unique_ptr<Octree> t2(callersTree(crossing.get()));
    const int marked = t2->checkSelfIntersections();
    EXPECT_GT(marked, int(exact.size()) / 2);
    for (size_t f = 0; f < crossing->faces.size(); ++f)
        if (crossing->selectionFaces[f]) EXPECT_EQ(exact.count(int(f)), 1u) << f;
}

namespace {

// The marking pass pair by pair, as its order defines it: nodes a parent before
// its children, every face a of a node's list against every face b of it (a
// itself included), a face already marked skipped on either side.
void markPairByPair(const Octree* node, Mesh* m, float tolerance)
{
    std::vector<bool>& sel = m->selectionFaces;
    const std::vector<point>& v = m->vertices;
    for (const int a : node->faces) {
        if (sel[size_t(a)]) continue;
        const Mesh::Face& fa = m->faces[size_t(a)];
        const point &A0 = v[size_t(fa[0])], &A1 = v[size_t(fa[1])], &A2 = v[size_t(fa[2])];
        point lo, hi;
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(A0[k], std::min(A1[k], A2[k]));
            hi[k] = std::max(A0[k], std::max(A1[k], A2[k]));
        }
        for (const int b : node->faces) {
            if (sel[size_t(b)]) continue;
            const Mesh::Face& fb = m->faces[size_t(b)];
            const point &B0 = v[size_t(fb[0])], &B1 = v[size_t(fb[1])], &B2 = v[size_t(fb[2])];
            bool apart = false;
            for (int k = 0; k < 3; ++k)
                apart = apart || (B0[k] > hi[k] && B1[k] > hi[k] && B2[k] > hi[k]) ||
                        (B0[k] < lo[k] && B1[k] < lo[k] && B2[k] < lo[k]);
            if (apart) continue;
            if (faceFaceIntersect(fa[0], fa[1], fa[2], fb[0], fb[1], fb[2], A0, A1, A2, m->trinorm(a), B0, B1, B2,
                                  tolerance))
                sel[size_t(a)] = sel[size_t(b)] = true;
        }
    }
    for (const Octree* c : node->children)
        if (c) markPairByPair(c, m, tolerance);
}

}  // namespace

TEST(Octree, SelfIntersectionMarksFollowThePairOrderWhateverTheThreadCount)
{
    // A heap of small random triangles, crossing one another in chains (so which
    // faces get marked depends on the order), some sharing corners, a few
    // standing across the root's centre planes, one with an undefined corner.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> at(-1.0f, 1.0f), step(-0.08f, 0.08f);
    std::unique_ptr<Mesh> m(new Mesh);
    for (int f = 0; f < 4000; ++f) {
        const point c(at(rng), at(rng), at(rng));
        const int base = int(m->vertices.size());
        for (int k = 0; k < 3; ++k) m->vertices.push_back(c + point(step(rng), step(rng), step(rng)));
        const int first = (f % 5 == 0 && base > 0) ? base - 1 : base;  // every fifth shares a corner
        m->faces.emplace_back(first, base + 1, base + 2);
    }
    for (int f = 0; f < 20; ++f) {
        const int base = int(m->vertices.size());
        m->vertices.push_back(point(-0.3f, at(rng) * 0.2f, at(rng) * 0.2f));
        m->vertices.push_back(point(0.3f, -0.3f, at(rng) * 0.2f));
        m->vertices.push_back(point(0.1f * at(rng), 0.3f, -0.3f));
        m->faces.emplace_back(base, base + 1, base + 2);
    }
    m->vertices.push_back(point(std::nanf(""), 0.0f, 0.0f));
    m->faces.emplace_back(0, 1, int(m->vertices.size()) - 1);
    std::unique_ptr<Octree> tree(callersTree(m.get()));

    m->need_selectionFaces();
    const float tolerance = 1e-4f;
    markPairByPair(tree.get(), m.get(), tolerance);
    const std::vector<bool> expected = m->selectionFaces;
    const long marked = std::count(expected.begin(), expected.end(), true);
    ASSERT_GT(marked, 100);
    ASSERT_LT(marked, long(m->faces.size()) - 100);

    const int threads = omp_get_max_threads();
    for (const int n : {1, 3, 8}) {
        SCOPED_TRACE(n);
        omp_set_num_threads(n);
        m->selectionFaces.assign(m->faces.size(), false);
        tree->selfIntersectionsTestCore(tolerance);
        EXPECT_EQ(m->selectionFaces, expected);
        EXPECT_TRUE(tree->selfIntersectionsTestOnly(tolerance));
    }
    omp_set_num_threads(threads);
}
