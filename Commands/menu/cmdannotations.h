// The annotations tool: lists the project's notes on the annotations page, adds
// a question or a warning pinned to a picked point of a model, edits a note's
// text, accepts, rejects or removes notes, and exchanges the whole list with an
// annotations file (".vsn"). The notes live in the wizard's list; this command
// is their only editor. The main window opens and closes the page with
// direct_execution.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>

#include "Vec.h"
#include "command.h"

class note;

class CmdAnnotations : public Command {
    Q_OBJECT
public:
    CmdAnnotations(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                   int selectionFilter, MainWindow* mainWindow);
    ~CmdAnnotations() override;

    bool isCompleted() override { return true; }
    bool isDefined() override { return true; }
    void cleanResults() override {}
    // The viewer start: sets the scene up for viewing the design, then opens the page.
    void initialize() override;
    void leave() override;

    // Opens (true) or closes (false) the page; called by the main window.
    void direct_execution(bool on);
    void connectUI();
    void disconnecUI();
    // Drops a note still being created and shows the edit page.
    void cleanOnExit();
    // Starts creating newNote: picking on, list and file buttons off, "pageAdd".
    void addNewNote();

    // The row text of a note in the list.
    static QString rowText(note const* annotation);

    note* getCurrentNote() const { return currentNote; }
    note* getNewNote() const { return newNote; }
    bool isAnchorPicked() const { return anchorPicked; }

public slots:
    void onApply() override;
    void onAddQuestion();
    void onAddWarning();
    void onConfirmNewAnnotation();
    void onCancelNewAnnotation();
    void onAddNoteEdited();
    void onAddNoteEdited(QString const& text);
    void onAcceptAnnotation();
    void onRejectAnnotation();
    void onRemoveAnnotation();
    void onEditNoteText();
    void onEditNote(int row);
    void onSaveNotes();
    void onLoadNotes();
    void onEnableViewerUI(bool enable);
    void onPointPickedOnMesh(meshkernel::point point, int face, QString const& name);
    void onBack();
    void onBondingEdit();

private:
    // The current note, or null once the wizard no longer lists it.
    note* shownNote();
    void startNewNote(int type);
    // Deletes the note being created with its scene parts and ends picking.
    void dropNewNote();
    // Buttons of the list and the files back on, export only with notes.
    void enableListButtons();
    void refreshExportButton();
    // Checked state and text of the accept and reject buttons by the status.
    void showDecision(int status);
    // Shows row 0 on the edit page, or the empty page without rows.
    void showFirstOrEmpty();
    void decideCurrent(int status);
    void fillList();
    void markChanged();

    note* currentNote = nullptr;  // owned by the wizard
    note* newNote = nullptr;      // owned here until confirmed
    bool anchorPicked = false;
    QList<QMetaObject::Connection> connections;
};
