/*
 * Builds knot vectors and evaluates the B-spline basis on them. A knot vector has to pass
 * validFor() first, because the evaluation functions do not check it. findSpan() then picks the
 * span of a parameter, and that span goes to basisFunctions() or basisDerivatives(), whose p + 1
 * results per order belong to control points span - p to span. The non-empty span that findSpan()
 * returns is what keeps the divisions in both recurrences away from zero. Nothing here keeps state
 * between calls.
 */
#include "nurbs/NurbsBasis.h"

#include <algorithm>
#include <cstddef>
#include <cmath>

namespace meshkernel::nurbs {

using std::size_t;

// For degree 3 and 6 control points there are 2 interior knots, giving 0 0 0 0 1/3 2/3 1 1 1 1;
// the leading zeros come from the vector's initial fill.
KnotVector KnotVector::clampedUniform(int degree, int controlCount)
{
    if (degree < 0 || controlCount < degree + 1) return KnotVector();
    std::vector<double> k(size_t(controlCount + degree + 1), 0.0);
    const int interior = controlCount - degree - 1;
    for (int i = 1; i <= interior; ++i) k[size_t(degree + i)] = double(i) / double(interior + 1);
    for (int i = controlCount; i < controlCount + degree + 1; ++i) k[size_t(i)] = 1.0;
    return KnotVector(std::move(k));
}

KnotVector KnotVector::averaged(const std::vector<double>& params, int degree)
{
    const int count = int(params.size());
    if (degree < 1 || count < degree + 1) return KnotVector();
    const int n = count - 1;  // index of the last control point
    std::vector<double> k(size_t(count + degree + 1));
    for (int i = 0; i <= degree; ++i) {
        k[size_t(i)] = params.front();
        k[size_t(n + 1 + i)] = params.back();
    }
    // Degree 3 with parameters 0, 0.25, 0.5, 0.75, 1 leaves one interior knot, k[4] = (0.25 + 0.5
    // + 0.75) / 3 = 0.5.
    for (int j = 1; j <= n - degree; ++j) {
        double s = 0.0;
        for (int i = j; i < j + degree; ++i) s += params[size_t(i)];
        k[size_t(j + degree)] = s / double(degree);
    }
    return KnotVector(std::move(k));
}

bool KnotVector::validFor(int degree, int controlCount) const
{
    if (degree < 1 || controlCount < degree + 1) return false;
    if (size() != controlCount + degree + 1) return false;
    int run = 1;
    for (int i = 0; i < size(); ++i) {
        if (!std::isfinite(k_[size_t(i)])) return false;
        if (i == 0) continue;
        if (k_[size_t(i)] < k_[size_t(i - 1)]) return false;
        run = (k_[size_t(i)] == k_[size_t(i - 1)]) ? run + 1 : 1;
        if (run > degree + 1) return false;
    }
    // An empty domain is refused, since findSpan() walks towards a span of non-zero length and
    // needs one to exist.
    return k_[size_t(degree)] < k_[size_t(controlCount)];
}

int findSpan(const KnotVector& U, int p, int n, double u)
{
    const int last = n - 1;  // index of the last control point
    // The end of the domain lies in no half-open span, so the last non-empty one takes it: with
    // knots 0 0 0 0 0.5 1 1 1 1, degree 3 and u = 1 the result is 4.
    if (u >= U[last + 1]) {
        int i = last;
        while (i > p && !(U[i] < U[i + 1])) --i;
        return i;
    }
    if (u <= U[p]) {
        int i = p;
        while (i < last && !(U[i] < U[i + 1])) ++i;
        return i;
    }
    int low = p, high = last + 1;
    int mid = (low + high) / 2;
    // Invariant: U[low] <= u < U[high]. A NaN parameter leaves the loop at once.
    while (u < U[mid] || u >= U[mid + 1]) {
        if (u < U[mid])
            high = mid;
        else
            low = mid;
        const int next = (low + high) / 2;
        if (next == mid) break;
        mid = next;
    }
    return mid;
}

void basisFunctions(const KnotVector& U, int span, int p, double u, double* N)
{
    double left[32], right[32];
    std::vector<double> heapLeft, heapRight;
    double* L = left;
    double* R = right;
    if (p + 1 > 32) {
        heapLeft.resize(size_t(p + 1));
        heapRight.resize(size_t(p + 1));
        L = heapLeft.data();
        R = heapRight.data();
    }
    N[0] = 1.0;
    // Raises the degree from 0 to p in place; saved carries the part of the old N[r] that goes
    // into the next function. For knots 0 0 0 1 1 1, span 2, p = 2 and u = 0.5, N goes from 1 to
    // 0.5 0.5 to 0.25 0.5 0.25.
    for (int j = 1; j <= p; ++j) {
        L[j] = u - U[span + 1 - j];
        R[j] = U[span + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double temp = N[r] / (R[r + 1] + L[j - r]);
            N[r] = saved + R[r + 1] * temp;
            saved = L[j - r] * temp;
        }
        N[j] = saved;
    }
}

void basisDerivatives(const KnotVector& U, int span, int p, double u, int d, std::vector<double>& ders)
{
    if (d < 0) d = 0;
    const int w = p + 1;
    ders.assign(size_t((d + 1) * w), 0.0);
    // Rows above order p stay at the zeros just assigned, as the recurrence has no such orders.
    const int dd = std::min(d, p);

    // ndu: upper triangle holds the basis functions of every degree, lower
    // triangle the knot differences used as denominators.
    std::vector<double> ndu(static_cast<size_t>(w * w)), left(static_cast<size_t>(w)), right(static_cast<size_t>(w));
    auto NDU = [&](int r, int c) -> double& { return ndu[size_t(r * w + c)]; };
    NDU(0, 0) = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[size_t(j)] = u - U[span + 1 - j];
        right[size_t(j)] = U[span + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            NDU(j, r) = right[size_t(r + 1)] + left[size_t(j - r)];
            const double temp = NDU(r, j - 1) / NDU(j, r);
            NDU(r, j) = saved + right[size_t(r + 1)] * temp;
            saved = left[size_t(j - r)] * temp;
        }
        NDU(j, j) = saved;
    }
    for (int j = 0; j <= p; ++j) ders[size_t(j)] = NDU(j, p);

