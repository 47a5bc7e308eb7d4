// Indirect bonding as a user goes through it in a shown main window: an arch
// scan made of the tooth templates is opened at start, the indirect bonding
// workflow chosen, five teeth segmented with double clicks on the view; the next
// step places the brackets, table C is chosen by its tab, one bracket moved in
// the bracket editor; the next step defines the transfer bite, which is
// finalized on the thread pool with the holes of the brackets cut (a solid, CGAL),
// exported (a solid on disk too),
// and the project saved and opened again with the design in it.
#include <QAction>
#include <QDoubleSpinBox>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <iostream>
#include <memory>

#include <gtest/gtest.h>

#include "AppMeshFiles.h"
#include "SolidCheck.h"
#include "meshDistance.h"
#include "Marker3D.h"
#include "MessageOnScene.h"
#include "Mesh.h"
#include "Object3D.h"
#include "OverlayLogFrame.h"
#include "SessionSolidKit.h"
#include "SessionTestKit.h"
#include "TemplateArch.h"
#include "steps/cmdbrackets/cmdbrackets.h"
#include "steps/cmdteethsegmentation/cmdteethsegmentation.h"
#include "steps/cmdtransferbite/cmdtransferbite.h"
#include "steps/cmdwizardchoice/cmdwizardchoice.h"
#include "tools/scbracketeditor.h"
#include "tools/scbracketpositioner.h"
#include "wizard.h"

namespace {

using meshkernel::Mesh;
using meshkernel::point;

constexpr int kBondingWorkflowButton = 20;
constexpr int kSegmentationStep = 16, kBracketStep = 17, kBiteStep = 18;

class BracketSession : public sessiontest::SessionTest {
protected:
    QPushButton* pushButton(const QString& name) const { return window->findChild<QPushButton*>(name); }
    // The buccal and lingual double clicks of the tooth the run asks for; waits
    // for its identification.
    void segmentNext(CmdTeethSegmentation* command, int tooth)
    {
        ASSERT_EQ(command->getQueue().value(command->getQueueIndex()), QString::number(tooth));
        point buccal, lingual;
        templatearch::picksFor(arch, tooth, buccal, lingual);
        QSignalSpy identified(command, &CmdTeethSegmentation::toothIdentificationFinished);
        ASSERT_NO_FATAL_FAILURE(doubleClickOn(buccal));
        ASSERT_NO_FATAL_FAILURE(doubleClickOn(lingual));
        ASSERT_TRUE(identified.count() > 0 || identified.wait(60000));
        ASSERT_TRUE(identified.at(0).at(1).toBool()) << tooth;
    }
    bool waitForStep(int commandId)
    {
        Wizard* wizard = window->getWizard();
        return scenetest::waitFor(
            [wizard, commandId] {
                return wizard->getCurrentStep() >= 0 &&
                       wizard->getSteps().value(wizard->getCurrentStep()) == commandId;
            },
            60000);
    }

    // A view pixel that shows no model (no overlay item over it either), or
    // (-1, -1): a double click there lands on nothing.
    QPoint pixelBesideTheModels() const
    {
        const QRect r = view()->rect();
        for (int y : {r.height() / 2, r.height() / 3, 2 * r.height() / 3})
            for (int x = 5; x < r.width() - 5; x += 10) {
                const QPoint at(x, y);
                if (!scene->items(QPointF(at)).isEmpty()) continue;
                float origin[3], direction[3], hit[3];
                scene->getPickingData(at, origin, direction);
                int face = -1;
                bool onModel = false;
                for (Object3D* o : scene->getAllObject(true))
                    onModel = onModel || (o->isOpaque() && o->IntersectWithRay(origin, direction, hit, face));
                if (!onModel) return at;
            }
        return QPoint(-1, -1);
    }

    templatearch::SyntheticArch arch = templatearch::buildArch(true);
};

}  // namespace

