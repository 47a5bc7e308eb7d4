// The arms step: picks on the view. One slot serves the hook placement, the
// start and end of an additional arm and the end point of a main arm.
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include <easylogging++.h>

#include "Marker3D.h"
#include "Mesh.h"
#include "MessageOnScene.h"
#include "Object3D.h"
#include "armnames.h"
#include "bandleave.h"
#include "cmdarms.h"
#include "tadsides.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "preferences.h"
#include "tools/sceditablecurve.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "commandkit.h"

using meshkernel::point;

namespace {

using cmdkit::latin;

using cmdkit::localNormal;

// Normal of the object's vertex nearest to p (searched without limit).
point nearestVertexNormal(Object3D* o, const point& p)
{
    // A zero normal is the answer for a missing object or mesh; callers add a multiple of it to a
    // point, which then simply stays where it is.
    if (!o || !o->getMesh()) return point(0, 0, 0);
    const int v = o->getNearestPointID(p, 0.0f);
    meshkernel::Mesh* m = o->getMesh();
    // Asks the mesh for its vertex normals before they are read; the size check below covers a
    // list that does not reach v.
    m->need_normals(false);
    return v >= 0 && size_t(v) < m->normals.size() ? m->normals[size_t(v)] : point(0, 0, 0);
}

// hit is written only when the result is true, so callers must test the result before reading it.
bool rayHit(const Object3D* o, const point& from, const point& dir, point& hit)
{
    if (!o || !o->getMesh()) return false;
    float h[3];
    if (!o->IntersectWithRay(&from[0], &dir[0], h)) return false;
    hit = point(h[0], h[1], h[2]);
    return true;
}

}  // namespace

// Returns to the first pick. Markers are taken out of the scene before their pointers are cleared,
// since afterwards nothing here could find them.
void CmdArms::resetPicking()
{
    pickStep = 0;
    if (scene) {
        if (firstPickMarker) scene->removeMarker(firstPickMarker, false);
        if (secondPickMarker) scene->removeMarker(secondPickMarker, false);
    }
    firstPickMarker = secondPickMarker = nullptr;
}

// Maps arms 0 to 5 onto the expander's handles 0 to 3. Arms 2 and 3 normally have handles 2 and 3,
// but share the front arm's handle on some expanders: arm 2 gets 1 with ExpanderRight, and arm 3
// gets 0 with ExpanderLeft. Arms 4 and 5 share only with the matching "Three" type.
int CmdArms::handleIndexForArm(int arm, ExpanderConfig e) const
{
    switch (arm) {
    case 0: return 0;
    case 1: return 1;
    case 2: return (e == ExpanderRight || e == ExpanderThreeRight) ? 1 : 2;
    case 3: return (e == ExpanderLeft || e == ExpanderThreeLeft) ? 0 : 3;
    case 4: return e == ExpanderThreeRight ? 1 : 2;
    case 5: return e == ExpanderThreeLeft ? 0 : 3;
    default: return 0;
    }
}

void CmdArms::onPointPickedOnMesh(point p, int, const QString& picked)
{
    if (!scene || !wizard) return;
    // A hand-placed TAD is seen as its ring: a pick on the ring is a pick on
    // the TAD it stands for.
    QString name = picked;
    // The prefix is 12 characters long, so mid(12) leaves what follows it: "custom_ring_3" becomes
    // "screw_3". The name is exchanged only if such an object is in the scene.
    if (name.startsWith(latin("custom_ring_")) && wizard->schemeHaveTADS()) {
        const QString tad = latin("screw_") + name.mid(12);
        if (scene->getObjectByName(tad)) name = tad;
    }
    // The hook flag is tested first, then the additional arm; with neither set, the pick belongs
    // to the main arm in currentArm. onObjectPicked() uses the same order.
    if (pickingHook)
        placeHook(p, name);
    else if (pickingAdditionalArm)
        pickAdditionalArm(p, name);
    else
        pickMainArmEnd(p, name);
}

