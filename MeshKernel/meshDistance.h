// Exact distance from a point to a triangle mesh, signed for closed and
// consistently oriented meshes.
//
// The nearest point is found by descending a four-way tree of axis-aligned boxes
// over leaves of four faces (median splits along the longest axis), the four
// boxes of a node and the four faces of a leaf tested at once. Among equally near
// faces the one of the lowest index is the answer, so the answer does not depend
// on the order of the search, a hint or the thread. The sign comes from
// angle-weighted pseudo-normals: the nearest feature of the surface (a corner,
// an edge or the inside of a face) decides which normal the offset from the
// nearest point is compared with. Points on the side the faces' normals point to
// ((b - a) x (c - a) for a face a, b, c) are positive, the others negative: a
// closed mesh with counter-clockwise faces seen from outside is negative inside.
//
// The object is built in its constructor over a mesh that must outlive it with
// its vertices and faces unchanged. Queries only read: any number of threads may
// query one object at once.
#pragma once

#include <memory>

#include "Vec.h"

namespace meshkernel {

class Mesh;

class meshDistance {
public:
    // Builds the structure. A null mesh, or one without a usable face (faces with
    // a vertex index out of range are left out), leaves it unconstructed: every
    // query then answers +infinity.
    explicit meshDistance(const Mesh* mesh);
    ~meshDistance();
    meshDistance(const meshDistance&) = delete;
    meshDistance& operator=(const meshDistance&) = delete;

    // Signed distance from p to the surface; +infinity when nothing was built or
    // no face gives a usable nearest point (e.g. p not finite).
    float getSignedDistanceFrom(const point& p) const;
    // The same, starting from a face that is probably near p, such as the answer
    // for a neighbouring point: `hint` is a face index (or -1) and receives the
    // nearest face found (-1 when none). The answer is the one without the hint;
    // the search only prunes more of the tree from the start.
    float getSignedDistanceFrom(const point& p, int& hint) const;
    // The same, and the nearest surface point ((0, 0, 0) when none was found).
    float getSignedDistanceFromTo(const point& p, point& nearest) const;
    // Distance without sign; +infinity as above.
    float getUnsignedDistanceFrom(const point& p) const;
    // The same with a hint, as for the signed distance.
    float getUnsignedDistanceFrom(const point& p, int& hint) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace meshkernel
