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

void Octree::selfIntersectionsTestCore(float tolerance)
{
    std::vector<bool>& sel = mesh->selectionFaces;
    const std::vector<point>& v = mesh->vertices;
    for (const int a : faces) {
        // The list holds only faces that were valid at build time; the checks
        // keep a mesh edited since then from being read out of range.
        if (!faceIsValid(mesh, a) || size_t(a) >= sel.size() || sel[size_t(a)]) continue;
        const Mesh::Face& fa = mesh->faces[size_t(a)];
        const point &A0 = v[size_t(fa[0])], &A1 = v[size_t(fa[1])], &A2 = v[size_t(fa[2])];
        const FaceBox box = faceBox(A0, A1, A2);
        const point nA = mesh->trinorm(a);
        for (const int b : faces) {
            if (!faceIsValid(mesh, b) || size_t(b) >= sel.size() || sel[size_t(b)]) continue;
            const Mesh::Face& fb = mesh->faces[size_t(b)];
            const point &B0 = v[size_t(fb[0])], &B1 = v[size_t(fb[1])], &B2 = v[size_t(fb[2])];
            if (separatedFromBox(box, B0, B1, B2)) continue;
            if (faceFaceIntersect(fa[0], fa[1], fa[2], fb[0], fb[1], fb[2], A0, A1, A2, nA, B0, B1, B2, tolerance)) {
                sel[size_t(a)] = true;
                sel[size_t(b)] = true;
            }
        }
    }
    for (Octree* c : children)
        if (c) c->selfIntersectionsTestCore(tolerance);
}

bool Octree::testSelfIntersections()
{
    if (!mesh) return false;
    const float tolerance = mesh->feature_size() * 0.001f;
    return selfIntersectionsTestOnly(tolerance);
}

bool Octree::selfIntersectionsTestOnly(float tolerance) const
{
    const std::vector<point>& v = mesh->vertices;
    for (const int a : faces) {
        if (!faceIsValid(mesh, a)) continue;
        const Mesh::Face& fa = mesh->faces[size_t(a)];
        const point &A0 = v[size_t(fa[0])], &A1 = v[size_t(fa[1])], &A2 = v[size_t(fa[2])];
        const FaceBox box = faceBox(A0, A1, A2);
        const point nA = mesh->trinorm(a);
        for (const int b : faces) {
            if (!faceIsValid(mesh, b)) continue;
            const Mesh::Face& fb = mesh->faces[size_t(b)];
            const point &B0 = v[size_t(fb[0])], &B1 = v[size_t(fb[1])], &B2 = v[size_t(fb[2])];
            if (separatedFromBox(box, B0, B1, B2)) continue;
            if (faceFaceIntersect(fa[0], fa[1], fa[2], fb[0], fb[1], fb[2], A0, A1, A2, nA, B0, B1, B2, tolerance))
                return true;
        }
    }
    for (const Octree* c : children)
        if (c && c->selfIntersectionsTestOnly(tolerance)) return true;
    return false;
}

}  // namespace meshkernel
