// Ear-clipping triangulation of a polygon with holes, using the polygon's own
// points only.
//
// The polygon is a list of rings of (x, y) points: the first ring is the
// boundary, every further ring a hole; rings may run either way and need not
// repeat their first point. The result holds three indices per triangle,
// numbering the points of all rings one after the other (ring 0 first); every
// triangle runs counter-clockwise (x right, y up).
//
// Holes are joined to the boundary by bridges (the leftmost hole point to a
// visible boundary point), then ears are cut. Only convex vertices are tried
// as ears, and once the polygon has more than 80 points they sit in a uniform
// grid, so that the ear test only looks at the points near the candidate ear;
// the work stays close to linear for ordinary outlines. Outlines that leave no ear (self-touching or
// slightly crossing ones) are cured locally or split along a valid diagonal,
// so some triangulation always comes out. Every point is a corner of some
// triangle, points on straight runs and on the lines of other edges included;
// only repeated points and spikes (where the outline turns straight back) are
// left out. A boundary of fewer than three
// distinct points, or a point that is not finite, gives no triangle.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace meshkernel {

using Ring2D = std::vector<std::array<double, 2>>;

std::vector<uint32_t> earClipTriangulate(const std::vector<Ring2D>& rings);

}  // namespace meshkernel
