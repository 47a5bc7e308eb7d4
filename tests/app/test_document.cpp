// The open project document of the main window: title and save entries, the
// document name and last folder, New with its question, opening from the system,
// the recent menu and drops, autosave, and the drop of an unsupported document.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "MainWindowTestKit.h"
#include "MessageOnScene.h"
#include "SceneTestKit.h"
#include "customgraphicsview.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "preferences.h"
#include "ui_mainwindow.h"
#include "wizard.h"

namespace {

class Document : public mainwindowtest::MainWindowTest {
protected:
    // A file in the temporary folder.
    QString makeFile(const QString& name, const QByteArray& bytes = "x") { return writeBytes(name, bytes); }
    QMenu* recentMenu() const
    {
        for (QMenu* menu : window->findChildren<QMenu*>())
            if (menu->title() == QStringLiteral("Open recent")) return menu;
        return nullptr;
    }
    QString sceneMessage() const { return scene->getMessageItem()->getMessage(); }
};

TEST_F(Document, TitleAndSaveEntriesFollowTheDocumentState)
{
    QAction* save = fileAction(QStringLiteral("Save project..."));
    QAction* saveAs = fileAction(QStringLiteral("Save project as..."));
    ASSERT_NE(save, nullptr);
    ASSERT_NE(saveAs, nullptr);

    // Start: untitled and clean, the title ends in a blank.
    EXPECT_EQ(window->windowTitle(), title("Untitled", false));
    EXPECT_TRUE(window->windowTitle().endsWith(' '));
    EXPECT_FALSE(window->isDocumentModified());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(saveAs->isEnabled());

    // A change.
    window->updateDocumentState(QString(), false);
    EXPECT_EQ(window->windowTitle(), title("Untitled", true));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_FALSE(saveAs->isEnabled());

    // A path that names no file changes nothing but the refresh.
    window->updateDocumentState(dir.filePath("missing.vsp"), true);
    EXPECT_EQ(window->windowTitle(), title("Untitled", true));
    EXPECT_TRUE(window->getCurrentDocument().isEmpty());
    // Nor does a folder.
    window->updateDocumentState(dir.path(), true);
    EXPECT_TRUE(window->getCurrentDocument().isEmpty());

    // Saved (or opened) as a real file: titled and clean, whatever the flag says.
    const QString file = makeFile("case 12.vsp");
    window->updateDocumentState(file, false);
    EXPECT_EQ(window->getCurrentDocument(), file);
    EXPECT_EQ(window->windowTitle(), title("case 12.vsp", false));
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(saveAs->isEnabled());

    // A change of the titled document.
    window->updateDocumentState(QString(), false);
    EXPECT_EQ(window->windowTitle(), title("case 12.vsp", true));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(saveAs->isEnabled());
    // Recorded as saved again.
    window->updateDocumentState(QString(), true);
    EXPECT_EQ(window->windowTitle(), title("case 12.vsp", false));
    EXPECT_FALSE(save->isEnabled());
}

TEST_F(Document, DocumentNameAndLastFolder)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(window->getLastPath(), documents);
    EXPECT_EQ(window->getDocumentName(), documents + "/Untitled");

    const QString file = makeFile("scan.stl");
    window->storeLastPath(file);
    EXPECT_EQ(window->getLastPath(), QFileInfo(file).absolutePath());
    EXPECT_EQ(window->getDocumentName(), QFileInfo(file).absolutePath() + "/Untitled");

    // A folder and a missing file leave the last folder alone.
    const QString sub = dir.filePath("sub");
    ASSERT_TRUE(QDir().mkpath(sub));
    window->storeLastPath(sub);
    window->storeLastPath(dir.filePath("sub/none.vsp"));
    EXPECT_EQ(window->getLastPath(), QFileInfo(file).absolutePath());

    // A titled document names itself.
    const QString doc = makeFile("d.vsp");
    window->updateDocumentState(doc, true);
    EXPECT_EQ(window->getDocumentName(), doc);
}

