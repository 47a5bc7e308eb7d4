// Page 8 of the command column: the palatal expander screw. The user picks the
// screw of a scheme with several (right, anterior, posterior, left), its model,
// moves it by handles or typed movements, shows reference planes through it,
// sets the arms' parameters with their preference buttons, may switch off the
// structure's safety checks and, once placed, redefines it.
#pragma once

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

struct Ui_PageRPEPositioner {
    static constexpr int PageRPEPositionerIndex = 8;

    QWidget* pageRPEPositioner = nullptr;
    QVBoxLayout* rpeVL = nullptr;
    QLabel* l0_RPE = nullptr;
    QFrame* frRPESelector = nullptr;
    QHBoxLayout* rpeSelectorHL = nullptr;
    QPushButton* pbRightRPE = nullptr;
    QPushButton* pbAnteriorRPE = nullptr;
    QPushButton* pbPosteriorRPE = nullptr;
    QPushButton* pbLeftRPE = nullptr;
    QGridLayout* rpeModelGL = nullptr;
    QLabel* l1_RPE = nullptr;
    QComboBox* cbExpanderSelector = nullptr;
    QLabel* lbPreactivationL_RPE = nullptr;
    QLabel* lbPreactivation_RPE = nullptr;
    QFrame* line_52 = nullptr;
    QLabel* l2_RPE = nullptr;
    QGridLayout* rpeMovementsGL = nullptr;
    QLabel* lbTransf0_RPE = nullptr;
    QDoubleSpinBox* dsbTransf0_RPE = nullptr;
    QLabel* lbTransf1_RPE = nullptr;
    QDoubleSpinBox* dsbTransf1_RPE = nullptr;
    QLabel* lbTransf2_RPE = nullptr;
    QDoubleSpinBox* dsbTransf2_RPE = nullptr;
    QPushButton* pbResetExpanderPosition = nullptr;
    QFrame* line_9 = nullptr;
    QCheckBox* cbRefGrid = nullptr;
    QHBoxLayout* rpePlanesHL = nullptr;
    QPushButton* pbRefOcclusal = nullptr;
    QPushButton* pbRefSagittal = nullptr;
    QPushButton* pbRefCoronal = nullptr;
    QFrame* frParametersRPE = nullptr;
    QVBoxLayout* rpeParametersVL = nullptr;
    QFrame* line_18 = nullptr;
    QLabel* l3_RPE = nullptr;
    QGridLayout* rpeParametersGL = nullptr;
    QLabel* l4_RPE = nullptr;
    QDoubleSpinBox* dsbArmsDiameter_RPE = nullptr;
    QLabel* l5_RPE = nullptr;
    QDoubleSpinBox* dsbMinDistance_RPE = nullptr;
    QLabel* l6_RPE = nullptr;
    QDoubleSpinBox* dsbTArmsWidth_RPE = nullptr;
    QHBoxLayout* rpePrefsHL = nullptr;
    QPushButton* pbSavePrefs_RPE = nullptr;
    QPushButton* pbResetPrefs_RPE = nullptr;
    QFrame* line_17 = nullptr;
    QCheckBox* cbDisableSecurityChecks = nullptr;
    QSpacerItem* rpeMiddleSpacer = nullptr;
    QPushButton* pbRedefineExpander = nullptr;
    QSpacerItem* rpeBottomSpacer = nullptr;

    // Builds the page without a parent and returns it.
    QWidget* setupPageRPEPositioner();
    void retranslatePageRPEPositioner();
};
