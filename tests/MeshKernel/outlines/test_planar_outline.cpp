// Planar outlines: the 2-D primitives, the outline record (projection, offset,
// loop queries), the crossing resolution, ear clipping and the grid fills.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "EarClipping.h"
#include "PlanarPolygon.h"
#include "TestMeshes.h"
#include "polygon2D.h"

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::polygon2D;
using testmesh::CapturePrints;

namespace {

using MeshPtr = std::unique_ptr<Mesh>;

// Corners start at (lo, lo) and run counter-clockwise with z = 0. The reversed ring starts at (lo,
// hi) instead, so a test that relies on point numbers must allow for the different first corner.
std::vector<point> square(float lo = 0, float hi = 10, bool ccw = true)
{
    std::vector<point> s = {{lo, lo, 0}, {hi, lo, 0}, {hi, hi, 0}, {lo, hi, 0}};
    if (!ccw) std::reverse(s.begin(), s.end());
    return s;
}

// Shoelace sum with j trailing i, starting on the last point so the closing edge is included. The
// sign is positive for a counter-clockwise ring: square() gives +100 and its reverse -100. An
// empty ring gives 0, because the loop body never runs.
double planarRingArea(const std::vector<point>& r)
{
    double a = 0;
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) a += double(r[j][0]) * r[i][1] - double(r[i][0]) * r[j][1];
    return a / 2;
}

// Signed area (xy) of a triangle list over the points.
double trianglesArea(const std::vector<point>& pts, const std::vector<uint32_t>& ids, bool* allCcw = nullptr)
{
    double a = 0;
    if (allCcw) *allCcw = true;
    // A trailing group of fewer than three ids is ignored here, so callers check the divisibility
    // by three themselves where it matters.
    for (size_t k = 0; k + 2 < ids.size(); k += 3) {
        const point &p = pts[ids[k]], &q = pts[ids[k + 1]], &r = pts[ids[k + 2]];
        // Twice the signed area. The coordinates are widened to double before subtracting so
        // thousands of small triangles add up without float rounding.
        const double t = (double(q[0]) - p[0]) * (double(r[1]) - p[1]) - (double(q[1]) - p[1]) * (double(r[0]) - p[0]);
        // The small negative margin lets flat triangles pass as counter-clockwise; only a truly
        // reversed one clears the flag.
        if (allCcw && t < -1e-9) *allCcw = false;
        a += t / 2;
    }
    return a;
}

// Sums each face's area vector along the normal, so the normal must have unit length. Faces
// looking the other way subtract, which makes the sign of the result a test of orientation as well
// as of coverage.
double meshArea(const Mesh& m, const point& normal)
{
    double a = 0;
    for (const auto& f : m.faces) {
        const point n = meshkernel::cross(m.vertices[size_t(f[1])] - m.vertices[size_t(f[0])],
                                          m.vertices[size_t(f[2])] - m.vertices[size_t(f[0])]);
        a += meshkernel::dot(n, normal) / 2;
    }
    return a;
}

// True when two edges of the closed ring cross at interior points.
bool ringSelfCrosses(const std::vector<point>& r)
{
    // Compares each pair of edges once. Starting j at i + 2 skips the following edge, which shares
    // a vertex with edge i; edge n - 1 shares vertex 0 with edge 0, so that pair is skipped
    // separately.
    const int n = int(r.size());
    for (int i = 0; i < n; ++i)
        for (int j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            if (meshkernel::outlineEdgesCrossStrictly(r, i, (i + 1) % n, j, (j + 1) % n)) return true;
        }
    return false;
}

// Every loop closes, carries its number, is a simple ring, and the perimeters
// add up to the outline's.
void expectSoundLoops(const polygon2D& p, double perimeter)
{
    EXPECT_TRUE(p.loopsWellFormed());
    double total = 0;
    size_t visited = 0;
    for (uint64_t l = 0; l < p.getLoopsCount(); ++l) {
        const auto ids = p.loopPointsIds(l, true);
        // A fatal assertion inside a void helper only leaves the helper; the calling test carries
        // on with its next outline.
        ASSERT_FALSE(ids.empty()) << "loop " << l;
        // Together with the pointLoop check, which keeps loops from sharing a point, the final
        // count shows that each plane point, inserted ones included, belongs to exactly one loop.
        visited += ids.size();
        for (uint64_t i : ids) EXPECT_EQ(p.pointLoop[i], l);
        const auto ring = p.loopPoints2DOnPlane(l, true);
        EXPECT_FALSE(ringSelfCrosses(ring)) << "loop " << l;
        total += p.loopLengths[l];
    }
    EXPECT_EQ(visited, p.planePoints.size());
    // Cutting an edge at a crossing only divides its length between loops, so the loop lengths
    // must still add up to the perimeter of the uncut outline. The tolerance scales with that
    // perimeter.
    EXPECT_NEAR(total, perimeter, 1e-4 * perimeter);
}

double perimeter(const std::vector<point>& r)
{
    double s = 0;
    // The modulo adds the edge from the last point back to the first, matching the closed loops
    // this is compared with.
    for (size_t i = 0; i < r.size(); ++i) s += meshkernel::dist(r[i], r[(i + 1) % r.size()]);
    return s;
}

}  // namespace

// ------------------------------------------------------------------ primitives

