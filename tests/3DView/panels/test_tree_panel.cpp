// The scene tree panel: its form, the groups its sliders drive (by name), the
// on/off snapping, the framework and supports coupling, the bracket and jig
// rules, the rows as a whole (updateTree, enabledElements, freeze) and the
// tool bar's modes, on a real scene with real shells.
#include <QFrame>
#include <QGraphicsProxyWidget>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QSignalBlocker>
#include <QToolButton>
#include <memory>

#include <gtest/gtest.h>

#include "Axis3D.h"
#include "Label3D.h"
#include "Marker3D.h"
#include "MessageOnScene.h"
#include "Object3D.h"
#include "SceneTestKit.h"
#include "TestMeshes.h"
#include "TreeViewFrame.h"
#include "customopenglscene.h"
#include "ui_treeviewframe.h"

namespace {

class TreePanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = scenetest::makeScene();
        panel = scene->getTreeViewUI();
        ASSERT_NE(panel, nullptr);
        ui = panel->form();
    }

    Object3D* add(const QString& name) { return scene->setObject(testmesh::tetrahedron(), name); }
    QSlider* slider(TreeElement e) const { return ui->sliders[size_t(e)]; }
    QLabel* label(TreeElement e) const { return ui->labels[size_t(e)]; }
    // A user's move: the slot runs when the value changes.
    void move(TreeElement e, int value) { slider(e)->setValue(value); }
    // Whether the row is shown in the panel (the panel itself is not on screen).
    bool rowShown(TreeElement e) const { return !slider(e)->isHidden() && !label(e)->isHidden(); }
    bool rowEnabled(TreeElement e) const { return slider(e)->isEnabled() && label(e)->isEnabled(); }
    // Puts a slider aside without running its slot, so that the next move is a change.
    void setSliderBack(TreeElement e)
    {
        const QSignalBlocker blocker(slider(e));
        slider(e)->setValue(1);
    }
    // The values a bool signal of the panel carries, in order.
    template <typename Signal>
    std::shared_ptr<std::vector<bool>> record(Signal signal)
    {
        auto values = std::make_shared<std::vector<bool>>();
        QObject::connect(panel, signal, panel, [values](bool v) { values->push_back(v); });
        return values;
    }

    std::unique_ptr<CustomOpenGLScene> scene;
    TreeViewFrame* panel = nullptr;
    Ui_TreeViewFrame* ui = nullptr;
};

}  // namespace

