// Main window: the open project document (title, modified state, new document,
// opening from the system and the recent menu, drag and drop, autosave, closing)
// and the reading of a mesh file given at start-up.
#include "mainwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <sys/stat.h>

#include <easylogging++.h>

#include "AppMeshFiles.h"
#include "Object3D.h"
#include "Tools3D.h"
#include "TreeViewFrame.h"
#include "menu/cmdannotations.h"
#include "menu/cmdeditor.h"
#include "menu/cmdexportmodel.h"
#include "menu/cmdimportmodel.h"
#include "stepcommands.h"
#include "workerdatadef.h"
#include "customopenglscene.h"
#include "modalseam.h"
#include "undoredoObject3D.h"
#include "os_application.h"
#include "preferences.h"
#include "documents/projectfile.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "commandkit.h"

namespace {

// A message box of the program: the window as parent, the common style, the
// application's title.
void prepareDocumentBox(QMessageBox& box, const QString& text, const QString& informative, QMessageBox::Icon icon,
                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    box.setStyleSheet(OS_application::getQMessageBoxCommonStyle());
    box.setWindowTitle(QStringLiteral("Vistrada Designer"));
    box.setText(text);
    box.setInformativeText(informative);
    box.setIcon(icon);
    box.setStandardButtons(buttons);
    box.setDefaultButton(defaultButton);
}

int runBox(QWidget* parent, const QString& text, const QString& informative, QMessageBox::Icon icon,
           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
           QMessageBox::StandardButton defaultButton = QMessageBox::Ok)
{
    QMessageBox box(parent);
    prepareDocumentBox(box, text, informative, icon, buttons, defaultButton);
    return modal::exec(box);
}

using cmdkit::isExistingFile;

// What tells one version of a file from another: device, inode, size and
// modification time (a save of any session replaces the file by a new one).
// Empty when the file cannot be looked at.
QByteArray fileStamp(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return QByteArray();
#if defined(__APPLE__)
    const timespec& modified = st.st_mtimespec;
#else
    const timespec& modified = st.st_mtim;
#endif
    return QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino)) + ':' +
           QByteArray::number(qlonglong(st.st_size)) + ':' + QByteArray::number(qlonglong(modified.tv_sec)) + '.' +
           QByteArray::number(qlonglong(modified.tv_nsec));
}


}  // namespace

// ---------------------------------------------------------------- document state

void MainWindow::setTitle()
{
    const QString name = currentDocument.isEmpty() ? tr("Untitled") : QFileInfo(currentDocument).fileName();
    setWindowTitle(tr("Vistrada Designer %1 - %2 %3")
                       .arg(QString::fromLatin1(kAppVersion), name,
                            documentModified ? QStringLiteral("*") : QString()));
}

void MainWindow::updateDocumentState(const QString& path, bool saved)
{
    ++documentRevision;
    if (!path.isEmpty()) {
        if (isExistingFile(path)) {
            currentDocument = path;
            documentModified = false;
            documentStamp = fileStamp(path);
            refusedExternalOverwrite = false;
        }
    } else {
        documentModified = !saved;
    }
    setTitle();
    if (saveAction) saveAction->setEnabled(documentModified);
    if (saveAsAction) saveAsAction->setEnabled(!currentDocument.isEmpty());
    if (saveCommand) saveCommand->setEnable(documentModified);
}

QString MainWindow::getDocumentName() const
{
    if (!currentDocument.isEmpty()) return currentDocument;
    const QString folder =
        lastPath.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : lastPath;
    return folder + QStringLiteral("/Untitled");
}

