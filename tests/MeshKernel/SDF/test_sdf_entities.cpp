// Signed-distance nodes: domain boxes, the node registry, primitive, surface and
// combinator values worked by hand, and the soundness of every node's bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "KDtree.h"
#include "Mesh.h"
#include "SDF/sdf_entities.h"

using meshkernel::dvec3;
using meshkernel::KDtree;
using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

namespace {

// Compares origin and size per axis rather than the two corners, so an expected value such as
// dvec3(4.2, 4.2, 14.2) is an extent, not an upper corner.
void expectRect(const SDF_Rect3& r, dvec3 origin, dvec3 size, double tol = 1e-6)
{
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(r.origin[a], origin[a], tol) << "origin axis " << a;
        EXPECT_NEAR(r.size[a], size[a], tol) << "size axis " << a;
    }
}

// Counts its deletions.
struct CountedNode : SDF_Base {
    // The counter belongs to the test and must outlive the node, since the destructor writes
    // through this pointer.
    explicit CountedNode(int* deaths) : deaths(deaths) {}
    ~CountedNode() override { ++*deaths; }
    int* deaths;
};

// Flat square patch in z = 0 of (n + 1)^2 vertices spaced h, normals +z.
Mesh* flatPatch(int n, float h)
{
    // Ownership passes to the caller; the tests put the result straight into a unique_ptr.
    Mesh* m = new Mesh;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) m->vertices.push_back(point(i * h, j * h, 0.0f));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Vertices are stored row by row, so a + 1 is the neighbour in x and a + n + 1 the one
            // in y. Both triangles share the diagonal from a to a + n + 2 and run
            // counter-clockwise seen from +z, which gives the upward normals.
            const int a = j * (n + 1) + i;
            m->faces.push_back(Mesh::Face(a, a + 1, a + n + 2));
            m->faces.push_back(Mesh::Face(a, a + n + 2, a + n + 1));
        }
    return m;
}

// Closed axis-aligned cube [-1, 1]^3, faces counter-clockwise from outside.
Mesh* cubeMesh()
{
    Mesh* m = new Mesh;
    // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Vertex 5 is therefore
    // (1, -1, 1). The quads below rely on this numbering.
    for (int i = 0; i < 8; ++i) m->vertices.push_back(point(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1));
    // One quad per side, in the order z = -1, z = 1, y = -1, y = 1, x = -1, x = 1. The order of
    // the corners decides which way the face looks, and so the sign of a closed distance.
    const int q[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto& f : q) {
        // Both triangles start at f[0] and keep the turning direction of the quad.
        m->faces.push_back(Mesh::Face(f[0], f[1], f[2]));
        m->faces.push_back(Mesh::Face(f[0], f[2], f[3]));
    }
    return m;
}

}  // namespace

// ===================================================================== base and registry

TEST(SdfBase, DomainOperations)
{
    // A fresh node has a zero-sized domain at the origin and evaluates to 1.0, even at the one
    // point it holds.
    SDF_Base n;
    EXPECT_EQ(n.eval(dvec3(0, 0, 0)), 1.0);
    EXPECT_FALSE(n.isOutside(dvec3(0, 0, 0)));  // the zero box holds its origin only
    EXPECT_TRUE(n.isOutside(dvec3(1e-9, 0, 0)));

    n.setDomain(dvec3(1, 2, 3), dvec3(4, 5, 6));
    // Domains are given as origin and size, so the far corner is (1 + 4, 2 + 5, 3 + 6) = (5, 7,
    // 9). The boundary counts as inside.
    EXPECT_FALSE(n.isOutside(dvec3(5, 7, 9)));  // corner
    EXPECT_FALSE(n.isOutside(dvec3(1, 4, 6)));  // face
    EXPECT_TRUE(n.isOutside(dvec3(5.000001, 7, 9)));
    EXPECT_TRUE(n.isOutside(dvec3(3, 4, 2.999999)));

    SDF_Base u;
    u.setDomainAs({dvec3(1, 2, 3), dvec3(4, 5, 6)});
    u.domainUnionWith({dvec3(2, 3, 4), dvec3(1, 1, 1)});  // inside: unchanged
    expectRect(u.getDomain(), dvec3(1, 2, 3), dvec3(4, 5, 6));
    // The added box spans -1 to 0 in x and 3 to 13 in z. Together with 1 to 5 and 3 to 9 that
    // gives sizes 6 and 10, while y stays as it was.
    u.domainUnionWith({dvec3(-1, 2, 3), dvec3(1, 1, 10)});
    expectRect(u.getDomain(), dvec3(-1, 2, 3), dvec3(6, 5, 10));

    u.setDomainAs({dvec3(1, 2, 3), dvec3(4, 5, 6)});
    // The margin is applied on both sides of each axis: the origin drops by 0.2 and the size grows
    // by 0.4.
    u.domainEnlarge(0.2);
    expectRect(u.getDomain(), dvec3(0.8, 1.8, 2.8), dvec3(4.4, 5.4, 6.4));

    SDF_Base x;
    x.setDomain(dvec3(0, 0, 0), dvec3(1, 1, 1));
    // The boxes cover 0 to 1 and 2 to 3 in x and so do not meet. The empty result is kept as a
    // negative size instead of being clamped to zero, which would still hold a plane of points.
    x.domainIntersectionWith({dvec3(2, 0, 0), dvec3(1, 1, 1)});
    EXPECT_LT(x.getDomain().size[0], 0.0);
    // The samples lie in both original boxes and in the gap between them; with y and z inside
    // both, x alone decides.
    for (double t : {0.0, 0.5, 1.0, 2.0, 2.5}) EXPECT_TRUE(x.isOutside(dvec3(t, 0.5, 0.5)));
}

// The nodes share one counter, so a node deleted twice or left behind shows up as a wrong total.
TEST(SdfBase, CollectorDeletesEveryNodeOnce)
{
    int deaths = 0;
    {
        SDFGarbageCollector gc;
        auto* a = new CountedNode(&deaths);
        auto* b = new CountedNode(&deaths);
        gc.append(a);
        // Appending the same node again must not register it twice, or clean would delete it
        // twice.
        gc.append(a);
        gc.append(b);
        EXPECT_EQ(gc.size(), 2u);
        // This sphere lives on the stack, so the collector must neither own nor delete it.
        SDF_Sphere other(point(0, 0, 0), 1);
        gc.remove(&other);  // not registered: nothing changes
        EXPECT_EQ(gc.size(), 2u);
        gc.clean();
        EXPECT_EQ(deaths, 2);
        EXPECT_EQ(gc.size(), 0u);
        gc.append(new CountedNode(&deaths));  // usable after clean
        auto* kept = new CountedNode(&deaths);
        gc.append(kept);
        // Removing a node hands ownership back without deleting it. The explicit delete that
        // follows raises the count from 2 to 3, and the collector must not touch the node
        // afterwards.
        gc.remove(kept);
        delete kept;
        EXPECT_EQ(deaths, 3);
    }
    // The fourth deletion is the node appended after clean, freed when the collector leaves its
    // scope.
    EXPECT_EQ(deaths, 4);
}

