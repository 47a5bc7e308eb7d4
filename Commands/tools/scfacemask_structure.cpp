// The face-mask positioner: placing the structure from the handles, the fit
// checks against the face, the pad resizing, the sensor, and the handle moves.
#include <QStringList>
#include <cfloat>
#include <memory>

#include "FaceMaskGeometry.h"
#include "Frames.h"
#include "Handler3D.h"
#include "Mesh.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "QuarnelFaceMaskConstructor.h"
#include "RotationBetween.h"
#include "customopenglscene.h"
#include "rt/basicraytracing.h"
#include "scfacemask.h"

using meshkernel::point;
using meshkernel::xform;

namespace {

// No pointers to the sensor parts are kept: they are looked up by these names each time, and
// whether they are found decides if there is a sensor to place.
const QString kFrontSensor = QStringLiteral("FM_FrontSensor");
const QString kFrontHoler = QStringLiteral("FM_FrontHoler");

// The fixed turn of the sensor parts: (x, y, z) -> (-y, -x, -z).
xform sensorTurn() { return xform(0, -1, 0, 0, -1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1); }

}  // namespace

// The normal is returned as the face gives it, and is (0, 0, 0) without a face; placeSensor()
// makes it unit length itself.
point scFaceMask::faceNormal(const point& p) const
{
    point n(0, 0, 0);
    if (face) face->getLocalNormalByPoint(p.data(), n.data(), -1.0f);
    return n;
}

// A part that is no longer in the scene is passed over, so callers can hand on the result of
// part() unchecked.
void scFaceMask::colourChecked(Object3D* object, bool ok)
{
    if (object) object->setUniformColor(ok ? QColor(Qt::green) : QColor(Qt::red));
}

// Every border vertex of the outline, cast along minus the outline's frame Z
// axis, must hit the face; an outline without a border fits.
bool scFaceMask::outlineFits(Object3D* outline, const std::vector<int>& border) const
{
    // A missing outline or ray caster counts as a failed check, so the mask cannot be passed
    // without a test.
    if (!outline || !faceRayCaster) return false;
    const meshkernel::Mesh* m = outline->getMesh();
    // The direction comes from the outline's own frame, so it turns with the pad when the support
    // tilts.
    const point down = -m->getXrefZ();
    for (int v : border) {
        // An index outside the mesh is skipped and does not fail the outline.
        if (v < 0 || size_t(v) >= m->vertices.size()) continue;
        // One miss is enough to fail. The range is practically unlimited, so the check asks
        // whether the face lies under the border, not how near it is.
        if (!faceRayCaster->hit(m->vertices[size_t(v)], down, 1e-6f, 1e30f, true)) return false;
    }
    return true;
}

// Maps the frame of the part `frameFrom` (its origin and its X axis with its Y
// or Z axis, made unit) onto (origin; first, second) and moves the targets by it.
void scFaceMask::placePart(const QString& frameFrom, bool useYAxis, const point& origin, const point& first,
                           const point& second, const QStringList& targets)
{
    // The targets stay where they are when the part that gives the frame is missing.
    Object3D* source = part(frameFrom);
    if (!source) return;
    const meshkernel::Mesh* m = source->getMesh();
    const point axis2 = useYAxis ? m->getXrefY() : m->getXrefZ();
    // The transform leads from where the part is now to where it should be, so a second call with
    // the same handles moves nothing and placements do not add up. This relies on the part's frame
    // moving along with its mesh.
    const xform xf = meshkernel::WCStoWCS(m->getXrefO(), meshkernel::normalized(m->getXrefX()),
                                          meshkernel::normalized(axis2), origin, first, second);
    // All targets get the same move and so keep their places relative to the source part; the chin
    // support, pad and hole piece follow the chin connection in this way.
    for (const QString& t : targets)
        if (Object3D* o = part(t)) o->applyTransform(xf, false, false);
}

// Callers use the handles without further null checks, so all ten must exist;
// cleanSupportEntites() clears them together.
bool scFaceMask::handlesReady() const
{
    for (int i = 0; i < 2; ++i)
        if (!panHandlers[i] || !depthHandlers[i] || !widthHandlers[i] || !heightHandlers[i] || !rotationHandlers[i])
            return false;
    return true;
}

