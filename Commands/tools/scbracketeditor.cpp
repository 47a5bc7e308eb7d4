/*
 * Lets a user shift and turn one bracket on a tooth, with each pose kept as an origin O and axes
 * X, Y, Z. Drags arrive in updateHandler directly; step moves first write their candidate into a
 * handle and then call updateHandler, so both follow one path. A translation is tested against the
 * tooth's limits and projected on the scanned surface before O changes, while a rotation takes its
 * axes from the turned handle. The accepted frame is then written back to the handles and the
 * preview shells are rebuilt from it. The handles, the frame and the preview must agree, so code
 * that changes the frame has to refresh the other two.
 */
#include "scbracketeditor.h"

#include <QColor>
#include <QStringList>
#include <cmath>

#include "Handler3D.h"
#include "Label3D.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "TreeViewFrame.h"
#include "customopenglscene.h"
#include "meshDistance.h"
#include "rt/basicraytracing.h"
#include "commandkit.h"

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

namespace {

// Parallel to kHandleKinds, kKindWords and the HandleIndex enum: the same index means the same
// handle in all of them, so a new handle needs an entry at the same place in each.
const char* const kHandleNames[] = {"BEditor_VIEWPAN", "BEditor_TRNX",  "BEditor_TRNZ",
                                    "BEditor_ROTYZ",   "BEditor_ROTZX", "BEditor_ROTXY"};
const HANDLERTYPE kHandleKinds[] = {VIEWPAN, TRNX, TRNZ, ROTYZ, ROTZX, ROTXY};
// The kind words tested, in order, in the second "_"-separated part of a handle's name.
const char* const kKindWords[] = {"VIEWPAN", "TRNX", "TRNZ", "ROTYZ", "ROTZX", "ROTXY"};
// Labels are found and removed by these names alone; updateDistances uses the same four words.
const char* const kLabels[] = {"distLz", "distLy", "distHz", "distHy"};

using cmdkit::digitValue;

// The vector turned by the angle about the axis (right-handed).
point turnedAbout(const point& v, float angle, const point& axis)
{
    // The angle is in radians, as moveBracket passes it on unchanged.
    const xform R = xform::rotation(double(angle), axis);
    return R * v;
}

}  // namespace

// The order matters: the tooth number and frames come first, then the ray surface, then the
// standard height, which may fall back on O0 and the tooth axes, and last the handles, which need
// O, X, Y, Z and r.
scBracketEditor::scBracketEditor(Object3D* bracket, Object3D* toothObject, scBracketPositioner::BracketFamily family,
                                 int row, CustomOpenGLScene* scene, int variant, float molarOffset)
    : SpecialConstructor("Bracket_Editor", scene), tooth(toothObject), variant(variant), molarOffset(molarOffset)
{
    positioner = std::make_unique<scBracketPositioner>(scene, family, variant, molarOffset);
    if (variant == 1) positioner->enableJigs(false);

    // The last two characters of the object's name are the tooth number, so a name ending in "16"
    // gives "16", quadrant 1 and an upper tooth. Without a tooth the quadrant is 0, which also
    // counts as upper.
    toothNumber = tooth ? tooth->getName().right(2) : QString();
    const int quadrant = toothNumber.isEmpty() ? 0 : digitValue(toothNumber.front());
    const int k = scBracketPositioner::toothIndex(toothNumber);
    upper = quadrant < 3;

    if (bracket && bracket->getMesh()) {
        Mesh* m = bracket->getMesh();
        // The bounding sphere must exist before its radius is read; r sets how far the handles
        // stand from the origin.
        m->need_bsphere(false);
        r = m->bsphere.r;
        O = m->getXrefO();
        X = m->getXrefX();
        Y = m->getXrefY();
        Z = m->getXrefZ();
    }
    // The starting frame stays fixed for the editor's life: resetPosition(false) returns to it and
    // getHeight(true) measures from it.
    O0 = O;
    X0 = X;
    Y0 = Y;
    Z0 = Z;

    if (tooth && tooth->getMesh()) {
        Mesh* t = tooth->getMesh();
        // The offset is applied to a separate mesh, so the tooth in the scene keeps its shape.
        // With these rays toothDistance stays null, as they meet nothing but the grown tooth.
        if (molarOffset > 0.0f && k == 6) {
            Mesh grown(t, false, false);
            meshkernel::offset(&grown, molarOffset);
            rays = std::make_unique<meshkernel::rtCore>(&grown);
        }
        t->need_bsphere(false);
        toothCentre = t->bsphere.center;
        toothX = t->getXrefX();
        toothY = t->getXrefY();
        toothZ = t->getXrefZ();
        point lo, hi;
        tooth->limitsAlongDirection(toothZ, minZ, maxZ, lo, hi);
        tooth->limitsAlongDirection(toothY, minY, maxY, lo, hi);
    }
    // Used when no grown molar was made. If the arch is not there either, rays stays null and
    // projectOnSurface refuses every translation.
    if (!rays)
        if (Object3D* arch = scene->getObjectByName(upper ? "upperArch" : "lowerArch"); arch && arch->getMesh()) {
            rays = std::make_unique<meshkernel::rtCore>(arch->getMesh());
            // The rays meet the whole arch: a projection must land on the tooth.
            if (tooth && tooth->getMesh() && !tooth->getMesh()->faces.empty())
                toothDistance = std::make_unique<meshkernel::meshDistance>(tooth->getMesh());
        }

    if (positioner->usesMidToothPositioning()) {
        standardHeight = -1.0f;
    } else {
        // The table index is zero-based while k counts from one, hence k - 1.
        standardHeight = positioner->getStandardHeight(upper, row, k - 1);
        // No table row chosen (or no such tooth in the table): the bracket keeps its height.
        if (!std::isfinite(standardHeight)) standardHeight = getHeight(true);
    }

    buildHandlers();
    updateDistances();
}

