// Picking and dragging handles through the scene's handle manager, and the
// history of the object movements: the callback protocol towards construction
// tools, the maths of each kind of drag step, limits and free moves, undo/redo
// and moves by value. Runs on a real scene without a view or a context; the
// pointer positions are the viewport pixels of world points.
#include <QColor>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "Axis3D.h"
#include "Disk3D.h"
#include "HandleSceneTest.h"
#include "Handler3D.h"
#include "HandlersManager.h"
#include "Marker3D.h"
#include "Object3D.h"
#include "TestMeshes.h"
#include "customopenglscene.h"
#include "specialconstructor.h"

using meshkernel::point;
using meshkernel::xform;

namespace {

using scenetest::near3;
using scenetest::RecordingTool;

bool sameXform(const xform& a, const xform& b, double tol)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a[i] - b[i]) > tol) return false;
    return true;
}

// Pointer positions land on whole pixels: at 24 pixels per millimetre a step
// reaches its target within about 0.06 mm.
constexpr float kTol = 0.1f;

class HandleDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = scenetest::makeHandleScene();
        mgr = scene->getHandlersManager();
        QObject::connect(scene.get(), &CustomOpenGLScene::handlerSelected,
                         [this](int k) { emitted << QString("selected:%1").arg(k); });
        QObject::connect(scene.get(), &CustomOpenGLScene::handlerTranslation, [this](int k, float m) {
            emitted << QString("translation:%1").arg(k);
            lastAmount = m;
        });
        QObject::connect(scene.get(), &CustomOpenGLScene::handlerRotation, [this](int k, float m) {
            emitted << QString("rotation:%1").arg(k);
            lastAmount = m;
        });
        QObject::connect(scene.get(), &CustomOpenGLScene::handlerMovement, [this](int k, float x, float y, float z) {
            emitted << QString("movement:%1").arg(k);
            lastMovement = point(x, y, z);
        });
        QObject::connect(scene.get(), &CustomOpenGLScene::handlerTransform, [this](xform t) {
            emitted << "transform";
            lastTransform = t;
        });
        QObject::connect(scene.get(), &CustomOpenGLScene::handlerMovementCompleted,
                         [this](int k) { emitted << QString("completed:%1").arg(k); });
    }
    void TearDown() override { scene.reset(); }

    // A sphere of radius 10 about the origin with the given frame.
    Object3D* addShell(const QString& name, point O = point(0, 0, 0), point X = point(1, 0, 0),
                       point Y = point(0, 1, 0), point Z = point(0, 0, 1), point Cr = point(0, 0, 0))
    {
        Object3D* o = scene->setObject(testmesh::sphere(10.0f, 24, 12), name);
        o->getMesh()->need_bsphere();
        o->getMesh()->setXref(O, Cr, X, Y, Z);
        return o;
    }
    QPoint pixel(point world) const
    {
        const point p = scene->getVPPoint(world);
        return QPoint(int(std::lround(p[0])), int(std::lround(p[1])));
    }
    point vp(point world) const { return scene->getVPPoint(world); }
    point vp(QPoint px) const { return point(float(px.x()), float(px.y()), 0.0f); }

    // The scene's calling order for a drag from the handle to each target.
    void drag(Handler3D* h, std::initializer_list<point> targets, bool freeMove = false)
    {
        ASSERT_TRUE(mgr->pickPoint(vp(h->getHandlerPoint()), true, freeMove, true));
        for (const point& t : targets) mgr->updateHandler(pixel(t), freeMove);
        release(targets.size() ? pixel(*(targets.end() - 1)) : pixel(h->getHandlerPoint()), freeMove);
    }
    void release(QPoint at, bool freeMove = false)
    {
        mgr->transformationCompleted(freeMove);
        mgr->updateMap();
        mgr->pickPoint(vp(at), false, freeMove, true);
    }
    // The positions the object draws (its vertex buffer), as a mesh.
    std::vector<point> drawn(Object3D* o) const
    {
        meshkernel::Mesh copy(*o->getMesh());
        o->updateMeshByGeom(&copy);
        return copy.vertices;
    }

    std::unique_ptr<CustomOpenGLScene> scene;
    HandlersManager* mgr = nullptr;
    QStringList emitted;
    float lastAmount = 0;
    point lastMovement;
    xform lastTransform;
};

}  // namespace

