#include "meshDistance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "Mesh.h"

namespace meshkernel {

namespace {

struct BoundingSphere {
    point center;
    double radius = 0.0;
};

// One node of the sphere tree, in a flat array in depth-first pre-order (a node,
// its whole left subtree, then its right subtree; node 0 is the root). One cache
// line per node.
//
// Inner node: for each child (0 left, 1 right) the bounding sphere of its
// triangles and the axis-aligned box of their corners, and the children's node
// indices. The box is stored in 8 bits per bound, as steps of 2r / 255 from the
// corner centre - r of the cube around the child's sphere, rounded outwards.
// Terminal node: left = -1, right = the face index of its single triangle,
// whose corners take the place of the (unused) child data, so a visit reads one
// record. The child data sit in the parent because the parent decides whether
// to enter a child.
struct alignas(64) TreeNode {
    union {
        struct {
            float center[2][3];
            uint8_t lo[2][3];
            uint8_t hi[2][3];
        } inner;
        float corner[3][3];
    };
    double radius[2];
    int32_t left;
    int32_t right;
};
// Nodes are allocated without initialisation: the build writes every field that
// the search reads (a terminal node's radii stay unused).
static_assert(std::is_trivially_default_constructible_v<TreeNode>);
static_assert(sizeof(TreeNode) == 64);

// Bound number q of a quantised box coordinate: base + q * step. The search
// decodes with the same expression.
inline float boxBound(float base, float step, uint8_t q) { return base + float(q) * step; }

// Where a node's builder writes the sphere and the box of its range: the slot
// in its parent (for the root: the root sphere, no box).
struct ChildSlot {
    float* center;
    double* radius;
    uint8_t* lo;
    uint8_t* hi;

    void write(const point& c, double r, const point& boxLo, const point& boxHi) const
    {
        for (int k = 0; k < 3; ++k) center[k] = c[k];
        *radius = r;
        if (!lo) return;
        const float rf = float(r);
        const float step = 2.0f * rf / 255.0f;
        for (int k = 0; k < 3; ++k) {
            const float base = c[k] - rf;
            // Largest step not above the minimum, smallest not below the maximum
            // (clamped to the cube; the search's slack covers rounding there).
            int q = step > 0.0f ? int(std::clamp(std::floor((double(boxLo[k]) - base) / step), 0.0, 255.0)) : 0;
            while (q > 0 && boxBound(base, step, uint8_t(q)) > boxLo[k]) --q;
            lo[k] = uint8_t(q);
            q = step > 0.0f ? int(std::clamp(std::ceil((double(boxHi[k]) - base) / step), 0.0, 255.0)) : 0;
            while (q < 255 && boxBound(base, step, uint8_t(q)) < boxHi[k]) ++q;
            hi[k] = uint8_t(q);
        }
    }
};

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

// Working record of one query.
struct DistanceResult {
    double distance = std::numeric_limits<double>::max();
    double distance2 = std::numeric_limits<double>::max();  // squared distance of the best candidate
    point nearestPoint;
    int32_t nearestEntity = FaceInside;
    int32_t triangle = -1;
    point barycentric;
};

// Face corners with the face index, the unit of the tree build.
struct FaceRecord {
    point a, b, c;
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

// Nearest point of triangle (a, b, c) to p: the feature that holds it, its
// barycentric weights, the point and its squared distance (all as floats, the
// edge and face weights divided in double). Boundaries between features go to
// the earlier test: a corner wins over its edges, an edge over the inside.
inline void nearestOnTriangle(const point& p, const point& a, const point& b, const point& c, int32_t& entity,
                              point& weights, point& q, float& s)
{
    const point pa = p - a, pb = p - b, pc = p - c;
    const point ab = b - a, ac = c - a, bc = c - b;
    const float snom = dot(pa, ab);
    const float sdenom = -dot(pb, ab);  // (p - b) . (a - b)
    const float tnom = dot(pa, ac);
    const float tdenom = -dot(pc, ac);  // (p - c) . (a - c)
    const float unom = dot(pb, bc);
    const float udenom = -dot(pc, bc);  // (p - c) . (b - c)
    if (snom <= 0.0f && tnom <= 0.0f) {
        entity = VertexA;
        weights = point(1, 0, 0);
        q = a;
    } else if (sdenom <= 0.0f && unom <= 0.0f) {
        entity = VertexB;
        weights = point(0, 1, 0);
        q = b;
    } else if (tdenom <= 0.0f && udenom <= 0.0f) {
        entity = VertexC;
        weights = point(0, 0, 1);
        q = c;
    } else {
        const point N = cross(ab, ac);
        const point ap = a - p, bp = b - p, cp = c - p;
        const float vc = dot(N, cross(ap, bp));
        const float va = dot(N, cross(bp, cp));
        const float vb = dot(N, cross(cp, ap));
        // An edge qualifies only when p projects onto it. Both projections are
        // zero only on an edge of zero length: it is passed over (0 / 0 would
        // spoil the face's candidate), and its ends are those of the other edges.
        if (vc <= 0.0f && snom >= 0.0f && sdenom >= 0.0f && (snom > 0.0f || sdenom > 0.0f)) {
            entity = EdgeAB;
            const double t = double(snom) / (double(snom) + double(sdenom));
            weights = point(float(1.0 - t), float(t), 0.0f);
        } else if (va <= 0.0f && unom >= 0.0f && udenom >= 0.0f && (unom > 0.0f || udenom > 0.0f)) {
            entity = EdgeBC;
            const double t = double(unom) / (double(unom) + double(udenom));
            weights = point(0.0f, float(1.0 - t), float(t));
        } else if (vb <= 0.0f && tnom >= 0.0f && tdenom >= 0.0f && (tnom > 0.0f || tdenom > 0.0f)) {
            entity = EdgeAC;
            const double t = double(tnom) / (double(tnom) + double(tdenom));
            weights = point(float(1.0 - t), 0.0f, float(t));
        } else {
            entity = FaceInside;
            const double sum = double(va) + double(vb) + double(vc);
            const double wa = double(va) / sum;
            const double wb = double(vb) / sum;
            weights = point(float(wa), float(wb), float(1.0 - wa - wb));
        }
        q = a * weights[0] + b * weights[1] + c * weights[2];
    }
    s = len2(p - q);
}

}  // namespace

struct meshDistance::Impl {
    const Mesh* mesh = nullptr;
    std::unique_ptr<TreeNode[]> nodes;  // 2 n - 1 for n faces
    std::vector<point> facePseudoNormals;
    std::vector<point> edgePseudoNormals01;
    std::vector<point> edgePseudoNormals12;
    std::vector<point> edgePseudoNormals02;
    std::vector<point> vertexPseudoNormals;
    BoundingSphere rootSphere;
    bool constructed = false;
    // Largest absolute vertex coordinate: scales the rounding slack of the box test.
    float extent = 0.0f;

