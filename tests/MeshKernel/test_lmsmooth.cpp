// Laplacian / Taubin smoothing of meshes and point clouds.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "Mesh.h"
#include "TestMeshes.h"
#include "lmsmooth.h"

using meshkernel::Mesh;
using meshkernel::point;
using testmesh::CapturePrints;

namespace {

using MeshPtr = std::unique_ptr<Mesh>;

// Flat n x n grid (spacing 1) whose vertices get a deterministic z noise of up
// to +-amp; with interiorOnly the border stays in the plane z = 0.
MeshPtr noisy_grid(int n, float amp, bool interiorOnly, unsigned seed = 7)
{
    MeshPtr m(testmesh::grid(n));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-amp, amp);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const bool border = i == 0 || j == 0 || i == n || j == n;
            // The noise is drawn before the border test, so border vertices use up a random number
            // even when it is thrown away. Interior vertices therefore get the same heights for a
            // given seed and size, whichever way interiorOnly is set.
            const float dz = u(rng);
            if (!(interiorOnly && border)) m->vertices[size_t(j * (n + 1) + i)][2] = dz;
        }
    return m;
}

// Measures height from the plane z = 0, not from the mean height, so it serves as a flatness
// measure just for grids that lie around that plane. The mesh must have vertices, since the sum is
// divided by their count.
double rms_height(const Mesh& m)
{
    double s = 0;
    for (const point& p : m.vertices) s += double(p[2]) * p[2];
    return std::sqrt(s / double(m.vertices.size()));
}

// Distances are taken from the origin, so the result is a radius only for a sphere centred there.
// The mesh must not be empty.
double mean_radius(const Mesh& m)
{
    double s = 0;
    for (const point& p : m.vertices) s += meshkernel::len(p);
    return s / double(m.vertices.size());
}

// Distance of grid vertex (i, j) from the border, in rings of neighbours.
int ring_of(int i, int j, int n) { return std::min(std::min(i, j), std::min(n - i, n - j)); }

// Compares with float == and no tolerance. 0.0 and -0.0 count as equal, and a NaN coordinate makes
// two points unequal, so a vertex that turned into NaN is reported as moved.
bool bitwise_equal(const point& a, const point& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// Mean of the positions of v's neighbours (all of them).
point neighbour_mean(const Mesh& m, int v)
{
    // The neighbour table must already be built and v must have at least one neighbour, because
    // the sum is divided by the list's size.
    point s(0, 0, 0);
    for (int j : m.neighbors[size_t(v)]) s = s + m.vertices[size_t(j)];
    return s / float(m.neighbors[size_t(v)].size());
}

// Sets the OpenMP thread count for one scope. The old limit is read in the initializer, before the
// body changes it, and the destructor puts it back even when a failed ASSERT returns early, so
// later tests are not affected.
struct OmpThreads {
    explicit OmpThreads(int n) : saved(omp_get_max_threads()) { omp_set_num_threads(n); }
    ~OmpThreads() { omp_set_num_threads(saved); }
    int saved;
};

}  // namespace

// ---------------------------------------------------------------- umbrella step

TEST(Umbrella, InteriorVertexLandsOnPreStepNeighbourMean)
{
    MeshPtr m = noisy_grid(8, 0.5f, false);
    // Both tables are built before the copy so that the snapshot carries them; the loop below
    // reads them from there, together with the positions from before the step.
    m->need_neighbors();
    m->need_adjacentfaces();
    const Mesh before(*m);
    meshkernel::umbrella(m.get(), 1.0f, true, false, false);
    for (int v = 0; v < int(m->vertices.size()); ++v) {
        // The faces around an interior vertex close into a ring, giving as many neighbours as
        // faces. On the border the fan is open and has one neighbour more: corner (0,0) has three
        // neighbours but two faces. Unequal counts therefore pick out the border, which this call
        // holds fixed.
        if (before.neighbors[size_t(v)].size() != before.adjacentfaces[size_t(v)].size()) {
            EXPECT_TRUE(bitwise_equal(m->vertices[size_t(v)], before.vertices[size_t(v)])) << "fixed boundary vertex " << v;
            continue;
        }
        // With a step of 1.0 the vertex goes the whole way to the mean. The mean must come from
        // the snapshot, since the neighbours in m have moved as well.
        const point want = neighbour_mean(before, v);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(m->vertices[size_t(v)][k], want[k], 1e-5f) << v;
    }
    EXPECT_FALSE(m->bbox.valid);
    EXPECT_FALSE(m->bsphere.valid);
}

