// The arms step: a main arm defined by picks, edited in the arm editor, reset
// (TAD arms) or redefined, and the editor's points written back.
#include <QDoubleSpinBox>
#include <QFrame>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "Curve3D.h"
#include "commandgeometry.h"
#include "Mesh.h"
#include "Object3D.h"
#include "armnames.h"
#include "cmdarms.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "tools/sceditablecurve.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "commandkit.h"

using meshkernel::point;

namespace {

using cmdkit::latin;

}  // namespace

// Looks the six main arms up again by name, so the cached pointers follow curves and definitions
// that were removed or rebuilt under the same names. The definition's name depends on the wizard
// scheme as well as on the arm number, the curve's name on the number alone.
void CmdArms::refresh_arms()
{
    const int scheme = wizard->getWizardScheme();
    for (int k = 0; k < 6; ++k) {
        armCurves[k] = scene->getCurveByName(armnames::armCurveName(k));
        armDefinitions[k] = scene->getObjectByName(armnames::armDefinitionName(k, scheme));
    }
}

// Shared slot of the arm buttons: the sender's place in the button list goes through a table for
// the current scheme, which gives the arm number and, for several expanders, the expander it
// belongs to. It works through sender(), so a direct call does nothing.
void CmdArms::onEditArm()
{
    auto* button = qobject_cast<QPushButton*>(sender());
    if (!button || !wizard) return;
    QPushButton* b[8] = {ui->pbArm0, ui->pbArm1, ui->pbArm2, ui->pbArm3,
                         ui->pbArm4, ui->pbArm5, ui->pbArm6, ui->pbArm7};
    // A button that is not in the list gives 8, one past the tables. The index < 8 tests below
    // turn that into -1, no arm.
    const int index = int(std::find(b, b + 8, button) - b);
    int arm = -1;
    int expander = -1;
    if (wizard->schemeHaveOneExpander()) {
        currentExpander = getSingleRPEExpanderConfig();
        // The last two buttons stand for arms 4 and 5 here, and the two before them have no arm.
        // So pbArm6 edits arm 4.
        static const int arms[8] = {0, 1, 2, 3, -1, -1, 4, 5};
        arm = index < 8 ? arms[index] : -1;
        // On the lower arch the first two buttons trade arms: pbArm0 edits arm 1 and pbArm1 edits
        // arm 0.
        if (wizard->isLowerWorkingArch() && (arm == 0 || arm == 1)) arm = 1 - arm;
    } else if (wizard->schemeHaveTwoExpanders() && wizard->isParlo()) {
        static const int arms[8] = {0, 1, 2, 3, 4, 5, -1, -1};
        // These numbers are cast to ExpanderConfig below, so the tables must be changed along with
        // that enum. The -1 entries leave currentExpander as it was.
        static const int exps[8] = {1, 1, 2, 2, -1, -1, -1, -1};
        arm = index < 8 ? arms[index] : -1;
        expander = index < 8 ? exps[index] : -1;
    } else if (wizard->schemeHaveTwoExpanders()) {
        static const int arms[8] = {0, 1, 2, 3, -1, -1, -1, -1};
        static const int exps[8] = {4, 3, 4, 3, -1, -1, -1, -1};
        arm = index < 8 ? arms[index] : -1;
        expander = index < 8 ? exps[index] : -1;
    } else if (wizard->schemeHaveThreeExpanders()) {
        static const int arms[8] = {0, 1, 2, 3, 4, 5, -1, -1};
        static const int exps[8] = {5, 5, 7, 6, 7, 6, -1, -1};
        arm = index < 8 ? arms[index] : -1;
        expander = index < 8 ? exps[index] : -1;
    }
    if (arm < 0) return;
    if (expander >= 0) currentExpander = ExpanderConfig(expander);
    // The array slots go in by reference, so editArm can clear the stored pointers and sees what
    // refresh_arms puts in them.
    editArm(armCurves[arm], armDefinitions[arm], arm, button);
}

