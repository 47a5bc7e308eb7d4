/*
 * Limits how far a point may slide along the lever's track, and finds where lever and track cross
 * by solving for the closest points of two lines.
 */
#include "LeverGeometry.h"

#include <algorithm>

namespace meshkernel {

float clampLeverTrack(float t, const point& E, const point& D, const point& F)
{
    const float limit = dot(F - E, D) + 5.3f;
    // The upper bound goes first so that the lower one can override it: with E equal to F, t = -2
    // gives 5.3.
    if (t > -0.35f) t = -0.35f;
    if (limit > t) t = limit;
    return t;
}

bool leverMeetsTrack(const point& F, const point& v, const point& E, const point& D, point& meeting)
{
    // Closest points of the lines F + s u and E + s' w, in double precision.
    const dvec3 p(F[0], F[1], F[2]), q(E[0], E[1], E[2]);
    const dvec3 u(v[0], v[1], v[2]), w(-D[0], -D[1], -D[2]);
    const dvec3 x = cross(u, w);
    if (len2(x) < 1e-5) return false;
    const dvec3 r = q - p;
    const double a = dot(u, u), b = dot(u, w), c = dot(w, w), d = dot(u, r), e = dot(w, r);
    const double den = a * c - b * b;
    // In exact arithmetic den equals len2(x); rounding may still cancel it to zero.
    if (den == 0.0) return false;
    const double s = (d * c - b * e) / den;
    const double sp = (b * d - a * e) / den;
    const dvec3 onLever = p + u * s, onTrack = q + w * sp;
    if (!(s > -1e-5 && sp >= -1e-5 && len(onLever - onTrack) < 1e-5)) return false;
    meeting = point(float(onTrack[0]), float(onTrack[1]), float(onTrack[2]));
    return true;
}

}  // namespace meshkernel
