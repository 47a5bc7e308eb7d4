// Workflows on the real arch scans, as a user goes through them in a shown main
// window: the scan opened at start, the workflow chosen, the arch oriented by
// double clicks on its tips, the teeth segmented by double clicks on their gum
// line, and the design steps to exported files, every solid judged by CGAL.
// The digital distalizer on upper arch A (both sides, then a supporting tooth
// segmented again) and on upper arch B (one side). Without the scans on this
// machine the suites skip. (The Melvo appliance on the real scans is a cell of
// the real-scan suite, tests/app/realscans.)
#include <QDir>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

#include "Marker3D.h"
#include "MessageOnScene.h"
#include "Object3D.h"
#include "OverlayLogFrame.h"
#include "RealScanFiles.h"
#include "RealScanLabels.h"
#include "SessionSolidKit.h"
#include "SessionTestKit.h"
#include "steps/cmddigitaldistalizer/cmddigitaldistalizer.h"
#include "steps/cmdddtransferbite/cmdddtransferbite.h"
#include "steps/cmdorthomodelsorienter/cmdorthomodelsorienter.h"
#include "steps/cmdteethsegmentation/cmdteethsegmentation.h"
#include "steps/cmdwizardchoice/cmdwizardchoice.h"
#include "tools/scbracketeditor.h"
#include "wizard.h"

namespace {

using meshkernel::Mesh;
using meshkernel::point;

class RealScanSession : public sessiontest::SessionTest {
protected:
    void SetUp() override
    {
        if (!realscans::present()) GTEST_SKIP() << realscans::absentReason();
        SessionTest::SetUp();
    }
    // The scan opened at start and the workflow of `scheme` chosen.
    void openWith(const char* stem, int scheme)
    {
        QSignalSpy read(window.get(), &MainWindow::startupModelFinished);
        window->openStartupModel(QString::fromStdString(realscans::stlPath(stem)));
        ASSERT_TRUE(read.wait(30000));
        labels = realscanlabels::faceLabels(QString::fromStdString(realscans::plyPath(stem)), *arch());
        ASSERT_FALSE(labels.empty());
        wizard = window->getWizard();
        ASSERT_NO_FATAL_FAILURE(chooseWorkflow(scheme));
    }
    const Mesh* arch() const { return scene->getObjectByName(QStringLiteral("upperArch"))->getMesh(); }
    std::map<int, realscanlabels::Tooth> teeth(bool upper) const
    {
        return realscanlabels::teethOf(*arch(), labels, upper, realscanlabels::frameOf(*arch(), labels, upper));
    }
    // The orientation step: the interincisal point and the tips of the first
    // molars and second premolars double-clicked; then on to the next step.
    void orient(bool upper)
    {
        click(ui->tbNext);
        auto* orienter = dynamic_cast<CmdOrthoModelsOrienter*>(wizard->getCommand(1));
        ASSERT_NE(orienter, nullptr);
        ASSERT_EQ(orienter->getStep(), 3);
        ASSERT_EQ(arch()->faces.size(), labels.size());
        const auto t = teeth(upper);
        const int r = upper ? 10 : 40, l = upper ? 20 : 30;
        for (int key : {r + 1, l + 1, r + 5, r + 6, l + 5, l + 6}) ASSERT_TRUE(t.count(key)) << key;
        QSignalSpy oriented(orienter, &Command::definitionAdded);
        for (const point& p : {(t.at(r + 1).tip + t.at(l + 1).tip) * 0.5f, t.at(r + 6).tip, t.at(l + 6).tip,
                               t.at(l + 5).tip, t.at(r + 5).tip})
            ASSERT_NO_FATAL_FAILURE(doubleClickOn(p));
        ASSERT_TRUE(oriented.count() > 0 || oriented.wait(30000));
        ASSERT_TRUE(scenetest::waitFor([this] { return ui->tbNext->isVisible() && ui->tbNext->isEnabled(); }, 5000));
        const int next = wizard->getCurrentStep() + 1;
        click(ui->tbNext);
        ASSERT_TRUE(onStep(next));
    }
    // Segmentation runs over the queued teeth, each tooth by its two double
    // clicks; a tooth the templates did not fit is queued again by the next run,
    // as the user would start it.
    void segmentRun(CmdTeethSegmentation* command, bool upper)
    {
        const auto t = teeth(upper);
        for (int run = 0; run < 4 && ui->pbStartSegmentation->isEnabled(); ++run) {
            click(ui->pbStartSegmentation);
            while (command->getQueueIndex() >= 0 && command->getQueueIndex() < command->getQueue().size()) {
                const int tooth = command->getQueue().at(command->getQueueIndex()).toInt();
                SCOPED_TRACE(tooth);
                ASSERT_TRUE(t.count(tooth) && t.at(tooth).picked);
                QSignalSpy identified(command, &CmdTeethSegmentation::toothIdentificationFinished);
                const auto& pick = t.at(tooth).picks[size_t(run) % t.at(tooth).picks.size()];
                ASSERT_NO_FATAL_FAILURE(doubleClickOn(pick.first));
                ASSERT_EQ(command->getPickCount(), 1);
                ASSERT_NO_FATAL_FAILURE(doubleClickOn(pick.second));
                ASSERT_TRUE(identified.count() > 0 || identified.wait(60000));
            }
        }
    }

