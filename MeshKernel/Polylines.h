// Reshaping of polylines given as point lists or as paths of vertex indices into
// a mesh: simplification (a radial pass, then Ramer-Douglas-Peucker marking),
// Catmull-Rom smoothing of closed loops, midpoint subdivision, lengthening of
// the two ends and a vertex lookup.
//
// The decimation functions append to `out` and never clear it; they return the
// size of `out` afterwards. Vertex indices outside the mesh make the vertex
// functions do nothing (decimateVertexPath returns out's size unchanged).
#pragma once

#include <vector>

#include "Mesh.h"
#include "Vec.h"

namespace meshkernel {

// Radial filter (a point is kept when at least tol from the last kept one; the
// last point always), then the Douglas-Peucker marking at tol; the marked
// points are appended to out.
int decimatePolyline(const std::vector<point>& in, std::vector<point>& out, float tol);
// Marks (entries set to 1) the points of K between first and last that the
// Douglas-Peucker simplification at tol keeps: the farthest point from the
// chord (the earliest of equal ones) when it lies farther than tol, and so on
// on both sides.
void douglasPeuckerMark(const std::vector<point>& K, int first, int last, std::vector<int>& marks, float tol);

// The same over the positions of mesh vertices; open-border vertices that pass
// the radial filter are always kept.
int decimateVertexPath(Mesh* mesh, const std::vector<int>& path, std::vector<int>& out, float tol);
void douglasPeuckerMarkVertices(Mesh* mesh, const std::vector<int>& K, int first, int last,
                                std::vector<int>& marks, float tol);

// out: the loop's vertices moved 0.05 along their normals (computed when
// missing), then three Catmull-Rom passes over the non-border ones, closed by
// repeating the first point (loop size + 1 points).
void offsetSmoothVertexLoop(Mesh* mesh, const std::vector<int>& loop, std::vector<point>& out);
// `passes` Catmull-Rom passes over a closed polyline, in place: every point is
// moved once per pass to the point of the uniform Catmull-Rom segment between
// its neighbours at the parameter given by its distances to them (starting at
// position 3, later points seeing the moved earlier ones). A point lying on both
// its neighbours stays.
void smoothClosedPolyline(std::vector<point>& points, int passes);
// The same over the mesh vertices of a loop, moved in place.
void smoothVertexLoop(Mesh* mesh, const std::vector<int>& loop, int passes);

// `passes` midpoint subdivisions: an open list of n points becomes 2n - 1 per
// pass; a closed one (also split on its closing segment, without repeating the
// first point) 2n. out is replaced.
void subdividePolyline(int passes, bool closed, const std::vector<point>& in, std::vector<point>& out);
// Prepends a point startLength before the first along the first segment's
// direction, and appends one endLength after the last (non-positive lengths
// add nothing; fewer than two points are left alone).
void extendPolylineEnds(std::vector<point>& points, float startLength, float endLength);
// A copy of the vertex position; (0, 0, 0) for an index outside the mesh.
point getPoint(Mesh* mesh, int vertex);

}  // namespace meshkernel
