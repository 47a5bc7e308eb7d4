// Smooth paths through a polyline with per-point section normals, for building
// bars, arms and sweeps, and small measuring / sampling helpers on one NURBS
// curve whose parameter runs from 0 to 1.
//
// A path takes one of two forms at construction:
// - sampled (filleted): the interior corners are rounded by circular fillets,
//   the filleted polyline is cut into spans at the fillet tangent points, every
//   span is interpolated by a NURBS curve and sampled densely; the samples of
//   all spans are joined with unit tangents and arc-length parameters;
// - curve: one cubic Bezier curve from the first to the last point, leaving
//   along the first segment and arriving along the last one.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Vec.h"
#include "nurbs/NurbsCurve.h"

namespace meshkernel {

class animationPath {
public:
    // points and normals: the polyline and one section normal per point (at least
    // two points). degree: degree of the span curves (capped per span at its point
    // count minus 1). maxStep: largest sampling step along a span. filleted: true
    // for the sampled form, false for the curve form. filletRadius: radius of the
    // corner fillets. spare: unused. minCurvatureRadius / skipCurvatureCheck: the
    // construction fails (empty path) when a span curve bends tighter than this,
    // unless the check is skipped. clean: first drop stray and crowded input points.
    // A path whose normal list does not have one entry per point is left empty.
    animationPath(std::vector<point> points, std::vector<point> normals, int degree, float maxStep, bool filleted,
                  float filletRadius, float spare, float minCurvatureRadius, bool skipCurvatureCheck, bool clean);
    ~animationPath();
    animationPath(const animationPath&) = delete;
    animationPath& operator=(const animationPath&) = delete;

    // Replaces linePoints, lineFlags and lineNormals by the filleted polyline of
    // points: the end points, and for every interior corner its two tangent
    // points (span boundaries) around the arc midpoint, all carrying the corner's
    // normal.
    void prepare_linesfilled(float filletRadius, const std::vector<point>& points, const std::vector<point>& normals);

    // Frames at max(10, trunc(length / step)) + 1 evenly spaced parameters along
    // the path: the positions, unit tangents (consecutive ones never opposed) and
    // unit normals carried along by parallel transport and then turned gradually
    // towards the last stored normal. A frame that does not move beyond the last
    // kept one (by more than 2 * step on a cleaned path) is dropped. Empty lists
    // for an empty path.
    void cleaned_ui_(float step, std::vector<point>& points, std::vector<point>& tangents,
                     std::vector<point>& normals) const;

    // Path length; 0 for an empty path.
    float getLenght() const;
    // The samples (sampled form) or 50 points along the curve (curve form).
    std::vector<point> getTessellation() const;
    std::vector<point> getTangents() const { return pathTangents; }
    // Cumulative arc length of each sample.
    std::vector<float> getParams() const { return pathLengths; }
    std::vector<point> getPoints() const { return linePoints; }

    // Position, unit tangent and normal at parameter t: the curve parameter
    // (curve form), or the sample nearest to t in arc length (byLength) or in
    // normalised arc length (sampled form). The normal is interpolated between
    // the stored normals at the ends of the curve or span by the shortest-arc
    // rotation and made perpendicular to the tangent. An empty path leaves the
    // outputs untouched.
    void eval(float t, point& position, point& tangent, point& normal, bool byLength) const;

    // The filleted polyline (sampled form; empty in the curve form).
    std::vector<point> linePoints;
    // Per linePoints entry: true for the end points and fillet tangent points.
    std::vector<bool> lineFlags;
    // Sampled form: unit normal per linePoints entry; curve form: the first and
    // last input normal as given.
    std::vector<point> lineNormals;
    // Index of the first sample of every sampled span, then the last sample index.
    std::vector<int32_t> spanStarts;
    std::vector<point> pathPoints;
    std::vector<point> pathTangents;
    // Cumulative arc length over the total (0 .. 1).
    std::vector<float> pathParams;
    // Curve parameter of each sample within its span (0 .. 1).
    std::vector<float> pathSpanParams;
    // Cumulative arc length of each sample.
    std::vector<float> pathLengths;
    // The curve of the curve form; null in the sampled form.
    std::unique_ptr<nurbs::NurbsCurve> pathCurve;
    // True when the clean-up of the input points was applied.
    bool cleaned = false;

private:
    // Per sampled span: the linePoints indices of its first and last point.
    std::vector<std::pair<int, int>> spanEnds_;

    void build(std::vector<point>& points, std::vector<point>& normals, int degree, float maxStep, bool filleted,
               float filletRadius, float minCurvatureRadius, bool skipCurvatureCheck, bool clean);
    void clearAll();
};

// Appends p, unit(normal) ((1, 0, 0) for a zero normal) and flag to the path's
// linePoints, lineNormals and lineFlags.
void pushPathPoint(animationPath& path, bool flag, const point& p, const point& normal);

// Length of the polyline through the curve points at parameters 0, 0.01, ...,
// 101 steps (the last one clamped to the end).
float curveLength(const nurbs::NurbsCurve& curve);
// count points at parameters k / (count - 1); one point (the start) for count 1.
std::vector<point> curvePoints(const nurbs::NurbsCurve& curve, int count);
// Unit first derivatives at the same parameters; (1, 0, 0) where it vanishes.
std::vector<point> curveTangents(const nurbs::NurbsCurve& curve, int count);
// Curvature radii at the same parameters (infinity where the curve is straight).
std::vector<double> curveCurvatureRadii(const nurbs::NurbsCurve& curve, int count);
point curvePointAt(const nurbs::NurbsCurve& curve, float t);
point curveTangentAt(const nurbs::NurbsCurve& curve, float t);
// max(3, ceil(length / step)); 0 when the length is not a number or the ratio is
// not finite.
int curveSegmentCount(const nurbs::NurbsCurve& curve, float step);
// False when the curvature radius drops below minRadius at one of the scanned
// parameters (spacing 0.01): the whole curve, its first or its second half, or
// only the parameter 0.5 when neither half is asked for.
bool curveRadiusAtLeast(const nurbs::NurbsCurve& curve, bool firstHalf, bool secondHalf, float minRadius);

}  // namespace meshkernel
