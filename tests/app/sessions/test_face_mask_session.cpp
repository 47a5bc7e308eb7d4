// A face mask as a user makes it in a shown main window: the face-mask workflow
// chosen, the face scan imported through the file dialog and accepted in the
// model editor, the face oriented by three double clicks (frontal point, nasal
// tip, pogonion) on the view, the mask step entered with the mask placed on the
// face, made thicker with a sensor slot, the supports built on the thread pool, exported as three files (each a
// solid on disk, CGAL), and the project saved and opened again in a new window
// with the mask's parts, its definition and the built supports in it.
#include <QAction>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <iterator>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "AppMeshFiles.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "MessageOnScene.h"
#include "Object3D.h"
#include "SessionSolidKit.h"
#include "SessionTestKit.h"
#include "SolidCheck.h"
#include "cleaner.h"
#include "menu/cmdeditor.h"
#include "steps/cmdfacemaskpositioner/cmdfacemaskpositioner.h"
#include "steps/cmdorthomodelsorienter/cmdorthomodelsorienter.h"
#include "steps/cmdwizardchoice/cmdwizardchoice.h"
#include "tools/scfacemask.h"
#include "wizard.h"

namespace {

using meshkernel::Mesh;
using meshkernel::point;

constexpr int kFaceMaskScheme = 35;
constexpr int kOrientationStep = 1, kMaskStep = 15;

// The face scan: a cap looking toward +Z, z = 100 - (x^2 + y^2) / 160, on a
// 1.5 mm grid, symmetric about x = 0.
float faceZ(float x, float y) { return 100.0f - (x * x + y * y) / 160.0f; }

Mesh* faceScan()
{
    auto* m = new Mesh;
    const int nx = 94, ny = 100;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            const float x = -70.5f + 1.5f * float(i), y = -90.0f + 1.5f * float(j);
            m->vertices.emplace_back(x, y, faceZ(x, y));
        }
    const auto id = [nx](int i, int j) { return j * (nx + 1) + i; };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            m->faces.emplace_back(id(i, j), id(i + 1, j), id(i + 1, j + 1));
            m->faces.emplace_back(id(i, j), id(i + 1, j + 1), id(i, j + 1));
        }
    return m;
}

// Closed, edge-manifold, free of self-intersections and facing outward as CGAL
// sees the file; binary STL keeps every corner apart, welded as a printer's
// reader does.
::testing::AssertionResult solidFile(const QString& path) { return sessiontest::closedManifoldFile(path, true); }

class FaceMaskSession : public sessiontest::SessionTest {
protected:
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
};

}  // namespace