TEST(PlanarPrimitives, SegmentAndLineIntersections)
{
    struct Case {
        double cx, cy, dx, dy;
        bool hit;
    };
    // AB = (0,0)-(2,0); an end of CD on the line counts as above it.
    const Case cases[] = {{1, -1, 1, 1, true}, {1, 0, 1, 1, false}, {1, 1, 1, 0, false}, {1, -1, 1, 0, true},
                          {3, -1, 3, 1, false}, {0, 0, 1, 1, false}};
    for (const Case& c : cases) {
        // The start value -7 shows that a miss leaves the output alone. For the end rule, compare
        // two cases: (1,-1)-(1,0) goes from below to a point counted as above and hits, while
        // (1,0)-(1,1) has both ends above and misses.
        double x = -7, y = -7;
        EXPECT_EQ(meshkernel::segmentIntersection(x, y, 0, 0, 2, 0, c.cx, c.cy, c.dx, c.dy), c.hit)
            << c.cx << "," << c.cy << " " << c.dx << "," << c.dy;
        if (c.hit) {
            EXPECT_NEAR(x, 1, 1e-12);
            EXPECT_NEAR(y, 0, 1e-12);
        } else {
            EXPECT_EQ(x, -7);
        }
    }
    double x, y;
    // Lines are unbounded here: (5, 0) lies outside both given point pairs, yet it is the answer.
    // The two refusals below are parallel lines and a first line whose two points coincide.
    ASSERT_TRUE(meshkernel::lineIntersection(x, y, 0, 0, 1, 0, 5, 1, 5, 2));
    EXPECT_NEAR(x, 5, 1e-12);
    EXPECT_NEAR(y, 0, 1e-12);
    EXPECT_FALSE(meshkernel::lineIntersection(x, y, 0, 0, 1, 0, 0, 1, 3, 1));
    EXPECT_FALSE(meshkernel::lineIntersection(x, y, 0, 0, 0, 0, 0, 1, 3, 1));
    // The built-in % would give -1 here; wrapping to 4 is what lets a ring index step back from 0
    // to the last point.
    EXPECT_EQ(meshkernel::positiveModulo(-1, 5), 4);
    EXPECT_EQ(meshkernel::positiveModulo(7, 5), 2);
}

TEST(PlanarPrimitives, EdgeTestsTurningSenseAndInsideTests)
{
    const std::vector<point> collinear = {{0, 0, 0}, {4, 0, 0}, {2, 0, 0}, {6, 0, 0}};
    // Edges 0-4 and 2-6 on the x axis overlap between 2 and 4. The plain test counts that as a
    // crossing, the strict one does not, and the ring checks in these tests use the strict one so
    // that loops may touch themselves.
    EXPECT_TRUE(meshkernel::outlineEdgesCross(collinear, 0, 1, 2, 3));
    EXPECT_FALSE(meshkernel::outlineEdgesCrossStrictly(collinear, 0, 1, 2, 3));
    EXPECT_FALSE(meshkernel::outlineEdgesCross(collinear, 0, 1, 1, 2));  // joint vertex
    EXPECT_FALSE(meshkernel::outlineEdgesCross(collinear, 0, 1, 2, 9));  // no such point
    const std::vector<point> x = {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}};
    EXPECT_TRUE(meshkernel::outlineEdgesCrossStrictly(x, 0, 1, 2, 3));
    float ix, iy;
    // Each edge is named by its first point only: 0 means points 0-1 and 2 means points 2-3, the
    // two diagonals, which meet at (1, 1).
    ASSERT_TRUE(meshkernel::outlineEdgeLinesIntersection(x, 0, 2, ix, iy));
    EXPECT_FLOAT_EQ(ix, 1);
    EXPECT_FLOAT_EQ(iy, 1);

    const auto sq = square(0, 1);
    // The same ring gives opposite answers when the last two arguments are swapped, so their order
    // is part of the contract.
    EXPECT_FALSE(meshkernel::isPolygonCounterClockwise(sq, 0, 1));
    EXPECT_TRUE(meshkernel::isPolygonCounterClockwise(sq, 1, 0));
    EXPECT_TRUE(meshkernel::isPolygonClockwise({}, 0, 1));

    // A test point on the line of a horizontal edge: half-open rules.
    const std::vector<point> box = square(0, 2);
    // The three tests share one signature, so they can sit in one list and must agree on each
    // probe. On the box from 0 to 2, a point on the lower edge counts as inside and one on the
    // upper edge as outside, so two boxes stacked on a common edge would not both claim it.
    for (auto test : {meshkernel::pointInPolygonEvenOdd, meshkernel::pointInPolygonCrossings,
                      meshkernel::pointInPolygonWinding}) {
        EXPECT_TRUE(test(box, 1, 1));
        EXPECT_FALSE(test(box, 3, 1));
        EXPECT_FALSE(test({}, 1, 1));
        EXPECT_EQ(test(box, 1, 0), true);
        EXPECT_EQ(test(box, 1, 2), false);
    }
}

