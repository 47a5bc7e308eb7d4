// The teeth segmentation step on a real main window: a run over an arch made of
// the tooth templates identifies every tooth through the command (on the thread
// pool), a failed identification says so, removals are confirmed, the tooth
// editor re-traces and re-cuts a margin line, the post-processing keeps the
// bracket family and the definition state follows the segmented teeth.
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <omp.h>

#include <array>
#include <memory>

#include <gtest/gtest.h>

#include "OverlayLogFrame.h"

#include "Axis3D.h"
#include "BracketSceneKit.h"
#include "Curve3D.h"
#include "MainWindowTestKit.h"
#include "Marker3D.h"
#include "MessageOnScene.h"
#include "Object3D.h"
#include "TemplateArch.h"
#include "TestMeshes.h"
#include "TreeViewFrame.h"
#include "steps/cmdteethsegmentation/cmdteethsegmentation.h"
#include "steps/cmdorthomodelsorienter/orientationjobs.h"
#include "customopenglscene.h"
#include "toothsegmentation.h"
#include "ui_mainwindow.h"
#include "ui_treeviewframe.h"
#include "wizard.h"

using meshkernel::point;
namespace ts = toothsegmentation;

namespace {

class TeethSegmentationTest : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ui = window->getUI();
        command = dynamic_cast<CmdTeethSegmentation*>(window->getWizard()->getCommand(16));
        ASSERT_NE(command, nullptr);
        ASSERT_EQ(command->getMode(), 0);
    }
    // The template arch as the upper arch model.
    void addArch()
    {
        arch = templatearch::buildArch(true);
        ASSERT_NE(scene->setObject(new meshkernel::Mesh(*arch.mesh), "upperArch"), nullptr);
    }
    QToolButton* button(const QString& name) const { return window->findChild<QToolButton*>(name); }
    QPushButton* push(const QString& name) const { return window->findChild<QPushButton*>(name); }
    // Both picks of the current tooth; waits for its identification.
    bool pickTooth(const QString& tooth, const point& buccal, const point& lingual)
    {
        return pickAndWait(command, tooth, buccal, lingual);
    }
    // Both picks of the current tooth of `cmd`; true when that tooth's
    // identification finished.
    bool pickAndWait(CmdTeethSegmentation* cmd, const QString& tooth, const point& buccal, const point& lingual)
    {
        QString finished;
        const auto c = QObject::connect(cmd, &CmdTeethSegmentation::toothIdentificationFinished,
                                        [&](const QString& t, bool) { finished = t; });
        viewsAsked.push_back(scene->getViewDirection());
        buccalSeen.push_back(onScreen(buccal));
        emit scene->pointPickedOnObject(buccal, 0, "upperArch");
        viewsAsked.push_back(scene->getViewDirection());
        buccalSeen.push_back(onScreen(buccal));
        emit scene->pointPickedOnObject(lingual, 0, "upperArch");
        busyShown = ui->stackedWidgetCommandUI->currentIndex() == Ui_MainFrame::PageWaiterIndex
                        ? ui->labelWaitMessage->text()
                        : QString();
        const bool done = scenetest::waitFor([&] { return !finished.isEmpty(); }, 30000);
        QObject::disconnect(c);
        return done && finished == tooth;
    }
    // Where a world point stands in the view (x right, y up), zoom applied;
    // z is the zoom.
    point onScreen(const point& p) const
    {
        using X = meshkernel::xform;
        const meshkernel::dvec3 angles = scene->getViewAngles(), shift = scene->getShift();
        const X r = X::rotation(angles[0], 0.0, 0.0, 1.0) * X::rotation(angles[1], 0.0, 1.0, 0.0) *
                    X::rotation(angles[2], 0.0, 0.0, 1.0);
        const point q = r * p;
        return point(float(scene->getZoom() * (double(q[0]) + shift[0])),
                     float(scene->getZoom() * (double(q[1]) + shift[1])), float(scene->getZoom()));
    }
    void picksFor(const QString& tooth, point& buccal, point& lingual)
    {
        templatearch::picksFor(arch, tooth.toInt(), buccal, lingual);
    }

    Ui_MainWindow* ui = nullptr;
    CmdTeethSegmentation* command = nullptr;
    templatearch::SyntheticArch arch;
    // The scene's direction toward the viewer as each pick was asked for.
    std::vector<point> viewsAsked;
    // The busy page's text right after the second pick (empty: not shown).
    QString busyShown;
    // The buccal pick's place in the view as each pick was asked for.
    std::vector<point> buccalSeen;
};

}  // namespace

