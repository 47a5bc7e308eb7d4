// The handle manager's registry: handle names and placement per kind for object
// and tool handles, the reference elements, enabling and the facing test, the
// rebuild protocol towards tools, and how the registry follows deletions made
// by the scene. Runs on a real scene without a view or an OpenGL context.
#include <QColor>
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

namespace {

using scenetest::near3;
using scenetest::RecordingTool;

// The scene turns a QColor into floats from its 8-bit channels.
point rgb(const QColor& c) { return point(c.red() / 255.0f, c.green() / 255.0f, c.blue() / 255.0f); }

// An odd but right-handed frame, so that mixed-up axes show: X along world y,
// Y along world z, Z along world x. The foot of O on the line through Cr along Z
// is P = (1, 2, 5), distinct from both O and Cr.
const point kO(1, 2, 3), kX(0, 1, 0), kY(0, 0, 1), kZ(1, 0, 0), kCr(0, 2, 5), kP(1, 2, 5);
// The expected positions below are worked out for this value, so changing it means reworking the
// literals too: ROTXY is written with kS itself, but TRNX as 13.0f * kX and TIP as 11.0f * kZ.
constexpr float kS = 10.0f;

// Gives each test its own scene and the manager that belongs to it. Tests go through mgr-> to
// check the registry alone and through scene-> to check the calls that also bring the active and
// pickable lists up to date.
class HandlersRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manager comes from the scene, so the scene has to exist first. A fatal failure here
        // keeps the test body from running with a null mgr.
        scene = scenetest::makeHandleScene();
        mgr = scene->getHandlersManager();
        ASSERT_NE(mgr, nullptr);
    }
    // Runs after the locals of the test body are gone, so a RecordingTool declared in a test is
    // destroyed while the scene it was given still exists. From here on mgr must not be used.
    void TearDown() override { scene.reset(); }

    // Puts a sphere mesh into the scene under the given name. The name matters: it becomes the
    // first part of the names of the handles added to the shell.
    Object3D* addShell(const QString& name)
    {
        Object3D* o = scene->setObject(testmesh::sphere(10.0f, 24, 12), name);
        // Fills in the bounding sphere, whose radius the tooth axis test reads directly from the
        // mesh.
        o->getMesh()->need_bsphere();
        return o;
    }
    // Counts by walking the whole axis list, because a lookup by name returns one axis and would
    // not reveal a second one with the same name.
    int countAxesNamed(const QString& name) const
    {
        int n = 0;
        for (Axis3D* a : scene->getAllAxis()) n += a->getName() == name;
        return n;
    }

    std::unique_ptr<CustomOpenGLScene> scene;
    // Borrowed from the scene and valid just as long as it; never deleted here.
    HandlersManager* mgr = nullptr;
};

}  // namespace

TEST_F(HandlersRegistry, ObjectHandlesArePlacedNamedAndLimitedByKind)
{
    // One row per kind. View, plane and translation kinds are placed from kO, the tooth kinds (TIP
    // to EXTRUSION) from the foot point kP, which is also the origin they keep. kP is kCr + dot(kO
    // - kCr, kZ) * kZ = (0, 2, 5) + 1 * (1, 0, 0). Examples: TRNX sits at (1, 2, 3) + 13 * (0, 1,
    // 0) = (1, 15, 3), ROTATION at (1, 2, 5) - 11 * (0, 1, 0) = (1, -9, 5).
    const struct {
        HANDLERTYPE kind;
        const char* suffix;
        QColor colour;
        point position;
        float size;
        point origin;
        float limit;  // 0: none
    } rows[] = {
        {VIEWPAN, "_VIEWPAN", Qt::yellow, kO, 0.2f, kO, 0},
        {VIEWROTATION, "_VIEWROTATION", Qt::red, kO + 5.0f * kZ, 0.3f, kO, 0},
        {ROTXY, "_ROTXY", Qt::blue, kO + kS * kY, 0.2f, kO, 0},
        {ROTYZ, "_ROTYZ", Qt::red, kO + kS * kZ, 0.2f, kO, 0},
        {ROTZX, "_ROTZX", Qt::green, kO + kS * kX, 0.2f, kO, 0},
        {TRNX, "_TRNX", Qt::red, kO + 13.0f * kX, 0.2f, kO, 0},
        {TRNY, "_TRNY", Qt::green, kO + 13.0f * kY, 0.2f, kO, 0},
        {TRNZ, "_TRNZ", Qt::blue, kO + 13.0f * kZ, 0.2f, kO, 0},
        {TIP, "_TIP", Qt::red, kP + 11.0f * kZ, 0.3f, kP, 0.5f},
        {TORQUE, "_TORQUE", Qt::blue, kP + 12.0f * kZ, 0.3f, kP, 0.5f},
        {ROTATION, "_ROTATION", Qt::green, kP - 11.0f * kX, 0.3f, kP, 1.5708f},
        {LINGUALBUCCALL, "_LINGUALBUCCALL", Qt::blue, kP - 12.5f * kX, 0.3f, kP, 2.0f},
        {MESIODISTAL, "_MESIODISTAL", Qt::red, kP - 14.0f * kX, 0.3f, kP, 2.0f},
        {EXTRUSION, "_EXTRUSION", Qt::green, kP + 13.5f * kZ, 0.3f, kP, 2.0f},
        {TRNXY, "_TRNXY", Qt::magenta, kO, 0.3f, kO, 0},
        {TRNXZ, "_TRNXZ", Qt::cyan, kO, 0.3f, kO, 0},
        {TRNYZ, "_TRNYZ", Qt::gray, kO, 0.3f, kO, 0},
    };
    // All rows add to the same shell, so the handles pile up on one owner and the count after the
    // loop can be checked.
    Object3D* tooth = addShell("tooth_11");
    for (const auto& r : rows) {
        SCOPED_TRACE(r.suffix);
        Handler3D* h = mgr->addObjectHandler(tooth, r.kind, kO, kX, kY, kZ, kCr, kS);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->getName(), "tooth_11" + QString(r.suffix));
        EXPECT_EQ(h->getHandlerType(), r.kind);
        EXPECT_TRUE(near3(h->getHandlerPoint(), r.position));
        EXPECT_TRUE(near3(h->getColor(), rgb(r.colour), 1e-6f));
        EXPECT_FLOAT_EQ(h->getSize(), r.size);
        // The manager reports the size of the handle added last, so this has to be read before the
        // next row is added.
        EXPECT_FLOAT_EQ(mgr->getHandlerSize(), r.size);
        EXPECT_TRUE(near3(h->getXrefO(), r.origin));
        EXPECT_TRUE(near3(h->getXrefCr(), kCr));
        // The axes are kept as passed in for all kinds; for the tooth kinds just the origin moves,
        // from kO to kP.
        EXPECT_TRUE(near3(h->getXrefX(), kX) && near3(h->getXrefY(), kY) && near3(h->getXrefZ(), kZ));
        // A row with limit 0 expects no limit at all. The value is compared just for rows that
        // have one, so what getTransfLimit returns without a limit is left open.
        EXPECT_EQ(h->haveTransfLimit(), r.limit > 0);
        if (r.limit > 0) {
            EXPECT_FLOAT_EQ(h->getTransfLimit(), r.limit);
        }
        EXPECT_EQ(mgr->getHandlerObject(h), tooth);
        EXPECT_EQ(scene->getHandlerByName(h->getName()), h);
    }
    // The frame radius of a tooth rotation is s + 1 (the kind reports it directly).
    EXPECT_FLOAT_EQ(mgr->getHandlerByObjectAndType(tooth, ROTATION)->getXrefSize(), 11.0f);
    // One handle per row: kinds on the same object do not replace each other, since the kind is
    // part of the name.
    EXPECT_EQ(mgr->getObjectHandlers(tooth).size(), 17);
    EXPECT_EQ(mgr->getHandlerByObjectAndType(tooth, TRNZ)->getName(), "tooth_11_TRNZ");
    // The lookup is bound to the object, so a shell without handles gives null even though a TRNZ
    // handle exists on the tooth.
    EXPECT_EQ(mgr->getHandlerByObjectAndType(addShell("other"), TRNZ), nullptr);
}

