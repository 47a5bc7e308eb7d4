// The undo and redo history of brush strokes inside one mesh: each entry lists
// the vertices a stroke moved, with the positions and normals they had before
// it. Undoing writes the stored values back and keeps the overwritten ones in an
// inverse entry on the redo list, which redoes the stroke the same way.
//
// The entries are valid only for the mesh they were recorded on: whoever
// replaces or renumbers the shell's mesh empties the stack first (cleanUndoRedo
// or changeObject). GUI thread only.
#pragma once

#include <QObject>
#include <vector>

#include "Vec.h"

class Object3D;

// One stroke: three parallel arrays, index for index.
struct LocalDataChange {
    std::vector<int> indices;                   // distinct vertex indices of the bound shell's mesh
    std::vector<meshkernel::point> positions;  // the position to write back
    std::vector<meshkernel::point> normals;    // the normal to write back
};

class UndoRedoLocalDataStack : public QObject {
    Q_OBJECT
public:
    // Limit 10, bound to the shell (not owned, no reference taken), lists empty.
    explicit UndoRedoLocalDataStack(Object3D* object);
    // cleanUndoRedo (which emits canUndoSignal with false).
    ~UndoRedoLocalDataStack() override;
    UndoRedoLocalDataStack(const UndoRedoLocalDataStack&) = delete;
    UndoRedoLocalDataStack& operator=(const UndoRedoLocalDataStack&) = delete;

    Object3D* getObject() const { return object; }

    // Records one stroke from copies of the arrays: the touched vertices and
    // their positions and normals before the stroke. Empties the redo list and
    // keeps the depth. Arrays of unequal length are not recorded; indices outside
    // the mesh and repeats of an index are left out of the entry.
    void insertChange(const std::vector<int>& indices, const std::vector<meshkernel::point>& positions,
                      const std::vector<meshkernel::point>& normals);
    // false when there was nothing to undo (redo).
    bool undoLastChange();
    bool redoLastChange();
    bool canUndo() const { return !undoStack.empty(); }
    bool canRedo() const { return !redoStack.empty(); }
    int undoCount() const { return int(undoStack.size()); }
    int redoCount() const { return int(redoStack.size()); }

    // Drops every undo entry, then emits canUndoSignal with false.
    void cleanUndoStack();
    // Drops every redo entry; emits nothing.
    void cleanRedoStack();
    // cleanUndoStack, then drops every redo entry.
    void cleanUndoRedo();
    // cleanUndoRedo, then binds the stack to the given shell.
    void changeObject(Object3D* object);

    // n > 0: at most n undo entries (one oldest entry dropped now when over);
    // otherwise unlimited (-1). Emits nothing.
    void setStackLimit(int n);
    int getStackLimit() const { return stackLimit; }
    void checkStackSizeLimits();

    // Writes the entry into the bound shell's mesh and fills the inverse with
    // the values it overwrote, then refreshes the shell. Used by undo and redo.
    void playUndoRedoChange(LocalDataChange* entry, LocalDataChange* inverse);

signals:
    void canUndoSignal(bool);
    void canRedoSignal(bool);
    void canCleanUndoSignal(bool);  // declared for the commands' connections; never emitted

private:
    int stackLimit = 10;
    Object3D* object = nullptr;
    std::vector<LocalDataChange> undoStack;  // oldest first
    std::vector<LocalDataChange> redoStack;  // the next to redo is the last
};
