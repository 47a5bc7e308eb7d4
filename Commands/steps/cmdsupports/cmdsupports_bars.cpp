// The supports step: support bars defined by two picks on the bands (or along
// the arms), checked against the expander, edited in the bar editor and, in
// four-TAD frameworks, bound to the TAD rings.
#include <QFrame>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "Curve3D.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "cmdsupports.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "tools/sceditablecurve.h"
#include "ui_mainwindow.h"
#include "utils.h"
#include "wizard.h"
#include "commandkit.h"

using meshkernel::point;

namespace {

using cmdkit::latin;

}  // namespace

// Puts the two inner points one eighth of the length in from each end: ends at x = 0 and x = 16
// give s = 2 and points at 0, 2, 14 and 16. The order matters, because check_supports tests points
// 0 and 3 against the bands and generateDistalizerSupport takes points 1 and 2 as the places its
// bars join.
std::vector<point> CmdSupports::pickedBarDefinition(const point& e0, const point& e1)
{
    const point s = (e1 - e0) / 8.0f;
    return {e0, e0 + s, e1 - s, e1};
}

// Tests the samples in order and stops at the first hit. A null object or one without a mesh
// counts as no collision, so callers need not check for it.
int CmdSupports::firstCollision(const std::vector<point>& samples, Object3D* object, float r)
{
    if (!object || !object->getMesh()) return -1;
    object->getMesh()->need_adjacentfaces(false);
    // The distance queries below use the tree, so it is built on first use and kept with the
    // object for later calls.
    if (!object->getKdTree()) object->initKDTree();
    // The search limit is a squared distance and reaches 0.5 beyond the collision threshold: r = 1
    // searches out to 1.6 (2.56 squared), while a hit needs less than 1.1.
    const float limit = (r + 0.6f) * (r + 0.6f);
    for (size_t i = 0; i < samples.size(); ++i)
        if (object->getPointDistanceFromObject(samples[i], limit, false) < r + 0.1f) return int(i);
    return -1;
}

// Returns to the idle state in which onPointPickedOnMesh and onObjectPicked ignore bar picks.
// firstPickObject may keep its old name, because the next first pick overwrites it before it is
// compared.
void CmdSupports::resetPicking()
{
    definingSupport = -1;
    pickedEndPoints = 0;
    if (scene) {
        if (firstPickMarker) scene->removeMarker(firstPickMarker, false);
        if (secondPickMarker) scene->removeMarker(secondPickMarker, false);
    }
    // The pointers are cleared even without a scene, so none outlives its marker.
    firstPickMarker = secondPickMarker = nullptr;
}

QStringList CmdSupports::workNotKept() const
{
    // The second accepted pick runs through to resetPicking, so a nonzero count here means one end
    // is waiting for the other.
    if (!started || definingSupport < 0 || pickedEndPoints == 0) return {};
    return {tr("the first end picked of the support bar being drawn: both ends are picked again")};
}

void CmdSupports::onEditSupport0() { editSupport(0); }
void CmdSupports::onEditSupport1() { editSupport(1); }

// Switches the step into picking mode. The panels, navigation and both support buttons stay
// blocked until pickEndPoint has handled the second accepted pick and undoes all of it.
void CmdSupports::startDefinition(int i)
{
    cleanPreview();
    createReferenceRings();
    resetPicking();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->frRingChoice_supports, ui->frParams_supports,
                                                      ui->frTubes_supports})
        w->setEnabled(false);
    updateUI();
    // Has to follow resetPicking, which would set it back to -1 and make the picks be ignored.
    definingSupport = i;
    scene->showCommandTip(tr("Usage tip: Double left mouse button click for define a point."));
    const int scheme = wizard->getWizardScheme();
    // Changes only the wording of the request. Picks on arms get through pickEndPoint because
    // onPickCurvePoint puts a band prefix before the curve's name.
    const bool alongArms = i == 0 && (scheme == 13 || scheme == 15 || scheme == 27 || scheme == 28);
    askForPick(alongArms ? tr("Pick the two end points on\nthe bands or along the arms")
                         : tr("Pick the two end points on\nthe bands"));
    scene->setActiveMeshPicking(true);
    scene->setActiveCurvePicking(true);
    scene->setPickMode(true);
    lockNavigation();
    ui->pbSupport0->setEnabled(false);
    ui->pbSupport1->setEnabled(false);
}

