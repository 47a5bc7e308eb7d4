// Page 15 of the command column: the unloading bars of the Melvo appliance.
// The user picks the arch and the left or right bar and edits the bar in edit:
// fillet radius, undo and redo of the last change, a segment added at either
// end, deletion.
#pragma once

class QDoubleSpinBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

struct Ui_PageUnloadingBars {
    static constexpr int PageUnloadingBarsIndex = 15;

    QWidget* pageUnloadingBars = nullptr;
    QVBoxLayout* unloadingBarsVL = nullptr;
    QLabel* label_6 = nullptr;
    QFrame* frame_5 = nullptr;
    QHBoxLayout* activeBarsHL = nullptr;
    QPushButton* pbUpperActiveBars = nullptr;
    QPushButton* pbLowerActiveBars = nullptr;
    QFrame* line_12 = nullptr;
    QLabel* label_UBars = nullptr;
    QFrame* frame_4 = nullptr;
    QGridLayout* barsGL = nullptr;
    QPushButton* pbUBarLeft = nullptr;
    QFrame* line_6 = nullptr;
    QPushButton* pbUBarRight = nullptr;
    QLabel* label_19 = nullptr;
    QFrame* frBarEditor = nullptr;
    QGridLayout* barEditorGL = nullptr;
    QHBoxLayout* filletHL = nullptr;
    QLabel* label_20 = nullptr;
    QDoubleSpinBox* dsbFilletRadius = nullptr;
    QFrame* line_31 = nullptr;
    QLabel* label_25 = nullptr;
    QPushButton* pbUndoBar = nullptr;
    QPushButton* pbRedoBar = nullptr;
    QFrame* line_4 = nullptr;
    QPushButton* pbAddSegmentBegin = nullptr;
    QPushButton* pbAddSegmentEnd = nullptr;
    QPushButton* pbDeleteCurrentBar = nullptr;
    QSpacerItem* unloadingBarsSpacer = nullptr;

    // Builds the page without a parent and returns it.
    QWidget* setupPageUnloadingBars();
    void retranslatePageUnloadingBars();
};
