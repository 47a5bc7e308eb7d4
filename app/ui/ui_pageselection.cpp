/*
 * Builds the band selection page and gives it its texts in two separate passes. Setup creates the
 * widgets, stacks them from top to bottom in one vertical layout and keeps a pointer to each in
 * Ui_PageSelection; the two parameter frames go through a shared builder that writes into the
 * struct by reference. Retranslate then works through those pointers, so it needs a finished setup
 * and can be repeated at a change of language.
 */
#include "ui_pageselection.h"

#include <QCheckBox>
#include <QCoreApplication>

#include "ui_formparts.h"

using namespace formparts;

namespace {

// One of the two alike parameter frames: its title, then thickness and internal
// offset in a grid of two rows.
struct ParameterFrame {
    // References to the pointer members of Ui_PageSelection, so what the builder assigns stays in
    // the struct after the temporary at the call is gone. They are bound by position in the
    // braces: three are QLabel*& and two QDoubleSpinBox*&, and swapping two of one type still
    // compiles.
    QFrame*& frame;
    QVBoxLayout*& layout;
    QLabel*& title;
    QGridLayout*& grid;
    QLabel*& thicknessLabel;
    QDoubleSpinBox*& thickness;
    QLabel*& offsetLabel;
    QDoubleSpinBox*& offset;
    const char* names[6];  // frame, title, labels and spin boxes in the order above
};

// Creates one frame under page but leaves adding it to the page's layout to the caller, who finds
// it in p.frame. p is const, yet the assignments work, because that constness does not reach the
// pointers its references name.
void buildParameterFrame(QWidget* page, const ParameterFrame& p)
{
    p.frame = frame(page, p.names[0], QFrame::NoFrame, QFrame::Raised);
    p.layout = on<QVBoxLayout>(p.frame, 0, 0, 0, 0);
    p.title = label(p.frame, p.names[1]);
    p.layout->addWidget(p.title);
    p.grid = nested<QGridLayout>();
    p.thicknessLabel = label(p.frame, p.names[2]);
    p.grid->addWidget(p.thicknessLabel, 0, 0);
    // Thickness runs from 0.4 to 1.5 in steps of 0.1 and starts at 0.8, four steps above the
    // minimum and seven below the maximum. The internal offset is finer: 0.0 to 0.1 in ten steps
    // of 0.01, starting at zero.
    p.thickness = spinBox(p.frame, p.names[3], 0.4, 1.5, 0.1, 0.8);
    p.grid->addWidget(p.thickness, 0, 1);
    p.offsetLabel = label(p.frame, p.names[4]);
    p.grid->addWidget(p.offsetLabel, 1, 0);
    p.offset = spinBox(p.frame, p.names[5], 0.0, 0.1, 0.01, 0.0);
    p.grid->addWidget(p.offset, 1, 1);
    p.layout->addLayout(p.grid);
}

}  // namespace

