// The one unit that includes CGAL's Poisson reconstruction (slow to compile).
#ifndef CGAL_EIGEN3_ENABLED
#define CGAL_EIGEN3_ENABLED
#endif
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "Poisson/PoissonKit.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/IO/facets_in_complex_2_to_triangle_mesh.h>
#include <CGAL/Implicit_surface_3.h>
#include <CGAL/Poisson_reconstruction_function.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_default_triangulation_3.h>
#include <CGAL/compute_average_spacing.h>
#include <CGAL/make_surface_mesh.h>

#include <cmath>
#include <exception>
#include <utility>

namespace meshkernel {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point3 = Kernel::Point_3;
using Vector3 = Kernel::Vector_3;
using PointWithNormal = std::pair<Point3, Vector3>;
using Function = CGAL::Poisson_reconstruction_function<Kernel>;
using STr = CGAL::Surface_mesher::Surface_mesh_default_triangulation_3_generator<Kernel>::Type;
using C2t3 = CGAL::Surface_mesh_complex_2_in_triangulation_3<STr>;
using Surface = CGAL::Implicit_surface_3<Kernel, Function>;
using SurfaceMesh = CGAL::Surface_mesh<Point3>;

}  // namespace

// Fits CGAL's implicit function to the oriented points, meshes its zero surface and copies the
// triangles into out. out is cleared only once the mesher has produced faces, so earlier failures
// leave it as it was.
bool poissonKitReconstruct(const std::vector<point>& points, const std::vector<point>& normals, int depth,
                           Mesh* out, std::string* error)
{
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (!out) return fail("no output mesh");
    if (points.size() < 3) return fail("fewer than 3 points");
    if (normals.size() != points.size()) return fail("one normal per point is needed");
    // Depth only sets the cell size below, so values outside 1 to 12 are clamped instead of
    // refused.
    if (depth < 1) depth = 1;
    if (depth > 12) depth = 12;
    try {
        std::vector<PointWithNormal> samples;
        samples.reserve(points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            const point& p = points[i];
            const point& n = normals[i];
            // One non-finite coordinate drops the whole sample, point and normal together, so the
            // pairs stay matched. The count is therefore checked again after the loop.
            if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]) || !std::isfinite(n[0]) ||
                !std::isfinite(n[1]) || !std::isfinite(n[2]))
                continue;
            samples.push_back({Point3(p[0], p[1], p[2]), Vector3(n[0], n[1], n[2])});
        }
        if (samples.size() < 3) return fail("fewer than 3 finite points");

        const auto pointMap = CGAL::First_of_pair_property_map<PointWithNormal>();
        const auto normalMap = CGAL::Second_of_pair_property_map<PointWithNormal>();
        Function function(samples.begin(), samples.end(), pointMap, normalMap);
        if (!function.compute_implicit_function()) return fail("the Poisson solver failed");

        const double spacing = CGAL::compute_average_spacing<CGAL::Sequential_tag>(
            samples, 6, CGAL::parameters::point_map(pointMap));
        const Kernel::Sphere_3 bsphere = function.bounding_sphere();
        const double radius = std::sqrt(CGAL::to_double(bsphere.squared_radius()));
        // The cell is the bounding diameter over 2^depth, but never finer than the mean spacing of
        // the samples. With radius 1 and depth 8 it would be 2 / 256, about 0.008; a spacing of
        // 0.02 wins, and more depth then changes nothing.
        const double cell = std::max(2.0 * radius / std::ldexp(1.0, depth), spacing);

        const double meshRadius = 5.0 * radius;
        // Surface points are located to a thousandth of the distance bound used in the criteria,
        // fine enough not to disturb it.
        const double dichotomy = 0.375 * cell / 1000.0;
        // CGAL wants the sphere's centre inside the surface, hence the inner point rather than the
        // centre of the bounding sphere. The precision is given relative to the sphere's radius,
        // hence the division.
        Surface surface(function, Kernel::Sphere_3(function.get_inner_point(), meshRadius * meshRadius),
                        dichotomy / meshRadius);
        // Smallest facet angle in degrees, largest facet radius, and largest distance between
        // facet and surface; the last two scale with the cell.
        CGAL::Surface_mesh_default_criteria_3<STr> criteria(20.0, cell, 0.375 * cell);
        STr tr;
        // The complex refers to the triangulation, so tr must be declared first and outlive it.
        C2t3 c2t3(tr);
        CGAL::make_surface_mesh(c2t3, surface, criteria, CGAL::Manifold_with_boundary_tag());
        if (tr.number_of_vertices() == 0) return fail("the surface mesher gave no surface");

        SurfaceMesh sm;
        CGAL::facets_in_complex_2_to_triangle_mesh(c2t3, sm);
        if (sm.number_of_faces() == 0) return fail("the surface mesher gave no surface");

        out->clear();
        // Maps mesh indices to positions in out. Removed vertices may leave gaps in the numbering,
        // so the table covers them too.
        std::vector<int> index(sm.number_of_vertices() + sm.number_of_removed_vertices(), -1);
        for (const auto v : sm.vertices()) {
            const Point3& p = sm.point(v);
            index[size_t(v.idx())] = int(out->vertices.size());
            out->vertices.push_back(point(float(p.x()), float(p.y()), float(p.z())));
        }
        for (const auto f : sm.faces()) {
            int c[3], k = 0;
            for (const auto v : sm.vertices_around_face(sm.halfedge(f))) {
                if (k < 3) c[k] = index[size_t(v.idx())];
                ++k;
            }
            if (k == 3) out->faces.push_back(Mesh::Face(c[0], c[1], c[2]));
        }
    } catch (const std::exception& e) {
        // CGAL reports failed checks by exceptions; they end here as an error text and do not
        // reach the caller.
        if (error) *error = e.what();
        return false;
    }
    if (out->faces.empty()) return fail("the surface mesher gave no surface");
    return true;
}

}  // namespace meshkernel
