// Saving projects through the main window's save commands: the Save and Save-as
// entries with their dialog, the background write behind the busy page, the
// autosave over the open file, the recent documents, failures (the previous file
// stays as it was, the user is told, the document stays modified) and the
// private temporary document.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QElapsedTimer>
#include <QMessageBox>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <sys/resource.h>
#include <vector>

#include <gtest/gtest.h>

#include "Curve3D.h"
#include "MainWindowTestKit.h"
#include "Mesh.h"
#include "Object3D.h"
#include "Plane3D.h"
#include "TestMeshes.h"
#include "menu/cmdexportmodel.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "preferences.h"
#include "documents/projectfile.h"
#include "wizard.h"

namespace {

// Writes beyond `limit` bytes fail (EFBIG) while alive: a full disk, also for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit next = saved;
        next.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &next);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }

private:
    rlimit saved{};
    void (*previous)(int) = nullptr;
};

class Save : public mainwindowtest::MainWindowTest {
protected:
    // A new shell: a change of the document.
    void addShell(const QString& name = QStringLiteral("upperArch"))
    {
        MainWindowTest::addShell(name);
        window->updateDocumentState(QString(), false);
    }
    // Saves the document through "Save project..." under `path` (asked for when
    // the document has no file) and waits for the write.
    void saveAs(const QString& path)
    {
        fileAnswer = path;
        fileAction(QStringLiteral("Save project..."))->trigger();
        ASSERT_TRUE(waitSaved());
    }
};

TEST_F(Save, FirstSaveAsksForANameAndRecordsTheDocument)
{
    addShell();
    window->getWizard()->setPyrelleOrderID(QStringLiteral("order-7"));
    QAction* save = fileAction(QStringLiteral("Save project..."));
    ASSERT_TRUE(save->isEnabled());

    // Cancelled: nothing is written, nothing changes.
    fileAnswer.clear();
    save->trigger();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].caption, "Save document");
    EXPECT_EQ(requests[0].filter, "Scene Model Files (*.vsp)");
    EXPECT_EQ(requests[0].directory, window->getLastPath() + "/Untitled");
    EXPECT_FALSE(CmdExportModel::isSaving());
    EXPECT_EQ(window->windowTitle(), title("Untitled", true));
    EXPECT_EQ(window->getWizard()->getPyrelleOrderID(), "order-7");

    // A name without suffix: the dialog completes it. The write runs behind the
    // busy page, which locks the menu bar until it ends.
    fileAnswer = dir.filePath("case");
    const QString path = dir.filePath("case.vsp");
    save->trigger();
    EXPECT_TRUE(CmdExportModel::isSaving());
    EXPECT_FALSE(window->getMenuBar()->isEnabled());
    // A project saved under a new name carries no order.
    EXPECT_TRUE(window->getWizard()->getPyrelleOrderID().isEmpty());
    ASSERT_TRUE(waitSaved());
    EXPECT_TRUE(window->getMenuBar()->isEnabled());

    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(window->getCurrentDocument(), path);
    EXPECT_EQ(window->windowTitle(), title("case.vsp", false));
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(fileAction(QStringLiteral("Save project as..."))->isEnabled());
    EXPECT_EQ(prefs->getRecentDocs().value(0), path);
    EXPECT_EQ(window->getLastPath(), QFileInfo(path).absolutePath());
    const QByteArray written = bytesOf(path);
    ASSERT_GE(written.size(), 8);
    EXPECT_EQ(written.left(4), QByteArray::fromHex("DADAC0C0"));

    // Modified again: Save writes over the file without asking.
    addShell(QStringLiteral("lowerArch"));
    requests.clear();
    save->trigger();
    ASSERT_TRUE(waitSaved());
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(window->windowTitle(), title("case.vsp", false));
    EXPECT_GT(bytesOf(path).size(), written.size());
    // Once in the recent list, at its head.
    EXPECT_EQ(prefs->getRecentDocs().count(path), 1);

    // Save as: always asks, proposes the document's folder and name.
    fileAnswer = dir.filePath("copy.vsp");
    fileAction(QStringLiteral("Save project as..."))->trigger();
    ASSERT_TRUE(waitSaved());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].directory, dir.path() + "/case");
    EXPECT_EQ(window->getCurrentDocument(), dir.filePath("copy.vsp"));
    EXPECT_EQ(prefs->getRecentDocs().mid(0, 2), QStringList({dir.filePath("copy.vsp"), path}));

    // The document's file is deleted meanwhile: Save asks for a name like Save as.
    ASSERT_TRUE(QFile::remove(dir.filePath("copy.vsp")));
    window->updateDocumentState(QString(), false);
    requests.clear();
    fileAnswer.clear();
    save->trigger();
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(Save, NothingIsSavedWithoutAShell)
{
    std::vector<meshkernel::point> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    scene->setCurve(points, Qt::red, QStringLiteral("curve"), false);
    PlaneData plane;
    plane.normal = {0, 0, 1};
    plane.xAxis = {1, 0, 0};
    plane.yAxis = {0, 1, 0};
    plane.size = 5;
    plane.name = QStringLiteral("plane");
    scene->setPlane(&plane);
    window->updateDocumentState(QString(), false);

    fileAnswer = dir.filePath("none.vsp");
    fileAction(QStringLiteral("Save project..."))->trigger();
    EXPECT_TRUE(requests.empty());
    EXPECT_FALSE(CmdExportModel::isSaving());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("none.vsp")));
    EXPECT_EQ(window->windowTitle(), title("Untitled", true));
}

