// Ray casting: the hierarchy against an exhaustive search (nearest hit, all hits,
// culling, different build settings, parallel build), the triangle test against
// a double-precision reference, watertightness on shared edges and vertices,
// unusable inputs, concurrent queries, the query kernels of every instruction set
// against each other, and the rtCore / rtEmbree casters' rules.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "Mesh.h"
#include "TestMeshes.h"
#include "rt/basicraytracing.h"
#include "rt/bvh.h"
#include "rt/bvhkernels.h"

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::rtCore;
using meshkernel::rtEmbree;
namespace bvh = meshkernel::bvh;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// A quiet NaN compares false with everything, so a range check only refuses it if written to fail
// on a false comparison; the tests feed it into origins, directions, windows and mesh corners.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Plain arrays in the form build() takes: three floats per vertex in v and three indices per
// triangle in f. The counts are derived by dividing by 3, so values have to be appended in threes.
struct Flat {
    std::vector<float> v;
    std::vector<uint32_t> f;
    size_t nv() const { return v.size() / 3; }
    size_t nf() const { return f.size() / 3; }
};

// Faces keep their order, so a Hit::face from a tree built on the result is also an index into
// m.faces. The indices are cast to unsigned, which turns a negative one into a huge value.
Flat flatten(const Mesh& m)
{
    Flat r;
    for (const point& p : m.vertices) r.v.insert(r.v.end(), {p[0], p[1], p[2]});
    for (const Mesh::Face& f : m.faces) r.f.insert(r.f.end(), {uint32_t(f[0]), uint32_t(f[1]), uint32_t(f[2])});
    return r;
}

// The direction is stored as given, not normalised, so distances count in lengths of d. With d =
// target - o the target lies at t = 1, which many tests below rely on.
bvh::Ray makeRay(const point& o, const point& d, float tmin, float tmax)
{
    bvh::Ray r;
    for (int a = 0; a < 3; ++a) {
        r.org[a] = o[a];
        r.dir[a] = d[a];
    }
    r.tmin = tmin;
    r.tmax = tmax;
    return r;
}

// Overlapping triangles of very different sizes and shapes in a 10-unit cube.
Mesh* soup(int n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0.0f, 10.0f), s(-1.0f, 1.0f), e(-3.0f, 0.0f);
    Mesh* m = new Mesh;
    for (int i = 0; i < n; ++i) {
        const point c(u(rng), u(rng), u(rng));
        // The exponent runs from -3 to 0, so the scale runs from 0.005 to 5. Drawing the exponent
        // rather than the size gives tiny triangles as large a share as big ones.
        const float size = std::pow(10.0f, e(rng)) * 5.0f;
        for (int k = 0; k < 3; ++k) m->vertices.push_back(c + point(s(rng), s(rng), s(rng)) * size);
        m->faces.push_back(Mesh::Face(3 * i, 3 * i + 1, 3 * i + 2));
    }
    return m;
}

// Random rays through a box around the mesh: origins outside or inside, random
// directions, some aimed at vertices, random distance windows.
struct RaySet {
    std::vector<bvh::Ray> rays;
    std::vector<bool> cull;
};

// The remainders of i decide each ray's special treatment, so one set mixes the kinds in fixed
// shares and the seed drives the rest. The mesh needs at least one vertex, because vertices[0]
// starts the bounding box.
RaySet randomRays(const Mesh& m, int n, uint32_t seed, bool windows, bool throughVertices = true)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0.0f, 1.0f), s(-1.0f, 1.0f);
    point lo = m.vertices[0], hi = m.vertices[0];
    for (const point& p : m.vertices)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], p[a]);
            hi[a] = std::max(hi[a], p[a]);
        }
    // Origins come from a box at least half the largest extent thick in every
    // axis, so that flat meshes are seen from above and below.
    const point c = (lo + hi) * 0.5f;
    point ext = hi - lo;
    const float big = std::max(ext[0], std::max(ext[1], ext[2]));
    for (int a = 0; a < 3; ++a) ext[a] = std::max(ext[a], 0.5f * big);
    RaySet r;
    for (int i = 0; i < n; ++i) {
        // ext is the full extent and s spans -1 to 1, so origins fill a box twice as wide as the
        // mesh around its centre. That is what puts some inside the mesh and others outside.
        point o(c[0] + ext[0] * s(rng), c[1] + ext[1] * s(rng), c[2] + ext[2] * s(rng));
        point d;
        if (throughVertices && i % 4 == 0) {
            // Scaling by size - 1 keeps the index in range even if u rounds up to 1.
            d = m.vertices[size_t(u(rng) * float(m.vertices.size() - 1))] - o;  // through a vertex
        } else {
            const point size = hi - lo;
            point target(lo[0] + size[0] * u(rng), lo[1] + size[1] * u(rng), lo[2] + size[2] * u(rng));
            d = target - o;
        }
        // The zeroed axis rotates: i = 0 clears x, i = 7 clears y and i = 14 clears z. A ray that
        // was aimed at a vertex, such as i = 28, generally no longer passes through it.
        if (i % 7 == 0) d[i % 3] = 0.0f;  // axis-parallel components
        // Clearing a component can leave nothing of the direction, and a zero direction is refused
        // by the queries, so such a ray is given +z instead.
        if (len2(d) == 0.0f) d = point(0, 0, 1);
        float tmin = 0.0f, tmax = kInf;
        if (windows && i % 3 == 1) {
            // The aimed point lies at t = 1, so a window starting between -0.5 and 0.5 and up to 2
            // long may hold it, end before it, or reach behind the origin. Both the near and the
            // far limit thus get to reject hits.
            tmin = -0.5f + u(rng);
            tmax = tmin + 2.0f * u(rng);
        }
        r.rays.push_back(makeRay(o, d, tmin, tmax));
        // Windows go to i % 3 == 1 and culling to odd i, so windowed rays come both ways: i = 1 is
        // culled and i = 4 is not.
        r.cull.push_back(i % 2 == 1);
    }
    return r;
}

// With no splits there is no box hierarchy that could wrongly skip a triangle, so a tree built
// this way serves as the reference. It runs through the same class as the tested tree, which is
// why the tests can ask for exactly equal distances.
bvh::BuildOptions exhaustive()
{
    bvh::BuildOptions o;
    o.leafSize = 1u << 30;  // one leaf holding every triangle
    return o;
}

bvh::TraceOptions traceOpts(bool cull)
{
    bvh::TraceOptions t;
    t.cullBackFaces = cull;
    return t;
}

// Holds for directions of any length, since t is measured in lengths of r.dir.
point rayPoint(const bvh::Ray& r, float t) { return point(r.org) + point(r.dir) * t; }

}  // namespace

// ---------------------------------------------------------------------------- hierarchy

