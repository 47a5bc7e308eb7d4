// The last design steps as a user goes through them in a shown main window.
// A framework: the scan opened at start, the workflow chosen, the design the
// earlier steps leave made by name, the frame step built, a label and a model
// label typed, the structure and arch exported as STL (closed and
// edge-manifold by CGAL), the project saved and opened again with the
// framework, label and model label in it. A retainer: two holes and two
// supports placed by picks on the bands, the retainer built on leaving the
// supports step, exported. A Melvo case: both boundaries drawn by picks, the
// template edited, the unloaded models exported and the appliance built on
// leaving the step.
//
// The picks on the view are the scene's pick signals (what a double click on
// the shown model emits), so that the points lie exactly on the bands.

#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../../Commands/DesignSceneKit.h"
#include "AppMeshFiles.h"
#include "Marker3D.h"
#include "MeshTransforms.h"
#include "SessionSolidKit.h"
#include "SessionTestKit.h"
#include "SolidCheck.h"
#include "cleaner.h"
#include "steps/cmdmakeorthoframe/cmdmakeorthoframe.h"
#include "steps/cmdmelvoeditor/cmdmelvoeditor.h"
#include "steps/cmdretainerholes/cmdretainerholes.h"
#include "steps/cmdretainersupports/cmdretainersupports.h"
#include "steps/cmdwizardchoice/cmdwizardchoice.h"
#include "tools/scmelvoeditor.h"
#include "wizard.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

using sessiontest::closedManifoldFile;

// A Melvo boundary around the arch at height y: the outline of a band 8 wide
// along the arch, inner side first, counter-clockwise seen from above, picked
// point by point.
std::vector<point> melvoBoundaryPicks(float y)
{
    std::vector<point> outer, inner;
    for (int i = 0; i <= 8; ++i) {
        const double t = M_PI * i / 8;
        double nx = 30.0 * std::cos(t), nz = 20.0 * std::sin(t);
        const double l = std::hypot(nx, nz);
        nx /= l;
        nz /= l;
        const double cx = 20.0 * std::cos(t), cz = -26.0 + 30.0 * std::sin(t);
        outer.emplace_back(float(cx + 4 * nx), y, float(cz + 4 * nz));
        inner.emplace_back(float(cx - 4 * nx), y, float(cz - 4 * nz));
    }
    std::vector<point> loop = inner;
    loop.insert(loop.end(), outer.rbegin(), outer.rend());
    return loop;
}

class FinishingSession : public sessiontest::SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        if (HasFatalFailure()) return;
        savedTessellation = prefs->getTessellation();
        prefs->setTessellation(0.35f);
    }
    void TearDown() override
    {
        prefs->setTessellation(savedTessellation);
        SessionTest::TearDown();
    }
    // The scan opened at start and the workflow of the scheme chosen.
    void openAndChoose(int scheme)
    {
        std::unique_ptr<Mesh> arch(testmesh::syntheticArch(80, 12));
        ASSERT_NO_FATAL_FAILURE(
            openScanAndChoose(QStringLiteral("scan.stl"), designscene::turnedCopy(arch.get()), scheme, wizard));
        wizard->processPrefs().DisabledUndercuts = true;
    }
    void goToCommand(int command)
    {
        const int index = int(wizard->getSteps().indexOf(command));
        ASSERT_GT(index, 0);
        wizard->navigateTo(index);
    }
    std::pair<point, int> onBand(int k, int f) const
    {
        const Mesh* m = scene->getObjectByName(QStringLiteral("band_%1").arg(k))->getMesh();
        const auto& F = m->faces[size_t(f)];
        return {(m->vertices[size_t(F[0])] + m->vertices[size_t(F[1])] + m->vertices[size_t(F[2])]) / 3.0f, f};
    }
    void pickOnBand(int k, int f)
    {
        const auto [p, face] = onBand(k, f);
        emit scene->pointPickedOnObject(p, face, QStringLiteral("band_%1").arg(k));
    }

    Wizard* wizard = nullptr;
    float savedTessellation = 0.2f;
};

}  // namespace

