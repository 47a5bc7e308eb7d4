// The orthographic camera of the scene: rotation and view coordinates, projection
// limits, fits, view presets, rotation centre, drag steps, the screen/world
// mappings used by picking and the handle manager, and when the view reports a
// programmatic change. Headless: a frame's matrices come from updateViewMatrices.
#include <QVector3D>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "Mesh.h"
#include "Object3D.h"
#include "TestMeshes.h"
#include "SceneTestKit.h"
#include "customopenglscene.h"

using meshkernel::point;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A scene laid out the way the graphics view does it: scene rectangle first,
// then resize.
using scenetest::makeScene;

// View coordinates zoom * (R p + shift) as the frame builds them.
QVector3D viewOf(const CustomOpenGLScene& s, const point& p)
{
    return s.buildModelViewMatrix().map(QVector3D(p[0], p[1], p[2]));
}

// R applied to p (without zoom and shift).
QVector3D rotate(const CustomOpenGLScene& s, const point& p)
{
    const QVector3D v = viewOf(s, p), o = viewOf(s, point(0, 0, 0));
    return (v - o) / float(s.getZoom());
}

void expectVec(const QVector3D& got, const QVector3D& want, float tol, const char* what)
{
    EXPECT_NEAR(got.x(), want.x(), tol) << what;
    EXPECT_NEAR(got.y(), want.y(), tol) << what;
    EXPECT_NEAR(got.z(), want.z(), tol) << what;
}

void expectMatrix(const QMatrix4x4& got, const QMatrix4x4& want, float tol)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(got(r, c), want(r, c), tol) << "row " << r << " column " << c;
}

// A shell whose kept bounding sphere is exactly (centre, r).
Object3D* addShell(CustomOpenGLScene& s, const QString& name, point centre, float r)
{
    Object3D* o = s.setObject(testmesh::tetrahedron(), name);
    o->getMesh()->bsphere.center = centre;
    o->getMesh()->bsphere.r = r;
    o->getMesh()->bsphere.valid = true;
    return o;
}

struct SignalCounter {
    int count = 0;
    QMetaObject::Connection connection;
    explicit SignalCounter(CustomOpenGLScene& s)
    {
        connection = QObject::connect(&s, &CustomOpenGLScene::viewProgrammaticallyChanged, [this] { ++count; });
    }
    ~SignalCounter() { QObject::disconnect(connection); }
};

}  // namespace

TEST(SceneCamera, RotationAndViewCoordinatesOfKnownPoints)
{
    struct Case {
        const char* name;
        double phi, theta, psi;
        QVector3D X, Y, Z;  // images of the world axes
        QVector3D look;     // picking direction
    };
    const Case cases[] = {
        // Initial: world X right, Z up, -Y toward the viewer; looks along +Y.
        {"initial", kPi / 2, kPi / 2, -kPi / 2, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 1, 0}},
        {"front", 0, 0, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}},
        {"turned over", kPi / 2, -kPi / 2, -kPi / 2, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, -1, 0}},
    };
    auto s = makeScene();
    for (const Case& c : cases) {
        s->setRotation(c.phi, c.theta, c.psi, 1.0, 2.0, 3.0);
        expectVec(rotate(*s, point(1, 0, 0)), c.X, 1e-5f, c.name);
        expectVec(rotate(*s, point(0, 1, 0)), c.Y, 1e-5f, c.name);
        expectVec(rotate(*s, point(0, 0, 1)), c.Z, 1e-5f, c.name);
        const point d = s->getPickingDirection(), v = s->getViewDirection();
        expectVec(QVector3D(d[0], d[1], d[2]), c.look, 1e-6f, c.name);
        expectVec(QVector3D(v[0], v[1], v[2]), -c.look, 1e-6f, c.name);
        // The shift is added after the rotation, then everything is zoomed.
        const float z = float(s->getZoom());
        expectVec(viewOf(*s, point(0, 0, 0)), QVector3D(1, 2, 3) * z, 1e-5f, c.name);
        expectVec(viewOf(*s, point(2, 0, 0)), (QVector3D(1, 2, 3) + 2 * c.X) * z, 1e-5f, c.name);
    }
}

