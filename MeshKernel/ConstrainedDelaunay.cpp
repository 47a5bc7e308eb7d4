// The only translation unit that instantiates CGAL's 2-D triangulations (they
// are slow to compile).
#include "ConstrainedDelaunay.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Spatial_sort_traits_adapter_2.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/property_map.h>
#include <CGAL/spatial_sort.h>

#include <cmath>
#include <exception>
#include <numeric>

namespace meshkernel {

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = K::Point_2;
// Index of the input point a vertex stands for; -1 for a point the
// triangulation made itself.
struct VertexId {
    // The default matters: a vertex CGAL creates at a crossing of constraints gets a fresh
    // VertexId, and the -1 in it later tells it from the input points.
    int id = -1;
};
using Vb = CGAL::Triangulation_vertex_base_with_info_2<VertexId, K>;
using Fbi = CGAL::Triangulation_face_base_with_info_2<int, K>;
using Fb = CGAL::Constrained_triangulation_face_base_2<K, Fbi>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::Exact_predicates_tag>;

bool finiteRing(const Ring2D& r)
{
    for (const auto& p : r)
        if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return false;
    return true;
}

// Faces get their nesting level: 0 outside the boundary, 1 inside it, 2 inside
// a hole, and so on; each crossing of a constrained edge adds one.
void markNesting(Cdt& cdt)
{
    for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f) f->info() = -1;
    std::vector<Cdt::Face_handle> frontier{cdt.infinite_face()};
    std::vector<Cdt::Edge> border;
    int level = 0;
    while (!frontier.empty()) {
        std::vector<Cdt::Face_handle> queue = std::move(frontier);
        frontier.clear();
        for (auto& start : queue) {
            // A face can wait here more than once, or be reached meanwhile by a path around the
            // end of a constrained edge; the first level it got stands.
            if (start->info() != -1) continue;
            std::vector<Cdt::Face_handle> stack{start};
            start->info() = level;
            while (!stack.empty()) {
                Cdt::Face_handle f = stack.back();
                stack.pop_back();
                for (int i = 0; i < 3; ++i) {
                    Cdt::Face_handle n = f->neighbor(i);
                    if (n->info() != -1) continue;
                    // The far side waits for the next level instead of being filled now, so a face
                    // gets the fewest crossings that lead to it from outside.
                    if (cdt.is_constrained(Cdt::Edge(f, i))) {
                        frontier.push_back(n);
                    } else {
                        n->info() = level;
                        stack.push_back(n);
                    }
                }
            }
        }
        ++level;
    }
}

}  // namespace

bool constrainedDelaunay(const Ring2D& boundary, const std::vector<Ring2D>& holes, const Ring2D& freePoints,
                         PlanarTriangulation& out, std::string* error)
{
    out = PlanarTriangulation();
    // Clears out again, because an exception can arrive when points or triangles are already
    // partly filled in.
    auto fail = [&](const char* why) {
        out = PlanarTriangulation();
        if (error) *error = why;
        return false;
    };
    if (!finiteRing(boundary) || !finiteRing(freePoints)) return fail("a coordinate is not finite");
    for (const Ring2D& h : holes)
        if (!finiteRing(h)) return fail("a coordinate is not finite");
    if (boundary.size() < 3) return fail("the boundary has fewer than three points");

    // All input points, and the rings as index ranges into them.
    std::vector<Point> pts;
    std::vector<std::pair<size_t, size_t>> rings;
    auto addRing = [&](const Ring2D& r) {
        const size_t first = pts.size();
        for (const auto& p : r) pts.emplace_back(p[0], p[1]);
        rings.emplace_back(first, pts.size());
    };
    addRing(boundary);
    for (const Ring2D& h : holes) addRing(h);
    for (const auto& p : freePoints) pts.emplace_back(p[0], p[1]);

    try {
        Cdt cdt;
        // Sorts indices rather than points, so that idx still names the input point; neighbours in
        // this order lie close together, and the last face as hint keeps the search for the next
        // point short.
        std::vector<size_t> order(pts.size());
        std::iota(order.begin(), order.end(), size_t(0));
        using Pmap = CGAL::Pointer_property_map<Point>::const_type;
        using Traits = CGAL::Spatial_sort_traits_adapter_2<K, Pmap>;
        CGAL::spatial_sort(order.begin(), order.end(), Traits(CGAL::make_property_map(static_cast<const std::vector<Point>&>(pts))));
        std::vector<Cdt::Vertex_handle> handle(pts.size());
        Cdt::Face_handle hint;
        for (size_t idx : order) {
            Cdt::Vertex_handle v = cdt.insert(pts[idx], hint);
            // Inserting a repeated point returns the vertex already there, and the spatial order
            // decides which copy comes first, so the smallest index is kept explicitly: if points
            // 2 and 7 coincide and 7 goes in first, id 7 is replaced by 2.
            if (v->info().id < 0 || size_t(v->info().id) > idx) v->info().id = int(idx);
            handle[idx] = v;
            hint = v->face();
        }
        for (const auto& [first, last] : rings) {
            const size_t n = last - first;
            if (n < 2) continue;
            for (size_t k = 0; k < n; ++k) {
                Cdt::Vertex_handle a = handle[first + k];
                Cdt::Vertex_handle b = handle[first + (k + 1) % n];
                // Repeated points share a vertex, so a closing copy of the first point gives a ==
                // b and no edge. A constraint crossing an earlier one is split there at a new
                // vertex.
                if (a != b) cdt.insert_constraint(a, b);
            }
        }
        // Has to wait until the constraints are in, since inserting one rebuilds faces and their
        // levels would be lost.
        markNesting(cdt);

        out.points.reserve(pts.size());
        for (const Point& p : pts) out.points.push_back({p.x(), p.y()});
        for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) {
            // Crossing points are numbered after the input: with 10 input points the first gets id
            // 10, its place in out.points.
            if (v->info().id < 0) {
                v->info().id = int(out.points.size());
                out.points.push_back({v->point().x(), v->point().y()});
                ++out.addedPoints;
            }
        }
        for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
            // Odd levels are inside: 1 between boundary and hole is kept, 2 in the hole is
            // dropped, 3 in a ring within that hole is kept again.
            if (f->info() % 2 != 1) continue;
            out.triangles.push_back({f->vertex(0)->info().id, f->vertex(1)->info().id, f->vertex(2)->info().id});
        }
    } catch (const std::exception&) {
        return fail("the constrained triangulation refused the outline");
    } catch (...) {
        return fail("the constrained triangulation refused the outline");
    }
    return true;
}

}  // namespace meshkernel
