// Marching-cubes meshers of signed-distance trees.
#include "sdf_render.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Mesh.h"
#include "TimeMeasure.h"
#include "cleaner.h"
#include "sdf_tables.h"

using meshkernel::dvec3;
using meshkernel::Mesh;
using meshkernel::point;
using sdf_tables::cornerOffset;
using sdf_tables::edgeCorners;
using sdf_tables::edgeTable;
using sdf_tables::triTable;

namespace {

// A node value within this distance of the iso value lies on the surface.
constexpr double kSnap = 1e-5;
// Slack added to a block's bounds before it is skipped: covers the rounding of
// the nodes' own evaluations.
constexpr double kBoundsSlack = 1e-4;
// Tiles of kTile^3 cells are polygonised as a unit; inside a tile, blocks of
// kLeaf^3 cells are tested and evaluated.
constexpr int kTile = 16;
constexpr int kLeaf = 4;
constexpr int kTileNodes = kTile + 1;

// Per cell edge: its lower and upper corner along its axis, and the axis.
struct EdgeEnds {
    int lower, upper, axis;
};
constexpr std::array<EdgeEnds, 12> edgeEnds()
{
    std::array<EdgeEnds, 12> r{};
    for (int e = 0; e < 12; ++e) {
        int a = edgeCorners[e][0], b = edgeCorners[e][1], axis = 0;
        while (cornerOffset[a][axis] == cornerOffset[b][axis]) ++axis;
        if (cornerOffset[a][axis] > cornerOffset[b][axis]) std::swap(a, b);
        r[size_t(e)] = {a, b, axis};
    }
    return r;
}
constexpr std::array<EdgeEnds, 12> kEdgeEnds = edgeEnds();

inline bool onSurface(double v, double iso) { return std::fabs(iso - v) < kSnap; }
inline bool isInside(double v, double iso) { return v < iso && !onSurface(v, iso); }
inline double storedValue(double v) { return v == 0.0 ? 1e-6 : v; }

inline point toPoint(const dvec3& p) { return point(float(p[0]), float(p[1]), float(p[2])); }

// Surface points keep at least this fraction of their edge from either end: the
// points of the edges around one node stay apart (and apart after the rounding
// to float), so no triangle collapses and no edge joins two sheets.
constexpr double kMinFraction = 1e-3;

// The value a node's sign and surface points are worked from: a node on the
// surface counts as just outside it, in every cell around it.
inline double signedValue(double v, double iso) { return onSurface(v, iso) ? iso + kSnap : v; }

inline dvec3 clampedOnEdge(const dvec3& P, const dvec3& Q, double f)
{
    return P + (Q - P) * std::clamp(f, kMinFraction, 1.0 - kMinFraction);
}

// Iso point between corner P (value s) and corner Q (value t) of an edge whose
// ends lie on opposite sides (P itself when they do not).
inline dvec3 isoPoint(const dvec3& P, double s, const dvec3& Q, double t, double iso)
{
    s = signedValue(s, iso);
    t = signedValue(t, iso);
    if ((s < iso) == (t < iso)) return P;
    return clampedOnEdge(P, Q, (iso - s) / (t - s));
}

// The point x of edge P-Q kept its minimum fraction away from both ends.
inline dvec3 keptOnEdge(const dvec3& P, const dvec3& Q, const dvec3& x)
{
    const dvec3 d = Q - P;
    return clampedOnEdge(P, Q, meshkernel::dot(x - P, d) / meshkernel::dot(d, d));
}

// Regula falsi (Illinois variant) along the edge P-Q, whose ends lie on opposite
// sides of the iso value, from the linear estimate x: stops when the tree's value
// is within kRefineTolerance of the iso value, after kRefineSteps at most.
constexpr double kRefineTolerance = 1e-4;
constexpr int kRefineSteps = 12;
dvec3 refinedIsoPoint(const SDF_Base& sdf, dvec3 P, double s, dvec3 Q, double t, double iso, dvec3 x)
{
    double fx = sdf.eval(x) - iso;
    s -= iso;
    t -= iso;
    int lastSide = 0;
    for (int step = 0; step < kRefineSteps && std::fabs(fx) > kRefineTolerance; ++step) {
        if ((fx < 0.0) == (s < 0.0)) {
            P = x;
            s = fx;
            if (lastSide == -1) t *= 0.5;
            lastSide = -1;
        } else {
            Q = x;
            t = fx;
            if (lastSide == 1) s *= 0.5;
            lastSide = 1;
        }
        if (!(std::fabs(t - s) > 0.0)) break;
        x = P + (Q - P) * (-s / (t - s));
        fx = sdf.eval(x) - iso;
    }
    return x;
}

struct Grid {
    dvec3 origin;
    dvec3 cell;
    int n[3] = {0, 0, 0};   // nodes per axis
    int nc[3] = {0, 0, 0};  // cells per axis
    double iso = 0.0;
    bool refine = false;