TEST_F(HandlersRegistry, ToolHandlesUseTheirOwnTableAndOffsetWhenNotAutoPlaced)
{
    // Differs from the object table in more than the kinds it lacks: ROTXY and ROTZX swap blue and
    // green, TRNX and TRNY swap red and green, translations sit at 11 instead of 13, and the plane
    // kinds are lighter and 0.2 in size instead of 0.3.
    const struct {
        HANDLERTYPE kind;
        const char* suffix;
        QColor colour;
        point position;
        float size;
    } rows[] = {
        {VIEWPAN, "_VIEWPAN", Qt::yellow, kO, 0.2f},
        {VIEWROTATION, "_VIEWROTATION", Qt::red, kO + 5.0f * kZ, 0.3f},
        {ROTXY, "_ROTXY", Qt::green, kO + kS * kY, 0.2f},
        {ROTYZ, "_ROTYZ", Qt::red, kO + kS * kZ, 0.2f},
        {ROTZX, "_ROTZX", Qt::blue, kO + kS * kX, 0.2f},
        {TRNX, "_TRNX", Qt::green, kO + 11.0f * kX, 0.2f},
        {TRNY, "_TRNY", Qt::red, kO + 11.0f * kY, 0.2f},
        {TRNZ, "_TRNZ", Qt::blue, kO + 11.0f * kZ, 0.2f},
        {TRNXY, "_TRNXY", QColor(Qt::magenta).lighter(150), kO, 0.2f},
        {TRNXZ, "_TRNXZ", QColor(Qt::cyan).lighter(150), kO, 0.2f},
        {TRNYZ, "_TRNYZ", QColor(Qt::gray).lighter(150), kO, 0.2f},
    };
    RecordingTool tool("arch_curve", scene.get());
    // Used just when automatic placement is off. Such a handle goes to kO + offset = (1.5, 1, 5)
    // whatever its kind, while the automatically placed one ignores the offset.
    const point offset(0.5f, -1.0f, 2.0f);
    int index = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.suffix);
        // Each row makes two handles of the same kind. The indices differ by 100, so their names
        // differ; with equal names the second call would return the first handle.
        Handler3D* placed = mgr->addSpecialConstructorHandler(&tool, r.kind, index, kO, kX, kY, kZ, kCr, kS, true,
                                                              offset);
        Handler3D* free = mgr->addSpecialConstructorHandler(&tool, r.kind, index + 100, kO, kX, kY, kZ, kCr, kS,
                                                            false, offset);
        ASSERT_TRUE(placed && free);
        // Underscores in the tool name turn into hyphens, which leaves the underscore to mark the
        // start of the suffix. The index is padded to three digits, so the fourth row gives
        // arch-curve_ROTYZ003.
        EXPECT_EQ(placed->getName(), "arch-curve" + QString(r.suffix) + QString("%1").arg(index, 3, 10, QChar('0')));
        EXPECT_TRUE(near3(placed->getHandlerPoint(), r.position));
        EXPECT_TRUE(near3(free->getHandlerPoint(), kO + offset));
        EXPECT_TRUE(near3(placed->getColor(), rgb(r.colour), 1e-6f));
        EXPECT_FLOAT_EQ(placed->getSize(), r.size);
        // Tool handles keep kO as their origin; there is no shift to the foot point.
        EXPECT_TRUE(near3(placed->getXrefO(), kO) && near3(placed->getXrefCr(), kCr));
        EXPECT_FALSE(placed->haveTransfLimit());
        EXPECT_EQ(mgr->getHandlerConstructor(placed), &tool);
        ++index;
    }
    // Eleven rows with two handles each, so 22.
    EXPECT_EQ(mgr->getSpecialConstructorHandlers(&tool).size(), 2 * int(std::size(rows)));
}

