// One-to-four triangle subdivision: planar midpoints, Loop and butterfly.
//
// The step runs in passes over the faces, each one parallel:
//   1. every face edge learns its partner, the edge of the face across that
//      runs between the same two vertices and names this face back;
//   2. an edge's vertex is owned by the lower-numbered of its two faces (or by
//      its only face); a prefix sum over the per-face owner counts gives every
//      new vertex its index, which is the order a sequential walk over the faces
//      would have given it;
//   3. owners compute the positions (and the carried per-vertex data);
//   4. old vertices are moved (Loop schemes) and the faces are split.
// Every value is written by exactly one iteration from data that no iteration
// writes, so the result does not depend on the thread count. Everything is
// computed into new tables first and swapped in at the end, so a failure leaves
// the mesh as it was.
#include "subdiv.h"

#include <omp.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace meshkernel {

namespace {

using Face = Mesh::Face;

// Face count from which the passes run in parallel.
constexpr int kParallelFaces = 1024;

// 2 pi as the nearest float.
constexpr float kTwoPi = 6.2831855f;

inline int next3(int j) { return j == 2 ? 0 : j + 1; }
inline int prev3(int j) { return j == 0 ? 2 : j - 1; }

// Corner of face fc holding vertex v, or -1.
inline int cornerOf(const Face& fc, int v)
{
    return fc[0] == v ? 0 : fc[1] == v ? 1 : fc[2] == v ? 2 : -1;
}

// Corner of face fc that is neither a nor b, or -1.
inline int farCorner(const Face& fc, int a, int b)
{
    for (int k = 0; k < 3; ++k)
        if (fc[k] != a && fc[k] != b) return k;
    return -1;
}

// Weight of the old vertex in the Loop vertex rule, by valence m.
float loopVertexWeight(int scheme, int m)
{
    switch (m) {
    case 3: return scheme == 1 ? 0.3438f : 0.4375f;
    case 4: return scheme == 1 ? 0.4625f : scheme == 2 ? 0.515625f : 0.5f;
    case 5: return scheme == 1 ? 0.5625f : scheme == 2 ? 0.5795339f : 0.545466f;
    case 6: return 0.625f;
    default: break;
    }
    if (scheme == 1) return 0.625f;
    const float x = 0.375f + 0.25f * std::cos(kTwoPi / float(m));
    if (scheme == 2) return 0.375f + x * x;
    return x * x + 1.0f - ((5.0f * x - 8.0f) * x + 4.0f) * x / (2.0f * (1.0f - x));
}

// Weight s_i of the i-th ring vertex in the extraordinary Loop stencil of a
// vertex with n >= 4 faces.
float loopStencilWeight(int n, int i)
{
    static const float w4[4] = {0.3828125f, 0.125f, 0.0078125f, 0.125f};
    static const float w5[5] = {0.3945288f, 0.1215267f, 0.0107473f, 0.0107473f, 0.1215267f};
    if (n == 4) return w4[i];
    if (n == 5) return w5[i];
    const float x = 0.375f + 0.25f * std::cos(kTwoPi / float(n));
    const float r = 2.0f * x * x * x / ((1.0f - x) * float(n));
    const float y = 1.0f / x - 1.5f;
    const float k = std::cos(kTwoPi * float(i) / float(n));
    return (y + k) * (y + k) * (1.0f + k) * r;
}

// Weight s_i of the i-th ring vertex in the modified butterfly stencil of a
// vertex with n >= 3 faces.
float butterflyStencilWeight(int n, int i)
{
    static const float w3[3] = {0.41666669f, -0.08333333f, -0.08333333f};
    static const float w4[4] = {0.375f, 0.0f, -0.125f, 0.0f};
    static const float w5[5] = {0.35f, 0.0309017f, -0.0809017f, -0.0809017f, 0.0309017f};
    if (n == 3) return w3[i];
    if (n == 4) return w4[i];
    if (n == 5) return w5[i];
    const float k = std::cos(kTwoPi * float(i) / float(n));
    return (k * k + k - 0.25f) / float(n);
}

// Read-only view of the old mesh with the position rules.
class Rules {
public:
    Rules(const Mesh& m, int scheme)
        : P(m.vertices), F(m.faces), AE(m.across_edge), AF(m.adjacentfaces), nf(int(m.faces.size())),
          scheme(scheme)
    {
    }

