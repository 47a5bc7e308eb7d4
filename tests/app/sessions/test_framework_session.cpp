// The framework design steps as a user walks them in a shown main window, with
// the real builders: the bands painted with the brush on the working arch and
// previewed, an additional arm drawn by two picks, a generic tube placed on a
// band, a support bar between the bands, and moving on builds "frameWork" and
// "supports" in the background. The solids, written to disk and read back, are
// closed, edge-manifold and free of self-intersections (CGAL); the project,
// saved and opened again, keeps every definition bit for bit and remakes the
// bands it does not store.
#include <QSignalSpy>
#include <QSlider>
#include <QMenuBar>
#include <QStackedWidget>
#include <cmath>
#include <memory>
#include <vector>


#include <gtest/gtest.h>

#include "AppMeshFiles.h"
#include "Mesh.h"
#include "Object3D.h"
#include "SessionTestKit.h"
#include "SolidCheck.h"
#include "SyntheticArch.h"
#include "../../Commands/FrameworkStepKit.h"
#include "steps/cmdarms/cmdarms.h"
#include "steps/cmdmakeorthoframe/cmdmakeorthoframe.h"
#include "steps/cmdmanualselection/cmdmanualselection.h"
#include "steps/cmdsupports/cmdsupports.h"
#include "wizard.h"

namespace {

using meshkernel::Mesh;
using meshkernel::point;
using frameworktest::crown;

class FrameworkSession : public sessiontest::SessionTest {
protected:
    // Scheme 21 (a framework without expander) with the synthetic arch as the
    // refined, undercut-free and working arch, as the orientation and
    // refinement steps leave them; the wizard enters the band step.
    void enterBands()
    {
        wizard = window->getWizard();
        wizard->setWizardSchemeSilently(21);
        Mesh* arch = testmesh::syntheticArch(80, 16);
        arch->need_normals(true);
        scene->setObject(new Mesh(*arch), QStringLiteral("upper_refined"));
        scene->setObject(new Mesh(*arch), wizard->getWorkingUndercutFreeName());
        scene->setObject(arch, wizard->getWorkingArchName());
        const int step = int(wizard->getSteps().indexOf(3));
        ASSERT_GE(step, 0);
        wizard->navigateTo(step);
        bands = dynamic_cast<CmdManualSelection*>(wizard->getCommand(3));
        ASSERT_NE(bands, nullptr);
        ASSERT_TRUE(bands->isStarted());
    }
    // One brush stroke over the crown around arch parameter s, as the view
    // reports a drag with the brush: picked points, then the stroke's end.
    void stroke(double s)
    {
        for (double ds = -0.08; ds <= 0.08; ds += 0.02)
            for (double phi = 0.6; phi <= 2.6; phi += 0.25) emit scene->pointPicked(crown(s + ds, phi));
        emit scene->pickContinuoslyEnd();
    }

    Wizard* wizard = nullptr;
    CmdManualSelection* bands = nullptr;
};

}  // namespace

