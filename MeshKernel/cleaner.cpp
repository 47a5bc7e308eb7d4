// Welding, gluing and cleaning of triangle meshes, and the mesh checks and
// repair toolkit.
#include "cleaner.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "KDtree.h"
#include "MeshComponents.h"
#include "MeshRemove.h"
#include "selectors.h"

namespace meshkernel {

namespace {

constexpr unsigned int kNoMark = ~0u;  // flags entry of a face outside the current fan

// Below this many elements a loop runs on the calling thread: starting the
// workers would cost more than the loop.
constexpr int kCleanParallelMin = 16384;

inline bool faceInRange(const Mesh::Face& f, int nv)
{
    return f[0] >= 0 && f[0] < nv && f[1] >= 0 && f[1] < nv && f[2] >= 0 && f[2] < nv;
}

inline bool isAnomaly(int boundaryCount)
{
    return boundaryCount != 0 && boundaryCount != 2;
}

// Faces around each vertex in compressed rows: the faces of vertex v are
// faces[start[v] .. start[v + 1]), ascending, each listed once. Faces with an
// index outside the vertex range are left out.
struct VertexFaces {
    std::vector<int> start;
    std::vector<int> faces;
};

VertexFaces buildVertexFaces(const Mesh* mesh)
{
    const int nv = int(mesh->vertices.size());
    const int nf = int(mesh->faces.size());
    VertexFaces vf;
    vf.start.assign(size_t(nv) + 1, 0);
    for (int f = 0; f < nf; ++f) {
        const Mesh::Face& fc = mesh->faces[size_t(f)];
        if (!faceInRange(fc, nv)) continue;
        ++vf.start[size_t(fc[0]) + 1];
        if (fc[1] != fc[0]) ++vf.start[size_t(fc[1]) + 1];
        if (fc[2] != fc[0] && fc[2] != fc[1]) ++vf.start[size_t(fc[2]) + 1];
    }
    for (int v = 0; v < nv; ++v) vf.start[size_t(v) + 1] += vf.start[size_t(v)];
    vf.faces.resize(size_t(vf.start[size_t(nv)]));
    std::vector<int> fill(vf.start.begin(), vf.start.end() - 1);
    for (int f = 0; f < nf; ++f) {
        const Mesh::Face& fc = mesh->faces[size_t(f)];
        if (!faceInRange(fc, nv)) continue;
        vf.faces[size_t(fill[size_t(fc[0])]++)] = f;
        if (fc[1] != fc[0]) vf.faces[size_t(fill[size_t(fc[1])]++)] = f;
        if (fc[2] != fc[0] && fc[2] != fc[1]) vf.faces[size_t(fill[size_t(fc[2])]++)] = f;
    }
    return vf;
}

// Number of boundary edges at every vertex, a boundary edge counting once at each
// end (a loop edge a->a twice at a). The boundary edges are exactly those of
// buildHalfEdgeSet: the directed edges of the faces are taken in face order, and
// an edge cancels a present reverse edge or else is kept. Edges of different
// vertex pairs never interact, so every vertex replays the sequence of each of
// its edges from its own faces, independently of the others. Faces with an index
// outside the vertex range are not counted.
std::vector<int> boundaryCounts(const Mesh* mesh)
{
    const int nv = int(mesh->vertices.size());
    std::vector<int> counts(static_cast<size_t>(nv), 0);
    if (nv == 0 || mesh->faces.empty()) return counts;
    const VertexFaces vf = buildVertexFaces(mesh);
    const std::vector<Mesh::Face>& faces = mesh->faces;

#pragma omp parallel if (nv > kCleanParallelMin)
    {
        // (other end, sequence number * 4 + direction): direction 1 = v->w,
        // 2 = w->v, 3 = the loop edge v->v.
        std::vector<std::pair<int, int>> edges;
#pragma omp for schedule(dynamic, 1024)
        for (int v = 0; v < nv; ++v) {
            edges.clear();
            int seq = 0;
            for (int k = vf.start[size_t(v)]; k < vf.start[size_t(v) + 1]; ++k) {
                const Mesh::Face& fc = faces[size_t(vf.faces[size_t(k)])];
                for (int i = 0; i < 3; ++i) {
                    const int p = fc[i], q = fc[(i + 1) % 3];
                    if (p == v && q == v)
                        edges.emplace_back(v, seq * 4 + 3);
                    else if (p == v)
                        edges.emplace_back(q, seq * 4 + 1);
                    else if (q == v)
                        edges.emplace_back(p, seq * 4 + 2);
                    else
                        continue;
                    ++seq;
                }
            }
            std::sort(edges.begin(), edges.end());
            int count = 0;
            for (size_t i = 0; i < edges.size();) {
                const int w = edges[i].first;
                int state = 0;  // 0 none, 1 v->w kept, 2 w->v kept (loop edge: 3 kept)
                size_t j = i;
                for (; j < edges.size() && edges[j].first == w; ++j) {
                    const int dir = edges[j].second & 3;
                    if (dir == 3)
                        state = state ? 0 : 3;
                    else if (state == 3 - dir)
                        state = 0;
                    else
                        state = dir;
                }
                if (state == 3)
                    count += 2;
                else if (state != 0)
                    count += 1;
                i = j;
            }
            counts[size_t(v)] = count;
        }
    }
    return counts;
}

bool hasAnomaly(const std::vector<int>& counts)
{
    for (int c : counts)
        if (isAnomaly(c)) return true;
    return false;
}

bool hasFaceOutOfRange(const Mesh* mesh)
{
    const int nv = int(mesh->vertices.size());
    for (const Mesh::Face& f : mesh->faces)
        if (!faceInRange(f, nv)) return true;
    return false;
}

// Marks every face having a corner with a boundary anomaly or out of range.
// Returns the number of marked faces.
size_t markAnomalyFaces(const Mesh* mesh, const std::vector<int>& counts, std::vector<bool>& marks)
{
    const int nv = int(mesh->vertices.size());
    const int nf = int(mesh->faces.size());
    std::vector<unsigned char> m(size_t(nf), 0);
#pragma omp parallel for schedule(static) if (nf > kCleanParallelMin)
    for (int f = 0; f < nf; ++f) {
        const Mesh::Face& fc = mesh->faces[size_t(f)];
        if (!faceInRange(fc, nv) || isAnomaly(counts[size_t(fc[0])]) || isAnomaly(counts[size_t(fc[1])]) ||
            isAnomaly(counts[size_t(fc[2])]))
            m[size_t(f)] = 1;
    }
    marks.assign(size_t(nf), false);
    size_t n = 0;
    for (int f = 0; f < nf; ++f)
        if (m[size_t(f)]) {
            marks[size_t(f)] = true;
            ++n;
        }
    return n;
}

void emptyFaceTables(Mesh* mesh)
{
    mesh->adjacentfaces.clear();
    mesh->across_edge.clear();
    mesh->invalidate(Mesh::LT_ADJACENTFACES | Mesh::LT_ACROSS_EDGE);
}

// ------------------------------------------------------------------ gluing

// Sort record of one source vertex: the position as order-preserving integer keys
// (x, y in hi; z and the source index in lo), so that records compare as the
// positions do (x, then y, then z, -0 equal to +0, NaN after every number) and
// equal positions keep their index order.
struct GlueRecord {
    uint64_t hi;
    uint64_t lo;
    bool operator<(const GlueRecord& o) const { return hi < o.hi || (hi == o.hi && lo < o.lo); }
    int index() const { return int(uint32_t(lo)); }
};

inline uint32_t orderKey(float x)
{
    if (std::isnan(x)) return 0xffffffffu;
    x += 0.0f;  // -0 becomes +0
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return (b & 0x80000000u) ? ~b : (b | 0x80000000u);
}

// The float a key was made from (+0 for -0, one NaN for every NaN).
inline float keyValue(uint32_t k)
{
    const uint32_t b = (k & 0x80000000u) ? (k & 0x7fffffffu) : ~k;
    float x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

template <class T>
void parallelSort(std::vector<T>& v)
{
    const size_t n = v.size();
    const int threads = omp_get_max_threads();
    if (n < (size_t(1) << 16) || threads < 2) {
        std::sort(v.begin(), v.end());
        return;
    }
    const int parts = std::min(threads, 64);
    std::vector<size_t> bound(size_t(parts) + 1);
    for (int i = 0; i <= parts; ++i) bound[size_t(i)] = n * size_t(i) / size_t(parts);
#pragma omp parallel for schedule(static, 1)
    for (int i = 0; i < parts; ++i) std::sort(v.begin() + ptrdiff_t(bound[size_t(i)]), v.begin() + ptrdiff_t(bound[size_t(i) + 1]));
    std::vector<T> tmp(n);
    std::vector<T>* src = &v;
    std::vector<T>* dst = &tmp;
    for (int width = 1; width < parts; width *= 2) {
#pragma omp parallel for schedule(static, 1)
        for (int i = 0; i < parts; i += 2 * width) {
            const size_t a = bound[size_t(i)];
            const size_t m = bound[size_t(std::min(i + width, parts))];
            const size_t e = bound[size_t(std::min(i + 2 * width, parts))];
            std::merge(src->begin() + ptrdiff_t(a), src->begin() + ptrdiff_t(m), src->begin() + ptrdiff_t(m),
                       src->begin() + ptrdiff_t(e), dst->begin() + ptrdiff_t(a));
        }
        std::swap(src, dst);
    }
    if (src != &v) v.swap(tmp);
}

// Merges by the sorted sweep: each record joins the last record that started a
// new vertex when all three coordinates differ from it by at most tol. Fills the
// index map and the new positions; reps receives the source index of the vertex
// that started each new one.
void sweepMerge(const Mesh* src, float tol, std::vector<int>& map, std::vector<point>& out, std::vector<int>& reps,
                int& merged)
{
    const int nv = int(src->vertices.size());
    std::vector<GlueRecord> recs(static_cast<size_t>(nv));
#pragma omp parallel for schedule(static) if (nv > kCleanParallelMin)
    for (int i = 0; i < nv; ++i) {
        const point& p = src->vertices[size_t(i)];
        recs[size_t(i)].hi = (uint64_t(orderKey(p[0])) << 32) | orderKey(p[1]);
        recs[size_t(i)].lo = (uint64_t(orderKey(p[2])) << 32) | uint32_t(i);
    }
    parallelSort(recs);

    map.assign(size_t(nv), -1);
    out.clear();
    reps.clear();
    merged = 0;
    const double t = double(tol);
    // The sweep reads the positions back from the keys, in order; only the
    // vertices that start a new one are fetched from the source (exact bits).
    double rx = 0, ry = 0, rz = 0;
    for (int k = 0; k < nv; ++k) {
        const GlueRecord& rec = recs[size_t(k)];
        const int idx = rec.index();
        const double x = keyValue(uint32_t(rec.hi >> 32)), y = keyValue(uint32_t(rec.hi)),
                     z = keyValue(uint32_t(rec.lo >> 32));
        if (k > 0 && std::fabs(z - rz) <= t && std::fabs(y - ry) <= t && std::fabs(x - rx) <= t) {
            ++merged;
        } else {
            rx = x;
            ry = y;
            rz = z;
            out.push_back(src->vertices[size_t(idx)]);
            reps.push_back(idx);
        }
        map[size_t(idx)] = int(out.size()) - 1;
    }
}

// Merges by distance: each vertex not yet mapped, in index order, starts a new
// vertex and takes every vertex within tol of it (even one mapped before). A
// negative tol merges nothing; 0 merges coincident vertices only.
void radiusMerge(const Mesh* src, float tol, std::vector<int>& map, std::vector<point>& out, std::vector<int>& reps,
                 int& merged)
{
    const int nv = int(src->vertices.size());
    map.assign(size_t(nv), -1);
    out.clear();
    reps.clear();
    merged = 0;
    if (nv == 0) return;
    KDtree tree(src->vertices);
    // The tree returns points strictly closer than the radius (and takes a
    // radius of 0 for "no limit"): widen it just past tol.
    const float radius = std::max(std::nextafter(tol, HUGE_VALF), 1e-19f);
    std::vector<const float*> found;
    for (int i = 0; i < nv; ++i) {
        if (map[size_t(i)] >= 0) continue;
        const int nw = int(out.size());
        out.push_back(src->vertices[size_t(i)]);
        reps.push_back(i);
        map[size_t(i)] = nw;
        if (!(tol >= 0.0f)) continue;
        tree.find_n_closest_to_pt(found, src->vertices[size_t(i)].v, radius);
        for (const float* p : found) {
            const int j = tree.getIndex(p);
            if (j == i || j < 0 || j >= nv) continue;
            map[size_t(j)] = nw;
            ++merged;
        }
    }
}

enum class GlueCheck { Singular, Boundary };

// Removes the faces touching a boundary anomaly, then unused vertices, until no
// anomaly is left.
void removeBoundaryAnomalies(Mesh* mesh)
{
    for (;;) {
        const std::vector<int> counts = boundaryCounts(mesh);
        if (!hasAnomaly(counts) && !hasFaceOutOfRange(mesh)) return;
        std::vector<bool> marks;
        if (markAnomalyFaces(mesh, counts, marks) == 0) return;
        remove_faces(mesh, marks);
        remove_unused_vertices(mesh);
    }
}

// The part shared by the gluing family: faces mapped onto the merged vertices
// (collapsed faces and faces with an index out of range dropped), the report,
// the "nothing changed" test and the optional manifold repair.
Mesh* finishGlue(const Mesh* src, Mesh* out, const std::vector<int>& map, int merged, bool manifoldCheck,
                 bool verbose, GlueCheck check)
{
    const int nv = int(src->vertices.size());
    const int kept = int(out->vertices.size());
    out->faces.reserve(src->faces.size());
    for (const Mesh::Face& f : src->faces) {
        if (!faceInRange(f, nv)) continue;
        const int a = map[size_t(f[0])], b = map[size_t(f[1])], c = map[size_t(f[2])];
        if (a == b || b == c || a == c) continue;
        out->faces.push_back(Mesh::Face(a, b, c));
    }
    if (verbose) {
        Mesh::dprintf("Points gluing %d %d %f\n", kept, merged, kept ? double(merged) / double(kept) : 0.0);
        Mesh::dprintf("Faces gluing %d %d\n", int(src->faces.size()), int(out->faces.size()));
    }
    if (out->vertices.size() == src->vertices.size() && out->faces.size() == src->faces.size()) {
        if (verbose) Mesh::dprintf("Gluing not necessary!\n");
        delete out;
        return nullptr;
    }
    if (verbose) Mesh::dprintf("====  Gluing necessary! ====\n");
    if (manifoldCheck) {
        if (verbose) Mesh::dprintf("====  Manifold check ====\n");
        if (check == GlueCheck::Singular)
            while (cleanSingularVertices(out)) {
            }
        else
            removeBoundaryAnomalies(out);
    }
    out->need_normals(true);
    return out;
}

enum class GlueCarry { Nothing, Texture, Colour };

Mesh* glue(Mesh* source, bool manifoldCheck, bool verbose, float tol, bool byRadius, GlueCarry carry)
{
    if (!source) return nullptr;
    Mesh* out = nullptr;
    try {
        std::vector<int> map, reps;
        int merged = 0;
        out = new Mesh;
        if (byRadius)
            radiusMerge(source, tol, map, out->vertices, reps, merged);
        else
            sweepMerge(source, tol, map, out->vertices, reps, merged);
        const size_t nv = source->vertices.size();
        if (carry == GlueCarry::Texture) {
            out->textureFile = source->textureFile;
            if (source->texcoords.size() == nv) {
                out->texcoords.resize(reps.size());
                for (size_t i = 0; i < reps.size(); ++i) out->texcoords[i] = source->texcoords[size_t(reps[i])];
            }
        } else if (carry == GlueCarry::Colour && source->colors.size() == nv) {
            out->colors.resize(reps.size());
            for (size_t i = 0; i < reps.size(); ++i) out->colors[i] = source->colors[size_t(reps[i])];
        }
        return finishGlue(source, out, map, merged, manifoldCheck, verbose,
                          carry == GlueCarry::Nothing ? GlueCheck::Singular : GlueCheck::Boundary);
    } catch (const std::bad_alloc&) {
        delete out;
        Mesh::eprintf("Gluing: out of memory\n");
        return nullptr;
    }
}

// ------------------------------------------------------------------ fans

// Splits the faces around v (flags of the fan set to 0 by the caller) into
// edge-connected groups, leaving every fan face marked 1.
std::vector<std::vector<int>> fanGroups(Mesh* mesh, const std::vector<int>& fan, bool stopAfterFirst)
{
    std::vector<std::vector<int>> groups;
    size_t next = 0;
    for (;;) {
        while (next < fan.size() && mesh->flags[size_t(fan[next])] != 0) ++next;
        if (next == fan.size()) break;
        groups.push_back(collectConnectedFaces(mesh, int(next), fan));
        if (stopAfterFirst) break;
    }
    return groups;
}

// True when the faces of fan (a vertex's faces) are one group joined through the
// faces across their edges: the walk collectConnectedFaces makes from the fan's
// first face, with the marks kept in reached (a fan holds a few faces) so that
// vertices can be walked at once.
bool fanConnected(const Mesh* mesh, const std::vector<int>& fan, std::vector<int>& reached, std::vector<int>& stack)
{
    const std::vector<Mesh::Face>& across = mesh->across_edge;
    const size_t nf = mesh->faces.size();
    const auto inFan = [&](int f) { return std::find(fan.begin(), fan.end(), f) != fan.end(); };
    const auto isReached = [&](int f) { return std::find(reached.begin(), reached.end(), f) != reached.end(); };
    reached.clear();
    stack.clear();
    stack.push_back(fan.front());
    while (!stack.empty()) {
        const int f = stack.back();
        stack.pop_back();
        if (f < 0 || size_t(f) >= nf || isReached(f) || !inFan(f)) continue;
        reached.push_back(f);
        if (size_t(f) >= across.size()) continue;
        for (int j = 0; j < 3; ++j) {
            const int c = across[size_t(f)][j];
            if (c >= 0 && size_t(c) < nf && !isReached(c) && inFan(c)) stack.push_back(c);
        }
    }
    for (int f : fan)
        if (!isReached(f)) return false;
    return true;
}

inline bool fanExhausted(const Mesh* mesh, const std::vector<int>& fan)
{
    for (int f : fan)
        if (mesh->flags[size_t(f)] == 0) return false;
    return true;
}

// ------------------------------------------------------------------ genus

struct EdgeCounts {
    long long inner = 0;     // directed edges paired with a reverse
    long long boundary = 0;  // directed edges left without one
    long long boundaryVertices = 0;
};

// Pairs the directed edges of the given faces with their reverses. Faces with
// an index outside the vertex range are skipped.
EdgeCounts edgeCounts(const Mesh* mesh, const std::vector<int>& faceList)
{
    const int nv = int(mesh->vertices.size());
    // (smaller end, larger end, direction): direction 0 runs from the smaller end.
    std::vector<uint64_t> keys;
    keys.reserve(faceList.size() * 3);
    for (int f : faceList) {
        if (f < 0 || size_t(f) >= mesh->faces.size()) continue;
        const Mesh::Face& fc = mesh->faces[size_t(f)];
        if (!faceInRange(fc, nv)) continue;
        for (int i = 0; i < 3; ++i) {
            const int p = fc[i], q = fc[(i + 1) % 3];
            const uint64_t lo = uint64_t(std::min(p, q)), hi = uint64_t(std::max(p, q));
            keys.push_back((lo << 32) | (hi << 1) | (p > q ? 1u : 0u));
        }
    }
    std::sort(keys.begin(), keys.end());
    EdgeCounts ec;
    std::vector<int> ends;
    for (size_t i = 0; i < keys.size();) {
        const uint64_t edge = keys[i] >> 1;
        long long fwd = 0, bwd = 0;
        size_t j = i;
        for (; j < keys.size() && (keys[j] >> 1) == edge; ++j) (keys[j] & 1 ? bwd : fwd)++;
        const int a = int(keys[i] >> 32), b = int((keys[i] >> 1) & 0x7fffffff);
        long long pairs, left;
        if (a == b) {  // a loop edge is its own reverse
            pairs = (fwd + bwd) / 2;
            left = (fwd + bwd) % 2;
        } else {
            pairs = std::min(fwd, bwd);
            left = std::max(fwd, bwd) - pairs;
        }
        ec.inner += pairs;
        ec.boundary += left;
        if (left) {
            ends.push_back(a);
            ends.push_back(b);
        }
        i = j;
    }
    std::sort(ends.begin(), ends.end());
    ec.boundaryVertices = std::unique(ends.begin(), ends.end()) - ends.begin();
    return ec;
}

int genusOf(const EdgeCounts& ec, long long V, long long F)
{
    const long long e = ec.boundary <= 0 ? ec.inner - V - F
                                         : ec.boundaryVertices + ec.boundary + 2 * ec.inner - 2 * (V + F);
    return int((e + 2) / 2);
}

}  // namespace

// ================================================================== gluing

Mesh* gluedMesh(Mesh* source, bool manifoldCheck, bool verbose, float tol)
{
    return glue(source, manifoldCheck, verbose, tol, false, GlueCarry::Nothing);
}

Mesh* weldMesh(Mesh* mesh, bool manifoldCheck, bool verbose, float tol)
{
    if (!mesh) return nullptr;
    Mesh* glued = gluedMesh(mesh, manifoldCheck, verbose, tol);
    if (glued) {
        if (verbose) Mesh::dprintf("Weld was necessary!\n");
        delete mesh;
        return glued;
    }
    if (verbose) Mesh::dprintf("Weld was NOT NECESSARY!\n");
    return mesh;
}

Mesh* gluedTexturedMesh(Mesh* source, bool manifoldCheck, bool verbose, float tol)
{
    return glue(source, manifoldCheck, verbose, tol, false, GlueCarry::Texture);
}

Mesh* gluedColoredMesh(Mesh* source, bool manifoldCheck, bool verbose, float tol)
{
    return glue(source, manifoldCheck, verbose, tol, false, GlueCarry::Colour);
}

Mesh* gluedMeshByRadius(Mesh* source, bool manifoldCheck, bool verbose, float tol)
{
    return glue(source, manifoldCheck, verbose, tol, true, GlueCarry::Nothing);
}

// ================================================================== cleaning

bool cleanSingularVertices(Mesh* mesh)
{
    if (!mesh) return false;
    bool removed = false;

    // Faces naming a vertex that does not exist cannot be cleaned: drop them.
    if (hasFaceOutOfRange(mesh)) {
        const int nv = int(mesh->vertices.size());
        std::vector<bool> bad(mesh->faces.size(), false);
        for (size_t f = 0; f < mesh->faces.size(); ++f) bad[f] = !faceInRange(mesh->faces[f], nv);
        remove_faces(mesh, bad);
        removed = true;
    }

    remove_unused_vertices(mesh);

    // Faces around boundary anomalies.
    {
        const std::vector<int> counts = boundaryCounts(mesh);
        if (hasAnomaly(counts)) {
            std::vector<bool> marks;
            markAnomalyFaces(mesh, counts, marks);
            remove_faces(mesh, marks);
            remove_unused_vertices(mesh);
            removed = true;
        }
    }

    mesh->need_adjacentfaces(true);
    mesh->need_across_edge(true);
    const size_t nf = mesh->faces.size();
    mesh->flags.assign(nf, kNoMark);
    std::vector<bool> toRemove(nf, false);
    bool singularMarked = false;

    // Vertices whose faces fall apart into several edge-connected groups. Faces
    // with a repeated index are left out of the fans: they go below in any case,
    // and counting them would make their corners singular and take every face
    // around those corners with them.
    auto degenerate = [mesh](int f) {
        const Mesh::Face& fc = mesh->faces[size_t(f)];
        return fc[0] == fc[1] || fc[1] == fc[2] || fc[0] == fc[2];
    };
    std::vector<int> fan;
    const int nv = int(std::min(mesh->vertices.size(), mesh->adjacentfaces.size()));
    for (int v = 0; v < nv; ++v) {
        fan.clear();
        for (int f : mesh->adjacentfaces[size_t(v)])
            if (!degenerate(f)) fan.push_back(f);
        if (fan.empty()) continue;
        for (int f : fan) mesh->flags[size_t(f)] = 0;
        std::vector<std::vector<int>> groups = fanGroups(mesh, fan, true);
        if (!fanExhausted(mesh, fan)) {
            std::vector<std::vector<int>> rest = fanGroups(mesh, fan, false);
            groups.insert(groups.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
            Mesh::dprintf("Singular point %d Adjacents &d\n", v);
            size_t largest = 0;
            for (size_t g = 0; g < groups.size(); ++g) {
                Mesh::dprintf("Loop %d faces %d\n", int(g + 1), int(groups[g].size()));
                if (groups[g].size() > groups[largest].size()) largest = g;
            }
            Mesh::dprintf("Max Loop %d faces %d\n", int(largest), int(groups[largest].size()));
            for (const std::vector<int>& g : groups)
                for (int f : g) toRemove[size_t(f)] = true;
            singularMarked = true;
        }
        for (int f : fan) mesh->flags[size_t(f)] = kNoMark;
    }

    // Faces with a repeated index.
    mesh->flags.clear();
    bool degenerateMarked = false;
    for (size_t f = 0; f < nf; ++f) {
        if (degenerate(int(f))) {
            toRemove[f] = true;
            degenerateMarked = true;
        }
    }

    if (singularMarked || degenerateMarked) {
        Mesh::dprintf("Cleaning Singular Faces %d\n", singularMarked ? 1 : 0);
        Mesh::dprintf("Cleaning ZeroArea Faces %d\n", degenerateMarked ? 1 : 0);
        remove_faces(mesh, toRemove);
        remove_unused_vertices(mesh);
        removed = true;
    }

    emptyFaceTables(mesh);
    mesh->need_normals(true);
    return removed;
}

bool cleanAllSingularVertices(Mesh* mesh)
{
    if (!mesh) return false;
    const size_t before = mesh->faces.size();
    while (cleanSingularVertices(mesh)) {
    }
    return mesh->faces.size() != before;
}

bool isManifold(Mesh* mesh)
{
    if (!mesh) return false;
    if (hasFaceOutOfRange(mesh)) return false;
    if (hasAnomaly(boundaryCounts(mesh))) return false;

    mesh->need_adjacentfaces(true);
    mesh->need_across_edge(true);
    const int nv = int(std::min(mesh->vertices.size(), mesh->adjacentfaces.size()));
    std::atomic<bool> manifold{true};
#pragma omp parallel if (nv > kCleanParallelMin)
    {
        std::vector<int> reached, stack;
#pragma omp for schedule(dynamic, 4096)
        for (int v = 0; v < nv; ++v) {
            const std::vector<int>& fan = mesh->adjacentfaces[size_t(v)];
            if (fan.empty() || !manifold.load(std::memory_order_relaxed)) continue;
            if (!fanConnected(mesh, fan, reached, stack)) manifold.store(false, std::memory_order_relaxed);
        }
    }
    mesh->flags.clear();
    emptyFaceTables(mesh);
    return manifold.load();
}

bool isClosedOrientedManifold(const Mesh* mesh)
{
    if (!mesh || mesh->faces.empty()) return false;
    const size_t nv = mesh->vertices.size(), nt = mesh->faces.size(), nh = 3 * nt;
    if (nh >= size_t(UINT32_MAX) || nv >= size_t(INT32_MAX)) return false;
    const bool par = nt > size_t(kCleanParallelMin);
    const std::vector<Mesh::Face>& faces = mesh->faces;
    bool ok = true;
#pragma omp parallel for schedule(static) reduction(&& : ok) if (par)
    for (int64_t t = 0; t < int64_t(nt); ++t) {
        const Mesh::Face& f = faces[size_t(t)];
        if (!faceInRange(f, int(nv)) || f[0] == f[1] || f[1] == f[2] || f[2] == f[0]) ok = false;
    }
    if (!ok) return false;

    // Halfedge h = 3 t + k runs from corner k of face t to corner k + 1; the
    // outgoing halfedges of each vertex in rows, with the vertex each one ends at.
    const auto from = [&](size_t h) { return uint32_t(faces[h / 3][int(h % 3)]); };
    const auto to = [&](size_t h) { return uint32_t(faces[h / 3][int((h + 1) % 3)]); };
    const auto prev = [](size_t h) { return h - h % 3 + (h + 2) % 3; };
    std::vector<uint32_t> start(nv + 1, 0);
    for (size_t h = 0; h < nh; ++h) start[from(h) + 1]++;
    for (size_t v = 0; v < nv; ++v) start[v + 1] += start[v];
    std::vector<uint32_t> out(nh), ends(nh);
    {
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (size_t h = 0; h < nh; ++h) out[fill[from(h)]++] = uint32_t(h);
    }
#pragma omp parallel for schedule(static) if (par)
    for (int64_t j = 0; j < int64_t(nh); ++j) ends[size_t(j)] = to(out[size_t(j)]);

    // Every directed edge once (no other in its row ends where it does) with its
    // reverse present: the opposite of each halfedge.
    std::vector<uint32_t> opp(nh);
#pragma omp parallel for schedule(static) reduction(&& : ok) if (par)
    for (int64_t ai = 0; ai < int64_t(nv); ++ai) {
        const uint32_t a = uint32_t(ai);
        for (uint32_t i = start[a]; i < start[a + 1] && ok; ++i) {
            const uint32_t b = ends[i];
            for (uint32_t j = start[a]; j < start[a + 1]; ++j)
                if (j != i && ends[j] == b) ok = false;
            bool paired = false;
            for (uint32_t j = start[b]; j < start[b + 1] && !paired; ++j)
                if (ends[j] == a) {
                    opp[out[i]] = out[j];
                    paired = true;
                }
            if (!paired) ok = false;
        }
    }
    if (!ok) return false;

    // Turning round v from an outgoing halfedge to the opposite of the halfedge
    // before it visits v's outgoing halfedges in a cycle: it must be all of them.
#pragma omp parallel for schedule(static) reduction(&& : ok) if (par)
    for (int64_t vi = 0; vi < int64_t(nv); ++vi) {
        const uint32_t d = start[size_t(vi) + 1] - start[size_t(vi)];
        if (d == 0) continue;
        const uint32_t first = out[start[size_t(vi)]];
        uint32_t seen = 1;
        for (uint32_t h = opp[prev(first)]; h != first && seen <= d; h = opp[prev(h)]) ++seen;
        if (seen != d) ok = false;
    }
    return ok;
}

// ================================================================== checks

bool bad_vertex(const Mesh* mesh, int v)
{
    if (!mesh || v < 0 || size_t(v) >= mesh->vertices.size()) return true;
    const point& p = mesh->vertices[size_t(v)];
    const double x = p[0], y = p[1], z = p[2];
    return !(std::fabs(x) < 1e10 && std::fabs(y) < 1e10 && z > -1e10 && z < 1e10);
}

bool bad_face(const Mesh* mesh, int f)
{
    if (!mesh || f < 0 || size_t(f) >= mesh->faces.size()) return true;
    const Mesh::Face& fc = mesh->faces[size_t(f)];
    return !faceInRange(fc, int(mesh->vertices.size())) || fc[0] == fc[1] || fc[1] == fc[2] || fc[0] == fc[2];
}

bool bad_edge(const Mesh* mesh, int a, int b, const std::vector<bool>& removedFaces)
{
    if (!mesh || a < 0 || size_t(a) >= mesh->adjacentfaces.size()) return false;
    int forwards = 0, backwards = 0;
    for (int f : mesh->adjacentfaces[size_t(a)]) {
        if (f < 0 || size_t(f) >= mesh->faces.size()) continue;
        if (size_t(f) < removedFaces.size() && removedFaces[size_t(f)]) continue;
        const Mesh::Face& fc = mesh->faces[size_t(f)];
        bool fwd = false, bwd = false;
        for (int i = 0; i < 3; ++i) {
            const int p = fc[i], q = fc[(i + 1) % 3];
            if (p == a && q == b) fwd = true;
            if (p == b && q == a) bwd = true;
        }
        forwards += fwd;
        backwards += bwd;
    }
    if (forwards > 1 || backwards > 1) {
        std::printf("Edge (%d, %d) has %d forwards and %d backwards faces.\n", a, b, forwards, backwards);
        return true;
    }
    return false;
}

bool sort_face_indices(Mesh::Face& face)
{
    int swaps = 0;
    if (face[0] > face[1]) {
        std::swap(face[0], face[1]);
        ++swaps;
    }
    if (face[1] > face[2]) {
        std::swap(face[1], face[2]);
        ++swaps;
    }
    if (face[0] > face[1]) {
        std::swap(face[0], face[1]);
        ++swaps;
    }
    return swaps % 2 == 1;
}

// ================================================================== repairs

void remove_bad_vertices(Mesh* mesh)
{
    if (!mesh) return;
    Mesh::dprintf("Looking for bad vertices... ");
    const int nv = int(mesh->vertices.size());
    std::vector<bool> bad(size_t(nv), false);
    int n = 0;
    for (int v = 0; v < nv; ++v)
        if (bad_vertex(mesh, v)) {
            bad[size_t(v)] = true;
            ++n;
        }
    Mesh::dprintf("Found %d funny vertices... Done.\n", n);
    if (n) remove_vertices(mesh, bad);
}

void remove_bad_faces(Mesh* mesh)
{
    if (!mesh) return;
    size_t nf = mesh->faces.size();

    // Bogus faces.
    Mesh::dprintf("Looking for bad faces... ");
    std::vector<bool> marks(nf, false);
    int bogus = 0;
    for (size_t f = 0; f < nf; ++f)
        if (bad_face(mesh, int(f))) {
            marks[f] = true;
            ++bogus;
        }
    Mesh::dprintf("Found %d bogus triangles... Done.\n", bogus);

    // Duplicates and fins: faces on the same three vertices. The copies go; the
    // first stays in the orientation most of them have, or goes too when the
    // orientations balance.
    Mesh::dprintf("Looking for duplicate faces... ");
    std::vector<char> odd(nf, 0);
    std::vector<int> order;
    order.reserve(nf);
    for (size_t f = 0; f < nf; ++f) {
        if (marks[f]) continue;
        odd[f] = sort_face_indices(mesh->faces[f]) ? 1 : 0;
        order.push_back(int(f));
    }
    const std::vector<Mesh::Face>& faces = mesh->faces;
    std::sort(order.begin(), order.end(), [&faces](int l, int r) {
        const Mesh::Face& a = faces[size_t(l)];
        const Mesh::Face& b = faces[size_t(r)];
        if (a[0] != b[0]) return a[0] < b[0];
        if (a[1] != b[1]) return a[1] < b[1];
        if (a[2] != b[2]) return a[2] < b[2];
        return l < r;
    });
    int duplicates = 0;
    for (size_t i = 0; i < order.size();) {
        size_t j = i + 1;
        while (j < order.size() && faces[size_t(order[j])] == faces[size_t(order[i])]) ++j;
        int s = 0;
        for (size_t k = i; k < j; ++k) s += odd[size_t(order[k])] ? -1 : 1;
        for (size_t k = i + 1; k < j; ++k) {
            marks[size_t(order[k])] = true;
            ++duplicates;
        }
        Mesh::Face& first = mesh->faces[size_t(order[i])];
        if (s == 0) {
            marks[size_t(order[i])] = true;
            ++duplicates;
        } else if (s < 0) {
            std::swap(first[1], first[2]);
        }
        i = j;
    }
    Mesh::dprintf("Found %d duplicates and fins... Done.\n", duplicates);
    // The corners of the faces moved: tables keyed by corner are stale.
    mesh->across_edge.clear();
    mesh->cornerareas.clear();
    mesh->pointareas.clear();
    mesh->invalidate(Mesh::LT_ACROSS_EDGE | Mesh::LT_POINTAREAS);
    if (bogus || duplicates) remove_faces(mesh, marks);
    nf = mesh->faces.size();
    marks.assign(nf, false);
    std::vector<bool> cornerMarks(mesh->vertices.size(), false);
    mesh->need_adjacentfaces(true);

    // Non-manifold edges: one-sided fins go, and the corners of faces whose
    // edges stay non-manifold without the fins.
    Mesh::dprintf("Checking for non-manifold topology... ");
    static const int kEdge[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};  // ends and opposite corner
    std::vector<int> remembered;
    int fins = 0;
    for (size_t f = 0; f < nf; ++f) {
        const Mesh::Face fc = mesh->faces[f];
        for (const auto& e : kEdge) {
            if (!bad_edge(mesh, fc[e[0]], fc[e[1]], marks)) continue;
            const int opposite = fc[e[2]];
            if (size_t(opposite) < mesh->adjacentfaces.size() && mesh->adjacentfaces[size_t(opposite)].size() == 1) {
                marks[f] = true;
                ++fins;
            } else {
                remembered.push_back(int(f));
            }
            break;
        }
    }
    if (fins) Mesh::dprintf("%d one-sided fins...\n", fins);
    bool anyCorner = false;
    for (int f : remembered) {
        const Mesh::Face fc = mesh->faces[size_t(f)];
        bool bad = false;
        for (const auto& e : kEdge)
            if (bad_edge(mesh, fc[e[0]], fc[e[1]], marks)) {
                bad = true;
                break;
            }
        if (bad) {
            cornerMarks[size_t(fc[0])] = cornerMarks[size_t(fc[1])] = cornerMarks[size_t(fc[2])] = true;
            anyCorner = true;
        }
    }

    Mesh::dprintf("Done.\n");
    mesh->adjacentfaces.clear();
    mesh->invalidate(Mesh::LT_ADJACENTFACES);
    if (fins) remove_faces(mesh, marks);
    if (anyCorner) remove_vertices(mesh, cornerMarks);
    remove_unused_vertices(mesh);
}

bool cleanMeshNonSense(Mesh* mesh)
{
    if (!mesh) return false;
    const size_t nv0 = mesh->vertices.size();
    const size_t nf0 = mesh->faces.size();
    const int nv = int(nv0);
    const int nf = int(nf0);
    std::vector<unsigned char> bad(nf0, 0);
#pragma omp parallel for schedule(static) if (nf > kCleanParallelMin)
    for (int f = 0; f < nf; ++f) {
        const Mesh::Face& fc = mesh->faces[size_t(f)];
        bool b = !faceInRange(fc, nv) || fc[0] == fc[1] || fc[1] == fc[2] || fc[0] == fc[2];
        for (int j = 0; j < 3 && !b; ++j) {
            const point& p = mesh->vertices[size_t(fc[j])];
            b = !std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]);
        }
        bad[size_t(f)] = b ? 1 : 0;
    }
    std::vector<bool> marks(nf0);
    for (size_t f = 0; f < nf0; ++f) marks[f] = bad[f] != 0;
    remove_faces(mesh, marks);
    remove_unused_vertices(mesh);
    return mesh->vertices.size() < nv0 || mesh->faces.size() < nf0;
}

// ================================================================== ManifoldChecker

class ManifoldCheckerImpl {
public:
    Mesh* mesh = nullptr;
    std::vector<int> counts;  // boundary edges at each vertex
    int initialFaces = 0;
    int facesOutOfRange = 0;  // faces naming a vertex that does not exist

