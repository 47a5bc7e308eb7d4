// Page 6 of the command column: the supports of the framework. The two support
// bars with the expander picture between them, the anterior support over the
// TADs, the support diameter with its preference buttons, the ring type, the
// left and right tubes (the maker's or generic ones with their section, fillet
// and optional hole) and the framework preview, all in one scroll area.
#pragma once

class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;
class QWidget;

struct Ui_PageSupports {
    static constexpr int PageSupportsIndex = 6;

    QWidget* pageSupports = nullptr;
    QVBoxLayout* supportsVL = nullptr;
    QScrollArea* scrollAreaSupports = nullptr;
    QWidget* scrollAreaWidgetSupports = nullptr;
    QVBoxLayout* supportsContentsVL = nullptr;
    QFrame* frSupports = nullptr;
    QGridLayout* glSupports = nullptr;
    QFrame* frTadRingSupport = nullptr;
    QHBoxLayout* hlTADAntSupp = nullptr;
    QSpacerItem* tadRingLeftSpacer = nullptr;
    QCheckBox* cbRingSupport = nullptr;
    QSpacerItem* tadRingRightSpacer = nullptr;
    QLabel* lbSupport0 = nullptr;
    QPushButton* pbSupport0 = nullptr;
    QHBoxLayout* supportsIconHL = nullptr;
    QToolButton* tbRPEIcon_Bars = nullptr;
    QPushButton* pbSupport1 = nullptr;
    QLabel* lbSupport1 = nullptr;
    QFrame* frParams_supports = nullptr;
    QGridLayout* supportsParamsGL = nullptr;
    QLabel* lb0_Bars = nullptr;
    QLabel* lb1_Bars = nullptr;
    QDoubleSpinBox* dsbSupportsDiameter_Supports = nullptr;
    QPushButton* pbSavePrefs_Supports = nullptr;
    QPushButton* pbResetPrefs_Supports = nullptr;
    QFrame* frTubes_supports = nullptr;
    QVBoxLayout* tubesVL = nullptr;
    QFrame* frRingChoice_supports = nullptr;
    QVBoxLayout* ringChoiceVL = nullptr;
    QLabel* lbRingChoice = nullptr;
    QHBoxLayout* ringChoiceHL = nullptr;
    // Mind the names: cbRingStandard_* reads "Accurate", cbRingTolerant_* reads
    // "Standard" (the standard ring is the tolerant one).
    QCheckBox* cbRingStandard_supports = nullptr;
    QCheckBox* cbRingTolerant_supports = nullptr;
    QCheckBox* cbRingOvalized_supports = nullptr;
    QFrame* line_41 = nullptr;
    QLabel* lbTubeTitle = nullptr;
    QFrame* frTubeType = nullptr;
    QHBoxLayout* tubeTypeHL = nullptr;
    QRadioButton* rbQuarnelTubes = nullptr;
    QRadioButton* rbGenericTubes = nullptr;
    QGridLayout* glTubeTools = nullptr;
    QPushButton* pbPickTubePosition_supports = nullptr;
    QPushButton* pbRemoveTubes_supports = nullptr;
    QPushButton* pbMoveTubeLeft_supports = nullptr;
    QPushButton* pbMoveTubeRight_supports = nullptr;
    QGroupBox* gbTubeGeneric = nullptr;
    QGridLayout* tubeGenericGL = nullptr;
    QLabel* lbTubeLenght = nullptr;
    QDoubleSpinBox* dsbTubeLenght = nullptr;
    QLabel* lbTubeWidth = nullptr;
    QDoubleSpinBox* dsbTubeWidth = nullptr;
    QLabel* lbTubeHeight = nullptr;
    QDoubleSpinBox* dsbTubeHeight = nullptr;
    QLabel* lbTubeFilletRadius = nullptr;
    QDoubleSpinBox* dsbTubeFilletRadius = nullptr;
    QHBoxLayout* tubeHoleHL = nullptr;
    QCheckBox* cbTubeHoled = nullptr;
    QFrame* frTubeHole = nullptr;
    QVBoxLayout* tubeHoleVL = nullptr;
    QRadioButton* rbTubeHoleRect = nullptr;
    QRadioButton* rbTubeHoleCyl = nullptr;
    QLabel* lbTubeHoleWidth = nullptr;
    QDoubleSpinBox* dsbTubeHoleWidth = nullptr;
    QLabel* lbTubeHoleHeight = nullptr;
    QDoubleSpinBox* dsbTubeHoleHeight = nullptr;
    QFrame* frPreview_Supports = nullptr;
    QHBoxLayout* previewSupportsHL = nullptr;
    QPushButton* pbPreview_Supports = nullptr;
    QSpacerItem* supportsContentsSpacer = nullptr;

    // Builds the page without a parent and returns it.
    QWidget* setupPageSupports();
    void retranslatePageSupports();
};
