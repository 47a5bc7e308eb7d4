// The annotations page of the command column as the form builds it: its place
// in the command stack, the widget tree in layout order, texts, tooltips,
// sizes, the editor sub-stack and the editors' initial state.
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "ui_mainwindow.h"

namespace {

// Each test builds its own form on a plain QMainWindow, so what it reads is what setupUi() leaves,
// and a change made in one test can't reach another. The window is declared first because
// setupUi() needs it constructed, and the pointers in ui are to be used only while this struct
// lives.
struct FormWindow {
    QMainWindow window;
    Ui_MainWindow ui;
    FormWindow() { ui.setupUi(&window); }
};

// Lists only the direct items of a layout: a nested layout appears as one entry and its contents
// need a call of their own. Positions equal the layout's own indexes, since a spacer keeps its
// place as a null entry instead of being skipped.
QList<QObject*> layoutOrder(QLayout* layout)
{
    QList<QObject*> order;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // A container such as a group box counts as a widget here, even when it has a layout
        // inside.
        if (item->widget())
            order << item->widget();
        else if (item->layout())
            order << item->layout();
        else
            order << nullptr;  // a spacer
    }
    return order;
}

}  // namespace

TEST(FormAnnotations, PlaceTreeAndLayouts)
{
    FormWindow f;
    const Ui_MainWindow& u = f.ui;
    // The index is checked, not just membership: a page inserted before this one would move it
    // from 3 to 4 and fail here.
    EXPECT_EQ(u.stackedWidgetCommandUI->widget(3), u.pageAnnotations);
    EXPECT_EQ(u.pageAnnotations->objectName(), QString("pageAnnotations"));
    EXPECT_EQ(u.stackedWidgetCommandUI->count(), 27);

    // Comparing whole lists makes a missing, extra or swapped item fail alike. The two button rows
    // stand in it as layouts and are opened up further down.
    EXPECT_EQ(layoutOrder(u.annotationsVL),
              (QList<QObject*>{u.gbViewerInfo, u.annotationsAddHL, u.lbAnnotations, u.lwAnnotations,
                               u.annotationsFileHL, u.swAnnotationsEditor, u.pbCloseAnnotations, u.pbEditBonding,
                               nullptr}));
    // Index 8 is the ninth entry of the list above, the closing spacer. Its stretch lets it take
    // up spare height below the buttons; an item added before it would shift this index too.
    EXPECT_EQ(u.annotationsVL->stretch(8), 1);
    EXPECT_EQ(u.annotationsVL->contentsMargins().top(), 24);
    EXPECT_EQ(u.annotationsVL->spacing(), 6);
    EXPECT_EQ(layoutOrder(u.annotationsAddHL), (QList<QObject*>{u.pbAddQuestion, u.pbAddWarning}));
    EXPECT_EQ(layoutOrder(u.annotationsFileHL), (QList<QObject*>{u.pbImportAnnotations, u.pbExportAnnotations}));

    // Project info grid.
    const QWidget* cells[3][2] = {{u.label_5, u.lbDesigner}, {u.label_9, u.lbExpanderModel},
                                  {u.label_10, u.lbProjectStatus}};
    // Row r holds a caption in column 0 and its value in column 1, so r = 1, c = 1 must be
    // lbExpanderModel. The streamed pair names the failing cell.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(u.viewerInfoGL->itemAtPosition(r, c)->widget(), cells[r][c]) << r << "," << c;
    EXPECT_EQ(u.viewerInfoGL->columnStretch(1), 1);
    EXPECT_EQ(u.viewerInfoGL->contentsMargins(), QMargins(11, 11, 11, 11));

    // The editor sub-stack: edit, add, empty; empty shown at start.
    ASSERT_EQ(u.swAnnotationsEditor->count(), 3);
    EXPECT_EQ(u.swAnnotationsEditor->widget(0), u.pageEdit);
    EXPECT_EQ(u.swAnnotationsEditor->widget(1), u.pageAdd);
    EXPECT_EQ(u.swAnnotationsEditor->widget(2), u.pageEmpty);
    // Index 2 is pageEmpty, so neither editor shows until something switches the stack.
    EXPECT_EQ(u.swAnnotationsEditor->currentIndex(), 2);
    // 16777215 is Qt's "no maximum" value, so only the height is limited, to 250 pixels.
    EXPECT_EQ(u.swAnnotationsEditor->maximumSize(), QSize(16777215, 250));
    EXPECT_EQ(u.swAnnotationsEditor->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(u.pageEmpty->layout(), nullptr);
    EXPECT_TRUE(u.pageEmpty->children().isEmpty());
    // QMargins takes left, top, right, bottom: the only gap is 6 above the page's content.
    EXPECT_EQ(u.annotationEditVL->contentsMargins(), QMargins(0, 6, 0, 0));
    EXPECT_EQ(u.annotationAddVL->contentsMargins(), QMargins(0, 6, 0, 0));
    EXPECT_EQ(layoutOrder(u.annotationEditVL),
              (QList<QObject*>{u.lbAnnotationType, u.lbAnnotationTitle, u.teEditAnnotation, u.annotationDecideHL}));
    EXPECT_EQ(layoutOrder(u.annotationDecideHL),
              (QList<QObject*>{u.pbAcceptAnnotation, u.pbRejectAnnotation, u.pbRemoveAnnotation}));
    EXPECT_EQ(layoutOrder(u.annotationAddVL),
              (QList<QObject*>{u.lbEditAnnotation, u.leAnnotationTitle, u.teNewAnnotation, u.annotationConfirmHL}));
    EXPECT_EQ(layoutOrder(u.annotationConfirmHL), (QList<QObject*>{u.pbConfirmAnnotation, u.pbCancelAnnotation}));
}

TEST(FormAnnotations, TextsTooltipsAndLook)
{
    FormWindow f;
    const Ui_MainWindow& u = f.ui;
    EXPECT_EQ(u.gbViewerInfo->title(), QString("Project info"));
    // The table mixes labels and buttons, whose nearest common base with no text() of its own is
    // QWidget; the text is therefore read as a Qt property below.
    struct Text {
        QWidget* w;
        const char* text;
        const char* tip;
    };
    const Text texts[] = {
        {u.label_5, "Designed by:", ""},
        {u.lbDesigner, "", ""},
        {u.label_9, "Expander model:", ""},
        {u.lbExpanderModel, "", ""},
        {u.label_10, "Project status:", ""},
        {u.lbProjectStatus, "", ""},
        {u.pbAddQuestion, "Add\nquestion", "Add a question annotation"},
        {u.pbAddWarning, "Add\nwarning", "Add a warning annotation"},
        {u.lbAnnotations, "Document annotations", ""},
        {u.pbImportAnnotations, "Import\nannotations",
         "Import an existent annotations file and\nreplace the current annotations"},
        {u.pbExportAnnotations, "Export\nAnnotations", "Export the annotations file"},
        {u.lbAnnotationType, "TextLabel", ""},
        {u.lbAnnotationTitle, "TextLabel", ""},
        {u.pbAcceptAnnotation, "Accept", "Mark annotation accepted"},
        {u.pbRejectAnnotation, "Reject", "Mark annotation rejected"},
        {u.pbRemoveAnnotation, "Delete", "Remove annotation"},
        {u.lbEditAnnotation, "New annotation", ""},
        {u.pbConfirmAnnotation, "Add", "Confirm annotation"},
        {u.pbCancelAnnotation, "Cancel", "Cancel annotation"},
        {u.pbCloseAnnotations, "Close annotations editor", ""},
        {u.pbEditBonding, "Edit\nIndirect bonding", ""},
    };
    for (const Text& t : texts) {
        EXPECT_EQ(t.w->property("text").toString(), QString::fromUtf8(t.text)) << t.w->objectName().toStdString();
        // An empty tip in the table is a check as well: that widget must have no tooltip.
        EXPECT_EQ(t.w->toolTip(), QString::fromUtf8(t.tip)) << t.w->objectName().toStdString();
    }
    EXPECT_EQ(u.leAnnotationTitle->placeholderText(), QString("insert annotation title"));
    EXPECT_EQ(u.teEditAnnotation->placeholderText(), QString("Insert here your annotation"));
    EXPECT_EQ(u.teNewAnnotation->placeholderText(), QString("Insert here your annotation"));

    for (QPushButton* b : {u.pbAddQuestion, u.pbAddWarning, u.pbImportAnnotations, u.pbExportAnnotations}) {
        // The style sheet's 2em, applied when the sheet is set, rules the height.
        EXPECT_GT(b->minimumHeight(), 0) << b->objectName().toStdString();
        // The sheet sets only a minimum height, so the width keeps no lower bound.
        EXPECT_EQ(b->minimumWidth(), 0);
        EXPECT_EQ(b->styleSheet(), QString("QPushButton{min-height: 2em;}"));
    }
    EXPECT_EQ(u.pbEditBonding->styleSheet(), QString("QPushButton{min-height: 2em;}"));
    EXPECT_EQ(u.lwAnnotations->minimumSize(), QSize(0, 90));
    EXPECT_EQ(u.lwAnnotations->maximumSize(), QSize(16777215, 16777215));
    EXPECT_EQ(u.lwAnnotations->styleSheet(), QString("background-color: rgba(0, 0, 0, 50);"));
    EXPECT_EQ(u.teEditAnnotation->styleSheet(), QString("background-color: rgba(0, 0, 0, 50);\ncolor: white;"));
    // styleSheet() returns the string as it was set, so the closing newline counts;
    // teEditAnnotation's sheet has none.
    EXPECT_EQ(u.teNewAnnotation->styleSheet(), QString("background-color: rgba(0, 0, 0, 50);\ncolor: white;\n"));

    // Checkable but independent decision buttons; icon sizes for later icons.
    EXPECT_TRUE(u.pbAcceptAnnotation->isCheckable());
    EXPECT_TRUE(u.pbRejectAnnotation->isCheckable());
    EXPECT_FALSE(u.pbRemoveAnnotation->isCheckable());
    EXPECT_FALSE(u.pbAcceptAnnotation->autoExclusive());
    // The order matters: if the two buttons excluded each other, checking Reject second would
    // uncheck Accept, which is why Accept is the one read afterwards.
    u.pbAcceptAnnotation->setChecked(true);
    u.pbRejectAnnotation->setChecked(true);
    EXPECT_TRUE(u.pbAcceptAnnotation->isChecked());
    for (QPushButton* b : {u.pbAcceptAnnotation, u.pbRejectAnnotation, u.pbRemoveAnnotation})
        EXPECT_EQ(b->iconSize(), QSize(32, 32));
    EXPECT_EQ(u.pbConfirmAnnotation->iconSize(), QSize(16, 16));
}

TEST(FormAnnotations, EditorsStartEmptyAndTakePlainTextOnly)
{
    FormWindow f;
    const Ui_MainWindow& u = f.ui;
    for (QTextEdit* e : {u.teEditAnnotation, u.teNewAnnotation}) {
        EXPECT_TRUE(e->toPlainText().isEmpty());
        EXPECT_TRUE(e->document()->isEmpty() || e->toPlainText().isEmpty());
        // This governs what a user can paste or type in; it doesn't stop the document from
        // carrying a font of its own, as the next check shows.
        EXPECT_FALSE(e->acceptRichText());
        // The empty paragraph is set in Poppins 10 pt.
        EXPECT_TRUE(e->toHtml().contains("Poppins")) << e->objectName().toStdString();
    }
    EXPECT_TRUE(u.leAnnotationTitle->text().isEmpty());
    EXPECT_EQ(u.lwAnnotations->count(), 0);
    EXPECT_FALSE(u.pbAcceptAnnotation->isChecked());
    EXPECT_FALSE(u.pbRejectAnnotation->isChecked());
    // Every widget of the form starts enabled and not hidden (the stack's other
    // pages aside; Qt's own inner parts are left out).
    for (QWidget* w : u.pageAnnotations->findChildren<QWidget*>()) {
        // Qt gives its helper widgets names such as qt_scrollarea_viewport, or none at all.
        if (w->objectName().isEmpty() || w->objectName().startsWith("qt_")) continue;
        // isEnabled() also turns false when a parent is disabled, so this covers the containers
        // too.
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        // The window is never shown, so isVisible() would be false throughout; isHidden() reports
        // only a widget's own hidden state. QStackedWidget hides the pages that aren't current,
        // here pageEdit and pageAdd, so its direct children are exempt, while the widgets inside
        // those pages are still checked.
        if (w->parentWidget() != u.swAnnotationsEditor) EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
    }
}
