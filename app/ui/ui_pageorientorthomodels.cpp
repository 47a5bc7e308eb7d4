/*
 * Builds the page for orienting models and, in a second step, gives it its texts. The setup method
 * lays out a tool row, a separating line, a grid of three labelled movement boxes and two further
 * buttons in one column. The pointers it stores are what the retranslation method writes through,
 * so that method must run later. Movement values and button clicks are handled outside; nothing
 * here connects a signal or sets a value.
 */
#include "ui_pageorientorthomodels.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

#include "ui_lines.h"

namespace {

// The label starts empty and gets its text on retranslation. Its parent owns it, so callers need
// not delete it.
QLabel* orientLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// As with orientLabel, the parent owns the button, and the object name is fixed while the visible
// text follows the language.
QPushButton* orientButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// A double spin box with the form's defaults (0 to 99.99, two decimals, step 1).
QDoubleSpinBox* movementBox(QWidget* parent, const char* name)
{
    // These defaults clamp what is written: setValue(-5) gives 0 and setValue(120) gives 99.99.
    // Code that needs negative or larger movements has to set its own range before writing the
    // value.
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

}  // namespace

// Ownership of the page passes to the caller. Calling this twice builds a second page and
// overwrites the pointers to the first.
QWidget* Ui_PageOrientOrthoModels::setupPageOrientOrthoModels()
{
    pageOrientOrthoModels = new QWidget();
    pageOrientOrthoModels->setObjectName("pageOrientOrthoModels");
    orientVL = new QVBoxLayout(pageOrientOrthoModels);
    orientVL->setSpacing(6);
    orientVL->setContentsMargins(11, 11, 11, 11);
    orientVL->setObjectName("orientVL");

    l0_Orient = orientLabel(pageOrientOrthoModels, "l0_Orient");
    orientVL->addWidget(l0_Orient);

    // Created without a parent, since orientVL already manages the page; addLayout below attaches
    // it. Its buttons are children of the page from the start.
    orientToolsHL = new QHBoxLayout();
    orientToolsHL->setSpacing(6);
    orientToolsHL->setContentsMargins(0, 0, 0, 0);
    orientToolsHL->setObjectName("orientToolsHL");
    pbPickRefsPoints = orientButton(pageOrientOrthoModels, "pbPickRefsPoints");
    orientToolsHL->addWidget(pbPickRefsPoints);
    pbResetRefsPoints = orientButton(pageOrientOrthoModels, "pbResetRefsPoints");
    orientToolsHL->addWidget(pbResetRefsPoints);
    orientVL->addLayout(orientToolsHL);

    line_56 = formparts::makeLine(pageOrientOrthoModels, "line_56", QFrame::HLine);
    orientVL->addWidget(line_56);

    l1_Orient = orientLabel(pageOrientOrthoModels, "l1_Orient");
    orientVL->addWidget(l1_Orient);

    gridLayoutMovements = new QGridLayout();
    gridLayoutMovements->setSpacing(6);
    gridLayoutMovements->setContentsMargins(0, 0, 0, 0);
    gridLayoutMovements->setObjectName("gridLayoutMovements");
    lbTransf0_Orient = orientLabel(pageOrientOrthoModels, "lbTransf0_Orient");
    // The numbers are row, column, row span and column span. Labels stand in column 0 and their
    // boxes in column 1, so movement 2 occupies cells (2, 0) and (2, 1).
    gridLayoutMovements->addWidget(lbTransf0_Orient, 0, 0, 1, 1);
    dsbTransf0_Orient = movementBox(pageOrientOrthoModels, "dsbTransf0_Orient");
    gridLayoutMovements->addWidget(dsbTransf0_Orient, 0, 1, 1, 1);
    lbTransf1_Orient = orientLabel(pageOrientOrthoModels, "lbTransf1_Orient");
    gridLayoutMovements->addWidget(lbTransf1_Orient, 1, 0, 1, 1);
    dsbTransf1_Orient = movementBox(pageOrientOrthoModels, "dsbTransf1_Orient");
    gridLayoutMovements->addWidget(dsbTransf1_Orient, 1, 1, 1, 1);
    lbTransf2_Orient = orientLabel(pageOrientOrthoModels, "lbTransf2_Orient");
    gridLayoutMovements->addWidget(lbTransf2_Orient, 2, 0, 1, 1);
    dsbTransf2_Orient = movementBox(pageOrientOrthoModels, "dsbTransf2_Orient");
    gridLayoutMovements->addWidget(dsbTransf2_Orient, 2, 1, 1, 1);
    orientVL->addLayout(gridLayoutMovements);

    pbResetMovements = orientButton(pageOrientOrthoModels, "pbResetMovements");
    orientVL->addWidget(pbResetMovements);

    // Separates the movement controls from the redefine button. It has no stretch factor, so it
    // stays at its 40 pixel hint while the bottom spacer takes the surplus.
    orientMiddleSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    orientVL->addItem(orientMiddleSpacer);

    pbRedefineOrientation = orientButton(pageOrientOrthoModels, "pbRedefineOrientation");
    orientVL->addWidget(pbRedefineOrientation);

    orientBottomSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    orientVL->addItem(orientBottomSpacer);
    // Index 8 is orientBottomSpacer: the tools label, tool row, line, movements label, grid, reset
    // button, middle spacer and redefine button take 0 to 7. Adding or removing an item before it
    // means changing this number.
    orientVL->setStretch(8, 1);

    return pageOrientOrthoModels;
}

// Must follow setup, as every pointer used here is null until then. The spin boxes are not
// touched, so their values survive a change of language.
void Ui_PageOrientOrthoModels::retranslatePageOrientOrthoModels()
{
    l0_Orient->setText(QCoreApplication::translate("MainWindow", "Tools"));
    pbPickRefsPoints->setText(QCoreApplication::translate("MainWindow", "Orient with\nrefs points"));
    pbResetRefsPoints->setText(QCoreApplication::translate("MainWindow", "Reset\norientation"));
    l1_Orient->setText(QCoreApplication::translate("MainWindow", "Movements"));
    lbTransf0_Orient->setText(QCoreApplication::translate("MainWindow", "Transversal"));
    lbTransf1_Orient->setText(QCoreApplication::translate("MainWindow", "Longitudinal"));
    lbTransf2_Orient->setText(QCoreApplication::translate("MainWindow", "Sagittal"));
    pbResetMovements->setText(QCoreApplication::translate("MainWindow", "Reset position"));
    pbRedefineOrientation->setText(QCoreApplication::translate("MainWindow", "Redefine orientation"));
}
