// Whole-mesh transforms and filters: moving a mesh by a 4x4 transform (with its
// normals and local frame), reversing faces, offsetting along normals, clipping,
// eroding the border, adding noise, thinning point lists and local normal
// estimates from a KD-tree neighbourhood. Also the kernel's shared pseudo-random
// source tinyrnd.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Mesh.h"
#include "Vec.h"

namespace meshkernel {

class KDtree;

// The kernel's shared pseudo-random source: a 32-bit LCG state starting at 0,
// advanced by state * 1664525 + 1013904223 on every draw; the draw is the new
// state times 2^-32 as a float (a value in [0, 1]). Concurrent draws are race-free
// (the state advances by compare-exchange), and one thread alone sees exactly
// the sequence above.
float tinyrnd();

namespace detail {
// The generator state behind tinyrnd(); exposed so tests can start from a known
// state. Kernel code only draws through tinyrnd().
std::atomic<uint32_t>& tinyrnd_state();
}  // namespace detail

// Applies xf to the local frame (frame = true) and/or to the positions and normals
// (geometry = true). Normals follow the inverse transpose and are renormalised. A
// normal list that is not one per vertex is treated as absent and left alone. A
// valid bounding box / sphere is rebuilt; an invalid one stays invalid.
void apply_xform(Mesh* mesh, const xform& xf, bool frame = true, bool geometry = true);

// Translation, rotation (radians, about an axis through the origin) and scaling,
// each applied to frame and geometry.
void trans(Mesh* mesh, const point& t);
void rot(Mesh* mesh, float angle, const point& axis);
void scale(Mesh* mesh, float s);
void scale(Mesh* mesh, float sx, float sy, float sz);
// Scale by s along dir only; a zero direction leaves the mesh unchanged.
void scale(Mesh* mesh, float s, const point& dir);

// Reverses every face (swaps corners 0 and 2); strips are rebuilt when present.
void faceflip(Mesh* mesh);
// Volume enclosed by the faces, positive when a closed mesh's faces look outward
// (summed in face order, so the same on any number of threads).
double signedVolume(const Mesh* mesh);
// Reverses every face (and normal) of a closed mesh that encloses a negative
// volume, so that its faces look outward; true when it did.
bool orientOutward(Mesh* mesh);
// A copy of a closed mesh that encloses a negative volume, turned outward (the
// caller owns it); null when the mesh already looks outward and can be used as is.
std::unique_ptr<Mesh> outwardCopy(Mesh* mesh);
// Moves every vertex by d along its normal (normals are built when missing).
void offset(Mesh* mesh, float d);
// Removes the vertices outside the box (those on its surface stay) and their faces.
void clip(Mesh* mesh, const box& b);
// Removes every boundary vertex with its faces (one ring per call).
void erode(Mesh* mesh);
// Repeatedly removes faces whose three corners are boundary vertices; true when
// anything was removed.
bool erode3bdyfaces(Mesh* mesh);
// Random displacement of every vertex towards its neighbours and along its normal,
// drawn from tinyrnd.
void noisify(Mesh* mesh, float amount);

// Drops consecutive points whose squared distance to the last kept point is at
// most minDist2; true when the list shrank.
bool cleanRedundantPoints(std::vector<point>& pts, float minDist2);

// Mean normal of the k vertices nearest to p (unit length, (1, 0, 0) when nothing
// is found). The tree must index mesh->vertices; the mesh must have normals.
point localNormalByPoint(Mesh* mesh, const KDtree* kd, point p, int k);
point localNormalByIndex(Mesh* mesh, const KDtree* kd, int v, int k);
// Mean normal of the vertices closer than r to p (unit length, (1, 0, 0) when none).
point localNormalByPointByDistance(Mesh* mesh, const KDtree* kd, point p, float r);
point localNormalByIndexByDistance(Mesh* mesh, const KDtree* kd, int v, float r);

}  // namespace meshkernel
