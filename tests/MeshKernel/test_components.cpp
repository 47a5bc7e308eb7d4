// Connected components, vertex clusters and mesh concatenation.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <random>

#include "MeshComponents.h"
#include "TestMeshes.h"

using namespace meshkernel;

namespace {

// Appends an edge-connected strip of n consistently oriented triangles at height y.
void add_strip(Mesh* m, int n, float y)
{
    const int base = int(m->vertices.size());
    const int cols = n / 2 + 2;
    for (int i = 0; i < cols; ++i) {
        m->vertices.push_back(point(float(i), y, 0));
        m->vertices.push_back(point(float(i), y + 1, 0));
    }
    for (int k = 0; k < n; ++k) {
        const int i = k / 2;
        const int a = base + 2 * i, b = a + 2, c = a + 1, d = a + 3;
        if (k % 2 == 0)
            m->faces.push_back(Mesh::Face(a, b, c));
        else
            m->faces.push_back(Mesh::Face(b, d, c));
    }
}

// Components of the given sizes (in this face order), far apart, plus one unused vertex.
Mesh* strips(std::initializer_list<int> sizes)
{
    Mesh* m = new Mesh;
    float y = 0;
    for (int n : sizes) {
        add_strip(m, n, y);
        y += 10;
    }
    m->vertices.push_back(point(100, 100, 100));
    return m;
}

std::vector<int> sizes_of(Mesh* m)
{
    std::vector<int> comps, sizes;
    find_comps(m, comps, sizes);
    return sizes;
}

bool uses_all_vertices(const Mesh* m)
{
    std::vector<bool> used(m->vertices.size(), false);
    for (const auto& f : m->faces)
        for (int c = 0; c < 3; ++c) used[size_t(f[c])] = true;
    return std::all_of(used.begin(), used.end(), [](bool b) { return b; });
}

// Component labelling as plainly stated: two faces join when they share a vertex
// (vertex mode) or when one runs a directed edge of the other backwards (edge
// mode); components grow from the lowest unlabelled face and are then stably
// sorted by decreasing size.
void reference_comps(const Mesh* m, bool conn, std::vector<int>& comps, std::vector<int>& sizes)
{
    const size_t nf = m->faces.size();
    std::vector<std::vector<int>> around(m->vertices.size());
    for (size_t f = 0; f < nf; ++f)
        for (int k = 0; k < 3; ++k) around[size_t(m->faces[f][k])].push_back(int(f));
    auto joins = [&](const Mesh::Face& f, const Mesh::Face& g) {
        if (conn) return true;  // found through a shared vertex
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (f[i] == g[(j + 1) % 3] && f[(i + 1) % 3] == g[j]) return true;
        return false;
    };
    std::vector<int> label(nf, -1), count;
    for (size_t s = 0; s < nf; ++s) {
        if (label[s] != -1) continue;
        const int c = int(count.size());
        count.push_back(0);
        std::vector<int> todo = {int(s)};
        label[s] = c;
        while (!todo.empty()) {
            const int f = todo.back();
            todo.pop_back();
            ++count[size_t(c)];
            for (int k = 0; k < 3; ++k)
                for (int g : around[size_t(m->faces[size_t(f)][k])])
                    if (label[size_t(g)] == -1 && joins(m->faces[size_t(f)], m->faces[size_t(g)])) {
                        label[size_t(g)] = c;
                        todo.push_back(g);
                    }
        }
    }
    std::vector<int> order(count.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return count[size_t(a)] > count[size_t(b)]; });
    std::vector<int> rank(count.size());
    sizes.clear();
    for (size_t i = 0; i < order.size(); ++i) {
        rank[size_t(order[i])] = int(i);
        sizes.push_back(count[size_t(order[i])]);
    }
    comps.resize(nf);
    for (size_t f = 0; f < nf; ++f) comps[f] = rank[size_t(label[f])];
}

// Random triangles over nearby vertex numbers, inside blocks of 2 spread vertices
// that share none: many pieces, edges shared by three or more faces, faces of
// either orientation, degenerate faces (a repeated corner, including a backwards
// edge within one face), repeated faces, and unused vertices.
Mesh* random_soup(int nv, int nf, int spread, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> block(0, nv / (2 * spread) - 1), off(0, spread - 1), kind(0, 19);
    Mesh* m = new Mesh;
    for (int i = 0; i < nv; ++i) m->vertices.push_back(point(float(i), 0, 0));
    for (int i = 0; i < nf; ++i) {
        const int b = 2 * spread * block(rng) + off(rng);
        Mesh::Face f(b + off(rng), b + off(rng), b + off(rng));
        const int k = kind(rng);
        if (k == 0) f[2] = f[0];                                           // a -> b -> a
        if (k == 1 && !m->faces.empty()) f = m->faces[size_t(rng() % m->faces.size())];  // repeat
        if (k == 2 && !m->faces.empty()) {                                 // flipped repeat
            const Mesh::Face& g = m->faces[size_t(rng() % m->faces.size())];
            f = Mesh::Face(g[0], g[2], g[1]);
        }
        m->faces.push_back(f);
    }
    return m;
}

}  // namespace