TEST_F(TreePanel, SceneEmbedsThePanelWithItsForm)
{
    QGraphicsProxyWidget* proxy = scene->getTreeViewProxy();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->widget(), panel);
    EXPECT_EQ(proxy->pos(), QPointF(0, 0));
    EXPECT_EQ(panel->objectName(), "TreeViewFrame");
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(panel->styleSheet().contains("rgb(84, 176, 223)"));

    // Rows from the top, labels in column 0 (spanning two) or indented in column 1.
    struct Row {
        TreeElement element;
        const char* label;
        const char* slider;
        const char* text;
        int row, column;
    };
    const Row rows[] = {
        {UPPER_ARCH, "lbUpper", "hsUpperOpacity", "Upper Arch", 0, 0},
        {UPPER_BRACKETS, "lbUpperBrackets", "hsUpperBracketsOpacity", "Brackets", 1, 1},
        {UPPER_JIGS, "lbUpperJigs", "hsUpperJigsOpacity", "Jigs", 2, 1},
        {UPPER_DISCHARGES, "lbUpperDischarges", "hsUpperDischargesOpacity", "Unloading areas", 3, 1},
        {UPPER_LEFT_BAR, "lbUpperLeftBar", "hsUpperLeftBarOpacity", "Left bar", 4, 1},
        {UPPER_RIGHT_BAR, "lbUpperRightBar", "hsUpperRightBarOpacity", "Right bar", 5, 1},
        {LOWER_ARCH, "lbLower", "hsLowerOpacity", "Lower Arch", 6, 0},
        {LOWER_BRACKETS, "lbLowerBrackets", "hsLowerBracketsOpacity", "Brackets", 7, 1},
        {LOWER_JIGS, "lbLowerJigs", "hsLowerJigsOpacity", "Jigs", 8, 1},
        {LOWER_DISCHARGES, "lbLowerDischarges", "hsLowerDischargesOpacity", "Unloading areas", 9, 1},
        {LOWER_LEFT_BAR, "lbLowerLeftBar", "hsLowerLeftBarOpacity", "Left bar", 10, 1},
        {LOWER_RIGHT_BAR, "lbLowerRightBar", "hsLowerRightBarOpacity", "Right bar", 11, 1},
        {EXPANDER, "lbExpander", "hsExpanderOpacity", "Expander", 12, 0},
        {FRAMEWORK, "lbFrameWork", "hsFrameWorkOpacity", "FrameWork", 13, 0},
        {SUPPORTS, "lbSupports", "hsSupportsOpacity", "Supports", 14, 0},
        {TADS, "lbTADS", "hsTADS", "TADs", 15, 0},
        {FASTENERS, "lbFastener", "hsFastener", "Fasteners", 16, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        EXPECT_EQ(label(r.element)->objectName(), r.label);
        EXPECT_EQ(slider(r.element)->objectName(), r.slider);
        EXPECT_EQ(label(r.element)->text(), r.text);
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        ui->gridLayout->getItemPosition(ui->gridLayout->indexOf(label(r.element)), &row, &column, &rowSpan,
                                        &columnSpan);
        EXPECT_EQ(row, r.row);
        EXPECT_EQ(column, r.column);
        EXPECT_EQ(columnSpan, r.column == 0 ? 2 : 1);
        ui->gridLayout->getItemPosition(ui->gridLayout->indexOf(slider(r.element)), &row, &column, &rowSpan,
                                        &columnSpan);
        EXPECT_EQ(row, r.row);
        EXPECT_EQ(column, 2);
        EXPECT_EQ(slider(r.element)->orientation(), Qt::Horizontal);
        EXPECT_EQ(slider(r.element)->minimum(), 0);
        EXPECT_EQ(slider(r.element)->maximum(), 100);
        EXPECT_EQ(slider(r.element)->value(), 0);
        // The arches, expander, framework, TADs, fasteners and supports start
        // shown; no row is usable before a step sets them.
        EXPECT_EQ(rowShown(r.element), r.element <= SUPPORTS);
        EXPECT_FALSE(rowEnabled(r.element));
    }

    // The tool bar: four 32 x 32 checkable buttons, the annotations toggle checked.
    const QList<QToolButton*> buttons = {ui->tbToggleAnnotations, ui->tbEditAnnotations, ui->tbMeasures, ui->tbHelp};
    for (QToolButton* b : buttons) {
        EXPECT_TRUE(b->isCheckable());
        EXPECT_EQ(b->minimumSize(), QSize(32, 32));
        EXPECT_EQ(b->maximumSize(), QSize(32, 32));
        EXPECT_EQ(b->isChecked(), b == ui->tbToggleAnnotations);
        EXPECT_TRUE(b->text().isEmpty());
    }
    EXPECT_EQ(ui->tbToggleAnnotations->toolTip(), "Toggle annotation view");
    EXPECT_EQ(ui->tbEditAnnotations->toolTip(), "Edit annotations");
    EXPECT_EQ(ui->tbMeasures->toolTip(), "Measuring tools");
    EXPECT_FALSE(ui->tbHelp->icon().isNull());
}

