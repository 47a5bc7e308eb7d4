// The bracket, transfer-bite and face-mask steps on a real main window, over box
// teeth with box bracket templates: the bracket page and its lists, the height
// analysis and the table tabs, the bracket use, the editor and its height
// report, the tray export of the bracket-tray scheme; the transfer-bite
// cutters, the build on the pool and its export; the face mask built from the
// tool's parts and exported as three files.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <memory>

#include <gtest/gtest.h>

#include "AppMeshFiles.h"
#include "BracketSceneKit.h"
#include "MainWindowTestKit.h"
#include "Marker3D.h"
#include "Object3D.h"
#include "PrintableSolid.h"
#include "SolidCheck.h"
#include "TreeViewFrame.h"
#include "meshDistance.h"
#include "steps/cmdbrackets/cmdbrackets.h"
#include "steps/cmdfacemaskpositioner/cmdfacemaskpositioner.h"
#include "steps/cmdteethsegmentation/cmdteethsegmentation.h"
#include "steps/cmdtransferbite/cmdtransferbite.h"
#include "tools/scbracketeditor.h"
#include "tools/sccurve.h"
#include "ui_mainwindow.h"
#include "ui_treeviewframe.h"
#include "wizard.h"

using namespace brackettest;

namespace {

const std::vector<QString> kStepUpperTeeth = {"17", "16", "15", "14", "13", "12", "11",
                                              "21", "22", "23", "24", "25", "26", "27"};

class BracketSteps : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure()) return;
        ui = window->getUI();
        brackets = dynamic_cast<CmdBrackets*>(window->getWizard()->getCommand(17));
        bite = dynamic_cast<CmdTransferBite*>(window->getWizard()->getCommand(18));
        ASSERT_NE(brackets, nullptr);
        ASSERT_NE(bite, nullptr);
    }
    void TearDown() override
    {
        if (brackets) brackets->leave();
        if (bite) bite->leave();
        MainWindowTest::TearDown();
    }
    // The upper teeth of the U; tooth 11 measures 5 mm at half height (table C)
    // and is the only one used for the analysis.
    void addUpperArch()
    {
        std::vector<ToothSpec> specs;
        for (const QString& t : kStepUpperTeeth) specs.push_back({t, t == "11" ? 11.0f : 10.0f, true, t == "11", true});
        addTeeth(*scene, specs);
    }
    // The brackets of the arch placed as the segmentation leaves them, table 0.
    void placeUpper(int table = 0)
    {
        scBracketPositioner p(scene, scBracketPositioner::Step, 0, 0.0f);
        std::vector<QString> teeth;
        std::vector<meshkernel::Mesh*> b, j, c;
        std::vector<bool> collisions;
        ASSERT_TRUE(p.getBracketsPositioned(true, table, teeth, b, j, c, collisions));
        for (size_t k = 0; k < teeth.size(); ++k) {
            scene->setObject(b[k], "bracket_" + teeth[k]);
            if (k < j.size()) scene->setObject(j[k], "jig_" + teeth[k]);
            scene->setObject(c[k], "cut_" + teeth[k], false, true);
        }
        bracketmarkers::place(scene, "upperTable", float(table), Qt::green);
    }
    // The scheme chosen and the wizard at the step of the command: a change
    // there cleans only the later steps.
    void schemeAtStep(int scheme, int commandId)
    {
        Wizard* wizard = window->getWizard();
        wizard->setWizardSchemeSilently(scheme);
        wizard->setCurrentStep(int(wizard->getSteps().indexOf(commandId)));
    }
    QToolButton* tool(const QString& name) const { return window->findChild<QToolButton*>(name); }
    QPushButton* push(const QString& name) const { return window->findChild<QPushButton*>(name); }

    StubFamily family;
    Ui_MainWindow* ui = nullptr;
    CmdBrackets* brackets = nullptr;
    CmdTransferBite* bite = nullptr;
};

}  // namespace

