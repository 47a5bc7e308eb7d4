/*
 * Judges whether a triangle mesh is a closed, outward solid without crossings, and mends one that
 * is not. Both work on a welded copy converted to a CGAL surface mesh, which can only be built
 * from manifold, consistently oriented faces. Mending judges first, then closes an open or
 * non-manifold copy, and only after that repairs crossings or turns the faces, judging again after
 * each stage so that the verdict belongs to the geometry handed back. crossingFacePairs skips the
 * weld, because it answers in the caller's own face indices.
 */
#include "PrintableSolid.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/connected_components.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_mesh_to_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_degeneracies.h>
#include <CGAL/Polygon_mesh_processing/repair_self_intersections.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "HoleFiller.h"
#include "Mesh.h"
#include "cleaner.h"

namespace meshkernel {

namespace {

namespace PMP = CGAL::Polygon_mesh_processing;
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<K::Point_3>;

// The mesh with coincident corners joined, as a reader of the file welds it.
Mesh* welded(const Mesh* m) { return weldMesh(new Mesh(const_cast<Mesh*>(m), false, false), false, false, 1e-6f); }

// Passes the faces on in the order of m, which crossingFacePairs depends on. On false, out is left
// as it came. The check has to precede the conversion, which requires a soup that forms a polygon
// mesh.
bool toSurface(const Mesh* m, SurfaceMesh& out)
{
    std::vector<K::Point_3> pts;
    pts.reserve(m->vertices.size());
    for (const point& p : m->vertices) pts.emplace_back(p[0], p[1], p[2]);
    std::vector<std::array<std::size_t, 3>> faces;
    faces.reserve(m->faces.size());
    for (const auto& f : m->faces) faces.push_back({std::size_t(f[0]), std::size_t(f[1]), std::size_t(f[2])});
    if (!PMP::is_polygon_soup_a_polygon_mesh(faces)) return false;
    PMP::polygon_soup_to_polygon_mesh(pts, faces, out);
    return true;
}

void fromSurface(const SurfaceMesh& sm, Mesh* m)
{
    std::vector<K::Point_3> pts;
    std::vector<std::vector<std::size_t>> faces;
    PMP::polygon_mesh_to_polygon_soup(sm, pts, faces);
    m->clear();
    // CGAL's doubles are rounded to float here, which can shift the geometry slightly; mendSolid
    // therefore judges the mesh made by this function, not the surface it came from.
    for (const K::Point_3& p : pts) m->vertices.emplace_back(float(p.x()), float(p.y()), float(p.z()));
    // Each face is split into a fan around its first corner: a triangle stays one face, a quad (0,
    // 1, 2, 3) becomes (0, 1, 2) and (0, 2, 3).
    for (const auto& f : faces)
        for (std::size_t k = 1; k + 1 < f.size(); ++k) m->faces.emplace_back(int(f[0]), int(f[k]), int(f[k + 1]));
}

// Expects corners already joined, as seams between coincident but separate vertices would count as
// border. An early return leaves all counts at 0, so borderEdges == 0 means closed only when
// manifold is set.
SolidVerdict judgeWelded(const Mesh* m)
{
    SolidVerdict v;
    if (!m || m->faces.empty()) return v;
    SurfaceMesh sm;
    if (!toSurface(m, sm)) return v;
    v.manifold = true;
    for (auto h : sm.halfedges())
        if (sm.is_border(h)) ++v.borderEdges;
    v.closed = v.borderEdges == 0;
    // The orientation test needs a closed mesh, so closed is tested first.
    v.outward = v.closed && PMP::is_outward_oriented(sm);
    std::vector<std::pair<SurfaceMesh::Face_index, SurfaceMesh::Face_index>> pairs;
    PMP::self_intersections(sm, std::back_inserter(pairs));
    v.selfIntersections = int(pairs.size());
    std::vector<SurfaceMesh::Face_index> crossing;
    crossing.reserve(2 * pairs.size());
    for (const auto& [a, b] : pairs) crossing.insert(crossing.end(), {a, b});
    // The pairs (1, 2) and (1, 3) give four entries; sorting puts the repeated 1 side by side, and
    // unique leaves three crossing faces.
    std::sort(crossing.begin(), crossing.end());
    v.crossingFaces = int(std::unique(crossing.begin(), crossing.end()) - crossing.begin());
    auto ids = sm.add_property_map<SurfaceMesh::Face_index, std::size_t>("f:piece", 0).first;
    v.pieces = int(PMP::connected_components(sm, ids));
    return v;
}

}  // namespace

SolidVerdict judgeSolid(const Mesh* mesh)
{
    if (!mesh || mesh->faces.empty()) return SolidVerdict();
    Mesh* w = welded(mesh);
    const SolidVerdict v = judgeWelded(w);
    delete w;
    return v;
}

std::vector<std::pair<int, int>> crossingFacePairs(const Mesh* mesh)
{
    std::vector<std::pair<int, int>> out;
    SurfaceMesh sm;
    if (!mesh || mesh->faces.empty() || !toSurface(mesh, sm)) return out;
    std::vector<std::pair<SurfaceMesh::Face_index, SurfaceMesh::Face_index>> pairs;
    PMP::self_intersections(sm, std::back_inserter(pairs));
    out.reserve(pairs.size());
    // polygon_soup_to_polygon_mesh adds the faces in the order of the soup.
    for (const auto& [a, b] : pairs) out.emplace_back(int(a), int(b));
    return out;
}

SolidVerdict mendSolid(Mesh* mesh)
{
    if (!mesh || mesh->faces.empty()) return SolidVerdict();
    Mesh* w = welded(mesh);
    SolidVerdict v = judgeWelded(w);
    if (!v.manifold || !v.closed) {
        // Faces that collapsed with the weld, singular corners, the holes they leave.
        cleanAllSingularVertices(w);
        {
            // The inner block ends the filler's life before w is replaced by the weld that
            // follows. The size limit passed is one above the largest hole's point count, 13 for a
            // hole of 12.
            HoleFiller filler(w);
            if (filler.getHolesNumber() > 0) filler.fillByHoleSize(filler.getLargerHolePointCount() + 1, true, false);
        }
        w = weldMesh(w, false, false, 1e-6f);
        cleanAllSingularVertices(w);
        // The steps above changed w, so the first verdict no longer fits; the next stage is chosen
        // by this one.
        v = judgeWelded(w);
    }
    if (v.manifold && v.closed && (v.selfIntersections > 0 || !v.outward)) {
        SurfaceMesh sm;
        bool repaired = toSurface(w, sm);
        // The repair of crossings smooths the faces around them, which needs a
        // mesh without degenerate faces; a repair that CGAL gives up on leaves
        // the mesh as it was, to be judged as it is.
        try {
            if (repaired && v.selfIntersections > 0) {
                PMP::remove_degenerate_faces(sm);
                // Surface_mesh only marks removed elements; this drops them and compacts the
                // indices before the repair.
                sm.collect_garbage();
                PMP::experimental::remove_self_intersections(sm);
            }
            // Closedness is tested again because the repair may have changed the surface, and the
            // orientation test depends on it.
            if (repaired && CGAL::is_closed(sm) && !PMP::is_outward_oriented(sm)) PMP::reverse_face_orientations(sm);
        } catch (const CGAL::Failure_exception&) {
            // sm may be half changed here and is not used further; w was not touched, so it still
            // matches v.
            repaired = false;
        }
        if (repaired) {
            Mesh mended;
            fromSurface(sm, &mended);
            const SolidVerdict after = judgeWelded(&mended);
            // Kept when it is a solid, or a closed surface with fewer crossings.
            if (after.sound() || (after.manifold && after.closed && after.selfIntersections < v.selfIntersections)) {
                // Reached when 5 crossings became 2, but not when 5 stayed 5. If there were none
                // before, only a sound result gets here, as no count is below 0. w and v are
                // replaced together to stay in step.
                w->clear();
                w->vertices = std::move(mended.vertices);
                w->faces = std::move(mended.faces);
                v = after;
            }
        }
    }
    // Runs even when nothing needed mending, so coincident corners are joined in either case and
    // vertex or face indices the caller held before may no longer fit.
    mesh->clear();
    mesh->vertices = std::move(w->vertices);
    mesh->faces = std::move(w->faces);
    delete w;
    mesh->need_normals(true);
    return v;
}

}  // namespace meshkernel
