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
#include <QDoubleSpinBox>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "../../Commands/DesignSceneKit.h"
#include "../../Commands/FrameworkStepKit.h"
#include "Handler3D.h"
#include "Marker3D.h"
#include "OverlayLogFrame.h"
#include "Mesh.h"
#include "Object3D.h"
#include "SessionSolidKit.h"
#include "SessionTestKit.h"
#include "SolidCheck.h"
#include "SyntheticArch.h"
#include "armnames.h"
#include "cmdarms.h"
#include "cmdmakeorthoframe.h"
#include "cmdmanualselection.h"
#include "cmdrpepositioner.h"
#include "cmdsupports.h"
#include "cmdwizardchoice.h"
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
    // One brush stroke over the crown around arch parameter s, as the view
    // reports a drag with the brush: picked points, then the stroke's end.
    void stroke(double s)
    {
        for (double ds = -0.08; ds <= 0.08; ds += 0.02)
            for (double phi = 0.6; phi <= 2.6; phi += 0.25) emit scene->pointPicked(onCrown(s + ds, phi));
        emit scene->pickContinuoslyEnd();
    }
    // The centre of a face of a band and that face: one half way through its
    // list, or with `back` the one furthest back (behind the expander).
    std::pair<point, int> bandPoint(const QString& band, bool back = false) const
    {
        const Mesh* m = scene->getObjectByName(band)->getMesh();
        auto centre = [m](size_t f) {
            const auto& F = m->faces[f];
            return (m->vertices[size_t(F[0])] + m->vertices[size_t(F[1])] + m->vertices[size_t(F[2])]) / 3.0f;
        };
        size_t f = m->faces.size() / 2;
        if (back)
            for (size_t g = 0; g < m->faces.size(); ++g)
                if (centre(g)[2] < centre(f)[2]) f = g;
        return {centre(f), int(f)};
    }
};

}  // namespace

TEST_F(ExpanderFrameworkSession, ExpanderBandsArmBuiltExportedSavedAndReopened)
{
    // The program starts with the scan; the workflow of the two-arm expander.
    std::unique_ptr<Mesh> arch(testmesh::syntheticArch(80, 16));
    QSignalSpy read(window.get(), &MainWindow::startupModelFinished);
    window->openStartupModel(writeMesh(QStringLiteral("case.stl"), designscene::turnedCopy(arch.get())));
    ASSERT_TRUE(read.wait(30000));
    ASSERT_TRUE(read.at(0).at(0).toBool());
    Wizard* wizard = window->getWizard();
    auto* choice = dynamic_cast<CmdWizardChoice*>(wizard->getCommand(0));
    ASSERT_NE(choice, nullptr);
    int button = -1;
    for (int id = 0; id < CmdWizardChoice::WorkflowButtonCount && button < 0; ++id)
        if (CmdWizardChoice::schemeOfWorkflowButton(id) == kTwoArmScheme && choice->workflowButton(id)) button = id;
    ASSERT_GE(button, 0);
    click(ui->pbWorkFlows);
    click(choice->workflowButton(button));
    ASSERT_EQ(wizard->getWizardScheme(), kTwoArmScheme);
    ASSERT_EQ(wizard->getSteps().mid(1, 5),
              (QList<int>{1, kExpanderStep, kBandsStep, kArmsStep, kSupportsStep}));

    // What the orientation and refinement leave, made by name: the scan is
    // already in the system's frame, its refined copy, no undercuts to remove,
    // and the reference point of the appliance in the palate.
    wizard->processPrefs().DisabledUndercuts = true;
    {
        Mesh* refined = designscene::turnedCopy(arch.get());
        refined->need_normals(true);
        scene->setObject(refined, QStringLiteral("upper_refined"), false, true);
        const point ref(0.0f, -4.0f, 9.0f);
        Marker3D* marker = scene->setMarker(&ref[0], 0.5f, QColor(Qt::yellow), QStringLiteral("expRefPts"));
        ASSERT_NE(marker, nullptr);
    }

    // The expander step places the expander on its own.
    wizard->navigateTo(int(wizard->getSteps().indexOf(kExpanderStep)));
    ASSERT_TRUE(onStep(int(wizard->getSteps().indexOf(kExpanderStep))));
    auto* expander = dynamic_cast<CmdRPEPositioner*>(wizard->getCommand(kExpanderStep));
    ASSERT_NE(expander, nullptr);
    Object3D* working = expander->getWorkingExpander();
    ASSERT_NE(working, nullptr);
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
    ASSERT_TRUE(onStep(int(wizard->getSteps().indexOf(kBandsStep))));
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
    ASSERT_TRUE(onStep(int(wizard->getSteps().indexOf(kArmsStep))));
    auto* arms = dynamic_cast<CmdArms*>(wizard->getCommand(kArmsStep));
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
    ASSERT_TRUE(onStep(int(wizard->getSteps().indexOf(kSupportsStep))));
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
            return wizard->getCurrentStep() == int(wizard->getSteps().indexOf(kReviewStep)) &&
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
    fileAnswer = dir.filePath(QStringLiteral("frame.stl"));
    click(ui->pbExportFrameWork);
    ASSERT_TRUE(scenetest::waitFor([frame] { return !frame->isExporting(); }, 120000));
    EXPECT_TRUE(frame->lastProblems().isEmpty()) << frame->lastProblems().join('\n').toStdString();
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
}
