/*
 * Builds the boundary and template editing page and sets its captions separately. The setup method
 * arranges the controls in a column and leaves the curve tools and template tools groups disabled,
 * so outside code has to enable them when their mode begins. Both methods share the widget
 * pointers in the struct, and retranslation relies on setup having filled them. The checkable
 * buttons and the groups they precede are not linked here.
 */
#include "ui_pagemelvoeditor2.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>

#include "ui_formparts.h"

using namespace formparts;

namespace {

// Every button of the page but the first carries the tall rule with a line break.
QPushButton* melvoButton(QWidget* parent, const char* name, bool checkable = false)
{
    QPushButton* b = button(parent, name, checkable);
    // setStyleSheet replaces the whole sheet of the button, so a rule set earlier on it would be
    // lost; further rules have to be joined into this string.
    b->setStyleSheet(QString::fromLatin1(kTallButtonStyle) + QLatin1Char('\n'));
    return b;
}

}  // namespace

QWidget* Ui_PageMelvoEditor2::setupPageMelvoEditor2()
{
    pageMelvoEditor2 = new QWidget();
    pageMelvoEditor2->setObjectName("pageMelvoEditor2");
    QWidget* page = pageMelvoEditor2;
    melvoEditor2VL = on<QVBoxLayout>(page);

    // The two boundaries: checkable, kept apart by the command.
    boundariesHL = nested<QHBoxLayout>();
    // This button comes straight from tallButton, while the others go through melvoButton.
    pbDefineUpperBound = tallButton(page, "pbDefineUpperBound", true);
    boundariesHL->addWidget(pbDefineUpperBound);
    pbDefineLowerBound = melvoButton(page, "pbDefineLowerBound", true);
    boundariesHL->addWidget(pbDefineLowerBound);
    melvoEditor2VL->addLayout(boundariesHL);

    gbCurveTools = named<QGroupBox>(page, "gbCurveTools");
    // Disabling a group box disables its children too. Undo and reset stay unavailable until the
    // group is enabled, even if a caller enables the buttons themselves.
    gbCurveTools->setEnabled(false);
    curveToolsHL = on<QHBoxLayout>(gbCurveTools);
    pbUndoCurvePoint = melvoButton(gbCurveTools, "pbUndoCurvePoint");
    curveToolsHL->addWidget(pbUndoCurvePoint);
    pbResetCurve = melvoButton(gbCurveTools, "pbResetCurve");
    curveToolsHL->addWidget(pbResetCurve);
    melvoEditor2VL->addWidget(gbCurveTools);

    pbEditTemplateSurface = melvoButton(page, "pbEditTemplateSurface", true);
    melvoEditor2VL->addWidget(pbEditTemplateSurface);
    gbTemplateTools = named<QGroupBox>(page, "gbTemplateTools");
    // The same holds for undo, redo, reset and the distances check box. They are covered because
    // their parent is gbTemplateTools; a control parented to the page would stay enabled even if
    // laid out inside the group.
    gbTemplateTools->setEnabled(false);
    templateToolsVL = on<QVBoxLayout>(gbTemplateTools);
    templateUndoHL = nested<QHBoxLayout>();
    pbUndoEditPoint = melvoButton(gbTemplateTools, "pbUndoEditPoint");
    templateUndoHL->addWidget(pbUndoEditPoint);
    pbRedoEditPoint = melvoButton(gbTemplateTools, "pbRedoEditPoint");
    templateUndoHL->addWidget(pbRedoEditPoint);
    templateToolsVL->addLayout(templateUndoHL);
    pbResetTemplate = melvoButton(gbTemplateTools, "pbResetTemplate");
    templateToolsVL->addWidget(pbResetTemplate);
    cbMelvoDistances = named<QCheckBox>(gbTemplateTools, "cbMelvoDistances");
    templateToolsVL->addWidget(cbMelvoDistances);
    melvoEditor2VL->addWidget(gbTemplateTools);

    gbExportUnloaded = named<QGroupBox>(page, "gbExportUnloaded");
    exportUnloadedVL = on<QVBoxLayout>(gbExportUnloaded);
    // The suffix keeps this object name distinct from pbExportUnloadedModels on the other Melvo
    // page, which matters to a lookup by name that spans both. This group is not disabled at the
    // start.
    pbExportUnloadedModels_2 = melvoButton(gbExportUnloaded, "pbExportUnloadedModels_2");
    exportUnloadedVL->addWidget(pbExportUnloadedModels_2);
    melvoEditor2VL->addWidget(gbExportUnloaded);
    // The spacer goes in last so that it sits below the controls; anything added to the column
    // after it would appear underneath.
    melvoEditor2Spacer = vSpacer();
    melvoEditor2VL->addItem(melvoEditor2Spacer);
    return pageMelvoEditor2;
}

// Changes captions only; the enabled and checked states of the controls are left alone, so it can
// run while the page is in use.
void Ui_PageMelvoEditor2::retranslatePageMelvoEditor2()
{
    // The line break is part of the source text used to look up the translation. Changing it here
    // without updating the translation files loses the match, and the source text is shown
    // instead.
    pbDefineUpperBound->setText(QCoreApplication::translate("MainWindow", "Upper\nboundary"));
    pbDefineLowerBound->setText(QCoreApplication::translate("MainWindow", "Lower\nboundary"));
    gbCurveTools->setTitle(QCoreApplication::translate("MainWindow", "Curve edit tools"));
    pbUndoCurvePoint->setText(QCoreApplication::translate("MainWindow", "Undo\nlast point"));
    pbResetCurve->setText(QCoreApplication::translate("MainWindow", "Reset\ncurve"));
    pbEditTemplateSurface->setText(QCoreApplication::translate("MainWindow", "Edit\ntemplate"));
    gbTemplateTools->setTitle(QCoreApplication::translate("MainWindow", "Template edit tools"));
    pbUndoEditPoint->setText(QCoreApplication::translate("MainWindow", "Undo\nchange"));
    pbRedoEditPoint->setText(QCoreApplication::translate("MainWindow", "Redo\nchange"));
    pbResetTemplate->setText(QCoreApplication::translate("MainWindow", "Reset\ntemplate"));
    cbMelvoDistances->setText(QCoreApplication::translate("MainWindow", "Show distances"));
    gbExportUnloaded->setTitle(QCoreApplication::translate("MainWindow", "Special Tools"));
    pbExportUnloadedModels_2->setText(QCoreApplication::translate("MainWindow", "Export unloaded models"));
}
