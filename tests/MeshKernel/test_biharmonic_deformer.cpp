// Handle-based biharmonic deformation and the fairing of selected regions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EntityConstructor.h"
#include "MeshBooleans.h"
#include "MeshComponents.h"
#include "MeshTransforms.h"
#include "SDF/sdf_entities.h"
#include "SDF/sdf_render.h"
#include "SolidCheck.h"
#include "TestMeshes.h"
#include "biharmonicdeformer.h"

using meshkernel::BiharmonicDeformer;
using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

namespace {

// Vertex (i, j) of testmesh::grid(n).
int gid(int n, int i, int j) { return j * (n + 1) + i; }

// Grid steps to the border of the grid.
int border_dist(int n, int v)
{
    const int i = v % (n + 1), j = v / (n + 1);
    return std::min(std::min(i, j), std::min(n - i, n - j));
}

// Grid steps (max norm) to vertex c.
int cheb(int n, int v, int c)
{
    return std::max(std::abs(v % (n + 1) - c % (n + 1)), std::abs(v / (n + 1) - c / (n + 1)));
}

// Edge-graph distance on testmesh::grid, whose diagonals run from (i, j) to
// (i + 1, j + 1).
int grid_hops(int n, int v, int c)
{
    const int dx = v % (n + 1) - c % (n + 1), dy = v / (n + 1) - c / (n + 1);
    return (dx * dy > 0) ? std::max(std::abs(dx), std::abs(dy)) : std::abs(dx) + std::abs(dy);
}

bool finite(const point& p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

float dist(const point& a, const point& b) { return std::sqrt(meshkernel::dist2(a, b)); }

// Grid of n x n quads with labels: two fixed rings at the border (0), a handle
// block of 3 x 3 vertices around the centre (1), a second handle vertex (2),
// the rest free.
struct LabelledGrid {
    int n;
    std::unique_ptr<Mesh> mesh;
    std::vector<int> labels;
    int centre, second;
    explicit LabelledGrid(int n_ = 12) : n(n_), mesh(testmesh::grid(n_))
    {
        centre = gid(n, n / 2, n / 2);
        second = gid(n, 3, n - 3);
        const int nv = int(mesh->vertices.size());
        labels.assign(size_t(nv), -1);
        for (int v = 0; v < nv; ++v) {
            if (border_dist(n, v) < 2) labels[size_t(v)] = 0;
            if (cheb(n, v, centre) <= 1) labels[size_t(v)] = 1;
        }
        labels[size_t(second)] = 2;
        mesh->need_normals();
    }
};

xform translation(double x, double y, double z)
{
    xform t;
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    return t;
}

}  // namespace

// ------------------------------------------------------------------ labels

TEST(BiharmonicDeformerLabels, AcceptsOnlyCompleteLabelSets)
{
    struct Case {
        const char* name;
        std::vector<int> labels;
        bool accepted;
    };
    const Case cases[] = {
        {"free, fixed, handle", {-1, 0, 1}, true},
        {"handle before free", {2, -5, 0}, true},
        {"no handle", {-1, 0, 0}, false},
        {"no free vertex", {1, 0, 0}, false},
        {"no fixed vertex", {-1, 1, 1}, false},
        {"empty", {}, false},
        {"one label too few", {-1, 0}, false},
        {"one label too many", {-1, 0, 1, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Mesh> mesh(testmesh::triangle());
        BiharmonicDeformer d(mesh.get());
        EXPECT_EQ(d.initHandlersMap(c.labels), c.accepted);
        BiharmonicDeformer labelled(mesh.get(), c.labels);
        // Only a valid deformer runs; with every target at rest the
        // displacement is zero, so nothing moves either way.
        const std::vector<point> before = mesh->vertices;
        EXPECT_EQ(labelled.Run(2, false, true), c.accepted);
        EXPECT_EQ(mesh->vertices, before);
    }
}

TEST(BiharmonicDeformerLabels, RejectedSetInvalidatesAnAcceptedOne)
{
    LabelledGrid g;
    BiharmonicDeformer d(g.mesh.get(), g.labels);
    ASSERT_TRUE(d.Run(2, true, false));
    std::vector<int> noHandle = g.labels;
    for (int& l : noHandle) l = std::min(l, 0);
    EXPECT_FALSE(d.initHandlersMap(noHandle));
    EXPECT_FALSE(d.Run(2, true, false));
    EXPECT_TRUE(d.initHandlersMap(g.labels));
    EXPECT_TRUE(d.Run(2, true, false));
}

// ------------------------------------------------------------------ Run

TEST(BiharmonicDeformerRun, ConstrainedVerticesSitOnTheirTargets)
{
    LabelledGrid g;
    const std::vector<point> rest = g.mesh->vertices;
    // Label 1 lifted by one common offset, label 2 placed absolutely.
    std::vector<std::pair<int, point>> deltas;
    for (size_t v = 0; v < g.labels.size(); ++v)
        if (g.labels[v] == 1) deltas.push_back({int(v), point(0, 0, 2)});
    const point secondTarget = rest[size_t(g.second)] + point(0.5f, 0, -1);

    for (bool absolute : {true, false}) {
        SCOPED_TRACE(absolute ? "absolute targets" : "displacements");
        std::unique_ptr<Mesh> mesh(new Mesh(*g.mesh));
        BiharmonicDeformer run(mesh.get(), g.labels);
        run.updateHandlerDeltas(deltas);
        run.updateHandlerPoints({{g.second, secondTarget}});
        ASSERT_TRUE(run.Run(2, absolute, true));
        for (size_t v = 0; v < rest.size(); ++v) {
            const point& p = mesh->vertices[v];
            ASSERT_TRUE(finite(p)) << v;
            if (g.labels[v] == 0) {  // exactly in place
                EXPECT_EQ(p, rest[v]) << v;
            }
            if (g.labels[v] == 1) {
                EXPECT_LT(dist(p, rest[v] + point(0, 0, 2)), 1e-6f) << v;
            }
        }
        EXPECT_LT(dist(mesh->vertices[size_t(g.second)], secondTarget), 1e-6f);
        // The free vertices next to the lifted block follow it upwards.
        EXPECT_GT(mesh->vertices[size_t(gid(g.n, g.n / 2 + 2, g.n / 2))][2], 0.5f);
        // Normals were recomputed from the new shape: the slope tilts them.
        ASSERT_EQ(mesh->normals.size(), rest.size());
        EXPECT_LT(mesh->normals[size_t(gid(g.n, g.n / 2 + 2, g.n / 2))][2], 0.99f);
    }
}

TEST(BiharmonicDeformerRun, AbsoluteAndDisplacementModes)
{
    // A bumpy grid with every target at rest: the displacement field is zero
    // and the rest shape comes back exactly; with absolute targets the free
    // vertices are replaced by the biharmonic surface, which is not the bump.
    LabelledGrid g;
    for (size_t v = 0; v < g.mesh->vertices.size(); ++v) {
        point& p = g.mesh->vertices[v];
        p[2] = 0.3f * std::sin(0.9f * p[0]) * std::cos(0.7f * p[1]);
    }
    const std::vector<point> rest = g.mesh->vertices;
    BiharmonicDeformer d(g.mesh.get(), g.labels);
    ASSERT_TRUE(d.Run(2, false, false));
    EXPECT_EQ(d.getDeformedVertices(), rest);
    ASSERT_TRUE(d.Run(2, true, false));
    const std::vector<point> solved = d.getDeformedVertices();
    float maxFreeMove = 0;
    for (size_t v = 0; v < rest.size(); ++v) {
        if (g.labels[v] >= 0) EXPECT_EQ(solved[v], rest[v]) << v;
        else maxFreeMove = std::max(maxFreeMove, dist(solved[v], rest[v]));
    }
    EXPECT_GT(maxFreeMove, 0.05f);
    EXPECT_EQ(g.mesh->vertices, rest);  // not written

    // On a flat grid the rest shape is itself biharmonic: both modes agree.
    LabelledGrid flat;
    std::vector<std::vector<point>> results;
    for (bool absolute : {true, false}) {
        BiharmonicDeformer f(flat.mesh.get(), flat.labels);
        f.updateHandlerPointsByXform(1, translation(0.5, -0.25, 1.5));
        ASSERT_TRUE(f.Run(2, absolute, false));
        results.push_back(f.getDeformedVertices());
    }
    for (size_t v = 0; v < results[0].size(); ++v) EXPECT_LT(dist(results[0][v], results[1][v]), 1e-5f) << v;
}

TEST(BiharmonicDeformerRun, HandleGroupsMoveByTransforms)
{
    LabelledGrid g;
    const std::vector<point> rest = g.mesh->vertices;
    BiharmonicDeformer d(g.mesh.get(), g.labels);
    // Two calls compose: a translation then a uniform scaling about the origin.
    d.updateHandlerPointsByXform(1, translation(1, 2, 3));
    xform s;
    s.m[0] = s.m[5] = s.m[10] = 2.0;
    d.updateHandlerPointsByXform(1, s);
    d.updateHandlerPointsByXform(2, translation(0, 0, -1));
    d.updateHandlerPointsByXform(-1, translation(9, 9, 9));  // free vertices have no targets
    d.updateHandlerPointsByXform(7, translation(9, 9, 9));   // nobody carries this label
    ASSERT_TRUE(d.Run(2, true, false));
    for (size_t v = 0; v < rest.size(); ++v) {
        const point p = d.getPoint(int(v));
        const point expected = g.labels[v] == 1   ? (rest[v] + point(1, 2, 3)) * 2.0f
                               : g.labels[v] == 2 ? rest[v] + point(0, 0, -1)
                               : g.labels[v] == 0 ? rest[v]
                                                  : p;
        EXPECT_LT(dist(p, expected), 1e-5f) << v;
    }

    // Resetting label 1 restores its handles and keeps label 2 where it was put.
    d.resetHandlerPoints(1);
    ASSERT_TRUE(d.Run(2, true, false));
    for (size_t v = 0; v < rest.size(); ++v)
        if (g.labels[v] == 1) {
            EXPECT_LT(dist(d.getPoint(int(v)), rest[v]), 1e-6f) << v;
        }
    EXPECT_LT(dist(d.getPoint(g.second), rest[size_t(g.second)] + point(0, 0, -1)), 1e-6f);

    // Label 0 moves the fixed vertices; resetting everything gives the rest shape back.
    d.updateHandlerPointsByXform(0, translation(0, 0, 1));
    ASSERT_TRUE(d.Run(2, false, false));
    EXPECT_LT(dist(d.getPoint(0), rest[0] + point(0, 0, 1)), 1e-6f);
    d.resetAllHandlerPoints();
    ASSERT_TRUE(d.Run(2, false, false));
    EXPECT_EQ(d.getDeformedVertices(), rest);
}

TEST(BiharmonicDeformerRun, SingleTargetUpdatesCheckTheirIndex)
{
    LabelledGrid g;
    const int nv = int(g.mesh->vertices.size());
    const std::vector<point> rest = g.mesh->vertices;
    BiharmonicDeformer d(g.mesh.get(), g.labels);
    testmesh::CapturePrints cap;
    d.updateHandlerPoint(nv, point(5, 5, 5));
    EXPECT_EQ(cap.out(), "Out of range! " + std::to_string(nv) + " " + std::to_string(nv) + "\n");
    d.updateHandlerDelta(-3, point(5, 5, 5));
    EXPECT_NE(cap.out().find("Out of range! -3"), std::string::npos);
    // A free vertex has no target: naming it changes nothing either.
    const int freeVertex = gid(g.n, 2, 2);
    ASSERT_LT(g.labels[size_t(freeVertex)], 0);
    d.updateHandlerPoint(freeVertex, point(5, 5, 5));
    d.updateHandlerPoints({{freeVertex, point(5, 5, 5)}, {nv + 10, point(5, 5, 5)}, {-1, point(5, 5, 5)}});
    d.updateHandlerDeltas({{freeVertex, point(5, 5, 5)}, {nv, point(5, 5, 5)}});
    ASSERT_TRUE(d.Run(2, false, false));
    EXPECT_EQ(d.getDeformedVertices(), rest);
    EXPECT_EQ(d.getPoint(nv), point(0, 0, 0));
    EXPECT_EQ(d.getNormal(-1), point(0, 0, 0));
}

TEST(BiharmonicDeformerRun, KeepsTheResultWhenNotWriting)
{
    LabelledGrid g;
    const std::vector<point> rest = g.mesh->vertices;
    const std::vector<point> restNormals = g.mesh->normals;
    BiharmonicDeformer d(g.mesh.get(), g.labels);
    EXPECT_EQ(d.getNormal(g.centre), point(0, 0, 1));
    d.updateHandlerPointsByXform(1, translation(0, 0, 2));
    ASSERT_TRUE(d.Run(2, true, false));
    EXPECT_EQ(g.mesh->vertices, rest);
    EXPECT_EQ(g.mesh->normals, restNormals);
    // The deformer's own normals follow the deformed shape: tilted on the slope.
    const int slope = gid(g.n, g.n / 2 + 2, g.n / 2);
    EXPECT_LT(d.getNormal(slope)[2], 0.99f);
    EXPECT_NEAR(meshkernel::len(d.getNormal(slope)), 1.0f, 1e-5f);
    EXPECT_GT(d.getNormal(slope)[2], 0.0f);

    // Ending the deformation: keep the result, or go back to the rest shape.
    Mesh copy(*g.mesh);
    d.updateVertices(&copy, true);
    EXPECT_EQ(copy.vertices, d.getDeformedVertices());
    EXPECT_LT(copy.normals[size_t(slope)][2], 0.99f);
    d.updateVertices(&copy, false);
    EXPECT_EQ(copy.vertices, rest);
    EXPECT_EQ(copy.normals[size_t(slope)], point(0, 0, 1));
    std::unique_ptr<Mesh> other(testmesh::triangle());  // wrong size: left alone
    d.updateVertices(other.get(), true);
    EXPECT_EQ(other->vertices.size(), 3u);
    EXPECT_EQ(other->vertices[1], point(1, 0, 0));
}

TEST(BiharmonicDeformerRun, RepeatedRunsMatchAFreshDeformer)
{
    // A deformer reuses its factorisation across runs; every run must still
    // equal what a new deformer computes for the same rest shape, targets and
    // power, also after the rest shape was synchronised again.
    LabelledGrid g;
    BiharmonicDeformer d(g.mesh.get(), g.labels);
    auto fresh = [&](int k, double lift) {
        BiharmonicDeformer f(g.mesh.get(), g.labels);
        f.updateHandlerPointsByXform(1, translation(0, 0, lift));
        EXPECT_TRUE(f.Run(k, true, false));
        return f.getDeformedVertices();
    };
    struct Step {
        int k;
        double lift;
        bool resync;
    };
    const Step steps[] = {{2, 1.0, false}, {2, 2.0, false}, {1, 2.0, false}, {3, 2.0, false}, {2, 2.0, true}};
    double applied = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "k " << s.k << " lift " << s.lift << " resync " << s.resync);
        if (s.resync) {
            // Bend the rest shape, then make it the new rest shape.
            for (point& p : g.mesh->vertices) p[2] += 0.05f * p[0] * p[0];
            d.updateSolver();
            d.resetAllHandlerPoints();
            applied = 0;
        }
        d.updateHandlerPointsByXform(1, translation(0, 0, s.lift - applied));
        applied = s.lift;
        ASSERT_TRUE(d.Run(s.k, true, false));
        const std::vector<point> expected = fresh(s.k, s.lift);
        const std::vector<point> got = d.getDeformedVertices();
        for (size_t v = 0; v < got.size(); ++v) EXPECT_LT(dist(got[v], expected[v]), 1e-5f) << v;
    }
    // A new label set constrains other vertices: the next run follows it.
    g.labels[size_t(g.second)] = 0;
    for (int v = 0; v < int(g.labels.size()); ++v)
        if (cheb(g.n, v, g.centre) == 2) g.labels[size_t(v)] = 0;
    ASSERT_TRUE(d.initHandlersMap(g.labels));
    d.updateHandlerPointsByXform(1, translation(0, 0, 2.0));
    ASSERT_TRUE(d.Run(2, true, false));
    const std::vector<point> expected = fresh(2, 2.0);
    const std::vector<point> got = d.getDeformedVertices();
    for (size_t v = 0; v < got.size(); ++v) EXPECT_LT(dist(got[v], expected[v]), 1e-5f) << v;
}

TEST(BiharmonicDeformerRun, FailuresLeaveTheMeshUntouched)
{
    struct Case {
        const char* name;
        // Sets up the mesh, labels and targets; returns the deformer.
        std::function<std::unique_ptr<BiharmonicDeformer>(LabelledGrid&)> setup;
        const char* message;
    };
    const Case cases[] = {
        {"never accepted labels",
         [](LabelledGrid& g) { return std::make_unique<BiharmonicDeformer>(g.mesh.get()); }, ""},
        {"free part without constraint",
         [](LabelledGrid& g) {
             // A loose triangle, all free: its position is undetermined.
             const int b = int(g.mesh->vertices.size());
             g.mesh->vertices.insert(g.mesh->vertices.end(), {point(20, 0, 0), point(21, 0, 0), point(20, 1, 0)});
             g.mesh->faces.push_back(Mesh::Face(b, b + 1, b + 2));
             g.mesh->need_normals(true);
             g.labels.insert(g.labels.end(), {-1, -1, -1});
             auto d = std::make_unique<BiharmonicDeformer>(g.mesh.get(), g.labels);
             d->updateHandlerPointsByXform(1, translation(0, 0, 1));
             return d;
         },
         "Failed deformation for NAN!\n"},
        {"free vertex used by no face",
         [](LabelledGrid& g) {
             g.mesh->vertices.push_back(point(30, 0, 0));
             g.mesh->need_normals(true);
             g.labels.push_back(-1);
             return std::make_unique<BiharmonicDeformer>(g.mesh.get(), g.labels);
         },
         "Failed deformation for NAN!\n"},
        {"target not a number",
         [](LabelledGrid& g) {
             auto d = std::make_unique<BiharmonicDeformer>(g.mesh.get(), g.labels);
             d->updateHandlerPoint(g.centre, point(NAN, 0, 0));
             return d;
         },
         "Failed deformation for NAN!\n"},
        {"target beyond float range",
         [](LabelledGrid& g) {
             auto d = std::make_unique<BiharmonicDeformer>(g.mesh.get(), g.labels);
             xform big;
             big.m[0] = big.m[5] = big.m[10] = 1e300;
             d->updateHandlerPointsByXform(2, big);
             return d;
         },
         "Failed deformation for NAN!\n"},
        {"mesh grew after synchronisation",
         [](LabelledGrid& g) {
             auto d = std::make_unique<BiharmonicDeformer>(g.mesh.get(), g.labels);
             d->updateHandlerPointsByXform(1, translation(0, 0, 1));
             g.mesh->vertices.push_back(point(0, 0, 9));
             g.mesh->need_normals(true);
             return d;
         },
         "Failed deformation evaluation!\n"},
        {"moved-from deformer",
         [](LabelledGrid& g) {
             auto d = std::make_unique<BiharmonicDeformer>(g.mesh.get(), g.labels);
             BiharmonicDeformer taken(std::move(*d));
             return d;
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LabelledGrid g;
        std::unique_ptr<BiharmonicDeformer> d = c.setup(g);
        const std::vector<point> vertices = g.mesh->vertices, normals = g.mesh->normals;
        testmesh::CapturePrints cap;
        EXPECT_FALSE(d->Run(2, true, true));
        EXPECT_FALSE(d->Run(2, false, true));
        EXPECT_EQ(g.mesh->vertices, vertices);
        EXPECT_EQ(g.mesh->normals, normals);
        if (*c.message) {
            EXPECT_NE(cap.out().find(c.message), std::string::npos) << cap.out();
        }
    }
}

TEST(BiharmonicDeformerRun, FacesWithBadIndicesAreIgnored)
{
    LabelledGrid g;
    const int nv = int(g.mesh->vertices.size());
    g.mesh->faces.push_back(Mesh::Face(0, nv + 5, 1));
    g.mesh->faces.push_back(Mesh::Face(-2, 1, 2));
    g.mesh->faces.push_back(Mesh::Face(g.centre, g.centre, 0));
    BiharmonicDeformer d(g.mesh.get(), g.labels);
    d.updateHandlerPointsByXform(1, translation(0, 0, 1));
    ASSERT_TRUE(d.Run(2, true, false));
    LabelledGrid clean;
    BiharmonicDeformer ref(clean.mesh.get(), clean.labels);
    ref.updateHandlerPointsByXform(1, translation(0, 0, 1));
    ASSERT_TRUE(ref.Run(2, true, false));
    for (int v = 0; v < nv; ++v) EXPECT_LT(dist(d.getPoint(v), ref.getPoint(v)), 1e-6f) << v;
}

TEST(BiharmonicDeformerCopy, CopiesAreIndependentMovesTransfer)
{
    LabelledGrid g;
    BiharmonicDeformer a(g.mesh.get(), g.labels);
    a.updateHandlerPointsByXform(1, translation(0, 0, 1));
    BiharmonicDeformer b(a);
    b.updateHandlerPointsByXform(1, translation(0, 0, 1));
    BiharmonicDeformer c(g.mesh.get());
    c = b;
    BiharmonicDeformer& self = c;
    c = self;  // self-assignment keeps it
    ASSERT_TRUE(a.Run(2, true, false));
    ASSERT_TRUE(b.Run(2, true, false));
    ASSERT_TRUE(c.Run(2, true, false));
    EXPECT_NEAR(a.getPoint(g.centre)[2], 1.0f, 1e-6f);
    EXPECT_NEAR(b.getPoint(g.centre)[2], 2.0f, 1e-6f);
    EXPECT_NEAR(c.getPoint(g.centre)[2], 2.0f, 1e-6f);
    // A copy taken after a run keeps the result and solves on its own.
    BiharmonicDeformer a2(a);
    EXPECT_EQ(a2.getDeformedVertices(), a.getDeformedVertices());
    a2.resetAllHandlerPoints();
    ASSERT_TRUE(a2.Run(2, true, false));
    EXPECT_NEAR(a2.getPoint(g.centre)[2], 0.0f, 1e-6f);
    EXPECT_NEAR(a.getPoint(g.centre)[2], 1.0f, 1e-6f);

    BiharmonicDeformer moved(std::move(b));
    EXPECT_NEAR(moved.getPoint(g.centre)[2], 2.0f, 1e-6f);
    b = std::move(moved);  // assignment to a moved-from deformer
    EXPECT_NEAR(b.getPoint(g.centre)[2], 2.0f, 1e-6f);
}

// ------------------------------------------------------------------ fairing

namespace {

// Grid of n x n quads with z = f(x, y) and the vertices within distance r (max
// norm) of the centre selected and pushed up by 1.
struct BumpedGrid {
    int n, centre;
    std::unique_ptr<Mesh> mesh;
    std::vector<point> surface;  // before the bump
    BumpedGrid(int n_, int r, float (*f)(float, float)) : n(n_), mesh(testmesh::grid(n_))
    {
        centre = gid(n, n / 2, n / 2);
        for (point& p : mesh->vertices) p[2] = f(p[0], p[1]);
        surface = mesh->vertices;
        mesh->need_selectionVertices();
        for (size_t v = 0; v < mesh->vertices.size(); ++v)
            if (cheb(n, int(v), centre) <= r) {
                mesh->selectionVertices[v] = true;
                mesh->vertices[v][2] += 1.0f;
            }
    }
};

float flat(float, float) { return 0.0f; }
float bowl(float x, float y) { return 0.05f * (x * x + y * y); }

}  // namespace

TEST(BiharmonicFairing, PlanarRegionStaysPlanar)
{
    for (int rings : {0, 3}) {
        SCOPED_TRACE(rings);
        BumpedGrid g(12, 2, flat);
        ASSERT_TRUE(meshkernel::smoothBiHarmonic_byVertices(g.mesh.get(), rings));
        for (size_t v = 0; v < g.surface.size(); ++v) {
            EXPECT_TRUE(finite(g.mesh->vertices[v]));
            EXPECT_NEAR(g.mesh->vertices[v][2], 0.0f, 1e-6f) << v;
        }
    }
}

TEST(BiharmonicFairing, RingCountSetsTheFixedRegion)
{
    // Rings 0, 1 and 2 fix one ring, 3 fixes two. Vertices outside the region
    // never move, and changing the mesh just outside the region (a vertex
    // whose faces are not wholly inside) must not change the result.
    struct Case {
        int rings;
        int fixedRings;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 3}};
    std::vector<point> oneRingResult;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rings);
        BumpedGrid g(16, 1, bowl);
        BumpedGrid moved(16, 1, bowl);
        const int outside = gid(g.n, g.n / 2 + 1 + c.fixedRings + 1, g.n / 2);  // first vertex beyond the rings
        moved.mesh->vertices[size_t(outside)][2] += 3.0f;
        const std::vector<point> before = g.mesh->vertices;
        ASSERT_TRUE(meshkernel::smoothBiHarmonic_byVertices(g.mesh.get(), c.rings));
        ASSERT_TRUE(meshkernel::smoothBiHarmonic_byVertices(moved.mesh.get(), c.rings));
        for (size_t v = 0; v < before.size(); ++v) {
            if (!g.mesh->selectionVertices[v]) {
                EXPECT_EQ(g.mesh->vertices[v], before[v]) << v;
            } else {
                EXPECT_GT(dist(g.mesh->vertices[v], before[v]), 0.01f) << v;
            }
            if (int(v) != outside) {
                EXPECT_EQ(g.mesh->vertices[v], moved.mesh->vertices[v]) << v;
            }
        }
        if (c.fixedRings == 1) {
            if (oneRingResult.empty()) oneRingResult = g.mesh->vertices;
            EXPECT_EQ(g.mesh->vertices, oneRingResult);
        } else {
            EXPECT_NE(g.mesh->vertices, oneRingResult);
        }
    }
}