    Wizard* wizard = nullptr;
    std::vector<int> labels;
};

class RealScanDistalizer : public RealScanSession {
protected:
    // From the opened scan to the distalizer step: oriented, the supporting
    // teeth chosen and segmented, the bands step passed without bands (its page
    // ready to paint).
    void toDistalizer(std::initializer_list<int> supporting)
    {
        ASSERT_NO_FATAL_FAILURE(orient(true));
        segmentation = dynamic_cast<CmdTeethSegmentation*>(wizard->getCommand(19));
        ASSERT_NE(segmentation, nullptr);
        ASSERT_TRUE(segmentation->isStarted());
        EXPECT_EQ(scene->getOverlayUI()->getMessage(),
                  "Usage tip: Define the supporting teeth of the Digital Distalizer and proceed to segmentation.");
        for (int t : supporting) click(window->findChild<QToolButton*>(QStringLiteral("tbToothA%1").arg(t)));
        ASSERT_NO_FATAL_FAILURE(segmentRun(segmentation, true));
        ASSERT_TRUE(segmentation->isDefined());
        ASSERT_NO_FATAL_FAILURE(passBandsToDistalizer());
    }
    void passBandsToDistalizer()
    {
        click(ui->tbNext);
        ASSERT_TRUE(onStep(int(wizard->getSteps().indexOf(3))));
        EXPECT_TRUE(ui->hsLocalSelectionRadius->isEnabled()) << "the brush ready";
        EXPECT_TRUE(ui->pbRedefineSelection->isHidden()) << "no bands to redefine";
        click(ui->tbNext);
        ASSERT_TRUE(onStep(int(wizard->getSteps().indexOf(20))));
        design = qobject_cast<CmdDigitalDistalizer*>(wizard->getCommand(20));
        ASSERT_NE(design, nullptr);
    }
    // Each side that is not valid has its line on the view, naming the side and
    // the button of the part to move.
    ::testing::AssertionResult everyInvalidSideIsTold() const
    {
        const QString text = scene->getMessageItem()->isVisible() ? scene->getMessageItem()->getMessage() : QString();
        for (bool left : {false, true}) {
            const QString M = left ? "26" : "16";
            const QString A = left ? design->getLeftAnteriorTooth() : design->getRightAnteriorTooth();
            if (A.isEmpty()) continue;
            bool invalid = !scene->getObjectByName("bracket_" + A) || !scene->getObjectByName("bracket_" + M) ||
                           !scene->getObjectByName(left ? "dd_arm_2" : "dd_arm_1");
            for (const QString& name : {"jig_" + M, "connector_" + M, QString(left ? "dd_arm_2" : "dd_arm_1")})
                if (Object3D* o = scene->getObjectByName(name); o && o->getUniformColor() == QColor(Qt::red)) invalid = true;
            const QString side = left ? "Left side: " : "Right side: ";
            if (invalid && !text.contains(side))
                return ::testing::AssertionFailure() << side.toStdString() << "invalid and not told: " << text.toStdString();
        }
        return ::testing::AssertionSuccess();
    }
    // On to the transfer bites, finished, and the final models exported: the
    // glTF/GLB scene passes the validator, every distalizer solid and bite file
    // is a solid.
    void finishAndExport(const QStringList& solids)
    {
        click(ui->tbNext);
        ASSERT_TRUE(onStep(int(wizard->getSteps().indexOf(21))));
        auto* bite = qobject_cast<CmdDDTransferBite*>(wizard->getCommand(21));
        ASSERT_NE(bite, nullptr);
        QSignalSpy placed(bite, &CmdDDTransferBite::transferBitesPlaced);
        click(ui->pbPreviewDDTransferBite);
        ASSERT_TRUE(placed.wait(300000));
        QSignalSpy exported(bite, &CmdDDTransferBite::exportFinished);
        fileAnswer = dir.filePath("case.glb");
        click(ui->pbExportDDWebGL);
        ASSERT_TRUE(exported.wait(300000));
        ASSERT_TRUE(exported.at(0).at(0).toBool())
            << bite->lastFailedFiles().join("\n").toStdString() << (boxes.empty() ? "" : " / ")
            << (boxes.empty() ? std::string() : boxes.back().informative.toStdString());
        QProcess node;
        node.start("node", {QDir(QString::fromUtf8(vdtest::sourceDir())).filePath("scripts/gltf-validate.js"), fileAnswer});
        ASSERT_TRUE(node.waitForFinished(120000));
        EXPECT_EQ(node.exitCode(), 0) << node.readAllStandardOutput().toStdString();
        fileAnswer = dir.filePath("case.stl");
        click(ui->pbExportDD);
        ASSERT_TRUE(exported.wait(300000));
        for (const QString& name : solids) EXPECT_TRUE(sessiontest::closedManifoldFile(dir.filePath(name), true)) << name.toStdString();
    }

