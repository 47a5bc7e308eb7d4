// Alignment driver, symmetry-plane refinement and curve registration.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "IcpTestKit.h"
#include "specialtools.h"
#include "TestMeshes.h"

using namespace meshkernel;

namespace {

// Bumpy ellipsoid symmetric about the plane x = 0 (the sphere's vertex set is
// symmetric there and the bumps depend on x only through x^2).
Mesh* symmetricBlob()
{
    Mesh* m = testmesh::sphere(10.0f, 48, 24);
    for (point& v : m->vertices) {
        const point d = v / len(v);
        const float bump = 1.0f + 0.15f * std::sin(3.0f * d[1] + 0.5f) * std::cos(2.0f * d[2]) + 0.1f * d[0] * d[0];
        v = point(1.2f * d[0], 1.6f * d[1], 0.9f * d[2]) * (10.0f * bump);
    }
    m->need_normals();
    return m;
}

using icptest::movedCopy;
using icptest::placementError;

}  // namespace

TEST(IcpAlignMeshes, RegistersAndReports)
{
    testmesh::CapturePrints cap;
    std::unique_ptr<Mesh> m1(symmetricBlob());
    const xform motion = xform::translation(0.5, 0.2, -0.3) * xform::rotation(0.05, 0.3, 1.0, 0.2);
    std::unique_ptr<Mesh> m2(movedCopy(m1.get(), motion));
    const xform xf1;
    xform xf2;
    float d = -5.0f;
    ASSERT_TRUE(icpAlignMeshes(m1.get(), m2.get(), &xf1, &xf2, &d, false, false, 0, true));
    EXPECT_GE(d, 0.0f);
    EXPECT_LT(d, 0.01f);
    EXPECT_LT(placementError(m1.get(), m2.get(), xf2), 0.02f);
    EXPECT_NE(cap.err().find("ICP succeeded - distance = "), std::string::npos);
}

TEST(IcpAlignMeshes, FailuresLeaveTransformAndDistanceUntouched)
{
    testmesh::CapturePrints cap;
    std::unique_ptr<Mesh> m1(symmetricBlob());
    std::unique_ptr<Mesh> m2(movedCopy(m1.get(), xform()));
    const xform xf1;
    const xform start = xform::translation(200, 0, 0);

    // Overlap check with the meshes far apart: refused before any registration.
    xform xf2 = start;
    float d = -5.0f;
    EXPECT_FALSE(icpAlignMeshes(m1.get(), m2.get(), &xf1, &xf2, &d, false, false, 0, true));
    EXPECT_NE(cap.err().find("Insufficient overlap\n"), std::string::npos);
    EXPECT_EQ(xf2, start);
    EXPECT_EQ(d, -5.0f);

    // Without the check the registration itself fails.
    EXPECT_FALSE(icpAlignMeshes(m1.get(), m2.get(), &xf1, &xf2, &d, false, false, 0, false));
    EXPECT_NE(cap.err().find("ICP failed\n"), std::string::npos);
    EXPECT_EQ(xf2, start);
    EXPECT_EQ(d, -5.0f);

    EXPECT_FALSE(icpAlignMeshes(nullptr, m2.get(), &xf1, &xf2, &d, false, false, 0, false));
    EXPECT_FALSE(icpAlignMeshes(m1.get(), m2.get(), &xf1, nullptr, &d, false, false, 0, false));
}

TEST(RefineSymmetryPlane, RecoversPlaneAndFollowsNormalSign)
{
    std::unique_ptr<Mesh> m(symmetricBlob());
    // An approximate plane: tilted by a few degrees and shifted.
    point n0(1.0f, 0.05f, -0.04f);
    normalize(n0);
    for (float sign : {1.0f, -1.0f}) {
        point c, n, a1, a2;
        float r = 0;
        double res = -1;
        ASSERT_TRUE(refineSymmetryPlane(m.get(), &c, &n, &a1, &a2, &r, point(0.3f, 0, 0), sign * n0, &res));
        EXPECT_GT(sign * n[0], 0.999f) << sign;  // the true plane x = 0, oriented like the input
        EXPECT_NEAR(c[0], 0.0f, 0.05f);
        EXPECT_NEAR(dot(a1, n), 0.0f, 1e-5f);
        EXPECT_GT(r, 1.0f);
        EXPECT_GE(res, 0.0);
    }
}

TEST(RefineSymmetryPlane, SmallAndBadInputsTerminate)
{
    // Ten vertices: the sampling step would be 0; the call must end.
    Mesh small;
    for (int i = 0; i < 10; ++i)
        small.vertices.push_back(point(float(i % 3) - 1.0f, float(i / 3) * 0.7f, 0.1f * float(i % 2)));
    small.normals.assign(small.vertices.size(), point(0, 0, 1));
    point c(9, 9, 9), n(9, 9, 9), a1, a2;
    float r = 9;
    double res = 9;
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = refineSymmetryPlane(&small, &c, &n, &a1, &a2, &r, point(0, 0, 0), point(1, 0, 0), &res);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
    if (!ok) {
        EXPECT_EQ(n, point(9, 9, 9));  // nothing written on failure
        EXPECT_EQ(r, 9.0f);
    } else {
        EXPECT_TRUE(std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2]));
    }

    Mesh empty;
    EXPECT_FALSE(refineSymmetryPlane(&empty, &c, &n, &a1, &a2, &r, point(0, 0, 0), point(1, 0, 0), &res));
    std::unique_ptr<Mesh> m(symmetricBlob());
    EXPECT_FALSE(refineSymmetryPlane(m.get(), nullptr, &n, &a1, &a2, &r, point(0, 0, 0), point(1, 0, 0), &res));
}

TEST(RegisterCurves, IdenticalCurvesAndEmptyInput)
{
    // A helix-like space curve, dense enough for point-cloud normals.
    std::vector<point> c1;
    for (int i = 0; i < 400; ++i) {
        const float t = 0.03f * float(i);
        c1.push_back(point(10.0f * std::cos(t), 8.0f * std::sin(t), 0.5f * t + std::sin(3.0f * t)));
    }
    std::vector<point> c2 = c1;
    const float d = registerCurves(c1, c2);
    ASSERT_GE(d, 0.0f);
    EXPECT_LT(d, 1e-4f);
    for (size_t i = 0; i < c1.size(); ++i) EXPECT_LT(len(c2[i] - c1[i]), 1e-4f) << i;

    // A copy grown by 3% about its centroid and shifted: moved back onto curve 1.
    point ctr(0, 0, 0);
    for (const point& p : c1) ctr += p;
    ctr /= float(c1.size());
    std::vector<point> grown;
    for (const point& p : c1) grown.push_back(ctr + 1.03f * (p - ctr) + point(0.2f, 0.1f, 0.0f));
    ASSERT_GE(registerCurves(c1, grown), 0.0f);
    for (size_t i = 0; i < c1.size(); ++i) EXPECT_LT(len(grown[i] - c1[i]), 1e-3f) << i;

    std::vector<point> empty;
    std::vector<point> c3 = c1;
    EXPECT_LT(registerCurves(empty, c3), 0.0f);
    EXPECT_EQ(c3, c1);
}
