// Point-cloud meshing: our advancing front (LibAFT) against CGAL's advancing-front
// surface reconstruction and Open3D's ball pivoting on the same points, our ball
// pivoting against Open3D's with the same single radius, and the visible-surface
// rebuild of an arch.
//
// Workloads (points only, no normals, same order for every mesher):
//   sphere     evenly spread points on a sphere of radius 10 (golden-angle spiral)
//   sphere-rnd uniformly random points on the same sphere (uneven spacing)
//   arch       vertices of a synthetic arch scan (horseshoe ridge with gum, neck
//              and crown, 40 mm across) sampled evenly to the point count, each
//              moved at random by up to 10 % of the spacing like scan noise (an
//              exact grid puts whole rows on one circle)
//   FILE       the vertices of a mesh file given on the command line
// Each run happens in a child process that makes its input itself (the parent
// runs no OpenMP region, which a forked child could not use): wall time of the
// meshing call, the child's peak resident memory (input included, the same on
// every side), the input points the output uses as vertices ("used"; the others
// were dropped as duplicates or left out), and the output's border edges,
// non-manifold edges and non-manifold vertices. A closed sphere over every point
// has 2 used - 4 faces. Each row is run --reps times (default 3): the minimum and
// median of the times, the other figures of the last run. Ball pivoting needs normals: their
// estimation (10 nearest points) is part of its time; its radii are 1.5 and 3
// times the mean nearest-neighbour distance ("Open3D BPA"), or the one radius
// 4 times that distance ("Open3D BPA 4m"), which is the radius our ball
// pivoting ("BPA (ours)") chooses itself; on both sides the mean distance is
// computed inside the timed call.
//
// All sides run with the same OpenMP thread count (--threads N, default 1, so
// that every row compares one thread with CGAL's sequential reconstruction).
//
// Usage: bench_aft [--threads N] [--reps N] [--quick] [mesh files...]
#include <omp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "KDtree.h"
#include "Mesh.h"
#include "SDF/LibAFT.h"
#include "SDF/aft_meshgrowing.h"
#include "VisibleSurface.h"

#if VD_HAVE_CGAL
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <CGAL/Advancing_front_surface_reconstruction.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#endif
#if VD_HAVE_OPEN3D
#include <open3d/geometry/KDTreeSearchParam.h>
#include <open3d/geometry/PointCloud.h>
#include <open3d/geometry/TriangleMesh.h>
#endif

namespace {

using meshkernel::Mesh;
using meshkernel::point;
using Tri = std::array<int, 3>;

std::vector<point> spherePoints(int n, bool random)
{
    std::vector<point> p(static_cast<size_t>(n));
    std::mt19937 rng(1);
    std::normal_distribution<double> g;
    const double ga = M_PI * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < n; ++i) {
        double x, y, z;
        if (random) {
            x = g(rng), y = g(rng), z = g(rng);
            const double l = std::sqrt(x * x + y * y + z * z);
            x /= l, y /= l, z /= l;
        } else {
            z = 1.0 - 2.0 * (i + 0.5) / n;
            const double s = std::sqrt(1.0 - z * z);
            x = s * std::cos(ga * i), y = s * std::sin(ga * i);
        }
        p[size_t(i)] = point(float(10 * x), float(10 * y), float(10 * z));
    }
    return p;
}

// Synthetic arch mesh: a horseshoe ridge (radius 20 mm) whose cross-section is a
// gum slope, a neck and a crown bulging past it, sampled every `step` mm.
Mesh* archMesh(double step)
{
    std::vector<std::pair<double, double>> profile;
    auto line = [&](double l0, double y0, double l1, double y1) {
        const int n = std::max(1, int(std::hypot(l1 - l0, y1 - y0) / step + 0.5));
        for (int k = 0; k < n; ++k) profile.push_back({l0 + (l1 - l0) * k / n, y0 + (y1 - y0) * k / n});
    };
    line(-4, 0, -1.5, 1.2);
    line(-1.5, 1.2, -1.5, 2);
    const double a0 = std::atan2(-2.0, -1.5) + 2 * M_PI, a1 = std::atan2(-2.0, 1.5);
    const int na = int((a0 - a1) * 2.5 / step + 0.5);
    for (int k = 0; k < na; ++k) {
        const double a = a0 + (a1 - a0) * k / na;
        profile.push_back({2.5 * std::cos(a), 4 + 2.5 * std::sin(a)});
    }
    line(1.5, 2, 1.5, 1.2);
    line(1.5, 1.2, 4, 0);
    profile.push_back({4, 0});
    const double t0 = 20 * M_PI / 180, t1 = 160 * M_PI / 180, R = 20;
    const int nt = int((t1 - t0) * R / step + 0.5);
    Mesh* m = new Mesh;
    const int np = int(profile.size());
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> noise(-0.1 * step, 0.1 * step);
    for (int i = 0; i <= nt; ++i) {
        const double t = t0 + (t1 - t0) * i / nt;
        for (const auto& [l, y] : profile)
            m->vertices.push_back(point(float((R + l) * std::cos(t) + noise(rng)), float(y + noise(rng)),
                                        float((R + l) * std::sin(t) + noise(rng))));
    }
    for (int i = 0; i < nt; ++i)
        for (int j = 0; j + 1 < np; ++j) {
            const int a = i * np + j, b = (i + 1) * np + j;
            m->faces.push_back(Mesh::Face(a, b, b + 1));
            m->faces.push_back(Mesh::Face(a, b + 1, a + 1));
        }
    return m;
}

