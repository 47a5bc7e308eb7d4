// Page 17 of the command column: an older template editor of the Melvo
// appliance (redefine or reset the template, transformer or deformer mode, undo
// and redo, export of the unloaded models). No command shows it and nothing
// connects its buttons; it stays in the stack so that pageMelvoEditor2 and every
// later page keep their index.
#pragma once

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

struct Ui_PageMelvoEditor {
    static constexpr int PageMelvoEditorIndex = 17;

    QWidget* pageMelvoEditor = nullptr;
    QVBoxLayout* melvoEditorVL = nullptr;
    QPushButton* pbRedefine_melvo = nullptr;
    QPushButton* pbReset_melvo = nullptr;
    QGroupBox* gbMelvoEditor = nullptr;
    QVBoxLayout* melvoEditModeVL = nullptr;
    QPushButton* pbMelvoTransform = nullptr;
    QPushButton* pbMelvoDeform = nullptr;
    QLabel* label_22 = nullptr;
    QHBoxLayout* melvoUndoHL = nullptr;
    QPushButton* pbUndoMelvoChange = nullptr;
    QPushButton* pbRedoMelvoChange = nullptr;
    QGroupBox* groupBox = nullptr;
    QVBoxLayout* melvoSpecialToolsVL = nullptr;
    QPushButton* pbExportUnloadedModels = nullptr;
    QSpacerItem* melvoEditorSpacer = nullptr;

    // Builds the page without a parent and returns it.
    QWidget* setupPageMelvoEditor();
    void retranslatePageMelvoEditor();
};
