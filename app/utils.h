// Small helpers shared by the start-up code, the main window and the command
// pages: file and resource paths, random identifiers, layout switches for hidden
// widgets and evenly spaced points along a segment. No state of their own.
#pragma once

#include <QString>
#include <vector>

#include "Vec.h"

class QWidget;

// The path itself when it names an existing regular file (not a folder, a named
// pipe, a device or a socket); otherwise empty.
QString existingFilePath(QString path);

// The application's resource folder is "Resources" beside the folder of the
// executable (<executable folder>/../Resources); on macOS that is the bundle's
// Contents/Resources. A missing folder on the way is skipped.
// Absolute path of <resource folder>/<folder>/<file>; the file need not exist.
QString getResourceFilePath(QString folder, QString file);
// Absolute path of <resource folder>/<folder>.
QString getResourceDirPath(QString folder);

// Six characters from A-Z, a-z and 0-9, drawn from the system's secure generator.
QString generateRandomId();

// A hidden widget keeps its place in the layout (set) or gives it back (clear).
void setRetainSizeWhenHidden(QWidget* widget);
void clearRetainSizeWhenHidden(QWidget* widget);

// Points from `from` toward `to` dividing the segment into m = trunc(|to - from| / spacing)
// equal parts: indices 0..m with `withEnd`, 0..m-1 without. A segment shorter than
// the spacing gives nothing without the end, and `from` then `to` with it (only
// `from` when both coincide). A spacing that is not a positive finite number
// counts as the whole segment.
std::vector<meshkernel::point> pointsOnSegment(bool withEnd, meshkernel::point from, meshkernel::point to,
                                               float spacing);

// ---- curve helpers (curveutils.cpp) ----
// Smooth cubic curves through point lists and back to point lists whose density
// follows a spacing in millimetres. Curves are parametrised on [0, 1] and owned
// by the caller. The sample count for a spacing s is max(8, ceil(sum / s^2)),
// sum being the squared chords between 102 evaluations 0.01 apart.
namespace meshkernel::nurbs {
class NurbsCurve;
class NurbsSurface;
}
class Marker3D;
class Object3D;
// Degree-3 curve whose control polygon runs through the points with tangent
// handles a quarter of each segment long (closed: back to the first point).
meshkernel::nurbs::NurbsCurve* makeCurveWithTangents(const std::vector<meshkernel::point>& points,
                                                     const std::vector<meshkernel::point>& tangents, bool closed);
// Degree-3 curve with the points as control points (lower degree for fewer
// than four points); the flag has no effect.
meshkernel::nurbs::NurbsCurve* makeCurveFromControlPoints(const std::vector<meshkernel::point>& points, bool unused);
// count points at equal parameter steps from 0 to 1, consecutive equal points dropped.
std::vector<meshkernel::point> sampleCurve(const meshkernel::nurbs::NurbsCurve* curve, int count);
int sampleCountForSpacing(const meshkernel::nurbs::NurbsCurve* curve, float spacing);
// Square root of the squared chords of the sample-count rule.
float curveLengthEstimate(const meshkernel::nurbs::NurbsCurve* curve);
std::vector<meshkernel::point> resampleCurveWithTangents(const std::vector<meshkernel::point>& points,
                                                         const std::vector<meshkernel::point>& tangents, bool closed,
                                                         float spacing);
std::vector<meshkernel::point> resampleControlPolygon(const std::vector<meshkernel::point>& points, float spacing);
// Dense polyline through the points, smooth between the corners (flags set),
// each piece sampled at min(spacing, a quarter of its shortest segment).
void interpolateCurveWithCorners(std::vector<meshkernel::point>& out, const std::vector<meshkernel::point>& points,
                                 const std::vector<bool>& corners, int degree, bool closed, bool simplify,
                                 float spacing);

// ---- curves through points and markers, corners, offsets, projections (curveutils_markers.cpp) ----
// Interpolating curve through the points (chord-length parameters on [0, 1]);
// closed, it runs from the first point around and back to it with matching
// tangents. Degree capped at the point count minus 1.
meshkernel::nurbs::NurbsCurve* makeInterpolatingCurve(const std::vector<meshkernel::point>& points, int degree,
                                                      bool closed);
// The interpolating curve through the markers' positions and the unit tangent
// at each marker: below degree 2 the sum of the differences to the previous and
// next marker (wrapping when closed, one-sided at open ends), otherwise the
// curve's derivative there; a zero tangent becomes (0, 0, 1).
meshkernel::nurbs::NurbsCurve* makeCurveThroughMarkers(const std::vector<Marker3D*>& markers, int degree,
                                                       bool closed, std::vector<meshkernel::point>& tangents);
std::vector<meshkernel::point> tangentsAtMarkers(const std::vector<Marker3D*>& markers, int degree, bool closed);
std::vector<meshkernel::point> tangentsAtPoints(const std::vector<meshkernel::point>& points, int degree, bool closed);
// One curve of the pieces of interpolateCurveWithCorners, each interpolated on
// its own: piece j of k spans the parameters [j / k, (j + 1) / k], kinks
// allowed at the joints (all pieces raised to the highest degree among them).
meshkernel::nurbs::NurbsCurve* makePiecewiseCurveWithCorners(const std::vector<meshkernel::point>& points,
                                                             const std::vector<bool>& corners, int degree,
                                                             bool closed);
// Unit tangents at the markers of that piecewise curve: the sum of the unit
// derivatives 0.001 before and after each marker's parameter (at a corner, the
// bisector of the two sides); (0, 0, 1) where they cancel.
std::vector<meshkernel::point> tangentsAtMarkersWithCorners(const std::vector<Marker3D*>& markers,
                                                            const std::vector<bool>& corners, int degree, bool closed);
// At the parameters of sampleCurve (no point dropped): unit first derivatives,
// (1, 0, 0) where it vanishes; or the points and raw first derivatives.
std::vector<meshkernel::point> sampleCurveTangents(const meshkernel::nurbs::NurbsCurve* curve, int count);
void sampleCurveWithDerivatives(const meshkernel::nurbs::NurbsCurve* curve, int count,
                                std::vector<meshkernel::point>& points, std::vector<meshkernel::point>& derivatives);
// first and second run along the curve's points, one point each per curve
// point. Each key marker snaps to its nearest curve point within 2 mm; the
// offsets of the two lists from the curve at the keys are carried between
// them by arc length, directions turned by spherical interpolation and lengths
// blended linearly, and held before the first and after the last key. Without
// a snapped key, or with lists of other sizes, nothing changes.
void interpolateOffsetsAlongCurve(const std::vector<meshkernel::point>& curve, const std::vector<Marker3D*>& keys,
                                  std::vector<meshkernel::point>& first, std::vector<meshkernel::point>& second);
// For count + 1 equal parameters from 0 to 1: a ray from the point of `from`
// toward the point of `toward`; the first hits on the model, in order.
std::vector<meshkernel::point> projectBetweenCurves(const meshkernel::nurbs::NurbsCurve* from,
                                                    const meshkernel::nurbs::NurbsCurve* toward, int count,
                                                    const Object3D* model);
// The same from count + 1 equal steps along the surface's u = 0 edge, each ray
// along the surface's u derivative there.
std::vector<meshkernel::point> projectAlongSurfaceEdge(const meshkernel::nurbs::NurbsSurface* surface, int count,
                                                       const Object3D* model);
