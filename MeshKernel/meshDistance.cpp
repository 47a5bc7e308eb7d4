#include "meshDistance.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

#include "Mesh.h"

namespace meshkernel {

namespace {

// Faces per leaf: one SSE register of lanes.
constexpr int kLanes = 4;

// One node of the four-way box tree, in a flat array in pre-order (node 0 is
// the root). Per child the axis-aligned box of its faces' corners, laid out by
// coordinate so that the four boxes are tested at once. A child >= 0 is a node,
// < 0 the leaf ~child; `valid` has one bit per used child slot.
struct alignas(64) BoxNode {
    float lo[3][kLanes];
    float hi[3][kLanes];
    int32_t child[kLanes];
    int32_t valid;
    int32_t pad[3];
};
static_assert(sizeof(BoxNode) == 128);

// Up to four faces, their corners laid out by coordinate (a.x of every lane,
// then a.y, ...): one distance test handles all four. A leaf of fewer faces
// repeats its last face in the unused lanes (the same face and answer).
struct alignas(16) Leaf {
    float v[9][kLanes];
    int32_t face[kLanes];
};
static_assert(sizeof(Leaf) == 160);

// Which feature of the nearest face holds the nearest point.
enum NearestEntity : int32_t {
    VertexA = 0,
    VertexB = 1,
    VertexC = 2,
    EdgeAB = 3,
    EdgeBC = 4,
    EdgeAC = 5,
    FaceInside = 6
};

struct Vec4 {
    __m128 x, y, z;
};

// The squared distance from P to each of the node's four child boxes (0 inside).
inline __m128 boxDistance2(const BoxNode& nd, const Vec4& P)
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 ex = _mm_max_ps(_mm_max_ps(_mm_sub_ps(_mm_load_ps(nd.lo[0]), P.x), _mm_sub_ps(P.x, _mm_load_ps(nd.hi[0]))), zero);
    const __m128 ey = _mm_max_ps(_mm_max_ps(_mm_sub_ps(_mm_load_ps(nd.lo[1]), P.y), _mm_sub_ps(P.y, _mm_load_ps(nd.hi[1]))), zero);
    const __m128 ez = _mm_max_ps(_mm_max_ps(_mm_sub_ps(_mm_load_ps(nd.lo[2]), P.z), _mm_sub_ps(P.z, _mm_load_ps(nd.hi[2]))), zero);
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey)), _mm_mul_ps(ez, ez));
}

