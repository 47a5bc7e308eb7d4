// The main window empties its object undo stack before it clears the scene, and
// frees every entry when it goes.
#include <QApplication>
#include <QColor>
#include <QMessageBox>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "../3DTools/test_undo_kit.h"
#include "SceneTestKit.h"
#include "Tools3D.h"
#include "mainwindow.h"
#include "modalseam.h"
#include "os_application.h"
#include "undoredoObject3D.h"

using namespace undotest;

namespace {

// Gives each test its own main window. scene is a plain pointer taken from that window, so treat
// it as gone once window is reset.
class WindowUndo : public ::testing::Test {
protected:
    void SetUp() override
    {
        meshkernel::Mesh::set_verbose(false);
        QApplication::setQuitOnLastWindowClosed(false);
        // Picks Yes where a box offers it and Ok otherwise, so a box with Yes and No lets the
        // clearing go ahead and no box waits for a user.
        modal::setMessageBoxAnswerer([](QMessageBox& box) {
            return int(box.standardButtons() & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok);
        });
        window = std::make_unique<MainWindow>(OS_application::preferences());
        scene = window->getScene();
    }
    void TearDown() override
    {
        // The window goes while the answerer is still installed, so a box raised during its
        // destruction is answered too. After a test's own reset this line does nothing.
        window.reset();
        modal::setMessageBoxAnswerer(nullptr);
    }
    std::unique_ptr<MainWindow> window;
    CustomOpenGLScene* scene = nullptr;
};

TEST_F(WindowUndo, EveryClearingOfTheSceneEmptiesTheStackFirst)
{
    struct Case {
        const char* what;
        std::function<void(MainWindow&)> clear;
    };
    const std::vector<Case> cases = {
        {"new document", [](MainWindow& w) { w.openNewScene(true); }},
        {"discarded document", [](MainWindow& w) { w.onDiscardLoading(); }},
        {"window closed", [](MainWindow& w) { w.close(); }},
    };
    // The rows share one window: each starts from the scene the row before has emptied, which lets
    // the same names be used again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UndoRedoObject3DStack* stack = window->getUndoRedo();
        ASSERT_NE(stack, nullptr);
        ASSERT_TRUE(stack->isEnabled());
        ASSERT_EQ(window->getTools()->getUndoRedo(), stack);

        Object3D* kept = placeShell(*scene, testmesh::cube(), "upperArch");
        Object3D* deleted = placeShell(*scene, testmesh::cube(), "lowerArch");
        Plane3D* plane = placePlane(*scene, "plane");
        window->getTools()->setEntityColor("upperArch", Qt::red, ENTITY_SHELL, true);
        window->getTools()->renameEntity("plane", "plane2", ENTITY_PLANE);
        window->getTools()->deleteEntity("lowerArch", ENTITY_SHELL);
        // One entry each for the colour, the rename and the deletion; placing the objects adds
        // none.
        ASSERT_EQ(stack->undoCount(), 3);
        // The undo entry keeps the deleted shell alive, so its destruction below has to come from
        // the clearing.
        ASSERT_FALSE(isDestroyed(deleted));

        c.clear(*window);
        EXPECT_EQ(stack->undoCount(), 0);
        EXPECT_EQ(stack->redoCount(), 0);
        EXPECT_TRUE(isDestroyed(kept));
        EXPECT_TRUE(isDestroyed(deleted));
        EXPECT_TRUE(isDestroyed(plane));
        EXPECT_FALSE(scene->haveObjects(false));
    }
}

// The window is destroyed here with two entries still on the stack, one of them holding the
// deleted shell.
TEST_F(WindowUndo, DestroyingTheWindowWithEntriesLeftFreesEverything)
{
    Object3D* kept = placeShell(*scene, testmesh::cube(), "upperArch");
    Object3D* deleted = placeShell(*scene, testmesh::cube(), "lowerArch");
    window->getTools()->setEntityColor("upperArch", Qt::red, ENTITY_SHELL, true);
    window->getTools()->deleteEntity("lowerArch", ENTITY_SHELL);
    window.reset();
    EXPECT_TRUE(isDestroyed(kept));
    EXPECT_TRUE(isDestroyed(deleted));
}

}  // namespace