TEST(SceneCamera, ResizeSetsLimitsAndProjection)
{
    struct Case {
        int w, h;
        float l, r, b, t;
    };
    const Case cases[] = {
        {800, 600, -4.f / 3, 4.f / 3, -1, 1},
        {600, 800, -1, 1, -4.f / 3, 4.f / 3},
        {500, 500, -1, 1, -1, 1},
    };
    for (const Case& c : cases) {
        auto s = makeScene(c.w, c.h);
        const float* lim = s->getProjectionLimits();
        EXPECT_FLOAT_EQ(lim[0], c.l);
        EXPECT_FLOAT_EQ(lim[1], c.r);
        EXPECT_FLOAT_EQ(lim[2], c.b);
        EXPECT_FLOAT_EQ(lim[3], c.t);
        EXPECT_FLOAT_EQ(lim[4], -1000);
        EXPECT_FLOAT_EQ(lim[5], 1000);
        EXPECT_FLOAT_EQ(s->getViewportWidth(), float(c.w));
        EXPECT_FLOAT_EQ(s->getViewportHeight(), float(c.h));
        QMatrix4x4 ortho;
        ortho.ortho(c.l, c.r, c.b, c.t, -1000, 1000);
        expectMatrix(s->getProjectionMatrix(), ortho, 1e-7f);

        float x[2], y[2], z[2];
        CustomOpenGLScene::SetLimits(float(c.w), float(c.h), x, y, z);
        EXPECT_FLOAT_EQ(x[1], c.r);
        EXPECT_FLOAT_EQ(y[0], c.b);
        EXPECT_FLOAT_EQ(z[0], -1000);
    }

    // A view without area keeps the last projection: no infinities reach the camera.
    auto s = makeScene(800, 600);
    const double zoomBefore = s->getZoom();
    s->resize(0, 0);
    s->resize(640, 0);
    EXPECT_FLOAT_EQ(s->getProjectionLimits()[1], 4.f / 3);
    EXPECT_FLOAT_EQ(s->getProjectionLimits()[3], 1.f);
    s->ZoomAll(false);
    EXPECT_TRUE(std::isfinite(s->getZoom()));
    EXPECT_DOUBLE_EQ(s->getZoom(), zoomBefore);
    // resize moves neither the shift nor the zoom.
    s->setShift(1, 2, 3);
    s->resize(300, 900);
    EXPECT_DOUBLE_EQ(s->getShift()[0], 1.0);
    EXPECT_DOUBLE_EQ(s->getZoom(), zoomBefore);
}

