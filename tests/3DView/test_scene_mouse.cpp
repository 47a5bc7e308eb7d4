// Mouse and wheel input of the scene: the mapping of drags to camera moves under
// both mouse schemes, the wheel zoom, the pick of a double click or Alt-click,
// continuous picking, handle drags, the rotation-centre mode, area outlines and
// events taken by overlay items. Headless: scene mouse events are sent straight
// to a scene without a view, whose scene positions are view pixels.
#include <QCoreApplication>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "SceneTestKit.h"
#include "HandleSceneTest.h"
#include "Handler3D.h"
#include "HandlersManager.h"
#include "Marker3D.h"
#include "Object3D.h"
#include "SelectorItem.h"
#include "TestMeshes.h"
#include "customopenglscene.h"

using meshkernel::point;

namespace {

using scenetest::plate;

// None also stands for a drag that the scene ignored, so rows of the table below can expect it
// like a real move.
enum class Move { None, Rotate, Zoom, Pan };

// The switch has no default, so a compiler that warns on unhandled enumerators points here when
// Move grows. The "?" is reached only by a value outside the enumeration.
const char* moveName(Move m)
{
    switch (m) {
    case Move::None: return "none";
    case Move::Rotate: return "rotate";
    case Move::Zoom: return "zoom";
    case Move::Pan: return "pan";
    }
    return "?";
}

// The members are values, so the snapshot stays as it was while the scene's camera moves on.
// Comparing two of them tells what happened in between.
struct Camera {
    meshkernel::dvec3 angles, shift;
    double zoom;
    explicit Camera(const CustomOpenGLScene& s) : angles(s.getViewAngles()), shift(s.getShift()), zoom(s.getZoom()) {}
};

// Reports the first difference found in the order angles, zoom, shift, with exact comparison and
// no tolerance. A result of Pan therefore proves that angles and zoom stayed equal, while Rotate
// says nothing about the other two. None means that the whole snapshot is unchanged.
Move classify(const Camera& a, const Camera& b)
{
    if (a.angles != b.angles) return Move::Rotate;
    if (a.zoom != b.zoom) return Move::Zoom;
    if (a.shift != b.shift) return Move::Pan;
    return Move::None;
}

// An overlay item that takes every click on it.
class ClickTaker : public QGraphicsRectItem {
public:
    using QGraphicsRectItem::QGraphicsRectItem;
    // Counts calls of mousePressEvent(). QGraphicsItem's default double-click handler calls that
    // method too, so a double click can add more than its first press.
    int presses = 0;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override
    {
        ++presses;
        // An accepted press makes the item the mouse grabber, so Qt hands the following moves and
        // the release to it until the button goes up.
        e->accept();
    }
};

// Each test gets a fresh scene whose signals are turned into counters and into the ordered list
// signals_. Tests drive the scene through the event helpers, then compare these records and a
// Camera snapshot. A test that checks a later phase clears the records first, since they add up
// over the whole test.
class SceneMouse : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = scenetest::makeHandleScene();  // looking along -Z, 24 pixels per millimetre
        // The connections are made once the scene is built, so nothing emitted while building it
        // is counted.
        QObject::connect(scene.get(), &CustomOpenGLScene::viewProgrammaticallyChanged, [this] { ++viewChanged; });
        QObject::connect(scene.get(), &CustomOpenGLScene::pointPicked, [this](point) { ++pointsPicked; });
        QObject::connect(scene.get(), &CustomOpenGLScene::pickContinuoslyEnd, [this] { ++continuousEnds; });
        QObject::connect(scene.get(), &CustomOpenGLScene::selectionCompleted, [this] { ++selections; });
        // Entries have the form "signal:name" in order of emission, so one comparison with a list
        // checks which signals came, how often and in what order.
        QObject::connect(scene.get(), &CustomOpenGLScene::objectPicked,
                         [this](const QString& n) { signals_ << "objectPicked:" + n; });
        QObject::connect(scene.get(), &CustomOpenGLScene::pointSelected,
                         [this](const QString& n) { signals_ << "pointSelected:" + n; });
        QObject::connect(scene.get(), &CustomOpenGLScene::pointEdited,
                         [this](const QString& n, point) { signals_ << "pointEdited:" + n; });
        QObject::connect(scene.get(), &CustomOpenGLScene::handlerPicked,
                         [this](const QString& n, Qt::KeyboardModifiers m) {
                             // The modifiers are written as their number, so a handle picked with
                             // Shift ends in 33554432, the value of Qt::ShiftModifier.
                             signals_ << QString("handlerPicked:%1:%2").arg(n).arg(int(m));
                         });
        QObject::connect(scene.get(), &CustomOpenGLScene::undoRedoStateChanged, [this] { ++undoRedo; });
    }
    void TearDown() override
    {
        // The lambdas write to members declared after the scene, which would be destroyed before
        // it. Destroying the scene here keeps them alive for anything it emits on its way out.
        scene.reset();
    }

    // `button` is the one that caused the event and `buttons` are those held after it, as in Qt.
    // Scene and screen position get the same pixel because there is no view to map between them.
    // sendEvent() delivers before it returns, so a test can check the effect on its next line.
    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods)
    {
        QGraphicsSceneMouseEvent e(type);
        e.setScenePos(QPointF(p));
        e.setScreenPos(p);
        e.setButton(button);
        e.setButtons(buttons);
        e.setModifiers(mods);
        e.setAccepted(false);  // as the graphics view sends them
        QCoreApplication::sendEvent(scene.get(), &e);
    }
    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        send(QEvent::GraphicsSceneMousePress, p, b, b, m);
    }
    // No button changes during a move, hence NoButton as the cause. Passing NoButton for `b` as
    // well makes it a hover.
    void move(QPoint p, Qt::MouseButtons b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        send(QEvent::GraphicsSceneMouseMove, p, Qt::NoButton, b, m);
    }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // The held set is empty, because the button just released no longer belongs to it.
        send(QEvent::GraphicsSceneMouseRelease, p, b, Qt::NoButton, m);
    }
    // Qt's sequence: press, release, double click; the button stays down
    // after the double click unless `thenRelease`.
    void doubleClick(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier, bool thenRelease = true)
    {
        // The modifiers go with every event of the sequence, so a double click with Shift also
        // begins with a Shift press. A test that must not have that press sends the double-click
        // event by itself.
        press(p, Qt::LeftButton, m);
        release(p, Qt::LeftButton, m);
        send(QEvent::GraphicsSceneMouseDoubleClick, p, Qt::LeftButton, Qt::LeftButton, m);
        if (thenRelease) release(p, Qt::LeftButton, m);
    }
    // Two steps, by way of the midpoint: from (380, 280) to (440, 340) the moves arrive at (410,
    // 310) and (440, 340). The release repeats the last position and so adds no distance.
    void drag(QPoint from, QPoint to, Qt::MouseButton b, Qt::KeyboardModifiers m)
    {
        press(from, b, m);
        move((from + to) / 2, b, m);
        move(to, b, m);
        release(to, b, m);
    }
    // `delta` is in Qt's eighths of a degree, where 120 is one notch of a common wheel. The sign
    // gives the direction: positive values zoom in.
    void wheel(int delta, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QGraphicsSceneWheelEvent e(QEvent::GraphicsSceneWheel);
        e.setScenePos(QPointF(400, 300));
        e.setScreenPos(QPoint(400, 300));
        e.setDelta(delta);
        e.setModifiers(m);
        e.setAccepted(false);
        QCoreApplication::sendEvent(scene.get(), &e);
    }
    // Valid for the camera of the moment only. After a zoom or a turn the same world point lies on
    // another pixel and must be asked for again.
    QPoint pixel(point world) const { return scenetest::viewPixel(*scene, world); }

    std::unique_ptr<CustomOpenGLScene> scene;
    int viewChanged = 0;
    int pointsPicked = 0;
    int continuousEnds = 0;
    int selections = 0;
    int undoRedo = 0;
    // The trailing underscore keeps the name clear of Qt's `signals` macro.
    QStringList signals_;
};

}  // namespace