TEST(PlanarPrimitives, SlabLocatorDecidesAsTheEvenOddTest)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1.5f, 1.5f);
    std::vector<point> star;
    // Odd points lie at radius 1 and even ones between 0.4 and about 0.83, which gives a jagged
    // ring with many edges at any height. The count is odd, so the last and first points are both
    // inner ones.
    for (int i = 0; i < 301; ++i) {
        const float a = float(i) * 6.2831853f / 301.0f, r = (i % 2) ? 1.0f : 0.4f + 0.5f * float(i % 7) / 7.0f;
        star.emplace_back(r * std::cos(a), r * std::sin(a), 0.0f);
    }
    const meshkernel::EvenOddLocator loc(star);
    for (int k = 0; k < 20000; ++k) {
        // The first hundred probes take their height from a star vertex, the case where an edge's
        // end decides the answer; random heights would hardly ever land there exactly.
        const float px = u(rng), py = k < 100 ? star[size_t(k)][1] : u(rng);
        ASSERT_EQ(loc.inside(px, py), meshkernel::pointInPolygonEvenOdd(star, px, py)) << px << " " << py;
    }
}

// ------------------------------------------------------------------ the record

TEST(Polygon2D, ProjectionRowsAndMapBack)
{
    struct Case {
        point normal, input, plane, back;
    };
    // The plane axes form a right-handed set with the normal. For normal -z the plane point is
    // (-y, -x), so (1, 2, 5) becomes (-2, -1); for +y it is (x, -z), so (3, 7, 4) becomes (3, -4).
    // Mapping back loses only the component along the normal.
    const Case cases[] = {
        {{0, 0, 1}, {3, 4, 9}, {3, 4, 0}, {3, 4, 0}},
        {{0, 0, -1}, {1, 2, 5}, {-2, -1, 0}, {1, 2, 0}},
        {{0, 1, 0}, {3, 7, 4}, {3, -4, 0}, {3, 0, 4}},
    };
    for (const Case& c : cases) {
        const polygon2D p(point(0, 0, 0), c.normal, {c.input}, 0, -1, 1e-4f);
        ASSERT_EQ(p.planePoints.size(), 1u);
        EXPECT_LT(meshkernel::dist(p.planePoints[0], c.plane), 1e-6f) << c.normal;
        // With an offset of 0 the 3D points stay as given and are not moved onto the plane; only
        // the projected copies are.
        EXPECT_EQ(p.points3D[0], c.input);
        EXPECT_LT(meshkernel::dist(p.getOriginalProjectedPoints()[0], c.back), 1e-6f);
    }
}

TEST(Polygon2D, OffsetSquareBothWindings)
{
    struct Case {
        bool ccw;
        float side, probe, lo, hi;
    };
    // An offset of 1 moves a corner by 1 along its diagonal, which is 0.7071 on each axis. The
    // inward square therefore spans 0.7071 to 9.2929, and its sides move by 0.7071 rather than by
    // 1.
    const float a = 0.70710678f;
    const Case cases[] = {
        {true, -1, 1e-4f, a, 10 - a},  {false, -1, 1e-4f, a, 10 - a}, {true, 1, 1e-4f, -a, 10 + a},
        {false, 1, 1e-4f, -a, 10 + a}, {true, -1, 0, -a, 10 + a},     {true, 1, 0, -a, 10 + a},
        {false, -1, 0, a, 10 - a},
    };
    // With the 1e-4 probe the sign of side alone picks the direction: -1 goes inwards for both
    // windings. With a probe of 0 the counter-clockwise square grows for either side, while the
    // clockwise one shrinks for -1.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ccw << " " << c.side << " " << c.probe);
        const polygon2D p(point(0, 0, 0), point(0, 0, 1), square(0, 10, c.ccw), 1.0f, c.side, c.probe);
        ASSERT_EQ(p.getLoopsCount(), 1u);
        for (size_t i = 0; i < 4; ++i) {
            for (int k = 0; k < 2; ++k) {
                const float v = p.planePoints[i][k];
                // Only membership in the two expected values is checked, so the test does not
                // depend on which corner comes first in either winding.
                EXPECT_TRUE(std::abs(v - c.lo) < 1e-4f || std::abs(v - c.hi) < 1e-4f) << v;
                // The plane is z = 0 with matching axes, so plane and space coordinates coincide;
                // this shows the offset reaches points3D too.
                EXPECT_NEAR(p.points3D[i][k], v, 1e-5f);
            }
        }
    }
    // No offset: points3D are the input.
    const auto in = square(0, 10);
    const polygon2D p(point(0, 0, 0), point(0, 0, 1), in, 0.0f, -1, 1e-4f);
    EXPECT_EQ(p.points3D, in);
}

TEST(Polygon2D, SimpleOutlineQueries)
{
    std::vector<point> in;
    for (int i = 0; i < 12; ++i) in.emplace_back(std::cos(i * 0.5236f), std::sin(i * 0.5236f), 1.0f);
    const polygon2D p(point(0, 0, 0), point(0, 0, 1), in, 0, -1, 1e-4f);
    EXPECT_EQ(p.getLoopsCount(), 1u);
    EXPECT_EQ(p.getMaxLoopID(), 0u);
    EXPECT_FALSE(p.haveIntersections());
    std::vector<uint64_t> order(12);
    for (uint64_t i = 0; i < 12; ++i) order[i] = i;
    EXPECT_EQ(p.loopPointsIds(0, false), order);
    // Here -1 is passed in place of a loop number. With a single loop the result is the whole
    // outline.
    EXPECT_EQ(p.loopPoints3D(-1), p.points3D);
    // The status list is empty when nothing was cut, not filled with false, so callers must check
    // its size before indexing by point.
    EXPECT_TRUE(p.getResolvedPointsStatus().empty());
    // On the plane the points lose their height.
    for (const point& q : p.loopPoints3DOnPlane(-1, false)) EXPECT_EQ(q[2], 0.0f);
    EXPECT_FALSE(p.isClockwise(in));
    EXPECT_TRUE(p.isClockwise(std::vector<point>(in.rbegin(), in.rend())));
    EXPECT_FALSE(p.isClockwise({}));

    // An outline without points still reports one loop, and that loop is simply empty; code
    // looping over the count meets no special case.
    const polygon2D empty(point(0, 0, 0), point(0, 0, 1), {}, 0, -1, 1e-4f);
    EXPECT_EQ(empty.getLoopsCount(), 1u);
    EXPECT_TRUE(empty.loopPoints3D(-1).empty());
    EXPECT_TRUE(empty.getTriangulationFacesIds().empty());
}