// What a press does depends on the state: without a curve the picking starts, with a curve but no
// editor the editor opens after a confirmation, and with this bar's editor already open the bar is
// removed and defined again.
void CmdSupports::editSupport(int i)
{
    // A reference to the member pointer, so that clearing it below clears support0Curve or
    // support1Curve itself.
    Curve3D*& curve = i == 0 ? support0Curve : support1Curve;
    if (!curve) {
        startDefinition(i);
        return;
    }
    const QString digit = QString::number(i);
    // The editor is named after the digit of its bar. One open on the other bar is closed first,
    // so that it is not taken for a second press on this one.
    if (supportEditor && supportEditor->getName() != digit) deleteEditor();
    if (tubeTransformer) onToggleTubes(false);
    const QString info = tr("This support bar is already defined.\nAre you sure to redefine this element?\nAll "
                            "elements built later using this element will be deleted.");
    if (!supportEditor) {
        if (!confirmAction(tr("Modify this support bar?"), info)) {
            updateUI();
            return;
        }
        initEditor(digit, latin("bar_def_") + digit, latin("bar_") + digit, wizard->getBarRadius());
        (i == 0 ? ui->pbSupport0 : ui->pbSupport1)->setText(tr("Redefine"));
        cleanPreview();
        emit definitionChanged();
        return;
    }
    // The editor closes before the question, so a refusal keeps the bar but leaves it out of
    // editing.
    deleteEditor();
    if (!confirmAction(tr("Redefine this support bar?"), info)) {
        updateUI();
        return;
    }
    const bool extraBars = wizard->isDistalizer() || wizard->schemeHaveThreeExpanders();
    // The bars "bar_2" and "bar_3" are derived from both supports, so removing either support
    // takes them along in the schemes that have them.
    const auto removeBars = [this, extraBars](int n) {
        if (Curve3D* c = scene->getCurveByName(QStringLiteral("bar_%1").arg(n))) scene->removeCurve(c);
        if (Object3D* d = scene->getObjectByName(QStringLiteral("bar_def_%1").arg(n))) scene->removeObject(d, false);
        if (extraBars)
            for (const char* name : {"bar_2", "bar_3"})
                if (Curve3D* c = scene->getCurveByName(latin(name))) scene->removeCurve(c);
    };
    removeBars(i);
    // The curve has just been taken out of the scene, and a pointer left here would make the next
    // press treat the bar as defined.
    curve = nullptr;
    emit definitionChanged();
    markModified();
    scene->update();
    // In a four-TAD framework support 1 is built from the TADs instead of being picked, so no
    // definition is started; the new curve is then fetched by name to renew the member.
    if (i == 1 && fourTadFramework()) {
        addTADsSupport(existTAD(4) ? 4 : 2, workingArch(), true);
        support1Curve = scene->getCurveByName(latin("bar_1"));
        updateUI();
        return;
    }
    startDefinition(i);
}

// The prefix lets a curve pick pass the band test in pickEndPoint: "arm_6" arrives as
// "band_arm_6". The same name also serves to tell the two ends apart.
void CmdSupports::onPickCurvePoint(point p, const QString& curveName)
{
    onPointPickedOnMesh(p, 0, latin("band_") + curveName);
}

// A pending tube position takes precedence over a bar being defined; with neither pending the pick
// is dropped.
void CmdSupports::onPointPickedOnMesh(point p, int, const QString& name)
{
    if (!scene || !wizard) return;
    if (pickingTubePosition)
        placeTube(p, name);
    else if (definingSupport >= 0)
        pickEndPoint(p, name);
}

void CmdSupports::onObjectPicked(const QString& name)
{
    // A double click beside every model (the palate of a translucent arch
    // included) picks nothing; it is as wrong as a pick off the bands.
    if (!scene || !name.isEmpty() || pickingTubePosition || definingSupport < 0) return;
    // The empty name leads straight to the refusal in pickEndPoint, so the point at the origin is
    // never used.
    pickEndPoint(point(0, 0, 0), QString());
}

