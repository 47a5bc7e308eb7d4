/*
 * Builds the page on which an area is brushed onto an arch and turned into a band, and supplies
 * its wording. Setup stacks the controls in working order: arch, area, brush radius with its
 * presets, clearing, thickness, preview and redefinition. It stores the parts in the struct, and
 * the retranslate function later writes texts, tooltips and the unit through those pointers, so it
 * needs a finished setup. The two preferred radius buttons are the exception: their captions are
 * run-time values, which retranslation leaves alone.
 */
#include "ui_pageunloadingarea.h"

#include <QCoreApplication>

#include "ui_formparts.h"

using namespace formparts;

// Hands back a page without an owner, which the caller has to parent or delete. The insertion
// order matters, because the stretch at the end addresses the spacer by a fixed index.
QWidget* Ui_PageUnloadingArea::setupPageUnloadingArea()
{
    pageUnloadingArea = new QWidget();
    pageUnloadingArea->setObjectName("pageUnloadingArea");
    QWidget* page = pageUnloadingArea;
    unloadingAreaVL = on<QVBoxLayout>(page);

    label_7 = label(page, "label_7");
    unloadingAreaVL->addWidget(label_7);
    frame_6 = plainFrame(page, "frame_6");
    activeBandsHL = on<QHBoxLayout>(frame_6, -1, 1, -1, -1);
    // The arch pair lives in frame_6 and the area pair in frame_1. Qt groups auto-exclusive
    // buttons by their parent widget, so moving both pairs into one frame could make an arch and
    // an area button uncheck one another.
    pbUpperActiveBands = button(frame_6, "pbUpperActiveBands", true, true);
    activeBandsHL->addWidget(pbUpperActiveBands);
    pbLowerActiveBands = button(frame_6, "pbLowerActiveBands", true, true);
    activeBandsHL->addWidget(pbLowerActiveBands);
    unloadingAreaVL->addWidget(frame_6);
    line_10 = hLine(page, "line_10");
    unloadingAreaVL->addWidget(line_10);

    lb0_UBands = label(page, "lb0_UBands");
    unloadingAreaVL->addWidget(lb0_UBands);
    frame_1 = plainFrame(page, "frame_1");
    areasGL = on<QGridLayout>(frame_1, -1, 1, -1, -1);
    pbPrincipalArea = button(frame_1, "pbPrincipalArea", true, true);
    // A minimum of 0 sets no explicit floor, so the layout falls back on the button's own minimum
    // size hint.
    pbPrincipalArea->setMinimumSize(QSize(0, 0));
    areasGL->addWidget(pbPrincipalArea, 0, 0);
    line_13 = vLine(frame_1, "line_13");
    // Fixed keeps the separator at its hinted width, so the spare width of the row goes to the
    // button columns 0 and 2. Minimum lets it grow in height along with the buttons.
    QSizePolicy fixedWidth(QSizePolicy::Fixed, QSizePolicy::Minimum);
    fixedWidth.setHorizontalStretch(0);
    fixedWidth.setVerticalStretch(0);
    line_13->setSizePolicy(fixedWidth);
    areasGL->addWidget(line_13, 0, 1);
    pbSecondaryArea = button(frame_1, "pbSecondaryArea", true, true);
    pbSecondaryArea->setMinimumSize(QSize(0, 0));
    areasGL->addWidget(pbSecondaryArea, 0, 2);
    unloadingAreaVL->addWidget(frame_1);

    unloadingRadiusHL = nested<QHBoxLayout>();
    lb1_UBands = label(page, "lb1_UBands");
    unloadingRadiusHL->addWidget(lb1_UBands);
    // A QSlider holds whole numbers. No conversion to a length takes place here, so code that
    // reads or sets the radius has to apply any scale itself.
    hsLocalSelectionRadius_UBands = slider(page, "hsLocalSelectionRadius_UBands", 10, 1000, 10);
    unloadingRadiusHL->addWidget(hsLocalSelectionRadius_UBands);
    unloadingAreaVL->addLayout(unloadingRadiusHL);
    unloadingPresetsHL = nested<QHBoxLayout>(-1, 0, -1, -1);
    pbDefaultRadius_UBands = button(page, "pbDefaultRadius_UBands");
    unloadingPresetsHL->addWidget(pbDefaultRadius_UBands);
    // The preferred values are written on these two by the command.
    pbPrefRadius1_UBands = button(page, "pbPrefRadius1_UBands");
    // Starts blank, and the retranslate function gives this button and the next a tooltip but no
    // text. A value written on them therefore survives a change of language.
    pbPrefRadius1_UBands->setText(QString());
    unloadingPresetsHL->addWidget(pbPrefRadius1_UBands);
    pbPrefRadius2_UBands = button(page, "pbPrefRadius2_UBands");
    pbPrefRadius2_UBands->setText(QString());
    unloadingPresetsHL->addWidget(pbPrefRadius2_UBands);
    unloadingAreaVL->addLayout(unloadingPresetsHL);
    pbCleanSelection_UBands = button(page, "pbCleanSelection_UBands");
    unloadingAreaVL->addWidget(pbCleanSelection_UBands);

    lbParameters_UBands = label(page, "lbParameters_UBands");
    unloadingAreaVL->addWidget(lbParameters_UBands);
    unloadingThicknessHL = nested<QHBoxLayout>();
    lb5_UBands = label(page, "lb5_UBands");
    unloadingThicknessHL->addWidget(lb5_UBands);
    // Despite its name this is the thickness box: the label beside it, lb5_UBands, reads
    // "Thickness".
    dsbOffset_UBands = spinBox(page, "dsbOffset_UBands", 0.4, 3.0, 0.1, 1.0);
    unloadingThicknessHL->addWidget(dsbOffset_UBands);
    unloadingAreaVL->addLayout(unloadingThicknessHL);
    pbPreview_UBands = button(page, "pbPreview_UBands");
    unloadingAreaVL->addWidget(pbPreview_UBands);
    pbRedefineSelection_UBands = button(page, "pbRedefineSelection_UBands");
    unloadingAreaVL->addWidget(pbRedefineSelection_UBands);
    unloadingAreaSpacer = vSpacer(20, 273);
    unloadingAreaVL->addItem(unloadingAreaSpacer);
    // Index 12 is the spacer: the entries before it, from label_7 at 0 to
    // pbRedefineSelection_UBands at 11, are counted with a nested row as one. Adding or removing
    // an entry above means changing this number, or the spare height goes to another entry.
    unloadingAreaVL->setStretch(12, 1);
    return pageUnloadingArea;
}

