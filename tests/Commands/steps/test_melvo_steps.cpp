// The Melvo unloading steps and the TAD insertion guide on a real main window:
// the areas painted with the band brush and stored under names that carry area
// and thickness, the secondary area kept off the principal one, the preview of
// the thickened areas on the pool, the bars laid by two picks and edited, the
// internal models built when the bars step is left, and the guide's bands split
// by side of the arch.
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>

#include "FrameworkStepKit.h"
#include "Handler3D.h"
#include "MeshTransforms.h"
#include "OverlayLogFrame.h"
#include "steps/cmdtadsguide/cmdtadsguide.h"
#include "steps/cmdunloadingareas/cmdunloadingareas.h"
#include "steps/cmdunloadingbars/cmdunloadingbars.h"
#include "frameworkbuilders.h"
#include "preferences.h"
#include "documents/projectfile.h"
#include "tools/sccurve.h"

using frameworktest::crown;
using meshkernel::Mesh;
using meshkernel::point;

namespace {

// The Melvo scheme with both arches: the synthetic arch as the upper refined
// model and model, the same arch lowered by 30 mm as the lower ones.
class MelvoSteps : public frameworktest::FrameworkStepTest {
protected:
    static constexpr int kMelvo = 23;
    void SetUp() override
    {
        FrameworkStepTest::SetUp();
        if (HasFatalFailure()) return;
        prefs->set3ButtonsMouse(false);
        prefs->setSelectionRadiusDefault(10);
        prefs->setSelectionRadiusPref2(50);
        prefs->setTessellation(0.5f);
        wizard->setWizardSchemeSilently(kMelvo);
        wizard->setBandExternalOffset(1.0f);
        std::unique_ptr<Mesh> arch(testmesh::syntheticArch(80, 16));
        arch->need_normals(true);
        upperRefined = scene->setObject(new Mesh(*arch), QStringLiteral("upper_refined"));
        upperModel = scene->setObject(new Mesh(*arch), QStringLiteral("upperArch"));
        auto* low = new Mesh(*arch);
        meshkernel::trans(low, point(0, 0, -30));
        lowerModel = scene->setObject(new Mesh(*low), QStringLiteral("lowerArch"));
        lowerRefined = scene->setObject(low, QStringLiteral("lower_refined"));
    }
    void startAreas()
    {
        areas = dynamic_cast<CmdUnloadingAreas*>(wizard->getCommand(10));
        ASSERT_NE(areas, nullptr);
        atStep(10);
        areas->initialize();
        ASSERT_TRUE(areas->isStarted());
    }
    // One stroke of the brush around the crown point at s (lifted for the lower arch).
    void strokeAt(double s, double lift = 0.0)
    {
        for (double phi = 1.2; phi <= 1.95; phi += 0.25) areas->paintAt(crown(s, phi, lift), false);
        areas->onPointContinuoslyEnd();
    }
    bool exists(const QString& name) const { return scene->getObjectByName(name) != nullptr; }
    QStringList namesContaining(const QString& text) const
    {
        QStringList names;
        for (Object3D* o : scene->getAllObject())
            if (o->getName().contains(text)) names << o->getName();
        return names;
    }

    CmdUnloadingAreas* areas = nullptr;
    Object3D* upperRefined = nullptr;
    Object3D* lowerRefined = nullptr;
    Object3D* upperModel = nullptr;
    Object3D* lowerModel = nullptr;
};

}  // namespace

// ---------------------------------------------------------------- unloading areas

