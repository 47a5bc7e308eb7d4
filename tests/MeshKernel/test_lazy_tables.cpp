// Lazily built tables asked for by many threads at once: every thread of a parallel
// loop may be the first to need a table; all must see the same finished table, equal
// to the one a single thread builds.
#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <memory>

#include "TestMeshes.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

// Open surface: a UV sphere with a cap of faces removed, so that it has both
// boundary and interior vertices.
std::unique_ptr<Mesh> openSphere()
{
    std::unique_ptr<Mesh> m(testmesh::sphere(4.0f, 64, 40));
    m->faces.resize(m->faces.size() - 64 * 3);
    return m;
}

struct Reference {
    std::vector<std::vector<int>> neighbors, adjacentfaces;
    std::vector<Mesh::Face> across;
    std::vector<char> bdy;
    meshkernel::Box<3, float> bbox;
    Mesh::BSphere bsphere;
};

Reference serialReference()
{
    auto m = openSphere();
    Reference r;
    m->need_neighbors();
    m->need_adjacentfaces();
    m->need_across_edge();
    m->need_bbox();
    m->need_bsphere();
    for (int v = 0; v < int(m->vertices.size()); ++v) r.bdy.push_back(m->is_bdy(v));
    r.neighbors = m->neighbors;
    r.adjacentfaces = m->adjacentfaces;
    r.across = m->across_edge;
    r.bbox = m->bbox;
    r.bsphere = m->bsphere;
    return r;
}

constexpr int kThreads = 8;

}  // namespace

TEST(LazyTables, ParallelIsBdyOnFreshMeshEqualsSerial)
{
    const Reference ref = serialReference();
    size_t nBdy = 0;
    for (char b : ref.bdy) nBdy += b;
    ASSERT_GT(nBdy, 0u);
    ASSERT_LT(nBdy, ref.bdy.size());

    for (int round = 0; round < 20; ++round) {
        auto m = openSphere();  // no table built yet
        const int nv = int(m->vertices.size());
        std::vector<char> bdy(nv, 2);
#pragma omp parallel for schedule(static, 1) num_threads(kThreads)
        for (int v = 0; v < nv; ++v) bdy[v] = m->is_bdy(v);
        ASSERT_EQ(bdy, ref.bdy) << "round " << round;
        EXPECT_EQ(m->neighbors, ref.neighbors);
        EXPECT_EQ(m->adjacentfaces, ref.adjacentfaces);
    }
}

TEST(LazyTables, EveryBuilderAskedByAllThreadsAtOnce)
{
    const Reference ref = serialReference();
    for (int round = 0; round < 20; ++round) {
        auto m = openSphere();
        std::atomic<int> bad{0};
        std::atomic<int> arrived{0};
#pragma omp parallel num_threads(kThreads)
        {
            // Line the threads up so that they ask for the tables together.
            arrived.fetch_add(1);
            while (arrived.load() < omp_get_num_threads()) {
            }
            const int t = omp_get_thread_num();
            // Threads ask in different orders; across_edge builds adjacentfaces inside.
            if (t % 2) {
                m->need_across_edge();
                m->need_neighbors();
            } else {
                m->need_neighbors();
                m->need_adjacentfaces();
                m->need_across_edge();
            }
            m->need_bbox();
            m->need_bsphere();
            // What each thread reads right after its own call is finished.
            if (m->across_edge.size() != ref.across.size() || m->neighbors.size() != ref.neighbors.size() ||
                !m->bbox.valid || !m->bsphere.valid)
                bad.fetch_add(1);
            const int nf = int(m->faces.size());
            for (int f = t; f < nf; f += kThreads)
                if (m->dihedral(f, 0) < 0.0f) bad.fetch_add(1);
        }
        EXPECT_EQ(bad.load(), 0);
        EXPECT_EQ(m->neighbors, ref.neighbors);
        EXPECT_EQ(m->adjacentfaces, ref.adjacentfaces);
        EXPECT_EQ(m->across_edge, ref.across);
        EXPECT_EQ(m->bbox.min, ref.bbox.min);
        EXPECT_EQ(m->bbox.max, ref.bbox.max);
        EXPECT_EQ(m->bsphere.center, ref.bsphere.center);
        EXPECT_EQ(m->bsphere.r, ref.bsphere.r);
    }
}

TEST(LazyTables, RebuiltInParallelAfterBeingDropped)
{
    const Reference ref = serialReference();
    auto m = openSphere();
    for (int round = 0; round < 10; ++round) {
        // Drop the tables the way the scene object does, then read them from a
        // parallel loop again.
        m->removeAdditionalTopologicalData();
        m->removeAdditionalData();
        m->bbox.valid = false;
        const int nv = int(m->vertices.size());
        std::vector<char> bdy(nv, 2);
        std::atomic<int> badBox{0};
#pragma omp parallel for schedule(dynamic, 7) num_threads(kThreads)
        for (int v = 0; v < nv; ++v) {
            bdy[v] = m->is_bdy(v);
            m->need_bbox();
            if (!m->bbox.contains(m->vertices[v])) badBox.fetch_add(1);
        }
        EXPECT_EQ(bdy, ref.bdy);
        EXPECT_EQ(badBox.load(), 0);
        EXPECT_EQ(m->neighbors, ref.neighbors);
    }
    // clear() forgets everything; tables of the new geometry are built afresh.
    m->clear();
    std::unique_ptr<Mesh> tet(testmesh::tetrahedron());
    m->vertices = tet->vertices;
    m->faces = tet->faces;
    std::atomic<int> boundary{0};
#pragma omp parallel for num_threads(kThreads)
    for (int i = 0; i < 4000; ++i)
        if (m->is_bdy(i % 4)) boundary.fetch_add(1);
    EXPECT_EQ(boundary.load(), 0);
    EXPECT_TRUE(m->isClosed());
}

TEST(LazyTables, ParallelQueriesOnFacelessMesh)
{
    std::unique_ptr<Mesh> m(testmesh::make(std::vector<point>(1000, point(1, 2, 3)), {}));
    std::atomic<int> boundary{0};
#pragma omp parallel for num_threads(kThreads)
    for (int v = 0; v < 1000; ++v)
        if (m->is_bdy(v)) boundary.fetch_add(1);
    EXPECT_EQ(boundary.load(), 0);
    EXPECT_TRUE(m->neighbors.empty());
    EXPECT_TRUE(m->adjacentfaces.empty());
}
