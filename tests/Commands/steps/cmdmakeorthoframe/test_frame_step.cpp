// The framework step in a real main window: the project overview, the
// hand-over of the removable appliance, the build record and its builder, the
// build itself (refused without the model it cuts with, said when it gives no
// framework), the tool tabs, retentions, the model tag, the frame label and the
// model label.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

#include "Axis3D.h"
#include "Curve3D.h"
#include "DesignSceneKit.h"
#include "Lettering.h"
#include "Marker3D.h"
#include "HandleSceneTest.h"
#include "MainWindowTestKit.h"
#include "MessageOnScene.h"
#include "steps/cmdmakeorthoframe/cmdmakeorthoframe.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "workerrecords.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

class FrameStep : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure()) return;
        savedTessellation = prefs->getTessellation();
        prefs->setTessellation(0.35f);
        wizard = window->getWizard();
        ui = window->getUI();
        useScheme(0);
        step = qobject_cast<CmdMakeOrthoFrame*>(wizard->getCommand(4));
        ASSERT_NE(step, nullptr);
    }
    void TearDown() override
    {
        prefs->setTessellation(savedTessellation);
        MainWindowTest::TearDown();
    }
    void useScheme(int scheme, bool undercutsOff = true)
    {
        wizard->setWizardSchemeSilently(scheme);
        wizard->processPrefs().DisabledUndercuts = undercutsOff;
        // The frame step is the current one, as when the user enters it: the
        // wizard drops the results of the steps after the current one only.
        const int index = int(wizard->getSteps().indexOf(4));
        if (index >= 0) wizard->setCurrentStep(index);
    }
    // Starts the step and waits for a build it started.
    void start()
    {
        step->initialize();
        ASSERT_TRUE(scenetest::waitFor([this] { return !step->isBuilding(); }, 120000));
    }
    // A framework placeholder, so that entering the step builds nothing.
    void addBuiltFramework() { addShell(QStringLiteral("frameWork")); }
    QString sceneMessage() const { return scene->getMessageItem()->getMessage(); }

    Wizard* wizard = nullptr;
    Ui_MainWindow* ui = nullptr;
    CmdMakeOrthoFrame* step = nullptr;
    float savedTessellation = 0.2f;
};

}  // namespace

TEST_F(FrameStep, OverviewTextsByScheme)
{
    struct Case {
        int scheme;
        const char* expander;  // scene name, or null
        int ringType;
        float ringRadius;
        const char* model;
        const char* type;
        const char* preactivation;
        const char* rings;
    };
    const Case cases[] = {
        {23, nullptr, 1, 2.15f, "Melvo", "FrameWork", "None", "4.30mm"},
        {0, "expander_K3282_08p", 0, 2.15f, "K3282-08 (p)", "Expander", "5 activations = 1mm", "4.00mm"},
        {10, nullptr, 1, 2.5f, "Tolvane", "FrameWork", "None", "5.00mm"},
        {21, nullptr, 2, 2.15f, "Loomset", "FrameWork", "None", "4.30mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        scene->deleteAll();
        useScheme(c.scheme);
        wizard->processPrefs().TRingType = c.ringType;
        wizard->processPrefs().TRingExternalRadius = c.ringRadius;
        addBuiltFramework();
        if (c.expander) addShell(QLatin1String(c.expander));
        step->initialize();
        EXPECT_FALSE(step->isBuilding());
        EXPECT_EQ(ui->lbModel->text(), QLatin1String(c.model));
        EXPECT_EQ(ui->lbProjectType->text(), QLatin1String(c.type));
        EXPECT_EQ(ui->lbPreactivation->text(), QLatin1String(c.preactivation));
        EXPECT_EQ(ui->lbRingsDiameter->text(), QLatin1String(c.rings));
        EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 9);
        step->leave();
    }
}

