// The bracket panel of page 16 (the stacked widget frBrackets of the teeth
// segmentation page, shown by the bracket placement step).
//
// Page 0, frBracketsDefinition: the bracket system (one frame for the
// bracket-tray scheme with the tray export, one for the indirect-bonding
// scheme) and, for each arch, the five rows A to E of standard bracket heights
// with their letter buttons. Page 1, frBracketEditor: the moves of the edited
// bracket by a linear and an angular step, undo and reset, following the tooth
// surface, the distance labels, the height adjustment and closing the editor.
#pragma once

class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

struct Ui_PageBrackets {
    // Pages of frBrackets.
    static constexpr int BracketsDefinitionPage = 0;
    static constexpr int BracketEditorPage = 1;
    static constexpr int HeightRows = 5;   // A to E
    static constexpr int HeightCells = 7;  // cell i: column i + 1, tooth 7 - i

    // page 0
    QWidget* frBracketsDefinition = nullptr;
    QVBoxLayout* bracketsDefinitionVL = nullptr;
    QFrame* frIBGenericExporter = nullptr;
    QVBoxLayout* ibGenericExporterVL = nullptr;
    QPushButton* pbIBGenericExport = nullptr;
    QFrame* line_61 = nullptr;
    QFrame* frBTBracketSystem = nullptr;
    QVBoxLayout* btBracketSystemVL = nullptr;
    QLabel* label_49 = nullptr;
    QHBoxLayout* mbtHL = nullptr;
    QPushButton* pbMBT018 = nullptr;
    QPushButton* pbMBT022 = nullptr;
    QLabel* label_50 = nullptr;
    QHBoxLayout* rothHL = nullptr;
    QPushButton* pbRoth018 = nullptr;
    QPushButton* pbRoth022 = nullptr;
    QFrame* frBracketSystem = nullptr;
    QVBoxLayout* bracketSystemVL = nullptr;
    QLabel* label_43 = nullptr;
    QHBoxLayout* bracketSystemHL = nullptr;
    QPushButton* pbStep = nullptr;
    QPushButton* pbRoth = nullptr;
    QFrame* frUpperTeeth = nullptr;
    QGridLayout* glUpper = nullptr;
    QLabel* lbUpperJaw = nullptr;
    QFrame* line_tables = nullptr;
    QFrame* frLowerTeeth = nullptr;
    QGridLayout* glLower = nullptr;
    QLabel* lbLowerJaw = nullptr;
    QSpacerItem* bracketsDefinitionSpacer = nullptr;
    // The height charts, found by their object names: letter buttons tbTabUA ...
    // tbTabUE and tbTabLA ... tbTabLE by row; height labels lbUA0 ... lbLE6 by row
    // and cell; tooth pictures lbBU1 ... lbBU7 and lbBL1 ... lbBL7 by tooth - 1.
    QToolButton* tbTabU[HeightRows] = {};
    QToolButton* tbTabL[HeightRows] = {};
    QLabel* lbU[HeightRows][HeightCells] = {};
    QLabel* lbL[HeightRows][HeightCells] = {};
    QLabel* lbBU[HeightCells] = {};
    QLabel* lbBL[HeightCells] = {};

    // page 1
    QWidget* frBracketEditor = nullptr;
    QVBoxLayout* bracketEditorVL = nullptr;
    QLabel* label_3 = nullptr;
    QGridLayout* movesGL = nullptr;
    QPushButton* pbIncisal = nullptr;
    QLabel* label_13 = nullptr;
    QPushButton* pbMesial = nullptr;
    QLabel* label_48 = nullptr;
    QPushButton* pbDistal = nullptr;
    QPushButton* pbMarginal = nullptr;
    QHBoxLayout* linearStepHL = nullptr;
    QLabel* label_18 = nullptr;
    QDoubleSpinBox* dsbLinearStep = nullptr;
    QFrame* line_45 = nullptr;
    QGridLayout* turnsGL = nullptr;
    QPushButton* pbTipMinus = nullptr;
    QPushButton* pbTipPlus = nullptr;
    QPushButton* pbTorqueMinus = nullptr;
    QPushButton* pbTorquePlus = nullptr;
    QPushButton* pbRotationMinus = nullptr;
    QPushButton* pbRotationPlus = nullptr;
    QHBoxLayout* angularStepHL = nullptr;
    QLabel* label_47 = nullptr;
    QDoubleSpinBox* dsbAngularStep = nullptr;
    QFrame* line_46 = nullptr;
    QHBoxLayout* positionUndoHL = nullptr;
    QPushButton* pbUndoPosition = nullptr;
    QPushButton* pbResetPosition = nullptr;
    QFrame* line_47 = nullptr;
    QCheckBox* cbAdaptToSuface = nullptr;
    QCheckBox* cbBracketPosition = nullptr;
    QFrame* line_48 = nullptr;
    QPushButton* pbAdjustBracketsHeigh = nullptr;
    QPushButton* pbCloseEditor = nullptr;
    QSpacerItem* bracketEditorSpacer = nullptr;
    QSpacerItem* bracketEditorStretch = nullptr;

    // Adds the two pages to the panel's stack (the stack's current index is set
    // at the end of the form's set-up).
    void setupPageBrackets(QStackedWidget* frBrackets);
    void retranslatePageBrackets();
};
