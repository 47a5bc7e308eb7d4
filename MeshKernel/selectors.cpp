// Selection and neighbourhood operations on a mesh.
#include "selectors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "KDtree.h"
#include "MeshRemove.h"
#include "Octree.h"
#include "intersectors/ray_mesh_intersectors.h"

namespace meshkernel {

namespace {

bool validVertex(const Mesh* mesh, int v)
{
    return v >= 0 && size_t(v) < mesh->vertices.size();
}

// flags holds one mark per vertex.
bool vertexMarks(const Mesh* mesh)
{
    return mesh->flags.size() == mesh->vertices.size();
}

// neighbors built and usable (a mesh without faces has none).
bool haveNeighbors(Mesh* mesh)
{
    mesh->need_neighbors(false);
    return mesh->neighbors.size() == mesh->vertices.size();
}

}  // namespace

void selectBoundaryRings(Mesh* mesh, int n)
{
    if (!mesh) return;
    const size_t nv = mesh->vertices.size();
    mesh->need_adjacentfaces(false);
    mesh->need_selectionVertices();
    mesh->flags.resize(nv, 0u);
    for (size_t i = 0; i < nv; ++i)
        if (mesh->is_bdy(int(i))) {
            mesh->selectionVertices[i] = true;
            mesh->flags[i] = 1;
        }
    if (n > 0) growSelectionRings(mesh, unsigned(n));
    mesh->flags.clear();
}

void growSelectionRings(Mesh* mesh, unsigned int n)
{
    if (!mesh || !vertexMarks(mesh)) return;
    const size_t nv = mesh->vertices.size();
    std::vector<unsigned int>& flags = mesh->flags;
    if (haveNeighbors(mesh)) {
        // Pass i marks the unmarked neighbours of the vertices marked i with
        // i + 1: one ring per pass. (Raising marked neighbours as well would let
        // a vertex raised before its turn skip the pass and leave whole rings
        // out, and would never let the marks settle.)
        const unsigned int highest = nv ? *std::max_element(flags.begin(), flags.end()) : 0u;
        for (unsigned int i = 1; i <= n && i < std::numeric_limits<unsigned int>::max(); ++i) {
            bool grew = false;
            for (size_t j = 0; j < nv; ++j) {
                if (flags[j] != i) continue;
                for (const int w : mesh->neighbors[j])
                    if (validVertex(mesh, w) && flags[size_t(w)] == 0) {
                        flags[size_t(w)] = i + 1;
                        grew = true;
                    }
            }
            // No new mark and none above i from the caller: every later pass
            // would find nothing to expand.
            if (!grew && i >= highest) break;
        }
    }
    mesh->need_selectionVertices();
    for (size_t j = 0; j < nv; ++j)
        if (flags[j] != 0) mesh->selectionVertices[j] = true;
}

std::vector<int> collectConnectedFaces(Mesh* mesh, int index, const std::vector<int>& faceList)
{
    std::vector<int> out;
    if (!mesh || index < 0 || size_t(index) >= faceList.size()) return out;
    const size_t nf = mesh->faces.size();
    std::vector<unsigned int>& flags = mesh->flags;
    const std::vector<Mesh::Face>& across = mesh->across_edge;
    auto inList = [&](int f) { return std::find(faceList.begin(), faceList.end(), f) != faceList.end(); };
    // A face is usable when it names an entry of the mark table.
    auto marked0 = [&](int f) { return f >= 0 && size_t(f) < flags.size() && flags[size_t(f)] == 0; };

    // The walk runs once per vertex in the cleaner: keep the stack's storage.
    thread_local std::vector<int> stack;
    stack.clear();
    stack.push_back(faceList[size_t(index)]);
    out.reserve(faceList.size());
    while (!stack.empty()) {
        const int f = stack.back();
        stack.pop_back();
        if (!marked0(f) || !inList(f)) continue;
        flags[size_t(f)] = 1;
        out.push_back(f);
        if (size_t(f) >= across.size() || size_t(f) >= nf) continue;
        for (int j = 0; j < 3; ++j) {
            const int c = across[size_t(f)][j];
            if (c >= 0 && marked0(c) && inList(c)) stack.push_back(c);
        }
    }
    return out;
}

void selectPointsAround(Mesh* mesh, const std::vector<vec4>& spheres)
{
    if (!mesh) return;
    const size_t nv = mesh->vertices.size();
    mesh->flags.assign(nv, 0u);
    if (nv > 0 && !spheres.empty()) {
        KDtree tree(mesh->vertices);
        std::vector<const float*> found;
        for (const vec4& s : spheres) {
            // The tree reads a radius of 0 or less as "everything".
            if (!(s[3] > 0.0f) || !std::isfinite(s[3])) continue;
            const point centre(s[0], s[1], s[2]);
            tree.find_n_closest_to_pt(found, centre, s[3]);
            const long nf = long(found.size());
            // Each vertex occurs once per sphere: no two iterations write one mark.
#pragma omp parallel for schedule(static)
            for (long k = 0; k < nf; ++k) mesh->flags[size_t(tree.getIndex(found[size_t(k)]))] = 1;
        }
    }
    mesh->selectVerticesByFlag(0, false);
    mesh->flags.clear();
}

namespace {

// Whether the ray meets a face (other than those having vertex `skip` as a
// corner) at a parameter above `threshold`. Candidates come from the octree
// nodes whose faces' box the ray meets: a face is filed under the cubes of its
// corners but may cross other cubes, and a ray running in a plane where cubes
// meet belongs to neither side's slab test, so the crossed cubes alone can miss
// the face hit. Stops at the first hit.
bool rayHitsFaces(const Mesh* mesh, Octree* octree, const point& origin, const point& direction, double threshold,
                  int skip, std::vector<Octree*>& nodes)
{
    nodes.clear();
    octree->rayIntersectFaceBounds(origin, direction, nodes);
    const size_t nv = mesh->vertices.size(), nf = mesh->faces.size();
    for (const Octree* node : nodes) {
        const int count = node->getNumberOfFaces();
        for (int k = 0; k < count; ++k) {
            const int f = node->getFaceIndex(k);
            if (f < 0 || size_t(f) >= nf) continue;
            const Mesh::Face& face = mesh->faces[size_t(f)];
            if (face[0] == skip || face[1] == skip || face[2] == skip) continue;
            if (size_t(face[0]) >= nv || size_t(face[1]) >= nv || size_t(face[2]) >= nv) continue;
            double t, u, v;
            if (rayTriangleIntersect(origin, direction, mesh->vertices[size_t(face[0])],
                                     mesh->vertices[size_t(face[1])], mesh->vertices[size_t(face[2])], t, u, v) &&
                t > threshold)
                return true;
        }
    }
    return false;
}

}  // namespace

bool rayHitsMesh(Mesh* mesh, Octree* octree, const point& direction, const point& origin)
{
    if (!mesh || !octree) return false;
    std::vector<Octree*> nodes;
    return rayHitsFaces(mesh, octree, origin, direction, 0.00005, -1, nodes);
}

bool rayHitsMeshFromFront(Mesh* mesh, Octree* octree, const point& direction, const point& origin,
                          const point& normal)
{
    if (!mesh || !octree) return false;
    if (!(dot(normal, direction) > 0.0f)) return false;
    std::vector<Octree*> nodes;
    return rayHitsFaces(mesh, octree, origin, direction, 0.05, -1, nodes);
}

bool selectOccludedAlongDirection(Mesh* mesh, Octree* octree, const point& direction)
{
    if (!mesh) return false;
    mesh->need_adjacentfaces(false);
    mesh->cleanVerticesSelection();
    mesh->cleanFacesSelection();
    const long nv = long(mesh->vertices.size());
    if (!octree || mesh->normals.size() != size_t(nv)) return false;

    // One byte per vertex: the bitset's bits share words and cannot be written
    // from several threads.
    std::vector<uint8_t> hidden(size_t(nv), 0);
    for (const point e : {-direction, direction}) {
#pragma omp parallel
        {
            std::vector<Octree*> nodes;
#pragma omp for schedule(dynamic, 256)
            for (long i = 0; i < nv; ++i) {
                if (!(dot(mesh->normals[size_t(i)], e) > 0.0f)) continue;
                hidden[size_t(i)] =
                    rayHitsFaces(mesh, octree, mesh->vertices[size_t(i)], e, 0.0, int(i), nodes) ? 1 : 0;
            }
        }
    }
    bool any = false;
    for (long i = 0; i < nv; ++i) {
        mesh->selectionVertices[size_t(i)] = hidden[size_t(i)] != 0;
        any = any || hidden[size_t(i)] != 0;
    }
    const size_t nf = mesh->faces.size();
    auto sel = [&](int v) { return v >= 0 && v < nv && hidden[size_t(v)] != 0; };
    if (mesh->adjacentfaces.size() == size_t(nv))
        for (long i = 0; i < nv; ++i)
            for (const int f : mesh->adjacentfaces[size_t(i)]) {
                if (f < 0 || size_t(f) >= nf) continue;
                const Mesh::Face& face = mesh->faces[size_t(f)];
                mesh->selectionFaces[size_t(f)] = sel(face[0]) && sel(face[1]) && sel(face[2]);
            }
    return any;
}

int pickSeedBesideEdge(Mesh* mesh, int a, int b)
{
    if (!mesh || !validVertex(mesh, a) || !validVertex(mesh, b) || !vertexMarks(mesh)) return 0;
    if (mesh->normals.size() != mesh->vertices.size() || !haveNeighbors(mesh)) return 0;
    const point pa = mesh->vertices[size_t(a)];
    const point m = cross(mesh->normals[size_t(a)], mesh->vertices[size_t(b)] - pa);
    int seed = 0;
    for (const int v : {a, b})
        for (const int c : mesh->neighbors[size_t(v)])
            if (validVertex(mesh, c) && mesh->flags[size_t(c)] == 0 && dot(mesh->vertices[size_t(c)] - pa, m) > 0.0f)
                seed = c;
    return seed;
}

namespace {

// Gives `label` to every vertex reachable from seed through vertices marked 0;
// returns how many it labelled.
size_t fillFrom(Mesh* mesh, int seed, unsigned int label, std::vector<int>& stack)
{
    std::vector<unsigned int>& flags = mesh->flags;
    size_t count = 0;
    stack.assign(1, seed);
    while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        if (flags[size_t(v)] != 0) continue;
        flags[size_t(v)] = label;
        ++count;
        for (const int w : mesh->neighbors[size_t(v)])
            if (validVertex(mesh, w) && flags[size_t(w)] == 0) stack.push_back(w);
    }
    return count;
}

}  // namespace

