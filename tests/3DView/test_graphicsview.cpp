// The graphics view of the 3D scene as a real, shown widget: the scene rectangle
// follows the widget, the Shift and Escape keys become scene state, file drags
// are accepted, and Qt mouse and wheel events on the OpenGL viewport turn the
// camera and pick shells at the pixel under the pointer. With an OpenGL context
// (under Xvfb with Mesa) the view also draws its scene.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "SceneTestKit.h"
#include "GLTestContext.h"
#include "Object3D.h"
#include "SelectorItem.h"
#include "TestMeshes.h"
#include "customgraphicsview.h"
#include "customopenglscene.h"
#include "glwidget.h"

using meshkernel::point;

namespace {

using scenetest::plate;

using scenetest::waitFor;

// Counts the key presses that reach the scene.
class KeySpy : public QObject {
public:
    int presses = 0;
    int lastKey = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            ++presses;
            lastKey = static_cast<QKeyEvent*>(e)->key();
        }
        return false;
    }
};

// A shown view needs a working OpenGL surface (a display): without one Qt cannot
// even show the widget, so the tests skip (or fail under VD_REQUIRE_GL).
bool openGLAvailable()
{
    // Either profile will do: a process held to 2.1 has no 3.3 contexts.
    static const bool available = GLTestContext(GLProfile::Core33).ok() || GLTestContext(GLProfile::Compat21).ok();
    return available;
}

#define VD_REQUIRE_SHOWN_VIEW()                                              \
    do {                                                                     \
        if (!openGLAvailable()) {                                            \
            if (qEnvironmentVariableIsSet("VD_REQUIRE_GL"))                  \
                FAIL() << "no OpenGL context for a shown view";              \
            GTEST_SKIP() << "no OpenGL context for a shown view";            \
        }                                                                    \
    } while (0)

class GraphicsView : public ::testing::Test {
protected:
    void SetUp() override
    {
        VD_REQUIRE_SHOWN_VIEW();
        meshkernel::Mesh::set_verbose(false);
        view = std::make_unique<CustomGraphicsView>();
        view->resize(800, 600);
        view->show();
        ASSERT_TRUE(waitFor([this] { return view->windowHandle() && view->windowHandle()->isExposed(); }));
        scene = view->getOpenGLScene();
    }
    void TearDown() override { view.reset(); }

    QWidget* viewport() const { return view->viewport(); }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent e(type, QPointF(at), QPointF(viewport()->mapToGlobal(at)), button, buttons, mods);
        QCoreApplication::sendEvent(viewport(), &e);
    }
    void wheel(QPoint at, int delta)
    {
        QWheelEvent e(QPointF(at), QPointF(viewport()->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport(), &e);
    }
    void key(QEvent::Type type, int k, Qt::KeyboardModifiers mods)
    {
        QKeyEvent e(type, k, mods);
        QCoreApplication::sendEvent(view.get(), &e);
    }
    QPoint pixel(point world) const { return scenetest::viewPixel(*scene, world); }

    std::unique_ptr<CustomGraphicsView> view;
    CustomOpenGLScene* scene = nullptr;
};

}  // namespace

TEST_F(GraphicsView, SceneRectangleAndProjectionFollowTheWidget)
{
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(view->viewport(), view->getGLWidget());
    EXPECT_EQ(view->getGLWidget()->getScene(), scene);
    EXPECT_EQ(scene->sceneRect(), QRectF(0, 0, 800, 600));
    EXPECT_EQ(scene->getViewportWidth(), 800.0f);
    EXPECT_EQ(scene->getViewportHeight(), 600.0f);

    view->resize(500, 700);
    ASSERT_TRUE(waitFor([this] { return scene->sceneRect() == QRectF(0, 0, 500, 700); }));
    EXPECT_EQ(scene->getViewportWidth(), 500.0f);
    // Taller than wide: the width spans -1..1.
    EXPECT_FLOAT_EQ(scene->getProjectionLimits()[1], 1.0f);
    EXPECT_FLOAT_EQ(scene->getProjectionLimits()[3], 1.4f);
}

TEST_F(GraphicsView, ShiftFlagFollowsExactlyShift)
{
    // The modifiers as the window system reports them: the state before the
    // key; Qt adds (on press) or removes (on release) the key's own modifier.
    struct Step {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers state;
        bool flagAfter;
    };
    const Step steps[] = {
        {QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, true},
        {QEvent::KeyRelease, Qt::Key_A, Qt::ShiftModifier, true},  // another key, Shift still held
        {QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, false},
        {QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier, false},  // Control held: not exactly Shift
        {QEvent::KeyRelease, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier, false},
        {QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, true},
        {QEvent::KeyPress, Qt::Key_Control, Qt::ShiftModifier, true},  // presses never clear it
        {QEvent::KeyRelease, Qt::Key_B, Qt::ShiftModifier | Qt::ControlModifier, false},
    };
    int i = 0;
    for (const Step& s : steps) {
        key(s.type, s.key, s.state);
        EXPECT_EQ(scene->isShiftKeyPressed(), s.flagAfter) << "step " << i;
        ++i;
    }
}

