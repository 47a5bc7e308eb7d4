/*
 * Builds the page for editing the arms and hooks, largely by walking constant tables instead of
 * repeating code per widget. A table row couples pointers to members of Ui_PageArms with object
 * names; setupPageArms creates the widgets and stores them through those pointers, and
 * retranslatePageArms walks the same tables to set the texts, so the setup has to come first. The
 * page is a scroll area with its parts stacked vertically: the arm grid, disabled parameter boxes,
 * the additional arms with the hooks, and a preview button. Positions in the tables carry meaning,
 * since the loops pick cells, texts and captions by index.
 */
#include "ui_pagearms.h"

#include <QCoreApplication>
#include <QIcon>
#include <QListWidget>
#include <QScrollArea>
#include <QToolButton>

#include "armnames.h"
#include "ui_formparts.h"

using namespace formparts;

namespace {

// The eight arm positions: frame, label and button by arm number (the label
// reads the row's caption, armnames::armRowCaption).
struct Arm {
    // Pointers to members say which field of the record to use without needing an object, so the
    // table can be constant. this->*a.frame then reads or assigns that field of the page at hand.
    QFrame* Ui_PageArms::*frame;
    QLabel* Ui_PageArms::*label;
    QPushButton* Ui_PageArms::*button;
    const char* frameName;
    const char* labelName;
    const char* buttonName;
};
// The position in the table is the arm number: retranslatePageArms passes the same index to
// armRowCaption, so swapping two rows would swap their captions. The table needs a full ArmCount
// rows, because a row left out would hold null member pointers that the loops then dereference.
const Arm kArms[Ui_PageArms::ArmCount] = {
    {&Ui_PageArms::frArm0, &Ui_PageArms::lbArm0, &Ui_PageArms::pbArm0, "frArm0", "lbArm0", "pbArm0"},
    {&Ui_PageArms::frArm1, &Ui_PageArms::lbArm1, &Ui_PageArms::pbArm1, "frArm1", "lbArm1", "pbArm1"},
    {&Ui_PageArms::frArm2, &Ui_PageArms::lbArm2, &Ui_PageArms::pbArm2, "frArm2", "lbArm2", "pbArm2"},
    {&Ui_PageArms::frArm3, &Ui_PageArms::lbArm3, &Ui_PageArms::pbArm3, "frArm3", "lbArm3", "pbArm3"},
    {&Ui_PageArms::frArm4, &Ui_PageArms::lbArm4, &Ui_PageArms::pbArm4, "frArm4", "lbArm4", "pbArm4"},
    {&Ui_PageArms::frArm5, &Ui_PageArms::lbArm5, &Ui_PageArms::pbArm5, "frArm5", "lbArm5", "pbArm5"},
    {&Ui_PageArms::frArm6, &Ui_PageArms::lbArm6, &Ui_PageArms::pbArm6, "frArm6", "lbArm6", "pbArm6"},
    {&Ui_PageArms::frArm7, &Ui_PageArms::lbArm7, &Ui_PageArms::pbArm7, "frArm7", "lbArm7", "pbArm7"},
};
// Cells of the arms in gridLayoutArms (the side arms 4 and 5 sit in hlCentralArmsWidgets).
struct Cell {
    int arm, row, column;
};
// The grid has four columns and a frame spans two of them, so column 0 means the left half and
// column 2 the right. {3, 4, 2} puts arm 3 in row 4, columns 2 and 3. Row 3 is left free for the
// central row with the picture, and row 6 takes the closing line.
const Cell kArmCells[] = {{0, 0, 0}, {1, 0, 2}, {2, 4, 0}, {3, 4, 2}, {6, 5, 0}, {7, 5, 2}};

// The hook columns: label, then move, flip, remove and convert one under the
// other (two abreast leave them narrower than their texts).
struct HookColumn {
    QVBoxLayout* Ui_PageArms::*layout;
    QLabel* Ui_PageArms::*label;
    QGridLayout* Ui_PageArms::*grid;
    // The order is move, flip, remove, convert. kHookTexts and kHookTips are read with the same
    // index, so all three have to stay in step: index 3 gives pbConvertLeftHook or
    // pbConvertRightHook the text "Convert".
    QPushButton* Ui_PageArms::*buttons[4];
    const char* labelName;
    const char* buttonNames[4];
};
// Entry 0 is the left column and entry 1 the right one; setupPageArms derives the grid column from
// this position.
const HookColumn kHookColumns[2] = {
    {&Ui_PageArms::leftHookVL,
     &Ui_PageArms::label_41,
     &Ui_PageArms::leftHookGL,
     {&Ui_PageArms::pbEditLeftHook, &Ui_PageArms::pbFlipLeftHook, &Ui_PageArms::pbRemoveLeftHook,
      &Ui_PageArms::pbConvertLeftHook},
     "label_41",
     {"pbEditLeftHook", "pbFlipLeftHook", "pbRemoveLeftHook", "pbConvertLeftHook"}},
    {&Ui_PageArms::rightHookVL,
     &Ui_PageArms::label_42,
     &Ui_PageArms::rightHookGL,
     {&Ui_PageArms::pbEditRightHook, &Ui_PageArms::pbFlipRightHook, &Ui_PageArms::pbRemoveRightHook,
      &Ui_PageArms::pbConvertRightHook},
     "label_42",
     {"pbEditRightHook", "pbFlipRightHook", "pbRemoveRightHook", "pbConvertRightHook"}},
};
// Texts and tooltips of the four kinds of hook button, in the grid's order.
const char* const kHookTexts[4] = {QT_TRANSLATE_NOOP("MainWindow", "Move"), QT_TRANSLATE_NOOP("MainWindow", "Flip"),
                                   QT_TRANSLATE_NOOP("MainWindow", "Remove"),
                                   QT_TRANSLATE_NOOP("MainWindow", "Convert")};
// QT_TRANSLATE_NOOP leaves the string as it is and merely marks it for the translation tools. The
// lookup happens in retranslatePageArms, so the table can be a constant and still follow a change
// of language.
const char* const kHookTips[4] = {QT_TRANSLATE_NOOP("MainWindow", "Move and orient the hook"),
                                  QT_TRANSLATE_NOOP("MainWindow", "Flip the hook"),
                                  QT_TRANSLATE_NOOP("MainWindow", "Remove the hook"),
                                  QT_TRANSLATE_NOOP("MainWindow", "Convert the hook as additional arm")};


}  // namespace

