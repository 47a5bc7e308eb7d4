// Oriented box search on CGAL's optimal bounding box (an evolutionary optimiser
// over rotations). CGAL stays inside this translation unit.
#include "LibMVOBB.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#ifndef CGAL_EIGEN3_ENABLED
#define CGAL_EIGEN3_ENABLED 1
#endif
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/optimal_bounding_box.h>

#include <Eigen/Eigenvalues>
#include <Eigen/Geometry>
#include <Eigen/SVD>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>

#include "Mesh.h"
#include "MinimalBoundingBox.h"

namespace {

using Eigen::Matrix3d;
using Eigen::Vector3d;

// Seed of the optimiser's random generator: the same input gives the same box.
constexpr unsigned kSeed = 314159;

// Sums over the points are taken per fixed block and the blocks added in order,
// so the result does not depend on the number of threads.
constexpr long kBlocks = 256;

// The sample handed to the optimiser never has fewer points than this.
constexpr unsigned kMinSamples = 8;

struct Cloud {
    const double* xyz;
    long n;
    Vector3d at(long i) const { return Vector3d(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]); }
    bool finite(long i) const
    {
        return std::isfinite(xyz[3 * i]) && std::isfinite(xyz[3 * i + 1]) && std::isfinite(xyz[3 * i + 2]);
    }
    long blockBegin(long b) const { return b * n / kBlocks; }
};

// Mean and principal axes (columns, by decreasing spread) of the finite points.
bool principalFrame(const Cloud& c, Vector3d& mean, Matrix3d& axes)
{
    std::vector<Vector3d> sums(kBlocks, Vector3d::Zero());
    std::vector<long> counts(kBlocks, 0);
#pragma omp parallel for schedule(static)
    for (long b = 0; b < kBlocks; ++b)
        for (long i = c.blockBegin(b); i < c.blockBegin(b + 1); ++i)
            if (c.finite(i)) {
                sums[b] += c.at(i);
                ++counts[b];
            }
    Vector3d total = Vector3d::Zero();
    long count = 0;
    for (long b = 0; b < kBlocks; ++b) {
        total += sums[b];
        count += counts[b];
    }
    if (count == 0) return false;
    mean = total / double(count);

    std::vector<Matrix3d> moments(kBlocks, Matrix3d::Zero());
#pragma omp parallel for schedule(static)
    for (long b = 0; b < kBlocks; ++b)
        for (long i = c.blockBegin(b); i < c.blockBegin(b + 1); ++i)
            if (c.finite(i)) {
                const Vector3d d = c.at(i) - mean;
                moments[b] += d * d.transpose();
            }
    Matrix3d cov = Matrix3d::Zero();
    for (long b = 0; b < kBlocks; ++b) cov += moments[b];
    Eigen::SelfAdjointEigenSolver<Matrix3d> eig(cov / double(count));
    const Matrix3d v = eig.eigenvectors();  // ascending eigenvalues
    axes.col(0) = v.col(2);
    axes.col(1) = v.col(1);
    axes.col(2) = v.col(0).dot(v.col(2).cross(v.col(1))) < 0 ? Vector3d(-v.col(0)) : Vector3d(v.col(0));
    if (!axes.allFinite()) axes.setIdentity();
    return true;
}

// Range of the finite points along each column of frame, with the index of the
// first point reaching each end.
struct Extremes {
    Vector3d lo, hi;
    std::array<long, 3> loAt{-1, -1, -1}, hiAt{-1, -1, -1};
};

Extremes extremes(const Cloud& c, const Matrix3d& frame)
{
    std::vector<Extremes> part(kBlocks);
    const Matrix3d ft = frame.transpose();
#pragma omp parallel for schedule(static)
    for (long b = 0; b < kBlocks; ++b) {
        Extremes e;
        e.lo.setConstant(std::numeric_limits<double>::infinity());
        e.hi.setConstant(-std::numeric_limits<double>::infinity());
        for (long i = c.blockBegin(b); i < c.blockBegin(b + 1); ++i) {
            if (!c.finite(i)) continue;
            const Vector3d k = ft * c.at(i);
            for (int a = 0; a < 3; ++a) {
                if (k[a] < e.lo[a]) e.lo[a] = k[a], e.loAt[a] = i;
                if (k[a] > e.hi[a]) e.hi[a] = k[a], e.hiAt[a] = i;
            }
        }
        part[b] = e;
    }
    Extremes all = part[0];
    for (long b = 1; b < kBlocks; ++b)
        for (int a = 0; a < 3; ++a) {
            if (part[b].lo[a] < all.lo[a]) all.lo[a] = part[b].lo[a], all.loAt[a] = part[b].loAt[a];
            if (part[b].hi[a] > all.hi[a]) all.hi[a] = part[b].hi[a], all.hiAt[a] = part[b].hiAt[a];
        }
    return all;
}

