// The project save command: writes the open design as a project file (".vsp").
//
// The main window holds two instances: "Save project..." (document action and
// overwrite set: saves over the open project's file when it exists, otherwise
// asks for a name; also the autosave and the save offered when closing) and
// "Save project as..." (document action only: always asks for a name).
//
// A save takes a snapshot of the scene's object lists and of the wizard's
// document state on the GUI thread and writes it on the global thread pool
// behind the busy page (the result comes back to processCompleted()). The
// autosave shows no busy page: it assembles the file on the GUI thread, from
// the scene as it is at that moment, and only the write runs on the pool while
// the user goes on working. The writer replaces the target only
// when the whole file has been written, so a failed save leaves the previous
// file as it was; the user is told, and the document keeps its modified mark.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>

#include "command.h"

struct WorkerDataEM;
template <typename T>
class QFutureWatcher;

class CmdExportModel : public Command {
    Q_OBJECT
public:
    CmdExportModel(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                   int selectionFilter, MainWindow* mainWindow);
    // Waits for a background save still running and frees its snapshot.
    ~CmdExportModel() override;
    CmdExportModel(const CmdExportModel&) = delete;
    CmdExportModel& operator=(const CmdExportModel&) = delete;

    void setDocAction(bool value) { docAction = value; }
    void setDocOverwrite(bool value) { docOverwrite = value; }
    bool getDocAction() const { return docAction; }
    bool getDocOverwrite() const { return docOverwrite; }

    // runCommand().
    void save();
    // Saves over the open project's file, without the busy page, when both
    // flags are set, the scene has a shell and the document names an existing
    // file; otherwise nothing. The file's content is fixed when the call
    // returns; the document becomes clean when the write ends, unless it
    // changed meanwhile.
    void autosave();
    // Builds the snapshot and writes it on the pool (behind the busy page
    // unless the in-background flag is clear: the autosave).
    void longRun();

    // The temporary autosave document (no caller in the workflow): a private
    // folder of this user and run in the temporary folder, holding
    // "tempDocument.vsp".
    void saveTempDocument();
    void deleteTempDocument();
    bool existTempDocument();
    // Path of the temporary document; the folder is created (rights 0700) on
    // first use and removed when the program ends. Empty when no private folder
    // could be made.
    static QString tempDocumentPath(QString const& tempFolder);

    // True while a background save of any instance is running.
    static bool isSaving();
    // True while a background save reads the scene's objects (any save but an
    // autosave): nothing may remove scene objects meanwhile.
    static bool isReadingScene();
    // Path of the save in progress (or of the last one).
    QString getPath() const { return path; }

public slots:
    void runCommand() override;
    void processCompleted() override;

private:
    // Fills a snapshot (a new one unless given): the scene's object lists (the
    // shells it owns listed too) and, unless tempOnly, the wizard's document
    // state and the designer from the preferences.
    WorkerDataEM* makeSnapshot(QString const& target, bool tempOnly, WorkerDataEM* into = nullptr) const;
    // The running step's work in progress kept for the save (Command::
    // keepWorkInProgress); what it cannot keep is told: the user's save asks
    // whether to save without it (false: not saved), an autosave says so on
    // the view.
    bool keepStepWork(WorkerDataEM& snapshot, bool autosave);
    void startBackground(WorkerDataEM* snapshot);
    // A saved file: the document becomes it, clean; recent documents and folder.
    void recordSaved(QString const& savedPath, bool temporary);
    // A failed write: the overlay log line and a box for the user. Failed
    // autosaves share one box: while it is open, a later failure updates it
    // (how many, the last time, the last reason) instead of opening another.
    void reportFailure(QString const& failedPath, QString const& reason, bool autosave = false);

    QString path;
    bool docAction = true;
    bool docOverwrite = false;
    bool tempSave = false;
    bool inBackground = true;

    // The box of failed autosaves while it is open, and the failures it tells.
    QPointer<QMessageBox> autosaveFailureBox;
    int autosaveFailures = 0;

    // Running background saves of this instance (at most one in practice).
    QList<QFutureWatcher<WorkerDataEM*>*> watchers;
};
