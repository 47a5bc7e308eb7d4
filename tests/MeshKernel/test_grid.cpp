#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "Grid.h"

using namespace meshkernel;

namespace {

int cellOf(int ix, int iy, int iz) { return ix * 256 + iy * 16 + iz; }

std::set<int> markedCells(const Grid& g)
{
    std::set<int> s;
    for (int i = 0; i < int(g.cells.size()); ++i) {
        EXPECT_TRUE(g.cells[size_t(i)] == 0 || g.cells[size_t(i)] == 1);
        if (g.cells[size_t(i)])
            s.insert(i);
    }
    return s;
}

} // namespace

TEST(Grid, EmptyAndDegenerateSets)
{
    Grid empty({});
    EXPECT_EQ(empty.cells.size(), 4096u);
    EXPECT_TRUE(markedCells(empty).empty());
    for (float f : {empty.minx, empty.maxx, empty.miny, empty.maxy, empty.minz, empty.maxz, empty.scale})
        EXPECT_EQ(f, 0.0f);

    // One point, or several equal ones: no extent, infinite scale, 0 * inf is not a
    // number, so the only marked cell is (0, 0, 0) and the box has zero size.
    for (size_t n : {1u, 5u}) {
        SCOPED_TRACE(n);
        Grid g(std::vector<point>(n, point(3.5f, -2.0f, 7.0f)));
        EXPECT_TRUE(std::isinf(g.scale));
        EXPECT_EQ(g.minx, 3.5f);
        EXPECT_EQ(g.maxx, 3.5f);
        EXPECT_EQ(g.miny, -2.0f);
        EXPECT_EQ(g.maxz, 7.0f);
        EXPECT_EQ(markedCells(g), std::set<int>{0});
        // A point beside it is clamped, not sent out of the array.
        EXPECT_EQ(g.cellIndex(point(4.0f, -3.0f, 7.0f)), cellOf(15, 0, 0));
    }
}

TEST(Grid, BoundsScaleAndMarkedCells)
{
    struct Case {
        const char* name;
        std::vector<point> pts;
        float minx, maxx, miny, maxy, minz, maxz, scale;
        std::set<int> cells;
    } cases[] = {
        // Largest extent 16: one cell per unit; the maximum lands in cell 15.
        {"cube", {point(0, 0, 0), point(16, 16, 16), point(8.5f, 3.2f, 15.99f)}, 0, 16, 0, 16, 0, 16, 1.0f,
         {cellOf(0, 0, 0), cellOf(15, 15, 15), cellOf(8, 3, 15)}},
        // Flat in z (always cell 0 there); y spans half of x, so only y cells 0..8,
        // cell 8 holding just the points on the y maximum.
        {"flat", {point(0, 0, 2), point(4, 2, 2), point(1.9f, 1.99f, 2), point(3.99f, 0.1f, 2)}, 0, 4, 0, 2, 2, 2, 4.0f,
         {cellOf(0, 0, 0), cellOf(15, 8, 0), cellOf(7, 7, 0), cellOf(15, 0, 0)}},
        // Negative coordinates, the first point not a bound, largest extent along y.
        {"negative", {point(-1, -1, -1), point(-3, -9, -2), point(-2, 7, 0)}, -3, -1, -9, 7, -2, 0, 1.0f,
         {cellOf(2, 8, 1), cellOf(0, 0, 0), cellOf(1, 15, 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g(c.pts);
        EXPECT_EQ(g.minx, c.minx);
        EXPECT_EQ(g.maxx, c.maxx);
        EXPECT_EQ(g.miny, c.miny);
        EXPECT_EQ(g.maxy, c.maxy);
        EXPECT_EQ(g.minz, c.minz);
        EXPECT_EQ(g.maxz, c.maxz);
        EXPECT_EQ(g.scale, c.scale);
        EXPECT_EQ(markedCells(g), c.cells);
    }

    // The scale is 1 / extent times 16 in single precision, in that order.
    Grid g({point(0, 0, 0), point(3, 1, 1)});
    const float third = 1.0f / 3.0f;
    EXPECT_EQ(g.scale, third * 16.0f);
}

TEST(Grid, CellsOfOutsideAndNonFinitePointsStayInRange)
{
    Grid g({point(0, 0, 0), point(16, 16, 16)});
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        point p;
        int cell;
    } cases[] = {
        {point(-5, -0.5f, -1e30f), cellOf(0, 0, 0)},    // below the box: first cells
        {point(17, 1e30f, 3e9f), cellOf(15, 15, 15)},  // above: last cells, no int overflow
        {point(inf, -inf, 4.5f), cellOf(15, 0, 4)},
        {point(nan, nan, nan), cellOf(0, 0, 0)},
        {point(15.999f, 0.0f, 14.9999f), cellOf(15, 0, 14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p[0] << " " << c.p[1] << " " << c.p[2]);
        const int i = g.cellIndex(c.p);
        EXPECT_EQ(i, c.cell);
        EXPECT_GE(i, 0);
        EXPECT_LT(i, Grid::kCellCount);
    }
}

TEST(Grid, HollowShellLeavesItsInsideEmpty)
{
    // Points on a sphere: the grid tells points near the surface from points in the
    // hollow, which is what the overlap test relies on.
    std::vector<point> pts;
    for (int i = 0; i < 200; ++i)
        for (int j = 0; j <= 100; ++j) {
            const double th = 2 * M_PI * i / 200, ph = M_PI * j / 100;
            pts.push_back(point(float(8 + 8 * std::sin(ph) * std::cos(th)), float(8 + 8 * std::sin(ph) * std::sin(th)),
                                float(8 + 8 * std::cos(ph))));
        }
    Grid g(pts);
    EXPECT_EQ(g.cells[size_t(g.cellIndex(point(8, 8, 8)))], 0);
    EXPECT_EQ(g.cells[size_t(g.cellIndex(point(8, 8, 16)))], 1);
    for (const point& p : pts) EXPECT_EQ(g.cells[size_t(g.cellIndex(p))], 1);
}