TEST_F(FrameStep, RemovableApplianceIsTakenOverWithoutABuild)
{
    useScheme(10);
    addShell(QStringLiteral("upperArch"));
    addShell(QStringLiteral("tolvane"));
    addShell(QStringLiteral("tolvane_support"));
    addShell(QStringLiteral("tolvane_refined"));
    QSignalSpy changed(step, &Command::definitionChanged);
    step->initialize();
    EXPECT_FALSE(step->isBuilding());
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("tolvane")), nullptr);
    Object3D* frame = scene->getObjectByName(QStringLiteral("frameWork"));
    Object3D* refined = scene->getObjectByName(QStringLiteral("frameWork_refined"));
    Object3D* supports = scene->getObjectByName(QStringLiteral("supports"));
    ASSERT_TRUE(frame && refined && supports);
    EXPECT_EQ(frame->getUniformColor(), QColor(202, 53, 83));
    EXPECT_EQ(supports->getUniformColor(), QColor(100, 100, 100));
    EXPECT_FALSE(frame->isVisible()) << "the sculptured framework is the one shown";
    EXPECT_TRUE(refined->isVisible());
    EXPECT_GE(changed.count(), 1);
    EXPECT_TRUE(step->isCompleted());
    step->leave();

    // Only "tolvane": nothing is renamed and a build starts.
    scene->deleteAll();
    designscene::addDesign(scene);
    addShell(QStringLiteral("tolvane"));
    step->initialize();
    EXPECT_TRUE(step->isBuilding());
    EXPECT_NE(scene->getObjectByName(QStringLiteral("tolvane")), nullptr);
    ASSERT_TRUE(scenetest::waitFor([this] { return !step->isBuilding(); }, 120000));
    step->leave();
}

TEST_F(FrameStep, BuilderOfEachScheme)
{
    // 0 full, 1 bands and additional arms, 2 with TADs, 3 retainer.
    const std::pair<int, int> cases[] = {{14, 3}, {10, 3}, {22, 1}, {21, 1}, {30, 2}, {29, 2},
                                         {0, 0},  {23, 0}, {45, 0}, {31, 2}, {32, 0}};
    for (const auto& [scheme, builder] : cases) EXPECT_EQ(CmdMakeOrthoFrame::builderForScheme(scheme), builder) << scheme;
}

TEST_F(FrameStep, RecordGathersTheDesignByName)
{
    useScheme(22);  // a framework scheme on the lower arch
    ASSERT_FALSE(wizard->isUpperWorkingArch());
    addBuiltFramework();
    addShell(QStringLiteral("lowerArch"));
    addShell(QStringLiteral("band_0"));
    // A right tube slot with a turned frame: it runs along its frame's Y on
    // the lower arch.
    Mesh* slot = testmesh::cube();
    slot->setXref(point(5, 1, 2), point(5, 1, 2), point(0, 0, 1), point(1, 0, 0), point(0, 1, 0));
    scene->setObject(slot, QStringLiteral("tubeg_right"));
    addShell(QStringLiteral("armAdd_def_3_0.4_1.0"));
    addShell(QStringLiteral("armAdd_def_3"));
    addShell(QStringLiteral("armAdd_def_7_0.6"));
    scene->setCurve({point(0, 0, 0), point(1, 0, 0)}, QColor(Qt::gray), QStringLiteral("armAdd_3"), false);
    scene->setCurve({point(0, 0, 0), point(1, 1, 0)}, QColor(Qt::gray), QStringLiteral("hook_left"), false);
    step->initialize();
    ASSERT_NE(step->retentionsBox(), nullptr);
    step->retentionsBox()->setChecked(true);
    step->retentionDiameterBox()->setValue(0.8);
    step->retentionDepthBox()->setValue(0.2);

    std::unique_ptr<WorkerMakeFramework> r(step->makeFrameworkRecord());
    ASSERT_TRUE(r);
    EXPECT_FLOAT_EQ(r->retentionRadius, 0.4f);
    EXPECT_FLOAT_EQ(r->retentionDepth, 0.2f);
    EXPECT_DOUBLE_EQ(r->cellSize, 0.149);
    EXPECT_EQ(r->scheme, 22);
    EXPECT_FALSE(r->upperWorkingArch);
    // One additional arm from the five-part name; the hook after it.
    ASSERT_EQ(r->addArmCurves.size(), 2u);
    EXPECT_EQ(r->addArmCurves[0]->getName(), "armAdd_3");
    EXPECT_FLOAT_EQ(r->addArmRadii[0], 0.4f);
    EXPECT_EQ(r->addArmCurves[1]->getName(), "hook_left");
    EXPECT_FLOAT_EQ(r->addArmRadii[1], 0.65f);
    // The slot: the frame (origin 0, x, z) onto (O, Y, Z); a right tube is +1
    // (the builders take -1 for a left tube).
    ASSERT_EQ(r->tubeFrames.size(), 1u);
    EXPECT_TRUE(scenetest::near3(r->tubeFrames[0] * point(0, 0, 0), point(5, 1, 2)));
    EXPECT_TRUE(scenetest::near3(r->tubeFrames[0] * point(1, 0, 0), point(5, 1, 2) + point(1, 0, 0)));
    ASSERT_EQ(r->tubeSides.size(), 1u);
    EXPECT_FLOAT_EQ(r->tubeSides[0], 1.0f);
    EXPECT_EQ(r->workingArch, scene->getObjectByName(QStringLiteral("lowerArch"))->getMesh());

    // Retentions off: the record's defaults and the preferences' cell size.
    step->retentionsBox()->setChecked(false);
    r.reset(step->makeFrameworkRecord());
    EXPECT_FALSE(r->retentions);
    EXPECT_FLOAT_EQ(r->retentionRadius, 0.5f);
    EXPECT_DOUBLE_EQ(r->cellSize, double(0.35f));
    step->leave();
}

