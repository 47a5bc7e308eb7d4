/*
 * Builds the page that holds the TAD controls and fills in its texts, in two steps that must run
 * in that order. Setup creates the widgets, nests them in frames and layouts, and stores each
 * pointer in a member of the page struct; retranslation then goes through those members and sets
 * captions, tooltips and suffixes. Three constant tables describe the repeated controls, so both
 * steps find the same widgets through pointers to members. No signal is connected here, and no
 * default is checked in the ring type, direction or axis choices, so behaviour has to come from
 * the code that uses the page.
 */
#include "ui_pagetadslocator.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QIcon>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

#include <limits>

#include "ui_formparts.h"

using namespace formparts;

namespace {

using Page = Ui_PageTadsLocator;

// A TAD position of the grid: caption above pick button, two columns wide.
struct Position {
    // These are pointers to members, not to widgets: they name a slot in the page struct and are
    // resolved with this->* at run time. That lets the table be constant and filled before any
    // widget exists.
    QLabel* Page::*label;
    QPushButton* Page::*pick;
    const char* labelName;
    const char* pickName;
    // Source text only. QT_TRANSLATE_NOOP marks it for extraction under the "MainWindow" context
    // but does not translate it, so the language is chosen when the retranslation step runs, not
    // at program start.
    const char* caption;
    int row, column;  // the caption's cell; the button lies one row below
};
// Rows 0-1, 3-4 and 5-6 each hold a pair of captions and buttons; row 2 stays free for the centre
// tool. For example, "Posterior right" at (3, 0) puts its caption in row 3 and its button in row
// 4, both over columns 0 and 1, so the next pair can start no higher than row 5.
const Position kPositions[] = {
    {&Page::lbArm0_2, &Page::pbPickTADS1, "lbArm0_2", "pbPickTADS1", QT_TRANSLATE_NOOP("MainWindow", "Anterior right"),
     0, 0},
    {&Page::lbArm1_2, &Page::pbPickTADS2, "lbArm1_2", "pbPickTADS2", QT_TRANSLATE_NOOP("MainWindow", "Anterior left"),
     0, 2},
    {&Page::lbArm2_2, &Page::pbPickTADS3, "lbArm2_2", "pbPickTADS3",
     QT_TRANSLATE_NOOP("MainWindow", "Posterior right"), 3, 0},
    {&Page::lbArm3_2, &Page::pbPickTADS4, "lbArm3_2", "pbPickTADS4", QT_TRANSLATE_NOOP("MainWindow", "Posterior left"),
     3, 2},
    {&Page::lbArm2_3, &Page::pbPickTADS5, "lbArm2_3", "pbPickTADS5", QT_TRANSLATE_NOOP("MainWindow", "Optional right"),
     5, 0},
    {&Page::lbArm3_3, &Page::pbPickTADS6, "lbArm3_3", "pbPickTADS6", QT_TRANSLATE_NOOP("MainWindow", "Optional left"),
     5, 2},
};

// Ring and arm spin boxes: no keyboard focus, stepped with their arrows.
struct RingBox {
    // The member that receives the created spin box; setup writes it and the retranslation step
    // reads it back to set the suffix.
    QDoubleSpinBox* Page::*box;
    const char* name;
    // Range and initial value handed to the spin box. kNone is passed on unchanged in place of a
    // number for boxes that have no initial value of their own in this table.
    double minimum, maximum, value;
};
// The order is a contract with setup, which picks entries by the literal indices 0 to 4: ring
// diameter, ring height, hole diameter, custom ring height, arm thickness. Moving an entry would
// put a different box beside an unchanged label, with no compile error.
const RingBox kRingBoxes[] = {
    {&Page::dsbRingDiameter, "dsbRingDiameter", 4.3, 6.0, kNone},
    {&Page::dsbRingHeight, "dsbRingHeight", 1.0, 3.0, kNone},
    {&Page::dsbCustomRingHoleDiameter, "dsbCustomRingHoleDiameter", 1.0, 3.0, 2.25},
    {&Page::dsbCustomRingHeight, "dsbCustomRingHeight", 1.0, 5.0, kNone},
    {&Page::dsbArmThickness, "dsbArmThickness", 1.0, 3.0, 1.0},
};

// The axis check boxes, two to a row: position n in cell ((n-1)/2, (n-1)%2).
struct Axis {
    // As in the position table, this is a slot in the page struct, written by setup and
    // dereferenced by the retranslation step.
    QCheckBox* Page::*box;
    const char* name;
    // Untranslated source text; the line break in it is part of the lookup key, so a change here
    // needs the same change in the translation files.
    const char* text;
};
// The order matches the position table, so axis n and pick button n stand for the same place.
// Setup walks exactly six entries with a literal count, while the retranslation loop walks the
// whole array; an added entry needs both to agree, or its null box would be dereferenced.
const Axis kAxes[] = {
    {&Page::cbTADSaxis1, "cbTADSaxis1", QT_TRANSLATE_NOOP("MainWindow", "Anterior\nright")},
    {&Page::cbTADSaxis2, "cbTADSaxis2", QT_TRANSLATE_NOOP("MainWindow", "Anterior\nleft")},
    {&Page::cbTADSaxis3, "cbTADSaxis3", QT_TRANSLATE_NOOP("MainWindow", "Posterior\nright")},
    {&Page::cbTADSaxis4, "cbTADSaxis4", QT_TRANSLATE_NOOP("MainWindow", "Posterior\nleft")},
    {&Page::cbTADSaxis5, "cbTADSaxis5", QT_TRANSLATE_NOOP("MainWindow", "Optional\nright")},
    {&Page::cbTADSaxis6, "cbTADSaxis6", QT_TRANSLATE_NOOP("MainWindow", "Optional\nleft")},
};


}  // namespace