TEST_F(BracketSession, SegmentPlaceChooseTableMoveBracketBuildExportSaveReopen)
{
    QSignalSpy read(window.get(), &MainWindow::startupModelFinished);
    window->openStartupModel(writeMesh(QStringLiteral("arch.ply"), new Mesh(*arch.mesh)));
    ASSERT_TRUE(read.wait(30000));
    Wizard* wizard = window->getWizard();
    auto* choice = dynamic_cast<CmdWizardChoice*>(wizard->getCommand(0));
    ASSERT_NE(choice, nullptr);
    click(ui->pbWorkFlows);
    click(choice->workflowButton(kBondingWorkflowButton));
    ASSERT_EQ(wizard->getWizardScheme(), 42);
    // The model preparation leaves the arch with its undercuts blocked; the
    // template arch is oriented and has none.
    scene->setObject(new Mesh(*arch.mesh), QStringLiteral("upper_undercut"), false, true);

    // Segmentation: five teeth of the run, seen from the gum side.
    wizard->navigateTo(int(wizard->getSteps().indexOf(kSegmentationStep)));
    auto* segmentation = dynamic_cast<CmdTeethSegmentation*>(wizard->getCommand(kSegmentationStep));
    ASSERT_NE(segmentation, nullptr);
    ASSERT_TRUE(segmentation->isStarted());
    click(ui->pbStartSegmentation);
    click(window->getOverlayUI()->getTopViewButton());
    for (int tooth : {17, 16, 15, 14, 13}) ASSERT_NO_FATAL_FAILURE(segmentNext(segmentation, tooth));
    click(ui->pbStartSegmentation);

    // Next: the brackets are placed on the segmented teeth.
    click(ui->tbNext);
    ASSERT_TRUE(waitForStep(kBracketStep));
    auto* brackets = dynamic_cast<CmdBrackets*>(wizard->getCommand(kBracketStep));
    ASSERT_NE(brackets, nullptr);
    ASSERT_TRUE(brackets->isStarted());
    for (const char* tooth : {"16", "15", "14", "13"})
        ASSERT_NE(scene->getObjectByName(QStringLiteral("bracket_") + tooth), nullptr) << tooth;
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("bracket_17")), nullptr);

    // Table C by its tab, confirmed.
    answer = QMessageBox::Ok;
    click(window->findChild<QToolButton*>(QStringLiteral("tbTabUC")));
    EXPECT_EQ(bracketmarkers::value(scene, QStringLiteral("upperTable")), 2);
    EXPECT_TRUE(window->findChild<QToolButton*>(QStringLiteral("tbTabUC"))->isChecked());

    // The bracket of tooth 15 moved one step toward the incisal edge.
    click(pushButton(QStringLiteral("pbTooth15")));
    ASSERT_NE(brackets->getBracketEditor(), nullptr);
    EXPECT_FALSE(ui->tbNext->isVisible());
    Mesh* bracket = scene->getObjectByName(QStringLiteral("bracket_15"))->getMesh();
    const point before = bracket->getXrefO();
    click(ui->pbIncisal);
    bracket = scene->getObjectByName(QStringLiteral("bracket_15"))->getMesh();
    EXPECT_GT(meshkernel::dist(bracket->getXrefO(), before), 0.05f);
    const point moved = bracket->getXrefO();
    click(ui->pbCloseEditor);
    EXPECT_EQ(brackets->getBracketEditor(), nullptr);

    // Next: the transfer-bite definition is built on leaving; the bite step
    // finalizes it on the pool.
    click(ui->tbNext);
    ASSERT_TRUE(waitForStep(kBiteStep));
    ASSERT_NE(scene->getObjectByName(QStringLiteral("bite_def_upper")), nullptr);
    ASSERT_NE(scene->getObjectByName(QStringLiteral("bite_upper")), nullptr);
    auto* bite = dynamic_cast<CmdTransferBite*>(wizard->getCommand(kBiteStep));
    ASSERT_NE(bite, nullptr);
    QSignalSpy built(bite, &CmdTransferBite::transferBiteBuilt);
    const size_t asked = boxes.size();
    click(ui->pbPreviewTransferBite);
    ASSERT_TRUE(built.wait(180000));
    ASSERT_TRUE(built.at(0).at(0).toBool()) << (boxes.size() > asked ? boxes.back().informative.toStdString() : "");
    // The teeth the run did not segment are named before the bite is built.
    ASSERT_EQ(boxes.size(), asked + 1);
    EXPECT_TRUE(boxes.back().text.startsWith("The transfer bite leaves out 1.2, 1.1, 2.1")) << boxes.back().text.toStdString();
    Object3D* result = scene->getObjectByName(QStringLiteral("transfer_bite_upper"));
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(solidcheck::isSolid(result->getMesh()));
    {
        // The holes of the brackets: faces of the bite lie on the grown cutters' walls.
        const std::vector<Mesh*> cutters = bite->cuttersOf(true, bite->holeOffset());
        ASSERT_FALSE(cutters.empty());
        for (Mesh* cutter : cutters) {
            const meshkernel::meshDistance walls(cutter);
            size_t onWalls = 0;
            for (const point& v : result->getMesh()->vertices) onWalls += walls.getUnsignedDistanceFrom(v) < 1e-3f;
            EXPECT_GT(onWalls, 8u);
            delete cutter;
        }
    }
    // Exported as the user names it: a solid on disk.
    fileAnswer = dir.filePath(QStringLiteral("bite.stl"));
    QSignalSpy exported(bite, &CmdTransferBite::transferBiteExported);
    click(ui->pbExportTransferBite);
    ASSERT_TRUE(exported.wait(60000));
    ASSERT_TRUE(exported.at(0).at(0).toBool());
    std::unique_ptr<Mesh> onDisk(readModelFile(dir.filePath(QStringLiteral("bite.stl"))));
    ASSERT_NE(onDisk, nullptr);
    EXPECT_TRUE(solidcheck::isSolid(onDisk.get()));
    const size_t biteFaces = result->getMesh()->faces.size();

    // Saved and opened again: the design is all there.
    const QString path = dir.filePath(QStringLiteral("bonding.vsp"));
    fileAnswer = path;
    fileAction(QStringLiteral("Save project..."))->trigger();
    ASSERT_TRUE(waitSaved());
    window.reset();
    MainWindow reopened(prefs);
    CustomOpenGLScene* back = reopened.getScene();
    ASSERT_TRUE(
        openInWindow(reopened, [&] { return back->getObjectByName(QStringLiteral("bite_def_upper")) != nullptr; }));
    ASSERT_NE(back->getObjectByName(QStringLiteral("transfer_bite_upper")), nullptr);
    EXPECT_EQ(back->getObjectByName(QStringLiteral("transfer_bite_upper"))->getMesh()->faces.size(), biteFaces);
    EXPECT_TRUE(reopened.getWizard()->getCommand(kBiteStep)->isCompleted());
    EXPECT_NE(back->getObjectByName(QStringLiteral("bite_def_upper")), nullptr);
    ASSERT_NE(back->getObjectByName(QStringLiteral("bracket_15")), nullptr);
    EXPECT_LT(meshkernel::dist(back->getObjectByName(QStringLiteral("bracket_15"))->getMesh()->getXrefO(), moved),
              1e-3f);
    EXPECT_EQ(bracketmarkers::value(back, QStringLiteral("upperTable")), 2);
    EXPECT_EQ(bracketmarkers::value(back, QStringLiteral("bracketScheme")), 0);
    EXPECT_NE(back->getMarkerByName(QStringLiteral("bracketUsed_15")), nullptr);
}

