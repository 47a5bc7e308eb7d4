// Hole filling: boundary loop tracing, ear-clipping triangulation, edge swaps,
// refinement and relaxation of the patch, and the commit to the mesh.
#include "HoleFiller.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <float.h>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "FaceLoops.h"
#include "KDtree.h"
#include "MeshEdges.h"
#include "MeshTransforms.h"

namespace meshkernel {

namespace {

// A vertex made while a fill runs.
struct PatchVertex {
    point p;
    point n;
};

// A triangle made while a fill runs: corners c[0..2] and, per edge c[e] -> c[e+1],
// the patch face across it (-1 on the rim of the hole or when there is none).
struct PatchFace {
    int c[3];
    int link[3];
};

inline uint64_t edgeKey(int a, int b) { return (uint64_t(uint32_t(a)) << 32) | uint64_t(uint32_t(b)); }

inline int next3(int i) { return i == 2 ? 0 : i + 1; }
inline int prev3(int i) { return i == 0 ? 2 : i - 1; }

// Slot j of face f such that the edge c[j] -> c[j+1] runs a -> b; -1 when none.
inline int edgeSlot(const PatchFace& f, int a, int b)
{
    for (int j = 0; j < 3; ++j)
        if (f.c[j] == a && f.c[next3(j)] == b) return j;
    return -1;
}

// Faces whose three indices all address an existing vertex are valid.
int countInvalidFaces(const Mesh& mesh)
{
    const long nf = long(mesh.faces.size());
    const unsigned nv = unsigned(mesh.vertices.size());
    long bad = 0;
#pragma omp parallel for schedule(static) reduction(+ : bad) if (nf > 100000)
    for (long f = 0; f < nf; ++f) {
        const Mesh::Face& F = mesh.faces[size_t(f)];
        if (unsigned(F[0]) >= nv || unsigned(F[1]) >= nv || unsigned(F[2]) >= nv) ++bad;
    }
    return int(std::min<long>(bad, INT_MAX));
}

// Candidate ear of the triangulation: three loop positions and the weight.
struct Ear {
    int left, middle, right;
    float weight;
};

// Max-heap of ears in an array (children of entry i at 2i + 1 and 2i + 2). A push
// moves the new ear up while its parent is strictly lighter. A pop moves the
// vacancy at the root down into the heavier child (the left one unless the right
// one is strictly heavier) until it has no child, then fills it with the last ear
// and moves that up. These rules decide which of several equal ears comes first.
class EarHeap {
public:
    void reserve(size_t n) { a_.reserve(n); }
    bool empty() const { return a_.empty(); }
    void push(const Ear& e)
    {
        a_.push_back(e);
        siftUp(a_.size() - 1);
    }
    Ear pop()
    {
        const Ear top = a_[0];
        const size_t n = a_.size();
        size_t v = 0;
        for (;;) {
            const size_t l = 2 * v + 1;
            if (l >= n) break;
            const size_t r = l + 1;
            const size_t c = (r < n && a_[l].weight < a_[r].weight) ? r : l;
            a_[v] = a_[c];
            v = c;
        }
        if (v != n - 1) {
            a_[v] = a_[n - 1];
            a_.pop_back();
            siftUp(v);
        } else {
            a_.pop_back();
        }
        return top;
    }

private:
    void siftUp(size_t i)
    {
        const Ear e = a_[i];
        while (i > 0) {
            const size_t parent = (i - 1) / 2;
            if (!(a_[parent].weight < e.weight)) break;
            a_[i] = a_[parent];
            i = parent;
        }
        a_[i] = e;
    }
    std::vector<Ear> a_;
};

// Undirected edges among the vertices of one patch, with use counts, kept as short
// per-vertex lists. Mesh vertices are numbered through a map, new vertices by
// their offset from the smallest new vertex of the patch.
class PatchEdgeSet {
public:
    PatchEdgeSet(const std::vector<PatchFace>& patch, int nV) : nV_(nV)
    {
        int maxNew = -1;
        for (const PatchFace& f : patch)
            for (int c : f.c) {
                if (c >= nV) {
                    minNew_ = std::min(minNew_, c);
                    maxNew = std::max(maxNew, c);
                } else if (meshLocal_.emplace(c, nMesh_).second) {
                    ++nMesh_;
                }
            }
        nNew_ = maxNew >= minNew_ ? maxNew - minNew_ + 1 : 0;
        adj_.resize(size_t(nMesh_) + size_t(nNew_));
    }
    // The patch's mesh vertices, in no particular order.
    const std::unordered_map<int, int>& meshVertices() const { return meshLocal_; }
    bool has(int a, int b) const
    {
        const int la = local(a), lb = local(b);
        if (la < 0 || lb < 0) return false;
        for (const auto& e : adj_[size_t(la)])
            if (e.first == lb) return true;
        return false;
    }
    void add(int a, int b, int n)
    {
        const int la = local(a), lb = local(b);
        if (la < 0 || lb < 0) return;
        bump(la, lb, n);
        bump(lb, la, n);
    }

private:
    int local(int v) const
    {
        if (v >= nV_) return (v - minNew_ >= 0 && v - minNew_ < nNew_) ? nMesh_ + (v - minNew_) : -1;
        auto it = meshLocal_.find(v);
        return it == meshLocal_.end() ? -1 : it->second;
    }
    void bump(int la, int lb, int n)
    {
        auto& list = adj_[size_t(la)];
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].first == lb) {
                list[i].second += n;
                if (list[i].second <= 0) {
                    list[i] = list.back();
                    list.pop_back();
                }
                return;
            }
        if (n > 0) list.emplace_back(lb, n);
    }