TEST(TriangleBvh, NearestMatchesExhaustiveSearchWhateverTheBuildSettings)
{
    struct Case {
        const char* name;
        Mesh* mesh;
    };
    Mesh* dup = testmesh::grid(6);
    {
        // Every face twice (ties must resolve to the lower id) and a vertex shared
        // by far-apart faces.
        const size_t nf = dup->faces.size();
        for (size_t i = 0; i < nf; ++i) dup->faces.push_back(dup->faces[i]);
    }
    // The cases hold the meshes as raw pointers, dup included, and the loop at the end of the test
    // deletes them.
    std::vector<Case> cases = {
        {"uv sphere", testmesh::sphere(3.0f, 48, 24)},
        {"soup", soup(3000, 7)},
        {"grid", testmesh::grid(30)},
        {"duplicated faces", dup},
    };

    bvh::BuildOptions parallel;
    // The lowest threshold, so that the parallel build is used on these small meshes too.
    parallel.parallelFrom = 1;
    bvh::BuildOptions coarse;
    // Two bins leave a very rough choice of split planes, and leaves of one triangle push the tree
    // as deep as it goes.
    coarse.bins = 2;
    coarse.leafSize = 1;
    bvh::BuildOptions shallow;
    // With so few levels the leaves must hold far more triangles than usual; the triangle count
    // below shows that none is lost.
    shallow.maxDepth = 3;
    bvh::BuildOptions costly;
    costly.boxTestCost = 50.0f;
    const std::vector<std::pair<const char*, bvh::BuildOptions>> settings = {
        {"default", bvh::BuildOptions()}, {"parallel", parallel}, {"coarse", coarse},
        {"depth 3", shallow},             {"costly boxes", costly}};

    for (const Case& c : cases) {
        const Flat flat = flatten(*c.mesh);
        bvh::TriangleBvh ref;
        ASSERT_TRUE(ref.build(flat.v.data(), flat.nv(), flat.f.data(), flat.nf(), exhaustive()));
        const RaySet rays = randomRays(*c.mesh, 1500, 11, true);
        for (const auto& [sname, opts] : settings) {
            SCOPED_TRACE(std::string(c.name) + " / " + sname);
            bvh::TriangleBvh tree;
            ASSERT_TRUE(tree.build(flat.v.data(), flat.nv(), flat.f.data(), flat.nf(), opts));
            EXPECT_EQ(tree.triangleCount(), flat.nf());
            int hits = 0;
            for (size_t i = 0; i < rays.rays.size(); ++i) {
                bvh::Hit a, b;
                const bool ha = tree.nearest(rays.rays[i], traceOpts(rays.cull[i]), a);
                const bool hb = ref.nearest(rays.rays[i], traceOpts(rays.cull[i]), b);
                // The comparisons also run when both trees miss, so the face and distance left
                // after a miss have to agree as well.
                ASSERT_EQ(ha, hb) << "ray " << i;
                ASSERT_EQ(a.face, b.face) << "ray " << i;
                ASSERT_EQ(a.t, b.t) << "ray " << i;
                hits += ha;
            }
            // Without this check the test would also pass if all rays missed.
            EXPECT_GT(hits, 100);
        }
    }
    for (Case& c : cases) delete c.mesh;
}

TEST(TriangleBvh, SplitSearchSpreadOverThreadsGivesTheSameTree)
{
    // Large enough for the chunked binning near the root.
    std::unique_ptr<Mesh> m(testmesh::sphere(5.0f, 300, 120));
    // Guards the premise of the test: a smaller mesh might never reach the chunked binning, and
    // the comparison would then prove nothing.
    ASSERT_GT(m->faces.size(), 70000u);
    const Flat flat = flatten(*m);
    bvh::BuildOptions serial;
    // 2^40 is far more than the number of triangles here, so this build stays on one thread.
    serial.parallelFrom = size_t(1) << 40;
    bvh::TriangleBvh a, b;
    ASSERT_TRUE(a.build(flat.v.data(), flat.nv(), flat.f.data(), flat.nf(), serial));
    ASSERT_TRUE(b.build(flat.v.data(), flat.nv(), flat.f.data(), flat.nf(), bvh::BuildOptions{.parallelFrom = 1}));
    // Equal node counts alone would not show that the trees match, so the rays below compare the
    // hits too.
    EXPECT_EQ(a.nodeCount(), b.nodeCount());
    const RaySet rays = randomRays(*m, 3000, 5, false);
    for (size_t i = 0; i < rays.rays.size(); ++i) {
        bvh::Hit ha, hb;
        ASSERT_EQ(a.nearest(rays.rays[i], traceOpts(false), ha), b.nearest(rays.rays[i], traceOpts(false), hb));
        ASSERT_EQ(ha.face, hb.face);
        ASSERT_EQ(ha.t, hb.t);
    }
}

// Checks the full hit list against the exhaustive tree, then the order of the list, then its first
// entry against nearest().
TEST(TriangleBvh, AllHitsMatchExhaustiveSearch)
{
    std::unique_ptr<Mesh> sphere(testmesh::sphere(3.0f, 32, 16));
    std::unique_ptr<Mesh> s(soup(2000, 3));
    for (Mesh* m : {sphere.get(), s.get()}) {
        const Flat flat = flatten(*m);
        bvh::TriangleBvh tree, ref;
        ASSERT_TRUE(tree.build(flat.v.data(), flat.nv(), flat.f.data(), flat.nf()));
        ASSERT_TRUE(ref.build(flat.v.data(), flat.nv(), flat.f.data(), flat.nf(), exhaustive()));
        const RaySet rays = randomRays(*m, 800, 21, true);
        size_t total = 0;
        for (size_t i = 0; i < rays.rays.size(); ++i) {
            // b starts with one placeholder, so its real hits sit one place later than those in a.
            // This shows that allHits keeps existing entries and that its return value counts just
            // the new ones.
            std::vector<bvh::Hit> a, b = {bvh::Hit()};  // appends after what is there
            const size_t na = tree.allHits(rays.rays[i], traceOpts(rays.cull[i]), a);
            const size_t nb = ref.allHits(rays.rays[i], traceOpts(rays.cull[i]), b);
            ASSERT_EQ(na, nb);
            ASSERT_EQ(a.size(), na);
            ASSERT_EQ(b.size(), nb + 1);
            for (size_t k = 0; k < na; ++k) {
                ASSERT_EQ(a[k].face, b[k + 1].face);
                ASSERT_EQ(a[k].t, b[k + 1].t);
                // The list must come back sorted by distance, although a tree meets its leaves in
                // another order. Equal distances are allowed.
                if (k > 0) {
                    ASSERT_LE(a[k - 1].t, a[k].t);
                }
            }
            bvh::Hit nearest;
            if (tree.nearest(rays.rays[i], traceOpts(rays.cull[i]), nearest)) {
                ASSERT_GT(na, 0u);
                // Only the distance is compared here, not which face was hit.
                EXPECT_EQ(a[0].t, nearest.t);
            }
            total += na;
        }
        EXPECT_GT(total, 500u);
    }

    // A line through a closed convex mesh crosses it twice; culling keeps the entry.
    const Flat flat = flatten(*sphere);
    bvh::TriangleBvh tree;
    ASSERT_TRUE(tree.build(flat.v.data(), flat.nv(), flat.f.data(), flat.nf()));
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int i = 0; i < 200; ++i) {
        // Origins have z between 10 and 30, well outside the sphere of radius 3, while targets
        // stay within 0.5 of the centre on each axis. Each line therefore enters the sphere and
        // leaves it again.
        const point o = point(u(rng), u(rng), u(rng)) * 10.0f + point(0, 0, 20);
        const point target = point(u(rng), u(rng), u(rng)) * 0.5f;
        const bvh::Ray r = makeRay(o, target - o, 0.0f, kInf);
        std::vector<bvh::Hit> hits;
        EXPECT_EQ(tree.allHits(r, traceOpts(false), hits), 2u);
        hits.clear();
        ASSERT_EQ(tree.allHits(r, traceOpts(true), hits), 1u);
        // The flat facets lie slightly inside the true sphere, so the hit point is a little closer
        // to the centre than 3; the tolerance covers that sag.
        EXPECT_NEAR(len(rayPoint(r, hits[0].t)), 3.0f, 0.05f);
    }
}