TEST_F(BracketSteps, PageListsAnalysisTablesAndBracketUse)
{
    schemeAtStep(42, 17);
    addUpperArch();
    placeUpper();
    scene->setMarker(point(0, 0, 0).data(), 0.0f, Qt::red, "bracketUsed_17");
    brackets->initialize();
    ASSERT_TRUE(brackets->isStarted());
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 16);
    EXPECT_EQ(brackets->bracketUseButtons()[16]->objectName(), "tbToothA38");
    EXPECT_EQ(brackets->editBracketButtons()[16]->objectName(), "pbTooth38");
    EXPECT_EQ(scene->getMarkerByName("bracketUsed_17"), nullptr) << "second molars carry no bracket";
    EXPECT_FALSE(tool("tbToothA17")->isEnabled());
    EXPECT_TRUE(tool("tbToothB17")->isEnabled());
    EXPECT_FALSE(tool("tbToothB18")->isEnabled());
    EXPECT_TRUE(tool("tbToothA11")->isChecked());
    EXPECT_TRUE(push("pbTooth11")->isEnabled());
    EXPECT_FALSE(tool("tbToothA31")->isEnabled()) << "no lower arch";
    EXPECT_FALSE(ui->frLowerTeeth->isVisibleTo(ui->pageTeethSegmenter));
    EXPECT_FALSE(ui->line_tables->isVisibleTo(ui->pageTeethSegmenter));
    EXPECT_TRUE(ui->frBracketSystem->isVisibleTo(ui->pageTeethSegmenter));
    EXPECT_FALSE(ui->frIBGenericExporter->isVisibleTo(ui->pageTeethSegmenter));
    EXPECT_EQ(bracketmarkers::value(scene, "bracketScheme"), 0);
    EXPECT_TRUE(ui->pbStep->isChecked());
    EXPECT_TRUE(ui->tbTabU[0]->isChecked()) << "the table marker shows";

    // The analysis with tooth 12 added: tooth 11 (5 mm) votes C, 12 (4.5) votes B
    // on position 2... the positioner picks; the page follows its marker.
    answer = QMessageBox::Ok;
    tool("tbToothB12")->click();
    EXPECT_NE(scene->getMarkerByName("toothUsed_12"), nullptr);
    const int table = bracketmarkers::value(scene, "upperTable");
    ASSERT_GE(table, 0);
    EXPECT_TRUE(brackets->analysisUseButtons()[6]->isChecked()) << "tooth 12";
    QToolButton* const* tabs = ui->tbTabU;
    for (int r = 0; r < 5; ++r) EXPECT_EQ(tabs[r]->isChecked(), r == table) << r;
    EXPECT_TRUE(ui->lbU[table][0]->text().contains("<b>"));
    EXPECT_FALSE(ui->lbU[(table + 1) % 5][0]->text().contains("<"));

    // Tab E chosen by hand, confirmed: the marker and the row follow, the arch
    // is placed again lower on the crowns.
    const point placedAt = scene->getObjectByName("bracket_11")->getMesh()->getXrefO();
    ui->tbTabU[4]->click();
    EXPECT_EQ(bracketmarkers::value(scene, "upperTable"), 4);
    EXPECT_TRUE(ui->tbTabU[4]->isChecked());
    EXPECT_TRUE(ui->lbU[4][6]->text().contains("<b>"));
    EXPECT_GT(meshkernel::dist(scene->getObjectByName("bracket_11")->getMesh()->getXrefO(), placedAt), 0.4f);
    ui->tbTabU[2]->click();
    EXPECT_EQ(bracketmarkers::value(scene, "upperTable"), 2);
    // Cancelled: the tabs come back from the marker and nothing is placed.
    answer = QMessageBox::Cancel;
    Object3D* before = scene->getObjectByName("bracket_11");
    ui->tbTabU[0]->click();
    EXPECT_TRUE(ui->tbTabU[2]->isChecked());
    EXPECT_FALSE(ui->tbTabU[0]->isChecked());
    EXPECT_EQ(scene->getObjectByName("bracket_11"), before);

    // Bracket use: cancelled keeps everything; confirmed hides bracket and jig.
    tool("tbToothA11")->click();
    EXPECT_TRUE(tool("tbToothA11")->isChecked());
    EXPECT_NE(scene->getMarkerByName("bracketUsed_11"), nullptr);
    answer = QMessageBox::Ok;
    tool("tbToothA11")->click();
    EXPECT_EQ(scene->getMarkerByName("bracketUsed_11"), nullptr);
    EXPECT_FALSE(scene->getObjectByName("bracket_11")->isVisible());
    EXPECT_FALSE(push("pbTooth11")->isEnabled());
    EXPECT_NE(scene->getObjectByName("bracket_11"), nullptr) << "the meshes stay";

    // A family change asks; the same family asks nothing.
    const size_t asked = boxes.size();
    ui->pbStep->click();
    EXPECT_EQ(boxes.size(), asked);
    ui->pbRoth->click();
    EXPECT_EQ(boxes.size(), asked + 1);
    EXPECT_EQ(bracketmarkers::value(scene, "bracketScheme"), 1);
    EXPECT_EQ(brackets->getCurrentFamily(), 1);
}

