// The advancing-front point-cloud mesher: its search grid against brute force,
// the front queue, the seed, the post-processing on hand-built surfaces, the
// pipeline through the adapter, and whole surfaces grown over sphere samples;
// the ball-pivoting variant, the hole filler, the geometry helpers and the
// random test clouds.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "SDF/LibAFT.h"
#include "SDF/aft_geometry.h"
#include "SDF/aft_meshgrowing.h"
#include "SDF/aft_sds3d.h"

using namespace meshkernel;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

double d2(const Coord3D& a, const Coord3D& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
}

std::vector<Coord3D> randomCloud(int n, unsigned seed, double flatZ = 1.0)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-5.0, 5.0);
    std::vector<Coord3D> p(static_cast<size_t>(n));
    for (Coord3D& c : p) c = {u(rng), u(rng), u(rng) * flatZ};
    return p;
}

// Evenly spread points on a sphere (golden-angle spiral).
std::vector<Coord3D> spherePoints(int n, double r)
{
    std::vector<Coord3D> p(static_cast<size_t>(n));
    const double ga = M_PI * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < n; ++i) {
        const double z = 1.0 - 2.0 * (i + 0.5) / n, s = std::sqrt(1.0 - z * z);
        p[size_t(i)] = {r * s * std::cos(ga * i), r * s * std::sin(ga * i), r * z};
    }
    return p;
}

struct Surface {
    std::vector<std::array<int, 3>> faces;
    int numPoints = 0;
};

Surface runAdapter(const std::vector<Coord3D>& pts, bool* ok = nullptr, std::string* printed = nullptr)
{
    LibAFT aft;
    EXPECT_TRUE(aft.setNumPoints(int(pts.size())));
    for (size_t i = 0; i < pts.size(); ++i) aft.setPoint(int(i), float(pts[i].x), float(pts[i].y), float(pts[i].z));
    testing::internal::CaptureStdout();
    const bool done = aft.triangulate();
    const std::string out = testing::internal::GetCapturedStdout();
    if (ok) *ok = done;
    if (printed) *printed = out;
    Surface s;
    s.numPoints = aft.getNumPoints();
    for (int i = 0; i < aft.getNumFaces(); ++i) {
        int a, b, c;
        EXPECT_TRUE(aft.getTriangulationFaceIndices(i, a, b, c));
        s.faces.push_back({a, b, c});
    }
    int a, b, c;
    EXPECT_FALSE(aft.getTriangulationFaceIndices(aft.getNumFaces(), a, b, c));
    return s;
}

// Closed, every edge in exactly two faces running opposite ways; Euler
// characteristic of the used vertices.
struct Topology {
    int border = 0, sameWay = 0, euler = 0;
};

Topology topology(const Surface& s)
{
    std::map<std::pair<int, int>, int> directed;
    std::set<int> used;
    Topology t;
    for (const auto& f : s.faces)
        for (int k = 0; k < 3; ++k) {
            used.insert(f[size_t(k)]);
            if (directed[{f[size_t(k)], f[size_t((k + 1) % 3)]}]++) ++t.sameWay;
        }
    std::set<std::pair<int, int>> edges;
    for (const auto& [e, n] : directed) {
        edges.insert({std::min(e.first, e.second), std::max(e.first, e.second)});
        if (!directed.count({e.second, e.first})) ++t.border;
    }
    t.euler = int(used.size()) - int(edges.size()) + int(s.faces.size());
    return t;
}

// Loads a triangle list into a mesher's tables as the front would have left
// it: every edge stored the way its first triangle runs, closed by a second.
void loadSurface(MESHGROWING& m, std::vector<double>& coords, const std::vector<std::array<int, 3>>& faces)
{
    ASSERT_TRUE(m.ImportPoints_Pointers(coords.data(), int(coords.size() / 3)));
    for (const auto& f : faces) {
        const int t = m.numTriangles++;
        m.T.push_back(f);
        for (int k = 0; k < 3; ++k) {
            const int a = f[size_t(k)], b = f[size_t((k + 1) % 3)];
            const int e = m.edgeMap.GetEdge(a, b);
            if (e < 0) {
                m.E.push_back({a, b, t, -1});
                m.edgeMap.AddEdge(a, b, m.numEdges++);
                ++m.pointEdges[size_t(a)];
                ++m.pointEdges[size_t(b)];
            } else {
                m.E[size_t(e)].state = t;
            }
            ++m.pointTriangles[size_t(a)];
        }
    }
}

}  // namespace

// ------------------------------------------------------------------ search grid