TEST_F(MelvoSteps, ThicknessAndAreaNumberNameTheStoredArea)
{
    for (const auto& [value, text] : std::vector<std::pair<double, const char*>>{
             {1.0, "1"}, {0.8, "0.8"}, {1.25, "1.25"}, {0.85, "0.85"}})
        EXPECT_EQ(CmdUnloadingAreas::thicknessText(value), text) << value;
    EXPECT_EQ(CmdUnloadingAreas::areaOfName("band_2_0.85"), 2);
    EXPECT_EQ(CmdUnloadingAreas::areaOfName("band_x_1"), 0);

    ASSERT_NO_FATAL_FAILURE(startAreas());
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 14);
    EXPECT_EQ(areas->getCurrentArea(), 0);
    ui->dsbOffset_UBands->setValue(1.0);
    strokeAt(0.5);
    // Changing the arch closes the upper principal area under its names.
    ui->pbLowerActiveBands->click();
    EXPECT_TRUE(exists("selection_0_1"));
    EXPECT_TRUE(exists("band_0_1"));
    EXPECT_FALSE(scene->getObjectByName("band_0_1")->isSavedInDocument()) << "remade from the selection on opening";
    EXPECT_TRUE(scene->getObjectByName("selection_0_1")->isSavedInDocument());
    ASSERT_EQ(areas->getCurrentArea(), 2);
    ui->dsbOffset_UBands->setValue(0.85);
    strokeAt(0.5, -30.0);
    areas->makeBand();
    EXPECT_TRUE(exists("selection_2_0.85"));
    EXPECT_TRUE(exists("band_2_0.85"));
    EXPECT_EQ(scene->getObjectByName("selection_2_0.85")->getUniformColor(), QColor(Qt::cyan));

    // A new stroke on an area with entities removes them at its first pick.
    areas->paintAt(crown(0.5, 1.5, -30.0), false);
    EXPECT_FALSE(exists("band_2_0.85"));
    EXPECT_FALSE(exists("selection_2_0.85"));
    areas->onPointContinuoslyEnd();

    // Cleaning the step's results takes the previews made from the bands too.
    scene->setObject(new Mesh(*upperModel->getMesh()), QStringLiteral("udisc"));
    scene->setObject(new Mesh(*upperModel->getMesh()), QStringLiteral("ldisc"));
    areas->cleanResults();
    EXPECT_TRUE(namesContaining("band_").isEmpty());
    EXPECT_TRUE(namesContaining("selection_").isEmpty());
    EXPECT_FALSE(exists("udisc"));
    EXPECT_FALSE(exists("ldisc"));
}

TEST_F(MelvoSteps, BrushRadiusShownIsTheRadiusUsed)
{
    ASSERT_NO_FATAL_FAILURE(startAreas());
    upperRefined->getMesh()->need_bsphere(false);
    const float R = upperRefined->getMesh()->bsphere.r;
    EXPECT_EQ(ui->hsLocalSelectionRadius_UBands->value(), 200);
    EXPECT_NEAR(areas->brush().radius(), R * 200.0f / 4000.0f, 1e-4f);
    EXPECT_EQ(ui->hsLocalSelectionRadius_UBands->toolTip(), QStringLiteral("%1mm").arg(double(R / 20.0f), 0, 'f', 2));
    ui->pbPrefRadius2_UBands->click();
    EXPECT_EQ(ui->hsLocalSelectionRadius_UBands->value(), 500);
    EXPECT_NEAR(areas->brush().radius(), R / 8.0f, 1e-4f);
    EXPECT_EQ(ui->pbPrefRadius2_UBands->text(), "50%");
}

TEST_F(MelvoSteps, BrushDeselectsByThePreferredModifierAndRepaintsOnlyOnChange)
{
    struct Case {
        bool threeButtons;
        Qt::KeyboardModifiers modifiers;
        bool deselect;
    };
    for (const Case& c : {Case{false, Qt::ShiftModifier, true}, Case{false, Qt::ControlModifier, false},
                          Case{true, Qt::ShiftModifier, false}, Case{true, Qt::ControlModifier, true},
                          Case{true, Qt::NoModifier, false}}) {
        prefs->set3ButtonsMouse(c.threeButtons);
        EXPECT_EQ(BandBrush::deselecting(prefs, c.modifiers), c.deselect) << c.threeButtons << " " << int(c.modifiers);
    }
    prefs->set3ButtonsMouse(false);

    BandBrush brush;
    ASSERT_TRUE(brush.take(upperRefined, false));
    brush.setRadiusForSlider(300);
    EXPECT_TRUE(brush.strokeStep(crown(0.5), false));
    EXPECT_FALSE(brush.strokeStep(crown(0.5), false)) << "the same seed paints nothing";
    brush.endStroke();
    EXPECT_FALSE(brush.strokeStep(crown(0.5), false)) << "an area already painted changes no bit";
    brush.endStroke();
    EXPECT_TRUE(brush.strokeStep(crown(0.5), true));
    EXPECT_FALSE(brush.anyFaceSelected());
    // A pick with no vertex within reach paints nothing.
    EXPECT_FALSE(brush.strokeStep(point(0, 0, 100), false));
}

