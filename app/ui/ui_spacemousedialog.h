// Form of the SpaceMouse settings dialog: one member per widget and layout, named
// by its object name; the widgets belong to the dialog.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <array>

// Gives access to the widgets of the SpaceMouse dialog through named members, plus arrays for the
// parts that repeat per axis or per device button. setupUi creates the widgets and assigns the
// pointers, which are null until then, and finishes by calling retranslateUi for the texts. The
// accessors collect the current pointers on each call, so loops over axes or buttons need no list
// of names.
struct Ui_SpaceMouseDialog {
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* lbTitle = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* label_2 = nullptr;
    // Shows a placeholder until the caller writes the real name.
    QLabel* lbDeviceName = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* lbManufacturerName = nullptr;
    QLabel* label = nullptr;
    QTabWidget* tabWidget = nullptr;

    // ---- page "Axis" ----
    QWidget* tab_1 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QGroupBox* gbNavigation = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QCheckBox* cbPanAndZoom = nullptr;
    QCheckBox* cbRotation = nullptr;
    QCheckBox* cbDominant = nullptr;
    QGroupBox* gbZoom = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    QRadioButton* rbZoomForwardBackward = nullptr;
    // Checked initially by setupUi, so one zoom direction is selected from the start.
    QRadioButton* rbZoomUpDown = nullptr;
    QGroupBox* gb = nullptr;
    QVBoxLayout* verticalLayout_5 = nullptr;
    QCheckBox* cbLed = nullptr;
    QGroupBox* gbSpeed = nullptr;
    QVBoxLayout* verticalLayout_6 = nullptr;
    QGridLayout* grSpeed = nullptr;
    QLabel* lbActive = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* lbSwap = nullptr;
    QLabel *lbTX = nullptr, *lbTY = nullptr, *lbTZ = nullptr, *lbRX = nullptr, *lbRY = nullptr, *lbRZ = nullptr;
    QCheckBox *cbTXActive = nullptr, *cbTYActive = nullptr, *cbTZActive = nullptr, *cbRXActive = nullptr,
              *cbRYActive = nullptr, *cbRZActive = nullptr;
    QSlider *hsTX = nullptr, *hsTY = nullptr, *hsTZ = nullptr, *hsRX = nullptr, *hsRY = nullptr, *hsRZ = nullptr;
    QCheckBox *cbTXSwap = nullptr, *cbTYSwap = nullptr, *cbTZSwap = nullptr, *cbRXSwap = nullptr, *cbRYSwap = nullptr,
              *cbRZSwap = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* label_16 = nullptr;
    // Runs from 0 to 100, unlike the axis sliders with their range of -99 to 99.
    QSlider* hsMinTh = nullptr;

    // ---- page "Buttons" ----
    QWidget* tab_2 = nullptr;
    QVBoxLayout* verticalLayout_7 = nullptr;
    QLabel* lbDescription = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    QLabel *lbButton1 = nullptr, *lbButton2 = nullptr, *lbButton3 = nullptr, *lbButton4 = nullptr,
           *lbButton5 = nullptr;
    // Created without entries; the caller has to add the functions to choose from before setting a
    // current index.
    QComboBox *cbButton1 = nullptr, *cbButton2 = nullptr, *cbButton3 = nullptr, *cbButton4 = nullptr,
              *cbButton5 = nullptr;
    QLabel* label_5 = nullptr;

    QDialogButtonBox* buttonBox = nullptr;

    // Call it once, before any other use of the struct; it leaves the axis page in front.
    void setupUi(QDialog* SpaceMouseDialog);
    // The definition ignores its argument and works through the members alone.
    void retranslateUi(QDialog* SpaceMouseDialog);  // context "SpaceMouseDialog"

    // Per axis in the order TX, TY, TZ, RX, RY, RZ; per device button 1 to 5.
    std::array<QCheckBox*, 6> activeBoxes() const;
    // The arrays are returned by value, but the pointers in them lead to the live widgets, so
    // changes made through them show in the dialog.
    std::array<QCheckBox*, 6> swapBoxes() const;
    std::array<QSlider*, 6> speedSliders() const;
    std::array<QLabel*, 5> buttonLabels() const;
    std::array<QComboBox*, 5> buttonBoxes() const;
};
