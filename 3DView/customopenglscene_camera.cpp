// The camera of the 3D view: its state, the matrices built from it, resize and
// projection, fits, view presets, rotation centre, the drag steps (trackball,
// pan, zoom) and the projections other parts of the view use (screen position of
// a world point, picking ray, pick scale).
#include <QtMath>
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "HandlersManager.h"
#include "Object3D.h"
#include "customopenglscene.h"

namespace {

// The reset angles give a view along scene +y: viewRotation() then maps (x, y, z) to (x, z, -y),
// so x runs right, z runs up and -y points at the viewer.
constexpr double kInitialPhi = 1.5707963267948966;
constexpr double kInitialTheta = 1.5707963267948966;
constexpr double kInitialPsi = -1.5707963267948966;

// Row-major 3x3 helpers for the trackball.
using Mat3 = double[3][3];

// The shorter side always spans -1 to 1 and the longer one grows with the aspect ratio, so a view
// unit has the same pixel size both ways. 800 x 400 gives x in -2..2 and y in -1..1. Both sizes
// must be positive.
void viewLimits(float w, float h, float* limits)
{
    limits[0] = -1.0f;
    limits[1] = 1.0f;
    limits[2] = -1.0f;
    limits[3] = 1.0f;
    limits[4] = -1000.0f;
    limits[5] = 1000.0f;
    if (w > h) {
        limits[0] = -w / h;
        limits[1] = w / h;
    } else {
        limits[2] = -h / w;
        limits[3] = h / w;
    }
}

// Point of the unit trackball sphere under a view position.
void trackballPoint(double u, double v, double* out)
{
    // Inside the unit disc the position is lifted onto the sphere: (0.6, 0) becomes (0.6, 0, 0.8).
    const double d2 = u * u + v * v;
    if (d2 < 1.0) {
        out[0] = u;
        out[1] = v;
        out[2] = std::sqrt(1.0 - d2);
    } else {
        // Outside the disc the position is pulled back to the sphere's outline: (3, 4) becomes
        // (0.6, 0.8, 0). Here l is at least 1, so the division cannot fail.
        const double l = std::sqrt(d2);
        out[0] = u / l;
        out[1] = v / l;
        out[2] = 0.0;
    }
}

}  // namespace

// ---------------------------------------------------------------- state

void CustomOpenGLScene::resetCamera()
{
    shift[0] = shift[1] = shift[2] = 0.0;
    zoom = 1.0;
    phi = kInitialPhi;
    theta = kInitialTheta;
    psi = kInitialPsi;
}

// Scene to view rotation, Rz(phi) * Ry(theta) * Rz(psi). Its third row is the direction toward the
// viewer in scene coordinates. The closed forms in RotateModel, getPickingDirection and
// getViewDirection depend on this exact order of factors.
meshkernel::xform CustomOpenGLScene::viewRotation() const
{
    using X = meshkernel::xform;
    return X::rotation(phi, 0.0, 0.0, 1.0) * X::rotation(theta, 0.0, 1.0, 0.0) * X::rotation(psi, 0.0, 0.0, 1.0);
}

QMatrix4x4 CustomOpenGLScene::buildModelViewMatrix() const
{
    // Maps a scene point p to zoom * (R * p + shift). The shift is therefore in view axes and in
    // units before the zoom. pickingOrigin inverts this formula, so the two must change together.
    QMatrix4x4 m;
    m.scale(float(zoom));
    m.translate(float(shift[0]), float(shift[1]), float(shift[2]));
    m.rotate(float(phi * 180.0 / M_PI), 0.0f, 0.0f, 1.0f);
    m.rotate(float(theta * 180.0 / M_PI), 0.0f, 1.0f, 0.0f);
    m.rotate(float(psi * 180.0 / M_PI), 0.0f, 0.0f, 1.0f);
    return m;
}

// The normal matrix and the product both derive from modelView, so it is built first. getVPPoint
// reads the stored product and follows a camera or size change only after this has run, while the
// picking methods read zoom, shift and angles directly.
void CustomOpenGLScene::updateViewMatrices()
{
    modelView = buildModelViewMatrix();
    normalMatrix = modelView.normalMatrix();
    modelViewProjection = projection * modelView;
}