void floodFillMarks(Mesh* mesh, int seed)
{
    if (!mesh || !validVertex(mesh, seed) || !vertexMarks(mesh)) return;
    if (!haveNeighbors(mesh)) {
        // No edges: only the seed itself is reachable.
        if (mesh->flags[size_t(seed)] == 0) mesh->flags[size_t(seed)] = 1;
        return;
    }
    std::vector<int> stack;
    fillFrom(mesh, seed, 1, stack);
}

void growFlatRegion(Mesh* mesh, int seedFace, float angleLimit)
{
    if (!mesh) return;
    const size_t nf = mesh->faces.size();
    if (seedFace < 0 || size_t(seedFace) >= nf || mesh->flags.size() != nf) return;
    mesh->need_across_edge(false);
    const bool haveAcross = mesh->across_edge.size() == nf;
    std::vector<unsigned int>& flags = mesh->flags;
    std::vector<int> stack(1, seedFace);
    while (!stack.empty()) {
        const int f = stack.back();
        stack.pop_back();
        if (flags[size_t(f)] != 0) continue;
        flags[size_t(f)] = 1;
        if (!haveAcross) continue;
        for (int k = 0; k < 3; ++k) {
            const int g = mesh->across_edge[size_t(f)][k];
            if (g < 0 || size_t(g) >= nf || flags[size_t(g)] != 0) continue;
            if (mesh->fastdiedral(f, k) < angleLimit) stack.push_back(g);
        }
    }
}

