#include "Octree.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "Mesh.h"
#include "intersectors/ray_mesh_intersectors.h"

namespace meshkernel {

namespace {

// Double parameter limit to float; values beyond the float range become an
// infinity of their sign (a plain conversion of such a value is undefined).
float limitToFloat(double t)
{
    if (t >= double(std::numeric_limits<float>::max())) return std::numeric_limits<float>::infinity();
    if (t <= -double(std::numeric_limits<float>::max())) return -std::numeric_limits<float>::infinity();
    return float(t);
}

bool faceIsValid(const Mesh* mesh, int f)
{
    if (f < 0 || size_t(f) >= mesh->faces.size()) return false;
    const int nv = int(mesh->vertices.size());
    const Mesh::Face& fc = mesh->faces[size_t(f)];
    return fc[0] >= 0 && fc[0] < nv && fc[1] >= 0 && fc[1] < nv && fc[2] >= 0 && fc[2] < nv;
}

// Axis-aligned box of a face's corners.
struct FaceBox {
    point lo, hi;
};

FaceBox faceBox(const point& p0, const point& p1, const point& p2)
{
    FaceBox b;
    for (int k = 0; k < 3; ++k) {
        b.lo[k] = std::min(p0[k], std::min(p1[k], p2[k]));
        b.hi[k] = std::max(p0[k], std::max(p1[k], p2[k]));
    }
    return b;
}

// True when the three corners lie strictly above the box's maximum, or strictly
// below its minimum, on some axis: the face cannot touch a face inside the box.
bool separatedFromBox(const FaceBox& box, const point& q0, const point& q1, const point& q2)
{
    for (int k = 0; k < 3; ++k) {
        if (q0[k] > box.hi[k] && q1[k] > box.hi[k] && q2[k] > box.hi[k]) return true;
        if (q0[k] < box.lo[k] && q1[k] < box.lo[k] && q2[k] < box.lo[k]) return true;
    }
    return false;
}

}  // namespace

Ray::Ray(const point& o, const point& d) : origin(o), direction(d)
{
    for (int k = 0; k < 3; ++k) {
        invDirection[k] = 1.0f / d[k];
        sign[k] = invDirection[k] < 0.0f ? 1 : 0;
    }
}

Octree::Octree(Mesh* m, const point& center, float half, float minimum)
    : mesh(m), boxCenter(center), halfSize(half), minSize(minimum)
{
}

Octree::~Octree()
{
    for (Octree*& c : children) {
        delete c;
        c = nullptr;
    }
}

Octree* Octree::makeChild(int k)
{
    if (!children[k]) {
        const float q = 0.5f * halfSize;
        const point c(boxCenter[0] + ((k & 4) ? q : -q), boxCenter[1] + ((k & 2) ? q : -q),
                      boxCenter[2] + ((k & 1) ? q : -q));
        children[k] = new Octree(mesh, c, halfSize * 0.5f, minSize);
    }
    return children[k];
}

int Octree::getOctantContainingPoint(const point& p) const
{
    return (p[0] >= boxCenter[0] ? 4 : 0) + (p[1] >= boxCenter[1] ? 2 : 0) + (p[2] >= boxCenter[2] ? 1 : 0);
}

bool Octree::isLeaf() const
{
    for (const Octree* c : children)
        if (c) return false;
    return true;
}

void Octree::build()
{
    if (!mesh) return;
    const int nv = int(mesh->vertices.size());
    const int nf = int(mesh->faces.size());
    for (int i = 0; i < nv; ++i) insert(i);
    for (int f = 0; f < nf; ++f) insertface(f);
}

void Octree::insert(int i)
{
    if (!mesh || i < 0 || size_t(i) >= mesh->vertices.size()) return;
    const point& p = mesh->vertices[size_t(i)];
    Octree* node = this;
    // The second condition stops the descent where halving no longer shrinks the
    // cube (a zero, infinite or undefined size), which would otherwise never end
    // for a minimum size below zero or an infinite half size.
    while (node->halfSize > node->minSize && node->halfSize * 0.5f < node->halfSize)
        node = node->makeChild(node->getOctantContainingPoint(p));
}

void Octree::insertface(int f)
{
    if (!mesh || !faceIsValid(mesh, f)) return;
    const Mesh::Face& fc = mesh->faces[size_t(f)];
    insertfaceAt(f, mesh->vertices[size_t(fc[0])], mesh->vertices[size_t(fc[1])], mesh->vertices[size_t(fc[2])]);
}

void Octree::insertfaceAt(int f, const point& p0, const point& p1, const point& p2)
{
    for (int k = 0; k < 3; ++k) {
        faceBoundsLo[k] = std::min(faceBoundsLo[k], std::min(p0[k], std::min(p1[k], p2[k])));
        faceBoundsHi[k] = std::max(faceBoundsHi[k], std::max(p0[k], std::max(p1[k], p2[k])));
    }
    if (isLeaf()) {
        faces.push_back(f);
        return;
    }
    const int o0 = getOctantContainingPoint(p0);
    const int o1 = getOctantContainingPoint(p1);
    const int o2 = getOctantContainingPoint(p2);
    if (o0 != o1 && o0 != o2 && o1 != o2) {
        faces.push_back(f);
        return;
    }
    if (children[o0]) children[o0]->insertfaceAt(f, p0, p1, p2);
    if (o1 != o0 && children[o1]) children[o1]->insertfaceAt(f, p0, p1, p2);
    if (o2 != o0 && o2 != o1 && children[o2]) children[o2]->insertfaceAt(f, p0, p1, p2);
}

void Octree::rayIntersect(const point& origin, const point& direction, std::vector<Octree*>& nodes)
{
    const Ray ray(origin, direction);
    intersectedCubes(ray, nodes, 0.0, std::numeric_limits<double>::max());
}

namespace {

// Whether the half-line o + t d (t >= 0) meets the box [lo, hi], widened by a
// relative hair so that rounding cannot lose a face lying on the box's side.
bool rayMeetsBox(const point& lo, const point& hi, const point& o, const point& d)
{
    double tmin = 0.0, tmax = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 3; ++k) {
        if (!(lo[k] <= hi[k])) return false;
        const double pad = 1e-6 * (double(hi[k]) - double(lo[k]) + std::fabs(double(lo[k])) + std::fabs(double(hi[k])));
        const double l = double(lo[k]) - pad, h = double(hi[k]) + pad;
        if (d[k] == 0.0f) {
            if (o[k] < l || o[k] > h) return false;
            continue;
        }
        double t1 = (l - double(o[k])) / double(d[k]);
        double t2 = (h - double(o[k])) / double(d[k]);
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (!(tmin <= tmax)) return false;
    }
    return true;
}

void collectFaceBoundNodes(Octree* node, const point& o, const point& d, std::vector<Octree*>& nodes)
{
    if (!rayMeetsBox(node->faceBoundsLo, node->faceBoundsHi, o, d)) return;
    if (!node->faces.empty()) nodes.push_back(node);
    for (Octree* c : node->children)
        if (c) collectFaceBoundNodes(c, o, d, nodes);
}

}  // namespace

