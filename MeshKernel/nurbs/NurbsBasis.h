// B-spline basis machinery shared by the NURBS curves (and, later, surfaces):
// knot vectors, knot span search, the non-zero basis functions at a parameter and
// their derivatives. Double precision throughout.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace meshkernel::nurbs {

// A non-decreasing sequence of knots. A curve of degree p with n control points
// needs n + p + 1 knots; its parameter domain is [knot p, knot n].
class KnotVector {
public:
    KnotVector() = default;
    explicit KnotVector(std::vector<double> knots) : k_(std::move(knots)) {}

    // Clamped knots on [0, 1]: p + 1 zeros, (controlCount - p - 1) evenly spaced
    // interior knots, p + 1 ones. Empty when controlCount < degree + 1 or degree < 0.
    static KnotVector clampedUniform(int degree, int controlCount);
    // Clamped knots for interpolating at the given non-decreasing parameters
    // (first 0, last 1): each interior knot is the mean of degree consecutive
    // parameters, which keeps the interpolation system regular. Empty when there
    // are fewer than degree + 1 parameters or degree < 1.
    static KnotVector averaged(const std::vector<double>& params, int degree);

    int size() const { return int(k_.size()); }
    bool empty() const { return k_.empty(); }
    double operator[](int i) const { return k_[std::size_t(i)]; }
    const std::vector<double>& values() const { return k_; }
    // First and last knot (0 for an empty vector).
    double min() const { return k_.empty() ? 0.0 : k_.front(); }
    double max() const { return k_.empty() ? 0.0 : k_.back(); }

    // True when the knots suit a curve of this degree with this many control
    // points: degree >= 1, controlCount >= degree + 1, size == controlCount +
    // degree + 1, finite, non-decreasing, no knot repeated more than degree + 1
    // times, and a non-empty domain.
    bool validFor(int degree, int controlCount) const;

private:
    std::vector<double> k_;
};

// Index i of the knot span [U[i], U[i+1]) holding u, for degree p and n control
// points (p <= i <= n - 1), always a span of non-zero length. Parameters at or
// beyond the domain's ends give the first or last non-empty span. The knots must
// satisfy validFor(p, n).
int findSpan(const KnotVector& U, int p, int n, double u);

// The p + 1 basis functions N[span-p .. span] of degree p at u, written to N.
// They are non-negative and sum to 1 inside the domain.
void basisFunctions(const KnotVector& U, int span, int p, double u, double* N);

// Basis functions and their derivatives up to order d at u: ders has (d + 1) rows
// of p + 1 values, ders[k * (p + 1) + j] being the k-th derivative of
// N[span - p + j]. Orders above p are zero.
void basisDerivatives(const KnotVector& U, int span, int p, double u, int d, std::vector<double>& ders);

}  // namespace meshkernel::nurbs
