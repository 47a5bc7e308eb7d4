// KD-tree: structure invariants, every query against brute force on random and
// tie-heavy point sets (the nearest-point query also started from hints, and
// answered from the candidates gathered for a box), the default bound,
// predicates (including NormCompat) and concurrent queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <cmath>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "KDtree.h"
#include "Mesh.h"
#include "TestMeshes.h"

using meshkernel::KDtree;
using meshkernel::Mesh;
using meshkernel::NormCompat;
using meshkernel::point;

namespace {

using Node = KDtree::Node;

float d2(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// Accepts points whose index is even.
struct EvenIndex : KDtree::CompatFunc {
    const float* base;
    explicit EvenIndex(const float* b) : base(b) {}
    bool operator()(const float* p) const override { return ((p - base) / 3) % 2 == 0; }
};
struct RejectAll : KDtree::CompatFunc {
    bool operator()(const float*) const override { return false; }
};

bool accepted(const KDtree::CompatFunc* c, const float* p) { return !c || (*c)(p); }

// Accepted points ordered by (float distance, address), as the queries order them.
std::vector<std::pair<float, const float*>> brute_sorted(const std::vector<point>& pts, const float* q,
                                                         const KDtree::CompatFunc* c)
{
    std::vector<std::pair<float, const float*>> all;
    for (const point& p : pts)
        if (accepted(c, p.v)) all.emplace_back(std::sqrt(d2(p.v, q)), p.v);
    std::sort(all.begin(), all.end());
    return all;
}

std::vector<point> random_cloud(size_t n, uint32_t seed, float size = 10.0f)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0.0f, size);
    std::vector<point> v(n);
    for (auto& p : v) p = point(u(rng), u(rng), u(rng));
    return v;
}

// Integer lattice with every point listed twice: many exact distance ties.
std::vector<point> lattice_with_duplicates(int n)
{
    std::vector<point> v;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) v.push_back(point(float(i), float(j), float(k)));
    const size_t m = v.size();
    for (size_t i = 0; i < m; ++i) v.push_back(v[i]);
    return v;
}

// Walks the tree and checks the node invariants; collects the bucket points.
void check_node(const Node* n, std::vector<const float*>& seen, std::vector<const float*>& below)
{
    ASSERT_NE(n, nullptr);
    if (n->count) {
        ASSERT_GE(n->count, 1);
        ASSERT_LE(n->count, 8);
        for (int i = 0; i < n->count; ++i) below.push_back(n->points[i]);
        seen.insert(seen.end(), below.begin(), below.end());
        return;
    }
    std::vector<const float*> lo, hi;
    check_node(n->child_low, seen, lo);
    check_node(n->child_high, seen, hi);
    below = lo;
    below.insert(below.end(), hi.begin(), hi.end());
    ASSERT_GT(below.size(), 8u);
    ASSERT_GE(n->split_axis, 0);
    ASSERT_LE(n->split_axis, 2);
    // Box of everything below: centre and half diagonal.
    float mn[3], mx[3];
    for (int j = 0; j < 3; ++j) mn[j] = mx[j] = below[0][j];
    for (const float* p : below)
        for (int j = 0; j < 3; ++j) {
            mn[j] = std::min(mn[j], p[j]);
            mx[j] = std::max(mx[j], p[j]);
        }
    for (int j = 0; j < 3; ++j) EXPECT_EQ(n->center[j], (mn[j] + mx[j]) * 0.5f);
    const float ext[3] = {mx[0] - mn[0], mx[1] - mn[1], mx[2] - mn[2]};
    EXPECT_FLOAT_EQ(n->radius, 0.5f * std::sqrt(ext[0] * ext[0] + ext[1] * ext[1] + ext[2] * ext[2]));
    // Split axis: the longest extent, ties resolved towards z, then y.
    int axis = 2;
    if (ext[0] > ext[1]) {
        if (ext[0] > ext[2]) axis = 0;
    } else if (ext[1] > ext[2]) {
        axis = 1;
    }
    EXPECT_EQ(n->split_axis, axis);
    // Low side holds nothing above the split value, high side nothing below it.
    const float s = n->center[axis];
    for (const float* p : lo) EXPECT_LE(p[axis], s);
    for (const float* p : hi) EXPECT_GE(p[axis], s);
}

