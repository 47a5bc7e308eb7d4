/*
 * GoogleTest checks of the NURBS module against results known independently: partition of unity,
 * finite differences, the Bernstein formula and the geometry of a circle. They run from knot spans
 * and basis functions, through curves set from explicit knots, control points and weights, to
 * curves fitted by interpolate and then sampled. The tests share no state, so they can run alone
 * or in any order; the two helpers just build a unit quarter circle and seeded random points.
 * Comparisons use == where clamped ends or binary fractions should come out exact, and a tolerance
 * where rounding or discretisation enters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <Eigen/Geometry>

#include "nurbs/NurbsCurve.h"

using namespace meshkernel::nurbs;
using Eigen::Vector3d;

namespace {

// Unit quarter circle from (1,0,0) to (0,1,0) as a rational quadratic.
NurbsCurve quarterCircle()
{
    // The middle weight is the cosine of half the 90 degree arc, which is what makes the quadratic
    // a true circle. At u = 0.5, x and y are both (0.25 + 0.3536) / 0.8536 = 0.7071. EXPECT is
    // used because ASSERT macros return without a value and so do not compile in a function that
    // returns a curve.
    NurbsCurve c;
    EXPECT_TRUE(c.set(2, KnotVector({0, 0, 0, 1, 1, 1}), {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, std::sqrt(0.5), 1}));
    return c;
}

std::vector<Vector3d> randomPoints(int n, unsigned seed)
{
    // A fixed seed repeats the same points on each run of a build, so a failing case can be
    // reproduced.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-5, 5);
    std::vector<Vector3d> p;
    for (int i = 0; i < n; ++i) p.emplace_back(d(rng), d(rng), d(rng));
    return p;
}

}  // namespace

TEST(NurbsBasis, PartitionOfUnityAndDerivativesMatchDifferences)
{
    const std::vector<std::pair<int, std::vector<double>>> cases = {
        {1, {0, 0, 0.3, 0.7, 1, 1}},
        {2, {0, 0, 0, 0.2, 0.2, 0.5, 1, 1, 1}},  // a double interior knot
        {3, {0, 0, 0, 0, 0.1, 0.45, 0.8, 1, 1, 1, 1}},
        {4, {-2, -2, -2, -2, -2, 0, 3, 3, 3, 3, 3}},
        {3, {0, 1, 2, 3, 4, 5, 6, 7, 8}},  // unclamped
    };
    for (const auto& [p, k] : cases) {
        SCOPED_TRACE(p);
        const KnotVector U(k);
        // Knot count = control points + degree + 1, so the 9 knots of the degree 2 case serve 6
        // control points.
        const int n = U.size() - p - 1;
        ASSERT_TRUE(U.validFor(p, n));
        // The curve domain runs from U[p] to U[n], not over the whole vector: the unclamped case
        // has p = 3 and n = 5, so its domain is [3, 5].
        const double a = U[p], b = U[n];
        for (int s = 0; s <= 40; ++s) {
            const double u = a + (b - a) * s / 40.0;
            const int span = findSpan(U, p, n, u);
            ASSERT_GE(span, p);
            ASSERT_LE(span, n - 1);
            // Spans are half-open, so a parameter on a knot belongs to the span that starts there.
            // The end of the domain is the exception: s = 40 gives u == b, which has no span to
            // its right and must fall in the last non-empty one.
            EXPECT_TRUE(U[span] <= u && (u < U[span + 1] || (u == b && U[span + 1] == b)));
            std::vector<double> N(size_t(p + 1));
            basisFunctions(U, span, p, u, N.data());
            double sum = 0;
            for (double v : N) {
                // Basis functions are non-negative in exact arithmetic; the small negative bound
                // leaves room for rounding.
                EXPECT_GE(v, -1e-15);
                sum += v;
            }
            EXPECT_NEAR(sum, 1.0, 1e-13);

            std::vector<double> ders;
            // ders is a flat table with one row per derivative order and p + 1 columns, row 0
            // being the function values. Asking for order p + 1 adds a row past the degree; for p
            // = 2 that row starts at index 9.
            basisDerivatives(U, span, p, u, p + 1, ders);
            for (int j = 0; j <= p; ++j) EXPECT_NEAR(ders[size_t(j)], N[size_t(j)], 1e-14);
            // Derivative rows sum to zero; the order above the degree vanishes.
            for (int d = 1; d <= p + 1; ++d) {
                double ds = 0;
                for (int j = 0; j <= p; ++j) ds += ders[size_t(d * (p + 1) + j)];
                // Derivative entries grow with powers of 1 / knot gap before they cancel, hence a
                // looser bound than for the sum of the values.
                EXPECT_NEAR(ds, 0.0, 1e-9);
            }
            for (int j = 0; j <= p; ++j) EXPECT_EQ(ders[size_t((p + 1) * (p + 1) + j)], 0.0);

            // First derivative by central differences inside the same span.
            const double h = 1e-6;
            // Samples on a knot, or within h of one, are skipped, because the two-sided difference
            // needs both neighbours in the span whose functions are being compared.
            if (u - h > U[span] && u + h < U[span + 1]) {
                std::vector<double> Np(size_t(p + 1)), Nm(size_t(p + 1));
                basisFunctions(U, span, p, u + h, Np.data());
                basisFunctions(U, span, p, u - h, Nm.data());
                for (int j = 0; j <= p; ++j)
                    EXPECT_NEAR(ders[size_t(p + 1 + j)], (Np[size_t(j)] - Nm[size_t(j)]) / (2 * h), 1e-5);
            }
        }
    }
}

TEST(NurbsBasis, FindSpanAtEndsAndRepeatedKnots)
{
    // Parameters outside the domain are clamped to the first or last non-empty span, here 2 for
    // [0, 0.5) and 4 for [0.5, 1].
    const KnotVector U({0, 0, 0, 0.5, 0.5, 1, 1, 1});  // degree 2, 5 control points
    EXPECT_EQ(findSpan(U, 2, 5, 0.0), 2);
    EXPECT_EQ(findSpan(U, 2, 5, -3.0), 2);
    EXPECT_EQ(findSpan(U, 2, 5, 0.25), 2);
    EXPECT_EQ(findSpan(U, 2, 5, 0.5), 4);  // the empty span [0.5, 0.5) is never returned
    EXPECT_EQ(findSpan(U, 2, 5, 1.0), 4);
    EXPECT_EQ(findSpan(U, 2, 5, 7.0), 4);
}

TEST(NurbsBasis, KnotBuilders)
{
    // Six control points of degree 3 need 10 knots: four at each end and two evenly spaced inside.
    // Three control points cannot carry degree 3, so the builder returns an empty vector.
    const KnotVector u = KnotVector::clampedUniform(3, 6);
    EXPECT_EQ(u.values(), (std::vector<double>{0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1}));
    EXPECT_TRUE(KnotVector::clampedUniform(3, 3).empty());

    // Each interior knot is the mean of degree consecutive interior parameters: (0.1 + 0.4) / 2 =
    // 0.25 and (0.4 + 0.6) / 2 = 0.5. Two parameters are too few for degree 2.
    const KnotVector a = KnotVector::averaged({0, 0.1, 0.4, 0.6, 1}, 2);
    ASSERT_EQ(a.size(), 8);
    EXPECT_NEAR(a[3], 0.25, 1e-15);
    EXPECT_NEAR(a[4], 0.5, 1e-15);
    EXPECT_TRUE(a.validFor(2, 5));
    EXPECT_TRUE(KnotVector::averaged({0, 1}, 2).empty());
}

TEST(NurbsCurve, RejectsInconsistentDefinitions)
{
    const std::vector<Vector3d> P = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        int degree;
        std::vector<double> knots;
        std::vector<Vector3d> ctrl;
        std::vector<double> weights;
    };
    // Apart from the "too few knots" row, the knot count equals points + degree + 1, so a simple
    // count check cannot hide the defect a row is meant to show.
    const std::vector<Case> cases = {
        {"degree 0", 0, {0, 0.3, 0.6, 0.8, 1}, P, {}},
        {"too few knots", 3, {0, 0, 0, 1, 1, 1, 1}, P, {}},
        {"decreasing knots", 2, {0, 0, 0, 0.7, 0.3, 1, 1}, P, {}},
        {"NaN knot", 2, {0, 0, 0, nan, 1, 1, 1}, P, {}},
        {"knot repeated beyond degree + 1", 1, {0, 0, 0.5, 0.5, 0.5, 1}, P, {}},
        {"empty domain", 1, {0, 0, 0, 0, 0, 0}, P, {}},
        {"too few control points", 3, {0, 0, 0, 0, 1, 1, 1}, {P[0], P[1], P[2]}, {}},
        {"weight count", 3, {0, 0, 0, 0, 1, 1, 1, 1}, P, {1, 1, 1}},
        {"zero weight", 3, {0, 0, 0, 0, 1, 1, 1, 1}, P, {1, 0, 1, 1}},
        {"NaN weight", 3, {0, 0, 0, 0, 1, 1, 1, 1}, P, {1, nan, 1, 1}},
        {"infinite control point", 3, {0, 0, 0, 0, 1, 1, 1, 1}, {P[0], P[1], {1, HUGE_VAL, 0}, P[3]}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NurbsCurve curve;
        // The curve starts out valid so that the test proves a failed set discards the old
        // definition. Had the old line survived, point(0.5) would be (0.5, 0, 0) instead of zero.
        ASSERT_TRUE(curve.set(1, KnotVector({0, 0, 1, 1}), {P[0], P[1]}));
        EXPECT_FALSE(curve.set(c.degree, KnotVector(c.knots), c.ctrl, c.weights));
        EXPECT_FALSE(curve.isValid());
        EXPECT_EQ(curve.point(0.5), Vector3d::Zero());
        EXPECT_TRUE(curve.sampleByParameter(5).empty());
    }
}

TEST(NurbsCurve, QuarterCircleIsExact)
{
    const NurbsCurve c = quarterCircle();
    ASSERT_TRUE(c.isValid());
    for (int i = 0; i <= 50; ++i) {
        const double u = i / 50.0;
        const Vector3d p = c.point(u);
        EXPECT_NEAR(p.norm(), 1.0, 1e-14);
        EXPECT_NEAR(c.curvatureRadius(u), 1.0, 1e-12);
        const auto d = c.derivatives(u, 1);
        EXPECT_NEAR(d[1].dot(p), 0.0, 1e-12);  // tangent perpendicular to the radius
        EXPECT_GT(p.cross(d[1]).z(), 0.0);  // counter-clockwise travel
    }
    EXPECT_NEAR(c.point(0.5).x(), std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(c.length(), M_PI / 2, 1e-9);
    // Parameters outside the domain give the end points.
    EXPECT_EQ(c.point(-1), Vector3d(1, 0, 0));
    EXPECT_EQ(c.point(2), Vector3d(0, 1, 0));
}

TEST(NurbsCurve, DerivativesMatchFiniteDifferences)
{
    // A rational cubic with an interior knot, and a polynomial quintic.
    NurbsCurve rational, poly;
    // The interior knot at 0.4 is where the third derivative of a cubic may jump. The samples 0.39
    // and 0.41 test both sides of it, and h is far too small to step across.
    ASSERT_TRUE(rational.set(3, KnotVector({0, 0, 0, 0, 0.4, 1, 1, 1, 1}),
                             {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 1, 2}, {4, 0, 0}}, {1, 0.5, 2, 0.8, 1}));
    ASSERT_TRUE(poly.set(5, KnotVector::clampedUniform(5, 8), randomPoints(8, 7)));
    for (const NurbsCurve* c : {&rational, &poly}) {
        for (double u : {0.05, 0.2, 0.39, 0.41, 0.6, 0.93}) {
            SCOPED_TRACE(u);
            const auto d = c->derivatives(u, 3);
            EXPECT_TRUE(d[0].isApprox(c->point(u), 1e-13));
            const double h = 1e-5;
            const auto dp = c->derivatives(u + h, 2), dm = c->derivatives(u - h, 2);
            for (int k = 1; k <= 3; ++k) {
                // Order k is checked by differencing the analytic order k - 1, so there is one
                // division by 2h. Differencing points three times would divide by h cubed and
                // drown the result in rounding error.
                const Vector3d fd = (dp[size_t(k - 1)] - dm[size_t(k - 1)]) / (2 * h);
                EXPECT_LT((fd - d[size_t(k)]).norm(), 1e-5 * (1 + d[size_t(k)].norm())) << "order " << k;
            }
        }
    }
    // A straight piece does not bend.
    NurbsCurve line;
    ASSERT_TRUE(line.set(1, KnotVector({0, 0, 1, 1}), {{0, 0, 0}, {2, 1, 0}}));
    EXPECT_TRUE(std::isinf(line.curvatureRadius(0.3)));
}

TEST(NurbsCurve, BezierMatchesBernsteinForm)
{
    const Vector3d P0(0, 0, 0), P1(2.25, 0, 0), P2(0.75, 1, 0), P3(3, 1, 0);
    const NurbsCurve b = NurbsCurve::bezier(P0, P1, P2, P3);
    ASSERT_TRUE(b.isValid());
    EXPECT_EQ(b.degree(), 3);
    for (double t : {0.0, 0.1, 0.5, 0.77, 1.0}) {
        const double s = 1 - t;
        const Vector3d e = s * s * s * P0 + 3 * s * s * t * P1 + 3 * s * t * t * P2 + t * t * t * P3;
        EXPECT_LT((b.point(t) - e).norm(), 1e-14);
        const Vector3d de = 3 * s * s * (P1 - P0) + 6 * s * t * (P2 - P1) + 3 * t * t * (P3 - P2);
        EXPECT_LT((b.firstDerivative(t) - de).norm(), 1e-13);
    }
}

TEST(NurbsInterpolate, PassesThroughPoints)
{
    struct Case {
        int count, degree;
        Parametrization method;
    };
    // 200 points take the sparse solve, the others the dense one.
    const std::vector<Case> cases = {{2, 3, Parametrization::ChordLength}, {3, 2, Parametrization::ChordLength},
                                     {5, 3, Parametrization::ChordLength}, {9, 3, Parametrization::Centripetal},
                                     {12, 5, Parametrization::Centripetal}, {30, 1, Parametrization::ChordLength},
                                     {200, 3, Parametrization::ChordLength}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " points, degree " << c.degree);
        // The seed mixes count and degree, so each case gets its own point set.
        const auto pts = randomPoints(c.count, unsigned(c.count * 10 + c.degree));
        NurbsCurve curve;
        std::vector<double> params;
        ASSERT_TRUE(interpolate(pts, c.degree, c.method, curve, &params));
        // A curve through n points can have degree n - 1 at most: two points with degree 3
        // requested give a straight line of degree 1.
        EXPECT_EQ(curve.degree(), std::min(c.degree, c.count - 1));
        ASSERT_EQ(params.size(), pts.size());
        EXPECT_EQ(params.front(), 0.0);
        EXPECT_EQ(params.back(), 1.0);
        EXPECT_EQ(curve.firstParam(), 0.0);
        EXPECT_EQ(curve.lastParam(), 1.0);
        // Parameters follow the (square root of the) chord lengths.
        std::vector<double> cum{0};
        for (size_t i = 1; i < pts.size(); ++i) {
            const double d = (pts[i] - pts[i - 1]).norm();
            // Chords of 1 and 4 give parameters 0, 0.2, 1 by chord length, but 0, 1/3, 1 by the
            // centripetal rule, which evens out unequal spacing.
            cum.push_back(cum.back() + (c.method == Parametrization::Centripetal ? std::sqrt(d) : d));
        }
        for (size_t i = 0; i < pts.size(); ++i) {
            EXPECT_NEAR(params[i], cum[i] / cum.back(), 1e-12);
            EXPECT_LT((curve.point(params[i]) - pts[i]).norm(), 1e-9) << "point " << i;
        }
    }
}

TEST(NurbsInterpolate, ApproximatesACircle)
{
    // A cubic through points on a unit circle converges to it: halving the
    // spacing cuts the distance error about 16 times and the curvature error
    // about 4 times (checked away from the free ends).
    for (auto method : {Parametrization::ChordLength, Parametrization::Centripetal}) {
        double posErr[2] = {0, 0}, radErr[2] = {0, 0};
        for (int level = 0; level < 2; ++level) {
            // Level 0 has 16 intervals and level 1 has 32. The loop below includes i = n, so the
            // last point closes the circle.
            const int n = 16 << level;
            std::vector<Vector3d> pts;
            for (int i = 0; i <= n; ++i) pts.emplace_back(std::cos(i * 2 * M_PI / n), std::sin(i * 2 * M_PI / n), 0.0);
            NurbsCurve curve;
            ASSERT_TRUE(interpolate(pts, 3, method, curve));
            // u runs from 0.25 to 0.75, the middle half of the curve.
            for (int i = 100; i <= 300; ++i) {
                const double u = i / 400.0;
                posErr[level] = std::max(posErr[level], std::fabs(curve.point(u).norm() - 1.0));
                radErr[level] = std::max(radErr[level], std::fabs(curve.curvatureRadius(u) - 1.0));
            }
            EXPECT_NEAR(curve.length(), 2 * M_PI, 1e-3);
            // The loop returns to its start.
            EXPECT_LT((curve.point(1.0) - curve.point(0.0)).norm(), 1e-12);
        }
        EXPECT_LT(posErr[0], 1e-4);
        EXPECT_LT(radErr[0], 0.02);
        // The required ratios sit below the theoretical 16 and 4 to leave a margin at these coarse
        // spacings.
        EXPECT_GT(posErr[0] / posErr[1], 10.0);
        EXPECT_GT(radErr[0] / radErr[1], 3.0);
    }
}

TEST(NurbsInterpolate, DegenerateInputs)
{
    NurbsCurve curve;
    std::vector<double> params;
    // Empty or non-finite input must make the call fail and leave the curve invalid.
    EXPECT_FALSE(interpolate({}, 3, Parametrization::ChordLength, curve, &params));
    EXPECT_FALSE(curve.isValid());
    EXPECT_FALSE(interpolate({{0, 0, 0}, {1, std::nan(""), 0}}, 3, Parametrization::ChordLength, curve));
    EXPECT_FALSE(curve.isValid());

    // Repeated points are interpolated once and share a parameter.
    const std::vector<Vector3d> rep = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {3, 1, 0}};
    for (auto method : {Parametrization::ChordLength, Parametrization::Centripetal}) {
        ASSERT_TRUE(interpolate(rep, 3, method, curve, &params));
        // A zero chord adds nothing to the running length, so by chord length the parameters are
        // 0, 0, 0.25, 0.5, 0.5, 0.5, 1. Treating repeats as separate conditions would put
        // identical rows in the linear system and make it singular.
        EXPECT_EQ(params[0], params[1]);
        EXPECT_EQ(params[3], params[5]);
        for (size_t i = 0; i < rep.size(); ++i) EXPECT_LT((curve.point(params[i]) - rep[i]).norm(), 1e-12);
        for (int i = 0; i <= 20; ++i) EXPECT_TRUE(curve.point(i / 20.0).allFinite());
    }

    // Two distinct points among repeats cap the degree at 1.
    ASSERT_TRUE(interpolate({{1, 2, 3}, {1, 2, 3}, {4, 2, 3}}, 3, Parametrization::ChordLength, curve, &params));
    EXPECT_EQ(curve.degree(), 1);
    EXPECT_EQ(params, (std::vector<double>{0, 0, 1}));

    // All points equal: a constant curve with no bending and no NaN.
    ASSERT_TRUE(interpolate({{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}, 3, Parametrization::Centripetal, curve, &params));
    EXPECT_EQ(curve.point(0.4), Vector3d(2, 2, 2));
    EXPECT_EQ(curve.firstDerivative(0.4), Vector3d::Zero());
    EXPECT_TRUE(std::isinf(curve.curvatureRadius(0.4)));
    EXPECT_EQ(curve.length(), 0.0);
    // The total chord length is zero, so normalising by it would give NaN; the parameters are
    // expected to stay 0.
    EXPECT_EQ(params, (std::vector<double>{0, 0, 0}));

    // Collinear points give a straight curve.
    ASSERT_TRUE(interpolate({{0, 0, 0}, {1, 1, 1}, {1.5, 1.5, 1.5}, {4, 4, 4}}, 3, Parametrization::ChordLength, curve));
    for (int i = 0; i <= 20; ++i) {
        const Vector3d p = curve.point(i / 20.0);
        EXPECT_NEAR(p.x(), p.y(), 1e-12);
        EXPECT_NEAR(p.y(), p.z(), 1e-12);
    }
}

TEST(NurbsCurve, Sampling)
{
    const NurbsCurve c = quarterCircle();
    std::vector<double> params;
    EXPECT_TRUE(c.sampleByParameter(0).empty());
    // A single sample has no interval to divide, so it is taken at the start of the domain. Five
    // samples step by 1 / (5 - 1) = 0.25.
    ASSERT_EQ(c.sampleByParameter(1, &params).size(), 1u);
    EXPECT_EQ(params, std::vector<double>{0.0});
    const auto byParam = c.sampleByParameter(5, &params);
    ASSERT_EQ(byParam.size(), 5u);
    EXPECT_EQ(params, (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    EXPECT_EQ(byParam.back(), Vector3d(0, 1, 0));

    // By length: arcs of equal angle, so equal chords; ceil(length / step) intervals.
    const auto byLength = c.sampleByLength(0.1, &params);
    // The step is an upper limit: 1.5708 / 0.1 rounds up to 16 intervals, so 17 points lie about
    // 0.098 apart and both ends are hit.
    const int intervals = int(std::ceil((M_PI / 2) / 0.1));
    ASSERT_EQ(int(byLength.size()), intervals + 1);
    EXPECT_EQ(byLength.front(), Vector3d(1, 0, 0));
    EXPECT_EQ(byLength.back(), Vector3d(0, 1, 0));
    // A chord of a unit circle is 2 sin(angle / 2), with angle = (pi / 2) / intervals.
    const double chord = 2 * std::sin(M_PI / 4 / intervals);
    for (size_t i = 1; i < byLength.size(); ++i) EXPECT_NEAR((byLength[i] - byLength[i - 1]).norm(), chord, 1e-5);

    for (double bad : {0.0, -1.0, std::nan(""), HUGE_VAL}) EXPECT_TRUE(c.sampleByLength(bad).empty());
    EXPECT_TRUE(c.sampleByLength(1e-9).empty());  // beyond the sample limit
    // A step longer than the curve still gives one interval, hence the two end points.
    EXPECT_EQ(c.sampleByLength(10.0).size(), 2u);
}
