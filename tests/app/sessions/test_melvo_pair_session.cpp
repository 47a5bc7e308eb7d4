// The Melvo scheme on two real scans of one mouth as a user starts it in a
// shown main window: the upper arch opened at start, the Melvo workflow
// chosen, the lower arch imported on the first page; the orientation shows both
// arches (the lower one seen through), says before anything is built that the
// lower arch overlaps the upper one (these scans are not registered to each
// other) and what to do, and takes every double click on the upper arch where
// the lower one lies in front of it (the lower scan moved over the upper
// crowns). Skipped where the scans are absent.
#include <QSignalSpy>

#include <array>
#include <memory>

#include <gtest/gtest.h>

#include "menu/cmdeditor.h"
#include "AppMeshFiles.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "RealScanFiles.h"
#include "RealScanLabels.h"
#include "SessionTestKit.h"
#include "steps/cmdorthomodelsorienter/cmdorthomodelsorienter.h"
#include "steps/cmdunloadingbars/cmdunloadingbars.h"
#include "wizard.h"

namespace {

using meshkernel::Mesh;
using meshkernel::point;

constexpr int kMelvoScheme = 23;

class MelvoPair : public sessiontest::SessionTest {
protected:
    void SetUp() override
    {
        if (!realscans::present()) GTEST_SKIP() << realscans::absentReason();
        SessionTest::SetUp();
    }
};

}  // namespace

