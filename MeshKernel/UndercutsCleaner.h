// Removes the vertices of a mesh that are hidden when it is seen along a
// direction: every edge with a hidden end collapses onto its other end (onto its
// first end when both are hidden), pass after pass, until none can. A vertex is
// hidden through a triangle when that triangle faces along the direction and a
// ray from the vertex along the direction meets the mesh beyond 0.05 (in
// multiples of the direction's length).
//
// The ray tests always run against the mesh given at construction through an
// octree over its faces that the caller builds; both must stay alive and
// unchanged while the cleaner is used. The working arrays are filled once: a
// second clean() continues from the first result. Runs on the calling thread.
#pragma once

#include "Decimator.h"

namespace meshkernel {

class Octree;

class UndercutsCleaner : public DecimatorCore {
public:
    UndercutsCleaner(Mesh* mesh, Octree* octree, point direction);
    ~UndercutsCleaner() override = default;

    // New mesh owned by the caller: the cleaned positions and faces with vertex
    // normals. A mesh without faces gives an empty mesh.
    Mesh* clean(bool verbose);

protected:
    double edgeError(int i, int k, int third, vec3f& placement) override;

private:
    double calculate_error(int i, int k, int third, vec3f& placement);

    Mesh* mesh;
    Octree* octree;
    point direction;
};

}  // namespace meshkernel
