// The mesh factory's outline operations: extrusions of outlines, flat
// triangulations on a plane and the outline after its self-crossings are cut.
#include <algorithm>
#include <cmath>

#include "EntityConstructor.h"
#include "MeshComponents.h"
#include "MeshPCA.h"
#include "cleaner.h"
#include "polygon2D.h"

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::polygon2D;

namespace {

// Takes the vector by value, so the normalisation in place touches only this copy and the caller's
// argument keeps its length. The distances that make_extrusionToPlane3 gets from a dot product are
// true distances only because the normal has passed through here.
point unitNormal(point n)
{
    meshkernel::normalize(n);
    return n;
}

// Side faces between consecutive rings of m points. upperFirst: (U_j, U_j+1,
// L_j+1), (U_j, L_j+1, L_j); otherwise (L_j, L_j+1, U_j+1), (L_j, U_j+1, U_j).
void sideFaces(const EntityConstructor& ec, Mesh* mesh, int layers, int m, bool close, bool upperFirst)
{
    // A ring pair exists only from two layers on, so a single layer gets no side faces. With m =
    // 4, the first pair has L = 0 and U = 4, and the closing quad(3, 0) in the lower-first order
    // adds (3, 0, 4) and (3, 4, 7).
    for (int r = 0; r + 1 < layers; ++r) {
        const int L = r * m, U = (r + 1) * m;
        auto quad = [&](int j, int j1) {
            // Both orders cover the same quad with opposite winding. Lower-first looks outward for
            // an outline that runs counter-clockwise about the direction in which the rings
            // advance; upper-first does so when the rings advance the opposite way.
            if (upperFirst) {
                ec.addFace(mesh, U + j, U + j1, L + j1);
                ec.addFace(mesh, U + j, L + j1, L + j);
            } else {
                ec.addFace(mesh, L + j, L + j1, U + j1);
                ec.addFace(mesh, L + j, U + j1, U + j);
            }
        };
        for (int j = 0; j + 1 < m; ++j) quad(j, j + 1);
        // Without the m > 1 test a one-point ring would be joined to itself.
        if (close && m > 1) quad(m - 1, 0);
    }
}

}  // namespace

Mesh* EntityConstructor::make_extrusion(int layers, point direction, float step, const std::vector<point>& points,
                                        bool close) const
{
    if (points.size() < 2) return nullptr;
    Mesh* mesh = new Mesh;
    // No layers gives an empty mesh rather than null, so a caller must treat the two results
    // differently; null is kept for too few points.
    if (layers <= 0) return mesh;
    const int m = int(points.size());
    mesh->vertices.reserve(size_t(layers) * size_t(m));
    // Each ring is placed from the original points, not from the ring before, so rounding does not
    // build up. The direction is used at its given length: the ring spacing is that length times
    // step, so a unit direction with step 0.5 puts three rings at 0, 0.5 and 1.
    for (int i = 0; i < layers; ++i)
        for (const point& p : points) mesh->vertices.push_back(p + direction * (float(i) * step));
    sideFaces(*this, mesh, layers, m, close, false);
    return mesh;
}

