// Exact-sign triangle/triangle tests: the worked cases against one reference
// triangle in every vertex order and with the triangles swapped, the segment
// variant's end points and coplanar flag, the fold-over and point-on-edge
// predicates, agreement with CGAL's exact predicates on random, integer-grid
// (degenerate-rich but exactly computed) and near-degenerate pairs (contacts
// within rounding error), and triangles of zero area.
#include <gtest/gtest.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/intersections.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "intersectors/edge_predicates.h"
#include "intersectors/triangle_triangle.h"

using namespace meshkernel;

namespace {

using P3 = std::array<double, 3>;
using Tri = std::array<P3, 3>;

// Counter-clockwise seen from +z, with its hypotenuse on x + y = 4. The expected answers in the
// tables below are worked out against these numbers, so moving a corner invalidates them.
const Tri kRef = {{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}};

// The orders at index 0, 3 and 4 are rotations and keep the triangle's orientation; 1, 2 and 5
// reverse it. Running through all six therefore also flips the normal.
const int kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

// The index must be 0 to 5 and is not checked. For example, o = 3 returns corners 1, 2, 0 of t.
Tri permuted(const Tri& t, int o) { return {t[size_t(kOrders[o][0])], t[size_t(kOrders[o][1])], t[size_t(kOrders[o][2])]}; }

// Hands over the arrays' own doubles, so nothing is rounded on the way in. The raw int comes back,
// and the tests compare it with exactly 0 or 1.
int overlap(const Tri& a, const Tri& b)
{
    return triangles_overlap_3d(a[0].data(), a[1].data(), a[2].data(), b[0].data(), b[1].data(), b[2].data());
}

// Narrows to float. The worked cases survive this: their small integers are exact in float, and
// the lift of 1e-12 rounds but stays above zero, so the lifted triangle still does not touch.
point toPoint(const P3& p) { return point(float(p[0]), float(p[1]), float(p[2])); }

// For failure messages only. std::to_string prints six decimals, so an offset such as 1e-12 shows
// as 0.000000; the exact pair has to be taken from the generating loop.
std::string str(const Tri& t)
{
    std::string s;
    for (const P3& p : t)
        s += "(" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + ")";
    return s;
}

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
// The kernel stores coordinates as doubles, so the conversion loses nothing and CGAL's exact
// predicates judge the very same triangle that the tested functions receive.
K::Triangle_3 cgalTri(const Tri& t)
{
    return K::Triangle_3(K::Point_3(t[0][0], t[0][1], t[0][2]), K::Point_3(t[1][0], t[1][1], t[1][2]),
                         K::Point_3(t[2][0], t[2][1], t[2][2]));
}

}  // namespace

