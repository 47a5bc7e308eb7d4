// Remeshing by edge-collapse decimation (shortest edge first, merged at the
// midpoint, holes closed during the run): to a face count after midpoint
// refinement, or by as many collapses as there are edges shorter than a length;
// and the swept volume of the mesh along a straight move.
//
// A RemesherRaw converts its mesh once into matrices and is immutable afterwards:
// any number of operations, from several threads at once, each returning a new
// mesh owned by the caller with positions, faces and vertex normals only. A mesh
// the decimation declines (not edge-manifold once its holes are closed) gives an
// empty mesh. A moved-from handle may only be destroyed or assigned to.
#pragma once

#include <Eigen/Core>

#include "Mesh.h"

namespace meshkernel {

struct RemesherRawImpl;

class RemesherRaw {
public:
    explicit RemesherRaw(Mesh* mesh);  // a valid mesh; read during the call only
    ~RemesherRaw();
    RemesherRaw(const RemesherRaw& other);
    RemesherRaw& operator=(const RemesherRaw& other);
    RemesherRaw(RemesherRaw&& other) noexcept;
    RemesherRaw& operator=(RemesherRaw&& other) noexcept;

    // Refines by midpoint subdivision (1 -> 4 faces per pass) until there are at
    // least 2 * target faces, then decimates to target. A mesh without faces gives
    // an empty mesh.
    Mesh* remeshed(int target);
    // Decimates to (faces - 2 * the number of unique edges strictly shorter than
    // fraction * the mean unique-edge length); the target is not clamped.
    Mesh* reduceByEdgeSizePercent(double fraction);
    // The same with the edges strictly shorter than `length`.
    Mesh* reduceByMaxEdgeSize(double length);
    // The same with length = fraction * the mean edge length over the faces'
    // edges (shared edges counted twice), taken at construction.
    Mesh* reduceByMaxEdgePercentualSize(float fraction);
    // Closed surface `level` grid cells (truncated toward zero) outside the solid
    // the mesh sweeps while it moves in a straight line by `direction`, sampled at
    // `steps` poses, on a grid of `grid` cells along the longest side of the box the
    // moving mesh covers (spacing: that side / (grid - 1)). The mesh should be
    // closed and outward-oriented. An empty mesh for steps < 1, grid < 2, a
    // negative or non-finite level, or when no surface results.
    Mesh* sweep(point direction, double level, int steps, int grid);

private:
    RemesherRawImpl* impl = nullptr;
};

// Edge cost with a length threshold: L x 1e-5 for an edge shorter than the
// threshold, L x 1e5 otherwise (also when either is not a number); placement: the
// midpoint. The arguments before `threshold` are those of every collapse cost.
void maxEdgeSizeCost(int e, const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, const Eigen::MatrixXi& E,
                     const Eigen::VectorXi& EMAP, const Eigen::MatrixXi& EF, const Eigen::MatrixXi& EI, double& cost,
                     Eigen::RowVectorXd& placement, double threshold);

}  // namespace meshkernel
