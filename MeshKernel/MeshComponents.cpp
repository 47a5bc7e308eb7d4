// Connected components, vertex clusters and mesh concatenation.
#include "MeshComponents.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <numeric>

#include "KDtree.h"
#include "MeshRemove.h"

namespace meshkernel {

namespace {

// Renumbers labels so that the largest group gets 0; groups of equal size keep
// the order of their first member.
void renumber_largest_first(std::vector<int>& labels, std::vector<int>& sizes)
{
    const size_t n = sizes.size();
    if (n < 2) return;
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return sizes[size_t(a)] > sizes[size_t(b)]; });
    std::vector<int> newIndex(n);
    std::vector<int> newSizes(n);
    for (size_t i = 0; i < n; ++i) {
        newIndex[size_t(order[i])] = int(i);
        newSizes[i] = sizes[size_t(order[i])];
    }
    for (int& l : labels)
        if (l >= 0) l = newIndex[size_t(l)];
    sizes.swap(newSizes);
}

// True when g runs one of f's edges in the opposite direction.
inline bool share_opposite_edge(const Mesh::Face& f, const Mesh::Face& g)
{
    for (int i = 0; i < 3; ++i) {
        const int a = f[i], b = f[(i + 1) % 3];
        for (int j = 0; j < 3; ++j)
            if (g[j] == b && g[(j + 1) % 3] == a) return true;
    }
    return false;
}

// Removes every face for which drop(component) is true, then unused vertices.
// Faces beyond the end of comps are kept.
template <class Pred>
void remove_comps_where(Mesh* mesh, const std::vector<int>& comps, Pred drop)
{
    const size_t nf = mesh->faces.size();
    std::vector<bool> mask(nf, false);
    const size_t n = std::min(nf, comps.size());
    for (size_t f = 0; f < n; ++f) mask[f] = drop(comps[f]);
    remove_faces(mesh, mask);
    remove_unused_vertices(mesh);
}

// Component labelling in edge mode on freshly built adjacency.
void edge_components(Mesh* mesh, std::vector<int>& comps, std::vector<int>& compsizes)
{
    mesh->adjacentfaces.clear();
    mesh->invalidate(Mesh::LT_ADJACENTFACES);
    find_comps(mesh, comps, compsizes, false);
}

constexpr int kAll = INT_MAX;

}  // namespace

void find_comps(Mesh* mesh, std::vector<int>& comps, std::vector<int>& compsizes, bool conn)
{
    const size_t nv = mesh->vertices.size();
    const size_t nf = mesh->faces.size();
    if (nv == 0 || nf == 0) return;
    mesh->need_adjacentfaces();
    const std::vector<std::vector<int>>& adj = mesh->adjacentfaces;
    const std::vector<Mesh::Face>& faces = mesh->faces;

    comps.assign(nf, -1);
    compsizes.clear();
    if (adj.size() != nv) return;

    std::vector<int> stack;
    for (size_t i = 0; i < nf; ++i) {
        if (comps[i] != -1) continue;
        const int c = int(compsizes.size());
        comps[i] = c;
        compsizes.push_back(1);
        stack.push_back(int(i));
        while (!stack.empty()) {
            const int f = stack.back();
            stack.pop_back();
            const Mesh::Face& ff = faces[size_t(f)];
            for (int k = 0; k < 3; ++k) {
                const int vtx = ff[k];
                if (vtx < 0 || size_t(vtx) >= nv) continue;
                for (int g : adj[size_t(vtx)]) {
                    if (comps[size_t(g)] != -1) continue;
                    if (!conn && !share_opposite_edge(ff, faces[size_t(g)])) continue;
                    comps[size_t(g)] = c;
                    ++compsizes[size_t(c)];
                    stack.push_back(g);
                }
            }
        }
    }
    renumber_largest_first(comps, compsizes);
}

void select_comp(Mesh* mesh, const std::vector<int>& comps, int which)
{
    remove_comps_where(mesh, comps, [which](int c) { return c != which; });
}

void select_big_comps(Mesh* mesh, const std::vector<int>& comps, const std::vector<int>& compsizes, int min_size,
                      int total_largest)
{
    const int n = std::min(total_largest, int(compsizes.size()));
    int kept = 0;
    if (n < 0) {
        kept = n;
    } else {
        for (int k = 1; k <= n; ++k)
            if (compsizes[size_t(k - 1)] >= min_size) kept = k;
    }
    remove_comps_where(mesh, comps, [kept](int c) { return c >= kept; });
}

void select_small_comps(Mesh* mesh, const std::vector<int>& comps, const std::vector<int>& compsizes, int max_size,
                        int total_smallest)
{
    const int64_t ncomp = int64_t(compsizes.size());
    const int64_t start = std::max<int64_t>(ncomp - int64_t(total_smallest), 0);
    int64_t first = std::max(start, ncomp);
    for (int64_t i = start; i < ncomp; ++i)
        if (compsizes[size_t(i)] <= max_size) {
            first = i;
            break;
        }
    remove_comps_where(mesh, comps, [first](int c) { return int64_t(c) < first; });
}