// The whole road of indirect bonding with a tooth done again after the brackets
// step: a double click beside the arch answered, every pick made in the view the
// segmentation turns the arch to; after
// the brackets, back to the segmentation, tooth 15 deleted with its button and
// segmented anew; brackets again, the transfer bite defined behind the busy
// page, finalized, exported and read back from disk as a printable solid (CGAL).
TEST_F(BracketSession, ToothSegmentedAgainAfterTheBracketsThenBiteExportedAsASolid)
{
    QSignalSpy read(window.get(), &MainWindow::startupModelFinished);
    window->openStartupModel(writeMesh(QStringLiteral("arch.ply"), new Mesh(*arch.mesh)));
    ASSERT_TRUE(read.wait(30000));
    Wizard* wizard = window->getWizard();
    auto* choice = dynamic_cast<CmdWizardChoice*>(wizard->getCommand(0));
    ASSERT_NE(choice, nullptr);
    click(ui->pbWorkFlows);
    click(choice->workflowButton(kBondingWorkflowButton));
    ASSERT_EQ(wizard->getWizardScheme(), 42);
    scene->setObject(new Mesh(*arch.mesh), QStringLiteral("upper_undercut"), false, true);

    wizard->navigateTo(int(wizard->getSteps().indexOf(kSegmentationStep)));
    auto* segmentation = dynamic_cast<CmdTeethSegmentation*>(wizard->getCommand(kSegmentationStep));
    ASSERT_NE(segmentation, nullptr);
    click(ui->pbStartSegmentation);
    // A double click beside the arch is said, and the pick is asked again.
    const QPoint beside = pixelBesideTheModels();
    ASSERT_NE(beside, QPoint(-1, -1));
    QTest::mouseDClick(view(), Qt::LeftButton, Qt::NoModifier, beside);
    EXPECT_EQ(scene->getMessageItem()->getMessage(),
              Command::missedPickReason() + "\n\n" + segmentation->getPickPointMessageFor(QStringLiteral("17"), 0));
    EXPECT_TRUE(scene->getMessageItem()->isVisible());
    EXPECT_EQ(segmentation->getPickCount(), 0);
    EXPECT_EQ(scene->getMarkerByName(QStringLiteral("tooth_point_0")), nullptr);
    for (int tooth : {17, 16, 15, 14, 13}) ASSERT_NO_FATAL_FAILURE(segmentNext(segmentation, tooth));
    click(ui->pbStartSegmentation);
    click(ui->tbNext);
    ASSERT_TRUE(waitForStep(kBracketStep));
    ASSERT_NE(scene->getObjectByName(QStringLiteral("bracket_15")), nullptr);

    // Back to the segmentation: tooth 15 deleted and segmented again.
    click(ui->tbPrev);
    ASSERT_TRUE(waitForStep(kSegmentationStep));
    ASSERT_TRUE(segmentation->isStarted());
    answer = QMessageBox::Ok;
    QToolButton* remove = window->findChild<QToolButton*>(QStringLiteral("tbTooth15"));
    click(remove);
    EXPECT_FALSE(remove->isChecked());
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("tooth_15")), nullptr);
    click(ui->pbStartSegmentation);
    ASSERT_NO_FATAL_FAILURE(segmentNext(segmentation, 15));
    click(ui->pbStartSegmentation);
    EXPECT_TRUE(remove->isChecked());
    ASSERT_NE(scene->getObjectByName(QStringLiteral("tooth_15")), nullptr);

    // The brackets placed again, the new tooth 15 with its bracket.
    click(ui->tbNext);
    ASSERT_TRUE(waitForStep(kBracketStep));
    Object3D* bracket = scene->getObjectByName(QStringLiteral("bracket_15"));
    ASSERT_NE(bracket, nullptr);
    const Mesh* tooth = scene->getObjectByName(QStringLiteral("tooth_15"))->getMesh();
    const meshkernel::meshDistance onTooth(const_cast<Mesh*>(tooth));
    EXPECT_LT(onTooth.getUnsignedDistanceFrom(bracket->getMesh()->getXrefO()), 0.5f) << "the bracket sits on the crown";

    // The transfer bite: defined on leaving the step, behind the busy page.
    QSignalSpy defined(wizard->getCommand(kBracketStep), &Command::completedPostProcessing);
    click(ui->tbNext);
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), Ui_MainFrame::PageWaiterIndex);
    ASSERT_TRUE(defined.count() > 0 || defined.wait(60000));
    ASSERT_TRUE(waitForStep(kBiteStep));
    auto* bite = dynamic_cast<CmdTransferBite*>(wizard->getCommand(kBiteStep));
    ASSERT_NE(bite, nullptr);
    ASSERT_NE(scene->getObjectByName(QStringLiteral("bite_upper")), nullptr);
    QSignalSpy built(bite, &CmdTransferBite::transferBiteBuilt);
    click(ui->pbPreviewTransferBite);
    ASSERT_TRUE(built.wait(180000));
    ASSERT_TRUE(built.at(0).at(0).toBool()) << (boxes.empty() ? "" : boxes.back().informative.toStdString());

    // Exported on the pool and read back from disk: a printable solid.
    fileAnswer = dir.filePath(QStringLiteral("bite_again.stl"));
    QSignalSpy exported(bite, &CmdTransferBite::transferBiteExported);
    click(ui->pbExportTransferBite);
    ASSERT_TRUE(exported.wait(60000));
    ASSERT_TRUE(exported.at(0).at(0).toBool());
    EXPECT_TRUE(sessiontest::closedManifoldFile(fileAnswer, true));
}