    // The face across edge j of face f, or -1 when the table names none or names
    // a face that does not hold both endpoints and a third corner apart from them.
    int across(int f, int j) const
    {
        const int g = AE[size_t(f)][j];
        if (g < 0 || g >= nf || g == f) return -1;
        const Face& fc = F[size_t(f)];
        const Face& gc = F[size_t(g)];
        const int a = fc[next3(j)], b = fc[prev3(j)];
        if (cornerOf(gc, a) < 0 || cornerOf(gc, b) < 0 || farCorner(gc, a, b) < 0) return -1;
        return g;
    }

    // Slot (3 g + k) of the edge k of the face across edge j of f that runs
    // between the same vertices and names f back, provided edge j is also the
    // first such edge of f toward that face; -1 otherwise. The relation is
    // symmetric, so the slots pair up.
    int64_t partner(int f, int j) const
    {
        const int g = across(f, j);
        if (g < 0) return -1;
        const Face& fc = F[size_t(f)];
        const int k = matchingEdge(g, f, fc[next3(j)], fc[prev3(j)]);
        if (k < 0) return -1;
        const Face& gc = F[size_t(g)];
        if (matchingEdge(f, g, gc[next3(k)], gc[prev3(k)]) != j) return -1;
        return int64_t(3) * g + k;
    }

    // Position of the new vertex on edge j of face f (f being the edge's owner).
    point edgePoint(int f, int j) const
    {
        const Face& fc = F[size_t(f)];
        const int a = fc[next3(j)], b = fc[prev3(j)];
        if (scheme == 0) return midpoint(a, b);
        const int g = across(f, j);
        if (g < 0) return scheme <= 3 ? midpoint(a, b) : fourPoint(a, b);
        const int c = fc[j];
        const int d = F[size_t(g)][farCorner(F[size_t(g)], a, b)];
        switch (scheme) {
        case 1:
        case 2: return loopEdge(a, b, c, d);
        case 3: {
            const bool ra = regular(a), rb = regular(b);
            if (ra && rb) return loopEdge(a, b, c, d);
            if (!ra && rb) return loopStencil(a, f, a, b, c, d);
            if (ra) return loopStencil(b, g, a, b, c, d);
            return (loopStencil(a, f, a, b, c, d) + loopStencil(b, g, a, b, c, d)) * 0.5f;
        }
        case 4: return butterfly(f, g, a, b, c, d);
        default: {
            const bool ra = regular(a), rb = regular(b);
            if (ra && rb) return butterfly(f, g, a, b, c, d);
            if (!ra && rb) return butterflyStencil(a, f, f, g, a, b, c, d);
            if (ra) return butterflyStencil(b, g, f, g, a, b, c, d);
            return (butterflyStencil(a, f, f, g, a, b, c, d) + butterflyStencil(b, g, f, g, a, b, c, d)) * 0.5f;
        }
        }
    }

    // Loop vertex rule for old vertex v.
    point movedVertex(int v) const
    {
        const point& pv = P[size_t(v)];
        point bsum, isum;
        int nb = 0, ni = 0;
        for (int h : AF[size_t(v)]) {
            if (h < 0 || h >= nf) continue;
            const Face& hc = F[size_t(h)];
            const int k = cornerOf(hc, v);
            if (k < 0) continue;
            const int before = hc[prev3(k)], after = hc[next3(k)];
            // The edge to the corner before v is opposite the corner after v, and
            // the other way round.
            if (across(h, next3(k)) < 0) {
                bsum = bsum + P[size_t(before)];
                ++nb;
            } else {
                isum = isum + P[size_t(before)];
                ++ni;
            }
            if (across(h, prev3(k)) < 0) {
                bsum = bsum + P[size_t(after)];
                ++nb;
            } else {
                isum = isum + P[size_t(after)];
                ++ni;
            }
        }
        if (nb > 0) return pv * 0.75f + (bsum / float(nb)) * 0.25f;
        if (ni == 0) return pv;
        const float w = loopVertexWeight(scheme, ni / 2);
        return pv * w + (isum / float(ni)) * (1.0f - w);
    }

private:
    const std::vector<point>& P;
    const std::vector<Face>& F;
    const std::vector<Face>& AE;
    const std::vector<std::vector<int>>& AF;
    const int nf;
    const int scheme;

    int valence(int v) const { return int(AF[size_t(v)].size()); }
    bool regular(int v) const { return valence(v) == 6; }

