// The scene's handle manager: the registry of every manipulator handle (which
// scene object or construction tool owns it, which handles are enabled, which
// face the viewer and where they appear on the screen), the picking and dragging
// of handles, and the history of the object movements made with them.
//
// The scene owns the handles and the five reference elements ("RefDisk",
// "RefFrom", "RefTo", "RefToothAxis", "RefCR"); the manager keeps plain pointers
// and has the scene create and delete them. GUI thread only.
#pragma once

#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QPoint>
#include <QString>
#include <vector>

#include "Handler3D.h"
#include "Vec.h"

class CustomOpenGLScene;
class Object3D;
class SpecialConstructor;
class Disk3D;
class Axis3D;
class Marker3D;
namespace meshkernel {
class KDtree;
}

// One completed movement of an object made through its handles.
struct HandlerMovement {
    meshkernel::xform transform;  // applied to the object (a drag: the product of its steps)
    Object3D* object = nullptr;   // not owned
    bool freeMove = false;        // only the frame and the handles moved
};

class HandlersManager {
public:
    using Vec3 = meshkernel::point;

    explicit HandlersManager(CustomOpenGLScene* scene);
    ~HandlersManager();
    HandlersManager(const HandlersManager&) = delete;
    HandlersManager& operator=(const HandlersManager&) = delete;

    // ---- lifetime and reset ----
    // Forgets every handle (the scene deletes them) and the history; the reference
    // elements stay.
    void cleanHandlers();
    void cleanUndoRedo();
    // Makes sure the five reference elements exist (found by name or created).
    void checkRefElements();

    // ---- object handles ----
    // Creates (or takes over, when the scene already has a handle of that name) the
    // object's handle of that kind, placed around the frame (O, X, Y, Z, Cr) with
    // the object's bounding radius as scale.
    Handler3D* addObjectHandler(Object3D* object, HANDLERTYPE type, Vec3 O, Vec3 X, Vec3 Y, Vec3 Z, Vec3 Cr,
                                float scale);
    void removeObjectHandler(Object3D* object);
    Handler3D* getHandlerByObjectAndType(Object3D* object, HANDLERTYPE type) const;
    void enableObjectHandler(Object3D* object, bool enable);
    bool haveObjectEnabledHandlers(Object3D* object) const;
    Object3D* getEnabledObject() const;
    void disableAllObjectsHandler();
    bool haveHandlers() const { return !activeHandlers.empty(); }
    bool haveObjectHandlers(Object3D* object) const;

    // ---- construction-tool handles ----
    Handler3D* addSpecialConstructorHandler(SpecialConstructor* tool, HANDLERTYPE type, const QString& tag, Vec3 O,
                                            Vec3 X, Vec3 Y, Vec3 Z, Vec3 Cr, float scale, bool autoPlace,
                                            Vec3 offset);
    // The same with the index as a tag of at least three digits (7 -> "007").
    Handler3D* addSpecialConstructorHandler(SpecialConstructor* tool, HANDLERTYPE type, int index, Vec3 O, Vec3 X,
                                            Vec3 Y, Vec3 Z, Vec3 Cr, float scale, bool autoPlace, Vec3 offset);
    void removeSpecialConstructorHandlers(SpecialConstructor* tool);
    void removeSpecialConstructorHandler(SpecialConstructor* tool, Handler3D* handle);
    void enableSpecialConstructorHandler(SpecialConstructor* tool, bool enable);
    bool haveSpecialConstructorEnabledHandlers(SpecialConstructor* tool) const;
    SpecialConstructor* getEnabledSpecialConstructor() const;
    void disableAllSpecialConstructorHandler();

    // ---- objects deleted by the scene ----
    // The scene calls these so that no plain pointer outlives what it points to.
    // handlerRemoved: as the scene deletes a handle (removeHandler, deleteAllHandler):
    // the handle leaves every list and is no longer the current or back handle.
    void handlerRemoved(Handler3D* handle);
    // objectRemoved: before the scene deletes a shell: its handles are removed and
    // the history entries that move it are dropped.
    void objectRemoved(Object3D* object);
    // sceneCleared: after the scene deleted everything (handles, reference elements,
    // shells): the manager forgets it all without calling the scene.
    void sceneCleared();

    // ---- lists and picking support ----
    void rebuildMap();
    void updateMap();
    bool cleanPickPoint(bool freeMove);
    void overrideEditMode(bool value);
    void freeEditMode();

    // ---- picking and dragging ----
    // pointer: viewport pixel (x, y) and z 0. Highlights the handle under the
    // pointer; with start, begins a drag of it. True when a handle was taken.
    bool pickPoint(Vec3 pointer, bool start, bool freeMove, bool notify);
    // One drag step of the current handle towards the pointer's viewport pixel.
    void updateHandler(QPoint pointer, bool freeMove);
    void applyTransform(const meshkernel::xform& T, bool freeMove);
    void applyTransformObject(const meshkernel::xform& T, bool freeMove);
    void applyTransformSpecialConstructor(const meshkernel::xform& T);
    // Re-places every handle of the object from the object's current frame.
    void ResetObjectHandlers(Object3D* object);