// Arch step giving about n vertices (the vertex count goes as 1 / step^2).
Mesh* archWithVertices(int n)
{
    std::unique_ptr<Mesh> probe(archMesh(0.25));
    const double step = 0.25 * std::sqrt(double(probe->vertices.size()) / n);
    return archMesh(step);
}

struct Quality {
    long faces = 0, border = 0, nmEdges = 0, nmVertices = 0, used = 0;
};

Quality quality(const std::vector<Tri>& tris, size_t nv)
{
    Quality q;
    q.faces = long(tris.size());
    std::vector<uint8_t> isUsed(nv, 0);
    for (const Tri& t : tris)
        for (const int v : t)
            if (v >= 0 && size_t(v) < nv) isUsed[size_t(v)] = 1;
    q.used = long(std::count(isUsed.begin(), isUsed.end(), uint8_t(1)));
    std::map<std::pair<int, int>, std::array<int, 2>> edges;  // undirected -> (count, same-direction count)
    for (const Tri& t : tris)
        for (int k = 0; k < 3; ++k) {
            const int a = t[size_t(k)], b = t[size_t((k + 1) % 3)];
            auto& e = edges[{std::min(a, b), std::max(a, b)}];
            ++e[0];
            if (a < b) ++e[1];
        }
    std::vector<std::vector<int>> around(nv);
    for (size_t f = 0; f < tris.size(); ++f)
        for (const int v : tris[f]) around[size_t(v)].push_back(int(f));
    for (const auto& [e, c] : edges) {
        if (c[0] == 1) ++q.border;
        if (c[0] > 2 || (c[0] == 2 && c[1] != 1)) ++q.nmEdges;
    }
    // A vertex whose faces do not form one edge-connected fan.
    for (size_t v = 0; v < nv; ++v) {
        const std::vector<int>& fs = around[v];
        if (fs.size() < 2) continue;
        std::vector<int> group(fs.size(), -1);
        int groups = 0;
        for (size_t s = 0; s < fs.size(); ++s) {
            if (group[s] >= 0) continue;
            std::vector<size_t> stack = {s};
            group[s] = groups;
            while (!stack.empty()) {
                const size_t i = stack.back();
                stack.pop_back();
                for (size_t j = 0; j < fs.size(); ++j) {
                    if (group[j] >= 0) continue;
                    int shared = 0;
                    for (const int a : tris[size_t(fs[i])])
                        for (const int b : tris[size_t(fs[j])]) shared += a == b;
                    if (shared >= 2) {
                        group[j] = groups;
                        stack.push_back(j);
                    }
                }
            }
            ++groups;
        }
        if (groups > 1) ++q.nmVertices;
    }
    return q;
}

struct Result {
    bool ok = false;
    size_t points = 0;
    double seconds = 0, median = 0;
    long peakKiB = 0;
    Quality q;
};

// Runs `job` in a child process after `prepare` (not timed); the job returns its
// triangles and whether it succeeded, and the child reports time, peak memory
// and the output's quality over nv vertices.
Result runChild(const std::function<void()>& prepare, const std::function<bool(std::vector<Tri>&)>& job,
                const std::function<size_t()>& nv)
{
    std::fflush(stdout);
    int fd[2];
    if (pipe(fd) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        prepare();
        Result r;
        std::vector<Tri> tris;
        const auto t0 = std::chrono::steady_clock::now();
        r.ok = job(tris);
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        rusage ru;
        getrusage(RUSAGE_SELF, &ru);
        r.peakKiB = ru.ru_maxrss;
        r.points = nv();
        r.q = quality(tris, r.points);
        const ssize_t w = write(fd[1], &r, sizeof r);
        (void)w;
        _exit(0);
    }
    close(fd[1]);
    Result r;
    if (read(fd[0], &r, sizeof r) != ssize_t(sizeof r)) r = Result{};
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return r;
}