// ===================================================================== primitives

TEST(SdfPrimitives, ValuesWorkedByHand)
{
    const xform rot = xform::rotation(0.7, 0.3, -0.5, 0.8);
    std::vector<point> path = {point(0, 0, 0), point(1, 0, 0), point(2, 0, 0), point(3, 0, 0)};
    std::vector<point> two = {point(0, 0, 0), point(4, 0, 0)};
    SDF_Sphere sphere(point(0, 0, 0), 1);
    SDF_Sphere_Unit unit;
    // The second argument is the full size, so the half extents are 1, 2 and 3 and the z faces lie
    // at -3 and 3.
    SDF_Box box(point(0, 0, 0), point(2, 4, 6));
    SDF_Cylinder cyl(point(0, 0, 0), point(0, 0, 10), 2);
    SDF_Cylinder_Rounded cylRim0(point(0, 0, 0), point(0, 0, 10), 2, 0);
    // With the rim radius equal to the cylinder radius, the flat caps vanish and the shape is the
    // capsule below, whose axis is shorter by 2 at both ends: 2 to 8 instead of 0 to 10.
    SDF_Cylinder_Rounded cylRimFull(point(0, 0, 0), point(0, 0, 10), 2, 2);
    SDF_Capsule capsule(point(0, 0, 2), point(0, 0, 8), 2);
    SDF_Tube tube(path, 0.5);
    SDF_Tube tube2(two, 0.5);
    SDF_Box_rounded rbox(point(0, 0, 0), point(2, 2, 2), 0.5);
    // The radius falls from 2 at z = 0 to 1 at z = 4, so halfway up, at z = 2, the side is 1.5
    // from the axis.
    SDF_Cone cone(point(0, 0, 0), point(0, 0, 4), 2, 1);

    // The cases hold references, so the nodes above must stay alive until the loop over the table
    // has run.
    struct Case {
        const char* what;
        const SDF_Base& node;
        dvec3 p;
        double value;
    };
    const double s2 = std::sqrt(2.0);
    // Outside its domain a primitive answers 1.0, not its distance: the sphere's box ends at 1.1,
    // so 1.2 gives 1.0 instead of 0.2. The cylinder's 1.0 at z = 11 is a true distance, as its box
    // reaches z = 12.1. The two-point tube measures to its two points and not to the segment:
    // (1.2, 0.5, 0) is sqrt(1.44 + 0.25) = 1.3 from the first, whereas the segment is just 0.5
    // away.
    const Case cases[] = {
        {"sphere centre", sphere, dvec3(0, 0, 0), -1.0},
        {"sphere surface", sphere, dvec3(1, 0, 0), 0.0},
        {"sphere near", sphere, dvec3(1.05, 0, 0), 0.05},
        {"sphere beyond domain", sphere, dvec3(1.2, 0, 0), 1.0},
        {"unit sphere", unit, dvec3(0.3, -0.2, 0.4), std::sqrt(0.29) - 1.0},
        {"box centre", box, dvec3(0, 0, 0), -1.0},
        {"box face x", box, dvec3(1, 0.5, 0.5), 0.0},
        {"box face z", box, dvec3(0.2, 0.5, -3), 0.0},
        {"box edge outside", box, dvec3(1.05, 2.05, 0), s2 * 0.05},
        {"rounded box face", rbox, dvec3(1, 0, 0), 0.0},
        {"rounded box corner", rbox, dvec3(0.5 + 0.5 / std::sqrt(3.0), 0.5 + 0.5 / std::sqrt(3.0),
                                           0.5 + 0.5 / std::sqrt(3.0)), 0.0},
        {"cylinder axis", cyl, dvec3(0, 0, 5), -2.0},
        {"cylinder mantle", cyl, dvec3(2, 0, 5), 0.0},
        {"cylinder beyond cap", cyl, dvec3(0, 0, 11), 1.0},
        {"cylinder near cap inside", cyl, dvec3(0, 0, 9.5), -0.5},
        {"cylinder near mantle inside", cyl, dvec3(1.7, 0, 5), -0.3},
        {"cylinder rim 0", cylRim0, dvec3(1.5, 0.3, 9.8), cyl.eval(dvec3(1.5, 0.3, 9.8))},
        {"cylinder full rim is a capsule", cylRimFull, dvec3(1.0, 0.5, 9.3), capsule.eval(dvec3(1.0, 0.5, 9.3))},
        {"cylinder full rim reaches a", cylRimFull, dvec3(0, 0, 0), 0.0},
        {"cylinder full rim reaches b", cylRimFull, dvec3(0, 0, 10), 0.0},
        {"cone side", cone, dvec3(1.5, 0, 2), 0.0},
        {"cone base", cone, dvec3(0, 0, -0.5), 0.5},
        {"tube first end", tube, dvec3(-0.8, 0, 0), 0.3},
        {"tube last end", tube, dvec3(3, 0.6, 0.8), 0.5},
        {"tube inner point", tube, dvec3(1.2, 0.0, 0.7), 0.2},
        {"two-point tube is two spheres", tube2, dvec3(1.2, 0.5, 0), 1.3 - 0.5},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.node.eval(c.p), c.value, 1e-6) << c.what;

    // A rotated box at mapped points equals the box at the unmapped ones.
    SDF_Box_Oriented obox(point(0.5, 0, 0), point(2, 4, 6), rot);
    // The boxes are centred at x = 0.5, off the origin, so the comparison also shows that the
    // matrix moves the centre and does not merely turn the box in place.
    SDF_Box_rounded_Oriented orbox(point(0.5, 0, 0), point(2, 4, 6), 0.5, rot);
    SDF_Box plain(point(0.5, 0, 0), point(2, 4, 6));
    SDF_Box_rounded rplain(point(0.5, 0, 0), point(2, 4, 6), 0.5);
    for (dvec3 q : {dvec3(0, 0, 0), dvec3(1.5, 2.05, 0), dvec3(-0.4, 1.9, 2.95), dvec3(0.2, -1, 3.05)}) {
        // The matrix takes box coordinates to world coordinates, so the oriented node has to undo
        // it before measuring.
        const dvec3 mapped = rot * q;
        EXPECT_NEAR(obox.eval(mapped), plain.eval(q), 1e-9);
        EXPECT_NEAR(orbox.eval(mapped), rplain.eval(q), 1e-9);
    }
    // The domain pads the axis by radius + 0.1 in all directions, also past the flat caps: z runs
    // from 0 - 2.1 to 10 + 2.1, a size of 14.2.
    SDF_Rect3 d = cyl.getDomain();
    expectRect(d, dvec3(-2.1, -2.1, -2.1), dvec3(4.2, 4.2, 14.2), 1e-5);
}

