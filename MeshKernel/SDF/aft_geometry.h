// Small geometry of the point-cloud mesher on Coord3D: vector arithmetic, a
// 3 x 3 solve by Cramer's rule, circumcentres, triangle normals, the search
// ball ahead of a front edge, and a generator of random test clouds.
#pragma once

#include <cstdint>
#include <vector>

#include "SDF/aft_sds3d.h"

namespace meshkernel {

namespace aftgeo {

inline Coord3D sub(const Coord3D& a, const Coord3D& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Coord3D add(const Coord3D& a, const Coord3D& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Coord3D mul(const Coord3D& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(const Coord3D& a, const Coord3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Coord3D cross(const Coord3D& a, const Coord3D& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double dist2(const Coord3D& a, const Coord3D& b)
{
    const Coord3D d = sub(a, b);
    return dot(d, d);
}
// Unit vector; a zero (or not finite) length gives (1, 0, 0).
Coord3D normalized(const Coord3D& a);

}  // namespace aftgeo

// 3 x 3 linear system m * x = r solved by Cramer's rule; false for a singular
// (or not finite) system, out then undefined.
bool SolveCramer3(const double m[3][3], const double r[3], double out[3]);

// A stored system: fill the rows and the right-hand side, then Solve.
struct LinearSystem3 {
    double m[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    double r[3] = {0, 0, 0};
    bool Solve(double out[3]) const { return SolveCramer3(m, r, out); }
};

// Unit normal of the triangle p1, p2, p3 by its vertex order,
// (p2 - p1) x (p3 - p1) normalised ((1, 0, 0) for a degenerate triangle).
Coord3D TriangleUnitNormal(const Coord3D& p1, const Coord3D& p2, const Coord3D& p3);

// Circumcentre o and squared circumradius r2 (the smallest of the squared
// distances from o to the three points) of three points; false when they do
// not span a plane.
bool CircumCenter3(const Coord3D& p1, const Coord3D& p2, const Coord3D& p3, Coord3D* o, double* r2);

// Dot product of the unit normals of two triangles on the common edge a - b:
// (a, b, c) and its neighbour across the edge (b, a, d), which runs through it
// the other way. 1 for a flat pair, -1 for a pair folded onto itself.
double TrianglesNormalDot(const Coord3D& a, const Coord3D& b, const Coord3D& c, const Coord3D& d);

// The search ball ahead of the front edge a -> b of a triangle with unit normal
// nt: R = L (1 + x) / 2 for the edge length L, centre (a + b) / 2 + R sin 60 w
// with w = (b - a) x nt normalised (in the triangle's plane, away from it), and
// a radius a hair below the centre's distance to a (and b), so that the edge's
// ends are not listed.
void SearchBall(const Coord3D& a, const Coord3D& b, const Coord3D& nt, double x, Coord3D* centre, double* radius);
// The same with R = L (x = 1).
void SearchBallUnit(const Coord3D& a, const Coord3D& b, const Coord3D& nt, Coord3D* centre, double* radius);

// A random test cloud of n points, x, y, z per point: three random integers
// in [0, 2^31 - 1] per point, then every coordinate divided by the largest
// value drawn, so that the cloud fills the unit cube [0, 1]^3 uniformly and
// its largest coordinate is exactly 1. The first form seeds its generator from
// the clock; the second from `seed`, giving the same cloud every time. n of 0
// or less gives an empty cloud.
std::vector<double> RandomTestCloud(int n);
std::vector<double> RandomTestCloud(int n, std::uint64_t seed);

}  // namespace meshkernel