void check_structure(const KDtree& t, const std::vector<point>& pts)
{
    std::vector<const float*> seen, below;
    ASSERT_NE(t.root, nullptr);
    if (pts.empty()) return;  // the root of an empty tree holds nothing
    check_node(t.root, seen, below);
    std::sort(seen.begin(), seen.end());
    std::vector<const float*> want;
    for (const point& p : pts) want.push_back(p.v);
    EXPECT_EQ(seen, want) << "every point once";
}

}  // namespace

TEST(KDtree, StructureInvariants)
{
    for (size_t n : {0u, 1u, 8u, 9u, 17u, 1000u, 150000u}) {
        SCOPED_TRACE(n);
        const auto pts = random_cloud(n, uint32_t(n) + 1);
        KDtree t(pts.data(), pts.size());
        check_structure(t, pts);
    }
    const auto lat = lattice_with_duplicates(6);
    KDtree t(lat.data(), lat.size());
    check_structure(t, lat);
}

TEST(KDtree, NineIdenticalPointsSplitFourAndFive)
{
    std::vector<point> pts(9, point(1.0f, 2.0f, 3.0f));
    KDtree t(pts.data(), pts.size());
    ASSERT_EQ(t.root->count, 0);
    EXPECT_EQ(t.root->child_low->count, 4);
    EXPECT_EQ(t.root->child_high->count, 5);
    // All at distance 0: the first point met wins. The partition swapped the
    // outer pairs, so the low bucket starts with the last point.
    EXPECT_EQ(t.root->child_low->points[0], pts[8].v);
    EXPECT_EQ(t.closest_to_pt_idx(pts[0].v, 1.0f), 8);
}

TEST(KDtree, PointsWithinOneFloatStepStillSplit)
{
    // The centre of a and its successor rounds onto one of them: the build must
    // still give two non-empty children everywhere and terminate.
    const float a = 1.0f, b = std::nextafter(1.0f, 2.0f);
    for (int order = 0; order < 3; ++order) {
        std::vector<point> pts;
        for (int i = 0; i < 40; ++i) {
            const bool big = order == 0 ? (i % 2 == 1) : order == 1 ? (i > 0) : (i < 39);
            pts.push_back(point(big ? b : a, 0.0f, 0.0f));
        }
        KDtree t(pts.data(), pts.size());
        check_structure(t, pts);
        std::vector<const float*> out;
        t.find_k_closest_to_pt(out, 40, pts[0].v);
        EXPECT_EQ(out.size(), 40u);
    }
}