TEST_F(SceneMouse, DragsMapToCameraMovesUnderBothSchemes)
{
    struct Case {
        bool threeButtons, altAsDoubleClick;
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
        Move expected;
    };
    // The second flag decides what Control with the left button does: nothing when it is off, a
    // pan when it is on. With three buttons the plain left drag leaves the camera alone, and the
    // right button rotates even with Shift, which would zoom on the left button of the other
    // scheme.
    const Case cases[] = {
        {false, false, Qt::LeftButton, Qt::NoModifier, Move::Rotate},
        {false, false, Qt::LeftButton, Qt::ShiftModifier, Move::Zoom},
        {false, false, Qt::LeftButton, Qt::ControlModifier, Move::None},
        {false, true, Qt::LeftButton, Qt::ControlModifier, Move::Pan},
        {false, false, Qt::LeftButton, Qt::AltModifier, Move::None},
        {false, false, Qt::RightButton, Qt::NoModifier, Move::Pan},
        {false, false, Qt::MiddleButton, Qt::NoModifier, Move::None},
        {true, false, Qt::LeftButton, Qt::NoModifier, Move::None},
        {true, false, Qt::RightButton, Qt::NoModifier, Move::Rotate},
        {true, false, Qt::RightButton, Qt::ShiftModifier, Move::Rotate},
        {true, false, Qt::MiddleButton, Qt::NoModifier, Move::Pan},
        {true, true, Qt::LeftButton, Qt::ControlModifier, Move::Pan},
    };
    for (const Case& c : cases) {
        scene->setMouseScheme({c.threeButtons, c.altAsDoubleClick});
        // Taken anew for each row, since the camera keeps whatever the earlier rows did to it.
        const Camera before(*scene);
        drag(QPoint(380, 280), QPoint(440, 340), c.button, c.mods);
        const Move got = classify(before, Camera(*scene));
        EXPECT_EQ(got, c.expected) << "3 buttons " << c.threeButtons << ", Alt as double click "
                                   << c.altAsDoubleClick << ", button " << int(c.button) << ", modifiers "
                                   << int(c.mods) << ": got " << moveName(got);
        // Holds for the ignored drags as well: no row may leave the scene in the middle of a move,
        // or the next one would start from a wrong state.
        EXPECT_FALSE(scene->isViewMoving());
    }
}

