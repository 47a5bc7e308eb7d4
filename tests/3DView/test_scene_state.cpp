// State operations of the scene on named objects: visibility by name lists and
// texts, colours, the active shell, picking and selection modes with their
// signal, and the handles of shells and construction tools as the scene hands
// them to its handle manager.
#include <QVector3D>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "Axis3D.h"
#include "Curve3D.h"
#include "Handler3D.h"
#include "HandlersManager.h"
#include "Label3D.h"
#include "Marker3D.h"
#include "Measure3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "Plane3D.h"
#include "TestMeshes.h"
#include "SceneTestKit.h"
#include "customopenglscene.h"
#include "specialconstructor.h"

using meshkernel::point;

namespace {

using scenetest::makeScene;

// Records the state signals of a scene in the order they come.
struct StateRecorder {
    // Each entry is the signal's name, followed by a space and the object's name where the signal
    // carries one. Comparing the whole list catches extra, missing and reordered signals in one
    // check.
    QStringList events;
    std::vector<QMetaObject::Connection> connections;
    // The lambdas hold this recorder's address, so it must stay where it was built for as long as
    // the connections live.
    explicit StateRecorder(CustomOpenGLScene& s)
    {
        connections.push_back(QObject::connect(&s, &CustomOpenGLScene::interactionModeChanged,
                                               [this] { events << "interactionModeChanged"; }));
        connections.push_back(QObject::connect(&s, &CustomOpenGLScene::undoRedoStateChanged,
                                               [this] { events << "undoRedoStateChanged"; }));
        connections.push_back(QObject::connect(&s, &CustomOpenGLScene::objectChanged,
                                               [this](const QString& n) { events << "objectChanged " + n; }));
        connections.push_back(QObject::connect(&s, &CustomOpenGLScene::pointSelected,
                                               [this](const QString& n) { events << "pointSelected " + n; }));
    }
    // The connections are made without a receiver object, so Qt does not cut them when the
    // recorder goes. Without this loop, the next signal of a scene that outlives the recorder
    // would write into a destroyed list.
    ~StateRecorder()
    {
        for (auto& c : connections) QObject::disconnect(c);
    }
};

// One kind of named scene object, driven through the scene.
struct Kind {
    const char* name;
    std::function<void(CustomOpenGLScene&, const QString&)> add;
    // The flag is the invert flag: with false the listed names are shown and the rest hidden, with
    // true it is the other way round.
    std::function<void(CustomOpenGLScene&, bool, const QStringList&)> show;
    // Looks the object up by name and uses the result without a null check, so the name must have
    // been added to the same scene before.
    std::function<bool(CustomOpenGLScene&, const QString&)> visible;
};

// Wraps the differing setter, show and getter calls of seven kinds in one shape, so a single loop
// can put the same visibility cases to each. A new kind is covered by adding a row here.
std::vector<Kind> kinds()
{
    // The lambdas below capture these arrays by value. Each gets its own copy, which stays valid
    // after this function has returned.
    const float p[3] = {0, 0, 0}, q[3] = {1, 0, 0};
    return {
        {"shells", [](CustomOpenGLScene& s, const QString& n) { s.setObject(testmesh::tetrahedron(), n); },
         [](CustomOpenGLScene& s, bool i, const QStringList& l) { s.showObjects(i, l); },
         [](CustomOpenGLScene& s, const QString& n) { return s.getObjectByName(n)->isVisible(); }},
        {"curves",
         [](CustomOpenGLScene& s, const QString& n) {
             s.setCurve({point(0, 0, 0), point(1, 0, 0), point(1, 1, 0)}, Qt::red, n, false);
         },
         [](CustomOpenGLScene& s, bool i, const QStringList& l) { s.showCurves(i, l); },
         [](CustomOpenGLScene& s, const QString& n) { return s.getCurveByName(n)->isVisible(); }},
        {"markers", [p](CustomOpenGLScene& s, const QString& n) { s.setMarker(p, 0.5f, Qt::green, n); },
         [](CustomOpenGLScene& s, bool i, const QStringList& l) { s.showMarkers(i, l); },
         [](CustomOpenGLScene& s, const QString& n) { return s.getMarkerByName(n)->isVisible(); }},
        {"axes", [p, q](CustomOpenGLScene& s, const QString& n) { s.setAxis(p, q, Qt::blue, 1, n); },
         [](CustomOpenGLScene& s, bool i, const QStringList& l) { s.showAxis(i, l); },
         [](CustomOpenGLScene& s, const QString& n) { return s.getAxisByName(n)->isVisible(); }},
        {"planes",
         [](CustomOpenGLScene& s, const QString& n) {
             // The plane call takes no separate name, so the name travels in the data. The data
             // itself lives just until this lambda returns, and the scene must have taken what it
             // needs from the pointer by then.
             PlaneData d;
             d.origin = point(0, 0, 0);
             d.normal = point(0, 0, 1);
             d.xAxis = point(1, 0, 0);
             d.yAxis = point(0, 1, 0);
             d.size = 10.0f;
             d.name = n;
             d.color = Qt::gray;
             s.setPlane(&d);
         },
         [](CustomOpenGLScene& s, bool i, const QStringList& l) { s.showPlanes(i, l); },
         [](CustomOpenGLScene& s, const QString& n) { return s.getPlaneByName(n)->isVisible(); }},
        {"measures",
         [](CustomOpenGLScene& s, const QString& n) { s.setMeasure(point(0, 0, 0), point(0, 3, 4), n, "", " mm"); },
         [](CustomOpenGLScene& s, bool i, const QStringList& l) { s.showMeasures(i, l); },
         [](CustomOpenGLScene& s, const QString& n) { return s.getMeasureByName(n)->isVisible(); }},
        {"labels",
         [p](CustomOpenGLScene& s, const QString& n) { s.setLabel(p, QImage(8, 8, QImage::Format_ARGB32), n); },
         [](CustomOpenGLScene& s, bool i, const QStringList& l) { s.showLabels(i, l); },
         [](CustomOpenGLScene& s, const QString& n) { return s.getLabelByName(n)->isVisible(); }},
    };
}

}  // namespace

