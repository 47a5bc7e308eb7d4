// The fit judge of FitCheck.h on CGAL's reader, AABB tree and side test.
#include "FitCheck.h"

#include <algorithm>
#include <cmath>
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

namespace fitcheck {

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<K::Point_3>;
using Primitive = CGAL::AABB_face_graph_triangle_primitive<SurfaceMesh>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<K, Primitive>>;
using Side = CGAL::Side_of_triangle_mesh<SurfaceMesh, K, CGAL::Default, Tree>;

}  // namespace

// The members lean on each other in declaration order: the tree indexes the mesh's faces and the
// side test queries the tree. Destruction runs in reverse, so neither outlives what it refers to;
// keep this order.
struct Model::Impl {
    SurfaceMesh mesh;
    std::unique_ptr<Tree> tree;
    std::unique_ptr<Side> side;
};

// `out` is untouched when reading fails, but a non-triangle face leaves it partly filled, so use
// it only after true.
bool readWithCgal(const std::string& path, meshkernel::Mesh& out, std::string* why)
{
    std::vector<K::Point_3> points;
    std::vector<std::vector<std::size_t>> polygons;
    if (!CGAL::IO::read_polygon_soup(path, points, polygons) || polygons.empty()) {
        if (why) *why = "CGAL cannot read " + path;
        return false;
    }
    out = meshkernel::Mesh();
    out.vertices.reserve(points.size());
    // Coordinates narrow to float here. Points that become equal by rounding stay separate
    // vertices, because the face indices are kept as read.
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

Model::Model(const meshkernel::Mesh& model) : impl_(std::make_unique<Impl>())
{
    namespace PMP = CGAL::Polygon_mesh_processing;
    std::vector<K::Point_3> pts;
    pts.reserve(model.vertices.size());
    for (const meshkernel::point& p : model.vertices) pts.emplace_back(p[0], p[1], p[2]);
    std::vector<std::vector<std::size_t>> faces;
    faces.reserve(model.faces.size());
    for (const auto& f : model.faces) faces.push_back({std::size_t(f[0]), std::size_t(f[1]), std::size_t(f[2])});
    // This looks only at the indices, not at positions, and must pass before the conversion below,
    // which requires it. Two vertices at one place under different indices count as unconnected.
    if (!PMP::is_polygon_soup_a_polygon_mesh(faces)) {
        why_ = "the model is not a manifold surface";
        return;
    }
    PMP::polygon_soup_to_polygon_mesh(pts, faces, impl_->mesh);
    if (!CGAL::is_closed(impl_->mesh)) {
        why_ = "the model is not closed";
        return;
    }
    impl_->tree = std::make_unique<Tree>(CGAL::faces(impl_->mesh).first, CGAL::faces(impl_->mesh).second, impl_->mesh);
    impl_->tree->accelerate_distance_queries();
    impl_->side = std::make_unique<Side>(*impl_->tree);
}

Model::~Model() = default;

bool Model::valid() const { return bool(impl_->side); }

// Needs `valid()` to hold, as the side test is dereferenced unchecked.
double Model::depthAt(const meshkernel::point& p) const
{
    const K::Point_3 q(p[0], p[1], p[2]);
    if ((*impl_->side)(q) != CGAL::ON_BOUNDED_SIDE) return 0.0;
    return std::sqrt(CGAL::to_double(impl_->tree->squared_distance(q)));
}

// For an invalid model the result keeps its zero depth, which `seats()` accepts, so callers must
// check `valid()` first.
Depth Model::depthOf(const meshkernel::Mesh& part, double limit) const
{
    Depth d;
    d.vertices = part.vertices.size();
    if (!valid()) return d;
    const long n = long(part.vertices.size());
    std::vector<double> depth(std::size_t(n), 0.0);
#pragma omp parallel for schedule(dynamic, 256)
    // Each pass writes only its own slot of `depth`, so the threads need no lock.
    for (long i = 0; i < n; ++i) {
        const meshkernel::point& p = part.vertices[std::size_t(i)];
        const K::Point_3 q(p[0], p[1], p[2]);
        const double near = std::sqrt(CGAL::to_double(impl_->tree->squared_distance(q)));
        // With a limit of 0.1, a vertex 0.04 inside stays at 0, one 0.07 inside can become the
        // deepest but isn't counted in `over`, and one 0.2 inside is counted.
        if (near <= limit * 0.5) continue;  // on the surface, either side
        if ((*impl_->side)(q) == CGAL::ON_BOUNDED_SIDE) depth[std::size_t(i)] = near;
    }
    // Gathering serially with a strict comparison makes the lowest index win among equal depths,
    // whatever the thread timing.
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

}  // namespace fitcheck