TEST_F(SceneMouse, ReleaseReportsOnlyRealViewDrags)
{
    const Camera start(*scene);
    // A click without a move in between is no view drag, so the release stays silent.
    press(QPoint(400, 300));
    release(QPoint(400, 300));
    EXPECT_EQ(viewChanged, 0);

    drag(QPoint(400, 300), QPoint(450, 320), Qt::LeftButton, Qt::NoModifier);
    // One signal for the whole drag, although drag() sends two moves.
    EXPECT_EQ(viewChanged, 1);
    EXPECT_NE(Camera(*scene).angles, start.angles);

    // A move back to the last position is no step.
    const Camera before(*scene);
    // The press lies where the previous drag ended and the move goes to the same pixel, so the
    // step is zero. The counter stays at 1 from the drag before.
    press(QPoint(450, 320));
    move(QPoint(450, 320));
    release(QPoint(450, 320));
    EXPECT_EQ(classify(before, Camera(*scene)), Move::None);
    EXPECT_EQ(viewChanged, 1);
}

TEST_F(SceneMouse, WheelZoomsByOneFactorPerEvent)
{
    const double z0 = scene->getZoom();
    wheel(120);
    EXPECT_NEAR(scene->getZoom() / z0, 1.03, 1e-6);
    // Eight times the delta of the first event, yet again one factor: 1.03 * 1.03 = 1.0609 in
    // total.
    wheel(960);  // the size of the step does not matter
    EXPECT_NEAR(scene->getZoom() / z0, 1.03 * 1.03, 1e-6);
    // Two steps back must give exactly the starting zoom, so a step back divides by the factor.
    // Multiplying by 0.97 instead would end at 1.0609 * 0.9409, about 0.998, far outside the
    // tolerance.
    wheel(-120);
    wheel(-120);
    EXPECT_NEAR(scene->getZoom() / z0, 1.0, 1e-6);

    // The zoom is back at z0 here, so the ratio below is the new factor alone: 1.10 for a step in
    // place of 1.03.
    scene->setMouseWheelSensibility(7);
    wheel(120);
    EXPECT_NEAR(scene->getZoom() / z0, 1.10, 1e-6);
    scene->setMouseWheelSensibility(0);
    // Where this step ends is not checked. The last part does not depend on it, as it compares
    // with z1, read after the outline has begun.
    wheel(-120);

    // While an outline is drawn the wheel does nothing.
    scene->setSelectionMode(true);
    doubleClick(QPoint(100, 100));
    // Without a running outline the wheel would zoom as usual and the last check would say nothing
    // about outlines, so the test stops here.
    ASSERT_TRUE(scene->isOutlineInProgress());
    const double z1 = scene->getZoom();
    wheel(120);
    EXPECT_EQ(scene->getZoom(), z1);
}

