// Page 18 of the command column: the Melvo editor. The user draws the upper and
// the lower boundary curve of the internal models, edits the template surface
// (undo, redo, reset, distances shown on the model) and exports the unloaded
// models.
#pragma once

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

struct Ui_PageMelvoEditor2 {
    static constexpr int PageMelvoEditor2Index = 18;

    QWidget* pageMelvoEditor2 = nullptr;
    QVBoxLayout* melvoEditor2VL = nullptr;
    QHBoxLayout* boundariesHL = nullptr;
    QPushButton* pbDefineUpperBound = nullptr;
    QPushButton* pbDefineLowerBound = nullptr;
    QGroupBox* gbCurveTools = nullptr;
    QHBoxLayout* curveToolsHL = nullptr;
    QPushButton* pbUndoCurvePoint = nullptr;
    QPushButton* pbResetCurve = nullptr;
    QPushButton* pbEditTemplateSurface = nullptr;
    QGroupBox* gbTemplateTools = nullptr;
    QVBoxLayout* templateToolsVL = nullptr;
    QHBoxLayout* templateUndoHL = nullptr;
    QPushButton* pbUndoEditPoint = nullptr;
    QPushButton* pbRedoEditPoint = nullptr;
    QPushButton* pbResetTemplate = nullptr;
    QCheckBox* cbMelvoDistances = nullptr;
    QGroupBox* gbExportUnloaded = nullptr;
    QVBoxLayout* exportUnloadedVL = nullptr;
    QPushButton* pbExportUnloadedModels_2 = nullptr;
    QSpacerItem* melvoEditor2Spacer = nullptr;

    // Builds the page without a parent and returns it.
    QWidget* setupPageMelvoEditor2();
    void retranslatePageMelvoEditor2();
};
