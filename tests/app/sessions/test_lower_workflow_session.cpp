// The lower workflows on every real lower arch, walked as a user walks them in
// a shown main window: the scan opened at start (the program opens it as the
// upper arch), the lower workflow chosen and the open scan confirmed as the
// lower arch, oriented by double clicks on its crowns' tips (worked out from
// the scan's tooth labels), and the lower expander placed by the program.
// Skipped where the scans are absent.
#include <QDir>
#include <array>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>

#include <algorithm>
#include <iostream>
#include <cmath>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "KDtree.h"
#include "Mesh.h"
#include "Object3D.h"
#include "RealScanFiles.h"
#include "RealScanLabels.h"
#include "SessionTestKit.h"
#include "steps/cmdorthomodelsorienter/cmdorthomodelsorienter.h"
#include "steps/cmdrpepositioner/cmdrpepositioner.h"
#include "steps/cmdwizardchoice/cmdwizardchoice.h"
#include "wizard.h"

namespace {

using meshkernel::Mesh;
using meshkernel::point;

constexpr int kK3164Button = 5;   // the K3164 family: scheme 13 on the upper arch, 15 on the lower
constexpr int kLowerK3164 = 15;

// The stems of the labelled lower arches of the real-scan folder.
std::vector<std::string> lowerArches()
{
    std::vector<std::string> stems;
    if (!realscans::present()) return {"none"};
    for (const QString& f : QDir(QString::fromStdString(realscans::folder()))
                                .entryList({QStringLiteral("lower_arch_*.ply")}, QDir::Files, QDir::Name))
        stems.push_back(f.chopped(4).toStdString());
    return stems.empty() ? std::vector<std::string>{"none"} : stems;
}

class LowerWorkflow : public sessiontest::SessionTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        if (!realscans::present() || GetParam() == "none") GTEST_SKIP() << realscans::absentReason();
        SessionTest::SetUp();
    }

    // The scan opened at start, the lower workflow of the K3164 family chosen
    // and the open scan confirmed as its arch.
    void openAndChooseLower()
    {
        QSignalSpy read(window.get(), &MainWindow::startupModelFinished);
        window->openStartupModel(QString::fromStdString(realscans::stlPath(GetParam())));
        ASSERT_TRUE(read.wait(30000));
        ASSERT_TRUE(read.at(0).at(0).toBool());
        wizard = window->getWizard();
        ASSERT_NE(scene->getObjectByName("upperArch"), nullptr) << "a scan opened at start is the upper arch";
        auto* choice = dynamic_cast<CmdWizardChoice*>(wizard->getCommand(0));
        ASSERT_NE(choice, nullptr);
        ASSERT_NO_FATAL_FAILURE(click(ui->pbWorkFlows));
        ASSERT_NO_FATAL_FAILURE(click(choice->workflowButton(kK3164Button)));
        const size_t asked = boxes.size();
        answer = QMessageBox::Ok;
        ASSERT_NO_FATAL_FAILURE(click(ui->rbWorkLower));
        ASSERT_EQ(wizard->getWizardScheme(), kLowerK3164);
        ASSERT_EQ(boxes.size(), asked + 1) << "the open scan's arch is asked";
        EXPECT_EQ(boxes.back().text, "Use the open scan as the lower arch?");
        ASSERT_NE(scene->getObjectByName("lowerArch"), nullptr);
        EXPECT_EQ(scene->getObjectByName("upperArch"), nullptr);
        ASSERT_TRUE(scenetest::waitFor([this] { return ui->tbNext->isEnabled(); }, 2000))
            << "Next after the scan became the lower arch";
    }

    // The scan's labels on the arch as opened.
    void readTeeth()
    {
        const Mesh* arch = scene->getObjectByName("lowerArch")->getMesh();
        labels = realscanlabels::faceLabels(QString::fromStdString(realscans::plyPath(GetParam())), *arch);
        ASSERT_EQ(labels.size(), arch->faces.size()) << "the labels of " << GetParam();
    }

    // Next to the orientation, the five reference points double-clicked on the
    // crowns' tips (the incisors, then the first molar and premolar of each side
    // in the order the prompts name them), the orientation computed.
    void orient()
    {
        ASSERT_NO_FATAL_FAILURE(click(ui->tbNext));
        auto* orienter = dynamic_cast<CmdOrthoModelsOrienter*>(wizard->getCommand(1));
        ASSERT_NE(orienter, nullptr);
        ASSERT_TRUE(scenetest::waitFor([orienter] { return orienter->getStep() == 3; }, 10000));
        std::array<point, 5> picks;
        ASSERT_TRUE(realscanlabels::orientationPicks(*scene->getObjectByName("lowerArch")->getMesh(), labels, false, picks))
            << "too few teeth among the labels";
        QSignalSpy oriented(orienter, &Command::definitionAdded);
        for (const point& p : picks) ASSERT_NO_FATAL_FAILURE(doubleClickOn(p));
        ASSERT_TRUE(oriented.count() > 0 || oriented.wait(60000)) << "no orientation came of the picks";
    }

    Wizard* wizard = nullptr;
    std::vector<int> labels;
};

}  // namespace