inline __m128 dot4(const Vec4& a, const Vec4& b)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y)), _mm_mul_ps(a.z, b.z));
}
inline Vec4 sub4(const Vec4& a, const Vec4& b) { return {_mm_sub_ps(a.x, b.x), _mm_sub_ps(a.y, b.y), _mm_sub_ps(a.z, b.z)}; }
inline __m128 select4(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
inline Vec4 select4(__m128 mask, const Vec4& a, const Vec4& b)
{
    return {select4(mask, a.x, b.x), select4(mask, a.y, b.y), select4(mask, a.z, b.z)};
}

// Nearest points of the four faces of a leaf to p, with their squared
// distances; with `Full` also the feature holding each nearest point.
//
// The feature is the first of: corner a, b, c, edge ab, ac, bc, the inside, whose
// region holds p (a corner wins over its edges, an edge over the inside). An edge
// qualifies only when it has a length; a face without area whose regions all
// fail (its inside has no direction) gives no number (NaN), and so never wins.
// Every lane is computed by the same operations: a face gives bit for bit the same
// answer in any lane of any leaf, which makes the search's result a function of
// the point alone (see Impl::nearest).
template <bool Full>
inline __m128 nearestOnLeaf(const Leaf& L, const Vec4& p, Vec4* qOut = nullptr, __m128i* entityOut = nullptr)
{
    const Vec4 a = {_mm_load_ps(L.v[0]), _mm_load_ps(L.v[1]), _mm_load_ps(L.v[2])};
    const Vec4 b = {_mm_load_ps(L.v[3]), _mm_load_ps(L.v[4]), _mm_load_ps(L.v[5])};
    const Vec4 c = {_mm_load_ps(L.v[6]), _mm_load_ps(L.v[7]), _mm_load_ps(L.v[8])};
    const Vec4 ab = sub4(b, a), ac = sub4(c, a);
    const Vec4 ap = sub4(p, a), bp = sub4(p, b), cp = sub4(p, c);
    const __m128 zero = _mm_setzero_ps();
    const __m128 d1 = dot4(ab, ap), d2 = dot4(ac, ap);
    const __m128 d3 = dot4(ab, bp), d4 = dot4(ac, bp);
    const __m128 d5 = dot4(ab, cp), d6 = dot4(ac, cp);
    const __m128 vc = _mm_sub_ps(_mm_mul_ps(d1, d4), _mm_mul_ps(d3, d2));
    const __m128 vb = _mm_sub_ps(_mm_mul_ps(d5, d2), _mm_mul_ps(d1, d6));
    const __m128 va = _mm_sub_ps(_mm_mul_ps(d3, d6), _mm_mul_ps(d5, d4));

    const __m128 inA = _mm_and_ps(_mm_cmple_ps(d1, zero), _mm_cmple_ps(d2, zero));
    const __m128 inB = _mm_and_ps(_mm_cmpge_ps(d3, zero), _mm_cmple_ps(d4, d3));
    const __m128 inC = _mm_and_ps(_mm_cmpge_ps(d6, zero), _mm_cmple_ps(d5, d6));
    const __m128 nAB = _mm_sub_ps(d1, d3);
    const __m128 onAB = _mm_and_ps(_mm_and_ps(_mm_cmple_ps(vc, zero), _mm_cmpge_ps(d1, zero)),
                                   _mm_and_ps(_mm_cmple_ps(d3, zero), _mm_cmpgt_ps(nAB, zero)));
    const __m128 nAC = _mm_sub_ps(d2, d6);
    const __m128 onAC = _mm_and_ps(_mm_and_ps(_mm_cmple_ps(vb, zero), _mm_cmpge_ps(d2, zero)),
                                   _mm_and_ps(_mm_cmple_ps(d6, zero), _mm_cmpgt_ps(nAC, zero)));
    const __m128 e43 = _mm_sub_ps(d4, d3), e56 = _mm_sub_ps(d5, d6);
    const __m128 nBC = _mm_add_ps(e43, e56);
    const __m128 onBC = _mm_and_ps(_mm_and_ps(_mm_cmple_ps(va, zero), _mm_cmpge_ps(e43, zero)),
                                   _mm_and_ps(_mm_cmpge_ps(e56, zero), _mm_cmpgt_ps(nBC, zero)));

    // Each lane takes the first region that holds p; later masks are cleared
    // where an earlier one holds.
    __m128 taken = inA;
    const __m128 isB = _mm_andnot_ps(taken, inB);
    taken = _mm_or_ps(taken, inB);
    const __m128 isC = _mm_andnot_ps(taken, inC);
    taken = _mm_or_ps(taken, inC);
    const __m128 isAB = _mm_andnot_ps(taken, onAB);
    taken = _mm_or_ps(taken, onAB);
    const __m128 isAC = _mm_andnot_ps(taken, onAC);
    taken = _mm_or_ps(taken, onAC);
    const __m128 isBC = _mm_andnot_ps(taken, onBC);
    taken = _mm_or_ps(taken, onBC);
    // The inside: everything not taken (a corner's lanes too, with weights 0).

    // The nearest point as o + t1 e1 + t2 ac: o a corner, e1 the edge of the
    // region (ab where none), t1 along it, t2 along ac for the inside.
    const Vec4 bc = sub4(c, b);
    const Vec4 o = select4(_mm_or_ps(isB, isBC), b, select4(isC, c, a));
    const Vec4 e1 = select4(isBC, bc, select4(isAC, ac, ab));
    const __m128 num = select4(isAB, d1, select4(isAC, d2, e43));
    const __m128 den = select4(isAB, nAB, select4(isAC, nAC, nBC));
    const __m128 onEdge = _mm_or_ps(_mm_or_ps(isAB, isAC), isBC);
    const __m128 tEdge = _mm_div_ps(num, select4(onEdge, den, _mm_set1_ps(1.0f)));
    const __m128 sum = _mm_add_ps(_mm_add_ps(va, vb), vc);
    const __m128 v = _mm_div_ps(vb, sum), w = _mm_div_ps(vc, sum);
    const __m128 inside = _mm_andnot_ps(taken, _mm_castsi128_ps(_mm_set1_epi32(-1)));
    const __m128 t1 = _mm_or_ps(_mm_and_ps(onEdge, tEdge), _mm_and_ps(inside, v));
    const __m128 t2 = _mm_and_ps(inside, w);
    const Vec4 q = {_mm_add_ps(_mm_add_ps(o.x, _mm_mul_ps(t1, e1.x)), _mm_mul_ps(t2, ac.x)),
                    _mm_add_ps(_mm_add_ps(o.y, _mm_mul_ps(t1, e1.y)), _mm_mul_ps(t2, ac.y)),
                    _mm_add_ps(_mm_add_ps(o.z, _mm_mul_ps(t1, e1.z)), _mm_mul_ps(t2, ac.z))};
    const Vec4 pq = sub4(p, q);
    const __m128 s = dot4(pq, pq);
    if constexpr (Full) {
        *qOut = q;
        // Entity numbers: A 0, B 1, C 2, AB 3, BC 4, AC 5, inside 6.
        const __m128i one = _mm_set1_epi32(1);
        __m128i e = _mm_set1_epi32(FaceInside);
        auto put = [&](__m128 m, int value) {
            const __m128i mi = _mm_castps_si128(m);
            e = _mm_or_si128(_mm_and_si128(mi, _mm_set1_epi32(value)), _mm_andnot_si128(mi, e));
        };
        (void)one;
        put(isBC, EdgeBC);
        put(isAC, EdgeAC);
        put(isAB, EdgeAB);
        put(isC, VertexC);
        put(isB, VertexB);
        put(inA, VertexA);
        *entityOut = e;
    }
    return s;
}

// Face corners and centre with the face index, the unit of the tree build.
struct FaceRecord {
    point a, b, c;
    float centre[3];
    int32_t face;
};

// In-place component sum (Vec's own += is atomic, which a private sum does not need).
inline void addTo(point& s, const point& v)
{
    s[0] += v[0];
    s[1] += v[1];
    s[2] += v[2];
}

inline float clampedAngle(point u, point v)
{
    normalize(u);
    normalize(v);
    // Rounding can push the cosine of a nearly flat or nearly closed corner just
    // beyond +-1, where the arc cosine is undefined.
    return std::acos(std::clamp(dot(u, v), -1.0f, 1.0f));
}

struct FaceBox {
    point lo = point(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                     std::numeric_limits<float>::max());
    point hi = point(-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                     -std::numeric_limits<float>::max());
    void add(const point& p)
    {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    void add(const FaceBox& b)
    {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], b.lo[k]);
            hi[k] = std::max(hi[k], b.hi[k]);
        }
    }
};

