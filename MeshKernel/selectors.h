// Selection and neighbourhood operations on a mesh.
#pragma once

#include <vector>

#include "Mesh.h"

namespace meshkernel {

// The faces of faceList that can be reached from faceList[index] by crossing
// edges (across_edge) without leaving faceList, in the order the walk finds them.
// flags is indexed by face: only faces marked 0 are entered, and each one entered
// is marked 1. The caller builds across_edge and sizes flags to the face count;
// an index outside faceList, or a start face that is not marked 0, gives an empty
// list. Membership is a linear search of faceList, meant for short lists such as
// the faces around one vertex.
std::vector<int> collectConnectedFaces(Mesh* mesh, int index, const std::vector<int>& faceList);

}  // namespace meshkernel
