// Picking on the scene: which shell, curve or landmark marker a view pixel hits,
// the nearest-hit rule, which signals each pick emits and in which order, the
// handles that follow an object pick, landmark selection and editing, and the
// rotation-centre pick. Headless: a real scene without a view or a context; the
// pixels are the viewport positions of world points.
#include <QGraphicsRectItem>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "Curve3D.h"
#include "HandleSceneTest.h"
#include "Handler3D.h"
#include "HandlersManager.h"
#include "Marker3D.h"
#include "Object3D.h"
#include "SceneTestKit.h"
#include "SelectorItem.h"
#include "TestMeshes.h"
#include "customopenglscene.h"

using meshkernel::point;
using scenetest::near3;

namespace {

using scenetest::plate;

// Every signal of the picking protocol as a readable line, in emission order.
struct Recorder {
    QStringList lines;
    point lastPoint;
    int lastFace = -2;
    explicit Recorder(CustomOpenGLScene* s)
    {
        QObject::connect(s, &CustomOpenGLScene::pointPicked, [this](point p) {
            lines << "pointPicked";
            lastPoint = p;
        });
        QObject::connect(s, &CustomOpenGLScene::pointPickedOnObject, [this](point p, int f, const QString& n) {
            lines << QString("pointPickedOnObject:%1:%2").arg(f).arg(n);
            lastPoint = p;
        });
        QObject::connect(s, &CustomOpenGLScene::facePicked, [this](int f) {
            lines << "facePicked";
            lastFace = f;
        });
        QObject::connect(s, &CustomOpenGLScene::pointfacePicked,
                         [this](point, int f) { lines << QString("pointfacePicked:%1").arg(f); });
        QObject::connect(s, &CustomOpenGLScene::curvePicked,
                         [this](const QString& n) { lines << "curvePicked:" + n; });
        QObject::connect(s, &CustomOpenGLScene::pointPickedOnCurve, [this](point p, const QString& n) {
            lines << "pointPickedOnCurve:" + n;
            lastPoint = p;
        });
        QObject::connect(s, &CustomOpenGLScene::objectPicked, [this](const QString& n) { lines << "objectPicked:" + n; });
        QObject::connect(s, &CustomOpenGLScene::pointSelected,
                         [this](const QString& n) { lines << "pointSelected:" + n; });
        QObject::connect(s, &CustomOpenGLScene::pointEdited, [this](const QString& n, point p) {
            lines << "pointEdited:" + n;
            lastPoint = p;
        });
        QObject::connect(s, &CustomOpenGLScene::restartLandmarkSequence, [this] { lines << "restart"; });
        QObject::connect(s, &CustomOpenGLScene::overcommandFinished, [this] { lines << "overcommandFinished"; });
    }
};

class Picking : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = scenetest::makeHandleScene();  // looking along -Z, 24 pixels per millimetre
        rec = std::make_unique<Recorder>(scene.get());
    }
    void TearDown() override
    {
        rec.reset();
        scene.reset();
    }
    QPoint pixel(point world) const
    {
        scene->updateViewMatrices();
        const point p = scene->getVPPoint(world);
        return QPoint(int(std::lround(p[0])), int(std::lround(p[1])));
    }
    Object3D* addPlate(const QString& name, float h, float z)
    {
        return scene->setObject(plate(h, z), name);
    }
    // A straight curve along X at height y and depth z, a point every 0.1 mm.
    Curve3D* addCurve(const QString& name, float y, float z, float x0 = -4.0f, float x1 = 4.0f)
    {
        std::vector<point> pts;
        for (float x = x0; x <= x1 + 1e-4f; x += 0.1f) pts.emplace_back(x, y, z);
        return scene->setCurve(std::move(pts), QColor(Qt::red), name, false);
    }

    std::unique_ptr<CustomOpenGLScene> scene;
    std::unique_ptr<Recorder> rec;
};

}  // namespace