// With equal end points the axis has length zero and no direction, so a plain division by its
// length would give NaN. The nodes must fall back to a ball around the common point.
TEST(SdfPrimitives, CoincidentEndsGiveTheSphere)
{
    SDF_Capsule capsule(point(1, 2, 3), point(1, 2, 3), 1.5);
    SDF_Cylinder cylinder(point(1, 2, 3), point(1, 2, 3), 1.5);
    // The two radii differ here, and the expected ball has the larger one, 1.5.
    SDF_Cone cone(point(1, 2, 3), point(1, 2, 3), 1.0, 1.5);
    SDF_Cylinder_Rounded rounded(point(1, 2, 3), point(1, 2, 3), 1.5, 0.0);
    SDF_Sphere sphere(point(1, 2, 3), 1.5);
    // The centre, an inner point and two points on the surface, giving -1.5, about -0.36 and 0.
    for (dvec3 p : {dvec3(1, 2, 3), dvec3(2, 2.5, 3.2), dvec3(1, 3.5, 3), dvec3(2.5, 2, 3)}) {
        // The casts give the braced list one common element type, which the compiler cannot deduce
        // from pointers to different classes.
        for (const SDF_Base* n : {static_cast<const SDF_Base*>(&capsule), static_cast<const SDF_Base*>(&cylinder),
                                  static_cast<const SDF_Base*>(&cone), static_cast<const SDF_Base*>(&rounded)}) {
            const double v = n->eval(p);
            EXPECT_TRUE(std::isfinite(v));
            EXPECT_NEAR(v, sphere.eval(p), 1e-9);
        }
    }
}

// ===================================================================== surface nodes

TEST(SdfSurface, SurfaceDistanceOnAFlatPatch)
{
    std::unique_ptr<Mesh> patch(flatPatch(20, 0.25f));
    // The normals must exist before the node is evaluated, because they decide on which side of
    // the open patch a point lies.
    patch->need_normals();
    KDtree tree(patch->vertices);
    SDF_SurfDist node(patch.get(), &tree, 0.1f);
    // The patch spans 0 to 5, and the domain reaches 0.2 beyond it for an offset of 0.1. That
    // margin applies in z too, where the patch itself has no thickness.
    expectRect(node.getDomain(), dvec3(-0.2, -0.2, -0.2), dvec3(5.4, 5.4, 0.4), 1e-6);
    node.setDomainAs({dvec3(-1, -1, -2), dvec3(7, 7, 4)});  // as the builders widen it
    const double x = 2.5, y = 2.5;
    // The offset is subtracted from the signed height: 0.2 - 0.1 = 0.1 above the patch, and -0.1 -
    // 0.1 = -0.2 below it.
    EXPECT_NEAR(node.eval(dvec3(x, y, 0.2)), 0.1, 1e-6);
    EXPECT_NEAR(node.eval(dvec3(x, y, -0.1)), -0.2, 1e-6);
    // Far enough below the patch the node returns the fixed value -1.0; the plain formula would
    // give -0.6.
    EXPECT_EQ(node.eval(dvec3(x, y, -0.5)), -1.0);
    EXPECT_EQ(node.eval(dvec3(x, y, 1.2)), 1.0);  // beyond the search radius of every vertex
    EXPECT_EQ(node.eval(dvec3(x, y, 1.9)), 1.0);
    EXPECT_EQ(node.eval(dvec3(x, y, 3.0)), 1.0);  // outside the domain
}

TEST(SdfSurface, OffsetShellOfBallsOnAFlatPatch)
{
    // No normals on purpose: the shell computes them.
    std::unique_ptr<Mesh> patch(flatPatch(20, 0.25f));
    // Balls of radius 0.5 sit 1.0 above the patch along its normals. Above an inner vertex the
    // shell thus runs from z = 0.5 to z = 1.5, with -0.5 at the ball centre.
    SDF_OffsetCustom shell(patch.get(), 1.0f, 0.5f);
    // The constructor writes the normals into the mesh it is given, so the caller's mesh changes.
    ASSERT_EQ(patch->normals.size(), patch->vertices.size());
    // This is vertex (10, 10) of the grid, so a ball centre lies exactly above it and the values
    // need no allowance for the spacing.
    const dvec3 inner(2.5, 2.5, 0.0);
    EXPECT_NEAR(shell.eval(inner + dvec3(0, 0, 1.5)), 0.0, 1e-6);
    EXPECT_NEAR(shell.eval(inner + dvec3(0, 0, 0.5)), 0.0, 1e-6);
    EXPECT_NEAR(shell.eval(inner + dvec3(0, 0, 1.0)), -0.5, 1e-6);
    EXPECT_EQ(shell.eval(dvec3(2.5, 2.5, 50.0)), 1.5);  // outside the domain: radius + 1
    // Border vertices and vertices within 0.5 of the border give no ball: 19 x 19
    // inner vertices less the ring next to the border (0.25 away) and the one
    // after it (0.5 away, not strictly within) -> 17 x 17.
    EXPECT_EQ(shell.sampleCount(), size_t(17 * 17));
    // The ball centres span 0.5 to 4.5 in x and y at z = 1, and the domain reaches 1.0 past them,
    // twice the ball radius.
    expectRect(shell.getDomain(), dvec3(0.5 - 1.0, 0.5 - 1.0, 0.0), dvec3(4.0 + 2.0, 4.0 + 2.0, 2.0), 1e-5);
}