TEST(TriangleBvh, TriangleTestAgreesWithDoublePrecisionReference)
{
    // Single random triangles; the reference decides with a margin so that only
    // clear-cut cases are compared. Also checks which side culling keeps.
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    int hits = 0, culledAway = 0;
    for (int i = 0; i < 20000; ++i) {
        double p[3][3], o[3], d[3];
        for (auto& c : p)
            for (double& x : c) x = u(rng) * 2.0;
        // Aimed at a random point of the triangle's box: about half the rays hit.
        for (int a = 0; a < 3; ++a) {
            const double lo = std::min({p[0][a], p[1][a], p[2][a]}), hi = std::max({p[0][a], p[1][a], p[2][a]});
            o[a] = u(rng) * 4.0;
            // The factor 0.5 + 0.5 * u runs from 0 to 1, so the target lies between lo and hi on
            // each axis and is reached at t = 1.
            d[a] = lo + (hi - lo) * (0.5 + 0.5 * u(rng)) - o[a];
        }
        // Keep the float inputs and redo the reference on exactly those values.
        float fp[9], fo[3], fd[3];
        // The tree only sees floats. If the reference kept the unrounded doubles, the two would
        // work on slightly different triangles and the rounding would show up as a false mismatch.
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 3; ++a) fp[3 * k + a] = float(p[k][a]);
        for (int a = 0; a < 3; ++a) {
            fo[a] = float(o[a]);
            fd[a] = float(d[a]);
        }
        auto P = [&](int k, int a) { return double(fp[3 * k + a]); };
        double e1[3], e2[3], tv[3], pv[3], qv[3], n[3];
        for (int a = 0; a < 3; ++a) {
            // Two edges from corner 0, and the origin relative to that corner: the inputs of the
            // Möller-Trumbore test worked out below.
            e1[a] = P(1, a) - P(0, a);
            e2[a] = P(2, a) - P(0, a);
            tv[a] = fo[a] - P(0, a);
        }
        auto crossd = [](const double* x, const double* y, double* z) {
            z[0] = x[1] * y[2] - x[2] * y[1];
            z[1] = x[2] * y[0] - x[0] * y[2];
            z[2] = x[0] * y[1] - x[1] * y[0];
        };
        auto dotd = [](const double* x, const double* y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
        double dd[3] = {fd[0], fd[1], fd[2]};
        // For the triangle (0,0,0), (1,0,0), (0,1,0) and a ray from (0.2, 0.3, 1) along (0, 0,
        // -1): pv = (1, 0, 0), det = 1 and bu = 0.2; then qv = (0, 1, -0.3), which gives bv = 0.3
        // and t = 1.
        crossd(dd, e2, pv);
        const double det = dotd(e1, pv);
        // A determinant near zero means a ray almost parallel to the plane or a nearly flat
        // triangle. Dividing by it would magnify rounding, so such cases are not compared.
        if (std::fabs(det) < 1e-3) continue;
        const double bu = dotd(tv, pv) / det;
        crossd(tv, e1, qv);
        const double bv = dotd(dd, qv) / det;
        const double t = dotd(e2, qv) / det;
        const double margin = 1e-3;
        // inside and outside are not opposites: a case within 1e-3 of an edge or of t = 0 is
        // neither, and is skipped because float and double may rightly disagree there.
        const bool inside = bu > margin && bv > margin && bu + bv < 1 - margin && t > margin;
        const bool outside = bu < -margin || bv < -margin || bu + bv > 1 + margin || t < -margin;
        if (!inside && !outside) continue;
        crossd(e1, e2, n);
        // The corners run counter-clockwise when seen from the side the normal points to, and a
        // ray running against the normal sees the front. In the example above n = (0, 0, 1) and
        // the dot product is -1, so it is a front hit.
        const bool front = dotd(n, dd) < 0;

        const uint32_t tri[3] = {0, 1, 2};
        bvh::TriangleBvh one;
        ASSERT_TRUE(one.build(fp, 3, tri, 1));
        bvh::Ray r;
        std::copy(fo, fo + 3, r.org);
        std::copy(fd, fd + 3, r.dir);
        r.tmin = 0.0f;
        r.tmax = kInf;
        bvh::Hit h, hc;
        const bool got = one.nearest(r, traceOpts(false), h);
        const bool gotCulled = one.nearest(r, traceOpts(true), hc);
        ASSERT_EQ(got, inside) << "case " << i;
        // Culling may only remove hits from behind; a front hit must survive it.
        ASSERT_EQ(gotCulled, inside && front) << "case " << i;
        if (got) {
            ++hits;
            culledAway += !gotCulled;
            // The tolerance is absolute up to a distance of 1 and grows with the distance beyond
            // that.
            EXPECT_NEAR(h.t, t, 1e-4 * std::max(1.0, std::fabs(t)));
            EXPECT_NEAR(h.u, bu, 1e-4);
            EXPECT_NEAR(h.v, bv, 1e-4);
        }
    }
    // Many cases are skipped above, so these counts make sure enough hits, and enough back-face
    // hits, were really compared.
    EXPECT_GT(hits, 500);
    EXPECT_GT(culledAway, 200);
}

