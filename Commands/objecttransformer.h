// Moves and turns one scene object (a hook, a tube, a custom ring) with the
// scene's object handles: three arrows, three rotation rings and a view-plane
// handle. The scene's handle manager moves the object; the transformer creates
// and removes the handle set, makes an attached curve follow the object, shows
// the amount of a motion on the view and can show a reference object cut down to
// a cube around the moved object, with a faint full copy of it (the ghost).
#pragma once

#include <QObject>
#include <QString>

#include "KernelMetaTypes.h"
#include "Vec.h"

class Curve3D;
class CustomOpenGLScene;
class Handler3D;
class Object3D;

class ObjectTransformer : public QObject {
    Q_OBJECT
public:
    ObjectTransformer(Object3D* object, Curve3D* curve, CustomOpenGLScene* scene, bool showLabels);
    ~ObjectTransformer() override;
    ObjectTransformer(const ObjectTransformer&) = delete;
    ObjectTransformer& operator=(const ObjectTransformer&) = delete;

    // Creates the seven handles (arrows X, Y, Z, rings XY, YZ, ZX, view plane),
    // each drawn faintly where hidden. The argument is not used.
    void attachHandlers(int unused = 0);
    void detachHandlers();
    void changeObject(Object3D* object, Curve3D* curve);
    // With ghostMode the reference shows only its part in the cube of half-size
    // boxHalfSize around the view-plane handle, and a faint copy "Ghost" shows it whole.
    void setRefObject(Object3D* reference, bool ghostMode);
    void updateReferenceClipping();

    Object3D* getObject() const { return object; }
    Object3D* getGhost() const { return ghost; }
    float getBoxHalfSize() const { return boxHalfSize; }
    Handler3D* getViewPanHandle() const { return handleViewPan; }

    // Label of a handle kind in the motion messages ("Δx", "θz", ...; empty for
    // kinds without one).
    static QString getHidString(int kind);
    static QString translationMessage(int kind, float amount);
    static QString rotationMessage(int kind, float radians);
    static QString movementMessage(int kind, float dx, float dy, float dz);
    // The six clipping planes (normal, point) of the cube of half-size s around c:
    // +x, -x, +y, -y, +z, -z.
    static void cubePlanes(const meshkernel::point& c, float s, meshkernel::point normals[6],
                           meshkernel::point points[6]);

public slots:
    void handlerSelected(int kind);
    void handlerTranslation(int kind, float amount);
    void handlerRotation(int kind, float angle);
    void handlerMovement(int kind, float dx, float dy, float dz);
    void handlerTransform(meshkernel::xform transform);
    void handlerMovementCompleted(int kind);

private:
    void setMembers(Object3D* object, Curve3D* curve);

    Object3D* object = nullptr;
    Curve3D* curve = nullptr;
    CustomOpenGLScene* scene = nullptr;
    bool showLabels = false;
    int selectedKind = 0;
    Handler3D* handleTrnX = nullptr;
    Handler3D* handleTrnY = nullptr;
    Handler3D* handleTrnZ = nullptr;
    Handler3D* handleRotYZ = nullptr;
    Handler3D* handleRotZX = nullptr;
    Handler3D* handleRotXY = nullptr;
    Handler3D* handleViewPan = nullptr;
    Object3D* refObject = nullptr;
    float boxHalfSize = 0.0f;
    bool ghostMode = false;
    Object3D* ghost = nullptr;
};
