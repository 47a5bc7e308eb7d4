/*
 * Inserts the finite points one by one into a CGAL triangulation whose vertices carry the caller's
 * index, then reads its finite faces back as index triples.
 */
#include "Delaunay2D.h"

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <cmath>
#include <utility>

namespace meshkernel {

std::vector<int> delaunay2D(const std::vector<double>& u, const std::vector<double>& v)
{
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Vb = CGAL::Triangulation_vertex_base_with_info_2<int, K>;
    using Tds = CGAL::Triangulation_data_structure_2<Vb>;
    using Delaunay = CGAL::Delaunay_triangulation_2<K, Tds>;

    const size_t n = std::min(u.size(), v.size());
    std::vector<std::pair<K::Point_2, int>> points;
    points.reserve(n);
    // The stored index keeps the caller's numbering across gaps: if point 1 is NaN, point 2 lands
    // in slot 1 but still reports 2.
    for (size_t i = 0; i < n; ++i)
        if (std::isfinite(u[i]) && std::isfinite(v[i])) points.push_back({K::Point_2(u[i], v[i]), int(i)});
    std::vector<int> out;
    if (points.size() < 3) return out;
    // Inserted in index order, so that of coinciding points the first stays.
    Delaunay dt;
    for (const auto& p : points) {
        const size_t before = dt.number_of_vertices();
        const auto vh = dt.insert(p.first);
        // For a coinciding point, insert returns the existing vertex and the count stays put;
        // writing info then would replace the first index.
        if (dt.number_of_vertices() > before) vh->info() = p.second;
    }
    if (dt.dimension() < 2) return out;
    out.reserve(size_t(dt.number_of_faces()) * 3);
    // Faces touching CGAL's infinite vertex are skipped, since that vertex has no point index.
    for (auto f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f)
        for (int k = 0; k < 3; ++k) out.push_back(f->vertex(k)->info());
    return out;
}

}  // namespace meshkernel