TEST(SceneCamera, FitsCentreAndSizeTheScene)
{
    auto s = makeScene();
    // Empty scene: centre (0,0,0), radius 1 -> zoom 0.8 (the top limit 1 decides).
    s->ZoomAll(false);
    EXPECT_DOUBLE_EQ(s->getZoom(), 0.8);

    addShell(*s, "shell", point(10, 0, 0), 5);
    s->setRotation(0, 0, 0, 0, 0, 0);
    SignalCounter sig(*s);
    s->ZoomAll(false);
    EXPECT_EQ(sig.count, 1);
    EXPECT_DOUBLE_EQ(s->getShift()[0], -10.0);
    EXPECT_DOUBLE_EQ(s->getShift()[1], 0.0);
    EXPECT_NEAR(s->getZoom(), 0.16, 1e-12);

    // Keep zoom: only recentre.
    s->setZoomIn(2.0f);
    s->ZoomAll(true);
    EXPECT_NEAR(s->getZoom(), 0.32, 1e-12);

    // The sphere's diameter spans 80 % of the shorter side on screen.
    s->ZoomAll(false);
    s->updateViewMatrices();
    const point a = s->getVPPoint(point(10, -5, 0)), b = s->getVPPoint(point(10, 5, 0));
    EXPECT_NEAR(a[1] - b[1], 0.8f * 600, 1e-3);
    EXPECT_NEAR(a[0], 400, 1e-3);

    // fitViewObject: the shell alone, its centre becomes the rotation centre.
    Object3D* other = addShell(*s, "other", point(0, 0, -50), 2);
    sig.count = 0;
    s->fitViewObject(other);
    EXPECT_EQ(sig.count, 1);
    EXPECT_FLOAT_EQ(s->getSceneCenter()[2], -50.0f);
    EXPECT_DOUBLE_EQ(s->getShift()[2], 50.0);
    EXPECT_NEAR(s->getZoom(), 0.8 / 2.0, 1e-12);
    const double zoomFit = s->getZoom();
    s->fitViewObject(other, true);
    EXPECT_DOUBLE_EQ(s->getZoom(), zoomFit);

    // A hidden shell (or none) changes nothing.
    other->setVisible(false);
    s->setShift(7, 7, 7);
    sig.count = 0;
    s->fitViewObject(other);
    s->fitViewObject(nullptr);
    EXPECT_EQ(sig.count, 0);
    EXPECT_DOUBLE_EQ(s->getShift()[0], 7.0);

    // ZoomBox: centre of the box, radius half its diagonal.
    meshkernel::box box(point(0, 0, 0), point(6, 8, 0));
    s->ZoomBox(box, false);
    EXPECT_EQ(sig.count, 1);
    EXPECT_FLOAT_EQ(s->getSceneCenter()[0], 3.0f);
    EXPECT_FLOAT_EQ(s->getSceneCenter()[1], 4.0f);
    EXPECT_DOUBLE_EQ(s->getShift()[0], -3.0);
    EXPECT_DOUBLE_EQ(s->getShift()[1], -4.0);
    EXPECT_NEAR(s->getZoom(), 0.8 / 5.0, 1e-12);

    // fitAllView(true): the front view, whose frame rotation is the identity.
    s->setRotation(0.3, 1.1, -0.7, 0, 0, 0);
    s->fitAllView(true);
    const QVector3D ang(float(s->getViewAngles()[0]), float(s->getViewAngles()[1]), float(s->getViewAngles()[2]));
    EXPECT_EQ(ang, QVector3D(0, 0, 0));
    s->updateViewMatrices();
    QMatrix4x4 rot = s->getModelViewMatrix();
    rot.setColumn(3, QVector4D(0, 0, 0, 1));
    QMatrix4x4 want;
    want.scale(float(s->getZoom()));
    expectMatrix(rot, want, 1e-7f);
}

TEST(SceneCamera, ViewPresetsGiveTheirAnglesAndAxes)
{
    struct Case {
        point a, b, c;
        double phi, theta, psi;  // NAN: not checked
    };
    const double n = NAN;
    const float h = float(std::sqrt(0.5));
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0, 0, 0},
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, kPi / 2, kPi / 2, -kPi / 2},
        {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, kPi / 2, -kPi / 2, -kPi / 2},
        {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, n, n, n},
        {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, n, n, n},
        {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, n, n, n},
        {{h, h, 0}, {-h * h, h * h, h}, {h * h, -h * h, h}, n, n, n},
    };
    auto s = makeScene();
    s->setRotationCenter(point(3, -2, 5));
    for (const Case& c : cases) {
        SignalCounter sig(*s);
        s->changeViewDirections(c.a, c.b, c.c);
        EXPECT_EQ(sig.count, 1);
        const meshkernel::dvec3 ang = s->getViewAngles();
        if (!std::isnan(c.phi)) {
            EXPECT_NEAR(ang[0], c.phi, 1e-6);
            EXPECT_NEAR(ang[1], c.theta, 1e-6);
            EXPECT_NEAR(ang[2], c.psi, 1e-6);
        }
        // The world axes land where the preset says.
        expectVec(rotate(*s, point(1, 0, 0)), QVector3D(c.a[0], c.a[1], c.a[2]), 1e-5f, "X");
        expectVec(rotate(*s, point(0, 1, 0)), QVector3D(c.b[0], c.b[1], c.b[2]), 1e-5f, "Y");
        expectVec(rotate(*s, point(0, 0, 1)), QVector3D(c.c[0], c.c[1], c.c[2]), 1e-5f, "Z");
        // Still turning about the rotation centre, which stays in the middle.
        expectVec(viewOf(*s, point(3, -2, 5)), QVector3D(0, 0, 0), 1e-4f, "centre");
    }
    // A null third vector gives phi = theta = 0.
    s->changeViewDirections(point(0, 1, 0), point(-1, 0, 0), point(0, 0, 0));
    EXPECT_DOUBLE_EQ(s->getViewAngles()[0], 0.0);
    EXPECT_DOUBLE_EQ(s->getViewAngles()[1], 0.0);
}

