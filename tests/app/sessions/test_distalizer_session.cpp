// A digital distalizer case in a shown main window: the scheme chosen, the upper
// teeth as the segmentation step leaves them (shells, frames, margin lines), the
// distalizer step entered (both sides laid out), the right arm's editor opened
// and closed, the step left with Next (its post-processing defines the bites),
// the transfer bites finished with their molar cuts behind the busy page (solids,
// CGAL), the final models exported as a GLB scene that passes the glTF validator
// and as separate STL files checked closed and edge-manifold with CGAL (the
// transfer bites as solids); the project saved and opened again in a new
// window with the design and the retention-hole choice intact.
#include <QCheckBox>
#include <QToolButton>
#include <QMenuBar>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>


#include "AppMeshFiles.h"
#include "Marker3D.h"
#include "MessageOnScene.h"
#include "Object3D.h"
#include "SessionTestKit.h"
#include "SolidCheck.h"
#include "TemplateArch.h"
#include "TestPaths.h"
#include "steps/cmdteethsegmentation/cmdteethsegmentation.h"
#include "steps/cmdddtransferbite/cmdddtransferbite.h"
#include "steps/cmddigitaldistalizer/cmddigitaldistalizer.h"
#include "tools/scdigitaldistalizercurve.h"
#include "tests/Commands/DistalizerSceneKit.h"
#include "wizard.h"

namespace {

using meshkernel::Mesh;

class DistalizerSession : public sessiontest::SessionTest {
protected:
    // An arch of tooth templates opened at start, the distalizer workflow
    // chosen, oriented on the tips of the incisors and of the first molars and
    // second premolars, and the supporting teeth segmented by double clicks on
    // their gum line; the wizard then stands on the segmentation step.
    void segmentTemplateArch(const std::vector<int>& supporting)
    {
        QSignalSpy read(window.get(), &MainWindow::startupModelFinished);
        window->openStartupModel(writeMesh(QStringLiteral("arch.ply"), new Mesh(*arch.mesh)));
        ASSERT_TRUE(read.wait(30000));
        wizard = window->getWizard();
        ASSERT_NO_FATAL_FAILURE(chooseWorkflow(54));
        click(ui->tbNext);
        auto tip = [this](int tooth) {
            const meshkernel::point c = arch.centre.at(tooth);
            meshkernel::point lowest(0, 1e9f, 0);
            for (const meshkernel::point& v : arch.mesh->vertices)
                if (meshkernel::len(meshkernel::point(v[0] - c[0], 0, v[2] - c[2])) < 2.5f && v[1] < lowest[1])
                    lowest = v;
            return lowest;
        };
        auto* orienter = wizard->getCommand(1);
        QSignalSpy oriented(orienter, &Command::definitionAdded);
        for (const meshkernel::point& p : {(tip(11) + tip(21)) * 0.5f, tip(16), tip(26), tip(25), tip(15)})
            ASSERT_NO_FATAL_FAILURE(doubleClickOn(p));
        ASSERT_TRUE(oriented.count() > 0 || oriented.wait(30000));
        ASSERT_TRUE(scenetest::waitFor([this] { return ui->tbNext->isVisible() && ui->tbNext->isEnabled(); }, 5000));
        click(ui->tbNext);
        segmentation = dynamic_cast<CmdTeethSegmentation*>(wizard->getCommand(19));
        ASSERT_NE(segmentation, nullptr);
        ASSERT_TRUE(scenetest::waitFor([this] { return segmentation->isStarted(); }, 60000));
        // Where the orientation moved the arch's vertices.
        const Mesh* moved = scene->getObjectByName(QStringLiteral("upperArch"))->getMesh();
        ASSERT_EQ(moved->vertices.size(), arch.mesh->vertices.size());
        auto now = [&](const meshkernel::point& p) {
            for (size_t i = 0; i < arch.mesh->vertices.size(); ++i)
                if (arch.mesh->vertices[i] == p) return moved->vertices[i];
            return p;
        };
        for (int tooth : supporting) click(window->findChild<QToolButton*>(QStringLiteral("tbToothA%1").arg(tooth)));
        click(ui->pbStartSegmentation);
        while (segmentation->getQueueIndex() >= 0 && segmentation->getQueueIndex() < segmentation->getQueue().size()) {
            const int tooth = segmentation->getQueue().at(segmentation->getQueueIndex()).toInt();
            meshkernel::point buccal, lingual;
            templatearch::picksFor(arch, tooth, buccal, lingual);
            QSignalSpy identified(segmentation, &CmdTeethSegmentation::toothIdentificationFinished);
            ASSERT_NO_FATAL_FAILURE(doubleClickOn(now(buccal)));
            ASSERT_NO_FATAL_FAILURE(doubleClickOn(now(lingual)));
            ASSERT_TRUE(identified.count() > 0 || identified.wait(30000));
            ASSERT_TRUE(identified.at(0).at(1).toBool()) << tooth;
        }
        ASSERT_TRUE(segmentation->isDefined());
    }

