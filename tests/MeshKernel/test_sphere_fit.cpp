// Sphere fits: the algebraic fit and the moment-based iteration on exact and
// noisy samples, the start rule of the iteration, the sphere through four points
// and the cofactor determinant, and the value semantics of the fit handle.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "SphereFit.h"

using meshkernel::BestFitSphere;
using meshkernel::point;

namespace {

// n x n evenly spread directions (latitude-longitude grid without the poles'
// duplicates) on the sphere (centre, r), each moved radially by up to `noise`.
std::vector<point> spherePoints(const point& centre, float r, int n, float noise, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> jitter(-noise, noise);
    std::vector<point> pts;
    for (int i = 0; i < n; ++i) {
        const float theta = 3.14159265f * (float(i) + 0.5f) / float(n);
        for (int j = 0; j < 2 * n; ++j) {
            const float phi = 3.14159265f * float(j) / float(n);
            const float rr = r + (noise > 0 ? jitter(rng) : 0.0f);
            pts.push_back(centre + point(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                                         std::cos(theta)) *
                                       rr);
        }
    }
    return pts;
}

void expectPointNear(const point& got, const point& want, float tol)
{
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << "component " << i;
}

}  // namespace

TEST(SphereFit, LeastSquaresAndIterationRecoverKnownSpheres)
{
    struct Case {
        const char* name;
        float noise;
        float tol;
    };
    const point centre(1, 2, 3);
    for (const Case& c : {Case{"exact samples", 0.0f, 1e-3f}, Case{"noisy samples", 0.05f, 0.05f}}) {
        SCOPED_TRACE(c.name);
        const std::vector<point> pts = spherePoints(centre, 5.0f, 24, c.noise, 11);
        point ls;
        float lr = 0;
        meshkernel::fitSphereLeastSquares(pts, ls, lr);
        expectPointNear(ls, centre, c.tol);
        EXPECT_NEAR(lr, 5.0f, c.tol);
        // Enough points (iterations) for the pushed start to come back.
        BestFitSphere fit(pts);
        expectPointNear(fit.getCenter(), centre, c.tol);
        EXPECT_NEAR(fit.getRadius(), 5.0, c.tol);
    }
}

TEST(SphereFit, SixAxisPointsAndDegenerateInputs)
{
    const std::vector<point> axes = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    point c;
    float r = 0;
    meshkernel::fitSphereLeastSquares(axes, c, r);
    expectPointNear(c, point(0, 0, 0), 1e-6f);
    EXPECT_NEAR(r, 1.0f, 1e-6f);
    BestFitSphere fit(axes);  // no axis wins: the start stays at the centroid
    expectPointNear(fit.getCenter(), point(0, 0, 0), 1e-12f);
    EXPECT_NEAR(fit.getRadius(), 1.0, 1e-12);

    meshkernel::fitSphereLeastSquares({}, c, r);
    expectPointNear(c, point(0, 0, 0), 0);
    EXPECT_EQ(r, 0.0f);
    BestFitSphere none({});
    EXPECT_TRUE(std::isnan(none.getRadius()));
    EXPECT_TRUE(std::isnan(none.getCenter()[0]));
    BestFitSphere single({point(2, 3, 4)});  // one iteration on a singular system
    EXPECT_TRUE(std::isfinite(single.getRadius()));
}

