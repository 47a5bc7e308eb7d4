// Triangulations of a polygon2D's main loop: ear clipping on its own points,
// and constrained Delaunay fills with interior points on a square grid.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_set>

#include "ConstrainedDelaunay.h"
#include "EarClipping.h"
#include "KDtree.h"
#include "MeshRemove.h"
#include "PlanarPolygon.h"
#include "cleaner.h"
#include "polygon2D.h"

namespace meshkernel {

namespace {

// Turns the polygon's main loop into meshes, index lists or a point pattern on its plane. The
// ear-clipping methods index straight into the points of mainRing. The grid fills turn the loop
// clockwise, lay a grid over its box, keep the nodes inside the outline and clear of its edges,
// and give both to a constrained Delaunay triangulation, whose result is lifted to space and
// welded. Nodes must be marked as near an outline before interior points are picked, and vertex
// indices looked up after the last weld, which may renumber them.
Ring2D toRing(const std::vector<point>& pts)
{
    Ring2D r;
    r.reserve(pts.size());
    for (const point& p : pts) r.push_back({double(p[0]), double(p[1])});
    return r;
}

// Clockwise (x right, y up) by the turning sum in plane coordinates.
bool clockwiseInPlane(const std::vector<point>& pts)
{
    // Adds up twice the trapezoid area under each edge; the modulo closes the ring. The square
    // (0,0), (0,1), (1,1), (1,0) gives 0 + 2 + 0 + 0 = 2 and is clockwise. An empty ring or one of
    // zero area gives 0 and counts as not clockwise.
    const size_t n = pts.size();
    double s = 0.0;
    for (size_t i = 1; i <= n; ++i) {
        const point& c = pts[i % n];
        const point& p = pts[i - 1];
        s += (double(c[1]) + double(p[1])) * (double(c[0]) - double(p[0]));
    }
    return s > 0.0;
}

// Squared distance from (px, py) to the segment ab: the point is projected on the line and the
// parameter clamped to the two ends. A segment of zero length takes t = 0, the distance to a,
// instead of dividing by zero.
double segmentDistance2(double px, double py, const point& a, const point& b)
{
    const double ax = a[0], ay = a[1];
    const double dx = double(b[0]) - ax, dy = double(b[1]) - ay;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0.0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = ax + t * dx - px, ey = ay + t * dy - py;
    return ex * ex + ey * ey;
}

// Upper bound on rows x cols; the fills visit the nodes one by one, so it limits their run time.
constexpr double kMaxGridPoints = 50.0e6;

// The square grid of a step over a box, and the nodes lying too near an
// outline to be used as interior points.
struct Grid {
    // rows == 0 stands for a grid without nodes: the node loops and markNear then do nothing.
    float x0 = 0, y0 = 0, step = 0;
    long long rows = 0, cols = 0;
    // Keys are i * cols + j, unique because j stays within 0 to cols - 1.
    std::unordered_set<long long> nearOutline;

    // Returns false when the grid would be too large. A step that is zero, negative or not a
    // number succeeds without nodes, which lets the fills triangulate the outline alone.
    bool init(float minX, float minY, float maxX, float maxY, float s)
    {
        step = s;
        if (!(s > 0.0f)) return true;
        // Algebraically this is minX: the centre of the box less half its extent.
        x0 = (minX - maxX) / 2.0f + (minX + maxX) / 2.0f;
        y0 = (minY - maxY) / 2.0f + (minY + maxY) / 2.0f;
        // The added 2 covers the starting node and one that reaches or passes the far side: an
        // extent of 10 with step 3 gives floor(3.33) + 2 = 5 nodes, at 0, 3, 6, 9 and 12.
        const double r = std::floor(double((maxY - minY) / s)) + 2.0;
        const double c = std::floor(double((maxX - minX) / s)) + 2.0;
        // The negated comparison also rejects a product that is not a number. It has to come
        // before the casts, which are undefined for values beyond the range of long long.
        if (!(r * c <= kMaxGridPoints)) return false;
        rows = (long long)r;
        cols = (long long)c;
        return true;
    }
    float x(long long j) const { return float(j) * step + x0; }
    float y(long long i) const { return float(i) * step + y0; }

