// Undercut-free surfaces rebuilt from points.
//
// rebuildVisibleSurface keeps the part of a scanned arch that can be seen from
// the side a view direction d points to, hangs a skirt of points from the
// border of that part along -d (as long as it stays outside the model) and
// meshes the point set into a new surface: an appliance inserted along -d fits
// the result. The point set is meshed by the advancing-front mesher, or by
// Poisson reconstruction through two PLY files when the caller names them.
//
// Results are reproducible: the mesher's point orders come from generators
// seeded by the operation, so the same model gives the same surface on every
// run and thread count.
#pragma once

#include <cstdint>
#include <string>

#include "KDtree.h"
#include "Mesh.h"

namespace meshkernel {

// A vertex of the source is hidden when a ray along d from it meets a front
// face, or when a ray along d from just off the surface (a hundredth of the
// mean edge length along the vertex normal) meets any face: no point under
// an overhang is kept, whether the ray would only graze the overhang's edge
// or meet its back.
//
// A new mesh (owned by the caller), or null when meshing fails or nothing of
// the source is visible. The source must carry one normal per vertex and gains
// its adjacent-face table; `tree` is a KD-tree over its vertices.
// Both paths non-empty choose the Poisson route (files written and read there);
// otherwise the advancing-front mesher runs, up to 10 times with different point
// orders, until it gives a surface. The result's normals are computed and each
// of its connected pieces is turned on its own to face like the source (its
// faces' normals against the normals of the source vertices nearest to them).
Mesh* rebuildVisibleSurface(Mesh* source, KDtree* tree, const std::string& inputPath, const std::string& outputPath,
                            point direction);

// A new mesh made by the advancing-front mesher from the vertices of `mesh`
// (faces ignored), singular vertices cleaned and unused vertices removed; null
// when the mesher fails. The vertices are first put in a random order, in
// place (normals and other per-vertex tables are not reordered), drawn from a
// minimal standard generator seeded with `seed` (0 counts as 1).
Mesh* triangulatePointCloud(Mesh* mesh, uint32_t seed = 1);

// Writes the mesh's points and normals as ASCII PLY to inputPath, deletes the
// mesh, reconstructs with depth 9 and the Dirichlet boundary into outputPath and
// returns that surface read back, welded (1e-6) and cleaned; null when the
// reconstruction or the reading fails.
Mesh* poissonRemesh(Mesh* mesh, const std::string& inputPath, const std::string& outputPath);

// A new mesh: the source's faces visible from direction d (no vertex hidden by
// the mesh along d, facing d), its largest piece, optionally smoothed, with
// every opening but the largest (by its area seen along y) filled. Null for a
// null source.
Mesh* extractVisibleShell(Mesh* source, bool fillHoles, bool smooth, point direction);

// A new mesh (owned by the caller): the faces of `mesh` seen from direction d:
// a face stays when it faces d (unit normal . d >= 0) and none of its corners
// is hidden, a corner being hidden when a ray from it along d meets the mesh
// (front faces only, t in (1e-6, 1e30)). Unused vertices are removed, singular
// vertices cleaned and only the largest connected piece kept. The source is
// read only. Null for a null mesh.
Mesh* visibleSurfaceAlong(const Mesh* mesh, point d);

}  // namespace meshkernel
