/*
 * Builds a distance display out of markers and an axis made by the scene, then keeps these parts
 * in step with the measure's name, visibility and lifetime. The constructors end in buildTwoPoint
 * or buildInvalid, the thickness ones after casting a ray into the object. Without a scene no part
 * is made, so the part pointers can be null and are tested before use. Scene and measure share the
 * parts: whether one is listed by the scene or marked in detached decides if it is removed through
 * the scene, released directly or left untouched.
 */
#include "Measure3D.h"

#include "Axis3D.h"
#include "Marker3D.h"
#include "Object3D.h"
#include "customopenglscene.h"

using meshkernel::point;

namespace {

const QColor kEndColor(Qt::red);
const QColor kAxisColor(Qt::gray);
const QColor kLabelColor(145, 182, 212);
constexpr float kEndSize = 0.5f;
constexpr int kAxisWidth = 2;

}  // namespace

Measure3D::Measure3D(CustomOpenGLScene* s, point& from, point& to, QString const& n, QString const& pre,
                     QString const& suf)
    : scene(s), prefix(pre), suffix(suf), name(n)
{
    validFlag = true;
    buildTwoPoint(from, to);
}

Measure3D::Measure3D(CustomOpenGLScene* s, point& p, Object3D* object, QString const& n, QString const& pre,
                     QString const& suf)
    : scene(s), prefix(pre), suffix(suf), name(n)
{
    // The array counts as filled only when the call returns true; otherwise null is passed on. A
    // non-null normal therefore also proves that object is non-null, which buildThickness relies
    // on when it casts its ray.
    float normal[3];
    const bool haveNormal = object && object->getLocalNormalByPoint(p.data(), normal, -1.0f);
    buildThickness(p, haveNormal ? normal : nullptr, object);
}

Measure3D::Measure3D(CustomOpenGLScene* s, point& p, int& face, Object3D* object, QString const& n,
                     QString const& pre, QString const& suf)
    : scene(s), prefix(pre), suffix(suf), name(n)
{
    float normal[3];
    const bool haveNormal = object && object->getFaceNormalByIndex(face, normal);
    buildThickness(p, haveNormal ? normal : nullptr, object);
}

Measure3D::~Measure3D()
{
    // A part neither listed nor detached is skipped, because its pointer may no longer lead to a
    // living object.
    for (int i = 0; i < PartCount; ++i) {
        const Part part = Part(i);
        if (partListed(part))
            removePartFromScene(part);
        else if (detached[part])
            releasePart(part);
    }
}

QString Measure3D::formatText(QString const& pre, float distance, QString const& suf)
{
    // The three-argument arg fills all places in one pass, so a "%2" inside the prefix stays as
    // typed. Prefix "d=", distance 12.5 and suffix " mm" give "d=12.50 mm".
    return QString("%1%2%3").arg(pre, QString::number(double(distance), 'f', 2), suf);
}

void Measure3D::buildTwoPoint(const point& from, const point& to)
{
    if (!scene) return;
    fromMarker = scene->setMarker(from.data(), kEndSize, kEndColor, QString("%1-from").arg(name), QString(),
                                  QString(), 1.0f);
    toMarker = scene->setMarker(to.data(), kEndSize, kEndColor, QString("%1-to").arg(name), QString(), QString(),
                                1.0f);
    for (Marker3D* m : {fromMarker, toMarker}) {
        m->setPointSmall(true);
        m->setPickable(false);
    }
    // The ends are read back from the markers, the same source getMeasure uses, so axis and text
    // agree with it at this moment. The text is formatted once here, while getMeasure computes
    // afresh on each call.
    const point a = fromMarker->getMarkerPoint(), b = toMarker->getMarkerPoint();
    axis = scene->setAxis(a.data(), b.data(), kAxisColor, kAxisWidth, QString("%1-axis").arg(name));
    axis->setAlwaysVisible(true);

    const float d = meshkernel::dist(a, b);
    const point mid = (a + b) * 0.5f;
    labelMarker = scene->setMarker(mid.data(), 0.0f, kLabelColor, QString("%1-label").arg(name),
                                   formatText(prefix, d, suffix), QString(), 1.0f);
    axis->setMeasure(true);
}

