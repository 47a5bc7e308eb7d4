// Page 16 of the command stack: the teeth segmentation (and, with its bracket
// panel, the bracket placement). The arch selector, one row of four buttons per
// tooth of the chosen arch (mark, edit, delete, use), the start/stop button of a
// segmentation run with its skip and back buttons, and the tooth editor's
// buttons for the axis and the margin line; below them the bracket panel
// frBrackets (Ui_PageBrackets).
#pragma once

#include "ui_pagebrackets.h"

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

struct Ui_PageTeethSegmenter : Ui_PageBrackets {
    static constexpr int PageTeethSegmenterIndex = 16;

    QWidget* pageTeethSegmenter = nullptr;
    QVBoxLayout* teethSegmenterVL = nullptr;
    QScrollArea* scrollAreaTeethSegmenter = nullptr;
    QWidget* scrollAreaWidgetTeethSegmenter = nullptr;
    QVBoxLayout* teethSegmenterContentsVL = nullptr;
    QLabel* lbTeethSelector = nullptr;
    QFrame* frArchSelector_TeethSegmenter = nullptr;
    QHBoxLayout* hlArchSelector = nullptr;
    QPushButton* pbEditUpperArch = nullptr;
    QPushButton* pbEditLowerArch = nullptr;
    QStackedWidget* stackedWidgetArches = nullptr;
    QWidget* UpperArchDefinition = nullptr;
    QFrame* gridFrameUpper = nullptr;
    QGridLayout* gridUpper = nullptr;
    QWidget* LowerArchDefinition = nullptr;
    QFrame* gridFrameLower = nullptr;
    QGridLayout* gridLower = nullptr;
    QFrame* line_44 = nullptr;
    QFrame* frTeethSegmenter = nullptr;
    QVBoxLayout* teethSegmenterFrameVL = nullptr;
    QPushButton* pbStartSegmentation = nullptr;
    QFrame* frSkipToothDefinition = nullptr;
    QGridLayout* skipToothGL = nullptr;
    QPushButton* pbBackToothDefinition = nullptr;
    QPushButton* pbSkipToothDefinition = nullptr;
    QFrame* frEditTooth = nullptr;
    QGridLayout* editToothGL = nullptr;
    QPushButton* pbEditWCS = nullptr;
    QPushButton* pbEditMarginLine = nullptr;
    QPushButton* pbEditClose = nullptr;
    QStackedWidget* frBrackets = nullptr;
    QSpacerItem* teethSegmenterSpacer = nullptr;
    QVBoxLayout* teethSegmenterBottomVL = nullptr;
    QPushButton* pbDirectSaveChanges = nullptr;
    QPushButton* pbBack = nullptr;

    // The four per-tooth families, 32 each in the order 11 ... 18, 21 ... 28,
    // 31 ... 38, 41 ... 48 (find a tooth's button by its object name).
    QToolButton* tbToothA[32] = {};
    QPushButton* pbTooth[32] = {};
    QToolButton* tbTooth[32] = {};
    QToolButton* tbToothB[32] = {};

    // Builds the page without a parent and returns it.
    QWidget* setupPageTeethSegmenter();
    void retranslatePageTeethSegmenter();
};