    int nV_;
    int minNew_ = INT_MAX;
    int nNew_ = 0;
    int nMesh_ = 0;
    std::unordered_map<int, int> meshLocal_;
    std::vector<std::vector<std::pair<int, int>>> adj_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Implementation object

class HoleFillerImpl {
public:
    explicit HoleFillerImpl(Mesh* target);
    HoleFillerImpl(const HoleFillerImpl&) = default;

    Mesh* mesh = nullptr;
    // For every boundary vertex, every vertex sharing a face with it (as built by
    // the analysis; it only serves to recognise edges the mesh already has).
    std::map<int, std::set<int>> boundaryNeighbors;
    // The loops; emptied when a fill spends the filler.
    std::vector<std::vector<int>> loops;
    int untraced = 0;
    int invalidFaces = 0;

    // What the three fills share: choose loops, run the pipeline, commit.
    enum class Mode { BySize, BySelection, Single };
    bool fill(Mode mode, int maxSize, const std::vector<bool>* selection, int index, bool triangulateOnly,
              bool flat);

private:
    void findBoundaryLoops(HalfEdgeSet& edges);
    bool meshEdgeExists(int a, int b) const;

    // State of the fill call in progress.
    int nV = 0;
    float m = 0.0f;
    float cw = 0.0f;
    std::vector<PatchVertex> newVerts;

    const point& P(int i) const { return i < nV ? mesh->vertices[size_t(i)] : newVerts[size_t(i - nV)].p; }
    const point& N(int i) const { return i < nV ? mesh->normals[size_t(i)] : newVerts[size_t(i - nV)].n; }

