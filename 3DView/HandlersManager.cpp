/*
 * Creates the handles that move scene objects and construction tools, finds the one under the
 * pointer and turns pointer movement into transforms. Two-way maps tie each handle to its owner;
 * rebuildMap() and updateMap() derive from them the list of pickable handles and a search tree
 * over their screen positions. pickPoint() chooses the current handle, updateHandler() moves it
 * and its owner step by step, and transformationCompleted() records the sum of an object's steps
 * for undo or informs the tool. Tools are called back during picking and dragging and may change
 * their handles there, so the current handle is compared again after such calls.
 */
#include "HandlersManager.h"

#include <QColor>
#include <algorithm>
#include <cmath>

#include "Axis3D.h"
#include "Disk3D.h"
#include "KDtree.h"
#include "Marker3D.h"
#include "Object3D.h"
#include "customopenglscene.h"
#include "intersectors/ray_mesh_intersectors.h"
#include "specialconstructor.h"

using meshkernel::point;
using meshkernel::xform;

namespace {

bool isRotationKind(int t)
{
    return t == ROTXY || t == ROTYZ || t == ROTZX || t == TIP || t == TORQUE || t == ROTATION;
}
bool isAxisTranslationKind(int t)
{
    return t == TRNX || t == TRNY || t == TRNZ || t == LINGUALBUCCALL || t == MESIODISTAL || t == EXTRUSION;
}
bool isPlaneTranslationKind(int t) { return t == TRNXY || t == TRNXZ || t == TRNYZ; }
bool isToothRotationKind(int t) { return t == TIP || t == TORQUE || t == ROTATION; }

// A rotation handle is not dragged while its plane is seen nearer edge-on than
// this (the sine of the angle between the pointer ray and the plane).
constexpr float kGrazingRotation = 0.2f;

// Rotation by angle about the axis through c.
xform rotationAbout(point c, double angle, point axis)
{
    // The rightmost factor acts first: c is moved to the origin, the turn is made there, and c is
    // moved back. The point c therefore stays where it is.
    return xform::translation(c) * xform::rotation(angle, axis) * xform::translation(-c);
}

// Angle of a screen vector; 0 for a zero vector.
double screenAngle(double x, double y) { return (x == 0.0 && y == 0.0) ? 0.0 : std::atan2(y, x); }

// Whether any of the owner's handles in the map is enabled.
template <class Owner>
bool anyEnabled(const QMultiMap<Owner*, Handler3D*>& handles, Owner* owner)
{
    // A QMultiMap keeps the entries of one key together, so the walk starts at the owner's first
    // handle and stops at the first other key. An owner without handles gives false.
    for (auto it = handles.constFind(owner); it != handles.cend() && it.key() == owner; ++it)
        if (it.value()->isEnabled()) return true;
    return false;
}

// The first owner (in key order) with an enabled handle in the map.
template <class Owner>
Owner* firstEnabledOwner(const QMultiMap<Owner*, Handler3D*>& handles)
{
    // The keys are pointers, so with several enabled owners the result depends on their addresses
    // and not on which was enabled first. The answer is definite only while one owner at a time
    // has enabled handles.
    for (auto it = handles.cbegin(); it != handles.cend(); ++it)
        if (it.value()->isEnabled()) return it.key();
    return nullptr;
}

// Which frame axis a handle stands along from its origin.
enum class Side { None, X, Y, Z, MinusX };
// How far along it: View (the view rotation), Ring (rotations: the scale), Arrow
// (translations: a reach the caller gives), Tooth (the tooth kinds: the scale plus an
// extra, about the foot of O on the line through Cr along Z).
enum class Reach { None, View, Ring, Arrow, Tooth };

// How the handle of one kind is laid out, for an object and for a construction tool.
struct HandleLayout {
    Side side;
    Reach reach;
    float toothExtra;     // Tooth: radius = scale + toothExtra
    float limit;          // step limit of an object's handle; -1: none
    QColor objectColour;
    QColor toolColour;  // unused for the tooth kinds: a tool's stays white, at O
    bool objectSmall;  // size 0.02 * scale rather than 0.3
    bool toolSmall;
};

// The kind is the index into the table, so the rows must stay in the numeric order of the handle
// kinds. The static_assert checks the number of rows, not their order. A kind outside the table
// gives nullptr, and the two add methods then leave the handle white and at O.
const HandleLayout* layoutOf(int kind)
{
    static const HandleLayout layouts[] = {
        /* VIEWPAN        */ {Side::None, Reach::None, 0.0f, -1.0f, Qt::yellow, Qt::yellow, true, true},
        /* VIEWROTATION   */ {Side::Z, Reach::View, 0.0f, -1.0f, Qt::red, Qt::red, false, false},
        /* ROTXY          */ {Side::Y, Reach::Ring, 0.0f, -1.0f, Qt::blue, Qt::green, true, true},
        /* ROTYZ          */ {Side::Z, Reach::Ring, 0.0f, -1.0f, Qt::red, Qt::red, true, true},
        /* ROTZX          */ {Side::X, Reach::Ring, 0.0f, -1.0f, Qt::green, Qt::blue, true, true},
        /* TRNX           */ {Side::X, Reach::Arrow, 0.0f, -1.0f, Qt::red, Qt::green, true, true},
        /* TRNY           */ {Side::Y, Reach::Arrow, 0.0f, -1.0f, Qt::green, Qt::red, true, true},
        /* TRNZ           */ {Side::Z, Reach::Arrow, 0.0f, -1.0f, Qt::blue, Qt::blue, true, true},
        /* TIP            */ {Side::Z, Reach::Tooth, 1.0f, 0.5f, Qt::red, Qt::white, false, false},
        /* TORQUE         */ {Side::Z, Reach::Tooth, 2.0f, 0.5f, Qt::blue, Qt::white, false, false},
        /* ROTATION       */ {Side::MinusX, Reach::Tooth, 1.0f, 1.5708f, Qt::green, Qt::white, false, false},
        /* LINGUALBUCCALL */ {Side::MinusX, Reach::Tooth, 2.5f, 2.0f, Qt::blue, Qt::white, false, false},
        /* MESIODISTAL    */ {Side::MinusX, Reach::Tooth, 4.0f, 2.0f, Qt::red, Qt::white, false, false},
        /* EXTRUSION      */ {Side::Z, Reach::Tooth, 3.5f, 2.0f, Qt::green, Qt::white, false, false},
        /* TRNXY          */
        {Side::None, Reach::None, 0.0f, -1.0f, Qt::magenta, QColor(Qt::magenta).lighter(150), false, true},
        /* TRNXZ          */
        {Side::None, Reach::None, 0.0f, -1.0f, Qt::cyan, QColor(Qt::cyan).lighter(150), false, true},
        /* TRNYZ          */
        {Side::None, Reach::None, 0.0f, -1.0f, Qt::gray, QColor(Qt::gray).lighter(150), false, true},
    };
    static_assert(sizeof(layouts) / sizeof(layouts[0]) == TRNYZ + 1, "one layout a handle kind");
    return kind >= 0 && kind <= TRNYZ ? &layouts[kind] : nullptr;
}

// Where a handle stands (position), the origin of its frame and its radius.
struct Placement {
    point position;
    point origin;
    float radius;
};

// Places a handle around the frame (O, X, Y, Z) of scale s; P is the foot of O on
// the tooth axis. viewReach and arrowReach: the distances of the View and Arrow
// reaches.
Placement place(const HandleLayout& layout, point O, point X, point Y, point Z, point P, float s, float viewReach,
                float arrowReach)
{
    point d = X;  // not used with Reach::None
    switch (layout.side) {
    case Side::None: break;
    case Side::X: d = X; break;
    case Side::Y: d = Y; break;
    case Side::Z: d = Z; break;
    case Side::MinusX: d = -X; break;
    }
    // This is the result for kinds without a reach. View, Ring and Arrow change the position alone
    // and keep O and s.
    Placement p{O, O, s};
    switch (layout.reach) {
    case Reach::None: break;
    case Reach::View: p.position = O + viewReach * d; break;
    case Reach::Ring: p.position = O + s * d; break;
    case Reach::Arrow: p.position = O + arrowReach * d; break;
    // Tooth handles turn about P instead of O, and their extra reach keeps handles on the same
    // side apart. With s = 10, TIP has the radius 10 + 1 = 11 and stands at P + 11 * Z, while
    // TORQUE stands at P + 12 * Z.
    case Reach::Tooth:
        p.origin = P;
        p.radius = s + layout.toothExtra;
        p.position = P + p.radius * d;
        break;
    }
    return p;
}

}  // namespace