TEST(Polygon2D, ChainThatNeverClosesIsBoundedAndReported)
{
    polygon2D p(point(0, 0, 0), point(0, 0, 1), square(), 0, -1, 1e-4f);
    // An edited record whose chain runs into a cycle that misses its start.
    p.nextIndex = {1, 2, 3, 1};
    CapturePrints cap(false);
    // The walk from 0 goes 1, 2, 3, 1, 2, 3 and never meets 0 again, so waiting for the start
    // alone would not end. The bounded walk returns an empty list, not the partial chain, and
    // reports the failure on the error stream.
    EXPECT_TRUE(p.loopPointsIds(0, true).empty());
    EXPECT_NE(cap.err().find("does not close"), std::string::npos);
}

// ------------------------------------------------------------------ crossings

TEST(Polygon2D, BowTieSplitsIntoTwoLoops)
{
    // Edges 0-1 and 2-3 are the diagonals and cross at (5, 5); the other two edges are the
    // vertical sides x = 10 and x = 0.
    const std::vector<point> bow = {{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}};
    CapturePrints cap(true);
    const polygon2D p(point(0, 0, 0), point(0, 0, 1), bow, 0, -1, 1e-4f);
    EXPECT_NE(cap.out().find("Candidates Intersections 1\n"), std::string::npos);
    ASSERT_EQ(p.planePoints.size(), 6u);
    EXPECT_EQ(p.planePoints[4], point(5, 5, 0));
    EXPECT_EQ(p.planePoints[5], point(5, 5, 0));
    // The crossing point is appended twice, once for each loop. Following the links gives 0, 4, 3
    // and back to 0 for one loop, and 1, 2, 5 and back to 1 for the other.
    EXPECT_EQ(p.nextIndex, (std::vector<int32_t>{4, 2, 5, 0, 3, 1}));
    ASSERT_EQ(p.getLoopsCount(), 2u);
    // Two half diagonals of 7.0711 and one side of 10 make 24.1421 for each loop.
    EXPECT_NEAR(p.loopLengths[0], 24.1421f, 1e-3f);
    EXPECT_NEAR(p.loopLengths[1], 24.1421f, 1e-3f);
    EXPECT_EQ(p.getMaxLoopID(), 0u);
    EXPECT_EQ(p.loopPointsIds(0, true), (std::vector<uint64_t>{0, 4, 3}));
    // With false the inserted points are left out, so the remaining ids are valid indices into the
    // input outline as well.
    EXPECT_EQ(p.loopPointsIds(0, false), (std::vector<uint64_t>{0, 3}));
    EXPECT_EQ(p.loopPointsIds(1, false), (std::vector<uint64_t>{1, 2}));
    // One flag for each input point, true for those outside the main loop: points 1 and 2 went to
    // loop 1.
    EXPECT_EQ(p.getResolvedPointsStatus(), (std::vector<bool>{false, true, true, false}));
    // The main loop keeps two input points: nothing to triangulate.
    EXPECT_TRUE(p.getTriangulationFacesIds().empty());
}

TEST(Polygon2D, TouchingAndOverlappingEdgesAreNotCut)
{
    const std::vector<std::vector<point>> outlines = {
        // a point of one edge lying on another
        {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 0, 0}, {0, 10, 0}},
        // collinear overlap along y = 0
        {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {6, 5, 0}, {6, 0, 0}, {2, 0, 0}, {2, -5, 0}, {0, -5, 0}},
        // a repeated point (zero-length edge)
        {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
    };
    for (const auto& o : outlines) {
        const polygon2D p(point(0, 0, 0), point(0, 0, 1), o, 0, -1, 1e-4f);
        EXPECT_EQ(p.getLoopsCount(), 1u);
        // A resolved crossing appends two points, so an unchanged count shows that none of the
        // contacts was cut.
        EXPECT_EQ(p.planePoints.size(), o.size());
    }
}