bool libaft(const std::vector<point>& pts, std::vector<Tri>& tris)
{
    meshkernel::LibAFT aft;
    if (!aft.setNumPoints(int(pts.size()))) return false;
    for (size_t i = 0; i < pts.size(); ++i) aft.setPoint(int(i), pts[i][0], pts[i][1], pts[i][2]);
    std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
    (void)quiet;
    if (!aft.triangulate()) return false;
    for (int f = 0; f < aft.getNumFaces(); ++f) {
        Tri t;
        aft.getTriangulationFaceIndices(f, t[0], t[1], t[2]);
        tris.push_back(t);
    }
    return true;
}

bool ourBallPivoting(const std::vector<point>& pts, std::vector<Tri>& tris)
{
    std::vector<double> coords;
    coords.reserve(3 * pts.size());
    for (const point& q : pts) coords.insert(coords.end(), {double(q[0]), double(q[1]), double(q[2])});
    meshkernel::MESHGROWING m;
    if (!m.ImportPoints_Pointers(coords.data(), int(pts.size()))) return false;
    std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
    (void)quiet;
    if (!m.BallPivoting(0.0)) return false;
    for (int f = 0; f < m.publicNumTriangles; ++f) tris.push_back(m.T[size_t(f)]);
    return true;
}

#if VD_HAVE_CGAL
bool cgal(const std::vector<point>& pts, std::vector<Tri>& tris)
{
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    std::vector<K::Point_3> p;
    p.reserve(pts.size());
    for (const point& q : pts) p.emplace_back(q[0], q[1], q[2]);
    std::vector<std::array<std::size_t, 3>> facets;
    CGAL::advancing_front_surface_reconstruction(p.begin(), p.end(), std::back_inserter(facets));
    for (const auto& f : facets) tris.push_back({int(f[0]), int(f[1]), int(f[2])});
    return !tris.empty();
}
#endif

#if VD_HAVE_OPEN3D
bool ballPivoting(const std::vector<point>& pts, std::vector<Tri>& tris, const std::vector<double>& radii)
{
    open3d::geometry::PointCloud pcd;
    pcd.points_.reserve(pts.size());
    for (const point& q : pts) pcd.points_.emplace_back(q[0], q[1], q[2]);
    pcd.EstimateNormals(open3d::geometry::KDTreeSearchParamKNN(10));
    const std::vector<double> nn = pcd.ComputeNearestNeighborDistance();
    double mean = 0;
    for (const double d : nn) mean += d;
    mean /= double(std::max<size_t>(nn.size(), 1));
    std::vector<double> scaled;
    for (const double r : radii) scaled.push_back(r * mean);
    const auto mesh = open3d::geometry::TriangleMesh::CreateFromPointCloudBallPivoting(pcd, scaled);
    if (!mesh) return false;
    for (const auto& t : mesh->triangles_) tris.push_back({t[0], t[1], t[2]});
    return !tris.empty();
}
#endif

int reps = 3;

// The job run `reps` times: seconds is the minimum, median the median.
Result repeated(const std::function<void()>& prepare, const std::function<bool(std::vector<Tri>&)>& job,
                const std::function<size_t()>& nv)
{
    std::vector<double> times;
    Result r;
    for (int k = 0; k < std::max(reps, 1); ++k) {
        r = runChild(prepare, job, nv);
        times.push_back(r.seconds);
    }
    std::sort(times.begin(), times.end());
    r.seconds = times.front();
    r.median = times.size() % 2 ? times[times.size() / 2] : 0.5 * (times[times.size() / 2 - 1] + times[times.size() / 2]);
    return r;
}

