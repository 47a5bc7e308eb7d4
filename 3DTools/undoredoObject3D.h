// The undo and redo history of changes to whole scene objects: a snapshot of a
// shell's mesh taken before the mesh is edited, an object added to or deleted
// from the scene, a colour change and a rename. Undoing an entry applies it to
// the scene and turns it into its inverse, which goes onto the redo list;
// redoing applies the inverse and puts the entry back onto the undo list.
//
// Entries hold counted references (sharePointer / freeSharedPointer) on their
// objects, so an object that has left the scene stays alive for as long as an
// entry may bring it back. Whoever clears the scene empties this stack first
// (cleanUndoRedo).
//
// GUI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <vector>

class Axis3D;
class CustomOpenGLScene;
class Curve3D;
class Label3D;
class Marker3D;
class Measure3D;
class Object3D;
class Plane3D;

// Ties consecutive entries into one undo step. A group is pushed first-to-last
// with the flags 1, 2, ..., 2, 3; a change of its own has 0.
enum ChangeFlag : int {
    CHANGE_SINGLE = 0,       // a change of its own
    CHANGE_GROUP_FIRST = 1,  // first change of a group
    CHANGE_GROUP_INNER = 2,  // inner change of a group
    CHANGE_GROUP_LAST = 3    // last change of a group
};

// One entry of the history. It owns its payload and, for a list of shells, its
// vector, and holds one counted reference on its object (on every listed shell);
// so it can be moved but not copied.
struct DataChange {
    enum Action : int {
        ACTION_GEOMETRY = 0,  // the mesh is about to be edited (payload: meshkernel::Mesh*)
        ACTION_ADD = 1,       // the object has been put into the scene
        ACTION_DELETE = 2,    // the object is about to leave the scene
        ACTION_COLOR = 3,     // the colour is about to change (payload: QColor*)
        ACTION_RENAME = 4     // the name is about to change (payload: QString*)
    };
    // This numbering is the entry's own; it differs from ModelTreeEntityType.
    enum Kind : int {
        KIND_SHELL = 0,       // Object3D
        KIND_SHELL_LIST = 1,  // std::vector<Object3D*>, owned by the entry
        KIND_PLANE = 2,
        KIND_AXIS = 3,
        KIND_CURVE = 4,
        KIND_MARKER = 5,
        KIND_LABEL = 6,
        KIND_MEASURE = 7
    };

    int action = ACTION_GEOMETRY;
    int kind = KIND_SHELL;
    void* object = nullptr;
    void* payload = nullptr;
    ChangeFlag flag = CHANGE_SINGLE;
    QString description;
    // The change this entry records; its inverses keep the number, so a command
    // can find its own change again (undoAndForgetChange). 0: none.
    quint64 changeId = 0;

    DataChange() = default;
    DataChange(const DataChange&) = delete;
    DataChange& operator=(const DataChange&) = delete;
    DataChange(DataChange&& other) noexcept;
    DataChange& operator=(DataChange&& other) noexcept;
    // Does not release anything: the stack drops entries explicitly
    // (deleteDataChangeContents) so that every release is deliberate.
    ~DataChange() = default;
};

class UndoRedoObject3DStack : public QObject {
    Q_OBJECT
public:
    // No scene, disabled, limit 10, both lists empty.
    UndoRedoObject3DStack();
    // When enabled, drops every entry (releasing references, freeing payloads).
    ~UndoRedoObject3DStack() override;
    UndoRedoObject3DStack(const UndoRedoObject3DStack&) = delete;
    UndoRedoObject3DStack& operator=(const UndoRedoObject3DStack&) = delete;

    // Keeps the scene; the stack is enabled exactly when it is not null.
    void connectScene(CustomOpenGLScene* scene);
    CustomOpenGLScene* getScene() const { return scene; }

    // While disabled pushes record nothing, undo, redo and forget change nothing
    // and the clear operations keep the entries.
    void enableUndo(bool on);
    bool isEnabled() const { return enabled; }
    bool canUndo() const;
    bool canRedo() const;
    int undoCount() const { return int(undoStack.size()); }
    int redoCount() const { return int(redoStack.size()); }
    // The caller's text of the entry the next undo (redo) plays; empty when none.
    QString nextUndoDescription() const { return undoStack.empty() ? QString() : undoStack.back().description; }
    QString nextRedoDescription() const { return redoStack.empty() ? QString() : redoStack.back().description; }

    // n > 0: at most n undo entries; otherwise unlimited (-1).
    void setStackLimit(int n);
    int getStackLimit() const { return stackLimit; }
    // Drops the oldest undo entry when the list holds more than the limit (one
    // entry per call).
    void checkStackSizeLimits();

