// Geometric questions about a mesh object: nearest vertices and surface points,
// local normals, (signed) distances, the clipping test, ray picking through the
// octree, self-intersections and the extent along a direction.
//
// The read-only queries only read the mesh and its search structures and keep
// their working storage on the stack of the calling thread, so background
// builders may call them while the GUI thread does the same.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <mutex>
#include <cstdint>
#include <vector>

#include "KDtree.h"
#include "Object3D.h"
#include "Octree.h"
#include "intersectors/ray_mesh_intersectors.h"
#include "meshDistance.h"
#include "specialtools.h"

using meshkernel::point;

namespace {

// Index of a vertex from a pointer into the mesh's vertex array.
inline int vertexIndexOf(const meshkernel::Mesh* m, const float* p)
{
    return int((p - &m->vertices[0][0]) / 3);
}

// Appends every node with faces whose cube, widened by margin on each side, the
// half-line origin + t * direction (t >= 0) meets; a node before its children.
void collectRayCells(const meshkernel::Octree* node, const point& o, const point& d, float margin,
                     std::vector<const meshkernel::Octree*>& out)
{
    double tmin = 0.0, tmax = DBL_MAX;
    const double h = double(node->halfSize) + double(margin);
    for (int k = 0; k < 3; ++k) {
        const double lo = double(node->boxCenter[k]) - h, hi = double(node->boxCenter[k]) + h;
        if (d[k] == 0.0f) {
            if (o[k] < lo || o[k] > hi) return;
            continue;
        }
        double t1 = (lo - double(o[k])) / double(d[k]);
        double t2 = (hi - double(o[k])) / double(d[k]);
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return;
    }
    if (node->getNumberOfFaces() > 0) out.push_back(node);
    for (const meshkernel::Octree* child : node->children)
        if (child) collectRayCells(child, o, d, margin, out);
}

}  // namespace

bool Object3D::getNearestPoint(Vec3 p, Vec3& out, float maxDist2, bool onSurface) const
{
    if (!mesh || !kdTree || mesh->vertices.empty()) return false;
    if (onSurface) {
        point c;
        if (!meshkernel::closestPointOnMesh(mesh, kdTree, p, c, maxDist2)) return false;
        out = c;
        return true;
    }
    const float* v = kdTree->closest_to_pt(p, maxDist2);
    if (!v) return false;
    out = Vec3(v[0], v[1], v[2]);
    return true;
}

int32_t Object3D::getNearestPointID(Vec3 p, float maxDist2) const
{
    if (!mesh || !kdTree || mesh->vertices.empty()) return -1;
    const float* v = kdTree->closest_to_pt(p, maxDist2);
    return v ? vertexIndexOf(mesh, v) : -1;
}

bool Object3D::getLocalNormalByPoint(float const* p, float* out, float radius) const
{
    if (!mesh || !kdTree || mesh->vertices.empty()) return false;
    std::vector<const float*> found;
    if (radius > 0.0f) kdTree->find_n_closest_to_pt(found, p, radius);
    if (found.empty()) kdTree->find_k_closest_to_pt(found, 4, p, 0.0f);
    if (found.empty()) return false;
    mesh->need_normals();
    float sum[3] = {0.0f, 0.0f, 0.0f};
    for (const float* v : found) {
        const point& n = mesh->normals[size_t(vertexIndexOf(mesh, v))];
        sum[0] += n[0];
        sum[1] += n[1];
        sum[2] += n[2];
    }
    const float count = float(found.size());
    for (int k = 0; k < 3; ++k) out[k] = sum[k] / count;
    return true;
}

bool Object3D::getLocalNormalByIndex(int i, float* out) const
{
    // An index outside the mesh would read past the vertex array.
    if (!mesh || i < 0 || i >= int(mesh->vertices.size())) return false;
    const point v = mesh->vertices[size_t(i)];
    return getLocalNormalByPoint(v, out, -1.0f);
}

bool Object3D::getFaceNormalByIndex(int i, float* out) const
{
    if (!mesh || i < 0 || i >= int(mesh->faces.size())) return false;
    const point n = mesh->trinorm(i);
    out[0] = n[0];
    out[1] = n[1];
    out[2] = n[2];
    return true;
}

float Object3D::getPointDistanceFromObject(Vec3 p, float maxDist2, bool signedDistance) const
{
    if (!mesh || !kdTree || mesh->vertices.empty()) return FLT_MAX;
    point c;
    const point* v = meshkernel::closestPointOnMesh(mesh, kdTree, p, c, maxDist2);
    if (!v) return FLT_MAX;
    float d = meshkernel::dist(p, c);
    if (signedDistance) {
        mesh->need_normals();
        const point& n = mesh->normals[size_t(v - mesh->vertices.data())];
        d *= (meshkernel::dot(p - c, n) > 0.0f) ? 1.0f : -1.0f;
    }
    return d;
}

bool Object3D::isInsideClipping(Vec3 p) const
{
    if (!clipping) return true;
    for (int i = 0; i < 6; ++i) {
        if (clipActives[i] != 1) continue;
        const Vec4& pl = clipPlanesCopy[i];
        if (pl[0] * p[0] + pl[1] * p[1] + pl[2] * p[2] + pl[3] > 0.0f) return false;
    }
    return true;
}