TEST_F(Save, AutosaveWritesOverTheOpenFileWhileTheUserWorks)
{
    addShell();
    saveAs(dir.filePath("auto.vsp"));
    const QByteArray first = bytesOf(dir.filePath("auto.vsp"));
    prefs->setAutoSaveActive(true);

    // Clean: nothing to do.
    requests.clear();
    window->autoSaveDocument(false);
    EXPECT_FALSE(CmdExportModel::isSaving());
    EXPECT_EQ(bytesOf(dir.filePath("auto.vsp")), first);

    // Modified: written on the pool without the busy page or a dialog; the
    // window stays usable and becomes clean when the write ends.
    addShell(QStringLiteral("lowerArch"));
    window->autoSaveDocument(false);
    EXPECT_TRUE(window->getMenuBar()->isEnabled());
    ASSERT_TRUE(waitSaved());
    EXPECT_TRUE(requests.empty());
    const QByteArray second = bytesOf(dir.filePath("auto.vsp"));
    EXPECT_GT(second.size(), first.size());
    EXPECT_EQ(window->windowTitle(), title("auto.vsp", false));
    EXPECT_TRUE(boxes.empty());

    // Edited right after the autosave started: the file holds the state of
    // that moment, and the document stays modified for the next autosave.
    addShell(QStringLiteral("third"));
    window->autoSaveDocument(false);
    addShell(QStringLiteral("fourth"));
    ASSERT_TRUE(waitSaved());
    {
        std::unique_ptr<WorkerDataIM> read(workervsp(dir.filePath("auto.vsp"), QString()));
        ASSERT_FALSE(read->failed()) << read->error.toStdString();
        QStringList names;
        for (const ShellData& shell : read->shells) names << shell.name;
        EXPECT_EQ(names, (QStringList{"upperArch", "lowerArch", "third"}));
        read->discardContents();
    }
    EXPECT_EQ(window->windowTitle(), title("auto.vsp", true));
    window->autoSaveDocument(false);
    ASSERT_TRUE(waitSaved());
    EXPECT_EQ(window->windowTitle(), title("auto.vsp", false));

    // A command without the overwrite flag never autosaves.
    CmdExportModel saveAs(nullptr, nullptr, false, ENTITY_ANY, 0, window.get());
    window->updateDocumentState(QString(), false);
    saveAs.autosave();
    EXPECT_FALSE(CmdExportModel::isSaving());
    EXPECT_EQ(window->windowTitle(), title("auto.vsp", true));
}

