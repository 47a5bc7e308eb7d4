// ICP alignment driver, symmetry-plane refinement and curve registration.
#include "specialtools_icp.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "Frames.h"
#include "ICP.h"
#include "KDtree.h"
#include "MeshOverlap.h"

namespace meshkernel {

namespace {

// Reaches every registration here, because both ICP calls in twoRuns pass it as their distance
// limit.
constexpr float kMaxDist = 5.0f;

// Holds one search tree per mesh, built over its vertices. Running out of memory becomes a false
// return, so callers handle it like a failed registration.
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
    // The runs work on a copy: the first may already have moved it when the second fails, and the
    // caller's xf2 must then stay as passed.
    xform xf = xf2;
    float d = ICP(m1, m2, xf1, xf, kd1, kd2, w1, w2, kMaxDist, verbose, do_scale, do_affine, &rng);
    // A negative distance means failure, so the second run is skipped and that value is returned.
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
    if (checkOverlap) {
        const float F1 = float(mesh1->faces.size()), F2 = float(mesh2->faces.size());
        float o = 0.0f, rms = 0.0f;
        find_overlap(mesh1, mesh2, *xf1, *xf2, t.kd1.get(), t.kd2.get(), o, rms);
        // The overlap measure is taken relative to the smaller mesh: 50 against 400 and 1000 faces
        // gives 0.125 and passes, while 30 gives 0.075 and is refused.
        const float f = o / std::min(F2, F1);
        if (f < 0.1f) {
            Mesh::eprintf("Insufficient overlap\n");
            return false;
        }
        Mesh::dprintf("%.1f%% overlap\n", 100.0f * f);
    }
    const float d = twoRuns(mesh1, mesh2, *xf1, *xf2, t.kd1.get(), t.kd2.get(), verbose, do_scale, do_affine);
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
    // The mirror loop indexes normals by vertex, so there must be one for each.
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
        // Reflects the vertex through the plane, which needs a unit n: with o at the origin and n
        // = (0,0,1), (1,2,3) becomes (1,2,-3). Normals are directions, so below they are reflected
        // without o.
        v = v - 2.0f * dot(v - o, n) * n;
        point& m = mirror->normals[i];
        m = m - 2.0f * dot(m, n) * n;
    }

    xform xf1, xf2;
    float d = -1.0f;
    {
        // Built after the reflection so that the second tree holds mirrored positions; the block
        // frees both trees before the plane fit.
        Trees t;
        if (!t.build(mesh, mirror.get())) return false;
        // Scale and affine are off, so the mirror copy can only be moved rigidly and keeps its
        // shape.
        d = twoRuns(mesh, mirror.get(), xf1, xf2, t.kd1.get(), t.kd2.get(), 2, false, false);
    }
    if (d < 0.0f) return false;

    // About 30 midpoints between vertices and their registered mirror images. At
    // least every vertex is taken on meshes of fewer than 30 vertices.
    const size_t step = std::max<size_t>(1, N / 30);
    std::vector<point> mids;
    // Index k names the same vertex in both meshes, and the midpoint of a point and its reflection
    // lies on the mirror plane. With N = 100 the step is 3, giving 34 midpoints.
    for (size_t k = 0; k < N; k += step) mids.push_back(0.5f * (mesh->vertices[k] + xf2 * mirror->vertices[k]));
    mirror.reset();

    point nrm, a1, a2, c;
    float r = 0.0f;
    double res = 0.0;
    if (!fitPlane(mids, nrm, a1, a2, c, r, res)) return false;
    // A plane fits equally well with either normal sign, so the caller's normal decides. Outputs
    // are written only after this last possible failure.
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
    // ICP takes meshes, so the curves are copied into temporary ones holding only points; curve2
    // itself is not written before the final loop.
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
    // Diagonal entries 1.2, 1.0 and 0.8 all become 1.0; the others stay. The returned d was
    // measured before this change.
    xf2(0, 0) = xf2(1, 1) = xf2(2, 2) = double(mean);
    const int n = int(curve2.size());
#pragma omp parallel for schedule(static)
    for (int i = 0; i < n; ++i) curve2[size_t(i)] = xf2 * curve2[size_t(i)];
    return d;
}

}  // namespace meshkernel