    templatearch::SyntheticArch arch = templatearch::buildArch(true);
    Wizard* wizard = nullptr;
    CmdTeethSegmentation* segmentation = nullptr;
};

}  // namespace

TEST_F(DistalizerSession, SegmentedTeethToAValidGlbAndClosedPartsSavedAndReopened)
{
    Wizard* wizard = window->getWizard();
    wizard->setWizardScheme(54);
    ASSERT_EQ(wizard->getWizardScheme(), 54);
    distalizertest::addDistalizerTeeth(*scene);
    scene->setObject(new Mesh(*scene->getObjectByName("upperArch")->getMesh()), "upper_undercut", false, true);

    const int designStep = int(wizard->getSteps().indexOf(20));
    ASSERT_GT(designStep, 0);
    wizard->navigateTo(designStep);
    for (const char* name : {"bracket_14", "bracket_16", "bracket_24", "bracket_26", "dd_arm_1", "dd_arm_2",
                             "connector_16", "connector_26"})
        ASSERT_NE(scene->getObjectByName(name), nullptr) << name;

    // The arm of each side is shaped with its editor (the lever reports the control
    // point's parameter) until the connector's angle is valid; the step bar is
    // locked while an editor is open.
    auto* design = qobject_cast<CmdDigitalDistalizer*>(wizard->getCommand(20));
    ASSERT_NE(design, nullptr);
    for (auto [button, connector] : {std::pair{ui->pbCMiddleRight, "connector_16"}, std::pair{ui->pbCMiddleLeft, "connector_26"}}) {
        click(button);
        ASSERT_NE(design->getCurveEditor(), nullptr);
        EXPECT_FALSE(ui->wizardframe->isEnabled());
        for (float v = 0.5f; v < 20.0f && scene->getObjectByName(connector)->getUniformColor() == QColor(Qt::red); v += 0.5f) {
            emit design->getCurveEditor()->updateDigitalDistalizer(v);
            if (scene->getObjectByName(connector)->getUniformColor() != QColor(Qt::red)) break;
            emit design->getCurveEditor()->updateDigitalDistalizer(-v);
        }
        click(button);
        EXPECT_TRUE(ui->wizardframe->isEnabled());
    }
    for (const char* n : {"jig_16", "jig_26", "connector_16", "connector_26", "dd_arm_1", "dd_arm_2"})
        ASSERT_NE(scene->getObjectByName(n)->getUniformColor(), QColor(Qt::red)) << n;
    ASSERT_TRUE(design->isDefined());

    // Next: the post-processing defines the bites and the wizard moves on.
    wizard->onNext();
    ASSERT_TRUE(scenetest::waitFor([&] { return wizard->getSteps().value(wizard->getCurrentStep()) == 21; }, 20000));
    auto* bite = qobject_cast<CmdDDTransferBite*>(wizard->getCommand(21));
    ASSERT_NE(bite, nullptr);
    ASSERT_NE(scene->getObjectByName("bite_upp_left"), nullptr);
    // Finished with the molar cuts, which run through the whole bite: solids.
    ASSERT_NE(scene->getObjectByName("cut_16"), nullptr);
    ASSERT_NE(scene->getObjectByName("cut_26"), nullptr);
    QSignalSpy placed(bite, &CmdDDTransferBite::transferBitesPlaced);
    click(ui->pbPreviewDDTransferBite);
    ASSERT_TRUE(placed.wait(120000));
    for (const char* side : {"transfer_bite_upp_left", "transfer_bite_upp_right"}) {
        ASSERT_NE(scene->getObjectByName(side), nullptr) << side;
        EXPECT_TRUE(solidcheck::isSolid(scene->getObjectByName(side)->getMesh())) << side;
    }
    ui->cbAnteriorHole->setChecked(true);

    QSignalSpy exported(bite, &CmdDDTransferBite::exportFinished);
    fileAnswer = dir.filePath("case.glb");
    click(ui->pbExportDDWebGL);
    // The busy page says what the export makes.
    EXPECT_EQ(ui->labelWaitMessage->text(), "Models export\nfor webGL");
    ASSERT_TRUE(exported.wait(300000));
    ASSERT_TRUE(exported.at(0).at(0).toBool()) << bite->lastFailedFiles().join("\n").toStdString();
    QProcess node;
    node.start("node", {QDir(QString::fromUtf8(vdtest::sourceDir())).filePath("scripts/gltf-validate.js"), fileAnswer});
    ASSERT_TRUE(node.waitForFinished(120000));
    EXPECT_EQ(node.exitCode(), 0) << node.readAllStandardOutput().toStdString();
    EXPECT_TRUE(QString::fromUtf8(node.readAllStandardOutput()).isEmpty() || node.exitCode() == 0);

    fileAnswer = dir.filePath("case.stl");
    click(ui->pbExportDD);
    ASSERT_TRUE(exported.wait(300000));
    for (const char* name : {"case_DigitalDistalizer_left_metal.stl", "case_DigitalDistalizer_right_metal.stl"}) {
        std::unique_ptr<Mesh> m(readModelFile(dir.filePath(name)));
        ASSERT_NE(m, nullptr) << name;
        EXPECT_TRUE(solidcheck::isClosedManifold(m.get())) << name;
    }
    for (const char* name : {"case_transfer_left.stl", "case_transfer_right.stl"}) {
        std::unique_ptr<Mesh> m(readModelFile(dir.filePath(name)));
        ASSERT_NE(m, nullptr) << name;
        EXPECT_TRUE(solidcheck::isSolid(m.get())) << name;
    }

    // Saved and opened again in a new window: the design and the hole choice are there.
    const QString project = dir.filePath("distalizer.vsp");
    fileAnswer = project;
    fileAction(QStringLiteral("Save project..."))->trigger();
    ASSERT_TRUE(waitSaved());
    const meshkernel::point hand = scene->getMarkerByName("cHand_1")->getMarkerPoint();
    window.reset();

    MainWindow reopened(prefs);
    CustomOpenGLScene* back = reopened.getScene();
    ASSERT_TRUE(openInWindow(reopened, [&] { return back->getObjectByName("dd_arm_1") != nullptr; }, 20000));
    for (const char* name : {"bracket_14", "bracket_26", "dd_arm_2", "connector_16", "transfer_bite_upp_left",
                             "bite_def_upp_right"})
        EXPECT_NE(back->getObjectByName(name), nullptr) << name;
    ASSERT_NE(back->getMarkerByName("cHand_1"), nullptr);
    EXPECT_EQ(back->getMarkerByName("cHand_1")->getMarkerPoint(), hand);
    EXPECT_NE(back->getMarkerByName("DDscheme"), nullptr);
    EXPECT_NE(back->getMarkerByName("DD_antHole"), nullptr);
    EXPECT_EQ(reopened.getWizard()->getWizardScheme(), 54);
}