// ------------------------------------------------------------------ lifetime

HandlersManager::HandlersManager(CustomOpenGLScene* s) : scene(s) {}

// The reference elements belong to the scene and are removed through it, so a scene that is set
// must still exist here. After sceneCleared() the pointers are null and nothing is removed a
// second time.
HandlersManager::~HandlersManager()
{
    if (scene) {
        if (refCR) scene->removeMarker(refCR, true);
        if (refDisk) scene->removeDisk(refDisk, true);
        if (refFrom) scene->removeAxis(refFrom, true);
        if (refTo) scene->removeAxis(refTo, true);
        if (refToothAxis) scene->removeAxis(refToothAxis, true);
    }
    refCR = nullptr;
    refDisk = nullptr;
    refFrom = refTo = refToothAxis = nullptr;
    cleanHandlers();
}

void HandlersManager::cleanHandlers()
{
    // Forget first: the scene tells us about every handle it deletes.
    forgetAllHandles();
    if (scene) scene->deleteAllHandler();
}

// Drops every pointer to a handle, the movement history and the search tree, but deletes no
// handle: that is left to the scene. The reference disk, axes and marker are kept; sceneCleared()
// forgets those as well.
void HandlersManager::forgetAllHandles()
{
    cleanUndoRedo();
    objectHandlers.clear();
    handlerObjects.clear();
    constructorHandlers.clear();
    handlerConstructors.clear();
    activeHandlers.clear();
    pickableHandlers.clear();
    delete pickTree;
    pickTree = nullptr;
    screenPoints.clear();
    currentHandler = nullptr;
    backHandler = nullptr;
}

void HandlersManager::cleanUndoRedo()
{
    undoMovements.clear();
    redoMovements.clear();
}

// Looks each element up by name before creating it, so repeated calls add no duplicates and
// refresh the pointers. New elements start hidden at the origin and get their real place when a
// handle is picked, dragged or enabled. A failed creation leaves a null pointer, which is why the
// users of these fields test them.
void HandlersManager::checkRefElements()
{
    if (!scene) return;
    point origin(0.0f, 0.0f, 0.0f), zAxis(0.0f, 0.0f, 1.0f);

    refDisk = scene->getDiskByName(QStringLiteral("RefDisk"));
    if (!refDisk) {
        refDisk = scene->setDisk(origin, zAxis, 10.0f, QColor(Qt::black), QStringLiteral("RefDisk"), 0.2f);
        if (refDisk) refDisk->setVisible(false);
    }

    struct AxisSpec {
        Axis3D** field;
        const char* name;
        QColor colour;
        int thickness;
    };
    const AxisSpec axes[] = {{&refFrom, "RefFrom", QColor(Qt::black), 2},
                             {&refTo, "RefTo", QColor(Qt::black), 1},
                             {&refToothAxis, "RefToothAxis", QColor(Qt::red), 4}};
    for (const AxisSpec& a : axes) {
        const QString name = QString::fromLatin1(a.name);
        *a.field = scene->getAxisByName(name);
        if (*a.field) continue;
        Axis3D* axis = scene->setAxis(origin, zAxis, 10.0f, a.colour, a.thickness, name);
        *a.field = axis;
        if (!axis) continue;
        axis->persistent = false;
        axis->setAlwaysVisible(true);
        axis->setVisible(false);
    }

    refCR = scene->getMarkerByName(QStringLiteral("RefCR"));
    if (!refCR) {
        refCR = scene->setMarker(origin, 0.3f, QColor(Qt::gray), QStringLiteral("RefCR"), QString(), QString(), 1.0f);
        if (refCR) {
            refCR->setAlwaysVisible(true);
            refCR->setVisible(false);
        }
    }
}

// ------------------------------------------------------------------ object handles