Mesh* EntityConstructor::make_extrusionToPlane3(point origin, point normal, const std::vector<point>& points,
                                                bool& dropped, int layers, bool close, bool cap, float capStep,
                                                float offset, float offsetSide) const
{
    // This return comes before dropped is assigned, so on null the caller's flag keeps its former
    // value.
    if (layers <= 0 || points.size() < 2) return nullptr;
    const point n = unitNormal(normal);
    const polygon2D outline(origin, n, points, offset, offsetSide, 1e-4f);
    const std::vector<point> q = outline.loopPoints3D(-1);
    // From here on m counts the points of the resolved loop, not the input points, and every index
    // below must be built with it. The dropped flag compares the two counts and nothing else.
    const int m = int(q.size());
    dropped = q.size() < points.size();

    Mesh* mesh = new Mesh;
    mesh->vertices.reserve(size_t(layers) * q.size());
    for (int i = 0; i < layers; ++i) {
        // Ring 0 is the outline, the last ring its projection on the plane; a
        // single ring lies on the plane.
        const float t = layers == 1 ? 1.0f : float(i) / float(layers - 1);
        for (const point& p : q) {
            // The signed distance from p to the plane along n, negative for a point on the side n
            // looks to. Each point has its own h, so a tilted or uneven outline still ends flat on
            // the plane.
            const float h = meshkernel::dot(origin - p, n);
            mesh->vertices.push_back(p + n * (h * t));
        }
    }
    sideFaces(*this, mesh, layers, m, close, true);

    if (cap) {
        if (capStep > 0.0f) {
            meshkernel::catMeshes(mesh, outline.regularTriangulatedOnPlane(capStep), true);
        } else {
            // The triangulation numbers the loop points from 0, and B shifts those numbers to the
            // last ring: with 3 layers of 10 points, B is 20 and id 4 becomes vertex 24. The cap
            // thus shares its vertices with the wall. The second and third ids are swapped, which
            // reverses each triangle.
            const int B = (layers - 1) * m;
            const std::vector<uint32_t> ids = outline.getTriangulationFacesIds();
            for (size_t k = 0; k + 2 < ids.size(); k += 3)
                addFace(mesh, int(ids[k]) + B, int(ids[k + 2]) + B, int(ids[k + 1]) + B);
            meshkernel::orient(mesh);
        }
    }
    return mesh;
}

Mesh* EntityConstructor::make_extrusion_toPlane(int layers, point direction, point origin,
                                                const std::vector<point>& points, bool close, bool cap) const
{
    if (points.size() < 2) return nullptr;
    Mesh* mesh = new Mesh;
    const int m = int(points.size());
    bool positive = false;
    if (layers > 0) {
        mesh->vertices.reserve(size_t(layers) * size_t(m));
        std::vector<float> o(static_cast<size_t>(m));
        for (int j = 0; j < m; ++j) {
            // The direction is not normalised here, so the last ring lands on the plane only when
            // it has unit length. The offset is stored per ring step: h = 6 with 3 layers stores 3
            // and puts the rings at 0, 3 and 6.
            const float h = meshkernel::dot(origin - points[size_t(j)], direction);
            o[size_t(j)] = layers > 1 ? h / float(layers - 1) : h;
            // One point with a positive offset is enough to choose the upper-first winding for the
            // whole wall.
            positive = positive || o[size_t(j)] > 0.0f;
        }
        // With one layer the single ring is the outline itself.
        for (int i = 0; i < layers; ++i)
            for (int j = 0; j < m; ++j)
                mesh->vertices.push_back(points[size_t(j)] + direction * (o[size_t(j)] * float(i)));
        sideFaces(*this, mesh, layers, m, close, positive);
    }
    if (cap) meshkernel::catMeshes(mesh, flatTriangulated3(origin, direction, points, false, 0.5f), true);
    // The cap arrives with its own vertices, so this weld is what joins it to the wall where their
    // points coincide. The result is a separate mesh, hence the delete; on null the unwelded mesh
    // is kept. Normals come last, since they depend on the final vertices.
    if (Mesh* glued = meshkernel::gluedMesh(mesh, false, false, 1e-6f)) {
        delete mesh;
        mesh = glued;
    }
    mesh->need_normals(true);
    return mesh;
}

Mesh* EntityConstructor::flatTriangulated3(point origin, point normal, const std::vector<point>& points,
                                           bool regular, float step) const
{
    if (points.size() < 2) return nullptr;
    const polygon2D outline(origin, unitNormal(normal), points, 0.0f, -1.0f, 1e-4f);
    return regular ? outline.regularTriangulatedOnPlane(step) : outline.triangulatedOnPlane();
}

