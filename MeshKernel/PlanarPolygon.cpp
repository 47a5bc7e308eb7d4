/*
 * Provides plane geometry for outlines: line and edge intersections, winding direction,
 * point-in-polygon tests and the axes of a plane's 2-D frame. Apart from EvenOddLocator the
 * functions keep no state, and they treat an outline as closed by joining its last point to the
 * first, except where edges are named by index. The tests differ in how they count touching and
 * shared ends, so they are not interchangeable. EvenOddLocator sorts the edges into horizontal
 * slabs once, so that each query tests only the edges of one slab.
 */
#include "PlanarPolygon.h"

#include <algorithm>
#include <cmath>

namespace meshkernel {

// The % operator takes the sign of a, so a negative remainder is shifted up by b: -1 and 5 give 4.
// For positive b the result lies in 0 to b - 1.
int positiveModulo(int a, int b)
{
    if (b == 0) return 0;
    const int r = a % b;
    return r < 0 ? r + b : r;
}

namespace {

// Frame with A at the origin and B on the positive x axis.
struct SegmentFrame {
    double ax, ay, ux, uy, length;
    // A and B must differ, or the division by length fails; both callers check this first.
    SegmentFrame(double ax_, double ay_, double bx, double by) : ax(ax_), ay(ay_)
    {
        length = std::hypot(bx - ax, by - ay);
        ux = (bx - ax) / length;
        uy = (by - ay) / length;
    }
    void map(double px, double py, double& x, double& y) const
    {
        px -= ax;
        py -= ay;
        x = px * ux + py * uy;
        // Positive to the left of the direction from A to B.
        y = py * ux - px * uy;
    }
};

}  // namespace

// Intersects the infinite lines AB and CD; false when either has coinciding ends or the lines are
// parallel. In the frame of AB the crossing is where CD reaches height zero: for A = (0,0), B =
// (4,0), C = (1,-1), D = (3,1), t is 3 + (1 - 3) * 1 / 2 = 2.
bool lineIntersection(double& x, double& y, double ax, double ay, double bx, double by, double cx, double cy,
                      double dx, double dy)
{
    if ((ax == bx && ay == by) || (cx == dx && cy == dy)) return false;
    const SegmentFrame f(ax, ay, bx, by);
    double c0, c1, d0, d1;
    f.map(cx, cy, c0, c1);
    f.map(dx, dy, d0, d1);
    if (c1 == d1) return false;
    const double t = d0 + (c0 - d0) * d1 / (d1 - c1);
    x = ax + t * f.ux;
    y = ay + t * f.uy;
    return true;
}

bool segmentIntersection(double& x, double& y, double ax, double ay, double bx, double by, double cx, double cy,
                         double dx, double dy)
{
    if ((ax == bx && ay == by) || (cx == dx && cy == dy)) return false;
    // Segments that share an end exactly do not count as intersecting.
    if ((ax == cx && ay == cy) || (bx == cx && by == cy) || (ax == dx && ay == dy) || (bx == dx && by == dy))
        return false;
    const SegmentFrame f(ax, ay, bx, by);
    double c0, c1, d0, d1;
    f.map(cx, cy, c0, c1);
    f.map(dx, dy, d0, d1);
    // Height zero belongs to the upper side, so C and D must lie on different sides; this also
    // rules out d1 == c1 in the division below.
    if ((c1 < 0 && d1 < 0) || (c1 >= 0 && d1 >= 0)) return false;
    const double t = d0 + (c0 - d0) * d1 / (d1 - c1);
    if (t < 0 || t > f.length) return false;
    x = ax + t * f.ux;
    y = ay + t * f.uy;
    return true;
}

// First two rows of the rotation that turns the unit vector n onto +z by the shortest way. For n =
// (1,0,0), k is 1 and the rows are (0,0,-1) and (0,1,0). Near -z the divisor 1 + n[2] approaches
// zero, so fixed rows are used there.
void rotationToZRows(const point& n, point& row1, point& row2)
{
    if (n[2] < -0.9999999f) {
        row1 = point(0.0f, -1.0f, 0.0f);
        row2 = point(-1.0f, 0.0f, 0.0f);
        return;
    }
    const float k = 1.0f / (1.0f + n[2]);
    row1 = point(1.0f - k * n[0] * n[0], -k * n[0] * n[1], -n[0]);
    row2 = point(-k * n[0] * n[1], 1.0f - k * n[1] * n[1], -n[1]);
}

double orientation2D(const point& a, const point& b, const point& c)
{
    return double((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
}

namespace {

bool validIndices(const std::vector<point>& p, std::initializer_list<int> ids)
{
    for (int i : ids)
        if (i < 0 || size_t(i) >= p.size()) return false;
    return true;
}

}  // namespace

// Edges i-j and k-l: a crossing is ruled out only when both ends of one edge lie strictly on the
// same side of the other, so touching counts. Consecutive edges, joined at j == k or i == l, never
// count. The products are taken in double because two tiny floats could underflow to zero.
bool outlineEdgesCross(const std::vector<point>& p, int i, int j, int k, int l)
{
    if (!validIndices(p, {i, j, k, l})) return false;
    if (j == k || i == l) return false;
    const float o1 = float(orientation2D(p[size_t(i)], p[size_t(j)], p[size_t(k)]));
    const float o2 = float(orientation2D(p[size_t(i)], p[size_t(j)], p[size_t(l)]));
    if (double(o1) * double(o2) > 0.0) return false;
    const float o3 = float(orientation2D(p[size_t(k)], p[size_t(l)], p[size_t(i)]));
    const float o4 = float(orientation2D(p[size_t(k)], p[size_t(l)], p[size_t(j)]));
    if (double(o3) * double(o4) > 0.0) return false;
    return true;
}

// Solves for the crossing as a fraction of each edge and accepts only interior values, so touching
// and parallel edges give false. t runs from i to j, u from l back to k, because w is measured to
// l. For i = (0,0), j = (2,2), k = (0,2), l = (2,0), d is -8 and both fractions are 0.5.
bool outlineEdgesCrossStrictly(const std::vector<point>& p, int i, int j, int k, int l)
{
    if (!validIndices(p, {i, j, k, l})) return false;
    if (j == k || i == l) return false;
    const point& pi = p[size_t(i)];
    const point& pk = p[size_t(k)];
    const float rx = p[size_t(j)][0] - pi[0], ry = p[size_t(j)][1] - pi[1];
    const float qx = p[size_t(l)][0] - pk[0], qy = p[size_t(l)][1] - pk[1];
    const float d = rx * qy - ry * qx;
    if (d == 0.0f) return false;
    const float wx = p[size_t(l)][0] - pi[0], wy = p[size_t(l)][1] - pi[1];
    const float t = (wx * qy - wy * qx) / d;
    const float u = (rx * wy - ry * wx) / d;
    return t > 0.0f && t < 1.0f && u > 0.0f && u < 1.0f;
}

// Intersects the infinite lines through points i, i+1 and j, j+1 by determinants. The indices do
// not wrap, so the closing edge from the last point to the first cannot be named.
bool outlineEdgeLinesIntersection(const std::vector<point>& p, int i, int j, float& x, float& y)
{
    if (!validIndices(p, {i, i + 1, j, j + 1})) return false;
    const point &A = p[size_t(i)], &B = p[size_t(i + 1)], &C = p[size_t(j)], &D = p[size_t(j + 1)];
    const float d0 = (A[0] - B[0]) * (C[1] - D[1]) - (A[1] - B[1]) * (C[0] - D[0]);
    if (d0 == 0.0f) return false;
    const float c1 = A[0] * B[1] - A[1] * B[0];
    const float c2 = C[0] * D[1] - C[1] * D[0];
    x = (c1 * (C[0] - D[0]) - (A[0] - B[0]) * c2) / d0;
    y = (c1 * (C[1] - D[1]) - (A[1] - B[1]) * c2) / d0;
    return true;
}

namespace {

// Twice the enclosed area in the plane of axes a and b, with a sign that gives the direction of
// travel; swapping a and b flips the sign.
float turningSum(const std::vector<point>& p, int a, int b)
{
    float s = 0.0f;
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        const point& c = p[i];
        const point& d = p[(i + 1) % n];
        s += (d[b] + c[b]) * (d[a] - c[a]);
    }
    return s;
}

}  // namespace

bool isPolygonCounterClockwise(const std::vector<point>& p, int a, int b)
{
    if (p.empty() || a < 0 || a > 2 || b < 0 || b > 2) return false;
    return turningSum(p, a, b) > 0.0f;
}

// The exact opposite of isPolygonCounterClockwise for the same arguments, so an empty outline, a
// bad axis, zero area or a NaN sum gives true.
bool isPolygonClockwise(const std::vector<point>& p, int a, int b)
{
    if (p.empty() || a < 0 || a > 2 || b < 0 || b > 2) return true;
    return !(turningSum(p, a, b) > 0.0f);
}

bool pointInPolygonEvenOdd(const std::vector<point>& p, float x, float y)
{
    const size_t n = p.size();
    if (n == 0) return false;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const point &pi = p[i], &pj = p[j];
        // The first condition holds only for edges with ends at different heights, so the division
        // after it cannot be by zero.
        if ((pi[1] > y) != (pj[1] > y) && x < (pj[0] - pi[0]) * (y - pi[1]) / (pj[1] - pi[1]) + pi[0])
            inside = !inside;
    }
    return inside;
}

bool pointInPolygonCrossings(const std::vector<point>& p, float x, float y)
{
    const size_t n = p.size();
    if (n == 0) return false;
    int count = 0;
    for (size_t i = 0; i < n; ++i) {
        const point &a = p[i], &b = p[(i + 1) % n];
        // Each edge includes its lower end but not its upper one, so a ray through a vertex where
        // the outline keeps rising counts once, and horizontal edges never count.
        if ((a[1] <= y && y < b[1]) || (b[1] <= y && y < a[1])) {
            if (x < a[0] + ((y - a[1]) / (b[1] - a[1])) * (b[0] - a[0])) ++count;
        }
    }
    return (count & 1) != 0;
}

// Adds one for each upward edge with the point on its left and subtracts one for each downward
// edge with the point on its right. An area circled twice has w = 2 and is inside, whereas the
// even-odd tests call it outside.
bool pointInPolygonWinding(const std::vector<point>& p, float x, float y)
{
    const size_t n = p.size();
    if (n == 0) return false;
    int w = 0;
    for (size_t i = 0; i < n; ++i) {
        const point &a = p[i], &b = p[(i + 1) % n];
        const float isLeft = (b[0] - a[0]) * (y - a[1]) - (x - a[0]) * (b[1] - a[1]);
        if (a[1] <= y) {
            if (b[1] > y && isLeft > 0) ++w;
        } else if (b[1] <= y && isLeft < 0) {
            --w;
        }
    }
    return w != 0;
}

// ---------------------------------------------------------------- EvenOddLocator

EvenOddLocator::EvenOddLocator(const std::vector<point>& outline) : pts_(outline)
{
    const size_t n = pts_.size();
    if (n == 0) return;
    float lo = pts_[0][1], hi = pts_[0][1];
    for (const point& q : pts_) {
        lo = std::min(lo, q[1]);
        hi = std::max(hi, q[1]);
    }
    // Without a finite height range no slabs can be formed, so a single slab takes all edges.
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        slabs_ = 1;
        y0_ = 0.0f;
        slabHeight_ = 1.0f;
        start_ = {0, int(n)};
        edges_.resize(n);
        for (size_t i = 0; i < n; ++i) edges_[i] = int(i);
        return;
    }
    // About two points per slab: 10 points with y from 0 to 10 give 5 slabs of height 2, and an
    // edge from y = 3 to y = 7 is listed in slabs 1, 2 and 3.
    slabs_ = int(std::clamp<size_t>(n / 2, 1, 1 << 20));
    y0_ = lo;
    slabHeight_ = (hi - lo) / float(slabs_);
    if (!(slabHeight_ > 0.0f)) slabHeight_ = 1.0f;
    // Must stay the same mapping as in inside: since it never decreases with y, an edge that spans
    // a query height is always listed in the slab of that height.
    auto slabOf = [this](float y) {
        const float s = (y - y0_) / slabHeight_;
        if (!(s > 0.0f)) return 0;
        return std::min(slabs_ - 1, int(s));
    };
    // Counting pass, then fill (two passes over the edges keep memory flat).
    std::vector<int> count(size_t(slabs_) + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        const size_t j = i == 0 ? n - 1 : i - 1;
        const int a = slabOf(std::min(pts_[i][1], pts_[j][1]));
        const int b = slabOf(std::max(pts_[i][1], pts_[j][1]));
        for (int s = a; s <= b; ++s) ++count[size_t(s)];
    }
    // Slab s owns the entries of edges_ from start_[s] up to, but not including, start_[s + 1].
    // Edge i joins point i to the one before it.
    start_.assign(size_t(slabs_) + 1, 0);
    for (int s = 0; s < slabs_; ++s) start_[size_t(s) + 1] = start_[size_t(s)] + count[size_t(s)];
    edges_.resize(size_t(start_[size_t(slabs_)]));
    std::vector<int> fill(start_.begin(), start_.end() - 1);
    for (size_t i = 0; i < n; ++i) {
        const size_t j = i == 0 ? n - 1 : i - 1;
        const int a = slabOf(std::min(pts_[i][1], pts_[j][1]));
        const int b = slabOf(std::max(pts_[i][1], pts_[j][1]));
        for (int s = a; s <= b; ++s) edges_[size_t(fill[size_t(s)]++)] = int(i);
    }
}

// Same even-odd rule as pointInPolygonEvenOdd, limited to one slab. Heights beyond the outline use
// the first or last slab, where no edge spans them, so the answer is false; a NaN height also ends
// as false.
bool EvenOddLocator::inside(float x, float y) const
{
    const size_t n = pts_.size();
    if (n == 0) return false;
    const float s = (y - y0_) / slabHeight_;
    int slab = 0;
    if (s > 0.0f) slab = std::min(slabs_ - 1, int(s));
    if (!(s == s)) slab = 0;
    bool in = false;
    for (int e = start_[size_t(slab)]; e < start_[size_t(slab) + 1]; ++e) {
        const size_t i = size_t(edges_[size_t(e)]);
        const size_t j = i == 0 ? n - 1 : i - 1;
        const point &pi = pts_[i], &pj = pts_[j];
        if ((pi[1] > y) != (pj[1] > y) && x < (pj[0] - pi[0]) * (y - pi[1]) / (pj[1] - pi[1]) + pi[0]) in = !in;
    }
    return in;
}

}  // namespace meshkernel
