// Non-uniform rational B-spline curves in three dimensions, double precision:
// evaluation of points and derivatives, curvature radius, sampling by parameter
// or by arc length, and global interpolation through a list of points.
//
// Errors are return values: a curve that failed to build stays empty
// (isValid() false), and evaluating an empty curve yields zero vectors.
#pragma once

#include <Eigen/Core>

#include <vector>

#include "nurbs/NurbsBasis.h"

namespace meshkernel::nurbs {

class NurbsCurve {
public:
    NurbsCurve() = default;

    // Replaces the curve. Empty weights mean weight 1 everywhere. Returns false,
    // leaving the curve empty, when the degree, knots, control points or weights
    // do not fit together (see KnotVector::validFor), when a control point is
    // not finite or a weight is not positive and finite.
    bool set(int degree, KnotVector knots, std::vector<Eigen::Vector3d> controlPoints,
             std::vector<double> weights = {});
    // The cubic Bezier curve of four control points on [0, 1].
    static NurbsCurve bezier(const Eigen::Vector3d& p0, const Eigen::Vector3d& p1, const Eigen::Vector3d& p2,
                             const Eigen::Vector3d& p3);
    void clear();

    bool isValid() const { return degree_ > 0; }
    int degree() const { return degree_; }
    const KnotVector& knots() const { return knots_; }
    const std::vector<Eigen::Vector3d>& controlPoints() const { return ctrl_; }
    // One weight per control point (all 1 for a polynomial curve).
    const std::vector<double>& weights() const { return weights_; }
    // Parameter domain [first, last]; (0, 0) for an empty curve.
    double firstParam() const;
    double lastParam() const;

    // Point at u; parameters outside the domain are clamped to its ends.
    Eigen::Vector3d point(double u) const;
    // Derivatives of orders 0 .. order at u (entry 0 is the point), clamped like
    // point(). Orders above the degree of a polynomial curve are zero.
    std::vector<Eigen::Vector3d> derivatives(double u, int order) const;
    Eigen::Vector3d firstDerivative(double u) const;
    // |C'|^3 / |C' x C''| at u: infinity where that cross product vanishes
    // (straight pieces, or points where the first derivative is zero).
    double curvatureRadius(double u) const;

    // Arc length of the whole curve (Gauss-Legendre quadrature per knot span).
    double length() const;
    // count points at evenly spaced parameters from the first to the last one
    // (exactly the end points at both ends); params receives the parameters.
    // Empty for count <= 0 or an empty curve; one point (the start) for count 1.
    std::vector<Eigen::Vector3d> sampleByParameter(int count, std::vector<double>* params = nullptr) const;
    // Points spaced evenly along the curve, about step apart: ceil(length / step)
    // intervals (at least one), ends included. Empty when step is not positive
    // and finite, the curve is empty, or more than maxSamples points would result.
    std::vector<Eigen::Vector3d> sampleByLength(double step, std::vector<double>* params = nullptr,
                                                int maxSamples = 1 << 24) const;

private:
    int degree_ = 0;
    KnotVector knots_;
    std::vector<Eigen::Vector3d> ctrl_;
    std::vector<double> weights_;
    bool rational_ = false;

    double clampParam(double u) const;
    // Arc length between two parameters of one knot span (Gauss-Legendre).
    double arcLength(double a, double b) const;
    // Arc-length table over the domain: parameters and cumulative lengths.
    void lengthTable(std::vector<double>& u, std::vector<double>& s) const;
};

// How interpolation assigns a parameter to each point: the cumulative chord
// length, or the cumulative square root of the chord length, over the total.
enum class Parametrization { ChordLength, Centripetal };

// Open curve of the given degree through the points, in order, with averaged
// knots on [0, 1]. Consecutive points that coincide (closer than 1e-12 of the
// total chord length) are interpolated once and share one parameter; the degree
// is capped at the number of distinct points minus 1 (at least 1). A single
// distinct point gives a constant curve of degree 1. params, when given, receives
// one parameter per input point. Returns false, leaving curve empty, when there
// is no point, a coordinate is not finite, or the solve fails.
bool interpolate(const std::vector<Eigen::Vector3d>& points, int degree, Parametrization method, NurbsCurve& curve,
                 std::vector<double>* params = nullptr);

}  // namespace meshkernel::nurbs
