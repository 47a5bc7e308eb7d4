// Hole filling: loop analysis, closing holes with consistently oriented patches,
// the choice of loops by size / selection / index, and the failure cases (loops
// that cannot be traced, faces that address missing vertices).
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "HoleFiller.h"
#include "MeshRemove.h"
#include "MeshTransforms.h"
#include "TestMeshes.h"

using meshkernel::HoleFiller;
using meshkernel::Mesh;
using meshkernel::point;

namespace {

using MeshPtr = std::unique_ptr<Mesh>;

// Every undirected edge is used by exactly two faces, once in each direction.
::testing::AssertionResult closedAndOriented(const Mesh& m)
{
    // The key is a directed edge, so 1->2 and 2->1 are counted apart. A consistently oriented
    // closed mesh has each direction exactly once, and checking the two directions separately also
    // catches two neighbours that wind the same way, which an undirected count of two would
    // accept.
    std::map<std::pair<int, int>, int> uses;
    for (const Mesh::Face& f : m.faces)
        for (int j = 0; j < 3; ++j) ++uses[{f[j], f[(j + 1) % 3]}];
    for (const auto& [e, n] : uses) {
        if (e.first == e.second) return ::testing::AssertionFailure() << "degenerate edge at " << e.first;
        if (n != 1)
            return ::testing::AssertionFailure() << "edge " << e.first << "->" << e.second << " used " << n << " times";
        // At this point the edge is known to be used once. Its partner's own count is checked when
        // the loop reaches that entry, so finding it here is enough.
        auto rev = uses.find({e.second, e.first});
        if (rev == uses.end())
            return ::testing::AssertionFailure() << "edge " << e.first << "->" << e.second << " has no partner";
    }
    return ::testing::AssertionSuccess();
}

// Removes the faces whose centroid satisfies pred, then the vertices left unused.
void cut(Mesh* m, const std::function<bool(const point&)>& pred)
{
    // The predicate is evaluated for the whole mesh before anything is removed, because removal
    // shifts face indices. Vertices may be renumbered too, so callers look up vertex indices after
    // the cut, not before.
    std::vector<bool> drop(m->faces.size());
    for (size_t f = 0; f < m->faces.size(); ++f) drop[f] = pred(m->centroid(int(f)));
    meshkernel::remove_faces(m, drop);
    meshkernel::remove_unused_vertices(m);
}

// The bounds are strict and z is ignored. Triangle centroids in a unit grid lie at thirds of a
// cell, never on a whole number, so whole-number bounds select complete cells: (7, 8, 7, 8) takes
// the two triangles of one cell.
bool inBox(const point& c, float x0, float x1, float y0, float y1)
{
    return c[0] > x0 && c[0] < x1 && c[1] > y0 && c[1] < y1;
}

// 12 x 12 grid in z = 0 with three holes of 4, 8 and 14 boundary vertices; its
// outer rim is a fourth loop of 48 vertices.
MeshPtr gridWithHoles()
{
    // The loop sizes are the perimeters of the removed cell blocks: 1 x 1 gives 4, 2 x 2 gives 8,
    // 4 x 3 gives 14, and the rim gives 4 * 12 = 48. The blocks share no vertex, so the loops stay
    // apart.
    MeshPtr m(testmesh::grid(12));
    cut(m.get(), [](const point& c) {
        return inBox(c, 7, 8, 7, 8) || inBox(c, 2, 4, 2, 4) || inBox(c, 6, 10, 2, 5);
    });
    return m;
}

// Unit sphere with its top cap (z > 0.85) removed: one loop of 24 vertices at z = 0.866.
MeshPtr sphereWithoutCap()
{
    // The rings are 15 degrees apart. Between 15 and 30 degrees the centroids have z of about 0.90
    // and 0.93 and are cut; the highest ones of the next ring reach about 0.81 and stay. The
    // threshold 0.85 therefore separates whole rings.
    MeshPtr m(testmesh::sphere(1.0f, 24, 12));
    cut(m.get(), [](const point& c) { return c[2] > 0.85f; });
    return m;
}

// n x n grid with a round hole of the given radius in its middle, bent around a
// cylinder of radius 60 along x. All faces stay congruent, so the sampled
// feature size does not depend on which faces the sampling picks.
MeshPtr bentGridWithHole(int n, float holeRadius)
{
    MeshPtr m(testmesh::grid(n));
    const float c = 0.5f * float(n);
    // The hole is cut while the grid is still flat, so its radius is measured in grid units.
    // Bending afterwards moves vertices only and leaves the faces as they are.
    cut(m.get(), [&](const point& p) { return std::hypot(p[0] - c, p[1] - c) < holeRadius; });
    for (point& p : m->vertices) {
        // The distance from the middle becomes an arc length: one grid unit is 1/60 radian
        // everywhere. Neighbouring columns thus keep equal chords, and y is carried over
        // unchanged.
        const float a = (p[0] - c) / 60.0f;
        p = point(60.0f * std::sin(a), p[1], 60.0f * std::cos(a));
    }
    return m;
}

// A multiset lets tests compare sizes without relying on the order in which loops are found, and
// it keeps loops of equal size apart, such as {4, 4, 20}.
std::multiset<int> loopSizes(const HoleFiller& hf)
{
    std::multiset<int> s;
    for (int i = 0; i < hf.getHolesNumber(); ++i) s.insert(hf.getHoleSize(i));
    return s;
}

// The two switches that the fill calls take as their last arguments, in this order. With
// triangulateOnly no vertices are added; flat leaves out the curvature term when the patch is
// shaped.
struct Flags {
    bool triangulateOnly;
    bool flat;
};
const Flags kAllFlags[] = {{false, false}, {false, true}, {true, false}, {true, true}};

// Used as a trace label, so that a failure inside a loop over kAllFlags tells which combination it
// came from.
std::string name(const Flags& f)
{
    return std::string("triangulateOnly=") + (f.triangulateOnly ? "1" : "0") + " flat=" + (f.flat ? "1" : "0");
}

}  // namespace

