// The view tools' entity operations push their entries on the object undo stack
// before they change anything, so each of them can be undone.
#include <QColor>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "SceneTestKit.h"
#include "Tools3D.h"
#include "test_undo_kit.h"
#include "undoredoObject3D.h"

using namespace undotest;

namespace {

// Runs deletion, renaming and recolouring through Tools3D on one entity of each kind in a table,
// then steps the undo stack back and looks at the scene again. A table row supplies how to place
// an entity, how to find it by name and which descriptions the stack should report, so one loop
// body serves all the rows. The scene, the stack and the tools share one fixture, and a loop pass
// has to leave the stack empty because the next one expects exactly one entry.
struct ToolKind {
    const char* what;
    ModelTreeEntityType kind;
    std::function<void*(CustomOpenGLScene&, const QString&)> place;
    // Looks the entity up by name instead of keeping the pointer from place, so the check holds
    // whether undo revives the same object or builds another.
    std::function<bool(CustomOpenGLScene&, const QString&)> exists;
    const char* deleteText;
    const char* renameText;
    const char* colourText;
};

const std::vector<ToolKind>& toolKinds()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid in
    // the loops.
    static const std::vector<ToolKind> kinds = {
        {"shell", ENTITY_SHELL,
         [](CustomOpenGLScene& s, const QString& n) -> void* { return placeShell(s, testmesh::cube(), n); },
         [](CustomOpenGLScene& s, const QString& n) { return s.getObjectByName(n) != nullptr; }, "Delete Shell",
         "Shell Rename", "Shell color change"},
        {"plane", ENTITY_PLANE, [](CustomOpenGLScene& s, const QString& n) -> void* { return placePlane(s, n); },
         [](CustomOpenGLScene& s, const QString& n) { return s.getPlaneByName(n) != nullptr; }, "Delete Plane",
         "Plane Rename", "Plane color change"},
        {"curve", ENTITY_CURVE, [](CustomOpenGLScene& s, const QString& n) -> void* { return placeCurve(s, n); },
         [](CustomOpenGLScene& s, const QString& n) { return s.getCurveByName(n) != nullptr; }, "Delete Curve",
         "Curve Rename", "Curve color change"},
        {"axis", ENTITY_AXIS, [](CustomOpenGLScene& s, const QString& n) -> void* { return placeAxis(s, n); },
         [](CustomOpenGLScene& s, const QString& n) { return s.getAxisByName(n) != nullptr; }, "Delete Axis",
         "Axis Rename", "Axis color change"},
        {"measure", ENTITY_MEASURE,
         [](CustomOpenGLScene& s, const QString& n) -> void* { return placeMeasure(s, n); },
         [](CustomOpenGLScene& s, const QString& n) { return s.getMeasureByName(n) != nullptr; }, "Delete Measure",
         "Measure Rename", "Measure color change"},
        {"point", ENTITY_POINT, [](CustomOpenGLScene& s, const QString& n) -> void* { return placeMarker(s, n); },
         [](CustomOpenGLScene& s, const QString& n) { return s.getMarkerByName(n) != nullptr; }, "Delete Point",
         "Point Rename", "Point color change"},
        {"label", ENTITY_LABEL, [](CustomOpenGLScene& s, const QString& n) -> void* { return placeLabel(s, n); },
         [](CustomOpenGLScene& s, const QString& n) { return s.getLabelByName(n) != nullptr; }, "Delete Label",
         "Point Label", "Label color change"},
    };
    return kinds;
}

class ToolsUndo : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = scenetest::makeScene();
        stack = std::make_unique<UndoRedoObject3DStack>();
        stack->connectScene(scene.get());
        tools = std::make_unique<Tools3D>(scene.get(), stack.get());
    }
    void TearDown() override
    {
        // The tools hold raw pointers to the stack and the scene, and the stack is connected to
        // the scene, so users go before what they use.
        tools.reset();
        stack.reset();
        scene.reset();
    }
    std::unique_ptr<CustomOpenGLScene> scene;
    std::unique_ptr<UndoRedoObject3DStack> stack;
    std::unique_ptr<Tools3D> tools;
};

