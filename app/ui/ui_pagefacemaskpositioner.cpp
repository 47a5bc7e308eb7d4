/*
 * Builds the face mask form as one vertical column: a three-column grid of parameters on top, then
 * the buttons, parted by spacers. Setup creates the widgets with their ranges and start values but
 * gives them no visible text; the retranslate method fills in the texts and can run again after a
 * language change. It reads the pointers that setup stored, so setup must have run first. No
 * signals are connected here, so the rules between controls have to be applied by the code that
 * uses the page.
 */
#include "ui_pagefacemaskpositioner.h"

#include <QCheckBox>
#include <QCoreApplication>

#include "ui_formparts.h"

using namespace formparts;

QWidget* Ui_PageFaceMaskPositioner::setupPageFaceMaskPositioner()
{
    pageFaceMaskPositioner = new QWidget();
    pageFaceMaskPositioner->setObjectName("pageFaceMaskPositioner");
    QWidget* page = pageFaceMaskPositioner;
    faceMaskVL = on<QVBoxLayout>(page);

    // Captions span columns 0 and 1 and the spin boxes sit in column 2. The grid has three columns
    // because row 5 needs one for each sensor side.
    faceMaskGL = nested<QGridLayout>(-1, 0, -1, -1);
    faceMaskGL->setHorizontalSpacing(6);
    faceMaskGL->setVerticalSpacing(12);
    label_23 = label(page, "label_23");
    faceMaskGL->addWidget(label_23, 0, 0, 1, 2);
    dsbFaceOffset = spinBox(page, "dsbFaceOffset", 0.0, 1.0, 0.1, 0.5);
    faceMaskGL->addWidget(dsbFaceOffset, 0, 2);
    label_26 = label(page, "label_26");
    faceMaskGL->addWidget(label_26, 1, 0, 1, 2);
    dsbMaskFrontTickness = spinBox(page, "dsbMaskFrontTickness", 4.0, 6.0, 0.1, 4.5);
    faceMaskGL->addWidget(dsbMaskFrontTickness, 1, 2);
    label_29 = label(page, "label_29");
    faceMaskGL->addWidget(label_29, 2, 0, 1, 2);
    // No step of its own: it moves by the spin box's 1.0, unlike its neighbours.
    dsbMaskChinTickness = named<QDoubleSpinBox>(page, "dsbMaskChinTickness");
    // The range is set before the value because a spin box clamps to its current limits. With the
    // step of 1.0, going up from 4.5 gives 5.5 and then 6.0, clamped at the maximum; going down
    // from there gives 5.0, 4.0 and 3.0.
    dsbMaskChinTickness->setMinimum(3.0);
    dsbMaskChinTickness->setMaximum(6.0);
    dsbMaskChinTickness->setValue(4.5);
    faceMaskGL->addWidget(dsbMaskChinTickness, 2, 2);
    line_49 = hLine(page, "line_49");
    faceMaskGL->addWidget(line_49, 3, 0, 1, 3);
    cbFaceSensorSlot = named<QCheckBox>(page, "cbFaceSensorSlot");
    faceMaskGL->addWidget(cbFaceSensorSlot, 4, 0, 1, 3);
    // The sensor's side: plain check boxes, kept one of three by the command.
    cbSensorOnLeft = named<QCheckBox>(page, "cbSensorOnLeft");
    faceMaskGL->addWidget(cbSensorOnLeft, 5, 0);
    cbSensorOnCenter = named<QCheckBox>(page, "cbSensorOnCenter");
    faceMaskGL->addWidget(cbSensorOnCenter, 5, 1);
    cbSensorOnRight = named<QCheckBox>(page, "cbSensorOnRight");
    faceMaskGL->addWidget(cbSensorOnRight, 5, 2);
    label_30 = label(page, "label_30");
    faceMaskGL->addWidget(label_30, 6, 0, 1, 2);
    dsbSensorOffset = spinBox(page, "dsbSensorOffset", 0.0, 3.0, 0.1, 1.0);
    faceMaskGL->addWidget(dsbSensorOffset, 6, 2);
    faceMaskVL->addLayout(faceMaskGL);

    pbResetMask = button(page, "pbResetMask");
    faceMaskVL->addWidget(pbResetMask);
    pbRedefineMask = button(page, "pbRedefineMask");
    faceMaskVL->addWidget(pbRedefineMask);
    faceMaskMiddleSpacer = vSpacer();
    faceMaskVL->addItem(faceMaskMiddleSpacer);
    pbMakeMask = button(page, "pbMakeMask");
    faceMaskVL->addWidget(pbMakeMask);
    pbExportMaskModels = button(page, "pbExportMaskModels");
    faceMaskVL->addWidget(pbExportMaskModels);
    faceMaskBottomSpacer = vSpacer();
    faceMaskVL->addItem(faceMaskBottomSpacer);
    // count() - 1 is the item added last, the bottom spacer, which therefore takes the spare
    // height. Anything appended between that addItem and this line would receive the stretch
    // instead.
    faceMaskVL->setStretch(faceMaskVL->count() - 1, 1);
    return pageFaceMaskPositioner;
}

void Ui_PageFaceMaskPositioner::retranslatePageFaceMaskPositioner()
{
    // The context "MainWindow" and the English text together form the lookup key, so changing
    // either one loses the existing translations.
    label_23->setText(QCoreApplication::translate("MainWindow", "Offset from face:"));
    label_26->setText(QCoreApplication::translate("MainWindow", "Front tickness"));
    label_29->setText(QCoreApplication::translate("MainWindow", "Chin tickness"));
    cbFaceSensorSlot->setText(QCoreApplication::translate("MainWindow", "Add sensor slot on front support at:"));
    cbSensorOnLeft->setText(QCoreApplication::translate("MainWindow", "Left\nside"));
    cbSensorOnCenter->setText(QCoreApplication::translate("MainWindow", "Central"));
    cbSensorOnRight->setText(QCoreApplication::translate("MainWindow", "Right\nside"));
    label_30->setText(QCoreApplication::translate("MainWindow", "Sensor offset"));
    // The suffix is display only: value() still returns the bare number. It is joined without a
    // space, so any gap must be part of the translated text.
    for (QDoubleSpinBox* box : {dsbFaceOffset, dsbMaskFrontTickness, dsbMaskChinTickness, dsbSensorOffset})
        box->setSuffix(QCoreApplication::translate("MainWindow", "mm"));
    pbResetMask->setText(QCoreApplication::translate("MainWindow", "Reset Mask parameters"));
    pbRedefineMask->setText(QCoreApplication::translate("MainWindow", "Redefine"));
    pbMakeMask->setText(QCoreApplication::translate("MainWindow", "Make mask"));
    pbExportMaskModels->setText(QCoreApplication::translate("MainWindow", "Export models"));
}