// ------------------------------------------------------------------ analysis

TEST(HoleFillerAnalysis, LoopsRunAlongTheirFacesAndGettersGuardIndices)
{
    MeshPtr m = gridWithHoles();
    HoleFiller hf(m.get());
    EXPECT_EQ(loopSizes(hf), (std::multiset<int>{4, 8, 14, 48}));
    EXPECT_EQ(hf.getLargerHolePointCount(), 48);
    EXPECT_EQ(hf.getUntracedCount(), 0);
    EXPECT_EQ(hf.getInvalidFaceCount(), 0);
    ASSERT_NE(hf.getAllHoles(), nullptr);
    EXPECT_EQ(int(hf.getAllHoles()->size()), hf.getHolesNumber());

    // Directed edges again: a boundary edge is one whose reverse is absent from this set.
    std::set<std::pair<int, int>> faceEdges;
    for (const Mesh::Face& f : m->faces)
        for (int j = 0; j < 3; ++j) faceEdges.insert({f[j], f[(j + 1) % 3]});
    for (int i = 0; i < hf.getHolesNumber(); ++i) {
        std::vector<int> loop;
        std::vector<point> pts;
        ASSERT_TRUE(hf.getHole(i, loop));
        ASSERT_TRUE(hf.getHolePoints(i, pts));
        ASSERT_EQ(loop.size(), pts.size());
        for (size_t k = 0; k < loop.size(); ++k) {
            const int a = loop[k], b = loop[(k + 1) % loop.size()];
            // Loops follow the direction of the faces beside them. A patch has to use each rim
            // edge the other way round, b to a, to match their orientation.
            EXPECT_TRUE(faceEdges.count({a, b})) << "loop " << i << " step " << k;
            EXPECT_FALSE(faceEdges.count({b, a})) << "loop " << i << " step " << k << " is not a boundary edge";
            EXPECT_EQ(pts[k], m->vertices[size_t(a)]);
        }
    }

    // The two indices just outside the valid range. The output vectors start with recognisable
    // contents to show that a rejected call leaves them untouched and does not clear them.
    for (int bad : {-1, hf.getHolesNumber()}) {
        std::vector<int> loop{42};
        std::vector<point> pts{point(1, 2, 3)};
        EXPECT_EQ(hf.getHoleSize(bad), -1);
        EXPECT_FALSE(hf.getHole(bad, loop));
        EXPECT_FALSE(hf.getHolePoints(bad, pts));
        EXPECT_EQ(loop, std::vector<int>{42});
        EXPECT_EQ(pts.size(), 1u);
    }
}

// With no loops the getters answer -1 for the largest size and the nearest hole, and the fill
// returns false even though 0 means no size limit. Faces and vertices are compared with copies
// taken beforehand.
TEST(HoleFillerAnalysis, ClosedMeshHasNoLoopsAndFillBySizeLeavesItAlone)
{
    MeshPtr m(testmesh::cube());
    HoleFiller hf(m.get());
    EXPECT_EQ(hf.getHolesNumber(), 0);
    EXPECT_EQ(hf.getLargerHolePointCount(), -1);
    EXPECT_EQ(hf.getNearestHole(point(0, 0, 0)), -1);
    const auto faces = m->faces;
    const auto verts = m->vertices;
    EXPECT_FALSE(hf.fillByHoleSize(0, false, false));
    EXPECT_EQ(m->faces, faces);
    EXPECT_EQ(m->vertices, verts);
}

TEST(HoleFillerAnalysis, BoundaryTouchingItselfGivesTwoLoops)
{
    // Two one-cell holes meeting at the vertex (2, 2).
    MeshPtr m(testmesh::grid(5));
    // At (2, 2) two boundary edges arrive and two leave, so tracing has to pair them correctly.
    // Two loops of 4 are expected, not one figure of eight with 8 steps; the outer rim has 4 * 5 =
    // 20 vertices.
    cut(m.get(), [](const point& c) { return inBox(c, 1, 2, 1, 2) || inBox(c, 2, 3, 2, 3); });
    HoleFiller hf(m.get());
    EXPECT_EQ(loopSizes(hf), (std::multiset<int>{4, 4, 20}));
    EXPECT_EQ(hf.getUntracedCount(), 0);

    // A limit of 4 takes both small holes in one call. Their patches share the vertex (2, 2) but
    // no edge, so just the rim remains afterwards.
    EXPECT_TRUE(hf.fillByHoleSize(4, false, true));
    HoleFiller after(m.get());
    EXPECT_EQ(loopSizes(after), (std::multiset<int>{20}));
}