// Sets the shift to -R * c, which puts c at the view origin, the middle of the view. It uses the
// current angles, so they have to be set before the call; any earlier pan is lost.
void CustomOpenGLScene::recentreOn(const meshkernel::point& c)
{
    const meshkernel::xform R = viewRotation();
    for (int i = 0; i < 3; ++i) {
        const double v = R(i, 0) * c[0] + R(i, 1) * c[1] + R(i, 2) * c[2];
        // Rounded to float, so the stored shift is exactly the value buildModelViewMatrix passes
        // on.
        shift[i] = double(float(-v));
    }
}

void CustomOpenGLScene::markHandlers()
{
    // An assignment, not a one-way set: with no manager or no handlers the flag is cleared.
    handlersDirty = handlersManager != nullptr && handlersManager->haveHandlers();
}

// Zoom at which a sphere of radius r fills 80% of the tighter half extent. With limits of 2 and 1
// and r = 5, e is max(10/4, 10/2) = 5 and the zoom 0.16, so the radius covers 0.8 of the half
// height 1. The test on e avoids dividing by zero for a zero radius or one lost in float rounding.
double CustomOpenGLScene::fitZoom(const meshkernel::point& c, float r) const
{
    const float nx = (c[0] + r) - (c[0] - r);
    const float ny = (c[1] + r) - (c[1] - r);
    const double e = std::max(double(nx) / (2.0 * projectionLimits[1]), double(ny) / (2.0 * projectionLimits[3]));
    if (std::fabs(e) < 2.220446049250313e-16) return 0.8;
    return 0.8 / e;
}

// ---------------------------------------------------------------- fits

void CustomOpenGLScene::ZoomAll(bool keepZoom)
{
    // Runs ahead of recentreOn and fitZoom, which read sceneCenter and sceneRadius.
    updateSceneCenterAndSize();
    recentreOn(sceneCenter);
    if (!keepZoom) zoom = fitZoom(sceneCenter, sceneRadius);
    markHandlers();
    emit viewProgrammaticallyChanged();
    update();
}

void CustomOpenGLScene::fitAllView(bool front)
{
    // Zero angles make the rotation the identity: scene x right, y up, z toward the viewer. They
    // are set before ZoomAll because its recentring uses them.
    if (front) phi = theta = psi = 0.0;
    ZoomAll(false);
}

void CustomOpenGLScene::fitViewObject(Object3D* shell, bool keepZoom)
{
    if (shell == nullptr || !shell->isVisible()) return;
    // The bounds start inverted, so the first real coordinate can replace both ends.
    meshkernel::point lo(1e38f, 1e38f, 1e38f), hi(-1e38f, -1e38f, -1e38f);
    shell->updateBBox(lo, hi);
    const meshkernel::point o((lo[0] + hi[0]) / 2.0f, (lo[1] + hi[1]) / 2.0f, (lo[2] + hi[2]) / 2.0f);
    float r = 1.0f;
    shell->updateViewRadius(o, r);
    // Remembered as the centre, so that a later updateViewDirection brings this shell, not the
    // whole scene, back to the middle.
    sceneCenter = o;
    recentreOn(o);
    if (!keepZoom) zoom = fitZoom(o, r);
    markHandlers();
    emit viewProgrammaticallyChanged();
    update();
}

void CustomOpenGLScene::ZoomBox(meshkernel::box box, bool keepZoom)
{
    const meshkernel::point o((box.min[0] + box.max[0]) / 2.0f, (box.min[1] + box.max[1]) / 2.0f,
                              (box.min[2] + box.max[2]) / 2.0f);
    sceneCenter = o;
    recentreOn(o);
    if (!keepZoom) {
        const float dx = box.max[0] - box.min[0], dy = box.max[1] - box.min[1], dz = box.max[2] - box.min[2];
        // Half the diagonal is the radius of the sphere around the box, so the fit does not depend
        // on the orientation. A 3 x 4 x 12 box has diagonal 13 and r = 6.5.
        const float r = std::sqrt(dx * dx + dy * dy + dz * dz) / 2.0f;
        zoom = fitZoom(o, r);
    }
    markHandlers();
    emit viewProgrammaticallyChanged();
    update();
}