TEST_F(HandlersRegistry, HandleNamesAndTheIndexReadBackFromThem)
{
    // The digit at the end of the tool name and its underscores check that neither gets mixed up
    // with the index or the suffix.
    RecordingTool tool("my_curve_1", scene.get());
    const struct {
        int index;
        const char* name;
    } byIndex[] = {{0, "my-curve-1_TRNZ000"}, {7, "my-curve-1_TRNZ007"}, {1234, "my-curve-1_TRNZ1234"}};
    // Three digits is a minimum width, not a cut: 7 becomes 007, but 1234 is written in full.
    for (const auto& c : byIndex) {
        Handler3D* h = mgr->addSpecialConstructorHandler(&tool, TRNZ, c.index, kO, kX, kY, kZ, kCr, kS, true, point());
        EXPECT_EQ(h->getName(), c.name);
    }
    // The overload taking a string appends it unchanged, without padding or replacing its
    // underscores.
    Handler3D* tagged =
        mgr->addSpecialConstructorHandler(&tool, VIEWPAN, QString("_left_12"), kO, kX, kY, kZ, kCr, kS, true, point());
    EXPECT_EQ(tagged->getName(), "my-curve-1_VIEWPAN_left_12");

    // The index is read from the last three characters, and they must all be digits. TRNZ1234
    // therefore reads back as 234, so indices from 1000 up do not survive the round trip. The
    // endings _12, -12 and a blank before 12 give 0, as does a name shorter than three characters.
    // A result of 0 can thus mean index 000 or no index.
    const struct {
        const char* name;
        int index;
    } reads[] = {{"my-curve-1_TRNZ007", 7}, {"my-curve-1_TRNZ1234", 234}, {"my-curve-1_VIEWPAN_left_12", 0},
                 {"t_TRNX-12", 0},          {"t_TRNX 12", 0},           {"12", 0},
                 {"", 0},                   {"999", 999}};
    for (const auto& r : reads) EXPECT_EQ(HandlersManager::handlerIndexFromName(r.name), r.index) << r.name;
}

TEST_F(HandlersRegistry, ReferenceElementsAreMadeOnceHiddenAndNotSaved)
{
    // The reference elements do not exist until the first handle is added, so code that runs
    // before that has to expect null.
    EXPECT_EQ(mgr->getRefDisk(), nullptr);
    Object3D* o = addShell("shell");
    mgr->addObjectHandler(o, TRNX, kO, kX, kY, kZ, kCr, kS);

    Disk3D* disk = mgr->getRefDisk();
    ASSERT_NE(disk, nullptr);
    // The manager's pointer and the scene's named disk are one and the same object.
    EXPECT_EQ(scene->getDiskByName("RefDisk"), disk);
    EXPECT_FALSE(disk->isVisible());
    EXPECT_FLOAT_EQ(disk->getRadius(), 10.0f);
    EXPECT_FLOAT_EQ(disk->getOpacity(), 0.2f);

    const struct {
        Axis3D* axis;
        const char* name;
        QColor colour;
        int thickness;
    } axes[] = {{mgr->getRefFrom(), "RefFrom", Qt::black, 2},
                {mgr->getRefTo(), "RefTo", Qt::black, 1},
                {mgr->getRefToothAxis(), "RefToothAxis", Qt::red, 4}};
    for (const auto& a : axes) {
        ASSERT_NE(a.axis, nullptr) << a.name;
        EXPECT_EQ(scene->getAxisByName(a.name), a.axis);
        EXPECT_EQ(a.axis->getThickness(), a.thickness) << a.name;
        EXPECT_TRUE(near3(a.axis->getColor(), rgb(a.colour), 1e-6f)) << a.name;
        EXPECT_FALSE(a.axis->persistent) << a.name;
        // Being always visible and being visible are separate flags: the first is set from the
        // start, while the element stays hidden until something shows it.
        EXPECT_TRUE(a.axis->isAlwaysVisible()) << a.name;
        EXPECT_FALSE(a.axis->isVisible()) << a.name;
    }
    Marker3D* cr = mgr->getRefCR();
    ASSERT_NE(cr, nullptr);
    EXPECT_EQ(scene->getMarkerByName("RefCR"), cr);
    EXPECT_TRUE(cr->isAlwaysVisible());
    EXPECT_FALSE(cr->isVisible());
    EXPECT_FLOAT_EQ(cr->getSize(), 0.3f);

    // Later additions, of either owner kind, find them instead of making more.
    RecordingTool tool("t", scene.get());
    mgr->addObjectHandler(o, TRNY, kO, kX, kY, kZ, kCr, kS);
    mgr->addSpecialConstructorHandler(&tool, TRNX, 0, kO, kX, kY, kZ, kCr, kS, true, point());
    EXPECT_EQ(mgr->getRefDisk(), disk);
    EXPECT_EQ(scene->getAllDisksStartingWithName("RefDisk").size(), 1);
    // Counted instead of looked up, so that a duplicate would show.
    for (const char* n : {"RefFrom", "RefTo", "RefToothAxis"}) EXPECT_EQ(countAxesNamed(n), 1) << n;
    EXPECT_EQ(scene->getAllMarkerStartingWithName("RefCR").size(), 1);
}