TEST(KDtree, QueriesMatchBruteForce)
{
    struct Set {
        const char* name;
        std::vector<point> pts;
    };
    // Far from the origin with a spacing of a few float steps, pruning bounds are
    // at the mercy of rounding.
    std::vector<point> offset = random_cloud(2000, 5, 10.0f);
    for (auto& p : offset) p = point(1e5f + p[0] * 0.01f, -2e5f + p[1] * 0.01f, 3e5f + p[2] * 0.01f);
    std::vector<Set> sets = {{"random5", random_cloud(5, 3)},
                             {"random2000", random_cloud(2000, 4)},
                             {"lattice", lattice_with_duplicates(7)},
                             {"offset", offset}};
    std::mt19937 rng(99);
    for (const Set& s : sets) {
        KDtree t(s.pts.data(), s.pts.size());
        const bool ties = s.name != std::string("random5") && s.name != std::string("random2000");
        EvenIndex even(s.pts[0].v);
        RejectAll none;
        const KDtree::CompatFunc* preds[] = {nullptr, &even, &none};
        std::uniform_real_distribution<float> u(-2.0f, 12.0f);
        for (int qi = 0; qi < 60; ++qi) {
            // Random positions, and exact data points (distance-0 and many ties).
            point q = (qi % 3 == 0) ? s.pts[rng() % s.pts.size()] : point(u(rng), u(rng), u(rng));
            if (s.name == std::string("offset") && qi % 3 != 0)
                q = point(1e5f + u(rng) * 0.01f, -2e5f + u(rng) * 0.01f, 3e5f + u(rng) * 0.01f);
            if (s.name == std::string("lattice") && qi % 3 == 1) q = point(2.5f, 3.0f, 3.5f);
            for (const KDtree::CompatFunc* c : preds) {
                SCOPED_TRACE(testing::Message() << s.name << " query " << qi << " pred " << (c == &even) << (c == &none));
                const auto ref = brute_sorted(s.pts, q.v, c);

                // Nearest point within a bound: same distance as brute force.
                for (float bound2 : {0.0f, 0.25f, 4.0f, 1e6f, 1e-4f}) {
                    const float eff = bound2 > 0 ? bound2 : t.evalRadius();
                    const float* got = t.closest_to_pt(q.v, bound2, c);
                    const float* want = nullptr;
                    for (auto& r : ref)
                        if (d2(r.second, q.v) < eff) {
                            want = r.second;
                            break;
                        }
                    if (!want) {
                        EXPECT_EQ(got, nullptr);
                    } else {
                        ASSERT_NE(got, nullptr);
                        EXPECT_EQ(d2(got, q.v), d2(want, q.v));
                        EXPECT_TRUE(accepted(c, got));
                    }
                    // Started from a hint (the answer, the nearest point, a random
                    // one, the farthest, none, out of range): the very same point,
                    // also among ties.
                    const int n = int(s.pts.size());
                    const int hints[] = {t.getIndex(got), t.getIndex(ref.empty() ? nullptr : ref.front().second),
                                         int(rng() % unsigned(n)), t.getIndex(ref.empty() ? nullptr : ref.back().second),
                                         -1, n};
                    for (int h : hints)
                        EXPECT_EQ(t.closest_to_pt_idx(q.v, bound2, h, c), t.getIndex(got)) << "hint " << h;
                }

                // k nearest: exactly the first k of the brute-force order.
                for (int k : {0, 1, 6, 8, 9, 50, int(s.pts.size()) + 5}) {
                    std::vector<const float*> out = {s.pts[0].v};  // replaced by the query
                    t.find_k_closest_to_pt(out, k, q.v, (k % 2) ? 1e-6f : 0.0f, c);
                    const size_t want = std::min(size_t(k), ref.size());
                    ASSERT_EQ(out.size(), want) << "k " << k;
                    for (size_t i = 0; i < want; ++i) {
                        EXPECT_EQ(std::sqrt(d2(out[i], q.v)), ref[i].first) << "k " << k << " i " << i;
                        // Which of several points at exactly the k-th distance is kept
                        // depends on the traversal; elsewhere the order is fixed.
                        if (!ties) {
                            EXPECT_EQ(out[i], ref[i].second) << "k " << k << " i " << i;
                        }
                    }
                }

                // Radius: every point strictly inside, ties lowest index first.
                for (float r : {0.0f, 0.5f, 1.0f, 3.0f, 100.0f, 0.01f, 0.03f}) {
                    const float rr = r > 0 ? r : std::sqrt(t.evalRadius());
                    std::vector<const float*> out;
                    t.find_n_closest_to_pt(out, q.v, r, c);
                    std::vector<const float*> want;
                    for (auto& e : ref)
                        if (d2(e.second, q.v) < rr * rr) want.push_back(e.second);
                    EXPECT_EQ(out, want) << "radius " << r;
                }
            }
        }
    }
}

// Points of a tilted, gently curved sheet (as an offset shell's samples), a few
// of them repeated: the candidates of a box are a patch of the sheet.
std::vector<point> sheet(int n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> jitter(-0.02f, 0.02f);
    std::vector<point> v;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const float x = 0.15f * float(i) + jitter(rng), y = 0.15f * float(j) + jitter(rng);
            v.push_back(point(x, y, 0.3f * x + 0.1f * y + 0.02f * x * y));
        }
    for (size_t i = 0; i < v.size(); i += 37) v.push_back(v[i]);
    return v;
}

