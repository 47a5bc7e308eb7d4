// Whole-mesh measures and normalisations: centre of mass and second moment of a
// point set or a surface, normalisation to unit spread, rotation onto the
// principal axes (exact or snapped to the coordinate axes), and consistent
// re-orientation of the faces of every connected component.
#pragma once

#include <vector>

#include "Mesh.h"
#include "SymEigen.h"
#include "Vec.h"

namespace meshkernel {

// Mean of the points; (0, 0, 0) for an empty list.
point point_center_of_mass(const std::vector<point>& pts);

// Area-weighted centroid of the faces; the mean of the vertices when the mesh has
// neither faces nor strips. (0, 0, 0) when there is nothing to average (no
// vertices, or faces of zero total area).
point mesh_center_of_mass(Mesh* mesh);

// Second moment about the origin (the mean is not subtracted) of the points. All
// zero for an empty list.
void point_covariance(const std::vector<point>& pts, float C[3][3]);

// Second moment about the origin of the surface (area spread uniformly over the
// faces), or of the vertices when there are neither faces nor strips. All zero
// when there is nothing to average.
void mesh_covariance(Mesh* mesh, float C[3][3]);

// Scales the mesh about its centre of mass so that the mean squared distance of
// its surface from that centre is 1. Degenerate meshes are left unchanged.
void normalize_variance(Mesh* mesh);

// Rotates the mesh about its centre of mass so that its directions of largest,
// middle and smallest spread lie along x, y and z. Degenerate meshes are left
// unchanged.
void pca_rotate(Mesh* mesh);

// As pca_rotate, with each principal axis snapped to the nearest coordinate axis
// (a rotation by multiples of 90 degrees).
void pca_snap(Mesh* mesh);

// Makes the face orientation consistent within every edge-connected component and
// between components (face 0's orientation stands). Afterwards flags holds each
// face's component number. Strips are dropped; the across-edge table is dropped
// when a face was turned.
void orient(Mesh* mesh);

}  // namespace meshkernel