    dvec3 node(int i, int j, int k) const
    {
        return dvec3(origin[0] + i * cell[0], origin[1] + j * cell[1], origin[2] + k * cell[2]);
    }
    int64_t index(int i, int j, int k) const { return (int64_t(i) * n[1] + j) * n[2] + k; }
};

// Widened box and node counts of a tree's grid; false (with the reason printed)
// when the grid cannot be built, or when it has fewer than two nodes on an axis.
bool setupGrid(const SDF_Base& sdf, const dvec3& cell, double iso, SDF_Rect3& widened, Grid& g)
{
    const SDF_Rect3 d = sdf.getDomain();
    widened.origin = d.origin - dvec3(0.1, 0.1, 0.1);
    widened.size = d.size + dvec3(0.2, 0.2, 0.2);
    g.origin = widened.origin;
    g.cell = cell;
    g.iso = iso;
    long long total = 1;
    for (int a = 0; a < 3; ++a) {
        if (!(cell[a] > 0.0) || !std::isfinite(cell[a])) {
            Mesh::eprintf("SDF_Render: the cell size must be positive (got %g, %g, %g)\n", cell[0], cell[1], cell[2]);
            return false;
        }
        if (!std::isfinite(widened.origin[a]) || !std::isfinite(widened.size[a])) {
            Mesh::eprintf("SDF_Render: the tree's domain is not finite\n");
            return false;
        }
        // Cells over the widened box; one node more than cells, so that the last
        // node lies at or past the box's end and a surface meeting the domain's
        // face is closed there.
        const double count = std::ceil(widened.size[a] / cell[a]);
        if (!(count < double(INT_MAX))) {
            Mesh::eprintf("SDF_Render: %.0f grid nodes along one axis exceed the node counter; use a larger cell\n",
                          count);
            return false;
        }
        g.n[a] = count > 0.0 ? int(count) + 1 : 0;
        total *= std::max(g.n[a], 0);
        if (total > INT_MAX) {
            Mesh::eprintf("SDF_Render: the grid of %d x %d x %d nodes or more exceeds the 32-bit node counter "
                          "(2147483647 nodes); use a larger cell\n",
                          g.n[0], a > 0 ? g.n[1] : 1, a > 1 ? g.n[2] : 1);
            return false;
        }
    }
    for (int a = 0; a < 3; ++a) {
        if (g.n[a] < 3) return false;  // the box is not wider than one cell
        g.nc[a] = g.n[a] - 1;
    }
    return true;
}

enum class BlockClass { Outside, Inside, Mixed };

BlockClass classify(const SDF_Range& r, double iso)
{
    if (r.lo > iso - kSnap + kBoundsSlack) return BlockClass::Outside;
    if (r.hi < iso - kSnap - kBoundsSlack) return BlockClass::Inside;
    return BlockClass::Mixed;
}

// Cells [c0, c1) per axis: bounds over their closed node box.
BlockClass classifyCells(const SDF_Base& sdf, const Grid& g, const int c0[3], const int c1[3])
{
    const dvec3 lo = g.node(c0[0], c0[1], c0[2]);
    const dvec3 hi = g.node(c1[0], c1[1], c1[2]);
    return classify(sdf.evalBounds(lo, hi), g.iso);
}

// Output of one tile: vertices keyed by grid edge or grid node, and triangles on
// the tile's own vertex numbers.
struct TileOut {
    std::vector<uint64_t> keys;
    std::vector<point> positions;
    std::vector<uint8_t> shared;  // the key may be produced by a neighbouring tile too
    std::vector<int> triangles;
};

// Per-thread scratch of the tile mesher.
struct TileScratch {
    std::vector<double> values;
    std::vector<uint8_t> evaluated;
    std::vector<int> vertexOf;  // local key slot -> tile vertex, -1 when none
    std::vector<int> touched;
    std::vector<std::array<int, 3>> leaves;
    std::vector<int> ids;  // nodes of one evalMany call
    std::vector<dvec3> points;
    std::vector<double> out;