TEST(HoleFillerAnalysis, NearestHole)
{
    MeshPtr m = gridWithHoles();
    HoleFiller hf(m.get());
    // Returns the index of the loop through a given vertex, compared by position, or -1 if there
    // is none. The expected hole is found this way because the order of the loops is not fixed by
    // the test.
    auto loopWith = [&](int vertex) {
        for (int i = 0; i < hf.getHolesNumber(); ++i) {
            std::vector<int> loop;
            hf.getHole(i, loop);
            for (int v : loop)
                if (m->vertices[size_t(v)] == m->vertices[size_t(vertex)]) return i;
        }
        return -1;
    };
    auto vertexAt = [&](float x, float y) {
        for (size_t v = 0; v < m->vertices.size(); ++v)
            if (m->vertices[v] == point(x, y, 0)) return int(v);
        return -1;
    };
    // The first two queries lie inside a hole, the first also slightly off the plane. (3, 3) was
    // the inner vertex of the 2 x 2 hole and is gone, so (3, 3.2) has to be matched with the rim
    // around it. The last query lies on the surface, 0.1 from the rim vertex (12, 6).
    EXPECT_EQ(hf.getNearestHole(point(7.4f, 7.6f, 0.1f)), loopWith(vertexAt(7, 7)));
    EXPECT_EQ(hf.getNearestHole(point(3.0f, 3.2f, 0.0f)), loopWith(vertexAt(2, 2)));
    EXPECT_EQ(hf.getNearestHole(point(11.9f, 6.0f, 0.0f)), loopWith(vertexAt(12, 6)));
}

// ------------------------------------------------------------------ filling

TEST(HoleFillerFill, EveryFlagCombinationClosesTheMeshAndOnlyAppends)
{
    for (const Flags& fl : kAllFlags) {
        for (int which = 0; which < 3; ++which) {
            // The three meshes cover a curved surface with one loop, a planar one with several
            // loops, its outer rim included, and a cube whose missing pair of triangles leaves a
            // rim with sharp corners.
            MeshPtr m = which == 0 ? sphereWithoutCap() : which == 1 ? gridWithHoles() : MeshPtr(testmesh::cube());
            if (which == 2) m->faces.erase(m->faces.begin() + 2, m->faces.begin() + 4);  // open top
            SCOPED_TRACE(name(fl) + " mesh " + std::to_string(which));
            // Colors are filled in so that the mesh carries this optional array. Filling must then
            // extend it along with the vertices, giving new ones the default Color and not the
            // grey set here.
            m->colors.assign(m->vertices.size(), meshkernel::Color(0.5f, 0.5f, 0.5f));
            const auto faces = m->faces;
            const auto verts = m->vertices;

            HoleFiller hf(m.get());
            ASSERT_TRUE(hf.fillByHoleSize(0, fl.triangulateOnly, fl.flat));
            EXPECT_EQ(hf.getHolesNumber(), 0);  // spent

            EXPECT_TRUE(closedAndOriented(*m));
            ASSERT_GE(m->faces.size(), faces.size());
            // The old faces and vertices must be an exact prefix of the new arrays. Several tests
            // below depend on this when they treat indices from the old size onwards as the patch.
            EXPECT_TRUE(std::equal(faces.begin(), faces.end(), m->faces.begin()));
            ASSERT_GE(m->vertices.size(), verts.size());
            EXPECT_TRUE(std::equal(verts.begin(), verts.end(), m->vertices.begin()));
            if (fl.triangulateOnly) {
                EXPECT_EQ(m->vertices.size(), verts.size());
            }
            EXPECT_EQ(m->normals.size(), m->vertices.size());
            ASSERT_EQ(m->colors.size(), m->vertices.size());
            for (size_t v = verts.size(); v < m->vertices.size(); ++v) EXPECT_EQ(m->colors[v], meshkernel::Color());
            // One check covers three coordinates: a NaN or an infinity in any of them makes the
            // sum non-finite, also when opposite infinities meet.
            for (const point& p : m->vertices) EXPECT_TRUE(std::isfinite(p[0] + p[1] + p[2]));
        }
    }
}

