#include "cmdexportmodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QSet>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTime>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#include <easylogging++.h>

#include "Object3D.h"
#include "customopenglscene.h"
#include "jobteardown.h"
#include "modalseam.h"
#include "mainwindow.h"
#include "os_application.h"
#include "preferences.h"
#include "documents/projectfile.h"
#include "wizard.h"
#include "commandkit.h"

namespace {

// Background saves running in the whole program (GUI thread only): one save at
// a time, and no autosave over a file being written.
int g_runningSaves = 0;
// The running saves whose writer reads scene objects (every save but the
// autosave, which hands the writer finished bytes).
QSet<const void*> g_sceneReaders;

// Lets the running background saves end, their completion slots included,
// holding back user input meanwhile. What can still be running when the user
// saves is an autosave (the others keep the busy page up), and it only writes
// bytes that are already assembled.
void waitForRunningSaves()
{
    while (g_runningSaves > 0)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

using cmdkit::isExistingFile;

// The private folder of the temporary document: made on first use inside the
// temporary folder with a random name and rights 0700 (QTemporaryDir), so no
// other user can pre-create, read or redirect the document; removed with its
// content when the program ends.
std::unique_ptr<QTemporaryDir>& tempFolderHolder()
{
    static std::unique_ptr<QTemporaryDir> holder;
    return holder;
}

QString existingTempDocument()
{
    const auto& holder = tempFolderHolder();
    if (!holder || !holder->isValid()) return QString();
    return holder->filePath(QStringLiteral("tempDocument.vsp"));
}

}  // namespace

CmdExportModel::CmdExportModel(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType,
                               int selectionFilter, MainWindow* mainWindow)
    : Command(action, button, checkable, entityType, selectionFilter, mainWindow)
{
}

CmdExportModel::~CmdExportModel()
{
    // A save still running reads scene objects: let it end before the window
    // takes the scene down, and free its snapshot.
    for (QFutureWatcher<WorkerDataEM*>* watcher : watchers) {
        g_sceneReaders.remove(watcher);
        dropJob(watcher, this);
        --g_runningSaves;
    }
    watchers.clear();
}

bool CmdExportModel::isSaving()
{
    return g_runningSaves > 0;
}

bool CmdExportModel::isReadingScene()
{
    return !g_sceneReaders.isEmpty();
}

void CmdExportModel::save()
{
    runCommand();
}

// ---------------------------------------------------------------- choosing the target

void CmdExportModel::runCommand()
{
    if (!docAction || !scene || !mainWindow || !scene->haveObjects(false)) return;
    // One save at a time: an autosave still writing ends first, and then the
    // user's save runs (it must not be dropped).
    waitForRunningSaves();

    const QString documentName = mainWindow->getDocumentName();
    QString target;
    if (docOverwrite && isExistingFile(documentName)) {
        // Another session may have written the file meanwhile: asked first.
        if (!mainWindow->mayOverwriteDocument(false)) return;
        target = documentName;
    } else {
        const QFileInfo info(documentName);
        const QString proposed = info.path() + QLatin1Char('/') + info.completeBaseName();
        const QString filter = QStringLiteral("Scene Model Files (*.vsp)");
        // Whatever dialog answered, the project keeps its ".vsp": the window
        // opens only such files again (recent documents, drops).
        target = OS_application::completeSuffix(
            OS_application::getSaveFileName(mainWindow, tr("Save document"), proposed, filter), filter);
        // A project saved under a new name carries no order.
        if (!target.isEmpty() && wizard) wizard->resetPyrelleCase();
    }

    // Repaint after the dialog; no user input in between, so nothing can start
    // another save or change the scene before the snapshot is taken. An
    // autosave started while the dialog was open ends first.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (target.isEmpty()) return;
    waitForRunningSaves();
    if (!scene->haveObjects(false)) return;
    path = target;
    longRun();
}

void CmdExportModel::autosave()
{
    if (!docAction || !docOverwrite || !scene || !mainWindow || !scene->haveObjects(false)) return;
    // A background save is writing (perhaps this very file): the next autosave
    // catches up, the document stays modified meanwhile.
    if (isSaving()) return;
    const QString documentName = mainWindow->getDocumentName();
    if (!isExistingFile(documentName)) return;
    if (!mainWindow->mayOverwriteDocument(true)) return;

    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (isSaving()) return;
    path = documentName;
    inBackground = false;
    longRun();
}

// ---------------------------------------------------------------- writing

WorkerDataEM* CmdExportModel::makeSnapshot(QString const& target, bool tempOnly, WorkerDataEM* into) const
{
    auto* snapshot = into ? into : new WorkerDataEM;
    snapshot->path = target;
    if (!tempOnly && wizard) {
        snapshot->scheme = wizard->getWizardScheme();
        snapshot->prefs = wizard->getLocalProcessPrefs();
        snapshot->pyrelle = wizard->getPyrelleData();
        snapshot->notes = wizard->getNotes();
        snapshot->openStep = int(wizard->getCurrentStepCommand());
    }
    if (scene) {
        snapshot->objects = scene->getAllObject(false);
        // A shell made for the file takes the place of the scene's of its name.
        for (const auto& owned : snapshot->ownedObjects) {
            snapshot->objects.removeIf([&owned](const Object3D* o) { return o->getName() == owned->getName(); });
            snapshot->objects << owned.get();
        }
        snapshot->axes = scene->getAllAxis();
        snapshot->curves = scene->getAllCurves();
        snapshot->planes = scene->getAllPlanes();
        snapshot->markers = scene->getAllMarkers();
    }
    if (!tempOnly && prefs) {
        snapshot->designerName = prefs->getDesignerName();
        snapshot->designerEmail = prefs->getDesignerEmail();
    }
    return snapshot;
}

bool CmdExportModel::keepStepWork(WorkerDataEM& snapshot, bool autosave)
{
    Command* step = wizard ? wizard->getCurrentStepCommandTool() : nullptr;
    if (!step || !step->isStarted()) return true;
    step->keepWorkInProgress(snapshot);
    const QStringList lost = step->workNotKept();
    if (lost.isEmpty()) return true;
    LOG(INFO) << (autosave ? "Autosave" : "Save") << " without the open step's work: "
              << lost.join(QStringLiteral("; ")).toStdString();
    const QString list = QStringLiteral("- ") + lost.join(QStringLiteral("\n- "));
    if (autosave) {
        // The request of a step waiting for a pick stays under it.
        QString text = tr("Autosaved without this work of the open step:\n%1").arg(list);
        if (!step->pickRequest().isEmpty()) text += QStringLiteral("\n\n") + step->pickRequest();
        if (scene) scene->showMessage(text, false, true);
        return true;
    }
    return confirmAction(tr("Save document"), tr("This work of the open step cannot be kept in the file:\n%1\n\n"
                                                 "Save the document without it?")
                                                  .arg(list));
}

void CmdExportModel::longRun()
{
    const bool background = inBackground;
    // The foreground mode lasts for one save, whatever happens below.
    inBackground = true;

    // The work inside the open step first, so that the file holds it.
    auto owned = std::make_unique<WorkerDataEM>();
    if (!keepStepWork(*owned, !background)) return;
    WorkerDataEM* snapshot = makeSnapshot(path, false, owned.release());
    if (snapshot->objects.isEmpty()) {
        delete snapshot;
        return;
    }
    if (background) {
        mainWindow->showWaiter(true, tr("Saving document"), true, false);
        startBackground(snapshot);
        return;
    }

    // Autosave: the user keeps working. The file is assembled here, from the
    // scene as it is now, and only written on the pool, without the busy page;
    // the worker reads no scene object.
    snapshot->assembled = assembleProject(*snapshot);
    snapshot->autosave = true;
    snapshot->documentRevision = mainWindow->getDocumentRevision();
    startBackground(snapshot);
}

void CmdExportModel::startBackground(WorkerDataEM* snapshot)
{
    auto* watcher = new QFutureWatcher<WorkerDataEM*>;
    connect(watcher, &QFutureWatcherBase::finished, this, &CmdExportModel::processCompleted);
    watchers.append(watcher);
    ++g_runningSaves;
    if (snapshot->assembled.isEmpty()) g_sceneReaders.insert(watcher);
    WorkerDataEM* (*writer)(WorkerDataEM*) = &workervsp;
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), writer, snapshot));
}

