// The orientation step as a user meets it in a shown main window: a scan whose
// axes are not the system's opens seen from its teeth, with the prompt, the
// tree panel and the tool strip off the points to pick; the picking always
// leaves a way out (Reset orientation restarts the picks, Escape leaves them,
// closing the window asks about the unsaved work); a project saved with the
// picks done but not applied opens again without the reference planes of the
// step, which then starts its picks on a clean view; and a project saved after
// the teeth segmentation opens with the progress and the step it was saved at.
#include <QGraphicsProxyWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Marker3D.h"
#include "Mesh.h"
#include "MeshTransforms.h"
#include "MessageOnScene.h"
#include "Object3D.h"
#include "OverlayLogFrame.h"
#include "Plane3D.h"
#include "PlaneData.h"
#include "SessionTestKit.h"
#include "TemplateArch.h"
#include "../../Commands/OrientationTestKit.h"
#include "steps/cmdorthomodelsorienter/cmdorthomodelsorienter.h"
#include "steps/cmdteethsegmentation/cmdteethsegmentation.h"
#include "steps/cmdwizardchoice/cmdwizardchoice.h"
#include "qroundprogressbar.h"
#include "wizard.h"

namespace {

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

// An arch scan as an intraoral scanner gives it, posed by `pose`.
Mesh* openScan(const xform& pose)
{
    Mesh* scan = orientationtest::occlusalHalf();
    meshkernel::apply_xform(scan, pose);
    return scan;
}

class OrientationSession : public sessiontest::SessionTest {
protected:
    // The scan opened at start, the workflow with the upper arch chosen and
    // the orientation step entered.
    CmdOrthoModelsOrienter* enterOrientation(Mesh* scan)
    {
        QSignalSpy read(window.get(), &MainWindow::startupModelFinished);
        window->openStartupModel(writeMesh(QStringLiteral("scan.stl"), scan));
        EXPECT_TRUE(read.wait(20000));
        auto* choice = dynamic_cast<CmdWizardChoice*>(window->getWizard()->getCommand(0));
        EXPECT_NE(choice, nullptr);
        if (!choice) return nullptr;
        click(ui->pbWorkFlows);
        click(choice->workflowButton(2));
        click(ui->tbNext);
        auto* orienter = dynamic_cast<CmdOrthoModelsOrienter*>(window->getWizard()->getCommand(1));
        EXPECT_NE(orienter, nullptr);
        return orienter;
    }
    // The five picks of the canonical arch, wherever the pose put it.
    static std::vector<point> picks(const xform& pose)
    {
        std::vector<point> out;
        for (const point& p : orientationtest::archPicks()) out.push_back(pose * p);
        return out;
    }
    bool navigationLocked() const
    {
        return !window->getMenuBar()->isEnabled() && !ui->wizardframe->isEnabled() &&
               !ui->frameNavigation->isVisible();
    }
    // The main window opened again on the saved project, as the fixture's window.
    void reopen(const QString& path)
    {
        ASSERT_TRUE(
            reopenWindow(path, [this] { return scene->getObjectByName(QStringLiteral("upperArch")) != nullptr; }, 30000));
    }
};

}  // namespace

TEST_F(OrientationSession, AScanInOtherAxesIsSeenFromItsTeethWithEveryPointClearOfThePrompt)
{
    // Turned so that its teeth point along -Z and moved off the origin, as the
    // scans of some sources come.
    const xform pose = xform::translation(12.0, -30.0, 45.0) * xform::rotation(M_PI / 2.0, 1.0, 0.0, 0.0);
    const point teeth = meshkernel::normalized(pose * point(0, -1, 0) - pose * point(0, 0, 0));
    ASSERT_GT(meshkernel::dot(teeth, point(0, 0, -1)), 0.99f);
    CmdOrthoModelsOrienter* orienter = enterOrientation(openScan(pose));
    ASSERT_NE(orienter, nullptr);
    ASSERT_EQ(orienter->getStep(), 3);

    // Looking at the teeth.
    EXPECT_LT(meshkernel::dot(scene->getPickingDirection(), teeth), -0.95f);

    // Every point to pick is shown in the view's free room, and a double click
    // there puts the point where it was asked for.
    QSignalSpy oriented(orienter, &Command::definitionAdded);
    const std::vector<point> asked = picks(pose);
    for (size_t k = 0; k < asked.size(); ++k) {
        SCOPED_TRACE(k);
        const QPoint at = pixelOf(asked[k]);
        const QRectF prompt = scene->getMessageItem()->sceneBoundingRect();
        ASSERT_TRUE(scene->getMessageItem()->isVisible());
        EXPECT_EQ(scene->getMessageItem()->getMessage(), orienter->getPickPointMessageFor(int(k)));
        EXPECT_FALSE(prompt.contains(at)) << "under the prompt";
        EXPECT_LT(at.y(), scene->getOverlayUIProxy()->sceneBoundingRect().top()) << "under the tool strip";
        QGraphicsProxyWidget* panel = scene->getTreeViewProxy();
        const QRect panelRows = panel->widget()->childrenRect();
        const QRectF rows(panel->scenePos(), QSizeF(panelRows.right(), panelRows.bottom()));
        EXPECT_FALSE(rows.contains(at)) << "under the tree panel";
        ASSERT_NO_FATAL_FAILURE(doubleClickOn(asked[k]));
        if (k + 1 < asked.size()) {
            ASSERT_EQ(orienter->getRefPoints().size(), k + 1);
            EXPECT_LT(meshkernel::len(orienter->getRefPoints().back()->getMarkerPoint() - asked[k]), 1.0f);
        }
    }
    // The five picks give the arch's frame.
    ASSERT_TRUE(oriented.count() > 0 || oriented.wait(30000));
    EXPECT_NE(orienter->getHandledModel(), nullptr);
}

