// Gaussian filters over the surface of a mesh: smoothing of per-vertex fields,
// normals, curvature tensors and curvature derivatives, and two filters that move
// the vertices (a plain and a feature-preserving bilateral one).
//
// Each vertex's new value is a weighted mean over the surface around it: the
// weights are a Gaussian of the distance (cut off at three sigma), the area that
// belongs to each vertex or face, and (for the vertex filters) the agreement of
// normals; the surface is walked outward from the vertex until the weights
// vanish, never through a vertex whose normal faces away. Every filter computes
// all new values from the values before the pass and stores them afterwards, so
// the results depend neither on vertex order nor on the number of threads.
//
// sigma is the filter width in model units. A mesh without vertices is left
// unchanged; a vertex with no neighbours keeps its own value. Progress lines go
// through the verbose print only.
#pragma once

#include <vector>

#include "Mesh.h"

namespace meshkernel {

// Replaces a per-vertex field (one value per vertex; any other length leaves it
// unchanged) by its filtered values.
void diffuse_vector(Mesh* mesh, std::vector<float>& field, float sigma);
void diffuse_vector(Mesh* mesh, std::vector<Vec<2, float>>& field, float sigma);
void diffuse_vector(Mesh* mesh, std::vector<Vec<3, float>>& field, float sigma);
void diffuse_vector(Mesh* mesh, std::vector<Vec<4, float>>& field, float sigma);

// Filters the vertex normals; each result is made unit length, and a filtered
// normal that cancels out becomes (1, 0, 0).
void diffuse_normals(Mesh* mesh, float sigma);

// Filters the curvature tensors (each neighbour's tensor re-expressed in the
// centre's principal frame) and replaces the principal directions and curvatures
// by those of the filtered tensors.
void diffuse_curv(Mesh* mesh, float sigma);

// Filters the curvature-derivative tensors, each re-expressed in the centre's
// principal frame.
void diffuse_dcurv(Mesh* mesh, float sigma);

// Smooths the vertex positions: the normals are filtered with sigma / 2 (and
// left so), then every vertex moves by its filtered displacement minus the
// filtered displacement of its neighbourhood, which keeps the volume from
// shrinking as plain averaging would.
void smooth_mesh(Mesh* mesh, float sigma);

// Feature-preserving smoothing: the positions are first mollified, then every
// vertex moves to a weighted mean of its projections onto the planes of the
// faces around it; sigma1 is the spatial width and sigma2 the width of the
// difference between a projection and the vertex, so faces across a sharp edge
// hardly pull. Vertices without faces stay.
void bilateral_smooth_mesh(Mesh* mesh, float sigma1, float sigma2);

}  // namespace meshkernel