TEST(TriangleBvh, RaysThroughSharedEdgesAndVerticesDoNotLeak)
{
    // A flat grid hit exactly at its vertices and edge midpoints, and a closed
    // sphere crossed through its vertices from the centre: every ray must hit.
    std::unique_ptr<Mesh> g(testmesh::grid(8));
    std::unique_ptr<Mesh> s(testmesh::sphere(2.0f, 24, 12));
    std::mt19937 rng(8);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);

    const Flat fg = flatten(*g);
    bvh::TriangleBvh grid;
    ASSERT_TRUE(grid.build(fg.v.data(), fg.nv(), fg.f.data(), fg.nf()));
    // From 1 to 7 the four targets stay in the interior of the 8 by 8 grid: a vertex, the middle
    // of an edge in x, the middle of an edge in y, and the centre of a cell, which lies on the
    // cell's diagonal. Each is shared by at least two triangles, where a gap would let the ray
    // through.
    for (int i = 1; i < 8; ++i)
        for (int j = 1; j < 8; ++j)
            for (const point target : {point(float(i), float(j), 0), point(i + 0.5f, float(j), 0),
                                       point(float(i), j + 0.5f, 0), point(i + 0.5f, j + 0.5f, 0)}) {
                // The origin is 1 to 3 above the grid and shifted sideways, so rays arrive at a
                // slant and still reach the target at t = 1.
                const point o = target + point(u(rng) * 3.0f, u(rng) * 3.0f, 1.0f + std::fabs(u(rng)) * 2.0f);
                bvh::Hit h;
                ASSERT_TRUE(grid.nearest(makeRay(o, target - o, 0.0f, kInf), traceOpts(false), h))
                    << target[0] << " " << target[1];
                EXPECT_NEAR(h.t, 1.0f, 1e-5f);
                // The grid faces up: seen from above they are front faces.
                ASSERT_TRUE(grid.nearest(makeRay(o, target - o, 0.0f, kInf), traceOpts(true), h));
                // 2 * target - o is the origin mirrored through the target, below the grid. The
                // ray runs up through the same point and meets the back of the faces, so culling
                // has to leave nothing.
                ASSERT_FALSE(grid.nearest(makeRay(target - (o - target), o - target, 0.0f, kInf), traceOpts(true), h));
            }

    const Flat fs = flatten(*s);
    bvh::TriangleBvh sphere;
    ASSERT_TRUE(sphere.build(fs.v.data(), fs.nv(), fs.f.data(), fs.nf()));
    for (const point& v : s->vertices) {
        // Starting slightly off the centre gives directions without the exact symmetry of rays
        // from the centre itself.
        const point c(u(rng) * 0.1f, u(rng) * 0.1f, u(rng) * 0.1f);
        bvh::Hit h;
        ASSERT_TRUE(sphere.nearest(makeRay(c, v - c, 0.0f, kInf), traceOpts(false), h));
        EXPECT_NEAR(h.t, 1.0f, 1e-4f);
        // From inside every face is seen from its back.
        EXPECT_FALSE(sphere.nearest(makeRay(c, v - c, 0.0f, kInf), traceOpts(true), h));
    }
}

// Bad triangles are dropped while the build carries on with the rest; it fails only when nothing
// usable is left. Bad rays are reported as misses.
TEST(TriangleBvh, UnusableTrianglesAndRaysAreRefusedWithoutHarm)
{
    bvh::TriangleBvh t;
    // Vertices 0 to 2 form the good triangle, vertex 3 lies on the line through 0 and 1, vertex 4
    // has a NaN and vertex 5 an infinite coordinate.
    const float v[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0, kNaN, 0, 0, 0, 0, kInf};
    // Out of range, collinear, repeated index, non-finite corners, then one good face.
    const uint32_t f[] = {0, 1, 99, 0, 1, 3, 1, 1, 2, 0, 1, 4, 0, 5, 1, 0, 1, 2};
    // A count of 5 leaves out the good face at the end, so nothing can be built; with 6 the build
    // succeeds holding one triangle.
    EXPECT_FALSE(t.build(v, 6, f, 5));
    EXPECT_TRUE(t.empty());
    EXPECT_FALSE(t.build(nullptr, 0, nullptr, 0));
    ASSERT_TRUE(t.build(v, 6, f, 6));
    EXPECT_EQ(t.triangleCount(), 1u);

    bvh::Hit h;
    const bvh::Ray good = makeRay(point(0.2f, 0.2f, 1), point(0, 0, -1), 0.0f, kInf);
    ASSERT_TRUE(t.nearest(good, traceOpts(false), h));
    // The id is the position in the input array, not among the triangles kept. Five faces were
    // dropped before this one and it is still face 5.
    EXPECT_EQ(h.face, 5);
    EXPECT_FLOAT_EQ(h.t, 1.0f);

    struct Bad {
        const char* name;
        bvh::Ray ray;
    };
    // All of these vary the good ray, which hits at t = 1. The last two show that the window is
    // open at both ends: a hit exactly at tmin or at tmax does not count.
    const Bad bad[] = {
        {"NaN origin", makeRay(point(kNaN, 0.2f, 1), point(0, 0, -1), 0.0f, kInf)},
        {"infinite origin", makeRay(point(0.2f, 0.2f, kInf), point(0, 0, -1), 0.0f, kInf)},
        {"zero direction", makeRay(point(0.2f, 0.2f, 1), point(0, 0, 0), 0.0f, kInf)},
        {"NaN direction", makeRay(point(0.2f, 0.2f, 1), point(0, kNaN, -1), 0.0f, kInf)},
        {"NaN tmin", makeRay(point(0.2f, 0.2f, 1), point(0, 0, -1), kNaN, kInf)},
        {"NaN tmax", makeRay(point(0.2f, 0.2f, 1), point(0, 0, -1), 0.0f, kNaN)},
        {"empty window", makeRay(point(0.2f, 0.2f, 1), point(0, 0, -1), 2.0f, 0.5f)},
        {"window ends at the hit", makeRay(point(0.2f, 0.2f, 1), point(0, 0, -1), 0.0f, 1.0f)},
        {"window starts at the hit", makeRay(point(0.2f, 0.2f, 1), point(0, 0, -1), 1.0f, 5.0f)},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        EXPECT_FALSE(t.nearest(b.ray, traceOpts(false), h));
        // h held face 5 from the good ray before the loop, so a miss has to reset the result and
        // not leave it alone.
        EXPECT_EQ(h.face, -1);
        std::vector<bvh::Hit> all;
        EXPECT_EQ(t.allHits(b.ray, traceOpts(false), all), 0u);
    }
    // Face range: the only face (id 5) outside [0, 5) is not hit.
    bvh::TraceOptions range;
    range.faceEnd = 5;
    EXPECT_FALSE(t.nearest(good, range, h));
    range.faceBegin = 5;
    range.faceEnd = 6;
    EXPECT_TRUE(t.nearest(good, range, h));

    // Coordinates near the float limit build and trace without harm.
    const float big[] = {-3e38f, -3e38f, 0, 3e38f, -3e38f, 0, 0, 3e38f, 0, 1, 1, 1, 2, 1, 1, 1, 2, 1};
    const uint32_t bf[] = {0, 1, 2, 3, 4, 5, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2};
    bvh::TriangleBvh huge;
    ASSERT_TRUE(huge.build(big, 6, bf, 6));
    // Falling from z = 5 the ray meets the small triangle at t = 4, ahead of the plane of the huge
    // ones at t = 5. Overflow in their boxes must not hide it.
    EXPECT_TRUE(huge.nearest(makeRay(point(1.2f, 1.2f, 5), point(0, 0, -1), 0.0f, kInf), traceOpts(false), h));
    EXPECT_FLOAT_EQ(h.t, 4.0f);
}