// A fast drag reports its points several brush radii apart: the stroke paints
// the crown all along between them, a line rather than two dots; a jump far
// beyond a drag's step starts a new dot.
TEST_F(MelvoSteps, AFastStrokePaintsALineNotDots)
{
    BandBrush brush;
    ASSERT_TRUE(brush.take(upperRefined, false));
    brush.setRadiusForSlider(80);
    const Mesh* m = upperRefined->getMesh();
    auto selectedNear = [m](const point& p) {
        size_t nearest = 0;
        for (size_t v = 0; v < m->vertices.size(); ++v)
            if (meshkernel::dist2(m->vertices[v], p) < meshkernel::dist2(m->vertices[nearest], p)) nearest = v;
        return bool(m->selectionVertices[nearest]);
    };
    const double from = 0.6, to = 0.77;  // about 4 mm along the crown's top
    ASSERT_GT(meshkernel::dist(crown(from), crown(to)), 5.0f * brush.radius());
    brush.strokeStep(crown(from), false);
    brush.strokeStep(crown(to), false);
    for (double s = from; s <= to; s += 0.02) EXPECT_TRUE(selectedNear(crown(s))) << s;
    brush.endStroke();

    brush.clearSelection(false);
    brush.strokeStep(crown(0.5), false);
    brush.strokeStep(crown(2.5), false);  // across the arch: no drag
    EXPECT_FALSE(selectedNear(crown(1.5)));
}

// Where the model's triangles are larger than the brush, a stroke paints from
// its first point: the first point has no vertex inside the sphere, yet the way
// from it to the next point is painted like the rest of the stroke.
TEST_F(MelvoSteps, AStrokePaintsFromItsFirstPointOnTrianglesLargerThanTheBrush)
{
    // A flat grid of 1.25 mm squares.
    auto* grid = new Mesh;
    const int n = 17;
    const float step = 1.25f;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) grid->vertices.emplace_back(float(i) * step, float(j) * step, 0.0f);
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const int a = j * n + i, b = a + 1, c = a + n, d = c + 1;
            grid->faces.emplace_back(a, b, d);
            grid->faces.emplace_back(a, d, c);
        }
    Object3D* coarse = scene->setObject(grid, QStringLiteral("coarse"));
    ASSERT_NE(coarse, nullptr);
    BandBrush brush;
    ASSERT_TRUE(brush.take(coarse, false));
    brush.setRadiusForSlider(int(std::lround(0.45f * 4000.0f / brush.modelRadius())));
    ASSERT_NEAR(brush.radius(), 0.45f, 0.01f);
    const Mesh* m = coarse->getMesh();
    const auto selectedNear = [m](const point& p) {
        size_t nearest = 0;
        for (size_t v = 0; v < m->vertices.size(); ++v)
            if (meshkernel::dist2(m->vertices[v], p) < meshkernel::dist2(m->vertices[nearest], p)) nearest = v;
        return bool(m->selectionVertices[nearest]);
    };
    // From the middle of a square (no vertex within the radius) along a row.
    const point from(5.0f * step + 0.6f, 6.0f * step + 0.6f, 0.0f), to = from + point(6.0f, 0.0f, 0.0f);
    brush.strokeStep(from, false);
    brush.strokeStep(to, false);
    for (float t = 0.0f; t <= 1.0f; t += 0.1f) EXPECT_TRUE(selectedNear(from + (to - from) * t)) << t;
}

TEST_F(MelvoSteps, SecondaryAreaKeepsOffThePrincipalArea)
{
    ASSERT_NO_FATAL_FAILURE(startAreas());
    ui->hsLocalSelectionRadius_UBands->setValue(300);
    strokeAt(0.5);
    ui->pbSecondaryArea->click();
    ASSERT_EQ(areas->getCurrentArea(), 1);
    Object3D* principal = scene->getObjectByName("selection_0_1");
    ASSERT_NE(principal, nullptr);
    // A wider stroke over the principal area and beyond it.
    ui->hsLocalSelectionRadius_UBands->setValue(400);
    for (double s = 0.4; s <= 0.7; s += 0.05) areas->paintAt(crown(s, 1.57), false);
    areas->onPointContinuoslyEnd();
    areas->makeBand();
    Object3D* secondary = scene->getObjectByName("selection_1_1");
    ASSERT_NE(secondary, nullptr);
    ASSERT_FALSE(secondary->getMesh()->faces.empty());
    int shared = 0;
    for (const point& p : secondary->getMesh()->vertices)
        if (principal->getNearestPointID(p, 0.01f) >= 0) ++shared;
    EXPECT_EQ(shared, 0) << "no vertex of the principal area is in the secondary one";
    // The principal band shows while the secondary area is painted.
    EXPECT_TRUE(scene->getObjectByName("band_0_1")->isVisible());
}

