// Frame transforms, plane operations and rigid fits.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Frames.h"
#include "TestMeshes.h"

using namespace meshkernel;

namespace {

// Compares component by component, so tol bounds each coordinate and not the distance; a tol of 0
// asks for equal values. EXPECT is used so that a miss on one axis still lets the others be
// reported.
void expectPointNear(const point& a, const point& b, float tol, const char* what = "")
{
    EXPECT_NEAR(a[0], b[0], tol) << what;
    EXPECT_NEAR(a[1], b[1], tol) << what;
    EXPECT_NEAR(a[2], b[2], tol) << what;
}

bool allFinite(const xform& xf)
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(xf[i])) return false;
    return true;
}

// A known rigid motion: rotation about an oblique axis plus a translation.
xform knownMotion()
{
    // The right-hand factor acts first: a point is rotated about the origin, then translated. The
    // fits below have to recover both parts together.
    return xform::translation(1.5, -2.0, 0.75) * xform::rotation(0.4, 0.3, -0.5, 0.8);
}

}  // namespace

TEST(WCStoWCS, MapsFrameOneOntoFrameTwo)
{
    // Both axis pairs are unit and perpendicular, so the map is rigid. Their third axes are (0, 0,
    // 1) and (-1, 0, 0), so o1 + (0, 0, 1) = (1, 2, 4) has to land on (-5, 0.5, 2).
    const point o1(1, 2, 3), x1(0.8f, 0.6f, 0), y1(-0.6f, 0.8f, 0);
    const point o2(-4, 0.5f, 2), x2(0, 0, 1), y2(0, 1, 0);
    bool ok = false;
    const xform xf = WCStoWCS(o1, x1, y1, o2, x2, y2, &ok);
    ASSERT_TRUE(ok);
    expectPointNear(xf * o1, o2, 1e-5f, "origin");
    expectPointNear(xf * (o1 + x1), o2 + x2, 1e-5f, "x axis");
    expectPointNear(xf * (o1 + y1), o2 + y2, 1e-5f, "y axis");
    expectPointNear(xf * (o1 + cross(x1, y1)), o2 + cross(x2, y2), 1e-5f, "third axis");
    // Entries 3, 7, 11 and 15 form the bottom row of the column-major matrix. They are compared
    // exactly because an affine map must hold 0, 0, 0, 1 there, without round-off.
    EXPECT_EQ(xf[3], 0.0);
    EXPECT_EQ(xf[7], 0.0);
    EXPECT_EQ(xf[11], 0.0);
    EXPECT_EQ(xf[15], 1.0);

    // The reverse map is the inverse.
    const xform back = WCStoWCS(o2, x2, y2, o1, x1, y1);
    const xform id = back * xf;
    // A default-constructed xform is the identity, which serves as the expected value here and in
    // the failure checks below.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(id[i], xform()[i], 1e-6) << i;
}

TEST(WCStoWCS, AxesAreUsedAsPassedWithoutNormalising)
{
    const point o(0, 0, 0), x(1, 0, 0), y(0, 1, 0);
    const xform xf = WCStoWCS(o, x, y, o, 2.0f * x, y);
    expectPointNear(xf * point(1, 0, 0), point(2, 0, 0), 1e-6f);
    expectPointNear(xf * point(0, 1, 0), point(0, 1, 0), 1e-6f);
    expectPointNear(xf * point(0, 0, 1), point(0, 0, 2), 1e-6f);  // x cross y doubles too
}

// Mapping out of the first frame needs its inverse, which does not exist when its axes are
// parallel, zero or NaN. The second frame is a valid one in each case, so the failure can only
// come from the first.
TEST(WCStoWCS, DegenerateFirstFrameGivesIdentityAndFailure)
{
    struct Case {
        const char* name;
        point x, y;
    } cases[] = {
        {"parallel axes", point(1, 0, 0), point(2, 0, 0)},
        {"zero x axis", point(0, 0, 0), point(0, 1, 0)},
        {"zero y axis", point(1, 0, 0), point(0, 0, 0)},
        {"nan axis", point(NAN, 0, 0), point(0, 1, 0)},
    };
    for (const Case& c : cases) {
        // Starts as true so that a call which leaves the flag unwritten is caught.
        bool ok = true;
        const xform xf = WCStoWCS(point(1, 1, 1), c.x, c.y, point(0, 0, 0), point(1, 0, 0), point(0, 1, 0), &ok);
        EXPECT_FALSE(ok) << c.name;
        EXPECT_TRUE(allFinite(xf)) << c.name;
        EXPECT_EQ(xf, xform()) << c.name;
    }
}

