// The Melvo unloading steps as a user goes through them in a shown main window:
// the scan opened at start and the Melvo workflow chosen, the unloading areas
// painted with the brush on both arches and previewed, an unloading bar laid by
// two picks on the upper arch and shaped, and moving on builds the internal
// models in the background. The internal models, written to disk and read
// back, are closed and edge-manifold (CGAL); the project, saved and opened
// again, keeps the areas and the bar bit for bit and remakes the bands it does
// not store.
//
// And the whole workflow on scans posed as the orientation leaves them (open
// along the gum): a bar, the internal models, both boundaries double-clicked on
// the view point after point around the arch, the template, the appliance built
// on leaving the shape step, everything exported from the last step, saved,
// opened again and exported again; every file a printable solid.
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <easylogging++.h>

#include <cmath>
#include <memory>

#include "../../Commands/DesignSceneKit.h"
#include "../../Commands/FrameworkStepKit.h"
#include "AppMeshFiles.h"
#include "Mesh.h"
#include "MessageOnScene.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "MelvoFlowKit.h"
#include "SessionSolidKit.h"
#include "SessionTestKit.h"
#include "SolidCheck.h"
#include "SyntheticArch.h"
#include "cleaner.h"
#include "steps/cmdlocalchanges/cmdlocalchanges.h"
#include "steps/cmdmelvoeditor/cmdmelvoeditor.h"
#include "Curve3D.h"
#include "OverlayLogFrame.h"
#include "tools/sccurveonmesh.h"
#include <QToolButton>
#include "steps/cmdunloadingareas/cmdunloadingareas.h"
#include "steps/cmdunloadingbars/cmdunloadingbars.h"
#include "steps/cmdwizardchoice/cmdwizardchoice.h"
#include "tools/sccurve.h"
#include "os_application.h"
#include "wizard.h"

using frameworktest::crown;
using meshkernel::Mesh;
using meshkernel::point;

namespace {

class MelvoSession : public sessiontest::MelvoFlow<sessiontest::SessionTest> {
protected:
    // The text on the view's message band (shown or fading).
    QString message() const { return scene->getMessageItem()->getMessage(); }
    void SetUp() override
    {
        SessionTest::SetUp();
        if (HasFatalFailure()) return;
        savedTessellation = prefs->getTessellation();
        prefs->setTessellation(0.4f);
        prefs->set3ButtonsMouse(false);
    }
    void TearDown() override
    {
        prefs->setTessellation(savedTessellation);
        SessionTest::TearDown();
    }
    // The scan opened at start, the Melvo workflow chosen and both arches with
    // their refined models as the orientation step leaves them (the lower arch
    // 30 mm below the upper one); the wizard enters the unloading areas.
    void openAndEnterAreas()
    {
        std::unique_ptr<Mesh> arch(testmesh::syntheticArch(80, 16));
        QSignalSpy read(window.get(), &MainWindow::startupModelFinished);
        window->openStartupModel(writeMesh(QStringLiteral("scan.stl"), designscene::turnedCopy(arch.get())));
        ASSERT_TRUE(read.wait(20000));
        wizard = window->getWizard();
        auto* choice = dynamic_cast<CmdWizardChoice*>(wizard->getCommand(0));
        ASSERT_NE(choice, nullptr);
        int button = -1;
        for (int id = 0; id < CmdWizardChoice::WorkflowButtonCount && button < 0; ++id)
            if (CmdWizardChoice::schemeOfWorkflowButton(id) == 23 && choice->workflowButton(id)) button = id;
        ASSERT_GE(button, 0);
        click(ui->pbWorkFlows);
        click(choice->workflowButton(button));
        ASSERT_EQ(wizard->getWizardScheme(), 23);
        wizard->setBandExternalOffset(1.0f);

        for (const char* name : {"upperArch", "lowerArch", "upper_refined", "lower_refined"})
            while (Object3D* o = scene->getObjectByName(QLatin1String(name))) scene->removeObject(o);
        arch->need_normals(true);
        auto* low = new Mesh(*arch);
        meshkernel::trans(low, point(0, 0, -30));
        scene->setObject(new Mesh(*arch), QStringLiteral("upper_refined"));
        scene->setObject(new Mesh(*low), QStringLiteral("lower_refined"));
        scene->setObject(new Mesh(*arch), QStringLiteral("upperArch"));
        scene->setObject(low, QStringLiteral("lowerArch"));

        const int step = int(wizard->getSteps().indexOf(10));
        ASSERT_GT(step, 0);
        wizard->navigateTo(step);
        areas = dynamic_cast<CmdUnloadingAreas*>(wizard->getCommand(10));
        ASSERT_NE(areas, nullptr);
        ASSERT_TRUE(areas->isStarted());
        ASSERT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 14);
    }
    // One drag of the brush over the crown around arch parameter s, as the view
    // reports it: the picked points, then the end of the stroke.
    void stroke(double s, double lift)
    {
        for (double ds = -0.08; ds <= 0.08; ds += 0.02)
            for (double phi = 1.0; phi <= 2.1; phi += 0.2) emit scene->pointPicked(crown(s, phi, lift));
        emit scene->pickContinuoslyEnd();
    }
    std::vector<point> verticesOf(CustomOpenGLScene* in, const char* name) const
    {
        Object3D* o = in->getObjectByName(QLatin1String(name));
        return o && o->getMesh() ? o->getMesh()->vertices : std::vector<point>();
    }

