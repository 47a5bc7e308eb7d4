// The framework steps of an expander scheme as a user walks them in a shown
// main window, with the real builders: the scan opened at start and the
// two-arm expander workflow chosen; the expander placed by the program on the
// oriented arch, dragged by its handle and applied by moving on; the bands
// painted with the brush and previewed; each arm drawn from the expander's
// handle to a band by two picks (its button, a point on the band); the second
// support bar picked between the bands; moving on builds "frameWork" and
// "supports", and the review step exports the framework. The solids on disk are closed and
// edge-manifold (CGAL); the project, saved and opened again in a new window,
// keeps every definition.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <cmath>
#include <memory>
#include <vector>

#include <easylogging++.h>
#include <gtest/gtest.h>

#include "../../Commands/DesignSceneKit.h"
#include "../../Commands/FrameworkStepKit.h"
#include "Handler3D.h"
#include "Marker3D.h"
#include "MessageOnScene.h"
#include "OverlayLogFrame.h"
#include "Mesh.h"
#include "Object3D.h"
#include "SessionSolidKit.h"
#include "SessionTestKit.h"
#include "SolidCheck.h"
#include "SyntheticArch.h"
#include "TreeViewFrame.h"
#include "armnames.h"
#include "steps/cmdarms/cmdarms.h"
#include "steps/cmdmakeorthoframe/cmdmakeorthoframe.h"
#include "steps/cmdmanualselection/cmdmanualselection.h"
#include "steps/cmdrpepositioner/cmdrpepositioner.h"
#include "steps/cmdsupports/cmdsupports.h"
#include "steps/cmdwizardchoice/cmdwizardchoice.h"
#include "os_application.h"
#include "wizard.h"

namespace {

using meshkernel::Mesh;
using meshkernel::point;

constexpr int kTwoArmScheme = 19;  // an expander with two arms to the bands
constexpr int kExpanderStep = 2;
constexpr int kBandsStep = 3;
constexpr int kArmsStep = 5;
constexpr int kSupportsStep = 6;
constexpr int kReviewStep = 4;

// A point of the crown of the scan (the synthetic arch turned as an upper
// scan: crown toward -y, incisors toward +z).
point onCrown(double s, double phi) { return designscene::turned(frameworktest::crown(s, phi)); }

class ExpanderFrameworkSession : public sessiontest::SessionTest {
protected:
    // The program starts with the scan and the workflow of the two-arm
    // expander is chosen; what the orientation and refinement leave is made by
    // name (the scan already in the system's frame, its refined copy, no
    // undercuts to remove, the reference point of the appliance in the
    // palate); the expander step places the expander on its own.
    void startAtExpander()
    {
        arch.reset(testmesh::syntheticArch(80, 16));
        ASSERT_NO_FATAL_FAILURE(
            openScanAndChoose(QStringLiteral("case.stl"), designscene::turnedCopy(arch.get()), kTwoArmScheme, wizard));
        ASSERT_EQ(wizard->getSteps().mid(1, 5),
                  (QList<int>{1, kExpanderStep, kBandsStep, kArmsStep, kSupportsStep}));

        wizard->processPrefs().DisabledUndercuts = true;
        Mesh* refined = designscene::turnedCopy(arch.get());
        refined->need_normals(true);
        scene->setObject(refined, QStringLiteral("upper_refined"), false, true);
        const point ref(0.0f, -4.0f, 9.0f);
        ASSERT_NE(scene->setMarker(&ref[0], 0.5f, QColor(Qt::yellow), QStringLiteral("expRefPts")), nullptr);

        wizard->navigateTo(stepOf(kExpanderStep));
        ASSERT_TRUE(onStep(stepOf(kExpanderStep)));
        expander = dynamic_cast<CmdRPEPositioner*>(wizard->getCommand(kExpanderStep));
        ASSERT_NE(expander, nullptr);
        ASSERT_NE(expander->getWorkingExpander(), nullptr);
    }
    // On from the expander step: the expander applied, both bands painted (one
    // stroke on each side of the arch with a wider brush), the arms step
    // entered, which makes the bands.
    void walkToArms()
    {
        ASSERT_NO_FATAL_FAILURE(startAtExpander());
        ASSERT_NO_FATAL_FAILURE(click(ui->tbNext));
        ASSERT_TRUE(onStep(stepOf(kBandsStep)));
        ui->hsLocalSelectionRadius->setValue(400);
        stroke(0.45);
        stroke(M_PI - 0.45);
        ASSERT_NO_FATAL_FAILURE(click(ui->tbNext));
        ASSERT_TRUE(onStep(stepOf(kArmsStep)));
        arms = dynamic_cast<CmdArms*>(wizard->getCommand(kArmsStep));
        ASSERT_NE(arms, nullptr);
        ASSERT_TRUE(arms->isStarted());
        for (const char* name : {"band_0", "band_1"}) ASSERT_NE(scene->getObjectByName(QLatin1String(name)), nullptr);
    }
    // A posterior arm (2 or 3) drawn by its button and a point on its band
    // (the centre of one of the band's faces).
    void drawArm(int arm, size_t face)
    {
        ASSERT_NO_FATAL_FAILURE(click(arm == 2 ? ui->pbArm2 : ui->pbArm3));
        pickOnBand(arm - 2, face);
        ASSERT_NE(scene->getCurveByName(armnames::armCurveName(arm)), nullptr);
    }
    void pickOnBand(int band, size_t face)
    {
        const QString name = QStringLiteral("band_%1").arg(band);
        emit scene->pointPickedOnObject(faceCentre(name, face), int(face), name);
    }
    int stepOf(int command) const { return int(wizard->getSteps().indexOf(command)); }