TEST_F(HandlersRegistry, ReferenceElementsAlreadyInTheSceneAreAdopted)
{
    // Made before any handle exists, with a radius, opacity, colour and thickness unlike those the
    // manager uses for its own, so that an adopted element can be told from a newly made one.
    const float c[3] = {0, 0, 0}, n[3] = {0, 0, 1};
    Disk3D* mine = scene->setDisk(c, n, 3.0f, Qt::blue, "RefDisk", 1.0f);
    Axis3D* axis = scene->setAxis(c, n, 4.0f, Qt::blue, 3, "RefTo");
    // The first handle triggers the search for reference elements by name; the ones found are
    // taken over and the missing ones are made.
    mgr->addObjectHandler(addShell("s"), ROTXY, kO, kX, kY, kZ, kCr, kS);
    EXPECT_EQ(mgr->getRefDisk(), mine);
    EXPECT_EQ(mgr->getRefTo(), axis);
    EXPECT_TRUE(mine->isVisible());  // adopted as it is
    // Still 3, where an axis made by the manager would have 1: adoption does not restyle the
    // element.
    EXPECT_EQ(axis->getThickness(), 3);
    EXPECT_EQ(countAxesNamed("RefTo"), 1);
}

TEST_F(HandlersRegistry, AddingAnExistingNameReframesTheSameHandleAndRegistersItOnce)
{
    Object3D* o = addShell("s");
    Handler3D* first = mgr->addObjectHandler(o, TRNX, kO, kX, kY, kZ, kCr, kS);
    // Taken as a copy, because the second call returns the same handle and comparing it with
    // itself would prove nothing.
    const point oldPosition = first->getHandlerPoint();
    const point O2(5, 5, 5), X2(1, 0, 0), Y2(0, 1, 0), Z2(0, 0, 1);
    // Same owner and kind give the same name, s_TRNX, so no second handle is made. It stays at (1,
    // 15, 3) although its origin becomes (5, 5, 5): the frame and the position can disagree after
    // such a call.
    Handler3D* again = mgr->addObjectHandler(o, TRNX, O2, X2, Y2, Z2, O2, 4.0f);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(near3(again->getHandlerPoint(), oldPosition));  // the scene returned it unchanged
    EXPECT_TRUE(near3(again->getXrefO(), O2));                   // the frame is replaced
    EXPECT_TRUE(near3(again->getXrefX(), X2));
    EXPECT_EQ(mgr->getObjectHandlers(o).size(), 1);
    // Rebuilds the active list from the registry, where a handle registered twice would show up
    // twice.
    mgr->rebuildMap();
    EXPECT_EQ(mgr->getActiveHandlers().size(), 1u);

    // The same for a tool handle, which also gets enabled again by any registration.
    RecordingTool tool("tool", scene.get());
    Handler3D* a = scene->setSpecialConstructorHandler(&tool, TRNY, 1, kO, kX, kY, kZ, kCr, kS, true, point());
    Handler3D* b = scene->setSpecialConstructorHandler(&tool, TRNZ, 2, kO, kX, kY, kZ, kCr, kS, true, point());
    // Disabled so that registering the other handle, a, can be seen to enable it again.
    b->setEnabled(false);
    a->setHidden(true);
    EXPECT_EQ(scene->setSpecialConstructorHandler(&tool, TRNY, 1, O2, X2, Y2, Z2, O2, 1.0f, true, point()), a);
    EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(mgr->getSpecialConstructorHandlers(&tool).size(), 2);
    // The object's TRNX and the two tool handles; the repeated registration added nothing.
    EXPECT_EQ(mgr->getActiveHandlers().size(), 3u);
}

TEST_F(HandlersRegistry, NewerHandlesOfAnOwnerComeFirstInTheActiveList)
{
    Object3D* o = addShell("s");
    Handler3D* h1 = mgr->addObjectHandler(o, TRNX, kO, kX, kY, kZ, kCr, kS);
    Handler3D* h2 = mgr->addObjectHandler(o, TRNY, kO, kX, kY, kZ, kCr, kS);
    RecordingTool tool("t", scene.get());
    Handler3D* t1 = mgr->addSpecialConstructorHandler(&tool, TRNX, 1, kO, kX, kY, kZ, kCr, kS, true, point());
    Handler3D* t2 = mgr->addSpecialConstructorHandler(&tool, TRNY, 2, kO, kX, kY, kZ, kCr, kS, true, point());
    // The handles were added on the manager directly, so the active list is rebuilt by hand before
    // it is compared.
    mgr->rebuildMap();
    // Within an owner the latest comes first, and the object's handles come before the tool's.
    // Code that walks this list must not take it for the order of creation.
    EXPECT_EQ(mgr->getActiveHandlers(), (std::vector<Handler3D*>{h2, h1, t2, t1}));
    EXPECT_TRUE(mgr->haveHandlers());
}