TEST(PointSearchGrid, SearchesAgreeWithBruteForceAndNeverReturnRemovedPoints)
{
    std::vector<Coord3D> pts = randomCloud(3000, 1);
    pts[17] = pts[5];  // a duplicate
    SDS3D grid;
    ASSERT_EQ(grid.BuildSDS(pts.data(), int(pts.size())), SDS3D::kOk);
    EXPECT_GT(grid.numCells, 0);

    std::mt19937 rng(2);
    std::uniform_int_distribution<int> pick(0, int(pts.size()) - 1);
    std::vector<uint8_t> gone(pts.size(), 0);
    auto check = [&](const Coord3D& q, int exclude) {
        int bestI = -1;
        double best = kInf;
        for (size_t i = 0; i < pts.size(); ++i)
            if (!gone[i] && int(i) != exclude && d2(q, pts[i]) < best * best) {
                best = std::sqrt(d2(q, pts[i]));
                bestI = int(i);
            }
        int idx = -7;
        double dist = -1;
        grid.SearchClosestExclusive(&q, &idx, &dist, exclude);
        EXPECT_DOUBLE_EQ(dist, best);
        if (bestI >= 0) {
            EXPECT_EQ(d2(q, pts[size_t(idx)]), d2(q, pts[size_t(bestI)]));
        }

        const double r = 0.9;
        grid.SearchRadiusExclusive(&q, r, exclude);
        std::set<int> got(grid.result.begin(), grid.result.begin() + grid.numResult), want;
        for (size_t i = 0; i < pts.size(); ++i)
            if (!gone[i] && int(i) != exclude && d2(q, pts[i]) < r * r) want.insert(int(i));
        EXPECT_EQ(got, want);
        EXPECT_EQ(grid.numResult, int(want.size()));
        const int inside = grid.EmptyBallTest(&q, r * r);
        if (want.empty() && exclude < 0) {
            EXPECT_EQ(inside, -1);
        }
        if (inside >= 0) {
            EXPECT_LT(d2(q, pts[size_t(inside)]), r * r);
        }

        int kIdx[4];
        double kD[4];
        grid.SearchKClosestExclusive(&q, kIdx, kD, 4, exclude);
        std::vector<double> all;
        for (size_t i = 0; i < pts.size(); ++i)
            if (!gone[i] && int(i) != exclude) all.push_back(std::sqrt(d2(q, pts[i])));
        std::sort(all.begin(), all.end());
        for (int j = 0; j < 4; ++j) EXPECT_DOUBLE_EQ(kD[3 - j], all[size_t(j)]);
        for (int j = 0; j < 4; ++j) EXPECT_FALSE(gone[size_t(kIdx[j])]);
    };

    // Queries on the points themselves, inside the box and far outside it.
    for (int i = 0; i < 100; ++i) check(pts[size_t(pick(rng))], -1);
    for (int i = 0; i < 100; ++i) {
        const int p = pick(rng);
        check(pts[size_t(p)], p);
    }
    for (const Coord3D& q : {Coord3D{40, 0, 0}, Coord3D{-30, 25, -60}, Coord3D{0, 0, 1e4}}) check(q, -1);

    // The duplicate is at distance 0.
    int idx = -1;
    double dist = -1;
    grid.SearchClosestExclusive(&pts[5], &idx, &dist, 5);
    EXPECT_EQ(dist, 0.0);
    EXPECT_EQ(idx, 17);

    // Removing half the points, point 0 included (last in its cell's order).
    for (size_t i = 0; i < pts.size(); i += 2) {
        grid.RemovePoint(int(i));
        gone[i] = 1;
    }
    for (int i = 0; i < 100; ++i) check(pts[size_t(pick(rng))], -1);
    const double box[6] = {-5, 5, -5, 5, -5, 5};
    grid.GetPointsInRange(box);
    EXPECT_EQ(grid.numResult, int(pts.size()) / 2);
    const double part[6] = {-1, 2, -3, 0.5, 0, 5};
    grid.SearchCuboid(part);
    int want = 0;
    for (size_t i = 0; i < pts.size(); ++i)
        want += !gone[i] && pts[i].x >= -1 && pts[i].x <= 2 && pts[i].y >= -3 && pts[i].y <= 0.5 && pts[i].z >= 0;
    EXPECT_EQ(grid.numResult, want);
    for (int i = 0; i < grid.numResult; ++i) EXPECT_FALSE(gone[size_t(grid.result[size_t(i)])]);

    // Everything removed: nothing is found, the index is left unchanged.
    for (size_t i = 1; i < pts.size(); i += 2) grid.RemovePoint(int(i));
    idx = 123;
    grid.SearchClosest(&pts[3], &idx, &dist);
    EXPECT_EQ(dist, kInf);
    EXPECT_EQ(idx, 123);
}

TEST(PointSearchGrid, EmptyBallJustInsideACircumsphereIgnoresItsPoints)
{
    // Three points on the unit sphere around the origin, a fourth outside it.
    std::vector<Coord3D> pts = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1.5}};
    SDS3D grid;
    ASSERT_EQ(grid.BuildSDS(pts.data(), 4), SDS3D::kOk);
    const Coord3D o{0, 0, 0};
    EXPECT_EQ(grid.EmptyBallTest(&o, 1.0 * 0.9999999), -1);
    EXPECT_GE(grid.EmptyBallTest(&o, 1.0000001), 0);
}

TEST(PointSearchGrid, BuildFailuresAreReported)
{
    struct Case {
        const char* name;
        std::vector<Coord3D> pts;
        double perCell, size;
        int result;
    } cases[] = {
        {"flat on z: no automatic size", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, 0.5, 0.0, SDS3D::kNoAutomaticSize},
        {"flat but with an explicit size", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, 0.5, 0.25, SDS3D::kOk},
        {"negative density", {{0, 0, 0}, {1, 1, 1}}, -1.0, 0.0, SDS3D::kBadDensity},
        {"not finite", {{0, 0, 0}, {NAN, 1, 1}, {2, 2, 2}}, 0.5, 0.0, SDS3D::kNotFinite},
        {"no points", {}, 0.5, 0.0, SDS3D::kNoPoints},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDS3D grid;
        grid.pointsPerCell = c.perCell;
        grid.cellSize = c.size;
        EXPECT_EQ(grid.BuildSDS(c.pts.empty() ? nullptr : c.pts.data(), int(c.pts.size())), c.result);
        int idx = -1;
        double dist = 0;
        const Coord3D q{0.2, 0.3, 0};
        grid.SearchClosest(&q, &idx, &dist);
        EXPECT_EQ(dist == kInf, c.result != SDS3D::kOk);
    }

    // A nearly flat cloud: the grid stays within 8 cells per point and exact.
    std::vector<Coord3D> thin = randomCloud(2000, 3, 1e-7);
    SDS3D grid;
    ASSERT_EQ(grid.BuildSDS(thin.data(), 2000), SDS3D::kOk);
    EXPECT_LE(double(grid.numCells), 8.0 * 2000 + 64);
    int idx = -1;
    double dist = 0;
    grid.SearchClosestExclusive(&thin[7], &idx, &dist, 7);
    double best = kInf;
    for (int i = 0; i < 2000; ++i)
        if (i != 7) best = std::min(best, std::sqrt(d2(thin[7], thin[size_t(i)])));
    EXPECT_DOUBLE_EQ(dist, best);
}

// ------------------------------------------------------------------ front queue

TEST(FrontQueue, LevelsComeOutLowestFirstAndBadCallsChangeNothing)
{
    std::vector<int> store(64, -1);
    SMALLPRIORITYQUEUE q;
    q.Set(store.data(), 3);
    int e = 99;
    EXPECT_FALSE(q.Pop(&e));
    EXPECT_EQ(e, 99);
    q.Push(7, 3);  // not below the level count
    EXPECT_TRUE(q.IsEmpty());

    q.Push(20, 2);
    q.Push(10, 1);
    q.PushHigh(1);
    q.Push(21, 2);
    q.PushHigh(2);
    std::vector<int> order;
    while (q.Pop(&e)) order.push_back(e);
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 2), (std::vector<int>{2, 1}));
    EXPECT_EQ(order[2], 10);
    EXPECT_EQ(std::set<int>(order.begin() + 3, order.end()), (std::set<int>{20, 21}));

    // Popping the last item and pushing on a level keeps the new item.
    q.Push(5, 2);
    ASSERT_TRUE(q.Pop(&e));
    EXPECT_EQ(e, 5);
    q.Push(6, 1);
    EXPECT_EQ(q.size(), 1);
    ASSERT_TRUE(q.Pop(&e));
    EXPECT_EQ(e, 6);
}

