/*
 * Builds the framework page as a scrollable column and labels it in a second pass. The column
 * holds a project overview with a parameter table, the ring choice with a rebuild button, and the
 * export controls. kParameterRows drives both passes: setup creates each caption and value label
 * from it, and retranslation walks the same table to write their texts. Setup must come first,
 * because it fills the struct pointers that the table's member pointers refer to. No signals are
 * connected here.
 */
#include "ui_pageorthoframework.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QScrollArea>

#include "ui_formparts.h"

using namespace formparts;

namespace {

// The parameter rows: caption and value label by grid row (the digits in the
// caption names do not follow the rows).
struct ParameterRow {
    // A pointer to member names which field of the struct to use without needing an object. The
    // table can therefore be constant and shared, and this->*r.caption picks the field of the page
    // being built.
    QLabel* Ui_PageOrthoFramework::*caption;
    QLabel* Ui_PageOrthoFramework::*value;
    const char* captionName;
    const char* valueName;
    // Holds the untranslated source text. It is looked up at each retranslation, so the table does
    // not freeze the language that was active at startup.
    const char* text;
};
// The position in this table is the grid row, so moving an entry moves its row on screen. Entry 5,
// for example, puts l7_FrameWork in row 5, and entry 6 puts l6_FrameWork in row 6.
// QT_TRANSLATE_NOOP only marks the text for the translation tools and returns it unchanged; its
// context must match the one passed to translate later.
const ParameterRow kParameterRows[] = {
    {&Ui_PageOrthoFramework::l1_FrameWork, &Ui_PageOrthoFramework::lbBandsThickness, "l1_FrameWork",
     "lbBandsThickness", QT_TRANSLATE_NOOP("MainWindow", "Band thickness")},
    {&Ui_PageOrthoFramework::l2_FrameWork, &Ui_PageOrthoFramework::lbBandsInternalOffset, "l2_FrameWork",
     "lbBandsInternalOffset", QT_TRANSLATE_NOOP("MainWindow", "Band internal offset")},
    {&Ui_PageOrthoFramework::l3_FrameWork, &Ui_PageOrthoFramework::lbExtensionsThickness, "l3_FrameWork",
     "lbExtensionsThickness", QT_TRANSLATE_NOOP("MainWindow", "Extension thickness")},
    {&Ui_PageOrthoFramework::l4_FrameWork, &Ui_PageOrthoFramework::lbExtensionsInternalOffset, "l4_FrameWork",
     "lbExtensionsInternalOffset", QT_TRANSLATE_NOOP("MainWindow", "Extension internal offset")},
    {&Ui_PageOrthoFramework::l5_FrameWork, &Ui_PageOrthoFramework::lbArmsDiameter, "l5_FrameWork", "lbArmsDiameter",
     QT_TRANSLATE_NOOP("MainWindow", "Arm diameter")},
    {&Ui_PageOrthoFramework::l7_FrameWork, &Ui_PageOrthoFramework::lbRingsDiameter, "l7_FrameWork",
     "lbRingsDiameter", QT_TRANSLATE_NOOP("MainWindow", "TAD's rings diameter")},
    {&Ui_PageOrthoFramework::l6_FrameWork, &Ui_PageOrthoFramework::lbSupportDiameter, "l6_FrameWork",
     "lbSupportDiameter", QT_TRANSLATE_NOOP("MainWindow", "Support diameter")},
};

QPushButton* exportButton(QWidget* parent, const char* name)
{
    QPushButton* b = tallButton(parent, name);
    // A minimum width of 0 sets no lower limit of its own, while the height cannot be laid out
    // below 34 pixels.
    b->setMinimumSize(QSize(0, 34));
    return b;
}

}  // namespace