TEST_F(TreePanel, ArchSliderFadesTheArchAndShowsTheTeethOnlyWhenOpaque)
{
    Object3D* upper = add("upperArch");
    Object3D* tooth = add("tooth_11");
    Object3D* lowerTooth = add("tooth_31");
    Object3D* extra = add("selection_2");
    panel->setTeethEnabled(true);
    panel->setExtendedEntites({"selection_2"}, {}, false);

    move(UPPER_ARCH, 100);
    EXPECT_TRUE(upper->isVisible());
    EXPECT_FLOAT_EQ(upper->getOpacity(), 1.0f);
    EXPECT_TRUE(tooth->isVisible());
    EXPECT_FLOAT_EQ(tooth->getOpacity(), 0.15f);
    EXPECT_FLOAT_EQ(extra->getOpacity(), 1.0f);
    EXPECT_EQ(slider(UPPER_ARCH)->toolTip(), "100");

    move(UPPER_ARCH, 99);
    EXPECT_FLOAT_EQ(upper->getOpacity(), 0.99f);
    EXPECT_FALSE(tooth->isVisible());
    EXPECT_FLOAT_EQ(tooth->getOpacity(), 0.0f);

    move(UPPER_ARCH, 0);
    EXPECT_FALSE(upper->isVisible());
    EXPECT_FLOAT_EQ(upper->getOpacity(), 0.0f);
    EXPECT_FALSE(extra->isVisible());
    // The lower teeth belong to the lower slider.
    EXPECT_TRUE(lowerTooth->isVisible());
    EXPECT_FLOAT_EQ(lowerTooth->getOpacity(), 1.0f);

    // setOpacity drives the model and its extended entities, never the teeth.
    tooth->setVisible(false);
    panel->setOpacity(UPPER_ARCH, 100, true);
    EXPECT_TRUE(upper->isVisible());
    EXPECT_TRUE(extra->isVisible());
    EXPECT_FALSE(tooth->isVisible());

    // Without the arch model the slot leaves everything, the tooltip included.
    Object3D* lowerExtra = add("selection_3");
    panel->setExtendedEntites({}, {"selection_3"}, false);
    move(LOWER_ARCH, 40);
    EXPECT_FLOAT_EQ(lowerExtra->getOpacity(), 1.0f);
    EXPECT_TRUE(slider(LOWER_ARCH)->toolTip().isEmpty());
}

TEST_F(TreePanel, OnOffModesSnapTheSliderAndTheObjects)
{
    Object3D* upper = add("upperArch");
    Object3D* framework = add("frameWork");
    Object3D* preview = add("frameWork_preview");
    struct Case {
        const char* what;
        TreeElement modeElement;  // element passed to setOpacityOnOffMode
        TreeElement moved;
        const char* preview;      // framework preview name, or null
        int value, expected;
        Object3D* object;
    };
    const Case cases[] = {
        {"upper 50", UPPER_ARCH, UPPER_ARCH, nullptr, 50, 0, upper},
        {"upper 51", UPPER_ARCH, UPPER_ARCH, nullptr, 51, 100, upper},
        {"framework 50", FRAMEWORK, FRAMEWORK, nullptr, 50, 0, framework},
        {"framework 51", FRAMEWORK, FRAMEWORK, nullptr, 51, 100, framework},
        {"preview 70", TADS, FRAMEWORK, "frameWork_preview", 70, 40, preview},
        {"preview 71", SUPPORTS, FRAMEWORK, "frameWork_preview", 71, 100, preview},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel->setOpacityOnOffMode(c.modeElement, true);
        if (c.preview)
            panel->setStructureNamePreview(c.preview);
        else
            panel->resetStructureName();
        setSliderBack(c.moved);
        move(c.moved, c.value);
        EXPECT_EQ(slider(c.moved)->value(), c.expected);
        EXPECT_FLOAT_EQ(c.object->getOpacity(), c.expected / 100.0f);
        EXPECT_EQ(c.object->isVisible(), c.expected > 0);
    }
    // Out of on/off mode the value passes unchanged.
    panel->setOpacityOnOffMode(UPPER_ARCH, false);
    move(UPPER_ARCH, 37);
    EXPECT_EQ(slider(UPPER_ARCH)->value(), 37);
    EXPECT_FLOAT_EQ(upper->getOpacity(), 0.37f);
}

