// Connected components, vertex clusters and mesh concatenation.
#include "MeshComponents.h"
#include "ScratchMemory.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <numeric>

#include <omp.h>


#include "KDtree.h"
#include "MeshRemove.h"

namespace meshkernel {

namespace {

// Loops over fewer items than this run on the calling thread.
constexpr size_t kParallelMin = size_t(1) << 15;

// Sizes an output list to n entries, its storage advised for huge pages when new.
void resize_output(std::vector<int>& v, size_t n)
{
    if (v.capacity() < n) {
        std::vector<int> fresh;
        fresh.reserve(n);
        advise_huge_pages(fresh.data(), n * sizeof(int));
        v.swap(fresh);
    }
    v.resize(n);
}

// Renumbers labels so that the largest group gets 0; groups of equal size keep
// the order of their first member.
void renumber_largest_first(std::vector<int>& labels, std::vector<int>& sizes)
{
    const size_t n = sizes.size();
    if (n < 2 || std::is_sorted(sizes.begin(), sizes.end(), std::greater<int>())) return;
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return sizes[size_t(a)] > sizes[size_t(b)]; });
    std::vector<int> newIndex(n);
    std::vector<int> newSizes(n);
    for (size_t i = 0; i < n; ++i) {
        newIndex[size_t(order[i])] = int(i);
        newSizes[i] = sizes[size_t(order[i])];
    }
    const ptrdiff_t nl = ptrdiff_t(labels.size());
#pragma omp parallel for schedule(static) if (size_t(nl) >= kParallelMin)
    for (ptrdiff_t i = 0; i < nl; ++i)
        if (labels[size_t(i)] >= 0) labels[size_t(i)] = newIndex[size_t(labels[size_t(i)])];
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

// True when g has the directed edge a -> b.
inline bool has_edge(const Mesh::Face& g, int a, int b)
{
    return (g[0] == a && g[1] == b) || (g[1] == a && g[2] == b) || (g[2] == a && g[0] == b);
}

// True when every corner of every face names an existing vertex.
bool faces_in_range(const Mesh* mesh)
{
    const int nv = int(mesh->vertices.size());
    const Mesh::Face* faces = mesh->faces.data();
    const ptrdiff_t nf = ptrdiff_t(mesh->faces.size());
    bool ok = true;
#pragma omp parallel for schedule(static) reduction(&& : ok) if (size_t(nf) >= kParallelMin)
    for (ptrdiff_t f = 0; f < nf; ++f)
        for (int k = 0; k < 3; ++k) ok = ok && faces[f][k] >= 0 && faces[f][k] < nv;
    return ok;
}

// True when the vertex-to-face table lists, for every vertex, exactly the faces
// that use it (a face as often as it uses the vertex), in whatever order. Faces
// must be in range.
bool table_matches_faces(const Mesh* mesh)
{
    const std::vector<std::vector<int>>& adj = mesh->adjacentfaces;
    const Mesh::Face* faces = mesh->faces.data();
    const ptrdiff_t nf = ptrdiff_t(mesh->faces.size());
    const ptrdiff_t nv = ptrdiff_t(adj.size());
    size_t listed = 0;
#pragma omp parallel for schedule(static) reduction(+ : listed) if (size_t(nv) >= kParallelMin)
    for (ptrdiff_t v = 0; v < nv; ++v) listed += adj[size_t(v)].size();
    if (listed != 3 * size_t(nf)) return false;
    // Every use of a vertex by a face is listed as often as it occurs; with the
    // total equal, nothing else is listed.
    bool ok = true;
#pragma omp parallel for schedule(static) reduction(&& : ok) if (size_t(nf) >= kParallelMin)
    for (ptrdiff_t f = 0; f < nf; ++f) {
        const Mesh::Face& fc = faces[f];
        for (int k = 0; k < 3 && ok; ++k) {
            const int v = fc[k];
            const long uses = (fc[0] == v) + (fc[1] == v) + (fc[2] == v);
            ok = std::count(adj[size_t(v)].begin(), adj[size_t(v)].end(), int(f)) == uses;
        }
    }
    return ok;
}

// Disjoint sets of face numbers whose root is always the lowest number of its set
// (a link puts the higher root under the lower one). Threads may join sets at
// once: a root is linked with a compare-exchange, and path halving only ever
// replaces a parent by one of its ancestors, so every parent stays a lower number
// of the same set.
class FaceSets {
public:
    // With concurrent set, several threads may join at once.
    FaceSets(size_t n, bool concurrent) : n_(n), parent_(n), concurrent_(concurrent)
    {
        const ptrdiff_t m = ptrdiff_t(n);
#pragma omp parallel for schedule(static) if (n >= kParallelMin)
        for (ptrdiff_t i = 0; i < m; ++i) parent_[size_t(i)] = int(i);
    }