    void fillLoop(const std::vector<int>& loop, bool triangulateOnly, bool flat, bool refineWhenTriangulating,
                  std::vector<Mesh::Face>& out);
    std::vector<PatchFace> triangulateHole(const std::vector<int>& loop);
    float triangleWeight(int a, int b, int c, bool ear) const;
    void linkPatchFaces(std::vector<PatchFace>& patch) const;
    void swapEdges(std::vector<PatchFace>& patch) const;
    bool shouldSwapEdge(int p, int o, int q, int r) const;
    void refinePatch(std::vector<PatchFace>& patch, float threshold);
    void smoothPatch(const std::vector<PatchFace>& patch, int iterations, int firstMovable, float factor,
                     float curvatureWeight);
};

// ---------------------------------------------------------------------------
// Analysis

HoleFillerImpl::HoleFillerImpl(Mesh* target) : mesh(target)
{
    if (!mesh) return;
    const int nvert = int(mesh->vertices.size());
    invalidFaces = countInvalidFaces(*mesh);
    if (invalidFaces > 0)
        Mesh::eprintf("Hole filling: %d faces address vertices the mesh does not have\n", invalidFaces);
    else
        mesh->need_normals(false);

    std::unique_ptr<HalfEdgeSet> edges(buildHalfEdgeSet(mesh));
    if (!edges) return;
    // Edges of faces with indices out of range would lead the tracing (and every
    // reader of the loops) outside the mesh: leave them out.
    if (invalidFaces > 0) {
        for (auto it = edges->begin(); it != edges->end();) {
            if (unsigned(it->first) >= unsigned(nvert) || unsigned(it->second) >= unsigned(nvert))
                it = edges->erase(it);
            else
                ++it;
        }
    }

    std::vector<char> onBoundary(size_t(nvert), 0);
    for (const auto& e : *edges) {
        onBoundary[size_t(e.first)] = 1;
        onBoundary[size_t(e.second)] = 1;
    }
    for (const Mesh::Face& F : mesh->faces) {
        if (unsigned(F[0]) >= unsigned(nvert) || unsigned(F[1]) >= unsigned(nvert) ||
            unsigned(F[2]) >= unsigned(nvert))
            continue;
        for (int j = 0; j < 3; ++j) {
            if (!onBoundary[size_t(F[j])]) continue;
            std::set<int>& s = boundaryNeighbors[F[j]];
            s.insert(F[next3(j)]);
            s.insert(F[prev3(j)]);
        }
    }

    findBoundaryLoops(*edges);
}

// Traces the boundary edges into closed loops. A pinch vertex (the boundary
// touching itself) splits a loop: the inner part is set aside and traced again as
// a loop of its own. A chain that runs into a vertex with no further boundary
// edge cannot be closed: it is dropped and counted, the other loops are kept.
void HoleFillerImpl::findBoundaryLoops(HalfEdgeSet& E)
{
    loops.clear();
    untraced = 0;
    std::vector<std::pair<int, int>> aside;
    std::unordered_map<int, int> position;  // vertex -> position in the current loop

    auto edgeFrom = [&E](int v) {
        auto it = E.lower_bound(std::make_pair(v, INT_MIN));
        return (it != E.end() && it->first == v) ? it : E.end();
    };

    while (!E.empty()) {
        const std::pair<int, int> start = *E.begin();
        E.erase(E.begin());
        const int a = start.first;
        if (start.second == a) {
            // An edge from a vertex to itself (a face with a repeated corner).
            ++untraced;
            continue;
        }
        std::vector<int> loop{a, start.second};
        position.clear();
        position[a] = 0;
        position[start.second] = 1;
        int current = start.second;
        bool closed = false;
        bool atPinch = false;

        auto it = edgeFrom(current);
        while (true) {
            if (it == E.end()) {
                if (!atPinch) Mesh::dprintf("Couldn't find an edge out of vert %d\n", current);
                break;
            }
            atPinch = false;
            const int next = it->second;
            E.erase(it);
            if (next == a) {
                closed = true;
                break;
            }
            auto pit = position.find(next);
            if (pit == position.end()) {
                position[next] = int(loop.size());
                loop.push_back(next);
                current = next;
                it = edgeFrom(current);
                continue;
            }
            // Pinch: next already sits at position p. The part from p to the end,
            // closed by current -> next, is a loop of its own; set it aside.
            const size_t p = size_t(pit->second);
            for (size_t k = p; k + 1 < loop.size(); ++k) aside.emplace_back(loop[k], loop[k + 1]);
            aside.emplace_back(current, next);
            for (size_t k = p + 1; k < loop.size(); ++k) position.erase(loop[k]);
            loop.resize(p + 1);
            current = next;
            it = edgeFrom(current);
            atPinch = true;
            // The walk goes on from the pinch vertex with its next boundary edge,
            // which is examined like any other (it may close the loop or pinch).
        }

        if (closed)
            loops.push_back(std::move(loop));
        else
            ++untraced;
        for (const auto& e : aside) E.insert(e);
        aside.clear();
    }
    Mesh::dprintf("Done.\n");
}

bool HoleFillerImpl::meshEdgeExists(int a, int b) const
{
    auto it = boundaryNeighbors.find(a);
    return it != boundaryNeighbors.end() && it->second.count(b) != 0;
}

// ---------------------------------------------------------------------------
// Weights and triangulation

float HoleFillerImpl::triangleWeight(int a, int b, int c, bool ear) const
{
    if (a == b || b == c || a == c) return -1000.0f;
    const point &Pa = P(a), &Pb = P(b), &Pc = P(c);
    // Normal of the triangle (c, b, a), the orientation in which it is emitted.
    const point n = normalized(cross(Pb - Pc, Pa - Pb));
    const float da = dot(n, N(a)), db = dot(n, N(b)), dc = dot(n, N(c));
    if (da < -0.999f || db < -0.999f || dc < -0.999f) return -1000.0f;
    const float S = da / (da + 1.0f) + db / (db + 1.0f) + dc / (dc + 1.0f);
    const point eab = Pa - Pb, ebc = Pb - Pc, eca = Pc - Pa;
    const float L = std::max(std::max(len(eab), len(ebc)), len(eca)) / m + 1.0f;
    const point u1 = normalized(eab), u2 = normalized(ebc), u3 = normalized(eca);
    float Q;
    if (ear) {
        // Only the angle at the middle vertex counts.
        Q = dot(u1, u2) + 2.0f;
    } else {
        const float q1 = dot(u1, u2) + 1.0f, q2 = dot(u2, u3) + 1.0f, q3 = dot(u1, u3) + 1.0f;
        Q = q1 * q1 + q2 * q2 + q3 * q3;
    }
    return S * std::sqrt(L) - Q * L;
}

// Greedy ear clipping: the heaviest ear is cut off first; an ear whose closing
// edge would duplicate an edge of the mesh is pushed back behind all others. The
// faces come out in the reverse of the loop order, which is the orientation of
// the surrounding faces.
std::vector<PatchFace> HoleFillerImpl::triangulateHole(const std::vector<int>& L)
{
    const int n = int(L.size());
    std::vector<PatchFace> out;
    if (n < 3) return out;
    out.reserve(size_t(n - 2));
    // The positions still in the polygon form a doubly linked ring.
    std::vector<int> nxt(static_cast<size_t>(n)), prv(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        nxt[size_t(i)] = (i + 1) % n;
        prv[size_t(i)] = (i + n - 1) % n;
    }
    std::vector<char> removed(size_t(n), 0);
    EarHeap heap;
    heap.reserve(size_t(3) * size_t(n));
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n, k = (i + 2) % n;
        const float w = meshEdgeExists(L[size_t(i)], L[size_t(k)])
                            ? -1000.0f
                            : triangleWeight(L[size_t(i)], L[size_t(j)], L[size_t(k)], true);
        heap.push({i, j, k, w});
    }
    while (!heap.empty()) {
        const Ear e = heap.pop();
        // An ear is current while its three positions are still neighbours.
        if (removed[size_t(e.left)] || removed[size_t(e.right)] || removed[size_t(e.middle)] ||
            nxt[size_t(e.left)] != e.middle || nxt[size_t(e.middle)] != e.right)
            continue;
        removed[size_t(e.middle)] = 1;
        nxt[size_t(e.left)] = e.right;
        prv[size_t(e.right)] = e.left;
        out.push_back({{L[size_t(e.right)], L[size_t(e.middle)], L[size_t(e.left)]}, {-1, -1, -1}});
        const int g = nxt[size_t(e.right)];
        if (g == e.left) break;  // the polygon is closed
        const int h = prv[size_t(e.left)];
        const int vl = L[size_t(e.left)], vr = L[size_t(e.right)], vg = L[size_t(g)], vh = L[size_t(h)];
        heap.push({e.left, e.right, g, meshEdgeExists(vl, vg) ? -2000.0f : triangleWeight(vl, vr, vg, true)});
        heap.push({h, e.left, e.right, meshEdgeExists(vh, vr) ? -2000.0f : triangleWeight(vh, vl, vr, true)});
    }
    return out;
}