TEST(Umbrella, FreeBorderMovesOnlyTowardBorderNeighbours)
{
    // Border flat at z = 0, interior lifted to z = 5: a free border vertex follows
    // only its border neighbours and so stays in the plane.
    const int n = 6;
    MeshPtr m(testmesh::grid(n));
    for (int j = 1; j < n; ++j)
        for (int i = 1; i < n; ++i) m->vertices[size_t(j * (n + 1) + i)][2] = 5.0f;
    meshkernel::umbrella(m.get(), 1.0f, false, false, false);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            if (ring_of(i, j, n) == 0) {
                EXPECT_EQ(m->vertices[size_t(j * (n + 1) + i)][2], 0.0f) << i << "," << j;
            }
        }
    // Corner (0,0): border neighbours (1,0) and (0,1), interior neighbour (1,1).
    const point c = m->vertices[0];
    // The mean of (1,0) and (0,1) is (0.5, 0.5). If the interior neighbour (1,1) were counted too,
    // x and y would both come out as 2/3.
    EXPECT_FLOAT_EQ(c[0], 0.5f);
    EXPECT_FLOAT_EQ(c[1], 0.5f);
}

TEST(Umbrella, TangentialCancelsDisplacementAlongNormal)
{
    // Normals given as (0, 0, 1) everywhere (existing normals are used as they
    // are); a lifted vertex amid a symmetric neighbourhood is pulled straight down.
    const int n = 6;
    // Index of grid vertex (3, 3), the centre of the 7 x 7 vertices: 3 * 7 + 3 = 24.
    const int lifted = 3 * (n + 1) + 3;
    for (const bool tangential : {true, false}) {
        SCOPED_TRACE(tangential);
        MeshPtr m(testmesh::grid(n));
        m->vertices[size_t(lifted)][2] = 1.0f;
        m->normals.assign(m->vertices.size(), point(0, 0, 1));
        const Mesh before(*m);
        meshkernel::umbrella(m.get(), 1.0f, true, false, tangential);
        if (tangential) {
            // With normals along z, removing the normal part of the displacement leaves z
            // untouched, so the heights must match exactly, the lifted vertex's 1.0 included.
            for (size_t v = 0; v < m->vertices.size(); ++v) EXPECT_EQ(m->vertices[v][2], before.vertices[v][2]) << v;
        } else {
            // All neighbours of the lifted vertex lie at z = 0, so a full step brings it down to
            // exactly 0. The vertex beside it moves the other way, because its mean includes the
            // old height 1.
            EXPECT_EQ(m->vertices[size_t(lifted)][2], 0.0f);
            EXPECT_GT(m->vertices[size_t(lifted + 1)][2], 0.0f);
        }
        // The lifted vertex's neighbours are symmetric in x and y.
        EXPECT_FLOAT_EQ(m->vertices[size_t(lifted)][0], 3.0f);
        EXPECT_FLOAT_EQ(m->vertices[size_t(lifted)][1], 3.0f);
    }
}

TEST(Umbrella, SelectionAndUnusableEntriesAreRespected)
{
    MeshPtr m = noisy_grid(10, 0.5f, false);
    // An isolated vertex, a face naming a vertex that does not exist, and a
    // selection shorter than the vertex table (missing bits count as clear).
    m->vertices.push_back(point(3.5f, 3.5f, 2.0f));
    // Added before any neighbour table is requested here, so the tables the smoothing needs have
    // to be built with the bad index 100000 present.
    m->faces.push_back(Mesh::Face(0, 1, 100000));
    const size_t nv = m->vertices.size();
    // The mesh has 11 * 11 + 1 = 122 vertices, so the selection holds 61 bits and the even indices
    // 0 to 60 are set, 31 vertices in all. The isolated vertex, number 121, lies past its end.
    m->selectionVertices.assign(nv / 2, false);
    for (size_t v = 0; v < nv / 2; v += 2) m->selectionVertices[v] = true;
    const Mesh before(*m);
    meshkernel::umbrella(m.get(), 1.0f, false, true, false);
    int moved = 0;
    for (size_t v = 0; v < nv; ++v) {
        const bool selected = v < nv / 2 && v % 2 == 0;
        if (!selected) {
            EXPECT_TRUE(bitwise_equal(m->vertices[v], before.vertices[v])) << v;
        } else {
            moved += !bitwise_equal(m->vertices[v], before.vertices[v]);
        }
    }
    // A lower bound well under the 31 selected vertices: it shows that the selection lets vertices
    // move, without demanding it of each one.
    EXPECT_GT(moved, 20);
    EXPECT_EQ(m->selectionVertices, before.selectionVertices);
}