// Creates every widget once and records it in the struct. A second call would overwrite the
// pointers with a new page and leave the first one to whoever holds it. The texts of the page are
// not set here.
QWidget* Ui_PageTadsLocator::setupPageTadsLocator()
{
    // Without a parent the page belongs to the caller until it is put into another widget. The
    // widgets below hang from it directly or through the scroll area, so deleting the page deletes
    // them too and leaves the struct's pointers dangling.
    pageTadsLocator = new QWidget();
    pageTadsLocator->setObjectName("pageTadsLocator");
    // The rule selects by object name, so it reaches just the scrolled contents widget. It must
    // keep the name set further down, or the transparent background is lost.
    pageTadsLocator->setStyleSheet("QWidget#scrollAreaWidgetTads { background:transparent; }");
    tadsVL = on<QVBoxLayout>(pageTadsLocator, 0, 0, 0, 0);
    scrollAreaTads = named<QScrollArea>(pageTadsLocator, "scrollAreaTads");
    scrollAreaTads->setFocusPolicy(Qt::NoFocus);
    scrollAreaTads->setFrameShape(QFrame::NoFrame);
    scrollAreaTads->setFrameShadow(QFrame::Plain);
    // With the horizontal bar off, contents wider than the viewport are clipped and cannot be
    // scrolled to, so wide additions need to wrap or shrink.
    scrollAreaTads->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the scroll area resize the contents widget to the viewport's width. The geometry set
    // below is therefore just a starting size, not a fixed one.
    scrollAreaTads->setWidgetResizable(true);
    // Created without a parent; the scroll area takes ownership when setWidget is called at the
    // end.
    scrollAreaWidgetTads = new QWidget();
    scrollAreaWidgetTads->setObjectName("scrollAreaWidgetTads");
    scrollAreaWidgetTads->setGeometry(QRect(0, 0, 264, 1350));
    QWidget* contents = scrollAreaWidgetTads;
    tadsContentsVL = on<QVBoxLayout>(contents, 12, 12, 0, 0);

    // The positions around the centre tool.
    frTadRef = frame(contents, "frTadRef", QFrame::NoFrame, QFrame::Raised);
    tadRefVL = on<QVBoxLayout>(frTadRef, 0, 0, 0, 0);
    tadPositionsGL = nested<QGridLayout>();
    for (const Position& p : kPositions) {
        // The test fires once, on the third table entry, so the centre tool is created after the
        // anterior controls and before the posterior ones. Its cell is explicit, so this order
        // affects the default tab order but not the layout. If no entry had row 3 and column 0,
        // the tool would never be built and the retranslation step would dereference null
        // pointers.
        if (p.row == 3 && p.column == 0) {  // the centre tool, between the anterior and posterior rows
            swCentralTool = named<QStackedWidget>(frTadRef, "swCentralTool");
            // First page added to the stack, so it gets index 0 and is the one shown initially;
            // this has to agree with CentralToolIconPage.
            Page1 = new QWidget();
            Page1->setObjectName("Page1");
            page1HL = on<QHBoxLayout>(Page1, -1, 1, -1, -1);
            tbRPEIcon_TADS = named<QToolButton>(Page1, "tbRPEIcon_TADS");
            tbRPEIcon_TADS->setStyleSheet("color: rgb(255, 255, 255);");
            QIcon screw;
            screw.addFile(":/icons/Resources/Icons/K3158D.png", QSize(), QIcon::Normal, QIcon::Off);
            tbRPEIcon_TADS->setIcon(screw);
            tbRPEIcon_TADS->setIconSize(QSize(90, 90));
            // The caption is drawn below the picture, so the text set by the retranslation step
            // shows together with the icon.
            tbRPEIcon_TADS->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            page1HL->addWidget(tbRPEIcon_TADS);
            swCentralTool->addWidget(Page1);
            // Second page added, hence index 1, as CentralToolAbortPage expects. Swapping the two
            // addWidget calls would swap what those constants show.
            page = new QWidget();
            page->setObjectName("page");
            pageVL = on<QVBoxLayout>(page);
            pbAbortIdentification = button(page, "pbAbortIdentification");
            pageVL->addWidget(pbAbortIdentification);
            swCentralTool->addWidget(page);
            // The grid is four columns wide because each position spans two; starting at column 1
            // with a span of two centres the tool between the right and left positions.
            tadPositionsGL->addWidget(swCentralTool, 2, 1, 1, 2);
        }
        // The created label is stored through the table's member pointer, so from here on lbArm0_2
        // and its siblings are usable by name as well.
        this->*p.label = centredLabel(frTadRef, p.labelName);
        tadPositionsGL->addWidget(this->*p.label, p.row, p.column, 1, 2);
        this->*p.pick = button(frTadRef, p.pickName);
        // The button goes one row below its caption with the same span. For "Optional left" at (5,
        // 2) that is row 6, columns 2 and 3.
        tadPositionsGL->addWidget(this->*p.pick, p.row + 1, p.column, 1, 2);
    }
    tadRefVL->addLayout(tadPositionsGL);
    pbConfirmManualPosition = tallButton(frTadRef, "pbConfirmManualPosition");
    tadRefVL->addWidget(pbConfirmManualPosition);
    tadsContentsVL->addWidget(frTadRef);
    line_38 = hLine(contents, "line_38");
    tadsContentsVL->addWidget(line_38);

    // Rings.
    lbRings = label(contents, "lbRings");
    tadsContentsVL->addWidget(lbRings);
    frRingTypes = plainFrame(contents, "frRingTypes");
    ringTypesHL = on<QHBoxLayout>(frRingTypes, 0, 0, 0, 0);
    lbRingType = label(frRingTypes, "lbRingType");
    lbRingType->setWordWrap(true);
    ringTypesHL->addWidget(lbRingType);
    cbRingTolerant_TADS = named<QCheckBox>(frRingTypes, "cbRingTolerant_TADS");
    cbRingOvalized_TADS = named<QCheckBox>(frRingTypes, "cbRingOvalized_TADS");
    for (QCheckBox* ring : {cbRingTolerant_TADS, cbRingOvalized_TADS}) {
        // Check boxes are normally independent; auto-exclusion makes these two act as one choice,
        // since Qt applies it among siblings of the same parent. Both must stay children of
        // frRingTypes. Neither is checked here, and once one is, a click cannot clear it without
        // checking the other.
        ring->setAutoExclusive(true);
        // Equal stretch gives both boxes the same share of the spare width, while the label before
        // them gets none.
        ringTypesHL->addWidget(ring, 1);
    }
    tadsContentsVL->addWidget(frRingTypes);
    // Creates the box for table entry i, stores it in its member and returns it, so that the call
    // can stand directly inside addWidget. The index is not checked, and parent must be the widget
    // whose layout receives the box.
    auto ringBox = [this](QWidget* parent, int i) {
        const RingBox& r = kRingBoxes[i];
        // The same 0.1 is passed for all five boxes; the table varies just the range and the
        // initial value.
        this->*r.box = spinBox(parent, r.name, r.minimum, r.maximum, 0.1, r.value);
        (this->*r.box)->setFocusPolicy(Qt::NoFocus);
        return this->*r.box;
    };
    // This row sits in a bare layout with contents as parent, so its label and box have to be
    // hidden one by one, unlike the ring height row, which has a frame of its own.
    ringDiameterGL = nested<QGridLayout>(-1, 0, -1, -1);
    lbRingDiameter = label(contents, "lbRingDiameter");
    ringDiameterGL->addWidget(lbRingDiameter, 0, 0);
    ringDiameterGL->addWidget(ringBox(contents, 0), 0, 1);
    tadsContentsVL->addLayout(ringDiameterGL);
    // Label and box are children of this frame, so hiding or disabling the frame covers both at
    // once.
    frRingHeight = plainFrame(contents, "frRingHeight");
    ringHeightGL = on<QGridLayout>(frRingHeight, 0, 0, 0, 0);
    lbRingHeight = label(frRingHeight, "lbRingHeight");
    ringHeightGL->addWidget(lbRingHeight, 0, 0);
    ringHeightGL->addWidget(ringBox(frRingHeight, 1), 0, 1);
    tadsContentsVL->addWidget(frRingHeight);
    // Outer frame for the manual ring values and the redefine button. The inner frame holds just
    // the values, so they can be hidden while the button stays visible.
    frRingsParams = frame(contents, "frRingsParams", QFrame::NoFrame, QFrame::Plain);
    ringsParamsVL = on<QVBoxLayout>(frRingsParams, 0, 0, 0, 0);
    frRingManualParams = plainFrame(frRingsParams, "frRingManualParams");
    glRings = on<QGridLayout>(frRingManualParams, 0, 0, 0, 0);
    glRings->setObjectName("glRings");
    lbCustomRingHoleDiameter = label(frRingManualParams, "lbCustomRingHoleDiameter");
    glRings->addWidget(lbCustomRingHoleDiameter, 1, 0);
    // Entry 2 is the hole diameter, the one ring value that starts from a number in the table:
    // 2.25 within 1.0 to 3.0.
    glRings->addWidget(ringBox(frRingManualParams, 2), 1, 1);
    lbCustomRingHeight = label(frRingManualParams, "lbCustomRingHeight");
    glRings->addWidget(lbCustomRingHeight, 2, 0);
    glRings->addWidget(ringBox(frRingManualParams, 3), 2, 1);
    ringsParamsVL->addWidget(frRingManualParams);
    pbRedefineRingSizes = button(frRingsParams, "pbRedefineRingSizes");
    ringsParamsVL->addWidget(pbRedefineRingSizes);
    tadsContentsVL->addWidget(frRingsParams);

    // TAD arms.
    frTADArmsParams = plainFrame(contents, "frTADArmsParams");
    // In spite of its name, this grid holds the arm controls, not ring values. The separator is
    // inside the same frame and disappears along with them.
    glManualRings = on<QGridLayout>(frTADArmsParams, 0, 0, 0, 0);
    glManualRings->setObjectName("glManualRings");
    line_53 = hLine(frTADArmsParams, "line_53");
    glManualRings->addWidget(line_53, 0, 0, 1, 2);
    label_14 = label(frTADArmsParams, "label_14");
    glManualRings->addWidget(label_14, 3, 0, 1, 2);
    lbArmThickness = label(frTADArmsParams, "lbArmThickness");
    glManualRings->addWidget(lbArmThickness, 4, 0);
    // Entry 4 is the arm thickness, which starts at 1.0, its minimum, so it can only be raised at
    // first.
    glManualRings->addWidget(ringBox(frTADArmsParams, 4), 4, 1);
    tadsContentsVL->addWidget(frTADArmsParams);
    line_2 = hLine(contents, "line_2");
    tadsContentsVL->addWidget(line_2);

    // Common insertion direction.
    cbTadsAxis = named<QCheckBox>(contents, "cbTadsAxis");
    tadsContentsVL->addWidget(cbTadsAxis);
    frTadsAxis = frame(contents, "frTadsAxis", QFrame::NoFrame, QFrame::Plain);
    tadsAxisVL = on<QVBoxLayout>(frTadsAxis, 0, 0, 0, 0);
    insertDirectionGL = nested<QGridLayout>(-1, 10, -1, 10);
    rbUseModelInsertDirection = named<QRadioButton>(frTadsAxis, "rbUseModelInsertDirection");
    rbUseAverageInsertDirection = named<QRadioButton>(frTadsAxis, "rbUseAverageInsertDirection");
    // Radio buttons exclude their siblings by default. With that turned off each one toggles
    // alone, so both may be on or both off unless the code that uses the page keeps them apart.
    for (QRadioButton* direction : {rbUseModelInsertDirection, rbUseAverageInsertDirection})
        direction->setAutoExclusive(false);
    insertDirectionGL->addWidget(rbUseModelInsertDirection, 0, 0);
    insertDirectionGL->addWidget(rbUseAverageInsertDirection, 0, 1);
    tadsAxisVL->addLayout(insertDirectionGL);
    label_35 = label(frTadsAxis, "label_35");
    label_35->setWordWrap(true);
    tadsAxisVL->addWidget(label_35);
    tadsAxisGL = nested<QGridLayout>(-1, 10, -1, -1);
    tadsAxisGL->setVerticalSpacing(10);
    // Table index i is the position number minus one. For cbTADSaxis4, i is 3, which gives row 1,
    // column 1: posterior left, on the same side as in the position grid.
    for (int i = 0; i < 6; ++i) {
        this->*kAxes[i].box = named<QCheckBox>(frTadsAxis, kAxes[i].name);
        tadsAxisGL->addWidget(this->*kAxes[i].box, i / 2, i % 2);
    }
    tadsAxisVL->addLayout(tadsAxisGL);
    line_39 = hLine(frTadsAxis, "line_39");
    tadsAxisVL->addWidget(line_39);
    tadsContentsVL->addWidget(frTadsAxis);

    // The additional reference model.
    frAdditionalTadRef = frame(contents, "frAdditionalTadRef", QFrame::NoFrame, QFrame::Raised);
    additionalTadRefHL = on<QHBoxLayout>(frAdditionalTadRef, 0, 0, 0, 0);
    pbImportUpperRefAdditional = tallButton(frAdditionalTadRef, "pbImportUpperRefAdditional");
    additionalTadRefHL->addWidget(pbImportUpperRefAdditional);
    pbEditRefAdditional = button(frAdditionalTadRef, "pbEditRefAdditional");
    additionalTadRefHL->addWidget(pbEditRefAdditional);
    pbRemoveUpperRefAdditional = tallButton(frAdditionalTadRef, "pbRemoveUpperRefAdditional");
    additionalTadRefHL->addWidget(pbRemoveUpperRefAdditional);
    tadsContentsVL->addWidget(frAdditionalTadRef);
    frAdditionalsModel = frame(contents, "frAdditionalsModel", QFrame::NoFrame, QFrame::Plain);
    additionalsModelVL = on<QVBoxLayout>(frAdditionalsModel, 0, 0, 0, 0);
    label_2 = label(frAdditionalsModel, "label_2");
    additionalsModelVL->addWidget(label_2);
    pbAlignRefModel = button(frAdditionalsModel, "pbAlignRefModel", true);
    additionalsModelVL->addWidget(pbAlignRefModel);
    // The undo and reset buttons share one row, nested between the three-point alignment button
    // and the fine registration button.
    alignPointsHL = nested<QHBoxLayout>(-1, 0, -1, -1);
    pbUndoLastPoint = tallButton(frAdditionalsModel, "pbUndoLastPoint");
    alignPointsHL->addWidget(pbUndoLastPoint);
    pbResetPairPoints = tallButton(frAdditionalsModel, "pbResetPairPoints");
    alignPointsHL->addWidget(pbResetPairPoints);
    additionalsModelVL->addLayout(alignPointsHL);
    pbAlignFineRefModel = button(frAdditionalsModel, "pbAlignFineRefModel");
    additionalsModelVL->addWidget(pbAlignFineRefModel);
    tadsContentsVL->addWidget(frAdditionalsModel);
    line_32 = hLine(contents, "line_32");
    tadsContentsVL->addWidget(line_32);
    pbResetToOriginal = button(contents, "pbResetToOriginal");
    pbResetToOriginal->setStyleSheet("QLabel{min-height: 2em;}");  // a label rule: the button keeps its height
    tadsContentsVL->addWidget(pbResetToOriginal);
    tadsContentsSpacer = vSpacer(20, 50);
    // The layout takes ownership of the spacer, which is not a widget and so would not be deleted
    // by a parent widget.
    tadsContentsVL->addItem(tadsContentsSpacer);
    // Must directly follow the addItem call, because it addresses the last item. The spacer then
    // absorbs the spare height and the controls above stay packed at the top.
    tadsContentsVL->setStretch(tadsContentsVL->count() - 1, 1);

    // Done once the contents widget has its layout and children; Qt needs the layout in place at
    // this point for the contents to be shown and sized properly.
    scrollAreaTads->setWidget(scrollAreaWidgetTads);
    tadsVL->addWidget(scrollAreaTads);
    return pageTadsLocator;
}