TEST_F(HandlersRegistry, FacingTestAndEnablingDecideWhatIsPickable)
{
    // Unit frame seen along -Z: TRNZ points at the viewer, ROTXY's plane faces it,
    // ROTYZ's plane is seen edge-on.
    Object3D* o = addShell("s");
    // The camera looks along -Z, so this plain frame makes it easy to say which axes and planes
    // face it.
    const point O(0, 0, 0), X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    Handler3D* trnx = scene->setObjectHandler(o, TRNX, true, O, X, Y, Z, O, kS);
    Handler3D* trnz = scene->setObjectHandler(o, TRNZ, true, O, X, Y, Z, O, kS);
    Handler3D* rotxy = scene->setObjectHandler(o, ROTXY, true, O, X, Y, Z, O, kS);
    Handler3D* rotyz = scene->setObjectHandler(o, ROTYZ, true, O, X, Y, Z, O, kS);
    Handler3D* pan = scene->setObjectHandler(o, VIEWPAN, true, O, X, Y, Z, O, kS);

    // Must stay a reference to the manager's own list: the checks further down read it again after
    // updateMap and enableObjectHandler and expect the new contents.
    const auto& pickable = mgr->getPickableHandlers();
    auto isPickable = [&](Handler3D* h) { return std::find(pickable.begin(), pickable.end(), h) != pickable.end(); };
    EXPECT_TRUE(isPickable(trnx) && isPickable(rotxy) && isPickable(pan));
    EXPECT_FALSE(isPickable(trnz) || isPickable(rotyz));
    // Failing the facing test also hides an enabled handle, it does not just take it out of
    // picking.
    EXPECT_FALSE(trnz->isVisible());
    EXPECT_TRUE(trnx->isVisible());
    // Screen points and pickable handles are parallel lists matched by index. The check is fatal
    // because the loop below indexes one by the size of the other.
    ASSERT_EQ(mgr->getScreenPoints().size(), pickable.size());
    EXPECT_TRUE(mgr->hasPickTree());
    // Screen points are the handles' viewport pixels, in the same order.
    for (size_t i = 0; i < pickable.size(); ++i)
        EXPECT_TRUE(near3(mgr->getScreenPoints()[i], scene->getVPPoint(pickable[i]->getHandlerPoint())));
    EXPECT_TRUE(near3(mgr->getViewDirection(), point(0, 0, -1)));

    // A disabled handle keeps its visibility through updateMap and is never pickable.
    trnx->setEnabled(false);
    // Set by hand so there is something to keep: updateMap decides the visibility of enabled
    // handles and leaves this one as it is.
    trnx->setVisible(true);
    mgr->updateMap();
    EXPECT_TRUE(trnx->isVisible());
    EXPECT_FALSE(isPickable(trnx));

    // A back handle: handles 1 or more farther along the view than it are inactive.
    Handler3D* back = scene->setObjectHandler(o, VIEWROTATION, true, O, X, Y, Z, O, kS);  // at z = 5
    // Setting the back handle is followed by updateMap, which applies the depth test. Along the
    // view direction (0, 0, -1) the back handle lies at -5 and VIEWPAN at 0, so the difference of
    // 5 exceeds the limit of 1. The back handle differs from itself by 0 and stays pickable.
    mgr->setBackHandler(back);
    mgr->updateMap();
    EXPECT_TRUE(isPickable(back));
    EXPECT_FALSE(isPickable(pan));  // z = 0 is 5 farther along -Z
    EXPECT_FALSE(pan->isVisible());

    mgr->enableObjectHandler(o, false);
    // The list follows enableObjectHandler without a further updateMap call, and with nothing to
    // pick there is no pick tree either.
    EXPECT_TRUE(pickable.empty());
    EXPECT_FALSE(mgr->hasPickTree());
    EXPECT_TRUE(mgr->haveHandlers());  // still registered
}

TEST_F(HandlersRegistry, ToothHandlesShowTheToothAxisAndDisablingHidesIt)
{
    Object3D* tooth = addShell("tooth");
    meshkernel::Mesh* m = tooth->getMesh();
    // Stores the tooth frame on the mesh, with the centre of rotation as the second argument,
    // unlike the handle calls, which take it after the axes. The short form of setObjectHandler
    // below gets its frame from here.
    m->setXref(kO, kCr, kX, kY, kZ);
    const float r = m->bsphere.r;

    scene->setObjectHandler(tooth, TIP, true);
    Axis3D* axis = mgr->getRefToothAxis();
    Marker3D* cr = mgr->getRefCR();
    ASSERT_TRUE(axis && cr);
    EXPECT_TRUE(axis->isVisible());
    EXPECT_TRUE(cr->isVisible());
    // From 2 mm below the centre of rotation up to the foot of O plus the radius, and 5 more.
    const point start = kCr - 2.0f * kZ;
    // t = dot((1, 0, -2), (1, 0, 0)) = 1, the distance from the centre of rotation to the foot of
    // O. The axis starts at (-2, 2, 5) and its length is (1 + r + 2) + 5 = r + 8.
    const float t = meshkernel::dot(kO - kCr, kZ);
    EXPECT_TRUE(near3(axis->getOrigin(), start));
    EXPECT_TRUE(near3(axis->getDir(), kZ));
    EXPECT_NEAR(axis->getSize(), meshkernel::dist(kCr + (t + r) * kZ, start) + 5.0f, 1e-4);
    EXPECT_TRUE(near3(cr->getMarkerPoint(), kCr));

    // Disabling any object's handles hides both, tooth handles or not.
    Object3D* plain = addShell("plain");
    // TRNX is not a tooth kind, yet disabling it must still hide the axis and marker that the
    // tooth's handle brought up.
    scene->setObjectHandler(plain, TRNX, true);
    mgr->enableObjectHandler(plain, false);
    EXPECT_FALSE(axis->isVisible());
    EXPECT_FALSE(cr->isVisible());

    // A non-tooth handle does not show them.
    mgr->enableObjectHandler(plain, true);
    EXPECT_FALSE(axis->isVisible());
}