// The caller must give the page a parent or delete it. Deleting it takes its child widgets along
// while the pointers in this struct keep their old values; a second call builds another page and
// overwrites them.
QWidget* Ui_PageSelection::setupPageSelection()
{
    pageSelection = new QWidget();
    pageSelection->setObjectName("pageSelection");
    QWidget* page = pageSelection;
    selectionVL = on<QVBoxLayout>(page);

    lb0_Bands = label(page, "lb0_Bands");
    selectionVL->addWidget(lb0_Bands);

    frBandsSelector = plainFrame(page, "frBandsSelector");
    bandsSelectorHL = on<QHBoxLayout>(frBandsSelector, 0, 0, 0, 0);
    pbBandsSelection = button(frBandsSelector, "pbBandsSelection", true, true);
    // setChecked works only on a checkable button, so it has to follow the creation with its
    // flags. The page opens with bands, not extensions, chosen.
    pbBandsSelection->setChecked(true);
    bandsSelectorHL->addWidget(pbBandsSelection);
    pbExtensionsSelection = button(frBandsSelector, "pbExtensionsSelection", true, true);
    bandsSelectorHL->addWidget(pbExtensionsSelection);
    selectionVL->addWidget(frBandsSelector);

    bandsRadiusHL = nested<QHBoxLayout>();
    lb1_Bands = label(page, "lb1_Bands");
    bandsRadiusHL->addWidget(lb1_Bands);
    hsLocalSelectionRadius = slider(page, "hsLocalSelectionRadius", 10, 1000, 10);
    bandsRadiusHL->addWidget(hsLocalSelectionRadius);
    selectionVL->addLayout(bandsRadiusHL);

    bandsPresetsHL = nested<QHBoxLayout>(-1, 0, -1, -1);
    pbDefaultRadius_Bands = button(page, "pbDefaultRadius_Bands");
    bandsPresetsHL->addWidget(pbDefaultRadius_Bands);
    // The preferred values are written on these two by the command.
    pbPrefRadius1_Bands = button(page, "pbPrefRadius1_Bands");
    // retranslatePageSelection sets only tooltips on the two preferred radius buttons, so a change
    // of language leaves the values written on them in place.
    pbPrefRadius1_Bands->setText(QString());
    bandsPresetsHL->addWidget(pbPrefRadius1_Bands);
    pbPrefRadius2_Bands = button(page, "pbPrefRadius2_Bands");
    pbPrefRadius2_Bands->setText(QString());
    bandsPresetsHL->addWidget(pbPrefRadius2_Bands);
    selectionVL->addLayout(bandsPresetsHL);

    pbCleanSelection = button(page, "pbCleanSelection");
    selectionVL->addWidget(pbCleanSelection);
    line_11 = hLine(page, "line_11");
    selectionVL->addWidget(line_11);
    cbShowUndercuts = named<QCheckBox>(page, "cbShowUndercuts");
    selectionVL->addWidget(cbShowUndercuts);
    line_3 = hLine(page, "line_3");
    selectionVL->addWidget(line_3);

    // Member names and captions differ here: dsbExtOffset_* fills the thickness slot and
    // dsbIntOffset_* the offset slot. The frame pointer is null until this call assigns it, so the
    // addWidget below must stay after it.
    buildParameterFrame(page, {frBandsParameters, bandsParametersVL, lbBandsParameters, bandsParametersGL, lb5_Bands,
                               dsbExtOffset_Bands, lb6_Bands, dsbIntOffset_Bands,
                               {"frBandsParameters", "lbBandsParameters", "lb5_Bands", "dsbExtOffset_Bands",
                                "lb6_Bands", "dsbIntOffset_Bands"}});
    selectionVL->addWidget(frBandsParameters);
    buildParameterFrame(page, {frExtensionsParameters, extensionsParametersVL, lbExtensionsParameters,
                               extensionsParametersGL, lb5_Extensions, dsbExtOffset_Extensions, lb6_Extensions,
                               dsbIntOffset_Extensions,
                               {"frExtensionsParameters", "lbExtensionsParameters", "lb5_Extensions",
                                "dsbExtOffset_Extensions", "lb6_Extensions", "dsbIntOffset_Extensions"}});
    selectionVL->addWidget(frExtensionsParameters);

    frUndercuts = frame(page, "frUndercuts", QFrame::NoFrame, QFrame::Plain);
    undercutsVL = on<QVBoxLayout>(frUndercuts, 0, 0, 0, 0);
    // Both lines are children of frUndercuts, so hiding that frame takes them along with the check
    // box.
    line_29 = hLine(frUndercuts, "line_29");
    undercutsVL->addWidget(line_29);
    cbDisableUndercutCorrection = named<QCheckBox>(frUndercuts, "cbDisableUndercutCorrection");
    undercutsVL->addWidget(cbDisableUndercutCorrection);
    line_30 = hLine(frUndercuts, "line_30");
    undercutsVL->addWidget(line_30);
    selectionVL->addWidget(frUndercuts);

    bandsPrefsHL = nested<QHBoxLayout>();
    pbSavePrefs_Bands = button(page, "pbSavePrefs_Bands");
    bandsPrefsHL->addWidget(pbSavePrefs_Bands);
    pbResetPrefs_Bands = button(page, "pbResetPrefs_Bands");
    bandsPrefsHL->addWidget(pbResetPrefs_Bands);
    selectionVL->addLayout(bandsPrefsHL);

    pbRedefineSelection = button(page, "pbRedefineSelection");
    selectionVL->addWidget(pbRedefineSelection);
    selectionMiddleSpacer = vSpacer();
    selectionVL->addItem(selectionMiddleSpacer);
    pbPreview_Bands = button(page, "pbPreview_Bands");
    selectionVL->addWidget(pbPreview_Bands);
    selectionBottomSpacer = vSpacer();
    selectionVL->addItem(selectionBottomSpacer);
    // count() - 1 is the index of the item added last: with the sixteen items above it is 15, the
    // bottom spacer. Its factor of 1 against 0 for the others gives it first claim on spare
    // height. An item appended before this line would get the factor in its place.
    selectionVL->setStretch(selectionVL->count() - 1, 1);
    return pageSelection;
}

