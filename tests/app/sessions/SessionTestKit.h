// A shown main window driven as a user drives it: clicks on the page buttons
// and double clicks on the 3D view at the pixel where the current camera shows
// a point of the model.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "MainWindowTestKit.h"
#include "SceneTestKit.h"
#include "customgraphicsview.h"
#include "ui_mainwindow.h"

namespace sessiontest {

using meshkernel::point;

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

    Ui_MainWindow* ui = nullptr;
};

}  // namespace sessiontest
