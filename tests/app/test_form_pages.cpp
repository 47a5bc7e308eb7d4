// The model import page of the command column and the workflow chooser of the
// work area, as the form builds them on a plain QMainWindow.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "autoselectcombobox.h"
#include "FormWindowKit.h"
#include "ui_mainwindow.h"

// Pins down what the generated form gives before application code touches it: layout order, texts,
// sizes, style sheets, enabled and checked states, and what plain clicks do to them. Each test
// builds its own FormWindow and reaches the widgets through f.ui, so clicks in one test leave
// nothing behind for the next. Layouts are walked item by item or asked for grid positions, and
// the result is compared with hand-written tables of widget pointers and texts. A deliberate
// change to the form therefore needs the matching table, count or stack index here changed with
// it.
TEST(FormWizardStart, TreeTextsAndInitialState)
{
    FormWindow f;
    const Ui_MainWindow& u = f.ui;
    EXPECT_EQ(u.stackedWidgetCommandUI->widget(1), u.pageWizardStart);
    EXPECT_EQ(u.pageWizardStart->styleSheet(), "QWidget#scrollAreaWizardContents { background:transparent; }");
    EXPECT_EQ(u.wsPageVL->contentsMargins(), QMargins(0, 12, 0, 0));
    EXPECT_EQ(u.wsContentsVL->contentsMargins(), QMargins(5, 0, 1, 0));
    EXPECT_EQ(u.scrollAreaWizard->widget(), u.scrollAreaWizardContents);
    EXPECT_TRUE(u.scrollAreaWizard->widgetResizable());
    EXPECT_EQ(u.scrollAreaWizard->frameShape(), QFrame::NoFrame);

    // Rows of the contents in layout order.
    QList<QObject*> order;
    for (int i = 0; i < u.wsContentsVL->count(); ++i) {
        QLayoutItem* item = u.wsContentsVL->itemAt(i);
        if (item->widget())
            order << item->widget();
        else if (item->layout())
            order << item->layout();
    }
    const QList<QObject*> expected = {u.lbMaxillaryImport, u.frUpperModel, u.frLowerModel, u.lbMandibularImport,
                                      u.lbFaceImport,      u.frFaceModel,  u.line_27,      u.frWorkArch,
                                      u.line_28,           u.wsCurrentVL};
    EXPECT_EQ(order, expected);

    struct Text {
        QWidget* w;
        QString text;
    };
    const Text texts[] = {
        {u.lbMaxillaryImport, "Maxillary import"}, {u.lbMandibularImport, "Mandibular import"},
        {u.lbFaceImport, "Face Import"},           {u.lbWorkingArch, "Working arch"},
        {u.rbWorkUpper, "Maxillary"},              {u.rbWorkLower, "Mandibular"},
        {u.tbCurrentWorkFlow, "workflow_name"},    {u.pbWorkFlows, "Change\nWorkflow"},
    };
    for (const Text& t : texts)
        EXPECT_EQ(t.w->property("text").toString(), t.text) << t.w->objectName().toStdString();
    for (QToolButton* edit : {u.tbEditUpperModel, u.tbEditLowerModel, u.tbEditFaceModel}) {
        EXPECT_EQ(edit->toolTip(), "Edit model");
        EXPECT_TRUE(edit->text().isEmpty());
        EXPECT_EQ(edit->iconSize(), QSize(30, 30));
        // Registered for the on state; an unchecked button shows it too.
        EXPECT_FALSE(edit->icon().pixmap(QSize(30, 30), QIcon::Normal, QIcon::Off).isNull());
    }
    for (QToolButton* info : {u.tbCurrentWorkFlowIcon, u.tbCurrentKey, u.tbInfoProduct})
        EXPECT_EQ(info->toolTip(), "Click here to get detailed information about this product");

    // Import buttons: no text, 120x120 pictures, never checkable.
    for (QToolButton* import : {u.pbImportUpperArch, u.pbImportLowerArch, u.pbImportFace}) {
        EXPECT_TRUE(import->text().isEmpty());
        EXPECT_EQ(import->iconSize(), QSize(120, 120));
        EXPECT_FALSE(import->isCheckable());
    }
    for (QLabel* spacer : {u.lbUpperModel_spaces, u.lbLowerModel_spaces, u.lbFaceModel_spaces}) {
        EXPECT_EQ(spacer->minimumWidth(), 30);
        EXPECT_EQ(spacer->maximumWidth(), 30);
    }

    // The current workflow's picture buttons.
    EXPECT_EQ(u.tbCurrentWorkFlowIcon->maximumSize(), QSize(90, 90));
    EXPECT_EQ(u.tbCurrentKey->maximumSize(), QSize(135, 24));
    EXPECT_EQ(u.tbCurrentKey->iconSize(), QSize(135, 31));
    EXPECT_EQ(u.tbInfoProduct->minimumSize(), QSize(40, 40));
    EXPECT_EQ(u.tbInfoProduct->font().family(), "Poppins");
    EXPECT_EQ(u.tbInfoProduct->font().pointSize(), 10);
    EXPECT_FALSE(u.tbInfoProduct->icon().isNull());
    EXPECT_TRUE(u.tbCurrentWorkFlowIcon->icon().isNull());
    EXPECT_TRUE(u.tbCurrentKey->icon().isNull());
    EXPECT_EQ(u.pbWorkFlows->styleSheet(), "min-height: 3em;\nfont: 12pt \"Poppins\";");
    EXPECT_EQ(u.wsChangeHL->stretch(1), 5);

    // Initial state: everything enabled except the two working-arch buttons.
    EXPECT_TRUE(u.pageWizardStart->isEnabled());
    EXPECT_TRUE(u.pbImportUpperArch->isEnabled());
    EXPECT_FALSE(u.rbWorkUpper->isEnabled());
    EXPECT_FALSE(u.rbWorkLower->isEnabled());
    EXPECT_TRUE(u.rbWorkUpper->isChecked());
    EXPECT_FALSE(u.rbWorkLower->isChecked());
}

