/*
 * Builds the annotations page and sets its texts in two separate passes. setupPageAnnotations
 * creates the widgets from top to bottom in one vertical layout and keeps them in the record's
 * members; the small helpers before it give buttons, note editors, rows and sub-pages a common
 * look and an object name. retranslatePageAnnotations then fills in captions, tooltips and
 * placeholders through those members, so it may run only after the setup. The pages of the nested
 * stack are numbered by the order in which they are added, and that order has to match the
 * constants of Ui_PageAnnotations.
 */
#include "ui_pageannotations.h"
#include "ui_formparts.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSize>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

namespace {

using formparts::kDefault;
using formparts::kTallButtonStyle;

// The empty document both editors start with: a rich-text document whose one
// paragraph is empty, so the editors show their placeholder.
const char* const kEmptyEditorHtml =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
    "<html><head><meta name=\"qrichtext\" content=\"1\" /><meta charset=\"utf-8\" /><style type=\"text/css\">\n"
    "p, li { white-space: pre-wrap; }\n"
    "hr { height: 1px; border-width: 0; }\n"
    "li.unchecked::marker { content: \"\\2610\"; }\n"
    "li.checked::marker { content: \"\\2612\"; }\n"
    "</style></head><body style=\" font-family:'.AppleSystemUIFont'; font-size:13pt; font-weight:400; "
    "font-style:normal;\">\n"
    "<p style=\"-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
    "-qt-block-indent:0; text-indent:0px; font-family:'Poppins'; font-size:10pt;\"><br /></p></body></html>";

// A minimum width of 0 leaves the width to the button's own size hint, while the 34 pixels of
// height suit captions of two lines such as "Add\nquestion". The caption itself is set in
// retranslatePageAnnotations.
QPushButton* tallNoteButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(QSize(0, 34));
    button->setStyleSheet(QString::fromLatin1(kTallButtonStyle));
    return button;
}

// An iconSize of 0 or less keeps the style's own icon size: pbAcceptAnnotation passes 32,
// pbConfirmAnnotation 16 and pbCancelAnnotation 0. No icon is set here, so the size shows once a
// button is given one.
QPushButton* editorButton(QWidget* parent, const char* name, bool checkable, int iconSize)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCheckable(checkable);
    if (iconSize > 0) button->setIconSize(QSize(iconSize, iconSize));
    return button;
}


// setAcceptRichText(false) turns what the user pastes into plain text, but it does not restrict
// setHtml, so the starting document can still be loaded as HTML.
QTextEdit* noteEditor(QWidget* parent, const char* name, const char* style)
{
    auto* editor = new QTextEdit(parent);
    editor->setObjectName(QString::fromLatin1(name));
    editor->setStyleSheet(QString::fromUtf8(style));
    editor->setAcceptRichText(false);
    editor->setHtml(QString::fromUtf8(kEmptyEditorHtml));
    return editor;
}

// The row starts without a parent and belongs to nobody until addLayout gives it to the enclosing
// layout. Its buttons are created with the page as their parent, because a layout arranges widgets
// but does not own them. top is the gap above the row in pixels; the four rows built here pass 0.
QHBoxLayout* annotationRow(const char* name, int top)
{
    auto* layout = new QHBoxLayout();
    layout->setSpacing(6);
    layout->setContentsMargins(0, top, 0, 0);
    layout->setObjectName(QString::fromLatin1(name));
    return layout;
}

// The page has no parent until QStackedWidget::addWidget takes it over.
QWidget* editorPage(const char* name)
{
    auto* page = new QWidget();
    page->setObjectName(QString::fromLatin1(name));
    return page;
}

// Passing the page to the constructor installs the layout on it. This works once per page, as Qt
// refuses a second layout on the same widget.
QVBoxLayout* editorPageLayout(QWidget* page, const char* name)
{
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(6);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setObjectName(QString::fromLatin1(name));
    return layout;
}

}  // namespace

