/*
 * Builds the page for the guide's bands and supports: three group boxes with separators between
 * them, stacked in one vertical layout with a spacer at the foot. Setup creates the widgets and
 * stores them in the struct; retranslate then writes the texts through those pointers and so
 * depends on setup having run. The brush radius controls repeat those of the band selection page
 * as separate widgets, and nothing here keeps the two sets in step.
 */
#include "ui_pagetadsguide.h"

#include <QCoreApplication>
#include <QGroupBox>

#include "ui_formparts.h"

using namespace formparts;

// The returned page is the root of the widgets created here: the caller must give it a parent or
// delete it, and deleting it removes them all. The pointers in the struct are not reset by that.
QWidget* Ui_PageTADSGuide::setupPageTADSGuide()
{
    pageTADSGuide = new QWidget();
    pageTADSGuide->setObjectName("pageTADSGuide");
    QWidget* page = pageTADSGuide;
    tadsGuideVL = on<QVBoxLayout>(page);

    gbGuideBands = named<QGroupBox>(page, "gbGuideBands");
    guideBandsVL = on<QVBoxLayout>(gbGuideBands);
    pbSelectBandsGuide = button(gbGuideBands, "pbSelectBandsGuide", true);
    guideBandsVL->addWidget(pbSelectBandsGuide);
    // The slider and the preset buttons are children of this frame, so one call on frTGBandsEditor
    // can hide or disable the whole brush editor. The buttons for editing and cleaning the bands
    // belong to the group box and stay as they are.
    frTGBandsEditor = frame(gbGuideBands, "frTGBandsEditor", QFrame::NoFrame, QFrame::Plain);
    tgBandsEditorVL = on<QVBoxLayout>(frTGBandsEditor, 0, 0, 0, 0);
    tgRadiusHL = nested<QHBoxLayout>();
    lbTG_Bands = label(frTGBandsEditor, "lbTG_Bands");
    tgRadiusHL->addWidget(lbTG_Bands);
    hsTGLocalSelectionRadius = slider(frTGBandsEditor, "hsTGLocalSelectionRadius", 10, 1000, 10);
    tgRadiusHL->addWidget(hsTGLocalSelectionRadius);
    tgBandsEditorVL->addLayout(tgRadiusHL);
    tgPresetsHL = nested<QHBoxLayout>(-1, 0, -1, -1);
    pbTGDefaultRadius_Bands = button(frTGBandsEditor, "pbTGDefaultRadius_Bands");
    tgPresetsHL->addWidget(pbTGDefaultRadius_Bands);
    // The preferred values are written on these two by the command.
    pbTGPrefRadius1_Bands = button(frTGBandsEditor, "pbTGPrefRadius1_Bands");
    // retranslatePageTADSGuide sets only tooltips on the two preferred radius buttons, so
    // repeating it does not wipe the values written on them.
    pbTGPrefRadius1_Bands->setText(QString());
    tgPresetsHL->addWidget(pbTGPrefRadius1_Bands);
    pbTGPrefRadius2_Bands = button(frTGBandsEditor, "pbTGPrefRadius2_Bands");
    pbTGPrefRadius2_Bands->setText(QString());
    tgPresetsHL->addWidget(pbTGPrefRadius2_Bands);
    tgBandsEditorVL->addLayout(tgPresetsHL);
    guideBandsVL->addWidget(frTGBandsEditor);
    pbCleanBandsGuide = button(gbGuideBands, "pbCleanBandsGuide");
    guideBandsVL->addWidget(pbCleanBandsGuide);
    tadsGuideVL->addWidget(gbGuideBands);
    line_63 = hLine(page, "line_63");
    tadsGuideVL->addWidget(line_63);

    // Laid out for the guide's supports; no command connects these three.
    gbGuideSupport = named<QGroupBox>(page, "gbGuideSupport");
    guideSupportVL = on<QVBoxLayout>(gbGuideSupport);
    pbDefineArmGuide = button(gbGuideSupport, "pbDefineArmGuide");
    guideSupportVL->addWidget(pbDefineArmGuide);
    pbEditArmGuide = button(gbGuideSupport, "pbEditArmGuide");
    guideSupportVL->addWidget(pbEditArmGuide);
    pbDeleteArmGuide = button(gbGuideSupport, "pbDeleteArmGuide");
    guideSupportVL->addWidget(pbDeleteArmGuide);
    tadsGuideVL->addWidget(gbGuideSupport);
    line_62 = hLine(page, "line_62");
    tadsGuideVL->addWidget(line_62);

    gbGuideTools = named<QGroupBox>(page, "gbGuideTools");
    guideToolsVL = on<QVBoxLayout>(gbGuideTools);
    pbPreviewGuide = button(gbGuideTools, "pbPreviewGuide");
    guideToolsVL->addWidget(pbPreviewGuide);
    pbExportGuide = button(gbGuideTools, "pbExportGuide");  // no command connects it
    guideToolsVL->addWidget(pbExportGuide);
    tadsGuideVL->addWidget(gbGuideTools);
    // Unlike the band selection page, no stretch factor is set here after the spacer is added; the
    // size policies of the items decide how spare height is shared.
    tadsGuideSpacer = vSpacer();
    tadsGuideVL->addItem(tadsGuideSpacer);
    return pageTADSGuide;
}

// The brush texts use the same source strings and context as the band selection page, so one
// translation entry serves both. Rewording a string here alone would give it a key, and thus an
// entry, of its own.
void Ui_PageTADSGuide::retranslatePageTADSGuide()
{
    gbGuideBands->setTitle(QCoreApplication::translate("MainWindow", "Guide bands"));
    pbSelectBandsGuide->setText(QCoreApplication::translate("MainWindow", "Edit bands definition"));
    lbTG_Bands->setText(QCoreApplication::translate("MainWindow", "Brush radius"));
    pbTGDefaultRadius_Bands->setText(QCoreApplication::translate("MainWindow", "Default"));
    pbTGDefaultRadius_Bands->setToolTip(QCoreApplication::translate("MainWindow", "Set the radius to default value"));
    pbTGPrefRadius1_Bands->setToolTip(
        QCoreApplication::translate("MainWindow", "Set the radius to the first preferred value"));
    pbTGPrefRadius2_Bands->setToolTip(
        QCoreApplication::translate("MainWindow", "Set the radius to the second preferred value"));
    pbCleanBandsGuide->setText(QCoreApplication::translate("MainWindow", "Clean bands"));
    gbGuideSupport->setTitle(QCoreApplication::translate("MainWindow", "Guide Supports"));
    pbDefineArmGuide->setText(QCoreApplication::translate("MainWindow", "Define support arm"));
    pbEditArmGuide->setText(QCoreApplication::translate("MainWindow", "Edit support"));
    pbDeleteArmGuide->setText(QCoreApplication::translate("MainWindow", "Delete support"));
    gbGuideTools->setTitle(QString());
    pbPreviewGuide->setText(QCoreApplication::translate("MainWindow", "Preview"));
    pbExportGuide->setText(QCoreApplication::translate("MainWindow", "Export guide"));
}
