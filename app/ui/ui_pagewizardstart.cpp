/*
 * Builds the start page of the wizard: import rows for the upper arch, the lower arch and the
 * face, the choice of the working arch, and a block showing the current workflow with a button to
 * change it. Small local helpers make the repeated parts, and setup assembles them in a contents
 * widget that a scroll area then adopts. The retranslate function fills in the wording afterwards
 * through the stored pointers, so it must not run before setup. The workflow's name stays out of
 * translation, as it is data set at run time.
 */
#include "ui_pagewizardstart.h"

#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "ui_lines.h"
#include "ui_formparts.h"

namespace {

using formparts::kDefault;
using formparts::hSpacer;

// Makes an empty label that holds a width of exactly 30 pixels, because minimum and maximum agree;
// QWIDGETSIZE_MAX leaves the height unlimited. Placed left of the import button, it offsets the
// edit button on the right, whose icon is also 30 wide, and so keeps the picture near the middle
// of the row.
QLabel* spacerLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumSize(QSize(30, 0));
    label->setMaximumSize(QSize(30, QWIDGETSIZE_MAX));
    return label;
}

QToolButton* importButton(QWidget* parent, const char* name)
{
    // The picture comes from the window style sheet (normal and pressed image).
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    // The size hint of an icon-only tool button follows the icon size even when no icon is set, so
    // this reserves room for the picture from the style sheet.
    button->setIconSize(QSize(120, 120));
    button->setCheckable(false);
    return button;
}

// Makes the small button that stands to the right of an import button. Its tooltip is set on
// retranslation, where its text is also blanked so that the icon stands alone.
QToolButton* editButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    QIcon icon;
    // The picture is registered for the On state, while a button that is not checkable is drawn in
    // the Off state. QIcon falls back on the picture it has when the requested state has none.
    icon.addFile(QString::fromUtf8(":/svg/Resources/svg/Command.svg"), QSize(), QIcon::Normal, QIcon::On);
    button->setIcon(icon);
    button->setIconSize(QSize(30, 30));
    return button;
}

// Returns a bare named frame without a layout; the caller installs one and creates the row's
// widgets as children of the frame.
QFrame* modelRow(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    return frame;
}

using formparts::hLine;

// Makes a row that has no parent yet. The caller must pass it to addLayout, which takes ownership;
// until then nothing would delete it. The widgets placed in it need a real widget as parent, here
// the scroll contents.
QHBoxLayout* rowLayout(int spacing, int top)
{
    auto* layout = new QHBoxLayout();
    layout->setSpacing(spacing);
    layout->setContentsMargins(kDefault, top, kDefault, kDefault);
    return layout;
}

}  // namespace

