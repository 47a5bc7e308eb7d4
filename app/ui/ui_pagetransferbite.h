// Page 21 of the command column: the transfer bite. The user picks the upper or
// lower arch, edits or resets that arch's bite, finalizes and exports it and
// sets the offset of its holes.
#pragma once

class QDoubleSpinBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

struct Ui_PageTransferBite {
    static constexpr int PageTransferBiteIndex = 21;

    QWidget* pageTransferBite = nullptr;
    QVBoxLayout* transferBiteVL = nullptr;
    QFrame* frTransferBiteSelector = nullptr;
    QHBoxLayout* hlArchSelector_2 = nullptr;
    QPushButton* pbEditUpperTransferBite = nullptr;
    QPushButton* pbEditLowerTransferBite = nullptr;
    QHBoxLayout* transferBiteEditHL = nullptr;
    QPushButton* pbEditTransferBite = nullptr;
    QPushButton* pbResetTransferBite = nullptr;
    QPushButton* pbPreviewTransferBite = nullptr;
    QHBoxLayout* transferBiteExportHL = nullptr;
    QPushButton* pbSculptTransfeBite = nullptr;
    QPushButton* pbExportTransferBite = nullptr;
    QHBoxLayout* transferBiteHolesHL = nullptr;
    QLabel* LbHolesOffset = nullptr;
    QDoubleSpinBox* dsbTransferBiteHolesOffset = nullptr;
    QSpacerItem* transferBiteSpacer = nullptr;

    // Builds the page without a parent and returns it.
    QWidget* setupPageTransferBite();
    void retranslatePageTransferBite();
};
