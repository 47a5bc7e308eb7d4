// Marching-cubes mesher: its tables, the per-cell rules, and the meshes of
// known shapes (closed, outward, edge-manifold, independent of the threads).
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "KDtree.h"
#include "Mesh.h"
#include "Offset.h"
#include "SDF/sdf_entities.h"
#include "SDF/sdf_render.h"
#include "SDF/sdf_tables.h"

using meshkernel::dvec3;
using meshkernel::Mesh;
using meshkernel::point;

namespace {

// A field given by a function over a fixed domain (bounds: unknown).
class FieldNode : public SDF_Base {
public:
    FieldNode(std::function<double(const dvec3&)> f, dvec3 origin, dvec3 size) : f(std::move(f))
    {
        setDomain(origin, size);
    }
    double eval(const dvec3& p) const override { return f(p); }

private:
    std::function<double(const dvec3&)> f;
};

struct RenderTopology {
    long boundaryEdges = 0;     // used by one face
    long overusedEdges = 0;     // used by more than two faces
    long unpairedDirected = 0;  // a directed edge without its reverse
    long flatFaces = 0;         // of no area in float
    double volume = 0.0;
};

RenderTopology topology(const Mesh& m)
{
    RenderTopology t;
    std::map<std::pair<int, int>, int> directed;
    for (const Mesh::Face& f : m.faces) {
        for (int i = 0; i < 3; ++i) ++directed[{f[i], f[(i + 1) % 3]}];
        const point &a = m.vertices[size_t(f[0])], &b = m.vertices[size_t(f[1])], &c = m.vertices[size_t(f[2])];
        t.volume += double(meshkernel::dot(a, meshkernel::cross(b, c))) / 6.0;
        if (!(meshkernel::len(meshkernel::cross(b - a, c - a)) > 0.0f)) ++t.flatFaces;
    }
    for (const auto& [e, n] : directed) {
        const auto rev = directed.find({e.second, e.first});
        const int back = rev == directed.end() ? 0 : rev->second;
        if (n != 1 || back != 1) ++t.unpairedDirected;
        if (e.first < e.second || back == 0) {
            const int uses = n + back;
            if (uses == 1) ++t.boundaryEdges;
            if (uses > 2) ++t.overusedEdges;
        }
    }
    return t;
}

void expectClosedManifold(const Mesh* m, const char* what)
{
    ASSERT_NE(m, nullptr) << what;
    const RenderTopology t = topology(*m);
    EXPECT_EQ(t.boundaryEdges, 0) << what;
    EXPECT_EQ(t.overusedEdges, 0) << what;
    EXPECT_EQ(t.unpairedDirected, 0) << what;
    EXPECT_EQ(t.flatFaces, 0) << what;
    EXPECT_GT(t.volume, 0.0) << what << ": faces must turn outward";
}

const dvec3 kCell(0.1, 0.1, 0.1);

}  // namespace

// ===================================================================== tables