TEST(SdfSurface, ClosedSurfaceDistanceAndItsDomain)
{
    std::unique_ptr<Mesh> cube(cubeMesh());
    KDtree tree(cube->vertices);
    SDF_SurfClosedDist node(cube.get(), &tree, 0.5f);
    // The nearest vertex is sqrt(3) away, the nearest face 1, so this value needs the distance to
    // the triangles and not just to the vertices in the tree.
    EXPECT_NEAR(node.eval(dvec3(0, 0, 0)), -1.0, 1e-6);
    EXPECT_NEAR(node.eval(dvec3(1.3, 0, 0)), 0.3, 1e-6);
    EXPECT_EQ(node.eval(dvec3(1.7, 0, 0)), 2.0);  // beyond pad + 0.1: the fixed value
    expectRect(node.getDomain(), dvec3(-1.6, -1.6, -1.6), dvec3(3.2, 3.2, 3.2), 1e-6);
}

TEST(SdfSurface, RectangleSweepsAlongAStraightPath)
{
    std::vector<point> path, tangents, normals;
    // 51 samples cover x from 0 to 5; the probes stay between 1 and 4, so the ends of the sweep
    // play no part.
    for (int i = 0; i <= 50; ++i) {
        path.push_back(point(0.1f * i, 0, 0));
        tangents.push_back(point(1, 0, 0));
        normals.push_back(point(0, 0, 1));
    }
    SDF_Sweep_Rectangle sweep(point(1, 0.5f, 0), 0.2f, path, tangents, normals);
    // There is one scale pair per path point, and (1, 1) must reproduce the unscaled sweep.
    const std::vector<meshkernel::Vec2f> ones(path.size(), meshkernel::Vec2f(1, 1));
    SDF_Sweep_Rectangle2 scaled(point(1, 0.5f, 0), 0.2f, path, tangents, normals, ones);
    // binormal = normal x tangent = +y: half extent 1 along y, 0.5 + 0.2 along z.
    EXPECT_NEAR(sweep.eval(dvec3(2.5, 1.0, 0)), 0.0, 1e-6);
    EXPECT_NEAR(sweep.eval(dvec3(2.5, 0, 0.7)), 0.0, 1e-6);
    // On the path the sides are 1 away in y and 0.7 in z; the nearer one decides, hence -0.7.
    EXPECT_NEAR(sweep.eval(dvec3(2.5, 0, 0)), -0.7, 1e-6);
    EXPECT_NEAR(sweep.eval(dvec3(2.5, 1.1, 0)), 0.1, 1e-6);
    for (dvec3 p : {dvec3(2.5, 1.0, 0), dvec3(1.0, 0.3, 0.65), dvec3(4.0, -0.95, -0.6), dvec3(3.3, 0.2, 0.1)})
        EXPECT_NEAR(scaled.eval(p), sweep.eval(p), 1e-6);
    // Scales widen the section of the scaled sweep.
    const std::vector<meshkernel::Vec2f> twice(path.size(), meshkernel::Vec2f(2, 1));
    // Only the first scale is doubled, so the half extent in y goes from 1 to 2.
    SDF_Sweep_Rectangle2 wide(point(1, 0.5f, 0), 0.2f, path, tangents, normals, twice);
    EXPECT_NEAR(wide.eval(dvec3(2.5, 2.0, 0)), 0.0, 1e-6);
}

// A very short sweep vector and a zero one, which has no direction to normalise. The test asks for
// finite values and pins no distances.
TEST(SdfSurface, ShortSweepOfAMeshStaysFinite)
{
    std::unique_ptr<Mesh> cube(cubeMesh());
    // The bounding box is computed before the sweep nodes are built on the mesh.
    cube->need_bbox();
    KDtree tree(cube->vertices);
    SDF_SweepSurfDist shortSweep(cube.get(), &tree, point(0.05f, 0, 0), 0.0f);
    SDF_SweepSurfDist noSweep(cube.get(), &tree, point(0, 0, 0), 0.0f);
    for (dvec3 p : {dvec3(1.02, 0.9, 0.9), dvec3(-1.01, 0.95, -0.95), dvec3(0.9, 0.9, 1.05)}) {
        EXPECT_TRUE(std::isfinite(shortSweep.eval(p)));
        EXPECT_TRUE(std::isfinite(noSweep.eval(p)));
    }
}

// ===================================================================== combinators