Handler3D* HandlersManager::addObjectHandler(Object3D* object, HANDLERTYPE type, Vec3 O, Vec3 X, Vec3 Y, Vec3 Z,
                                             Vec3 Cr, float s)
{
    if (!object || !scene) return nullptr;
    checkRefElements();

    const QString name = object->getName() + Handler3D::typeSuffix(type);
    // This is a field because ResetObjectHandlers() later computes the reach of the arrow handles
    // from it. It holds the size of the handle added last, whether that belongs to an object or to
    // a tool.
    handlerSize = 0.3f;
    float limit = -1.0f;
    Placement at{O, O, s};
    QColor colour(Qt::white);
    if (const HandleLayout* layout = layoutOf(type)) {
        colour = layout->objectColour;
        if (layout->objectSmall) handlerSize = 0.02f * s;
        limit = layout->limit;
        // Tooth kinds turn about the line through Cr along Z: their frame origin is
        // the foot of O on that line.
        const Vec3 P = Cr + (meshkernel::dot(O - Cr, Z) * Z);
        // Z must have unit length for this projection. With Cr = (0, 0, 0), Z = (0, 0, 1) and O =
        // (1, 2, 5), the dot product is 5 and P is (0, 0, 5).
        at = place(*layout, O, X, Y, Z, P, s, 5.0f, 1.3f * s);
    }

    Handler3D* h = scene->setHandler3D(type, at.position, handlerSize, colour, name, 1.0f);
    if (!h) return nullptr;
    h->setXref(at.origin, X, Y, Z, Cr, at.radius);
    h->setTransfLimit(limit);

    // A handle the scene already had may be registered already: keep one entry.
    unregister(h);
    objectHandlers.insert(object, h);
    handlerObjects.insert(h, object);
    return h;
}

// Takes a copy of the handle list first, because removing the handles changes the maps it came
// from. The reference elements are shared, so they are hidden whichever object they were shown
// for. The history is cleared for all objects, not just for this one.
void HandlersManager::removeObjectHandler(Object3D* object)
{
    if (!object) return;
    const QList<Handler3D*> handles = objectHandlers.values(object);
    objectHandlers.remove(object);
    removeHandles(handles);

    if (refDisk && refDisk->isVisible()) {
        refDisk->setVisible(false);
        if (refFrom) refFrom->setVisible(false);
        if (refTo) refTo->setVisible(false);
    }
    if (refToothAxis && refToothAxis->isVisible()) refToothAxis->setVisible(false);
    if (refCR && refCR->isVisible()) refCR->setVisible(false);

    rebuildMap();
    cleanUndoRedo();
}

Handler3D* HandlersManager::getHandlerByObjectAndType(Object3D* object, HANDLERTYPE type) const
{
    for (auto it = objectHandlers.constFind(object); it != objectHandlers.cend() && it.key() == object; ++it)
        if (it.value()->getHandlerType() == type) return it.value();
    return nullptr;
}

// Switches all handles of the object together. The tooth axis and the centre marker are shown only
// when the object has a tooth rotation handle and a mesh to read the frame from. The final
// rebuildMap() makes the change count for picking and also drops the current handle.
void HandlersManager::enableObjectHandler(Object3D* object, bool enable)
{
    bool tooth = false;
    for (auto it = objectHandlers.constFind(object); it != objectHandlers.cend() && it.key() == object; ++it) {
        if (isToothRotationKind(it.value()->getHandlerType())) tooth = true;
        it.value()->setEnabled(enable);
    }
    if (!enable) hideToothReferences();

    if (enable && tooth && object && object->getMesh()) {
        const meshkernel::Mesh* mesh = object->getMesh();
        const point Z = mesh->getXrefZ(), O = mesh->getXrefO(), Cr = mesh->getXrefCenterOfRotation();
        const float r = mesh->bsphere.r;
        // The axis starts 2 units before Cr and reaches one bounding radius past the foot of O,
        // plus 5 units. With t = 8 and r = 10 the end lies 18 units after Cr, so the length is 18
        // + 2 + 5 = 25.
        const point start = Cr - 2.0f * Z;
        const float t = meshkernel::dot(O - Cr, Z);
        const point end = Cr + (t + r) * Z;
        if (refToothAxis) {
            refToothAxis->setPosAndSize(start, Z, meshkernel::dist(end, start) + 5.0f);
            refToothAxis->setVisible(true);
        }
        if (refCR) {
            refCR->setPos(Cr);
            refCR->setVisible(true);
        }
    }
    rebuildMap();
}

bool HandlersManager::haveObjectEnabledHandlers(Object3D* object) const
{
    return anyEnabled(objectHandlers, object);
}

Object3D* HandlersManager::getEnabledObject() const { return firstEnabledOwner(objectHandlers); }

void HandlersManager::disableAllObjectsHandler()
{
    hideToothReferences();
    // This list is filled by rebuildMap() from the tools' handles as well as the objects', so tool
    // handles are disabled too. A handle added after the last rebuild is not in it yet.
    for (Handler3D* h : activeHandlers) h->setEnabled(false);
    rebuildMap();
}

bool HandlersManager::haveObjectHandlers(Object3D* object) const { return objectHandlers.contains(object); }

void HandlersManager::hideToothReferences()
{
    if (refToothAxis) refToothAxis->setVisible(false);
    if (refCR) refCR->setVisible(false);
}

// ------------------------------------------------------------------ tool handles

Handler3D* HandlersManager::addSpecialConstructorHandler(SpecialConstructor* tool, HANDLERTYPE type, const QString& tag,
                                                         Vec3 O, Vec3 X, Vec3 Y, Vec3 Z, Vec3 Cr, float s,
                                                         bool autoPlace, Vec3 offset)
{
    if (!tool || !scene) return nullptr;
    checkRefElements();

    // The name carries the tag at its end, and handlerIndexFromName() reads the index back from
    // there, so nothing may be appended after the tag.
    const QString name = tool->getName() + Handler3D::typeSuffix(type) + tag;
    handlerSize = 0.3f;
    Vec3 position = O;
    QColor colour(Qt::white);
    const HandleLayout* layout = layoutOf(type);
    if (layout && layout->reach != Reach::Tooth) {  // the tooth kinds belong to objects
        colour = layout->toolColour;
        if (layout->toolSmall) handlerSize = 0.02f * s;
        // O is passed as the tooth axis foot because the tooth kinds are excluded above. Arrow
        // handles of a tool stand at 1.1 * s, nearer than the 1.3 * s of an object's.
        position = place(*layout, O, X, Y, Z, O, s, 5.0f, 1.1f * s).position;
    }
    // The caller's offset replaces the position from the layout, but the colour and the size
    // chosen above stay.
    if (!autoPlace) position = O + offset;

    Handler3D* h = scene->setHandler3D(type, position, handlerSize, colour, name, 1.0f);
    if (!h) return nullptr;
    h->setXref(O, X, Y, Z, Cr, s);

    unregister(h);
    constructorHandlers.insert(tool, h);
    handlerConstructors.insert(h, tool);
    return h;
}

