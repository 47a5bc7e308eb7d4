// Checks shared by the decimation and remeshing tests: closed-manifold
// orientation, face flips against the input surface, a two-sided Hausdorff
// distance measured with the kernel's point-to-mesh distance, and a bumpy
// height-field grid.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "KDtree.h"
#include "Octree.h"
#include "TestMeshes.h"
#include "meshDistance.h"

namespace decimtest {

using meshkernel::Mesh;
using meshkernel::point;

// Every directed edge once and its reverse once: closed, manifold, oriented.
inline ::testing::AssertionResult closedManifold(const Mesh& m)
{
    std::map<std::pair<int, int>, int> directed;
    for (const Mesh::Face& f : m.faces) {
        if (f[0] == f[1] || f[1] == f[2] || f[2] == f[0]) return ::testing::AssertionFailure() << "degenerate face";
        for (int j = 0; j < 3; ++j) ++directed[{f[j], f[(j + 1) % 3]}];
    }
    for (const auto& [e, n] : directed)
        if (n != 1 || !directed.count({e.second, e.first}))
            return ::testing::AssertionFailure() << "edge " << e.first << "-" << e.second << " used " << n
                                                 << " times or unpaired";
    return ::testing::AssertionSuccess();
}

// Faces whose normal points against the input's vertex normal nearest to their
// centroid (turned over by the simplification).
inline int flippedFaces(Mesh& input, const Mesh& result)
{
    input.need_normals(false);
    meshkernel::KDtree tree(input.vertices);
    int flipped = 0;
    for (const Mesh::Face& f : result.faces) {
        const point a = result.vertices[size_t(f[0])], b = result.vertices[size_t(f[1])],
                    c = result.vertices[size_t(f[2])];
        const point centroid = (a + b + c) / 3.0f;
        const int v = tree.closest_to_pt_idx(centroid.data());
        if (v < 0) continue;
        if (!(dot(cross(b - a, c - a), input.normals[size_t(v)]) > 0.0f)) ++flipped;
    }
    return flipped;
}

// Largest distance from the vertices of one mesh to the surface of the other,
// both ways.
inline double hausdorff(const Mesh& a, const Mesh& b)
{
    const meshkernel::meshDistance da(&a), db(&b);
    double worst = 0;
#pragma omp parallel for reduction(max : worst)
    for (int i = 0; i < int(a.vertices.size()); ++i)
        worst = std::max(worst, double(db.getUnsignedDistanceFrom(a.vertices[size_t(i)])));
#pragma omp parallel for reduction(max : worst)
    for (int i = 0; i < int(b.vertices.size()); ++i)
        worst = std::max(worst, double(da.getUnsignedDistanceFrom(b.vertices[size_t(i)])));
    return worst;
}

// testmesh::grid(n) with the heights of gentle bumps (open, all faces +z).
inline Mesh* bumpyGrid(int n)
{
    Mesh* m = testmesh::grid(n);
    for (point& p : m->vertices) p[2] = 0.6f * std::sin(p[0] * 0.5f) * std::cos(p[1] * 0.4f);
    return m;
}

// A thin closed ring: a tube of four sides (radius 0.5) around a circle of
// radius 5, in 60 steps (480 faces). Collapsed far, the ends of an edge soon
// share more neighbours than the edge's own two.
inline Mesh* thinRing()
{
    Mesh* m = new Mesh;
    const int nu = 60, nv = 4;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const float u = float(2 * M_PI * i / nu), v = float(2 * M_PI * j / nv);
            const float w = 5.0f + 0.5f * std::cos(v);
            m->vertices.push_back(point(w * std::cos(u), w * std::sin(u), 0.5f * std::sin(v)));
        }
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const int a = i * nv + j, b = ((i + 1) % nu) * nv + j, c = ((i + 1) % nu) * nv + (j + 1) % nv,
                      d = i * nv + (j + 1) % nv;
            m->faces.push_back(Mesh::Face(a, b, c));
            m->faces.push_back(Mesh::Face(a, c, d));
        }
    return m;
}

// Adds to an open mesh what a scan can carry at its border: a flap of two faces
// back to back on a border edge (the edge then has three faces, one of its
// directions twice).
inline void addBorderFlap(Mesh& m)
{
    std::map<std::pair<int, int>, int> directed;
    for (const Mesh::Face& f : m.faces)
        for (int c = 0; c < 3; ++c) ++directed[{f[c], f[(c + 1) % 3]}];
    for (const auto& [e, n] : directed)
        if (!directed.count({e.second, e.first})) {
            const int u = e.first, w = e.second, x = int(m.vertices.size());
            m.vertices.push_back((m.vertices[size_t(u)] + m.vertices[size_t(w)]) * 0.5f + point(0, 0, 0.4f));
            m.faces.push_back(Mesh::Face(u, x, w));
            m.faces.push_back(Mesh::Face(w, x, u));
            return;
        }
}

// Directed edges used by more than one face (a non-manifold edge or a face
// turned against its neighbour), and edges with one face (open).
inline std::pair<int, int> badAndOpenEdges(const Mesh& m)
{
    std::map<std::pair<int, int>, int> directed;
    for (const Mesh::Face& f : m.faces)
        for (int c = 0; c < 3; ++c) ++directed[{f[c], f[(c + 1) % 3]}];
    int bad = 0, open = 0;
    for (const auto& [e, n] : directed) {
        bad += n > 1;
        open += !directed.count({e.second, e.first});
    }
    return {bad, open};
}

// Octree over a mesh as its users set it up: bounding sphere, radius / 30.
inline std::unique_ptr<meshkernel::Octree> makeOctree(Mesh* m)
{
    m->need_bsphere(true);
    auto tree = std::make_unique<meshkernel::Octree>(m, m->bsphere.center, m->bsphere.r, m->bsphere.r / 30.0f);
    tree->build();
    return tree;
}

// Vertices with a valence-deficient fan (on an open boundary), as positions.
inline std::vector<point> borderPositions(Mesh& m)
{
    std::map<std::pair<int, int>, int> undirected;
    for (const Mesh::Face& f : m.faces)
        for (int j = 0; j < 3; ++j) ++undirected[{std::min(f[j], f[(j + 1) % 3]), std::max(f[j], f[(j + 1) % 3])}];
    std::vector<char> border(m.vertices.size(), 0);
    for (const auto& [e, n] : undirected)
        if (n == 1) border[size_t(e.first)] = border[size_t(e.second)] = 1;
    std::vector<point> out;
    for (size_t i = 0; i < border.size(); ++i)
        if (border[i]) out.push_back(m.vertices[i]);
    return out;
}

inline bool hasVertexAt(const Mesh& m, const point& p)
{
    return std::any_of(m.vertices.begin(), m.vertices.end(), [&](const point& q) { return q == p; });
}

}  // namespace decimtest
