// Entity operations of the view tools, addressed by name and kind. Every kind has
// an object of the same name in the scene, so an operation that reaches the wrong
// list shows up as a change to another kind.
#include <QColor>
#include <QCoreApplication>
#include <QStringList>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "Axis3D.h"
#include "Curve3D.h"
#include "Label3D.h"
#include "Marker3D.h"
#include "Measure3D.h"
#include "Mesh.h"
#include "MessageOnScene.h"
#include "Object3D.h"
#include "Plane3D.h"
#include "SceneTestKit.h"
#include "TestMeshes.h"
#include "Tools3D.h"
#include "customopenglscene.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

// Scaling comes before the shift and the shift is along x only, so dx is not scaled itself: with
// dx = 100 and scale = 30 a vertex at x = 1 lands at x = 130.
Mesh* movedCube(float dx, float scale = 1.0f)
{
    Mesh* m = testmesh::cube();
    for (point& p : m->vertices) p = point(p[0] * scale + dx, p[1] * scale, p[2] * scale);
    return m;
}

// How the test reaches one kind of object directly, without the view tools.
struct KindAccess {
    const char* what;
    ModelTreeEntityType kind;
    std::function<void(CustomOpenGLScene&, const QString&)> make;
    std::function<bool(CustomOpenGLScene&, const QString&)> exists;
    // This and locked dereference the result of the name lookup without a check, so call them only
    // once exists has returned true for the same name.
    std::function<bool(CustomOpenGLScene&, const QString&)> visible;
    std::function<bool(CustomOpenGLScene&, const QString&)> locked;
};

// The position of an entry in this table is the kind index used throughout: Snapshot stores its
// vectors in this order and expectOthersUnchanged blanks one position. A kind added here is picked
// up by SetUp, the snapshots and the tests that loop over the table.
const std::vector<KindAccess>& kinds()
{
    // Built once and shared by all tests. That works because the lambdas capture nothing and get
    // the scene as an argument, so no entry holds on to a scene that a fixture has already
    // destroyed.
    static const std::vector<KindAccess> all = {
        {"shell", ENTITY_SHELL, [](CustomOpenGLScene& s, const QString& n) { s.setObject(movedCube(0), n); },
         [](CustomOpenGLScene& s, const QString& n) { return s.getObjectByName(n) != nullptr; },
         [](CustomOpenGLScene& s, const QString& n) { return s.getObjectByName(n)->isVisible(); },
         [](CustomOpenGLScene& s, const QString& n) { return s.getObjectByName(n)->isLocked(); }},
        {"plane", ENTITY_PLANE,
         [](CustomOpenGLScene& s, const QString& n) {
             PlaneData d;
             d.origin = point(0, 0, 0);
             // Normal and axes form a right-handed orthonormal frame: (1, 0, 0) x (0, 1, 0) = (0,
             // 0, 1).
             d.normal = point(0, 0, 1);
             d.xAxis = point(1, 0, 0);
             d.yAxis = point(0, 1, 0);
             d.size = 10;
             d.opacity = 0.3f;
             d.name = n;
             d.color = QColor(200, 200, 200);
             s.setPlane(&d);
         },
         [](CustomOpenGLScene& s, const QString& n) { return s.getPlaneByName(n) != nullptr; },
         [](CustomOpenGLScene& s, const QString& n) { return s.getPlaneByName(n)->isVisible(); },
         [](CustomOpenGLScene& s, const QString& n) { return s.getPlaneByName(n)->locked; }},
        {"curve", ENTITY_CURVE,
         [](CustomOpenGLScene& s, const QString& n) {
             s.setCurve({point(0, 0, 0), point(1, 0, 0), point(2, 1, 0)}, QColor(Qt::gray), n, false);
         },
         [](CustomOpenGLScene& s, const QString& n) { return s.getCurveByName(n) != nullptr; },
         [](CustomOpenGLScene& s, const QString& n) { return s.getCurveByName(n)->isVisible(); },
         [](CustomOpenGLScene& s, const QString& n) { return s.getCurveByName(n)->locked; }},
        {"axis", ENTITY_AXIS,
         [](CustomOpenGLScene& s, const QString& n) {
             const float from[3] = {0, 0, 0}, to[3] = {0, 0, 4};
             s.setAxis(from, to, QColor(Qt::gray), 1, n);
         },
         [](CustomOpenGLScene& s, const QString& n) { return s.getAxisByName(n) != nullptr; },
         [](CustomOpenGLScene& s, const QString& n) { return s.getAxisByName(n)->isVisible(); },
         [](CustomOpenGLScene& s, const QString& n) { return s.getAxisByName(n)->locked; }},
        {"measure", ENTITY_MEASURE,
         [](CustomOpenGLScene& s, const QString& n) { s.setMeasure(point(0, 0, 0), point(3, 4, 0), n, "", " mm"); },
         [](CustomOpenGLScene& s, const QString& n) { return s.getMeasureByName(n) != nullptr; },
         [](CustomOpenGLScene& s, const QString& n) { return s.getMeasureByName(n)->isVisible(); },
         [](CustomOpenGLScene& s, const QString& n) { return s.getMeasureByName(n)->isLocked(); }},
        {"point", ENTITY_POINT,
         [](CustomOpenGLScene& s, const QString& n) {
             const float p[3] = {1, 1, 1};
             s.setMarker(p, 0.5f, QColor(Qt::gray), n);
         },
         [](CustomOpenGLScene& s, const QString& n) { return s.getMarkerByName(n) != nullptr; },
         [](CustomOpenGLScene& s, const QString& n) { return s.getMarkerByName(n)->isVisible(); },
         [](CustomOpenGLScene& s, const QString& n) { return s.getMarkerByName(n)->locked; }},
        {"label", ENTITY_LABEL,
         [](CustomOpenGLScene& s, const QString& n) {
             const float a[3] = {2, 2, 2};
             s.setLabel(a, "text", n, QColor(Qt::black), QColor(Qt::yellow));
         },
         [](CustomOpenGLScene& s, const QString& n) { return s.getLabelByName(n) != nullptr; },
         [](CustomOpenGLScene& s, const QString& n) { return s.getLabelByName(n)->isVisible(); },
         [](CustomOpenGLScene& s, const QString& n) { return s.getLabelByName(n)->locked; }},
    };
    return all;
}