TEST(HoleFillerFill, PatchOfAPlanarHoleStaysInThePlaneWithEdgesNearTheMeshEdgeLength)
{
    for (const Flags& fl : kAllFlags) {
        SCOPED_TRACE(name(fl));
        MeshPtr m = gridWithHoles();
        const size_t nv = m->vertices.size(), nf = m->faces.size();
        HoleFiller hf(m.get());
        // The limit is inclusive, so 14 fills the loops of 4, 8 and 14 and leaves the one of 48.
        ASSERT_TRUE(hf.fillByHoleSize(14, fl.triangulateOnly, fl.flat));  // not the outer rim
        EXPECT_FALSE(closedAndOriented(*m));  // the outer rim is still open
        HoleFiller after(m.get());
        EXPECT_EQ(loopSizes(after), (std::multiset<int>{48}));
        // The comparison with zero is exact: the rim has z = 0 throughout, and combining such
        // positions or smoothing them must not introduce even a rounding error.
        for (size_t v = nv; v < m->vertices.size(); ++v) EXPECT_EQ(m->vertices[v][2], 0.0f) << v;
        float longest = 0;
        for (size_t f = nf; f < m->faces.size(); ++f) {
            EXPECT_GT(m->trinorm(int(f))[2], 0.99f) << "patch face " << f << " faces down";
            for (int j = 0; j < 3; ++j)
                longest = std::max(longest, meshkernel::dist(m->vertices[size_t(m->faces[f][j])],
                                                             m->vertices[size_t(m->faces[f][(j + 1) % 3])]));
        }
        // Holes of 4 + 8 + 14 vertices: n - 2 faces each without refinement.
        if (fl.triangulateOnly) {
            // Triangulating a loop of n vertices without inner ones takes n - 2 faces, hence 2 + 6
            // + 12 = 20 for the three holes.
            EXPECT_EQ(m->faces.size() - nf, 2u + 6u + 12u);
        } else {
            EXPECT_GT(m->vertices.size(), nv);  // the 14-vertex hole (4 x 3 cells) got inner vertices
            EXPECT_LT(longest, 2.0f);           // grid edges are 1 and 1.41
        }
    }
}

TEST(HoleFillerFill, RefinedPatchOfALargeHoleHasMeshSizedWellShapedTriangles)
{
    // A round hole of 48 rim vertices in a grid of unit spacing (edges 1 and 1.41).
    for (bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "flat" : "curved");
        MeshPtr m(testmesh::grid(20));
        cut(m.get(), [](const point& c) { return std::hypot(c[0] - 10.0f, c[1] - 10.0f) < 6.0f; });
        const size_t nv = m->vertices.size(), nf = m->faces.size();
        HoleFiller hf(m.get());
        // 48 is the round hole and 80 the outer rim, 4 * 20. The fill limit of 48 below selects
        // the first alone.
        ASSERT_EQ(loopSizes(hf), (std::multiset<int>{48, 80}));
        ASSERT_TRUE(hf.fillByHoleSize(48, false, flat));
        // The hole covers about pi * 36 = 113 square units, so more than 200 new vertices means a
        // spacing somewhat finer than the grid. The lower bound rules out a patch that was hardly
        // refined.
        EXPECT_GT(m->vertices.size() - nv, 200u);
        float longest = 0, smallestAngle = 180;
        for (size_t f = nf; f < m->faces.size(); ++f)
            for (int j = 0; j < 3; ++j) {
                longest = std::max(longest, meshkernel::dist(m->vertices[size_t(m->faces[f][j])],
                                                             m->vertices[size_t(m->faces[f][(j + 1) % 3])]));
                // The corner angle comes in radians and is converted to degrees. Together with the
                // edge limit this rejects slivers, which can have short edges and still be badly
                // shaped.
                smallestAngle = std::min(smallestAngle, m->cornerangle(int(f), j) * float(180.0 / M_PI));
            }
        EXPECT_LT(longest, 2.0f);
        EXPECT_GT(smallestAngle, 10.0f);
    }
}

TEST(HoleFillerFill, CurvedPatchContinuesTheSurfaceAndFacesOutwards)
{
    // Returns the mean distance of the new vertices from the sphere's centre, the origin. The
    // checks inside are EXPECT ones because a fatal ASSERT works only in a function returning
    // void.
    auto meanNewRadius = [](bool flat) {
        MeshPtr m = sphereWithoutCap();
        const size_t nv = m->vertices.size(), nf = m->faces.size();
        HoleFiller hf(m.get());
        EXPECT_EQ(hf.getHolesNumber(), 1);
        EXPECT_TRUE(hf.fillByHoleSize(0, false, flat));
        // The sphere is centred on the origin, so a centroid also serves as the outward direction
        // there. A positive dot product means that the patch face is not turned inwards.
        for (size_t f = nf; f < m->faces.size(); ++f)
            EXPECT_GT(meshkernel::dot(m->trinorm(int(f)), m->centroid(int(f))), 0.0f) << "face " << f;
        EXPECT_GT(m->vertices.size(), nv);
        double sum = 0;
        for (size_t v = nv; v < m->vertices.size(); ++v) {
            sum += meshkernel::len(m->vertices[v]);
            EXPECT_GE(m->vertices[v][2], 0.86f);  // never below the rim
        }
        return sum / double(m->vertices.size() - nv);
    };
    // Vertices spread evenly over the flat disc would average about 0.935, just under the limit of
    // 0.95, while points on the sphere itself would give 1. The curved result must lie clearly
    // above the flat one without bulging far beyond the sphere.
    const double flat = meanNewRadius(true), curved = meanNewRadius(false);
    // The flat patch is a disc at the rim's height (radius 0.87 to 1 from the centre);
    // the curvature term lifts it towards the sphere.
    EXPECT_LT(flat, 0.95);
    EXPECT_GT(curved, flat + 0.02);
    EXPECT_LT(curved, 1.05);
}