TEST(SdfCombinators, ValuesAndDomains)
{
    SDF_Sphere a(point(0, 0, 0), 1), b(point(3, 0, 0), 1);
    SDF_union u(a, b);
    EXPECT_NEAR(u.eval(dvec3(0, 0, 0)), -1.0, 1e-12);
    EXPECT_NEAR(u.eval(dvec3(1.05, 0, 0)), 0.05, 1e-12);
    // The point is on the surface of b but beyond the domain of a, which answers 1.0; the minimum
    // of 1.0 and 0 is 0.
    EXPECT_NEAR(u.eval(dvec3(2.0, 0, 0)), 0.0, 1e-12);
    // Between the two spheres both children are beyond their domains.
    EXPECT_EQ(u.eval(dvec3(1.5, 0, 0)), 1.0);
    expectRect(u.getDomain(), dvec3(-1.1, -1.1, -1.1), dvec3(5.2, 2.2, 2.2), 1e-6);

    // Fresh spheres, because addSDF grows the domain of the child it is given: by k = 1, from 1.1
    // to 2.1 around the centre. Reusing a and b would change what the checks above rely on.
    SDF_Sphere ra(point(0, 0, 0), 1), rb(point(3, 0, 0), 1);
    SDF_union_rounded ru(1.0f);
    ru.addSDF(ra);
    ru.addSDF(rb);
    // Both children give 0.5 here. Equal values get the full blend k / 4, so the result is 0.5 -
    // 0.25 = 0.25. With the original domains both would have answered 1.0.
    EXPECT_NEAR(ru.eval(dvec3(1.5, 0, 0)), 0.25, 1e-12);
    expectRect(ra.getDomain(), dvec3(-2.1, -2.1, -2.1), dvec3(4.2, 4.2, 4.2), 1e-6);
    expectRect(ru.getDomain(), dvec3(-2.1, -2.1, -2.1), dvec3(7.2, 4.2, 4.2), 1e-6);

    // Children 0 and 2 with k = 1: no blend.
    SDF_Sphere c0(point(0, 0, 0), 2), c2(point(4.5f, 0, 0), 0.5f);
    // Without the wider domain the second sphere would answer 1.0 at x = 2 instead of its distance
    // 2.5 - 0.5 = 2, which is more than k away from the first child's 0.
    c2.setDomainAs({dvec3(-5, -5, -5), dvec3(10, 10, 10)});
    SDF_union_rounded far(c0, c2, 1.0f);
    EXPECT_NEAR(far.eval(dvec3(2, 0, 0)), 0.0, 1e-12);

    // Between children far apart every child answers 1.0 from beyond its
    // domain; the smooth union of six of them stays well above zero there, and
    // so must its bounds, or the mesher evaluates every node between parts.
    std::vector<std::unique_ptr<SDF_Sphere>> row;
    SDF_union_rounded apart(1.0f);
    for (int i = 0; i < 6; ++i) {
        // Even after growing by k = 1 each domain ends 1.4 from its centre, so x = 2.5 lies
        // outside all six. The unique_ptr keeps the address of a sphere fixed while the vector
        // grows.
        row.push_back(std::make_unique<SDF_Sphere>(point(5.0f * float(i), 0, 0), 0.3f));
        apart.addSDF(*row.back());
    }
    const dvec3 lo(2, 0, 0), hi(3, 0.5, 0.5);
    const double between = apart.eval(dvec3(2.5, 0.25, 0.25));
    EXPECT_GT(between, 0.3);
    // The first two checks ask for sound bounds and the last for tight ones: a lower bound near
    // zero would be correct, yet would force the block to be evaluated.
    const SDF_Range r = apart.evalBounds(lo, hi);
    EXPECT_LE(r.lo, between);
    EXPECT_GE(r.hi, between);
    EXPECT_GT(r.lo, 0.3);

    SDF_Sphere big(point(0, 0, 0), 2), small(point(0, 0, 0), 1);
    // The difference is the larger of the base and the negated cut. At the centre that is max(-2,
    // 1) = 1; at z = 1.5 the cut answers 1.0 from beyond its domain, so max(-0.5, -1) = -0.5.
    SDF_difference diff(big, small);
    EXPECT_NEAR(diff.eval(dvec3(1, 0, 0)), 0.0, 1e-12);
    EXPECT_NEAR(diff.eval(dvec3(0, 2, 0)), 0.0, 1e-12);
    EXPECT_NEAR(diff.eval(dvec3(0, 0, 1.5)), -0.5, 1e-12);
    EXPECT_NEAR(diff.eval(dvec3(0, 0, 0)), 1.0, 1e-12);
    // No domain test of its own: beyond the base's domain the cut still counts.
    SDF_Sphere cutFar(point(5, 0, 0), 2);
    SDF_difference offBase(small, cutFar);
    EXPECT_NEAR(offBase.eval(dvec3(5, 0, 0)), 2.0, 1e-12);    // max(1.0, 2)
    EXPECT_NEAR(offBase.eval(dvec3(5.5, 0, 0)), 1.5, 1e-12);  // max(1.0, 1.5)

    SDF_Sphere unitAtOrigin(point(0, 0, 0), 1);
    // The domain is moved along with the shape: -1.1 becomes 3.9, with the size unchanged.
    SDF_transform moved(unitAtOrigin, xform::translation(5.0, 0.0, 0.0));
    EXPECT_NEAR(moved.eval(dvec3(5, 0, 0)), -1.0, 1e-12);
    expectRect(moved.getDomain(), dvec3(3.9, -1.1, -1.1), dvec3(2.2, 2.2, 2.2), 1e-6);

    SDF_Box box(point(0, 0, 0), point(2, 2, 2));
    // At x = 1.5 the box has to return its distance 0.5 for the rounding to reach zero. Its own
    // domain ends at 1.1, where 1.0 would take over; enlarged, it ends at 1.6, and the rounding
    // adds another 0.5 to make 2.1.
    box.domainEnlarge(0.5);  // the child must reach as far as the rounding
    SDF_Round round(box, 0.5f);
    EXPECT_NEAR(round.eval(dvec3(1.5, 0, 0)), 0.0, 1e-12);
    EXPECT_NEAR(round.eval(dvec3(1 + 0.5 / std::sqrt(2.0), 1 + 0.5 / std::sqrt(2.0), 0)), 0.0, 1e-12);
    expectRect(round.getDomain(), dvec3(-2.1, -2.1, -2.1), dvec3(4.2, 4.2, 4.2), 1e-6);
}

TEST(SdfCombinators, SmoothDifferenceBlendCases)
{
    // Concentric spheres (the cut's domain widened to the base's) give known db and dc.
    SDF_Sphere base(point(0, 0, 0), 2), cut(point(0, 0, 0), 1);
    // The cut's own domain ends at 1.1, so without this it would answer 1.0 at r = 1.5 instead of
    // 0.5, and the blend would no longer be the symmetric case.
    cut.setDomainAs(base.getDomain());
    const float k = 1.0f;
    SDF_difference_rounded d(base, cut, k);
    // r = 1.5: db = -0.5, dc = 0.5 -> dc = -db: h = 0.5, db + k / 4.
    EXPECT_NEAR(d.eval(dvec3(1.5, 0, 0)), -0.5 + 0.25, 1e-12);
    // r = 3: db = 1, dc = 2, dc + db >= k: the base alone.
    SDF_Sphere base3(point(0, 0, 0), 3.5), cut3(point(0, 0, 0), 0.2);
    // With radii 3.5 and 0.2 the probe at r = 3 has db = -0.5 and dc = 2.8. Their sum 2.3 is above
    // k = 1, so the base value comes through unblended.
    cut3.setDomainAs(base3.getDomain());
    SDF_difference_rounded d3(base3, cut3, k);
    EXPECT_NEAR(d3.eval(dvec3(3.0, 0, 0)), -0.5, 1e-12);
    // r = 0.1: db = -1.9 (base radius 2), dc = -0.9: dc + db <= -k: the cut's mirror 0.9.
    EXPECT_NEAR(d.eval(dvec3(0.1, 0, 0)), 0.9, 1e-12);
}

// A blend that divides by k breaks down at k = 0, so the sharp result has to be taken directly.
// The comparison is exact on purpose.
TEST(SdfCombinators, ZeroBlendRadiusIsTheSharpOperation)
{
    SDF_Sphere a(point(0, 0, 0), 1), b(point(1.5, 0, 0), 1);
    // The pairs can share the same two children because a radius of 0 adds nothing to their
    // domains.
    SDF_union_rounded su(a, b, 0.0f);
    SDF_union plain(a, b);
    SDF_intersection_rounded si(a, b, 0.0f);
    SDF_intersection ip(a, b);
    SDF_difference_rounded sd(a, b, 0.0f);
    SDF_difference dp(a, b);
    // At x = 0.75 both spheres give -0.25, the tie in which a blend weight would become 0 / 0. At
    // the last point the first sphere is beyond its domain and answers 1.0.
    for (dvec3 p : {dvec3(0.75, 0, 0), dvec3(0.2, 0.3, 0), dvec3(1.9, 0.1, 0.2)}) {
        EXPECT_EQ(su.eval(p), plain.eval(p));
        EXPECT_EQ(si.eval(p), ip.eval(p));
        EXPECT_EQ(sd.eval(p), dp.eval(p));
    }
}