TEST(PlaneOps, DistanceProjectionMirror)
{
    // p lies 4 - 1 = 3 above the plane z = 1, so its projection has z = 4 - 3 = 1 and its mirror
    // image z = 4 - 2 * 3 = -2. These small integers are exact in float, hence the zero tolerance.
    const point q(0, 0, 1), n(0, 0, 1), p(3, -2, 4);
    EXPECT_FLOAT_EQ(signedDistanceToPlane(q, n, p), 3.0f);
    expectPointNear(projectPointOnPlane(q, n, p), point(3, -2, 1), 0);
    expectPointNear(mirrorPointOnPlane(q, n, p), point(3, -2, -2), 0);
    // The normal is not normalised: with length 2 the projection misses the plane.
    EXPECT_NE(projectPointOnPlane(q, point(0, 0, 2), p)[2], 1.0f);
}

TEST(FitPlane, NoisyPlanePoints)
{
    // Points of a tilted plane, spread more along one in-plane direction, with noise.
    const point c(5, -3, 2);
    point n(1, 2, 2);
    normalize(n);
    // n is (1, 2, 2) / 3, so n x z = (2, -1, 0) / 3 lies in the plane and is nonzero. With v = n x
    // u this gives an orthonormal basis to scatter the points in.
    point u = cross(n, point(0, 0, 1));
    normalize(u);
    const point v = cross(n, u);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> U(-1, 1);
    std::normal_distribution<float> noise(0, 0.01f);
    std::vector<point> pts;
    for (int i = 0; i < 400; ++i) pts.push_back(c + 10.0f * U(rng) * u + 3.0f * U(rng) * v + noise(rng) * n);

    point nrm, a1, a2, cen;
    float radius = 0;
    double residual = -1;
    ASSERT_TRUE(fitPlane(pts, nrm, a1, a2, cen, radius, residual));
    EXPECT_GT(std::fabs(dot(nrm, n)), 0.9995f);
    // The spread is +-10 along u and +-3 along v, so the first in-plane axis must follow u. The
    // absolute value is taken because an axis of greatest spread has no preferred sign.
    EXPECT_GT(std::fabs(dot(a1, u)), 0.99f);
    EXPECT_NEAR(len(nrm), 1.0f, 1e-5f);
    expectPointNear(a2, cross(nrm, a1), 1e-6f, "second axis");
    // The mean of 400 samples spread evenly over +-10 strays by about 10 / sqrt(3) / 20 = 0.29
    // along u, so a tight tolerance would fail on sampling alone.
    expectPointNear(cen, c, 0.5f, "centroid");
    // The residual is the sum of squared distances to the plane, not their mean or root: 400 *
    // 0.01^2 = 0.04, accepted within half of that.
    EXPECT_NEAR(residual, 400 * 0.01 * 0.01, 400 * 0.01 * 0.01 * 0.5);
    float far = 0;
    for (const point& p : pts) far = std::max(far, len(p - cen));
    // The radius is measured from the fitted centroid, not from c, and reaches the farthest point.
    EXPECT_FLOAT_EQ(radius, far);

    // The same points reversed: the first and last swap, so the normal flips.
    std::vector<point> rev(pts.rbegin(), pts.rend());
    point nrm2, b1, b2, cen2;
    float r2;
    double res2;
    ASSERT_TRUE(fitPlane(rev, nrm2, b1, b2, cen2, r2, res2));
    EXPECT_LT(dot(nrm, nrm2), -0.9999f);
}

