// NURBS surfaces: evaluation, skinning through sections, the tolerance net and
// the two tessellations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include <Eigen/Geometry>

#include "Mesh.h"
#include "nurbs/NurbsSurface.h"

using namespace meshkernel::nurbs;
using Eigen::Vector3d;
using meshkernel::Mesh;

namespace {

NurbsSurface bilinear(double hi = 1.0)
{
    NurbsSurface s;
    EXPECT_TRUE(s.set(1, 1, KnotVector({0, 0, hi, hi}), KnotVector({0, 0, hi, hi}), 2, 2,
                      {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}}));
    return s;
}

// Circle of the radius at height z through n points, interpolated by a cubic.
NurbsCurve circle(double r, double z, int n)
{
    std::vector<Vector3d> pts;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * M_PI * i / n;
        pts.emplace_back(r * std::cos(a), r * std::sin(a), z);
    }
    NurbsCurve c;
    EXPECT_TRUE(interpolate(pts, 3, Parametrization::ChordLength, c));
    return c;
}

// The v of the isocurve nearest to p along u = u0 (golden-section search).
double nearestV(const NurbsSurface& s, double u0, const Vector3d& p)
{
    double a = 0, b = 1;
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int it = 0; it < 200; ++it) {
        const double c = b - g * (b - a), d = a + g * (b - a);
        if ((s.eval(u0, c) - p).norm() < (s.eval(u0, d) - p).norm())
            b = d;
        else
            a = c;
    }
    return (a + b) / 2;
}

// Distance from p to the triangle abc.
double pointTriangleDistance(const Vector3d& p, const Vector3d& a, const Vector3d& b, const Vector3d& c)
{
    const Vector3d ab = b - a, ac = c - a, n = ab.cross(ac);
    if (n.squaredNorm() > 0) {
        const Vector3d q = p - n * (n.dot(p - a) / n.squaredNorm());
        const double d1 = n.dot((b - a).cross(q - a)), d2 = n.dot((c - b).cross(q - b)), d3 = n.dot((a - c).cross(q - c));
        if (d1 >= 0 && d2 >= 0 && d3 >= 0) return (p - q).norm();
    }
    auto seg = [&](const Vector3d& x, const Vector3d& y) {
        const Vector3d d = y - x;
        const double t = d.squaredNorm() > 0 ? std::clamp(d.dot(p - x) / d.squaredNorm(), 0.0, 1.0) : 0.0;
        return (x + t * d - p).norm();
    };
    return std::min({seg(a, b), seg(b, c), seg(c, a)});
}

}  // namespace

TEST(NurbsSurface, EvaluationAndRefusedNets)
{
    const NurbsSurface s = bilinear();
    EXPECT_TRUE(s.eval(0.5, 0.5).isApprox(Vector3d(0.5, 0.5, 0.25)));
    EXPECT_TRUE(s.eval(-3, 7).isApprox(Vector3d(0, 1, 0)));  // clamped
    EXPECT_EQ(s.knotsU().min(), 0.0);
    EXPECT_EQ(s.knotsV().max(), 1.0);

    // A quarter cylinder: rational quadratic arcs along u, straight along v.
    NurbsSurface cyl;
    const double w = std::sqrt(0.5);
    ASSERT_TRUE(cyl.set(2, 1, KnotVector({0, 0, 0, 1, 1, 1}), KnotVector({0, 0, 1, 1}), 3, 2,
                        {{1, 0, 0}, {1, 0, 2}, {1, 1, 0}, {1, 1, 2}, {0, 1, 0}, {0, 1, 2}}, {1, 1, w, w, 1, 1}));
    for (double u = 0; u <= 1.0; u += 0.1)
        for (double v = 0; v <= 1.0; v += 0.25) {
            const Vector3d p = cyl.eval(u, v);
            EXPECT_NEAR(std::hypot(p.x(), p.y()), 1.0, 1e-12);
            EXPECT_NEAR(p.z(), 2 * v, 1e-12);
        }

    NurbsSurface bad;
    EXPECT_FALSE(bad.set(1, 1, KnotVector({0, 0, 1, 1}), KnotVector({0, 0, 1, 1}), 2, 2, {{0, 0, 0}}));
    EXPECT_FALSE(bad.set(1, 1, KnotVector({0, 0, 1, 1}), KnotVector({0, 0, 1, 1}), 2, 2,
                         {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}}, {1, 1, 0, 1}));
    EXPECT_FALSE(bad.isValid());
    EXPECT_TRUE(bad.eval(0.5, 0.5).isZero());
    EXPECT_EQ(bad.vertexNet(0.1).vertices.size(), 0u);
}