TEST_F(MelvoSteps, PreviewThickensOnlyTheArchesWithoutOne)
{
    ASSERT_NO_FATAL_FAILURE(startAreas());
    ui->hsLocalSelectionRadius_UBands->setValue(500);
    strokeAt(0.5);
    ui->pbLowerActiveBands->click();
    ui->hsLocalSelectionRadius_UBands->setValue(500);
    strokeAt(0.5, -30.0);
    areas->makeBand();
    // The lower arch already has its preview: only the upper one is sent.
    scene->setObject(new Mesh(*lowerModel->getMesh()), QStringLiteral("ldisc"));
    std::unique_ptr<WorkerMakeMelvo> record(areas->makePreviewRecord());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->upperModel, upperModel) << "the other arch's model while the lower arch is active";
    ASSERT_EQ(record->upperAreas.size(), 1u);
    EXPECT_EQ(record->upperAreas[0]->getName(), "band_0_1");
    EXPECT_TRUE(record->lowerAreas.empty());
    EXPECT_EQ(record->lowerModel, nullptr);
    EXPECT_DOUBLE_EQ(record->cellSize, 0.5);

    scene->removeObject(scene->getObjectByName("ldisc"));
    QSignalSpy done(areas, &CmdUnloadingAreas::jobFinished);
    ui->pbPreview_UBands->click();
    ASSERT_TRUE(done.count() > 0 || done.wait(120000));
    for (const char* name : {"udisc", "ldisc"}) {
        Object3D* disc = scene->getObjectByName(name);
        ASSERT_NE(disc, nullptr) << name;
        EXPECT_EQ(disc->getUniformColor(), QColor(202, 53, 83));
        EXPECT_FALSE(disc->getMesh()->faces.empty());
    }
    // The panel shows the active arch's preview only.
    EXPECT_TRUE(scene->getObjectByName("ldisc")->isVisible());
    EXPECT_FALSE(scene->getObjectByName("udisc")->isVisible());
    // Nothing to send any more: no job, no busy page.
    std::unique_ptr<WorkerMakeMelvo> none(areas->makePreviewRecord());
    EXPECT_EQ(none, nullptr);
}

// ---------------------------------------------------------------- unloading bars

namespace {

class BarSteps : public MelvoSteps {
protected:
    void startBars()
    {
        bars = dynamic_cast<CmdUnloadingBars*>(wizard->getCommand(11));
        ASSERT_NE(bars, nullptr);
        atStep(11);
        bars->initialize();
        ASSERT_TRUE(bars->isStarted());
    }
    // The upper right bar laid by two picks on the upper model.
    void layRightBar(double s0 = 0.6, double s1 = 0.9)
    {
        ui->pbUBarRight->click();
        ASSERT_EQ(bars->getCurrentBar(), 0);
        bars->onPointPickedOnMesh(crown(s0, 1.57, 2.0), 0, QStringLiteral("upperArch"));
        bars->onPointPickedOnMesh(crown(s1, 1.57, 2.0), 0, QStringLiteral("upperArch"));
        ASSERT_NE(bars->getEditor(), nullptr);
    }
    CmdUnloadingBars* bars = nullptr;
};

}  // namespace

TEST_F(BarSteps, StraightBarTakesControlPointsTwoMillimetresApart)
{
    struct Case {
        float length;
        size_t points;
    };
    for (const Case& c : {Case{4.0f, 3}, Case{6.0f, 4}, Case{0.0f, 3}}) {
        const point p0(1, 2, 3), p1 = p0 + point(c.length, 0, 0);
        const std::vector<point> def = CmdUnloadingBars::straightBarDefinition(p0, p1, true, 0.4f);
        ASSERT_EQ(def.size(), 7 * c.points) << c.length;
        const size_t n = c.points;
        for (size_t i = 0; i + 1 < n; ++i)
            EXPECT_NEAR(meshkernel::dist(def[i], def[i + 1]), c.length / float(n - 1), 1e-5f) << c.length;
        EXPECT_EQ(def[n - 1], p1);
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(def[6 * n + i], point(0.4f, 0, 0));
            EXPECT_NEAR(meshkernel::len(def[2 * n + i]), 3.0f, 1e-5f);
            EXPECT_NEAR(meshkernel::len(def[3 * n + i]), 2.0f, 1e-5f);
            EXPECT_EQ(def[4 * n + i], -def[2 * n + i]);
            EXPECT_EQ(def[5 * n + i], -def[3 * n + i]);
        }
    }
    // Along x on the upper arch: s = (0,-1,0) x (1,0,0) = (0,0,1), u = t x s = (0,-1,0).
    const std::vector<point> up = CmdUnloadingBars::straightBarDefinition(point(0, 0, 0), point(4, 0, 0), true, 0.3f);
    EXPECT_NEAR(meshkernel::dist(up[6], point(0, 0, 3)), 0.0f, 1e-5f);
    EXPECT_NEAR(meshkernel::dist(up[9], point(0, -2, 0)), 0.0f, 1e-5f);
}

