// Page 19 of the command column: the face mask. The user sets the mask's offset
// from the face and the thickness of its front and chin parts, may add a sensor
// slot on the front support (left, central or right, with its offset), resets
// or redefines the mask, builds it and exports its models.
#pragma once

class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

struct Ui_PageFaceMaskPositioner {
    static constexpr int PageFaceMaskPositionerIndex = 19;

    QWidget* pageFaceMaskPositioner = nullptr;
    QVBoxLayout* faceMaskVL = nullptr;
    QGridLayout* faceMaskGL = nullptr;
    QLabel* label_23 = nullptr;
    QDoubleSpinBox* dsbFaceOffset = nullptr;
    QLabel* label_26 = nullptr;
    QDoubleSpinBox* dsbMaskFrontTickness = nullptr;
    QLabel* label_29 = nullptr;
    QDoubleSpinBox* dsbMaskChinTickness = nullptr;
    QFrame* line_49 = nullptr;
    QCheckBox* cbFaceSensorSlot = nullptr;
    QCheckBox* cbSensorOnLeft = nullptr;
    QCheckBox* cbSensorOnCenter = nullptr;
    QCheckBox* cbSensorOnRight = nullptr;
    QLabel* label_30 = nullptr;
    QDoubleSpinBox* dsbSensorOffset = nullptr;
    QPushButton* pbResetMask = nullptr;
    QPushButton* pbRedefineMask = nullptr;
    QSpacerItem* faceMaskMiddleSpacer = nullptr;
    QPushButton* pbMakeMask = nullptr;
    QPushButton* pbExportMaskModels = nullptr;
    QSpacerItem* faceMaskBottomSpacer = nullptr;

    // Builds the page without a parent and returns it.
    QWidget* setupPageFaceMaskPositioner();
    void retranslatePageFaceMaskPositioner();
};