TEST(SdfTables, PublishedRowsAndConsistency)
{
    using namespace sdf_tables;
    auto row = [](int i) {
        std::vector<int> r;
        for (int k = 0; triTable[i][k] >= 0; ++k) r.push_back(triTable[i][k]);
        return r;
    };
    EXPECT_TRUE(row(0).empty());
    EXPECT_TRUE(row(255).empty());
    EXPECT_EQ(row(1), (std::vector<int>{0, 8, 3}));
    EXPECT_EQ(row(3), (std::vector<int>{1, 8, 3, 9, 8, 1}));
    EXPECT_EQ(row(7), (std::vector<int>{2, 8, 3, 2, 10, 8, 10, 9, 8}));
    EXPECT_EQ(row(254), (std::vector<int>{0, 3, 8}));

    int triangles = 0;
    // For every in-face sign pattern, the outline segments the cells leave on
    // that face (as pairs of edge midpoints in face coordinates): two cells that
    // share a face must agree on it, or the mesh opens there.
    std::map<std::pair<int, int>, std::set<std::set<std::pair<int, int>>>> facePatterns;
    for (int cube = 0; cube < 256; ++cube) {
        const std::vector<int> r = row(cube);
        ASSERT_EQ(r.size() % 3, 0u);
        triangles += int(r.size() / 3);
        int mask = 0;
        for (int e = 0; e < 12; ++e)
            if (((cube >> edgeCorners[e][0]) & 1) != ((cube >> edgeCorners[e][1]) & 1)) mask |= 1 << e;
        EXPECT_EQ(edgeTable[cube], mask) << cube;
        int used = 0;
        for (int e : r) used |= 1 << e;
        EXPECT_EQ(used, mask) << "cube " << cube << " uses exactly its crossed edges";

        std::map<std::pair<int, int>, int> uses;
        for (size_t t = 0; t < r.size(); t += 3)
            for (int i = 0; i < 3; ++i) {
                const int a = r[t + size_t(i)], b = r[t + size_t((i + 1) % 3)];
                ++uses[{std::min(a, b), std::max(a, b)}];
            }
        auto mid2 = [](int e, int k) { return cornerOffset[edgeCorners[e][0]][k] + cornerOffset[edgeCorners[e][1]][k]; };
        std::vector<std::pair<int, int>> outline;
        for (const auto& [edge, n] : uses) {
            EXPECT_LE(n, 2) << cube;
            if (n == 1) outline.push_back(edge);
        }
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side) {
                int pattern = 0;
                for (int c = 0; c < 8; ++c)
                    if (cornerOffset[c][axis] == side && ((cube >> c) & 1))
                        pattern |= 1 << (cornerOffset[c][(axis + 1) % 3] * 2 + cornerOffset[c][(axis + 2) % 3]);
                std::set<std::pair<int, int>> segs;
                for (const auto& [a, b] : outline)
                    if (mid2(a, axis) == 2 * side && mid2(b, axis) == 2 * side) {
                        const int pa = mid2(a, (axis + 1) % 3) * 3 + mid2(a, (axis + 2) % 3);
                        const int pb = mid2(b, (axis + 1) % 3) * 3 + mid2(b, (axis + 2) % 3);
                        segs.insert({std::min(pa, pb), std::max(pa, pb)});
                    }
                facePatterns[{axis, pattern}].insert(segs);
            }
    }
    EXPECT_EQ(triangles, 820);
    for (const auto& [key, variants] : facePatterns)
        EXPECT_EQ(variants.size(), 1u) << "axis " << key.first << " pattern " << key.second;
}

// ===================================================================== one cell