TEST(Umbrella, Umbrella2SwitchesChooseWhichVerticesMove)
{
    struct Case {
        bool boundary, interior;
    };
    const int n = 8;
    // All four combinations are run, so each switch is tested both with and without the other.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "boundary " << c.boundary << " interior " << c.interior);
        MeshPtr m = noisy_grid(n, 0.5f, false);
        const Mesh before(*m);
        meshkernel::lmsmooth2(m.get(), 3, true, c.boundary, c.interior, false);
        int movedBorder = 0, movedInterior = 0;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                const size_t v = size_t(j * (n + 1) + i);
                const bool moved = !bitwise_equal(m->vertices[v], before.vertices[v]);
                (ring_of(i, j, n) == 0 ? movedBorder : movedInterior) += moved;
            }
        // Comparing with the switch tests both directions: a group that is switched off must have
        // no moved vertex at all, while one that is switched on needs at least one.
        EXPECT_EQ(movedBorder > 0, c.boundary);
        EXPECT_EQ(movedInterior > 0, c.interior);
        EXPECT_EQ(m->normals.size(), 0u);  // lmsmooth2 does not compute normals
    }
}

// ---------------------------------------------------------------- lmsmooth on meshes

TEST(Lmsmooth, NoisyPlaneGetsFlatter)
{
    struct Case {
        bool taubin;
        double maxRatio;
    };
    // The limits are fractions of the starting height. Taubin gets the looser one because its
    // negative step gives back part of what the positive step removes.
    for (const Case c : {Case{false, 0.2}, Case{true, 0.6}}) {
        SCOPED_TRACE(testing::Message() << "taubin " << c.taubin);
        MeshPtr m = noisy_grid(30, 0.2f, true);
        const double before = rms_height(*m);
        // The border was left at z = 0 and is held fixed, so the interior is drawn toward the same
        // plane that rms_height measures from.
        meshkernel::lmsmooth(m.get(), 10, c.taubin, false, true, false, false, 3, 1.0f);
        EXPECT_LT(rms_height(*m), c.maxRatio * before);
    }
}

TEST(Lmsmooth, TaubinShrinksSphereMuchLessThanLaplacian)
{
    MeshPtr lap(testmesh::sphere(10.0f, 40, 20));
    MeshPtr taubin(new Mesh(*lap));
    meshkernel::lmsmooth(lap.get(), 10, false, false, false, false, false, 0, 1.0f);
    meshkernel::lmsmooth(taubin.get(), 10, true, false, false, false, false, 0, 1.0f);
    const double lapLoss = 10.0 - mean_radius(*lap);
    // The Laplacian loss keeps its sign, since that sphere has to shrink. Taubin may end slightly
    // larger or smaller, so its deviation is taken as an absolute value: for a Laplacian loss of
    // 0.5 it must stay below 0.05.
    const double taubinLoss = std::fabs(10.0 - mean_radius(*taubin));
    EXPECT_GT(lapLoss, 0.3);
    EXPECT_LT(taubinLoss, 0.1 * lapLoss);
}

TEST(Lmsmooth, TaubinIsAlternatingStepsAndIgnoresStep)
{
    MeshPtr a = noisy_grid(12, 0.3f, false);
    MeshPtr b(new Mesh(*a));
    // The step of 7.5 is far from the factors used below, so any influence it had on the Taubin
    // run would break the exact comparison.
    meshkernel::lmsmooth(a.get(), 3, true, true, false, false, false, 0, 7.5f);
    // The tangential step uses existing normals as they are, so they are computed once here and
    // the loop asks for no refresh between steps. The exact match requires lmsmooth to use the
    // starting normals throughout too.
    b->need_normals();
    for (int it = 0; it < 3; ++it) {
        meshkernel::umbrella(b.get(), 0.33f, false, false, true);
        // A negative factor moves vertices away from their neighbours' mean, which counters the
        // shrinking of the step before it. The order matters: the positive step comes first in
        // each iteration.
        meshkernel::umbrella(b.get(), -0.331f, false, false, true);
    }
    for (size_t v = 0; v < a->vertices.size(); ++v) EXPECT_TRUE(bitwise_equal(a->vertices[v], b->vertices[v])) << v;
}