    void build();
    void buildNode(std::vector<FaceRecord>& recs, int32_t node, size_t first, size_t end, ChildSlot slot,
                   int depth);
    void buildPseudoNormals(const std::vector<point>& corners);
    void nearest(const point& p, DistanceResult& r, int32_t hint = -1) const;
    float signedDistance(const point& p, point* nearestOut, int* hint = nullptr) const;
};

void meshDistance::Impl::build()
{
    const size_t nv = mesh->vertices.size();
    const size_t nf = mesh->faces.size();
    if (nf == 0) return;

    std::vector<FaceRecord> recs;
    recs.reserve(nf);
    for (size_t f = 0; f < nf; ++f) {
        const Mesh::Face& fc = mesh->faces[f];
        if (fc[0] < 0 || size_t(fc[0]) >= nv || fc[1] < 0 || size_t(fc[1]) >= nv || fc[2] < 0 || size_t(fc[2]) >= nv)
            continue;  // a face that names no vertex is left out
        const FaceRecord r = {mesh->vertices[size_t(fc[0])], mesh->vertices[size_t(fc[1])],
                              mesh->vertices[size_t(fc[2])], int32_t(f)};
        bool finite = true;
        for (int k = 0; k < 3; ++k) finite = finite && std::isfinite(r.a[k]) && std::isfinite(r.b[k]) && std::isfinite(r.c[k]);
        if (!finite) continue;  // nor is one with a corner that is not a finite point
        recs.push_back(r);
    }
    if (recs.empty()) return;

    // A subtree over n records has 2n - 1 nodes laid out in pre-order, so every
    // node's index is known before its siblings are built: the two halves can be
    // built by different threads.
    for (const FaceRecord& r : recs)
        for (const point* v : {&r.a, &r.b, &r.c})
            for (int k = 0; k < 3; ++k) extent = std::max(extent, std::fabs((*v)[k]));
    nodes = std::make_unique_for_overwrite<TreeNode[]>(recs.size() * 2 - 1);
    const ChildSlot root = {rootSphere.center.data(), &rootSphere.radius, nullptr, nullptr};
#pragma omp parallel
#pragma omp single
    buildNode(recs, 0, 0, recs.size(), root, 0);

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
    constructed = true;
}

void meshDistance::Impl::buildNode(std::vector<FaceRecord>& recs, int32_t node, size_t first, size_t end,
                                   ChildSlot slot, int depth)
{
    TreeNode& nd = nodes[size_t(node)];
    if (end - first == 1) {
        const FaceRecord& r = recs[first];
        const point c = (r.a + r.b + r.c) / 3.0f;
        point lo, hi;
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(r.a[k], std::min(r.b[k], r.c[k]));
            hi[k] = std::max(r.a[k], std::max(r.b[k], r.c[k]));
            nd.corner[0][k] = r.a[k];
            nd.corner[1][k] = r.b[k];
            nd.corner[2][k] = r.c[k];
        }
        slot.write(c, double(std::max(len(r.a - c), std::max(len(r.b - c), len(r.c - c)))), lo, hi);
        nd.left = -1;
        nd.right = r.face;
        return;
    }

