// Nearest face of a mesh along a ray, through the mesh's octree, and a helper
// that builds that octree the usual way.
#pragma once

#include "Mesh.h"
#include "Octree.h"

namespace meshkernel {

// The face of `mesh` hit first by the ray origin + t * direction (t > machine
// epsilon, double precision; both faces sides count). Only the faces stored in
// the octree nodes whose faces' box the ray meets are tested, each once (every
// face the ray hits is among them); among equally near
// hits the lowest face index wins. On a hit, `hitPoint` = origin + t * direction
// and `face` is the face index; otherwise `face` is -1 and `hitPoint` is left
// unchanged. The octree must have been built over this mesh as it is now; it
// and the mesh are only read. False for a null mesh or octree.
bool intersectWithRay(const Mesh* mesh, Octree* octree, point& hitPoint, int& face, point origin, point direction);

// A new octree (owned by the caller) over the mesh's faces: centred on the
// mesh's bounding sphere (computed when not valid), half size its radius,
// minimum cell size radius / 30, already built. Null for a null mesh.
Octree* buildMeshOctree(Mesh* mesh);

}  // namespace meshkernel