TEST(SdfCombinators, LocalBump)
{
    SDF_Box box(point(0, 0, 0), point(10, 10, 10));
    const float h = 0.4f, r = 2.0f;
    SDF_LocalAdd bump(box, point(0, 0, 5), r, h);
    const double base = box.eval(dvec3(0, 0, 5));
    // The height is added to the distance, so a positive h pushes the surface inwards and a
    // negative one makes it swell. The centre gets 0.993 of h, here about 0.397, not the whole
    // height.
    EXPECT_NEAR(bump.eval(dvec3(0, 0, 5)) - base, 0.993 * h, 0.001 * h);
    // The bump is down to half its height at r / sqrt(2), about 1.41 for r = 2.
    const dvec3 q(r / std::sqrt(2.0), 0, 5);
    EXPECT_NEAR(bump.eval(q) - box.eval(q), h / 2, 1e-9);
    // The bump grew the child's domain to hold it (5 + 2.1 above the centre).
    EXPECT_NEAR(box.getDomain().origin[2] + box.getDomain().size[2], 7.1, 1e-6);

    SDF_Sphere s(point(0, 0, 0), 1);
    // With zero height the node must return the child's value exactly.
    SDF_LocalAdd flat(s, point(0.5, 0, 0), 1.0f, 0.0f);
    EXPECT_EQ(flat.eval(dvec3(0.3, 0.2, 0.1)), s.eval(dvec3(0.3, 0.2, 0.1)));
}

// ===================================================================== bounds and many points

namespace {

// One node of every class (and combinations of them) over small meshes and
// paths, each with its name.
struct NodeTable {
    std::unique_ptr<Mesh> cube{cubeMesh()};
    // Members are initialised in the order they are declared, so the cube must come before the
    // tree that reads its vertices.
    KDtree cubeTree{cube->vertices};
    std::unique_ptr<Mesh> patch{flatPatch(16, 0.25f)};
    std::unique_ptr<KDtree> patchTree;
    // Declared after the meshes and trees, so it is destroyed before them and the nodes go while
    // the data they point to still exists.
    SDFGarbageCollector gc;
    // These pointers do not own anything; the collector deletes the nodes.
    std::vector<std::pair<std::string, SDF_Base*>> nodes;