// ---------------------------------------------------------------- directions and centre

void CustomOpenGLScene::updateViewDirection(double newPhi, double newTheta, double newPsi)
{
    phi = newPhi;
    theta = newTheta;
    psi = newPsi;
    // Must follow the new angles, since the shift that centres a point depends on the rotation.
    // The zoom is kept, a pan is not.
    recentreOn(sceneCenter);
    markHandlers();
    emit viewProgrammaticallyChanged();
    update();
}

// Finds the angles from the images of the scene's x, y and z axes in view coordinates, that is,
// the columns a, b and c of the rotation. For a = (1, 0, 0), b = (0, 0, -1), c = (0, 1, 0) it
// gives f = t = pi/2 and p = -pi/2, the angles of resetCamera.
void CustomOpenGLScene::changeViewDirections(meshkernel::point a, meshkernel::point b, meshkernel::point c)
{
    float f = atan2f(c[1], c[0]);
    float t = atan2f(std::sqrt(c[0] * c[0] + c[1] * c[1]), c[2]);
    // Adding pi to f while negating t describes the same direction c, and keeps phi from being
    // negative. c = (0, -1, 0) turns f = -pi/2, t = pi/2 into f = pi/2, t = -pi/2.
    if (f < 0.0f) {
        f = f + 3.1415927f;
        t = -t;
    }
    const float s = std::sin(f), k = std::cos(f);
    // Turning a and b back by f leaves sin(p) and cos(p) in their second components.
    const float p = atan2f(a[1] * k - a[0] * s, b[1] * k - b[0] * s);
    updateViewDirection(f, t, p);
}

// Turns the view while the point keep stays where it is on screen, or moves just far enough to lie
// well inside the view. Its view position has to be taken first, because changeViewDirections
// replaces both the angles and the shift.
void CustomOpenGLScene::turnViewKeeping(meshkernel::point keep, meshkernel::point a, meshkernel::point b,
                                        meshkernel::point c)
{
    // View coordinates before the zoom: R * p + shift.
    const meshkernel::point before = viewRotation() * keep;
    double v[3];
    for (int i = 0; i < 3; ++i) v[i] = double(before[i]) + shift[i];
    changeViewDirections(a, b, c);
    // Within four fifths of the view's half extents (view units before the zoom).
    const double z = zoom > 0.0 ? zoom : 1.0;
    // Divided by the zoom because v is in units before it: limits of -2..2 at zoom 0.5 give hx =
    // 3.2, which is 1.6 on screen. The tests for a positive extent keep std::clamp from getting
    // reversed bounds.
    const double hx = 0.8 * double(projectionLimits[1] - projectionLimits[0]) / (2.0 * z);
    const double hy = 0.8 * double(projectionLimits[3] - projectionLimits[2]) / (2.0 * z);
    if (hx > 0.0) v[0] = std::clamp(v[0], -hx, hx);
    if (hy > 0.0) v[1] = std::clamp(v[1], -hy, hy);
    const meshkernel::point after = viewRotation() * keep;
    // Solves R * keep + shift = v for the new rotation, replacing the shift left by the
    // recentring. The signal below is the one that carries this final shift.
    for (int i = 0; i < 3; ++i) shift[i] = v[i] - double(after[i]);
    markHandlers();
    emit viewProgrammaticallyChanged();
    update();
}

// RotateModel turns about the view origin, so a point becomes the rotation centre by being moved
// there. Storing it in sceneCenter also makes updateViewDirection return to it.
void CustomOpenGLScene::setRotationCenter(meshkernel::point centre)
{
    sceneCenter = centre;
    recentreOn(centre);
    markHandlers();
    emit viewProgrammaticallyChanged();
    update();
}

void CustomOpenGLScene::setRotationCenter(double x, double y, double z)
{
    setRotationCenter(meshkernel::point(float(x), float(y), float(z)));
}

