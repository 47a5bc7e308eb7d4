// Search data a registration keeps for its whole run, so that the overlap weights
// and the pair searches of later iterations do not redo the work of earlier ones.
// Everything here depends only on the meshes' own vertices and faces (local
// coordinates), never on the placements: each mesh's occupancy grid, its open-border
// vertices, each vertex's distance to the nearest of them (computed when first
// needed), and for every vertex the vertex of the other mesh that was found nearest
// to it last time, where the next search for that vertex starts. The results of the
// searches do not depend on these starts; only their cost does.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "Grid.h"
#include "KDtree.h"
#include "Mesh.h"

namespace meshkernel {

// xf * p as the kernel's transform operator computes it (in double, with the
// projective divide), but without the three divisions where w is exactly 1, as it is
// for every rigid, scaled or affine placement: dividing by 1 changes no value.
inline point map_point(const xform& xf, const point& p)
{
    const double x = p[0], y = p[1], z = p[2];
    const double* m = xf.m;
    const double w = m[3] * x + m[7] * y + m[11] * z + m[15];
    double rx = m[0] * x + m[4] * y + m[8] * z + m[12];
    double ry = m[1] * x + m[5] * y + m[9] * z + m[13];
    double rz = m[2] * x + m[6] * y + m[10] * z + m[14];
    if (w != 1.0) {
        rx /= w;
        ry /= w;
        rz /= w;
    }
    return point(float(rx), float(ry), float(rz));
}

// One mesh's share. Built by IcpSearchCache::bind, filled as the searches need it.
class IcpMeshSearch {
public:
    const Mesh* mesh = nullptr;

    // Occupancy grid over the mesh's vertices (built on first use).
    const Grid& grid();

    // Open-border flag per vertex, as Mesh::is_bdy answers it (all 0 for a mesh
    // without faces); the mesh's neighbour and face lists must be built.
    const std::vector<char>& border();
    bool hasBorder() { return !border().empty() && !borderPoints.empty(); }

    // The normal-agreement search over tree (which must index this mesh's
    // vertices) with this mesh's normals and, unless it is a point cloud, its
    // open-border flags as always accepted (built on first use; null when the
    // tree indexes another array or the normals are missing). Call border()
    // first where there are faces.
    const KDtree::NormalFilter* normalFilter(const KDtree* tree, bool cloud);

    // True when every open-border vertex lies farther than t from vertex v (with
    // exact arithmetic, up to a relative 2^-20); false also where that is unknown.
    // Looks no farther than cap (> t) for border vertices and keeps what it found,
    // so a later question about v costs a look-up. Any number of threads may ask at
    // once once border() was called. hint carries a border point index from one
    // question of a thread to its next (start with -1).
    bool borderFartherThan(int v, float t, float cap, int& hint);

    // What the last overlap evaluation of this mesh's vertices (placed into the
    // other mesh's frame) found, per vertex: the vertex of the other mesh it took
    // as nearest (a search start; -1 unknown, -2 when none lay within the
    // distance limit); and, where that was certain, a bound: >= 0, the nearest
    // vertex lies within it of the placed position (an upper bound of the exact
    // distance); < 0, no vertex of the other mesh lies within minus it; not a
    // number: nothing known. lastPlacement is the placement used then.
    std::vector<int> nearest;
    std::vector<float> bound;
    xform lastPlacement;
    bool placed = false;

private:
    friend class IcpSearchCache;
    void reset(const Mesh* m);

    size_t nv_ = 0, nf_ = 0;  // the counts it was bound with
    std::unique_ptr<Grid> grid_;
    bool borderBuilt_ = false;
    std::vector<char> border_;
    std::vector<point> borderPoints;
    std::unique_ptr<KDtree> borderTree_;
    // Per vertex: the distance to the nearest border vertex (>= 0, the square root
    // of the float squared distance), or minus a lower bound of it where no border
    // vertex lay within the distance searched; not a number until computed.
    std::vector<float> borderDist_;
    const KDtree* filterTree_ = nullptr;
    std::unique_ptr<KDtree::NormalFilter> filter_;
};

// The two meshes' shares for one registration of mesh 2 onto mesh 1.
class IcpSearchCache {
public:
    // Makes the cache describe the two meshes: kept as it is when it already does
    // (same meshes with the same vertex and face counts), started afresh otherwise.
    // The meshes' vertices, faces and normals must not change while the cache is
    // in use.
    void bind(const Mesh* mesh1, const Mesh* mesh2);

    IcpMeshSearch side[2];
};

}  // namespace meshkernel
