/*
 * Builds the model editor page: a title, a stack of five tool pages, and below the stack the
 * undo/redo and exit buttons that stay in place whichever tool page is current. setupPageEditor
 * creates the whole widget tree with the small helpers above it and records the pointers in the
 * struct. retranslatePageEditor then supplies the texts, so it has to run after setup and again
 * whenever the language changes. Nothing here reacts to clicks: switching tools means changing the
 * current index of sWEditorToolsUI from outside.
 */
#include "ui_pageeditor.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSize>
#include <QSlider>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "ui_lines.h"

namespace {

// Creates a button with a parent and object name but no caption, which comes from
// retranslatePageEditor. A minimumHeight of 0 or less skips the size call, and a null style leaves
// the button to whatever style sheet its ancestors carry.
QPushButton* editorPageButton(QWidget* parent, const char* name, int minimumHeight = 0, const char* style = nullptr)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    // Only the height is bounded; a zero width puts no extra limit on the layout.
    if (minimumHeight > 0) b->setMinimumSize(QSize(0, minimumHeight));
    if (style) b->setStyleSheet(QString::fromLatin1(style));
    return b;
}

// Creates a label without text. With centred set, the text sits in the middle both ways; otherwise
// QLabel's default alignment stays, left and vertically centred.
QLabel* editorPageLabel(QWidget* parent, const char* name, bool centred = false)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    if (centred) l->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return l;
}

// Installs the column layout on a tool page. The margins are zero because the pages sit inside
// editorVL, which keeps its own default margins; without this the tools would be inset twice.
QVBoxLayout* pageLayout(QWidget* page, const char* name)
{
    auto* layout = new QVBoxLayout(page);
    layout->setObjectName(QString::fromLatin1(name));
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// A row with the layout's default margins except the top one.
QHBoxLayout* editorPageRow(const char* name)
{
    auto* layout = new QHBoxLayout();
    layout->setObjectName(QString::fromLatin1(name));
    // A value of -1 leaves that margin to Qt's default, while the 0 removes the gap above the row.
    layout->setContentsMargins(-1, 0, -1, -1);
    return layout;
}

// Creates a horizontal slider without tick marks. Despite the radius use on two pages, the
// smoothing intensity slider is made here too, with its own range.
QSlider* radiusSlider(QWidget* parent, const char* name, int minimum, int maximum, int value)
{
    auto* slider = new QSlider(parent);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setOrientation(Qt::Horizontal);
    slider->setTickPosition(QSlider::NoTicks);
    // The range has to be set before the value, because QSlider clamps a value to its current
    // range. A fresh slider ends at 99, so setting 200 first would store 99; with 10 to 2000
    // already in place, 200 is kept.
    slider->setMinimum(minimum);
    slider->setMaximum(maximum);
    slider->setValue(value);
    return slider;
}

// Has a type selector, so it can be set on a container to reach the buttons inside, or directly on
// a button. The em unit ties the height to the font size.
const char* const kTall = "QPushButton { min-height: 2.5em; }";
// Has no selector because it is meant for the button it is set on, not for a container.
const char* const kExitButton = "min-height: 2.5em;";

}  // namespace