TEST(SceneState, VisibilityByNameListForEveryKind)
{
    // The order matters: entry i of a case's visible list belongs to entry i here.
    const QStringList names = {"upperArch", "lowerArch", "arm_1"};
    struct Case {
        QStringList list;
        bool invert;
        std::vector<bool> visible;  // per name above
    };
    // The rule behind the table is visible = (name is in the list) != invert. With {upperArch,
    // arm_1} and invert set, upperArch gives true != true, so hidden, while lowerArch gives false
    // != true, so shown. An empty list therefore hides everything, or shows everything when
    // inverted.
    const Case cases[] = {
        {{"upperArch", "arm_1"}, false, {true, false, true}},
        {{"upperArch", "arm_1"}, true, {false, true, false}},
        {{}, false, {false, false, false}},
        {{}, true, {true, true, true}},
        // Exact and case-sensitive: neither a different case nor a part matches.
        {{"UPPERARCH", "arm", "lowerArch "}, false, {false, false, false}},
        {{"lowerArch", "nothing"}, false, {false, true, false}},
    };
    for (const Kind& k : kinds()) {
        // A fresh scene for each kind keeps the same three names from meeting objects of another
        // kind.
        auto s = makeScene();
        // An empty list of the kind is left alone.
        k.show(*s, false, {"upperArch"});
        for (const QString& n : names) k.add(*s, n);
        // The cases run one after another on the same objects, so each starts from the visibility
        // the last one left. The fourth must bring back what the third hid, which shows that the
        // result depends on the list and the flag and not on earlier state.
        for (const Case& c : cases) {
            k.show(*s, c.invert, c.list);
            for (int i = 0; i < names.size(); ++i)
                EXPECT_EQ(k.visible(*s, names[i]), c.visible[size_t(i)]) << k.name << " " << names[i].toStdString()
                                                                         << " list " << c.list.join(",").toStdString()
                                                                         << " invert " << c.invert;
        }
    }
}