// ------------------------------------------------------------------ seed

TEST(SeedTriangle, TetrahedronSeedFacesAwayFromTheFourthPoint)
{
    const double s = 1.0 / std::sqrt(2.0);
    std::vector<double> c = {1, 0, -s, -1, 0, -s, 0, 1, s, 0, -1, s};
    for (int rot = 0; rot < 4; ++rot) {
        SCOPED_TRACE(rot);
        std::vector<double> pts(c);
        std::rotate(pts.begin(), pts.begin() + 3 * rot, pts.end());
        MESHGROWING m;
        ASSERT_TRUE(m.ImportPoints_Pointers(pts.data(), 4));
        ASSERT_EQ(m.sds.BuildSDS(m.P, 4), SDS3D::kOk);
        m.queue.Set(m.work.data(), 5);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(m.SeedTriangle(false));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Found: "), std::string::npos);
        ASSERT_EQ(m.numTriangles, 1);
        ASSERT_EQ(m.numEdges, 3);
        const auto& t = m.T[0];
        int fourth = 6 - t[0] - t[1] - t[2];
        const Coord3D &a = m.P[t[0]], &b = m.P[t[1]], &cc = m.P[t[2]], &f = m.P[fourth];
        const Coord3D u{b.x - a.x, b.y - a.y, b.z - a.z}, v{cc.x - a.x, cc.y - a.y, cc.z - a.z};
        const Coord3D n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        EXPECT_LT(n.x * (f.x - a.x) + n.y * (f.y - a.y) + n.z * (f.z - a.z), 0.0);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(m.E[size_t(k)].v0, t[size_t(k)]);
            EXPECT_EQ(m.E[size_t(k)].t0, 0);
            EXPECT_EQ(m.pointEdges[size_t(t[size_t(k)])], 2);
            EXPECT_EQ(m.pointTriangles[size_t(t[size_t(k)])], 1);
        }
        EXPECT_EQ(m.queue.size(), 3);
    }
}

TEST(SeedTriangle, CandidateWithAnEmptyCylinderIsRefused)
{
    // Every triangle's circumcircle cylinder of four points in one plane holds no
    // other point in front or behind: no seed.
    std::vector<double> pts = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1.2, 0.001};
    MESHGROWING m;
    ASSERT_TRUE(m.ImportPoints_Pointers(pts.data(), 4));
    ASSERT_EQ(m.sds.BuildSDS(m.P, 4), SDS3D::kOk);
    Coord3D o, n;
    double r2 = 0;
    ASSERT_TRUE(MESHGROWING::CircumCenter(m.P[0], m.P[2], m.P[1], &o, &r2, &n));
    bool side = false;
    EXPECT_FALSE(m.CylinderTest(o, r2, n, 0, 1, 2, &side));
}

// ------------------------------------------------------------------ post-processing

TEST(GrownSurfaceCleanUp, TriangularGapGetsOneTriangleOrientedLikeItsNeighbours)
{
    // An octahedron whose face (0, 2, 4) the front left open.
    std::vector<double> c = {1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1};
    const std::vector<std::array<int, 3>> faces = {{2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5},
                                                   {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    MESHGROWING m;
    loadSurface(m, c, faces);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(m.PostP_FillTriplets());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("1Triangles "), std::string::npos);
    ASSERT_EQ(m.numTriangles, 8);
    Surface s;
    s.faces.assign(m.T.begin(), m.T.end());
    const Topology t = topology(s);
    EXPECT_EQ(t.border, 0);
    EXPECT_EQ(t.sameWay, 0);
    EXPECT_EQ(t.euler, 2);
    for (int e = 0; e < m.numEdges; ++e) EXPECT_GE(m.E[size_t(e)].state, 0);

    // The three border edges of a lone triangle close a loop too, but it is no
    // gap: nothing is laid onto the triangle.
    std::vector<double> lone = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    MESHGROWING one;
    loadSurface(one, lone, {{0, 1, 2}});
    testing::internal::CaptureStdout();
    EXPECT_TRUE(one.PostP_FillTriplets());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("0Triangles "), std::string::npos);
    EXPECT_EQ(one.numTriangles, 1);
}

TEST(GrownSurfaceCleanUp, NonManifoldPointsLoseTheirTrianglesClosedSurfacesNothing)
{
    std::vector<double> oct = {1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1};
    const std::vector<std::array<int, 3>> octFaces = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                                      {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    // Two tetrahedra sharing point 0 only: two closed fans at one point.
    std::vector<double> twoTets = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, -1, 0, 0, 0, -1, 0, 0, 0, -1};
    const std::vector<std::array<int, 3>> twoTetFaces = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3},
                                                         {0, 5, 4}, {0, 4, 6}, {0, 6, 5}, {4, 5, 6}};
    // A bow-tie: two triangles meeting at point 0 only (four border edges there).
    std::vector<double> bow = {0, 0, 0, 1, 1, 0, 1, -1, 0, -1, 1, 0, -1, -1, 0};
    const std::vector<std::array<int, 3>> bowFaces = {{0, 2, 1}, {0, 3, 4}};

    struct Case {
        const char* name;
        std::vector<double>* coords;
        const std::vector<std::array<int, 3>>* faces;
        int found, deleted;
        std::vector<int> keptFaces;
    } cases[] = {
        {"closed octahedron", &oct, &octFaces, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"two closed fans at one point", &twoTets, &twoTetFaces, 1, 6, {3, 7}},
        {"bow-tie at the border", &bow, &bowFaces, 1, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MESHGROWING m;
        loadSurface(m, *c.coords, *c.faces);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(m.PostP_HealNMV());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Found " + std::to_string(c.found) + " starting not manifold"), std::string::npos) << out;
        EXPECT_EQ(m.numDeleted, c.deleted);
        m.PostP_Restore_t();
        std::vector<int> kept;
        for (int t = 0; t < m.numTriangles; ++t)
            for (size_t f = 0; f < c.faces->size(); ++f)
                if (m.T[size_t(t)] == (*c.faces)[f]) kept.push_back(int(f));
        EXPECT_EQ(kept, c.keptFaces);
        EXPECT_EQ(m.N, int(c.coords->size() / 3));  // points stay
        // A second run refuses.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(m.PostP_HealNMV());
        testing::internal::GetCapturedStdout();
    }
}

