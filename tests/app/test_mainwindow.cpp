// The main window as built by its constructor (services, form set-up, wheel
// filter), its closing rules, and the mesh file given at start-up, read in the
// background and shown as the upper arch.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMovie>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "MainWindowTestKit.h"
#include "Mesh.h"
#include "MessageOnScene.h"
#include "Object3D.h"
#include "SceneStyle.h"
#include "SceneTestKit.h"
#include "TestMeshes.h"
#include "Tools3D.h"
#include "customgraphicsview.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "preferences.h"
#include "spacemousecontroller.h"
#include "ui_mainwindow.h"
#include "undoredoObject3D.h"
#include "wizard.h"

namespace {

// Runs the event loop until the window reports the end of a start-up read; the
// timer only guards against a read that never ends.
bool awaitStartupModel(MainWindow& window, bool& loaded, int ms = 60000)
{
    QEventLoop loop;
    bool fired = false;
    QObject::connect(&window, &MainWindow::startupModelFinished, &loop, [&](bool ok) {
        fired = true;
        loaded = ok;
        loop.quit();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(ms);
    loop.exec();
    return fired;
}

using Window = mainwindowtest::MainWindowTest;

TEST_F(Window, ConstructionLeavesTheServicesAndTheFormReady)
{
    Ui_MainWindow* ui = window->getUI();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(scene, ui->OGLWidget->getOpenGLScene());
    ASSERT_NE(window->getTools(), nullptr);
    EXPECT_EQ(window->getTools()->getScene(), scene);
    ASSERT_NE(window->getWizard(), nullptr);
    EXPECT_EQ(window->getPrefs(), prefs);
    EXPECT_EQ(window->getOverlayUI(), scene->getOverlayUI());
    // The object undo stack is bound to the scene (active) and shared with the view tools.
    ASSERT_NE(window->getUndoRedo(), nullptr);
    EXPECT_TRUE(window->getUndoRedo()->isEnabled());
    EXPECT_EQ(window->getUndoRedo()->getScene(), scene);
    EXPECT_EQ(window->getTools()->getUndoRedo(), window->getUndoRedo());

    // The wizard's first step runs and the command stack shows the wizard start.
    EXPECT_EQ(window->getWizard()->getCurrentStep(), 0);
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 1);
    EXPECT_FALSE(ui->frameFeedBack->isVisibleTo(window.get()));
    EXPECT_TRUE(window->acceptDrops());
    EXPECT_FALSE(window->isVisible());

    // Form set-up.
    EXPECT_NE(ui->lbWaitAnimation->movie(), nullptr);
    EXPECT_EQ(ui->lbWaitAnimation->movie()->state(), QMovie::NotRunning);
    EXPECT_EQ(ui->lbWaitAnimation->movie()->scaledSize(), QSize(75, 75));
    EXPECT_TRUE(ui->lbWaitAnimation->hasScaledContents());
    EXPECT_EQ(ui->qrpProgress->barStyle(), QRoundProgressBar::StyleLine);
    EXPECT_TRUE(ui->tbNext->styleSheet().contains("IconPushButton { font-size: 16pt;"));
    EXPECT_EQ(ui->tbCurrentWorkFlow->styleSheet(), "QToolButton {font: 16pt;}");
    EXPECT_EQ(ui->pbWorkFlows->styleSheet(), "min-height: 3em; font: 14pt;");
    EXPECT_TRUE(ui->pageWorkFlow->styleSheet().startsWith("QLabel {font: 14pt;}\nQLabel#lbTitle0,"));
    for (const char* name : {"tbToothA11", "tbToothA48", "tbToothB11", "tbToothB48"}) {
        auto* tooth = window->findChild<QToolButton*>(name);
        if (tooth) {
            EXPECT_FALSE(tooth->icon().isNull()) << name;
        }
    }

    // Untitled and clean; the SpaceMouse reader exists (idle without a device).
    EXPECT_FALSE(window->isDocumentModified());
    EXPECT_TRUE(window->getCurrentDocument().isEmpty());
    EXPECT_NE(window->getSpaceMouse(), nullptr);

    // Page switch and menu lock.
    ui->swWorkArea->setCurrentIndex(1);
    window->switchToOpenGLArea();
    EXPECT_EQ(ui->swWorkArea->currentIndex(), 0);
    window->setMenuEnabled(false);
    EXPECT_FALSE(window->getMenuBar()->isEnabled());
    window->setMenuEnabled(true);
    EXPECT_TRUE(window->getMenuBar()->isEnabled());

    // Services that have nothing to run do nothing.
    window->startEditorCommand(nullptr, 0, 1);
    window->startBondingEditor();
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Window, SpaceMouseSwitchOffLeavesTheReaderInactive)
{
    prefs->setSpaceMouse(false);
    MainWindow other(prefs);
    ASSERT_NE(other.getSpaceMouse(), nullptr);
    EXPECT_FALSE(other.getSpaceMouse()->isEnabled());
    prefs->setSpaceMouse(true);
}

// The scene takes the mouse scheme and the application's scene style the
// preferences set, at construction and whenever they change.
TEST_F(Window, SceneFollowsTheMouseSchemeAndColoursOfThePreferences)
{
    CustomOpenGLScene* scene = window->getScene();
    struct Case {
        bool threeButtons, altAsDoubleClick;
    };
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
        prefs->set3ButtonsMouse(c.threeButtons);
        prefs->setALTasMDC(c.altAsDoubleClick);
        EXPECT_EQ(scene->getMouseScheme().threeButtons, c.threeButtons);
        EXPECT_EQ(scene->getMouseScheme().altAsDoubleClick, c.altAsDoubleClick);
    }
    prefs->set3ButtonsMouse(true);
    {
        MainWindow other(prefs);
        EXPECT_TRUE(other.getScene()->getMouseScheme().threeButtons);
    }
    prefs->set3ButtonsMouse(false);

    const QColor before = prefs->getSelectionColorCurves();
    prefs->setSelectionColorCurves(QColor(0, 51, 102));
    EXPECT_EQ(SceneStyle::current().selectedCurve, QVector3D(0.0f, 0.2f, 0.4f));
    prefs->setSelectionColorCurves(before);
    EXPECT_EQ(SceneStyle::current().selectedCurve, prefs->getSelectionColorCurvesVec());
}

TEST_F(Window, WheelOverDecimalSpinBoxScrollsInsteadOfChanging)
{
    // The filter on its own, in a scroll area as on a command page.
    QScrollArea area;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* decimal = new QDoubleSpinBox;
    auto* integer = new QSpinBox;
    decimal->setRange(0, 100);
    decimal->setValue(5);
    integer->setRange(0, 100);
    integer->setValue(5);
    layout->addWidget(decimal);
    layout->addWidget(integer);
    content->setMinimumHeight(3000);
    area.setWidget(content);
    area.resize(200, 200);
    decimal->installEventFilter(new filterMouseWheel(decimal));

    auto wheel = [](QWidget* target) {
        const QPointF at(5, 5);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        event.setAccepted(true);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    };
    EXPECT_FALSE(wheel(decimal));  // ignored: free to travel to the parents
    EXPECT_DOUBLE_EQ(decimal->value(), 5.0);
    wheel(integer);
    EXPECT_NE(integer->value(), 5);

    // Other events pass through.
    decimal->setFocus();
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(decimal, &up);
    EXPECT_GT(decimal->value(), 5.0);

    // Every decimal spin box of the window carries the filter.
    for (QDoubleSpinBox* box : window->findChildren<QDoubleSpinBox*>()) {
        const double before = box->value();
        box->setEnabled(true);
        EXPECT_FALSE(wheel(box)) << box->objectName().toStdString();
        EXPECT_DOUBLE_EQ(box->value(), before) << box->objectName().toStdString();
    }
}

TEST_F(Window, CloseRules)
{
    const QString lockedText = "Please complete the command before\ntry to close the application!";

    // A locked menu bar refuses, without a question.
    scene->getMessageItem()->setMessage(QString());
    window->setMenuEnabled(false);
    window->updateDocumentState(QString(), false);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(scene->getMessageItem()->getMessage(), lockedText);
    window->setMenuEnabled(true);

    // Modified: Cancel keeps; Yes starts the save and keeps the window open (here the
    // user cancels the file dialog of the untitled document, so nothing is saved).
    addShell();
    answers = {QMessageBox::Cancel};
    EXPECT_FALSE(window->close());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Save document?");
    EXPECT_EQ(boxes[0].informative, "Do you want to save the current document?");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Question);
    EXPECT_EQ(boxes[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);

    boxes.clear();
    answers = {QMessageBox::Yes};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(requests.size(), 1u);
    for (const modal::FileRequest& r : requests) EXPECT_TRUE(r.save);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Save document?");
    EXPECT_TRUE(window->isDocumentModified());
    EXPECT_NE(scene->getObjectByName("upperArch"), nullptr);

    // Clean but with shells: "Exit" question; No keeps.
    window->updateDocumentState(QString(), true);
    boxes.clear();
    answers = {QMessageBox::No};
    EXPECT_FALSE(window->close());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Exit from Vistrada Designer");
    EXPECT_EQ(boxes[0].informative, "Are you sure?");
    EXPECT_EQ(boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_NE(scene->getObjectByName("upperArch"), nullptr);

    // Modified, No: closes, stores the geometry, empties the scene.
    window->updateDocumentState(QString(), false);
    prefs->setWindowGeometry(QByteArray());
    boxes.clear();
    answers = {QMessageBox::No};
    EXPECT_TRUE(window->close());
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(scene->haveObjects(false));
    EXPECT_FALSE(prefs->getWindowGeometry().isEmpty());
    EXPECT_FALSE(prefs->getWindowState().isEmpty());
}

TEST_F(Window, YesToSaveOnQuitSavesTheDocumentAndThenQuits)
{
    addShell();
    window->updateDocumentState(QString(), false);  // modified
    QTemporaryDir dir;
    fileAnswer = dir.filePath("case.vsp");
    answers = {QMessageBox::Yes};
    // The save runs behind the busy page; the window goes when it has written
    // the document, with no second question.
    EXPECT_FALSE(window->close());
    ASSERT_TRUE(scenetest::waitFor([this] { return !scene->haveObjects(false); }, 30000)) << "the window stayed";
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("case.vsp")));
    EXPECT_FALSE(window->isDocumentModified());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Save document?");
}