bool MainWindow::mayOverwriteDocument(bool autosave)
{
    if (currentDocument.isEmpty() || documentStamp.isEmpty()) return true;
    const QByteArray now = fileStamp(currentDocument);
    if (now.isEmpty() || now == documentStamp) return true;
    if (autosave && refusedExternalOverwrite) return false;
    LOG(INFO) << "Document changed elsewhere since it was opened or saved: " << currentDocument.toStdString();
    const int answer = runBox(
        this, tr("The document was changed elsewhere"),
        tr("The file\n%1\nhas been changed by another program or another Vistrada Designer window since it was "
           "opened or saved here.\n\nReplace it with this document? Choose No to keep that file; this document "
           "can then be saved under another name with \"Save project as...\".")
            .arg(QDir::toNativeSeparators(currentDocument)),
        QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes) return true;
    refusedExternalOverwrite = true;
    return false;
}

void MainWindow::userSaveEnded(bool saved)
{
    if (!closeOnceSaved) return;
    if (!saved || documentModified) {
        closeOnceSaved = false;
        return;
    }
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void MainWindow::noteDocumentWritten(const QString& path)
{
    if (!path.isEmpty() && path == currentDocument) documentStamp = fileStamp(path);
}

void MainWindow::storeLastPath(const QString& file)
{
    const QFileInfo info(file);
    if (info.exists() && !info.isDir()) lastPath = info.absolutePath();
}

bool MainWindow::refuseWhileSaveReadsScene()
{
    // A save behind the busy page is still reading the scene's objects: the
    // open document must not be taken down under it.
    if (!CmdExportModel::isReadingScene()) return false;
    scene->showMessage(tr("Please wait: the document is being saved"), false, false, false);
    return true;
}

bool MainWindow::checkBeforeLoad()
{
    if (currentDocument.isEmpty() && !scene->haveObjects(false)) return true;
    return openNewScene(false);
}

bool MainWindow::openNewScene(bool force)
{
    if (!force && !confirmNewScene()) return false;
    newDocument();
    return true;
}

bool MainWindow::confirmNewScene()
{
    QString informative = tr("All entities will be cleaned!\nAre you sure?");
    if (documentModified) informative = tr("Warning! Unsaved document changes!") + QStringLiteral("\n\n") + informative;
    const int answer = runBox(this, tr("New document"), informative, QMessageBox::Warning,
                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    return answer == QMessageBox::Ok;
}

void MainWindow::closeAnnotationsBeforeReset()
{
    // The annotations page works on the notes and their scene parts (a note in
    // the making included): it is closed before they go, which also unlocks
    // the menus and the step bar. A mode of the tree panel is ended through the
    // panel, so that its buttons end idle too.
    TreeViewFrame* panel = scene ? scene->getTreeViewUI() : nullptr;
    if (panel && panel->isMeasuring()) panel->onMeasures(false);
    if (panel && panel->isEditingAnnotations())
        panel->onEditAnnotations(false);
    else if (annotationsCommand && annotationsCommand->isStarted())
        toggleAnnotationsPage(false);
}

void MainWindow::newDocument()
{
    closeAnnotationsBeforeReset();
    wizard->leaveCurrentStep();
    clearDocument();
}

void MainWindow::clearDocument()
{
    // An open model editor goes first, discarding its changes: it holds a scene
    // model and a copy of its mesh.
    if (editorCommand) editorCommand->leave();
    // So does a structure edit: it holds the copy it sculpts.
    if (localChangesCommand) localChangesCommand->leave();
    // And the running step (a new document has left it already, a discarded
    // load has not): its page and the scene objects it keeps are the old
    // document's.
    if (Command* step = wizard->getCurrentStepCommandTool(); step && step->isStarted()) wizard->leaveCurrentStep();
    deleteTempDocument();
    // The object undo stack is emptied before the scene: its entries hold
    // references to scene objects. The notes take their stems and labels out
    // of the scene before the scene is emptied.
    undoRedo->cleanUndoRedo();
    wizard->cleanAnnotations();
    scene->deleteAll();
    // Nor does a message the old document's steps left on the view.
    scene->hideMessage();
    scene->setLegendVisible(false);
    wizard->reset();
    wizard->resetPrefs(false);
    wizard->disableSecurityChecks(false);
    currentDocument.clear();
    updateDocumentState(QString(), true);
}

void MainWindow::onDiscardLoading()
{
    closeAnnotationsBeforeReset();
    clearDocument();
    runBox(this, tr("Unsupported document"), tr("The selected document is not supported and cannot be opened."),
           QMessageBox::Warning);
}

void MainWindow::cleanUnsupportedDocument()
{
    for (const char* name : {"lbDesigner", "lbExpanderModel", "lbProjectStatus"})
        if (auto* label = findChild<QLabel*>(QLatin1String(name))) label->clear();
    ui->frameFeedBack->hide();
    onDiscardLoading();
    wizard->startCurrentStep();
}

// ---------------------------------------------------------------- opening

void MainWindow::importModel(const QString& path)
{
    if (!projectfile::isProjectPath(path)) return;
    if (path == currentDocument) {
        runBox(this, tr("Open recent document"), tr("The selected document file is already open."),
               QMessageBox::Information);
        return;
    }
    if (!isExistingFile(path)) {
        runBox(this, tr("Open recent document"), tr("The selected document file does not exist!"),
               QMessageBox::Critical);
        if (prefs) prefs->removeRecentDoc(path);
        updateRecentMenu();
        return;
    }
    if (prefs) prefs->appendRecentDoc(path);
    switchToOpenGLArea();
    // The import command asks before replacing an open document.
    if (importCommand) importCommand->import(path);
    updateRecentMenu();
}

void MainWindow::updateRecentMenu()
{
    const QStringList recent = prefs ? prefs->getRecentDocs() : QStringList();
    for (int i = 0; i < recentActions.size() && i < 6; ++i) {
        QAction* action = recentActions.at(i);
        if (!action) continue;
        const QString path = i < recent.size() ? recent.at(i) : QString();
        if (path.isEmpty()) {
            action->setVisible(false);
        } else {
            action->setText(QFileInfo(path).fileName());
            action->setData(path);
            action->setVisible(true);
        }
    }
}

void MainWindow::openRecent(bool)
{
    if (auto* action = qobject_cast<QAction*>(sender())) importModel(action->data().toString());
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()) return;
    // Copied first: opening a document may run a modal question.
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl& url : urls) importModel(url.toLocalFile());
}