// The page comes back without a parent, so the caller takes charge of it. The contents are filled
// from top to bottom, and the order of the addWidget, addLayout and addItem calls is the order on
// screen.
QWidget* Ui_PageWizardStart::setupPageWizardStart()
{
    pageWizardStart = new QWidget();
    pageWizardStart->setObjectName("pageWizardStart");
    // The rule selects the contents widget by object name, so it stops applying if the name set on
    // scrollAreaWizardContents changes. The id selector also keeps the transparent background from
    // spreading to the widgets inside.
    pageWizardStart->setStyleSheet(QString::fromUtf8("QWidget#scrollAreaWizardContents { background:transparent; }"));
    wsPageVL = new QVBoxLayout(pageWizardStart);
    wsPageVL->setSpacing(6);
    wsPageVL->setContentsMargins(0, 12, 0, 0);

    scrollAreaWizard = new QScrollArea(pageWizardStart);
    scrollAreaWizard->setObjectName("scrollAreaWizard");
    scrollAreaWizard->setFrameShape(QFrame::NoFrame);
    scrollAreaWizard->setFrameShadow(QFrame::Plain);
    // The scroll area resizes the contents to fit its viewport and scrolls once their minimum size
    // no longer fits. The geometry given to the contents below is therefore just a starting value.
    scrollAreaWizard->setWidgetResizable(true);
    scrollAreaWizardContents = new QWidget();
    scrollAreaWizardContents->setObjectName("scrollAreaWizardContents");
    scrollAreaWizardContents->setGeometry(QRect(0, 0, 246, 895));
    wsContentsVL = new QVBoxLayout(scrollAreaWizardContents);
    wsContentsVL->setSpacing(6);
    wsContentsVL->setContentsMargins(5, 0, 1, 0);

    lbMaxillaryImport = new QLabel(scrollAreaWizardContents);
    lbMaxillaryImport->setObjectName("lbMaxillaryImport");
    lbMaxillaryImport->setAlignment(Qt::AlignCenter);
    wsContentsVL->addWidget(lbMaxillaryImport);

    // Upper arch row.
    frUpperModel = modelRow(scrollAreaWizardContents, "frUpperModel");
    // Constructing the layout with the frame as argument installs it there. The row reads spacer
    // label, import button, edit button.
    hs2 = new QHBoxLayout(frUpperModel);
    hs2->setSpacing(6);
    hs2->setContentsMargins(11, 11, 11, 11);
    hs2->setObjectName("hs2");
    lbUpperModel_spaces = spacerLabel(frUpperModel, "lbUpperModel_spaces");
    hs2->addWidget(lbUpperModel_spaces);
    pbImportUpperArch = importButton(frUpperModel, "pbImportUpperArch");
    hs2->addWidget(pbImportUpperArch);
    tbEditUpperModel = editButton(frUpperModel, "tbEditUpperModel");
    hs2->addWidget(tbEditUpperModel);
    wsContentsVL->addWidget(frUpperModel);

    // Lower arch row.
    frLowerModel = modelRow(scrollAreaWizardContents, "frLowerModel");
    // Repeats the upper row with the lower arch's widgets, margins included, so a change of
    // spacing or size belongs in both to keep the two aligned.
    hs3 = new QHBoxLayout(frLowerModel);
    hs3->setSpacing(6);
    hs3->setContentsMargins(11, 11, 11, 11);
    hs3->setObjectName("hs3");
    lbLowerModel_spaces = spacerLabel(frLowerModel, "lbLowerModel_spaces");
    hs3->addWidget(lbLowerModel_spaces);
    pbImportLowerArch = importButton(frLowerModel, "pbImportLowerArch");
    hs3->addWidget(pbImportLowerArch);
    tbEditLowerModel = editButton(frLowerModel, "tbEditLowerModel");
    hs3->addWidget(tbEditLowerModel);
    wsContentsVL->addWidget(frLowerModel);

    // This caption goes below its row, whereas the maxillary one stands above its own. The two
    // arch rows thus stay next to each other, with the captions on the outside.
    lbMandibularImport = new QLabel(scrollAreaWizardContents);
    lbMandibularImport->setObjectName("lbMandibularImport");
    lbMandibularImport->setAlignment(Qt::AlignCenter);
    wsContentsVL->addWidget(lbMandibularImport);

    lbFaceImport = new QLabel(scrollAreaWizardContents);
    lbFaceImport->setObjectName("lbFaceImport");
    lbFaceImport->setAlignment(Qt::AlignCenter);
    wsContentsVL->addWidget(lbFaceImport);

    // Face row.
    frFaceModel = modelRow(scrollAreaWizardContents, "frFaceModel");
    // The face row has the same three parts as the arch rows but its own margins, with 1 pixel at
    // the top instead of 11.
    wsFaceHL = new QHBoxLayout(frFaceModel);
    wsFaceHL->setSpacing(6);
    wsFaceHL->setContentsMargins(kDefault, 1, kDefault, kDefault);
    lbFaceModel_spaces = spacerLabel(frFaceModel, "lbFaceModel_spaces");
    wsFaceHL->addWidget(lbFaceModel_spaces);
    pbImportFace = importButton(frFaceModel, "pbImportFace");
    wsFaceHL->addWidget(pbImportFace);
    tbEditFaceModel = editButton(frFaceModel, "tbEditFaceModel");
    wsFaceHL->addWidget(tbEditFaceModel);
    wsContentsVL->addWidget(frFaceModel);

    line_27 = hLine(scrollAreaWizardContents, "line_27");
    wsContentsVL->addWidget(line_27);

    // Working arch choice.
    frWorkArch = modelRow(scrollAreaWizardContents, "frWorkArch");
    wsWorkArchHL = new QHBoxLayout(frWorkArch);
    wsWorkArchHL->setSpacing(6);
    wsWorkArchHL->setContentsMargins(kDefault, 1, kDefault, kDefault);
    // The spacers on both sides take up the spare width and hold the column with the caption and
    // the two radio buttons in the centre.
    wsWorkArchLeftSpacer = hSpacer();
    wsWorkArchHL->addItem(wsWorkArchLeftSpacer);
    wsWorkArchVL = new QVBoxLayout();
    wsWorkArchVL->setSpacing(6);
    wsWorkArchVL->setContentsMargins(kDefault, 0, kDefault, kDefault);
    lbWorkingArch = new QLabel(frWorkArch);
    lbWorkingArch->setObjectName("lbWorkingArch");
    wsWorkArchVL->addWidget(lbWorkingArch);
    rbWorkUpper = new QRadioButton(frWorkArch);
    rbWorkUpper->setObjectName("rbWorkUpper");
    // Both choices start disabled with the upper arch checked, so a reader of these buttons gets a
    // definite answer even before they are enabled. Nothing on this page enables them; that is up
    // to the code that uses it.
    rbWorkUpper->setEnabled(false);
    rbWorkUpper->setChecked(true);
    wsWorkArchVL->addWidget(rbWorkUpper);
    // Radio buttons with the same parent exclude one another, so this one must stay a child of
    // frWorkArch like rbWorkUpper. Checking either then clears the other.
    rbWorkLower = new QRadioButton(frWorkArch);
    rbWorkLower->setObjectName("rbWorkLower");
    rbWorkLower->setEnabled(false);
    rbWorkLower->setChecked(false);
    wsWorkArchVL->addWidget(rbWorkLower);
    wsWorkArchHL->addLayout(wsWorkArchVL);
    wsWorkArchRightSpacer = hSpacer();
    wsWorkArchHL->addItem(wsWorkArchRightSpacer);
    wsContentsVL->addWidget(frWorkArch);

    line_28 = hLine(scrollAreaWizardContents, "line_28");
    wsContentsVL->addWidget(line_28);

    // The current workflow.
    wsCurrentVL = new QVBoxLayout();
    // The block stacks four rows, 2 pixels apart: the product icon, the key, the name with the
    // info button, and the change button. The first three are centred by a spacer at either end.
    wsCurrentVL->setSpacing(2);
    wsCurrentVL->setContentsMargins(kDefault, 0, kDefault, kDefault);

    wsIconHL = rowLayout(6, 0);
    wsIconLeftSpacer = hSpacer();
    wsIconHL->addItem(wsIconLeftSpacer);
    tbCurrentWorkFlowIcon = new QToolButton(scrollAreaWizardContents);
    tbCurrentWorkFlowIcon->setObjectName("tbCurrentWorkFlowIcon");
    // The cap equals the icon size, so the frame and padding that the button would add cannot make
    // it larger than 90 by 90.
    tbCurrentWorkFlowIcon->setMaximumSize(QSize(90, 90));
    tbCurrentWorkFlowIcon->setIconSize(QSize(90, 90));
    wsIconHL->addWidget(tbCurrentWorkFlowIcon);
    wsIconRightSpacer = hSpacer();
    wsIconHL->addItem(wsIconRightSpacer);
    wsCurrentVL->addLayout(wsIconHL);

    wsKeyHL = rowLayout(6, 0);
    wsKeyLeftSpacer = hSpacer();
    wsKeyHL->addItem(wsKeyLeftSpacer);
    wsKeyVL = new QVBoxLayout();
    wsKeyVL->setSpacing(6);
    wsKeyVL->setContentsMargins(kDefault, 0, kDefault, kDefault);
    tbCurrentKey = new QToolButton(scrollAreaWizardContents);
    tbCurrentKey->setObjectName("tbCurrentKey");
    tbCurrentKey->setMaximumSize(QSize(135, 24));
    tbCurrentKey->setIconSize(QSize(135, 31));
    wsKeyVL->addWidget(tbCurrentKey);
    wsKeyHL->addLayout(wsKeyVL);
    wsKeyRightSpacer = hSpacer();
    wsKeyHL->addItem(wsKeyRightSpacer);
    wsCurrentVL->addLayout(wsKeyHL);

    wsNameHL = rowLayout(6, 0);
    wsNameLeftSpacer = hSpacer();
    wsNameHL->addItem(wsNameLeftSpacer);
    // Without an icon, a tool button of the default style draws its text, which is how the name
    // appears. The retranslate function does not touch this button, so a name written later
    // survives a change of language.
    tbCurrentWorkFlow = new QToolButton(scrollAreaWizardContents);
    tbCurrentWorkFlow->setObjectName("tbCurrentWorkFlow");
    tbCurrentWorkFlow->setStyleSheet(QString::fromUtf8("QToolButton { color: white; }"));
    tbCurrentWorkFlow->setText(QString::fromUtf8("workflow_name"));  // placeholder, not translated
    tbCurrentWorkFlow->setIconSize(QSize(32, 32));
    wsNameHL->addWidget(tbCurrentWorkFlow);
    tbInfoProduct = new QToolButton(scrollAreaWizardContents);
    tbInfoProduct->setObjectName("tbInfoProduct");
    tbInfoProduct->setMinimumSize(QSize(40, 40));
    QFont infoFont;
    infoFont.setFamilies({QString::fromUtf8("Poppins")});
    infoFont.setPointSize(10);
    infoFont.setWeight(QFont::Normal);
    infoFont.setItalic(false);
    tbInfoProduct->setFont(infoFont);
    QIcon infoIcon;
    infoIcon.addFile(QString::fromUtf8(":/icons/Resources/Icons/info_normal.png"), QSize(), QIcon::Normal, QIcon::Off);
    tbInfoProduct->setIcon(infoIcon);
    tbInfoProduct->setIconSize(QSize(30, 30));
    wsNameHL->addWidget(tbInfoProduct);
    wsNameRightSpacer = hSpacer();
    wsNameHL->addItem(wsNameRightSpacer);
    wsCurrentVL->addLayout(wsNameHL);

    wsChangeHL = rowLayout(6, 0);
    wsChangeLeftSpacer = hSpacer();
    wsChangeHL->addItem(wsChangeLeftSpacer);
    pbWorkFlows = new QPushButton(scrollAreaWizardContents);
    pbWorkFlows->setObjectName("pbWorkFlows");
    pbWorkFlows->setMinimumSize(QSize(0, 47));
    // Declarations without a selector apply to the button itself. The font given here takes
    // precedence over one set with setFont, so a change of font has to be made in this sheet.
    pbWorkFlows->setStyleSheet(QString::fromUtf8("min-height: 3em;\nfont: 12pt \"Poppins\";"));
    // Being checkable, the button keeps a pressed state after a click. Code that closes the
    // workflow choice by other means has to uncheck it to keep the two in step.
    pbWorkFlows->setCheckable(true);
    wsChangeHL->addWidget(pbWorkFlows);
    wsChangeRightSpacer = hSpacer();
    wsChangeHL->addItem(wsChangeRightSpacer);
    wsChangeHL->setStretch(0, 0);
    // Entry 1 is the button between the spacers at 0 and 2. As the sole entry with a stretch
    // factor it gets the spare width, so it fills the row, unlike the rows above where the spacers
    // win.
    wsChangeHL->setStretch(1, 5);
    wsChangeHL->setStretch(2, 0);
    wsCurrentVL->addLayout(wsChangeHL);
    wsContentsVL->addLayout(wsCurrentVL);

    // The expanding spacer absorbs the height left over when the viewport is taller than the
    // contents, which keeps the rows packed at the top.
    wsBottomSpacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    wsContentsVL->addItem(wsBottomSpacer);

    // The contents must have their layout before this call, or Qt does not show them properly. The
    // scroll area takes ownership here; until now the contents widget had no parent.
    scrollAreaWizard->setWidget(scrollAreaWizardContents);
    wsPageVL->addWidget(scrollAreaWizard);
    return pageWizardStart;
}

