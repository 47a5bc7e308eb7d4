// Poisson surface reconstruction of oriented point sets, and trimming of the
// reconstructed surface by the sampling density at its vertices.
//
// In memory:
//   poissonReconstruct   oriented points -> watertight surface, optionally with a
//                        density value per vertex (Mesh::values)
//   trimByDensity        smooths the values, cuts the surface along the level
//                        `trim` keeping the denser side, drops small islands
// On PLY files (the kit's two tools):
//   runPoissonReconstruction  reads points with normals, writes the surface
//                             (binary PLY, with a "value" property when asked)
//   runSurfaceTrimmer         reads such a surface, writes the trimmed one
//
// The density of a vertex is the octree depth at which the points near it are
// sampled: log2(W / s), W the width of the points' bounding cube and s the mean
// distance from the vertex to its 8 nearest points. Parts of the surface far
// from any point (closed-over holes) get low values; a trim value a little below
// the reconstruction depth keeps the sampled parts.
//
// Options belong to each call; nothing is kept between calls. Errors are
// returned, never ended on.
#pragma once

#include <string>

#include "Mesh.h"

namespace meshkernel {

struct PoissonOptions {
    int depth = 8;         // octree depth of the reconstruction
    int boundary = 3;      // 1 free, 2 Dirichlet, 3 Neumann (see poissonReconstruct)
    bool density = false;  // store a density value per output vertex
};

// A new mesh (owned by the caller) through the points of `cloud`, which must
// carry one normal per vertex (pointing outwards). Faces of the cloud are
// ignored. The boundary type is checked (1 to 3) but the reconstruction has one
// treatment of the domain border: the implicit function is pinned at the border
// of its refinement, far from the points, so the three types give the same
// closed surface. Null, with a reason in `error`, on bad input or failure.
Mesh* poissonReconstruct(const Mesh* cloud, const PoissonOptions& options, std::string* error = nullptr);

// Fills mesh->values with the density of every vertex with respect to `cloud`.
void poissonDensity(Mesh* mesh, const Mesh* cloud);

// Trims `mesh` in place by its per-vertex values: `smooth` rounds of averaging
// each value with its neighbours', then every face is cut along the level
// `trim` and the part at or above it is kept (new vertices on the cut edges,
// values and colours interpolated), then connected pieces whose area is below
// aRatio times the kept area are removed with the vertices no face uses. False
// (mesh unchanged) when the mesh has no value per vertex.
bool trimByDensity(Mesh* mesh, int smooth, float trim, float aRatio);

// The reconstruction tool: option "in" (PLY with normals), "out", "bType" (used
// when 1, 2 or 3), "depth", "density". False, with a line on standard error,
// when the input cannot be read, has no normals, or nothing was written.
bool runPoissonReconstruction(const std::string& in, const std::string& out, int depth, bool density, int bType);

// The trimming tool on `in` (a PLY surface with a "value" per vertex): returns
// 1 after writing the trimmed surface (with its colours when the vertices have
// red, green and blue, or r, g and b, properties) to `out`, and 0 (false) for
// every refusal: doing nothing when the vertices carry no value; with a line on
// standard error when the header cannot be read ("[ERROR] Failed to read ply
// header: <in>"), the body is short or malformed, or `out` cannot be written.
int runSurfaceTrimmer(const std::string& in, const std::string& out, int smooth, float trim, float aRatio);

}  // namespace meshkernel