// Node of the binary tree the four-way tree is made from: its box and either
// its children (left = node + 1 in pre-order) or the leaf it is.
struct BinaryNode {
    FaceBox box;
    int32_t right = -1;  // -1: a leaf
    int32_t leaf = -1;
};

}  // namespace

struct meshDistance::Impl {
    const Mesh* mesh = nullptr;
    std::vector<BoxNode> nodes;  // the four-way tree, node 0 the root
    std::vector<Leaf> leaves;
    std::vector<uint8_t> inTree;  // per face: 1 when the tree holds it
    std::vector<point> facePseudoNormals;
    std::vector<point> edgePseudoNormals01;
    std::vector<point> edgePseudoNormals12;
    std::vector<point> edgePseudoNormals02;
    std::vector<point> vertexPseudoNormals;
    bool constructed = false;
    // Largest absolute vertex coordinate: scales the rounding slack of the box test.
    float extent = 0.0f;

    void build();
    void buildBinary(std::vector<FaceRecord>& recs, std::vector<BinaryNode>& bin, int32_t node, int32_t leaf,
                     size_t first, size_t end, int depth);
    int32_t collapse(const std::vector<BinaryNode>& bin, int32_t node);
    void buildPseudoNormals(const std::vector<point>& corners);
    // The pseudo-normals, when the build left them for the first signed query.
    void ensurePseudoNormals() const;
    mutable std::once_flag pseudoNormalsMade;
    bool pseudoNormalsLeft = false;
    void faceLeaf(int32_t face, Leaf& L) const;
    float faceDistance2(int32_t face, const point& p) const;
    // bestAt: the leaf and lane of the answer (leaf -1 when it is the start face).
    void nearest(const point& p, float& best2, int32_t& bestFace, int32_t bestAt[2]) const;
    bool query(const point& p, int* hint, float& distance, point* nearestOut, int32_t* entityOut) const;
    bool within(const point& p, float r) const;
    float signedDistance(const point& p, point* nearestOut, int* hint = nullptr) const;
};