    CmdTeethSegmentation* segmentation = nullptr;
    CmdDigitalDistalizer* design = nullptr;
};

}  // namespace

// Both sides from the program's own layout: valid as laid out, exported. A
// supporting tooth segmented again brings its side back, valid again.
TEST_F(RealScanDistalizer, UpperArchABothSides)
{
    ASSERT_NO_FATAL_FAILURE(openWith(realscans::kUpperA, 54));
    ASSERT_NO_FATAL_FAILURE(toDistalizer({16, 14, 26, 24}));
    EXPECT_TRUE(everyInvalidSideIsTold());
    ASSERT_TRUE(design->isDefined()) << scene->getMessageItem()->getMessage().toStdString();
    EXPECT_TRUE(ui->tbNext->isEnabled());

    // Tooth 1.4 removed and segmented again: its side is laid out anew.
    click(ui->tbPrev);
    ASSERT_TRUE(onStep(int(wizard->getSteps().indexOf(3))));
    click(ui->tbPrev);
    ASSERT_TRUE(onStep(int(wizard->getSteps().indexOf(19))));
    EXPECT_FALSE(scene->getMessageItem()->isVisible() &&
                 scene->getMessageItem()->getMessage().startsWith("Invalid configuration"));
    answer = QMessageBox::Ok;
    click(window->findChild<QToolButton*>(QStringLiteral("tbTooth14")));
    ASSERT_EQ(scene->getObjectByName(QStringLiteral("tooth_14")), nullptr);
    ASSERT_NO_FATAL_FAILURE(segmentRun(segmentation, true));
    ASSERT_NO_FATAL_FAILURE(passBandsToDistalizer());
    for (const char* name : {"bracket_14", "jig_14", "dd_arm_1", "connector_16"})
        EXPECT_NE(scene->getObjectByName(QLatin1String(name)), nullptr) << name;
    EXPECT_TRUE(everyInvalidSideIsTold());
    ASSERT_TRUE(design->isDefined()) << scene->getMessageItem()->getMessage().toStdString();

    ASSERT_NO_FATAL_FAILURE(finishAndExport({"case_DigitalDistalizer_left_metal.stl", "case_DigitalDistalizer_right_metal.stl",
                                             "case_transfer_left.stl", "case_transfer_right.stl"}));
}

// The left tube moved with its editor until it is no longer level with the
// anterior tooth: the left arm goes, the view says why, and Next waits for the
// side, though the right side stays valid.
TEST_F(RealScanDistalizer, UpperArchAHalfBuiltSideHoldsNext)
{
    ASSERT_NO_FATAL_FAILURE(openWith(realscans::kUpperA, 54));
    ASSERT_NO_FATAL_FAILURE(toDistalizer({16, 14, 26, 24}));
    ASSERT_TRUE(design->isDefined()) << scene->getMessageItem()->getMessage().toStdString();
    click(ui->pbCPosteriorLeft);
    scBracketEditor* editor = design->getBracketEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(scene->getOverlayUI()->getMessage().startsWith("Usage tip: Left tube on tooth 2.6"));
    for (int k = 0; k < 40 && scene->getObjectByName("dd_arm_2"); ++k) editor->moveBracket(k < 20 ? 5 : 4, 0.05f);
    ASSERT_EQ(scene->getObjectByName("dd_arm_2"), nullptr) << "the tube stayed level with 2.4";
    click(ui->pbCPosteriorLeft);
    EXPECT_EQ(design->getBracketEditor(), nullptr);
    EXPECT_NE(scene->getObjectByName("dd_arm_1"), nullptr);
    EXPECT_TRUE(scene->getMessageItem()->getMessage().contains("Left side: the tube is not level with the anterior tooth"))
        << scene->getMessageItem()->getMessage().toStdString();
    EXPECT_FALSE(design->isDefined());
    EXPECT_FALSE(ui->tbNext->isEnabled());
}