TEST_F(FrameStep, BuildWithoutTheUndercutFreeModelIsRefusedAndSaid)
{
    useScheme(0, false);  // undercut correction on: the builders cut "upper_undercut"
    designscene::addDesign(scene);
    const int page = ui->stackedWidgetCommandUI->currentIndex();
    step->initialize();
    EXPECT_FALSE(step->isBuilding());
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes.back().informative.contains("upper_undercut")) << boxes.back().informative.toStdString();
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 9) << "no busy page left behind";
    EXPECT_NE(page, -1);
    EXPECT_TRUE(ui->wizardframe->isEnabled());
    EXPECT_FALSE(step->isCompleted());
    step->leave();
}

TEST_F(FrameStep, BuildWithoutAFrameworkIsSaid)
{
    // Nothing to build from: no band, no bar.
    designscene::addDesign(scene, {false, false});
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_FALSE(step->isCompleted());
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes.back().informative.contains("The builder made no framework."));
    EXPECT_FALSE(ui->pbExportFrameWork->isEnabled());
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 9);
    EXPECT_TRUE(ui->OGLWidget->isEnabled());
    step->leave();
}

TEST_F(FrameStep, BuildShowsFrameworkAndSupportsThenRebuildAsks)
{
    designscene::addDesign(scene);
    QSignalSpy changed(step, &Command::definitionChanged);
    step->initialize();
    ASSERT_TRUE(step->isBuilding());
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), Ui_MainFrame::PageWaiterIndex);
    EXPECT_FALSE(ui->OGLWidget->isEnabled()) << "the scene is read by the builder";
    ASSERT_TRUE(scenetest::waitFor([this] { return !step->isBuilding(); }, 120000));
    Object3D* frame = scene->getObjectByName(QStringLiteral("frameWork"));
    ASSERT_NE(frame, nullptr) << step->lastProblems().join('\n').toStdString();
    EXPECT_EQ(frame->getUniformColor(), QColor(202, 53, 83));
    ASSERT_NE(scene->getObjectByName(QStringLiteral("supports")), nullptr);
    EXPECT_TRUE(ui->pbExportFrameWork->isEnabled());
    EXPECT_TRUE(step->addSculptureButton()->isEnabled());
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 9);
    EXPECT_TRUE(ui->OGLWidget->isEnabled());
    // The definitions hide behind the framework.
    EXPECT_FALSE(scene->getCurveByName(QStringLiteral("bar_1"))->isVisible());
    EXPECT_FALSE(scene->getObjectByName(QStringLiteral("band_0"))->isVisible());

    // A sculptured framework: the rebuild asks with that warning; Cancel keeps it.
    addShell(QStringLiteral("frameWork_refined"));
    answer = QMessageBox::Cancel;
    step->onPreview();
    EXPECT_TRUE(boxes.back().informative.startsWith("The framework has been sculptured!"));
    EXPECT_NE(scene->getObjectByName(QStringLiteral("frameWork_refined")), nullptr);
    EXPECT_FALSE(step->isBuilding());
    step->leave();
}