void Octree::rayIntersectFaceBounds(const point& origin, const point& direction, std::vector<Octree*>& nodes)
{
    collectFaceBoundNodes(this, origin, direction, nodes);
}

void Octree::intersectedCubes(const Ray& ray, std::vector<Octree*>& nodes, double t0, double t1)
{
    if (!intersect(ray, limitToFloat(t0), limitToFloat(t1))) return;
    if (!faces.empty()) nodes.push_back(this);
    for (Octree* c : children)
        if (c) c->intersectedCubes(ray, nodes, t0, t1);
}

bool Octree::intersect(const Ray& r, float t0, float t1) const
{
    const point bounds[2] = {boxCenter - point(halfSize, halfSize, halfSize),
                             boxCenter + point(halfSize, halfSize, halfSize)};
    float tmin = (bounds[r.sign[0]][0] - r.origin[0]) * r.invDirection[0];
    float tmax = (bounds[1 - r.sign[0]][0] - r.origin[0]) * r.invDirection[0];
    const float tymin = (bounds[r.sign[1]][1] - r.origin[1]) * r.invDirection[1];
    const float tymax = (bounds[1 - r.sign[1]][1] - r.origin[1]) * r.invDirection[1];
    if (tmin > tymax || tymin > tmax) return false;
    if (tymin > tmin) tmin = tymin;
    if (tymax < tmax) tmax = tymax;
    const float tzmin = (bounds[r.sign[2]][2] - r.origin[2]) * r.invDirection[2];
    const float tzmax = (bounds[1 - r.sign[2]][2] - r.origin[2]) * r.invDirection[2];
    if (tmin > tzmax || tzmin > tmax) return false;
    if (tzmin > tmin) tmin = tzmin;
    if (tzmax < tmax) tmax = tzmax;
    return tmin < t1 && tmax > t0;
}