TEST(KDtree, BoxNearestGivesTheTreesAnswer)
{
    struct Set {
        const char* name;
        std::vector<point> pts;
        float lo, span;  // where the boxes are placed (per axis)
    };
    std::vector<point> offset = random_cloud(3000, 7, 10.0f);
    for (auto& p : offset) p = point(1e4f + p[0] * 0.01f, -2e4f + p[1] * 0.01f, 3e4f + p[2] * 0.01f);
    const std::vector<Set> sets = {{"random", random_cloud(3000, 6), -1.0f, 12.0f},
                                   {"lattice", lattice_with_duplicates(8), -0.5f, 8.0f},
                                   {"sheet", sheet(60, 8), -0.5f, 9.5f},
                                   {"offset", offset, 0.0f, 0.0f}};
    std::mt19937 rng(123);
    KDtree::BoxNearest near;  // reused from box to box
    for (const Set& s : sets) {
        const KDtree t(s.pts.data(), s.pts.size());
        size_t gathered = 0, boxes = 0;
        for (int b = 0; b < 40; ++b) {
            // Boxes of one to several grid cells; lattice boxes on lattice points,
            // so that their nodes sit at equal distances from several points.
            const float cell = (b % 4 == 0) ? 0.5f : 0.12f;
            const int cells = 1 + b % 5;
            float lo[3], hi[3];
            std::uniform_real_distribution<float> u(s.lo, s.lo + s.span);
            for (int a = 0; a < 3; ++a) {
                lo[a] = s.name == std::string("lattice") ? std::floor(u(rng)) : u(rng);
                if (s.name == std::string("offset")) lo[a] = offset[size_t(b)][a];
                hi[a] = lo[a] + cell * float(cells);
            }
            for (float bound2 : {0.0f, 1.0f, 0.04f, 1e-6f}) {
                SCOPED_TRACE(testing::Message() << s.name << " box " << b << " bound " << bound2);
                ASSERT_TRUE(near.gather(t, lo, hi, bound2, s.pts.size()));
                gathered += near.size();
                ++boxes;
                // The grid nodes of the box (corners and faces included), points
                // inside it, and points outside it (answered by the tree).
                std::vector<point> qs;
                for (int i = 0; i <= cells; ++i)
                    for (int j = 0; j <= cells; ++j)
                        for (int k = 0; k <= cells; ++k)
                            qs.push_back(point(std::min(lo[0] + cell * float(i), hi[0]),
                                               std::min(lo[1] + cell * float(j), hi[1]),
                                               std::min(lo[2] + cell * float(k), hi[2])));
                std::uniform_real_distribution<float> t01(0.0f, 1.0f);
                for (int r = 0; r < 20; ++r)
                    qs.push_back(point(lo[0] + (hi[0] - lo[0]) * t01(rng), lo[1] + (hi[1] - lo[1]) * t01(rng),
                                       lo[2] + (hi[2] - lo[2]) * t01(rng)));
                qs.push_back(point(hi[0] + 1.0f, lo[1], lo[2]));
                qs.push_back(point(lo[0], lo[1] - 0.01f, hi[2]));
                for (const point& q : qs)
                    EXPECT_EQ(near.closest(q.v), t.closest_to_pt_idx(q.v, bound2)) << q[0] << " " << q[1] << " " << q[2];
            }
        }
        // The gathering keeps a small part of the points (the offset boxes hold
        // the whole cloud).
        if (s.name != std::string("offset")) {
            EXPECT_LT(double(gathered) / double(boxes), 0.05 * double(s.pts.size())) << s.name;
        }
    }

    // Refusals: more candidates than allowed, or a bound the padding cannot
    // stay beyond.
    const std::vector<point> pts = random_cloud(500, 9);
    const KDtree t(pts.data(), pts.size());
    const float lo[3] = {4, 4, 4}, hi[3] = {6, 6, 6};
    EXPECT_FALSE(near.gather(t, lo, hi, 0.0f, 1));
    EXPECT_FALSE(near.gather(t, lo, hi, 1e36f, 1000));
    // An empty tree: nothing to find.
    const KDtree empty;
    ASSERT_TRUE(near.gather(empty, lo, hi, 0.0f, 10));
    EXPECT_EQ(near.closest(pts[0].v), -1);
}

TEST(KDtree, ExactHitsFarFromTheOriginWithTinyBounds)
{
    // Node centres are rounded to the float grid of the coordinates (about 0.008
    // at 1e5), so a node test against the centre must allow for that: every
    // point queried at its own position with a tiny bound is found.
    std::vector<point> pts = random_cloud(3000, 8, 10.0f);
    for (auto& p : pts) p = point(1e5f + p[0] * 0.05f, -3e5f + p[1] * 0.05f, 7e4f + p[2] * 0.05f);
    KDtree t(pts.data(), pts.size());
    const point along(0.3f, -0.5f, 0.8f);
    size_t missed = 0, missedBall = 0, missedRay = 0;
    for (const point& p : pts) {
        const float* got = t.closest_to_pt(p.v, 1e-12f, nullptr);
        if (!got || d2(got, p.v) != 0.0f) ++missed;
        std::vector<const float*> ball;
        t.find_n_closest_to_pt(ball, p.v, 1e-6f, nullptr);
        if (std::find(ball.begin(), ball.end(), p.v) == ball.end()) ++missedBall;
        if (!t.closest_to_ray(p.v, along.v, 1e-3f, nullptr)) ++missedRay;
    }
    EXPECT_EQ(missed, 0u);
    EXPECT_EQ(missedBall, 0u);
    EXPECT_EQ(missedRay, 0u);
}

