/*
 * Builds the scene tree panel: a bar of four checkable buttons above a grid that pairs a label
 * with a 0 to 100 slider for each group. Small helpers create and name the widgets, and setupUi
 * keeps them in named members. It then lists the same pointers in two arrays indexed by element
 * value and fills the grid from those arrays in a separate display order. retranslateUi supplies
 * the texts at the end and needs every widget to exist.
 */
#include "ui_treeviewframe.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSlider>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "TreeViewFrame.h"

namespace {

// Appends the button to the layout, so the order of the calls is the order on the bar.
QToolButton* toolButton(QFrame* parent, QHBoxLayout* layout, const char* name, bool checked)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    // Equal minimum and maximum sizes fix the button at 32 x 32, whatever space the layout has.
    button->setMinimumSize(QSize(32, 32));
    button->setMaximumSize(QSize(32, 32));
    button->setStyleSheet(QString());
    button->setIconSize(QSize(32, 32));
    // Has to precede setChecked, which Qt ignores on a button that is not checkable.
    button->setCheckable(true);
    button->setChecked(checked);
    layout->addWidget(button);
    return button;
}

// Creates the label without a text or a place: retranslateUi sets the one, the grid loop in
// setupUi the other.
QLabel* rowLabel(QWidget* form, const char* name)
{
    auto* label = new QLabel(form);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// No value is set, so a new slider stands at 0, the low end of its range, until other code moves
// it.
QSlider* rowSlider(QWidget* form, const char* name)
{
    auto* slider = new QSlider(form);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(0, 100);
    return slider;
}

}  // namespace