// Opens arm k for editing, in one of three ways. Pressing the arm already in the editor rebuilds
// it from the screws (reset) or drops it and asks for a new pick (redefine). An arm with a stored
// definition is loaded into the editor. Without a definition the user is asked to pick the end
// point.
void CmdArms::editArm(Curve3D*& curve, Object3D*& definition, int k, QPushButton* button)
{
    bool reset = false;
    // Decides whether arm k is a TAD arm, which is rebuilt by resetTADarm instead of being picked.
    // With two TADs that holds for arms 0, 1, 4 and 5, while 2 and 3 are redefined by a pick. A
    // framework has no arm to reset, whatever its TADs.
    if (wizard->isFrameWork())
        reset = false;
    else if (wizard->schemeHaveFourTADS())
        reset = true;
    else if (wizard->schemeHaveTwoTADS())
        reset = k == 0 || k == 1 || k == 4 || k == 5;

    scene->setActiveMeshPicking(false);
    scene->setPickMode(false);
    scene->hideMessage();
    ui->pbPreview_Arms->setEnabled(true);

    // Both questions are asked before anything changes.
    if (curve && wizard->commandNeedChangeDefinition() &&
        !confirmAction(tr("Edit this arm?"), tr("This arm is already defined.\nAre you sure you want to edit this "
                                                "curve?\nAll elements built later using this element will be "
                                                "deleted.")))
        return;
    // currentArm is the arm now in the editor, so a second press on its button means reset or
    // redefine, not edit. It must be read here, because deleteEditor sets currentArm to -1.
    const bool again = k == currentArm;
    if (again && !confirmAction(reset ? tr("Reset this arm?") : tr("Redefine this arm?"),
                                tr("This arm is already defined.\nAre you sure you want to redefine this element?")))
        return;
    if (curve) {
        emit definitionChanged();
        markModified();
    }
    if (again && reset) {
        // The editor goes first: deleteEditor writes its points into the definition's mesh and
        // refreshes the arm pointers, so the curve and definition removed next are the current
        // ones.
        deleteEditor();
        if (curve) scene->removeCurve(curve);
        if (definition) scene->removeObject(definition, false);
        curve = nullptr;
        definition = nullptr;
        resetTADarm(k);
        // deleteEditor switched curve picking off, and the newly built editor needs it on.
        scene->setActiveCurvePicking(true);
        return;
    }

    // Closing an open additional arm closes the editor too, which forgets the
    // current arm: whether this is a redefinition was settled above.
    onChangeAdditionalArm(nullptr);
    createReferenceRings();
    // The joints and clearances at the TAD ends are measured from this radius, so it is renewed
    // before an editor is opened below.
    referenceRingRadius = Command::getReferenceRingRadius(false);
    cleanPreview();
    deleteEditor();
    deleteTransformer();
    ui->frAddArmsOptions->setEnabled(false);
    // Redefining drops both the curve and the definition. With the definition gone, the test for a
    // stored mesh below fails and control falls through to the pick.
    if (again) {
        if (armCurves[k]) scene->removeCurve(armCurves[k]);
        if (armDefinitions[k]) scene->removeObject(armDefinitions[k], false);
        armCurves[k] = nullptr;
        armDefinitions[k] = nullptr;
        emit definitionChanged();
        markModified();
        scene->update();
    }
    updateUI();
    // Set after deleteEditor, which resets it, and before the editor opens, so that the points are
    // later written back to this arm's definition.
    currentArm = k;

    Object3D* def = armDefinitions[k];
    if (def && def->getMesh()) {
        // The editor makes a curve under this same name, so the old one is taken out first.
        if (armCurves[k]) scene->removeCurve(armCurves[k]);
        armCurves[k] = nullptr;
        const meshkernel::Mesh* m = def->getMesh();
        // The mesh's colors carry the up vectors, one for each control point. There can be more
        // colors than points, since an arm between two TADs keeps the second TAD's frame after
        // them, so the shorter length is used. With 7 points and 11 colors, 7 up vectors are read.
        const size_t n = std::min(m->vertices.size(), m->colors.size());
        std::vector<point> ups;
        for (size_t i = 0; i < n; ++i) ups.push_back(point(m->colors[i]));
        // A definition with up vectors is a flat TAD arm and gets a width and a height. Without
        // them both stay 0 and the arm's radius counts instead.
        const bool section = !m->colors.empty();
        initEditor(QString::number(k), m->vertices, armnames::armCurveName(k), -1.0f, ups,
                   section ? tadSectionWidth() : 0.0f, section ? wizard->getRingThickness() : 0.0f);
        // The label tells what the next press will do, now that this arm is the current one.
        if (button) button->setText(reset ? tr("Reset") : tr("Redefine"));
        scene->setActiveCurvePicking(true);
        return;
    }

    // Define: the end point is picked on the view.
    const bool twoTads = wizard->schemeHaveTwoTADS();
    const bool upper = wizard->isUpperWorkingArch();
    // Whose side: the patient's; where on the band: the side the arm comes from.
    QString prompt;
    // The numbering of the sides differs between the arches: on the upper one arms 0 and 2 are on
    // the right band, on the lower one arms 1 and 2.
    const bool rightBand = upper ? (k == 0 || k == 2) : (k == 1 || k == 2);
    if (twoTads && k < 2) {
        prompt = k == 0 ? tr("Pick the end point on\nthe patient's right TAD screw")
                        : tr("Pick the end point on\nthe patient's left TAD screw");
    } else if (k >= 0 && k <= 3) {
        const bool anterior = k < 2;
        if (upper) {
            if (anterior)
                prompt = rightBand ? tr("Pick the arm's end point on the palatal side\nof the anterior part of the "
                                        "patient's right band")
                                   : tr("Pick the arm's end point on the palatal side\nof the anterior part of the "
                                        "patient's left band");
            else
                prompt = rightBand ? tr("Pick the arm's end point on the palatal side\nof the posterior part of the "
                                        "patient's right band")
                                   : tr("Pick the arm's end point on the palatal side\nof the posterior part of the "
                                        "patient's left band");
        } else {
            if (anterior)
                prompt = rightBand ? tr("Pick the arm's end point on the lingual side\nof the anterior part of the "
                                        "patient's right band")
                                   : tr("Pick the arm's end point on the lingual side\nof the anterior part of the "
                                        "patient's left band");
            else
                prompt = rightBand ? tr("Pick the arm's end point on the lingual side\nof the posterior part of the "
                                        "patient's right band")
                                   : tr("Pick the arm's end point on the lingual side\nof the posterior part of the "
                                        "patient's left band");
        }
    }
    askForPick(prompt);
    lockForPick();
}