    // A stroke of the brush with the mouse as the user makes it: a double click
    // on the crown at arch parameter s held and dragged along the arch.
    // The stroke runs along the crown's outer side, seen from that side of the
    // arch (the view turned by its button: the arch's parameter s below pi / 2
    // is the patient's left).
    void mouseStroke(double s)
    {
        sideView(s);
        const double phi = 0.5;
        const QPoint at = pixelOf(onCrown(s, phi));
        QTest::mousePress(view(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(view(), Qt::LeftButton, Qt::NoModifier, at);
        for (double ds = 0.02; ds <= 0.1; ds += 0.02) QTest::mouseMove(view(), pixelOf(onCrown(s + ds, phi)));
        QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, pixelOf(onCrown(s + 0.1, phi)));
    }
    void sideView(double s)
    {
        OverlayLogFrame* overlay = scene->getOverlayUI();
        (s < M_PI / 2 ? overlay->getLeftViewButton() : overlay->getRightViewButton())->click();
        QCoreApplication::processEvents();
    }
    // A double click on the crown's outer side, through the window system
    // (which makes the double click of two clicks).
    void windowDab(double s)
    {
        sideView(s);
        QWindow* w = window->windowHandle();
        QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, view()->mapTo(window.get(), pixelOf(onCrown(s, 0.5))));
    }
    // One brush stroke over the crown around arch parameter s, as the view
    // reports a drag with the brush: picked points, then the stroke's end.
    void stroke(double s)
    {
        for (double ds = -0.08; ds <= 0.08; ds += 0.02)
            for (double phi = 0.6; phi <= 2.6; phi += 0.25) emit scene->pointPicked(onCrown(s + ds, phi));
        emit scene->pickContinuoslyEnd();
    }
    point faceCentre(const QString& name, size_t f) const
    {
        const Mesh* m = scene->getObjectByName(name)->getMesh();
        const auto& F = m->faces[f % m->faces.size()];
        return (m->vertices[size_t(F[0])] + m->vertices[size_t(F[1])] + m->vertices[size_t(F[2])]) / 3.0f;
    }
    // The centre of a face of a band and that face: one half way through its
    // list, or with `back` the one furthest back (behind the expander).
    std::pair<point, int> bandPoint(const QString& band, bool back = false) const
    {
        const Mesh* m = scene->getObjectByName(band)->getMesh();
        size_t f = m->faces.size() / 2;
        if (back)
            for (size_t g = 0; g < m->faces.size(); ++g)
                if (faceCentre(band, g)[2] < faceCentre(band, f)[2]) f = g;
        return {faceCentre(band, f), int(f)};
    }
    // A point of the palate's middle, behind the expander: no model is there
    // to pick (the arch is a ring of crowns).
    static point palate() { return designscene::turned(point(0.0f, 8.0f, 6.0f)); }
    // The text on the view's message box while it shows one.
    QString message() const
    {
        MessageOnScene* box = scene->getMessageItem();
        return box->isVisible() ? box->getMessage() : QString();
    }

