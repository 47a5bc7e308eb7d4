// The object undo stack: whole-object entries with counted references.
#include "undoredoObject3D.h"

#include <QColor>
#include <new>
#include <utility>

#include "Axis3D.h"
#include "Curve3D.h"
#include "Label3D.h"
#include "Marker3D.h"
#include "Measure3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "Plane3D.h"
#include "customopenglscene.h"

using meshkernel::Mesh;

// ---------------------------------------------------------------------------
// DataChange: moving hands the object, the payload and the id over.

DataChange::DataChange(DataChange&& other) noexcept
    : action(other.action),
      kind(other.kind),
      object(std::exchange(other.object, nullptr)),
      payload(std::exchange(other.payload, nullptr)),
      flag(other.flag),
      description(std::move(other.description)),
      changeId(std::exchange(other.changeId, 0))
{
}

DataChange& DataChange::operator=(DataChange&& other) noexcept
{
    if (this != &other) {
        action = other.action;
        kind = other.kind;
        object = std::exchange(other.object, nullptr);
        payload = std::exchange(other.payload, nullptr);
        flag = other.flag;
        description = std::move(other.description);
        changeId = std::exchange(other.changeId, 0);
    }
    return *this;
}

namespace {

// Whether playing an entry with this flag goes on with the next entry of the
// same list, and whether that next entry belongs to the same group. On the undo
// list a group lies first-to-last as 1, 2, ..., 2, 3; undoing it plays from the
// last member down and leaves the inverses on the redo list as 3, 2, ..., 2, 1
// (bottom to top), so that redoing plays the members again in their first order.
// A chain never crosses into an entry that is not a member (flag 0, or the end
// of another group).
bool undoChainsFrom(ChangeFlag f)
{
    return f == CHANGE_GROUP_INNER || f == CHANGE_GROUP_LAST;
}
bool undoChainsInto(ChangeFlag f)
{
    return f == CHANGE_GROUP_FIRST || f == CHANGE_GROUP_INNER;
}
bool redoChainsFrom(ChangeFlag f)
{
    return f == CHANGE_GROUP_FIRST || f == CHANGE_GROUP_INNER;
}
bool redoChainsInto(ChangeFlag f)
{
    return f == CHANGE_GROUP_INNER || f == CHANGE_GROUP_LAST;
}

// Per kind: the reference, the colour and the name of the object.
template <class T>
void releaseObject(void* p)
{
    if (p) static_cast<T*>(p)->freeSharedPointer();
}

QColor colourOf(int kind, void* o)
{
    switch (kind) {
    case DataChange::KIND_SHELL: return static_cast<Object3D*>(o)->getUniformColor();
    case DataChange::KIND_PLANE: return static_cast<Plane3D*>(o)->getUniformColor();
    case DataChange::KIND_AXIS: return static_cast<Axis3D*>(o)->getUniformColor();
    case DataChange::KIND_CURVE: return static_cast<Curve3D*>(o)->getUniformColor();
    case DataChange::KIND_MARKER: return static_cast<Marker3D*>(o)->getUniformColor();
    case DataChange::KIND_LABEL: return static_cast<Label3D*>(o)->getFillColor();
    case DataChange::KIND_MEASURE: return static_cast<Measure3D*>(o)->getUniformColor();
    default: return QColor();
    }
}

void setColourOf(int kind, void* o, const QColor& c)
{
    switch (kind) {
    case DataChange::KIND_SHELL: static_cast<Object3D*>(o)->setUniformColor(c); break;
    case DataChange::KIND_PLANE: static_cast<Plane3D*>(o)->setUniformColor(c); break;
    case DataChange::KIND_AXIS: static_cast<Axis3D*>(o)->setUniformColor(c); break;
    case DataChange::KIND_CURVE: static_cast<Curve3D*>(o)->setUniformColor(c); break;
    case DataChange::KIND_MARKER: static_cast<Marker3D*>(o)->setUniformColor(c); break;
    case DataChange::KIND_LABEL: static_cast<Label3D*>(o)->setBackgroundColor(c); break;  // re-renders the badge
    case DataChange::KIND_MEASURE: static_cast<Measure3D*>(o)->setUniformColor(c); break;
    default: break;
    }
}

QString nameOf(int kind, void* o)
{
    switch (kind) {
    case DataChange::KIND_SHELL: return static_cast<Object3D*>(o)->getName();
    case DataChange::KIND_PLANE: return static_cast<Plane3D*>(o)->getName();
    case DataChange::KIND_AXIS: return static_cast<Axis3D*>(o)->getName();
    case DataChange::KIND_CURVE: return static_cast<Curve3D*>(o)->getName();
    case DataChange::KIND_MARKER: return static_cast<Marker3D*>(o)->getName();
    case DataChange::KIND_LABEL: return static_cast<Label3D*>(o)->getName();
    case DataChange::KIND_MEASURE: return static_cast<Measure3D*>(o)->getName();
    default: return QString();
    }
}

void setNameOf(int kind, void* o, const QString& n)
{
    switch (kind) {
    case DataChange::KIND_SHELL: static_cast<Object3D*>(o)->setName(n); break;
    case DataChange::KIND_PLANE: static_cast<Plane3D*>(o)->setName(n); break;
    case DataChange::KIND_AXIS: static_cast<Axis3D*>(o)->setName(n); break;
    case DataChange::KIND_CURVE: static_cast<Curve3D*>(o)->setName(n); break;
    case DataChange::KIND_MARKER: static_cast<Marker3D*>(o)->setName(n); break;
    case DataChange::KIND_LABEL: static_cast<Label3D*>(o)->setName(n); break;
    case DataChange::KIND_MEASURE: static_cast<Measure3D*>(o)->setName(n); break;  // renames its parts too
    default: break;
    }
}

// Takes the object out of the scene (the scene gives up its own reference; the
// entry's keeps the object alive). An object the scene no longer lists is left
// alone.
void removeFromScene(CustomOpenGLScene* scene, int kind, void* o)
{
    if (!scene || !o) return;
    switch (kind) {
    case DataChange::KIND_SHELL: scene->removeObject(static_cast<Object3D*>(o), true); break;
    case DataChange::KIND_SHELL_LIST:
        for (Object3D* s : *static_cast<std::vector<Object3D*>*>(o)) scene->removeObject(s, true);
        break;
    case DataChange::KIND_PLANE: scene->removePlane(static_cast<Plane3D*>(o), true); break;
    case DataChange::KIND_AXIS: scene->removeAxis(static_cast<Axis3D*>(o), true); break;
    case DataChange::KIND_CURVE: scene->removeCurve(static_cast<Curve3D*>(o), true); break;
    case DataChange::KIND_MARKER: scene->removeMarker(static_cast<Marker3D*>(o), true); break;
    case DataChange::KIND_LABEL: scene->removeLabel(static_cast<Label3D*>(o), true); break;
    case DataChange::KIND_MEASURE: scene->removeMeasure(static_cast<Measure3D*>(o), true); break;
    default: break;
    }
}

// Appends the object to the end of its list in the scene (the scene takes its
// own reference).
void putBackIntoScene(CustomOpenGLScene* scene, int kind, void* o)
{
    if (!scene || !o) return;
    switch (kind) {
    case DataChange::KIND_SHELL: scene->reinsertObject(static_cast<Object3D*>(o)); break;
    case DataChange::KIND_SHELL_LIST:
        for (Object3D* s : *static_cast<std::vector<Object3D*>*>(o)) scene->reinsertObject(s);
        break;
    case DataChange::KIND_PLANE: scene->reinsertPlane3D(static_cast<Plane3D*>(o)); break;
    case DataChange::KIND_AXIS: scene->reinsertAxis3D(static_cast<Axis3D*>(o)); break;
    case DataChange::KIND_CURVE: scene->reinsertCurve3D(static_cast<Curve3D*>(o)); break;
    case DataChange::KIND_MARKER: scene->reinsertMarker3D(static_cast<Marker3D*>(o)); break;
    case DataChange::KIND_LABEL: scene->reinsertLabel3D(static_cast<Label3D*>(o)); break;
    case DataChange::KIND_MEASURE: scene->reinsertMeasure3D(static_cast<Measure3D*>(o)); break;
    default: break;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction, state

UndoRedoObject3DStack::UndoRedoObject3DStack() : QObject(nullptr) {}

UndoRedoObject3DStack::~UndoRedoObject3DStack()
{
    if (enabled) {
        cleanUndoStack();
        cleanRedoStack();
    }
    // A disabled stack keeps its entries; they still hold references and
    // payloads, which go with the stack.
    for (DataChange& e : undoStack) deleteDataChangeContents(&e);
    for (DataChange& e : redoStack) deleteDataChangeContents(&e);
}

void UndoRedoObject3DStack::connectScene(CustomOpenGLScene* s)
{
    scene = s;
    enabled = s != nullptr;
}

void UndoRedoObject3DStack::enableUndo(bool on)
{
    enabled = on;
    emit canUndoSignal(on && !undoStack.empty());
    emit canRedoSignal(canRedo());
    emit canCleanUndoSignal(on);
}

bool UndoRedoObject3DStack::canUndo() const
{
    return enabled && !undoStack.empty();
}

bool UndoRedoObject3DStack::canRedo() const
{
    return enabled && !redoStack.empty();
}

void UndoRedoObject3DStack::setStackLimit(int n)
{
    stackLimit = n > 0 ? n : -1;
    checkStackSizeLimits();
}

void UndoRedoObject3DStack::checkStackSizeLimits()
{
    if (stackLimit <= 0 || int(undoStack.size()) <= stackLimit) return;
    DataChange oldest = std::move(undoStack.front());
    undoStack.erase(undoStack.begin());
    deleteDataChangeContents(&oldest);
}

void UndoRedoObject3DStack::emitState()
{
    emit canUndoSignal(canUndo());
    emit canRedoSignal(canRedo());
}

// ---------------------------------------------------------------------------
// Pushes

bool UndoRedoObject3DStack::record(DataChange&& entry)
{
    entry.changeId = nextChangeId++;
    lastPushed = entry.changeId;
    undoStack.push_back(std::move(entry));
    cleanRedoStack();
    checkStackSizeLimits();
    emitState();
    return true;
}

template <class T>
bool UndoRedoObject3DStack::pushSimple(T* object, int action, int kind, const QString& description, ChangeFlag flag)
{
    lastPushed = 0;
    if (!enabled || !object) return false;
    DataChange e;
    e.action = action;
    e.kind = kind;
    e.flag = flag;
    e.description = description;
    if (action == DataChange::ACTION_COLOR)
        e.payload = new QColor(colourOf(kind, object));
    else if (action == DataChange::ACTION_RENAME)
        e.payload = new QString(nameOf(kind, object));
    e.object = object->sharePointer();
    return record(std::move(e));
}

bool UndoRedoObject3DStack::pushList(const std::vector<Object3D*>& objects, int action, const QString& description,
                                     ChangeFlag flag)
{
    lastPushed = 0;
    if (!enabled) return false;
    auto* list = new std::vector<Object3D*>();
    list->reserve(objects.size());
    // A null in the caller's list would be played and released later; it has
    // nothing to restore, so it is left out.
    for (Object3D* o : objects)
        if (o) list->push_back(o->sharePointer());
    DataChange e;
    e.action = action;
    e.kind = DataChange::KIND_SHELL_LIST;
    e.flag = flag;
    e.description = description;
    e.object = list;
    return record(std::move(e));
}

bool UndoRedoObject3DStack::addObjectBeforeChange(Object3D* object, const QString& description, ChangeFlag flag)
{
    lastPushed = 0;
    if (!enabled) return true;  // nothing recorded, but the tool may go on
    if (!object || !object->getMesh()) return false;
    Mesh* copy = nullptr;
    try {
        Mesh* source = object->getMesh();
        copy = new Mesh(source, false, false);
        // The plain copy leaves out the texture coordinates, the texture's file
        // and the per-vertex values; an undo would then give back a scan without
        // its texture or its value map, and the next save would lose them too.
        copy->texcoords = source->texcoords;
        copy->textureFile = source->textureFile;
        copy->values = source->values;
    } catch (const std::bad_alloc&) {
        delete copy;
        return false;  // no room for the snapshot: nothing recorded, nothing emitted
    }
    DataChange e;
    e.action = DataChange::ACTION_GEOMETRY;
    e.kind = DataChange::KIND_SHELL;
    e.flag = flag;
    e.description = description;
    e.payload = copy;
    e.object = object->sharePointer();
    return record(std::move(e));
}

bool UndoRedoObject3DStack::insertObject(Object3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_ADD, DataChange::KIND_SHELL, d, f);
}
bool UndoRedoObject3DStack::removeObject(Object3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_DELETE, DataChange::KIND_SHELL, d, f);
}
bool UndoRedoObject3DStack::changeObjectColor(Object3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_COLOR, DataChange::KIND_SHELL, d, f);
}
bool UndoRedoObject3DStack::renameObject(Object3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_RENAME, DataChange::KIND_SHELL, d, f);
}
bool UndoRedoObject3DStack::insertObjects(const std::vector<Object3D*>& o, const QString& d, ChangeFlag f)
{
    return pushList(o, DataChange::ACTION_ADD, d, f);
}
bool UndoRedoObject3DStack::removeObjects(const std::vector<Object3D*>& o, const QString& d, ChangeFlag f)
{
    return pushList(o, DataChange::ACTION_DELETE, d, f);
}