    TileScratch()
        : values(size_t(kTileNodes) * kTileNodes * kTileNodes),
          evaluated(values.size()),
          vertexOf(values.size() * 4, -1)
    {
    }
};

class TileMesher {
public:
    TileMesher(const SDF_Base& sdf, const Grid& g) : sdf(sdf), g(g) {}

    void run(const int tile[3], TileScratch& s, TileOut& out) const
    {
        int c0[3], c1[3];
        for (int a = 0; a < 3; ++a) {
            c0[a] = tile[a] * kTile;
            c1[a] = std::min(c0[a] + kTile, g.nc[a]);
        }
        std::fill(s.evaluated.begin(), s.evaluated.end(), uint8_t(0));
        s.leaves.clear();
        collectLeaves(c0, c1, kTile / 2, c0, s);
        // A surface crossing a leaf of 4^3 cells makes some 16 vertices and 32
        // triangles there: room for that at once rather than regrowing.
        out.keys.reserve(s.leaves.size() * 20);
        out.positions.reserve(s.leaves.size() * 20);
        out.shared.reserve(s.leaves.size() * 20);
        out.triangles.reserve(s.leaves.size() * 96);
        for (const std::array<int, 3>& leaf : s.leaves) {
            int l0[3], l1[3];
            for (int a = 0; a < 3; ++a) {
                l0[a] = leaf[size_t(a)];
                l1[a] = std::min(l0[a] + kLeaf, c1[a]);
            }
            evaluate(c0, l0, l1, s);
            polygonise(c0, l0, l1, s, out);
        }
        for (int slot : s.touched) s.vertexOf[size_t(slot)] = -1;
        s.touched.clear();
    }

private:
    static int local(int li, int lj, int lk) { return (li * kTileNodes + lj) * kTileNodes + lk; }

    // Splits the block at b0 of `size` cells (clipped to the tile end c1) down to
    // leaves, dropping blocks that cannot hold the surface.
    void collectLeaves(const int t0[3], const int t1[3], int size, const int b0[3], TileScratch& s) const
    {
        for (int child = 0; child < 8; ++child) {
            int k0[3], k1[3];
            bool empty = false;
            for (int a = 0; a < 3; ++a) {
                k0[a] = b0[a] + ((child >> a) & 1) * size;
                k1[a] = std::min(k0[a] + size, t1[a]);
                if (k0[a] >= t1[a]) empty = true;
            }
            if (empty) continue;
            if (classifyCells(sdf, g, k0, k1) != BlockClass::Mixed) continue;
            if (size <= kLeaf)
                s.leaves.push_back({k0[0], k0[1], k0[2]});
            else
                collectLeaves(t0, t1, size / 2, k0, s);
        }
    }

