// Page 1 of the command stack: the model import page of the workflow's first step.
#pragma once

// Forward declarations are enough because the struct holds only pointers to these classes. Code
// that calls into a member must include that member's Qt header itself.
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;
class QWidget;

// Members are plain pointers that start out null, and the struct declares no destructor, so
// destroying it deletes none of the widgets. Their lifetime has to come from Qt parents or from
// whoever takes the page.
struct Ui_PageWizardStart {
    // Position of the page in the command stack. It is static, so it can be used without an
    // instance, and it has to match the place where the page is inserted.
    static constexpr int PageWizardStartIndex = 1;

    QWidget* pageWizardStart = nullptr;
    QVBoxLayout* wsPageVL = nullptr;
    QScrollArea* scrollAreaWizard = nullptr;
    QWidget* scrollAreaWizardContents = nullptr;
    QVBoxLayout* wsContentsVL = nullptr;
    QLabel* lbMaxillaryImport = nullptr;
    QFrame* frUpperModel = nullptr;
    QHBoxLayout* hs2 = nullptr;
    QLabel* lbUpperModel_spaces = nullptr;
    QToolButton* pbImportUpperArch = nullptr;
    QToolButton* tbEditUpperModel = nullptr;
    QFrame* frLowerModel = nullptr;
    QHBoxLayout* hs3 = nullptr;
    QLabel* lbLowerModel_spaces = nullptr;
    QToolButton* pbImportLowerArch = nullptr;
    QToolButton* tbEditLowerModel = nullptr;
    QLabel* lbMandibularImport = nullptr;
    QLabel* lbFaceImport = nullptr;
    QFrame* frFaceModel = nullptr;
    QHBoxLayout* wsFaceHL = nullptr;
    QLabel* lbFaceModel_spaces = nullptr;
    QToolButton* pbImportFace = nullptr;
    QToolButton* tbEditFaceModel = nullptr;
    QFrame* line_27 = nullptr;
    QFrame* frWorkArch = nullptr;
    QHBoxLayout* wsWorkArchHL = nullptr;
    // A QSpacerItem is not a QObject: it has no object name and findChild cannot find it, so a
    // kept pointer is the direct way to reach it later.
    QSpacerItem* wsWorkArchLeftSpacer = nullptr;
    QVBoxLayout* wsWorkArchVL = nullptr;
    QLabel* lbWorkingArch = nullptr;
    QRadioButton* rbWorkUpper = nullptr;
    QRadioButton* rbWorkLower = nullptr;
    QSpacerItem* wsWorkArchRightSpacer = nullptr;
    QFrame* line_28 = nullptr;
    QVBoxLayout* wsCurrentVL = nullptr;
    QHBoxLayout* wsIconHL = nullptr;
    QSpacerItem* wsIconLeftSpacer = nullptr;
    QToolButton* tbCurrentWorkFlowIcon = nullptr;
    QSpacerItem* wsIconRightSpacer = nullptr;
    QHBoxLayout* wsKeyHL = nullptr;
    QSpacerItem* wsKeyLeftSpacer = nullptr;
    QVBoxLayout* wsKeyVL = nullptr;
    QToolButton* tbCurrentKey = nullptr;
    QSpacerItem* wsKeyRightSpacer = nullptr;
    QHBoxLayout* wsNameHL = nullptr;
    QSpacerItem* wsNameLeftSpacer = nullptr;
    QToolButton* tbCurrentWorkFlow = nullptr;
    QToolButton* tbInfoProduct = nullptr;
    QSpacerItem* wsNameRightSpacer = nullptr;
    QHBoxLayout* wsChangeHL = nullptr;
    QSpacerItem* wsChangeLeftSpacer = nullptr;
    QPushButton* pbWorkFlows = nullptr;
    QSpacerItem* wsChangeRightSpacer = nullptr;
    QSpacerItem* wsBottomSpacer = nullptr;

    // Builds the page without a parent and returns it.
    QWidget* setupPageWizardStart();
    // Takes no argument and so has only the members to work on. They are null before
    // setupPageWizardStart has run, which makes that call a precondition.
    void retranslatePageWizardStart();
};