bool Object3D::IntersectWithRay(float const* origin, float const* direction, float* hit) const
{
    int face = -1;
    return IntersectWithRay(origin, direction, hit, face);
}

bool Object3D::IntersectWithRay(float const* origin, float const* direction, float* hit, int& face) const
{
    face = -1;
    if (!mesh || !octree || mesh->faces.empty()) return false;
    const point o(origin[0], origin[1], origin[2]);
    const point d(direction[0], direction[1], direction[2]);

    // The cells the ray passes, each widened by the longest face edge: a face is
    // filed under the cells on its corners' paths, and every point of a face
    // lies within one edge length of its corners.
    std::vector<const meshkernel::Octree*> cells;
    collectRayCells(octree, o, d, pickMargin(), cells);
    if (cells.empty()) return false;

    // One bit per face: every candidate face is tested once, in index order.
    const int32_t nf = int32_t(mesh->faces.size());
    std::vector<uint64_t> bits((size_t(nf) + 63) / 64, 0);
    for (const meshkernel::Octree* cell : cells) {
        const int n = cell->getNumberOfFaces();
        for (int k = 0; k < n; ++k) {
            const int f = cell->getFaceIndex(k);
            if (f >= 0 && f < nf) bits[size_t(f) >> 6] |= uint64_t(1) << (f & 63);
        }
    }

    double tBest = DBL_MAX;
    bool found = false;
    const size_t nv = mesh->vertices.size();
    for (size_t w = 0; w < bits.size(); ++w) {
        uint64_t word = bits[w];
        while (word) {
            const int f = int(w * 64 + size_t(__builtin_ctzll(word)));
            word &= word - 1;
            const meshkernel::Mesh::Face& fc = mesh->faces[size_t(f)];
            if (size_t(fc[0]) >= nv || size_t(fc[1]) >= nv || size_t(fc[2]) >= nv) continue;
            double t = 0.0, u = 0.0, v = 0.0;
            if (!meshkernel::rayTriangleIntersect(o, d, mesh->vertices[size_t(fc[0])], mesh->vertices[size_t(fc[1])],
                                                  mesh->vertices[size_t(fc[2])], t, u, v))
                continue;
            if (t <= DBL_EPSILON) continue;
            const float tf = float(t);
            const point q(o[0] + tf * d[0], o[1] + tf * d[1], o[2] + tf * d[2]);
            if (!isInsideClipping(q)) continue;
            found = true;
            if (t < tBest) {
                tBest = t;
                face = f;
            }
        }
    }
    if (!found) return false;
    for (int k = 0; k < 3; ++k) hit[k] = float(double(origin[k]) + tBest * double(direction[k]));
    return true;
}

Object3D::PickMarginKey Object3D::currentPickMarginKey() const
{
    PickMarginKey key;
    key.octree = octree;
    if (mesh) {
        key.vertices = mesh->vertices.data();
        key.vertexCount = mesh->vertices.size();
        key.faceCount = mesh->faces.size();
    }
    if (octree) {
        key.halfSize = octree->halfSize;
        key.centre = octree->boxCenter;
    }
    return key;
}

float Object3D::pickMargin() const
{
    const PickMarginKey key = currentPickMarginKey();
    std::lock_guard<std::mutex> lock(pickMarginMutex);
    if (key == pickMarginKey) return pickMarginValue;
    float longest = 0.0f;
    if (mesh) {
        const std::vector<point>& v = mesh->vertices;
        const std::vector<meshkernel::Mesh::Face>& faces = mesh->faces;
        const size_t nv = v.size();
        const long nf = long(faces.size());
#pragma omp parallel for schedule(static) reduction(max : longest)
        for (long f = 0; f < nf; ++f) {
            const meshkernel::Mesh::Face& fc = faces[size_t(f)];
            if (size_t(fc[0]) >= nv || size_t(fc[1]) >= nv || size_t(fc[2]) >= nv) continue;
            const point &a = v[size_t(fc[0])], &b = v[size_t(fc[1])], &c = v[size_t(fc[2])];
            longest = std::max(longest, std::max(meshkernel::dist2(a, b), std::max(meshkernel::dist2(b, c),
                                                                                   meshkernel::dist2(c, a))));
        }
    }
    // A little slack for rounding in the cell tests.
    pickMarginValue = std::sqrt(longest) * 1.001f + 1e-6f;
    pickMarginKey = key;
    return pickMarginValue;
}

int32_t Object3D::FindSelfIntersections()
{
    if (!octree) return 0;
    return octree->checkSelfIntersections();
}

void Object3D::limitsAlongDirection(Vec3 dir, float& min, float& max, Vec3& minPoint, Vec3& maxPoint)
{
    min = FLT_MAX;
    max = -FLT_MAX;
    if (!mesh) return;
    mesh->need_bsphere(false);
    const point c = mesh->bsphere.center;
    for (const point& v : mesh->vertices) {
        const float e = meshkernel::dot(v - c, dir);
        if (e < min) {
            min = e;
            minPoint = v;
        }
        if (e > max) {
            max = e;
            maxPoint = v;
        }
    }
}

meshkernel::KDtree* Object3D::getKdTree() const { return kdTree; }

void Object3D::deleteMeshDistance()
{
    delete meshDist;
    meshDist = nullptr;
}
