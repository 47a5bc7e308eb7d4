// Curve helpers: cubic curves through point lists and their resampling at a
// spacing (see utils.h).
#include <algorithm>
#include <cmath>
#include <memory>

#include "MeshTransforms.h"
#include "Polylines.h"
#include "curvekit.h"
#include "nurbs/NurbsCurve.h"
#include "utils.h"

using meshkernel::point;
using meshkernel::nurbs::NurbsCurve;

using curvekit::toEigen;
using curvekit::toPoint;

namespace {

// A curve read over the parameter window [t0, t1] as if it ran from 0 to 1
// (the closed interpolation keeps only its middle loop).
struct Window {
    // Borrowed, so the curve must outlive the window. at() uses it without a null test; callers
    // check it first.
    const NurbsCurve* curve;
    double t0 = 0.0, t1 = 1.0;
    // Maps 0 to 1 linearly onto the window: with t0 = 2 and t1 = 6, t = 0.25 reads the curve at 3.
    point at(double t) const { return toPoint(curve->point(t0 + t * (t1 - t0))); }
};

int sampleCount(const Window& w, float spacing)
{
    double sum = 0.0;
    point last = w.at(0.0);
    float t = 0.0f;
    for (int i = 0; i < 101; ++i) {
        t += 0.01f;
        const point p = w.at(double(t));
        sum += double(meshkernel::dist2(p, last));
        last = p;
    }
    const double s2 = double(spacing) * double(spacing);
    // A zero spacing takes the minimum of 8 instead of dividing by zero.
    const double n = s2 > 0.0 ? std::ceil(sum / s2) : 8.0;
    // Clamped while still a double, because converting a quotient too large for int would be
    // undefined; the cap is 16777216 samples.
    return int(std::clamp(n, 8.0, double(1 << 24)));
}

// Walks the window in equal parameter steps, not equal distances: a count of 5 reads 0, 0.25, 0.5,
// 0.75 and 1. A null or invalid curve gives an empty list, and a count below 2 gives the start
// point alone, which also keeps count - 1 from being zero.
std::vector<point> sample(const Window& w, int count)
{
    std::vector<point> out;
    if (!w.curve || !w.curve->isValid()) return out;
    out.push_back(w.at(0.0));
    if (count < 2) return out;
    const float step = 1.0f / float(count - 1);
    float t = 0.0f;
    for (int k = 1; k < count; ++k) {
        t += step;
        const point p = w.at(double(t));
        // Compares with the last kept point only, so the result may be shorter than count, while a
        // closed curve still keeps an end equal to its start.
        if (meshkernel::dist2(p, out.back()) > 0.0f) out.push_back(p);
    }
    return out;
}

// The caller owns the curve returned. With no points it comes back unset, so readers test isValid
// first.
NurbsCurve* controlCurve(const std::vector<point>& ctrl)
{
    auto* curve = new NurbsCurve;
    if (ctrl.empty()) return curve;
    std::vector<Eigen::Vector3d> cp;
    for (const point& p : ctrl) cp.push_back(toEigen(p));
    // A single point is doubled because even degree 1 needs two control points.
    if (cp.size() == 1) cp.push_back(cp.front());
    // Degree must stay below the number of control points: two give a line, three a quadratic,
    // four or more a cubic.
    const int degree = std::min(3, int(cp.size()) - 1);
    curve->set(degree, meshkernel::nurbs::KnotVector::clampedUniform(degree, int(cp.size())), cp);
    return curve;
}

}  // namespace

