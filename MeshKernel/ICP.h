// Iterative closest point registration of one placed mesh (or point cloud) onto
// another: point-to-plane ICP with CDF-driven random sampling, pairs found in both
// directions, rejection of far pairs by a multiple of the median pair distance, a
// point-to-point warm-up, stability-weighted resampling and an optional scale or
// affine phase. Also the overlap weights that gate the sampling and the scale fit
// of the scale phase.
//
// Each mesh keeps its vertices in local coordinates; its placement transform maps
// them to world coordinates. Only the second mesh's transform changes.
#pragma once

#include <cstdint>
#include <vector>

#include "KDtree.h"
#include "Mesh.h"
#include "Vec.h"

namespace meshkernel {

class IcpSearchCache;

// One registration point pair in world coordinates: p1 on mesh 1, p2 on mesh 2 and
// the normal of mesh 1 at p1.
struct PtPair {
    point p1, p2, norm;
    PtPair() = default;
    PtPair(const point& a, const point& b, const point& n) : p1(a), p2(b), norm(n) {}
};

// Random source of one registration: the kernel's LCG (state * 1664525 +
// 1013904223 mod 2^32, draw = new state * 2^-32), held by the registration instead
// of the process, so that registrations may run on several threads at once and a
// run is reproducible. Starting from state 0 it yields the same sequence as the
// kernel's tinyrnd() in a fresh process.
class IcpRandom {
public:
    explicit IcpRandom(uint32_t seed = 0) : state(seed) {}
    float operator()()
    {
        state = state * 1664525u + 1013904223u;
        return float(double(state) * (1.0 / 4294967296.0));
    }
    uint32_t state;
};

// Inverse transpose of the linear part of xf, as a transform without translation:
// maps normals of the space xf maps from.
xform normal_xform(const xform& xf);

// Registers mesh 2 (placed by xf2) onto mesh 1 (placed by xf1). kd1 and kd2 must be
// built over mesh1->vertices and mesh2->vertices. weights1 / weights2 are the
// overlap weights (recomputed when they do not have one entry per vertex, and
// refreshed every 10th iteration). maxdist <= 0 picks half the shorter bounding-box
// diagonal. Returns the RMS point-to-plane error of the last iteration (>= 0), with
// xf2 refined; on failure returns -1 and leaves xf2 exactly as passed. Per-vertex
// normals and the adjacency used by the border test are built when missing. rng
// (optional) is the random source to draw from; without one the call uses its own,
// started at state 0. The iterations stop when the error has not gone down in 5 of
// the last 7 (at most 100); a last iteration with 32 times the samples sets the result.
float ICP(Mesh* mesh1, Mesh* mesh2, const xform& xf1, xform& xf2, const KDtree* kd1, const KDtree* kd2,
          std::vector<float>& weights1, std::vector<float>& weights2, float maxdist = 0.0f, int verbose = 0,
          bool do_scale = false, bool do_affine = false, IcpRandom* rng = nullptr);

// The same, building both KD-trees over the meshes' vertices for the call, with
// empty weight lists.
float ICP(Mesh* mesh1, Mesh* mesh2, const xform& xf1, xform& xf2, float maxdist = 0.0f, int verbose = 0,
          bool do_scale = false, bool do_affine = false);

// One point-to-point step (translation only when trans_only). Returns the RMS
// distance of the kept pairs before the move and updates xf2, maxdist and incr; -1
// (nothing changed) when too few pairs are found.
float icp_iteration_rigid(Mesh* mesh1, Mesh* mesh2, const xform& xf1, xform& xf2, const KDtree* kd1,
                          const KDtree* kd2, float& maxdist, int verbose, const std::vector<float>& cdf1,
                          const std::vector<float>& cdf2, float& incr, bool trans_only, IcpRandom& rng);

// One point-to-plane step (with the scale or affine fit when asked). Returns the
// RMS point-to-plane distance of the kept pairs before the move; with update_cdfs
// the sampling CDFs are rebuilt from the weights and the current solve. -1 when too
// few pairs are found or a rebuilt CDF has no weight ("No overlap."); xf2, the CDFs,
// maxdist and incr are then unchanged.
float icp_iteration(Mesh* mesh1, Mesh* mesh2, const xform& xf1, xform& xf2, const KDtree* kd1, const KDtree* kd2,
                    const std::vector<float>& weights1, const std::vector<float>& weights2, float& maxdist,
                    int verbose, std::vector<float>& cdf1, std::vector<float>& cdf2, float& incr, bool update_cdfs,
                    bool do_scale, bool do_affine, IcpRandom& rng);

// Appends the pairs found from samples of mesh A (drawn along cdfA with mean step
// incr) matched into mesh B's KD-tree within maxdist. Swapped: the B point and B's
// normal go first, so that pairs always hold the mesh-1 point first. The KD-tree
// queries run in parallel; the result is independent of the thread count.
void icp_select_pairs(Mesh* meshA, Mesh* meshB, const xform& xfA, const xform& xfB, const KDtree* kdB,
                      const std::vector<float>& cdfA, float incr, float maxdist, std::vector<PtPair>& pairs,
                      bool swapped, IcpRandom& rng);

// Median (element n / 2 in order) of the squared pair distances; 0 for no pairs.
float icp_median_pair_dist2(const std::vector<PtPair>& pairs);

// Overlap weights: weights1[i] = 1 when vertex i of mesh 1, placed into mesh 2's
// frame, lies inside mesh 2's occupancy grid, within maxdist of a vertex of mesh 2
// that is not on an open border; 0 otherwise. The same for mesh 2 into weights2.
// maxdist <= 0 is replaced (and written back) by the smaller grid cell edge.
void compute_overlaps(Mesh* mesh1, Mesh* mesh2, const xform& xf1, const xform& xf2, const KDtree* kd1,
                      const KDtree* kd2, std::vector<float>& weights1, std::vector<float>& weights2, float& maxdist,
                      int verbose);
// The same with the search data of earlier calls on the same two meshes
// (ICPCache.h), which makes later calls cheaper; the weights are the same.
void compute_overlaps(Mesh* mesh1, Mesh* mesh2, const xform& xf1, const xform& xf2, const KDtree* kd1,
                      const KDtree* kd2, std::vector<float>& weights1, std::vector<float>& weights2, float& maxdist,
                      int verbose, IcpSearchCache& cache);

// Scale (isotropic, or affine with do_affine) about the pairs' common centroid
// that gives the p2 points the spread of the p1 points. xf is overwritten; for no
// pairs or a failed decomposition it is the identity.
void compute_scale(const std::vector<PtPair>& pairs, xform& xf, int verbose, bool do_affine);

// Eigen decomposition of a symmetric 3x3 matrix (Householder tridiagonalisation and
// implicit QL): A is replaced by the eigenvectors (as columns), eval receives the
// eigenvalues in ascending order. Returns false (outputs unspecified) for
// non-finite input or when the iteration does not converge.
bool icp_eigen_solve(double A[3][3], double eval[3]);

// The same algorithm on a symmetric 6x6 single-precision matrix.
bool icp_eigen_solve6(float A[6][6], float eval[6]);

}  // namespace meshkernel
