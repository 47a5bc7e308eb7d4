// The solid judges of SolidCheck.h on CGAL's polygon mesh processing.
#include "SolidCheck.h"

#include <cstddef>
#include <vector>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>

#include "Octree.h"

namespace solidcheck {

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<K::Point_3>;

// Builds the CGAL mesh; false when the faces do not form an edge- and
// vertex-manifold, consistently oriented surface.
bool toSurfaceMesh(const meshkernel::Mesh* m, SurfaceMesh& out)
{
    namespace PMP = CGAL::Polygon_mesh_processing;
    // Points go in by vertex order, so the face indices need no remapping.
    std::vector<K::Point_3> pts;
    for (const meshkernel::point& p : m->vertices) pts.emplace_back(p[0], p[1], p[2]);
    std::vector<std::vector<std::size_t>> faces;
    for (const auto& f : m->faces) faces.push_back({std::size_t(f[0]), std::size_t(f[1]), std::size_t(f[2])});
    // The conversion requires a soup that passes this test, so the order matters. It looks at
    // indices only: two vertices at the same position still count as different.
    if (!PMP::is_polygon_soup_a_polygon_mesh(faces)) return false;
    PMP::polygon_soup_to_polygon_mesh(pts, faces, out);
    return true;
}

}  // namespace

::testing::AssertionResult check(const meshkernel::Mesh* m, unsigned require)
{
    namespace PMP = CGAL::Polygon_mesh_processing;
    // An empty mesh has no border and would otherwise pass as closed.
    if (!m || m->faces.empty()) return ::testing::AssertionFailure() << "no mesh";
    SurfaceMesh sm;
    if (!toSurfaceMesh(m, sm)) return ::testing::AssertionFailure() << "not a manifold surface";
    if ((require & Closed) && !CGAL::is_closed(sm)) {
        std::size_t border = 0;
        // A border edge has exactly one border halfedge, so this counts edges. An unwelded
        // tetrahedron, 4 faces with 12 separate corners, gives 12 of 12.
        for (auto h : sm.halfedges())
            if (sm.is_border(h)) ++border;
        return ::testing::AssertionFailure() << "not closed: " << border << " border edges of " << sm.number_of_edges();
    }
    if ((require & NoSelfIntersection) && PMP::does_self_intersect(sm))
        return ::testing::AssertionFailure() << "self-intersecting";
    if (require & KernelClean) {
        // The octree gets a copy, as the caller's mesh is const. The bounding sphere is requested
        // before the tree reads its centre and radius.
        meshkernel::Mesh copy(const_cast<meshkernel::Mesh*>(m), false, false);
        copy.need_bsphere(true);
        meshkernel::Octree tree(&copy, copy.bsphere.center, copy.bsphere.r, copy.bsphere.r / 30.0f);
        tree.build();
        if (const int marked = tree.checkSelfIntersections())
            return ::testing::AssertionFailure() << marked << " faces marked self-intersecting by the kernel";
    }
    // CGAL defines outward only for a closed mesh, so Outward is to be asked together with Closed,
    // as isSolid does.
    if ((require & Outward) && !PMP::is_outward_oriented(sm)) return ::testing::AssertionFailure() << "inward oriented";
    return ::testing::AssertionSuccess();
}

// A null or non-manifold mesh also answers false, so false alone does not prove that p is outside.
// Closedness is the caller's to ensure.
bool isInside(const meshkernel::Mesh* m, const meshkernel::point& p)
{
    SurfaceMesh sm;
    if (!m || !toSurfaceMesh(m, sm)) return false;
    CGAL::Side_of_triangle_mesh<SurfaceMesh, K> side(sm);
    // A point on the surface itself gives ON_BOUNDARY and so counts as not inside.
    return side(K::Point_3(p[0], p[1], p[2])) == CGAL::ON_BOUNDED_SIDE;
}

}  // namespace solidcheck