// Changes only texts, tooltips and suffixes, so entered numbers and checked buttons outlive a
// repeat. The source strings are lookup keys in the context MainWindow: a reworded one needs a
// matching translation entry, or it is shown as written.
void Ui_PageSelection::retranslatePageSelection()
{
    lb0_Bands->setText(QCoreApplication::translate("MainWindow", "Band definition"));
    pbBandsSelection->setText(QCoreApplication::translate("MainWindow", "Bands\ndefinition"));
    pbExtensionsSelection->setText(QCoreApplication::translate("MainWindow", "Extensions\ndefinition"));
    lb1_Bands->setText(QCoreApplication::translate("MainWindow", "Brush radius"));
    pbDefaultRadius_Bands->setText(QCoreApplication::translate("MainWindow", "Default"));
    pbDefaultRadius_Bands->setToolTip(QCoreApplication::translate("MainWindow", "Set the radius to default value"));
    pbPrefRadius1_Bands->setToolTip(
        QCoreApplication::translate("MainWindow", "Set the radius to the first preferred value"));
    pbPrefRadius2_Bands->setToolTip(
        QCoreApplication::translate("MainWindow", "Set the radius to the second preferred value"));
    pbCleanSelection->setText(QCoreApplication::translate("MainWindow", "Clean selection"));
    pbCleanSelection->setToolTip(QCoreApplication::translate("MainWindow", "Clean the current selection"));
    cbShowUndercuts->setText(QCoreApplication::translate("MainWindow", "Show undercuts"));
    lbBandsParameters->setText(QCoreApplication::translate("MainWindow", "Band parameters"));
    lbExtensionsParameters->setText(QCoreApplication::translate("MainWindow", "Extension parameters"));
    for (QLabel* thickness : {lb5_Bands, lb5_Extensions})
        thickness->setText(QCoreApplication::translate("MainWindow", "Thickness"));
    for (QLabel* offset : {lb6_Bands, lb6_Extensions})
        offset->setText(QCoreApplication::translate("MainWindow", "Internal offset"));
    for (QDoubleSpinBox* box : {dsbExtOffset_Bands, dsbIntOffset_Bands, dsbExtOffset_Extensions, dsbIntOffset_Extensions})
        box->setSuffix(QCoreApplication::translate("MainWindow", "mm"));
    cbDisableUndercutCorrection->setText(QCoreApplication::translate("MainWindow", "Disable undercuts correction"));
    cbDisableUndercutCorrection->setToolTip(QCoreApplication::translate(
        "MainWindow", "Disables undercut correction.\nWarning: the structure may not fit into position!"));
    pbSavePrefs_Bands->setText(QCoreApplication::translate("MainWindow", "Save preference"));
    pbResetPrefs_Bands->setText(QCoreApplication::translate("MainWindow", "Reset preferences"));
    pbRedefineSelection->setText(QCoreApplication::translate("MainWindow", "Redefine selection"));
    pbPreview_Bands->setText(QCoreApplication::translate("MainWindow", "Framework preview"));
}