    // ---- push operations ----
    // Each records one entry and returns true, or returns false when the stack is
    // disabled (or the object is null). Geometry, colour, rename and delete
    // entries are pushed before the change; add entries after the object has
    // been put into the scene.
    //
    // A full copy of the shell's mesh (frame, vertices, colours, confidences,
    // normals, faces, texture coordinates and file, per-vertex values; derived
    // tables are rebuilt on undo). True also when disabled (nothing recorded);
    // false only when the copy could not be made (or the shell has no mesh).
    bool addObjectBeforeChange(Object3D* object, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool insertObject(Object3D* object, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool removeObject(Object3D* object, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool changeObjectColor(Object3D* object, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool renameObject(Object3D* object, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool insertObjects(const std::vector<Object3D*>& objects, const QString& description,
                       ChangeFlag flag = CHANGE_SINGLE);
    bool removeObjects(const std::vector<Object3D*>& objects, const QString& description,
                       ChangeFlag flag = CHANGE_SINGLE);
    bool insertPlane(Plane3D* plane, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool removePlane(Plane3D* plane, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool changePlaneColor(Plane3D* plane, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool renamePlane(Plane3D* plane, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool insertAxis(Axis3D* axis, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool removeAxis(Axis3D* axis, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool changeAxisColor(Axis3D* axis, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool renameAxis(Axis3D* axis, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool insertCurve(Curve3D* curve, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool removeCurve(Curve3D* curve, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool changeCurveColor(Curve3D* curve, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool renameCurve(Curve3D* curve, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool insertMarker(Marker3D* marker, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool removeMarker(Marker3D* marker, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool changeMarkerColor(Marker3D* marker, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool renameMarker(Marker3D* marker, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool insertLabel(Label3D* label, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool removeLabel(Label3D* label, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool changeLabelColor(Label3D* label, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool renameLabel(Label3D* label, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool insertMeasure(Measure3D* measure, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool removeMeasure(Measure3D* measure, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool changeMeasureColor(Measure3D* measure, const QString& description, ChangeFlag flag = CHANGE_SINGLE);
    bool renameMeasure(Measure3D* measure, const QString& description, ChangeFlag flag = CHANGE_SINGLE);

    // The change recorded by the latest push, or 0 when that push recorded
    // nothing (disabled stack, failed copy). A command that may have to take
    // back its own change keeps this number right after its push.
    quint64 lastPushedChangeId() const { return lastPushed; }
    // Takes back exactly the given change: when it is the newest undo entry (with
    // the rest of its group), it is undone and then forgotten, without a redo
    // entry; no other undo or redo entry is touched. A change that is not the
    // newest undo entry (already undone, dropped, cleared, or covered by a later
    // change) and the id 0 change nothing. True when the change was taken back.
    // Emits canUndoSignal and canRedoSignal in every enabled case.
    bool undoAndForgetChange(quint64 changeId);

    // true: drops the newest undo entry without playing it; false: empties the
    // redo list.
    void forgetLastChange(bool lastUndo);
    // Undoes the newest entry (and the rest of its group). The argument does not
    // change the behaviour (callers pass true when they cancel an operation).
    void undoLastChange(bool cancelling);
    // Redoes the newest undone entry (and the rest of its group).
    void redoLastChange(bool cancelling);
    // When enabled, drops every undo (redo) entry, newest first; then emits
    // canUndoSignal (canRedoSignal) with false, also when disabled.
    void cleanUndoStack();
    void cleanRedoStack();
    // When enabled, cleanUndoStack then cleanRedoStack; when disabled nothing.
    void cleanUndoRedo();

    // Applies one entry to the scene and fills its inverse (action, kind, object
    // with the entry's reference, description, flag, id and the state it
    // replaced). Used by undo and redo only.
    void playUndoRedoChange(DataChange* entry, DataChange* inverse, bool undoing);
    // Releases the entry's reference(s) and frees its payload and vector.
    void deleteDataChangeContents(DataChange* entry);

signals:
    void canUndoSignal(bool);
    void canRedoSignal(bool);
    void canCleanUndoSignal(bool);

private:
    // Records a built entry (its reference already taken): append, clear the redo
    // list, check the depth, emit.
    bool record(DataChange&& entry);
    template <class T>
    bool pushSimple(T* object, int action, int kind, const QString& description, ChangeFlag flag);
    bool pushList(const std::vector<Object3D*>& objects, int action, const QString& description, ChangeFlag flag);
    // Plays the newest entry of one list (and the rest of its group) into the
    // other list or, with no target, forgets the inverses.
    void playNewest(std::vector<DataChange>& from, std::vector<DataChange>* to, bool undoing);
    void emitState();

    CustomOpenGLScene* scene = nullptr;
    bool enabled = false;
    int stackLimit = 10;
    std::vector<DataChange> undoStack;  // oldest first
    std::vector<DataChange> redoStack;  // the next to redo is the last
    quint64 nextChangeId = 1;
    quint64 lastPushed = 0;
};