scBracketEditor::~scBracketEditor()
{
    for (const char* label : kLabels) scene->removeLabel(scene->getLabelByName(label), false);
    scene->removeSpecialConstructorHandlers(this);
}

Handler3D* scBracketEditor::handle(const QString& name) const
{
    for (int i = 0; i < HandleCount; ++i)
        if (name == kHandleNames[i]) return handles[size_t(i)];
    return nullptr;
}

// ---- handles ----

void scBracketEditor::buildHandlers()
{
    // Old handles go first, since the array is overwritten below and would lose track of them.
    scene->removeSpecialConstructorHandlers(this);
    // Rotation handles stand 2 mm beyond the translation handles so that those sharing an axis do
    // not overlap: with r = 2, MoveX lies at 2 mm along X and RotXY at 4 mm.
    const point offsets[HandleCount] = {point(0, 0, 0), X * r, Z * r, Y * (r + 2), Z * (r + 2), X * (r + 2)};
    const float red[3] = {1, 0, 0}, darkRed[3] = {0.5f, 0, 0}, blue[3] = {0, 0, 1}, darkBlue[3] = {0, 0, 0.5f};
    for (int i = 0; i < HandleCount; ++i) {
        Handler3D* h = scene->setSpecialConstructorHandler(this, kHandleKinds[i], kHandleNames[i], O, X, Y, Z, O,
                                                           0.4f, false, offsets[i]);
        handles[size_t(i)] = h;
        if (!h) continue;
        h->setAlwaysVisible(true);
        if (i == MoveX || i == MoveZ)
            h->setColor(red, darkRed);
        else if (i != Pan)
            h->setColor(blue, darkBlue);
    }
    // Turning about X or Z would tilt Y away from the surface normal that adaptive mode keeps, so
    // only the turn about Y stays enabled.
    for (int i : {RotYZ, RotXY})
        if (handles[size_t(i)]) handles[size_t(i)]->setEnabled(!adaptive);
    scene->update();
}

void scBracketEditor::placeHandles(Handler3D* keep, bool movePan)
{
    // Must match the offsets in buildHandlers, or the handles would jump after the first move.
    const point places[HandleCount] = {O, O + X * r, O + Z * r, O + Y * (r + 2), O + Z * (r + 2), O + X * (r + 2)};
    for (int i = 0; i < HandleCount; ++i) {
        Handler3D* h = handles[size_t(i)];
        if (!h || h == keep || (i == Pan && !movePan)) continue;
        h->setPos(places[i]);
    }
}