void CustomOpenGLScene::setRotation(double newPhi, double newTheta, double newPsi, double shiftX, double shiftY,
                                    double shiftZ)
{
    // An exact comparison: writing the same camera back emits nothing, so a slot that echoes the
    // values cannot start an endless exchange. The shift is taken as given, without recentring.
    if (newPhi == phi && newTheta == theta && newPsi == psi && shiftX == shift[0] && shiftY == shift[1] &&
        shiftZ == shift[2])
        return;
    phi = newPhi;
    theta = newTheta;
    psi = newPsi;
    shift[0] = shiftX;
    shift[1] = shiftY;
    shift[2] = shiftZ;
    markHandlers();
    emit viewProgrammaticallyChanged();
    update();
}

void CustomOpenGLScene::setShift(double x, double y, double z)
{
    if (x == shift[0] && y == shift[1] && z == shift[2]) return;
    shift[0] = x;
    shift[1] = y;
    shift[2] = z;
    markHandlers();
    emit viewProgrammaticallyChanged();
    update();
}

// Scales about the middle of the view. Unlike the setters above, the two zoom steps emit no
// signal.
void CustomOpenGLScene::setZoomIn(float factor)
{
    zoom = zoom * factor;
    markHandlers();
    update();
}

void CustomOpenGLScene::setZoomOut(float factor)
{
    zoom = zoom / factor;
    markHandlers();
    update();
}

// ---------------------------------------------------------------- projection

void CustomOpenGLScene::SetLimits(float width, float height, float* x, float* y, float* z)
{
    float l[6];
    viewLimits(width, height, l);
    x[0] = l[0];
    x[1] = l[1];
    y[0] = l[2];
    y[1] = l[3];
    z[0] = l[4];
    z[1] = l[5];
}

void CustomOpenGLScene::resize(int width, int height)
{
    viewportWidth = float(width);
    viewportHeight = float(height);
    // Done before the size check, so the overlays are placed even for a view without area.
    placeOverlays(viewportWidth, viewportHeight);
    // A view without area (a collapsed or minimised window) keeps the last
    // projection: its aspect ratio would put infinities into the camera.
    if (width <= 0 || height <= 0) return;
    viewLimits(viewportWidth, viewportHeight, projectionLimits);
    // ortho() multiplies onto the current matrix, so the previous projection has to be cleared
    // first.
    projection.setToIdentity();
    projection.ortho(projectionLimits[0], projectionLimits[1], projectionLimits[2], projectionLimits[3],
                     projectionLimits[4], projectionLimits[5]);
}

// ---------------------------------------------------------------- drag steps