// All threads query one shared tree, so this holds only while nearest() and allHits() keep their
// working state out of the tree.
TEST(TriangleBvh, ConcurrentQueriesMatchSerialOnes)
{
    std::unique_ptr<Mesh> m(soup(5000, 17));
    const Flat flat = flatten(*m);
    bvh::TriangleBvh tree;
    ASSERT_TRUE(tree.build(flat.v.data(), flat.nv(), flat.f.data(), flat.nf()));
    const RaySet rays = randomRays(*m, 20000, 31, true);
    const long n = long(rays.rays.size());
    // The results are sized beforehand, so that each thread writes to its own elements and no
    // vector grows inside the parallel loop.
    std::vector<bvh::Hit> serial(static_cast<size_t>(n)), parallel(static_cast<size_t>(n));
    std::vector<size_t> serialAll(static_cast<size_t>(n)), parallelAll(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i) {
        tree.nearest(rays.rays[size_t(i)], traceOpts(rays.cull[size_t(i)]), serial[size_t(i)]);
        std::vector<bvh::Hit> all;
        serialAll[size_t(i)] = tree.allHits(rays.rays[size_t(i)], traceOpts(false), all);
    }
#pragma omp parallel for schedule(dynamic, 64) num_threads(8)
    for (long i = 0; i < n; ++i) {
        tree.nearest(rays.rays[size_t(i)], traceOpts(rays.cull[size_t(i)]), parallel[size_t(i)]);
        std::vector<bvh::Hit> all;
        parallelAll[size_t(i)] = tree.allHits(rays.rays[size_t(i)], traceOpts(false), all);
    }
    // The comparison waits until the parallel loop is over because a failing ASSERT returns from
    // the function, which is not allowed inside an OpenMP loop.
    for (long i = 0; i < n; ++i) {
        ASSERT_EQ(serial[size_t(i)].face, parallel[size_t(i)].face);
        ASSERT_EQ(serial[size_t(i)].t, parallel[size_t(i)].t);
        ASSERT_EQ(serialAll[size_t(i)], parallelAll[size_t(i)]);
    }
}

TEST(TriangleBvh, EveryInstructionSetGivesTheSameAnswersBitForBit)
{
    namespace detail = meshkernel::bvh::detail;
    const detail::Kernels* wide = detail::avx2Kernels();
    if (!wide) GTEST_SKIP() << "the library carries no AVX2 kernels";
    __builtin_cpu_init();
    // A library that carries the kernels may still run on an older processor, where calling them
    // would stop the program with an illegal instruction.
    if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "this processor has no AVX2";
    const detail::Kernels base = detail::baselineKernels();

    Mesh* dup = testmesh::grid(12);
    const size_t nf = dup->faces.size();
    for (size_t i = 0; i < nf; ++i) dup->faces.push_back(dup->faces[i]);  // ties between equal faces
    std::vector<std::unique_ptr<Mesh>> meshes;
    meshes.emplace_back(soup(4000, 23));
    meshes.emplace_back(testmesh::sphere(3.0f, 64, 32));
    meshes.emplace_back(dup);
    struct Collect {
        // Matches the plain callback the kernels take: c is the untyped context pointer and has to
        // be a vector of hits.
        static void add(void* c, const bvh::Hit& h) { static_cast<std::vector<bvh::Hit>*>(c)->push_back(h); }
    };
    // The kernels hand over hits as they find them, so both lists are sorted before comparing.
    // Ordering equal distances by face gives the duplicated faces a fixed place.
    auto byDistance = [](const bvh::Hit& a, const bvh::Hit& b) { return a.t < b.t || (a.t == b.t && a.face < b.face); };
    // Comparing the bytes is stricter than ==, which treats 0.0 and -0.0 as equal.
    auto same = [](const bvh::Hit& a, const bvh::Hit& b) {
        return a.face == b.face && std::memcmp(&a.t, &b.t, 4) == 0 && std::memcmp(&a.u, &b.u, 4) == 0 &&
               std::memcmp(&a.v, &b.v, 4) == 0;
    };
    size_t hits = 0, crossings = 0;
    for (const auto& m : meshes) {
        const Flat flat = flatten(*m);
        // Leaves of a few triangles, and one leaf of all of them (odd counts of
        // blocks, so that blocks are taken in pairs and alone).
        for (const bvh::BuildOptions& opts : {bvh::BuildOptions(), exhaustive()}) {
            bvh::TriangleBvh tree;
            ASSERT_TRUE(tree.build(flat.v.data(), flat.nv(), flat.f.data(), flat.nf(), opts));
            const detail::TreeView view = detail::TreeAccess::view(tree);
            const RaySet rays = randomRays(*m, 3000, 41, true);
            for (size_t i = 0; i < rays.rays.size(); ++i) {
                const bvh::TraceOptions o = traceOpts(rays.cull[i]);
                bvh::Hit a, b;
                // The kernels are called directly here, so the caller sets the starting distance:
                // t begins at the far limit of the ray, the same for both.
                a.t = b.t = rays.rays[i].tmax;
                ASSERT_EQ(base.nearest(view, rays.rays[i], o, a), wide->nearest(view, rays.rays[i], o, b)) << i;
                ASSERT_TRUE(same(a, b)) << "ray " << i;
                hits += a.face >= 0;
                std::vector<bvh::Hit> all1, all2;
                ASSERT_EQ(base.allHits(view, rays.rays[i], o, &Collect::add, &all1),
                          wide->allHits(view, rays.rays[i], o, &Collect::add, &all2));
                std::sort(all1.begin(), all1.end(), byDistance);
                std::sort(all2.begin(), all2.end(), byDistance);
                for (size_t k = 0; k < all1.size(); ++k) ASSERT_TRUE(same(all1[k], all2[k])) << "ray " << i;
                crossings += all1.size();
            }
        }
    }
    EXPECT_GT(hits, 3000u);
    EXPECT_GT(crossings, 6000u);
}

// ---------------------------------------------------------------------------- rtCore