bool scFaceMask::updatePreviewStructure(bool withSensor)
{
    // Nothing was built, or the handles were taken away: no mask to check.
    if (!built || !handlesReady()) {
        // The old verdict is withdrawn and announced, so that listeners do not go on showing a
        // mask that can no longer be checked.
        maskDefined = false;
        emit defined(false);
        return false;
    }
    // Every part placed below has its own X axis mapped onto the world X axis.
    const point X(1, 0, 0);
    const point P0 = panHandlers[0]->getHandlerPoint(), P1 = panHandlers[1]->getHandlerPoint();
    const point T0 = depthHandlers[0]->getHandlerPoint(), T1 = depthHandlers[1]->getHandlerPoint();
    // The layout depends on four points only, the two reference points and the two depth handles;
    // widths and heights matter only to the pads and the sensor.
    const meshkernel::FaceMaskLayout l = meshkernel::faceMaskLayout(P0, P1, T0, T1);
    // Both results are kept in members because updateShapeResize() needs them for its verdict
    // without placing the supports again.
    frontSupportOk = meshkernel::faceMaskSupportPasses(0, l.dF, faceNormal(P0), l.U0);
    chinSupportOk = meshkernel::faceMaskSupportPasses(1, l.dC, faceNormal(P1), l.U1);

    placePart(QStringLiteral("FM_Bar"), true, l.Q, X, l.E, {QStringLiteral("FM_Bar")});
    placePart(QStringLiteral("FM_FrontCon"), true, T0, X, l.V, {QStringLiteral("FM_FrontCon")});
    // The forehead support body has no placement of its own: it takes the move worked out from the
    // pad's frame.
    placePart(QStringLiteral("FM_FrontShape"), false, l.R, X, l.F,
              {QStringLiteral("FM_FrontSup"), QStringLiteral("FM_FrontShape")});
    // The share puts a sideways sensor at 65 % of the way from the reference point to the width
    // handle; a centred one ignores it.
    if (withSensor && part(kFrontSensor)) placeSensor(0.65f);
    placePart(QStringLiteral("FM_ChinCon"), true, T1, X, l.E,
              {QStringLiteral("FM_ChinCon"), QStringLiteral("FM_ChinSup"), QStringLiteral("FM_ChinShape"),
               QStringLiteral("FM_ChinHoler")});

    // The outlines are checked where this pass has put them.
    Object3D* frontShape = part(QStringLiteral("FM_FrontShape"));
    Object3D* chinShape = part(QStringLiteral("FM_ChinShape"));
    // Both outlines are tested before the results are combined, so each pad gets its own colour
    // even when an earlier check has failed.
    const bool frontFits = outlineFits(frontShape, frontShapeBorder);
    const bool chinFits = outlineFits(chinShape, chinShapeBorder);
    maskDefined = frontSupportOk && chinSupportOk && frontFits && chinFits;
    colourChecked(part(QStringLiteral("FM_FrontSup")), frontSupportOk);
    colourChecked(frontShape, frontFits);
    colourChecked(part(QStringLiteral("FM_ChinSup")), chinSupportOk);
    colourChecked(chinShape, chinFits);
    scene->update();
    emit defined(maskDefined);
    return maskDefined;
}

bool scFaceMask::isDefined() { return updatePreviewStructure(true); }

bool scFaceMask::setSensorPosition(int side)
{
    // The side is kept even when there is no sensor yet; one enabled later is then placed there.
    sensorPosition = side;
    return updatePreviewStructure(true);
}