    // Edge of face g toward face f between vertices a and b (either direction),
    // the first one, or -1.
    int matchingEdge(int g, int f, int a, int b) const
    {
        const Face& gc = F[size_t(g)];
        for (int k = 0; k < 3; ++k) {
            if (AE[size_t(g)][k] != f) continue;
            const int p = gc[next3(k)], q = gc[prev3(k)];
            if ((p == a && q == b) || (p == b && q == a)) return k;
        }
        return -1;
    }

    point midpoint(int a, int b) const { return (P[size_t(a)] + P[size_t(b)]) * 0.5f; }

    point loopEdge(int a, int b, int c, int d) const
    {
        return (P[size_t(a)] + P[size_t(b)]) * 0.375f + (P[size_t(c)] + P[size_t(d)]) * 0.125f;
    }

    // Far point across the edge of face h opposite its corner v: the far corner of
    // the face across that edge, or v mirrored through the edge's midpoint.
    point wing(int h, int v) const
    {
        const Face& hc = F[size_t(h)];
        const int k = cornerOf(hc, v);
        const int p = hc[next3(k)], q = hc[prev3(k)];
        const int x = across(h, k);
        if (x >= 0) return P[size_t(F[size_t(x)][farCorner(F[size_t(x)], p, q)])];
        return P[size_t(p)] + P[size_t(q)] - P[size_t(v)];
    }

    point butterfly(int f, int g, int a, int b, int c, int d) const
    {
        const point w = wing(f, a) + wing(f, b) + wing(g, a) + wing(g, b);
        return (P[size_t(a)] + P[size_t(b)]) * 0.5f + (P[size_t(c)] + P[size_t(d)]) * 0.125f - w * 0.0625f;
    }

    // Mean of the endpoints of the boundary edges of the faces around v, each
    // edge counted with both of its endpoints; v itself when there is none.
    point borderMean(int v) const
    {
        point sum;
        int n = 0;
        for (int h : AF[size_t(v)]) {
            if (h < 0 || h >= nf) continue;
            const Face& hc = F[size_t(h)];
            for (int m = 0; m < 3; ++m) {
                if (across(h, m) >= 0) continue;
                sum = sum + P[size_t(hc[next3(m)])] + P[size_t(hc[prev3(m)])];
                n += 2;
            }
        }
        return n > 0 ? sum / float(n) : P[size_t(v)];
    }

    point fourPoint(int a, int b) const
    {
        return midpoint(a, b) * 1.5f - (borderMean(a) + borderMean(b)) * 0.25f;
    }

    // Walks once around vertex e starting in face t, where the corner after e
    // is the other end of the edge being split, and returns the stencil sum
    // sum(s_i q_i) + (1 - sum(s_i)) e over the ring vertices q_i met. False when
    // a face does not hold e, an edge has no face across, or the walk does not
    // close after n faces.
    template <class Weight>
    bool ringStencil(int e, int t, int n, Weight weight, point& out) const
    {
        point sum;
        float wsum = 0.0f;
        int cur = t;
        for (int i = 0; i < n; ++i) {
            const Face& fc = F[size_t(cur)];
            const int k = cornerOf(fc, e);
            if (k < 0) return false;
            const float s = weight(n, i);
            sum = sum + P[size_t(fc[next3(k)])] * s;
            wsum += s;
            cur = across(cur, next3(k));
            if (cur < 0) return false;
        }
        if (cur != t) return false;
        out = sum + P[size_t(e)] * (1.0f - wsum);
        return true;
    }

    // Extraordinary Loop stencil around endpoint e, starting in face t.
    point loopStencil(int e, int t, int a, int b, int c, int d) const
    {
        const int n = valence(e);
        point p;
        if (n > 3 && ringStencil(e, t, n, loopStencilWeight, p)) return p;
        return loopEdge(a, b, c, d);
    }