TEST_F(FinishingSession, FrameworkBuiltLabelledExportedSavedAndReopened)
{
    ASSERT_NO_FATAL_FAILURE(openAndChoose(0));
    scene->removeObject(scene->getObjectByName(QStringLiteral("upperArch")));
    designscene::addDesign(scene, {true, true, false, 80, 12});
    ASSERT_NO_FATAL_FAILURE(goToCommand(4));
    auto* frame = qobject_cast<CmdMakeOrthoFrame*>(wizard->getCommand(4));
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(scenetest::waitFor([frame] { return !frame->isBuilding(); }, 120000));
    ASSERT_TRUE(frame->isCompleted()) << frame->lastProblems().join('\n').toStdString();

    // The label tab, then the text typed.
    QTabBar* tabs = frame->tabWidget()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(frame->tabIndex("Label")).center());
    ASSERT_EQ(frame->tabWidget()->currentIndex(), frame->tabIndex("Label"));
    QTest::keyClicks(frame->labelEdit(), QStringLiteral("AB1"));
    EXPECT_NE(scene->getObjectByName(QStringLiteral("label_AB1")), nullptr);
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(frame->tabIndex("ModelLabel")).center());
    QTest::keyClicks(frame->modelLabelEdit(), QStringLiteral("Case7"));

    // Export with the model: a click on the box's indicator.
    QTest::mouseClick(ui->cbExportArches, Qt::LeftButton, Qt::NoModifier, QPoint(8, ui->cbExportArches->height() / 2));
    ASSERT_TRUE(ui->cbExportArches->isChecked());
    fileAnswer = dir.filePath(QStringLiteral("frame.stl"));
    click(ui->pbExportFrameWork);
    ASSERT_TRUE(scenetest::waitFor([frame] { return !frame->isExporting(); }, 120000));
    EXPECT_TRUE(closedManifoldFile(dir.filePath(QStringLiteral("frame.stl"))));
    EXPECT_TRUE(closedManifoldFile(dir.filePath(QStringLiteral("frame_upper.stl"))));
    EXPECT_TRUE(frame->lastProblems().isEmpty()) << frame->lastProblems().join('\n').toStdString();

    // Saved and opened again: nothing lost.
    const size_t frameFaces = scene->getObjectByName(QStringLiteral("frameWork"))->getMesh()->faces.size();
    const QString path = dir.filePath(QStringLiteral("framework.vsp"));
    fileAnswer = path;
    fileAction(QStringLiteral("Save project..."))->trigger();
    ASSERT_TRUE(waitSaved());
    window.reset();
    MainWindow reopened(prefs);
    CustomOpenGLScene* back = reopened.getScene();
    ASSERT_TRUE(openInWindow(reopened, [&] { return back->getObjectByName(QStringLiteral("frameWork")); }));
    EXPECT_EQ(back->getObjectByName(QStringLiteral("frameWork"))->getMesh()->faces.size(), frameFaces);
    EXPECT_NE(back->getObjectByName(QStringLiteral("supports")), nullptr);
    EXPECT_NE(back->getObjectByName(QStringLiteral("label_AB1")), nullptr);
    EXPECT_NE(back->getMarkerByName(QStringLiteral("name_Case7")), nullptr);
    EXPECT_EQ(back->getObjectByName(QStringLiteral("fastener_0")), nullptr);
    EXPECT_EQ(reopened.getWizard()->getWizardScheme(), 0);
}

