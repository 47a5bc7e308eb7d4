// The TAD and expander steps as a user goes through them in a shown main
// window: a scan of an arch with two scan bodies is opened at start, the
// two-TAD expander workflow with scan bodies chosen; both TADs are identified
// by double clicks on the bodies, the step left forward (the arch is rebuilt
// around the TADs), the arch oriented with five double clicks, the expander
// placed by the program, dragged by its handle and applied by leaving the step.
// The project is saved and opened again in a new window: nothing is lost, and
// the rebuilt arch read back from the file is a closed, manifold solid.
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Handler3D.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "MeshComponents.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "OverlayLogFrame.h"
#include "QuarnelTadsConstructor.h"
#include "RotationBetween.h"
#include "SessionTestKit.h"
#include "SolidCheck.h"
#include "../../Commands/OrientationTestKit.h"
#include "steps/cmdorthomodelsorienter/cmdorthomodelsorienter.h"
#include "steps/cmdrpepositioner/cmdrpepositioner.h"
#include "steps/cmdtads/cmdtads.h"
#include "steps/cmdwizardchoice/cmdwizardchoice.h"
#include "wizard.h"

namespace {

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

// The workflow button of the expander with TADs (two TADs, scan bodies).
constexpr int kExpanderTadsButton = 4;
constexpr int kTadsCommand = 7;
constexpr int kOrientationCommand = 1;
constexpr int kExpanderCommand = 2;

// A scan body standing on the palatal side of the arch at angle phi (right
// side: phi < 0): its frame origin on the surface where it faces the midline
// and downward, its axis (the frame's Y) into the arch along the surface
// normal, its flat top 5.8 mm out from the surface, seen from below.
xform scanBodyOnArch(float phi)
{
    const point radial(std::sin(phi), 0.0f, std::cos(phi)), up(0.0f, 1.0f, 0.0f);
    const float tooth = 1.0f + 0.15f * std::cos(9.0f * phi);
    const float r = 4.0f * tooth, h = 6.0f * tooth, a = 4.18879f;  // 240 degrees round the section
    const point surface = orientationtest::archCentre(phi) + (r * std::cos(a)) * radial + (h * std::sin(a)) * up;
    const point outward = meshkernel::normalized((std::cos(a) / r) * radial + (std::sin(a) / h) * up);
    const point origin = surface - 0.05f * outward;
    const point axis = -1.0f * outward;
    return xform::translation(double(origin[0]), double(origin[1]), double(origin[2])) *
           meshkernel::rotationBetween(0.0, 1.0, 0.0, axis[0], axis[1], axis[2]) * xform::rotation(0.3, 0.0, 1.0, 0.0);
}
point scanBodyFlatTop(const xform& pose) { return pose * point(0.0f, -5.8f, 0.0f); }

using ExpanderTadsSession = sessiontest::SessionTest;

}  // namespace