Handler3D* HandlersManager::addSpecialConstructorHandler(SpecialConstructor* tool, HANDLERTYPE type, int index, Vec3 O,
                                                         Vec3 X, Vec3 Y, Vec3 Z, Vec3 Cr, float scale, bool autoPlace,
                                                         Vec3 offset)
{
    // Pads the index with zeros to three digits, so 7 becomes "007". handlerIndexFromName() reads
    // exactly three characters, so the index must stay within 0 to 999; 1234 would come back as
    // 234.
    return addSpecialConstructorHandler(tool, type, QString(QStringLiteral("%1")).arg(index, 3, 10, QLatin1Char('0')),
                                        O, X, Y, Z, Cr, scale, autoPlace, offset);
}

// Removing the handles also clears currentHandler if it was one of them. The rebuildMap() that
// follows therefore does not notify the tool about a handle that no longer exists.
void HandlersManager::removeSpecialConstructorHandlers(SpecialConstructor* tool)
{
    const QList<Handler3D*> handles = constructorHandlers.values(tool);
    constructorHandlers.remove(tool);
    removeHandles(handles);
    rebuildMap();
}

void HandlersManager::removeSpecialConstructorHandler(SpecialConstructor* tool, Handler3D* handle)
{
    // A handle that belongs to another tool, or to none, is left alone. It is forgotten before the
    // scene deletes it, so the scene's call to handlerRemoved() finds nothing left to do.
    if (handle && handlerConstructors.value(handle, nullptr) == tool && tool) {
        constructorHandlers.remove(tool, handle);
        forget(handle);
        if (scene) scene->removeHandler(handle, true);
    }
    rebuildMap();
}

void HandlersManager::enableSpecialConstructorHandler(SpecialConstructor* tool, bool enable)
{
    for (auto it = constructorHandlers.constFind(tool); it != constructorHandlers.cend() && it.key() == tool; ++it)
        it.value()->setEnabled(enable);
    rebuildMap();
}

bool HandlersManager::haveSpecialConstructorEnabledHandlers(SpecialConstructor* tool) const
{
    return anyEnabled(constructorHandlers, tool);
}

SpecialConstructor* HandlersManager::getEnabledSpecialConstructor() const
{
    return firstEnabledOwner(constructorHandlers);
}

void HandlersManager::disableAllSpecialConstructorHandler()
{
    for (auto it = constructorHandlers.cbegin(); it != constructorHandlers.cend(); ++it) it.value()->setEnabled(false);
    rebuildMap();
}

// ------------------------------------------------------------------ forgetting handles

void HandlersManager::unregister(Handler3D* h)
{
    // Each registration is held in two maps, from owner to handle and back. Both entries must go
    // together, or a later lookup would return a handle or an owner that has been deleted.
    if (Object3D* o = handlerObjects.value(h, nullptr)) {
        objectHandlers.remove(o, h);
        handlerObjects.remove(h);
    }
    if (SpecialConstructor* t = handlerConstructors.value(h, nullptr)) {
        constructorHandlers.remove(t, h);
        handlerConstructors.remove(h);
    }
}

// Must run before a handle is deleted, since it removes the raw pointers kept here. It can be
// called again for the same handle without effect. The null it leaves in pickableHandlers is
// refused by pickPoint() until updateMap() builds new arrays.
void HandlersManager::forget(Handler3D* h)
{
    if (!h) return;
    unregister(h);
    activeHandlers.erase(std::remove(activeHandlers.begin(), activeHandlers.end(), h), activeHandlers.end());
    // The pick tree indexes screenPoints: keep both arrays, only drop the entry.
    std::replace(pickableHandlers.begin(), pickableHandlers.end(), h, static_cast<Handler3D*>(nullptr));
    if (currentHandler == h) currentHandler = nullptr;
    if (backHandler == h) backHandler = nullptr;
}

void HandlersManager::removeHandles(const QList<Handler3D*>& handles)
{
    for (Handler3D* h : handles) {
        forget(h);
        if (scene) scene->removeHandler(h, true);
    }
}

void HandlersManager::handlerRemoved(Handler3D* handle) { forget(handle); }

void HandlersManager::objectRemoved(Object3D* object)
{
    if (!object) return;
    // History entries hold plain object pointers, so those of this object must go before it is
    // deleted, or an undo would use a dead object. If the object also has handles,
    // removeObjectHandler() then clears the rest of the history as well.
    auto refersTo = [object](const HandlerMovement& m) { return m.object == object; };
    undoMovements.removeIf(refersTo);
    redoMovements.removeIf(refersTo);
    if (objectHandlers.contains(object)) removeObjectHandler(object);
}

// Only forgets the reference elements and does not ask the scene to remove them. The next
// checkRefElements() looks them up by name again and creates those it does not find.
void HandlersManager::sceneCleared()
{
    forgetAllHandles();
    refDisk = nullptr;
    refFrom = refTo = refToothAxis = nullptr;
    refCR = nullptr;
    movementXform = xform();
}

// ------------------------------------------------------------------ lists and picking support

void HandlersManager::rebuildMap()
{
    // Drop the current handle first, so a tool that changes its handles from the
    // notification does not get it twice.
    Handler3D* previous = currentHandler;
    currentHandler = nullptr;
    if (previous)
        if (SpecialConstructor* tool = handlerConstructors.value(previous, nullptr)) tool->handlerSelected(QString());

    // Filled after the notification above, so handles the tool added or removed in it are taken
    // into account. The current handle is cleared once more at the end, and the caller has to pick
    // again.
    activeHandlers.clear();
    activeHandlers.reserve(size_t(handlerObjects.size() + handlerConstructors.size()));
    for (auto it = objectHandlers.cbegin(); it != objectHandlers.cend(); ++it) activeHandlers.push_back(it.value());
    for (auto it = constructorHandlers.cbegin(); it != constructorHandlers.cend(); ++it)
        activeHandlers.push_back(it.value());
    updateMap();
    currentHandler = nullptr;
}