TEST_F(Document, NewSceneAsksFirstAndCancelKeepsEverything)
{
    struct Case {
        bool modified;
        QString informative;
    };
    const std::vector<Case> cases = {
        {false, "All entities will be cleaned!\nAre you sure?"},
        {true, "Warning! Unsaved document changes!\n\nAll entities will be cleaned!\nAre you sure?"},
    };
    const QString doc = makeFile("open.vsp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modified ? "modified" : "clean");
        boxes.clear();
        addShell();
        window->updateDocumentState(doc, true);
        if (c.modified) window->updateDocumentState(QString(), false);
        const QString before = window->windowTitle();

        answer = QMessageBox::Cancel;
        EXPECT_FALSE(window->openNewScene(false));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Vistrada Designer");
        EXPECT_EQ(boxes[0].text, "New document");
        EXPECT_EQ(boxes[0].informative, c.informative);
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
        EXPECT_EQ(boxes[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(boxes[0].defaultButton, QMessageBox::Ok);
        // Cancel: nothing changed.
        EXPECT_NE(scene->getObjectByName("upperArch"), nullptr);
        EXPECT_EQ(window->getCurrentDocument(), doc);
        EXPECT_EQ(window->isDocumentModified(), c.modified);
        EXPECT_EQ(window->windowTitle(), before);

        // Ok: the document is cleared.
        answer = QMessageBox::Ok;
        EXPECT_TRUE(window->openNewScene(false));
        EXPECT_FALSE(scene->haveObjects(false));
        EXPECT_TRUE(window->getCurrentDocument().isEmpty());
        EXPECT_FALSE(window->isDocumentModified());
        EXPECT_EQ(window->windowTitle(), title("Untitled", false));
        EXPECT_EQ(window->getWizard()->getCurrentStep(), 0);
    }

    // Forced: no question.
    boxes.clear();
    addShell();
    window->updateDocumentState(QString(), false);
    EXPECT_TRUE(window->openNewScene(true));
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(scene->haveObjects(false));
    EXPECT_FALSE(window->isDocumentModified());
}

TEST_F(Document, CheckBeforeLoadAsksOnlyWhenSomethingIsOpen)
{
    EXPECT_TRUE(window->checkBeforeLoad());
    EXPECT_TRUE(boxes.empty());

    addShell();
    answer = QMessageBox::Cancel;
    EXPECT_FALSE(window->checkBeforeLoad());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(scene->getObjectByName("upperArch"), nullptr);

    // A titled document with an empty scene asks too.
    answer = QMessageBox::Ok;
    EXPECT_TRUE(window->checkBeforeLoad());
    window->updateDocumentState(makeFile("t.vsp"), true);
    boxes.clear();
    EXPECT_TRUE(window->checkBeforeLoad());
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(Document, ImportModelChecksThePathAndKeepsTheRecentList)
{
    auto* workArea = window->getUI()->swWorkArea;
    workArea->setCurrentIndex(1);

    // Not a project file: ignored without a word, also when it exists (a ".vsp"
    // inside the name or the folder's name makes no project).
    QDir(dir.path()).mkdir("casi.vsp.d");
    for (const QString& path : {makeFile("scan.stl"), dir.filePath("missing.stl"), QString(), makeFile("a.vsp.stl"),
                                makeFile("casi.vsp.d/scan.stl")}) {
        window->importModel(path);
        EXPECT_TRUE(boxes.empty()) << path.toStdString();
    }
    EXPECT_EQ(workArea->currentIndex(), 1);

    // The document that is open.
    const QString open = makeFile("open.vsp");
    window->updateDocumentState(open, true);
    window->importModel(open);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Open recent document");
    EXPECT_EQ(boxes[0].informative, "The selected document file is already open.");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(window->getCurrentDocument(), open);

    // A project that exists (its suffix in any case) goes to the front of the
    // recent list and the 3D view shows; with a document open, the open command
    // first asks to start anew (here the user cancels, so the open document stays).
    const QString other = makeFile("OTHER.VSP");
    boxes.clear();
    answer = QMessageBox::Cancel;
    window->importModel(other);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "New document");
    EXPECT_EQ(window->getCurrentDocument(), open);
    EXPECT_EQ(prefs->getRecentDocs().value(0), other);
    EXPECT_EQ(workArea->currentIndex(), 0);
    boxes.clear();
    answer = QMessageBox::Ok;

    // It vanishes: "does not exist", and it leaves the recent list.
    ASSERT_TRUE(QFile::remove(other));
    window->importModel(other);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Open recent document");
    EXPECT_EQ(boxes[0].informative, "The selected document file does not exist!");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_FALSE(prefs->getRecentDocs().contains(other));

    // A folder whose name contains ".vsp" is no document either.
    const QString folder = dir.filePath("folder.vsp");
    ASSERT_TRUE(QDir().mkpath(folder));
    boxes.clear();
    window->importModel(folder);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
}

TEST_F(Document, RecentMenuShowsTheStoredDocuments)
{
    QMenu* menu = recentMenu();
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 6);
    for (QAction* action : actions) EXPECT_FALSE(action->isVisible());

    const QString a = makeFile("a.vsp");
    const QString b = makeFile("b.vsp");
    const QString gone = makeFile("gone.vsp");
    prefs->appendRecentDoc(a);
    prefs->appendRecentDoc(gone);
    prefs->appendRecentDoc(b);  // b, gone, a
    ASSERT_TRUE(QFile::remove(gone));
    window->updateRecentMenu();

    // Slots keep their places: the vanished file leaves slot 1 empty.
    EXPECT_TRUE(actions[0]->isVisible());
    EXPECT_EQ(actions[0]->text(), "b.vsp");
    EXPECT_EQ(actions[0]->data().toString(), b);
    EXPECT_FALSE(actions[1]->isVisible());
    EXPECT_TRUE(actions[2]->isVisible());
    EXPECT_EQ(actions[2]->text(), "a.vsp");
    EXPECT_EQ(actions[2]->data().toString(), a);
    for (int i = 3; i < 6; ++i) EXPECT_FALSE(actions[i]->isVisible());

    // Picking an entry opens it (here: already open -> the notice). The menu
    // keeps the entries disabled while project files cannot be loaded.
    for (QAction* action : actions) action->setEnabled(true);
    window->updateDocumentState(a, true);
    actions[2]->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].informative, "The selected document file is already open.");

    // Picking an entry whose file was deleted meanwhile: the box, and the entry goes.
    ASSERT_TRUE(QFile::remove(b));
    boxes.clear();
    actions[0]->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].informative, "The selected document file does not exist!");
    EXPECT_FALSE(actions[0]->isVisible());

    // A slot called without an action as sender does nothing.
    boxes.clear();
    window->openRecent(false);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Document, DragAndDropOfFiles)
{
    QMimeData withUrls;
    const QString stl = makeFile("scan.stl");
    const QString missing = dir.filePath("missing.vsp");
    withUrls.setUrls({QUrl::fromLocalFile(stl), QUrl::fromLocalFile(missing), QUrl("https://example.invalid/x.vsp")});
    QMimeData textOnly;
    textOnly.setText("hello");

    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &withUrls, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);

    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &textOnly, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());

    // The drop: the mesh file and the remote address are ignored, the missing
    // project gives its box.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &withUrls, Qt::LeftButton, Qt::NoModifier);
    window->dropEvent(&drop);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].informative, "The selected document file does not exist!");
    EXPECT_FALSE(scene->haveObjects(false));

    // Dropped on the 3D view, the same files reach the window.
    QDropEvent onView(QPointF(5, 5), Qt::CopyAction, &withUrls, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->getUI()->OGLWidget->viewport(), &onView);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].informative, "The selected document file does not exist!");

    // A dropped project that exists is recorded and the 3D view shows.
    const QString project = makeFile("p.vsp");
    QMimeData one;
    one.setUrls({QUrl::fromLocalFile(project)});
    QDropEvent dropProject(QPointF(5, 5), Qt::CopyAction, &one, Qt::LeftButton, Qt::NoModifier);
    window->getUI()->swWorkArea->setCurrentIndex(1);
    window->dropEvent(&dropProject);
    EXPECT_EQ(prefs->getRecentDocs().value(0), project);
    EXPECT_EQ(window->getUI()->swWorkArea->currentIndex(), 0);
}

