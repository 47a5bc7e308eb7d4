// Curve helpers, second part: interpolating curves (open and closed) through
// points or markers with their tangents, piecewise curves split at corners,
// sampling of derivatives, offsets carried along a curve, and rays cast from
// curves and surface edges onto a model (see utils.h).
#include <algorithm>
#include <cmath>
#include <memory>

#include "Marker3D.h"
#include "Object3D.h"
#include "curvekit.h"
#include "nurbs/NurbsCurve.h"
#include "nurbs/NurbsSurface.h"
#include "utils.h"
#include "commandkit.h"

using curvekit::toEigen;
using curvekit::toPoint;
using meshkernel::point;
using meshkernel::nurbs::KnotVector;
using meshkernel::nurbs::NurbsCurve;

namespace {

// A polynomial B-spline being edited: degree, knots, control points.
struct Spline {
    int p = 0;
    std::vector<double> U;
    std::vector<Eigen::Vector3d> P;

    explicit Spline(const NurbsCurve& c) : p(c.degree()), U(c.knots().values()), P(c.controlPoints()) {}

    int multiplicity(double u) const { return int(std::count(U.begin(), U.end(), u)); }

    // One knot insertion (Boehm): the shape stays, one control point more.
    void insert(double u)
    {
        const int k = int(std::upper_bound(U.begin(), U.end(), u) - U.begin()) - 1;
        std::vector<Eigen::Vector3d> Q(P.size() + 1);
        for (int i = 0; i < int(Q.size()); ++i) {
            if (i <= k - p) {
                Q[size_t(i)] = P[size_t(i)];
            } else if (i <= k) {
                const double a = (u - U[size_t(i)]) / (U[size_t(i + p)] - U[size_t(i)]);
                Q[size_t(i)] = a * P[size_t(i)] + (1.0 - a) * P[size_t(i - 1)];
            } else {
                Q[size_t(i)] = P[size_t(i - 1)];
            }
        }
        U.insert(U.begin() + k + 1, u);
        P.swap(Q);
    }
    void raiseTo(double u, int m)
    {
        for (int s = multiplicity(u); s < m; ++s) insert(u);
    }

    // The piece over [a, b] (inside the domain), its knots mapped onto [0, 1].
    void trim(double a, double b)
    {
        if (a > U[size_t(p)]) {
            raiseTo(a, p + 1);
            const size_t s = size_t(std::find(U.begin(), U.end(), a) - U.begin());
            U.erase(U.begin(), U.begin() + long(s));
            P.erase(P.begin(), P.begin() + long(s));
        }
        if (b < U[U.size() - size_t(p) - 1]) {
            raiseTo(b, p + 1);
            const size_t s = size_t(std::find(U.begin(), U.end(), b) - U.begin());
            U.resize(s + size_t(p) + 1);
            P.resize(s);
        }
        for (double& u : U) u = std::clamp((u - a) / (b - a), 0.0, 1.0);
    }