TEST(FindComps, LabelsLargestFirstAndCountsFaces)
{
    Mesh* m = strips({3, 10, 9});
    std::vector<int> comps, sizes;
    find_comps(m, comps, sizes);
    EXPECT_EQ(sizes, (std::vector<int>{10, 9, 3}));
    ASSERT_EQ(comps.size(), 22u);
    EXPECT_EQ(comps[0], 2);   // first strip: 3 faces
    EXPECT_EQ(comps[3], 0);   // second: 10 faces
    EXPECT_EQ(comps[21], 1);  // third: 9 faces
    delete m;
}

TEST(FindComps, EdgeAndVertexModes)
{
    struct Case {
        const char* name;
        std::vector<point> v;
        std::vector<Mesh::Face> f;
        size_t edgeComps, vertexComps;
    } cases[] = {
        {"shared edge, opposite directions", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}}, 1, 1},
        {"shared edge, same direction", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 2, 3}}, 2, 1},
        {"touching at a vertex",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
         {{0, 1, 2}, {0, 3, 4}},
         2,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh* m = testmesh::make(c.v, c.f);
        std::vector<int> comps, sizes;
        find_comps(m, comps, sizes, false);
        EXPECT_EQ(sizes.size(), c.edgeComps);
        find_comps(m, comps, sizes, true);
        EXPECT_EQ(sizes.size(), c.vertexComps);
        delete m;
    }
}

TEST(FindComps, MatchesAPlainReferenceOnRandomSoups)
{
    struct Case {
        int nv, nf, spread;
    } cases[] = {
        {48, 60, 6},          // a few pieces, heavily non-manifold
        {300, 400, 5},        // many small pieces
        {30000, 60000, 12},   // large enough for the parallel labelling
    };
    const int saved = omp_get_max_threads();
    for (const Case& c : cases)
        for (uint32_t seed : {1u, 2u}) {
            Mesh* m = random_soup(c.nv, c.nf, c.spread, seed);
            for (bool conn : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.nf << " faces, seed " << seed << (conn ? ", vertex" : ", edge"));
                std::vector<int> want, wantSizes;
                reference_comps(m, conn, want, wantSizes);
                ASSERT_GT(wantSizes.size(), 2u);
                for (int threads : {1, 4}) {
                    omp_set_num_threads(threads);
                    std::vector<int> comps, sizes;
                    m->adjacentfaces.clear();  // built by find_comps
                    m->invalidate(Mesh::LT_ADJACENTFACES);
                    find_comps(m, comps, sizes, conn);
                    EXPECT_EQ(sizes, wantSizes) << threads << " threads";
                    EXPECT_EQ(comps, want) << threads << " threads";
                    // An existing table listing the same faces in another order.
                    for (auto& list : m->adjacentfaces) std::reverse(list.begin(), list.end());
                    find_comps(m, comps, sizes, conn);
                    EXPECT_EQ(comps, want) << threads << " threads, reordered table";
                }
                omp_set_num_threads(saved);
            }
            // The keep filter removes exactly the faces of the small components.
            std::vector<int> want, wantSizes;
            reference_comps(m, false, want, wantSizes);
            size_t kept = 0;
            for (int comp : want) kept += wantSizes[size_t(comp)] >= wantSizes[0] - 1;
            EXPECT_TRUE(keepLargerCluster(m));
            EXPECT_EQ(m->faces.size(), kept);
            EXPECT_TRUE(uses_all_vertices(m));
            delete m;
        }
}

TEST(FindComps, MeshWithoutFacesLeavesOutputsAlone)
{
    Mesh* m = testmesh::make({{0, 0, 0}, {1, 0, 0}}, {});
    std::vector<int> comps = {7, 7}, sizes = {3};
    find_comps(m, comps, sizes);
    EXPECT_EQ(comps, (std::vector<int>{7, 7}));
    EXPECT_EQ(sizes, (std::vector<int>{3}));
    EXPECT_EQ(countClusters(m), 0);
    EXPECT_FALSE(keepLargerCluster(m));
    EXPECT_FALSE(keepSmallerClusters(m));
    EXPECT_FALSE(keepClusterLargerThan(m, 1));
    EXPECT_FALSE(keepLargerClusters(m, 0));
    EXPECT_FALSE(keepLargerClusters(m, 1));
    EXPECT_EQ(m->vertices.size(), 2u);
    delete m;
}