TEST_F(Document, AutoSaveTimerFollowsThePreference)
{
    struct Case {
        int minutes;
        bool active;
        int interval;
    };
    for (const Case& c : {Case{0, false, 0}, Case{-1, false, 0}, Case{5, true, 300000}, Case{1, true, 60000}}) {
        SCOPED_TRACE(c.minutes);
        prefs->setAutoSaveNotification(c.minutes);
        MainWindow other(prefs);
        QTimer* timer = other.getAutoSaveTimer();
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->isActive(), c.active);
        EXPECT_FALSE(timer->isSingleShot());
        if (c.active) {
            EXPECT_EQ(timer->interval(), c.interval);
        }
    }
}

TEST_F(Document, AutoSaveRemindsToSaveAnUntitledDocument)
{
    const QString reminder = "Remember to save your document";
    scene->getMessageItem()->setMessage(QString());

    // Clean document, or autosave off: nothing.
    prefs->setAutoSaveActive(true);
    window->autoSaveDocument(false);
    EXPECT_TRUE(sceneMessage().isEmpty());
    prefs->setAutoSaveActive(false);
    window->updateDocumentState(QString(), false);
    window->autoSaveDocument(false);
    EXPECT_TRUE(sceneMessage().isEmpty());

    // Modified, untitled, autosave on: the reminder on the view.
    prefs->setAutoSaveActive(true);
    window->autoSaveDocument(false);
    EXPECT_EQ(sceneMessage(), reminder);

    // Forced: whatever the state.
    scene->getMessageItem()->setMessage(QString());
    prefs->setAutoSaveActive(false);
    window->updateDocumentState(QString(), true);
    window->autoSaveDocument(true);
    EXPECT_EQ(sceneMessage(), reminder);

    // The timer's tick takes the same path.
    scene->getMessageItem()->setMessage(QString());
    prefs->setAutoSaveActive(true);
    window->updateDocumentState(QString(), false);
    QTimer* timer = window->getAutoSaveTimer();
    timer->setInterval(0);
    timer->start();
    EXPECT_TRUE(scenetest::waitFor([&] { return sceneMessage() == reminder; }, 5000));
    timer->stop();

    // A titled document is saved by the save command, not reminded.
    scene->getMessageItem()->setMessage(QString());
    window->updateDocumentState(makeFile("t.vsp"), true);
    window->updateDocumentState(QString(), false);
    window->autoSaveDocument(false);
    EXPECT_TRUE(sceneMessage().isEmpty());
}