void CmdArms::onObjectPicked(const QString& name)
{
    // Only a pick beside every model (the palate of a translucent arch
    // included) comes with an empty name; picks on objects go to
    // onPointPickedOnMesh, which judges them.
    if (!scene || !wizard || !name.isEmpty() || !scene->getPickMode()) return;
    if (pickingHook) {
        refusePick(missedPickReason());
        return;
    }
    if (pickingAdditionalArm) {
        refusePick(missedPickReason());
        return;
    }
    // The same test as toScrew in pickMainArmEnd(), so that the reason given names the target that
    // pick would have needed.
    refusePick(currentArm < 2 && wizard->schemeHaveTADS()
                   ? tr("No point was placed: the double click hit no TAD screw.")
                   : tr("No point was placed: the double click hit no band\n(the see-through arch takes no "
                        "picks: double-click on the band itself)."));
}

QString CmdArms::additionalArmStartPrompt() const
{
    return tr("Please select the starting point\nof the additional arm on one of the bands, TADs or along an arm");
}

// The end may also lie on the arch, which a start may not in general; pickAdditionalArm()
// therefore checks the target on the first pick alone.
QString CmdArms::additionalArmEndPrompt() const
{
    return tr("Please select the end point\nof the additional arm on the arch model, TADs or along an arm");
}

// Undoes the lock of a main arm pick, both after an arm is defined and when no valid arm was
// chosen. It may put a collision report on view, so a notice meant to stay must be shown after it.
void CmdArms::restorePageAfterPick()
{
    refresh_arms();
    scene->setActiveCurvePicking(true);
    scene->setActiveMeshPicking(false);
    scene->setPickMode(false);
    ui->frHooks->setEnabled(true);
    ui->pbPreview_Arms->setEnabled(true);
    endPickRequest();
    shownCollisionReport.clear();
    reportCollisions();  // the pick prompt gives way to what still collides
    unlockNavigation();
    wizard->updateBar();
}

// Returns true if the arm can start from p, which may have been shifted, with moved then holding
// the text for the user. False means the pick has already been refused with its reason, so callers
// just return.
bool CmdArms::armLeavesBandFrom(point& p, float radius, QString& moved)
{
    moved.clear();
    // The band the point lies on (the painted area of its crown).
    Object3D* band = nullptr;
    // Both the limit and the running minimum: of bands at 0.25 and 0.1 the second wins, and one at
    // 0.35 is never taken.
    float nearest = 0.3f;
    for (Object3D* b : scene->getAllObjectStartingWithName(latin("band_"))) {
        if (!b->getMesh()) continue;
        const float d = b->getPointDistanceFromObject(p, 0.0f, false);
        if (d < nearest) {
            nearest = d;
            band = b;
        }
    }
    // Away from every band there is no biting edge to avoid, so the point is accepted as it is.
    if (!band) return true;
    // The arm's whole section on the band, and a little of the band beyond it.
    constexpr float kMargin = 0.2f;
    // An arm of radius 0.6 needs 0.8 of band around its axis; the same figure is quoted in the
    // message for a band that is too narrow.
    const float clearance = radius + kMargin;
    const bandleave::Leave leave =
        bandleave::leavePoint(*band->getMesh(), p, bandleave::occlusalOf(wizard->isUpperWorkingArch()), clearance);
    switch (leave.kind) {
    case bandleave::Leave::Taken: return true;
    case bandleave::Leave::Moved:
        LOG(INFO) << "Arm end moved off the biting edge of " << band->getName().toStdString() << " by "
                  << leave.moved << " mm";
        // p is the caller's own point, so the arm is built from the shifted place.
        p = leave.at;
        moved = tr("The point on the band's biting edge was moved %1 mm to the band's side: the arm leaves the band "
                   "there, clear of the crown.")
                    .arg(double(leave.moved), 0, 'f', 1);
        return true;
    case bandleave::Leave::TooNarrow:
        refusePick(tr("That point is on the band's biting edge, and the band is too narrow for the arm to leave "
                      "from its side (it needs %1 mm of band from each edge).\nPaint the band wider toward the gum "
                      "line, or make the arm thinner.")
                       .arg(double(clearance), 0, 'f', 1));
        return false;
    case bandleave::Leave::TooFar:
        refusePick(tr("That point is on the band's biting edge, %1 mm from the nearest point of the band's side the "
                      "arm can leave from.\nPick on the band's side, below its biting edge.")
                       .arg(double(leave.moved), 0, 'f', 1));
        return false;
    }
    return true;
}