void CustomOpenGLScene::RotateModel(const QPoint& position)
{
    // One trackball step from lastMousePosition to the given position; the caller moves
    // lastMousePosition on afterwards. No signal is emitted here: mouseReleaseEvent does that once
    // at the end of a drag.
    const QRectF rect = sceneRect();
    const double W = rect.width(), H = rect.height();
    const double right = projectionLimits[1], top = projectionLimits[3];
    const QPoint p = lastMousePosition;

    double P[3], Q[3];
    // Pixels become view units, with y flipped because pixel rows grow downwards. In an 800 x 400
    // view, pixel (400, 200) gives (0, 0, 1) and (600, 200) gives (1, 0, 0).
    trackballPoint(right * (2.0 * p.x() / W - 1.0), top * (2.0 * (H - p.y()) / H - 1.0), P);
    trackballPoint(right * (2.0 * position.x() / W - 1.0), top * (2.0 * (H - position.y()) / H - 1.0), Q);

    // For unit vectors the cross product has the sine of the turn as its length and k is the
    // cosine, so no angle has to be computed.
    const double a[3] = {P[1] * Q[2] - P[2] * Q[1], P[2] * Q[0] - P[0] * Q[2], P[0] * Q[1] - P[1] * Q[0]};
    const double k = P[0] * Q[0] + P[1] * Q[1] + P[2] * Q[2];
    // Opposite points of the sphere leave the turn undefined: skip the step.
    if (!(1.0 + k > 1e-12)) return;

    // Step rotation taking P to Q: k I + [a]x + a a^T / (1 + k).
    Mat3 S;
    const double ax[3][3] = {{0.0, -a[2], a[1]}, {a[2], 0.0, -a[0]}, {-a[1], a[0], 0.0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) S[i][j] = (i == j ? k : 0.0) + ax[i][j] + a[i] * a[j] / (1.0 + k);

    // Toward the viewer for the angles before this step (sort key below).
    meshkernel::point d(float(-std::sin(theta) * std::cos(psi)), float(std::sin(theta) * std::sin(psi)),
                        float(std::cos(theta)));
    {
        const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (l > 0.0f) d = meshkernel::point(d[0] / l, d[1] / l, d[2] / l);
    }

    // The view turns about the view origin.
    double s2[3];
    // The step applies to the whole view position: S * (R * p + shift) = (S * R) * p + S * shift.
    // Without turning the shift, a panned scene would turn about the wrong point. s2 is needed
    // because each component reads all three old ones.
    for (int i = 0; i < 3; ++i) s2[i] = S[i][0] * shift[0] + S[i][1] * shift[1] + S[i][2] * shift[2];
    for (int i = 0; i < 3; ++i) shift[i] = s2[i];

    // Read from the old angles, so it has to come before theta, phi and psi are overwritten.
    const meshkernel::xform R = viewRotation();
    Mat3 M;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) M[i][j] = S[i][0] * R(0, j) + S[i][1] * R(1, j) + S[i][2] * R(2, j);

    // Rounding can push the element just past 1, where acos would return NaN.
    const double t = std::clamp(M[2][2], -1.0, 1.0);
    theta = std::acos(t);
    const double s = std::sqrt(1.0 - t * t);
    if (s > 1e-5) {
        phi = std::atan2(M[1][2] / s, M[0][2] / s);
        psi = std::atan2(M[2][1] / s, -M[2][0] / s);
    } else {
        // With theta at 0 or pi both z rotations share one axis and only their combination is
        // defined, so psi is set to 0 and phi takes the whole turn.
        psi = 0.0;
        phi = t > 0.0 ? std::atan2(M[1][0], M[0][0]) : std::atan2(-M[1][0], -M[0][0]);
    }

    markHandlers();

    // Shells whose nearest extent is farthest from the viewer come first.
    auto key = [&d](Object3D* o) {
        meshkernel::point c;
        float r = 0.0f;
        o->getCenterAndRadius(c, r);
        return d[0] * (c[0] + r * d[0]) + d[1] * (c[1] + r * d[1]) + d[2] * (c[2] + r * d[2]);
    };
    // Reorders shellList itself, so an index or iterator into it does not survive a drag step.
    std::sort(shellList.begin(), shellList.end(), [&key](Object3D* x, Object3D* y) { return key(x) < key(y); });

    update();
}

void CustomOpenGLScene::ShiftModel(const QPoint& position)
{
    const QRectF rect = sceneRect();
    const double W = rect.width(), H = rect.height();
    const double right = projectionLimits[1], top = projectionLimits[3];
    const QPoint p = lastMousePosition;
    // Dividing by the zoom makes the scene follow the pointer. With width 800, limit 2 and zoom
    // 0.5, a move of 100 pixels shifts by 2 * (200 / 800) / 0.5 = 1 unit, which is again 100
    // pixels on screen.
    shift[0] += right * (2.0 * position.x() / W - 1.0) / zoom - right * (2.0 * p.x() / W - 1.0) / zoom;
    shift[1] += top * (2.0 * (H - position.y()) / H - 1.0) / zoom - top * (2.0 * (H - p.y()) / H - 1.0) / zoom;
    markHandlers();
    update();
}

void CustomOpenGLScene::ZoomModel(const QPoint& position)
{
    const double H = sceneRect().height();
    const QPoint p = lastMousePosition;
    // Dragging down enlarges, dragging up shrinks: 40 pixels in a height of 400 give a factor of
    // 1.2. Dividing for the way up keeps the zoom positive.
    const double f = 1.0 + 2.0 * std::abs(position.y() - p.y()) / H;
    if (position.y() >= p.y())
        zoom = zoom * f;
    else
        zoom = zoom / f;
    markHandlers();
    update();
}

// ---------------------------------------------------------------- projections

meshkernel::point CustomOpenGLScene::getVPPoint(meshkernel::point p) const
{
    const QVector4D v = modelViewProjection * QVector4D(p[0], p[1], p[2], 1.0f);
    float x = v.x(), y = v.y();
    if (v.w() != 1.0f) {
        x /= v.w();
        y /= v.w();
    }
    // Clip coordinates -1..1 become pixels with y pointing down: (0.5, 0.5) in an 800 x 400 view
    // is pixel (600, 100).
    return meshkernel::point(viewportWidth * (1.0f + x) / 2.0f, viewportHeight * (1.0f - y) / 2.0f, 0.0f);
}