namespace {

// A UV sphere of radius 1 as point coordinates and outward faces (poles 0 and
// 1, then `stacks - 1` rings of `slices` points from the top down).
void uvSphere(int slices, int stacks, std::vector<double>& coords, std::vector<std::array<int, 3>>& faces)
{
    coords = {0, 0, 1, 0, 0, -1};
    for (int r = 1; r < stacks; ++r) {
        const double th = M_PI * r / stacks;
        for (int k = 0; k < slices; ++k) {
            const double ph = 2 * M_PI * k / slices;
            coords.insert(coords.end(), {std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)});
        }
    }
    auto at = [&](int r, int k) { return 2 + (r - 1) * slices + (k % slices); };
    faces.clear();
    for (int k = 0; k < slices; ++k) {
        faces.push_back({0, at(1, k), at(1, k + 1)});
        faces.push_back({1, at(stacks - 1, k + 1), at(stacks - 1, k)});
        for (int r = 1; r + 1 < stacks; ++r) {
            faces.push_back({at(r, k), at(r + 1, k), at(r + 1, k + 1)});
            faces.push_back({at(r, k), at(r + 1, k + 1), at(r, k + 1)});
        }
    }
}

}  // namespace

TEST(GrownSurfaceCleanUp, HolesCloseOpenRimsStayOpen)
{
    std::vector<double> coords;
    std::vector<std::array<int, 3>> sphere;
    uvSphere(24, 12, coords, sphere);
    auto without = [&](auto drop) {
        std::vector<std::array<int, 3>> kept;
        for (const auto& f : sphere)
            if (!drop(f)) kept.push_back(f);
        return kept;
    };
    auto z = [&](int v) { return coords[size_t(3 * v + 2)]; };
    auto x = [&](int v) { return coords[size_t(3 * v)]; };
    struct Case {
        const char* name;
        std::vector<std::array<int, 3>> faces;
        int holesClosed;  // loops expected to close
        int borderLeft;   // border edges left open
        int euler;        // after closing
    };
    const Case cases[] = {
        // A fan around a point and a patch of twelve faces: two holes in a
        // closed surface.
        {"two holes in a sphere",
         without([&](const std::array<int, 3>& f) {
             const bool fan = f[0] == 40 || f[1] == 40 || f[2] == 40;
             bool patch = true;
             for (const int v : f) patch = patch && z(v) < -0.2 && z(v) > -0.8 && x(v) > 0.6;
             return fan || patch;
         }),
         2, 0, 2},
        // The upper half: its rim would need a cap that folds back under it.
        {"dome", without([&](const std::array<int, 3>& f) { return z(f[0]) + z(f[1]) + z(f[2]) < -1e-9; }), 0, 24, 1},
        // A band around the equator: two rims, each a cap across the tube's end.
        {"open tube",
         without([&](const std::array<int, 3>& f) {
             for (const int v : f)
                 if (std::fabs(z(v)) > 0.6) return true;
             return false;
         }),
         0, 48, 0},
        // The dome with a small hole: the hole closes, the rim stays.
        {"dome with a hole",
         without([&](const std::array<int, 3>& f) {
             return z(f[0]) + z(f[1]) + z(f[2]) < -1e-9 || f[0] == 30 || f[1] == 30 || f[2] == 30;
         }),
         1, 24, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> cc = coords;
        MESHGROWING m;
        loadSurface(m, cc, c.faces);
        testing::internal::CaptureStdout();
        const int added = m.PostP_CloseHoles();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Closing holes: " + std::to_string(c.holesClosed) + " holes"), std::string::npos) << out;
        Surface after;
        after.faces.assign(m.T.begin(), m.T.begin() + m.numTriangles);
        EXPECT_EQ(int(after.faces.size()), int(c.faces.size()) + added);
        const Topology t = topology(after);
        EXPECT_EQ(t.border, c.borderLeft);
        EXPECT_EQ(t.sameWay, 0);
        EXPECT_EQ(t.euler, c.euler);
        // The tables agree with the faces: every edge closed by a second
        // triangle, except the border left open.
        int open = 0;
        for (int e = 0; e < m.numEdges; ++e) open += m.isBorderEdge(e);
        EXPECT_EQ(open, c.borderLeft);
    }
}

// ------------------------------------------------------------------ pipeline

TEST(PointCloudMesher, AdapterContract)
{
    LibAFT aft;
    EXPECT_FALSE(aft.setNumPoints(3));
    EXPECT_FALSE(aft.triangulate());
    EXPECT_EQ(aft.getNumFaces(), 0);
    float x, y, z;
    EXPECT_FALSE(aft.getTriangulationPoint(0, x, y, z));
    EXPECT_TRUE(aft.setNumPoints(4));
    EXPECT_EQ(aft.getNumPoints(), 4);
    aft.setPoint(2, 1.5f, 2.5f, 3.5f);
    aft.setPoint(4, 9, 9, 9);   // ignored
    aft.setPoint(-1, 9, 9, 9);  // ignored
    ASSERT_TRUE(aft.getTriangulationPoint(2, x, y, z));
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(z, 3.5f);
    EXPECT_FALSE(aft.getTriangulationPoint(4, x, y, z));
}

TEST(PointCloudMesher, FailuresAreFalseWithTheirMessage)
{
    // Twins: one of each pair goes as a duplicate, the filter then takes the other.
    std::vector<Coord3D> twins;
    for (const Coord3D& p : randomCloud(50, 4)) {
        twins.push_back(p);
        twins.push_back(p);
    }
    std::vector<Coord3D> flat;
    for (int i = 0; i < 40; ++i) flat.push_back({double(i % 7), double(i / 7), 2.0});

    struct Case {
        const char* name;
        std::vector<Coord3D> pts;
        const char* message;
    } cases[] = {
        {"every point has a twin", twins, "Failed PreP_NN_Filter"},
        {"flat cloud", flat, "Error during SDS Construction"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = true;
        std::string out;
        const Surface s = runAdapter(c.pts, &ok, &out);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(s.faces.empty());
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
}

TEST(PointCloudMesher, ADuplicatedPointGoesWithItsTwin)
{
    // The earlier of two coinciding points goes as a duplicate; the filter,
    // which also searches around points removed as duplicates, then takes the
    // later one: neither enters the surface.
    std::vector<Coord3D> pts = spherePoints(2000, 10.0);
    pts.push_back(pts[100]);
    bool ok = false;
    std::string out;
    const Surface s = runAdapter(pts, &ok, &out);
    ASSERT_TRUE(ok) << out;
    EXPECT_NE(out.find("Deleted 2 points"), std::string::npos) << out;
    for (const auto& f : s.faces)
        for (const int v : f) {
            EXPECT_NE(v, 100);
            EXPECT_NE(v, 2000);
        }
}

TEST(PointCloudMesher, SphereSamplesGiveAClosedOrientedSurface)
{
    // 20000 evenly spread points and one more right beside one of them, which
    // the thinning filter takes out: the surface closes over the points left
    // and faces outward.
    std::vector<Coord3D> pts = spherePoints(20000, 10.0);
    pts.push_back({pts[9000].x + 1e-4, pts[9000].y, pts[9000].z});
    bool ok = false;
    std::string out;
    const Surface s = runAdapter(pts, &ok, &out);
    ASSERT_TRUE(ok) << out;
    EXPECT_NE(out.find("Deleted 1 points"), std::string::npos) << out;
    const Topology t = topology(s);
    EXPECT_EQ(t.border, 0);
    EXPECT_EQ(t.sameWay, 0);
    EXPECT_EQ(t.euler, 2);
    EXPECT_EQ(s.faces.size(), size_t(2 * 20000 - 4));
    for (const auto& f : s.faces) {
        for (const int v : f) EXPECT_LT(v, s.numPoints);
        for (const int v : f) EXPECT_NE(v, 20000);
        const Coord3D &a = pts[size_t(f[0])], &b = pts[size_t(f[1])], &c = pts[size_t(f[2])];
        const Coord3D u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
        const double out = (u.y * v.z - u.z * v.y) * a.x + (u.z * v.x - u.x * v.z) * a.y + (u.x * v.y - u.y * v.x) * a.z;
        ASSERT_GT(out, 0.0);
    }
}

TEST(PointCloudMesher, SameResultOnEveryThreadCount)
{
    // Noisy samples of a sphere leave borders and non-manifold repairs: the
    // published triangles are the non-deleted ones, and they do not depend on
    // the number of threads.
    std::mt19937 rng(8);
    std::normal_distribution<double> g;
    std::vector<Coord3D> pts(6000);
    for (Coord3D& p : pts) {
        const double x = g(rng), y = g(rng), z = g(rng), l = std::sqrt(x * x + y * y + z * z);
        p = {5 * x / l, 5 * y / l, 5 * z / l};
    }
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    const Surface one = runAdapter(pts);
    omp_set_num_threads(3);
    const Surface three = runAdapter(pts);
    omp_set_num_threads(before);
    ASSERT_GT(one.faces.size(), 1000u);
    EXPECT_EQ(one.faces, three.faces);

    std::vector<double> coords;
    for (const Coord3D& p : pts) coords.insert(coords.end(), {p.x, p.y, p.z});
    MESHGROWING m;
    ASSERT_TRUE(m.ImportPoints_Pointers(coords.data(), int(pts.size())));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(m.SCBMesher());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(m.publicNumTriangles, m.numTriangles);
    EXPECT_EQ(size_t(m.publicNumTriangles), one.faces.size());
    for (int t = 0; t < m.publicNumTriangles; ++t) EXPECT_FALSE(m.isDeleted(t));
    const Topology t = topology(one);
    EXPECT_EQ(t.sameWay, 0);
}

// ------------------------------------------------------------------ ball pivoting

namespace {

struct BallRun {
    bool ok = false;
    std::string out;
    Surface surface;
    double radius = 0;
    int sr = 0, torus = 0;
};

BallRun runBallPivoting(const std::vector<Coord3D>& pts, double radius)
{
    std::vector<double> coords;
    for (const Coord3D& p : pts) coords.insert(coords.end(), {p.x, p.y, p.z});
    MESHGROWING m;
    BallRun r;
    EXPECT_TRUE(m.ImportPoints_Pointers(coords.data(), int(pts.size())));
    testing::internal::CaptureStdout();
    r.ok = m.BallPivoting(radius);
    r.out = testing::internal::GetCapturedStdout();
    r.radius = m.ballRadius;
    r.sr = m.numSr;
    r.torus = m.numTorus;
    r.surface.numPoints = int(pts.size());
    for (int t = 0; t < m.publicNumTriangles; ++t) r.surface.faces.push_back(m.T[size_t(t)]);
    return r;
}

// Points on the sphere of radius 10 at random (uneven spacing).
std::vector<Coord3D> randomSpherePoints(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> g;
    std::vector<Coord3D> pts(static_cast<size_t>(n));
    for (Coord3D& p : pts) {
        const double x = g(rng), y = g(rng), z = g(rng), l = std::sqrt(x * x + y * y + z * z);
        p = {10 * x / l, 10 * y / l, 10 * z / l};
    }
    return pts;
}

// Faces whose normal (by their vertex order) points toward the origin.
int inwardFaces(const Surface& s, const std::vector<Coord3D>& pts)
{
    int inward = 0;
    for (const auto& f : s.faces) {
        const Coord3D &a = pts[size_t(f[0])], &b = pts[size_t(f[1])], &c = pts[size_t(f[2])];
        const Coord3D u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
        inward += (u.y * v.z - u.z * v.y) * a.x + (u.z * v.x - u.x * v.z) * a.y + (u.x * v.y - u.y * v.x) * a.z < 0;
    }
    return inward;
}

}  // namespace

TEST(PointCloudMesher, UnevenSamplesCloseOpenSheetsStayOpen)
{
    // Uniformly random points on a sphere: the front stops in places where
    // the spacing jumps, and the holes it leaves are closed.
    const std::vector<Coord3D> pts = randomSpherePoints(40000, 3);
    bool ok = false;
    std::string out;
    const Surface s = runAdapter(pts, &ok, &out);
    ASSERT_TRUE(ok) << out;
    const size_t at = out.find("Closing holes: ");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_GT(std::atoi(out.c_str() + at + 15), 0) << out;  // there were holes to close
    const Topology t = topology(s);
    EXPECT_EQ(t.border, 0);
    EXPECT_EQ(t.sameWay, 0);
    EXPECT_EQ(t.euler, 2);
    EXPECT_EQ(inwardFaces(s, pts), 0);

    // The same sampling on the upper half only: an open sheet keeps its rim.
    std::vector<Coord3D> dome;
    for (const Coord3D& p : pts)
        if (p.z > 0.0) dome.push_back(p);
    const Surface d = runAdapter(dome, &ok, &out);
    ASSERT_TRUE(ok) << out;
    const Topology td = topology(d);
    EXPECT_GT(td.border, 100);
    EXPECT_EQ(td.sameWay, 0);
    EXPECT_EQ(td.euler, 1);
    // No triangle reaches across the opening (the points lie about 0.2 apart).
    for (const auto& f : d.faces)
        for (int k = 0; k < 3; ++k) ASSERT_LT(d2(dome[size_t(f[size_t(k)])], dome[size_t(f[size_t((k + 1) % 3)])]), 1.0);
}

TEST(BallPivoting, SphereSamplesGiveAClosedManifoldFacingOutward)
{
    // Evenly spread points with the radius chosen from them (four mean
    // nearest-neighbour distances), and unevenly spread ones with a radius
    // given, where some edges find no point in the sphere step and the ball
    // pivots around them.
    const std::vector<Coord3D> even = spherePoints(3000, 10.0), uneven = randomSpherePoints(3000, 8);
    double mean = 0;
    for (size_t i = 0; i < even.size(); ++i) {
        double best = kInf;
        for (size_t j = 0; j < even.size(); ++j)
            if (j != i) best = std::min(best, d2(even[i], even[j]));
        mean += std::sqrt(best) / double(even.size());
    }
    struct Case {
        const char* name;
        const std::vector<Coord3D>* pts;
        double radius, expectRadius;
        bool pivots;
    } cases[] = {
        {"even, radius from the points", &even, 0.0, 4.0 * mean, false},
        {"uneven, radius 3", &uneven, 3.0, 3.0, true},
        {"uneven, radius 8", &uneven, 8.0, 8.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BallRun r = runBallPivoting(*c.pts, c.radius);
        ASSERT_TRUE(r.ok) << r.out;
        EXPECT_NEAR(r.radius, c.expectRadius, 1e-9);
        char line[64];
        std::snprintf(line, sizeof line, "Radius set to: %g\n", c.expectRadius);
        EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
        const Topology t = topology(r.surface);
        EXPECT_EQ(t.border, 0);
        EXPECT_EQ(t.sameWay, 0);
        EXPECT_EQ(t.euler, 2);
        std::set<int> used;
        for (const auto& f : r.surface.faces) used.insert(f.begin(), f.end());
        EXPECT_EQ(r.surface.faces.size(), 2 * used.size() - 4);
        EXPECT_GE(used.size(), c.pts->size() - 2);  // the thinning filter may take a close pair's partner
        EXPECT_EQ(inwardFaces(r.surface, *c.pts), 0);
        EXPECT_EQ(r.sr + r.torus + 1, int(r.surface.faces.size()));  // the seed, then one per step
        EXPECT_EQ(r.torus > 0, c.pivots);
        EXPECT_NE(r.out.find(std::to_string(r.surface.faces.size()) + " Triangles generated: NumSr :" +
                             std::to_string(r.sr) + " NumTorus: " + std::to_string(r.torus)),
                  std::string::npos)
            << r.out;
    }
}

TEST(BallPivoting, BallsTooSmallForTheSpacing)
{
    // Far below the spacing no seed triangle fits under the ball; somewhat
    // below it the ball falls through the sparser spots and leaves holes, but
    // what it builds is consistently oriented.
    const std::vector<Coord3D> pts = randomSpherePoints(3000, 8);
    const BallRun none = runBallPivoting(pts, 0.01);
    EXPECT_FALSE(none.ok);
    EXPECT_TRUE(none.surface.faces.empty());
    EXPECT_NE(none.out.find("missing seed"), std::string::npos) << none.out;

    const BallRun holes = runBallPivoting(pts, 1.0);
    ASSERT_TRUE(holes.ok) << holes.out;
    const Topology t = topology(holes.surface);
    EXPECT_GT(t.border, 0);
    EXPECT_EQ(t.sameWay, 0);
    EXPECT_GT(holes.surface.faces.size(), 5000u);
    EXPECT_EQ(inwardFaces(holes.surface, pts), 0);
}

TEST(BallPivoting, PivotTakesTheFirstPointTheBallMeets)
{
    // Triangle 0 = (a, b, x) in z = 0 facing +z, its ball of radius 1.5 above
    // it. Pivoting over the edge a -> b the ball swings toward -y and meets
    // first p3 (above the plane), then p1 (in it), then p2 (below it).
    //                 a        b        x           p1          p2            p3
    std::vector<double> c = {0, 0, 0, 2, 0, 0, 1, 1.5, 0, 1, -1.5, 0, 1, -1.5, -0.8, 1, -1.2, 0.5};
    MESHGROWING m;
    loadSurface(m, c, {{0, 1, 2}});
    ASSERT_EQ(m.sds.BuildSDS(m.P, m.N), SDS3D::kOk);
    m.ballRadius = 1.5;
    m.curEdge = m.edgeMap.GetEdge(0, 1);
    ASSERT_EQ(m.E[size_t(m.curEdge)].v0, 0);
    m.curA = 0;
    m.curB = 1;
    m.curT = 0;

    // The torus around a -> b: circle of centres of radius sqrt(1.5^2 - 1)
    // around (1, 0, 0) in the plane x = 1.
    Torus3D torus;
    ASSERT_TRUE(m.BuildTorus(&torus));
    EXPECT_NEAR(torus.circleRadius, std::sqrt(1.25), 1e-12);
    EXPECT_NEAR(torus.planeOffset, 1.0, 1e-12);
    const struct {
        Coord3D p;
        bool inside;
    } torusCases[] = {{{1, 0, 0}, true},         {{1, 1.118, 0}, true},     {{1, 2.6, 0}, true},
                      {{1, 2.65, 0}, false},      {{2.4, 1.118, 0}, true},   {{2.6, 1.118, 0}, false},
                      {{1, -1.8, -1.8}, true},    {{1, -1.9, -1.9}, false}};
    for (const auto& tc : torusCases) EXPECT_EQ(m.InsideTorus(&torus, &tc.p), tc.inside) << tc.p.y << " " << tc.p.z;

    // Pivot measure from a ball centred straight above the edge: a quarter turn
    // toward -y is 0, half a turn -1, three quarters -2.
    const Coord3D up{1, 0, 1};
    const struct {
        Coord3D centre;
        double measure;
    } measures[] = {{{1, 0, 1}, 1.0}, {{1, -0.6, 0.8}, 0.8}, {{1, -1, 0}, 0.0}, {{1, 0, -1}, -1.0},
                    {{1, 1, 0}, -2.0}, {{1, 0.6, 0.8}, -2.8}};
    for (const auto& mc : measures) EXPECT_NEAR(MESHGROWING::BCAngle(&torus, up, mc.centre), mc.measure, 1e-12);

    // Ball centres and the edge checks.
    Coord3D centre;
    EXPECT_TRUE(m.BallCenter({1, 0, 0}, {0, 0, 1}, 1.25, &centre));
    EXPECT_NEAR(centre.z, 1.0, 1e-12);
    EXPECT_FALSE(m.BallCenter({1, 0, 0}, {0, 0, 1}, 2.26, &centre));
    EXPECT_TRUE(m.CheckEdgeConformity(-1, 0));
    EXPECT_FALSE(m.CheckEdgeConformity(m.curEdge, 0));  // stored from a
    EXPECT_TRUE(m.CheckEdgeConformity(m.curEdge, 1));

    // Both steps pick the first point met, never the third corner of the
    // edge's own triangle; a point with a closed fan or a triangle turned too
    // far from the edge's ends the step.
    struct Step {
        const char* name;
        std::vector<int> removed;
        int closed;
        double torusThreshold;
        int sphere, pivot;
    } steps[] = {
        {"all points", {}, -1, -0.5, 5, 5},
        {"p3 gone", {5}, -1, -0.5, 3, 3},
        {"p3 and p1 gone", {5, 3}, -1, -0.5, 4, 4},
        {"only the third corner left", {5, 3, 4}, -1, -0.5, MESHGROWING::kNoCandidate, MESHGROWING::kNoCandidate},
        {"p3's fan closed", {}, 5, -0.5, MESHGROWING::kClosedFan, MESHGROWING::kClosedFan},
        {"p2 turned 28 degrees, the pivot allows 26", {5, 3}, -1, 0.9, 4, MESHGROWING::kNormalAngle},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        MESHGROWING g;
        std::vector<double> cc(c);
        loadSurface(g, cc, {{0, 1, 2}});
        ASSERT_EQ(g.sds.BuildSDS(g.P, g.N), SDS3D::kOk);
        for (const int r : st.removed) g.sds.RemovePoint(r);
        if (st.closed >= 0) g.pointEdges[size_t(st.closed)] = g.pointTriangles[size_t(st.closed)] = 6;
        g.ballRadius = 1.5;
        g.normalThresholdTorus = st.torusThreshold;
        g.curEdge = g.edgeMap.GetEdge(0, 1);
        EXPECT_EQ(g.GetTriangle_BPA_SR(), st.sphere);
        EXPECT_EQ(g.curC, st.sphere >= 0 ? st.sphere : -1);
        EXPECT_EQ(g.GetTriangle_BPA_Torus(), st.pivot);
        EXPECT_EQ(g.curC, st.pivot >= 0 ? st.pivot : -1);
    }
}

TEST(HoleFiller, ClosesTheGapOfDeletedFans)
{
    // A closed surface over 2000 sphere points; the fan of one point (or also
    // the fans of its neighbours) is deleted and the table compacted. Taking
    // the deleted points out of the grid leaves a gap to be closed across;
    // leaving the neighbours in lets the filler grow over them again.
    const int n = 2000, v = 1000;
    std::vector<double> coords;
    for (const Coord3D& p : spherePoints(n, 10.0)) coords.insert(coords.end(), {p.x, p.y, p.z});
    enum Queue { Border1, Border0, Open1 };
    struct Case {
        const char* name;
        bool ring, ringInGrid;
        Queue queue;
        bool closes;
    } cases[] = {
        {"one fan, border edges, x = 1", false, false, Border1, true},
        {"one fan, every open edge, x = 1", false, false, Open1, true},
        {"seven fans", true, false, Border1, true},
        {"seven fans, their points left in the grid", true, true, Border1, true},
        {"seven fans, border edges with a state of 0", true, false, Border0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MESHGROWING m;
        ASSERT_TRUE(m.ImportPoints_Pointers(coords.data(), n));
        testing::internal::CaptureStdout();
        ASSERT_TRUE(m.SCBMesher());
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(m.numTriangles, 2 * n - 4);
        std::set<int> gone = {v};
        if (c.ring)
            for (int t = 0; t < m.numTriangles; ++t) {
                const auto& f = m.T[size_t(t)];
                if (f[0] == v || f[1] == v || f[2] == v) gone.insert(f.begin(), f.end());
            }
        for (const int p : gone) {
            m.PostP_Delete_NMV_Triangles_All(p);
            if (p == v || !c.ringInGrid) m.sds.RemovePoint(p);
        }
        m.PostP_Restore_t();
        // The compaction left the edges naming the triangles they belong to.
        auto runs = [&](int t, int p, int q) {
            const auto& f = m.T[size_t(t)];
            for (int k = 0; k < 3; ++k)
                if (f[size_t(k)] == p && f[size_t((k + 1) % 3)] == q) return true;
            return false;
        };
        for (int e = 0; e < m.numEdges; ++e) {
            const MESHGROWING::Edge& ed = m.E[size_t(e)];
            if (ed.t0 >= 0) {
                ASSERT_TRUE(runs(ed.t0, ed.v0, ed.v1)) << e;
            }
            if (ed.state >= 0) {
                ASSERT_TRUE(runs(ed.state, ed.v1, ed.v0)) << e;
            }
        }
        int border = 0;
        for (int e = 0; e < m.numEdges; ++e) border += m.isBorderEdge(e);
        EXPECT_EQ(border, c.ring ? 12 : 6);

        if (c.queue == Open1) {
            m.PostP_FillQueue(-1);
            int open = 0;
            for (int e = 0; e < m.numEdges; ++e) open += m.E[size_t(e)].state == -1;
            EXPECT_EQ(m.queue.size(), open);
            EXPECT_GT(open, border);  // the edges left without triangles too
        } else {
            m.EdgeQueue_Fill_With_Boundary(c.queue == Border1 ? 1 : 0);
            EXPECT_EQ(m.queue.size(), c.queue == Border1 ? border : 0);
        }
        const int before = m.numTriangles;
        const int added = m.PostP_HoleFiller();
        EXPECT_EQ(added, m.numTriangles - before);
        EXPECT_TRUE(m.queue.IsEmpty());

        Surface s;
        s.faces.assign(m.T.begin(), m.T.begin() + m.numTriangles);
        const Topology t = topology(s);
        EXPECT_EQ(t.sameWay, 0);
        std::set<int> used;
        for (const auto& f : s.faces) used.insert(f.begin(), f.end());
        if (!c.closes) {
            EXPECT_EQ(added, 0);
            EXPECT_EQ(t.border, border);
            continue;
        }
        EXPECT_EQ(t.border, 0);
        EXPECT_EQ(t.euler, 2);
        EXPECT_EQ(s.faces.size(), 2 * used.size() - 4);
        for (const int p : gone) EXPECT_EQ(used.count(p) > 0, p != v && c.ringInGrid) << p;
        // Every point in the surface has a closed fan again.
        for (const int p : used) EXPECT_EQ(m.pointEdges[size_t(p)], m.pointTriangles[size_t(p)]) << p;
        // Over a single fan's gap the first point found is a good one; across a
        // wider gap it may lay a triangle over its neighbour.
        if (!c.ring) {
            std::vector<Coord3D> pts(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) pts[size_t(i)] = m.P[i];
            EXPECT_EQ(inwardFaces(s, pts), 0);
        }
    }
}

TEST(PointCloudGeometry, HandWorkedValues)
{
    // Circumcentre of a right triangle: the middle of its hypotenuse.
    Coord3D o;
    double r2 = 0;
    ASSERT_TRUE(CircumCenter3({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, &o, &r2));
    EXPECT_NEAR(o.x, 1, 1e-12);
    EXPECT_NEAR(o.y, 1, 1e-12);
    EXPECT_NEAR(o.z, 0, 1e-12);
    EXPECT_NEAR(r2, 2, 1e-12);
    EXPECT_FALSE(CircumCenter3({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, &o, &r2));

    LinearSystem3 sys;
    const double rows[3][3] = {{2, 1, 0}, {0, 1, -1}, {1, 0, 3}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) sys.m[i][j] = rows[i][j];
    sys.r[0] = 4;   // x = 1, y = 2, z = 3
    sys.r[1] = -1;
    sys.r[2] = 10;
    double x[3];
    ASSERT_TRUE(sys.Solve(x));
    EXPECT_NEAR(x[0], 1, 1e-12);
    EXPECT_NEAR(x[1], 2, 1e-12);
    EXPECT_NEAR(x[2], 3, 1e-12);
    sys.m[2][0] = 2;  // third row = first + second... made singular:
    sys.m[2][1] = 2;
    sys.m[2][2] = -1;
    EXPECT_FALSE(sys.Solve(x));

    const Coord3D nz = TriangleUnitNormal({0, 0, 0}, {2, 0, 0}, {0, 3, 0});
    EXPECT_EQ(nz.z, 1.0);
    const Coord3D a{0, 0, 0}, b{2, 0, 0}, c{1, 1, 0};
    EXPECT_NEAR(TrianglesNormalDot(a, b, c, {1, -1, 0}), 1.0, 1e-12);   // flat
    EXPECT_NEAR(TrianglesNormalDot(a, b, c, {1, 0, 1}), 0.0, 1e-12);    // at right angles
    EXPECT_NEAR(TrianglesNormalDot(a, b, c, {1, 1, 0}), -1.0, 1e-12);   // folded back

    // Search balls ahead of the edge a -> b of a triangle facing +z: centre
    // (1, -R sin 60, 0) with R = L (1 + x) / 2, through a and b.
    for (const double xs : {0.5, 1.0, 0.25}) {
        SCOPED_TRACE(xs);
        const double R = 2 * (1 + xs) / 2;
        Coord3D centre;
        double radius = 0;
        SearchBall(a, b, {0, 0, 1}, xs, &centre, &radius);
        EXPECT_NEAR(centre.x, 1, 1e-12);
        EXPECT_NEAR(centre.y, -R * std::sqrt(3.0) / 2, 1e-9);
        EXPECT_NEAR(radius, std::sqrt(1 + 0.75 * R * R) * 0.9999999, 1e-9);
        EXPECT_LT(radius * radius, d2(centre, a));
    }
    Coord3D cu, cx;
    double ru = 0, rx = 0;
    SearchBallUnit(a, b, {0, 0, 1}, &cu, &ru);
    SearchBall(a, b, {0, 0, 1}, 1.0, &cx, &rx);
    EXPECT_EQ(ru, rx);
    EXPECT_NEAR(ru, 2 * 0.9999999, 1e-12);
}

TEST(PointCloudGeometry, RandomTestCloudsFillTheUnitCube)
{
    const int n = 30000;
    const std::vector<double> c = RandomTestCloud(n, 7);
    ASSERT_EQ(c.size(), size_t(3 * n));
    EXPECT_EQ(*std::max_element(c.begin(), c.end()), 1.0);
    EXPECT_GE(*std::min_element(c.begin(), c.end()), 0.0);
    // Uniform on each axis: mean 1/2, variance 1/12; the eight octants equally
    // filled.
    for (int k = 0; k < 3; ++k) {
        double sum = 0, sq = 0;
        for (int i = 0; i < n; ++i) {
            sum += c[size_t(3 * i + k)];
            sq += c[size_t(3 * i + k)] * c[size_t(3 * i + k)];
        }
        const double mean = sum / n;
        EXPECT_NEAR(mean, 0.5, 0.01) << k;
        EXPECT_NEAR(sq / n - mean * mean, 1.0 / 12, 0.004) << k;
    }
    int octant[8] = {};
    for (int i = 0; i < n; ++i)
        ++octant[(c[size_t(3 * i)] >= 0.5) * 4 + (c[size_t(3 * i + 1)] >= 0.5) * 2 + (c[size_t(3 * i + 2)] >= 0.5)];
    for (const int o : octant) EXPECT_NEAR(o, n / 8, n / 80);

    EXPECT_EQ(RandomTestCloud(n, 7), c);
    EXPECT_NE(RandomTestCloud(n, 8), c);
    const std::vector<double> clock = RandomTestCloud(100);
    ASSERT_EQ(clock.size(), 300u);
    EXPECT_EQ(*std::max_element(clock.begin(), clock.end()), 1.0);
    EXPECT_TRUE(RandomTestCloud(0).empty());
    EXPECT_TRUE(RandomTestCloud(-5, 1).empty());
}