// Projects the enabled handles to the screen and builds the search tree over those points. It must
// run again whenever the view or a handle moves, because the points are a snapshot. Entry i of
// screenPoints belongs to entry i of pickableHandlers, so both are cleared and filled together,
// and the old tree is deleted before its points go.
void HandlersManager::updateMap()
{
    delete pickTree;
    pickTree = nullptr;
    screenPoints.clear();
    pickableHandlers.clear();
    if (!activeHandlers.empty() && scene) {
        viewDirection = scene->getPickingDirection();
        for (Handler3D* h : activeHandlers) {
            // A disabled handle cannot be picked, and its visibility is not touched here. An
            // enabled one that is not active for this view direction is hidden and cannot be
            // picked either.
            if (!h->isEnabled()) continue;
            if (h->setActive(viewDirection, backHandler)) {
                screenPoints.push_back(scene->getVPPoint(h->getHandlerPoint()));
                pickableHandlers.push_back(h);
            }
            h->setVisible(h->isActive());
        }
    }
    if (!screenPoints.empty()) pickTree = new meshkernel::KDtree(screenPoints);
}

// Takes back the highlight of the previous handle before a new pick, and returns whether there is
// anything to pick. The reference colours show the mode: a free move gives (1, 1, 0), yellow, for
// all of them, otherwise the disk and the two direction axes are black and the tooth axis is red.
// currentHandler itself is not cleared.
bool HandlersManager::cleanPickPoint(bool freeMove)
{
    if (!pickTree) return false;
    if (!currentHandler) return true;

    Handler3D* h = currentHandler;
    h->setSelected(false);
    if (SpecialConstructor* tool = handlerConstructors.value(h, nullptr)) tool->highlightedHandler(h->getName(), false);

    const float c = freeMove ? 1.0f : 0.0f;
    const float colour[3] = {c, c, 0.0f};
    if (refDisk) {
        refDisk->setColor(colour);
        refDisk->setVisible(false);
    }
    for (Axis3D* a : {refFrom, refTo})
        if (a) {
            a->setColor(colour);
            a->setVisible(false);
        }
    if (refToothAxis) {
        const float tooth[3] = {1.0f, c, 0.0f};
        refToothAxis->setColor(tooth);
    }
    return true;
}

// Until freeEditMode(), this value replaces the freeMove argument of pickPoint(), updateHandler(),
// transformationCompleted() and addMovementToCurrent(). directCurrentObjectTransform() uses its
// argument as given.
void HandlersManager::overrideEditMode(bool value)
{
    editModeOverridden = true;
    editModeOverride = value;
}

void HandlersManager::freeEditMode()
{
    editModeOverridden = false;
    editModeOverride = false;
}

// Reads the index from the last three characters: a name ending in "012" gives 12. A shorter name
// or any other character gives 0, which cannot be told from a real index 0. The digits are tested
// one by one because toInt() would also accept a sign, as in "-12".
int HandlersManager::handlerIndexFromName(const QString& handleName)
{
    if (handleName.size() < 3) return 0;
    const QStringView last = QStringView(handleName).right(3);
    for (QChar ch : last)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return 0;
    return last.toInt();
}

// ------------------------------------------------------------------ picking and dragging

void HandlersManager::sceneUpdate() const
{
    if (scene) scene->update();
}

// Makes the handle nearest to the pointer the current one; the pointer is in the same screen
// coordinates as getVPPoint(). With start set, a new drag begins and the accumulated movement is
// reset. On a miss the result is false but currentHandler keeps its earlier value, so callers must
// go by the result.
bool HandlersManager::pickPoint(Vec3 pointer, bool start, bool freeMove, bool notify)
{
    if (editModeOverridden) freeMove = editModeOverride;
    if (!cleanPickPoint(freeMove)) return false;
    if (!pickTree || !scene) return false;  // a tool may have dropped its handles meanwhile

    const float r = scene->getVPScale(2);
    const float r2 = r * r;
    int index = -1;
    // The search takes a squared radius. The finite test refuses a radius above about 1.8e19,
    // whose square no longer fits a float.
    if (r > 0.0f && std::isfinite(r2)) {
        const float query[3] = {pointer[0], pointer[1], pointer[2]};
        index = pickTree->closest_to_pt_idx(query, r2);
    }
    // The entry can be null when its handle was removed after the last updateMap().
    if (index < 0 || index >= int(pickableHandlers.size()) || !pickableHandlers[size_t(index)]) {
        sceneUpdate();
        return false;
    }

    Handler3D* h = pickableHandlers[size_t(index)];
    if (!h->isEnabled()) return false;
    currentHandler = h;
    SpecialConstructor* tool = handlerConstructors.value(h, nullptr);

    if (start) {
        movementXform = xform();
        panDisplacement = Vec3(0.0f, 0.0f, 0.0f);
        // Starts from the movement stored in the handle and not from zero, so limitStep() measures
        // the limit from there.
        currentMovement = h->getCurrentMovement();
        if (tool) {
            const QString name = h->getName();
            tool->handlerSelected(name);
            if (currentHandler != h) return false;  // the tool changed its handle set
        }
    }

    h->setSelected(true);
    currentType = h->getHandlerType();

    if (handlerObjects.contains(h)) {
        // References are drawn for object handles only; a tool is told through
        // highlightedHandler() instead. refFrom marks the direction in which a turn begins and
        // stays there, while dragRotation() lets refTo follow the turn.
        if (isRotationKind(currentType)) {
            Vec3 U, V, N;
            h->getXrefPlane(U, V, N);
            Vec3 D = V;
            if (currentType == ROTATION) D = -U;
            else if (currentType == TORQUE) D = U;
            const Vec3 c = h->getCenter();
            if (refDisk) {
                refDisk->setPosAndSize(c, N, h->getXrefSize());
                refDisk->setVisible(true);
            }
            if (refFrom) {
                refFrom->setPosAndSize(c, D, h->getXrefSize() + 1.0f);
                refFrom->setVisible(true);
            }
            sceneUpdate();
        } else if (currentType == LINGUALBUCCALL || currentType == MESIODISTAL || currentType == EXTRUSION) {
            Vec3 n;
            h->getXRefNormal(n);
            const float s = h->getXrefSize();
            // Starts half a length before the handle, so that the handle is in the middle: with s
            // = 10 the line runs from 5 units before it to 5 units after it.
            if (refFrom) refFrom->setPosAndSize(h->getHandlerPoint() - (0.5f * s) * n, n, s);
            sceneUpdate();
        } else if (currentType == TRNX || currentType == TRNY || currentType == TRNZ) {
            Vec3 n;
            h->getXRefNormal(n);
            if (refFrom) refFrom->setPosAndSize(h->getXrefO(), n, h->getXrefSize() + 1.0f);
        }
    }

    if (tool) {
        const QString name = h->getName();
        tool->highlightedHandler(name, true);
        if (currentHandler != h) return false;
    }
    if (notify) scene->notifyHandlerSelected(currentType);
    sceneUpdate();
    return true;
}