TEST_F(FrameStep, ToolTabsFollowSchemeAndScene)
{
    int fourTads = -1;
    for (int s = 0; s <= 64 && fourTads < 0; ++s) {
        useScheme(s);
        if (wizard->schemeHaveFourTADS() && !wizard->haveManualTADS() && !wizard->isRetainer()) fourTads = s;
    }
    ASSERT_GE(fourTads, 0);
    struct Case {
        int scheme;
        bool barAndBands;
        int sculpture, label, modelLabel, tubes, analogs, retentions;
    };
    for (const Case& c : {Case{0, false, 0, -1, 2, 1, -1, -1}, Case{fourTads, true, 0, 1, 2, -1, 3, 4}}) {
        SCOPED_TRACE(c.scheme);
        scene->deleteAll();
        useScheme(c.scheme);
        addBuiltFramework();
        if (c.barAndBands) {
            addShell(QStringLiteral("band_0"));
            scene->setCurve({point(0, 0, 0), point(1, 0, 0)}, QColor(Qt::gray), QStringLiteral("bar_1"), false);
        }
        step->initialize();
        EXPECT_EQ(step->tabIndex("Sculpture"), c.sculpture);
        EXPECT_EQ(step->tabIndex("Label"), c.label);
        EXPECT_EQ(step->tabIndex("ModelLabel"), c.modelLabel);
        EXPECT_EQ(step->tabIndex("Quarnel tubes"), c.tubes);
        EXPECT_EQ(step->tabIndex("Analogs"), c.analogs);
        EXPECT_EQ(step->tabIndex("Retentions"), c.retentions);
        EXPECT_EQ(step->tabWidget()->count(), 1 + (c.label >= 0) + 1 + (c.tubes >= 0) + (c.analogs >= 0) +
                                                  (c.retentions >= 0));
        // While one tab is the only one, the others cannot be chosen.
        step->enableOnlyThisTab(QStringLiteral("ModelLabel"), true);
        EXPECT_FALSE(step->tabWidget()->isTabEnabled(0));
        EXPECT_TRUE(step->tabWidget()->isTabEnabled(c.modelLabel));
        step->enableOnlyThisTab(QStringLiteral("ModelLabel"), false);
        EXPECT_TRUE(step->tabWidget()->isTabEnabled(0));
        step->leave();
        EXPECT_EQ(step->tabWidget(), nullptr);
        EXPECT_EQ(ui->frame3VL->count(), 0);
    }
}