bool UndoRedoObject3DStack::insertPlane(Plane3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_ADD, DataChange::KIND_PLANE, d, f);
}
bool UndoRedoObject3DStack::removePlane(Plane3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_DELETE, DataChange::KIND_PLANE, d, f);
}
bool UndoRedoObject3DStack::changePlaneColor(Plane3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_COLOR, DataChange::KIND_PLANE, d, f);
}
bool UndoRedoObject3DStack::renamePlane(Plane3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_RENAME, DataChange::KIND_PLANE, d, f);
}

bool UndoRedoObject3DStack::insertAxis(Axis3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_ADD, DataChange::KIND_AXIS, d, f);
}
bool UndoRedoObject3DStack::removeAxis(Axis3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_DELETE, DataChange::KIND_AXIS, d, f);
}
bool UndoRedoObject3DStack::changeAxisColor(Axis3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_COLOR, DataChange::KIND_AXIS, d, f);
}
bool UndoRedoObject3DStack::renameAxis(Axis3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_RENAME, DataChange::KIND_AXIS, d, f);
}

bool UndoRedoObject3DStack::insertCurve(Curve3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_ADD, DataChange::KIND_CURVE, d, f);
}
bool UndoRedoObject3DStack::removeCurve(Curve3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_DELETE, DataChange::KIND_CURVE, d, f);
}
bool UndoRedoObject3DStack::changeCurveColor(Curve3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_COLOR, DataChange::KIND_CURVE, d, f);
}
bool UndoRedoObject3DStack::renameCurve(Curve3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_RENAME, DataChange::KIND_CURVE, d, f);
}