TEST(Lmsmooth, FixedBoundaryKeepsBorderBitwise)
{
    const int n = 10;
    MeshPtr m = noisy_grid(n, 0.5f, false);
    const Mesh before(*m);
    meshkernel::lmsmooth(m.get(), 5, true, false, true, false, false, 3, 1.0f);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            if (ring_of(i, j, n) == 0) {
                const size_t v = size_t(j * (n + 1) + i);
                EXPECT_TRUE(bitwise_equal(m->vertices[v], before.vertices[v])) << v;
            }
}

TEST(Lmsmooth, BoundaryRingsMoveOnlyBorderAndRings)
{
    const int n = 16;
    struct Case {
        bool priorSelection;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.priorSelection);
        MeshPtr m = noisy_grid(n, 0.5f, false);
        // Filled with a marker value so that the check at the end can tell that ring mode discards
        // the caller's flags.
        m->flags.assign(m->vertices.size(), 42u);
        if (c.priorSelection) {
            m->selectionVertices.assign(m->vertices.size(), false);
            // Vertex 5 is on the border and vertex 100 is (15, 5), in ring 1. If this selection
            // still limited the smoothing, just these two could move and the count below would
            // fail.
            m->selectionVertices[5] = m->selectionVertices[100] = true;
        }
        const Mesh before(*m);
        // fixed boundary and selected only are overridden by the ring mode.
        meshkernel::lmsmooth(m.get(), 5, false, false, true, true, true, 3, 1.0f);
        int movedInRings = 0;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                const size_t v = size_t(j * (n + 1) + i);
                const bool moved = !bitwise_equal(m->vertices[v], before.vertices[v]);
                // Ring 0 is the border itself, so a ring count of 3 covers rings 0 to 3.
                if (ring_of(i, j, n) > 3) {
                    EXPECT_FALSE(moved) << i << "," << j;
                } else {
                    movedInRings += moved;
                }
            }
        // Rings 0 to 3 are the whole grid less its inner square: 17 * 17 - 9 * 9 = 289 - 81 = 208
        // vertices for n = 16.
        EXPECT_EQ(movedInRings, (n + 1) * (n + 1) - (n - 7) * (n - 7)) << "every ring vertex moves";
        EXPECT_EQ(m->selectionVertices, before.selectionVertices);
        EXPECT_TRUE(m->flags.empty());
    }
}

TEST(Lmsmooth, RingFlagWithZeroRingsIsPlainSmoothing)
{
    const int n = 10;
    MeshPtr m = noisy_grid(n, 0.5f, false);
    m->selectionVertices.assign(m->vertices.size(), true);
    m->flags.assign(m->vertices.size(), 9u);
    MeshPtr plain(new Mesh(*m));
    meshkernel::lmsmooth(m.get(), 4, false, false, true, false, true, 0, 1.0f);
    meshkernel::lmsmooth(plain.get(), 4, false, false, true, false, false, 0, 1.0f);
    for (size_t v = 0; v < m->vertices.size(); ++v) EXPECT_TRUE(bitwise_equal(m->vertices[v], plain->vertices[v])) << v;
    EXPECT_EQ(m->selectionVertices, std::vector<bool>(m->vertices.size(), true));
    // Unlike a run with a positive ring count, which empties the flags, zero rings must leave them
    // in place.
    EXPECT_EQ(m->flags.size(), m->vertices.size());
}

TEST(Lmsmooth, ZeroIterationsOnlyRefreshesNormalsAndBounds)
{
    MeshPtr m = noisy_grid(6, 0.3f, false);
    // Deliberately wrong normals, so that a refresh shows up in the comparison. The bounds are
    // built next for the same reason: they have to be valid beforehand for the later checks to
    // prove that they were invalidated.
    m->normals.assign(m->vertices.size(), point(1, 0, 0));
    m->need_bbox();
    m->need_bsphere();
    const Mesh before(*m);
    meshkernel::lmsmooth(m.get(), 0, true, true, false, false, true, 3, 1.0f);
    MeshPtr fresh(new Mesh(before));
    // The copy carries the wrong (1, 0, 0) normals, so true is passed to have them rebuilt from
    // the unchanged positions.
    fresh->need_normals(true);
    for (size_t v = 0; v < m->vertices.size(); ++v) {
        EXPECT_TRUE(bitwise_equal(m->vertices[v], before.vertices[v])) << v;
        EXPECT_TRUE(bitwise_equal(m->normals[v], fresh->normals[v])) << v;
    }
    EXPECT_FALSE(m->bbox.valid);
    EXPECT_FALSE(m->bsphere.valid);
}