TEST_F(HandleDrag, HoverHighlightsAndPressStartsWithinThePickRadius)
{
    Object3D* o = addShell("s");
    Handler3D* h = scene->setObjectHandler(o, TRNX, true);  // at (13, 0, 0)
    ASSERT_FLOAT_EQ(scene->getVPScale(2), 6.0f);             // the pick radius in pixels
    const point at = vp(h->getHandlerPoint());

    // Within 6 pixels: highlighted and reported with its kind; beyond: nothing.
    EXPECT_TRUE(mgr->pickPoint(at + point(5, 0, 0), false, false, true));
    EXPECT_TRUE(h->isSelected());
    EXPECT_EQ(emitted, QStringList{"selected:5"});
    EXPECT_FALSE(mgr->pickPoint(at + point(0, 6.5f, 0), false, false, true));
    EXPECT_FALSE(h->isSelected());
    EXPECT_EQ(mgr->getCurrentHandler(), h);  // kept, only un-highlighted
    EXPECT_TRUE(mgr->pickPoint(at, false, false, false));
    EXPECT_EQ(emitted.size(), 1);  // notify false: no signal

    // A press resets the drag state; hovering does not.
    ASSERT_TRUE(mgr->pickPoint(at, true, false, true));
    mgr->updateHandler(pixel(point(15, 0, 0)), false);
    mgr->updateMap();
    const xform afterStep = mgr->getMovementXform();
    ASSERT_NE(afterStep, xform());
    EXPECT_TRUE(mgr->pickPoint(vp(h->getHandlerPoint()), false, false, true));
    EXPECT_EQ(mgr->getMovementXform(), afterStep);
    h->setCurrentMovement(0.25f);
    EXPECT_TRUE(mgr->pickPoint(vp(h->getHandlerPoint()), true, false, true));
    EXPECT_EQ(mgr->getMovementXform(), xform());
    EXPECT_FLOAT_EQ(mgr->getCurrentMovement(), 0.25f);  // starts from the handle's recorded movement

    // Disabled after the map was built: found but refused, highlight already gone.
    h->setEnabled(false);
    EXPECT_FALSE(mgr->pickPoint(vp(h->getHandlerPoint()), true, false, true));
    EXPECT_FALSE(h->isSelected());
}

TEST_F(HandleDrag, ToolReceivesItsCallbacksInProtocolOrder)
{
    RecordingTool tool("arch_tool", scene.get());
    Handler3D* h = scene->setSpecialConstructorHandler(&tool, TRNX, 3, point(0, 0, 0), point(1, 0, 0),
                                                       point(0, 1, 0), point(0, 0, 1), point(0, 0, 0), 5.0f, true,
                                                       point());
    const QString n = "arch-tool_TRNX003";
    ASSERT_EQ(h->getName(), n);
    const point start = h->getHandlerPoint();  // (5.5, 0, 0)

    mgr->pickPoint(vp(start), false, false, true);  // hover
    EXPECT_EQ(tool.calls, QStringList{"highlight:" + n + ":1"});
    tool.calls.clear();

    ASSERT_TRUE(mgr->pickPoint(vp(start), true, false, true));  // press
    EXPECT_EQ(tool.calls, (QStringList{"highlight:" + n + ":0", "selected:" + n, "highlight:" + n + ":1"}));
    tool.calls.clear();

    mgr->updateHandler(pixel(point(7.5f, 1, 0)), false);  // one step
    EXPECT_EQ(tool.calls, (QStringList{"update:3", "update:" + n}));
    EXPECT_TRUE(near3(h->getHandlerPoint(), point(7.5f, 0, 0), kTol));  // moved before the callbacks
    EXPECT_TRUE(near3(h->getXrefO(), point(2, 0, 0), kTol));              // with its frame
    tool.calls.clear();

    release(pixel(point(7.5f, 0, 0)));
    EXPECT_EQ(tool.calls, (QStringList{"completed:3", "completed:" + n, "highlight:" + n + ":0",
                                       "highlight:" + n + ":1"}));
    tool.calls.clear();

    // Over empty space, every move takes the highlight off the same handle again.
    mgr->pickPoint(point(10, 10, 0), false, false, true);
    mgr->pickPoint(point(12, 10, 0), false, false, true);
    EXPECT_EQ(tool.calls, (QStringList{"highlight:" + n + ":0", "highlight:" + n + ":0"}));

    // The scene still reports the movement; the manager keeps no history for tools.
    EXPECT_TRUE(emitted.contains("translation:5"));
    EXPECT_FALSE(emitted.contains("completed:5"));
    EXPECT_FALSE(mgr->canUndo());
}

