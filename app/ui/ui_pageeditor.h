// Page 20 of the command stack: the model editor. A title, the tool stack
// sWEditorToolsUI (0 the tool buttons, 1 clusters, 2 face brush, 3 holes,
// 4 smoothing brush), the undo/redo frame and the exit frame.
#pragma once

// Holds the handles to everything on the model editor page in one plain struct: the page itself,
// its layouts, labels, controls and spacers. Every pointer is null until setupPageEditor has built
// the page, so no control may be touched before that call. The page constants then select which
// tool is in view in sWEditorToolsUI, while the undo/redo and exit frames stand outside that
// stack. Forward declarations are enough here because the struct stores only pointers; code that
// calls into a control must include its Qt header.
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpacerItem;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

struct Ui_PageEditor {
    // Counts in the command stack, unlike the constants 0 to 4 below, which count in
    // sWEditorToolsUI. Mixing the two would address the wrong stack.
    static constexpr int PageEditorIndex = 20;
    // Pages of sWEditorToolsUI.
    static constexpr int EditorToolsPage = 0;
    // A QStackedWidget numbers its pages in the order they are added, so these values must follow
    // that order. For example, setCurrentIndex(EditorFillHolesPage) passes 3 and shows the fourth
    // page added; a page inserted before it would shift the later ones by one.
    static constexpr int EditorClustersPage = 1;
    static constexpr int EditorDeleteFacesPage = 2;
    static constexpr int EditorFillHolesPage = 3;
    static constexpr int EditorLocalSmoothPage = 4;

    QWidget* pageEditor = nullptr;
    QVBoxLayout* editorVL = nullptr;
    QLabel* lbModelEditor = nullptr;
    QFrame* line_36 = nullptr;
    // Shows one page at a time, so the controls of the other tools exist but are out of view, and
    // their values persist while another tool is shown.
    QStackedWidget* sWEditorToolsUI = nullptr;

    // Page 0: the tools.
    QWidget* pageTools = nullptr;
    QVBoxLayout* editorToolsVL = nullptr;
    QLabel* lbEditorTools = nullptr;
    QPushButton* pbEditorToolAutomaticCleaning = nullptr;
    QPushButton* pbEditorToolClean = nullptr;
    QPushButton* pbEditorDeleteClusters = nullptr;
    QPushButton* pbEditorDeleteFaces = nullptr;
    QPushButton* pbEditorFillHoles = nullptr;
    QPushButton* pbEditorLocalSmooth = nullptr;
    QPushButton* pbEditorSmoothBoundaries = nullptr;
    // A spacer item is not a widget: it cannot be hidden or found by object name, and the layout
    // that receives it owns it.
    QSpacerItem* editorToolsSpacer = nullptr;

    // Page 1: clusters.
    QWidget* pageClusters = nullptr;
    QVBoxLayout* clustersVL = nullptr;
    QLabel* label_8 = nullptr;
    QLabel* lbClusters = nullptr;
    QLabel* lbSelectedClusters = nullptr;
    QFrame* frClustersSelections = nullptr;
    QGridLayout* clustersSelectionsGL = nullptr;
    QPushButton* pbClustersSmallers = nullptr;
    QPushButton* pbClustersNone = nullptr;
    QPushButton* pbClusterLess = nullptr;
    QHBoxLayout* clustersExitHL = nullptr;
    QPushButton* pbDeleteSelectedClusters = nullptr;
    QPushButton* pbDeleteSelectedClustersCancel = nullptr;
    QSpacerItem* clustersSpacer = nullptr;

    // Page 2: face deletion brush.
    QWidget* pageDeleteFaces = nullptr;
    QVBoxLayout* deleteFacesVL = nullptr;
    QLabel* label_11 = nullptr;
    QLabel* lbDeleteFaces = nullptr;
    QHBoxLayout* selectionRadiusHL = nullptr;
    QSlider* hsSelectionRadius = nullptr;
    QLabel* lbSelectionRadius = nullptr;
    QHBoxLayout* deleteFacesPresetsHL = nullptr;
    QPushButton* pbDefaultRadius_Edit_DelFaces = nullptr;
    QPushButton* pbPrefRadius1_Edit_DelFaces = nullptr;
    QPushButton* pbPrefRadius2_Edit_DelFaces = nullptr;
    QLabel* lbDeleteFacesSelectionMode = nullptr;
    QFrame* frSelectionModes = nullptr;
    QHBoxLayout* selectionModesHL = nullptr;
    // Radio buttons exclude each other only among siblings, so this pair must keep a common
    // parent; separated, both could be on at once.
    QRadioButton* rbSelectionConnected = nullptr;
    QRadioButton* rbSelectionNears = nullptr;
    QHBoxLayout* selectionEditHL = nullptr;
    QPushButton* pbSelectionClean = nullptr;
    QPushButton* pbSelectionInvert = nullptr;
    QHBoxLayout* deleteFacesExitHL = nullptr;
    QPushButton* pbDeleteSelectedFaces = nullptr;
    QPushButton* pbDeleteSelectedFacesCancel = nullptr;
    QSpacerItem* deleteFacesSpacer = nullptr;