TEST(FormWizardStart, WorkingArchButtonsExcludeEachOtherAndChangeWorkflowToggles)
{
    // The reference is const, yet the buttons can be clicked and enabled through it: constness
    // covers the pointers held in Ui_MainWindow, not the widgets they point to. It refers into f,
    // so f has to live as long as u is used.
    FormWindow f;
    const Ui_MainWindow& u = f.ui;
    // Disabled, the user cannot change them.
    u.rbWorkLower->click();
    // QAbstractButton::click() does nothing on a disabled button, so the starting choice,
    // Maxillary, has to survive the click.
    EXPECT_TRUE(u.rbWorkUpper->isChecked());
    EXPECT_FALSE(u.rbWorkLower->isChecked());

    // Both buttons need enabling, since the test clicks Mandibular and then Maxillary again to see
    // the exclusion work in both directions.
    u.rbWorkUpper->setEnabled(true);
    u.rbWorkLower->setEnabled(true);
    u.rbWorkLower->click();
    EXPECT_FALSE(u.rbWorkUpper->isChecked());
    EXPECT_TRUE(u.rbWorkLower->isChecked());
    u.rbWorkUpper->click();
    EXPECT_TRUE(u.rbWorkUpper->isChecked());
    EXPECT_FALSE(u.rbWorkLower->isChecked());

    // The first click has to latch the button and the second release it, so code that reads
    // isChecked() sees a lasting state and not a momentary press.
    EXPECT_FALSE(u.pbWorkFlows->isChecked());
    u.pbWorkFlows->click();
    EXPECT_TRUE(u.pbWorkFlows->isChecked());
    u.pbWorkFlows->click();
    EXPECT_FALSE(u.pbWorkFlows->isChecked());

    // click() runs a whole press and release. A button that is not checkable must end up neither
    // checked nor held down, so the import buttons carry no state that would need resetting
    // afterwards.
    u.pbImportUpperArch->click();
    EXPECT_FALSE(u.pbImportUpperArch->isChecked());
    EXPECT_FALSE(u.pbImportUpperArch->isDown());
}

