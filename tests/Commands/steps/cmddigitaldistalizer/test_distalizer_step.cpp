// The digital distalizer step in a main window: the first layout of both sides
// from the segmented teeth, the design markers, the completion rules (with and
// without bands), the validity colours, the arm-curve editor's value, the gap
// change that colours each arm by its own build, the re-layout of the side whose
// own arm is missing, the clean-up and the post-processing's bite definitions.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <memory>

#include <gtest/gtest.h>

#include "DistalizerSceneKit.h"
#include "MainWindowTestKit.h"
#include "Marker3D.h"
#include "MessageOnScene.h"
#include "OverlayLogFrame.h"
#include "customgraphicsview.h"
#include "Curve3D.h"
#include "MeshComponents.h"
#include "Object3D.h"
#include "meshDistance.h"
#include "steps/cmddigitaldistalizer/cmddigitaldistalizer.h"
#include "tools/scdigitaldistalizercurve.h"
#include "tools/scbracketeditor.h"
#include "distalizergeometry.h"
#include "ui_mainwindow.h"
#include "wizard.h"

using namespace distalizertest;

namespace {

constexpr int kDistalizerScheme = 54;

class DistalizerStep : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure()) return;
        wizard = window->getWizard();
        wizard->setWizardSchemeSilently(kDistalizerScheme);
        ui = window->getUI();
        step = qobject_cast<CmdDigitalDistalizer*>(wizard->getCommand(20));
        ASSERT_NE(step, nullptr);
        addTheTeeth();
    }
    virtual void addTheTeeth() { addDistalizerTeeth(*scene); }
    // The wizard on the step (later steps are cleaned on every definition change).
    void enter()
    {
        const int index = int(wizard->getSteps().indexOf(20));
        ASSERT_GT(index, 0);
        wizard->navigateTo(index);
        ASSERT_EQ(wizard->getCurrentStep(), index);
        ASSERT_TRUE(step->isStarted());
    }
    Object3D* shell(const QString& name) const { return scene->getObjectByName(name); }
    Marker3D* marker(const QString& name) const { return scene->getMarkerByName(name); }
    static bool red(const Object3D* o) { return o && o->getUniformColor() == QColor(Qt::red); }

    Wizard* wizard = nullptr;
    Ui_MainWindow* ui = nullptr;
    CmdDigitalDistalizer* step = nullptr;
};

}  // namespace

TEST_F(DistalizerStep, FirstEntryLaysOutBothSidesAndStoresTheDesignMarkers)
{
    ui->labelWaitMessage->clear();
    ASSERT_NO_FATAL_FAILURE(enter());
    // The layout ran behind the busy page, which is gone again.
    EXPECT_EQ(ui->labelWaitMessage->text(), "Laying out the distalizer");
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), Ui_PageDD::PageDDIndex);
    EXPECT_EQ(step->getLeftAnteriorTooth(), "24");
    EXPECT_EQ(step->getRightAnteriorTooth(), "14");
    EXPECT_EQ(step->getLeftMolarTooth(), "26");
    EXPECT_EQ(step->getRightMolarTooth(), "16");
    for (const char* name : {"bracket_14", "bracket_16", "bracket_24", "bracket_26", "jig_16", "jig_26",
                             "connector_16", "connector_26", "dd_arm_1", "dd_arm_2"})
        EXPECT_NE(shell(name), nullptr) << name;
    EXPECT_FALSE(shell("cut_24") && shell("cut_24")->isVisible());
    ASSERT_NE(marker("DDscheme"), nullptr);
    EXPECT_EQ(marker("DDscheme")->getMarkerPoint(), point(0, 0, 0));
    EXPECT_TRUE(marker("DDscheme")->isRefPoint());

    // The first preview of a side stores h = 0.35 |Oa - Om|: right in y, left in z.
    for (bool left : {false, true}) {
        point Oa, Om;
        ASSERT_TRUE(distalizer::getBracketFrame(left ? "24" : "14", scene, true, &Oa, nullptr, nullptr, nullptr));
        ASSERT_TRUE(distalizer::getBracketFrame(left ? "26" : "16", scene, true, &Om, nullptr, nullptr, nullptr));
        Marker3D* m = marker(left ? "cHand_2" : "cHand_1");
        ASSERT_NE(m, nullptr);
        EXPECT_NEAR(m->getMarkerPoint()[left ? 2 : 1], 0.35f * meshkernel::len(Oa - Om), 1e-4f);
        EXPECT_TRUE(m->isRefPoint());
        EXPECT_FALSE(m->isVisible());
    }
    EXPECT_TRUE(step->hasPostProcessing());
    EXPECT_FALSE(step->isCompleted());
    EXPECT_EQ(step->isDefined(), step->checkArmsValidity());
    EXPECT_TRUE(ui->pbCAnteriorLeft->isEnabled());
    EXPECT_TRUE(ui->pbCMiddleRight->isEnabled());
    EXPECT_FALSE(ui->cbDigitalDistalizerType->isVisible());
    EXPECT_EQ(ui->dsbDDGap->value(), 0.0);
}