TEST_F(Picking, ObjectPickTakesTheNearestVisibleOpaqueShell)
{
    Object3D* back = addPlate("back", 5.0f, 0.0f);
    Object3D* front = addPlate("front", 2.0f, 2.0f);
    scene->setActiveMeshPicking(true);
    scene->setPickMode(true);

    // Over both plates: the front one, with the hit point, in protocol order.
    scene->pickMesh(pixel(point(1.0f, 1.0f, 0.0f)));
    ASSERT_EQ(rec->lines.size(), 3);
    EXPECT_EQ(rec->lines[0], "pointPicked");
    EXPECT_EQ(rec->lines[1], "objectPicked:front");
    EXPECT_TRUE(rec->lines[2].startsWith("pointPickedOnObject:") && rec->lines[2].endsWith(":front"));
    EXPECT_NE(rec->lines[2], "pointPickedOnObject:-1:front");  // a real face index
    EXPECT_TRUE(near3(rec->lastPoint, point(1.0f, 1.0f, 2.0f), 0.05f));

    // Through a half-transparent or hidden front plate to the back one.
    struct Case {
        const char* what;
        float opacity;
        bool visible;
    };
    for (const Case& c : {Case{"opacity 0.99", 0.99f, true}, Case{"hidden", 1.0f, false}}) {
        front->setOpacity(c.opacity);
        front->setVisible(c.visible);
        rec->lines.clear();
        scene->pickMesh(pixel(point(1.0f, 1.0f, 0.0f)));
        EXPECT_TRUE(rec->lines.contains("objectPicked:back")) << c.what;
        EXPECT_TRUE(near3(rec->lastPoint, point(1.0f, 1.0f, 0.0f), 0.05f)) << c.what;
    }
    (void)back;

    // Beside every shell: the empty name only, no point even in point mode.
    rec->lines.clear();
    scene->pickMesh(pixel(point(8.0f, 0.0f, 0.0f)));
    EXPECT_EQ(rec->lines, QStringList{"objectPicked:"});
}