int countUnmarkedRegions(Mesh* mesh)
{
    if (!mesh || !vertexMarks(mesh)) return 0;
    const int nv = int(mesh->vertices.size());
    const bool edges = haveNeighbors(mesh);
    std::vector<unsigned int>& flags = mesh->flags;

    // The regions are the connected components of the unmarked vertices. They
    // are found by union-find over the edges in vertex order (each root is the
    // lowest vertex of its set), which reads the tables front to back instead of
    // jumping around the mesh as a flood fill does. Labels then go out in order
    // of each region's lowest vertex, the order in which successive flood fills
    // from the lowest unmarked vertex would find them.
    std::vector<int> parent(size_t(nv), -1);
    auto find = [&](int v) {
        while (parent[size_t(v)] != v) {
            parent[size_t(v)] = parent[size_t(parent[size_t(v)])];  // path halving
            v = parent[size_t(v)];
        }
        return v;
    };
    for (int v = 0; v < nv; ++v) {
        if (flags[size_t(v)] != 0) continue;
        parent[size_t(v)] = v;
        if (!edges) continue;
        for (const int w : mesh->neighbors[size_t(v)]) {
            if (w < 0 || w >= v || flags[size_t(w)] != 0) continue;
            const int a = find(v), b = find(w);
            if (a < b) parent[size_t(b)] = a;
            else if (b < a) parent[size_t(a)] = b;
        }
    }
    unsigned int label = 10;
    int regions = 0;
    for (int v = 0; v < nv; ++v) {
        if (parent[size_t(v)] < 0) continue;  // marked
        const int r = find(v);
        if (r == v) {
            flags[size_t(v)] = label++;
            ++regions;
        } else {
            flags[size_t(v)] = flags[size_t(r)];  // the root (lower) is labelled already
        }
    }
    return regions;
}

