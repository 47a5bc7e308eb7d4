// Page 23 of the command column: the distalizer's transfer bites. The user edits
// or resets the right and left bites, sets the offset of their holes, adds
// anterior and posterior retention holes, finalizes the bites, opens the
// sculpting tool on the result and exports the final models, also for the web
// viewer.
#pragma once

class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

struct Ui_PageDDTransferBite {
    static constexpr int PageDDTransferBiteIndex = 23;

    QWidget* pageDDTransferBite = nullptr;
    QVBoxLayout* ddTransferBiteVL = nullptr;
    QFrame* frDDTransferBiteSelector = nullptr;
    QGridLayout* ddTransferBiteSelectorGL = nullptr;
    QPushButton* pbEditRightTransferBite = nullptr;
    QPushButton* pbEditLeftTransferBite = nullptr;
    QPushButton* pbResetRightTransferBite = nullptr;
    QPushButton* pbResetLeftTransferBite = nullptr;
    QHBoxLayout* ddHolesHL = nullptr;
    QLabel* lbDDHolesOffset = nullptr;
    QDoubleSpinBox* dsbDDTransferBiteHolesOffset = nullptr;
    QLabel* label_33 = nullptr;
    QHBoxLayout* retentionHL = nullptr;
    QCheckBox* cbAnteriorHole = nullptr;
    QCheckBox* cbPosteriorHole = nullptr;
    QFrame* line_54 = nullptr;
    QPushButton* pbPreviewDDTransferBite = nullptr;
    QPushButton* pbDDSculpture = nullptr;
    QPushButton* pbExportDD = nullptr;
    QPushButton* pbExportDDWebGL = nullptr;
    QSpacerItem* ddTransferBiteSpacer = nullptr;

    // Builds the page without a parent and returns it.
    QWidget* setupPageDDTransferBite();
    void retranslatePageDDTransferBite();
};