    point sum;
    point lo = recs[first].a, hi = recs[first].a;
    for (size_t i = first; i < end; ++i) {
        for (const point* v : {&recs[i].a, &recs[i].b, &recs[i].c}) {
            addTo(sum, *v);
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], (*v)[k]);
                hi[k] = std::max(hi[k], (*v)[k]);
            }
        }
    }
    const point center = sum / float(3 * (end - first));
    float maxd2 = 0.0f;
    for (size_t i = first; i < end; ++i)
        maxd2 = std::max({maxd2, dist2(recs[i].a, center), dist2(recs[i].b, center), dist2(recs[i].c, center)});
    slot.write(center, std::sqrt(double(maxd2)), lo, hi);

    const point ext = hi - lo;
    int axis = 0;
    if (ext[1] > ext[axis]) axis = 1;
    if (ext[2] > ext[axis]) axis = 2;

    // Median split on the first corner's coordinate: the lower half goes left.
    const size_t mid = size_t((first + end) * 0.5);
    std::nth_element(recs.begin() + std::ptrdiff_t(first), recs.begin() + std::ptrdiff_t(mid),
                     recs.begin() + std::ptrdiff_t(end),
                     [axis](const FaceRecord& x, const FaceRecord& y) { return x.a[axis] < y.a[axis]; });

    const int32_t left = node + 1;
    const int32_t right = node + int32_t(2 * (mid - first));
    nd.left = left;
    nd.right = right;
    const ChildSlot ls = {nd.inner.center[0], &nd.radius[0], nd.inner.lo[0], nd.inner.hi[0]};
    const ChildSlot rs = {nd.inner.center[1], &nd.radius[1], nd.inner.lo[1], nd.inner.hi[1]};
    if (end - first > 8192 && depth < 16) {
#pragma omp task default(shared) firstprivate(left, first, mid, depth, ls)
        buildNode(recs, left, first, mid, ls, depth + 1);
        buildNode(recs, right, mid, end, rs, depth + 1);
#pragma omp taskwait
    } else {
        buildNode(recs, left, first, mid, ls, depth + 1);
        buildNode(recs, right, mid, end, rs, depth + 1);
    }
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

