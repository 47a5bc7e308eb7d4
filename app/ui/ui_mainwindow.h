// The main window form: every widget, layout and spacer of the main window, one
// member per object named by its object name. The record is composed of one part
// per page (the frame and one record per page of the command stack or work area);
// a new page adds its header here and one base below, and its case in
// Ui_MainWindow::commandPage / workAreaPage (ui_mainwindow.cpp).
//
// The members are non-owning: the objects belong to the main window's widget tree.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "customgraphicsview.h"
#include "iconpushbutton.h"
#include "qroundprogressbar.h"
#include "ui_mainframe.h"
// ---- annotations page (ui_pageannotations.cpp) ----
#include "ui_pageannotations.h"
// ---- end of annotations page ----
// ---- model editor page (ui_pageeditor.cpp) ----
#include "ui_pageeditor.h"
// ---- end of model editor page ----
// ---- teeth segmentation page ----
#include "ui_pageteethsegmenter.h"
// ---- end of teeth segmentation page ----
#include "ui_pagewizardstart.h"
#include "ui_pageworkflow.h"
// ---- orientation, local changes and measures pages ----
#include "ui_pagelocalchanges.h"
#include "ui_pagemeasures.h"
#include "ui_pageorientorthomodels.h"
// ---- end of orientation, local changes and measures pages ----
// ---- ordering page ----
#include "ui_pagepyrelle.h"
// ---- end of ordering page ----
// ---- design pages of the appliances ----
#include "ui_pagearms.h"
#include "ui_pagedd.h"
#include "ui_pageddtransferbite.h"
#include "ui_pagefacemaskpositioner.h"
#include "ui_pagemelvoeditor.h"
#include "ui_pagemelvoeditor2.h"
#include "ui_pageorthoframework.h"
#include "ui_pageretainerholes.h"
#include "ui_pageretainersupports.h"
#include "ui_pagerpepositioner.h"
#include "ui_pageselection.h"
#include "ui_pagesupports.h"
#include "ui_pagetadsguide.h"
#include "ui_pagetadslocator.h"
#include "ui_pagetransferbite.h"
#include "ui_pageunloadingarea.h"
#include "ui_pageunloadingbars.h"
// ---- end of design pages of the appliances ----

struct Ui_MainWindow : Ui_MainFrame,
                       Ui_PageWizardStart,
                       Ui_PageWorkFlow,
                       Ui_PageAnnotations,
                       Ui_PageEditor,
                       Ui_PageOrientOrthoModels,
                       Ui_PageLocalChanges,
                       Ui_PageMeasures,
                       Ui_PageTeethSegmenter,
                       Ui_PagePyrelle,
                       Ui_PageSelection,
                       Ui_PageRetainerHoles,
                       Ui_PageArms,
                       Ui_PageSupports,
                       Ui_PageRPEPositioner,
                       Ui_PageOrthoFramework,
                       Ui_PageTadsLocator,
                       Ui_PageRetainerSupports,
                       Ui_PageUnloadingArea,
                       Ui_PageUnloadingBars,
                       Ui_PageMelvoEditor,
                       Ui_PageMelvoEditor2,
                       Ui_PageFaceMaskPositioner,
                       Ui_PageTransferBite,
                       Ui_PageDD,
                       Ui_PageDDTransferBite,
                       Ui_PageTADSGuide {
    // Builds the whole form on the window: the tree in layout order, then the
    // texts, then the current page of every stacked widget, then Qt's automatic
    // connection of slots by name.
    void setupUi(QMainWindow* MainWindow);
    // Sets every translatable text (context "MainWindow").
    void retranslateUi(QMainWindow* MainWindow);

    // Page i of the command stack / of the work area, built without a parent.
    QWidget* commandPage(int index);
    QWidget* workAreaPage(int index);
};