// Puts the step into picking: mesh and curve picks are on, while preview, hooks and navigation are
// held back until the pick is done. The next editArm enables the preview again.
void CmdArms::lockForPick()
{
    ui->pbPreview_Arms->setEnabled(false);
    scene->setActiveMeshPicking(true);
    scene->setActiveCurvePicking(true);
    scene->setPickMode(true);
    ui->frHooks->setEnabled(false);
    lockNavigation();
}

// Creates the editor for a main arm, an additional arm or a hook, told apart by the curve's name.
// It overwrites the editor pointer without deleting the old object, so deleteEditor has to run
// first. A negative distance asks for the default, and a section width of 0 means a round arm.
void CmdArms::initEditor(const QString& name, const std::vector<point>& points, const QString& curveName,
                         float distance, const std::vector<point>& upVectors, float sectionWidth, float sectionHeight)
{
    Object3D* model = arch;
    const std::vector<Object3D*> obstacles = scene->getAllObjectStartingWithNameVector(latin("exp"));
    QColor colour(Qt::blue);
    if (curveName.contains(latin("hook")))
        colour = QColor(Qt::blue).darker(200);
    else if (curveName.contains(latin("armAdd")))
        colour = QColor(Qt::cyan);
    // The default runs to the arm's centre line: the wizard's gap to the reference plus the arm's
    // own radius. A gap of 0.5 with a radius of 0.75 gives 1.25.
    if (distance < 0.0f) distance = wizard->getArmDistanceFromRef() + wizard->getArmsRadius();
    editor = new scEditableCurve(name, true, points, curveName, colour, wizard->processPrefs().ArmMaxPathRadius,
                                 distance, wizard->getArmsRadius(), model, obstacles, scene, true, upVectors,
                                 sectionWidth, sectionHeight);
    // deleteEditor undoes these three connections one by one, so a connection added here needs its
    // disconnect there.
    connect(editor, &scEditableCurve::curveChanged, this, &Command::definitionAdded);
    connect(editor, &scEditableCurve::curveChanged, this, &CmdArms::curveChanged);
    connect(editor, &scEditableCurve::curveChanged, this, &CmdArms::reportCollisions);
    // Where the line joins a TAD ring or an expander's handle it is not judged
    // against the arch: the ring or the handle sits there, and the line only
    // has to leave it.
    const float tube = curveName.contains(latin("armAdd")) ? float(ui->dsbCurrentArmDiameter->value() / 2.0)
                       : sectionWidth > 0.0f                ? 0.5f * sectionWidth
                                                            : wizard->getArmsRadius();
    if (!points.empty()) {
        const auto joint = [&](const point& end) {
            const float ring = ringJoint(end, tube);
            // A TAD ring takes precedence over an expander handle, and an end at neither gets a
            // joint of 0, so it is judged along its full length.
            return ring > 0.0f ? ring : isOnExpanderHandlers(end) ? tube : 0.0f;
        };
        editor->setJoints(joint(points.front()), joint(points.back()));
    }
    // The connections were made after the editor was built, and the joints set later still, so the
    // first report has to be asked for here.
    reportCollisions();
}

