// Finishing scanned models for printing: border smoothing and trimming, hole
// closing and a flat base under the model.
//
// The base direction points from the model towards the side where the base is
// built. The model's outer border is its border loop of longest perimeter.
// Every operation works in place, uses the vertex and face selections as
// scratch and leaves them cleared. addModelBase, cleanModelAndAddBase and
// extendBorderLoop / extendModelBorder may replace the mesh (the weld returns a
// new one and deletes the old): continue with the returned pointer.
#pragma once

#include <vector>

#include "Mesh.h"
#include "Vec.h"

namespace meshkernel {

class HoleFiller;
class KDtree;

// The smallest and largest projections of the vertices (relative to the centre
// of the bounding sphere, recomputed) on the direction, and the first vertices
// reaching them. Without vertices the extremes stay at the largest float and
// its negative and the vertex outputs are untouched.
void extremePointsAlongDirection(Mesh* mesh, float& minimum, float& maximum, point& minVertex, point& maxVertex,
                                 point direction);

// Smooths the border (and three rings around it), then, while the outer border
// seen along the direction crosses itself, cuts the mesh back along the
// smaller loops of its projection (and the faces lying wholly on the border)
// and keeps the largest piece; with smoothAgain the border is smoothed after
// each cut. Gives up, with an error line, when a cut removes nothing or after
// 50 cuts.
void smoothAndTrimModelBorder(Mesh* mesh, bool smoothAgain, point direction);

// Closes the holes other than the outer border: the first two passes only
// clean singular vertices; from the third on, the vertices around every other
// loop are removed and the loops of at most 299 vertices filled (the two flags
// go to the hole filler). Stops when one loop is left or after maxPasses
// passes. Returns the number of loops still open besides the outer border,
// after an error line when it is not 0.
int closeHoles(Mesh* mesh, bool triangulateOnly, bool smoothOption, int maxPasses);

// Extrudes the outer border onto the plane one direction length beyond the
// model's farthest point (or the given point when useGivenPoint and it lies
// farther), caps it, welds it to the model and closes the remaining holes.
// Where the wall or the cap would cross the scan (the scan folding past its
// border along the direction), the scan is cut back there and the base built
// again, a few times at most.
// closed (when given) tells whether the result has no border left; an error
// line says so when it has.
Mesh* addModelBase(Mesh* mesh, bool useGivenPoint, point direction, point givenPoint, bool* closed = nullptr);

// cleanModelBorder, then addModelBase.
Mesh* cleanModelAndAddBase(Mesh* mesh, bool useGivenPoint, point direction, point givenPoint,
                           bool* closed = nullptr);

// Cleans singular vertices, closes holes (10 passes) and smooths and trims the
// border along the direction.
Mesh* cleanModelBorder(Mesh* mesh, point direction);

// Grows the surface beyond a border loop by distance (inward along the local
// normals when negative) and welds the extension on. Distance 0 returns the
// mesh unchanged. kd indexes the mesh's vertices.
Mesh* extendBorderLoop(Mesh* mesh, const KDtree* kd, const std::vector<int>& loop, float distance);
// extendBorderLoop on the outer border.
Mesh* extendModelBorder(Mesh* mesh, float distance);

// The loop of longest perimeter among the filler's loops; -1 without loops.
int outerBorderLoop(const HoleFiller& holes, const Mesh* mesh);

}  // namespace meshkernel