// Needs a non-null form without a layout, and is meant to run once per form, as a second run would
// create a second set of widgets.
void Ui_TreeViewFrame::setupUi(QWidget* form)
{
    // Keeps a name that the caller has already set.
    if (form->objectName().isEmpty()) form->setObjectName(QStringLiteral("TreeViewFrame"));
    form->resize(200, 583);
    form->setStyleSheet(QString());

    verticalLayout = new QVBoxLayout(form);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    frTools = new QFrame(form);
    frTools->setObjectName(QStringLiteral("frTools"));
    frTools->setMinimumSize(QSize(0, 0));
    // Set on the frame, the rule reaches the tool buttons inside it; the selector keeps it from
    // applying to the frame itself.
    frTools->setStyleSheet(QStringLiteral("QToolButton { background-color: transparent; }\n"));
    frTools->setFrameShape(QFrame::NoFrame);
    frTools->setFrameShadow(QFrame::Raised);
    horizontalLayout = new QHBoxLayout(frTools);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(3, 5, 3, 5);
    // Only this button starts pressed; the other three start released.
    tbToggleAnnotations = toolButton(frTools, horizontalLayout, "tbToggleAnnotations", true);
    tbEditAnnotations = toolButton(frTools, horizontalLayout, "tbEditAnnotations", false);
    tbMeasures = toolButton(frTools, horizontalLayout, "tbMeasures", false);
    tbHelp = toolButton(frTools, horizontalLayout, "tbHelp", false);
    // The icon holds a picture for the unchecked state (Off) and one for the checked state (On),
    // so the button changes its look with its state and needs no code for it.
    QIcon help;
    help.addFile(QStringLiteral(":/icons/Resources/Icons/help.png"), QSize(), QIcon::Normal, QIcon::Off);
    help.addFile(QStringLiteral(":/icons/Resources/Icons/help_pressed.png"), QSize(), QIcon::Normal, QIcon::On);
    help.addFile(QStringLiteral(":/icons/Resources/Icons/help_pressed.png"), QSize(), QIcon::Selected, QIcon::On);
    tbHelp->setIcon(help);
    verticalLayout->addWidget(frTools);

    // The grid has no parent until it is added to the outer layout further down. That is fine for
    // the widgets placed in it meanwhile, because the row helpers have already made them children
    // of the form.
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setVerticalSpacing(4);
    // Column 0 indents the sub-rows (brackets, jigs, discharge areas, bars)
    // under their arch.
    gridLayout->setColumnMinimumWidth(0, 12);

    // The rows are created in the order in which they appear on screen. Qt's default tab order
    // follows creation, so the Tab key walks the sliders from top to bottom; keep the two orders
    // alike when adding a row.
    lbUpper = rowLabel(form, "lbUpper");
    hsUpperOpacity = rowSlider(form, "hsUpperOpacity");
    lbUpperBrackets = rowLabel(form, "lbUpperBrackets");
    hsUpperBracketsOpacity = rowSlider(form, "hsUpperBracketsOpacity");
    lbUpperJigs = rowLabel(form, "lbUpperJigs");
    hsUpperJigsOpacity = rowSlider(form, "hsUpperJigsOpacity");
    lbUpperDischarges = rowLabel(form, "lbUpperDischarges");
    hsUpperDischargesOpacity = rowSlider(form, "hsUpperDischargesOpacity");
    lbUpperLeftBar = rowLabel(form, "lbUpperLeftBar");
    hsUpperLeftBarOpacity = rowSlider(form, "hsUpperLeftBarOpacity");
    lbUpperRightBar = rowLabel(form, "lbUpperRightBar");
    hsUpperRightBarOpacity = rowSlider(form, "hsUpperRightBarOpacity");
    lbLower = rowLabel(form, "lbLower");
    hsLowerOpacity = rowSlider(form, "hsLowerOpacity");
    lbLowerBrackets = rowLabel(form, "lbLowerBrackets");
    hsLowerBracketsOpacity = rowSlider(form, "hsLowerBracketsOpacity");
    lbLowerJigs = rowLabel(form, "lbLowerJigs");
    hsLowerJigsOpacity = rowSlider(form, "hsLowerJigsOpacity");
    lbLowerDischarges = rowLabel(form, "lbLowerDischarges");
    hsLowerDischargesOpacity = rowSlider(form, "hsLowerDischargesOpacity");
    lbLowerLeftBar = rowLabel(form, "lbLowerLeftBar");
    hsLowerLeftBarOpacity = rowSlider(form, "hsLowerLeftBarOpacity");
    lbLowerRightBar = rowLabel(form, "lbLowerRightBar");
    hsLowerRightBarOpacity = rowSlider(form, "hsLowerRightBarOpacity");
    lbExpander = rowLabel(form, "lbExpander");
    hsExpanderOpacity = rowSlider(form, "hsExpanderOpacity");
    lbFrameWork = rowLabel(form, "lbFrameWork");
    hsFrameWorkOpacity = rowSlider(form, "hsFrameWorkOpacity");
    // One is also Qt's default step, so this slider moves like the others.
    hsFrameWorkOpacity->setSingleStep(1);
    lbSupports = rowLabel(form, "lbSupports");
    hsSupportsOpacity = rowSlider(form, "hsSupportsOpacity");
    hsSupportsOpacity->setSingleStep(1);
    lbTADS = rowLabel(form, "lbTADS");
    hsTADS = rowSlider(form, "hsTADS");
    lbFastener = rowLabel(form, "lbFastener");
    hsFastener = rowSlider(form, "hsFastener");

    // This order follows the element values, not the rows on screen: the seven main groups fill
    // indexes 0 to 6, and the sub-rows of the arches come after them. The grid loop looks labels
    // up by element, so an entry out of place would put a label in another group's row.
    labels = {lbUpper,         lbLower,           lbExpander,         lbFrameWork,       lbTADS,
              lbFastener,      lbSupports,        lbUpperBrackets,    lbUpperJigs,       lbLowerBrackets,
              lbLowerJigs,     lbUpperDischarges, lbUpperLeftBar,     lbUpperRightBar,   lbLowerDischarges,
              lbLowerLeftBar,  lbLowerRightBar};
    // Must list the groups in exactly the order of labels, since one index picks both the label
    // and its slider. An entry left out at the end would compile and leave a null pointer.
    sliders = {hsUpperOpacity,           hsLowerOpacity,           hsExpanderOpacity,
               hsFrameWorkOpacity,       hsTADS,                   hsFastener,
               hsSupportsOpacity,        hsUpperBracketsOpacity,   hsUpperJigsOpacity,
               hsLowerBracketsOpacity,   hsLowerJigsOpacity,       hsUpperDischargesOpacity,
               hsUpperLeftBarOpacity,    hsUpperRightBarOpacity,   hsLowerDischargesOpacity,
               hsLowerLeftBarOpacity,    hsLowerRightBarOpacity};

    // Rows from the top: the upper arch with its sub-rows, the lower arch with
    // its sub-rows, then expander, framework, supports, TADs and fasteners.
    const int rowOrder[17] = {UPPER_ARCH,       UPPER_BRACKETS,  UPPER_JIGS,       UPPER_DISCHARGES,
                              UPPER_LEFT_BAR,   UPPER_RIGHT_BAR, LOWER_ARCH,       LOWER_BRACKETS,
                              LOWER_JIGS,       LOWER_DISCHARGES, LOWER_LEFT_BAR,  LOWER_RIGHT_BAR,
                              EXPANDER,         FRAMEWORK,       SUPPORTS,         TADS,
                              FASTENERS};
    // Each element has to occur once in rowOrder; a group left out would have its label and slider
    // created but never placed in the grid.
    for (int row = 0; row < 17; ++row) {
        const int element = rowOrder[row];
        // Relies on the numbering of the elements: those up to SUPPORTS are main rows, those above
        // it are sub-rows. A new main group numbered after SUPPORTS would be indented.
        const bool main = element <= SUPPORTS;
        // A main label spans columns 0 and 1 and so starts at the left edge, while a sub-row label
        // starts in column 1, behind the 12 pixel indent. For example, UPPER_BRACKETS in row 1
        // gets its label in column 1.
        if (main)
            gridLayout->addWidget(labels[size_t(element)], row, 0, 1, 2);
        else
            gridLayout->addWidget(labels[size_t(element)], row, 1, 1, 1);
        // Sliders of both kinds of row share column 2, so they line up.
        gridLayout->addWidget(sliders[size_t(element)], row, 2, 1, 1);
    }
    verticalLayout->addLayout(gridLayout);

    // Absorbs the spare height below the rows, which keeps them from being spread over a tall
    // panel.
    verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout->addItem(verticalSpacer);
    // Index 2 is the spacer, after the tool frame (0) and the grid (1); an item inserted before it
    // would shift this index.
    verticalLayout->setStretch(2, 1);

    retranslateUi(form);
}