TEST_F(FrameStep, RetentionValuesDropTheFrameworkAfterAsking)
{
    designscene::addDesign(scene);
    addBuiltFramework();
    addShell(QStringLiteral("frameWork_refined"));
    step->initialize();
    QDoubleSpinBox* diameter = step->retentionDiameterBox();
    ASSERT_NE(diameter, nullptr);
    EXPECT_FALSE(step->retentionsBox()->isChecked());
    EXPECT_DOUBLE_EQ(diameter->value(), 0.8);

    // Retentions off: a value change makes no marker, and still drops the
    // framework and its sculpture once the user agrees; declined, it keeps them.
    answer = QMessageBox::Cancel;
    diameter->setValue(0.9);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back().text, "Internal retentions");
    EXPECT_NE(scene->getObjectByName(QStringLiteral("frameWork_refined")), nullptr);
    answer = QMessageBox::Ok;
    diameter->setValue(1.0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("frameWork")), nullptr);
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("frameWork_refined")), nullptr);
    EXPECT_EQ(scene->getMarkerByName(QStringLiteral("use_retention")), nullptr);
    EXPECT_FALSE(step->isBuilding());

    // Switched on (asked, since a framework exists): the marker carries the values.
    addBuiltFramework();
    boxes.clear();
    step->retentionsBox()->click();
    ASSERT_EQ(boxes.size(), 1u);
    Marker3D* marker = scene->getMarkerByName(QStringLiteral("use_retention"));
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->isRefPoint());
    EXPECT_TRUE(scenetest::near3(marker->getMarkerPoint(), point(1.0f, 0.2f, 0)));
    EXPECT_FALSE(step->isBuilding()) << "turning them on does not rebuild";

    // A value change with a framework asks; Cancel keeps the framework and the value.
    addBuiltFramework();
    answer = QMessageBox::Cancel;
    diameter->setValue(1.1);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_NE(scene->getObjectByName(QStringLiteral("frameWork")), nullptr);
    EXPECT_DOUBLE_EQ(diameter->value(), 1.0);
    EXPECT_TRUE(scenetest::near3(marker->getMarkerPoint(), point(1.0f, 0.2f, 0)));
    answer = QMessageBox::Ok;
    step->retentionDepthBox()->setValue(0.3);
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("frameWork")), nullptr);
    EXPECT_TRUE(scenetest::near3(marker->getMarkerPoint(), point(1.0f, 0.3f, 0)));

    // Switched off: the marker goes and the framework is built at once.
    step->retentionsBox()->click();
    EXPECT_EQ(scene->getMarkerByName(QStringLiteral("use_retention")), nullptr);
    EXPECT_TRUE(step->isBuilding());
    ASSERT_TRUE(scenetest::waitFor([this] { return !step->isBuilding(); }, 120000));
    step->leave();
}

// The ring type and the common TAD direction each drop the framework with its
// sculpture and build it again, after asking; declined, the scene, the boxes,
// the stored type and the axes stay as they were.
TEST_F(FrameStep, RingTypeAndCommonTadDirectionAskBeforeTheyRebuild)
{
    const struct {
        const char* what;
        bool ring;  // the ring box clicked, else the common direction
        QMessageBox::StandardButton answer;
    } cases[] = {
        {"ring type, declined", true, QMessageBox::Cancel},
        {"ring type, agreed", true, QMessageBox::Ok},
        {"common direction, declined", false, QMessageBox::Cancel},
        {"common direction, agreed", false, QMessageBox::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene->deleteAll();
        useScheme(2);
        wizard->processPrefs().TRingType = 0;
        designscene::addDesign(scene, {true, false, false, 60, 10});
        addBuiltFramework();
        addShell(QStringLiteral("frameWork_refined"));
        addShell(QStringLiteral("supports"));
        const float o[3] = {5, 0, 10}, up[3] = {0, 1, 0};
        for (const char* axis : {"tad_axis_0", "tads_axis"})
            scene->setAxis(o, up, 8.0f, QColor(Qt::red), 2, QLatin1String(axis))->setVisible(false);
        step->initialize();
        ASSERT_FALSE(step->isBuilding());
        QCheckBox* rings[3] = {ui->cbRingStandard_FrameWorks, ui->cbRingTolerant_FrameWorks,
                               ui->cbRingOvalized_FrameWorks};
        QCheckBox* common = ui->cbUseSingleTadsDirection;
        ASSERT_TRUE(common->isEnabled());
        QStringList before;
        for (Object3D* obj : scene->getAllObject()) before << obj->getName();
        Object3D* frame = scene->getObjectByName(QStringLiteral("frameWork"));
        ASSERT_NE(frame, nullptr);

        boxes.clear();
        answer = c.answer;
        (c.ring ? rings[1] : common)->click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.ring ? "Ring type change" : "Common TADs axis direction change");
        const bool agreed = c.answer == QMessageBox::Ok;
        QStringList after;
        for (Object3D* obj : scene->getAllObject()) after << obj->getName();
        if (!agreed) {
            EXPECT_EQ(after, before);
            EXPECT_EQ(scene->getObjectByName(QStringLiteral("frameWork")), frame);
            EXPECT_FALSE(step->isBuilding());
        } else {
            EXPECT_EQ(scene->getObjectByName(QStringLiteral("frameWork_refined")), nullptr) << "the sculpture goes";
            EXPECT_NE(scene->getObjectByName(QStringLiteral("frameWork")), frame);
            EXPECT_TRUE(step->isBuilding());
        }
        EXPECT_EQ(wizard->processPrefs().TRingType, c.ring && agreed ? 1 : 0);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(rings[i]->isChecked(), i == (c.ring && agreed ? 1 : 0)) << i;
        EXPECT_EQ(common->isChecked(), !c.ring && agreed);
        for (const char* axis : {"tad_axis_0", "tads_axis"})
            EXPECT_EQ(scene->getAxisByName(QLatin1String(axis))->isVisible(), !c.ring && agreed) << axis;
        ASSERT_TRUE(scenetest::waitFor([this] { return !step->isBuilding(); }, 120000));
        step->leave();
    }
}