TEST_F(FinishingSession, RetainerHolesSupportsBuildAndExport)
{
    ASSERT_NO_FATAL_FAILURE(openAndChoose(10));
    scene->removeObject(scene->getObjectByName(QStringLiteral("upperArch")));
    designscene::addDesign(scene, {true, false, false, 80, 12});
    ASSERT_NO_FATAL_FAILURE(goToCommand(8));
    auto* holes = qobject_cast<CmdRetainerHoles*>(wizard->getCommand(8));
    ASSERT_TRUE(holes && holes->isStarted());
    for (int f : {2, 9}) {
        click(ui->pbAddRetainerHole);
        pickOnBand(f == 2 ? 0 : 1, f);
    }
    EXPECT_EQ(scene->getAllMarkerStartingWithName(QStringLiteral("rhole_")).size(), 2);

    ASSERT_NO_FATAL_FAILURE(goToCommand(9));
    auto* supports = qobject_cast<CmdRetainerSupports*>(wizard->getCommand(9));
    ASSERT_TRUE(supports && supports->isStarted());
    for (QPushButton* button : {ui->pbRSupport0, ui->pbRSupport1}) {
        click(button);
        pickOnBand(0, button == ui->pbRSupport0 ? 20 : 30);
        pickOnBand(1, button == ui->pbRSupport0 ? 20 : 30);
    }
    ASSERT_TRUE(supports->isDefined());

    // Moving on builds the retainer (the supports step's post-processing), then
    // the frame step shows it.
    ASSERT_NO_FATAL_FAILURE(goToCommand(4));
    ASSERT_TRUE(scenetest::waitFor([supports] { return !supports->isBuilding(); }, 120000));
    auto* frame = qobject_cast<CmdMakeOrthoFrame*>(wizard->getCommand(4));
    ASSERT_TRUE(scenetest::waitFor([frame] { return frame->isStarted() && !frame->isBuilding(); }, 120000));
    ASSERT_TRUE(frame->isCompleted());
    fileAnswer = dir.filePath(QStringLiteral("retainer.stl"));
    click(ui->pbExportFrameWork);
    ASSERT_TRUE(scenetest::waitFor([frame] { return !frame->isExporting(); }, 120000));
    EXPECT_TRUE(closedManifoldFile(dir.filePath(QStringLiteral("retainer.stl"))));
}

TEST_F(FinishingSession, MelvoCurvesTemplateBuildAndExport)
{
    ASSERT_NO_FATAL_FAILURE(openAndChoose(23));
    for (const auto& [name, y] : {std::pair{"upper_internal", 3.0f}, std::pair{"lower_internal", -3.0f}}) {
        Mesh* m = testmesh::sphere(6.0f, 24, 16);
        meshkernel::trans(m, point(0, y, -8));
        scene->setObject(m, QLatin1String(name));
    }
    ASSERT_NO_FATAL_FAILURE(goToCommand(13));
    auto* melvo = qobject_cast<CmdMelvoEditor*>(wizard->getCommand(13));
    ASSERT_TRUE(melvo && melvo->isStarted());
    // Each boundary: the button, picks around the arch, the button again.
    for (const auto& [button, y] : {std::pair{ui->pbDefineUpperBound, 6.0f}, std::pair{ui->pbDefineLowerBound, -5.0f}}) {
        click(button);
        for (const point& p : melvoBoundaryPicks(y)) emit scene->pointPicked(p);
        click(button);
    }
    ASSERT_TRUE(melvo->isDefined());
    EXPECT_TRUE(closedManifoldFile(
        [&] {
            const QString p = dir.filePath(QStringLiteral("template.stl"));
            writeMeshFile(p, scene->getObjectByName(QStringLiteral("melvo_template"))->getMesh());
            return p;
        }(),
        true));
    // The template editor opened and closed.
    click(ui->pbEditTemplateSurface);
    ASSERT_NE(melvo->templateEditor(), nullptr);
    click(ui->pbEditTemplateSurface);
    ASSERT_EQ(melvo->templateEditor(), nullptr);

    fileAnswer = dir.filePath(QStringLiteral("unloaded.stl"));
    click(ui->pbExportUnloadedModels_2);
    ASSERT_TRUE(scenetest::waitFor([melvo] { return !melvo->isExporting(); }, 120000));
    EXPECT_TRUE(closedManifoldFile(dir.filePath(QStringLiteral("unloaded_upper.stl"))));
    EXPECT_TRUE(closedManifoldFile(dir.filePath(QStringLiteral("unloaded_lower.stl"))));

    // Leaving the step builds the appliance; the wizard moves on.
    const int at = wizard->getCurrentStep();
    wizard->navigateTo(at + 1);
    ASSERT_TRUE(scenetest::waitFor([melvo] { return !melvo->isBuilding(); }, 120000));
    ASSERT_NE(scene->getObjectByName(QStringLiteral("melvo")), nullptr);
    EXPECT_EQ(wizard->getCurrentStep(), at + 1);
    const QString appliance = dir.filePath(QStringLiteral("melvo.stl"));
    ASSERT_TRUE(writeMeshFile(appliance, scene->getObjectByName(QStringLiteral("melvo"))->getMesh()));
    EXPECT_TRUE(closedManifoldFile(appliance, true));
}