// Squared distance from p to the line through o along the unit vector u, in double.
static float lineDist2(const point& p, const point& o, const point& u)
{
    const double d[3] = {double(p[0]) - o[0], double(p[1]) - o[1], double(p[2]) - o[2]};
    const double c[3] = {d[1] * u[2] - d[2] * u[1], d[2] * u[0] - d[0] * u[2], d[0] * u[1] - d[1] * u[0]};
    return float(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

TEST(KDtree, RayQueryMatchesBruteForce)
{
    const auto pts = random_cloud(3000, 11);
    KDtree t(pts.data(), pts.size());
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1.0f, 11.0f), dirs(-1.0f, 1.0f);
    for (int i = 0; i < 200; ++i) {
        const point o(u(rng), u(rng), u(rng));
        const point dir(dirs(rng), dirs(rng), dirs(rng));
        const point un = meshkernel::normalized(dir);
        const float bound2 = (i % 2) ? 0.0f : 0.01f;
        const float eff = bound2 > 0 ? bound2 : t.evalRadius();
        float best = eff;
        for (const point& p : pts) best = std::min(best, lineDist2(p, o, un));
        const float* got = t.closest_to_ray(o.v, dir.v, bound2, nullptr);
        if (best >= eff) {
            EXPECT_EQ(got, nullptr);
        } else {
            ASSERT_NE(got, nullptr);
            EXPECT_NEAR(lineDist2(point(got), o, un), best, 1e-5f);
        }
    }
}

TEST(KDtree, DefaultBoundAndEdgeCases)
{
    // Three points on the x axis: box 0..2, root is a bucket, radius 1.
    std::vector<point> pts = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    KDtree t(pts.data(), pts.size());
    EXPECT_FLOAT_EQ(t.evalRadius(), 1.0f);
    const point far(10, 0, 0), atBound(3, 0, 0), inside(2.5f, 0, 0);
    EXPECT_EQ(t.closest_to_pt(far.v, 0.0f, nullptr), nullptr);
    EXPECT_EQ(t.closest_to_pt(atBound.v, 0.0f, nullptr), nullptr) << "exactly at the bound";
    EXPECT_EQ(t.closest_to_pt_idx(inside.v, -1.0f, nullptr), 2);
    EXPECT_EQ(t.closest_to_pt_idx(far.v, 0.0f, nullptr), -1);
    EXPECT_EQ(t.getIndex(nullptr), -1);
    EXPECT_EQ(t.getIndex(pts[2].v), 2);

    // k nearest ignores the bound: a tiny bound still returns k points.
    std::vector<const float*> out;
    t.find_k_closest_to_pt(out, 2, far.v, 1e-6f, nullptr);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], pts[2].v);
    EXPECT_EQ(out[1], pts[1].v);
    t.find_k_closest_to_pt(out, -3, far.v, 0.0f, nullptr);
    EXPECT_TRUE(out.empty());
    t.find_k_closest_to_pt(out, std::numeric_limits<int>::max(), far.v, 0.0f, nullptr);
    EXPECT_EQ(out.size(), 3u);

    // Radius query: a point at exactly the radius is excluded; equal distances
    // come lowest index first.
    const point mid(1, 0, 0);
    t.find_n_closest_to_pt(out, mid.v, 1.0f, nullptr);
    ASSERT_EQ(out.size(), 1u);
    t.find_n_closest_to_pt(out, mid.v, 1.5f, nullptr);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], pts[1].v);
    EXPECT_EQ(out[1], pts[0].v);
    EXPECT_EQ(out[2], pts[2].v);
    // The overload with the predicate first gives the same.
    std::vector<const float*> out2;
    t.find_n_closest_to_pt(out2, mid.v, nullptr, 1.5f);
    EXPECT_EQ(out, out2);

    // Ray: the nearest point may lie behind the origin; a zero direction finds nothing.
    const point o(5, 0.1f, 0), dx(0, 1, 0), zero(0, 0, 0);
    const point behind(-0.5f, 0, 0);
    const point dirx(1, 0, 0);
    EXPECT_EQ(t.closest_to_ray_idx(o.v, dx.v, 100.0f, nullptr), 2);
    EXPECT_EQ(t.closest_to_ray_idx(behind.v, dx.v, 100.0f, nullptr), 0);
    const point up(0.5f, 0.2f, 0);
    EXPECT_NE(t.closest_to_ray(up.v, dirx.v, 1.0f, nullptr), nullptr);
    EXPECT_EQ(t.closest_to_ray(o.v, zero.v, 100.0f, nullptr), nullptr);
}

