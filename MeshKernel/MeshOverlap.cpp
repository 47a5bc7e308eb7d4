// Overlap measure between placed meshes.
#include "MeshOverlap.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "ICP.h"

namespace meshkernel {

namespace {

constexpr int kMaxSamples = 10000;

// Passing false keeps data that already exists. A mesh without faces comes out of need_pointareas
// with no areas, so as mesh A it fails the size test in compute_overlap_one_way and gives 0.
void prepare(Mesh* m)
{
    m->need_normals(false);
    m->need_neighbors(false);
    m->need_adjacentfaces(false);
    m->need_pointareas();
}

}  // namespace

void compute_overlap_one_way(Mesh* meshA, Mesh* meshB, const xform& xfA, const xform& xfB, const KDtree* kdB,
                             float& overlap, float& rms)
{
    overlap = 0.0f;
    rms = 0.0f;
    if (!meshA || !meshB || !kdB) return;
    const int N = int(meshA->vertices.size());
    const int NB = int(meshB->vertices.size());
    if (N < 1 || NB < 1) return;
    if (meshA->normals.size() != size_t(N) || meshA->pointareas.size() != size_t(N) ||
        meshB->normals.size() != size_t(NB))
        return;
    // Carries A's coordinates into the world and from there into B's own frame, because kdB and
    // B's normals are untransformed. The distances are therefore measured in B's units.
    const xform xfAB = invert_xform(xfB) * xfA;
    const xform NAB = normal_xform(xfAB);
    const int S = std::min(N, kMaxSamples);

    // Per-sample results first (queries in parallel), then sums in sample order so
    // the result does not depend on the thread count.
    std::vector<float> acc(size_t(S), -1.0f), dd(size_t(S), 0.0f);
#pragma omp parallel for schedule(static) if (S > 2048)
    for (int k = 0; k < S; ++k) {
        // With N = 25000 and S = 10000, k = 1 gives 2.5 and picks vertex 2, and k = 3 picks vertex
        // 7. The summing loop must repeat this exact formula, or a sample would be weighted with
        // another vertex's area.
        int i = int((float(k) / float(S)) * float(N));
        i = std::clamp(i, 0, N - 1);
        const point p = xfAB * meshA->vertices[size_t(i)];
        const int j = kdB->closest_to_pt_idx(p, 0.0f);
        // Vertices of A lying beyond B's rim find their nearest neighbour on that rim, so boundary
        // hits are rejected. A rejected sample keeps acc at -1.
        if (j < 0 || j >= NB || meshB->is_bdy(j)) continue;
        const point& nB = meshB->normals[size_t(j)];
        // The negated test also rejects a NaN dot product.
        if (!(dot(NAB * meshA->normals[size_t(i)], nB) > 0.0f)) continue;
        acc[size_t(k)] = 1.0f;
        dd[size_t(k)] = dot(p - meshB->vertices[size_t(j)], nB);
    }
    float total = 0.0f, accepted = 0.0f, sumsq = 0.0f;
    for (int k = 0; k < S; ++k) {
        const int i = std::clamp(int((float(k) / float(S)) * float(N)), 0, N - 1);
        const float w = meshA->pointareas[size_t(i)];
        // Rejected samples count here too, which makes accepted / total a share of the sampled
        // area.
        total += w;
        if (acc[size_t(k)] > 0.0f) {
            accepted += w;
            sumsq += w * dd[size_t(k)] * dd[size_t(k)];
        }
    }
    if (accepted != 0.0f && total != 0.0f) {
        rms = std::sqrt(sumsq / accepted);
        // An accepted weight of 3 out of 4 on a mesh of 2000 faces gives 1500.
        overlap = accepted * float(meshA->faces.size()) / total;
    }
}

void find_overlap(Mesh* mesh1, Mesh* mesh2, const xform& xf1, const xform& xf2, const KDtree* kd1, const KDtree* kd2,
                  float& overlap, float& rms)
{
    if (!mesh1 || !mesh2) {
        overlap = 0.0f;
        return;
    }
    prepare(mesh1);
    prepare(mesh2);
    float a12 = 0, r12 = 0, a21 = 0, r21 = 0;
    Mesh::dprintf("Finding overlap 1->2... ");
    // Each direction needs the tree of the mesh it samples into, hence kd2 here and kd1 for the
    // way back.
    compute_overlap_one_way(mesh1, mesh2, xf1, xf2, kd2, a12, r12);
    Mesh::dprintf("area = %g, RMS distance = %g\n", a12, r12);
    Mesh::dprintf("Finding overlap 2->1... ");
    compute_overlap_one_way(mesh2, mesh1, xf2, xf1, kd1, a21, r21);
    Mesh::dprintf("area = %g, RMS distance = %g\n", a21, r21);
    overlap = 0.5f * (a12 + a21);
    if (overlap != 0.0f) rms = 0.5f * (r12 + r21);
}

void find_overlap(Mesh* mesh1, Mesh* mesh2, const xform& xf1, const xform& xf2, float& overlap, float& rms)
{
    if (!mesh1 || !mesh2) {
        overlap = 0.0f;
        return;
    }
    std::unique_ptr<KDtree> kd1, kd2;
    try {
        kd1 = std::make_unique<KDtree>(mesh1->vertices);
        kd2 = std::make_unique<KDtree>(mesh2->vertices);
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported as no overlap, with rms left untouched. The unique_ptr
        // releases the first tree if building the second one throws.
        overlap = 0.0f;
        return;
    }
    find_overlap(mesh1, mesh2, xf1, xf2, kd1.get(), kd2.get(), overlap, rms);
}

void find_overlap(Mesh* mesh1, Mesh* mesh2, float& overlap, float& rms)
{
    find_overlap(mesh1, mesh2, xform(), xform(), overlap, rms);
}

}  // namespace meshkernel