TEST(SdfCube, CornerRulesAndOrientation)
{
    // Only corner 0 inside: cube index 1, one triangle on edges 0, 8, 3 whose
    // right-hand normal points out of the inside corner, along (1, 1, 1).
    const FieldNode plane([](const dvec3& p) { return p[0] + p[1] + p[2] - 0.5; }, dvec3(-1, -1, -1), dvec3(3, 3, 3));
    const SDF_Cube cube({dvec3(0, 0, 0), dvec3(1, 1, 1)}, plane);
    EXPECT_EQ(cube.sign_config(0.0), 1);
    const SDF_IntersectInfo info = cube.intersect(0.0);
    std::vector<point> tri;
    SDF_Render::append_triangles_parallel(info, tri);
    ASSERT_EQ(tri.size(), 3u);
    const point n = meshkernel::cross(tri[1] - tri[0], tri[2] - tri[0]);
    EXPECT_GT(n[0], 0.0f);
    EXPECT_NEAR(n[0], n[1], 1e-6);
    EXPECT_NEAR(n[1], n[2], 1e-6);
    EXPECT_NEAR(tri[0][0], 0.5, 1e-6);  // edge 0 runs along x from corner 0
    Mesh viaMesh;
    SDF_Render::append_triangles(info, &viaMesh);
    EXPECT_EQ(viaMesh.vertices.size(), 3u);

    // An exact 0 is stored as 1e-6 and counts as outside; so does any value
    // within 1e-5 of the iso value, taken as iso + 1e-5 for its edge points,
    // which keep 1/1000 of the edge from either corner.
    struct Case {
        double v0, v1;
        int cube;
        double x;  // iso point on edge 0 (corner 0 -> corner 1) when crossed
    };
    const Case cases[] = {
        {0.0, -1.0, 2, 0.001},   // corner 0 on the surface: the edge point next to it
        {-1.0, 0.0, 1, 0.999},   // the same for corner 1
        {-1.0, -4e-6, 1, 0.999}, // within 1e-5 below: outside
        {8e-6, -2e-5, 2, 1.0 / 3.0},  // on the surface, as 1e-5, against a value just inside
        {-1.0, 3.0, 1, 0.25},    // interpolated
        {2e-6, 5e-6, 0, -1.0},   // both on the surface: nothing crosses
    };
    for (const Case& c : cases) {
        const FieldNode f(
            [&c](const dvec3& p) {
                if (p[1] > 0.5 || p[2] > 0.5) return 1.0;
                return p[0] < 0.5 ? c.v0 : c.v1;
            },
            dvec3(-1, -1, -1), dvec3(3, 3, 3));
        const SDF_Cube cell({dvec3(0, 0, 0), dvec3(1, 1, 1)}, f);
        if (c.v0 == 0.0) EXPECT_EQ(cell.values[0], 1e-6);
        EXPECT_EQ(cell.sign_config(0.0), c.cube) << c.v0 << " " << c.v1;
        if (c.cube != 0) EXPECT_NEAR(cell.intersect(0.0).points[0][0], c.x, 1e-12) << c.v0 << " " << c.v1;
    }
    // Two corner values within 1e-5 of each other (away from the iso value): the first corner.
    const FieldNode near([](const dvec3& p) { return p[0] < 0.5 ? 1.0 : 1.000001; }, dvec3(-1, -1, -1), dvec3(3, 3, 3));
    EXPECT_EQ(SDF_Cube({dvec3(0, 0, 0), dvec3(1, 1, 1)}, near).lerp_Vertex(1.0000005, 0, 1)[0], 0.0);
}

// ===================================================================== meshes

TEST(SdfRender, SphereMeshIsClosedAccurateAndThreadIndependent)
{
    const SDF_Sphere sphere(point(0.013f, -0.021f, 0.007f), 5.0f);
    SDF_Render render;
    std::unique_ptr<Mesh> m(render.march_cube(sphere, kCell, 0.0));
    expectClosedManifold(m.get(), "sphere");
    const double exact = 4.0 / 3.0 * M_PI * 125.0;
    EXPECT_NEAR(topology(*m).volume, exact, 0.005 * exact);
    float worst = 0.0f;
    for (const point& v : m->vertices) worst = std::max(worst, std::fabs(meshkernel::dist(v, point(0.013f, -0.021f, 0.007f)) - 5.0f));
    EXPECT_LT(worst, 0.05f);
    EXPECT_EQ(m->normals.size(), m->vertices.size());

    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    std::unique_ptr<Mesh> one(render.march_cube(sphere, kCell, 0.0));
    omp_set_num_threads(std::max(threads, 4));
    std::unique_ptr<Mesh> many(render.march_cube(sphere, kCell, 0.0));
    omp_set_num_threads(threads);
    ASSERT_TRUE(one && many);
    EXPECT_TRUE(one->vertices == m->vertices && many->vertices == m->vertices);
    EXPECT_TRUE(one->faces == m->faces && many->faces == m->faces);
}