TEST_F(HandleDrag, AxisTranslationMovesTheObjectOnTheGpuOnlyAlongTheAxis)
{
    Object3D* o = addShell("s");
    Handler3D* trnx = scene->setObjectHandler(o, TRNX, true);  // (13, 0, 0)
    Handler3D* trny = scene->setObjectHandler(o, TRNY, true);  // (0, 13, 0)
    const std::vector<point> meshBefore = o->getMesh()->vertices;

    ASSERT_TRUE(mgr->pickPoint(vp(trnx->getHandlerPoint()), true, false, true));
    // The pointer is off the axis: only the part along X counts.
    mgr->updateHandler(pixel(point(15.5f, 3, 0)), false);
    EXPECT_TRUE(near3(trnx->getHandlerPoint(), point(15.5f, 0, 0), kTol));
    EXPECT_NEAR(mgr->getCurrentMovement(), 2.5f, kTol);
    EXPECT_NEAR(lastAmount, mgr->getCurrentMovement(), 1e-6);
    EXPECT_TRUE(sameXform(lastTransform, xform::translation(mgr->getCurrentMovement(), 0, 0), 1e-5));
    mgr->updateHandler(pixel(point(17, 0, 0)), false);
    const float t = mgr->getCurrentMovement();
    EXPECT_NEAR(t, 4.0f, kTol);
    EXPECT_EQ(emitted, (QStringList{"selected:5", "translation:5", "transform", "translation:5", "transform"}));
    EXPECT_TRUE(sameXform(mgr->getMovementXform(), xform::translation(t, 0, 0), 1e-5));

    // Every handle of the object follows; its frame and its drawn vertices move,
    // the mesh itself does not.
    EXPECT_TRUE(near3(trny->getHandlerPoint(), point(t, 13, 0), 1e-4f));
    EXPECT_TRUE(near3(o->getMesh()->getXrefO(), point(t, 0, 0), 1e-4f));
    EXPECT_EQ(o->getMesh()->vertices, meshBefore);
    const std::vector<point> d = drawn(o);
    ASSERT_EQ(d.size(), meshBefore.size());
    for (size_t i = 0; i < d.size(); i += 17) EXPECT_TRUE(near3(d[i], meshBefore[i] + point(t, 0, 0), 1e-4f));

    emitted.clear();
    release(pixel(point(17, 0, 0)));
    EXPECT_EQ(emitted.first(), "completed:5");
    ASSERT_EQ(mgr->getUndoMovements().size(), 1);
    EXPECT_TRUE(sameXform(mgr->getUndoMovements()[0].transform, xform::translation(t, 0, 0), 1e-5));
    EXPECT_FALSE(mgr->getUndoMovements()[0].freeMove);
    EXPECT_EQ(mgr->getMovementXform(), xform());
}

