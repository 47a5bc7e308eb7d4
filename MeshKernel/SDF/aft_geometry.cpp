/*
 * Stateless vector and triangle helpers plus a generator of test points. A circumcentre is set up
 * as three plane equations and solved through LinearSystem3 by SolveCramer3, whose refusal is
 * passed back to the caller. Normals and search balls rely on normalized, so degenerate input
 * gives them a fixed axis, not an error.
 */
#include "SDF/aft_geometry.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

namespace meshkernel {

using namespace aftgeo;

Coord3D aftgeo::normalized(const Coord3D& a)
{
    // The negated test also catches NaN; a squared length that overflows takes the same fallback.
    const double l = std::sqrt(dot(a, a));
    if (!(l > 0.0) || !std::isfinite(l)) return {1.0, 0.0, 0.0};
    return mul(a, 1.0 / l);
}

// Each pass puts r in column c. Only an exactly zero determinant counts as singular; overflow from
// a tiny one is caught at the end. out must not overlap m or r, which later passes read again.
bool SolveCramer3(const double m[3][3], const double r[3], double out[3])
{
    auto det3 = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det3(m);
    if (d == 0.0 || !std::isfinite(d)) return false;
    for (int c = 0; c < 3; ++c) {
        double a[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) a[i][j] = (j == c) ? r[i] : m[i][j];
        out[c] = det3(a) / d;
    }
    return std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]);
}

Coord3D TriangleUnitNormal(const Coord3D& p1, const Coord3D& p2, const Coord3D& p3)
{
    return normalized(cross(sub(p2, p1), sub(p3, p1)));
}

bool CircumCenter3(const Coord3D& p1, const Coord3D& p2, const Coord3D& p3, Coord3D* o, double* r2)
{
    // The centre lies in the plane of the points and on the two bisecting
    // planes of p1 p2 and p1 p3.
    const Coord3D u = sub(p2, p1), v = sub(p3, p1);
    // Left unnormalised, n makes the determinant |u x v|^2, which vanishes for collinear points; o
    // and r2 then stay untouched.
    const Coord3D n = cross(u, v);
    LinearSystem3 s;
    const Coord3D rows[3] = {n, u, v};
    for (int i = 0; i < 3; ++i) {
        s.m[i][0] = rows[i].x;
        s.m[i][1] = rows[i].y;
        s.m[i][2] = rows[i].z;
    }
    s.r[0] = dot(n, p1);
    s.r[1] = dot(u, mul(add(p1, p2), 0.5));
    s.r[2] = dot(v, mul(add(p1, p3), 0.5));
    double x[3];
    if (!s.Solve(x)) return false;
    *o = {x[0], x[1], x[2]};
    *r2 = std::min(dist2(*o, p1), std::min(dist2(*o, p2), dist2(*o, p3)));
    return true;
}

double TrianglesNormalDot(const Coord3D& a, const Coord3D& b, const Coord3D& c, const Coord3D& d)
{
    return dot(TriangleUnitNormal(a, b, c), TriangleUnitNormal(b, a, d));
}

void SearchBall(const Coord3D& a, const Coord3D& b, const Coord3D& nt, double x, Coord3D* centre, double* radius)
{
    const double L = std::sqrt(dist2(a, b));
    // For L = 2 and x = 0.5, R is 1.5, the centre lies about 1.299 from the midpoint and the
    // radius is about 1.639.
    const double R = L * (1.0 + x) / 2.0;
    const Coord3D w = normalized(cross(sub(b, a), nt));
    *centre = add(mul(add(a, b), 0.5), mul(w, R * 0.866025403785));
    *radius = std::sqrt(dist2(a, *centre)) * 0.9999999;
}

void SearchBallUnit(const Coord3D& a, const Coord3D& b, const Coord3D& nt, Coord3D* centre, double* radius)
{
    // With x = 1 the centre is the apex of an equilateral triangle on the edge.
    SearchBall(a, b, nt, 1.0, centre, radius);
}

std::vector<double> RandomTestCloud(int n)
{
    return RandomTestCloud(n, std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count()));
}

std::vector<double> RandomTestCloud(int n, std::uint64_t seed)
{
    if (n <= 0) return {};
    std::mt19937_64 rng(seed);
    std::vector<double> c(size_t(n) * 3);
    std::uint64_t largest = 0;
    for (double& v : c) {
        const std::uint64_t k = rng() >> 33;  // 31 random bits
        largest = std::max(largest, k);
        v = double(k);
    }
    // If every draw were 0, dividing would fill the cloud with NaN.
    if (largest > 0)
        for (double& v : c) v /= double(largest);
    return c;
}

}  // namespace meshkernel
