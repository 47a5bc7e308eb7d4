// How an appliance sits on the model it was designed on, as a lab judges a
// print against its cast: read both files as CGAL reads them (points merged
// where they are identical, nothing welded within a tolerance), then for every
// vertex of the appliance its depth inside the closed model: the distance to
// the model's surface for a vertex on the model's bounded side, 0 elsewhere.
// A part seats when no vertex lies deeper than the limit (0.1 mm by default);
// the deepest vertex is reported with its place, so a failing line says where
// to look.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/IO/polygon_soup_io.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>

#include "Mesh.h"

namespace fitcheck {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<K::Point_3>;
using Primitive = CGAL::AABB_face_graph_triangle_primitive<SurfaceMesh>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<K, Primitive>>;
using Side = CGAL::Side_of_triangle_mesh<SurfaceMesh, K, CGAL::Default, Tree>;

// The triangles of a mesh file as CGAL's own reader gives them (STL, PLY, OFF,
// OBJ by the file's extension): exactly equal points are one vertex. False
// with the reason when the file cannot be read or holds no triangle.
inline bool readWithCgal(const std::string& path, meshkernel::Mesh& out, std::string* why = nullptr)
{
    std::vector<K::Point_3> points;
    std::vector<std::vector<std::size_t>> polygons;
    if (!CGAL::IO::read_polygon_soup(path, points, polygons) || polygons.empty()) {
        if (why) *why = "CGAL cannot read " + path;
        return false;
    }
    out = meshkernel::Mesh();
    out.vertices.reserve(points.size());
    for (const K::Point_3& p : points) out.vertices.emplace_back(float(p.x()), float(p.y()), float(p.z()));
    for (const auto& poly : polygons) {
        if (poly.size() != 3) {
            if (why) *why = path + " holds a face that is not a triangle";
            return false;
        }
        out.faces.emplace_back(int(poly[0]), int(poly[1]), int(poly[2]));
    }
    return true;
}

// The deepest place of a part inside a model.
struct Depth {
    double deepest = 0.0;          // mm inside the model's surface (0: nothing inside)
    meshkernel::point at{0, 0, 0};  // the deepest vertex
    std::size_t over = 0;          // vertices deeper than the limit asked
    std::size_t vertices = 0;      // vertices judged
    bool seats(double limit = 0.1) const { return deepest <= limit; }
    std::string text() const
    {
        std::ostringstream s;
        s.setf(std::ios::fixed);
        s.precision(2);
        s << "deepest " << deepest << " mm at (" << at[0] << ", " << at[1] << ", " << at[2] << "), " << over << " of "
          << vertices << " vertices deeper than the limit";
        return s.str();
    }
};

// A closed model, built once, against which parts are judged.
class Model {
public:
    // The model's triangles; an open or non-manifold model has no inside, and
    // `valid()` is false with the reason in `why()`.
    explicit Model(const meshkernel::Mesh& model)
    {
        namespace PMP = CGAL::Polygon_mesh_processing;
        std::vector<K::Point_3> pts;
        pts.reserve(model.vertices.size());
        for (const meshkernel::point& p : model.vertices) pts.emplace_back(p[0], p[1], p[2]);
        std::vector<std::vector<std::size_t>> faces;
        faces.reserve(model.faces.size());
        for (const auto& f : model.faces) faces.push_back({std::size_t(f[0]), std::size_t(f[1]), std::size_t(f[2])});
        if (!PMP::is_polygon_soup_a_polygon_mesh(faces)) {
            why_ = "the model is not a manifold surface";
            return;
        }
        PMP::polygon_soup_to_polygon_mesh(pts, faces, mesh_);
        if (!CGAL::is_closed(mesh_)) {
            why_ = "the model is not closed";
            return;
        }
        tree_ = std::make_unique<Tree>(CGAL::faces(mesh_).first, CGAL::faces(mesh_).second, mesh_);
        tree_->accelerate_distance_queries();
        side_ = std::make_unique<Side>(*tree_);
    }
    bool valid() const { return bool(side_); }
    const std::string& why() const { return why_; }

    // How deep a point lies inside the model (0 outside or on it).
    double depthAt(const meshkernel::point& p) const
    {
        const K::Point_3 q(p[0], p[1], p[2]);
        if ((*side_)(q) != CGAL::ON_BOUNDED_SIDE) return 0.0;
        return std::sqrt(CGAL::to_double(tree_->squared_distance(q)));
    }

    // Every vertex of the part judged; those nearer the surface than the limit
    // are counted as seated without asking the side (the part may rest there).
    Depth depthOf(const meshkernel::Mesh& part, double limit = 0.1) const
    {
        Depth d;
        d.vertices = part.vertices.size();
        if (!valid()) return d;
        const long n = long(part.vertices.size());
        std::vector<double> depth(std::size_t(n), 0.0);
#pragma omp parallel for schedule(dynamic, 256)
        for (long i = 0; i < n; ++i) {
            const meshkernel::point& p = part.vertices[std::size_t(i)];
            const K::Point_3 q(p[0], p[1], p[2]);
            const double near = std::sqrt(CGAL::to_double(tree_->squared_distance(q)));
            if (near <= limit * 0.5) continue;  // on the surface, either side
            if ((*side_)(q) == CGAL::ON_BOUNDED_SIDE) depth[std::size_t(i)] = near;
        }
        for (long i = 0; i < n; ++i) {
            const double v = depth[std::size_t(i)];
            if (v > limit) ++d.over;
            if (v > d.deepest) {
                d.deepest = v;
                d.at = part.vertices[std::size_t(i)];
            }
        }
        return d;
    }

private:
    SurfaceMesh mesh_;
    std::unique_ptr<Tree> tree_;
    std::unique_ptr<Side> side_;
    std::string why_;
};

}  // namespace fitcheck