TEST_F(Window, CleanEmptyDocumentClosesWithoutAQuestion)
{
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Window, StartupModelIsReadInTheBackgroundAndShown)
{
    struct Case {
        const char* file;
        QByteArray bytes;  // empty: a binary STL of the cube
    };
    const std::vector<Case> cases = {
        {"arch.stl", {}},
        {"arch.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n"},
        {"arch.off", "OFF\n4 4 0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n"},
    };
    window->resize(1000, 800);
    window->show();
    // Exposed, so that the empty frame is one the view has drawn.
    ASSERT_TRUE(scenetest::waitFor([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }, 10000));
    CustomGraphicsView* view = window->getUI()->OGLWidget;
    window->switchToOpenGLArea();
    std::unique_ptr<QImage> emptyFrame(view->takeSnapShot());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        window->openNewScene(true);
        window->getUI()->swWorkArea->setCurrentIndex(1);
        const QString path = c.bytes.isEmpty() ? writeMesh(c.file, testmesh::cube()) : writeBytes(c.file, c.bytes);

        window->openStartupModel(path);
        EXPECT_TRUE(window->isLoadingStartupModel());
        // While reading, closing is refused.
        EXPECT_FALSE(window->close());
        bool loaded = false;
        ASSERT_TRUE(awaitStartupModel(*window, loaded));
        EXPECT_TRUE(loaded);
        EXPECT_FALSE(window->isLoadingStartupModel());

        Object3D* arch = scene->getObjectByName("upperArch");
        ASSERT_NE(arch, nullptr);
        ASSERT_NE(arch->getMesh(), nullptr);
        EXPECT_EQ(arch->getMesh()->vertices.size(), c.bytes.isEmpty() ? 8u : 4u);
        EXPECT_TRUE(arch->isVisible());
        EXPECT_EQ(scene->getAllObject().size(), 1);
        EXPECT_TRUE(window->isDocumentModified());
        EXPECT_TRUE(window->windowTitle().endsWith("*"));
        EXPECT_EQ(window->getUI()->swWorkArea->currentIndex(), 0);
        // The busy page is gone again and the interface unlocked.
        EXPECT_EQ(window->getUI()->stackedWidgetCommandUI->currentIndex(), 1);
        EXPECT_TRUE(window->getMenuBar()->isEnabled());
        EXPECT_TRUE(boxes.empty());

        // The model is on screen: the frame differs from the empty one around the centre.
        std::unique_ptr<QImage> frame(view->takeSnapShot());
        ASSERT_EQ(frame->size(), emptyFrame->size());
        int changed = 0;
        const QPoint centre(frame->width() / 2, frame->height() / 2);
        for (int y = centre.y() - 40; y <= centre.y() + 40; y += 4)
            for (int x = centre.x() - 40; x <= centre.x() + 40; x += 4)
                if (frame->pixel(x, y) != emptyFrame->pixel(x, y)) ++changed;
        EXPECT_GT(changed, 50);
    }
}

