/*
 * Builds the expander page and sets its captions. From top to bottom it stacks the screw selector,
 * the model and preactivation, the movements, the reference planes, the arm parameters, and the
 * check and redefine controls. Setup creates the repeated rows in loops that write into the
 * struct's members, and the selector and arm parameters each get a frame of their own, so outside
 * code can treat them as a unit. retranslatePageRPEPositioner() needs those members filled, so
 * setup must run first; it can then be repeated for each change of language.
 */
#include "ui_pagerpepositioner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>

#include "ui_formparts.h"

using namespace formparts;

// Returns a page that has no owner yet, so the caller must place it in a parent widget or delete
// it. The order of the add calls is the order on screen, and for widgets Qt also uses the order of
// creation as the default tab order.
QWidget* Ui_PageRPEPositioner::setupPageRPEPositioner()
{
    pageRPEPositioner = new QWidget();
    pageRPEPositioner->setObjectName("pageRPEPositioner");
    QWidget* page = pageRPEPositioner;
    rpeVL = on<QVBoxLayout>(page);

    l0_RPE = label(page, "l0_RPE");
    rpeVL->addWidget(l0_RPE);
    // The screws of a scheme with several: plain checkable buttons, kept one of
    // many by the command.
    frRPESelector = plainFrame(page, "frRPESelector");
    // Four abreast in the column: no side margins and narrow side padding, so
    // that every two-line caption shows whole.
    rpeSelectorHL = on<QHBoxLayout>(frRPESelector, 0, 1, 0, -1);
    // Pairs a pointer to member with the object name, so one loop body can create each button and
    // store it in its own field through this->*member. The list order is the order across the row:
    // right, anterior, posterior, left.
    for (auto [member, name] : {std::pair{&Ui_PageRPEPositioner::pbRightRPE, "pbRightRPE"},
                                std::pair{&Ui_PageRPEPositioner::pbAnteriorRPE, "pbAnteriorRPE"},
                                std::pair{&Ui_PageRPEPositioner::pbPosteriorRPE, "pbPosteriorRPE"},
                                std::pair{&Ui_PageRPEPositioner::pbLeftRPE, "pbLeftRPE"}}) {
        this->*member = button(frRPESelector, name, true);
        (this->*member)->setStyleSheet("QPushButton{padding-left: 2px; padding-right: 2px;}");
        // The buttons are children of the frame, not of the page, so hiding the frame removes the
        // whole selector when there is no screw to choose.
        rpeSelectorHL->addWidget(this->*member);
    }
    rpeVL->addWidget(frRPESelector);

    rpeModelGL = nested<QGridLayout>(-1, 0, -1, -1);
    l1_RPE = label(page, "l1_RPE");
    rpeModelGL->addWidget(l1_RPE, 0, 0);
    cbExpanderSelector = named<QComboBox>(page, "cbExpanderSelector");
    rpeModelGL->addWidget(cbExpanderSelector, 0, 1);
    lbPreactivationL_RPE = label(page, "lbPreactivationL_RPE");
    rpeModelGL->addWidget(lbPreactivationL_RPE, 1, 0);
    lbPreactivation_RPE = centredLabel(page, "lbPreactivation_RPE");
    rpeModelGL->addWidget(lbPreactivation_RPE, 1, 1);
    // Column 1 takes the spare width, so the selector and the preactivation value widen while the
    // captions keep their natural width.
    rpeModelGL->setColumnStretch(1, 1);
    rpeVL->addLayout(rpeModelGL);
    line_52 = hLine(page, "line_52");
    rpeVL->addWidget(line_52);

    l2_RPE = label(page, "l2_RPE");
    rpeVL->addWidget(l2_RPE);
    // The movement rows keep the spin box defaults until the command sets them.
    rpeMovementsGL = nested<QGridLayout>(-1, 0, -1, -1);
    // Holds references to the pointer members, so the loop below fills the page's fields and not
    // copies of them.
    struct Movement {
        QLabel*& label;
        const char* labelName;
        QDoubleSpinBox*& box;
        const char* boxName;
    };
    // Counts the grid rows: Transf0 lands in row 0, Transf1 in row 1 and Transf2 in row 2, with
    // the label in column 0 and the box in column 1.
    int row = 0;
    for (const Movement& m : {Movement{lbTransf0_RPE, "lbTransf0_RPE", dsbTransf0_RPE, "dsbTransf0_RPE"},
                              Movement{lbTransf1_RPE, "lbTransf1_RPE", dsbTransf1_RPE, "dsbTransf1_RPE"},
                              Movement{lbTransf2_RPE, "lbTransf2_RPE", dsbTransf2_RPE, "dsbTransf2_RPE"}}) {
        m.label = label(page, m.labelName);
        rpeMovementsGL->addWidget(m.label, row, 0);
        // Qt's default range is 0.0 to 99.99, and a value outside it is clamped. Until a range
        // with negative numbers is set, setValue(-1.5) would leave the box at 0.0, so the range
        // must be set before the value.
        m.box = named<QDoubleSpinBox>(page, m.boxName);
        rpeMovementsGL->addWidget(m.box, row, 1);
        ++row;
    }
    rpeVL->addLayout(rpeMovementsGL);
    pbResetExpanderPosition = button(page, "pbResetExpanderPosition");
    rpeVL->addWidget(pbResetExpanderPosition);
    line_9 = hLine(page, "line_9");
    rpeVL->addWidget(line_9);

    cbRefGrid = named<QCheckBox>(page, "cbRefGrid");
    rpeVL->addWidget(cbRefGrid);
    rpePlanesHL = nested<QHBoxLayout>(-1, 0, -1, -1);
    pbRefOcclusal = button(page, "pbRefOcclusal", true);
    rpePlanesHL->addWidget(pbRefOcclusal);
    pbRefSagittal = button(page, "pbRefSagittal", true);
    rpePlanesHL->addWidget(pbRefSagittal);
    pbRefCoronal = button(page, "pbRefCoronal", true);
    rpePlanesHL->addWidget(pbRefCoronal);
    rpeVL->addLayout(rpePlanesHL);

    // The separator line, heading, values and preference buttons all belong to this frame. Hiding
    // it also takes away its line, so no stray separator is left above the next section.
    frParametersRPE = frame(page, "frParametersRPE", QFrame::NoFrame, QFrame::Raised);
    rpeParametersVL = on<QVBoxLayout>(frParametersRPE, 0, 0, 0, 0);
    line_18 = hLine(frParametersRPE, "line_18");
    rpeParametersVL->addWidget(line_18);
    l3_RPE = label(frParametersRPE, "l3_RPE");
    rpeParametersVL->addWidget(l3_RPE);
    rpeParametersGL = nested<QGridLayout>();
    l4_RPE = label(frParametersRPE, "l4_RPE");
    rpeParametersGL->addWidget(l4_RPE, 0, 0);
    dsbArmsDiameter_RPE = spinBox(frParametersRPE, "dsbArmsDiameter_RPE", 0.8, 3.0, 0.1, 1.6);
    rpeParametersGL->addWidget(dsbArmsDiameter_RPE, 0, 1);
    l5_RPE = label(frParametersRPE, "l5_RPE");
    rpeParametersGL->addWidget(l5_RPE, 1, 0);
    dsbMinDistance_RPE = spinBox(frParametersRPE, "dsbMinDistance_RPE", 0.0, 2.0, 0.1, 1.0);
    rpeParametersGL->addWidget(dsbMinDistance_RPE, 1, 1);
    l6_RPE = label(frParametersRPE, "l6_RPE");
    rpeParametersGL->addWidget(l6_RPE, 2, 0);
    // Unlike the two boxes above, this call passes no last argument and relies on what spinBox()
    // does without it.
    dsbTArmsWidth_RPE = spinBox(frParametersRPE, "dsbTArmsWidth_RPE", 2.2, 3.2, 0.1);
    rpeParametersGL->addWidget(dsbTArmsWidth_RPE, 2, 1);
    rpeParametersVL->addLayout(rpeParametersGL);
    rpePrefsHL = nested<QHBoxLayout>();
    pbSavePrefs_RPE = button(frParametersRPE, "pbSavePrefs_RPE");
    rpePrefsHL->addWidget(pbSavePrefs_RPE);
    pbResetPrefs_RPE = button(frParametersRPE, "pbResetPrefs_RPE");
    rpePrefsHL->addWidget(pbResetPrefs_RPE);
    rpeParametersVL->addLayout(rpePrefsHL);
    rpeVL->addWidget(frParametersRPE);

    line_17 = hLine(page, "line_17");
    rpeVL->addWidget(line_17);
    cbDisableSecurityChecks = named<QCheckBox>(page, "cbDisableSecurityChecks");
    rpeVL->addWidget(cbDisableSecurityChecks);
    rpeMiddleSpacer = vSpacer();
    rpeVL->addItem(rpeMiddleSpacer);
    pbRedefineExpander = button(page, "pbRedefineExpander");
    rpeVL->addWidget(pbRedefineExpander);
    rpeBottomSpacer = vSpacer();
    rpeVL->addItem(rpeBottomSpacer);
    // Of the two spacers in this layout only the last gets a stretch factor, so spare height
    // gathers at the bottom and the redefine button stays near the controls above it. The index
    // works out as 15 here; it comes from count(), so the call must stay directly after the spacer
    // is added.
    rpeVL->setStretch(rpeVL->count() - 1, 1);
    return pageRPEPositioner;
}

