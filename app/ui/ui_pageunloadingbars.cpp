/*
 * Builds the page for drawing bars on an arch and supplies its wording. Setup stacks the arch
 * choice, the left and right bar buttons and a framed editor whose controls act on one current
 * bar. The struct's pointers link the two functions: setup fills them and the retranslate function
 * writes through them, so the latter must come second. Which bar is current and what its history
 * holds are not kept here; the page offers just the controls.
 */
#include "ui_pageunloadingbars.h"

#include <QCoreApplication>

#include "ui_formparts.h"

using namespace formparts;

// Returns a page that nobody owns yet, so the caller must give it a parent or delete it. Calling
// it again would leave the members pointing at the new page instead of the earlier one.
QWidget* Ui_PageUnloadingBars::setupPageUnloadingBars()
{
    pageUnloadingBars = new QWidget();
    pageUnloadingBars->setObjectName("pageUnloadingBars");
    QWidget* page = pageUnloadingBars;
    unloadingBarsVL = on<QVBoxLayout>(page);

    label_6 = label(page, "label_6");
    unloadingBarsVL->addWidget(label_6);
    frame_5 = plainFrame(page, "frame_5");
    activeBarsHL = on<QHBoxLayout>(frame_5, -1, 1, -1, -1);
    pbUpperActiveBars = button(frame_5, "pbUpperActiveBars", true, true);
    activeBarsHL->addWidget(pbUpperActiveBars);
    pbLowerActiveBars = button(frame_5, "pbLowerActiveBars", true, true);
    activeBarsHL->addWidget(pbLowerActiveBars);
    unloadingBarsVL->addWidget(frame_5);
    line_12 = hLine(page, "line_12");
    unloadingBarsVL->addWidget(line_12);

    // The two bars: checkable, kept apart by the command.
    label_UBars = label(page, "label_UBars");
    unloadingBarsVL->addWidget(label_UBars);
    frame_4 = plainFrame(page, "frame_4");
    barsGL = on<QGridLayout>(frame_4, -1, 1, -1, -1);
    // These buttons pass one flag where the arch buttons above pass two, so a change to the arch
    // pair's behaviour should not be copied here without a look at the command that drives the
    // bars.
    pbUBarLeft = button(frame_4, "pbUBarLeft", true);
    barsGL->addWidget(pbUBarLeft, 0, 0);
    line_6 = vLine(frame_4, "line_6");
    barsGL->addWidget(line_6, 0, 1);
    pbUBarRight = button(frame_4, "pbUBarRight", true);
    barsGL->addWidget(pbUBarRight, 0, 2);
    unloadingBarsVL->addWidget(frame_4);

    label_19 = label(page, "label_19");
    unloadingBarsVL->addWidget(label_19);
    frBarEditor = plainFrame(page, "frBarEditor");
    // In Qt an explicit minimum height replaces the minimum size hint, so the column may shrink
    // this frame to 50 pixels when space is short. The width of 0 sets no limit.
    frBarEditor->setMinimumSize(QSize(0, 50));
    // The grid has two columns. The pairs share a row, undo and redo in row 3 and the two segment
    // buttons in row 5, while the other entries use a span of 1, 2 to cover the full width.
    barEditorGL = on<QGridLayout>(frBarEditor, 3, 3, 3, 3);
    filletHL = nested<QHBoxLayout>(-1, 0, -1, -1);
    // The parent is the editor frame rather than the page, because the row ends up in that frame's
    // grid and a layout manages children of its own widget.
    label_20 = label(frBarEditor, "label_20");
    filletHL->addWidget(label_20);
    dsbFilletRadius = spinBox(frBarEditor, "dsbFilletRadius", 1.0, 4.0, 0.1, 2.0);
    filletHL->addWidget(dsbFilletRadius);
    barEditorGL->addLayout(filletHL, 0, 0, 1, 2);
    line_31 = hLine(frBarEditor, "line_31");
    barEditorGL->addWidget(line_31, 1, 0, 1, 2);
    label_25 = label(frBarEditor, "label_25");
    barEditorGL->addWidget(label_25, 2, 0, 1, 2);
    pbUndoBar = button(frBarEditor, "pbUndoBar");
    barEditorGL->addWidget(pbUndoBar, 3, 0);
    pbRedoBar = button(frBarEditor, "pbRedoBar");
    barEditorGL->addWidget(pbRedoBar, 3, 1);
    line_4 = hLine(frBarEditor, "line_4");
    barEditorGL->addWidget(line_4, 4, 0, 1, 2);
    pbAddSegmentBegin = button(frBarEditor, "pbAddSegmentBegin");
    barEditorGL->addWidget(pbAddSegmentBegin, 5, 0);
    pbAddSegmentEnd = button(frBarEditor, "pbAddSegmentEnd");
    barEditorGL->addWidget(pbAddSegmentEnd, 5, 1);
    pbDeleteCurrentBar = button(frBarEditor, "pbDeleteCurrentBar");
    barEditorGL->addWidget(pbDeleteCurrentBar, 6, 0, 1, 2);
    unloadingBarsVL->addWidget(frBarEditor);
    unloadingBarsSpacer = vSpacer(20, 176);
    unloadingBarsVL->addItem(unloadingBarsSpacer);
    // Index 7 is the spacer: label_6 is entry 0 and frBarEditor, whose whole grid counts as one,
    // is entry 6. Keep the number in step when entries are added or removed above.
    unloadingBarsVL->setStretch(7, 1);
    return pageUnloadingBars;
}

// Replaces the texts in place, so it can be repeated when the language changes. "MainWindow" is
// the translation context and has to match the one in the translation files.
void Ui_PageUnloadingBars::retranslatePageUnloadingBars()
{
    label_6->setText(QCoreApplication::translate("MainWindow", "Active arch in edit"));
    pbUpperActiveBars->setText(QCoreApplication::translate("MainWindow", "Upper\narch"));
    pbLowerActiveBars->setText(QCoreApplication::translate("MainWindow", "Lower\narch"));
    label_UBars->setText(QCoreApplication::translate("MainWindow", "Unloading bars"));
    pbUBarLeft->setText(QCoreApplication::translate("MainWindow", "Left\nbar"));
    pbUBarRight->setText(QCoreApplication::translate("MainWindow", "Right\nbar"));
    label_19->setText(QCoreApplication::translate("MainWindow", "Current bar edit tools"));
    label_20->setText(QCoreApplication::translate("MainWindow", "Fillet radius"));
    dsbFilletRadius->setSuffix(QCoreApplication::translate("MainWindow", "mm"));
    // This is the caption of the undo and redo pair in the row below it.
    label_25->setText(QCoreApplication::translate("MainWindow", "Last change"));
    pbUndoBar->setText(QCoreApplication::translate("MainWindow", "Undo"));
    pbRedoBar->setText(QCoreApplication::translate("MainWindow", "Redo"));
    pbAddSegmentBegin->setText(QCoreApplication::translate("MainWindow", "Add segment\nat beginning"));
    pbAddSegmentEnd->setText(QCoreApplication::translate("MainWindow", "Add segment\nat end"));
    pbDeleteCurrentBar->setText(QCoreApplication::translate("MainWindow", "Delete"));
}
