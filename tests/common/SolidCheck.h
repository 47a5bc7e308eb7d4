// The check that a mesh is a solid a printer can take: an edge- and
// vertex-manifold, consistently oriented surface that is closed, free of
// self-intersections and oriented outward, as CGAL's polygon mesh processing
// judges it.
#pragma once

#include <gtest/gtest.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>

#include "Mesh.h"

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

inline ::testing::AssertionResult isSolid(const meshkernel::Mesh* m)
{
    namespace PMP = CGAL::Polygon_mesh_processing;
    if (!m || m->faces.empty()) return ::testing::AssertionFailure() << "no mesh";
    SurfaceMesh sm;
    if (!toSurfaceMesh(m, sm)) return ::testing::AssertionFailure() << "not a manifold surface";
    if (!CGAL::is_closed(sm)) return ::testing::AssertionFailure() << "not closed";
    if (PMP::does_self_intersect(sm)) return ::testing::AssertionFailure() << "self-intersecting";
    if (!PMP::is_outward_oriented(sm)) return ::testing::AssertionFailure() << "inward oriented";
    return ::testing::AssertionSuccess();
}

}  // namespace solidcheck
