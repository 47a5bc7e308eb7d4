/*
 * Drives the annotations page: it shows the wizard's notes as list rows and lets the user add,
 * decide, edit, remove, export and import them. Row i of the list stands for annotation i of the
 * wizard, and the slots turn the current row into a note that way, so the list and the wizard must
 * change together. A new note lives in newNote until it is confirmed, when the wizard takes it
 * over. connectUI opens the page and stores its connections, and disconnecUI drops them. The first
 * functions belong to the base class and set how the expander and the built appliance look in the
 * scene.
 */
#include "cmdannotations.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTextEdit>
#include <cmath>

#include "Curve3D.h"
#include "Object3D.h"
#include "Tools3D.h"
#include "TreeViewFrame.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "note.h"
#include "os_application.h"
#include "ui_mainwindow.h"
#include "wizard.h"

namespace {

// kPage selects the page in the main window's command stack. The other three select a page inside
// the annotations editor's own stack, so they must not be mixed with it.
constexpr int kPage = Ui_PageAnnotations::PageAnnotationsIndex;
constexpr int kEditPage = Ui_PageAnnotations::AnnotationEditPage;
constexpr int kAddPage = Ui_PageAnnotations::AnnotationAddPage;
constexpr int kEmptyPage = Ui_PageAnnotations::AnnotationEmptyPage;

// The save dialog's filter is not translated: it names the file type.
const char* const kFilter = "Annotations files (*.vsn)";

}  // namespace

// ---- expander look (shared by the commands) ----

void Command::setExpanderOpacity(float opacity)
{
    // Shells are found by the text "exp" anywhere in their name, case included, so a new scene
    // object with these letters in its name would be faded too.
    if (!scene) return;
    for (Object3D* shell : scene->getAllObject())
        if (shell && shell->getName().contains(QLatin1String("exp"))) shell->setOpacity(opacity);
}

// Uses the same name match as setExpanderOpacity, so both functions act on the same shells.
void Command::setExpandersVisible(bool visible)
{
    if (!scene) return;
    for (Object3D* shell : scene->getAllObject())
        if (shell && shell->getName().contains(QLatin1String("exp"))) shell->setVisible(visible);
}

// Shows the finished framework when the scene has one, or else the separate parts it is built
// from. The refined framework wins over the plain one. Exactly one of the two views is left on, so
// the parts do not lie inside the framework.
void Command::showBuiltAppliance()
{
    if (!scene || !ui) return;
    for (Object3D* shell : scene->getAllObjectStartingWithName(QStringLiteral("label"))) shell->setVisible(false);

    Object3D* framework = scene->getObjectByName(QStringLiteral("frameWork_refined"));
    if (framework) {
        // Both frameworks can be in the scene at once; the plain one is hidden so that it does not
        // overlap the refined one.
        if (Object3D* plain = scene->getObjectByName(QStringLiteral("frameWork"))) plain->setVisible(false);
    } else {
        framework = scene->getObjectByName(QStringLiteral("frameWork"));
    }

    scene->setBondingFormVisible(false, false);
    ui->pbEditBonding->setVisible(false);
    // The feedback frame is offered only when a framework exists.
    ui->frameFeedBack->setVisible(framework != nullptr);
    if (framework) {
        framework->setVisible(true);
        framework->setOpacity(1.0f);
        for (Object3D* band : scene->getAllObjectStartingWithName(QStringLiteral("band_"))) band->setVisible(false);
    } else {
        for (Object3D* band : scene->getAllObjectStartingWithName(QStringLiteral("band_"))) band->setVisible(true);
        // The prefixes end in an underscore, so "arm_" does not match a curve named "armAdd_1";
        // that is why both are listed.
        for (const char* part : {"arm_", "armAdd_", "bar_"})
            for (Curve3D* curve : scene->getAllCurvesStartingWithName(QString::fromLatin1(part)))
                curve->setVisible(true);
        setExpandersVisible(true);
        setExpanderOpacity(1.0f);
    }
}

// ---- the command ----