// A refused pick returns before the counter changes, so the same end is simply asked for again.
// The second accepted pick builds the curve and its definition, or reports a collision, and ends
// the picking in both cases.
void CmdSupports::pickEndPoint(point p, const QString& name)
{
    if (!name.contains(latin("band"))) {
        refusePick(name.isEmpty() ? missedPickReason() : tr("That point is not on a band."));
        return;
    }
    const QColor red(Qt::red);
    if (pickedEndPoints == 0) {
        firstPickMarker = scene->setMarker(&p[0], 0.5f, red, scene->uniqueMarkerName(latin("Pick0")));
        firstPickObject = name;
    } else {
        // Ends are told apart by object name, not by distance: two far points on one band are
        // refused.
        if (name == firstPickObject) {
            refusePick(tr("Both ends are on the same band:\na support bar joins two different bands."));
            return;
        }
        secondPickMarker = scene->setMarker(&p[0], 0.5f, red, scene->uniqueMarkerName(latin("Pick1")));
        firstPickObject = name;
    }
    // The first accepted end stops here with its marker in place; the rest needs both.
    if (++pickedEndPoints < 2) return;

    // The ends are read back from the markers, which resetPicking removes further down.
    const point E0 = firstPickMarker->getMarkerPoint(), E1 = secondPickMarker->getMarkerPoint();
    const std::vector<point> samples = pointsOnSegment(true, E0, E1, 0.2f);
    Object3D* expander = getExpander(ExpanderSingle);
    // Checked before anything enters the scene, so a colliding bar leaves neither curve nor
    // definition and the user starts again from the support button.
    if (expander && firstCollision(samples, expander, wizard->getBarRadius()) >= 0) {
        warningMessage(tr("Collision with the expander"),
                       tr("The support bar is colliding with the expander.\nPlease redefine the support bar to a "
                          "different position."));
    } else {
        const int i = definingSupport;
        Curve3D* curve = scene->setCurve(samples, QColor(Qt::green), QStringLiteral("bar_%1").arg(i), false);
        (i == 0 ? support0Curve : support1Curve) = curve;
        auto* def = new meshkernel::Mesh;
        def->vertices = pickedBarDefinition(E0, E1);
        const QString defName = QStringLiteral("bar_def_%1").arg(i);
        // The old definition goes first, so that a lookup by this name finds the new one.
        if (Object3D* old = scene->getObjectByName(defName)) scene->removeObject(old, false);
        scene->setObject(def, defName, false, true);
        // Comes after the curve member and the definition are in place, because the joining bars
        // are computed from both.
        if (wizard->isDistalizer() || wizard->schemeHaveThreeExpanders()) generateDistalizerSupport();
        emit definitionChanged();
    }
    // Only now may the picking state go: definingSupport chose the names above.
    resetPicking();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->frRingChoice_supports, ui->frParams_supports,
                                                      ui->frTubes_supports})
        w->setEnabled(true);
    updateUI();
    endPickRequest();
    scene->setActiveMeshPicking(false);
    scene->setActiveCurvePicking(false);
    scene->setPickMode(false);
    scene->showCommandTip(tr("Usage tip: Define or edit each support by selecting the correspondent button."));
    emit definitionAdded();
    markModified();
    unlockNavigation();
    wizard->updateBar();
    ui->pbSupport0->setEnabled(true);
    ui->pbSupport1->setEnabled(true);
}