void scFaceMask::updateShapeResize(int i)
{
    if (!built || !handlesReady() || i < 0 || i > 1) return;
    const meshkernel::FaceMaskSupportSizes& sizes = meshkernel::faceMaskSupportSizes(i);
    Handler3D* pan = panHandlers[i];
    const point O = pan->getHandlerPoint(), Y = pan->getXrefY(), Z = pan->getXrefZ();
    // Only the handle's distance along Y counts, divided by the pad's unscaled width: were
    // padWidth 30, a handle 45 out would give a factor of 1.5. The height works the same way along
    // Z.
    const float W = meshkernel::dot(widthHandlers[i]->getHandlerPoint() - O, Y) / sizes.padWidth;
    const float H = meshkernel::dot(heightHandlers[i]->getHandlerPoint() - O, Z) / sizes.padHeight;

    Object3D* outline = part(i == 0 ? QStringLiteral("FM_FrontShape") : QStringLiteral("FM_ChinShape"));
    if (outline) {
        // Each resize starts from an unscaled pad, so factors do not multiply: 1.5 followed by 1.2
        // gives 1.2, not 1.8. The stored border indices are used on the new mesh as they are, so
        // these functions must return their vertices in the same order each time.
        meshkernel::Mesh* fresh =
            i == 0 ? QuarnelFaceMaskConstructor::front_shape() : QuarnelFaceMaskConstructor::chin_shape();
        xform scale;
        // Width runs along the pad's own x and height along its y; z keeps its scale, so the pad
        // does not get thicker. The scaling has to come before the placing, while the pad is still
        // in its own axes.
        scale(0, 0) = W;
        scale(1, 1) = H;
        meshkernel::apply_xform(fresh, scale, false, true);
        const meshkernel::Mesh* current = outline->getMesh();
        // Carries the pad from the standard axes into the frame of the outline it replaces, so a
        // resize leaves the position and tilt of the last placement alone.
        const xform place =
            meshkernel::WCStoWCS(point(0, 0, 0), point(1, 0, 0), point(0, 0, 1), current->getXrefO(),
                                 meshkernel::normalized(current->getXrefX()), meshkernel::normalized(current->getXrefZ()));
        meshkernel::apply_xform(fresh, place, true, true);
        // `current` points to this same mesh, so its frame must have been read before the exchange
        // and the deletion below.
        meshkernel::Mesh* old = outline->getMesh();
        outline->changeMeshWhitoutRelease(fresh);
        delete old;
    }
    // Only a sensor off the centre depends on the width handle; a centred one stands over the
    // reference point and need not move.
    if (i == 0 && part(kFrontSensor) && sensorPosition != 0) placeSensor(0.65f);

    Object3D* frontShape = part(QStringLiteral("FM_FrontShape"));
    Object3D* chinShape = part(QStringLiteral("FM_ChinShape"));
    const bool frontFits = outlineFits(frontShape, frontShapeBorder);
    const bool chinFits = outlineFits(chinShape, chinShapeBorder);
    colourChecked(frontShape, frontFits);
    colourChecked(chinShape, chinFits);
    // The supports' checks of the last placement count too: a red support keeps
    // the mask from being built whatever the pads do.
    maskDefined = frontFits && chinFits && frontSupportOk && chinSupportOk;
    scene->update();
    emit defined(maskDefined);
}

void scFaceMask::placeSensor(float share)
{
    Object3D* sensor = part(kFrontSensor);
    if (!built || !handlesReady() || !sensor) return;
    const point X(1, 0, 0);
    const point P = panHandlers[0]->getHandlerPoint();
    const point N = faceNormal(P);
    const meshkernel::Mesh* sm = sensor->getMesh();
    const point Os = sm->getXrefO(), Xs = sm->getXrefX(), Zs = sm->getXrefZ();
    xform xf;
    if (sensorPosition == 0) {
        // Dropping the x part keeps a centred sensor facing straight ahead in the middle plane
        // even where the face normal leans sideways: (0.1, 0.6, 0.8) becomes (0, 0.6, 0.8).
        const point Nc = meshkernel::normalized(point(0, N[1], N[2]));
        xf = meshkernel::WCStoWCS(Os, meshkernel::normalized(Xs), meshkernel::normalized(Zs), P + Nc * sensorOffset,
                                  X, Nc);
    } else {
        const point Y = panHandlers[0]->getXrefY();
        const float w = meshkernel::dot(widthHandlers[0]->getHandlerPoint() - P, Y);
        // The side gives the sign: with a width of 40, a share of 0.65 and side -1, L lies 26 from
        // P against Y.
        const point L = P + Y * (share * float(sensorPosition) * w);
        // The point of the face under L along the face's normal there, whatever
        // way the sensor faced before.
        const point D = meshkernel::normalized(N);
        // When the ray misses the face, the sensor and its hole piece stay where they were.
        if (!faceRayCaster || !faceRayCaster->hit(L, -D, 1e-6f, 1e30f, true)) return;
        // The distance belongs to the cast just made, so no other cast may come between the two
        // lines.
        const point H = L - D * faceRayCaster->getDistance();
        // The normal is taken again at H, because the face curves away from the reference point
        // and the sensor has to stand square to the surface beneath it.
        const point N2 = meshkernel::normalized(faceNormal(H));
        const point target = H + N2 * sensorOffset;
        const point z = meshkernel::normalized(Zs);
        const xform rot = meshkernel::rotationBetween(z[0], z[1], z[2], N2[0], N2[1], N2[2], 1e-6);
        // Read from right to left: the sensor's origin goes to zero, its Z axis is turned onto the
        // normal, and the result is moved to the target. Turning before the first shift would
        // swing the sensor round the world origin.
        xf = xform::translation(target) * rot * xform::translation(-Os);
    }
    sensor->applyTransform(xf, false, false);
    // The hole piece gets the sensor's own transform, so the two keep their relative position.
    if (Object3D* holer = part(kFrontHoler)) holer->applyTransform(xf, false, false);
}

