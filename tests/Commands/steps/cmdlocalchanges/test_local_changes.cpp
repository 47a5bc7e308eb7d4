// The local changes command in a real main window: sculpting a built structure
// (its copy, the height limit, the frozen areas, stroke undo, Apply and Cancel,
// the refused runs), the brush controls, and the wizard steps on the internal
// models (arch switch, export).
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "MainWindowTestKit.h"
#include "Mesh.h"
#include "MessageOnScene.h"
#include "Object3D.h"
#include "TestMeshes.h"
#include "steps/cmdlocalchanges/cmdlocalchanges.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "steps/cmdlocalchanges/sculptbrush.h"
#include "subdiv.h"
#include "ui_mainwindow.h"
#include "undoredoLocalChanges.h"
#include "undoredoObject3D.h"

namespace {

using meshkernel::Mesh;
using meshkernel::point;

// A flat sheet of n x n cells of the given size in the plane z = 0.
Mesh* sheet(int n, float cell)
{
    // The caller owns the returned mesh: most tests hand it to setObject, and the export test
    // holds it in a unique_ptr.
    Mesh* m = testmesh::grid(n);
    // The scale fixes the span as n times cell, so sheet(20, 0.5f) covers 0 to 10 in x and y.
    for (point& v : m->vertices) v *= cell;
    return m;
}

// A snapshot by value. The tests compare it with the live mesh after strokes, undo or Cancel, so
// it must not share storage with the object.
Mesh copyOf(Object3D* object) { return Mesh(*object->getMesh()); }

// Adds to the main window fixture the pointers and helpers for driving the local changes command
// owned by the window. Strokes go in either straight through the command or through the scene's
// pick signals.
class LocalChanges : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the window would be used although it may not exist.
        if (HasFatalFailure()) return;
        ui = window->getUI();
        command = window->getLocalChangesCommand();
        ASSERT_NE(command, nullptr);
    }
    QString message() const { return scene->getMessageItem()->getMessage(); }
    // One stroke of the add/remove tool through the points.
    void addRemoveStroke(std::initializer_list<point> points, bool remove)
    {
        // Passes the remove flag straight to the command, so no modifier key has to be simulated.
        // The signal after the loop closes the stroke and turns its picks into one undo entry,
        // however many points there were.
        for (const point& p : points) command->pickAddRemove(p, remove);
        emit scene->pickContinuoslyEnd();
    }
    // The lowest height of the copy's vertices over the reference surface, along
    // the reference normals (the run's reference arrays).
    float lowestHeight(const Mesh& mesh) const
    {
        // The reference arrays are matched to the mesh by vertex index, so this works just for the
        // copy being edited or a snapshot of it. A negative result means the surface lies below
        // the reference somewhere.
        const sculptbrush::SculptData& data = command->sculptData();
        float lowest = 1e9f;
        for (size_t v = 0; v < mesh.vertices.size(); ++v)
            lowest = std::min(lowest, dot(data.refNormals[v], mesh.vertices[v] - data.refPositions[v]));
        return lowest;
    }

    // Both pointers are taken from the window in SetUp and are not deleted here.
    Ui_MainWindow* ui = nullptr;
    CmdLocalChanges* command = nullptr;
};

// ---- structure edits ----