// Links every patch edge to the patch face holding the reverse edge, through a
// map from directed edge to face (linear in the patch size).
void HoleFillerImpl::linkPatchFaces(std::vector<PatchFace>& patch) const
{
    std::unordered_map<uint64_t, int> owner;
    owner.reserve(patch.size() * 3);
    for (size_t i = 0; i < patch.size(); ++i)
        for (int e = 0; e < 3; ++e) owner[edgeKey(patch[i].c[e], patch[i].c[next3(e)])] = int(i);
    for (size_t i = 0; i < patch.size(); ++i)
        for (int e = 0; e < 3; ++e) {
            auto it = owner.find(edgeKey(patch[i].c[next3(e)], patch[i].c[e]));
            patch[i].link[e] = (it != owner.end() && it->second != int(i)) ? it->second : -1;
        }
}

// ---------------------------------------------------------------------------
// Edge swaps

bool HoleFillerImpl::shouldSwapEdge(int p, int o, int q, int r) const
{
    if (o == r) return false;
    if (p == q) return true;
    const point &Pp = P(p), &Po = P(o), &Pq = P(q), &Pr = P(r);
    const point n1 = normalized(cross(Po - Pp, Pq - Pp));  // the neighbouring face
    const point n2 = normalized(cross(Pq - Pp, Pr - Pp));  // the picked face
    const point n3 = normalized(cross(Po - Pp, Pr - Pp));  // the two faces after the swap
    const point n4 = normalized(cross(Pq - Po, Pr - Po));
    const float k1 = std::max(dot(n1, n2), -0.999f);
    const float k2 = std::max(dot(n3, n4), -0.999f);
    const float sNow = 1.0f - k1 / (k1 + 1.0f);
    const float sSwapped = 1.0f - k2 / (k2 + 1.0f);
    if (sSwapped > 1.5f * sNow) return false;
    if (sSwapped < 0.5f * sNow) return true;
    return triangleWeight(r, q, o, false) + triangleWeight(r, o, p, false) >
           triangleWeight(r, q, p, false) + triangleWeight(q, o, p, false);
}