void scBracketEditor::setMovementsEditable(bool pan, bool translateX, bool translateZ, bool rotateYZ, bool rotateZX,
                                           bool rotateXY)
{
    // The flags live in the handles alone and are not stored here, so they have to be set again
    // after buildHandlers has made new handles.
    const bool on[HandleCount] = {pan, translateX, translateZ, rotateYZ, rotateZX, rotateXY};
    for (int i = 0; i < HandleCount; ++i)
        if (handles[size_t(i)]) handles[size_t(i)]->setEnabled(on[i]);
    scene->update();
}

// ---- options ----

void scBracketEditor::setAdaptiveMode(bool on)
{
    adaptive = on;
    for (int i : {RotYZ, RotXY})
        if (handles[size_t(i)]) handles[size_t(i)]->setEnabled(!on);
    // Switching off keeps the present pose and only gives the two rotations back.
    if (!on) return;
    adaptWCStoSurface();
    transformHandlerCompleted(QString());
    updatePreviewBracket();
}

bool scBracketEditor::forceAdaptiveReposition()
{
    // Does nothing outside adaptive mode; the result tells the caller whether the bracket was
    // re-seated.
    if (adaptive) {
        adaptWCStoSurface();
        transformHandlerCompleted(QString());
        updatePreviewBracket();
    }
    return adaptive;
}

void scBracketEditor::setDistancesVisible(bool on)
{
    distancesVisible = on;
    updateDistances();
    scene->update();
}

// ---- geometry ----

float scBracketEditor::heightOf(const point& p) const
{
    if (!tooth || !tooth->getMesh()) return 0.0f;
    float lo = 0.0f, hi = 0.0f;
    point loPoint, T;
    // T is the tooth's furthest point along toothZ. With T at 9 mm and p at 5 mm on that axis the
    // height is 4 mm, and it shrinks as the bracket moves toward T.
    tooth->limitsAlongDirection(toothZ, lo, hi, loPoint, T);
    return meshkernel::dot(T - p, toothZ);
}

float scBracketEditor::getHeight(bool initial) const { return heightOf(initial ? O0 : O); }

bool scBracketEditor::projectOnSurface(const point& start, point& out) const
{
    // On failure `out` is left untouched. The ray starts 100 mm out along Y and comes back, so it
    // finds the outer surface even when start lies inside the tooth: a hit after 98.5 mm is a
    // point 1.5 mm outward of start. With toothDistance set, the hit must also lie within 0.05 mm
    // of the tooth.
    if (!rays) return false;
    const point from = start + Y * 100.0f;
    if (!rays->hit(from, -Y, 0.0f, 1e10f, true)) return false;
    const point hit = from - Y * rays->getDistance();
    // A ray that passes the tooth by meets some other part of the arch (the next
    // tooth, the palate): that is a miss too, not a place for this bracket.
    if (toothDistance && std::fabs(toothDistance->getSignedDistanceFrom(hit)) > 0.05f) return false;
    out = hit;
    return true;
}

bool scBracketEditor::inHeightBand(const point& q) const
{
    // Keeps the origin at least 2 mm from either end of the tooth along toothZ: limits of -4 and 5
    // accept -2 to 3. A tooth less than 4 mm long on this axis accepts nothing.
    const float e = meshkernel::dot(q - toothCentre, toothZ);
    return minZ + 2.0f <= e && e <= maxZ - 2.0f;
}

bool scBracketEditor::inMesioDistalBand(const point& q) const
{
    // The same 2 mm margin, measured across the tooth along toothY.
    const float e = meshkernel::dot(q - toothCentre, toothY);
    return minY + 2.0f <= e && e <= maxY - 2.0f;
}

void scBracketEditor::adaptWCStoSurface()
{
    // Y becomes the local normal, and without a tooth it keeps its direction. The two cross
    // products then square X and Z to it, so Z stays as near its former direction as the new Y
    // allows; this needs Z not to be parallel to Y.
    point n = Y;
    if (tooth) tooth->getLocalNormalByPoint(O, n, 2.0f);
    Y = meshkernel::normalized(n);
    X = meshkernel::normalized(meshkernel::cross(Y, Z));
    Z = meshkernel::normalized(meshkernel::cross(X, Y));
}