namespace {

// A hand-kept list of the workflow buttons, 30 in all. The caller asserts that number, so adding
// or removing a scheme means changing both the list and the count.
QList<QToolButton*> schemeButtons(const Ui_MainWindow& u)
{
    return {u.tbK3158D_TB,       u.tbK3282D,           u.tbK3158D,          u.tbPlenkExpander,
            u.tbPlenkSelfExpander, u.tbK5541,          u.tbK3349D,          u.tbK3296D,
            u.tbK4465D,          u.tbK3177D,           u.tbK3282D_2Arms,    u.tbK3164D,
            u.tbK3296D_2Arms,    u.tbK5537_TB,         u.tbK3282D_TADS,     u.tbK3282D_RUR_TADS,
            u.tbK3349D_TADS,     u.tbLoomsetTADS,      u.tbPlenkDistalizer, u.tbPlenkSelfDistalizer,
            u.tbK5537_TADS,      u.tbK3164D_TADS,      u.tbK3282D_K3164D_TADS, u.tbRetainer,
            u.tbMelVO,           u.tbLoomset,          u.tbFaceMask,        u.tbIndirectBonding,
            u.tbBracketTray,     u.tbDigitalDistalizer};
}

// The widgets of a button row's columns, in order: button, caption[, key].
QList<QWidget*> rowWidgets(QHBoxLayout* row)
{
    // Flattens the row one level down. Row items that are not layouts, such as spacers, are passed
    // over, while an item inside a column that holds no widget would add a null pointer and so
    // break the comparison. The flat list shows the order of the widgets but not where one column
    // ends and the next begins.
    QList<QWidget*> widgets;
    for (int i = 0; i < row->count(); ++i)
        if (QLayout* column = row->itemAt(i)->layout())
            for (int j = 0; j < column->count(); ++j)
                widgets << column->itemAt(j)->widget();
    return widgets;
}

}  // namespace

