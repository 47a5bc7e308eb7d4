/*
 * Offsets planar outlines through Clipper and computes convex and concave hulls in x and y. The
 * two offset classes flatten their points once, at construction, into an integer path; each query
 * offsets that path, keeps the largest resulting piece and lifts it back onto the plane. The hull
 * code works on point indices: the convex hull is the starting outline, which the concave hull
 * refines edge by edge, with a k-d tree supplying nearby points and a segment grid rejecting edges
 * that would cross the outline.
 */
#include "OffsetPolygon.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>

#include "KDtree.h"
#include "Mesh.h"
#include "PlanarPolygon.h"
#include "Polylines.h"

namespace meshkernel {

namespace {

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// Drops each point onto the plane along the normal, then reads its coordinates on r0 and r1, so
// the normal must have unit length. Points that are not finite or too large for a 64-bit integer
// are left out, since converting them would be undefined; the path can therefore be shorter than
// the input. A coordinate of 1.2345 is stored as 1234.
void fillPath(const point& origin, const point& normal, const point& r0, const point& r1,
              const std::vector<point>& points, Path& path)
{
    path.reserve(points.size());
    for (const point& p : points) {
        const float r = dot(origin - p, normal);
        const point q = p + normal * r - origin;
        const float u = dot(r0, q), v = dot(r1, q);
        const float x = u * 1000.0f, y = v * 1000.0f;
        if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 4.0e18f || std::abs(y) > 4.0e18f) continue;
        path.emplace_back(ClipperLib::cInt(x), ClipperLib::cInt(y));
    }
}

std::vector<point> toSpace(const point& origin, const point& r0, const point& r1, const Path& path)
{
    std::vector<point> out;
    out.reserve(path.size());
    for (const IntPoint& q : path) {
        const float u = float(q.X) / 1000.0f, v = float(q.Y) / 1000.0f;
        out.push_back(origin + r0 * u + r1 * v);
    }
    return out;
}

// The offset outline of largest area (Clipper may split an outline or leave
// holes in the result).
const Path* largest(const Paths& solution)
{
    const Path* best = nullptr;
    // Starts below zero so that a piece of zero area is still chosen; null comes back only for an
    // empty solution. The result points into solution and is valid only as long as that lives.
    double bestArea = -1.0;
    for (const Path& p : solution) {
        // Clipper gives holes a negative area, hence the absolute value.
        const double a = std::abs(ClipperLib::Area(p));
        if (a > bestArea) {
            bestArea = a;
            best = &p;
        }
    }
    return best;
}

}  // namespace

offsetPolygon2D::offsetPolygon2D(point origin, point normal, const std::vector<point>& points)
    : origin_(origin), normal_(normal), path_(std::make_unique<Path>())
{
    // The rows must be set before fillPath, which projects onto them.
    rotationToZRows(normal, row0_, row1_);
    fillPath(origin_, normal_, row0_, row1_, points, *path_);
}

// Defined here because the header only declares IntPoint, and destroying the path needs the
// complete type.
offsetPolygon2D::~offsetPolygon2D() = default;

std::vector<point> offsetPolygon2D::getOffsetPolygon3D(float delta, float simplifyTolerance) const
{
    std::vector<point> out;
    if (delta != 0.0f) {
        Paths solution;
        try {
            ClipperLib::ClipperOffset offsetter(2.0, 0.25);
            offsetter.AddPath(*path_, ClipperLib::jtSquare, ClipperLib::etClosedPolygon);
            // The path is in thousandths of a unit, so delta is scaled alike: 0.5 becomes 500.
            offsetter.Execute(solution, double(delta * 1000.0f));
        } catch (...) {
            Mesh::eprintf("offsetPolygon2D: the offset of %g failed\n", double(delta));
            // Discards whatever a failed run left behind, so that a failure yields an empty list
            // and not a partial outline.
            solution.clear();
        }
        if (const Path* p = largest(solution)) out = toSpace(origin_, row0_, row1_, *p);
    } else {
        out = toSpace(origin_, row0_, row1_, *path_);
    }
    if (simplifyTolerance > 0.0f) {
        std::vector<point> simplified;
        // The outline is replaced only when decimatePolyline returns something other than the
        // input's point count.
        if (decimatePolyline(out, simplified, simplifyTolerance) != int(out.size())) out = std::move(simplified);
    }
    return out;
}