// Gives each test a fresh scene holding one object of every kind, all named "e", with the view
// tools on top. Since the name is shared, only the kind passed to a tool call decides which object
// it reaches.
class EntityTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = scenetest::makeScene();
        // The tools take a raw pointer to the scene, so the scene has to exist first.
        tools = std::make_unique<Tools3D>(scene.get(), nullptr);
        for (const KindAccess& k : kinds()) k.make(*scene, "e");
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the tools were given a plain pointer to the scene and go before
        // it does.
        tools.reset();
        scene.reset();
    }

    // Visibility, lock and colour of every kind's "e", as seen directly.
    struct Snapshot {
        // Parallel vectors with one entry per kind, in the order of kinds().
        std::vector<bool> present, visible, locked;
        std::vector<QColor> colour;
        // Compares member by member, so two snapshots are equal only if every kind agrees in
        // presence, visibility, lock and colour.
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot()
    {
        Snapshot s;
        for (const KindAccess& k : kinds()) {
            const bool there = k.exists(*scene, "e");
            s.present.push_back(there);
            // The && keeps the accessor from running on an absent object, where the lookup would
            // give a null pointer. An absent kind is thus recorded as neither visible nor locked.
            s.visible.push_back(there && k.visible(*scene, "e"));
            s.locked.push_back(there && k.locked(*scene, "e"));
            // KindAccess has no colour accessor, so the colour is read through the view tools. For
            // an absent object this gives white, which lets a snapshot be taken after a deletion
            // too.
            s.colour.push_back(tools->getEntityColor("e", k.kind));
        }
        return s;
    }
    // Everything but the entry of kind index i is as in before.
    void expectOthersUnchanged(const Snapshot& before, size_t i)
    {
        Snapshot now = snapshot();
        Snapshot was = before;
        // Entry i is blanked in both copies, so whatever happened to that kind, even its deletion,
        // drops out of the comparison. The caller's snapshot stays intact and can be used again.
        for (Snapshot* s : {&now, &was}) {
            s->present[i] = s->visible[i] = s->locked[i] = false;
            s->colour[i] = QColor();
        }
        EXPECT_TRUE(now == was);
    }

    // Declared before tools, so that default member destruction would also remove the tools first.
    std::unique_ptr<CustomOpenGLScene> scene;
    std::unique_ptr<Tools3D> tools;
};