TEST(FormWorkFlow, SectionsRowsAndColumns)
{
    FormWindow f;
    const Ui_MainWindow& u = f.ui;
    // Pages are reached by number, so their order in the stack matters: other tests open this page
    // with setCurrentIndex(1), and index 0 is where switchToOpenGLArea() leads.
    EXPECT_EQ(u.swWorkArea->widget(1), u.pageWorkFlow);
    EXPECT_EQ(u.scrollAreaWorkFlows->widget(), u.scrollAreaWidgetWorkFlows);
    EXPECT_EQ(u.scrollAreaWorkFlows->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(u.frDialog->frameShape(), QFrame::StyledPanel);
    EXPECT_EQ(u.wfPageVL->stretch(1), 1);
    // Index 6 is the spacer after the six sections. Its stretch lets it take up spare height at
    // the bottom of the list.
    EXPECT_EQ(u.wfListVL->stretch(6), 1);

    // Six sections in order, then the closing spacer.
    ASSERT_EQ(u.wfListVL->count(), 7);
    const QList<QWidget*> sections = {u.frRPE4, u.frRPE2, u.frDISTALIZER_TB, u.frTADS, u.frDISTALIZER_Title,
                                      u.frADDITIONALS};
    // The count asserted above guards this loop: itemAt() returns null past the end, and the
    // result is dereferenced straight away.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(u.wfListVL->itemAt(i)->widget(), sections[i]) << i;
    EXPECT_NE(u.wfListVL->itemAt(6)->spacerItem(), nullptr);

    // Button rows: columns of button, caption and key label.
    EXPECT_EQ(rowWidgets(u.hl4Arms),
              (QList<QWidget*>{u.tbK3158D_TB, u.lb_K3158_TB, u.lb_K3158_TB_ICO, u.tbK3282D, u.lb_K3282,
                               u.tbK3282D_ICO, u.tbK3158D, u.lb_K3158, u.tbK3158DICO, u.tbPlenkExpander,
                               u.lb_Expander, u.tbPlenkExpander_ICO, u.tbPlenkSelfExpander, u.lb_SelfExpander,
                               u.label_46, u.tbK5541, u.lb_K5541, u.lb_K5541_ICO, u.tbK3349D, u.lb_K3349D,
                               u.lb_K3349D_ICO, u.tbK3296D, u.lb_K3296, u.tbK3296_ICO}));
    EXPECT_EQ(rowWidgets(u.hlAdditionals),
              (QList<QWidget*>{u.tbRetainer, u.lb_Retainer, u.tbMelVO, u.lb_Melvo, u.tbLoomset, u.lb_Loomset,
                               u.tbFaceMask, u.lbFaceMask, u.tbIndirectBonding, u.lbIndirectBonding, u.tbBracketTray,
                               u.lbBracketTray, u.tbDigitalDistalizer, u.lbDigitalDistalizer}));
    // count() includes the row items that rowWidgets() passes over. The additional modules, for
    // example, form seven pairs of button and caption, yet hlAdditionals counts 8.
    EXPECT_EQ(u.hl2Arms->count(), 6);
    EXPECT_EQ(u.hl2DISTALIZER_TB->count(), 2);
    EXPECT_EQ(u.hlTADS->count(), 5);
    EXPECT_EQ(u.hlDISTALIZER->count(), 6);
    EXPECT_EQ(u.hlAdditionals->count(), 8);
    EXPECT_EQ(u.hlAdditionals_2->objectName(), "hlAdditionals_2");
    EXPECT_EQ(u.wfDistVL->spacing(), 0);
    EXPECT_EQ(u.wfRPE4VL->spacing(), 3);

    // The TAD rows stand in fixed-height scroll areas without vertical bars.
    for (QScrollArea* area : {u.scrollAreaTADS, u.scrollAreaDISTALIZER}) {
        // Equal minimum and maximum fix the height at 165. As the vertical bar is switched off,
        // content that grew taller would be cut off with no bar to reach it, so this height has to
        // be raised together with the height of the rows.
        EXPECT_EQ(area->minimumHeight(), 165);
        EXPECT_EQ(area->maximumHeight(), 165);
        EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_TRUE(area->widgetResizable());
        EXPECT_EQ(area->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    }
    EXPECT_EQ(u.scrollAreaTADS->widget(), u.scrollAreaWidgetTADSContents);
    EXPECT_EQ(u.scrollAreaDISTALIZER->widget(), u.scrollAreaWidgetDISTALIZERSContents);

    // Titles.
    const QList<QLabel*> titles = {u.lbTitle1, u.lbTitle2, u.lbTitle3, u.lbTitle4, u.lbTitle5, u.lbTitle6};
    // Paired by index with the labels above, not by place on the page, so an entry added to one
    // list needs its partner at the same position in the other.
    const QStringList titleTexts = {"TOOTH BORNE", "TOOTH BORNE", "TAD SUPPORTED", "ADDITIONAL MODULES",
                                    "TAD SUPPORTED", "TOOTH BORNE"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(titles[i]->text(), titleTexts[i]);
        EXPECT_EQ(titles[i]->maximumHeight(), 30);
        // The mask keeps the horizontal and vertical flags alone, so the comparison is about
        // position and nothing else stored in the alignment.
        EXPECT_EQ(titles[i]->alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask),
                  Qt::AlignLeft | Qt::AlignVCenter);
    }
    EXPECT_EQ(u.lbTitle5->font().family(), "Poppins");
    EXPECT_EQ(u.lbTitle5->font().pointSize(), 24);
    EXPECT_EQ(u.label_28->text(), "4 ARMS");
    EXPECT_EQ(u.label_27->text(), "2 ARMS");
    EXPECT_EQ(u.label_44->text(), "DISTALIZERS");
    EXPECT_EQ(u.label_15->text(), "EXPANDERS");
    EXPECT_EQ(u.label_21->text(), "DISTALIZERS");
    for (QFrame* line : {u.line_25, u.line_26, u.line_20, u.line_22, u.line_50, u.line_51, u.line_15, u.line_19,
                         u.line_33, u.line_34, u.line_23, u.line_24}) {
        EXPECT_EQ(line->frameShape(), QFrame::HLine);
        EXPECT_EQ(line->midLineWidth(), 2);
        EXPECT_EQ(line->lineWidth(), 0);
    }
}

TEST(FormWorkFlow, SchemeButtonsCaptionsAndKeyLabels)
{
    FormWindow f;
    const Ui_MainWindow& u = f.ui;
    const QList<QToolButton*> buttons = schemeButtons(u);
    ASSERT_EQ(buttons.size(), 30);
    for (QToolButton* b : buttons) {
        // The checks below share their line numbers for all 30 buttons; the trace adds the object
        // name so that a failure tells which one it was.
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_EQ(b->minimumSize(), QSize(90, 90));
        EXPECT_EQ(b->maximumSize(), QSize(90, 90));
        EXPECT_EQ(b->iconSize(), QSize(90, 90));
        EXPECT_TRUE(b->isCheckable());
        EXPECT_FALSE(b->isChecked());
        // Without auto-exclusion a checked button stays checked when a neighbour is clicked, which
        // the two clicks after this loop show.
        EXPECT_FALSE(b->autoExclusive());
        EXPECT_TRUE(b->isEnabled());
        EXPECT_TRUE(b->text().isEmpty());
        EXPECT_TRUE(b->toolTip().isEmpty());
        // Every button has a picture through the window style sheet's image rule.
        EXPECT_TRUE(f.window.styleSheet().contains(QStringLiteral("QToolButton#") + b->objectName()));
    }
    EXPECT_TRUE(u.tbIndirectBonding->styleSheet().startsWith(".QFrame{"));
    EXPECT_TRUE(u.tbK3282D->styleSheet().isEmpty());
    // The form alone makes no exclusive group of them.
    u.tbK3282D->click();
    // Both stay checked, so code that wants a single chosen scheme has to clear the others itself
    // or put the buttons in a group.
    u.tbK3158D->click();
    EXPECT_TRUE(u.tbK3282D->isChecked());
    EXPECT_TRUE(u.tbK3158D->isChecked());

    struct Caption {
        QLabel* label;
        QString text;
    };
    // A caption cannot be worked out from the name of its label: lb_K3164D_TADS shows K4465-xxD.
    // The texts are therefore written out, with \n where the caption breaks onto a new line.
    const Caption captions[] = {
        {u.lb_K3158_TB, "K3158Dxx"},
        {u.lb_K5541, "Plenk\nSelf Expander\nAnatomico"},
        {u.lb_K5537_TB, "Mini Plenk\nSelf Expander"},
        {u.lb_K3282D_RUR_TADS, "PARLO\nK3282-xxD"},
        {u.lb_LoomsetTADS, "Loom Set\nTADS"},
        {u.lb_K3164D_TADS, "K4465-xxD"},
        {u.lb_K3282D_K3164D_TADS, "K3282-xxD\nK4465-xxD"},
        {u.lb_Melvo, "Melvo"},
        {u.lb_Retainer, "Tolvane\nRetainer"},
        {u.lbDigitalDistalizer, "Digital\nDistalizer"},
    };
    for (const Caption& c : captions) {
        EXPECT_EQ(c.label->text(), c.text) << c.label->objectName().toStdString();
        EXPECT_EQ(c.label->alignment(), Qt::AlignCenter);
    }

    // Key labels: size, picture or none, tooltip.
    struct Key {
        // One expected key label. The width is 90 throughout, so just the height is listed;
        // picture is false where the label must hold no pixmap. The lb_K5541_ICO row, for
        // instance, asks for an empty strip of 90x10 without a tooltip.
        QLabel* label;
        int height;
        bool picture;
        QString toolTip;
    };
    const Key keys[] = {
        {u.lb_K3158_TB_ICO, 21, true, "K2923-00"},
        {u.tbK3282D_ICO, 21, true, "K2911-01"},
        {u.label_46, 21, false, ""},
        {u.lb_K5541_ICO, 10, false, ""},
        {u.lb_K3349D_ICO, 21, true, ""},
        {u.lb_K5537_TB_ICO, 10, false, ""},
        {u.lb_K3282D_K3164D_TADS_ICO, 21, true, "K2911-01\nK2923-00"},
        {u.lb_K5537_ICO, 21, false, ""},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(k.label->objectName().toStdString());
        EXPECT_EQ(k.label->minimumSize(), QSize(90, k.height));
        EXPECT_EQ(k.label->maximumSize(), QSize(90, k.height));
        EXPECT_EQ(!k.label->pixmap().isNull(), k.picture);
        EXPECT_EQ(k.label->toolTip(), k.toolTip);
        EXPECT_TRUE(k.label->text().isEmpty());
        // Scaled contents stretch a picture to the fixed size of the label, whatever size the
        // image itself has.
        EXPECT_TRUE(k.label->hasScaledContents());
    }
    EXPECT_FALSE(u.label_24->hasScaledContents());
    EXPECT_TRUE(u.label_24->pixmap().isNull());
}

TEST(FormWorkFlow, AlignmentBoxesExcludeEachOtherWithinTheirFrame)
{
    FormWindow f;
    const Ui_MainWindow& u = f.ui;
    // The two lists and the texts run in parallel: index 1 is the TAD head box in both frames. The
    // loop relies on that order when it compares the tooltips of each pair.
    const QList<QCheckBox*> tads = {u.cbTADS_ScanBody, u.cbTADS_Heads, u.cbManualRings};
    const QList<QCheckBox*> dist = {u.cbTADS_ScanBody_DIST, u.cbTADS_Heads_DIST, u.cbManualRings_DIST};
    const QStringList texts = {"Scan body", "TAD head", "Manual"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tads[i]->text(), texts[i]);
        EXPECT_EQ(dist[i]->text(), texts[i]);
        EXPECT_EQ(tads[i]->toolTip(), dist[i]->toolTip());
        EXPECT_TRUE(tads[i]->autoExclusive());
        EXPECT_FALSE(tads[i]->isChecked());
        EXPECT_FALSE(dist[i]->isChecked());
    }
    EXPECT_EQ(u.cbTADS_ScanBody->toolTip(), "The upper model contain the Scan Body features");
    EXPECT_EQ(u.wfTADSAlignHL->spacing(), 30);

    // Qt applies auto-exclusion among buttons with the same parent. The click in the second frame
    // must therefore leave TAD head checked in the first, while Manual in the first frame then
    // clears it.
    u.cbTADS_Heads->click();
    u.cbManualRings_DIST->click();
    EXPECT_TRUE(u.cbTADS_Heads->isChecked());
    u.cbManualRings->click();
    EXPECT_FALSE(u.cbTADS_Heads->isChecked());
    EXPECT_TRUE(u.cbManualRings->isChecked());
    // Clicking the checked box keeps it checked; the other frame is untouched.
    u.cbManualRings->click();
    // Once a box has been clicked, the user cannot get back to the starting state with none
    // checked; clicking can just move the choice to another box.
    EXPECT_TRUE(u.cbManualRings->isChecked());
    EXPECT_TRUE(u.cbManualRings_DIST->isChecked());
    EXPECT_FALSE(u.cbTADS_ScanBody_DIST->isChecked());
}

