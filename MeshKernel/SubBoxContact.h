// Contact between the collision sub-boxes of a placed part (an expander screw)
// and the vertices of a surface (an arch scan), and the approach of such a part
// toward the surface in equal steps until a vertex first enters a box.
//
// A box covers the points whose offset from its centre, projected on each of the
// part's frame axes X, Y, Z, is smaller in absolute value than its half-extent
// on that axis (strict inequalities). Only the surface vertices near a box are
// looked at: one radius query per box around its centre (radius = the length of
// its half-extents), kept within the part's search sphere. Stateless; any
// thread may call while nothing changes the tree.
#pragma once

#include <vector>

#include "KDtree.h"
#include "Vec.h"

namespace meshkernel {

struct CollisionSubBox {
    point centre;
    point halfSize;
};

// True when p lies strictly inside one of the boxes.
bool pointInSubBoxes(const point& p, const std::vector<CollisionSubBox>& boxes, const point& X, const point& Y,
                     const point& Z);

// True when a vertex of the tree lies inside one of the boxes moved by `offset`
// and within `radius` of `sphereCentre` + `offset` (a radius of 0 or less finds
// nothing). `scratch` holds the query results between calls.
bool subBoxesTouch(const KDtree& tree, const point& sphereCentre, float radius,
                   const std::vector<CollisionSubBox>& boxes, const point& X, const point& Y, const point& Z,
                   const point& offset, std::vector<const float*>& scratch);

// The approach of a part toward a surface: the part goes back by `backoff`
// steps, then moves forward one step at a time, at most maxSteps times; at the
// first contact it goes back one step and stops; without a contact it returns to
// where the back-off put it. The search sphere (centre, radius) is the part's
// own, moving with it; `radius` is 1.5 times the part's bounding radius.
struct SubBoxApproach {
    int contactStep = 0;  // 1-based forward step that made contact; 0 for none
    int netSteps = 0;     // final place = start + netSteps * step
};
SubBoxApproach approachUntilContact(const KDtree& tree, const point& sphereCentre, float radius,
                                    const std::vector<CollisionSubBox>& boxes, const point& X, const point& Y,
                                    const point& Z, const point& step, int maxSteps = 100, int backoff = 6);

}  // namespace meshkernel
