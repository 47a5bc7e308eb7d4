// The vertex undo stack: brush strokes recorded on a shell's mesh, undone and
// redone vertex for vertex, the depth, rebinding and the entries it refuses.
#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Mesh.h"
#include "Object3D.h"
#include "TestMeshes.h"
#include "test_undo_kit.h"
#include "undoredoLocalChanges.h"

using meshkernel::Mesh;
using meshkernel::point;
using undotest::SignalLog;

namespace {

// A brush stroke the way the commands record it: the touched vertices with
// their positions and normals before the stroke, then the result written into
// the mesh.
struct Stroke {
    std::vector<int> indices;
    std::vector<point> positions, normals;
};

Stroke strokeOn(Object3D* shell, std::vector<int> indices)
{
    Mesh* m = shell->getMesh();
    Stroke s;
    s.indices = std::move(indices);
    for (int v : s.indices) {
        s.positions.push_back(m->vertices[size_t(v)]);
        s.normals.push_back(m->normals[size_t(v)]);
    }
    return s;
}

void applyStroke(Object3D* shell, const Stroke& s, point push)
{
    Mesh* m = shell->getMesh();
    for (int v : s.indices) m->vertices[size_t(v)] = m->vertices[size_t(v)] + push;
    shell->forceMeshUpdate(true, nullptr, false);
}

class LocalStack : public ::testing::Test {
protected:
    void SetUp() override
    {
        Mesh::set_verbose(false);
        Mesh* m = testmesh::grid(12);  // 169 vertices
        m->need_normals();
        shell = std::make_unique<Object3D>(m, QStringLiteral("upperArch"), QString(), 0.5f, 0.5f, 0.5f, true);
        stack = std::make_unique<UndoRedoLocalDataStack>(shell.get());
    }
    std::vector<point> positions() const { return shell->getMesh()->vertices; }
    // One stroke on the given vertices, recorded and applied.
    void stroke(std::vector<int> indices, point push)
    {
        const Stroke s = strokeOn(shell.get(), std::move(indices));
        stack->insertChange(s.indices, s.positions, s.normals);
        applyStroke(shell.get(), s, push);
    }

