// The oriented bounding box adapter: recovering rotated boxes, containment of
// every point, the minimum extent, determinism, and degenerate point sets.
#include <gtest/gtest.h>

#include <omp.h>

#include <Eigen/Geometry>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "LibMVOBB.h"

namespace {

using Eigen::Matrix3d;
using Eigen::Vector3d;
using Eigen::Vector3f;
// Test clouds are kept in single precision, as the adapter receives them.
using Points = std::vector<Vector3f>;

// The arguments every caller in the system passes.
void evalDefault(LibMVOBB& obb) { obb.eval(0.1, 0.001, 500, 5, 0, 5); }

struct ObbResult {
    Matrix3d R;
    Vector3d lo, hi;
};

ObbResult run(const Points& pts, unsigned samples = 500, double minExtent = 0.1)
{
    LibMVOBB obb;
    obb.setPointCloudNumber(int(pts.size()));
    for (size_t i = 0; i < pts.size(); ++i) obb.setPointCloudData(int(i), pts[i].x(), pts[i].y(), pts[i].z());
    obb.eval(minExtent, 0.001, samples, 5, 0, 5);
    ObbResult r;
    r.R = obb.getTransformationMatrix();
    obb.getTransformationLimits(r.lo, r.hi);
    return r;
}

void expectRotation(const Matrix3d& R)
{
    EXPECT_TRUE((R.transpose() * R).isIdentity(1e-9)) << R;
    EXPECT_NEAR(R.determinant(), 1.0, 1e-9);
}

void expectContains(const ObbResult& r, const Points& pts, double tol = 1e-9)
{
    for (const Vector3f& p : pts) {
        if (!p.allFinite()) continue;
        const Vector3d k = r.R.transpose() * p.cast<double>();
        for (int a = 0; a < 3; ++a) {
            ASSERT_GE(k[a], r.lo[a] - tol);
            ASSERT_LE(k[a], r.hi[a] + tol);
        }
    }
}

// Points on the surface and inside of the box of the given full sizes, turned by
// rot and moved by shift, corners included.
Points boxPoints(const Vector3d& size, const Matrix3d& rot, const Vector3d& shift, int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    std::vector<Vector3d> pts;
    for (int c = 0; c < 8; ++c)
        pts.push_back(Vector3d((c & 1) ? 0.5 : -0.5, (c & 2) ? 0.5 : -0.5, (c & 4) ? 0.5 : -0.5));
    for (int i = 0; i < n; ++i) {
        Vector3d p(u(rng), u(rng), u(rng));
        if (i % 2 == 0) p[i % 3] = (i % 4 == 0) ? 0.5 : -0.5;  // half of them on a face
        pts.push_back(p);
    }
    Points out;
    for (const Vector3d& p : pts) out.push_back((rot * p.cwiseProduct(size) + shift).cast<float>());
    return out;
}

Matrix3d rotation(double angle, const Vector3d& axis) { return Eigen::AngleAxisd(angle, axis.normalized()).matrix(); }

// ------------------------------------------------------------------ recovery

TEST(LibMVOBB, RecoversTheBoxOfARotatedBox)
{
    struct Case {
        const char* name;
        Vector3d size;
        Matrix3d rot;
        int points;
    };
    const std::vector<Case> cases = {
        {"axis aligned", Vector3d(4, 2, 1), Matrix3d::Identity(), 2000},
        {"turned about z", Vector3d(4, 2, 1), rotation(0.3, Vector3d(0, 0, 1)), 2000},
        {"general turn", Vector3d(4, 2, 1), rotation(0.9, Vector3d(1, 2, 3)), 2000},
        {"general turn, fewer points than samples", Vector3d(3, 1.5, 0.8), rotation(2.1, Vector3d(-1, 0.5, 2)), 300},
        {"many points", Vector3d(10, 6, 3), rotation(-0.7, Vector3d(2, -1, 1)), 100000},
        {"thin plate", Vector3d(5, 3, 0.2), rotation(1.3, Vector3d(0.3, 1, -0.2)), 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Points pts = boxPoints(c.size, c.rot, Vector3d(12, -3, 7), c.points, 17);
        const ObbResult r = run(pts);
        expectRotation(r.R);
        expectContains(r, pts);
        // Each box axis runs along one axis of the turned box, with its extent.
        std::vector<double> found, expected(c.size.data(), c.size.data() + 3);
        for (int a = 0; a < 3; ++a) {
            const Vector3d axis = r.R.col(a);
            double best = 0.0;
            int match = 0;
            for (int b = 0; b < 3; ++b)
                if (std::fabs(axis.dot(c.rot.col(b))) > best) best = std::fabs(axis.dot(c.rot.col(b))), match = b;
            EXPECT_GT(best, 0.999) << "axis " << a;
            EXPECT_NEAR(r.hi[a] - r.lo[a], c.size[match], 0.01 * c.size[match]) << "axis " << a;
            found.push_back(r.hi[a] - r.lo[a]);
        }
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_NEAR(found[0] * found[1] * found[2], expected[0] * expected[1] * expected[2],
                    0.02 * expected[0] * expected[1] * expected[2]);
        // The box centre maps back onto the shift.
        EXPECT_TRUE((r.R * (0.5 * (r.lo + r.hi)) - Vector3d(12, -3, 7)).norm() < 0.02 * c.size.maxCoeff());
    }
}

TEST(LibMVOBB, EveryPointInsideWhenTheSearchWorksOnASample)
{
    // An irregular cloud: a bent, noisy arch (no box fits it exactly).
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0.0, 0.3);
    Points pts;
    for (int i = 0; i < 30000; ++i) {
        const double t = -1.3 + 2.6 * i / 30000.0;
        pts.push_back(Vector3d(25 * std::sin(t) + noise(rng), 18 * std::cos(t) + noise(rng), 4 * noise(rng))
                          .cast<float>());
    }
    for (unsigned samples : {8u, 50u, 500u, 100000u}) {
        SCOPED_TRACE(samples);
        const ObbResult r = run(pts, samples);
        expectRotation(r.R);
        expectContains(r, pts);
        if (samples < 50) continue;  // too few samples to promise a good box
        // Smaller than the axis-aligned box (the arch lies in x-y, nearly its best
        // frame), or not much larger with a small sample.
        double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
        for (const Vector3f& p : pts)
            for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], double(p[a])), hi[a] = std::max(hi[a], double(p[a]));
        const double aligned = (hi[0] - lo[0]) * (hi[1] - lo[1]) * (hi[2] - lo[2]);
        const Vector3d e = r.hi - r.lo;
        EXPECT_LT(e.prod(), (samples >= 500 ? 1.0 : 1.05) * aligned);
    }
}