    // Bezier segments (p + 1 control points each) with their parameter spans.
    void bezierSegments(std::vector<std::vector<Eigen::Vector3d>>& segments, std::vector<double>& breaks)
    {
        std::vector<double> inner;
        for (size_t i = size_t(p) + 1; i + size_t(p) + 1 < U.size(); ++i)
            if (inner.empty() || inner.back() != U[i]) inner.push_back(U[i]);
        for (double u : inner) raiseTo(u, p);
        breaks.clear();
        breaks.push_back(U[size_t(p)]);
        breaks.insert(breaks.end(), inner.begin(), inner.end());
        breaks.push_back(U[U.size() - size_t(p) - 1]);
        segments.clear();
        for (size_t j = 0; j + 1 < breaks.size(); ++j)
            segments.emplace_back(P.begin() + long(j) * p, P.begin() + long(j) * p + p + 1);
    }
};

// A Bezier segment raised by one degree; the shape stays.
std::vector<Eigen::Vector3d> elevated(const std::vector<Eigen::Vector3d>& b)
{
    const int p = int(b.size()) - 1;
    std::vector<Eigen::Vector3d> q(b.size() + 1);
    q.front() = b.front();
    q.back() = b.back();
    for (int i = 1; i <= p; ++i) {
        const double a = double(i) / double(p + 1);
        q[size_t(i)] = a * b[size_t(i - 1)] + (1.0 - a) * b[size_t(i)];
    }
    return q;
}

using cmdkit::directionOr;

std::vector<point> markerPoints(const std::vector<Marker3D*>& markers)
{
    std::vector<point> pts;
    pts.reserve(markers.size());
    for (const Marker3D* m : markers)
        if (m) pts.push_back(m->getMarkerPoint());
    return pts;
}

// The interpolating curve with the parameter of every point on it.
NurbsCurve* interpolating(const std::vector<point>& pts, int degree, bool closed, std::vector<double>* params)
{
    auto* curve = new NurbsCurve;
    const int n = int(pts.size());
    if (n == 0) return curve;
    const int d = std::max(1, std::min(degree, n - 1));
    if (closed && n > 2) {
        NurbsCurve loop;
        double t0 = 0.0, t1 = 1.0;
        std::vector<double> at;
        if (!curvekit::closedInterpolation(pts, d, loop, t0, t1, &at)) return curve;
        Spline s(loop);
        s.trim(t0, t1);
        curve->set(s.p, KnotVector(s.U), s.P);
        if (params) {
            params->clear();
            for (double t : at) params->push_back((t - t0) / (t1 - t0));
        }
        return curve;
    }
    std::vector<Eigen::Vector3d> e;
    for (const point& p : pts) e.push_back(toEigen(p));
    meshkernel::nurbs::interpolate(e, d, meshkernel::nurbs::Parametrization::ChordLength, *curve, params);
    return curve;
}

// The interpolating curve and the unit tangent at each point: below degree 2
// the sum of the differences to the previous and the next point (wrapping
// when closed, one-sided at open ends), otherwise the curve's derivative at
// the point's parameter; a zero tangent becomes (0, 0, 1).
NurbsCurve* curveWithTangents(const std::vector<point>& pts, int degree, bool closed, std::vector<point>& tangents)
{
    std::vector<double> params;
    NurbsCurve* curve = interpolating(pts, degree, closed, &params);
    const int n = int(pts.size());
    tangents.assign(size_t(n), point(0, 0, 1));
    for (int i = 0; i < n; ++i) {
        point t(0, 0, 0);
        if (degree < 2 || !curve->isValid() || i >= int(params.size())) {
            const bool hasPrev = closed || i > 0, hasNext = closed || i + 1 < n;
            if (hasPrev) t += pts[size_t(i)] - pts[size_t((i + n - 1) % n)];
            if (hasNext) t += pts[size_t((i + 1) % n)] - pts[size_t(i)];
        } else {
            t = toPoint(curve->firstDerivative(params[size_t(i)]));
        }
        tangents[size_t(i)] = directionOr(t, point(0, 0, 1));
    }
    return curve;
}

// The pieces of a polyline split at its corners, as (first index, point count)
// with indices taken modulo n.
std::vector<std::pair<int, int>> cornerPieces(int n, const std::vector<bool>& corners, bool closed)
{
    std::vector<int> cs;
    for (int i = 0; i < n && i < int(corners.size()); ++i)
        if (corners[size_t(i)]) cs.push_back(i);
    std::vector<std::pair<int, int>> pieces;
    if (n == 0) return pieces;
    if (closed) {
        if (cs.empty()) cs.push_back(0);
        if (cs.size() == 1) {
            pieces.push_back({cs[0], n});
        } else {
            for (size_t j = 0; j < cs.size(); ++j) {
                const int a = cs[j], b = cs[(j + 1) % cs.size()];
                pieces.push_back({a, b - a + 1 + (b < a ? n : 0)});
            }
        }
    } else {
        if (cs.empty() || cs.front() != 0) cs.insert(cs.begin(), 0);
        if (cs.back() != n - 1) cs.push_back(n - 1);
        for (size_t j = 0; j + 1 < cs.size(); ++j) pieces.push_back({cs[j], cs[j + 1] - cs[j] + 1});
    }
    return pieces;
}

// The piecewise curve: every piece interpolated on its own, raised to the
// highest degree among them and joined in Bezier form, piece j of k taking
// the parameters [j / k, (j + 1) / k]. params: the parameter of every input
// point (a closed polyline's first point at 0).
NurbsCurve* piecewise(const std::vector<point>& pts, const std::vector<bool>& corners, int degree, bool closed,
                      std::vector<double>* params)
{
    const int n = int(pts.size());
    const auto pieces = cornerPieces(n, corners, closed);
    if (params) params->assign(size_t(n), 0.0);
    if (pieces.empty()) return new NurbsCurve;
    const bool loop = closed && pieces.size() == 1;

    struct Piece {
        std::vector<std::vector<Eigen::Vector3d>> segments;
        std::vector<double> breaks;
    };
    std::vector<Piece> parts;
    int top = 1;
    const double k = double(pieces.size());
    for (size_t j = 0; j < pieces.size(); ++j) {
        const auto [first, h] = pieces[j];
        std::vector<point> piece;
        for (int i = 0; i < h; ++i) piece.push_back(pts[size_t((first + i) % n)]);
        std::vector<double> at;
        std::unique_ptr<NurbsCurve> c(interpolating(piece, degree, loop, &at));
        if (!c->isValid()) return new NurbsCurve;
        if (params)
            for (int i = 0; i < h && i < int(at.size()); ++i) {
                // A corner shared by two pieces takes the start of the second (the
                // first corner of a closed polyline 0).
                const int idx = (first + i) % n;
                if (i == h - 1 && !loop && (j + 1 < pieces.size() || closed)) continue;
                (*params)[size_t(idx)] = (double(j) + at[size_t(i)]) / k;
            }
        Spline s(*c);
        Piece part;
        s.bezierSegments(part.segments, part.breaks);
        top = std::max(top, s.p);
        parts.push_back(std::move(part));
    }

    std::vector<double> U(size_t(top) + 1, 0.0);
    std::vector<Eigen::Vector3d> P;
    for (size_t j = 0; j < parts.size(); ++j) {
        Piece& part = parts[j];
        for (size_t g = 0; g < part.segments.size(); ++g) {
            std::vector<Eigen::Vector3d> b = part.segments[g];
            while (int(b.size()) - 1 < top) b = elevated(b);
            P.insert(P.end(), P.empty() ? b.begin() : b.begin() + 1, b.end());
            const bool last = j + 1 == parts.size() && g + 1 == part.segments.size();
            if (!last) U.insert(U.end(), size_t(top), (double(j) + part.breaks[g + 1]) / k);
        }
    }
    U.insert(U.end(), size_t(top) + 1, 1.0);
    auto* curve = new NurbsCurve;
    curve->set(top, KnotVector(U), P);
    return curve;
}

// Unit tangent of the curve at t from the derivatives `h` before and after
// (wrapping around a closed curve, clamped at the ends of an open one).
point tangentAcross(const NurbsCurve& c, double t, double h, bool closed)
{
    auto wrap = [&](double u) {
        if (!closed) return std::clamp(u, 0.0, 1.0);
        return u < 0.0 ? u + 1.0 : (u > 1.0 ? u - 1.0 : u);
    };
    const point before = directionOr(toPoint(c.firstDerivative(wrap(t - h))), point(0, 0, 0));
    const point after = directionOr(toPoint(c.firstDerivative(wrap(t + h))), point(0, 0, 0));
    return directionOr(before + after, point(0, 0, 1));
}

// The parameters of sampleCurve: 0, then count - 1 steps of 1 / (count - 1)
// accumulated in single precision.
template <typename F>
void forEachSampleParameter(int count, F&& f)
{
    f(0.0);
    if (count < 2) return;
    const float step = 1.0f / float(count - 1);
    float t = 0.0f;
    for (int k = 1; k < count; ++k) {
        t += step;
        f(double(t));
    }
}

// q rotated toward r by the fraction s of the angle between them (both unit).
point slerp(const point& q, const point& r, float s)
{
    const float c = std::clamp(dot(q, r), -1.0f, 1.0f);
    const float angle = std::acos(c);
    if (angle < 1e-6f) return q;
    const float sn = std::sin(angle);
    if (sn < 1e-6f) {
        // Opposite directions: turn about any axis perpendicular to q.
        point axis = cross(q, std::abs(q[0]) < 0.9f ? point(1, 0, 0) : point(0, 1, 0));
        axis = directionOr(axis, point(0, 0, 1));
        const point w = cross(axis, q);
        return q * std::cos(s * angle) + w * std::sin(s * angle);
    }
    return q * (std::sin((1.0f - s) * angle) / sn) + r * (std::sin(s * angle) / sn);
}

// An offset as a direction and a length, interpolated between two keys.
point blendOffset(const point& a, const point& b, float s)
{
    const float la = len(a), lb = len(b);
    const float l = la + s * (lb - la);
    if (la <= 0.0f || lb <= 0.0f) return a + s * (b - a);
    return slerp(a / la, b / lb, s) * l;
}

}  // namespace

