// A shown main window driven as a user drives it: clicks on the page buttons
// and double clicks on the 3D view at the pixel where the current camera shows
// a point of the model.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPoint>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "MainWindowTestKit.h"
#include "Mesh.h"
#include "Object3D.h"
#include "SceneTestKit.h"
#include "steps/cmdwizardchoice/cmdwizardchoice.h"
#include "customgraphicsview.h"
#include "ui_mainwindow.h"
#include "wizard.h"

namespace sessiontest {

using meshkernel::point;

// The largest distance between corresponding points of two lists.
inline float largestDistance(const std::vector<point>& a, const std::vector<point>& b)
{
    float d = 0.0f;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) d = std::max(d, meshkernel::dist(a[i], b[i]));
    return d;
}

class SessionTest : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override
    {
        // A shown window with a real OpenGL view needs a display.
        VD_REQUIRE_DISPLAY(QGuiApplication::platformName() != QLatin1String("offscreen") &&
                               (GLTestContext(GLProfile::Core33).ok() || GLTestContext(GLProfile::Compat21).ok()),
                           "no display with OpenGL for a shown main window");
        MainWindowTest::SetUp();
        if (HasFatalFailure()) return;
        ui = window->getUI();
        window->resize(1200, 900);
        window->show();
        ASSERT_TRUE(scenetest::waitFor(
            [this] { return window->windowHandle() && window->windowHandle()->isExposed(); }, 5000));
        QApplication::setActiveWindow(window.get());
    }

    QWidget* view() const { return ui->OGLWidget->viewport(); }
    // The view pixel of a world point under the current camera.
    QPoint pixelOf(const point& world) const { return scenetest::viewPixel(*scene, world); }
    // A double click of the left button on the view where it shows the point.
    void doubleClickOn(const point& world)
    {
        const QPoint at = pixelOf(world);
        ASSERT_TRUE(view()->rect().contains(at)) << at.x() << "," << at.y();
        QTest::mouseDClick(view(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // A click of the left button on a button the user can see.
    static void click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // A left-button drag on the view from one world point to another, in a few
    // moves, as the mouse does it.
    void drag(const point& from, const point& to)
    {
        const QPoint a = pixelOf(from), b = pixelOf(to);
        ASSERT_TRUE(view()->rect().contains(a));
        QTest::mouseMove(view(), a);
        QTest::mousePress(view(), Qt::LeftButton, Qt::NoModifier, a);
        for (int i = 1; i <= 4; ++i) QTest::mouseMove(view(), a + (b - a) * i / 4);
        QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, b);
    }
    // The scan (the call owns it) opened at start from a file of that name, then
    // the workflow of the scheme chosen by its button on the chooser page;
    // `wizard` is the window's.
    void openScanAndChoose(const QString& file, meshkernel::Mesh* scan, int scheme, Wizard*& wizard)
    {
        QSignalSpy read(window.get(), &MainWindow::startupModelFinished);
        window->openStartupModel(writeMesh(file, scan));
        ASSERT_TRUE(read.wait(30000));
        ASSERT_TRUE(read.at(0).at(0).toBool());
        wizard = window->getWizard();
        auto* choice = dynamic_cast<CmdWizardChoice*>(wizard->getCommand(0));
        ASSERT_NE(choice, nullptr);
        int button = -1;
        for (int id = 0; id < CmdWizardChoice::WorkflowButtonCount && button < 0; ++id)
            if (CmdWizardChoice::schemeOfWorkflowButton(id) == scheme && choice->workflowButton(id)) button = id;
        ASSERT_GE(button, 0);
        click(ui->pbWorkFlows);
        click(choice->workflowButton(button));
        ASSERT_EQ(wizard->getWizardScheme(), scheme);
    }
    // Waits for the wizard to stand on a step; with `usable`, out of busy mode
    // and with its navigation unlocked.
    bool onStep(int step, bool usable = true)
    {
        return scenetest::waitFor(
            [this, step, usable] {
                return window->getWizard()->getCurrentStep() == step &&
                       (!usable || (ui->wizardframe->isEnabled() && window->getMenuBar()->isEnabled()));
            },
            60000);
    }
    // Waits for a command's background job to finish.
    template <class C>
    static bool waitJob(C* command, int ms = 120000)
    {
        QSignalSpy done(command, &C::jobFinished);
        return done.count() > 0 || done.wait(ms);
    }
    // Shows another window and opens in it, through its own "Open project..."
    // action, the file the file-dialog seam answers with; true once its menus are
    // usable again and `loaded` holds.
    template <class Loaded>
    static bool openInWindow(MainWindow& other, Loaded loaded, int ms = 30000)
    {
        other.show();
        QAction* open = nullptr;
        for (QAction* action : other.findChildren<QAction*>())
            if (action->text() == QStringLiteral("Open project...")) open = action;
        if (!open) {
            ADD_FAILURE() << "no \"Open project...\" action";
            return false;
        }
        open->trigger();
        return scenetest::waitFor([&] { return other.getMenuBar()->isEnabled() && loaded(); }, ms);
    }
    // The workflow of the scheme chosen through its button on the first page.
    void chooseWorkflow(int scheme)
    {
        auto* choice = dynamic_cast<CmdWizardChoice*>(window->getWizard()->getCommand(0));
        ASSERT_NE(choice, nullptr);
        int button = -1;
        for (int id = 0; id < CmdWizardChoice::WorkflowButtonCount && button < 0; ++id)
            if (CmdWizardChoice::schemeOfWorkflowButton(id) == scheme && choice->workflowButton(id)) button = id;
        ASSERT_GE(button, 0) << "no button for scheme " << scheme;
        click(ui->pbWorkFlows);
        click(choice->workflowButton(button));
        ASSERT_EQ(window->getWizard()->getWizardScheme(), scheme);
    }
    // The fixture's window replaced by a new one, shown, which opens the project
    // through its "Open project..." action; true once its menus are usable
    // again and `loaded` holds.
    template <class Loaded>
    bool reopenWindow(const QString& path, Loaded loaded, int ms = 60000)
    {
        window.reset();
        window = std::make_unique<MainWindow>(prefs);
        scene = window->getScene();
        ui = window->getUI();
        window->resize(1200, 900);
        window->show();
        if (!scenetest::waitFor([this] { return window->windowHandle() && window->windowHandle()->isExposed(); }, 5000))
            return false;
        fileAnswer = path;
        fileAction(QStringLiteral("Open project..."))->trigger();
        return scenetest::waitFor([&] { return window->getMenuBar()->isEnabled() && loaded(); }, ms);
    }
    // The vertices of a definition object as stored.
    std::vector<point> verticesOf(const QString& name) const
    {
        Object3D* o = scene->getObjectByName(name);
        return o && o->getMesh() ? o->getMesh()->vertices : std::vector<point>();
    }

    Ui_MainWindow* ui = nullptr;
};

}  // namespace sessiontest