// ------------------------------------------------------------------ minimum extent and flat sets

TEST(LibMVOBB, FlatSetsGetTheMinimumExtentAcrossTheirPlane)
{
    // A 4 x 2 rectangle of points, turned in its plane, the plane tilted and moved.
    const Matrix3d tilt = rotation(0.8, Vector3d(1, 1, 0));
    const Matrix3d spin = rotation(0.35, Vector3d(0, 0, 1));
    const Vector3d shift(3, 4, 5);
    Points pts;
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 20; ++j)
            pts.push_back((tilt * (spin * Vector3d(-2 + 0.1 * i, -1 + 0.1 * j, 0)) + shift).cast<float>());
    const Vector3d normal = tilt.col(2);
    for (double minExtent : {0.1, 0.5}) {
        SCOPED_TRACE(minExtent);
        const ObbResult r = run(pts, 500, minExtent);
        expectRotation(r.R);
        expectContains(r, pts, 1e-6);
        int thin = -1;
        for (int a = 0; a < 3; ++a)
            if (std::fabs(r.R.col(a).dot(normal)) > 0.9999) thin = a;
        ASSERT_GE(thin, 0) << "no box axis along the plane normal";
        EXPECT_NEAR(r.hi[thin] - r.lo[thin], minExtent, 1e-12);
        // Centred on the plane.
        const double mid = 0.5 * (r.lo[thin] + r.hi[thin]);
        EXPECT_NEAR(mid * r.R.col(thin).dot(normal), normal.dot(shift), 1e-5);
        // In the plane: the 4 x 2 rectangle, not a larger turned one.
        std::vector<double> flat;
        for (int a = 0; a < 3; ++a)
            if (a != thin) flat.push_back(r.hi[a] - r.lo[a]);
        std::sort(flat.begin(), flat.end());
        EXPECT_NEAR(flat[0], 2.0, 1e-4);
        EXPECT_NEAR(flat[1], 4.0, 1e-4);
    }
}

// ------------------------------------------------------------------ determinism

TEST(LibMVOBB, SameInputSameBoxWhateverTheThreadCount)
{
    const Points pts = boxPoints(Vector3d(7, 3, 2), rotation(0.6, Vector3d(1, -2, 0.5)), Vector3d(1, 2, 3), 50000, 3);
    const ObbResult a = run(pts);
    const ObbResult b = run(pts);
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    const ObbResult c = run(pts);
    omp_set_num_threads(std::max(3, threads));
    const ObbResult d = run(pts);
    omp_set_num_threads(threads);
    for (const ObbResult* o : {&b, &c, &d}) {
        EXPECT_EQ(a.R, o->R);
        EXPECT_EQ(a.lo, o->lo);
        EXPECT_EQ(a.hi, o->hi);
    }
}