TEST_F(GraphicsView, EscapeCancelsTheOutlineAndStillReachesTheScene)
{
    KeySpy spy;
    scene->installEventFilter(&spy);
    scene->setSelectionMode(true);
    mouse(QEvent::MouseButtonDblClick, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(100, 100), Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(scene->isOutlineInProgress());
    ASSERT_TRUE(scene->getSelectorItem()->isSelectionActive());

    key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(scene->isOutlineInProgress());
    EXPECT_FALSE(scene->getSelectorItem()->isSelectionActive());
    EXPECT_EQ(spy.presses, 1);
    EXPECT_EQ(spy.lastKey, int(Qt::Key_Escape));

    // Without an outline it does no harm either.
    key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(spy.presses, 2);
    scene->removeEventFilter(&spy);
}

TEST_F(GraphicsView, OnlyDragsCarryingUrlsAreAccepted)
{
    QMimeData text;
    text.setText("upperArch.stl");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/case.vsp")});

    for (QMimeData* data : {&text, &files}) {
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QCoreApplication::sendEvent(viewport(), &enter);
        EXPECT_EQ(enter.isAccepted(), data == &files) << (data == &files ? "file drag" : "text drag");
    }
    QDragMoveEvent moveEvent(QPoint(60, 60), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    moveEvent.setAccepted(false);
    QCoreApplication::sendEvent(viewport(), &moveEvent);
    EXPECT_TRUE(moveEvent.isAccepted());
}

TEST_F(GraphicsView, MouseOnTheViewportTurnsZoomsAndPicks)
{
    scene->setObject(plate(5.0f, 0.0f), "plate");
    scene->fitAllView(true);
    int viewChanged = 0;
    QStringList picked;
    QObject::connect(scene, &CustomOpenGLScene::viewProgrammaticallyChanged, [&] { ++viewChanged; });
    QObject::connect(scene, &CustomOpenGLScene::objectPicked, [&](const QString& n) { picked << n; });

    // Left drag: the trackball turns the view; the release reports it once.
    const meshkernel::dvec3 angles = scene->getViewAngles();
    mouse(QEvent::MouseButtonPress, QPoint(400, 300), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(430, 310), Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(460, 320), Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(460, 320), Qt::LeftButton, Qt::NoButton);
    EXPECT_NE(scene->getViewAngles(), angles);
    EXPECT_EQ(viewChanged, 1);

    // Wheel up zooms in by 1.03.
    const double z0 = scene->getZoom();
    wheel(QPoint(400, 300), 120);
    EXPECT_NEAR(scene->getZoom() / z0, 1.03, 1e-6);

    // A double click picks the shell under the pixel, or nothing beside it.
    scene->fitAllView(true);
    scene->setActiveMeshPicking(true);
    for (QPoint at : {pixel(point(2.0f, -3.0f, 0.0f)), QPoint(5, 5)}) {
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    EXPECT_EQ(picked, (QStringList{"plate", ""}));
}

namespace {

class GraphicsViewDrawing : public testing::TestWithParam<GLProfile> {};

}  // namespace

TEST_P(GraphicsViewDrawing, DrawsTheSceneIntoTheViewport)
{
    VD_REQUIRE_SHOWN_VIEW();
    meshkernel::Mesh::set_verbose(false);
    CustomGraphicsView view;
    view.getGLWidget()->setFormat(GLTestContext::formatFor(GetParam()));
    view.resize(400, 300);
    view.show();
    const bool ready = waitFor([&] { return view.getGLWidget()->isValid() && view.getGLWidget()->isInitialised(); });
    if (!ready) {
        if (qEnvironmentVariableIsSet("VD_REQUIRE_GL")) FAIL() << "the view got no OpenGL context";
        GTEST_SKIP() << "the view got no OpenGL context";
    }
    // The context is there from the show on, the window only once the X server
    // has mapped and exposed it: until then nothing is painted, and a frame grabbed
    // is one never drawn (white).
    ASSERT_TRUE(waitFor([&] { return view.windowHandle() && view.windowHandle()->isExposed(); }, 10000));

    CustomOpenGLScene* scene = view.getOpenGLScene();
    scene->setObjectExtended(plate(5.0f, 0.0f), "plate", QString(), false, 1.0f, 0.0f, 0.0f, false);
    scene->fitAllView(true);
    std::unique_ptr<QImage> shot(view.takeSnapShot());
    ASSERT_FALSE(shot->isNull());
    ASSERT_EQ(shot->size(), QSize(400, 300));

    // The plate faces the viewer: full red in the middle; the corner shows the
    // background.
    const QColor mid = shot->pixelColor(200, 150);
    EXPECT_GT(mid.red(), 200);
    EXPECT_LT(mid.green(), 60);
    EXPECT_LT(mid.blue(), 60);
    const QColor corner = shot->pixelColor(3, 3);
    EXPECT_NEAR(corner.red(), 241, 3);
    EXPECT_NEAR(corner.green(), 241, 3);

    // Panned by a right drag to the left edge, the plate leaves the middle.
    auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButton b, Qt::MouseButtons bs) {
        QMouseEvent e(type, QPointF(at), QPointF(view.viewport()->mapToGlobal(at)), b, bs, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &e);
    };
    mouse(QEvent::MouseButtonPress, QPoint(200, 150), Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseMove, QPoint(100, 150), Qt::NoButton, Qt::RightButton);
    mouse(QEvent::MouseMove, QPoint(0, 150), Qt::NoButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, QPoint(0, 150), Qt::RightButton, Qt::NoButton);
    shot.reset(view.takeSnapShot());
    EXPECT_NEAR(shot->pixelColor(200, 150).green(), 241, 3);
    EXPECT_GT(shot->pixelColor(10, 150).red(), 200);
    EXPECT_LT(shot->pixelColor(10, 150).green(), 60);
}

INSTANTIATE_TEST_SUITE_P(Profiles, GraphicsViewDrawing, testing::Values(GLProfile::Core33, GLProfile::Compat21),
                         glProfileName);