TEST(SceneCamera, RotationCentreAndSettersReportChangesOnlyWhenTheyHappen)
{
    auto s = makeScene();
    s->setRotation(0.2, 0.9, -1.3, 0, 0, 0);
    SignalCounter sig(*s);

    s->setRotationCenter(4.0, 5.0, -6.0);
    EXPECT_EQ(sig.count, 1);
    s->updateViewMatrices();
    const point px = s->getVPPoint(point(4, 5, -6));
    EXPECT_NEAR(px[0], 400, 1e-3);
    EXPECT_NEAR(px[1], 300, 1e-3);

    const meshkernel::dvec3 a = s->getViewAngles(), sh = s->getShift();
    sig.count = 0;
    s->setRotation(a[0], a[1], a[2], sh[0], sh[1], sh[2]);
    s->setShift(sh[0], sh[1], sh[2]);
    EXPECT_EQ(sig.count, 0);
    s->setRotation(a[0], a[1], a[2] + 0.1, sh[0], sh[1], sh[2]);
    EXPECT_EQ(sig.count, 1);
    EXPECT_DOUBLE_EQ(s->getViewAngles()[2], a[2] + 0.1);
    s->setShift(sh[0], sh[1], sh[2] + 1.0);
    EXPECT_EQ(sig.count, 2);
    EXPECT_DOUBLE_EQ(s->getShift()[2], sh[2] + 1.0);

    s->updateViewDirection(0.1, 0.2, 0.3);
    EXPECT_EQ(sig.count, 3);
    expectVec(viewOf(*s, point(4, 5, -6)), QVector3D(0, 0, 0), 1e-4f, "recentred");

    // Zoom buttons, drags and resize change the view without reporting it.
    const double z = s->getZoom();
    s->setZoomIn(1.03f);
    EXPECT_NEAR(s->getZoom(), z * 1.03f, 1e-12);
    s->setZoomOut(1.03f);
    EXPECT_NEAR(s->getZoom(), z, 1e-12);
    s->setLastMousePosition(QPoint(100, 100));
    s->RotateModel(QPoint(150, 120));
    s->ShiftModel(QPoint(150, 120));
    s->ZoomModel(QPoint(150, 120));
    s->resize(1024, 768);
    EXPECT_EQ(sig.count, 3);
}

TEST(SceneCamera, DragZoomAndPan)
{
    auto s = makeScene();
    struct Case {
        QPoint from, to;
        double factor;
    };
    const Case cases[] = {
        {{400, 300}, {400, 400}, 4.0 / 3.0},   // 100 px down: zoom in
        {{400, 400}, {400, 300}, 3.0 / 4.0},   // 100 px up: zoom out
        {{10, 300}, {790, 300}, 1.0},          // sideways: nothing
        {{400, 0}, {400, 600}, 3.0},           // the whole height
    };
    for (const Case& c : cases) {
        const double z = s->getZoom();
        s->setLastMousePosition(c.from);
        s->ZoomModel(c.to);
        EXPECT_NEAR(s->getZoom(), z * c.factor, 1e-12);
    }

    // Pan: the world point under the cursor stays under the cursor, whatever the
    // orientation and zoom.
    s->setRotation(0.4, 1.2, -0.5, 2, -3, 1);
    s->setZoomIn(2.5f);
    const point w(1.5f, -2.0f, 4.0f);
    s->updateViewMatrices();
    const point p = s->getVPPoint(w);
    const QPoint from(int(std::lround(p[0])), int(std::lround(p[1])));
    const double shiftZ = s->getShift()[2];
    s->setLastMousePosition(from);
    s->ShiftModel(QPoint(from.x() + 120, from.y() - 45));
    s->updateViewMatrices();
    const point q = s->getVPPoint(w);
    EXPECT_NEAR(q[0], p[0] + 120, 1e-3);
    EXPECT_NEAR(q[1], p[1] - 45, 1e-3);
    EXPECT_DOUBLE_EQ(s->getShift()[2], shiftZ);
}