void row(const char* workload, size_t n, const char* who, const Result& r, int threads)
{
    std::printf("%-12.12s %9zu  %-14s %3d  %9.3f %9.3f %10.1f  %9ld %9ld %8ld %8ld %8ld  %s\n", workload,
                n ? n : r.points, who, threads, r.seconds, r.median, double(r.peakKiB) / 1024.0, r.q.used, r.q.faces,
                r.q.border, r.q.nmEdges, r.q.nmVertices, r.ok ? "" : "FAILED");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    int threads = 1;
    bool quick = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--threads") && i + 1 < argc)
            threads = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--reps") && i + 1 < argc)
            reps = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--quick"))
            quick = true;
        else
            files.push_back(argv[i]);
    }
    omp_set_num_threads(threads);
    Mesh::set_verbose(false);

    struct Workload {
        std::string name;
        size_t points;
        std::function<std::vector<point>()> make;
    };
    std::vector<Workload> loads;
    const std::vector<int> sizes = quick ? std::vector<int>{100000} : std::vector<int>{100000, 1000000};
    for (const int n : sizes) {
        loads.push_back({"sphere", size_t(n), [n] { return spherePoints(n, false); }});
        loads.push_back({"arch", size_t(n), [n] {
                             std::unique_ptr<Mesh> arch(archWithVertices(n));
                             return arch->vertices;
                         }});
    }
    loads.push_back({"sphere-rnd", 100000, [] { return spherePoints(100000, true); }});
    for (const std::string& f : files)
        loads.push_back({f.substr(f.find_last_of('/') + 1), 0, [f] {
                             std::unique_ptr<Mesh> m(Mesh::read(f));
                             return m ? m->vertices : std::vector<point>();
                         }});

    std::printf("Point-cloud meshing (OpenMP threads %d on every side; CGAL's reconstruction is sequential)\n", threads);
    std::printf("%-12s %9s  %-14s %3s  %9s %9s %10s  %9s %9s %8s %8s %8s\n", "workload", "points", "mesher", "thr",
                "min s", "median s", "peak MiB", "used", "faces", "border", "nm-edge", "nm-vert");
    std::fflush(stdout);
    for (const Workload& w : loads) {
        std::vector<point> pts;
        auto prepare = [&] { pts = w.make(); };
        auto count = [&] { return pts.size(); };
        row(w.name.c_str(), w.points, "LibAFT", repeated(prepare, [&](std::vector<Tri>& t) { return libaft(pts, t); }, count),
            threads);
#if VD_HAVE_CGAL
        row(w.name.c_str(), w.points, "CGAL AFSR", repeated(prepare, [&](std::vector<Tri>& t) { return cgal(pts, t); }, count), 1);
#endif
#if VD_HAVE_OPEN3D
        row(w.name.c_str(), w.points, "Open3D BPA",
            repeated(prepare, [&](std::vector<Tri>& t) { return ballPivoting(pts, t, {1.5, 3.0}); }, count), threads);
#endif
        row(w.name.c_str(), w.points, "BPA (ours)",
            repeated(prepare, [&](std::vector<Tri>& t) { return ourBallPivoting(pts, t); }, count), threads);
#if VD_HAVE_OPEN3D
        row(w.name.c_str(), w.points, "Open3D BPA 4m",
            repeated(prepare, [&](std::vector<Tri>& t) { return ballPivoting(pts, t, {4.0}); }, count), threads);
#endif
    }

    // Visible-surface rebuild of a ~300k-triangle arch along +y (its occlusal
    // direction), advancing-front route.
    std::printf("\nVisible-surface rebuild (OpenMP threads %d)\n", threads);
    std::printf("%-34s %9s %10s  %s\n", "model", "seconds", "peak MiB", "result");
    std::fflush(stdout);
    std::vector<std::pair<std::string, std::function<Mesh*()>>> arches = {{"arch", [] { return archWithVertices(150000); }}};
    for (const std::string& f : files)
        arches.push_back({f.substr(f.find_last_of('/') + 1), [f] { return Mesh::read(f); }});
    for (const auto& [name, make] : arches) {
        std::unique_ptr<Mesh> m;
        std::unique_ptr<meshkernel::KDtree> tree;
        const Result r = runChild(
            [&] {
                m.reset(make());
                if (!m) return;
                m->need_normals(true);
                tree.reset(new meshkernel::KDtree(m->vertices));
            },
            [&](std::vector<Tri>& tris) {
                if (!m) return false;
                std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
                (void)quiet;
                std::unique_ptr<Mesh> out(meshkernel::rebuildVisibleSurface(m.get(), tree.get(), "", "", point(0, 1, 0)));
                if (!out) return false;
                for (const Mesh::Face& f : out->faces) tris.push_back({f[0], f[1], f[2]});
                m->faces.swap(out->faces);
                m->vertices.swap(out->vertices);
                return true;
            },
            [&] { return m ? m->vertices.size() : size_t(0); });
        std::printf("%-34s %9.3f %10.1f  %ld faces, %ld border edges, %ld non-manifold edges%s\n", name.c_str(),
                    r.seconds, double(r.peakKiB) / 1024.0, r.q.faces, r.q.border, r.q.nmEdges, r.ok ? "" : " FAILED");
        std::fflush(stdout);
    }
    return 0;
}