TEST(KDtree, EmptyTreeFindsNothing)
{
    std::vector<point> none;
    KDtree t(none);
    const point q(0, 0, 0), d(1, 0, 0);
    std::vector<const float*> out = {q.v};
    EXPECT_EQ(t.closest_to_pt(q.v, 1e30f, nullptr), nullptr);
    EXPECT_EQ(t.closest_to_ray(q.v, d.v, 1e30f, nullptr), nullptr);
    t.find_k_closest_to_pt(out, 4, q.v, 1e30f, nullptr);
    EXPECT_TRUE(out.empty());
    t.find_n_closest_to_pt(out, q.v, 1e3f, nullptr);
    EXPECT_TRUE(out.empty());
    KDtree unbuilt;
    EXPECT_EQ(unbuilt.closest_to_pt(q.v), nullptr);
}

TEST(KDtree, NormCompat)
{
    testmesh::CapturePrints quiet(false);
    // Open grid: border vertices are boundary vertices, the centre is not.
    Mesh* m = testmesh::grid(2);  // 3 x 3 vertices, vertex 4 in the middle
    m->normals.assign(m->vertices.size(), point(0, 0, 1));
    m->normals[4] = point(0.0f, 0.6f, -0.8f);
    m->normals[0] = point(0.0f, 0.6f, -0.8f);
    KDtree t(m->vertices.data(), m->vertices.size());
    const point ref(0, 0, 1);
    NormCompat surf(ref, m, false), cloud(ref, m, true);
    EXPECT_FALSE(surf(m->vertices[4].v)) << "interior vertex facing away";
    EXPECT_TRUE(surf(m->vertices[0].v)) << "boundary vertex accepted whatever its normal";
    EXPECT_TRUE(cloud(m->vertices[4].v)) << "point cloud: the sign is not trusted";
    // The query skips the interior vertex for the surface predicate.
    const point nearCentre(1.0f, 1.0f, 0.1f);
    EXPECT_EQ(t.closest_to_pt_idx(nearCentre.v, 0.0f, nullptr), 4);
    EXPECT_NE(t.closest_to_pt_idx(nearCentre.v, 0.0f, &surf), 4);
    EXPECT_EQ(t.closest_to_pt_idx(nearCentre.v, 0.0f, &cloud), 4);

    // The threshold is strict: a dot product of exactly 0.7f is refused.
    m->normals[4] = point(0.0f, 0.0f, 0.7f);
    EXPECT_FALSE(surf(m->vertices[4].v));
    EXPECT_FALSE(cloud(m->vertices[4].v));
    m->normals[4] = point(0.0f, 0.0f, std::nextafter(0.7f, 1.0f));
    EXPECT_TRUE(surf(m->vertices[4].v));
    // Pointers outside the vertex array are refused.
    const point stray(0, 0, 0);
    EXPECT_FALSE(surf(stray.v));
    delete m;
}

TEST(KDtree, ConcurrentQueriesAgreeWithSerialOnes)
{
    // Large enough for the parallel build path.
    const auto pts = random_cloud(200000, 21, 100.0f);
    KDtree t(pts.data(), pts.size());
    const auto queries = random_cloud(4000, 22, 100.0f);
    struct Result {
        const float* nearest;
        std::vector<const float*> knn, ball;
        const float* ray;
    };
    auto run = [&](size_t i) {
        Result r;
        const point& q = queries[i];
        const point dir(1.0f, float(i % 7) - 3.0f, 0.5f);
        r.nearest = t.closest_to_pt(q.v, 0.0f, nullptr);
        t.find_k_closest_to_pt(r.knn, 6, q.v, 0.0f, nullptr);
        t.find_n_closest_to_pt(r.ball, q.v, 3.0f, nullptr);
        r.ray = t.closest_to_ray(q.v, dir.v, 4.0f, nullptr);
        return r;
    };
    std::vector<Result> serial;
    for (size_t i = 0; i < queries.size(); ++i) serial.push_back(run(i));
    // Brute-force spot check of the serial answers.
    for (size_t i = 0; i < queries.size(); i += 400) {
        const auto ref = brute_sorted(pts, queries[i].v, nullptr);
        EXPECT_EQ(serial[i].nearest, ref[0].second);
        for (size_t j = 0; j < 6; ++j) EXPECT_EQ(serial[i].knn[j], ref[j].second);
    }
    const int nthreads = 8;
    std::vector<int> mismatches(nthreads, 0);
    std::vector<std::thread> threads;
    for (int th = 0; th < nthreads; ++th)
        threads.emplace_back([&, th] {
            for (size_t i = size_t(th); i < queries.size(); i += 1) {
                const size_t j = (i * 7 + size_t(th) * 131) % queries.size();
                const Result r = run(j);
                if (r.nearest != serial[j].nearest || r.knn != serial[j].knn || r.ball != serial[j].ball ||
                    r.ray != serial[j].ray)
                    ++mismatches[th];
            }
        });
    for (auto& th : threads) th.join();
    for (int th = 0; th < nthreads; ++th) EXPECT_EQ(mismatches[th], 0) << "thread " << th;
}

