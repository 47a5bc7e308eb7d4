// Workflows on the real arch scans, as a user goes through them in a shown main
// window: the scan opened at start, the workflow chosen, the arch oriented by
// double clicks on its tips, the teeth segmented by double clicks on their gum
// line, and the design steps to exported files, every solid judged by CGAL.
// The digital distalizer on upper arch A (both sides, then a supporting tooth
// segmented again) and on upper arch B (one side); the Melvo appliance on
// upper and lower arch A, saved, opened again and exported again. Without the
// scans on this machine the suites skip.
#include <QDir>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

#include "MessageOnScene.h"
#include "Object3D.h"
#include "OverlayLogFrame.h"
#include "MelvoFlowKit.h"
#include "RealScanLabels.h"
#include "SessionSolidKit.h"
#include "SessionTestKit.h"
#include "cmddigitaldistalizer.h"
#include "cmdDigitalDistalizerTransferBite.h"
#include "cmdorthomodelsorienter.h"
#include "cmdteethsegmentation.h"
#include "cmdwizardchoice.h"
#include "cmdmelvoeditor.h"
#include "cmdunloadingareas.h"
#include "cmdunloadingbars.h"
#include "AppMeshFiles.h"
#include "MeshTransforms.h"
#include "wizard.h"

namespace {

using meshkernel::Mesh;
using meshkernel::point;

class RealScanSession : public sessiontest::SessionTest {
protected:
    void SetUp() override
    {
        if (realscanlabels::folder().isEmpty()) GTEST_SKIP() << "no real scans beside the checkout";
        SessionTest::SetUp();
    }
    // The scan opened at start and the workflow of `scheme` chosen.
    void openWith(const QString& name, int scheme)
    {
        QSignalSpy read(window.get(), &MainWindow::startupModelFinished);
        window->openStartupModel(realscanlabels::folder() + QStringLiteral("/stl/") + name + QStringLiteral(".stl"));
        ASSERT_TRUE(read.wait(30000));
        labels = realscanlabels::faceLabels(realscanlabels::folder() + QStringLiteral("/") + name + QStringLiteral(".ply"), *arch());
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
    ASSERT_NO_FATAL_FAILURE(openWith(QStringLiteral("upper_arch_A_iosseg021"), 54));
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

// One side only (1.3 and 1.6 left out): the left side's parts are placed, and
// either it is valid and exported, or the view says what to move on it.
TEST_F(RealScanDistalizer, UpperArchBOneSide)
{
    ASSERT_NO_FATAL_FAILURE(openWith(QStringLiteral("upper_arch_B_iosseg004"), 54));
    ASSERT_NO_FATAL_FAILURE(toDistalizer({26, 24}));
    EXPECT_TRUE(design->getRightMolarTooth().isEmpty());
    for (const char* name : {"bracket_24", "bracket_26"}) EXPECT_NE(scene->getObjectByName(QLatin1String(name)), nullptr) << name;
    EXPECT_TRUE(everyInvalidSideIsTold());
    EXPECT_FALSE(scene->getMessageItem()->getMessage().contains("Right side"));
    if (!design->isDefined()) return;
    ASSERT_NO_FATAL_FAILURE(finishAndExport({"case_DigitalDistalizer_left_metal.stl", "case_transfer_left.stl"}));
}

namespace {

class RealScanMelvo : public sessiontest::MelvoFlow<RealScanSession> {
protected:
    // The scan of one arch read as the program reads it, its face labels and
    // its teeth, posed as the orientation leaves it.
    struct Arch {
        std::unique_ptr<Mesh> mesh;
        std::vector<int> labels;
        std::map<int, realscanlabels::Tooth> teeth;
    };
    Arch load(const QString& name, bool upper, float tipLevel)
    {
        Arch a;
        std::unique_ptr<Mesh> read(readModelFile(realscanlabels::folder() + "/stl/" + name + ".stl"));
        EXPECT_NE(read, nullptr);
        if (!read) return a;
        a.labels = realscanlabels::faceLabels(realscanlabels::folder() + "/" + name + ".ply", *read);
        EXPECT_FALSE(a.labels.empty());
        if (a.labels.empty()) return a;
        a.mesh.reset(realscanlabels::posedCopy(*read, a.labels, upper, tipLevel));
        a.teeth = realscanlabels::teethOf(*a.mesh, a.labels, upper,
                                    realscanlabels::Frame{point(0, 1, 0), point(0, 0, 1), point(1, 0, 0)});
        return a;
    }
    // Closed boundary marks on the crowns seen from their occlusal side: along
    // the inner side of the teeth from the right end to the left one and back
    // along the outer side, half-way from each crown's centre to its gum line,
    // the last one next to the first.
    static std::vector<point> boundaryMarks(const Arch& a, bool upper)
    {
        std::vector<const realscanlabels::Tooth*> chain;
        const int r = upper ? 10 : 40, l = upper ? 20 : 30;
        for (int k = 7; k >= 1; --k)
            if (a.teeth.count(r + k)) chain.push_back(&a.teeth.at(r + k));
        for (int k = 1; k <= 7; ++k)
            if (a.teeth.count(l + k)) chain.push_back(&a.teeth.at(l + k));
        auto flat = [](const point& p) { return point(p[0], 0, p[2]); };
        std::vector<point> marks;
        for (const realscanlabels::Tooth* t : chain) marks.push_back(flat(t->centroid + (t->lingual - t->centroid) * 0.5f));
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            marks.push_back(flat((*it)->centroid + ((*it)->buccal - (*it)->centroid) * 0.5f));
        marks.push_back(marks.front() + meshkernel::normalized(marks.back() - marks.front()) * 1.5f);
        return marks;
    }
};

// The file read as a printer's software reads it (corners welded), a solid.
::testing::AssertionResult solidFile(const QString& path)
{
    return sessiontest::closedManifoldFile(path, true);
}

}  // namespace

TEST_F(RealScanMelvo, UpperAndLowerArchA)
{
    Arch upper = load("upper_arch_A_iosseg021", true, 2.0f);
    Arch lower = load("lower_arch_A_iosseg021", false, -2.0f);
    ASSERT_TRUE(upper.mesh && lower.mesh);
    QSignalSpy read(window.get(), &MainWindow::startupModelFinished);
    window->openStartupModel(realscanlabels::folder() + "/stl/upper_arch_A_iosseg021.stl");
    ASSERT_TRUE(read.wait(30000));
    wizard = window->getWizard();
    ASSERT_NO_FATAL_FAILURE(chooseWorkflow(23));
    // Both arches as the orientation step leaves them.
    for (const char* name : {"upperArch", "lowerArch", "upper_refined", "lower_refined"})
        while (Object3D* o = scene->getObjectByName(QLatin1String(name))) scene->removeObject(o);
    scene->setObject(new Mesh(*upper.mesh), QStringLiteral("upper_refined"));
    scene->setObject(new Mesh(*lower.mesh), QStringLiteral("lower_refined"));
    scene->setObject(new Mesh(*upper.mesh), QStringLiteral("upperArch"));
    scene->setObject(new Mesh(*lower.mesh), QStringLiteral("lowerArch"));

    // An unloading area on each arch, painted over the first molars' crowns.
    wizard->navigateTo(int(wizard->getSteps().indexOf(10)));
    auto* areas = dynamic_cast<CmdUnloadingAreas*>(wizard->getCommand(10));
    ASSERT_TRUE(areas && areas->isStarted());
    auto paint = [&](const Arch& a, std::initializer_list<int> teeth) {
        for (int t : teeth) {
            ASSERT_TRUE(a.teeth.count(t)) << t;
            const point c = a.teeth.at(t).tip;
            for (const point& v : a.mesh->vertices)
                if (meshkernel::dist(v, c) < 3.0f) emit scene->pointPicked(v);
            emit scene->pickContinuoslyEnd();
        }
    };
    ui->hsLocalSelectionRadius_UBands->setValue(500);
    paint(upper, {16, 26});
    click(ui->pbLowerActiveBands);
    ui->hsLocalSelectionRadius_UBands->setValue(500);
    paint(lower, {36, 46});
    QSignalSpy previewed(areas, &CmdUnloadingAreas::jobFinished);
    click(ui->pbPreview_UBands);
    ASSERT_TRUE(previewed.count() > 0 || previewed.wait(180000));

    // The bars: right and left, each by two picks on the palatal gum line of the
    // first molar and the first premolar.
    click(ui->tbNext);
    ASSERT_TRUE(scenetest::waitFor([this] { return wizard->getCurrentStepCommand() == 11; }, 60000));
    auto* bars = dynamic_cast<CmdUnloadingBars*>(wizard->getCommand(11));
    ASSERT_TRUE(bars && bars->isStarted());
    EXPECT_TRUE(scene->getOverlayUI()->getMessage().startsWith("Usage tip:")) << "a tip before any bar";
    Object3D* upperModel = scene->getObjectByName(QStringLiteral("upperArch"));
    auto pickOnUpper = [&](const point& p) {
        // Onto the arch from the palate's side.
        const point from = p - point(0, 10, 0), along(0, 1, 0);
        int face = -1;
        float hit[3];
        ASSERT_TRUE(upperModel->IntersectWithRay(from.data(), along.data(), hit, face));
        emit scene->pointPickedOnObject(point(hit[0], hit[1], hit[2]), face, QStringLiteral("upperArch"));
    };
    for (auto [barButton, molar, premolar] : {std::tuple{ui->pbUBarRight, 16, 14}, std::tuple{ui->pbUBarLeft, 26, 24}}) {
        click(barButton);
        ASSERT_NO_FATAL_FAILURE(pickOnUpper(upper.teeth.at(molar).lingual));
        ASSERT_NO_FATAL_FAILURE(pickOnUpper(upper.teeth.at(premolar).lingual));
        ASSERT_NE(bars->getEditor(), nullptr);
        click(barButton);
    }
    for (const char* name : {"bar_0", "bar_1"}) EXPECT_NE(scene->getObjectByName(QLatin1String(name)), nullptr) << name;

    // The internal models, built on leaving the bars: solids; the boundaries
    // double-clicked on them.
    CmdMelvoEditor* melvo = nullptr;
    ASSERT_NO_FATAL_FAILURE(barsToShape(bars, melvo));
    for (const bool up : {true, false}) ASSERT_NO_FATAL_FAILURE(drawBoundary(melvo, up, boundaryMarks(up ? upper : lower, up)));
    ASSERT_TRUE(melvo->isDefined()) << (boxes.empty() ? std::string() : boxes.back().informative.toStdString());
    EXPECT_TRUE(solidcheck::isSolid(scene->getObjectByName(QStringLiteral("melvo_template"))->getMesh()));
    click(ui->tbNext);
    ASSERT_TRUE(scenetest::waitFor([&] { return !melvo->isBuilding() && wizard->getCurrentStepCommand() == 14; },
                                   300000));
    const QStringList suffixes{QStringLiteral("_upper"), QStringLiteral("_lower"), QStringLiteral("_melvo")};
    fileAnswer = dir.filePath(QStringLiteral("first.stl"));
    click(ui->pbExportInternalModels);
    for (const QString& sfx : suffixes)
        EXPECT_TRUE(solidFile(dir.filePath(QStringLiteral("first%1.stl").arg(sfx)))) << sfx.toStdString();
    // The appliance follows the arch: no wider or deeper than the teeth it sits on.
    std::unique_ptr<Mesh> appliance(readModelFile(dir.filePath(QStringLiteral("first_melvo.stl"))));
    ASSERT_NE(appliance, nullptr);
    appliance->need_bbox(true);
    upper.mesh->need_bbox(true);
    for (int k : {0, 2})
        EXPECT_LE(appliance->bbox.max[k] - appliance->bbox.min[k], upper.mesh->bbox.max[k] - upper.mesh->bbox.min[k]) << k;

    // Saved, opened again and exported again: the same files.
    const QString project = dir.filePath(QStringLiteral("melvo.vsp"));
    fileAnswer = project;
    fileAction(QStringLiteral("Save project..."))->trigger();
    ASSERT_TRUE(waitSaved());
    ASSERT_TRUE(reopenWindow(project, [this] { return scene->getObjectByName(QStringLiteral("melvo")) != nullptr; }));
    wizard = window->getWizard();
    wizard->navigateTo(int(wizard->getSteps().indexOf(14)));
    ASSERT_TRUE(scenetest::waitFor([this] { return wizard->getCurrentStepCommand() == 14; }, 60000));
    fileAnswer = dir.filePath(QStringLiteral("again.stl"));
    click(ui->pbExportInternalModels);
    for (const QString& sfx : suffixes)
        EXPECT_EQ(bytesOf(dir.filePath(QStringLiteral("again%1.stl").arg(sfx))),
                  bytesOf(dir.filePath(QStringLiteral("first%1.stl").arg(sfx))))
            << sfx.toStdString();
}