void CmdSupports::initEditor(const QString& editorName, const QString& defName, const QString& curveName,
                             float armDistance)
{
    Object3D* def = scene->getObjectByName(defName);
    // Bar 1 of a four-TAD framework is edited through a definition of exactly six points. A
    // missing or different one is replaced first: from the curve's corners when there is a curve
    // but no definition, otherwise by building the support anew from the TADs.
    if (fourTadFramework() && editorName == latin("1") &&
        (!def || !def->getMesh() || def->getMesh()->vertices.size() != 6)) {
        Curve3D* curve = scene->getCurveByName(curveName);
        if (!curve || def) {
            addTADsSupport(2, workingArch(), true);
            support1Curve = scene->getCurveByName(latin("bar_1"));
        } else {
            // A definition from the curve's corners.
            const std::vector<point> p = curve->getTessellation(false);
            auto* mesh = new meshkernel::Mesh;
            if (!p.empty()) mesh->vertices.push_back(p.front());
            for (size_t k = 1; k + 1 < p.size(); ++k) {
                const point a = meshkernel::normalized(p[k] - p[k - 1]);
                const point b = meshkernel::normalized(p[k + 1] - p[k]);
                // Rounding can push the dot product of two unit vectors just past 1, where acos
                // gives NaN and a comparison with it fails.
                const float c = std::clamp(meshkernel::dot(a, b), -1.0f, 1.0f);
                // Keeps a point only where the path turns by more than 0.001 radian. For (0,0),
                // (1,0), (2,0), (2,1) the second point is dropped and the third kept, which leaves
                // three with the two ends.
                if (std::acos(c) > 0.001f) mesh->vertices.push_back(p[k]);
            }
            if (p.size() > 1) mesh->vertices.push_back(p.back());
            scene->setObject(mesh, defName, false, true);
        }
        // Looked up again, because the earlier pointer was null or belonged to a definition that
        // has been replaced.
        def = scene->getObjectByName(defName);
        emit definitionChanged();
        markModified();
    }
    // Without its definition no bar can be edited.
    if (!def || !def->getMesh()) return;
    const std::vector<Object3D*> obstacles = scene->getAllObjectStartingWithNameVector(latin("exp"));
    supportEditor = new scEditableCurve(editorName, false, def->getMesh()->vertices, curveName, QColor(Qt::green),
                                        0.0f, armDistance, wizard->getBarRadius(), workingArch(), obstacles, scene,
                                        true);
    // Lets "bar_2" and "bar_3" follow the edited curve while it is dragged.
    if (wizard->isDistalizer() || wizard->schemeHaveThreeExpanders())
        connect(supportEditor, &scEditableCurve::curveChanged, this, &CmdSupports::generateDistalizerSupport);
    if (fourTadFramework()) {
        const char* screws[2] = {"screw_2", "screw_3"};
        const int handle[2] = {0, 3};
        for (int s = 0; s < 2; ++s) {
            Object3D* screw = scene->getObjectByName(latin(screws[s]));
            // A missing screw leaves its handle as the editor made it.
            if (!screw || !screw->getMesh()) continue;
            const meshkernel::Mesh* m = screw->getMesh();
            supportEditor->changeHandlerType(handle[s], m->getXrefX(), m->getXrefY(), m->getXrefZ(), TRNXZ);
        }
        connect(supportEditor, &scEditableCurve::curveChanged, this, &CmdSupports::supportTadsChanged);
    }
    connect(supportEditor, &scEditableCurve::curveChanged, this, &Command::definitionAdded);
    if (wizard->schemeHaveTADS()) createReferenceRings();
}

// Keeps both ends of the edited bar on a circle around their screws: each end is set at distance r
// from the screw's origin, square to its Y axis and facing the neighbouring inner point.
void CmdSupports::supportTadsChanged()
{
    if (!supportEditor) return;
    const float r = Command::getReferenceRingRadius(true) + 0.3f;
    const int n = supportEditor->getHandersPointsCount();
    // With fewer than two points the index n - 2 would be negative.
    if (n < 2) return;
    const struct {
        int inner, end;
        const char* screw;
    } ends[2] = {{1, 0, "screw_2"}, {n - 2, n - 1, "screw_3"}};
    for (const auto& e : ends) {
        Object3D* screw = scene->getObjectByName(latin(e.screw));
        if (!screw || !screw->getMesh()) continue;
        const point O = screw->getMesh()->getXrefO(), Y = screw->getMesh()->getXrefY();
        point v = supportEditor->getDefPoint(e.inner) - O;
        // Removes the part along Y. With O at the origin, Y = (0,1,0) and an inner point (3,5,4),
        // v becomes (3,0,4), and r = 2 puts the end at (1.2,0,1.6).
        v = v - Y * meshkernel::dot(v, Y);
        const point target = O + meshkernel::normalized(v) * r;
        // The limit is squared, so an end within 0.01 of its target stays put and repeated change
        // signals settle. At most one end is moved per call.
        if (meshkernel::dist2(target, supportEditor->getDefPoint(e.end)) > 1e-4f) {
            supportEditor->changeDefPoint(e.end, target);
            return;
        }
    }
}