bool UndoRedoObject3DStack::insertMarker(Marker3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_ADD, DataChange::KIND_MARKER, d, f);
}
bool UndoRedoObject3DStack::removeMarker(Marker3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_DELETE, DataChange::KIND_MARKER, d, f);
}
bool UndoRedoObject3DStack::changeMarkerColor(Marker3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_COLOR, DataChange::KIND_MARKER, d, f);
}
bool UndoRedoObject3DStack::renameMarker(Marker3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_RENAME, DataChange::KIND_MARKER, d, f);
}

bool UndoRedoObject3DStack::insertLabel(Label3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_ADD, DataChange::KIND_LABEL, d, f);
}
bool UndoRedoObject3DStack::removeLabel(Label3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_DELETE, DataChange::KIND_LABEL, d, f);
}
bool UndoRedoObject3DStack::changeLabelColor(Label3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_COLOR, DataChange::KIND_LABEL, d, f);
}
bool UndoRedoObject3DStack::renameLabel(Label3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_RENAME, DataChange::KIND_LABEL, d, f);
}

bool UndoRedoObject3DStack::insertMeasure(Measure3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_ADD, DataChange::KIND_MEASURE, d, f);
}
bool UndoRedoObject3DStack::removeMeasure(Measure3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_DELETE, DataChange::KIND_MEASURE, d, f);
}
bool UndoRedoObject3DStack::changeMeasureColor(Measure3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_COLOR, DataChange::KIND_MEASURE, d, f);
}
bool UndoRedoObject3DStack::renameMeasure(Measure3D* o, const QString& d, ChangeFlag f)
{
    return pushSimple(o, DataChange::ACTION_RENAME, DataChange::KIND_MEASURE, d, f);
}

