/*
 * Shapes a sampled line and finds where it comes too close to a model or to obstacles. One group
 * of functions rounds polygon corners, thins out points and gives samples an up vector. The
 * collision part runs in two steps: findCurveCollisions flags the samples that are too close, then
 * collisionStretches groups those flags into stretches and measures how deep each goes. Both steps
 * need the same samples, up vectors and query, since the second measures again what the first only
 * flagged. Nothing is kept between calls; results are tied to the samples by index alone.
 */
#include "ArmCurveGeometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "KDtree.h"
#include "meshDistance.h"

namespace meshkernel {

namespace {

// Used at two scales: roundPolygonCorners compares it with a squared length, so a corner counts as
// straight when u + v is shorter than about 3.5e-4, while transportUpVectors compares it with
// plain lengths.
constexpr float kFloatEpsilon = 1.1920929e-7f;

// Half the angle at a corner from the unit directions towards its two
// neighbours, with the unit bisector; a zero bisector becomes (1, 0, 0).
void cornerAngle(const point& u, const point& v, point& bisector, double& alpha)
{
    bisector = normalized(u + v);
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
    // return NaN.
    const double c = std::clamp(double(dot(bisector, u)), -1.0, 1.0);
    alpha = std::acos(c);
}

// (1 - sin a) / cos a, the bisector offset of the arc's middle per unit of
// tangent length; 0 where the cosine vanishes (a straight continuation).
double arcMiddleFactor(double alpha)
{
    // For a right-angled corner alpha is 45 degrees and the factor is (1 - 0.7071) / 0.7071 =
    // 0.414, so a tangent length of 1 puts the arc's middle 0.414 from the vertex.
    const double c = std::cos(alpha);
    if (std::fabs(c) < 1e-12) return 0.0;
    return (1.0 - std::sin(alpha)) / c;
}

point rotateAbout(const point& v, const point& axis, double angle)
{
    const xform R = xform::rotation(angle, axis);
    return R * v;
}

}  // namespace

// Replaces each inner vertex by three points: the arc's start, its middle and its end. The ends of
// the line stay, so n points become 3n - 4, for example 4 become 8. The corners flags run parallel
// to out and are false only for arc middles. Fewer than three points have no inner vertex and are
// copied as they are.
void roundPolygonCorners(const std::vector<point>& P, float R, std::vector<point>& out, std::vector<bool>& corners)
{
    out.clear();
    corners.clear();
    const int n = int(P.size());
    if (n < 3) {
        out = P;
        corners.assign(P.size(), true);
        return;
    }
    std::vector<point> D(size_t(n - 1));
    std::vector<float> length(size_t(n - 1));
    for (int j = 0; j + 1 < n; ++j) {
        // D points backwards, from each point to the one before it. That is why the arc's start is
        // found by adding D[i - 1] and its end by subtracting D[i].
        D[size_t(j)] = P[size_t(j)] - P[size_t(j + 1)];
        length[size_t(j)] = len(D[size_t(j)]);
        normalize(D[size_t(j)]);
    }
    std::vector<float> T(size_t(n), 0.0f);
    for (int i = 1; i + 1 < n; ++i) {
        // An arc may use at most half of the shorter adjacent edge, so the arcs at both ends of an
        // edge can meet but not overlap. Where this cap applies, the corner gets a smaller radius
        // than R.
        const float half = 0.5f * std::min(length[size_t(i - 1)], length[size_t(i)]);
        const point u = normalized(P[size_t(i - 1)] - P[size_t(i)]);
        const point v = normalized(P[size_t(i + 1)] - P[size_t(i)]);
        float t;
        if (len2(u + v) < kFloatEpsilon) {
            // On a straight continuation the bisector has no reliable direction, so the angle is
            // not used here. The tiny tangent length keeps all three points within about 1e-4 of
            // the vertex, whatever bisector the second loop gets.
            t = 1e-4f;
        } else {
            point b;
            double alpha;
            cornerAngle(u, v, b, alpha);
            t = float(std::fabs(double(R) * std::cos(alpha) / std::sin(alpha)));
        }
        T[size_t(i)] = std::min(t, half);
    }
    out.reserve(size_t(3 * n));
    out.push_back(P[0]);
    corners.push_back(true);
    for (int i = 1; i + 1 < n; ++i) {
        const point u = normalized(P[size_t(i - 1)] - P[size_t(i)]);
        const point v = normalized(P[size_t(i + 1)] - P[size_t(i)]);
        point b;
        double alpha;
        cornerAngle(u, v, b, alpha);
        const float t = T[size_t(i)];
        out.push_back(P[size_t(i)] + D[size_t(i - 1)] * t);
        corners.push_back(true);
        out.push_back(P[size_t(i)] + b * float(double(t) * arcMiddleFactor(alpha)));
        corners.push_back(false);
        out.push_back(P[size_t(i)] - D[size_t(i)] * t);
        corners.push_back(true);
    }
    out.push_back(P[size_t(n - 1)]);
    corners.push_back(true);
}

// Inverse of the tangent length in roundPolygonCorners: there t = R / tan(alpha), here R = t *
// tan(alpha). At a right angle both are equal, so t = 2 gives a radius of 2. The cap at half an
// edge is not applied here.
float filletRadiusForTangent(const point& previous, const point& vertex, const point& next, float t)
{
    const point u = normalized(previous - vertex);
    const point v = normalized(next - vertex);
    point b;
    double alpha;
    cornerAngle(u, v, b, alpha);
    return float(std::fabs(double(t) * std::sin(alpha) / std::cos(alpha)));
}

// Carries the first up vector along the line by the smallest rotation between successive tangents,
// which adds no twist of its own, then spreads the turn towards the last given up vector over the
// samples. With fewer than two up vectors, or fewer than two samples, every sample gets the start
// vector. Up vectors between the first and the last are not read.
std::vector<point> transportUpVectors(const std::vector<point>& S, const std::vector<point>& up)
{
    const int m = int(S.size());
    const point start = up.empty() ? point(0, 1, 0) : normalized(up.front());
    std::vector<point> U(size_t(m), start);
    if (up.size() < 2 || m < 2) return U;

    std::vector<point> T(static_cast<size_t>(m));
    T[0] = normalized(S[1] - S[0]);
    for (int i = 1; i + 1 < m; ++i) T[size_t(i)] = normalized(S[size_t(i + 1)] - S[size_t(i - 1)]);
    T[size_t(m - 1)] = normalized(S[size_t(m - 1)] - S[size_t(m - 2)]);
    // Must run in ascending order, as each tangent is compared with the one before it after that
    // one's own flip. Without this, a sharp reversal would turn the up vector by more than a right
    // angle in one step.
    for (int i = 1; i < m; ++i)
        if (dot(T[size_t(i)], T[size_t(i - 1)]) < 0.0f) T[size_t(i)] = -T[size_t(i)];

    U[0] = start;
    for (int i = 1; i < m; ++i) {
        const point x = cross(T[size_t(i - 1)], T[size_t(i)]);
        if (len(x) > kFloatEpsilon) {
            const double c = std::clamp(double(dot(T[size_t(i - 1)], T[size_t(i)])), -1.0, 1.0);
            U[size_t(i)] = normalized(rotateAbout(U[size_t(i - 1)], normalized(x), std::acos(c)));
        } else {
            U[size_t(i)] = U[size_t(i - 1)];
        }
    }

    const point& Tl = T[size_t(m - 1)];
    // Only the part of the end vector perpendicular to the last tangent can be reached by turning
    // about that tangent. When almost nothing is left, the end vector runs along the line and the
    // carried vectors stay as they are.
    point q = up.back() - Tl * dot(up.back(), Tl);
    if (len(q) > kFloatEpsilon) {
        normalize(q);
        const double c = std::clamp(double(dot(q, U[size_t(m - 1)])), -1.0, 1.0);
        double delta = std::acos(c) / double(m);
        // A positive product means that U lies counterclockwise of q about the tangent, so turning
        // U towards q needs a negative angle.
        if (dot(cross(q, U[size_t(m - 1)]), Tl) > 0.0f) delta = -delta;
        for (int i = 1; i < m; ++i)
            U[size_t(i)] = normalized(rotateAbout(U[size_t(i)], normalized(T[size_t(i)]), double(i) * delta));
    }
    return U;
}

// Spreads the up vectors evenly over n samples and blends the two neighbours. With 3 vectors, n =
// 5 and i = 1, x is 0.25 * 2 = 0.5, halfway between the first and second. A single vector is
// returned without being normalized.
point interpolateUpVector(const std::vector<point>& up, int i, int n)
{
    if (up.empty()) return point(0, 1, 0);
    if (up.size() == 1) return up.front();
    const int c = int(up.size()) - 1;
    const double x = n > 1 ? double(i) / double(n - 1) * double(c) : 0.0;
    const int e = int(x);
    if (e >= 0 && e < c) {
        const float f = float(x - double(e));
        return normalized(up[size_t(e)] * (1.0f - f) + up[size_t(e + 1)] * f);
    }
    return normalized(up.back());
}

// Tests the half-open range from..to, clipped to the points there are, and stops at the first hit.
// maxDist2 is a squared distance.
bool anyPointNearTree(const std::vector<point>& pts, int from, int to, const KDtree& tree, float maxDist2)
{
    to = std::min(to, int(pts.size()));
    for (int i = std::max(from, 0); i < to; ++i)
        if (tree.closest_to_pt(pts[size_t(i)], maxDist2)) return true;
    return false;
}

// Half the section's diagonal plus the 0.05 contact distance used by findCurveCollisions: 3 by 4
// gives 2.5 + 0.05 = 2.55. A centre farther than this from a surface cannot have an outline point
// in contact, so the costly outline test can be skipped. The negated comparison also turns NaN
// sizes into 0.
float sectionReachOf(float width, float height)
{
    if (!(width > 0.0f && height > 0.0f)) return 0.0f;
    return std::sqrt(0.25f * width * width + 0.25f * height * height) + 0.05f;
}

std::vector<point> sectionOutline(const point& centre, const point& A, const point& B, float w, float h)
{
    const point c[4] = {centre + A * (0.5f * w) + B * (0.5f * h), centre + A * (0.5f * w) - B * (0.5f * h),
                        centre - A * (0.5f * w) - B * (0.5f * h), centre - A * (0.5f * w) + B * (0.5f * h)};
    std::vector<point> out;
    for (int e = 0; e < 4; ++e) {
        const dvec3 a(c[e][0], c[e][1], c[e][2]);
        const point& cb = c[(e + 1) % 4];
        const dvec3 b(cb[0], cb[1], cb[2]);
        const double L = len(b - a);
        // Steps are at most 0.2 long: an edge of 0.5 is split into 3. The minimum of 1 avoids
        // dividing by zero on an edge without length.
        const int k = std::max(1, int(std::ceil(L / 0.2)));
        // Each edge leaves its end corner to the next edge; only the last one includes it, so the
        // outline closes on its first point.
        const int last = e == 3 ? k : k - 1;
        for (int j = 0; j <= last; ++j) {
            const dvec3 p = a + (b - a) * (double(j) / double(k));
            out.emplace_back(float(p[0]), float(p[1]), float(p[2]));
        }
    }
    return out;
}

std::vector<char> findCurveCollisions(const std::vector<point>& S, const std::vector<point>& U, int from, int to,
                                      const CurveCollisionQuery& q)
{
    const int m = int(S.size());
    // One char per sample, not vector<bool>, whose packed bits would be shared between the threads
    // writing below. Samples outside from..to stay 0.
    std::vector<char> hit(size_t(m), 0);
    from = std::max(from, 0);
    to = std::min(to, m);
    if (from >= to) return hit;

    // With a section size set, only q.distances is consulted; the trees, the model surface and the
    // arm distances play no part.
    if (q.sectionWidth > 0.0f && q.sectionHeight > 0.0f) {
        if (q.distances.empty()) return hit;
#pragma omp parallel for schedule(dynamic, 16) if (to - from > 256)
        for (int i = from; i < to; ++i) {
            const point& s = S[size_t(i)];
            for (const meshDistance* D : q.distances) {
                if (!D) continue;
                if (D->getSignedDistanceFrom(s) > q.sectionReach) continue;
                const point t = normalized(S[size_t(std::min(i + 1, m - 1))] - S[size_t(std::max(i - 1, 0))]);
                const point up = size_t(i) < U.size() ? U[size_t(i)] : point(0, 1, 0);
                const point A = normalized(cross(t, up));
                // Taking B from A and the tangent keeps the section perpendicular to the line even
                // when the up vector leans along it.
                const point B = normalized(cross(A, t));
                bool touched = false;
                for (const point& o : sectionOutline(s, A, B, q.sectionWidth, q.sectionHeight))
                    if (D->getSignedDistanceFrom(o) <= 0.05f) {
                        touched = true;
                        break;
                    }
                if (touched) {
                    hit[size_t(i)] = 1;
                    break;
                }
            }
        }
        return hit;
    }

    // One or two tree queries per sample: threads pay off only on long lines.
#pragma omp parallel for schedule(dynamic, 64) if (to - from > 4096)
    for (int i = from; i < to; ++i) {
        const point& s = S[size_t(i)];
        bool collides = q.modelTree && q.modelTree->closest_to_pt(s, q.armDistanceSquared);
        if (!collides && q.modelSurface) {
            const float d = q.modelSurface->getSignedDistanceFrom(s);
            // The sign test is needed because squaring loses it: a sample 3 deep inside, with a
            // squared arm distance of 1, would otherwise pass as clear.
            collides = d < 0.0f || d * d < q.armDistanceSquared;
        }
        // Samples within the arm radius of the line's first point are not tested against
        // obstacles. The measure is S[0], not S[from].
        if (!collides && q.obstacleCheck && dist2(S[0], s) > q.armRadiusSquared)
            for (const KDtree* tree : q.obstacleTrees)
                if (tree && tree->closest_to_pt(s, q.armRadiusSquared)) {
                    collides = true;
                    break;
                }
        hit[size_t(i)] = collides ? 1 : 0;
    }
    return hit;
}

// Turns each unbroken run of flagged samples into one stretch, with from inclusive and to
// exclusive. The lengths are measured along the line to the first and last flagged sample, so a
// stretch of one sample has equal start and end lengths.
std::vector<CollisionStretch> collisionStretches(const std::vector<point>& S, const std::vector<char>& hit,
                                                 const CurveCollisionQuery& q, const std::vector<point>& U)
{
    std::vector<CollisionStretch> out;
    const int m = int(std::min(S.size(), hit.size()));
    std::vector<float> along(size_t(m), 0.0f);
    for (int i = 1; i < m; ++i) along[size_t(i)] = along[size_t(i - 1)] + dist(S[size_t(i - 1)], S[size_t(i)]);
    const float armDistance = std::sqrt(q.armDistanceSquared), armRadius = std::sqrt(q.armRadiusSquared);
    // How far into the clearance a sample reaches, and whether the model is what
    // it comes too close to.
    const bool section = q.sectionWidth > 0.0f && q.sectionHeight > 0.0f;
    // The direction that leads a sample away from what it comes too close to:
    // from the nearest vertex of the model (or else of an obstacle) to it.
    const auto awayFrom = [&](const point& s, bool model) {
        if (model && q.modelSurface && !section) {
            // From what the sample comes nearest to: its nearest vertex, or the
            // surface point nearer than that vertex (or any point, inside).
            point onSurface;
            const float d = q.modelSurface->getSignedDistanceFromTo(s, onSurface);
            const float* v = q.modelTree ? q.modelTree->closest_to_pt(s, q.armDistanceSquared) : nullptr;
            const bool surfaceWins = d < armDistance && (d < 0.0f || !v || d < dist(s, point(v[0], v[1], v[2])));
            if (surfaceWins && !(onSurface == s)) return normalized(s - onSurface);
        }
        // Searches wider than the clearance, because a sample can be close to the middle of a face
        // whose vertices all lie farther away. For obstacles, the first tree with a vertex in
        // reach decides.
        const float reach = std::max(q.sectionReach, std::max(armDistance, armRadius)) + 1.0f;
        const float* v = model && q.modelTree ? q.modelTree->closest_to_pt(s, reach * reach) : nullptr;
        for (size_t k = 0; !v && !model && k < q.obstacleTrees.size(); ++k)
            if (q.obstacleTrees[k]) v = q.obstacleTrees[k]->closest_to_pt(s, reach * reach);
        if (!v) return point(0, 0, 0);
        const point p(v[0], v[1], v[2]);
        return p == s ? point(1, 0, 0) : normalized(s - p);
    };
    const auto sectionDepthAt = [&](int i, bool& model) {
        float depth = 0.0f;
        model = false;
        const point& s = S[size_t(i)];
        const point t = normalized(S[size_t(std::min(i + 1, m - 1))] - S[size_t(std::max(i - 1, 0))]);
        const point up = size_t(i) < U.size() ? U[size_t(i)] : point(0, 1, 0);
        const point A = normalized(cross(t, up));
        const point B = normalized(cross(A, t));
        const std::vector<point> outline = sectionOutline(s, A, B, q.sectionWidth, q.sectionHeight);
        for (size_t k = 0; k < q.distances.size(); ++k) {
            const meshDistance* D = q.distances[k];
            if (!D || D->getSignedDistanceFrom(s) > q.sectionReach) continue;
            float nearest = FLT_MAX;
            for (const point& o : outline) nearest = std::min(nearest, D->getSignedDistanceFrom(o));
            const float d = 0.05f - nearest;
            if (d < 0.0f) continue;  // the outline keeps its distance from this one
            // Slot 0 of q.distances stands for the model and later slots for obstacles, so a null
            // entry must keep its place. Once the model is in contact, obstacle depths are
            // ignored. An outline point 0.3 inside gives a depth of 0.05 + 0.3 = 0.35.
            if (k == 0) {
                depth = d;
                model = true;
            } else if (!model) {
                depth = std::max(depth, d);
            }
        }
        return depth;
    };
    const auto depthAt = [&](const point& s, bool& model) {
        float depth = 0.0f;
        model = false;
        if (q.modelTree)
            if (const float* v = q.modelTree->closest_to_pt(s, q.armDistanceSquared)) {
                depth = armDistance - dist(s, point(v[0], v[1], v[2]));
                model = true;
            }
        if (q.modelSurface) {
            const float d = q.modelSurface->getSignedDistanceFrom(s);
            if (d < armDistance) {
                // The signed distance lets the depth exceed the clearance inside the model: with
                // an arm distance of 1, a sample 0.5 inside has a depth of 1.5.
                depth = std::max(depth, armDistance - d);
                model = true;
            }
        }
        for (const KDtree* tree : q.obstacleTrees)
            if (const float* v = tree ? tree->closest_to_pt(s, q.armRadiusSquared) : nullptr) {
                const float d = armRadius - dist(s, point(v[0], v[1], v[2]));
                if (!model && d > depth) depth = d;
            }
        return depth;
    };
    for (int i = 0; i < m;) {
        if (!hit[size_t(i)]) {
            ++i;
            continue;
        }
        CollisionStretch c;
        c.from = i;
        while (i < m && hit[size_t(i)]) {
            bool model = false;
            const float d = section ? sectionDepthAt(i, model) : depthAt(S[size_t(i)], model);
            // Has to come before c.depth is raised below, or no later sample could count as
            // deeper. On equal depths the earlier sample stays.
            if (c.deepest < 0 || d > c.depth) {
                c.deepest = i;
                c.away = awayFrom(S[size_t(i)], model);
            }
            c.depth = std::max(c.depth, d);
            c.model = c.model || model;
            ++i;
        }
        c.to = i;
        c.startLength = along[size_t(c.from)];
        c.endLength = along[size_t(c.to - 1)];
        c.lineLength = m > 0 ? along[size_t(m - 1)] : 0.0f;
        out.push_back(c);
    }
    return out;
}

// Pairs up successive colour changes as half-open runs: for A A B B A the changes at 2 and 4 give
// the run (2, 4). A change without a later partner adds no run.
std::vector<std::pair<int, int>> colourRuns(const std::vector<point>& colours)
{
    std::vector<std::pair<int, int>> runs;
    int open = -1;
    for (int i = 1; i < int(colours.size()); ++i) {
        if (colours[size_t(i)] == colours[size_t(i - 1)]) continue;
        if (open < 0) {
            open = i;
        } else {
            runs.emplace_back(open, i);
            open = -1;
        }
    }
    return runs;
}

bool dropClosePoints(std::vector<point>& P, float minDist)
{
    if (P.size() < 2) return false;
    std::vector<point> kept{P.front()};
    for (size_t i = 1; i < P.size(); ++i)
        if (dist(P[i], kept.back()) > minDist) kept.push_back(P[i]);
    if (kept.size() == P.size()) return false;
    P.swap(kept);
    return true;
}

// Places the point at distance r from q on the line through x: on x's side for positive d,
// otherwise on the opposite side.
point pushOutFromVertex(const point& x, const point& q, float d, float r)
{
    const point u = normalized(x - q);
    const float s = d > 0.0f ? 1.0f : -1.0f;
    return q + u * (s * r);
}

// Only plans the merging of close neighbours; P is not changed. Midpoint k replaces the points at
// indices[2k] and indices[2k + 1], the higher index first. The first two and last two points are
// never touched, so fewer than six points give an empty plan.
ThinOutPlan planThinOut(const std::vector<point>& P, float minDist)
{
    ThinOutPlan plan;
    const int n = int(P.size());
    int i = 3;
    while (i < n - 2) {
        if (dist(P[size_t(i - 1)], P[size_t(i)]) < minDist) {
            plan.midpoints.push_back((P[size_t(i - 1)] + P[size_t(i)]) * 0.5f);
            plan.indices.push_back(i);
            plan.indices.push_back(i - 1);
            // Jumps past the merged pair so that no point is used twice and at least one point
            // stays between merges: with 10 points all close together, the pairs are 2-3 and 5-6.
            i += 3;
        } else {
            i += 1;
        }
    }
    return plan;
}

}  // namespace meshkernel