TEST_F(Picking, ModeFlagsChooseTheSignals)
{
    addPlate("plate", 5.0f, 0.0f);
    addCurve("wire", 1.0f, 1.0f);
    const QPoint onCurve = pixel(point(0.5f, 1.0f, 1.0f));
    const QPoint onPlate = pixel(point(0.5f, -2.0f, 0.0f));
    const QPoint beside = pixel(point(9.0f, 9.0f, 0.0f));

    struct Case {
        const char* what;
        bool point, object, curve;
        int pick;  // 0 pickMeshAndCurve, 1 pickMesh, 2 pickCurve
        QPoint at;
        QStringList expected;
    };
    const Case cases[] = {
        // Object and curve picking: the nearer curve wins, no object signal.
        {"curve in front", false, true, true, 0, onCurve, {"curvePicked:wire", "pointPickedOnCurve:wire"}},
        {"curve, point mode", true, true, true, 0, onCurve,
         {"pointPicked", "curvePicked:wire", "pointPickedOnCurve:wire"}},
        {"plate", false, true, true, 0, onPlate, {"objectPicked:plate", "pointPickedOnObject:%1:plate"}},
        {"plate, curve picking only", false, false, true, 0, onPlate, {}},
        {"miss, both empty names", true, true, true, 0, beside, {"objectPicked:", "curvePicked:"}},
        {"miss, no flag", false, false, false, 0, beside, {"objectPicked:", "curvePicked:"}},
        // pickMesh ignores curves.
        {"mesh pick under the curve", false, true, false, 1, onCurve,
         {"objectPicked:plate", "pointPickedOnObject:%1:plate"}},
        {"mesh pick, point mode only", true, false, false, 1, onPlate, {"pointPicked"}},
        // Curve picking alone.
        {"curve pick", true, false, true, 2, onCurve, {"pointPicked", "curvePicked:wire", "pointPickedOnCurve:wire"}},
        {"curve pick beside every curve", true, false, true, 2, onPlate, {"curvePicked:"}},
    };
    for (const Case& c : cases) {
        scene->setPickMode(c.point);
        scene->setActiveMeshPicking(c.object);
        scene->setActiveCurvePicking(c.curve);
        rec->lines.clear();
        rec->lastFace = -2;
        if (c.pick == 0) scene->pickMeshAndCurve(c.at);
        if (c.pick == 1) scene->pickMesh(c.at);
        if (c.pick == 2) scene->pickCurve(c.at);
        // The face index of a plate hit is whatever face lies there: accept any.
        QStringList got = rec->lines;
        for (QString& l : got)
            if (l.startsWith("pointPickedOnObject:")) l = "pointPickedOnObject:%1:" + l.section(':', 2);
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST_F(Picking, NearestHitAmongCurvesAndShells)
{
    addPlate("plate", 5.0f, 0.0f);
    addCurve("under", 1.0f, -1.0f);  // behind the plate
    addCurve("far", 0.0f, 1.0f);
    addCurve("near", 0.0f, 3.0f);
    scene->setActiveMeshPicking(true);
    scene->setActiveCurvePicking(true);

    // Two curves under the pointer: the one nearer to the viewer.
    scene->pickMeshAndCurve(pixel(point(0.3f, 0.0f, 0.0f)));
    EXPECT_EQ(rec->lines, (QStringList{"curvePicked:near", "pointPickedOnCurve:near"}));
    EXPECT_TRUE(near3(rec->lastPoint, point(0.3f, 0.0f, 3.0f), 0.06f));

    // A curve behind an opaque shell loses to the shell; a hidden curve is skipped.
    rec->lines.clear();
    scene->pickMeshAndCurve(pixel(point(0.3f, 1.0f, 0.0f)));
    EXPECT_TRUE(rec->lines.contains("objectPicked:plate"));
    scene->getCurveByName("near")->setVisible(false);
    rec->lines.clear();
    scene->pickCurve(pixel(point(0.3f, 0.0f, 0.0f)));
    EXPECT_EQ(rec->lines, (QStringList{"curvePicked:far", "pointPickedOnCurve:far"}));
}

TEST_F(Picking, CurveToleranceIsAboutSixPixelsAtEveryZoom)
{
    addCurve("wire", 0.0f, 0.0f, -200.0f, 200.0f);
    scene->setActiveCurvePicking(true);
    const double zoom0 = scene->getZoom();
    for (double factor : {0.1, 1.0, 10.0}) {
        scene->setZoomIn(float(factor));
        const QPoint on = pixel(point(0.0f, 0.0f, 0.0f));
        for (int dy : {4, -4, 8, -8}) {
            rec->lines.clear();
            scene->pickCurve(on + QPoint(0, dy));
            const bool hit = rec->lines.contains("pointPickedOnCurve:wire");
            EXPECT_EQ(hit, std::abs(dy) < 6) << "zoom factor " << factor << ", " << dy << " pixels away";
        }
        scene->setZoomOut(float(factor));
        ASSERT_NEAR(scene->getZoom(), zoom0, 1e-9);
    }
}

TEST_F(Picking, ShellPickMovesTheHandlesToThePickedShell)
{
    Object3D* a = addPlate("a", 2.0f, 0.0f);
    Object3D* b = scene->setObject(plate(2.0f, 0.0f, 6.0f), "b");
    addCurve("wire", 3.0f, 1.0f);
    HandlersManager* mgr = scene->getHandlersManager();
    scene->setObjectHandler(a, TRNX, true);
    scene->setObjectHandler(b, TRNY, false);
    ASSERT_TRUE(mgr->haveObjectEnabledHandlers(a));
    ASSERT_FALSE(mgr->haveObjectEnabledHandlers(b));
    scene->setActiveMeshPicking(true);
    scene->setActiveCurvePicking(true);

    scene->pickMeshAndCurve(pixel(point(6.0f, 0.0f, 0.0f)));  // on b
    EXPECT_FALSE(mgr->haveObjectEnabledHandlers(a));
    EXPECT_TRUE(mgr->haveObjectEnabledHandlers(b));

    scene->pickMeshAndCurve(pixel(point(0.0f, 3.0f, 1.0f)));  // on the curve: handles untouched
    EXPECT_TRUE(mgr->haveObjectEnabledHandlers(b));

    scene->pickMesh(pixel(point(20.0f, 20.0f, 0.0f)));  // miss: every object handle off
    EXPECT_FALSE(mgr->haveObjectEnabledHandlers(a));
    EXPECT_FALSE(mgr->haveObjectEnabledHandlers(b));
}

TEST_F(Picking, PointPickUsesTheActiveShellOnly)
{
    Object3D* work = addPlate("work", 5.0f, 0.0f);
    addPlate("cover", 5.0f, 2.0f);  // in front of it
    const QPoint at = pixel(point(1.0f, -1.0f, 0.0f));

    scene->pickPoint(at);  // no active shell: nothing
    EXPECT_TRUE(rec->lines.isEmpty());

    scene->setActiveMesh("work");
    work->setOpacity(0.5f);
    work->setVisible(false);  // neither tested
    scene->pickPoint(at);
    ASSERT_EQ(rec->lines.size(), 4);
    EXPECT_EQ(rec->lines[0], "pointPicked");
    EXPECT_EQ(rec->lines[1], "facePicked");
    EXPECT_EQ(rec->lines[2], QString("pointfacePicked:%1").arg(rec->lastFace));
    EXPECT_EQ(rec->lines[3], QString("pointPickedOnObject:%1:work").arg(rec->lastFace));
    EXPECT_GE(rec->lastFace, 0);
    EXPECT_TRUE(near3(rec->lastPoint, point(1.0f, -1.0f, 0.0f), 0.05f));

    rec->lines.clear();
    scene->pickPoint(pixel(point(9.0f, 0.0f, 0.0f)));  // beside it: nothing
    EXPECT_TRUE(rec->lines.isEmpty());
}

namespace {

class Landmarks : public Picking {
protected:
    void SetUp() override
    {
        Picking::SetUp();
        addPlate("arch", 5.0f, 0.0f);
        scene->setActiveMesh("arch");
        const float p1[3] = {1.0f, 1.0f, 0.0f}, p2[3] = {-2.0f, 0.0f, 0.0f};
        m1 = scene->setMarker(p1, 0.2f, QColor(Qt::blue), "m1");
        m2 = scene->setMarker(p2, 0.2f, QColor(Qt::blue), "m2");
    }
    // Selects m1 the way a double click near it does.
    void selectM1()
    {
        scene->pickForMarker(pixel(point(1.0f, 1.0f, 0.0f)), false, true);
        ASSERT_EQ(scene->getCurrentSelectedMarker(), m1);
        rec->lines.clear();
    }
    Marker3D* m1 = nullptr;
    Marker3D* m2 = nullptr;
};

}  // namespace

TEST_F(Landmarks, DoubleClickSelectsMovesAndDeselects)
{
    // Within the tolerance of m1 (3 pixels): selected and highlighted.
    scene->pickForMarker(pixel(point(1.0f, 1.0f, 0.0f)) + QPoint(3, 0), false, true);
    EXPECT_EQ(rec->lines, QStringList{"pointSelected:m1"});
    EXPECT_TRUE(m1->isSelected());
    EXPECT_FALSE(m2->isSelected());

    // Near m2 while m1 is selected: m1 dropped first, then m2.
    rec->lines.clear();
    scene->pickForMarker(pixel(point(-2.0f, 0.0f, 0.0f)), false, true);
    EXPECT_EQ(rec->lines, (QStringList{"pointSelected:", "pointSelected:m2"}));
    EXPECT_FALSE(m1->isSelected());
    EXPECT_TRUE(m2->isSelected());
    EXPECT_EQ(scene->getCurrentSelectedMarker(), m2);

    // Away from all markers: m2 moves to the picked point.
    rec->lines.clear();
    scene->pickForMarker(pixel(point(3.0f, -3.0f, 0.0f)), false, true);
    EXPECT_EQ(rec->lines, (QStringList{"pointEdited:m2", "pointSelected:", "restart"}));
    EXPECT_TRUE(near3(m2->getMarkerPoint(), point(3.0f, -3.0f, 0.0f), 0.05f));
    EXPECT_TRUE(near3(rec->lastPoint, m2->getMarkerPoint(), 1e-6f));
    EXPECT_FALSE(m2->isSelected());
    EXPECT_EQ(scene->getCurrentSelectedMarker(), nullptr);

    // Nothing selected, nothing near: the point is reported with face -1 first.
    rec->lines.clear();
    scene->pickForMarker(pixel(point(0.0f, -4.0f, 0.0f)), false, true);
    ASSERT_EQ(rec->lines.size(), 4);
    EXPECT_EQ(rec->lines[0], "pointPicked");
    EXPECT_EQ(rec->lines[1], "pointPickedOnObject:-1:arch");
    EXPECT_EQ(rec->lines[2], "facePicked");
    EXPECT_EQ(rec->lines[3], QString("pointfacePicked:%1").arg(rec->lastFace));
    EXPECT_GE(rec->lastFace, 0);
}

TEST_F(Landmarks, ControlClickOnlySelectsOrDeselects)
{
    // Deselect case (Control) away from all markers, nothing selected: silent.
    scene->pickForMarker(pixel(point(3.0f, -3.0f, 0.0f)), true, false);
    EXPECT_TRUE(rec->lines.isEmpty());

    // Control near a marker still selects it.
    scene->pickForMarker(pixel(point(1.0f, 1.0f, 0.0f)), true, false);
    EXPECT_EQ(rec->lines, QStringList{"pointSelected:m1"});

    // Control away with m1 selected: deselected, not moved.
    rec->lines.clear();
    scene->pickForMarker(pixel(point(3.0f, -3.0f, 0.0f)), true, false);
    EXPECT_EQ(rec->lines, QStringList{"pointSelected:"});
    EXPECT_TRUE(near3(m1->getMarkerPoint(), point(1.0f, 1.0f, 0.0f), 1e-6f));
    EXPECT_FALSE(m1->isSelected());
}

TEST_F(Landmarks, CandidatesAreVisiblePickableAndNotTheSelectedOne)
{
    // The selected marker is no candidate: a click on it moves it there.
    selectM1();
    scene->pickForMarker(pixel(point(1.0f, 1.0f, 0.0f)) + QPoint(2, 0), false, true);
    EXPECT_EQ(rec->lines, (QStringList{"pointEdited:m1", "pointSelected:", "restart"}));

    // Hidden or unpickable markers are not found: the point is reported instead.
    for (int variant = 0; variant < 2; ++variant) {
        m2->setVisible(variant != 0);
        m2->setPickable(variant == 0);
        rec->lines.clear();
        scene->pickForMarker(pixel(point(-2.0f, 0.0f, 0.0f)), false, true);
        EXPECT_EQ(rec->lines.value(0), "pointPicked") << "variant " << variant;
        EXPECT_FALSE(rec->lines.contains("pointSelected:m2")) << "variant " << variant;
    }

    // Beyond the tolerance (8 pixels) a visible marker is not found either.
    m2->setVisible(true);
    m2->setPickable(true);
    rec->lines.clear();
    scene->pickForMarker(pixel(point(-2.0f, 0.0f, 0.0f)) + QPoint(8, 0), false, true);
    EXPECT_EQ(rec->lines.value(0), "pointPicked");
}

TEST_F(Landmarks, NothingWithoutActiveShellHitOrWhileAnOutlineIsDrawn)
{
    scene->pickForMarker(pixel(point(9.0f, 9.0f, 0.0f)), false, true);  // off the shell
    EXPECT_TRUE(rec->lines.isEmpty());

    scene->getSelectorItem()->addPoint(QPointF(10, 10));
    scene->pickForMarker(pixel(point(1.0f, 1.0f, 0.0f)), false, true);
    EXPECT_TRUE(rec->lines.isEmpty());
    scene->resetSelection();

    scene->setActiveMesh("no such shell");
    scene->pickForMarker(pixel(point(1.0f, 1.0f, 0.0f)), false, true);
    EXPECT_TRUE(rec->lines.isEmpty());
}

TEST_F(Landmarks, SelectionModeVariantKeepsTheOldHighlightAndReportsTheFace)
{
    selectM1();
    scene->pickMarker(pixel(point(-2.0f, 0.0f, 0.0f)));
    EXPECT_EQ(rec->lines, QStringList{"pointSelected:m2"});
    EXPECT_TRUE(m1->isSelected());  // not un-highlighted
    EXPECT_EQ(scene->getCurrentSelectedMarker(), m2);

    scene->resetCurrentSelected();
    rec->lines.clear();
    scene->pickMarker(pixel(point(0.0f, -4.0f, 0.0f)));
    ASSERT_EQ(rec->lines.size(), 4);
    EXPECT_EQ(rec->lines[1], QString("pointPickedOnObject:%1:arch").arg(rec->lastFace));
    EXPECT_GE(rec->lastFace, 0);
}

TEST_F(Landmarks, SlotThatRemovesTheEditedMarkerIsSafe)
{
    selectM1();
    QObject::connect(scene.get(), &CustomOpenGLScene::pointEdited,
                     [this](const QString& name, point) { scene->removeMarker(scene->getMarkerByName(name)); });
    scene->pickForMarker(pixel(point(3.0f, -3.0f, 0.0f)), false, true);
    EXPECT_EQ(rec->lines, (QStringList{"pointEdited:m1", "pointSelected:", "restart"}));
    EXPECT_EQ(scene->getMarkerByName("m1"), nullptr);
    EXPECT_EQ(scene->getCurrentSelectedMarker(), nullptr);
}

TEST_F(Picking, RotationCentrePick)
{
    // Empty scene: finished at once, the mode stays off.
    scene->pickRotationCenter();
    EXPECT_FALSE(scene->isRotationCenterPicking());
    EXPECT_EQ(rec->lines, QStringList{"overcommandFinished"});

    addPlate("plate", 5.0f, 0.0f);
    scene->setActiveMeshPicking(true);
    scene->setPickMode(true);

    // Beside every shell: the mode ends, the view does not move, no pick signal.
    rec->lines.clear();
    scene->pickRotationCenter();
    EXPECT_TRUE(scene->isRotationCenterPicking());
    const meshkernel::dvec3 shift0 = scene->getShift();
    scene->pickMesh(pixel(point(9.0f, 9.0f, 0.0f)));
    EXPECT_EQ(rec->lines, QStringList{"overcommandFinished"});
    EXPECT_FALSE(scene->isRotationCenterPicking());
    EXPECT_EQ(scene->getShift(), shift0);

    // On the shell: the point becomes the middle of the view.
    scene->pickRotationCenter();
    rec->lines.clear();
    scene->pickMesh(pixel(point(3.0f, -2.0f, 0.0f)));
    EXPECT_EQ(rec->lines, QStringList{"overcommandFinished"});
    EXPECT_FALSE(scene->isRotationCenterPicking());
    const QPoint centre = pixel(point(3.0f, -2.0f, 0.0f));
    EXPECT_NEAR(centre.x(), 400, 1);
    EXPECT_NEAR(centre.y(), 300, 1);
}