TEST_F(HandlersRegistry, EnabledOwnerQueries)
{
    Object3D* a = addShell("a");
    Object3D* b = addShell("b");
    RecordingTool tool("t", scene.get());
    // Registered but disabled, so both shells own handles without counting as enabled owners.
    scene->setObjectHandler(a, TRNX, false);
    scene->setObjectHandler(b, TRNX, false);
    scene->setSpecialConstructorHandler(&tool, TRNX, 0, kO, kX, kY, kZ, kCr, kS, true, point());

    EXPECT_EQ(mgr->getEnabledObject(), nullptr);  // only the tool's handles are enabled
    EXPECT_EQ(mgr->getEnabledSpecialConstructor(), &tool);
    EXPECT_TRUE(mgr->haveSpecialConstructorEnabledHandlers(&tool));
    EXPECT_FALSE(mgr->haveObjectEnabledHandlers(a));

    // Enabling b and not a shows that the query looks for enabled handles and does not just return
    // the first owner.
    mgr->enableObjectHandler(b, true);
    EXPECT_EQ(mgr->getEnabledObject(), b);
    // Owning handles is a matter of registration alone; a's handle is still disabled.
    EXPECT_TRUE(mgr->haveObjectHandlers(a));
    EXPECT_FALSE(mgr->haveObjectHandlers(nullptr));

    mgr->disableAllSpecialConstructorHandler();
    EXPECT_EQ(mgr->getEnabledSpecialConstructor(), nullptr);
    EXPECT_EQ(mgr->getEnabledObject(), b);

    // Turned on again so that the next call finds enabled handles of both owner kinds.
    mgr->enableSpecialConstructorHandler(&tool, true);
    mgr->disableAllObjectsHandler();  // every handle, the tools' included
    EXPECT_EQ(mgr->getEnabledObject(), nullptr);
    EXPECT_EQ(mgr->getEnabledSpecialConstructor(), nullptr);
}

TEST_F(HandlersRegistry, RebuildingTellsTheToolOfTheCurrentHandleThatNothingIsSelected)
{
    RecordingTool tool("t", scene.get());
    Handler3D* h = scene->setSpecialConstructorHandler(&tool, TRNX, 0, point(0, 0, 0), point(1, 0, 0),
                                                       point(0, 1, 0), point(0, 0, 1), point(0, 0, 0), 5.0f, true,
                                                       point());
    // Picking works in viewport pixels, so the handle's position is projected first.
    const point px = scene->getVPPoint(h->getHandlerPoint());
    ASSERT_TRUE(mgr->pickPoint(px, false, false, false));
    ASSERT_EQ(mgr->getCurrentHandler(), h);
    // Drops what was recorded up to the pick, so that the comparison below sees just what
    // rebuildMap sends.
    tool.calls.clear();

    mgr->rebuildMap();
    // One call, with nothing after the colon: the tool is told that no handle is selected. A tool
    // that keeps its own selection has to be ready for this message whenever handles are rebuilt.
    EXPECT_EQ(tool.calls, QStringList{"selected:"});
    EXPECT_EQ(mgr->getCurrentHandler(), nullptr);
    tool.calls.clear();
    mgr->rebuildMap();  // nothing current any more
    EXPECT_TRUE(tool.calls.isEmpty());
}

TEST_F(HandlersRegistry, CleanPickPointClearsTheHighlightAndRecoloursTheReferences)
{
    Object3D* o = addShell("s");
    // Nothing pickable: false, and the reference elements stay as they are.
    EXPECT_FALSE(mgr->cleanPickPoint(false));
    // This also makes the reference elements, which the next line needs.
    Handler3D* h = scene->setObjectHandler(o, ROTXY, true, point(0, 0, 0), point(1, 0, 0), point(0, 1, 0),
                                           point(0, 0, 1), point(0, 0, 0), kS);
    // Shown by hand as a probe: it stays visible as long as cleanPickPoint leaves the references
    // alone.
    mgr->getRefDisk()->setVisible(true);
    mgr->enableObjectHandler(o, false);
    EXPECT_FALSE(mgr->cleanPickPoint(false));
    EXPECT_TRUE(mgr->getRefDisk()->isVisible());
    mgr->enableObjectHandler(o, true);
    // The result tells whether there are pickable handles, not whether anything was cleared.
    // Without a current handle the references are not touched even when it is true.
    EXPECT_TRUE(mgr->cleanPickPoint(false));  // pickable, nothing current
    EXPECT_TRUE(mgr->getRefDisk()->isVisible());

    ASSERT_TRUE(mgr->pickPoint(scene->getVPPoint(h->getHandlerPoint()), true, false, false));
    EXPECT_TRUE(h->isSelected());
    EXPECT_TRUE(mgr->getRefDisk()->isVisible());
    EXPECT_TRUE(mgr->getRefFrom()->isVisible());

    // Free movement paints the references yellow, (1, 1, 0), and otherwise black, (0, 0, 0). The
    // tooth axis keeps its red part, so it turns yellow or red, and it is recoloured without being
    // hidden.
    for (bool freeMove : {true, false}) {
        const float c = freeMove ? 1.0f : 0.0f;
        // Shown again on each pass, because the pass before has hidden the disk.
        mgr->getRefDisk()->setVisible(true);
        mgr->getRefToothAxis()->setVisible(true);
        EXPECT_TRUE(mgr->cleanPickPoint(freeMove));
        EXPECT_FALSE(h->isSelected());
        // The second pass depends on this: with no current handle cleanPickPoint would leave the
        // references as they are.
        EXPECT_EQ(mgr->getCurrentHandler(), h);  // stays until the next pick
        EXPECT_FALSE(mgr->getRefDisk()->isVisible());
        EXPECT_FALSE(mgr->getRefFrom()->isVisible());
        EXPECT_FALSE(mgr->getRefTo()->isVisible());
        EXPECT_TRUE(mgr->getRefToothAxis()->isVisible());
        EXPECT_TRUE(near3(mgr->getRefDisk()->getFillColor(), point(c, c, 0)));
        EXPECT_TRUE(near3(mgr->getRefFrom()->getColor(), point(c, c, 0)));
        EXPECT_TRUE(near3(mgr->getRefTo()->getColor(), point(c, c, 0)));
        EXPECT_TRUE(near3(mgr->getRefToothAxis()->getColor(), point(1, c, 0)));
    }
}

