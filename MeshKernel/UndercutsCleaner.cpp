// Undercut removal by zero-cost collapses of edges with a hidden end.
#include "UndercutsCleaner.h"

#include <cmath>

#include "selectors.h"

namespace meshkernel {

// The mesh pointer is passed to DecimatorCore and also kept here, because calculate_error casts
// its rays against that mesh while it reads positions from the vertices array.
UndercutsCleaner::UndercutsCleaner(Mesh* m, Octree* tree, point dir)
    : DecimatorCore(m), mesh(m), octree(tree), direction(dir)
{
}

double UndercutsCleaner::edgeError(int i, int k, int third, vec3f& placement)
{
    return calculate_error(i, k, third, placement);
}

// The result is either 0 or 1, so it acts as a yes-or-no test for collapsing the edge. Corner m
// only supplies the triangle's facing and is not itself tested.
double UndercutsCleaner::calculate_error(int i, int k, int m, vec3f& placement)
{
    const vec3f& pi = vertices[size_t(i)].position;
    const vec3f& pk = vertices[size_t(k)].position;
    const vec3f& pm = vertices[size_t(m)].position;
    auto unitTo = [](const vec3f& from, const vec3f& to) {
        const double x = to.x - from.x, y = to.y - from.y, z = to.z - from.z;
        const double l = std::sqrt(x * x + y * y + z * z);
        return vec3f(x / l, y / l, z / l);
    };
    const vec3f e1 = unitTo(pi, pk), e2 = unitTo(pi, pm);
    // The cross product of two unit vectors is as long as the sine of the corner angle, so nn
    // gives the facing but is not a unit normal.
    const point nn(float(e1.y * e2.z - e1.z * e2.y), float(e1.z * e2.x - e1.x * e2.z),
                   float(e1.x * e2.y - e1.y * e2.x));
    const bool hiddenI =
        rayHitsMeshFromFront(mesh, octree, direction, point(float(pi.x), float(pi.y), float(pi.z)), nn);
    const bool hiddenK =
        rayHitsMeshFromFront(mesh, octree, direction, point(float(pk.x), float(pk.y), float(pk.z)), nn);
    // This case must come first: with both ends hidden, the next branch would also match and
    // choose pk instead of pi.
    if (hiddenI && hiddenK) {
        placement = pi;
        return 0.0;
    }
    if (hiddenI) {
        placement = pk;
        return 0.0;
    }
    if (hiddenK) {
        placement = pi;
        return 0.0;
    }
    // Neither end is hidden, so the cost is nonzero and placement stays unwritten.
    return 1.0;
}

Mesh* UndercutsCleaner::clean(bool verbose)
{
    zeroErrorPasses(false, false, verbose, "Selection iteration %d\n");
    return buildMesh(false);
}

}  // namespace meshkernel