    int find(int x)
    {
        for (;;) {
            const int p = ref(x).load(std::memory_order_relaxed);
            if (p == x) return x;
            const int g = ref(p).load(std::memory_order_relaxed);
            if (g != p) ref(x).store(g, std::memory_order_relaxed);
            x = g;
        }
    }

    void join(int a, int b)
    {
        for (;;) {
            a = find(a);
            b = find(b);
            if (a == b) return;
            if (a < b) std::swap(a, b);
            if (!concurrent_) {
                parent_[size_t(a)] = b;
                return;
            }
            int expected = a;
            if (ref(a).compare_exchange_weak(expected, b, std::memory_order_relaxed)) return;
        }
    }

    // Turns the sets into labels: comps[f] = number of f's set, sets numbered in
    // the order of their lowest face; sizes[c] = faces in set c.
    void label(std::vector<int>& comps, std::vector<int>& sizes)
    {
        const size_t n = n_;
        const ptrdiff_t m = ptrdiff_t(n);
        resize_output(comps, n);
        const int C = n >= kParallelMin ? 64 : 1;  // chunks
        std::vector<int> rootsBefore(size_t(C) + 1, 0);
#pragma omp parallel if (C > 1)
        {
#pragma omp for schedule(static)
            for (ptrdiff_t f = 0; f < m; ++f) comps[size_t(f)] = find(int(f));
#pragma omp for schedule(static)
            for (int c = 0; c < C; ++c) {
                int roots = 0;
                for (size_t f = n * size_t(c) / size_t(C), e = n * size_t(c + 1) / size_t(C); f < e; ++f)
                    roots += comps[f] == int(f);
                rootsBefore[size_t(c) + 1] = roots;
            }
#pragma omp single
            for (int c = 0; c < C; ++c) rootsBefore[size_t(c) + 1] += rootsBefore[size_t(c)];
            // A root's parent entry takes its set's number ...
#pragma omp for schedule(static)
            for (int c = 0; c < C; ++c) {
                int next = rootsBefore[size_t(c)];
                for (size_t f = n * size_t(c) / size_t(C), e = n * size_t(c + 1) / size_t(C); f < e; ++f)
                    if (comps[f] == int(f)) parent_[f] = next++;
            }
            // ... which every face then takes from its root.
#pragma omp for schedule(static)
            for (ptrdiff_t f = 0; f < m; ++f) comps[size_t(f)] = parent_[size_t(comps[size_t(f)])];
        }
        sizes.assign(size_t(rootsBefore[size_t(C)]), 0);
        // Faces of one set mostly come in runs: count runs, add them atomically.
#pragma omp parallel for schedule(static) if (C > 1)
        for (int c = 0; c < C; ++c) {
            const size_t lo = n * size_t(c) / size_t(C), hi = n * size_t(c + 1) / size_t(C);
            size_t f = lo;
            while (f < hi) {
                const int label = comps[f];
                size_t e = f + 1;
                while (e < hi && comps[e] == label) ++e;
                std::atomic_ref<int>(sizes[size_t(label)]).fetch_add(int(e - f), std::memory_order_relaxed);
                f = e;
            }
        }
    }

private:
    std::atomic_ref<int> ref(int i) { return std::atomic_ref<int>(parent_[size_t(i)]); }