void meshDistance::Impl::build()
{
    const size_t nv = mesh->vertices.size();
    const size_t nf = mesh->faces.size();
    if (nf == 0) return;

    std::vector<FaceRecord> recs;
    recs.reserve(nf);
    inTree.assign(nf, 0);
    for (size_t f = 0; f < nf; ++f) {
        const Mesh::Face& fc = mesh->faces[f];
        if (fc[0] < 0 || size_t(fc[0]) >= nv || fc[1] < 0 || size_t(fc[1]) >= nv || fc[2] < 0 || size_t(fc[2]) >= nv)
            continue;  // a face that names no vertex is left out
        FaceRecord r;
        r.a = mesh->vertices[size_t(fc[0])];
        r.b = mesh->vertices[size_t(fc[1])];
        r.c = mesh->vertices[size_t(fc[2])];
        r.face = int32_t(f);
        bool finite = true;
        for (int k = 0; k < 3; ++k) finite = finite && std::isfinite(r.a[k]) && std::isfinite(r.b[k]) && std::isfinite(r.c[k]);
        if (!finite) continue;  // nor is one with a corner that is not a finite point
        for (int k = 0; k < 3; ++k) {
            r.centre[k] = (r.a[k] + r.b[k] + r.c[k]) * (1.0f / 3.0f);
            extent = std::max({extent, std::fabs(r.a[k]), std::fabs(r.b[k]), std::fabs(r.c[k])});
        }
        inTree[f] = 1;
        recs.push_back(r);
    }
    if (recs.empty()) return;

    // A binary tree over leaves of four faces first: a subtree of n leaves has
    // 2n - 1 nodes in pre-order and its leaves are numbered in order, so every
    // index is known before its siblings are built and the halves can be built
    // by different threads. Its nodes are then gathered in pairs of levels into
    // the four-way tree the search walks.
    const size_t nLeaves = (recs.size() + kLanes - 1) / kLanes;
    leaves.resize(nLeaves);
    std::vector<BinaryNode> bin(nLeaves * 2 - 1);
#pragma omp parallel
#pragma omp single
    buildBinary(recs, bin, 0, 0, 0, recs.size(), 0);

    nodes.reserve(nLeaves / 2 + 1);
    if (bin[0].right < 0) {  // one leaf: a root with one child
        nodes.emplace_back();
        BoxNode& root = nodes[0];
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < kLanes; ++i) root.lo[k][i] = root.hi[k][i] = std::numeric_limits<float>::infinity();
        for (int k = 0; k < 3; ++k) {
            root.lo[k][0] = bin[0].box.lo[k];
            root.hi[k][0] = bin[0].box.hi[k];
        }
        std::fill(std::begin(root.child), std::end(root.child), 0);
        root.child[0] = ~bin[0].leaf;
        root.valid = 1;
    } else {
        collapse(bin, 0);
    }

    constructed = true;
    if (pseudoNormalsLeft) return;
    // Corners of every face (a, b, c) in face order, for the pseudo-normals.
    std::vector<point> corners(nf * 3);
    for (const FaceRecord& r : recs) {
        corners[size_t(r.face) * 3] = r.a;
        corners[size_t(r.face) * 3 + 1] = r.b;
        corners[size_t(r.face) * 3 + 2] = r.c;
    }
    recs.clear();
    recs.shrink_to_fit();
    buildPseudoNormals(corners);
}

void meshDistance::Impl::ensurePseudoNormals() const
{
    if (!pseudoNormalsLeft) return;
    std::call_once(pseudoNormalsMade, [this] {
        // The corners the build would have given: those of the faces in the tree.
        const size_t nf = mesh->faces.size();
        std::vector<point> corners(nf * 3);
        for (size_t f = 0; f < nf; ++f) {
            if (!inTree[f]) continue;
            for (int k = 0; k < 3; ++k) corners[f * 3 + size_t(k)] = mesh->vertices[size_t(mesh->faces[f][k])];
        }
        const_cast<Impl*>(this)->buildPseudoNormals(corners);
    });
}

void meshDistance::Impl::buildBinary(std::vector<FaceRecord>& recs, std::vector<BinaryNode>& bin, int32_t node,
                                     int32_t leaf, size_t first, size_t end, int depth)
{
    BinaryNode& nd = bin[size_t(node)];
    const size_t n = end - first;
    if (n <= size_t(kLanes)) {
        Leaf& L = leaves[size_t(leaf)];
        FaceBox box;
        for (int i = 0; i < kLanes; ++i) {
            const FaceRecord& r = recs[first + std::min(size_t(i), n - 1)];
            for (int k = 0; k < 3; ++k) {
                L.v[k][i] = r.a[k];
                L.v[3 + k][i] = r.b[k];
                L.v[6 + k][i] = r.c[k];
            }
            L.face[i] = r.face;
            box.add(r.a);
            box.add(r.b);
            box.add(r.c);
        }
        nd.box = box;
        nd.right = -1;
        nd.leaf = leaf;
        return;
    }

    // Median split on the face centres along the longest side of their box;
    // the left half takes a whole number of leaves.
    FaceBox centres;
    for (size_t i = first; i < end; ++i) centres.add(point(recs[i].centre[0], recs[i].centre[1], recs[i].centre[2]));
    const point ext = centres.hi - centres.lo;
    int axis = 0;
    if (ext[1] > ext[axis]) axis = 1;
    if (ext[2] > ext[axis]) axis = 2;
    const size_t leavesHere = (n + kLanes - 1) / kLanes;
    const size_t leftLeaves = (leavesHere + 1) / 2;
    const size_t mid = first + leftLeaves * kLanes;
    std::nth_element(recs.begin() + std::ptrdiff_t(first), recs.begin() + std::ptrdiff_t(mid),
                     recs.begin() + std::ptrdiff_t(end), [axis](const FaceRecord& x, const FaceRecord& y) {
                         return x.centre[axis] < y.centre[axis] || (x.centre[axis] == y.centre[axis] && x.face < y.face);
                     });

    const int32_t left = node + 1;
    const int32_t right = node + int32_t(2 * leftLeaves);
    const int32_t rightLeaf = leaf + int32_t(leftLeaves);
    if (n > 8192 && depth < 16) {
#pragma omp task default(shared) firstprivate(left, leaf, first, mid, depth)
        buildBinary(recs, bin, left, leaf, first, mid, depth + 1);
        buildBinary(recs, bin, right, rightLeaf, mid, end, depth + 1);
#pragma omp taskwait
    } else {
        buildBinary(recs, bin, left, leaf, first, mid, depth + 1);
        buildBinary(recs, bin, right, rightLeaf, mid, end, depth + 1);
    }
    FaceBox box = bin[size_t(left)].box;
    box.add(bin[size_t(right)].box);
    nd.box = box;
    nd.right = right;
    nd.leaf = -1;
}