// Even without a result all four parts are made, at p itself, so renaming, hiding and releasing
// work as for a valid measure. Both ends coincide, hence getMeasure gives 0, and the label is
// white instead of kLabelColor. The flag is cleared before the scene test, so valid() is right
// without a scene too.
void Measure3D::buildInvalid(const point& p)
{
    validFlag = false;
    if (!scene) return;
    fromMarker = scene->setMarker(p.data(), kEndSize, kEndColor, QString("%1-from").arg(name), QString(), QString(),
                                  1.0f);
    toMarker = scene->setMarker(p.data(), kEndSize, kEndColor, QString("%1-to").arg(name), QString(), QString(),
                                1.0f);
    for (Marker3D* m : {fromMarker, toMarker}) {
        m->setPointSmall(true);
        m->setPickable(false);
    }
    axis = scene->setAxis(p.data(), p.data(), kAxisColor, kAxisWidth, QString("%1-axis").arg(name));
    labelMarker = scene->setMarker(p.data(), 0.0f, QColor(Qt::white), QString("%1-label").arg(name),
                                   formatText(prefix, 0.0f, suffix), QString(), 1.0f);
}

void Measure3D::buildThickness(const point& p, const float* normal, Object3D* object)
{
    if (!normal) {
        buildInvalid(p);
    } else {
        // Into the object, from just below the surface.
        const point n(-normal[0], -normal[1], -normal[2]);
        // The small step keeps the ray from hitting the surface it starts on. With p = (0, 0, 10)
        // and normal (0, 0, 1) the ray starts at z = 9.999 and runs down; a far side at z = 0
        // gives a measure of 10, since the distance is taken from p and not from start.
        const point start = p + n * 0.001f;
        point q;
        if (object->IntersectWithRay(start.data(), n.data(), q.data())) {
            buildTwoPoint(p, q);
            validFlag = true;
        } else {
            buildInvalid(p);
        }
    }
    showMarkersFlag = true;
}

float Measure3D::getMeasure() const
{
    if (!fromMarker || !toMarker) return 0.0f;
    return meshkernel::dist(toMarker->getMarkerPoint(), fromMarker->getMarkerPoint());
}

void Measure3D::setName(QString const& n)
{
    name = n;
    if (fromMarker) fromMarker->setName(QString("%1-from").arg(n));
    if (toMarker) toMarker->setName(QString("%1-to").arg(n));
    if (labelMarker) labelMarker->setName(QString("%1-label").arg(n));
    if (axis) axis->setName(QString("%1-axis").arg(n));
}

// The end markers need both flags, while label and axis follow visible alone. As active starts as
// false, setVisible(true) on a new measure hides the ends and leaves the axis and the text shown.
void Measure3D::applyPartVisibility()
{
    const bool ends = visible && active;
    if (fromMarker) fromMarker->setVisible(ends);
    if (toMarker) toMarker->setVisible(ends);
    if (labelMarker) labelMarker->setVisible(visible);
    if (axis) axis->setVisible(visible);
}

void Measure3D::setVisible(bool v)
{
    visible = v;
    applyPartVisibility();
}

void Measure3D::toggleVisibility()
{
    visible = !visible;
    applyPartVisibility();
}

// After showMarkers(false) the new state is stored but the ends stay hidden. Label and axis do not
// depend on it.
void Measure3D::setActive(bool a)
{
    active = a;
    const bool ends = active && showMarkersFlag;
    if (fromMarker) fromMarker->setVisible(ends);
    if (toMarker) toMarker->setVisible(ends);
}

void Measure3D::showMarkers(bool s)
{
    showMarkersFlag = s;
    if (fromMarker) fromMarker->setVisible(s);
    if (toMarker) toMarker->setVisible(s);
}

void Measure3D::setLocked(bool l)
{
    locked = l;
    if (axis) axis->locked = l;
}

void Measure3D::toggleLock()
{
    setLocked(!locked);
}

QColor Measure3D::getUniformColor() const
{
    return axis ? axis->getUniformColor() : QColor(Qt::black);
}

void Measure3D::setUniformColor(QColor const& c)
{
    if (axis) axis->setUniformColor(c);
}

void Measure3D::setLabelColor(QColor const& c)
{
    if (labelMarker && scene) scene->setMarkerLabelColor(labelMarker, c);
}

// ------------------------------------------------------------------ lifetime

bool Measure3D::partListed(Part part) const
{
    if (!scene) return false;
    // The scene is asked by pointer value and the part is not dereferenced here, so the question
    // may also be put about a part that has already been deleted.
    switch (part) {
    case FromPart:
        return fromMarker && scene->getAllMarkers().contains(fromMarker);
    case ToPart:
        return toMarker && scene->getAllMarkers().contains(toMarker);
    case LabelPart:
        return labelMarker && scene->getAllMarkers().contains(labelMarker);
    case AxisPart:
        return axis && scene->getAllAxis().contains(axis);
    default:
        return false;
    }
}

