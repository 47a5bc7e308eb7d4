// Geometry of the digital distalizer: the bracket frames and retention-hole
// outlines read back from the placed brackets, the tooth axis limits, the
// re-seating of a bracket on its tooth, the two arm builders (conformed to the
// arch, or a quadratic curve) and the enlarged cut volumes of the transfer bites.
//
// A bracket mesh of the distalizer ends with its retention-hole outline points
// and then four frame vertices (origin and the tips of its X, Y and Z axes), so
// its frame travels with every transform of the mesh. Bracket axes: Y the outward
// normal, X the in-plane axis along the tooth, Z = X x Y.
//
// The functions that take a scene read (and, where stated, replace) shells by
// name on the GUI thread; the builders return new meshes owned by the caller and
// change nothing in the scene.
#pragma once

#include <QString>
#include <vector>

#include "Mesh.h"
#include "Vec.h"

class CustomOpenGLScene;
class Object3D;
namespace meshkernel::nurbs {
class NurbsCurve;
}

namespace distalizer {

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

// Distalizer types: 0 Metal, 1 Aesthetic, 2 Integral, 3..5 the same with bands.
inline bool isIntegralType(int type) { return type == 2 || type == 5; }
inline bool isFlaredType(int type) { return type == 0 || type == 3; }
inline bool isAestheticType(int type) { return type == 1 || type == 4; }

// ---- brackets on the teeth ----

// The frame of "bracket_<tooth>": its mesh frame, or (fromVertices) its last
// four vertices (each axis normalised, (1, 0, 0) when zero). False, the outputs
// untouched, when the bracket is missing (or has fewer than four vertices).
bool getBracketFrame(const QString& tooth, CustomOpenGLScene* scene, bool fromVertices, point* origin, point* x,
                     point* y, point* z);
// The retention-hole outline of "bracket_<tooth>" stored before its frame: the
// last stored point first, or (reverse) in stored order. Empty when the bracket
// is missing or too small for the variant's outline.
std::vector<point> getBracketHoleOutline(const QString& tooth, int variant, CustomOpenGLScene* scene, bool reverse);
// Two points on the axis of "tooth_<tooth>": the crown top and the margin
// crossing on the +X side, both projected on the line (O, Z). False, the
// outputs untouched, without the tooth, its margin line or a crossing on +X.
bool getToothAxisLimits(const QString& tooth, CustomOpenGLScene* scene, point* crownTop, point* marginPoint);
// Rebuilds bracket, jig and cut of the tooth at the height of heightPoint along
// xDirection (a unit vector, the bracket's X axis), seated on the tooth.
void moveBracketToHeight(const QString& tooth, CustomOpenGLScene* scene, int type, bool opaque, point heightPoint,
                         point xDirection);
// Seats the bracket again on the tooth (grown by bandOffset when positive), its
// X axis turned to Y x axis; the jig is coloured by its collision with the grown
// tooth. True when the tooth was hit and the parts rebuilt.
bool reseatBracketOnTooth(const QString& tooth, CustomOpenGLScene* scene, int type, point axis, float bandOffset);
// Turns the bracket about its X axis, its seat point kept, until its outward
// axis is y (made square to X), and seats it again on the tooth (grown by
// bandOffset when positive) as reseatBracketOnTooth does; jigClear tells whether
// the jig stays out of the tooth. False when the bracket or the tooth is missing.
bool turnBracketAboutX(const QString& tooth, CustomOpenGLScene* scene, int type, point y, float bandOffset,
                       bool* jigClear);
// Tilts the bracket about its own Z axis (the tube's long axis), its seat
// point kept, until its X axis is x (made square to Z), and seats it again on
// the tooth as turnBracketAboutX does; jigClear as there. False when the
// bracket or the tooth is missing.
bool tiltBracketAboutZ(const QString& tooth, CustomOpenGLScene* scene, int type, point x, float bandOffset,
                       bool* jigClear);
// Slides the bracket by distance along its X axis over the tooth (grown by
// bandOffset when positive), no farther than 2 mm short of the crown's extremes
// along the tooth's axis, and seats it there; jigClear as above. False when the
// bracket or the tooth is missing or the tooth is not met there.
bool slideBracketAlongX(const QString& tooth, CustomOpenGLScene* scene, int type, float distance, float bandOffset,
                        bool* jigClear);

// Where the line through a and b meets the plane; false when parallel.
bool intersectLineWithPlane(point a, point b, point planePoint, point planeNormal, point* out);
// The same for the segment, with the distance from start; true only within it.
bool intersectSegmentWithPlane(point start, point end, point planePoint, point planeNormal, point* out,
                               float* distance);
// True when a point has a negative signed distance to the mesh.
bool anyPointInsideMesh(const std::vector<point>& points, const Mesh* mesh);

// ---- checks of one side ----

// The plane through the molar bracket's origin Om normal to its X axis must cut
// the anterior tooth's axis from P1 (included) to P2 (excluded); I is the crossing.
bool tubeCrossesToothAxis(point Om, point Xm, point P1, point P2, point* I);
// Signed angle in degrees between the molar Z axis and W, negative when W
// points against the molar Y axis.
float connectorAngleDegrees(point Ym, point Zm, point W);
// The connector is invalid at or below -2 degrees.
inline bool connectorAngleValid(float degrees) { return degrees > -2.0f; }
// Library connection frame ((0,0,0), x, z) onto (Om, Xm, V).
xform connectorTransform(point Om, point Xm, point V);

// ---- arms ----

// The distance (mm) the centre line of a conformed and of a curved arm keeps
// from the arch, from the bracket's hole on.
constexpr float kConformedArmClearance = 0.81f, kCurvedArmClearance = 0.71f;
// The least distance (mm) between the anterior bracket's origin and the molar
// bracket's for an arm of the type (conformed or curved): the arm ends set back
// from the tube toward the attachment, and needs its tapered end's length
// (2.5 mm) before that point.
inline float shortestArmSpan(int type, bool conformed)
{
    const float setBack = isIntegralType(type) ? 3.33503f : conformed ? 5.95f : 5.0f;
    return setBack + 2.5f;
}

// Per sample: point, unit tangent and scale of the hole outline.
struct ArmSamples {
    std::vector<point> points;
    std::vector<point> tangents;
    std::vector<float> scales;
    int regularCount = 0;  // curved arm: samples before the tapered end
};

// The path of a conformed arm from start to end, hugging the arch at offset
// (probes only beyond endMargin from both ends), corners rounded with 5 mm and
// resampled every 0.3 mm. side: the arm of quadrant 2.
std::vector<point> makeConformedArmPath(bool side, Object3D* arch, point start, point end, float offset,
                                        float endMargin);
// The samples of a conformed arm (path, tangents, end treatment by type).
ArmSamples conformedArmSamples(bool side, Object3D* arch, int type, point start, point anchor, float offset,
                               point startDirection, point pushDirection, float gap);
Mesh* makeConformedArm(Object3D* arch, bool side, const std::vector<point>& profile, int type, bool* clear,
                       point start, point anchor, float offset, point up, point startDirection, point pushDirection,
                       float gap);

struct ArcLengthTable {
    std::vector<float> parameters;
    std::vector<float> lengths;
};
// Fills the table with count + 1 entries (the start entry alone for count <= 0)
// and returns the curve's length.
float buildArcLengthTable(const meshkernel::nurbs::NurbsCurve& curve, ArcLengthTable* table, int count);
float parameterAtArcLength(const ArcLengthTable& table, float length);
// The samples of a curved arm on the quadratic curve start, control, set-back end.
ArmSamples curvedArmSamples(bool side, int type, point start, point control, point anchor, point pushDirection,
                            float gap);
Mesh* makeCurvedArm(Object3D* arch, bool side, const std::vector<point>& profile, int type, bool* clear, point start,
                    point control, point anchor, point up, point pushDirection, float gap);

// The hole outline swept along the samples: the first ring is the profile, the
// others placed by point, tangent and up and scaled. clear turns false at the
// first sample within `clearance` of the arch surface; dropEarly leaves out rings
// 1 to 3 that do not lie ahead of the previous sample. Null for an empty profile
// or fewer than two rings.
Mesh* sweepArmProfile(Object3D* arch, const std::vector<point>& profile, const ArmSamples& samples, point up,
                      bool* clear, float clearance, bool dropEarly);

// ---- transfer bite cuts ----

// The scale of the enlarged cut in its box frame for the half extents h: 1.5
// along the longest axis (ties: x before y, x or y before z), (offset + h) / h
// across it.
point offsettedCutScale(point halfExtents, float offset);
// A new mesh: the cut grown by half along its longest box axis and by about the
// offset across it, about its bounding-box centre. Null for a null mesh.
Mesh* getOffsettedCut(const Mesh* mesh, float offset);

}  // namespace distalizer
