// Page 5 of the command column: the arms of the framework. The eight fixed arm
// positions (anterior, side, posterior and optional, right and left) stand
// around a picture of the expander screw; below them the arms' parameters (shown
// only), the additional arms with their diameter, distance and segments, the
// Delaire hooks and the framework preview, all in one vertically scrolling area.
#pragma once

class QDoubleSpinBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;
class QWidget;

struct Ui_PageArms {
    static constexpr int PageArmsIndex = 5;
    static constexpr int ArmCount = 8;

    QWidget* pageArms = nullptr;
    QVBoxLayout* armsVL = nullptr;
    QScrollArea* scrollAreaArms = nullptr;
    QWidget* scrollAreaWidgetArms = nullptr;
    QVBoxLayout* armsContentsVL = nullptr;
    QFrame* frArms = nullptr;
    QGridLayout* gridLayoutArms = nullptr;
    // The eight arm positions, by arm number (frame, its layout, label, button).
    QFrame* frArm0 = nullptr;
    QFrame* frArm1 = nullptr;
    QFrame* frArm2 = nullptr;
    QFrame* frArm3 = nullptr;
    QFrame* frArm4 = nullptr;
    QFrame* frArm5 = nullptr;
    QFrame* frArm6 = nullptr;
    QFrame* frArm7 = nullptr;
    QVBoxLayout* armVL[ArmCount] = {};
    QSpacerItem* armTopSpacer[2] = {};     // side arms 4 and 5 only
    QSpacerItem* armBottomSpacer[2] = {};  // side arms 4 and 5 only
    QLabel* lbArm0 = nullptr;
    QLabel* lbArm1 = nullptr;
    QLabel* lbArm2 = nullptr;
    QLabel* lbArm3 = nullptr;
    QLabel* lbArm4 = nullptr;
    QLabel* lbArm5 = nullptr;
    QLabel* lbArm6 = nullptr;
    QLabel* lbArm7 = nullptr;
    QPushButton* pbArm0 = nullptr;
    QPushButton* pbArm1 = nullptr;
    QPushButton* pbArm2 = nullptr;
    QPushButton* pbArm3 = nullptr;
    QPushButton* pbArm4 = nullptr;
    QPushButton* pbArm5 = nullptr;
    QPushButton* pbArm6 = nullptr;
    QPushButton* pbArm7 = nullptr;
    QHBoxLayout* hlCentralArmsWidgets = nullptr;
    QToolButton* tbRPEIcon_Arms = nullptr;
    QFrame* line_43 = nullptr;
    QFrame* frArmsParams = nullptr;
    QVBoxLayout* armsParamsVL = nullptr;
    QLabel* lb0_Arms = nullptr;
    QGridLayout* armsParamsGL = nullptr;
    QLabel* lb1_Arms = nullptr;
    QDoubleSpinBox* dsbArmsDiameter_Arms = nullptr;
    QLabel* lb3_Arms = nullptr;
    QDoubleSpinBox* dsbMinDistance_Arms = nullptr;
    QLabel* lb4_Arms = nullptr;
    QDoubleSpinBox* dsbTArmsWidth_Arms = nullptr;
    QFrame* frAdditionalsArms = nullptr;
    QVBoxLayout* additionalArmsVL = nullptr;
    QFrame* line_AdditionalArms_0 = nullptr;
    QLabel* label_AdditionalArms = nullptr;
    QFrame* line_AdditionalArms_1 = nullptr;
    QListWidget* lwAdditionalsArms = nullptr;
    QFrame* line_AdditionalArms_2 = nullptr;
    QHBoxLayout* addArmsHL = nullptr;
    QPushButton* pbAddArm = nullptr;
    QPushButton* pbAddConformedArm = nullptr;
    QPushButton* pbAddShortArm = nullptr;
    QFrame* frAddArmsOptions = nullptr;
    QGridLayout* addArmsOptionsGL = nullptr;
    QPushButton* pbRemoveArm = nullptr;
    QLabel* lbAdditionalArmDiameter = nullptr;
    QDoubleSpinBox* dsbCurrentArmDiameter = nullptr;
    QLabel* lbAdditionalArmDistances = nullptr;
    QDoubleSpinBox* dsbMinAddArmDistance = nullptr;
    QPushButton* pbFlexibilityAdd = nullptr;
    QPushButton* pbFlexibilitySub = nullptr;
    QFrame* frHooks = nullptr;
    QGridLayout* hooksGL = nullptr;
    QLabel* label_37 = nullptr;
    QPushButton* pbPickHookPosition = nullptr;
    QFrame* line_40 = nullptr;
    QVBoxLayout* leftHookVL = nullptr;
    QLabel* label_41 = nullptr;
    QGridLayout* leftHookGL = nullptr;
    QPushButton* pbEditLeftHook = nullptr;
    QPushButton* pbFlipLeftHook = nullptr;
    QPushButton* pbRemoveLeftHook = nullptr;
    QPushButton* pbConvertLeftHook = nullptr;
    QFrame* line_42 = nullptr;
    QVBoxLayout* rightHookVL = nullptr;
    QLabel* label_42 = nullptr;
    QGridLayout* rightHookGL = nullptr;
    QPushButton* pbEditRightHook = nullptr;
    QPushButton* pbFlipRightHook = nullptr;
    QPushButton* pbRemoveRightHook = nullptr;
    QPushButton* pbConvertRightHook = nullptr;
    QFrame* line_5 = nullptr;
    QFrame* frPreviewFrame = nullptr;
    QHBoxLayout* previewArmsHL = nullptr;
    QPushButton* pbPreview_Arms = nullptr;
    QSpacerItem* armsContentsSpacer = nullptr;

    // Builds the page without a parent and returns it.
    QWidget* setupPageArms();
    void retranslatePageArms();
};
