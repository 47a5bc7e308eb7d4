// The check that a mesh is a solid a printer can take: an edge- and
// vertex-manifold, consistently oriented surface that is closed, free of
// self-intersections and oriented outward, as CGAL's polygon mesh processing
// judges it. Weaker forms are here for the tests that judge less (a surface
// that may stay open, or whose orientation is not theirs to check), and a
// stronger one that also asks the kernel's own self-intersection marking.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>

#include "Mesh.h"
#include "Octree.h"

namespace solidcheck {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<K::Point_3>;

// Builds the CGAL mesh; false when the faces do not form an edge- and
// vertex-manifold, consistently oriented surface.
inline bool toSurfaceMesh(const meshkernel::Mesh* m, SurfaceMesh& out)
{
    namespace PMP = CGAL::Polygon_mesh_processing;
    std::vector<K::Point_3> pts;
    for (const meshkernel::point& p : m->vertices) pts.emplace_back(p[0], p[1], p[2]);
    std::vector<std::vector<std::size_t>> faces;
    for (const auto& f : m->faces) faces.push_back({std::size_t(f[0]), std::size_t(f[1]), std::size_t(f[2])});
    if (!PMP::is_polygon_soup_a_polygon_mesh(faces)) return false;
    PMP::polygon_soup_to_polygon_mesh(pts, faces, out);
    return true;
}

// What a check asks beyond a manifold surface.
enum Require : unsigned {
    Manifold = 0,
    Closed = 1,
    NoSelfIntersection = 2,
    Outward = 4,
    KernelClean = 8,  // the kernel's octree marks no face self-intersecting
};

// The checks asked for, in order; the failure names the first one that fails
// (an open surface with its count of border edges).
inline ::testing::AssertionResult check(const meshkernel::Mesh* m, unsigned require)
{
    namespace PMP = CGAL::Polygon_mesh_processing;
    if (!m || m->faces.empty()) return ::testing::AssertionFailure() << "no mesh";
    SurfaceMesh sm;
    if (!toSurfaceMesh(m, sm)) return ::testing::AssertionFailure() << "not a manifold surface";
    if ((require & Closed) && !CGAL::is_closed(sm)) {
        std::size_t border = 0;
        for (auto h : sm.halfedges())
            if (sm.is_border(h)) ++border;
        return ::testing::AssertionFailure() << "not closed: " << border << " border edges of " << sm.number_of_edges();
    }
    if ((require & NoSelfIntersection) && PMP::does_self_intersect(sm))
        return ::testing::AssertionFailure() << "self-intersecting";
    if (require & KernelClean) {
        meshkernel::Mesh copy(const_cast<meshkernel::Mesh*>(m), false, false);
        copy.need_bsphere(true);
        meshkernel::Octree tree(&copy, copy.bsphere.center, copy.bsphere.r, copy.bsphere.r / 30.0f);
        tree.build();
        if (const int marked = tree.checkSelfIntersections())
            return ::testing::AssertionFailure() << marked << " faces marked self-intersecting by the kernel";
    }
    if ((require & Outward) && !PMP::is_outward_oriented(sm)) return ::testing::AssertionFailure() << "inward oriented";
    return ::testing::AssertionSuccess();
}

// A printable solid: closed, manifold, free of self-intersections, outward.
inline ::testing::AssertionResult isSolid(const meshkernel::Mesh* m)
{
    return check(m, Closed | NoSelfIntersection | Outward);
}

// The same, and the kernel's own self-intersection marking (the one its
// healing uses) agrees that the solid is clean.
inline ::testing::AssertionResult isSolidForTheKernelToo(const meshkernel::Mesh* m)
{
    return check(m, Closed | NoSelfIntersection | KernelClean | Outward);
}

// Closed and manifold, free of self-intersections; the orientation unjudged.
inline ::testing::AssertionResult isClosedWithoutSelfIntersections(const meshkernel::Mesh* m)
{
    return check(m, Closed | NoSelfIntersection);
}

// Closed and manifold: the faces form a polygon mesh without border.
inline ::testing::AssertionResult isClosedManifold(const meshkernel::Mesh* m) { return check(m, Closed); }

// An edge- and vertex-manifold, consistently oriented surface, open or not.
inline ::testing::AssertionResult isManifold(const meshkernel::Mesh* m) { return check(m, Manifold); }

// True when p lies strictly inside the closed mesh.
inline bool isInside(const meshkernel::Mesh* m, const meshkernel::point& p)
{
    SurfaceMesh sm;
    if (!m || !toSurfaceMesh(m, sm)) return false;
    CGAL::Side_of_triangle_mesh<SurfaceMesh, K> side(sm);
    return side(K::Point_3(p[0], p[1], p[2])) == CGAL::ON_BOUNDED_SIDE;
}

}  // namespace solidcheck
