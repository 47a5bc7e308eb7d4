// The scene registry: factories, find-or-create, unique names, lookups by name,
// removal and re-insertion, reference counts, clearing, and the scene extent.
// No OpenGL context is needed: objects are built on the CPU side.
#include <QString>
#include <QStringList>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Axis3D.h"
#include "Curve3D.h"
#include "Disk3D.h"
#include "Handler3D.h"
#include "HandlersManager.h"
#include "Label3D.h"
#include "Marker3D.h"
#include "Measure3D.h"
#include "Object3D.h"
#include "Plane3D.h"
#include "TestMeshes.h"
#include "customopenglscene.h"
#include "glwidget.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

// A shell that reports its destruction.
class WatchedObject : public Object3D {
public:
    // Passes mesh and name on to the base class with a white colour (1, 1, 1) and keeps just the
    // address of the caller's bool, which has to start as false for the later check to mean
    // anything.
    WatchedObject(Mesh* m, const QString& name, bool* destroyed)
        : Object3D(m, name, "", 1, 1, 1, true), flag(destroyed)
    {
    }
    // Writes through the pointer given at construction, so that bool has to outlive the shell. The
    // tests use locals for it while the scene lives on until TearDown, hence a watched shell must
    // be destroyed before the test body returns.
    ~WatchedObject() override { *flag = true; }

private:
    bool* flag;
};

// Scales about the origin first and shifts afterwards, so the offset is not scaled: with scale 3
// and dx 50 a vertex at x = 1 ends at 1 * 3 + 50 = 53. The returned mesh belongs to the caller
// until a shell adopts it.
Mesh* movedCube(float dx, float dy, float dz, float scale = 1.0f)
{
    Mesh* m = testmesh::cube();
    for (point& p : m->vertices) p = point(p[0] * scale + dx, p[1] * scale + dy, p[2] * scale + dz);
    return m;
}

// Counts the emissions of a scene signal while alive.
struct SignalCount {
    template <class Signal>
    SignalCount(CustomOpenGLScene* scene, Signal signal)
    {
        // The lambda takes no arguments, which Qt accepts for a signal with any parameter list, so
        // one template serves every signal. It captures this, and no context object ends the
        // connection by itself.
        connection = QObject::connect(scene, signal, [this] { ++count; });
    }
    // Without the disconnect a later emission would call the lambda on a counter that has gone out
    // of scope, since the scene outlives the counter in these tests.
    ~SignalCount() { QObject::disconnect(connection); }
    int count = 0;
    QMetaObject::Connection connection;
};

// Keeps the order of the list, so comparing the result with a QStringList checks insertion order
// as well as content.
QStringList names(const QList<Object3D*>& shells)
{
    QStringList out;
    for (Object3D* o : shells) out << o->getName();
    return out;
}

class SceneRegistry : public ::testing::Test {
protected:
    // The widget comes first because the scene is constructed with a pointer to it. It is never
    // shown, so no OpenGL context comes into being.
    void SetUp() override
    {
        widget = std::make_unique<glWidget>();
        scene = std::make_unique<CustomOpenGLScene>(widget.get());
    }
    // Reverse order of SetUp: the scene goes while the widget it was given still exists.
    void TearDown() override
    {
        scene.reset();
        widget.reset();
    }
    // Use a name the scene does not list yet. For a listed name setObject returns the old shell
    // and leaves the new mesh to its caller, and this helper keeps no pointer with which to delete
    // it.
    Object3D* addShell(const QString& name, float dx = 0.0f) { return scene->setObject(movedCube(dx, 0, 0), name); }
    Axis3D* addAxis(const QString& name)
    {
        const float from[3] = {0, 0, 0}, to[3] = {1, 0, 0};
        return scene->setAxis(from, to, Qt::gray, 1, name);
    }

    std::unique_ptr<glWidget> widget;
    std::unique_ptr<CustomOpenGLScene> scene;
};