TEST(rtCore, HitRulesOnAUnitCube)
{
    std::unique_ptr<Mesh> cube(testmesh::cube());
    rtCore rt(cube.get());
    // Faces 10 and 11 are x = 1 (normal +x), 8 and 9 are x = 0 (normal -x).
    auto onX1 = [](int f) { return f == 10 || f == 11; };
    auto onX0 = [](int f) { return f == 8 || f == 9; };
    struct Case {
        const char* name;
        point o, d;
        float tmin, tmax;
        bool cull;
        bool hit;
        float t;
        // A plain function pointer, which is why the table writes +onX1: the plus turns a lambda
        // without captures into one. It is null for expected misses, where it is not called.
        bool (*face)(int);
    };
    const Case cases[] = {
        {"outside toward the front face", {3, 0.3f, 0.4f}, {-1, 0, 0}, 0, 1e10f, true, true, 2.0f, +onX1},
        {"from inside with culling", {0.5f, 0.3f, 0.4f}, {1, 0, 0}, 1e-6f, 1e30f, true, false, 0, nullptr},
        {"from inside without culling", {0.5f, 0.3f, 0.4f}, {1, 0, 0}, 0, 1e30f, false, true, 0.5f, +onX1},
        {"start on a face, tmin 1e-6 skips it", {1, 0.3f, 0.4f}, {-1, 0, 0}, 1e-6f, 1e30f, false, true, 1.0f,
         +onX0},
        {"hit exactly at tmin is not reported", {3, 0.3f, 0.4f}, {-1, 0, 0}, 2.0f, 1e30f, false, true, 3.0f, +onX0},
        {"direction of length 2 halves the distance", {3, 0.3f, 0.4f}, {-2, 0, 0}, 0, 1e30f, true, true, 1.0f,
         +onX1},
        {"window before the cube", {3, 0.3f, 0.4f}, {-1, 0, 0}, 0, 1.5f, false, false, 0, nullptr},
        {"negative window from inside finds the face behind", {0.5f, 0.3f, 0.4f}, {1, 0, 0}, -30, 30, true,
         true, -0.5f, +onX0},
        {"pointing away", {3, 0.3f, 0.4f}, {1, 0, 0}, 0, 1e30f, false, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rt.hit(c.o, c.d, c.tmin, c.tmax, c.cull), c.hit);
        if (c.hit) {
            EXPECT_FLOAT_EQ(rt.getDistance(), c.t);
            EXPECT_TRUE(c.face(rt.getFace())) << rt.getFace();
        } else {
            EXPECT_EQ(rt.getFace(), -1);
            // After a miss the distance reads as the tmax of that call, so a caller has to look at
            // the face or the return value to tell a miss from a hit.
            EXPECT_EQ(rt.getDistance(), c.tmax);
        }
    }
    // Bad rays miss and leave the miss state.
    ASSERT_TRUE(rt.hit(point(3, 0.3f, 0.4f), point(-1, 0, 0), 0, 1e30f, false));
    EXPECT_FALSE(rt.hit(point(kNaN, 0.3f, 0.4f), point(-1, 0, 0), 0, 1e30f, false));
    EXPECT_EQ(rt.getFace(), -1);
    // The unusual limit 7 shows that even a refused ray stores the tmax of its own call and not
    // that of an earlier one.
    EXPECT_FALSE(rt.hit(point(3, 0.3f, 0.4f), point(0, 0, 0), 0, 7.0f, false));
    EXPECT_EQ(rt.getDistance(), 7.0f);
    EXPECT_FALSE(rt.hit(point(3, 0.3f, 0.4f), point(-1, 0, 0), kNaN, 1e30f, false));
}

TEST(rtCore, MultiHitsAndInsideOnAClosedBox)
{
    std::unique_ptr<Mesh> cube(testmesh::cube());
    rtCore rt(cube.get());
    const point o(-2, 0.3f, 0.6f), d(1, 0, 0);
    // The crossings are at x = 0 and x = 1, which is t = 2 and t = 3. Culling in the next call
    // leaves the entry at t = 2.
    EXPECT_EQ(rt.multiHits(o, d, false, 0.0f, 1e30f), 2u);
    EXPECT_EQ(rt.multiHits(o, d, true, 0.0f, 1e30f), 1u);
    EXPECT_EQ(rt.multiHits(o, -d, false, 0.0f, 1e30f), 0u);
    EXPECT_EQ(rt.getFace(), -1);  // the last query missed

    // inside() returns -1 for a point inside and 1 for one outside; a miss counts as outside.
    EXPECT_EQ(rt.inside(point(0.5f, 0.5f, 0.4f), point(0.3f, 0.2f, 1), 0.0f, 1e30f), -1.0f);
    EXPECT_EQ(rt.inside(point(0.5f, 0.5f, 3), point(0, 0.1f, -1), 0.0f, 1e30f), 1.0f);
    EXPECT_EQ(rt.inside(point(0.5f, 0.5f, 3), point(0, 0, 1), 0.0f, 1e30f), 1.0f);  // miss
    EXPECT_EQ(rt.getFace(), -1);

    // A negative tmin finds the face just passed again behind each new origin, and
    // far from the origin the 1e-5 step does not move a float at all: both must
    // end rather than count forever.
    EXPECT_LE(rt.multiHits(point(0.5f, 0.5f, 0.5f), d, false, -30.0f, 30.0f), 2u);
    // Near 1e5 neighbouring floats are 2^-7, about 0.0078, apart. Adding 1e-5 to such a coordinate
    // gives the same coordinate back.
    const float base = 1e5f, up = std::nextafter(base, 2e5f);  // one float step apart
    std::unique_ptr<Mesh> far(testmesh::make(
        {{base - 3, base, up}, {base + 1, base - 1, base}, {base + 1, base + 1, base}}, {{0, 1, 2}}));
    rtCore rtFar(far.get());
    // The face lies a quarter step above the origin: t + 1e-5 rounds away.
    ASSERT_TRUE(rtFar.hit(point(base, base, base), point(0, 0, 1), 0.0f, 1.0f, false));
    // The height falls from up at x = base - 3 to base at x = base + 1, so at x = base it is a
    // quarter of a step, about 0.002. Half a step is the bound, which leaves room for rounding.
    EXPECT_LT(rtFar.getDistance(), (up - base) / 2);
    EXPECT_EQ(rtFar.multiHits(point(base, base, base), point(0, 0, 1), false, 0.0f, 1.0f), 1u);
}

