// Independent reference computations for the distance and closest-point tests:
// the closest point of a triangle in double precision (region tests on the
// barycentric parameters) and brute-force scans over every face of a mesh.
#pragma once

#include <cmath>
#include <limits>

#include "Mesh.h"

namespace refgeo {

using meshkernel::dvec3;
using meshkernel::Mesh;
using meshkernel::point;

inline dvec3 toD(const point& p) { return dvec3(p[0], p[1], p[2]); }

// Closest point of triangle (a, b, c) to p, in double.
inline dvec3 closestOnTriangle(const dvec3& p, const dvec3& a, const dvec3& b, const dvec3& c)
{
    const dvec3 ab = b - a, ac = c - a, ap = p - a;
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const dvec3 bp = p - b;
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const dvec3 cp = p - c;
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const double denom = 1.0 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

inline double distanceToFace(const Mesh* m, int f, const point& p)
{
    const Mesh::Face& fc = m->faces[size_t(f)];
    const dvec3 q = closestOnTriangle(toD(p), toD(m->vertices[size_t(fc[0])]), toD(m->vertices[size_t(fc[1])]),
                                      toD(m->vertices[size_t(fc[2])]));
    return len(q - toD(p));
}

// Smallest distance from p to any face, by scanning them all.
inline double distanceToMesh(const Mesh* m, const point& p)
{
    double best = std::numeric_limits<double>::infinity();
    for (int f = 0; f < int(m->faces.size()); ++f) best = std::min(best, distanceToFace(m, f, p));
    return best;
}

}  // namespace refgeo