void CmdExportModel::processCompleted()
{
    auto* watcher = dynamic_cast<QFutureWatcher<WorkerDataEM*>*>(sender());
    if (!watcher || !watchers.contains(watcher)) return;
    watcher->disconnect(this);
    watchers.removeOne(watcher);
    g_sceneReaders.remove(watcher);
    --g_runningSaves;
    std::unique_ptr<WorkerDataEM> snapshot(watcher->result());
    watcher->deleteLater();

    const bool temporary = tempSave;
    tempSave = false;
    if (!snapshot || !snapshot->autosave) {
        // The busy page goes first, so that a failure box is not shown over it.
        if (mainWindow) mainWindow->showWaiter(false, QString(), true, false);
    }

    if (!snapshot) {
        if (mainWindow) mainWindow->userSaveEnded(false);
        return;
    }
    if (!snapshot->saved) {
        reportFailure(snapshot->path, snapshot->error, snapshot->autosave);
        if (mainWindow && !snapshot->autosave) mainWindow->userSaveEnded(false);
        return;
    }
    // The file this window wrote is the one it knows from now on, whatever the
    // document did meanwhile.
    if (!temporary && mainWindow) mainWindow->noteDocumentWritten(snapshot->path);
    // An autosave whose document changed while it was written (an edit, a
    // new or opened document) saved an older state: the file is written, but
    // the document keeps its state and the next autosave catches up.
    if (snapshot->autosave && autosaveFailureBox)
        autosaveFailureBox->setInformativeText(
            tr("The autosave succeeded at %1: the document is saved.")
                .arg(QTime::currentTime().toString(Qt::ISODate)));
    if (snapshot->autosave && mainWindow && mainWindow->getDocumentRevision() != snapshot->documentRevision) {
        LOG(INFO) << "Saved file " << snapshot->path.toStdString() << " (the document changed meanwhile)";
        return;
    }
    recordSaved(snapshot->path, temporary);
    if (mainWindow && !snapshot->autosave && !temporary) mainWindow->userSaveEnded(true);
}