    // ---- transforms and movement history ----
    void transformationCompleted(bool freeMove);
    void addCurrentMovement(Object3D* object, bool freeMove, meshkernel::xform transform);
    void addCurrentMovement(bool freeMove);
    void addMovementToCurrent(Object3D* object, bool freeMove, meshkernel::xform transform);
    bool undoLastMovement();
    bool redoLastMovement();
    bool canUndo() const { return !undoMovements.isEmpty(); }
    bool canRedo() const { return !redoMovements.isEmpty(); }
    QString directObjectTransformByHandler(Handler3D* handle, bool freeMove, float amount);
    QString directCurrentObjectTransform(HANDLERTYPE kind, bool freeMove, float amount);
    void setBackHandler(Handler3D* handle) { backHandler = handle; }

    // ---- state read by the scene and the tests ----
    Handler3D* getCurrentHandler() const { return currentHandler; }
    int getCurrentType() const { return currentType; }
    float getCurrentMovement() const { return currentMovement; }
    Vec3 getPanDisplacement() const { return panDisplacement; }
    const meshkernel::xform& getMovementXform() const { return movementXform; }
    float getHandlerSize() const { return handlerSize; }
    Vec3 getViewDirection() const { return viewDirection; }
    Handler3D* getBackHandler() const { return backHandler; }
    bool isEditModeOverridden() const { return editModeOverridden; }
    bool getEditModeOverride() const { return editModeOverride; }
    const std::vector<Handler3D*>& getActiveHandlers() const { return activeHandlers; }
    const std::vector<Handler3D*>& getPickableHandlers() const { return pickableHandlers; }
    const std::vector<Vec3>& getScreenPoints() const { return screenPoints; }
    bool hasPickTree() const { return pickTree != nullptr; }
    QList<Handler3D*> getObjectHandlers(Object3D* object) const { return objectHandlers.values(object); }
    QList<Handler3D*> getSpecialConstructorHandlers(SpecialConstructor* tool) const
    {
        return constructorHandlers.values(tool);
    }
    Object3D* getHandlerObject(Handler3D* handle) const { return handlerObjects.value(handle, nullptr); }
    SpecialConstructor* getHandlerConstructor(Handler3D* handle) const
    {
        return handlerConstructors.value(handle, nullptr);
    }
    const QList<HandlerMovement>& getUndoMovements() const { return undoMovements; }
    const QList<HandlerMovement>& getRedoMovements() const { return redoMovements; }
    Disk3D* getRefDisk() const { return refDisk; }
    Axis3D* getRefFrom() const { return refFrom; }
    Axis3D* getRefTo() const { return refTo; }
    Axis3D* getRefToothAxis() const { return refToothAxis; }
    Marker3D* getRefCR() const { return refCR; }

    // The index a tool's int slots receive for a handle: the last three characters
    // of its name as a decimal number; 0 when they are not three digits.
    static int handlerIndexFromName(const QString& handleName);

private:
    Vec3 handlerPixelRayOrigin(const Handler3D* h, Vec3* direction = nullptr) const;
    Vec3 pointerRayOrigin(QPoint pointer, Vec3* direction = nullptr) const;
    void sceneUpdate() const;
    void limitStep(Handler3D* h, float& step, bool freeMove);
    void unregister(Handler3D* h);
    void forget(Handler3D* h);
    // Forgets the handles and has the scene delete them.
    void removeHandles(const QList<Handler3D*>& handles);
    // Empties the history, the handle lists and the pick state (not the reference
    // elements), without calling the scene.
    void forgetAllHandles();
    void moveObject(Object3D* object, const meshkernel::xform& T, bool freeMove);
    // One drag step: tells the scene about T, adds it to the movement and applies
    // it. Returns the kind dragged as it was applied (applying may change the handles).
    int takeStep(const meshkernel::xform& T, bool freeMove);
    void dragPan(Handler3D* h, QPoint pointer, bool freeMove);
    void dragViewRotation(Handler3D* h, QPoint pointer, bool freeMove);
    void dragRotation(Handler3D* h, QPoint pointer, bool freeMove);
    void dragAxisTranslation(Handler3D* h, QPoint pointer, bool freeMove);
    void dragPlaneTranslation(Handler3D* h, QPoint pointer, bool freeMove);
    void hideToothReferences();

    CustomOpenGLScene* scene;
    QMultiMap<Object3D*, Handler3D*> objectHandlers;
    QMap<Handler3D*, Object3D*> handlerObjects;
    QMultiMap<SpecialConstructor*, Handler3D*> constructorHandlers;
    QMap<Handler3D*, SpecialConstructor*> handlerConstructors;
    std::vector<Handler3D*> activeHandlers;
    std::vector<Handler3D*> pickableHandlers;
    std::vector<Vec3> screenPoints;
    float handlerSize = 0.0f;
    meshkernel::KDtree* pickTree = nullptr;
    Vec3 viewDirection{0.0f, 0.0f, 0.0f};
    Handler3D* backHandler = nullptr;
    Handler3D* currentHandler = nullptr;
    float currentMovement = 0.0f;
    Vec3 panDisplacement{0.0f, 0.0f, 0.0f};
    int currentType = 0;
    bool editModeOverridden = false;
    bool editModeOverride = false;
    meshkernel::xform movementXform;
    Disk3D* refDisk = nullptr;
    Axis3D* refFrom = nullptr;
    Axis3D* refTo = nullptr;
    Axis3D* refToothAxis = nullptr;
    Marker3D* refCR = nullptr;
    QList<HandlerMovement> undoMovements;
    QList<HandlerMovement> redoMovements;
};