int countClusters(Mesh* mesh)
{
    std::vector<int> comps, compsizes;
    edge_components(mesh, comps, compsizes);
    return int(compsizes.size());
}

bool keepClusterLargerThan(Mesh* mesh, int n)
{
    std::vector<int> comps, compsizes;
    edge_components(mesh, comps, compsizes);
    const bool several = compsizes.size() >= 2;
    if (several) select_big_comps(mesh, comps, compsizes, n == INT_MAX ? INT_MAX : n + 1, kAll);
    remove_unused_vertices(mesh);
    return several;
}

bool keepLargerCluster(Mesh* mesh)
{
    std::vector<int> comps, compsizes;
    edge_components(mesh, comps, compsizes);
    const bool several = compsizes.size() >= 2;
    if (several) select_big_comps(mesh, comps, compsizes, compsizes[0] - 1, kAll);
    remove_unused_vertices(mesh);
    return several;
}

bool keepSmallerClusters(Mesh* mesh)
{
    std::vector<int> comps, compsizes;
    edge_components(mesh, comps, compsizes);
    const bool several = compsizes.size() >= 2;
    if (several) select_small_comps(mesh, comps, compsizes, compsizes[0] - 1, kAll);
    remove_unused_vertices(mesh);
    return several;
}

bool keepLargerClusters(Mesh* mesh, int n)
{
    std::vector<int> comps, compsizes;
    edge_components(mesh, comps, compsizes);
    const bool more = n >= 1 && size_t(n) < compsizes.size();
    if (more) select_big_comps(mesh, comps, compsizes, compsizes[size_t(n - 1)] - 1, kAll);
    remove_unused_vertices(mesh);
    return more;
}

void clusterVertices(Mesh* mesh, float tol, std::vector<int>& clusters, std::vector<int>& clustersizes)
{
    const size_t nv = mesh->vertices.size();
    clusters.assign(nv, -1);
    clustersizes.clear();
    if (nv == 0) return;

    KDtree tree(mesh->vertices);
    const float* base = &mesh->vertices[0][0];
    std::deque<int> queue;
    std::vector<const float*> found;
    for (size_t i = 0; i < nv; ++i) {
        if (clusters[i] != -1) continue;
        const int c = int(clustersizes.size());
        int count = 0;
        queue.push_back(int(i));
        while (!queue.empty()) {
            const int v = queue.front();
            queue.pop_front();
            tree.find_n_closest_to_pt(found, &mesh->vertices[size_t(v)][0], tol, nullptr);
            for (const float* p : found) {
                const size_t j = size_t((p - base) / 3);
                if (clusters[j] != -1) continue;
                clusters[j] = c;
                ++count;
                queue.push_back(int(j));
            }
        }
        // A seed its own query cannot find (a non-finite position or tolerance)
        // still gets a cluster of its own.
        if (clusters[i] == -1) {
            clusters[i] = c;
            ++count;
        }
        clustersizes.push_back(count);
    }
    renumber_largest_first(clusters, clustersizes);
}

namespace {

// Appends a per-vertex attribute of a source of sn vertices to a destination that
// had base vertices. A table present on neither side stays absent; a side without
// it (or with a table of the wrong length) is filled with `fill`.
template <class T>
void append_attribute(std::vector<T>& dest, size_t base, const std::vector<T>& src, size_t sn, const T& fill)
{
    if (dest.empty() && src.empty()) return;
    dest.resize(base, fill);
    const size_t n = std::min(sn, src.size());
    dest.insert(dest.end(), src.begin(), src.begin() + ptrdiff_t(n));
    dest.resize(base + sn, fill);
}

}  // namespace

void catMeshes(Mesh* dest, const std::vector<Mesh*>& sources, bool deleteSources)
{
    for (Mesh* src : sources) {
        if (!src || src == dest) continue;
        const size_t base = dest->vertices.size();
        const size_t sn = src->vertices.size();
        dest->vertices.insert(dest->vertices.end(), src->vertices.begin(), src->vertices.end());

        append_attribute(dest->colors, base, src->colors, sn, Color(1.0f, 1.0f, 1.0f));
        append_attribute(dest->confidences, base, src->confidences, sn, 0.0f);

        const int off = int(base);
        dest->faces.reserve(dest->faces.size() + src->faces.size());
        for (const Mesh::Face& f : src->faces) dest->faces.push_back(Mesh::Face(f[0] + off, f[1] + off, f[2] + off));

        if (dest->normals.empty() && !src->normals.empty()) {
            dest->need_normals();
            dest->normals.resize(base);
        } else if (!dest->normals.empty() && src->normals.empty()) {
            src->need_normals();
        }
        append_attribute(dest->normals, base, src->normals, sn, point(1, 0, 0));
        dest->invalidate(Mesh::LT_NORMALS);

        dest->bbox.valid = false;
        dest->bsphere.valid = false;
        dest->invalidate(Mesh::LT_BBOX | Mesh::LT_BSPHERE);

        if (deleteSources) delete src;
    }
}

void catMeshes(Mesh* dest, Mesh* source, bool deleteSource)
{
    catMeshes(dest, std::vector<Mesh*>{source}, deleteSource);
}

}  // namespace meshkernel