// Puts the notice in front of the message on view instead of replacing it. Callers use it last,
// once the prompt or report of the next step is up, which would otherwise overwrite the notice.
void CmdArms::tellMovedPick(const QString& moved)
{
    if (moved.isEmpty() || !scene) return;
    const MessageOnScene* item = scene->getMessageItem();
    const QString shown = item && item->isVisible() ? item->getMessage() : QString();
    if (shown.isEmpty()) {
        scene->showMessage(moved, false, true, false);
        return;
    }
    const QString both = moved + QStringLiteral("\n\n") + shown;
    // The remembered report has to equal the text on view, or the joined message would no longer
    // be recognised as the collision report.
    if (shown == shownCollisionReport) shownCollisionReport = both;
    scene->showMessage(both, true, false, false);
}

// Checks the target, settles the end point, then builds the arm's points from its expander handle
// to that end. Each refusal returns before initEditor(), so a rejected pick leaves the arm as it
// was.
void CmdArms::pickMainArmEnd(point p, QString name)
{
    const int i = currentArm;
    // A pick that landed on the arch still counts as one on a band if a band vertex lies within
    // 0.05 of it.
    if (name.contains(latin("Arch"))) {
        for (Object3D* band : scene->getAllObjectStartingWithName(latin("band")))
            if (band->getNearestPointID(p, 0.05f) != -1) {
                name = latin("band");
                break;
            }
    }
    const bool toScrew = i < 2 && wizard->schemeHaveTADS();
    if (!name.contains(toScrew ? latin("screw") : latin("band"))) {
        refusePick(toScrew ? tr("That point is not on a TAD screw.") : tr("That point is not on a band."));
        return;
    }
    if (i < 0 || i > 5) {
        // No arm chosen: the page comes back, nothing was defined.
        restorePageAfterPick();
        return;
    }
    QString moved;
    // Only band ends are checked for the biting edge; an end on a screw is set to the screw's
    // origin below.
    if (!toScrew && !armLeavesBandFrom(p, wizard->getArmsRadius(), moved)) return;
    const ExpanderConfig e = currentExpander;
    // Adds the radius because the points describe the arm's axis: a distance of 1.0 with a radius
    // of 0.6 puts the axis at 1.6.
    const float distance = wizard->getArmDistanceFromRef() + wizard->getArmsRadius();
    const point normal = getConnectorNormal(e);
    // Stays all zero for an arm that ends on a band; only a screw fills it.
    point frame[4] = {point(0, 0, 0), point(0, 0, 0), point(0, 0, 0), point(0, 0, 0)};
    if (toScrew) {
        if (Object3D* screw = scene->getObjectByName(name); screw && screw->getMesh()) {
            const meshkernel::Mesh* m = screw->getMesh();
            // Each arm goes to the TAD of its own side (the first arm to the
            // patient's right on an upper arch, to the left on a lower one).
            const tadsides::Side armSide =
                (i == 0) == wizard->isUpperWorkingArch() ? tadsides::Side::Right : tadsides::Side::Left;
            const QString problem =
                tadsides::armToTadProblem(armSide, tadsides::slotOfScrewName(screw->getName()), m->getXrefO());
            // An empty text means that the arm and this TAD go together.
            if (!problem.isEmpty()) {
                refusePick(problem);
                return;
            }
            frame[0] = m->getXrefO();
            frame[1] = m->getXrefX();
            frame[2] = m->getXrefY();
            frame[3] = m->getXrefZ();
            // Wherever the screw was hit, the arm ends at the origin of its frame.
            p = frame[0];
        }
    }
    const int handle = handleIndexForArm(i, e);
    point h(0, 0, 0), d(1, 0, 0);
    getHandlerPointAndDir(handle, h, d, e, normal);
    // Compares the end with the arm's handle along X. On an upper arch arm 0 must not end at a
    // greater x: a handle at -4 and a pick at 20 give dx = 24 and a refusal. A lower arch reverses
    // the signs, and dx = 0 passes.
    if ((i == 0 || i == 1) && wizard->haveTwoArms()) {
        const float dx = p[0] - h[0];
        const bool lower = wizard->isLowerWorkingArch();
        const bool upper = wizard->isUpperWorkingArch();
        // The arm ends on its own side's band.
        const bool wrong = i == 0 ? ((dx < 0 && lower) || (dx > 0 && upper)) : ((dx > 0 && lower) || (dx < 0 && upper));
        if (wrong) {
            refusePick(tr("That point is on the band of the other side."));
            return;
        }
    }
    bool isShort = false;
    const std::vector<point> pts = buildPointsHandlers(i, h, d, p, 1.0f, distance, normal, frame, isShort, -1, arch,
                                                       referenceRingRadius);
    initEditor(QString::number(i), pts, armnames::armCurveName(i), -1.0f, {}, 0.0f, 0.0f);
    if (editor && prefs && prefs->conformRPEsArms() && !isShort)
        editor->conformeCurve(true, true, true, true, true, false);
    QPushButton* button = nullptr;
    const bool upper = wizard->isUpperWorkingArch();
    // On a lower arch the first two buttons change places, as the sides do in the TAD check above:
    // pbArm0 belongs to the right side on either arch, pbArm1 to the left.
    switch (i) {
    case 0: button = upper ? ui->pbArm0 : ui->pbArm1; break;
    case 1: button = upper ? ui->pbArm1 : ui->pbArm0; break;
    case 2: button = ui->pbArm2; break;
    case 3: button = ui->pbArm3; break;
    case 4: button = ui->pbArm4; break;
    case 5: button = ui->pbArm5; break;
    default: break;
    }
    if (button) button->setText(tr("Redefine"));
    // Before tellMovedPick(), because it ends the pick request and may show collisions; the notice
    // is then joined to what is on view.
    restorePageAfterPick();
    tellMovedPick(moved);
    emit definitionAdded();
    markModified();
}