TEST_F(LocalChanges, RemovingOnTheFrameworkStopsShortOfTheBuiltSurfaceAndUndoCancelRestoreExactly)
{
    Object3D* framework = scene->setObject(testmesh::sphere(5.0f, 24, 24), QStringLiteral("frameWork"));
    ASSERT_NE(framework, nullptr);
    const Mesh built = copyOf(framework);

    // The second argument selects the structure: false works on "frameWork", true on "DDBands", as
    // the distalizer test shows.
    window->startRefineCommand(0.3f, false);
    ASSERT_TRUE(command->isStarted());
    Object3D* copy = scene->getObjectByName(QStringLiteral("frameWork_refined"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(command->workObject(), copy);
    // The expected copy is built by the same subdivision from the snapshot taken before the run.
    // That is why the vertices can be compared exactly rather than within a tolerance.
    Mesh once(built);
    meshkernel::subdiv(&once, 0);
    EXPECT_EQ(copy->getMesh()->vertices, once.vertices);
    EXPECT_FALSE(framework->isVisible());
    EXPECT_TRUE(copy->isVisible());
    EXPECT_FLOAT_EQ(command->minHeight(), -0.01f);
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), Ui_PageLocalChanges::PageLocalChangesIndex);
    EXPECT_FALSE(window->getMenuBar()->isEnabled());
    EXPECT_FALSE(ui->frLocalChanges->isHidden());
    EXPECT_FALSE(ui->frLocalTubes->isHidden());
    EXPECT_TRUE(ui->frArchSelector->isHidden());
    EXPECT_TRUE(ui->pbExportInternalModels->isHidden());

    // Strong removal strokes at the pole: without the limit they would dig in
    // by several tenths of a millimetre.
    ui->pbAddRemoveTool->click();
    // Strength 100 maps to a displacement of 0.21 mm and slider 140 to a radius of 1.5 mm. A dozen
    // such picks would sink the pole by far more than the 0.01 mm the limit allows.
    ui->hsLocalAddRemoveStrength->setValue(100);
    ui->hsLocalSmoothRadius->setValue(140);
    const point pole(0.0f, 0.0f, 5.0f);
    // Taken after the run has started, so it holds the subdivided mesh with its normals, which is
    // the state the last undo must return to.
    const Mesh beforeStroke = copyOf(copy);
    // Four strokes of three picks each: the undo count of 4 below shows that entries are made per
    // stroke, not per pick.
    for (int k = 0; k < 4; ++k) addRemoveStroke({pole, pole, pole}, true);
    EXPECT_EQ(command->localUndoStack()->undoCount(), 4);
    EXPECT_NE(copy->getMesh()->vertices, beforeStroke.vertices);
    // Together with the next check this brackets the lowest point strictly between -0.01 and 0.
    // The second half matters because a brush that did nothing would also satisfy the first.
    EXPECT_GT(lowestHeight(*copy->getMesh()), -0.01f);
    EXPECT_LT(lowestHeight(*copy->getMesh()), 0.0f);  // it did dig in

    // Adding is limited only by the brush.
    const Mesh beforeAdd = copyOf(copy);
    // The height limit is a lower bound, so a pick that raises the surface must still have an
    // effect right after the removals have come up against it.
    addRemoveStroke({pole}, false);
    EXPECT_NE(copy->getMesh()->vertices, beforeAdd.vertices);

    // Undo brings each stroke back bit for bit, positions and normals.
    ui->pbUndoLocalChange->click();
    EXPECT_EQ(copy->getMesh()->vertices, beforeAdd.vertices);
    EXPECT_EQ(copy->getMesh()->normals, beforeAdd.normals);
    // The click above took back the adding stroke. These four take back the removals, which
    // empties the stack and disables the button.
    for (int k = 0; k < 4; ++k) ui->pbUndoLocalChange->click();
    EXPECT_EQ(copy->getMesh()->vertices, beforeStroke.vertices);
    EXPECT_EQ(copy->getMesh()->normals, beforeStroke.normals);
    EXPECT_FALSE(ui->pbUndoLocalChange->isEnabled());
    ui->pbRedoLocalChange->click();
    EXPECT_NE(copy->getMesh()->vertices, beforeStroke.vertices);

    // Cancel of a first run: the copy goes, the framework is shown, the window is back.
    ui->pbCancelChanges->click();
    EXPECT_FALSE(command->isStarted());
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("frameWork_refined")), nullptr);
    EXPECT_TRUE(framework->isVisible());
    EXPECT_EQ(framework->getMesh()->vertices, built.vertices);
    EXPECT_TRUE(window->getMenuBar()->isEnabled());
    // The page to return to depends on the kind of run: 9 after a framework run, 23 after the one
    // on the distalizer bands.
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 9);
}

