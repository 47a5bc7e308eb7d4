/*
 * Builds the transfer bite column as a tree of Qt widgets and keeps pointers to its parts in the
 * struct, so that other code can connect and update them. The setup function creates, names and
 * stacks the controls from top to bottom; the retranslate function then writes the wording through
 * the same pointers. Setup must run first, because the pointers are null until then. No signal is
 * connected in this code, so reacting to the buttons is left to whoever holds the struct.
 */
#include "ui_pagetransferbite.h"

#include <QCoreApplication>

#include "ui_formparts.h"

using namespace formparts;

// The returned widget has no parent, so the caller must put it in a container that takes
// ownership, or delete it. A second call would build another page and redirect the members to it.
QWidget* Ui_PageTransferBite::setupPageTransferBite()
{
    pageTransferBite = new QWidget();
    pageTransferBite->setObjectName("pageTransferBite");
    pageTransferBite->setFocusPolicy(Qt::NoFocus);
    pageTransferBite->setStyleSheet(QString::fromLatin1(kTallButtonStyle));
    QWidget* page = pageTransferBite;
    transferBiteVL = on<QVBoxLayout>(page);

    frTransferBiteSelector = plainFrame(page, "frTransferBiteSelector");
    frTransferBiteSelector->setStyleSheet(QString::fromLatin1(kTallButtonStyle));
    hlArchSelector_2 = on<QHBoxLayout>(frTransferBiteSelector, -1, 0, -1, -1);
    hlArchSelector_2->setObjectName("hlArchSelector_2");
    pbEditUpperTransferBite = button(frTransferBiteSelector, "pbEditUpperTransferBite", true, true);
    // The page starts on the upper arch. A slot connected after setup gets no toggled signal for
    // this first state, so its handler has to read it.
    pbEditUpperTransferBite->setChecked(true);
    hlArchSelector_2->addWidget(pbEditUpperTransferBite);
    pbEditLowerTransferBite = button(frTransferBiteSelector, "pbEditLowerTransferBite", true, true);
    hlArchSelector_2->addWidget(pbEditLowerTransferBite);
    transferBiteVL->addWidget(frTransferBiteSelector);

    transferBiteEditHL = nested<QHBoxLayout>(-1, 0, -1, -1);
    pbEditTransferBite = button(page, "pbEditTransferBite", true);
    transferBiteEditHL->addWidget(pbEditTransferBite);
    pbResetTransferBite = button(page, "pbResetTransferBite");
    transferBiteEditHL->addWidget(pbResetTransferBite);
    transferBiteVL->addLayout(transferBiteEditHL);
    pbPreviewTransferBite = button(page, "pbPreviewTransferBite");
    transferBiteVL->addWidget(pbPreviewTransferBite);
    transferBiteExportHL = nested<QHBoxLayout>(-1, 0, -1, -1);
    pbSculptTransfeBite = button(page, "pbSculptTransfeBite");
    pbSculptTransfeBite->setEnabled(false);
    transferBiteExportHL->addWidget(pbSculptTransfeBite);
    pbExportTransferBite = button(page, "pbExportTransferBite");
    transferBiteExportHL->addWidget(pbExportTransferBite);
    transferBiteVL->addLayout(transferBiteExportHL);
    transferBiteHolesHL = nested<QHBoxLayout>();
    LbHolesOffset = label(page, "LbHolesOffset");
    transferBiteHolesHL->addWidget(LbHolesOffset);
    dsbTransferBiteHolesOffset = spinBox(page, "dsbTransferBiteHolesOffset", 0.0, 0.2, 0.01, 0.0);
    // NoFocus on the page does not pass down to its children, hence the separate call. A click or
    // Tab does not move the keyboard to this box, while its arrows still answer the mouse.
    dsbTransferBiteHolesOffset->setFocusPolicy(Qt::NoFocus);
    transferBiteHolesHL->addWidget(dsbTransferBiteHolesOffset);
    transferBiteVL->addLayout(transferBiteHolesHL);
    transferBiteSpacer = vSpacer();
    transferBiteVL->addItem(transferBiteSpacer);
    // The spacer was added last, so count() - 1 is its index: five entries stand before it, which
    // gives 6 - 1 = 5. With the sole stretch factor it takes the spare height and keeps the
    // controls at the top.
    transferBiteVL->setStretch(transferBiteVL->count() - 1, 1);
    return pageTransferBite;
}

void Ui_PageTransferBite::retranslatePageTransferBite()
{
    pbEditUpperTransferBite->setText(QCoreApplication::translate("MainWindow", "Upper\ntransfer bite"));
    pbEditLowerTransferBite->setText(QCoreApplication::translate("MainWindow", "Lower\ntransfer bite"));
    pbEditTransferBite->setText(QCoreApplication::translate("MainWindow", "Edit\ntransfer bite"));
    pbResetTransferBite->setText(QCoreApplication::translate("MainWindow", "Reset\ntransfer bite"));
    pbPreviewTransferBite->setText(QCoreApplication::translate("MainWindow", "Finalize"));
    pbSculptTransfeBite->setText(QCoreApplication::translate("MainWindow", "Sculpture"));
    pbExportTransferBite->setText(QCoreApplication::translate("MainWindow", "Export"));
    LbHolesOffset->setText(QCoreApplication::translate("MainWindow", "Holes offset"));
    dsbTransferBiteHolesOffset->setSuffix(QCoreApplication::translate("MainWindow", "mm"));
}