    std::unique_ptr<Mesh> arch;
    Wizard* wizard = nullptr;
    CmdRPEPositioner* expander = nullptr;
    CmdArms* arms = nullptr;
};

// The labels of the rows the scene tree panel shows, sorted.
QStringList shownRows(CustomOpenGLScene* scene)
{
    TreeViewFrame* tree = scene->getTreeViewUI();
    QStringList rows;
    for (QLabel* label : tree->findChildren<QLabel*>())
        if (label->isVisibleTo(tree)) rows << label->text();
    rows.sort();
    return rows;
}

// The colour of every point of a curve (its uniform colour first), by name.
QStringList curveColours(const Curve3D* curve)
{
    QStringList colours;
    if (!curve) return colours;
    colours << curve->getUniformColor().name();
    for (int i = 0; curve->hasColors() && i < curve->getPointsCount(); ++i) {
        const auto c = curve->getPointColorById(i);
        colours << QColor::fromRgbF(c[0], c[1], c[2]).name();
    }
    return colours;
}

}  // namespace

TEST_F(ExpanderFrameworkSession, ExpanderBandsArmBuiltExportedSavedAndReopened)
{
    ASSERT_NO_FATAL_FAILURE(startAtExpander());
    Object3D* working = expander->getWorkingExpander();
    const QString model = expander->getModelNames().value(ui->cbExpanderSelector->currentIndex());
    ASSERT_FALSE(model.isEmpty());
    const point placed = working->getMesh()->getXrefO();

    // A drag of its transversal handle, 2 mm along the handle's axis, seen from
    // below.
    click(window->getOverlayUI()->getBottomViewButton());
    Handler3D* handle = expander->getHandles()[0];
    ASSERT_NE(handle, nullptr);
    const point from = handle->getHandlerPoint();
    ASSERT_NO_FATAL_FAILURE(drag(from, from + 2.0f * working->getMesh()->getXrefX()));
    const point moved = working->getMesh()->getXrefO();
    EXPECT_GT(meshkernel::dist(moved, placed), 1.0f);

    // Moving on applies it and enters the bands.
    click(ui->tbNext);
    ASSERT_TRUE(onStep(stepOf(kBandsStep)));
    Object3D* body = scene->getObjectByName(model);
    ASSERT_NE(body, nullptr);
    EXPECT_LT(meshkernel::dist(body->getMesh()->getXrefO(), moved), 1e-3f);
    ASSERT_NE(scene->getObjectByName(QStringLiteral("handlers")), nullptr);
    EXPECT_TRUE(expander->isCompleted());

    // Bands: a wider brush, one stroke on each side of the arch, the preview.
    auto* bands = dynamic_cast<CmdManualSelection*>(wizard->getCommand(kBandsStep));
    ASSERT_NE(bands, nullptr);
    ASSERT_TRUE(bands->isStarted());
    ui->hsLocalSelectionRadius->setValue(400);
    stroke(0.45);
    stroke(M_PI - 0.45);
    click(ui->pbPreview_Bands);
    ASSERT_TRUE(waitJob(bands));
    for (const char* name : {"selection_0", "selection_1", "band_0", "band_1"})
        ASSERT_NE(scene->getObjectByName(QLatin1String(name)), nullptr) << name;

    // Arms: each arm from its handle on the expander to a band by two picks,
    // its button and a point on the band.
    click(ui->tbNext);
    ASSERT_TRUE(onStep(stepOf(kArmsStep)));
    arms = dynamic_cast<CmdArms*>(wizard->getCommand(kArmsStep));
    ASSERT_NE(arms, nullptr);
    ASSERT_TRUE(arms->isStarted());
    const std::pair<int, QPushButton*> armPicks[2] = {{2, ui->pbArm2}, {3, ui->pbArm3}};
    for (const auto& [arm, armButton] : armPicks) {
        SCOPED_TRACE(arm);
        click(armButton);
        const QString bandName = QStringLiteral("band_%1").arg(arm - 2);
        const auto [at, face] = bandPoint(bandName);
        emit scene->pointPickedOnObject(at, face, bandName);
        ASSERT_NE(scene->getCurveByName(armnames::armCurveName(arm)), nullptr);
        EXPECT_EQ(armButton->text(), "Redefine");
    }
    EXPECT_TRUE(arms->isCompleted());

    // Supports: the anterior bar comes from the expander by itself, the
    // second bar between the bands by two picks; then the review: moving on
    // builds the framework.
    ASSERT_NO_FATAL_FAILURE(click(ui->tbNext));
    ASSERT_TRUE(onStep(stepOf(kSupportsStep)));
    EXPECT_NE(scene->getCurveByName(QStringLiteral("bar_0")), nullptr);
    ASSERT_NO_FATAL_FAILURE(click(ui->pbSupport1));
    for (int k : {1, 0}) {
        const QString bandName = QStringLiteral("band_%1").arg(k);
        const auto [at, face] = bandPoint(bandName, true);
        emit scene->pointPickedOnObject(at, face, bandName);
    }
    ASSERT_NE(scene->getCurveByName(QStringLiteral("bar_1")), nullptr)
        << (boxes.empty() ? std::string() : boxes.back().informative.toStdString());
    const std::vector<point> barPoints = verticesOf(QStringLiteral("bar_def_1"));
    ASSERT_FALSE(barPoints.empty());
    auto* frame = qobject_cast<CmdMakeOrthoFrame*>(wizard->getCommand(kReviewStep));
    ASSERT_NE(frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(click(ui->tbNext));
    ASSERT_TRUE(scenetest::waitFor(
        [&] {
            return wizard->getCurrentStep() == stepOf(kReviewStep) &&
                   !frame->isBuilding() && scene->getObjectByName(QStringLiteral("frameWork"));
        },
        180000));
    ASSERT_TRUE(frame->isCompleted()) << frame->lastProblems().join('\n').toStdString();
    for (const auto& box : boxes)
        EXPECT_NE(box.text, "Some parts of the framework were left out") << box.informative.toStdString();
    Object3D* built = scene->getObjectByName(QStringLiteral("frameWork"));
    Object3D* supports = scene->getObjectByName(QStringLiteral("supports"));
    ASSERT_NE(supports, nullptr);

    // The review step exports the framework; the solids on disk are printable.
    // The view says which files were written, the operations log lists them.
    const QString log = configureOperationsLog(dir.filePath(QStringLiteral("log")));
    const QString framePath = dir.filePath(QStringLiteral("frame.stl"));
    fileAnswer = framePath;
    click(ui->pbExportFrameWork);
    // The busy page says what is written: the framework alone here.
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), int(Ui_MainFrame::PageWaiterIndex));
    EXPECT_EQ(ui->labelWaitMessage->text(), "Export framework");
    ASSERT_TRUE(scenetest::waitFor([frame] { return !frame->isExporting(); }, 120000));
    el::Loggers::flushAll();
    silenceOperationsLog();
    EXPECT_TRUE(frame->lastProblems().isEmpty()) << frame->lastProblems().join('\n').toStdString();
    EXPECT_EQ(frame->lastExported(), QStringList{framePath});
    EXPECT_EQ(message(), "Exported files:\nframe.stl");
    EXPECT_TRUE(QString::fromUtf8(bytesOf(log)).contains(QStringLiteral("Exported file ") + framePath));
    EXPECT_TRUE(sessiontest::closedManifoldFile(dir.filePath(QStringLiteral("frame.stl"))));
    const QString supportsPath = dir.filePath(QStringLiteral("supports.stl"));
    ASSERT_TRUE(writeMeshFile(supportsPath, supports->getMesh()));
    EXPECT_TRUE(sessiontest::closedManifoldFile(supportsPath)) << "supports";
    EXPECT_TRUE(solidcheck::isClosedManifold(built->getMesh())) << "frameWork";

    // Saved and opened again in a new window: the definitions as they were.
    const std::vector<point> sel0 = verticesOf(QStringLiteral("selection_0"));
    const std::vector<point> sel1 = verticesOf(QStringLiteral("selection_1"));
    const QString armDef = armnames::armDefinitionName(2, kTwoArmScheme);
    const std::vector<point> armPoints = verticesOf(armDef);
    ASSERT_GE(armPoints.size(), 2u) << armDef.toStdString();
    // The arm runs from the expander's handle to the band.
    Object3D* handles = scene->getObjectByName(QStringLiteral("handlers"));
    EXPECT_LT(handles->getPointDistanceFromObject(armPoints.front(), 0.0f, false), 3.0f);
    Object3D* firstBand = scene->getObjectByName(QStringLiteral("band_0"));
    EXPECT_LT(firstBand->getPointDistanceFromObject(armPoints.back(), 0.0f, false), 3.0f);
    const std::vector<point> bodyPoints = body->getMesh()->vertices;
    const size_t frameFaces = built->getMesh()->faces.size();
    const QStringList reviewRows = shownRows(scene);
    const int review = stepOf(kReviewStep);
    const QString path = dir.filePath(QStringLiteral("expander_framework.vsp"));
    fileAnswer = path;
    fileAction(QStringLiteral("Save project..."))->trigger();
    ASSERT_TRUE(waitSaved());
    window.reset();

    MainWindow reopened(prefs);
    CustomOpenGLScene* back = reopened.getScene();
    ASSERT_TRUE(openInWindow(reopened, [&] { return back->getObjectByName(QStringLiteral("frameWork")); }, 60000));
    EXPECT_EQ(reopened.getWizard()->getWizardScheme(), kTwoArmScheme);
    auto stored = [back](const QString& name) {
        Object3D* o = back->getObjectByName(name);
        return o && o->getMesh() ? o->getMesh()->vertices : std::vector<point>();
    };
    EXPECT_EQ(stored(QStringLiteral("selection_0")), sel0);
    EXPECT_EQ(stored(QStringLiteral("selection_1")), sel1);
    EXPECT_EQ(stored(armDef), armPoints);
    EXPECT_EQ(stored(QStringLiteral("bar_def_1")), barPoints);
    EXPECT_NE(back->getCurveByName(armnames::armCurveName(2)), nullptr);
    EXPECT_NE(back->getCurveByName(armnames::armCurveName(3)), nullptr);
    Object3D* bodyBack = back->getObjectByName(model);
    ASSERT_NE(bodyBack, nullptr);
    EXPECT_LT(sessiontest::largestDistance(bodyBack->getMesh()->vertices, bodyPoints), 1e-4f);
    EXPECT_NE(back->getObjectByName(QStringLiteral("handlers")), nullptr);
    EXPECT_NE(back->getObjectByName(QStringLiteral("connectors")), nullptr);
    EXPECT_NE(back->getObjectByName(QStringLiteral("supports")), nullptr);
    EXPECT_EQ(back->getObjectByName(QStringLiteral("frameWork"))->getMesh()->faces.size(), frameFaces);
    // The review step shows the rows of the tree panel it showed before.
    reopened.getWizard()->navigateTo(review);
    ASSERT_TRUE(scenetest::waitFor([&] { return reopened.getWizard()->getCurrentStep() == review; }));
    EXPECT_EQ(shownRows(back), reviewRows);
}

