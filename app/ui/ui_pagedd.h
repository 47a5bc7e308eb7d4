// Page 22 of the command column: the digital distalizer. For each side of the
// arch (right in the left column, left in the right one) the user edits the
// anterior attachment, the arm and the posterior tube, chooses a conformed arm
// with its offset, and sets the connection gap.
#pragma once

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

struct Ui_PageDD {
    static constexpr int PageDDIndex = 22;

    QWidget* pageDD = nullptr;
    QVBoxLayout* ddVL = nullptr;
    QHBoxLayout* ddTypeHL = nullptr;
    QLabel* lbDigitalDistalizerType = nullptr;
    QComboBox* cbDigitalDistalizerType = nullptr;
    QGridLayout* ddPartsGL = nullptr;
    QPushButton* pbCAnteriorRight = nullptr;
    QPushButton* pbCAnteriorLeft = nullptr;
    QPushButton* pbCMiddleRight = nullptr;
    QPushButton* pbCMiddleLeft = nullptr;
    QPushButton* pbCPosteriorRight = nullptr;
    QPushButton* pbCPosteriorLeft = nullptr;
    QLabel* lbDDGap = nullptr;
    QDoubleSpinBox* dsbDDGap = nullptr;
    QFrame* line_55 = nullptr;
    QPushButton* pbConformRight = nullptr;
    QPushButton* pbConformLeft = nullptr;
    QHBoxLayout* offRightHL = nullptr;
    QLabel* lbOffRight = nullptr;
    QDoubleSpinBox* dsbOffRight = nullptr;
    QHBoxLayout* offLeftHL = nullptr;
    QLabel* lbOffLeft = nullptr;
    QDoubleSpinBox* dsbOffLeft = nullptr;
    QSpacerItem* ddSpacer = nullptr;

    // Builds the page without a parent and returns it.
    QWidget* setupPageDD();
    void retranslatePageDD();
};