TEST(FitPlane, ThreePointsAndDegenerateSets)
{
    point nrm, a1, a2, cen;
    float radius = 0;
    double residual = -1;
    const std::vector<point> tri = {point(0, 0, 0), point(2, 0, 0), point(0, 1, 0)};
    ASSERT_TRUE(fitPlane(tri, nrm, a1, a2, cen, radius, residual));
    // (first - c) x (last - c) points along -z, so the normal does too.
    expectPointNear(nrm, point(0, 0, -1), 1e-6f);
    EXPECT_NEAR(residual, 0.0, 1e-9);
    // The centroid is (2/3, 1/3, 0); the farthest corner is (2, 0, 0), at sqrt(17) / 3 = 1.37.
    EXPECT_FLOAT_EQ(radius, len(point(2, 0, 0) - cen));

    // The far collinear set has a mean x of 303.5 / 3, which float cannot hold exactly. Rounding
    // can thus leave the centred points slightly off a line, and the fit still has to refuse them.
    struct Case {
        const char* name;
        std::vector<point> pts;
    } cases[] = {
        {"empty", {}},
        {"two points", {point(0, 0, 0), point(1, 0, 0)}},
        {"all equal", {point(1, 1, 1), point(1, 1, 1), point(1, 1, 1), point(1, 1, 1)}},
        {"collinear", {point(0, 0, 0), point(1, 1, 1), point(2, 2, 2), point(-3, -3, -3)}},
        {"collinear far from origin", {point(100, 50, 7), point(101, 51, 7), point(102.5f, 52.5f, 7)}},
        {"non-finite", {point(0, 0, 0), point(1, 0, 0), point(0, NAN, 0)}},
    };
    for (const Case& c : cases) {
        // The outputs are preset to 9 so that any write made before the failure is noticed shows
        // up in the checks.
        point n0(9, 9, 9), b1(9, 9, 9), b2(9, 9, 9), c0(9, 9, 9);
        float r0 = 9;
        double res0 = 9;
        EXPECT_FALSE(fitPlane(c.pts, n0, b1, b2, c0, r0, res0)) << c.name;
        EXPECT_EQ(n0, point(9, 9, 9)) << c.name;  // nothing written
        EXPECT_EQ(c0, point(9, 9, 9)) << c.name;
        EXPECT_EQ(r0, 9.0f) << c.name;
        EXPECT_EQ(res0, 9.0) << c.name;
    }
}

TEST(FitRigidTransform, RecoversKnownMotionAndNeverReflects)
{
    const xform truth = knownMotion();
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> U(-5, 5);
    std::vector<point> src, dst, mirrored;
    for (int i = 0; i < 50; ++i) {
        const point p(U(rng), U(rng), U(rng));
        src.push_back(p);
        dst.push_back(truth * p);
        // Negating x turns the cloud into its mirror image, which no rotation can reproduce
        // exactly. An unconstrained orthogonal fit would answer with a reflection.
        mirrored.push_back(point(-p[0], p[1], p[2]));
    }
    xform xf;
    ASSERT_TRUE(fitRigidTransform(src, dst, xf));
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(xf[i], truth[i], 1e-4) << i;

    ASSERT_TRUE(fitRigidTransform(src, mirrored, xf));
    // Determinant of the upper-left 3 x 3 block by expansion along its first row: +1 for a
    // rotation, -1 for a reflection.
    const double det = xf(0, 0) * (xf(1, 1) * xf(2, 2) - xf(1, 2) * xf(2, 1)) -
                       xf(0, 1) * (xf(1, 0) * xf(2, 2) - xf(1, 2) * xf(2, 0)) +
                       xf(0, 2) * (xf(1, 0) * xf(2, 1) - xf(1, 1) * xf(2, 0));
    EXPECT_NEAR(det, 1.0, 1e-6);

    // Sampled form: every second vertex of a mesh, same motion.
    Mesh* m = testmesh::sphere(3.0f, 12, 8);
    std::vector<point> target;
    // The target has one entry per mesh vertex even though only some are sampled, since entries
    // are paired by vertex index.
    for (const point& p : m->vertices) target.push_back(truth * p);
    ASSERT_TRUE(fitRigidTransformSampled(m, target, xf, 2));
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(xf[i], truth[i], 1e-4) << i;
    // A step beyond count / 3 is limited to it: still three spread points.
    ASSERT_TRUE(fitRigidTransformSampled(m, target, xf, 100000));
    // The tolerance is ten times wider than above because so few points average out less of the
    // float rounding.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(xf[i], truth[i], 1e-3) << i;
    delete m;
}

TEST(FitRigidTransform, DegenerateInputsFail)
{
    const std::vector<point> line = {point(0, 0, 0), point(1, 0, 0), point(2, 0, 0), point(5, 0, 0)};
    const std::vector<point> tri = {point(0, 0, 0), point(1, 0, 0), point(0, 1, 0)};
    struct Case {
        const char* name;
        std::vector<point> a, b;
    } cases[] = {
        {"size mismatch", tri, line},
        {"two points", {point(0, 0, 0), point(1, 0, 0)}, {point(0, 0, 0), point(0, 1, 0)}},
        {"collinear", line, line},
        {"non-finite", tri, {point(0, 0, 0), point(NAN, 0, 0), point(0, 1, 0)}},
    };
    // The marker differs from the identity, so the two failure rules can be told apart:
    // fitRigidTransform leaves its output alone, while fitRigidTransformSampled resets it to the
    // identity.
    const xform marker = xform::translation(7, 7, 7);
    for (const Case& c : cases) {
        xform xf = marker;
        EXPECT_FALSE(fitRigidTransform(c.a, c.b, xf)) << c.name;
        EXPECT_EQ(xf, marker) << c.name;  // untouched
    }

    // Three ways for the sampled form to fail: a step of 0, a target of 4 points for 3 vertices,
    // and matching sizes with all points on one line.
    Mesh m;
    m.vertices = tri;
    xform xf = marker;
    EXPECT_FALSE(fitRigidTransformSampled(&m, tri, xf, 0));
    EXPECT_EQ(xf, xform());
    xf = marker;
    EXPECT_FALSE(fitRigidTransformSampled(&m, line, xf, 1));
    EXPECT_EQ(xf, xform());
    m.vertices = line;
    xf = marker;
    EXPECT_FALSE(fitRigidTransformSampled(&m, line, xf, 1));
    EXPECT_EQ(xf, xform());
}

