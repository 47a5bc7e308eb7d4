#include "ui_mainwindow.h"

#include <QMetaObject>

namespace {

// Object names of the command stack's pages by index. A step without a form of
// its own gets an empty page under its name, so that every page keeps its index.
const char* const kCommandPageNames[Ui_MainFrame::CommandPageCount] = {
    "pageWaiter",           "pageWizardStart",      "pageSelection",      "pageAnnotations",
    "pageRetainerHoles",    "pageArms",             "pageSupports",       "pageViewer",
    "pageRPEPositioner",    "pageOrthoFramework",   "pageOrientOrthoModels", "pageLocalChanges",
    "pageTadsLocator",      "pageRetainerSupports", "pageUnloadingArea",  "pageUnloadingBars",
    "pageTeethSegmenter",   "pageMelvoEditor",      "pageMelvoEditor2",   "pageFaceMaskPositioner",
    "pageEditor",           "pageTransferBite",     "pageDD",             "pageDDTransferBite",
    "pagePyrelle",          "pageTADSGuide",        "pageMeasures"};

QWidget* placeholderPage(const char* name)
{
    auto* page = new QWidget();
    page->setObjectName(QString::fromLatin1(name));
    return page;
}

}  // namespace

QWidget* Ui_MainWindow::commandPage(int index)
{
    switch (index) {
    case PageWaiterIndex: return setupPageWaiter();
    case PageWizardStartIndex: return setupPageWizardStart();
    case PageAnnotationsIndex: return setupPageAnnotations();
    case PageViewerIndex: return setupPageViewer();
    case PageEditorIndex: return setupPageEditor();
    case PageOrientOrthoModelsIndex: return setupPageOrientOrthoModels();
    case PageLocalChangesIndex: return setupPageLocalChanges();
    case PageMeasuresIndex: return setupPageMeasures();
    case PageTeethSegmenterIndex: return setupPageTeethSegmenter();
    case PagePyrelleIndex: return setupPagePyrelle();
    default: return placeholderPage(kCommandPageNames[index]);
    }
}

QWidget* Ui_MainWindow::workAreaPage(int index)
{
    switch (index) {
    case PageWorkFlowIndex: return setupPageWorkFlow();
    default: return nullptr;  // page 0, the 3D view, belongs to the frame
    }
}

void Ui_MainWindow::setupUi(QMainWindow* MainWindow)
{
    setupMainFrame(
        MainWindow, [this](int i) { return commandPage(i); },
        [this](int i) { return workAreaPage(i); });

    retranslateUi(MainWindow);

    mainStackedWidget->setCurrentIndex(0);
    stackedWidgetCommandUI->setCurrentIndex(26);
    swWorkArea->setCurrentIndex(1);
    swAnnotationsEditor->setCurrentIndex(AnnotationEmptyPage);
    // The sub-stacks of the command pages (swAnnotationsEditor 2, swCentralTool 0,
    // stackedWidgetArches 0, frBrackets 0, sWEditorToolsUI 0) are set here by
    // their pages once those pages are built.

    QMetaObject::connectSlotsByName(MainWindow);
}

void Ui_MainWindow::retranslateUi(QMainWindow* MainWindow)
{
    retranslateMainFrame(MainWindow);
    retranslatePageWizardStart();
    retranslatePageWorkFlow();
    retranslatePageAnnotations();
    retranslatePageEditor();
    retranslatePageOrientOrthoModels();
    retranslatePageLocalChanges();
    retranslatePageMeasures();
    retranslatePageTeethSegmenter();
    retranslatePagePyrelle();
}