// The segmentation and bracket steps share one page: each sets the widgets it
// uses when it starts, whatever the other left.
TEST_F(BracketSteps, EachStepOnTheSharedPageSetsItsOwnWidgets)
{
    schemeAtStep(42, 17);
    addUpperArch();
    placeUpper(4);
    // A fresh form, as a project reopened past these steps finds it.
    ui->pbEditLowerArch->setEnabled(true);
    ui->pbEditLowerArch->setChecked(true);
    brackets->initialize();
    EXPECT_FALSE(ui->pbEditLowerArch->isEnabled()) << "no lower arch";
    EXPECT_TRUE(ui->pbEditUpperArch->isChecked());
    EXPECT_EQ(ui->stackedWidgetArches->currentIndex(), 0);
    EXPECT_FALSE(tool("tbTooth16")->isVisibleTo(ui->pageTeethSegmenter));

    // The chosen height row reads in the panel's own colour, in bold.
    for (QLabel* cell : ui->lbU[4]) {
        QTextDocument rendered;
        rendered.setHtml(cell->text());
        bool bold = false;
        for (QTextBlock b = rendered.begin(); b != rendered.end(); b = b.next())
            for (auto f = b.begin(); !f.atEnd(); ++f) {
                if (f.fragment().text().trimmed().isEmpty()) continue;
                EXPECT_EQ(f.fragment().charFormat().foreground().style(), Qt::NoBrush)
                    << cell->objectName().toStdString() << ": a colour of its own on the blue panel";
                bold = bold || f.fragment().charFormat().fontWeight() >= QFont::Bold;
            }
        EXPECT_TRUE(bold) << cell->objectName().toStdString();
    }

    // Back to the segmentation: its delete buttons are there again, and a
    // badly segmented tooth can be removed to be segmented anew.
    brackets->leave();
    auto* segmentation = dynamic_cast<CmdTeethSegmentation*>(window->getWizard()->getCommand(16));
    ASSERT_NE(segmentation, nullptr);
    window->getWizard()->setCurrentStep(int(window->getWizard()->getSteps().indexOf(16)));
    segmentation->initialize();
    QToolButton* remove = tool("tbTooth16");
    EXPECT_TRUE(remove->isVisibleTo(ui->pageTeethSegmenter));
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_TRUE(remove->isChecked());
    EXPECT_TRUE(push("pbTooth16")->isVisibleTo(ui->pageTeethSegmenter));
    answer = QMessageBox::Ok;
    remove->click();
    EXPECT_EQ(scene->getObjectByName("tooth_16"), nullptr);
    EXPECT_EQ(scene->getCurveByName("marginLine_16"), nullptr);
    EXPECT_TRUE(ui->pbStartSegmentation->isEnabled());
    segmentation->leave();
}

