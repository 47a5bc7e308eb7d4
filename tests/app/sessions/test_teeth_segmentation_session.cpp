// Teeth segmentation as a user goes through it in a shown main window: an arch
// scan made of the tooth templates is opened at start, the indirect bonding
// workflow chosen and its segmentation step entered; two teeth are segmented
// with double clicks on the view, a margin-line handle of one is dragged over
// the arch by double clicks, the new line applied (the tooth is cut again),
// and the segmentation of that tooth undone with its remove button.
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Curve3D.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "OverlayLogFrame.h"
#include "SessionTestKit.h"
#include "TemplateArch.h"
#include "steps/cmdteethsegmentation/cmdteethsegmentation.h"
#include "steps/cmdwizardchoice/cmdwizardchoice.h"
#include "wizard.h"

namespace {

using meshkernel::Mesh;
using meshkernel::point;

constexpr int kIndirectBondingButton = 20;
constexpr int kSegmentationCommand = 16;

class TeethSegmentationSession : public sessiontest::SessionTest {
protected:
    QToolButton* toolButton(const QString& name) const { return window->findChild<QToolButton*>(name); }
    QPushButton* pushButton(const QString& name) const { return window->findChild<QPushButton*>(name); }
    // The step's double clicks for one tooth, buccal then lingual; waits for
    // its identification.
    void segment(CmdTeethSegmentation* command, int tooth)
    {
        ASSERT_EQ(command->getQueue().value(command->getQueueIndex()), QString::number(tooth));
        point buccal, lingual;
        templatearch::picksFor(arch, tooth, buccal, lingual);
        QSignalSpy identified(command, &CmdTeethSegmentation::toothIdentificationFinished);
        ASSERT_NO_FATAL_FAILURE(doubleClickOn(buccal));
        ASSERT_EQ(command->getPickCount(), 1);
        ASSERT_NO_FATAL_FAILURE(doubleClickOn(lingual));
        ASSERT_TRUE(identified.count() > 0 || identified.wait(30000));
        ASSERT_EQ(identified.at(0).at(0).toString(), QString::number(tooth));
        ASSERT_TRUE(identified.at(0).at(1).toBool());
    }

    templatearch::SyntheticArch arch = templatearch::buildArch(true);
};

}  // namespace