TEST(TriangleOverlap, WorkedCasesInEveryOrderAndBothRoles)
{
    struct Case {
        const char* name;
        Tri second;
        int expected;
    };
    // Some answers traced: the edge in the plane runs along y = 1 from x = -1 to 5 and crosses the
    // reference triangle between x = 0 and 3. The triangle beside the edge lies in x = 5, past the
    // largest x of 4. The lifted one has every z above 0, so even 1e-12 must count as apart.
    const std::vector<Case> cases = {
        {"vertex on the face", {{{1, 1, 0}, {1, 1, 3}, {2, 1, 3}}}, 1},
        {"shared vertex only", {{{0, 0, 0}, {-1, 0, 3}, {0, -1, 3}}}, 1},
        {"shared edge at right angles", {{{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}}, 1},
        {"vertex on an edge", {{{2, 0, 0}, {2, -1, 3}, {3, -1, 3}}}, 1},
        {"edge in the plane across", {{{-1, 1, 0}, {5, 1, 0}, {1, 1, 3}}}, 1},
        {"above the plane", {{{1, 1, 1}, {2, 1, 1}, {1, 2, 2}}}, 0},
        {"touching case lifted by 1e-12", {{{1, 1, 1e-12}, {1, 1, 3}, {2, 1, 3}}}, 0},
        {"coplanar overlapping", {{{1, 1, 0}, {5, 1, 0}, {1, 5, 0}}}, 1},
        {"coplanar apart", {{{5, 5, 0}, {9, 5, 0}, {5, 9, 0}}}, 0},
        {"coplanar touching at a vertex", {{{4, 0, 0}, {8, 0, 0}, {4, 4, 0}}}, 1},
        {"coplanar sharing an edge", {{{4, 0, 0}, {0, 4, 0}, {4, 4, 0}}}, 1},
        {"the same triangle", kRef, 1},
        {"piercing the face", {{{1, 1, -1}, {1, 1, 2}, {2, 2, 2}}}, 1},
        {"passing beside an edge", {{{5, -1, -1}, {5, 5, -1}, {5, 1, 3}}}, 0},
    };
    for (const Case& c : cases) {
        // Six orders of each triangle give 36 pairs per case, each checked in double, with the
        // roles swapped, and in float. An answer that depended on which corner or triangle comes
        // first would show up here.
        for (int oa = 0; oa < 6; ++oa) {
            for (int ob = 0; ob < 6; ++ob) {
                const Tri a = permuted(kRef, oa), b = permuted(c.second, ob);
                EXPECT_EQ(overlap(a, b), c.expected) << c.name << " orders " << oa << "," << ob;
                EXPECT_EQ(overlap(b, a), c.expected) << c.name << " swapped, orders " << oa << "," << ob;
                EXPECT_EQ(triangles_overlap(toPoint(a[0]), toPoint(a[1]), toPoint(a[2]), toPoint(b[0]),
                                            toPoint(b[1]), toPoint(b[2])),
                          c.expected)
                    << c.name << " in float";
            }
        }
    }
}

TEST(TriangleOverlap, CoplanarProjectionFollowsTheFirstNormal)
{
    // Two triangles in the plane x = 2 (normal along x) are tested in (z, y); in the
    // plane y = 1 in (x, z). Overlap and separation must survive both projections.
    const Tri ax = {{{2, 0, 0}, {2, 4, 0}, {2, 0, 4}}};
    // In (y, z) the first triangle is the reference shape with hypotenuse y + z = 4. The corner
    // (1, 1) has sum 2 and lies inside it.
    EXPECT_EQ(overlap(ax, {{{2, 1, 1}, {2, 5, 1}, {2, 1, 5}}}), 1);
    // Here the smallest sum y + z is 5 + 5 = 10, beyond the hypotenuse at 4, so the triangles
    // share the plane but not a point.
    EXPECT_EQ(overlap(ax, {{{2, 5, 5}, {2, 9, 5}, {2, 5, 9}}}), 0);
    const Tri ay = {{{0, 1, 0}, {0, 1, 4}, {4, 1, 0}}};
    EXPECT_EQ(overlap(ay, {{{1, 1, 1}, {5, 1, 1}, {1, 1, 5}}}), 1);
    // The same separation in (x, z): the nearest corner (5, 5) has sum 10 against a hypotenuse at
    // 4.
    EXPECT_EQ(overlap(ay, {{{5, 1, 5}, {9, 1, 5}, {5, 1, 9}}}), 0);
    // 2D entry in both orientations.
    const double p1[2] = {0, 0}, q1[2] = {4, 0}, r1[2] = {0, 4};
    const double p2[2] = {1, 1}, q2[2] = {1, 5}, r2[2] = {5, 1};  // clockwise
    // The first triangle is counter-clockwise and the second clockwise, so this entry has to cope
    // with mixed orientations.
    EXPECT_EQ(triangles_overlap_2d(p1, q1, r1, p2, q2, r2), 1);
    // Exchanging q1 and r1 turns the first triangle clockwise as well; the answer must not change.
    EXPECT_EQ(triangles_overlap_2d(p1, r1, q1, p2, q2, r2), 1);
    // A vertex far out, the opposite edge cutting the corner (x + y = 3) or beyond the
    // hypotenuse (x + y = 6).
    const double far2[2] = {9, 9}, c1[2] = {1, 2}, c2[2] = {2, 1};
    EXPECT_EQ(triangles_overlap_2d(p1, q1, r1, far2, c1, c2), 1);
    // The corners q2 = (1, 5) and r2 = (5, 1) both have x + y = 6 and far2 has 18, so the whole
    // triangle lies beyond the hypotenuse at 4.
    EXPECT_EQ(triangles_overlap_2d(p1, q1, r1, far2, q2, r2), 0);
    const double s1[2] = {5, 5}, s2[2] = {9, 5}, s3[2] = {5, 9};
    // Both triangles are passed counter-clockwise here, unlike in the calls above, as this
    // variant's name asks.
    EXPECT_EQ(ccw_triangles_overlap_2d(p1, q1, r1, s1, s2, s3), 0);
}

TEST(TriangleIntersection, SegmentEndsAndCoplanarFlag)
{
    struct Case {
        const char* name;
        Tri second;
        int result;
        int coplanar;
        P3 source, target;  // checked when result is 1 and the pair is not coplanar
    };
    // The edge from (1, 1, -1) to (2, 2, 2) reaches z = 0 after a third of its length, at x = y =
    // 1 + 1/3. That is the source of the "piercing the face" case.
    const double third = 4.0 / 3.0;
    // The ends are expected in a fixed order, source then target, and a mere touch gives the same
    // point twice. In "ending inside" the second triangle meets z = 0 from y = -1 to 0.5 on x = 2;
    // the reference triangle cuts that to y = 0 to 0.5. "Coplanar apart" shows that the flag is
    // set even when the result is 0.
    const std::vector<Case> cases = {
        {"vertex on the face", {{{1, 1, 0}, {1, 1, 3}, {2, 1, 3}}}, 1, 0, {1, 1, 0}, {1, 1, 0}},
        {"shared vertex only", {{{0, 0, 0}, {-1, 0, 3}, {0, -1, 3}}}, 1, 0, {0, 0, 0}, {0, 0, 0}},
        {"hinged on the shared edge", {{{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}}, 1, 0, {4, 0, 0}, {0, 0, 0}},
        {"edge in the plane across", {{{-1, 1, 0}, {5, 1, 0}, {1, 1, 3}}}, 1, 0, {3, 1, 0}, {0, 1, 0}},
        {"passing through", {{{1, -1, -1}, {1, 5, -1}, {1, 1, 3}}}, 1, 0, {1, 0, 0}, {1, 3, 0}},
        {"ending inside", {{{2, -1, 1}, {2, 2, -1}, {2, -1, -1}}}, 1, 0, {2, 0, 0}, {2, 0.5, 0}},
        {"vertex on an edge", {{{2, 0, 0}, {2, -1, 3}, {3, -1, 3}}}, 1, 0, {2, 0, 0}, {2, 0, 0}},
        {"piercing the face", {{{1, 1, -1}, {1, 1, 2}, {2, 2, 2}}}, 1, 0, {third, third, 0}, {1, 1, 0}},
        {"above", {{{1, 1, 1}, {2, 1, 1}, {1, 2, 2}}}, 0, 0, {}, {}},
        {"coplanar overlapping", {{{1, 1, 0}, {5, 1, 0}, {1, 5, 0}}}, 1, 1, {}, {}},
        {"coplanar apart", {{{5, 5, 0}, {9, 5, 0}, {5, 9, 0}}}, 0, 1, {}, {}},
    };
    // Two triangles sharing a corner exactly and another one up to 1e-17: the
    // end point's quotient comes out 0 / 0 in double; the segment stays finite.
    {
        // p1 and q2 are the corner shared exactly; q1 and r2 are the pair that differs only in z,
        // by 1e-17.
        const double p1[3] = {-1, 3, -2}, q1[3] = {-2, -3, -1e-17}, r1[3] = {1, 2, -1};
        const double p2[3] = {2, -3, -2}, q2[3] = {-1, 3, -2}, r2[3] = {-2, -3, 0};
        int coplanar = 0;
        double source[3], target[3];
        EXPECT_EQ(triangles_intersection_3d(p1, q1, r1, p2, q2, r2, coplanar, source, target), 1);
        EXPECT_EQ(coplanar, 0);
        // Only finiteness is required. The triangles nearly share a whole edge, so rounding
        // decides where along it the ends fall.
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(source[i]) && std::isfinite(target[i])) << i;
    }
    for (const Case& c : cases) {
        const Tri& b = c.second;
        int coplanar = 0;
        // Marker values that no case expects as an end point, so an output left alone can be told
        // from one that was written.
        double source[3] = {-7, -7, -7}, target[3] = {-9, -9, -9};
        const int r = triangles_intersection_3d(kRef[0].data(), kRef[1].data(), kRef[2].data(), b[0].data(),
                                                b[1].data(), b[2].data(), coplanar, source, target);
        EXPECT_EQ(r, c.result) << c.name;
        EXPECT_EQ(coplanar, c.coplanar) << c.name;
        // A coplanar overlap returns 1 as well but has no single segment to report, so the ends
        // are compared only when the flag is clear.
        if (r == 1 && !c.coplanar) {
            for (int i = 0; i < 3; ++i) {
                // 1e-15 is about four units in the last place at 4/3, which leaves room for a few
                // roundings and no more.
                EXPECT_NEAR(source[i], c.source[size_t(i)], 1e-15) << c.name << " source " << i;
                EXPECT_NEAR(target[i], c.target[size_t(i)], 1e-15) << c.name << " target " << i;
            }
        } else {
            // Not written.
            EXPECT_EQ(source[0], -7) << c.name;
            EXPECT_EQ(target[0], -9) << c.name;
        }
        // The yes/no test and the segment variant must never disagree about contact, coplanar
        // pairs included.
        EXPECT_EQ(r, overlap(kRef, b)) << c.name;
    }
}

TEST(EdgePredicates, FoldOverAndPointOnEdge)
{
    const point a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    struct Fold {
        point d;
        bool folded;
    };
    // The shared edge runs along x and c lies on its +y side. A fourth point on the same side
    // folds the faces together, one at y = -1 opens them flat. At y = 1 a height of 0.0005 still
    // counts as folded while 0.01 does not, so the angular tolerance lies between the two.
    for (const Fold& f : {Fold{point(0.5f, 2, 0), true}, Fold{point(0, -1, 0), false},
                          Fold{point(0.5f, 1, 0.01f), false}, Fold{point(0.5f, 1, 0.0005f), true}})
        EXPECT_EQ(triangles_folded_on_edge(a, b, c, f.d), f.folded) << f.d[0] << " " << f.d[1] << " " << f.d[2];
    // An edge of zero length defines no hinge, so the answer is false.
    EXPECT_FALSE(triangles_folded_on_edge(a, a, c, point(0.5f, 2, 0)));
    // The third corner lies on the line of the edge, which leaves the first triangle without area
    // and without a side to fold onto.
    EXPECT_FALSE(triangles_folded_on_edge(a, b, point(3, 0, 0), point(0.5f, 2, 0)));
    const float nan = std::nanf("");
    // A NaN coordinate must end in false as well, not slip through a comparison.
    EXPECT_FALSE(triangles_folded_on_edge(a, b, c, point(nan, 2, 0)));

    const point e0(0, 0, 0), e1(2, 0, 0), n(0, 0, 1);
    struct OnEdge {
        point c;
        float tol;
        bool on;
        // The signed size is edge length times distance from the edge's line, positive to the left
        // of e0-e1 seen from the tip of n. With length 2, a point 0.02 to the left gives 0.04 and
        // one 1 to the right gives -2.
        float side;  // expected when not on the edge
    };
    // The point (3, 0, 0) lies on the edge's line but past its end, so it is not on the edge
    // although its side is 0. With a tolerance of 0 even a point exactly on the edge is refused,
    // so the distance has to be strictly below the tolerance.
    const std::vector<OnEdge> cases = {
        {point(1, 0.005f, 0), 0.01f, true, 0},  {point(1, 0.02f, 0), 0.01f, false, 0.04f},
        {point(3, 0, 0), 0.01f, false, 0},      {point(1, -1, 0), 0.01f, false, -2},
        {point(1, 0, 0), 0.0f, false, 0},       {e0, 0.01f, true, 0},
        {e1, 0.01f, true, 0},
    };
    for (const OnEdge& k : cases) {
        // The side is an output only when the answer is false; the marker shows that a true answer
        // leaves the caller's value alone.
        float side = 123.0f;
        EXPECT_EQ(point_on_edge_or_side(e0, e1, k.c, n, k.tol, side), k.on) << k.c[0] << " " << k.c[1];
        if (k.on)
            EXPECT_EQ(side, 123.0f);
        else
            EXPECT_FLOAT_EQ(side, k.side) << k.c[0] << " " << k.c[1];
    }
    float side = 5;
    // With both ends equal there is no direction to take a side from. The point is about 1.41
    // away, outside the tolerance of 0.5, and the old value 5 must be replaced by 0.
    EXPECT_FALSE(point_on_edge_or_side(e0, e0, point(1, 1, 0), n, 0.5f, side));
    EXPECT_EQ(side, 0.0f);
}

// Random pairs of several kinds, each compared with CGAL's exact predicates. The
// integer kinds keep every determinant exact in double, so the answers must agree
// also where the triangles merely touch or are coplanar.
TEST(TriangleOverlap, AgreesWithExactPredicatesOnRandomAndDegeneratePairs)
{
    // A fixed seed makes a failure repeatable, but adding or removing a draw anywhere in the loop
    // changes every later pair.
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> small(-4, 4);
    // Braced initialisers are evaluated left to right, so the coordinates are drawn in a defined
    // order.
    auto gridPoint = [&] { return P3{double(small(rng)), double(small(rng)), double(small(rng))}; };
    auto randomPoint = [&] { return P3{unit(rng), unit(rng), unit(rng)}; };
    // Exactly collinear corners are filtered out here; triangles of zero area have a test of their
    // own with answers worked by hand.
    auto degenerate = [](const Tri& t) {
        return cgalTri(t).is_degenerate();
    };
    int counts[6] = {0, 0, 0, 0, 0, 0}, hits = 0, coplanarHits = 0;
    const int total = 100000;
    for (int i = 0; i < total; ++i) {
        const int kind = i % 6;
        Tri a, b;
        // Redraws within the same kind until both triangles have area, so each kind keeps its
        // share of the pairs however often its draws are rejected.
        do {
            switch (kind) {
            case 0:  // general position
                a = {randomPoint(), randomPoint(), randomPoint()};
                b = {randomPoint(), randomPoint(), randomPoint()};
                break;
            case 1:  // small integer grid: many touching and coplanar pairs
                a = {gridPoint(), gridPoint(), gridPoint()};
                b = {gridPoint(), gridPoint(), gridPoint()};
                break;
            case 2:  // coplanar in z = k
                a = {gridPoint(), gridPoint(), gridPoint()};
                b = {gridPoint(), gridPoint(), gridPoint()};
                for (P3& p : a) p[2] = 1;
                for (P3& p : b) p[2] = 1;
                break;
            case 3:  // coplanar in the tilted plane x + y + z = 2
                a = {gridPoint(), gridPoint(), gridPoint()};
                b = {gridPoint(), gridPoint(), gridPoint()};
                // Integers in, integers out: x and y in -4..4 give z between -6 and 10, so all
                // corners lie exactly in the plane.
                for (P3& p : a) p[2] = 2 - p[0] - p[1];
                for (P3& p : b) p[2] = 2 - p[0] - p[1];
                break;
            case 4:  // sharing a vertex or an edge
                a = {gridPoint(), gridPoint(), gridPoint()};
                // Alternates by round of six: at i = 4 the pair shares one corner, at i = 10 the
                // whole edge a[0]-a[1].
                b = {a[0], (i / 6) % 2 ? a[1] : gridPoint(), gridPoint()};
                break;
            default:  // a vertex at the midpoint of an edge (x.5 values stay exact)
                a = {gridPoint(), gridPoint(), gridPoint()};
                b = {P3{(a[0][0] + a[1][0]) / 2, (a[0][1] + a[1][1]) / 2, (a[0][2] + a[1][2]) / 2}, gridPoint(),
                     gridPoint()};
                break;
            }
        } while (degenerate(a) || degenerate(b));
        ++counts[kind];
        const bool exact = CGAL::do_intersect(cgalTri(a), cgalTri(b));
        const int ours = overlap(a, b);
        ASSERT_EQ(ours, exact ? 1 : 0) << "kind " << kind << ": " << str(a) << " / " << str(b);
        int coplanar = 0;
        double s[3], t[3];
        ASSERT_EQ(triangles_intersection_3d(a[0].data(), a[1].data(), a[2].data(), b[0].data(), b[1].data(),
                                            b[2].data(), coplanar, s, t),
                  ours)
            << "segment variant, kind " << kind << ": " << str(a) << " / " << str(b);
        hits += ours;
        // The flag may be set for coplanar triangles that are apart, so it is counted only
        // together with a contact.
        coplanarHits += ours && coplanar;
    }
    // The degenerate kinds did produce contacts and coplanar contacts.
    EXPECT_GT(hits, total / 10);
    // Two of the six kinds are coplanar by construction, about 33,000 pairs, so 5,000 contacts is
    // a low bar that still catches a generator gone wrong.
    EXPECT_GT(coplanarHits, total / 20);
}

// The segment agrees with CGAL's construction of the intersection for pairs that
// cross (random pairs in general position meet in a segment or not at all).
TEST(TriangleIntersection, SegmentMatchesConstructedIntersection)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    auto randomPoint = [&] { return P3{unit(rng), unit(rng), unit(rng)}; };
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        const Tri a = {randomPoint(), randomPoint(), randomPoint()};
        const Tri b = {randomPoint(), randomPoint(), randomPoint()};
        int coplanar = 0;
        double s[3], t[3];
        // The end points are not written on a miss, so such pairs must be skipped before s and t
        // are read.
        if (!triangles_intersection_3d(a[0].data(), a[1].data(), a[2].data(), b[0].data(), b[1].data(),
                                       b[2].data(), coplanar, s, t))
            continue;
        ASSERT_EQ(coplanar, 0);
        const auto inter = CGAL::intersection(cgalTri(a), cgalTri(b));
        ASSERT_TRUE(bool(inter));
        // The pointer form of boost::get returns null when the result holds another type, where
        // the reference form would throw.
        const K::Segment_3* seg = boost::get<K::Segment_3>(&*inter);
        if (!seg) continue;  // a single point: only at a touching configuration
        const K::Point_3 cs = seg->source(), ct = seg->target();
        // CGAL may list the ends the other way round, so both pairings are summed and the smaller
        // one counts. With the ends exchanged, d1 is twice the segment's length while d2 is near
        // 0.
        const double d1 = std::hypot(s[0] - cs.x(), s[1] - cs.y(), s[2] - cs.z()) +
                          std::hypot(t[0] - ct.x(), t[1] - ct.y(), t[2] - ct.z());
        const double d2 = std::hypot(s[0] - ct.x(), s[1] - ct.y(), s[2] - ct.z()) +
                          std::hypot(t[0] - cs.x(), t[1] - cs.y(), t[2] - cs.z());
        // This kernel's constructions are rounded, unlike its predicates, hence a tolerance here
        // where the yes/no tests demand equality.
        EXPECT_LT(std::min(d1, d2), 1e-9) << str(a) << " / " << str(b);
        ++checked;
    }
    // Guards against a loop that skips every pair and so passes without comparing anything.
    EXPECT_GT(checked, 1000);
}