void HoleFillerImpl::swapEdges(std::vector<PatchFace>& patch) const
{
    const int S = int(patch.size());
    if (S == 0) return;

    // Existing edges, counted: those of the patch (once per face using them) and
    // those of the mesh between the patch's mesh vertices. A swap must not create
    // an edge that exists already.
    PatchEdgeSet existing(patch, nV);
    for (const PatchFace& f : patch)
        for (int a = 0; a < 3; ++a) existing.add(f.c[a], f.c[next3(a)], 1);
    for (const auto& mv : existing.meshVertices()) {
        auto it = boundaryNeighbors.find(mv.first);
        if (it == boundaryNeighbors.end()) continue;
        for (int u : it->second) existing.add(mv.first, u, 1);
    }

    const float fS = float(S);
    for (int trial = 0; trial < 2 * S; ++trial) {
        const int k = int(tinyrnd() * fS);
        if (k >= S) continue;  // a draw that rounds up to 1
        for (int e = 0; e < 3; ++e) {
            PatchFace& F = patch[size_t(k)];
            const int g = F.link[e];
            if (g < 0) continue;
            const int p = F.c[e], q = F.c[next3(e)], r = F.c[prev3(e)];
            PatchFace& G = patch[size_t(g)];
            const int j = edgeSlot(G, q, p);
            if (j < 0) continue;
            const int o = G.c[prev3(j)];
            if (existing.has(r, o)) continue;
            if (!shouldSwapEdge(p, o, q, r)) continue;

            // (p, q, r) and (q, p, o) become (p, o, r) and (q, r, o).
            const int A = F.link[next3(e)];  // across q -> r
            const int C = G.link[next3(j)];  // across p -> o
            F.c[next3(e)] = o;
            G.c[next3(j)] = r;
            F.link[e] = C;           // p -> o
            F.link[next3(e)] = g;    // o -> r
            G.link[j] = A;           // q -> r
            G.link[next3(j)] = k;    // r -> o
            if (C >= 0) {
                const int s = edgeSlot(patch[size_t(C)], o, p);
                if (s >= 0) patch[size_t(C)].link[s] = k;
            }
            if (A >= 0) {
                const int s = edgeSlot(patch[size_t(A)], r, q);
                if (s >= 0) patch[size_t(A)].link[s] = g;
            }
            // The edge p-q was used by the two faces, r-o now is.
            existing.add(p, q, -2);
            existing.add(r, o, 2);
        }
    }
}

// ---------------------------------------------------------------------------
// Refinement

void HoleFillerImpl::refinePatch(std::vector<PatchFace>& patch, float t)
{
    const size_t count = patch.size();
    for (size_t i = 0; i < count; ++i) {
        const PatchFace F = patch[i];
        const point &P0 = P(F.c[0]), &P1 = P(F.c[1]), &P2 = P(F.c[2]);
        const float e[3] = {len(P1 - P0), len(P2 - P1), len(P0 - P2)};
        const float l = std::max(std::max(e[0], e[1]), e[2]);
        if (t > l) continue;
        int s = -1;
        for (int j = 0; j < 3 && s < 0; ++j)
            if (e[j] == l && F.link[j] != -1) s = j;
        if (s < 0) continue;  // rim edges are never split

        const int p = F.c[s], q = F.c[next3(s)], r = F.c[prev3(s)];
        const int g = F.link[s];
        const PatchFace G = patch[size_t(g)];
        const int j = edgeSlot(G, q, p);
        if (j < 0) continue;
        const int o = G.c[prev3(j)];

        const point &Pp = P(p), &Pq = P(q), &Pr = P(r), &Po = P(o);
        PatchVertex v;
        v.p = (Pp + Pq) * 0.5f;
        v.n = normalized(cross(Pq - Pp, Pr - Pp) * 0.5f + cross(Po - Pp, Pq - Pp) * 0.5f);
        const int k = nV + int(newVerts.size());
        newVerts.push_back(v);

        const int A = F.link[next3(s)];  // across q -> r
        const int D = G.link[prev3(j)];  // across o -> q
        const int n1 = int(patch.size()), n2 = n1 + 1;

        // (p, q, r) -> (p, k, r); new (k, q, r).
        PatchFace& Fi = patch[i];
        Fi.c[next3(s)] = k;
        Fi.link[s] = g;            // p -> k
        Fi.link[next3(s)] = n1;    // k -> r
        // (q, p, o) -> (k, p, o); new (k, o, q).
        PatchFace& Gg = patch[size_t(g)];
        Gg.c[j] = k;
        Gg.link[j] = int(i);       // k -> p
        Gg.link[prev3(j)] = n2;    // o -> k
        if (A >= 0) {
            const int sa = edgeSlot(patch[size_t(A)], r, q);
            if (sa >= 0) patch[size_t(A)].link[sa] = n1;
        }
        if (D >= 0) {
            const int sd = edgeSlot(patch[size_t(D)], q, o);
            if (sd >= 0) patch[size_t(D)].link[sd] = n2;
        }
        patch.push_back({{k, q, r}, {n2, A, int(i)}});
        patch.push_back({{k, o, q}, {g, D, n1}});
    }
}