TEST_F(LocalChanges, ApplyKeepsTheCopyAndCancelOfALaterRunPutsItBackAsItWas)
{
    Object3D* framework = scene->setObject(testmesh::sphere(5.0f, 16, 16), QStringLiteral("frameWork"));
    ASSERT_NE(framework, nullptr);
    // Connected before the first run so that its Apply is counted. The count is read again at the
    // end, where it must still be 1, because cancelling the second run is no change of the
    // definition.
    int changes = 0;
    QObject::connect(command, &Command::definitionChanged, [&changes] { ++changes; });

    ASSERT_TRUE(command->direct_execution(0.3f, false));
    Object3D* copy = command->workObject();
    ui->pbAddRemoveTool->click();
    addRemoveStroke({point(5.0f, 0.0f, 0.0f)}, false);
    ui->pbApplyChanges->click();
    EXPECT_FALSE(command->isStarted());
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(window->isDocumentModified());
    EXPECT_FALSE(framework->isVisible());
    ASSERT_EQ(scene->getObjectByName(QStringLiteral("frameWork_refined")), copy);
    // The state after Apply is what Cancel of the next run has to restore, not the freshly
    // subdivided structure.
    const Mesh applied = copyOf(copy);

    // A second run edits the existing copy.
    ASSERT_TRUE(command->direct_execution(0.3f, false));
    // The same object is taken up again, so the applied stroke is the starting point of the second
    // run.
    EXPECT_EQ(command->workObject(), copy);
    ui->pbAddRemoveTool->click();
    addRemoveStroke({point(0.0f, 5.0f, 0.0f)}, false);
    // Asserted because, if the second stroke had moved nothing, the comparison after Cancel would
    // pass without proving any restoration.
    ASSERT_NE(copy->getMesh()->vertices, applied.vertices);
    ui->pbCancelChanges->click();
    // Looked up by name again rather than through the old pointer, since Cancel may put back a
    // different object under that name.
    Object3D* restored = scene->getObjectByName(QStringLiteral("frameWork_refined"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->getMesh()->vertices, applied.vertices);
    // Cancelling a later run leaves the framework hidden, unlike a first run, because the applied
    // copy remains the shown version.
    EXPECT_FALSE(framework->isVisible());
    EXPECT_EQ(changes, 1);
}

TEST_F(LocalChanges, RunsThatCannotStartAreRefusedWithAMessage)
{
    struct Case {
        const char* what;
        bool reference;  // "frameWork" in the scene
        bool staleCopy;  // a "frameWork_refined" that is not its subdivision
        const char* message;
    };
    for (const Case& c :
         {Case{"no structure", false, false, "The structure to refine was not found"},
          Case{"copy of an older structure", true, true,
               "The refined structure does not match the built one any more: rebuild it first"}}) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty scene, so the objects of the previous case cannot satisfy
        // or spoil the lookup by name.
        window->openNewScene(true);
        Object3D* framework = nullptr;
        if (c.reference) framework = scene->setObject(testmesh::sphere(5.0f, 16, 16), QStringLiteral("frameWork"));
        // An 8 by 8 sphere is coarser than the 16 by 16 structure itself, so it cannot be that
        // structure's subdivision.
        if (c.staleCopy) scene->setObject(testmesh::sphere(5.0f, 8, 8), QStringLiteral("frameWork_refined"));
        scene->hideMessage();

        EXPECT_FALSE(command->direct_execution(0.3f, false));
        EXPECT_FALSE(command->isStarted());
        EXPECT_EQ(message(), QString::fromLatin1(c.message));
        EXPECT_TRUE(window->getMenuBar()->isEnabled());
        if (framework) {
            EXPECT_TRUE(framework->isVisible());
        }
        // A refused run must not leave an entry in the window's own undo history, which is
        // separate from the command's stroke history.
        EXPECT_EQ(window->getUndoRedo()->undoCount(), 0);
    }
}

