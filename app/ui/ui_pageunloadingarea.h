// Page 14 of the command column: the unloading areas of the Melvo appliance.
// The user picks the arch, brushes the principal and the secondary area on it,
// sets the band's thickness, previews the framework or redefines the selection.
#pragma once

class QDoubleSpinBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

struct Ui_PageUnloadingArea {
    static constexpr int PageUnloadingAreaIndex = 14;

    QWidget* pageUnloadingArea = nullptr;
    QVBoxLayout* unloadingAreaVL = nullptr;
    QLabel* label_7 = nullptr;
    QFrame* frame_6 = nullptr;
    QHBoxLayout* activeBandsHL = nullptr;
    QPushButton* pbUpperActiveBands = nullptr;
    QPushButton* pbLowerActiveBands = nullptr;
    QFrame* line_10 = nullptr;
    QLabel* lb0_UBands = nullptr;
    QFrame* frame_1 = nullptr;
    QGridLayout* areasGL = nullptr;
    QPushButton* pbPrincipalArea = nullptr;
    QFrame* line_13 = nullptr;
    QPushButton* pbSecondaryArea = nullptr;
    QHBoxLayout* unloadingRadiusHL = nullptr;
    QLabel* lb1_UBands = nullptr;
    QSlider* hsLocalSelectionRadius_UBands = nullptr;
    QHBoxLayout* unloadingPresetsHL = nullptr;
    QPushButton* pbDefaultRadius_UBands = nullptr;
    QPushButton* pbPrefRadius1_UBands = nullptr;
    QPushButton* pbPrefRadius2_UBands = nullptr;
    QPushButton* pbCleanSelection_UBands = nullptr;
    QLabel* lbParameters_UBands = nullptr;
    QHBoxLayout* unloadingThicknessHL = nullptr;
    QLabel* lb5_UBands = nullptr;
    QDoubleSpinBox* dsbOffset_UBands = nullptr;
    QPushButton* pbPreview_UBands = nullptr;
    QPushButton* pbRedefineSelection_UBands = nullptr;
    QSpacerItem* unloadingAreaSpacer = nullptr;

    // Builds the page without a parent and returns it.
    QWidget* setupPageUnloadingArea();
    void retranslatePageUnloadingArea();
};