CmdAnnotations::CmdAnnotations(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                               int selectionFilter, MainWindow* mainWindow)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
}

// Only the note in the making is deleted here. Confirmed notes, currentNote among them, belong to
// the wizard and are left alone.
CmdAnnotations::~CmdAnnotations()
{
    for (const QMetaObject::Connection& c : connections) QObject::disconnect(c);
    // A note still being created is ours; the scene may be gone already, so only
    // the record is freed here (the scene deletes its own objects).
    delete newNote;
}

// A decided note (flag 1 or 2) shows its bare title, an undecided one a mark for its type. A
// question titled "Gap" reads "? Gap" while its flag is 0 and "Gap" once the flag is 1. The text
// depends on the flag, so the row must be rewritten after each decision.
QString CmdAnnotations::rowText(note const* annotation)
{
    if (!annotation) return QString();
    if (annotation->flag == 1 || annotation->flag == 2) return annotation->noteTitle;
    return (annotation->type == 0 ? QStringLiteral("? ") : QStringLiteral("\u26a0 ")) + annotation->noteTitle;
}

// The remembered pointer is only compared with the wizard's list, not followed, so this works even
// when the note has already been deleted. Use this instead of currentNote wherever the old note's
// label is to be changed.
note* CmdAnnotations::shownNote()
{
    // The wizard's notes may have been replaced behind the page (a document
    // dropped on the window while the page is open): a note it no longer lists
    // is gone and is not touched again.
    if (currentNote && (!wizard || !wizard->getNotes().contains(currentNote))) currentNote = nullptr;
    return currentNote;
}

// Called after each change to the wizard's notes: confirming, deciding, removing, typing and
// importing. Merely selecting a note must not get here, or the document would count as changed.
void CmdAnnotations::markChanged()
{
    emit definitionChanged();
    if (mainWindow) mainWindow->updateDocumentState(QString(), false);
}

void CmdAnnotations::refreshExportButton()
{
    ui->pbExportAnnotations->setEnabled(wizard && wizard->getAnnotationCount() > 0);
}

// The counterpart of addNewNote, which switches these controls off. Export is not simply switched
// on, because it also needs at least one note.
void CmdAnnotations::enableListButtons()
{
    ui->pbAddQuestion->setEnabled(true);
    ui->pbAddWarning->setEnabled(true);
    ui->lwAnnotations->setEnabled(true);
    ui->pbImportAnnotations->setEnabled(true);
    refreshExportButton();
}

// Appends without clearing, so the caller must have emptied the list. Adding in the wizard's order
// is what makes a row number usable as an annotation index.
void CmdAnnotations::fillList()
{
    if (!wizard) return;
    for (int i = 0; i < wizard->getAnnotationCount(); ++i) ui->lwAnnotations->addItem(rowText(wizard->getAnnotation(i)));
}

// Used after a removal, an import or a cancelled note, when the former selection may no longer be
// valid.
void CmdAnnotations::showFirstOrEmpty()
{
    if (ui->lwAnnotations->count() == 0) {
        currentNote = nullptr;
        ui->swAnnotationsEditor->setCurrentIndex(kEmptyPage);
        return;
    }
    ui->swAnnotationsEditor->setCurrentIndex(kEditPage);
    {
        // The row signal is held back and onEditNote called directly. The list emits nothing when
        // row 0 is already current, and would otherwise run the slot a second time.
        const QSignalBlocker block(ui->lwAnnotations);
        ui->lwAnnotations->setCurrentRow(0);
    }
    onEditNote(0);
}

// Status 1 checks Accept, 2 checks Reject, and another value such as 0 clears both. Setting the
// checked state from code does not emit clicked, so the accept and reject slots are not started
// from here. The captions are read back from the checked state and so must be set after it.
void CmdAnnotations::showDecision(int status)
{
    ui->pbAcceptAnnotation->setChecked(status == 1);
    ui->pbRejectAnnotation->setChecked(status == 2);
    ui->pbAcceptAnnotation->setText(ui->pbAcceptAnnotation->isChecked() ? tr("Accepted") : tr("Accept"));
    ui->pbRejectAnnotation->setText(ui->pbRejectAnnotation->isChecked() ? tr("Rejected") : tr("Reject"));
}

