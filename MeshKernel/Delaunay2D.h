// Delaunay triangulation of points in a plane (CGAL), for re-triangulating a
// surface seen along a direction.
#pragma once

#include <vector>

namespace meshkernel {

// Triangles of the Delaunay triangulation of the points (u[i], v[i]), three
// point indices each, counter-clockwise in the (u, v) plane. Points that
// coincide are triangulated once (the first of them); points that are not
// finite are left out. Empty when the points do not span a plane (fewer than
// three, or all on one line).
std::vector<int> delaunay2D(const std::vector<double>& u, const std::vector<double>& v);

}  // namespace meshkernel