TEST(HoleFillerFill, LargePatchDoesNotDependOnTheThreadCount)
{
    // A hole big enough for the relaxation to run on several threads.
    MeshPtr base = bentGridWithHole(140, 62.0f);
    // Both runs start from a copy of the same mesh and the same generator state. Without the reset
    // the second run would continue the random sequence of the first and could differ for that
    // reason alone. The old thread count is put back before returning, so later tests are not
    // affected.
    auto fill = [&](int threads) {
        const int old = omp_get_max_threads();
        omp_set_num_threads(threads);
        meshkernel::detail::tinyrnd_state().store(99u);
        MeshPtr m = std::make_unique<Mesh>(*base);
        HoleFiller hf(m.get());
        // The outer rim has 4 * 140 = 560 vertices, so a limit of 540 leaves it open.
        EXPECT_TRUE(hf.fillByHoleSize(540, false, false));  // not the grid's outer rim
        omp_set_num_threads(old);
        return m;
    };
    const MeshPtr one = fill(1), four = fill(4);
    // Makes sure the patch is really large; otherwise equal results would say little about
    // threads. The comparisons after it are exact, down to the last bit of rounding that an order
    // of summation could change.
    EXPECT_GT(one->faces.size() - base->faces.size(), 20000u);
    EXPECT_EQ(one->faces, four->faces);
    EXPECT_EQ(one->vertices, four->vertices);
}

TEST(HoleFillerFill, ThreeVertexHoleGetsOneReversedFace)
{
    for (const Flags& fl : kAllFlags) {
        SCOPED_TRACE(name(fl));
        MeshPtr m(testmesh::tetrahedron());
        // Removing one face leaves a triangular hole, which needs a single face and no new vertex
        // under any flags.
        m->faces.pop_back();  // (1, 2, 3)
        HoleFiller hf(m.get());
        std::vector<int> loop;
        ASSERT_TRUE(hf.getHole(0, loop));
        ASSERT_EQ(loop.size(), 3u);
        ASSERT_TRUE(hf.fillByHoleSize(3, fl.triangulateOnly, fl.flat));
        ASSERT_EQ(m->faces.size(), 4u);
        EXPECT_EQ(m->vertices.size(), 4u);
        // The loop runs along the neighbouring faces, so the closing face lists it backwards. The
        // exact starting corner is checked too, since Mesh::Face is compared index by index.
        EXPECT_EQ(m->faces[3], Mesh::Face(loop[2], loop[1], loop[0]));
        EXPECT_TRUE(closedAndOriented(*m));
    }
}

TEST(HoleFillerFill, PatchDoesNotDuplicateAnEdgeTheMeshHas)
{
    // A square hole whose rim edge (3,1) -> (2,1) carries a small raised cap of
    // three faces, so that the rim runs (3,1) -> tip -> (2,1); the ear at the tip
    // would close it with the edge (3,1)-(2,1), which the mesh already has twice.
    MeshPtr base(testmesh::grid(6));
    cut(base.get(), [](const point& c) { return inBox(c, 1, 5, 1, 5); });
    // Looks up vertices after the cut, when the numbering is final. The cap's own vertices are
    // appended later and do not disturb the indices found here.
    auto at = [&](float x, float y) {
        for (size_t v = 0; v < base->vertices.size(); ++v)
            if (base->vertices[v] == point(x, y, 0)) return int(v);
        return -1;
    };
    const int a = at(3, 1), c = at(2, 1);
    const int mid = int(base->vertices.size()), tip = mid + 1;
    base->vertices.push_back(point(2.5f, 1.3f, 0.6f));
    base->vertices.push_back(point(2.5f, 0.5f, 1.0f));
    // This face uses c -> a, the partner of the grid's rim edge a -> c, which is thereby closed.
    // The next two faces share their edges at mid with it and with each other, leaving a -> tip ->
    // c open. The rim of 16 loses one edge and gains two, which gives 17.
    base->faces.push_back(Mesh::Face(c, a, mid));
    base->faces.push_back(Mesh::Face(a, tip, mid));
    base->faces.push_back(Mesh::Face(mid, tip, c));

    for (const Flags& fl : kAllFlags) {
        SCOPED_TRACE(name(fl));
        MeshPtr m = std::make_unique<Mesh>(*base);
        HoleFiller hf(m.get());
        ASSERT_EQ(loopSizes(hf), (std::multiset<int>{17, 24}));
        ASSERT_TRUE(hf.fillByHoleSize(17, fl.triangulateOnly, fl.flat));
        HoleFiller after(m.get());
        EXPECT_EQ(loopSizes(after), (std::multiset<int>{24}));
        EXPECT_EQ(after.getUntracedCount(), 0);
        std::map<std::pair<int, int>, int> uses;
        for (const Mesh::Face& f : m->faces)
            for (int j = 0; j < 3; ++j) ++uses[{std::min(f[j], f[(j + 1) % 3]), std::max(f[j], f[(j + 1) % 3])}];
        // The edge a-c must still have its two original faces and no third. The keys are ordered
        // by minimum and maximum, so both directions count towards the same edge.
        EXPECT_EQ(uses[std::make_pair(std::min(a, c), std::max(a, c))], 2);
        for (const auto& [e, n] : uses) EXPECT_LE(n, 2) << e.first << "-" << e.second;
    }
}