TEST_F(HandleDrag, ToothRotationStopsExactlyAtItsLimitUnlessMovedFreely)
{
    // X towards the viewer so the TIP handle's plane faces it; O = Cr = origin.
    Object3D* o = addShell("tooth", point(0, 0, 0), point(0, 0, 1), point(1, 0, 0), point(0, 1, 0));
    Handler3D* tip = scene->setObjectHandler(o, TIP, true);  // at (0, 11, 0), limit 0.5
    ASSERT_TRUE(near3(tip->getHandlerPoint(), point(0, 11, 0), 1e-4f));
    auto onCircle = [](double a) { return point(float(-11 * std::sin(a)), float(11 * std::cos(a)), 0); };
    const std::vector<point> drawnBefore = drawn(o);

    ASSERT_TRUE(mgr->pickPoint(vp(tip->getHandlerPoint()), true, false, true));
    EXPECT_TRUE(mgr->getRefDisk()->isVisible());  // the rotation plane is shown
    EXPECT_TRUE(mgr->getRefFrom()->isVisible());
    mgr->updateHandler(pixel(onCircle(0.3)), false);
    EXPECT_NEAR(mgr->getCurrentMovement(), 0.3f, 0.01f);
    EXPECT_TRUE(near3(tip->getHandlerPoint(), onCircle(mgr->getCurrentMovement()), 1e-3f));
    EXPECT_EQ(emitted.last(), "transform");
    EXPECT_EQ(emitted[emitted.size() - 2], "rotation:8");
    EXPECT_TRUE(mgr->getRefTo()->isVisible());
    EXPECT_FLOAT_EQ(tip->getCurrentMovement(), 0.0f);  // below the limit nothing is recorded

    const float before = mgr->getCurrentMovement();
    mgr->updateHandler(pixel(onCircle(0.7)), false);
    EXPECT_EQ(mgr->getCurrentMovement(), 0.5f);
    EXPECT_EQ(tip->getCurrentMovement(), 0.5f);
    EXPECT_EQ(lastAmount, 0.5f);
    // The last step is the remainder up to the limit, about the frame's X axis.
    EXPECT_TRUE(sameXform(lastTransform, xform::rotation(0.5 - double(before), 0, 0, 1), 1e-5));
    EXPECT_TRUE(near3(tip->getHandlerPoint(), onCircle(0.5), 1e-3f));
    release(pixel(onCircle(0.5)));

    // The next drag starts from the recorded 0.5: it can turn back, not further.
    ASSERT_TRUE(mgr->pickPoint(vp(tip->getHandlerPoint()), true, false, true));
    EXPECT_FLOAT_EQ(mgr->getCurrentMovement(), 0.5f);
    mgr->updateHandler(pixel(onCircle(0.9)), false);
    EXPECT_FLOAT_EQ(mgr->getCurrentMovement(), 0.5f);
    EXPECT_TRUE(near3(tip->getHandlerPoint(), onCircle(0.5), 1e-3f));
    mgr->updateHandler(pixel(onCircle(0.2)), false);
    EXPECT_NEAR(mgr->getCurrentMovement(), 0.2f, 0.01f);
    release(pixel(onCircle(0.2)));
    EXPECT_FLOAT_EQ(tip->getCurrentMovement(), 0.5f);  // unchanged by a drag below the limit

    // With Shift (or the overriding edit mode) the limit does not apply and only
    // the frame and the handles move, not the drawn geometry.
    const std::vector<point> drawnNow = drawn(o);
    scene->setObjectsHandlersMode(true, true);
    ASSERT_TRUE(mgr->pickPoint(vp(tip->getHandlerPoint()), true, false, true));
    mgr->updateHandler(pixel(onCircle(1.2)), false);
    // Counted from the recorded 0.5 although the handle stood at 0.2.
    EXPECT_NEAR(mgr->getCurrentMovement(), 1.5f, 0.01f);
    EXPECT_TRUE(near3(tip->getHandlerPoint(), onCircle(1.2), 0.05f));
    EXPECT_EQ(drawn(o), drawnNow);
    const point Y = o->getMesh()->getXrefY();  // (1, 0, 0) turned by 1.2 in all
    EXPECT_TRUE(near3(Y, point(float(std::cos(1.2)), float(std::sin(1.2)), 0), 0.02f));
    EXPECT_NE(drawnNow, drawnBefore);
}

TEST_F(HandleDrag, RotationInThePlaneFollowsThePointerFromEitherSide)
{
    // ROTXY about Z through the centre of rotation (3, 0, 0); the frame's Z either
    // faces the viewer or points away from it (the plane test flips then).
    for (float zSign : {1.0f, -1.0f}) {
        SCOPED_TRACE(zSign);
        const point Cr(3, 0, 0), Z(0, 0, zSign), X(1, 0, 0), Y = meshkernel::cross(Z, X);
        Object3D* o = addShell(zSign > 0 ? "up" : "down", Cr, X, Y, Z, Cr);
        Handler3D* h = scene->setObjectHandler(o, ROTXY, true);  // at Cr + 10 Y
        const point arm = h->getHandlerPoint() - Cr;
        ASSERT_TRUE(mgr->pickPoint(vp(h->getHandlerPoint()), true, false, true));
        // Target: the arm turned by 0.4 rad about the frame's Z.
        const point target = Cr + xform::rotation(0.4, Z) * arm;
        mgr->updateHandler(pixel(target), false);
        EXPECT_NEAR(mgr->getCurrentMovement(), 0.4f, 0.01f);
        EXPECT_TRUE(near3(h->getHandlerPoint(), target, 0.05f));
        // Twice more towards the same pointer: no drift.
        mgr->updateHandler(pixel(target), false);
        mgr->updateHandler(pixel(target), false);
        EXPECT_NEAR(mgr->getCurrentMovement(), 0.4f, 0.01f);
        release(pixel(target));
        scene->removeObjectHandler(o);
    }
}