// The steps build on each other: most checks start from the visibility left by the step before, so
// moving or removing one changes what the later ones prove.
TEST(SceneState, TogglesAndVisibilityByText)
{
    auto s = makeScene();
    const float p[3] = {0, 0, 0};
    Object3D* a = s->setObject(testmesh::tetrahedron(), "a");
    Object3D* b = s->setObject(testmesh::tetrahedron(), "b");
    // The three names are chosen around the text "arm_": this one contains it, the second differs
    // just in the case of its first letter, and "bar_1" shares some letters but not the whole
    // text.
    Marker3D* m1 = s->setMarker(p, 0.5f, Qt::red, "arm_1-from");
    Marker3D* m2 = s->setMarker(p, 0.5f, Qt::red, "Arm_2-from");
    Marker3D* m3 = s->setMarker(p, 0.5f, Qt::red, "bar_1");

    // The shells' toggle: everything hidden, then everything shown, whatever each was.
    b->setVisible(false);
    // One shell is hidden and one visible at this point. A toggle that flipped each shell by
    // itself would show b here, so b staying hidden proves that one common state is applied to
    // both.
    s->toggleViewMesh();
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    s->toggleViewMesh();
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
    // The markers were visible so far, so the first toggle hides them. Joining the three with "or"
    // makes the check fail if even one is still shown.
    s->toggleViewMarker();
    EXPECT_FALSE(m1->isVisible() || m2->isVisible() || m3->isVisible());

    // Shown exactly when the name contains the text, case-sensitively.
    s->showMarkersOnlyByName("arm_");
    EXPECT_TRUE(m1->isVisible());
    EXPECT_FALSE(m2->isVisible());
    EXPECT_FALSE(m3->isVisible());
    // Every string contains the empty string, so a plain substring test would show all three
    // markers here. The scene has to treat the empty text as a case of its own.
    s->showMarkersOnlyByName("");  // an empty text changes nothing
    EXPECT_TRUE(m1->isVisible());
    EXPECT_FALSE(m3->isVisible());

    // The first marker is not in the list and is still visible from the filter above, so the check
    // also shows that markers outside the list keep their state.
    s->toggleViewMarker({m2, m3}, true);
    EXPECT_TRUE(m1->isVisible() && m2->isVisible() && m3->isVisible());
    s->showAllMarkers(false);
    EXPECT_FALSE(m1->isVisible() || m2->isVisible() || m3->isVisible());

    const float q[3] = {1, 1, 1};
    Axis3D* ax = s->setAxis(p, q, Qt::blue, 1, "axis");
    Curve3D* cv = s->setCurve({point(0, 0, 0), point(1, 0, 0)}, Qt::red, "curve", false);
    // The list forms take the objects themselves rather than their names, and set the given state
    // on them.
    s->setViewAxis({ax}, false);
    s->setViewCurves({cv}, false);
    EXPECT_FALSE(ax->isVisible());
    EXPECT_FALSE(cv->isVisible());

    // Handles: shown by text, all, or toggled.
    Handler3D* h1 = s->setHandler3D(TRNX, p, 1.0f, Qt::red, "tool_TRNX001", 1.0f);
    Handler3D* h2 = s->setHandler3D(TRNY, p, 1.0f, Qt::red, "other_TRNY001", 1.0f);
    // Just the first handle has "tool" in its name, so the second one gets hidden by the same
    // call.
    s->showHandlersOnlyByName("tool");
    EXPECT_TRUE(h1->isVisible());
    EXPECT_FALSE(h2->isVisible());
    s->showAllHandlers(true);
    EXPECT_TRUE(h2->isVisible());
    // Both handles are visible after the call above, which is why this toggle hides them. It would
    // prove nothing from a mixed start.
    s->toggleViewHandlers();
    EXPECT_FALSE(h1->isVisible() || h2->isVisible());
    // The first handle was hidden by the toggle and is not in this list, so it must stay hidden.
    s->toggleViewHandlers({h2}, true);
    EXPECT_FALSE(h1->isVisible());
    EXPECT_TRUE(h2->isVisible());
}