bool Measure3D::selfListed() const
{
    // The cast only lets a const method search a list of non-const pointers; nothing is modified
    // through it.
    return scene && scene->getAllMeasures().contains(const_cast<Measure3D*>(this));
}

// When this is false the pointer may be stale even though it is not null, so callers must not
// dereference it.
bool Measure3D::partAlive(Part part) const
{
    return partListed(part) || detached[part];
}

// Deletes nothing: it is called once the object is gone, so that the null tests elsewhere skip the
// part.
void Measure3D::forgetPart(Part part)
{
    detached[part] = false;
    switch (part) {
    case FromPart:
        fromMarker = nullptr;
        break;
    case ToPart:
        toMarker = nullptr;
        break;
    case LabelPart:
        labelMarker = nullptr;
        break;
    case AxisPart:
        axis = nullptr;
        break;
    default:
        break;
    }
}

// A count of 0 stands for one remaining hold, so the next release ends the part. A missing part
// gives 0 as well. The pointer is dereferenced, so the part must be null or alive.
int Measure3D::partHolders(Part part) const
{
    switch (part) {
    case FromPart:
        return fromMarker ? fromMarker->getReferenceCount() : 0;
    case ToPart:
        return toMarker ? toMarker->getReferenceCount() : 0;
    case LabelPart:
        return labelMarker ? labelMarker->getReferenceCount() : 0;
    case AxisPart:
        return axis ? axis->getReferenceCount() : 0;
    default:
        return 0;
    }
}

void Measure3D::removePartFromScene(Part part)
{
    // The scene erases the part and drops its own hold: a part nobody else holds
    // is deleted, one the measure still holds stays with the measure.
    const int holders = partHolders(part);
    if (part == AxisPart)
        scene->removeAxis(axis, true);
    else
        scene->removeMarker(part == FromPart ? fromMarker : part == ToPart ? toMarker : labelMarker, true);
    // The count was read before the removal because the part may no longer exist now. At 1, the
    // scene's hold is gone and one remains, so the part is marked for a later release; at 0, it
    // was deleted and its pointer is cleared.
    if (holders > 0)
        detached[part] = true;
    else
        forgetPart(part);
}

void Measure3D::releasePart(Part part)
{
    // Has to be read before the release, after which the part may be gone.
    const int holders = partHolders(part);
    if (part == AxisPart)
        axis->freeSharedPointer();
    else
        (part == FromPart ? fromMarker : part == ToPart ? toMarker : labelMarker)->freeSharedPointer();
    if (holders == 0) forgetPart(part);
}

// The parts gain a reference together with the measure, so a holder's measure keeps its parts when
// the scene drops them. Each call needs one matching freeSharedPointer.
Measure3D* Measure3D::sharePointer()
{
    if (fromMarker && partAlive(FromPart)) fromMarker->sharePointer();
    if (toMarker && partAlive(ToPart)) toMarker->sharePointer();
    if (labelMarker && partAlive(LabelPart)) labelMarker->sharePointer();
    if (axis && partAlive(AxisPart)) axis->sharePointer();
    referenceCount.take();
    return this;
}

void Measure3D::freeSharedPointer()
{
    // True means that holders remain. Take a part whose count reads 1: when the scene lets go of
    // the measure, the part leaves the scene and becomes detached with count 0; when the last
    // holder lets go, this test fails and the destructor releases the part for good.
    if (referenceCount.drop()) {
        letGoOfParts();
        return;
    }
    // The last holder: the destructor takes the parts out of the scene and
    // releases those the measure kept alive.
    delete this;
}

void Measure3D::letGoOfParts()
{
    // The scene erases a measure from its list before releasing it; the parts
    // then leave the scene too (the measure keeps holding them). A holder letting
    // go of a measure the scene still lists gives up only its share of the parts.
    const bool stillListed = selfListed();
    for (int i = 0; i < PartCount; ++i) {
        const Part part = Part(i);
        if (partListed(part)) {
            detached[part] = false;  // the scene lists it (again)
            // With the measure still listed, a count of 0 means that only the scene's own hold is
            // left, so nothing is dropped and the part stays in the scene.
            if (!stillListed)
                removePartFromScene(part);
            else if (partHolders(part) > 0)
                releasePart(part);
        } else if (detached[part]) {
            releasePart(part);
        }
    }
}