void CmdExportModel::recordSaved(QString const& savedPath, bool temporary)
{
    LOG(INFO) << "Saved file " << savedPath.toStdString();
    // The temporary document is no document of the user's: it changes neither
    // the open document nor the recent list.
    if (temporary) return;
    if (mainWindow) mainWindow->updateDocumentState(savedPath, false);
    if (scene) scene->appendOverlayLogMessage(QStringLiteral("Saved file %1").arg(savedPath), false);
    if (prefs) prefs->appendRecentDoc(savedPath);
    if (mainWindow) {
        mainWindow->updateRecentMenu();
        mainWindow->storeLastPath(savedPath);
    }
}

void CmdExportModel::reportFailure(QString const& failedPath, QString const& reason, bool autosave)
{
    LOG(ERROR) << "Error saving file " << failedPath.toStdString()
               << (reason.isEmpty() ? std::string() : ": " + reason.toStdString());
    if (scene) scene->appendOverlayLogMessage(QStringLiteral("Error saving file %1").arg(failedPath), false);
    // The document keeps its state (a modified document keeps its "*"); the
    // writer replaces a file only once it is complete, so an existing file of
    // that name is as it was. The reason is the system's own ("No space left on
    // device", "Permission denied").
    const QString why = reason.isEmpty()
                            ? tr("Check that the folder exists and can be written, and that the disk is not full.")
                            : tr("Reason: %1.").arg(reason);
    QString text = tr("The document could not be saved to\n%1\n\n%2\n"
                      "An existing file of that name was left unchanged; the document is not saved.")
                       .arg(QDir::toNativeSeparators(failedPath), why);
    if (!autosave) {
        warningMessage(tr("Error saving file"), text);
        return;
    }
    // The autosave runs again every few minutes and at every step: while its
    // box is open (its modal loop runs the timers), a failure again updates
    // that box rather than stacking a new one on it.
    ++autosaveFailures;
    if (autosaveFailures > 1)
        text += QStringLiteral("\n\n") + tr("The autosave has failed %1 times; the last time at %2.")
                                             .arg(autosaveFailures)
                                             .arg(QTime::currentTime().toString(Qt::ISODate));
    if (autosaveFailureBox) {
        autosaveFailureBox->setInformativeText(text);
        return;
    }
    QMessageBox box(mainWindow);
    box.setStyleSheet(OS_application::getQMessageBoxCommonStyle());
    box.setWindowTitle(QStringLiteral("Vistrada Designer"));
    box.setText(tr("Error saving file"));
    box.setInformativeText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setIcon(QMessageBox::Warning);
    autosaveFailureBox = &box;
    modal::exec(box);
    autosaveFailureBox = nullptr;
    autosaveFailures = 0;
}

// ---------------------------------------------------------------- temporary document

QString CmdExportModel::tempDocumentPath(QString const& tempFolder)
{
    auto& holder = tempFolderHolder();
    // A folder removed meanwhile (a cleaner of the temporary folder) is made anew.
    if (!holder || !holder->isValid() || !QFileInfo(holder->path()).isDir()) {
        const QString base = tempFolder.isEmpty() ? QDir::tempPath() : tempFolder;
        holder = std::make_unique<QTemporaryDir>(base + QStringLiteral("/vistrada-XXXXXX"));
        if (!holder->isValid()) {
            LOG(ERROR) << "No private folder for the temporary document in " << base.toStdString();
            holder.reset();
            return QString();
        }
        // QTemporaryDir makes it 0700 already; say so explicitly.
        QFile::setPermissions(holder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
    }
    return existingTempDocument();
}

void CmdExportModel::saveTempDocument()
{
    if (!scene || !mainWindow || !scene->haveObjects(false) || isSaving()) return;
    const QString target = tempDocumentPath(prefs ? prefs->getTempPath() : QString());
    if (target.isEmpty()) {
        reportFailure(QStringLiteral("tempDocument.vsp"), QString());
        return;
    }
    WorkerDataEM* snapshot = makeSnapshot(target, true);
    if (snapshot->objects.isEmpty() && snapshot->axes.isEmpty() && snapshot->curves.isEmpty() &&
        snapshot->planes.isEmpty() && snapshot->markers.isEmpty()) {
        delete snapshot;
        return;
    }
    tempSave = true;
    mainWindow->showWaiter(true, tr("Saving document"), true, false);
    startBackground(snapshot);
}

void CmdExportModel::deleteTempDocument()
{
    const QString file = existingTempDocument();
    if (!file.isEmpty() && QFileInfo::exists(file)) QFile::remove(file);
}

bool CmdExportModel::existTempDocument()
{
    const QString file = existingTempDocument();
    return !file.isEmpty() && isExistingFile(file);
}