TEST_F(TeethSegmentationSession, TwoTeethAMovedMarginHandleAppliedAndOneToothUndone)
{
    QSignalSpy read(window.get(), &MainWindow::startupModelFinished);
    window->openStartupModel(writeMesh(QStringLiteral("arch.ply"), new Mesh(*arch.mesh)));
    ASSERT_TRUE(read.wait(30000));
    ASSERT_TRUE(read.at(0).at(0).toBool());
    Wizard* wizard = window->getWizard();
    auto* choice = dynamic_cast<CmdWizardChoice*>(wizard->getCommand(0));
    ASSERT_NE(choice, nullptr);
    click(ui->pbWorkFlows);
    click(choice->workflowButton(kIndirectBondingButton));
    ASSERT_EQ(wizard->getWizardScheme(), 42);
    const int step = int(wizard->getSteps().indexOf(kSegmentationCommand));
    ASSERT_GT(step, 0);
    wizard->navigateTo(step);
    ASSERT_EQ(wizard->getCurrentStep(), step);
    auto* command = dynamic_cast<CmdTeethSegmentation*>(wizard->getCommand(kSegmentationCommand));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isStarted());
    Object3D* upper = scene->getObjectByName(QStringLiteral("upperArch"));
    ASSERT_NE(upper, nullptr);
    ASSERT_EQ(upper->getMesh()->vertices.size(), arch.mesh->vertices.size());

    // A run: the first two teeth of the queue, seen from the gum side where
    // every cervical border shows, then the run stopped.
    click(ui->pbStartSegmentation);
    EXPECT_EQ(ui->pbStartSegmentation->text(), "Stop segmentation");
    click(window->getOverlayUI()->getTopViewButton());
    ASSERT_NO_FATAL_FAILURE(segment(command, 17));
    ASSERT_NO_FATAL_FAILURE(segment(command, 16));
    click(ui->pbStartSegmentation);
    EXPECT_EQ(ui->pbStartSegmentation->text(), "Start segmentation");
    for (const char* tooth : {"16", "17"}) {
        SCOPED_TRACE(tooth);
        EXPECT_NE(scene->getObjectByName(QStringLiteral("tooth_") + tooth), nullptr);
        EXPECT_NE(scene->getCurveByName(QStringLiteral("marginLine_") + tooth), nullptr);
        EXPECT_TRUE(toolButton(QStringLiteral("tbTooth") + tooth)->isChecked());
    }
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("tooth_15")), nullptr);
    EXPECT_TRUE(command->isDefined());

    // The editor of tooth 16, its margin line on handles.
    click(pushButton(QStringLiteral("pbTooth16")));
    ASSERT_EQ(command->getEditedTooth(), "16");
    click(ui->pbEditMarginLine);
    ASSERT_GE(scene->getAllMarkerStartingWithName(QStringLiteral("mlh_")).size(), 14);
    click(window->getOverlayUI()->getTopViewButton());
    Curve3D* line = scene->getCurveByName(QStringLiteral("marginLine_16"));
    ASSERT_NE(line, nullptr);
    const std::vector<point> traced = line->getTessellation(false);

    // The handle is double-clicked from the gum side, just outside the crown's
    // border; then, from the occlusal side, the crown 1 mm inside the border:
    // the handle goes there and the line is traced again through it.
    Marker3D* handle = scene->getMarkerByName(QStringLiteral("mlh_4"));
    ASSERT_NE(handle, nullptr);
    const point from = handle->getMarkerPoint();
    const point centre = arch.centre.at(16);
    const point out = meshkernel::normalized(point(from[0] - centre[0], 0.0f, from[2] - centre[2]));
    QSignalSpy edited(scene, &CustomOpenGLScene::pointEdited);
    ASSERT_NO_FATAL_FAILURE(doubleClickOn(from + out * 0.1f));
    ASSERT_EQ(scene->getCurrentSelectedMarker(), handle);
    click(window->getOverlayUI()->getBottomViewButton());
    ASSERT_NO_FATAL_FAILURE(doubleClickOn(from - out * 1.0f));
    ASSERT_EQ(edited.count(), 1);
    const point to = handle->getMarkerPoint();
    EXPECT_LT(to[1], from[1] - 1.0f) << "on the crown";
    const std::vector<point> retraced = line->getTessellation(false);
    EXPECT_NE(retraced, traced);
    // Through the arch's vertex nearest to the handle.
    const std::vector<point>& onArch = upper->getMesh()->vertices;
    const point snapped = *std::min_element(onArch.begin(), onArch.end(), [&to](const point& a, const point& b) {
        return meshkernel::dist2(a, to) < meshkernel::dist2(b, to);
    });
    float nearest = 1e9f;
    for (const point& p : retraced) nearest = std::min(nearest, meshkernel::len(p - snapped));
    EXPECT_LT(nearest, 1e-4f) << "the line runs through the moved handle";

    // Applied: leaving the margin-line edit cuts the tooth again along the new
    // line, in the same frame.
    Object3D* tooth = scene->getObjectByName(QStringLiteral("tooth_16"));
    ASSERT_NE(tooth, nullptr);
    const std::vector<Mesh::Face> cutBefore = tooth->getMesh()->faces;
    const point frame = tooth->getMesh()->getXrefO();
    click(ui->pbEditMarginLine);
    EXPECT_TRUE(scene->getAllMarkerStartingWithName(QStringLiteral("mlh_")).isEmpty());
    tooth = scene->getObjectByName(QStringLiteral("tooth_16"));
    ASSERT_NE(tooth, nullptr);
    EXPECT_NE(tooth->getMesh()->faces, cutBefore);
    EXPECT_EQ(tooth->getMesh()->getXrefO(), frame);
    click(ui->pbEditClose);
    EXPECT_TRUE(command->getEditedTooth().isEmpty());

    // Undone: tooth 16's remove button, the question confirmed. Tooth 17 stays
    // and a new run asks for tooth 16 again.
    answer = QMessageBox::Ok;
    const size_t asked = boxes.size();
    click(toolButton(QStringLiteral("tbTooth16")));
    ASSERT_EQ(boxes.size(), asked + 1);
    EXPECT_EQ(boxes.back().text, "Remove this segmented tooth?");
    EXPECT_FALSE(toolButton(QStringLiteral("tbTooth16"))->isChecked());
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("tooth_16")), nullptr);
    EXPECT_EQ(scene->getCurveByName(QStringLiteral("marginLine_16")), nullptr);
    EXPECT_EQ(scene->getAxisByName(QStringLiteral("az_16")), nullptr);
    EXPECT_FALSE(pushButton(QStringLiteral("pbTooth16"))->isEnabled());
    EXPECT_NE(scene->getObjectByName(QStringLiteral("tooth_17")), nullptr);
    EXPECT_TRUE(command->isDefined());
    click(ui->pbStartSegmentation);
    EXPECT_EQ(command->getQueue().value(command->getQueueIndex()), "16");
    click(ui->pbStartSegmentation);
}