TEST_F(LocalChanges, DistalizerBandsGiveBackTheVisibilityEachPartHadBeforeTheRun)
{
    ASSERT_NE(scene->setObject(testmesh::sphere(5.0f, 12, 12), QStringLiteral("DDBands")), nullptr);
    // Visibility of one part before and during the run. After Cancel it must equal "before" again.
    struct Part {
        const char* name;
        bool before;
        bool during;
    };
    // The mix of start states is deliberate. The hidden jig catches a Cancel that simply shows
    // everything, and the hidden bracket catches one that leaves the parts as the run had set
    // them.
    const std::vector<Part> parts = {{"dd_arm_1", true, false},
                                     {"jig_13", false, false},
                                     {"connector_26", true, false},
                                     {"bracket_16", false, true},
                                     {"bracket_26", true, true}};
    for (const Part& p : parts) {
        Object3D* o = scene->setObject(testmesh::cube(), QString::fromLatin1(p.name));
        ASSERT_NE(o, nullptr);
        o->setVisible(p.before);
    }
    window->startRefineCommand(0.3f, true);
    ASSERT_TRUE(command->isStarted());
    EXPECT_NE(scene->getObjectByName(QStringLiteral("DDBands_refined")), nullptr);
    for (const Part& p : parts)
        EXPECT_EQ(scene->getObjectByName(QString::fromLatin1(p.name))->isVisible(), p.during) << p.name;

    ui->pbCancelChanges->click();
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 23);
    for (const Part& p : parts)
        EXPECT_EQ(scene->getObjectByName(QString::fromLatin1(p.name))->isVisible(), p.before) << p.name;
}

TEST_F(LocalChanges, VerticesNearTheBandSelectionsAndConnectorsAreFrozenAndNeverMoved)
{
    // A sheet of 0.5 mm cells from 0 to 10 mm; a band selection patch over its
    // corner near the origin and a connector plate over the opposite corner.
    ASSERT_NE(scene->setObject(sheet(20, 0.5f), QStringLiteral("frameWork")), nullptr);
    Mesh* selection = sheet(4, 0.5f);  // 0..2 mm
    ASSERT_NE(scene->setObject(selection, QStringLiteral("selection_upper_16")), nullptr);
    Mesh* plate = sheet(4, 0.5f);
    // Shifting the 0 to 2 sheet by 8 puts it over the far corner, and the 0.1 lift leaves it just
    // above the surface.
    for (point& v : plate->vertices) v += point(8.0f, 8.0f, 0.1f);  // 8..10 mm, 0.1 mm above
    ASSERT_NE(scene->setObject(plate, QStringLiteral("connectors")), nullptr);

    const float d = 0.4f;
    ASSERT_TRUE(command->direct_execution(d, false));
    const sculptbrush::SculptData& data = command->sculptData();
    // A reference to the live mesh, so reading it after the stroke shows the new state. The later
    // comparison needs a real copy for its "before" side.
    const Mesh& copy = *command->workObject()->getMesh();
    int frozen = 0;
    for (size_t v = 0; v < copy.vertices.size(); ++v) {
        const point& x = copy.vertices[v];
        // Judged with a margin of 0.001 on each side to keep rounding out of the verdict. With d =
        // 0.4, a vertex with both coordinates up to 2.399 must be frozen, and one with a
        // coordinate above 2.401 lies outside the band area.
        const bool nearSelection = x[0] <= 2.0f + d - 1e-3f && x[1] <= 2.0f + d - 1e-3f;
        const bool underConnector = x[0] >= 8.0f && x[1] >= 8.0f;  // below the plate, within 2 mm
        // Far from the connector means beyond its 2 mm reach, so one coordinate must be below
        // 5.999. Vertices in between, such as x = y = 7, fall in neither group and are left
        // unjudged; they just enter the count.
        const bool farFromBoth = (x[0] > 2.0f + d + 1e-3f || x[1] > 2.0f + d + 1e-3f) &&
                                 (x[0] < 8.0f - 2.0f - 1e-3f || x[1] < 8.0f - 2.0f - 1e-3f);
        if (nearSelection || underConnector) {
            EXPECT_TRUE(data.frozen.test(v)) << x[0] << ' ' << x[1];
        }
        if (farFromBoth) {
            EXPECT_FALSE(data.frozen.test(v)) << x[0] << ' ' << x[1];
        }
        frozen += data.frozen.test(v) ? 1 : 0;
    }
    EXPECT_GT(frozen, 0);

    // A stroke inside a frozen area moves nothing and leaves no undo entry.
    ui->pbAddRemoveTool->click();
    // Around (1, 1) this brush reaches at most to 1.6, well inside the band area that is frozen up
    // to about 2.4. No movable vertex is therefore within reach.
    ui->hsLocalSmoothRadius->setValue(50);  // 0.6 mm
    const Mesh before(copy);
    addRemoveStroke({point(1.0f, 1.0f, 0.0f)}, false);
    EXPECT_EQ(copy.vertices, before.vertices);
    // A stroke that moved nothing must not be recorded, or an undo click would appear to do
    // nothing.
    EXPECT_EQ(command->localUndoStack()->undoCount(), 0);
    ui->pbCancelChanges->click();
}