// One side only (1.3 and 1.6 left out): the left side's parts are placed, and
// either it is valid and exported, or the view says what to move on it.
TEST_F(RealScanDistalizer, UpperArchBOneSide)
{
    ASSERT_NO_FATAL_FAILURE(openWith(realscans::kUpperB, 54));
    ASSERT_NO_FATAL_FAILURE(toDistalizer({26, 24}));
    EXPECT_TRUE(design->getRightMolarTooth().isEmpty());
    for (const char* name : {"bracket_24", "bracket_26"}) EXPECT_NE(scene->getObjectByName(QLatin1String(name)), nullptr) << name;
    EXPECT_TRUE(everyInvalidSideIsTold());
    EXPECT_FALSE(scene->getMessageItem()->getMessage().contains("Right side"));
    if (!design->isDefined()) return;
    ASSERT_NO_FATAL_FAILURE(finishAndExport({"case_DigitalDistalizer_left_metal.stl", "case_transfer_left.stl"}));
}

// A double click that hits no model (between two crowns, beside the arch) places
// no point: the view says so and asks again for the same point in the same
// words, so that the next double click is taken as the point asked for and no
// later point shifts onto the wrong tooth.
TEST_F(RealScanSession, OrientationSaysADoubleClickHitNothingAndAsksForTheSamePointAgain)
{
    ASSERT_NO_FATAL_FAILURE(openWith(realscans::kUpperA, 21));
    click(ui->tbNext);
    auto* orienter = dynamic_cast<CmdOrthoModelsOrienter*>(wizard->getCommand(1));
    ASSERT_NE(orienter, nullptr);
    ASSERT_EQ(orienter->getStep(), 3);
    const auto t = teeth(true);
    ASSERT_TRUE(t.count(11) && t.count(21) && t.count(16));
    const point incisal = (t.at(11).tip + t.at(21).tip) * 0.5f;

    // A spot in front of the incisors where the view shows no model.
    const point into = scene->getPickingDirection();
    point centre(0, 0, 0);
    for (const auto& [fdi, tooth] : t) centre += tooth.centroid / float(t.size());
    point out = incisal - centre;
    out = meshkernel::normalized(out - into * meshkernel::dot(out, into));
    const auto hitsAModel = [&](const point& p) {
        const point from = p - into * 200.0f;
        for (Object3D* o : scene->getAllObject()) {
            float hit[3];
            int face = -1;
            if (o->isVisible() && o->IntersectWithRay(from.data(), into.data(), hit, face)) return true;
        }
        return false;
    };
    point beside = incisal;
    for (float d = 1.0f; d < 40.0f && hitsAModel(beside); d += 1.0f) beside = incisal + out * d;
    ASSERT_FALSE(hitsAModel(beside));
    const auto shown = [this] { return scene->getMessageItem()->getMessage(); };

    ASSERT_NO_FATAL_FAILURE(doubleClickOn(beside));
    EXPECT_TRUE(orienter->getRefPoints().empty());
    EXPECT_TRUE(shown().startsWith(Command::missedPickReason())) << shown().toStdString();
    EXPECT_TRUE(shown().endsWith(orienter->getPickPointMessageFor(0))) << shown().toStdString();

    ASSERT_NO_FATAL_FAILURE(doubleClickOn(incisal));
    ASSERT_EQ(orienter->getRefPoints().size(), 1u);
    EXPECT_LT(meshkernel::len(orienter->getRefPoints().front()->getMarkerPoint() - incisal), 1.5f);
    EXPECT_EQ(shown(), orienter->getPickPointMessageFor(1));
    ASSERT_NO_FATAL_FAILURE(doubleClickOn(beside));
    EXPECT_EQ(orienter->getRefPoints().size(), 1u);
    EXPECT_EQ(shown(), Command::missedPickReason() + "\n\n" + orienter->getPickPointMessageFor(1));
    ASSERT_NO_FATAL_FAILURE(doubleClickOn(t.at(16).tip));
    EXPECT_EQ(orienter->getRefPoints().size(), 2u);
    EXPECT_EQ(shown(), orienter->getPickPointMessageFor(2));
}