// A rotation whose plane the viewer sees edge-on: pointer moves of a few
// pixels would read as large, wild turns there; they turn nothing, while the
// same plane tilted toward the viewer follows the pointer.
TEST_F(HandleDrag, RotationSeenEdgeOnTurnsNothing)
{
    struct Case {
        float tilt;  // degrees between the plane and the view direction
        bool turns;
    } cases[] = {{7.0f, false}, {10.0f, false}, {30.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tilt);
        const float t = c.tilt * float(M_PI) / 180.0f;
        // The plane holds the screen's vertical and, but for the tilt, the
        // view direction; the handle stands above the centre.
        const point Cr(2, 1, 0), Z(std::cos(t), 0, std::sin(t)), Y(0, 1, 0);
        const point X = meshkernel::cross(Y, Z);
        Object3D* o = addShell("edge", Cr, X, Y, Z, Cr);
        Handler3D* h = scene->setObjectHandler(o, ROTXY, true);
        const point start = h->getHandlerPoint();
        ASSERT_TRUE(mgr->pickPoint(vp(start), true, false, true));
        // Three pixels across the screen.
        mgr->updateHandler(pixel(start) + QPoint(3, 0), false);
        if (c.turns)
            EXPECT_GT(std::fabs(mgr->getCurrentMovement()), 0.0f);
        else
            EXPECT_EQ(mgr->getCurrentMovement(), 0.0f);
        EXPECT_LT(std::fabs(mgr->getCurrentMovement()), 0.1f) << "a few pixels, a small turn";
        release(pixel(start) + QPoint(3, 0));
        scene->removeObjectHandler(o);
        scene->removeObject(o);
    }
}

TEST_F(HandleDrag, PanAndViewRotation)
{
    // Z along world y so that the view-rotation handle (O + 5 Z) is off O on the screen.
    const point O(2, 1, 0);
    Object3D* o = addShell("s", O, point(1, 0, 0), point(0, 0, -1), point(0, 1, 0), O);
    Handler3D* pan = scene->setObjectHandler(o, VIEWPAN, true);
    Handler3D* turn = scene->setObjectHandler(o, VIEWROTATION, true);
    ASSERT_TRUE(near3(turn->getHandlerPoint(), point(2, 6, 0), 1e-5f));

    ASSERT_TRUE(mgr->pickPoint(vp(pan->getHandlerPoint()), true, false, true));
    mgr->updateHandler(pixel(point(4, 0, 0)), false);
    mgr->updateHandler(pixel(point(5, -1, 0)), false);
    EXPECT_TRUE(near3(pan->getHandlerPoint(), point(5, -1, 0), kTol));
    EXPECT_TRUE(near3(mgr->getPanDisplacement(), point(3, -2, 0), kTol));
    EXPECT_TRUE(near3(lastMovement, mgr->getPanDisplacement(), 1e-5f));
    EXPECT_NEAR(mgr->getCurrentMovement(), std::sqrt(5.0f) + std::sqrt(2.0f), 2 * kTol);  // path length
    EXPECT_TRUE(emitted.contains("movement:0"));
    EXPECT_TRUE(near3(o->getMesh()->getXrefO(), point(5, -1, 0), kTol));
    release(pixel(point(5, -1, 0)));

    // The view-rotation handle turns about the view direction through the frame origin.
    const point Onow = o->getMesh()->getXrefO();
    const point arm = turn->getHandlerPoint() - Onow;
    const point target = Onow + xform::rotation(0.4, 0, 0, -1) * arm;  // clockwise on the screen
    emitted.clear();
    ASSERT_TRUE(mgr->pickPoint(vp(turn->getHandlerPoint()), true, false, true));
    mgr->updateHandler(pixel(target), false);
    EXPECT_NEAR(mgr->getCurrentMovement(), 0.4f, 0.02f);
    EXPECT_TRUE(near3(turn->getHandlerPoint(), target, 0.1f));
    EXPECT_EQ(emitted, (QStringList{"selected:1", "rotation:1", "transform"}));
}

TEST_F(HandleDrag, PlaneTranslationDropsTheNormalPartAndSignalsNothing)
{
    Object3D* o = addShell("s");
    Handler3D* h = scene->setObjectHandler(o, TRNXY, true);  // at the origin, normal Z
    // A tilted view, so the screen plane is not the handle's plane.
    scene->setRotation(0.0, 0.5, 0.0, 0, 0, 0);
    scene->updateViewMatrices();
    mgr->updateMap();
    emitted.clear();

    ASSERT_TRUE(mgr->pickPoint(vp(h->getHandlerPoint()), true, false, true));
    const point p0 = vp(h->getHandlerPoint());
    const QPoint to(int(p0[0]) + 60, int(p0[1]) - 40);
    point a, b, dir;
    scene->pickHandlerData(QPoint(int(p0[0]), int(p0[1])), a, dir);
    scene->pickHandlerData(to, b, dir);
    const point w = b - a;
    ASSERT_GT(std::fabs(w[2]), 0.5f);  // the screen displacement has a part along Z
    const point expected = w - meshkernel::dot(w, point(0, 0, 1)) * point(0, 0, 1);

    mgr->updateHandler(to, false);
    EXPECT_TRUE(near3(h->getHandlerPoint(), expected, 1e-4f));
    EXPECT_TRUE(near3(o->getMesh()->getXrefO(), expected, 1e-4f));
    EXPECT_TRUE(sameXform(mgr->getMovementXform(), xform::translation(expected), 1e-5));
    EXPECT_EQ(emitted, QStringList{"selected:14"});  // no translation, no transform
    EXPECT_FLOAT_EQ(mgr->getCurrentMovement(), 0.0f);
}