offsetPolyline2D::offsetPolyline2D(point origin, point normal, const std::vector<point>& points)
    : origin_(origin), normal_(normal), path_(std::make_unique<Path>())
{
    rotationToZRows(normal, row0_, row1_);
    fillPath(origin_, normal_, row0_, row1_, points, *path_);
}

offsetPolyline2D::~offsetPolyline2D() = default;

std::vector<point> offsetPolyline2D::getOffsetPolyline3D(float delta) const
{
    Paths solution;
    try {
        ClipperLib::ClipperOffset offsetter(2.0, 0.25);
        // The open butt end type makes Clipper treat the path as a line with two flat ends and not
        // join the last point to the first.
        offsetter.AddPath(*path_, ClipperLib::jtSquare, ClipperLib::etOpenButt);
        offsetter.Execute(solution, double(delta * 1000.0f));
    } catch (...) {
        Mesh::eprintf("offsetPolyline2D: the offset of %g failed\n", double(delta));
        solution.clear();
    }
    if (const Path* p = largest(solution)) return toSpace(origin_, row0_, row1_, *p);
    return {};
}

// ------------------------------------------------------------------ hulls

namespace {

// Twice the signed area of triangle o, a, b in x and y: positive when b lies left of the direction
// from o to a.
inline float cross2(const point& o, const point& a, const point& b)
{
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Convex hull as indices into pts (same rules as convexHull2D).
std::vector<int> convexHullIds(const std::vector<point>& pts)
{
    const int n = int(pts.size());
    if (n == 0) return {};
    if (n == 1) return {0};
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[size_t(i)] = i;
    // Sorts by x, then y; the stable sort keeps points at the same position in index order, so the
    // result is reproducible.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (pts[size_t(a)][0] != pts[size_t(b)][0]) return pts[size_t(a)][0] < pts[size_t(b)][0];
        return pts[size_t(a)][1] < pts[size_t(b)][1];
    });
    const point& c = pts[size_t(order.front())];
    const point& e = pts[size_t(order.back())];
    std::vector<int> upper{order.front()}, lower{order.front()};
    // Appends id after removing chain ends that would no longer be corners: the upper chain may
    // only turn right, the lower only left. A zero turn is removed too, which drops collinear
    // points.
    auto push = [&](std::vector<int>& chain, int id, bool keepClockwise) {
        const point& p = pts[size_t(id)];
        while (chain.size() >= 2) {
            const point& last = pts[size_t(chain.back())];
            const point& prev = pts[size_t(chain[chain.size() - 2])];
            const float t = cross2(prev, last, p);
            if (keepClockwise ? t >= 0.0f : t <= 0.0f)
                chain.pop_back();
            else
                break;
        }
        chain.push_back(id);
    };
    for (size_t k = 1; k + 1 < order.size(); ++k) {
        // The line from the first to the last sorted point splits the rest between the chains;
        // points on it cannot be corners. For (0,0), (1,1), (2,0), (1,-1), (1,0) the upper chain
        // is 0, 1, 2, the lower 0, 3, 2, and point 4 is dropped.
        const float side = cross2(c, e, pts[size_t(order[k])]);
        if (side > 0.0f) push(upper, order[k], true);
        if (side < 0.0f) push(lower, order[k], false);
    }
    push(upper, order.back(), true);
    push(lower, order.back(), false);
    std::vector<int> out = upper;
    // Walks the lower chain backwards without its two ends, which the upper chain already holds;
    // the example above gives 0, 1, 2, 3.
    for (size_t k = lower.size() - 1; k-- > 1;) out.push_back(lower[k]);
    return out;
}