    // Marks the nodes closer than tol to an edge of the closed ring.
    void markNear(const std::vector<point>& ring, float tol)
    {
        // Needs init first, as it reads the origin, step and size. Leaving early on a grid without
        // nodes also avoids dividing by its step.
        if (rows == 0 || ring.empty()) return;
        const double tol2 = double(tol) * double(tol);
        const size_t n = ring.size();
        for (size_t k = 0; k < n; ++k) {
            const point& a = ring[k];
            const point& b = ring[(k + 1) % n];
            const double len = dist(a, b);
            if (!std::isfinite(len)) continue;
            // The extra interval keeps the spacing below half a step and the count above zero: an
            // edge of length 1 on a step of 0.5 gives ceil(4) + 1 = 5 intervals of 0.2.
            const long long samples = (long long)std::ceil(len / (0.5 * step)) + 1;
            for (long long s = 0; s <= samples; ++s) {
                const double t = double(s) / double(samples);
                const double px = a[0] + (double(b[0]) - a[0]) * t, py = a[1] + (double(b[1]) - a[1]) * t;
                const long long cj = (long long)std::llround((px - x0) / step);
                const long long ci = (long long)std::llround((py - y0) / step);
                // Any point of the edge is within a quarter step of a sample, so with the callers'
                // tolerance of 0.1 step a near node falls inside this 3 x 3 block. Neighbouring
                // samples revisit nodes, and the set absorbs the repeats.
                for (long long di = -1; di <= 1; ++di)
                    for (long long dj = -1; dj <= 1; ++dj) {
                        const long long i = ci + di, j = cj + dj;
                        if (i < 0 || j < 0 || i >= rows || j >= cols) continue;
                        // The exact distance decides; the samples merely propose candidates. A
                        // node at exactly tol is not marked.
                        if (segmentDistance2(x(j), y(i), a, b) < tol2) nearOutline.insert(i * cols + j);
                    }
            }
        }
    }
    bool near(long long i, long long j) const { return nearOutline.count(i * cols + j) != 0; }
};

// Outer ring of a grid fill: the main loop, clockwise, its bounding box and the
// boundary polyline without points at most 1e-4 from their successor.
struct OuterRing {
    // Also keeps the points that the polyline skips; inside tests and node marking use this full
    // ring.
    std::vector<point> ring;      // distinct points, clockwise
    std::vector<point> polyline;  // the constrained boundary
    float minX = 0, minY = 0, maxX = 0, maxY = 0;