TEST(rtCore, EmptyAndBrokenMeshesNeverCrashOrHitBadFaces)
{
    Mesh empty;
    std::unique_ptr<Mesh> pointsOnly(testmesh::cube());
    pointsOnly->faces.clear();
    // No mesh, a mesh with nothing in it, and vertices without faces must all act like a caster
    // that misses.
    for (const Mesh* m : {static_cast<const Mesh*>(nullptr), static_cast<const Mesh*>(&empty),
                          static_cast<const Mesh*>(pointsOnly.get())}) {
        rtCore rt(m);
        EXPECT_FALSE(rt.hit(point(0.5f, 0.5f, 3), point(0, 0, -1), 0, 1e30f, false));
        EXPECT_EQ(rt.getFace(), -1);
        EXPECT_EQ(rt.getDistance(), 1e30f);
        EXPECT_EQ(rt.multiHits(point(0.5f, 0.5f, 3), point(0, 0, -1), false, 0, 1e30f), 0u);
        EXPECT_EQ(rt.inside(point(0.5f, 0.5f, 0.5f), point(0, 0, 1), 0, 1e30f), 1.0f);
    }

    // Faces 0-4 lie at z = 2 above the good face 5 at z = 0, but cannot be hit:
    // an index out of range, a negative one, a repeated one (zero area), collinear
    // corners, a NaN corner.
    std::unique_ptr<Mesh> m(testmesh::make(
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 2}, {1, 0, 2}, {0, 1, 2}, {kNaN, 0, 2}, {2, 0, 2}},
        {{3, 4, 77}, {3, -1, 5}, {3, 3, 5}, {3, 4, 7}, {6, 4, 5}, {0, 1, 2}}));
    rtCore rt(m.get());
    // From z = 5 the good face is 5 away, while a wrongly accepted face at z = 2 would be reported
    // at 3.
    ASSERT_TRUE(rt.hit(point(0.2f, 0.2f, 5), point(0, 0, -1), 0, 1e30f, false));
    EXPECT_EQ(rt.getFace(), 5);
    EXPECT_FLOAT_EQ(rt.getDistance(), 5.0f);
    EXPECT_EQ(rt.multiHits(point(0.2f, 0.2f, 5), point(0, 0, -1), false, 0, 1e30f), 1u);

    rtEmbree em(m.get());
    point p;
    ASSERT_TRUE(em.hit(point(0.2f, 0.2f, 5), point(0, 0, -1), p, 0, 1e30f, false));
    EXPECT_NEAR(p[2], 0.0f, 1e-6f);

    // inside() reads the hit face from the mesh; if the mesh lost its faces since
    // the build it uses the caster's own copy instead of reading out of bounds.
    std::unique_ptr<Mesh> cube(testmesh::cube());
    rtCore rc(cube.get());
    cube->faces.clear();
    EXPECT_EQ(rc.inside(point(0.5f, 0.5f, 0.5f), point(0, 0, 1), 0, 1e30f), -1.0f);
}

// A moved-from caster stays usable and answers like one built without a mesh: no hit, face -1, no
// crossings, and every point outside.
TEST(rtCore, MoveLeavesTheSourceEmpty)
{
    std::unique_ptr<Mesh> cube(testmesh::cube());
    rtCore a(cube.get());
    rtCore b(std::move(a));
    const point o(0.5f, 0.5f, 3), d(0, 0, -1);
    EXPECT_TRUE(b.hit(o, d, 0, 1e30f, true));
    EXPECT_FALSE(a.hit(o, d, 0, 1e30f, true));  // NOLINT(bugprone-use-after-move): emptied on purpose
    EXPECT_EQ(a.getFace(), -1);
    EXPECT_EQ(a.multiHits(o, d, false, 0, 1e30f), 0u);
    EXPECT_EQ(a.inside(o, d, 0, 1e30f), 1.0f);

    std::unique_ptr<Mesh> tri(testmesh::triangle());
    rtCore c(tri.get());
    c = std::move(b);  // frees c's own hierarchy first
    EXPECT_TRUE(c.hit(o, d, 0, 1e30f, true));
    EXPECT_FLOAT_EQ(c.getDistance(), 2.0f);
    EXPECT_FALSE(b.hit(o, d, 0, 1e30f, true));  // NOLINT(bugprone-use-after-move)
}

TEST(rtCore, BuildTimeIsAVerboseLine)
{
    std::unique_ptr<Mesh> cube(testmesh::cube());
    {
        // The caster is created inside the capture's scope because the line is printed while it is
        // being built. The scope ends before the next capture starts.
        testmesh::CapturePrints cap(true);
        rtCore rt(cube.get());
        EXPECT_NE(cap.out().find("TimeMeasure : rtCore build time "), std::string::npos) << cap.out();
        EXPECT_EQ(cap.err(), "");
    }
    {
        testmesh::CapturePrints cap(false);
        rtCore rt(cube.get());
        EXPECT_EQ(cap.out(), "");
    }
}

// hit() leaves its face and distance in the object for getFace() and getDistance() to read, so one
// rtCore cannot serve several threads at once. Each thread here has its own.
TEST(rtCore, HandlesPerThreadGiveSerialResults)
{
    std::unique_ptr<Mesh> m(testmesh::sphere(3.0f, 64, 32));
    const RaySet rays = randomRays(*m, 8000, 41, false);
    const long n = long(rays.rays.size());
    std::vector<int> serialFace(static_cast<size_t>(n)), parFace(static_cast<size_t>(n));
    std::vector<float> serialT(static_cast<size_t>(n)), parT(static_cast<size_t>(n));
    {
        rtCore rt(m.get());
        for (long i = 0; i < n; ++i) {
            const bvh::Ray& r = rays.rays[size_t(i)];
            rt.hit(point(r.org), point(r.dir), 0.0f, 1e30f, rays.cull[size_t(i)]);
            serialFace[size_t(i)] = rt.getFace();
            serialT[size_t(i)] = rt.getDistance();
        }
    }
#pragma omp parallel num_threads(8)
    {
        // Declared inside the parallel region, so each thread builds its own caster, and the
        // builds read the same mesh at the same time.
        rtCore rt(m.get());
#pragma omp for schedule(dynamic, 32)
        for (long i = 0; i < n; ++i) {
            const bvh::Ray& r = rays.rays[size_t(i)];
            rt.hit(point(r.org), point(r.dir), 0.0f, 1e30f, rays.cull[size_t(i)]);
            parFace[size_t(i)] = rt.getFace();
            parT[size_t(i)] = rt.getDistance();
        }
    }
    // Exact equality of floats is intended: the same ray on the same mesh has to give the same
    // bits in any thread.
    EXPECT_EQ(serialFace, parFace);
    EXPECT_EQ(serialT, parT);
}

// ---------------------------------------------------------------------------- rtEmbree