TEST_F(Window, UnreadableStartupModelLeavesTheSceneAlone)
{
    struct Case {
        QString name;
        QByteArray bytes;
        const char* reason;
    };
    const std::vector<Case> files = {
        {"broken.stl", QByteArray("this is not a mesh at all, only some words\n").repeated(4), "it is not a mesh file"},
        {"empty.ply", QByteArray(), "the file is empty"},
        {"garbage.off", QByteArray("OFF\n-5 2 0\n"), "the file is damaged"},
    };
    for (const auto& [name, bytes, reason] : files) {
        SCOPED_TRACE(name.toStdString());
        boxes.clear();
        window->getUI()->swWorkArea->setCurrentIndex(1);
        const QString path = writeBytes(name, bytes);
        window->openStartupModel(path);
        bool loaded = true;
        ASSERT_TRUE(awaitStartupModel(*window, loaded));
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(scene->haveObjects(false));
        EXPECT_FALSE(window->isDocumentModified());
        EXPECT_EQ(window->getUI()->swWorkArea->currentIndex(), 1);
        EXPECT_EQ(window->getUI()->stackedWidgetCommandUI->currentIndex(), 1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(boxes[0].informative.contains(name)) << boxes[0].informative.toStdString();
        EXPECT_TRUE(boxes[0].informative.contains("cannot be read")) << boxes[0].informative.toStdString();
        EXPECT_TRUE(boxes[0].informative.endsWith(QStringLiteral("Reason: %1.").arg(reason)))
            << boxes[0].informative.toStdString();
    }

    // A missing file says the same.
    boxes.clear();
    window->openStartupModel(dir.filePath("nowhere.stl"));
    bool loaded = true;
    ASSERT_TRUE(awaitStartupModel(*window, loaded));
    EXPECT_FALSE(loaded);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(boxes[0].informative.endsWith("Reason: the file cannot be opened."));
}

TEST_F(Window, StartupModelOverAnOpenDocumentAsksFirst)
{
    addShell(QStringLiteral("face"));
    window->updateDocumentState(QString(), false);
    const QString path = writeMesh("arch.stl", testmesh::tetrahedron());

    // Cancel: nothing is read, the scene keeps its model.
    answers = {QMessageBox::Cancel};
    window->openStartupModel(path);
    EXPECT_FALSE(window->isLoadingStartupModel());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "New document");
    EXPECT_NE(scene->getObjectByName("face"), nullptr);
    EXPECT_EQ(scene->getObjectByName("upperArch"), nullptr);

    // Ok: the old document goes, the model comes.
    answers = {QMessageBox::Ok};
    window->openStartupModel(path);
    bool loaded = false;
    ASSERT_TRUE(awaitStartupModel(*window, loaded));
    EXPECT_TRUE(loaded);
    EXPECT_EQ(scene->getObjectByName("face"), nullptr);
    EXPECT_NE(scene->getObjectByName("upperArch"), nullptr);
}

TEST_F(Window, DestroyedWhileReadingAStartupModel)
{
    const QString path = writeMesh("arch.stl", testmesh::sphere(10.0f, 64, 64));
    window->openStartupModel(path);
    EXPECT_TRUE(window->isLoadingStartupModel());
    window.reset();  // waits for the read and drops its mesh
    SUCCEED();
}

}  // namespace