// Pairs built to sit within rounding error of a contact, where the sign of a
// determinant evaluated in double is a matter of luck: every answer must be the
// exact one (CGAL's exact predicates), in both roles, and the segment variant
// must agree and give finite end points.
TEST(TriangleOverlap, NearDegeneratePairsAgreeWithExactPredicates)
{
    std::mt19937 rng(1234);
    // The range of bary reaches past 0 and 1 so that a corner on the plane falls inside the
    // triangle in some pairs and outside in others; lin stays within the edge.
    std::uniform_real_distribution<double> unit(-1.0, 1.0), bary(-0.2, 1.2), lin(0.0, 1.0);
    std::uniform_int_distribution<int> exponent(-8, 8);
    // Computes a + s(b - a) + t(c - a) in double. The result is only near the plane, or near the
    // edge a-b when t is 0, and that rounding error is what these pairs are built to contain.
    auto mix = [](const P3& a, const P3& b, const P3& c, double s, double t) {
        P3 p;
        for (size_t k = 0; k < 3; ++k) p[k] = a[k] + s * (b[k] - a[k]) + t * (c[k] - a[k]);
        return p;
    };
    // Indexed by kind, so the order must follow the cases of the switch below.
    const char* names[] = {"corner on the plane", "corner on an edge", "corner next to a corner",
                           "coplanar as rounded", "edge next to an edge", "edge through an edge"};
    // One unit in the last place away from p, in a random direction per axis.
    auto nudged = [&](P3 p) {
        // 1e300 serves only as a direction for nextafter; the coordinates here are far smaller.
        for (double& x : p) x = std::nextafter(x, unit(rng) > 0 ? 1e300 : -1e300);
        return p;
    };
    int counts[6][2] = {};
    const int total = 120000;
    for (int i = 0; i < total; ++i) {
        const int kind = i % 6;
        // Scale and offset: coordinates far from the origin make differences inexact.
        const double scale = std::ldexp(1.0, exponent(rng)), offset = (i / 6) % 2 ? 1000.0 * scale : 0.0;
        // Only x and y are shifted. With scale 2 and the offset on, they fall between 1998 and
        // 2002 while z stays between -2 and 2.
        auto pt = [&] { return P3{offset + scale * unit(rng), offset + scale * unit(rng), scale * unit(rng)}; };
        Tri a = {pt(), pt(), pt()}, b;
        switch (kind) {
        case 0:
            b = {mix(a[0], a[1], a[2], bary(rng), bary(rng)), pt(), pt()};
            break;
        case 1:
            b = {mix(a[0], a[1], a[2], lin(rng), 0.0), pt(), pt()};
            break;
        case 2:
            b = {nudged(a[0]), pt(), pt()};
            break;
        case 3: {
            // All six corners are combinations of the same three points, so they share one plane
            // up to rounding; the exact answer follows the rounded corners, not the intended
            // plane.
            const P3 o = pt(), u = pt(), v = pt();
            a = {mix(o, u, v, unit(rng), unit(rng)), mix(o, u, v, unit(rng), unit(rng)), mix(o, u, v, unit(rng), unit(rng))};
            b = {mix(o, u, v, unit(rng), unit(rng)), mix(o, u, v, unit(rng), unit(rng)), mix(o, u, v, unit(rng), unit(rng))};
            break;
        }
        case 4:
            // The near-shared edge runs in the opposite direction in b, as it does between
            // neighbouring faces of a consistently oriented mesh.
            b = {nudged(a[1]), nudged(a[0]), pt()};
            break;
        default: {
            // b's edge crosses a's edge a0-a1 at a point of it, as rounded.
            const P3 m = mix(a[0], a[1], a[2], lin(rng), 0.0), w = pt();
            P3 p, q;
            for (size_t k = 0; k < 3; ++k) {
                // p and q lie symmetrically about m, so the edge p-q passes through m up to
                // rounding.
                p[k] = m[k] + (w[k] - offset) * 0.5;
                q[k] = m[k] - (w[k] - offset) * 0.5;
            }
            b = {p, q, pt()};
            break;
        }
        }
        // Skipped, not redrawn, so a kind may end up with fewer than its 20,000 pairs; the counts
        // at the end check that enough remain.
        if (cgalTri(a).is_degenerate() || cgalTri(b).is_degenerate()) continue;
        const int exact = CGAL::do_intersect(cgalTri(a), cgalTri(b)) ? 1 : 0;
        ++counts[kind][exact];
        ASSERT_EQ(overlap(a, b), exact) << names[kind] << ": " << str(a) << " / " << str(b);
        ASSERT_EQ(overlap(b, a), exact) << names[kind] << ", swapped: " << str(a) << " / " << str(b);
        const Tri bp = permuted(b, i % 6);
        ASSERT_EQ(overlap(a, bp), exact) << names[kind] << ", reordered: " << str(a) << " / " << str(bp);
        int coplanar = 0;
        // Set to zero because a miss or a coplanar pair leaves them unwritten, and the finiteness
        // check below reads them for every pair.
        double s[3] = {0, 0, 0}, t[3] = {0, 0, 0};
        ASSERT_EQ(triangles_intersection_3d(a[0].data(), a[1].data(), a[2].data(), b[0].data(), b[1].data(),
                                            b[2].data(), coplanar, s, t),
                  exact)
            << names[kind] << ", segment variant: " << str(a) << " / " << str(b);
        for (int k = 0; k < 3; ++k) ASSERT_TRUE(std::isfinite(s[k]) && std::isfinite(t[k])) << names[kind];
    }
    // Each kind produced contacts and misses.
    for (int k = 0; k < 6; ++k) {
        // Without enough misses and enough contacts of a kind, a function that always gave one
        // answer could pass for it.
        EXPECT_GT(counts[k][0], 100) << names[k];
        EXPECT_GT(counts[k][1], 100) << names[k];
    }
}

