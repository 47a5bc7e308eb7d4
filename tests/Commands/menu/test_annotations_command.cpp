// The annotations tool on the main window: opening and closing the page, the
// add / confirm / cancel flow with the model pick, accepting, rejecting,
// removing and editing notes, and the exchange with annotations files, every
// question answered through the modal seam.
#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <deque>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "Axis3D.h"
#include "BondingForm.h"
#include "Label3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "menu/cmdannotations.h"
#include "TestMeshes.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "modalseam.h"
#include "note.h"
#include "os_application.h"
#include "ui_bondingform.h"
#include "ui_mainwindow.h"
#include "wizard.h"

namespace {

using meshkernel::point;

// Copies of the two texts of a message box. The answerer gets the box by reference and only while
// it is being asked, so the strings are kept by value for checks made after the click has
// returned.
struct AnnotationBoxSeen {
    QString text, informative;
};

// Each test works a real MainWindow through its widgets and looks at the result on the next line,
// so it relies on clicks and picks being handled before they return. Questions and file dialogs
// never wait for a person: the answerers below record them and reply from answers and fileAnswer.
class AnnotationsCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        meshkernel::Mesh::set_verbose(false);
        // This setting belongs to the whole application, not to one window. With Qt's default,
        // closing the last window in one test could ask the application to quit while other tests
        // still have to run.
        QApplication::setQuitOnLastWindowClosed(false);
        // Replies are taken from the front of the queue, one for each box, and an empty queue
        // means Ok. With answers = {Cancel}, the first box gets Cancel and the second Ok. The
        // int() cast is needed because both returns of the lambda must have the same type.
        modal::setMessageBoxAnswerer([this](QMessageBox& box) {
            boxes.push_back({box.text(), box.informativeText()});
            if (answers.empty()) return int(QMessageBox::Ok);
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
        // Unlike the box answers, fileAnswer is not used up: it serves save and import requests
        // alike until a test changes it. An empty string stands for a cancelled dialog.
        modal::setFileAnswerer([this](const modal::FileRequest& request) {
            files.push_back(request);
            return fileAnswer;
        });
        ASSERT_TRUE(dir.isValid());
        // The window is built after both answerers are in place, so a question raised during
        // construction would be answered and recorded too.
        window = std::make_unique<MainWindow>(OS_application::preferences());
        ui = window->getUI();
        scene = window->getScene();
        wizard = window->getWizard();
        // The object's name is the one pick() sends by default, so a picked point refers to a mesh
        // that is in the scene.
        scene->setObject(testmesh::grid(4), QStringLiteral("upperArch"));
    }
    void TearDown() override
    {
        // The window goes first, while the answerers can still reply to anything it asks as it
        // closes. They are removed next because both lambdas hold this fixture, which is destroyed
        // right after TearDown. From here on ui, scene and wizard must not be used.
        window.reset();
        modal::setMessageBoxAnswerer(nullptr);
        modal::setFileAnswerer(nullptr);
    }

    // Passes the wanted state and does not flip the present one, so a test can call open() twice
    // in a row.
    void open() { window->toggleAnnotationsPage(true); }
    void close() { window->toggleAnnotationsPage(false); }
    // The tests expect 0 when a listed note is shown, 1 while a new note is being made and 2 when
    // there are no notes.
    int editorPage() const { return ui->swAnnotationsEditor->currentIndex(); }
    // Counts stems in the scene by the start of their name, not notes in the wizard. A note in the
    // making has its stem as soon as the point is picked, so this can be one more than
    // getAnnotationCount().
    int noteAxes() const { return int(scene->getAllAxisStartingWithName("NoteAxi").size()); }
    int noteLabels() const { return int(scene->getAllLabelsStartingWithName("NoteLabel").size()); }
    // Emits the scene's signal directly, so no mouse event or drawn view is involved. An empty
    // name plays a pick that hit nothing named.
    void pick(point p, const char* name = "upperArch") { emit scene->pointPickedOnObject(p, 0, QString(name)); }

    // Adds a note through the page: button, pick, title, text, confirm.
    void addNote(QPushButton* kind, const QString& title, const QString& text, point at = point(2, 2, 0))
    {
        kind->click();
        // The pick must come before the typing. A pick alone leaves the confirm button disabled
        // until the next edit, so with the texts typed first the assertion below would fail.
        pick(at);
        ui->leAnnotationTitle->setText(title);
        ui->teNewAnnotation->setPlainText(text);
        // A failed ASSERT leaves only this helper, not the test that called it, so callers that
        // depend on the note check the count themselves.
        ASSERT_TRUE(ui->pbConfirmAnnotation->isEnabled());
        ui->pbConfirmAnnotation->click();
    }
    // Reads the rows as the user sees them, with the sign in front: an open question starts with
    // "? " and an open warning with the warning sign, while an accepted note shows its bare title.
    QStringList rows() const
    {
        QStringList r;
        for (int i = 0; i < ui->lwAnnotations->count(); ++i) r << ui->lwAnnotations->item(i)->text();
        return r;
    }
    // Project notes in a file of the temporary folder.
    QString notesFile(const QString& name, QList<note*> const& notes)
    {
        // The notes are only read here and stay the caller's to delete. The check is an EXPECT
        // because ASSERT cannot be used in a function that returns a value.
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeAnnotationsFile(path, notes));
        return path;
    }
    QString rawFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        // The file is closed when f goes out of scope, so all bytes are written out before the
        // caller starts an import.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    std::deque<int> answers;  // answers of the next boxes (Ok once they run out)
    std::vector<AnnotationBoxSeen> boxes;
    std::vector<modal::FileRequest> files;
    QString fileAnswer;
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
    // These three are borrowed from the window and are valid only as long as it lives.
    Ui_MainWindow* ui = nullptr;
    CustomOpenGLScene* scene = nullptr;
    Wizard* wizard = nullptr;
};

