// Uniform cubic grid with an open-addressing hash table of its occupied cells, and
// the two cell-clustering operations built on it: every point that falls into one
// cell becomes one output vertex at the mean of its points. This is cell
// clustering, not distance welding: points just across a cell boundary stay apart.
#pragma once

#include <cstdint>
#include <vector>

#include "Mesh.h"
#include "Vec.h"

namespace meshkernel {

class VHashTable {
public:
    // Value of an empty slot.
    static constexpr uint64_t EMPTY = 4294967295ull;

    float scale;                         // 1 / cell size
    std::vector<Vec<3, int32_t>> cells;  // cell coordinates stored in each slot
    std::vector<uint64_t> entries;       // value of each slot, EMPTY when unused

    // Table for n distinct cells: 2n slots, all empty.
    VHashTable(uint64_t n, float cellSize);

    // Cell of a point: floor(p * scale) per axis (products in single precision),
    // clamped to the 32-bit range (NaN gives 0).
    Vec<3, int32_t> cell(const point& p) const;

    // Slot of p's cell, claimed (its cell written, value still EMPTY) when the cell
    // was not in the table yet.
    uint64_t lookup(const point& p);

    // Reference to the value of p's cell (EMPTY when the cell is new).
    uint64_t& operator[](const point& p) { return entries[size_t(lookup(p))]; }

private:
    void grow();
};

// Thins a point cloud with normals: one point per occupied cell at the mean of its
// points, with the normalised sum of their normals ((1, 0, 0) when zero) and, in
// the destination's flags, the number of points merged. The source's flags get,
// per point, the destination index that absorbed it.
void clusterPointsOnGrid(Mesh* src, Mesh* dst, float cellSize);

// The same for a triangle mesh without normals; faces are carried over when their
// three corners land in three different cells.
void clusterVerticesOnGrid(Mesh* src, Mesh* dst, float cellSize);

}  // namespace meshkernel