int32_t meshDistance::Impl::collapse(const std::vector<BinaryNode>& bin, int32_t node)
{
    // The children of a node of the four-way tree are its binary node's
    // grandchildren, or a child itself where that is a leaf.
    int32_t slots[kLanes];
    int count = 0;
    for (const int32_t c : {node + 1, bin[size_t(node)].right}) {
        if (bin[size_t(c)].right < 0) {
            slots[count++] = c;
        } else {
            slots[count++] = c + 1;
            slots[count++] = bin[size_t(c)].right;
        }
    }
    const int32_t index = int32_t(nodes.size());
    nodes.emplace_back();
    {
        BoxNode& nd = nodes.back();
        for (int i = 0; i < kLanes; ++i) {
            for (int k = 0; k < 3; ++k) {
                nd.lo[k][i] = i < count ? bin[size_t(slots[i])].box.lo[k] : std::numeric_limits<float>::infinity();
                nd.hi[k][i] = i < count ? bin[size_t(slots[i])].box.hi[k] : std::numeric_limits<float>::infinity();
            }
            nd.child[i] = 0;
        }
        nd.valid = (1 << count) - 1;
        std::fill(std::begin(nd.pad), std::end(nd.pad), 0);
    }
    for (int i = 0; i < count; ++i) {
        const BinaryNode& b = bin[size_t(slots[i])];
        const int32_t child = b.right < 0 ? ~b.leaf : collapse(bin, slots[i]);
        nodes[size_t(index)].child[i] = child;
    }
    return index;
}
void meshDistance::Impl::buildPseudoNormals(const std::vector<point>& corners)
{
    const int nv = int(mesh->vertices.size());
    const int nf = int(mesh->faces.size());
    const std::vector<Mesh::Face>& F = mesh->faces;

    // Faces that take part in the pseudo-normals: valid indices, three distinct
    // corners and a non-zero normal. A face without area has no direction of its
    // own; letting it vote (with its conventional normal (1, 0, 0) or undefined
    // angles) would tilt or spoil the normals of its neighbours.
    std::vector<uint8_t> weighted(size_t(nf), 0);
    facePseudoNormals.assign(size_t(nf), point(1, 0, 0));
#pragma omp parallel for schedule(static)
    for (int f = 0; f < nf; ++f) {
        const Mesh::Face& fc = F[size_t(f)];
        if (fc[0] < 0 || fc[0] >= nv || fc[1] < 0 || fc[1] >= nv || fc[2] < 0 || fc[2] >= nv) continue;
        const point* c = &corners[size_t(f) * 3];
        point n = cross(c[1] - c[0], c[2] - c[0]);
        const bool degenerate = fc[0] == fc[1] || fc[1] == fc[2] || fc[0] == fc[2] || len2(n) == 0.0f;
        facePseudoNormals[size_t(f)] = normalize(n);
        weighted[size_t(f)] = degenerate ? 0 : 1;
    }

    // Faces around each vertex in ascending face order, so that every sum below
    // adds its terms in face order.
    std::vector<int> start(size_t(nv) + 1, 0), around;
    for (int f = 0; f < nf; ++f)
        if (weighted[size_t(f)])
            for (int k = 0; k < 3; ++k) ++start[size_t(F[size_t(f)][k]) + 1];
    for (int v = 0; v < nv; ++v) start[size_t(v) + 1] += start[size_t(v)];
    around.resize(size_t(start[size_t(nv)]));
    {
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (int f = 0; f < nf; ++f)
            if (weighted[size_t(f)])
                for (int k = 0; k < 3; ++k) around[size_t(fill[size_t(F[size_t(f)][k])]++)] = f;
    }

    vertexPseudoNormals.assign(size_t(nv), point(1, 0, 0));
#pragma omp parallel for schedule(static)
    for (int v = 0; v < nv; ++v) {
        point s;
        for (int i = start[size_t(v)]; i < start[size_t(v) + 1]; ++i) {
            const int f = around[size_t(i)];
            const Mesh::Face& fc = F[size_t(f)];
            const point* c = &corners[size_t(f) * 3];
            const int k = fc[0] == v ? 0 : (fc[1] == v ? 1 : 2);
            const float angle = clampedAngle(c[(k + 1) % 3] - c[k], c[(k + 2) % 3] - c[k]);
            addTo(s, facePseudoNormals[size_t(f)] * angle);
        }
        vertexPseudoNormals[size_t(v)] = normalize(s);
    }

    // Edge pseudo-normal: the normalised sum of the unit normals of every face
    // using the edge, each weighted equally.
    auto edgeNormal = [&](int i, int j) {
        const int lo = (start[size_t(i) + 1] - start[size_t(i)] <= start[size_t(j) + 1] - start[size_t(j)]) ? i : j;
        const int other = lo == i ? j : i;
        point s;
        for (int t = start[size_t(lo)]; t < start[size_t(lo) + 1]; ++t) {
            const int f = around[size_t(t)];
            const Mesh::Face& fc = F[size_t(f)];
            if (fc[0] == other || fc[1] == other || fc[2] == other) addTo(s, facePseudoNormals[size_t(f)]);
        }
        return normalize(s);
    };
    edgePseudoNormals01.assign(size_t(nf), point(1, 0, 0));
    edgePseudoNormals12.assign(size_t(nf), point(1, 0, 0));
    edgePseudoNormals02.assign(size_t(nf), point(1, 0, 0));
#pragma omp parallel for schedule(static)
    for (int f = 0; f < nf; ++f) {
        const Mesh::Face& fc = F[size_t(f)];
        if (fc[0] < 0 || fc[0] >= nv || fc[1] < 0 || fc[1] >= nv || fc[2] < 0 || fc[2] >= nv) continue;
        edgePseudoNormals01[size_t(f)] = edgeNormal(fc[0], fc[1]);
        edgePseudoNormals12[size_t(f)] = edgeNormal(fc[1], fc[2]);
        edgePseudoNormals02[size_t(f)] = edgeNormal(fc[0], fc[2]);
    }
}

