// Constrained Delaunay triangulation of a planar domain: a boundary ring, hole
// rings and free points inside, the triangles kept being those inside the
// boundary and outside every hole (by the nesting of the constrained edges).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "EarClipping.h"

namespace meshkernel {

struct PlanarTriangulation {
    // The input points (boundary, then holes, then free points, in order),
    // followed by the points the triangulation had to add where constraints
    // cross. Repeated input points all keep their entry; triangles use the
    // first of them.
    std::vector<std::array<double, 2>> points;
    // Counter-clockwise triangles (x right, y up) as indices into points.
    std::vector<std::array<int, 3>> triangles;
    // Number of points the triangulation added (crossings of constraints).
    int addedPoints = 0;
};

// Triangulates the domain. The rings are closed (the last point joins the
// first; a repeated first point is harmless). Returns false, with an empty
// result and the reason in error (when given), when a coordinate is not finite
// or the triangulation refuses the input; never throws.
bool constrainedDelaunay(const Ring2D& boundary, const std::vector<Ring2D>& holes, const Ring2D& freePoints,
                         PlanarTriangulation& out, std::string* error = nullptr);

}  // namespace meshkernel