TEST_F(HandleDrag, ToolsMayChangeTheirHandlesFromTheirCallbacks)
{
    const point O(0, 0, 0), X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    // Removing its own handles during a drag step: the drag ends, nothing dangles.
    {
        RecordingTool tool("remover", scene.get());
        Handler3D* h = scene->setSpecialConstructorHandler(&tool, TRNX, 0, O, X, Y, Z, O, 5.0f, true, point());
        tool.duringUpdate = [&] { scene->removeSpecialConstructorHandlers(&tool); };
        ASSERT_TRUE(mgr->pickPoint(vp(h->getHandlerPoint()), true, false, true));
        tool.calls.clear();
        mgr->updateHandler(pixel(point(8, 0, 0)), false);
        EXPECT_EQ(tool.calls, (QStringList{"update:0", "update:remover_TRNX000"}));
        EXPECT_EQ(mgr->getCurrentHandler(), nullptr);
        mgr->updateHandler(pixel(point(9, 0, 0)), false);  // nothing left to drag
        mgr->transformationCompleted(false);
        EXPECT_EQ(tool.calls.size(), 2);
        EXPECT_FALSE(mgr->haveHandlers());
    }
    // Adding a handle during a drag step: the tool learns that nothing is selected
    // and gets no completion for the interrupted drag.
    {
        RecordingTool tool("adder", scene.get());
        Handler3D* h = scene->setSpecialConstructorHandler(&tool, TRNX, 0, O, X, Y, Z, O, 5.0f, true, point());
        bool added = false;
        tool.duringUpdate = [&] {
            if (added) return;
            added = true;
            scene->setSpecialConstructorHandler(&tool, TRNY, 1, O, X, Y, Z, O, 5.0f, true, point());
        };
        ASSERT_TRUE(mgr->pickPoint(vp(h->getHandlerPoint()), true, false, true));
        tool.calls.clear();
        mgr->updateHandler(pixel(point(8, 0, 0)), false);
        EXPECT_EQ(tool.calls, (QStringList{"update:0", "selected:", "update:adder_TRNX000"}));
        mgr->transformationCompleted(false);
        EXPECT_EQ(tool.calls.size(), 3);
        scene->removeSpecialConstructorHandlers(&tool);
    }
    // Removing its handles when a press selects one: no drag starts.
    {
        RecordingTool tool("picky", scene.get());
        Handler3D* h = scene->setSpecialConstructorHandler(&tool, TRNX, 0, O, X, Y, Z, O, 5.0f, true, point());
        tool.duringSelect = [&] { scene->removeSpecialConstructorHandlers(&tool); };
        EXPECT_FALSE(mgr->pickPoint(vp(h->getHandlerPoint()), true, false, true));
        EXPECT_EQ(mgr->getCurrentHandler(), nullptr);
        EXPECT_EQ(tool.calls.last(), "selected:picky_TRNX000");
    }
}