TEST_F(FrameStep, ModelTagTextsAndPlacement)
{
    designscene::addDesign(scene);
    addBuiltFramework();
    step->initialize();
    auto tagLike = [](const QString& text) {
        meshkernel::box b;
        std::unique_ptr<Mesh> m(labelMesh(text, b, 0.6f, true, false));
        return m ? m->vertices.size() : size_t(0);
    };
    struct Case {
        const char* text;
        const char* tag;
    };
    for (const Case c : {Case{"expander_K3158_08D", "K3158-08D"},
                         Case{"exp-a_K5541_10p exp-l_K5548_10p", "K5541-10 (p)\rK5548-10 (p)"}}) {
        step->buildModelTag(QLatin1String(c.text));
        Object3D* tag = scene->getObjectByName(QStringLiteral("model_tag"));
        ASSERT_NE(tag, nullptr) << c.text;
        EXPECT_EQ(tag->getMesh()->vertices.size(), tagLike(QLatin1String(c.tag))) << c.text;
        EXPECT_EQ(tag->getUniformColor(), QColor(100, 100, 100));
        EXPECT_FLOAT_EQ(tag->getOpacity(), 0.5f);
    }
    // 2 mm off the middle of the bar's definition.
    const auto& def = scene->getObjectByName(QStringLiteral("bar_def_1"))->getMesh()->vertices;
    const point middle = 0.5f * (def[def.size() / 2 - 1] + def[def.size() / 2]);
    scene->getObjectByName(QStringLiteral("model_tag"))->getMesh()->need_bbox(true);
    step->buildModelTag(QStringLiteral("expander_K3158_08D"));
    const Mesh* tag = scene->getObjectByName(QStringLiteral("model_tag"))->getMesh();
    point centre(0, 0, 0);
    for (const point& v : tag->vertices) centre += v;
    centre /= float(tag->vertices.size());
    EXPECT_LT(meshkernel::dist(centre, middle), 3.5f);

    // The same bar reversed gives the same placement.
    const std::vector<point> before = tag->vertices;
    Mesh* reversed = scene->getObjectByName(QStringLiteral("bar_def_1"))->getMesh();
    std::reverse(reversed->vertices.begin(), reversed->vertices.end());
    step->buildModelTag(QStringLiteral("expander_K3158_08D"));
    const std::vector<point>& after = scene->getObjectByName(QStringLiteral("model_tag"))->getMesh()->vertices;
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); i += 97) EXPECT_TRUE(scenetest::near3(after[i], before[i], 1e-3f)) << i;

    // An empty text removes the tag.
    step->buildModelTag(QString());
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("model_tag")), nullptr);
    step->leave();
}