TEST_F(SceneMouse, DoubleClickDispatchesToTheActiveMode)
{
    scene->setObject(plate(5.0f, 0.0f), "plate");
    const QPoint on = pixel(point(1.0f, 1.0f, 0.0f));

    scene->setActiveMeshPicking(true);
    doubleClick(on);
    // Looks for the entry rather than comparing the whole list, so other recorded signals may come
    // with the pick.
    EXPECT_TRUE(signals_.contains("objectPicked:plate"));

    // Without any mode a double click picks nothing (and does not move the view).
    scene->setActiveMeshPicking(false);
    // The pick made above must not count for the part without a mode.
    signals_.clear();
    const Camera before(*scene);
    doubleClick(on);
    EXPECT_TRUE(signals_.isEmpty());
    EXPECT_EQ(pointsPicked, 0);
    EXPECT_EQ(classify(before, Camera(*scene)), Move::None);
}

TEST_F(SceneMouse, AltClickPicksOnlyWithItsPreference)
{
    scene->setObject(plate(5.0f, 0.0f), "plate");
    scene->setActiveMeshPicking(true);
    const QPoint on = pixel(point(1.0f, 1.0f, 0.0f));

    // Mesh picking is on and the pixel lies on the plate, so the missing preference is the one
    // thing that prevents a pick here.
    press(on, Qt::LeftButton, Qt::AltModifier);
    release(on, Qt::LeftButton, Qt::AltModifier);
    EXPECT_TRUE(signals_.isEmpty());

    scene->setMouseScheme({false, true});
    press(on, Qt::LeftButton, Qt::AltModifier | Qt::ShiftModifier);  // Alt tested as a bit
    release(on, Qt::LeftButton, Qt::AltModifier | Qt::ShiftModifier);
    // The list must match as a whole: the press and release together give one pick, not one each.
    EXPECT_EQ(signals_, QStringList{"objectPicked:plate"});
}

TEST_F(SceneMouse, ControlTestedExactlyOnDoubleClickAndAsABitOnAltClick)
{
    scene->setObject(plate(5.0f, 0.0f), "arch");
    scene->setActiveMesh("arch");
    scene->setPickMode(true);
    const float at[3] = {1.0f, 1.0f, 0.0f};
    Marker3D* m1 = scene->setMarker(at, 0.2f, QColor(Qt::blue), "m1");
    const QPoint near = pixel(point(1.0f, 1.0f, 0.0f));
    const QPoint away = pixel(point(-3.0f, -3.0f, 0.0f));

    struct Case {
        const char* what;
        bool alt;  // Alt-click instead of a double click
        Qt::KeyboardModifiers mods;
        bool moves;  // edit case: the selected marker moves
    };
    // With a double click Control must be the only modifier to suppress the edit: Control+Shift is
    // a different value, so that row moves the marker like a plain double click. With an Alt-click
    // the Control bit is enough, although Alt is set beside it.
    const Case cases[] = {
        {"double click", false, Qt::NoModifier, true},
        {"Control double click", false, Qt::ControlModifier, false},
        {"Control+Shift double click", false, Qt::ControlModifier | Qt::ShiftModifier, true},
        {"Alt-click", true, Qt::AltModifier, true},
        {"Alt+Control click", true, Qt::AltModifier | Qt::ControlModifier, false},
    };
    scene->setMouseScheme({false, true});
    for (const Case& c : cases) {
        // Each row starts from the same state: the marker back at its place, whatever the last row
        // did to it, and selected through a direct call instead of a mouse event.
        m1->setPos(at);
        scene->resetCurrentSelected();
        scene->pickForMarker(near, false, true);
        ASSERT_EQ(scene->getCurrentSelectedMarker(), m1) << c.what;
        // Cleared after the selection above, so that signals from this preparation do not mix with
        // those of the click.
        signals_.clear();
        if (c.alt) {
            press(away, Qt::LeftButton, c.mods);
            release(away, Qt::LeftButton, c.mods);
        } else {
            // Sent without the press and release that doubleClick() puts before it. The row then
            // shows what the double click itself does, with the marker still selected.
            send(QEvent::GraphicsSceneMouseDoubleClick, away, Qt::LeftButton, Qt::LeftButton, c.mods);
            release(away, Qt::LeftButton, c.mods);
        }
        // The order matters: the marker is edited first, then the selection is cleared, which is
        // reported as pointSelected with an empty name. A suppressed edit still clears the
        // selection.
        const QStringList expected =
            c.moves ? QStringList{"pointEdited:m1", "pointSelected:"} : QStringList{"pointSelected:"};
        EXPECT_EQ(signals_, expected) << c.what;
        EXPECT_EQ(scene->getCurrentSelectedMarker(), nullptr) << c.what;
    }

    // A Control-press only selects the marker near the point or clears the selection.
    scene->setMouseScheme({false, false});
    m1->setPos(at);
    signals_.clear();
    press(near, Qt::LeftButton, Qt::ControlModifier);
    release(near, Qt::LeftButton, Qt::ControlModifier);
    press(away, Qt::LeftButton, Qt::ControlModifier);
    release(away, Qt::LeftButton, Qt::ControlModifier);
    // The extra parentheses keep the macro from splitting the braced list at its comma. The press
    // near the marker gives the first entry and the press away from it the second, and neither
    // release adds one.
    EXPECT_EQ(signals_, (QStringList{"pointSelected:m1", "pointSelected:"}));
    EXPECT_EQ(pointsPicked, 0);
}