TEST(SceneState, ShellColoursByIndexAndName)
{
    auto s = makeScene();
    Object3D* a = s->setObject(testmesh::tetrahedron(), "a");
    Object3D* b = s->setObject(testmesh::tetrahedron(), "b");
    // Kept as the baseline, so that a colour set on the wrong shell shows up as a change here.
    const QColor ca = a->getUniformColor();

    // Allows a difference below one step of an 8-bit colour channel, 1/255 or about 0.0039, so
    // that rounding between float and QColor does not fail the test.
    auto near = [](const QColor& c, float r, float g, float bl) {
        return std::abs(c.redF() - r) < 1.0 / 255 && std::abs(c.greenF() - g) < 1.0 / 255 &&
               std::abs(c.blueF() - bl) < 1.0 / 255;
    };
    // Indices count from 0 in the order the shells were added, so 1 is the second shell.
    s->setObjectColor(1, 0.2f, 0.4f, 0.6f);
    EXPECT_TRUE(near(b->getUniformColor(), 0.2f, 0.4f, 0.6f));
    EXPECT_EQ(a->getUniformColor(), ca);

    // Outside the list (either side) nothing changes.
    for (int bad : {2, 100, -1}) s->setObjectColor(bad, 1.0f, 0.0f, 0.0f);
    // With two shells the valid indices are 0 and 1. The values tried are the first one past the
    // end, one far past it, and one below zero.
    EXPECT_EQ(a->getUniformColor(), ca);
    EXPECT_TRUE(near(b->getUniformColor(), 0.2f, 0.4f, 0.6f));

    s->setObjectByNameColor("a", 0.0f, 1.0f, 0.0f);
    EXPECT_TRUE(near(a->getUniformColor(), 0.0f, 1.0f, 0.0f));
    // Name lookup is case-sensitive, so "A" finds nothing and the green set just before must
    // survive.
    s->setObjectByNameColor("A", 1.0f, 0.0f, 1.0f);  // no shell of that name
    EXPECT_TRUE(near(a->getUniformColor(), 0.0f, 1.0f, 0.0f));
}

TEST(SceneState, ActiveShellFollowsTheRegistry)
{
    auto s = makeScene();
    Object3D* upper = s->setObject(testmesh::tetrahedron(), "upperArch");
    Object3D* lower = s->setObject(testmesh::tetrahedron(), "lowerArch");
    // Adding shells does not make one active; that takes a call with a name.
    EXPECT_EQ(s->getActiveMesh(), nullptr);
    EXPECT_EQ(s->getCurrentSelectedMarker(), nullptr);

    s->setActiveMesh("lowerArch");
    EXPECT_EQ(s->getActiveMesh(), lower);
    // The case is wrong, so no shell matches. The failed lookup clears the active shell instead of
    // leaving lowerArch active, so a caller cannot count on the former one after a bad name.
    s->setActiveMesh("upperarch");
    EXPECT_EQ(s->getActiveMesh(), nullptr);
    s->setActiveMesh("upperArch");
    EXPECT_EQ(s->getActiveMesh(), upper);

    // A shell that left the scene is not handed out any more.
    s->removeObject(upper);
    // The removed shell was the active one. The getter gives null rather than its old address, and
    // the role does not pass to the shell that remains, so callers have to test the result.
    EXPECT_EQ(s->getActiveMesh(), nullptr);

    // Nothing selected: resetting emits nothing.
    StateRecorder rec(*s);
    s->resetCurrentSelected();
    EXPECT_TRUE(rec.events.isEmpty());
}