// Captions are looked up under the context "MainWindow" by their English text, including the line
// breaks in the selector buttons. Editing a text here separates it from its existing translation.
void Ui_PageRPEPositioner::retranslatePageRPEPositioner()
{
    l0_RPE->setText(QCoreApplication::translate("MainWindow", "Palatal expander model definition"));
    pbRightRPE->setText(QCoreApplication::translate("MainWindow", "Right\nRPE"));
    pbRightRPE->setToolTip(QCoreApplication::translate("MainWindow", "Edit right RPE position"));
    pbAnteriorRPE->setText(QCoreApplication::translate("MainWindow", "Anterior\nRPE"));
    pbAnteriorRPE->setToolTip(QCoreApplication::translate("MainWindow", "Edit anterior RPE position"));
    pbPosteriorRPE->setText(QCoreApplication::translate("MainWindow", "Posterior\nRPE"));
    pbLeftRPE->setText(QCoreApplication::translate("MainWindow", "Left\nRPE"));
    pbLeftRPE->setToolTip(QCoreApplication::translate("MainWindow", "Edit left RPE position"));
    l1_RPE->setText(QCoreApplication::translate("MainWindow", "Model"));
    lbPreactivationL_RPE->setText(QCoreApplication::translate("MainWindow", "(P) Preactivation"));
    // Written on every call, so a preactivation shown for a chosen model has to be set again after
    // retranslating.
    lbPreactivation_RPE->setText(QCoreApplication::translate("MainWindow", "None"));
    l2_RPE->setText(QCoreApplication::translate("MainWindow", "Movements"));
    lbTransf0_RPE->setText(QCoreApplication::translate("MainWindow", "Transversal"));
    lbTransf1_RPE->setText(QCoreApplication::translate("MainWindow", "Longitudinal"));
    lbTransf2_RPE->setText(QCoreApplication::translate("MainWindow", "Sagittal"));
    pbResetExpanderPosition->setText(QCoreApplication::translate("MainWindow", "Reset position"));
    cbRefGrid->setText(QCoreApplication::translate("MainWindow", "Show reference grid"));
    pbRefOcclusal->setText(QCoreApplication::translate("MainWindow", "Occlusal"));
    pbRefSagittal->setText(QCoreApplication::translate("MainWindow", "Sagittal"));
    pbRefCoronal->setText(QCoreApplication::translate("MainWindow", "Coronal"));
    l3_RPE->setText(QCoreApplication::translate("MainWindow", "Arm parameters"));
    l4_RPE->setText(QCoreApplication::translate("MainWindow", "Diameter"));
    l5_RPE->setText(QCoreApplication::translate("MainWindow", "Distance from model"));
    l6_RPE->setText(QCoreApplication::translate("MainWindow", "TAD arm width"));
    // Only the arm parameters get the unit here; the movement boxes are left without a suffix. A
    // suffix affects the display alone, and value() still returns the bare number.
    for (QDoubleSpinBox* box : {dsbArmsDiameter_RPE, dsbMinDistance_RPE, dsbTArmsWidth_RPE})
        box->setSuffix(QCoreApplication::translate("MainWindow", "mm"));
    pbSavePrefs_RPE->setText(QCoreApplication::translate("MainWindow", "Save preference"));
    pbResetPrefs_RPE->setText(QCoreApplication::translate("MainWindow", "Reset preferences"));
    cbDisableSecurityChecks->setText(QCoreApplication::translate("MainWindow", "Disable security checks"));
    pbRedefineExpander->setText(QCoreApplication::translate("MainWindow", "Redefine expander"));
}
