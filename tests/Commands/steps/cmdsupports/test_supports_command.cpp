// The supports step on a real main window: a bar defined by two picks, the
// strict expander collision, the TAD bar diameter held by the ring, the bars
// the step makes (TAD bar, K3282 bars, distalizer bars) and what they need,
// the tube wall rule, the bar definitions checked at the step start, and the
// framework build that ends the step (or, failing, keeps it).
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "FrameworkStepKit.h"
#include "MeshTransforms.h"
#include "MessageOnScene.h"
#include "PrintableSolid.h"
#include "exporter/workerexporter.h"
#include "steps/cmdsupports/cmdsupports.h"
#include "frameworkbuilders.h"
#include "utils.h"

using frameworktest::crown;
using meshkernel::Mesh;
using meshkernel::point;

namespace {

// A flat square of side 2 * half in the plane z = height around (cx, cy).
Mesh* flat(float cx, float cy, float half, float height = 0.0f)
{
    // The grid has 21 x 21 vertices and 20 x 20 cells of two triangles each, 800 faces in all.
    // Vertices are stored row by row along x, so vertex (i, j) has index i * 21 + j.
    auto* m = new Mesh;
    const int n = 20;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            m->vertices.emplace_back(cx - half + 2 * half * i / n, cy - half + 2 * half * j / n, height);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // q is the vertex one step further in x than p. Both triangles run +x before +y,
            // counterclockwise seen from above, so the faces look towards +z. Swapping two indices
            // would turn them over.
            const int p = i * (n + 1) + j, q = p + n + 1;
            m->faces.emplace_back(p, q, q + 1);
            m->faces.emplace_back(p, q + 1, p + 1);
        }
    m->need_normals(true);
    return m;
}

// Splits opening the wizard from starting the step: start() sets up the scheme and goes to the
// step, enter() initializes it. What the step must find when it starts (bands, handles,
// definitions, stored sizes) has to be put in place between the two.
class Supports : public frameworktest::FrameworkStepTest {
protected:
    // The assertion returns from this helper only, not from the test. Callers therefore wrap the
    // call in ASSERT_NO_FATAL_FAILURE, or the test would go on with a null command.
    void start(int scheme)
    {
        setUpScheme(scheme, 40, 8);
        command = dynamic_cast<CmdSupports*>(wizard->getCommand(6));
        ASSERT_NE(command, nullptr);
        atStep(6);
    }
    void enter()
    {
        command->initialize();
        ASSERT_TRUE(command->isStarted());
    }
    // Puts a mesh of bare points without faces into the scene. This is the form a bar definition
    // takes: four points, the two ends outermost and the two bends between them.
    Object3D* vertices(const QString& name, std::vector<point> pts)
    {
        auto* m = new Mesh;
        m->vertices = std::move(pts);
        return scene->setObject(m, name, false, true);
    }
    // Emits the scene's signal directly, with no mouse or ray involved. The point is therefore
    // taken as given and need not lie on the named object.
    void pick(const point& p, const QString& name) { emit scene->pointPickedOnObject(p, 0, name); }

    // Null until start() has run. It points at the wizard's own command and is not deleted here.
    CmdSupports* command = nullptr;
};

}  // namespace

