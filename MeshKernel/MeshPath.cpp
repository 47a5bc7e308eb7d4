/*
 * Thins a dense curve to spaced handle points in one pass at construction, after sizing the list
 * from the closed length; the accessors check their index.
 */
#include "MeshPath.h"

#include <cmath>

namespace meshkernel {

MeshPath::MeshPath(Mesh* m, const std::vector<point>& points) : mesh(m)
{
    const size_t n = points.size();
    float closed = 0.0f;
    for (size_t i = 0; i < n; ++i) closed += dist(points[i], points[(i + 1) % n]);
    Mesh::dprintf("Raw Curve length %f\n", double(closed));
    const float half = closed * 0.5f;
    // Converting a non-finite or too large float to int is undefined, so such lengths give 0,
    // which only skips the reserve.
    const int estimate = std::isfinite(half) && half < 1e8f ? int(half) : 0;
    Mesh::dprintf("Approximated Handlers number %d\n", estimate);
    if (estimate > 0) handlers.reserve(size_t(estimate));
    if (n >= 2) {
        float gathered = 0.0f;
        for (size_t i = 0; i + 1 < n; ++i) {
            gathered += dist(points[i], points[i + 1]);
            // Three segments of 1.5 gather 3.0 at points[2], which becomes a handle; the last 1.5
            // adds none.
            if (gathered >= 2.0f) {
                handlers.push_back(points[i + 1]);
                gathered = 0.0f;
            }
        }
    }
    Mesh::dprintf("Handlers number %d", int(handlers.size()));
}

point MeshPath::at(int i) const { return i < 0 || i >= size() ? point() : path[size_t(i)]; }

point MeshPath::handler_at(int i) const { return i < 0 || i >= handler_size() ? point() : handlers[size_t(i)]; }

}  // namespace meshkernel