// ---------------------------------------------------------------------------
// Undo, redo, forget, clear

void UndoRedoObject3DStack::playNewest(std::vector<DataChange>& from, std::vector<DataChange>* to, bool undoing)
{
    // One entry and then, while it belongs to a group that goes on below it,
    // the next member; each played entry emits its own pair of signals.
    for (;;) {
        if (from.empty()) return;
        DataChange entry = std::move(from.back());
        from.pop_back();
        DataChange inverse;
        playUndoRedoChange(&entry, &inverse, undoing);
        const ChangeFlag flag = entry.flag;
        // The played entry's mesh went to the shell and its reference to the
        // inverse; what is left (a colour or name copy) is freed.
        deleteDataChangeContents(&entry);
        if (to)
            to->push_back(std::move(inverse));
        else
            deleteDataChangeContents(&inverse);  // forgotten: the replaced state and the reference go
        emitState();
        const bool goOn = undoing ? undoChainsFrom(flag) : redoChainsFrom(flag);
        if (!goOn || from.empty()) return;
        const ChangeFlag next = from.back().flag;
        if (!(undoing ? undoChainsInto(next) : redoChainsInto(next))) return;
    }
}

void UndoRedoObject3DStack::undoLastChange(bool /*cancelling*/)
{
    if (enabled && !undoStack.empty())
        playNewest(undoStack, &redoStack, true);
    else
        emitState();
}