// Safe to repeat for a new language, because the setters overwrite the earlier strings. The spacer
// labels get an empty text on purpose, since they serve as a width and nothing else.
void Ui_PageWizardStart::retranslatePageWizardStart()
{
    lbMaxillaryImport->setText(QCoreApplication::translate("MainWindow", "Maxillary import"));
    lbUpperModel_spaces->setText(QString());
#if QT_CONFIG(tooltip)
    // Tooltips can be left out of a Qt build, and setToolTip is then not declared. The guard keeps
    // the code compiling in that case, while the texts outside it are still set.
    tbEditUpperModel->setToolTip(QCoreApplication::translate("MainWindow", "Edit model"));
#endif
    tbEditUpperModel->setText(QString());
    lbLowerModel_spaces->setText(QString());
#if QT_CONFIG(tooltip)
    tbEditLowerModel->setToolTip(QCoreApplication::translate("MainWindow", "Edit model"));
#endif
    tbEditLowerModel->setText(QString());
    lbMandibularImport->setText(QCoreApplication::translate("MainWindow", "Mandibular import"));
    lbFaceImport->setText(QCoreApplication::translate("MainWindow", "Face Import"));
    lbFaceModel_spaces->setText(QString());
#if QT_CONFIG(tooltip)
    tbEditFaceModel->setToolTip(QCoreApplication::translate("MainWindow", "Edit model"));
#endif
    tbEditFaceModel->setText(QString());
    lbWorkingArch->setText(QCoreApplication::translate("MainWindow", "Working arch"));
    rbWorkUpper->setText(QCoreApplication::translate("MainWindow", "Maxillary"));
    rbWorkLower->setText(QCoreApplication::translate("MainWindow", "Mandibular"));
#if QT_CONFIG(tooltip)
    // The icon, the key and the info button share one source string and therefore one translation
    // entry. Changing the wording on one of them splits it into a second entry.
    tbCurrentWorkFlowIcon->setToolTip(QCoreApplication::translate("MainWindow", "Click here to get detailed information about this product"));
    tbCurrentKey->setToolTip(QCoreApplication::translate("MainWindow", "Click here to get detailed information about this product"));
    tbInfoProduct->setToolTip(QCoreApplication::translate("MainWindow", "Click here to get detailed information about this product"));
#endif
    pbWorkFlows->setText(QCoreApplication::translate("MainWindow", "Change\nWorkflow"));
}