TEST_F(EntityTools, VisibilityLockColourRenameAndDeleteReachExactlyTheirKind)
{
    const std::vector<KindAccess>& all = kinds();
    for (size_t i = 0; i < all.size(); ++i) {
        const KindAccess& k = all[i];
        SCOPED_TRACE(k.what);
        // Taken anew for each kind, because the round before deleted its object and made another
        // one; that state is the baseline now.
        const Snapshot before = snapshot();

        EXPECT_TRUE(tools->isEnabledEntityView("e", k.kind));
        tools->enableEntityView("e", k.kind, false);
        EXPECT_FALSE(k.visible(*scene, "e"));
        EXPECT_FALSE(tools->isEnabledEntityView("e", k.kind));
        // The toggle returns the new state, not the old one: the object was hidden just above, so
        // true means it is shown again.
        EXPECT_TRUE(tools->toggleEntityView("e", k.kind));
        EXPECT_TRUE(k.visible(*scene, "e"));

        // Also returns the new state. A freshly made object is unlocked, so the first call gives
        // true and the second one false.
        EXPECT_TRUE(tools->toggleEntityLock("e", k.kind));
        EXPECT_TRUE(k.locked(*scene, "e"));
        EXPECT_FALSE(tools->toggleEntityLock("e", k.kind));
        EXPECT_FALSE(k.locked(*scene, "e"));

        const QColor colour(10, 200, 30);
        tools->setEntityColor("e", colour, k.kind, true);
        EXPECT_EQ(tools->getEntityColor("e", k.kind), colour);
        // The kind under test now has another colour than in before, so only the other entries can
        // be compared.
        expectOthersUnchanged(before, i);

        tools->renameEntity("e", "renamed", k.kind);
        EXPECT_FALSE(k.exists(*scene, "e"));
        EXPECT_TRUE(k.exists(*scene, "renamed"));
        // Back to the shared name, since the deletion below and the snapshots look for "e".
        tools->renameEntity("renamed", "e", k.kind);

        tools->deleteEntity("e", k.kind);
        EXPECT_FALSE(k.exists(*scene, "e"));
        expectOthersUnchanged(before, i);
        // Puts the object back, so that the following rounds again find "e" in every kind and can
        // notice a call that reaches the wrong list.
        k.make(*scene, "e");
    }
}

TEST_F(EntityTools, KindsThatSelectNothing)
{
    const Snapshot before = snapshot();
    // Raw values for which the tools are expected to find no list. Queries and toggles then answer
    // false, the colour is white, and the calls without a result must leave the scene alone.
    for (int raw : {1, 8, 9, -3}) {
        SCOPED_TRACE(raw);
        const auto kind = ModelTreeEntityType(raw);
        EXPECT_FALSE(tools->isEnabledEntityView("e", kind));
        tools->enableEntityView("e", kind, false);
        EXPECT_FALSE(tools->toggleEntityView("e", kind));
        EXPECT_FALSE(tools->toggleEntityLock("e", kind));
        tools->setEntityColor("e", QColor(Qt::red), kind, false);
        EXPECT_EQ(tools->getEntityColor("e", kind), QColor(Qt::white));
        tools->renameEntity("e", "x", kind);
        tools->deleteEntity("e", kind);
        tools->setEntityOpacity("e", kind, 0.5f);
    }
    // One comparison after the loop covers the hiding, colouring, renaming and deleting attempted
    // for all four values: had any of them reached an "e", its entry would differ.
    EXPECT_TRUE(snapshot() == before);
    // A name no object has.
    for (const KindAccess& k : kinds()) {
        // An unknown name under a valid kind gets the same answers as an unknown kind: not
        // visible, not locked, white.
        EXPECT_FALSE(tools->isEnabledEntityView("missing", k.kind)) << k.what;
        EXPECT_FALSE(tools->toggleEntityLock("missing", k.kind)) << k.what;
        EXPECT_EQ(tools->getEntityColor("missing", k.kind), QColor(Qt::white)) << k.what;
    }
}

