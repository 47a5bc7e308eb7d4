// The rotation that turns one direction onto another.
#pragma once

#include "Vec.h"

namespace meshkernel {

// Rotation (as a transform with zero translation) taking the direction
// (fx, fy, fz) onto the direction (tx, ty, tz); their lengths do not matter.
// Computed in double precision:
// - a direction whose squared length is 0, or one that is not finite, on
//   either side gives the identity;
// - directions whose unit vectors sum to less than tolerance in every component
//   are treated as opposite and give the half turn about the axis (f.y, -f.x, 0)
//   (about x when f lies along z);
// - otherwise the rotation by the angle between them about their cross product,
//   so equal directions give the identity.
xform rotationBetween(double fx, double fy, double fz, double tx, double ty, double tz, double tolerance = 1e-6);

}  // namespace meshkernel