TEST(Polygon2D, EveryCrossingIsResolvedIntoSimpleLoops)
{
    // Outlines crossed several times, also several times on one edge.
    std::vector<std::vector<point>> outlines;
    // pentagram: five crossings, each edge crossed twice
    std::vector<point> star;
    for (int i = 0; i < 5; ++i) {
        // Stepping by two fifths of a turn visits the corners in the order 0, 2, 4, 1, 3, which
        // draws the star and not a pentagon.
        const float a = float(i * 2 % 5) * 1.2566371f;
        star.emplace_back(10 * std::cos(a), 10 * std::sin(a), 0);
    }
    outlines.push_back(star);
    // a zigzag crossing one long edge many times
    std::vector<point> comb = {{0, 0, 0}, {20, 0, 0}};
    // The nine points run from x = 18 down to 2, alternately above and below the axis. Their eight
    // connecting edges cross the long first edge at x = 17, 15 and so on down to 3, so one edge
    // has to be cut eight times in the right order.
    for (int k = 0; k < 9; ++k) {
        comb.emplace_back(18.0f - 2 * k, k % 2 ? -3.0f : 3.0f, 0);
    }
    comb.emplace_back(0, 3, 0);
    outlines.push_back(comb);
    // a random scribble
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(0, 10);
    std::vector<point> scribble;
    // The two draws in one call may be evaluated in either order, so the scribble can differ
    // between compilers. The checks below hold for whatever shape results.
    for (int i = 0; i < 120; ++i) scribble.emplace_back(u(rng), u(rng), 0);
    outlines.push_back(scribble);

    for (const auto& o : outlines) {
        SCOPED_TRACE(o.size());
        const polygon2D p(point(0, 0, 0), point(0, 0, 1), o, 0, -1, 1e-4f);
        EXPECT_TRUE(p.haveIntersections());
        expectSoundLoops(p, perimeter(o));
        // Inserted crossing points exist only among the plane points; points3D keeps the size and
        // numbering of the input.
        EXPECT_EQ(p.points3D.size(), o.size());
        EXPECT_EQ((p.planePoints.size() - o.size()) % 2, 0u);
    }
}

// ------------------------------------------------------------------ ear clipping

TEST(EarClipping, PolygonsWithHolesAreCoveredExactly)
{
    struct Case {
        std::vector<std::vector<point>> rings;
    };
    // The direction is set by the sign of the angle, so both windings start at the same rightmost
    // point.
    auto circle = [](float cx, float cy, float r, int n, bool ccw) {
        std::vector<point> c;
        for (int i = 0; i < n; ++i) {
            const float a = (ccw ? 1 : -1) * float(i) * 6.2831853f / float(n);
            c.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a), 0);
        }
        return c;
    };
    std::vector<point> wavy;
    for (int i = 0; i < 2000; ++i) {
        const float a = float(i) * 6.2831853f / 2000.0f, r = 10 + 2 * std::sin(17 * a);
        wavy.emplace_back(r * std::cos(a), r * std::sin(a), 0);
    }
    const std::vector<Case> cases = {
        {{square()}},
        {{square(0, 10, false)}},
        // a "B": two holes, wound either way
        {{square(0, 10), circle(5, 3, 1.5f, 20, false), circle(5, 7, 1.5f, 24, true)}},
        {{wavy, circle(0, 0, 5, 300, true)}},
        // collinear and repeated points
        {{{{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}}},
    };
    for (const Case& c : cases) {
        std::vector<meshkernel::Ring2D> rings;
        std::vector<point> all;
        double expected = 0;
        for (size_t r = 0; r < c.rings.size(); ++r) {
            meshkernel::Ring2D ring;
            for (const point& p : c.rings[r]) ring.push_back({p[0], p[1]});
            rings.push_back(ring);
            // The returned ids number the points of all rings in sequence, outer ring first, so
            // the rings must be joined in the order they are passed.
            all.insert(all.end(), c.rings[r].begin(), c.rings[r].end());
            // The absolute value makes the expected area independent of winding: ring 0 adds its
            // area and each later ring, a hole, takes its own away.
            expected += (r == 0 ? 1 : -1) * std::abs(planarRingArea(c.rings[r]));
        }
        const auto ids = meshkernel::earClipTriangulate(rings);
        ASSERT_EQ(ids.size() % 3, 0u);
        for (uint32_t i : ids) ASSERT_LT(i, all.size());
        bool ccw;
        EXPECT_NEAR(trianglesArea(all, ids, &ccw), expected, 1e-4 * expected) << all.size();
        // Triangles come out counter-clockwise even when the outer ring was given clockwise.
        EXPECT_TRUE(ccw);
    }
    EXPECT_TRUE(meshkernel::earClipTriangulate({{{0, 0}, {1, 1}}}).empty());
    // A single coordinate that is not a number makes the whole result empty, just as a ring of two
    // points does.
    EXPECT_TRUE(meshkernel::earClipTriangulate({{{0, 0}, {1, 0}, {NAN, 1}}}).empty());
}

