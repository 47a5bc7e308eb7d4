// Approximately minimal-volume oriented bounding box of a point set.
//
// Use: construct, setPointCloudNumber(n), setPointCloudData(i, ...) for every
// index, eval(...), then read the rotation (getTransformationMatrix) and, when
// wanted, the corners in box coordinates (getTransformationLimits).
//
// The box is a rotation R (kept as a unit quaternion) whose columns are the box
// axes in world coordinates, plus a minimum and a maximum corner in box
// coordinates: a world point p has box coordinates R^T p. After eval every
// input point lies between the corners, and no axis is thinner than the
// minimum extent asked for.
//
// The result depends only on the points and the arguments (fixed random seed,
// thread-count independent sums): two runs on the same input give the same box.
//
// One adapter belongs to one computation on one thread.
#pragma once

#include <Eigen/Core>

#include <vector>

class LibMVOBB {
public:
    LibMVOBB();
    ~LibMVOBB();

    // Resizes the point storage to n points. When n differs from the current
    // count the storage is released and reallocated with zero coordinates;
    // n = 0 (or a negative n) leaves no storage.
    void setPointCloudNumber(int n);
    // Stores point i; an index outside 0 <= i < n is ignored.
    void setPointCloudData(int i, float x, float y, float z);

    // Computes the box of the stored points, replacing the previous one.
    //   minExtent   every box axis ends at least this long (thin boxes are
    //               widened about their middle)
    //   pointSamples  the orientation search works on at most this many points
    //               (at least 8), chosen on a grid over the point set's principal
    //               plane (the extreme points of each cell); every point is then
    //               fitted
    //   epsilon, gridSize, diamOptLoops, gridSearchOptLoops: accepted for
    //               callers of the original kit; the search used here (an
    //               evolutionary optimiser with a fixed seed, polished by
    //               minimum-area rectangles about each axis) has a fixed effort.
    // Points with a non-finite coordinate are left out. With no usable point the
    // box stays empty (identity rotation, reset corners) apart from the widening.
    void eval(double minExtent, double epsilon, unsigned pointSamples, unsigned gridSize, unsigned diamOptLoops,
              unsigned gridSearchOptLoops);

    // R from the box quaternion (column-major; the columns are the box axes).
    Eigen::Matrix3d getTransformationMatrix() const;
    // The box corners in box coordinates.
    void getTransformationLimits(Eigen::Vector3d& minimum, Eigen::Vector3d& maximum) const;

private:
    void resetBox();

    // 3 x n doubles, one column (x, y, z) per point.
    std::vector<double> points_;
    int count_ = 0;

    // Box rotation quaternion (x, y, z, w) and corners in box coordinates.
    double quat_[4] = {0.0, 0.0, 0.0, 1.0};
    double minimum_[3];
    double maximum_[3];
};
