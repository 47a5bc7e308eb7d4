// Small vector constructions shared by the design operations of Command.
#pragma once

#include <cmath>

#include "Vec.h"

namespace commandgeometry {

using meshkernel::point;

// v without its component along the axis a, normalised; (1, 0, 0) when nothing is left.
inline point acrossAxis(const point& v, const point& a)
{
    return meshkernel::normalized(v - a * meshkernel::dot(v, a));
}

// Right-handed rotation of v about the axis by the angle in radians (Rodrigues
// form in double precision); a zero axis leaves v unchanged.
inline point rotateAbout(const point& v, const point& axis, double angle)
{
    const double l = std::sqrt(double(axis[0]) * axis[0] + double(axis[1]) * axis[1] + double(axis[2]) * axis[2]);
    if (l == 0.0) return v;
    const double k[3] = {axis[0] / l, axis[1] / l, axis[2] / l};
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    const double kv = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
    const double kxv[3] = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
    point r;
    for (int i = 0; i < 3; ++i) r[i] = float(v[i] * c + kxv[i] * s + k[i] * kv * t);
    return r;
}

}  // namespace commandgeometry