TEST_F(TeethSegmentationTest, ARunIdentifiesEveryToothOfTheArch)
{
    addArch();
    command->initialize();
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 16);
    EXPECT_FALSE(ui->pbEditLowerArch->isEnabled());
    for (const char* molar : {"18", "28"}) EXPECT_FALSE(button(QString("tbTooth") + molar)->isEnabled());

    ui->pbStartSegmentation->click();
    EXPECT_EQ(command->getQueue(), QStringList({"17", "16", "15", "14", "13", "12", "11", "21", "22", "23", "24",
                                                "25", "26", "27"}));
    EXPECT_EQ(ui->pbStartSegmentation->text(), "Stop segmentation");
    EXPECT_FALSE(ui->stackedWidgetArches->isEnabled());

    // The identifications work on copies of the arch: the scene's arch, which
    // the view keeps drawing, gains no neighbour tables, flags or selections.
    const meshkernel::Mesh* sceneArch = scene->getObjectByName("upperArch")->getMesh();
    auto tables = [sceneArch] {
        return std::vector<size_t>{sceneArch->neighbors.size(), sceneArch->adjacentfaces.size(),
                                   sceneArch->flags.size(), sceneArch->selectionVertices.size(),
                                   sceneArch->selectionFaces.size()};
    };
    const std::vector<size_t> tablesBefore = tables();

    int finished = 0;
    QObject::connect(command, &CmdTeethSegmentation::segmentationRunFinished, [&] { ++finished; });
    for (const QString& tooth : command->getQueue()) {
        SCOPED_TRACE(tooth.toStdString());
        point buccal, lingual;
        picksFor(tooth, buccal, lingual);
        viewsAsked.clear();
        buccalSeen.clear();
        ASSERT_TRUE(pickTooth(tooth, buccal, lingual));
        // Each pick is asked with the arch shown from the side it asks for;
        // for the lingual one the view turns about the buccal pick, which
        // stays where it was on the screen, at the same zoom.
        ASSERT_EQ(viewsAsked.size(), 2u);
        for (int pick : {0, 1}) {
            const point toViewer = -ts::pickView(tooth, pick).intoScreen;
            EXPECT_GT(dot(viewsAsked[size_t(pick)], toViewer), 0.999f) << pick;
        }
        // The identification runs behind the busy page.
        EXPECT_EQ(busyShown, "Identifying tooth " + ts::toothName(tooth));
        EXPECT_NE(ui->stackedWidgetCommandUI->currentIndex(), Ui_MainFrame::PageWaiterIndex);
        EXPECT_LT(dist(buccalSeen[1], buccalSeen[0]), 1e-4f) << buccalSeen[0][0] << ", " << buccalSeen[0][1] << " then " << buccalSeen[1][0] << ", "
            << buccalSeen[1][1] << " (zoom " << buccalSeen[0][2] << " then " << buccalSeen[1][2] << ")";
        Object3D* mesh = scene->getObjectByName("tooth_" + tooth);
        ASSERT_NE(mesh, nullptr);
        EXPECT_GT(mesh->getMesh()->faces.size(), 50u);
        EXPECT_NE(scene->getCurveByName("marginLine_" + tooth), nullptr);
        EXPECT_NE(scene->getAxisByName("az_" + tooth), nullptr);
        EXPECT_NE(scene->getMarkerByName("toothUsed_" + tooth), nullptr);
        EXPECT_EQ(scene->getMarkerByName("bracketUsed_" + tooth) != nullptr, !tooth.contains('7'));
        EXPECT_TRUE(button("tbTooth" + tooth)->isChecked());
        EXPECT_TRUE(button("tbToothB" + tooth)->isChecked());
        EXPECT_TRUE(push("pbTooth" + tooth)->isEnabledTo(ui->stackedWidgetArches));  // the page is locked during a run
        // The tooth's frame is the template's: its origin lies inside the crown.
        const point o = mesh->getMesh()->getXrefO();
        EXPECT_LT(dist(point(o[0], 0, o[2]), arch.centre.at(tooth.toInt())), 1.5f);
    }
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(scene->getObjectByName("upperArch")->getMesh(), sceneArch);
    EXPECT_EQ(tables(), tablesBefore);
    EXPECT_EQ(ui->pbStartSegmentation->text(), "Start segmentation");
    EXPECT_FALSE(ui->pbStartSegmentation->isChecked());
    EXPECT_TRUE(scene->getAllMarkerStartingWithName("tooth_point_").isEmpty());
    EXPECT_TRUE(command->isDefined());
    EXPECT_TRUE(window->isDocumentModified());

    // A new run has nothing left to do.
    ui->pbStartSegmentation->click();
    EXPECT_TRUE(command->getQueue().isEmpty());
    EXPECT_EQ(ui->pbStartSegmentation->text(), "Start segmentation");
    EXPECT_FALSE(ui->pbStartSegmentation->isChecked());
}