TEST(BiharmonicFairing, NothingToDoOrUnsolvable)
{
    struct Case {
        const char* name;
        std::function<void(Mesh&)> setup;
    };
    const Case cases[] = {
        {"nothing selected", [](Mesh&) {}},
        {"empty selection vector", [](Mesh& m) { m.selectionVertices.clear(); }},
        {"no faces",
         [](Mesh& m) {
             m.faces.clear();
             m.selectionVertices[0] = true;
         }},
        {"a loose triangle selected whole (nothing fixed around it)",
         [](Mesh& m) {
             const int b = int(m.vertices.size());
             m.vertices.insert(m.vertices.end(), {point(20, 0, 0), point(21, 0, 0), point(20, 1, 3)});
             m.faces.push_back(Mesh::Face(b, b + 1, b + 2));
             m.selectionVertices.resize(m.vertices.size(), false);
             m.selectionVertices[size_t(b)] = m.selectionVertices[size_t(b + 1)] = m.selectionVertices[size_t(b + 2)] = true;
             m.selectionVertices[size_t(gid(8, 4, 4))] = true;  // fairable alone, but the call fails whole
             m.vertices[size_t(gid(8, 4, 4))][2] = 2.0f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Mesh> m(testmesh::grid(8));
        m->need_selectionVertices();
        c.setup(*m);
        const std::vector<point> before = m->vertices;
        EXPECT_FALSE(meshkernel::smoothBiHarmonic_byVertices(m.get(), 0));
        EXPECT_EQ(m->vertices, before);
    }
    std::unique_ptr<Mesh> empty(new Mesh);
    EXPECT_FALSE(meshkernel::smoothBiHarmonic_byVertices(empty.get(), 0));
    EXPECT_FALSE(meshkernel::smoothBiHarmonic_byVertices(nullptr, 0));
    EXPECT_FALSE(meshkernel::smoothBiHarmonic_bySelectedFaces(nullptr, 0));
    EXPECT_FALSE(meshkernel::smoothBiHarmonicAfterHoleFilling(nullptr, 0, 0));
}

TEST(BiharmonicFairing, RobustToBadFacesAndShortSelections)
{
    // Out-of-range and repeated indices in the face table and a selection
    // shorter than the vertex list: the fairing still works on what is valid.
    BumpedGrid g(10, 0, flat);
    const int nv = int(g.mesh->vertices.size());
    g.mesh->faces.push_back(Mesh::Face(g.centre, nv + 3, 0));
    g.mesh->faces.push_back(Mesh::Face(-1, g.centre, 1));
    g.mesh->faces.push_back(Mesh::Face(g.centre, g.centre, g.centre + 1));
    g.mesh->selectionVertices.resize(size_t(g.centre + 1));
    ASSERT_TRUE(meshkernel::smoothBiHarmonic_byVertices(g.mesh.get(), 0));
    for (const point& p : g.mesh->vertices) {
        EXPECT_TRUE(finite(p));
        EXPECT_NEAR(p[2], 0.0f, 1e-6f);
    }
}

TEST(BiharmonicFairing, SelectedFacesJoinTheVertexSelection)
{
    BumpedGrid g(12, -1, flat);  // nothing selected, nothing bumped
    // One face near the centre and, far from it, one vertex selected before.
    const int lone = gid(g.n, 3, 3);
    g.mesh->selectionVertices[size_t(lone)] = true;
    g.mesh->vertices[size_t(lone)][2] = 1.0f;
    g.mesh->need_selectionFaces();
    const int face = 2 * (g.n * (g.n / 2) + g.n / 2);
    g.mesh->selectionFaces[size_t(face)] = true;
    for (int c = 0; c < 3; ++c) g.mesh->vertices[size_t(g.mesh->faces[size_t(face)][c])][2] = 1.0f;
    g.mesh->selectionVertices.pop_back();  // shorter than the vertex list

    ASSERT_TRUE(meshkernel::smoothBiHarmonic_bySelectedFaces(g.mesh.get(), 0));
    ASSERT_EQ(g.mesh->selectionVertices.size(), g.mesh->vertices.size());
    EXPECT_TRUE(g.mesh->selectionVertices[size_t(lone)]);
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(g.mesh->selectionVertices[size_t(g.mesh->faces[size_t(face)][c])]);
    int selected = 0;
    for (bool b : g.mesh->selectionVertices) selected += b;
    EXPECT_EQ(selected, 4);
    for (const point& p : g.mesh->vertices) EXPECT_NEAR(p[2], 0.0f, 1e-6f);
}

namespace {

// A tube meshed by the marching cubes at 0.2 and joined by a boolean to a
// rounded box 2 x 2 x 3 centred at o, which the tube enters through its back
// face (z = o.z - 1.5), with the faces selected as the builders select an
// expander handle's seats: those with a vertex within 1 of a corner of that face
// and within 0.2 of the plane through the corner across x.
std::unique_ptr<Mesh> seatsAcrossACrossingCurve(const point& o)
{
    SDF_Tube tube({o + point(0.3f, 0.2f, -6), o + point(0.3f, 0, -0.5f)}, 0.8f);
    SDF_Render render;
    std::unique_ptr<Mesh> t(render.march_cube(tube, meshkernel::dvec3(0.2, 0.2, 0.2), 0.0));
    EntityConstructor ec;
    std::unique_ptr<Mesh> box(ec.make_roundedbox(point(2, 2, 3), 0.3f, 2));
    meshkernel::trans(box.get(), o);
    auto m = std::make_unique<Mesh>();
    meshkernel::catMeshes(
        m.get(), meshkernel::booleanMeshes(meshkernel::BOOL_UNION, t.get(), nullptr, box.get(), nullptr), true);
    m->need_SelectionFlags();
    for (size_t f = 0; f < m->faces.size(); ++f)
        for (int c = 0; c < 3; ++c) {
            const point& p = m->vertices[size_t(m->faces[f][c])];
            for (const float cx : {-1.0f, 1.0f})
                for (const float cy : {-1.0f, 1.0f})
                    if (dist(p, o + point(cx, cy, -1.5f)) < 1.0f && std::fabs(p[0] - o[0] - cx) < 0.2f)
                        m->selectionFaces[f] = true;
        }
    return m;
}

}  // namespace

TEST(BiharmonicFairing, NeverMakesFacesCross)
{
    // Where the tube meets the box, the boolean's crossing curve leaves
    // vertices a hair from the mesher's; the fairing moves some of them farther
    // than their slivers are high, which turns the slivers over into their
    // neighbours unless the move is held back there. The rest of the seats is
    // still faired.
    for (const float y : {0.0f, 0.05f, 0.1f}) {
        SCOPED_TRACE(y);
        std::unique_ptr<Mesh> m = seatsAcrossACrossingCurve(point(0.15f, y, 0));
        ASSERT_TRUE(solidcheck::isSolid(m.get()));
        const std::vector<point> before = m->vertices;
        ASSERT_TRUE(meshkernel::smoothBiHarmonic_bySelectedFaces(m.get(), 0));
        EXPECT_TRUE(solidcheck::isSolid(m.get()));
        int selected = 0, moved = 0;
        for (size_t v = 0; v < before.size(); ++v) {
            selected += m->selectionVertices[v];
            moved += dist(m->vertices[v], before[v]) > 1e-3f;
        }
        EXPECT_GT(moved, selected / 2);
    }
}

namespace {

// Flat grid whose centre vertex is renumbered to be the last one, as if a
// hole filling had appended it; hops holds each vertex's edge distance to it.
struct FilledGrid {
    int n = 12;
    std::unique_ptr<Mesh> mesh;
    int newVertex = 0;
    std::vector<int> hops;  // edge hops to the new vertex
    FilledGrid() : mesh(testmesh::grid(12))
    {
        const int nv = int(mesh->vertices.size());
        const int centre = gid(n, n / 2, n / 2);
        newVertex = nv - 1;
        std::swap(mesh->vertices[size_t(centre)], mesh->vertices[size_t(newVertex)]);
        for (auto& f : mesh->faces)
            for (int c = 0; c < 3; ++c) {
                if (f[c] == centre) f[c] = newVertex;
                else if (f[c] == newVertex) f[c] = centre;
            }
        hops.resize(size_t(nv));
        for (int v = 0; v < nv; ++v) {
            const int gridIndex = v == newVertex ? centre : v == centre ? newVertex : v;
            hops[size_t(v)] = grid_hops(n, gridIndex, centre);
        }
    }
};

}  // namespace

TEST(BiharmonicFairing, AfterHoleFillingSelectsRingsAndClearsSelections)
{
    // The new vertex (and, per case, its first ring) is pushed up from the flat
    // grid; whatever is freed comes back to the plane, vertices beyond the
    // freed rings stay exactly where they were.
    struct Case {
        const char* name;
        int rings;
        int bumpHops;       // vertices within these hops of the new one are pushed up
        bool preselectFar;  // an old vertex far away is selected and pushed up before the call
    };
    const Case cases[] = {
        {"new vertex only", 0, 0, false},
        {"rings 0 keeps an old selection", 0, 0, true},
        {"one ring deselects old vertices outside it", 1, 1, true},
        {"two rings", 2, 1, false},
        {"three rings", 3, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilledGrid g;
        const int nv = int(g.mesh->vertices.size());
        const int far = gid(g.n, 2, 2);
        g.mesh->need_SelectionFlags();
        g.mesh->selectionFaces[0] = true;
        for (int v = 0; v < nv; ++v)
            if (g.hops[size_t(v)] <= c.bumpHops) g.mesh->vertices[size_t(v)][2] = 1.0f;
        if (c.preselectFar) {
            g.mesh->selectionVertices[size_t(far)] = true;
            g.mesh->vertices[size_t(far)][2] = 1.0f;
        }
        const std::vector<point> before = g.mesh->vertices;
        ASSERT_TRUE(meshkernel::smoothBiHarmonicAfterHoleFilling(g.mesh.get(), g.newVertex, c.rings));
        const bool farFaired = c.preselectFar && c.rings <= 0;
        for (int v = 0; v < nv; ++v) {
            const point& p = g.mesh->vertices[size_t(v)];
            if (v == far && c.preselectFar) {
                EXPECT_EQ(p[2], farFaired ? 0.0f : 1.0f);
                continue;
            }
            EXPECT_NEAR(p[2], 0.0f, 1e-6f) << v;
            if (g.hops[size_t(v)] > std::max(c.rings, 0)) {
                EXPECT_EQ(p, before[size_t(v)]) << v;
            }
        }
        EXPECT_EQ(g.mesh->selectionVertices, std::vector<bool>(size_t(nv), false));
        EXPECT_EQ(g.mesh->selectionFaces, std::vector<bool>(g.mesh->faces.size(), false));
    }

    // A failed fairing clears the selections all the same.
    FilledGrid g;
    g.mesh->faces.clear();
    g.mesh->need_SelectionFlags();
    g.mesh->selectionVertices[0] = true;
    EXPECT_FALSE(meshkernel::smoothBiHarmonicAfterHoleFilling(g.mesh.get(), g.newVertex, 1));
    EXPECT_EQ(g.mesh->selectionVertices, std::vector<bool>(g.mesh->vertices.size(), false));
}

TEST(BiharmonicFairing, AfterHoleFillingClampsTheFirstNewVertex)
{
    // Beyond the vertex count: no new vertex, only old selections are faired;
    // negative: every vertex counts as new and nothing stays fixed.
    FilledGrid g;
    g.mesh->need_selectionVertices();
    const std::vector<point> before = g.mesh->vertices;
    EXPECT_FALSE(meshkernel::smoothBiHarmonicAfterHoleFilling(g.mesh.get(), int(before.size()) + 5, 2));
    EXPECT_EQ(g.mesh->vertices, before);
    EXPECT_FALSE(meshkernel::smoothBiHarmonicAfterHoleFilling(g.mesh.get(), -4, 0));
    EXPECT_EQ(g.mesh->vertices, before);
}

TEST(BiharmonicHelpers, FartherAlongAndFlaggedFaces)
{
    struct Case {
        point p, q, d;
        bool expected;
    };
    const Case cases[] = {
        {point(2, 0, 0), point(1, 5, 0), point(1, 0, 0), true},
        {point(1, 0, 0), point(1, 5, 0), point(1, 0, 0), false},  // equal: not farther
        {point(0, 0, -3), point(0, 0, 1), point(0, 0, -1), true},
        {point(NAN, 0, 0), point(0, 0, 0), point(1, 0, 0), false},
        {point(1, 0, 0), point(NAN, 0, 0), point(1, 0, 0), false},
    };
    for (const Case& c : cases) EXPECT_EQ(meshkernel::isFartherAlong(c.p, c.q, c.d), c.expected);

    std::unique_ptr<Mesh> m(testmesh::cube());  // 12 faces
    m->flags = {3, 0xffffffffu, 3, 7, 0, 3};   // shorter than the face list
    std::vector<bool> sel(12, false);
    sel[4] = true;
    meshkernel::selectFacesWithFlag(m.get(), 3, sel);
    EXPECT_EQ(sel, std::vector<bool>({true, false, true, false, true, true, false, false, false, false, false, false}));
    meshkernel::selectFacesWithFlag(m.get(), -1, sel);
    EXPECT_TRUE(sel[1]);
    std::vector<bool> shortSel(2, false);
    meshkernel::selectFacesWithFlag(m.get(), 3, shortSel);
    EXPECT_EQ(shortSel, std::vector<bool>({true, false}));
}
