/*
 * Clips a shell with six axis-aligned planes and keeps three things in step: the planes, the
 * draggable handles and the drawn box edges. Construction runs resetClippingBox, which measures
 * the bounding box and creates the handles. A moved handle then passes through updateHandler,
 * which turns its position into a face distance, sets the plane, recentres the handles, renews
 * their limits and redraws the edges. Two index orders meet here: the stored distances run +X, -X,
 * +Y, -Y, +Z, -Z, while handles and planes run +X, +Y, +Z, -X, -Y, -Z.
 */
#include "scclippingbox.h"

#include <QColor>

#include "Axis3D.h"
#include "Handler3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "customopenglscene.h"

using meshkernel::point;

namespace {

// Extent (ClippingPlane order) of the face of handle i.
constexpr int kExtentOfHandle[6] = {0, 2, 4, 1, 3, 5};

}  // namespace

scClippingBox::scClippingBox(const QString& toolName, Object3D* shell, CustomOpenGLScene* s)
    : SpecialConstructor(toolName, s), target(shell)
{
    resetClippingBox();
}

scClippingBox::~scClippingBox()
{
    cleanSupportEntites();
    // initSupportEntities turned clipping on for the whole shell, so it stays on only if a plane
    // still cuts. The shell is not owned but is used here, so it must outlive the tool.
    if (target) {
        bool any = false;
        for (int i = 0; i < 6; ++i) any = any || target->isClippingEnabled(i);
        target->clipping = any;
    }
}

// Measures and draws the box but leaves the handles alone. resetClippingBox calls it first,
// because the handle places and limits are computed from the centre and extents set here.
void scClippingBox::initSupportEntities()
{
    if (!target || !target->getMesh()) return;
    for (int i = 0; i < 6; ++i) target->enableClippingPlane(i, false);
    target->clipping = true;
    meshkernel::Mesh* m = target->getMesh();
    m->need_bbox(true);
    const point mn = m->bbox.min, mx = m->bbox.max;
    centre = (mn + mx) * 0.5f;
    const float values[6] = {mx[0] - centre[0], centre[0] - mn[0], mx[1] - centre[1],
                             centre[1] - mn[1], mx[2] - centre[2], centre[2] - mn[2]};
    for (int f = 0; f < 6; ++f) extents[f] = initialExtents[f] = values[f];
    rebuild();
}

void scClippingBox::resetClippingBox()
{
    if (!target || !target->getMesh()) return;
    initSupportEntities();
    scene->removeSpecialConstructorHandlers(this);
    const float size = 1.5f * target->getMesh()->bsphere.r;
    const point X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    const point places[6] = {centre + point(extents[PosX], 0, 0), centre + point(0, extents[PosY], 0),
                             centre + point(0, 0, extents[PosZ]), centre - point(extents[NegX], 0, 0),
                             centre - point(0, extents[NegY], 0), centre - point(0, 0, extents[NegZ])};
    const HANDLERTYPE kinds[6] = {TRNX, TRNY, TRNZ, TRNX, TRNY, TRNZ};
    for (int i = 0; i < 6; ++i)
        planeHandles[i] = scene->setSpecialConstructorHandler(this, kinds[i], i, places[i], X, Y, Z, centre, size,
                                                              false, point(0, 0, 0));
    // Travel is counted from the middle of a handle's range. A box 20 wide gives a limit of 10 and
    // starts at +10 or -10, so a face can move 20 inward and not outward.
    for (int axis = 0; axis < 3; ++axis) {
        const float half = 0.5f * (extents[2 * axis] + extents[2 * axis + 1]);
        Handler3D* positive = planeHandles[axis];
        Handler3D* negative = planeHandles[axis + 3];
        positive->setTransfLimit(half);
        negative->setTransfLimit(half);
        positive->setCurrentMovement(half);
        negative->setCurrentMovement(-half);
    }
    for (int i = 0; i < 6; ++i) {
        planeHandles[i]->setAlwaysVisible(true);
        emit planeEnabled(i, false);
    }
    rebuild();
}