std::vector<int> growWithinRadius(Mesh* mesh, int seed, float radius)
{
    std::vector<int> out;
    if (!mesh || !validVertex(mesh, seed)) return out;
    const size_t nv = mesh->vertices.size();
    const bool edges = haveNeighbors(mesh);
    mesh->flags.assign(nv, 0u);
    std::vector<unsigned int>& flags = mesh->flags;
    const point centre = mesh->vertices[size_t(seed)];
    const float r2 = radius * radius;
    // Whether a vertex is in the output already (the marks only tell whether it
    // has been expanded).
    std::vector<uint8_t> listed(nv, 0);
    out.push_back(seed);
    listed[size_t(seed)] = 1;
    std::vector<int> stack(1, seed);
    while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        if (flags[size_t(v)] != 0) continue;
        flags[size_t(v)] = 1;
        if (!edges) continue;
        for (const int w : mesh->neighbors[size_t(v)]) {
            if (!validVertex(mesh, w) || flags[size_t(w)] != 0) continue;
            if (!(dist2(mesh->vertices[size_t(w)], centre) <= r2)) continue;
            if (!listed[size_t(w)]) {
                listed[size_t(w)] = 1;
                out.push_back(w);
            }
            stack.push_back(w);
        }
    }
    return out;
}

void sewBoundaries(Mesh* mesh, float tolerance)
{
    if (!mesh || mesh->vertices.size() < 2 || mesh->faces.empty()) return;
    if (!(tolerance >= 0.0f) || !std::isfinite(tolerance)) return;
    const size_t nv = mesh->vertices.size();
    mesh->need_adjacentfaces(false);
    if (mesh->adjacentfaces.size() != nv) return;

    // The tree's radius test is strict: search a hair wider and decide with the
    // inclusive test on the squared distance.
    const float tol2 = tolerance * tolerance;
    const float radius = std::max(std::nextafter(tolerance, std::numeric_limits<float>::infinity()), 1e-18f);
    KDtree tree(mesh->vertices);
    // A vertex merged into an earlier one neither gathers others nor is merged
    // again: its faces have already gone to that vertex.
    std::vector<uint8_t> merged(nv, 0);
    std::vector<const float*> found;
    for (size_t i = 0; i < nv; ++i) {
        if (merged[i]) continue;
        const point pi = mesh->vertices[i];
        tree.find_n_closest_to_pt(found, pi, radius);
        if (found.size() < 2) continue;
        for (const float* p : found) {
            const int j = tree.getIndex(p);
            if (j < 0 || size_t(j) == i || size_t(j) >= nv || merged[size_t(j)]) continue;
            if (!(dist2(mesh->vertices[size_t(j)], pi) <= tol2)) continue;
            merged[size_t(j)] = 1;
            for (const int f : mesh->adjacentfaces[size_t(j)]) {
                if (f < 0 || size_t(f) >= mesh->faces.size()) continue;
                Mesh::Face& face = mesh->faces[size_t(f)];
                for (int k = 0; k < 3; ++k)
                    if (face[k] == j) {
                        face[k] = int(i);
                        break;
                    }
            }
        }
    }
    // The faces changed: the adjacency tables are stale.
    mesh->removeAdditionalTopologicalData();
    remove_unused_vertices(mesh);
}