    OuterRing(std::vector<point> r, const char* name) : ring(std::move(r))
    {
        if (!clockwiseInPlane(ring)) std::reverse(ring.begin(), ring.end());
        if (!ring.empty()) {
            minX = maxX = ring[0][0];
            minY = maxY = ring[0][1];
        }
        for (const point& p : ring) {
            minX = std::min(minX, p[0]);
            maxX = std::max(maxX, p[0]);
            minY = std::min(minY, p[1]);
            maxY = std::max(maxY, p[1]);
        }
        const size_t n = ring.size();
        for (size_t i = 0; i < n; ++i) {
            // Squared lengths are compared, so 1e-8 means a distance of 1e-4. The successor is the
            // next ring point whether kept or not: of a run of close points the last survives,
            // while a single point, being its own successor, is dropped.
            if (dist2(ring[i], ring[(i + 1) % n]) <= 1e-8f) {
                Mesh::dprintf("skip too near point on %s? %d\n", name, int(i));
                continue;
            }
            polyline.push_back(ring[i]);
        }
    }
};

// Hole ring turned to run opposite to the (clockwise) outer ring.
std::vector<point> orientHole(std::vector<point> hole)
{
    // Leaves the hole counter-clockwise, which the corner test of the control-point fill relies
    // on.
    if (clockwiseInPlane(hole)) std::reverse(hole.begin(), hole.end());
    return hole;
}

}  // namespace

std::vector<point> polygon2D::mainRing() const { return loopPoints2DOnPlane(getMaxLoopID(), false); }

// ------------------------------------------------------------------ ear clipping

std::vector<uint32_t> polygon2D::getTriangulationFacesIds() const { return earClipTriangulate({toRing(mainRing())}); }

// Ring points become vertices in ring order, so the triangulation's indices serve as vertex
// indices without remapping. If no triangles result, the mesh has vertices but no faces. The
// caller owns it.
Mesh* polygon2D::triangulatedOnPlane() const
{
    const std::vector<point> ring = mainRing();
    const std::vector<uint32_t> ids = earClipTriangulate({toRing(ring)});
    Mesh* mesh = new Mesh;
    mesh->vertices.reserve(ring.size());
    for (const point& p : ring) mesh->vertices.push_back(toSpace(p[0], p[1]));
    if (ids.size() >= 3) {
        mesh->faces.reserve(ids.size() / 3);
        for (size_t k = 0; k + 2 < ids.size(); k += 3) mesh->faces.emplace_back(int(ids[k]), int(ids[k + 1]), int(ids[k + 2]));
    }
    return mesh;
}

// Triangulates the main ring together with an offset inner ring, then adds the fill of the inner
// ring alone. innerPoints is overwritten with the loop points of the offset polygon.
std::vector<uint32_t> polygon2D::getTriangulationFacesIdsSpecial(float offsetDistance,
                                                                 std::vector<point>& innerPoints) const
{
    const Ring2D a = toRing(mainRing());
    const polygon2D inner(planeOrigin, planeNormal, loopPoints3D(-1), offsetDistance, -1.0f, 1e-4f);
    const Ring2D b = toRing(inner.mainRing());
    innerPoints = inner.loopPoints3D(-1);
    std::vector<uint32_t> ids = earClipTriangulate({a, b});
    // The inside of the inner ring, numbered after the outer ring's points.
    const std::vector<uint32_t> cap = earClipTriangulate({b});
    ids.reserve(ids.size() + cap.size());
    // The cap counts the inner ring from 0, hence the shift: with 4 outer points, cap index 2
    // becomes 6.
    for (uint32_t i : cap) ids.push_back(i + uint32_t(a.size()));
    return ids;
}

// ------------------------------------------------------------------ grid fills

namespace {

// Mesh of the domain triangles on the plane (only the points they use),
// welded at 1e-6.
Mesh* meshFromTriangulation(const polygon2D& poly, const PlanarTriangulation& tri)
{
    // Vertices are numbered as the triangles first mention them, with -1 in remap for a point not
    // met yet. The vertex order therefore does not follow tri.points.
    Mesh* mesh = new Mesh;
    std::vector<int> remap(tri.points.size(), -1);
    mesh->faces.reserve(tri.triangles.size());
    for (const auto& t : tri.triangles) {
        int f[3];
        for (int k = 0; k < 3; ++k) {
            int& r = remap[size_t(t[size_t(k)])];
            if (r < 0) {
                r = int(mesh->vertices.size());
                const auto& q = tri.points[size_t(t[size_t(k)])];
                mesh->vertices.push_back(poly.toSpace(float(q[0]), float(q[1])));
            }
            f[k] = r;
        }
        mesh->faces.emplace_back(f[0], f[1], f[2]);
    }
    // A null result keeps the unwelded mesh; otherwise the welded one is a separate object and the
    // input has to be freed here.
    if (Mesh* welded = gluedMesh(mesh, false, false, 1e-6f)) {
        delete mesh;
        mesh = welded;
    }
    return mesh;
}

// Removes the faces whose centroid, in plane coordinates, fails keep().
template <class Keep>
void dropFacesByCentroid(const polygon2D& poly, Mesh* mesh, Keep keep)
{
    // The rows of planeRotation serve as the plane's axes: the offset from planeOrigin dotted with
    // them gives the x and y that the locators expect.
    const point o = poly.planeOrigin;
    const point r0(poly.planeRotation[0]), r1(poly.planeRotation[1]);
    std::vector<bool> drop(mesh->faces.size(), false);
    for (size_t f = 0; f < mesh->faces.size(); ++f) {
        const point c = mesh->centroid(int(f)) - o;
        drop[f] = !keep(dot(r0, c), dot(r1, c));
    }
    // Faces go first, since their removal is what leaves vertices unused. Vertex indices taken
    // before this call may no longer hold.
    remove_faces(mesh, drop);
    remove_unused_vertices(mesh);
}

}  // namespace

// An outline with fewer than three usable points gives an empty mesh, but a grid that is too large
// or a failed triangulation gives null, so callers have to handle both.
Mesh* polygon2D::regularTriangulatedOnPlane(float step) const
{
    static const char* name = "regularTriangulatedOnPlane";
    const OuterRing outer(mainRing(), name);
    if (outer.polyline.size() < 3) return new Mesh;
    Grid grid;
    if (!grid.init(outer.minX, outer.minY, outer.maxX, outer.maxY, step)) {
        Mesh::eprintf("polygon2D::%s: a grid of step %g over this outline is too large\n", name, double(step));
        return nullptr;
    }
    const EvenOddLocator inOuter(outer.ring);
    Ring2D gridPoints;
    if (step > 0.0f) {
        // Nodes within a tenth of a step of the outline are left out, as they would form slivers
        // against it or almost coincide with its points.
        grid.markNear(outer.ring, 0.1f * step);
        for (long long i = 0; i < grid.rows; ++i)
            for (long long j = 0; j < grid.cols; ++j)
                if (inOuter.inside(grid.x(j), grid.y(i)) && !grid.near(i, j))
                    gridPoints.push_back({double(grid.x(j)), double(grid.y(i))});
    }
    PlanarTriangulation tri;
    std::string why;
    if (!constrainedDelaunay(toRing(outer.polyline), {}, gridPoints, tri, &why)) {
        Mesh::eprintf("polygon2D::%s: %s\n", name, why.c_str());
        return nullptr;
    }
    Mesh* mesh = meshFromTriangulation(*this, tri);
    // The counts agree when each outline and grid point became one vertex, as in 4 + 9 = 13. A
    // difference means that points were merged, added or left unused, and the faces are then
    // checked one by one against the outline.
    if (step > 0.0f && mesh->vertices.size() != outer.polyline.size() + gridPoints.size()) {
        Mesh::dprintf("Something is go wrong with an hole..\n");
        dropFacesByCentroid(*this, mesh, [&](float x, float y) { return inOuter.inside(x, y); });
    }
    return mesh;
}

// hole is given in plane coordinates, like the main ring, and taken by value because it may be
// reversed. Null and empty results mean the same as in the fill without a hole.
Mesh* polygon2D::regularTriangulatedOnPlaneWithHole(std::vector<point> hole, float step) const
{
    static const char* name = "regularTriangulatedOnPlaneWithHole";
    const OuterRing outer(mainRing(), name);
    hole = orientHole(std::move(hole));
    if (outer.polyline.size() < 3) return new Mesh;
    Grid grid;
    if (!grid.init(outer.minX, outer.minY, outer.maxX, outer.maxY, step)) {
        Mesh::eprintf("polygon2D::%s: a grid of step %g over this outline is too large\n", name, double(step));
        return nullptr;
    }
    const EvenOddLocator inOuter(outer.ring), inHole(hole);
    Ring2D gridPoints;
    if (step > 0.0f) {
        grid.markNear(outer.ring, 0.1f * step);
        // Marks from both rings share one set, so a single near() test covers them.
        grid.markNear(hole, 0.1f * step);
        for (long long i = 0; i < grid.rows; ++i)
            for (long long j = 0; j < grid.cols; ++j) {
                const float x = grid.x(j), y = grid.y(i);
                if (inOuter.inside(x, y) && !inHole.inside(x, y) && !grid.near(i, j))
                    gridPoints.push_back({double(x), double(y)});
            }
    }
    PlanarTriangulation tri;
    std::string why;
    std::vector<Ring2D> holes;
    // Fewer than three points enclose no area and are not passed on as a hole, though nodes near
    // them are still left out.
    if (hole.size() >= 3) holes.push_back(toRing(hole));
    if (!constrainedDelaunay(toRing(outer.polyline), holes, gridPoints, tri, &why)) {
        Mesh::eprintf("polygon2D::%s: %s\n", name, why.c_str());
        return nullptr;
    }
    Mesh* mesh = meshFromTriangulation(*this, tri);
    // The hole is not thinned like the outer ring, so hole points close enough to be welded also
    // lead to the centroid pass.
    if (step > 0.0f && mesh->vertices.size() != outer.polyline.size() + hole.size() + gridPoints.size()) {
        Mesh::dprintf("Something is go wrong with an hole..\n");
        dropFacesByCentroid(*this, mesh,
                            [&](float x, float y) { return inOuter.inside(x, y) && !inHole.inside(x, y); });
    }
    return mesh;
}

// Fills the area between the outer ring and a widened hole, closes the gap to the hole itself with
// a band of triangles, and reports the vertex indices of the three rings. The id lists are
// appended to, not cleared, and the early returns leave them untouched.
Mesh* polygon2D::regularTriangulatedOnPlaneWithHoleAndControlPoints(std::vector<point> hole,
                                                                    std::vector<int>& outerIds,
                                                                    std::vector<int>& holeIds,
                                                                    std::vector<int>& widenedHoleIds, float step,
                                                                    float holeWidening) const
{
    static const char* name = "regularTriangulatedOnPlaneWithHoleAndControlPoints";
    const OuterRing outer(mainRing(), name);
    hole = orientHole(std::move(hole));
    if (outer.polyline.size() < 3) return new Mesh;

    // The hole widened along the bisector of every corner.
    const size_t h = hole.size();
    std::vector<point> widened(h);
    for (size_t i = 0; i < h; ++i) {
        const point& p = hole[i];
        const point& prev = hole[(i + h - 1) % h];
        const point& next = hole[(i + 1) % h];
        // Cross product at the corner. The hole runs counter-clockwise, so a positive value is a
        // convex corner, where the directions to both neighbours add up to a vector into the hole.
        // At a reflex corner that sum points out of it, hence the swapped signs.
        const float turn = (p[0] - prev[0]) * (next[1] - prev[1]) - (p[1] - prev[1]) * (next[0] - prev[0]);
        point b = turn > 0.0f ? normalized(point(prev - p)) + normalized(point(next - p))
                              : normalized(point(p - prev)) + normalized(point(p - next));
        normalize(b);
        // Subtracting the inward bisector moves the corner outward. holeWidening is the distance
        // the corner travels, not the edges: corner (1,0) between (0,0) and (1,1) has b = (-0.71,
        // 0.71), and a widening of 1 takes it to (1.71, -0.71), so its edges shift by 0.71.
        widened[i] = p - b * holeWidening;
    }

    Grid grid;
    if (!grid.init(outer.minX, outer.minY, outer.maxX, outer.maxY, step)) {
        Mesh::eprintf("polygon2D::%s: a grid of step %g over this outline is too large\n", name, double(step));
        return nullptr;
    }
    const EvenOddLocator inOuter(outer.ring), inWidened(widened);
    Ring2D gridPoints;
    if (step > 0.0f) {
        grid.markNear(outer.ring, 0.1f * step);
        // The widened ring bounds the grid here, not the hole, so the band between them gets no
        // interior points.
        grid.markNear(widened, 0.1f * step);
        for (long long i = 0; i < grid.rows; ++i)
            for (long long j = 0; j < grid.cols; ++j) {
                const float x = grid.x(j), y = grid.y(i);
                if (inOuter.inside(x, y) && !inWidened.inside(x, y) && !grid.near(i, j))
                    gridPoints.push_back({double(x), double(y)});
            }
    }
    PlanarTriangulation tri;
    std::string why;
    std::vector<Ring2D> holes;
    if (h >= 3) holes.push_back(toRing(widened));
    if (!constrainedDelaunay(toRing(outer.polyline), holes, gridPoints, tri, &why)) {
        Mesh::eprintf("polygon2D::%s: %s\n", name, why.c_str());
        return nullptr;
    }
    // Keep the triangles whose corner mean lies inside the outer ring and
    // outside the widened hole.
    PlanarTriangulation kept;
    // Copying all the points keeps the triangles' indices valid; meshFromTriangulation later skips
    // the unused ones. This filter runs without comparing vertex counts first, unlike in the other
    // two fills.
    kept.points = tri.points;
    for (const auto& t : tri.triangles) {
        double cx = 0, cy = 0;
        for (int k = 0; k < 3; ++k) {
            cx += tri.points[size_t(t[size_t(k)])][0];
            cy += tri.points[size_t(t[size_t(k)])][1];
        }
        const float x = float(cx / 3), y = float(cy / 3);
        if (inOuter.inside(x, y) && !inWidened.inside(x, y)) kept.triangles.push_back(t);
    }
    Mesh* mesh = new Mesh;
    {
        // Takes over positions and faces alone, so nothing else stored in the welded mesh can go
        // stale when the band is appended.
        std::unique_ptr<Mesh> part(meshFromTriangulation(*this, kept));
        mesh->vertices = std::move(part->vertices);
        mesh->faces = std::move(part->faces);
    }
    // The band from the widened ring back to the hole ring.
    for (size_t i = 0; i < h; ++i) {
        const size_t j = (i + 1) % h;
        // Each hole edge spans a quad, split into wi, wj, hi and wj, hj, hi, which run the same
        // way round. The corners are added unshared: a hole with four corners adds 24 vertices and
        // 8 faces.
        const point wi = toSpace(widened[i][0], widened[i][1]), wj = toSpace(widened[j][0], widened[j][1]);
        const point hi = toSpace(hole[i][0], hole[i][1]), hj = toSpace(hole[j][0], hole[j][1]);
        int v = int(mesh->vertices.size());
        mesh->vertices.push_back(wi);
        mesh->vertices.push_back(hi);
        mesh->vertices.push_back(wj);
        mesh->faces.emplace_back(v, v + 2, v + 1);
        v = int(mesh->vertices.size());
        mesh->vertices.push_back(wj);
        mesh->vertices.push_back(hi);
        mesh->vertices.push_back(hj);
        mesh->faces.emplace_back(v, v + 2, v + 1);
    }
    // Merges the band's repeated corners and joins it to the fill along the widened ring; before
    // this the band is a set of loose triangles.
    if (Mesh* welded = gluedMesh(mesh, false, false, 1e-6f)) {
        delete mesh;
        mesh = welded;
    }
    // Built after the last weld, so its indices are those of the mesh handed back.
    KDtree tree(mesh->vertices);
    auto nearest = [&](const point& p, std::vector<int>& ids) {
        const int i = tree.closest_to_pt_idx(p);
        if (i >= 0) ids.push_back(i);
    };
    // Walks the full ring clockwise. A point missing from the polyline reports the nearest vertex
    // instead, so an index can occur twice.
    for (const point& p : outer.ring) nearest(toSpace(p[0], p[1]), outerIds);
    // Both lists follow the counter-clockwise hole, the reverse of the caller's order if the hole
    // came in clockwise.
    for (size_t i = 0; i < h; ++i) {
        nearest(toSpace(widened[i][0], widened[i][1]), widenedHoleIds);
        nearest(toSpace(hole[i][0], hole[i][1]), holeIds);
    }
    return mesh;
}

// Returns, row by row and in space, the nodes that lie inside the outline or have a corner of a
// surrounding square inside it. Nodes close to the outline are kept here. An empty ring, a step
// that is not positive and a grid that is too large all give an empty list.
std::vector<point> polygon2D::regularPattern(float step, float cornerHalfSize) const
{
    std::vector<point> out;
    const OuterRing outer(mainRing(), "regularPattern");
    if (outer.ring.empty() || !(step > 0.0f)) return out;
    Grid grid;
    if (!grid.init(outer.minX, outer.minY, outer.maxX, outer.maxY, step)) {
        Mesh::eprintf("polygon2D::regularPattern: a grid of step %g over this outline is too large\n", double(step));
        return out;
    }
    const EvenOddLocator in(outer.ring);
    const float(&r)[2][3] = planeRotation;
    const float a = cornerHalfSize;
    for (long long i = 0; i < grid.rows; ++i)
        for (long long j = 0; j < grid.cols; ++j) {
            const float x = grid.x(j), y = grid.y(i);
            bool keep = in.inside(x, y);
            // Corners are tried while nothing was found inside, so an inner node costs one test.
            // With rows (1,0,0) and (0,1,0) and a = 0.5 they are (x ± 0.5, y ± 0.5).
            for (int s0 = -1; s0 <= 1 && !keep; s0 += 2)
                for (int s1 = -1; s1 <= 1 && !keep; s1 += 2)
                    keep = in.inside(x + a * (float(s0) * r[0][0] + float(s1) * r[1][0]),
                                     y + a * (float(s0) * r[0][1] + float(s1) * r[1][1]));
            if (keep) out.push_back(toSpace(x, y));
        }
    return out;
}

}  // namespace meshkernel