// Creates the page in display order, since each addWidget or addLayout call appends below the
// previous one. It allocates a new tree on each call and overwrites the stored pointers, so it is
// meant to run once per struct.
QWidget* Ui_PageEditor::setupPageEditor()
{
    pageEditor = new QWidget();
    pageEditor->setObjectName(QStringLiteral("pageEditor"));
    // Constructing the layout with the page as argument installs it there, so no setLayout call is
    // needed.
    editorVL = new QVBoxLayout(pageEditor);
    editorVL->setObjectName(QStringLiteral("editorVL"));

    lbModelEditor = editorPageLabel(pageEditor, "lbModelEditor");
    editorVL->addWidget(lbModelEditor);
    line_36 = formparts::makeLine(pageEditor, "line_36", QFrame::HLine);
    editorVL->addWidget(line_36);

    // Shows one tool page at a time. Pages get their index from the order of the addWidget calls
    // below, so moving one of these blocks changes the index of the pages after it.
    sWEditorToolsUI = new QStackedWidget(pageEditor);
    sWEditorToolsUI->setObjectName(QStringLiteral("sWEditorToolsUI"));

    // ---- page 0: tools ----
    pageTools = new QWidget();
    pageTools->setObjectName(QStringLiteral("pageTools"));
    // One sheet on the page gives the seven tool buttons the same height, which is why they are
    // created without a style.
    pageTools->setStyleSheet(QString::fromLatin1(kTall));
    editorToolsVL = pageLayout(pageTools, "editorToolsVL");
    lbEditorTools = editorPageLabel(pageTools, "lbEditorTools");
    editorToolsVL->addWidget(lbEditorTools);
    pbEditorToolAutomaticCleaning = editorPageButton(pageTools, "pbEditorToolAutomaticCleaning");
    pbEditorToolClean = editorPageButton(pageTools, "pbEditorToolClean");
    pbEditorDeleteClusters = editorPageButton(pageTools, "pbEditorDeleteClusters");
    pbEditorDeleteFaces = editorPageButton(pageTools, "pbEditorDeleteFaces");
    pbEditorFillHoles = editorPageButton(pageTools, "pbEditorFillHoles");
    pbEditorLocalSmooth = editorPageButton(pageTools, "pbEditorLocalSmooth");
    pbEditorSmoothBoundaries = editorPageButton(pageTools, "pbEditorSmoothBoundaries");
    // Both settings match QPushButton's defaults, so these four behave like the three tool buttons
    // left out of the list: a click triggers them and leaves no pressed state.
    for (QPushButton* b : {pbEditorToolClean, pbEditorDeleteClusters, pbEditorDeleteFaces, pbEditorFillHoles}) {
        b->setCheckable(false);
        b->setAutoExclusive(false);
    }
    // The list order is the order on screen. It matches the creation order above, which Qt uses as
    // the default Tab order, so both should be changed together.
    for (QPushButton* b : {pbEditorToolAutomaticCleaning, pbEditorToolClean, pbEditorDeleteClusters,
                           pbEditorDeleteFaces, pbEditorFillHoles, pbEditorLocalSmooth, pbEditorSmoothBoundaries})
        editorToolsVL->addWidget(b);
    // The 380 is a preferred height: with the Expanding policy the spacer can shrink below it or
    // grow past it, pushing the buttons to the top.
    editorToolsSpacer = new QSpacerItem(20, 380, QSizePolicy::Minimum, QSizePolicy::Expanding);
    editorToolsVL->addItem(editorToolsSpacer);
    // The page was created without a parent; the stack takes it over here and deletes it with
    // itself.
    sWEditorToolsUI->addWidget(pageTools);

    // ---- page 1: clusters ----
    pageClusters = new QWidget();
    pageClusters->setObjectName(QStringLiteral("pageClusters"));
    clustersVL = pageLayout(pageClusters, "clustersVL");
    label_8 = editorPageLabel(pageClusters, "label_8", true);
    clustersVL->addWidget(label_8);
    // This label and lbSelectedClusters get no wording from this code, which only ever sets them
    // to an empty text.
    lbClusters = editorPageLabel(pageClusters, "lbClusters");
    clustersVL->addWidget(lbClusters);
    lbSelectedClusters = editorPageLabel(pageClusters, "lbSelectedClusters");
    clustersVL->addWidget(lbSelectedClusters);
    // The selection buttons get a frame of their own so that its 2em sheet covers them and not the
    // delete and cancel buttons, which belong to pageClusters and carry kExitButton.
    frClustersSelections = new QFrame(pageClusters);
    frClustersSelections->setObjectName(QStringLiteral("frClustersSelections"));
    frClustersSelections->setStyleSheet(QStringLiteral("QPushButton { min-height: 2em; }"));
    clustersSelectionsGL = new QGridLayout(frClustersSelections);
    clustersSelectionsGL->setObjectName(QStringLiteral("clustersSelectionsGL"));
    // Without margins the buttons in the frame line up with the labels above it.
    clustersSelectionsGL->setContentsMargins(0, 0, 0, 0);
    pbClustersSmallers = editorPageButton(frClustersSelections, "pbClustersSmallers", 34);
    clustersSelectionsGL->addWidget(pbClustersSmallers, 0, 0);
    pbClustersNone = editorPageButton(frClustersSelections, "pbClustersNone");
    clustersSelectionsGL->addWidget(pbClustersNone, 0, 1);
    pbClusterLess = editorPageButton(frClustersSelections, "pbClusterLess", 34);
    // Takes row 1 across both columns, below the two buttons that share row 0.
    clustersSelectionsGL->addWidget(pbClusterLess, 1, 0, 1, 2);
    clustersVL->addWidget(frClustersSelections);
    clustersExitHL = editorPageRow("clustersExitHL");
    // Only the confirming button passes a pixel minimum; the cancel button passes 0, which skips
    // that call. The other exit rows that use kExitButton follow the same pattern.
    pbDeleteSelectedClusters = editorPageButton(pageClusters, "pbDeleteSelectedClusters", 42, kExitButton);
    pbDeleteSelectedClustersCancel = editorPageButton(pageClusters, "pbDeleteSelectedClustersCancel", 0, kExitButton);
    // The row is not attached to the page yet, but its buttons already have pageClusters as
    // parent, so adding them here is enough; addLayout below then hands the row itself to
    // clustersVL.
    clustersExitHL->addWidget(pbDeleteSelectedClusters);
    clustersExitHL->addWidget(pbDeleteSelectedClustersCancel);
    clustersVL->addLayout(clustersExitHL);
    clustersSpacer = new QSpacerItem(20, 75, QSizePolicy::Minimum, QSizePolicy::Expanding);
    clustersVL->addItem(clustersSpacer);
    sWEditorToolsUI->addWidget(pageClusters);

    // ---- page 2: face deletion brush ----
    pageDeleteFaces = new QWidget();
    pageDeleteFaces->setObjectName(QStringLiteral("pageDeleteFaces"));
    deleteFacesVL = pageLayout(pageDeleteFaces, "deleteFacesVL");
    label_11 = editorPageLabel(pageDeleteFaces, "label_11", true);
    deleteFacesVL->addWidget(label_11);
    lbDeleteFaces = editorPageLabel(pageDeleteFaces, "lbDeleteFaces");
    deleteFacesVL->addWidget(lbDeleteFaces);
    selectionRadiusHL = editorPageRow("selectionRadiusHL");
    // Runs from 10 to 2000 and starts at 200. The smoothing page's radius slider uses the same
    // numbers, so the two brushes start alike.
    hsSelectionRadius = radiusSlider(pageDeleteFaces, "hsSelectionRadius", 10, 2000, 200);
    selectionRadiusHL->addWidget(hsSelectionRadius);
    lbSelectionRadius = editorPageLabel(pageDeleteFaces, "lbSelectionRadius");
    // Reserves 40 pixels for the value beside the slider. The label starts empty, and without a
    // reserved width the slider would change length as soon as text appeared.
    lbSelectionRadius->setMinimumSize(QSize(40, 0));
    selectionRadiusHL->addWidget(lbSelectionRadius);
    deleteFacesVL->addLayout(selectionRadiusHL);
    deleteFacesPresetsHL = editorPageRow("deleteFacesPresetsHL");
    pbDefaultRadius_Edit_DelFaces = editorPageButton(pageDeleteFaces, "pbDefaultRadius_Edit_DelFaces");
    pbPrefRadius1_Edit_DelFaces = editorPageButton(pageDeleteFaces, "pbPrefRadius1_Edit_DelFaces");
    pbPrefRadius2_Edit_DelFaces = editorPageButton(pageDeleteFaces, "pbPrefRadius2_Edit_DelFaces");
    // The preset captions are blanked once here and are not touched by retranslatePageEditor, so a
    // caption written later survives a language change.
    pbPrefRadius1_Edit_DelFaces->setText(QString());
    pbPrefRadius2_Edit_DelFaces->setText(QString());
    deleteFacesPresetsHL->addWidget(pbDefaultRadius_Edit_DelFaces);
    deleteFacesPresetsHL->addWidget(pbPrefRadius1_Edit_DelFaces);
    deleteFacesPresetsHL->addWidget(pbPrefRadius2_Edit_DelFaces);
    deleteFacesVL->addLayout(deleteFacesPresetsHL);
    lbDeleteFacesSelectionMode = editorPageLabel(pageDeleteFaces, "lbDeleteFacesSelectionMode");
    deleteFacesVL->addWidget(lbDeleteFacesSelectionMode);
    // Radio buttons exclude each other within one parent. This frame holds just the two selection
    // modes, so they form a group that later radio buttons elsewhere on the page would not
    // disturb.
    frSelectionModes = new QFrame(pageDeleteFaces);
    frSelectionModes->setObjectName(QStringLiteral("frSelectionModes"));
    frSelectionModes->setFrameShape(QFrame::NoFrame);
    frSelectionModes->setFrameShadow(QFrame::Plain);
    selectionModesHL = new QHBoxLayout(frSelectionModes);
    selectionModesHL->setObjectName(QStringLiteral("selectionModesHL"));
    selectionModesHL->setContentsMargins(0, 0, 0, 0);
    rbSelectionConnected = new QRadioButton(frSelectionModes);
    rbSelectionConnected->setObjectName(QStringLiteral("rbSelectionConnected"));
    // One mode is checked from the start, so the pair never begins without a choice; checking the
    // other one clears this one automatically.
    rbSelectionConnected->setChecked(true);
    selectionModesHL->addWidget(rbSelectionConnected);
    rbSelectionNears = new QRadioButton(frSelectionModes);
    rbSelectionNears->setObjectName(QStringLiteral("rbSelectionNears"));
    selectionModesHL->addWidget(rbSelectionNears);
    deleteFacesVL->addWidget(frSelectionModes);
    selectionEditHL = editorPageRow("selectionEditHL");
    pbSelectionClean = editorPageButton(pageDeleteFaces, "pbSelectionClean");
    pbSelectionInvert = editorPageButton(pageDeleteFaces, "pbSelectionInvert");
    selectionEditHL->addWidget(pbSelectionClean);
    selectionEditHL->addWidget(pbSelectionInvert);
    deleteFacesVL->addLayout(selectionEditHL);
    deleteFacesExitHL = editorPageRow("deleteFacesExitHL");
    // Same arrangement as the exit row of the clusters page: confirm on the left with a 42 pixel
    // minimum, cancel on the right.
    pbDeleteSelectedFaces = editorPageButton(pageDeleteFaces, "pbDeleteSelectedFaces", 42, kExitButton);
    pbDeleteSelectedFacesCancel = editorPageButton(pageDeleteFaces, "pbDeleteSelectedFacesCancel", 0, kExitButton);
    deleteFacesExitHL->addWidget(pbDeleteSelectedFaces);
    deleteFacesExitHL->addWidget(pbDeleteSelectedFacesCancel);
    deleteFacesVL->addLayout(deleteFacesExitHL);
    // With a preferred height of 0 this spacer asks for no room itself and only absorbs what is
    // left over.
    deleteFacesSpacer = new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    deleteFacesVL->addItem(deleteFacesSpacer);
    sWEditorToolsUI->addWidget(pageDeleteFaces);

    // ---- page 3: holes ----
    pageFillHoles = new QWidget();
    pageFillHoles->setObjectName(QStringLiteral("pageFillHoles"));
    fillHolesVL = pageLayout(pageFillHoles, "fillHolesVL");
    label_34 = editorPageLabel(pageFillHoles, "label_34", true);
    fillHolesVL->addWidget(label_34);
    lbHoleFilling = editorPageLabel(pageFillHoles, "lbHoleFilling");
    fillHolesVL->addWidget(lbHoleFilling);
    frNextPrevHole = new QFrame(pageFillHoles);
    frNextPrevHole->setObjectName(QStringLiteral("frNextPrevHole"));
    // Limits the 2em height to the two navigation buttons; the selection grid further down has a
    // separate frame with its own sheet.
    frNextPrevHole->setStyleSheet(QStringLiteral("QPushButton { min-height: 2em }"));
    nextPrevHoleHL = new QHBoxLayout(frNextPrevHole);
    nextPrevHoleHL->setObjectName(QStringLiteral("nextPrevHoleHL"));
    nextPrevHoleHL->setContentsMargins(0, 0, 0, 0);
    pbPrevHole = editorPageButton(frNextPrevHole, "pbPrevHole", 34);
    pbNextHole = editorPageButton(frNextPrevHole, "pbNextHole", 34);
    for (QPushButton* b : {pbPrevHole, pbNextHole}) {
        // QWIDGETSIZE_MAX is Qt's default maximum, so this states that neither button has an upper
        // size limit.
        b->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        nextPrevHoleHL->addWidget(b);
    }
    fillHolesVL->addWidget(frNextPrevHole);
    // Like lbHolesSelected below, this label receives only an empty text in this file.
    lbHoles = editorPageLabel(pageFillHoles, "lbHoles");
    fillHolesVL->addWidget(lbHoles);
    lbHolesSelected = editorPageLabel(pageFillHoles, "lbHolesSelected");
    fillHolesVL->addWidget(lbHolesSelected);
    frHolesSelections = new QFrame(pageFillHoles);
    frHolesSelections->setObjectName(QStringLiteral("frHolesSelections"));
    frHolesSelections->setStyleSheet(QStringLiteral("QPushButton { min-height: 2em; }"));
    holesSelectionsGL = new QGridLayout(frHolesSelections);
    holesSelectionsGL->setObjectName(QStringLiteral("holesSelectionsGL"));
    holesSelectionsGL->setContentsMargins(0, 0, 0, 0);
    pbHolesSelectAll = editorPageButton(frHolesSelections, "pbHolesSelectAll", 34);
    holesSelectionsGL->addWidget(pbHolesSelectAll, 0, 0);
    pbHolesSelectNone = editorPageButton(frHolesSelections, "pbHolesSelectNone", 34);
    holesSelectionsGL->addWidget(pbHolesSelectNone, 0, 1);
    pbHolesSelectLess = editorPageButton(frHolesSelections, "pbHolesSelectLess", 34);
    // Spans both columns under the select-all and select-none pair, as in the clusters grid.
    holesSelectionsGL->addWidget(pbHolesSelectLess, 1, 0, 1, 2);
    fillHolesVL->addWidget(frHolesSelections);
    holesExitHL = editorPageRow("holesExitHL");
    pbHolesFill = editorPageButton(pageFillHoles, "pbHolesFill", 42, kExitButton);
    pbHolesFillCancel = editorPageButton(pageFillHoles, "pbHolesFillCancel", 0, kExitButton);
    holesExitHL->addWidget(pbHolesFill);
    holesExitHL->addWidget(pbHolesFillCancel);
    fillHolesVL->addLayout(holesExitHL);
    fillHolesSpacer = new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    fillHolesVL->addItem(fillHolesSpacer);
    sWEditorToolsUI->addWidget(pageFillHoles);

    // ---- page 4: smoothing brush ----
    pageLocalSmooth = new QWidget();
    pageLocalSmooth->setObjectName(QStringLiteral("pageLocalSmooth"));
    localSmoothVL = pageLayout(pageLocalSmooth, "localSmoothVL");
    label_36 = editorPageLabel(pageLocalSmooth, "label_36", true);
    localSmoothVL->addWidget(label_36);
    // A grid instead of separate rows, so that captions, sliders and value labels of radius and
    // intensity line up in columns 0, 1 and 2.
    localSmoothGL = new QGridLayout();
    localSmoothGL->setObjectName(QStringLiteral("localSmoothGL"));
    localSmoothGL->setContentsMargins(0, 0, 0, 0);
    lbEditorLSmoothRadius_2 = editorPageLabel(pageLocalSmooth, "lbEditorLSmoothRadius_2");
    localSmoothGL->addWidget(lbEditorLSmoothRadius_2, 0, 0);
    hsEditorLSmoothRadius = radiusSlider(pageLocalSmooth, "hsEditorLSmoothRadius", 10, 2000, 200);
    localSmoothGL->addWidget(hsEditorLSmoothRadius, 0, 1);
    lbEditorLSmoothRadius = editorPageLabel(pageLocalSmooth, "lbEditorLSmoothRadius");
    localSmoothGL->addWidget(lbEditorLSmoothRadius, 0, 2);
    localSmoothPresetsHL = editorPageRow("localSmoothPresetsHL");
    pbDefaultRadius_Edit_LocalSmooth = editorPageButton(pageLocalSmooth, "pbDefaultRadius_Edit_LocalSmooth");
    pbPrefRadius1_Edit_LocalSmooth = editorPageButton(pageLocalSmooth, "pbPrefRadius1_Edit_LocalSmooth");
    pbPrefRadius2_Edit_LocalSmooth = editorPageButton(pageLocalSmooth, "pbPrefRadius2_Edit_LocalSmooth");
    // As on the face deletion page, these captions are set only here, so retranslation leaves
    // later ones alone.
    pbPrefRadius1_Edit_LocalSmooth->setText(QString());
    pbPrefRadius2_Edit_LocalSmooth->setText(QString());
    localSmoothPresetsHL->addWidget(pbDefaultRadius_Edit_LocalSmooth);
    localSmoothPresetsHL->addWidget(pbPrefRadius1_Edit_LocalSmooth);
    localSmoothPresetsHL->addWidget(pbPrefRadius2_Edit_LocalSmooth);
    // The preset row sits between the two sliders and spans all three columns, so its buttons do
    // not widen the caption column.
    localSmoothGL->addLayout(localSmoothPresetsHL, 1, 0, 1, 3);
    lbEditorLSmoothStrenght_2 = editorPageLabel(pageLocalSmooth, "lbEditorLSmoothStrenght_2");
    localSmoothGL->addWidget(lbEditorLSmoothStrenght_2, 2, 0);
    // Intensity reuses the slider helper with integer positions from 10 to 80, starting at 30.
    hsEditorLSmoothStrength = radiusSlider(pageLocalSmooth, "hsEditorLSmoothStrength", 10, 80, 30);
    localSmoothGL->addWidget(hsEditorLSmoothStrength, 2, 1);
    lbEditorLSmoothStrenght = editorPageLabel(pageLocalSmooth, "lbEditorLSmoothStrenght");
    localSmoothGL->addWidget(lbEditorLSmoothStrenght, 2, 2);
    localSmoothVL->addLayout(localSmoothGL);
    localSmoothUndoHL = new QHBoxLayout();
    localSmoothUndoHL->setObjectName(QStringLiteral("localSmoothUndoHL"));
    // Here kTall is set on the button itself. Its QPushButton selector matches the widget that
    // holds the sheet, so no surrounding frame is needed.
    pbEditorLSmoothUndo = editorPageButton(pageLocalSmooth, "pbEditorLSmoothUndo", 0, kTall);
    pbEditorLSmoothRedo = editorPageButton(pageLocalSmooth, "pbEditorLSmoothRedo", 0, kTall);
    localSmoothUndoHL->addWidget(pbEditorLSmoothUndo);
    localSmoothUndoHL->addWidget(pbEditorLSmoothRedo);
    localSmoothVL->addLayout(localSmoothUndoHL);
    localSmoothExitHL = new QHBoxLayout();
    localSmoothExitHL->setObjectName(QStringLiteral("localSmoothExitHL"));
    pbEditorLSmooth = editorPageButton(pageLocalSmooth, "pbEditorLSmooth", 0, kTall);
    pbEditorLSmoothCancel = editorPageButton(pageLocalSmooth, "pbEditorLSmoothCancel", 0, kTall);
    localSmoothExitHL->addWidget(pbEditorLSmooth);
    localSmoothExitHL->addWidget(pbEditorLSmoothCancel);
    localSmoothVL->addLayout(localSmoothExitHL);
    // The 489 is again only a preferred height that the spacer may fall short of or exceed.
    localSmoothSpacer = new QSpacerItem(20, 489, QSizePolicy::Minimum, QSizePolicy::Expanding);
    localSmoothVL->addItem(localSmoothSpacer);
    sWEditorToolsUI->addWidget(pageLocalSmooth);

    // Becomes item 2 of editorVL, after the title and the line; the stretch settings at the end
    // rely on these positions.
    editorVL->addWidget(sWEditorToolsUI);

    // ---- undo/redo and exit frames ----
    frUndoRedo = new QFrame(pageEditor);
    // Belongs to pageEditor and not to a tool page, so changing the current tool does not hide it.
    // The smoothing page has its own undo and redo pair for local changes.
    frUndoRedo->setObjectName(QStringLiteral("frUndoRedo"));
    frUndoRedo->setStyleSheet(QString::fromLatin1(kTall));
    frUndoRedo->setFrameShape(QFrame::NoFrame);
    // The shadow has no visible effect while the shape is NoFrame.
    frUndoRedo->setFrameShadow(QFrame::Raised);
    undoRedoHL = new QHBoxLayout(frUndoRedo);
    undoRedoHL->setObjectName(QStringLiteral("undoRedoHL"));
    undoRedoHL->setContentsMargins(0, 0, 0, 0);
    pbUndoEditorChange = editorPageButton(frUndoRedo, "pbUndoEditorChange", 42);
    pbRedoEditorChange = editorPageButton(frUndoRedo, "pbRedoEditorChange", 42);
    undoRedoHL->addWidget(pbUndoEditorChange);
    undoRedoHL->addWidget(pbRedoEditorChange);
    editorVL->addWidget(frUndoRedo);
    line_35 = formparts::makeLine(pageEditor, "line_35", QFrame::HLine);
    editorVL->addWidget(line_35);
    // The exit buttons are kept in their own frame below the stack, so they too stay in place
    // while the tools change.
    frEditorExit = new QFrame(pageEditor);
    frEditorExit->setObjectName(QStringLiteral("frEditorExit"));
    frEditorExit->setStyleSheet(QStringLiteral("QPushButton { min-height: 2.5em; }\n"));
    editorExitHL = new QHBoxLayout(frEditorExit);
    editorExitHL->setObjectName(QStringLiteral("editorExitHL"));
    editorExitHL->setContentsMargins(0, 0, 0, 0);
    pbApplyEditorChanges = editorPageButton(frEditorExit, "pbApplyEditorChanges", 42);
    pbCancelEditorChanges = editorPageButton(frEditorExit, "pbCancelEditorChanges", 42);
    editorExitHL->addWidget(pbApplyEditorChanges);
    editorExitHL->addWidget(pbCancelEditorChanges);
    editorVL->addWidget(frEditorExit);

    // The extra height goes to the exit frame, not to the tool stack.
    for (int i = 0; i < 5; ++i) editorVL->setStretch(i, 0);
    // Items count from 0: title, line_36, stack, frUndoRedo, line_35, frEditorExit. The exit frame
    // is therefore 5, and a row inserted above it would need both this index and the loop bound
    // raised.
    editorVL->setStretch(5, 1);

    // Selects the starting page by index, which has to agree with the order in which the pages
    // were added to the stack.
    sWEditorToolsUI->setCurrentIndex(EditorToolsPage);
    // Still without a parent: whoever receives the page must put it into a container or delete it.
    // The widgets and layouts stored in the struct die with it, leaving those pointers dangling.
    return pageEditor;
}

