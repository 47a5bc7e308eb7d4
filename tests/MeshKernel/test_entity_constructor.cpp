// The mesh factory: counts and clamping, the face-adding rule, closed solids
// (closed, edge-manifold, outward, volume against the analytic value), open and
// flat shapes, the regular solids and subdivided spheres, degenerate arguments.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EntityConstructor.h"
#include "TestMeshes.h"
#include "cleaner.h"

using meshkernel::Mesh;
using meshkernel::point;
using testmesh::CapturePrints;

namespace {

using MeshPtr = std::unique_ptr<Mesh>;
using Face = Mesh::Face;
constexpr double kPi = 3.14159265358979323846;

// Mesh coordinates are floats, so the checks copy them into doubles before subtracting and
// multiplying. This keeps rounding in the helpers small next to the tolerances used below.
struct Dvec {
    double x, y, z;
};
Dvec dv(const point& p) { return {p[0], p[1], p[2]}; }
Dvec sub(Dvec a, Dvec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Dvec crossd(Dvec a, Dvec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dotd(Dvec a, Dvec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Unnormalised normal (twice the area) of face f.
Dvec faceNormal(const Mesh& m, const Face& f)
{
    // The casts to size_t assume valid indices: a negative one would wrap to a huge value and read
    // outside the list. Tests that feed odd arguments check the indices with allIndicesValid
    // instead of calling this.
    const Dvec a = dv(m.vertices[size_t(f[0])]);
    return crossd(sub(dv(m.vertices[size_t(f[1])]), a), sub(dv(m.vertices[size_t(f[2])]), a));
}

// Serves as the sample point of a face when its normal is compared with an outward direction,
// since it lies inside the triangle rather than on a shared edge.
Dvec centroid(const Mesh& m, const Face& f)
{
    const Dvec a = dv(m.vertices[size_t(f[0])]), b = dv(m.vertices[size_t(f[1])]), c = dv(m.vertices[size_t(f[2])]);
    return {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
}

// Sums a . ((b - a) x (c - a)) over the faces, which is six times the signed volume of the
// tetrahedron from the origin to each face. The sum is positive when faces run counterclockwise
// seen from outside and negative when they are turned inward. Only on a closed surface does the
// result not depend on where the origin lies.
double signedVolume(const Mesh& m)
{
    double v = 0.0;
    for (const Face& f : m.faces) v += dotd(dv(m.vertices[size_t(f[0])]), faceNormal(m, f));
    return v / 6.0;
}

// Half the length of each unnormalised normal is the area of that triangle, so the winding of a
// face has no effect here.
double area(const Mesh& m)
{
    double a = 0.0;
    for (const Face& f : m.faces) a += std::sqrt(dotd(faceNormal(m, f), faceNormal(m, f))) / 2.0;
    return a;
}

// Directed-edge census: on a closed, consistently oriented, edge-manifold
// surface every directed edge occurs once and its reverse once.
struct EdgeCensus {
    int border = 0;     // directed edges without their reverse
    int repeated = 0;   // directed edges used by more than one face
    int edges = 0;      // undirected edges
};
// Works on vertex indices alone, so two vertices at the same position count as different and a
// seam of doubled points shows up as border. A single triangle (0,1,2) gives border 3, repeated 0
// and edges 3.
EdgeCensus census(const Mesh& m)
{
    // Key is (from, to) in the face's winding order, value is the number of faces running along it
    // that way.
    std::map<std::pair<int, int>, int> directed;
    for (const Face& f : m.faces)
        for (int j = 0; j < 3; ++j) ++directed[{f[j], f[(j + 1) % 3]}];
    EdgeCensus c;
    for (const auto& [e, n] : directed) {
        // Counts the directed edge once however many faces share it, so two neighbours with
        // opposite winding add one here.
        if (n > 1) ++c.repeated;
        if (!directed.count({e.second, e.first})) ++c.border;
        // An edge present both ways is counted at its smaller-index-first entry only. A border
        // edge has a single entry, so it must count whichever way it runs: for the lone triangle
        // (0,1,2), edge (2,0) is caught by the second condition.
        if (e.first < e.second || !directed.count({e.second, e.first})) ++c.edges;
    }
    return c;
}

// The sign is tested before the cast, because a negative index turned into size_t would otherwise
// have to be judged by its wrapped value.
bool allIndicesValid(const Mesh& m)
{
    for (const Face& f : m.faces)
        for (int j = 0; j < 3; ++j)
            if (f[j] < 0 || size_t(f[j]) >= m.vertices.size()) return false;
    return true;
}

// The comparison is written as a negated <= so that a NaN coordinate fails too; with a plain > it
// would slip through.
bool insideUnitCube(const Mesh& m, float tol = 1e-6f)
{
    for (const point& p : m.vertices)
        for (int a = 0; a < 3; ++a)
            if (!(std::fabs(p[a]) <= 1.0f + tol)) return false;
    return true;
}

// Area of the regular s-gon inscribed in the circle of radius r.
double polygonArea(int s, double r) { return 0.5 * s * std::sin(2 * kPi / s) * r * r; }

// Shared by all the tests. Being at namespace scope it can be used in the case lambdas without a
// capture.
EntityConstructor ec;

// ------------------------------------------------------------------ counts

TEST(EntityConstructorCounts, VertexAndFaceCountsWithClamping)
{
    // One row per call. The mesh is built through a function rather than stored, so construction
    // happens inside the loop, under the trace that names the case.
    struct Case {
        const char* name;
        // Hands back an owning raw pointer; the loop puts it straight into a MeshPtr, which frees
        // it.
        std::function<Mesh*()> make;
        size_t nv, nf;
    };
    // The revolution rows capture this by reference, so it has to outlive the loop that calls
    // them.
    const std::vector<point> twoPoints = {{1, 0, 0}, {1, 0, 1}};
    // Expected numbers follow from the grid after clamping. plane(4,3) has 5*4 = 20 vertices and
    // 2*4*3 = 24 faces; plane(-3,5) is built as (1,5), giving 2*6 = 12 and 10. cube(2) has 6*4 + 2
    // = 26 and 12*4 = 48. disc(5,2) has a centre plus two rings of 5, so 11, and 5 + 10 = 15
    // faces. torus(2,9) is raised to 3 by 9, giving 27 and 54. Closed sphere-like shapes satisfy
    // vertices = faces / 2 + 2.
    const std::vector<Case> cases = {
        {"plane(0,0)", [] { return ec.make_plane(0, 0); }, 4, 2},
        {"plane(1,1)", [] { return ec.make_plane(1, 1); }, 4, 2},
        {"plane(-3,5)", [] { return ec.make_plane(-3, 5); }, 12, 10},
        {"plane(4,3)", [] { return ec.make_plane(4, 3); }, 20, 24},
        {"cube(0)", [] { return ec.make_cube(0); }, 8, 12},
        {"cube(1)", [] { return ec.make_cube(1); }, 8, 12},
        {"cube(-2)", [] { return ec.make_cube(-2); }, 8, 12},
        {"cube(2)", [] { return ec.make_cube(2); }, 26, 48},
        {"cube(20)", [] { return ec.make_cube(20); }, 2402, 4800},
        {"disc(3,1)", [] { return ec.make_disc(3, 1); }, 4, 3},
        {"disc(5,2)", [] { return ec.make_disc(5, 2); }, 11, 15},
        {"disc(6,-1)", [] { return ec.make_disc(6, -1); }, 7, 6},
        {"disc(0,0)", [] { return ec.make_disc(0, 0); }, 4, 3},
        {"roundedbox n=1", [] { return ec.make_roundedbox(point(2, 2, 2), 0.5f, 1); }, 56, 108},
        {"roundedbox n=2", [] { return ec.make_roundedbox(point(2, 2, 2), 0.5f, 2); }, 152, 300},
        {"roundedbox n=3", [] { return ec.make_roundedbox(point(2, 2, 2), 0.5f, 3); }, 296, 588},
        {"roundedbox n=0", [] { return ec.make_roundedbox(point(2, 2, 2), 0.5f, 0); }, 56, 108},
        {"bbox", [] { return ec.make_bbox(meshkernel::box(point(0, 0, 0), point(1, 2, 3))); }, 8, 12},
        {"cyl(0,0)", [] { return ec.make_cyl(0, 0, 1); }, 6, 6},
        {"cyl(5,2)", [] { return ec.make_cyl(5, 2, 1); }, 15, 20},
        {"cylelliptic(5,2)", [] { return ec.make_cylelliptic(5, 2, 1, 2, 3, 4); }, 15, 20},
        {"cone(5,2)", [] { return ec.make_cone(5, 2, 1); }, 11, 15},
        {"cone(1,0)", [] { return ec.make_cone(1, 0, 1); }, 4, 3},
        {"ccyl(3,1)", [] { return ec.make_ccyl(3, 1, 1); }, 8, 12},
        {"ccyl(0,0)", [] { return ec.make_ccyl(0, 0, 1); }, 8, 12},
        {"ccyl(4,1)", [] { return ec.make_ccyl(4, 1, 1); }, 10, 16},
        {"ccyl(5,2)", [] { return ec.make_ccyl(5, 2, 1); }, 27, 50},
        {"ccylelliptic(5,2)", [] { return ec.make_ccylelliptic(5, 2, 1, 1, 1, 1); }, 27, 50},
        {"ccone(3,1)", [] { return ec.make_ccone(3, 1, 1); }, 5, 6},
        {"ccone(8,3)", [] { return ec.make_ccone(8, 3, 1); }, 42, 80},
        {"torus(3,3)", [] { return ec.make_torus(3, 3, 0.3f); }, 9, 18},
        {"torus(2,9)", [] { return ec.make_torus(2, 9, 0.3f); }, 27, 54},
        {"klein(8,6)", [] { return ec.make_klein(8, 6); }, 48, 96},
        {"helix(10,6)", [] { return ec.make_helix(10, 6, 2, 0.2f); }, 66, 120},
        {"sphere_polar(0,0)", [] { return ec.make_sphere_polar(0, 0); }, 8, 12},
        {"sphere_polar(8,6)", [] { return ec.make_sphere_polar(8, 6); }, 42, 80},
        {"partial_sphere(8,6)", [] { return ec.make_partial_sphere_polar(8, 6, 2.0f); }, 41, 72},
        {"revolution(30, 2 points)", [&] { return ec.make_solid_of_revolution(30, twoPoints); }, 60, 60},
        {"revolution(1, 2 points)", [&] { return ec.make_solid_of_revolution(1, twoPoints); }, 6, 6},
        {"revolution(2, 2 points)", [&] { return ec.make_solid_of_revolution(2, twoPoints); }, 6, 6},
        {"platonic(4)", [] { return ec.make_platonic(4); }, 4, 4},
        {"platonic(6)", [] { return ec.make_platonic(6); }, 14, 24},
        {"platonic(8)", [] { return ec.make_platonic(8); }, 6, 8},
        {"platonic(12)", [] { return ec.make_platonic(12); }, 32, 60},
        {"platonic(20)", [] { return ec.make_platonic(20); }, 12, 20},
        {"sphere_subdiv(20,0)", [] { return ec.make_sphere_subdiv(20, 0); }, 12, 20},
        {"sphere_subdiv(20,-3)", [] { return ec.make_sphere_subdiv(20, -3); }, 12, 20},
        {"sphere_subdiv(6,2)", [] { return ec.make_sphere_subdiv(6, 2); }, 194, 384},
        {"sphere_subdiv(4,3)", [] { return ec.make_sphere_subdiv(4, 3); }, 130, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshPtr m(c.make());
        // An ASSERT leaves the whole test, which is needed here since the next lines dereference
        // the pointer.
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->vertices.size(), c.nv);
        EXPECT_EQ(m->faces.size(), c.nf);
        EXPECT_TRUE(allIndicesValid(*m));
    }
}

// ------------------------------------------------------------------ face rule

TEST(EntityConstructorAddFace, AppendsOnlyFacesOnThreeDistinctExistingVertices)
{
    // Four vertices, so 0 to 3 are the valid indices and 4 is the first one past the end.
    MeshPtr m(testmesh::make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {}));
    // Covers each way two of the three indices can coincide, then an index equal to the vertex
    // count, a negative one, and the int extremes, where a check that does arithmetic on the index
    // could overflow.
    const std::vector<std::vector<int>> rejected = {{0, 0, 1}, {0, 1, 1}, {2, 1, 2}, {0, 1, 4},
                                                    {-1, 1, 2}, {0, INT_MAX, 1}, {INT_MIN, 1, 2}};
    for (const auto& f : rejected) ec.addFace(m.get(), f[0], f[1], f[2]);
    EXPECT_TRUE(m->faces.empty());
    // Accepted faces are appended in call order, with their corners neither rotated nor sorted;
    // the second one keeps 3 as its first index.
    ec.addFace(m.get(), 0, 1, 3);
    ec.addFace(m.get(), 3, 2, 0);
    ASSERT_EQ(m->faces.size(), 2u);
    EXPECT_EQ(m->faces[0], Face(0, 1, 3));
    EXPECT_EQ(m->faces[1], Face(3, 2, 0));
    ec.addFace(nullptr, 0, 1, 2);  // no mesh: nothing to do, no crash
}

TEST(EntityConstructorAddFace, FansAddCentroidAndTrianglesOrSkipBadCorners)
{
    // The first four points form a 2 by 2 square. The fifth is a peak above its top edge, used
    // only by the pentagon.
    MeshPtr m(testmesh::make({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 3, 0}}, {}));
    // The centroid becomes a new vertex at the end of the list, here index 5 at (1,1,0).
    ec.addQuadFan(m.get(), 0, 1, 2, 3);
    ASSERT_EQ(m->vertices.size(), 6u);
    EXPECT_EQ(m->vertices[5], point(1, 1, 0));
    // Each triangle starts at the centroid and takes two neighbouring corners in the given order.
    // The last one wraps from corner 3 back to corner 0, so the fan inherits the winding of the
    // quad.
    const std::vector<Face> quad = {{5, 0, 1}, {5, 1, 2}, {5, 2, 3}, {5, 3, 0}};
    EXPECT_EQ(m->faces, quad);

    // The corners go round as 0, 1, 2, 4, 3, with the peak between the two top corners. Their mean
    // is x = (0+2+2+1+0)/5 = 1 and y = (0+0+2+3+2)/5 = 1.4.
    ec.addPentagonFan(m.get(), 0, 1, 2, 4, 3);
    ASSERT_EQ(m->vertices.size(), 7u);
    EXPECT_NEAR(m->vertices[6][0], 1.0f, 1e-6f);
    EXPECT_NEAR(m->vertices[6][1], 1.4f, 1e-6f);
    // Four quad triangles plus five from the pentagon. The new ones occupy 4 to 8, and the last
    // closes from vertex 3 to vertex 0.
    ASSERT_EQ(m->faces.size(), 9u);
    EXPECT_EQ(m->faces[4], Face(6, 0, 1));
    EXPECT_EQ(m->faces[8], Face(6, 3, 0));

    // A corner that is not a vertex: nothing is added (no centroid read from
    // outside the list).
    ec.addQuadFan(m.get(), 0, 1, 2, 70);
    // Here the bad corner comes first and is negative, while the quad above has one past the end
    // in last place, so the check has to cover both bounds and both positions.
    ec.addPentagonFan(m.get(), -1, 1, 2, 3, 4);
    EXPECT_EQ(m->vertices.size(), 7u);
    EXPECT_EQ(m->faces.size(), 9u);
}

// ------------------------------------------------------------------ closed solids

struct ClosedCase {
    const char* name;
    std::function<Mesh*()> make;
    double volume;     // analytic volume
    double relTol;     // relative tolerance on the volume
    bool unitShape;    // built inside [-1, 1]^3
};

// Runs every closed shape through the same chain: edge census, Euler characteristic, sign and size
// of the volume, extent, and the library's manifold test. The volume is only meaningful once the
// census has shown that the surface is closed.
TEST(EntityConstructorClosed, ClosedManifoldOutwardWithTheAnalyticVolume)
{
    const double roundedSizes[3] = {2, 3, 4};
    // Volume of a box with rounded edges, split into the inner box, six face slabs, twelve quarter
    // cylinders (four per axis make one full cylinder) and eight ball octants. For r = 0.5 the
    // inner box is 1 by 2 by 3: 6 + 11 + 4.712 + 0.524 = about 22.236.
    auto roundedVolume = [&](double r) {
        const double a = roundedSizes[0] - 2 * r, b = roundedSizes[1] - 2 * r, c = roundedSizes[2] - 2 * r;
        return a * b * c + 2 * r * (a * b + b * c + c * a) + kPi * r * r * (a + b + c) + 4.0 / 3.0 * kPi * r * r * r;
    };
    // A volume of 0 marks a shape too coarse to compare with a smooth formula; its volume is then
    // checked for sign only. Prisms and cones use the exact polygon area, so their tolerance is
    // tight: ccyl(4,1) is a square of area 2 times height 2, so 4. Faceted spheres and tori fall
    // short of the smooth volume and need a looser one.
    const std::vector<ClosedCase> cases = {
        {"cube(1)", [] { return ec.make_cube(1); }, 8.0, 1e-6, true},
        {"cube(2)", [] { return ec.make_cube(2); }, 8.0, 1e-6, true},
        {"cube(7)", [] { return ec.make_cube(7); }, 8.0, 1e-5, true},
        {"bbox", [] { return ec.make_bbox(meshkernel::box(point(0, 0, 0), point(1, 2, 3))); }, 6.0, 1e-6, false},
        {"roundedbox n=1", [] { return ec.make_roundedbox(point(2, 2, 2), 0.5f, 1); }, 0, 0, true},
        {"roundedbox n=12",
         [] { return ec.make_roundedbox(point(2, 3, 4), 0.5f, 12); }, roundedVolume(0.5), 2e-3, false},
        {"roundedbox radius 0", [] { return ec.make_roundedbox(point(2, 3, 4), 0.0f, 2); }, 24.0, 1e-6, false},
        {"ccyl(4,1)", [] { return ec.make_ccyl(4, 1, 1); }, 4.0, 1e-6, true},
        {"ccyl(20,20)", [] { return ec.make_ccyl(20, 20, 0.5f); }, 2 * polygonArea(20, 0.5), 1e-5, true},
        {"ccyl(7,1)", [] { return ec.make_ccyl(7, 1, 1); }, 2 * polygonArea(7, 1), 1e-5, true},
        {"ccylelliptic(96,8)",
         [] { return ec.make_ccylelliptic(96, 8, 1.0f, 0.5f, 0.5f, 1.0f); },
         // area(z) = pi rx ry with rx, ry linear in z: integral over [-1, 1]
         kPi * (2 * (0.75 * 0.75) + 2.0 / 3.0 * (-0.25) * 0.25), 2e-3, true},
        {"ccone(8,3)", [] { return ec.make_ccone(8, 3, 1); }, 2 * polygonArea(8, 1) / 3, 1e-5, true},
        {"ccone(30,1)", [] { return ec.make_ccone(30, 1, 0.8f); }, 2 * polygonArea(30, 0.8) / 3, 1e-5, true},
        {"sphere_polar(0,0)", [] { return ec.make_sphere_polar(0, 0); }, 0, 0, true},
        {"sphere_polar(96,48)", [] { return ec.make_sphere_polar(96, 48); }, 4 * kPi / 3, 2e-3, true},
        {"torus(3,3)", [] { return ec.make_torus(3, 3, 0.3f); }, 0, 0, false},
        {"torus(96,48)", [] { return ec.make_torus(96, 48, 0.25f); }, 2 * kPi * kPi * 0.25 * 0.25, 5e-3, false},
        {"platonic(4)", [] { return ec.make_platonic(4); }, 0.5132, 2e-4, true},
        {"platonic(6)", [] { return ec.make_platonic(6); }, 1.5396, 2e-4, true},
        {"platonic(8)", [] { return ec.make_platonic(8); }, 4.0 / 3.0, 2e-4, true},
        {"platonic(12)", [] { return ec.make_platonic(12); }, 2.7852, 2e-4, true},
        {"platonic(20)", [] { return ec.make_platonic(20); }, 2.5362, 2e-4, true},
        {"sphere_subdiv(20,4)", [] { return ec.make_sphere_subdiv(20, 4); }, 4 * kPi / 3, 4e-3, true},
        {"sphere_subdiv(12,2)", [] { return ec.make_sphere_subdiv(12, 2); }, 4 * kPi / 3, 3e-2, true},
        {"sphere_subdiv(4,3)", [] { return ec.make_sphere_subdiv(4, 3); }, 4 * kPi / 3, 6e-2, true},
    };
    for (const ClosedCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeshPtr m(c.make());
        ASSERT_NE(m, nullptr);
        ASSERT_FALSE(m->faces.empty());
        // Border and repeated both being zero means that each edge is shared by exactly two faces
        // running in opposite directions.
        const EdgeCensus e = census(*m);
        EXPECT_EQ(e.border, 0) << "open edges";
        EXPECT_EQ(e.repeated, 0) << "edges used twice in one direction";
        // Euler characteristic: 2 for the sphere-like shapes, 0 for the torus.
        const long chi = long(m->vertices.size()) - long(e.edges) + long(m->faces.size());
        // rfind with position 0 is a starts-with test on the case name, so any new torus row has
        // to begin with "torus". The one-segment cube gives 8 - 18 + 12 = 2, and torus(3,3) gives
        // 9 - 27 + 18 = 0.
        EXPECT_EQ(chi, std::string(c.name).rfind("torus", 0) == 0 ? 0 : 2);
        const double vol = signedVolume(*m);
        // The census accepts a surface whose faces are all flipped, because the orientation is
        // still consistent. The sign of the volume tells the two apart.
        EXPECT_GT(vol, 0.0) << "faces look inward";
        if (c.volume > 0) {
            EXPECT_NEAR(vol, c.volume, c.volume * c.relTol);
        }
        if (c.unitShape) {
            EXPECT_TRUE(insideUnitCube(*m));
        }
        EXPECT_TRUE(meshkernel::isManifold(m.get()));
    }
}

// Stricter than a positive total volume, which sums over the mesh and says nothing about a single
// face. The comparison with zero is strict, so a face without area fails as well.
TEST(EntityConstructorClosed, ConvexSolidsHaveNoInwardFace)
{
    // On a convex solid around the origin every face looks away from it.
    const std::vector<std::pair<const char*, std::function<Mesh*()>>> cases = {
        {"cube(3)", [] { return ec.make_cube(3); }},
        {"ccyl(9,3)", [] { return ec.make_ccyl(9, 3, 0.7f); }},
        {"ccone(9,3)", [] { return ec.make_ccone(9, 3, 0.7f); }},
        {"sphere_polar(9,7)", [] { return ec.make_sphere_polar(9, 7); }},
        {"roundedbox", [] { return ec.make_roundedbox(point(1, 2, 3), 0.3f, 3); }},
        {"platonic(4)", [] { return ec.make_platonic(4); }},
        {"platonic(6)", [] { return ec.make_platonic(6); }},
        {"platonic(12)", [] { return ec.make_platonic(12); }},
        {"platonic(20)", [] { return ec.make_platonic(20); }},
        {"sphere_subdiv(8,2)", [] { return ec.make_sphere_subdiv(8, 2); }},
    };
    // Each shape must contain the origin in its interior, because the face centroid itself is used
    // as the outward direction.
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        MeshPtr m(make());
        for (size_t f = 0; f < m->faces.size(); ++f)
            ASSERT_GT(dotd(faceNormal(*m, m->faces[f]), centroid(*m, m->faces[f])), 0.0) << "face " << f;
    }
}

TEST(EntityConstructorClosed, ClosedCylinderSharesCapRimsWithTheWall)
{
    // No position repeats: the caps' outer rings are the wall's end rings.
    MeshPtr m(ec.make_ccyl(6, 3, 1));
    // Keys are exact float triples, with no tolerance. Fewer keys than vertices would mean that a
    // rim point was stored once for the wall and again for a cap.
    std::map<std::tuple<float, float, float>, int> seen;
    for (const point& p : m->vertices) ++seen[{p[0], p[1], p[2]}];
    EXPECT_EQ(seen.size(), m->vertices.size());
    // Pins the vertex order: the bottom cap's centre comes first and the top cap's centre last,
    // with the rings between them.
    EXPECT_EQ(m->vertices.front(), point(0, 0, -1));
    EXPECT_EQ(m->vertices.back(), point(0, 0, 1));
}

// ------------------------------------------------------------------ box shapes

TEST(EntityConstructorBoxes, CubeLayoutAndDiagonals)
{
    // The 26 vertices fall into the bottom side, 0 to 8, the ring of 8 around the middle, 9 to 16,
    // and the top side, 17 to 25.
    MeshPtr m(ec.make_cube(2));
    EXPECT_EQ(m->vertices[9], point(-1, -1, 0));  // first point of the middle ring
    EXPECT_EQ(m->vertices[0], point(1, 1, -1));   // bottom side, row by row from (1, 1)
    EXPECT_EQ(m->vertices[17], point(-1, -1, 1)); // first point of the top side
    // No position repeats.
    std::map<std::tuple<float, float, float>, int> seen;
    for (const point& p : m->vertices) ++seen[{p[0], p[1], p[2]}];
    EXPECT_EQ(seen.size(), m->vertices.size());
    // Squares on z = +-1 are cut along the diagonal from their corner of smaller
    // x and y: each face on those sides has its two non-right-angle corners on it.
    for (const Face& f : m->faces) {
        // Copies, so the edge differences below can be formed without going back to the vertex
        // list.
        const point a = m->vertices[size_t(f[0])], b = m->vertices[size_t(f[1])], c = m->vertices[size_t(f[2])];
        // Keeps only faces lying flat in the bottom or top side and skips the walls. Exact
        // comparison works because those coordinates are exactly -1 or 1.
        if (!(a[2] == b[2] && b[2] == c[2] && std::fabs(a[2]) == 1.0f)) continue;
        int diagonalEdges = 0;
        const point pts[3] = {a, b, c};
        for (int j = 0; j < 3; ++j) {
            const point d = pts[(j + 1) % 3] - pts[j];
            // Legs run parallel to an axis, so only the diagonal changes both x and y. The product
            // of the two changes has the same sign in either direction of travel: (-1,-1) to (0,0)
            // and back both give 1, whereas the other diagonal of the square gives -1.
            if (d[0] != 0 && d[1] != 0) {
                ++diagonalEdges;
                EXPECT_GT(d[0] * d[1], 0.0f) << "diagonal runs from the corner of smaller x and y";
            }
        }
        // A square cut in two gives right triangles with two legs and one diagonal each.
        EXPECT_EQ(diagonalEdges, 1);
    }
}

TEST(EntityConstructorBoxes, RoundedBoxCornerExtentAndNormals)
{
    MeshPtr m(ec.make_roundedbox(point(2, 2, 2), 0.5f, 1));
    // The first vertex sits on the corner sphere centred at (-0.5,-0.5,-0.5), in the direction of
    // the cube's diagonal: -0.5 - 0.5/sqrt(3) = -0.788675.
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(m->vertices[0][a], -0.788675f, 1e-6f);
    // The bounds start inverted and far outside the box, so the first vertex replaces all of them.
    point lo(1e9, 1e9, 1e9), hi(-1e9, -1e9, -1e9);
    for (const point& p : m->vertices)
        for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
    // Rounding takes material off the edges and corners only, so the flat sides must still reach
    // exactly -1 and 1.
    EXPECT_EQ(lo, point(-1, -1, -1));
    EXPECT_EQ(hi, point(1, 1, 1));
    // Checked before the loop, which indexes both lists with the same i.
    ASSERT_EQ(m->normals.size(), m->vertices.size());
    for (size_t i = 0; i < m->vertices.size(); ++i) {
        EXPECT_NEAR(meshkernel::len(m->normals[i]), 1.0f, 1e-5f);
        EXPECT_GT(meshkernel::dot(m->normals[i], m->vertices[i]), 0.0f);  // convex, centred: outward
    }

    // A non-cubic box keeps its full size on each axis.
    MeshPtr b(ec.make_roundedbox(point(1, 2, 3), 0.25f, 3));
    // Both bounds are reset, or the extent of the first box would leak into this one.
    lo = point(1e9, 1e9, 1e9), hi = point(-1e9, -1e9, -1e9);
    for (const point& p : b->vertices)
        for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
    for (int a = 0; a < 3; ++a) {
        // Size on axis a is a + 1, so the half extents are 0.5, 1 and 1.5.
        EXPECT_NEAR(lo[a], -0.5f * float(a + 1), 1e-6f);
        EXPECT_NEAR(hi[a], 0.5f * float(a + 1), 1e-6f);
    }
}

TEST(EntityConstructorBoxes, RoundedBoxDegenerateArgumentsStayClosed)
{
    // NaN is false in every ordered comparison, so a clamp has to be written with it in mind; the
    // NaN rows test this for the radius and for a size.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        point size;
        float radius;
        int segments;
        point half;  // expected half extent
    };
    // The last column shows what the arguments become: a bad radius or segment count leaves the
    // box size alone, while a negative or NaN size flattens that axis to 0 and leaves the other
    // two as given.
    const std::vector<Case> cases = {
        {"radius above half the smallest size", point(2, 4, 6), 5.0f, 2, point(1, 2, 3)},
        {"negative radius", point(2, 4, 6), -1.0f, 2, point(1, 2, 3)},
        {"NaN radius", point(2, 4, 6), nan, 2, point(1, 2, 3)},
        {"no segments", point(2, 4, 6), 0.5f, -5, point(1, 2, 3)},
        {"negative size", point(-2, 4, 6), 0.5f, 2, point(0, 2, 3)},
        {"NaN size", point(2, nan, 6), 0.5f, 2, point(1, 0, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshPtr m(ec.make_roundedbox(c.size, c.radius, c.segments));
        ASSERT_NE(m, nullptr);
        // Topology is checked even where the box has collapsed to a sheet, since the census looks
        // at indices and not at positions.
        const EdgeCensus e = census(*m);
        EXPECT_EQ(e.border, 0);
        EXPECT_EQ(e.repeated, 0);
        for (const point& p : m->vertices)
            for (int a = 0; a < 3; ++a) {
                ASSERT_TRUE(std::isfinite(p[a]));
                // Only an upper bound: no vertex may stick out of the expected box. The small
                // allowance absorbs float rounding.
                ASSERT_LE(std::fabs(p[a]), c.half[a] + 1e-5f);
            }
        // A collapsed box has zero volume, so the test asks for not inward rather than for a
        // positive value, with a little room for rounding below zero.
        EXPECT_GE(signedVolume(*m), -1e-9);
    }
}

TEST(EntityConstructorBoxes, BoxOfABoundingBox)
{
    MeshPtr m(ec.make_bbox(meshkernel::box(point(0, 0, 0), point(1, 2, 3))));
    // Vertex 2 is the far corner of the lower rectangle, and vertex 4 starts the upper one above
    // vertex 0.
    EXPECT_EQ(m->vertices[2], point(1, 2, 0));
    EXPECT_EQ(m->vertices[4], point(0, 0, 3));
    EXPECT_NEAR(signedVolume(*m), 6.0, 1e-9);
    // A box with a reversed axis looks inward; a flat one has no volume.
    MeshPtr in(ec.make_bbox(meshkernel::box(point(1, 0, 0), point(0, 2, 3))));
    // Swapping the x limits mirrors the corners while the faces keep their indices, so the volume
    // becomes (-1)*2*3 = -6.
    EXPECT_NEAR(signedVolume(*in), -6.0, 1e-9);
    MeshPtr flat(ec.make_bbox(meshkernel::box(point(0, 0, 1), point(1, 2, 1))));
    // Faces are chosen by index, not by area, so the side walls remain in the list although their
    // height is zero.
    EXPECT_EQ(flat->faces.size(), 12u);
    EXPECT_NEAR(signedVolume(*flat), 0.0, 1e-9);
}

// ------------------------------------------------------------------ flat and open shapes

TEST(EntityConstructorFlat, SquareAndDiscLieInZ0AndLookUp)
{
    struct Case {
        const char* name;
        std::function<Mesh*()> make;
        double area;
        int borderEdges;
    };
    // The plane always spans 2 by 2, so its area stays 4 whatever the grid, and its border has
    // 2*(5+3) = 16 edges for plane(5,3). A disc's area depends on the number of sides and not on
    // the rings, because the inner rings only cut the same triangles into pieces.
    const std::vector<Case> cases = {
        {"plane(1,1)", [] { return ec.make_plane(1, 1); }, 4.0, 4},
        {"plane(5,3)", [] { return ec.make_plane(5, 3); }, 4.0, 16},
        {"disc(3,1)", [] { return ec.make_disc(3, 1); }, polygonArea(3, 1), 3},
        {"disc(12,4)", [] { return ec.make_disc(12, 4); }, polygonArea(12, 1), 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshPtr m(c.make());
        // Exact comparison: the flat shapes have to store a true zero height.
        for (const point& p : m->vertices) EXPECT_EQ(p[2], 0.0f);
        EXPECT_TRUE(insideUnitCube(*m));
        for (const Face& f : m->faces) EXPECT_GT(faceNormal(*m, f).z, 0.0);
        EXPECT_NEAR(area(*m), c.area, 1e-5);
        const EdgeCensus e = census(*m);
        EXPECT_EQ(e.border, c.borderEdges);
        EXPECT_EQ(e.repeated, 0);
    }
    MeshPtr p(ec.make_plane(0, 0));
    // Both triangles share the diagonal from vertex 0 to vertex 3 and run counterclockwise seen
    // from +z.
    const std::vector<Face> faces = {{0, 1, 3}, {0, 3, 2}};
    EXPECT_EQ(p->faces, faces);
    EXPECT_EQ(p->vertices[1], point(1, -1, 0));
    // Vertex 0 is the centre and each ring follows with 4 points, so ring 2, point 1 has index 1 +
    // 4 + 1 = 6.
    MeshPtr d(ec.make_disc(4, 2));
    EXPECT_EQ(d->vertices[0], point(0, 0, 0));
    EXPECT_NEAR(d->vertices[1][0], 0.5f, 1e-7f);  // ring 1, point 0 on +x
    EXPECT_NEAR(d->vertices[6][1], 1.0f, 1e-6f);  // ring 2, point 1 at 90 degrees
}

TEST(EntityConstructorOpen, OpenSolidsLookAwayFromTheirAxis)
{
    struct Case {
        const char* name;
        std::function<Mesh*()> make;
        double area;       // analytic area of the faceted surface (0: not checked)
        int borderEdges;
    };
    // Length of the cone's side from rim to apex, for radius 0.5 and height 2: sqrt(4.25), about
    // 2.06. The lateral area is then pi * r * slant.
    const double slant = std::sqrt(0.5 * 0.5 + 2.0 * 2.0);
    // The cylinder is measured as 16 flat strips, each a chord of 2 * 0.5 * sin(pi/16) by height
    // 2. Tubes have two open rims, hence 2*16 = 32 and 2*24 = 48 border edges; the cone closes at
    // its apex and has only its base rim of 64.
    const std::vector<Case> cases = {
        {"cyl(16,4)", [] { return ec.make_cyl(16, 4, 0.5f); }, 16 * 2 * 0.5 * std::sin(kPi / 16) * 2, 32},
        {"cylelliptic(16,4)", [] { return ec.make_cylelliptic(16, 4, 0.5f, 0.5f, 1.0f, 1.0f); }, 0, 32},
        {"cone(64,5)", [] { return ec.make_cone(64, 5, 0.5f); }, kPi * 0.5 * slant, 64},
        {"revolution(24)", [] {
             return ec.make_solid_of_revolution(24, {{0.2f, 0, -1}, {0.6f, 0, 0}, {0.4f, 0, 1}});
         }, 0, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshPtr m(c.make());
        const EdgeCensus e = census(*m);
        EXPECT_EQ(e.border, c.borderEdges);
        EXPECT_EQ(e.repeated, 0);
        EXPECT_TRUE(insideUnitCube(*m));
        // The axis is z, so dropping z from the centroid leaves the direction straight out from
        // the axis. The inner c hides the case of the same name until the loop ends.
        for (const Face& f : m->faces) {
            const Dvec c = centroid(*m, f);
            ASSERT_GT(dotd(faceNormal(*m, f), {c.x, c.y, 0.0}), 0.0);
        }
        if (c.area > 0) {
            // The relative tolerance lets the 64-sided cone match the formula for a smooth one.
            EXPECT_NEAR(area(*m), c.area, c.area * 2e-3);
        }
    }
    // With two segments the apex is vertex 0 and the first ring lies halfway down, at half the
    // base radius and height 0.
    MeshPtr cone(ec.make_cone(5, 2, 1));
    EXPECT_EQ(cone->vertices[0], point(0, 0, 1));
    EXPECT_NEAR(cone->vertices[1][0], 0.5f, 1e-7f);
    EXPECT_NEAR(cone->vertices[1][2], 0.0f, 1e-7f);
    // A profile running downward turns the faces toward the axis.
    MeshPtr down(ec.make_solid_of_revolution(8, {{1, 0, 1}, {1, 0, -1}}));
    // The order of the profile points decides the winding, so callers who want outward faces must
    // list them from bottom to top.
    for (const Face& f : down->faces) {
        const Dvec c = centroid(*down, f);
        ASSERT_LT(dotd(faceNormal(*down, f), {c.x, c.y, 0.0}), 0.0);
    }
}

TEST(EntityConstructorOpen, SolidOfRevolutionTurnsTheProfile)
{
    // Fewer than two points span no strip, and the result is a null pointer rather than an empty
    // mesh, so callers have to test for it.
    EXPECT_EQ(ec.make_solid_of_revolution(10, {}), nullptr);
    EXPECT_EQ(ec.make_solid_of_revolution(10, {{1, 0, 0}}), nullptr);
    // A 3D profile point keeps its height and its distance from the axis.
    MeshPtr m(ec.make_solid_of_revolution(4, {{1, 1, -0.5f}, {0, 0.5f, 0.5f}}));
    // One ring of four per profile point: 0 to 3 belong to the first point and 4 to 7 to the
    // second.
    ASSERT_EQ(m->vertices.size(), 8u);
    // The turn starts at the point's own angle about the axis, so vertex 0 is the profile point
    // itself and not its projection onto +x.
    EXPECT_NEAR(m->vertices[0][0], 1.0f, 1e-6f);
    EXPECT_NEAR(m->vertices[0][1], 1.0f, 1e-6f);
    EXPECT_NEAR(m->vertices[1][0], -1.0f, 1e-6f);  // turned by 90 degrees
    EXPECT_NEAR(m->vertices[1][1], 1.0f, 1e-6f);
    // Vertex 5 is the second profile point, (0, 0.5), after a quarter turn: (-0.5, 0).
    EXPECT_NEAR(m->vertices[5][0], -0.5f, 1e-6f);
    EXPECT_NEAR(m->vertices[5][1], 0.0f, 1e-6f);
    EXPECT_EQ(m->vertices[6][2], 0.5f);
}

TEST(EntityConstructorOpen, PartialSphereHasAnOpenRimBelowTheExtent)
{
    const float extent = 2.0f;
    MeshPtr m(ec.make_partial_sphere_polar(8, 6, extent));
    const EdgeCensus e = census(*m);
    // One open rim of 8 edges; the other end closes at the pole.
    EXPECT_EQ(e.border, 8);
    EXPECT_EQ(e.repeated, 0);
    // The angle is measured from the pole at -z, and the rings sit at multiples of extent/6. The
    // fifth is the last one built: 5*2/6 = 1.667 radians, so its height is -cos(1.667) = 0.096,
    // just above the equator.
    const float rimAngle = 5 * extent / 6;  // one step short of the extent
    // The rim ring is stored last, so the final 8 vertices are the ones to check.
    for (size_t i = m->vertices.size() - 8; i < m->vertices.size(); ++i) {
        EXPECT_NEAR(m->vertices[i][2], -std::cos(rimAngle), 1e-6f);
        EXPECT_NEAR(meshkernel::len(m->vertices[i]), 1.0f, 1e-6f);
    }
    for (const Face& f : m->faces) {
        // Any corner would do: the product of the normal with a point is constant over the plane
        // of the face. Positive means the centre lies behind the face.
        const point& a = m->vertices[size_t(f[0])];
        ASSERT_GT(dotd(faceNormal(*m, f), dv(a)), 0.0);  // outward from the centre
    }
}

TEST(EntityConstructorOpen, HelixTubeRingsAndOrientation)
{
    const int M = 40, N = 8;
    const float T = 1.5f, rho = 0.2f;
    MeshPtr m(ec.make_helix(M, N, T, rho));
    // The tube is open, so it needs one ring more than it has segments; nothing wraps from the
    // last ring to the first.
    ASSERT_EQ(m->vertices.size(), size_t(N * (M + 1)));
    // The expected centre line: the angle goes through T full turns while the height climbs from
    // -T to T. It is computed apart from the mesh, so ring positions are checked against it and
    // not against each other.
    auto centre = [&](int i) {
        const float th = (float(i) * 6.2831855f / float(M)) * T;
        return point(std::cos(th), std::sin(th), (float(i * 2) / float(M) - 1.0f) * T);
    };
    EXPECT_NEAR(centre(0)[2], -T, 1e-6f);
    EXPECT_NEAR(centre(M)[2], T, 1e-6f);
    // Ring i holds the N vertices starting at i * N, all at distance rho from the ring's centre.
    for (int i = 0; i <= M; ++i)
        for (int j = 0; j < N; ++j)
            ASSERT_NEAR(meshkernel::dist(m->vertices[size_t(i * N + j)], centre(i)), rho, 1e-5f);
    const EdgeCensus e = census(*m);
    // One open ring of N edges at either end of the tube.
    EXPECT_EQ(e.border, 2 * N);
    EXPECT_EQ(e.repeated, 0);
    for (const Face& f : m->faces) {
        // Integer division recovers the ring from the vertex index: with N = 8, vertex 19 lies on
        // ring 2. The vector from that ring's centre to the vertex points out of the tube.
        const int v = f[0];
        const point out = m->vertices[size_t(v)] - centre(v / N);
        ASSERT_GT(dotd(faceNormal(*m, f), dv(out)), 0.0);
    }
}

TEST(EntityConstructorOpen, KleinBottleKeepsTorusConnectivity)
{
    // Only the face lists are compared, so the radius passed to the torus has no influence on the
    // result.
    MeshPtr k(ec.make_klein(8, 6));
    MeshPtr t(ec.make_torus(8, 6, 0.2f));
    EXPECT_EQ(k->faces, t->faces);
    // The census sees the index grid, which wraps like a torus in both directions. It says nothing
    // about positions, so those are checked for finite values separately.
    const EdgeCensus e = census(*k);
    EXPECT_EQ(e.border, 0);
    EXPECT_EQ(e.repeated, 0);
    for (const point& p : k->vertices)
        for (int a = 0; a < 3; ++a) EXPECT_TRUE(std::isfinite(p[a]));
    // Ring 0 (u = 0) lies on the first patch, where b = l = pi: B = 1, z = -2.5 sin(pi) = 0.
    EXPECT_NEAR(k->vertices[0][0], 1.0f, 1e-5f);
    EXPECT_NEAR(k->vertices[0][1], 0.0f, 1e-5f);
    EXPECT_NEAR(k->vertices[0][2], 0.0f, 1e-5f);
}

TEST(EntityConstructorOpen, TorusClosesOntoItsFirstRing)
{
    // Three by three is the smallest grid that closes both ways, with 9 vertices. An index of 9 or
    // more would mean that the last ring was joined to a copy of the first one.
    MeshPtr m(ec.make_torus(3, 3, 0.3f));
    for (const Face& f : m->faces)
        for (int j = 0; j < 3; ++j) EXPECT_LT(f[j], 9);
    // Ring radius 1 plus tube radius 0.3.
    EXPECT_NEAR(m->vertices[0][0], 1.3f, 1e-6f);  // point 0 on the outer equator
    EXPECT_NEAR(m->vertices[0][2], 0.0f, 1e-6f);
}

// ------------------------------------------------------------------ regular solids

TEST(EntityConstructorRegular, UnsupportedFaceCountsGiveNullAndOneErrorLine)
{
    // Includes counts next to the supported ones, zero and a negative number.
    for (int k : {0, 3, 5, 7, 16, 24, -4}) {
        SCOPED_TRACE(k);
        // Created anew in each pass, so the captured text holds the output of one call only and
        // can be compared as a whole.
        CapturePrints cap(false);
        EXPECT_EQ(ec.make_platonic(k), nullptr);
        EXPECT_EQ(cap.err(), "\nNumber of faces must be 4, 6, 8, 12, or 20\n\n");
    }
    CapturePrints cap(false);
    // The subdivided sphere must pass the failure on as null and print the message once, not add a
    // second one of its own.
    EXPECT_EQ(ec.make_sphere_subdiv(5, 3), nullptr);
    EXPECT_EQ(cap.err(), "\nNumber of faces must be 4, 6, 8, 12, or 20\n\n");
}

TEST(EntityConstructorRegular, VerticesOnTheUnitSphereAndFanCentres)
{
    MeshPtr t(ec.make_platonic(4));
    // Corner coordinates of the tetrahedron on the unit sphere: 2*sqrt(2)/3, sqrt(2/3) and -1/3.
    EXPECT_NEAR(t->vertices[1][0], 0.942809f, 1e-6f);
    EXPECT_NEAR(t->vertices[2][1], 0.816497f, 1e-6f);
    EXPECT_NEAR(t->vertices[3][2], -0.333333f, 1e-6f);
    MeshPtr i(ec.make_platonic(20));
    // The squares of the two values add up to 1, as they must for a corner of the icosahedron
    // whose x is 0.
    EXPECT_NEAR(i->vertices[0][1], -0.525731f, 1e-6f);
    EXPECT_NEAR(i->vertices[0][2], 0.850651f, 1e-6f);
    // The cube and the dodecahedron have faces with more than three corners, so they are built as
    // fans. The true corners come first in the list, followed by one centre per face: 8 + 6 = 14
    // and 20 + 12 = 32.
    struct Case {
        int k;
        size_t corners;
        float centreDistance;
    };
    // Fan centres stay in the flat face and are not pushed out to the sphere, so their distance is
    // the radius of the inscribed sphere; for the cube that is 1/sqrt(3) = 0.57735.
    for (const Case& c : {Case{6, 8, 0.57735f}, Case{12, 20, 0.79465f}}) {
        SCOPED_TRACE(c.k);
        MeshPtr m(ec.make_platonic(c.k));
        for (size_t v = 0; v < m->vertices.size(); ++v)
            EXPECT_NEAR(meshkernel::len(m->vertices[v]), v < c.corners ? 1.0f : c.centreDistance, 1e-5f);
    }
}

TEST(EntityConstructorRegular, SubdividedSpheresAreUnitAndClosed)
{
    struct Case {
        int k, levels;
    };
    for (const Case& c : {Case{4, 2}, Case{6, 2}, Case{8, 3}, Case{12, 1}, Case{20, 3}}) {
        SCOPED_TRACE(testing::Message() << c.k << " faces, " << c.levels << " levels");
        MeshPtr m(ec.make_sphere_subdiv(c.k, c.levels));
        ASSERT_NE(m, nullptr);
        const size_t F = m->faces.size();
        MeshPtr base(ec.make_platonic(c.k));
        // Each level splits a triangle into four, and shifting by 2 * levels multiplies by that
        // power of four: the cube's 24 faces become 24 << 4 = 384 after two levels.
        EXPECT_EQ(F, base->faces.size() << (2 * c.levels));
        // Follows from Euler's formula with three edges per two faces. A midpoint stored once for
        // each neighbouring face, and not shared, would make the count too large.
        EXPECT_EQ(m->vertices.size(), F / 2 + 2);
        // Also covers the fan centres of the 6 and 12 face solids, which lie inside the sphere in
        // the base solid and have to be moved onto it.
        for (const point& p : m->vertices) ASSERT_NEAR(meshkernel::len(p), 1.0f, 1e-6f);
        EXPECT_EQ(census(*m).border, 0);
        EXPECT_EQ(census(*m).repeated, 0);
        EXPECT_TRUE(meshkernel::isManifold(m.get()));
        // Only positions and faces are filled.
        EXPECT_TRUE(m->normals.empty());
    }
    // Level 0 is the unit solid itself (the icosahedron's corners are already on the sphere).
    MeshPtr s(ec.make_sphere_subdiv(20, 0));
    MeshPtr p(ec.make_platonic(20));
    EXPECT_EQ(s->faces, p->faces);
    for (size_t v = 0; v < s->vertices.size(); ++v)
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(s->vertices[v][a], p->vertices[v][a], 1e-7f);
}

// ------------------------------------------------------------------ degenerate counts

TEST(EntityConstructorLimits, CountsBeyondTheIndexRangeGiveAnEmptyMesh)
{
    // Every row asks for more vertices than an int can number: cube(100000) would need about 6e10
    // and the torus 2^40. The refusal has to come before any allocation, and the size computation
    // itself must not overflow.
    const std::vector<std::pair<const char*, std::function<Mesh*()>>> cases = {
        {"plane", [] { return ec.make_plane(INT_MAX, INT_MAX); }},
        {"cube", [] { return ec.make_cube(100000); }},
        {"disc", [] { return ec.make_disc(INT_MAX, 3); }},
        {"ccyl", [] { return ec.make_ccyl(INT_MAX, INT_MAX, 1); }},
        {"torus", [] { return ec.make_torus(1 << 20, 1 << 20, 0.2f); }},
        {"roundedbox", [] { return ec.make_roundedbox(point(2, 2, 2), 0.5f, 1 << 20); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        CapturePrints cap(false);
        MeshPtr m(make());
        // These builders answer with an empty mesh and a message, not with null, so callers can go
        // on using the pointer.
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->vertices.empty());
        EXPECT_TRUE(m->faces.empty());
        EXPECT_NE(cap.err().find("index range"), std::string::npos);
    }
    CapturePrints cap(false);
    // Unlike the shapes above, the subdivided sphere returns null here, as it does for an
    // unsupported face count. Forty levels would mean 20 * 4^40 faces.
    EXPECT_EQ(ec.make_sphere_subdiv(20, 40), nullptr);
    EXPECT_NE(cap.err().find("index range"), std::string::npos);
}

// Faces are built from the segment counts, so a NaN or negative radius may spoil positions but
// must leave the indices valid. Positions are therefore not examined.
TEST(EntityConstructorLimits, NonFiniteRadiiDoNotBreakTheTopology)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::pair<const char*, std::function<Mesh*()>>> cases = {
        {"ccyl", [&] { return ec.make_ccyl(6, 2, nan); }},
        {"torus", [&] { return ec.make_torus(6, 5, nan); }},
        {"cone", [&] { return ec.make_cone(6, 2, -1.0f); }},
        {"helix", [&] { return ec.make_helix(6, 5, nan, 0.1f); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        MeshPtr m(make());
        EXPECT_FALSE(m->faces.empty());
        EXPECT_TRUE(allIndicesValid(*m));
        // Border edges are not compared, because the list mixes closed shapes with open ones.
        EXPECT_EQ(census(*m).repeated, 0);
    }
}

// ------------------------------------------------------------------ plane distance values

TEST(EntityConstructorPlaneValues, SignedDistanceFromThePlane)
{
    MeshPtr m(testmesh::make({{1, 2, 3}, {0, 0, -1}, {-2, 0, 0}}, {}));
    m->values = {9, 9, 9, 9, 9};  // surplus entries are dropped
    // The plane is given as a, b, c, d and the value is a*x + b*y + c*z + d, one per vertex. For z
    // = 1 the three heights 3, -1 and 0 give 2, -2 and -1.
    m->setPlaneDistanceValues(0, 0, 1, -1);
    const std::vector<float> want = {2, -2, -1};
    EXPECT_EQ(m->values, want);
    m->values.clear();
    // Starting from an empty list, the call has to grow it to one entry per vertex. With the
    // normal (2,0,0) the first value is 2*1 + 0.5 = 2.5, not divided by the length 2.
    m->setPlaneDistanceValues(2, 0, 0, 0.5f);  // the normal is used as given
    const std::vector<float> want2 = {2.5f, 0.5f, -3.5f};
    EXPECT_EQ(m->values, want2);
    // Without vertices the list stays empty.
    Mesh empty;
    empty.setPlaneDistanceValues(1, 0, 0, 0);
    EXPECT_TRUE(empty.values.empty());
}

}  // namespace