    NodeTable();
    // Registers the node and returns it, so that a new node can be nested inside the construction
    // of another.
    SDF_Base* keep(SDF_Base* n)
    {
        gc.append(n);
        return n;
    }
    // Returns null for an unknown name, and the constructor dereferences the result at once. A
    // node must therefore be pushed under exactly this name before another one asks for it.
    SDF_Base* named(const std::string& name) const
    {
        for (const auto& [n, node] : nodes)
            if (n == name) return node;
        return nullptr;
    }
};

NodeTable::NodeTable()
{
    // The normals come first, then the tree and the nodes. This is why patchTree is a pointer
    // filled in here and not a member built with the others.
    patch->need_normals();
    patchTree = std::make_unique<KDtree>(patch->vertices);

    std::vector<point> arc, tangents, normals;
    // A helix of radius 2 over t = 0 to 2, rising by 0.3 t. The tangent is the derivative (-2 sin
    // t, 2 cos t, 0.3) divided by 2, then normalised.
    for (int i = 0; i <= 40; ++i) {
        const float t = 0.05f * i;
        arc.push_back(point(2 * std::cos(t), 2 * std::sin(t), 0.3f * t));
        point tg(-std::sin(t), std::cos(t), 0.15f);
        meshkernel::normalize(tg);
        tangents.push_back(tg);
        // The tangent keeps a horizontal part and so is not parallel to z, which keeps this cross
        // product from vanishing.
        normals.push_back(meshkernel::normalized(meshkernel::cross(tg, point(0, 0, 1))));
    }
    std::vector<meshkernel::Vec2f> scales;
    // The first scale grows along the path from 1.0 to 1.8 while the second stays 1.
    for (int i = 0; i <= 40; ++i) scales.push_back(meshkernel::Vec2f(1.0f + 0.02f * i, 1.0f));
    std::vector<point> corner = {point(0, 0, 0), point(1, 0, 0), point(1, 1, 0), point(1, 1, 1)};

    nodes.push_back({"sphere", keep(new SDF_Sphere(point(0.2f, 0, 0), 1.2f))});
    nodes.push_back({"unit sphere", keep(new SDF_Sphere_Unit())});
    nodes.push_back({"box", keep(new SDF_Box(point(0, 0, 0), point(2, 1, 3)))});
    nodes.push_back({"oriented box", keep(new SDF_Box_Oriented(point(0, 0, 0), point(2, 1, 3),
                                                               xform::rotation(0.5, 1.0, 1.0, 0.0)))});
    nodes.push_back({"rounded box", keep(new SDF_Box_rounded(point(0, 0, 0), point(2, 1, 3), 0.3f))});
    // The matrix stretches x and shrinks z, so this node also covers a placement that does not
    // preserve distances.
    nodes.push_back({"rounded oriented box",
                     keep(new SDF_Box_rounded_Oriented(point(0, 0, 0), point(2, 1, 3), 0.3f,
                                                       xform::scaling(1.5, 1.0, 0.7) * xform::rotation(0.3, 0, 0, 1)))});
    nodes.push_back({"capsule", keep(new SDF_Capsule(point(-1, 0, 0), point(1, 1, 0), 0.5f))});
    nodes.push_back({"cylinder", keep(new SDF_Cylinder(point(-1, 0, 0), point(1, 1, 0), 0.5f))});
    nodes.push_back({"rounded cylinder", keep(new SDF_Cylinder_Rounded(point(-1, 0, 0), point(1, 1, 0), 0.6f, 0.2f))});
    nodes.push_back({"cone", keep(new SDF_Cone(point(0, 0, -1), point(0, 0, 1), 1.0f, 0.3f))});
    nodes.push_back({"tube", keep(new SDF_Tube(arc, 0.3f))});
    nodes.push_back({"tube with corners", keep(new SDF_Tube(corner, 0.2f))});
    nodes.push_back({"hollow tube", keep(new SDF_TubeSolid(arc, 0.4f, 0.2f))});
    nodes.push_back({"offset", keep(new SDF_Offset(cube.get(), &cubeTree, 0.3f))});
    nodes.push_back({"surface distance", keep(new SDF_SurfDist(patch.get(), patchTree.get(), 0.1f))});
    nodes.push_back({"offset surface distance", keep(new SDF_OffsetSurfDist(patch.get(), 0.2f))});
    nodes.push_back({"offset shell", keep(new SDF_OffsetCustom(patch.get(), 0.6f, 0.2f))});
    nodes.push_back({"closed distance", keep(new SDF_SurfClosedDist(cube.get(), &cubeTree, 0.4f))});
    nodes.push_back({"sweep", keep(new SDF_Sweep_Rectangle(point(0.4f, 0.2f, 0.1f), 0.05f, arc, tangents, normals))});
    nodes.push_back(
        {"scaled sweep", keep(new SDF_Sweep_Rectangle2(point(0.4f, 0.2f, 0), 0.05f, arc, tangents, normals, scales))});
    SDF_Base* s1 = keep(new SDF_Sphere(point(0, 0, 0), 1));
    SDF_Base* s2 = keep(new SDF_Sphere(point(1.2f, 0.3f, 0), 0.8f));
    auto* ru = static_cast<SDF_union_rounded*>(keep(new SDF_union_rounded(0.7f)));
    // Adding the two spheres grows their domains, and the combinators built on them further down
    // start from those larger boxes.
    ru->addSDF(*s1);
    ru->addSDF(*s2);
    nodes.push_back({"union", keep(new SDF_union(*s1, *s2))});
    nodes.push_back({"smooth union", ru});
    auto* row = static_cast<SDF_union_rounded*>(keep(new SDF_union_rounded(0.6f)));
    // Neighbouring balls are about 0.92 apart with radius 0.4, leaving a gap of some 0.12. That is
    // well below the blend radius 0.6, so neighbours blend along the whole row.
    for (int i = 0; i < 6; ++i) row->addSDF(*keep(new SDF_Sphere(point(0.9f * float(i), 0.2f * float(i % 2), 0), 0.4f)));
    nodes.push_back({"smooth union of a row", row});
    nodes.push_back({"intersection", keep(new SDF_intersection(*s1, *s2))});
    nodes.push_back({"smooth intersection", keep(new SDF_intersection_rounded(*s1, *s2, 0.5f))});
    nodes.push_back({"difference", keep(new SDF_difference(*s1, *s2))});
    nodes.push_back({"smooth difference", keep(new SDF_difference_rounded(*s1, *s2, 0.5f))});
    nodes.push_back({"transform", keep(new SDF_transform(*s2, xform::translation(0.5, -0.2, 0.1) *
                                                                   xform::rotation(0.4, 0, 1, 0) * xform::scaling(1.3)))});
    nodes.push_back({"round", keep(new SDF_Round(*named("box"), 0.25f))});
    // The bump grows the domain of its child, so it gets a box of its own instead of the one
    // already listed in the table.
    SDF_Base* bumped = keep(new SDF_Box(point(0, 0, 0), point(2, 2, 2)));
    nodes.push_back({"local bump", keep(new SDF_LocalAdd(*bumped, point(0, 0, 1), 0.8f, -0.5f))});
    // Trees like the appliances': shells of balls joined with tubes and cut by
    // mesh distances, where evalMany leaves children out point by point.
    SDF_Base* shell = named("offset shell");
    SDF_Base* closed = named("closed distance");
    auto* joined = static_cast<SDF_union_rounded*>(keep(new SDF_union_rounded(0.5f)));
    // A new shell instead of the named one, since joining grows the child's domain and the named
    // shell is used again below.
    joined->addSDF(*keep(new SDF_OffsetCustom(patch.get(), 0.6f, 0.2f)));
    joined->addSDF(*keep(new SDF_Capsule(point(0.5f, 0.5f, 0.2f), point(3, 3, 1.5f), 0.3f)));
    joined->addSDF(*keep(new SDF_Tube(arc, 0.3f)));
    // Far away from the other children, so that many boxes can do without it or without the rest.
    joined->addSDF(*keep(new SDF_Sphere(point(9, 9, 9), 0.5f)));
    nodes.push_back({"shell joined with tubes", joined});
    nodes.push_back({"shell minus closed distance", keep(new SDF_difference(*joined, *closed))});
    nodes.push_back({"shell minus surface distance", keep(new SDF_difference(*shell, *named("surface distance")))});
    nodes.push_back({"smooth shell minus closed distance", keep(new SDF_difference_rounded(*shell, *closed, 0.3f))});
    nodes.push_back({"union of shell and sweeps", keep(new SDF_union(std::vector<const SDF_Base*>{
                                                      shell, named("sweep"), named("scaled sweep"), closed}))});
    nodes.push_back({"round of a difference", keep(new SDF_Round(*named("shell minus closed distance"), 0.2f))});
    // A node under two parents, as the framework builders join their shells.
    SDF_Base* shellCut = named("shell minus surface distance");
    auto* alone = static_cast<SDF_union_rounded*>(keep(new SDF_union_rounded(0.5f)));
    alone->addSDF(*shellCut);
    auto* both = static_cast<SDF_union*>(keep(new SDF_union()));
    // The cut shell is reached twice: through this difference and its smooth union, and directly
    // as the second child of the outer union.
    both->addSDF(*keep(new SDF_difference(*alone, *named("tube"))));
    both->addSDF(*shellCut);
    nodes.push_back({"node under two parents", both});
}

// Boxes of several sizes around and across a domain.
void randomBox(const SDF_Rect3& d, std::mt19937& rng, dvec3& lo, dvec3& hi)
{
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    // The product of two draws favours small boxes while still allowing sizes up to 1.52. The 0.02
    // keeps a box from shrinking to a point.
    const double size = 0.02 + 1.5 * u01(rng) * u01(rng);
    for (int a = 0; a < 3; ++a) {
        // Box positions reach about 0.5 past the domain on either side, so some boxes straddle its
        // border, where values jump to the fixed outside answer.
        lo[a] = d.origin[a] - 0.5 + (d.size[a] + 1.0) * u01(rng) - size / 2;
        hi[a] = lo[a] + size * (0.5 + u01(rng));
    }
}

}  // namespace