void meshDistance::Impl::nearest(const point& p, DistanceResult& r, int32_t hint) const
{
    // Depth-first descent, nearer sphere first (equal distances: right first);
    // a subtree is entered only while the best distance exceeds its sphere's
    // distance. The deferred farther child waits on the stack with its distance.
    //
    // On top of the sphere test a subtree is also skipped when the box of its
    // corners lies farther than the best distance plus a rounding slack: none of
    // its faces could then come strictly nearer, so the answer (including which
    // of equally near faces is reported) is the one of the plain sphere descent,
    // reached with fewer node visits.
    const double slack =
        double(std::max({extent, std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])})) * (1.0 / 16384.0);
    // A hint face bounds the answer's distance from the start. The bound is its
    // distance plus the slack, far more than the rounding of the spheres and
    // boxes that hold the answer's face, so every node on the way to that face
    // is still entered, in the same order: the answer is the one without the
    // hint. (The hint face itself is found again by the descent.)
    const size_t nf = mesh->faces.size();
    if (hint >= 0 && size_t(hint) < nf) {
        const Mesh::Face& fc = mesh->faces[size_t(hint)];
        const size_t nv = mesh->vertices.size();
        if (fc[0] >= 0 && size_t(fc[0]) < nv && fc[1] >= 0 && size_t(fc[1]) < nv && fc[2] >= 0 && size_t(fc[2]) < nv) {
            int32_t entity;
            point w, q;
            float s;
            nearestOnTriangle(p, mesh->vertices[size_t(fc[0])], mesh->vertices[size_t(fc[1])],
                              mesh->vertices[size_t(fc[2])], entity, w, q, s);
            const double bound = std::sqrt(double(s)) + slack;
            if (std::isfinite(bound)) {
                r.distance = bound;
                r.distance2 = bound * bound;
            }
        }
    }
    auto boxDist2 = [&](const TreeNode& nd, int side) {
        const float rf = float(nd.radius[side]);
        const float step = 2.0f * rf / 255.0f;
        float d2 = 0.0f;
        for (int k = 0; k < 3; ++k) {
            const float base = nd.inner.center[side][k] - rf;
            const float lo = boxBound(base, step, nd.inner.lo[side][k]);
            const float hi = boxBound(base, step, nd.inner.hi[side][k]);
            const float e = std::max(std::max(lo - p[k], p[k] - hi), 0.0f);
            d2 += e * e;
        }
        return double(d2);
    };
    auto boxAllows = [&](double d2) {
        const double bound = r.distance + slack;  // the largest double gives +infinity: allows
        return !(d2 > bound * bound);
    };
    auto prefetchNode = [&](int32_t node) { __builtin_prefetch(&nodes[size_t(node)]); };
    struct Pending {
        int32_t node;
        double dist;
        double box2;
    };
    Pending stack[128];
    int top = 0;
    int32_t cur = 0;
    for (;;) {
        const TreeNode& nd = nodes[size_t(cur)];
        if (nd.left < 0) {
            int32_t entity;
            point w, q;
            float s;
            nearestOnTriangle(p, point(nd.corner[0]), point(nd.corner[1]), point(nd.corner[2]), entity, w, q, s);
            if (double(s) < r.distance2) {
                r.distance2 = double(s);
                r.distance = std::sqrt(double(s));
                r.nearestEntity = entity;
                r.nearestPoint = q;
                r.barycentric = w;
                r.triangle = nd.right;
            }
        } else {
            // Both children are likely visits: start fetching them while the
            // spheres are compared (the right child lies far from this node).
            prefetchNode(nd.left);
            prefetchNode(nd.right);
            const double dl = double(len(p - point(nd.inner.center[0]))) - nd.radius[0];
            const double dr = double(len(p - point(nd.inner.center[1]))) - nd.radius[1];
            // Left first when dr > dl; on equal distances the right child first.
            const int nearSide = dr > dl ? 0 : 1;
            const int farSide = 1 - nearSide;
            const double dNear = nearSide == 0 ? dl : dr;
            const double dFar = nearSide == 0 ? dr : dl;
            if (r.distance > dFar && top < 128)
                stack[top++] = {farSide == 0 ? nd.left : nd.right, dFar,
                                boxDist2(nd, farSide)};
            if (r.distance > dNear && boxAllows(boxDist2(nd, nearSide))) {
                cur = nearSide == 0 ? nd.left : nd.right;
                continue;
            }
        }
        bool resumed = false;
        while (top > 0) {
            const Pending pd = stack[--top];
            if (r.distance > pd.dist && boxAllows(pd.box2)) {
                cur = pd.node;
                resumed = true;
                break;
            }
        }
        if (!resumed) return;
    }
}

float meshDistance::Impl::signedDistance(const point& p, point* nearestOut, int* hint) const
{
    if (!constructed) {
        if (nearestOut) *nearestOut = point(0, 0, 0);
        if (hint) *hint = -1;
        return std::numeric_limits<float>::infinity();
    }
    DistanceResult r;
    nearest(p, r, hint ? *hint : -1);
    // Nothing under the hint's bound (it cannot happen for a face of the tree,
    // but a caller may pass any number): the plain search.
    if (r.triangle < 0 && hint && *hint >= 0) {
        r = DistanceResult();
        nearest(p, r);
    }
    if (hint) *hint = r.triangle;
    if (nearestOut) *nearestOut = r.nearestPoint;
    if (r.triangle < 0) return std::numeric_limits<float>::infinity();
    const size_t f = size_t(r.triangle);
    const Mesh::Face& fc = mesh->faces[f];
    point n;
    switch (r.nearestEntity) {
        case VertexA: n = vertexPseudoNormals[size_t(fc[0])]; break;
        case VertexB: n = vertexPseudoNormals[size_t(fc[1])]; break;
        case VertexC: n = vertexPseudoNormals[size_t(fc[2])]; break;
        case EdgeAB: n = edgePseudoNormals01[f]; break;
        case EdgeBC: n = edgePseudoNormals12[f]; break;
        case EdgeAC: n = edgePseudoNormals02[f]; break;
        default: n = facePseudoNormals[f]; break;
    }
    const float d = dot(p - r.nearestPoint, n);
    const double dist = d >= 0.0f ? r.distance : -r.distance;
    return float(dist);
}

meshDistance::meshDistance(const Mesh* mesh) : impl(new (std::nothrow) Impl)
{
    if (!impl || !mesh) return;
    impl->mesh = mesh;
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
    if (!impl || !impl->constructed) return std::numeric_limits<float>::infinity();
    DistanceResult r;
    impl->nearest(p, r);
    if (r.triangle < 0) return std::numeric_limits<float>::infinity();
    return float(r.distance);
}

}  // namespace meshkernel