TEST_F(BarSteps, TwoPicksOnTheActiveArchLayAnEditableBar)
{
    ASSERT_NO_FATAL_FAILURE(startBars());
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 15);
    ui->pbUBarRight->click();
    ASSERT_EQ(bars->getCurrentBar(), 0);
    EXPECT_FALSE(ui->frBarEditor->isEnabled());
    // Picks on the other arch or on a bar do not count.
    bars->onPointPickedOnMesh(crown(0.6), 0, QStringLiteral("lowerArch"));
    bars->onPointPickedOnMesh(crown(0.6), 0, QStringLiteral("bar_1"));
    EXPECT_EQ(bars->getPickCount(), 0);
    bars->onPointPickedOnMesh(crown(0.6, 1.57, 2.0), 0, QStringLiteral("upperArch"));
    EXPECT_EQ(bars->getPickCount(), 1);
    bars->onPointPickedOnMesh(crown(0.9, 1.57, 2.0), 0, QStringLiteral("upperArch"));
    ASSERT_NE(bars->getEditor(), nullptr);
    EXPECT_TRUE(ui->frBarEditor->isEnabled());
    Object3D* def = scene->getObjectByName("bar_def_0");
    ASSERT_NE(def, nullptr);
    EXPECT_FALSE(def->isVisible());
    EXPECT_EQ(def->getMesh()->vertices.size(), 28u) << "four points: the picks are more than 5 mm apart";
    EXPECT_NE(scene->getCurveByName("bar_0"), nullptr);
    EXPECT_NE(scene->getObjectByName("bar_0"), nullptr);

    // Editing: a segment at the end, then Shift on a point handle removes it.
    ui->pbAddSegmentEnd->click();
    EXPECT_EQ(bars->getEditor()->getPointsCount(), 5);
    const QString handle = bars->getEditor()->getPointHandler(4)->getName();
    bars->onPickHandlerPoint(handle, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(bars->getEditor()->getPointsCount(), 5) << "Shift with another modifier removes nothing";
    bars->onPickHandlerPoint(handle, Qt::ShiftModifier);
    EXPECT_EQ(bars->getEditor()->getPointsCount(), 4);
    ui->dsbFilletRadius->setValue(1.5);
    // Choosing the other bar saves the edited definition.
    ui->pbUBarLeft->click();
    EXPECT_EQ(bars->getEditor(), nullptr);
    EXPECT_EQ(bars->getCurrentBar(), 1);
    const std::vector<point>& stored = scene->getObjectByName("bar_def_0")->getMesh()->vertices;
    ASSERT_EQ(stored.size(), 28u);
    EXPECT_NEAR(stored.back()[0], 1.5f, 1e-5f);
}

// The step says what to do from its start, and the fillet box shows from the
// start the fillet a new bar gets: laying the first bar changes neither.
TEST_F(BarSteps, ATipFromTheStartAndTheFilletShownIsTheFilletLaid)
{
    ASSERT_NO_FATAL_FAILURE(startBars());
    OverlayLogFrame* tips = scene->getOverlayUI();
    EXPECT_TRUE(tips->getMessage().startsWith("Usage tip: Choose Left bar or Right bar")) << tips->getMessage().toStdString();
    const double shown = ui->dsbFilletRadius->value();
    ASSERT_NO_FATAL_FAILURE(layRightBar());
    EXPECT_DOUBLE_EQ(ui->dsbFilletRadius->value(), shown);
    const std::vector<point> laid = bars->getEditor()->getScCurveDefinitionPoints();
    EXPECT_NEAR(laid.back()[0], float(shown), 1e-5f);
    // The box takes no fillet the bar's section cannot.
    ui->dsbFilletRadius->setValue(4.0);
    EXPECT_NEAR(bars->getEditor()->getScCurveDefinitionPoints().back()[0], float(ui->dsbFilletRadius->value()), 1e-5f);
    // Another arch: no bar chosen, the tip again.
    ui->pbLowerActiveBars->click();
    EXPECT_TRUE(tips->getMessage().startsWith("Usage tip: Choose Left bar or Right bar"));
}