void meshDistance::Impl::faceLeaf(int32_t face, Leaf& L) const
{
    const Mesh::Face& fc = mesh->faces[size_t(face)];
    for (int corner = 0; corner < 3; ++corner) {
        const point& v = mesh->vertices[size_t(fc[corner])];
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < kLanes; ++i) L.v[corner * 3 + k][i] = v[k];
    }
    std::fill(std::begin(L.face), std::end(L.face), face);
}

float meshDistance::Impl::faceDistance2(int32_t face, const point& p) const
{
    Leaf L;
    faceLeaf(face, L);
    const Vec4 P = {_mm_set1_ps(p[0]), _mm_set1_ps(p[1]), _mm_set1_ps(p[2])};
    return _mm_cvtss_f32(nearestOnLeaf<false>(L, P));
}

void meshDistance::Impl::nearest(const point& p, float& best2, int32_t& bestFace, int32_t bestAt[2]) const
{
    // The answer is the face with the smallest squared distance, among equally
    // near faces the one of the lowest index: one face for a point, whatever
    // the order of the search, the start bound (a hint) or the thread.
    //
    // Depth-first descent, nearer box first; a subtree is skipped when its box
    // lies farther than the best distance plus a rounding slack, so that none of
    // its faces could come nearer or equally near.
    const float slack = std::max({extent, std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])}) * (1.0f / 16384.0f);
    const float inf = std::numeric_limits<float>::infinity();
    auto boundFor = [&](float s2) {
        const float b = std::sqrt(s2) + slack;
        return s2 < inf ? b * b : inf;
    };
    float bound2 = boundFor(best2);
    const Vec4 P = {_mm_set1_ps(p[0]), _mm_set1_ps(p[1]), _mm_set1_ps(p[2])};
    struct Entry {
        int32_t node;
        float d2;
    };
    // Each visit pops one entry and pushes at most three: three per level of
    // the tree (at most 16 below the root for 2^31 faces) suffice.
    Entry stack[64];
    // Every child entered is fetched at once, so that the memory latencies of a
    // node's children overlap (the tree of a large mesh does not fit the cache).
    auto prefetchEntry = [&](int32_t child) {
        const char* at = child >= 0 ? reinterpret_cast<const char*>(&nodes[size_t(child)])
                                    : reinterpret_cast<const char*>(&leaves[size_t(~child)]);
        for (size_t off = 0; off < (child >= 0 ? sizeof(BoxNode) : sizeof(Leaf)); off += 64) __builtin_prefetch(at + off);
    };
    int top = 0;
    int32_t cur = 0;
    for (;;) {
        if (cur >= 0) {
            const BoxNode& nd = nodes[size_t(cur)];
            const __m128 d2 = boxDistance2(nd, P);
            int mask = _mm_movemask_ps(_mm_cmple_ps(d2, _mm_set1_ps(bound2))) & nd.valid;
            if (mask) {
                alignas(16) float dist[kLanes];
                _mm_store_ps(dist, d2);
                Entry hit[kLanes];
                int n = 0;
                while (mask) {
                    const int i = __builtin_ctz(unsigned(mask));
                    mask &= mask - 1;
                    // Insertion by distance, farthest first.
                    int j = n++;
                    while (j > 0 && hit[j - 1].d2 < dist[i]) {
                        hit[j] = hit[j - 1];
                        --j;
                    }
                    hit[j] = {nd.child[i], dist[i]};
                    prefetchEntry(nd.child[i]);
                }
                for (int i = 0; i < n - 1; ++i) stack[top++] = hit[i];
                cur = hit[n - 1].node;
                continue;
            }
        } else {
            const Leaf& L = leaves[size_t(~cur)];
            const __m128 s = nearestOnLeaf<false>(L, P);
            if (_mm_movemask_ps(_mm_cmple_ps(s, _mm_set1_ps(best2)))) {
                alignas(16) float sv[kLanes];
                _mm_store_ps(sv, s);
                for (int i = 0; i < kLanes; ++i) {
                    if (!(sv[i] < inf)) continue;
                    if (sv[i] < best2 || (sv[i] == best2 && L.face[i] < bestFace)) {
                        best2 = sv[i];
                        bestFace = L.face[i];
                        bestAt[0] = ~cur;
                        bestAt[1] = i;
                    }
                }
                bound2 = boundFor(best2);
            }
        }
        bool resumed = false;
        while (top > 0) {
            const Entry e = stack[--top];
            if (e.d2 <= bound2) {
                cur = e.node;
                resumed = true;
                break;
            }
        }
        if (!resumed) return;
    }
}