// Points that sit exactly on the line of another edge, runs of collinear points
// and rings that touch: the cap must still use every point, or the walls built on
// the same rings meet it with a crack. A triangulation that uses every point of
// n points and h holes has n + 2h - 2 triangles; two rings meeting at a point of
// each cost two of them, a ring corner lying on another ring's edge one.
TEST(EarClipping, DegenerateOutlinesUseEveryPoint)
{
    using meshkernel::Ring2D;
    struct Case {
        const char* name;
        std::vector<Ring2D> rings;
        size_t triangles;
    };
    // '#' of DejaVu Sans as the lettering flattens it: the bottom and top of the
    // hole lie on the lines of four horizontal edges of the boundary.
    const Ring2D hashOuter = {
        {-0.20530944407233753, 1.2027642330877431},   {-0.37487675820495658, 0.51285800401875425},
        {-0.97501205626255871, 0.51285800401875425},  {-0.97501205626255871, 0.25684460817146681},
        {-0.43971131949095787, 0.25684460817146681},  {-0.57935498995311463, -0.29840522438044204},
        {-1.1645284661754858, -0.29840522438044204},  {-1.1645284661754858, -0.55275619557937039},
        {-0.64086470194239786, -0.55275619557937039}, {-0.81375686537173486, -1.2410000000000001},
        {-0.54610649698593439, -1.2410000000000001},  {-0.37487675820495658, -0.55275619557937039},
        {0.11221366376423303, -0.55275619557937039},  {-0.059016075016744773, -1.2410000000000001},
        {0.20697186872069651, -1.2410000000000001},   {0.3798640321500335, -0.55275619557937039},
        {0.97334963161419985, -0.55275619557937039},  {0.97334963161419985, -0.29840522438044204},
        {0.44469859343603479, -0.29840522438044204},  {0.58101741460147371, 0.25684460817146681},
        {1.1645284661754856, 0.25684460817146681},    {1.1645284661754856, 0.51285800401875425},
        {0.64585197588747478, 0.51285800401875425},   {0.81708171466845281, 1.2027642330877431},
        {0.55109377093101153, 1.2027642330877431},    {0.37653918285331556, 0.51285800401875425},
        {-0.10888881446751508, 0.51285800401875425},  {0.064003348961821915, 1.2027642330877431}};
    const Ring2D hashHole = {{0.17704822505023454, -0.29840522438044204},
                             {-0.31004219691895507, -0.29840522438044204},
                             {-0.17039852645679843, 0.25684460817146681},
                             {0.31336704621567324, 0.25684460817146681}};
    // A square notched left and right between y = 2 and 4, the hole's edges on
    // the notches' lines.
    const Ring2D notched = {{0, 0}, {6, 0}, {6, 2}, {5, 2}, {5, 4}, {6, 4},
                            {6, 6}, {0, 6}, {0, 4}, {1, 4}, {1, 2}, {0, 2}};
    const Ring2D notchHole = {{2, 2}, {4, 2}, {4, 4}, {2, 4}};
    auto reversed = [](Ring2D r) {
        std::reverse(r.begin(), r.end());
        return r;
    };
    // Every point of a 4 x 4 square's sides, and of a 2 x 2 hole's: the hole's
    // sides lie on the lines through boundary points.
    Ring2D runOuter, runHole;
    // Each loop stops one short of the corner that opens the next side, so no corner is repeated:
    // 16 points outside and 8 on the hole.
    for (int i = 0; i < 4; ++i) runOuter.push_back({double(i), 0});
    for (int i = 0; i < 4; ++i) runOuter.push_back({4, double(i)});
    for (int i = 4; i > 0; --i) runOuter.push_back({double(i), 4});
    for (int i = 4; i > 0; --i) runOuter.push_back({0, double(i)});
    for (int i = 1; i < 3; ++i) runHole.push_back({double(i), 1});
    for (int i = 1; i < 3; ++i) runHole.push_back({3, double(i)});
    for (int i = 3; i > 1; --i) runHole.push_back({double(i), 3});
    for (int i = 3; i > 1; --i) runHole.push_back({1, double(i)});
    const Ring2D square4 = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const Ring2D square6 = {{0, 0}, {6, 0}, {6, 6}, {0, 6}};
    // The counts follow from the formula above. The glyph has 28 + 4 points and one hole: 32 + 2 -
    // 2 = 32. The hole corner on an edge has 7 points: 7 + 2 - 2 - 1 = 6. The two touching holes
    // have 12 points: 12 + 4 - 2 - 2 = 12.
    const std::vector<Case> cases = {
        {"glyph '#'", {hashOuter, hashHole}, 32},
        {"hole edges on the lines of boundary edges", {notched, notchHole}, 16},
        {"the same, rings wound the other way", {reversed(notched), reversed(notchHole)}, 16},
        {"hole's leftmost point level with a boundary point", {{{0, 0}, {6, 0}, {6, 6}, {0, 6}, {0, 3}}, {{2, 3}, {3, 2}, {4, 3}, {3, 4}}}, 9},
        {"collinear runs on both rings", {runOuter, runHole}, 24},
        {"collinear run along one side", {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {2, 3}}}, 4},
        {"hole touching the boundary at a point", {{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 2}}, {{0, 2}, {2, 3}, {2, 1}}}, 6},
        {"hole corner on a boundary edge", {square4, {{0, 2}, {2, 3}, {2, 1}}}, 6},
        {"two holes touching at a corner", {square6, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}, {{3, 3}, {5, 3}, {5, 5}, {3, 5}}}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::array<double, 2>> pts;
        double area = 0;
        for (size_t r = 0; r < c.rings.size(); ++r) {
            double a = 0;
            const Ring2D& ring = c.rings[r];
            for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
                a += ring[j][0] * ring[i][1] - ring[i][0] * ring[j][1];
            area += (r == 0 ? 0.5 : -0.5) * std::abs(a);
            pts.insert(pts.end(), ring.begin(), ring.end());
        }
        const auto ids = meshkernel::earClipTriangulate(c.rings);
        // The exact count catches a skipped collinear point, which would leave the covered area
        // unchanged and so pass the area check below.
        EXPECT_EQ(ids.size(), 3 * c.triangles);
        for (uint32_t i : ids) ASSERT_LT(i, pts.size());
        double sum = 0;
        const double eps = 1e-12;
        auto cross = [&](uint32_t a, uint32_t b, const std::array<double, 2>& q) {
            return (pts[b][0] - pts[a][0]) * (q[1] - pts[a][1]) - (pts[b][1] - pts[a][1]) * (q[0] - pts[a][0]);
        };
        for (size_t t = 0; t < ids.size(); t += 3) {
            const uint32_t a = ids[t], b = ids[t + 1], c3 = ids[t + 2];
            const double twice = cross(a, b, pts[c3]);
            // Stricter than trianglesArea, which tolerates flat triangles: a sliver along a
            // collinear run would use up the count without covering anything.
            EXPECT_GT(twice, eps) << "flat or clockwise triangle " << t / 3;
            sum += twice / 2;
            // No other point inside the triangle or on its edges.
            for (const auto& q : pts) {
                // Corners are compared by position and not by index, because touching rings hold
                // the same point twice under different numbers.
                if (q == pts[a] || q == pts[b] || q == pts[c3]) continue;
                // The margin is negative so that points on an edge count as inside too; such a
                // point would leave a long edge facing two shorter ones, the crack described
                // above.
                const bool inside = cross(a, b, q) > -eps && cross(b, c3, q) > -eps && cross(c3, a, q) > -eps;
                EXPECT_FALSE(inside) << "point (" << q[0] << ", " << q[1] << ") in triangle " << t / 3;
            }
        }
        EXPECT_NEAR(sum, area, 1e-9 * area);
    }
}