TEST(NurbsSurface, SkinningPassesThroughEverySection)
{
    // Sections on different knot vectors (different point counts).
    const std::vector<NurbsCurve> sections = {circle(1, 0, 8), circle(2, 1, 12), circle(1.5, 3, 10)};
    NurbsSurface s;
    ASSERT_TRUE(skin(sections, 3, s));
    EXPECT_EQ(s.degreeV(), 2);  // capped at sections - 1
    EXPECT_EQ(s.countV(), 3);
    // The first and last sections are the isocurves v = 0 and v = 1; the middle
    // one is an isocurve too.
    const double v1 = nearestV(s, 0.3, sections[1].point(0.3));
    for (double u = 0; u <= 1.0; u += 0.05) {
        EXPECT_LT((s.eval(u, 0) - sections[0].point(u)).norm(), 1e-9) << u;
        EXPECT_LT((s.eval(u, 1) - sections[2].point(u)).norm(), 1e-9) << u;
        EXPECT_LT((s.eval(u, v1) - sections[1].point(u)).norm(), 1e-6) << u;
    }
    EXPECT_GT(v1, 0.1);
    EXPECT_LT(v1, 0.9);

    // Degrees that differ, or a single section, are refused.
    std::vector<Vector3d> line = {{0, 0, 5}, {1, 0, 5}, {2, 1, 5}};
    NurbsCurve quad;
    ASSERT_TRUE(interpolate(line, 2, Parametrization::ChordLength, quad));
    EXPECT_FALSE(skin({sections[0], quad}, 3, s));
    EXPECT_FALSE(s.isValid());
    EXPECT_FALSE(skin({sections[0]}, 3, s));
}

TEST(NurbsSurface, NetFollowsTheTolerance)
{
    NurbsSurface s;
    ASSERT_TRUE(skin({circle(1, 0, 8), circle(2, 1, 8), circle(1, 2, 8)}, 2, s));
    const VertexNet coarse = s.vertexNet(0.1);
    const VertexNet fine = s.vertexNet(0.01);
    ASSERT_GE(coarse.sizeU, 2);
    ASSERT_GE(coarse.sizeV, 2);
    EXPECT_GT(fine.sizeU, coarse.sizeU);
    EXPECT_GT(fine.sizeV, coarse.sizeV);
    EXPECT_EQ(fine.vertices.size(), size_t(fine.sizeU) * size_t(fine.sizeV));
    // The net covers the surface: its corner rows are the boundary isocurves.
    EXPECT_TRUE(fine.vertices.front().isApprox(s.eval(0, 0)));
    EXPECT_TRUE(fine.vertices.back().isApprox(s.eval(1, 1)));
    std::unique_ptr<Mesh> mesh(s.getTessellation(0.01));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->faces.size(), 2 * size_t(fine.sizeU - 1) * size_t(fine.sizeV - 1));
    // The seam of the closed sections (u = 0 and u = 1) is welded: one row of
    // vertices fewer.
    EXPECT_EQ(mesh->vertices.size(), size_t(fine.sizeU - 1) * size_t(fine.sizeV))
        << fine.sizeU << " " << fine.sizeV;
    // Surface points stay within about the tolerance of the mesh.
    double worst = 0;
    for (int k = 0; k < 150; ++k) {
        const double u = std::fmod(k * 0.6180339887, 1.0), v = std::fmod(k * 0.7548776662, 1.0);
        const Vector3d p = s.eval(u, v);
        double best = 1e30;
        for (const auto& f : mesh->faces) {
            const auto& A = mesh->vertices[size_t(f[0])];
            const auto& B = mesh->vertices[size_t(f[1])];
            const auto& C = mesh->vertices[size_t(f[2])];
            best = std::min(best, pointTriangleDistance(p, Vector3d(A[0], A[1], A[2]), Vector3d(B[0], B[1], B[2]),
                                                        Vector3d(C[0], C[1], C[2])));
        }
        worst = std::max(worst, best);
    }
    EXPECT_LT(worst, 0.015);
}

TEST(NurbsSurface, ConeApexIsWeldedIntoOneVertex)
{
    // The apex section: the base circle's knots with every control point at the apex.
    const NurbsCurve base = circle(1, 0, 8);
    NurbsCurve top;
    ASSERT_TRUE(top.set(base.degree(), base.knots(),
                         std::vector<Vector3d>(base.controlPoints().size(), Vector3d(0, 0, 2))));
    NurbsSurface s;
    ASSERT_TRUE(skin({base, top}, 1, s));
    const VertexNet net = s.vertexNet(0.05);
    std::unique_ptr<Mesh> mesh(s.getTessellation(0.05));
    ASSERT_TRUE(mesh);
    int apex = 0;
    for (const auto& v : mesh->vertices)
        if (std::abs(v[2] - 2.0f) < 1e-6f) ++apex;
    EXPECT_EQ(apex, 1);
    EXPECT_LT(mesh->vertices.size(), net.vertices.size());
    for (const auto& f : mesh->faces) EXPECT_TRUE(f[0] != f[1] && f[1] != f[2] && f[0] != f[2]);
}

TEST(NurbsSurface, ParameterGridCountsRowsByAccumulation)
{
    struct Case {
        double hi;
        int steps;
        int samples;
    };
    // 0.25 sums exactly to 1; ten steps of 0.03 overshoot 0.3 on the last one.
    for (const Case& c : {Case{1.0, 4, 5}, Case{0.3, 10, 10}}) {
        const NurbsSurface s = bilinear(c.hi);
        std::unique_ptr<Mesh> m(s.getTessellation(c.steps, c.steps));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->vertices.size(), size_t(c.samples * c.samples)) << c.hi;
        EXPECT_EQ(m->faces.size(), size_t(2 * (c.samples - 1) * (c.samples - 1)));
    }
    std::unique_ptr<Mesh> none(bilinear().getTessellation(0, 4));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->vertices.empty());
    Mesh row;
    row.vertices.resize(5);
    appendGridFaces(&row, 1, 5);
    EXPECT_TRUE(row.faces.empty());
}