namespace curvekit {

// Closed interpolation: the loop is interpolated with three points of overlap
// on each side, and the window between the two passes through the first point
// is kept, so the curve closes with matching tangents.
bool closedInterpolation(const std::vector<point>& pts, int degree, NurbsCurve& curve, double& t0, double& t1,
                         std::vector<double>* pointParams)
{
    const int n = int(pts.size());
    // For five points k is 3 and the extended list is p2 p3 p4, p0 to p4, p0 p1 p2 p3. Index 3 and
    // index 8 are then both p0, which gives the window's ends. With fewer than four points the
    // overlap shrinks to n - 1.
    const int k = std::min(3, n - 1);
    std::vector<Eigen::Vector3d> ext;
    for (int i = n - k; i < n; ++i) ext.push_back(toEigen(pts[i]));
    for (int i = 0; i < n; ++i) ext.push_back(toEigen(pts[i]));
    // Runs to k inclusive: the extra point is the second pass through the first point, where the
    // window ends.
    for (int i = 0; i <= k; ++i) ext.push_back(toEigen(pts[i]));
    std::vector<double> params;
    if (!meshkernel::nurbs::interpolate(ext, degree, meshkernel::nurbs::Parametrization::ChordLength, curve, &params))
        return false;
    t0 = params[std::size_t(k)];
    t1 = params[std::size_t(k + n)];
    // These are the curve's own parameters, not rescaled to 0 to 1, and the closing t1 is not
    // among them.
    if (pointParams) pointParams->assign(params.begin() + k, params.begin() + k + n);
    return t1 > t0;
}

}  // namespace curvekit

NurbsCurve* makeCurveWithTangents(const std::vector<point>& pts, const std::vector<point>& tangents, bool closed)
{
    const size_t n = std::min(pts.size(), tangents.size());
    std::vector<point> ctrl;
    // Returning here also keeps the unsigned n - 1 below from wrapping around.
    if (n == 0) return controlCurve(ctrl);
    const size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        const size_t next = (i + 1) % n;
        // The handles are a quarter of the chord times the tangent's length: a chord of 4 with
        // unit tangents puts them 1 away. Three open points give seven control points.
        const float L = 0.25f * meshkernel::dist(pts[next], pts[i]);
        ctrl.push_back(pts[i]);
        ctrl.push_back(pts[i] + tangents[i] * L);
        ctrl.push_back(pts[next] - tangents[next] * L);
    }
    if (!closed) ctrl.push_back(pts[n - 1]);
    return controlCurve(ctrl);
}

// The points are the control polygon itself, so the curve is drawn towards the inner ones rather
// than through them.
NurbsCurve* makeCurveFromControlPoints(const std::vector<point>& pts, bool) { return controlCurve(pts); }

std::vector<point> sampleCurve(const NurbsCurve* curve, int count) { return sample(Window{curve}, count); }

int sampleCountForSpacing(const NurbsCurve* curve, float spacing)
{
    if (!curve || !curve->isValid()) return 8;
    return sampleCount(Window{curve}, spacing);
}

float curveLengthEstimate(const NurbsCurve* curve)
{
    if (!curve || !curve->isValid()) return 0.0f;
    const Window w{curve};
    double sum = 0.0;
    point last = w.at(0.0);
    float t = 0.0f;
    for (int i = 0; i < 101; ++i) {
        t += 0.01f;
        const point p = w.at(double(t));
        sum += double(meshkernel::dist(p, last));
        last = p;
    }
    return float(std::sqrt(sum));
}

std::vector<point> resampleCurveWithTangents(const std::vector<point>& pts, const std::vector<point>& tangents,
                                             bool closed, float spacing)
{
    std::unique_ptr<NurbsCurve> curve(makeCurveWithTangents(pts, tangents, closed));
    return sample(Window{curve.get()}, sampleCountForSpacing(curve.get(), spacing));
}

std::vector<point> resampleControlPolygon(const std::vector<point>& pts, float spacing)
{
    std::unique_ptr<NurbsCurve> curve(makeCurveFromControlPoints(pts, false));
    return sample(Window{curve.get()}, sampleCountForSpacing(curve.get(), spacing));
}

