// The scene as the SpaceMouse listener: motion records turn the view about its
// rotation centre in screen axes, zoom and pan it; buttons trigger the view fit
// and the workflow signals.
#include <QVector3D>
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Mesh.h"
#include "Object3D.h"
#include "TestMeshes.h"
#include "SceneTestKit.h"
#include "customopenglscene.h"

using meshkernel::point;

namespace {

using scenetest::makeScene;

// View coordinates zoom * (R p + shift), computed in double from the camera state.
QVector3D cameraViewOf(const CustomOpenGLScene& s, const point& p)
{
    // The angles are phi, theta and psi. The product below applies psi about z first, then theta
    // about y, then phi about z.
    const meshkernel::dvec3 a = s.getViewAngles();
    using X = meshkernel::xform;
    const X R = X::rotation(a[0], 0, 0, 1) * X::rotation(a[1], 0, 1, 0) * X::rotation(a[2], 0, 0, 1);
    const meshkernel::dvec3 t = s.getShift();
    double v[3];
    // The shift is added before the zoom multiplies, so it is measured in unzoomed units. Swapping
    // the two steps would give wrong positions at any zoom other than 1.
    for (int i = 0; i < 3; ++i) v[i] = s.getZoom() * (R(i, 0) * p[0] + R(i, 1) * p[1] + R(i, 2) * p[2] + t[i]);
    return QVector3D(float(v[0]), float(v[1]), float(v[2]));
}

// Counts the scene's signals from the moment of construction, so it is created after the setup
// calls. The connections capture this, so the object must stay at its address and alive whenever
// the scene emits.
struct Signals {
    int viewChanged = 0, dialog = 0, previous = 0, next = 0;
    explicit Signals(CustomOpenGLScene& s)
    {
        // A connection to a lambda without a context object is direct, so the count is already up
        // to date when the emitting call returns.
        QObject::connect(&s, &CustomOpenGLScene::viewProgrammaticallyChanged, [this] { ++viewChanged; });
        QObject::connect(&s, &CustomOpenGLScene::showSpaceMouseDialog, [this] { ++dialog; });
        QObject::connect(&s, &CustomOpenGLScene::goPrevious, [this] { ++previous; });
        QObject::connect(&s, &CustomOpenGLScene::goNext, [this] { ++next; });
    }
};

TEST(SpaceMouseScene, ActiveFlagStartsOff)
{
    auto s = makeScene();
    // The flag is set through the listener interface and read through the scene, which shows that
    // both reach the same state.
    SpaceMouseListener& listener = *s;
    EXPECT_FALSE(listener.isSpaceMouseActive());
    listener.setSpaceMouseActive(true);
    EXPECT_TRUE(s->isSpaceMouseActive());
    listener.setSpaceMouseActive(false);
    EXPECT_FALSE(s->isSpaceMouseActive());
}

TEST(SpaceMouseScene, MotionTurnsZoomsAndPansInScreenAxes)
{
    // Starting poses (phi, theta, psi, shift, zoom) and motion records. For every
    // world point the new view position must be (zoom' / zoom) S v + (m0, m1, 0),
    // S the rotation of the record's rotation vector, v the old view position.
    struct Pose {
        double phi, theta, psi;
        double sx, sy, sz;
        float zoomIn;
    };
    // The second pose has theta = 0, where phi and psi turn about the same axis and only their sum
    // matters. Splitting a new rotation back into angles is most delicate near such poses.
    const Pose poses[] = {
        {1.5707963267948966, 1.5707963267948966, -1.5707963267948966, 0, 0, 0, 1.0f},
        {0, 0, 0, 0.5, -0.25, 0.1, 2.0f},
        {0.3, 2.9, -2.0, -3.0, 4.0, 1.0, 0.5f},
        {2.5, -0.7, 1.1, 10.0, 0.0, -5.0, 3.0f},
    };
    // The rows go from single turns through combined ones to nearly a half turn (-3.0), then pan
    // with zoom alone, and finally everything together.
    const double motions[][6] = {
        {0, 0, 0, 0, 0, 0.3},        {0, 0, 0, 0.5, 0, 0},        {0, 0, 0, 0, -0.8, 0},
        {0, 0, 0, 0.2, -0.4, 0.7},   {0, 0, 0, 2.5, 1.0, -1.0},   {0, 0, 0, 0, 0, -3.0},
        {0.01, -0.02, 0.01, 0, 0, 0}, {0.003, 0, -0.05, 0, 0.008, 0}, {-0.2, 0.1, 0.2, -1.5, 0.3, 0.9},
    };
    const point samples[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {3, -2, 5}, {-7, 4, -1}};

    for (size_t pi = 0; pi < std::size(poses); ++pi) {
        for (size_t mi = 0; mi < std::size(motions); ++mi) {
            const Pose& pose = poses[pi];
            const double* m = motions[mi];
            // A new scene for every pair keeps motions from adding up, so each result depends on
            // one pose and one record.
            auto s = makeScene();
            s->setRotation(pose.phi, pose.theta, pose.psi, pose.sx, pose.sy, pose.sz);
            s->setZoomIn(pose.zoomIn);
            Signals sig(*s);
            const double zoom = s->getZoom();
            QVector3D before[std::size(samples)];
            // The old positions must be taken before the motion, since they are computed from the
            // camera state that the call changes.
            for (size_t k = 0; k < std::size(samples); ++k) before[k] = cameraViewOf(*s, samples[k]);

            s->spaceMouseMovements(m);

            const std::string what = "pose " + std::to_string(pi) + ", motion " + std::to_string(mi);
            // The zoom component is a relative step: m[2] = 0.2 multiplies the zoom by 1.2, and
            // -0.05 multiplies it by 0.95.
            EXPECT_NEAR(s->getZoom(), zoom * (1.0 + m[2]), 1e-12 * zoom) << what;
            const double a = std::sqrt(m[3] * m[3] + m[4] * m[4] + m[5] * m[5]);
            const meshkernel::xform S =
                a > 0 ? meshkernel::xform::rotation(a, m[3] / a, m[4] / a, m[5] / a) : meshkernel::xform();
            const double f = s->getZoom() / zoom;
            for (size_t k = 0; k < std::size(samples); ++k) {
                const QVector3D& v = before[k];
                QVector3D want;
                for (int i = 0; i < 3; ++i)
                    want[i] = float(f * (S(i, 0) * v.x() + S(i, 1) * v.y() + S(i, 2) * v.z()));
                // The pan is added after turning and scaling, so it is in view units and does not
                // grow with the zoom. For v = (1, 0, 0) and the record (0.01, -0.02, 0.01) without
                // a turn, the result is (1.02, -0.02, 0).
                want += QVector3D(float(m[0]), float(m[1]), 0.0f);
                const QVector3D got = cameraViewOf(*s, samples[k]);
                // The positions are floats, so the allowed error grows with the distance from the
                // origin: at length 9 it is 2e-4.
                const float tol = 2e-5f * (1.0f + want.length());
                EXPECT_NEAR(got.x(), want.x(), tol) << what << ", sample " << k;
                EXPECT_NEAR(got.y(), want.y(), tol) << what << ", sample " << k;
                EXPECT_NEAR(got.z(), want.z(), tol) << what << ", sample " << k;
            }
            // After any motion phi must be back within 0 to pi, even when the turn alone would
            // carry it outside.
            const double phi = s->getViewAngles()[0];
            EXPECT_GE(phi, 0.0) << what;
            EXPECT_LE(phi, M_PI) << what;
            // Motions from the device must not be announced as programmatic view changes, unlike
            // the view fit started by a button.
            EXPECT_EQ(sig.viewChanged, 0) << what;
        }
    }
}

TEST(SpaceMouseScene, ButtonFunctionsTriggerTheirActions)
{
    struct Case {
        int code;
        int dialog, previous, next;
        bool fits;
    };
    // Code 0 asks for the dialog, 1 fits the view, 2 goes to the previous item and 3 to the next.
    // The codes 4, -1 and 99 must be ignored without touching the view.
    const Case cases[] = {
        {0, 1, 0, 0, false}, {1, 0, 0, 0, true},  {2, 0, 1, 0, false}, {3, 0, 0, 1, false},
        {4, 0, 0, 0, false}, {-1, 0, 0, 0, false}, {99, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        auto s = makeScene();
        // The second scene gets the same setup and a direct ZoomAll call, so it supplies the
        // expected fit without repeating the formula here.
        auto fitted = makeScene();
        for (CustomOpenGLScene* scene : {s.get(), fitted.get()}) {
            Object3D* o = scene->setObject(testmesh::tetrahedron(), "shell");
            // The off-centre sphere, together with the shift and zoom set below, puts the view
            // away from its fitted state, so that a fit has something to change.
            o->getMesh()->bsphere.center = point(10, -4, 3);
            o->getMesh()->bsphere.r = 2.5f;
            o->getMesh()->bsphere.valid = true;
            scene->setRotation(0.4, 1.2, -0.3, 7.0, 8.0, 9.0);
            scene->setZoomIn(3.0f);
        }
        fitted->ZoomAll(false);
        const double zoom = s->getZoom();
        const meshkernel::dvec3 shift = s->getShift();
        Signals sig(*s);

        s->spaceMouseButton(c.code);  // the raw byte does nothing by itself
        EXPECT_EQ(s->getZoom(), zoom) << "code " << c.code;
        s->spaceMouseButtonUserFunction(c.code);

        EXPECT_EQ(sig.dialog, c.dialog) << "code " << c.code;
        EXPECT_EQ(sig.previous, c.previous) << "code " << c.code;
        EXPECT_EQ(sig.next, c.next) << "code " << c.code;
        // The count covers both calls above, so a fit must announce itself exactly once and the
        // other codes not at all.
        EXPECT_EQ(sig.viewChanged, c.fits ? 1 : 0) << "code " << c.code;
        if (c.fits) {
            EXPECT_DOUBLE_EQ(s->getZoom(), fitted->getZoom());
            for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(s->getShift()[i], fitted->getShift()[i]);
            // Without this check the comparison with the fitted scene would also pass if neither
            // scene had changed its zoom.
            EXPECT_NE(s->getZoom(), zoom);
        } else {
            // Exact equality is right here, because an action that does not fit the view must
            // leave the stored zoom and shift unwritten or unchanged.
            EXPECT_EQ(s->getZoom(), zoom) << "code " << c.code;
            for (int i = 0; i < 3; ++i) EXPECT_EQ(s->getShift()[i], shift[i]) << "code " << c.code;
        }
    }
}

}  // namespace