// The lower arch oriented is looked at from its crowns' side, and so is the
// expander step, titled for a lower arch; the lower expander the program
// places rests on the lingual gum behind the front teeth, clear of every
// crown (the line printed says where it ends); a typed value that moves it
// off the view brings the view along.
TEST_P(LowerWorkflow, LowerExpanderFromAScanOpenedAtStart)
{
    ASSERT_NO_FATAL_FAILURE(openAndChooseLower());
    ASSERT_NO_FATAL_FAILURE(readTeeth());
    ASSERT_NO_FATAL_FAILURE(orient());
    EXPECT_LT(scene->getPickingDirection()[1], -0.9f) << "the oriented lower arch is not seen from its crowns";
    ASSERT_NO_FATAL_FAILURE(click(ui->tbNext));
    ASSERT_TRUE(onStep(int(wizard->getSteps().indexOf(2))));
    auto* positioner = dynamic_cast<CmdRPEPositioner*>(wizard->getCommand(2));
    ASSERT_TRUE(scenetest::waitFor([positioner] { return positioner->getWorkingExpander() != nullptr; }, 30000));
    EXPECT_LT(scene->getPickingDirection()[1], -0.9f) << "the expander step does not look at the crowns";
    EXPECT_EQ(ui->l0_RPE->text(), "Lower expander model definition");

    // Where it ends, judged by the scan's labels: against the gum, clear of the crowns.
    Object3D* expander = positioner->getWorkingExpander();
    Mesh* e = expander->getMesh();
    e->need_bbox(true);
    const Mesh* arch = scene->getObjectByName("lowerArch")->getMesh();
    const meshkernel::KDtree onExpander(e->vertices);
    float crown = 1e9f, gum = 1e9f;
    for (size_t f = 0; f < arch->faces.size(); ++f)
        for (int k = 0; k < 3; ++k) {
            const point& v = arch->vertices[size_t(arch->faces[f][k])];
            const int near = onExpander.closest_to_pt_idx(v.data(), 100.0f);
            if (near < 0) continue;
            const float d = meshkernel::dist(v, e->vertices[size_t(near)]);
            (labels[f] ? crown : gum) = std::min(labels[f] ? crown : gum, d);
        }
    const CmdRPEPositioner::LowerPlacement placed = positioner->getLastLowerPlacement();
    std::cout << "[lower expander] " << GetParam() << ": front " << placed.frontBehindIncisors
              << " mm behind the interincisal point, bottom " << placed.bottomBelowIncisors
              << " mm below its height, start moved back " << placed.movedBack << " mm; nearest crown " << crown
              << " mm, nearest gum " << gum << " mm" << std::endl;
    EXPECT_TRUE(placed.onArch) << "the expander came to rest on nothing";
    EXPECT_LT(gum, 1.5f) << "not against the gum";
    EXPECT_GT(crown, 0.5f) << "touching a crown";
    EXPECT_LT(std::fabs(0.5f * (e->bbox.min[0] + e->bbox.max[0])), 1.5f);

    // Typed values that move it far: the view follows.
    for (QDoubleSpinBox* box : {ui->dsbTransf1_RPE, ui->dsbTransf0_RPE}) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->setValue(box == ui->dsbTransf1_RPE ? -10.0 : 45.0);
        // Where it is drawn: its bounding sphere round its drawn centre.
        point lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
        positioner->getWorkingExpander()->updateBBox(lo, hi);
        const QPoint a = pixelOf(lo), b = pixelOf(hi);
        EXPECT_TRUE(view()->rect().contains(a) && view()->rect().contains(b))
            << a.x() << "," << a.y() << " " << b.x() << "," << b.y();
    }
}

INSTANTIATE_TEST_SUITE_P(Scans, LowerWorkflow, ::testing::ValuesIn(lowerArches()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.substr(0, info.param.find("_ios"));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
