// The self-intersection marking of the model healing on an arch-sized mesh of
// about 500k triangles: the octree as the healing builds it (bounding sphere,
// radius / 30), then the marking pass, single thread and all cores; beside it
// CGAL's self-intersection search (exact predicates, one thread) on the same
// mesh, when installed. With VD_BENCH_MESH naming a mesh file, that mesh as it
// is (a built framework, for instance); with VD_BENCH_ARCH naming a scan file,
// that scan subdivided until it has at least 450k triangles; otherwise a wavy
// height field of 0.1 mm cells. Counters: faces, faces marked (ours) or faces
// in an intersecting pair (CGAL).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstdlib>
#include <memory>

#if VD_HAVE_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>

#include <set>
#include <vector>
#endif

#include "BenchMeshes.h"
#include "Mesh.h"
#include "Octree.h"
#include "subdiv.h"

namespace {

using meshkernel::Mesh;

Mesh& arch500k()
{
    static std::unique_ptr<Mesh> m([] {
        Mesh::set_verbose(false);
        const char* mesh = std::getenv("VD_BENCH_MESH");
        if (mesh && *mesh)
            if (Mesh* m = Mesh::read(mesh)) return m;
        const char* path = std::getenv("VD_BENCH_ARCH");
        if (path && *path) {
            Mesh* scan = Mesh::read(path);
            while (scan && scan->faces.size() < 450000 && meshkernel::subdiv(scan, 0)) {}
            if (scan) return scan;
        }
        return bench::wavy_grid_mesh(500000, 0.1f);
    }());
    return *m;
}

// Thread count argument: 1, or 0 for all cores.
void BM_CheckSelfIntersections(benchmark::State& state)
{
    omp_set_num_threads(state.range(0) == 0 ? omp_get_num_procs() : int(state.range(0)));
    Mesh& mesh = arch500k();
    mesh.need_bsphere(true);
    meshkernel::Octree tree(&mesh, mesh.bsphere.center, mesh.bsphere.r, mesh.bsphere.r / 30.0f);
    tree.build();
    int marked = 0;
    for (auto _ : state) {
        marked = tree.checkSelfIntersections();
        benchmark::DoNotOptimize(marked);
    }
    state.counters["faces"] = double(mesh.faces.size());
    state.counters["marked"] = double(marked);
    state.counters["threads"] = double(omp_get_max_threads());
    omp_set_num_threads(omp_get_num_procs());
}
BENCHMARK(BM_CheckSelfIntersections)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

#if VD_HAVE_CGAL
void BM_CgalSelfIntersections(benchmark::State& state)
{
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    using SurfaceMesh = CGAL::Surface_mesh<K::Point_3>;
    Mesh& mesh = arch500k();
    std::vector<K::Point_3> points;
    std::vector<std::vector<size_t>> polygons;
    for (const meshkernel::point& p : mesh.vertices) points.emplace_back(p[0], p[1], p[2]);
    for (const Mesh::Face& f : mesh.faces) polygons.push_back({size_t(f[0]), size_t(f[1]), size_t(f[2])});
    SurfaceMesh sm;
    CGAL::Polygon_mesh_processing::polygon_soup_to_polygon_mesh(points, polygons, sm);
    size_t inPairs = 0;
    for (auto _ : state) {
        std::vector<std::pair<SurfaceMesh::Face_index, SurfaceMesh::Face_index>> pairs;
        CGAL::Polygon_mesh_processing::self_intersections(sm, std::back_inserter(pairs));
        std::set<SurfaceMesh::Face_index> faces;
        for (const auto& [f, g] : pairs) {
            faces.insert(f);
            faces.insert(g);
        }
        inPairs = faces.size();
    }
    state.counters["faces"] = double(sm.number_of_faces());
    state.counters["marked"] = double(inPairs);
    state.counters["threads"] = 1;
}
BENCHMARK(BM_CgalSelfIntersections)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