// ---- opening and closing ----

void CmdAnnotations::direct_execution(bool on)
{
    if (!ui) return;
    if (on) {
        ui->gbViewerInfo->setVisible(false);
        // The brackets can be edited from this page only in the indirect bonding and bracket tray
        // schemes.
        ui->pbEditBonding->setVisible(wizard && (wizard->isIndirectBonding() || wizard->isBracketTray()));
        // The bracket positions table, expanded, in the indirect-bonding scheme.
        if (scene) scene->setBondingFormVisible(wizard && wizard->isIndirectBonding(), true);
        connectUI();
    } else {
        ui->pbEditBonding->setVisible(false);
        if (scene) scene->setBondingFormVisible(false, false);
        // cleanOnExit must come before leave: leave ends in disconnecUI, which forgets
        // currentNote, and the label of the shown note could then no longer be set back.
        cleanOnExit();
        leave();
    }
}

// Opens the page from a clean state: it drops what an earlier session left, fills the list, wires
// the controls, selects the first note and only then brings the page to the front. It may be
// called again while the page is open.
void CmdAnnotations::connectUI()
{
    if (!ui) return;
    // leave does nothing unless this is set, so it has to be true before the page can be closed.
    started = true;
    setCommandTitle(tr("Annotations"));
    if (scene) scene->showCommandTip(tr("Usage tip: Add or edit annotations."));
    currentNote = nullptr;
    if (newNote) dropNewNote();  // left by the brackets editor's start: not kept unseen
    anchorPicked = false;

    // No connection may be doubled by a second opening.
    for (const QMetaObject::Connection& c : connections) QObject::disconnect(c);
    connections.clear();

    {
        const QSignalBlocker block(ui->lwAnnotations);
        ui->lwAnnotations->clear();
        fillList();
    }
    ui->leAnnotationTitle->clear();
    ui->teNewAnnotation->clear();
    ui->lbAnnotationTitle->clear();
    {
        const QSignalBlocker block(ui->teEditAnnotation);
        ui->teEditAnnotation->clear();
    }
    refreshExportButton();

    // Each handle is kept, so that closing removes just these connections. qOverload picks between
    // the two onAddNoteEdited slots: the title's signal carries its text, the signal of the note's
    // text field carries nothing.
    connections << connect(ui->pbEditBonding, &QPushButton::clicked, this, &CmdAnnotations::onBondingEdit)
                << connect(ui->pbAddQuestion, &QPushButton::clicked, this, &CmdAnnotations::onAddQuestion)
                << connect(ui->pbAddWarning, &QPushButton::clicked, this, &CmdAnnotations::onAddWarning)
                << connect(ui->pbConfirmAnnotation, &QPushButton::clicked, this,
                           &CmdAnnotations::onConfirmNewAnnotation)
                << connect(ui->pbCancelAnnotation, &QPushButton::clicked, this,
                           &CmdAnnotations::onCancelNewAnnotation)
                << connect(ui->leAnnotationTitle, &QLineEdit::textChanged, this,
                           qOverload<QString const&>(&CmdAnnotations::onAddNoteEdited))
                << connect(ui->teNewAnnotation, &QTextEdit::textChanged, this,
                           qOverload<>(&CmdAnnotations::onAddNoteEdited))
                << connect(ui->pbAcceptAnnotation, &QPushButton::clicked, this, &CmdAnnotations::onAcceptAnnotation)
                << connect(ui->pbRejectAnnotation, &QPushButton::clicked, this, &CmdAnnotations::onRejectAnnotation)
                << connect(ui->pbRemoveAnnotation, &QPushButton::clicked, this, &CmdAnnotations::onRemoveAnnotation)
                << connect(ui->teEditAnnotation, &QTextEdit::textChanged, this, &CmdAnnotations::onEditNoteText)
                << connect(ui->pbImportAnnotations, &QPushButton::clicked, this, &CmdAnnotations::onLoadNotes)
                << connect(ui->pbExportAnnotations, &QPushButton::clicked, this, &CmdAnnotations::onSaveNotes)
                << connect(ui->lwAnnotations, &QListWidget::currentRowChanged, this, &CmdAnnotations::onEditNote)
                << connect(ui->pbCloseAnnotations, &QPushButton::clicked, this, &CmdAnnotations::onBack);
    // The pick signal stays connected while the page is open, not only while a note is being made,
    // so its slot has to check newNote itself.
    if (scene)
        connections << connect(scene, &CustomOpenGLScene::pointPickedOnObject, this,
                               &CmdAnnotations::onPointPickedOnMesh);

    if (ui->lwAnnotations->count() == 0) {
        ui->swAnnotationsEditor->setCurrentIndex(kEmptyPage);
    } else {
        ui->swAnnotationsEditor->setCurrentIndex(kEditPage);
        {
            const QSignalBlocker block(ui->lwAnnotations);
            ui->lwAnnotations->setCurrentRow(0);
        }
        onEditNote(0);
    }
    // Without editing rights the whole page is greyed out, while the notes are still listed.
    // Without a wizard the page stays enabled.
    ui->pageAnnotations->setEnabled(!wizard || wizard->editingEnabled());
    ui->stackedWidgetCommandUI->setCurrentIndex(kPage);
    // Handles pending events so that the page appears at once. Slots can run inside this call, so
    // it comes last, when the list, the current note and the connections are all in place.
    QCoreApplication::processEvents();
}

