// The measuring tool and the rotation-centre pick in a real main window: the
// measurement cycle of each mode with its markers, measures and labels, the
// angle of three points, the resets, and the rotation-centre command's start.
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include "Axis3D.h"
#include "BondingForm.h"
#include "MainWindowTestKit.h"
#include "Marker3D.h"
#include "Measure3D.h"
#include "MessageOnScene.h"
#include "Object3D.h"
#include "TestMeshes.h"
#include "TreeViewFrame.h"
#include "menu/cmdmeasures.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "ui_bondingform.h"
#include "ui_treeviewframe.h"
#include "ui_mainwindow.h"
#include "wizard.h"

namespace {

using meshkernel::point;

// Fixture that drives the measuring tool the way the scene does, by emitting its pick signals on a
// real main window instead of synthesising mouse events. Each test opens the page itself; SetUp
// only fixes the scheme, and TearDown closes the page whatever state the test left it in.
class Measures : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override
    {
        // The base setup has to run first, because the lines below already use the window it
        // provides.
        MainWindowTest::SetUp();
        ui = window->getUI();
        command = window->getMeasuresCommand();
        // A fatal failure inside SetUp makes GoogleTest skip the test body, so the tests can use
        // the command without checking it again.
        ASSERT_NE(command, nullptr);
        window->getWizard()->setWizardSchemeSilently(0);  // upper working arch
    }
    void TearDown() override
    {
        // Runs after a fatal assertion in the body too, so the tool is left before the base takes
        // the window down. Tests that have already closed the page simply repeat the call.
        window->toggleMeasuresPage(false);
        MainWindowTest::TearDown();
    }
    // Stands for one pick on the object called name. The default is not an arch name, so a plain
    // pick counts as a point away from the working arch.
    void pick(point p, const QString& name = QStringLiteral("other"))
    {
        // The expectations follow directly with no event loop in between, so they rely on the
        // connected slots running inside this emit.
        emit scene->pointPickedOnObject(p, 0, name);
    }
    QString message() const { return scene->getMessageItem()->getMessage(); }

    // Both pointers are borrowed from the window in SetUp; the fixture does not delete them.
    Ui_MainWindow* ui = nullptr;
    CmdMeasures* command = nullptr;
};

}  // namespace

