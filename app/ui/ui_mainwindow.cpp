/*
 * Assembles the main window form from its page records. setupUi hands setupMainFrame two
 * callbacks, commandPage and workAreaPage, which turn a stack index into a newly built page and
 * fill that page's widget members along the way. Texts come next, then the page on which each
 * stack opens, and last the connection of slots by object name. The order matters, because the
 * later steps reach the widgets through members that the page builders must have set.
 */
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

// The index must lie within 0 to CommandPageCount - 1, because the default branch uses it
// unchecked to read kCommandPageNames. A call builds a new page and points the record's members at
// it, so a page is to be requested once per form.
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
    case PageSelectionIndex: return setupPageSelection();
    case PageRetainerHolesIndex: return setupPageRetainerHoles();
    case PageArmsIndex: return setupPageArms();
    case PageSupportsIndex: return setupPageSupports();
    case PageRPEPositionerIndex: return setupPageRPEPositioner();
    case PageOrthoFrameworkIndex: return setupPageOrthoFramework();
    case PageTadsLocatorIndex: return setupPageTadsLocator();
    case PageRetainerSupportsIndex: return setupPageRetainerSupports();
    case PageUnloadingAreaIndex: return setupPageUnloadingArea();
    case PageUnloadingBarsIndex: return setupPageUnloadingBars();
    case PageMelvoEditorIndex: return setupPageMelvoEditor();
    case PageMelvoEditor2Index: return setupPageMelvoEditor2();
    case PageFaceMaskPositionerIndex: return setupPageFaceMaskPositioner();
    case PageTransferBiteIndex: return setupPageTransferBite();
    case PageDDIndex: return setupPageDD();
    case PageDDTransferBiteIndex: return setupPageDDTransferBite();
    case PageTADSGuideIndex: return setupPageTADSGuide();
    default: return placeholderPage(kCommandPageNames[index]);
    }
}

// A null result tells the caller that no page is built here for that index.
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

    // The retranslate methods dereference the widget members, so the whole tree must exist by now.
    retranslateUi(MainWindow);

    // QStackedWidget ignores an index that has no page, so these calls have to follow the adding
    // of the pages. They come before connectSlotsByName, so slots connected there do not run for
    // these initial changes.
    mainStackedWidget->setCurrentIndex(0);
    // Slot 26 is the last one that kCommandPageNames lists, pageMeasures.
    stackedWidgetCommandUI->setCurrentIndex(26);
    swWorkArea->setCurrentIndex(1);
    // This is page 2, the blank one; without the call the sub-stack would stay on page 0, the
    // editing form.
    swAnnotationsEditor->setCurrentIndex(AnnotationEmptyPage);
    swCentralTool->setCurrentIndex(CentralToolIconPage);
    frBrackets->setCurrentIndex(BracketsDefinitionPage);
    // stackedWidgetArches and sWEditorToolsUI start on page 0, set by their pages.

    QMetaObject::connectSlotsByName(MainWindow);
}

// Can run again after a language change, but it resets run-time texts too:
// retranslatePageAnnotations, for one, empties the project labels. A new page with texts needs its
// call here as well as its case in commandPage.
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
    retranslatePageSelection();
    retranslatePageRetainerHoles();
    retranslatePageArms();
    retranslatePageSupports();
    retranslatePageRPEPositioner();
    retranslatePageOrthoFramework();
    retranslatePageTadsLocator();
    retranslatePageRetainerSupports();
    retranslatePageUnloadingArea();
    retranslatePageUnloadingBars();
    retranslatePageMelvoEditor();
    retranslatePageMelvoEditor2();
    retranslatePageFaceMaskPositioner();
    retranslatePageTransferBite();
    retranslatePageDD();
    retranslatePageDDTransferBite();
    retranslatePageTADSGuide();
}
