/*
 * Links the drag handles the scene shows on an object to what must follow the drag: a curve, an
 * on-screen message and, in ghost mode, a clipping cube on a reference object. The scene's signals
 * drive it: the translation, rotation and movement slots update message and cube, handlerTransform
 * moves the curve, and handlerMovementCompleted finishes the drag. Handles should be attached
 * before setRefObject is called, because the cube is centred on the pan handle. Object, curve and
 * scene are used but not deleted here.
 */
#include "objecttransformer.h"

#include "Curve3D.h"
#include "Handler3D.h"
#include "Object3D.h"
#include "customopenglscene.h"

using meshkernel::point;

ObjectTransformer::ObjectTransformer(Object3D* object_, Curve3D* curve_, CustomOpenGLScene* scene_, bool labels)
    : QObject(nullptr), scene(scene_), showLabels(labels)
{
    if (scene) {
        connect(scene, &CustomOpenGLScene::handlerSelected, this, &ObjectTransformer::handlerSelected);
        connect(scene, &CustomOpenGLScene::handlerTranslation, this, &ObjectTransformer::handlerTranslation);
        connect(scene, &CustomOpenGLScene::handlerRotation, this, &ObjectTransformer::handlerRotation);
        connect(scene, &CustomOpenGLScene::handlerTransform, this, &ObjectTransformer::handlerTransform);
        connect(scene, &CustomOpenGLScene::handlerMovementCompleted, this,
                &ObjectTransformer::handlerMovementCompleted);
        connect(scene, &CustomOpenGLScene::handlerMovement, this, &ObjectTransformer::handlerMovement);
    }
    // Handles already on the object are replaced by a fresh set whose pointers this instance
    // holds. Otherwise none are made here, and attachHandlers has to be called for them to appear.
    if (scene && object_ && scene->haveObjectHandlers(object_)) {
        scene->removeObjectHandler(object_);
        setMembers(object_, curve_);
        attachHandlers();
    } else {
        setMembers(object_, curve_);
    }
}

ObjectTransformer::~ObjectTransformer()
{
    // Disconnecting first keeps the removals below from reaching the slots of an object being torn
    // down.
    if (scene) disconnect(scene, nullptr, this, nullptr);
    detachHandlers();
    // Clipping on the reference is undone only in ghost mode, the one mode in which setRefObject
    // turned it on.
    if (refObject && ghostMode) {
        refObject->clipping = false;
        refObject->resetClipplingPlanes();
        if (scene && ghost) scene->removeObject(ghost);
        ghost = nullptr;
    }
}

void ObjectTransformer::setMembers(Object3D* object_, Curve3D* curve_)
{
    object = object_;
    curve = curve_;
    // A bounding radius of 15 gives a half size of 30, so a cube 60 wide. The mesh's bounding
    // sphere must be up to date by now, as it is read and not computed; without a mesh the size is
    // 0.
    boxHalfSize = object && object->getMesh() ? 2.0f * object->getMesh()->bsphere.r : 0.0f;
}

// The int argument is not used. The scene may return no handle, so each pointer can stay null and
// must be tested before use.
void ObjectTransformer::attachHandlers(int)
{
    if (!scene || !object) return;
    auto make = [&](HANDLERTYPE kind) {
        Handler3D* h = scene->setObjectHandler(object, kind, true);
        if (h) h->setAlwaysVisible(true);
        return h;
    };
    handleTrnX = make(TRNX);
    handleTrnY = make(TRNY);
    handleTrnZ = make(TRNZ);
    handleRotXY = make(ROTXY);
    handleRotYZ = make(ROTYZ);
    handleRotZX = make(ROTZX);
    handleViewPan = make(VIEWPAN);
}

void ObjectTransformer::detachHandlers()
{
    if (scene && object && scene->haveObjectHandlers(object)) scene->removeObjectHandler(object);
    handleTrnX = handleTrnY = handleTrnZ = handleRotXY = handleRotYZ = handleRotZX = handleViewPan = nullptr;
}

void ObjectTransformer::changeObject(Object3D* object_, Curve3D* curve_)
{
    if (scene && object && scene->haveObjectHandlers(object)) {
        // The order matters: detaching works on the old object and attaching on the new one, so
        // the members change in between. Without handles on the old object, the new one gets none
        // either.
        detachHandlers();
        setMembers(object_, curve_);
        attachHandlers();
    } else {
        setMembers(object_, curve_);
    }
}