TEST_F(SceneRegistry, ShellOfAnExistingNameIsReturnedAndTheNewMeshStaysWithTheCaller)
{
    // Colour and camera are read right after this call, because the second call below must leave
    // exactly these values behind.
    Object3D* first = scene->setObjectExtended(movedCube(0, 0, 0), "upperArch", "a.stl", false, 1.0f, 0.0f, 0.0f,
                                               true);
    ASSERT_NE(first, nullptr);
    const QColor colour = first->getUniformColor();
    const meshkernel::dvec3 shift = scene->getShift();
    const double zoom = scene->getZoom();

    // Three times as large and 50 units away, so a view fitted to this mesh by mistake would show
    // in both the shift and the zoom.
    Mesh* other = movedCube(50, 0, 0, 3.0f);
    // Everything but the name differs from the first call: mesh, path, flag and colour. Any
    // argument that got through to the existing shell would therefore fail one of the checks
    // below.
    Object3D* again = scene->setObjectExtended(other, "upperArch", "b.stl", true, 0.0f, 1.0f, 0.0f, true);
    EXPECT_EQ(again, first);
    EXPECT_NE(first->getMesh(), other);
    EXPECT_EQ(first->getFilePath(), QString("a.stl"));
    EXPECT_EQ(first->getUniformColor(), colour);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(scene->getAllObject().size(), 1);
    // The camera did not move although fit was asked.
    EXPECT_EQ(scene->getShift()[0], shift[0]);
    EXPECT_EQ(scene->getZoom(), zoom);
    delete other;  // not adopted

    // A new name is adopted; hidden is applied.
    Object3D* hidden = scene->setObject(movedCube(0, 0, 0), "lowerArch", false, true);
    EXPECT_NE(hidden, first);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(names(scene->getAllObject()), QStringList({"upperArch", "lowerArch"}));
    // With true the list is restricted to visible shells, so the hidden one drops out although it
    // is still registered.
    EXPECT_EQ(names(scene->getAllObject(true)), QStringList({"upperArch"}));
}

TEST_F(SceneRegistry, ShellsBuiltOnAnotherThreadAreListedUnlessTheNameIsTaken)
{
    // Built on a worker thread as the project loading job does: the scene only
    // lists the finished object (fitting the view to it), and refuses a second
    // one of a listed name, which stays the caller's.
    Object3D* built = nullptr;
    Object3D* twin = nullptr;
    std::thread worker([&] {
        // This constructor does not list the shell anywhere; the worker only asks the scene for
        // the shared mesh layout. Listing is left to adoptObject on the main thread.
        built = new Object3D(movedCube(10, 0, 0), "upperArch", QString(), 1.0f, 0.0f, 0.0f, scene->sharedMeshLayout());
        twin = new Object3D(movedCube(0, 0, 0), "upperArch", QString(), 0.0f, 1.0f, 0.0f, scene->sharedMeshLayout());
    });
    // The join comes before any use of built and twin: it orders the worker's writes before the
    // reads here, so the plain pointers need no lock.
    worker.join();
    const meshkernel::dvec3 shift = scene->getShift();
    EXPECT_EQ(scene->adoptObject(built, true), built);
    EXPECT_EQ(names(scene->getAllObject()), QStringList({"upperArch"}));
    // The cube was moved by 10 along X, so a fitted view has to differ in the X component of the
    // shift.
    EXPECT_NE(scene->getShift()[0], shift[0]);  // fitted to the new shell
    ASSERT_NE(built->getMesh(), nullptr);
    EXPECT_EQ(built->getMesh()->normals.size(), built->getMesh()->vertices.size());

    // Unlike setObject, which hands back the listed shell for a taken name, adoptObject answers
    // with null. The caller can tell from this that it still owns the shell it passed.
    EXPECT_EQ(scene->adoptObject(twin, true), nullptr);
    EXPECT_EQ(scene->getAllObject().size(), 1);
    EXPECT_EQ(scene->getObjectByName("upperArch"), built);
    delete twin;  // not adopted
    EXPECT_EQ(scene->adoptObject(nullptr, true), nullptr);
}

TEST_F(SceneRegistry, MarkersHandlesAndDisksAreFoundOrCreated)
{
    const float p[3] = {1, 2, 3}, q[3] = {7, 8, 9}, n[3] = {0, 0, 1};

    Marker3D* m = scene->setMarker(p, 0.5f, Qt::red, "m", "label", "tip", 1.0f);
    // Position, size, colour and label all differ from the first call, and the checks below still
    // read the values of the first one: a found marker is returned as it is, not updated.
    Marker3D* m2 = scene->setMarker(q, 2.0f, Qt::green, "m", "other", "", 1.0f);
    EXPECT_EQ(m, m2);
    EXPECT_EQ(m->getMarkerPoint()[0], 1.0f);
    EXPECT_EQ(m->getLabelText(), QString("label"));
    EXPECT_EQ(m->getToolTip(), QString("tip"));
    EXPECT_NEAR(m->getColor()[0], 1.0f, 1e-6f);
    EXPECT_EQ(m->getSphereShape(), nullptr);  // the unshown widget has no shapes yet
    EXPECT_EQ(scene->getAllMarkers().size(), 1);
    EXPECT_TRUE(scene->hasMarkerLabel(m));

    Handler3D* h = scene->setHandler3D(TRNX, p, 1.0f, Qt::blue, "obj_TRNX", 1.0f);
    // The name alone decides. A TRNY handle is asked for, but the listed TRNX handle of that name
    // comes back with its type and position unchanged.
    EXPECT_EQ(scene->setHandler3D(TRNY, q, 3.0f, Qt::red, "obj_TRNX", 0.5f), h);
    EXPECT_EQ(h->getHandlerType(), TRNX);
    EXPECT_EQ(h->getHandlerPoint()[0], 1.0f);
    EXPECT_EQ(scene->getAllHandlersStartingWithName("obj").size(), 1);

    Disk3D* d = scene->setDisk(p, n, 2.0f, Qt::yellow, "RefDisk", 0.5f);
    EXPECT_EQ(scene->setDisk(q, n, 5.0f, Qt::red, "RefDisk", 1.0f), d);
    EXPECT_EQ(d->getRadius(), 2.0f);
    EXPECT_EQ(scene->getDiskByName("RefDisk"), d);
    EXPECT_EQ(scene->getAllDisksStartingWithName("Ref").size(), 1);
}