TEST_F(MelvoPair, OrientationShowsBothArchesSaysTheyOverlapAndPicksTheUpperOne)
{
    Wizard* wizard = nullptr;
    QSignalSpy read(window.get(), &MainWindow::startupModelFinished);
    window->openStartupModel(QString::fromStdString(realscans::stlPath(realscans::kUpperA)));
    ASSERT_TRUE(read.wait(30000));
    ASSERT_NO_FATAL_FAILURE(chooseWorkflow(kMelvoScheme));
    wizard = window->getWizard();
    // The lower scan of the same mouth moved 10 mm to the side the upper
    // crowns point to (+y in these files): over the upper crowns, in front of
    // them as the orientation shows the upper arch.
    std::unique_ptr<Mesh> lowerScan(readModelFile(QString::fromStdString(realscans::stlPath(realscans::kLowerA))));
    ASSERT_NE(lowerScan, nullptr);
    const float rise = 10.0f;
    for (point& v : lowerScan->vertices) v[1] += rise;
    fileAnswer = writeMesh(QStringLiteral("lower.stl"), lowerScan.release());
    ASSERT_NO_FATAL_FAILURE(click(ui->pbImportLowerArch));
    ASSERT_TRUE(scenetest::waitFor([this] { return scene->getObjectByName("lowerArch") && window->getEditorCommand()->isOpen(); }, 60000));
    ASSERT_NO_FATAL_FAILURE(click(ui->pbCancelEditorChanges));
    ASSERT_TRUE(scenetest::waitFor([this] { return ui->tbNext->isEnabled(); }, 10000));
    Object3D* upper = scene->getObjectByName("upperArch");
    Object3D* lower = scene->getObjectByName("lowerArch");
    const std::vector<int> labels =
        realscanlabels::faceLabels(QString::fromStdString(realscans::plyPath(realscans::kUpperA)), *upper->getMesh());
    std::array<point, 5> picks;
    ASSERT_TRUE(realscanlabels::orientationPicks(*upper->getMesh(), labels, true, picks));

    // Into the orientation: the question comes before anything is built.
    boxes.clear();
    ASSERT_NO_FATAL_FAILURE(click(ui->tbNext));
    auto* orienter = dynamic_cast<CmdOrthoModelsOrienter*>(wizard->getCommand(1));
    ASSERT_TRUE(scenetest::waitFor([orienter] { return orienter->getStep() == 3; }, 10000));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith("The lower arch overlaps the upper arch")) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].informative.contains("in occlusion")) << boxes[0].informative.toStdString();
    EXPECT_TRUE(upper->isVisible());
    EXPECT_TRUE(lower->isVisible());
    EXPECT_LT(lower->getOpacity(), 1.0f) << "the lower arch is seen through";

    // Every pick is taken on the upper arch, also where the lower one is in front.
    int behind = 0;
    QSignalSpy oriented(orienter, &Command::definitionAdded);
    for (size_t k = 0; k < picks.size(); ++k) {
        float origin[3], direction[3], hit[3];
        int face = -1;
        scene->getPickingData(pixelOf(picks[k]), origin, direction);
        if (lower->IntersectWithRay(origin, direction, hit, face) &&
            meshkernel::dist(point(hit[0], hit[1], hit[2]), point(origin[0], origin[1], origin[2])) <
                meshkernel::dist(picks[k], point(origin[0], origin[1], origin[2])) - 0.5f)
            ++behind;
        ASSERT_NO_FATAL_FAILURE(doubleClickOn(picks[k]));
        if (k < 4) {
            ASSERT_EQ(orienter->getRefPoints().size(), k + 1) << "pick " << k;
            EXPECT_LT(meshkernel::dist(orienter->getRefPoints().back()->getMarkerPoint(), picks[k]), 0.5f) << "pick " << k;
        }
    }
    EXPECT_GT(behind, 0) << "no pick had the lower arch in front of it";
    ASSERT_TRUE(oriented.count() > 0 || oriented.wait(60000));
    // The oriented copy carries the lower arch along, seen through.
    Object3D* copy = orienter->getOppositeCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isVisible());
    EXPECT_LT(copy->getOpacity(), 1.0f);
    EXPECT_TRUE(orienter->getArchOverlap().overlaps());

    // On to the bars (the unloading areas are optional): a bar's two picks on
    // the upper arch where the hidden lower arch lies in front of it are taken.
    ASSERT_NO_FATAL_FAILURE(click(ui->tbNext));
    ASSERT_TRUE(onStep(int(wizard->getSteps().indexOf(10))));
    ASSERT_NO_FATAL_FAILURE(click(ui->tbNext));
    ASSERT_TRUE(onStep(int(wizard->getSteps().indexOf(11))));
    auto* bars = dynamic_cast<CmdUnloadingBars*>(wizard->getCommand(11));
    ASSERT_TRUE(bars && bars->isStarted());
    ASSERT_FALSE(lower->isVisible());
    ASSERT_NO_FATAL_FAILURE(click(ui->pbUBarRight));
    std::vector<point> covered;
    const Mesh* u = upper->getMesh();
    for (size_t i = 0; i < u->vertices.size() && covered.size() < 2; i += 7) {
        const point& v = u->vertices[i];
        const QPoint at = pixelOf(v);
        if (!view()->rect().adjusted(20, 20, -20, -20).contains(at)) continue;
        float origin[3], direction[3], hit[3];
        int face = -1;
        scene->getPickingData(at, origin, direction);
        const point o(origin[0], origin[1], origin[2]);
        if (!upper->IntersectWithRay(origin, direction, hit, face) || meshkernel::dist(point(hit[0], hit[1], hit[2]), v) > 0.3f)
            continue;  // not the upper arch's first surface there
        if (!lower->IntersectWithRay(origin, direction, hit, face) ||
            meshkernel::dist(point(hit[0], hit[1], hit[2]), o) > meshkernel::dist(v, o) - 1.0f)
            continue;  // the lower arch is not in front there
        if (!covered.empty() && meshkernel::dist(covered.front(), v) < 6.0f) continue;
        covered.push_back(v);
    }
    ASSERT_EQ(covered.size(), 2u) << "no place where the lower arch lies in front of the upper one";
    for (const point& p : covered) ASSERT_NO_FATAL_FAILURE(doubleClickOn(p));
    EXPECT_NE(bars->getEditor(), nullptr) << "the bar's picks were not taken";
}