// Drawn arms come back as drawn: an arm whose middle runs too close to the
// arch (here the distance kept from it is raised first) is red there and blue
// elsewhere, also in the project opened again.
TEST_F(ExpanderFrameworkSession, ArmsComeBackAsDrawn)
{
    ASSERT_NO_FATAL_FAILURE(walkToArms());
    ASSERT_NO_FATAL_FAILURE(drawArm(2, 40));
    ASSERT_NO_FATAL_FAILURE(drawArm(3, 40));
    // Arm 2 edited again with a larger distance to keep from the arch.
    wizard->processPrefs().DisabledSecurityChecks = true;
    wizard->setArmDistanceFromRef(4.0f);
    ASSERT_EQ(ui->pbArm2->text(), "Edit");
    ASSERT_NO_FATAL_FAILURE(click(ui->pbArm2));
    ASSERT_NO_FATAL_FAILURE(click(ui->pbPreview_Arms));  // closes the editor
    ASSERT_TRUE(waitJob(arms));
    QStringList drawn[2];
    for (int arm : {2, 3}) drawn[arm - 2] = curveColours(scene->getCurveByName(armnames::armCurveName(arm)));
    const QString red = QColor(Qt::red).name();
    const qsizetype redPoints = drawn[0].count(red) - 1;
    ASSERT_EQ(drawn[0].front(), red);
    ASSERT_GT(redPoints, 0);
    ASSERT_LT(redPoints + 1, drawn[0].size());
    const QString path = dir.filePath(QStringLiteral("arms.vsp"));
    fileAnswer = path;
    fileAction(QStringLiteral("Save project..."))->trigger();
    ASSERT_TRUE(waitSaved());
    window.reset();

    MainWindow reopened(prefs);
    CustomOpenGLScene* back = reopened.getScene();
    ASSERT_TRUE(openInWindow(reopened, [&] { return back->getCurveByName(armnames::armCurveName(3)); }, 60000));
    for (int arm : {2, 3})
        EXPECT_EQ(curveColours(back->getCurveByName(armnames::armCurveName(arm))), drawn[arm - 2]) << arm;
}