TEST(rtEmbree, HitPointInsideAndIgnoredFlag)
{
    std::unique_ptr<Mesh> cube(testmesh::cube());
    rtEmbree em(cube.get());
    // Starts well away from the cube, so a hit that failed to write the point would be noticed.
    point p(9, 9, 9);
    // Every check in the loop must come out the same for both values of the last argument. The hit
    // on x = 0 further down meets a face from behind and is still reported with the flag set.
    for (bool flag : {false, true}) {
        ASSERT_TRUE(em.hit(point(3, 0.3f, 0.4f), point(-1, 0, 0), p, 1e-6f, 1e30f, flag));
        EXPECT_NEAR(dist(p, point(1, 0.3f, 0.4f)), 0.0f, 1e-6f);
        // A direction of length 2 halves the distance but must not move the hit point.
        ASSERT_TRUE(em.hit(point(3, 0.3f, 0.4f), point(-2, 0, 0), p, 0.0f, 1e30f, flag));
        EXPECT_NEAR(dist(p, point(1, 0.3f, 0.4f)), 0.0f, 1e-6f);
        EXPECT_TRUE(em.hit(point(3, 0.3f, 0.4f), point(-1, 0, 0), 0.0f, 1e30f, flag));
        EXPECT_FALSE(em.hit(point(3, 0.3f, 0.4f), point(-1, 0, 0), 0.0f, 1.5f, flag));
        EXPECT_FALSE(em.hit(point(3, 0.3f, 0.4f), point(1, 0, 0), 0.0f, 1e30f, flag));
        // A window reaching behind the origin, as the shape editor uses.
        ASSERT_TRUE(em.hit(point(0.5f, 0.3f, 0.4f), point(1, 0, 0), p, -0.6f, -0.1f, flag));
        EXPECT_NEAR(p[0], 0.0f, 1e-6f);
    }
    // Each call below has to return false and leave p untouched. That covers NaN, a zero direction
    // and an empty window, and also finite values as large as 1e19 in the origin or the direction.
    const point before = p;
    EXPECT_FALSE(em.hit(point(kNaN, 0, 0), point(1, 0, 0), p, 0.0f, 1e30f, false));
    EXPECT_FALSE(em.hit(point(3, 0.3f, 0.4f), point(0, 0, 0), p, 0.0f, 1e30f, false));
    EXPECT_FALSE(em.hit(point(3, 0.3f, 0.4f), point(-1, 0, 0), p, 0.0f, kNaN, false));
    EXPECT_FALSE(em.hit(point(3, 0.3f, 0.4f), point(-1, 0, 0), p, 5.0f, 1.0f, false));
    EXPECT_FALSE(em.hit(point(-1e19f, 0.3f, 0.4f), point(1, 0, 0), p, 0.0f, kInf, false));
    EXPECT_FALSE(em.hit(point(-3, 0.3f, 0.4f), point(1e19f, 0, 0), p, 0.0f, kInf, false));
    EXPECT_EQ(p, before);

    std::unique_ptr<Mesh> sphere(testmesh::sphere(2.0f, 40, 20));
    rtEmbree es(sphere.get());
    std::mt19937 rng(12);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int i = 0; i < 100; ++i) {
        // d is arbitrary because the answer for a point in or outside a closed mesh must not
        // depend on the direction of the test ray.
        const point d(u(rng), u(rng), u(rng));
        // These points are at most about 0.87 from the centre of a sphere of radius 2. Those in
        // the next line have z of at least 4, and the cube's stay between 0.2 and 0.8.
        EXPECT_EQ(es.inside(point(u(rng), u(rng), u(rng)) * 0.5f, d), -1);
        EXPECT_EQ(es.inside(point(0, 0, 5) + point(u(rng), u(rng), u(rng)), d), 1);
        EXPECT_EQ(em.inside(point(0.5f, 0.5f, 0.5f) + point(u(rng), u(rng), u(rng)) * 0.3f, d), -1);
    }
    // Through the whole sphere from outside: two crossings, both gathered.
    EXPECT_EQ(es.inside(point(0.1f, 0.2f, 5), point(0, 0, -1)), 1);
    // From z = 1 the ray only leaves the sphere: one crossing means inside, where the two
    // crossings above mean outside.
    EXPECT_EQ(es.inside(point(0.1f, 0.2f, 1), point(0, 0, -1)), -1);
    // A ray that cannot be traced reports the point as outside, even for the centre of the sphere
    // in the next line.
    EXPECT_EQ(es.inside(point(kNaN, 0, 0), point(1, 0, 0)), 1);
    EXPECT_EQ(es.inside(point(0, 0, 0), point(0, 0, 0)), 1);

    Mesh empty;
    rtEmbree ee(&empty);
    EXPECT_FALSE(ee.hit(point(0, 0, 5), point(0, 0, -1), 0.0f, 1e30f, false));
    EXPECT_EQ(ee.inside(point(0, 0, 0), point(0, 0, 1)), 1);
    rtEmbree en(nullptr);
    EXPECT_FALSE(en.hit(point(0, 0, 5), point(0, 0, -1), 0.0f, 1e30f, false));
}

TEST(rtEmbree, AgreesWithRtCoreAndServesManyThreads)
{
    std::unique_ptr<Mesh> sphere(testmesh::sphere(3.0f, 96, 48));
    std::unique_ptr<Mesh> s(soup(4000, 23));
    for (Mesh* m : {sphere.get(), s.get()}) {
        rtCore rc(m);
        rtEmbree em(m);
        // Embree's default triangle test is not watertight: no rays aimed at vertices.
        const RaySet rays = randomRays(*m, 6000, 51, false, false);
        const long n = long(rays.rays.size());
        // char and not bool: vector<bool> packs several flags into one byte, so threads writing
        // neighbouring results would overwrite each other.
        std::vector<char> coreHit(static_cast<size_t>(n)), emHit(static_cast<size_t>(n)), emHitPar(static_cast<size_t>(n));
        std::vector<point> corePt(static_cast<size_t>(n)), emPt(static_cast<size_t>(n)), emPtPar(static_cast<size_t>(n));
        for (long i = 0; i < n; ++i) {
            const bvh::Ray& r = rays.rays[size_t(i)];
            coreHit[size_t(i)] = rc.hit(point(r.org), point(r.dir), 0.0f, 1e30f, false);
            // getDistance() has to be read before the next hit() replaces it. After a miss it
            // holds 1e30 and the point is meaningless, which is why misses are skipped below.
            corePt[size_t(i)] = point(r.org) + point(r.dir) * rc.getDistance();
            emHit[size_t(i)] = em.hit(point(r.org), point(r.dir), emPt[size_t(i)], 0.0f, 1e30f, false);
        }
#pragma omp parallel for schedule(dynamic, 16) num_threads(8)
        for (long i = 0; i < n; ++i) {
            const bvh::Ray& r = rays.rays[size_t(i)];
            // One rtEmbree serves all threads, unlike rtCore, because the result comes back
            // through the caller's own point and return value.
            emHitPar[size_t(i)] = em.hit(point(r.org), point(r.dir), emPtPar[size_t(i)], 0.0f, 1e30f, false);
        }
        int hits = 0;
        for (long i = 0; i < n; ++i) {
            ASSERT_EQ(coreHit[size_t(i)], emHit[size_t(i)]) << "ray " << i;
            ASSERT_EQ(emHit[size_t(i)], emHitPar[size_t(i)]);
            if (!emHit[size_t(i)]) continue;
            ++hits;
            EXPECT_EQ(emPt[size_t(i)], emPtPar[size_t(i)]);
            // The casters calculate the point separately, so they agree within a tolerance that
            // grows with the distance from the origin: 4e-4 for a point 3 away. The serial and
            // parallel Embree results above must be equal.
            EXPECT_LT(dist(corePt[size_t(i)], emPt[size_t(i)]), 1e-4f * (1.0f + len(corePt[size_t(i)])));
        }
        EXPECT_GT(hits, 1000);
    }
}