// ---------------------------------------------------------------------------
// Relaxation

void HoleFillerImpl::smoothPatch(const std::vector<PatchFace>& patch, int iterations, int f, float factor,
                                 float curvatureWeight)
{
    const int total = nV + int(newVerts.size());
    const int movable = total - f;
    if (movable <= 0 || f < nV) return;
    // The faces with corners renumbered from the first movable vertex (fixed
    // corners become negative and belong to no thread's range).
    std::vector<Mesh::Face> local(patch.size());
    for (size_t i = 0; i < patch.size(); ++i)
        local[i] = Mesh::Face(patch[i].c[0] - f, patch[i].c[1] - f, patch[i].c[2] - f);
    std::vector<point> D(static_cast<size_t>(movable));
    std::vector<float> count(static_cast<size_t>(movable));
    std::vector<point> faceNormal(curvatureWeight != 0.0f ? patch.size() : 0);
    const long nf = long(faceNormal.size());
    for (int it = 0; it < iterations; ++it) {
        std::fill(D.begin(), D.end(), point(0, 0, 0));
        std::fill(count.begin(), count.end(), 0.0f);
#pragma omp parallel for schedule(static) if (nf > 20000)
        for (long fi = 0; fi < nf; ++fi) {
            const PatchFace& F = patch[size_t(fi)];
            const point& P0 = P(F.c[0]);
            faceNormal[size_t(fi)] = normalized(cross(P(F.c[1]) - P0, P(F.c[2]) - P0));
        }
        // Each thread sums for its own range of vertices, visiting the faces in
        // order: every vertex gets its terms in face order whatever the thread count.
        for_faces_by_vertex_range(local, movable, [&](long fi, int lo, int hi) {
            const PatchFace& F = patch[size_t(fi)];
            const Mesh::Face& Lf = local[size_t(fi)];
            const point Pc[3] = {P(F.c[0]), P(F.c[1]), P(F.c[2])};
            for (int i = 0; i < 3; ++i) {
                if (!owns(Lf[i], lo, hi)) continue;
                const size_t m = size_t(Lf[i]);
                D[m] = D[m] + (Pc[next3(i)] + Pc[prev3(i)] - Pc[i] * 2.0f);
                count[m] += 1.0f;
            }
            if (curvatureWeight == 0.0f) return;
            const point& nf = faceNormal[size_t(fi)];
            static const int order[3] = {2, 0, 1};
            for (int i : order) {
                if (!owns(Lf[i], lo, hi)) continue;
                const int jj = next3(i), kk = prev3(i);  // edge c[jj] -> c[kk] faces corner i
                const point &Pi = Pc[i], &Pj = Pc[jj], &Pk = Pc[kk];
                const int across = F.link[jj];
                point l;
                if (across != -1) {
                    l = faceNormal[size_t(across)];  // the unit normal of the face across
                } else {
                    l = normalized(N(F.c[jj]) + N(F.c[kk]));
                }
                const point ejk = Pk - Pj;
                const float l2 = len2(ejk);
                // Coinciding edge ends: the foot of the perpendicular is Pj.
                const float t = l2 > 0.0f ? dot(Pi - Pj, ejk) / l2 : 0.0f;
                const point foot = Pj * (1.0f - t) + Pk * t;
                float h = curvatureWeight * len(foot - Pi);
                const point nxl = cross(nf, l);
                if (dot(l, nf) > 0.0f) h *= len(nxl);
                if (dot(nxl, ejk) < 0.0f) h = -h;
                const size_t m = size_t(Lf[i]);
                D[m] = D[m] + nf * h;
            }
        });
        // Positions change only here: every face above saw the previous iteration.
#pragma omp parallel for schedule(static) if (movable > 20000)
        for (int m = 0; m < movable; ++m)
            if (count[size_t(m)] != 0.0f) {
                PatchVertex& v = newVerts[size_t(f - nV + m)];
                v.p = v.p + D[size_t(m)] * (factor / count[size_t(m)]);
            }
    }
}

// ---------------------------------------------------------------------------
// Filling