QString ObjectTransformer::getHidString(int kind)
{
    switch (kind) {
    case VIEWPAN: return QString::fromUtf8("Δ");
    case ROTXY: return QString::fromUtf8("θz");
    case ROTYZ: return QString::fromUtf8("θx");
    case ROTZX: return QString::fromUtf8("θy");
    case TRNX: return QString::fromUtf8("Δx");
    case TRNY: return QString::fromUtf8("Δy");
    case TRNZ: return QString::fromUtf8("Δz");
    default: return QString();
    }
}

QString ObjectTransformer::translationMessage(int kind, float amount)
{
    return QString("%1 %2 mm").arg(getHidString(kind)).arg(double(amount), 0, 'f', 2);
}

QString ObjectTransformer::rotationMessage(int kind, float radians)
{
    // The factor is 180 / pi: 0.5 radians is shown as 28.65 deg.
    return QString("%1 %2 deg").arg(getHidString(kind)).arg(double(radians) * 57.29577951308232, 0, 'f', 2);
}

QString ObjectTransformer::movementMessage(int kind, float dx, float dy, float dz)
{
    return QString("%1 (%2,%3,%4)mm")
        .arg(getHidString(kind))
        .arg(double(dx), 0, 'f', 2)
        .arg(double(dy), 0, 'f', 2)
        .arg(double(dz), 0, 'f', 2);
}

// Planes come in pairs per axis, the positive side at 2 * axis and the negative at 2 * axis + 1,
// with normals pointing out of the cube. For c = (10, 0, 0) and s = 30, plane 0 lies at x = 40 and
// plane 1 at x = -20.
void ObjectTransformer::cubePlanes(const point& c, float s, point normals[6], point points[6])
{
    for (int axis = 0; axis < 3; ++axis) {
        point n(0, 0, 0);
        n[axis] = 1.0f;
        normals[2 * axis] = n;
        points[2 * axis] = c + n * s;
        normals[2 * axis + 1] = -n;
        points[2 * axis + 1] = c - n * s;
    }
}

void ObjectTransformer::updateReferenceClipping()
{
    // Without a pan handle there is no centre, so the planes keep their earlier positions.
    if (!refObject || !handleViewPan) return;
    point normals[6], points[6];
    cubePlanes(handleViewPan->getHandlerPoint(), boxHalfSize, normals, points);
    for (int i = 0; i < 6; ++i) refObject->setClippingPlane(i, normals[i], points[i]);
}

// Without ghost mode the reference is only remembered and its clipping is not touched. In ghost
// mode the reference is clipped to the cube, while a faint unclipped copy keeps its whole shape in
// view.
void ObjectTransformer::setRefObject(Object3D* reference, bool ghost_)
{
    refObject = reference;
    ghostMode = ghost_;
    if (!ghostMode || !refObject || !scene) {
        ghost = nullptr;
        return;
    }
    // The planes are placed before they are enabled, so that clipping does not start from old
    // positions.
    updateReferenceClipping();
    for (int i = 0; i < 6; ++i) refObject->enableClippingPlane(i, true);
    refObject->clipping = true;
    // One ghost in the scene: a copy under that name left from an earlier editor goes.
    if (Object3D* old = scene->getObjectByName("Ghost")) scene->removeObject(old);
    auto* copy = new meshkernel::Mesh(refObject->getMesh(), false, false);
    ghost = scene->setObject(copy, "Ghost", false, false);
    if (ghost) {
        ghost->setSavedInDocument(false);
        ghost->setOpacity(0.1f);
    }
}

void ObjectTransformer::handlerSelected(int kind) { selectedKind = kind; }

void ObjectTransformer::handlerTranslation(int kind, float amount)
{
    if (showLabels && scene) scene->updateMessage(translationMessage(kind, amount));
    if (ghostMode) updateReferenceClipping();
}

// The cube is not updated here: it is aligned to the axes and depends on the pan handle's point
// and the half size, not on an angle.
void ObjectTransformer::handlerRotation(int kind, float angle)
{
    if (showLabels && scene) scene->updateMessage(rotationMessage(kind, angle));
}

void ObjectTransformer::handlerMovement(int kind, float dx, float dy, float dz)
{
    if (showLabels && scene) scene->updateMessage(movementMessage(kind, dx, dy, dz));
    if (ghostMode) updateReferenceClipping();
}

void ObjectTransformer::handlerTransform(meshkernel::xform transform)
{
    if (curve) curve->applyTransform(transform, true);
}

// The curve's search tree is rebuilt once, when the drag ends, instead of at each handlerTransform
// during it.
void ObjectTransformer::handlerMovementCompleted(int)
{
    if (curve) curve->rebuilKDtree();
    if (showLabels && scene) scene->hideMessage();
}
