// Indirect bonding on a real scan (upper_arch_B of the labelled real scans,
// RealScanFiles.h; skipped without it), in a shown main window: the arch turned as the
// orientation step turns it and refined with its undercuts blocked as that
// step's end does; every tooth of the scan segmented at the gum-line picks of
// its labelled crown (the second molars, which the scan lacks, skipped); the
// brackets placed on the crowns with their jigs clear of the teeth, the
// transfer bite defined, finalized, exported
// and read back from disk as a printable solid (CGAL).
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "LabelledScan.h"
#include "Mesh.h"
#include "Object3D.h"
#include "RealScanFiles.h"
#include "SessionSolidKit.h"
#include "SessionTestKit.h"
#include "steps/cmdteethsegmentation/cmdteethsegmentation.h"
#include "steps/cmdtransferbite/cmdtransferbite.h"
#include "steps/cmdwizardchoice/cmdwizardchoice.h"
#include "meshDistance.h"
#include "steps/cmdorthomodelsorienter/orientationjobs.h"
#include "wizard.h"

namespace {

using meshkernel::Mesh;
using meshkernel::point;

constexpr int kBondingWorkflow = 20;
constexpr int kSegmentationStepId = 16, kBracketStepId = 17, kBiteStepId = 18;

class RealScanBonding : public sessiontest::SessionTest {
protected:
    // Waits for the wizard to stand, usable, on the step of the command.
    bool standsOn(int commandId) { return onStep(int(window->getWizard()->getSteps().indexOf(commandId))); }
};

}  // namespace

TEST_F(RealScanBonding, EveryToothSegmentedBracketsPlacedBiteExportedAsASolid)
{
    const std::string path = realscans::plyPath(realscans::kUpperB);
    const std::unique_ptr<labelledscan::Scan> scan =
        labelledscan::loadScan(path, std::string(realscans::kUpperB) + ".ply");
    if (!scan) GTEST_SKIP() << "no labelled real scan " << path;

    QSignalSpy read(window.get(), &MainWindow::startupModelFinished);
    window->openStartupModel(writeMesh(QStringLiteral("arch.ply"), new Mesh(*scan->mesh)));
    ASSERT_TRUE(read.wait(30000));
    Wizard* wizard = window->getWizard();
    auto* choice = dynamic_cast<CmdWizardChoice*>(wizard->getCommand(0));
    ASSERT_NE(choice, nullptr);
    click(ui->pbWorkFlows);
    click(choice->workflowButton(kBondingWorkflow));
    ASSERT_EQ(wizard->getWizardScheme(), 42);
    {
        // The end of the orientation step: the refined arch and the one with
        // its undercuts blocked, which the transfer bite is carved from.
        orientation::ArchJob job;
        job.source = new Mesh(*scene->getObjectByName(QStringLiteral("upperArch"))->getMesh());
        job.run();
        ASSERT_NE(job.refined, nullptr);
        ASSERT_NE(job.undercut, nullptr);
        scene->setObject(job.refined, QStringLiteral("upper_refined"), false, true);
        scene->setObject(job.undercut, QStringLiteral("upper_undercut"), false, true);
        job.refined = job.undercut = nullptr;
    }

    // Segmentation: each tooth of the run at its picks, the second molars skipped.
    wizard->navigateTo(int(wizard->getSteps().indexOf(kSegmentationStepId)));
    auto* segmentation = dynamic_cast<CmdTeethSegmentation*>(wizard->getCommand(kSegmentationStepId));
    ASSERT_NE(segmentation, nullptr);
    click(ui->pbStartSegmentation);
    std::vector<QString> identified;
    while (segmentation->getQueueIndex() >= 0 && segmentation->getQueueIndex() < segmentation->getQueue().size()) {
        const QString id = segmentation->getQueue().value(segmentation->getQueueIndex());
        const labelledscan::Scan::Tooth* tooth = nullptr;
        for (const auto& t : scan->teeth)
            if (QString::number(t.quadrant * 10 + t.position) == id) tooth = &t;
        if (!tooth) {
            click(window->findChild<QPushButton*>(QStringLiteral("pbSkipToothDefinition")));
            continue;
        }
        QSignalSpy finished(segmentation, &CmdTeethSegmentation::toothIdentificationFinished);
        emit scene->pointPickedOnObject(tooth->buccal, 0, QStringLiteral("upperArch"));
        emit scene->pointPickedOnObject(tooth->lingual, 0, QStringLiteral("upperArch"));
        ASSERT_TRUE(finished.count() > 0 || finished.wait(60000)) << id.toStdString();
        EXPECT_TRUE(finished.at(0).at(1).toBool()) << id.toStdString() << " identified";
        if (finished.at(0).at(1).toBool()) identified.push_back(id);
    }
    EXPECT_EQ(identified.size(), scan->teeth.size());
    ASSERT_TRUE(ui->pbStartSegmentation->text() == QStringLiteral("Start segmentation"));

    // The brackets: one on the crown of every segmented tooth, its jig clear.
    click(ui->tbNext);
    ASSERT_TRUE(standsOn(kBracketStepId));
    for (const QString& id : identified) {
        SCOPED_TRACE(id.toStdString());
        Object3D* bracket = scene->getObjectByName(QStringLiteral("bracket_") + id);
        ASSERT_NE(bracket, nullptr);
        Mesh* tooth = scene->getObjectByName(QStringLiteral("tooth_") + id)->getMesh();
        const meshkernel::meshDistance onTooth(tooth);
        EXPECT_LT(onTooth.getUnsignedDistanceFrom(bracket->getMesh()->getXrefO()), 0.5f) << "on the crown";
        // Its jig clears the tooth (a colliding one is red).
        Object3D* jig = scene->getObjectByName(QStringLiteral("jig_") + id);
        ASSERT_NE(jig, nullptr);
        EXPECT_NE(jig->getUniformColor(), QColor(Qt::red));
    }

    // The transfer bite: defined on leaving the step, finalized, exported.
    QSignalSpy defined(wizard->getCommand(kBracketStepId), &Command::completedPostProcessing);
    click(ui->tbNext);
    ASSERT_TRUE(defined.count() > 0 || defined.wait(120000));
    ASSERT_TRUE(standsOn(kBiteStepId));
    auto* bite = dynamic_cast<CmdTransferBite*>(wizard->getCommand(kBiteStepId));
    ASSERT_NE(bite, nullptr);
    ASSERT_NE(scene->getObjectByName(QStringLiteral("bite_upper")), nullptr);
    QSignalSpy built(bite, &CmdTransferBite::transferBiteBuilt);
    click(ui->pbPreviewTransferBite);
    ASSERT_TRUE(built.wait(600000));
    ASSERT_TRUE(built.at(0).at(0).toBool()) << (boxes.empty() ? "" : boxes.back().informative.toStdString());
    fileAnswer = dir.filePath(QStringLiteral("bite_real.stl"));
    QSignalSpy exported(bite, &CmdTransferBite::transferBiteExported);
    click(ui->pbExportTransferBite);
    ASSERT_TRUE(exported.wait(120000));
    ASSERT_TRUE(exported.at(0).at(0).toBool());
    EXPECT_TRUE(sessiontest::closedManifoldFile(fileAnswer, true));
}