TEST(Polygon2D, EarClippingOfTheMainLoop)
{
    // The plane passes through z = 5 while the outline is given at z = 0, so the mesh vertices
    // below must have been moved onto the plane.
    const polygon2D sq(point(0, 0, 5), point(0, 0, 1), square(), 0, -1, 1e-4f);
    const auto ids = sq.getTriangulationFacesIds();
    ASSERT_EQ(ids.size(), 6u);
    for (uint32_t i : ids) EXPECT_LT(i, 4u);
    // The mesh comes back as a raw pointer that the caller owns, so it goes straight into a smart
    // pointer.
    MeshPtr m(sq.triangulatedOnPlane());
    ASSERT_EQ(m->faces.size(), 2u);
    for (const point& v : m->vertices) EXPECT_EQ(v[2], 5.0f);
    EXPECT_NEAR(meshArea(*m, point(0, 0, 1)), 100.0, 1e-3);  // faces look along the normal
}

TEST(Polygon2D, BandAndInnerCapShareTheInnerRingNumbering)
{
    // A square with a narrow spike: the inward copy folds the spike into a
    // small loop that is cut away, so the inner ring has fewer points.
    const std::vector<point> notched = {{0, 0, 0}, {10, 0, 0},    {10, 10, 0}, {5.2f, 10, 0},
                                        {5, 13, 0}, {4.8f, 10, 0}, {0, 10, 0}};
    const polygon2D p(point(0, 0, 0), point(0, 0, 1), notched, 0, -1, 1e-4f);
    std::vector<point> inner;
    const auto ids = p.getTriangulationFacesIdsSpecial(1.0f, inner);
    const auto outer = p.loopPoints3D(-1);
    ASSERT_EQ(outer.size(), 7u);
    ASSERT_LT(inner.size(), outer.size());
    // Ids below the outer count refer to the outer ring and the rest to the inner ring, shifted by
    // that count. If the band and the cap numbered the shortened inner ring differently, the area
    // below would not match.
    std::vector<point> all = outer;
    all.insert(all.end(), inner.begin(), inner.end());
    for (uint32_t i : ids) ASSERT_LT(i, all.size());
    // The band and the inner cap cover the outline once.
    EXPECT_NEAR(trianglesArea(all, ids), std::abs(planarRingArea(outer)), 1e-3);
}

// ------------------------------------------------------------------ grid fills

TEST(Polygon2D, DiamondOnAGridOfStepTwo)
{
    const std::vector<point> diamond = {{5, 0, 0}, {10, 5, 0}, {5, 10, 0}, {0, 5, 0}};
    const polygon2D p(point(0, 0, 0), point(0, 0, 1), diamond, 0, -1, 1e-4f);
    MeshPtr m(p.regularTriangulatedOnPlane(2.0f));
    ASSERT_TRUE(m);
    // Twelve grid points lie strictly inside the diamond: two each at x = 2 and 8, four each at x
    // = 4 and 6. With the four corners that makes 16 vertices, and 2 * 16 - 4 - 2 = 26 triangles
    // when only the corners lie on the border.
    EXPECT_EQ(m->vertices.size(), 16u);
    EXPECT_EQ(m->faces.size(), 26u);
    for (const point& v : m->vertices) EXPECT_EQ(v[2], 0.0f);
    EXPECT_NEAR(meshArea(*m, point(0, 0, 1)), 50.0, 1e-3);

    // No grid: the outline's own points.
    MeshPtr plain(p.regularTriangulatedOnPlane(0.0f));
    EXPECT_EQ(plain->vertices.size(), 4u);
    EXPECT_EQ(plain->faces.size(), 2u);
    const polygon2D tri(point(0, 0, 0), point(0, 0, 1), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0, -1, 1e-4f);
    MeshPtr one(tri.regularTriangulatedOnPlane(-1.0f));
    EXPECT_EQ(one->faces.size(), 1u);
}