// Returns where the picking ray of a screen point starts and, on request, its direction. The scene
// is not tested here; updateHandler() does that before any drag method runs.
HandlersManager::Vec3 HandlersManager::pointerRayOrigin(QPoint pointer, Vec3* direction) const
{
    point origin(0.0f, 0.0f, 0.0f), dir(0.0f, 0.0f, 1.0f);
    scene->pickHandlerData(pointer, origin, dir);
    if (direction) *direction = dir;
    return origin;
}

HandlersManager::Vec3 HandlersManager::handlerPixelRayOrigin(const Handler3D* h, Vec3* direction) const
{
    // The handle's own pixel serves as the start of each step, so no earlier pointer position has
    // to be stored. The coordinates are cut to whole pixels, like those of the pointer.
    const point p = scene->getVPPoint(h->getHandlerPoint());
    return pointerRayOrigin(QPoint(int(p[0]), int(p[1])), direction);
}

void HandlersManager::limitStep(Handler3D* h, float& step, bool freeMove)
{
    if (freeMove || !h->haveTransfLimit()) return;
    const float limit = h->getTransfLimit();
    // Shortens the step so that the total ends exactly on the limit. With limit 0.5, a movement of
    // 0.4 so far and a step of 0.3, the total would be 0.7, so the step becomes 0.1. The caller
    // adds the step to currentMovement afterwards; adding it here as well would count it twice.
    if (std::fabs(currentMovement + step) > limit) {
        step = (step > 0.0f ? limit : -limit) - currentMovement;
        h->setCurrentMovement(currentMovement + step);
    }
}

void HandlersManager::updateHandler(QPoint pointer, bool freeMove)
{
    Handler3D* h = currentHandler;
    if (!h || !scene) return;
    if (editModeOverridden) freeMove = editModeOverride;
    // Read from the handle again, because directCurrentObjectTransform() may have left another
    // kind in this field.
    currentType = h->getHandlerType();

    if (currentType == VIEWPAN) dragPan(h, pointer, freeMove);
    else if (currentType == VIEWROTATION) dragViewRotation(h, pointer, freeMove);
    else if (isRotationKind(currentType)) dragRotation(h, pointer, freeMove);
    else if (isAxisTranslationKind(currentType)) dragAxisTranslation(h, pointer, freeMove);
    else if (isPlaneTranslationKind(currentType)) dragPlaneTranslation(h, pointer, freeMove);
}

// The work shared by most drags: inform the scene, add the step to the sum kept for the history,
// then move the owner. The kind is saved before the move because a tool called from
// applyTransform() may pick another handle and so change currentType.
int HandlersManager::takeStep(const xform& T, bool freeMove)
{
    scene->notifyTransform(T);
    movementXform = movementXform * T;
    const int kind = currentType;
    applyTransform(T, freeMove);
    return kind;
}

void HandlersManager::dragPan(Handler3D* h, QPoint pointer, bool freeMove)
{
    const Vec3 d = pointerRayOrigin(pointer) - handlerPixelRayOrigin(h);
    const xform T = xform::translation(d);
    // Adds up the length of the path, while panDisplacement is the net shift. Moving 3 units to
    // one side and 3 back gives 6 here and a zero displacement.
    currentMovement += meshkernel::len(d);
    panDisplacement = panDisplacement + d;
    scene->notifyMovement(0, panDisplacement);
    takeStep(T, freeMove);
    sceneUpdate();
}

void HandlersManager::dragViewRotation(Handler3D* h, QPoint pointer, bool freeMove)
{
    const Vec3 frameOrigin = h->getXrefO();
    const point O = scene->getVPPoint(frameOrigin);
    const point H = scene->getVPPoint(h->getHandlerPoint());
    // Both angles are taken on the screen about the projected frame origin. With the handle at
    // (10, 0) and the pointer at (0, 10) relative to it, delta is 1.5708, a quarter turn. The turn
    // is then made about the viewing ray through that origin.
    const double delta = screenAngle(double(pointer.x()) - O[0], double(pointer.y()) - O[1]) -
                         screenAngle(double(H[0]) - O[0], double(H[1]) - O[1]);
    Vec3 dir;
    pointerRayOrigin(QPoint(int(O[0]), int(O[1])), &dir);
    currentMovement += float(delta);
    const xform T = rotationAbout(frameOrigin, delta, dir);
    scene->notifyRotation(1, currentMovement);
    takeStep(T, freeMove);
    sceneUpdate();
}

void HandlersManager::dragRotation(Handler3D* h, QPoint pointer, bool freeMove)
{
    Vec3 R;
    // The pointer ray is cut with the plane of the handle, and the turn is the angle between the
    // handle and the hit point as seen from the centre Q. Measuring from where the handle is now
    // makes each call a small step.
    const Vec3 R0 = pointerRayOrigin(pointer, &R);
    const Vec3 Q = h->getCenter();
    Vec3 U, V, N;
    h->getXrefPlane(U, V, N);
    const Vec3 V0 = V, N0 = N;

    // Face the plane towards the ray (the plane test is one-sided), keeping U, V, N
    // right-handed; sign brings the angle back to the turn about N0.
    float sign = 1.0f;
    if (meshkernel::dot(R, N) < 0.0f) {
        N = -N;
        sign = -1.0f;
        if (currentType == TORQUE) V = -V;
        else std::swap(U, V);
    } else if (currentType == ROTATION) {
        // Reversing both axes leaves the measured turn as it is, but the end direction drawn from
        // U below then matches the -U that pickPoint() gave to refFrom.
        U = -U;
        V = -V;
    }

    Vec3 P;
    // Seen edge-on (within about 11 degrees), the plane turns a pixel of the
    // pointer into a large turn, or into none at all: no angle is read there,
    // and the view must be turned to the plane first.
    if (std::fabs(meshkernel::dot(meshkernel::normalized(R), N)) < kGrazingRotation ||
        !meshkernel::rayPlaneIntersect(Q, N, R0, R, P)) {
        sceneUpdate();
        return;
    }
    const Vec3 a = meshkernel::normalized(h->getHandlerPoint() - Q);
    const Vec3 b = meshkernel::normalized(P - Q);
    // With the handle along U and the hit point along V, the difference is a quarter turn, 1.5708.
    // If the plane was flipped above, sign makes it -1.5708, which is the same turn seen about N0,
    // the axis used below.
    float delta = sign * float(std::atan2(meshkernel::dot(b, V), meshkernel::dot(b, U)) -
                               std::atan2(meshkernel::dot(a, V), meshkernel::dot(a, U)));
    limitStep(h, delta, freeMove);
    currentMovement += delta;

    const xform T = rotationAbout(Q, delta, N0);
    scene->notifyRotation(currentType, currentMovement);
    const int kind = takeStep(T, freeMove);
    if (currentHandler != h) {  // the owner changed the handle set
        sceneUpdate();
        return;
    }

    const Vec3 E = (kind == TORQUE || kind == ROTATION) ? U : V0;
    if (refTo) {
        refTo->setPosAndSize(Q, E, h->getXrefSize() + 1.0f);
        refTo->setVisible(true);
    }
    if (isToothRotationKind(kind) && refToothAxis) {
        const Vec3 Z = h->getXrefZ();
        refToothAxis->setPos(h->getXrefCr() - 2.0f * Z, Z);
    }
    sceneUpdate();
}

