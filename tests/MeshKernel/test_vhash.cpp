// Vertex hash grid and cell clustering.
#include <gtest/gtest.h>

#include "TestMeshes.h"
#include "VHashTable.h"

using namespace meshkernel;

TEST(VHashTable, CellsAndSlots)
{
    VHashTable t(4, 1.0f);
    EXPECT_EQ(t.entries.size(), 8u);
    EXPECT_EQ(t.cells.size(), 8u);
    EXPECT_EQ(t.cell(point(-0.2f, 0, 0)), (Vec<3, int32_t>(-1, 0, 0)));
    EXPECT_EQ(t.cell(point(0.99f, 1.01f, 2.5f)), (Vec<3, int32_t>(0, 1, 2)));

    // A new cell's value is empty until the caller fills it; the same cell finds it again.
    uint64_t& a = t[point(0.2f, 0.2f, 0.2f)];
    EXPECT_EQ(a, VHashTable::EMPTY);
    a = 0;
    EXPECT_EQ(t[point(0.9f, 0.9f, 0.9f)], 0u);
    // Neighbouring cells, including the negative one, are separate.
    uint64_t& b = t[point(1.01f, 0, 0)];
    EXPECT_EQ(b, VHashTable::EMPTY);
    b = 1;
    uint64_t& c = t[point(-0.2f, 0, 0)];
    EXPECT_EQ(c, VHashTable::EMPTY);
    c = 2;
    EXPECT_EQ(t[point(0.99f, 0, 0)], 0u);
    EXPECT_EQ(t[point(-0.01f, 0.5f, 0.5f)], 2u);
}

TEST(VHashTable, CollidingCellsGetTheirOwnSlots)
{
    // Two slots: cells (0,0,0) and (2,0,0) both hash to slot 0 (hash values 0 and
    // 200000014); the second probes on to slot 1.
    VHashTable t(1, 1.0f);
    const point pts[] = {{0.5f, 0.5f, 0.5f}, {2.5f, 0.5f, 0.5f}};
    for (int i = 0; i < 2; ++i) {
        const uint64_t s = t.lookup(pts[i]);
        EXPECT_EQ(s, uint64_t(i));
        t.entries[size_t(s)] = uint64_t(i);
    }
    EXPECT_EQ(t.cells[1], (Vec<3, int32_t>(2, 0, 0)));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(t[pts[i]], uint64_t(i));

    // More cells than the table was sized for: it grows instead of probing forever,
    // and every cell keeps its value.
    for (int i = 2; i < 40; ++i) t[point(float(i) + 0.5f, 0.5f, 0.5f)] = uint64_t(i);
    EXPECT_EQ(t[point(0.5f, 0.5f, 0.5f)], 0u);
    for (int i = 2; i < 40; ++i) EXPECT_EQ(t[point(float(i) + 0.5f, 0.5f, 0.5f)], uint64_t(i));

    VHashTable empty(0, 1.0f);
    EXPECT_EQ(empty[point(1, 2, 3)], VHashTable::EMPTY);
}

TEST(ClusterPointsOnGrid, MergesPointsOfOneCell)
{
    Mesh src;
    src.vertices = {{0.2f, 0.2f, 0.2f}, {0.99f, 0, 0}, {0.9f, 0.9f, 0.9f}, {1.01f, 0, 0}, {-0.2f, 0, 0},
                    {0.2f, 5.2f, 0}, {0.8f, 5.8f, 0}};
    src.normals = {{0, 0, 1}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}};
    Mesh dst;
    clusterPointsOnGrid(&src, &dst, 1.0f);
    ASSERT_EQ(dst.vertices.size(), 4u);
    EXPECT_EQ(src.flags, (std::vector<unsigned>{0, 0, 0, 1, 2, 3, 3}));
    EXPECT_EQ(dst.flags, (std::vector<unsigned>{3, 1, 1, 2}));
    EXPECT_NEAR(dst.vertices[0][0], (0.2f + 0.99f + 0.9f) / 3, 1e-6f);
    EXPECT_EQ(dst.vertices[1], point(1.01f, 0, 0));
    EXPECT_EQ(dst.vertices[2], point(-0.2f, 0, 0));
    // Normals are normalised sums; opposite normals cancel to (1, 0, 0).
    EXPECT_NEAR(dst.normals[0][1], 1 / std::sqrt(5.0f), 1e-6f);
    EXPECT_EQ(dst.normals[3], point(1, 0, 0));
    EXPECT_TRUE(dst.faces.empty());
}

TEST(ClusterPointsOnGrid, TwoPointsMergeAtTheirMean)
{
    Mesh src;
    src.vertices = {{0.2f, 0.2f, 0.2f}, {0.9f, 0.9f, 0.9f}};
    src.normals = {{0, 0, 1}, {0, 0, 1}};
    Mesh dst;
    clusterPointsOnGrid(&src, &dst, 1.0f);
    ASSERT_EQ(dst.vertices.size(), 1u);
    EXPECT_NEAR(dst.vertices[0][0], 0.55f, 1e-6f);
    EXPECT_NEAR(dst.vertices[0][2], 0.55f, 1e-6f);
    EXPECT_EQ(dst.flags, (std::vector<unsigned>{2}));

    // A source without normals still clusters; its normals count as missing.
    src.normals.clear();
    Mesh dst2;
    clusterPointsOnGrid(&src, &dst2, 1.0f);
    ASSERT_EQ(dst2.normals.size(), 1u);
    EXPECT_EQ(dst2.normals[0], point(1, 0, 0));
}

TEST(ClusterVerticesOnGrid, DropsCollapsedFaces)
{
    Mesh src;
    src.vertices = {{0.1f, 0.1f, 0}, {0.2f, 0.1f, 0}, {0.1f, 0.2f, 0},  // one cell
                    {1.5f, 0.5f, 0}, {0.5f, 1.5f, 0}, {1.5f, 1.5f, 0}};
    src.faces = {{0, 1, 2}, {0, 1, 3}, {0, 3, 4}, {3, 5, 4}, {0, 3, 4}};
    Mesh dst;
    clusterVerticesOnGrid(&src, &dst, 1.0f);
    EXPECT_EQ(dst.vertices.size(), 4u);
    EXPECT_EQ(src.flags, (std::vector<unsigned>{0, 0, 0, 1, 2, 3}));
    EXPECT_EQ(dst.flags, (std::vector<unsigned>{3, 1, 1, 1}));
    // One cell and two cells: dropped. Three cells: kept, duplicates too.
    EXPECT_EQ(dst.faces, (std::vector<Mesh::Face>{{0, 1, 2}, {1, 3, 2}, {0, 1, 2}}));
    EXPECT_TRUE(dst.normals.empty());

    Mesh none, out;
    clusterVerticesOnGrid(&none, &out, 1.0f);
    EXPECT_TRUE(out.vertices.empty());
    EXPECT_TRUE(out.faces.empty());
}
