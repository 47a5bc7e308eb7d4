// Page 12 of the command column: the TADs of the arch model. The six positions
// with their pick buttons around the expander picture (or, while a pick runs,
// the abort button), the rings and TAD arms, the common insertion direction of
// selected TAD axes, and the additional reference model with scan bodies with
// its import, edit, three-point alignment and registration; all in one area
// that scrolls vertically.
#pragma once

// The members are pointers, so forward declarations are enough here; code that calls into a widget
// has to include that widget's Qt header itself.
class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpacerItem;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

// A plain holder of pointers that owns nothing: it has no destructor, and the widgets are freed
// through Qt's parent chain. The members stay null until setup has run.
struct Ui_PageTadsLocator {
    // Setup does not insert the page anywhere, so the code that does has to place it at this
    // index.
    static constexpr int PageTadsLocatorIndex = 12;
    // Pages of swCentralTool.
    static constexpr int CentralToolIconPage = 0;
    // Both indices follow from the order in which setup adds the pages to the stack: Page1 first,
    // page second.
    static constexpr int CentralToolAbortPage = 1;

    QWidget* pageTadsLocator = nullptr;
    QVBoxLayout* tadsVL = nullptr;
    QScrollArea* scrollAreaTads = nullptr;
    QWidget* scrollAreaWidgetTads = nullptr;
    QVBoxLayout* tadsContentsVL = nullptr;
    QFrame* frTadRef = nullptr;
    QVBoxLayout* tadRefVL = nullptr;
    QGridLayout* tadPositionsGL = nullptr;
    // The label numbers do not match the button numbers: lbArm0_2 to lbArm3_2 caption pick buttons
    // 1 to 4, while lbArm2_3 and lbArm3_3 caption 5 and 6.
    QLabel* lbArm0_2 = nullptr;
    QLabel* lbArm1_2 = nullptr;
    QPushButton* pbPickTADS1 = nullptr;
    QPushButton* pbPickTADS2 = nullptr;
    QStackedWidget* swCentralTool = nullptr;
    QWidget* Page1 = nullptr;
    QHBoxLayout* page1HL = nullptr;
    QToolButton* tbRPEIcon_TADS = nullptr;
    // The abort page of swCentralTool, easily confused with Page1, which holds the picture.
    QWidget* page = nullptr;
    QVBoxLayout* pageVL = nullptr;
    QPushButton* pbAbortIdentification = nullptr;
    QLabel* lbArm2_2 = nullptr;
    QLabel* lbArm3_2 = nullptr;
    QPushButton* pbPickTADS3 = nullptr;
    QPushButton* pbPickTADS4 = nullptr;
    QLabel* lbArm2_3 = nullptr;
    QLabel* lbArm3_3 = nullptr;
    QPushButton* pbPickTADS5 = nullptr;
    QPushButton* pbPickTADS6 = nullptr;
    QPushButton* pbConfirmManualPosition = nullptr;
    QFrame* line_38 = nullptr;
    QLabel* lbRings = nullptr;
    QFrame* frRingTypes = nullptr;
    QHBoxLayout* ringTypesHL = nullptr;
    QLabel* lbRingType = nullptr;
    // Forms an exclusive pair with cbRingOvalized_TADS; neither is checked after setup.
    QCheckBox* cbRingTolerant_TADS = nullptr;
    QCheckBox* cbRingOvalized_TADS = nullptr;
    QGridLayout* ringDiameterGL = nullptr;
    QLabel* lbRingDiameter = nullptr;
    QDoubleSpinBox* dsbRingDiameter = nullptr;
    QFrame* frRingHeight = nullptr;
    QGridLayout* ringHeightGL = nullptr;
    QLabel* lbRingHeight = nullptr;
    QDoubleSpinBox* dsbRingHeight = nullptr;
    QFrame* frRingsParams = nullptr;
    QVBoxLayout* ringsParamsVL = nullptr;
    QFrame* frRingManualParams = nullptr;
    QGridLayout* glRings = nullptr;
    QLabel* lbCustomRingHoleDiameter = nullptr;
    QDoubleSpinBox* dsbCustomRingHoleDiameter = nullptr;
    QLabel* lbCustomRingHeight = nullptr;
    // Shares the caption "Height" with dsbRingHeight but is a separate box with a wider range, up
    // to 5.0 instead of 3.0.
    QDoubleSpinBox* dsbCustomRingHeight = nullptr;
    QPushButton* pbRedefineRingSizes = nullptr;
    QFrame* frTADArmsParams = nullptr;
    // Lays out the arm controls in frTADArmsParams; the manual ring values are in glRings.
    QGridLayout* glManualRings = nullptr;
    QFrame* line_53 = nullptr;
    QLabel* label_14 = nullptr;
    QLabel* lbArmThickness = nullptr;
    QDoubleSpinBox* dsbArmThickness = nullptr;
    QFrame* line_2 = nullptr;
    QCheckBox* cbTadsAxis = nullptr;
    QFrame* frTadsAxis = nullptr;
    QVBoxLayout* tadsAxisVL = nullptr;
    QGridLayout* insertDirectionGL = nullptr;
    // Not auto-exclusive with its neighbour, although both are radio buttons.
    QRadioButton* rbUseModelInsertDirection = nullptr;
    QRadioButton* rbUseAverageInsertDirection = nullptr;
    QLabel* label_35 = nullptr;
    QGridLayout* tadsAxisGL = nullptr;
    // The number at the end of each axis box is that of the pick button for the same position.
    QCheckBox* cbTADSaxis1 = nullptr;
    QCheckBox* cbTADSaxis2 = nullptr;
    QCheckBox* cbTADSaxis3 = nullptr;
    QCheckBox* cbTADSaxis4 = nullptr;
    QCheckBox* cbTADSaxis5 = nullptr;
    QCheckBox* cbTADSaxis6 = nullptr;
    QFrame* line_39 = nullptr;
    QFrame* frAdditionalTadRef = nullptr;
    QHBoxLayout* additionalTadRefHL = nullptr;
    QPushButton* pbImportUpperRefAdditional = nullptr;
    QPushButton* pbEditRefAdditional = nullptr;
    QPushButton* pbRemoveUpperRefAdditional = nullptr;
    QFrame* frAdditionalsModel = nullptr;
    QVBoxLayout* additionalsModelVL = nullptr;
    QLabel* label_2 = nullptr;
    QPushButton* pbAlignRefModel = nullptr;
    QHBoxLayout* alignPointsHL = nullptr;
    QPushButton* pbUndoLastPoint = nullptr;
    QPushButton* pbResetPairPoints = nullptr;
    QPushButton* pbAlignFineRefModel = nullptr;
    QFrame* line_32 = nullptr;
    QPushButton* pbResetToOriginal = nullptr;
    QSpacerItem* tadsContentsSpacer = nullptr;

    // Builds the page without a parent and returns it.
    QWidget* setupPageTadsLocator();
    // Call after setup, and again whenever the language changes.
    void retranslatePageTadsLocator();
};