// ---- brush controls ----

TEST_F(LocalChanges, TheRadiusInEffectIsTheOneTheSliderShows)
{
    ASSERT_NE(scene->setObject(sheet(20, 0.5f), QStringLiteral("frameWork")), nullptr);
    ASSERT_TRUE(command->direct_execution(0.3f, false));
    // Preferences are percentages of the slider's 140 steps, so 50 becomes 70 and 33 becomes 46.
    const int preset = sculptbrush::sliderFromPreference(float(prefs->getSelectionRadiusDefault()));
    EXPECT_EQ(ui->hsLocalSmoothRadius->value(), preset);
    const float r = sculptbrush::radiusFromSlider(preset);
    // The command keeps the squared radius, the form the brush compares with squared distances, so
    // the expected value is squared as well.
    EXPECT_FLOAT_EQ(command->brushRadius2(), r * r);
    EXPECT_EQ(ui->lbRadiusValue->text(), QStringLiteral("%1mm").arg(double(r), 0, 'f', 1));

    struct Case {
        QPushButton* button;
        int preference;
    };
    for (const Case& c : {Case{ui->pbPrefRadius1_LocalChanges, prefs->getSelectionRadiusPref1()},
                          Case{ui->pbPrefRadius2_LocalChanges, prefs->getSelectionRadiusPref2()},
                          Case{ui->pbDefaultRadius_LocalChanges, prefs->getSelectionRadiusDefault()}}) {
        c.button->click();
        // The clamp mirrors the slider's range: a preference that maps outside 1 to 140 ends up at
        // the nearest end, and the radius and label must follow that value.
        const int v = std::clamp(sculptbrush::sliderFromPreference(float(c.preference)), 1, 140);
        EXPECT_EQ(ui->hsLocalSmoothRadius->value(), v);
        const float rv = sculptbrush::radiusFromSlider(v);
        EXPECT_FLOAT_EQ(command->brushRadius2(), rv * rv);
        EXPECT_EQ(ui->lbRadiusValue->text(), QStringLiteral("%1mm").arg(double(rv), 0, 'f', 1));
    }
    // The second percent sign has no digit after it, so arg() leaves it in place and 50 gives
    // "50%".
    EXPECT_EQ(ui->pbPrefRadius1_LocalChanges->text(), QStringLiteral("%1%").arg(prefs->getSelectionRadiusPref1()));

    ui->hsLocalSmoothStrength->setValue(70);
    // The factor is a thousandth of the slider value, so 70 gives 0.07.
    EXPECT_FLOAT_EQ(command->smoothFactor(), 0.07f);
    EXPECT_EQ(ui->lbStrenghValue->text(), "70");
    ui->hsLocalAddRemoveStrength->setValue(20);
    // The displacement starts at 0.01 mm and grows by 0.002 mm a step: 0.01 + 20 * 0.002 = 0.05.
    EXPECT_FLOAT_EQ(command->displacement(), 0.05f);
    EXPECT_EQ(ui->lbDisplacementValue->text(), "0.05mm");
    ui->pbCancelChanges->click();
}