TEST_F(AnnotationsCommand, OpeningAProjectWithoutNotesAndClosingAgain)
{
    // Page 1 is set so that the return can be seen: opening moves the stack to 3, and closing must
    // bring back the page shown before, not a fixed one.
    ui->stackedWidgetCommandUI->setCurrentIndex(1);
    open();
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 3);
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentWidget(), ui->pageAnnotations);
    EXPECT_EQ(editorPage(), 2);
    EXPECT_FALSE(ui->pbExportAnnotations->isEnabled());
    EXPECT_TRUE(ui->pbImportAnnotations->isEnabled());
    // isHidden() tells whether the widget itself was hidden. isVisible() would also depend on its
    // parent windows being shown, which the fixture does not do.
    EXPECT_TRUE(ui->gbViewerInfo->isHidden());
    EXPECT_TRUE(ui->pbEditBonding->isHidden());  // not a bonding scheme
    EXPECT_FALSE(ui->wizardframe->isEnabled());
    EXPECT_TRUE(ui->frameNavigation->isHidden());
    EXPECT_TRUE(ui->pageAnnotations->isEnabled());

    close();
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 1);
    EXPECT_TRUE(ui->wizardframe->isEnabled());
    EXPECT_FALSE(ui->frameNavigation->isHidden());
    EXPECT_FALSE(window->isDocumentModified());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AnnotationsCommand, BondingSchemesOfferTheBracketsEditorAndOrderedProjectsAreReadOnly)
{
    // The bracket positions table shows, expanded, in the indirect-bonding scheme
    // only; the bracket-tray scheme offers the editor without it.
    BondingForm* table = scene->getBondingForm();
    // With 42 the table must be showing after open(), with 64 it must stay hidden, yet its
    // checkbox is checked in both. The second round starts from what the first close() left
    // behind, so a state that was not put back would show here.
    for (int scheme : {42, 64}) {
        SCOPED_TRACE(scheme);
        wizard->setWizardScheme(scheme);
        open();
        EXPECT_FALSE(ui->pbEditBonding->isHidden());
        EXPECT_EQ(table->isHidden(), scheme != 42);
        EXPECT_TRUE(table->form()->cbPositionsTable->isChecked());
        close();
        EXPECT_TRUE(ui->pbEditBonding->isHidden());
        EXPECT_TRUE(table->isHidden());
        EXPECT_FALSE(table->form()->cbPositionsTable->isChecked());
    }

    // Set while the page is closed, so the next open() is the one that sees them. The page is
    // still opened, but disabled as a whole.
    wizard->setPyrelleOrderID("A-17");
    wizard->setPyrelleOrderStatus("State 4");
    open();
    EXPECT_FALSE(ui->pageAnnotations->isEnabled());
}