// Runs once for each pick: pickStep 0 takes the start, 1 the end. A refused pick returns before
// the counter moves, so the user can simply try the same step again.
void CmdArms::pickAdditionalArm(point p, const QString& name)
{
    const bool along = name.contains(latin("on_arm"));
    const bool onScrew = wizard->schemeHaveTADS() && name.contains(latin("screw_"));
    bool onBand = false;
    if (!(onScrew && along)) {
        onBand = name.contains(latin("band"));
        // The hit object may be something other than the band, so a point within 0.01 of a band
        // also counts as on it.
        if (!onBand)
            for (Object3D* band : scene->getAllObjectStartingWithName(latin("band_")))
                if (band->getPointDistanceFromObject(p, 0.0f, false) < 0.01f) {
                    onBand = true;
                    break;
                }
    }
    // A framework without bands or screws has nothing of the kind to start from, so the arch
    // itself is accepted as if it were a band.
    if (wizard->isFrameWork() && scene->getAllObjectStartingWithName(latin("band_")).isEmpty() &&
        scene->getAllObjectStartingWithName(latin("screw_")).isEmpty() &&
        (name.contains(latin("upperArch")) || name.contains(latin("lowerArch"))))
        onBand = true;
    if (onScrew)
        if (Object3D* screw = scene->getObjectByName(name); screw && screw->getMesh()) p = screw->getMesh()->getXrefO();
    QString moved;
    if (onBand) {
        const float D = float(ui->dsbCurrentArmDiameter->value());
        if (!armLeavesBandFrom(p, D / 2.0f, moved)) return;
        // Lifts the axis by half the diameter along the arch normal, 0.6 for an arm 1.2 thick. It
        // follows the biting edge check, so the lift starts from the shifted point.
        p = p + nearestVertexNormal(scene->getObjectByName(wizard->getWorkingArchName()), p) * (D / 2.0f);
    }

    const QColor red(Qt::red);
    if (pickStep == 0) {
        if (!along && !onScrew && !onBand) {
            refusePick(tr("That point is not on a band, a TAD or an arm."));
            return;
        }
        firstPickMarker = scene->setMarker(&p[0], 0.5f, red, scene->uniqueMarkerName(latin("Pick0")));
        firstPickAlongArm = along;
        // A short arm needs no second pick. Otherwise the arch is made opaque for the end point,
        // as a see-through arch takes no picks; makeAdditionalArm() sets it back to 50.
        if (!shortArm) {
            askForPick(additionalArmEndPrompt());
            setWorkingArchOpacity(100);
        }
    } else {
        // An arm needs a length: an end point on (or next to) the start, closer
        // than the arm is thick, gives none.
        const float D = float(ui->dsbCurrentArmDiameter->value());
        // With D = 1.2 an end nearer than 1.2 is refused; the 0.1 keeps a minimum length even if
        // the diameter field holds 0.
        if (firstPickMarker && meshkernel::dist(p, firstPickMarker->getMarkerPoint()) < std::max(D, 0.1f)) {
            refusePick(tr("That point is too close to the starting point: the arm would have no length."));
            return;
        }
        secondPickMarker = scene->setMarker(&p[0], 0.5f, red, scene->uniqueMarkerName(latin("Pick1")));
    }
    ++pickStep;
    // Two accepted picks complete a normal arm, one a short arm. makeAdditionalArm() sets pickStep
    // back to 0 through resetPicking(), so the increment must come first.
    if (pickStep == 2 || (shortArm && pickStep == 1)) makeAdditionalArm();
    tellMovedPick(moved);
    emit definitionAdded();
    markModified();
}

