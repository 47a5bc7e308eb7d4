// Surface of the solid that a closed triangle mesh sweeps while it moves through
// a series of rigid poses, optionally a number of grid cells outside it.
//
// The motion is sampled at `steps` times spread evenly over [0, 1] (both ends
// included when steps > 1; t = 0 alone for one step). The box that the moved
// vertices cover over all samples sets the grid: its spacing is the longest side
// divided by (grid - 1), and the field is sampled that many spacings plus
// level + 1 more beyond the box. The field at a point is the smallest signed
// distance from the point to any sampled pose of the mesh (the kernel's
// point-to-mesh distance; negative inside a closed, outward-oriented mesh), less
// level spacings; the signed-distance mesher polygonises its zero level.
#pragma once

#include <Eigen/Geometry>

#include <cstdint>
#include <functional>

namespace meshkernel {

class Mesh;

using RigidMotion = std::function<Eigen::Transform<double, 3, Eigen::Affine>(double)>;

// A new mesh (owned by the caller) with vertex normals; empty when the field has
// no surface, when V or F is empty, or for steps < 1 or grid < 2.
Mesh* sweptVolume(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, const RigidMotion& motion, uint64_t steps,
                  uint64_t grid, uint64_t level);

}  // namespace meshkernel