TEST_F(Supports, TwoPicksMakeTheBarAndItsDefinition)
{
    ASSERT_NO_FATAL_FAILURE(start(0));
    // The squares span x from -13 to -7 and from 7 to 13. The picks below at x = -4 and x = 4 lie
    // beside them, yet make a bar, because each pick is sent with the name of a band.
    scene->setObject(flat(-10, 0, 3), "band_0");
    scene->setObject(flat(10, 0, 3), "band_1");
    ASSERT_NO_FATAL_FAILURE(enter());
    ui->pbSupport1->click();
    EXPECT_EQ(command->getDefiningSupport(), 1);
    // While the ends of bar 1 are being picked, the button of another bar is disabled, so two
    // definitions cannot be open at once.
    EXPECT_FALSE(ui->pbSupport0->isEnabled());
    // A wrong pick, a double click on nothing and a second end on the first
    // band are each refused with their reason, under the unchanged request.
    const QString asked = "Pick the two end points on\nthe bands";
    EXPECT_EQ(scene->getMessageItem()->getMessage(), asked);
    pick(point(-4, 0, 0), "upperArch");
    EXPECT_EQ(scene->getMessageItem()->getMessage(), "That point is not on a band.\n\n" + asked);
    emit scene->objectPicked(QString());
    EXPECT_EQ(scene->getMessageItem()->getMessage(), Command::missedPickReason() + "\n\n" + asked);
    EXPECT_TRUE(command->workNotKept().isEmpty());
    pick(point(-4, 0, 0), "band_0");
    // One end is no bar yet: an autosave made now (the menus are off while the
    // ends are picked) says it does not keep it, above the request still open.
    EXPECT_EQ(command->workNotKept().size(), 1);
    {
        // The inner scope closes the new, empty file before the window is told that it is the open
        // document.
        QFile older(dir.filePath("bars.vsp"));
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    }
    window->updateDocumentState(dir.filePath("bars.vsp"), false);  // the open document's file
    window->updateDocumentState(QString(), false);                   // modified
    // Autosave is switched on for this single call and off again once the save has finished, so
    // that none comes in during the later picks. The message is read only after waitSaved().
    prefs->setAutoSaveActive(true);
    window->autoSaveDocument(false);
    ASSERT_TRUE(waitSaved());
    prefs->setAutoSaveActive(false);
    EXPECT_EQ(scene->getMessageItem()->getMessage(),
              "Autosaved without this work of the open step:\n- " + command->workNotKept().front() + "\n\n" + asked);
    // The refusal must leave the first end alone. The finished definition below still starts at x
    // = -4, the end picked first.
    pick(point(-3, 0, 0), "band_0");
    EXPECT_EQ(scene->getMessageItem()->getMessage(),
              "Both ends are on the same band:\na support bar joins two different bands.\n\n" + asked);
    // Created just before the last pick, so the single signal counted is the one for the completed
    // bar.
    QSignalSpy changed(command, &Command::definitionChanged);
    pick(point(4, 0, 0), "band_1");
    EXPECT_EQ(changed.count(), 1);
    Curve3D* bar = scene->getCurveByName("bar_1");
    ASSERT_NE(bar, nullptr);
    // The bar is 8 long in runs of 1, 6 and 1. At a step of 0.2 that makes 5 + 30 + 5 = 40
    // intervals, hence 41 samples.
    EXPECT_EQ(bar->getTessellation(false).size(), 41u);
    Object3D* def = scene->getObjectByName("bar_def_1");
    ASSERT_NE(def, nullptr);
    // The outer points are the picks and the inner ones lie 1 further inwards along the bar. The
    // inner point at x = -3 only happens to equal the refused pick; its mirror at x = 3 was never
    // picked.
    const std::vector<point> expected = {point(-4, 0, 0), point(-3, 0, 0), point(3, 0, 0), point(4, 0, 0)};
    ASSERT_EQ(def->getMesh()->vertices.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(meshkernel::dist(def->getMesh()->vertices[i], expected[i]), 0, 1e-5f);
    EXPECT_EQ(command->getDefiningSupport(), -1);
    EXPECT_TRUE(command->workNotKept().isEmpty());
    EXPECT_TRUE(ui->pbSupport1->isEnabled());
    EXPECT_EQ(ui->pbSupport1->text(), "Edit");
}

TEST_F(Supports, TheExpanderCollisionIsStrict)
{
    // The object lies in z = 0; a bar radius of 0.5 makes 0.6 the limit.
    std::unique_ptr<Object3D> plane(new Object3D(flat(0, 0, 5), "expander_K", "", 1, 1, 1, true));
    const float r = 0.5f;
    // The limit is the bar radius plus 0.1. A sample at exactly 0.6 is still free, one at 0.59
    // collides, and the result is the index of the first colliding sample, or -1.
    struct Case {
        float height;
        int hit;
    } cases[] = {{0.6f, -1}, {0.59f, 1}, {2.0f, -1}};
    for (const Case& c : cases) {
        // The first and last samples stay clear at heights 5 and 3, so only the middle one, index
        // 1, can be reported.
        const std::vector<point> samples = {point(0, 0, 5), point(0, 0, c.height), point(1, 0, 3)};
        EXPECT_EQ(CmdSupports::firstCollision(samples, plane.get(), r), c.hit) << c.height;
    }
    // Without an expander there is nothing to hit: a null object gives -1 even for a sample at the
    // origin.
    EXPECT_EQ(CmdSupports::firstCollision({point(0, 0, 0)}, nullptr, r), -1);
}

TEST_F(Supports, TadBarDiameterIsHeldByTheRing)
{
    // The rows fit a ceiling of 1.5 or the ring thickness less 0.1, whichever is smaller. A ring
    // of 2.0 would allow 1.9, so 1.6 is cut to 1.5; a ring of 1.0 cuts it to 0.9; 1.2 is under the
    // ceiling and stays.
    struct Case {
        float ringThickness, stored, shown;
    } cases[] = {{2.0f, 1.6f, 1.5f}, {1.0f, 1.6f, 0.9f}, {2.0f, 1.2f, 1.2f}};
    for (const Case& c : cases) {
        scene->deleteAll();
        ASSERT_NO_FATAL_FAILURE(start(6));
        // Both values are set before the step starts, because the diameter is limited at the
        // start.
        wizard->processPrefs().TRingThickness = c.ringThickness;
        wizard->setTADBarDiameter(c.stored);
        ASSERT_NO_FATAL_FAILURE(enter());
        // The limited value is written back to the wizard as well as shown in the box, so the two
        // cannot disagree.
        EXPECT_FLOAT_EQ(wizard->getTADBarDiameter(), c.shown) << c.ringThickness << " " << c.stored;
        EXPECT_NEAR(ui->dsbSupportsDiameter_Supports->value(), c.shown, 1e-5);
        command->leave();
        // Leaving the step puts the box's maximum back to 2.0, so the ceiling of this ring does
        // not outlast the step.
        EXPECT_EQ(ui->dsbSupportsDiameter_Supports->maximum(), 2.0);
    }
}

TEST_F(Supports, TheTadBarRunsFromRingToRing)
{
    ASSERT_NO_FATAL_FAILURE(start(2));
    addScrew(0, point(0, 0, 0));
    addScrew(1, point(12, 0, 0));
    // Only the first screw gets a custom ring, whose first value, 2.5, is the radius. The second
    // screw falls back on the wizard's ring, so the test covers both ways of finding where a bar
    // ends.
    vertices("custom_ring_0", {point(0, 0, 0)})->getMesh()->values = {2.5f, 1.1f, 1.0f};
    ASSERT_NO_FATAL_FAILURE(enter());
    ui->cbRingSupport->setChecked(true);
    command->onGenerateAutomaticTADBar();
    Object3D* def = scene->getObjectByName("bar_def_0");
    ASSERT_NE(def, nullptr);
    const std::vector<point>& C = def->getMesh()->vertices;
    ASSERT_EQ(C.size(), 4u);
    EXPECT_NEAR(C[0][0], 2.4f, 1e-5f) << "the custom ring's radius less 0.1";
    // At the standard ring the bar ends outside the external radius by a twentieth of the bar
    // diameter, measured back from the screw at x = 12.
    const float d1 = wizard->getRingExternalRadius() + 0.05f * wizard->getBarDiameter();
    EXPECT_NEAR(C[3][0], 12.0f - d1, 1e-5f);
    for (const point& p : C) EXPECT_NEAR(std::fabs(p[1]) + std::fabs(p[2]), 0.0f, 1e-5f) << "a straight bar";
    ASSERT_NE(scene->getCurveByName("bar_0"), nullptr);
    EXPECT_EQ(scene->getCurveByName("bar_0")->getUniformColor(), QColor(Qt::gray));

    // Unticked: no bar 0 at all.
    ui->cbRingSupport->setChecked(false);
    // Generating again with the box unticked must also remove the bar and the definition made
    // above, not merely skip making new ones.
    command->onGenerateAutomaticTADBar();
    EXPECT_EQ(scene->getCurveByName("bar_0"), nullptr);
    EXPECT_EQ(scene->getObjectByName("bar_def_0"), nullptr);
}

TEST_F(Supports, K3282BarsLeaveTheHandlesAway)
{
    ASSERT_NO_FATAL_FAILURE(start(19));
    addHandles("handlers", {point(0, 0, 0), point(10, 0, 0), point(0, 0, -8), point(10, 0, -8)});
    ASSERT_NO_FATAL_FAILURE(enter());
    Object3D* def = scene->getObjectByName("bar_def_0");
    ASSERT_NE(def, nullptr);
    // The bar leaves the handle pair at z = 0 by 1.75, away from the pair at z = -8, before it
    // crosses over. 1.75 has an exact float value, so the points can be compared for equality.
    EXPECT_EQ(def->getMesh()->vertices, (std::vector<point>{point(0, 0, 0), point(0, 0, 1.75f), point(10, 0, 1.75f),
                                                             point(10, 0, 0)}));
    ASSERT_NE(command->getSupport0Curve(), nullptr);
    EXPECT_EQ(command->getSupport0Curve()->getName(), "bar_0");

    // Three expanders: the posterior bar, once however often the step starts.
    scene->deleteAll();
    ASSERT_NO_FATAL_FAILURE(start(39));
    addHandles("han-a", {point(0, 0, 0), point(10, 0, 0), point(0, 0, -8), point(10, 0, -8)});
    ASSERT_NO_FATAL_FAILURE(enter());
    command->leave();
    ASSERT_NO_FATAL_FAILURE(enter());
    EXPECT_EQ(scene->getAllCurvesStartingWithName("bar_4").size(), 1);
    // The posterior bar starts from the other pair and goes the opposite way: -8 - 1.75 = -9.75.
    EXPECT_EQ(scene->getObjectByName("bar_def_4")->getMesh()->vertices[1], point(0, 0, -9.75f));
}

TEST_F(Supports, AClearedSceneLeavesNothingBehindInTheStep)
{
    // The scene emptied under the started step (a new case opened): the step keeps
    // nothing of the old scene, and makes the posterior bar again on the new one.
    ASSERT_NO_FATAL_FAILURE(start(39));
    addHandles("han-a", {point(0, 0, 0), point(10, 0, 0), point(0, 0, -8), point(10, 0, -8)});
    ASSERT_NO_FATAL_FAILURE(enter());
    ASSERT_NE(scene->getCurveByName("bar_4"), nullptr);
    // The scene is emptied without leave(), so the step is still started and any pointer it kept
    // to an arch or a bar would now dangle.
    scene->deleteAll();
    ASSERT_NO_FATAL_FAILURE(start(39));
    addHandles("han-a", {point(0, 0, 0), point(10, 0, 0), point(0, 0, -8), point(10, 0, -8)});
    Object3D* arch = scene->getObjectByName(wizard->getWorkingArchName());
    ASSERT_NE(arch, nullptr);
    // The new arch is made half transparent so that leave() has something to restore. A step still
    // holding the old arch would leave this one at 0.5 or touch a deleted object.
    arch->setOpacity(0.5f);
    command->leave();
    EXPECT_FLOAT_EQ(arch->getOpacity(), 1.0f) << "the new arch is the one restored";
    ASSERT_NO_FATAL_FAILURE(enter());
    EXPECT_EQ(scene->getAllCurvesStartingWithName("bar_4").size(), 1);
    ASSERT_NE(scene->getObjectByName("bar_def_4"), nullptr);
}

TEST_F(Supports, GeneratedBarsNeedWhatTheyAreMadeFrom)
{
    // No handles: no K3282 bar. No TADs: no TAD bar.
    ASSERT_NO_FATAL_FAILURE(start(19));
    ASSERT_NO_FATAL_FAILURE(enter());
    EXPECT_EQ(scene->getCurveByName("bar_0"), nullptr);
    command->leave();
    scene->deleteAll();
    ASSERT_NO_FATAL_FAILURE(start(39));
    ASSERT_NO_FATAL_FAILURE(enter());
    EXPECT_EQ(scene->getCurveByName("bar_0"), nullptr);
    command->leave();

    // A distalizer's bars: a base of five points gives none, of twenty two.
    scene->deleteAll();
    ASSERT_NO_FATAL_FAILURE(start(36));
    vertices("bar_def_1", {point(-5, 10, 0), point(-4, 10, 0), point(4, 10, 0), point(5, 10, 0)});
    scene->setCurve({point(-5, 10, 0), point(5, 10, 0)}, QColor(Qt::green), "bar_1", false);
    std::vector<point> base;
    for (int i = 0; i < 5; ++i) base.push_back(point(float(i) - 2.0f, 0, 0));
    scene->setCurve(base, QColor(Qt::green), "bar_0", false);
    ASSERT_NO_FATAL_FAILURE(enter());
    command->generateDistalizerSupport();
    EXPECT_EQ(scene->getCurveByName("bar_2"), nullptr);
    base.clear();
    for (int i = 0; i < 20; ++i) base.push_back(point(float(i) * 0.5f - 5.0f, 0, 0));
    // The five point base goes first, so that the name bar_0 again stands for a single curve.
    scene->removeCurve(scene->getCurveByName("bar_0"));
    scene->setCurve(base, QColor(Qt::green), "bar_0", false);
    // The base was exchanged under the started step, so the supports are checked again before bars
    // are generated from it.
    command->check_supports();
    command->generateDistalizerSupport();
    ASSERT_NE(scene->getCurveByName("bar_2"), nullptr);
    ASSERT_NE(scene->getCurveByName("bar_3"), nullptr);
    // Only the x of the bar's far end is checked. It is -4, the x of the first bend in bar_def_1,
    // not -5 where that bar ends.
    EXPECT_NEAR(scene->getCurveByName("bar_2")->getTessellation(false).back()[0], -4.0f, 1e-5f);
}

TEST_F(Supports, TubeWallsStayAsThickAsTheFillet)
{
    // A wall of one fillet radius stays on either side of the hole: 2.35 - 2 * 0.3 = 1.75 is the
    // widest allowed, so 1.9 is cut and 1.5 passes unchanged.
    EXPECT_FLOAT_EQ(CmdSupports::limitedHole(2.35f, 1.9f, 0.3f), 1.75f);
    EXPECT_FLOAT_EQ(CmdSupports::limitedHole(2.35f, 1.5f, 0.3f), 1.5f);
    ASSERT_NO_FATAL_FAILURE(start(21));
    wizard->setTubeHeight(2.35f);
    wizard->setTubeWidth(2.0f);
    wizard->setTubeHoleWidth(0.8f);
    wizard->setTubeHoleHeight(1.9f);
    // At a fillet of 0.2 the limit is 2.35 - 0.4 = 1.95 and the hole of 1.9 fits. Raising the
    // fillet to 0.3 below lowers the limit to 1.75 and cuts the height. The width keeps its 0.8,
    // since 2.0 - 0.6 = 1.4 leaves room.
    wizard->setTubeFilletRadius(0.2f);
    ASSERT_NO_FATAL_FAILURE(enter());
    ui->dsbTubeFilletRadius->setValue(0.3);
    EXPECT_NEAR(wizard->getTubeHoleHeight(), 1.75f, 1e-5f);
    EXPECT_NEAR(ui->dsbTubeHoleHeight->value(), 1.75, 1e-5);
    EXPECT_NEAR(wizard->getTubeHoleWidth(), 0.8f, 1e-6f);
}

TEST_F(Supports, GenericTubesArePlacedOutsideTheBandAndRebuiltInPlace)
{
    ASSERT_NO_FATAL_FAILURE(start(21));
    wizard->setTubeLenght(3.65f);
    wizard->setTubeWidth(2.0f);
    wizard->setTubeHeight(2.35f);
    wizard->setTubeFilletRadius(0.3f);
    wizard->setTubeHoleWidth(0.8f);
    wizard->setTubeHoleHeight(0.0f);
    Object3D* band = addBand(0, 2.9);
    ASSERT_NO_FATAL_FAILURE(enter());
    ui->rbGenericTubes->click();
    EXPECT_FALSE(ui->gbTubeGeneric->isHidden());
    ui->pbPickTubePosition_supports->click();
    EXPECT_TRUE(command->isPickingTubePosition());
    pick(crown(2.9), "upperArch");  // not a band: ignored
    EXPECT_TRUE(command->isPickingTubePosition());
    // Created after the ignored pick, so the one signal counted belongs to the pick on the band.
    QSignalSpy changed(command, &Command::definitionChanged);
    const point p = crown(2.9, M_PI / 2.5);
    pick(p, band->getName());
    EXPECT_FALSE(command->isPickingTubePosition());
    EXPECT_EQ(changed.count(), 1);
    Object3D* tube = scene->getObjectByName("tubeg_right");
    ASSERT_NE(tube, nullptr) << "picked at x < 0";
    EXPECT_EQ(tube->getUniformColor(), QColor(29, 175, 214));
    const point origin = tube->getMesh()->getXrefO();
    EXPECT_GT(meshkernel::dist(origin, p), 0.5f) << "moved out by the band's offset";

    // A longer tube is rebuilt in the same place.
    ui->dsbTubeLenght->setValue(5.0);
    // The tube is looked up by name again, since a rebuild may replace the object and the earlier
    // pointer must not be relied on.
    tube = scene->getObjectByName("tubeg_right");
    ASSERT_NE(tube, nullptr);
    EXPECT_EQ(tube->getMesh()->getXrefO(), origin);
    tube->getMesh()->need_bbox(true);
    EXPECT_GT(tube->getMesh()->bbox.max[2] - tube->getMesh()->bbox.min[2] +
                  tube->getMesh()->bbox.max[1] - tube->getMesh()->bbox.min[1] +
                  tube->getMesh()->bbox.max[0] - tube->getMesh()->bbox.min[0],
              5.0f);
}

// A definition whose ends left the bands goes without a word; the step shows the
// support as missing.
TEST_F(Supports, DefinitionsOffTheBandsAreDroppedSilently)
{
    // The bands lie in z = 0 and both ends sit over their centres, so off is exactly the distance
    // from the band. The tolerance lies between 0.03 and 0.05.
    struct Case {
        float off;
        bool kept;
    } cases[] = {{0.03f, true}, {0.05f, false}};
    for (const Case& c : cases) {
        scene->deleteAll();
        ASSERT_NO_FATAL_FAILURE(start(0));
        scene->setObject(flat(-10, 0, 3), "band_0");
        scene->setObject(flat(10, 0, 3), "band_1");
        // Only the definition is put in the scene, not the curve. A bar_0 found after the start
        // was therefore built by the step from these four points.
        vertices("bar_def_0", {point(-10, 0, c.off), point(-5, 0, 3), point(5, 0, 3), point(10, 0, c.off)});
        // The number of message boxes is noted before the start and must be the same afterwards,
        // which is what silently means here.
        const size_t asked = boxes.size();
        ASSERT_NO_FATAL_FAILURE(enter());
        SCOPED_TRACE(c.off);
        EXPECT_EQ(scene->getObjectByName("bar_def_0") != nullptr, c.kept);
        Curve3D* bar = scene->getCurveByName("bar_0");
        EXPECT_EQ(bar != nullptr, c.kept);
        if (c.kept) {
            // Three straight runs sampled every 0.2 mm.
            const std::vector<point> pts = bar->getTessellation(false);
            // The bar keeps the defined end at its height of 0.03; it is not snapped down onto the
            // band.
            EXPECT_NEAR(meshkernel::dist(pts.front(), point(-10, 0, c.off)), 0.0f, 1e-5f)
                << pts.front()[0] << " " << pts.front()[1] << " " << pts.front()[2];
            EXPECT_NEAR(meshkernel::dist(pts.back(), point(10, 0, c.off)), 0.0f, 1e-5f)
                << pts.back()[0] << " " << pts.back()[1] << " " << pts.back()[2];
        }
        EXPECT_EQ(boxes.size(), asked);
        command->leave();
    }
}

TEST_F(Supports, MovingOnBuildsTheFrameworkOrStaysWhenItFails)
{
    ASSERT_NO_FATAL_FAILURE(start(21));
    addBand(0, 2.6);
    ASSERT_NO_FATAL_FAILURE(enter());
    // This one spy covers both runs below. The final count of 1 therefore also shows that the
    // failed build never reported completion.
    QSignalSpy completed(command, &Command::completedPostProcessing);

    // Failing: said, the step stays, no framework.
    cannedFramework.reset();
    // The canned builder fails when it has no framework to hand out and a problem to report.
    cannedProblems = {QStringLiteral("No working arch")};
    command->leave();
    // True says only that the work was taken on. The failure comes later from the job, so the
    // checks must wait for waitJob().
    EXPECT_TRUE(command->applyPostProcessing());
    ASSERT_TRUE(waitJob(command));
    EXPECT_EQ(completed.count(), 0);
    EXPECT_EQ(scene->getObjectByName("frameWork"), nullptr);
    EXPECT_EQ(boxes.back().text, "The framework could not be built");
    EXPECT_TRUE(command->isStarted()) << "the page is back";
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), Ui_PageSupports::PageSupportsIndex);

    // Building: framework and supports, then the step is done.
    EntityConstructor ec;
    cannedFramework.reset(ec.make_roundedbox(point(4, 4, 4), 0.5f, 2));
    cannedProblems.clear();
    command->leave();
    command->applyPostProcessing();
    ASSERT_TRUE(waitJob(command));
    EXPECT_EQ(completed.count(), 1);
    // Checks which builder was chosen for scheme 21, since the canned result would look the same
    // whichever one had been asked.
    EXPECT_EQ(frameworkjob::lastBuilder(), &workerFrameWorkBandsAddArms);
    ASSERT_NE(scene->getObjectByName("frameWork"), nullptr);
    ASSERT_NE(scene->getObjectByName("supports"), nullptr);
    EXPECT_TRUE(command->isCompleted());
}