// The positive face may travel from the opposite face (-b) to its reset place (a0), so the limit
// is half that range and the movement is the offset from its middle. With a0 = b0 = 10, a = 4, b =
// 10 the positive handle gets limit 10 at +4, the negative one limit 7 at -7.
void scClippingBox::setLimits()
{
    for (int axis = 0; axis < 3; ++axis) {
        const float a = extents[2 * axis], b = extents[2 * axis + 1];
        const float a0 = initialExtents[2 * axis], b0 = initialExtents[2 * axis + 1];
        Handler3D* positive = planeHandles[axis];
        Handler3D* negative = planeHandles[axis + 3];
        positive->setTransfLimit(0.5f * (a0 + b));
        positive->setCurrentMovement(0.5f * (b - a0) + a);
        negative->setTransfLimit(0.5f * (a + b0));
        negative->setCurrentMovement(0.5f * (b0 - a) - b);
    }
}

void scClippingBox::updateHandler(int index)
{
    if (index < 0 || index > 5 || !planeHandles[index] || !target) return;
    const point p = planeHandles[index]->getHandlerPoint();
    const point d = p - centre;
    const int axis = index % 3;
    const bool positive = index < 3;
    const int f = kExtentOfHandle[index];
    extents[f] = positive ? d[axis] : -d[axis];
    point normal(0, 0, 0);
    normal[axis] = positive ? 1.0f : -1.0f;
    const bool enabled = extents[f] != initialExtents[f];
    target->setClippingPlane(index, normal, p);
    target->enableClippingPlane(index, enabled);
    emit planeEnabled(index, enabled);

    // Each handle goes to the middle of its face: with X faces at -10 and 4, the Y and Z handles
    // move to x = -3. Its own coordinate stays.
    float mean[3];
    for (int k = 0; k < 3; ++k)
        mean[k] = 0.5f * (planeHandles[k]->getHandlerPoint()[k] + planeHandles[k + 3]->getHandlerPoint()[k]);
    for (int i = 0; i < 6; ++i) {
        point q(mean[0], mean[1], mean[2]);
        q[i % 3] = planeHandles[i]->getHandlerPoint()[i % 3];
        planeHandles[i]->setPos(q);
    }
    setLimits();
    rebuild();
}

void scClippingBox::setPlanePoint(scClippingBox::ClippingPlane plane, point p)
{
    const int f = int(plane);
    if (f < 0 || f > 5) return;
    const int axis = f / 2;
    // Even faces are the positive ends. The drawn edges follow only at the next rebuild().
    extents[f] = (f % 2 == 0) ? p[axis] - centre[axis] : centre[axis] - p[axis];
}

void scClippingBox::setPlaneEnabled(int index, bool enabled)
{
    if (!target || index < 0 || index > 5) return;
    target->enableClippingPlane(index, enabled);
    scene->update();
}

void scClippingBox::rebuild()
{
    cleanBox();
    const float x0 = centre[0] - extents[NegX], x1 = centre[0] + extents[PosX];
    const float y0 = centre[1] - extents[NegY], y1 = centre[1] + extents[PosY];
    const float z0 = centre[2] - extents[NegZ], z1 = centre[2] + extents[PosZ];
    const QColor green(Qt::green);
    int e = 0;
    // Fills edges 0-3 along Y, 4-7 along X and 8-11 along Z.
    const auto edge = [&](point origin, point direction, float length) {
        edges[e++] = scene->setAxis(origin.data(), direction.data(), length, green, 1,
                                    scene->uniqueAxisName(QStringLiteral("Cube")));
    };
    for (float x : {x0, x1})
        for (float z : {z0, z1}) edge(point(x, y0, z), point(0, 1, 0), y1 - y0);
    for (float y : {y0, y1})
        for (float z : {z0, z1}) edge(point(x0, y, z), point(1, 0, 0), x1 - x0);
    for (float x : {x0, x1})
        for (float y : {y0, y1}) edge(point(x, y, z1), point(0, 0, -1), z1 - z0);
    scene->update();
}

void scClippingBox::cleanBox()
{
    for (Axis3D*& a : edges) {
        if (a) scene->removeAxis(a, false);
        a = nullptr;
    }
}

void scClippingBox::cleanSupportEntites()
{
    cleanBox();
    scene->removeSpecialConstructorHandlers(this);
    // Cleared pointers make updateHandler return early once the handles are gone.
    for (Handler3D*& h : planeHandles) h = nullptr;
}