// A triangle of zero area is what it covers: a segment or a point, in space.
TEST(TriangleOverlap, DegenerateTrianglesAreSegmentsAndPoints)
{
    struct Case {
        const char* name;
        Tri first, second;
        int expected;
    };
    const Tri flat = kRef;  // (0,0,0), (4,0,0), (0,4,0)
    // The three corners of a segment come in any order, so its ends may be any two of them and all
    // three have to be considered. The skew pair crosses at (1, 1) seen along z but lies at
    // heights 0 and 1. The collinear pair overlaps when the second starts at 1.5, before the first
    // ends at 2, and is apart when it starts at 2.5.
    const std::vector<Case> cases = {
        {"segment piercing the face", flat, {{{1, 1, -1}, {1, 1, 1}, {1, 1, 0.5}}}, 1},
        {"segment ending on the face", flat, {{{1, 1, 0}, {1, 1, 1}, {1, 1, 2}}}, 1},
        {"segment above the face, across it", flat, {{{1, 1, 1}, {1, 1, 2}, {1, 1, 3}}}, 0},
        {"segment beside the triangle", flat, {{{5, 5, -1}, {5, 5, 1}, {5, 5, 0}}}, 0},
        {"segment in the plane across an edge", flat, {{{-1, 1, 0}, {1, 1, 0}, {3, 1, 0}}}, 1},
        {"segment in the plane beyond a corner", flat, {{{5, 0, 0}, {6, 0, 0}, {7, 0, 0}}}, 0},
        {"segment in the plane from a corner", flat, {{{4, 0, 0}, {5, 0, 0}, {6, 0, 0}}}, 1},
        {"segment parallel above", flat, {{{1, 1, 1}, {2, 1, 1}, {3, 1, 1}}}, 0},
        {"point on the face", flat, {{{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}}, 1},
        {"point above the face", flat, {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}}, 0},
        {"skew segments", {{{0, 0, 0}, {2, 2, 0}, {1, 1, 0}}}, {{{0, 2, 1}, {2, 0, 1}, {1, 1, 1}}}, 0},
        {"crossing segments", {{{0, 0, 0}, {2, 2, 0}, {1, 1, 0}}}, {{{0, 2, 0}, {2, 0, 0}, {1, 1, 0}}}, 1},
        {"collinear segments overlapping", {{{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}}, {{{1.5, 0, 0}, {3, 0, 0}, {2.5, 0, 0}}}, 1},
        {"collinear segments apart", {{{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}}, {{{2.5, 0, 0}, {3, 0, 0}, {2.75, 0, 0}}}, 0},
        {"point on a segment", {{{0, 0, 0}, {2, 2, 2}, {1, 1, 1}}}, {{{0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}}}, 1},
        {"point beside a segment", {{{0, 0, 0}, {2, 2, 2}, {1, 1, 1}}}, {{{0.5, 0.5, 0.6}, {0.5, 0.5, 0.6}, {0.5, 0.5, 0.6}}}, 0},
        {"the same point", {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}}, {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}}, 1},
        {"two distinct points", {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}}, {{{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}}, 0},
    };
    for (const Case& c : cases) {
        for (int oa = 0; oa < 6; ++oa) {
            for (int ob = 0; ob < 6; ++ob) {
                const Tri a = permuted(c.first, oa), b = permuted(c.second, ob);
                EXPECT_EQ(overlap(a, b), c.expected) << c.name << " orders " << oa << "," << ob;
                EXPECT_EQ(overlap(b, a), c.expected) << c.name << " swapped, orders " << oa << "," << ob;
                int coplanar = 0;
                double s[3], t[3];
                // Only the answer is compared; the flag and the end points are left unchecked for
                // triangles without area.
                EXPECT_EQ(triangles_intersection_3d(a[0].data(), a[1].data(), a[2].data(), b[0].data(),
                                                    b[1].data(), b[2].data(), coplanar, s, t),
                          c.expected)
                    << c.name << ", segment variant";
            }
        }
    }
}

