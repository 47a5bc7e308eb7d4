// Page 25 of the command column: the TAD insertion guide. The user paints the
// guide's band areas with a brush of adjustable radius, clears them and
// previews the guide. The support and export buttons are laid out but no
// command answers them.
#pragma once

class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

struct Ui_PageTADSGuide {
    static constexpr int PageTADSGuideIndex = 25;

    QWidget* pageTADSGuide = nullptr;
    QVBoxLayout* tadsGuideVL = nullptr;
    QGroupBox* gbGuideBands = nullptr;
    QVBoxLayout* guideBandsVL = nullptr;
    QPushButton* pbSelectBandsGuide = nullptr;
    QFrame* frTGBandsEditor = nullptr;
    QVBoxLayout* tgBandsEditorVL = nullptr;
    QHBoxLayout* tgRadiusHL = nullptr;
    QLabel* lbTG_Bands = nullptr;
    QSlider* hsTGLocalSelectionRadius = nullptr;
    QHBoxLayout* tgPresetsHL = nullptr;
    QPushButton* pbTGDefaultRadius_Bands = nullptr;
    QPushButton* pbTGPrefRadius1_Bands = nullptr;
    QPushButton* pbTGPrefRadius2_Bands = nullptr;
    QPushButton* pbCleanBandsGuide = nullptr;
    QFrame* line_63 = nullptr;
    QGroupBox* gbGuideSupport = nullptr;
    QVBoxLayout* guideSupportVL = nullptr;
    QPushButton* pbDefineArmGuide = nullptr;
    QPushButton* pbEditArmGuide = nullptr;
    QPushButton* pbDeleteArmGuide = nullptr;
    QFrame* line_62 = nullptr;
    QGroupBox* gbGuideTools = nullptr;
    QVBoxLayout* guideToolsVL = nullptr;
    QPushButton* pbPreviewGuide = nullptr;
    QPushButton* pbExportGuide = nullptr;
    QSpacerItem* tadsGuideSpacer = nullptr;

    // Builds the page without a parent and returns it.
    QWidget* setupPageTADSGuide();
    void retranslatePageTADSGuide();
};