TEST(SceneState, PickingAndSelectionModes)
{
    // Pointers to member functions let one loop put the same checks to five pairs of setter and
    // getter.
    struct Mode {
        const char* name;
        void (CustomOpenGLScene::*set)(bool);
        bool (CustomOpenGLScene::*get)() const;
    };
    const Mode modes[] = {
        {"pick", &CustomOpenGLScene::setPickMode, &CustomOpenGLScene::getPickMode},
        {"continuous", &CustomOpenGLScene::setPickContinuosly, &CustomOpenGLScene::getPickContinuosly},
        {"object", &CustomOpenGLScene::setActiveMeshPicking, &CustomOpenGLScene::getActiveMeshPicking},
        {"curve", &CustomOpenGLScene::setActiveCurvePicking, &CustomOpenGLScene::getActiveCurvePicking},
        {"selection", &CustomOpenGLScene::setSelectionMode, &CustomOpenGLScene::getSelectionMode},
    };
    // The modes share one scene. Each run ends with its mode switched off, so the next one starts
    // from a scene with the earlier ones off.
    auto s = makeScene();
    for (const Mode& m : modes) {
        // The inner parentheses are needed, because a call binds tighter than the .* operator.
        EXPECT_FALSE(((*s).*m.get)()) << m.name;
        // True comes twice on purpose: setting a mode to the value it already has still sends the
        // signal once.
        for (bool on : {true, true, false}) {
            // A new recorder for each step, so that its list holds the signals of one setter call
            // and no more.
            StateRecorder rec(*s);
            ((*s).*m.set)(on);
            EXPECT_EQ(((*s).*m.get)(), on) << m.name;
            EXPECT_EQ(rec.events, QStringList{"interactionModeChanged"}) << m.name;
        }
    }

    // Area selection turns point picking off (one signal); leaving it does not
    // turn point picking back on, nor off when it was set meanwhile.
    s->setPickMode(true);
    s->setActiveMeshPicking(true);
    {
        // Entering area selection changes two flags but must give one signal. If it cleared point
        // picking through the public setter, that setter's own signal would make a second entry
        // here.
        StateRecorder rec(*s);
        s->setSelectionMode(true);
        EXPECT_EQ(rec.events, QStringList{"interactionModeChanged"});
    }
    EXPECT_FALSE(s->getPickMode());
    // Shell picking was switched on before and survives, so entering area selection clears point
    // picking but not this mode.
    EXPECT_TRUE(s->getActiveMeshPicking());
    s->setPickMode(true);
    s->setSelectionMode(false);
    EXPECT_TRUE(s->getPickMode());

    // The outline operations change no mode and say nothing.
    StateRecorder rec(*s);
    s->resetSelection();
    // Choosing a shape does not begin an outline, which is why none is in progress after the three
    // calls.
    s->setSelectionShapeRect();
    s->setSelectionShapePolygon();
    s->setSelectionShapeLasso();
    EXPECT_FALSE(s->isOutlineInProgress());
    EXPECT_TRUE(rec.events.isEmpty());

    s->setMouseWheelSensibility(7);
    EXPECT_EQ(s->getMouseWheelSensibility(), 7);
}

TEST(SceneState, ShellHandlesGoThroughTheManager)
{
    auto s = makeScene();
    HandlersManager* mgr = s->getHandlersManager();
    ASSERT_NE(mgr, nullptr);
    Object3D* shell = s->setObject(testmesh::cube(), "upperArch");
    meshkernel::Mesh* mesh = shell->getMesh();
    // The frame's origin lies away from zero, so a handle placed from the world origin instead of
    // the mesh frame would fail the position checks below.
    mesh->setXref(point(1, 2, 3), point(1, 2, 3), point(1, 0, 0), point(0, 1, 0), point(0, 0, 1));
    const float r = mesh->bsphere.r;
    // With a zero radius the expected offset along Y would vanish, and the position check could
    // not tell whether it was applied.
    ASSERT_GT(r, 0.0f);

    // A null shell gives a null handle. The recorder is made after this call, so signals are not
    // checked for it.
    EXPECT_EQ(s->setObjectHandler(nullptr, ROTXY, true), nullptr);

    StateRecorder rec(*s);
    Handler3D* rot = s->setObjectHandler(shell, ROTXY, true);
    ASSERT_NE(rot, nullptr);
    EXPECT_EQ(rec.events, QStringList{"interactionModeChanged"});
    // Placed from the mesh frame: origin plus the bounding radius along Y.
    const point at = rot->getHandlerPoint();
    EXPECT_NEAR(at[0], 1.0f, 1e-5f);
    // Y is the one coordinate that shifts. If the radius were 0.5, the handle would stand at (1,
    // 2.5, 3).
    EXPECT_NEAR(at[1], 2.0f + r, 1e-5f);
    EXPECT_NEAR(at[2], 3.0f, 1e-5f);
    EXPECT_TRUE(s->haveObjectHandlers(shell));
    EXPECT_TRUE(s->haveHandlers());
    EXPECT_EQ(mgr->getHandlerObject(rot), shell);

    Handler3D* pan = s->setObjectHandler(shell, VIEWPAN, true);
    Handler3D* trn = s->setObjectHandler(shell, TRNX, true, point(0, 0, 0), point(1, 0, 0), point(0, 1, 0),
                                         point(0, 0, 1), point(0, 0, 0), 4.0f);
    ASSERT_NE(trn, nullptr);
    ASSERT_NE(pan, nullptr);

    // A move by value that moves nothing says nothing.
    rec.events.clear();
    EXPECT_FALSE(s->moveCurrentObject(pan, false, 0.0f));
    // The distance is not zero here, so it is the null handle alone that makes the call return
    // false.
    EXPECT_FALSE(s->moveCurrentObject(static_cast<Handler3D*>(nullptr), false, 1.0f));
    EXPECT_TRUE(rec.events.isEmpty());
    EXPECT_FALSE(s->canUndoTransf());

    // A real move reports the object.
    EXPECT_TRUE(s->moveCurrentObject(trn, false, 2.5f));
    // The order counts: the undo state is reported before the changed object. The parentheses
    // around the list keep the preprocessor from splitting the macro's arguments at the comma
    // inside the braces.
    EXPECT_EQ(rec.events, (QStringList{"undoRedoStateChanged", "objectChanged upperArch"}));

    // The movement history is the manager's.
    mgr->addCurrentMovement(shell, false, meshkernel::xform::translation(1.0, 0.0, 0.0));
    EXPECT_TRUE(s->canUndoTransf());
    EXPECT_FALSE(s->undoLastTransf());  // true only while more is left to undo
    EXPECT_FALSE(s->canUndoTransf());
    // The history holds a single movement. Undoing moves it to the redo side and redoing brings it
    // back, and both calls return false because nothing more is left on their side. False does not
    // mean that the step failed.
    EXPECT_TRUE(s->canRedoTransf());
    EXPECT_FALSE(s->redoLastTransf());
    EXPECT_TRUE(s->canUndoTransf());
    EXPECT_FALSE(s->canRedoTransf());

    // Edit mode override and release.
    s->setObjectsHandlersMode(true, false);
    // The first argument of the call turns the override on and the second is the value it forces,
    // so the mode is now overridden with false.
    EXPECT_TRUE(mgr->isEditModeOverridden());
    EXPECT_FALSE(mgr->getEditModeOverride());
    // With false as the first argument the override is dropped, whatever the second one says.
    s->setObjectsHandlersMode(false, true);
    EXPECT_FALSE(mgr->isEditModeOverridden());

    rec.events.clear();
    s->removeObjectHandler(shell);
    // The shell carried three handles, yet each signal comes once for the whole removal and not
    // once per handle.
    EXPECT_EQ(rec.events, (QStringList{"undoRedoStateChanged", "interactionModeChanged"}));
    EXPECT_FALSE(s->haveObjectHandlers(shell));
}