    // Values of the leaf's nodes not evaluated yet, in one evalMany call (nodes
    // in grid order, so that consecutive ones are mostly neighbours).
    void evaluate(const int t0[3], const int l0[3], const int l1[3], TileScratch& s) const
    {
        s.ids.clear();
        s.points.clear();
        for (int i = l0[0]; i <= l1[0]; ++i)
            for (int j = l0[1]; j <= l1[1]; ++j)
                for (int k = l0[2]; k <= l1[2]; ++k) {
                    const int id = local(i - t0[0], j - t0[1], k - t0[2]);
                    if (s.evaluated[size_t(id)]) continue;
                    s.ids.push_back(id);
                    s.points.push_back(g.node(i, j, k));
                    s.evaluated[size_t(id)] = 1;
                }
        if (s.ids.empty()) return;
        s.out.resize(s.ids.size());
        const SDF_SharedValues shared;  // a node under two parents evaluates each point once
        sdf.evalMany(g.node(l0[0], l0[1], l0[2]), g.node(l1[0], l1[1], l1[2]), s.points.data(), s.points.size(),
                     s.out.data());
        for (size_t n = 0; n < s.ids.size(); ++n) s.values[size_t(s.ids[n])] = storedValue(s.out[n]);
    }

    // Whether a key on node (i, j, k) may be produced by another tile: its node
    // lies on an inner tile plane across an axis other than `along` (-1: any).
    bool sharedKey(int i, int j, int k, int along) const
    {
        const int c[3] = {i, j, k};
        for (int a = 0; a < 3; ++a)
            if (a != along && c[a] > 0 && c[a] < g.nc[a] && c[a] % kTile == 0) return true;
        return false;
    }

    // Tile vertex of a cell edge's surface point.
    int edgeVertex(const int t0[3], int ci, int cj, int ck, int edge, const double* v, TileScratch& s,
                   TileOut& out) const
    {
        const int ca = kEdgeEnds[edge].lower, cb = kEdgeEnds[edge].upper, axis = kEdgeEnds[edge].axis;
        const double sv = v[ca], tv = v[cb];
        const int pi = ci + cornerOffset[ca][0], pj = cj + cornerOffset[ca][1], pk = ck + cornerOffset[ca][2];
        const int slot = local(pi - t0[0], pj - t0[1], pk - t0[2]) * 4 + axis;
        int& id = s.vertexOf[size_t(slot)];
        if (id >= 0) return id;
        id = int(out.keys.size());
        s.touched.push_back(slot);
        out.keys.push_back(uint64_t(g.index(pi, pj, pk)) * 4u + uint64_t(axis));
        const dvec3 P = g.node(pi, pj, pk);
        const dvec3 Q = g.node(ci + cornerOffset[cb][0], cj + cornerOffset[cb][1], ck + cornerOffset[cb][2]);
        dvec3 pos = isoPoint(P, sv, Q, tv, g.iso);
        if (g.refine)
            pos = keptOnEdge(P, Q, refinedIsoPoint(sdf, P, signedValue(sv, g.iso), Q, signedValue(tv, g.iso), g.iso, pos));
        out.positions.push_back(toPoint(pos));
        out.shared.push_back(sharedKey(pi, pj, pk, axis) ? 1 : 0);
        return id;
    }

    void polygonise(const int t0[3], const int l0[3], const int l1[3], TileScratch& s, TileOut& out) const
    {
        double v[8];
        for (int i = l0[0]; i < l1[0]; ++i)
            for (int j = l0[1]; j < l1[1]; ++j)
                for (int k = l0[2]; k < l1[2]; ++k) {
                    int cube = 0;
                    for (int c = 0; c < 8; ++c) {
                        v[c] = s.values[size_t(local(i - t0[0] + cornerOffset[c][0], j - t0[1] + cornerOffset[c][1],
                                                     k - t0[2] + cornerOffset[c][2]))];
                        if (isInside(v[c], g.iso)) cube |= 1 << c;
                    }
                    if (cube == 0 || cube == 255) continue;
                    const signed char* row = triTable[cube];
                    for (int t = 0; row[t] >= 0; t += 3) {
                        const int a = edgeVertex(t0, i, j, k, row[t], v, s, out);
                        const int b = edgeVertex(t0, i, j, k, row[t + 1], v, s, out);
                        const int c = edgeVertex(t0, i, j, k, row[t + 2], v, s, out);
                        out.triangles.push_back(a);
                        out.triangles.push_back(b);
                        out.triangles.push_back(c);
                    }
                }
    }

