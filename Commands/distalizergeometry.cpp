/*
 * Places distalizer brackets on teeth and builds the arms and cuts that go with them. The bracket
 * functions read the frame stored in the current bracket mesh, cast a ray back onto the tooth to
 * find the new origin, and then replace the bracket, jig and cut shells in the scene under their
 * fixed names. The arm functions first turn a path into samples of point, tangent and scale, then
 * sweep a closed profile along them into one mesh. The plane, angle and axis checks in between
 * work on plain points and touch no scene.
 */
#include "distalizergeometry.h"

#include <QColor>
#include <algorithm>
#include <cmath>
#include <memory>

#include <Eigen/Core>

#include "Curve3D.h"
#include "EntityConstructor.h"
#include "Frames.h"
#include "LibMVOBB.h"
#include "MeshBooleans.h"
#include "MeshComponents.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "QuarnelDigitalDistalizerConstructor.h"
#include "customopenglscene.h"
#include "meshDistance.h"
#include "nurbs/NurbsBasis.h"
#include "nurbs/NurbsCurve.h"
#include "rt/basicraytracing.h"
#include "tools/scbracketpositioner.h"
#include "utils.h"

namespace distalizer {

namespace {

// A 6 anywhere in the name counts, so "16" and "61" both pass.
bool isMolarTooth(const QString& tooth) { return tooth.contains(QLatin1Char('6')); }

// Null covers a missing scene, an unknown name and an object without a mesh, so callers need one
// test before they use getMesh().
Object3D* shell(CustomOpenGLScene* scene, const QString& name)
{
    Object3D* o = scene ? scene->getObjectByName(name) : nullptr;
    return o && o->getMesh() ? o : nullptr;
}

// Replaces the shell of that name by the mesh (which the scene then owns).
Object3D* replaceShell(CustomOpenGLScene* scene, const QString& name, Mesh* mesh, bool hidden)
{
    // The old object leaves the scene first, so a caller must have read what it needs from it,
    // such as the bracket's frame, before this call.
    scene->removeObject(scene->getObjectByName(name));
    Object3D* o = scene->setObject(mesh, name, false, hidden);
    // The caller gives up the mesh in either case: the scene takes it, or it is deleted here.
    if (!o) delete mesh;
    return o;
}

void frameMesh(Mesh* m, const xform& T, const point& H, const point& X, const point& Y)
{
    // The frame is set after the transform, so what is stored is exactly H, X, Y and X cross Y in
    // scene coordinates. Later moves start from these values through getXrefO() and its
    // companions.
    meshkernel::apply_xform(m, T, true, true);
    m->setXref(H, H, X, Y, meshkernel::normalized(meshkernel::cross(X, Y)));
}

// A point on the rays of rt: t along direction from origin, or false on a miss.
bool castRay(meshkernel::rtCore& rt, const point& origin, const point& direction, float& t)
{
    if (!rt.hit(origin, direction, 0.0f, 1e10f, true)) return false;
    t = rt.getDistance();
    return true;
}

point eigenPoint(const Eigen::Vector3d& v) { return point(float(v.x()), float(v.y()), float(v.z())); }

}  // namespace

// ---- brackets on the teeth ----

bool getBracketFrame(const QString& tooth, CustomOpenGLScene* scene, bool fromVertices, point* origin, point* x,
                     point* y, point* z)
{
    Object3D* bracket = shell(scene, QStringLiteral("bracket_") + tooth);
    if (!bracket) return false;
    const Mesh* m = bracket->getMesh();
    if (!fromVertices) {
        if (origin) *origin = m->getXrefO();
        if (x) *x = m->getXrefX();
        if (y) *y = m->getXrefY();
        if (z) *z = m->getXrefZ();
        return true;
    }
    // The last four vertices of a bracket mesh serve as markers: the origin, then the tips of the
    // x, y and z axes. Anything that reorders or appends vertices breaks this reading and that of
    // the hole outline.
    const size_t n = m->vertices.size();
    if (n < 4) return false;
    const point o = m->vertices[n - 4];
    if (origin) *origin = o;
    if (x) *x = meshkernel::normalized(m->vertices[n - 3] - o);
    if (y) *y = meshkernel::normalized(m->vertices[n - 2] - o);
    if (z) *z = meshkernel::normalized(m->vertices[n - 1] - o);
    return true;
}

std::vector<point> getBracketHoleOutline(const QString& tooth, int variant, CustomOpenGLScene* scene, bool reverse)
{
    std::vector<point> out;
    Object3D* bracket = shell(scene, QStringLiteral("bracket_") + tooth);
    if (!bracket) return out;
    const std::vector<point>& v = bracket->getMesh()->vertices;
    const size_t c = size_t(QuarnelDigitalDistalizerConstructor::getHolePointCount(variant));
    const size_t n = v.size();
    if (n < 4 + c) return out;
    out.reserve(c);
    // The outline lies just before the four frame markers and is read backwards. With 100 vertices
    // and 3 hole points the indices are 95, 94, 93, and reverse gives 93, 94, 95.
    for (size_t k = 0; k < c; ++k) out.push_back(v[n - 5 - k]);
    if (reverse) std::reverse(out.begin(), out.end());
    return out;
}

bool getToothAxisLimits(const QString& tooth, CustomOpenGLScene* scene, point* crownTop, point* marginPoint)
{
    Object3D* t = shell(scene, QStringLiteral("tooth_") + tooth);
    const Curve3D* margin = scene ? scene->getCurveByName(QStringLiteral("marginLine_") + tooth) : nullptr;
    if (!t || !margin) return false;
    const Mesh* m = t->getMesh();
    const point O = m->getXrefO(), X = m->getXrefX(), Y = m->getXrefY(), Z = m->getXrefZ();
    float lo = 0, hi = 0;
    point loPoint, hiPoint;
    t->limitsAlongDirection(Z, lo, hi, loPoint, hiPoint);
    // The highest point is projected onto the axis line through O, so the result lies on the axis
    // and not on the cusp itself.
    const point top = O + Z * meshkernel::dot(hiPoint - O, Z);

    const std::vector<point> p = margin->getTessellation(false);
    const size_t k = p.size();
    std::vector<point> crossings;
    // Looks for places where the closed margin line passes through the plane of O with normal Y;
    // the modulo joins the last point to the first. With a 2 in front of the plane and b 1 behind
    // it, dy is -3 and the crossing lies 2/3 of the way from a to b.
    for (size_t i = 0; i < k; ++i) {
        const point& a = p[i];
        const point& b = p[(i + 1) % k];
        const float sa = meshkernel::dot(a - O, Y), sb = meshkernel::dot(b - O, Y);
        const float dy = meshkernel::dot(b - a, Y);
        if (sa * sb <= 0.0f && dy != 0.0f) crossings.push_back(a + (b - a) * (-sa / dy));
    }
    // The crossing on the +X side: the first when it lies there, else the second.
    point c;
    if (!crossings.empty() && meshkernel::dot(crossings[0] - O, X) > 0.0f)
        c = crossings[0];
    else if (crossings.size() > 1)
        c = crossings[1];
    else
        return false;
    if (crownTop) *crownTop = top;
    // This point is projected onto the same axis line as the crown top, so the distance between
    // the two is a height along the tooth's axis. When no crossing qualifies, neither output is
    // written.
    if (marginPoint) *marginPoint = O + Z * meshkernel::dot(c - O, Z);
    return true;
}

void moveBracketToHeight(const QString& tooth, CustomOpenGLScene* scene, int type, bool opaque, point heightPoint,
                         point xDirection)
{
    Object3D* t = shell(scene, QStringLiteral("tooth_") + tooth);
    Object3D* bracket = shell(scene, QStringLiteral("bracket_") + tooth);
    if (!t || !bracket) return;
    const point Bo = bracket->getMesh()->getXrefO(), By = bracket->getMesh()->getXrefY();
    const point n = meshkernel::normalized(By - xDirection * meshkernel::dot(By, xDirection));
    // Shifts the bracket origin along xDirection until it is level with heightPoint, then backs
    // off 50 mm along n. As n is perpendicular to xDirection, the back-off and the ray keep that
    // level. xDirection must have unit length for the shift to be exact.
    const point R = Bo - xDirection * meshkernel::dot(Bo - heightPoint, xDirection) + n * 50.0f;

    meshkernel::rtCore rt(t->getMesh());
    float dist = 0.0f;
    // A miss returns before anything is replaced, so the old bracket, jig and cut stay as they
    // were.
    if (!castRay(rt, R, -n, dist)) return;
    const point H = R - n * dist;
    scBracketPositioner positioner(scene, scBracketPositioner::DigitalDistalizer, type, 0.0f);
    const xform T = positioner.getBracketPosition(tooth, &rt, H, xDirection, n, false);

    const float opacity = opaque || isMolarTooth(tooth) ? 1.0f : 0.5f;
    auto place = [&](Mesh* m, const QString& name, bool hidden) {
        // Without a template for a part, its old shell stays in the scene.
        if (!m) return;
        frameMesh(m, T, H, xDirection, n);
        if (Object3D* o = replaceShell(scene, name, m, hidden)) {
            o->setObjectMetallic(opacity);
            o->setVisible(!hidden);
        }
    };
    place(positioner.getBracketTemplateModel(scBracketPositioner::BracketElement, tooth, type, false),
          QStringLiteral("bracket_") + tooth, false);
    place(positioner.getBracketTemplateModel(scBracketPositioner::JigElement, tooth, type, false),
          QStringLiteral("jig_") + tooth, false);
    place(positioner.getBracketTemplateModel(scBracketPositioner::CutElement, tooth, 0, false),
          QStringLiteral("cut_") + tooth, true);
}

namespace {

// A tooth and its bracket as the re-seating functions below take them: the
// surface the bracket sits on (the tooth, grown by the band offset when that is
// positive) with its rays, and whether the tooth had a cut.
struct Seat {
    Object3D* tooth = nullptr;
    Object3D* bracket = nullptr;
    bool hadCut = false;
    // Declared before the rays, which are built on this mesh, so that the rays are destroyed
    // first.
    std::unique_ptr<Mesh> surface;
    std::unique_ptr<meshkernel::rtCore> rays;

