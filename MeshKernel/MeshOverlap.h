// Overlap between two placed meshes: samples vertices of each mesh, finds the
// nearest vertex of the other, keeps the samples whose normals agree with it, and
// reports an overlap measure (the accepted share of the sampled point area times
// the mesh's face count, averaged over both directions) and the RMS point-to-plane
// distance over the accepted samples.
#pragma once

#include "KDtree.h"
#include "Mesh.h"
#include "Vec.h"

namespace meshkernel {

// Both directions. kd1 / kd2 must be built over mesh1->vertices / mesh2->vertices.
// Builds the normals, adjacency and point areas of both meshes when missing. rms
// is written only when the overlap is not 0.
void find_overlap(Mesh* mesh1, Mesh* mesh2, const xform& xf1, const xform& xf2, const KDtree* kd1, const KDtree* kd2,
                  float& overlap, float& rms);
// The same, building the two KD-trees for the call.
void find_overlap(Mesh* mesh1, Mesh* mesh2, const xform& xf1, const xform& xf2, float& overlap, float& rms);
// The same with both transforms the identity.
void find_overlap(Mesh* mesh1, Mesh* mesh2, float& overlap, float& rms);

// One direction, from samples of A (at most 10000, evenly spread over the index
// range) into B. overlap and rms start at 0. A's normals and point areas and B's
// normals and adjacency must be built (find_overlap does so); a mesh without them
// yields 0.
void compute_overlap_one_way(Mesh* meshA, Mesh* meshB, const xform& xfA, const xform& xfB, const KDtree* kdB,
                             float& overlap, float& rms);

}  // namespace meshkernel
