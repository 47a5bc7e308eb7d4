// Form of the preferences dialog: the general settings at the top, the
// construction parameters in a scroll area below, the factory reset, export and
// import buttons and OK. One member per widget and layout, named by its object
// name; the widgets belong to the dialog.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

// Holds pointers to the widgets and layouts of the preferences dialog, so that other code can read
// and set them by member name instead of searching for them. Each pointer starts null, and nothing
// may be dereferenced before the widgets have been built. Construction and texts are declared as
// separate steps, and a private pair of functions repeats that split for the construction
// parameters. The members carry no ownership: copying the struct copies addresses, not widgets,
// and once the dialog is destroyed they dangle rather than turn null again.
struct Ui_PrefsDialog {
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* lbTitle = nullptr;

    // ---- language and 3D interaction ----
    QHBoxLayout* horizontalLayout = nullptr;
    QFrame* frame = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QLabel* l7_prefs = nullptr;
    QFrame* frLanguages = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    // Qt makes radio buttons under the same parent exclusive by default, so with a shared parent
    // checking one language unchecks the other without further code.
    QRadioButton* rbEnglish_prefs = nullptr;
    QRadioButton* rbItalian_prefs = nullptr;
    QFrame* line_4 = nullptr;
    QFrame* frame3DInteraction = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    QLabel* label = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QFrame* frameMouse = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    // This member, rb3ButtonsMouse and rbSpaceMouse are tool buttons despite the rb prefix. Unlike
    // QRadioButton, a QToolButton is neither checkable nor exclusive by default, so both have to
    // be switched on explicitly where they are wanted.
    QToolButton* rb2ButtonsMouse = nullptr;
    QToolButton* rb3ButtonsMouse = nullptr;
    QFrame* frame_Space = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    // A plain frame, although names such as l0_prefs and l7_prefs are labels, so it offers no
    // setText or setPixmap.
    QFrame* l_spacemouse = nullptr;
    QToolButton* rbSpaceMouse = nullptr;

    // ---- designer, options and the construction parameters ----
    QFrame* frDesigner = nullptr;
    QVBoxLayout* verticalLayout_5 = nullptr;
    QFrame* line_2 = nullptr;
    QGridLayout* gridLayout_3 = nullptr;
    QLabel* l0_prefs = nullptr;
    QLabel* l9_prefs = nullptr;
    QLineEdit* leDesignerName = nullptr;
    QLabel* l10_prefs = nullptr;
    QLineEdit* leDesignerEmail = nullptr;
    QFrame* line_19 = nullptr;
    QLabel* l39_prefs = nullptr;
    QCheckBox* cbAutomaticSave = nullptr;
    QCheckBox* cbSimplifiedFileDialogs = nullptr;
    QFrame* line_7 = nullptr;
    QLabel* l8_prefs = nullptr;
    QScrollArea* scrollArea = nullptr;
    // A scroll area shows a single widget and takes ownership of it through setWidget, so
    // everything that is to scroll has to sit under one container like this.
    QWidget* scrollAreaWidgetContents = nullptr;

    // ---- design-parameter section (inside the scroll area) ----
    QVBoxLayout* verticalLayout_6 = nullptr;
    QHBoxLayout* horizontalLayout_5 = nullptr;
    QGridLayout* gridLayout = nullptr;
    QFrame* line = nullptr;
    QGridLayout* gridLayout_2 = nullptr;