TEST_F(BarSteps, OlderDefinitionsGetFilletsAndEditingAsksBeforeDroppingTheInternals)
{
    ASSERT_NO_FATAL_FAILURE(startBars());
    // An 18-entry definition (no fillet list) opens with fillets 0.3.
    std::vector<point> def = CmdUnloadingBars::straightBarDefinition(crown(0.6, 1.57, 2.0), crown(0.7, 1.57, 2.0),
                                                                     true, 0.7f);
    ASSERT_EQ(def.size(), 21u);
    def.resize(18);
    auto* m = new Mesh;
    m->vertices = def;
    scene->setObject(m, QStringLiteral("bar_def_0"), false, true);
    ui->dsbFilletRadius->setValue(2.5);
    scene->setCurve({crown(0.6), crown(0.7)}, QColor(Qt::cyan), QStringLiteral("bar_0"), false);
    ui->pbUBarRight->click();
    ASSERT_NE(bars->getEditor(), nullptr);
    // The box cannot go below its 1 mm minimum; the definition keeps 0.3.
    EXPECT_DOUBLE_EQ(ui->dsbFilletRadius->value(), 1.0);
    const std::vector<point> opened = bars->getEditor()->getScCurveDefinitionPoints();
    ASSERT_EQ(opened.size(), 21u);
    for (size_t i = 18; i < 21; ++i) EXPECT_NEAR(opened[i][0], 0.3f, 1e-5f);
    ui->pbUBarLeft->click();

    // With internal models, refusing "Edit the bar?" keeps them and opens nothing.
    scene->setObject(new Mesh(*upperModel->getMesh()), QStringLiteral("upper_internal"), false, true);
    EXPECT_TRUE(bars->isCompleted());
    answer = QMessageBox::Cancel;
    ui->pbUBarRight->click();
    EXPECT_EQ(bars->getEditor(), nullptr);
    EXPECT_TRUE(exists("upper_internal"));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Edit the bar?");
    // Accepting drops them.
    answer = QMessageBox::Ok;
    ui->pbUBarLeft->click();
    ui->pbUBarRight->click();
    EXPECT_NE(bars->getEditor(), nullptr);
    EXPECT_FALSE(exists("upper_internal"));
    EXPECT_FALSE(bars->isCompleted());
}

TEST_F(BarSteps, LeavingBuildsTheInternalModelsOrStaysAndSaysWhy)
{
    // Bands of the previous step on both arches.
    Mesh* area = frameworktest::patch(upperRefined->getMesh(), crown(0.5), 3.0f);
    scene->setObject(area, QStringLiteral("band_0_1"), false, true);
    ASSERT_NO_FATAL_FAILURE(startBars());
    ASSERT_NO_FATAL_FAILURE(layRightBar());
    ui->pbUBarLeft->click();  // the bar's definition stored, the editor closed

    std::unique_ptr<WorkerMakeMelvo> record(bars->makeInternalsRecord());
    EXPECT_EQ(record->upperModel, upperModel);
    EXPECT_EQ(record->lowerModel, lowerModel);
    ASSERT_EQ(record->upperAreas.size(), 1u);
    ASSERT_EQ(record->upperBars.size(), 1u);
    EXPECT_EQ(record->upperBars[0]->getName(), "bar_0");
    EXPECT_TRUE(record->lowerBars.empty());

    bars->leave();
    QSignalSpy done(bars, &CmdUnloadingBars::jobFinished);
    QSignalSpy moved(bars, &Command::completedPostProcessing);
    ASSERT_TRUE(bars->applyPostProcessing());
    ASSERT_TRUE(done.count() > 0 || done.wait(180000));
    EXPECT_EQ(moved.count(), 1);
    for (const char* name : {"upper_internal", "lower_internal"}) {
        Object3D* internal = scene->getObjectByName(name);
        ASSERT_NE(internal, nullptr) << name;
        EXPECT_FALSE(internal->getMesh()->faces.empty());
    }
    EXPECT_TRUE(bars->isCompleted());

    // Without arch models nothing can be built: the step stays and says so.
    bars->cleanResults();
    scene->removeObject(upperModel);
    scene->removeObject(lowerModel);
    bars->leave();
    boxes.clear();
    QSignalSpy again(bars, &CmdUnloadingBars::jobFinished);
    QSignalSpy movedAgain(bars, &Command::completedPostProcessing);
    bars->applyPostProcessing();
    ASSERT_TRUE(again.count() > 0 || again.wait(60000));
    EXPECT_EQ(movedAgain.count(), 0);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Prepare internal models");
    EXPECT_TRUE(bars->isStarted()) << "the page is back";
}