// ---- handle slots ----

void scBracketEditor::highlightedHandler(QString, bool) {}

void scBracketEditor::updateHandler(QString handleName)
{
    // "BEditor_TRNX" gives "TRNX". A name without a known kind word, or whose handle was not made,
    // is ignored.
    const QStringList parts = handleName.split(QLatin1Char('_'));
    const QString kind = parts.size() > 1 ? parts[1] : QString();
    int which = -1;
    for (int i = 0; i < HandleCount && which < 0; ++i)
        if (kind.contains(QLatin1String(kKindWords[i]))) which = i;
    if (which < 0) return;
    Handler3D* h = handles[size_t(which)];
    if (!h) return;

    if (which == Pan || which == MoveX || which == MoveZ) {
        const point Q = h->getXrefO();
        // A pan must pass both bands. MoveX is held to the height band alone and MoveZ to the
        // mesio-distal band alone, which is why moveBracket sends height steps through MoveX and
        // sideways steps through MoveZ.
        const bool bandOk = (which == MoveZ || inHeightBand(Q)) && (which == MoveX || inMesioDistalBand(Q));
        const point S = which == Pan ? h->getHandlerPoint() : Q;
        point projected;
        if (!bandOk || !projectOnSurface(S, projected)) {
            // Refused: the dragged handle goes back; nothing else changes.
            h->setXrefO(O);
            h->setPos(which == Pan ? O : which == MoveX ? O + X * r : O + Z * r);
            return;
        }
        O = projected;
        // Needs the new O, as the normal is sampled there.
        if (adaptive) adaptWCStoSurface();
        updateDistances();
        for (Handler3D* each : handles)
            if (each) each->setXref(O, X, Y, Z, O, r);
        // A dragged pan handle is left where the user holds it; after the other translations it
        // moves along with the bracket.
        placeHandles(which == Pan ? h : nullptr, which != Pan);
        updatePreviewBracket();
        return;
    }

    // Rotations: the manager has turned the dragged handle's axes already.
    X = h->getXrefX();
    Y = h->getXrefY();
    Z = h->getXrefZ();
    // O does not change in a rotation, so no band test or projection is needed. The turned handle
    // is the source of the axes and is skipped here and in placeHandles.
    for (Handler3D* each : handles)
        if (each && each != h) each->setBase(X, Y, Z);
    placeHandles(h, true);
    updatePreviewBracket();
}

void scBracketEditor::transformHandlerCompleted(int index)
{
    if (index < 0) scene->updateMessage(QString());
}

void scBracketEditor::transformHandlerCompleted(QString)
{
    // The name is not used: adaptive mode calls this with an empty one just to hand the frame to
    // the handles. The pan handle gets the frame but is not moved.
    for (Handler3D* each : handles)
        if (each) each->setXref(O, X, Y, Z, O, r);
    placeHandles(nullptr, false);
}

// ---- step moves and resets ----