TEST(SdfRender, RefinedVerticesLieOnTheZeroSetWithTheSameTopology)
{
    // On coarse cells a distance that is not linear along the grid edges puts the
    // linear estimates off the surface; refined ones lie on it.
    const point c(0.013f, -0.021f, 0.007f);
    const SDF_Sphere sphere(c, 1.0f);
    const dvec3 cell(0.4, 0.4, 0.4);
    SDF_Render linear, refined;
    refined.setVertexRefinement(true);
    std::unique_ptr<Mesh> a(linear.march_cube(sphere, cell, 0.0)), b(refined.march_cube(sphere, cell, 0.0));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->faces, b->faces);
    expectClosedManifold(b.get(), "refined sphere");
    const auto worst = [&](const Mesh& m) {
        float w = 0.0f;
        for (const point& v : m.vertices) w = std::max(w, std::fabs(meshkernel::dist(v, c) - 1.0f));
        return w;
    };
    EXPECT_GT(worst(*a), 0.01f);
    EXPECT_LT(worst(*b), 1e-4f);

    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    std::unique_ptr<Mesh> one(refined.march_cube(sphere, cell, 0.0));
    omp_set_num_threads(threads);
    EXPECT_TRUE(one && one->vertices == b->vertices);
}

TEST(SdfRender, NoSurfaceOrNoGridGivesNull)
{
    SDF_Render render;
    const SDF_union empty;  // 1.0 everywhere
    const FieldNode solid([](const dvec3&) { return -1.0; }, dvec3(0, 0, 0), dvec3(2, 2, 2));
    const SDF_Sphere sphere(point(0, 0, 0), 1.0f);
    const FieldNode huge([](const dvec3& p) { return meshkernel::len(p) - 1.0; }, dvec3(-1e4, -1e4, -1e4),
                         dvec3(2e4, 2e4, 2e4));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        const SDF_Base& node;
        dvec3 cell;
    };
    const Case cases[] = {
        {"all positive", empty, kCell},
        {"all negative", solid, dvec3(0.5, 0.5, 0.5)},
        {"one node per axis", sphere, dvec3(5, 5, 5)},
        {"zero cell", sphere, dvec3(0, 0.1, 0.1)},
        {"negative cell", sphere, dvec3(0.1, -0.1, 0.1)},
        {"NaN cell", sphere, dvec3(0.1, 0.1, nan)},
        {"grid above the 32-bit node counter", huge, dvec3(0.01, 0.01, 0.01)},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Mesh> m(render.march_cube(c.node, c.cell, 0.0));
        EXPECT_EQ(m, nullptr) << c.what;
        std::unique_ptr<Mesh> old(render.march_cube_old(c.node, c.cell, 0.0));
        EXPECT_EQ(old, nullptr) << c.what;
    }
}

// Surfaces through grid nodes: the nodes on them count as outside in every
// cell and the surface points of their edges stay apart, so the mesh stays
// closed and edge-manifold.
TEST(SdfRender, SurfacesThroughGridNodesStayManifold)
{
    SDF_Render render;
    SDFGarbageCollector gc;
    auto keep = [&gc](SDF_Base* n) {
        gc.append(n);
        return n;
    };
    // The grid starts 0.1 below the domain origin, so with cell 0.1 the nodes sit
    // on the multiples of 0.1 around these shapes.
    const SDF_Base* box = keep(new SDF_Box(point(0, 0, 0), point(2, 2, 2)));
    const SDF_Base* sphere = keep(new SDF_Sphere(point(0, 0, 0), 1.0f));  // through (1, 0, 0), (0.6, 0.8, 0) ...
    const SDF_Base* capsule = keep(new SDF_Capsule(point(0, 0, -2), point(0, 0, 2), 1.0f));
    const SDF_Base* cylinder = keep(new SDF_Cylinder(point(0, 0, -1), point(0, 0, 1), 0.5f));
    // Node values that straddle the iso value by rounding: +-3e-6 around a plane.
    const SDF_Base* noisy = keep(new FieldNode(
        [](const dvec3& p) {
            // A wavy slab: its sides on the grid planes x, y, z = +-0.8.
            const double wave = 0.5 * std::fabs(p[2] - 0.2 * std::sin(7.0 * p[0])) - 0.3;
            const double d = std::max({wave, std::fabs(p[0]) - 0.8, std::fabs(p[1]) - 0.8, std::fabs(p[2]) - 0.8});
            const double noise = (std::lround(p[0] * 10) + std::lround(p[1] * 10)) % 2 ? 3e-6 : -3e-6;
            return std::fabs(d) < 1e-9 ? noise : d;
        },
        dvec3(-1, -1, -1), dvec3(2, 2, 2)));
    // A node on the surface among inside and outside neighbours: with the points
    // of its edges all put on the node itself, two sheets met at it and one edge
    // from it had four faces.
    const SDF_Base* lattice = keep(new FieldNode(
        [](const dvec3& p) {
            static const char values[] = "--+-+-+--" "+-+-0--+-" "--+++++--";
            long at[3];
            for (int a = 0; a < 3; ++a) at[a] = std::lround(p[a] * 10) + 1;
            if (std::any_of(at, at + 3, [](long x) { return x < 0 || x > 2; })) return 1.0;
            const char v = values[(at[2] * 3 + at[1]) * 3 + at[0]];
            return v == '0' ? 0.0 : v == '-' ? -1.0 : 1.0;
        },
        dvec3(-0.3, -0.3, -0.3), dvec3(0.6, 0.6, 0.6)));
    auto* blended = static_cast<SDF_union_rounded*>(keep(new SDF_union_rounded(0.5f)));
    blended->addSDF(*keep(new SDF_Box(point(0, 0, 0), point(2, 2, 2))));
    blended->addSDF(*keep(new SDF_Capsule(point(0, 0, 0), point(2, 0, 0), 0.5f)));
    const struct {
        const char* what;
        const SDF_Base* node;
    } cases[] = {{"box with its faces on grid planes", box}, {"sphere through grid nodes", sphere},
                 {"capsule whose side meets the lattice", capsule}, {"cylinder", cylinder},
                 {"nodes straddling the iso value", noisy}, {"smooth union", blended},
                 {"a node on the surface between two sheets", lattice}};
    for (const auto& c : cases) {
        std::unique_ptr<Mesh> m(render.march_cube(*c.node, kCell, 0.0));
        expectClosedManifold(m.get(), c.what);
    }
}