// The returned page has no parent, so the caller takes it over. Inside it, the scroll area holds a
// separate contents widget, and the sections are added to that widget rather than to the page.
QWidget* Ui_PageOrthoFramework::setupPageOrthoFramework()
{
    pageOrthoFramework = new QWidget();
    pageOrthoFramework->setObjectName("pageOrthoFramework");
    orthoFrameworkVL = on<QVBoxLayout>(pageOrthoFramework);
    scrollArea = named<QScrollArea>(pageOrthoFramework, "scrollArea");
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setFrameShadow(QFrame::Plain);
    // Lets the scroll area resize the contents to fill the viewport. Without it the contents would
    // keep their own size when the page is widened.
    scrollArea->setWidgetResizable(true);
    // Has no parent until setWidget hands it to the scroll area at the end of this method.
    scrollAreaWidgetFramework = new QWidget();
    scrollAreaWidgetFramework->setObjectName("scrollAreaWidgetFramework");
    // Only a starting size: once the contents are in the scroll area, resizing takes over.
    scrollAreaWidgetFramework->setGeometry(QRect(0, 0, 249, 702));
    QWidget* contents = scrollAreaWidgetFramework;
    frameworkContentsVL = on<QVBoxLayout>(contents, 0, 0, 0, 0);

    // Project overview and parameters in force.
    frame_7 = frame(contents, "frame_7", QFrame::NoFrame, QFrame::Raised);
    overviewVL = on<QVBoxLayout>(frame_7, 0, 0, 0, 0);
    l0_FrameWork = label(frame_7, "l0_FrameWork");
    overviewVL->addWidget(l0_FrameWork);
    line_8 = hLine(frame_7, "line_8");
    overviewVL->addWidget(line_8);
    overviewGL = nested<QGridLayout>();
    lbProjectType = label(frame_7, "lbProjectType");
    lbProjectType->setText(QStringLiteral("Model"));  // stays in every language until the command writes it
    overviewGL->addWidget(lbProjectType, 0, 0);
    lbModel = label(frame_7, "lbModel", Qt::AlignRight | Qt::AlignVCenter);
    // A long model name wraps onto more lines instead of forcing the column wider.
    lbModel->setWordWrap(true);
    overviewGL->addWidget(lbModel, 0, 1);
    label_45 = label(frame_7, "label_45");
    overviewGL->addWidget(label_45, 1, 0);
    lbPreactivation = label(frame_7, "lbPreactivation", Qt::AlignRight | Qt::AlignVCenter);
    overviewGL->addWidget(lbPreactivation, 1, 1);
    // Gives spare width to the value column, so the right-aligned values sit at the far edge.
    overviewGL->setColumnStretch(1, 1);
    overviewVL->addLayout(overviewGL);
    frParameters_FrameWork = plainFrame(frame_7, "frParameters_FrameWork");
    parametersFrameWorkGL = on<QGridLayout>(frParameters_FrameWork, 0, 0, 0, 0);
    int row = 0;
    for (const ParameterRow& r : kParameterRows) {
        // Assigns the new label to the struct field chosen by the table entry. After the loop each
        // caption and value field named in the table is set, and row equals the number of entries.
        this->*r.caption = label(frParameters_FrameWork, r.captionName);
        parametersFrameWorkGL->addWidget(this->*r.caption, row, 0);
        this->*r.value = label(frParameters_FrameWork, r.valueName);
        parametersFrameWorkGL->addWidget(this->*r.value, row, 1);
        ++row;
    }
    // Has to follow the loop, which creates this label; before it the pointer is still null.
    l4_FrameWork->setWordWrap(true);
    // Column 1 keeps stretch 0, so spare width goes to the captions, the reverse of the overview
    // grid above.
    parametersFrameWorkGL->setColumnStretch(0, 2);
    overviewVL->addWidget(frParameters_FrameWork);
    line_21 = hLine(frame_7, "line_21");
    overviewVL->addWidget(line_21);
    frameworkContentsVL->addWidget(frame_7);

    // Ring type and common TAD direction.
    frRingChoice_FrameWork = frame(contents, "frRingChoice_FrameWork", QFrame::NoFrame, QFrame::Raised);
    ringChoiceFrameWorkVL = on<QVBoxLayout>(frRingChoice_FrameWork, 0, 0, 0, 10);
    label_17 = label(frRingChoice_FrameWork, "label_17");
    ringChoiceFrameWorkVL->addWidget(label_17);
    ringChoiceFrameWorkHL = nested<QHBoxLayout>(-1, 0, -1, -1);
    cbRingStandard_FrameWorks = named<QCheckBox>(frRingChoice_FrameWork, "cbRingStandard_FrameWorks");
    cbRingTolerant_FrameWorks = named<QCheckBox>(frRingChoice_FrameWork, "cbRingTolerant_FrameWorks");
    cbRingOvalized_FrameWorks = named<QCheckBox>(frRingChoice_FrameWork, "cbRingOvalized_FrameWorks");
    for (QCheckBox* ring : {cbRingStandard_FrameWorks, cbRingTolerant_FrameWorks, cbRingOvalized_FrameWorks}) {
        // Check boxes are independent by default; this makes the three behave like radio buttons
        // because they share a parent. Once one is checked, clicking it again does not clear it.
        // None is checked here, so the first choice has to be set from outside.
        // cbUseSingleTadsDirection has the same parent but lacks this flag, so it remains
        // independent.
        ring->setAutoExclusive(true);
        ringChoiceFrameWorkHL->addWidget(ring);
    }
    ringChoiceFrameWorkVL->addLayout(ringChoiceFrameWorkHL);
    cbUseSingleTadsDirection = named<QCheckBox>(frRingChoice_FrameWork, "cbUseSingleTadsDirection");
    ringChoiceFrameWorkVL->addWidget(cbUseSingleTadsDirection);
    pbRebuildFrameWork = button(frRingChoice_FrameWork, "pbRebuildFrameWork");
    ringChoiceFrameWorkVL->addWidget(pbRebuildFrameWork);
    frameworkContentsVL->addWidget(frRingChoice_FrameWork);

    // Exports.
    frCommands_FrameWork = frame(contents, "frCommands_FrameWork", QFrame::NoFrame, QFrame::Raised);
    commandsFrameWorkVL = on<QVBoxLayout>(frCommands_FrameWork, 0, 0, 0, 0);
    // Set after the layout is created so that it overrides the spacing the layout came with.
    commandsFrameWorkVL->setSpacing(15);
    commandsFrameWorkSpacer = vSpacer(20, 20);
    commandsFrameWorkVL->addItem(commandsFrameWorkSpacer);
    frame_3 = frame(frCommands_FrameWork, "frame_3", QFrame::NoFrame, QFrame::Raised);
    // No item is added to this layout here, so frame_3 is empty when the page is returned.
    frame3VL = on<QVBoxLayout>(frame_3, 0, 6, 0, 6);
    commandsFrameWorkVL->addWidget(frame_3);
    pbExportFrameWork = exportButton(frCommands_FrameWork, "pbExportFrameWork");
    commandsFrameWorkVL->addWidget(pbExportFrameWork);
    pbExportVSP = exportButton(frCommands_FrameWork, "pbExportVSP");
    commandsFrameWorkVL->addWidget(pbExportVSP);
    // The export options are not auto-exclusive, so they can be combined freely.
    cbExportArches = named<QCheckBox>(frCommands_FrameWork, "cbExportArches");
    commandsFrameWorkVL->addWidget(cbExportArches);
    cbExportArchesSupports = named<QCheckBox>(frCommands_FrameWork, "cbExportArchesSupports");
    commandsFrameWorkVL->addWidget(cbExportArchesSupports);
    cbExportCompacted = named<QCheckBox>(frCommands_FrameWork, "cbExportCompacted");
    commandsFrameWorkVL->addWidget(cbExportCompacted);
    frameworkContentsVL->addWidget(frCommands_FrameWork);
    frameworkContentsSpacer = vSpacer();
    frameworkContentsVL->addItem(frameworkContentsSpacer);

    // Done once the contents have their layout, since Qt expects the layout to be in place before
    // setWidget. The scroll area owns the contents from here on.
    scrollArea->setWidget(scrollAreaWidgetFramework);
    orthoFrameworkVL->addWidget(scrollArea);
    return pageOrthoFramework;
}