TEST(KDtree, ParallelAndSerialBuildsGiveTheSameAnswers)
{
    const auto pts = random_cloud(300000, 31, 50.0f);
    KDtree par(pts.data(), pts.size());
    std::vector<const float*> a, b;
    const auto queries = random_cloud(500, 32, 50.0f);
    // A tree built inside a parallel region is built serially.
    KDtree* ser = nullptr;
#pragma omp parallel num_threads(2)
    {
#pragma omp single
        ser = new KDtree(pts.data(), pts.size());
    }
    for (const point& q : queries) {
        par.find_k_closest_to_pt(a, 10, q.v, 0.0f, nullptr);
        ser->find_k_closest_to_pt(b, 10, q.v, 0.0f, nullptr);
        EXPECT_EQ(a, b);
    }
    delete ser;
}

// A ray whose origin lies far from the points (an orthographic view ray starts in
// front of the whole scene) still finds the point nearest to its line.
TEST(KDtree, RayQueryFromFarOrigin)
{
    std::vector<point> pts;
    for (int i = 0; i < 50; ++i) pts.emplace_back(0.01f * float(i), 0.0f, 0.0f);
    KDtree t(pts.data(), pts.size());
    for (float far : {10.0f, 500.0f, 5000.0f}) {
        const point o(0.2301f, -far, 0.0f), dir(0.0f, 1.0f, 0.0f);
        const float* got = t.closest_to_ray(o.v, dir.v, 1e-4f, nullptr);
        ASSERT_NE(got, nullptr) << far;
        EXPECT_FLOAT_EQ(got[0], 0.23f) << far;
    }
}

namespace {

// The predicate form of the normal filter's test, with the kernel's dot.
struct AgreeingNormal : KDtree::CompatFunc {
    const float* base;
    const std::vector<point>& normals;
    const std::vector<char>* flags;
    point n;
    bool symmetric;
    AgreeingNormal(const std::vector<point>& pts, const std::vector<point>& nrm, const std::vector<char>* f,
                   const point& dir, bool sym)
        : base(pts[0].v), normals(nrm), flags(f), n(dir), symmetric(sym)
    {
    }
    bool operator()(const float* p) const override
    {
        const size_t i = size_t(p - base) / 3;
        if (flags && (*flags)[i]) return true;
        const float d = meshkernel::dot(n, normals[i]);
        return symmetric ? std::fabs(d) > 0.7f : d > 0.7f;
    }
};

point unit(std::mt19937& rng)
{
    std::normal_distribution<float> g;
    for (;;) {
        const point p(g(rng), g(rng), g(rng));
        const float l = std::sqrt(meshkernel::dot(p, p));
        if (l > 1e-3f) return p / l;
    }
}

}  // namespace

