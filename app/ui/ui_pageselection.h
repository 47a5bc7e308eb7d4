// Page 2 of the command stack: the band selection. The user paints the band
// areas (or, switching with the two exclusive buttons, their extensions) with a
// brush whose radius a slider or three preset buttons set, clears them, shows
// the undercuts, sets thickness and internal offset of bands and extensions,
// may switch off the undercut correction, keeps these values as preferences,
// restarts the selection and asks for a framework preview.
#pragma once

class QCheckBox;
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

struct Ui_PageSelection {
    static constexpr int PageSelectionIndex = 2;

    QWidget* pageSelection = nullptr;
    QVBoxLayout* selectionVL = nullptr;
    QLabel* lb0_Bands = nullptr;
    QFrame* frBandsSelector = nullptr;
    QHBoxLayout* bandsSelectorHL = nullptr;
    QPushButton* pbBandsSelection = nullptr;
    QPushButton* pbExtensionsSelection = nullptr;
    QHBoxLayout* bandsRadiusHL = nullptr;
    QLabel* lb1_Bands = nullptr;
    QSlider* hsLocalSelectionRadius = nullptr;
    QHBoxLayout* bandsPresetsHL = nullptr;
    QPushButton* pbDefaultRadius_Bands = nullptr;
    QPushButton* pbPrefRadius1_Bands = nullptr;
    QPushButton* pbPrefRadius2_Bands = nullptr;
    QPushButton* pbCleanSelection = nullptr;
    QFrame* line_11 = nullptr;
    QCheckBox* cbShowUndercuts = nullptr;
    QFrame* line_3 = nullptr;
    QFrame* frBandsParameters = nullptr;
    QVBoxLayout* bandsParametersVL = nullptr;
    QLabel* lbBandsParameters = nullptr;
    QGridLayout* bandsParametersGL = nullptr;
    QLabel* lb5_Bands = nullptr;
    QDoubleSpinBox* dsbExtOffset_Bands = nullptr;
    QLabel* lb6_Bands = nullptr;
    QDoubleSpinBox* dsbIntOffset_Bands = nullptr;
    QFrame* frExtensionsParameters = nullptr;
    QVBoxLayout* extensionsParametersVL = nullptr;
    QLabel* lbExtensionsParameters = nullptr;
    QGridLayout* extensionsParametersGL = nullptr;
    QLabel* lb5_Extensions = nullptr;
    QDoubleSpinBox* dsbExtOffset_Extensions = nullptr;
    QLabel* lb6_Extensions = nullptr;
    QDoubleSpinBox* dsbIntOffset_Extensions = nullptr;
    QFrame* frUndercuts = nullptr;
    QVBoxLayout* undercutsVL = nullptr;
    QFrame* line_29 = nullptr;
    QCheckBox* cbDisableUndercutCorrection = nullptr;
    QFrame* line_30 = nullptr;
    QHBoxLayout* bandsPrefsHL = nullptr;
    QPushButton* pbSavePrefs_Bands = nullptr;
    QPushButton* pbResetPrefs_Bands = nullptr;
    QPushButton* pbRedefineSelection = nullptr;
    QSpacerItem* selectionMiddleSpacer = nullptr;
    QPushButton* pbPreview_Bands = nullptr;
    QSpacerItem* selectionBottomSpacer = nullptr;

    // Builds the page without a parent and returns it.
    QWidget* setupPageSelection();
    void retranslatePageSelection();
};