Mesh* EntityConstructor::makeFlatRegularTriangulation(point origin, point normal, const std::vector<point>& outer,
                                                      const std::vector<point>& hole) const
{
    if (outer.size() < 2 || hole.size() < 2) return nullptr;
    const point n = unitNormal(normal);
    // The hole outline has its own self-crossings resolved on the same plane before the grid fill
    // of the outer outline receives it as a ring.
    const std::vector<point> holeRing = polygon2D(origin, n, hole, 0.0f, -1.0f, 1e-4f).loopPoints3DOnPlane(-1, true);
    return polygon2D(origin, n, outer, 0.0f, -1.0f, 1e-4f).regularTriangulatedOnPlaneWithHole(holeRing, 0.5f);
}

std::vector<point> EntityConstructor::resolvedBound(point origin, point normal, const std::vector<point>& points) const
{
    if (points.size() <= 2) return {};
    return polygon2D(origin, unitNormal(normal), points, 0.0f, -1.0f, 1e-4f).loopPoints3DOnPlane(-1, false);
}

std::vector<point> EntityConstructor::resolvedOffsettedBound(point origin, point normal,
                                                             const std::vector<point>& points, float offset) const
{
    if (points.size() <= 2) return {};
    return polygon2D(origin, unitNormal(normal), points, offset, -1.0f, 1e-4f).loopPoints3DOnPlane(-1, false);
}

std::vector<std::vector<point>> EntityConstructor::resolvedBounds(point origin, point normal,
                                                                  const std::vector<point>& points) const
{
    std::vector<std::vector<point>> out;
    if (points.size() <= 2) return out;
    const polygon2D outline(origin, unitNormal(normal), points, 0.0f, -1.0f, 1e-4f);
    for (uint64_t k = 0; k < outline.getLoopsCount(); ++k) out.push_back(outline.loopPoints3DOnPlane(int(k), false));
    return out;
}

std::vector<std::vector<uint64_t>> EntityConstructor::resolvedBoundsIndices(point origin, point normal,
                                                                           const std::vector<point>& points) const
{
    std::vector<std::vector<uint64_t>> out;
    if (points.size() <= 2) return out;
    const polygon2D outline(origin, unitNormal(normal), points, 0.0f, -1.0f, 1e-4f);
    // The outline is built with the same arguments as in resolvedBounds, so entry k here lists the
    // input indices of loop k there.
    for (uint64_t k = 0; k < outline.getLoopsCount(); ++k) out.push_back(outline.loopPointsIndices(int(k)));
    return out;
}

std::vector<uint64_t> EntityConstructor::resolvedBoundIndices(point origin, point normal,
                                                              const std::vector<point>& points) const
{
    if (points.size() <= 2) return {};
    return polygon2D(origin, unitNormal(normal), points, 0.0f, -1.0f, 1e-4f).loopPointsIndices(-1);
}

std::vector<point> EntityConstructor::resolvedBound3D(point origin, point normal,
                                                      const std::vector<point>& points) const
{
    std::vector<point> out = points;
    // Too short an outline comes back unchanged, whereas resolvedBound returns an empty list. The
    // result has as many points as the input in every case, so indices stay valid across both.
    if (points.size() < 3) return out;
    const std::vector<bool> cut =
        polygon2D(origin, unitNormal(normal), points, 0.0f, -1.0f, 1e-4f).getResolvedPointsStatus();
    const size_t n = std::min(cut.size(), points.size());
    size_t i = 0;
    while (i < n) {
        if (!cut[i]) {
            ++i;
            continue;
        }
        size_t e = i;
        while (e < n && cut[e]) ++e;
        // A run with an input point on both sides is flattened; a run at the
        // start or reaching the end stays as it is.
        if (i > 0 && e < n) {
            // Both neighbours are uncut points, so they keep their places. With flags 0, 1, 1, 0
            // the run is i = 1 to e = 3, and points 1 and 2 both move to the midpoint of points 0
            // and 3.
            const point mid = (points[i - 1] + points[e]) * 0.5f;
            for (size_t k = i; k < e; ++k) out[k] = mid;
        }
        i = e;
    }
    return out;
}