// The normal filter against the predicate search (the same index, equal
// distances included) and against brute force (the same distance, or none):
// point sets with coherent normals (a sphere, where whole subtrees face away),
// random ones, exact ties (a lattice listed twice with differing normals),
// normals on the threshold or not numbers, flagged points, a one-bucket tree
// and a set where nothing agrees; both signs of agreement, with and without
// flags, hints and bounds.
TEST(KDtree, NormalFilterGivesThePredicateSearchsAnswer)
{
    struct Case {
        const char* name;
        std::vector<point> pts, normals;
        std::vector<char> flags;  // empty: none
    };
    std::mt19937 rng(7);
    std::vector<Case> cases;
    {
        Case c{"sphere, outward normals, some on the threshold or not numbers, some flagged", {}, {}, {}};
        for (int i = 0; i < 4000; ++i) {
            const point u = unit(rng);
            c.pts.push_back(u * 5.0f + point(1, 2, 3));
            c.normals.push_back(u);
            c.flags.push_back(i % 97 == 0);
        }
        for (int i = 0; i < 4000; i += 13) c.normals[size_t(i)] = point(0.0f, 0.0f, 0.7f);
        for (int i = 5; i < 4000; i += 211) c.normals[size_t(i)] = point(std::nanf(""), 0.0f, 1.0f);
        cases.push_back(c);
        c.name = "the same sphere without flags";
        c.flags.clear();
        cases.push_back(c);
    }
    {
        Case c{"random points and normals", random_cloud(3000, 11), {}, {}};
        for (size_t i = 0; i < c.pts.size(); ++i) c.normals.push_back(unit(rng));
        cases.push_back(c);
    }
    {
        Case c{"lattice listed twice, the copies facing opposite ways", lattice_with_duplicates(9), {}, {}};
        const size_t half = c.pts.size() / 2;
        for (size_t i = 0; i < c.pts.size(); ++i) c.normals.push_back(point(0, 0, i < half ? 1.0f : -1.0f));
        cases.push_back(c);
        c.name = "lattice listed twice, both copies agreeing";
        for (auto& n : c.normals) n = point(0, 0.6f, 0.8f);
        cases.push_back(c);
    }
    {
        Case c{"five points: one bucket", random_cloud(5, 3), {}, {0, 1, 0, 0, 0}};
        for (size_t i = 0; i < 5; ++i) c.normals.push_back(unit(rng));
        cases.push_back(c);
    }
    {
        Case c{"nothing agrees", random_cloud(2000, 5), {}, {}};
        c.normals.assign(c.pts.size(), point(0, 0, -1));
        cases.push_back(c);
    }

    std::uniform_real_distribution<float> u(-2.0f, 12.0f);
    for (const Case& c : cases) {
        const KDtree tree(c.pts);
        KDtree::NormalFilter filter;
        ASSERT_TRUE(filter.build(tree, c.normals.data(), c.flags.empty() ? nullptr : c.flags.data())) << c.name;
        const std::vector<char>* flags = c.flags.empty() ? nullptr : &c.flags;
        int found = 0, none = 0;
        for (int k = 0; k < 600; ++k) {
            // Queries anywhere, on points (distance 0, ties with duplicates) and
            // half way between lattice points (many equal distances).
            point q(u(rng), u(rng), u(rng));
            if (k % 3 == 1) q = c.pts[size_t(rng() % c.pts.size())];
            if (k % 3 == 2) q = point(std::floor(q[0]) + 0.5f, std::floor(q[1]) + 0.5f, std::floor(q[2]));
            const point n = k % 5 == 0 ? point(0, 0, 1) : unit(rng);
            const float bounds[] = {0.0f, 0.8f, 4.0f};
            const float bound = bounds[k % 3];
            const int hints[] = {-1, int(rng() % c.pts.size()), int(c.pts.size()) + 3};
            const int hint = hints[(k / 3) % 3];
            for (bool sym : {false, true}) {
                const AgreeingNormal compat(c.pts, c.normals, flags, n, sym);
                const int want = tree.closest_to_pt_idx(q.v, bound, hint, &compat);
                const int got = filter.closest(q.v, bound, hint, n, 0.7f, sym);
                ASSERT_EQ(got, want) << c.name << ", query " << k << (sym ? ", either sign" : ", one sign");
                // A second start, the answer itself or any other point, changes nothing.
                const int other = k % 2 ? want : int(rng() % c.pts.size());
                ASSERT_EQ(filter.closest(q.v, bound, hint, n, 0.7f, sym, other), want) << c.name << ", query " << k;
                // Brute force: the least distance among agreeing points under the bound.
                const float limit = bound > 0.0f ? bound : tree.evalRadius();
                float best = std::numeric_limits<float>::infinity();
                for (const point& p : c.pts)
                    if (compat(p.v) && d2(p.v, q.v) < limit) best = std::min(best, d2(p.v, q.v));
                if (got < 0) {
                    ASSERT_EQ(best, std::numeric_limits<float>::infinity()) << c.name << ", query " << k;
                    ++none;
                } else {
                    ASSERT_EQ(d2(c.pts[size_t(got)].v, q.v), best) << c.name << ", query " << k;
                    ++found;
                }
            }
        }
        // Each set has queries of both outcomes, except the one where nothing
        // agrees with one sign.
        EXPECT_GT(none, 0) << c.name;
        EXPECT_GT(found, 0) << c.name;
    }
    // A filter over an empty tree answers nothing.
    const KDtree empty;
    KDtree::NormalFilter f;
    const point n(0, 0, 1);
    EXPECT_FALSE(f.build(empty, &n, nullptr));
    EXPECT_EQ(f.closest(n.v, 0.0f, -1, n, 0.7f, false), -1);
}