// "Redefine" on a drawn main arm takes the arm away and asks for its end on
// the band again; the next pick draws it anew.
TEST_F(ExpanderFrameworkSession, RedefiningAMainArmPicksItsEndAgain)
{
    ASSERT_NO_FATAL_FAILURE(walkToArms());
    ASSERT_NO_FATAL_FAILURE(drawArm(2, 10));
    const QString definition = armnames::armDefinitionName(2, kTwoArmScheme);
    const point firstEnd = verticesOf(definition).back();
    ASSERT_EQ(ui->pbArm2->text(), "Redefine");

    boxes.clear();
    click(ui->pbArm2);
    ASSERT_EQ(boxTexts(), QStringList{"Redefine this arm?"});
    EXPECT_EQ(scene->getCurveByName(armnames::armCurveName(2)), nullptr);
    EXPECT_EQ(scene->getObjectByName(definition), nullptr);
    EXPECT_EQ(message(), "Pick the arm's end point on the palatal side\nof the posterior part of the patient's right band");
    EXPECT_FALSE(ui->wizardframe->isEnabled());
    EXPECT_EQ(ui->pbArm2->text(), "Define");

    const size_t otherFace = scene->getObjectByName(QStringLiteral("band_0"))->getMesh()->faces.size() - 10;
    pickOnBand(0, otherFace);
    ASSERT_NE(scene->getCurveByName(armnames::armCurveName(2)), nullptr);
    const std::vector<point> redrawn = verticesOf(definition);
    ASSERT_FALSE(redrawn.empty());
    EXPECT_GT(meshkernel::dist(redrawn.back(), firstEnd), 1.0f);
    EXPECT_TRUE(ui->wizardframe->isEnabled());
}