// Splits the line from P0 to P1 into n equal parts and returns n + 1 points. A straight arm keeps
// them on the line; a conformed one sets them off from the arch surface.
std::vector<point> CmdArms::additionalArmPoints(const point& P0, const point& P1, bool conformed, float D,
                                                float m) const
{
    const float L = meshkernel::dist(P0, P1);
    // With both points in one place the fixed direction avoids a division by zero; the step is
    // then 0 and the points coincide.
    const point u = L > 0.0f ? (P1 - P0) / L : point(1, 0, 0);
    const float threshold = conformed ? 2.0f : 4.0f;
    const float factor = conformed ? 0.5f : 0.25f;
    // For L = 10 a straight arm gets trunc(2.5) = 2 parts of 5, a conformed one 5 parts of 2. Up
    // to the threshold, 4 or 2, there is a single part.
    const int n = L > threshold ? std::max(1, int(std::trunc(L * factor))) : 1;
    const float step = L / float(n);
    std::vector<point> pts;
    if (!conformed) {
        for (int j = 0; j <= n; ++j) pts.push_back(P0 + u * (float(j) * step));
        return pts;
    }
    Object3D* model = scene->getObjectByName(wizard->getWorkingArchName());
    // Distance from the surface to the arm's axis: D = 1.2 and m = 0.4 give 1.0.
    const float offset = D / 2.0f + m;
    const point N0 = localNormal(model, P0), N1 = localNormal(model, P1);
    // Without a model both distances equal the offset, so the two ends stay exactly as picked.
    const float s0 = model ? model->getPointDistanceFromObject(P0, 0.0f, true) : offset;
    const float s1 = model ? model->getPointDistanceFromObject(P1, 0.0f, true) : offset;
    for (int j = 0; j <= n; ++j) {
        // An end that is already far enough from the arch is kept untouched; a nearer one is set
        // off like the inner points.
        if (j == 0 && s0 >= offset) {
            pts.push_back(P0);
            continue;
        }
        if (j == n && s1 >= offset) {
            pts.push_back(P1);
            continue;
        }
        const point Q = P0 + u * (float(j) * step);
        const float t = float(j) / float(n);
        // The direction passes gradually from one end's normal to the other's: with n = 5 and j =
        // 2, t is 0.4 and v is the normalized 0.6 N0 + 0.4 N1.
        const point v = meshkernel::normalized(N0 + (N1 - N0) * t);
        point H;
        // Looks along v first, for a Q below the surface, then along -v, for a Q above it. A hit
        // counts only where the surface faces the same way as v, which rules out its far side. If
        // neither ray serves, Q itself is raised by the offset.
        if (rayHit(model, Q, v, H) && meshkernel::dot(localNormal(model, H), v) > 0.0f)
            pts.push_back(H + v * offset);
        else if (rayHit(model, Q, -v, H) && meshkernel::dot(localNormal(model, H), v) > 0.0f)
            pts.push_back(H + v * offset);
        else
            pts.push_back(Q + v * offset);
    }
    return pts;
}