TEST_F(HandlersRegistry, RemovingObjectHandlesClearsTheHistoryRemovingToolHandlesDoesNot)
{
    Object3D* a = addShell("a");
    Object3D* b = addShell("b");
    scene->setObjectHandler(a, TRNX, true);
    Handler3D* ha = scene->setObjectHandler(a, TRNY, true);
    scene->setObjectHandler(b, TRNX, true);
    RecordingTool tool("t", scene.get());
    Handler3D* t0 = scene->setSpecialConstructorHandler(&tool, TRNX, 0, kO, kX, kY, kZ, kCr, kS, true, point());
    Handler3D* t1 = scene->setSpecialConstructorHandler(&tool, TRNY, 1, kO, kX, kY, kZ, kCr, kS, true, point());
    // Recorded for b on purpose: it shows below that removing a's handles also drops movements of
    // other objects.
    mgr->addCurrentMovement(b, false, meshkernel::xform::translation(1, 0, 0));

    // One handle of a tool: the others stay.
    scene->removeSpecialConstructorHandler(&tool, t0);
    EXPECT_EQ(scene->getHandlerByName("t_TRNX000"), nullptr);
    EXPECT_EQ(mgr->getSpecialConstructorHandlers(&tool), QList<Handler3D*>{t1});
    // A handle of another owner is left alone.
    scene->removeSpecialConstructorHandler(&tool, ha);
    // The handle was passed together with a tool that does not own it, so it must still be
    // registered to its object.
    EXPECT_EQ(mgr->getHandlerObject(ha), a);
    scene->removeSpecialConstructorHandlers(&tool);
    EXPECT_TRUE(mgr->getSpecialConstructorHandlers(&tool).isEmpty());
    EXPECT_EQ(scene->getHandlerByName("t_TRNY001"), nullptr);
    EXPECT_TRUE(mgr->canUndo());

    // Shown first, so that hiding them can be seen as an effect of the removal.
    mgr->getRefDisk()->setVisible(true);
    mgr->getRefFrom()->setVisible(true);
    mgr->getRefCR()->setVisible(true);
    scene->removeObjectHandler(a);
    EXPECT_FALSE(mgr->haveObjectHandlers(a));
    EXPECT_EQ(scene->getHandlerByName("a_TRNX"), nullptr);
    EXPECT_EQ(scene->getHandlerByName("a_TRNY"), nullptr);
    EXPECT_TRUE(mgr->haveObjectHandlers(b));
    EXPECT_FALSE(mgr->canUndo());  // the history goes with any object's handles
    EXPECT_FALSE(mgr->getRefDisk()->isVisible());
    EXPECT_FALSE(mgr->getRefFrom()->isVisible());
    EXPECT_FALSE(mgr->getRefCR()->isVisible());
    // Just b's TRNX is left.
    EXPECT_EQ(mgr->getActiveHandlers().size(), 1u);

    mgr->removeObjectHandler(nullptr);  // nothing happens
    EXPECT_EQ(mgr->getActiveHandlers().size(), 1u);
}

