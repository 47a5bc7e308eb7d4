// Page 26 of the command stack: the measuring tool. The measure type, the
// distance or angle read, "Reset pick" and "Close tool".
#pragma once

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

struct Ui_PageMeasures {
    static constexpr int PageMeasuresIndex = 26;

    QWidget* pageMeasures = nullptr;
    QVBoxLayout* measuresVL = nullptr;
    QLabel* label_51 = nullptr;
    QVBoxLayout* measureTypeVL = nullptr;
    QRadioButton* rbDistance = nullptr;
    QRadioButton* rbOrthoDistance = nullptr;
    QRadioButton* rbOcclusalDistance = nullptr;
    QRadioButton* rbAngle3Points = nullptr;
    QGroupBox* gbDistance = nullptr;
    QHBoxLayout* distanceHL = nullptr;
    QLabel* label_52 = nullptr;
    QLabel* lbDistance = nullptr;
    QGroupBox* gbAngle = nullptr;
    QHBoxLayout* angleHL = nullptr;
    QLabel* label_54 = nullptr;
    QLabel* lbAngle = nullptr;
    QPushButton* pbResetPick = nullptr;
    QPushButton* pbCloseMeasures = nullptr;
    QSpacerItem* measuresBottomSpacer = nullptr;

    // Builds the page without a parent and returns it.
    QWidget* setupPageMeasures();
    void retranslatePageMeasures();
};