void CmdArms::makeAdditionalArm()
{
    const float D = float(ui->dsbCurrentArmDiameter->value());
    const float m = float(ui->dsbMinAddArmDistance->value());
    const point P0 = firstPickMarker ? firstPickMarker->getMarkerPoint() : point(0, 0, 0);
    auto* mesh = new meshkernel::Mesh;
    if (shortArm) {
        // Off an arm, the second point lies along the arch normal, D / 2 + 3 away, so 3.6 for D =
        // 1.2. On an arm it lies 3 along Y, positive on a lower arch and negative on an upper one.
        point P1;
        if (!firstPickAlongArm)
            P1 = P0 + nearestVertexNormal(scene->getObjectByName(wizard->getWorkingArchName()), P0) * (D / 2.0f + 3.0f);
        else
            P1 = P0 + (wizard->isLowerWorkingArch() ? point(0, 3, 0) : point(0, -3, 0));
        mesh->vertices = {P0, P1};
        shortArm = false;
    } else {
        const point P1 = secondPickMarker ? secondPickMarker->getMarkerPoint() : P0;
        mesh->vertices = additionalArmPoints(P0, P1, conformedArm, D, m);
        setWorkingArchOpacity(50);
    }
    const int k = currentAdditionalArm;
    const QString name = armnames::additionalArmDefinitionName(k, double(D) / 2.0, double(m));
    if (Object3D* old = scene->getObjectByName(name)) scene->removeObject(old, false);
    // Copied before the mesh goes to the scene, because the editor and the size test below still
    // use the points.
    const std::vector<point> points = mesh->vertices;
    scene->setObject(mesh, name, false, true);
    initEditor(QString::number(k), points, armnames::additionalArmCurveName(k), D / 2.0f + m, {}, 0.0f, 0.0f);
    if (conformedArm && editor) {
        // Conforming is for arms requested that way. For the others, lifting needs more than two
        // points, as two are just the ends and leave no inner point to raise.
        editor->conformeAddCurve(true, true, false, 0);
    } else if (editor && points.size() > 2) {
        // A straight arm stays straight where it is clear; where it would run
        // into the teeth or the palate its inner points are lifted clear, its
        // ends staying on what they were picked on.
        editor->pushStretchesClear(20, true);
    }
    // Conforming or lifting may have moved the handles, so the stored definition takes the
    // editor's points and agrees with the curve on view.
    if (editor)
        if (Object3D* def = additionalDefinition(k); def && def->getMesh())
            def->getMesh()->vertices = editor->getHandlerPoints();
    conformedArm = false;
    scene->setActiveMeshPicking(false);
    scene->setPickMode(false);
    // Removes the markers, which is possible only now that their points have been copied into P0
    // and the mesh.
    resetPicking();
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->dsbCurrentArmDiameter, ui->dsbMinAddArmDistance, ui->lbAdditionalArmDiameter,
             ui->lbAdditionalArmDistances, ui->lwAdditionalsArms, ui->pbAddArm, ui->pbAddConformedArm,
             ui->pbAddShortArm, ui->pbArm0, ui->pbArm1, ui->pbArm2, ui->pbArm3, ui->pbFlexibilityAdd,
             ui->pbFlexibilitySub, ui->pbPreview_Arms, ui->pbRemoveArm, ui->frHooks, ui->frAddArmsOptions})
        w->setEnabled(true);
    markModified();
    unlockNavigation();
    wizard->updateBar();
    // With this flag down, later picks are no longer taken as ends of an additional arm.
    pickingAdditionalArm = false;
    pickAlongArm = false;
    currentPickRequest.clear();
    // Replaces the pick prompt. If the point had been shifted, pickAdditionalArm() then puts its
    // notice in front of this text.
    scene->showMessage(tr("Edit the arm moving the handles, adding or removing segments.\nConfirm the edit by "
                          "deselecting the arm in the list"));
}