TEST_F(TreePanel, FrameworkAndSupportsFollowEachOther)
{
    Object3D* plain = add("frameWork");
    Object3D* supports = add("supports");
    panel->setOpacityOnOffMode(FRAMEWORK, false);
    slider(FRAMEWORK)->setValue(100);
    slider(SUPPORTS)->setValue(100);

    // Hiding the framework hides the supports.
    move(FRAMEWORK, 0);
    EXPECT_FALSE(plain->isVisible());
    EXPECT_FALSE(supports->isVisible());
    EXPECT_FLOAT_EQ(supports->getOpacity(), 0.0f);

    // Bringing invisible supports back brings the framework back at that value.
    move(SUPPORTS, 60);
    EXPECT_TRUE(supports->isVisible());
    EXPECT_TRUE(plain->isVisible());
    EXPECT_FLOAT_EQ(plain->getOpacity(), 0.6f);

    // The refined framework stands for the plain one: the slider hides the plain
    // one; setOpacity fades the refined one and leaves the plain one alone.
    Object3D* refined = add("frameWork_refined");
    move(FRAMEWORK, 30);
    EXPECT_FALSE(plain->isVisible());
    EXPECT_FLOAT_EQ(refined->getOpacity(), 0.3f);
    EXPECT_FLOAT_EQ(plain->getOpacity(), 0.6f);
    plain->setVisible(true);
    panel->setOpacity(FRAMEWORK, 80, true);
    EXPECT_FLOAT_EQ(refined->getOpacity(), 0.8f);
    EXPECT_TRUE(plain->isVisible());
    EXPECT_FLOAT_EQ(plain->getOpacity(), 0.6f);
}

TEST_F(TreePanel, FrameStepSupportsCarryTheModelTagAndFirstLabel)
{
    add("supports");
    Object3D* tag = add("model_tag");
    Object3D* text = add("label_A");
    panel->setOpacityOnOffMode(SUPPORTS, false);
    bool frameStep = false;
    panel->setFrameStepTest([&frameStep] { return frameStep; });
    move(SUPPORTS, 0);
    EXPECT_TRUE(tag->isVisible());
    frameStep = true;
    move(SUPPORTS, 10);
    move(SUPPORTS, 0);
    EXPECT_FALSE(tag->isVisible());
    EXPECT_FALSE(text->isVisible());
    move(SUPPORTS, 20);
    EXPECT_TRUE(tag->isVisible());
    EXPECT_TRUE(text->isVisible());
}

