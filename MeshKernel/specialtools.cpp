#include "specialtools.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "Frames.h"
#include "ICP.h"
#include "KDtree.h"
#include "MeshOverlap.h"
#include "MeshTransforms.h"
#include "rt/basicraytracing.h"

namespace meshkernel {

namespace {

// Solves the 3x3 system M x = rhs by LU decomposition with partial pivoting on
// implicitly scaled rows (each row weighted by the inverse of its largest entry).
// False when a row is entirely zero or a pivot is exactly zero.
bool solve3(float M[3][3], float rhs[3], float x[3])
{
    float scale[3];
    for (int r = 0; r < 3; ++r) {
        float big = 0.0f;
        for (int c = 0; c < 3; ++c) big = std::max(big, std::fabs(M[r][c]));
        if (big == 0.0f) return false;
        scale[r] = 1.0f / big;
    }
    for (int k = 0; k < 3; ++k) {
        int pivot = k;
        float best = scale[k] * std::fabs(M[k][k]);
        for (int r = k + 1; r < 3; ++r) {
            const float v = scale[r] * std::fabs(M[r][k]);
            if (v > best) {
                best = v;
                pivot = r;
            }
        }
        if (pivot != k) {
            for (int c = 0; c < 3; ++c) std::swap(M[k][c], M[pivot][c]);
            std::swap(rhs[k], rhs[pivot]);
            std::swap(scale[k], scale[pivot]);
        }
        if (M[k][k] == 0.0f) return false;
        for (int r = k + 1; r < 3; ++r) {
            const float m = M[r][k] / M[k][k];
            for (int c = k; c < 3; ++c) M[r][c] -= m * M[k][c];
            rhs[r] -= m * rhs[k];
        }
    }
    for (int r = 2; r >= 0; --r) {
        float s = rhs[r];
        for (int c = r + 1; c < 3; ++c) s -= M[r][c] * x[c];
        x[r] = s / M[r][r];
    }
    return true;
}

// Index of the vertex a KD-tree pointer designates, -1 when it does not point
// at the start of one of the mesh's vertices.
int vertexIndexOf(const Mesh* mesh, const float* q)
{
    if (!q || mesh->vertices.empty()) return -1;
    const uintptr_t base = reinterpret_cast<uintptr_t>(mesh->vertices.data());
    const uintptr_t at = reinterpret_cast<uintptr_t>(q);
    if (at < base) return -1;
    const uintptr_t offset = at - base;
    if (offset % sizeof(point) != 0) return -1;
    const uintptr_t i = offset / sizeof(point);
    return i < mesh->vertices.size() ? int(i) : -1;
}

}  // namespace

point closestPointOnSegment(const point& a, const point& b, const point& p)
{
    const point ab = b - a;
    const float l2 = dot(ab, ab);
    // A zero-length segment is its own start; dividing by its length would give
    // an undefined point.
    if (l2 == 0.0f) return a;
    float t = dot(p - a, ab) / l2;
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    return a + ab * t;
}

point closestPointOnTriangle(const Mesh* mesh, int f, const point& p)
{
    if (!mesh || f < 0 || size_t(f) >= mesh->faces.size()) return p;
    const Mesh::Face& fc = mesh->faces[size_t(f)];
    const int nv = int(mesh->vertices.size());
    if (fc[0] < 0 || fc[0] >= nv || fc[1] < 0 || fc[1] >= nv || fc[2] < 0 || fc[2] >= nv) return p;
    const point& a = mesh->vertices[size_t(fc[0])];
    const point& b = mesh->vertices[size_t(fc[1])];
    const point& c = mesh->vertices[size_t(fc[2])];
    if (fc[0] == fc[1] || fc[1] == fc[2] || fc[0] == fc[2]) {
        Mesh::dprintf("Degenerated face\n");
        return a;
    }

    // p - a = s e1 + t e2 + h n, in the frame of the two edges from a and the normal.
    const point e1 = b - a, e2 = c - a, n = cross(e1, e2);
    const point d = p - a;
    float M[3][3] = {{e1[0], e2[0], n[0]}, {e1[1], e2[1], n[1]}, {e1[2], e2[2], n[2]}};
    float rhs[3] = {d[0], d[1], d[2]};
    float x[3] = {0.0f, 0.0f, 0.0f};
    if (!solve3(M, rhs, x)) return a;
    const float s = x[0], t = x[1];
    if (s >= 0.0f && t >= 0.0f && s + t <= 1.0f) return a + e1 * s + e2 * t;

    // Outside the face: the nearest of the three edges; on equal distances the
    // later edge wins.
    const point q1 = closestPointOnSegment(a, b, p);
    const point q2 = closestPointOnSegment(b, c, p);
    const point q3 = closestPointOnSegment(c, a, p);
    const float d1 = dist2(p, q1), d2 = dist2(p, q2), d3 = dist2(p, q3);
    if (d2 > d1) return d3 > d1 ? q1 : q3;
    return d3 > d2 ? q2 : q3;
}

namespace {

// Closest point of the faces around the vertex the tree found (null: none).
const point* closestAroundVertex(Mesh* mesh, const float* found, const point& p, point& out)
{
    const int v = vertexIndexOf(mesh, found);
    if (v < 0) return nullptr;
    const point* vp = &mesh->vertices[size_t(v)];

    // Without faces no vertex has any around it; otherwise the table is built
    // once (concurrent callers wait for the first) and only read afterwards.
    if (mesh->faces.empty()) {
        out = *vp;
        return vp;
    }
    mesh->need_adjacentfaces(false);
    if (size_t(v) >= mesh->adjacentfaces.size() || mesh->adjacentfaces[size_t(v)].empty()) {
        out = *vp;
        return vp;
    }

    const float none = 3.3e33f;
    float best = none;
    const size_t nf = mesh->faces.size();
    for (const int f : mesh->adjacentfaces[size_t(v)]) {
        if (f < 0 || size_t(f) >= nf) continue;
        const point c = closestPointOnTriangle(mesh, f, p);
        const float s = dist2(p, c);
        if (best > s) {
            out = c;
            best = s;
        }
    }
    return best != none ? vp : nullptr;
}

}  // namespace

const point* closestPointOnMesh(Mesh* mesh, const KDtree* tree, const point& p, point& out, float maxDist2)
{
    if (!mesh || !tree) return nullptr;
    return closestAroundVertex(mesh, tree->closest_to_pt(p.data(), maxDist2, nullptr), p, out);
}

const point* closestPointOnMesh(Mesh* mesh, const KDtree* tree, const point& p, point& out, float maxDist2,
                                int& hint)
{
    if (!mesh || !tree) {
        hint = -1;
        return nullptr;
    }
    hint = tree->closest_to_pt_idx(p.data(), maxDist2, hint, nullptr);
    return closestAroundVertex(mesh, hint >= 0 ? tree->base + 3 * size_t(hint) : nullptr, p, out);
}

const point* closestPointAroundVertex(Mesh* mesh, const float* vertex, const point& p, point& out)
{
    if (!mesh) return nullptr;
    return closestAroundVertex(mesh, vertex, p, out);
}

bool closestPointOnMeshFound(Mesh* mesh, const KDtree* tree, const point& p, point& out, float maxDist2)
{
    return closestPointOnMesh(mesh, tree, p, out, maxDist2) != nullptr;
}

Mesh* mirrorMeshOnPlane(Mesh* mesh, const point& q, const point& n)
{
    if (!mesh) return nullptr;
    Mesh* m = new Mesh(mesh, false, false);
    for (point& v : m->vertices) v = v - n * (2.0f * dot(v - q, n));
    if (m->normals.size() == m->vertices.size())
        for (point& nm : m->normals) nm = nm - n * (2.0f * dot(nm, n));
    if (!m->faces.empty()) faceflip(m);
    return m;
}


namespace {

constexpr float kMaxDist = 5.0f;

struct Trees {
    std::unique_ptr<KDtree> kd1, kd2;
    bool build(const Mesh* m1, const Mesh* m2)
    {
        try {
            kd1 = std::make_unique<KDtree>(m1->vertices);
            kd2 = std::make_unique<KDtree>(m2->vertices);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
};

// Two ICP runs sharing weights and one random sequence; the second continues from
// the first. Returns the last result; xf2 changes only when both succeed.
float twoRuns(Mesh* m1, Mesh* m2, const xform& xf1, xform& xf2, const KDtree* kd1, const KDtree* kd2, int verbose,
              bool do_scale, bool do_affine)
{
    std::vector<float> w1, w2;
    IcpRandom rng;
    xform xf = xf2;
    float d = ICP(m1, m2, xf1, xf, kd1, kd2, w1, w2, kMaxDist, verbose, do_scale, do_affine, &rng);
    if (d >= 0.0f) d = ICP(m1, m2, xf1, xf, kd1, kd2, w1, w2, kMaxDist, verbose, do_scale, do_affine, &rng);
    if (d >= 0.0f) xf2 = xf;
    return d;
}

}  // namespace

bool icpAlignMeshes(Mesh* mesh1, Mesh* mesh2, const xform* xf1, xform* xf2, float* distance, bool do_affine,
                    bool do_scale, int verbose, bool checkOverlap)
{
    if (!mesh1 || !mesh2 || !xf1 || !xf2) {
        Mesh::eprintf("ICP failed\n");
        return false;
    }
    Trees t;
    if (!t.build(mesh1, mesh2)) {
        Mesh::eprintf("ICP failed\n");
        return false;
    }
    return icpAlignMeshes(mesh1, mesh2, t.kd1.get(), t.kd2.get(), xf1, xf2, distance, do_affine, do_scale, verbose,
                          checkOverlap);
}

bool icpAlignMeshes(Mesh* mesh1, Mesh* mesh2, const KDtree* kd1, const KDtree* kd2, const xform* xf1, xform* xf2,
                    float* distance, bool do_affine, bool do_scale, int verbose, bool checkOverlap)
{
    if (!mesh1 || !mesh2 || !kd1 || !kd2 || !xf1 || !xf2) {
        Mesh::eprintf("ICP failed\n");
        return false;
    }
    if (checkOverlap) {
        const float F1 = float(mesh1->faces.size()), F2 = float(mesh2->faces.size());
        float o = 0.0f, rms = 0.0f;
        find_overlap(mesh1, mesh2, *xf1, *xf2, kd1, kd2, o, rms);
        const float f = o / std::min(F2, F1);
        if (f < 0.1f) {
            Mesh::eprintf("Insufficient overlap\n");
            return false;
        }
        Mesh::dprintf("%.1f%% overlap\n", 100.0f * f);
    }
    const float d = twoRuns(mesh1, mesh2, *xf1, *xf2, kd1, kd2, verbose, do_scale, do_affine);
    if (d < 0.0f) {
        Mesh::eprintf("ICP failed\n");
        return false;
    }
    Mesh::eprintf("ICP succeeded - distance = %f\n", d);
    if (distance) *distance = d;
    return true;
}

bool refineSymmetryPlane(Mesh* mesh, point* centroid, point* normal, point* axis1, point* axis2, float* radius,
                         point planePoint, point planeNormal, double* residual)
{
    if (!mesh || !centroid || !normal || !axis1 || !axis2 || !radius || !residual) return false;
    const size_t N = mesh->vertices.size();
    if (N == 0) return false;
    mesh->need_normals(false);
    if (mesh->normals.size() != N) return false;

    std::unique_ptr<Mesh> mirror;
    try {
        mirror = std::make_unique<Mesh>(mesh, true, false);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const point o = planePoint, n = planeNormal;
    for (size_t i = 0; i < N; ++i) {
        point& v = mirror->vertices[i];
        v = v - 2.0f * dot(v - o, n) * n;
        point& m = mirror->normals[i];
        m = m - 2.0f * dot(m, n) * n;
    }

    xform xf1, xf2;
    float d = -1.0f;
    {
        Trees t;
        if (!t.build(mesh, mirror.get())) return false;
        d = twoRuns(mesh, mirror.get(), xf1, xf2, t.kd1.get(), t.kd2.get(), 2, false, false);
    }
    if (d < 0.0f) return false;

    // About 30 midpoints between vertices and their registered mirror images. At
    // least every vertex is taken on meshes of fewer than 30 vertices.
    const size_t step = std::max<size_t>(1, N / 30);
    std::vector<point> mids;
    for (size_t k = 0; k < N; k += step) mids.push_back(0.5f * (mesh->vertices[k] + xf2 * mirror->vertices[k]));
    mirror.reset();

    point nrm, a1, a2, c;
    float r = 0.0f;
    double res = 0.0;
    if (!fitPlane(mids, nrm, a1, a2, c, r, res)) return false;
    if (dot(nrm, planeNormal) < 0.0f) nrm = -nrm;
    *centroid = c;
    *normal = nrm;
    *axis1 = a1;
    *axis2 = a2;
    *radius = r;
    *residual = res;
    return true;
}

float registerCurves(const std::vector<point>& curve1, std::vector<point>& curve2)
{
    std::unique_ptr<Mesh> A, B;
    try {
        A = std::make_unique<Mesh>();
        B = std::make_unique<Mesh>();
        A->vertices = curve1;
        B->vertices = curve2;
    } catch (const std::bad_alloc&) {
        return -1.0f;
    }
    if (A->vertices.empty() || B->vertices.empty()) return -1.0f;
    A->need_normals(false);
    B->need_normals(false);

    xform xf1, xf2;
    Trees t;
    if (!t.build(A.get(), B.get())) return -1.0f;
    const float d = twoRuns(A.get(), B.get(), xf1, xf2, t.kd1.get(), t.kd2.get(), 0, true, false);
    if (d < 0.0f) return d;

    // One uniform scale: the mean of the three diagonal entries.
    const float mean = float((xf2(0, 0) + xf2(1, 1) + xf2(2, 2)) / 3.0);
    xf2(0, 0) = xf2(1, 1) = xf2(2, 2) = double(mean);
    const int n = int(curve2.size());
#pragma omp parallel for schedule(static)
    for (int i = 0; i < n; ++i) curve2[size_t(i)] = xf2 * curve2[size_t(i)];
    return d;
}


void mapUndercuts(Mesh* mesh, point direction, point colour)
{
    if (!mesh || mesh->colors.empty()) return;
    const long nv = long(mesh->vertices.size());
    // A colour table of another length cannot be written per vertex safely.
    if (mesh->colors.size() != size_t(nv)) return;
    const Color c(colour);
    const rtEmbree caster(mesh);
    // Each iteration writes only its own vertex's colour; the caster only reads.
#pragma omp parallel for schedule(dynamic, 1024)
    for (long i = 0; i < nv; ++i)
        if (caster.hit(mesh->vertices[size_t(i)], direction, 1e-6f, 1e30f, false)) mesh->colors[size_t(i)] = c;
}

Mesh* fixUndercuts(Mesh* source, Mesh* obstacle, point direction)
{
    if (!source || !obstacle) return nullptr;
    Mesh* result = nullptr;
    try {
        result = new Mesh(source, false, false);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    const size_t nv = result->vertices.size();
    // The push follows the normals: compute them when the source had none.
    if (result->normals.size() != nv) result->need_normals(true);
    if (result->normals.size() == nv) {
        // One caster, one query at a time: the loop stays on this thread.
        rtCore caster(obstacle);
        for (size_t i = 0; i < nv; ++i) {
            const point n = result->normals[i];
            const point m = n - dot(n, direction) * direction;
            if (caster.hit(result->vertices[i], m, -0.01f, 2.0f, false)) {
                const float t = caster.getDistance();
                result->vertices[i] = result->vertices[i] + t * m;
            }
        }
    }
    result->need_normals(true);
    return result;
}

bool circleThroughThreePoints(double x1, double y1, double x2, double y2, double x3, double y3, float& cx,
                              float& cy, float& r)
{
    const double x12 = x1 - x2, x13 = x1 - x3, y12 = y1 - y2, y13 = y1 - y3;
    const double x21 = x2 - x1, y21 = y2 - y1, x31 = x3 - x1, y31 = y3 - y1;
    const double sx13 = x1 * x1 - x3 * x3, sy13 = y1 * y1 - y3 * y3;
    const double sx21 = x2 * x2 - x1 * x1, sy21 = y2 * y2 - y1 * y1;
    // Both denominators are twice the signed area of the triangle (with opposite
    // signs): zero for collinear or coincident points.
    const double denF = 2.0 * (y31 * x12 - y21 * x13);
    const double denG = 2.0 * (x31 * y12 - x21 * y13);
    if (denF == 0.0 || denG == 0.0) return false;
    const double f = (sx13 * x12 + sy13 * x12 + sx21 * x13 + sy21 * x13) / denF;
    const double g = (sx13 * y12 + sy13 * y12 + sx21 * y13 + sy21 * y13) / denG;
    const double c = -x1 * x1 - y1 * y1 - 2.0 * g * x1 - 2.0 * f * y1;
    const float centreX = float(-g), centreY = float(-f);
    const float radius = float(std::sqrt(g * g + f * f - c));
    // Nearly collinear points (or non-finite input) overflow instead.
    if (!std::isfinite(centreX) || !std::isfinite(centreY) || !std::isfinite(radius)) return false;
    cx = centreX;
    cy = centreY;
    r = radius;
    return true;
}

float distanceToMesh(Mesh* mesh, KDtree* tree, const point& p, float maxDist2)
{
    // The tree's points must be this mesh's vertices for its answer to name one.
    if (!mesh || !tree || mesh->vertices.empty() || tree->base != mesh->vertices[0].v) return -1.0f;
    const int v = tree->closest_to_pt_idx(p, maxDist2, nullptr);
    if (v < 0 || size_t(v) >= mesh->vertices.size()) return -1.0f;
    mesh->need_adjacentfaces(false);
    if (size_t(v) >= mesh->adjacentfaces.size() || mesh->adjacentfaces[size_t(v)].empty())
        return len(p - mesh->vertices[size_t(v)]);
    float best = 3.3e33f;
    for (const int f : mesh->adjacentfaces[size_t(v)]) best = std::min(best, len2(p - closestPointOnTriangle(mesh, f, p)));
    return std::sqrt(best);
}

}  // namespace meshkernel