    // Derivatives from the recurrence on the coefficients a (two alternating rows).
    std::vector<double> a(size_t(2 * w));
    auto A = [&](int s, int c) -> double& { return a[size_t(s * w + c)]; };
    for (int r = 0; r <= p; ++r) {
        int s1 = 0, s2 = 1;
        A(0, 0) = 1.0;
        for (int k = 1; k <= dd; ++k) {
            double sum = 0.0;
            const int rk = r - k, pk = p - k;
            if (r >= k) {
                A(s2, 0) = A(s1, 0) / NDU(pk + 1, rk);
                sum = A(s2, 0) * NDU(rk, pk);
            }
            // The bounds keep rk + j within 0 to pk, where both NDU entries used below are filled.
            const int j1 = (rk >= -1) ? 1 : -rk;
            const int j2 = (r - 1 <= pk) ? k - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                A(s2, j) = (A(s1, j) - A(s1, j - 1)) / NDU(pk + 1, rk + j);
                sum += A(s2, j) * NDU(rk + j, pk);
            }
            if (r <= pk) {
                A(s2, k) = -A(s1, k - 1) / NDU(pk + 1, r);
                sum += A(s2, k) * NDU(r, pk);
            }
            ders[size_t(k * w + r)] = sum;
            std::swap(s1, s2);
        }
    }
    // The factors p, p (p - 1) and so on were left out of the recurrence: for p = 3 rows 1, 2 and
    // 3 are scaled by 3, 6 and 6.
    double factor = p;
    for (int k = 1; k <= dd; ++k) {
        for (int j = 0; j <= p; ++j) ders[size_t(k * w + j)] *= factor;
        factor *= double(p - k);
    }
}

}  // namespace meshkernel::nurbs