    Wizard* wizard = nullptr;
    CmdUnloadingAreas* areas = nullptr;
    float savedTessellation = 0.2f;
};

}  // namespace

TEST_F(MelvoSession, AreasBarAndInternalModelsSurviveSaveAndReopen)
{
    ASSERT_NO_FATAL_FAILURE(openAndEnterAreas());

    // Unloading areas: a wider brush, the upper principal area, the lower one, the preview.
    ui->hsLocalSelectionRadius_UBands->setValue(500);
    stroke(0.6, 0.0);
    click(ui->pbLowerActiveBands);
    ui->dsbOffset_UBands->setValue(0.85);
    ui->hsLocalSelectionRadius_UBands->setValue(500);
    stroke(M_PI - 0.6, -30.0);
    QSignalSpy previewed(areas, &CmdUnloadingAreas::jobFinished);
    click(ui->pbPreview_UBands);
    ASSERT_TRUE(previewed.count() > 0 || previewed.wait(120000));
    for (const char* name : {"selection_0_1", "band_0_1", "selection_2_0.85", "band_2_0.85", "udisc", "ldisc"})
        ASSERT_NE(scene->getObjectByName(QLatin1String(name)), nullptr) << name;

    // Unloading bars: the upper right bar by two picks on the upper arch, a
    // segment added at its end.
    click(ui->tbNext);
    ASSERT_EQ(wizard->getCurrentStepCommand(), 11);
    auto* bars = dynamic_cast<CmdUnloadingBars*>(wizard->getCommand(11));
    ASSERT_TRUE(bars && bars->isStarted());
    ASSERT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 15);
    click(ui->pbUBarRight);
    emit scene->pointPickedOnObject(crown(0.5, 1.57), 0, QStringLiteral("upperArch"));
    emit scene->pointPickedOnObject(crown(0.8, 1.57), 0, QStringLiteral("upperArch"));
    ASSERT_NE(bars->getEditor(), nullptr);
    click(ui->pbAddSegmentEnd);
    ASSERT_NE(scene->getObjectByName(QStringLiteral("bar_0")), nullptr);
    {
        const QString p = dir.filePath(QStringLiteral("bar.stl"));
        writeMeshFile(p, scene->getObjectByName(QStringLiteral("bar_0"))->getMesh());
        EXPECT_TRUE(sessiontest::closedManifoldFile(p)) << "bar";
    }

    // Moving on builds the internal models in the background.
    QSignalSpy built(bars, &CmdUnloadingBars::jobFinished);
    click(ui->tbNext);
    ASSERT_TRUE(built.count() > 0 || built.wait(180000));
    ASSERT_TRUE(scenetest::waitFor([this] { return wizard->getCurrentStepCommand() == 12; }, 10000));
    for (const auto& box : boxes) EXPECT_NE(box.text, "Prepare internal models") << box.informative.toStdString();
    const std::vector<point> barDef = verticesOf(scene, "bar_def_0");
    ASSERT_EQ(barDef.size(), 35u) << "five control points after the added segment";

    // The internal models on disk are closed and edge-manifold.
    for (const char* name : {"upper_internal", "lower_internal"}) {
        Object3D* internal = scene->getObjectByName(QLatin1String(name));
        ASSERT_NE(internal, nullptr) << name;
        const QString path = dir.filePath(QStringLiteral("%1.stl").arg(QLatin1String(name)));
        ASSERT_TRUE(writeMeshFile(path, internal->getMesh()));
        EXPECT_TRUE(sessiontest::closedManifoldFile(path)) << name;
    }

    // Saved and opened again: the areas and the bar as they were, the bands remade.
    const std::vector<point> upperArea = verticesOf(scene, "selection_0_1");
    const std::vector<point> lowerArea = verticesOf(scene, "selection_2_0.85");
    const size_t internalFaces = scene->getObjectByName(QStringLiteral("upper_internal"))->getMesh()->faces.size();
    const QString path = dir.filePath(QStringLiteral("melvo.vsp"));
    fileAnswer = path;
    fileAction(QStringLiteral("Save project..."))->trigger();
    ASSERT_TRUE(waitSaved());

    ASSERT_TRUE(reopenWindow(path, [this] { return scene->getObjectByName(QStringLiteral("upper_internal")) != nullptr; }));
    EXPECT_EQ(verticesOf(scene, "selection_0_1"), upperArea);
    EXPECT_EQ(verticesOf(scene, "selection_2_0.85"), lowerArea);
    EXPECT_EQ(verticesOf(scene, "bar_def_0"), barDef);
    EXPECT_NE(scene->getCurveByName(QStringLiteral("bar_0")), nullptr);
    EXPECT_NE(scene->getObjectByName(QStringLiteral("band_0_1")), nullptr) << "remade from the stored area";
    EXPECT_NE(scene->getObjectByName(QStringLiteral("band_2_0.85")), nullptr);
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("upper_internal"))->getMesh()->faces.size(), internalFaces);
    EXPECT_EQ(window->getWizard()->getWizardScheme(), 23);
}