    // False when the tooth or its bracket is missing.
    bool open(const QString& name, CustomOpenGLScene* scene, float bandOffset)
    {
        tooth = shell(scene, QStringLiteral("tooth_") + name);
        bracket = shell(scene, QStringLiteral("bracket_") + name);
        if (!tooth || !bracket) return false;
        hadCut = scene->getObjectByName(QStringLiteral("cut_") + name) != nullptr;
        // Works on a copy, because the offset below must not grow the tooth that is shown in the
        // scene.
        surface.reset(new Mesh(tooth->getMesh(), false, false));
        surface->need_normals();
        if (bandOffset > 0.0f) meshkernel::offset(surface.get(), bandOffset);
        rays = std::make_unique<meshkernel::rtCore>(surface.get());
        return true;
    }
};

// Bracket, jig and (when the tooth had one) cut of the tooth rebuilt in the
// frame (H, X, Y), pushed against the seat surface; the jig red and shown when
// the surface enters it, blue and hidden otherwise. True when the jig is clear.
bool seatParts(const QString& tooth, CustomOpenGLScene* scene, int type, Seat& seat, const point& H, const point& X,
               const point& Y, float bandOffset)
{
    scBracketPositioner positioner(scene, scBracketPositioner::DigitalDistalizer, type, bandOffset);
    const xform T = positioner.getBracketPosition(tooth, seat.rays.get(), H, X, Y, false);
    if (Mesh* b = positioner.getBracketTemplateModel(scBracketPositioner::BracketElement, tooth, type,
                                                     bandOffset > 0.0f)) {
        frameMesh(b, T, H, X, Y);
        if (Object3D* o = replaceShell(scene, QStringLiteral("bracket_") + tooth, b, false)) o->setObjectMetallic(1.0f);
    }
    // Stays false when there is no jig template, so a tooth without a jig is reported as clear.
    bool penetrated = false;
    if (Mesh* j = positioner.getBracketTemplateModel(scBracketPositioner::JigElement, tooth, type, false)) {
        frameMesh(j, T, H, X, Y);
        penetrated = scBracketPositioner::jigCollides(j, seat.surface.get());
        if (Object3D* o = replaceShell(scene, QStringLiteral("jig_") + tooth, j, !penetrated)) {
            o->setUniformColor(penetrated ? QColor(Qt::red) : QColor(Qt::blue));
            o->setVisible(penetrated);
            o->setOpacity(0.4f);
        }
    }
    if (seat.hadCut) {
        // The old cut goes even when no new template comes back, since it would no longer match
        // the moved bracket.
        scene->removeObject(scene->getObjectByName(QStringLiteral("cut_") + tooth));
        if (Mesh* c = positioner.getBracketTemplateModel(scBracketPositioner::CutElement, tooth, 0, false)) {
            frameMesh(c, T, H, X, Y);
            replaceShell(scene, QStringLiteral("cut_") + tooth, c, true);
        }
    }
    return !penetrated;
}

}  // namespace

// Drops the bracket onto the seat surface along its own Y, starting 50 mm outside. Y is kept, and
// X is rebuilt perpendicular to both Y and the axis, which therefore must not be parallel to Y.
// True means only that the ray hit; a jig that enters the surface shows in its colour, not in the
// result.
bool reseatBracketOnTooth(const QString& tooth, CustomOpenGLScene* scene, int type, point axis, float bandOffset)
{
    Seat seat;
    if (!seat.open(tooth, scene, bandOffset)) return false;
    const point Bo = seat.bracket->getMesh()->getXrefO(), By = seat.bracket->getMesh()->getXrefY();
    float dist = 0.0f;
    const point start = Bo + By * 50.0f;
    if (!castRay(*seat.rays, start, -By, dist)) return false;
    const point X = meshkernel::normalized(meshkernel::cross(By, axis));
    seatParts(tooth, scene, type, seat, start - By * dist, X, By, bandOffset);
    return true;
}

// Keeps the bracket's origin and X and takes from y only the part perpendicular to X, so the turn
// is purely about X. No ray is cast here for a new origin. jigClear is written only when the
// function returns true.
bool turnBracketAboutX(const QString& tooth, CustomOpenGLScene* scene, int type, point y, float bandOffset,
                       bool* jigClear)
{
    Seat seat;
    if (!seat.open(tooth, scene, bandOffset)) return false;
    const point H = seat.bracket->getMesh()->getXrefO(), X = seat.bracket->getMesh()->getXrefX();
    const point Y = meshkernel::normalized(y - X * meshkernel::dot(y, X));
    const bool clear = seatParts(tooth, scene, type, seat, H, X, Y, bandOffset);
    if (jigClear) *jigClear = clear;
    return true;
}

// Z is computed from the stored X and Y and stays fixed. The wanted x is flattened into the plane
// perpendicular to Z, and Y follows as Z cross X, which keeps the frame right-handed.
bool tiltBracketAboutZ(const QString& tooth, CustomOpenGLScene* scene, int type, point x, float bandOffset,
                       bool* jigClear)
{
    Seat seat;
    if (!seat.open(tooth, scene, bandOffset)) return false;
    const Mesh* b = seat.bracket->getMesh();
    const point H = b->getXrefO(), Z = meshkernel::normalized(meshkernel::cross(b->getXrefX(), b->getXrefY()));
    const point X = meshkernel::normalized(x - Z * meshkernel::dot(x, Z));
    const point Y = meshkernel::normalized(meshkernel::cross(Z, X));
    const bool clear = seatParts(tooth, scene, type, seat, H, X, Y, bandOffset);
    if (jigClear) *jigClear = clear;
    return true;
}

bool slideBracketAlongX(const QString& tooth, CustomOpenGLScene* scene, int type, float distance, float bandOffset,
                        bool* jigClear)
{
    Seat seat;
    if (!seat.open(tooth, scene, bandOffset)) return false;
    const Mesh* b = seat.bracket->getMesh();
    const point O = b->getXrefO(), X = b->getXrefX(), Y = b->getXrefY();
    // Within the crown: 2 mm short of its extremes along the tooth's axis,
    // measured from the centre of its bounding sphere.
    Mesh* tm = seat.tooth->getMesh();
    tm->need_bsphere(false);
    const point Zt = tm->getXrefZ();
    float lo = 0.0f, hi = 0.0f;
    point loPoint, hiPoint;
    seat.tooth->limitsAlongDirection(Zt, lo, hi, loPoint, hiPoint);
    const float along = meshkernel::dot(X, Zt);
    const float now = meshkernel::dot(O - tm->bsphere.center, Zt);
    // When X runs almost across the tooth's axis, sliding hardly changes the height and dividing
    // by along would give huge distances, so the distance is then used as given.
    if (std::fabs(along) > 1e-3f) {
        // Turns the slide into a height, limits it, and turns it back. With lo -4, hi 5, now 1,
        // along 0.5 and distance 6, the wanted height 4 is cut to 3 and the distance becomes 4.
        // The max keeps the upper limit from falling below the lower one on a crown under 4 mm
        // high, which std::clamp requires.
        const float wanted = std::clamp(now + distance * along, lo + 2.0f, std::max(lo + 2.0f, hi - 2.0f));
        distance = (wanted - now) / along;
    }
    // The ray starts 50 mm above the shifted origin, so the bracket follows the surface instead of
    // moving in a straight line off it.
    const point start = O + X * distance + Y * 50.0f;
    float dist = 0.0f;
    if (!castRay(*seat.rays, start, -Y, dist)) return false;
    const bool clear = seatParts(tooth, scene, type, seat, start - Y * dist, X, Y, bandOffset);
    if (jigClear) *jigClear = clear;
    return true;
}

// The line is endless in both directions: with a 2 above the plane and b 1 above it, t is 2 and
// the result lies beyond b. False when the line is parallel to the plane or a equals b.
bool intersectLineWithPlane(point a, point b, point planePoint, point planeNormal, point* out)
{
    const point d = b - a;
    const float den = meshkernel::dot(d, planeNormal);
    if (den == 0.0f) return false;
    const float t = meshkernel::dot(planePoint - a, planeNormal) / den;
    if (out) *out = a + d * t;
    return true;
}

// Like the line version, but t must lie in 0 to 1, both ends included. From 3 above the plane to 1
// below it along the normal, t is 0.75 and the distance from the start is 3.
bool intersectSegmentWithPlane(point start, point end, point planePoint, point planeNormal, point* out,
                               float* distance)
{
    const point d = end - start;
    const float den = meshkernel::dot(d, planeNormal);
    if (den == 0.0f) return false;
    const float t = meshkernel::dot(planePoint - start, planeNormal) / den;
    if (t < 0.0f || t > 1.0f) return false;
    if (out) *out = start + d * t;
    if (distance) *distance = meshkernel::len(d) * t;
    return true;
}

bool anyPointInsideMesh(const std::vector<point>& points, const Mesh* mesh)
{
    if (!mesh || mesh->faces.empty()) return false;
    // The distance structure is built anew on each call, so pass all points together rather than
    // one at a time. A negative signed distance means inside.
    const meshkernel::meshDistance distance(mesh);
    for (const point& p : points)
        if (distance.getSignedDistanceFrom(p) < 0.0f) return true;
    return false;
}

// ---- checks of one side ----

bool tubeCrossesToothAxis(point Om, point Xm, point P1, point P2, point* I)
{
    const point d = P2 - P1;
    const float den = meshkernel::dot(Xm, d);
    if (den == 0.0f) return false;
    const float L = meshkernel::len(d);
    const point u = d / L;
    const float t = (meshkernel::dot(Xm, Om) - meshkernel::dot(Xm, P1)) / meshkernel::dot(Xm, u);
    // Here t is a length along the tube from P1. P1 counts and P2 does not, so two segments joined
    // end to end do not both report a crossing at the shared point. Equal end points have already
    // returned false through den, before the division by L.
    if (!(t >= 0.0f && t < L)) return false;
    if (I) *I = P1 + u * t;
    return true;
}

// Signed angle from Zm to W, positive towards Ym: W along Zm gives 0 and W along -Ym gives -90.
// Rounding can push the cosine just past 1, where acos has no value, hence the clamp. W and Zm
// must not be zero.
float connectorAngleDegrees(point Ym, point Zm, point W)
{
    const float c = meshkernel::dot(Zm, W) / (meshkernel::len(W) * meshkernel::len(Zm));
    double a = std::acos(std::clamp(double(c), -1.0, 1.0));
    if (meshkernel::dot(Ym, W) < 0.0f) a = -a;
    return float(a * 180.0 / M_PI);
}

// Carries the origin to Om, the x axis to Xm and the z axis to V.
xform connectorTransform(point Om, point Xm, point V)
{
    return meshkernel::WCStoWCS(point(0, 0, 0), point(1, 0, 0), point(0, 0, 1), Om, Xm, V);
}

// ---- arms ----

std::vector<point> makeConformedArmPath(bool side, Object3D* arch, point start, point end, float offset,
                                        float endMargin)
{
    const point d = meshkernel::normalized(start - end);
    const float L = meshkernel::len(start - end);
    const float s = side ? -1.0f : 1.0f;
    // A level direction perpendicular to the chord, flipped by side. For d = (0, 0, 1) it is (-1,
    // 0, 0) when side is false and (1, 0, 0) when it is true. A chord along y has no such
    // direction.
    const point n = meshkernel::normalized(point(-d[2], 0.0f, d[0]) * s);

    std::vector<point> P(9);
    P[0] = end;
    P[8] = start;
    for (int i = 1; i <= 7; ++i) {
        const float along = float(i) * L / 8.0f;
        const point U = end + d * along;
        P[size_t(i)] = U;
        // Points near either end stay on the chord, so that the arm leaves and arrives straight.
        // With L 16 and a margin of 2.5 the points at 2 and 14 stay, while those from 4 to 12 are
        // cast onto the arch.
        if (along <= endMargin || along >= L - endMargin || !arch) continue;
        const point origin = U + n * 10.0f;
        const point direction = -n;
        point H;
        if (!arch->IntersectWithRay(origin.data(), direction.data(), H.data())) continue;
        point normal(0, 0, 0);
        // The normal stays zero for a hit 8 mm or more from the chord, so the test below fails and
        // the point keeps its place on the chord. The same test turns down surfaces that face away
        // from n.
        if (meshkernel::len(H - U) < 8.0f) arch->getLocalNormalByPoint(H.data(), normal.data(), -1.0f);
        if (meshkernel::dot(normal, n) > 0.0f) P[size_t(i)] = H + n * offset;
    }

    // Corners rounded with a 5 mm fillet, the straight runs joining tangentially.
    std::vector<point> R{P[0]};
    std::vector<bool> corners{true};
    for (size_t j = 1; j <= 7; ++j) {
        const point b = meshkernel::normalized(P[j - 1] - P[j]);
        const point f = meshkernel::normalized(P[j + 1] - P[j]);
        const point bf = b + f;
        // Defaults for three points in a line, where b and f cancel and there is no bisector. The
        // corner still yields three points, almost on top of each other.
        float tj = 1e-4f, h = 0.0f;
        point u(1, 0, 0);
        const bool straight = meshkernel::len2(bf) < 1.1920929e-7f;
        if (!straight) {
            u = meshkernel::normalized(bf);
            // h is half the angle between the two runs, and the fillet touches them at 5 / tan(h)
            // from the corner. A right angle gives h = 45 degrees, tj = 5 and a middle point 2.07
            // from the corner along the bisector.
            h = std::acos(std::clamp(meshkernel::dot(b, u), -1.0f, 1.0f));
            tj = std::fabs(5.0f * std::sin(float(M_PI) / 2.0f - h) / std::sin(h));
        }
        // Using at most half of the shorter run keeps neighbouring fillets from overlapping. The
        // radius shrinks with it: a right angle next to a 4 mm run gets tj = 2.
        tj = std::min(tj, 0.5f * std::min(meshkernel::len(P[j - 1] - P[j]), meshkernel::len(P[j + 1] - P[j])));
        R.push_back(P[j] + b * tj);
        corners.push_back(true);
        const float mid = straight ? 0.0f : tj * (1.0f - std::sin(h)) / std::cos(h);
        R.push_back(P[j] + u * mid);
        corners.push_back(false);
        R.push_back(P[j] + f * tj);
        corners.push_back(true);
    }
    R.push_back(P[8]);
    corners.push_back(true);

    std::vector<point> dense;
    interpolateCurveWithCorners(dense, R, corners, 3, false, false, 0.1f);
    if (dense.empty()) dense = R;

    std::vector<point> kept{dense.front()};
    // Thins the curve to steps above 0.3 mm. The last point is added afterwards whatever its
    // distance, so the path still ends exactly where it should.
    for (size_t i = 1; i + 1 < dense.size(); ++i)
        if (meshkernel::dist(dense[i], kept.back()) > 0.3f) kept.push_back(dense[i]);
    if (dense.size() > 1) kept.push_back(dense.back());
    // The path was built from end to start, while callers expect the start first.
    std::reverse(kept.begin(), kept.end());
    return kept;
}

ArmSamples conformedArmSamples(bool side, Object3D* arch, int type, point start, point anchor, float offset,
                               point startDirection, point pushDirection, float gap)
{
    ArmSamples s;
    float k = isIntegralType(type) ? 3.33503f : 5.95f;
    if (!side) k = -k;
    // The path stops short of the anchor, on the side of it that the sign of k selects. The last
    // tangent set below points back to the anchor on both sides.
    const point E = anchor + pushDirection * k;
    s.points = makeConformedArmPath(side, arch, start, E, offset, 2.5f);
    const size_t n = s.points.size();
    if (n == 0) return s;
    s.tangents.resize(n);
    s.scales.assign(n, 1.0f);
    s.tangents[0] = -startDirection;
    if (n > 1) s.tangents[n - 1] = side ? -pushDirection : pushDirection;
    for (size_t i = 1; i + 1 < n; ++i) s.tangents[i] = meshkernel::normalized(s.points[i + 1] - s.points[i - 1]);

    auto append = [&s](float step, float scale) {
        const point T = s.tangents.back();
        s.points.push_back(s.points.back() + T * step);
        s.tangents.push_back(T);
        s.scales.push_back(scale);
    };
    // Both branches add 2.8 mm in a straight line, so a non-integral arm ends 5.95 - 2.8 = 3.15 mm
    // from the anchor. The flared one widens along an S curve over the first 1 mm: with gap 0.1, W
    // is 0.6 and the scales run from about 1.03 to 1.60.
    if (isFlaredType(type)) {
        const float W = (1.8f - 2.0f * gap) - 1.0f;
        for (int j = 0; j < 5; ++j)
            append(0.2f, 1.0f + W / (1.0f + std::exp(-10.0f * ((float(j) + 1.0f) / 5.0f - 0.5f))));
        append(1.8f, s.scales.back());
    } else if (!isIntegralType(type)) {
        append(2.8f, 1.0f);
    }
    s.regularCount = int(n);
    return s;
}

// Moves copies of a closed profile along the samples and joins them into a ribbon. The profile
// must already lie around the first sample, because A is derived from it there. Null when fewer
// than two rings remain.
Mesh* sweepArmProfile(Object3D* arch, const std::vector<point>& profile, const ArmSamples& samples, point up,
                      bool* clear, float clearance, bool dropEarly)
{
    const size_t m = profile.size();
    const size_t n = samples.points.size();
    if (m < 3 || n < 2) return nullptr;
    const point& p0 = profile[0];
    // The profile's plane comes from three points about a third of the outline apart, so the
    // direction in which the outline runs decides the sign of N.
    const point N = meshkernel::normalized(
        meshkernel::cross(profile[(2 * m) / 3] - p0, profile[m / 3] - p0));
    const point zAxis(0, 0, 1), xAxis(1, 0, 0), origin(0, 0, 0);
    const xform A = meshkernel::WCStoWCS(samples.points[0], N, up, origin, zAxis, xAxis);
    const meshkernel::meshDistance* distance = arch ? arch->getMeshDistance() : nullptr;

    std::vector<point> rings;
    rings.reserve(m * n);
    int ringCount = 0;
    for (size_t i = 0; i < n; ++i) {
        // The flag can only go from true to false, so the caller must set it to true beforehand.
        // It tests the sample points, not the profile's outline, and stops asking after the first
        // one that is too close.
        if (clear && *clear && distance) *clear = distance->getSignedDistanceFrom(samples.points[i]) > clearance;
        if (i == 0) {
            // The first ring is the profile itself, untransformed, so the arm starts exactly on
            // the given outline.
            rings.insert(rings.end(), profile.begin(), profile.end());
            ++ringCount;
            continue;
        }
        const xform B = meshkernel::WCStoWCS(origin, zAxis, xAxis, samples.points[i], samples.tangents[i], up);
        // Read from right to left: A brings the profile to the origin with its normal on z, the
        // scale then acts about the sample point, and B sets it at the sample.
        const xform ring = B * xform::scaling(double(samples.scales[i])) * A;
        std::vector<point> placed(m);
        for (size_t j = 0; j < m; ++j) placed[j] = ring * profile[j];
        // At a sharp bend near the start a ring can reach back behind the previous sample and fold
        // the surface. Such a ring is left out, and ringCount then falls below the sample count.
        if (dropEarly && i <= 3) {
            bool behind = false;
            for (const point& q : placed)
                if (meshkernel::dot(q - samples.points[i - 1], samples.tangents[i - 1]) < 0.01f) behind = true;
            if (behind) continue;
        }
        rings.insert(rings.end(), placed.begin(), placed.end());
        ++ringCount;
    }
    if (ringCount < 2) return nullptr;
    EntityConstructor ec;
    return ec.makeNCurvesRibbon(rings, int(m), ringCount, true);
}

Mesh* makeConformedArm(Object3D* arch, bool side, const std::vector<point>& profile, int type, bool* clear,
                       point start, point anchor, float offset, point up, point startDirection, point pushDirection,
                       float gap)
{
    if (!arch || profile.size() < 3) return nullptr;
    const ArmSamples s =
        conformedArmSamples(side, arch, type, start, anchor, offset, startDirection, pushDirection, gap);
    return sweepArmProfile(arch, profile, s, up, clear, kConformedArmClearance, true);
}

// Adds up the chords between evenly spaced parameters, so the length comes out slightly short on a
// bend and improves with count. The table has count + 1 entries; a count of 0 leaves only the
// start and returns 0.
float buildArcLengthTable(const meshkernel::nurbs::NurbsCurve& curve, ArcLengthTable* table, int count)
{
    table->parameters.clear();
    table->lengths.clear();
    table->parameters.reserve(size_t(std::max(count, 0)) + 1);
    table->lengths.reserve(size_t(std::max(count, 0)) + 1);
    Eigen::Vector3d previous = curve.point(0.0);
    table->parameters.push_back(0.0f);
    table->lengths.push_back(0.0f);
    double length = 0.0;
    for (int k = 1; k <= count; ++k) {
        const double t = double(k) / double(count);
        const Eigen::Vector3d p = curve.point(t);
        length += (p - previous).norm();
        previous = p;
        table->parameters.push_back(float(t));
        table->lengths.push_back(float(length));
    }
    return float(length);
}

// Inverse of the table, linear between entries; the lengths must ascend for the binary search.
// With lengths 0, 1, 3 at parameters 0, 0.5, 1, a length of 2 gives 0.75. Lengths outside the
// table give its first or last parameter.
float parameterAtArcLength(const ArcLengthTable& table, float length)
{
    const auto& L = table.lengths;
    if (L.empty()) return 0.0f;
    const auto it = std::lower_bound(L.begin(), L.end(), length);
    if (it == L.end()) return table.parameters.back();
    const size_t i = size_t(it - L.begin());
    if (i == 0) return table.parameters.front();
    const float span = L[i] - L[i - 1];
    const float w = span > 0.0f ? (length - L[i - 1]) / span : 0.0f;
    return table.parameters[i - 1] + w * (table.parameters[i] - table.parameters[i - 1]);
}

namespace {

meshkernel::nurbs::NurbsCurve quadraticCurve(const point& p0, const point& p1, const point& p2)
{
    meshkernel::nurbs::NurbsCurve curve;
    auto v = [](const point& p) { return Eigen::Vector3d(p[0], p[1], p[2]); };
    // Triple knots at both ends make the curve start at p0 and end at p2, while p1 only pulls it.
    curve.set(2, meshkernel::nurbs::KnotVector({0, 0, 0, 1, 1, 1}), {v(p0), v(p1), v(p2)});
    return curve;
}

}  // namespace

ArmSamples curvedArmSamples(bool side, int type, point start, point control, point anchor, point pushDirection,
                            float gap)
{
    ArmSamples s;
    const bool integral = isIntegralType(type);
    float k = integral ? 3.33503f : 5.0f;
    if (!side) k = -k;
    const point P2 = anchor + pushDirection * k;
    const meshkernel::nurbs::NurbsCurve curve = quadraticCurve(start, control, P2);
    ArcLengthTable table;
    const float L = buildArcLengthTable(curve, &table, 100);
    const float H = integral ? 0.0f : 2.5f;
    const float U = L - H;

    std::vector<float> lengths, scales;
    // Regular samples stand 0.75 apart and stop more than 0.1 before U, so none crowds the first
    // sample of the end zone. With L 10 and H 2.5, U is 7.5 and r is 10, the last one at 6.75.
    const int r = int(std::ceil((U - 0.1f) / 0.75f));
    for (int i = 0; i < r; ++i) {
        lengths.push_back(float(i) * 0.75f);
        scales.push_back(1.0f);
    }
    // An integral arm no longer than 0.1 would otherwise lose its start sample and leave the sweep
    // with a single ring.
    if (r <= 0 && integral) {
        lengths.push_back(0.0f);
        scales.push_back(1.0f);
    }
    s.regularCount = int(lengths.size());
    if (H > 0.0f) {
        const int q = int(std::ceil((L - U) / 0.3f));
        // The scale moves from about 1 to about F - 2 * gap along an S curve over the last 2.5 mm.
        // For a type that is not flared, a gap above roughly 0.023 makes W negative and the end
        // narrower.
        const float F = isFlaredType(type) ? 1.8f : 1.0465115f;
        const float W = F - 2.0f * gap - 1.0f;
        for (int j = 0; j < q; ++j) {
            const float sj = U + float(j) * 0.3f;
            lengths.push_back(sj);
            scales.push_back(1.0f + W / (1.0f + std::exp(-10.0f * ((sj - U) / (L - U) - 0.5f))));
        }
    }
    // The steps seldom land on L, so the curve's end is added with the last scale. In the example
    // above the samples of the end zone stop at 9.9 and this adds 10.
    if (lengths.empty() || std::fabs(lengths.back() - L) > 1e-6f) {
        lengths.push_back(L);
        scales.push_back(scales.empty() ? 1.0f : scales.back());
    }
    for (size_t i = 0; i < lengths.size(); ++i) {
        const double t = parameterAtArcLength(table, lengths[i]);
        s.points.push_back(eigenPoint(curve.point(t)));
        s.tangents.push_back(meshkernel::normalized(eigenPoint(curve.firstDerivative(t))));
        s.scales.push_back(scales[i]);
    }
    if (!integral) {
        s.points.push_back(s.points.back() + s.tangents.back() * 1.85f);
        s.tangents.push_back(s.tangents.back());
        s.scales.push_back(s.scales.back());
    }
    return s;
}

Mesh* makeCurvedArm(Object3D* arch, bool side, const std::vector<point>& profile, int type, bool* clear, point start,
                    point control, point anchor, point up, point pushDirection, float gap)
{
    if (!arch || profile.size() < 3) return nullptr;
    const ArmSamples s = curvedArmSamples(side, type, start, control, anchor, pushDirection, gap);
    Mesh* arm = sweepArmProfile(arch, profile, s, up, clear, kCurvedArmClearance, false);
    // Only the arm with side false gets a ball. A null sweep result is also passed on here, so the
    // samples below number at least two.
    if (!arm || side) return arm;

    // The ball on the right side's arm, at the middle of its regular part.
    const float o = isAestheticType(type) ? 0.65f : (isIntegralType(type) ? 0.2f : 0.25f);
    // An integral arm has no separate end zone, so the middle is taken over all its samples.
    // Otherwise 10 regular samples give c = 11 and the ball sits at index 5.
    const int c = isIntegralType(type) ? int(s.points.size()) : s.regularCount + 1;
    const size_t at = std::min(size_t(c / 2), s.points.size() - 1);
    EntityConstructor ec;
    std::unique_ptr<Mesh> ball(ec.make_sphere_polar(20, 20));
    const xform place = meshkernel::WCStoWCS(point(0, 0, 0), point(0, 0, 1), point(1, 0, 0), s.points[at],
                                             s.tangents[at], up);
    // Read from right to left: the sphere is halved, shifted by o across the arm, and only then
    // placed, so o is not affected by the scaling.
    meshkernel::apply_xform(ball.get(), place * xform::translation(0.0f, -o, 0.0f) * xform::scaling(0.5), true,
                            true);
    ball->need_normals(true);
    std::unique_ptr<Mesh> swept(arm);
    std::vector<Mesh*> pieces = meshkernel::booleanMeshes(meshkernel::BOOL_UNION, swept.get(), nullptr, ball.get(),
                                                          nullptr);
    // When the union yields nothing, the arm is handed back without its ball.
    if (pieces.empty()) return swept.release();
    auto* united = new Mesh;
    meshkernel::catMeshes(united, pieces, true);
    meshkernel::keepLargerCluster(united);
    return united;
}

// ---- transfer bite cuts ----

point offsettedCutScale(point h, float offset)
{
    // The longest axis is stretched by a fixed 1.5, the others grow by offset at their reach h.
    // For h = (2, 5, 1) and offset 0.1 the factors are 1.05, 1.5 and 1.1. On a tie the earlier
    // axis counts as longest, and a reach of 0 keeps factor 1 to avoid the division.
    int k = 0;
    if (h[1] > h[0]) k = 1;
    if (h[2] > h[0] && h[2] > h[1]) k = 2;
    point s;
    for (int a = 0; a < 3; ++a) s[a] = a == k ? 1.5f : (h[a] > 0.0f ? (offset + h[a]) / h[a] : 1.0f);
    return s;
}

Mesh* getOffsettedCut(const Mesh* mesh, float offset)
{
    if (!mesh) return nullptr;
    // The source mesh stays unchanged; the caller owns the copy that is returned.
    auto* copy = new Mesh(const_cast<Mesh*>(mesh), false, false);
    copy->need_bbox(true);
    const point c = copy->bbox.valid ? (copy->bbox.min + copy->bbox.max) * 0.5f : point(0, 0, 0);

    LibMVOBB box;
    const int n = int(mesh->vertices.size());
    box.setPointCloudNumber(n);
    for (int i = 0; i < n; ++i) {
        const point& p = mesh->vertices[size_t(i)];
        box.setPointCloudData(i, p[0], p[1], p[2]);
    }
    box.eval(0.001, 0.1, 500, 5, 0, 5);
    const Eigen::Matrix3d R = box.getTransformationMatrix();
    xform Rx;
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) Rx(r, col) = R(r, col);
    // Only the rotation is taken from the fitted box; the centre is c from the plain bounds. T
    // moves c to the origin and then turns the box axes onto x, y and z.
    const xform T = meshkernel::invert_xform(Rx) * xform::translation(-c);

    meshkernel::apply_xform(copy, T, true, true);
    // The bounds are needed again after the turn, because h must be the reach from c along the box
    // axes, not along the scene axes.
    copy->need_bbox(true);
    const point h = copy->bbox.max;
    const point s = offsettedCutScale(h, offset);
    // Scaling happens while the copy is still aligned with its box, and the inverse of T then puts
    // it back in place with c unmoved.
    meshkernel::apply_xform(copy, meshkernel::invert_xform(T) * xform::scaling(s[0], s[1], s[2]), true, true);
    copy->need_normals(true);
    return copy;
}

}  // namespace distalizer
