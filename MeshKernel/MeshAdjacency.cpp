// Connectivity tables of a mesh: vertex neighbours, vertex-to-face lists and the
// face across each edge; boundary and closedness tests; orientation flip.
#include <omp.h>

#include <cstdint>

#include "Mesh.h"

namespace meshkernel {

namespace {

// True when all three corners of f name an existing vertex. Faces that do not are
// left out of the tables instead of being used to index past the end of them.
inline bool faceInRange(const Mesh::Face& f, int nv)
{
    return f[0] >= 0 && f[0] < nv && f[1] >= 0 && f[1] < nv && f[2] >= 0 && f[2] < nv;
}

// Number of face corners naming each vertex.
std::vector<int> cornerCounts(const Mesh& m)
{
    const int nv = int(m.vertices.size());
    std::vector<int> count(nv, 0);
    for (const Mesh::Face& f : m.faces) {
        if (!faceInRange(f, nv)) continue;
        ++count[f[0]];
        ++count[f[1]];
        ++count[f[2]];
    }
    return count;
}

// Tables of larger meshes are filled by several threads.
constexpr size_t kParallelFaces = 32768;

// The calling thread's share of the vertices 0 .. nv - 1 in a parallel region.
struct VertexRange {
    int lo, hi;
    explicit VertexRange(int nv)
        : lo(int(int64_t(nv) * omp_get_thread_num() / omp_get_num_threads())),
          hi(int(int64_t(nv) * (omp_get_thread_num() + 1) / omp_get_num_threads()))
    {
    }
    bool holds(int v) const { return v >= lo && v < hi; }
};

inline void appendUnique(std::vector<int>& list, int v)
{
    for (int x : list)
        if (x == v) return;
    list.push_back(v);
}

}  // namespace

void Mesh::need_neighbors(bool recompute)
{
    lazy_build(
        LT_NEIGHBORS, recompute, [this] { return !neighbors.empty(); },
        [this, recompute] {
            if (recompute) neighbors.clear();
            if (!neighbors.empty() || faces.empty()) return;
            dprintf("Finding vertex neighbors... ");
            const int nv = int(vertices.size());
            const std::vector<int> count = cornerCounts(*this);
            neighbors.resize(nv);
            // An interior vertex of a manifold has as many neighbours as corners, a
            // boundary vertex one more: reserving that avoids any regrowth.
#pragma omp parallel for schedule(static)
            for (int v = 0; v < nv; ++v) neighbors[v].reserve(size_t(count[v]) + 2);
            // Each thread fills the lists of its own range of vertices, in face order.
#pragma omp parallel if (faces.size() > kParallelFaces)
            {
                const VertexRange r(nv);
                for (const Face& fc : faces) {
                    if (!faceInRange(fc, nv)) continue;
                    for (int j = 0; j < 3; ++j) {
                        if (!r.holds(fc[j])) continue;
                        std::vector<int>& list = neighbors[fc[j]];
                        appendUnique(list, fc[(j + 1) % 3]);
                        appendUnique(list, fc[(j + 2) % 3]);
                    }
                }
            }
            dprintf("Done.\n");
        });
}

void Mesh::need_adjacentfaces(bool recompute)
{
    lazy_build(
        LT_ADJACENTFACES, recompute, [this] { return adjacentfaces.size() == vertices.size(); },
        [this, recompute] {
            if (!recompute && adjacentfaces.size() == vertices.size()) return;
            adjacentfaces.clear();
            if (faces.empty()) return;
            dprintf("Finding vertex to triangle maps... ");
            const int nv = int(vertices.size());
            const int nf = int(faces.size());
            const std::vector<int> count = cornerCounts(*this);
            adjacentfaces.resize(nv);
#pragma omp parallel for schedule(static)
            for (int v = 0; v < nv; ++v) adjacentfaces[v].reserve(size_t(count[v]));
            // Each thread fills the lists of its own range of vertices, in face order.
#pragma omp parallel if (size_t(nf) > kParallelFaces)
            {
                const VertexRange r(nv);
                for (int f = 0; f < nf; ++f) {
                    const Face& fc = faces[f];
                    if (!faceInRange(fc, nv)) continue;
                    for (int j = 0; j < 3; ++j)
                        if (r.holds(fc[j])) adjacentfaces[fc[j]].push_back(f);
                }
            }
            dprintf("Done.\n");
        });
}

void Mesh::need_across_edge(bool recompute)
{
    lazy_build(
        LT_ACROSS_EDGE, recompute, [this] { return !across_edge.empty(); },
        [this, recompute] {
            if (recompute) across_edge.clear();
            if (!across_edge.empty()) return;
            need_adjacentfaces(false);
            if (adjacentfaces.empty()) return;
            dprintf("Finding across-edge maps... ");
            const int nv = int(vertices.size());
            const int nf = int(faces.size());
            across_edge.assign(nf, Face(-1, -1, -1));
#pragma omp parallel for schedule(static)
            for (int f = 0; f < nf; ++f) {
                const Face& fc = faces[f];
                if (!faceInRange(fc, nv)) continue;
                for (int j = 0; j < 3; ++j) {
                    const int a = fc[(j + 1) % 3];
                    const int b = fc[(j + 2) % 3];
                    // The partner runs the edge the other way: b right before a. Such a
                    // face has b as a corner, so it is also in b's list.
                    for (int g : adjacentfaces[a]) {
                        if (g == f) continue;
                        const Face& gc = faces[g];
                        if ((gc[0] == a && gc[2] == b) || (gc[1] == a && gc[0] == b) || (gc[2] == a && gc[1] == b)) {
                            across_edge[f][j] = g;
                            break;
                        }
                    }
                }
            }
            dprintf("Done.\n");
        });
}

bool Mesh::is_bdy(int v)
{
    // Without faces every vertex has no neighbours and no faces.
    if (faces.empty()) return false;
    need_neighbors(false);
    need_adjacentfaces(false);
    const size_t nn = size_t(v) < neighbors.size() ? neighbors[v].size() : 0;
    const size_t na = size_t(v) < adjacentfaces.size() ? adjacentfaces[v].size() : 0;
    return nn != na;
}

bool Mesh::isClosed()
{
    const int nv = int(vertices.size());
    if (nv == 0 || faces.empty()) return true;
    need_neighbors(false);
    need_adjacentfaces(false);
    for (int v = 0; v < nv; ++v) {
        const size_t nn = size_t(v) < neighbors.size() ? neighbors[v].size() : 0;
        const size_t na = size_t(v) < adjacentfaces.size() ? adjacentfaces[v].size() : 0;
        if (nn != na) return false;
    }
    return true;
}

void Mesh::flip()
{
    const int nf = int(faces.size());
#pragma omp parallel for schedule(static)
    for (int f = 0; f < nf; ++f) std::swap(faces[f][1], faces[f][2]);
    const int nv = int(vertices.size());
    if (normals.size() == size_t(nv)) {
#pragma omp parallel for schedule(static)
        for (int v = 0; v < nv; ++v) normals[v] = -normals[v];
    }
}

}  // namespace meshkernel