TEST_F(SceneMouse, ContinuousPickingWithTwoButtonScheme)
{
    scene->setObject(plate(5.0f, 0.0f), "arch");
    scene->setActiveMesh("arch");
    scene->setPickContinuosly(true);
    const QPoint a = pixel(point(0.0f, 0.0f, 0.0f));
    const Camera before(*scene);

    // The double click itself makes the first pick, at the pixel where it lands.
    doubleClick(a, Qt::NoModifier, false);  // starts with the button still down
    EXPECT_TRUE(scene->isPickContinuoslyRunning());
    EXPECT_EQ(pointsPicked, 1);
    move(a + QPoint(10, 0));
    move(a + QPoint(20, 5));
    move(a + QPoint(20, 5));  // still away from the last recorded position: picks again
    move(a, Qt::LeftButton);  // back on it: no pick
    // The count runs 1 for the double click, then 2, 3 and 4 for the moves away from the start,
    // and stays at 4 for the move back onto it. The reference position is thus still the start and
    // does not follow each pick.
    EXPECT_EQ(pointsPicked, 4);
    release(a + QPoint(20, 5));
    EXPECT_EQ(continuousEnds, 1);
    EXPECT_FALSE(scene->isPickContinuoslyRunning());
    EXPECT_EQ(viewChanged, 0);
    EXPECT_EQ(classify(before, Camera(*scene)), Move::None);

    // A move without a button after the end picks nothing, so the run really stopped with the
    // release.
    move(a + QPoint(30, 0), Qt::NoButton);
    EXPECT_EQ(pointsPicked, 4);
}

TEST_F(SceneMouse, ContinuousPickingWithThreeButtonScheme)
{
    scene->setMouseScheme({true, false});
    scene->setObject(plate(5.0f, 0.0f), "arch");
    scene->setActiveMesh("arch");
    scene->setPickContinuosly(true);
    const QPoint a = pixel(point(0.0f, 0.0f, 0.0f));

    // A double click does not start it in this scheme.
    doubleClick(a);
    EXPECT_EQ(pointsPicked, 0);

    // Either modifier starts the picking with a left press in this scheme. The counters go back to
    // zero so that both passes check the same numbers.
    for (Qt::KeyboardModifier held : {Qt::ShiftModifier, Qt::ControlModifier}) {
        pointsPicked = continuousEnds = 0;
        press(a, Qt::LeftButton, held);
        EXPECT_TRUE(scene->isPickContinuoslyRunning());
        move(a + QPoint(10, 0), Qt::LeftButton, held);
        // One pick from the press and one from the move with the modifier still held. The move
        // that ends the run adds none, so the count is still 2 at the end of the pass.
        EXPECT_EQ(pointsPicked, 2);
        // Letting go of the modifier ends it; the release does not end it twice.
        move(a + QPoint(20, 0), Qt::LeftButton, Qt::NoModifier);
        EXPECT_EQ(continuousEnds, 1);
        release(a + QPoint(20, 0));
        EXPECT_EQ(continuousEnds, 1);
        EXPECT_EQ(pointsPicked, 2);
    }
}