TEST_F(FrameStep, FrameLabelFollowsTheTextOnTheBar)
{
    designscene::addDesign(scene);
    addBuiltFramework();
    step->initialize();
    QLineEdit* edit = step->labelEdit();
    ASSERT_NE(edit, nullptr);
    for (const char* text : {"A", "AB", "ABC"}) {
        edit->setText(QLatin1String(text));
        const QList<Object3D*> labels = scene->getAllObjectStartingWithName(QStringLiteral("label_"));
        ASSERT_EQ(labels.size(), 1) << text;
        EXPECT_EQ(labels.first()->getName(), QStringLiteral("label_") + text);
        EXPECT_EQ(labels.first()->getUniformColor(), QColor(100, 100, 100));
    }
    EXPECT_TRUE(step->removeLabelButton()->isEnabled());
    // Longer than the bar allows: placed all the same, red, and said.
    edit->setText(QString(40, QLatin1Char('W')));
    Object3D* label = scene->getFirstObjectStartingWithName(QStringLiteral("label_"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getUniformColor(), QColor(202, 53, 83));
    EXPECT_EQ(sceneMessage(), "Label too long!\nPlease reduce the number of characters");
    // Removal asks; the label goes.
    step->removeLabelButton()->click();
    EXPECT_EQ(boxes.back().text, "Remove the label");
    EXPECT_TRUE(scene->getAllObjectStartingWithName(QStringLiteral("label")).isEmpty());
    EXPECT_TRUE(edit->text().isEmpty());
    step->leave();
}

// The model tag and the frame label on bar 1, by working arch and scheme: the
// letters run along the bar (its direction turned towards +x) on a lower arch
// and against it on an upper one; the tag stands 2 mm to the side of world z
// from the bar's middle, the label 2 mm to the other side; a four-TAD scheme
// places them on the curve "bar_1" even where the bar's definition lies
// elsewhere.
TEST_F(FrameStep, LetteringRunsAlongTheBarOnItsOwnSide)
{
    const struct {
        const char* what;
        int scheme;
        bool upper, onCurve;
    } schemes[] = {
        {"upper arch", 0, true, false},
        {"lower arch", 14, false, false},
        {"four TADs", 29, true, true},
    };
    for (const auto& sc : schemes)
        for (const bool tag : {true, false}) {
            SCOPED_TRACE(std::string(sc.what) + (tag ? ", model tag" : ", frame label"));
            scene->deleteAll();
            useScheme(sc.scheme);
            designscene::addDesign(scene);
            ASSERT_EQ(wizard->isUpperWorkingArch(), sc.upper);
            // The definition moved off the curve, so that the anchor shows.
            std::vector<point>& def = scene->getObjectByName(QStringLiteral("bar_def_1"))->getMesh()->vertices;
            for (point& v : def) v += point(0, -3, 0);
            point d, c;
            if (sc.onCurve) {
                Curve3D* bar = scene->getCurveByName(QStringLiteral("bar_1"));
                const int m = bar->getPointsCount() / 2;
                d = bar->getPointById(m - 1) - bar->getPointById(m + 1);
                c = bar->getPointById(m);
            } else {
                const point a = def[def.size() / 2 - 1], b = def[def.size() / 2];
                d = a - b;
                c = 0.5f * (a + b);
            }
            d = meshkernel::normalized(d);
            if (d[0] < 0) d = -d;
            const point z(0, 0, 1);
            const point side = meshkernel::normalized(z - meshkernel::dot(d, z) * d);

            const QString text = tag ? QStringLiteral("K3158-08D") : QStringLiteral("AB7");
            meshkernel::box box;
            std::unique_ptr<Mesh> flat(labelMesh(text, box, tag ? 0.6f : 1.0f, tag, wizard->schemeHaveFourTADS()));
            ASSERT_NE(flat, nullptr);
            if (tag)
                step->buildModelTag(QStringLiteral("expander_K3158_08D"));
            else
                step->buildLabel(text);
            Object3D* placed =
                scene->getObjectByName(tag ? QStringLiteral("model_tag") : QStringLiteral("label_") + text);
            ASSERT_NE(placed, nullptr);
            const std::vector<point>& P = placed->getMesh()->vertices;
            ASSERT_EQ(P.size(), flat->vertices.size());

            // The first and the last letter, in the lettering's own x.
            size_t first = 0, last = 0;
            for (size_t i = 0; i < P.size(); ++i) {
                if (flat->vertices[i][0] < flat->vertices[first][0]) first = i;
                if (flat->vertices[i][0] > flat->vertices[last][0]) last = i;
            }
            const float along = meshkernel::dot(P[last] - P[first], d);
            EXPECT_GT(sc.upper ? -along : along, 0.9f * (flat->vertices[last][0] - flat->vertices[first][0]));
            point centre(0, 0, 0);
            for (const point& v : P) centre += v;
            centre /= float(P.size());
            EXPECT_NEAR(meshkernel::dot(centre - c, side), tag ? 2.0f : -2.0f, 0.75f);
            // On the bar's middle across it as well (the anchor moved 3 mm off).
            EXPECT_LT(std::abs(meshkernel::dot(centre - c, meshkernel::cross(d, side))), 1.0f);
        }
}

TEST_F(FrameStep, ShortBarDefinitionFallsBackToTheCurveOrGivesNoLettering)
{
    designscene::addDesign(scene);
    addBuiltFramework();
    // A definition of one point has no middle pair.
    scene->getObjectByName(QStringLiteral("bar_def_1"))->getMesh()->vertices.resize(1);
    step->initialize();
    step->labelEdit()->setText(QStringLiteral("AB"));
    Object3D* label = scene->getObjectByName(QStringLiteral("label_AB"));
    ASSERT_NE(label, nullptr);
    const BarAnchor onCurve = step->barAnchor(1);
    Curve3D* bar = scene->getCurveByName(QStringLiteral("bar_1"));
    EXPECT_TRUE(scenetest::near3(onCurve.centre, bar->getPointById(bar->getPointsCount() / 2)));
    step->buildModelTag(QStringLiteral("expander_K3158_08D"));
    EXPECT_NE(scene->getObjectByName(QStringLiteral("model_tag")), nullptr);

    // Without the curve either: no label, no tag, nothing read out of range.
    scene->removeCurve(bar);
    step->labelEdit()->setText(QStringLiteral("ABC"));
    EXPECT_TRUE(scene->getAllObjectStartingWithName(QStringLiteral("label_")).isEmpty());
    step->buildModelTag(QStringLiteral("expander_K3158_08D"));
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("model_tag")), nullptr);
    EXPECT_FALSE(step->barAnchor(1).found);
    step->leave();
}