void Octree::getFacesInsideBox(const point& p, std::vector<int>& out)
{
    Octree* node = this;
    while (!node->isLeaf()) {
        node = node->children[node->getOctantContainingPoint(p)];
        if (!node) return;
    }
    out.insert(out.end(), node->faces.begin(), node->faces.end());
}

int Octree::checkSelfIntersections()
{
    if (!mesh) return 0;
    mesh->removeFacesSelection();
    mesh->need_selectionFaces();
    const float tolerance = mesh->feature_size() * 0.001f;
    selfIntersectionsTestCore(tolerance);
    int count = 0;
    for (bool b : mesh->selectionFaces)
        if (b) ++count;
    return count;
}

namespace {

// Every node below root (root included) that stores two faces or more, in the
// marking order: a node before its descendants, children in octant order.
void nodesWithPairs(const Octree* node, std::vector<const Octree*>& out)
{
    if (node->faces.size() >= 2) out.push_back(node);
    for (const Octree* c : node->children)
        if (c) nodesWithPairs(c, out);
}

// The faces of one node's list with their boxes. A face with a corner that is not
// finite cannot be sorted; it is paired with every face of the list instead.
struct NodeFaces {
    std::vector<int> position;  // list positions of the valid faces
    std::vector<FaceBox> box;   // per list position
    std::vector<int> wild;      // list positions of valid faces with a non-finite corner
};

bool finiteCorners(const point& p0, const point& p1, const point& p2)
{
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(p0[k]) || !std::isfinite(p1[k]) || !std::isfinite(p2[k])) return false;
    return true;
}

// The ordered pairs (i, j) of list positions of one node for which the test of
// face i against face j (with i's normal) reports an intersection, sorted by i
// then j: exactly the pairs of the pair-by-pair pass that would mark faces,
// whatever the marks. Candidates come from a sort-and-sweep of the face boxes
// along the axis where the boxes spread most, so only pairs whose boxes overlap
// reach the exact test. onlyFirst: stop at the first pair found.
std::vector<std::pair<int, int>> intersectingPairs(const Mesh* mesh, const Octree* node, float tolerance,
                                                   bool onlyFirst)
{
    const std::vector<int>& list = node->faces;
    const std::vector<point>& v = mesh->vertices;
    const int n = int(list.size());
    NodeFaces nf;
    nf.box.resize(size_t(n));
    std::vector<point> normal(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int f = list[size_t(i)];
        if (!faceIsValid(mesh, f)) continue;
        const Mesh::Face& fc = mesh->faces[size_t(f)];
        const point &p0 = v[size_t(fc[0])], &p1 = v[size_t(fc[1])], &p2 = v[size_t(fc[2])];
        nf.box[size_t(i)] = faceBox(p0, p1, p2);
        normal[size_t(i)] = mesh->trinorm(f);
        (finiteCorners(p0, p1, p2) ? nf.position : nf.wild).push_back(i);
    }

    std::vector<std::pair<int, int>> hits;
    // The exact test of the ordered pair (i, j), after the pass's box rejection.
    auto test = [&](int i, int j) {
        const Mesh::Face& fa = mesh->faces[size_t(list[size_t(i)])];
        const Mesh::Face& fb = mesh->faces[size_t(list[size_t(j)])];
        const point &B0 = v[size_t(fb[0])], &B1 = v[size_t(fb[1])], &B2 = v[size_t(fb[2])];
        if (separatedFromBox(nf.box[size_t(i)], B0, B1, B2)) return;
        if (faceFaceIntersect(fa[0], fa[1], fa[2], fb[0], fb[1], fb[2], v[size_t(fa[0])], v[size_t(fa[1])],
                              v[size_t(fa[2])], normal[size_t(i)], B0, B1, B2, tolerance))
            hits.emplace_back(i, j);
    };
    auto both = [&](int i, int j) {
        test(i, j);
        if (!(onlyFirst && !hits.empty())) test(j, i);
    };

    // Sweep axis: the widest spread of the box minima.
    int axis = 0;
    float spread = -1.0f;
    for (int k = 0; k < 3; ++k) {
        float lo = std::numeric_limits<float>::max(), hi = -std::numeric_limits<float>::max();
        for (int i : nf.position) {
            lo = std::min(lo, nf.box[size_t(i)].lo[k]);
            hi = std::max(hi, nf.box[size_t(i)].lo[k]);
        }
        if (hi - lo > spread) {
            spread = hi - lo;
            axis = k;
        }
    }
    std::vector<int>& order = nf.position;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const float la = nf.box[size_t(a)].lo[axis], lb = nf.box[size_t(b)].lo[axis];
        return la < lb || (la == lb && a < b);
    });
    const int m = int(order.size());
    for (int p = 0; p < m && !(onlyFirst && !hits.empty()); ++p) {
        const int i = order[size_t(p)];
        const FaceBox& bi = nf.box[size_t(i)];
        for (int q = p + 1; q < m; ++q) {
            const int j = order[size_t(q)];
            const FaceBox& bj = nf.box[size_t(j)];
            if (bj.lo[axis] > bi.hi[axis]) break;
            bool overlap = true;
            for (int k = 0; k < 3 && overlap; ++k) overlap = bj.lo[k] <= bi.hi[k] && bj.hi[k] >= bi.lo[k];
            if (overlap) both(i, j);
            if (onlyFirst && !hits.empty()) break;
        }
    }
    // Faces with a non-finite corner: against every other valid face (the box
    // rejection of the exact pass decides).
    for (size_t w = 0; w < nf.wild.size() && !(onlyFirst && !hits.empty()); ++w) {
        const int i = nf.wild[w];
        for (int j : order) both(i, j);
        for (size_t u = w + 1; u < nf.wild.size(); ++u) both(i, nf.wild[u]);
    }
    std::sort(hits.begin(), hits.end());
    return hits;
}

}  // namespace

