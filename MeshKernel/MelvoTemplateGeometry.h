// Geometry of the Melvo template: a closed band around the dental arch between
// a lower and an upper boundary outline. Each boundary becomes a section of 24
// corresponding points (outer front crossing of x = 0 first, then one distal
// end, the inner front crossing and the other distal end); the template's
// three sections are the lower one, the midpoints and the upper one, and the
// band is lofted through them.
//
// Coordinates are millimetres; "horizontal" is the xz plane, "seen from above"
// looks down from +y with +x to the right and -z up.
#pragma once

#include <array>
#include <vector>

#include "Mesh.h"
#include "Vec.h"

namespace meshkernel::melvo {

constexpr int kSectionPoints = 24;
using Sections = std::array<std::vector<point>, 3>;  // 0 lower, 1 middle, 2 upper

// Every second point a new midpoint (not between the last and the first).
std::vector<point> insertMidpoints(const std::vector<point>& points);
// The closed outline offset by `offset` on the horizontal plane to the right of
// its direction of travel (outwards for an outline running counter-clockwise
// seen from above), each point keeping its height.
std::vector<point> offsetBoundaryOutline(const std::vector<point>& points, float offset);
// Points of the polyline p[from] .. p[to - 1] at steps of its horizontal length
// divided by k: the start of the segment where the accumulated horizontal length
// reaches the step (the overshoot dropped). Empty when from >= to - 1.
std::vector<point> sampleByPlanarLength(const std::vector<point>& p, int from, int to, int k);
// The section of a closed, densified arch outline: its four anchors and the
// samples between them (24 points for the outlines met in practice; check).
std::vector<point> sampleArchSection(const std::vector<point>& p);
// A boundary curve made into its section: turned counter-clockwise seen from
// above, started at the front crossing of x = 0 with the smallest x,
// densified, offset and sampled. Empty when the outline crosses x = 0 fewer
// than twice (no front to start from).
std::vector<point> boundarySection(const std::vector<point>& curve, float offset);
// The three sections between the lower and the upper section (point by point;
// coincident points give three equal points).
Sections sectionsBetween(const std::vector<point>& lower, const std::vector<point>& upper);
// The template band through the three sections: open at both rims and smoothed
// by two Loop subdivisions (closed false), or closed with a cap on each rim
// (closed true). Null when the sections do not loft (fewer than three points
// or a failed fit).
Mesh* templateMesh(const Sections& sections, bool closed);
// The band before smoothing or capping: the surface skinned through the three
// closed section curves, tessellated at 0.1. Null as templateMesh.
Mesh* templateBand(const Sections& sections);

// ---- the built-in template's handle arithmetic ----

// Scaling by s along the section frame's Y axis (alongY) or Z axis through its
// centre O (Y and Z the section frame's unit axes).
xform sectionScaling(const point& O, const point& Y, const point& Z, float s, bool alongY);
// Scaling of one world axis (0 x, 1 y, 2 z) by s about the centre c.
xform worldAxisScaling(const point& c, int axis, float s);
// The factor an extent handle gives: |v| / |stored|, where v is the handle's
// new offset from the centre; false (no step) when either length is zero, so
// that an extent dragged onto the centre, or one stored there, changes nothing.
bool extentFactor(const point& v, const point& stored, float& s);
// A top or inner handle may come no closer to the section centre than 0.5 along
// its axis, a bottom or outer handle no closer than -0.5: d is the handle's
// signed distance along the axis; true when the step is accepted.
inline bool offsetAccepted(float d, bool positiveSide) { return positiveSide ? d >= 0.5f : d <= -0.5f; }

}  // namespace meshkernel::melvo
