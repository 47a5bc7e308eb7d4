// Form of the scene tree panel, written in code: the tool bar with its four
// buttons above a grid of seventeen rows (label and opacity slider per group).
#pragma once

#include <array>

// Forward declarations are enough because the struct holds only pointers; code that calls into the
// widgets has to include their Qt headers itself.
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QSlider;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;
class QWidget;

// Holds plain pointers that are null until setupUi has run. The form and its layouts own what they
// point at, so the pointers dangle once the form is deleted.
struct Ui_TreeViewFrame {
    QVBoxLayout* verticalLayout = nullptr;
    QFrame* frTools = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QToolButton* tbToggleAnnotations = nullptr;
    QToolButton* tbEditAnnotations = nullptr;
    QToolButton* tbMeasures = nullptr;
    QToolButton* tbHelp = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* lbUpper = nullptr;
    QSlider* hsUpperOpacity = nullptr;
    QLabel* lbUpperBrackets = nullptr;
    QSlider* hsUpperBracketsOpacity = nullptr;
    QLabel* lbUpperJigs = nullptr;
    QSlider* hsUpperJigsOpacity = nullptr;
    QLabel* lbUpperDischarges = nullptr;
    QSlider* hsUpperDischargesOpacity = nullptr;
    QLabel* lbUpperLeftBar = nullptr;
    QSlider* hsUpperLeftBarOpacity = nullptr;
    QLabel* lbUpperRightBar = nullptr;
    QSlider* hsUpperRightBarOpacity = nullptr;
    QLabel* lbLower = nullptr;
    QSlider* hsLowerOpacity = nullptr;
    QLabel* lbLowerBrackets = nullptr;
    QSlider* hsLowerBracketsOpacity = nullptr;
    QLabel* lbLowerJigs = nullptr;
    QSlider* hsLowerJigsOpacity = nullptr;
    QLabel* lbLowerDischarges = nullptr;
    QSlider* hsLowerDischargesOpacity = nullptr;
    QLabel* lbLowerLeftBar = nullptr;
    QSlider* hsLowerLeftBarOpacity = nullptr;
    QLabel* lbLowerRightBar = nullptr;
    QSlider* hsLowerRightBarOpacity = nullptr;
    QLabel* lbExpander = nullptr;
    QSlider* hsExpanderOpacity = nullptr;
    QLabel* lbFrameWork = nullptr;
    QSlider* hsFrameWorkOpacity = nullptr;
    QLabel* lbSupports = nullptr;
    QSlider* hsSupportsOpacity = nullptr;
    QLabel* lbTADS = nullptr;
    QSlider* hsTADS = nullptr;
    QLabel* lbFastener = nullptr;
    QSlider* hsFastener = nullptr;
    // A layout item, not a widget: the vertical layout owns it and deletes it.
    QSpacerItem* verticalSpacer = nullptr;

    // Label and slider of each group, by its TreeElement value.
    std::array<QLabel*, 17> labels{};
    // Holds the same pointers as the named members, so a slider can be reached either way;
    // sliders[i] belongs to labels[i].
    std::array<QSlider*, 17> sliders{};

    // Fills every member and both arrays; run it before anything else uses the record.
    void setupUi(QWidget* form);
    // Sets the window title, tool tips and label texts; slider values and button states stay as
    // they are.
    void retranslateUi(QWidget* form);
};