NurbsCurve* makeInterpolatingCurve(const std::vector<point>& points, int degree, bool closed)
{
    return interpolating(points, degree, closed, nullptr);
}

NurbsCurve* makeCurveThroughMarkers(const std::vector<Marker3D*>& markers, int degree, bool closed,
                                    std::vector<point>& tangents)
{
    return curveWithTangents(markerPoints(markers), degree, closed, tangents);
}

std::vector<point> tangentsAtMarkers(const std::vector<Marker3D*>& markers, int degree, bool closed)
{
    std::vector<point> tangents;
    delete makeCurveThroughMarkers(markers, degree, closed, tangents);
    return tangents;
}

std::vector<point> tangentsAtPoints(const std::vector<point>& points, int degree, bool closed)
{
    std::vector<point> tangents;
    delete curveWithTangents(points, degree, closed, tangents);
    return tangents;
}

NurbsCurve* makePiecewiseCurveWithCorners(const std::vector<point>& points, const std::vector<bool>& corners,
                                          int degree, bool closed)
{
    return piecewise(points, corners, degree, closed, nullptr);
}

std::vector<point> tangentsAtMarkersWithCorners(const std::vector<Marker3D*>& markers,
                                                const std::vector<bool>& corners, int degree, bool closed)
{
    const std::vector<point> pts = markerPoints(markers);
    std::vector<double> params;
    std::unique_ptr<NurbsCurve> curve(piecewise(pts, corners, degree, closed, &params));
    std::vector<point> tangents(pts.size(), point(0, 0, 1));
    if (!curve->isValid()) return tangents;
    for (size_t i = 0; i < pts.size(); ++i) tangents[i] = tangentAcross(*curve, params[i], 0.001, closed);
    return tangents;
}