// Skipping blocks must lose nothing: the block mesher and the per-cell mesher,
// which evaluates every cell of the grid, give the same triangles.
TEST(SdfRender, BlockSkippingKeepsEveryTriangle)
{
    SDFGarbageCollector gc;
    auto keep = [&gc](SDF_Base* n) {
        gc.append(n);
        return n;
    };
    std::vector<point> path;
    for (int i = 0; i <= 60; ++i) path.push_back(point(-1.5f + 0.05f * i, 0.8f * std::sin(0.1f * i), 0.2f));
    SDF_Base* tube = keep(new SDF_Tube(path, 0.35f));
    SDF_Base* ball = keep(new SDF_Sphere(point(0.5f, 0.2f, 0.1f), 1.1f));
    SDF_Base* bar = keep(new SDF_Box_rounded(point(-0.8f, -0.3f, 0.0f), point(0.8f, 2.0f, 0.6f), 0.15f));
    auto* u = static_cast<SDF_union_rounded*>(keep(new SDF_union_rounded(0.3f)));
    u->addSDF(*tube);
    u->addSDF(*ball);
    u->addSDF(*bar);
    SDF_Base* hole = keep(new SDF_Cylinder(point(0.5f, 0.2f, -2), point(0.5f, 0.2f, 2), 0.4f));
    hole->setDomainAs(u->getDomain());
    const SDF_difference_rounded root(*u, *hole, 0.2f);

    SDF_Render render;
    const dvec3 cell(0.07, 0.07, 0.07);
    std::unique_ptr<Mesh> sparse(render.march_cube_new(root, cell, 0.0));
    std::unique_ptr<Mesh> dense(render.march_cube_old(root, cell, 0.0));
    ASSERT_TRUE(sparse && dense);
    expectClosedManifold(sparse.get(), "composite tree");
    EXPECT_EQ(sparse->faces.size(), dense->faces.size());
    EXPECT_NEAR(topology(*sparse).volume, topology(*dense).volume, 1e-6 * topology(*dense).volume);
}