TEST_F(BracketSteps, EditorOpensMovesReportsHeightAndCloses)
{
    schemeAtStep(42, 17);
    addUpperArch();
    placeUpper(2);
    brackets->initialize();
    // Tooth 21 in the editor: page 1, navigation locked, the editor on "21".
    push("pbTooth21")->click();
    ASSERT_NE(brackets->getBracketEditor(), nullptr);
    EXPECT_EQ(brackets->getBracketEditor()->getToothNumber(), "21");
    EXPECT_EQ(ui->frBrackets->currentIndex(), 1);
    EXPECT_FALSE(ui->wizardframe->isEnabled());
    EXPECT_FALSE(ui->pbTorqueMinus->isEnabled());
    EXPECT_TRUE(ui->pbTipMinus->isEnabled());
    // One incisal step moves the bracket and reports its height.
    int heights = 0;
    QObject::connect(brackets->getBracketEditor(), &scBracketEditor::heightChanged, [&heights] { ++heights; });
    const point origin = brackets->getBracketEditor()->origin();
    ui->pbIncisal->click();
    EXPECT_GT(meshkernel::dist(brackets->getBracketEditor()->origin(), origin), 0.05f);
    EXPECT_GT(heights, 0);

    // The height report: over 0.01 mm the adjustment is offered, at 0.01 not.
    brackets->onBracketChanged(5.0f, 0.011f);
    EXPECT_TRUE(ui->pbAdjustBracketsHeigh->isEnabled());
    brackets->onBracketChanged(5.0f, 0.01f);
    EXPECT_FALSE(ui->pbAdjustBracketsHeigh->isEnabled());

    ui->pbCloseEditor->click();
    EXPECT_EQ(brackets->getBracketEditor(), nullptr);
    EXPECT_EQ(ui->frBrackets->currentIndex(), 0);
    EXPECT_TRUE(ui->wizardframe->isEnabled());

    // Adjusting the heights after a 1 mm change on 21: the table follows the
    // bracket's height and the other brackets are placed again.
    push("pbTooth21")->click();
    brackets->onBracketChanged(4.0f, -1.0f);
    answer = QMessageBox::Ok;
    const point otherAt = scene->getObjectByName("bracket_22")->getMesh()->getXrefO();
    ui->pbAdjustBracketsHeigh->click();
    EXPECT_EQ(brackets->getBracketEditor(), nullptr);
    EXPECT_EQ(bracketmarkers::value(scene, "upperTable"),
              scBracketPositioner(scene, scBracketPositioner::Step, 0, 0.0f).getBestTableToothMatch("21", 4.0f));
    EXPECT_GT(meshkernel::dist(scene->getObjectByName("bracket_22")->getMesh()->getXrefO(), otherAt), 0.1f);
    EXPECT_FALSE(ui->pbAdjustBracketsHeigh->isEnabled());
}

TEST_F(BracketSteps, TheBracketWorkflowsNameOnlyTheirLayers)
{
    addUpperArch();
    placeUpper();
    Ui_TreeViewFrame* form = scene->getTreeViewUI()->form();
    auto shown = [form](TreeElement e) { return !form->sliders[size_t(e)]->isHidden(); };
    for (int scheme : {42, 64}) {
        SCOPED_TRACE(scheme);
        for (int step : {0, 17}) {
            SCOPED_TRACE(step);
            schemeAtStep(scheme, step);
            window->getWizard()->startCurrentStep();
            for (TreeElement e : {EXPANDER, FRAMEWORK, TADS, FASTENERS, SUPPORTS, UPPER_DISCHARGES, UPPER_LEFT_BAR,
                                  LOWER_RIGHT_BAR})
                EXPECT_FALSE(shown(e)) << int(e);
            EXPECT_TRUE(shown(UPPER_ARCH));
            window->getWizard()->leaveCurrentStep();
        }
    }
}

TEST_F(BracketSteps, TrayExportWritesOneFilePerArch)
{
    schemeAtStep(64, 17);
    addUpperArch();
    placeUpper();
    brackets->initialize();
    EXPECT_FALSE(brackets->hasPostProcessing());
    EXPECT_TRUE(ui->frIBGenericExporter->isVisibleTo(ui->pageTeethSegmenter));
    EXPECT_TRUE(ui->frBTBracketSystem->isVisibleTo(ui->pageTeethSegmenter));
    EXPECT_EQ(brackets->getCurrentFamily(), 3);
    QTemporaryDir dir;
    fileAnswer = dir.filePath("case.stl");
    int done = 0;
    QObject::connect(brackets, &CmdBrackets::bracketTrayExported, [&done] { ++done; });
    const size_t before = boxes.size();
    ui->pbIBGenericExport->click();
    ASSERT_TRUE(scenetest::waitFor([&done] { return done == 1; }, 60000));
    // The tray is written as a sound solid, and named, or not at all with the
    // reason said.
    if (QFile::exists(dir.filePath("case_upper.stl"))) {
        std::unique_ptr<Mesh> tray(Mesh::read(dir.filePath("case_upper.stl").toStdString()));
        ASSERT_TRUE(tray);
        EXPECT_TRUE(meshkernel::judgeSolid(tray.get()).sound());
        EXPECT_EQ(boxes.size(), before);
        EXPECT_EQ(scene->getMessageItem()->getMessage(),
                  "Models exported:\n" + QDir::toNativeSeparators(dir.filePath("case_upper.stl")));
    } else {
        ASSERT_FALSE(boxes.empty());
        EXPECT_TRUE(boxes.back().informative.startsWith("case_upper.stl was not written: "))
            << boxes.back().informative.toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("case_lower.stl"))) << "no lower arch";
    // A tooth without its bracket is named before the export; No exports nothing.
    scene->removeObject(scene->getObjectByName("cut_22"));
    answer = QMessageBox::Cancel;
    ui->pbIBGenericExport->click();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "The trays leave out 2.2.");
    EXPECT_FALSE(brackets->isExporting());
    answer = QMessageBox::Ok;
    // A folder that cannot take the file: the user is told.
    fileAnswer = dir.filePath("missing/case.stl");
    const size_t asked = boxes.size();
    ui->pbIBGenericExport->click();
    ASSERT_TRUE(scenetest::waitFor([&done] { return done == 2; }, 60000));
    ASSERT_EQ(boxes.size(), asked + 2);  // the teeth left out, then the failure
    EXPECT_EQ(boxes.back().text, "No tray model was exported.");
    EXPECT_TRUE(boxes.back().informative.startsWith("case_upper.stl was not written")) << boxes.back().informative.toStdString();
}