TEST_F(FaceMaskSession, FaceImportedOrientedMaskBuiltExportedSavedAndReopened)
{
    // The face-mask workflow, chosen on the start page, which opens on the
    // workflows when nothing is loaded.
    Wizard* wizard = window->getWizard();
    auto* choice = dynamic_cast<CmdWizardChoice*>(wizard->getCommand(0));
    ASSERT_NE(choice, nullptr);
    int button = -1;
    for (int id = 0; id < CmdWizardChoice::WorkflowButtonCount && button < 0; ++id)
        if (CmdWizardChoice::schemeOfWorkflowButton(id) == kFaceMaskScheme && choice->workflowButton(id)) button = id;
    ASSERT_GE(button, 0);
    ASSERT_FALSE(ui->pbWorkFlows->isVisible());
    ASSERT_NO_FATAL_FAILURE(click(choice->workflowButton(button)));
    ASSERT_EQ(wizard->getWizardScheme(), kFaceMaskScheme);
    ASSERT_GT(wizard->getSteps().indexOf(kMaskStep), wizard->getSteps().indexOf(kOrientationStep));

    // The face scan, chosen in the file dialog, read in the background and
    // accepted as it is in the model editor.
    fileAnswer = writeMesh(QStringLiteral("face.ply"), faceScan());
    CmdEditor* editor = window->getEditorCommand();
    ASSERT_NO_FATAL_FAILURE(click(ui->pbImportFace));
    ASSERT_TRUE(scenetest::waitFor([editor] { return editor->isOpen(); }, 30000));
    Object3D* face = scene->getObjectByName(QStringLiteral("face"));
    ASSERT_NE(face, nullptr);
    const size_t faceFaces = face->getMesh()->faces.size();
    ASSERT_NO_FATAL_FAILURE(click(ui->pbCancelEditorChanges));
    ASSERT_FALSE(editor->isOpen());
    ASSERT_TRUE(choice->isCompleted());

    // Orientation: three double clicks on the face, the symmetry found on the pool.
    ASSERT_NO_FATAL_FAILURE(click(ui->tbNext));
    ASSERT_TRUE(waitForStep(kOrientationStep));
    auto* orienter = dynamic_cast<CmdOrthoModelsOrienter*>(wizard->getCommand(kOrientationStep));
    ASSERT_NE(orienter, nullptr);
    ASSERT_EQ(orienter->getStep(), 3);
    QSignalSpy oriented(orienter, &Command::definitionAdded);
    for (const point& p : {point(0, 30, faceZ(0, 30)), point(0, -15, faceZ(0, -15)), point(0, -60, faceZ(0, -60))})
        ASSERT_NO_FATAL_FAILURE(doubleClickOn(p));
    ASSERT_TRUE(oriented.count() > 0 || oriented.wait(60000));
    ASSERT_NE(orienter->getHandledModel(), nullptr);
    ASSERT_NE(scene->getMarkerByName(QStringLiteral("refFrontPt")), nullptr);
    ASSERT_NE(scene->getMarkerByName(QStringLiteral("refPogonionPt")), nullptr);

    // Next: the mask step, its tool placing every part on the oriented face.
    ASSERT_TRUE(scenetest::waitFor([this] { return ui->tbNext->isVisible() && ui->tbNext->isEnabled(); }));
    ASSERT_NO_FATAL_FAILURE(click(ui->tbNext));
    ASSERT_TRUE(waitForStep(kMaskStep));
    auto* mask = dynamic_cast<CmdFaceMaskPositioner*>(wizard->getCommand(kMaskStep));
    ASSERT_NE(mask, nullptr);
    ASSERT_NE(mask->getEditor(), nullptr);
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), Ui_PageFaceMaskPositioner::PageFaceMaskPositionerIndex);
    for (const char* part : {"FM_Bar", "FM_FrontShape", "FM_FrontSup", "FM_ChinShape", "FM_ChinSup", "FM_ChinHoler"})
        EXPECT_NE(scene->getObjectByName(QLatin1String(part)), nullptr) << part;
    ASSERT_NE(scene->getObjectByName(QStringLiteral("facemask_def")), nullptr);

    // The mask made thicker and farther from the skin, with the sensor slot
    // on the left 2 mm off the face.
    const float offsetBefore = prefs->getFaceOffset(), frontBefore = prefs->getFaceFrontalThickness(),
                chinBefore = prefs->getFaceChinThickness();
    ui->dsbFaceOffset->setValue(0.7);
    ui->dsbMaskFrontTickness->setValue(5.5);
    ui->dsbMaskChinTickness->setValue(4.0);
    ASSERT_NO_FATAL_FAILURE(click(ui->cbFaceSensorSlot));
    ASSERT_NE(scene->getObjectByName(QStringLiteral("FM_FrontSensor")), nullptr);
    ASSERT_NO_FATAL_FAILURE(click(ui->cbSensorOnLeft));
    EXPECT_FALSE(ui->cbSensorOnCenter->isChecked());
    ui->dsbSensorOffset->setValue(2.0);
    EXPECT_EQ(scFaceMask::getSensorPosition(scene), 1);
    const float sensorOffset = scFaceMask::getSensorOffset(scene);
    EXPECT_NEAR(sensorOffset, 2.0f, 0.1f);

    // Built on the pool.
    QSignalSpy built(mask, &CmdFaceMaskPositioner::maskBuilt);
    const size_t asked = boxes.size();
    ASSERT_NO_FATAL_FAILURE(click(ui->pbMakeMask));
    ASSERT_TRUE(built.count() > 0 || built.wait(180000));
    ASSERT_TRUE(built.at(0).at(0).toBool()) << (boxes.size() > asked ? boxes.back().informative.toStdString() : "");
    EXPECT_EQ(boxes.size(), asked);
    EXPECT_TRUE(mask->isCompleted());
    EXPECT_EQ(mask->getEditor(), nullptr);
    ASSERT_NE(scene->getObjectByName(QStringLiteral("facemask_def")), nullptr);
    const std::vector<point> definition = scene->getObjectByName(QStringLiteral("facemask_def"))->getMesh()->vertices;
    const std::pair<const char*, const char*> files[] = {{"mask_FaceSupport.stl", "FM_FaceSupport"},
                                                         {"mask_FrontSupport.stl", "FM_Upper"},
                                                         {"mask_ChinSupport.stl", "FM_Lower"}};
    std::vector<size_t> partFaces;
    for (const auto& [file, part] : files) {
        Object3D* o = scene->getObjectByName(QLatin1String(part));
        ASSERT_NE(o, nullptr) << part;
        EXPECT_TRUE(solidcheck::isSolid(o->getMesh())) << part;
        partFaces.push_back(o->getMesh()->faces.size());
    }

    // Exported as the user names it (a name typed with a part's suffix keeps it
    // once): three solids on disk, written behind the busy page and named on the view.
    fileAnswer = dir.filePath(QStringLiteral("mask_FaceSupport.stl"));
    {
        QSignalSpy written(mask, &CmdFaceMaskPositioner::exportFinished);
        ASSERT_NO_FATAL_FAILURE(click(ui->pbExportMaskModels));
        EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), int(Ui_MainFrame::PageWaiterIndex));
        ASSERT_TRUE(written.count() > 0 || written.wait(120000));
        EXPECT_TRUE(written.at(0).at(0).toBool());
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("mask_FaceSupport_FaceSupport.stl"))));
    for (const auto& [file, part] : files)
        EXPECT_TRUE(scene->getMessageItem()->getMessage().contains(QLatin1String(file))) << file;
    for (const auto& [file, part] : files) EXPECT_TRUE(solidFile(dir.filePath(QLatin1String(file)))) << file;

    // Saved and opened again in a new window: the mask is all there.
    const QString path = dir.filePath(QStringLiteral("mask.vsp"));
    fileAnswer = path;
    fileAction(QStringLiteral("Save project..."))->trigger();
    ASSERT_TRUE(waitSaved());
    window.reset();
    // The values typed on the page come from the project, not the preferences.
    prefs->setFaceOffset(offsetBefore);
    prefs->setFaceFrontalThickness(frontBefore);
    prefs->setFaceChinThickness(chinBefore);
    MainWindow reopened(prefs);
    CustomOpenGLScene* back = reopened.getScene();
    ASSERT_TRUE(openInWindow(reopened, [&] { return back->getObjectByName(QStringLiteral("FM_Upper")) != nullptr; }));
    EXPECT_EQ(reopened.getWizard()->getWizardScheme(), kFaceMaskScheme);
    ASSERT_NE(back->getObjectByName(QStringLiteral("face")), nullptr);
    EXPECT_EQ(back->getObjectByName(QStringLiteral("face"))->getMesh()->faces.size(), faceFaces);
    for (size_t k = 0; k < std::size(files); ++k) {
        Object3D* o = back->getObjectByName(QLatin1String(files[k].second));
        ASSERT_NE(o, nullptr) << files[k].second;
        EXPECT_EQ(o->getMesh()->faces.size(), partFaces[k]) << files[k].second;
    }
    for (const char* part : {"FM_Bar", "FM_FrontShape", "FM_FrontSup", "FM_ChinShape", "FM_ChinSup", "FM_ChinHoler"})
        EXPECT_NE(back->getObjectByName(QLatin1String(part)), nullptr) << part;
    ASSERT_NE(back->getObjectByName(QStringLiteral("facemask_def")), nullptr);
    const std::vector<point>& definitionBack = back->getObjectByName(QStringLiteral("facemask_def"))->getMesh()->vertices;
    ASSERT_EQ(definitionBack.size(), definition.size());
    for (size_t i = 0; i < definition.size(); ++i)
        EXPECT_LT(meshkernel::len(definitionBack[i] - definition[i]), 1e-4f) << i;
    EXPECT_NEAR(reopened.getWizard()->getFaceOffset(), 0.7f, 1e-5f);
    EXPECT_NEAR(reopened.getWizard()->getFaceFrontalThickness(), 5.5f, 1e-5f);
    EXPECT_NEAR(reopened.getWizard()->getFaceChinThickness(), 4.0f, 1e-5f);
    EXPECT_NE(back->getObjectByName(QStringLiteral("FM_FrontSensor")), nullptr);
    EXPECT_EQ(scFaceMask::getSensorPosition(back), 1);
    EXPECT_NEAR(scFaceMask::getSensorOffset(back), sensorOffset, 1e-3f);
    EXPECT_NE(back->getMarkerByName(QStringLiteral("refFrontPt")), nullptr);
    EXPECT_NE(back->getMarkerByName(QStringLiteral("refPogonionPt")), nullptr);
    EXPECT_TRUE(reopened.getWizard()->getCommand(kOrientationStep)->isCompleted());
    EXPECT_TRUE(reopened.getWizard()->getCommand(kMaskStep)->isCompleted());
}