// Rewrites the texts through the stored pointers, which are null until setup has run. Lookups use
// the MainWindow context and fall back to the English source text when no translation is found, so
// changing a source string also detaches its existing translations.
void Ui_PageEditor::retranslatePageEditor()
{
    lbModelEditor->setText(QCoreApplication::translate("MainWindow", "Model Editor"));
    lbEditorTools->setText(QCoreApplication::translate("MainWindow", "Tools"));
    // The line breaks are part of the source text and keep the buttons narrow; a translation has
    // to bring its own.
    pbEditorToolAutomaticCleaning->setText(QCoreApplication::translate("MainWindow", "Automatic cleaning\n and apply"));
    pbEditorToolClean->setText(
        QCoreApplication::translate("MainWindow", "Clean abnormal faces\nand self-intersections"));
    pbEditorDeleteClusters->setText(QCoreApplication::translate("MainWindow", "Delete clusters of faces"));
    pbEditorDeleteFaces->setText(QCoreApplication::translate("MainWindow", "Manually select \nand delete faces"));
    pbEditorFillHoles->setText(QCoreApplication::translate("MainWindow", "Fill holes"));
    pbEditorLocalSmooth->setText(QCoreApplication::translate("MainWindow", "Local smooth"));
    pbEditorSmoothBoundaries->setText(QCoreApplication::translate("MainWindow", "Smooth boundaries"));
#if QT_CONFIG(tooltip)
    // Compiled only when Qt has the tooltip feature, because setToolTip is not available
    // otherwise. The captions above are outside the condition and are set either way.
    pbEditorToolAutomaticCleaning->setToolTip(QCoreApplication::translate(
        "MainWindow",
        "Run model automatic cleanup:\n- remove abnormal faces\n- remove self-intersecting faces\n- remove "
        "smaller clusters of faces\n- fill all smaller holes\nand exit from editor."));
    pbEditorToolClean->setToolTip(
        QCoreApplication::translate("MainWindow", "Remove abnormal and self-intersecting faces"));
    pbEditorDeleteClusters->setToolTip(QCoreApplication::translate("MainWindow", "Delete separated clusters of faces"));
    pbEditorDeleteFaces->setToolTip(
        QCoreApplication::translate("MainWindow", "Manually select and delete model faces"));
    pbEditorFillHoles->setToolTip(QCoreApplication::translate("MainWindow", "Select and fill the holes on the model"));
    pbEditorLocalSmooth->setToolTip(QCoreApplication::translate("MainWindow", "Smooth the model locally"));
    pbEditorSmoothBoundaries->setToolTip(QCoreApplication::translate("MainWindow", "Smooth the model locally"));
#endif

    label_8->setText(QCoreApplication::translate("MainWindow", "Delete clusters"));
    // Both counters are emptied, also on later calls. Whatever text they were showing is lost on a
    // language change and has to be written again afterwards.
    lbClusters->setText(QString());
    lbSelectedClusters->setText(QString());
    pbClustersSmallers->setText(QCoreApplication::translate("MainWindow", "Select smaller\nclusters"));
    pbClustersNone->setText(QCoreApplication::translate("MainWindow", "Deselect all\nclusters"));
    pbClusterLess->setText(QCoreApplication::translate("MainWindow", "Deselect largest\ncluster"));
    pbDeleteSelectedClusters->setText(QCoreApplication::translate("MainWindow", "Delete selected\nclusters"));
    pbDeleteSelectedClustersCancel->setText(QCoreApplication::translate("MainWindow", "Cancel\noperation"));

    label_11->setText(QCoreApplication::translate("MainWindow", "Select manually and\ndelete faces"));
    lbDeleteFaces->setText(QCoreApplication::translate("MainWindow", "Selection brush size"));
    // Clears the value beside the slider but leaves the slider's position alone, so after a
    // repeated call the label stays blank until it is refreshed.
    lbSelectionRadius->setText(QString());
    // Of the three preset buttons only this one has a fixed caption to translate.
    pbDefaultRadius_Edit_DelFaces->setText(QCoreApplication::translate("MainWindow", "Default"));
    lbDeleteFacesSelectionMode->setText(QCoreApplication::translate("MainWindow", "Selection mode"));
    rbSelectionConnected->setText(QCoreApplication::translate("MainWindow", "Connected faces"));
    rbSelectionNears->setText(QCoreApplication::translate("MainWindow", "Near faces"));
    pbSelectionClean->setText(QCoreApplication::translate("MainWindow", "Clean\nselection"));
    pbSelectionInvert->setText(QCoreApplication::translate("MainWindow", "Invert\nselection"));
    pbDeleteSelectedFaces->setText(QCoreApplication::translate("MainWindow", "Delete selected\nfaces"));
    pbDeleteSelectedFacesCancel->setText(QCoreApplication::translate("MainWindow", "Cancel\noperation"));
#if QT_CONFIG(tooltip)
    pbDefaultRadius_Edit_DelFaces->setToolTip(
        QCoreApplication::translate("MainWindow", "Set the radius to default value"));
    pbPrefRadius1_Edit_DelFaces->setToolTip(
        QCoreApplication::translate("MainWindow", "Set the radius to the first preferred value"));
    pbPrefRadius2_Edit_DelFaces->setToolTip(
        QCoreApplication::translate("MainWindow", "Set the radius to the second preferred value"));
    // These two tooltips spell out the difference between the modes: both stay within the brush
    // radius, but this one takes only faces that are connected to each other.
    rbSelectionConnected->setToolTip(
        QCoreApplication::translate("MainWindow", "Selects all interconnected faces\nwithin the radius of the brush"));
    rbSelectionNears->setToolTip(
        QCoreApplication::translate("MainWindow", "Selects all faces within\nthe radius of the brush"));
#endif

    label_34->setText(QCoreApplication::translate("MainWindow", "Fill holes"));
    lbHoleFilling->setText(QCoreApplication::translate("MainWindow", "Holes navigator"));
    // The escapes are left and right arrows. translate reads its source text as UTF-8, so the
    // compiler's execution character set has to be UTF-8 for them to show correctly.
    pbPrevHole->setText(QCoreApplication::translate("MainWindow", "\u2190"));
    pbNextHole->setText(QCoreApplication::translate("MainWindow", "\u2192"));
    // Emptied on each call like the cluster labels, so their contents must be supplied again after
    // retranslation.
    lbHoles->setText(QString());
    lbHolesSelected->setText(QString());
    pbHolesSelectAll->setText(QCoreApplication::translate("MainWindow", "Select all\nholes"));
    pbHolesSelectNone->setText(QCoreApplication::translate("MainWindow", "Deselect all\nholes"));
    pbHolesSelectLess->setText(QCoreApplication::translate("MainWindow", "Deselect largest\nhole"));
    pbHolesFill->setText(QCoreApplication::translate("MainWindow", "Fill selected\nholes"));
    pbHolesFillCancel->setText(QCoreApplication::translate("MainWindow", "Cancel\noperation"));
#if QT_CONFIG(tooltip)
    pbPrevHole->setToolTip(QCoreApplication::translate("MainWindow", "Zoom to the previous hole"));
    pbNextHole->setToolTip(QCoreApplication::translate("MainWindow", "Zoom to the next hole"));
#endif

    label_36->setText(QCoreApplication::translate("MainWindow", "Local smooth"));
    lbEditorLSmoothRadius_2->setText(QCoreApplication::translate("MainWindow", "Radius"));
    // The value labels of both smoothing sliders are blanked in this block, while their captions,
    // the fields ending in _2, are translated.
    lbEditorLSmoothRadius->setText(QString());
    pbDefaultRadius_Edit_LocalSmooth->setText(QCoreApplication::translate("MainWindow", "Default"));
    lbEditorLSmoothStrenght_2->setText(QCoreApplication::translate("MainWindow", "Intensity"));
    lbEditorLSmoothStrenght->setText(QString());
    pbEditorLSmoothUndo->setText(QCoreApplication::translate("MainWindow", "Undo last\nlocal change"));
    pbEditorLSmoothRedo->setText(QCoreApplication::translate("MainWindow", "Redo last\nlocal change"));
    pbEditorLSmooth->setText(QCoreApplication::translate("MainWindow", "Confirm\noperation"));
    pbEditorLSmoothCancel->setText(QCoreApplication::translate("MainWindow", "Cancel\noperation"));
#if QT_CONFIG(tooltip)
    // The preset tooltips repeat the source strings of the face deletion page in the same context,
    // so one translation serves both pages.
    pbDefaultRadius_Edit_LocalSmooth->setToolTip(
        QCoreApplication::translate("MainWindow", "Set the radius to default value"));
    pbPrefRadius1_Edit_LocalSmooth->setToolTip(
        QCoreApplication::translate("MainWindow", "Set the radius to the first preferred value"));
    pbPrefRadius2_Edit_LocalSmooth->setToolTip(
        QCoreApplication::translate("MainWindow", "Set the radius to the second preferred value"));
    // An empty string means no tooltip is shown for the slider itself.
    hsEditorLSmoothStrength->setToolTip(QString());
    pbEditorLSmoothCancel->setToolTip(QCoreApplication::translate("MainWindow", "Cancel\noperation"));
#endif

    // These act on model changes as their captions say, in contrast to the local changes named on
    // the smoothing page's buttons; the wording is what tells the two pairs apart.
    pbUndoEditorChange->setText(QCoreApplication::translate("MainWindow", "Undo last\nmodel change"));
    pbRedoEditorChange->setText(QCoreApplication::translate("MainWindow", "Redo last\nmodel change"));
    pbApplyEditorChanges->setText(QCoreApplication::translate("MainWindow", "Apply\nchanges"));
    pbCancelEditorChanges->setText(QCoreApplication::translate("MainWindow", "Accept\nwithout changes"));
#if QT_CONFIG(tooltip)
    // Clears the tooltip, leaving the caption as the only explanation; the redo button is not
    // given one either.
    pbUndoEditorChange->setToolTip(QString());
    pbApplyEditorChanges->setToolTip(
        QCoreApplication::translate("MainWindow", "Accept the modified model\nand exit from the model editor"));
    pbCancelEditorChanges->setToolTip(
        QCoreApplication::translate("MainWindow", "Discard the applied changes\nand exit from the model editor"));
#endif
}