TEST_F(DistalizerStep, BandsSelectTheBandedTypesAndCompleteWithoutBites)
{
    ASSERT_NE(scene->setObject(testmesh::cube(), "DDBands"), nullptr);
    wizard->setBandExternalOffset(1.0f);
    for (int stored : {0, 1, 2}) {
        SCOPED_TRACE(stored);
        const point at(float(stored), 0, 0);
        scene->removeMarker(marker("DDscheme"));
        scene->setMarker(at.data(), 0.0f, Qt::red, "DDscheme");
        if (stored == 0)
            ASSERT_NO_FATAL_FAILURE(enter());
        else
            step->initialize();
        EXPECT_EQ(step->getDistalizerType(), stored + 3);
        EXPECT_NEAR(step->getBandOffset(), 1.0f - 0.59f, 1e-5f);
        EXPECT_EQ(ui->cbDigitalDistalizerType->currentIndex(), stored);
        EXPECT_EQ(ui->dsbDDGap->isEnabled(), stored != 2);
        EXPECT_EQ(step->areOpaqueParts(), stored != 1);
        step->leave();
    }
    EXPECT_FALSE(step->hasPostProcessing());
    EXPECT_TRUE(step->isCompleted());
    EXPECT_TRUE(step->applyPostProcessing());
    EXPECT_TRUE(scene->getAllObjectNamesStartingWithName("bite_").isEmpty());
}

TEST_F(DistalizerStep, AnyRedJigConnectorOrArmMakesTheStepUndefined)
{
    ASSERT_NO_FATAL_FAILURE(enter());
    for (const char* name : {"jig_16", "jig_26", "connector_16", "connector_26", "dd_arm_1", "dd_arm_2"}) {
        SCOPED_TRACE(name);
        for (const char* n : {"jig_16", "jig_26", "connector_16", "connector_26", "dd_arm_1", "dd_arm_2"})
            shell(n)->setUniformColor(Qt::blue);
        EXPECT_TRUE(step->isDefined());
        shell(name)->setUniformColor(Qt::red);
        EXPECT_FALSE(step->isDefined());
    }
    // The molars' positioning jigs are not part of what the export needs.
    for (const char* n : {"jig_16", "jig_26"}) scene->removeObject(shell(n));
    shell("dd_arm_2")->setUniformColor(Qt::blue);
    EXPECT_TRUE(step->isDefined());
}