void scFaceMask::setSensorOffset(float offset)
{
    // The distance is kept without a sensor too, and is used once one is placed.
    sensorOffset = offset;
    if (part(kFrontSensor)) {
        updatePreviewStructure(true);
        scene->update();
    }
}

void scFaceMask::setSensorEnabled(bool on)
{
    if (on) {
        bool created = false;
        Object3D* sensor = part(kFrontSensor);
        if (!sensor) {
            meshkernel::Mesh* m = QuarnelFaceMaskConstructor::sensor();
            // The fixed turn is applied once, when the part is made, so later placements start
            // from the turned frame.
            meshkernel::apply_xform(m, sensorTurn(), false, true);
            sensor = scene->setObject(m, kFrontSensor, false, false);
            sensor->setUniformColor(QColor(Qt::magenta));
            created = true;
        }
        if (!part(kFrontHoler)) {
            meshkernel::Mesh* m = QuarnelFaceMaskConstructor::sensor_holer();
            meshkernel::apply_xform(m, sensorTurn(), false, true);
            scene->setObject(m, kFrontHoler, false, true);
            created = true;
        }
        sensor->setVisible(true);
        // A new part still lies at its own origin and needs placing; a sensor that was already
        // there is only shown again.
        if (created) updatePreviewStructure(true);
        return;
    }
    // Switching off removes the parts but leaves the side and distance in the tool, so switching
    // on again brings the sensor back to the same setting.
    if (Object3D* o = part(kFrontSensor)) scene->removeObject(o, false);
    if (Object3D* o = part(kFrontHoler)) scene->removeObject(o, false);
    scene->update();
}

int scFaceMask::getSensorPosition(CustomOpenGLScene* s)
{
    Object3D* sensor = s ? s->getObjectByName(kFrontSensor) : nullptr;
    if (!sensor || !sensor->getMesh()) return 0;
    // Only the x coordinate of the sensor's origin decides the side.
    return meshkernel::faceMaskSensorSide(sensor->getMesh()->getXrefO()[0]);
}

float scFaceMask::getSensorOffset(CustomOpenGLScene* s)
{
    Object3D* sensor = s ? s->getObjectByName(kFrontSensor) : nullptr;
    Object3D* faceObject = s ? s->getObjectByName(QStringLiteral("face")) : nullptr;
    if (!sensor || !faceObject || !sensor->getMesh() || !faceObject->getMesh()) return 1.0f;
    // The constructor calls this before the tool has its own ray caster, so a temporary one is
    // built over the face.
    meshkernel::rtCore caster(faceObject->getMesh());
    const meshkernel::Mesh* m = sensor->getMesh();
    // This undoes placeSensor(): the sensor stands off the face along its Z axis, so a ray back
    // along that axis measures the distance, and a sensor placed 3 off the face reads 3. A miss
    // gives the default of 1.
    if (!caster.hit(m->getXrefO(), -m->getXrefZ(), 1e-6f, 1e30f, true)) return 1.0f;
    return caster.getDistance();
}

// ---------------------------------------------------------------- handle moves