void UndoRedoObject3DStack::redoLastChange(bool /*cancelling*/)
{
    if (enabled && !redoStack.empty())
        playNewest(redoStack, &undoStack, false);
    else
        emitState();
}

bool UndoRedoObject3DStack::undoAndForgetChange(quint64 changeId)
{
    if (!enabled) return false;
    const bool found = changeId != 0 && !undoStack.empty() && undoStack.back().changeId == changeId;
    if (found)
        playNewest(undoStack, nullptr, true);
    else
        emitState();
    return found;
}

void UndoRedoObject3DStack::forgetLastChange(bool lastUndo)
{
    if (!enabled) return;
    if (lastUndo) {
        if (!undoStack.empty()) {
            DataChange entry = std::move(undoStack.back());
            undoStack.pop_back();
            deleteDataChangeContents(&entry);
        }
    } else {
        cleanRedoStack();
    }
    emitState();
}

void UndoRedoObject3DStack::cleanUndoStack()
{
    if (enabled) {
        while (!undoStack.empty()) {
            DataChange entry = std::move(undoStack.back());
            undoStack.pop_back();
            deleteDataChangeContents(&entry);
        }
    }
    emit canUndoSignal(false);
}

void UndoRedoObject3DStack::cleanRedoStack()
{
    if (enabled) {
        while (!redoStack.empty()) {
            DataChange entry = std::move(redoStack.back());
            redoStack.pop_back();
            deleteDataChangeContents(&entry);
        }
    }
    emit canRedoSignal(false);
}