TEST_F(Measures, DistanceCycleKeepsCompletedMeasuresUntilReset)
{
    window->toggleMeasuresPage(true);
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentWidget(), ui->pageMeasures);
    EXPECT_TRUE(ui->rbDistance->isChecked());
    // isVisibleTo asks whether the widget would show if the page did, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(ui->rbAngle3Points->isVisibleTo(ui->pageMeasures));
    EXPECT_EQ(ui->lbDistance->text(), "-");
    EXPECT_TRUE(scene->getActiveMeshPicking());

    pick(point(0, 0, 0));
    ASSERT_EQ(command->getPickMarkers().size(), 1);
    EXPECT_FALSE(command->getPickMarkers()[0]->isPickable());
    // A 3-4-5 triangle from the origin: sqrt(9 + 16) = 5, hence the label "5.00 mm". The second
    // point completes the pair, so the marker of the first is removed and a measure takes its
    // place.
    pick(point(3, 4, 0));
    ASSERT_EQ(command->getMeasures().size(), 1);
    EXPECT_TRUE(command->getPickMarkers().isEmpty());
    EXPECT_TRUE(command->getMeasures()[0]->getName().startsWith("measureTool"));
    EXPECT_EQ(ui->lbDistance->text(), "5.00 mm");
    EXPECT_TRUE(command->isMeasureDone());

    // A third pick starts a new measurement; the first measure stays.
    pick(point(1, 1, 1));
    EXPECT_FALSE(command->isMeasureDone());
    // One point, not three: the finished pair was cleared before the new pick was stored.
    EXPECT_EQ(command->getPoints().size(), 1);
    EXPECT_EQ(command->getPickMarkers().size(), 1);
    EXPECT_EQ(command->getMeasures().size(), 1);

    // A mode change drops the pick in progress only.
    ui->rbOcclusalDistance->setChecked(true);
    EXPECT_TRUE(command->getPoints().isEmpty());
    EXPECT_TRUE(command->getPickMarkers().isEmpty());
    EXPECT_EQ(command->getMeasures().size(), 1);

    // Reset pick removes everything of the tool.
    ui->pbResetPick->click();
    EXPECT_TRUE(command->getMeasures().isEmpty());
    // The scene is asked as well as the command, since an empty list in the command alone would
    // not prove that the objects had left the scene.
    EXPECT_TRUE(scene->getAllMeasures().isEmpty());
    EXPECT_TRUE(scene->getAllMarkerStartingWithName("measureTool").isEmpty());
    EXPECT_EQ(ui->lbDistance->text(), "-");
    EXPECT_EQ(ui->lbAngle->text(), "-");

    // Each entry starts in the distance mode with no measurement.
    pick(point(0, 0, 0));
    // The page is closed with a pick still pending, to show that leaving discards the marker and
    // switches mesh picking off. The last mode chosen above was the occlusal distance, so finding
    // the distance mode after re-entry shows that the entry sets it.
    window->toggleMeasuresPage(false);
    EXPECT_FALSE(scene->getActiveMeshPicking());
    EXPECT_TRUE(scene->getAllMarkerStartingWithName("measureTool").isEmpty());
    window->toggleMeasuresPage(true);
    EXPECT_TRUE(ui->rbDistance->isChecked());
    EXPECT_TRUE(command->getPoints().isEmpty());
}

TEST_F(Measures, AngleOfThreePoints)
{
    window->toggleMeasuresPage(true);
    ui->rbAngle3Points->setChecked(true);
    EXPECT_TRUE(ui->gbAngle->isVisibleTo(ui->pageMeasures));
    EXPECT_FALSE(ui->gbDistance->isVisibleTo(ui->pageMeasures));
    // Points in pick order: b is the vertex, a and c are the ends of the legs. The text is
    // expected both on the label in the scene and in the panel.
    struct Case {
        point a, b, c;
        const char* text;
        // The label sits 2 from the vertex along the bisector of the unit legs. For legs along X
        // and Y that is 2 * (0.7071, 0.7071, 0), or (sqrt 2, sqrt 2, 0). Opposite legs cancel out
        // and leave no bisector; the label is then expected on the side of the third point, at (2,
        // 0, 0).
        point labelAt;
    };
    const Case cases[] = {
        {point(1, 0, 0), point(0, 0, 0), point(0, 1, 0), "90.00°", point(std::sqrt(2.0f), std::sqrt(2.0f), 0)},
        // Collinear, the vertex between: a straight angle.
        {point(-1, 0, 0), point(0, 0, 0), point(2, 0, 0), "180.00°", point(2, 0, 0)},
        // Collinear, the vertex at one end: no angle.
        {point(3, 0, 0), point(0, 0, 0), point(1, 0, 0), "0.00°", point(2, 0, 0)},
        // The first point on the vertex: the first leg counts as (1, 0, 0).
        {point(0, 0, 0), point(0, 0, 0), point(0, 2, 0), "0.00°", point(std::sqrt(2.0f), std::sqrt(2.0f), 0)},
    };
    // Nothing is reset between the cases: the first pick of a case starts a new measurement while
    // the earlier angles stay. That is why the newest label is read with last() and the totals are
    // checked after the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        pick(c.a);
        pick(c.b);
        pick(c.c);
        ASSERT_FALSE(command->getAngleLabels().isEmpty());
        Marker3D* label = command->getAngleLabels().last();
        // The degree sign takes more than one byte in UTF-8, so the literal is decoded explicitly
        // before comparing.
        EXPECT_EQ(label->getLabelText(), QString::fromUtf8(c.text));
        EXPECT_EQ(ui->lbAngle->text(), QString::fromUtf8(c.text));
        EXPECT_LT(meshkernel::len(label->getMarkerPoint() - c.labelAt), 1e-4f);
    }
    // Four cases with two legs each give 8 axes, and with three picked points each give 12
    // markers. The degenerate cases add their full share too.
    EXPECT_EQ(command->getAngleAxes().size(), 8);
    for (Axis3D* leg : command->getAngleAxes()) EXPECT_FALSE(leg->persistent);
    EXPECT_EQ(command->getAngleMarkers().size(), 12);
}