TEST(SceneState, ConstructionToolHandles)
{
    auto s = makeScene();
    // Declared after the scene, so it is destroyed first, while the scene pointer it was given is
    // still valid.
    SpecialConstructor tool("curve_tool", s.get());
    HandlersManager* mgr = s->getHandlersManager();
    const point O(0, 0, 0), X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);

    StateRecorder rec(*s);
    Handler3D* h1 = s->setSpecialConstructorHandler(&tool, TRNXY, 3, O, X, Y, Z, O, 1.0f, false, O);
    // The fourth argument can be a number, as for the first handle, or a text, as here.
    Handler3D* h2 = s->setSpecialConstructorHandler(&tool, VIEWPAN, QString("end"), O, X, Y, Z, O, 1.0f, false, O);
    ASSERT_NE(h1, nullptr);
    ASSERT_NE(h2, nullptr);
    EXPECT_NE(h1, h2);
    // One signal for each handle added.
    EXPECT_EQ(rec.events, (QStringList{"interactionModeChanged", "interactionModeChanged"}));
    EXPECT_EQ(mgr->getHandlerConstructor(h1), &tool);
    EXPECT_TRUE(mgr->haveSpecialConstructorEnabledHandlers(&tool));

    rec.events.clear();
    s->removeSpecialConstructorHandler(&tool, h1);
    // Removing by handle takes away just that one. Its pointer is not used again after this.
    EXPECT_EQ(mgr->getSpecialConstructorHandlers(&tool).size(), 1);
    s->removeSpecialConstructorHandlers(&tool);
    EXPECT_TRUE(mgr->getSpecialConstructorHandlers(&tool).isEmpty());
    // One signal for the single handle and one for the call that removes the rest.
    EXPECT_EQ(rec.events, (QStringList{"interactionModeChanged", "interactionModeChanged"}));

    rec.events.clear();
    s->removeAllObjectsHandlers();
    // No handles are left at this point, yet the call still sends its signal. Listeners must cope
    // with a signal that brings no change.
    EXPECT_EQ(rec.events, QStringList{"interactionModeChanged"});
    EXPECT_FALSE(s->haveHandlers());
}