// The page is returned without a parent, and texts are left to retranslatePageArms. Scroll area,
// frames and layouts are nested from the outside in, and the order of the addWidget calls on
// armsContentsVL is the order on screen.
QWidget* Ui_PageArms::setupPageArms()
{
    pageArms = new QWidget();
    pageArms->setObjectName("pageArms");
    // The selectors match object names, so renaming scrollAreaWidgetArms or frPreviewFrame would
    // silently lose their transparent background.
    pageArms->setStyleSheet("QWidget#scrollAreaWidgetArms,\nQFrame#frPreviewFrame  { background:transparent; }");
    armsVL = on<QVBoxLayout>(pageArms, 0, 0, 0, 0);

    scrollAreaArms = named<QScrollArea>(pageArms, "scrollAreaArms");
    scrollAreaArms->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    scrollAreaArms->setFrameShape(QFrame::NoFrame);
    scrollAreaArms->setFrameShadow(QFrame::Plain);
    // Without a horizontal bar, contents wider than the viewport are cut off with no hint to the
    // user. The 290 pixel caps on the frames below limit how wide they can grow.
    scrollAreaArms->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollAreaArms->setWidgetResizable(true);
    scrollAreaWidgetArms = new QWidget();
    scrollAreaWidgetArms->setObjectName("scrollAreaWidgetArms");
    // Just a starting size: with setWidgetResizable(true) the scroll area resizes its contents to
    // fit the viewport.
    scrollAreaWidgetArms->setGeometry(QRect(0, 0, 292, 1171));
    QWidget* contents = scrollAreaWidgetArms;
    armsContentsVL = on<QVBoxLayout>(contents, 2, 0, 0, 0);

    // The arm positions around the screw picture.
    frArms = plainFrame(contents, "frArms");
    frArms->setMaximumSize(QSize(290, 16777215));
    gridLayoutArms = on<QGridLayout>(frArms, 9, 9, 2, 9);
    gridLayoutArms->setObjectName("gridLayoutArms");
    for (int i = 0; i < ArmCount; ++i) {
        const Arm& a = kArms[i];
        // Arms 4 and 5 stand left and right of the screw picture and are laid out differently from
        // the other six.
        const bool side = i == 4 || i == 5;
        QFrame* f = side ? plainFrame(frArms, a.frameName) : frame(frArms, a.frameName, QFrame::NoFrame, QFrame::Plain);
        this->*a.frame = f;
        // The side arms flank the screw picture: no side margins, so that their
        // buttons keep the width of their text.
        armVL[i] = side ? on<QVBoxLayout>(f, 0, 11, 0, 11) : on<QVBoxLayout>(f, 0, 0, 0, 0);
        if (side) {
            // i - 4 maps arms 4 and 5 to spacer slots 0 and 1. One spacer above and one below keep
            // the label and button at mid-height beside the taller picture.
            armTopSpacer[i - 4] = vSpacer();
            armVL[i]->addItem(armTopSpacer[i - 4]);
        }
        this->*a.label = centredLabel(f, a.labelName);
        armVL[i]->addWidget(this->*a.label);
        this->*a.button = button(f, a.buttonName);
        armVL[i]->addWidget(this->*a.button);
        if (side) {
            armBottomSpacer[i - 4] = vSpacer();
            armVL[i]->addItem(armBottomSpacer[i - 4]);
        }
    }
    // Arms 4 and 5 have no entry in kArmCells; they are added to the central row below. The frames
    // must already be stored in their members, which the loop above has done.
    for (const Cell& c : kArmCells) gridLayoutArms->addWidget(this->*kArms[c.arm].frame, c.row, c.column, 1, 2);
    hlCentralArmsWidgets = nested<QHBoxLayout>(-1, 0, -1, -1);
    hlCentralArmsWidgets->setObjectName("hlCentralArmsWidgets");
    hlCentralArmsWidgets->setSpacing(0);
    // The order of adding is the order from left to right: arm 4, the picture, arm 5.
    hlCentralArmsWidgets->addWidget(frArm4);
    tbRPEIcon_Arms = named<QToolButton>(frArms, "tbRPEIcon_Arms");
    tbRPEIcon_Arms->setStyleSheet("color: rgb(255, 255, 255);");
    QIcon screw;
    // The path points into the resources built into the program. If the resource is absent, Qt
    // reports no error and the button shows no picture.
    screw.addFile(":/icons/Resources/Icons/K3158D.png", QSize(), QIcon::Normal, QIcon::Off);
    tbRPEIcon_Arms->setIcon(screw);
    tbRPEIcon_Arms->setIconSize(QSize(90, 90));
    tbRPEIcon_Arms->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    hlCentralArmsWidgets->addWidget(tbRPEIcon_Arms);
    hlCentralArmsWidgets->addWidget(frArm5);
    // Spans all four columns, the width of two arm frames side by side, in the row that kArmCells
    // leaves free.
    gridLayoutArms->addLayout(hlCentralArmsWidgets, 3, 0, 1, 4);
    line_43 = hLine(frArms, "line_43");
    gridLayoutArms->addWidget(line_43, 6, 0, 1, 4);
    armsContentsVL->addWidget(frArms);

    // The arms' parameters, shown only.
    frArmsParams = frame(contents, "frArmsParams", QFrame::NoFrame, QFrame::Raised);
    frArmsParams->setMaximumSize(QSize(290, 16777215));
    armsParamsVL = on<QVBoxLayout>(frArmsParams, 9, 9, 2, 9);
    lb0_Arms = label(frArmsParams, "lb0_Arms");
    armsParamsVL->addWidget(lb0_Arms);
    armsParamsGL = nested<QGridLayout>();
    lb1_Arms = label(frArmsParams, "lb1_Arms");
    armsParamsGL->addWidget(lb1_Arms, 0, 0);
    dsbArmsDiameter_Arms = spinBox(frArmsParams, "dsbArmsDiameter_Arms", 0.8, 3.0, 0.1, 1.6);
    armsParamsGL->addWidget(dsbArmsDiameter_Arms, 0, 1);
    lb3_Arms = label(frArmsParams, "lb3_Arms");
    armsParamsGL->addWidget(lb3_Arms, 1, 0);
    dsbMinDistance_Arms = spinBox(frArmsParams, "dsbMinDistance_Arms", 0.5, 5.0, 0.1, 1.0);
    armsParamsGL->addWidget(dsbMinDistance_Arms, 1, 1);
    lb4_Arms = label(frArmsParams, "lb4_Arms");
    armsParamsGL->addWidget(lb4_Arms, 2, 0);
    dsbTArmsWidth_Arms = spinBox(frArmsParams, "dsbTArmsWidth_Arms", 2.2, 3.2, 0.1);
    armsParamsGL->addWidget(dsbTArmsWidth_Arms, 2, 1);
    // A disabled box still accepts setValue from code, so it can display a value that the user
    // cannot change here. dsbCurrentArmDiameter and dsbMinAddArmDistance further down stay
    // enabled.
    for (QDoubleSpinBox* shown : {dsbArmsDiameter_Arms, dsbMinDistance_Arms, dsbTArmsWidth_Arms}) shown->setEnabled(false);
    armsParamsVL->addLayout(armsParamsGL);
    armsContentsVL->addWidget(frArmsParams);

    // The additional arms and the hooks.
    frAdditionalsArms = frame(contents, "frAdditionalsArms", QFrame::NoFrame, QFrame::Raised);
    frAdditionalsArms->setMaximumSize(QSize(290, 16777215));
    QWidget* extra = frAdditionalsArms;
    additionalArmsVL = on<QVBoxLayout>(extra, 9, 9, 2, 9);
    line_AdditionalArms_0 = hLine(extra, "line_AdditionalArms_0");
    additionalArmsVL->addWidget(line_AdditionalArms_0);
    label_AdditionalArms = label(extra, "label_AdditionalArms");
    additionalArmsVL->addWidget(label_AdditionalArms);
    line_AdditionalArms_1 = hLine(extra, "line_AdditionalArms_1");
    additionalArmsVL->addWidget(line_AdditionalArms_1);
    lwAdditionalsArms = named<QListWidget>(extra, "lwAdditionalsArms");
    lwAdditionalsArms->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    lwAdditionalsArms->setMinimumSize(QSize(0, 100));
    lwAdditionalsArms->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    additionalArmsVL->addWidget(lwAdditionalsArms);
    line_AdditionalArms_2 = hLine(extra, "line_AdditionalArms_2");
    additionalArmsVL->addWidget(line_AdditionalArms_2);
    addArmsHL = nested<QHBoxLayout>(-1, 0, -1, -1);
    // Each pair names the member to fill and the object name to give. std::pair deduces const
    // char* for the literals whatever their length, so the three pairs share one type, as the
    // braced list requires. Their order is the order of the buttons from left to right.
    for (auto [member, name] : {std::pair{&Ui_PageArms::pbAddArm, "pbAddArm"},
                                std::pair{&Ui_PageArms::pbAddConformedArm, "pbAddConformedArm"},
                                std::pair{&Ui_PageArms::pbAddShortArm, "pbAddShortArm"}}) {
        QPushButton* add = button(extra, name);
        add->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // These captions run over three lines, such as "Add\nlinear\narm", so the buttons need
        // more height than the others. The em unit in the style follows the font, so the room
        // grows with larger text.
        add->setMinimumSize(QSize(0, 47));
        add->setStyleSheet("QPushButton{min-height: 2.8em;}");
        this->*member = add;
        addArmsHL->addWidget(add);
    }
    additionalArmsVL->addLayout(addArmsHL);

    // Removing an arm, its diameter, its distance and its segments share one frame, so hiding or
    // disabling that frame affects them together.
    frAddArmsOptions = frame(extra, "frAddArmsOptions", QFrame::NoFrame, QFrame::Plain);
    addArmsOptionsGL = on<QGridLayout>(frAddArmsOptions, 0, 0, 0, 0);
    pbRemoveArm = button(frAddArmsOptions, "pbRemoveArm");
    addArmsOptionsGL->addWidget(pbRemoveArm, 0, 0, 1, 2);
    lbAdditionalArmDiameter = label(frAddArmsOptions, "lbAdditionalArmDiameter");
    addArmsOptionsGL->addWidget(lbAdditionalArmDiameter, 1, 0);
    dsbCurrentArmDiameter = spinBox(frAddArmsOptions, "dsbCurrentArmDiameter", 0.8, 3.0, 0.1, 1.0);
    addArmsOptionsGL->addWidget(dsbCurrentArmDiameter, 1, 1);
    lbAdditionalArmDistances = label(frAddArmsOptions, "lbAdditionalArmDistances");
    addArmsOptionsGL->addWidget(lbAdditionalArmDistances, 2, 0);
    dsbMinAddArmDistance = spinBox(frAddArmsOptions, "dsbMinAddArmDistance", 0.0, 5.0, 0.1, 0.0);
    addArmsOptionsGL->addWidget(dsbMinAddArmDistance, 2, 1);
    pbFlexibilityAdd = tallButton(frAddArmsOptions, "pbFlexibilityAdd");
    pbFlexibilitySub = tallButton(frAddArmsOptions, "pbFlexibilitySub");
    // Both buttons get the same policy and minimum height so that they match in row 3, side by
    // side.
    for (QPushButton* segment : {pbFlexibilityAdd, pbFlexibilitySub}) {
        segment->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        segment->setMinimumSize(QSize(0, 34));
    }
    addArmsOptionsGL->addWidget(pbFlexibilityAdd, 3, 0);
    addArmsOptionsGL->addWidget(pbFlexibilitySub, 3, 1);
    additionalArmsVL->addWidget(frAddArmsOptions);

    frHooks = frame(extra, "frHooks", QFrame::NoFrame, QFrame::Plain);
    hooksGL = on<QGridLayout>(frHooks, 0, 0, 0, 0);
    hooksGL->setHorizontalSpacing(5);
    hooksGL->setVerticalSpacing(6);
    label_37 = label(frHooks, "label_37");
    hooksGL->addWidget(label_37, 0, 0);
    pbPickHookPosition = button(frHooks, "pbPickHookPosition");
    // Three columns are spanned because the hook area below uses column 0 for the left hook, 1 for
    // the dividing line and 2 for the right hook.
    hooksGL->addWidget(pbPickHookPosition, 1, 0, 1, 3);
    line_40 = hLine(frHooks, "line_40");
    hooksGL->addWidget(line_40, 2, 0, 1, 3);
    for (int side = 0; side < 2; ++side) {
        const HookColumn& h = kHookColumns[side];
        // The calls below put this->*h.layout in parentheses because -> binds tighter than ->*;
        // without them the code would not compile.
        this->*h.layout = nested<QVBoxLayout>();
        this->*h.label = centredLabel(frHooks, h.labelName);
        (this->*h.layout)->addWidget(this->*h.label);
        this->*h.grid = nested<QGridLayout>(-1, 0, -1, -1);
        for (int k = 0; k < 4; ++k) {
            // Move, at k == 0, is the one button of the four that passes true as the third
            // argument. The index k is also its grid row, so the buttons stand one under the
            // other.
            this->*h.buttons[k] = button(frHooks, h.buttonNames[k], k == 0);
            (this->*h.grid)->addWidget(this->*h.buttons[k], k, 0);
        }
        (this->*h.layout)->addLayout(this->*h.grid);
        // The dividing line is needed once, so it is made in the second pass. Its place comes from
        // cell (3, 1) and not from the moment it is added.
        if (side == 1) {
            line_42 = vLine(frHooks, "line_42");
            hooksGL->addWidget(line_42, 3, 1);
        }
        hooksGL->addLayout(this->*h.layout, 3, side == 0 ? 0 : 2);
    }
    additionalArmsVL->addWidget(frHooks);
    line_5 = hLine(extra, "line_5");
    additionalArmsVL->addWidget(line_5);
    armsContentsVL->addWidget(frAdditionalsArms);

    // The preview button is a child of the scrolled contents, so it moves with them and is not
    // pinned to the bottom of the page.
    frPreviewFrame = plainFrame(contents, "frPreviewFrame");
    previewArmsHL = on<QHBoxLayout>(frPreviewFrame, 9, 6, 9, 6);
    pbPreview_Arms = button(frPreviewFrame, "pbPreview_Arms");
    pbPreview_Arms->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    previewArmsHL->addWidget(pbPreview_Arms);
    armsContentsVL->addWidget(frPreviewFrame);
    armsContentsSpacer = vSpacer(0, 40);
    armsContentsVL->addItem(armsContentsSpacer);
    // count() - 1 is the item added last, the spacer: with four frames before it the count is 5
    // and the index 4. It takes the spare height and keeps the frames together at the top. The
    // call has to come straight after adding the spacer, or the stretch would land on another
    // item.
    armsContentsVL->setStretch(armsContentsVL->count() - 1, 1);

    // The contents already have their layout here, which Qt asks for before setWidget; the call
    // also makes the scroll area their owner.
    scrollAreaArms->setWidget(scrollAreaWidgetArms);
    armsVL->addWidget(scrollAreaArms);
    return pageArms;
}

