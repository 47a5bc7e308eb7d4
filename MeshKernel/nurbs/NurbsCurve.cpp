/*
 * Holds one NURBS curve, evaluates it and fits a new one through points. Curve data is stored by
 * set() alone, so whatever passes isValid() has gone through its checks, and evaluation relies on
 * that. Evaluation clamps the parameter, finds its span and blends the p + 1 control points of
 * that span. Lengths build on firstDerivative(): arcLength() integrates the speed over a stretch
 * of one span, lengthTable() sums such stretches, and length() and sampleByLength() read the
 * table. interpolate() chooses parameters and knots, then solves a linear system for the control
 * points.
 */
#include "nurbs/NurbsCurve.h"

#include <Eigen/Dense>
#include <Eigen/SparseCore>
#include <Eigen/SparseLU>

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <limits>

namespace meshkernel::nurbs {

using std::size_t;

namespace {

// Five-point Gauss-Legendre rule on [-1, 1].
constexpr double kGaussX[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                               0.9061798459386640};
// The weights sum to 2, the length of [-1, 1], so arcLength() multiplies its sum by half the
// interval.
constexpr double kGaussW[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                               0.2369268850561891};

// Pieces each knot span is cut into for the arc-length table.
constexpr int kPiecesPerSpan = 16;

bool finite3(const Eigen::Vector3d& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

}  // namespace

bool NurbsCurve::set(int degree, KnotVector knots, std::vector<Eigen::Vector3d> controlPoints,
                     std::vector<double> weights)
{
    // Clearing first makes each early return leave an empty curve. The arguments are the method's
    // own copies, so they survive this even when taken from this curve.
    clear();
    const int n = int(controlPoints.size());
    if (!knots.validFor(degree, n)) return false;
    for (const auto& p : controlPoints)
        if (!finite3(p)) return false;
    bool rational = false;
    if (weights.empty()) {
        weights.assign(size_t(n), 1.0);
    } else {
        if (int(weights.size()) != n) return false;
        for (double w : weights) {
            // Written as a negation so that a NaN weight is refused too. Positive weights keep the
            // denominator in derivatives() above zero.
            if (!(w > 0.0) || !std::isfinite(w)) return false;
            if (w != 1.0) rational = true;
        }
    }
    degree_ = degree;
    knots_ = std::move(knots);
    ctrl_ = std::move(controlPoints);
    weights_ = std::move(weights);
    rational_ = rational;
    return true;
}

NurbsCurve NurbsCurve::bezier(const Eigen::Vector3d& p0, const Eigen::Vector3d& p1, const Eigen::Vector3d& p2,
                              const Eigen::Vector3d& p3)
{
    NurbsCurve c;
    c.set(3, KnotVector({0, 0, 0, 0, 1, 1, 1, 1}), {p0, p1, p2, p3});
    return c;
}

void NurbsCurve::clear()
{
    degree_ = 0;
    knots_ = KnotVector();
    ctrl_.clear();
    weights_.clear();
    rational_ = false;
}

double NurbsCurve::firstParam() const
{
    return isValid() ? knots_[degree_] : 0.0;
}

double NurbsCurve::lastParam() const
{
    return isValid() ? knots_[int(ctrl_.size())] : 0.0;
}

double NurbsCurve::clampParam(double u) const
{
    const double a = firstParam(), b = lastParam();
    if (u < a) return a;
    if (u > b) return b;
    return u;  // also a NaN, which then yields NaN coordinates
}

std::vector<Eigen::Vector3d> NurbsCurve::derivatives(double u, int order) const
{
    if (order < 0) order = 0;
    std::vector<Eigen::Vector3d> out(size_t(order + 1), Eigen::Vector3d::Zero());
    if (!isValid()) return out;
    u = clampParam(u);
    const int p = degree_;
    const int n = int(ctrl_.size());
    const int span = findSpan(knots_, p, n, u);
    std::vector<double> nd;
    basisDerivatives(knots_, span, p, u, order, nd);

    // Derivatives of the weighted (homogeneous) curve and of the weight function.
    std::vector<Eigen::Vector3d> aw(size_t(order + 1), Eigen::Vector3d::Zero());
    std::vector<double> wd(size_t(order + 1), 0.0);
    for (int k = 0; k <= order; ++k)
        for (int j = 0; j <= p; ++j) {
            const int i = span - p + j;
            const double b = nd[size_t(k * (p + 1) + j)];
            aw[size_t(k)] += (b * weights_[size_t(i)]) * ctrl_[size_t(i)];
            wd[size_t(k)] += b * weights_[size_t(i)];
        }
    // With all weights 1 the weight function is constantly 1, so the weighted derivatives are
    // already the result.
    if (!rational_) return aw;

    // Quotient rule applied order by order: C^(k) = (A^(k) - sum_i binom(k,i) w^(i) C^(k-i)) / w.
    for (int k = 0; k <= order; ++k) {
        Eigen::Vector3d v = aw[size_t(k)];
        double binom = 1.0;
        for (int i = 1; i <= k; ++i) {
            // Runs through the binomial coefficients without factorials: for k = 3 it takes the
            // values 3, 3 and 1. The entry out[k - i] used next is of a lower order and thus
            // already final.
            binom = binom * double(k - i + 1) / double(i);
            v -= (binom * wd[size_t(i)]) * out[size_t(k - i)];
        }
        out[size_t(k)] = v / wd[0];
    }
    return out;
}

Eigen::Vector3d NurbsCurve::point(double u) const
{
    if (!isValid()) return Eigen::Vector3d::Zero();
    if (rational_) return derivatives(u, 0)[0];
    u = clampParam(u);
    const int p = degree_;
    const int span = findSpan(knots_, p, int(ctrl_.size()), u);
    double nb[64];
    std::vector<double> heap;
    double* N = nb;
    if (p + 1 > 64) {
        heap.resize(size_t(p + 1));
        N = heap.data();
    }
    basisFunctions(knots_, span, p, u, N);
    Eigen::Vector3d c = Eigen::Vector3d::Zero();
    for (int j = 0; j <= p; ++j) c += N[j] * ctrl_[size_t(span - p + j)];
    return c;
}

Eigen::Vector3d NurbsCurve::firstDerivative(double u) const
{
    return derivatives(u, 1)[1];
}

double NurbsCurve::curvatureRadius(double u) const
{
    const auto d = derivatives(u, 2);
    const double bend = d[1].cross(d[2]).norm();
    // A circle of radius 2 traversed by angle has |C'| = |C''| = 2 and a cross product of 4, so
    // the result is 8 / 4 = 2. A zero cross product, as on a line or an empty curve, returns
    // before the division.
    if (bend == 0.0) return std::numeric_limits<double>::infinity();
    const double speed = d[1].norm();
    return speed * speed * speed / bend;
}

// Integrates |C'| by mapping the rule's nodes from [-1, 1] to [a, b]. Both parameters have to lie
// in one knot span, because the speed may have a kink at a knot and the rule is accurate for
// smooth integrands.
double NurbsCurve::arcLength(double a, double b) const
{
    const double half = 0.5 * (b - a), mid = 0.5 * (b + a);
    double len = 0.0;
    for (int g = 0; g < 5; ++g) len += kGaussW[g] * firstDerivative(mid + half * kGaussX[g]).norm();
    return len * half;
}

void NurbsCurve::lengthTable(std::vector<double>& u, std::vector<double>& s) const
{
    u.clear();
    s.clear();
    if (!isValid()) return;
    const int n = int(ctrl_.size());
    u.push_back(firstParam());
    s.push_back(0.0);
    for (int i = degree_; i < n; ++i) {
        const double a = knots_[i], b = knots_[i + 1];
        // Repeated knots enclose no length and add no entry. A curve with two non-empty spans gets
        // 1 + 2 * 16 = 33 entries, and a valid curve at least 17.
        if (!(a < b)) continue;
        for (int piece = 0; piece < kPiecesPerSpan; ++piece) {
            const double lo = a + (b - a) * piece / kPiecesPerSpan;
            const double hi = (piece + 1 == kPiecesPerSpan) ? b : a + (b - a) * (piece + 1) / kPiecesPerSpan;
            u.push_back(hi);
            s.push_back(s.back() + arcLength(lo, hi));
        }
    }
}

double NurbsCurve::length() const
{
    std::vector<double> u, s;
    lengthTable(u, s);
    return s.empty() ? 0.0 : s.back();
}

std::vector<Eigen::Vector3d> NurbsCurve::sampleByParameter(int count, std::vector<double>* params) const
{
    std::vector<Eigen::Vector3d> pts;
    if (params) params->clear();
    if (!isValid() || count <= 0) return pts;
    const double a = firstParam(), b = lastParam();
    pts.reserve(size_t(count));
    for (int k = 0; k < count; ++k) {
        // Five samples on [0, 1] fall at 0, 0.25, 0.5, 0.75 and 1; a count of 1 is split off
        // because count - 1 would divide by zero.
        const double u = (count == 1) ? a : (k + 1 == count ? b : a + (b - a) * double(k) / double(count - 1));
        pts.push_back(point(u));
        if (params) params->push_back(u);
    }
    return pts;
}

std::vector<Eigen::Vector3d> NurbsCurve::sampleByLength(double step, std::vector<double>* params,
                                                        int maxSamples) const
{
    std::vector<Eigen::Vector3d> pts;
    if (params) params->clear();
    if (!isValid() || !(step > 0.0) || !std::isfinite(step)) return pts;
    std::vector<double> tu, ts;
    lengthTable(tu, ts);
    const double total = ts.back();
    // Checked as a double, since a tiny step gives a ratio that does not fit an int. A length of
    // 10 with step 3 has ratio 4: four intervals of 2.5 and five points.
    const double ratio = std::ceil(total / step);
    if (!std::isfinite(ratio) || ratio + 1.0 > double(maxSamples)) return pts;
    const int intervals = std::max(1, int(ratio));
    pts.reserve(size_t(intervals + 1));
    // Targets grow with k, so j moves forward through the table and never restarts; beginning at 1
    // keeps j - 1 valid.
    size_t j = 1;
    for (int k = 0; k <= intervals; ++k) {
        double u;
        if (k == 0) {
            u = tu.front();
        } else if (k == intervals) {
            u = tu.back();
        } else {
            // Invert the table: the piece holding the target length, a linear
            // guess of the parameter within it, then Newton steps on the arc length.
            const double target = total * double(k) / double(intervals);
            while (j + 1 < ts.size() && ts[j] < target) ++j;
            const double s0 = ts[j - 1], s1 = ts[j];
            const double f = (s1 > s0) ? (target - s0) / (s1 - s0) : 0.0;
            const double lo = tu[j - 1], hi = tu[j];
            u = lo + f * (hi - lo);
            for (int it = 0; it < 3; ++it) {
                const double speed = firstDerivative(u).norm();
                if (!(speed > 0.0)) break;
                const double err = s0 + arcLength(lo, u) - target;
                // The derivative of the arc length is the speed, hence the step err / speed. The
                // clamp keeps u inside the piece, so arcLength() stays within one span.
                u = std::clamp(u - err / speed, lo, hi);
            }
        }
        pts.push_back(point(u));
        if (params) params->push_back(u);
    }
    return pts;
}

bool interpolate(const std::vector<Eigen::Vector3d>& points, int degree, Parametrization method, NurbsCurve& curve,
                 std::vector<double>* params)
{
    curve.clear();
    if (params) params->clear();
    const int count = int(points.size());
    if (count == 0) return false;
    for (const auto& q : points)
        if (!finite3(q)) return false;

    // Merge runs of coinciding points: each input point maps to a kept point.
    double total = 0.0;
    for (int i = 1; i < count; ++i) total += (points[size_t(i)] - points[size_t(i - 1)]).norm();
    if (!std::isfinite(total)) return false;
    // Relative to the path length, so the merging does not depend on the units. When all points
    // coincide it is 0, and the strict comparison below still merges them.
    const double mergeDist = 1e-12 * total;
    std::vector<int> kept{0};
    std::vector<int> owner(size_t(count), 0);
    for (int i = 1; i < count; ++i) {
        // Measured from the last kept point, not the previous input, so many tiny steps can add up
        // to a new point. For A, A, B, C kept is 0, 2, 3 and owner is 0, 0, 1, 2.
        if ((points[size_t(i)] - points[size_t(kept.back())]).norm() > mergeDist) kept.push_back(i);
        owner[size_t(i)] = int(kept.size()) - 1;
    }
    const int m = int(kept.size());

    if (m == 1) {
        // Nothing to interpolate but one position: a constant line piece.
        curve.set(1, KnotVector({0, 0, 1, 1}), {points[0], points[0]});
        if (params) params->assign(size_t(count), 0.0);
        return true;
    }
    // The m kept points support at most degree m - 1: three points asked for degree 5 get 2.
    const int p = std::clamp(degree, 1, m - 1);

    std::vector<double> ub(size_t(m), 0.0);
    for (int k = 1; k < m; ++k) {
        double d = (points[size_t(kept[size_t(k)])] - points[size_t(kept[size_t(k - 1)])]).norm();
        if (method == Parametrization::Centripetal) d = std::sqrt(d);
        ub[size_t(k)] = ub[size_t(k - 1)] + d;
    }
    const double sum = ub.back();
    // Chords of 1 and 4 give 0, 0.2, 1 by chord length and 0, 1/3, 1 by the centripetal method.
    // Neighbouring kept points differ, so sum is positive.
    for (int k = 1; k < m - 1; ++k) ub[size_t(k)] /= sum;
    ub.back() = 1.0;

    KnotVector knots = KnotVector::averaged(ub, p);
    if (!knots.validFor(p, m)) return false;

    Eigen::MatrixXd rhs(m, 3);
    for (int k = 0; k < m; ++k) rhs.row(k) = points[size_t(kept[size_t(k)])].transpose();

    // Each row holds the p + 1 basis functions that are non-zero at its parameter:
    // a banded system, solved densely when small and as a sparse one otherwise.
    Eigen::MatrixXd X;
    std::vector<double> N(size_t(p + 1));
    if (m <= 64) {
        Eigen::MatrixXd A = Eigen::MatrixXd::Zero(m, m);
        for (int k = 0; k < m; ++k) {
            const int span = findSpan(knots, p, m, ub[size_t(k)]);
            basisFunctions(knots, span, p, ub[size_t(k)], N.data());
            for (int j = 0; j <= p; ++j) A(k, span - p + j) = N[size_t(j)];
        }
        X = A.partialPivLu().solve(rhs);
    } else {
        std::vector<Eigen::Triplet<double>> trip;
        trip.reserve(size_t(m) * size_t(p + 1));
        for (int k = 0; k < m; ++k) {
            const int span = findSpan(knots, p, m, ub[size_t(k)]);
            basisFunctions(knots, span, p, ub[size_t(k)], N.data());
            for (int j = 0; j <= p; ++j)
                if (N[size_t(j)] != 0.0) trip.emplace_back(k, span - p + j, N[size_t(j)]);
        }
        Eigen::SparseMatrix<double> A(m, m);
        A.setFromTriplets(trip.begin(), trip.end());
        Eigen::SparseLU<Eigen::SparseMatrix<double>> lu;
        lu.compute(A);
        if (lu.info() != Eigen::Success) return false;
        X = lu.solve(rhs);
        if (lu.info() != Eigen::Success) return false;
    }
    // The dense factorization reports no singular matrix, so a result that is not finite is its
    // sign of failure.
    if (!X.allFinite()) return false;

    std::vector<Eigen::Vector3d> ctrl(static_cast<size_t>(m));
    for (int k = 0; k < m; ++k) ctrl[size_t(k)] = X.row(k).transpose();
    if (!curve.set(p, std::move(knots), std::move(ctrl))) return false;
    if (params) {
        params->resize(size_t(count));
        for (int i = 0; i < count; ++i) (*params)[size_t(i)] = ub[size_t(owner[size_t(i)])];
    }
    return true;
}

}  // namespace meshkernel::nurbs
