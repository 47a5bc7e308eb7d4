// Registration entry points built on the ICP engine: aligning one placed mesh onto
// another, refining an approximate symmetry plane of a mesh by registering it onto
// its own mirror image, and registering one polyline onto another.
#pragma once

#include <vector>

#include "Mesh.h"
#include "Vec.h"

namespace meshkernel {

// Registers mesh 2 (placed by *xf2) onto mesh 1 (placed by *xf1) with two ICP runs
// (maxdist 5). With checkOverlap, meshes whose overlap measure is below 10% of the
// smaller face count are refused ("Insufficient overlap"). On success writes the
// final distance to *distance, refines *xf2 and returns true; on failure *xf2 and
// *distance are left exactly as passed.
bool icpAlignMeshes(Mesh* mesh1, Mesh* mesh2, const xform* xf1, xform* xf2, float* distance, bool do_affine,
                    bool do_scale, int verbose, bool checkOverlap);

// Improves the plane (planePoint, unit planeNormal) about which the mesh is roughly
// symmetric: a mirror copy is registered onto the mesh and a plane is fitted
// through midpoints between about 30 vertices and their registered mirror images.
// The fitted normal is turned to the side of planeNormal. Per-vertex normals are
// computed when missing. Returns false (outputs untouched) when an output pointer
// is null, the registration fails or the midpoints do not span a plane.
bool refineSymmetryPlane(Mesh* mesh, point* centroid, point* normal, point* axis1, point* axis2, float* radius,
                         point planePoint, point planeNormal, double* residual);

// Registers polyline 2 onto polyline 1 as point clouds, with isotropic scale, and
// moves polyline 2 in place. Returns the distance of the last registration, or a
// negative value on failure (polyline 2 then unchanged).
float registerCurves(const std::vector<point>& curve1, std::vector<point>& curve2);

}  // namespace meshkernel