    const SDF_Base& sdf;
    const Grid& g;
};

// Tiles whose node boxes may hold the surface, in a fixed order.
std::vector<std::array<int, 3>> activeTiles(const SDF_Base& sdf, const Grid& g)
{
    int tiles[3], span = 1;
    for (int a = 0; a < 3; ++a) {
        tiles[a] = (g.nc[a] + kTile - 1) / kTile;
        while (span < tiles[a]) span *= 2;
    }
    struct Block {
        int t[3];
        int s;
    };
    std::vector<Block> level = {{{0, 0, 0}, span}};
    std::vector<std::array<int, 3>> result;
    while (!level.empty()) {
        const long nb = long(level.size());
        std::vector<uint8_t> keep(size_t(nb), 0);
#pragma omp parallel for schedule(dynamic, 4)
        for (long b = 0; b < nb; ++b) {
            const Block& blk = level[size_t(b)];
            int c0[3], c1[3];
            for (int a = 0; a < 3; ++a) {
                c0[a] = blk.t[a] * kTile;
                c1[a] = std::min((blk.t[a] + blk.s) * kTile, g.nc[a]);
            }
            keep[size_t(b)] = classifyCells(sdf, g, c0, c1) == BlockClass::Mixed ? 1 : 0;
        }
        std::vector<Block> next;
        for (long b = 0; b < nb; ++b) {
            if (!keep[size_t(b)]) continue;
            const Block& blk = level[size_t(b)];
            if (blk.s == 1) {
                result.push_back({blk.t[0], blk.t[1], blk.t[2]});
                continue;
            }
            const int h = blk.s / 2;
            for (int child = 0; child < 8; ++child) {
                Block c{{blk.t[0] + (child & 1) * h, blk.t[1] + ((child >> 1) & 1) * h, blk.t[2] + ((child >> 2) & 1) * h},
                        h};
                if (c.t[0] < tiles[0] && c.t[1] < tiles[1] && c.t[2] < tiles[2]) next.push_back(c);
            }
        }
        level.swap(next);
    }
    return result;
}

// Joins the tiles' vertices (one per key) and triangles into one mesh.
Mesh* assemble(std::vector<TileOut>& outs)
{
    const long nt = long(outs.size());
    // Keys that several tiles may hold: the first tile (in tile order) owns them.
    struct SharedRec {
        uint64_t key;
        int tile;
        int vertex;
    };
    std::vector<size_t> sharedStart(size_t(nt) + 1, 0);
    for (long t = 0; t < nt; ++t) {
        size_t c = 0;
        for (uint8_t f : outs[size_t(t)].shared) c += f;
        sharedStart[size_t(t) + 1] = sharedStart[size_t(t)] + c;
    }
    std::vector<SharedRec> recs(sharedStart[size_t(nt)]);
#pragma omp parallel for schedule(dynamic, 16)
    for (long t = 0; t < nt; ++t) {
        size_t w = sharedStart[size_t(t)];
        const TileOut& o = outs[size_t(t)];
        for (size_t v = 0; v < o.keys.size(); ++v)
            if (o.shared[v]) recs[w++] = {o.keys[v], int(t), int(v)};
    }
    // alias[t][v]: owner (tile << 32 | vertex) of a vertex another tile owns, else -1.
    // The records come in tile order, so the first one of a key met in them is
    // its owner: an open-addressing table of the keys seen so far finds it.
    std::vector<std::vector<int64_t>> alias(static_cast<size_t>(nt));
    for (long t = 0; t < nt; ++t) alias[size_t(t)].assign(outs[size_t(t)].keys.size(), -1);
    size_t slots = 16;
    while (slots < 2 * recs.size()) slots *= 2;
    constexpr uint64_t kEmpty = ~uint64_t(0);
    std::vector<uint64_t> seenKey(slots, kEmpty);
    std::vector<int64_t> seenOwner(slots);
    const int shift = 64 - __builtin_ctzll(slots);
    for (const SharedRec& r : recs) {
        size_t h = size_t((r.key * 0x9E3779B97F4A7C15ull) >> shift);
        while (seenKey[h] != kEmpty && seenKey[h] != r.key) h = (h + 1) & (slots - 1);
        if (seenKey[h] == kEmpty) {
            seenKey[h] = r.key;
            seenOwner[h] = (int64_t(r.tile) << 32) | r.vertex;
        } else {
            alias[size_t(r.tile)][size_t(r.vertex)] = seenOwner[h];
        }
    }
    recs.clear();
    recs.shrink_to_fit();

    std::vector<size_t> vStart(size_t(nt) + 1, 0), fStart(size_t(nt) + 1, 0);
    for (long t = 0; t < nt; ++t) {
        size_t owned = 0;
        for (int64_t a : alias[size_t(t)]) owned += a < 0 ? 1 : 0;
        vStart[size_t(t) + 1] = vStart[size_t(t)] + owned;
        fStart[size_t(t) + 1] = fStart[size_t(t)] + outs[size_t(t)].triangles.size() / 3;
    }
    Mesh* mesh = new Mesh;
    mesh->vertices.resize(vStart[size_t(nt)]);
    mesh->faces.resize(fStart[size_t(nt)]);
    std::vector<std::vector<int>> gid(static_cast<size_t>(nt));
#pragma omp parallel for schedule(dynamic, 16)
    for (long t = 0; t < nt; ++t) {
        const TileOut& o = outs[size_t(t)];
        std::vector<int>& ids = gid[size_t(t)];
        ids.assign(o.keys.size(), -1);
        size_t w = vStart[size_t(t)];
        for (size_t v = 0; v < o.keys.size(); ++v) {
            if (alias[size_t(t)][v] >= 0) continue;
            ids[v] = int(w);
            mesh->vertices[w++] = o.positions[v];
        }
    }
#pragma omp parallel for schedule(dynamic, 16)
    for (long t = 0; t < nt; ++t) {
        TileOut& o = outs[size_t(t)];
        const std::vector<int>& ids = gid[size_t(t)];
        auto global = [&](int v) {
            const int64_t a = alias[size_t(t)][size_t(v)];
            return a < 0 ? ids[size_t(v)] : gid[size_t(a >> 32)][size_t(a & 0xffffffff)];
        };
        size_t w = fStart[size_t(t)];
        for (size_t i = 0; i + 2 < o.triangles.size(); i += 3)
            mesh->faces[w++] = Mesh::Face(global(o.triangles[i]), global(o.triangles[i + 1]), global(o.triangles[i + 2]));
    }
    return mesh;
}

}  // namespace