TEST(FindComps, ReusesAnAdjacencyTableOfTheRightSizeButKeepOpsRebuildIt)
{
    // Two triangles sharing an edge, with a stale vertex-to-face table that hides it.
    Mesh* m = testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}});
    m->adjacentfaces = {{0}, {0}, {0}, {1}};
    std::vector<int> comps, sizes;
    find_comps(m, comps, sizes);
    EXPECT_EQ(sizes.size(), 2u);
    EXPECT_EQ(countClusters(m), 1);
    delete m;
}

TEST(KeepOps, ComponentsOfTenNineAndThree)
{
    struct Case {
        const char* name;
        bool (*op)(Mesh*);
        bool result;
        std::vector<int> remaining;
    } cases[] = {
        {"keepLargerCluster", [](Mesh* m) { return keepLargerCluster(m); }, true, {10, 9}},
        {"keepSmallerClusters", [](Mesh* m) { return keepSmallerClusters(m); }, true, {9, 3}},
        {"keepClusterLargerThan(3)", [](Mesh* m) { return keepClusterLargerThan(m, 3); }, true, {10, 9}},
        {"keepClusterLargerThan(9)", [](Mesh* m) { return keepClusterLargerThan(m, 9); }, true, {10}},
        {"keepLargerClusters(1)", [](Mesh* m) { return keepLargerClusters(m, 1); }, true, {10, 9}},
        {"keepLargerClusters(2)", [](Mesh* m) { return keepLargerClusters(m, 2); }, true, {10, 9}},
        {"keepLargerClusters(3)", [](Mesh* m) { return keepLargerClusters(m, 3); }, false, {10, 9, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh* m = strips({9, 3, 10});
        EXPECT_EQ(c.op(m), c.result);
        EXPECT_EQ(sizes_of(m), c.remaining);
        EXPECT_TRUE(uses_all_vertices(m));
        delete m;
    }
}

TEST(KeepOps, TiesAndSingleComponent)
{
    Mesh* m = strips({5, 5});
    EXPECT_TRUE(keepLargerCluster(m));
    EXPECT_EQ(sizes_of(m), (std::vector<int>{5, 5}));
    EXPECT_TRUE(keepSmallerClusters(m));
    EXPECT_TRUE(m->faces.empty());
    delete m;

    m = strips({6, 5});
    EXPECT_TRUE(keepLargerCluster(m));  // one face smaller than the largest stays
    EXPECT_EQ(sizes_of(m), (std::vector<int>{6, 5}));
    delete m;

    // A single component: nothing changes but the unused vertex.
    bool (*ops[])(Mesh*) = {[](Mesh* m) { return keepLargerCluster(m); },
                            [](Mesh* m) { return keepSmallerClusters(m); },
                            [](Mesh* m) { return keepClusterLargerThan(m, 100); },
                            [](Mesh* m) { return keepLargerClusters(m, 1); }};
    for (auto op : ops) {
        m = strips({4});
        EXPECT_FALSE(op(m));
        EXPECT_EQ(m->faces.size(), 4u);
        EXPECT_TRUE(uses_all_vertices(m));
        delete m;
    }
}

TEST(SelectComps, ExplicitSelections)
{
    Mesh* m = strips({9, 3, 10});
    std::vector<int> comps, sizes;
    find_comps(m, comps, sizes);
    select_comp(m, comps, 2);
    EXPECT_EQ(sizes_of(m), (std::vector<int>{3}));
    EXPECT_TRUE(uses_all_vertices(m));
    delete m;

    struct Case {
        bool big;
        int size, total;
        std::vector<int> remaining;
    } cases[] = {
        {true, 4, 1, {10}},        // only the first component is considered
        {true, 4, 5, {10, 9}},     // 3 is below min_size
        {true, 1, -1, {}},         // negative count removes every face
        {false, 9, 2, {9, 3}},     // last two, from the first with <= 9 faces
        {false, 3, 2, {3}},        // the 9 is too big, start at the 3
        {false, 2, 2, {}},         // none small enough
        {false, 100, 0, {}},       // start past the end
    };
    for (const Case& c : cases) {
        m = strips({9, 3, 10});
        find_comps(m, comps, sizes);
        if (c.big)
            select_big_comps(m, comps, sizes, c.size, c.total);
        else
            select_small_comps(m, comps, sizes, c.size, c.total);
        EXPECT_EQ(sizes_of(m), c.remaining) << (c.big ? "big " : "small ") << c.size << " " << c.total;
        delete m;
    }
}

TEST(ClusterVertices, SingleLinkageStrictlyBelowTolerance)
{
    Mesh* m = testmesh::make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, {});
    std::vector<int> cl, sizes;
    clusterVertices(m, 1.5f, cl, sizes);
    EXPECT_EQ(sizes, (std::vector<int>{5}));
    EXPECT_EQ(cl, (std::vector<int>{0, 0, 0, 0, 0}));
    clusterVertices(m, 1.0f, cl, sizes);
    EXPECT_EQ(sizes, (std::vector<int>(5, 1)));
    std::vector<int> sorted = cl;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4}));
    delete m;

    // Two groups: the later, larger one is cluster 0.
    m = testmesh::make({{0, 0, 0}, {0.1f, 0, 0}, {5, 0, 0}, {5.1f, 0, 0}, {5.2f, 0, 0}}, {});
    clusterVertices(m, 0.5f, cl, sizes);
    EXPECT_EQ(sizes, (std::vector<int>{3, 2}));
    EXPECT_EQ(cl, (std::vector<int>{1, 1, 0, 0, 0}));
    delete m;

    // Every vertex is labelled, even one whose position is not a number.
    m = testmesh::make({{0, 0, 0}, {NAN, 0, 0}, {0.1f, 0, 0}}, {});
    clusterVertices(m, 0.5f, cl, sizes);
    EXPECT_EQ(sizes, (std::vector<int>{2, 1}));
    EXPECT_EQ(cl, (std::vector<int>{0, 1, 0}));
    delete m;

    m = new Mesh;
    clusterVertices(m, 1.0f, cl, sizes);
    EXPECT_TRUE(cl.empty());
    EXPECT_TRUE(sizes.empty());
    delete m;
}