void HoleFillerImpl::fillLoop(const std::vector<int>& loop, bool triangulateOnly, bool flat,
                              bool refineWhenTriangulating, std::vector<Mesh::Face>& out)
{
    const int first = int(newVerts.size());
    std::vector<PatchFace> patch = triangulateHole(loop);
    const int cycles = std::min(detail::holeRefinementCycles(int(patch.size())), 4);
    if (!triangulateOnly) {
        linkPatchFaces(patch);
        swapEdges(patch);
        for (int c = 0; c < cycles; ++c) {
            refinePatch(patch, 2.0f * m);
            swapEdges(patch);
            smoothPatch(patch, 10, nV + first, 0.2f, cw);
            swapEdges(patch);
        }
        refinePatch(patch, 1.5f * m);
        refinePatch(patch, m);
        swapEdges(patch);
        smoothPatch(patch, 50, nV + first, 0.2f, cw);
    } else if (refineWhenTriangulating && !flat) {
        linkPatchFaces(patch);
        for (int c = 0; c < cycles; ++c) {
            refinePatch(patch, 2.0f * m);
            swapEdges(patch);
        }
    }
    out.reserve(out.size() + patch.size());
    for (const PatchFace& F : patch) out.push_back(Mesh::Face(F.c[0], F.c[1], F.c[2]));
}

bool HoleFillerImpl::fill(Mode mode, int maxSize, const std::vector<bool>* selection, int index,
                          bool triangulateOnly, bool flat)
{
    if (!mesh) return false;
    if (mode == Mode::BySize && loops.empty()) return false;
    if (mode == Mode::Single && (index < 0 || size_t(index) >= loops.size())) return false;
    // Faces that address missing vertices would make every whole-mesh step
    // (normals, feature size) read outside the mesh.
    const int bad = countInvalidFaces(*mesh);
    if (bad > 0) {
        Mesh::eprintf("Hole filling: %d faces address vertices the mesh does not have; nothing filled\n", bad);
        return false;
    }

    nV = int(mesh->vertices.size());
    if (nV > 0) mesh->need_normals(false);
    m = mesh->feature_size();
    cw = flat ? 0.0f : 2.0f;
    newVerts.clear();
    std::vector<Mesh::Face> outFaces;

    auto usable = [this](const std::vector<int>& loop) {
        // A two-vertex loop (at a non-manifold edge) would only give a face with a
        // repeated corner; a loop addressing a vertex the mesh no longer has
        // cannot be filled.
        if (loop.size() < 3) return false;
        for (int v : loop)
            if (v < 0 || v >= nV) return false;
        return true;
    };

    const int nLoops = int(loops.size());
    bool filled = false;
    try {
        if (mode == Mode::Single) {
            const std::vector<int>& loop = loops[size_t(index)];
            Mesh::dprintf("Filling single hole %d of %d size %d\n", index, nLoops, int(loop.size()));
            if (usable(loop)) {
                fillLoop(loop, triangulateOnly, flat, false, outFaces);
                filled = true;
            }
        } else {
            for (int i = 0; i < nLoops; ++i) {
                const std::vector<int>& loop = loops[size_t(i)];
                const bool take = mode == Mode::BySize
                                      ? (maxSize == 0 || int(loop.size()) <= maxSize)
                                      : (selection && size_t(i) < selection->size() && (*selection)[size_t(i)]);
                if (!take) continue;
                Mesh::dprintf("Filling hole %d of %d with size %d\n", i + 1, nLoops, int(loop.size()));
                if (!usable(loop)) continue;
                fillLoop(loop, triangulateOnly, flat, mode == Mode::BySelection, outFaces);
                filled = true;
            }
        }
    } catch (const std::bad_alloc&) {
        Mesh::eprintf("Hole filling: out of memory; nothing filled\n");
        newVerts.clear();
        return false;
    }

    if (mode == Mode::BySize && !filled) return false;

    // Commit: faces and vertices are appended, so every index held elsewhere
    // stays valid; then the normals of the whole mesh are recomputed.
    if (mode != Mode::Single) {
        loops.clear();
        loops.shrink_to_fit();
    }
    mesh->normals.clear();
    mesh->invalidate(Mesh::LT_NORMALS);
    mesh->faces.insert(mesh->faces.end(), outFaces.begin(), outFaces.end());
    mesh->vertices.reserve(mesh->vertices.size() + newVerts.size());
    for (const PatchVertex& v : newVerts) mesh->vertices.push_back(v.p);
    newVerts.clear();
    newVerts.shrink_to_fit();
    mesh->need_normals(true);
    if (!mesh->colors.empty()) mesh->colors.resize(mesh->vertices.size(), Color());
    if (!mesh->confidences.empty()) mesh->confidences.resize(mesh->vertices.size(), 0.0f);
    return filled;
}