TEST_F(ToolsUndo, DeleteOfEveryKindIsUndoable)
{
    for (const ToolKind& k : toolKinds()) {
        SCOPED_TRACE(k.what);
        k.place(*scene, "victim");
        tools->deleteEntity("victim", k.kind);
        EXPECT_FALSE(k.exists(*scene, "victim"));
        // ASSERT ends the test here, since the description and undo steps below mean nothing
        // without that single entry.
        ASSERT_EQ(stack->undoCount(), 1);
        EXPECT_EQ(stack->nextUndoDescription(), k.deleteText);

        stack->undoLastChange(false);
        EXPECT_TRUE(k.exists(*scene, "victim"));
        // Redo also removes the entity again, which frees the name "victim" for the next kind.
        stack->redoLastChange(false);
        EXPECT_FALSE(k.exists(*scene, "victim"));
        stack->cleanUndoRedo();
    }
}

TEST_F(ToolsUndo, RenameOfEveryKindIsUndoable)
{
    for (const ToolKind& k : toolKinds()) {
        SCOPED_TRACE(k.what);
        k.place(*scene, "old");
        tools->renameEntity("old", "new", k.kind);
        EXPECT_TRUE(k.exists(*scene, "new"));
        ASSERT_EQ(stack->undoCount(), 1);
        EXPECT_EQ(stack->nextUndoDescription(), k.renameText);

        stack->undoLastChange(false);
        EXPECT_TRUE(k.exists(*scene, "old"));
        EXPECT_FALSE(k.exists(*scene, "new"));
        tools->deleteEntity("old", k.kind);  // clear the name for the next kind
        // Has to come after the delete, which pushes an entry of its own; otherwise the next
        // rename would not find a count of 1.
        stack->cleanUndoRedo();
    }

    Object3D* shell = placeShell(*scene, testmesh::cube(), "mesh");
    tools->renameMesh("mesh", "renamed");
    EXPECT_EQ(stack->nextUndoDescription(), "Shell Rename");
    stack->undoLastChange(false);
    // Reads the name through the pointer taken before the rename, so undo must restore this same
    // object, not a replacement.
    EXPECT_EQ(shell->getName(), "mesh");
}

TEST_F(ToolsUndo, ColourOfEveryKindIsUndoableWhenAsked)
{
    const QColor after(12, 34, 56);
    for (const ToolKind& k : toolKinds()) {
        SCOPED_TRACE(k.what);
        // Painted entities stay in the scene, so each kind gets its own name, such as
        // "painted-shell" and "painted-plane".
        const QString name = QString("painted-%1").arg(k.what);
        k.place(*scene, name);
        const QColor before = tools->getEntityColor(name, k.kind);

        tools->setEntityColor(name, QColor(200, 0, 0), k.kind, false);  // without undo: no entry
        EXPECT_EQ(stack->undoCount(), 0);
        // Puts the starting colour back, again without an entry, so the undo below must return to
        // that colour and not to (200, 0, 0).
        tools->setEntityColor(name, before, k.kind, false);

        tools->setEntityColor(name, after, k.kind, true);
        ASSERT_EQ(stack->undoCount(), 1);
        EXPECT_EQ(stack->nextUndoDescription(), k.colourText);
        EXPECT_EQ(tools->getEntityColor(name, k.kind).rgb(), after.rgb());
        stack->undoLastChange(false);
        EXPECT_EQ(tools->getEntityColor(name, k.kind).rgb(), before.rgb());
        stack->cleanUndoRedo();
    }
}

TEST_F(ToolsUndo, MissingObjectOrShellListPushesNothing)
{
    tools->deleteEntity("nobody", ENTITY_SHELL);
    tools->renameEntity("nobody", "x", ENTITY_PLANE);
    // Undo is asked for here, so the absence of an entry comes from the missing curve, not from
    // the flag.
    tools->setEntityColor("nobody", Qt::red, ENTITY_CURVE, true);
    placeShell(*scene, testmesh::cube(), "s");
    // The shell "s" does exist; it is the list kind that must keep this call from pushing an
    // entry.
    tools->deleteEntity("s", ENTITY_SHELL_LIST);
    EXPECT_EQ(stack->undoCount(), 0);
}

}  // namespace