TEST_F(TeethSegmentationTest, TreePanelDrivesTheArchesWithTheirTeethWhileTheStepRuns)
{
    addArch();
    TreeViewFrame* panel = scene->getTreeViewUI();
    Ui_TreeViewFrame* form = panel->form();
    auto shown = [form](TreeElement e) { return !form->sliders[size_t(e)]->isHidden(); };
    ASSERT_NE(scene->setObject(testmesh::cube(), "expander"), nullptr);
    ASSERT_NE(scene->setObject(testmesh::cube(), "tooth_11"), nullptr);
    panel->freeze();
    command->initialize();
    EXPECT_TRUE(panel->areTeethEnabled());
    EXPECT_TRUE(form->frTools->isEnabled());
    EXPECT_FALSE(form->tbEditAnnotations->isEnabled());
    EXPECT_TRUE(form->sliders[UPPER_ARCH]->isEnabled());
    EXPECT_FALSE(form->sliders[LOWER_ARCH]->isEnabled());  // no lower arch
    EXPECT_FALSE(form->sliders[EXPANDER]->isEnabled());
    for (TreeElement row : {EXPANDER, TADS, FRAMEWORK}) EXPECT_FALSE(shown(row)) << int(row);
    EXPECT_EQ(form->sliders[UPPER_ARCH]->value(), 100);
    EXPECT_EQ(form->sliders[LOWER_ARCH]->value(), 0);
    EXPECT_TRUE(scene->getObjectByName("upperArch")->isVisible());

    // The upper slider fades the segmented teeth of that arch with it.
    form->sliders[UPPER_ARCH]->setValue(0);
    EXPECT_FALSE(scene->getObjectByName("upperArch")->isVisible());
    EXPECT_FALSE(scene->getObjectByName("tooth_11")->isVisible());

    command->leave();
    EXPECT_FALSE(panel->areTeethEnabled());
}

TEST_F(TeethSegmentationTest, AFailedIdentificationSaysSoAndAsksForTheToothAgain)
{
    addArch();
    command->initialize();
    ui->pbStartSegmentation->click();
    // Both picks on the gum far from any tooth.
    const point gum(0.0f, -1.0f, -18.0f);
    ASSERT_TRUE(pickTooth("17", gum, gum + point(0.3f, 0, 0)));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "The tooth 1.7 could not be identified.");
    // It says where the picks go and in which view.
    EXPECT_TRUE(boxes.back().informative.contains("on the gum line")) << boxes.back().informative.toStdString();
    EXPECT_TRUE(boxes.back().informative.contains("view")) << boxes.back().informative.toStdString();
    EXPECT_EQ(scene->getObjectByName("tooth_17"), nullptr);
    EXPECT_FALSE(button("tbTooth17")->isChecked());
    EXPECT_EQ(command->getQueueIndex(), 0);
    EXPECT_EQ(command->getPickCount(), 0);
    EXPECT_EQ(scene->getMessageItem()->getMessage(), command->getPickPointMessageFor("17", 0));
    EXPECT_TRUE(scene->getAllMarkerStartingWithName("tooth_point_").isEmpty());
    ui->pbSkipToothDefinition->click();
    EXPECT_EQ(command->getQueueIndex(), 1);

    // Skip and back.
    emit scene->pointPickedOnObject(gum, 0, "upperArch");
    ASSERT_NE(scene->getMarkerByName("tooth_point_0"), nullptr);
    ui->pbSkipToothDefinition->click();
    EXPECT_EQ(scene->getMarkerByName("tooth_point_0"), nullptr);
    EXPECT_EQ(command->getQueue()[command->getQueueIndex()], "15");
    EXPECT_EQ(command->getPickCount(), 0);
    ui->pbBackToothDefinition->click();
    EXPECT_EQ(command->getQueue()[command->getQueueIndex()], "16");
    ui->pbStartSegmentation->click();
    EXPECT_EQ(command->getQueueIndex(), -1);
    EXPECT_TRUE(ui->stackedWidgetArches->isEnabled());
}