// ---------------------------------------------------------------- autosave

void MainWindow::initAutoSaver()
{
    autoSaveTimer = new QTimer;
    connect(autoSaveTimer, &QTimer::timeout, this, qOverload<>(&MainWindow::autoSaveDocument));
    updateAutoSaver();
}

void MainWindow::updateAutoSaver()
{
    if (!autoSaveTimer) return;
    autoSaveTimer->stop();
    if (prefs && prefs->isAutoSaveNotificationActive()) {
        autoSaveTimer->setInterval(prefs->getAutoSaveNotification() * 60000);
        autoSaveTimer->start();
    }
}

void MainWindow::autoSaveDocument()
{
    autoSaveDocument(false);
}

void MainWindow::autoSaveDocument(bool force)
{
    const bool wanted = force || (documentModified && prefs && prefs->isAutoSaveActive());
    if (!wanted) return;
    if (!currentDocument.isEmpty()) {
        if (saveCommand) saveCommand->autosave();
        return;
    }
    scene->showMessage(tr("Remember to save your document"), false, false, false);
    scene->update();
}

// ---------------------------------------------------------------- closing

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A locked interface (a command at work or the busy page) or a model still
    // being read: the window stays. A step that only waits for picks lets the
    // user go, with the question about unsaved work below.
    Command* step = wizard ? wizard->getCurrentStepCommandTool() : nullptr;
    const bool locked = mainMenuBar && !mainMenuBar->isEnabled() && !(step && step->quitAllowedWhileLocked());
    if (locked || startupWatcher) {
        scene->showMessage(tr("Please complete the command before\ntry to close the application!"), false, false,
                           false);
        event->ignore();
        return;
    }

    if (closeOnceSaved) {
        // The save the user asked for on closing has written the document.
        closeOnceSaved = false;
    } else if (documentModified) {
        const int answer = runBox(this, tr("Save document?"), tr("Do you want to save the current document?"),
                                  QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Yes);
        if (answer == QMessageBox::Yes) {
            // The save runs in the background; the window closes when it has
            // written the document (and stays when the save is cancelled or
            // fails: nothing of the design is lost).
            event->ignore();
            closeOnceSaved = true;
            if (saveCommand) saveCommand->save();
            if (!CmdExportModel::isSaving()) closeOnceSaved = false;
            return;
        }
        if (answer != QMessageBox::No) {
            event->ignore();
            return;
        }
    } else if (wizard->getCurrentStep() != 0 || scene->haveObjects(false)) {
        const int answer = runBox(this, tr("Exit from Vistrada Designer"), tr("Are you sure?"), QMessageBox::Warning,
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }

    if (prefs) {
        prefs->setWindowGeometry(saveGeometry());
        prefs->setWindowState(saveState(0));
    }
    undoRedo->cleanUndoRedo();
    scene->deleteAll();
    deleteTempDocument();
    event->accept();
}