TEST_F(AnnotationsCommand, AddingAQuestionFromPickToConfirmation)
{
    open();
    ui->pbAddQuestion->click();
    EXPECT_EQ(editorPage(), 1);
    EXPECT_TRUE(scene->getActiveMeshPicking());
    // While a note is being made, the list and the buttons that would start another note or
    // exchange files are locked. The casts give the braced list a single element type, which the
    // loop needs.
    for (QWidget* w : {static_cast<QWidget*>(ui->lwAnnotations), static_cast<QWidget*>(ui->pbAddQuestion),
                       static_cast<QWidget*>(ui->pbAddWarning), static_cast<QWidget*>(ui->pbImportAnnotations),
                       static_cast<QWidget*>(ui->pbExportAnnotations), static_cast<QWidget*>(ui->pbConfirmAnnotation)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

    // Title and text typed before the pick do not allow confirming yet.
    ui->leAnnotationTitle->setText("Contact 16");
    ui->teNewAnnotation->setPlainText("Check the contact point");
    EXPECT_FALSE(ui->pbConfirmAnnotation->isEnabled());

    // A pick that hit nothing named changes nothing.
    pick(point(2, 2, 0), "");
    EXPECT_TRUE(scene->getActiveMeshPicking());
    EXPECT_EQ(noteAxes(), 0);

    pick(point(2, 2, 0));
    EXPECT_FALSE(scene->getActiveMeshPicking());
    ASSERT_EQ(noteAxes(), 1);
    ASSERT_EQ(noteLabels(), 1);
    // The pointer is kept to show that confirming takes over this very stem: n->axis must be the
    // same object further down, not a second one drawn in its place.
    Axis3D* stem = scene->getAllAxisStartingWithName("NoteAxi").first();
    EXPECT_EQ(stem->getOrigin(), point(2, 2, 0));
    // The stem's length follows the normal: 8 for a unit normal, and 0 for the zero normal of a
    // damaged mesh in the next test.
    EXPECT_NEAR(stem->getSize(), 8.0f, 1e-4);  // flat grid: a unit normal
    EXPECT_FALSE(ui->pbConfirmAnnotation->isEnabled());  // until the next edit
    // The added space matters: QLineEdit reports a change only when the text differs, so setting
    // the same title again would not enable the button. The space is also expected in the stored
    // title, which shows that it is not trimmed.
    ui->leAnnotationTitle->setText("Contact 16 ");
    EXPECT_TRUE(ui->pbConfirmAnnotation->isEnabled());
    ui->teNewAnnotation->clear();
    EXPECT_FALSE(ui->pbConfirmAnnotation->isEnabled());
    ui->teNewAnnotation->setPlainText("Check the contact point");
    EXPECT_TRUE(ui->pbConfirmAnnotation->isEnabled());
    // Picking and typing do not count as a change to the document; only the confirmation below
    // does.
    EXPECT_FALSE(window->isDocumentModified());

    ui->pbConfirmAnnotation->click();
    ASSERT_EQ(wizard->getAnnotationCount(), 1);
    note* n = wizard->getAnnotation(0);
    EXPECT_EQ(n->type, 0);
    EXPECT_EQ(n->flag, 0);
    EXPECT_EQ(n->noteTitle, QString("Contact 16 "));
    EXPECT_EQ(n->noteText, QString("Check the contact point"));
    EXPECT_EQ(n->pos, point(2, 2, 0));
    EXPECT_EQ(n->axis, stem);
    EXPECT_EQ(rows(), QStringList{"? Contact 16 "});
    EXPECT_EQ(ui->lwAnnotations->currentRow(), 0);
    EXPECT_EQ(editorPage(), 0);
    EXPECT_EQ(ui->lbAnnotationType->text(), QString("Question"));
    EXPECT_EQ(ui->lbAnnotationTitle->text(), QString("Contact 16 "));
    EXPECT_EQ(ui->teEditAnnotation->toPlainText(), QString("Check the contact point"));
    EXPECT_EQ(stem->getThickness(), 5);  // shown selected
    for (QWidget* w : {static_cast<QWidget*>(ui->lwAnnotations), static_cast<QWidget*>(ui->pbAddQuestion),
                       static_cast<QWidget*>(ui->pbAddWarning), static_cast<QWidget*>(ui->pbImportAnnotations),
                       static_cast<QWidget*>(ui->pbExportAnnotations)})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(window->isDocumentModified());

    // A warning is listed with its sign; the first note is drawn unselected again.
    addNote(ui->pbAddWarning, "Thin wall", "0.4 mm", point(1, 3, 0));
    EXPECT_EQ(rows(), (QStringList{"? Contact 16 ", "\u26a0 Thin wall"}));
    EXPECT_EQ(ui->lbAnnotationType->text(), QString("Warning"));
    EXPECT_EQ(stem->getThickness(), 3);
    // The suffix is not the note's index: the note at index 1 has the stem ending in _0. Code that
    // needs a note's stem should go through note::axis and not build the name.
    EXPECT_EQ(wizard->getAnnotation(1)->axis->getName(), QString("NoteAxis_0"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AnnotationsCommand, AModelWithoutUsableNormalsGivesAStemOfNoLength)
{
    // Damaged vertex normals around the picked point: the note keeps its anchor,
    // gets no direction, and the project keeps a note it can read back.
    meshkernel::Mesh* mesh = scene->getObjectByName("upperArch")->getMesh();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Every vertex gets the damaged normal, so no neighbour of the picked point can supply a good
    // one.
    mesh->normals.assign(mesh->vertices.size(), point(nan, 0, nan));
    open();
    addNote(ui->pbAddWarning, "bad normals", "text", point(2, 2, 0));
    ASSERT_EQ(wizard->getAnnotationCount(), 1);
    note* n = wizard->getAnnotation(0);
    EXPECT_EQ(n->pos, point(2, 2, 0));
    // NaN is not equal even to itself, so this comparison also fails if a damaged component gets
    // through to the note.
    EXPECT_EQ(n->normal, point(0, 0, 0));
    EXPECT_EQ(n->axis->getSize(), 0.0f);
}

TEST_F(AnnotationsCommand, CancellingTheNewNoteAsksAndDropsItWithItsParts)
{
    open();
    // With one confirmed note in the list, cancelling the second has something to return to: row 0
    // on editor page 0, instead of the empty page 2.
    addNote(ui->pbAddQuestion, "kept", "text");
    ui->pbAddWarning->click();
    pick(point(1, 1, 0));
    ASSERT_EQ(noteAxes(), 2);

    // Only one answer is queued, so the first click on cancel gets Cancel and the second, finding
    // the queue empty, gets Ok.
    answers = {QMessageBox::Cancel};
    ui->pbCancelAnnotation->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QString("Delete the annotation?"));
    EXPECT_EQ(boxes[0].informative, QString("Are you sure you want to delete the annotation?"));
    EXPECT_EQ(editorPage(), 1);
    EXPECT_EQ(noteAxes(), 2);

    ui->pbCancelAnnotation->click();  // Ok
    EXPECT_EQ(noteAxes(), 1);
    EXPECT_EQ(noteLabels(), 1);
    EXPECT_EQ(wizard->getAnnotationCount(), 1);
    EXPECT_FALSE(scene->getActiveMeshPicking());
    EXPECT_EQ(editorPage(), 0);
    EXPECT_EQ(ui->lwAnnotations->currentRow(), 0);
    EXPECT_TRUE(ui->lwAnnotations->isEnabled());
    EXPECT_TRUE(ui->pbExportAnnotations->isEnabled());
}

TEST_F(AnnotationsCommand, LeavingWhileCreatingDropsTheNoteAndReopensClean)
{
    open();
    ui->pbAddQuestion->click();
    pick(point(2, 1, 0));
    ASSERT_EQ(noteAxes(), 1);
    // At this point the stem and label are in the scene but the wizard has no note, so clearing
    // the wizard's notes would not remove them. Closing has to drop the unfinished note and switch
    // picking off as well.
    close();
    EXPECT_EQ(noteAxes(), 0);
    EXPECT_EQ(noteLabels(), 0);
    EXPECT_EQ(wizard->getAnnotationCount(), 0);
    EXPECT_FALSE(scene->getActiveMeshPicking());

    open();
    EXPECT_TRUE(ui->lwAnnotations->isEnabled());
    EXPECT_TRUE(ui->pbAddQuestion->isEnabled());
    EXPECT_EQ(editorPage(), 2);
}

TEST_F(AnnotationsCommand, AcceptRejectAndTheirCancellations)
{
    open();
    addNote(ui->pbAddQuestion, "Q", "text");
    note* n = wizard->getAnnotation(0);

    answers = {QMessageBox::Cancel};
    // A checkable button changes its state before it reports the click, so by the time the
    // question is asked it already looks accepted. A Cancel therefore has to put the old state
    // back: unchecked here, checked in the later case.
    ui->pbAcceptAnnotation->click();
    EXPECT_EQ(boxes.back().text, QString("Accept this annotation?"));
    EXPECT_EQ(n->flag, 0);
    EXPECT_FALSE(ui->pbAcceptAnnotation->isChecked());
    EXPECT_EQ(ui->pbAcceptAnnotation->text(), QString("Accept"));

    ui->pbAcceptAnnotation->click();  // Ok
    EXPECT_EQ(n->flag, 1);
    EXPECT_EQ(rows(), QStringList{"Q"});
    EXPECT_TRUE(ui->pbAcceptAnnotation->isChecked());
    EXPECT_EQ(ui->pbAcceptAnnotation->text(), QString("Accepted"));
    EXPECT_FALSE(ui->pbRejectAnnotation->isChecked());
    EXPECT_EQ(n->axis->getUniformColor(), QColor(0, 255, 0));

    // Clicking the checked accept button again and cancelling keeps it checked.
    answers = {QMessageBox::Cancel};
    ui->pbAcceptAnnotation->click();
    EXPECT_TRUE(ui->pbAcceptAnnotation->isChecked());
    EXPECT_EQ(n->flag, 1);

    // The two decisions exclude each other. Rejecting takes the flag from 1 to 2 and must also
    // uncheck the accept button and restore its caption; accepting again takes it back to 1 and
    // does the same for the reject button.
    ui->pbRejectAnnotation->click();  // Ok
    EXPECT_EQ(boxes.back().text, QString("Reject this annotation?"));
    EXPECT_EQ(boxes.back().informative, QString("Are you sure you want to reject this annotation?"));
    EXPECT_EQ(n->flag, 2);
    EXPECT_TRUE(ui->pbRejectAnnotation->isChecked());
    EXPECT_EQ(ui->pbRejectAnnotation->text(), QString("Rejected"));
    EXPECT_FALSE(ui->pbAcceptAnnotation->isChecked());
    EXPECT_EQ(ui->pbAcceptAnnotation->text(), QString("Accept"));
    EXPECT_EQ(n->axis->getUniformColor(), QColor(255, 0, 0));

    ui->pbAcceptAnnotation->click();  // a rejected note can be accepted
    EXPECT_EQ(n->flag, 1);
    EXPECT_FALSE(ui->pbRejectAnnotation->isChecked());
    EXPECT_EQ(ui->pbRejectAnnotation->text(), QString("Reject"));
}

TEST_F(AnnotationsCommand, RemovingAndEditingActOnTheCurrentRow)
{
    open();
    addNote(ui->pbAddQuestion, "first", "one");
    addNote(ui->pbAddWarning, "second", "two", point(3, 3, 0));
    window->updateDocumentState(QString(), true);  // clean, to see the edits mark it again

    // Selecting a row shows it without counting as an edit.
    ui->lwAnnotations->setCurrentRow(0);
    EXPECT_EQ(ui->teEditAnnotation->toPlainText(), QString("one"));
    EXPECT_FALSE(window->isDocumentModified());
    // The text goes into the note as it is edited, with no confirm step, and that marks the
    // document as modified.
    ui->teEditAnnotation->setPlainText("one, edited");
    EXPECT_EQ(wizard->getAnnotation(0)->noteText, QString("one, edited"));
    EXPECT_TRUE(window->isDocumentModified());

    answers = {QMessageBox::Cancel};
    ui->pbRemoveAnnotation->click();
    EXPECT_EQ(boxes.back().text, QString("Delete this annotation?"));
    EXPECT_EQ(wizard->getAnnotationCount(), 2);

    // Removing index 0 moves "second" from index 1 to 0. The current row is 0 before and after, so
    // the editor has to be refreshed even though the row number is the same.
    ui->pbRemoveAnnotation->click();  // Ok: the first goes
    ASSERT_EQ(wizard->getAnnotationCount(), 1);
    EXPECT_EQ(wizard->getAnnotation(0)->noteTitle, QString("second"));
    EXPECT_EQ(rows(), QStringList{"\u26a0 second"});
    EXPECT_EQ(ui->lwAnnotations->currentRow(), 0);
    EXPECT_EQ(ui->lbAnnotationTitle->text(), QString("second"));
    EXPECT_EQ(noteAxes(), 1);

    ui->pbRemoveAnnotation->click();  // the last one
    EXPECT_EQ(wizard->getAnnotationCount(), 0);
    EXPECT_EQ(editorPage(), 2);
    EXPECT_FALSE(ui->pbExportAnnotations->isEnabled());
    EXPECT_EQ(noteAxes(), 0);
    EXPECT_EQ(noteLabels(), 0);

    // With no current row the buttons do nothing and ask nothing.
    const size_t asked = boxes.size();
    ui->pbRemoveAnnotation->click();
    // The click checks the button by itself, so with no note to accept the command must uncheck it
    // again, without a question.
    ui->pbAcceptAnnotation->click();
    EXPECT_EQ(boxes.size(), asked);
    EXPECT_FALSE(ui->pbAcceptAnnotation->isChecked());
}

TEST_F(AnnotationsCommand, NotesReplacedBehindTheOpenPageAreNotTouched)
{
    // A document dropped on the window replaces the project while the page is
    // open: the note the page showed is deleted with the old document, and
    // closing the page must not draw it again (a use after free: run under a
    // memory checker to see it).
    open();
    addNote(ui->pbAddQuestion, "old one", "x");
    addNote(ui->pbAddWarning, "old two", "y", point(3, 3, 0));
    ui->lwAnnotations->setCurrentRow(1);
    window->openNewScene(true);
    ASSERT_EQ(wizard->getAnnotationCount(), 0);
    close();

    // The next document's note, drawn as the open command draws it.
    auto* fresh = new note(0, "new", point(1, 1, 0));
    fresh->normal = point(0, 0, 1);
    fresh->createNoteLabel(scene, false);
    // The wizard is given the raw pointer and the test does not delete the note. The page did not
    // create this one, yet open() must list it and draw it selected, thickness 5, and close() must
    // set it back to 3.
    wizard->addAnnotation(fresh);
    open();
    EXPECT_EQ(rows(), QStringList{"? new"});
    EXPECT_EQ(fresh->axis->getThickness(), 5);
    close();
    EXPECT_EQ(fresh->axis->getThickness(), 3);
    EXPECT_EQ(noteAxes(), 1);
}

TEST_F(AnnotationsCommand, ANewDocumentClosesTheOpenPageFirst)
{
    // A document arriving from outside while the page is open, with a note in
    // the making (its stem and label already in the scene): the page closes
    // before the notes and the scene go, so nothing is left locked or pointing
    // at deleted parts.
    open();
    addNote(ui->pbAddQuestion, "kept", "x");
    ui->pbAddWarning->click();
    // Of the two stems now in the scene only the first belongs to a note in the wizard. Both must
    // be gone after openNewScene(), although this test has not called close().
    pick(point(4, 4, 0));
    ASSERT_EQ(noteAxes(), 2);
    window->openNewScene(true);
    EXPECT_TRUE(window->getMenuBar()->isEnabled());
    EXPECT_TRUE(ui->wizardframe->isEnabled());
    EXPECT_EQ(wizard->getAnnotationCount(), 0);
    EXPECT_EQ(noteAxes(), 0);
    EXPECT_EQ(noteLabels(), 0);

    // The page opens again on the new, empty document.
    open();
    EXPECT_TRUE(rows().isEmpty());
    addNote(ui->pbAddQuestion, "fresh", "y");
    EXPECT_EQ(rows(), QStringList{"? fresh"});
    close();
}

TEST_F(AnnotationsCommand, ReopeningNeverDoublesAConnection)
{
    // Together with the two calls below the page is opened five times. If each opening added a
    // connection and none were dropped, a single click on accept would ask five questions instead
    // of one.
    for (int i = 0; i < 3; ++i) {
        open();
        close();
    }
    open();
    open();  // opened twice without closing
    addNote(ui->pbAddQuestion, "one", "x");
    EXPECT_EQ(wizard->getAnnotationCount(), 1);
    ui->pbAcceptAnnotation->click();  // one question, one decision
    EXPECT_EQ(boxes.size(), 1u);
    ui->pbRemoveAnnotation->click();
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(wizard->getAnnotationCount(), 0);

    // Closed, the page's buttons reach nothing.
    close();
    // click() also works on a button that is not showing, as long as it is enabled, so a
    // connection left over after closing would switch picking on.
    ui->pbAddQuestion->click();
    EXPECT_FALSE(scene->getActiveMeshPicking());
}

TEST_F(AnnotationsCommand, SavingWritesTheNotesWhereTheUserChose)
{
    open();
    addNote(ui->pbAddQuestion, "saved", "body");
    fileAnswer = dir.filePath("case");  // the suffix is added
    ui->pbExportAnnotations->click();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].save);
    EXPECT_EQ(files[0].caption, QString("Save annotations"));
    EXPECT_EQ(files[0].filter, QString("Annotations files (*.vsn)"));
    EXPECT_TRUE(files[0].directory.endsWith("/Untitled"));
    // Reads the file back under the full name, "case.vsn", while the dialog answered only "case".
    // The notes returned are the caller's to delete, hence the qDeleteAll below.
    NotesFileData read = readAnnotationsFile(dir.filePath("case.vsn"));
    ASSERT_EQ(read.notes.size(), 1);
    EXPECT_EQ(read.notes[0]->noteTitle, QString("saved"));
    qDeleteAll(read.notes);

    // Cancelled dialog: nothing; a target that cannot be written: the user is told.
    fileAnswer.clear();
    ui->pbExportAnnotations->click();
    EXPECT_TRUE(boxes.empty());
    // The folders in this path do not exist, so the file cannot be created. The failure is
    // reported once and the note stays in the project.
    fileAnswer = dir.filePath("no/such/folder/case.vsn");
    ui->pbExportAnnotations->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QString("The annotations could not be saved."));
    EXPECT_EQ(wizard->getAnnotationCount(), 1);
}