TEST_F(TeethSegmentationTest, PicksOnASegmentedNeighboursCrownAreRefusedAndAskedForAgain)
{
    addArch();
    command->initialize();
    ui->pbStartSegmentation->click();
    point buccal17, lingual17, buccal16, lingual16;
    picksFor("17", buccal17, lingual17);
    picksFor("16", buccal16, lingual16);
    ASSERT_TRUE(pickTooth("17", buccal17, lingual17));
    ASSERT_NE(scene->getObjectByName("tooth_17"), nullptr);
    // Tooth 1.6 asked for, both picks made on 1.7 again.
    ASSERT_TRUE(pickTooth("16", buccal17, lingual17));
    EXPECT_EQ(scene->getObjectByName("tooth_16"), nullptr);
    EXPECT_FALSE(button("tbTooth16")->isChecked());
    EXPECT_EQ(command->getQueue()[command->getQueueIndex()], "16");
    EXPECT_EQ(command->getPickCount(), 0);
    const QString message = scene->getMessageItem()->getMessage();
    EXPECT_TRUE(message.startsWith("The tooth cut out at these points overlaps 1.7")) << message.toStdString();
    EXPECT_TRUE(message.endsWith(command->getPickPointMessageFor("16", 0))) << message.toStdString();
    // At its own picks it is taken.
    ASSERT_TRUE(pickTooth("16", buccal16, lingual16));
    EXPECT_NE(scene->getObjectByName("tooth_16"), nullptr);
    EXPECT_EQ(command->getQueue()[command->getQueueIndex()], "15");
    // Stopped here: the run names the teeth it leaves out.
    ui->pbStartSegmentation->click();
    EXPECT_TRUE(scene->getMessageItem()->getMessage().startsWith("Segmentation ended without 1.5, 1.4, 1.3, 1.2, 1.1,"))
        << scene->getMessageItem()->getMessage().toStdString();
}