// ---------------------------------------------------------------- temporary document

void MainWindow::deleteTempDocument()
{
    if (saveCommand) saveCommand->deleteTempDocument();
}

bool MainWindow::checkTempDocument()
{
    return saveCommand && saveCommand->existTempDocument();
}

void MainWindow::saveTempDocument()
{
    if (saveCommand) saveCommand->saveTempDocument();
}

void MainWindow::loadTempDocument()
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &MainWindow::commandCompleted, this, [this, connection]() {
        disconnect(*connection);
        deleteTempDocument();
        currentDocument.clear();
        updateDocumentState(QString(), false);
    });
}

// ---------------------------------------------------------------- start-up model

void MainWindow::openStartupModel(const QString& path)
{
    if (startupWatcher) return;  // one read at a time
    if (refuseWhileSaveReadsScene()) return;
    if (!checkBeforeLoad()) return;
    // The model goes to the workflow's first step, as an imported one does.
    if (wizard->getCurrentStep() != 0) newDocument();

    startupPath = path;
    startupWatcher = new QFutureWatcher<WorkerDataDef*>(this);
    connect(startupWatcher, &QFutureWatcher<WorkerDataDef*>::finished, this, &MainWindow::startupModelRead);
    showWaiter(true, tr("Loading model..."), true, false);
    LOG(INFO) << "Importing model " << path.toStdString() << " (slot " << stepcommands::upperArchSlot() << ")";
    startupWatcher->setFuture(QtConcurrent::run(workerDataDef, path, stepcommands::upperArchSlot()));
}

void MainWindow::startupModelRead()
{
    QFutureWatcher<WorkerDataDef*>* watcher = startupWatcher;
    startupWatcher = nullptr;
    std::unique_ptr<WorkerDataDef> record(watcher->result());
    watcher->deleteLater();
    showWaiter(false, QString(), true, false);

    meshkernel::Mesh* mesh = record ? record->mesh : nullptr;
    if (record) record->mesh = nullptr;
    const QString path = startupPath;
    Command* choice = wizard->getCommand(0);
    if (!mesh || !choice) {
        delete mesh;
        const QString reason = record ? record->error : QString();
        LOG(INFO) << "Model import failed: " << path.toStdString()
                  << (reason.isEmpty() ? std::string() : ": " + reason.toStdString());
        runBox(this, tr("Open model"), unreadableModelText(path, reason), QMessageBox::Critical);
        emit startupModelFinished(false);
        return;
    }

    // The model it replaces may be open in the model editor.
    if (editorCommand) editorCommand->leave();
    Object3D* object = stepcommands::adoptModel(choice, record->slot, mesh, path);
    if (!object) {
        runBox(this, tr("Open model"), unreadableModelText(path, QString()), QMessageBox::Critical);
        emit startupModelFinished(false);
        return;
    }
    storeLastPath(path);
    tools->fitView();
    emit startupModelFinished(true);
}