// Undoes connectUI but keeps newNote, which is freed by dropNewNote or the destructor. The
// connections go before the list is cleared, so that emptying it cannot start onEditNote. It does
// not change the visible page.
void CmdAnnotations::disconnecUI()
{
    if (scene) scene->setActiveMeshPicking(false);
    for (const QMetaObject::Connection& c : connections) QObject::disconnect(c);
    connections.clear();
    if (ui) {
        const QSignalBlocker block(ui->lwAnnotations);
        ui->lwAnnotations->clear();
    }
    currentNote = nullptr;
    // From here on leave returns at once, so a later close does not tear down twice.
    started = false;
}

// Clears the messages of an open page. When the page was already closed, for instance by
// onBondingEdit, the scene's message and tip are left alone, as they may belong to another command
// by then.
void CmdAnnotations::leave()
{
    if (!started) return;
    if (scene) {
        scene->hideMessage();
        scene->hideCommandTip();
    }
    disconnecUI();
}

// There is nothing to store here: text, decisions, additions and removals went into the wizard's
// notes as they were made.
void CmdAnnotations::onApply() { disconnecUI(); }

// The label goes first, because the note is still needed to find its parts in the scene. With no
// note in the making this still ends picking and clears the message, so it may be called at any
// time.
void CmdAnnotations::dropNewNote()
{
    if (newNote) {
        newNote->deleteNoteLabel(scene);
        delete newNote;
        newNote = nullptr;
    }
    anchorPicked = false;
    if (scene) {
        scene->hideMessage();
        scene->setActiveMeshPicking(false);
        scene->update();
    }
}

void CmdAnnotations::cleanOnExit()
{
    if (!ui) return;
    if (newNote) {
        dropNewNote();
        enableListButtons();
    }
    ui->swAnnotationsEditor->setCurrentIndex(kEditPage);
    // updateStatusLabel gets false for the note that loses the selection and true for the one that
    // gains it, here and in onEditNote.
    if (note* shown = shownNote()) shown->updateStatusLabel(false);
}

// Cleans up before asking for the page to close. If the closing then comes back through
// direct_execution(false), the second cleanOnExit finds no new note and changes nothing more.
void CmdAnnotations::onBack()
{
    cleanOnExit();
    // The tree panel leaves its editing mode and closes the page through the
    // main window; without the panel the window is asked directly.
    if (treeView)
        treeView->onEditAnnotations(false);
    else if (mainWindow)
        mainWindow->toggleAnnotationsPage(false);
}