void HandlersManager::dragAxisTranslation(Handler3D* h, QPoint pointer, bool freeMove)
{
    const Vec3 d = pointerRayOrigin(pointer) - handlerPixelRayOrigin(h);
    Vec3 n;
    h->getXRefNormal(n);
    // Only the part of the pointer movement along the handle's axis counts. With d = (3, 4, 0) and
    // n = (1, 0, 0), t is 3; a LINGUALBUCCALL handle with limit 2 and no movement so far then
    // takes a step of 2, unless the move is free.
    float t = meshkernel::dot(d, n);
    limitStep(h, t, freeMove);
    currentMovement += t;
    const xform T = xform::translation(t * n);
    scene->notifyTranslation(currentType, currentMovement);
    const int kind = takeStep(T, freeMove);
    // The tool may have deleted h during the step, so the pointer is compared and h is not read
    // any more.
    if (currentHandler != h) {
        sceneUpdate();
        return;
    }

    if (kind == LINGUALBUCCALL || kind == MESIODISTAL || kind == EXTRUSION) {
        // The handle is read again after the step, so the references are placed by its present
        // frame and not by the one from before the move.
        const float s = h->getXrefSize();
        const Vec3 Z = h->getXrefZ();
        if (refFrom) {
            refFrom->setPosAndSize(h->getHandlerPoint() - (0.5f * s) * n, n, s);
            refFrom->setVisible(false);
        }
        if (refToothAxis) refToothAxis->setPos(h->getXrefCr() - 2.0f * Z, Z);
        if (refCR) refCR->setPos(h->getXrefCr());
    } else if (refFrom) {
        refFrom->setPosAndSize(h->getXrefO(), n, h->getXrefSize() + 2.0f);
        refFrom->setVisible(false);
    }
    sceneUpdate();
}

void HandlersManager::dragPlaneTranslation(Handler3D* h, QPoint pointer, bool freeMove)
{
    const Vec3 w = pointerRayOrigin(pointer) - handlerPixelRayOrigin(h);
    Vec3 n;
    h->getXRefNormal(n);
    // Removes the part along the plane's normal, which keeps the handle in its plane: w = (1, 2,
    // 3) with n = (0, 0, 1) gives (1, 2, 0). This drag does not go through takeStep(), so it adds
    // to movementXform itself and sends no notifyTransform(); it also has no step limit and leaves
    // currentMovement alone.
    const Vec3 d = w - meshkernel::dot(w, n) * n;
    const xform T = xform::translation(d);
    movementXform = movementXform * T;
    applyTransform(T, freeMove);
    sceneUpdate();
}

// The owner decides what moves: an object takes all its handles along, while for a tool only the
// dragged handle is moved. A handle without an owner changes nothing.
void HandlersManager::applyTransform(const xform& T, bool freeMove)
{
    if (!currentHandler) return;
    if (handlerObjects.contains(currentHandler)) applyTransformObject(T, freeMove);
    else if (handlerConstructors.contains(currentHandler)) applyTransformSpecialConstructor(T);
}

void HandlersManager::moveObject(Object3D* object, const xform& T, bool freeMove)
{
    // All handles of the object move, the disabled ones too, so they are still in place around it
    // when they are enabled later.
    for (auto it = objectHandlers.constFind(object); it != objectHandlers.cend() && it.key() == object; ++it)
        it.value()->applyTransform(T, false);
    object->applyTransform(T, freeMove, true);
}

void HandlersManager::applyTransformObject(const xform& T, bool freeMove)
{
    Object3D* object = currentHandler ? handlerObjects.value(currentHandler, nullptr) : nullptr;
    if (object) moveObject(object, T, freeMove);
}

void HandlersManager::applyTransformSpecialConstructor(const xform& T)
{
    Handler3D* h = currentHandler;
    SpecialConstructor* tool = h ? handlerConstructors.value(h, nullptr) : nullptr;
    if (!tool) return;
    // Only the current handle is moved here; placing the others is up to the tool. It is told
    // twice, by index and by name, and the first call may already delete h, so both values are
    // read beforehand.
    h->applyTransform(T, false);
    // The tool may change its handles from the slots: keep what they need.
    const QString name = h->getName();
    const int index = handlerIndexFromName(name);
    tool->updateHandler(index);
    tool->updateHandler(name);
}

// Places every handle anew from the frame and bounding radius now stored in the mesh, instead of
// moving it by a transform. Callers use it after the object has moved, and call updateMap()
// afterwards where picking has to follow at once.
void HandlersManager::ResetObjectHandlers(Object3D* object)
{
    if (!object || !object->getMesh()) return;
    const meshkernel::Mesh* mesh = object->getMesh();
    const point O = mesh->getXrefO(), C = mesh->getXrefCenterOfRotation();
    const point X = mesh->getXrefX(), Y = mesh->getXrefY(), Z = mesh->getXrefZ();
    const float s = mesh->bsphere.r;
    const float k = handlerSize;
    const point P = C + meshkernel::dot(O - C, Z) * Z;

    for (auto it = objectHandlers.constFind(object); it != objectHandlers.cend() && it.key() == object; ++it) {
        Handler3D* h = it.value();
        const HandleLayout* layout = layoutOf(h->getHandlerType());
        if (!layout) continue;
        // The arrow reach is derived from the size of the handle added last. For a small handle
        // with s = 10, k is 0.2 and the reach is 15 * 0.2 + 10 = 13, the same as the 1.3 * s used
        // when an object's handle is added.
        const Placement at = place(*layout, O, X, Y, Z, P, s, s, 15.0f * k + s);
        h->reset(at.position, at.origin, X, Y, Z, C, at.radius);
    }

    if (haveObjectEnabledHandlers(object) && refToothAxis && refToothAxis->isVisible()) {
        const point start = C - 2.0f * Z;
        refToothAxis->setPosAndSize(start, Z, meshkernel::dist(P + s * Z, start) + 5.0f);
    }
}

