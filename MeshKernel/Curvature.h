// Tensor algebra of the curvature estimators: rotating tangent frames and
// re-expressing curvature tensors and their derivatives between frames.
#pragma once

#include "Vec.h"

namespace meshkernel {

// Rotates the frame (old_u, old_v) by the smallest rotation that takes its normal
// old_u x old_v onto new_norm (for unit, orthonormal inputs); an opposite normal
// negates both vectors.
void align_tangent_frame(const point& old_u, const point& old_v, const point& new_norm, point& new_u, point& new_v);

// Re-expresses the curvature tensor (ku, kuv, kv) of the frame (old_u, old_v) in
// the frame (new_u, new_v).
void proj_curv(const point& old_u, const point& old_v, float old_ku, float old_kuv, float old_kv,
               const point& new_u, const point& new_v, float& new_ku, float& new_kuv, float& new_kv);

// Re-expresses the curvature derivative (coefficients of the cubic form
// C0 x^3 + 3 C1 x^2 y + 3 C2 x y^2 + C3 y^3) from one tangent frame in another.
void proj_dcurv(const point& old_u, const point& old_v, const Vec<4, float> old_dcurv, const point& new_u,
                const point& new_v, Vec<4, float>& new_dcurv);

// Principal directions and curvatures of the tensor (ku, kuv, kv) given in the
// frame (old_u, old_v), expressed in the tangent plane of new_norm;
// |k1| >= |k2| and pdir2 = new_norm x pdir1. The outputs may alias the inputs.
void diagonalize_curv(const point& old_u, const point& old_v, float ku, float kuv, float kv, const point& new_norm,
                      point& pdir1, point& pdir2, float& k1, float& k2);

}  // namespace meshkernel
