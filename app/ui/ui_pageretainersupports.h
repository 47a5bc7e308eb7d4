// Page 13 of the command stack: the two supports of the retainer, whose edit
// buttons stand left and right above a picture of the retainer, their diameter
// with the preference buttons, and the framework preview.
#pragma once

class QDoubleSpinBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;
class QWidget;

struct Ui_PageRetainerSupports {
    static constexpr int PageRetainerSupportsIndex = 13;

    QWidget* pageRetainerSupports = nullptr;
    QVBoxLayout* retainerSupportsVL = nullptr;
    QGridLayout* retainerSupportsGL = nullptr;
    QLabel* lbRSupport0 = nullptr;
    QPushButton* pbRSupport0 = nullptr;
    QLabel* lbRSupport1 = nullptr;
    QPushButton* pbRSupport1 = nullptr;
    QHBoxLayout* retainerIconHL = nullptr;
    QToolButton* tbRetainerIcon = nullptr;
    QLabel* lbRetainerSupports1 = nullptr;
    QHBoxLayout* retainerDiameterHL = nullptr;
    QLabel* lbRSupport3 = nullptr;
    QDoubleSpinBox* dsbSupportsDiameter_Retainer = nullptr;
    QHBoxLayout* retainerPrefsHL = nullptr;
    QPushButton* pbSavePrefs_Retainer = nullptr;
    QPushButton* pbResetPrefs_Retainer = nullptr;
    QPushButton* pbPreview_Retainer_Support = nullptr;
    QSpacerItem* retainerSupportsSpacer = nullptr;

    // Builds the page without a parent and returns it.
    QWidget* setupPageRetainerSupports();
    void retranslatePageRetainerSupports();
};
