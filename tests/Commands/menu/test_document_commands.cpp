// The save and open commands against the user and the background jobs: a save
// the user asks for while an autosave is still writing is carried out (after
// it), not dropped; a project is not opened over the scene while a save still
// reads it, and the window is not closed while a project is read; point lists
// with values that are no numbers give finite points.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "MainWindowTestKit.h"
#include "Mesh.h"
#include "Object3D.h"
#include "SceneTestKit.h"
#include "TestMeshes.h"
#include "menu/cmdexportmodel.h"
#include "menu/cmdimportmodel.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "modalseam.h"
#include "os_application.h"
#include "preferences.h"
#include "documents/projectfile.h"
#include "wizard.h"

namespace {

using meshkernel::point;

// Holds every thread of the global pool, so that a save started meanwhile is
// surely still running (its writer waits in the pool's queue) until release().
class HeldPool {
public:
    HeldPool()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        const int n = pool->maxThreadCount();
        std::shared_future<void> gate = released.get_future().share();
        for (int i = 0; i < n; ++i)
            pool->start([this, gate] {
                ++running;
                gate.wait();
            });
        while (running.load() < n) std::this_thread::yield();
    }
    ~HeldPool() { release(); }
    HeldPool(const HeldPool&) = delete;
    HeldPool& operator=(const HeldPool&) = delete;

    void release()
    {
        if (!isReleased) {
            isReleased = true;
            released.set_value();
        }
    }
    // Releases the pool from the event loop once the running call has gone
    // back to it, or waits in it.
    void releaseSoon()
    {
        QTimer::singleShot(0, [this] { release(); });
    }

private:
    std::promise<void> released;
    bool isReleased = false;
    std::atomic<int> running{0};
};

struct LoadedDocument {
    std::unique_ptr<WorkerDataIM> record;
    explicit LoadedDocument(WorkerDataIM* r) : record(r) {}
    ~LoadedDocument()
    {
        if (record) record->discardContents();
    }
    WorkerDataIM* operator->() const { return record.get(); }
};

QStringList shellNames(const WorkerDataIM& record)
{
    QStringList names;
    for (const ShellData& shell : record.shells) names << shell.name;
    return names;
}

class DocumentCommands : public mainwindowtest::MainWindowTest {
protected:
    // A cube shell of that name; the document becomes modified.
    void addShell(const QString& name)
    {
        MainWindowTest::addShell(name);
        window->updateDocumentState(QString(), false);
    }
    // Saves the document without a file under `path` ("Save project..." asks
    // for the name) and waits.
    void saveAs(const QString& path)
    {
        ASSERT_TRUE(window->getCurrentDocument().isEmpty());
        fileAnswer = path;
        fileAction(QStringLiteral("Save project..."))->trigger();
        ASSERT_TRUE(waitSaved());
        ASSERT_EQ(window->getCurrentDocument(), path);
    }
};

TEST_F(DocumentCommands, AUserSaveWaitsForAnAutosaveStillWriting)
{
    // The autosave writes without the busy page, so the user can ask for a
    // save meanwhile, before the dialog or while it is open; the save must
    // then run once the autosave has ended, never be dropped.
    struct Case {
        const char* what;
        bool autosaveDuringDialog;
    };
    const Case cases[] = {{"autosave running when Save as is chosen", false},
                          {"autosave starting while the dialog is open", true}};
    prefs->setAutoSaveActive(true);
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++round;
        const QString heldPath = dir.filePath(QStringLiteral("held_%1.vsp").arg(round));
        ASSERT_TRUE(writeBytes(QStringLiteral("held_%1.vsp").arg(round), "old") == heldPath);
        addShell(QStringLiteral("arch_%1").arg(round));
        window->updateDocumentState(heldPath, false);  // the open document's file
        ASSERT_EQ(window->getCurrentDocument(), heldPath);
        HeldPool held;
        window->updateDocumentState(QString(), false);  // modified
        requests.clear();
        boxes.clear();

        const QString copy = dir.filePath(QStringLiteral("copy_%1.vsp").arg(round));
        fileAnswer = copy;
        bool savingAfterDialog = true;
        if (c.autosaveDuringDialog) {
            onFileRequest = [&] {
                window->autoSaveDocument(false);
                EXPECT_TRUE(CmdExportModel::isSaving());
                held.releaseSoon();
            };
        } else {
            window->autoSaveDocument(false);
            ASSERT_TRUE(CmdExportModel::isSaving());
            held.releaseSoon();
            onFileRequest = [&] { savingAfterDialog = CmdExportModel::isSaving(); };
        }
        fileAction(QStringLiteral("Save project as..."))->trigger();
        held.release();
        ASSERT_TRUE(waitSaved());
        onFileRequest = nullptr;

        // The autosave wrote the whole document into its file first.
        LoadedDocument autosaved(workervsp(heldPath, QString()));
        ASSERT_FALSE(autosaved->failed()) << autosaved->error.toStdString();
        EXPECT_TRUE(shellNames(*autosaved.record).contains(QStringLiteral("arch_%1").arg(round)));
        // Then the user's save: asked for once, written, the document now.
        ASSERT_EQ(requests.size(), 1u);
        if (!c.autosaveDuringDialog) {
            EXPECT_FALSE(savingAfterDialog);  // the dialog came after the autosave ended
        }
        LoadedDocument saved(workervsp(copy, QString()));
        ASSERT_FALSE(saved->failed()) << saved->error.toStdString();
        EXPECT_EQ(shellNames(*saved.record), shellNames(*autosaved.record));
        EXPECT_EQ(window->getCurrentDocument(), copy);
        EXPECT_FALSE(window->isDocumentModified());
        EXPECT_EQ(prefs->getRecentDocs().value(0), copy);
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(window->getMenuBar()->isEnabled());
    }
}