void scBracketEditor::moveBracket(int type, float value)
{
    const int quadrant = toothNumber.isEmpty() ? 0 : digitValue(toothNumber.front());
    // The sign mirrors toothY between the sides, so that type 0 is distal on both: a step of 0.5
    // mm moves "16" by +0.5 along toothY and "26" by -0.5.
    const float s = (toothNumber.isEmpty() || !toothNumber.front().isDigit() || quadrant % 2 == 0) ? -1.0f : 1.0f;
    Handler3D* carrier = nullptr;
    if (type >= 0 && type <= 3) {
        const bool alongY = type <= 1;
        const point candidate = type == 0   ? O + toothY * (s * value)
                                : type == 1 ? O - toothY * (s * value)
                                : type == 2 ? O + toothZ * value
                                            : O - toothZ * value;
        carrier = handles[size_t(alongY ? MoveZ : MoveX)];
        // O itself is not changed here. The candidate travels in the handle, and updateHandler
        // accepts it or puts the handle back.
        if (carrier) {
            carrier->setXref(candidate, X, Y, Z, O, r);
            carrier->setPos(candidate + (alongY ? Z : X) * r);
        }
    } else if (type >= 4 && type <= 9) {
        // Types 4, 7 and 8 turn by +value and 5, 6 and 9 by -value, so the sign does not simply
        // follow odd and even. An axis of zero length leaves the frame as it is.
        point nX = X, nY = Y, nZ = Z;
        if (type <= 5) {  // tip: about Y
            const float a = type == 4 ? value : -value;
            if (meshkernel::len(Y) > 0.0f) {
                nX = turnedAbout(X, a, Y);
                nZ = turnedAbout(Z, a, Y);
            }
            carrier = handles[RotZX];
            if (carrier) {
                carrier->setXref(O, nX, nY, nZ, O, r);
                carrier->setPos(O + nZ * (r + 2));
            }
        } else if (type <= 7) {  // torque: about Z
            const float a = type == 7 ? value : -value;
            if (meshkernel::len(Z) > 0.0f) {
                nX = turnedAbout(X, a, Z);
                nY = turnedAbout(Y, a, Z);
            }
            carrier = handles[RotXY];
            if (carrier) {
                carrier->setXref(O, nX, nY, nZ, O, r);
                carrier->setPos(O + nX * (r + 2));
            }
        } else {  // rotation: about X
            const float a = type == 8 ? value : -value;
            if (meshkernel::len(X) > 0.0f) {
                nY = turnedAbout(Y, a, X);
                nZ = turnedAbout(Z, a, X);
            }
            carrier = handles[RotYZ];
            if (carrier) {
                carrier->setXref(O, nX, nY, nZ, O, r);
                carrier->setPos(O + nY * (r + 2));
            }
        }
    }
    // An unknown type leaves carrier null and moves nothing. The labels are refreshed afterwards
    // because they read the pan handle's origin, which updateHandler has set by then.
    if (carrier) updateHandler(carrier->getName());
    updateDistances();
}

void scBracketEditor::resetPosition(bool fromTooth)
{
    if (fromTooth) {
        // As the placement put it: a bracket in the middle of its crown, a
        // distalizer part on the tooth frame's axis.
        positioner->evalBracketWCS(toothNumber, tooth, rays.get(), standardHeight, O, X, Y, 0.0f,
                                   positioner->getFamily() != scBracketPositioner::DigitalDistalizer);
        // The positioner works with O, X and Y alone, so Z is completed here as their right-handed
        // partner.
        Z = meshkernel::cross(X, Y);
    } else {
        O = O0;
        X = X0;
        Y = Y0;
        Z = Z0;
    }
    scene->removeSpecialConstructorHandlers(this);
    buildHandlers();
    updateDistances();
    updatePreviewBracket();
}

// ---- preview and labels ----