// Squared distance from p to the segment a-b in x and y. The clamp moves a foot beyond an end onto
// that end: for p = (5,3), a = (0,0), b = (4,0), t is 1.25, becomes 1, and the result is 1 + 9 =
// 10. A segment of zero length counts as the point a.
double segDist2(const point& p, const point& a, const point& b)
{
    const double dx = double(b[0]) - a[0], dy = double(b[1]) - a[1];
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((double(p[0]) - a[0]) * dx + (double(p[1]) - a[1]) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a[0] + t * dx - p[0], ey = a[1] + t * dy - p[1];
    return ex * ex + ey * ey;
}

double dist2d(const point& a, const point& b)
{
    const double dx = double(a[0]) - b[0], dy = double(a[1]) - b[1];
    return dx * dx + dy * dy;
}

// Live outline edges bucketed in a uniform grid, for the crossing tests.
class SegmentGrid {
public:
    // Holds pts by reference, so the vector must outlive the grid.
    SegmentGrid(const std::vector<point>& pts, double cell) : pts_(pts), cell_(cell > 0 ? cell : 1.0) {}

    int add(int a, int b)
    {
        const int id = int(segs_.size());
        segs_.push_back({a, b, true});
        forCells(a, b, [&](long long key) { cells_[key].push_back(id); });
        return id;
    }
    // Only marks the edge dead; it stays in its cells and in segs_, because ids are positions in
    // segs_ and must not shift.
    void remove(int id) { segs_[size_t(id)].alive = false; }

    // True when the segment a-b crosses no live edge (edges sharing an end
    // with it do not count).
    bool clear(int a, int b) const
    {
        bool ok = true;
        forCells(a, b, [&](long long key) {
            if (!ok) return;
            auto it = cells_.find(key);
            if (it == cells_.end()) return;
            for (int id : it->second) {
                const Seg& s = segs_[size_t(id)];
                if (s.alive && crosses(a, b, s.a, s.b)) {
                    ok = false;
                    return;
                }
            }
        });
        return ok;
    }

private:
    struct Seg {
        int a, b;
        bool alive;
    };
    const std::vector<point>& pts_;
    double cell_;
    std::vector<Seg> segs_;
    std::unordered_map<long long, std::vector<int>> cells_;

    // Visits every cell of the segment's bounding box, not just those it passes through. Two
    // crossing segments have overlapping boxes and so share a cell. Different cells may hash to
    // one key; that only adds edges to test, as crosses decides.
    template <class F>
    void forCells(int a, int b, F f) const
    {
        const point &p = pts_[size_t(a)], &q = pts_[size_t(b)];
        const long long x0 = (long long)std::floor(std::min(p[0], q[0]) / cell_);
        const long long x1 = (long long)std::floor(std::max(p[0], q[0]) / cell_);
        const long long y0 = (long long)std::floor(std::min(p[1], q[1]) / cell_);
        const long long y1 = (long long)std::floor(std::max(p[1], q[1]) / cell_);
        for (long long x = x0; x <= x1; ++x)
            for (long long y = y0; y <= y1; ++y) f(x * 73856093LL ^ y * 19349663LL);
    }

    bool crosses(int p1, int q1, int p2, int q2) const
    {
        if (p1 == q2 || q1 == p2 || p1 == p2 || q1 == q2) return false;
        const point &a = pts_[size_t(p1)], &b = pts_[size_t(q1)], &c = pts_[size_t(p2)], &d = pts_[size_t(q2)];
        return (cross2(a, b, c) > 0) != (cross2(a, b, d) > 0) && (cross2(c, d, a) > 0) != (cross2(c, d, b) > 0);
    }
};

// Splits outline edges by inserting free points until no queued edge accepts one. Each split uses
// up a free point, so the loop ends. A hull of fewer than three points is returned as it is, which
// also covers empty input before pts[0] is read.
std::vector<int> concaveHull(const std::vector<point>& pts, const std::vector<int>& hull)
{
    const size_t n = pts.size();
    if (hull.size() < 3) return hull;
    float minX = pts[0][0], maxX = minX, minY = pts[0][1], maxY = minY;
    for (const point& p : pts) {
        minX = std::min(minX, p[0]);
        maxX = std::max(maxX, p[0]);
        minY = std::min(minY, p[1]);
        maxY = std::max(maxY, p[1]);
    }
    // About twice the mean point spacing: 100 points in a 10 by 10 box give a cell of 2. The lower
    // limit on the area keeps the cell positive when all points lie on a horizontal or vertical
    // line.
    const double cell = 2.0 * std::sqrt(std::max(double(maxX - minX) * double(maxY - minY), 1e-12) / double(n));

    std::vector<point> flat(n);
    // With z cleared, the tree's distances depend on x and y alone.
    for (size_t i = 0; i < n; ++i) flat[i] = point(pts[i][0], pts[i][1], 0.0f);
    const KDtree tree(flat);
    std::vector<char> taken(n, 0);

    // The outline as a circular list of points.
    std::vector<int> next(n, -1), prev(n, -1), edge(n, -1);
    SegmentGrid segs(flat, cell);
    const size_t h = hull.size();
    for (size_t k = 0; k < h; ++k) {
        const int a = hull[k], b = hull[(k + 1) % h];
        next[size_t(a)] = b;
        prev[size_t(b)] = a;
        taken[size_t(a)] = 1;
    }
    for (size_t k = 0; k < h; ++k) edge[size_t(hull[k])] = segs.add(hull[k], next[size_t(hull[k])]);

    std::deque<int> queue(hull.begin(), hull.end());
    std::vector<const float*> near;
    std::vector<std::pair<double, int>> candidates;
    while (!queue.empty()) {
        const int a = queue.front();
        queue.pop_front();
        const int b = next[size_t(a)];
        const point &pa = flat[size_t(a)], &pb = flat[size_t(b)];
        const double sqLen = dist2d(pa, pb);
        if (!(sqLen > 0.0)) continue;
        const double maxSqLen = sqLen;  // concavity 1
        // Free points within the edge's length of the edge, nearest first.
        const point mid = (pa + pb) * 0.5f;
        // A point within length L of the edge is at most L + L/2 from its midpoint, hence the
        // factor 1.5; the small extra factor allows for float rounding.
        tree.find_n_closest_to_pt(near, mid, float(1.5 * std::sqrt(sqLen)) * 1.0001f);
        candidates.clear();
        for (const float* q : near) {
            const int id = tree.getIndex(q);
            if (taken[size_t(id)]) continue;
            const double d = segDist2(flat[size_t(id)], pa, pb);
            if (d <= maxSqLen) candidates.emplace_back(d, id);
        }
        std::sort(candidates.begin(), candidates.end());
        const int before = prev[size_t(a)], after = next[size_t(b)];
        int found = -1;
        for (const auto& [d0, id] : candidates) {
            const point& p = flat[size_t(id)];
            // Nearer to this edge than to its neighbours, and no crossing.
            if (d0 < segDist2(p, flat[size_t(before)], pa) && d0 < segDist2(p, pb, flat[size_t(after)]) &&
                segs.clear(a, id) && segs.clear(id, b)) {
                found = id;
                break;
            }
        }
        if (found < 0) continue;
        // The distance to the edge may pass where the distance to its ends does not: for the edge
        // (0,0)-(2,0) and the point (1,2) the first is 4, equal to the limit, but the nearer end
        // is at 5, so the edge stays.
        if (std::min(dist2d(flat[size_t(found)], pa), dist2d(flat[size_t(found)], pb)) > maxSqLen) continue;
        taken[size_t(found)] = 1;
        next[size_t(a)] = found;
        prev[size_t(found)] = a;
        next[size_t(found)] = b;
        prev[size_t(b)] = found;
        // The old edge must be removed before edge[a] is overwritten, since that entry holds its
        // id.
        segs.remove(edge[size_t(a)]);
        edge[size_t(a)] = segs.add(a, found);
        edge[size_t(found)] = segs.add(found, b);
        queue.push_back(a);
        queue.push_back(found);
    }
    std::vector<int> out;
    int v = hull[0];
    do {
        out.push_back(v);
        // The size limit ends the walk even if the links did not lead back to the start.
        v = next[size_t(v)];
    } while (v != hull[0] && out.size() <= n);
    return out;
}

}  // namespace

std::vector<point> convexHull2D(const std::vector<point>& points)
{
    std::vector<point> out;
    for (int i : convexHullIds(points)) out.push_back(points[size_t(i)]);
    return out;
}

std::vector<int> concaveHullIndices(const std::vector<point>& points)
{
    // A NaN would break the ordering that the hull's sort relies on, and the grid cannot turn
    // non-finite coordinates into cells.
    for (const point& p : points)
        if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return {};
    const std::vector<int> outline = concaveHull(points, convexHullIds(points));
    for (int i : outline) Mesh::dprintf("%f %f\n", double(points[size_t(i)][0]), double(points[size_t(i)][1]));
    return outline;
}

}  // namespace meshkernel
