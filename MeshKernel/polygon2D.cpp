/*
 * Turns a 3-D outline into closed loops in a plane's own x, y frame and answers queries about
 * them. Construction projects the points, optionally shifts them sideways, cuts the edges where
 * they cross and numbers the resulting loops. The loops exist only as successor links in
 * nextIndex; pointLoop, loopLengths and loopStart_ are derived from those links by numberLoops, so
 * they hold only until the links change. The queries walk the links from a loop's lowest point.
 * Because cut points are appended after the input points, comparing an index with the input count
 * tells the two apart.
 */
#include "polygon2D.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "KDtree.h"
#include "PlanarPolygon.h"

namespace meshkernel {

// The crossing search runs last because the sideways shift can itself create new crossings. It
// works on planePoints alone, while points3D keeps each point's height off the plane.
polygon2D::polygon2D(point origin, point normal, std::vector<point> points, float offsetDistance, float offsetSide,
                     float probeDistance)
    : planeOrigin(origin), planeNormal(normal)
{
    point r0, r1;
    rotationToZRows(normal, r0, r1);
    for (int k = 0; k < 3; ++k) {
        planeRotation[0][k] = r0[k];
        planeRotation[1][k] = r1[k];
    }
    const size_t n = points.size();
    planePoints.reserve(n);
    points3D.reserve(n);
    for (const point& p : points) {
        const point v = p - origin;
        const point q = v - normal * dot(v, normal);
        planePoints.emplace_back(dot(r0, q), dot(r1, q), 0.0f);
        points3D.push_back(p);
    }

    if (offsetDistance != 0.0f && n >= 2) {
        // All directions are computed before any point moves, since each one depends on the
        // unmoved positions of both neighbours.
        std::vector<point> side(n);
        for (size_t i = 0; i < n; ++i) {
            point u = planePoints[(i + 1) % n] - planePoints[(i + n - 1) % n];
            normalize(u);
            // The unit chord turned a quarter to the right: travel along (1, 0) gives (0, -1).
            side[i] = point(u[1], -u[0], 0.0f);
        }
        float c = offsetDistance;
        if (probeDistance != 0.0f) {
            const point t = planePoints[1] + side[1] * probeDistance;
            // The probe lies to the right of travel at point 1. If it is inside, right means
            // inward, so a side factor of -1 gives c = +offsetDistance and the points move right,
            // into the outline. If it is outside, the same factor gives a negative c and they move
            // left, again inward.
            c = pointInPolygonCrossings(planePoints, t[0], t[1]) ? -offsetDistance * offsetSide
                                                                 : offsetDistance * offsetSide;
        }
        for (size_t i = 0; i < n; ++i) {
            const point& m = side[i];
            planePoints[i][0] += c * m[0];
            planePoints[i][1] += c * m[1];
            // The same displacement expressed in space through r0 and r1, so the point's distance
            // from the plane does not change.
            points3D[i] = points3D[i] + (r0 * m[0] + r1 * m[1]) * c;
        }
    }
    resolveIntersections();
}

// Applies the transposed rotation rows and adds the origin. The result lies on the plane, so any
// height the input point had above it is not restored.
point polygon2D::toSpace(float x, float y) const
{
    const float(&r)[2][3] = planeRotation;
    return point(r[0][0] * x + r[1][0] * y + planeOrigin[0], r[0][1] * x + r[1][1] * y + planeOrigin[1],
                 r[0][2] * x + r[1][2] * y + planeOrigin[2]);
}

// ------------------------------------------------------------------ crossings

namespace {

struct Crossing {
    int a, b;        // edges, a < b
    double ta, tb;   // parameters along them
    double x, y;     // the crossing point
};

}  // namespace

// Starts from the plain ring 0, 1, ..., n - 1, 0, finds the crossing edge pairs, threads two new
// nodes per crossing into the ring and then swaps their successors. Edge i runs from point i to
// point (i + 1) % n.
void polygon2D::resolveIntersections()
{
    const size_t n = planePoints.size();
    nextIndex.resize(n);
    for (size_t i = 0; i < n; ++i) nextIndex[i] = int32_t((i + 1) % n);

    std::vector<Crossing> crossings;
    bool finite = true;
    for (const point& p : planePoints) finite = finite && std::isfinite(p[0]) && std::isfinite(p[1]);
    // With fewer than four points every two edges share an end, so no pair could qualify. A
    // non-finite coordinate also skips the search and leaves the outline as one loop.
    if (n >= 4 && finite) {
        std::vector<point> mid(n);
        std::vector<float> length(n);
        for (size_t i = 0; i < n; ++i) {
            const point& p = planePoints[i];
            const point& q = planePoints[(i + 1) % n];
            mid[i] = (p + q) * 0.5f;
            length[i] = dist(p, q);
        }
        KDtree tree(mid);
        // Two edges that cross have midpoints closer than the longer edge's
        // length, so asking every edge for the midpoints within its own length
        // finds every crossing pair (at least from its longer edge).
        std::vector<std::vector<Crossing>> found(n);
#pragma omp parallel if (n > 4096)
        {
            // One result buffer per thread. Crossings go to found[i], which only the iteration for
            // edge i writes, so no lock is needed.
            std::vector<const float*> near;
#pragma omp for schedule(dynamic, 256)
            for (long long ii = 0; ii < (long long)n; ++ii) {
                const size_t i = size_t(ii);
                if (!(length[i] > 0.0f) || !std::isfinite(length[i])) continue;
                // Midpoints of crossing edges are at most half the sum of the lengths apart: for
                // lengths 4 and 2 that is 3, within the longer edge's 4. The small enlargement
                // absorbs float rounding.
                tree.find_n_closest_to_pt(near, mid[i], length[i] * 1.0001f + 1e-6f);
                // The edge's own midpoint is among the hits, so a single hit means there is no
                // other candidate.
                if (near.size() < 2) continue;
                const double px = planePoints[i][0], py = planePoints[i][1];
                const double d1x = planePoints[(i + 1) % n][0] - px, d1y = planePoints[(i + 1) % n][1] - py;
                for (const float* m : near) {
                    const size_t j = size_t(tree.getIndex(m));
                    // Neighbouring edges meet at their common point, which is not a crossing.
                    if (j == i || j == (i + 1) % n || (j + 1) % n == i) continue;
                    // Each pair once: from the longer edge, or the lower index on a tie.
                    if (length[j] > length[i] || (length[j] == length[i] && j < i)) continue;
                    const double rx = planePoints[j][0], ry = planePoints[j][1];
                    const double d2x = planePoints[(j + 1) % n][0] - rx, d2y = planePoints[(j + 1) % n][1] - ry;
                    // Cross product of the two directions; zero means parallel or collinear edges,
                    // which have no single crossing point.
                    const double den = d1x * d2y - d1y * d2x;
                    if (den == 0.0 || !std::isfinite(den)) continue;
                    const double wx = rx - px, wy = ry - py;
                    // Solves p + t d1 = r + s d2 by cross products. For p = (0, 0), d1 = (4, 4), r
                    // = (4, 0), d2 = (-4, 4): den = 32, t = 16 / 32 = 0.5, s = 0.5, and the point
                    // is (2, 2).
                    const double t = (wx * d2y - wy * d2x) / den;
                    const double s = (wx * d1y - wy * d1x) / den;
                    // Strict bounds leave out edges that merely touch at an end. The negated form
                    // also rejects NaN.
                    if (!(t > 0.0 && t < 1.0 && s > 0.0 && s < 1.0)) continue;
                    Crossing c;
                    c.a = int(std::min(i, j));
                    c.b = int(std::max(i, j));
                    // The parameters follow their edges when the pair is reordered to a < b.
                    c.ta = i < j ? t : s;
                    c.tb = i < j ? s : t;
                    c.x = px + t * d1x;
                    c.y = py + t * d1y;
                    found[i].push_back(c);
                }
            }
        }
        for (auto& f : found) crossings.insert(crossings.end(), f.begin(), f.end());
        // A fixed order by edge pair makes the node numbers independent of the order in which the
        // tree returned its hits. Crossing k owns nodes n + 2k and n + 2k + 1.
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& u, const Crossing& v) { return u.a != v.a ? u.a < v.a : u.b < v.b; });
    }
    Mesh::dprintf("Candidates Intersections %d\n", int(crossings.size()));

    if (!crossings.empty()) {
        // Two nodes per crossing: s1 on edge a, s2 on edge b.
        const size_t total = n + 2 * crossings.size();
        planePoints.reserve(total);
        // The new entries get their successors in the chain loop below, as every new node is on
        // exactly one edge's list.
        nextIndex.resize(total);
        std::vector<std::vector<std::pair<double, int32_t>>> onEdge(n);
        int shared = 0;
        for (const Crossing& c : crossings) {
            const int32_t s1 = int32_t(planePoints.size());
            planePoints.emplace_back(float(c.x), float(c.y), 0.0f);
            planePoints.emplace_back(float(c.x), float(c.y), 0.0f);
            onEdge[size_t(c.a)].emplace_back(c.ta, s1);
            onEdge[size_t(c.b)].emplace_back(c.tb, s1 + 1);
        }
        // Chains along every edge, the cut points in order of their parameter.
        for (size_t e = 0; e < n; ++e) {
            auto& list = onEdge[e];
            if (list.empty()) continue;
            if (list.size() > 1) shared += int(list.size()) - 1;
            std::sort(list.begin(), list.end());
            int32_t prev = int32_t(e);
            for (const auto& [t, node] : list) {
                nextIndex[size_t(prev)] = node;
                prev = node;
            }
            nextIndex[size_t(prev)] = int32_t((e + 1) % n);
        }
        // Cut every crossing and join its sides crosswise: a -> s1 -> (after b)
        // and b -> s2 -> (after a).
        for (size_t k = 0; k < crossings.size(); ++k) {
            const size_t s1 = n + 2 * k, s2 = s1 + 1;
            // Outline (0, 0), (4, 4), (4, 0), (0, 4) has edges 0 and 2 crossing, giving nodes 4
            // and 5 and the ring 0, 4, 1, 2, 5, 3. Swapping makes 4 lead to 3 and 5 lead to 1,
            // which leaves the loops 0, 4, 3 and 1, 2, 5. A swap keeps exactly one predecessor per
            // node, so the chains still close.
            std::swap(nextIndex[s1], nextIndex[s2]);
        }
        Mesh::dprintf("Intersections founded %d\n", shared);
    }
    numberLoops();
}

