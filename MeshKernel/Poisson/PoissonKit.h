// The reconstruction core of the Poisson kit: a watertight surface through an
// oriented point set (positions with outward normals), by CGAL's Poisson
// surface reconstruction. Kept apart from the file entries (PoissonEntries.h)
// so that only this unit includes CGAL.
#pragma once

#include <string>
#include <vector>

#include "Mesh.h"

namespace meshkernel {

// Reconstructs the surface of `points` (one outward normal per point) into
// `out` (vertices and faces replace its contents; faces turned to the side the
// normals point to). depth sets the resolution as an octree depth over the
// points' bounding cube: facets are about cube width / 2^depth, never finer
// than the points' mean spacing. False, with a reason in `error`, for fewer
// than 3 points, normals that do not match, or when the solver or the surface
// mesher gives nothing.
bool poissonKitReconstruct(const std::vector<point>& points, const std::vector<point>& normals, int depth,
                           Mesh* out, std::string* error);

}  // namespace meshkernel