// Height of the ring on this arm's TAD: the third value of the custom ring's mesh if it has one,
// otherwise the wizard's common ring thickness.
float CmdArms::tadRingHeight(int arm) const
{
    const Object3D* ring = scene->getObjectByName(QStringLiteral("custom_ring_%1").arg(arm));
    if (ring && ring->getMesh() && ring->getMesh()->values.size() >= 3) return ring->getMesh()->values[2];
    return wizard->getRingThickness();
}

// Frees the ends of a TAD arm from the arch in steps: inner points are moved out of the ring's
// space, blocked ends are raised or turned round the rim, and what still collides along the line
// is pushed clear. Returns false if an end stays blocked, with the height of ring it would need
// left in ringHeightNeeded. With no editor, definition or inner point there is nothing to do,
// which counts as cleared.
bool CmdArms::clearTadArmEnds()
{
    if (!editor || currentArm < 0) return true;
    const Object3D* D = scene->getObjectByName(armnames::armDefinitionName(currentArm, wizard->getWizardScheme()));
    if (!D || !D->getMesh()) return true;
    const meshkernel::Mesh* m = D->getMesh();
    const std::vector<point> original = editor->getHandlerPoints();
    const size_t n = original.size();
    if (n < 3) return true;
    struct End {
        size_t at, next;  // the end's control point and the one after it along the line
        point O, Y;
    };
    // The first end takes its origin and axis from the definition's mesh. A second end exists if
    // the colors go on past the points: its origin is at n and its axis at n + 2. Both axes are
    // turned away from the arch, so a positive lift leads out of it.
    std::vector<End> ends = {{0, 1, m->getXrefO(), outOfTheArch(m->getXrefO(), m->getXrefY())}};
    if (m->colors.size() > m->vertices.size() && m->colors.size() > n + 2)
        ends.push_back({n - 1, n - 2, point(m->colors[n]), outOfTheArch(point(m->colors[n]), point(m->colors[n + 2]))});
    // The clearing pushes the inner points away from the walls of the room the
    // arch keeps round each TAD, also in over the ring: what it put over the
    // ring (and the screw in it) goes back out to where the arm leaves it.
    {
        std::vector<point> p = original;
        // Nearest an inner point may come to the screw's axis. With a ring radius of 1.5 and a
        // width of 2, keep is 1.5 + 0.6 + 1 = 3.1, so a point 2 from the axis at ring height moves
        // straight out to 3.1 and keeps its height.
        const float keep = referenceRingRadius + 0.6f + 0.5f * tadSectionWidth();
        const float height = tadRingHeight(currentArm);
        bool moved = false;
        for (size_t i = 1; i + 1 < n; ++i)
            for (const End& e : ends) {
                const float h = meshkernel::dot(p[i] - e.O, e.Y);
                const point across = p[i] - e.O - e.Y * h;
                const float radial = meshkernel::len(across);
                if (radial >= keep || std::fabs(h) > height + 1.0f) continue;
                // A point on the axis itself has no outward direction, so the direction from this
                // TAD to the line's first point is used.
                const point out = radial > 1e-4f ? across / radial : meshkernel::normalized(p[0] - e.O);
                p[i] = e.O + e.Y * h + out * keep;
                moved = true;
            }
        if (moved) editor->setDefPoints(p);
    }
    // The state to go back to if an end cannot be freed: the inner points are already out of the
    // ring, but no end has moved.
    const std::vector<point> guarded = editor->getHandlerPoints();
    // Whether the line comes too close to the model just past the joint at an end.
    // (A line fixed at its last point is never judged over its last 2.3 mm.)
    const auto blocked = [this](size_t at) {
        for (const meshkernel::CollisionStretch& c : editor->collisions()) {
            // Stretches without a model are not against the arch, and moving the end on its ring
            // is not meant for them.
            if (!c.model) continue;
            if (at == 0 && c.startLength <= editor->startJoint() + 0.3f) return true;
            if (at != 0 && c.endLength >= c.lineLength - std::max(editor->endJoint(), 2.3f) - 0.3f) return true;
        }
        return false;
    };
    const float height = tadRingHeight(currentArm);
    bool cleared = true;
    for (const End& e : ends) {
        if (!blocked(e.at)) continue;
        const std::vector<point> start = editor->getHandlerPoints();
        // The end is projected onto the plane through the ring's origin, so the radius is measured
        // square to the axis however high the end sits.
        const point rim = start[e.at] - e.Y * meshkernel::dot(start[e.at] - e.O, e.Y);
        const float radius = meshkernel::dist(rim, e.O);
        // The moves, smaller first: up the axis by k tenths, round the rim by
        // k tenths of arc either way (the next point turned with the end).
        bool done = false;
        // Every try starts from the same points, so moves do not add up and the smallest one that
        // works is kept. With radius 2, k = 4 means a lift of 0.4 or a turn of 0.4 / 2 = 0.2
        // radians either way.
        for (int k = 1; !done && k <= 20; ++k) {
            const float lift = 0.1f * float(k);
            const double turn = radius > 0.0f ? double(lift) / double(radius) : 0.0;
            std::vector<std::vector<point>> moves;
            // The end may rise no higher than its ring, or it would leave it.
            if (lift <= height + 1e-4f) {
                std::vector<point> p = start;
                p[e.at] = start[e.at] + e.Y * lift;
                moves.push_back(p);
            }
            if (turn <= M_PI / 4.0)
                for (double sign : {1.0, -1.0}) {
                    std::vector<point> p = start;
                    for (size_t i : {e.at, e.next})
                        p[i] = e.O + commandgeometry::rotateAbout(start[i] - e.O, e.Y, sign * turn);
                    moves.push_back(p);
                }
            // Both limits are passed for good as k grows. With height 1 and radius 2 the lifts end
            // at k = 10 and the turns at k = 15, so the loop stops at 16.
            if (moves.empty()) break;
            for (const std::vector<point>& p : moves) {
                editor->setDefPoints(p);
                if (!blocked(e.at)) {
                    done = true;
                    break;
                }
            }
        }
        if (!done) {
            // What ring would let the end rise far enough: the next heights,
            // up to the highest ring the TADs step makes.
            float needed = -1.0f;
            // Without a ring of its own the ring's height is the flat arm's
            // thickness too: the arm is tried as thick as the ring it needs.
            const Object3D* custom = scene->getObjectByName(QStringLiteral("custom_ring_%1").arg(currentArm));
            const float thickness = editor->getSectionHeight();
            const bool grows = !custom && thickness > 0.0f;
            probingEnds = true;
            // Starts at the first whole tenth above the present height, as lower lifts have
            // failed: height 1 starts at 1.1 and 1.25 at 1.3. If nothing up to 5 works, needed
            // stays -1.
            for (float lift = 0.1f * std::floor(height * 10.0f + 1.0f); lift <= 5.0f + 1e-4f && needed < 0.0f;
                 lift += 0.1f) {
                if (grows) editor->setSectionHeight(lift);
                std::vector<point> p = start;
                p[e.at] = start[e.at] + e.Y * lift;
                editor->setDefPoints(p);
                if (!blocked(e.at)) needed = lift;
            }
            // The flag covers the trial positions only. The thickness and the points are put back
            // after it is lowered.
            probingEnds = false;
            if (grows) editor->setSectionHeight(thickness);
            if (currentArm <= 6) ringHeightNeeded[currentArm] = needed;
            editor->setDefPoints(start);
            cleared = false;
        }
    }
    // One blocked end undoes the move of the other as well, so a failed arm keeps its ends where
    // they were.
    if (!cleared && editor->getHandlerPoints() != guarded) editor->setDefPoints(guarded);
    // What is left along the line is cleared by moving the points next to it.
    if (!editor->collisions().empty()) editor->pushStretchesClear(20);
    // 0 records that the present ring is high enough, as against -1 for no height found.
    if (cleared && currentArm <= 6) ringHeightNeeded[currentArm] = 0.0f;
    return cleared;
}