void Octree::selfIntersectionsTestCore(float tolerance)
{
    // The pairs are tested apart from the marks, in parallel over the nodes, then
    // replayed in the marking order: a face already marked is skipped on either
    // side of a pair, so which faces end up marked depends on that order and only
    // on it, never on the thread count.
    std::vector<const Octree*> nodes;
    nodesWithPairs(this, nodes);
    std::vector<std::vector<std::pair<int, int>>> hits(nodes.size());
    const long count = long(nodes.size());
#pragma omp parallel for schedule(dynamic, 1) if (count > 1)
    for (long k = 0; k < count; ++k) hits[size_t(k)] = intersectingPairs(mesh, nodes[size_t(k)], tolerance, false);

    std::vector<bool>& sel = mesh->selectionFaces;
    for (size_t k = 0; k < nodes.size(); ++k) {
        const std::vector<int>& list = nodes[k]->faces;
        const std::vector<std::pair<int, int>>& pairs = hits[k];
        for (size_t p = 0; p < pairs.size();) {
            const int i = pairs[p].first;
            const size_t a = size_t(list[size_t(i)]);
            // A face marked before its turn tests nothing.
            const bool skip = a >= sel.size() || sel[a];
            for (; p < pairs.size() && pairs[p].first == i; ++p) {
                if (skip) continue;
                const size_t b = size_t(list[size_t(pairs[p].second)]);
                if (b >= sel.size() || sel[b]) continue;
                sel[a] = true;
                sel[b] = true;
            }
        }
    }
}

bool Octree::testSelfIntersections()
{
    if (!mesh) return false;
    const float tolerance = mesh->feature_size() * 0.001f;
    return selfIntersectionsTestOnly(tolerance);
}

bool Octree::selfIntersectionsTestOnly(float tolerance) const
{
    if (!mesh) return false;
    std::vector<const Octree*> nodes;
    nodesWithPairs(this, nodes);
    const long count = long(nodes.size());
    bool found = false;
#pragma omp parallel for schedule(dynamic, 1) reduction(|| : found) if (count > 1)
    for (long k = 0; k < count; ++k)
        if (!found) found = !intersectingPairs(mesh, nodes[size_t(k)], tolerance, true).empty();
    return found;
}

}  // namespace meshkernel