TEST(HoleFillerFill, SizeLimitChoosesLoops)
{
    // maxSize is inclusive, and 0 means no limit. A negative value or one below the smallest loop
    // fills nothing and returns false. For example, 13 fills the loops of 4 and 8 but not the one
    // of 14.
    struct Case {
        int maxSize;
        bool filled;
        std::multiset<int> left;
    };
    const Case cases[] = {
        {3, false, {4, 8, 14, 48}}, {-5, false, {4, 8, 14, 48}}, {4, true, {8, 14, 48}},
        {13, true, {14, 48}},       {48, true, {}},               {0, true, {}},
        {49, true, {}},  // the largest loop size + 1, as the exporters pass it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("maxSize " + std::to_string(c.maxSize));
        MeshPtr m = gridWithHoles();
        const size_t nf = m->faces.size();
        HoleFiller hf(m.get());
        EXPECT_EQ(hf.fillByHoleSize(c.maxSize, true, true), c.filled);
        if (!c.filled) {
            EXPECT_EQ(m->faces.size(), nf);
            EXPECT_EQ(hf.getHolesNumber(), 4);  // an unsuccessful call does not spend the filler
        }
        HoleFiller after(m.get());
        EXPECT_EQ(loopSizes(after), c.left);
    }
}

TEST(HoleFillerFill, SelectionChoosesLoopsAndAlwaysRecomputesNormals)
{
    MeshPtr m = gridWithHoles();
    HoleFiller hf(m.get());
    std::vector<bool> sel(2, false);  // shorter than the loop list: the rest count as unselected
    int small = -1;
    // Only one loop has 48 vertices, so at least one of the first two is smaller, whatever order
    // the analysis gives. This keeps the test independent of that order.
    for (int i = 0; i < 2; ++i)
        if (hf.getHoleSize(i) < 48) small = i;
    ASSERT_GE(small, 0);
    const int size = hf.getHoleSize(small);
    sel[size_t(small)] = true;
    hf.fillByHoleSelection(sel, false, false);
    EXPECT_EQ(hf.getHolesNumber(), 0);
    std::multiset<int> expect{4, 8, 14, 48};
    // Erases through an iterator, which removes one entry; erasing by value would remove all loops
    // of that size.
    expect.erase(expect.find(size));
    HoleFiller after(m.get());
    EXPECT_EQ(loopSizes(after), expect);

    // A closed mesh: nothing to fill, but the normals are rebuilt all the same.
    MeshPtr cube(testmesh::cube());
    // Normals of length 5 cannot result from a normal computation, so unit lengths afterwards show
    // that they were rebuilt although no face was added.
    cube->normals.assign(cube->vertices.size(), point(0, 0, 5));
    HoleFiller closed(cube.get());
    closed.fillByHoleSelection({}, true, true);
    EXPECT_EQ(cube->faces.size(), 12u);
    for (const point& n : cube->normals) EXPECT_NEAR(meshkernel::len(n), 1.0f, 1e-5f);
    EXPECT_NE(cube->normals[0], point(0, 0, 5));
}

TEST(HoleFillerFill, SingleHolesOneAfterAnotherKeepTheAnalysis)
{
    MeshPtr m = gridWithHoles();
    m->confidences.assign(m->vertices.size(), 1.0f);
    HoleFiller hf(m.get());
    // This is a copy, not a reference, so the comparison inside the loop would notice a change to
    // the filler's own list.
    const auto loops = *hf.getAllHoles();
    const size_t nv = m->vertices.size();

    hf.fillSingleHole(hf.getHolesNumber(), false, false);  // out of range: nothing happens
    hf.fillSingleHole(-1, false, false);
    EXPECT_EQ(m->vertices.size(), nv);

    // Unlike the other fill calls, fillSingleHole leaves the loop list in place. Its indices stay
    // usable because filling only appends and existing vertices keep their numbers. The outer rim
    // is filled as well, so the mesh ends up closed.
    for (int i = hf.getHolesNumber() - 1; i >= 0; --i) {
        hf.fillSingleHole(i, false, i % 2 == 0);
        EXPECT_EQ(*hf.getAllHoles(), loops);  // unchanged, the filled loop included
    }
    EXPECT_TRUE(closedAndOriented(*m));
    EXPECT_EQ(m->confidences.size(), m->vertices.size());
    // The confidences array grows with the vertices, and added ones get 0, which sets them apart
    // from the original ones at 1.
    for (size_t v = nv; v < m->vertices.size(); ++v) EXPECT_EQ(m->confidences[v], 0.0f);
}