// Rebuilds the loop numbers, lengths and starts from nextIndex, then walks every loop a second
// time to verify them. The value ~0 in pointLoop marks a point not yet numbered.
void polygon2D::numberLoops()
{
    const size_t N = planePoints.size();
    pointLoop.assign(N, ~uint64_t(0));
    loopLengths.clear();
    loopStart_.clear();
    loopsWellFormed_ = true;
    if (N == 0) {
        // An empty outline still gets one loop of length 0, so the main loop number 0 has an
        // entry.
        loopLengths.push_back(0.0f);
        loopStart_.push_back(-1);
        return;
    }
    size_t start = 0;
    uint64_t v = 0;
    for (;;) {
        while (start < N && pointLoop[start] != ~uint64_t(0)) ++start;
        if (start == N) break;
        double length = 0.0;
        size_t cur = start, marked = 0;
        for (;;) {
            pointLoop[cur] = v;
            ++marked;
            const int32_t nx = nextIndex[cur];
            if (nx < 0 || size_t(nx) >= N) {
                loopsWellFormed_ = false;
                break;
            }
            length += double(dist(planePoints[cur], planePoints[size_t(nx)]));
            if (size_t(nx) == start) break;
            // Reaching a numbered point other than the start means the chain runs into itself or
            // another loop and would never return. The part walked so far keeps its number and
            // length.
            if (pointLoop[size_t(nx)] != ~uint64_t(0) || marked > N) {
                Mesh::dprintf("ARGH!!! Huston we have a problem...resolveIntersections()\n");
                loopsWellFormed_ = false;
                break;
            }
            cur = size_t(nx);
        }
        loopLengths.push_back(float(length));
        loopStart_.push_back(int64_t(start));
        ++v;
    }

    Mesh::dprintf("\nLoops Check\n");
    for (size_t i = 0; i < loopLengths.size(); ++i) {
        const int64_t s = loopStart_[i];
        size_t count = 0;
        if (s >= 0) {
            size_t cur = size_t(s);
            do {
                if (pointLoop[cur] != i) {
                    Mesh::dprintf(
                        " - ARGH!!! Huston we have a problem...Wrong Loop assigment at loop %d element %d assigned at "
                        "%d\n",
                        int(i), int(cur), int(pointLoop[cur]));
                    loopsWellFormed_ = false;
                }
                ++count;
                const int32_t nx = nextIndex[cur];
                // The count limit ends a walk that circles without meeting its start again.
                if (count > N || nx < 0 || size_t(nx) >= N) {
                    Mesh::dprintf(" - ARGH!!! Huston we have a problem...Loop %d malformed.\n", int(i));
                    loopsWellFormed_ = false;
                    break;
                }
                cur = size_t(nx);
            } while (cur != size_t(s));
        }
        Mesh::dprintf("Loop %d size %d\n", int(i), int(count));
    }
}