TEST(SceneCamera, TrackballStepTurnsTheViewAboutItsMiddle)
{
    // Every world point's view coordinates turn by the step rotation S: v' = S v.
    struct Case {
        const char* name;
        double phi, theta, psi;
        QPoint from, to;
        QVector3D axis;  // of S, in view coordinates
        float degrees;
    };
    // 800 x 600: pixel (400, 300) is the middle; u = 4/3 (2x/800 - 1), v = 2(600 - y)/600 - 1.
    const Case cases[] = {
        // From the middle to u = 0.5: the sphere point tilts by 30 degrees about view y.
        {"generic", 0.3, 1.0, -0.4, {400, 300}, {550, 300}, {0, 1, 0}, 30.0f},
        // Both outside the unit circle: a quarter turn about the view axis; the
        // front view keeps theta 0 (the degenerate branch).
        {"about z, theta 0", 0.0, 0.0, 0.0, {760, 300}, {400, -60}, {0, 0, 1}, 90.0f},
        {"about z, theta pi", 0.0, kPi, 0.0, {760, 300}, {400, -60}, {0, 0, 1}, 90.0f},
        {"vertical drag", kPi / 2, kPi / 2, -kPi / 2, {400, 300}, {400, 150}, {-1, 0, 0}, 30.0f},
    };
    const point probes[] = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {-4, 5, 6}};
    for (const Case& c : cases) {
        auto s = makeScene();
        s->setRotation(c.phi, c.theta, c.psi, 0.5, -1.5, 2.0);
        QVector3D before[5];
        for (int i = 0; i < 5; ++i) before[i] = viewOf(*s, probes[i]);
        s->setLastMousePosition(c.from);
        s->RotateModel(c.to);
        QMatrix4x4 S;
        S.rotate(c.degrees, c.axis);
        for (int i = 0; i < 5; ++i) expectVec(viewOf(*s, probes[i]), S.map(before[i]), 1e-4f, c.name);
    }

    // The same position twice: nothing turns.
    auto s = makeScene();
    s->setRotation(0.3, 1.0, -0.4, 0.5, -1.5, 2.0);
    s->setLastMousePosition(QPoint(123, 456));
    s->RotateModel(QPoint(123, 456));
    EXPECT_NEAR(s->getViewAngles()[0], 0.3, 1e-9);
    EXPECT_NEAR(s->getViewAngles()[1], 1.0, 1e-9);
    EXPECT_NEAR(s->getViewAngles()[2], -0.4, 1e-9);
    EXPECT_NEAR(s->getShift()[1], -1.5, 1e-12);

    // Opposite points of the sphere leave the turn undefined: the step is skipped.
    s->setLastMousePosition(QPoint(760, 300));
    s->RotateModel(QPoint(40, 300));
    EXPECT_NEAR(s->getViewAngles()[1], 1.0, 1e-9);
    EXPECT_TRUE(std::isfinite(s->getShift()[0]));
}

TEST(SceneCamera, TrackballStepSortsShellsFarthestFirst)
{
    auto s = makeScene();
    s->setRotation(0, 0, 0, 0, 0, 0);  // toward the viewer: +Z
    addShell(*s, "near", point(0, 0, 10), 1);
    addShell(*s, "far", point(0, 0, -10), 1);
    addShell(*s, "big", point(0, 0, -10), 30);  // nearest extent at z = 20
    addShell(*s, "middle", point(5, 5, 0), 1);
    s->setLastMousePosition(QPoint(200, 200));
    s->RotateModel(QPoint(200, 200));
    QStringList order;
    for (Object3D* o : s->getAllObject()) order << o->getName();
    EXPECT_EQ(order, QStringList({"far", "middle", "near", "big"}));
}