TEST_F(Measures, DistancesToTheWorkingArch)
{
    window->toggleMeasuresPage(true);
    // No working arch yet.
    ui->rbOrthoDistance->setChecked(true);
    // In this mode one pick is a whole measurement. With no arch to measure to it still ends as
    // done, but it leaves a message instead of a measure.
    pick(point(0, 5, 0));
    EXPECT_EQ(message(), "No arch model found");
    EXPECT_TRUE(command->isMeasureDone());
    EXPECT_TRUE(command->getMeasures().isEmpty());

    // A unit cube as the upper arch: seen from below along +Y.
    ASSERT_NE(scene->setObject(testmesh::cube(), "upperArch"), nullptr);
    ui->rbOcclusalDistance->setChecked(true);
    // This pick carries the arch's own name, unlike the others here. It is refused before being
    // stored, so the next pick starts from an empty point list.
    pick(point(0.5f, 0.5f, 0.5f), "upperArch");
    EXPECT_EQ(message(), "That point is on the working arch: pick a point outside it");
    EXPECT_TRUE(command->getPoints().isEmpty());
    // A double click that hits nothing is told, and places nothing.
    emit scene->pickMissed();
    EXPECT_EQ(message(), Command::missedPickReason());
    EXPECT_TRUE(command->getPoints().isEmpty());

    // The ray starts at y = -2 and runs along +Y to the cube's face at y = 0, which gives 2.00 mm.
    pick(point(0.5f, -2.0f, 0.5f));
    ASSERT_EQ(command->getMeasures().size(), 1);
    EXPECT_EQ(ui->lbDistance->text(), "2.00 mm");

    // Beside the cube the ray meets nothing.
    pick(point(5.0f, -2.0f, 0.5f));
    EXPECT_EQ(ui->lbDistance->text(), "n/a");
    EXPECT_EQ(command->getPickMarkers().size(), 1);
    EXPECT_EQ(command->getMeasures().size(), 1);

    // The lower arch as working arch: the ray goes down.
    window->toggleMeasuresPage(false);
    window->getWizard()->setWizardSchemeSilently(14);
    scene->getObjectByName("upperArch")->setName("lowerArch");
    window->toggleMeasuresPage(true);
    // Re-entry has gone back to the distance mode, so the occlusal mode must be chosen again.
    ui->rbOcclusalDistance->setChecked(true);
    // From y = 4 down to the cube's upper face at y = 1 is 3.00 mm. A ray still going up would
    // miss the cube.
    pick(point(0.5f, 4.0f, 0.5f));
    EXPECT_EQ(ui->lbDistance->text(), "3.00 mm");
}

TEST_F(Measures, RotationCentreCommandNeedsAShellAndFreesThePageAfterThePick)
{
    QAction* action = nullptr;
    // The action is found by its visible text, so the test depends on that wording; if several
    // actions matched, the last would be used.
    for (QAction* a : window->findChildren<QAction*>())
        if (a->text() == "Rotation center") action = a;
    ASSERT_NE(action, nullptr);

    // Empty scene: a message, the command page stays usable.
    action->trigger();
    EXPECT_TRUE(ui->stackedWidgetCommandUI->isEnabled());

    // A hidden shell counts: the pick starts and the page waits for its end.
    ASSERT_NE(scene->setObject(testmesh::cube(), "upperArch", false, true), nullptr);
    action->trigger();
    EXPECT_FALSE(ui->stackedWidgetCommandUI->isEnabled());
    // Emitting the signal by hand stands for the end of the pick, which is what enables the
    // command page again.
    emit scene->overcommandFinished();
    EXPECT_TRUE(ui->stackedWidgetCommandUI->isEnabled());
}