TEST_F(HandlersRegistry, HandlesAndShellsDeletedByTheSceneLeaveTheRegistry)
{
    Object3D* a = addShell("a");
    Object3D* b = addShell("b");
    Handler3D* ax = scene->setObjectHandler(a, TRNX, true);
    Handler3D* ay = scene->setObjectHandler(a, TRNY, true);
    // Moves b's frame down, which puts its TRNX handle at (13, -5, 0).
    const point Ob(0, -5, 0);
    scene->setObjectHandler(b, TRNX, true, Ob, point(1, 0, 0), point(0, 1, 0), point(0, 0, 1), Ob, 10.0f);
    ASSERT_TRUE(mgr->pickPoint(scene->getVPPoint(ax->getHandlerPoint()), true, false, false));
    // The handle is now current, back and listed all at once, so deleting it tests each place
    // where the manager keeps a pointer to it.
    mgr->setBackHandler(ax);
    mgr->addCurrentMovement(a, false, meshkernel::xform::translation(1, 0, 0));
    mgr->addCurrentMovement(b, false, meshkernel::xform::translation(2, 0, 0));

    // A handle the scene deletes on its own: no dangling current, back or listed pointer.
    scene->removeHandler(ax, true);
    EXPECT_EQ(mgr->getCurrentHandler(), nullptr);
    EXPECT_EQ(mgr->getBackHandler(), nullptr);
    EXPECT_EQ(mgr->getObjectHandlers(a), QList<Handler3D*>{ay});
    // begin and end come from two separate calls, which works because getActiveHandlers gives
    // access to one and the same list.
    EXPECT_EQ(std::count(mgr->getActiveHandlers().begin(), mgr->getActiveHandlers().end(), ax), 0);
    // Works out the pickable handles again; a's TRNY and b's TRNX remain. The pick that follows
    // misses on purpose and has to get through without meeting the deleted handle.
    mgr->updateMap();
    EXPECT_EQ(mgr->getPickableHandlers().size(), 2u);
    EXPECT_FALSE(mgr->pickPoint(point(-100, -100, 0), true, false, false));

    // A shell the scene removes takes its handles and its history entries along.
    scene->removeObject(a);
    EXPECT_FALSE(mgr->haveObjectHandlers(a));
    EXPECT_EQ(scene->getHandlerByName("a_TRNY"), nullptr);
    // Checks owners, not emptiness: unlike removeObjectHandler, this need not drop b's movements.
    // From here on a serves just as a value to compare and must not be dereferenced.
    for (const HandlerMovement& m : mgr->getUndoMovements()) EXPECT_NE(m.object, a);

    // Clearing the whole scene: the manager starts over and makes new reference elements.
    mgr->addCurrentMovement(b, false, meshkernel::xform::translation(2, 0, 0));
    scene->deleteAll();
    EXPECT_FALSE(mgr->haveHandlers());
    EXPECT_FALSE(mgr->canUndo());
    EXPECT_EQ(mgr->getRefDisk(), nullptr);
    EXPECT_EQ(mgr->getRefCR(), nullptr);
    // Has to cope with the reference elements being null.
    EXPECT_FALSE(mgr->cleanPickPoint(false));
    // Sets up the window size and view again before new handles are made, as their screen points
    // depend on them.
    scene->resize(800, 600);
    scene->updateViewMatrices();
    Object3D* c = addShell("c");
    scene->setObjectHandler(c, TRNX, true);
    EXPECT_EQ(scene->getDiskByName("RefDisk"), mgr->getRefDisk());
    EXPECT_NE(mgr->getRefDisk(), nullptr);
    EXPECT_EQ(mgr->getActiveHandlers().size(), 1u);
}

TEST_F(HandlersRegistry, CleanHandlersDeletesEveryHandleButKeepsTheReferences)
{
    Object3D* a = addShell("a");
    RecordingTool tool("t", scene.get());
    scene->setObjectHandler(a, TRNX, true);
    scene->setSpecialConstructorHandler(&tool, TRNX, 0, kO, kX, kY, kZ, kCr, kS, true, point());
    mgr->addCurrentMovement(a, false, meshkernel::xform::translation(1, 0, 0));
    Disk3D* disk = mgr->getRefDisk();

    // Despite its name this removes the tool's handles as well, and it clears the history.
    scene->removeAllObjectsHandlers();
    EXPECT_FALSE(mgr->haveHandlers());
    EXPECT_FALSE(mgr->hasPickTree());
    EXPECT_FALSE(mgr->canUndo());
    EXPECT_TRUE(scene->getAllHandlersStartingWithName("_").isEmpty());
    // The same disk as before, in contrast to deleteAll, after which the manager makes new
    // reference elements.
    EXPECT_EQ(mgr->getRefDisk(), disk);
    EXPECT_EQ(scene->getDiskByName("RefDisk"), disk);
}

TEST_F(HandlersRegistry, EditModeOverride)
{
    EXPECT_FALSE(mgr->isEditModeOverridden());
    // The second argument is true in both calls, so the first alone turns the override on and off,
    // and both queries follow it.
    scene->setObjectsHandlersMode(true, true);
    EXPECT_TRUE(mgr->isEditModeOverridden());
    EXPECT_TRUE(mgr->getEditModeOverride());
    scene->setObjectsHandlersMode(false, true);
    EXPECT_FALSE(mgr->isEditModeOverridden());
    EXPECT_FALSE(mgr->getEditModeOverride());
}

// Uses no fixture, since the moment the scene is destroyed is what is being tested.
TEST(HandlersManagerLifetime, DestroyingTheSceneRemovesTheReferenceElements)
{
    // The scene deletes its manager first; the manager asks it to remove the
    // reference elements and delete every handle. Nothing may be left dangling.
    meshkernel::Mesh::set_verbose(false);
    auto scene = std::make_unique<CustomOpenGLScene>(nullptr);
    scene->setSceneRect(0, 0, 400, 300);
    scene->resize(400, 300);
    scene->updateViewMatrices();
    Object3D* o = scene->setObject(testmesh::cube(), "cube");
    scene->setObjectHandler(o, TRNX, true);
    // Declared after the scene and still alive when it is reset, the reverse of the fixture tests,
    // where the tools go before the scene.
    RecordingTool tool("t", scene.get());
    scene->setSpecialConstructorHandler(&tool, ROTXY, 0, point(0, 0, 0), point(1, 0, 0), point(0, 1, 0),
                                        point(0, 0, 1), point(0, 0, 0), 1.0f, true, point());
    // Makes sure there is a reference element for the destruction to remove.
    EXPECT_NE(scene->getMarkerByName("RefCR"), nullptr);
    scene.reset();
    // Getting here without a crash is the result; there is nothing left to query.
    SUCCEED();
}