// Cells that do not divide the widened box: the grid still reaches past the
// domain's far faces, so a shape touching them (or cut by them) is closed.
TEST(SdfRender, TheGridReachesPastTheFarFacesOfTheDomain)
{
    const SDF_Sphere sphere(point(0, 0, 0), 1.0f);
    // A tube whose domain box cuts it: the faces of the box close it.
    std::vector<point> path;
    for (int i = 0; i <= 40; ++i) path.push_back(point(-2.0f + 0.1f * i, 0.0f, 0.0f));
    SDF_Tube tube(path, 0.5f);
    tube.setDomain(dvec3(-1.0, -1.0, -1.0), dvec3(2.0, 2.0, 2.0));
    struct Case {
        const char* what;
        const SDF_Base& node;
        double cell;
    };
    const Case cases[] = {
        {"sphere, cell 0.3", sphere, 0.3},
        {"sphere, cell 0.35", sphere, 0.35},
        {"sphere, cell 0.23", sphere, 0.23},
        {"tube cut by its domain, cell 0.3", tube, 0.3},
        {"tube cut by its domain, cell 0.17", tube, 0.17},
    };
    SDF_Render render;
    for (const Case& c : cases) {
        const dvec3 cell(c.cell, c.cell, c.cell);
        std::unique_ptr<Mesh> sparse(render.march_cube_new(c.node, cell, 0.0));
        std::unique_ptr<Mesh> dense(render.march_cube_old(c.node, cell, 0.0));
        expectClosedManifold(sparse.get(), c.what);
        ASSERT_TRUE(dense) << c.what;
        // The mesher that evaluates every cell gives the same surface.
        EXPECT_EQ(sparse->faces.size(), dense->faces.size()) << c.what;
        EXPECT_NEAR(topology(*sparse).volume, topology(*dense).volume, 1e-6 * topology(*dense).volume) << c.what;
    }
}

TEST(SdfRender, CellsFromACountPerAxis)
{
    const SDF_Sphere sphere(point(0, 0, 0), 1.0f);
    SDF_Render render;
    std::unique_ptr<Mesh> byCount(render.march_cube(sphere, 22));
    std::unique_ptr<Mesh> byCell(render.march_cube(sphere, kCell, 0.0));
    ASSERT_TRUE(byCount && byCell);
    EXPECT_EQ(byCount->faces, byCell->faces);
    EXPECT_EQ(render.march_cube(sphere, 0), nullptr);
}

// ===================================================================== offset surface of a mesh

TEST(OffsetSurface, LevelsOfAClosedMesh)
{
    const SDF_Sphere sphere(point(0, 0, 0), 1.5f);
    SDF_Render render;
    std::unique_ptr<Mesh> source(render.march_cube(sphere, dvec3(0.1, 0.1, 0.1), 0.0));
    ASSERT_TRUE(source);
    const meshkernel::Offset offset(source.get());
    struct Case {
        float level;
        double radius;
    };
    for (const Case c : {Case{0.4f, 1.9}, Case{-0.4f, 1.1}, Case{0.0f, 1.5}}) {
        std::unique_ptr<Mesh> m(offset.evalWithResolution(c.level, 0.1f));
        expectClosedManifold(m.get(), "offset level");
        EXPECT_EQ(m->normals.size(), m->vertices.size());
        double mean = 0.0;
        for (const point& v : m->vertices) mean += meshkernel::len(v);
        EXPECT_NEAR(mean / double(m->vertices.size()), c.radius, 0.03) << c.level;
    }
    // A copy evaluates on its own snapshot, after the original is gone.
    std::unique_ptr<meshkernel::Offset> original(new meshkernel::Offset(source.get()));
    const meshkernel::Offset copy(*original);
    original.reset();
    std::unique_ptr<Mesh> fromCopy(copy.eval(0.3f, 20));
    EXPECT_NE(fromCopy, nullptr);

    const meshkernel::Offset none(nullptr);
    EXPECT_EQ(none.eval(0.5f, 40), nullptr);
    EXPECT_EQ(none.evalWithResolution(0.5f, 0.1f), nullptr);
    EXPECT_EQ(offset.evalWithResolution(0.5f, 0.0f), nullptr);
}
