// Vertex hash grid and cell clustering.
#include "VHashTable.h"

#include <cmath>
#include <cstddef>

namespace meshkernel {

namespace {

// Flooring before the cast keeps the cells on both sides of zero apart: -0.25 goes to cell -1,
// whereas a bare cast would truncate it to 0 together with 0.25.
int32_t to_cell(float scaled)
{
    const float f = std::floor(scaled);
    if (!(f == f)) return 0;
    // A cast of an out-of-range float is undefined, so the limits are tested first. 2147483648 is
    // exactly representable as a float and already one too large, while -2147483648 still fits,
    // hence >= here and < below.
    if (f >= 2147483648.0f) return INT32_MAX;
    if (f < -2147483648.0f) return INT32_MIN;
    return int32_t(f);
}

uint64_t hash_cell(const Vec<3, int32_t>& c)
{
    // The sum cannot overflow: the three factors add up to about 6.9e8, which times 2^31 is about
    // 1.5e18, below the 9.2e18 limit. A negative sum wraps to a large unsigned value, which keeps
    // the later modulo non-negative.
    const int64_t h = int64_t(c[0]) * 100000007LL + int64_t(c[1]) * 161803409LL + int64_t(c[2]) * 423606823LL;
    return uint64_t(h);
}

}  // namespace

VHashTable::VHashTable(uint64_t n, float cellSize)
    : scale(1.0f / cellSize), cells(size_t(2 * n)), entries(size_t(2 * n), EMPTY)
{
}

Vec<3, int32_t> VHashTable::cell(const point& p) const
{
    return Vec<3, int32_t>(to_cell(p[0] * scale), to_cell(p[1] * scale), to_cell(p[2] * scale));
}

// Linear probing from the hashed slot. A claimed slot counts as free until the caller stores a
// value other than EMPTY, so that value must be written before the next lookup. A lookup may also
// grow the table, which invalidates earlier slot numbers and references.
uint64_t VHashTable::lookup(const point& p)
{
    const Vec<3, int32_t> c = cell(p);
    for (;;) {
        const uint64_t n = entries.size();
        if (n > 0) {
            uint64_t slot = hash_cell(c) % n;
            for (uint64_t probes = 0; probes < n; ++probes) {
                // Occupancy is tested before the cell is compared, because an unused slot holds a
                // default cell of (0, 0, 0) that would match a real one.
                if (entries[size_t(slot)] == EMPTY) {
                    cells[size_t(slot)] = c;
                    return slot;
                }
                if (cells[size_t(slot)] == c) return slot;
                if (++slot == n) slot = 0;
            }
        }
        // Every slot is in use: the caller put more cells in than the table was
        // sized for. Grow rather than probe forever.
        grow();
    }
}

void VHashTable::grow()
{
    // An empty table starts at 2 slots, since doubling 0 would never make room and lookup would
    // loop forever.
    const uint64_t n = entries.size();
    const uint64_t m = n < 2 ? 2 : 2 * n;
    std::vector<Vec<3, int32_t>> oldCells(static_cast<size_t>(m));
    std::vector<uint64_t> oldEntries(size_t(m), EMPTY);
    oldCells.swap(cells);
    oldEntries.swap(entries);
    for (uint64_t i = 0; i < n; ++i) {
        if (oldEntries[size_t(i)] == EMPTY) continue;
        // The slot count is part of the hash position, so every entry is placed anew. The stored
        // cells are distinct, so searching for a free slot is enough.
        uint64_t slot = hash_cell(oldCells[size_t(i)]) % m;
        while (entries[size_t(slot)] != EMPTY)
            if (++slot == m) slot = 0;
        cells[size_t(slot)] = oldCells[size_t(i)];
        entries[size_t(slot)] = oldEntries[size_t(i)];
    }
}

namespace {

// Shared pass of both clustering operations: one destination vertex per occupied
// cell at the mean of its points (and, with normals, their normalised normal sum).
void cluster_points(Mesh* src, Mesh* dst, float cellSize, bool withNormals)
{
    const size_t n = src->vertices.size();
    src->flags.assign(n, 0u);
    // Vertices already in dst keep their indices and values; the new ones are appended from base
    // on, and only those are averaged below.
    const size_t base = dst->vertices.size();
    dst->vertices.reserve(base + n);
    dst->flags.resize(base, 0u);
    dst->flags.reserve(base + n);
    if (withNormals) {
        dst->normals.resize(base, point(1, 0, 0));
        dst->normals.reserve(base + n);
    }
    const bool srcNormals = withNormals && src->normals.size() == n;

    VHashTable table(n, cellSize);
    for (size_t i = 0; i < n; ++i) {
        const point& p = src->vertices[i];
        // The reference is used up within this iteration, before another lookup could move the
        // table's storage.
        uint64_t& e = table[p];
        size_t k;
        if (e != VHashTable::EMPTY) {
            k = size_t(e);
            dst->vertices[k] = dst->vertices[k] + p;
            if (srcNormals) dst->normals[k] = dst->normals[k] + src->normals[i];
            dst->flags[k] += 1;
        } else {
            k = dst->vertices.size();
            e = uint64_t(k);
            dst->vertices.push_back(p);
            if (withNormals) dst->normals.push_back(srcNormals ? src->normals[i] : point());
            dst->flags.push_back(1u);
        }
        src->flags[i] = unsigned(k);
    }
    for (size_t k = base; k < dst->vertices.size(); ++k) {
        // Up to here the vertices hold sums and the flags hold counts: points at x = 0.2 and 0.4
        // in one cell give 0.6 / 2 = 0.3. Each count is at least 1, so the division is defined.
        dst->vertices[k] = dst->vertices[k] / float(dst->flags[k]);
        if (withNormals) normalize(dst->normals[k]);
    }
    dst->bbox.valid = false;
    dst->bsphere.valid = false;
    dst->invalidate(Mesh::LT_BBOX | Mesh::LT_BSPHERE | Mesh::LT_NORMALS);
}

}  // namespace

void clusterPointsOnGrid(Mesh* src, Mesh* dst, float cellSize)
{
    // Source and destination must differ, because the pass overwrites the source's flags and
    // appends to the destination while it still reads the source.
    if (!src || !dst || src == dst) return;
    cluster_points(src, dst, cellSize, true);
}

void clusterVerticesOnGrid(Mesh* src, Mesh* dst, float cellSize)
{
    if (!src || !dst || src == dst) return;
    cluster_points(src, dst, cellSize, false);
    const size_t n = src->vertices.size();
    // The source's flags now map each old vertex to its merged one. Faces with an index outside
    // the vertex array are skipped, and two faces that land on the same three cells are both kept.
    for (const Mesh::Face& f : src->faces) {
        if (f[0] < 0 || f[1] < 0 || f[2] < 0 || size_t(f[0]) >= n || size_t(f[1]) >= n || size_t(f[2]) >= n) continue;
        const int a = int(src->flags[size_t(f[0])]);
        const int b = int(src->flags[size_t(f[1])]);
        const int c = int(src->flags[size_t(f[2])]);
        if (a != b && b != c && a != c) dst->faces.push_back(Mesh::Face(a, b, c));
    }
}

}  // namespace meshkernel