TEST(FrameFits, FrameToFrameAndInterpolation)
{
    const xform truth = knownMotion();
    const point o1(1, 2, 3), a(1, 0, 0), b(0, 1, 0), c(0, 0, 1);
    // Axes are directions and must not pick up the translation, so the image of the origin is
    // subtracted.
    auto rotOnly = [&](const point& v) { return truth * v - truth * point(0, 0, 0); };
    const xform xf = fitFrameToFrame(o1, a, b, c, truth * o1, rotOnly(a), rotOnly(b), rotOnly(c));
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(xf[i], truth[i], 1e-5) << i;

    const xform zero = interpolateXform(truth, 0.0);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(zero[i], xform()[i], 1e-9) << i;
    const xform full = interpolateXform(truth, 1.0);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(full[i], truth[i], 1e-6) << i;
    // Half of a 0.4 rad rotation is 0.2 rad about the same axis.
    const xform half = interpolateXform(xform::rotation(0.4, 0.3, -0.5, 0.8), 0.5);
    const xform want = xform::rotation(0.2, 0.3, -0.5, 0.8);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(half[i], want[i], 1e-6) << i;
    // 300 degrees about z: the shorter arc is -60 degrees, half of it -30.
    const xform big = interpolateXform(xform::rotation(300.0 * M_PI / 180.0, 0, 0, 1), 0.5);
    const xform small = xform::rotation(-30.0 * M_PI / 180.0, 0, 0, 1);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(big[i], small[i], 1e-6) << i;
}

TEST(ExtractSelectedPart, MovesSelectedFacesAndKeepsRenumbering)
{
    // 2 x 2 grid: select the left column of vertices and the middle column.
    Mesh* m = testmesh::grid(2);
    // Normals are computed first so that the part has some to take along; the second mesh below
    // skips this and its part has none.
    m->need_normals();
    m->selectionVertices.assign(m->vertices.size(), false);
    // Vertex (i, j) has index j * 3 + i, so this selects 0, 1, 3, 4, 6 and 7. Only the two cells
    // between the columns have all corners selected, which makes 2 * 2 = 4 of the 8 faces.
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 1; ++i) m->selectionVertices[size_t(j * 3 + i)] = true;
    // Taken before the call, because extraction removes the moved faces from the source mesh.
    const size_t nf = m->faces.size();
    Mesh* part = extractSelectedPart(m);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->vertices.size(), 6u);
    EXPECT_EQ(part->normals.size(), 6u);
    EXPECT_EQ(part->faces.size(), 4u);
    EXPECT_EQ(m->faces.size(), nf - 4);
    for (const Mesh::Face& f : part->faces)
        for (int k = 0; k < 3; ++k) {
            // Face indices must refer to the part's own 6 vertices. ASSERT stops the test before a
            // bad index is used for the lookup below.
            ASSERT_GE(f[k], 0);
            ASSERT_LT(f[k], 6);
            EXPECT_LE(part->vertices[size_t(f[k])][0], 1.0f);
        }
    // The left column is used by no remaining face and is gone from the source.
    for (const point& p : m->vertices) EXPECT_GE(p[0], 1.0f);
    delete part;
    delete m;

    // A selection table shorter than the vertex list and a face with a bad index.
    Mesh* g = testmesh::grid(1);
    g->faces.push_back(Mesh::Face(0, 1, 99));
    // The table covers 2 of the 4 vertices and the rest count as unselected. No face then has
    // three selected corners, so the part gets two vertices and no faces.
    g->selectionVertices = {true, true};
    Mesh* none = extractSelectedPart(g);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->vertices.size(), 2u);
    EXPECT_TRUE(none->faces.empty());
    EXPECT_TRUE(none->normals.empty());
    delete none;
    delete g;
    // Null comes back only for a null mesh here; a selection that catches no face still gives a
    // mesh the caller has to delete.
    EXPECT_EQ(extractSelectedPart(nullptr), nullptr);
}
