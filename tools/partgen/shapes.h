// Building blocks of the stand-in shapes: ring surfaces, sheets, booleans,
// fitting to extents, checks and the table writer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Mesh.h"
#include "Vec.h"

namespace partgen {

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;
using meshkernel::box;

constexpr double kPi = 3.14159265358979323846;

enum class End { Open, Pole, Cap };

// A surface through rings of equal size, ring i joined to ring i + 1. An end
// is left open, closed by a fan to the given pole point (End::Pole: the last
// entry of `poles`, start first) or by a fan to the ring's centroid (Cap).
// With periodic the last ring joins the first (a torus-like surface). The
// faces are oriented so that a closed result has positive volume; an open one
// is oriented as the rings run (counter-clockwise rings, rising: outward).
Mesh* ringSurface(const std::vector<std::vector<point>>& rings, End start, End end, bool periodic = false,
                  point startPole = point(), point endPole = point());

// Open sheet over a (nu + 1) x (nv + 1) grid of points f(u, v), u, v in [0, 1].
Mesh* gridSheet(int nu, int nv, const std::function<point(float, float)>& f);
// A closed slab: the sheet and its copy moved by `offset`, joined at the border.
Mesh* slab(const Mesh* sheet, point offset);

// Points of a rounded rectangle (half sizes hx, hy, corner radius r) in the
// plane spanned by ex and ey around c, counter-clockwise seen from ex x ey.
std::vector<point> roundedRect(point c, point ex, point ey, float hx, float hy, float r, int perCorner);
std::vector<point> circle(point c, point ex, point ey, float r, int n, float phase = 0.0f);

// A rounded bar between two points: rounded-rectangle section (half sizes hx
// across `across`, hy across the third direction), flat capped ends.
Mesh* bar(point a, point b, point across, float hx, float hy, float r, int perCorner = 3, int stacks = 1);
Mesh* cylinder(point a, point b, float radius, int slices, int stacks = 1);
Mesh* boxMesh(point lo, point hi);
// Surface of revolution about the axis through c along `axis` (with ex the
// direction of angle 0): profile points (radius, height); an end with radius
// 0 becomes a pole, otherwise it is capped or left open as asked.
Mesh* revolve(point c, point axis, point ex, const std::vector<std::pair<float, float>>& profile, int slices,
              End openEnds = End::Cap);

// Booleans on closed meshes (the inputs are deleted); abort on failure.
Mesh* unite(Mesh* a, Mesh* b);
Mesh* subtract(Mesh* a, Mesh* b);
Mesh* uniteAll(std::vector<Mesh*> parts);
// Disjoint parts appended into one mesh.
Mesh* append(std::vector<Mesh*> parts);

void transform(Mesh* m, const xform& t);
void translate(Mesh* m, point t);
// Maps the mesh's bounding box onto [lo, hi] axis by axis.
void fitBox(Mesh* m, point lo, point hi);
// Reflection z -> -z with the winding kept outward.
Mesh* mirroredZ(const Mesh* m);
void flip(Mesh* m);
// Removes the faces the predicate picks, then the unused vertices.
void removeFaces(Mesh* m, const std::function<bool(const Mesh&, int)>& pick);
bool allCornersNear(const Mesh& m, int f, const std::function<bool(const point&)>& test);

double signedVolume(const Mesh& m);
// Directed-edge checks: boundary edges (no reverse), non-manifold edges (a
// directed edge in more than one face).
struct EdgeStats {
    int boundary = 0;
    int nonManifold = 0;
    int degenerate = 0;
    int unused = 0;
};
EdgeStats edgeStats(const Mesh& m);
// Boundary loops in order (vertex indices), each edge a -> b of a face whose
// reverse no face has.
std::vector<std::vector<int>> boundaryLoops(const Mesh& m);

// The table writer: <dir>/<name>.vtx and .tri. Closed parts are checked
// (closed, edge-manifold, every vertex used, positive volume), open ones for
// their boundary count when it is given (>= 0). Aborts on a failed check.
struct Writer {
    std::string dir;
    size_t bytes = 0;
    int tables = 0;
    void closed(const std::string& name, const Mesh* m, int markerVertices = 0);
    void checkClosed(const std::string& name, const Mesh* m, int markerVertices = 0);
    void open(const std::string& name, const Mesh* m, int boundaryEdges = -1, int markerVertices = 0);
    void raw(const std::string& name, const void* data, size_t size);
    void vertices(const std::string& name, const Mesh* m);
    void faces(const std::string& name, const Mesh* m);
};

[[noreturn]] void fail(const std::string& what);

}  // namespace partgen