// ---------------------------------------------------------------------------
// Handle

namespace detail {
int holeRefinementCycles(int faceCount)
{
    if (faceCount < 1) return 0;
    const float L = std::log(float(faceCount));
    const double r = std::ceil(2.0 * double(L) * 1.4426950408889634 - 3.0);
    return r <= 0.0 ? 0 : int(std::min(r, 4.0));
}
}  // namespace detail

HoleFiller::HoleFiller(Mesh* mesh)
{
    try {
        impl = new HoleFillerImpl(mesh);
    } catch (const std::bad_alloc&) {
        Mesh::eprintf("Hole filling: out of memory while analysing the mesh\n");
        delete impl;
        impl = nullptr;
    }
}

HoleFiller::~HoleFiller() { delete impl; }

HoleFiller::HoleFiller(HoleFiller&& other) noexcept : impl(other.impl) { other.impl = nullptr; }

HoleFiller& HoleFiller::operator=(HoleFiller&& other) noexcept
{
    if (this != &other) {
        delete impl;
        impl = other.impl;
        other.impl = nullptr;
    }
    return *this;
}

HoleFiller::HoleFiller(const HoleFiller& other)
{
    if (!other.impl) return;
    try {
        impl = new HoleFillerImpl(*other.impl);
    } catch (const std::bad_alloc&) {
        impl = nullptr;
    }
}

bool HoleFiller::fillByHoleSize(int maxSize, bool triangulateOnly, bool flat)
{
    return impl && impl->fill(HoleFillerImpl::Mode::BySize, maxSize, nullptr, -1, triangulateOnly, flat);
}

void HoleFiller::fillByHoleSelection(const std::vector<bool>& selection, bool triangulateOnly, bool flat)
{
    if (impl) impl->fill(HoleFillerImpl::Mode::BySelection, 0, &selection, -1, triangulateOnly, flat);
}

void HoleFiller::fillSingleHole(int index, bool triangulateOnly, bool flat)
{
    if (impl) impl->fill(HoleFillerImpl::Mode::Single, 0, nullptr, index, triangulateOnly, flat);
}

int HoleFiller::getHolesNumber() const { return impl ? int(impl->loops.size()) : 0; }

int HoleFiller::getHoleSize(int i) const
{
    if (!impl || i < 0 || size_t(i) >= impl->loops.size()) return -1;
    return int(impl->loops[size_t(i)].size());
}

bool HoleFiller::getHole(int i, std::vector<int>& out) const
{
    if (!impl || i < 0 || size_t(i) >= impl->loops.size()) return false;
    out = impl->loops[size_t(i)];
    return true;
}

bool HoleFiller::getHolePoints(int i, std::vector<point>& out) const
{
    if (!impl || !impl->mesh || i < 0 || size_t(i) >= impl->loops.size()) return false;
    const std::vector<int>& loop = impl->loops[size_t(i)];
    const size_t nv = impl->mesh->vertices.size();
    for (int v : loop)
        if (v < 0 || size_t(v) >= nv) return false;
    out.clear();
    out.reserve(loop.size());
    for (int v : loop) out.push_back(impl->mesh->vertices[size_t(v)]);
    return true;
}

const std::vector<std::vector<int>>* HoleFiller::getAllHoles() const { return impl ? &impl->loops : nullptr; }

int HoleFiller::getLargerHolePointCount() const
{
    if (!impl || impl->loops.empty()) return -1;
    size_t best = 0;
    for (const auto& loop : impl->loops) best = std::max(best, loop.size());
    return int(best);
}

int HoleFiller::getNearestHole(point p) const
{
    if (!impl || !impl->mesh) return -1;
    const std::vector<point>& verts = impl->mesh->vertices;
    int best = -1;
    float bestDist2 = FLT_MAX;
    std::vector<point> pts;
    for (size_t i = 0; i < impl->loops.size(); ++i) {
        const std::vector<int>& loop = impl->loops[i];
        pts.clear();
        for (int v : loop)
            if (v >= 0 && size_t(v) < verts.size()) pts.push_back(verts[size_t(v)]);
        if (pts.empty()) continue;
        KDtree tree(pts);
        const float* q = tree.closest_to_pt(p.v);
        if (!q) continue;
        const float d2 = dist2(point(q), p);
        if (d2 < bestDist2) {
            bestDist2 = d2;
            best = int(i);
        }
    }
    return best;
}

int HoleFiller::getUntracedCount() const { return impl ? impl->untraced : 0; }

int HoleFiller::getInvalidFaceCount() const { return impl ? impl->invalidFaces : 0; }

}  // namespace meshkernel
