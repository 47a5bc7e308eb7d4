/*
 * Builds the digital distalizer page as one column: a configuration row, a two-column grid for the
 * sides of the arch, and a spacer. setupPageDD creates the widgets and stores their pointers in
 * the struct; retranslatePageDD then writes captions and suffixes through those pointers, so setup
 * has to come first. The kParts table serves both methods, which keeps a part button's position
 * and caption together in one row. No signals are connected here.
 */
#include "ui_pagedd.h"

#include <QComboBox>
#include <QCoreApplication>

#include "ui_formparts.h"

using namespace formparts;

namespace {

// The six part buttons by cell: right side in column 0, left side in column 1.
struct Part {
    // A member pointer instead of a widget address, so the constant table needs no existing page
    // and works for whichever Ui_PageDD applies it.
    QPushButton* Ui_PageDD::*button;
    const char* name;
    // Only marked for translation here. The lookup happens in retranslatePageDD, so the caption
    // follows the language installed at that moment.
    const char* text;
    int row, column;
};
const Part kParts[] = {
    {&Ui_PageDD::pbCAnteriorRight, "pbCAnteriorRight", QT_TRANSLATE_NOOP("MainWindow", "Anterior\nright"), 0, 0},
    {&Ui_PageDD::pbCAnteriorLeft, "pbCAnteriorLeft", QT_TRANSLATE_NOOP("MainWindow", "Anterior\nleft"), 0, 1},
    {&Ui_PageDD::pbCMiddleRight, "pbCMiddleRight", QT_TRANSLATE_NOOP("MainWindow", "Right\narm"), 1, 0},
    {&Ui_PageDD::pbCMiddleLeft, "pbCMiddleLeft", QT_TRANSLATE_NOOP("MainWindow", "Left\narm"), 1, 1},
    {&Ui_PageDD::pbCPosteriorRight, "pbCPosteriorRight", QT_TRANSLATE_NOOP("MainWindow", "Posterior\nright"), 2, 0},
    {&Ui_PageDD::pbCPosteriorLeft, "pbCPosteriorLeft", QT_TRANSLATE_NOOP("MainWindow", "Posterior\nleft"), 2, 1},
};

// The conformed arm's offset: one decimal, no keyboard focus, no value of its own.
QDoubleSpinBox* offsetBox(QWidget* parent, const char* name)
{
    QDoubleSpinBox* box = spinBox(parent, name, 2.0, 3.5, 0.1, std::nan(""), 1);
    // The NaN above stands where dsbDDGap passes 0.0.
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

}  // namespace

QWidget* Ui_PageDD::setupPageDD()
{
    pageDD = new QWidget();
    pageDD->setObjectName("pageDD");
    QWidget* page = pageDD;
    ddVL = on<QVBoxLayout>(page);

    ddTypeHL = nested<QHBoxLayout>(-1, 0, -1, -1);
    lbDigitalDistalizerType = label(page, "lbDigitalDistalizerType");
    ddTypeHL->addWidget(lbDigitalDistalizerType);
    cbDigitalDistalizerType = named<QComboBox>(page, "cbDigitalDistalizerType");
    ddTypeHL->addWidget(cbDigitalDistalizerType);
    ddVL->addLayout(ddTypeHL);

    ddPartsGL = nested<QGridLayout>();
    // Independent checkable buttons: the command keeps at most one checked.
    for (const Part& p : kParts) {
        // Fills the struct field that the table row points to; the pbCMiddleRight row, for
        // example, lands in grid row 1, column 0.
        this->*p.button = tallButton(page, p.name, true);
        ddPartsGL->addWidget(this->*p.button, p.row, p.column);
    }
    lbDDGap = label(page, "lbDDGap");
    ddPartsGL->addWidget(lbDDGap, 3, 0);
    dsbDDGap = spinBox(page, "dsbDDGap", 0.0, 0.1, 0.01, 0.0);
    dsbDDGap->setFocusPolicy(Qt::NoFocus);
    ddPartsGL->addWidget(dsbDDGap, 3, 1);
    line_55 = hLine(page, "line_55");
    // Spans one row and both columns, dividing the part buttons and gap from the conformed arm
    // controls.
    ddPartsGL->addWidget(line_55, 4, 0, 1, 2);
    pbConformRight = button(page, "pbConformRight", true);
    ddPartsGL->addWidget(pbConformRight, 5, 0);
    pbConformLeft = button(page, "pbConformLeft", true);
    ddPartsGL->addWidget(pbConformLeft, 5, 1);
    offRightHL = nested<QHBoxLayout>(-1, 0, -1, -1);
    lbOffRight = label(page, "lbOffRight");
    offRightHL->addWidget(lbOffRight);
    dsbOffRight = offsetBox(page, "dsbOffRight");
    offRightHL->addWidget(dsbOffRight);
    ddPartsGL->addLayout(offRightHL, 6, 0);
    offLeftHL = nested<QHBoxLayout>();
    lbOffLeft = label(page, "lbOffLeft");
    offLeftHL->addWidget(lbOffLeft);
    dsbOffLeft = offsetBox(page, "dsbOffLeft");
    offLeftHL->addWidget(dsbOffLeft);
    ddPartsGL->addLayout(offLeftHL, 6, 1);
    ddVL->addLayout(ddPartsGL);
    ddSpacer = vSpacer();
    ddVL->addItem(ddSpacer);
    // The page has no parent yet, so the caller must place it in a container or delete it; its
    // child widgets go with it.
    return pageDD;
}

// Needs setupPageDD to have run, since the pointers are null before that. It may be called again
// after a language change because it only replaces texts.
void Ui_PageDD::retranslatePageDD()
{
    lbDigitalDistalizerType->setText(QCoreApplication::translate("MainWindow", "Configuration:"));
    for (const Part& p : kParts) (this->*p.button)->setText(QCoreApplication::translate("MainWindow", p.text));
    lbDDGap->setText(QCoreApplication::translate("MainWindow", "Connection gap"));
    for (QPushButton* conformed : {pbConformRight, pbConformLeft})
        conformed->setText(QCoreApplication::translate("MainWindow", "Conformed"));
    for (QLabel* offset : {lbOffRight, lbOffLeft}) offset->setText(QCoreApplication::translate("MainWindow", "Offset"));
    for (QDoubleSpinBox* box : {dsbDDGap, dsbOffRight, dsbOffLeft})
        box->setSuffix(QCoreApplication::translate("MainWindow", "mm"));
}