// Picks that miss what the step waits for are answered, never passed over:
// a double click on the palate while an arm or a support bar waits for its
// end, and an additional arm ended where it starts.
TEST_F(ExpanderFrameworkSession, WrongPicksAreAnswered)
{
    ASSERT_NO_FATAL_FAILURE(walkToArms());

    // A main arm: the palate is no band.
    ASSERT_NO_FATAL_FAILURE(click(ui->pbArm2));
    scene->hideMessage();
    ASSERT_NO_FATAL_FAILURE(doubleClickOn(palate()));
    // (The translucent arch takes no picks: the double click hit nothing.)
    EXPECT_EQ(message(), "No point was placed: the double click hit no band\n(the see-through arch takes no picks: "
                         "double-click on the band itself).\n\nPick the arm's end point on the palatal side\nof the "
                         "posterior part of the patient's right band");
    EXPECT_EQ(scene->getCurveByName(armnames::armCurveName(2)), nullptr);
    pickOnBand(0, 10);
    ASSERT_NE(scene->getCurveByName(armnames::armCurveName(2)), nullptr);
    ASSERT_NO_FATAL_FAILURE(drawArm(3, 10));

    // An additional arm: a start on the palate, then an end on its start.
    ASSERT_NO_FATAL_FAILURE(click(ui->pbAddArm));
    scene->hideMessage();
    ASSERT_NO_FATAL_FAILURE(doubleClickOn(palate()));
    EXPECT_EQ(message(), Command::missedPickReason() + "\n\nPlease select the starting point\nof the "
                         "additional arm on one of the bands, TADs or along an arm");
    pickOnBand(0, 30);
    pickOnBand(0, 30);
    EXPECT_EQ(message(), "That point is too close to the starting point: the arm would have no length.\n\nPlease "
                         "select the end point\nof the additional arm on the arch model, TADs or along an arm");
    EXPECT_TRUE(scene->getAllObjectStartingWithName(QStringLiteral("armAdd_def_")).isEmpty());
    pickOnBand(0, scene->getObjectByName(QStringLiteral("band_0"))->getMesh()->faces.size() - 10);
    EXPECT_EQ(scene->getAllObjectStartingWithName(QStringLiteral("armAdd_def_")).size(), 1);
    EXPECT_NE(scene->getCurveByName(QStringLiteral("armAdd_0")), nullptr);
    click(ui->pbPreview_Arms);  // closes the additional arm
    ASSERT_TRUE(waitJob(arms));

    // A support bar: the palate is no band either.
    ASSERT_NO_FATAL_FAILURE(click(ui->tbNext));
    ASSERT_TRUE(onStep(stepOf(kSupportsStep)));
    ASSERT_NO_FATAL_FAILURE(click(ui->pbSupport1));
    scene->hideMessage();
    ASSERT_NO_FATAL_FAILURE(doubleClickOn(palate()));
    EXPECT_EQ(message(), Command::missedPickReason() + "\n\nPick the two end points on\nthe bands");
    EXPECT_EQ(scene->getCurveByName(QStringLiteral("bar_1")), nullptr);
}

