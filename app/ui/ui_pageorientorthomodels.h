// Page 10 of the command stack: the orientation of the models. The user first
// picks reference points ("Orient with\nrefs points", "Reset\norientation"),
// then moves the oriented copy with its handles or with the three movement
// rows; "Reset position" undoes the movements and "Redefine orientation"
// starts a finished orientation again.
#pragma once

class QDoubleSpinBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

struct Ui_PageOrientOrthoModels {
    static constexpr int PageOrientOrthoModelsIndex = 10;

    QWidget* pageOrientOrthoModels = nullptr;
    QVBoxLayout* orientVL = nullptr;
    QLabel* l0_Orient = nullptr;
    QHBoxLayout* orientToolsHL = nullptr;
    QPushButton* pbPickRefsPoints = nullptr;
    QPushButton* pbResetRefsPoints = nullptr;
    QFrame* line_56 = nullptr;
    QLabel* l1_Orient = nullptr;
    QGridLayout* gridLayoutMovements = nullptr;
    QLabel* lbTransf0_Orient = nullptr;
    QDoubleSpinBox* dsbTransf0_Orient = nullptr;
    QLabel* lbTransf1_Orient = nullptr;
    QDoubleSpinBox* dsbTransf1_Orient = nullptr;
    QLabel* lbTransf2_Orient = nullptr;
    QDoubleSpinBox* dsbTransf2_Orient = nullptr;
    QPushButton* pbResetMovements = nullptr;
    QSpacerItem* orientMiddleSpacer = nullptr;
    QPushButton* pbRedefineOrientation = nullptr;
    QSpacerItem* orientBottomSpacer = nullptr;

    // Builds the page without a parent and returns it.
    QWidget* setupPageOrientOrthoModels();
    void retranslatePageOrientOrthoModels();
};