// ------------------------------------------------------------------ storage

TEST(LibMVOBB, PointStorageIgnoresBadIndicesAndResetsOnResize)
{
    const Points pts = boxPoints(Vector3d(3, 2, 1), rotation(0.4, Vector3d(0, 1, 1)), Vector3d::Zero(), 200, 9);
    const ObbResult clean = run(pts);

    LibMVOBB obb;
    obb.setPointCloudNumber(int(pts.size()));
    for (size_t i = 0; i < pts.size(); ++i) obb.setPointCloudData(int(i), pts[i].x(), pts[i].y(), pts[i].z());
    obb.setPointCloudData(-1, 100, 100, 100);
    obb.setPointCloudData(int(pts.size()), 100, 100, 100);
    obb.setPointCloudNumber(int(pts.size()));  // same count: the points stay
    evalDefault(obb);
    Vector3d lo, hi;
    obb.getTransformationLimits(lo, hi);
    EXPECT_EQ(obb.getTransformationMatrix(), clean.R);
    EXPECT_EQ(lo, clean.lo);
    EXPECT_EQ(hi, clean.hi);

    // A new count drops the old coordinates: two points at the origin.
    obb.setPointCloudNumber(2);
    evalDefault(obb);
    obb.getTransformationLimits(lo, hi);
    EXPECT_TRUE(lo.isApprox(Vector3d::Constant(-0.05)));
    EXPECT_TRUE(hi.isApprox(Vector3d::Constant(0.05)));

    // A negative count leaves no points; eval then keeps the reset box apart
    // from the widening (its middle sits at half the largest double).
    obb.setPointCloudNumber(-3);
    obb.setPointCloudData(0, 1, 1, 1);
    evalDefault(obb);
    obb.getTransformationLimits(lo, hi);
    EXPECT_EQ(obb.getTransformationMatrix(), Matrix3d::Identity());
    EXPECT_EQ(lo, Vector3d::Constant(0.5 * DBL_MAX));
    EXPECT_EQ(hi, Vector3d::Constant(0.5 * DBL_MAX));
}

TEST(LibMVOBB, FreshAdapterHoldsAnEmptyBox)
{
    LibMVOBB obb;
    Vector3d lo, hi;
    obb.getTransformationLimits(lo, hi);
    EXPECT_EQ(obb.getTransformationMatrix(), Matrix3d::Identity());
    EXPECT_EQ(lo, Vector3d::Constant(DBL_MAX));
    EXPECT_EQ(hi, Vector3d::Constant(DBL_MIN));
}

// ------------------------------------------------------------------ degenerate sets

TEST(LibMVOBB, DegeneratePointSets)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A line whose points are exact in single precision: direction (1, 2, -2) / 3.
    Points line;
    for (int i = 0; i <= 100; ++i) line.push_back(Vector3f(1, 1, 1) + (0.03f * float(i)) * Vector3f(1, 2, -2));
    struct Case {
        const char* name;
        Points pts;
        Vector3d extents;  // sorted ascending
    };
    const std::vector<Case> cases = {
        {"one point", {Vector3f(1, 2, 3)}, Vector3d(0.1, 0.1, 0.1)},
        {"same point repeated", Points(20, Vector3f(-4, 0.5f, 2)), Vector3d(0.1, 0.1, 0.1)},
        {"two points", {Vector3f(0, 0, 0), Vector3f(3, 0, 4)}, Vector3d(0.1, 0.1, 5)},
        {"points on a line", line, Vector3d(0.1, 0.1, 9)},
        {"three points", {Vector3f(0, 0, 0), Vector3f(3, 0, 0), Vector3f(1, 1, 0)}, Vector3d(0.1, 1, 3)},
        {"square corners", {Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 1, 1), Vector3f(0, 1, 1)},
         Vector3d(0.1, 1, 1)},
        {"with a NaN point", {Vector3f(0, 0, 0), Vector3f(nan, 0, 0), Vector3f(3, 0, 4)}, Vector3d(0.1, 0.1, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ObbResult r = run(c.pts);
        expectRotation(r.R);
        expectContains(r, c.pts, 1e-6);
        Vector3d e = r.hi - r.lo;
        std::sort(e.data(), e.data() + 3);
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(e[a], c.extents[a], 1e-5);
    }
}

}  // namespace