TEST_F(Save, FailedWritesLeaveThePreviousFileAndTheModifiedMark)
{
    // A model large enough that the second save needs more room than the limit.
    scene->setObject(testmesh::sphere(5.0f, 64, 32), QStringLiteral("upperArch"));
    window->updateDocumentState(QString(), false);
    const QString path = dir.filePath("kept.vsp");
    saveAs(path);
    const QByteArray before = bytesOf(path);
    ASSERT_FALSE(before.isEmpty());
    const QStringList recentBefore = prefs->getRecentDocs();

    struct Case {
        const char* what;
        bool foreground;
    };
    for (const Case& c : {Case{"background save", false}, Case{"autosave", true}}) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        scene->setObject(testmesh::sphere(3.0f, 64, 32), scene->uniqueObjectName(QStringLiteral("extra")));
        window->updateDocumentState(QString(), false);
        {
            FileSizeLimit full(rlim_t(before.size() / 2));
            if (c.foreground) {
                prefs->setAutoSaveActive(true);
                window->autoSaveDocument(false);
                ASSERT_TRUE(waitSaved());
                prefs->setAutoSaveActive(false);
            } else {
                fileAction(QStringLiteral("Save project..."))->trigger();
                ASSERT_TRUE(waitSaved());
            }
        }
        EXPECT_EQ(bytesOf(path), before);
        EXPECT_EQ(window->windowTitle(), title("kept.vsp", true));
        EXPECT_TRUE(window->isDocumentModified());
        EXPECT_EQ(prefs->getRecentDocs(), recentBefore);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Error saving file");
        EXPECT_TRUE(boxes[0].informative.contains(QDir::toNativeSeparators(path)));
        // The cause as the system gave it.
        EXPECT_TRUE(boxes[0].informative.contains("\n\nReason: File too large.\n")) << boxes[0].informative.toStdString();
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
        EXPECT_TRUE(window->getMenuBar()->isEnabled());
    }
    // No stray temporary files of the atomic writer are left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"kept.vsp"}));

    // A folder that does not exist: the same, with its own cause.
    boxes.clear();
    fileAnswer = dir.filePath("gone/new.vsp");
    fileAction(QStringLiteral("Save project as..."))->trigger();
    ASSERT_TRUE(waitSaved());
    EXPECT_FALSE(QFileInfo::exists(fileAnswer));
    EXPECT_EQ(window->getCurrentDocument(), path);
    EXPECT_EQ(window->windowTitle(), title("kept.vsp", true));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Error saving file");
    EXPECT_TRUE(boxes[0].informative.contains("Reason: No such file or directory.")) << boxes[0].informative.toStdString();
}

// An autosave that keeps failing (a full disk) every few minutes: while its box
// is open the timer runs on in the box's modal loop, and each failure updates
// that one box (how many, the last time) instead of stacking another on it.
TEST_F(Save, RepeatedAutosaveFailuresShowOneBoxUpdated)
{
    scene->setObject(testmesh::sphere(5.0f, 64, 32), QStringLiteral("upperArch"));
    window->updateDocumentState(QString(), false);
    const QString path = dir.filePath("kept.vsp");
    saveAs(path);
    const QByteArray before = bytesOf(path);
    scene->setObject(testmesh::sphere(3.0f, 64, 32), QStringLiteral("extra"));
    window->updateDocumentState(QString(), false);
    prefs->setAutoSaveActive(true);
    boxes.clear();
    QString shownLast;
    int autosavesWhileOpen = 0;
    replies.push_back([&](QMessageBox& box) {
        for (int i = 0; i < 2; ++i) {
            window->autoSaveDocument(false);
            if (waitSaved()) ++autosavesWhileOpen;
        }
        shownLast = box.informativeText();
        return int(QMessageBox::Ok);
    });
    {
        FileSizeLimit full(rlim_t(before.size() / 2));
        window->autoSaveDocument(false);
        ASSERT_TRUE(waitSaved());
    }
    prefs->setAutoSaveActive(false);
    EXPECT_EQ(autosavesWhileOpen, 2);
    ASSERT_EQ(boxes.size(), 1u) << boxTexts().join(" | ").toStdString();
    EXPECT_EQ(boxes[0].text, "Error saving file");
    EXPECT_TRUE(shownLast.contains("Reason: File too large.")) << shownLast.toStdString();
    EXPECT_TRUE(shownLast.contains("The autosave has failed 3 times; the last time at ")) << shownLast.toStdString();
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_TRUE(window->isDocumentModified());

    // Once the box is closed, the next failure opens a box of its own.
    boxes.clear();
    {
        FileSizeLimit full(rlim_t(before.size() / 2));
        prefs->setAutoSaveActive(true);
        window->autoSaveDocument(false);
        ASSERT_TRUE(waitSaved());
        prefs->setAutoSaveActive(false);
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].informative.contains("The autosave has failed"));
}