// "Redefine expander" deletes what was built from the expander, as it warns:
// the arms that start on its handles. The bands, painted on the arch, stay.
TEST_F(ExpanderFrameworkSession, RedefiningTheExpanderDeletesItsArms)
{
    ASSERT_NO_FATAL_FAILURE(walkToArms());
    ASSERT_NO_FATAL_FAILURE(drawArm(2, 10));
    ASSERT_NO_FATAL_FAILURE(drawArm(3, 10));
    click(ui->pbPreview_Arms);
    ASSERT_TRUE(waitJob(arms));
    ASSERT_TRUE(arms->isCompleted());

    wizard->navigateTo(stepOf(kExpanderStep));
    ASSERT_TRUE(onStep(stepOf(kExpanderStep)));
    boxes.clear();
    ASSERT_NO_FATAL_FAILURE(click(ui->pbRedefineExpander));
    ASSERT_EQ(boxTexts(), QStringList{"Redefine Expander?"});
    for (int arm : {2, 3}) {
        EXPECT_EQ(scene->getObjectByName(armnames::armDefinitionName(arm, kTwoArmScheme)), nullptr) << arm;
        EXPECT_EQ(scene->getCurveByName(armnames::armCurveName(arm)), nullptr) << arm;
    }
    for (const char* name : {"selection_0", "selection_1"})
        EXPECT_NE(scene->getObjectByName(QLatin1String(name)), nullptr) << name;

    // The arms step waits for its arms again.
    ASSERT_NO_FATAL_FAILURE(click(ui->tbNext));
    ASSERT_TRUE(onStep(stepOf(kBandsStep)));
    ASSERT_NO_FATAL_FAILURE(click(ui->tbNext));
    ASSERT_TRUE(onStep(stepOf(kArmsStep)));
    EXPECT_FALSE(arms->isCompleted());
    EXPECT_EQ(ui->pbArm2->text(), "Define");
    EXPECT_EQ(ui->pbArm3->text(), "Define");
}