// Hands over to the brackets editor without going through cleanOnExit. A note in the making
// therefore survives this call and is dropped by the next connectUI.
void CmdAnnotations::onBondingEdit()
{
    if (scene) {
        scene->hideMessage();
        scene->hideCommandTip();
    }
    disconnecUI();
    if (mainWindow) mainWindow->startBondingEditor();
}

// ---- creating a note ----

void CmdAnnotations::onAddQuestion() { startNewNote(0); }
// Type 0 is a question and 1 a warning; onEditNote names every type other than 0 a warning.
void CmdAnnotations::onAddWarning() { startNewNote(1); }

void CmdAnnotations::startNewNote(int type)
{
    if (newNote) dropNewNote();  // never two notes in the making
    // The origin is only a placeholder. anchorPicked, not the position, tells whether the user has
    // picked a point, since the origin could be a real one.
    newNote = new note(type, QString(), meshkernel::point(0, 0, 0));
    addNewNote();
}

// Puts the page into its adding state. Until the note is confirmed or cancelled, the list and the
// file buttons stay off, so that rows and notes cannot change under the new note.
void CmdAnnotations::addNewNote()
{
    ui->lwAnnotations->setEnabled(false);
    // The old note's label is set back before the pointer is cleared, because afterwards nothing
    // here knows which note was shown.
    if (note* shown = shownNote()) shown->updateStatusLabel(false);
    currentNote = nullptr;
    if (scene) scene->setActiveMeshPicking(true);
    // Must be false before the fields are cleared below: clearing a filled field runs
    // onAddNoteEdited, which reads it.
    anchorPicked = false;
    if (scene) scene->showMessage(tr("Select a point on the models and\nfill the annotation fields"), true, false, true);
    ui->leAnnotationTitle->clear();
    ui->teNewAnnotation->clear();
    ui->swAnnotationsEditor->setCurrentIndex(kAddPage);
    // Set directly as well, because clearing a field that is already empty emits no signal and so
    // would not update the button.
    ui->pbConfirmAnnotation->setEnabled(false);
    ui->pbAddQuestion->setEnabled(false);
    ui->pbAddWarning->setEnabled(false);
    ui->pbImportAnnotations->setEnabled(false);
    ui->pbExportAnnotations->setEnabled(false);
}

// Pins the new note to the picked point and builds its label there. The scene signal can also
// arrive when no note is being made; then only the message and the picking are ended.
void CmdAnnotations::onPointPickedOnMesh(meshkernel::point point, int face, QString const& name)
{
    (void)face;
    // A pick that hit no named object is ignored and picking stays on, so the user can try again.
    if (name.isEmpty()) return;
    if (newNote) {
        anchorPicked = true;
        newNote->pos = point;
        // The normal gives the direction of the note's stem. A missing shell, a failed lookup or a
        // value that is not finite all lead to (0, 0, 0), so no broken number gets into the
        // label's geometry.
        float normal[3] = {0, 0, 0};
        Object3D* shell = scene ? scene->getObjectByName(name) : nullptr;
        // Without a usable direction the stem has no length; the note stays.
        if (!shell || !shell->getLocalNormalByPoint(&point[0], normal, -1.0f) || !std::isfinite(normal[0]) ||
            !std::isfinite(normal[1]) || !std::isfinite(normal[2]))
            normal[0] = normal[1] = normal[2] = 0;
        newNote->normal = meshkernel::point(normal[0], normal[1], normal[2]);
        newNote->deleteNoteLabel(scene);  // a second pick moves the note
        newNote->createNoteLabel(scene, true);
        if (scene) scene->update();
    }
    if (scene) {
        scene->hideMessage();
        scene->setActiveMeshPicking(false);
    }
}

// Confirming needs a title, a text and a picked point together; a title alone, for example, leaves
// the button off.
void CmdAnnotations::onAddNoteEdited()
{
    ui->pbConfirmAnnotation->setEnabled(!ui->leAnnotationTitle->text().isEmpty() && anchorPicked &&
                                        !ui->teNewAnnotation->toPlainText().isEmpty());
}