TEST(HoleFillerFill, SwapDrawsComeFromTheSharedGeneratorOnly)
{
    // Sets the shared generator to a known state, fills both loops of a small bent grid, and
    // reports the state left behind. Comparing that state with the starting one shows whether any
    // numbers were drawn.
    auto run = [](uint32_t state, bool triangulateOnly, uint32_t* after) {
        MeshPtr m = bentGridWithHole(16, 5.0f);
        meshkernel::detail::tinyrnd_state().store(state);
        HoleFiller hf(m.get());
        hf.fillByHoleSize(0, triangulateOnly, false);
        *after = meshkernel::detail::tinyrnd_state().load();
        return std::make_pair(m->vertices, m->faces);
    };
    uint32_t s1 = 0, s2 = 0, s3 = 0;
    const auto a = run(12345u, false, &s1);
    const auto b = run(12345u, false, &s2);
    EXPECT_EQ(a, b);  // same draws, same patch
    EXPECT_EQ(s1, s2);
    EXPECT_NE(s1, 12345u);
    run(777u, true, &s3);
    EXPECT_EQ(s3, 777u);  // a plain triangulation draws nothing
}

TEST(HoleFillerFill, RefinementCyclesByPatchFaceCount)
{
    // Pairs of face count and expected cycles. Below 3 faces there is no refinement; the count
    // then rises in steps at 3, 4, 6 and 8 faces and stays at 4 from there on, as the entry for
    // 1000 shows.
    const std::pair<int, int> table[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 2},
                                         {6, 3}, {7, 3}, {8, 4}, {9, 4}, {1000, 4}};
    for (const auto& [faces, cycles] : table)
        EXPECT_EQ(meshkernel::detail::holeRefinementCycles(faces), cycles) << faces << " faces";
}

TEST(HoleFillerFill, PrintsWhichHoleItFills)
{
    testmesh::CapturePrints cap(true);
    MeshPtr m = gridWithHoles();
    HoleFiller a(m.get());
    // The copy is taken before the first fill, so both fillers start from the same loops and each
    // prints its own messages into the same capture.
    HoleFiller b(a);
    const int n = a.getHolesNumber();
    const int size0 = a.getHoleSize(0);
    a.fillSingleHole(0, true, true);
    EXPECT_NE(cap.out().find("Filling single hole 0 of " + std::to_string(n) + " size " + std::to_string(size0) + "\n"),
              std::string::npos)
        << cap.out();
    b.fillByHoleSize(4, true, true);
    EXPECT_NE(cap.out().find("with size 4\n"), std::string::npos) << cap.out();
    EXPECT_EQ(cap.err(), "");
}

// ------------------------------------------------------------------ lifecycle

TEST(HoleFillerLifecycle, CopyIsIndependentAndMoveLeavesAnEmptyHandle)
{
    MeshPtr m = gridWithHoles();
    HoleFiller original(m.get());
    HoleFiller copy(original);
    // Equal contents at different addresses: the copy owns its own loop list. Filling through it
    // therefore spends that list alone, and the original still reports four holes.
    EXPECT_EQ(*copy.getAllHoles(), *original.getAllHoles());
    EXPECT_NE(copy.getAllHoles(), original.getAllHoles());
    ASSERT_TRUE(copy.fillByHoleSize(4, true, true));
    EXPECT_EQ(copy.getHolesNumber(), 0);
    EXPECT_EQ(original.getHolesNumber(), 4);

    HoleFiller moved(std::move(original));
    EXPECT_EQ(moved.getHolesNumber(), 4);
    // A moved-from filler must still answer calls: a null list, zero holes and a fill that returns
    // false. Copying it gives another empty one.
    EXPECT_EQ(original.getAllHoles(), nullptr);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(original.getHolesNumber(), 0);
    EXPECT_FALSE(original.fillByHoleSize(0, false, false));
    HoleFiller emptyCopy(original);
    EXPECT_EQ(emptyCopy.getAllHoles(), nullptr);

    // The target already holds an analysis of its own, so the assignment has to replace existing
    // state, not just fill an empty object.
    HoleFiller other(m.get());
    other = std::move(moved);
    EXPECT_EQ(other.getHolesNumber(), 4);
    EXPECT_EQ(moved.getAllHoles(), nullptr);  // NOLINT(bugprone-use-after-move)
}

// ------------------------------------------------------------------ broken input