TEST_F(Document, UnsupportedDocumentIsDropped)
{
    addShell();
    window->updateDocumentState(makeFile("bad.vsp"), true);
    window->updateDocumentState(QString(), false);
    window->onDiscardLoading();
    EXPECT_FALSE(scene->haveObjects(false));
    EXPECT_TRUE(window->getCurrentDocument().isEmpty());
    EXPECT_EQ(window->windowTitle(), title("Untitled", false));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unsupported document");
    EXPECT_EQ(boxes[0].informative, "The selected document is not supported and cannot be opened.");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes[0].buttons, QMessageBox::Ok);
}

TEST_F(Document, TemporaryDocumentReactionRunsOnce)
{
    // No save command yet: there is no temporary document.
    EXPECT_FALSE(window->checkTempDocument());

    window->updateDocumentState(makeFile("t.vsp"), true);
    window->loadTempDocument();
    emit window->commandCompleted();
    EXPECT_TRUE(window->getCurrentDocument().isEmpty());
    EXPECT_TRUE(window->isDocumentModified());

    // The reaction disconnected itself.
    window->updateDocumentState(makeFile("u.vsp"), true);
    emit window->commandCompleted();
    EXPECT_FALSE(window->getCurrentDocument().isEmpty());
    EXPECT_FALSE(window->isDocumentModified());
}

}  // namespace