    // Modified butterfly stencil around endpoint e, starting in face t; the
    // butterfly rule of the edge (faces f and g) when it cannot be used.
    point butterflyStencil(int e, int t, int f, int g, int a, int b, int c, int d) const
    {
        const int n = valence(e);
        point p;
        if (n > 2 && ringStencil(e, t, n, butterflyStencilWeight, p)) return p;
        return butterfly(f, g, a, b, c, d);
    }
};

template <class T>
inline T mean2(const std::vector<T>& table, int a, int b)
{
    return T((table[size_t(a)] + table[size_t(b)]) * 0.5f);
}

// The whole step on a mesh whose faces are checked and whose adjacency tables
// are in place. Throws std::bad_alloc only, before the mesh is changed.
void subdivide(Mesh& mesh, int scheme)
{
    const int nv = int(mesh.vertices.size());
    const int nf = int(mesh.faces.size());
    const Rules rules(mesh, scheme);
    // Small meshes are not worth waking the thread team for.
    const bool parallel = nf >= kParallelFaces;

    // Pass 1: per slot (3 f + j) -1 when face f owns the edge's vertex, otherwise
    // -2 - (partner slot); per face its owner count, in first[f].
    // Working arrays are left uninitialised: every entry is written by the pass
    // below, so their pages are first touched by the threads that use them.
    const std::unique_ptr<int[]> slot(new int[size_t(3) * nf]);
    const std::unique_ptr<int[]> first(new int[size_t(nf) + 1]);
#pragma omp parallel for schedule(static) if (parallel)
    for (int f = 0; f < nf; ++f) {
        int owned = 0;
        for (int j = 0; j < 3; ++j) {
            const int64_t p = rules.partner(f, j);
            if (p < 0 || p / 3 > f) {
                slot[size_t(3) * f + j] = -1;
                ++owned;
            } else {
                slot[size_t(3) * f + j] = int(-2 - p);
            }
        }
        first[size_t(f)] = owned;
    }

    // Exclusive prefix sum of the owner counts, in place, by blocks of faces:
    // first[f] becomes the number of new vertices owned by faces before f.
    {
        const int blocks = std::max(1, std::min(omp_get_max_threads(), nf / 4096 + 1));
        std::vector<int> blockTotal(size_t(blocks) + 1, 0);
        auto lo = [nf, blocks](int b) { return int(int64_t(nf) * b / blocks); };
#pragma omp parallel for schedule(static) if (blocks > 1)
        for (int b = 0; b < blocks; ++b) {
            int s = 0;
            for (int f = lo(b); f < lo(b + 1); ++f) s += first[size_t(f)];
            blockTotal[size_t(b) + 1] = s;
        }
        for (int b = 0; b < blocks; ++b) blockTotal[size_t(b) + 1] += blockTotal[size_t(b)];
#pragma omp parallel for schedule(static) if (blocks > 1)
        for (int b = 0; b < blocks; ++b) {
            int s = blockTotal[size_t(b)];
            for (int f = lo(b); f < lo(b + 1); ++f) {
                const int c = first[size_t(f)];
                first[size_t(f)] = s;
                s += c;
            }
        }
        first[size_t(nf)] = blockTotal[size_t(blocks)];
    }
    const int ne = first[size_t(nf)];
    const int total = nv + ne;

    // Pass 2: indices of owned vertices; pass 3: the other slots copy their
    // partner's (an owned slot, final after pass 2).
#pragma omp parallel for schedule(static) if (parallel)
    for (int f = 0; f < nf; ++f) {
        int next = nv + first[size_t(f)];
        for (int j = 0; j < 3; ++j)
            if (slot[size_t(3) * f + j] == -1) slot[size_t(3) * f + j] = next++;
    }
#pragma omp parallel for schedule(static) if (parallel)
    for (int s = 0; s < 3 * nf; ++s)
        if (slot[size_t(s)] <= -2) slot[size_t(s)] = slot[size_t(-2 - slot[size_t(s)])];

    // Per-vertex tables that are carried (one entry per vertex).
    const bool withColors = mesh.colors.size() == size_t(nv) && nv > 0;
    const bool withConf = mesh.confidences.size() == size_t(nv) && nv > 0;
    const bool withTex = mesh.texcoords.size() == size_t(nv) && nv > 0;
    const bool withValues = mesh.values.size() == size_t(nv) && nv > 0;
    const bool withVSel = mesh.selectionVertices.size() == size_t(nv) && nv > 0;
    const bool withFSel = mesh.selectionFaces.size() == size_t(nf);

    std::vector<point> pos(static_cast<size_t>(total));
    std::vector<Face> faces(size_t(4) * nf);
    std::vector<Color> colors;
    std::vector<float> conf, values;
    std::vector<vec2> tex;
    std::vector<unsigned char> vsel;
    if (withColors) colors.resize(size_t(total));
    if (withConf) conf.resize(size_t(total));
    if (withTex) tex.resize(size_t(total));
    if (withValues) values.resize(size_t(total));
    if (withVSel) vsel.resize(size_t(ne));
    std::vector<bool> fsel;
    if (withFSel) fsel.reserve(size_t(4) * nf);
    std::vector<bool> vselOut;
    if (withVSel) vselOut.reserve(size_t(total));

    // New vertices, written by their owners.
#pragma omp parallel for schedule(dynamic, 1024) if (parallel)
    for (int f = 0; f < nf; ++f) {
        const Face& fc = mesh.faces[size_t(f)];
        const int base = nv + first[size_t(f)];
        for (int j = 0; j < 3; ++j) {
            const int id = slot[size_t(3) * f + j];
            if (id < base) continue;  // owned by an earlier face
            const int a = fc[next3(j)], b = fc[prev3(j)];
            pos[size_t(id)] = rules.edgePoint(f, j);
            if (withColors) colors[size_t(id)] = mean2(mesh.colors, a, b);
            if (withConf) conf[size_t(id)] = (mesh.confidences[size_t(a)] + mesh.confidences[size_t(b)]) * 0.5f;
            if (withTex) tex[size_t(id)] = mean2(mesh.texcoords, a, b);
            if (withValues) values[size_t(id)] = (mesh.values[size_t(a)] + mesh.values[size_t(b)]) * 0.5f;
            if (withVSel) vsel[size_t(id - nv)] = mesh.selectionVertices[size_t(a)] && mesh.selectionVertices[size_t(b)];
        }
    }

    // Old vertices: moved by the Loop vertex rule or kept; their data is kept.
    const bool move = scheme >= 1 && scheme <= 3;
#pragma omp parallel for schedule(static) if (parallel)
    for (int v = 0; v < nv; ++v) {
        pos[size_t(v)] = move ? rules.movedVertex(v) : mesh.vertices[size_t(v)];
        if (withColors) colors[size_t(v)] = mesh.colors[size_t(v)];
        if (withConf) conf[size_t(v)] = mesh.confidences[size_t(v)];
        if (withTex) tex[size_t(v)] = mesh.texcoords[size_t(v)];
        if (withValues) values[size_t(v)] = mesh.values[size_t(v)];
    }

    // Faces: the middle triangle in place of the old face, its corners after all.
#pragma omp parallel for schedule(static) if (parallel)
    for (int f = 0; f < nf; ++f) {
        const Face& u = mesh.faces[size_t(f)];
        const int m0 = slot[size_t(3) * f], m1 = slot[size_t(3) * f + 1], m2 = slot[size_t(3) * f + 2];
        faces[size_t(f)] = Face(m0, m1, m2);
        faces[size_t(nf) + 3 * size_t(f)] = Face(u[0], m2, m1);
        faces[size_t(nf) + 3 * size_t(f) + 1] = Face(u[1], m0, m2);
        faces[size_t(nf) + 3 * size_t(f) + 2] = Face(u[2], m1, m0);
    }

    // Bit vectors are filled on one thread (their bits share words).
    if (withFSel) {
        fsel = mesh.selectionFaces;
        for (int f = 0; f < nf; ++f) {
            const bool s = mesh.selectionFaces[size_t(f)];
            fsel.push_back(s);
            fsel.push_back(s);
            fsel.push_back(s);
        }
    }
    if (withVSel) {
        vselOut = mesh.selectionVertices;
        for (int i = 0; i < ne; ++i) vselOut.push_back(vsel[size_t(i)] != 0);
    }

    // Nothing below allocates: the mesh changes from here on.
    mesh.vertices.swap(pos);
    mesh.faces.swap(faces);
    if (withColors) mesh.colors.swap(colors);
    if (withConf) mesh.confidences.swap(conf);
    if (withTex) mesh.texcoords.swap(tex);
    if (withValues) mesh.values.swap(values);
    if (withVSel) mesh.selectionVertices.swap(vselOut);
    if (withFSel) mesh.selectionFaces.swap(fsel);
}

// True when every adjacent-face list names existing faces only.
bool adjacencyInRange(const Mesh& m)
{
    const int nv = int(m.adjacentfaces.size());
    const int nf = int(m.faces.size());
    bool ok = true;
#pragma omp parallel for schedule(static) reduction(&& : ok) if (nv >= kParallelFaces)
    for (int v = 0; v < nv; ++v)
        for (int h : m.adjacentfaces[size_t(v)])
            if (h < 0 || h >= nf) ok = false;
    return ok;
}

// Empties the tables that depend on positions or faces, as the step starts.
void dropDerivedTables(Mesh& m)
{
    m.flags.clear();
    m.normals.clear();
    m.principalDir1.clear();
    m.principalDir2.clear();
    m.principalCurv1.clear();
    m.principalCurv2.clear();
    m.dcurv.clear();
    m.cornerareas.clear();
    m.pointareas.clear();
    m.tstrips.clear();
    m.grid.clear();
    m.gridWidth = -1;
    m.gridHeight = -1;
    m.neighbors.clear();
    m.edges.clear();
    m.bbox.valid = false;
    m.bsphere.valid = false;
    m.invalidate(Mesh::LT_NEIGHBORS | Mesh::LT_NORMALS | Mesh::LT_POINTAREAS | Mesh::LT_CURVATURES |
                 Mesh::LT_DCURV | Mesh::LT_BBOX | Mesh::LT_BSPHERE | Mesh::LT_TSTRIPS);
}

}  // namespace