// "Save project as..." onto a named pipe: refused at once with the reason,
// nothing written into the pipe (a write would wait for a reader), the pipe
// left as it is and the document unchanged.
TEST_F(Save, SavingOntoAPipeIsRefusedAtOnce)
{
    addShell();
    const QString first = dir.filePath("first.vsp");
    saveAs(first);
    addShell(QStringLiteral("lowerArch"));
    const QString pipe = dir.filePath("pipe.vsp");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    boxes.clear();
    fileAnswer = pipe;
    QElapsedTimer clock;
    clock.start();
    fileAction(QStringLiteral("Save project as..."))->trigger();
    const bool ended = waitSaved();
    if (!ended) {
        // The writer waits in the pipe for a reader: one is given, so that the
        // test can end.
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
        waitSaved();
        if (fd >= 0) ::close(fd);
    }
    ASSERT_TRUE(ended) << "the save waited";
    EXPECT_LT(clock.elapsed(), 5000);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Error saving file");
    EXPECT_TRUE(boxes[0].informative.contains("Reason: it is a named pipe, not a file."))
        << boxes[0].informative.toStdString();
    EXPECT_EQ(window->getCurrentDocument(), first);
    EXPECT_TRUE(window->isDocumentModified());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Two windows (two sessions) on one project: a save over a file that another
// session wrote since this window opened or saved it asks first; No keeps the
// other session's file, and an autosave then leaves it alone too.
TEST_F(Save, OverwritingAFileAnotherSessionWroteAsksFirst)
{
    addShell();
    const QString path = dir.filePath("shared.vsp");
    saveAs(path);

    MainWindow other(prefs);
    other.importModel(path);
    ASSERT_TRUE(scenetest::waitFor([&] { return other.getCurrentDocument() == path; }, 30000));
    other.getScene()->setObject(testmesh::cube(), QStringLiteral("lowerArch"));
    other.updateDocumentState(QString(), false);
    boxes.clear();
    for (QAction* action : other.findChildren<QAction*>())
        if (action->text() == QStringLiteral("Save project...")) action->trigger();
    ASSERT_TRUE(waitSaved());
    EXPECT_TRUE(boxes.empty());  // that window wrote over its own file
    const QByteArray theirs = bytesOf(path);
    ASSERT_FALSE(theirs.isEmpty());

    // This window's save: asked, and No keeps their file.
    addShell(QStringLiteral("extra"));
    answer = QMessageBox::No;
    fileAction(QStringLiteral("Save project..."))->trigger();
    ASSERT_TRUE(waitSaved());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The document was changed elsewhere");
    EXPECT_TRUE(boxes[0].informative.contains(QDir::toNativeSeparators(path)));
    EXPECT_EQ(boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(boxes[0].defaultButton, QMessageBox::No);
    EXPECT_EQ(bytesOf(path), theirs);
    EXPECT_TRUE(window->isDocumentModified());
    // The autosave does not ask again and writes nothing.
    prefs->setAutoSaveActive(true);
    window->autoSaveDocument(false);
    ASSERT_TRUE(waitSaved());
    prefs->setAutoSaveActive(false);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(bytesOf(path), theirs);

    // Yes: written, and from then on the file is this window's again.
    answer = QMessageBox::Yes;
    fileAction(QStringLiteral("Save project..."))->trigger();
    ASSERT_TRUE(waitSaved());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(bytesOf(path), theirs);
    EXPECT_FALSE(window->isDocumentModified());
    addShell(QStringLiteral("more"));
    fileAction(QStringLiteral("Save project..."))->trigger();
    ASSERT_TRUE(waitSaved());
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_FALSE(window->isDocumentModified());
}

TEST_F(Save, ClosingWithChangesSavesAndThenCloses)
{
    addShell();
    saveAs(dir.filePath("close.vsp"));
    addShell(QStringLiteral("lowerArch"));
    const QByteArray before = bytesOf(dir.filePath("close.vsp"));

    answer = QMessageBox::Yes;
    QCloseEvent close;
    QApplication::sendEvent(window.get(), &close);
    EXPECT_FALSE(close.isAccepted());
    // The save runs behind the busy page: a second close is refused meanwhile.
    EXPECT_TRUE(CmdExportModel::isSaving());
    boxes.clear();
    QCloseEvent again;
    QApplication::sendEvent(window.get(), &again);
    EXPECT_FALSE(again.isAccepted());
    EXPECT_TRUE(boxes.empty());
    ASSERT_TRUE(waitSaved());
    EXPECT_FALSE(window->isDocumentModified());
    EXPECT_NE(bytesOf(dir.filePath("close.vsp")), before);
    // Once written, the window closes with no second question.
    EXPECT_TRUE(scenetest::waitFor([this] { return !scene->haveObjects(false); }, 30000)) << "the window stayed";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Save, TemporaryDocumentLivesInAPrivateFolder)
{
    const QString shared = prefs->getTempPath();
    const QString file = CmdExportModel::tempDocumentPath(shared);
    ASSERT_FALSE(file.isEmpty());
    const QFileInfo info(file);
    EXPECT_EQ(info.fileName(), "tempDocument.vsp");
    const QFileInfo folder(info.absolutePath());
    // Not the shared folder itself: a folder of its own, for this user only.
    EXPECT_NE(QDir(folder.absoluteFilePath()).canonicalPath(), QDir(shared).canonicalPath());
    EXPECT_EQ(QDir(folder.absolutePath()).canonicalPath(), QDir(shared).canonicalPath());
    EXPECT_EQ(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    EXPECT_EQ(CmdExportModel::tempDocumentPath(shared), file);

    // A file planted under the old fixed name in the shared folder is not touched.
    const QString planted = QDir(shared).filePath("tempDocument.vsp");
    const bool plantedBefore = QFileInfo::exists(planted);
    const QByteArray plantedBytes = plantedBefore ? bytesOf(planted) : QByteArray();

    addShell();
    EXPECT_FALSE(window->checkTempDocument());
    window->saveTempDocument();
    ASSERT_TRUE(waitSaved());
    EXPECT_TRUE(window->checkTempDocument());
    EXPECT_TRUE(QFileInfo(file).isFile());
    // Not a document of the user's: title and recent list stay.
    EXPECT_EQ(window->windowTitle(), title("Untitled", true));
    EXPECT_FALSE(prefs->getRecentDocs().contains(file));
    EXPECT_EQ(QFileInfo::exists(planted), plantedBefore);
    if (plantedBefore) {
        EXPECT_EQ(bytesOf(planted), plantedBytes);
    }

    window->deleteTempDocument();
    EXPECT_FALSE(window->checkTempDocument());
    EXPECT_FALSE(QFileInfo::exists(file));
}

}  // namespace