TEST(Polygon2D, GridFillOnATiltedPlaneWithNearPointsAndAHole)
{
    // A circle on the plane through (1, 2, 3) with normal (0, 1, 0); two of its
    // points nearly coincide.
    std::vector<point> circle;
    for (int i = 0; i < 64; ++i) {
        const float a = float(i) * 6.2831853f / 64;
        // With the normal along +y the second plane axis is -z, so this ring runs clockwise in
        // plane coordinates. The positive area expected below shows that the faces still look
        // along the normal.
        circle.emplace_back(1 + 10 * std::cos(a), 2, 3 + 10 * std::sin(a));
    }
    // The near copy takes index 10 and pushes the original to 11; the message checked below names
    // the index 10.
    circle.insert(circle.begin() + 10, circle[10] + point(5e-5f, 0, 0));
    const polygon2D p(point(1, 2, 3), point(0, 1, 0), circle, 0, -1, 1e-4f);
    CapturePrints cap(true);
    MeshPtr m(p.regularTriangulatedOnPlane(0.7f));
    ASSERT_TRUE(m);
    EXPECT_NE(cap.out().find("skip too near point on regularTriangulatedOnPlane? 10\n"), std::string::npos);
    // The reference is the area of the ring itself, about 313.65, and not that of a true circle,
    // 314.16: the gap of 0.5 would exceed the tolerance of about 0.31.
    const double disc = std::abs(planarRingArea(p.loopPoints3DOnPlane(-1, true)));
    EXPECT_NEAR(std::abs(meshArea(*m, point(0, 1, 0))), disc, 1e-3 * disc);
    EXPECT_GT(meshArea(*m, point(0, 1, 0)), 0.0);
    for (const point& v : m->vertices) EXPECT_NEAR(v[1], 2.0f, 1e-5f);

    // A square hole (plane coordinates) of side 4.
    const std::vector<point> hole = square(-2, 2);
    MeshPtr h(p.regularTriangulatedOnPlaneWithHole(hole, 0.7f));
    ASSERT_TRUE(h);
    EXPECT_NEAR(std::abs(meshArea(*h, point(0, 1, 0))), disc - 16, 1e-3 * disc);

    std::vector<int> outerIds, holeIds, widenedIds;
    MeshPtr c(p.regularTriangulatedOnPlaneWithHoleAndControlPoints(hole, outerIds, holeIds, widenedIds, 0.7f, 0.5f));
    ASSERT_TRUE(c);
    // The band closes the widened hole back to the given hole ring.
    EXPECT_NEAR(std::abs(meshArea(*c, point(0, 1, 0))), disc - 16, 1e-3 * disc);
    // One mesh id is expected for each point of the outline's loop, the near copy included, so the
    // list can be walked in step with the loop.
    EXPECT_EQ(outerIds.size(), p.loopPoints3D(-1).size());
    ASSERT_EQ(holeIds.size(), 4u);
    ASSERT_EQ(widenedIds.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        const point hv = c->vertices[size_t(holeIds[size_t(k)])];
        const point wv = c->vertices[size_t(widenedIds[size_t(k)])];
        // Hole coordinates are relative to the plane's origin, which lies at x = 1, so the corners
        // sit 2 to either side of it.
        EXPECT_NEAR(std::abs(hv[0] - 1), 2.0f, 1e-4f);
        // Entry k of both lists belongs to the same corner, and the widening of 0.5 is the
        // distance between the two corners, not between the sides.
        EXPECT_NEAR(meshkernel::dist(hv, wv), 0.5f, 1e-4f);
    }
}

TEST(Polygon2D, GridPatternAndRefusedOutlines)
{
    const polygon2D p(point(0, 0, 0), point(0, 0, 1), square(0, 10), 0, -1, 1e-4f);
    // Grid from the lower corner every 4: 0 (on the left and lower edges, which
    // count as inside), 4 and 8 inside, 12 outside; with the corner half-size
    // 2.5 the row and column at 12 join.
    EXPECT_EQ(p.regularPattern(4.0f, 0.0f).size(), 9u);
    // The grid line at 12 is itself outside, but 12 - 2.5 = 9.5 still reaches into the square, so
    // four values on each axis give 16 points.
    EXPECT_EQ(p.regularPattern(4.0f, 2.5f).size(), 16u);
    EXPECT_TRUE(p.regularPattern(0.0f, 1.0f).empty());

    const polygon2D bad(point(0, 0, 0), point(0, 0, 1), {{0, 0, 0}, {1, 0, 0}, {NAN, 1, 0}, {0, 1, 0}}, 0, -1, 1e-4f);
    CapturePrints cap(false);
    // A refused outline gives a null mesh and a message on the error stream, so callers must test
    // the pointer before using it.
    EXPECT_EQ(bad.regularTriangulatedOnPlane(0.1f), nullptr);
    EXPECT_NE(cap.err().find("regularTriangulatedOnPlane"), std::string::npos);
    // A step of 1e-6 over a side of 10 would need ten million grid lines each way, about 1e14
    // points, so the request is refused instead of attempted.
    EXPECT_EQ(p.regularTriangulatedOnPlane(1e-6f), nullptr);  // grid far too large
}