TEST(SceneCamera, PickingRayThroughAPixelProjectsBackOntoIt)
{
    struct Case {
        double phi, theta, psi, sx, sy, sz;
        float zoomIn;
        int w, h;
    };
    const Case cases[] = {
        {kPi / 2, kPi / 2, -kPi / 2, 0, 0, 0, 1.0f, 800, 600},
        {0, 0, 0, -10, 4, 2, 3.0f, 800, 600},
        {0.7, 2.1, -1.9, 3, -1, 8, 0.2f, 600, 900},
    };
    const QPoint pixels[] = {{0, 0}, {400, 300}, {799, 599}, {123, 456}};
    for (const Case& c : cases) {
        auto s = makeScene(c.w, c.h);
        addShell(*s, "shell", point(1, 2, 3), 7);
        s->ZoomAll(false);
        s->setRotation(c.phi, c.theta, c.psi, c.sx, c.sy, c.sz);
        s->setZoomIn(c.zoomIn);
        s->updateViewMatrices();
        const point look = s->getPickingDirection();
        for (const QPoint& px : pixels) {
            point o, d;
            s->pickHandlerData(px, o, d);
            float o2[3], d2[3];
            s->getPickingData(px, o2, d2);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(o[i], o2[i]);
                EXPECT_EQ(d[i], d2[i]);
                EXPECT_NEAR(d[i], look[i], 1e-6f);
            }
            // Origin and any point further along the ray fall on the pixel.
            for (float t : {0.0f, 5.0f, 40.0f}) {
                const point q(o[0] + t * d[0], o[1] + t * d[1], o[2] + t * d[2]);
                const point vp = s->getVPPoint(q);
                EXPECT_NEAR(vp[0], px.x(), 2e-3f);
                EXPECT_NEAR(vp[1], px.y(), 2e-3f);
                EXPECT_EQ(vp[2], 0.0f);
            }
            // The origin lies on the viewer's side, 2 r in front of the view origin.
            const QVector3D v = viewOf(*s, o) / float(s->getZoom());
            EXPECT_NEAR(v.z(), 2.0f * s->getSceneRadius(), 1e-3f);
        }
    }
}

TEST(SceneCamera, VPScaleModes)
{
    auto s = makeScene(800, 600);
    const point c(1000, -500, 200);
    addShell(*s, "shell", c, 5);
    s->setRotation(0.5, 1.0, 1.5, 0, 0, 0);
    s->ZoomAll(false);
    // World direction of view x: the first row of R.
    const QVector3D vx = rotate(*s, point(1, 0, 0)), vy = rotate(*s, point(0, 1, 0)), vz = rotate(*s, point(0, 0, 1));
    const point ex(vx.x(), vy.x(), vz.x());
    for (float zoomIn : {1.0f, 7.0f}) {
        s->setZoomIn(zoomIn);
        s->updateViewMatrices();
        EXPECT_FLOAT_EQ(s->getVPScale(1), float(s->getZoom()));
        // One hundredth of the shorter side, in pixels, whatever the zoom.
        EXPECT_NEAR(s->getVPScale(2), 6.0f, 1e-3f);
        EXPECT_NEAR(s->getVPScale(7), 6.0f, 1e-3f);
        // Pixels per world unit: two points one unit apart across the screen.
        const point a = s->getVPPoint(c), b = s->getVPPoint(point(c[0] + ex[0], c[1] + ex[1], c[2] + ex[2]));
        EXPECT_NEAR(s->getVPScale(0) / (b[0] - a[0]), 1.0f, 1e-3f);
        EXPECT_NEAR(s->getVPScale(0), 300.0 * s->getZoom(), 1e-4 * 300.0 * s->getZoom());
    }
    // Far from the origin and zoomed in closely, ten pixels are a tiny world
    // distance: the pick radius must not drown in rounding.
    s->setZoomIn(20000.0f);
    EXPECT_NEAR(s->getVPScale(2), 6.0f, 1e-3f);
    EXPECT_NEAR(s->getVPScale(0), 300.0 * s->getZoom(), 1e-4 * 300.0 * s->getZoom());

    // 600 x 800: the width is the shorter side.
    auto t = makeScene(600, 800);
    EXPECT_NEAR(t->getVPScale(2), 6.0f, 1e-4f);
}

TEST(SceneCamera, CameraResetAndInitialView)
{
    auto s = makeScene();
    s->setRotation(1, 2, 3, 4, 5, 6);
    s->setZoomIn(3);
    s->resetCamera();
    EXPECT_DOUBLE_EQ(s->getZoom(), 1.0);
    EXPECT_DOUBLE_EQ(s->getViewAngles()[0], kPi / 2);
    EXPECT_DOUBLE_EQ(s->getViewAngles()[1], kPi / 2);
    EXPECT_DOUBLE_EQ(s->getViewAngles()[2], -kPi / 2);
    EXPECT_DOUBLE_EQ(s->getShift()[0], 0.0);
    // deleteAll resets the camera and reports it once.
    s->setRotation(1, 2, 3, 4, 5, 6);
    SignalCounter sig(*s);
    s->deleteAll();
    EXPECT_EQ(sig.count, 1);
    EXPECT_DOUBLE_EQ(s->getViewAngles()[2], -kPi / 2);
}