TEST_F(LocalChanges, EachPickAppliesTheChosenBrushOnceHoweverOftenItsButtonIsPressed)
{
    Object3D* framework = scene->setObject(sheet(20, 0.5f), QStringLiteral("frameWork"));
    ASSERT_NE(framework, nullptr);
    // Gives the sheet bumps of 0, 0.1 or 0.2 so that smoothing has something to level. At x = y =
    // 0.5 the sum is 5, the remainder 2 and the height 0.2.
    for (point& v : framework->getMesh()->vertices) v[2] = 0.1f * float(int(v[0] * 7 + v[1] * 3) % 3);
    // The vertices were edited behind the object's back, so it is refreshed before the run makes
    // its copy from it.
    framework->forceMeshUpdate(true, nullptr, false);
    ASSERT_TRUE(command->direct_execution(0.3f, false));
    Object3D* copy = command->workObject();

    struct Case {
        QPushButton* tool;
        bool smoothing;
    };
    // The smoothing case works on the mesh the adding case left behind, which is why the expected
    // result is worked out afresh in each round.
    for (const Case& c : {Case{ui->pbAddRemoveTool, false}, Case{ui->pbSmoothTool, true}}) {
        SCOPED_TRACE(c.smoothing);
        // Repeated clicks must not add up: if each one hooked the brush up again, a single pick
        // would be applied three times and differ from the single kernel pass computed below.
        for (int k = 0; k < 3; ++k) c.tool->click();
        EXPECT_TRUE(c.tool->isChecked());
        EXPECT_NE(ui->pbSmoothTool->isChecked(), ui->pbAddRemoveTool->isChecked());
        EXPECT_EQ(ui->hsLocalSmoothStrength->isHidden(), !c.smoothing);
        EXPECT_EQ(ui->hsLocalAddRemoveStrength->isHidden(), c.smoothing);

        // The same pick by the kernels alone, on the mesh as it is.
        sculptbrush::SculptData expected;
        Mesh mesh = copyOf(copy);
        // The run's own reference arrays go in along with its limit and frozen marks. Without them
        // the kernel would measure heights over another surface and could move other vertices.
        ASSERT_TRUE(expected.prepare(&mesh, command->sculptData().refPositions, command->sculptData().refNormals));
        expected.radius2 = command->brushRadius2();
        expected.smoothFactor = command->smoothFactor();
        expected.displacement = command->displacement();
        expected.minHeight = command->minHeight();
        expected.frozen = command->sculptData().frozen;
        const point p(5.0f, 5.0f, 0.1f);
        std::vector<int> region;
        if (c.smoothing) {
            // The expected result must be computed before the signals below are sent, while the
            // copy's tree and mesh are still in the state the command will start from.
            expected.smooth(*copy->getKdTree(), p, region);
        } else {
            expected.direction = 1.0f;
            expected.addRemove(*copy->getKdTree(), p, region);
        }
        // With an empty region the expected positions would equal the untouched mesh, and the
        // comparison would say nothing about the brush.
        ASSERT_FALSE(region.empty());

        emit scene->pointPicked(p);  // adds: no modifier key is held
        emit scene->pickContinuoslyEnd();
        // The kernels work on their own positions array, and the mesh receives the result when the
        // stroke ends. The comparison therefore comes after the end signal.
        EXPECT_EQ(copy->getMesh()->vertices, expected.positions);
    }
    ui->pbCancelChanges->click();
}

// ---- wizard steps ----