TEST_F(SceneMouse, HandleHoverDragAndPick)
{
    Object3D* o = scene->setObject(testmesh::sphere(10.0f, 24, 12), "ball");
    Handler3D* h = scene->setObjectHandler(o, TRNX, true);  // at (13, 0, 0)
    scene->setActiveMeshPicking(true);
    const QPoint on = pixel(h->getHandlerPoint());
    int translations = 0;
    QObject::connect(scene.get(), &CustomOpenGLScene::handlerTranslation, [&](int, float) { ++translations; });

    // Hovering highlights; a double click on the highlighted handle reports it
    // instead of casting a ray.
    move(on, Qt::NoButton);
    // The double click and the drag below both rely on this highlight, so without it the rest
    // would test something else.
    ASSERT_TRUE(h->isSelected());
    doubleClick(on, Qt::ShiftModifier);
    // Mesh picking is active, yet the list holds no objectPicked entry: the handle takes the
    // double click before the object is looked at.
    EXPECT_EQ(signals_, QStringList{QString("handlerPicked:%1:%2").arg(h->getName()).arg(int(Qt::ShiftModifier))});

    // A left drag on it moves the object, not the camera.
    const Camera before(*scene);
    const point start = h->getHandlerPoint();
    press(on);
    EXPECT_TRUE(scene->isHandleDragging());
    // The targets are world points turned into pixels. The handle goes from x = 13 to 15 and then
    // 17, and the second target also strays by 1 in y.
    move(pixel(point(15.0f, 0.0f, 0.0f)));
    move(pixel(point(17.0f, 1.0f, 0.0f)));
    // Set to zero just before the release, so the check below counts what the release emits and
    // not what came earlier.
    undoRedo = 0;
    release(pixel(point(17.0f, 1.0f, 0.0f)));
    EXPECT_FALSE(scene->isHandleDragging());
    EXPECT_EQ(classify(before, Camera(*scene)), Move::None);
    // One signal per move; the press and the release add none.
    EXPECT_EQ(translations, 2);
    // 17 - 13 = 4. A pixel is 1/24, about 0.042 mm, so the tolerance of 0.1 leaves room for
    // whole-pixel positions at both ends of the drag.
    EXPECT_NEAR(h->getHandlerPoint()[0] - start[0], 4.0f, 0.1f);
    EXPECT_EQ(undoRedo, 1);
    EXPECT_TRUE(scene->canUndoTransf());
    EXPECT_EQ(viewChanged, 0);

    // The wheel takes the highlight off.
    move(pixel(h->getHandlerPoint()), Qt::NoButton);
    ASSERT_TRUE(h->isSelected());
    wheel(120);
    EXPECT_FALSE(h->isSelected());
}

TEST_F(SceneMouse, RotationCentreModeLetsTheViewTurnAndEndsOnTheNextPick)
{
    scene->setObject(plate(5.0f, 0.0f), "plate");
    Object3D* ball = scene->setObject(testmesh::sphere(2.0f, 12, 6), "ball");
    Handler3D* h = scene->setObjectHandler(ball, TRNX, true);
    int finished = 0;
    QObject::connect(scene.get(), &CustomOpenGLScene::overcommandFinished, [&] { ++finished; });
    scene->pickRotationCenter();
    ASSERT_TRUE(scene->isRotationCenterPicking());

    // A press on a handle only records the position; the drag turns the view.
    const Camera before(*scene);
    // Read before the drag turns the view, after which the handle lies elsewhere on the screen.
    const QPoint onHandle = pixel(h->getHandlerPoint());
    press(onHandle);
    EXPECT_FALSE(scene->isHandleDragging());
    move(onHandle + QPoint(40, 10));
    EXPECT_EQ(classify(before, Camera(*scene)), Move::Rotate);
    release(onHandle + QPoint(40, 10));
    // In this mode the release does not close the drag: the view still counts as moving and no
    // change is reported. The final release of this test relies on that state.
    EXPECT_TRUE(scene->isViewMoving());  // only repainted
    EXPECT_EQ(viewChanged, 0);

    // The next double click ends the mode whether it hits a shell or not.
    scene->fitAllView(true);
    // The button stays down, so the end of the mode and the effect of the release can be checked
    // apart from each other.
    doubleClick(QPoint(5, 5), Qt::NoModifier, false);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(scene->isRotationCenterPicking());
    // Zeroed so that signals from fitting the view or from the double click do not count. The mode
    // is over by now, so the release takes the normal path and reports the drag left open above.
    viewChanged = 0;
    release(QPoint(5, 5));
    EXPECT_EQ(viewChanged, 1);  // the drag started in the mode ends here
    EXPECT_FALSE(scene->isViewMoving());
}