// Segment against triangle: the same answer as CGAL's exact segment/triangle
// test, on integer grids (segments in the plane, through edges and corners) and
// in general position.
TEST(SegmentTriangle, AgreesWithExactPredicates)
{
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> small(-3, 3);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    int hits = 0, coplanarHits = 0;
    for (int i = 0; i < 60000; ++i) {
        // The kind follows i: 0 is a spatial integer grid, 1 the same grid flattened to z = 0 so
        // that segment and triangle are coplanar, 2 general position.
        auto p = [&] {
            return i % 3 == 2 ? P3{unit(rng), unit(rng), unit(rng)}
                              : P3{double(small(rng)), double(small(rng)), i % 3 == 1 ? 0.0 : double(small(rng))};
        };
        const Tri t = {p(), p(), p()};
        const P3 s0 = p(), s1 = p();
        // Triangles without area and segments of zero length are left out, so the reference answer
        // is always for a proper triangle and a proper segment.
        if (cgalTri(t).is_degenerate() || s0 == s1) continue;
        const K::Segment_3 seg(K::Point_3(s0[0], s0[1], s0[2]), K::Point_3(s1[0], s1[1], s1[2]));
        const int exact = CGAL::do_intersect(seg, cgalTri(t)) ? 1 : 0;
        ASSERT_EQ(segment_triangle_overlap(s0.data(), s1.data(), t[0].data(), t[1].data(), t[2].data()), exact)
            << str(t) << " / " << str({s0, s1, s1});
        // A triangle with a repeated corner covers just the segment s0-s1, so the triangle test
        // must give the same answer as the segment test.
        ASSERT_EQ(triangles_overlap_3d(t[0].data(), t[1].data(), t[2].data(), s0.data(), s1.data(), s1.data()), exact);
        hits += exact;
        coplanarHits += exact && i % 3 == 1;
    }
    EXPECT_GT(hits, 5000);
    // Only every third round is flattened, so this asks for more than 2,000 contacts from at most
    // 20,000 coplanar pairs.
    EXPECT_GT(coplanarHits, 2000);
}