class LocalChangesStep : public LocalChanges {
protected:
    void SetUp() override
    {
        LocalChanges::SetUp();
        if (HasFatalFailure()) return;
        // The two arches differ in size, so their vertex counts tell whether the sculpt data
        // belong to the right one.
        upper = scene->setObject(sheet(10, 0.5f), QStringLiteral("upper_internal"));
        lower = scene->setObject(sheet(12, 0.5f), QStringLiteral("lower_internal"));
        ASSERT_NE(upper, nullptr);
        ASSERT_NE(lower, nullptr);
        // The last argument selects the step: 1 edits the internal models, while the melvo test
        // passes 2.
        step = std::make_unique<CmdLocalChanges>(nullptr, nullptr, false, ENTITY_ANY, 0, window.get(), 1);
    }
    void TearDown() override
    {
        // The step is left and destroyed before the base tears down the window it was given. The
        // null check covers a SetUp that stopped early, since TearDown still runs then.
        if (step) step->leave();
        step.reset();
        LocalChanges::TearDown();
    }
    Object3D* upper = nullptr;
    Object3D* lower = nullptr;
    std::unique_ptr<CmdLocalChanges> step;
};

TEST_F(LocalChangesStep, ChoosingTheOtherArchClearsTheStrokeHistoryChoosingTheSameKeepsIt)
{
    step->initialize();
    EXPECT_FALSE(step->isDirectExecution());
    EXPECT_EQ(step->workObject(), upper);
    // So low a bound means that removal is practically unlimited here, in contrast to the -0.01 of
    // a structure run.
    EXPECT_LT(step->minHeight(), -1000.0f);
    EXPECT_FALSE(ui->frArchSelector->isHidden());
    EXPECT_TRUE(ui->frLocalChanges->isHidden());
    EXPECT_TRUE(ui->pbUpperActiveArch->isChecked());

    ui->pbAddRemoveTool->click();
    for (int k = 0; k < 2; ++k) {
        // These picks go through the scene's signals, so they also show that the step is listening
        // after initialize().
        emit scene->pointPicked(point(2.5f, 2.5f, 0.0f));
        emit scene->pickContinuoslyEnd();
    }
    // Asserted so that the zero after the arch switch means the history was cleared, not that it
    // had been empty from the start.
    ASSERT_EQ(step->localUndoStack()->undoCount(), 2);
    EXPECT_TRUE(ui->pbUndoLocalChange->isEnabled());

    ui->pbUpperActiveArch->click();  // the arch in edit: nothing changes
    EXPECT_EQ(step->localUndoStack()->undoCount(), 2);
    EXPECT_EQ(step->workObject(), upper);

    ui->pbLowerActiveArch->click();
    EXPECT_EQ(step->workObject(), lower);
    // Stroke entries belong to the mesh they were made on, so they must not survive the move to
    // the other arch, whose vertices are different ones.
    EXPECT_EQ(step->localUndoStack()->undoCount(), 0);
    EXPECT_FALSE(ui->pbUndoLocalChange->isEnabled());
    EXPECT_EQ(step->sculptData().positions.size(), lower->getMesh()->vertices.size());
}