// ------------------------------------------------------------------ queries

uint64_t polygon2D::getMaxLoopID() const
{
    // The strict comparison keeps the lowest number among loops of equal length.
    uint64_t best = 0;
    for (size_t i = 1; i < loopLengths.size(); ++i)
        if (loopLengths[i] > loopLengths[best]) best = i;
    return best;
}

uint64_t polygon2D::loopIndex(int loop) const { return loop < 0 ? getMaxLoopID() : uint64_t(loop); }

// The other loop queries get their points through this walk. In the two-loop example of
// resolveIntersections, loop 0 gives 0, 4, 3 with all set and 0, 3 without.
std::vector<uint64_t> polygon2D::loopPointsIds(uint64_t loop, bool all) const
{
    std::vector<uint64_t> out;
    const size_t N = planePoints.size();
    if (nextIndex.size() != N || pointLoop.size() != N) return out;
    int64_t start = -1;
    // The record is public, so the stored start is used only if that point still carries this
    // loop's number; otherwise the lowest point that does is searched for.
    if (loop < loopStart_.size() && loopStart_[loop] >= 0 && size_t(loopStart_[loop]) < N &&
        pointLoop[size_t(loopStart_[loop])] == loop) {
        start = loopStart_[loop];
    } else {
        for (size_t i = 0; i < N; ++i)
            if (pointLoop[i] == loop) {
                start = int64_t(i);
                break;
            }
    }
    if (start < 0) return out;
    const uint64_t inputs = points3D.size();
    size_t cur = size_t(start), steps = 0;
    do {
        if (all || cur < inputs) out.push_back(cur);
        const int32_t nx = nextIndex[cur];
        if (++steps > N || nx < 0 || size_t(nx) >= N) {
            Mesh::eprintf("polygon2D: the chain of loop %llu does not close within %zu points\n",
                          (unsigned long long)loop, N);
            // A partial walk is discarded, so callers get either a complete loop or nothing.
            out.clear();
            return out;
        }
        cur = size_t(nx);
    } while (cur != size_t(start));
    return out;
}