TEST_F(DocumentCommands, NoProjectIsOpenedOverTheSceneWhileASaveReadsIt)
{
    addShell(QStringLiteral("upperArch"));
    window->getWizard()->setWizardScheme(12);
    const QString first = dir.filePath("first.vsp");
    saveAs(first);
    const QString other = dir.filePath("other.vsp");
    ASSERT_TRUE(QFile::copy(first, other));
    addShell(QStringLiteral("lowerArch"));

    // A save behind the busy page, held while it runs; meanwhile a project
    // arrives from outside the window (a drop, the system, a second instance).
    const QString heldPath = dir.filePath("held.vsp");
    auto held = std::make_unique<HeldPool>();
    fileAnswer = heldPath;
    fileAction(QStringLiteral("Save project as..."))->trigger();
    ASSERT_TRUE(CmdExportModel::isReadingScene());
    const QList<Object3D*> shells = scene->getAllObject(false);
    boxes.clear();
    window->importModel(other);
    QCoreApplication::processEvents();
    // A mesh file handed over the same ways is not read over it either.
    window->openStartupModel(writeMesh("arch.stl", testmesh::tetrahedron()));
    EXPECT_FALSE(window->isLoadingStartupModel());
    EXPECT_FALSE(boxTexts().contains(QStringLiteral("New document")));
    EXPECT_EQ(scene->getAllObject(false), shells);
    EXPECT_EQ(window->getCurrentDocument(), first);

    // The save ends with the whole document, and becomes the document.
    held.reset();
    ASSERT_TRUE(waitSaved());
    LoadedDocument written(workervsp(heldPath, QString()));
    EXPECT_FALSE(CmdExportModel::isReadingScene());
    ASSERT_FALSE(written->failed()) << written->error.toStdString();
    EXPECT_EQ(shellNames(*written.record), QStringList({"upperArch", "lowerArch"}));
    EXPECT_EQ(window->getCurrentDocument(), heldPath);

    // Afterwards the same project opens as usual.
    boxes.clear();
    window->importModel(other);
    ASSERT_TRUE(scenetest::waitFor([this] { return window->getMenuBar()->isEnabled(); }, 20000));
    EXPECT_TRUE(boxTexts().contains(QStringLiteral("New document")));
    EXPECT_EQ(window->getCurrentDocument(), other);
    EXPECT_EQ(scene->getObjectByName(QStringLiteral("lowerArch")), nullptr);
    EXPECT_NE(scene->getObjectByName(QStringLiteral("upperArch")), nullptr);
}

TEST_F(DocumentCommands, TheWindowStaysWhileAProjectIsRead)
{
    addShell(QStringLiteral("upperArch"));
    window->getWizard()->setWizardScheme(12);
    const QString path = dir.filePath("case.vsp");
    saveAs(path);

    // Opened in a second window; closing it before the read has ended is
    // refused (the completion would fill a window that is gone), and the
    // project arrives whole afterwards.
    MainWindow second(prefs);
    boxes.clear();
    second.importModel(path);
    ASSERT_FALSE(second.getMenuBar()->isEnabled());
    QCloseEvent close;
    QApplication::sendEvent(&second, &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(boxes.empty());
    ASSERT_TRUE(scenetest::waitFor([&second] { return second.getMenuBar()->isEnabled(); }, 20000));
    EXPECT_EQ(second.getCurrentDocument(), path);
    EXPECT_NE(second.getScene()->getObjectByName(QStringLiteral("upperArch")), nullptr);
    EXPECT_EQ(second.getWizard()->getWizardScheme(), 12);
}

// A coordinate that is no finite number refuses a point list (it would put a point
// where the scan has none and poison the bounding sphere, the KD-tree and the
// view); a normal part that is none reads as 0.
TEST_F(DocumentCommands, PointListCoordinatesThatAreNoNumbersRefuseTheList)
{
    const QString file = dir.filePath("odd.asc");
    const auto writeList = [&file](const QByteArray& text) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    };
    for (const char* line : {"nan 1 2\n", "inf -inf 3\n", "1e999 4 5\n", "x 6 7\n", "1,5 6 7\n"}) {
        SCOPED_TRACE(line);
        writeList(QByteArray("0 0 0\n") + line);
        std::unique_ptr<WorkerDataIM> record(CmdImportModel::workerASC(file, QStringLiteral("odd")));
        EXPECT_TRUE(!record->mesh || record->mesh->vertices.empty());
        EXPECT_EQ(record->error, "the file holds invalid coordinates");
        delete record->mesh;
    }

    writeList("0 1 2 0 0 1\n1 2 3 nan 0 1\n");
    std::unique_ptr<WorkerDataIM> record(CmdImportModel::workerASC(file, QStringLiteral("odd")));
    ASSERT_NE(record->mesh, nullptr);
    std::unique_ptr<meshkernel::Mesh> mesh(record->mesh);
    record->mesh = nullptr;
    const std::vector<point> expected = {{0, 1, 2}, {1, 2, 3}};
    ASSERT_EQ(mesh->vertices.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(mesh->vertices[i][k], expected[i][k]);
    }
    // No colour table, and no room kept for one.
    EXPECT_TRUE(mesh->colors.empty());
    EXPECT_EQ(mesh->colors.capacity(), 0u);
    for (const point& n : mesh->normals)
        EXPECT_TRUE(std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2]));
    const point origin = mesh->getXrefO();
    EXPECT_TRUE(std::isfinite(origin[0]) && std::isfinite(origin[1]) && std::isfinite(origin[2]));
}

}  // namespace
