// Geometry of the face mask placed on a face scan (+X right, +Y up, +Z toward
// the viewer of the front view): the default support vectors from the face
// normal, the smallest sizes of the two supports (0 the forehead, 1 the chin),
// the bar joining them with its anchor and the checks of the supports' distances
// and alignments, and the side a sensor is read on. Stateless.
#pragma once

#include <vector>

#include "Vec.h"

namespace meshkernel {

class Mesh;

// Fixed sizes of a support: smallest depth, width and height, and the width and
// height at which the library pad outline is used unscaled.
struct FaceMaskSupportSizes {
    float minDepth, minWidth, minHeight, padWidth, padHeight;
};
const FaceMaskSupportSizes& faceMaskSupportSizes(int support);

// Default depth and height vectors of a support from the face normal N at its
// reference point: N without its x component, times depth (not normalised),
// and height times unit(N' x X).
void faceMaskDefaultVectors(const point& normal, float depth, float height, point& depthVector,
                            point& heightVector);

// The bar between the supports from the reference points P0, P1 and the ends of
// the depth vectors T0, T1.
struct FaceMaskLayout {
    point U0, U1;  // unit depth directions
    point E;       // unit(U1 x X): across the chin depth, perpendicular to X
    point V;       // unit(E - 0.7727847 U1): the tilt of the front connection
    point Q;       // the bar anchor
    float dF = 0, dC = 0;  // anchor to the front and chin connections
    point R;       // where the front support stands: T0 + 5 (V x X)
    point F;       // unit(R - P0)
};
FaceMaskLayout faceMaskLayout(const point& P0, const point& P1, const point& T0, const point& T1);

// The distance and alignment checks of a support: the anchor distance within
// [10, 112] (front) or [10, 103] (chin), and normal . depth direction above 0.9
// (front) or 0.75 (chin).
bool faceMaskSupportPasses(int support, float distance, const point& normal, const point& depthDirection);

// Side of a sensor whose frame origin has this x: 0 within 0.1 of the middle,
// else +1 or -1.
int faceMaskSensorSide(float x);

// The face's section by the plane x = 0: a point on every edge of the mesh that
// crosses the plane (end points included), in edge order. Builds the mesh's edge
// table.
std::vector<point> midSagittalProfile(Mesh& mesh);

}  // namespace meshkernel