// Writes the placeholder over the model name and parameter values and "None" over the
// preactivation, so live values must be written again after this call. lbProjectType is left out
// and keeps its current text.
void Ui_PageOrthoFramework::retranslatePageOrthoFramework()
{
    l0_FrameWork->setText(QCoreApplication::translate("MainWindow", "Project overview"));
    lbModel->setText(QCoreApplication::translate("MainWindow", "TextLabel"));
    label_45->setText(QCoreApplication::translate("MainWindow", "(P) Preactivation"));
    lbPreactivation->setText(QCoreApplication::translate("MainWindow", "None"));
    // Uses the same table as setup, so a new parameter needs its fields in the struct and one
    // entry in the table, with no change to either loop.
    for (const ParameterRow& r : kParameterRows) {
        (this->*r.caption)->setText(QCoreApplication::translate("MainWindow", r.text));
        (this->*r.value)->setText(QCoreApplication::translate("MainWindow", "TextLabel"));
    }
    label_17->setText(QCoreApplication::translate("MainWindow", "Choice of ring type"));
    // The captions do not follow the member names: cbRingStandard_FrameWorks reads "Accurate",
    // while "Standard" belongs to cbRingTolerant_FrameWorks. Check the member, not the wording,
    // when wiring up a ring type.
    cbRingStandard_FrameWorks->setText(QCoreApplication::translate("MainWindow", "Accurate"));
    cbRingTolerant_FrameWorks->setText(QCoreApplication::translate("MainWindow", "Standard"));
    cbRingOvalized_FrameWorks->setText(QCoreApplication::translate("MainWindow", "Ovalized"));
    cbUseSingleTadsDirection->setText(QCoreApplication::translate("MainWindow", "Use common TAD insertion direction"));
    pbRebuildFrameWork->setText(QCoreApplication::translate("MainWindow", "Rebuild framework"));
    pbExportFrameWork->setText(QCoreApplication::translate("MainWindow", "Export\nframework"));
    pbExportVSP->setText(QCoreApplication::translate("MainWindow", "Export VSP\nLumeoPreview"));
    cbExportArches->setText(QCoreApplication::translate("MainWindow", "Export models"));
    cbExportArchesSupports->setText(QCoreApplication::translate("MainWindow", "Export models with TADs heads"));
    cbExportCompacted->setText(QCoreApplication::translate("MainWindow", "Export compacted loomset"));
}