bool meshDistance::Impl::within(const point& p, float r) const
{
    // A face is within r when the distance query would report at most r for it
    // (the same float rounding of the root); boxes are pruned with the search's
    // own slack, so that no such face is missed.
    if (!(r >= 0.0f)) return false;
    const float slack = std::max({extent, std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])}) * (1.0f / 16384.0f);
    const float b = r + slack;
    const __m128 bound2 = _mm_set1_ps(b * b);
    const float inf = std::numeric_limits<float>::infinity();
    const Vec4 P = {_mm_set1_ps(p[0]), _mm_set1_ps(p[1]), _mm_set1_ps(p[2])};
    int32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const int32_t cur = stack[--top];
        if (cur >= 0) {
            const BoxNode& nd = nodes[size_t(cur)];
            const __m128 d2 = boxDistance2(nd, P);
            int mask = _mm_movemask_ps(_mm_cmple_ps(d2, bound2)) & nd.valid;
            while (mask) {
                const int i = __builtin_ctz(unsigned(mask));
                mask &= mask - 1;
                stack[top++] = nd.child[i];
            }
        } else {
            const __m128 s = nearestOnLeaf<false>(leaves[size_t(~cur)], P);
            if (!_mm_movemask_ps(_mm_cmple_ps(s, bound2))) continue;
            alignas(16) float sv[kLanes];
            _mm_store_ps(sv, s);
            for (int i = 0; i < kLanes; ++i)
                if (sv[i] < inf && float(std::sqrt(double(sv[i]))) <= r) return true;
        }
    }
    return false;
}