TEST(Lmsmooth, IsolatedVertexNeverMoves)
{
    MeshPtr m = noisy_grid(8, 0.3f, false);
    const point lone(4.5f, 4.5f, 3.0f);
    // No face refers to this vertex, so it has no neighbours and there is no mean to move to. It
    // is appended last, which is why back() finds it afterwards.
    m->vertices.push_back(lone);
    meshkernel::lmsmooth(m.get(), 5, true, true, false, false, true, 2, 1.0f);
    EXPECT_TRUE(bitwise_equal(m->vertices.back(), lone));
}

TEST(Lmsmooth, SameResultWithOneAndManyThreads)
{
    MeshPtr base = noisy_grid(100, 0.3f, false);
    base->vertices.push_back(point(1, 2, 3));  // isolated
    std::vector<MeshPtr> out;
    for (const int threads : {1, 4}) {
        // Lives for one pass of the loop, so the previous thread limit is back before the next
        // pass sets its own.
        OmpThreads tc(threads);
        out.emplace_back(new Mesh(*base));
        meshkernel::lmsmooth(out.back().get(), 6, true, true, false, false, true, 3, 1.0f);
        out.emplace_back(new Mesh(*base));
        meshkernel::lmsmooth(out.back().get(), 6, false, false, false, false, false, 0, 1.0f);
    }
    // The results are stored as Taubin then Laplacian for one thread, followed by the same pair
    // for four threads. Entry k and entry k + 2 are thus the same smoothing under different thread
    // counts.
    for (size_t k = 0; k < 2; ++k)
        for (size_t v = 0; v < base->vertices.size(); ++v)
            ASSERT_TRUE(bitwise_equal(out[k]->vertices[v], out[k + 2]->vertices[v])) << k << " " << v;
}

TEST(Lmsmooth, NullAndEmptyMeshesAreLeftAlone)
{
    CapturePrints cap(true);
    meshkernel::lmsmooth(nullptr, 3, true, true, false, false, true, 3, 1.0f);
    meshkernel::lmsmooth2(nullptr, 3, true, true, true, false);
    meshkernel::umbrella(nullptr, 1.0f, false, false, true);
    meshkernel::umbrellaCloud(nullptr, 1.0f, true);
    Mesh empty;
    meshkernel::lmsmooth(&empty, 3, true, true, false, false, true, 3, 1.0f);
    meshkernel::lmsmooth2(&empty, 3, true, true, true, false);
    EXPECT_TRUE(empty.vertices.empty());
    EXPECT_TRUE(empty.normals.empty());
    // An empty mesh must come back without any table having been filled on the way.
    EXPECT_TRUE(empty.neighbors.empty());
}

TEST(Lmsmooth, VerboseLines)
{
    MeshPtr m(testmesh::tetrahedron());
    CapturePrints cap(true);
    meshkernel::lmsmooth(m.get(), 1, false, false, false, false, false, 0, 1.0f);
    const std::string& out = cap.out();
    const size_t start = out.find("Smoothing mesh... ");
    ASSERT_NE(start, std::string::npos);
    // The search starts at the opening message, so a "Done." printed earlier would not satisfy it.
    EXPECT_NE(out.find("Done.\n", start), std::string::npos);
}

// ---------------------------------------------------------------- point clouds