TEST(FormPyrelle, GridCellsTextsAndInitialState)
{
    FormWindow f;
    const Ui_MainWindow& u = f.ui;
    ASSERT_EQ(u.stackedWidgetCommandUI->widget(24), u.pagePyrelle);
    EXPECT_EQ(u.pyrelleVL->contentsMargins().top(), 12);
    // The logo, drawn from the resources at its fixed size.
    ASSERT_FALSE(u.lbPyrelle->pixmap().isNull());
    EXPECT_EQ(u.lbPyrelle->minimumSize(), QSize(75, 30));
    EXPECT_EQ(u.lbPyrelle->maximumSize(), QSize(75, 30));
    EXPECT_TRUE(u.lbPyrelle->hasScaledContents());

    // Where one widget should stand in the two-column grid. A columnSpan of 2 starting at column 0
    // fills the whole width. An empty text and nullptr differ: "" demands that the widget shows
    // nothing, nullptr skips the text check, as for lines and combo boxes.
    struct Cell {
        QWidget* w;
        int row, column, columnSpan;
        const char* text;  // nullptr: not a text widget
    };
    const Cell cells[] = {
        {u.lbPyrelleOrderTitle, 0, 0, 2, "ORDER DETAILS SUMMARY"},
        {u.line_59, 1, 0, 2, nullptr},
        {u.lbPyrelleProject, 2, 0, 1, "Project type"},
        {u.lbPyrelleOrderType, 2, 1, 1, "ptype"},
        {u.lbPyrelleProjectName, 3, 0, 1, "Project Name"},
        {u.lePyrelleOrderName, 3, 1, 1, ""},
        {u.lbPyrelleTubes, 4, 0, 1, "Tubes"},
        {u.cbPyrelleTubeSelector, 4, 1, 1, nullptr},
        {u.lbPyrelleOrderConfig, 5, 0, 1, "Configuration"},
        {u.cbPyrelleOrderType, 5, 1, 1, nullptr},
        {u.line_57, 6, 0, 2, nullptr},
        {u.lbPyrellePriceLabel, 7, 0, 1, "PRICE"},
        {u.lbPyrellePrice, 7, 1, 1, "0"},
        {u.pbPyrelleSubmitOrder, 8, 0, 2, "Submit order"},
        {u.lbPyrelleStatusLabel, 9, 0, 2, "Pyrelle Order status"},
        {u.lbPyrelleOrderIdLabel, 10, 0, 1, "Order ID"},
        {u.lbPyrelleOrderId, 10, 1, 1, ""},
        {u.lbPyrelleStatusLabel2, 11, 0, 1, "Status"},
        {u.lbPyrelleStatus, 11, 1, 1, ""},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.w->objectName().toStdString());
        const int index = u.pyrelleGrid->indexOf(c.w);
        // indexOf() gives -1 for a widget that is not in this grid, and getItemPosition() would
        // then leave its outputs unset, so the remaining checks would say nothing useful.
        ASSERT_GE(index, 0);
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        u.pyrelleGrid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(columnSpan, c.columnSpan);
        if (c.text) EXPECT_EQ(c.w->property("text").toString(), c.text);
        EXPECT_TRUE(c.w->isEnabled());
    }
    // metaObject() is virtual and reports the class the form really created, so this fails if the
    // selector becomes a plain QComboBox.
    EXPECT_STREQ(u.cbPyrelleTubeSelector->metaObject()->className(), "AutoSelectComboBox");
    // The form supplies no entries for either selector; they have to be filled at run time before
    // the user can choose a tube or a configuration.
    EXPECT_EQ(u.cbPyrelleTubeSelector->count(), 0);
    EXPECT_EQ(u.cbPyrelleOrderType->count(), 0);
    EXPECT_TRUE(u.lbPyrelleStatus->wordWrap());
    EXPECT_EQ(u.lbPyrellePrice->styleSheet(), "QLabel { font-size: 13pt; }\n");
    EXPECT_EQ(u.lbPyrelleStatusLabel->alignment(), Qt::AlignCenter);
    EXPECT_EQ(u.pbPyrelleSubmitOrder->styleSheet(), "QPushButton { min-height: 2em; }");
}
