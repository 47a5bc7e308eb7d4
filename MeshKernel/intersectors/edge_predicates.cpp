// Fold-over and point-on-edge predicates, every coordinate operation in float.
#include "intersectors/edge_predicates.h"

namespace meshkernel {

bool triangles_folded_on_edge(point a, point b, point c, point d)
{
    const point u = a - b, v = a - c, w = a - d;
    const point n1 = cross(u, v), n2 = cross(u, w);
    if (dot(n1, n2) <= 0.0f) return false;
    const point k = cross(n1, n2);
    const double k2 = double(len2(k)), n12 = double(len2(n1)), n22 = double(len2(n2));
    // sin^2 of the angle between the normals at most 1e-6.
    return n22 * (n12 * 1e-6) >= k2;
}

bool point_on_edge_or_side(point a, point b, point c, point n, float tol, float& side)
{
    const point u = a - b, w = a - c;
    const point k = cross(u, w);  // |k| / |u|: distance of c from the line a-b
    if (len2(u) * (tol * tol) > len2(k) && dot(b - c, a - c) <= 0.0f) return true;
    side = dot(k, n);
    return false;
}

}  // namespace meshkernel