    std::unique_ptr<Object3D> shell;
    std::unique_ptr<UndoRedoLocalDataStack> stack;
};

TEST_F(LocalStack, StrokeUndoRedoUndoRoundTripsTouchedVerticesExactly)
{
    const std::vector<point> before = positions();
    stroke({20, 21, 22, 33, 34, 35, 100}, point(0.0f, 0.0f, 0.7f));
    const std::vector<point> afterFirst = positions();
    stroke({21, 22, 23, 50}, point(0.1f, 0.0f, -0.3f));  // overlaps the first
    const std::vector<point> afterSecond = positions();
    ASSERT_NE(afterSecond, before);

    ASSERT_TRUE(stack->undoLastChange());
    EXPECT_EQ(positions(), afterFirst);
    ASSERT_TRUE(stack->undoLastChange());
    EXPECT_EQ(positions(), before);  // every vertex, the untouched ones included
    ASSERT_TRUE(stack->redoLastChange());
    EXPECT_EQ(positions(), afterFirst);
    ASSERT_TRUE(stack->redoLastChange());
    EXPECT_EQ(positions(), afterSecond);
    ASSERT_TRUE(stack->undoLastChange());
    ASSERT_TRUE(stack->undoLastChange());
    EXPECT_EQ(positions(), before);
    EXPECT_FALSE(stack->canUndo());
    EXPECT_EQ(stack->redoCount(), 2);
}

TEST_F(LocalStack, UndoRefreshesTheShellWithNormalsOfTheRestoredPositions)
{
    stroke({40, 41, 53, 54}, point(0.0f, 0.0f, 2.0f));
    stack->undoLastChange();
    Mesh expected(shell->getMesh(), false, false);
    expected.need_normals(true);
    ASSERT_EQ(shell->getMesh()->normals.size(), expected.normals.size());
    for (size_t i = 0; i < expected.normals.size(); ++i)
        EXPECT_EQ(shell->getMesh()->normals[i], expected.normals[i]) << i;
    // The flat grid is flat again: every normal along z.
    for (const point& n : shell->getMesh()->normals) EXPECT_NEAR(std::fabs(n[2]), 1.0f, 1e-5f);
}

TEST_F(LocalStack, EmptyStrokeIsRecordedAndPlayed)
{
    const std::vector<point> before = positions();
    stack->insertChange({}, {}, {});
    EXPECT_TRUE(stack->canUndo());
    EXPECT_TRUE(stack->undoLastChange());
    EXPECT_EQ(positions(), before);
    EXPECT_TRUE(stack->canRedo());
    EXPECT_FALSE(stack->canUndo());
}

TEST_F(LocalStack, EleventhStrokeDropsTheOldest)
{
    const std::vector<point> before = positions();
    for (int i = 0; i < 11; ++i) stroke({i}, point(0, 0, 1.0f));
    EXPECT_EQ(stack->undoCount(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(stack->undoLastChange());
    EXPECT_FALSE(stack->undoLastChange());
    const std::vector<point> now = positions();
    EXPECT_EQ(now[0], before[0] + point(0, 0, 1.0f));  // the first stroke stays
    for (int i = 1; i < 11; ++i) EXPECT_EQ(now[size_t(i)], before[size_t(i)]) << i;
}

TEST_F(LocalStack, SignalsOfPushUndoRedoAndEmptyLists)
{
    SignalLog log(stack.get());
    EXPECT_FALSE(stack->undoLastChange());
    EXPECT_EQ(log.events, QStringList({"undo false", "redo false"}));
    log.events.clear();

    stroke({1, 2}, point(0, 0, 1));
    EXPECT_EQ(log.events, QStringList({"undo true", "redo false"}));
    log.events.clear();
    stack->undoLastChange();
    EXPECT_EQ(log.events, QStringList({"undo false", "redo true"}));
    log.events.clear();
    EXPECT_FALSE(stack->undoLastChange());
    EXPECT_EQ(log.events, QStringList({"undo false", "redo true"}));
    log.events.clear();

    stroke({3}, point(0, 0, 1));  // a new stroke forgets the undone one
    EXPECT_EQ(log.events, QStringList({"undo true", "redo false"}));
    EXPECT_FALSE(stack->canRedo());
    log.events.clear();
    EXPECT_FALSE(stack->redoLastChange());
    EXPECT_EQ(log.events, QStringList({"undo true", "redo false"}));
}

TEST_F(LocalStack, ChangeObjectEmptiesBothListsAndRebinds)
{
    stroke({1}, point(0, 0, 1));
    stroke({2}, point(0, 0, 1));
    stack->undoLastChange();
    Object3D other(testmesh::grid(2), QStringLiteral("lowerArch"), QString(), 0.5f, 0.5f, 0.5f, true);
    other.getMesh()->need_normals();
    const std::vector<point> otherBefore = other.getMesh()->vertices;
    const std::vector<point> firstShell = positions();

    SignalLog log(stack.get());
    stack->changeObject(&other);
    EXPECT_EQ(log.events, QStringList({"undo false"}));
    EXPECT_FALSE(stack->canUndo());
    EXPECT_FALSE(stack->canRedo());
    EXPECT_EQ(stack->getObject(), &other);

    // Strokes now go to the other shell only.
    const Stroke s = strokeOn(&other, {4});
    stack->insertChange(s.indices, s.positions, s.normals);
    applyStroke(&other, s, point(0, 0, 1));
    stack->undoLastChange();
    EXPECT_EQ(other.getMesh()->vertices, otherBefore);
    EXPECT_EQ(positions(), firstShell);
}

TEST_F(LocalStack, EntriesThatDoNotFitTheMeshAreRefusedOrTrimmed)
{
    const std::vector<point> before = positions();
    Mesh* m = shell->getMesh();
    const point n = m->normals[5];

    // Unequal arrays: nothing recorded.
    stack->insertChange({5, 6}, {m->vertices[5]}, {n, n});
    EXPECT_FALSE(stack->canUndo());

    // Out-of-range and repeated indices are left out; the rest plays as usual.
    stack->insertChange({5, -1, 100000, 5}, {before[5], point(9, 9, 9), point(9, 9, 9), point(7, 7, 7)},
                        {n, n, n, n});
    m->vertices[5] = point(3, 3, 3);
    shell->forceMeshUpdate(true, nullptr, false);
    ASSERT_TRUE(stack->undoLastChange());
    EXPECT_EQ(positions(), before);
    ASSERT_TRUE(stack->redoLastChange());
    EXPECT_EQ(positions()[5], point(3, 3, 3));

    // A mesh that shrank under the stack (its owner should have cleared it):
    // indices it no longer has are skipped instead of written past its end.
    stack->insertChange({160, 2}, {point(1, 1, 1), point(2, 2, 2)}, {n, n});
    Mesh* smaller = testmesh::grid(2);  // 9 vertices
    shell->forceMeshUpdate(true, smaller, false);
    ASSERT_TRUE(stack->undoLastChange());
    EXPECT_EQ(shell->getMesh()->vertices.size(), 9u);
    EXPECT_EQ(shell->getMesh()->vertices[2], point(2, 2, 2));
}

TEST_F(LocalStack, DestructorAndLimitHelpers)
{
    for (int i = 0; i < 4; ++i) stroke({i}, point(0, 0, 1));
    stack->setStackLimit(2);  // drops one entry now
    EXPECT_EQ(stack->undoCount(), 3);
    stack->checkStackSizeLimits();
    EXPECT_EQ(stack->undoCount(), 2);
    stack->setStackLimit(-5);
    EXPECT_EQ(stack->getStackLimit(), -1);

    SignalLog log(stack.get());
    stack.reset();
    EXPECT_EQ(log.events, QStringList({"undo false"}));
}

}  // namespace
