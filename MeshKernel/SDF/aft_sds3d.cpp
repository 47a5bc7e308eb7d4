/*
 * Sorts a point cloud into cubic cells and answers nearest, k-nearest, ball and box queries by
 * scanning only cells that may hold an answer. BuildSDS comes first: it fixes the cell size and
 * packs the points cell by cell into entries, with cellStart marking where each run begins and
 * slot leading from a point to its entry. Nearest searches use ringSearch, which grows a block of
 * cells until no unscanned cell can improve the result; ball searches use visitBallCells, which
 * covers a fixed block. Until a build succeeds cellStart is empty, and searches find nothing.
 */
#include "SDF/aft_sds3d.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace meshkernel {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Uses the coordinates copied into the entry, so a scan does not jump to the caller's array, and
// leaves out the square root.
inline double dist2(const Coord3D& a, const SDS3D::Entry& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

void SDS3D::Reset()
{
    numPoints = 0;
    numCells = 0;
    pointsPerCell = 0.5;
    cellSize = 0.0;
    numResult = 0;
    minX = minY = minZ = 0.0;
    nx = ny = nz = 0;
    points = nullptr;
}

void SDS3D::Deallocate()
{
    // Swapping with an empty temporary gives the memory back, which clear() alone need not do.
    std::vector<int>().swap(result);
    std::vector<int>().swap(cellStart);
    std::vector<Entry>().swap(entries);
    std::vector<int>().swap(slot);
    Reset();
}

int SDS3D::BuildSDS(const Coord3D* pts, int n)
{
    // The old grid goes first, so a refused build leaves cellStart empty and later searches cannot
    // answer from the previous cloud.
    std::vector<int>().swap(cellStart);
    std::vector<Entry>().swap(entries);
    std::vector<int>().swap(slot);
    std::vector<int>().swap(result);
    numResult = 0;
    numCells = 0;
    nx = ny = nz = 0;
    points = pts;
    numPoints = n;
    if (!pts || n <= 0) {
        numPoints = 0;
        return kNoPoints;
    }

    double lo[3] = {kInfinity, kInfinity, kInfinity}, hi[3] = {-kInfinity, -kInfinity, -kInfinity};
    for (int i = 0; i < n; ++i) {
        const double c[3] = {pts[i].x, pts[i].y, pts[i].z};
        for (int k = 0; k < 3; ++k) {
            // Checked before the limits are updated: a NaN would slip through std::min and
            // std::max unnoticed, and an infinity would make the range useless.
            if (!std::isfinite(c[k])) {
                numPoints = 0;
                return kNotFinite;
            }
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    }
    minX = lo[0];
    minY = lo[1];
    minZ = lo[2];
    const double range[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};

    // A positive cellSize is taken as given; zero, a negative value or NaN selects the automatic
    // size.
    double size = cellSize;
    if (!(size > 0.0)) {
        if (!(pointsPerCell > 0.0)) {
            numPoints = 0;
            return kBadDensity;
        }
        // Wanted number of cells, rounded and at least 1. With 1000 points and 0.5 points per cell
        // it is 2000; a box of 10 x 10 x 20 has volume 2000, so the cube root gives cells of size
        // 1.
        const int m = std::max(1, int(n / pointsPerCell + 0.5));
        numCells = m;
        size = std::cbrt(range[0] * range[1] * range[2] / m);
        if (!(size > 0.0) || !std::isfinite(size)) {
            numPoints = 0;
            numCells = 0;
            return kNoAutomaticSize;
        }
    }
    // At most 8 cells per point (and a few for tiny clouds): the grid's memory
    // stays proportional to the cloud whatever its shape.
    const double cap = 8.0 * double(n) + 64.0;
    // Counted in double because a tiny size can give more cells than an int holds; the integer
    // counts are taken only after the loop has brought the product down to cap.
    auto count = [&](double s) {
        return (std::floor(range[0] / s) + 1.0) * (std::floor(range[1] / s) + 1.0) * (std::floor(range[2] / s) + 1.0);
    };
    while (count(size) > cap) size *= 1.25;
    // Stored before any point is placed, since cellOf divides by it. It also stays for the next
    // build, which takes it as an explicit size unless it is set back to 0 first.
    cellSize = size;
    // The + 1 gives the largest coordinate a cell even when it falls on a cell border: a range of
    // 10 with size 2 makes 6 cells, and the point at the far end lands in cell 5.
    nx = int(range[0] / size + 1);
    ny = int(range[1] / size + 1);
    nz = int(range[2] / size + 1);
    numCells = nx * ny * nz;

    std::vector<int> pointCell(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        pointCell[size_t(i)] =
            cellIndex(cellOf(pts[i].x, minX, nx), cellOf(pts[i].y, minY, ny), cellOf(pts[i].z, minZ, nz));
    // Counting sort: the count of cell c is written at c + 1, so the running sum turns counts into
    // starts. Cells with 2, 0 and 3 points give 0, 2, 0, 3 and then 0, 2, 2, 5, the last value
    // being n.
    cellStart.assign(size_t(numCells) + 1, 0);
    for (int i = 0; i < n; ++i) ++cellStart[size_t(pointCell[size_t(i)]) + 1];
    for (int c = 0; c < numCells; ++c) cellStart[size_t(c) + 1] += cellStart[size_t(c)];
    entries.resize(size_t(n));
    slot.resize(size_t(n));
    // Room for all n points: a list search stores an entry at most once, so it can write without
    // growing the list.
    result.assign(size_t(n), 0);
    // Descending index order inside each cell.
    std::vector<int> pos(cellStart.begin(), cellStart.end() - 1);
    // pos holds the next free place of each cell. Going from the last point to the first yields
    // the descending order.
    for (int i = n - 1; i >= 0; --i) {
        const int k = pos[size_t(pointCell[size_t(i)])]++;
        entries[size_t(k)] = {i, pts[i].x, pts[i].y, pts[i].z};
        slot[size_t(i)] = k;
    }
    return kOk;
}

// Coordinates outside the grid go to the nearest border cell. The upper limit is tested on the
// double, so a huge t never reaches the conversion to int. With lo 0, cellSize 2 and 4 cells, 5
// gives cell 2, -1 gives 0 and 100 gives 3.
int SDS3D::cellOf(double c, double lo, int count) const
{
    const double t = (c - lo) / cellSize;
    if (!(t > 0.0)) return 0;  // below the grid, or not a number
    if (t >= double(count - 1)) return count - 1;
    return int(t);
}

// Nearest-point search: the query's cell first, then the scanned box grows ring
// by ring; a side grows by one slab of cells while that slab is inside the grid
// and the query's distance to the side's face is below bound().
template <class Visit, class Bound>
void SDS3D::ringSearch(const Coord3D* q, Visit visit, Bound bound) const
{
    if (cellStart.empty()) return;
    const int ix = cellOf(q->x, minX, nx), iy = cellOf(q->y, minY, ny), iz = cellOf(q->z, minZ, nz);
    // Distances from the query to the six faces of its (clamped) cell.
    double dxl = q->x - (minX + ix * cellSize), dxh = minX + (ix + 1) * cellSize - q->x;
    double dyl = q->y - (minY + iy * cellSize), dyh = minY + (iy + 1) * cellSize - q->y;
    double dzl = q->z - (minZ + iz * cellSize), dzh = minZ + (iz + 1) * cellSize - q->z;
    int x0 = ix, x1 = ix, y0 = iy, y1 = iy, z0 = iz, z1 = iz;

    // Removed entries stop here, so no visitor sees index -1. That is why an exclude value of -1
    // excludes nothing.
    auto scanCell = [&](int cx, int cy, int cz) {
        const int c = cellIndex(cx, cy, cz);
        const Entry* e = entries.data() + cellStart[size_t(c)];
        const Entry* end = entries.data() + cellStart[size_t(c) + 1];
        for (; e != end; ++e)
            if (e->index >= 0) visit(*e);
    };
    scanCell(ix, iy, iz);
    // One pass tries all six sides, and the search ends after a pass that grew none. Each slab
    // spans the block as already grown in this pass, so corners are covered and no cell is scanned
    // twice.
    for (bool grew = true; grew;) {
        grew = false;
        // dxl is the least distance a point beyond this face can have, so the slab is useless once
        // dxl reaches the bound. The bound is asked again for each side because the slab just
        // scanned may have lowered it.
        if (x0 - 1 >= 0 && dxl < bound()) {
            --x0;
            for (int y = y0; y <= y1; ++y)
                for (int z = z0; z <= z1; ++z) scanCell(x0, y, z);
            dxl += cellSize;
            grew = true;
        }
        if (x1 + 1 < nx && dxh < bound()) {
            ++x1;
            for (int y = y0; y <= y1; ++y)
                for (int z = z0; z <= z1; ++z) scanCell(x1, y, z);
            dxh += cellSize;
            grew = true;
        }
        if (y1 + 1 < ny && dyh < bound()) {
            ++y1;
            for (int x = x0; x <= x1; ++x)
                for (int z = z0; z <= z1; ++z) scanCell(x, y1, z);
            dyh += cellSize;
            grew = true;
        }
        if (y0 - 1 >= 0 && dyl < bound()) {
            --y0;
            for (int x = x0; x <= x1; ++x)
                for (int z = z0; z <= z1; ++z) scanCell(x, y0, z);
            dyl += cellSize;
            grew = true;
        }
        if (z0 - 1 >= 0 && dzl < bound()) {
            --z0;
            for (int x = x0; x <= x1; ++x)
                for (int y = y0; y <= y1; ++y) scanCell(x, y, z0);
            dzl += cellSize;
            grew = true;
        }
        if (z1 + 1 < nz && dzh < bound()) {
            ++z1;
            for (int x = x0; x <= x1; ++x)
                for (int y = y0; y <= y1; ++y) scanCell(x, y, z1);
            dzh += cellSize;
            grew = true;
        }
    }
}

void SDS3D::SearchClosest(const Coord3D* q, int* index, double* dist) const
{
    SearchClosestExclusive(q, index, dist, -1);
}

void SDS3D::SearchClosestExclusive(const Coord3D* q, int* index, double* dist, int exclude) const
{
    // Candidates are compared by squared distance, but ringSearch compares its bound with plain
    // face distances, so the root is kept as well.
    double best2 = kInfinity, best = kInfinity;
    int found = -1;
    ringSearch(
        q,
        [&](const Entry& e) {
            if (e.index == exclude) return;
            const double d2 = dist2(*q, e);
            if (d2 < best2) {
                best2 = d2;
                best = std::sqrt(d2);
                found = e.index;
            }
        },
        [&] { return best; });
    *dist = best;
    if (found >= 0) *index = found;
}

template <class Visit>
void SDS3D::visitBallCells(const Coord3D* c, double r, Visit visit) const
{
    // The negated comparison refuses a NaN radius along with negative ones.
    if (cellStart.empty() || !(r >= 0.0)) return;
    // These cells cover the cube around the ball, clamped to the grid. The cube reaches beyond the
    // ball, so each visitor must still test the distance.
    const int x0 = cellOf(c->x - r, minX, nx), x1 = cellOf(c->x + r, minX, nx);
    const int y0 = cellOf(c->y - r, minY, ny), y1 = cellOf(c->y + r, minY, ny);
    const int z0 = cellOf(c->z - r, minZ, nz), z1 = cellOf(c->z + r, minZ, nz);
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            for (int z = z0; z <= z1; ++z) {
                // This c is the cell index and hides the ball centre of the same name.
                const int c = cellIndex(x, y, z);
                for (int k = cellStart[size_t(c)]; k < cellStart[size_t(c) + 1]; ++k) {
                    const Entry& e = entries[size_t(k)];
                    // A false from the visitor ends the whole search, not just this cell.
                    if (e.index >= 0 && !visit(e)) return;
                }
            }
}

void SDS3D::SearchRadius(const Coord3D* q, double r)
{
    SearchRadiusExclusive(q, r, -1);
}

void SDS3D::SearchRadiusExclusive(const Coord3D* q, double r, int exclude)
{
    // Cleared before the search, so a negative radius or an unbuilt grid leaves an empty list and
    // not the previous answer.
    numResult = 0;
    const double r2 = r * r;
    visitBallCells(q, r, [&](const Entry& e) {
        if (e.index != exclude && dist2(*q, e) < r2) result[size_t(numResult++)] = e.index;
        return true;
    });
}

void SDS3D::SearchRadiusInto(const Coord3D* q, double r, int exclude, std::vector<int>& out) const
{
    out.clear();
    const double r2 = r * r;
    visitBallCells(q, r, [&](const Entry& e) {
        if (e.index != exclude && dist2(*q, e) < r2) out.push_back(e.index);
        return true;
    });
}

int SDS3D::EmptyBallTest(const Coord3D* c, double r2) const
{
    int hit = -1;
    // Also keeps a negative or NaN value away from the square root.
    if (!(r2 > 0.0)) return -1;
    visitBallCells(c, std::sqrt(r2), [&](const Entry& e) {
        // One point inside settles the question, so the hit need not be the nearest one.
        if (dist2(*c, e) < r2) {
            hit = e.index;
            return false;
        }
        return true;
    });
    return hit;
}

void SDS3D::RemovePoint(int i)
{
    if (slot.empty() || i < 0 || i >= numPoints) return;
    // The entry keeps its place and coordinates, so cellStart and slot stay valid and removing a
    // point twice changes nothing.
    entries[size_t(slot[size_t(i)])].index = -1;
}

void SDS3D::GetPointsInRange(const double* box)
{
    numResult = 0;
    if (cellStart.empty()) return;
    const int x0 = cellOf(box[0], minX, nx), x1 = cellOf(box[1], minX, nx);
    const int y0 = cellOf(box[2], minY, ny), y1 = cellOf(box[3], minY, ny);
    const int z0 = cellOf(box[4], minZ, nz), z1 = cellOf(box[5], minZ, nz);
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            for (int z = z0; z <= z1; ++z) {
                const int c = cellIndex(x, y, z);
                // Cells are taken whole: with cells of size 2 starting at 0, a box from 1 to 3 on
                // an axis yields the points from 0 up to 4.
                for (int k = cellStart[size_t(c)]; k < cellStart[size_t(c) + 1]; ++k)
                    if (entries[size_t(k)].index >= 0) result[size_t(numResult++)] = entries[size_t(k)].index;
            }
}

void SDS3D::SearchCuboid(const double* box)
{
    numResult = 0;
    if (cellStart.empty()) return;
    const int x0 = cellOf(box[0], minX, nx), x1 = cellOf(box[1], minX, nx);
    const int y0 = cellOf(box[2], minY, ny), y1 = cellOf(box[3], minY, ny);
    const int z0 = cellOf(box[4], minZ, nz), z1 = cellOf(box[5], minZ, nz);
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            for (int z = z0; z <= z1; ++z) {
                // A cell wholly inside the box is taken whole.
                const bool inside = minX + x * cellSize >= box[0] && minX + (x + 1) * cellSize <= box[1] &&
                                    minY + y * cellSize >= box[2] && minY + (y + 1) * cellSize <= box[3] &&
                                    minZ + z * cellSize >= box[4] && minZ + (z + 1) * cellSize <= box[5];
                const int cell = cellIndex(x, y, z);
                for (int k = cellStart[size_t(cell)]; k < cellStart[size_t(cell) + 1]; ++k) {
                    const Entry& c = entries[size_t(k)];
                    if (c.index < 0) continue;
                    if (inside || (c.x >= box[0] && c.x <= box[1] && c.y >= box[2] && c.y <= box[3] &&
                                   c.z >= box[4] && c.z <= box[5]))
                        result[size_t(numResult++)] = c.index;
                }
            }
}

void SDS3D::SearchKClosest(const Coord3D* q, int* indices, double* dists, int k) const
{
    SearchKClosestExclusive(q, indices, dists, k, -1);
}

void SDS3D::SearchKClosestExclusive(const Coord3D* q, int* indices, double* dists, int k, int exclude) const
{
    if (k <= 0) return;
    // Filled before the search, so the bound starts at infinity and scanning goes on until k
    // points are held. With fewer than k points the unused entries stay at the front.
    for (int j = 0; j < k; ++j) {
        indices[j] = -1;
        dists[j] = kInfinity;
    }
    // Entry 0 holds the farthest of the k kept points: a new point enters when it
    // is nearer than entry 0 and sinks to its place (farthest first).
    ringSearch(
        q,
        [&](const Entry& e) {
            if (e.index == exclude) return;
            const int p = e.index;
            const double d = std::sqrt(dist2(*q, e));
            // A point exactly as far as the k-th is refused, as is a NaN distance.
            if (!(d < dists[0])) return;
            int j = 0;
            // Farther points move one place forward, dropping the old entry 0. With distances 9,
            // 5, 2 and a new 4, the 5 moves to the front and 4 takes its place: 5, 4, 2.
            while (j + 1 < k && dists[j + 1] > d) {
                dists[j] = dists[j + 1];
                indices[j] = indices[j + 1];
                ++j;
            }
            dists[j] = d;
            indices[j] = p;
        },
        [&] { return dists[0]; });
}

}  // namespace meshkernel