void UndoRedoObject3DStack::cleanUndoRedo()
{
    if (!enabled) return;
    cleanUndoStack();
    cleanRedoStack();
}

// ---------------------------------------------------------------------------
// Playing and dropping one entry

void UndoRedoObject3DStack::playUndoRedoChange(DataChange* entry, DataChange* inverse, bool undoing)
{
    // The inverse takes the entry's reference unchanged. Its flag stays the
    // entry's: the inverses of a group land on the other list in reverse order,
    // so the member flags read the right way from the top of that list.
    inverse->action = entry->action;
    inverse->kind = entry->kind;
    inverse->object = std::exchange(entry->object, nullptr);
    inverse->flag = entry->flag;
    inverse->description = entry->description;
    inverse->changeId = entry->changeId;
    inverse->payload = nullptr;

    void* o = inverse->object;
    if (!o) return;
    switch (entry->action) {
    case DataChange::ACTION_GEOMETRY: {
        // Mesh pointers change hands; nothing is copied.
        auto* shell = static_cast<Object3D*>(o);
        Mesh* stored = static_cast<Mesh*>(std::exchange(entry->payload, nullptr));
        Mesh* current = shell->getMesh();
        if (stored) shell->changeMeshWhitoutRelease(stored);
        inverse->payload = stored ? current : nullptr;
        break;
    }
    case DataChange::ACTION_ADD:
    case DataChange::ACTION_DELETE: {
        // Undoing an add and redoing a delete take the object out of the scene;
        // undoing a delete and redoing an add put it back at the end of its list.
        const bool takeOut = (entry->action == DataChange::ACTION_ADD) == undoing;
        if (takeOut)
            removeFromScene(scene, entry->kind, o);
        else
            putBackIntoScene(scene, entry->kind, o);
        break;
    }
    case DataChange::ACTION_COLOR: {
        inverse->payload = new QColor(colourOf(entry->kind, o));
        if (entry->payload) setColourOf(entry->kind, o, *static_cast<QColor*>(entry->payload));
        break;
    }
    case DataChange::ACTION_RENAME: {
        inverse->payload = new QString(nameOf(entry->kind, o));
        if (entry->payload) setNameOf(entry->kind, o, *static_cast<QString*>(entry->payload));
        break;
    }
    default:
        break;
    }
}

void UndoRedoObject3DStack::deleteDataChangeContents(DataChange* entry)
{
    if (!entry) return;
    if (entry->payload) {
        switch (entry->action) {
        case DataChange::ACTION_GEOMETRY: delete static_cast<Mesh*>(entry->payload); break;
        case DataChange::ACTION_COLOR: delete static_cast<QColor*>(entry->payload); break;
        case DataChange::ACTION_RENAME: delete static_cast<QString*>(entry->payload); break;
        default: break;
        }
        entry->payload = nullptr;
    }
    void* o = std::exchange(entry->object, nullptr);
    if (!o) return;
    switch (entry->kind) {
    case DataChange::KIND_SHELL: releaseObject<Object3D>(o); break;
    case DataChange::KIND_SHELL_LIST: {
        auto* list = static_cast<std::vector<Object3D*>*>(o);
        for (Object3D* s : *list) s->freeSharedPointer();
        delete list;
        break;
    }
    case DataChange::KIND_PLANE: releaseObject<Plane3D>(o); break;
    case DataChange::KIND_AXIS: releaseObject<Axis3D>(o); break;
    case DataChange::KIND_CURVE: releaseObject<Curve3D>(o); break;
    case DataChange::KIND_MARKER: releaseObject<Marker3D>(o); break;
    case DataChange::KIND_LABEL: releaseObject<Label3D>(o); break;
    case DataChange::KIND_MEASURE: releaseObject<Measure3D>(o); break;
    default: break;
    }
}