TEST_F(FrameworkSession, BandsArmTubeAndBuildEndInClosedSolidsThatSurviveSaveAndReopen)
{
    ASSERT_NO_FATAL_FAILURE(enterBands());

    // Bands: a wider brush, one stroke on each side of the arch, the preview.
    ui->hsLocalSelectionRadius->setValue(400);
    stroke(0.45);
    stroke(M_PI - 0.45);
    click(ui->pbPreview_Bands);
    ASSERT_TRUE(waitJob(bands));
    ASSERT_NE(scene->getObjectByName(QStringLiteral("selection_0")), nullptr);
    ASSERT_NE(scene->getObjectByName(QStringLiteral("selection_1")), nullptr);
    ASSERT_NE(scene->getObjectByName(QStringLiteral("band_0")), nullptr);
    ASSERT_NE(scene->getObjectByName(QStringLiteral("band_1")), nullptr);
    Object3D* preview = scene->getObjectByName(QStringLiteral("frameWork_preview"));
    ASSERT_NE(preview, nullptr) << "the band framework is previewed";
    EXPECT_TRUE(solidcheck::isClosedWithoutSelfIntersections(preview->getMesh()));

    // Arms: an additional arm from the right band to the left one by two picks.
    click(ui->tbNext);
    auto* arms = dynamic_cast<CmdArms*>(wizard->getCommand(5));
    ASSERT_NE(arms, nullptr);
    ASSERT_EQ(wizard->getCurrentStepCommand(), 5);
    ASSERT_TRUE(arms->isStarted());
    click(ui->pbAddArm);
    ASSERT_TRUE(arms->isPickingAdditionalArm());
    emit scene->pointPickedOnObject(crown(0.45, 1.1), 0, QStringLiteral("band_0"));
    emit scene->pointPickedOnObject(crown(0.95, 1.2), 0, QStringLiteral("band_1"));
    QStringList armDefs;
    for (Object3D* o : scene->getAllObjectStartingWithName(QStringLiteral("armAdd_def_"))) armDefs << o->getName();
    ASSERT_EQ(armDefs.size(), 1);
    const std::vector<point> armPoints = verticesOf(armDefs.front());
    ASSERT_GE(armPoints.size(), 2u);
    ASSERT_NE(scene->getCurveByName(QStringLiteral("armAdd_0")), nullptr);

    // Supports: a generic tube on the right band.
    click(ui->tbNext);
    auto* supports = dynamic_cast<CmdSupports*>(wizard->getCommand(6));
    ASSERT_NE(supports, nullptr);
    ASSERT_EQ(wizard->getCurrentStepCommand(), 6);
    ui->rbGenericTubes->click();
    click(ui->pbPickTubePosition_supports);
    emit scene->pointPickedOnObject(crown(M_PI - 0.45, 1.3), 0, QStringLiteral("band_0"));
    Object3D* tube = scene->getObjectByName(QStringLiteral("tubeg_right"));
    if (!tube) tube = scene->getObjectByName(QStringLiteral("tubeg_left"));
    ASSERT_NE(tube, nullptr);
    const QString tubeName = tube->getName();
    const std::vector<point> tubePoints = tube->getMesh()->vertices;

    // A support bar between the bands by two picks.
    click(ui->pbSupport1);
    emit scene->pointPickedOnObject(crown(0.45, 2.0), 0, QStringLiteral("band_1"));
    emit scene->pointPickedOnObject(crown(M_PI - 0.45, 2.0), 0, QStringLiteral("band_0"));
    ASSERT_NE(scene->getCurveByName(QStringLiteral("bar_1")), nullptr);
    const std::vector<point> barPoints = verticesOf(QStringLiteral("bar_def_1"));
    ASSERT_EQ(barPoints.size(), 4u);

    // Moving on builds the framework in the background; the framework step
    // that follows shows it and builds nothing again.
    const int supportsStep = int(wizard->getSteps().indexOf(6));
    ASSERT_LT(supportsStep + 1, wizard->getStepCount());
    ASSERT_EQ(wizard->getSteps().at(supportsStep + 1), 4);
    auto* frameStep = dynamic_cast<CmdMakeOrthoFrame*>(wizard->getCommand(4));
    ASSERT_NE(frameStep, nullptr);
    QSignalSpy built(supports, &Command::completedPostProcessing);
    click(ui->tbNext);
    ASSERT_TRUE(built.count() > 0 || built.wait(120000));
    ASSERT_TRUE(onStep(supportsStep + 1));
    EXPECT_TRUE(frameStep->isStarted());
    EXPECT_FALSE(frameStep->isBuilding());
    Object3D* frame = scene->getObjectByName(QStringLiteral("frameWork"));
    ASSERT_NE(frame, nullptr);
    // Nothing was left out: the builders reported no problem.
    for (const auto& box : boxes)
        EXPECT_NE(box.text, "Some parts of the framework were left out") << box.informative.toStdString();

    // The solids on disk, read back, are printable.
    const QString framePath = dir.filePath(QStringLiteral("frameWork.stl"));
    ASSERT_TRUE(writeMeshFile(framePath, frame->getMesh()));
    std::unique_ptr<Mesh> frameOnDisk(readModelFile(framePath));
    ASSERT_NE(frameOnDisk, nullptr);
    EXPECT_TRUE(solidcheck::isClosedWithoutSelfIntersections(frameOnDisk.get())) << "frameWork";
    {
        Object3D* sup = scene->getObjectByName(QStringLiteral("supports"));
        ASSERT_NE(sup, nullptr);
        const QString supPath = dir.filePath(QStringLiteral("supports.stl"));
        ASSERT_TRUE(writeMeshFile(supPath, sup->getMesh()));
        std::unique_ptr<Mesh> supOnDisk(readModelFile(supPath));
        ASSERT_NE(supOnDisk, nullptr);
        EXPECT_TRUE(solidcheck::isClosedWithoutSelfIntersections(supOnDisk.get())) << "supports";
    }

    // Saved and opened again: the definitions bit for bit, the bands remade.
    const std::vector<point> sel0 = verticesOf(QStringLiteral("selection_0"));
    const std::vector<point> sel1 = verticesOf(QStringLiteral("selection_1"));
    const size_t frameFaces = frame->getMesh()->faces.size();
    const QString path = dir.filePath(QStringLiteral("framework.vsp"));
    fileAnswer = path;
    fileAction(QStringLiteral("Save project..."))->trigger();
    ASSERT_TRUE(waitSaved());

    ASSERT_TRUE(reopenWindow(path, [this] { return scene->getObjectByName(QStringLiteral("frameWork")) != nullptr; }));
    EXPECT_EQ(verticesOf(QStringLiteral("selection_0")), sel0);
    EXPECT_EQ(verticesOf(QStringLiteral("selection_1")), sel1);
    EXPECT_EQ(verticesOf(armDefs.front()), armPoints);
    EXPECT_EQ(verticesOf(tubeName), tubePoints);
    EXPECT_EQ(verticesOf(QStringLiteral("bar_def_1")), barPoints);
    EXPECT_NE(scene->getCurveByName(QStringLiteral("bar_1")), nullptr);
    EXPECT_NE(scene->getCurveByName(QStringLiteral("armAdd_0")), nullptr);
    EXPECT_NE(scene->getObjectByName(QStringLiteral("band_0")), nullptr) << "remade from the stored areas";
    EXPECT_NE(scene->getObjectByName(QStringLiteral("band_1")), nullptr);
    ASSERT_NE(scene->getObjectByName(QStringLiteral("frameWork")), nullptr);
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("frameWork"))->getMesh()->faces.size(), frameFaces);
}