TEST_F(Measures, PanelToggleEntersTheToolAndTheCloseButtonLeavesThroughThePanel)
{
    // An empty scene counts as busy for the panel.
    ASSERT_NE(scene->setObject(testmesh::cube(), "upperArch"), nullptr);
    TreeViewFrame* panel = scene->getTreeViewUI();
    Ui_TreeViewFrame* form = panel->form();
    // Called directly so that the panel re-evaluates its buttons now that the scene holds an
    // object.
    panel->onSceneInteractionModeChanged();
    // The second round fails if closing the page leaves the panel or its toggle in the measuring
    // state.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // A click on a disabled button does nothing, so the test stops here rather than failing on
        // each later expectation.
        ASSERT_TRUE(form->tbMeasures->isEnabled());
        form->tbMeasures->click();
        EXPECT_TRUE(panel->isMeasuring());
        EXPECT_TRUE(form->tbMeasures->isChecked());
        EXPECT_FALSE(form->tbToggleAnnotations->isEnabled());
        EXPECT_EQ(ui->stackedWidgetCommandUI->currentWidget(), ui->pageMeasures);
        EXPECT_TRUE(scene->getActiveMeshPicking());

        // Closing the page leaves the panel's measuring mode as well: the toggle
        // is free for the next entry.
        ui->pbCloseMeasures->click();
        EXPECT_FALSE(panel->isMeasuring());
        EXPECT_FALSE(form->tbMeasures->isChecked());
        EXPECT_TRUE(form->tbToggleAnnotations->isEnabled());
        EXPECT_NE(ui->stackedWidgetCommandUI->currentWidget(), ui->pageMeasures);
        EXPECT_FALSE(scene->getActiveMeshPicking());
    }
}

TEST_F(Measures, BondingSchemesShowTheBracketPositionsTable)
{
    BondingForm* table = scene->getBondingForm();
    // Expected state on entering the page: editor for the bonding edit button, table for the
    // positions table. They differ for scheme 64, which offers the button but keeps the table
    // hidden.
    struct Case {
        int scheme;
        bool editor, table;
    };
    for (const Case& c : {Case{42, true, true}, {64, true, false}, {0, false, false}}) {
        SCOPED_TRACE(c.scheme);
        window->getWizard()->setWizardSchemeSilently(c.scheme);
        window->toggleMeasuresPage(true);
        // isHidden reports the widget's own hidden state, so a button inside a parent that is not
        // on screen is still judged correctly.
        EXPECT_EQ(ui->pbEditBonding->isHidden(), !c.editor);
        EXPECT_EQ(table->isHidden(), !c.table);
        // The check box is set on entry for all three schemes, even where the table stays hidden,
        // and is cleared again on leaving.
        EXPECT_TRUE(table->form()->cbPositionsTable->isChecked());
        window->toggleMeasuresPage(false);
        EXPECT_TRUE(table->isHidden());
        EXPECT_FALSE(table->form()->cbPositionsTable->isChecked());
    }
}

