// Background run functions that rebuild the surface of a mesh from its
// vertices alone. Each takes its heap task record, works on the record's mesh
// and returns the same record:
//   workerAFT  thinned vertices -> advancing-front mesher -> self-intersecting
//              faces removed; the record's mesh is rebuilt in place
//   workerVOL  vertices with normals -> Poisson reconstruction (optionally
//              trimmed by sampling density) -> welded new mesh
//   workerDEL  vertices projected along a direction -> planar Delaunay
//              triangulation of the same vertices
// A worker touches only its own record; workers on different records may run
// at once.
#pragma once

#include "Mesh.h"

namespace meshkernel {

struct Triangulation_data {
    Mesh* mesh = nullptr;             // owned: input, and output where a worker replaces it
    int depth = 8;                    // octree depth of the Poisson reconstruction
    int boundary = 3;                 // 1 free, 2 Dirichlet, 3 Neumann
    bool trim = false;                // trim the reconstruction by density
    int trimValue = 7;                // density level kept by the trimming
    point direction = point(0, 0, 1);  // projection direction of workerDEL (unit length expected)

    Triangulation_data() = default;
    ~Triangulation_data() { delete mesh; }
    Triangulation_data(const Triangulation_data&) = delete;
    Triangulation_data& operator=(const Triangulation_data&) = delete;
};

// Vertices closer than 0.05 to a kept vertex are merged into it; the kept
// points are meshed; vertices no face uses and singular vertices are removed,
// then faces cutting through other faces and whatever that leaves singular.
// The record's mesh takes the result (positions, faces, normals) only when all
// of that succeeded; otherwise it is left exactly as it was ("Triangulation
// fail...." in verbose mode when the clean-up threw).
Triangulation_data* workerAFT(Triangulation_data* data);

// The mesh's vertices with their normals (computed when missing) are
// reconstructed at `depth`; with `trim` the surface is trimmed at `trimValue`
// (5 smoothing rounds, islands below 0.001 of the area dropped). The record's
// mesh is replaced by the welded (1e-6), cleaned result, or by null when the
// reconstruction fails. Everything happens in memory.
Triangulation_data* workerVOL(Triangulation_data* data);

// The vertices are projected onto the plane across `direction` (the rotation
// turning it onto +z; a direction pointing almost straight down maps (x, y, z)
// to (-y, -x)) and triangulated there; the record's mesh is replaced by a copy
// with those faces, singular vertices cleaned. Unchanged when the points do not
// span a plane.
Triangulation_data* workerDEL(Triangulation_data* data);

}  // namespace meshkernel