// The program's own layout on an arch of tooth templates, its supporting teeth
// segmented on the view: both sides come out valid (each tube turned toward its
// arm, each arm clear of the teeth), nothing is asked of the user (the view
// says what the layout moved), and Next leads on to the transfer bites.
TEST_F(DistalizerSession, TheOwnLayoutOnSegmentedTemplateTeethIsValid)
{
    ASSERT_NO_FATAL_FAILURE(segmentTemplateArch({16, 14, 26, 24}));
    click(ui->tbNext);
    ASSERT_TRUE(onStep(int(wizard->getSteps().indexOf(3))));
    click(ui->tbNext);
    ASSERT_TRUE(onStep(int(wizard->getSteps().indexOf(20))));
    auto* design = qobject_cast<CmdDigitalDistalizer*>(wizard->getCommand(20));
    ASSERT_NE(design, nullptr);
    for (const char* name : {"jig_16", "jig_26", "connector_16", "connector_26", "dd_arm_1", "dd_arm_2"}) {
        ASSERT_NE(scene->getObjectByName(name), nullptr) << name;
        EXPECT_NE(scene->getObjectByName(name)->getUniformColor(), QColor(Qt::red)) << name;
    }
    EXPECT_TRUE(design->isDefined());
    // The view only says what the layout moved, side by side.
    const QString said = scene->getMessageItem()->isVisible() ? scene->getMessageItem()->getMessage() : QString();
    EXPECT_EQ(said, design->layoutNotes().join('\n')) << said.toStdString();
    EXPECT_FALSE(said.contains("Invalid configuration")) << said.toStdString();
    EXPECT_TRUE(ui->tbNext->isEnabled());
}