TEST_F(EntityTools, ReferenceModelIsNeverUnlocked)
{
    Object3D* shell = scene->getObjectByName("e");
    MessageOnScene* message = scene->getMessageItem();
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(tools->toggleEntityLock("e", ENTITY_SHELL));
    EXPECT_TRUE(message->getMessage().isEmpty());  // an ordinary shell says nothing
    // Unlocks the shell again, so that the isLocked checks below start from an unlocked object.
    tools->toggleEntityLock("e", ENTITY_SHELL);

    shell->setReferenceModel(true);
    // The result and the object differ here: the call reports true, as for a locked object, while
    // the shell's own lock flag stays false.
    EXPECT_TRUE(tools->toggleEntityLock("e", ENTITY_SHELL));
    EXPECT_FALSE(shell->isLocked());
    EXPECT_EQ(message->getMessage(), QString("This object is a reference model\nand can not be modified!"));
    EXPECT_FALSE(message->isKept());
    // A second call must not alternate as it does for an ordinary shell; it reports true again and
    // the flag stays as it is.
    EXPECT_TRUE(tools->toggleEntityLock("e", ENTITY_SHELL));
    EXPECT_FALSE(shell->isLocked());
}

TEST_F(EntityTools, ShowingAShellFitsTheViewOnlyWhenNoShellWasVisible)
{
    // SetUp left a visible shell "e", which would keep the view from being fitted. It has to go
    // before the two new shells are added.
    scene->deleteAllMeshes();
    scene->setObject(movedCube(100, 30), "far", false, true);
    scene->setObject(movedCube(0), "near", false, true);
    // Moves the zoom well away from the fitted value, so that a fit shows up as a change.
    scene->setZoomIn(7.0f);
    const double zoomed = scene->getZoom();

    tools->enableEntityView("far", ENTITY_SHELL, true);
    const double fitted = scene->getZoom();
    EXPECT_NE(fitted, zoomed);
    EXPECT_LT(fitted, zoomed);  // a 30 mm cube fits at a smaller zoom

    // Leaves the fitted zoom once more; otherwise a second fit could give the same number and pass
    // unnoticed.
    scene->setZoomIn(2.0f);
    const double again = scene->getZoom();
    tools->enableEntityView("near", ENTITY_SHELL, true);
    // "far" is visible by now, so showing "near" must not fit the view. Exact equality is right
    // because the zoom should not be touched at all.
    EXPECT_EQ(scene->getZoom(), again);
}

TEST_F(EntityTools, HighlightSelectsListedObjectsAndActivatesListedMeasures)
{
    tools->setEntityColor("e", QColor(Qt::red), ENTITY_SHELL, false);
    scene->setObject(movedCube(5), "s2");
    const float from[3] = {0, 0, 0}, to[3] = {1, 0, 0};
    scene->setAxis(from, to, QColor(Qt::gray), 1, "a2");
    scene->setMeasure(point(0, 0, 0), point(0, 5, 0), "m2", "", "");
    // Selected beforehand, so the call below has to clear objects that are not on its list, not
    // just select those that are.
    scene->getObjectByName("e")->showAsSelected(true);

    // One list of names serves several kinds. Shells and axes answer with isSelected, measures
    // with isActive.
    tools->highlightModels({"s2", "a2", "m2"});
    EXPECT_FALSE(scene->getObjectByName("e")->isSelected());
    EXPECT_TRUE(scene->getObjectByName("s2")->isSelected());
    EXPECT_TRUE(scene->getAxisByName("a2")->isSelected());
    EXPECT_FALSE(scene->getAxisByName("e")->isSelected());
    EXPECT_TRUE(scene->getMeasureByName("m2")->isActive());
    EXPECT_FALSE(scene->getMeasureByName("e")->isActive());

    // A single shared name has to reach each of the kinds read below, while what the previous call
    // highlighted is cleared.
    tools->highlightModels({"e"});
    for (bool selected : {scene->getObjectByName("e")->isSelected(), scene->getPlaneByName("e")->isSelected(),
                          scene->getAxisByName("e")->isSelected(), scene->getCurveByName("e")->isSelected(),
                          scene->getMarkerByName("e")->isSelected(), scene->getMeasureByName("e")->isActive()})
        EXPECT_TRUE(selected);
    EXPECT_FALSE(scene->getObjectByName("s2")->isSelected());
    EXPECT_FALSE(scene->getMeasureByName("m2")->isActive());
}