void scFaceMask::updateHandler(QString handleName)
{
    if (!built || !handlesReady()) return;
    // The kind is the second field and the index the third, so "a_TRNX_001" means the chin's depth
    // handle. Empty fields are kept so that these positions do not shift.
    const QStringList parts = handleName.split(QLatin1Char('_'), Qt::KeepEmptyParts);
    const QString kind = parts.size() > 1 ? parts[1] : QString();
    bool ok = false;
    int i = parts.size() > 2 ? parts[2].toInt(&ok) : 0;
    // A name without a readable index is taken as the forehead support.
    if (!ok) i = 0;
    if (i < 0 || i > 1) return;

    const meshkernel::FaceMaskSupportSizes& sizes = meshkernel::faceMaskSupportSizes(i);
    Handler3D* pan = panHandlers[i];
    // The frame is read before any branch moves a handle; the limits below are measured in it.
    const point O = pan->getXrefO(), X = pan->getXrefX(), Y = pan->getXrefY(), Z = pan->getXrefZ();

    if (kind.contains(QLatin1String("VIEWPAN"))) {
        Object3D* guides = part(i == 0 ? QStringLiteral("CrossUpp") : QStringLiteral("CrossLow"));
        const meshkernel::Mesh* g = guides ? guides->getMesh() : nullptr;
        // The search has no distance limit, so a handle dragged far off the profile still snaps to
        // its nearest guide point.
        const int found = guides ? guides->getNearestPointID(pan->getHandlerPoint(), FLT_MAX) : -1;
        if (found >= 0) guideIndex[i] = found;
        // Without a guide point found now or before, the support stays where it was.
        const point S = (g && guideIndex[i] >= 0 && size_t(guideIndex[i]) < g->vertices.size())
                            ? g->vertices[size_t(guideIndex[i])]
                            : refPoints[i];
        pan->setPos(S);
        pan->setXrefO(S);
        refPoints[i] = S;
        // The other handles move by their stored vectors, so sliding a support changes neither its
        // sizes nor its tilt.
        depthHandlers[i]->setXrefO(S);
        depthHandlers[i]->setPos(S + depthVectors[i]);
        widthHandlers[i]->setXrefO(S);
        widthHandlers[i]->setPos(S + widthVectors[i]);
        heightHandlers[i]->setXrefO(S);
        heightHandlers[i]->setPos(S + heightVectors[i]);
        rotationHandlers[i]->setXrefO(S);
        // The centre of rotation has to follow as well, or the next tilt would turn about the old
        // reference point.
        rotationHandlers[i]->setXrefCr(S);
        rotationHandlers[i]->setPos(S + depthVectors[i] + meshkernel::normalized(depthVectors[i]) * 15.0f);
        updatePreviewStructure(true);
    } else if (kind.contains(QLatin1String("TRNX"))) {
        const point p = depthHandlers[i]->getHandlerPoint();
        // The depth is measured along X alone, so sideways drift of the handle cannot help it over
        // the limit.
        if (meshkernel::dot(p - O, X) >= sizes.minDepth) {
            depthVectors[i] = p - refPoints[i];
            rotationHandlers[i]->setPos(O + depthVectors[i] + meshkernel::normalized(depthVectors[i]) * 15.0f);
        } else {
            depthHandlers[i]->setPos(O + X * sizes.minDepth);
        }
        updatePreviewStructure(true);
    } else if (kind.contains(QLatin1String("TRNY"))) {
        const point p = widthHandlers[i]->getHandlerPoint();
        if (meshkernel::dot(p - O, Y) >= sizes.minWidth)
            widthVectors[i] = p - refPoints[i];
        else
            widthHandlers[i]->setPos(O + Y * sizes.minWidth);
        // A new width changes only the pad, and perhaps a sensor at the side, so the supports and
        // the bar are not placed again.
        updateShapeResize(i);
    } else if (kind.contains(QLatin1String("TRNZ"))) {
        const point p = heightHandlers[i]->getHandlerPoint();
        if (meshkernel::dot(p - refPoints[i], Z) >= sizes.minHeight)
            heightVectors[i] = p - refPoints[i];
        else
            heightHandlers[i]->setPos(O + Z * sizes.minHeight);
        updateShapeResize(i);
    } else if (kind.contains(QLatin1String("ROTZX"))) {
        Handler3D* rot = rotationHandlers[i];
        // The tilt handle's own axes already hold the new tilt; the other four handles take them
        // over.
        const point Xr = rot->getXrefX(), Yr = rot->getXrefY(), Zr = rot->getXrefZ();
        for (Handler3D* h : {pan, depthHandlers[i], widthHandlers[i], heightHandlers[i]}) h->setBase(Xr, Yr, Zr);
        // The lengths come from the stored vectors and only the directions change: a depth of 25
        // stays 25 along the new X axis.
        depthHandlers[i]->setPos(O + Xr * meshkernel::len(depthVectors[i]));
        widthHandlers[i]->setPos(O + Yr * meshkernel::len(widthVectors[i]));
        heightHandlers[i]->setPos(O + Zr * meshkernel::len(heightVectors[i]));
        // The vectors are read back only after all three handles have moved, so storeDef() will
        // keep the tilted directions.
        depthVectors[i] = depthHandlers[i]->getHandlerPoint() - refPoints[i];
        widthVectors[i] = widthHandlers[i]->getHandlerPoint() - refPoints[i];
        heightVectors[i] = heightHandlers[i]->getHandlerPoint() - refPoints[i];
        updatePreviewStructure(true);
    }
}
