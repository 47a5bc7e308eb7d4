// Page 11 of the command stack: local changes with a brush. The arch selector,
// the two tools (smoothing and adding or removing material) with the brush
// radius, its preset buttons and one intensity per tool, undo and redo of the
// strokes, the tube buttons and "Apply changes" / "Cancel changes" of a
// structure edit, the export of the models and the Melvo preview switch.
#pragma once

class QCheckBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

struct Ui_PageLocalChanges {
    static constexpr int PageLocalChangesIndex = 11;

    QWidget* pageLocalChanges = nullptr;
    QVBoxLayout* localChangesVL = nullptr;
    QFrame* frArchSelector = nullptr;
    QVBoxLayout* archSelectorVL = nullptr;
    QLabel* label_16 = nullptr;
    QHBoxLayout* activeArchHL = nullptr;
    QPushButton* pbUpperActiveArch = nullptr;
    QPushButton* pbLowerActiveArch = nullptr;
    QCheckBox* cbShowArchesModels = nullptr;
    QFrame* line_14 = nullptr;
    QLabel* label_4 = nullptr;
    QFrame* frLocalCommands = nullptr;
    QHBoxLayout* localCommandsHL = nullptr;
    QPushButton* pbSmoothTool = nullptr;
    QPushButton* pbAddRemoveTool = nullptr;
    QFrame* frLocalChangesParams = nullptr;
    QGridLayout* glLocalChangesParams = nullptr;
    QLabel* lbRadius = nullptr;
    QSlider* hsLocalSmoothRadius = nullptr;
    QLabel* lbRadiusValue = nullptr;
    QHBoxLayout* radiusPresetsHL = nullptr;
    QPushButton* pbDefaultRadius_LocalChanges = nullptr;
    QPushButton* pbPrefRadius1_LocalChanges = nullptr;
    QPushButton* pbPrefRadius2_LocalChanges = nullptr;
    QLabel* lbDisplacement = nullptr;
    QSlider* hsLocalAddRemoveStrength = nullptr;
    QLabel* lbDisplacementValue = nullptr;
    QLabel* lbSmoothing = nullptr;
    QSlider* hsLocalSmoothStrength = nullptr;
    QLabel* lbStrenghValue = nullptr;
    QHBoxLayout* materialIconsHL = nullptr;
    QLabel* lbAddMaterial = nullptr;
    QLabel* lbRemoveMaterial = nullptr;
    QFrame* frLocalUndoRedo = nullptr;
    QHBoxLayout* localUndoRedoHL = nullptr;
    QPushButton* pbUndoLocalChange = nullptr;
    QPushButton* pbRedoLocalChange = nullptr;
    QSpacerItem* localChangesTopSpacer = nullptr;
    QFrame* frLocalTubes = nullptr;
    QHBoxLayout* localTubesHL = nullptr;
    QPushButton* pbTubeLeft_LocalChanges = nullptr;
    QPushButton* pbTubeRight_LocalChanges = nullptr;
    QPushButton* pbExportInternalModels = nullptr;
    QCheckBox* cbShowMelvoPreviewMode = nullptr;
    QFrame* frame_8 = nullptr;
    QSpacerItem* localChangesBottomSpacer = nullptr;
    QFrame* frLocalChanges = nullptr;
    QHBoxLayout* localChangesHL = nullptr;
    QPushButton* pbApplyChanges = nullptr;
    QPushButton* pbCancelChanges = nullptr;

    // Builds the page without a parent and returns it.
    QWidget* setupPageLocalChanges();
    void retranslatePageLocalChanges();
};