TEST_F(TeethSegmentationTest, RemovalsAreConfirmedAndTheEditorRetracesTheMarginLine)
{
    addArch();
    command->initialize();
    ui->pbStartSegmentation->click();
    point buccal, lingual;
    picksFor("17", buccal, lingual);
    ASSERT_TRUE(pickTooth("17", buccal, lingual));
    picksFor("16", buccal, lingual);
    ASSERT_TRUE(pickTooth("16", buccal, lingual));
    ui->pbStartSegmentation->click();

    // Cancelled removal: everything stays.
    answer = QMessageBox::Cancel;
    button("tbTooth17")->click();
    EXPECT_TRUE(button("tbTooth17")->isChecked());
    EXPECT_NE(scene->getObjectByName("tooth_17"), nullptr);
    answer = QMessageBox::Ok;
    button("tbTooth17")->click();
    EXPECT_FALSE(button("tbTooth17")->isChecked());
    EXPECT_EQ(scene->getObjectByName("tooth_17"), nullptr);
    EXPECT_EQ(scene->getCurveByName("marginLine_17"), nullptr);
    EXPECT_FALSE(push("pbTooth17")->isEnabled());

    // The editor on tooth 16: margin-line handles, one moved over the arch.
    push("pbTooth16")->click();
    EXPECT_EQ(command->getEditedTooth(), "16");
    EXPECT_TRUE(ui->frEditTooth->isVisibleTo(window.get()));
    EXPECT_EQ(scene->getOverlayUI()->getMessage(),
              "Usage tip: Tooth 1.6: edit its axis or its margin line, or close the editor.");
    ui->pbEditMarginLine->click();
    EXPECT_FALSE(ui->pbEditWCS->isEnabled());
    EXPECT_TRUE(scene->getOverlayUI()->getMessage().startsWith(
        "Usage tip: Margin line of tooth 1.6: drag the red points over the arch onto the gum line"));
    const int handles = scene->getAllMarkerStartingWithName("mlh_").size();
    ASSERT_GE(handles, 14);
    Curve3D* line = scene->getCurveByName("marginLine_16");
    ASSERT_NE(line, nullptr);
    const std::vector<point> before = line->getTessellation(false);
    Marker3D* moved = scene->getMarkerByName("mlh_4");
    const point target = moved->getMarkerPoint() + arch.outward.at(16) * 0.4f;
    const int vertex = arch.tree->closest_to_pt_idx(target.data(), 0.0f);
    moved->setPos(arch.mesh->vertices[size_t(vertex)].data());
    emit scene->pointEdited("mlh_4", moved->getMarkerPoint());
    const std::vector<point> after = line->getTessellation(false);
    EXPECT_NE(after, before);
    float nearest = 1e9f;
    for (const point& p : after) nearest = std::min(nearest, dist(p, moved->getMarkerPoint()));
    EXPECT_LT(nearest, 1e-4f) << "the line runs through the moved handle";

    // With a handle of the first 14 gone the line is not re-traced.
    scene->removeMarker(scene->getMarkerByName("mlh_13"));
    moved->setPos(arch.mesh->vertices[size_t(arch.tree->closest_to_pt_idx(
                      (moved->getMarkerPoint() + arch.outward.at(16) * 0.3f).data(), 0.0f))]
                      .data());
    emit scene->pointEdited("mlh_4", moved->getMarkerPoint());
    EXPECT_EQ(line->getTessellation(false), after);

    // Leaving the margin-line edit cuts the tooth again along the new line.
    const size_t facesBefore = scene->getObjectByName("tooth_16")->getMesh()->faces.size();
    const point frame = scene->getObjectByName("tooth_16")->getMesh()->getXrefO();
    ui->pbEditMarginLine->click();
    EXPECT_TRUE(scene->getAllMarkerStartingWithName("mlh_").isEmpty());
    Object3D* tooth = scene->getObjectByName("tooth_16");
    EXPECT_NE(tooth->getMesh()->faces.size(), facesBefore);
    EXPECT_EQ(tooth->getMesh()->getXrefO(), frame);

    // The axis edit: handles on, then the axis rebuilt through the moved origin.
    // Its tip says what each handle moves, as the tooth's frame has it: the
    // red arrow (x) toward the cheek, the blue one (z) along the tooth.
    ui->pbEditWCS->click();
    EXPECT_TRUE(scene->haveObjectHandlers(tooth));
    EXPECT_FALSE(ui->pbEditMarginLine->isEnabled());
    EXPECT_TRUE(scene->getOverlayUI()->getMessage().startsWith(
        "Usage tip: Axis of tooth 1.6: drag the red arrow to move it toward the cheek or the tongue, the green one "
        "along the arch, the blue one along the tooth; drag the blue ring to turn it about its long axis"))
        << scene->getOverlayUI()->getMessage().toStdString();
    EXPECT_GT(dot(tooth->getMesh()->getXrefX(), arch.outward.at(16)), 0.7f);
    EXPECT_LT(tooth->getMesh()->getXrefZ()[1], -0.7f) << "an upper tooth's biting end points down";
    ui->pbEditWCS->click();
    EXPECT_FALSE(scene->haveObjectHandlers(tooth));
    EXPECT_EQ(scene->getOverlayUI()->getMessage(),
              "Usage tip: Tooth 1.6: edit its axis or its margin line, or close the editor.");
    ui->pbEditClose->click();
    EXPECT_EQ(scene->getOverlayUI()->getMessage(), "Usage tip: Start or edit teeth segmentation.");
    EXPECT_TRUE(command->getEditedTooth().isEmpty());
    EXPECT_FALSE(ui->frEditTooth->isVisibleTo(window.get()));
}