QWidget* Ui_PageAnnotations::setupPageAnnotations()
{
    pageAnnotations = new QWidget();
    pageAnnotations->setObjectName("pageAnnotations");
    annotationsVL = new QVBoxLayout(pageAnnotations);
    annotationsVL->setSpacing(6);
    annotationsVL->setContentsMargins(kDefault, 24, kDefault, kDefault);
    annotationsVL->setObjectName("annotationsVL");

    // Project information (shown by the viewer start only).
    gbViewerInfo = new QGroupBox(pageAnnotations);
    gbViewerInfo->setObjectName("gbViewerInfo");
    viewerInfoGL = new QGridLayout(gbViewerInfo);
    viewerInfoGL->setSpacing(6);
    viewerInfoGL->setContentsMargins(11, 11, 11, 11);
    viewerInfoGL->setObjectName("viewerInfoGL");
    label_5 = formparts::label(gbViewerInfo, "label_5");
    viewerInfoGL->addWidget(label_5, 0, 0, 1, 1);
    lbDesigner = formparts::label(gbViewerInfo, "lbDesigner");
    viewerInfoGL->addWidget(lbDesigner, 0, 1, 1, 1);
    label_9 = formparts::label(gbViewerInfo, "label_9");
    viewerInfoGL->addWidget(label_9, 1, 0, 1, 1);
    lbExpanderModel = formparts::label(gbViewerInfo, "lbExpanderModel");
    viewerInfoGL->addWidget(lbExpanderModel, 1, 1, 1, 1);
    label_10 = formparts::label(gbViewerInfo, "label_10");
    viewerInfoGL->addWidget(label_10, 2, 0, 1, 1);
    lbProjectStatus = formparts::label(gbViewerInfo, "lbProjectStatus");
    viewerInfoGL->addWidget(lbProjectStatus, 2, 1, 1, 1);
    // Column 1 takes the spare width, so the captions in column 0 stay as narrow as their text and
    // the values start right beside them.
    viewerInfoGL->setColumnStretch(1, 1);
    annotationsVL->addWidget(gbViewerInfo);

    // New question / new warning.
    annotationsAddHL = annotationRow("annotationsAddHL", 0);
    pbAddQuestion = tallNoteButton(pageAnnotations, "pbAddQuestion");
    annotationsAddHL->addWidget(pbAddQuestion);
    pbAddWarning = tallNoteButton(pageAnnotations, "pbAddWarning");
    annotationsAddHL->addWidget(pbAddWarning);
    annotationsVL->addLayout(annotationsAddHL);

    lbAnnotations = formparts::label(pageAnnotations, "lbAnnotations");
    annotationsVL->addWidget(lbAnnotations);

    lwAnnotations = new QListWidget(pageAnnotations);
    lwAnnotations->setObjectName("lwAnnotations");
    // The list can shrink to a height of 90 pixels but no further. The 16777215 in the maximum is
    // Qt's largest widget size and means no upper limit.
    lwAnnotations->setMinimumSize(QSize(0, 90));
    lwAnnotations->setMaximumSize(QSize(16777215, 16777215));
    // Black with an alpha of 50 out of 255, about a fifth opaque, so the background behind the
    // list shows through.
    lwAnnotations->setStyleSheet(QString::fromUtf8("background-color: rgba(0, 0, 0, 50);"));
    annotationsVL->addWidget(lwAnnotations);

    // Import / export of an annotations file.
    annotationsFileHL = annotationRow("annotationsFileHL", 0);
    pbImportAnnotations = tallNoteButton(pageAnnotations, "pbImportAnnotations");
    annotationsFileHL->addWidget(pbImportAnnotations);
    pbExportAnnotations = tallNoteButton(pageAnnotations, "pbExportAnnotations");
    annotationsFileHL->addWidget(pbExportAnnotations);
    annotationsVL->addLayout(annotationsFileHL);

    // The editor sub-stack.
    swAnnotationsEditor = new QStackedWidget(pageAnnotations);
    swAnnotationsEditor->setObjectName("swAnnotationsEditor");
    // The width is unlimited but the height stops at 250 pixels, so the editor cannot crowd out
    // the list and the buttons around it.
    swAnnotationsEditor->setMaximumSize(QSize(16777215, 250));
    swAnnotationsEditor->setFrameShape(QFrame::NoFrame);
    swAnnotationsEditor->setFrameShadow(QFrame::Raised);

    // Added first, so it gets index 0, AnnotationEditPage; pageAdd follows as 1 and pageEmpty as
    // 2. A page inserted between them would shift these numbers, and setupUi would open the stack
    // on a different page.
    pageEdit = editorPage("pageEdit");
    annotationEditVL = editorPageLayout(pageEdit, "annotationEditVL");
    lbAnnotationType = formparts::label(pageEdit, "lbAnnotationType");
    annotationEditVL->addWidget(lbAnnotationType);
    lbAnnotationTitle = formparts::label(pageEdit, "lbAnnotationTitle");
    annotationEditVL->addWidget(lbAnnotationTitle);
    teEditAnnotation =
        noteEditor(pageEdit, "teEditAnnotation", "background-color: rgba(0, 0, 0, 50);\ncolor: white;");
    annotationEditVL->addWidget(teEditAnnotation);
    annotationDecideHL = annotationRow("annotationDecideHL", 0);
    // Accept and Reject are checkable and so can stay down to show a state, while Delete is a
    // plain action. Qt does not make the two exclusive by itself: checking one leaves the other as
    // it is.
    pbAcceptAnnotation = editorButton(pageEdit, "pbAcceptAnnotation", true, 32);
    annotationDecideHL->addWidget(pbAcceptAnnotation);
    pbRejectAnnotation = editorButton(pageEdit, "pbRejectAnnotation", true, 32);
    annotationDecideHL->addWidget(pbRejectAnnotation);
    pbRemoveAnnotation = editorButton(pageEdit, "pbRemoveAnnotation", false, 32);
    annotationDecideHL->addWidget(pbRemoveAnnotation);
    annotationEditVL->addLayout(annotationDecideHL);
    swAnnotationsEditor->addWidget(pageEdit);

    pageAdd = editorPage("pageAdd");
    annotationAddVL = editorPageLayout(pageAdd, "annotationAddVL");
    lbEditAnnotation = formparts::label(pageAdd, "lbEditAnnotation");
    annotationAddVL->addWidget(lbEditAnnotation);
    // The title is typed into a field here, whereas pageEdit shows it in a label and so offers no
    // way to change it.
    leAnnotationTitle = new QLineEdit(pageAdd);
    leAnnotationTitle->setObjectName("leAnnotationTitle");
    annotationAddVL->addWidget(leAnnotationTitle);
    teNewAnnotation =
        noteEditor(pageAdd, "teNewAnnotation", "background-color: rgba(0, 0, 0, 50);\ncolor: white;\n");
    annotationAddVL->addWidget(teNewAnnotation);
    annotationConfirmHL = annotationRow("annotationConfirmHL", 0);
    pbConfirmAnnotation = editorButton(pageAdd, "pbConfirmAnnotation", false, 16);
    annotationConfirmHL->addWidget(pbConfirmAnnotation);
    pbCancelAnnotation = editorButton(pageAdd, "pbCancelAnnotation", false, 0);
    annotationConfirmHL->addWidget(pbCancelAnnotation);
    annotationAddVL->addLayout(annotationConfirmHL);
    swAnnotationsEditor->addWidget(pageAdd);

    // A page without children: making it current blanks the stack without hiding it. The stack's
    // size hint covers all its pages, so the widgets around it do not jump when the page changes.
    pageEmpty = editorPage("pageEmpty");
    swAnnotationsEditor->addWidget(pageEmpty);
    annotationsVL->addWidget(swAnnotationsEditor);

    pbCloseAnnotations = new QPushButton(pageAnnotations);
    pbCloseAnnotations->setObjectName("pbCloseAnnotations");
    annotationsVL->addWidget(pbCloseAnnotations);

    // Takes the tall style but not the 34 pixel minimum that tallNoteButton adds.
    pbEditBonding = new QPushButton(pageAnnotations);
    pbEditBonding->setObjectName("pbEditBonding");
    pbEditBonding->setStyleSheet(QString::fromLatin1(kTallButtonStyle));
    annotationsVL->addWidget(pbEditBonding);

    annotationsBottomSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    annotationsVL->addItem(annotationsBottomSpacer);
    // Item 8 is the spacer: the group box is 0, the add row 1, the label 2, the list 3, the file
    // row 4, the stack 5 and the two buttons 6 and 7. As the one item with a stretch it takes the
    // spare height, and the others stay near their size hints. An item inserted above it would
    // make the spacer item 9, and this number has to follow.
    annotationsVL->setStretch(8, 1);

    return pageAnnotations;
}