std::vector<point> sampleCurveTangents(const NurbsCurve* curve, int count)
{
    std::vector<point> out;
    if (!curve || !curve->isValid()) return out;
    forEachSampleParameter(count, [&](double t) { out.push_back(directionOr(toPoint(curve->firstDerivative(t)), point(1, 0, 0))); });
    return out;
}

void sampleCurveWithDerivatives(const NurbsCurve* curve, int count, std::vector<point>& points,
                                std::vector<point>& derivatives)
{
    points.clear();
    derivatives.clear();
    if (!curve || !curve->isValid()) return;
    forEachSampleParameter(count, [&](double t) {
        const auto d = curve->derivatives(t, 1);
        points.push_back(toPoint(d[0]));
        derivatives.push_back(toPoint(d[1]));
    });
}

void interpolateOffsetsAlongCurve(const std::vector<point>& curve, const std::vector<Marker3D*>& keys,
                                  std::vector<point>& first, std::vector<point>& second)
{
    const size_t n = curve.size();
    if (n == 0 || first.size() != n || second.size() != n) return;
    // Keys snapped to their nearest curve points (within 2 mm), in curve order.
    std::vector<size_t> at;
    for (const Marker3D* key : keys) {
        if (!key) continue;
        const point k = key->getMarkerPoint();
        size_t best = n;
        float bestD2 = 2.0f * 2.0f;
        for (size_t i = 0; i < n; ++i) {
            const float d2 = dist2(curve[i], k);
            if (d2 <= bestD2) {
                bestD2 = d2;
                best = i;
            }
        }
        if (best < n) at.push_back(best);
    }
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    if (at.empty()) return;

    // Arc length along the curve.
    std::vector<float> s(n, 0.0f);
    for (size_t i = 1; i < n; ++i) s[i] = s[i - 1] + dist(curve[i], curve[i - 1]);
    std::vector<point> offA(at.size()), offB(at.size());
    for (size_t j = 0; j < at.size(); ++j) {
        offA[j] = first[at[j]] - curve[at[j]];
        offB[j] = second[at[j]] - curve[at[j]];
    }
    // Before the first key and after the last one, their offsets hold.
    for (size_t i = 0; i < n; ++i) {
        const size_t j = size_t(std::upper_bound(at.begin(), at.end(), i) - at.begin());
        point a, b;
        if (j == 0) {
            a = offA.front();
            b = offB.front();
        } else if (j == at.size()) {
            a = offA.back();
            b = offB.back();
        } else {
            const float span = s[at[j]] - s[at[j - 1]];
            const float f = span > 0.0f ? (s[i] - s[at[j - 1]]) / span : 0.0f;
            a = blendOffset(offA[j - 1], offA[j], f);
            b = blendOffset(offB[j - 1], offB[j], f);
        }
        first[i] = curve[i] + a;
        second[i] = curve[i] + b;
    }
}