// The third row of the rotation, negated: away from the viewer in scene coordinates. At the reset
// angles it is (0, 1, 0).
meshkernel::point CustomOpenGLScene::getPickingDirection() const
{
    return meshkernel::point(float(std::sin(theta) * std::cos(psi)), float(-std::sin(theta) * std::sin(psi)),
                             float(-std::cos(theta)));
}

meshkernel::point CustomOpenGLScene::getViewDirection() const
{
    return meshkernel::point(float(-std::sin(theta) * std::cos(psi)), float(std::sin(theta) * std::sin(psi)),
                             float(std::cos(theta)));
}

void CustomOpenGLScene::getPickingData(const QPoint& position, float* origin, float* direction) const
{
    const meshkernel::dvec3 o = pickingOrigin(position.x(), position.y());
    for (int i = 0; i < 3; ++i) origin[i] = float(o[i]);

    const meshkernel::xform Rinv = meshkernel::invert_xform(viewRotation());
    // The third column of the inverse is the view's z axis in the scene; the minus sign makes the
    // ray run away from the viewer. It is the same for every pixel.
    double d[3] = {-Rinv(0, 2), -Rinv(1, 2), -Rinv(2, 2)};
    const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (l > 0.0) {
        for (double& c : d) c /= l;
    } else {
        d[0] = 1.0;
        d[1] = d[2] = 0.0;
    }
    for (int i = 0; i < 3; ++i) direction[i] = float(d[i]);
}

meshkernel::dvec3 CustomOpenGLScene::pickingOrigin(double px, double py) const
{
    const QRectF rect = sceneRect();
    const double W = rect.width(), H = rect.height();
    const double right = projectionLimits[1], top = projectionLimits[3];
    // Undoes the zoom, then the shift, then the rotation. The start lies two scene radii in front
    // of the view origin, on the viewer's side. The zoom must not be 0.
    const meshkernel::dvec3 v(right * (2.0 * px / W - 1.0) / zoom - shift[0],
                              top * (2.0 * (H - py) / H - 1.0) / zoom - shift[1], 2.0 * sceneRadius - shift[2]);
    return meshkernel::invert_xform(viewRotation()) * v;
}

void CustomOpenGLScene::pickHandlerData(QPoint pixel, meshkernel::point& origin, meshkernel::point& direction) const
{
    getPickingData(pixel, origin.data(), direction.data());
}

// Mode 1 returns the zoom, mode 0 the pixels per scene unit, other modes a measure without the
// zoom. With width 800, limit 2 and zoom 0.5, ten pixels span d = 0.1 units: mode 0 gives 100, the
// others 0.2 / 0.05 = 4.
float CustomOpenGLScene::getVPScale(int mode) const
{
    if (mode == 1) return float(zoom);
    const QRectF rect = sceneRect();
    const double cx = std::floor(rect.width() / 2.0), cy = std::floor(rect.height() / 2.0);
    // Unprojected in double: at a high zoom the ten pixels span less than a float
    // step of the scene's coordinates.
    const meshkernel::dvec3 a = pickingOrigin(cx, cy), b = pickingOrigin(cx + 10.0, cy);
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (mode == 0) return float(10.0 / d);
    return float(0.2 / (d * zoom));
}

meshkernel::point CustomOpenGLScene::getNearPointView(meshkernel::point p, float offset) const
{
    const QRectF rect = sceneRect();
    const QPoint middle(int(rect.width() * 0.5), int(rect.height() * 0.5));
    float o[3], d[3];
    getPickingData(middle, o, d);
    const meshkernel::point origin(o[0], o[1], o[2]), direction(d[0], d[1], d[2]);
    // Depth of p along the ray through the middle of the view, less the offset. The result is the
    // point of that ray level with p, moved toward the viewer by a positive offset.
    const float t = meshkernel::dot(p - origin, direction) - offset;
    return origin + t * direction;
}