// Exists only to fit the signal of the title field; the text passed in is not used, since both
// fields are read again.
void CmdAnnotations::onAddNoteEdited(QString const&) { onAddNoteEdited(); }

// Turns the note in the making into a listed one: the fields are copied into it, the wizard takes
// it, and a row is added and selected.
void CmdAnnotations::onConfirmNewAnnotation()
{
    if (newNote && wizard) {
        newNote->noteTitle = ui->leAnnotationTitle->text();
        newNote->noteText = ui->teNewAnnotation->toPlainText();
        note* added = newNote;
        wizard->addAnnotation(added);
        // The wizard owns the note now. Clearing the pointer keeps dropNewNote and the destructor
        // from deleting it a second time.
        newNote = nullptr;
        currentNote = nullptr;
        ui->lwAnnotations->addItem(rowText(added));
        // With three notes before, the new one gets row 3. onEditNote looks the note up by this
        // number, so the wizard has to list a new note last.
        const int row = ui->lwAnnotations->count() - 1;
        {
            const QSignalBlocker block(ui->lwAnnotations);
            ui->lwAnnotations->setCurrentRow(row);
        }
        onEditNote(row);
        anchorPicked = false;
        markChanged();
    }
    enableListButtons();
}

// If the user declines, the note, its label and the typed text all stay as they are. Otherwise the
// note goes first, then the buttons come back, and the page returns to row 0 or to the empty page.
void CmdAnnotations::onCancelNewAnnotation()
{
    if (!confirmAction(tr("Delete the annotation?"), tr("Are you sure you want to delete the annotation?"))) return;
    dropNewNote();
    enableListButtons();
    showFirstOrEmpty();
}

// ---- the current note ----

void CmdAnnotations::onEditNote(int row)
{
    // Also the slot of the list's row signal. A row without a note gives a null currentNote, and
    // the fields below are then blanked instead of keeping the last note's values.
    ui->swAnnotationsEditor->setCurrentIndex(kEditPage);
    // The old note is set back before the new one is marked, so only one label is shown as
    // selected.
    if (note* shown = shownNote()) shown->updateStatusLabel(false);
    currentNote = wizard ? wizard->getAnnotation(row) : nullptr;
    if (currentNote) currentNote->updateStatusLabel(true);

    ui->lbAnnotationType->setText(currentNote ? (currentNote->type != 0 ? tr("Warning") : tr("Question")) : QString());
    ui->lbAnnotationTitle->setText(currentNote ? currentNote->noteTitle : QString());
    {
        // Without the blocker, filling the field would run onEditNoteText, and just looking at a
        // note would mark the document as changed.
        const QSignalBlocker block(ui->teEditAnnotation);
        ui->teEditAnnotation->setPlainText(currentNote ? currentNote->noteText : QString());
    }
    showDecision(currentNote ? currentNote->flag : 0);
    if (scene) scene->update();
}

void CmdAnnotations::onAcceptAnnotation()
{
    decideCurrent(1);
}

void CmdAnnotations::onRejectAnnotation()
{
    decideCurrent(2);
}

// Common path of accept (1) and reject (2). It acts on the list's current row, asks first and
// changes the note only after a yes. A missing note counts as not confirmed.
void CmdAnnotations::decideCurrent(int status)
{
    const int row = ui->lwAnnotations->currentRow();
    note* target = wizard ? wizard->getAnnotation(row) : nullptr;
    const bool confirmed =
        target && (status == 1 ? confirmAction(tr("Accept this annotation?"),
                                               tr("Are you sure you want to accept this annotation?"))
                               : confirmAction(tr("Reject this annotation?"),
                                               tr("Are you sure you want to reject this annotation?")));
    if (!confirmed) {
        // The click toggled the button: show the note's status again.
        showDecision(target ? target->flag : 0);
        return;
    }
    target->updateStatusFlagLabel(status, true);
    // The row text is rebuilt after the status call, because rowText reads the flag and drops the
    // mark of a decided note.
    if (QListWidgetItem* item = ui->lwAnnotations->item(row)) item->setText(rowText(target));
    showDecision(status);
    markChanged();
    if (scene) scene->update();
}

