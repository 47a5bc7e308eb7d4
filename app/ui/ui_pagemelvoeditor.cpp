/*
 * Builds a template editing page in one pass and labels it in another. setupPageMelvoEditor stacks
 * two template buttons, the edit mode group and the special tools group, and keeps the pointers in
 * the struct for retranslatePageMelvoEditor and outside callers. Setup must therefore run first.
 * No signal is connected here.
 */
#include "ui_pagemelvoeditor.h"

#include <QCoreApplication>
#include <QGroupBox>

#include "ui_formparts.h"

using namespace formparts;

QWidget* Ui_PageMelvoEditor::setupPageMelvoEditor()
{
    pageMelvoEditor = new QWidget();
    pageMelvoEditor->setObjectName("pageMelvoEditor");
    QWidget* page = pageMelvoEditor;
    melvoEditorVL = on<QVBoxLayout>(page);
    pbRedefine_melvo = button(page, "pbRedefine_melvo");
    melvoEditorVL->addWidget(pbRedefine_melvo);
    pbReset_melvo = button(page, "pbReset_melvo");
    melvoEditorVL->addWidget(pbReset_melvo);

    // The mode, undo and redo buttons are children of this box, so disabling or hiding it affects
    // them together.
    gbMelvoEditor = named<QGroupBox>(page, "gbMelvoEditor");
    melvoEditModeVL = on<QVBoxLayout>(gbMelvoEditor);
    pbMelvoTransform = button(gbMelvoEditor, "pbMelvoTransform", true, true);
    melvoEditModeVL->addWidget(pbMelvoTransform);
    pbMelvoDeform = button(gbMelvoEditor, "pbMelvoDeform", true, true);
    melvoEditModeVL->addWidget(pbMelvoDeform);
    label_22 = label(gbMelvoEditor, "label_22");
    melvoEditModeVL->addWidget(label_22);
    melvoUndoHL = nested<QHBoxLayout>(-1, 0, -1, -1);
    pbUndoMelvoChange = button(gbMelvoEditor, "pbUndoMelvoChange");
    melvoUndoHL->addWidget(pbUndoMelvoChange);
    pbRedoMelvoChange = button(gbMelvoEditor, "pbRedoMelvoChange");
    melvoUndoHL->addWidget(pbRedoMelvoChange);
    // The row joins the group's layout below label_22, which serves as its caption.
    melvoEditModeVL->addLayout(melvoUndoHL);
    melvoEditorVL->addWidget(gbMelvoEditor);

    groupBox = named<QGroupBox>(page, "groupBox");
    melvoSpecialToolsVL = on<QVBoxLayout>(groupBox);
    pbExportUnloadedModels = button(groupBox, "pbExportUnloadedModels");
    melvoSpecialToolsVL->addWidget(pbExportUnloadedModels);
    melvoEditorVL->addWidget(groupBox);
    melvoEditorSpacer = vSpacer(20, 109);
    melvoEditorVL->addItem(melvoEditorSpacer);
    // Counting from 0, the column holds the redefine button, the reset button, gbMelvoEditor,
    // groupBox and the spacer, so index 4 is the spacer. An item inserted above it shifts that
    // index, and the stretch would then go to the wrong item.
    melvoEditorVL->setStretch(4, 1);
    return pageMelvoEditor;
}

// Dereferences the pointers without a check, so it must not run before setupPageMelvoEditor. It
// writes only fixed captions and can be repeated.
void Ui_PageMelvoEditor::retranslatePageMelvoEditor()
{
    pbRedefine_melvo->setText(QCoreApplication::translate("MainWindow", "Redefine template"));
    pbReset_melvo->setText(QCoreApplication::translate("MainWindow", "Reset template"));
    gbMelvoEditor->setTitle(QCoreApplication::translate("MainWindow", "Edit Mode"));
    pbMelvoTransform->setText(QCoreApplication::translate("MainWindow", "Transformer"));
    pbMelvoDeform->setText(QCoreApplication::translate("MainWindow", "Deformer"));
    label_22->setText(QCoreApplication::translate("MainWindow", "Last change"));
    pbUndoMelvoChange->setText(QCoreApplication::translate("MainWindow", "Undo"));
    pbRedoMelvoChange->setText(QCoreApplication::translate("MainWindow", "Redo"));
    groupBox->setTitle(QCoreApplication::translate("MainWindow", "Special Tools"));
    pbExportUnloadedModels->setText(QCoreApplication::translate("MainWindow", "Export unloaded models"));
}
