/*
 * Finds the smallest-area rectangle around 2-D points and describes its size, position and tilt.
 * calculate drops points that are not finite, gets the closed hull from monotoneChainConvexHull,
 * and measures the hull's box in a frame turned onto each edge. It keeps the best box in that
 * turned frame and only afterwards turns its corners back, deriving the angles and centre from the
 * restored corners. The functions share no state.
 */
#include "MinimalBoundingBox.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace minimal_bounding_box {

namespace {
constexpr double kEps = 2.220446049250313e-16;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kDegToRad = 0.017453292519943295;
}  // namespace

using Point = MinimalBoundingBox::Point;

bool MinimalBoundingBox::Point::operator<(const Point& o) const
{
    if (!isDoubleEqual(x, o.x)) return x < o.x;
    if (!isDoubleEqual(y, o.y)) return y < o.y;
    return false;
}

bool MinimalBoundingBox::isDoubleEqual(double a, double b)
{
    // The limit is absolute, not relative: doubles of magnitude 1 or more are at least this far
    // apart, so there only identical values count as equal.
    return std::fabs(a - b) < kEps;
}

double MinimalBoundingBox::cross(const Point& o, const Point& a, const Point& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double MinimalBoundingBox::angleToXAxis(const Segment& s)
{
    // The order of the ends does not matter. A vertical segment divides by zero and gives a
    // quarter turn; coinciding ends give NaN.
    return -std::atan((s.first.y - s.second.y) / (s.first.x - s.second.x));
}

Point MinimalBoundingBox::rotateToXAxis(const Point& p, double a)
{
    return Point{p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a)};
}

std::vector<Point> MinimalBoundingBox::monotoneChainConvexHull(const std::vector<Point>& points)
{
    if (points.size() <= 1) return points;
    std::vector<Point> P = points;
    // The order treats nearly equal coordinates as equal, which is not a strict
    // weak order in general; a merge sort stays within bounds regardless.
    std::stable_sort(P.begin(), P.end());
    const size_t n = P.size();
    // The lower chain pushes n points and the upper n - 1, so 2n slots suffice even if nothing is
    // popped.
    std::vector<Point> H(2 * n);
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        while (k >= 2 && cross(H[k - 2], H[k - 1], P[i]) <= 0) --k;
        H[k++] = P[i];
    }
    // Keeps the upper chain from popping the last point of the lower one. With three lower points
    // t is 4, so popping starts only once an upper point has been added.
    const size_t t = k + 1;
    // Starts at n - 2, as the last sorted point already ends the lower chain, and finishes at
    // point 0, which closes the hull.
    for (size_t i = n - 1; i-- > 0;) {
        while (k >= t && cross(H[k - 2], H[k - 1], P[i]) <= 0) --k;
        H[k++] = P[i];
    }
    H.resize(k);
    return H;
}

MinimalBoundingBox::Rectangle MinimalBoundingBox::calculate(const std::vector<Point>& points, double tolerance)
{
    std::vector<Point> usable;
    usable.reserve(points.size());
    for (const Point& p : points)
        if (std::isfinite(p.x) && std::isfinite(p.y)) usable.push_back(p);

    Rectangle rect;
    const std::vector<Point> hull = monotoneChainConvexHull(usable);
    if (hull.size() < 2) return rect;

    // Best candidate: rotation, minimum corner and size of the turned hull.
    bool found = false;
    double bestRot = 0.0;
    Point bestMin, bestSize;
    const size_t n = hull.size();
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const double a = std::atan((hull[i].y - hull[j].y) / (hull[i].x - hull[j].x));
        // An edge of no length (the closing one, or coinciding points) has no direction.
        if (std::isnan(a)) continue;
        const double c = std::cos(a), s = std::sin(a);
        Point lo{std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
        Point hi{-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
        for (const Point& p : hull) {
            // Turns by -a, which lays the edge parallel to the x axis.
            const double x = p.x * c + p.y * s;
            const double y = -p.x * s + p.y * c;
            lo.x = std::min(lo.x, x);
            lo.y = std::min(lo.y, y);
            hi.x = std::max(hi.x, x);
            hi.y = std::max(hi.y, y);
        }
        const Point size{hi.x - lo.x, hi.y - lo.y};
        // Strictly smaller only: the first edge of smallest area wins ties.
        if (!found || bestSize.x * bestSize.y > size.x * size.y) {
            found = true;
            bestRot = -a;
            bestMin = lo;
            bestSize = size;
        }
    }
    if (!found) {
        // Every hull point coincides: a rectangle of no size, unturned.
        bestMin = hull[0];
        bestSize = Point{0.0, 0.0};
    }

    const Point bestMax{bestMin.x + bestSize.x, bestMin.y + bestSize.y};
    const double s = std::sin(bestRot), c = std::cos(bestRot);
    // Undoes the turn above: bestRot is -a, so its sine has the opposite sign and these formulas
    // rotate by +a.
    auto back = [&](double u, double v) { return Point{u * c + v * s, -u * s + v * c}; };
    rect.corners = {back(bestMin.x, bestMin.y), back(bestMax.x, bestMin.y), back(bestMax.x, bestMax.y),
                    back(bestMin.x, bestMax.y)};

    const double W = std::fabs(bestMin.x - bestMax.x), H = std::fabs(bestMin.y - bestMax.y);
    rect.width = std::min(W, H);
    rect.length = (H > W) ? H : W;

    // Picks the two corners that bound the long side; a square takes the side from corner 1 to
    // corner 2.
    const Point& e0 = (H < W) ? rect.corners[0] : rect.corners[1];
    const Point& e1 = (H < W) ? rect.corners[1] : rect.corners[2];
    double alpha = std::atan((e0.y - e1.y) / (e0.x - e1.x));
    if (std::isnan(alpha)) alpha = 0.0;  // a rectangle of no size has no long side
    // Takes the shorter way to the y axis: a long side at 30 degrees gives 60, one at -30 gives
    // -60.
    rect.angleToY = (alpha >= 0) ? kHalfPi - alpha : -kHalfPi - alpha;
    rect.sideAngle = -alpha;
    const double t = tolerance * kDegToRad;
    rect.aligned = (-t <= rect.angleToY && rect.angleToY <= t);

    rect.centre = Point{(rect.corners[0].x + rect.corners[1].x + rect.corners[2].x + rect.corners[3].x) * 0.25,
                        (rect.corners[0].y + rect.corners[1].y + rect.corners[2].y + rect.corners[3].y) * 0.25};
    rect.hull = hull;
    return rect;
}

}  // namespace minimal_bounding_box
