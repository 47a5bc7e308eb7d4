#include "RotationBetween.h"

#include <algorithm>
#include <cmath>

namespace meshkernel {

namespace {

// Unit vector of (x, y, z), scaled by its largest component first so that very
// long or very short (but non-zero) vectors do not overflow or underflow.
void unitInPlace(double& x, double& y, double& z)
{
    const double m = std::max(std::fabs(x), std::max(std::fabs(y), std::fabs(z)));
    x /= m;
    y /= m;
    z /= m;
    const double l = std::sqrt(x * x + y * y + z * z);
    x /= l;
    y /= l;
    z /= l;
}

bool finite3(double x, double y, double z)
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

// Half turn about the axis perpendicular to f in the x-y plane: 2 k k^T - I.
xform halfTurn(double fx, double fy)
{
    double u = fy, w = fx;
    if (u == 0.0 && w == 0.0) u = 1.0;
    const double l = std::sqrt(u * u + w * w);
    const double kx = u / l, ky = -w / l;
    xform r;
    r(0, 0) = 2 * kx * kx - 1;
    r(0, 1) = 2 * kx * ky;
    r(1, 0) = 2 * kx * ky;
    r(1, 1) = 2 * ky * ky - 1;
    r(2, 2) = -1;
    return r;
}

}  // namespace

xform rotationBetween(double fx, double fy, double fz, double tx, double ty, double tz, double tolerance)
{
    if (!finite3(fx, fy, fz) || !finite3(tx, ty, tz)) return xform();
    if (fx * fx + fy * fy + fz * fz == 0.0 || tx * tx + ty * ty + tz * tz == 0.0) return xform();
    unitInPlace(fx, fy, fz);
    unitInPlace(tx, ty, tz);

    if (std::fabs(fx + tx) < tolerance && std::fabs(fy + ty) < tolerance && std::fabs(fz + tz) < tolerance)
        return halfTurn(fx, fy);

    // The rotation by arccos(f . t) about v = f x t, that is I + [v]x + [v]x^2 / (1 + c).
    // It is evaluated as I + sin(a) [k]x + (1 - cos(a)) [k]x^2 with the unit axis
    // k and the angle a = atan2(|v|, c): the same matrix, but it stays orthonormal
    // and exact near opposite directions, where 1 + c loses every digit. v is
    // taken as f x (f + t), which avoids the cancellation in f x t there.
    const double sx = fx + tx, sy = fy + ty, sz = fz + tz;
    const double vx = fy * sz - fz * sy, vy = fz * sx - fx * sz, vz = fx * sy - fy * sx;
    const double c = fx * tx + fy * ty + fz * tz;
    const double vn = std::sqrt(vx * vx + vy * vy + vz * vz);
    if (vn == 0.0) {
        // Parallel: equal directions give the identity; exactly opposite ones,
        // which a tolerance of zero or less lets through, the half turn.
        return c < 0.0 ? halfTurn(fx, fy) : xform();
    }
    const double h = std::hypot(vn, c);
    const double sn = vn / h, omc = 1.0 - c / h;
    const double kx = vx / vn, ky = vy / vn, kz = vz / vn;
    const double K[3][3] = {{0, -kz, ky}, {kz, 0, -kx}, {-ky, kx, 0}};
    xform r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double k2 = 0.0;
            for (int m = 0; m < 3; ++m) k2 += K[i][m] * K[m][j];
            r(i, j) = (i == j ? 1.0 : 0.0) + sn * K[i][j] + omc * k2;
        }
    return r;
}

}  // namespace meshkernel