// Needs a completed setup, since it dereferences the members without checks. It sets just texts,
// tooltips and suffixes, so it can be repeated after a language change without losing values or
// check states.
void Ui_PageTadsLocator::retranslatePageTadsLocator()
{
    for (const Position& p : kPositions) {
        (this->*p.label)->setText(translated(p.caption));
        (this->*p.pick)->setText(QCoreApplication::translate("MainWindow", "Identify"));
        (this->*p.pick)->setToolTip(
            QCoreApplication::translate("MainWindow", "Pick a point on the upper flat surface of the ScanBody"));
    }
    tbRPEIcon_TADS->setText(QCoreApplication::translate("MainWindow", "K3158"));
    pbAbortIdentification->setText(QCoreApplication::translate("MainWindow", "Abort\nidentification"));
    pbConfirmManualPosition->setText(QCoreApplication::translate("MainWindow", "Confirm position"));
    lbRings->setText(QCoreApplication::translate("MainWindow", "Ring parameters"));
    lbRingType->setText(QCoreApplication::translate("MainWindow", "Ring Type:"));
    cbRingTolerant_TADS->setText(QCoreApplication::translate("MainWindow", "Standard"));
    cbRingOvalized_TADS->setText(QCoreApplication::translate("MainWindow", "Ovalized"));
    lbRingDiameter->setText(QCoreApplication::translate("MainWindow", "External diameter"));
    lbRingHeight->setText(QCoreApplication::translate("MainWindow", "Height"));
    lbCustomRingHoleDiameter->setText(QCoreApplication::translate("MainWindow", "Hole diameter"));
    lbCustomRingHeight->setText(QCoreApplication::translate("MainWindow", "Height"));
    pbRedefineRingSizes->setText(QCoreApplication::translate("MainWindow", "Redefine ring parameters"));
    label_14->setText(QCoreApplication::translate("MainWindow", "TAD arm's parameters"));
    lbArmThickness->setText(QCoreApplication::translate("MainWindow", "Arm thickness"));
    // The suffix is display text and does not alter the value of a box. It has no leading space,
    // so the unit follows the digits directly.
    for (const RingBox& r : kRingBoxes) (this->*r.box)->setSuffix(QCoreApplication::translate("MainWindow", "mm"));
    cbTadsAxis->setText(QCoreApplication::translate("MainWindow", "Use a common insertion direction"));
    rbUseModelInsertDirection->setText(QCoreApplication::translate("MainWindow", "Framework\ninsertion\ndirection"));
    rbUseModelInsertDirection->setToolTip(QCoreApplication::translate(
        "MainWindow", "Uses the vertical insertion direction of the model for all selected TAD axes"));
    rbUseAverageInsertDirection->setText(
        QCoreApplication::translate("MainWindow", "Average of\nselected axis\ndirection"));
    rbUseAverageInsertDirection->setToolTip(QCoreApplication::translate(
        "MainWindow", "Use the average direction of the selected TADs axes as common insertion direction"));
    label_35->setText(
        QCoreApplication::translate("MainWindow", "Select the TADs axes to be unified to a common insertion direction"));
    // The captions differ per axis, but all six boxes share one tooltip.
    for (const Axis& a : kAxes) {
        (this->*a.box)->setText(translated(a.text));
        (this->*a.box)->setToolTip(
            QCoreApplication::translate("MainWindow", "check it for enable a common\ninsert direction on this TAD"));
    }
    pbImportUpperRefAdditional->setText(QCoreApplication::translate("MainWindow", "Import\nmodel"));
    pbImportUpperRefAdditional->setToolTip(
        QCoreApplication::translate("MainWindow", "Import an additional reference model with scan body"));
    pbEditRefAdditional->setText(QCoreApplication::translate("MainWindow", "Edit\nmodel"));
    pbEditRefAdditional->setToolTip(QCoreApplication::translate("MainWindow", "Edit model"));
    pbRemoveUpperRefAdditional->setText(QCoreApplication::translate("MainWindow", "Remove\nmodel"));
    pbRemoveUpperRefAdditional->setToolTip(
        QCoreApplication::translate("MainWindow", "Remove the additional reference model"));
    label_2->setText(QCoreApplication::translate("MainWindow", "Additional scan body model"));
    pbAlignRefModel->setText(QCoreApplication::translate("MainWindow", "Align with 3 points"));
    pbAlignRefModel->setToolTip(
        QCoreApplication::translate("MainWindow", "Align the additional reference model with 3 pairs of points"));
    pbUndoLastPoint->setText(QCoreApplication::translate("MainWindow", "Undo\nlast point"));
    pbUndoLastPoint->setToolTip(QCoreApplication::translate("MainWindow", "Redefine last selected point"));
    pbResetPairPoints->setText(QCoreApplication::translate("MainWindow", "Reset\npairs"));
    pbResetPairPoints->setToolTip(QCoreApplication::translate("MainWindow", "Reset the aligment points"));
    pbAlignFineRefModel->setText(QCoreApplication::translate("MainWindow", "Register model"));
    pbAlignFineRefModel->setToolTip(
        QCoreApplication::translate("MainWindow", "Complete the aligment of the additional reference model"));
    pbResetToOriginal->setText(QCoreApplication::translate("MainWindow", "Reset to original model"));
    pbResetToOriginal->setToolTip(QCoreApplication::translate("MainWindow", "Reset all removing the identified TADS"));
}