TEST_F(OrientationSession, PickingAlwaysLeavesAWayOut)
{
    const xform pose = xform::translation(0.0, 0.0, 0.0);
    CmdOrthoModelsOrienter* orienter = enterOrientation(openScan(pose));
    ASSERT_NE(orienter, nullptr);
    ASSERT_EQ(orienter->getStep(), 3);
    // The step keeps what it disables while the points are awaited.
    EXPECT_TRUE(navigationLocked());
    const std::vector<point> asked = picks(pose);

    // A wrong start: Reset orientation asks for the first point again.
    ASSERT_NO_FATAL_FAILURE(doubleClickOn(asked[0]));
    ASSERT_NO_FATAL_FAILURE(doubleClickOn(asked[2]));
    ASSERT_EQ(orienter->getRefPoints().size(), 2u);
    click(ui->pbResetRefsPoints);
    EXPECT_TRUE(orienter->getRefPoints().empty());
    EXPECT_TRUE(scene->getAllMarkerStartingWithName(QStringLiteral("RefPoint")).isEmpty());
    EXPECT_EQ(orienter->getStep(), 3);
    EXPECT_EQ(scene->getMessageItem()->getMessage(), orienter->getPickPointMessageFor(0));
    EXPECT_TRUE(navigationLocked());
    ASSERT_NO_FATAL_FAILURE(doubleClickOn(asked[0]));
    EXPECT_EQ(orienter->getRefPoints().size(), 1u);

    // Escape leaves the picking: no point kept, the window free again, the
    // picking ready to start over.
    QTest::keyClick(view(), Qt::Key_Escape);
    EXPECT_EQ(orienter->getStep(), 0);
    EXPECT_TRUE(orienter->getRefPoints().empty());
    EXPECT_FALSE(scene->getPickMode());
    EXPECT_FALSE(scene->getMessageItem()->isVisible());
    EXPECT_TRUE(window->getMenuBar()->isEnabled());
    EXPECT_TRUE(ui->wizardframe->isEnabled());
    EXPECT_TRUE(ui->frameNavigation->isVisible());
    EXPECT_TRUE(ui->tbPrev->isEnabled());
    EXPECT_FALSE(ui->tbNext->isEnabled());  // nothing oriented yet
    click(ui->pbPickRefsPoints);
    EXPECT_EQ(orienter->getStep(), 3);
    EXPECT_TRUE(navigationLocked());

    // Closing the window while the points are awaited asks, as everywhere,
    // about the work; cancelled, the window and the picking stay.
    answers = {QMessageBox::Cancel};
    EXPECT_FALSE(window->close());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text == "Save document?" || boxes[0].text == "Exit from Vistrada Designer")
        << boxes[0].text.toStdString();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(orienter->getStep(), 3);
}

TEST_F(OrientationSession, AProjectSavedWithThePicksDoneOpensWithoutTheStepsPlanes)
{
    const xform pose = xform::translation(5.0, 8.0, -3.0);
    CmdOrthoModelsOrienter* orienter = enterOrientation(openScan(pose));
    ASSERT_NE(orienter, nullptr);
    QSignalSpy oriented(orienter, &Command::definitionAdded);
    for (const point& p : picks(pose)) ASSERT_NO_FATAL_FAILURE(doubleClickOn(p));
    ASSERT_TRUE(oriented.count() > 0 || oriented.wait(30000));
    // The copy on its handles and the two reference planes are shown, not applied.
    ASSERT_NE(scene->getPlaneByName(QStringLiteral("YZ")), nullptr);
    ASSERT_NE(scene->getPlaneByName(QStringLiteral("XZ")), nullptr);

    const QString path = dir.filePath(QStringLiteral("picked.vsp"));
    fileAnswer = path;
    fileAction(QStringLiteral("Save project..."))->trigger();
    ASSERT_TRUE(waitSaved());
    ASSERT_NO_FATAL_FAILURE(reopen(path));

    // Nothing of the unapplied orientation is shown.
    EXPECT_TRUE(scene->getAllPlanes().isEmpty());
    auto* reopened = dynamic_cast<CmdOrthoModelsOrienter*>(window->getWizard()->getCommand(1));
    ASSERT_NE(reopened, nullptr);
    EXPECT_FALSE(reopened->isDefined());

    // A reference plane an older version kept in the file does not outlive the
    // start of the picks either.
    PlaneData stale;
    stale.name = QStringLiteral("YZ");
    stale.normal = point(1, 0, 0);
    stale.xAxis = point(0, 0, 1);
    stale.yAxis = point(0, 1, 0);
    stale.size = 30.0f;
    ASSERT_NE(scene->setPlane(&stale), nullptr);
    ASSERT_EQ(window->getWizard()->getCurrentStep(), 0);
    click(ui->tbNext);
    EXPECT_EQ(reopened->getStep(), 3);
    EXPECT_EQ(scene->getMessageItem()->getMessage(), reopened->getPickPointMessageFor(0));
    EXPECT_TRUE(scene->getAllPlanes().isEmpty());
}