std::vector<uint64_t> polygon2D::loopPointsIndices(int loop) const { return loopPointsIds(loopIndex(loop), false); }

std::vector<int> polygon2D::getResolvedLoopPointsID(bool all) const
{
    const std::vector<uint64_t> ids = loopPointsIds(getMaxLoopID(), all);
    return std::vector<int>(ids.begin(), ids.end());
}

// These points keep their heights off the plane, unlike those of loopPoints3DOnPlane, which are
// rebuilt from plane coordinates.
std::vector<point> polygon2D::loopPoints3D(int loop) const
{
    std::vector<point> out;
    for (uint64_t i : loopPointsIds(loopIndex(loop), false))
        if (i < points3D.size()) out.push_back(points3D[size_t(i)]);
    return out;
}

std::vector<point> polygon2D::loopPoints3DOnPlane(int loop, bool planeCoordinates) const
{
    std::vector<point> out;
    for (uint64_t i : loopPointsIds(loopIndex(loop), false)) {
        const point& p = planePoints[size_t(i)];
        out.push_back(planeCoordinates ? p : toSpace(p[0], p[1]));
    }
    return out;
}

std::vector<point> polygon2D::loopPoints2DOnPlane(uint64_t loop, bool all) const
{
    std::vector<point> out;
    for (uint64_t i : loopPointsIds(loop, all)) out.push_back(planePoints[size_t(i)]);
    return out;
}

std::vector<point> polygon2D::getOriginalProjectedPoints() const
{
    std::vector<point> out;
    // The first entries of planePoints are the input points, so the cut points behind them are
    // left out and the input order is kept, whichever loop a point is on.
    const size_t b = std::min(points3D.size(), planePoints.size());
    out.reserve(b);
    for (size_t i = 0; i < b; ++i) out.push_back(toSpace(planePoints[i][0], planePoints[i][1]));
    return out;
}

std::vector<bool> polygon2D::testCollapseJunctionsForLoop(uint64_t loop) const
{
    if (loopLengths.size() <= 1) return {};
    const size_t b = std::min(points3D.size(), pointLoop.size());
    std::vector<bool> out(b);
    // For the same two-loop example, loop 0 gives false, true, true, false for points 0 to 3.
    for (size_t i = 0; i < b; ++i) out[i] = pointLoop[i] != loop;
    return out;
}

std::vector<bool> polygon2D::getResolvedPointsStatus() const { return testCollapseJunctionsForLoop(getMaxLoopID()); }

bool polygon2D::isClockwise(std::vector<point> pts) const
{
    if (pts.empty()) return false;
    // Moves the point along the normal onto the plane, which relies on a unit normal. The list is
    // a copy, so the caller's points stay as they were.
    for (point& p : pts) p = p + planeNormal * dot(planeOrigin - p, planeNormal);
    const size_t n = pts.size();
    double s = 0.0;
    for (size_t i = 1; i <= n; ++i) {
        const point& c = pts[i % n];
        const point& p = pts[i - 1];
        // Sums twice the signed area under each edge, positive for clockwise travel: the square
        // (0, 0), (0, 1), (1, 1), (1, 0) gives 0 + 2 + 0 + 0 = 2. The index i % n adds the closing
        // edge.
        s += (double(c[1]) + double(p[1])) * (double(c[0]) - double(p[0]));
    }
    return s > 0.0;
}

}  // namespace meshkernel