// Gives the unit axis at O pointing away from the arch. Both directions are probed 1.5 along the
// axis and the farther one wins: with 0.4 up and 2.1 down the axis is reversed. On a tie, or
// without an arch mesh, it keeps its direction.
point CmdArms::outOfTheArch(const point& O, const point& Y) const
{
    const point y = meshkernel::normalized(Y);
    if (!arch || !arch->getMesh()) return y;
    const float up = arch->getPointDistanceFromObject(O + y * 1.5f, 0.0f, true);
    const float down = arch->getPointDistanceFromObject(O - y * 1.5f, 0.0f, true);
    return down > up ? -y : y;
}

// Length of line at an end that belongs to a TAD ring, or 0 if the end is on none. The end must be
// near the screw's axis both sideways and in height, and the first screw that fits decides.
float CmdArms::ringJoint(const point& end, float tube) const
{
    for (int i = 0; i <= 5; ++i) {
        const Object3D* screw = scene->getObjectByName(QStringLiteral("screw_%1").arg(i));
        if (!screw || !screw->getMesh()) continue;
        const point O = screw->getMesh()->getXrefO(), Y = meshkernel::normalized(screw->getMesh()->getXrefY());
        const point v = end - O;
        const float h = meshkernel::dot(v, Y);
        const float radial = meshkernel::len(v - Y * h);
        // The farther in the end lies, the longer the line needs to leave the ring. With ring
        // radius 2 and tube 0.75, an end 1.5 from the axis gives 2 + 0.75 - 1.5 = 1.25, while one
        // at 2.6 gives 0.15 and is raised to the tube.
        if (radial < referenceRingRadius + 0.61f && std::fabs(h) <= wizard->getRingThickness() + 0.5f)
            return std::max(tube, referenceRingRadius + tube - radial);
    }
    return 0.0f;
}

