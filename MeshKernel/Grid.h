// Coarse occupancy grid over a point set: 16 x 16 x 16 cells spanning the points'
// bounding box, a cell holding 1 when at least one point falls into it. It tells
// cheaply whether a point can be near the set at all, before an exact nearest-point
// query is spent on it. Users read the fields directly: test a point against the box
// (inclusive on all six sides), then look its cell up with cellIndex().
#pragma once

#include <cstdint>
#include <vector>

#include "Vec.h"

namespace meshkernel {

class Grid {
public:
    static constexpr int kCells = 16;                           // cells per axis
    static constexpr int kCellCount = kCells * kCells * kCells; // 4096

    // Builds the grid over the points. No points: bounds and scale 0, no cell marked.
    // All points equal: every extent is 0 and the scale infinite; the one marked cell
    // is (0, 0, 0).
    explicit Grid(const std::vector<point>& points);

    // Cell coordinate along one axis of the coordinate difference d = coordinate - min
    // for a grid of the given scale: the integer part of d * scale, 0 when the product is
    // 0 or less or not a number, 15 when it is 15 or more. Any input, including points
    // far outside the box and infinities, gives a coordinate in 0..15.
    static int axisCell(float d, float scale)
    {
        const float t = d * scale;
        // Compare before converting: a float out of int range (or NaN) must never reach
        // the conversion.
        if (!(t > 0.0f))
            return 0;
        if (t >= float(kCells - 1))
            return kCells - 1;
        return int(t);
    }
    // Index into cells of the cell holding p: ix * 256 + iy * 16 + iz, always in
    // 0..4095 (points outside the box land in the nearest border cell).
    int cellIndex(const point& p) const
    {
        const int ix = axisCell(p[0] - minx, scale);
        const int iy = axisCell(p[1] - miny, scale);
        const int iz = axisCell(p[2] - minz, scale);
        return ix * kCells * kCells + iy * kCells + iz;
    }

    float minx = 0, maxx = 0;
    float miny = 0, maxy = 0;
    float minz = 0, maxz = 0;
    float scale = 0;                // cells per unit length: 16 / largest extent
    std::vector<uint8_t> cells;     // kCellCount entries, 0 empty, 1 occupied
};

} // namespace meshkernel