TEST_F(LocalChangesStep, ExportWritesOneFilePerModelAndReportsWhatHappened)
{
    step->initialize();
    // Closed uses a whole cube, Sheets an open surface, and MissingAFace a cube with one triangle
    // taken out.
    enum Models { Closed, Sheets, MissingAFace };
    struct Case {
        const char* what;
        QString answer;
        Models models;
        int files;
        const char* warning;  // the start of the box's text, or none
        const char* told;     // a line the view shows besides the files, or none
    };
    // The cases that could write use different base names, so a file from an earlier case cannot
    // be counted in a later one.
    const QString good = dir.filePath("case.stl");
    const QString bad = dir.filePath("missing/folder/case.stl");
    const QString fresh = dir.filePath("open.stl");
    const QString mended = dir.filePath("mended.stl");
    for (const Case& c : {Case{"written", good, Closed, 2, nullptr, nullptr},
                          Case{"open surfaces: not written, the reason said", fresh, Sheets, 0,
                               "These files could not be written", nullptr},
                          Case{"unwritable folder", bad, Closed, 0, "These files could not be written", nullptr},
                          Case{"a face missing: mended, written and told", mended, MissingAFace, 2, nullptr,
                               "mended_upper.stl: 3 open edges closed"}}) {
        SCOPED_TRACE(c.what);
        for (Object3D* o : {upper, lower}) {
            std::unique_ptr<Mesh> m(c.models == Sheets ? sheet(10, 0.5f) : testmesh::cube());
            // Dropping one triangle opens its three edges, which is where the "3 open edges
            // closed" in the table comes from.
            if (c.models == MissingAFace) m->faces.pop_back();
            o->getMesh()->vertices = m->vertices;
            o->getMesh()->faces = m->faces;
        }
        // Emptied for each case so that the last box read below was raised by this export.
        boxes.clear();
        scene->hideMessage();
        fileAnswer = c.answer;
        ui->pbExportInternalModels->click();
        // The export is still running when the click returns, so the files and messages are looked
        // at after it has finished.
        ASSERT_TRUE(scenetest::waitFor([this] { return !step->isExporting(); }, 60000));
        // Cuts the four characters of ".stl", so "case.stl" leads to "case_upper.stl" and
        // "case_lower.stl".
        const QString base = c.answer.left(c.answer.size() - 4);
        EXPECT_EQ(int(QFile::exists(base + "_upper.stl")) + int(QFile::exists(base + "_lower.stl")), c.files);
        // The scene holds no appliance here, so no third file may appear.
        EXPECT_FALSE(QFile::exists(base + "_melvo.stl"));
        // Has to be an ASSERT: back() on an empty list would be undefined behaviour if the
        // expected box had not come up.
        ASSERT_EQ(!boxes.empty(), c.warning != nullptr);
        if (c.warning) {
            EXPECT_TRUE(boxes.back().informative.startsWith(QLatin1String(c.warning)))
                << boxes.back().informative.toStdString();
            if (c.answer == fresh) EXPECT_TRUE(boxes.back().informative.contains("open_lower.stl: "));
        }
        else
            EXPECT_TRUE(message().contains(QFileInfo(base).fileName() + QStringLiteral("_upper.stl")));
        if (c.told) EXPECT_TRUE(message().contains(QLatin1String(c.told))) << message().toStdString();
        else EXPECT_FALSE(message().contains(QStringLiteral("closed")));
    }
}

TEST_F(LocalChangesStep, TheMelvoStepIsDefinedOnlyWithTheApplianceAndCleaningDeletesIt)
{
    // Nothing named "melvo" is in the scene yet, so this step starts out undefined while the
    // internal-model step already counts as defined.
    CmdLocalChanges melvoStep(nullptr, nullptr, false, ENTITY_ANY, 0, window.get(), 2);
    EXPECT_FALSE(melvoStep.isDefined());
    EXPECT_TRUE(step->isDefined());
    ASSERT_NE(scene->setObject(testmesh::cube(), QStringLiteral("melvo")), nullptr);
    EXPECT_TRUE(melvoStep.isCompleted());

    // In the internal-model step, a pick asks first while the appliance exists.
    step->initialize();
    const Mesh before = copyOf(upper);
    // Set before the pick, because the question comes up while the signal is being handled. Cancel
    // must leave the mesh alone, and the stroke end that follows must not record an entry.
    answer = QMessageBox::Cancel;
    emit scene->pointPicked(point(2.5f, 2.5f, 0.0f));
    emit scene->pickContinuoslyEnd();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(upper->getMesh()->vertices, before.vertices);
    EXPECT_EQ(step->localUndoStack()->undoCount(), 0);

    melvoStep.cleanResults();
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("melvo")), nullptr);
    EXPECT_FALSE(melvoStep.isDefined());
}

}  // namespace
