// Vertex paths over a mesh's neighbour graph, loops closed from such paths, the
// selection of what a loop encloses, and the welding of coincident border
// vertices of different components.
//
// The path searches are Dijkstra searches from a start vertex. Their usual edge
// cost is the edge length divided by the mean of the absolute mean curvatures
// at its two ends, so paths follow strongly curved areas (a gum line, the
// margin of a tooth); an edge whose ends both have zero mean curvature cannot
// be crossed. A path comes back reversed: the target first, the start last.
// A target the search cannot reach gives the path [target]. Invalid vertex
// indices give an empty path (loops: nothing appended; selections: false).
//
// The loop selections use the mesh's flags as scratch (0 unmarked, 1 loop, 2
// widened ring, 10 and up region labels), leave them empty and add the
// enclosed region to the vertex selection. Nothing here is thread-safe on one
// mesh: the operations build tables and write flags and selection bits.
#pragma once

#include <vector>

#include "Mesh.h"

namespace meshkernel {

// Cheapest curvature-weighted path from start to target through the vertices w
// with sideTolerance < (w - start) . ((target - start) x viewDir) < 100, that is,
// on one side of the plane through both ends along viewDir (swapping the ends
// swaps the side). path is cleared, then filled target first.
void findPath2(Mesh* mesh, point viewDir, int start, int target, std::vector<int>& path, float sideTolerance);

// Cheapest curvature-weighted path, no side restriction. With storeDistances,
// the search runs over everything it can reach and confidences receives every
// vertex's distance from the start (3.4028235e38 where unreached); otherwise it
// stops as soon as the target is settled.
void findPath(Mesh* mesh, int start, int target, std::vector<int>& path, bool storeDistances);

// As findPath with the plain edge length as cost (crosses flat areas too).
void findPathByLength(Mesh* mesh, int start, int target, std::vector<int>& path, bool storeDistances);

// Path a ... middle ... b made of the two cheapest curvature-weighted paths
// from the middle vertex (one search, stopped once a and b are both settled).
void findPathThroughVertex(Mesh* mesh, int middle, int a, int b, std::vector<int>& path);

// Closed loop through a and b: one path on each side of the plane through a and
// b along viewDir, the corners at a and b cut off (a sixth of the shorter
// path's length at each end) and bridged by unrestricted paths. The loop is
// appended to `loop` (it closes from its last entry back to its first);
// `points` is resized to the loop and holds its positions.
void traceLoopThroughTwoVertices(Mesh* mesh, int a, int b, std::vector<point>& points, std::vector<int>& loop,
                                 point viewDir);

// Loop a -> b -> c -> d -> a from four one-sided paths (a listed again at the end).
void traceFourVertexLoop(Mesh* mesh, int a, int b, int c, int d, std::vector<point>& points, point viewDir,
                         std::vector<int>& loop);

// Loop through the listed vertices in order, closed back to the first (which is
// listed again at the end); each segment keeps to one side of its chord along
// viewDir, with a tolerance of 2 on the other side. An empty list gives an empty
// loop, a single vertex the loop [v].
void traceVertexLoop(Mesh* mesh, const std::vector<int>& vertices, std::vector<point>& points,
                     std::vector<int>& loop, point viewDir);

// Marks the loop (see markLoopVertex), optionally widens it by one ring, fills
// the unmarked regions and adds the second largest one (the largest being the
// rest of the mesh) to the vertex selection. False, with nothing selected, when
// the loop leaves fewer than two regions or names an invalid vertex.
bool selectInsideVertexLoop(Mesh* mesh, const std::vector<int>& loop, bool widen);

// Loop mark of vertex v between its loop neighbours a and b: flags[v] = 1 unless
// v, a and b all lie on an open border (a loop along the border does not wall
// it off). flags must hold one entry per vertex.
void markLoopVertex(Mesh* mesh, int v, int a, int b);

// The tracers above followed by selectInsideVertexLoop with widening.
bool selectInsideTwoVertexLoop(Mesh* mesh, int a, int b, point viewDir);
bool selectInsideFourVertexLoop(Mesh* mesh, int a, int b, int c, int d, point viewDir);
bool selectInsideTracedLoop(Mesh* mesh, const std::vector<int>& vertices, point viewDir);

// q = [q0, q1, q2, q3]: marks the paths q1 ... q0 ... q3 and q1 ... q2 ... q3
// (findPathThroughVertex), widens, fills and selects as selectInsideVertexLoop.
// A list of another length, or an invalid index, does nothing (false).
bool selectInsideFourVertices(Mesh* mesh, const std::vector<int>& q);

// Every unmarked neighbour of a vertex marked 1 is marked 2 (one ring).
void widenLoopMarks(Mesh* mesh);

// Labels the connected regions of unmarked vertices from 10 upwards; with at
// least two regions, leaves mark 1 on the second largest and 0 everywhere else
// and returns true. Otherwise the labels stay and the result is false.
bool selectRegionFromMarks(Mesh* mesh);

// Welds border vertices of different components (faces sharing a vertex count
// as connected) lying within `tolerance` of each other: each is merged into the
// lowest-numbered such vertex. Unused vertices are dropped; with reorient the
// face orientation is then made consistent. neighbors and adjacentfaces are left
// empty, strips are dropped.
void shared(Mesh* mesh, float tolerance, bool reorient);

}  // namespace meshkernel