// Splits the list at its corners and interpolates each piece on its own, so direction may break at
// a corner but not inside a piece. Samples are appended to out, which is not cleared first.
void interpolateCurveWithCorners(std::vector<point>& out, const std::vector<point>& pts,
                                 const std::vector<bool>& corners, int degree, bool closed, bool simplify,
                                 float spacing)
{
    const int n = int(pts.size());
    if (n == 0) return;
    std::vector<int> cs;
    for (int i = 0; i < n && i < int(corners.size()); ++i)
        if (corners[i]) cs.push_back(i);

    // Pieces as (first index, point count), indices taken modulo n.
    std::vector<std::pair<int, int>> pieces;
    if (closed) {
        // A closed list without corners starts at point 0. One corner merely moves that start: the
        // loop stays a single piece and is smooth there too.
        if (cs.empty()) cs.push_back(0);
        if (cs.size() == 1) {
            pieces.push_back({cs[0], n});
        } else {
            for (size_t j = 0; j < cs.size(); ++j) {
                const int a = cs[j], b = cs[(j + 1) % cs.size()];
                // Both corners belong to the piece, and n is added when it wraps. With n = 10 and
                // corners 2 and 7 the pieces are {2, 6} and {7, 6}, the second running 7, 8, 9, 0,
                // 1, 2.
                pieces.push_back({a, b - a + 1 + (b < a ? n : 0)});
            }
        }
    } else {
        // The ends of an open list act as corners: eight points with a corner at 3 give {0, 4} and
        // {3, 5}.
        if (cs.empty() || cs.front() != 0) cs.insert(cs.begin(), 0);
        if (cs.back() != n - 1) cs.push_back(n - 1);
        if (cs.size() >= 2)
            for (size_t j = 0; j + 1 < cs.size(); ++j) pieces.push_back({cs[j], cs[j + 1] - cs[j] + 1});
    }

    for (size_t j = 0; j < pieces.size(); ++j) {
        const auto [first, h] = pieces[j];
        std::vector<point> piece;
        for (int i = 0; i < h; ++i) piece.push_back(pts[(first + i) % n]);

        float s = spacing;
        float shortest = -1.0f;
        for (int i = 0; i + 1 < h; ++i) {
            const float d = meshkernel::dist(piece[i], piece[i + 1]);
            // Repeated points are skipped, as a zero distance would drive the spacing to zero.
            if (d > 0.0f && (shortest < 0.0f || d < shortest)) shortest = d;
        }
        // A quarter of the shortest chord limits the spacing, for this piece only: a chord of 0.8
        // turns a spacing of 0.5 into 0.2.
        if (shortest > 0.0f) s = std::min(0.25f * shortest, spacing);

        std::vector<point> samples;
        if (h == 1) {
            samples = piece;
        } else {
            const bool loop = closed && pieces.size() == 1;
            NurbsCurve curve;
            Window w{&curve};
            bool ok;
            if (loop && h > 2) {
                ok = curvekit::closedInterpolation(piece, std::min(degree, h - 1), curve, w.t0, w.t1);
            } else {
                std::vector<Eigen::Vector3d> e;
                for (const point& p : piece) e.push_back(toEigen(p));
                ok = meshkernel::nurbs::interpolate(e, std::max(1, std::min(degree, h - 1)),
                                                    meshkernel::nurbs::Parametrization::ChordLength, curve);
            }
            // A failed interpolation leaves samples empty, so this piece adds nothing while the
            // others still go out.
            if (ok) samples = sample(w, sampleCount(w, s));
        }
        if (simplify && samples.size() > 2) {
            std::vector<point> reduced;
            meshkernel::decimatePolyline(samples, reduced, 0.005f);
            samples.swap(reduced);
        }
        const bool last = j + 1 == pieces.size();
        // The next piece begins with this same corner, so it is dropped here. The last piece keeps
        // its end, which on a closed list repeats the starting point.
        if (!last && !samples.empty()) samples.pop_back();
        out.insert(out.end(), samples.begin(), samples.end());
    }
    // Works on all of out, including points the caller had there before, with a tolerance of 1% of
    // the requested spacing rather than of the reduced one.
    meshkernel::cleanRedundantPoints(out, 0.01f * spacing);
}