TEST_F(BarSteps, RemovingABarTakesItsDefinitionAndTheInternals)
{
    ASSERT_NO_FATAL_FAILURE(startBars());
    ASSERT_NO_FATAL_FAILURE(layRightBar());
    scene->setObject(new Mesh(*upperModel->getMesh()), QStringLiteral("lower_internal"), false, true);
    answer = QMessageBox::Cancel;
    ui->pbDeleteCurrentBar->click();
    EXPECT_TRUE(exists("bar_def_0"));
    answer = QMessageBox::Ok;
    ui->pbDeleteCurrentBar->click();
    EXPECT_FALSE(exists("bar_def_0"));
    EXPECT_FALSE(exists("bar_0"));
    EXPECT_EQ(scene->getCurveByName("bar_0"), nullptr);
    EXPECT_FALSE(exists("lower_internal"));
    EXPECT_EQ(bars->getEditor(), nullptr);
    EXPECT_FALSE(ui->frBarEditor->isEnabled());
}

// ---------------------------------------------------------------- TAD insertion guide

namespace {

class GuideStep : public frameworktest::FrameworkStepTest {
protected:
    void start()
    {
        prefs->setSelectionRadiusDefault(10);
        prefs->set3ButtonsMouse(false);
        setUpScheme(21);
        guide = new CmdTADSGuide(nullptr, nullptr, false, ENTITY_ANY, 0, window.get());
        wizard->installStepCommand(23, guide);
        guide->initialize();
        ASSERT_TRUE(guide->isStarted());
        ui->hsTGLocalSelectionRadius->setValue(400);
    }
    void strokeAt(double s)
    {
        for (double phi = 1.2; phi <= 1.95; phi += 0.25) guide->paintAt(crown(s, phi), false);
        guide->onPointContinuoslyEnd();
    }
    bool exists(const char* name) const { return scene->getObjectByName(QString::fromLatin1(name)) != nullptr; }
    CmdTADSGuide* guide = nullptr;
};

}  // namespace

TEST_F(GuideStep, RadiusFollowsTheDefaultPreference)
{
    prefs->setSelectionRadiusDefault(20);
    setUpScheme(21);
    guide = new CmdTADSGuide(nullptr, nullptr, false, ENTITY_ANY, 0, window.get());
    wizard->installStepCommand(23, guide);
    guide->initialize();
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 25);
    refined->getMesh()->need_bsphere(false);
    const float R = refined->getMesh()->bsphere.r;
    EXPECT_EQ(ui->hsTGLocalSelectionRadius->value(), 200);
    EXPECT_NEAR(guide->brush().radius(), 20.0f * R / 400.0f, 1e-4f);
    EXPECT_EQ(ui->hsTGLocalSelectionRadius->toolTip(), QStringLiteral("20% - %1mm").arg(double(R / 20.0f), 0, 'f', 2));
    EXPECT_FALSE(ui->frTGBandsEditor->isEnabled());
}