TEST_F(AnnotationsCommand, ImportingReplacesTheNotesAfterConfirmation)
{
    auto a = std::make_unique<note>(0, "imported A", point(1, 1, 0));
    a->normal = point(0, 0, 1);
    auto b = std::make_unique<note>(1, "imported B", point(2, 1, 0));
    // A flag of 1 means accepted, so this warning is expected in the list as plain "imported B",
    // without its sign. It shows that the decision travels with the file.
    b->flag = 1;
    const QString two = notesFile("two.vsn", {a.get(), b.get()});

    open();
    // No notes yet: no replacement question.
    fileAnswer = two;
    ui->pbImportAnnotations->click();
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_FALSE(files[0].save);
    EXPECT_EQ(files[0].caption, QString("Import annotations"));
    EXPECT_TRUE(files[0].directory.endsWith("/"));
    ASSERT_EQ(wizard->getAnnotationCount(), 2);
    EXPECT_EQ(rows(), (QStringList{"? imported A", "imported B"}));
    EXPECT_EQ(ui->lwAnnotations->currentRow(), 0);
    EXPECT_EQ(editorPage(), 0);
    EXPECT_EQ(noteAxes(), 2);
    EXPECT_TRUE(ui->pbExportAnnotations->isEnabled());
    EXPECT_TRUE(window->isDocumentModified());

    // With notes: the question comes first; Cancel asks for no file.
    answers = {QMessageBox::Cancel};
    ui->pbImportAnnotations->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QString("Import an annotations files?"));
    EXPECT_EQ(files.size(), 1u);
    EXPECT_EQ(wizard->getAnnotationCount(), 2);

    // A file with no notes: asked again whether to remove everything.
    const QString empty = notesFile("empty.vsn", {});
    fileAnswer = empty;
    // Two questions come in this import: Ok lets the file be chosen, then Cancel refuses to empty
    // the list. The notes may therefore go only after the second answer, and the next click, with
    // an empty queue, gets Ok twice.
    answers = {QMessageBox::Ok, QMessageBox::Cancel};
    ui->pbImportAnnotations->click();
    EXPECT_EQ(boxes.back().text, QString("Imported annotations file is empty?"));
    EXPECT_EQ(wizard->getAnnotationCount(), 2);
    ui->pbImportAnnotations->click();  // Ok, Ok
    EXPECT_EQ(wizard->getAnnotationCount(), 0);
    EXPECT_EQ(editorPage(), 2);
    EXPECT_EQ(noteAxes(), 0);
    EXPECT_EQ(noteLabels(), 0);
    EXPECT_FALSE(ui->pbExportAnnotations->isEnabled());
}