Object3D* CmdArms::additionalDefinition(int n) const
{
    return scene->getFirstObjectStartingWithName(armnames::additionalArmDefinitionPrefix(n));
}

// Closes the editor and saves its control points into the definition of the main or additional arm
// being edited. The saving relies on currentArm and currentAdditionalArm, so both are cleared
// after it and before the editor is deleted. Without an editor it returns at once and leaves them
// as they are.
void CmdArms::deleteEditor()
{
    if (!editor) return;
    if (currentArm >= 0 && currentArm < 6) {
        Object3D* def =
            scene->getObjectByName(armnames::armDefinitionName(currentArm, wizard->getWizardScheme()));
        if (def && def->getMesh()) def->getMesh()->vertices = editor->getHandlerPoints();
    }
    if (currentArm != -1) {
        refresh_arms();
        currentArm = -1;
    }
    if (currentAdditionalArm != -1) {
        if (Object3D* def = additionalDefinition(currentAdditionalArm); def && def->getMesh())
            def->getMesh()->vertices = editor->getHandlerPoints();
        currentAdditionalArm = -1;
    }
    scene->setActiveCurvePicking(false);
    // Disconnected before the delete, so nothing the editor emits while going down reaches this
    // step.
    disconnect(editor, &scEditableCurve::curveChanged, this, &Command::definitionAdded);
    disconnect(editor, &scEditableCurve::curveChanged, this, &CmdArms::curveChanged);
    disconnect(editor, &scEditableCurve::curveChanged, this, &CmdArms::reportCollisions);
    delete editor;
    editor = nullptr;
    // Runs with the pointer already null, so the report no longer draws on the closed editor.
    reportCollisions();
}