std::vector<point> projectBetweenCurves(const NurbsCurve* from, const NurbsCurve* toward, int count,
                                        const Object3D* model)
{
    std::vector<point> hits;
    if (!from || !toward || !model || count < 0) return hits;
    for (int k = 0; k <= count; ++k) {
        const double t = count == 0 ? 0.0 : double(k) / double(count);
        const point o = toPoint(from->point(t));
        const point d = toPoint(toward->point(t)) - o;
        if (len2(d) <= 0.0f) continue;
        point hit;
        if (model->IntersectWithRay(o.data(), d.data(), hit.data())) hits.push_back(hit);
    }
    return hits;
}

std::vector<point> projectAlongSurfaceEdge(const meshkernel::nurbs::NurbsSurface* surface, int count,
                                           const Object3D* model)
{
    std::vector<point> hits;
    if (!surface || !surface->isValid() || !model || count < 0) return hits;
    const double u0 = surface->firstParamU(), u1 = surface->lastParamU();
    const double v0 = surface->firstParamV(), v1 = surface->lastParamV();
    const double h = 1e-6 * (u1 - u0);
    for (int k = 0; k <= count; ++k) {
        const double v = count == 0 ? v0 : v0 + (v1 - v0) * double(k) / double(count);
        const Eigen::Vector3d e = surface->eval(u0, v);
        // The u derivative at the edge, by a forward difference.
        const point o = toPoint(e), d = toPoint((surface->eval(u0 + h, v) - e) / h);
        if (len2(d) <= 0.0f) continue;
        point hit;
        if (model->IntersectWithRay(o.data(), d.data(), hit.data())) hits.push_back(hit);
    }
    return hits;
}