// The wizard's note and the list row are removed together, so that the rows after it still match
// their notes. Removing row 1 of three leaves rows 0 and 1, and row 0 is then shown.
void CmdAnnotations::onRemoveAnnotation()
{
    const int row = ui->lwAnnotations->currentRow();
    if (!wizard || !wizard->getAnnotation(row)) return;
    if (!confirmAction(tr("Delete this annotation?"), tr("Are you sure you want to delete this annotation?"))) return;
    if (wizard->getAnnotation(row) == currentNote) currentNote = nullptr;  // deleted next
    wizard->removeAnnotation(row);
    currentNote = nullptr;
    {
        // Taking the current item out moves the selection, which would run onEditNote halfway
        // through the removal. takeItem gives the item to the caller, hence the delete.
        const QSignalBlocker block(ui->lwAnnotations);
        delete ui->lwAnnotations->takeItem(row);
    }
    markChanged();
    refreshExportButton();
    showFirstOrEmpty();
    if (scene) scene->update();
}

// Runs on each change of the text, so the note is always up to date and needs no save step.
void CmdAnnotations::onEditNoteText()
{
    note* target = wizard ? wizard->getAnnotation(ui->lwAnnotations->currentRow()) : nullptr;
    if (!target) return;
    target->noteText = ui->teEditAnnotation->toPlainText();
    markChanged();
}

// ---- files ----

void CmdAnnotations::onSaveNotes()
{
    if (!wizard) return;
    const QFileInfo document(mainWindow ? mainWindow->getDocumentName() : QString());
    // The proposed name is the document's path without its last suffix: "/work/case.v2.abc" gives
    // "/work/case.v2".
    const QString proposed = document.absolutePath() + QLatin1Char('/') + document.completeBaseName();
    QString path = OS_application::getSaveFileName(mainWindow, tr("Save annotations"), proposed,
                                                   QString::fromLatin1(kFilter));
    if (path.isEmpty()) return;
    path = OS_application::completeSuffix(path, QString::fromLatin1(kFilter));
    // Exporting leaves the notes as they are, so the document is not marked as changed.
    if (!writeAnnotationsFile(path, wizard->getNotes()))
        warningMessage(tr("The annotations could not be saved."),
                       tr("The file \"%1\" cannot be written. The annotations are still in the project.")
                           .arg(QDir::toNativeSeparators(path)));
}

// Replaces the whole list with the notes of a file. All questions and the reading come before the
// first change, so a cancel, a read error or a declined question leaves the current notes in
// place.
void CmdAnnotations::onLoadNotes()
{
    if (!wizard) return;
    if (wizard->getAnnotationCount() > 0 &&
        !confirmAction(tr("Import an annotations files?"),
                       tr("Are you sure you want to replace current annotations?\n\nThis will remove all currently "
                          "defined annotations and replace them with imported annotations")))
        return;

    const QFileInfo document(mainWindow ? mainWindow->getDocumentName() : QString());
    const QString path = OS_application::getOpenFileName(mainWindow, tr("Import annotations"),
                                                         document.absolutePath() + QLatin1Char('/'),
                                                         tr("Annotations files (*.vsn)"));
    if (path.isEmpty()) return;

    // A file that cannot be read whole changes nothing: the current notes stay.
    NotesFileData read = readAnnotationsFile(path);
    if (read.failed()) {
        refreshExportButton();
        warningMessage(tr("The annotations cannot be imported."), read.error);
        return;
    }
    // An empty file is valid but would only delete, so it needs a second yes.
    if (read.notes.isEmpty() &&
        !confirmAction(tr("Imported annotations file is empty?"),
                       tr("Are you sure you want to remove all current annotations?\n\nThis operation cannot be "
                          "undone")))
        return;

    {
        const QSignalBlocker block(ui->lwAnnotations);
        ui->lwAnnotations->clear();
    }
    // Forgotten before the wizard drops its notes, so that showFirstOrEmpty does not reach for an
    // old note's label.
    currentNote = nullptr;
    wizard->cleanAnnotations();
    if (!read.notes.isEmpty()) {
        // The labels are built first; then the wizard receives the notes, and the rows are filled
        // from its list.
        for (note* loaded : read.notes) loaded->createNoteLabel(scene, false);
        wizard->onLoadNotes(read.notes);
        const QSignalBlocker block(ui->lwAnnotations);
        fillList();
    }
    showFirstOrEmpty();
    markChanged();
    refreshExportButton();
    if (scene) scene->update();
}