TEST(SphereFit, StartMovesOnlyAlongTheStrictlyLargestSignedOffset)
{
    // A cap of a sphere centred far along +z of the cap's centroid: the algebraic
    // centre lies above, so the start is pushed by +100 along z, and with few
    // points the damped iteration cannot get back to the true centre (r = 5).
    std::vector<point> cap;
    for (const point& p : spherePoints(point(0, 0, 0), 5.0f, 12, 0, 1))
        if (p[2] < -4.0f) cap.push_back(p);
    ASSERT_GE(cap.size(), 4u);
    point ls;
    float lr = 0;
    meshkernel::fitSphereLeastSquares(cap, ls, lr);
    float cz = 0;
    for (const point& p : cap) cz += p[2] / float(cap.size());
    ASSERT_GT(ls[2] - cz, 1.0f);  // the algebraic centre lies above the cap
    BestFitSphere fit(cap);
    EXPECT_GT(fit.getCenter()[2], 20.0f) << "started 100 above and damped";


    // The mirrored cap: the algebraic centre lies far below (a large negative
    // offset along z). Compared by sign, z never wins, so the start is not pushed
    // along z and the fit comes out near the true centre's height.
    std::vector<point> top;
    for (const point& p : spherePoints(point(0, 0, 0), 5.0f, 12, 0, 1))
        if (p[2] > 4.0f) top.push_back(p);
    BestFitSphere topFit(top);
    EXPECT_LT(std::fabs(topFit.getCenter()[2]), 20.0f);
}

TEST(SphereFit, FourPointsAndCofactorDeterminant)
{
    point c(9, 9, 9);
    float r = 7;
    EXPECT_TRUE(meshkernel::sphereThroughFourPoints({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, c, r));
    expectPointNear(c, point(0, 0, 0), 1e-7f);
    EXPECT_FLOAT_EQ(r, 1.0f);

    // Regular tetrahedron inscribed in the sphere (2, -1, 3), radius sqrt(3).
    const point o(2, -1, 3);
    EXPECT_TRUE(meshkernel::sphereThroughFourPoints(
        {o + point(1, 1, 1), o + point(1, -1, -1), o + point(-1, 1, -1), o + point(-1, -1, 1)}, c, r));
    expectPointNear(c, o, 1e-5f);
    EXPECT_NEAR(r, std::sqrt(3.0f), 1e-5f);

    // Declined inputs leave the outputs alone.
    for (const std::vector<point>& bad :
         {std::vector<point>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, std::vector<point>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
          std::vector<point>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}}}) {
        c = point(9, 9, 9);
        r = 7;
        EXPECT_FALSE(meshkernel::sphereThroughFourPoints(bad, c, r)) << bad.size() << " points";
        EXPECT_EQ(c, point(9, 9, 9));
        EXPECT_EQ(r, 7.0f);
    }

    double id[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double* rows[3] = {id[0], id[1], id[2]};
    EXPECT_EQ(meshkernel::determinantByCofactors(rows, 3), 1.0);
    EXPECT_EQ(meshkernel::determinantByCofactors(rows, 0), 0.0);
    double m[4][4] = {{2, -1, 0, 3}, {1, 0, 4, -2}, {0, 5, 1, 1}, {3, 2, -1, 0}};
    double* r4[4] = {m[0], m[1], m[2], m[3]};
    EXPECT_DOUBLE_EQ(meshkernel::determinantByCofactors(r4, 4), 264.0);
}

TEST(SphereFit, HandleCopiesCarryStateAndMovesTransferIt)
{
    const std::vector<point> pts = spherePoints(point(1, 2, 3), 5.0f, 10, 0.01f, 3);
    BestFitSphere reference(pts);
    const double radius = reference.getRadius();
    const point centre = reference.getCenter();

    BestFitSphere* source = new BestFitSphere(pts);
    BestFitSphere copy(*source);
    delete source;
    EXPECT_EQ(copy.getRadius(), radius);
    EXPECT_EQ(copy.getCenter(), centre);

    BestFitSphere computed(pts);
    computed.getRadius();
    BestFitSphere assigned({point(0, 0, 0)});
    assigned = computed;
    assigned = assigned;
    EXPECT_EQ(assigned.getCenter(), centre);

    BestFitSphere moved(std::move(assigned));
    EXPECT_EQ(moved.getRadius(), radius);
    assigned = std::move(moved);  // a moved-from handle may be assigned to
    EXPECT_EQ(assigned.getRadius(), radius);
}