// ---------------------------------------------------------------- TAD arms

void CmdArms::buildHandlerTadArm(int arm, int handle, int screwIndex, ExpanderConfig e)
{
    Object3D* screw = scene->getObjectByName(QStringLiteral("screw_%1").arg(screwIndex));
    if (!screw || !screw->getMesh()) return;
    const meshkernel::Mesh* sm = screw->getMesh();
    point frame[4] = {sm->getXrefO(), sm->getXrefX(), sm->getXrefY(), sm->getXrefZ()};
    const point normal = getConnectorNormal(e);
    point hp(0, 0, 0), hd(1, 0, 0);
    getHandlerPointAndDir(handle, hp, hd, e, normal);
    bool isShort = false;
    const std::vector<point> pts = buildPointsHandlers(arm, hp, hd, frame[0], 1.0f, 1.0f, normal, frame, isShort, -1,
                                                       arch, referenceRingRadius);
    if (pts.empty()) return;
    initEditor(QString::number(arm), pts, armnames::armCurveName(arm), -1.0f, {frame[2], normal}, tadSectionWidth(),
               wizard->getRingThickness());
    // Short arms, and those with four points or fewer, are left as built and not fitted further.
    if (editor && !isShort && pts.size() > 4) editor->conformeAddCurve(true, false, false, 2);
    // Comes last, because it works on the editor's final points and needs currentArm, which
    // resetTADarm sets beforehand.
    if (editor) clearTadArmEnds();
}