    size_t n_;
    ScratchArray<int> parent_;
    bool concurrent_;
};

// The faces around each vertex v, in ascending order: around[first[v] ..
// first[v + 1]). Each of the C workers owns a range of vertices and scans all
// faces for them, so no two write the same entry.
struct FacesAround {
    ScratchArray<int> first, around;

    FacesAround(const Mesh* mesh, int C) : first(mesh->vertices.size() + 1), around(3 * mesh->faces.size())
    {
        const size_t nv = mesh->vertices.size();
        const size_t nf = mesh->faces.size();
        const int* corner = &mesh->faces[0][0];
        int* start = first.get();
        int* list = around.get();
        ScratchArray<int> fill(nv);
        int* next = fill.get();
#pragma omp parallel num_threads(C) if (C > 1)
        {
            const int c = omp_get_thread_num(), nc = omp_get_num_threads();
            const int lo = int(nv * size_t(c) / size_t(nc)), hi = int(nv * size_t(c + 1) / size_t(nc));
            std::fill(start + lo + 1, start + hi + 1, 0);
            if (c == 0) start[0] = 0;
            for (size_t i = 0; i < 3 * nf; ++i)
                if (corner[i] >= lo && corner[i] < hi) ++start[corner[i] + 1];
#pragma omp barrier
#pragma omp single
            for (size_t v = 0; v < nv; ++v) start[v + 1] += start[v];
            std::copy(start + lo, start + hi, next + lo);
            for (size_t i = 0; i < 3 * nf; ++i)
                if (corner[i] >= lo && corner[i] < hi) list[next[corner[i]]++] = int(i / 3);
        }
    }
};

// Component labelling from the faces alone (every index in range), numbered in
// the order of their lowest face. Vertex mode joins every face with one face of
// each of its vertices. Edge mode joins, for each directed edge a -> b of a face
// f, f with every later face around a that has the edge b -> a (each pair is met
// once, from its lower face).
void label_from_faces(const Mesh* mesh, std::vector<int>& comps, std::vector<int>& compsizes, bool conn)
{
    const size_t nv = mesh->vertices.size();
    const size_t nf = mesh->faces.size();
    const Mesh::Face* faces = mesh->faces.data();
    const ptrdiff_t mf = ptrdiff_t(nf);
    const int C = nf >= kParallelMin ? omp_get_max_threads() : 1;
    FaceSets sets(nf, C > 1);
    if (conn) {
        ScratchArray<int> some(nv);  // a face that uses the vertex
#pragma omp parallel num_threads(C) if (C > 1)
        {
#pragma omp for schedule(static)
            for (ptrdiff_t f = 0; f < mf; ++f)
                for (int k = 0; k < 3; ++k)
                    std::atomic_ref<int>(some[size_t(faces[f][k])]).store(int(f), std::memory_order_relaxed);
#pragma omp for schedule(static)
            for (ptrdiff_t f = 0; f < mf; ++f)
                for (int k = 0; k < 3; ++k) sets.join(int(f), some[size_t(faces[f][k])]);
        }
    } else {
        const FacesAround fa(mesh, C);
        const int* first = fa.first.get();
        const int* around = fa.around.get();
#pragma omp parallel for schedule(dynamic, 4096) num_threads(C) if (C > 1)
        for (ptrdiff_t f = 0; f < mf; ++f) {
            const Mesh::Face& ff = faces[f];
            for (int k = 0; k < 3; ++k) {
                const int a = ff[k], b = ff[(k + 1) % 3];
                for (int i = first[a], e = first[a + 1]; i < e; ++i) {
                    const int g = around[i];
                    if (g > f && has_edge(faces[g], b, a)) sets.join(int(f), g);
                }
            }
        }
    }
    sets.label(comps, compsizes);
}

// Component labelling by walking the vertex-to-face table as it stands: from each
// face not yet labelled, in ascending order, a new component grows through the
// faces listed at its corners that join it.
void label_by_table(const Mesh* mesh, std::vector<int>& comps, std::vector<int>& compsizes, bool conn)
{
    const size_t nv = mesh->vertices.size();
    const size_t nf = mesh->faces.size();
    const std::vector<std::vector<int>>& adj = mesh->adjacentfaces;
    const std::vector<Mesh::Face>& faces = mesh->faces;
    comps.assign(nf, -1);
    compsizes.clear();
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
                    if (g < 0 || size_t(g) >= nf || comps[size_t(g)] != -1) continue;
                    if (!conn && !share_opposite_edge(ff, faces[size_t(g)])) continue;
                    comps[size_t(g)] = c;
                    ++compsizes[size_t(c)];
                    stack.push_back(g);
                }
            }
        }
    }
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