// Can be run again when the language changes, after setupUi. The sub-rows of both arches use the
// same source texts in the same context, so one translation of "Brackets" or "Left bar" serves
// both.
void Ui_TreeViewFrame::retranslateUi(QWidget* form)
{
    form->setWindowTitle(QCoreApplication::translate("TreeViewFrame", "Form"));
    tbToggleAnnotations->setToolTip(QCoreApplication::translate("TreeViewFrame", "Toggle annotation view"));
    tbToggleAnnotations->setText(QString());
    tbEditAnnotations->setToolTip(QCoreApplication::translate("TreeViewFrame", "Edit annotations"));
    tbEditAnnotations->setText(QString());
    tbMeasures->setToolTip(QCoreApplication::translate("TreeViewFrame", "Measuring tools"));
    tbMeasures->setText(QString());
    tbHelp->setToolTip(QCoreApplication::translate("TreeViewFrame", "Help"));
    tbHelp->setText(QString());
    lbUpper->setText(QCoreApplication::translate("TreeViewFrame", "Upper Arch"));
    lbUpperBrackets->setText(QCoreApplication::translate("TreeViewFrame", "Brackets"));
    lbUpperJigs->setText(QCoreApplication::translate("TreeViewFrame", "Jigs"));
    lbUpperDischarges->setText(QCoreApplication::translate("TreeViewFrame", "Unloading areas"));
    lbUpperLeftBar->setText(QCoreApplication::translate("TreeViewFrame", "Left bar"));
    lbUpperRightBar->setText(QCoreApplication::translate("TreeViewFrame", "Right bar"));
    lbLower->setText(QCoreApplication::translate("TreeViewFrame", "Lower Arch"));
    lbLowerBrackets->setText(QCoreApplication::translate("TreeViewFrame", "Brackets"));
    lbLowerJigs->setText(QCoreApplication::translate("TreeViewFrame", "Jigs"));
    lbLowerDischarges->setText(QCoreApplication::translate("TreeViewFrame", "Unloading areas"));
    lbLowerLeftBar->setText(QCoreApplication::translate("TreeViewFrame", "Left bar"));
    lbLowerRightBar->setText(QCoreApplication::translate("TreeViewFrame", "Right bar"));
    lbExpander->setText(QCoreApplication::translate("TreeViewFrame", "Expander"));
    lbFrameWork->setText(QCoreApplication::translate("TreeViewFrame", "FrameWork"));
    lbSupports->setText(QCoreApplication::translate("TreeViewFrame", "Supports"));
    lbTADS->setText(QCoreApplication::translate("TreeViewFrame", "TADs"));
    lbFastener->setText(QCoreApplication::translate("TreeViewFrame", "Fasteners"));
}