// Joins screws c and d: the second screw's origin, X and Y axes take the place of the handle's
// position, direction and normal. False means that a screw or the points were missing. An end
// still blocked by the arch does not change the result.
bool CmdArms::buildTwoTadsArm(int arm, int c, int d, int scheme)
{
    Object3D* sc = scene->getObjectByName(QStringLiteral("screw_%1").arg(c));
    Object3D* sd = scene->getObjectByName(QStringLiteral("screw_%1").arg(d));
    if (!sc || !sd || !sc->getMesh() || !sd->getMesh()) return false;
    const meshkernel::Mesh* mc = sc->getMesh();
    const meshkernel::Mesh* md = sd->getMesh();
    point frame[8] = {mc->getXrefO(), mc->getXrefX(), mc->getXrefY(), mc->getXrefZ(),
                      md->getXrefO(), md->getXrefX(), md->getXrefY(), md->getXrefZ()};
    bool isShort = false;
    const std::vector<point> pts = buildPointsHandlers(arm, md->getXrefO(), md->getXrefX(), mc->getXrefO(), 1.0f,
                                                       1.0f, md->getXrefY(), frame, isShort, scheme, arch,
                                                       referenceRingRadius);
    if (pts.empty()) return false;
    initEditor(QString::number(arm), pts, armnames::armCurveName(arm), -1.0f, {mc->getXrefY(), md->getXrefY()},
               tadSectionWidth(), wizard->getRingThickness());
    // A negative scheme skips the fitting, as in the calls from resetTADarm.
    if (scheme >= 0 && editor && !isShort && pts.size() > 4) editor->conformeAddCurve(true, false, false, 2);
    if (editor) clearTadArmEnds();
    return true;
}

// Chooses the screws, handle and expander for arm k by the wizard's scheme and builds the arm
// afresh. The old editor, curve and definition must be gone before, as editArm sees to.
void CmdArms::resetTADarm(int k)
{
    using C = Command;
    currentArm = k;  // the editor's points go into the definition, and its ends are held on their rings
    if (wizard->schemeHaveOneExpander()) {
        // A mini distalizer has a single TAD arm, on its own side, so k does not choose here.
        if (wizard->isLeftMiniPlenkDistalizer())
            buildHandlerTadArm(1, 1, 1, C::ExpanderLeft);
        else if (wizard->isRightMiniPlenkDistalizer())
            buildHandlerTadArm(0, 0, 0, C::ExpanderRight);
        else if (k == 4)
            buildTwoTadsArm(4, 2, 4, -1);
        else if (k == 5)
            buildTwoTadsArm(5, 3, 5, -1);
        else
            buildHandlerTadArm(k, k, k, C::ExpanderSingle);
    } else if (wizard->schemeHaveTwoExpanders() && wizard->isParlo()) {
        // Arms 0 to 3 run from the screw of the same number to a handle, which is numbered per
        // expander: arm 2 goes to handle 0 of the posterior one. Arms 4 and 5 join screws 0 and 2,
        // and 1 and 3.
        switch (k) {
        case 0: buildHandlerTadArm(0, 2, 0, C::ExpanderAnterior); break;
        case 1: buildHandlerTadArm(1, 3, 1, C::ExpanderAnterior); break;
        case 2: buildHandlerTadArm(2, 0, 2, C::ExpanderPosterior); break;
        case 3: buildHandlerTadArm(3, 1, 3, C::ExpanderPosterior); break;
        case 4: buildTwoTadsArm(4, 0, 2, -1); break;
        case 5: buildTwoTadsArm(5, 1, 3, -1); break;
        default: break;
        }
    } else if (wizard->schemeHaveTwoExpanders()) {
        if (k == 1)
            buildHandlerTadArm(1, 1, 1, C::ExpanderLeft);
        else
            buildHandlerTadArm(0, 0, 0, C::ExpanderRight);
    } else if (wizard->schemeHaveThreeExpanders()) {
        if (k == 1)
            buildHandlerTadArm(1, 1, 1, C::ExpanderThreeAnterior);
        else if (k == 4)
            buildHandlerTadArm(4, 0, 0, C::ExpanderThreeRight);
        else if (k == 5)
            buildHandlerTadArm(5, 1, 1, C::ExpanderThreeLeft);
        else
            buildHandlerTadArm(0, 0, 0, C::ExpanderThreeAnterior);
    }
    currentArm = k;
    emit definitionChanged();
    markModified();
    // editArm cleared these slots before the rebuild, so they are filled again from the scene.
    if (k >= 0 && k < 6) {
        armCurves[k] = scene->getCurveByName(armnames::armCurveName(k));
        armDefinitions[k] = scene->getObjectByName(armnames::armDefinitionName(k, wizard->getWizardScheme()));
    }
}
