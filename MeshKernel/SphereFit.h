// Spheres from points: the algebraic least-squares sphere, an iterative
// geometric fit on 18 moments of the points, and the sphere through exactly four
// points. No function reports anything; none starts threads.
#pragma once

#include <vector>

#include "Vec.h"

namespace meshkernel {

// Algebraic fit: x^2 + y^2 + z^2 + D x + E y + F z + G = 0 minimising the sum of
// squared residuals, solved by a singular value decomposition (minimum-norm
// solution for singular systems). Centre (-D/2, -E/2, -F/2), radius
// sqrt(|centre|^2 - G). No points give centre (0, 0, 0) and radius 0; a negative
// value under the root gives a radius that is not a number.
void fitSphereLeastSquares(const std::vector<point>& points, point& centre, float& radius);

struct BestFitSphereImpl;

// Geometric fit. The constructor reduces the points to their moments and picks
// the start: the centroid, moved by +100 along the one axis (if any) on which the
// algebraic centre lies strictly furthest in the positive direction. The first
// getRadius() or getCenter() runs as many Newton steps as there are points on the
// mean of (|p - c|^2 - r^2)^2, r^2 held at the mean squared distance from c;
// nothing tests convergence. With no points both getters give values that are not
// numbers. The getters change the record on first use: one instance is not to be
// queried from two threads at once. A moved-from handle may only be destroyed or
// assigned to.
class BestFitSphere {
public:
    explicit BestFitSphere(const std::vector<point>& points);
    ~BestFitSphere();
    BestFitSphere(const BestFitSphere& other);
    BestFitSphere& operator=(const BestFitSphere& other);
    BestFitSphere(BestFitSphere&& other) noexcept;
    BestFitSphere& operator=(BestFitSphere&& other) noexcept;

    double getRadius();
    point getCenter();

private:
    BestFitSphereImpl* impl = nullptr;
};

// The sphere through four points (x, y, z and x^2 + y^2 + z^2 as the rows of 4x4
// determinants). False, outputs untouched, unless there are exactly four points
// that do not lie in one plane.
bool sphereThroughFourPoints(const std::vector<point>& points, point& centre, float& radius);

// Determinant of the n x n matrix given as n row pointers, by cofactor expansion
// along the first row (n <= 0 gives 0).
double determinantByCofactors(double** rows, int n);

}  // namespace meshkernel
