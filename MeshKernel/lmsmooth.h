// Laplacian (umbrella) and Taubin smoothing of vertex positions, in place.
//
// Every step moves each vertex toward the plain average of its neighbours
// (uniform weights). All displacements of a step are computed from the positions
// before the step and applied afterwards, so the result does not depend on the
// vertex order or on the number of threads. Boundary vertices (neighbour count
// different from adjacent-face count) that move are pulled only toward their
// boundary neighbours, so an open border is smoothed along itself.
//
// A Taubin iteration is two steps, with the factors 0.33 and then -0.331: the
// second step undoes most of the shrinking of the first.
#pragma once

#include "Mesh.h"

namespace meshkernel {

// The full smoothing.
//
// Mesh with faces: iterations umbrella steps (Taubin: iterations pairs of steps;
// step then has no effect). With boundaryRings set and ringCount >= 1 only the
// boundary vertices and ringCount rings of neighbours around them move (the
// fixedBoundary and selectedOnly arguments are overridden); the vertex
// selection is restored afterwards and the flag table is left empty.
//
// Point cloud (no faces): each point is smoothed toward its 6 nearest points
// (found once, before the iterations) with Taubin steps in tangential mode; the
// other arguments have no effect and the neighbour table is left empty.
//
// In both cases the normals are recomputed at the end and the bounding box and
// sphere are marked out of date. A null mesh or one without vertices is left
// unchanged.
void lmsmooth(Mesh* mesh, int iterations, bool taubin, bool tangential, bool fixedBoundary, bool selectedOnly,
              bool boundaryRings, int ringCount, float step);

// Smoothing with separate switches for boundary and interior vertices: with
// taubin, iterations pairs of steps (0.33, -0.331), otherwise iterations steps
// of factor 1. Never tangential. Normals are not recomputed.
void lmsmooth2(Mesh* mesh, int iterations, bool taubin, bool moveBoundary, bool moveInterior, bool selectedOnly);

// One umbrella step with factor step. fixedBoundary keeps boundary vertices in
// place; selectedOnly moves only vertices whose selection bit is set (others
// still count as neighbours); tangential removes the part of each displacement
// along the vertex normal (normals are computed only when missing).
void umbrella(Mesh* mesh, float step, bool fixedBoundary, bool selectedOnly, bool tangential);

// One umbrella step where moveBoundary / moveInterior say which kind of vertex
// moves at all.
void umbrella2(Mesh* mesh, float step, bool moveBoundary, bool moveInterior, bool selectedOnly, bool tangential);

// One step on a point cloud: a vertex whose neighbour entry holds 4 or more
// indices moves toward the average of the listed points (itself included when
// listed). Reads the neighbour table as it is and builds nothing; in tangential
// mode uses the normals as they are.
void umbrellaCloud(Mesh* mesh, float step, bool tangential);

}  // namespace meshkernel