TEST_F(SceneRegistry, OtherKindsAreAlwaysAppendedAndLookupsReturnTheFirst)
{
    Axis3D* a1 = addAxis("axis");
    Axis3D* a2 = addAxis("axis");
    EXPECT_NE(a1, a2);
    EXPECT_EQ(scene->getAllAxis().size(), 2);
    EXPECT_EQ(scene->getAxisByName("axis"), a1);

    Curve3D* c1 = scene->setCurve({point(0, 0, 0), point(1, 0, 0)}, Qt::red, "curve", false);
    // This overload takes a second vector with one colour per point, here red and green, which is
    // what makes hasColors true for c2 and not for c1.
    Curve3D* c2 = scene->setCurve({point(0, 0, 0), point(0, 1, 0)}, {point(1, 0, 0), point(0, 1, 0)}, Qt::red,
                                  "curve", true);
    EXPECT_EQ(scene->getAllCurves().size(), 2);
    EXPECT_EQ(scene->getCurveByName("curve"), c1);
    EXPECT_FALSE(c1->hasColors());
    EXPECT_TRUE(c2->hasColors());

    PlaneData data;
    data.origin = point(0, 0, 0);
    data.normal = point(0, 0, 1);
    data.xAxis = point(1, 0, 0);
    data.yAxis = point(0, 1, 0);
    data.size = 10.0f;
    data.opacity = 0.3f;
    data.name = "plane";
    data.color = QColor(0, 0, 255);
    data.visible = false;  // the caller applies the record's flags
    // The same record is passed twice on purpose: equal names do not lead to reuse here, so two
    // separate planes result and the lookup gives the earlier one.
    Plane3D* p1 = scene->setPlane(&data);
    Plane3D* p2 = scene->setPlane(&data);
    EXPECT_NE(p1, p2);
    EXPECT_EQ(scene->getPlaneByName("plane"), p1);
    EXPECT_EQ(p1->getUniformColor(), QColor(0, 0, 255));
    EXPECT_TRUE(p1->isVisible());
    EXPECT_EQ(p1->getOpacity(), 0.3f);

    const float anchor[3] = {0, 0, 0};
    Label3D* l1 = scene->setLabel(anchor, "text", "label", Qt::black, Qt::white);
    // The image overload files its label in the same list as the text overload, so both count in
    // getAllLabels and share one name space.
    Label3D* l2 = scene->setLabel(anchor, QImage(4, 4, QImage::Format_ARGB32), "label");
    EXPECT_NE(l1, l2);
    EXPECT_EQ(scene->getLabelByName("label"), l1);
    EXPECT_EQ(scene->getAllLabels().size(), 2);
}