// ------------------------------------------------------------------ transforms and history

void HandlersManager::transformationCompleted(bool freeMove)
{
    Handler3D* h = currentHandler;
    if (!h) return;
    if (Object3D* object = handlerObjects.value(h, nullptr)) {
        if (editModeOverridden) freeMove = editModeOverride;
        // Recorded first, because the branch for a move that is not free resets movementXform.
        // After a free move the sum is kept until the next pickPoint() with start set.
        addCurrentMovement(object, freeMove, movementXform);
        if (freeMove) {
            ResetObjectHandlers(object);
        } else {
            object->updateParent();
            movementXform = xform();
        }
        if (scene) scene->notifyMovementCompleted(h->getHandlerType());
    } else if (SpecialConstructor* tool = handlerConstructors.value(h, nullptr)) {
        const QString name = h->getName();
        tool->transformHandlerCompleted(handlerIndexFromName(name));
        tool->transformHandlerCompleted(name);
    }
}

void HandlersManager::addCurrentMovement(Object3D* object, bool freeMove, xform transform)
{
    if (!object) return;
    // A new movement ends the redo list, whose entries were made from a position the object no
    // longer has. Without an object nothing is recorded and the redo list is kept.
    undoMovements.append(HandlerMovement{transform, object, freeMove});
    redoMovements.clear();
}

void HandlersManager::addCurrentMovement(bool freeMove)
{
    addCurrentMovement(currentHandler ? handlerObjects.value(currentHandler, nullptr) : nullptr, freeMove,
                       movementXform);
}

void HandlersManager::addMovementToCurrent(Object3D* object, bool freeMove, xform transform)
{
    if (!object) return;
    // The mode is settled once, so the move, the parent update and the history entry agree; undo
    // later replays with the recorded mode.
    const bool f = editModeOverridden ? editModeOverride : freeMove;
    object->applyTransform(transform, f, false);
    if (!f) object->updateParent();
    ResetObjectHandlers(object);
    updateMap();
    addCurrentMovement(object, f, transform);
}

// Moves the newest entry to the redo list unchanged and applies its inverse, so redo can use the
// same transform again. The result says whether more can be undone, not whether something was:
// undoing the last entry returns false.
bool HandlersManager::undoLastMovement()
{
    if (undoMovements.isEmpty()) return false;
    const HandlerMovement e = undoMovements.takeLast();
    redoMovements.append(e);
    if (e.object) {
        e.object->applyTransform(meshkernel::invert_xform(e.transform), e.freeMove, true);
        if (!e.freeMove) e.object->updateParent();
        ResetObjectHandlers(e.object);
        updateMap();  // the handles moved: pick them where they are drawn now
    }
    return !undoMovements.isEmpty();
}

// Mirrors undoLastMovement() with the transform as recorded. The entry goes back directly and not
// through addCurrentMovement(), which would clear the remaining redo entries.
bool HandlersManager::redoLastMovement()
{
    if (redoMovements.isEmpty()) return false;
    const HandlerMovement e = redoMovements.takeLast();
    undoMovements.append(e);
    if (e.object) {
        e.object->applyTransform(e.transform, e.freeMove, true);
        if (!e.freeMove) e.object->updateParent();
        ResetObjectHandlers(e.object);
        updateMap();
    }
    return !redoMovements.isEmpty();
}

QString HandlersManager::directObjectTransformByHandler(Handler3D* handle, bool freeMove, float amount)
{
    Object3D* owner = handle ? handlerObjects.value(handle, nullptr) : nullptr;
    if (!owner) return QString();
    // Must come before currentHandler is set, because enabling rebuilds the handle map and that
    // clears the current handle.
    enableObjectHandler(owner, true);
    currentHandler = handle;
    return directCurrentObjectTransform(handle->getHandlerType(), freeMove, amount);
}

// Applies a typed amount to the object that has enabled handles, without a pointer. Turns are in
// radians and go through the centre of rotation about Z, X or Y; shifts go along X, Y or Z, so an
// amount of 2 with TRNX moves the object by 2 * X. The step limit is not applied.
QString HandlersManager::directCurrentObjectTransform(HANDLERTYPE kind, bool freeMove, float amount)
{
    Object3D* object = getEnabledObject();
    if (!object || !object->getMesh()) return QString();
    const meshkernel::Mesh* mesh = object->getMesh();
    const point Q = mesh->getXrefCenterOfRotation();
    const point X = mesh->getXrefX(), Y = mesh->getXrefY(), Z = mesh->getXrefZ();

    xform T;
    switch (kind) {
    case ROTXY:
    case ROTATION:
        T = rotationAbout(Q, amount, Z);
        break;
    case ROTYZ:
    case TIP:
        T = rotationAbout(Q, amount, X);
        break;
    case ROTZX:
    case TORQUE:
        T = rotationAbout(Q, amount, Y);
        break;
    case TRNX:
    case LINGUALBUCCALL:
        T = xform::translation(amount * X);
        break;
    case TRNY:
    case MESIODISTAL:
        T = xform::translation(amount * Y);
        break;
    case TRNZ:
    case EXTRUSION:
        T = xform::translation(amount * Z);
        break;
    default:
        break;
    }
    // Kinds without a case above, and an amount of 0, leave T as the identity. Nothing is moved
    // then, and the empty name tells the caller so.
    if (T == xform()) return QString();

    currentMovement = amount;
    currentType = kind;
    // The step is only added to the sum here. It reaches the undo list when addCurrentMovement()
    // or transformationCompleted() is called afterwards.
    movementXform = movementXform * T;
    if (currentHandler && handlerObjects.contains(currentHandler)) applyTransform(T, freeMove);
    else moveObject(object, T, freeMove);  // no object handle is current: move the object whose frame was read
    return object->getName();
}
