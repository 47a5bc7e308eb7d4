// Surface checks for the part library tests: directed-edge counts, enclosed
// volume, extents and the comparison of two meshes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Mesh.h"

namespace partchecks {

using meshkernel::Mesh;
using meshkernel::point;

// The mesh library's messages stay off in these tests.
const bool quietMeshes = (Mesh::set_verbose(false), true);

struct SurfaceStats {
    int boundaryEdges = 0;   // directed edges whose reverse no face has
    int nonManifold = 0;     // directed edges in more than one face, or whose reverse is
    int degenerate = 0;      // faces naming a vertex twice
    int outOfRange = 0;      // faces naming a vertex that does not exist
    int unusedVertices = 0;  // vertices no face uses
    double volume = 0.0;     // signed, with the faces' winding
};

inline uint64_t edgeKey(int from, int to) { return (uint64_t(uint32_t(from)) << 32) | uint32_t(to); }

inline SurfaceStats surfaceStats(const Mesh& m)
{
    SurfaceStats s;
    std::vector<uint64_t> directed;
    std::vector<bool> used(m.vertices.size(), false);
    const int nv = int(m.vertices.size());
    for (const auto& f : m.faces) {
        bool ok = true;
        for (int k = 0; k < 3; ++k) ok = ok && f[k] >= 0 && f[k] < nv;
        if (!ok) {
            ++s.outOfRange;
            continue;
        }
        if (f[0] == f[1] || f[1] == f[2] || f[0] == f[2]) ++s.degenerate;
        for (int k = 0; k < 3; ++k) {
            directed.push_back(edgeKey(f[k], f[(k + 1) % 3]));
            used[size_t(f[k])] = true;
        }
        const point &a = m.vertices[size_t(f[0])], &b = m.vertices[size_t(f[1])], &c = m.vertices[size_t(f[2])];
        s.volume += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
                     double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
                     double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) / 6.0;
    }
    std::sort(directed.begin(), directed.end());
    for (size_t i = 0; i < directed.size();) {
        size_t j = i;
        while (j < directed.size() && directed[j] == directed[i]) ++j;
        if (j - i > 1) ++s.nonManifold;
        const uint64_t e = directed[i];
        const auto r = std::equal_range(directed.begin(), directed.end(), edgeKey(int(e & 0xffffffffu), int(e >> 32)));
        if (r.first == r.second) ++s.boundaryEdges;
        else if (r.second - r.first != 1) ++s.nonManifold;
        i = j;
    }
    for (bool u : used) s.unusedVertices += u ? 0 : 1;
    return s;
}

inline bool isClosedSolid(const Mesh& m, int markers = 0)
{
    const SurfaceStats s = surfaceStats(m);
    return s.boundaryEdges == 0 && s.nonManifold == 0 && s.degenerate == 0 && s.outOfRange == 0 &&
           s.unusedVertices == markers && s.volume > 0;
}

struct Extents {
    point lo, hi;
};

// Extents of the first `count` vertices (all when negative).
inline Extents extents(const Mesh& m, int count = -1)
{
    const size_t n = count < 0 ? m.vertices.size() : size_t(count);
    Extents e{m.vertices[0], m.vertices[0]};
    for (size_t i = 0; i < n; ++i) {
        e.lo.min(m.vertices[i]);
        e.hi.max(m.vertices[i]);
    }
    return e;
}

inline bool sameMesh(const Mesh& a, const Mesh& b)
{
    return a.vertices == b.vertices && a.faces == b.faces;
}

using MeshPtr = std::unique_ptr<Mesh>;

}  // namespace partchecks