TEST_F(BracketSteps, TransferBiteCuttersBuildAndExport)
{
    schemeAtStep(42, 18);
    // Cuts reaching past the incisal edge and into the crown: into the bite.
    family.templates.cutReach = 6.0f;
    family.templates.cutDepth = 3.0f;
    addUpperArch();
    placeUpper(2);
    for (const QString& t : kStepUpperTeeth)
        if (t != "23") scene->removeMarker(scene->getMarkerByName("bracketUsed_" + t));
    brackets->initialize();
    brackets->leave();
    // The definition of the step's end: the definition points and the solid the
    // curve tool builds from them, behind the busy page, which is up before the
    // work starts and gone when the step's end is reported.
    answer = QMessageBox::Ok;
    scene->setMarker(point(0, 0, 0).data(), 0.0f, Qt::red, "bracketUsed_22");
    int defined = 0;
    QObject::connect(brackets, &Command::completedPostProcessing, [&] { ++defined; });
    ASSERT_TRUE(brackets->applyPostProcessing());
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), Ui_MainFrame::PageWaiterIndex);
    EXPECT_EQ(scene->getObjectByName("bite_def_upper"), nullptr);
    ASSERT_TRUE(scenetest::waitFor([&defined] { return defined == 1; }, 30000));
    EXPECT_NE(ui->stackedWidgetCommandUI->currentIndex(), Ui_MainFrame::PageWaiterIndex);
    ASSERT_NE(scene->getObjectByName("bite_def_upper"), nullptr);
    Object3D* solid = scene->getObjectByName("bite_upper");
    ASSERT_NE(solid, nullptr);
    EXPECT_TRUE(brackets->isCompleted());

    // Cutters: cut_23 only with its marker, only for its arch; grown by the offset.
    EXPECT_EQ(bite->cuttersOf(true, 0.0f).size(), 2u);
    EXPECT_TRUE(bite->cuttersOf(false, 0.0f).empty());
    scene->removeMarker(scene->getMarkerByName("bracketUsed_22"));
    const std::vector<meshkernel::Mesh*> one = bite->cuttersOf(true, 0.0f);
    ASSERT_EQ(one.size(), 1u);
    delete one[0];

    // The step: Finalize without the blocked arch says why and builds nothing.
    bite->initialize();
    EXPECT_TRUE(bite->isUpperWorking());
    EXPECT_TRUE(ui->pbPreviewTransferBite->isEnabled());
    EXPECT_FALSE(ui->pbExportTransferBite->isEnabled());
    size_t asked = boxes.size();
    ui->pbPreviewTransferBite->click();
    EXPECT_EQ(boxes.size(), asked + 1);
    EXPECT_FALSE(bite->isBuilding());
    scene->setObject(new meshkernel::Mesh(*scene->getObjectByName("upperArch")->getMesh()), "upper_undercut", false,
                     true);

    // Editing the definition opens the curve tool; Finalize closes it and
    // builds on the pool: the bite over the separate crowns with the hole of
    // bracket 23 cut.
    ui->pbEditTransferBite->click();
    EXPECT_NE(bite->getEditor(), nullptr);
    std::vector<bool> built;
    QObject::connect(bite, &CmdTransferBite::transferBiteBuilt, [&built](bool ok) { built.push_back(ok); });
    // The teeth without a used bracket are named first; No builds nothing.
    const QString leftOut = "The transfer bite leaves out 1.6, 1.5, 1.4, 1.3, 1.2, 1.1, 2.1, 2.2, 2.4, 2.5, 2.6.";
    answer = QMessageBox::Cancel;
    ui->pbPreviewTransferBite->click();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, leftOut);
    EXPECT_FALSE(bite->isBuilding());
    answer = QMessageBox::Ok;
    ui->pbPreviewTransferBite->click();
    EXPECT_EQ(boxes.back().text, leftOut);
    EXPECT_EQ(bite->getEditor(), nullptr);
    ASSERT_TRUE(bite->isBuilding());
    ASSERT_TRUE(scenetest::waitFor([&built] { return !built.empty(); }, 120000));
    ASSERT_TRUE(built[0]) << (boxes.empty() ? std::string() : boxes.back().informative.toStdString());
    Object3D* result = scene->getObjectByName("transfer_bite_upper");
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(solidcheck::isSolid(result->getMesh()));
    {
        // The hole: faces of the bite lie on the grown cutter's walls.
        const std::vector<meshkernel::Mesh*> cutters = bite->cuttersOf(true, bite->holeOffset());
        ASSERT_EQ(cutters.size(), 1u);
        const meshkernel::meshDistance walls(cutters[0]);
        size_t onWalls = 0;
        for (const point& v : result->getMesh()->vertices) onWalls += walls.getUnsignedDistanceFrom(v) < 1e-3f;
        EXPECT_GT(onWalls, 8u);
        delete cutters[0];
    }
    EXPECT_EQ(scene->getObjectByName("bite_upper"), nullptr);
    EXPECT_FALSE(ui->pbPreviewTransferBite->isEnabled());
    EXPECT_TRUE(ui->pbExportTransferBite->isEnabled());
    EXPECT_TRUE(bite->isCompleted());

    // Export on the pool behind the busy page, and a failed write told to the user.
    QTemporaryDir dir;
    fileAnswer = dir.filePath("bite.stl");
    std::vector<bool> exported;
    QObject::connect(bite, &CmdTransferBite::transferBiteExported, [&exported](bool ok) { exported.push_back(ok); });
    ui->pbExportTransferBite->click();
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), Ui_MainFrame::PageWaiterIndex);
    EXPECT_FALSE(ui->wizardframe->isEnabled());
    ASSERT_TRUE(scenetest::waitFor([&exported] { return exported.size() == 1; }, 30000));
    EXPECT_TRUE(exported[0]);
    // It says what it wrote.
    EXPECT_EQ(scene->getMessageItem()->getMessage(),
              "Models exported:\n" + QDir::toNativeSeparators(dir.filePath("bite.stl")));
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), Ui_PageTransferBite::PageTransferBiteIndex);
    EXPECT_TRUE(ui->wizardframe->isEnabled());
    std::unique_ptr<meshkernel::Mesh> back(readModelFile(dir.filePath("bite.stl")));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->faces.size(), result->getMesh()->faces.size());
    EXPECT_TRUE(solidcheck::isSolid(back.get()));
    asked = boxes.size();
    fileAnswer = dir.filePath("missing/bite.stl");
    ui->pbExportTransferBite->click();
    ASSERT_TRUE(scenetest::waitFor([&exported] { return exported.size() == 2; }, 30000));
    EXPECT_FALSE(exported[1]);
    EXPECT_EQ(boxes.size(), asked + 1);

    // Changing the hole offset, refused: the spin box shows the old value and
    // the bite stays.
    answer = QMessageBox::Cancel;
    const double offset = ui->dsbTransferBiteHolesOffset->value();
    ui->dsbTransferBiteHolesOffset->setValue(offset + 0.05);
    EXPECT_DOUBLE_EQ(ui->dsbTransferBiteHolesOffset->value(), offset);
    EXPECT_NE(scene->getObjectByName("transfer_bite_upper"), nullptr);
    // Accepted: back to the definition, the solid rebuilt from it.
    answer = QMessageBox::Ok;
    ui->dsbTransferBiteHolesOffset->setValue(offset + 0.05);
    EXPECT_EQ(scene->getObjectByName("transfer_bite_upper"), nullptr);
    EXPECT_NE(scene->getObjectByName("bite_upper"), nullptr);
    EXPECT_NEAR(bite->holeOffset(), offset + 0.05, 1e-6);

    // The synchronous rebuild keeps the solid when nothing is built.
    scene->removeObject(scene->getObjectByName("upper_undercut"));
    bite->makePreviewModels(true, false);
    EXPECT_NE(scene->getObjectByName("bite_upper"), nullptr);
}