// ---------------------------------------------------------------- lasso selections

namespace {

// Even-odd crossing test of (u, v) against the closed polygon (last point equal
// to the first), in single precision.
bool insidePolygon(float u, float v, const std::vector<point>& polygon)
{
    const size_t n = polygon.size();
    bool inside = false;
    for (size_t k = 0, j = n - 1; k < n; j = k++) {
        const float xk = polygon[k][0], yk = polygon[k][1];
        const float xj = polygon[j][0], yj = polygon[j][1];
        if ((v < yk) != (v < yj) && u < (v - yk) * (xj - xk) / (yj - yk) + xk) inside = !inside;
    }
    return inside;
}

// Projection of p as in the header, each coordinate rounded to single precision.
void projectVertex(const xform& m, const point& p, float& u, float& v)
{
    const double x = p[0], y = p[1], z = p[2];
    const double w = m[3] * x + m[7] * y + m[11] * z + m[15];
    const double r = 1.0 / w;
    u = float((m[0] * x + m[4] * y + m[8] * z + m[12]) * r);
    v = float((m[1] * x + m[5] * y + m[9] * z + m[13]) * r);
}

// Whether any plane cuts q away (every plane evaluated).
bool clippedAway(const std::vector<vec4>& planes, const point& q)
{
    bool out = false;
    for (const vec4& pl : planes) out |= ((pl[0] * q[0] + pl[1] * q[1]) + pl[2] * q[2]) + pl[3] > 0.0f;
    return out;
}

// Whether a face other than those around vertex `skip` hides p along d. With
// clipping, faces turned away from the viewer hide nothing and hits that a plane
// cuts away are passed over. The face boxes of the octree are searched, so that
// every face the ray meets is tested.
bool hiddenAlong(const Mesh* mesh, Octree* octree, const point& p, const point& d, int skip,
                 const std::vector<vec4>* planes, std::vector<Octree*>& nodes)
{
    nodes.clear();
    octree->rayIntersectFaceBounds(p, d, nodes);
    const size_t nv = mesh->vertices.size(), nf = mesh->faces.size();
    for (const Octree* node : nodes) {
        const int count = node->getNumberOfFaces();
        for (int k = 0; k < count; ++k) {
            const int f = node->getFaceIndex(k);
            if (f < 0 || size_t(f) >= nf) continue;
            const Mesh::Face& face = mesh->faces[size_t(f)];
            if (size_t(face[0]) >= nv || size_t(face[1]) >= nv || size_t(face[2]) >= nv) continue;
            if (planes && dot(mesh->trinorm(f), d) < 1e-4f) continue;
            if (face[0] == skip || face[1] == skip || face[2] == skip) continue;
            double t, a, b;
            if (!rayTriangleIntersect(p, d, mesh->vertices[size_t(face[0])], mesh->vertices[size_t(face[1])],
                                      mesh->vertices[size_t(face[2])], t, a, b) ||
                !(t > 0.0))
                continue;
            if (!planes || planes->empty()) return true;
            const point h = p + float(t) * d;
            if (!clippedAway(*planes, h)) return true;
        }
    }
    return false;
}

bool selectInsidePolygonImpl(Mesh* mesh, Octree* octree, const std::vector<vec4>* planes, std::vector<point>& polygon,
                             const xform& projection, point d, bool select, bool keep, bool frontFacesOnly,
                             bool visibleOnly, bool anyCorner)
{
    if (!mesh || polygon.empty()) return false;
    mesh->need_SelectionFlags();
    if (!keep) mesh->cleanSelectionFlag();
    const size_t nv = mesh->vertices.size();
    mesh->flags.resize(nv, 0u);
    mesh->need_adjacentfaces(false);
    polygon.push_back(polygon.front());
    normalize(d);

    const bool testVisibility = visibleOnly && octree;
    const bool normalTest = visibleOnly && !planes;
    const bool haveNormals = mesh->normals.size() == nv;
    const long n = long(nv);
    // Each iteration writes only its own mark; the selection bits, which share
    // machine words, are set afterwards on this thread.
#pragma omp parallel
    {
        std::vector<Octree*> nodes;
#pragma omp for schedule(static)
        for (long i = 0; i < n; ++i) {
            const point& p = mesh->vertices[size_t(i)];
            if (planes && clippedAway(*planes, p)) continue;
            float u, v;
            projectVertex(projection, p, u, v);
            if (!insidePolygon(u, v, polygon)) continue;
            if (visibleOnly) {
                if (normalTest && (!haveNormals || dot(mesh->normals[size_t(i)], d) < 1e-4f)) continue;
                if (testVisibility && hiddenAlong(mesh, octree, p, d, int(i), planes, nodes)) continue;
            }
            mesh->flags[size_t(i)] = 1;
        }
    }
    for (size_t i = 0; i < nv; ++i)
        if (mesh->flags[i]) mesh->selectionVertices[i] = select;

    bool marked = false;
    const size_t nf = mesh->faces.size();
    const bool facing = frontFacesOnly || visibleOnly;
    for (size_t i = 0; i < nv; ++i) {
        if (!mesh->flags[i]) continue;
        marked = true;
        if (i >= mesh->adjacentfaces.size()) continue;
        for (const int f : mesh->adjacentfaces[i]) {
            if (f < 0 || size_t(f) >= nf) continue;
            if (facing && dot(mesh->trinorm(f), d) < 1e-4f) continue;
            const Mesh::Face& face = mesh->faces[size_t(f)];
            const bool a = mesh->selectionVertices[size_t(face[0])];
            const bool b = mesh->selectionVertices[size_t(face[1])];
            const bool c = mesh->selectionVertices[size_t(face[2])];
            mesh->selectionFaces[size_t(f)] = anyCorner ? (a || b || c) : (a && b && c);
        }
    }
    mesh->removeVerticesSelection();
    mesh->flags.clear();
    return marked;
}

}  // namespace