TEST_F(AnnotationsCommand, DamagedOrForeignFilesLeaveTheNotesAlone)
{
    open();
    addNote(ui->pbAddQuestion, "mine", "keep me");
    note* mine = wizard->getAnnotation(0);
    // Marked as unmodified so that the last check in the loop can show that a refused import does
    // not count as a change.
    window->updateDocumentState(QString(), true);

    // Starts from the proper bytes for this same note and loses only the last three, so the damage
    // lies at the very end of the data.
    QByteArray cut = assembleAnnotations({mine});
    cut.chop(3);
    QByteArray hostile = QByteArray::fromHex("DADAC0C0" "00000019" "7FFFFFFF") + QByteArray(64, 'x');
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cut.vsn", cut},
        {"hostile.vsn", hostile},
        {"project.vsp", QByteArray::fromHex("DADAC0C1000000190000000000")},
        {"text.vsn", QByteArray("hello")},
    };
    for (const auto& c : cases) {
        // Cleared for each case so that the indexes hold: boxes[0] is the replacement question and
        // boxes[1] the refusal.
        boxes.clear();
        fileAnswer = rawFile(c.name, c.bytes);
        ui->pbImportAnnotations->click();  // Ok to the replacement question
        ASSERT_EQ(boxes.size(), 2u) << c.name;
        EXPECT_EQ(boxes[1].text, QString("The annotations cannot be imported.")) << c.name;
        EXPECT_FALSE(boxes[1].informative.isEmpty()) << c.name;
        ASSERT_EQ(wizard->getAnnotationCount(), 1) << c.name;
        // Compares pointers, not contents: the note must be the same object, so the old notes may
        // not be deleted before the new file has been read successfully.
        EXPECT_EQ(wizard->getAnnotation(0), mine);
        EXPECT_EQ(rows(), QStringList{"? mine"});
        EXPECT_EQ(noteAxes(), 1);
        EXPECT_FALSE(window->isDocumentModified());
    }
}