    // Page 3: holes.
    QWidget* pageFillHoles = nullptr;
    QVBoxLayout* fillHolesVL = nullptr;
    QLabel* label_34 = nullptr;
    QLabel* lbHoleFilling = nullptr;
    QFrame* frNextPrevHole = nullptr;
    QHBoxLayout* nextPrevHoleHL = nullptr;
    QPushButton* pbPrevHole = nullptr;
    QPushButton* pbNextHole = nullptr;
    QLabel* lbHoles = nullptr;
    QLabel* lbHolesSelected = nullptr;
    QFrame* frHolesSelections = nullptr;
    QGridLayout* holesSelectionsGL = nullptr;
    QPushButton* pbHolesSelectAll = nullptr;
    QPushButton* pbHolesSelectNone = nullptr;
    QPushButton* pbHolesSelectLess = nullptr;
    QHBoxLayout* holesExitHL = nullptr;
    QPushButton* pbHolesFill = nullptr;
    QPushButton* pbHolesFillCancel = nullptr;
    QSpacerItem* fillHolesSpacer = nullptr;

    // Page 4: smoothing brush.
    QWidget* pageLocalSmooth = nullptr;
    QVBoxLayout* localSmoothVL = nullptr;
    QLabel* label_36 = nullptr;
    QGridLayout* localSmoothGL = nullptr;
    // Two labels go with this slider and differ only by the suffix _2. They are separate widgets,
    // so check which one a text is meant for.
    QLabel* lbEditorLSmoothRadius_2 = nullptr;
    QSlider* hsEditorLSmoothRadius = nullptr;
    QLabel* lbEditorLSmoothRadius = nullptr;
    QHBoxLayout* localSmoothPresetsHL = nullptr;
    QPushButton* pbDefaultRadius_Edit_LocalSmooth = nullptr;
    QPushButton* pbPrefRadius1_Edit_LocalSmooth = nullptr;
    QPushButton* pbPrefRadius2_Edit_LocalSmooth = nullptr;
    QLabel* lbEditorLSmoothStrenght_2 = nullptr;
    QSlider* hsEditorLSmoothStrength = nullptr;
    QLabel* lbEditorLSmoothStrenght = nullptr;
    QHBoxLayout* localSmoothUndoHL = nullptr;
    // This pair belongs to page 4 and is separate from pbUndoEditorChange and pbRedoEditorChange
    // below the stack; connect and enable the two pairs independently.
    QPushButton* pbEditorLSmoothUndo = nullptr;
    QPushButton* pbEditorLSmoothRedo = nullptr;
    QHBoxLayout* localSmoothExitHL = nullptr;
    QPushButton* pbEditorLSmooth = nullptr;
    QPushButton* pbEditorLSmoothCancel = nullptr;
    QSpacerItem* localSmoothSpacer = nullptr;

    // Below the tool stack.
    QFrame* frUndoRedo = nullptr;
    QHBoxLayout* undoRedoHL = nullptr;
    QPushButton* pbUndoEditorChange = nullptr;
    QPushButton* pbRedoEditorChange = nullptr;
    QFrame* line_35 = nullptr;
    QFrame* frEditorExit = nullptr;
    QHBoxLayout* editorExitHL = nullptr;
    QPushButton* pbApplyEditorChanges = nullptr;
    QPushButton* pbCancelEditorChanges = nullptr;

    // Builds the page without a parent and returns it; the tool stack shows page 0.
    QWidget* setupPageEditor();
    // Needs the widgets to exist, so setupPageEditor comes first.
    void retranslatePageEditor();
};
