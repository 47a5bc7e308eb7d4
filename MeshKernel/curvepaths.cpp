#include "curvepaths.h"

#include <Eigen/Geometry>

#include <algorithm>
#include <cstddef>
#include <climits>
#include <cmath>
#include <new>

namespace meshkernel {

using std::size_t;

namespace {

constexpr float kFloatEps = 1.1920929e-7f;
// Upper bound on the samples of one span and on the frames of cleaned_ui_;
// only degenerate input (a step far below the span's size) comes near it.
constexpr int kMaxSamples = 1 << 20;

Eigen::Vector3d toD(const point& p)
{
    return Eigen::Vector3d(p[0], p[1], p[2]);
}

point toF(const Eigen::Vector3d& p)
{
    return point(float(p.x()), float(p.y()), float(p.z()));
}

// Unit vector in double precision; (1, 0, 0) for a zero vector.
Eigen::Vector3d unitD(const Eigen::Vector3d& v)
{
    const double n = v.norm();
    if (n == 0.0) return Eigen::Vector3d(1, 0, 0);
    return v / n;
}

float clampUnit(float c)
{
    return std::max(-1.0f, std::min(1.0f, c));
}

// Parameter t in [0, 1] mapped onto the curve's domain.
double domainParam(const nurbs::NurbsCurve& curve, float t)
{
    const double a = curve.firstParam(), b = curve.lastParam();
    return a + double(t) * (b - a);
}

// v turned by angle about the unit axis k (right-handed), in double precision.
point rotateAbout(const point& v, const point& k, double angle)
{
    const Eigen::Vector3d kd = toD(k), vd = toD(v);
    const double c = std::cos(angle), s = std::sin(angle);
    return toF(vd * c + kd.cross(vd) * s + kd * (kd.dot(vd) * (1.0 - c)));
}

// Index of the entry nearest to u; the first of equally near entries wins and
// entries that are not numbers never win over the first one.
size_t nearestEntry(const std::vector<float>& values, float u)
{
    size_t best = 0;
    float bestDist = std::fabs(values[0] - u);
    for (size_t i = 1; i < values.size(); ++i) {
        const float d = std::fabs(values[i] - u);
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

// The normal g0 carried towards g1 by the fraction f of the shortest-arc rotation
// between them, then made perpendicular to the tangent.
point blendNormal(const point& n0, const point& n1, float f, const point& tangent)
{
    const Eigen::Vector3d g0 = unitD(toD(n0)), g1 = unitD(toD(n1));
    const Eigen::Quaterniond q = Eigen::Quaterniond::FromTwoVectors(g0, g1);
    const Eigen::Quaterniond qf = Eigen::Quaterniond::Identity().slerp(double(f), q);
    const Eigen::Vector3d r = qf * g0;
    const Eigen::Vector3d t = toD(tangent);
    return toF(unitD(r - r.dot(t) * t));
}

// Sample count of a span of the given length at the given step: max(3, ceil(length / step)).
int spanSampleCount(float length, float step)
{
    const float ratio = std::ceil(length / step);
    if (!std::isfinite(ratio) || ratio <= 3.0f) return 3;
    return ratio >= float(kMaxSamples) ? kMaxSamples : int(ratio);
}

// `count` values of `at` over parameters evenly spaced from 0 to 1 (just 0 for a
// count of one, none for a count below one).
template <class T, class At>
std::vector<T> sampleEvenly(int count, At at)
{
    std::vector<T> out;
    if (count <= 0) return out;
    out.reserve(size_t(count));
    const float inc = count > 1 ? 1.0f / float(count - 1) : 0.0f;
    float u = 0.0f;
    for (int k = 0; k < count; ++k, u += inc) out.push_back(at(u));
    return out;
}

// Removes entry i from both lists.
void eraseBoth(std::vector<point>& p, std::vector<point>& n, size_t i)
{
    p.erase(p.begin() + std::ptrdiff_t(i));
    n.erase(n.begin() + std::ptrdiff_t(i));
}

}  // namespace

// ---------------------------------------------------------------------------
// Free functions on one curve

float curveLength(const nurbs::NurbsCurve& curve)
{
    double sum = 0.0;
    float u = 0.0f;
    point prev = toF(curve.point(domainParam(curve, u)));
    for (int i = 0; i < 101; ++i) {
        u += 0.01f;
        const point q = toF(curve.point(domainParam(curve, u)));
        sum += double(dist(prev, q));
        prev = q;
    }
    return float(sum);
}

std::vector<point> curvePoints(const nurbs::NurbsCurve& curve, int count)
{
    return sampleEvenly<point>(count, [&curve](float u) { return toF(curve.point(domainParam(curve, u))); });
}

std::vector<point> curveTangents(const nurbs::NurbsCurve& curve, int count)
{
    return sampleEvenly<point>(count, [&curve](float u) { return curveTangentAt(curve, u); });
}

std::vector<double> curveCurvatureRadii(const nurbs::NurbsCurve& curve, int count)
{
    return sampleEvenly<double>(count, [&curve](float u) { return curve.curvatureRadius(domainParam(curve, u)); });
}

point curvePointAt(const nurbs::NurbsCurve& curve, float t)
{
    return toF(curve.point(domainParam(curve, t)));
}

point curveTangentAt(const nurbs::NurbsCurve& curve, float t)
{
    return normalized(toF(curve.firstDerivative(domainParam(curve, t))));
}

int curveSegmentCount(const nurbs::NurbsCurve& curve, float step)
{
    const float length = curveLength(curve);
    if (std::isnan(length)) return 0;
    const float ratio = std::ceil(length / step);
    if (!std::isfinite(ratio)) return 0;
    if (ratio <= 3.0f) return 3;
    return ratio >= float(INT_MAX) ? INT_MAX : int(ratio);
}

bool curveRadiusAtLeast(const nurbs::NurbsCurve& curve, bool firstHalf, bool secondHalf, float minRadius)
{
    float u = 0.0f;
    int count = 101;
    if (firstHalf && !secondHalf) {
        count = 51;
    } else if (secondHalf && !firstHalf) {
        u = 0.5f;
        count = 51;
    } else if (!firstHalf && !secondHalf) {
        u = 0.5f;
        count = 1;
    }
    for (int i = 0; i < count; ++i, u += 0.01f)
        if (curve.curvatureRadius(domainParam(curve, u)) < double(minRadius)) return false;
    return true;
}

void pushPathPoint(animationPath& path, bool flag, const point& p, const point& normal)
{
    path.linePoints.push_back(p);
    path.lineNormals.push_back(normalized(normal));
    path.lineFlags.push_back(flag);
}

// ---------------------------------------------------------------------------
// animationPath

animationPath::animationPath(std::vector<point> points, std::vector<point> normals, int degree, float maxStep,
                             bool filleted, float filletRadius, float /*spare*/, float minCurvatureRadius,
                             bool skipCurvatureCheck, bool clean)
{
    if (points.size() != normals.size()) return;
    cleaned = clean;
    try {
        build(points, normals, degree, maxStep, filleted, filletRadius, minCurvatureRadius, skipCurvatureCheck,
              clean);
    } catch (const std::bad_alloc&) {
        clearAll();
    }
}

animationPath::~animationPath() = default;

void animationPath::clearAll()
{
    linePoints.clear();
    lineFlags.clear();
    lineNormals.clear();
    spanStarts.clear();
    pathPoints.clear();
    pathTangents.clear();
    pathParams.clear();
    pathSpanParams.clear();
    pathLengths.clear();
    pathCurve.reset();
    spanEnds_.clear();
}

void animationPath::build(std::vector<point>& points, std::vector<point>& normals, int degree, float maxStep,
                          bool filleted, float filletRadius, float minCurvatureRadius, bool skipCurvatureCheck,
                          bool clean)
{
    if (clean) {
        const std::vector<point> keepP = points, keepN = normals;
        // A third point that doubles back over the first segment, close to its line.
        if (points.size() >= 3) {
            const point d = normalized(points[1] - points[0]);
            const float a = dot(points[2] - points[0], d);
            if (dist(points[0] + d * a, points[2]) <= 0.3f && a < dist(points[1], points[0]))
                eraseBoth(points, normals, 2);
        }
        // The same at the other end.
        if (points.size() >= 3) {
            const size_t n = points.size();
            const point d = normalized(points[n - 2] - points[n - 1]);
            const float a = dot(points[n - 3] - points[n - 1], d);
            if (dist(points[n - 1] + d * a, points[n - 3]) <= 0.3f && a < dist(points[n - 2], points[n - 1]))
                eraseBoth(points, normals, n - 3);
        }
        // A point that falls back onto the previous segment changes places with
        // the point before it.
        for (size_t j = 2; j < points.size(); ++j) {
            const point d = normalized(points[j - 1] - points[j - 2]);
            const float a = dot(points[j] - points[j - 2], d);
            if (a < dist(points[j - 1], points[j - 2]) && dist(points[j - 2] + d * a, points[j]) <= 0.1f) {
                std::swap(points[j - 1], points[j]);
                std::swap(normals[j - 1], normals[j]);
            }
        }
        // Thinning.
        std::vector<point> thinP, thinN;
        for (size_t i = 0; i < points.size(); ++i)
            if (thinP.empty() || dist(points[i], thinP.back()) > 0.1f) {
                thinP.push_back(points[i]);
                thinN.push_back(normals[i]);
            }
        if (thinP.size() >= 5) {
            points = std::move(thinP);
            normals = std::move(thinN);
            cleaned = true;
        } else {
            points = keepP;
            normals = keepN;
            cleaned = false;
        }
    }

    if (!filleted) {
        // Curve form: a cubic leaving along the first segment and arriving along the last.
        const size_t n = points.size();
        if (n < 2) return;
        const point p0 = points[0], pe = points[n - 1];
        const point d0 = normalized(points[1] - p0);
        const point d1 = normalized(points[n - 2] - pe);
        const point c = pe - p0;
        const point P1 = p0 + d0 * (0.75f * dot(c, d0));
        const point P2 = pe + d1 * (0.75f * -dot(c, d1));
        auto curve = std::make_unique<nurbs::NurbsCurve>(nurbs::NurbsCurve::bezier(toD(p0), toD(P1), toD(P2), toD(pe)));
        if (!curve->isValid()) return;
        pathCurve = std::move(curve);
        lineNormals = {normals.front(), normals.back()};
        return;
    }

    prepare_linesfilled(filletRadius, points, normals);
    if (linePoints.size() < 2) {
        clearAll();
        return;
    }

    // Span boundaries: the flagged entries, framed by the first and the last one.
    std::vector<int> bounds;
    for (size_t i = 0; i < linePoints.size(); ++i)
        if (lineFlags[i]) bounds.push_back(int(i));
    if (bounds.empty() || bounds.front() != 0) bounds.insert(bounds.begin(), 0);
    if (bounds.back() != int(linePoints.size()) - 1) bounds.push_back(int(linePoints.size()) - 1);

    struct Span {
        int first, last;
        nurbs::NurbsCurve curve;
        float step;
    };
    std::vector<Span> spans;
    const int wantedDegree = std::max(degree, 1);
    for (size_t s = 0; s + 1 < bounds.size(); ++s) {
        Span span{bounds[s], bounds[s + 1], {}, 0.0f};
        std::vector<Eigen::Vector3d> pts;
        float shortest = 0.0f;
        for (int i = span.first; i <= span.last; ++i) {
            pts.push_back(toD(linePoints[size_t(i)]));
            if (i > span.first) {
                // Coinciding points are interpolated once; they do not set the step.
                const float d = dist(linePoints[size_t(i)], linePoints[size_t(i - 1)]);
                if (d > 0.0f && (shortest == 0.0f || d < shortest)) shortest = d;
            }
        }
        const int spanDegree = std::min(wantedDegree, int(pts.size()) - 1);
        nurbs::interpolate(pts, spanDegree, nurbs::Parametrization::ChordLength, span.curve);
        span.step = std::min(0.25f * shortest, maxStep);
        spans.push_back(std::move(span));
    }

    if (!skipCurvatureCheck) {
        for (const Span& span : spans) {
            float u = 0.0f;
            for (int k = 0; k < 101; ++k, u += 0.01f) {
                if (span.curve.curvatureRadius(domainParam(span.curve, u)) < double(minCurvatureRadius)) {
                    clearAll();
                    return;
                }
            }
        }
    }

    // Spans that cannot be sampled: a failed curve, a length that is not a number,
    // or no length at all (every point of the span at one place).
    std::vector<size_t> sampled;
    std::vector<float> lengths(spans.size(), 0.0f);
    for (size_t s = 0; s < spans.size(); ++s) {
        if (!spans[s].curve.isValid()) continue;
        lengths[s] = curveLength(spans[s].curve);
        if (lengths[s] > 0.0f) sampled.push_back(s);
    }

    for (size_t k = 0; k < sampled.size(); ++k) {
        const Span& span = spans[sampled[k]];
        spanStarts.push_back(int32_t(pathPoints.size()));
        spanEnds_.emplace_back(span.first, span.last);
        const int N = spanSampleCount(lengths[sampled[k]], span.step);
        const std::vector<point> pts = curvePoints(span.curve, N);
        const std::vector<point> tans = curveTangents(span.curve, N);
        // Consecutive spans share their boundary sample; it is kept once.
        const int keep = (k + 1 < sampled.size()) ? N - 1 : N;
        for (int i = 0; i < keep; ++i) {
            pathPoints.push_back(pts[size_t(i)]);
            pathTangents.push_back(tans[size_t(i)]);
            pathSpanParams.push_back(float(i) / float(N - 1));
        }
    }
    if (pathPoints.empty()) {
        clearAll();
        return;
    }
    spanStarts.push_back(int32_t(pathPoints.size()) - 1);

    pathLengths.assign(pathPoints.size(), 0.0f);
    for (size_t i = 1; i < pathPoints.size(); ++i)
        pathLengths[i] = pathLengths[i - 1] + dist(pathPoints[i], pathPoints[i - 1]);
    const float total = pathLengths.back();
    pathParams.assign(pathPoints.size(), 0.0f);
    // A path without length keeps every parameter at 0, so nearest-parameter
    // searches settle on the first sample.
    if (total > 0.0f)
        for (size_t i = 1; i < pathPoints.size(); ++i) pathParams[i] = pathLengths[i] / total;
}

void animationPath::prepare_linesfilled(float filletRadius, const std::vector<point>& points,
                                        const std::vector<point>& normals)
{
    linePoints.clear();
    lineFlags.clear();
    lineNormals.clear();
    const size_t n = points.size();
    if (n == 0) return;
    auto normalAt = [&](size_t i) { return i < normals.size() ? normals[i] : point(); };

    pushPathPoint(*this, true, points[0], normalAt(0));
    for (size_t i = 1; i + 1 < n; ++i) {
        const point& p = points[i];
        const point a = normalized(points[i - 1] - p);
        const point b = normalized(points[i + 1] - p);
        const float limit = std::min(dist(points[i - 1], p), dist(points[i + 1], p)) / 2.1f;
        const point D = normalized(a + b);
        const float alpha = std::acos(clampUnit(dot(a, D)));  // half the angle between the legs
        float t;
        if (len2(a + b) < kFloatEps)
            t = 1e-4f;
        else
            t = std::fabs(filletRadius * std::cos(alpha) / std::sin(alpha));
        if (!(t <= limit)) t = limit;
        // Distance from the corner to the arc midpoint along the bisector; a leg
        // of no length or legs running straight through may leave it undefined,
        // and the midpoint then stays at the corner.
        float mid = t * (1.0f - std::sin(alpha)) / std::cos(alpha);
        if (!std::isfinite(mid)) mid = 0.0f;
        const point m = normalAt(i);
        pushPathPoint(*this, true, p + a * t, m);
        pushPathPoint(*this, false, p + D * mid, m);
        pushPathPoint(*this, true, p + b * t, m);
    }
    if (n >= 2) pushPathPoint(*this, true, points[n - 1], normalAt(n - 1));
}

float animationPath::getLenght() const
{
    if (pathCurve) return curveLength(*pathCurve);
    return pathLengths.empty() ? 0.0f : pathLengths.back();
}

std::vector<point> animationPath::getTessellation() const
{
    if (pathCurve) return curvePoints(*pathCurve, 50);
    return pathPoints;
}

void animationPath::cleaned_ui_(float step, std::vector<point>& P, std::vector<point>& T,
                                std::vector<point>& N) const
{
    P.clear();
    T.clear();
    N.clear();
    if (!pathCurve && pathPoints.empty()) return;
    try {
        const float gap = cleaned ? 2.0f * step : 0.0f;
        const float ratio = std::trunc(getLenght() / step);
        int K = 10;
        if (std::isfinite(ratio) && ratio > 10.0f) K = ratio >= float(kMaxSamples) ? kMaxSamples : int(ratio);

        for (int i = 0; i <= K; ++i) {
            const float u = float(i) / float(K);
            point q, tau;
            if (pathCurve) {
                q = curvePointAt(*pathCurve, u);
                tau = curveTangentAt(*pathCurve, u);
            } else {
                const size_t idx = nearestEntry(pathParams, u);
                q = pathPoints[idx];
                tau = pathTangents[idx];
            }
            if (P.empty() || dist(q, P.back()) > gap) {
                P.push_back(q);
                T.push_back(tau);
            }
        }
        if (P.size() >= 2) T[0] = normalized(P[1] - P[0]);
        for (size_t i = 1; i < T.size(); ++i)
            if (dot(T[i], T[i - 1]) < 0.0f) T[i] = -T[i];

        // Parallel transport of the first stored normal.
        N.resize(P.size());
        N[0] = normalized(lineNormals.empty() ? point() : lineNormals.front());
        for (size_t j = 1; j < N.size(); ++j) {
            const point w = cross(T[j - 1], T[j]);
            if (len(w) > kFloatEps) {
                const float theta = std::acos(clampUnit(dot(normalized(T[j - 1]), normalized(T[j]))));
                N[j] = normalized(rotateAbout(N[j - 1], normalized(w), theta));
            } else {
                N[j] = N[j - 1];
            }
        }

        // Spread the twist towards the last stored normal over the samples.
        if (N.size() >= 2) {
            const point e = lineNormals.empty() ? point() : lineNormals.back();
            const point tau = T.back();
            const point ep = normalized(e - tau * dot(e, tau));
            const point& last = N.back();
            const float phi = std::acos(clampUnit(dot(ep, last) / (len(ep) * len(last))));
            float delta = phi / float(N.size());
            if (dot(cross(ep, last), tau) > 0.0f) delta = -delta;
            for (size_t k = 1; k < N.size(); ++k) {
                if (len2(T[k]) == 0.0f) continue;
                N[k] = normalized(rotateAbout(N[k], normalized(T[k]), double(float(k) * delta)));
            }
        }
    } catch (const std::bad_alloc&) {
        P.clear();
        T.clear();
        N.clear();
    }
}

void animationPath::eval(float t, point& position, point& tangent, point& normal, bool byLength) const
{
    if (pathCurve) {
        position = curvePointAt(*pathCurve, t);
        tangent = curveTangentAt(*pathCurve, t);
        if (lineNormals.size() < 2) {
            normal = blendNormal(point(), point(), 0.0f, tangent);
        } else if (t == 1.0f) {
            normal = lineNormals[1];
        } else {
            normal = blendNormal(lineNormals[0], lineNormals[1], t, tangent);
        }
        return;
    }
    if (pathPoints.empty()) return;
    const size_t idx = nearestEntry(byLength ? pathLengths : pathParams, t);
    position = pathPoints[idx];
    tangent = pathTangents[idx];
    if (idx + 1 == pathPoints.size() || spanEnds_.empty()) {
        normal = blendNormal(lineNormals.back(), lineNormals.back(), 0.0f, tangent);
        return;
    }
    size_t span = 0;
    while (span + 1 < spanEnds_.size() && size_t(spanStarts[span + 1]) <= idx) ++span;
    normal = blendNormal(lineNormals[size_t(spanEnds_[span].first)], lineNormals[size_t(spanEnds_[span].second)],
                         pathSpanParams[idx], tangent);
}

}  // namespace meshkernel
