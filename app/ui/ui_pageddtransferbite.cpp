/*
 * Builds the transfer bite page from top to bottom: a framed grid of edit and reset buttons, the
 * holes offset, the retention check boxes, and the finalize, sculpture and export buttons.
 * setupPageDDTransferBite creates and places the widgets and keeps their pointers in the struct.
 * retranslatePageDDTransferBite fills in the visible texts through the same pointers, so it can
 * only follow setup. What the buttons do is connected elsewhere.
 */
#include "ui_pageddtransferbite.h"

#include <QCheckBox>
#include <QCoreApplication>

#include "ui_formparts.h"

using namespace formparts;

namespace {

// Takes a tallButton and adds a minimum height of 34 pixels. The zero width sets no lower bound of
// its own, leaving the width to the layout.
QPushButton* tallExportButton(QWidget* parent, const char* name)
{
    QPushButton* b = tallButton(parent, name);
    b->setMinimumSize(QSize(0, 34));
    return b;
}

}  // namespace

QWidget* Ui_PageDDTransferBite::setupPageDDTransferBite()
{
    pageDDTransferBite = new QWidget();
    pageDDTransferBite->setObjectName("pageDDTransferBite");
    QWidget* page = pageDDTransferBite;
    ddTransferBiteVL = on<QVBoxLayout>(page);

    // Right side in column 0, left side in column 1; the two edit buttons are
    // independent.
    frDDTransferBiteSelector = plainFrame(page, "frDDTransferBiteSelector");
    // Set on the frame, the style sheet also reaches the four buttons parented to it, so they can
    // come from the plain button helper and still share one look.
    frDDTransferBiteSelector->setStyleSheet(QString::fromLatin1(kTallButtonStyle));
    ddTransferBiteSelectorGL = on<QGridLayout>(frDDTransferBiteSelector, 0, 0, 0, 0);
    pbEditRightTransferBite = button(frDDTransferBiteSelector, "pbEditRightTransferBite", true);
    ddTransferBiteSelectorGL->addWidget(pbEditRightTransferBite, 0, 0);
    pbEditLeftTransferBite = button(frDDTransferBiteSelector, "pbEditLeftTransferBite", true);
    ddTransferBiteSelectorGL->addWidget(pbEditLeftTransferBite, 0, 1);
    pbResetRightTransferBite = button(frDDTransferBiteSelector, "pbResetRightTransferBite");
    // A reset is a single action, so the button must not keep a pressed state as the edit buttons
    // above it do.
    pbResetRightTransferBite->setCheckable(false);
    ddTransferBiteSelectorGL->addWidget(pbResetRightTransferBite, 1, 0);
    pbResetLeftTransferBite = button(frDDTransferBiteSelector, "pbResetLeftTransferBite");
    ddTransferBiteSelectorGL->addWidget(pbResetLeftTransferBite, 1, 1);
    ddTransferBiteVL->addWidget(frDDTransferBiteSelector);

    ddHolesHL = nested<QHBoxLayout>();
    lbDDHolesOffset = label(page, "lbDDHolesOffset");
    ddHolesHL->addWidget(lbDDHolesOffset);
    dsbDDTransferBiteHolesOffset = spinBox(page, "dsbDDTransferBiteHolesOffset", 0.0, 0.2, 0.01);
    // Keeps Tab and mouse clicks from moving the keyboard focus into the box; its step arrows
    // still answer the mouse.
    dsbDDTransferBiteHolesOffset->setFocusPolicy(Qt::NoFocus);
    ddHolesHL->addWidget(dsbDDTransferBiteHolesOffset);
    ddTransferBiteVL->addLayout(ddHolesHL);

    label_33 = label(page, "label_33");
    ddTransferBiteVL->addWidget(label_33);
    retentionHL = nested<QHBoxLayout>(-1, 0, -1, -1);
    cbAnteriorHole = named<QCheckBox>(page, "cbAnteriorHole");
    retentionHL->addWidget(cbAnteriorHole);
    cbPosteriorHole = named<QCheckBox>(page, "cbPosteriorHole");
    retentionHL->addWidget(cbPosteriorHole);
    ddTransferBiteVL->addLayout(retentionHL);
    line_54 = hLine(page, "line_54");
    ddTransferBiteVL->addWidget(line_54);

    pbPreviewDDTransferBite = tallExportButton(page, "pbPreviewDDTransferBite");
    ddTransferBiteVL->addWidget(pbPreviewDDTransferBite);
    // Uses tallButton directly, so unlike its three neighbours it gets no explicit 34 pixel
    // minimum.
    pbDDSculpture = tallButton(page, "pbDDSculpture");
    ddTransferBiteVL->addWidget(pbDDSculpture);
    pbExportDD = tallExportButton(page, "pbExportDD");
    ddTransferBiteVL->addWidget(pbExportDD);
    pbExportDDWebGL = tallExportButton(page, "pbExportDDWebGL");
    ddTransferBiteVL->addWidget(pbExportDDWebGL);
    ddTransferBiteSpacer = vSpacer();
    // Placed last, the spacer can take up spare height below the buttons. The layout owns it from
    // here on.
    ddTransferBiteVL->addItem(ddTransferBiteSpacer);
    return pageDDTransferBite;
}

// Dereferences the widgets made by setup, so it must run after it. Calling it again is fine and
// changes only captions and the suffix, not values or check states.
void Ui_PageDDTransferBite::retranslatePageDDTransferBite()
{
    pbEditRightTransferBite->setText(QCoreApplication::translate("MainWindow", "Edit right\ntransfer bite"));
    pbEditLeftTransferBite->setText(QCoreApplication::translate("MainWindow", "Edit left\ntransfer bite"));
    pbResetRightTransferBite->setText(QCoreApplication::translate("MainWindow", "Reset right\ntransfer bite"));
    pbResetLeftTransferBite->setText(QCoreApplication::translate("MainWindow", "Reset left\ntransfer bite"));
    lbDDHolesOffset->setText(QCoreApplication::translate("MainWindow", "Holes offset"));
    dsbDDTransferBiteHolesOffset->setSuffix(QCoreApplication::translate("MainWindow", "mm"));
    label_33->setText(QCoreApplication::translate("MainWindow", "Additional retention"));
    cbAnteriorHole->setText(QCoreApplication::translate("MainWindow", "Anterior hole"));
    cbPosteriorHole->setText(QCoreApplication::translate("MainWindow", "Posterior hole"));
    pbPreviewDDTransferBite->setText(QCoreApplication::translate("MainWindow", "Finalize\ntransfer bites"));
    pbDDSculpture->setText(QCoreApplication::translate("MainWindow", "Sculpture"));
    pbExportDD->setText(QCoreApplication::translate("MainWindow", "Export\nfinal models"));
    pbExportDDWebGL->setText(QCoreApplication::translate("MainWindow", "Export for\nwebGL"));
}
