// Sphere fits: algebraic least squares, moment-based Newton iteration and the
// sphere through four points.
#include "SphereFit.h"

#include <Eigen/Dense>

#include <cmath>
#include <memory>

namespace meshkernel {

// Each point gives one linear equation D x + E y + F z + G = -(x^2 + y^2 + z^2), so the four
// unknowns follow from sums gathered in a single pass, without a starting guess.
void fitSphereLeastSquares(const std::vector<point>& points, point& centre, float& radius)
{
    // Normal equations over the basis (1, x, y, z), accumulated in float.
    float sx = 0, sy = 0, sz = 0, sxx = 0, syy = 0, szz = 0, sxy = 0, sxz = 0, syz = 0;
    float ss = 0, sxs = 0, sys = 0, szs = 0;
    for (const point& p : points) {
        const float x = p[0], y = p[1], z = p[2];
        const float s = x * x + y * y + z * z;
        sx += x;
        sy += y;
        sz += z;
        sxx += x * x;
        syy += y * y;
        szz += z * z;
        sxy += x * y;
        sxz += x * z;
        syz += y * z;
        ss += s;
        sxs = float(double(sxs) + double(x) * double(s));
        sys = float(double(sys) + double(y) * double(s));
        szs = float(double(szs) + double(z) * double(s));
    }
    Eigen::MatrixXf a(4, 4);
    a << float(points.size()), sx, sy, sz,  //
        sx, sxx, sxy, sxz,                  //
        sy, sxy, syy, syz,                  //
        sz, sxz, syz, szz;
    Eigen::VectorXf b(4);
    b << -ss, -sxs, -sys, -szs;
    // Points in one plane, or fewer than four, make the matrix singular; the decomposition still
    // yields a solution where an inverse would not exist.
    const Eigen::JacobiSVD<Eigen::MatrixXf> svd(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
    const Eigen::VectorXf g = svd.solve(b);  // (G, D, E, F)
    centre = point(-g[1] / 2.0f, -g[2] / 2.0f, -g[3] / 2.0f);
    const double cx = centre[0], cy = centre[1], cz = centre[2];
    // G equals |centre|^2 - r^2. For points spread over the unit sphere about (1, 0, 0), D = -2
    // and G = 0, giving centre x = 1 and radius sqrt(1 - 0) = 1.
    radius = float(std::sqrt(cx * cx + cy * cy + cz * cz - double(g[0])));
}

// Current centre and squared radius, the iteration's state and the moments of the
// points (means over the points of products formed in float).
struct BestFitSphereImpl {
    double cx = 0, cy = 0, cz = 0;
    double r2 = -1;  // < 0: not computed yet
    bool computed = false;
    // Number of points: the divisor of the sums and also the number of steps in iterate().
    int n = 0;
    // Sums while the constructor runs, means once it has divided them by n; iterate() relies on
    // the means.
    double mx = 0, mxx = 0, mxxx = 0;
    double my = 0, myy = 0, myyy = 0;
    double mz = 0, mzz = 0, mzzz = 0;
    double mxy = 0, mxz = 0, myz = 0;
    double mxxy = 0, mxxz = 0, mxyy = 0, myyz = 0, mxzz = 0, myzz = 0;

    explicit BestFitSphereImpl(const std::vector<point>& source);
    void iterate();
};

BestFitSphereImpl::BestFitSphereImpl(const std::vector<point>& source)
{
    const std::vector<point> pts = source;
    n = int(pts.size());
    for (const point& p : pts) {
        const float x = p[0], y = p[1], z = p[2];
        mx += double(x);
        mxx += double(x * x);
        mxxx += double(x * x * x);
        my += double(y);
        myy += double(y * y);
        myyy += double(y * y * y);
        mz += double(z);
        mzz += double(z * z);
        mzzz += double(z * z * z);
        mxy += double(x * y);
        mxz += double(x * z);
        myz += double(y * z);
        mxxy += double(x * x * y);
        mxxz += double(x * x * z);
        mxyy += double(x * y * y);
        myyz += double(y * y * z);
        mxzz += double(x * z * z);
        myzz += double(y * z * z);
    }
    const double dn = double(n);
    // With no points this is 0 / 0, so the means and the centre become NaN and the axis
    // comparisons below are all false.
    for (double* m : {&mx, &mxx, &mxxx, &my, &myy, &myyy, &mz, &mzz, &mzzz, &mxy, &mxz, &myz, &mxxy, &mxxz, &mxyy,
                      &myyz, &mxzz, &myzz})
        *m /= dn;
    cx = mx;
    cy = my;
    cz = mz;

    // Start: the centroid, pushed by 100 towards the algebraic centre along the
    // axis on which that centre lies strictly furthest (signed comparison).
    point a;
    float unusedRadius = 0;
    fitSphereLeastSquares(pts, a, unusedRadius);
    // Offsets (3, 1, -5) push x, although z is further in magnitude; a tie such as (2, 2, 0)
    // leaves the start at the centroid.
    const float dx = float(double(a[0]) - mx), dy = float(double(a[1]) - my), dz = float(double(a[2]) - mz);
    if (dx > dy && dx > dz)
        cx += 100.0;
    else if (dy > dx && dy > dz)
        cy += 100.0;
    else if (dz > dx && dz > dy)
        cz += 100.0;
}

// Works on the moments alone, so a step costs the same however many points there were. q + t + s
// is the mean of |p - c|^2 expanded: mean |p|^2, minus twice c times the centroid, plus |c|^2.
void BestFitSphereImpl::iterate()
{
    const double q = mxx + myy + mzz;
    double s = cx * cx + cy * cy + cz * cz;
    double t = -2.0 * (cx * mx + cy * my + cz * mz);
    if (r2 < 0) r2 = q + t + s;
    if (n == 0) {
        computed = true;
        return;
    }
    const double gx = mxxx + mxyy + mxzz, gy = mxxy + myyy + myzz, gz = mxxz + myyz + mzzz;
    for (int it = 0; it < n; ++it) {
        // r2 was last set from the same q, t and s, so w, the mean of |p - c|^2 - r^2, is zero up
        // to rounding.
        const double w = q + t + s - r2;
        const double pc = cx * mx + cy * my + cz * mz;
        const double sr = s - r2;
        // Mean of (|p - c|^2 - r^2) (x_i - c_i) per coordinate, then one Newton step each.
        const double mX = gx - cx * q - 2.0 * (cx * mxx + cy * mxy + cz * mxz) + 2.0 * cx * pc + sr * (mx - cx);
        const double mY = gy - cy * q - 2.0 * (cx * mxy + cy * myy + cz * myz) + 2.0 * cy * pc + sr * (my - cy);
        const double mZ = gz - cz * q - 2.0 * (cx * mxz + cy * myz + cz * mzz) + 2.0 * cz * pc + sr * (mz - cz);
        // This second derivative and the -8 mX below both carry an extra factor 2, which cancels
        // in the quotient. Mixed derivatives are left out, so each axis gets its own step.
        double dX = 16.0 * (mxx - 2.0 * cx * mx + cx * cx) + 8.0 * w;
        double dY = 16.0 * (myy - 2.0 * cy * my + cy * cy) + 8.0 * w;
        double dZ = 16.0 * (mzz - 2.0 * cz * mz + cz * cz) + 8.0 * w;
        // Points that all share x = cx give 0 here; mX is then 0 too, and dividing by 1 keeps cx
        // in place instead of producing NaN.
        if (dX == 0.0) dX = 1.0;
        if (dY == 0.0) dY = 1.0;
        if (dZ == 0.0) dZ = 1.0;
        // All three steps use the old centre, so none may be stored before the last is computed.
        // For the six points at distance 1 on the axes and c = (1, 0, 0), mX = -2/3 and dX = 64/3,
        // so cx moves from 1 to 0.75.
        const double nx = cx - (-8.0 * mX) / dX, ny = cy - (-8.0 * mY) / dY, nz = cz - (-8.0 * mZ) / dZ;
        cx = nx;
        cy = ny;
        cz = nz;
        s = cx * cx + cy * cy + cz * cz;
        t = -2.0 * (cx * mx + cy * my + cz * mz);
        r2 = q + t + s;
    }
    computed = true;
}

BestFitSphere::BestFitSphere(const std::vector<point>& points) : impl(new BestFitSphereImpl(points)) {}

BestFitSphere::~BestFitSphere() { delete impl; }

BestFitSphere::BestFitSphere(const BestFitSphere& other) : impl(new BestFitSphereImpl(*other.impl)) {}

BestFitSphere& BestFitSphere::operator=(const BestFitSphere& other)
{
    if (this == &other) return *this;
    // Allocated before the old record is deleted, so a throwing allocation leaves this object with
    // its fit.
    BestFitSphereImpl* copy = new BestFitSphereImpl(*other.impl);
    delete impl;
    impl = copy;
    return *this;
}

BestFitSphere::BestFitSphere(BestFitSphere&& other) noexcept : impl(other.impl) { other.impl = nullptr; }

BestFitSphere& BestFitSphere::operator=(BestFitSphere&& other) noexcept
{
    // Without this test a self-move would delete the fit and leave a null pointer.
    if (this == &other) return *this;
    delete impl;
    impl = other.impl;
    other.impl = nullptr;
    return *this;
}

double BestFitSphere::getRadius()
{
    if (!impl->computed) impl->iterate();
    return std::sqrt(impl->r2);
}

point BestFitSphere::getCenter()
{
    if (!impl->computed) impl->iterate();
    return point(float(impl->cx), float(impl->cy), float(impl->cz));
}

bool sphereThroughFourPoints(const std::vector<point>& points, point& centre, float& radius)
{
    if (points.size() != 4) return false;
    double m11[4][4], m12[4][4], m13[4][4], m14[4][4], m15[4][4];
    for (int i = 0; i < 4; ++i) {
        const point& p = points[size_t(i)];
        const double x = p[0], y = p[1], z = p[2];
        const double s = double(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        // Cramer's rule for s = 2 cx x + 2 cy y + 2 cz z + (r^2 - |c|^2): r12, r13 and r14 put s
        // in place of x, y and z in turn.
        const double r11[4] = {x, y, z, 1}, r12[4] = {s, y, z, 1}, r13[4] = {x, s, z, 1}, r14[4] = {x, y, s, 1},
                     r15[4] = {s, x, y, z};
        for (int j = 0; j < 4; ++j) {
            m11[i][j] = r11[j];
            m12[i][j] = r12[j];
            m13[i][j] = r13[j];
            m14[i][j] = r14[j];
            m15[i][j] = r15[j];
        }
    }
    auto det = [](double (&m)[4][4]) {
        double* rows[4] = {m[0], m[1], m[2], m[3]};
        return determinantByCofactors(rows, 4);
    };
    const double d11 = det(m11);
    // The determinant is six times the signed volume of the tetrahedron, so it vanishes for
    // coplanar or repeated points and could not serve as a divisor.
    if (d11 == 0.0) return false;
    const double d12 = det(m12), d13 = det(m13), d14 = det(m14), d15 = det(m15);
    centre = point(float(0.5 * d12 / d11), float(0.5 * d13 / d11), float(0.5 * d14 / d11));
    const float c2 = centre[0] * centre[0] + centre[1] * centre[1] + centre[2] * centre[2];
    // Having s in the first column instead of the last flips the sign of d15, hence the minus.
    // Points (0, 0, 0), (2, 0, 0), (0, 2, 0), (0, 0, 2) give d11 = -8, d15 = 0, centre (1, 1, 1)
    // and radius sqrt(3).
    radius = float(std::sqrt(double(c2) - d15 / d11));
    return true;
}

double determinantByCofactors(double** rows, int n)
{
    if (n <= 0) return 0.0;
    if (n == 1) return rows[0][0];
    if (n == 2) return rows[0][0] * rows[1][1] - rows[1][0] * rows[0][1];
    double sum = 0.0;
    // One buffer per recursion level, refilled for each column i; the recursive call only reads it
    // through the row pointers.
    std::vector<double> storage(size_t(n - 1) * size_t(n - 1));
    std::vector<double*> minor(size_t(n - 1));
    for (int i = 0; i < n; ++i) {
        for (int r = 1; r < n; ++r) {
            double* dst = &storage[size_t(r - 1) * size_t(n - 1)];
            minor[size_t(r - 1)] = dst;
            for (int c = 0, k = 0; c < n; ++c)
                if (c != i) dst[k++] = rows[r][c];
        }
        const double sign = (i % 2 == 0) ? 1.0 : -1.0;
        sum += sign * rows[0][i] * determinantByCofactors(minor.data(), n - 1);
    }
    return sum;
}

}  // namespace meshkernel