// At most `samples` indices of finite points that keep the shape of the set: on
// a G x G grid over the two main principal axes, the lowest and the highest
// point of every cell along the third axis, plus the extreme points along each
// axis. Sorted ascending.
std::vector<long> gridSample(const Cloud& c, const Matrix3d& axes, const Extremes& ex, unsigned samples)
{
    const long g = std::max(1L, long(std::floor(std::sqrt((double(samples) - 6.0) / 2.0))));
    std::vector<long> low(size_t(g * g), -1), high(size_t(g * g), -1);
    std::vector<double> lowZ(size_t(g * g)), highZ(size_t(g * g));
    const Matrix3d at = axes.transpose();
    const double e0 = ex.hi[0] - ex.lo[0], e1 = ex.hi[1] - ex.lo[1];
    auto cellOf = [g](double v, double lo, double extent) {
        if (!(extent > 0.0)) return 0L;
        return std::clamp(long((v - lo) / extent * double(g)), 0L, g - 1);
    };
    for (long i = 0; i < c.n; ++i) {
        if (!c.finite(i)) continue;
        const Vector3d k = at * c.at(i);
        const size_t cell = size_t(cellOf(k[0], ex.lo[0], e0) * g + cellOf(k[1], ex.lo[1], e1));
        if (low[cell] < 0 || k[2] < lowZ[cell]) low[cell] = i, lowZ[cell] = k[2];
        if (high[cell] < 0 || k[2] > highZ[cell]) high[cell] = i, highZ[cell] = k[2];
    }
    std::vector<long> out;
    out.reserve(size_t(2 * g * g + 6));
    for (size_t cell = 0; cell < low.size(); ++cell) {
        if (low[cell] >= 0) out.push_back(low[cell]);
        if (high[cell] >= 0) out.push_back(high[cell]);
    }
    for (int a = 0; a < 3; ++a) {
        if (ex.loAt[a] >= 0) out.push_back(ex.loAt[a]);
        if (ex.hiAt[a] >= 0) out.push_back(ex.hiAt[a]);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// True when the points all lie on one line (or coincide), up to rounding.
bool collinear(const std::vector<Vector3d>& pts)
{
    if (pts.empty()) return true;
    const Vector3d& p0 = pts[0];
    size_t far = 0;
    double farD = 0.0;
    for (size_t i = 1; i < pts.size(); ++i) {
        const double d = (pts[i] - p0).squaredNorm();
        if (d > farD) farD = d, far = i;
    }
    if (!(farD > 0.0)) return true;
    const Vector3d dir = pts[far] - p0;
    double off = 0.0;
    for (const Vector3d& p : pts) off = std::max(off, dir.cross(p - p0).squaredNorm());
    // |dir x (p - p0)|^2 is the squared distance from the line times |dir|^2.
    return off <= 1e-24 * farD * farD;
}

// Volume of the box of pts in frame, every extent counted as at least floorExtent
// (the widening that eval applies afterwards).
double scoredVolume(const std::vector<Vector3d>& pts, const Matrix3d& frame, double floorExtent)
{
    Vector3d lo = Vector3d::Constant(std::numeric_limits<double>::infinity());
    Vector3d hi = -lo;
    const Matrix3d ft = frame.transpose();
    for (const Vector3d& p : pts) {
        const Vector3d k = ft * p;
        lo = lo.cwiseMin(k);
        hi = hi.cwiseMax(k);
    }
    double v = 1.0;
    for (int a = 0; a < 3; ++a) v *= std::max(hi[a] - lo[a], floorExtent);
    return v;
}

// The frame that keeps column `axis` of frame and turns the other two onto the
// minimum-area rectangle of the points projected along it.
Matrix3d bestAboutAxis(const std::vector<Vector3d>& pts, const Matrix3d& frame, int axis)
{
    using minimal_bounding_box::MinimalBoundingBox;
    const Vector3d n = frame.col(axis);
    const Vector3d u = frame.col((axis + 1) % 3), v = frame.col((axis + 2) % 3);
    std::vector<MinimalBoundingBox::Point> flat;
    flat.reserve(pts.size());
    for (const Vector3d& p : pts) flat.push_back({p.dot(u), p.dot(v)});
    const MinimalBoundingBox::Rectangle rect = MinimalBoundingBox::calculate(flat, 0.0);
    if (rect.corners.size() != 4) return frame;
    // Direction of the rectangle's first side; from the second side when the
    // first has no length.
    double dx = rect.corners[1].x - rect.corners[0].x, dy = rect.corners[1].y - rect.corners[0].y;
    if (dx == 0.0 && dy == 0.0) {
        dx = rect.corners[3].y - rect.corners[0].y;
        dy = -(rect.corners[3].x - rect.corners[0].x);
    }
    const double l = std::hypot(dx, dy);
    if (!(l > 0.0) || !std::isfinite(l)) return frame;
    const Vector3d d = ((dx / l) * u + (dy / l) * v).normalized();
    Matrix3d out;
    out.col(0) = d;
    out.col(1) = n.cross(d).normalized();
    out.col(2) = n;
    return out;
}

// Rotation from the optimiser over pts (at least 4 points, not collinear): the
// box frame's axes as columns.
Matrix3d optimiserFrame(const std::vector<Vector3d>& pts)
{
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    std::vector<K::Point_3> cg;
    cg.reserve(pts.size());
    for (const Vector3d& p : pts) cg.emplace_back(p.x(), p.y(), p.z());
    K::Aff_transformation_3 t;  // identity until the optimiser sets it
    CGAL::oriented_bounding_box(cg, t, CGAL::parameters::random_seed(kSeed).use_convex_hull(true));
    // The optimiser maps world points into the box frame: box = M p, so the
    // box axes are the rows of M.
    Matrix3d r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r(i, j) = CGAL::to_double(t.m(j, i));
    return r;
}

Matrix3d properRotation(Matrix3d r)
{
    // Re-orthonormalise (the optimiser's matrix is orthogonal up to rounding)
    // and make it a rotation, not a reflection.
    Eigen::JacobiSVD<Matrix3d> svd(r, Eigen::ComputeFullU | Eigen::ComputeFullV);
    r = svd.matrixU() * svd.matrixV().transpose();
    if (r.determinant() < 0) r.col(2) = -r.col(2);
    if (!r.allFinite()) r.setIdentity();
    return r;
}

}  // namespace

LibMVOBB::LibMVOBB() { resetBox(); }

LibMVOBB::~LibMVOBB() = default;

void LibMVOBB::resetBox()
{
    quat_[0] = quat_[1] = quat_[2] = 0.0;
    quat_[3] = 1.0;
    for (int a = 0; a < 3; ++a) {
        minimum_[a] = std::numeric_limits<double>::max();
        maximum_[a] = std::numeric_limits<double>::min();
    }
}

void LibMVOBB::setPointCloudNumber(int n)
{
    if (n < 0) n = 0;
    if (n == count_) return;
    std::vector<double>().swap(points_);
    count_ = 0;
    if (n == 0) return;
    try {
        points_.assign(size_t(n) * 3, 0.0);
        count_ = n;
    } catch (const std::exception&) {
        std::vector<double>().swap(points_);
        meshkernel::Mesh::eprintf("LibMVOBB: no memory for %d points\n", n);
    }
}

void LibMVOBB::setPointCloudData(int i, float x, float y, float z)
{
    if (i < 0 || i >= count_) return;
    double* p = &points_[size_t(i) * 3];
    p[0] = x;
    p[1] = y;
    p[2] = z;
}

void LibMVOBB::eval(double minExtent, double epsilon, unsigned pointSamples, unsigned gridSize,
                    unsigned diamOptLoops, unsigned gridSearchOptLoops)
{
    (void)epsilon, (void)gridSize, (void)diamOptLoops, (void)gridSearchOptLoops;
    resetBox();
    const Cloud cloud{points_.data(), long(count_)};

    Vector3d mean;
    Matrix3d axes;
    Matrix3d frame = Matrix3d::Identity();
    if (count_ > 0 && principalFrame(cloud, mean, axes)) {
        try {
            const Extremes pex = extremes(cloud, axes);
            const unsigned samples = std::max(pointSamples, kMinSamples);
            std::vector<Vector3d> pts;
            long usable = 0;
            for (long i = 0; i < cloud.n; ++i) usable += cloud.finite(i) ? 1 : 0;
            if (usable > long(samples)) {
                for (long i : gridSample(cloud, axes, pex, samples)) pts.push_back(cloud.at(i));
            } else {
                pts.reserve(size_t(usable));
                for (long i = 0; i < cloud.n; ++i)
                    if (cloud.finite(i)) pts.push_back(cloud.at(i));
            }
            // Centre the sample: the searches below work on directions only.
            for (Vector3d& p : pts) p -= mean;

            frame = properRotation(axes);
            if (!collinear(pts)) {
                if (pts.size() >= 4) frame = properRotation(optimiserFrame(pts));
                // Polish: for a fixed axis the smallest box is the minimum-area
                // rectangle of the projection, so turning about each axis in turn
                // can only shrink the box. The optimiser alone cannot orient flat
                // sets (all their boxes have no volume); the floor on the extents
                // makes it the area that counts for them.
                const double largest = (pex.hi - pex.lo).maxCoeff();
                const double floorExtent = minExtent > 1e-9 * largest ? minExtent : 1e-9 * largest;
                double best = scoredVolume(pts, frame, floorExtent);
                for (int round = 0; round < 4; ++round) {
                    bool improved = false;
                    for (int a = 0; a < 3; ++a) {
                        const Matrix3d cand = properRotation(bestAboutAxis(pts, frame, a));
                        const double v = scoredVolume(pts, cand, floorExtent);
                        if (v < best * (1.0 - 1e-12)) {
                            best = v;
                            frame = cand;
                            improved = true;
                        }
                    }
                    if (!improved) break;
                }
            }
        } catch (const std::exception&) {
            meshkernel::Mesh::eprintf("LibMVOBB: box search failed, using the principal axes\n");
            frame = properRotation(axes);
        }

        const Eigen::Quaterniond q(frame);
        const Eigen::Quaterniond qn = q.normalized();
        quat_[0] = qn.x();
        quat_[1] = qn.y();
        quat_[2] = qn.z();
        quat_[3] = qn.w();

        // The box of every point in the frame of the stored quaternion: it holds
        // the searched box (found on the sample) and every point left out of it.
        const Extremes box = extremes(cloud, getTransformationMatrix());
        for (int a = 0; a < 3; ++a) {
            minimum_[a] = box.lo[a];
            maximum_[a] = box.hi[a];
        }
    }

    // Widen thin axes about their middle.
    for (int a = 0; a < 3; ++a)
        if (maximum_[a] - minimum_[a] < minExtent) {
            const double mid = 0.5 * (minimum_[a] + maximum_[a]);
            minimum_[a] = mid - 0.5 * minExtent;
            maximum_[a] = mid + 0.5 * minExtent;
        }
}

Eigen::Matrix3d LibMVOBB::getTransformationMatrix() const
{
    const double x = quat_[0], y = quat_[1], z = quat_[2], w = quat_[3];
    Matrix3d r;
    r(0, 0) = 1 - 2 * (y * y + z * z);
    r(1, 0) = 2 * (x * y + w * z);
    r(2, 0) = 2 * (x * z - w * y);
    r(0, 1) = 2 * (x * y - w * z);
    r(1, 1) = 1 - 2 * (x * x + z * z);
    r(2, 1) = 2 * (y * z + w * x);
    r(0, 2) = 2 * (x * z + w * y);
    r(1, 2) = 2 * (y * z - w * x);
    r(2, 2) = 1 - 2 * (x * x + y * y);
    return r;
}

void LibMVOBB::getTransformationLimits(Eigen::Vector3d& minimum, Eigen::Vector3d& maximum) const
{
    minimum = Vector3d(minimum_[0], minimum_[1], minimum_[2]);
    maximum = Vector3d(maximum_[0], maximum_[1], maximum_[2]);
}