TEST_F(FrameStep, ForcedLabelAndModelLabel)
{
    designscene::addDesign(scene);
    addBuiltFramework();
    wizard->processPrefs().DisabledSecurityChecks = true;
    step->initialize();
    // Safety checks off: the warning sign alone is a label.
    EXPECT_NE(scene->getObjectByName(QStringLiteral("label_")), nullptr);
    EXPECT_TRUE(step->removeLabelButton()->isEnabled());
    const size_t asked = boxes.size();
    step->removeLabelButton()->click();
    EXPECT_EQ(boxes.size(), asked) << "nothing to remove while the text is empty";

    step->modelLabelEdit()->setText(QStringLiteral("Case 12"));
    Marker3D* marker = scene->getFirstMarkerStartingWithName(QStringLiteral("name_"));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->getName(), "name_Case 12");
    EXPECT_TRUE(marker->isRefPoint());
    EXPECT_FALSE(marker->isVisible());
    step->modelLabelEdit()->setText(QString());
    EXPECT_EQ(scene->getFirstMarkerStartingWithName(QStringLiteral("name_")), nullptr);
    step->modelLabelEdit()->setText(QStringLiteral("X"));
    EXPECT_NE(scene->getMarkerByName(QStringLiteral("name_X")), nullptr);
    step->leave();

    // The page reads both back from the scene.
    step->initialize();
    EXPECT_EQ(step->modelLabelEdit()->text(), "X");
    EXPECT_TRUE(step->removeModelLabelButton()->isEnabled());
    step->leave();
    wizard->processPrefs().DisabledSecurityChecks = false;
}