    // left grid
    QLabel* l1_prefs = nullptr;
    // A double spin box clamps to its range and rounds to its number of decimals, so a value may
    // not read back as written: with two decimals, 0.123 comes back as 0.12. An exact comparison
    // with the stored number can then report a change the user never made.
    QDoubleSpinBox* dsbExtOffset_prefs = nullptr;
    QToolButton* tbExtOffset_prefs = nullptr;
    QLabel* l2_prefs = nullptr;
    QDoubleSpinBox* dsbIntOffset_prefs = nullptr;
    QToolButton* tbIntOffset_prefs = nullptr;
    QFrame* line_8 = nullptr;
    QLabel* l16_prefs = nullptr;
    QDoubleSpinBox* dsbExtOffsetExt_prefs = nullptr;
    QToolButton* tbExtOffsetExt_prefs = nullptr;
    QLabel* l17_prefs = nullptr;
    QDoubleSpinBox* dsbIntOffsetExt_prefs = nullptr;
    QToolButton* tbIntOffsetExt_prefs = nullptr;
    QFrame* line_3 = nullptr;
    QLabel* l4_prefs = nullptr;
    QDoubleSpinBox* dsbSupportsDiameter_prefs = nullptr;
    QToolButton* tbSupportsDiameter_prefs = nullptr;
    QLabel* l41_prefs = nullptr;
    QDoubleSpinBox* dsbSupportsTADSDiameter_prefs = nullptr;
    QToolButton* tbSupportsTADSDiameter_prefs = nullptr;
    QFrame* line_12 = nullptr;
    // A check box carries its own text, so this entry has a tool button but no separate label.
    QCheckBox* cbAddModelTag = nullptr;
    QToolButton* tbAddModelTag = nullptr;
    QFrame* line_13 = nullptr;
    // l38 and l38_prefs are two different labels, as are l21 and l21_prefs, and l22 and l22_prefs.
    // Both spellings compile, so a dropped suffix addresses another row without any error.
    QLabel* l38 = nullptr;
    // The opacity and manual selection entries are integer spin boxes: their value is an int, so a
    // fractional number loses its fraction here.
    QSpinBox* sbPreviewArchesOpacity = nullptr;
    QToolButton* tbPreviewArchesOpacity = nullptr;
    QLabel* l28 = nullptr;
    QSpinBox* sbManualSelectionDefault = nullptr;
    QToolButton* tbManualSelectionDefault = nullptr;
    QLabel* l29 = nullptr;
    QSpinBox* sbManualSelectionPref1 = nullptr;
    QToolButton* tbManualSelectionPref1 = nullptr;
    QLabel* l30 = nullptr;
    QSpinBox* sbManualSelectionPref2 = nullptr;
    QToolButton* tbManualSelectionPref2 = nullptr;
    QFrame* line_face = nullptr;
    QLabel* l18_prefs = nullptr;
    QDoubleSpinBox* dsbFaceOffset_prefs = nullptr;
    QToolButton* tbFaceOffset_prefs = nullptr;
    QLabel* l19_prefs = nullptr;
    QDoubleSpinBox* dsbFrontThickness_prefs = nullptr;
    QToolButton* tbFrontThickness_prefs = nullptr;
    QLabel* l20_prefs = nullptr;
    QDoubleSpinBox* dsbChinThickness_prefs = nullptr;
    QToolButton* tbChinThickness_prefs = nullptr;
    QFrame* line_15 = nullptr;
    QLabel* l11_prefs = nullptr;
    QDoubleSpinBox* dsbRetainerExtOffset_prefs = nullptr;
    QToolButton* tbRetainerExtOffset_prefs = nullptr;
    QLabel* l12_prefs = nullptr;
    QDoubleSpinBox* dsbRetainerIntOffset_prefs = nullptr;
    QToolButton* tbRetainerIntOffset_prefs = nullptr;
    QLabel* l13_prefs = nullptr;
    QDoubleSpinBox* dsbRetainerSupportsDiameter_prefs = nullptr;
    QToolButton* tbRetainerSupportsDiameter_prefs = nullptr;
    QLabel* l6_prefs = nullptr;
    // No tool button is declared for this entry, unlike the other spin boxes of the left grid, so
    // code that pairs each spin box with a button needs an exception here.
    QDoubleSpinBox* dsbTessellation_prefs = nullptr;