TEST_F(ExpanderTadsSession, TadsIdentifiedExpanderPlacedDraggedAppliedSavedAndReopened)
{
    const xform bodies[2] = {scanBodyOnArch(-0.45f), scanBodyOnArch(0.45f)};
    Mesh* scan = orientationtest::symmetricArch(400, 48);
    for (const xform& pose : bodies) {
        Mesh* body = QuarnelTadsConstructor::ScanBody();
        meshkernel::apply_xform(body, pose);
        meshkernel::catMeshes(scan, body, true);
    }

    // The program starts with the scan; the expander with two TADs on scan bodies.
    QSignalSpy read(window.get(), &MainWindow::startupModelFinished);
    window->openStartupModel(writeMesh(QStringLiteral("case.stl"), scan));
    ASSERT_TRUE(read.wait(30000));
    ASSERT_TRUE(read.at(0).at(0).toBool());
    Wizard* wizard = window->getWizard();
    auto* choice = dynamic_cast<CmdWizardChoice*>(wizard->getCommand(0));
    ASSERT_NE(choice, nullptr);
    click(ui->pbWorkFlows);
    click(choice->workflowButton(kExpanderTadsButton));
    ASSERT_EQ(wizard->getWizardScheme(), 2);
    ASSERT_EQ(wizard->getSteps().mid(0, 4), (QList<int>{0, kTadsCommand, kOrientationCommand, kExpanderCommand}));

    // TADs: each pick button, then a double click on the flat top of its body.
    click(ui->tbNext);
    ASSERT_TRUE(onStep(1));
    auto* tads = dynamic_cast<CmdTADS*>(wizard->getCommand(kTadsCommand));
    ASSERT_NE(tads, nullptr);
    click(window->getOverlayUI()->getBottomViewButton());
    QPushButton* pick[2] = {ui->pbPickTADS1, ui->pbPickTADS2};
    for (int slot = 0; slot < 2; ++slot) {
        SCOPED_TRACE(slot);
        click(pick[slot]);
        ASSERT_NO_FATAL_FAILURE(doubleClickOn(scanBodyFlatTop(bodies[slot])));
        ASSERT_TRUE(scenetest::waitFor([tads] { return !tads->isJobRunning(); }, 60000));
        Object3D* screw = scene->getObjectByName(QStringLiteral("screw_%1").arg(slot));
        ASSERT_NE(screw, nullptr);
        EXPECT_LT(meshkernel::dist(screw->getMesh()->getXrefO(), bodies[slot] * point(0, 0, 0)), 0.1f);
        EXPECT_EQ(pick[slot]->text(), "Redefine");
    }
    EXPECT_TRUE(tads->isDefined());

    // Forward: the arch is rebuilt around the TADs in the background, the scan
    // kept hidden; then the orientation from the occlusal side.
    Object3D* scanned = scene->getObjectByName(QStringLiteral("upperArch"));
    click(ui->tbNext);
    ASSERT_TRUE(onStep(2, false)) << (boxes.empty() ? std::string() : boxes.back().informative.toStdString());
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("upperArch_orig")), scanned);
    Object3D* rebuilt = scene->getObjectByName(QStringLiteral("upperArch"));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, scanned);
    EXPECT_TRUE(solidcheck::isSolid(rebuilt->getMesh()));
    EXPECT_TRUE(tads->isCompleted());
    auto* orienter = dynamic_cast<CmdOrthoModelsOrienter*>(wizard->getCommand(kOrientationCommand));
    ASSERT_NE(orienter, nullptr);
    ASSERT_EQ(orienter->getStep(), 3);
    QSignalSpy oriented(orienter, &Command::definitionAdded);
    for (const point& p : orientationtest::archPicks()) ASSERT_NO_FATAL_FAILURE(doubleClickOn(p));
    ASSERT_TRUE(oriented.count() > 0 || oriented.wait(30000));
    ASSERT_TRUE(scenetest::waitFor([this] { return ui->tbNext->isEnabled(); }, 30000));
    ASSERT_NE(scene->getMarkerByName(QStringLiteral("expRefPts")), nullptr);

    // The expander step places the expander on its own, behind the TADs.
    click(ui->tbNext);
    ASSERT_TRUE(onStep(3));
    auto* expander = dynamic_cast<CmdRPEPositioner*>(wizard->getCommand(kExpanderCommand));
    ASSERT_NE(expander, nullptr);
    Object3D* working = expander->getWorkingExpander();
    ASSERT_NE(working, nullptr);
    EXPECT_EQ(working->getName(), "Expander");
    EXPECT_EQ(expander->getModelNames().value(ui->cbExpanderSelector->currentIndex()), "expander_K3282_10D");
    const point placed = working->getMesh()->getXrefO();
    // The orientation moved the arch and the screws into the system's frame;
    // two TADs: the expander goes behind the more posterior one.
    auto screwOrigin = [this](int slot) {
        return scene->getObjectByName(QStringLiteral("screw_%1").arg(slot))->getMesh()->getXrefO();
    };
    EXPECT_LT(placed[2], std::min(screwOrigin(0)[2], screwOrigin(1)[2]));

    // A drag of its transversal handle, 2 mm along the handle's axis, seen
    // from below; the field shows the move.
    click(window->getOverlayUI()->getBottomViewButton());
    Handler3D* handle = expander->getHandles()[0];
    ASSERT_NE(handle, nullptr);
    const point from = handle->getHandlerPoint();
    const point along = working->getMesh()->getXrefX();
    ASSERT_NO_FATAL_FAILURE(drag(from, from + 2.0f * along));
    const point moved = working->getMesh()->getXrefO();
    EXPECT_GT(meshkernel::dist(moved, placed), 1.0f);
    EXPECT_GT(std::abs(ui->dsbTransf0_RPE->value()) + std::abs(ui->dsbTransf1_RPE->value()) +
                  std::abs(ui->dsbTransf2_RPE->value()),
              1.0);
    EXPECT_NE(working->getUniformColor(), QColor(Qt::red)) << "clear of the arch";
    const point workingX = working->getMesh()->getXrefX();

    // Leaving the step backwards applies it: the body takes the working pose.
    click(ui->tbPrev);
    ASSERT_TRUE(onStep(2));
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("Expander")), nullptr);
    Object3D* body = scene->getObjectByName(QStringLiteral("expander_K3282_10D"));
    ASSERT_NE(body, nullptr);
    EXPECT_LT(meshkernel::dist(body->getMesh()->getXrefO(), moved), 1e-3f);
    EXPECT_LT(meshkernel::dist(body->getMesh()->getXrefX(), workingX), 1e-4f);
    ASSERT_NE(scene->getObjectByName(QStringLiteral("connectors")), nullptr);
    ASSERT_NE(scene->getObjectByName(QStringLiteral("handlers")), nullptr);
    EXPECT_TRUE(expander->isCompleted());
    const std::vector<point> bodyVertices = body->getMesh()->vertices;
    const std::vector<point> archVertices = rebuilt->getMesh()->vertices;
    const std::vector<Mesh::Face> archFaces = rebuilt->getMesh()->faces;
    const std::vector<point> screwFrame = {screwOrigin(0), screwOrigin(1)};

    // Saved through the menu, opened again through the menu in a new window.
    const QString path = dir.filePath(QStringLiteral("expander.vsp"));
    fileAnswer = path;
    fileAction(QStringLiteral("Save project..."))->trigger();
    ASSERT_TRUE(waitSaved());
    ASSERT_EQ(window->getCurrentDocument(), path);
    window.reset();

    MainWindow reopened(prefs);
    CustomOpenGLScene* back = reopened.getScene();
    ASSERT_TRUE(
        openInWindow(reopened, [&] { return back->getObjectByName(QStringLiteral("expander_K3282_10D")) != nullptr; }));
    EXPECT_EQ(reopened.getWizard()->getWizardScheme(), 2);
    Object3D* arch = back->getObjectByName(QStringLiteral("upperArch"));
    ASSERT_NE(arch, nullptr);
    EXPECT_EQ(arch->getMesh()->faces, archFaces);
    EXPECT_LT(sessiontest::largestDistance(arch->getMesh()->vertices, archVertices), 1e-4f);
    EXPECT_TRUE(solidcheck::isSolid(arch->getMesh())) << "the rebuilt arch as read from the file";
    EXPECT_NE(back->getObjectByName(QStringLiteral("upperArch_orig")), nullptr);
    for (int slot = 0; slot < 2; ++slot) {
        Object3D* screw = back->getObjectByName(QStringLiteral("screw_%1").arg(slot));
        ASSERT_NE(screw, nullptr);
        EXPECT_LT(meshkernel::dist(screw->getMesh()->getXrefO(), screwFrame[size_t(slot)]), 1e-3f);
        EXPECT_EQ(back->getObjectByName(QStringLiteral("holer_%1").arg(slot)), nullptr) << "locators are not saved";
    }
    Object3D* reread = back->getObjectByName(QStringLiteral("expander_K3282_10D"));
    EXPECT_LT(sessiontest::largestDistance(reread->getMesh()->vertices, bodyVertices), 1e-4f);
    EXPECT_NE(back->getObjectByName(QStringLiteral("connectors")), nullptr);
    EXPECT_NE(back->getObjectByName(QStringLiteral("handlers")), nullptr);
    EXPECT_EQ(back->getObjectByName(QStringLiteral("Expander")), nullptr);
    // The expander step, entered again on opening, makes its collision partner
    // afresh; it is never written.
    if (Object3D* partner = back->getObjectByName(QStringLiteral("collision_object")))
        EXPECT_FALSE(partner->isSavedInDocument());
    EXPECT_NE(back->getMarkerByName(QStringLiteral("expRefPts")), nullptr);
    EXPECT_TRUE(reopened.getWizard()->getCommand(kTadsCommand)->isCompleted());
    EXPECT_TRUE(reopened.getWizard()->getCommand(kExpanderCommand)->isCompleted());
}