// Bands painted with the mouse: Next follows every stroke. One band painted is
// not enough; both, in either order and by drags or double clicks, are.
TEST_F(ExpanderFrameworkSession, BandsPaintedWithTheMouseEnableNext)
{
    ASSERT_NO_FATAL_FAILURE(startAtExpander());
    ASSERT_NO_FATAL_FAILURE(click(ui->tbNext));
    ASSERT_TRUE(onStep(stepOf(kBandsStep)));
    auto* bands = dynamic_cast<CmdManualSelection*>(wizard->getCommand(kBandsStep));
    ASSERT_NE(bands, nullptr);
    // The step says where to paint, and shows the crowns from their side (the
    // patient's right), not from the biting side where a band would cover the
    // crown's top.
    const point into = scene->getPickingDirection();
    EXPECT_GT(into[0], 0.95f) << into[0] << " " << into[1] << " " << into[2];
    EXPECT_TRUE(message().startsWith("Paint each band round the sides of its crown")) << message().toStdString();
    ui->hsLocalSelectionRadius->setValue(400);
    QSignalSpy ends(scene, &CustomOpenGLScene::pickContinuoslyEnd);

    mouseStroke(0.45);
    EXPECT_EQ(ends.count(), 1);
    EXPECT_FALSE(ui->tbNext->isEnabled());
    mouseStroke(M_PI - 0.55);
    EXPECT_EQ(ends.count(), 2);
    EXPECT_TRUE(bands->isDefined());
    EXPECT_TRUE(ui->tbNext->isEnabled());

    ASSERT_NO_FATAL_FAILURE(click(ui->pbCleanSelection));
    EXPECT_FALSE(ui->tbNext->isEnabled());
    windowDab(M_PI - 0.45);
    EXPECT_EQ(ends.count(), 3);
    EXPECT_FALSE(ui->tbNext->isEnabled());
    windowDab(0.45);
    EXPECT_EQ(ends.count(), 4);
    EXPECT_TRUE(ui->tbNext->isEnabled());
}

// Going back to the arms step keeps the support bars drawn after it: walking
// back and forth, opening an arm's editor and closing it again loses nothing;
// a change of an arm that would delete the bars asks first, and a refusal keeps
// them.
TEST_F(ExpanderFrameworkSession, GoingBackToTheArmsKeepsTheSupportsUnlessTheirRemovalIsConfirmed)
{
    ASSERT_NO_FATAL_FAILURE(walkToArms());
    ASSERT_NO_FATAL_FAILURE(drawArm(2, 10));
    ASSERT_NO_FATAL_FAILURE(drawArm(3, 10));
    ASSERT_NO_FATAL_FAILURE(click(ui->tbNext));
    ASSERT_TRUE(onStep(stepOf(kSupportsStep)));
    ASSERT_NO_FATAL_FAILURE(click(ui->pbSupport1));
    for (int k : {1, 0}) {
        const QString bandName = QStringLiteral("band_%1").arg(k);
        const auto [at, face] = bandPoint(bandName, true);
        emit scene->pointPickedOnObject(at, face, bandName);
    }
    ASSERT_NE(scene->getCurveByName(QStringLiteral("bar_1")), nullptr);
    const QString bars = QStringLiteral("bar_1");

    // Back to the arms: an arm opened for editing and closed, then forward again.
    ASSERT_NO_FATAL_FAILURE(click(ui->tbPrev));
    ASSERT_TRUE(onStep(stepOf(kArmsStep)));
    EXPECT_NE(scene->getCurveByName(bars), nullptr) << "entering the arms step";
    boxes.clear();
    answer = QMessageBox::Cancel;
    click(ui->pbArm2);
    EXPECT_FALSE(boxes.empty()) << "an edit that would delete the support bar asks first";
    EXPECT_NE(scene->getCurveByName(bars), nullptr) << "refused: the support bar stays";
    ASSERT_NO_FATAL_FAILURE(click(ui->tbNext));
    ASSERT_TRUE(onStep(stepOf(kSupportsStep)));
    EXPECT_NE(scene->getCurveByName(bars), nullptr);
    EXPECT_TRUE(arms->isDefined());

    // Confirmed: the edit goes ahead, and the support bar is removed as said.
    ASSERT_NO_FATAL_FAILURE(click(ui->tbPrev));
    ASSERT_TRUE(onStep(stepOf(kArmsStep)));
    boxes.clear();
    answer = QMessageBox::Ok;
    click(ui->pbArm2);
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes.front().informative.contains("deleted")) << boxes.front().informative.toStdString();
}
