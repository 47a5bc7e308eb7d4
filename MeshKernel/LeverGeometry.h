// Geometry of the digital distalizer's lever: a lever turning about a pivot F
// always points at a point sliding on a straight track E + t D. Stateless.
#pragma once

#include "Vec.h"

namespace meshkernel {

// The range of the track parameter t: from (F - E) . D + 5.3 up to -0.35; where
// the lower bound exceeds the upper one the lower bound wins.
float clampLeverTrack(float t, const point& E, const point& D, const point& F);

// Where the lever line F + s v meets the track ray E - s' D (s > -1e-5,
// s' >= -1e-5, closest points less than 1e-5 apart): true and the meeting point;
// false when the lines are parallel or do not meet there.
bool leverMeetsTrack(const point& F, const point& v, const point& E, const point& D, point& meeting);

}  // namespace meshkernel