TEST_F(OrientationSession, AnIndirectBondingProjectOpensAtTheStepAndProgressItWasSavedWith)
{
    templatearch::SyntheticArch arch = templatearch::buildArch(true);
    QSignalSpy read(window.get(), &MainWindow::startupModelFinished);
    window->openStartupModel(writeMesh(QStringLiteral("arch.ply"), new Mesh(*arch.mesh)));
    ASSERT_TRUE(read.wait(30000));
    Wizard* wizard = window->getWizard();
    auto* choice = dynamic_cast<CmdWizardChoice*>(wizard->getCommand(0));
    ASSERT_NE(choice, nullptr);
    click(ui->pbWorkFlows);
    click(choice->workflowButton(20));
    ASSERT_EQ(wizard->getWizardScheme(), 42);
    click(ui->tbNext);

    // Oriented on the tips of the incisors and of the first and second molars.
    auto tip = [&arch](int tooth) {
        const point c = arch.centre.at(tooth);
        point lowest(0, 1e9f, 0);
        for (const point& v : arch.mesh->vertices)
            if (meshkernel::len(point(v[0] - c[0], 0, v[2] - c[2])) < 2.5f && v[1] < lowest[1]) lowest = v;
        return lowest;
    };
    auto* orienter = dynamic_cast<CmdOrthoModelsOrienter*>(wizard->getCommand(1));
    ASSERT_NE(orienter, nullptr);
    QSignalSpy oriented(orienter, &Command::definitionAdded);
    for (const point& p : {(tip(11) + tip(21)) * 0.5f, tip(16), tip(26), tip(27), tip(17)})
        ASSERT_NO_FATAL_FAILURE(doubleClickOn(p));
    ASSERT_TRUE(oriented.count() > 0 || oriented.wait(30000));
    ASSERT_TRUE(scenetest::waitFor([this] { return ui->tbNext->isVisible() && ui->tbNext->isEnabled(); }, 5000));
    click(ui->tbNext);
    auto* segmentation = dynamic_cast<CmdTeethSegmentation*>(wizard->getCommand(16));
    ASSERT_NE(segmentation, nullptr);
    ASSERT_TRUE(scenetest::waitFor([segmentation] { return segmentation->isStarted(); }, 60000));

    // Two teeth segmented where the orientation moved them.
    const Mesh* moved = scene->getObjectByName(QStringLiteral("upperArch"))->getMesh();
    ASSERT_EQ(moved->vertices.size(), arch.mesh->vertices.size());
    auto now = [&](const point& p) {
        for (size_t i = 0; i < arch.mesh->vertices.size(); ++i)
            if (arch.mesh->vertices[i] == p) return moved->vertices[i];
        return p;
    };
    click(ui->pbStartSegmentation);
    click(window->getOverlayUI()->getTopViewButton());
    for (int tooth : {17, 16}) {
        point buccal, lingual;
        templatearch::picksFor(arch, tooth, buccal, lingual);
        QSignalSpy identified(segmentation, &CmdTeethSegmentation::toothIdentificationFinished);
        ASSERT_NO_FATAL_FAILURE(doubleClickOn(now(buccal)));
        ASSERT_NO_FATAL_FAILURE(doubleClickOn(now(lingual)));
        ASSERT_TRUE(identified.count() > 0 || identified.wait(30000));
    }
    click(ui->pbStartSegmentation);
    ASSERT_TRUE(segmentation->isDefined());

    // The ring once its animation has ended: what the window shows.
    auto settled = [this] {
        QTest::qWait(1500);
        return ui->qrpProgress->value();
    };
    const int step = wizard->getCurrentStep();
    const float progress = wizard->getProgress();
    const double ring = settled();
    EXPECT_EQ(ring, double(progress));
    const QString path = dir.filePath(QStringLiteral("bonding.vsp"));
    fileAnswer = path;
    fileAction(QStringLiteral("Save project..."))->trigger();
    ASSERT_TRUE(waitSaved());

    ASSERT_NO_FATAL_FAILURE(reopen(path));
    EXPECT_EQ(window->getWizard()->getCurrentStep(), step);
    EXPECT_EQ(window->getWizard()->getProgress(), progress);
    EXPECT_EQ(settled(), ring);
}
