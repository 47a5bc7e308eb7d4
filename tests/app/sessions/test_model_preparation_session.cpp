// Model preparation as a user goes through it in a shown main window: a tilted
// arch scan with a stray fragment and a hole is opened at start, cleaned in the
// model editor (the fragment double-clicked and deleted, the hole
// double-clicked and filled, Apply), oriented with five double clicks on the
// view, saved and opened again: the reopened model is the edited, oriented one.
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "HoleFiller.h"
#include "Mesh.h"
#include "MeshComponents.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "OverlayLogFrame.h"
#include "SessionTestKit.h"
#include "TestMeshes.h"
#include "../../Commands/OrientationTestKit.h"
#include "menu/cmdeditor.h"
#include "steps/cmdorthomodelsorienter/cmdorthomodelsorienter.h"
#include "steps/cmdwizardchoice/cmdwizardchoice.h"
#include "wizard.h"

namespace {

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

constexpr int kRings = 64, kSegments = 16;
// The ring vertex (ring i, segment j) of the canonical arch; segment 12 is the
// occlusal side.
constexpr int ringVertex(int i, int j) { return i * kSegments + j; }
// The stray fragment: a small ball inside the horseshoe, below the arch.
const point kFragmentCentre(0.0f, -3.0f, 0.0f);
constexpr float kFragmentRadius = 1.5f;

int holeCount(Mesh* mesh)
{
    meshkernel::HoleFiller finder(mesh);
    return finder.getHolesNumber();
}

// The scan: the canonical arch with a hole on its occlusal side (the faces of
// rings 42 and 43 between segments 11 and 13) and the fragment, tilted and
// moved away from the system's axes.
Mesh* defectiveScan(const xform& pose)
{
    std::unique_ptr<Mesh> arch(orientationtest::symmetricArch(kRings, kSegments));
    auto* scan = new Mesh;
    scan->vertices = arch->vertices;
    for (size_t f = 0; f < arch->faces.size(); ++f) {
        const int cell = int(f / 2), i = cell / kSegments, j = cell % kSegments;
        if (f < size_t(2 * (kRings - 1) * kSegments) && (i == 42 || i == 43) && (j == 11 || j == 12)) continue;
        scan->faces.push_back(arch->faces[f]);
    }
    Mesh* ball = testmesh::sphere(kFragmentRadius, 10, 8);
    for (point& v : ball->vertices) v += kFragmentCentre;
    meshkernel::catMeshes(scan, ball, true);
    meshkernel::apply_xform(scan, pose);
    return scan;
}

float farthest(const std::vector<point>& a, const std::vector<point>& b)
{
    float worst = 0.0f;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, meshkernel::len(a[i] - b[i]));
    return worst;
}

class ModelPreparationSession : public sessiontest::SessionTest {};

}  // namespace