// The nearest face of p (from the hint's face as a start bound when it is one
// of the tree's), its distance, and on request the nearest point and feature.
bool meshDistance::Impl::query(const point& p, int* hint, float& distance, point* nearestOut,
                               int32_t* entityOut) const
{
    float best2 = std::numeric_limits<float>::infinity();
    int32_t face = std::numeric_limits<int32_t>::max();
    if (hint && *hint >= 0 && size_t(*hint) < inTree.size() && inTree[size_t(*hint)]) {
        const float s = faceDistance2(*hint, p);
        if (s < std::numeric_limits<float>::infinity()) {
            best2 = s;
            face = *hint;
        }
    }
    int32_t at[2] = {-1, 0};
    nearest(p, best2, face, at);
    const bool found = face != std::numeric_limits<int32_t>::max();
    if (hint) *hint = found ? face : -1;
    if (!found) {
        if (nearestOut) *nearestOut = point(0, 0, 0);
        distance = std::numeric_limits<float>::infinity();
        return false;
    }
    distance = float(std::sqrt(double(best2)));
    if (nearestOut || entityOut) {
        // The nearest point and feature again, from the answer's leaf (still in
        // the cache; a lane gives bit for bit what the search found) or, for the
        // start face, from the mesh.
        Leaf own;
        const Leaf* L = &own;
        int lane = 0;
        if (at[0] >= 0) {
            L = &leaves[size_t(at[0])];
            lane = at[1];
        } else {
            faceLeaf(face, own);
        }
        const Vec4 P = {_mm_set1_ps(p[0]), _mm_set1_ps(p[1]), _mm_set1_ps(p[2])};
        Vec4 q;
        __m128i e;
        nearestOnLeaf<true>(*L, P, &q, &e);
        alignas(16) float qx[kLanes], qy[kLanes], qz[kLanes];
        alignas(16) int32_t ev[kLanes];
        _mm_store_ps(qx, q.x);
        _mm_store_ps(qy, q.y);
        _mm_store_ps(qz, q.z);
        _mm_store_si128(reinterpret_cast<__m128i*>(ev), e);
        if (nearestOut) *nearestOut = point(qx[lane], qy[lane], qz[lane]);
        if (entityOut) *entityOut = ev[lane];
    }
    return true;
}

float meshDistance::Impl::signedDistance(const point& p, point* nearestOut, int* hint) const
{
    if (!constructed) {
        if (nearestOut) *nearestOut = point(0, 0, 0);
        if (hint) *hint = -1;
        return std::numeric_limits<float>::infinity();
    }
    int face = hint ? *hint : -1;
    float distance;
    point q;
    int32_t entity;
    const bool found = query(p, &face, distance, &q, &entity);
    if (hint) *hint = face;
    ensurePseudoNormals();
    if (nearestOut) *nearestOut = q;
    if (!found) return std::numeric_limits<float>::infinity();
    const size_t f = size_t(face);
    point n;
    switch (entity) {
        case VertexA:
        case VertexB:
        case VertexC: n = vertexPseudoNormals[size_t(mesh->faces[f][entity - VertexA])]; break;
        case EdgeAB: n = edgePseudoNormals01[f]; break;
        case EdgeBC: n = edgePseudoNormals12[f]; break;
        case EdgeAC: n = edgePseudoNormals02[f]; break;
        default: n = facePseudoNormals[f]; break;
    }
    const float d = dot(p - q, n);
    return d >= 0.0f ? distance : -distance;
}

meshDistance::meshDistance(const Mesh* mesh) : meshDistance(mesh, true) {}

meshDistance::meshDistance(const Mesh* mesh, bool withSigns) : impl(new (std::nothrow) Impl)
{
    if (!impl || !mesh) return;
    impl->mesh = mesh;
    impl->pseudoNormalsLeft = !withSigns;
    try {
        impl->build();
    } catch (const std::bad_alloc&) {
        // Out of memory: stay unconstructed and release what was allocated.
        Mesh::eprintf("meshDistance: out of memory building the distance tree\n");
        impl.reset(new (std::nothrow) Impl);
    }
}

meshDistance::~meshDistance() = default;

float meshDistance::getSignedDistanceFrom(const point& p) const
{
    return impl ? impl->signedDistance(p, nullptr) : std::numeric_limits<float>::infinity();
}

float meshDistance::getSignedDistanceFrom(const point& p, int& hint) const
{
    if (!impl) {
        hint = -1;
        return std::numeric_limits<float>::infinity();
    }
    return impl->signedDistance(p, nullptr, &hint);
}

float meshDistance::getSignedDistanceFromTo(const point& p, point& nearest) const
{
    if (!impl) {
        nearest = point(0, 0, 0);
        return std::numeric_limits<float>::infinity();
    }
    return impl->signedDistance(p, &nearest);
}

float meshDistance::getUnsignedDistanceFrom(const point& p) const
{
    int hint = -1;
    return getUnsignedDistanceFrom(p, hint);
}

bool meshDistance::isWithin(const point& p, float r) const
{
    return impl && impl->constructed && impl->within(p, r);
}

float meshDistance::getUnsignedDistanceFrom(const point& p, int& hint) const
{
    float distance = std::numeric_limits<float>::infinity();
    if (!impl || !impl->constructed) {
        hint = -1;
        return distance;
    }
    impl->query(p, &hint, distance, nullptr, nullptr);
    return distance;
}

}  // namespace meshkernel