// ===================================================================== per-cell records

SDF_Cube::SDF_Cube(const SDF_Rect3& cell, const SDF_Base& sdf)
{
    for (int c = 0; c < 8; ++c) {
        for (int a = 0; a < 3; ++a) corners[c][a] = cell.origin[a] + cornerOffset[c][a] * cell.size[a];
        values[c] = storedValue(sdf.eval(corners[c]));
    }
}

int SDF_Cube::sign_config(double iso) const
{
    int cube = 0;
    for (int c = 0; c < 8; ++c)
        if (isInside(values[c], iso)) cube |= 1 << c;
    return cube;
}

dvec3 SDF_Cube::lerp_Vertex(double iso, int a, int b) const
{
    return isoPoint(corners[a], values[a], corners[b], values[b], iso);
}

SDF_IntersectInfo SDF_Cube::intersect(double iso) const
{
    SDF_IntersectInfo info;
    info.cubeIndex = sign_config(iso);
    const int mask = edgeTable[info.cubeIndex];
    for (int e = 0; e < 12; ++e) {
        if (!(mask & (1 << e))) continue;
        // From the edge's lower end, so that the cells around an edge compute the
        // same point and the weld joins them.
        int a = edgeCorners[e][0], b = edgeCorners[e][1];
        for (int x = 0; x < 3; ++x)
            if (cornerOffset[a][x] > cornerOffset[b][x]) std::swap(a, b);
        info.points[e] = lerp_Vertex(iso, a, b);
    }
    return info;
}

// ===================================================================== mesher

SDF_Render::SDF_Render() : box{dvec3(0, 0, 0), dvec3(0, 0, 0)} {}

