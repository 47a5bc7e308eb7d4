// Uniform grid of cubic cells over the bounding box of a point set: the spatial
// index of the point-cloud mesher. Each cell holds its points in descending
// index order, packed with copies of their coordinates so that a search reads
// memory in order. Points can be taken out one by one; a removed point is never
// returned by a search again.
//
// Cell (ix, iy, iz) has index iy + ny * (ix + nx * iz); the cell of a coordinate
// is (int)((c - min) / cellSize) on each axis.
//
// The points are borrowed: the caller keeps them alive and unchanged while the
// grid is used. The const searches only read and may run from many threads at
// once; the searches that fill the grid's own result list, and RemovePoint,
// run on one thread.
#pragma once

#include <cstddef>
#include <vector>

namespace meshkernel {

struct Coord3D {
    double x = 0.0, y = 0.0, z = 0.0;
};

class SDS3D {
public:
    // BuildSDS results.
    static constexpr int kOk = 0;
    static constexpr int kNoPoints = -1;         // no point, or a null pointer
    static constexpr int kBadDensity = -2;       // automatic size with a points-per-cell value <= 0
    static constexpr int kNoAutomaticSize = -3;  // automatic size of a cloud flat on an axis
    static constexpr int kNotFinite = -4;        // a coordinate is infinite or not a number

    int numPoints = 0;
    int numCells = 0;
    double pointsPerCell = 0.5;  // target density of the automatic cell size
    double cellSize = 0.0;       // 0 or less: automatic
    std::vector<int> result;     // filled by the list-returning searches
    int numResult = 0;           // valid entries of result
    struct Entry {
        int index;  // point index, -1 once removed
        double x, y, z;
    };
    std::vector<int> cellStart;  // entries of cell c: cellStart[c] .. cellStart[c + 1] - 1
    std::vector<Entry> entries;
    std::vector<int> slot;       // position of each point in entries
    double minX = 0.0, minY = 0.0, minZ = 0.0;
    int nx = 0, ny = 0, nz = 0;
    const Coord3D* points = nullptr;

    SDS3D() = default;
    ~SDS3D() = default;
    SDS3D(const SDS3D&) = delete;
    SDS3D& operator=(const SDS3D&) = delete;

    // Restores the defaults (no arrays, 0.5 points per cell, automatic size).
    void Reset();
    // Frees the arrays and restores the defaults; the points are not freed.
    void Deallocate();

    // Indexes n points. With an automatic cell size the grid aims at
    // pointsPerCell points per cell over the box volume: a cloud whose box is
    // flat on an axis has no such size and is refused (kNoAutomaticSize). A size
    // that would need far more cells than points (a nearly flat cloud, a tiny
    // explicit size) is enlarged until the grid holds at most 8 cells per point;
    // the searches stay exact, only their cost changes. Returns kOk or one of
    // the negative codes above (the grid is then empty).
    int BuildSDS(const Coord3D* pts, int n);

    // Nearest point to q (the second form skips point `exclude`). dist is the
    // Euclidean distance, +infinity when there is no point (index then left
    // unchanged). On equal distances the point met first stays.
    void SearchClosest(const Coord3D* q, int* index, double* dist) const;
    void SearchClosestExclusive(const Coord3D* q, int* index, double* dist, int exclude) const;

    // Every point with squared distance strictly below r * r into the result list
    // (the second form skips `exclude`).
    void SearchRadius(const Coord3D* q, double r);
    void SearchRadiusExclusive(const Coord3D* q, double r, int exclude);
    // The same into a caller's list (cleared first); safe from many threads.
    void SearchRadiusInto(const Coord3D* q, double r, int exclude, std::vector<int>& out) const;

    // First point found with squared distance strictly below r2 (a squared
    // radius), -1 when the ball is empty.
    int EmptyBallTest(const Coord3D* c, double r2) const;

    // Unlinks point i from its cell; the point count does not change.
    void RemovePoint(int i);

    // Every point of every cell that box (x min, x max, y min, y max, z min,
    // z max) overlaps, without a per-point test, into the result list.
    void GetPointsInRange(const double* box);
    // The points inside the box (bounds inclusive) into the result list.
    void SearchCuboid(const double* box);

    // The k nearest points, held from the farthest to the nearest: entry 0 is the
    // k-th distance. Entries without a point keep index -1 and +infinity.
    void SearchKClosest(const Coord3D* q, int* indices, double* dists, int k) const;
    void SearchKClosestExclusive(const Coord3D* q, int* indices, double* dists, int k, int exclude) const;

private:
    int cellOf(double c, double lo, int count) const;
    int cellIndex(int ix, int iy, int iz) const { return iy + ny * (ix + nx * iz); }
    template <class Visit, class Bound>
    void ringSearch(const Coord3D* q, Visit visit, Bound bound) const;
    template <class Visit>
    void visitBallCells(const Coord3D* c, double r, Visit visit) const;
};

}  // namespace meshkernel