TEST_F(TeethSegmentationTest, DefinitionStatePostProcessingAndOlderNames)
{
    addArch();
    // Names of older documents.
    const point a(0, 0, 0), b(0, 0, 1);
    scene->setAxis(a.data(), b.data(), Qt::blue, 1, "az-16");
    scene->setObject(testmesh::cube(), "Cut_16");
    command->initialize();
    EXPECT_NE(scene->getAxisByName("az_16"), nullptr);
    EXPECT_NE(scene->getObjectByName("cut_16"), nullptr);

    EXPECT_FALSE(command->isDefined());
    scene->setCurve({point(0, 0, 0), point(1, 0, 0), point(1, 1, 0)}, Qt::red, "marginLine_16", false);
    EXPECT_TRUE(command->isDefined());
    EXPECT_FALSE(command->isCompleted());
    scene->setObject(testmesh::cube(), "bracket_16");
    EXPECT_TRUE(command->isCompleted());
    // Cleaned: no longer defined, and no longer completed though the bracket stays.
    command->cleanResults();
    EXPECT_NE(scene->getObjectByName("bracket_16"), nullptr);
    EXPECT_FALSE(command->isDefined());
    EXPECT_FALSE(command->isCompleted());

    // The post-processing clears the old brackets and keeps a family once chosen.
    int completed = 0;
    QObject::connect(command, &Command::completedPostProcessing, [&] { ++completed; });
    EXPECT_TRUE(command->applyPostProcessing());
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(scene->getObjectByName("bracket_16"), nullptr);
    Marker3D* family = scene->getMarkerByName("bracketScheme");
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->getMarkerPoint()[0], 0.0f);
    EXPECT_TRUE(family->isRefPoint());
    family->setPos(point(5, 0, 0).data());
    command->applyPostProcessing();
    EXPECT_EQ(scene->getMarkerByName("bracketScheme")->getMarkerPoint()[0], 5.0f);
    command->leave();
}