    explicit ManifoldCheckerImpl(Mesh* m) : mesh(m), initialFaces(m ? int(m->faces.size()) : 0) { evaluate(); }

    void evaluate()
    {
        if (!mesh) return;
        counts = boundaryCounts(mesh);
        const int nv = int(mesh->vertices.size());
        facesOutOfRange = 0;
        for (const Mesh::Face& f : mesh->faces)
            if (!faceInRange(f, nv)) ++facesOutOfRange;
    }
};

ManifoldChecker::ManifoldChecker(Mesh* mesh) : impl_(new ManifoldCheckerImpl(mesh)) {}

ManifoldChecker::ManifoldChecker(const ManifoldChecker& other)
    : impl_(other.impl_ ? new ManifoldCheckerImpl(*other.impl_) : nullptr)
{
}

ManifoldChecker::ManifoldChecker(ManifoldChecker&& other) noexcept : impl_(other.impl_)
{
    other.impl_ = nullptr;
}

ManifoldChecker& ManifoldChecker::operator=(const ManifoldChecker& other)
{
    if (this != &other) {
        ManifoldCheckerImpl* copy = other.impl_ ? new ManifoldCheckerImpl(*other.impl_) : nullptr;
        delete impl_;
        impl_ = copy;
    }
    return *this;
}

ManifoldChecker& ManifoldChecker::operator=(ManifoldChecker&& other) noexcept
{
    if (this != &other) {
        delete impl_;
        impl_ = other.impl_;
        other.impl_ = nullptr;
    }
    return *this;
}

ManifoldChecker::~ManifoldChecker()
{
    delete impl_;
}

bool ManifoldChecker::isManifold()
{
    if (!impl_ || !impl_->mesh) return false;
    int singular = 0, tjunction = 0, dead = 0;
    for (int c : impl_->counts) {
        if (c > 3)
            ++singular;
        else if (c == 3)
            ++tjunction;
        else if (c == 1)
            ++dead;
    }
    Mesh::dprintf("Check Manifold\n");
    Mesh::dprintf("%d singular vertices\n", singular);
    Mesh::dprintf("%d T-junction verticies\n", tjunction);
    Mesh::dprintf("%d dead boundary vertex\n", dead);
    return singular == 0 && tjunction == 0 && dead == 0 && impl_->facesOutOfRange == 0;
}

bool ManifoldChecker::clean()
{
    if (!impl_ || !impl_->mesh) return false;
    Mesh* mesh = impl_->mesh;
    while (!isManifold()) {
        std::vector<bool> marks;
        if (markAnomalyFaces(mesh, impl_->counts, marks) == 0) break;
        remove_faces(mesh, marks);
        remove_unused_vertices(mesh);
        impl_->evaluate();
    }
    mesh->need_normals(true);
    return isManifold();
}

int ManifoldChecker::nfacesCleaned() const
{
    if (!impl_ || !impl_->mesh) return 0;
    return impl_->initialFaces - int(impl_->mesh->faces.size());
}

void ManifoldChecker::evalsVerticesAnomaly()
{
    if (!impl_ || !impl_->mesh) return;
    Mesh* mesh = impl_->mesh;
    const int nv = int(mesh->vertices.size());
    mesh->flags.assign(size_t(nv), 0u);
    std::vector<uint64_t> edges;
    edges.reserve(mesh->faces.size() * 3);
    for (const Mesh::Face& f : mesh->faces) {
        if (!faceInRange(f, nv)) continue;
        for (int i = 0; i < 3; ++i) {
            const uint64_t a = uint64_t(std::min(f[i], f[(i + 1) % 3]));
            const uint64_t b = uint64_t(std::max(f[i], f[(i + 1) % 3]));
            edges.push_back((a << 32) | b);
        }
    }
    parallelSort(edges);
    for (size_t i = 0; i < edges.size();) {
        size_t j = i;
        while (j < edges.size() && edges[j] == edges[i]) ++j;
        const unsigned int count = unsigned(j - i);
        if (count > 2) {
            mesh->flags[size_t(edges[i] >> 32)] = count;
            mesh->flags[size_t(edges[i] & 0xffffffffu)] = count;
        }
        i = j;
    }
}

// ================================================================== topology

int evalGenus(Mesh* mesh, const std::set<int>& faces, const std::set<int>& vertices)
{
    if (!mesh) return 0;
    const std::vector<int> list(faces.begin(), faces.end());
    return genusOf(edgeCounts(mesh, list), (long long)vertices.size(), (long long)faces.size());
}

int topologicalInformations(Mesh* mesh)
{
    if (!mesh) return 0;
    std::vector<int> comps, compsizes;
    find_comps(mesh, comps, compsizes, false);
    std::vector<int> all(mesh->faces.size());
    for (size_t f = 0; f < all.size(); ++f) all[f] = int(f);
    const EdgeCounts ec = edgeCounts(mesh, all);
    const long long V = (long long)mesh->vertices.size();
    const long long F = (long long)mesh->faces.size();
    Mesh::dprintf("Topological informations\n");
    Mesh::dprintf("Components %d\n", int(compsizes.size()));
    Mesh::dprintf("Vertices %d\n", int(V));
    Mesh::dprintf("Bound vertices %d\n", int(ec.boundaryVertices));
    Mesh::dprintf("Faces %d\n", int(F));
    Mesh::dprintf("Bound Edges %d\n", int(ec.boundary));
    Mesh::dprintf("Inner Edges %d\n", int(ec.inner));
    return genusOf(ec, V, F);
}

bool removeTopologicalProblems(Mesh* mesh, int maxRings)
{
    if (!mesh) return false;
    mesh->need_adjacentfaces(false);
    mesh->need_neighbors(false);
    mesh->need_across_edge(false);
    const int nv = int(mesh->vertices.size());
    const int nf = int(mesh->faces.size());
    mesh->flags.assign(size_t(nv), kNoMark);
    const bool tables = mesh->adjacentfaces.size() == size_t(nv) && mesh->neighbors.size() == size_t(nv) &&
                        mesh->across_edge.size() == size_t(nf);

    if (tables) {
        std::set<int> regionVerts, regionFaces;
        std::vector<int> frontier, next, joining;
        for (int v = 0; v < nv; ++v) {
            regionVerts.clear();
            regionFaces.clear();
            frontier.assign(1, v);
            for (int j = 0; j < maxRings; ++j) {
                next.clear();
                for (int u : frontier) {
                    regionVerts.insert(u);
                    for (int w : mesh->neighbors[size_t(u)])
                        if (regionVerts.insert(w).second) next.push_back(w);
                    for (int f : mesh->adjacentfaces[size_t(u)]) regionFaces.insert(f);
                }
                // Faces closed in by the region: all three faces across their edges
                // already belong to it.
                joining.clear();
                for (int u : regionVerts)
                    for (int f : mesh->adjacentfaces[size_t(u)]) {
                        if (regionFaces.count(f)) continue;
                        const Mesh::Face& ae = mesh->across_edge[size_t(f)];
                        if (ae[0] >= 0 && ae[1] >= 0 && ae[2] >= 0 && regionFaces.count(ae[0]) &&
                            regionFaces.count(ae[1]) && regionFaces.count(ae[2]))
                            joining.push_back(f);
                    }
                regionFaces.insert(joining.begin(), joining.end());
                if (evalGenus(mesh, regionFaces, regionVerts) != 0) {
                    mesh->flags[size_t(v)] = unsigned(j);
                    break;
                }
                frontier.swap(next);
            }
        }
    }

    std::vector<bool> marks(size_t(nf), false);
    bool any = false;
    if (tables)
        for (int v = 0; v < nv; ++v) {
            if (mesh->flags[size_t(v)] == kNoMark) continue;
            for (int w : mesh->neighbors[size_t(v)])
                for (int f : mesh->adjacentfaces[size_t(w)]) {
                    marks[size_t(f)] = true;
                    any = true;
                }
        }
    mesh->flags.clear();
    if (!any) return false;
    Mesh::dprintf("Remove topological problems\n");
    remove_faces(mesh, marks);
    remove_unused_vertices(mesh);
    mesh->need_normals(false);
    return true;
}

}  // namespace meshkernel