TEST_F(Measures, StartHookSetsThePanelRowsForTheScheme)
{
    // The flags are what the wizard must answer for the scheme. They are asserted before the
    // command starts, so a changed scheme shows up as a wrong table here and not as a panel error.
    struct Case {
        int scheme;
        bool tads, manualTads, upperWorking;
    };
    const Case cases[] = {{0, false, false, true}, {2, true, false, true}, {4, true, true, true}, {14, false, false, false}};
    // One object for each row under test, so that visibility can be checked on the objects as well
    // as on the sliders. No bracket is loaded, and the bracket row is expected to stay hidden and
    // disabled.
    for (const char* name : {"upperArch", "lowerArch", "frameWork", "supports", "screw_1", "fastener_1"})
        ASSERT_NE(scene->setObject(testmesh::cube(), name), nullptr);
    TreeViewFrame* panel = scene->getTreeViewUI();
    Ui_TreeViewFrame* form = panel->form();
    // The sliders are indexed by the TreeElement value, so the enum order and the slider array
    // must stay in step.
    auto value = [form](TreeElement e) { return form->sliders[size_t(e)]->value(); };
    auto enabled = [form](TreeElement e) { return form->sliders[size_t(e)]->isEnabled(); };
    auto shown = [form](TreeElement e) { return !form->sliders[size_t(e)]->isHidden(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        window->getWizard()->setWizardSchemeSilently(c.scheme);
        ASSERT_EQ(window->getWizard()->schemeHaveTADS(), c.tads);
        ASSERT_EQ(window->getWizard()->haveManualTADS(), c.manualTads);
        ASSERT_EQ(window->getWizard()->isUpperWorkingArch(), c.upperWorking);
        // Freezing the panel first means that the enabled tools and rows seen below are the work
        // of initialize().
        panel->freeze();
        command->initialize();
        ASSERT_TRUE(command->isStarted());

        EXPECT_TRUE(form->frTools->isEnabled());
        // The working arch starts fully opaque and the opposite one at 0. The visibility of the
        // two arch objects must follow the same split.
        EXPECT_EQ(value(UPPER_ARCH), c.upperWorking ? 100 : 0);
        EXPECT_EQ(value(LOWER_ARCH), c.upperWorking ? 0 : 100);
        EXPECT_EQ(scene->getObjectByName("upperArch")->isVisible(), c.upperWorking);
        EXPECT_EQ(scene->getObjectByName("lowerArch")->isVisible(), !c.upperWorking);
        // These four rows are offered in every scheme of the table, including 0 and 14, which have
        // no TADs.
        for (TreeElement row : {UPPER_ARCH, LOWER_ARCH, FRAMEWORK, TADS}) {
            SCOPED_TRACE(int(row));
            EXPECT_TRUE(enabled(row));
            EXPECT_TRUE(shown(row));
        }
        EXPECT_EQ(enabled(SUPPORTS), c.tads);
        EXPECT_EQ(shown(SUPPORTS), c.tads);
        // Fasteners need TADs that are not manual: of the four schemes only 2 qualifies, while 4
        // shows the supports but not the fasteners.
        EXPECT_EQ(enabled(FASTENERS), c.tads && !c.manualTads);
        EXPECT_EQ(shown(FASTENERS), c.tads && !c.manualTads);
        EXPECT_FALSE(enabled(UPPER_BRACKETS));
        EXPECT_FALSE(shown(UPPER_BRACKETS));
        // The TADs start faded out; supports and fasteners only with TADs.
        EXPECT_EQ(value(TADS), 0);
        EXPECT_FALSE(scene->getObjectByName("screw_1")->isVisible());
        // Without TADs both rows are hidden, so their slider values are left unchecked. With them,
        // scheme 2 gives fasteners 100 and a visible object, scheme 4 gives 0 and a hidden one.
        if (c.tads) {
            EXPECT_EQ(value(SUPPORTS), 100);
            EXPECT_EQ(value(FASTENERS), c.manualTads ? 0 : 100);
            EXPECT_EQ(scene->getObjectByName("fastener_1")->isVisible(), !c.manualTads);
        }
        // Closing the page stops the command that was started directly above, so the next scheme
        // begins from a stopped one.
        window->toggleMeasuresPage(false);
        EXPECT_FALSE(command->isStarted());
    }
}
