// The face-mask step on a real main window over a synthetic face: the tool
// opens on an incomplete mask, the sensor boxes act as one choice, Reset asks
// first, the supports are built on the pool (the panel usable again after) and
// exported as three files; a build with a part missing changes nothing.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QStackedWidget>
#include <memory>

#include <gtest/gtest.h>

#include "AppMeshFiles.h"
#include "FaceScanKit.h"
#include "SolidCheck.h"
#include "MainWindowTestKit.h"
#include "Object3D.h"
#include "TreeViewFrame.h"
#include "steps/cmdfacemaskpositioner/cmdfacemaskpositioner.h"
#include "tools/scfacemask.h"
#include "ui_treeviewframe.h"
#include "ui_mainwindow.h"
#include "wizard.h"

using meshkernel::point;

namespace {

class FaceMaskStep : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure()) return;
        ui = window->getUI();
        // The wizard at the mask's step: a change there cleans only later steps.
        window->getWizard()->setWizardSchemeSilently(35);
        window->getWizard()->setCurrentStep(int(window->getWizard()->getSteps().indexOf(15)));
        command = dynamic_cast<CmdFaceMaskPositioner*>(window->getWizard()->getCommand(15));
        ASSERT_NE(command, nullptr);
        scene->setObject(facemasktest::faceScan(), "face");
        auto z = [](float x, float y) { return 100.0f - (x * x + y * y) / 160.0f; };
        const point front(0, 30, z(0, 30)), chin(0, -60, z(0, -60));
        scene->setMarker(front.data(), 0.5f, Qt::red, "refFrontPt");
        scene->setMarker(chin.data(), 0.5f, Qt::red, "refPogonionPt");
    }
    void TearDown() override
    {
        if (command) command->leave();
        MainWindowTest::TearDown();
    }
    Ui_MainWindow* ui = nullptr;
    CmdFaceMaskPositioner* command = nullptr;
};

}  // namespace

TEST_F(FaceMaskStep, BuildOnThePoolAndExportThreeFiles)
{
    command->initialize();
    ASSERT_NE(command->getEditor(), nullptr);
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 19);
    EXPECT_FALSE(ui->pbRedefineMask->isEnabled());
    EXPECT_FALSE(ui->pbExportMaskModels->isEnabled());
    EXPECT_FALSE(ui->dsbSensorOffset->isEnabled()) << "sensor slot off";
    EXPECT_TRUE(ui->cbSensorOnCenter->isChecked());
    // The sensor boxes: one choice; a click on the checked one keeps it.
    ui->cbFaceSensorSlot->click();
    EXPECT_TRUE(ui->cbSensorOnLeft->isEnabled());
    ui->cbSensorOnLeft->click();
    EXPECT_TRUE(ui->cbSensorOnLeft->isChecked());
    EXPECT_FALSE(ui->cbSensorOnCenter->isChecked());
    ui->cbSensorOnLeft->click();
    EXPECT_TRUE(ui->cbSensorOnLeft->isChecked());
    ui->cbFaceSensorSlot->click();

    // Reset asks first; refused, every part stays.
    answer = QMessageBox::Cancel;
    Object3D* bar = scene->getObjectByName("FM_Bar");
    ui->pbResetMask->click();
    EXPECT_EQ(scene->getObjectByName("FM_Bar"), bar);
    answer = QMessageBox::Ok;

    // The default parts (the build takes them whatever the tool's verdict).
    int built = 0;
    QObject::connect(command, &CmdFaceMaskPositioner::maskBuilt, [&built] { ++built; });
    command->onMakeModels();
    EXPECT_EQ(command->getEditor(), nullptr);
    ASSERT_TRUE(scenetest::waitFor([&built] { return built > 0; }, 120000));
    for (const char* part : {"FM_Upper", "FM_Lower", "FM_FaceSupport"}) {
        Object3D* o = scene->getObjectByName(part);
        ASSERT_NE(o, nullptr) << part;
        EXPECT_TRUE(solidcheck::isSolid(o->getMesh())) << part;
    }
    EXPECT_FALSE(scene->getObjectByName("FM_FaceSupport")->isVisible());
    EXPECT_TRUE(command->isCompleted());
    EXPECT_TRUE(ui->pbExportMaskModels->isEnabled());
    EXPECT_TRUE(ui->pbRedefineMask->isEnabled());
    // The panel frozen during the build is usable again.
    EXPECT_TRUE(scene->getTreeViewUI()->form()->frTools->isEnabled());

    QTemporaryDir dir;
    fileAnswer = dir.filePath("mask.ply");
    ui->pbExportMaskModels->click();
    ASSERT_TRUE(scenetest::waitFor([this] { return !command->isExporting(); }, 60000));
    const std::pair<const char*, const char*> files[] = {{"mask_FaceSupport.ply", "FM_FaceSupport"},
                                                         {"mask_FrontSupport.ply", "FM_Upper"},
                                                         {"mask_ChinSupport.ply", "FM_Lower"}};
    for (const auto& [file, part] : files) {
        std::unique_ptr<meshkernel::Mesh> back(readModelFile(dir.filePath(file)));
        ASSERT_NE(back, nullptr) << file;
        EXPECT_EQ(back->faces.size(), scene->getObjectByName(part)->getMesh()->faces.size()) << file;
    }

    // Started again on the completed mask: no tool, the supports shown.
    command->leave();
    command->initialize();
    EXPECT_EQ(command->getEditor(), nullptr);
    EXPECT_FALSE(ui->pbMakeMask->isEnabled());
    EXPECT_TRUE(scene->getObjectByName("FM_Upper")->isVisible());
}

TEST_F(FaceMaskStep, AMissingPartBuildsNothing)
{
    command->initialize();
    ASSERT_NE(command->getEditor(), nullptr);
    scene->removeObject(scene->getObjectByName("FM_ChinHoler"));
    const size_t asked = boxes.size();
    command->onMakeModels();
    EXPECT_EQ(boxes.size(), asked + 1);
    EXPECT_FALSE(command->isBuilding());
    EXPECT_NE(command->getEditor(), nullptr) << "the tool stays open";
    EXPECT_EQ(scene->getObjectByName("FM_Upper"), nullptr);
}