// Needs a finished setupPageArms, since the table pointers lead to members that are null until
// then. It changes texts, tooltips and suffixes but not the values in the boxes, so it can be
// repeated when the language changes.
void Ui_PageArms::retranslatePageArms()
{
    for (int k = 0; k < ArmCount; ++k) {
        const Arm& a = kArms[k];
        (this->*a.label)->setText(translated(armnames::armRowCaption(k)));
        (this->*a.button)->setText(QCoreApplication::translate("MainWindow", "Edit"));
    }
    tbRPEIcon_Arms->setText(QCoreApplication::translate("MainWindow", "K3158"));
    lb0_Arms->setText(QCoreApplication::translate("MainWindow", "Arm parameters"));
    lb1_Arms->setText(QCoreApplication::translate("MainWindow", "Diameter"));
    lb3_Arms->setText(QCoreApplication::translate("MainWindow", "Distance from model"));
    lb4_Arms->setText(QCoreApplication::translate("MainWindow", "TAD arm width"));
    // The suffix is display only and value() still returns the bare number. It is added without a
    // space, so 2.2 is followed directly by "mm".
    for (QDoubleSpinBox* box : {dsbArmsDiameter_Arms, dsbMinDistance_Arms, dsbTArmsWidth_Arms, dsbCurrentArmDiameter,
                                dsbMinAddArmDistance})
        box->setSuffix(QCoreApplication::translate("MainWindow", "mm"));
    label_AdditionalArms->setText(QCoreApplication::translate("MainWindow", "Additional arms"));
    pbAddArm->setText(QCoreApplication::translate("MainWindow", "Add\nlinear\narm"));
    pbAddConformedArm->setText(QCoreApplication::translate("MainWindow", "Add\nconformed\narm"));
    pbAddShortArm->setText(QCoreApplication::translate("MainWindow", "Add\nshort\narm"));
    pbRemoveArm->setText(QCoreApplication::translate("MainWindow", "Remove arm"));
    lbAdditionalArmDiameter->setText(QCoreApplication::translate("MainWindow", "Arm diameter"));
    // Shares its source text with lb3_Arms, so one translation entry covers both labels.
    lbAdditionalArmDistances->setText(QCoreApplication::translate("MainWindow", "Distance from model"));
    pbFlexibilityAdd->setText(QCoreApplication::translate("MainWindow", "Append\nsegment"));
    pbFlexibilitySub->setText(QCoreApplication::translate("MainWindow", "Remove\nlast segment"));
    label_37->setText(QCoreApplication::translate("MainWindow", "Delaire hooks"));
    pbPickHookPosition->setText(QCoreApplication::translate("MainWindow", "Add or redefine hook"));
    label_41->setText(QCoreApplication::translate("MainWindow", "Left hook"));
    label_42->setText(QCoreApplication::translate("MainWindow", "Right hook"));
    // Two columns of four buttons: the text depends on k alone, so the left and right buttons of a
    // kind read the same, and label_41 and label_42 tell the sides apart.
    for (const HookColumn& h : kHookColumns)
        for (int k = 0; k < 4; ++k) {
            (this->*h.buttons[k])->setText(translated(kHookTexts[k]));
            (this->*h.buttons[k])->setToolTip(translated(kHookTips[k]));
        }
    pbPreview_Arms->setText(QCoreApplication::translate("MainWindow", "Framework preview"));
}