// evalBounds must hold every value of eval inside the box: the mesher skips
// blocks on its word.
TEST(SdfBounds, HoldEveryValueInsideTheBox)
{
    NodeTable table;

    // A fixed seed makes a failure repeatable. The nodes draw from one generator in turn, so
    // adding a node to the table changes the boxes of those after it.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    for (const auto& [name, node] : table.nodes) {
        const SDF_Rect3 d = node->getDomain();
        int violations = 0;
        for (int b = 0; b < 150; ++b) {
            dvec3 lo, hi;
            randomBox(d, rng, lo, hi);
            const SDF_Range r = node->evalBounds(lo, hi);
            for (int s = 0; s < 40; ++s) {
                const dvec3 p(lo[0] + (hi[0] - lo[0]) * u01(rng), lo[1] + (hi[1] - lo[1]) * u01(rng),
                              lo[2] + (hi[2] - lo[2]) * u01(rng));
                const double v = node->eval(p);
                // The slack covers rounding. Violations are counted and reported once per node,
                // not for each of its 6000 samples.
                if (v < r.lo - 1e-5 || v > r.hi + 1e-5) ++violations;
            }
        }
        EXPECT_EQ(violations, 0) << name;
    }
}

// evalMany leaves children out and starts searches from the previous point's
// answer: its values must still be eval's, bit for bit, on grids of nodes (the
// mesher's order, more points than one chunk) and on scattered points.
TEST(SdfEvalMany, GivesEvalsValuesBitForBit)
{
    NodeTable table;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    for (const auto& [name, node] : table.nodes) {
        const SDF_Rect3 d = node->getDomain();
        int differ = 0;
        for (int b = 0; b < 60; ++b) {
            dvec3 lo, hi;
            randomBox(d, rng, lo, hi);
            std::vector<dvec3> pts;
            // g counts intervals, so there are g + 1 nodes along an axis: 5 cubed is 125, 8 cubed
            // is 512.
            const int g = b % 2 ? 4 : 7;  // 125 or 512 nodes
            if (b % 3 == 2) {
                for (int s = 0; s < 90; ++s)
                    pts.push_back(dvec3(lo[0] + (hi[0] - lo[0]) * u01(rng), lo[1] + (hi[1] - lo[1]) * u01(rng),
                                        lo[2] + (hi[2] - lo[2]) * u01(rng)));
            } else {
                for (int i = 0; i <= g; ++i)
                    for (int j = 0; j <= g; ++j)
                        for (int k = 0; k <= g; ++k)
                            pts.push_back(lo + dvec3((hi[0] - lo[0]) * i / g, (hi[1] - lo[1]) * j / g,
                                                     (hi[2] - lo[2]) * k / g));
            }
            std::vector<double> many(pts.size());
            // The remainders by 2, 3 and 4 together repeat after 12 boxes, so both grid sizes and
            // the scattered points occur with and without shared values.
            if (b % 4 < 2) {  // with values shared between parents, and without
                // It has to be a named local: a temporary would be gone before evalMany runs.
                const SDF_SharedValues shared;
                node->evalMany(lo, hi, pts.data(), pts.size(), many.data());
            } else {
                node->evalMany(lo, hi, pts.data(), pts.size(), many.data());
            }
            for (size_t i = 0; i < pts.size(); ++i) {
                const double one = node->eval(pts[i]);
                // Comparing bytes also tells 0.0 from -0.0, which == would treat as equal.
                if (std::memcmp(&one, &many[i], sizeof one) != 0) ++differ;
            }
        }
        EXPECT_EQ(differ, 0) << name;
    }
}

// Under an open SDF_SharedValues a node under two parents evaluates each point
// once; without one it is asked again by its second parent.
TEST(SdfEvalMany, NodeUnderTwoParentsEvaluatesEachPointOnce)
{
    // Forwards everything to its child, bounds included, so that parents prune it just as they
    // would the child. The counter grows in evalMany and not in eval.
    struct Counting : SDF_Base {
        explicit Counting(const SDF_Base& c) : child(c) { setDomainAs(c.getDomain()); }
        double eval(const dvec3& p) const override { return child.eval(p); }
        SDF_Range evalBounds(const dvec3& lo, const dvec3& hi) const override { return child.evalBounds(lo, hi); }
        void evalMany(const dvec3& lo, const dvec3& hi, const dvec3* p, size_t n, double* out) const override
        {
            points += n;
            child.evalMany(lo, hi, p, n, out);
        }
        const SDF_Base& child;
        // Mutable because evalMany is const.
        mutable size_t points = 0;
    };
    // The shared node is a combinator (a shell cut by a ball), as the builders
    // share theirs; the grid (729 nodes) spans several of the parents' chunks.
    SDF_Sphere sphere(point(0, 0, 0), 1.0f), ball(point(0.6f, 0, 0), 0.5f), other(point(1.5f, 0, 0), 1.0f);
    Counting counted(sphere);
    SDF_difference shared(counted, ball);
    SDF_union inner(shared, other);
    // The shared node is a direct child of outer and also a child of inner, so one call on outer
    // can ask for it along two routes.
    SDF_union outer(inner, shared);
    std::vector<dvec3> grid;
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j)
            for (int k = 0; k <= 8; ++k) grid.push_back(dvec3(-1 + 0.25 * i, -1 + 0.25 * j, -1 + 0.25 * k));
    std::vector<double> out(grid.size());
    const dvec3 lo(-1, -1, -1), hi(1, 1, 1);
    // The baseline is measured instead of assumed to be 729, because the shared node may itself
    // leave a child out at some points.
    shared.evalMany(lo, hi, grid.data(), grid.size(), out.data());
    const size_t once = counted.points;
    ASSERT_GT(once, 0u);
    counted.points = 0;
    outer.evalMany(lo, hi, grid.data(), grid.size(), out.data());
    // More than once, but not necessarily twice as often, since a parent may skip the shared node
    // where it cannot affect the result.
    EXPECT_GT(counted.points, once);
    counted.points = 0;
    {
        // The scope is closed before the checks, so the eval calls at the end compute their values
        // without it.
        const SDF_SharedValues scope;
        outer.evalMany(lo, hi, grid.data(), grid.size(), out.data());
    }
    EXPECT_EQ(counted.points, once);
    // Checks the output of the run with shared values, so that saving evaluations does not change
    // a result.
    for (size_t i = 0; i < grid.size(); ++i) EXPECT_EQ(out[i], outer.eval(grid[i]));
}