// Can be run again after a language change, since the setters replace what was there. The lookup
// key is the context "MainWindow" plus the exact source text, line breaks included; when no
// translation is found, the source text itself is shown.
void Ui_PageUnloadingArea::retranslatePageUnloadingArea()
{
    label_7->setText(QCoreApplication::translate("MainWindow", "Active arch in edit"));
    pbUpperActiveBands->setText(QCoreApplication::translate("MainWindow", "Upper\narch"));
    pbLowerActiveBands->setText(QCoreApplication::translate("MainWindow", "Lower\narch"));
    lb0_UBands->setText(QCoreApplication::translate("MainWindow", "Unloading area definition"));
    pbPrincipalArea->setText(QCoreApplication::translate("MainWindow", "Principal\narea"));
    pbSecondaryArea->setText(QCoreApplication::translate("MainWindow", "Secondary\narea"));
    lb1_UBands->setText(QCoreApplication::translate("MainWindow", "Brush radius"));
    pbDefaultRadius_UBands->setText(QCoreApplication::translate("MainWindow", "Default"));
    pbDefaultRadius_UBands->setToolTip(QCoreApplication::translate("MainWindow", "Set the radius to default value"));
    pbPrefRadius1_UBands->setToolTip(
        QCoreApplication::translate("MainWindow", "Set the radius to the first preferred value"));
    pbPrefRadius2_UBands->setToolTip(
        QCoreApplication::translate("MainWindow", "Set the radius to the second preferred value"));
    pbCleanSelection_UBands->setText(QCoreApplication::translate("MainWindow", "Clean selection"));
    pbCleanSelection_UBands->setToolTip(QCoreApplication::translate("MainWindow", "Clean the current selection"));
    lbParameters_UBands->setText(QCoreApplication::translate("MainWindow", "Band's parameters"));
    lb5_UBands->setText(QCoreApplication::translate("MainWindow", "Thickness"));
    // The suffix is display only and is not part of value(). It follows the number directly, as no
    // space is included.
    dsbOffset_UBands->setSuffix(QCoreApplication::translate("MainWindow", "mm"));
    pbPreview_UBands->setText(QCoreApplication::translate("MainWindow", "Framework preview"));
    pbRedefineSelection_UBands->setText(QCoreApplication::translate("MainWindow", "Redefine selection"));
}