TEST(HoleFillerBrokenInput, UntraceableBoundaryDropsOnlyItsOwnChain)
{
    // A closed cube, a grid hole elsewhere, and two faces sharing the edge 100-101 in
    // the same direction: their boundary is the traceable loop 100, 101, 102 and
    // the chain 101 -> 103 -> 100 that cannot be closed.
    testmesh::CapturePrints cap(true);
    MeshPtr m(testmesh::cube());
    MeshPtr g(testmesh::grid(3));
    cut(g.get(), [](const point& c) { return inBox(c, 1, 2, 1, 2); });
    // The grid's face indices are shifted by the number of vertices already present, and its
    // positions by 5 in x so that it lies apart from the cube.
    const int off = int(m->vertices.size());
    for (const point& p : g->vertices) m->vertices.push_back(p + point(5, 0, 0));
    for (const Mesh::Face& f : g->faces) m->faces.push_back(Mesh::Face(f[0] + off, f[1] + off, f[2] + off));
    const int a = int(m->vertices.size());
    m->vertices.insert(m->vertices.end(), {point(0, 0, 3), point(1, 0, 3), point(0, 1, 3), point(0, -1, 3.5f)});
    // Both faces contain a -> a + 1. Tracing takes it once for the loop of three; the second chain
    // then arrives back at vertex a and finds no edge left to leave by, which is the message
    // expected below.
    m->faces.push_back(Mesh::Face(a, a + 1, a + 2));
    m->faces.push_back(Mesh::Face(a, a + 1, a + 3));

    HoleFiller hf(m.get());
    EXPECT_EQ(hf.getUntracedCount(), 1);
    EXPECT_EQ(loopSizes(hf), (std::multiset<int>{3, 4, 12}));
    EXPECT_NE(cap.out().find("Couldn't find an edge out of vert " + std::to_string(a) + "\n"), std::string::npos)
        << cap.out();

    // The traceable loops are filled as usual.
    const size_t nf = m->faces.size();
    EXPECT_TRUE(hf.fillByHoleSize(4, true, true));
    // The limit of 4 takes the loop of 3, needing one face, and the grid hole of 4, needing two.
    // The rim of 12 and the untraced chain stay open.
    EXPECT_EQ(m->faces.size(), nf + 1 + 2);
}

TEST(HoleFillerBrokenInput, FacesWithIndicesOutOfRangeAreSkippedAndNeverFilled)
{
    // One negative index, one just beyond the 25 vertices of the grid and one very large but still
    // valid as an int.
    for (int badIndex : {-1, 999, 1 << 30}) {
        SCOPED_TRACE(badIndex);
        testmesh::CapturePrints cap(true);
        MeshPtr m(testmesh::grid(4));
        cut(m.get(), [](const point& c) { return inBox(c, 1, 2, 1, 2); });
        // Two of the three indices are valid here, yet the whole face is left out. If its edge 0-1
        // were counted, it would disturb the tracing of the outer rim.
        m->faces.push_back(Mesh::Face(0, 1, badIndex));
        m->faces.push_back(Mesh::Face(badIndex, badIndex, badIndex));
        const auto faces = m->faces;
        const auto verts = m->vertices;

        HoleFiller hf(m.get());
        EXPECT_EQ(hf.getInvalidFaceCount(), 2);
        EXPECT_NE(cap.err(), "");
        // The bad faces' edges are left out; the grid's hole and rim are traced.
        EXPECT_EQ(loopSizes(hf), (std::multiset<int>{4, 16}));
        for (int i = 0; i < hf.getHolesNumber(); ++i) {
            std::vector<point> pts;
            EXPECT_TRUE(hf.getHolePoints(i, pts));
        }
        EXPECT_GE(hf.getNearestHole(point(1.5f, 1.5f, 0)), 0);

        // Even the properly traced loops are not filled while the mesh contains such faces. Both
        // calls must leave faces and vertices exactly as they were, also when each loop is
        // selected explicitly.
        EXPECT_FALSE(hf.fillByHoleSize(0, false, false));
        hf.fillByHoleSelection(std::vector<bool>(size_t(hf.getHolesNumber()), true), false, false);
        EXPECT_EQ(m->faces, faces);
        EXPECT_EQ(m->vertices, verts);
    }
}

TEST(HoleFillerBrokenInput, DegenerateGeometryStillGivesAFiniteClosedPatch)
{
    // A hole whose rim has coinciding and collinear vertices.
    MeshPtr m(testmesh::grid(6));
    cut(m.get(), [](const point& c) { return inBox(c, 1, 5, 1, 5); });
    // Moves the three vertices at y = 2, 3 and 4 onto (1, 1), so four rim vertices coincide. The
    // indices do not change, so the loop still has 16 vertices, some of them joined by edges of
    // zero length.
    for (point& p : m->vertices)
        if (p[0] == 1 && p[1] > 1 && p[1] < 5) p = point(1, 1, 0);  // the left side collapses onto a corner
    for (const Flags& fl : kAllFlags) {
        SCOPED_TRACE(name(fl));
        MeshPtr c = std::make_unique<Mesh>(*m);
        HoleFiller hf(c.get());
        ASSERT_TRUE(hf.fillByHoleSize(16, fl.triangulateOnly, fl.flat));
        EXPECT_FALSE(closedAndOriented(*c));  // outer rim still open
        HoleFiller after(c.get());
        // Loops are defined by indices, not positions, so the coinciding vertices remain separate
        // and the hole must be fully closed, leaving just the rim of 4 * 6 = 24.
        EXPECT_EQ(loopSizes(after), (std::multiset<int>{24}));
        for (const point& p : c->vertices) EXPECT_TRUE(std::isfinite(p[0] + p[1] + p[2]));
    }
}