TEST_F(SceneRegistry, UniqueNamesTryBaseThenBaseWithACounter)
{
    struct Case {
        QStringList existing;
        QString base;
        QString expected;
    };
    // The base is returned if it is free, otherwise the lowest free counter from 0 up is appended.
    // With arm and arm_1 taken, arm_0 is free and fills the gap; with only arm_0 taken, arm itself
    // is still free. The comparison respects case, so Arm does not block arm.
    const std::vector<Case> cases = {
        {{}, "arm", "arm"},
        {{"arm", "arm_0"}, "arm", "arm_1"},
        {{"arm_0"}, "arm", "arm"},
        {{"arm", "arm_1"}, "arm", "arm_0"},
        {{"arm", "arm_0", "arm_1", "arm_2"}, "arm", "arm_3"},
        {{"Arm"}, "arm", "arm"},
        // The suffix always goes on the given base.
        {{"arm_0", "arm_0_0"}, "arm_0", "arm_0_1"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty scene; names left over from the case before would push
        // the counter further.
        scene->deleteAll();
        for (const QString& n : c.existing) addShell(n);
        EXPECT_EQ(scene->uniqueObjectName(c.base), c.expected) << c.existing.join(",").toStdString();
    }

    // Each kind searches its own list.
    scene->deleteAll();
    addShell("c");
    scene->setCurve({point(0, 0, 0), point(1, 0, 0)}, Qt::red, "c", false);
    EXPECT_EQ(scene->uniqueCurveName("c"), QString("c_0"));
    EXPECT_EQ(scene->uniqueAxisName("c"), QString("c"));
    addAxis("c");
    EXPECT_EQ(scene->uniqueAxisName("c"), QString("c_0"));

    // Measures are tested against their axis name.
    addAxis("m-axis");
    // No measure exists here. The axis m-axis alone makes m count as taken, then m_0 is tried as
    // m_0-axis and found free. Once that axis is added below, the search moves on to m_1.
    EXPECT_EQ(scene->uniqueMeasureName("m"), QString("m_0"));
    EXPECT_EQ(scene->uniqueMeasureName("n"), QString("n"));
    addAxis("m_0-axis");
    EXPECT_EQ(scene->uniqueMeasureName("m"), QString("m_1"));
}

TEST_F(SceneRegistry, LookupsAreExactAndContainmentSearchesAreCaseSensitive)
{
    addShell("arm_1");
    addShell("additional_arm_2");
    addShell("Arm_1");
    Object3D* upper = addShell("upperArch");

    EXPECT_EQ(scene->getObjectByName("upperArch"), upper);
    for (const char* miss : {"upperarch", "upperArc", "upperArch ", ""})
        EXPECT_EQ(scene->getObjectByName(miss), nullptr) << miss;

    // The match may lie anywhere in the name, which is why additional_arm_2 is found too. Arm_1
    // fails on the capital letter and upperArch does not contain the text at all.
    EXPECT_EQ(names(scene->getAllObjectStartingWithName("arm_")), QStringList({"arm_1", "additional_arm_2"}));
    EXPECT_EQ(scene->getAllObjectNamesStartingWithName("arm"), QStringList({"arm_1", "additional_arm_2"}));
    EXPECT_EQ(scene->getAllObjectStartingWithNameVector("Arm").size(), 1u);
    EXPECT_EQ(scene->getFirstObjectStartingWithName("_arm_")->getName(), QString("additional_arm_2"));
    EXPECT_TRUE(scene->getAllObjectStartingWithName("").isEmpty());
    EXPECT_TRUE(scene->getAllObjectNamesStartingWithName("").isEmpty());
    EXPECT_EQ(scene->getFirstObjectStartingWithName(""), nullptr);
    EXPECT_EQ(scene->getFirstObjectStartingWithName("lower"), nullptr);

    const float p[3] = {0, 0, 0};
    scene->setMarker(p, 1.0f, Qt::red, "point_def3", "", "", 1.0f);
    Marker3D* m = scene->setMarker(p, 1.0f, Qt::red, "point_3", "", "", 1.0f);
    // The marker added first, point_def3, does not contain t_3, so the search has to pass over it
    // and return the second one.
    EXPECT_EQ(scene->getFirstMarkerStartingWithName("t_3"), m);
    EXPECT_EQ(scene->getFirstMarkerStartingWithName(""), nullptr);
    EXPECT_EQ(scene->getAllMarkerStartingWithName("point").size(), 2);
    EXPECT_EQ(scene->getMarkerByName("Point_3"), nullptr);
}

TEST_F(SceneRegistry, RemovalKeepsTheOrderAndReinsertionAppends)
{
    Object3D* a = addShell("a");
    Object3D* b = addShell("b");
    Object3D* c = addShell("c");

    // Nothing happens for a null or an unlisted pointer.
    scene->removeObject(nullptr);
    bool gone = false;
    auto* stranger = new WatchedObject(testmesh::cube(), "stranger", &gone);
    // A removal that released its argument without looking it up would destroy the stranger and
    // set the flag. The test deletes it itself because the scene never held it.
    scene->removeObject(stranger);
    EXPECT_FALSE(gone);
    delete stranger;
    EXPECT_EQ(names(scene->getAllObject()), QStringList({"a", "b", "c"}));

    // b is held by one more holder (an undo entry): it survives its removal.
    b->sharePointer();
    scene->removeObject(b);
    EXPECT_EQ(names(scene->getAllObject()), QStringList({"a", "c"}));
    // A count of 0 means one holder is left, not none. The count goes from 1 to 0 when the scene
    // lets go of b, back to 1 on re-insertion, and to 0 again when the other holder lets go; a
    // release at 0 destroys the object.
    EXPECT_EQ(b->getReferenceCount(), 0);
    scene->reinsertObject(b);
    EXPECT_EQ(names(scene->getAllObject()), QStringList({"a", "c", "b"}));
    EXPECT_EQ(b->getReferenceCount(), 1);
    b->freeSharedPointer();  // the holder lets go; the scene still lists it
    EXPECT_EQ(scene->getObjectByName("b"), b);

    // The other kinds behave alike.
    Axis3D* x = addAxis("x");
    Axis3D* y = addAxis("y");
    x->sharePointer();
    scene->removeAxis(x, false);
    // The axis is already at its last hold. Another release would destroy it, and the reference
    // count on the next line would be read from a deleted object.
    scene->removeAxis(x, false);  // a second removal does not release it again
    EXPECT_EQ(x->getReferenceCount(), 0);
    scene->reinsertAxis3D(x);
    QList<Axis3D*> axes = scene->getAllAxis();
    ASSERT_EQ(axes.size(), 2);
    EXPECT_EQ(axes[0], y);
    EXPECT_EQ(axes[1], x);
    x->freeSharedPointer();

    const float p[3] = {0, 0, 0};
    Marker3D* m = scene->setMarker(p, 1.0f, Qt::red, "m", "text", "", 1.0f);
    m->sharePointer();
    // The label leaves the scene together with the marker and returns on re-insertion, without the
    // caller having to create it again.
    scene->removeMarker(m);
    EXPECT_FALSE(scene->hasMarkerLabel(m));
    EXPECT_EQ(scene->getMarkerByName("m"), nullptr);
    scene->reinsertMarker3D(m);
    EXPECT_TRUE(scene->hasMarkerLabel(m));
    EXPECT_EQ(scene->getMarkerByName("m"), m);
    m->freeSharedPointer();

    Q_UNUSED(a);
    Q_UNUSED(c);
}

TEST_F(SceneRegistry, ShellsAndHandlesLeaveTheHandleManagerWithTheScene)
{
    Object3D* shell = addShell("tooth");
    HandlersManager* manager = scene->getHandlersManager();
    ASSERT_NE(manager, nullptr);
    const point O(0, 0, 0), X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    // The handle is registered under the shell's name, an underscore and the handle type, so it
    // can be looked up in the scene as tooth_TRNX.
    Handler3D* h = manager->addObjectHandler(shell, TRNX, O, X, Y, Z, O, 1.0f);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(scene->getHandlerByName("tooth_TRNX"), h);
    ASSERT_TRUE(manager->haveObjectHandlers(shell));

    // A removed shell takes its handles along, even while someone still holds it.
    shell->sharePointer();
    scene->removeObject(shell);
    EXPECT_EQ(scene->getHandlerByName("tooth_TRNX"), nullptr);
    EXPECT_FALSE(manager->haveObjectHandlers(shell));
    shell->freeSharedPointer();

    // A handle the scene deletes is no longer known to the manager.
    Object3D* other = addShell("other");
    Handler3D* g = manager->addObjectHandler(other, TRNY, O, X, Y, Z, O, 1.0f);
    ASSERT_EQ(manager->getHandlerObject(g), other);
    // Deleted through the scene, not through the manager, so this checks that the scene passes the
    // removal on: neither the way from handle to shell nor the way from shell to handles may keep
    // an entry.
    scene->removeHandler(g);
    EXPECT_EQ(manager->getHandlerObject(g), nullptr);
    EXPECT_TRUE(manager->getObjectHandlers(other).isEmpty());

    // After deleteAll the manager knows nothing of the old scene.
    manager->addObjectHandler(other, TRNZ, O, X, Y, Z, O, 1.0f);
    scene->deleteAll();
    EXPECT_FALSE(manager->haveObjectHandlers(other));
    EXPECT_EQ(manager->getRefDisk(), nullptr);
    EXPECT_TRUE(manager->getActiveHandlers().empty());
}

TEST_F(SceneRegistry, MeasuresBringTheirPartsAndTakeThemAlong)
{
    // The points are the ends of a 3-4-5 triangle's long side, so the expected length is the
    // square root of 9 + 16, which is 5. The three markers and the axis get their names from the
    // measure's name plus a suffix.
    Measure3D* measure = scene->setMeasure(point(0, 0, 0), point(3, 4, 0), "d", "", " mm");
    ASSERT_NE(measure, nullptr);
    EXPECT_EQ(scene->getMeasureByName("d"), measure);
    for (const char* part : {"d-from", "d-to", "d-label"}) EXPECT_NE(scene->getMarkerByName(part), nullptr) << part;
    EXPECT_NE(scene->getAxisByName("d-axis"), nullptr);
    EXPECT_EQ(scene->uniqueMeasureName("d"), QString("d_0"));

    // Held by an undo entry: removal takes all five out, re-insertion puts them back.
    measure->sharePointer();
    scene->removeMeasure(measure);
    EXPECT_TRUE(scene->getAllMeasures().isEmpty());
    EXPECT_TRUE(scene->getAllMarkers().isEmpty());
    EXPECT_TRUE(scene->getAllAxis().isEmpty());
    EXPECT_NEAR(measure->getMeasure(), 5.0f, 1e-5f);  // parts still alive

    // Re-inserting the measure alone is enough: its three markers, its axis and the marker label
    // come back with it.
    scene->reinsertMeasure3D(measure);
    EXPECT_EQ(scene->getAllMeasures().size(), 1);
    EXPECT_EQ(scene->getAllMarkers().size(), 3);
    EXPECT_EQ(scene->getAxisByName("d-axis"), measure->getMeasureAxis());
    EXPECT_TRUE(scene->hasMarkerLabel(measure->getMeasureMarkerLabel()));
    // From here on the scene is the last holder, so the next removal destroys the measure. The
    // checks after it look at the scene's lists and leave the pointer alone.
    measure->freeSharedPointer();

    scene->removeMeasure(measure);  // last hold: measure and parts are gone
    EXPECT_TRUE(scene->getAllMarkers().isEmpty());
    EXPECT_TRUE(scene->getAllAxis().isEmpty());
}

TEST_F(SceneRegistry, DeleteAllEmptiesEveryListResetsTheCameraAndSignalsOnce)
{
    {
        // Even an empty scene resets the camera and signals.
        scene->updateViewDirection(0.0, 0.0, 0.0);
        // Connected after the view was turned, so that call cannot add to the count. The
        // surrounding block ends this counter before the scene is filled.
        SignalCount spy(scene.get(), &CustomOpenGLScene::viewProgrammaticallyChanged);
        scene->deleteAll();
        EXPECT_EQ(spy.count, 1);
        EXPECT_NEAR(scene->getViewAngles()[0], M_PI / 2, 1e-12);
    }

    const float p[3] = {0, 0, 0}, n[3] = {0, 0, 1};
    addShell("shell", 10.0f);
    scene->setMarker(p, 1.0f, Qt::red, "marker", "t", "", 1.0f);
    addAxis("axis");
    scene->setCurve({point(0, 0, 0), point(1, 0, 0)}, Qt::red, "curve", false);
    scene->setHandler3D(TRNX, p, 1.0f, Qt::blue, "handle", 1.0f);
    scene->setDisk(p, n, 1.0f, Qt::blue, "disk", 1.0f);
    scene->setLabel(p, "t", "label", Qt::black, Qt::white);
    scene->setMeasure(point(0, 0, 0), point(1, 0, 0), "measure", "", "");
    PlaneData data;
    data.normal = point(0, 0, 1);
    data.xAxis = point(1, 0, 0);
    data.yAxis = point(0, 1, 0);
    data.size = 1.0f;
    data.name = "plane";
    scene->setPlane(&data);
    // Zoom and fit move the camera off its defaults, and the shell at x = 10 gives the fit
    // something off centre. The exact checks for zoom 1 and shift 0 further down depend on this.
    scene->setZoomIn(3.0f);
    scene->ZoomAll(false);

    SignalCount spy(scene.get(), &CustomOpenGLScene::viewProgrammaticallyChanged);
    scene->deleteAll();
    EXPECT_EQ(spy.count, 1);
    EXPECT_TRUE(scene->getAllObject().isEmpty());
    EXPECT_TRUE(scene->getAllMarkers().isEmpty());
    EXPECT_TRUE(scene->getAllAxis().isEmpty());
    EXPECT_TRUE(scene->getAllCurves().isEmpty());
    EXPECT_TRUE(scene->getAllPlanes().isEmpty());
    EXPECT_TRUE(scene->getAllLabels().isEmpty());
    EXPECT_TRUE(scene->getAllMeasures().isEmpty());
    EXPECT_EQ(scene->getHandlerByName("handle"), nullptr);
    EXPECT_EQ(scene->getDiskByName("disk"), nullptr);
    EXPECT_EQ(scene->getZoom(), 1.0);
    EXPECT_EQ(scene->getShift()[0], 0.0);
    EXPECT_NEAR(scene->getViewAngles()[2], -M_PI / 2, 1e-12);

    // The scene can be filled again.
    EXPECT_NE(addShell("shell"), nullptr);
    EXPECT_EQ(scene->getAllObject().size(), 1);
}

TEST_F(SceneRegistry, DeleteAllReleasesObjectsThatOthersStillHold)
{
    bool heldGone = false, freeGone = false;
    auto* held = new WatchedObject(testmesh::cube(), "held", &heldGone);
    auto* loose = new WatchedObject(testmesh::cube(), "loose", &freeGone);
    // Re-insertion adds the scene's hold to the one the test has from new, making two. For held
    // both remain; for loose the test gives its own up, which leaves the scene as the last holder.
    scene->reinsertObject(held);   // listed, and held by one more holder
    scene->reinsertObject(loose);  // listed ...
    loose->freeSharedPointer();    // ... and held by nobody else
    Measure3D* measure = scene->setMeasure(point(0, 0, 0), point(0, 2, 0), "m", "", "");
    measure->sharePointer();

    // Releases one hold per listed object: loose is destroyed at once, held drops to its last
    // holder and stays readable. The measure also keeps its parts, so its length of 2 can still be
    // computed although its markers are no longer listed.
    scene->deleteAll();
    EXPECT_TRUE(freeGone);
    EXPECT_FALSE(heldGone);
    EXPECT_EQ(held->getReferenceCount(), 0);
    EXPECT_EQ(held->getName(), QString("held"));
    EXPECT_NEAR(measure->getMeasure(), 2.0f, 1e-6f);
    EXPECT_TRUE(scene->getAllMarkers().isEmpty());

    // The holders let go last.
    held->freeSharedPointer();
    EXPECT_TRUE(heldGone);
    measure->freeSharedPointer();
}

TEST_F(SceneRegistry, SceneCentreAndRadiusCoverTheVisibleShellsAndCurves)
{
    // An empty scene must still give a usable extent: the origin as centre and a radius of 1
    // instead of 0.
    scene->updateSceneCenterAndSize();
    EXPECT_EQ(scene->getSceneCenter(), point(0, 0, 0));
    EXPECT_EQ(scene->getSceneRadius(), 1.0f);

    Mesh* left = testmesh::sphere(2.0f, 24, 12);
    Mesh* right = testmesh::sphere(2.0f, 24, 12);
    for (point& p : left->vertices) p[0] -= 10.0f;
    for (point& p : right->vertices) p[0] += 10.0f;
    Object3D* l = scene->setObject(left, "left");
    Object3D* r = scene->setObject(right, "right");
    // Lies 500 units up the Y axis, so if hidden shells counted, the centre could not stay near y
    // = 0.
    Object3D* far = scene->setObject(movedCube(0, 500, 0), "far", false, true);  // hidden: ignored
    ASSERT_TRUE(l && r && far);

    point cl, cr;
    float rl = 0, rr = 0;
    l->getCenterAndRadius(cl, rl);
    r->getCenterAndRadius(cr, rr);
    // Middle of the span both spheres cover along X: the left one reaches to about -10 - 2 = -12
    // and the right one to 10 + 2 = 12, which gives 0. The radius is then the distance to a
    // sphere's centre plus its own radius, 10 + 2 = 12.
    const float expectedX = ((cl[0] - rl) + (cr[0] + rr)) * 0.5f;
    scene->updateSceneCenterAndSize();
    EXPECT_NEAR(scene->getSceneCenter()[0], expectedX, 1e-4f);
    EXPECT_NEAR(scene->getSceneCenter()[1], 0.0f, 1e-4f);
    EXPECT_NEAR(scene->getSceneRadius(), std::fabs(cr[0] - expectedX) + rr, 1e-3f);
    EXPECT_NEAR(scene->getSceneRadius(), 12.0f, 0.1f);

    // A curve counts as well; a hidden one does not.
    Curve3D* curve = scene->setCurve({point(0, 30, 0), point(0, 40, 0)}, Qt::red, "c", false);
    scene->updateSceneCenterAndSize();
    EXPECT_GT(scene->getSceneCenter()[1], 10.0f);
    curve->setVisible(false);
    // The extent is computed on request, so it is asked for again after each change of visibility
    // before it is read.
    scene->updateSceneCenterAndSize();
    EXPECT_NEAR(scene->getSceneCenter()[1], 0.0f, 1e-4f);

    // Nothing visible: origin and 1.
    l->setVisible(false);
    r->setVisible(false);
    scene->updateSceneCenterAndSize();
    EXPECT_EQ(scene->getSceneCenter(), point(0, 0, 0));
    EXPECT_EQ(scene->getSceneRadius(), 1.0f);
}

TEST_F(SceneRegistry, MarkerLabelsFollowTheirMarkers)
{
    const float p[3] = {0, 0, 0};
    Marker3D* a = scene->setMarker(p, 1.0f, Qt::red, "a", "A", "", 1.0f);
    Marker3D* b = scene->setMarker(p, 1.0f, Qt::red, "b", "", "", 1.0f);
    EXPECT_TRUE(scene->hasMarkerLabel(a));
    EXPECT_TRUE(scene->hasMarkerLabel(b));

    // The label's colour is read back through the marker itself, whose uniform colour changes with
    // it.
    scene->setMarkerLabelColor(a, QColor(0, 0, 255));
    EXPECT_EQ(a->getUniformColor(), QColor(0, 0, 255));

    // Takes away the label and nothing else; the marker stays listed and can still be found by
    // name.
    scene->removeMarkerLabel(a);
    EXPECT_FALSE(scene->hasMarkerLabel(a));
    EXPECT_EQ(scene->getMarkerByName("a"), a);

    scene->deleteAllMarkers();
    EXPECT_TRUE(scene->getAllMarkers().isEmpty());
    EXPECT_FALSE(scene->hasMarkerLabel(b));
}

// Calls a static function, so neither scene nor widget is needed. In a view of 800 by 600 the
// point (0.5, 0.5) falls on x = 1.5 / 2 * 800 = 600 and, as y runs downwards, on y = 0.5 / 2 * 600
// = 150; adding 5 to each gives (605, 155). The returned z is the projected depth with its sign
// reversed.
TEST(SceneLabelPlacement, ProjectedPointPlusFivePixelsDownRightOrUpLeft)
{
    struct Case {
        QMatrix4x4 mvp;
        point p;
        bool background;
        QPointF expected;
        float z;
    };
    QMatrix4x4 perspective;  // w = 2 for every point: the division halves x and y
    // The last row makes w = 2, so (1, 1, 0.5) becomes (0.5, 0.5, 0.25) after the division and
    // must land exactly where the third case does.
    perspective.setRow(3, QVector4D(0, 0, 0, 2));
    const std::vector<Case> cases = {
        {QMatrix4x4(), point(0, 0, 0), true, QPointF(405, 305), 0.0f},
        {QMatrix4x4(), point(0, 0, 0), false, QPointF(395, 295), 0.0f},
        {QMatrix4x4(), point(0.5f, 0.5f, 0.25f), true, QPointF(605, 155), -0.25f},
        {QMatrix4x4(), point(-1, -1, -0.5f), false, QPointF(-5, 595), 0.5f},
        {perspective, point(1, 1, 0.5f), true, QPointF(605, 155), -0.25f},
    };
    for (const Case& c : cases) {
        // No case expects 99, so a call that failed to write z would be noticed.
        float z = 99.0f;
        const QPointF pos = CustomOpenGLScene::markerLabelPosition(c.mvp, 800, 600, c.p, c.background, &z);
        EXPECT_NEAR(pos.x(), c.expected.x(), 1e-4);
        EXPECT_NEAR(pos.y(), c.expected.y(), 1e-4);
        EXPECT_NEAR(z, c.z, 1e-6f);
    }
}

TEST_F(SceneRegistry, HandleNotificationsAndAppearanceSlots)
{
    // The signals with plain numbers append to this one vector, type first and then the values, so
    // a single comparison covers arguments and order. It splits into 5 1 2 3, then 6 0.5, then 2
    // 0.25, then 9 and 7.
    std::vector<float> got;
    QObject::connect(scene.get(), &CustomOpenGLScene::handlerMovement,
                     [&](int t, float x, float y, float z) { got.insert(got.end(), {float(t), x, y, z}); });
    QObject::connect(scene.get(), &CustomOpenGLScene::handlerTranslation,
                     [&](int t, float m) { got.insert(got.end(), {float(t), m}); });
    QObject::connect(scene.get(), &CustomOpenGLScene::handlerRotation,
                     [&](int t, float a) { got.insert(got.end(), {float(t), a}); });
    QObject::connect(scene.get(), &CustomOpenGLScene::handlerSelected, [&](int t) { got.push_back(float(t)); });
    QObject::connect(scene.get(), &CustomOpenGLScene::handlerMovementCompleted,
                     [&](int t) { got.push_back(float(t)); });
    meshkernel::xform received;
    QObject::connect(scene.get(), &CustomOpenGLScene::handlerTransform,
                     [&](meshkernel::xform x) { received = x; });
    scene->notifyMovement(5, point(1, 2, 3));
    scene->notifyTranslation(6, 0.5f);
    scene->notifyRotation(2, 0.25f);
    scene->notifyHandlerSelected(9);
    scene->notifyMovementCompleted(7);
    scene->notifyTransform(meshkernel::xform::translation(1.0, 2.0, 3.0));
    EXPECT_EQ(got, std::vector<float>({5, 1, 2, 3, 6, 0.5f, 2, 0.25f, 9, 7}));
    // Row 1, column 3 holds the Y part of the translation, hence 2 from (1, 2, 3).
    EXPECT_EQ(received(1, 3), 2.0);

    scene->setShininess(64);
    EXPECT_EQ(scene->getShininess(), 992.0f);
    scene->setAmbientColor(QColor(255, 0, 51));
    // Colour channels are scaled from 0..255 to 0..1, with blue in z: 51 / 255 = 0.2.
    EXPECT_NEAR(scene->getAmbientColor().z(), 0.2f, 1e-6f);
    EXPECT_EQ(scene->getBackgroundColorUpper(), QColor(241, 241, 241));
    EXPECT_EQ(scene->getBackgroundColorLower(), QColor(241, 241, 241));
}

}  // namespace