Mesh* SDF_Render::march_cube(const SDF_Base& sdf, const dvec3& cell, double iso) { return march_cube_new(sdf, cell, iso); }

Mesh* SDF_Render::march_cube(const SDF_Base& sdf, int n)
{
    if (n <= 0) {
        Mesh::eprintf("SDF_Render: the number of cells must be positive (got %d)\n", n);
        return nullptr;
    }
    const SDF_Rect3 d = sdf.getDomain();
    return march_cube_new(sdf, d.size * (1.0 / n), 0.0);
}

void SDF_Render::append_triangles(const SDF_IntersectInfo& info, Mesh* mesh)
{
    if (info.cubeIndex == 0 || info.cubeIndex == 255) return;
    for (const signed char* row = triTable[info.cubeIndex]; *row >= 0; ++row)
        mesh->vertices.push_back(toPoint(info.points[*row]));
}

void SDF_Render::append_triangles_parallel(const SDF_IntersectInfo& info, std::vector<point>& out)
{
    if (info.cubeIndex == 0 || info.cubeIndex == 255) return;
    for (const signed char* row = triTable[info.cubeIndex]; *row >= 0; ++row) out.push_back(toPoint(info.points[*row]));
}

Mesh* SDF_Render::march_cube_new(const SDF_Base& sdf, const dvec3& cell, double iso)
{
    TimeMeasure tm;
    tm.message("New march_cube process");
    SDF_Rect3 widened;
    Grid g;
    if (!setupGrid(sdf, cell, iso, widened, g)) return nullptr;
    g.refine = refineVertices;

    tm.message("Eval grid");
    const std::vector<std::array<int, 3>> tiles = activeTiles(sdf, g);
    const long nt = long(tiles.size());
    std::vector<TileOut> outs(static_cast<size_t>(nt));
    tm.message("Marching cube");
    const TileMesher mesher(sdf, g);
#pragma omp parallel
    {
        TileScratch scratch;
#pragma omp for schedule(dynamic, 1)
        for (long t = 0; t < nt; ++t) mesher.run(tiles[size_t(t)].data(), scratch, outs[size_t(t)]);
    }
    tm.notify("Marching cube evaluated");

    size_t triangles = 0;
    for (const TileOut& o : outs) triangles += o.triangles.size();
    if (triangles == 0) return nullptr;
    tm.message("Start gluing");
    Mesh* mesh = assemble(outs);
    outs.clear();
    outs.shrink_to_fit();
    mesh->need_normals();
    tm.notify("Gluing completed");
    return mesh;
}

Mesh* SDF_Render::march_cube_old(const SDF_Base& sdf, const dvec3& cell, double iso)
{
    Grid g;
    if (!setupGrid(sdf, cell, iso, box, g)) return nullptr;
    // The same cells as the grid mesher.
    const int nx = g.nc[0], ny = g.nc[1], nz = g.nc[2];
    std::vector<std::vector<point>> slabs(static_cast<size_t>(nx));
#pragma omp parallel for schedule(static)
    for (int i = 0; i < nx; ++i) {
        std::vector<point>& pts = slabs[size_t(i)];
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k) {
                const SDF_Rect3 c{g.node(i, j, k), cell};
                const SDF_Cube cube(c, sdf);
                append_triangles_parallel(cube.intersect(iso), pts);
            }
    }
    Mesh* mesh = new Mesh;
    for (std::vector<point>& s : slabs) {
        mesh->vertices.insert(mesh->vertices.end(), s.begin(), s.end());
        std::vector<point>().swap(s);
    }
    const int nf = int(mesh->vertices.size() / 3);
    mesh->faces.reserve(size_t(nf));
    for (int t = 0; t < nf; ++t) mesh->faces.push_back(Mesh::Face(3 * t, 3 * t + 1, 3 * t + 2));
    if (mesh->vertices.empty()) {
        delete mesh;
        return nullptr;
    }
    Mesh* welded = meshkernel::gluedMesh(mesh, false, false, 1e-5f);
    if (!welded) return mesh;
    delete mesh;
    return welded;
}