TEST(LmsmoothCloud, EveryPointAveragesItsSixNearestOnce)
{
    // Planar cloud with jittered spacing and given normals (0, 0, 1): one
    // iteration is a 0.33 step and a -0.331 step toward the mean of the 6
    // nearest points, found once before the steps (brute force here).
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    std::vector<point> pts;
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < 12; ++i) pts.push_back(point(i + jitter(rng), j + jitter(rng), 0.0f));
    MeshPtr m(testmesh::make(pts, {}));
    m->normals.assign(pts.size(), point(0, 0, 1));
    const size_t nv = pts.size();
    std::vector<std::vector<size_t>> nearest(nv);
    for (size_t v = 0; v < nv; ++v) {
        std::vector<std::pair<float, size_t>> d;
        // The point itself is in the list at distance 0, so its six nearest are itself and five
        // others. Sorting pairs settles equal distances by the lower index.
        for (size_t w = 0; w < nv; ++w) d.push_back({meshkernel::dist2(pts[v], pts[w]), w});
        std::sort(d.begin(), d.end());
        for (int k = 0; k < 6; ++k) nearest[v].push_back(d[size_t(k)].second);
    }
    std::vector<point> want = pts;
    for (const float f : {0.33f, -0.331f}) {
        // Each step reads a frozen copy, so the order in which points are visited has no effect.
        // The lists in nearest are not searched again after the first step has moved the points.
        const std::vector<point> prev = want;
        for (size_t v = 0; v < nv; ++v) {
            point mean(0, 0, 0);
            for (size_t w : nearest[v]) mean = mean + prev[w] / 6.0f;
            want[v] = prev[v] + f * (mean - prev[v]);
        }
    }

    // The Taubin argument is false and the step is 1.0, yet the expected positions come from the
    // 0.33 and -0.331 pair: on a cloud these arguments do not select a plain Laplacian step.
    meshkernel::lmsmooth(m.get(), 1, false, false, false, false, false, 0, 1.0f);
    for (size_t v = 0; v < nv; ++v)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(m->vertices[v][k], want[v][k], 1e-5f) << v;
    EXPECT_TRUE(m->neighbors.empty());
    // A new cloud made from the smoothed positions gives the reference normals, so the (0, 0, 1)
    // normals supplied at the start must have been replaced.
    MeshPtr fresh(testmesh::make(m->vertices, {}));
    fresh->need_normals();
    for (size_t v = 0; v < nv; ++v) EXPECT_TRUE(bitwise_equal(m->normals[v], fresh->normals[v])) << v;
    EXPECT_FALSE(m->bbox.valid);
    // The emptied neighbour table must not be taken as built.
    m->need_neighbors();
    EXPECT_TRUE(m->neighbors.empty());
}

TEST(LmsmoothCloud, FewerThanFourPointsNeverMove)
{
    MeshPtr m(testmesh::make({{0, 0, 0}, {1, 0, 0.5f}, {0, 1, -0.5f}}, {}));
    const Mesh before(*m);
    // Iterations, Taubin, fixed boundary, selection and rings are all switched on, to show that
    // none of them gets a cloud this small to move.
    meshkernel::lmsmooth(m.get(), 10, true, true, true, true, true, 3, 1.0f);
    for (size_t v = 0; v < 3; ++v) EXPECT_TRUE(bitwise_equal(m->vertices[v], before.vertices[v]));
}

TEST(LmsmoothCloud, CloudStepAveragesUsableEntriesOnly)
{
    MeshPtr m(testmesh::make({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 0}, {2, 2, 8}}, {}));
    m->neighbors.assign(5, {});
    m->neighbors[0] = {0, 1, 2, 3};        // four: moves onto their mean (2, 2, 0)
    m->neighbors[1] = {1, 0, 3};           // three: stays
    m->neighbors[2] = {2, 0, 3, 999999};   // three usable indices: stays
    m->neighbors[3] = {3, 0, 1, 2, 4, -1};  // five usable ones: (2, 2, 1.6)
    // neighbors[4] absent from a short table would also stay: drop it.
    m->neighbors.resize(4);
    const Mesh before(*m);
    meshkernel::umbrellaCloud(m.get(), 1.0f, false);
    // Compared exactly because the coordinates are small integers divided by four. Point 3
    // averages five points, giving z = 8 / 5 = 1.6, which float cannot hold exactly, so it gets a
    // tolerance.
    EXPECT_TRUE(bitwise_equal(m->vertices[0], point(2, 2, 0)));
    EXPECT_TRUE(bitwise_equal(m->vertices[1], before.vertices[1]));
    EXPECT_TRUE(bitwise_equal(m->vertices[2], before.vertices[2]));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m->vertices[3][k], point(2, 2, 1.6f)[k], 1e-6f);
    EXPECT_TRUE(bitwise_equal(m->vertices[4], before.vertices[4]));
    EXPECT_EQ(m->neighbors.size(), 4u);  // read only
}

TEST(LmsmoothCloud, SameResultWithOneAndManyThreads)
{
    MeshPtr base = noisy_grid(100, 0.3f, false);
    // Without faces the 101 * 101 grid vertices are smoothed as a point cloud, enough points to
    // share out among four threads.
    base->faces.clear();
    std::vector<MeshPtr> out;
    for (const int threads : {1, 4}) {
        OmpThreads tc(threads);
        out.emplace_back(new Mesh(*base));
        meshkernel::lmsmooth(out.back().get(), 4, false, false, false, false, false, 0, 1.0f);
    }
    for (size_t v = 0; v < base->vertices.size(); ++v)
        ASSERT_TRUE(bitwise_equal(out[0]->vertices[v], out[1]->vertices[v])) << v;
}