// Component labelling in edge mode of the current faces. The vertex-to-face table
// is dropped (the faces may have changed); rather than rebuilding it only to walk
// it, the labelling works from the faces, unless an index is out of range.
void edge_components(Mesh* mesh, std::vector<int>& comps, std::vector<int>& compsizes)
{
    mesh->adjacentfaces.clear();
    mesh->invalidate(Mesh::LT_ADJACENTFACES);
    if (!mesh->vertices.empty() && !mesh->faces.empty() && faces_in_range(mesh)) {
        label_from_faces(mesh, comps, compsizes, false);
        renumber_largest_first(comps, compsizes);
        return;
    }
    find_comps(mesh, comps, compsizes, false);
}

constexpr int kAll = INT_MAX;

// Labels the components in edge mode, largest first. Where `wanted(compsizes)`
// holds, `select(comps, compsizes)` keeps some of them (the selection drops unused
// vertices too); otherwise only unused vertices go. Returns whether it selected.
template <class Wanted, class Select>
bool keep_clusters_if(Mesh* mesh, Wanted wanted, Select select)
{
    std::vector<int> comps, compsizes;
    edge_components(mesh, comps, compsizes);
    const bool selecting = wanted(compsizes);
    if (selecting)
        select(comps, compsizes);
    else
        remove_unused_vertices(mesh);
    return selecting;
}

bool several_comps(const std::vector<int>& compsizes) { return compsizes.size() >= 2; }

}  // namespace

void find_comps(Mesh* mesh, std::vector<int>& comps, std::vector<int>& compsizes, bool conn)
{
    const size_t nv = mesh->vertices.size();
    const size_t nf = mesh->faces.size();
    if (nv == 0 || nf == 0) return;
    const bool hadTable = mesh->adjacentfaces.size() == nv;
    mesh->need_adjacentfaces();
    if (mesh->adjacentfaces.size() != nv) {
        comps.assign(nf, -1);
        compsizes.clear();
        return;
    }
    // A table that lists exactly the faces around each vertex (one just built from
    // the faces always does) gives the same components as the faces themselves,
    // which are faster to label; any other table is walked as it stands.
    if (faces_in_range(mesh) && (!hadTable || table_matches_faces(mesh)))
        label_from_faces(mesh, comps, compsizes, conn);
    else
        label_by_table(mesh, comps, compsizes, conn);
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
    return keep_clusters_if(mesh, several_comps, [mesh, n](const auto& comps, const auto& compsizes) {
        select_big_comps(mesh, comps, compsizes, n == INT_MAX ? INT_MAX : n + 1, kAll);
    });
}

bool keepLargerCluster(Mesh* mesh)
{
    return keep_clusters_if(mesh, several_comps, [mesh](const auto& comps, const auto& compsizes) {
        select_big_comps(mesh, comps, compsizes, compsizes[0] - 1, kAll);
    });
}

bool keepSmallerClusters(Mesh* mesh)
{
    return keep_clusters_if(mesh, several_comps, [mesh](const auto& comps, const auto& compsizes) {
        select_small_comps(mesh, comps, compsizes, compsizes[0] - 1, kAll);
    });
}

bool keepLargerClusters(Mesh* mesh, int n)
{
    return keep_clusters_if(
        mesh, [n](const std::vector<int>& compsizes) { return n >= 1 && size_t(n) < compsizes.size(); },
        [mesh, n](const auto& comps, const auto& compsizes) {
            select_big_comps(mesh, comps, compsizes, compsizes[size_t(n - 1)] - 1, kAll);
        });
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