namespace {

// The synthetic scan posed as the orientation step leaves a scanned arch: front
// toward +z, the upper arch's crowns down with their tips near y = 2, the lower
// arch's up with theirs near y = -2, each cut along the gum 9 mm from its tips.
Mesh* melvoPosedScan(bool upper)
{
    Mesh* m = testmesh::syntheticArch(80, 16);
    for (point& v : m->vertices)
        v = upper ? point(v[0], 11.0f - v[2], v[1]) : point(-v[0], v[2] - 11.0f, v[1]);
    m->need_normals(true);
    return m;
}

}  // namespace

TEST_F(MelvoSession, PosedScansToASolidApplianceWithBoundariesDoubleClickedOnTheView)
{
    std::unique_ptr<Mesh> upper(melvoPosedScan(true)), lower(melvoPosedScan(false));
    QSignalSpy read(window.get(), &MainWindow::startupModelFinished);
    window->openStartupModel(writeMesh(QStringLiteral("scan.stl"), new Mesh(*upper)));
    ASSERT_TRUE(read.wait(20000));
    wizard = window->getWizard();
    auto* choice = dynamic_cast<CmdWizardChoice*>(wizard->getCommand(0));
    ASSERT_NE(choice, nullptr);
    int button = -1;
    for (int id = 0; id < CmdWizardChoice::WorkflowButtonCount && button < 0; ++id)
        if (CmdWizardChoice::schemeOfWorkflowButton(id) == 23 && choice->workflowButton(id)) button = id;
    ASSERT_GE(button, 0);
    click(ui->pbWorkFlows);
    click(choice->workflowButton(button));
    for (const char* name : {"upperArch", "lowerArch", "upper_refined", "lower_refined"})
        while (Object3D* o = scene->getObjectByName(QLatin1String(name))) scene->removeObject(o);
    scene->setObject(new Mesh(*upper), QStringLiteral("upper_refined"));
    scene->setObject(new Mesh(*lower), QStringLiteral("lower_refined"));
    scene->setObject(new Mesh(*upper), QStringLiteral("upperArch"));
    scene->setObject(new Mesh(*lower), QStringLiteral("lowerArch"));

    // The bars step: the upper right bar by two picks on the palatal side.
    wizard->navigateTo(int(wizard->getSteps().indexOf(11)));
    auto* bars = dynamic_cast<CmdUnloadingBars*>(wizard->getCommand(11));
    ASSERT_TRUE(bars && bars->isStarted());
    EXPECT_TRUE(scene->getOverlayUI()->getMessage().startsWith("Usage tip:")) << "a tip before any bar";
    click(ui->pbUBarRight);
    for (const point& p : {point(19, 6, 7), point(15, 6, 12)}) {
        int face = -1;
        float hit[3];
        const float from[3] = {p[0] - 10.0f, p[1], p[2]}, along[3] = {1, 0, 0};
        ASSERT_TRUE(scene->getObjectByName(QStringLiteral("upperArch"))->IntersectWithRay(from, along, hit, face));
        emit scene->pointPickedOnObject(point(hit[0], hit[1], hit[2]), face, QStringLiteral("upperArch"));
    }
    ASSERT_NE(bars->getEditor(), nullptr);

    // On to the shape step: the internal models are built and are solids.
    CmdMelvoEditor* melvo = nullptr;
    ASSERT_TRUE(barsToShape(bars, melvo));

    // Each boundary double-clicked on the view, seen from the crowns' side: points
    // about 5 mm apart along the inner side of the teeth and back along the outer
    // side, the last one next to the first. Every double click places its point.
    std::vector<point> marks;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i <= 12; ++i) {
            const double s = 0.15 + (M_PI - 0.3) * double(side == 0 ? i : 12 - i) / 12.0;
            double nx = 20.0 * std::cos(s), nz = 25.0 * std::sin(s);
            const double l = std::hypot(nx, nz), r = side == 0 ? -3.0 : 3.0;
            marks.emplace_back(float(25.0 * std::cos(s) + r * nx / l), 0.0f, float(20.0 * std::sin(s) + r * nz / l));
        }
    marks.push_back(marks.front() + meshkernel::normalized(marks.back() - marks.front()) * 1.5f);
    // The template is built as the second boundary closes, behind the busy page.
    QSignalSpy pages(ui->stackedWidgetCommandUI, &QStackedWidget::currentChanged);
    for (const bool up : {true, false}) ASSERT_TRUE(drawBoundary(melvo, up, marks));
    bool busyShown = false;
    for (const QList<QVariant>& page : pages) busyShown = busyShown || page.at(0).toInt() == int(Ui_MainFrame::PageWaiterIndex);
    EXPECT_TRUE(busyShown);
    ASSERT_TRUE(melvo->isDefined()) << (boxes.empty() ? std::string() : boxes.back().informative.toStdString());
    EXPECT_TRUE(solidcheck::isSolid(scene->getObjectByName(QStringLiteral("melvo_template"))->getMesh()));
    click(ui->pbEditTemplateSurface);
    ASSERT_NE(melvo->templateEditor(), nullptr);
    click(ui->pbEditTemplateSurface);

    // The internal models exported from the shape step: written behind the busy
    // page, each file with one suffix, the files named on the view.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("exports")));
    fileAnswer = dir.filePath(QStringLiteral("exports/internal_upper.stl"));
    {
        QSignalSpy written(melvo, &CmdMelvoEditor::exportFinished);
        click(ui->pbExportUnloadedModels_2);
        EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), int(Ui_MainFrame::PageWaiterIndex));
        ASSERT_TRUE(written.count() > 0 || written.wait(120000));
        EXPECT_TRUE(written.at(0).at(0).toBool());
        for (const char* name : {"internal_upper.stl", "internal_lower.stl"})
            EXPECT_TRUE(message().contains(QLatin1String(name))) << name << ": " << message().toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("exports/internal_upper_upper.stl"))));
    }

    // The appliance, built on leaving the shape step, and every model exported
    // from the last step; saved, opened again and exported again.
    click(ui->tbNext);
    ASSERT_TRUE(scenetest::waitFor([&] { return !melvo->isBuilding() && wizard->getCurrentStepCommand() == 14; },
                                   180000));
    auto* last = qobject_cast<CmdLocalChanges*>(wizard->getCommand(14));
    ASSERT_NE(last, nullptr);
    const QStringList suffixes{QStringLiteral("_upper"), QStringLiteral("_lower"), QStringLiteral("_melvo")};
    // A name typed with the appliance's suffix keeps it, once; the models are
    // written behind the busy page (the dialog gone, the view free), and the
    // files are named on the view and in the operations log.
    const QString log = configureOperationsLog(dir.filePath(QStringLiteral("log")));
    fileAnswer = dir.filePath(QStringLiteral("exports/062_melvo.stl"));
    {
        QSignalSpy written(last, &CmdLocalChanges::exportFinished);
        click(ui->pbExportInternalModels);
        EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), int(Ui_MainFrame::PageWaiterIndex));
        EXPECT_EQ(ui->labelWaitMessage->text(), "Export models");
        ASSERT_TRUE(written.count() > 0 || written.wait(120000));
        EXPECT_TRUE(written.at(0).at(0).toBool());
    }
    el::Loggers::flushAll();
    silenceOperationsLog();
    EXPECT_NE(ui->stackedWidgetCommandUI->currentIndex(), int(Ui_MainFrame::PageWaiterIndex));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("exports/062_melvo_melvo.stl"))));
    for (const QString& s : suffixes) {
        const QString file = dir.filePath(QStringLiteral("exports/062%1.stl").arg(s));
        EXPECT_TRUE(sessiontest::closedManifoldFile(file, true)) << s.toStdString();
        EXPECT_TRUE(message().contains(QFileInfo(file).fileName())) << message().toStdString();
        EXPECT_TRUE(QString::fromUtf8(bytesOf(log)).contains(QStringLiteral("Exported file ") + file)) << s.toStdString();
    }
    // The next dialog opens in the folder saved to last, not the document's.
    fileAnswer.clear();
    click(ui->pbExportInternalModels);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(QFileInfo(requests.back().directory).absolutePath(), QDir(dir.filePath(QStringLiteral("exports"))).absolutePath());
    for (const QString& s : suffixes)
        ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("exports/062%1.stl").arg(s)),
                                dir.filePath(QStringLiteral("first%1.stl").arg(s))));
    const QString project = dir.filePath(QStringLiteral("melvo.vsp"));
    fileAnswer = project;
    fileAction(QStringLiteral("Save project..."))->trigger();
    ASSERT_TRUE(waitSaved());
    ASSERT_TRUE(reopenWindow(project, [this] { return scene->getObjectByName(QStringLiteral("melvo")) != nullptr; }));
    wizard = window->getWizard();
    wizard->navigateTo(int(wizard->getSteps().indexOf(14)));
    ASSERT_TRUE(scenetest::waitFor([this] { return wizard->getCurrentStepCommand() == 14; }, 60000));
    fileAnswer = dir.filePath(QStringLiteral("again.stl"));
    {
        auto* reopened = qobject_cast<CmdLocalChanges*>(wizard->getCommand(14));
        ASSERT_NE(reopened, nullptr);
        QSignalSpy written(reopened, &CmdLocalChanges::exportFinished);
        click(ui->pbExportInternalModels);
        ASSERT_TRUE(written.count() > 0 || written.wait(120000));
    }
    for (const QString& s : suffixes)
        EXPECT_EQ(bytesOf(dir.filePath(QStringLiteral("again%1.stl").arg(s))),
                  bytesOf(dir.filePath(QStringLiteral("first%1.stl").arg(s))))
            << s.toStdString();
}