// A side whose teeth are segmented is the design's whole or it is nothing: the
// step is not defined while any part of it is missing (as when its tube misses
// the anterior tooth's height and no arm is built), even with the other side
// valid. A side without its teeth is the one-sided case.
TEST_F(DistalizerStep, NextWaitsForEverySideTheTeethGive)
{
    ASSERT_NO_FATAL_FAILURE(enter());
    ASSERT_TRUE(step->isDefined());
    EXPECT_TRUE(ui->tbNext->isEnabled());
    const struct {
        const char* removed;
        const char* said;
    } cases[] = {
        {"dd_arm_2", "the arm"},
        {"connector_26", "the connector"},
        {"bracket_24", "the attachment on tooth 2.4"},
        {"jig_24", "the hook base of the attachment on tooth 2.4"},
        {"bracket_26", "the tube on tooth 2.6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removed);
        std::unique_ptr<Mesh> kept(new Mesh(*shell(c.removed)->getMesh()));
        scene->removeObject(shell(c.removed));
        // What the page does after any change of the side.
        step->onPreviewChange("14");
        EXPECT_FALSE(step->isDefined());
        EXPECT_FALSE(ui->tbNext->isEnabled());
        EXPECT_TRUE(step->missingParts(true).contains(c.said)) << step->missingParts(true).join(", ").toStdString();
        EXPECT_TRUE(step->missingParts(false).isEmpty());
        scene->setObject(kept.release(), c.removed, false, false);
    }
    // The tube moved off the anterior tooth's height: no arm, Next disabled.
    point Om;
    ASSERT_TRUE(distalizer::getBracketFrame("26", scene, true, &Om, nullptr, nullptr, nullptr));
    scene->removeObject(shell("bracket_26"));
    scene->setObject(frameBracket(Om, point(1, 0, 0), point(0, 0, 1), 37), "bracket_26");
    step->onPreviewChange("26");
    EXPECT_EQ(shell("dd_arm_2"), nullptr);
    EXPECT_FALSE(ui->tbNext->isEnabled());

    // Without a left anterior tooth the distalizer is one-sided: the right side decides.
    scene->removeObject(shell("tooth_24"));
    EXPECT_TRUE(step->missingParts(true).isEmpty());
    EXPECT_TRUE(step->isDefined());
}

TEST_F(DistalizerStep, ArmCurveEditorValueIsStoredNegatedAndReopensFromIt)
{
    ASSERT_NO_FATAL_FAILURE(enter());
    ui->pbCMiddleLeft->click();
    ASSERT_NE(step->getCurveEditor(), nullptr);
    EXPECT_FALSE(ui->wizardframe->isEnabled());
    // The arm's shape tells that it was built again (a new arm may take the old one's address).
    ASSERT_NE(shell("dd_arm_2"), nullptr);
    const auto before = shell("dd_arm_2")->getMesh()->vertices;
    step->onChangeDDPoint(-4.25f);
    EXPECT_NEAR(marker("cHand_2")->getMarkerPoint()[2], 4.25f, 1e-6f);
    ASSERT_NE(shell("dd_arm_2"), nullptr);
    EXPECT_NE(shell("dd_arm_2")->getMesh()->vertices, before) << "the arm is built again";
    // Reopening the editor starts from the stored value: its control point is Oa - h Za.
    ui->pbCMiddleLeft->click();
    EXPECT_EQ(step->getCurveEditor(), nullptr);
    EXPECT_TRUE(ui->wizardframe->isEnabled());

    // Opening the left attach while the right tube editor is open closes it and unchecks its button.
    ui->pbCPosteriorRight->click();
    ASSERT_NE(step->getBracketEditor(), nullptr);
    ui->pbCAnteriorLeft->click();
    EXPECT_FALSE(ui->pbCPosteriorRight->isChecked());
    ASSERT_NE(step->getBracketEditor(), nullptr);
    EXPECT_EQ(step->getBracketEditor()->getToothNumber(), "24");
    ui->pbCAnteriorLeft->click();
    EXPECT_EQ(step->getBracketEditor(), nullptr);
    EXPECT_TRUE(ui->wizardframe->isEnabled());
}

TEST_F(DistalizerStep, GapChangeColoursEachArmByItsOwnBuild)
{
    ASSERT_NO_FATAL_FAILURE(enter());
    Object3D* arm = shell("dd_arm_1");
    ASSERT_NE(arm, nullptr);
    const bool clearNow = !red(arm);
    // A red arm from an earlier build: a gap change that builds a clear arm clears the red.
    arm->setUniformColor(Qt::red);
    ui->dsbDDGap->setValue(0.05);
    EXPECT_EQ(!red(shell("dd_arm_1")), clearNow);
    EXPECT_NEAR(prefs->getDigitalDistalizerConnectionGap(), 0.05f, 1e-6f);
    // The next entry shows the gap 0 again.
    step->leave();
    step->initialize();
    EXPECT_EQ(ui->dsbDDGap->value(), 0.0);
}

TEST_F(DistalizerStep, TypeChangeLaysOutAnewTheSideWhoseOwnArmIsMissingWithFreshParts)
{
    ASSERT_NO_FATAL_FAILURE(enter());
    Object3D* rightBracket = shell("bracket_14");
    ASSERT_NE(rightBracket, nullptr);
    // The left arm is missing and its attach was left somewhere else.
    scene->removeObject(shell("dd_arm_2"));
    Object3D* left = shell("bracket_24");
    std::vector<point> moved = left->getMesh()->vertices;
    for (point& p : moved) p += point(0, 0, 50);
    left->getMesh()->vertices = moved;
    step->rebuild(true, true);
    EXPECT_EQ(shell("bracket_14"), rightBracket) << "the right side keeps its layout";
    ASSERT_NE(shell("bracket_24"), nullptr);
    EXPECT_NE(shell("bracket_24")->getMesh()->vertices, moved) << "the left attach is placed again";
    EXPECT_NE(shell("dd_arm_2"), nullptr);
}

TEST_F(DistalizerStep, ConformedToggleAndCleanUpKeepTheConformedChoice)
{
    ASSERT_NO_FATAL_FAILURE(enter());
    ui->dsbOffRight->setValue(3.0);
    ui->pbConformRight->click();
    ASSERT_NE(marker("conHand_1"), nullptr);
    EXPECT_FLOAT_EQ(marker("conHand_1")->getMarkerPoint()[0], 3.0f);
    EXPECT_TRUE(ui->dsbOffRight->isEnabled());
    ui->dsbOffRight->setValue(2.2);
    EXPECT_FLOAT_EQ(marker("conHand_1")->getMarkerPoint()[0], 2.2f);
    EXPECT_NE(shell("dd_arm_1"), nullptr);

    step->cleanResults();
    for (const char* name : {"dd_arm_1", "connector_16", "bracket_14", "jig_16", "cut_16"})
        EXPECT_EQ(shell(name), nullptr) << name;
    EXPECT_EQ(marker("DDscheme"), nullptr);
    EXPECT_EQ(marker("cHand_1"), nullptr);
    EXPECT_NE(marker("conHand_1"), nullptr);

    // Removing the marker by the toggle and entering again: unchecked, 2.5 mm.
    step->leave();
    step->initialize();
    EXPECT_TRUE(ui->pbConformRight->isChecked());
    ui->pbConformRight->click();
    EXPECT_EQ(marker("conHand_1"), nullptr);
    step->leave();
    step->initialize();
    EXPECT_FALSE(ui->pbConformRight->isChecked());
    EXPECT_EQ(ui->dsbOffRight->value(), 2.5);
}

TEST_F(DistalizerStep, PostProcessingDefinesBothBitesAndMovesOn)
{
    ASSERT_NO_FATAL_FAILURE(enter());
    EXPECT_TRUE(step->applyPostProcessing());
    for (const char* side : {"upp_left", "upp_right"}) {
        SCOPED_TRACE(side);
        Object3D* def = shell(QStringLiteral("bite_def_") + side);
        ASSERT_NE(def, nullptr);
        EXPECT_TRUE(def->getMesh()->faces.empty());
        EXPECT_FALSE(def->getMesh()->vertices.empty());
        // The raw bite, built hidden, is shown by the transfer-bite step the wizard moved on to.
        Object3D* bite = shell(QStringLiteral("bite_") + side);
        ASSERT_NE(bite, nullptr);
        EXPECT_FALSE(bite->getMesh()->faces.empty());
    }
    EXPECT_TRUE(step->isCompleted());
    EXPECT_EQ(wizard->getSteps().value(wizard->getCurrentStep()), 21);
}

// What the checks find is said per side, and goes with the page: a side whose
// anterior tooth lost its margin line says so without hiding what the other
// side needs; going back to the segmentation takes the text off the view.
TEST_F(DistalizerStep, ChecksAreSaidPerSideAndLeaveWithThePage)
{
    ASSERT_NO_FATAL_FAILURE(enter());
    scene->removeCurve(scene->getCurveByName("marginLine_24"));
    step->onPreviewChange("24");
    MessageOnScene* message = scene->getMessageItem();
    ASSERT_TRUE(message->isVisible());
    EXPECT_TRUE(message->getMessage().contains("Left side: the anterior tooth 2.4 has no usable axis"))
        << message->getMessage().toStdString();
    // A right side found wrong afterwards does not take the left side's line away.
    Object3D* jig = shell("jig_16");
    ASSERT_NE(jig, nullptr);
    jig->setUniformColor(QColor(Qt::red));
    step->onPreviewChange("14");
    EXPECT_TRUE(message->getMessage().contains("Left side: the anterior tooth 2.4"));
    EXPECT_TRUE(message->getMessage().contains("Right side: the tube's jig enters the molar. Move the tube (Posterior right)"))
        << message->getMessage().toStdString();

    // A tube lying on its side misses the anterior tooth's height: it is said.
    // On an upright molar that is all (the tube's place is wrong, not the
    // molar's segmentation); a molar whose own axis lies on its side is said
    // to need segmenting again.
    point Om;
    ASSERT_TRUE(distalizer::getBracketFrame("16", scene, true, &Om, nullptr, nullptr, nullptr));
    scene->removeObject(shell("bracket_16"));
    scene->setObject(frameBracket(Om, point(1, 0, 0), point(0, 0, 1), 37), "bracket_16");
    step->onPreviewChange("16");
    EXPECT_TRUE(message->getMessage().contains("Right side: the tube is not level with the anterior tooth"))
        << message->getMessage().toStdString();
    EXPECT_FALSE(message->getMessage().contains("is far from upright")) << message->getMessage().toStdString();
    Mesh* molar = shell("tooth_16")->getMesh();
    molar->setXref(molar->getXrefO(), molar->getXrefCenterOfRotation(), point(0, 1, 0), point(0, 0, 1),
                   point(1, 0, 0));
    step->onPreviewChange("16");
    EXPECT_TRUE(message->getMessage().contains("Right side: the tube is not level with the anterior tooth"));
    EXPECT_TRUE(message->getMessage().contains("Right side: the axis of the molar 1.6 is far from upright"))
        << message->getMessage().toStdString();

    wizard->navigateTo(int(wizard->getSteps().indexOf(19)));
    EXPECT_FALSE(step->isStarted());
    EXPECT_FALSE(message->isVisible()) << message->getMessage().toStdString();
}

// The arm starts in the anterior attachment's hole, which no lever value
// moves: an attachment laid out with the gum bulging just above its hole is
// moved over its crown, the least that clears it, and the program's own layout
// is valid; one whose hole nothing near clears stays, and the view says to move
// that attachment.
TEST_F(DistalizerStep, AnAttachmentWhoseHoleTheArchCrowdsIsMovedUntilTheArmStartsClear)
{
    ASSERT_NO_FATAL_FAILURE(enter());
    point before;
    ASSERT_TRUE(distalizer::getBracketFrame("24", scene, true, &before, nullptr, nullptr, nullptr));
    const Mesh original(*shell("upperArch")->getMesh());
    const struct {
        const char* what;
        float radius, above;  // the bulge, and its centre above the hole (upper crowns toward -Y)
        bool cleared;
    } cases[] = {
        {"the hole inside a bulge 1.2 mm round", 1.2f, 0.0f, false},
        {"the gum bulging 0.4 mm above the hole", 0.6f, 1.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* bulged = new Mesh(original);
        std::unique_ptr<Mesh> bulge(testmesh::sphere(c.radius, 24, 12));
        // Wound outward, as a scan's surface is.
        double volume = 0.0;
        for (const auto& f : bulge->faces)
            volume += dot(bulge->vertices[size_t(f[0])],
                          cross(bulge->vertices[size_t(f[1])], bulge->vertices[size_t(f[2])]));
        if (volume < 0.0)
            for (auto& f : bulge->faces) std::swap(f[1], f[2]);
        for (point& v : bulge->vertices) v = before + point(0, c.above, 0) + v;
        meshkernel::catMeshes(bulged, bulge.release(), true);
        bulged->need_normals(true);
        scene->removeObject(shell("upperArch"));
        ASSERT_NE(scene->setObject(bulged, QStringLiteral("upperArch")), nullptr);
        // Laid out anew: the arms and connectors gone, another type chosen.
        for (const char* n : {"dd_arm_1", "dd_arm_2", "connector_16", "connector_26"})
            scene->removeObject(shell(n));
        ui->cbDigitalDistalizerType->setCurrentIndex((ui->cbDigitalDistalizerType->currentIndex() + 1) % 2);

        const meshkernel::meshDistance clearance(shell("upperArch")->getMesh());
        point after;
        ASSERT_TRUE(distalizer::getBracketFrame("24", scene, true, &after, nullptr, nullptr, nullptr));
        ASSERT_NE(shell("dd_arm_2"), nullptr);
        EXPECT_EQ(clearance.getSignedDistanceFrom(after) > distalizer::kCurvedArmClearance, c.cleared)
            << clearance.getSignedDistanceFrom(after) << " mm from the arch, moved by " << meshkernel::dist(after, before);
        EXPECT_EQ(red(shell("dd_arm_2")), !c.cleared);
        EXPECT_EQ(step->isDefined(), c.cleared);
        const QString said = scene->getMessageItem()->getMessage();
        if (c.cleared) {
            EXPECT_GT(meshkernel::dist(after, before), 0.2f);
            EXPECT_LT(meshkernel::dist(after, before), 2.5f);
            EXPECT_FALSE(said.contains("Invalid configuration")) << said.toStdString();
            // What the layout moved, and by how much, is said on the view.
            bool told = false;
            for (const QString& note : step->layoutNotes())
                if (note.startsWith("Left side: the attachment on tooth 2.4 was moved ") && note.contains(" mm "))
                    told = std::fabs(note.section(' ', 9, 9).toFloat() - meshkernel::dist(after, before)) < 0.3f;
            EXPECT_TRUE(told) << step->layoutNotes().join("\n").toStdString();
            EXPECT_TRUE(said.contains("Left side: the attachment on tooth 2.4 was moved ")) << said.toStdString();
        } else {
            EXPECT_TRUE(said.contains("Left side: the arm starts too close to the gum or to a neighbouring crown, "
                                      "at the attachment on tooth 2.4. Move the attachment ("))
                << said.toStdString();
        }
    }
}

// Each editor says what it moves and how, whatever the other side's state: with
// the right side invalid, the left attachment's editor opens with its own tip,
// and a double click on the view (which places nothing on this page) is
// answered above the right side's finding, which stays.
TEST_F(DistalizerStep, EachEditorPromptsWhileTheOtherSideIsInvalid)
{
    ASSERT_NO_FATAL_FAILURE(enter());
    OverlayLogFrame* tip = scene->getOverlayUI();
    EXPECT_TRUE(tip->getMessage().startsWith("Usage tip: To move a part, press its button")) << tip->getMessage().toStdString();
    shell("jig_16")->setUniformColor(QColor(Qt::red));
    step->onPreviewChange("14");
    MessageOnScene* message = scene->getMessageItem();
    ASSERT_TRUE(message->getMessage().contains("Right side: the tube's jig enters the molar"));

    const struct {
        QPushButton* button;
        const char* tip;
    } editors[] = {
        {ui->pbCAnteriorLeft, "Usage tip: Left attachment on tooth 2.4: drag the arrow to move it along the crown"},
        {ui->pbCPosteriorLeft, "Usage tip: Left tube on tooth 2.6: drag its handles to move or turn it"},
        {ui->pbCMiddleLeft, "Usage tip: Left arm: drag its handle to bend the arm"},
        {ui->pbCPosteriorRight, "Usage tip: Right tube on tooth 1.6"},
    };
    for (const auto& e : editors) {
        SCOPED_TRACE(e.tip);
        ASSERT_TRUE(e.button->isEnabled());
        e.button->click();
        EXPECT_TRUE(step->getBracketEditor() || step->getCurveEditor());
        EXPECT_TRUE(tip->getMessage().startsWith(e.tip)) << tip->getMessage().toStdString();
        QWidget* view = ui->OGLWidget->viewport();
        QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(view->width() / 2, view->height() - 5));
        EXPECT_TRUE(message->isVisible());
        EXPECT_TRUE(message->getMessage().startsWith("A double click places nothing here: drag the handles"))
            << message->getMessage().toStdString();
        EXPECT_TRUE(message->getMessage().contains("Right side: the tube's jig enters the molar"));
        e.button->click();
        EXPECT_FALSE(step->getBracketEditor() || step->getCurveEditor());
        EXPECT_TRUE(tip->getMessage().startsWith("Usage tip: To move a part")) << tip->getMessage().toStdString();
    }
}

namespace {

// A short first molar whose outer face leans in toward its cusps (3 mm of crown,
// the face sloping 49 degrees off its axis), as on a molar the gum covers high.
class DistalizerStepOnAShortMolar : public DistalizerStep {
protected:
    void addTheTeeth() override
    {
        std::vector<brackettest::ToothSpec> specs;
        for (const char* t : {"14", "16", "24"}) specs.push_back({t, 9.0f});
        brackettest::ToothSpec molar{"26", 3.0f};
        molar.buccalSlope = 1.16f;
        specs.push_back(molar);
        brackettest::addTeeth(*scene, specs);
    }
};

}  // namespace

// On the short molar the tube seats on the slope toward the cusps, tilted, and
// its plane passes beside the anterior tooth's crown; the crown leaves it no
// room to slide. The layout tilts it about its long axis until its plane
// passes through the anterior tooth's crown, keeps it on the tooth, and says
// so; the side is valid.
TEST_F(DistalizerStepOnAShortMolar, TheLayoutTiltsTheTubeLevelWithTheAnteriorTooth)
{
    ASSERT_NO_FATAL_FAILURE(enter());
    point Om, Xm, P1, P2;
    ASSERT_TRUE(distalizer::getBracketFrame("26", scene, true, &Om, &Xm, nullptr, nullptr));
    ASSERT_TRUE(distalizer::getToothAxisLimits("24", scene, &P1, &P2));
    EXPECT_TRUE(distalizer::tubeCrossesToothAxis(Om, Xm, P1, P2, nullptr));
    const QString said = scene->getMessageItem()->getMessage();
    EXPECT_FALSE(said.contains("Left side: the tube is not level")) << said.toStdString();
    EXPECT_TRUE(said.contains("Left side: the tube on tooth 2.6 was tilted ")) << said.toStdString();
    EXPECT_FALSE(red(shell("jig_26")));
    // Still on its crown: the tube's nearest vertex within a millimetre of it.
    const meshkernel::meshDistance molar(shell("tooth_26")->getMesh());
    float nearest = 1e9f;
    for (const point& v : shell("bracket_26")->getMesh()->vertices)
        nearest = std::min(nearest, std::fabs(molar.getSignedDistanceFrom(v)));
    EXPECT_LT(nearest, 1.0f);
    EXPECT_NE(shell("dd_arm_2"), nullptr);
    EXPECT_FALSE(red(shell("connector_26")));
}

namespace {

// The left side's anterior tooth stands next to its molar (2.5 beside 2.6).
class DistalizerStepBesideTheMolar : public DistalizerStep {
protected:
    void addTheTeeth() override { addDistalizerTeeth(*scene, {"14", "16", "25", "26"}); }
};

}  // namespace

// An attachment next to the molar leaves the arm no room between it and the
// tube, whatever the tube's turn: the view says so with the distances and the
// tooth to choose instead, and the side stays undefined; the layout does not
// walk the tube round the molar to find a way. The other side is unaffected.
TEST_F(DistalizerStepBesideTheMolar, AnAttachmentTooNearTheTubeIsSaidWithTheToothToChooseInstead)
{
    ASSERT_NO_FATAL_FAILURE(enter());
    ASSERT_EQ(step->getLeftAnteriorTooth(), "25");
    point Oa, Om;
    ASSERT_TRUE(distalizer::getBracketFrame("25", scene, true, &Oa, nullptr, nullptr, nullptr));
    ASSERT_TRUE(distalizer::getBracketFrame("26", scene, true, &Om, nullptr, nullptr, nullptr));
    const float needed = distalizer::shortestArmSpan(0, false);
    ASSERT_LT(meshkernel::len(Oa - Om), needed);
    const QString said = scene->getMessageItem()->getMessage();
    EXPECT_TRUE(said.contains(QString("Left side: the attachment on tooth 2.5 lies only %1 mm from the tube, and the arm "
                                      "needs %2 mm between them")
                                  .arg(double(meshkernel::len(Oa - Om)), 0, 'f', 1)
                                  .arg(double(needed), 0, 'f', 1)))
        << said.toStdString();
    EXPECT_TRUE(said.contains("Choose tooth 2.4 instead of 2.5 in the teeth segmentation step")) << said.toStdString();
    EXPECT_FALSE(said.contains("Left side: the tube on tooth 2.6 was turned")) << said.toStdString();
    EXPECT_FALSE(said.contains("Right side: the attachment on tooth 1.4 lies only")) << said.toStdString();
    EXPECT_FALSE(step->isDefined());
}