TEST_F(GuideStep, PaintedPatchesAreSplitBySideOfTheArch)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // The synthetic arch runs from x = 25 (s = 0) to x = -25 (s = pi).
    ui->pbSelectBandsGuide->click();
    EXPECT_TRUE(ui->frTGBandsEditor->isEnabled());
    EXPECT_FALSE(ui->gbGuideTools->isEnabled());
    strokeAt(0.5);
    strokeAt(M_PI - 0.5);
    ui->pbSelectBandsGuide->click();
    for (const char* name : {"selection_guide_0", "selection_guide_1", "band_guide_0", "band_guide_1"})
        EXPECT_TRUE(exists(name)) << name;
    EXPECT_LE(scene->getObjectByName("selection_guide_0")->getMesh()->barycenter()[0], 0.0f);
    EXPECT_GT(scene->getObjectByName("selection_guide_1")->getMesh()->barycenter()[0], 0.0f);
    EXPECT_FALSE(scene->getObjectByName("band_guide_0")->isSavedInDocument());

    // Painting again continues from the stored selection; only the x > 0 patch left.
    ui->pbSelectBandsGuide->click();
    EXPECT_FALSE(exists("selection_guide_0")) << "checking again removes the entities";
    answer = QMessageBox::Ok;
    ui->pbCleanBandsGuide->click();
    EXPECT_FALSE(guide->brush().anyFaceSelected());
    strokeAt(0.5);
    ui->pbSelectBandsGuide->click();
    EXPECT_FALSE(exists("selection_guide_0"));
    EXPECT_TRUE(exists("selection_guide_1"));
    EXPECT_TRUE(exists("band_guide_0")) << "bands are numbered in the order they are made";
    EXPECT_FALSE(exists("band_guide_1"));
}

TEST_F(GuideStep, LeavingWhilePaintingKeepsTheGuideAndThePreviewUsesIt)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ui->pbSelectBandsGuide->click();
    strokeAt(0.5);
    guide->leave();
    EXPECT_TRUE(exists("selection_guide_1"));
    EXPECT_TRUE(exists("band_guide_0"));
    EXPECT_FALSE(guide->isStarted());

    guide->initialize();
    EXPECT_TRUE(guide->brush().anyFaceSelected()) << "the stored selection is replayed";
    std::vector<QString> sent;
    frameworkjob::setBuilderOverride([&](WorkerMakeFramework* w) {
        for (Object3D* o : w->bandSelections) sent.push_back(o->getName());
        EXPECT_FLOAT_EQ(w->bandExternalOffset, 2.0f);
        EXPECT_EQ(w->workingArch, undercut->getMesh());
        w->frameWork = new Mesh(*cannedFramework);
        return w;
    });
    QSignalSpy done(guide, &CmdTADSGuide::jobFinished);
    ui->pbPreviewGuide->click();
    ASSERT_TRUE(done.count() > 0 || done.wait(30000));
    EXPECT_EQ(frameworkjob::lastBuilder(), &workerTADSGuide);
    EXPECT_EQ(sent, std::vector<QString>{QStringLiteral("selection_guide_1")});
    Object3D* preview = scene->getObjectByName("guide_preview");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->getUniformColor(), QColor(0, 53, 83));
    EXPECT_FLOAT_EQ(preview->getOpacity(), 0.6f);
    EXPECT_FALSE(preview->isSavedInDocument());
}

TEST_F(GuideStep, ReopenedProjectNamesTheBandsAsTheStepDid)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const auto guideNames = [](const QStringList& all) {
        QStringList names = all.filter(QStringLiteral("_guide_"));
        names.sort();
        return names;
    };
    const QString path = dir.filePath("guide.vsp");
    // Both sides, then the right-hand side (x > 0) alone.
    for (const std::vector<double>& strokes : {std::vector<double>{0.5, M_PI - 0.5}, std::vector<double>{0.5}}) {
        SCOPED_TRACE(strokes.size());
        answer = QMessageBox::Ok;
        ui->pbSelectBandsGuide->click();
        ui->pbCleanBandsGuide->click();
        for (double s : strokes) strokeAt(s);
        ui->pbSelectBandsGuide->click();
        QStringList made;
        for (Object3D* o : scene->getAllObject()) made << o->getName();
        made = guideNames(made);
        ASSERT_EQ(made.size(), 2 * int(strokes.size()));

        window->updateDocumentState(QString(), false);
        fileAnswer = path;
        fileAction(QStringLiteral("Save project..."))->trigger();
        ASSERT_TRUE(waitSaved());
        std::unique_ptr<WorkerDataIM, void (*)(WorkerDataIM*)> read(workervsp(path, QString()), [](WorkerDataIM* d) {
            if (d) d->discardContents();
            delete d;
        });
        ASSERT_TRUE(read && !read->failed()) << (read ? read->error.toStdString() : std::string());
        QStringList reopened;
        for (const ShellData& shell : read->shells) reopened << shell.name;
        EXPECT_EQ(guideNames(reopened), made);
    }
}