// Strings are looked up by the context "MainWindow" plus the exact source text, line breaks
// included. Changing either one makes existing translations miss, and Qt then shows the source
// text.
void Ui_PageAnnotations::retranslatePageAnnotations()
{
    gbViewerInfo->setTitle(QCoreApplication::translate("MainWindow", "Project info"));
    label_5->setText(QCoreApplication::translate("MainWindow", "Designed by:"));
    // The value labels are emptied, not translated, since they hold project data. Whoever calls
    // this on a filled page has to set the three values again afterwards.
    lbDesigner->setText(QString());
    label_9->setText(QCoreApplication::translate("MainWindow", "Expander model:"));
    lbExpanderModel->setText(QString());
    label_10->setText(QCoreApplication::translate("MainWindow", "Project status:"));
    lbProjectStatus->setText(QString());
#if QT_CONFIG(tooltip)
    // setToolTip exists only in Qt builds with the tooltip feature, hence the guard around these
    // calls.
    pbAddQuestion->setToolTip(QCoreApplication::translate("MainWindow", "Add a question annotation"));
#endif
    pbAddQuestion->setText(QCoreApplication::translate("MainWindow", "Add\nquestion"));
#if QT_CONFIG(tooltip)
    pbAddWarning->setToolTip(QCoreApplication::translate("MainWindow", "Add a warning annotation"));
#endif
    pbAddWarning->setText(QCoreApplication::translate("MainWindow", "Add\nwarning"));
    lbAnnotations->setText(QCoreApplication::translate("MainWindow", "Document annotations"));
#if QT_CONFIG(tooltip)
    pbImportAnnotations->setToolTip(QCoreApplication::translate(
        "MainWindow", "Import an existent annotations file and\nreplace the current annotations"));
#endif
    pbImportAnnotations->setText(QCoreApplication::translate("MainWindow", "Import\nannotations"));
#if QT_CONFIG(tooltip)
    pbExportAnnotations->setToolTip(QCoreApplication::translate("MainWindow", "Export the annotations file"));
#endif
    pbExportAnnotations->setText(QCoreApplication::translate("MainWindow", "Export\nAnnotations"));
    // Filler for the two labels above the note editor; it replaces whatever they showed before.
    lbAnnotationType->setText(QCoreApplication::translate("MainWindow", "TextLabel"));
    lbAnnotationTitle->setText(QCoreApplication::translate("MainWindow", "TextLabel"));
    teEditAnnotation->setPlaceholderText(QCoreApplication::translate("MainWindow", "Insert here your annotation"));
#if QT_CONFIG(tooltip)
    pbAcceptAnnotation->setToolTip(QCoreApplication::translate("MainWindow", "Mark annotation accepted"));
#endif
    pbAcceptAnnotation->setText(QCoreApplication::translate("MainWindow", "Accept"));
#if QT_CONFIG(tooltip)
    pbRejectAnnotation->setToolTip(QCoreApplication::translate("MainWindow", "Mark annotation rejected"));
#endif
    pbRejectAnnotation->setText(QCoreApplication::translate("MainWindow", "Reject"));
#if QT_CONFIG(tooltip)
    pbRemoveAnnotation->setToolTip(QCoreApplication::translate("MainWindow", "Remove annotation"));
#endif
    pbRemoveAnnotation->setText(QCoreApplication::translate("MainWindow", "Delete"));
    lbEditAnnotation->setText(QCoreApplication::translate("MainWindow", "New annotation"));
    leAnnotationTitle->setPlaceholderText(QCoreApplication::translate("MainWindow", "insert annotation title"));
    // The source text is the same as for teEditAnnotation, so one translation entry serves both
    // editors.
    teNewAnnotation->setPlaceholderText(QCoreApplication::translate("MainWindow", "Insert here your annotation"));
#if QT_CONFIG(tooltip)
    pbConfirmAnnotation->setToolTip(QCoreApplication::translate("MainWindow", "Confirm annotation"));
#endif
    pbConfirmAnnotation->setText(QCoreApplication::translate("MainWindow", "Add"));
#if QT_CONFIG(tooltip)
    pbCancelAnnotation->setToolTip(QCoreApplication::translate("MainWindow", "Cancel annotation"));
#endif
    pbCancelAnnotation->setText(QCoreApplication::translate("MainWindow", "Cancel"));
    pbCloseAnnotations->setText(QCoreApplication::translate("MainWindow", "Close annotations editor"));
    pbEditBonding->setText(QCoreApplication::translate("MainWindow", "Edit\nIndirect bonding"));
}