TEST_F(TreePanel, BracketsKeepTheirVisibilityWithoutMarkerAndCollidingJigsStay)
{
    Object3D* usedBracket = add("bracket_11");
    Object3D* freeBracket = add("bracket_21");
    Object3D* lowerBracket = add("bracket_31");
    const float p[3] = {0, 0, 0};
    scene->setMarker(p, 1.0f, Qt::blue, "bracketUsed_11");
    setSliderBack(UPPER_BRACKETS);
    move(UPPER_BRACKETS, 0);
    EXPECT_FALSE(usedBracket->isVisible());
    EXPECT_TRUE(freeBracket->isVisible());
    EXPECT_FLOAT_EQ(freeBracket->getOpacity(), 0.0f);
    EXPECT_FLOAT_EQ(lowerBracket->getOpacity(), 1.0f);

    Object3D* colliding = add("jig_12");
    Object3D* fine = add("jig_13");
    scene->setMarker(p, 1.0f, Qt::blue, "bracketUsed_12");
    scene->setMarker(p, 1.0f, Qt::blue, "bracketUsed_13");
    colliding->setUniformColor(QColor(Qt::red));
    panel->setCollidingJigsAwaysVisible(true);
    move(UPPER_JIGS, 39);
    EXPECT_FLOAT_EQ(colliding->getOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(fine->getOpacity(), 0.39f);
    move(UPPER_JIGS, 0);
    EXPECT_TRUE(colliding->isVisible());
    EXPECT_FALSE(fine->isVisible());
    move(UPPER_JIGS, 40);
    EXPECT_FLOAT_EQ(colliding->getOpacity(), 0.4f);
    panel->setCollidingJigsAwaysVisible(false);
    move(UPPER_JIGS, 0);
    EXPECT_FALSE(colliding->isVisible());
}

TEST_F(TreePanel, ExpanderGroupIsTheExpanderBodiesOnly)
{
    struct Case {
        const char* name;
        bool member;
    };
    const Case cases[] = {
        {"expander_K3282_08D", true}, {"exp-a_K5537_06D", true}, {"exp-r_K5537_06D", true},
        {"expRefPts", false},         {"upper_export", false},  {"Expander", false},
    };
    std::vector<Object3D*> shells;
    for (const Case& c : cases) shells.push_back(add(c.name));

    panel->setOpacity(EXPANDER, 20, true);
    for (size_t i = 0; i < shells.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_FLOAT_EQ(shells[i]->getOpacity(), cases[i].member ? 0.2f : 1.0f);
    }
    move(EXPANDER, 0);
    for (size_t i = 0; i < shells.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(shells[i]->isVisible(), !cases[i].member);
    }
}

TEST_F(TreePanel, GroupDefinitionsAndElementAccessors)
{
    Object3D* screw = add("screw_1");
    Object3D* analog = add("analog_1");
    Object3D* upper = add("upperArch");

    // setOpacity without apply moves the slider only.
    panel->setOpacity(UPPER_ARCH, 30, false);
    EXPECT_EQ(slider(UPPER_ARCH)->value(), 30);
    EXPECT_FLOAT_EQ(upper->getOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(panel->getElementOpacity(UPPER_ARCH), 30.0f);
    EXPECT_TRUE(panel->isElementVisible(UPPER_ARCH));
    EXPECT_FALSE(panel->isElementVisible(TADS));

    // The TADs row may drive the analogs instead of the screws: it keeps its
    // name (a row does not rename itself) and says what it drives in its tip.
    panel->useAlternativeTADS("The analogs", "analog_");
    EXPECT_EQ(label(TADS)->text(), "TADs");
    EXPECT_EQ(slider(TADS)->toolTip(), "The analogs");
    move(TADS, 50);
    EXPECT_FLOAT_EQ(analog->getOpacity(), 0.5f);
    EXPECT_FLOAT_EQ(screw->getOpacity(), 1.0f);
    panel->resetTADSModels();
    EXPECT_EQ(label(TADS)->text(), "TADs");
    EXPECT_TRUE(slider(TADS)->toolTip().isEmpty());
    move(TADS, 10);
    EXPECT_FLOAT_EQ(screw->getOpacity(), 0.1f);

    // New extended entities hide the first objects of the old ones first.
    Object3D* oldUpper = add("selection_2");
    Object3D* oldLower = add("selection_3");
    Object3D* fresh = add("selection_9");
    panel->setExtendedEntites({"selection_2"}, {"selection_3"}, false);
    panel->setExtendedEntites({"selection_9"}, {}, true);
    EXPECT_FALSE(oldUpper->isVisible());
    EXPECT_FALSE(oldLower->isVisible());
    EXPECT_TRUE(fresh->isVisible());
    panel->setOpacity(UPPER_ARCH, 40, true);
    EXPECT_FLOAT_EQ(fresh->getOpacity(), 0.4f);

    // Elements outside 0..16 change nothing and answer false (opacity 1).
    const auto bad = TreeElement(17);
    panel->setOpacity(bad, 10, true);
    panel->setElementEnabled(bad, false);
    panel->setElementVisibile(TreeElement(-1), false);
    EXPECT_FALSE(panel->isElementEnabled(bad));
    EXPECT_FALSE(panel->isElementVisible(bad));
    EXPECT_FLOAT_EQ(panel->getElementOpacity(bad), 1.0f);

    panel->setElementEnabled(TADS, false);
    EXPECT_FALSE(panel->isElementEnabled(TADS));
    EXPECT_FALSE(label(TADS)->isEnabled());
    panel->setElementVisibile(FASTENERS, false);
    EXPECT_FALSE(rowShown(FASTENERS));
}

TEST_F(TreePanel, UpdateTreeEnablesTheRowsOfExistingGroups)
{
    add("upperArch");
    Object3D* plain = add("frameWork");
    add("frameWork_refined");
    add("bracket_24");
    add("screw_1");
    add("udisc");
    panel->freeze();
    EXPECT_FALSE(ui->frTools->isEnabled());
    EXPECT_FALSE(rowEnabled(UPPER_ARCH));

    panel->updateTree(false, false);
    EXPECT_TRUE(ui->frTools->isEnabled());
    struct Row {
        TreeElement element;
        bool enabled;
        int value;
    };
    const Row rows[] = {{UPPER_ARCH, true, 100},      {LOWER_ARCH, false, 0},     {UPPER_BRACKETS, true, 100},
                        {LOWER_BRACKETS, false, 0},  {UPPER_JIGS, false, 0},     {EXPANDER, false, 0},
                        {FRAMEWORK, true, 100},      {SUPPORTS, false, 0},       {TADS, true, 100},
                        {FASTENERS, false, 0},       {UPPER_DISCHARGES, true, 100}, {UPPER_LEFT_BAR, false, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.element));
        EXPECT_EQ(rowEnabled(r.element), r.enabled);
        EXPECT_EQ(slider(r.element)->value(), r.value);
    }
    // The refined model stands for the plain framework, which is hidden.
    EXPECT_FALSE(plain->isVisible());
    // Without the two flags the TADs, fasteners, discharge and bar rows are hidden.
    for (TreeElement e : {TADS, FASTENERS, UPPER_DISCHARGES, UPPER_LEFT_BAR, LOWER_RIGHT_BAR})
        EXPECT_FALSE(rowShown(e)) << int(e);

    // With previews the missing framework and supports rest at their low value.
    panel->setStructureNamePreview("frameWork_preview");
    panel->setSupportsNamePreview("supports_preview");
    panel->updateTree(true, true);
    EXPECT_FALSE(rowEnabled(FRAMEWORK));
    EXPECT_EQ(slider(FRAMEWORK)->value(), 40);
    EXPECT_EQ(slider(SUPPORTS)->value(), 40);
    for (TreeElement e : {TADS, FASTENERS, UPPER_DISCHARGES, UPPER_LEFT_BAR, LOWER_RIGHT_BAR})
        EXPECT_TRUE(rowShown(e)) << int(e);
}

TEST_F(TreePanel, EnabledElementsRunsTheSlotsInRowOrder)
{
    Object3D* upper = add("upperArch");
    Object3D* framework = add("frameWork");
    Object3D* supports = add("supports");
    add("jig_11");
    add("jig_31");
    panel->updateTree(false, false);
    upper->setOpacity(0.3f);
    slider(UPPER_JIGS)->setValue(35);
    slider(LOWER_JIGS)->setValue(45);
    slider(UPPER_ARCH)->blockSignals(true);
    slider(UPPER_ARCH)->setValue(100);
    slider(UPPER_ARCH)->blockSignals(false);

    panel->freeze();
    panel->enabledElements(true, false, false, false, false, false, true, false, true, false, false, true, false,
                           false, false, true);
    // The arch slider was already at 100: its slot did not run.
    EXPECT_FLOAT_EQ(upper->getOpacity(), 0.3f);
    // An enabled jig row keeps its position, a disabled one drops to 0.
    EXPECT_TRUE(rowEnabled(UPPER_JIGS));
    EXPECT_EQ(slider(UPPER_JIGS)->value(), 35);
    EXPECT_FALSE(rowEnabled(LOWER_JIGS));
    EXPECT_EQ(slider(LOWER_JIGS)->value(), 0);
    // The discharge-area row follows its argument alone.
    EXPECT_TRUE(rowEnabled(UPPER_DISCHARGES));
    EXPECT_EQ(slider(UPPER_DISCHARGES)->value(), 100);
    // The framework row (argument false) went to 0 first and hid the supports;
    // the supports row then came back to 100 and brought the framework back.
    EXPECT_FALSE(rowEnabled(FRAMEWORK));
    EXPECT_TRUE(rowEnabled(SUPPORTS));
    EXPECT_EQ(slider(SUPPORTS)->value(), 100);
    EXPECT_TRUE(supports->isVisible());
    EXPECT_TRUE(framework->isVisible());
    EXPECT_TRUE(ui->frTools->isEnabled());
}

TEST_F(TreePanel, AnnotationButtonsShowAndHideTheNotes)
{
    const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    Axis3D* stem = scene->setAxis(a, b, Qt::black, 1, "NoteAxis_1");
    Axis3D* other = scene->setAxis(a, b, Qt::black, 1, "refAxis");
    Label3D* note = scene->setLabel(a, QString("note"), "NoteLabel_1", Qt::black, Qt::white);
    const auto toggled = record(&TreeViewFrame::toggleAnnotation);

    ui->tbToggleAnnotations->click();  // checked -> unchecked: hide
    EXPECT_FALSE(stem->isVisible());
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(other->isVisible());
    ui->tbToggleAnnotations->click();
    EXPECT_TRUE(stem->isVisible());
    ASSERT_EQ(toggled->size(), 2u);
    EXPECT_FALSE((*toggled)[0]);
    EXPECT_TRUE((*toggled)[1]);

    // Disabled annotations: hidden, the toggle back to checked and disabled.
    ui->tbToggleAnnotations->setChecked(false);
    ui->tbToggleAnnotations->setChecked(true);
    toggled->clear();
    panel->setAnnotationsEnabled(false);
    EXPECT_FALSE(stem->isVisible());
    EXPECT_FALSE(note->isVisible());
    ASSERT_EQ(toggled->size(), 1u);
    EXPECT_FALSE((*toggled)[0]);
    EXPECT_TRUE(ui->tbToggleAnnotations->isChecked());
    EXPECT_FALSE(ui->tbToggleAnnotations->isEnabled());
    EXPECT_FALSE(ui->tbEditAnnotations->isEnabled());
}

TEST_F(TreePanel, MeasuringAndAnnotationModesExcludeEachOtherAndWaitForAnIdleScene)
{
    const auto measures = record(&TreeViewFrame::measuresPageToggled);
    const auto annotations = record(&TreeViewFrame::annotationsPageToggled);
    const QString busyMeasures = "Finish the current operation before starting Measures";
    const QString busyAnnotations = "Finish the current operation before starting Annotations";

    // An empty scene counts as busy: both mode buttons are off.
    panel->onSceneInteractionModeChanged();
    EXPECT_FALSE(ui->tbMeasures->isEnabled());
    EXPECT_FALSE(ui->tbEditAnnotations->isEnabled());
    ui->tbMeasures->setChecked(true);
    panel->onMeasures(true);
    EXPECT_FALSE(ui->tbMeasures->isChecked());
    EXPECT_EQ(scene->getMessageItem()->getMessage(), busyMeasures);
    EXPECT_EQ(measures->size(), 0u);

    add("upperArch");
    scene->setPickMode(true);  // a step waits for a pick
    ui->tbEditAnnotations->setChecked(true);
    panel->onEditAnnotations(true);
    EXPECT_FALSE(ui->tbEditAnnotations->isChecked());
    EXPECT_EQ(scene->getMessageItem()->getMessage(), busyAnnotations);
    EXPECT_FALSE(panel->isEditingAnnotations());
    scene->setPickMode(false);  // interactionModeChanged refreshes the buttons
    EXPECT_TRUE(ui->tbMeasures->isEnabled());
    EXPECT_TRUE(ui->tbEditAnnotations->isEnabled());

    // Measuring: the page opens, the annotations are shown and cannot be hidden.
    ui->tbToggleAnnotations->setChecked(false);
    ui->tbMeasures->click();
    EXPECT_TRUE(panel->isMeasuring());
    ASSERT_EQ(measures->size(), 1u);
    EXPECT_TRUE((*measures)[0]);
    EXPECT_TRUE(ui->tbToggleAnnotations->isChecked());
    EXPECT_FALSE(ui->tbToggleAnnotations->isEnabled());
    EXPECT_FALSE(ui->tbEditAnnotations->isEnabled());
    // A pick mode set by the measuring page leaves its button usable.
    scene->setPickMode(true);
    EXPECT_TRUE(ui->tbMeasures->isEnabled());
    scene->setPickMode(false);

    // Annotations are refused while measuring.
    panel->onEditAnnotations(true);
    EXPECT_FALSE(panel->isEditingAnnotations());
    EXPECT_EQ(annotations->size(), 0u);

    ui->tbMeasures->click();  // unchecks: leave
    EXPECT_FALSE(panel->isMeasuring());
    ASSERT_EQ(measures->size(), 2u);
    EXPECT_FALSE((*measures)[1]);
    EXPECT_TRUE(ui->tbToggleAnnotations->isEnabled());

    // Editing annotations, then measures refused, then leaving while idle again.
    ui->tbEditAnnotations->click();
    EXPECT_TRUE(panel->isEditingAnnotations());
    ASSERT_EQ(annotations->size(), 1u);
    EXPECT_FALSE(ui->tbMeasures->isEnabled());
    panel->onMeasures(true);
    EXPECT_FALSE(panel->isMeasuring());
    panel->onEditAnnotations(false);
    EXPECT_FALSE(ui->tbEditAnnotations->isChecked());
    ASSERT_EQ(annotations->size(), 2u);
    EXPECT_FALSE((*annotations)[1]);

    // Leaving a mode that is not on still switches the page off.
    panel->onMeasures(false);
    ASSERT_EQ(measures->size(), 3u);
    EXPECT_FALSE((*measures)[2]);
    EXPECT_TRUE(ui->tbToggleAnnotations->isEnabled());
}

TEST_F(TreePanel, ToolBarButtonsShownAndHidden)
{
    panel->enabledHelp(false, QString());
    EXPECT_TRUE(ui->tbHelp->isHidden());
    EXPECT_FALSE(ui->tbHelp->isEnabled());
    panel->onHelp();  // no address: nothing happens
    panel->enabledMeasures(false);
    EXPECT_TRUE(ui->tbMeasures->isHidden());
    panel->setEditAnnotationVisibile(false);
    EXPECT_TRUE(ui->tbEditAnnotations->isHidden());
    panel->enableToggleAnnotation(false, true);
    EXPECT_TRUE(ui->tbToggleAnnotations->isHidden());
    EXPECT_TRUE(ui->tbToggleAnnotations->isChecked());
    panel->setAnnotationsVisible(false);
    EXPECT_TRUE(ui->frTools->isHidden());
    panel->resetVisibility();
    for (TreeElement e : {UPPER_ARCH, LOWER_ARCH, EXPANDER, FRAMEWORK, SUPPORTS, TADS, FASTENERS})
        EXPECT_TRUE(rowShown(e)) << int(e);
}