bool subdiv(Mesh* mesh, int scheme)
{
    if (!mesh) {
        Mesh::eprintf("subdiv: no mesh\n");
        return false;
    }
    if (scheme < 0 || scheme > 5) {
        Mesh::eprintf("subdiv: unknown scheme %d, mesh left unchanged\n", scheme);
        return false;
    }
    const size_t nv = mesh->vertices.size();
    const size_t nf = mesh->faces.size();
    if (nf == 0) {
        Mesh::dprintf("Subdividing mesh... ");
        dropDerivedTables(*mesh);
        mesh->adjacentfaces.clear();
        mesh->across_edge.clear();
        mesh->invalidate(Mesh::LT_ADJACENTFACES | Mesh::LT_ACROSS_EDGE);
        Mesh::dprintf("Done.\n");
        return true;
    }
    // Every new vertex sits on a face edge: at most nv + 3 nf vertices, 4 nf faces.
    if (nf > size_t(INT_MAX) / 4 || nv > size_t(INT_MAX) - 3 * nf) {
        Mesh::eprintf("subdiv: mesh too large (%zu vertices, %zu faces), left unchanged\n", nv, nf);
        return false;
    }
    // The first face (lowest index) naming a vertex that does not exist.
    const int inv = int(nv);
    const int nfi = int(nf);
    int badFace = nfi;
#pragma omp parallel for schedule(static) reduction(min : badFace) if (nfi >= kParallelFaces)
    for (int f = 0; f < nfi; ++f) {
        const Mesh::Face& fc = mesh->faces[size_t(f)];
        if (fc[0] < 0 || fc[0] >= inv || fc[1] < 0 || fc[1] >= inv || fc[2] < 0 || fc[2] >= inv)
            badFace = std::min(badFace, f);
    }
    if (badFace < nfi) {
        const Mesh::Face& fc = mesh->faces[size_t(badFace)];
        Mesh::eprintf("subdiv: face %d (%d %d %d) names a vertex out of range (%d vertices), mesh left unchanged\n",
                      badFace, fc[0], fc[1], fc[2], inv);
        return false;
    }

    try {
        // Lists present from before are used as they are, unless they name faces
        // that do not exist: those are rebuilt, as nothing may read past the faces.
        if (mesh->adjacentfaces.size() == nv && !adjacencyInRange(*mesh)) mesh->need_adjacentfaces(true);
        mesh->need_adjacentfaces(false);
        mesh->need_across_edge(false);
        // A table left over from other faces cannot be indexed by face: rebuild it.
        if (mesh->across_edge.size() != nf) mesh->need_across_edge(true);
        if (mesh->adjacentfaces.size() != nv || mesh->across_edge.size() != nf) {
            Mesh::eprintf("subdiv: adjacency tables could not be built, mesh left unchanged\n");
            return false;
        }
        Mesh::dprintf("Subdividing mesh... ");
        subdivide(*mesh, scheme);
    } catch (const std::bad_alloc&) {
        Mesh::eprintf("subdiv: out of memory, mesh left unchanged\n");
        return false;
    }

    dropDerivedTables(*mesh);
    mesh->adjacentfaces.clear();
    mesh->across_edge.clear();
    mesh->invalidate(Mesh::LT_ADJACENTFACES | Mesh::LT_ACROSS_EDGE);
    Mesh::dprintf("Done.\n");
    return true;
}

}  // namespace meshkernel