TEST_F(AnnotationsCommand, ViewerStartShowsTheDesignAndOpensThePageOnce)
{
    scene->setObject(testmesh::cube(), QStringLiteral("frameWork"));
    Object3D* band = scene->setObject(testmesh::cube(), QStringLiteral("band_16"));
    Object3D* tag = scene->setObject(testmesh::cube(), QStringLiteral("label_a"));
    // Hidden beforehand so that the check after initialize() proves the command shows it.
    ui->frameFeedBack->setVisible(false);
    // This command is built by the test itself, apart from toggleAnnotationsPage(). It lives on
    // the stack, so it is gone before TearDown destroys the window it was given.
    CmdAnnotations viewer(nullptr, nullptr, false, ENTITY_ANY, 0, window.get());
    viewer.initialize();
    EXPECT_TRUE(viewer.isStarted());
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 3);
    EXPECT_FALSE(ui->gbViewerInfo->isHidden());
    EXPECT_TRUE(ui->pbCloseAnnotations->isHidden());
    EXPECT_TRUE(ui->pbEditBonding->isHidden());
    EXPECT_FALSE(ui->frameFeedBack->isHidden());
    EXPECT_FALSE(band->isVisible());
    EXPECT_FALSE(tag->isVisible());
    EXPECT_TRUE(ui->pbAddQuestion->isEnabled());

    // A second start changes nothing.
    ui->stackedWidgetCommandUI->setCurrentIndex(1);
    viewer.initialize();
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 1);
    viewer.leave();
    EXPECT_FALSE(viewer.isStarted());
}

}  // namespace
