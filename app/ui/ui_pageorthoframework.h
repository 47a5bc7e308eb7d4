// Page 9 of the command column: the last page of a framework design. The
// project overview (type, model, preactivation) and the framework parameters in
// force, the TAD ring type and common insertion direction, and the exports of
// the finished framework, optionally with the arch models.
#pragma once

class QCheckBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

struct Ui_PageOrthoFramework {
    static constexpr int PageOrthoFrameworkIndex = 9;

    QWidget* pageOrthoFramework = nullptr;
    QVBoxLayout* orthoFrameworkVL = nullptr;
    QScrollArea* scrollArea = nullptr;
    QWidget* scrollAreaWidgetFramework = nullptr;
    QVBoxLayout* frameworkContentsVL = nullptr;
    QFrame* frame_7 = nullptr;
    QVBoxLayout* overviewVL = nullptr;
    QLabel* l0_FrameWork = nullptr;
    QFrame* line_8 = nullptr;
    QGridLayout* overviewGL = nullptr;
    QLabel* lbProjectType = nullptr;
    QLabel* lbModel = nullptr;
    QLabel* label_45 = nullptr;
    QLabel* lbPreactivation = nullptr;
    QFrame* frParameters_FrameWork = nullptr;
    QGridLayout* parametersFrameWorkGL = nullptr;
    QLabel* l1_FrameWork = nullptr;
    QLabel* lbBandsThickness = nullptr;
    QLabel* l2_FrameWork = nullptr;
    QLabel* lbBandsInternalOffset = nullptr;
    QLabel* l3_FrameWork = nullptr;
    QLabel* lbExtensionsThickness = nullptr;
    QLabel* l4_FrameWork = nullptr;
    QLabel* lbExtensionsInternalOffset = nullptr;
    QLabel* l5_FrameWork = nullptr;
    QLabel* lbArmsDiameter = nullptr;
    QLabel* l7_FrameWork = nullptr;
    QLabel* lbRingsDiameter = nullptr;
    QLabel* l6_FrameWork = nullptr;
    QLabel* lbSupportDiameter = nullptr;
    QFrame* line_21 = nullptr;
    QFrame* frRingChoice_FrameWork = nullptr;
    QVBoxLayout* ringChoiceFrameWorkVL = nullptr;
    QLabel* label_17 = nullptr;
    QHBoxLayout* ringChoiceFrameWorkHL = nullptr;
    // Mind the names: cbRingStandard_* reads "Accurate", cbRingTolerant_* reads
    // "Standard" (the standard ring is the tolerant one).
    QCheckBox* cbRingStandard_FrameWorks = nullptr;
    QCheckBox* cbRingTolerant_FrameWorks = nullptr;
    QCheckBox* cbRingOvalized_FrameWorks = nullptr;
    QCheckBox* cbUseSingleTadsDirection = nullptr;
    QPushButton* pbRebuildFrameWork = nullptr;
    QFrame* frCommands_FrameWork = nullptr;
    QVBoxLayout* commandsFrameWorkVL = nullptr;
    QSpacerItem* commandsFrameWorkSpacer = nullptr;
    QFrame* frame_3 = nullptr;
    QVBoxLayout* frame3VL = nullptr;  // the command adds its tool tabs here
    QPushButton* pbExportFrameWork = nullptr;
    QPushButton* pbExportVSP = nullptr;
    QCheckBox* cbExportArches = nullptr;
    QCheckBox* cbExportArchesSupports = nullptr;
    QCheckBox* cbExportCompacted = nullptr;
    QSpacerItem* frameworkContentsSpacer = nullptr;

    // Builds the page without a parent and returns it.
    QWidget* setupPageOrthoFramework();
    void retranslatePageOrthoFramework();
};