// ---- viewer ----

void CmdAnnotations::onEnableViewerUI(bool enable)
{
    // Switches the page's controls as a group. The bonding and close buttons are not part of it.
    ui->pbAddQuestion->setEnabled(enable);
    ui->pbAddWarning->setEnabled(enable);
    ui->lbAnnotations->setEnabled(enable);
    ui->lwAnnotations->setEnabled(enable);
    ui->pbImportAnnotations->setEnabled(enable);
    ui->pbExportAnnotations->setEnabled(enable);
    ui->lbAnnotationType->setEnabled(enable);
    ui->swAnnotationsEditor->setEnabled(enable);
}

// Sets up the viewer: the built appliance, the tree panel and the tools are prepared from the
// wizard's scheme, and then the page is opened. A second call while started changes nothing.
void CmdAnnotations::initialize()
{
    if (started) {
        qDebug() << "Already started Viewer";
        return;
    }
    started = true;
    qDebug() << "Start Viewer";
    if (!ui || !scene) return;

    ui->pbCloseAnnotations->setVisible(false);
    showBuiltAppliance();

    if (treeView && wizard) {
        const bool tads = wizard->schemeHaveTADS();
        const bool manual = wizard->haveManualTADS();
        const bool upper = wizard->isUpperWorkingArch();
        treeView->setAnnotationsEnabled(true);
        treeView->enabledHelp(false, QString());
        treeView->enableEditAnnotation(false);
        treeView->setEditAnnotationVisibile(false);
        treeView->resetStructureName();
        treeView->resetSupportsName();
        treeView->setOpacityOnOffMode(UPPER_ARCH, false);
        treeView->setOpacityOnOffMode(LOWER_ARCH, false);
        treeView->setOpacityOnOffMode(FRAMEWORK, true);
        treeView->setOpacityOnOffMode(TADS, true);
        treeView->updateTree(tads, false);
        treeView->setElementVisibile(EXPANDER, wizard->schemeHaveExpander());
        treeView->setElementVisibile(TADS, true);
        // The flags are matched by position. The fifth follows tads, and the sixth also needs
        // placement that is not manual, in this call and in showElements.
        treeView->enabledElements(true, true, true, true, tads, tads && !manual, true, false, false, false, false,
                                  false, false, false, false, true);
        treeView->showElements(true, true, true, true, tads, tads && !manual, true, false, false, false, false, false,
                               false, false, false);
        // Only the working arch is visible at the start: for an upper one the upper opacity is 100
        // and the lower 0, otherwise the reverse.
        treeView->setOpacity(UPPER_ARCH, upper ? 100 : 0, true);
        treeView->setOpacity(LOWER_ARCH, upper ? 0 : 100, true);
        treeView->setOpacity(TADS, 0, true);
        if (tads) {
            treeView->setOpacity(SUPPORTS, 100, true);
            // With manual TADS the fasteners start hidden, while the supports are still shown.
            treeView->setOpacity(FASTENERS, manual ? 0 : 100, true);
        }
    }
    if (tools && wizard) tools->workingView(wizard->isUpperWorkingArch());
    if (treeView) treeView->enableToggleAnnotation(scene->haveObjects(), false);
    onEnableViewerUI(scene->haveObjects());
    scene->update();
    // Comes last because it shows the page and handles events. It also sets the export button
    // again by the number of notes, after onEnableViewerUI has set it by the scene's content.
    connectUI();
}