bool scBracketEditor::updatePreviewBracket()
{
    bool ok = false;
    // Contact is checked before anything in the scene is touched, so a failed pose leaves the old
    // shells in place and emits no signal.
    const xform A = positioner->getBracketPosition(toothNumber, rays.get(), O, X, Y, false, &ok);
    std::unique_ptr<Mesh> bracket(
        ok ? positioner->getBracketTemplateModel(scBracketPositioner::BracketElement, toothNumber, variant,
                                                 molarOffset > 0.0f)
           : nullptr);
    // Without contact or without a bracket model the preview stays as it was.
    if (!bracket) return false;
    std::unique_ptr<Mesh> jig(
        positioner->getBracketTemplateModel(scBracketPositioner::JigElement, toothNumber, variant, false));
    std::unique_ptr<Mesh> cut(
        positioner->getBracketTemplateModel(scBracketPositioner::CutElement, toothNumber, variant, false));
    // The jig and cut may be absent. The shells are templates that must be moved to the pose, and
    // the frame is stored in each mesh because the constructor reads a bracket's starting
    // placement from there.
    for (Mesh* m : {bracket.get(), jig.get(), cut.get()}) {
        if (!m) continue;
        meshkernel::apply_xform(m, A, true, true);
        m->setXref(O, O, X, Y, Z);
    }

    // The replaced bracket hands its visibility and opacity to the new one; these defaults serve
    // when there was none.
    bool bracketVisible = true;
    float bracketOpacity = 1.0f;
    if (Object3D* old = scene->getObjectByName("bracket_" + toothNumber)) {
        bracketVisible = old->isVisible();
        bracketOpacity = old->getOpacity();
        scene->removeObject(old);
    }
    const TreeElement jigGroup = upper ? UPPER_JIGS : LOWER_JIGS;
    TreeViewFrame* panel = scene->getTreeViewUI();
    const bool groupVisible = panel && panel->isElementVisible(jigGroup);
    bool jigVisible = false;
    float jigOpacity = 1.0f;
    const bool placeJig = jig && jigCollisionDetection;
    if (Object3D* old = scene->getObjectByName("jig_" + toothNumber)) {
        jigVisible = groupVisible;
        // The panel gives percent: 40 becomes 0.4.
        jigOpacity = panel ? panel->getElementOpacity(jigGroup) * 0.01f : 1.0f;
        // The old shells belong to the old pose: they go even when the library
        // has no new one (the tray and the transfer bite read "cut_").
        scene->removeObject(old);
    }
    scene->removeObject(scene->getObjectByName("cut_" + toothNumber));

    if (Object3D* b = scene->setObject(bracket.release(), "bracket_" + toothNumber, false, false)) {
        b->setObjectMetallic(bracketOpacity);
        b->setVisible(bracketVisible);
    }
    if (placeJig) {
        if (Object3D* j = scene->setObject(jig.release(), "jig_" + toothNumber, false, true)) {
            // With colouring on, a colliding jig is shown in red even if its group is hidden, then
            // at 0.4 opacity; a free one is blue and keeps its former visibility. With colouring
            // off the jig is shown regardless.
            if (jigColouring) {
                const bool collision = scBracketPositioner::jigCollides(j->getMesh(), tooth ? tooth->getMesh() : nullptr);
                j->setUniformColor(collision ? QColor(Qt::red) : QColor(Qt::blue));
                j->setVisible(jigVisible || collision);
                j->setOpacity(collision && !groupVisible ? 0.4f : jigOpacity);
            } else {
                j->setObjectMetallic(bracketOpacity);
                j->setVisible(true);
            }
        }
    }
    if (cut) scene->setObject(cut.release(), "cut_" + toothNumber, false, true);

    const float h = getHeight(false), h0 = getHeight(true);
    // From an initial height of 4.0 to a current 3.5 the reported change is 0.5, positive when the
    // bracket has moved toward the tooth's far end on toothZ.
    emit heightChanged(h, h0 - h);
    emit updated(toothNumber);
    return true;
}

void scBracketEditor::updateDistances()
{
    // Hiding removes the labels, so the constructor's call also clears any left in the scene under
    // these names.
    if (!distancesVisible) {
        for (const char* label : kLabels) scene->removeLabel(scene->getLabelByName(label), false);
        return;
    }
    const point p = handles[Pan] ? handles[Pan]->getXrefO() : O;
    struct Pair {
        point axis;
        const char* low;
        const char* high;
        float minimum, maximum;
    };
    const Pair pairs[2] = {{toothZ, "distLz", "distHz", minZ, maxZ}, {toothY, "distLy", "distHy", minY, maxY}};
    const QColor fill(145, 182, 212);
    for (const Pair& pair : pairs) {
        scene->removeLabel(scene->getLabelByName(pair.low), false);
        scene->removeLabel(scene->getLabelByName(pair.high), false);
        // B is the low end of the tooth on this axis, t the distance of p from it and L the full
        // length. With limits -4 and 5 and p 1 mm above the centre, t is 5 and L is 9, so the
        // labels read 5.0mm and 4.0mm.
        const point B = toothCentre + pair.axis * pair.minimum;
        const float t = meshkernel::dot(p - B, pair.axis);
        const float L = pair.maximum - pair.minimum;
        // Both labels lie on the line through p along the axis, at the tooth's two ends, shifted 3
        // mm along toothX.
        const point lowAt = p - pair.axis * t + toothX * 3.0f;
        const point highAt = p + pair.axis * (L - t) + toothX * 3.0f;
        scene->setLabel(lowAt.data(), QString("%1mm").arg(double(t), 0, 'f', 1), pair.low, QColor(Qt::white), fill);
        scene->setLabel(highAt.data(), QString("%1mm").arg(double(L - t), 0, 'f', 1), pair.high, QColor(Qt::white),
                        fill);
    }
}