TEST_F(EntityTools, ShellDisplayModes)
{
    struct Case {
        bool flat, crease, xray;
        int shadeType;
    };
    // X-ray wins over the other two flags (3), then flat (0), then crease (2); with none set the
    // type is 1. So flat and crease together give 0, and all three together give 3.
    const Case cases[] = {{false, false, false, 1}, {true, false, false, 0}, {false, true, false, 2},
                          {true, true, false, 0},   {false, false, true, 3}, {true, true, true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flat << c.crease << c.xray);
        tools->setShellVisualizationMode("e", c.flat, c.crease, c.xray);
        EXPECT_EQ(tools->getObjectShadeType("e"), c.shadeType);
    }
    // Not 0, which is a real shade type, so an unknown name can be told from a flat shell.
    EXPECT_EQ(tools->getObjectShadeType("missing"), -1);

    tools->setObjectXRayParams("e", 2.0f, 0.7f, 0.05f);
    EXPECT_EQ(tools->getObjectXRayParams("e"), (std::vector<float>{2.0f, 0.7f, 0.05f}));
    // Setting the intensity alone must leave the edge fall-off, the first of the three parameters,
    // at 2.0.
    tools->setObjectXRayIntensity("e", 0.4f);
    EXPECT_FLOAT_EQ(tools->getObjectXRayIntensity("e"), 0.4f);
    EXPECT_FLOAT_EQ(tools->getObjectXRayEdgeFallOff("e"), 2.0f);
    // An unknown name still gives three entries, all zero, rather than an empty vector.
    EXPECT_EQ(tools->getObjectXRayParams("missing"), (std::vector<float>{0.0f, 0.0f, 0.0f}));
}

TEST_F(EntityTools, OpacityGridAndSizeAccessors)
{
    // Three objects of the same name get three different values, so an opacity that lands on the
    // wrong kind would show in the shell or plane value read back.
    tools->setEntityOpacity("e", ENTITY_SHELL, 0.5f);
    tools->setEntityOpacity("e", ENTITY_PLANE, 0.25f);
    tools->setEntityOpacity("e", ENTITY_AXIS, 0.1f);
    EXPECT_FLOAT_EQ(tools->getObjectOpacity("e"), 0.5f);
    EXPECT_FLOAT_EQ(tools->getPlaneOpacity("e"), 0.25f);
    EXPECT_FLOAT_EQ(tools->getObjectOpacity("missing"), 0.0f);

    // The number is the grid size and the switch in one: a positive size shows the grid with that
    // spacing, 0 hides it.
    tools->setPlaneGridVisible("e", 2.5f);
    EXPECT_TRUE(tools->isPlaneGridVisible("e"));
    EXPECT_FLOAT_EQ(tools->getPlaneGridSize("e"), 2.5f);
    tools->setPlaneGridVisible("e", 0.0f);
    EXPECT_FALSE(tools->isPlaneGridVisible("e"));

    const float length = scene->getAxisByName("e")->getSize();
    tools->resizeAxis("e", 3.0f);
    // The argument is added to the current length instead of replacing it, hence the length read
    // beforehand.
    EXPECT_FLOAT_EQ(scene->getAxisByName("e")->getSize(), length + 3.0f);
    tools->setAxisAlwaysVisible("e", true);
    EXPECT_TRUE(tools->isAxisAlwaysVisible("e"));
    EXPECT_FALSE(tools->isAxisAlwaysVisible("missing"));
}

TEST_F(EntityTools, RenameMeshTouchesShellsOnly)
{
    // This call takes no kind, so the plane and the curve that are also named "e" must keep their
    // name.
    tools->renameMesh("e", "upper");
    EXPECT_NE(scene->getObjectByName("upper"), nullptr);
    EXPECT_NE(scene->getPlaneByName("e"), nullptr);
    EXPECT_NE(scene->getCurveByName("e"), nullptr);
    // Renaming a shell that does not exist must not bring one into being under the new name.
    tools->renameMesh("missing", "other");
    EXPECT_EQ(scene->getObjectByName("other"), nullptr);
}

}  // namespace