TEST_F(HandleDrag, HistoryUndoesAndRedoesCompletedObjectDrags)
{
    Object3D* o = addShell("s");
    Handler3D* h = scene->setObjectHandler(o, TRNX, true);
    const std::vector<point> original = o->getMesh()->vertices;
    EXPECT_FALSE(mgr->canUndo());
    EXPECT_FALSE(mgr->canRedo());
    EXPECT_FALSE(mgr->undoLastMovement());
    EXPECT_FALSE(mgr->redoLastMovement());

    drag(h, {point(15, 0, 0)});
    const float x1 = o->getMesh()->getXrefO()[0];
    drag(h, {point(18, 0, 0)});
    const float x2 = o->getMesh()->getXrefO()[0];
    ASSERT_NEAR(x1, 2, kTol);
    ASSERT_NEAR(x2, 5, kTol);
    ASSERT_EQ(mgr->getUndoMovements().size(), 2);

    EXPECT_TRUE(mgr->undoLastMovement());  // one entry left
    EXPECT_NEAR(o->getMesh()->getXrefO()[0], x1, 1e-4);
    EXPECT_TRUE(near3(h->getHandlerPoint(), point(x1 + 13, 0, 0), 1e-3f));  // re-placed from the frame
    EXPECT_TRUE(near3(drawn(o)[5], original[5] + point(x1, 0, 0), 1e-4f));
    EXPECT_EQ(o->getMesh()->vertices, original);
    EXPECT_TRUE(mgr->canRedo());
    // The pick map follows at once: the handle is grabbed where it now stands.
    EXPECT_TRUE(mgr->pickPoint(vp(h->getHandlerPoint()), false, false, false));
    EXPECT_EQ(mgr->getCurrentHandler(), h);

    EXPECT_FALSE(mgr->redoLastMovement());  // false: nothing left to redo after it
    EXPECT_NEAR(o->getMesh()->getXrefO()[0], x2, 1e-4);
    EXPECT_EQ(mgr->getUndoMovements().size(), 2);
    EXPECT_TRUE(mgr->undoLastMovement());  // undo after redo: the lists as before the redo
    EXPECT_EQ(mgr->getUndoMovements().size(), 1);
    EXPECT_EQ(mgr->getRedoMovements().size(), 1);
    EXPECT_NEAR(o->getMesh()->getXrefO()[0], x1, 1e-4);

    // A new movement drops what could be redone.
    drag(h, {point(x1 + 14, 0, 0)});
    EXPECT_FALSE(mgr->canRedo());
    EXPECT_EQ(mgr->getUndoMovements().size(), 2);
    EXPECT_TRUE(mgr->undoLastMovement());
    EXPECT_FALSE(mgr->undoLastMovement());  // false: the list is empty now
    EXPECT_FALSE(mgr->canUndo());
    EXPECT_NEAR(o->getMesh()->getXrefO()[0], 0, 1e-4);
    EXPECT_TRUE(near3(drawn(o)[5], original[5], 1e-4f));

    // A singular movement is undone with the identity; its entry still moves over.
    mgr->addCurrentMovement(o, false, xform(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_TRUE(mgr->canUndo());
    EXPECT_FALSE(mgr->redoLastMovement());  // the new entry emptied the redo list
    mgr->undoLastMovement();
    EXPECT_TRUE(near3(o->getMesh()->getXrefO(), point(0, 0, 0), 1e-4f));
    EXPECT_EQ(mgr->getRedoMovements().size(), 1);
}

TEST_F(HandleDrag, FreeMoveDragsMoveTheFrameOnlyAndAreUndoneAsSuch)
{
    Object3D* o = addShell("s");
    Handler3D* trnx = scene->setObjectHandler(o, TRNX, true);
    Handler3D* trny = scene->setObjectHandler(o, TRNY, true);
    const std::vector<point> drawnBefore = drawn(o);

    drag(trnx, {point(16, 0, 0)}, true);
    EXPECT_NEAR(o->getMesh()->getXrefO()[0], 3, kTol);
    EXPECT_EQ(drawn(o), drawnBefore);
    ASSERT_EQ(mgr->getUndoMovements().size(), 1);
    EXPECT_TRUE(mgr->getUndoMovements()[0].freeMove);
    EXPECT_NE(mgr->getMovementXform(), xform());  // kept after a free move
    // The handles were placed again from the moved frame.
    const float x = o->getMesh()->getXrefO()[0];
    EXPECT_TRUE(near3(trny->getHandlerPoint(), point(x, 13, 0), 1e-4f));

    mgr->undoLastMovement();
    EXPECT_TRUE(near3(o->getMesh()->getXrefO(), point(0, 0, 0), 1e-4f));
    EXPECT_EQ(drawn(o), drawnBefore);
    EXPECT_TRUE(near3(trnx->getHandlerPoint(), point(13, 0, 0), 1e-4f));
}

TEST_F(HandleDrag, ToolDragsLeaveTheHistoryAlone)
{
    Object3D* o = addShell("s");
    Handler3D* h = scene->setObjectHandler(o, TRNY, true);
    drag(h, {point(0, 15, 0)});
    RecordingTool tool("t", scene.get());
    Handler3D* th = scene->setSpecialConstructorHandler(&tool, TRNX, 0, point(0, -8, 0), point(1, 0, 0),
                                                        point(0, 1, 0), point(0, 0, 1), point(0, -8, 0), 5.0f, true,
                                                        point());
    drag(th, {point(8, -8, 0)});
    EXPECT_EQ(mgr->getUndoMovements().size(), 1);
    EXPECT_TRUE(tool.calls.contains("completed:0"));
}

TEST_F(HandleDrag, MovesByValueUseTheEnabledObjectsFrame)
{
    // Frame X along world y, Z along world x; centre of rotation off the origin.
    const point Cr(1, 1, 0);
    Object3D* o = addShell("s", point(0, 0, 0), point(0, 1, 0), point(0, 0, 1), point(1, 0, 0), Cr);
    Handler3D* h = scene->setObjectHandler(o, TRNX, true);
    const point before = h->getHandlerPoint();

    const std::pair<HANDLERTYPE, float> nothing[] = {{TRNX, 0.0f}, {VIEWPAN, 2.0f}, {VIEWROTATION, 1.0f}, {TRNXY, 2.0f}};
    for (const auto& [kind, amount] : nothing) EXPECT_EQ(mgr->directCurrentObjectTransform(kind, false, amount), "") << kind;
    EXPECT_TRUE(near3(h->getHandlerPoint(), before, 0));

    emitted.clear();
    EXPECT_EQ(mgr->directCurrentObjectTransform(TRNX, false, 2.0f), "s");
    EXPECT_TRUE(near3(o->getMesh()->getXrefO(), point(0, 2, 0), 1e-5f));  // 2 mm along the frame's X
    EXPECT_TRUE(near3(h->getHandlerPoint(), before + point(0, 2, 0), 1e-5f));
    EXPECT_FLOAT_EQ(mgr->getCurrentMovement(), 2.0f);
    EXPECT_TRUE(emitted.isEmpty());
    EXPECT_FALSE(mgr->canUndo());

    // A rotation turns about the frame axis through the centre of rotation (which
    // moved along: now (1, 3, 0)).
    EXPECT_EQ(mgr->directCurrentObjectTransform(ROTXY, false, float(M_PI / 2)), "s");  // about Z = world x
    EXPECT_TRUE(near3(o->getMesh()->getXrefCenterOfRotation(), Cr + point(0, 2, 0), 1e-5f));
    EXPECT_TRUE(near3(o->getMesh()->getXrefO(), point(0, 3, -1), 1e-4f));

    // By handle, through the scene.
    QString changed;
    QObject::connect(scene.get(), &CustomOpenGLScene::objectChanged, [&](const QString& n) { changed = n; });
    EXPECT_TRUE(scene->moveCurrentObject(h, false, 1.0f));
    EXPECT_EQ(changed, "s");

    // A tool's handle is no object's: nothing moves.
    RecordingTool tool("t", scene.get());
    Handler3D* th = scene->setSpecialConstructorHandler(&tool, TRNX, 0, point(0, 0, 0), point(1, 0, 0),
                                                        point(0, 1, 0), point(0, 0, 1), point(0, 0, 0), 5.0f, true,
                                                        point());
    const point thBefore = th->getHandlerPoint();
    EXPECT_EQ(mgr->directObjectTransformByHandler(th, false, 2.0f), "");
    EXPECT_TRUE(near3(th->getHandlerPoint(), thBefore, 0));

    // No enabled object: nothing moves.
    mgr->enableObjectHandler(o, false);
    EXPECT_EQ(mgr->directCurrentObjectTransform(TRNX, false, 2.0f), "");
}

TEST_F(HandleDrag, MoveByValueWithoutCurrentHandleStillMovesTheObjectItNames)
{
    Object3D* o = addShell("s");
    Handler3D* h = scene->setObjectHandler(o, TRNY, true);
    mgr->rebuildMap();
    ASSERT_EQ(mgr->getCurrentHandler(), nullptr);
    EXPECT_EQ(mgr->directCurrentObjectTransform(TRNZ, false, 3.0f), "s");
    EXPECT_TRUE(near3(o->getMesh()->getXrefO(), point(0, 0, 3), 1e-5f));
    EXPECT_TRUE(near3(h->getHandlerPoint(), point(0, 13, 3), 1e-5f));
}

TEST_F(HandleDrag, MovementApplyingTheTransformInFullIsRecorded)
{
    Object3D* o = addShell("s");
    Handler3D* h = scene->setObjectHandler(o, TRNX, true);
    const std::vector<point> before = o->getMesh()->vertices;
    mgr->addMovementToCurrent(o, false, xform::translation(0, 0, 4));
    EXPECT_TRUE(near3(o->getMesh()->vertices[3], before[3] + point(0, 0, 4), 1e-5f));  // the mesh itself
    EXPECT_TRUE(near3(h->getHandlerPoint(), point(13, 0, 4), 1e-4f));
    ASSERT_EQ(mgr->getUndoMovements().size(), 1);
    mgr->addMovementToCurrent(nullptr, false, xform::translation(0, 0, 4));
    EXPECT_EQ(mgr->getUndoMovements().size(), 1);
}