bool selectInsidePolygonView(Mesh* mesh, Octree* octree, std::vector<point>& polygon, xform projection,
                             point viewDirection, bool select, bool keep, bool frontFacesOnly, bool visibleOnly,
                             bool anyCorner)
{
    return selectInsidePolygonImpl(mesh, octree, nullptr, polygon, projection, viewDirection, select, keep,
                                   frontFacesOnly, visibleOnly, anyCorner);
}

bool selectInsidePolygonViewClipped(Mesh* mesh, Octree* octree, const std::vector<vec4>& clipPlanes,
                                    std::vector<point>& polygon, xform projection, point viewDirection, bool select,
                                    bool keep, bool frontFacesOnly, bool visibleOnly, bool anyCorner)
{
    return selectInsidePolygonImpl(mesh, octree, &clipPlanes, polygon, projection, viewDirection, select, keep,
                                   frontFacesOnly, visibleOnly, anyCorner);
}

bool closestPointOnLineToLine(const point& a0, const point& a1, const point& b0, const point& b1, point& out,
                              bool segmentOnly)
{
    point uA = a1 - a0;
    const float L = len(uA);
    normalize(uA);
    point uB = b1 - b0;
    normalize(uB);
    const point c3 = cross(uA, uB);
    if (std::fabs(double(c3[0])) <= 1e-6 && std::fabs(double(c3[1])) <= 1e-6 && std::fabs(double(c3[2])) <= 1e-6)
        return false;
    const float c = dot(uA, uB);
    if (std::fabs(double(c)) <= 1e-6 || c == 1.0f || c == -1.0f) return false;
    const point e = b0 - a0;
    const float a2 = len2(uA), b2 = len2(uB);
    const float s = (dot(e, uB) - dot(e, uA) * b2 / c) / (c - a2 * b2 / c);
    if (segmentOnly && (s < 0.0f || s > L)) return false;
    out = a0 + s * uA;
    return true;
}

}  // namespace meshkernel