    // right grid
    QCheckBox* cbConformRPEsArms = nullptr;
    QToolButton* tbConformRPEsArms = nullptr;
    QFrame* line_17 = nullptr;
    QLabel* l21_prefs = nullptr;
    QDoubleSpinBox* dsbArmsTBDiameter_prefs = nullptr;
    QToolButton* tbArmsTBDiameter_prefs = nullptr;
    QLabel* l3_prefs = nullptr;
    QDoubleSpinBox* dsbArmsRFDiameter_prefs = nullptr;
    QToolButton* tbArmsRFDiameter_prefs = nullptr;
    QLabel* l15_prefs = nullptr;
    QDoubleSpinBox* dsbArmsTBLowDiameter_prefs = nullptr;
    QToolButton* tbArmsTBLowDiameter_prefs = nullptr;
    QFrame* line_6 = nullptr;
    QLabel* l26 = nullptr;
    QDoubleSpinBox* dsbTArms2Width_prefs = nullptr;
    QToolButton* tbTArms2Width_prefs = nullptr;
    QLabel* l27 = nullptr;
    QDoubleSpinBox* dsbTArms4Width_prefs = nullptr;
    QToolButton* tbTArms4Width_prefs = nullptr;
    QFrame* line_11 = nullptr;
    QLabel* l5_prefs = nullptr;
    QDoubleSpinBox* dsbMinDistance_prefs = nullptr;
    QToolButton* tbMinDistance_prefs = nullptr;
    QLabel* l14_prefs = nullptr;
    QDoubleSpinBox* dsbPlenkMinDistance_prefs = nullptr;
    QToolButton* tbPlenkMinDistance_prefs = nullptr;
    QFrame* line_retainer = nullptr;
    QLabel* l40_prefs = nullptr;
    QDoubleSpinBox* dsbAdditionalArmsDiameter_prefs = nullptr;
    QToolButton* tbAdditionalArmsDiameter_prefs = nullptr;
    QFrame* line_16 = nullptr;
    QLabel* l22_prefs = nullptr;
    QDoubleSpinBox* dsbTadsExtDiameter_prefs = nullptr;
    QToolButton* tbTadsExtDiameter_prefs = nullptr;
    QFrame* line_14 = nullptr;
    QLabel* l31 = nullptr;
    // The tube spin boxes have no _prefs suffix while their tool buttons do, and the spelling
    // Lenght belongs to both names. Code that derives one name from the other has to follow these
    // exact forms.
    QDoubleSpinBox* dsbTubeLenght = nullptr;
    QToolButton* tbTubeLenght_prefs = nullptr;
    QLabel* l32 = nullptr;
    QDoubleSpinBox* dsbTubeWidth = nullptr;
    QToolButton* tbTubeWidth_prefs = nullptr;
    QLabel* l33 = nullptr;
    QDoubleSpinBox* dsbTubeHeight = nullptr;
    QToolButton* tbTubeHeight_prefs = nullptr;
    QLabel* l34 = nullptr;
    QDoubleSpinBox* dsbTubeFilletRadius = nullptr;
    QToolButton* tbTubeFilletRadius_prefs = nullptr;
    QLabel* l35 = nullptr;
    QDoubleSpinBox* dsbTubeHoleWidth = nullptr;
    QToolButton* tbTubeHoleWidth_prefs = nullptr;
    QLabel* l36 = nullptr;
    QDoubleSpinBox* dsbTubeHoleHeight = nullptr;
    QToolButton* tbTubeHoleHeight_prefs = nullptr;
    QFrame* line_IndirectBonding = nullptr;
    QLabel* l37_prefs = nullptr;
    QDoubleSpinBox* dsbTransfBiteHoleOffset_prefs = nullptr;
    QToolButton* tbTransfBiteHoleOffset_prefs = nullptr;
    QLabel* l38_prefs = nullptr;
    QDoubleSpinBox* dsbDDGap_prefs = nullptr;
    QToolButton* tbDDGap_prefs = nullptr;

    // arm-diameter ranges
    QCheckBox* cbCustomArmsDiametersRanges = nullptr;
    // Hiding or disabling a frame in Qt carries over to the widgets inside it, so a group held by
    // one frame can be switched with a single call.
    QFrame* frArmsDiameterRanges = nullptr;
    QGridLayout* gridLayout_4 = nullptr;
    QFrame* line_9 = nullptr;
    QLabel* l24 = nullptr;
    QLabel* l25 = nullptr;
    QLabel* l21 = nullptr;
    // Each range is a pair of independent spin boxes sharing one tool button, which makes three
    // buttons for six boxes. A box clamps to its own limits and knows nothing of its partner.
    QDoubleSpinBox* dsbArmsTBDiameterMin_prefs = nullptr;
    QDoubleSpinBox* dsbArmsTBDiameterMax_prefs = nullptr;
    QToolButton* tbArmsDiameterRange_prefs = nullptr;
    QLabel* l22 = nullptr;
    QDoubleSpinBox* dsbArmsRFDiameterMin_prefs = nullptr;
    QDoubleSpinBox* dsbArmsRFDiameterMax_prefs = nullptr;
    QToolButton* tbArmsReinforcedDiameterRange_prefs = nullptr;
    QLabel* l23 = nullptr;
    QDoubleSpinBox* dsbArmsTBLowDiameterMin_prefs = nullptr;
    QDoubleSpinBox* dsbArmsTBLowDiameterMax_prefs = nullptr;
    QToolButton* tbLowerArmsDiameterRange_prefs = nullptr;
    QFrame* line_10 = nullptr;

    // ---- bottom ----
    QFrame* line_5 = nullptr;
    QHBoxLayout* horizontalLayout_6 = nullptr;
    QPushButton* pbResetToFactory = nullptr;
    QPushButton* pbExportPrefs = nullptr;
    QPushButton* pbImportPrefs = nullptr;
    // A button box emits accepted or rejected according to the role of the button pressed. The
    // three push buttons above are members of their own and need their own connections.
    QDialogButtonBox* buttonBox = nullptr;

    // Has to run before any member is used, and the dialog passed in must outlive every later use
    // of the pointers.
    void setupUi(QDialog* PrefsDialog);
    // Being separate from construction, it allows the texts to be set again after a language
    // change without rebuilding the widgets. The context is part of the translation lookup key, so
    // it has to match the one in the translation files.
    void retranslateUi(QDialog* PrefsDialog);  // context "PrefsDialog"

private:
    // Private like its partner below, so only the struct's own functions can call it.
    void setupParameters(QWidget* contents);
    void retranslateParameters();
};
