#include "Grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace meshkernel {

Grid::Grid(const std::vector<point>& points) : cells(kCellCount, 0)
{
    if (points.empty())
        return;

    minx = maxx = points[0][0];
    miny = maxy = points[0][1];
    minz = maxz = points[0][2];
    for (const point& p : points) {
        if (p[0] < minx) minx = p[0];
        if (p[0] > maxx) maxx = p[0];
        if (p[1] < miny) miny = p[1];
        if (p[1] > maxy) maxy = p[1];
        if (p[2] < minz) minz = p[2];
        if (p[2] > maxz) maxz = p[2];
    }
    const float e = std::max(maxz - minz, std::max(maxy - miny, maxx - minx));
    // A single point (or all points equal) has no extent: the scale is infinite and
    // every coordinate difference times it is 0 * inf, not a number, so cell (0, 0, 0).
    const float inv = e > 0.0f ? 1.0f / e : std::numeric_limits<float>::infinity();
    scale = inv * float(kCells);

    for (const point& p : points)
        cells[size_t(cellIndex(p))] = 1;
}

} // namespace meshkernel
