// A closed outline projected into the 2-D frame of a plane and split at its
// self-crossings into simple loops.
//
// Construction projects the points into the plane (origin O, unit normal n):
// a point P becomes (r0 . q, r1 . q, 0) with q the part of P - O in the plane
// and r0, r1 the first two rows of the rotation that turns n onto +z (see
// rotationToZRows); plane coordinates (x, y) map back to O + x r0 + y r1.
//
// An optional sideways offset moves every point by a distance along the
// perpendicular of the chord between its two neighbours (a corner moves along
// its bisector). With a non-zero probe distance the side factor alone decides
// the direction whatever the winding: -1 moves the points inward, +1 outward
// (the side is found by probing a point beside point 1). With probe distance 0
// a positive distance moves points to the right of the direction of travel.
//
// Then every crossing of two edges (interiors crossing at one point; edges that
// only touch or overlap collinearly are not cut) is cut and the two sides are
// joined crosswise, which turns the outline into simple loops that may touch
// but never cross: each crossing appends its point twice to planePoints. The
// loops are numbered from their lowest point index; the longest loop (the
// first of equal ones) is the main loop. Input points keep their indices
// 0 .. n - 1; the loop walks start at a loop's lowest point and follow the
// successors.
//
// The loop queries take a loop number; a negative int means the main loop.
// Every result is a new value owned by the caller.
#pragma once

#include <cstdint>
#include <vector>

#include "Mesh.h"
#include "Vec.h"

namespace meshkernel {

class polygon2D {
public:
    // origin and normal of the plane (the normal is used as given: pass a unit
    // vector), the outline, the offset distance, side factor and probe distance.
    // An outline of fewer than two points is not offset.
    polygon2D(point origin, point normal, std::vector<point> points, float offsetDistance, float offsetSide,
              float probeDistance);

    // Number of loops (1 for an empty outline, whose loop holds no point).
    uint64_t getLoopsCount() const { return loopLengths.size(); }
    // The main (longest) loop.
    uint64_t getMaxLoopID() const;
    bool haveIntersections() const { return loopLengths.size() > 1; }
    // Number of input points (indices below it are input points).
    uint64_t inputCount() const { return points3D.size(); }
    // True when every loop closes on itself and every point sits on exactly the
    // loop it was numbered with; always so after construction, unless the
    // record was edited by hand.
    bool loopsWellFormed() const { return loopsWellFormed_; }

    // The loop's point indices in walk order: all of them, or (all false) only
    // the input points. Empty for a loop without points, and (after an error
    // line) for a chain that does not close within the point count.
    std::vector<uint64_t> loopPointsIds(uint64_t loop, bool all) const;
    std::vector<uint64_t> loopPointsIndices(int loop) const;
    // The main loop's point indices as ints.
    std::vector<int> getResolvedLoopPointsID(bool all) const;
    // points3D of the loop's input points, in walk order.
    std::vector<point> loopPoints3D(int loop) const;
    // The loop's input points from planePoints: as stored (planeCoordinates) or
    // placed on the plane in 3-D.
    std::vector<point> loopPoints3DOnPlane(int loop, bool planeCoordinates) const;
    std::vector<point> loopPoints2DOnPlane(uint64_t loop, bool all) const;
    // The input points as projected (and offset), placed on the plane in 3-D.
    std::vector<point> getOriginalProjectedPoints() const;
    // Empty with a single loop; otherwise one flag per input point, set when
    // the point is not on that loop.
    std::vector<bool> testCollapseJunctionsForLoop(uint64_t loop) const;
    std::vector<bool> getResolvedPointsStatus() const;
    // Each point projected onto the plane; true when the projected world x and
    // y run clockwise seen from +z. False for an empty list.
    bool isClockwise(std::vector<point> pts) const;
    // Plane coordinates to 3-D.
    point toSpace(float x, float y) const;

    // ---------------------------------------------------------- ear clipping
    // Index triples of an ear-clipping triangulation of the main loop's input
    // points (indices count the loop's points in walk order from 0), counter-
    // clockwise in plane coordinates. Empty for fewer than three points.
    std::vector<uint32_t> getTriangulationFacesIds() const;
    // The same as a new mesh: the loop's points on the plane, faces looking
    // along the normal.
    Mesh* triangulatedOnPlane() const;
    // Triangulates the band between the main loop (ring A, |A| points) and a
    // copy of it moved inward by offsetDistance (ring B, whose 3-D points go to
    // innerPoints), then the inside of ring B. Indices count A first and then B
    // (B from |A| on), in both parts.
    std::vector<uint32_t> getTriangulationFacesIdsSpecial(float offsetDistance, std::vector<point>& innerPoints) const;

    // --------------------------------------------- triangulations on a grid
    // The main loop filled with a constrained Delaunay triangulation of its own
    // points and the points of a square grid of the given step inside it (none
    // for a step <= 0), on the plane, faces looking along the normal, welded at
    // 1e-6. Consecutive points at most 1e-4 apart count once; grid points
    // closer than a tenth of a step to the outline are left out. Null (after an
    // error line) when the triangulation refuses the outline or the grid would
    // exceed 50 million points; a mesh without faces for fewer than three
    // outline points.
    Mesh* regularTriangulatedOnPlane(float step) const;
    // The same around one hole, given in plane coordinates.
    Mesh* regularTriangulatedOnPlaneWithHole(std::vector<point> hole, float step) const;
    // The same around the hole widened by holeWidening, joined back to the
    // hole ring by a band. The id lists receive the mesh vertices nearest to the
    // outer ring points, the hole points and the widened hole points.
    Mesh* regularTriangulatedOnPlaneWithHoleAndControlPoints(std::vector<point> hole, std::vector<int>& outerIds,
                                                             std::vector<int>& holeIds,
                                                             std::vector<int>& widenedHoleIds, float step,
                                                             float holeWidening) const;
    // The grid points (3-D) inside the main loop or within the corner half-size
    // of it; empty for an empty outline or a step <= 0.
    std::vector<point> regularPattern(float step, float cornerHalfSize) const;

    // ---------------------------------------------------------- the record
    point planeOrigin;
    point planeNormal;
    // Plane coordinates (x, y, 0) of the input points after the offset, then two
    // coincident points per crossing cut.
    std::vector<point> planePoints;
    // The input points moved by the offset; never grows.
    std::vector<point> points3D;
    // Rows r0 and r1 of the rotation turning the normal onto +z.
    float planeRotation[2][3] = {{1, 0, 0}, {0, 1, 0}};
    // Successor of every entry of planePoints along its loop.
    std::vector<int32_t> nextIndex;
    // Loop number of every entry of planePoints.
    std::vector<uint64_t> pointLoop;
    // Perimeter of every loop, in loop-number order.
    std::vector<float> loopLengths;

private:
    // Lowest point of every loop (-1 for a loop without points).
    std::vector<int64_t> loopStart_;
    bool loopsWellFormed_ = true;

    void resolveIntersections();
    void numberLoops();
    uint64_t loopIndex(int loop) const;
    // The main loop's input points in plane coordinates, in walk order.
    std::vector<point> mainRing() const;
};

}  // namespace meshkernel
