// The form of the bracket positions table (BondingForm): one member per widget
// and layout, named by its object name. The widgets belong to the panel; the
// record only points at them.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <array>

struct Ui_BondingForm {
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QCheckBox* cbPositionsTable = nullptr;
    QFrame* frTable = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;

    // ---- upper arch chart ----
    QFrame* frUpperTable = nullptr;
    QGridLayout* gridLayout_28 = nullptr;
    QLabel* lbUpperJaw = nullptr;
    QLabel *tbTabUA = nullptr, *tbTabUB = nullptr, *tbTabUC = nullptr, *tbTabUD = nullptr, *tbTabUE = nullptr;
    QLabel *lbUA0 = nullptr, *lbUA1 = nullptr, *lbUA2 = nullptr, *lbUA3 = nullptr, *lbUA4 = nullptr,
           *lbUA5 = nullptr, *lbUA6 = nullptr;
    QLabel *lbUB0 = nullptr, *lbUB1 = nullptr, *lbUB2 = nullptr, *lbUB3 = nullptr, *lbUB4 = nullptr,
           *lbUB5 = nullptr, *lbUB6 = nullptr;
    QLabel *lbUC0 = nullptr, *lbUC1 = nullptr, *lbUC2 = nullptr, *lbUC3 = nullptr, *lbUC4 = nullptr,
           *lbUC5 = nullptr, *lbUC6 = nullptr;
    QLabel *lbUD0 = nullptr, *lbUD1 = nullptr, *lbUD2 = nullptr, *lbUD3 = nullptr, *lbUD4 = nullptr,
           *lbUD5 = nullptr, *lbUD6 = nullptr;
    QLabel *lbUE0 = nullptr, *lbUE1 = nullptr, *lbUE2 = nullptr, *lbUE3 = nullptr, *lbUE4 = nullptr,
           *lbUE5 = nullptr, *lbUE6 = nullptr;
    QLabel *lbBU7 = nullptr, *lbBU6 = nullptr, *lbBU5 = nullptr, *lbBU4 = nullptr, *lbBU3 = nullptr,
           *lbBU2 = nullptr, *lbBU1 = nullptr;

    QFrame* line = nullptr;

    // ---- lower arch chart ----
    QFrame* frLowerTable = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel *lbBL7 = nullptr, *lbBL6 = nullptr, *lbBL5 = nullptr, *lbBL4 = nullptr, *lbBL3 = nullptr,
           *lbBL2 = nullptr, *lbBL1 = nullptr;
    QLabel *tbTabLA = nullptr, *tbTabLB = nullptr, *tbTabLC = nullptr, *tbTabLD = nullptr, *tbTabLE = nullptr;
    QLabel *lbLA0 = nullptr, *lbLA1 = nullptr, *lbLA2 = nullptr, *lbLA3 = nullptr, *lbLA4 = nullptr,
           *lbLA5 = nullptr, *lbLA6 = nullptr;
    QLabel *lbLB0 = nullptr, *lbLB1 = nullptr, *lbLB2 = nullptr, *lbLB3 = nullptr, *lbLB4 = nullptr,
           *lbLB5 = nullptr, *lbLB6 = nullptr;
    QLabel *lbLC0 = nullptr, *lbLC1 = nullptr, *lbLC2 = nullptr, *lbLC3 = nullptr, *lbLC4 = nullptr,
           *lbLC5 = nullptr, *lbLC6 = nullptr;
    QLabel *lbLD0 = nullptr, *lbLD1 = nullptr, *lbLD2 = nullptr, *lbLD3 = nullptr, *lbLD4 = nullptr,
           *lbLD5 = nullptr, *lbLD6 = nullptr;
    QLabel *lbLE0 = nullptr, *lbLE1 = nullptr, *lbLE2 = nullptr, *lbLE3 = nullptr, *lbLE4 = nullptr,
           *lbLE5 = nullptr, *lbLE6 = nullptr;
    QLabel* lbLowerJaw = nullptr;

    // Builds the tree on the panel (default size 255 x 340), then sets the texts.
    void setupUi(QWidget* BondingForm);
    // The translated texts (context "BondingForm"); the heights and row letters
    // are set once by setupUi.
    void retranslateUi(QWidget* BondingForm);

    // One arch's row headers (A..E) and height cells (row A first, cells in
    // index order 0..6: cell i is tooth 7 - i).
    std::array<QLabel*, 5> headers(bool upper) const;
    std::array<std::array<QLabel*, 7>, 5> cells(bool upper) const;
};