TEST(CatMeshes, AppendsGeometryAndFillsMissingAttributes)
{
    Mesh* dest = testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}});
    dest->need_bbox();
    Mesh* src = testmesh::triangle();
    src->colors.assign(3, Color(0.2f, 0.3f, 0.4f));
    src->confidences.assign(3, 0.5f);
    catMeshes(dest, src, false);
    ASSERT_EQ(dest->vertices.size(), 7u);
    ASSERT_EQ(dest->colors.size(), 7u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dest->colors[size_t(i)], Color(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(dest->colors[4], Color(0.2f, 0.3f, 0.4f));
    EXPECT_EQ(dest->confidences, (std::vector<float>{0, 0, 0, 0, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(dest->faces.back(), Mesh::Face(4, 5, 6));
    EXPECT_TRUE(dest->normals.empty());
    EXPECT_FALSE(dest->bbox.valid);
    // The source is left as it was.
    EXPECT_EQ(src->colors.size(), 3u);

    // Destination has colours and normals, source has neither.
    Mesh* plain = testmesh::triangle();
    dest->need_normals();
    catMeshes(dest, plain, false);
    ASSERT_EQ(dest->colors.size(), 10u);
    EXPECT_EQ(dest->colors[9], Color(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(dest->confidences[9], 0.0f);
    ASSERT_EQ(dest->normals.size(), 10u);
    EXPECT_EQ(dest->normals[9], point(0, 0, 1));
    EXPECT_TRUE(plain->colors.empty());
    delete plain;
    delete src;
    delete dest;
}

TEST(CatMeshes, NormalsFromSourceOnlyAndDeletion)
{
    Mesh* dest = testmesh::triangle();
    Mesh* a = testmesh::make({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 1, 2}});  // faces -z
    a->normals.assign(3, point(0, 0, -1));
    Mesh* b = testmesh::tetrahedron();
    // Null entries and the destination itself are skipped; a and b are deleted (checked by the sanitizer).
    catMeshes(dest, std::vector<Mesh*>{nullptr, a, dest, b}, true);
    ASSERT_EQ(dest->vertices.size(), 10u);
    ASSERT_EQ(dest->normals.size(), 10u);
    EXPECT_EQ(dest->normals[0], point(0, 0, 1));   // computed for the destination
    EXPECT_EQ(dest->normals[3], point(0, 0, -1));  // the source's own
    EXPECT_EQ(dest->faces.size(), 6u);
    EXPECT_EQ(dest->faces[2], Mesh::Face(6, 8, 7));
    delete dest;
}
