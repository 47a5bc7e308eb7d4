/*
 * Checks the bounding box and bounding sphere that a Mesh computes on demand and caches in bbox
 * and bsphere. The tests build point clouds without faces or take ready meshes, call need_bbox or
 * need_bsphere, and compare the cached result with known values, with a box grown point by point,
 * or with distances measured over the vertices. Each cache has a valid flag: a plain call keeps a
 * valid result even after the vertices were edited, and passing true forces a new computation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "TestMeshes.h"

using meshkernel::Box;
using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

namespace {

std::unique_ptr<Mesh> points(const std::vector<point>& v) { return std::unique_ptr<Mesh>(testmesh::make(v, {})); }

// Largest distance from c to any vertex.
float maxDist(const Mesh& m, const point& c)
{
    // Starting at 0 gives 0 for a mesh without vertices, and a NaN distance is passed over because
    // the comparison in std::max is false.
    float r = 0;
    for (const point& p : m.vertices) r = std::max(r, meshkernel::dist(p, c));
    return r;
}

}  // namespace

TEST(BoundingBox, SmallCases)
{
    auto one = points({{1, 2, 3}});
    one->need_bbox();
    EXPECT_TRUE(one->bbox.valid);
    EXPECT_EQ(one->bbox.min, point(1, 2, 3));
    EXPECT_EQ(one->bbox.max, point(1, 2, 3));

    std::unique_ptr<Mesh> cube(testmesh::cube());
    cube->need_bbox();
    EXPECT_EQ(cube->bbox.min, point(0, 0, 0));
    EXPECT_EQ(cube->bbox.max, point(1, 1, 1));
}

TEST(BoundingBox, ParallelResultEqualsPointByPointGrowth)
{
    // Large enough to take the parallel path; includes NaN coordinates (ignored
    // unless in the first vertex) and signed zeros (the first one seen is kept).
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-50.0f, 50.0f);
    std::vector<point> v(300000);
    for (point& p : v) p = point(u(rng), u(rng), u(rng));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The NaN is in x only; this vertex's y of -1000 must still become the box's minimum in y.
    v[1000] = point(nan, -1000.0f, 0.0f);
    v[150000] = point(-60.0f, nan, 70.0f);
    // Puts the z minimum of -50.5 on many vertices late in the array, so a parallel pass has to
    // carry it over from its last parts.
    for (size_t i = 200000; i < v.size(); i += 7) v[i][2] = std::min(v[i][2], -50.5f);
    auto m = points(v);
    m->need_bbox();

    // The reference takes the vertices one at a time in array order; the results must match
    // exactly, without tolerance.
    Box<3, float> ref;
    for (const point& p : v) ref += p;
    ASSERT_TRUE(m->bbox.valid);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(m->bbox.min[c], ref.min[c]);
        EXPECT_EQ(m->bbox.max[c], ref.max[c]);
    }
    // Fixed numbers as well, so that an error shared by the reference and the mesh would show:
    // random x stays within 50 of zero, so -60 can only come from vertex 150000.
    EXPECT_EQ(m->bbox.min[0], -60.0f);
    EXPECT_EQ(m->bbox.min[1], -1000.0f);

    // Signed zeros: growth keeps the first of equal values.
    std::vector<point> z(100000, point(1, 1, 1));
    z[10] = point(0.0f, 0.0f, 0.0f);
    z[90000] = point(-0.0f, -0.0f, -0.0f);
    auto mz = points(z);
    mz->need_bbox();
    // EXPECT_EQ would treat 0 and -0 as equal, so the sign bit is what tells which of the two
    // zeros was kept.
    EXPECT_FALSE(std::signbit(mz->bbox.min[0]));

    // A NaN first vertex poisons the box, as growth does.
    v[0] = point(nan, 0, 0);
    auto mn = points(v);
    mn->need_bbox();
    EXPECT_TRUE(std::isnan(mn->bbox.min[0]) && std::isnan(mn->bbox.max[0]));
}

TEST(BoundingBox, RecomputeAndEmptyMesh)
{
    auto m = points({{0, 0, 0}, {1, 1, 1}});
    m->need_bbox();
    m->vertices[1] = point(5, 5, 5);
    // The box is still valid, so the edited vertex goes unnoticed until the forced call below.
    m->need_bbox(false);
    EXPECT_EQ(m->bbox.max, point(1, 1, 1));
    m->need_bbox(true);
    EXPECT_EQ(m->bbox.max, point(5, 5, 5));

    Mesh empty;
    // A box set by hand on a mesh without vertices counts as valid: the plain call keeps it and
    // prints nothing, while the forced call finds no points and leaves it invalid.
    empty.bbox = Box<3, float>(point(1, 2, 3), point(4, 5, 6));
    testmesh::CapturePrints cap(true);
    empty.need_bbox();
    EXPECT_TRUE(empty.bbox.valid);
    EXPECT_EQ(empty.bbox.max, point(4, 5, 6));
    EXPECT_EQ(cap.out(), "");
    empty.need_bbox(true);
    EXPECT_FALSE(empty.bbox.valid);
}

TEST(BoundingBox, Messages)
{
    auto m = points({{-1, 0, 2}, {3, 0.5f, 4}});
    testmesh::CapturePrints cap(true);
    m->need_bbox();
    EXPECT_EQ(cap.out(), "Computing bounding box... Done.\n  x = -1 .. 3, y = 0 .. 0.5, z = 2 .. 4\n");
}

TEST(BoundingBox, Transformed)
{
    std::unique_ptr<Mesh> m(testmesh::sphere(3.0f, 16, 9));
    m->need_bbox();
    // Starts outside the sphere of radius 3, so outputs that were never written would fail the
    // comparison.
    point lo(9, 9, 9), hi(9, 9, 9);
    m->bboxTransformed(xform(), lo, hi);
    EXPECT_EQ(lo, m->bbox.min);
    EXPECT_EQ(hi, m->bbox.max);

    m->bboxTransformed(xform::translation(1.0, -2.0, 0.5), lo, hi);
    for (int c = 0; c < 3; ++c) {
        const float t = c == 0 ? 1.0f : c == 1 ? -2.0f : 0.5f;
        EXPECT_FLOAT_EQ(lo[c], m->bbox.min[c] + t);
        EXPECT_FLOAT_EQ(hi[c], m->bbox.max[c] + t);
    }
    // A rotation by 90 degrees about z swaps the x and y extents; the mesh stays.
    const auto before = m->vertices;
    auto rect = points({{0, 0, 0}, {4, 1, 2}});
    rect->bboxTransformed(xform::rotation(M_PI / 2, point(0, 0, 1)), lo, hi);
    // The turn takes (x, y) to (-y, x): the 4 by 1 footprint becomes x from -1 to 0 and y from 0
    // to 4. The tolerance absorbs the rounding of the rotation.
    EXPECT_NEAR(lo[0], -1, 1e-6);
    EXPECT_NEAR(hi[1], 4, 1e-6);
    EXPECT_EQ(m->vertices, before);

    Mesh empty;
    lo = point(7, 7, 7);
    empty.bboxTransformed(xform(), lo, hi);
    EXPECT_EQ(lo, point(7, 7, 7));
}

TEST(BoundingSphere, KnownCases)
{
    struct Case {
        std::vector<point> pts;
        point center;
        float r;
    };
    // Half the diagonal of the unit cube, about 0.866, the distance from its centre to each
    // corner.
    const float s3 = std::sqrt(3.0f) / 2;
    const std::vector<Case> cases = {
        {{{1, 2, 3}}, {1, 2, 3}, 0},
        {{{0, 0, 0}, {2, 0, 0}}, {1, 0, 0}, 1},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {0.5f, 0.5f, 0.5f}, s3},
        // Repeated points change nothing.
        {{{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {1, 0, 0}, 1},
        // Equilateral triangle: circumcentre.
        {{{1, 0, 0}, {-0.5f, 0.8660254f, 0}, {-0.5f, -0.8660254f, 0}}, {0, 0, 0}, 1},
        // Obtuse triangle: the sphere of the longest side.
        {{{-2, 0, 0}, {2, 0, 0}, {0, 0.5f, 0}}, {0, 0, 0}, 2},
    };
    for (const Case& c : cases) {
        auto m = points(c.pts);
        m->need_bsphere();
        ASSERT_TRUE(m->bsphere.valid);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(m->bsphere.center[k], c.center[k], 1e-5);
        EXPECT_NEAR(m->bsphere.r, c.r, 1e-5);
    }
}

TEST(BoundingSphere, RandomCloudsAreEnclosedAndTight)
{
    std::mt19937 rng(11);
    std::normal_distribution<float> g(0.0f, 1.0f);
    for (int trial = 0; trial < 20; ++trial) {
        // Ten small clouds and ten large ones, stretched differently along each axis and moved off
        // the origin.
        std::vector<point> v(trial < 10 ? 50 : 20000);
        const point off(g(rng) * 10, g(rng) * 10, g(rng) * 10);
        for (point& p : v) p = point(g(rng) * 3, g(rng), g(rng) * 0.5f) + off;
        auto m = points(v);
        m->need_bsphere();
        const float r = m->bsphere.r;
        EXPECT_LE(maxDist(*m, m->bsphere.center), r * (1 + 1e-4f));
        // Tight: moving the centre a little in any axis direction cannot shrink it.
        for (int k = 0; k < 3; ++k)
            for (float d : {-0.01f * r, 0.01f * r}) {
                // The largest distance to the vertices is smallest at the centre of the minimal
                // sphere, so a step of 1% of the radius must not bring it below r.
                point c = m->bsphere.center;
                c[k] += d;
                EXPECT_GE(maxDist(*m, c), r * (1 - 1e-4f));
            }
        // Never larger than the sphere around the box.
        m->need_bbox();
        // Half the box diagonal is the radius of a sphere that holds every vertex, so the smallest
        // sphere cannot exceed it.
        EXPECT_LE(r, 0.5f * meshkernel::dist(m->bbox.min, m->bbox.max) * (1 + 1e-5f));
    }
}

TEST(BoundingSphere, SpherePointsGiveTheirSphere)
{
    std::unique_ptr<Mesh> m(testmesh::sphere(5.0f, 40, 21));
    m->need_bsphere();
    EXPECT_NEAR(m->bsphere.r, 5.0f, 1e-3);
    EXPECT_NEAR(meshkernel::len(m->bsphere.center), 0.0f, 1e-3);
}

TEST(BoundingSphere, RecomputeMessagesAndOrigin)
{
    auto m = points({{0, 0, 0}, {2, 0, 0}});
    {
        testmesh::CapturePrints cap(true);
        m->need_bsphere();
        m->need_bsphere();
        // Two calls, one message: the second finds the sphere valid.
        EXPECT_EQ(cap.out(), "Computing bounding sphere... Done.\n  center = (1, 0, 0), radius = 1\n");
        m->vertices[1] = point(4, 0, 0);
        m->need_bsphere(true);
        EXPECT_EQ(m->bsphere.r, 2.0f);
    }

    m->setXref(point(9, 9, 9), point(3, 3, 3), point(0, 1, 0), point(1, 0, 0), point(0, 0, -1));
    m->setOriginToBSphereCenter();
    // Only the origin moves to the centre of the sphere over (0, 0, 0) and (4, 0, 0); the rest of
    // the reference frame stays as set.
    EXPECT_EQ(m->xrefO, point(2, 0, 0));
    EXPECT_EQ(m->xrefCenterOfRotation, point(3, 3, 3));
    EXPECT_EQ(m->xrefX, point(0, 1, 0));

    // An invalidated sphere is rebuilt before its centre is used.
    m->vertices = {{10, 0, 0}, {10, 0, 2}};
    m->bsphere.valid = false;
    m->setOriginToBSphereCenter();
    EXPECT_EQ(m->xrefO, point(10, 0, 1));

    Mesh empty;
    empty.need_bsphere(true);
    EXPECT_FALSE(empty.bsphere.valid);
}