TEST_F(ModelPreparationSession, CleanedAndOrientedScanIsWhatTheReopenedProjectHolds)
{
    const xform pose = xform::translation(6.0, -4.0, 9.0) * xform::rotation(0.2, 1.0, 0.0, 0.5);
    auto at = [&pose](const point& canonical) { return pose * canonical; };
    std::unique_ptr<Mesh> canonical(orientationtest::symmetricArch(kRings, kSegments));

    // The program starts with the scan.
    QSignalSpy read(window.get(), &MainWindow::startupModelFinished);
    window->openStartupModel(writeMesh(QStringLiteral("scan.stl"), defectiveScan(pose)));
    ASSERT_TRUE(read.wait(20000));
    ASSERT_TRUE(read.at(0).at(0).toBool());
    Wizard* wizard = window->getWizard();
    auto* choice = dynamic_cast<CmdWizardChoice*>(wizard->getCommand(0));
    ASSERT_NE(choice, nullptr);
    click(ui->pbWorkFlows);
    click(choice->workflowButton(2));
    ASSERT_TRUE(wizard->isUpperWorkingArch());
    Object3D* arch = scene->getObjectByName(QStringLiteral("upperArch"));
    ASSERT_NE(arch, nullptr);
    const size_t scannedFaces = arch->getMesh()->faces.size();
    ASSERT_EQ(meshkernel::countClusters(arch->getMesh()), 2);
    ASSERT_EQ(holeCount(arch->getMesh()), 1);

    // The model editor, the arch seen from below.
    CmdEditor* editor = window->getEditorCommand();
    click(ui->tbEditUpperModel);
    ASSERT_TRUE(editor->isOpen());
    ASSERT_EQ(editor->workObject(), arch);
    click(window->getOverlayUI()->getBottomViewButton());
    auto awaitJobs = [editor] { return scenetest::waitFor([editor] { return editor->runningJobs() == 0; }, 60000); };

    // The fragment: nothing selected, then the fragment double-clicked, deleted.
    click(ui->pbEditorDeleteClusters);
    EXPECT_EQ(ui->lbClusters->text(), "Clusters: 2");
    click(ui->pbClustersNone);
    EXPECT_EQ(ui->lbSelectedClusters->text(), "Selected clusters: 0");
    doubleClickOn(at(kFragmentCentre - point(0.0f, kFragmentRadius, 0.0f)));
    EXPECT_EQ(ui->lbSelectedClusters->text(), "Selected clusters: 1");
    click(ui->pbDeleteSelectedClusters);
    EXPECT_EQ(meshkernel::countClusters(arch->getMesh()), 1);
    EXPECT_LT(arch->getMesh()->faces.size(), scannedFaces);

    // The hole: found in the background, double-clicked beside its border, filled.
    click(ui->pbEditorFillHoles);
    ASSERT_TRUE(awaitJobs());
    EXPECT_EQ(ui->lbHoles->text(), "Holes: 1");
    doubleClickOn(at(canonical->vertices[size_t(ringVertex(41, 12))]));
    EXPECT_EQ(ui->lbHolesSelected->text(), "Selected holes: 1");
    click(ui->pbHolesFill);
    ASSERT_TRUE(awaitJobs());
    EXPECT_EQ(holeCount(arch->getMesh()), 0);
    click(ui->pbApplyEditorChanges);
    ASSERT_FALSE(editor->isOpen());
    const std::vector<Mesh::Face> editedFaces = arch->getMesh()->faces;
    const std::vector<point> edited = arch->getMesh()->vertices;

    // Orientation: the step starts picking from the occlusal view; five double
    // clicks, the job, then the step left backwards, which applies the pose.
    click(ui->tbNext);
    ASSERT_EQ(wizard->getCurrentStep(), 1);
    auto* orienter = dynamic_cast<CmdOrthoModelsOrienter*>(wizard->getCommand(1));
    ASSERT_NE(orienter, nullptr);
    ASSERT_EQ(orienter->getStep(), 3);
    QSignalSpy oriented(orienter, &Command::definitionAdded);
    for (const point& p : orientationtest::archPicks()) ASSERT_NO_FATAL_FAILURE(doubleClickOn(at(p)));
    ASSERT_TRUE(oriented.count() > 0 || oriented.wait(30000));
    ASSERT_NE(orienter->getHandledModel(), nullptr);
    ASSERT_TRUE(scenetest::waitFor([this] { return ui->tbPrev->isVisible() && ui->tbPrev->isEnabled(); }));
    click(ui->tbPrev);
    ASSERT_EQ(wizard->getCurrentStep(), 0);
    EXPECT_EQ(orienter->getHandledModel(), nullptr);
    const Mesh& placed = *arch->getMesh();
    EXPECT_EQ(placed.faces, editedFaces);
    // Moved rigidly into the system's frame.
    EXPECT_GT(farthest(placed.vertices, edited), 1.0f);
    EXPECT_NEAR(meshkernel::len(placed.vertices[0] - placed.vertices[100]),
                meshkernel::len(edited[0] - edited[100]), 1e-3f);
    EXPECT_LT(meshkernel::len(placed.getXrefO()), 1e-3f);
    EXPECT_LT(meshkernel::len(placed.getXrefX() - point(1, 0, 0)), 1e-4f);
    EXPECT_LT(meshkernel::len(placed.getXrefY() - point(0, 1, 0)), 1e-4f);
    const std::vector<point> saved = placed.vertices;

    // Saved through the menu, opened again through the menu in a new window.
    const QString path = dir.filePath(QStringLiteral("prepared.vsp"));
    fileAnswer = path;
    fileAction(QStringLiteral("Save project..."))->trigger();
    ASSERT_TRUE(waitSaved());
    ASSERT_EQ(window->getCurrentDocument(), path);
    window.reset();

    MainWindow reopened(prefs);
    ASSERT_TRUE(openInWindow(
        reopened, [&] { return reopened.getScene()->getObjectByName(QStringLiteral("upperArch")) != nullptr; }, 20000));
    Mesh* back = reopened.getScene()->getObjectByName(QStringLiteral("upperArch"))->getMesh();
    EXPECT_EQ(back->faces, editedFaces);
    ASSERT_EQ(back->vertices.size(), saved.size());
    EXPECT_LT(farthest(back->vertices, saved), 1e-4f);
    EXPECT_EQ(holeCount(back), 0);
    EXPECT_EQ(meshkernel::countClusters(back), 1);
    EXPECT_TRUE(reopened.getWizard()->getCommand(1)->isDefined());
}