TEST_F(TeethSegmentationTest, PostProcessingPlacesTheBracketsWithTheTablesOfBothArches)
{
    // Box teeth as the segmentation leaves them. Upper crowns of half-height 5.5
    // vote for row B (the second molar for every row); the lower incisor votes A,
    // the canine B: the lower row wins. Tooth 13 carries no bracket.
    brackettest::addTeeth(*scene, {{"11", 12.0f}, {"13", 12.0f, true, true, false}, {"17", 12.0f, true, true, false},
                                   {"31", 11.0f}, {"33", 11.0f}});
    struct Case {
        int scheme;
        int family, upperTable, lowerTable;
        QString message;
    };
    const Case cases[] = {
        {42, 0, 1, 0, "Upper arch bracket positioning B\nLower arch bracket positioning A"},
        {64, 3, 0, 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        scene->removeMarker(scene->getMarkerByName("bracketScheme"));
        window->getWizard()->setWizardSchemeSilently(c.scheme);
        scene->getMessageItem()->setMessage(QString());
        ui->labelWaitMessage->clear();
        ASSERT_TRUE(command->applyPostProcessing());
        // The brackets were placed behind the busy page, which is gone again.
        EXPECT_EQ(ui->labelWaitMessage->text(), "Placing the brackets");
        EXPECT_NE(ui->stackedWidgetCommandUI->currentIndex(), Ui_MainFrame::PageWaiterIndex);
        EXPECT_EQ(int(scene->getMarkerByName("bracketScheme")->getMarkerPoint()[0]), c.family);
        Marker3D* upper = scene->getMarkerByName("upperTable");
        Marker3D* lower = scene->getMarkerByName("lowerTable");
        ASSERT_TRUE(upper && lower);
        EXPECT_EQ(int(upper->getMarkerPoint()[0]), c.upperTable);
        EXPECT_EQ(int(lower->getMarkerPoint()[0]), c.lowerTable);
        EXPECT_TRUE(upper->isRefPoint() && !upper->isVisible());
        EXPECT_EQ(scene->getMessageItem()->getMessage(), c.message);
        // Second molars get no bracket.
        EXPECT_EQ(scene->getObjectByName("bracket_17"), nullptr);
        for (const char* t : {"11", "13", "31", "33"}) {
            SCOPED_TRACE(t);
            Object3D* bracket = scene->getObjectByName(QString("bracket_") + t);
            ASSERT_NE(bracket, nullptr);
            EXPECT_EQ(bracket->isVisible(), QString(t) != "13");
            Object3D* cut = scene->getObjectByName(QString("cut_") + t);
            ASSERT_NE(cut, nullptr);
            EXPECT_FALSE(cut->isVisible());
            Object3D* jig = scene->getObjectByName(QString("jig_") + t);
            // The bracket-tray scheme places no jig.
            EXPECT_EQ(jig != nullptr, c.scheme == 42);
            if (jig) {
                EXPECT_FLOAT_EQ(jig->getOpacity(), 0.4f);
                const QColor colour = jig->getUniformColor();
                EXPECT_TRUE(colour == QColor(Qt::red) || colour == QColor(Qt::blue));
            }
        }
    }
}

TEST_F(TeethSegmentationTest, SupportingTeethOfTheDistalizer)
{
    addArch();
    auto* distalizer = dynamic_cast<CmdTeethSegmentation*>(window->getWizard()->getCommand(19));
    ASSERT_NE(distalizer, nullptr);
    ASSERT_EQ(distalizer->getMode(), 1);
    distalizer->initialize();
    EXPECT_FALSE(distalizer->canSegment());
    button("tbToothA16")->click();
    EXPECT_FALSE(distalizer->canSegment());
    button("tbToothA14")->click();
    EXPECT_TRUE(distalizer->canSegment());
    EXPECT_TRUE(ui->pbStartSegmentation->isEnabled());

    // Segment 14 through a run, then choose 13: tooth 14's work is asked for first.
    ui->pbStartSegmentation->click();
    EXPECT_EQ(distalizer->getQueue(), QStringList({"16", "14"}));
    ui->pbSkipToothDefinition->click();
    point buccal, lingual;
    templatearch::picksFor(arch, 14, buccal, lingual);
    ASSERT_TRUE(pickAndWait(distalizer, "14", buccal, lingual));
    ASSERT_NE(scene->getObjectByName("tooth_14"), nullptr);

    const size_t shown = boxes.size();
    answer = QMessageBox::Cancel;
    button("tbToothA13")->click();
    EXPECT_EQ(boxes.size(), shown + 1);
    EXPECT_FALSE(button("tbToothA13")->isChecked());
    EXPECT_TRUE(button("tbToothA14")->isChecked());
    EXPECT_NE(scene->getObjectByName("tooth_14"), nullptr);
    answer = QMessageBox::Ok;
    button("tbToothA13")->click();
    EXPECT_TRUE(button("tbToothA13")->isChecked());
    EXPECT_FALSE(button("tbToothA14")->isChecked());
    EXPECT_EQ(scene->getObjectByName("tooth_14"), nullptr);
    distalizer->leave();
}

// The distalizer's tip asks for what is missing: the supporting teeth before any
// is segmented, the editing of their segmentation once they are.
TEST_F(TeethSegmentationTest, TheDistalizersTipFollowsTheSupportingTeeth)
{
    addArch();
    Wizard* wizard = window->getWizard();
    wizard->setWizardSchemeSilently(54);
    // The wizard at the step: a changed definition cleans only the later steps.
    wizard->setCurrentStep(int(wizard->getSteps().indexOf(19)));
    auto* distalizer = dynamic_cast<CmdTeethSegmentation*>(wizard->getCommand(19));
    ASSERT_NE(distalizer, nullptr);
    distalizer->initialize();
    EXPECT_EQ(scene->getOverlayUI()->getMessage(),
              "Usage tip: Define the supporting teeth of the Digital Distalizer and proceed to segmentation.");
    button("tbToothA16")->click();
    button("tbToothA14")->click();
    ui->pbStartSegmentation->click();
    for (const char* tooth : {"16", "14"}) {
        point buccal, lingual;
        templatearch::picksFor(arch, QString(tooth).toInt(), buccal, lingual);
        ASSERT_TRUE(pickAndWait(distalizer, tooth, buccal, lingual)) << tooth;
    }
    ASSERT_TRUE(distalizer->isDefined());
    distalizer->leave();
    distalizer->initialize();
    EXPECT_EQ(scene->getOverlayUI()->getMessage(), "Usage tip: Edit the teeth segmentation.");
    distalizer->leave();
}

// Picks made the wrong way round (the lingual point first) would fit the tooth
// turned inside out: both are asked for again, and the tooth identified from
// the right ones.
TEST_F(TeethSegmentationTest, SwappedPicksAreAskedForAgain)
{
    addArch();
    command->initialize();
    ui->pbStartSegmentation->click();
    ASSERT_EQ(command->getQueue().first(), "17");
    int finished = 0;
    QObject::connect(command, &CmdTeethSegmentation::toothIdentificationFinished, [&] { ++finished; });
    point buccal, lingual;
    picksFor("17", buccal, lingual);
    emit scene->pointPickedOnObject(lingual, 0, "upperArch");
    emit scene->pointPickedOnObject(buccal, 0, "upperArch");
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(command->getPickCount(), 0);
    EXPECT_EQ(command->getQueueIndex(), 0);
    EXPECT_TRUE(scene->getAllMarkerStartingWithName("tooth_point_").isEmpty());
    EXPECT_TRUE(scene->getMessageItem()->getMessage().startsWith("The buccal point lies inside the lingual one"))
        << scene->getMessageItem()->getMessage().toStdString();
    ASSERT_TRUE(pickTooth("17", buccal, lingual));
    EXPECT_NE(scene->getObjectByName("tooth_17"), nullptr);
    ui->pbStartSegmentation->click();
}

// The arch the user orients and the teeth identified on it are the same
// whatever the number of threads: the template arch, posed as a scan comes,
// oriented from its five reference points and three teeth identified on it,
// once on one thread and once on several, gives the same vertices and the same
// tooth frames to the last bit.
TEST(TeethIdentificationJob, SameOrientedArchAndToothFramesOnOneThreadOrMany)
{
    const templatearch::SyntheticArch arch = templatearch::buildArch(true);
    const meshkernel::Mesh& canonical = *arch.mesh;
    // The crown's occlusal tip nearest the tooth's centre: the reference points
    // (interincisal point, right, left, left and right posterior points).
    auto tip = [&](int key) {
        const point c = arch.centre.at(key);
        point best = c;
        for (const point& v : canonical.vertices)
            if (meshkernel::len(point(v[0] - c[0], 0, v[2] - c[2])) < 3.0f && v[1] < best[1]) best = v;
        return best;
    };
    const meshkernel::xform pose = meshkernel::xform::translation(13.0, -41.0, 27.0) *
                                   meshkernel::xform::rotation(2.1, 0.3, -0.8, 0.52);
    std::array<point, 5> picks = {(tip(11) + tip(21)) * 0.5f, tip(16), tip(26), tip(27), tip(17)};
    for (point& p : picks) p = pose * p;
    const point viewer = pose * point(0, -1, 0) - pose * point(0, 0, 0);
    orientation::ArchPicks frame;
    ASSERT_TRUE(orientation::archPicksFrame(picks, viewer, false, frame));

    struct Run {
        std::vector<point> vertices;
        std::vector<std::array<point, 4>> frames;
    };
    const int threads = omp_get_max_threads();
    auto run = [&](int n) {
        omp_set_num_threads(n);
        Run out;
        orientation::WorkerSymmetryPlane record;
        record.source = new meshkernel::Mesh(canonical);
        meshkernel::apply_xform(record.source, pose, true, true);
        record.plane = orientation::archInitialPlane(frame);
        orientation::workerSymmetryPlaneArches(&record);
        if (!record.result) return out;
        out.vertices = record.result->vertices;
        for (const int key : {16, 13, 24}) {
            // The gum-line picks at the same vertices of the oriented arch.
            point buccal, lingual;
            templatearch::picksFor(arch, key, buccal, lingual);
            auto job = std::make_unique<WorkerToothIdentification>();
            job->arch = std::make_unique<meshkernel::Mesh>(*record.result);
            job->tooth = QString::number(key);
            job->buccal = out.vertices[size_t(arch.tree->closest_to_pt_idx(buccal.data(), 0.0f))];
            job->lingual = out.vertices[size_t(arch.tree->closest_to_pt_idx(lingual.data(), 0.0f))];
            workerToothIdentification(job.get());
            delete job->segmented;
            EXPECT_TRUE(job->identified && job->haveFrame) << key << " on " << n << " threads";
            out.frames.push_back({job->origin, job->x, job->y, job->z});
        }
        return out;
    };
    const Run one = run(1), many = run(std::max(threads, 6));
    omp_set_num_threads(threads);
    ASSERT_EQ(one.vertices.size(), canonical.vertices.size());
    ASSERT_EQ(many.vertices.size(), one.vertices.size());
    size_t moved = 0;
    for (size_t v = 0; v < one.vertices.size(); ++v) moved += one.vertices[v] != many.vertices[v];
    EXPECT_EQ(moved, 0u) << "vertices of the oriented arch that differ";
    ASSERT_EQ(many.frames.size(), one.frames.size());
    for (size_t t = 0; t < one.frames.size(); ++t)
        for (size_t k = 0; k < 4; ++k) {
            const point a = one.frames[t][k], b = many.frames[t][k];
            EXPECT_TRUE(a == b) << "tooth " << t << ", frame vector " << k << ": (" << a[0] << ", " << a[1] << ", "
                                << a[2] << ") and (" << b[0] << ", " << b[1] << ", " << b[2] << ")";
        }
}