TEST_F(Supports, TheBuiltSupportsCrossNothingAndTheExportJoinsThem)
{
    // The mini Plenk on TADs: each side body's connector support stands in the
    // scene under its own name, across the bars the builder makes; the builder
    // joins those supports into the framework itself.
    ASSERT_NO_FATAL_FAILURE(start(53));
    addBand(0, 2.6);
    EntityConstructor ec;
    for (const char* name : {"supports-l", "supports-r"}) {
        Mesh* m = ec.make_roundedbox(point(1.0f, 1.0f, 3.0f), 0.2f, 2);
        // The tenth character of the name, l or r, decides the side, so renaming these objects
        // means changing the index too.
        meshkernel::trans(m, point(name[9] == 'l' ? 0.8f : -0.8f, 0.0f, 0.0f));
        scene->setObject(m, QLatin1String(name), false, true);
    }
    ASSERT_NO_FATAL_FAILURE(enter());
    command->leave();
    command->applyPostProcessing();
    ASSERT_TRUE(waitJob(command));
    Object3D* supports = scene->getObjectByName("supports");
    ASSERT_NE(supports, nullptr);
    // Had the step merged the two side supports into this object, it would have more faces than
    // the builder delivered.
    EXPECT_EQ(supports->getMesh()->faces.size(), cannedSupports->faces.size()) << "the builder's supports as built";
    EXPECT_EQ(meshkernel::judgeSolid(supports->getMesh()).selfIntersections, 0);

    // The worker is filled by hand and the export function called directly, so its results can be
    // read as soon as it returns.
    WorkerExporter w;
    w.scene = scene;
    w.scheme = 53;
    w.outputPath = QStringLiteral("case.stl");
    w.framework = scene->getObjectByName("frameWork");
    w.supports = supports;
    exporter(&w);
    EXPECT_TRUE(w.problems.isEmpty()) << w.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(w.structure, nullptr);
    // The joined structure is a raw pointer left to the caller. The check above is an EXPECT, so
    // this line is reached even when it fails, and deleting null does nothing.
    delete w.structure;
}