TEST_F(SceneMouse, PolygonAndLassoOutlines)
{
    scene->setSelectionMode(true);
    SelectorItem* sel = scene->getSelectorItem();

    // Polygon: a double click starts, presses add, moves preview, the next double click ends.
    scene->setSelectionShapePolygon();
    doubleClick(QPoint(100, 100));
    EXPECT_TRUE(scene->isOutlineInProgress());
    // Adds the second corner on the press; the release after it adds nothing.
    press(QPoint(200, 100));
    release(QPoint(200, 100));
    move(QPoint(220, 180), Qt::NoButton);
    EXPECT_EQ(sel->getPreviewPoint(), QPointF(220, 180));
    // The press inside this sequence and the double click fall on the same pixel, but the corner
    // must enter the outline once. The Shift held here makes it a removing selection.
    doubleClick(QPoint(150, 200), Qt::ShiftModifier);
    EXPECT_EQ(selections, 1);
    EXPECT_FALSE(scene->isOutlineInProgress());
    EXPECT_FALSE(scene->getSelectionAdds());  // finished with Shift
    // Three corners: the start, the single press and the closing double click. The preview point
    // (220, 180) was only shown and is not part of the outline.
    EXPECT_EQ(sel->getPolygon(), QPolygonF({QPointF(100, 100), QPointF(200, 100), QPointF(150, 200)}));

    // Lasso: started by a double click whose button stays down; moves add points;
    // the release ends it.
    scene->setSelectionShapeLasso();
    doubleClick(QPoint(300, 300), Qt::NoModifier, false);
    move(QPoint(310, 300));
    move(QPoint(320, 310));
    move(QPoint(315, 330), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_FALSE(sel->isSelectionAdd());  // drawn as a removing outline while Shift is held
    // Shift was held in the last move but not here, and the selection adds: the modifiers at the
    // release decide, not those used while drawing.
    release(QPoint(315, 330), Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(selections, 2);
    EXPECT_TRUE(scene->getSelectionAdds());
    // The start and the three moves make four points. The release falls on the last of them and
    // adds no fifth.
    EXPECT_EQ(sel->getPolygon().size(), 4);
    EXPECT_EQ(viewChanged, 0);
}

TEST_F(SceneMouse, ClicksTakenByAnOverlayItemNeverReachTheCameraOrThePicks)
{
    scene->setObject(plate(5.0f, 0.0f), "plate");
    scene->setActiveMeshPicking(true);
    // Covers every pixel clicked in this test, as scene positions equal view pixels here.
    auto* item = new ClickTaker(0, 0, 800, 600);
    scene->addItem(item);

    const Camera before(*scene);
    drag(QPoint(380, 280), QPoint(440, 340), Qt::LeftButton, Qt::NoModifier);
    doubleClick(pixel(point(0.0f, 0.0f, 0.0f)));
    // The drag and the double click bring one press each. The double-click event can add a third
    // through QGraphicsItem's default handler, hence a lower bound.
    EXPECT_GE(item->presses, 2);
    EXPECT_EQ(classify(before, Camera(*scene)), Move::None);
    EXPECT_TRUE(signals_.isEmpty());
    EXPECT_EQ(viewChanged, 0);

    // addItem() gave the item to the scene, and removeItem() gives it back to the caller, who must
    // then delete it.
    scene->removeItem(item);
    delete item;
    // The same drag as above now turns the view, which shows that the item was what held it back.
    // The old snapshot still serves, since the camera had not changed until here.
    drag(QPoint(380, 280), QPoint(440, 340), Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(classify(before, Camera(*scene)), Move::Rotate);
}
