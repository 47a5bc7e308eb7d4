// Reference rings around the TADs, the support bars between TAD pairs and
// around the twin screws, and the questions the arms steps ask about TAD arms.
#include <QColor>

#include <algorithm>
#include <cmath>

#include "Curve3D.h"
#include "Frames.h"
#include "Mesh.h"
#include "meshDistance.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "QuarnelTadsConstructor.h"
#include "command.h"
#include "commandgeometry.h"
#include "curvepaths.h"
#include "customopenglscene.h"
#include "utils.h"
#include "wizard.h"
#include "commandkit.h"

using commandgeometry::rotateAbout;
using meshkernel::point;

namespace {

using cmdkit::latin;

// The direction D turned about e so that it keeps at least 55 degrees from the
// direction in which the arm of definition A leaves its TAD.
point clamp55(const point& D, const meshkernel::Mesh* A, const point& e)
{
    const point Y = A->getXrefY();
    // The arm's direction runs from the origin of its frame to its first vertex. Taking out the
    // part along Y leaves the direction in the plane across the TAD axis.
    point p = A->vertices.empty() ? point(0, 0, 0) : A->vertices.front() - A->getXrefO();
    p = meshkernel::normalized(p - Y * meshkernel::dot(p, Y));
    // Rounding can push the dot product of two unit vectors just past 1, where acos has no value,
    // hence the clamp.
    const double c = std::clamp(double(meshkernel::dot(p, D)), -1.0, 1.0);
    const double a = std::acos(c) * 180.0 / M_PI;
    if (std::abs(a) > 55.0) return D;
    // The angle here is at most 55, so the turn about e is zero or negative: an arm 30 degrees
    // away gives a turn of -25 degrees. The angle carries no sign, so the caller chooses the side
    // through the sign of e.
    return rotateAbout(D, e, (a - 55.0) * M_PI / 180.0);
}

// Length left free along the ray before the obstacle (1 mm short of it).
float clearanceLimit(const Object3D* obstacle, const point& P, const point& V, float L)
{
    // Lengths up to 2 mm are returned without a ray test. For a longer one, L = 5 with a hit at 3
    // gives 2, and a hit at or beyond L leaves 5.
    if (L <= 2.0f || !obstacle) return L;
    float hit[3];
    if (obstacle->IntersectWithRay(&P[0], &V[0], hit)) {
        const float h = meshkernel::dist(P, point(hit[0], hit[1], hit[2]));
        if (h < L) return h - 1.0f;
    }
    return L;
}

}  // namespace

// One radius for all TADs: the first custom ring found supplies it, otherwise the wizard,
// otherwise 2.0. With inner set, the default of 2.0 becomes 1.75.
float Command::getReferenceRingRadius(bool inner)
{
    float r = wizard ? wizard->getRingExternalRadius() : 2.0f;
    float reduction = 0.25f;
    if (Object3D* custom = scene ? scene->getFirstObjectStartingWithName(latin("custom_ring")) : nullptr) {
        if (custom->getMesh() && !custom->getMesh()->values.empty()) r = custom->getMesh()->values.front();
        // The smaller reduction applies as soon as a custom ring exists, even if its mesh holds no
        // value and the radius still comes from the wizard.
        reduction = 0.1f;
    }
    return inner ? r - reduction : r;
}

void Command::createReferenceRings()
{
    if (!scene || !wizard) return;
    // With manual TADs the custom rings already exist as objects, so they are only shown;
    // removeReferenceRings hides them again in the same case.
    if (wizard->haveManualTADS()) {
        for (Object3D* ring : scene->getAllObjectStartingWithName(latin("custom_ring"))) {
            ring->setVisible(true);
            ring->setOpacity(0.75f);
        }
        return;
    }
    for (Object3D* screw : scene->getAllObjectStartingWithName(latin("screw_"))) {
        if (!screw->getMesh()) continue;
        bool ok = false;
        const int n = screw->getName().mid(6).toInt(&ok);  // 0 when not a 32-bit decimal number
        const QString name = QStringLiteral("ring_%1").arg(ok ? n : 0);
        // An existing ring is kept as it is, so repeated calls add no duplicates. It also does not
        // follow a screw that has moved since; for that, removeReferenceRings has to run first.
        if (scene->getObjectByName(name)) continue;
        meshkernel::Mesh* ring = QuarnelTadsConstructor::RingReference(1.125f, wizard->getRingExternalRadius(), 60);
        const meshkernel::Mesh* frame = screw->getMesh();
        // Carries the ring's own frame onto the screw's: its origin to the screw's origin, its X
        // to the screw's X and its Z to the screw's Y axis.
        const meshkernel::xform xf = meshkernel::WCStoWCS(point(0, 0, 0), point(1, 0, 0), point(0, 0, 1),
                                                          frame->getXrefO(), frame->getXrefX(), frame->getXrefY());
        meshkernel::apply_xform(ring, xf, true, true);
        Object3D* shell = scene->setObject(ring, name, false, false);
        if (!shell) continue;
        shell->setUniformColor(QColor(202, 53, 83));
        shell->setOpacity(0.99f);
        // The rings can be rebuilt from the screws at any time, so they are kept out of the saved
        // document.
        shell->setSavedInDocument(false);
    }
}

void Command::removeReferenceRings()
{
    if (!scene || !wizard) return;
    if (wizard->haveManualTADS()) {
        for (Object3D* ring : scene->getAllObjectStartingWithName(latin("custom_ring"))) ring->setVisible(false);
        return;
    }
    for (Object3D* ring : scene->getAllObjectStartingWithName(latin("ring_")))
        if (!ring->getName().contains(latin("custom"))) scene->removeObject(ring, false);
}

// Builds the bar between the TADs first and first + 1. Pair 0 gets a smooth curve from ring to
// ring, any other pair a bar led around the screws through six control points. Both are then
// lifted off the obstacle by liftClearOf and set as a grey curve.
void Command::addTADsSupport(int first, Object3D* obstacle, bool force)
{
    if (!scene || !wizard) return;
    const QString defName = first == 0 ? latin("bar_def_0") : latin("bar_def_1");
    const QString curveName = first == 0 ? latin("bar_0") : latin("bar_1");
    // The definition object marks a finished bar: unless force is set, its presence means the
    // curve is only shown again.
    if (!force && scene->getObjectByName(defName)) {
        if (Curve3D* curve = scene->getCurveByName(curveName)) curve->setVisible(true);
        return;
    }
    // The old bar goes before the screws and arms are checked, so a call that finds one of them
    // missing leaves no bar at all.
    if (Curve3D* curve = scene->getCurveByName(curveName)) scene->removeCurve(curve);
    if (Object3D* def = scene->getObjectByName(defName)) scene->removeObject(def, false);

    // Ring radius that the bar keeps from TAD n.
    const auto ringRadius = [this](int n) {
        // Uses the same reductions as the inner radius of getReferenceRingRadius, but looks up the
        // custom ring of this very TAD, so the two ends of a bar may differ.
        if (Object3D* custom = scene->getObjectByName(QStringLiteral("custom_ring_%1").arg(n));
            custom && custom->getMesh() && !custom->getMesh()->values.empty())
            return custom->getMesh()->values.front() - 0.1f;
        return wizard->getRingExternalRadius() - 0.25f;
    };
    const int scheme = wizard->getWizardScheme();
    Object3D* screw0 = scene->getObjectByName(QStringLiteral("screw_%1").arg(first));
    Object3D* screw1 = scene->getObjectByName(QStringLiteral("screw_%1").arg(first + 1));
    // The arm definitions carry the scheme in their names: TAD 2 in scheme 24 is "arm_def2_24".
    // Definitions from another scheme are therefore not found.
    Object3D* arm0 = scene->getObjectByName(QStringLiteral("arm_def%1_%2").arg(first).arg(scheme));
    Object3D* arm1 = scene->getObjectByName(QStringLiteral("arm_def%1_%2").arg(first + 1).arg(scheme));
    if (!screw0 || !screw1 || !arm0 || !arm1 || !screw0->getMesh() || !screw1->getMesh() || !arm0->getMesh() ||
        !arm1->getMesh())
        return;
    const float r0 = ringRadius(first), r1 = ringRadius(first + 1);
    // A bar keeps from the palate what an arm keeps, past its joints with the rings.
    const float barClearance = wizard->getArmDistanceFromRef() + wizard->getBarRadius();
    const meshkernel::Mesh* S0 = screw0->getMesh();
    const meshkernel::Mesh* S1 = screw1->getMesh();
    const meshkernel::Mesh* A0 = arm0->getMesh();
    const meshkernel::Mesh* A1 = arm1->getMesh();

    if (first == 0) {
        const point O0 = S0->getXrefO(), O1 = S1->getXrefO();
        const point Y0 = S0->getXrefY(), Y1 = S1->getXrefY();
        const point u = meshkernel::normalized(O1 - O0);
        const point D0 = clamp55(u, A0, Y0);
        // The second end looks back along -u and turns about -Y1. With parallel screw axes the two
        // turns thus bend both ends to the same side of the line between the TADs.
        const point D1 = clamp55(-u, A1, -Y1);
        const point N0 = meshkernel::normalized(D0 - Y0 * meshkernel::dot(D0, Y0));
        const point N1 = meshkernel::normalized(D1 - Y1 * meshkernel::dot(D1, Y1));
        // The bar starts on the ring's edge, not at the screw's centre: the flattened direction is
        // scaled by the ring radius.
        const point E0 = O0 + N0 * r0, E1 = O1 + N1 * r1;
        // A third of the gap serves as the length of each end's straight lead: edges 9 mm apart
        // give 3 mm, shortened to 1.5 mm if the ray meets the obstacle at 2.5 mm.
        const float L = meshkernel::dist(E0, E1) / 3.0f;
        const float t0 = clearanceLimit(obstacle, E0, N0, L);
        const float t1 = clearanceLimit(obstacle, E1, N1, L);
        meshkernel::animationPath path({E0, E0 + N0 * t0, E1 + N1 * t1, E1}, {Y0, Y0, Y1, Y1}, 3, 0.025f, true, 3.0f,
                                       2.5f, wizard->getBarRadius(), false, true);
        std::vector<point> line = path.getTessellation();
        liftClearOf(line, obstacle, barClearance, wizard->getBarRadius());
        if (Curve3D* curve = scene->setCurve(line, QColor(Qt::gray), curveName, false)) curve->setVisible(true);
        return;
    }

    std::vector<point> control;
    for (int k = 0; k < 2; ++k) {
        const int tad = first + k;
        const meshkernel::Mesh* screw = k == 0 ? S0 : S1;
        const meshkernel::Mesh* arm = k == 0 ? A0 : A1;
        point C, Y, V;
        const size_t m = arm->vertices.size();
        // Decides whose frame an end uses. For first = 2 both ends take their own screw, for first
        // = 3 only the first end does, and from first = 4 on neither does, provided the arm
        // carries a stored frame.
        const bool own = (k == 0 && tad < 4) || (k == 1 && first < 3);
        if (own || m == 0 || arm->colors.size() < m + 3) {
            C = screw->getXrefO();
            Y = screw->getXrefY();
            V = arm->vertices.empty() ? C : arm->vertices.front();
        } else {
            // The arm's colour array doubles as storage: past one entry per vertex, entry m holds
            // the centre and entry m + 2 the axis. The size test above needs m + 3 entries for
            // that. The arm's direction is then taken from its last vertex, not its first.
            C = point(arm->colors[m]);
            Y = point(arm->colors[m + 2]);
            V = arm->vertices.back();
        }
        const point d = meshkernel::normalized(C - V);
        const point y = meshkernel::normalized(Y);
        const point c = meshkernel::normalized(meshkernel::cross(d, y));
        const float r = k == 0 ? r0 : r1;
        // Picks the side of the ring. The bar changes over when the arm rises from the centre with
        // a Z share above 0.75, which is steeper than about 49 degrees.
        const float s = -d[2] > 0.75f ? -r : r;
        const point E = C + c * s;
        const point g = meshkernel::normalized(E - C);
        // From the ring's edge the bar runs 2 mm straight outwards, then 3 mm against the screw's
        // Y axis. With a radius of 1.75, F lies 3.75 mm from the centre.
        const point F = E + g * 2.0f;
        const point G = F - screw->getXrefY() * 3.0f;
        // The second end is added in reverse, so the six points run in one pass from the first
        // ring out, down, across to the other screw and back up to its ring.
        if (k == 0) control.insert(control.end(), {E, F, G});
        else control.insert(control.end(), {G, F, E});
    }
    auto* def = new meshkernel::Mesh;
    def->vertices = control;
    scene->setObject(def, defName, false, true);

    std::vector<point> samples;
    // The corners are filled in at a 0.2 mm step because liftClearOf can only move points that
    // exist; six corners alone could not bend around the surface.
    for (size_t i = 0; i + 1 < control.size(); ++i) {
        const std::vector<point> part = pointsOnSegment(false, control[i], control[i + 1], 0.2f);
        samples.insert(samples.end(), part.begin(), part.end());
    }
    liftClearOf(samples, obstacle, barClearance, wizard->getBarRadius());
    if (Curve3D* curve = scene->setCurve(samples, QColor(Qt::gray), curveName, false)) curve->setVisible(true);
}

bool Command::isTadArm(int arm)
{
    if (!wizard) return false;
    // Comes before the index test, so with four TADs any index counts, even a negative one.
    if (wizard->schemeHaveFourTADS()) return true;
    if (arm < 0) return false;
    if (arm == 6) return true;
    if (arm == 0 || arm == 1) {
        if (wizard->schemeHaveThreeExpanders()) return true;
        // In a scheme with one expander and two TADs, the arms 0 and 1 rest on TADs unless it is a
        // distalizer; that case is answered by isRoundedTadArm.
        if (wizard->schemeHaveOneExpander() && wizard->schemeHaveTwoTADS() && !wizard->isDistalizer()) return true;
    }
    return false;
}

bool Command::isRoundedTadArm(int arm)
{
    if (!wizard || !wizard->schemeHaveTADS()) return false;
    if ((arm == 0 || arm == 1) && wizard->isDistalizer()) return true;
    return (arm == 4 || arm == 5) && wizard->schemeHaveThreeExpanders();
}

bool Command::existTAD(int index)
{
    // Asks for the exact name, so index 1 is not satisfied by "screw_10".
    return scene && scene->getObjectByName(QStringLiteral("screw_%1").arg(index)) != nullptr;
}

void Command::addParloSupport(int bar)
{
    if (!scene) return;
    const int b = bar == 0 ? 0 : 1;
    Object3D* handles = getHandlers(b == 0 ? ExpanderAnterior : ExpanderPosterior);
    const meshkernel::Mesh* quad = handles ? handles->getMesh() : nullptr;
    // Checked before anything is removed, so a missing or too small handler mesh leaves the
    // existing bar in place.
    if (!quad || quad->vertices.size() < 4) return;
    const std::vector<point>& V = quad->vertices;
    // P and R are the two corners the bar joins, and Q gives the direction to move away from. The
    // posterior bar uses the opposite corners of its own quad.
    const point P = b == 0 ? V[0] : V[2];
    const point Q = b == 0 ? V[2] : V[0];
    const point R = b == 0 ? V[1] : V[3];
    // Points from Q to P and beyond by 1.75: with P at 0 and Q at 10 on the X axis, the offset is
    // -1.75. The equality test avoids normalizing a zero vector.
    const point e = P == Q ? point(1.75f, 0, 0) : meshkernel::normalized(P - Q) * 1.75f;
    const point A = P + e, B = R + e;

    // The path has the shape of a U: out from P to A, across to B, and back in to R.
    std::vector<point> path = pointsOnSegment(false, P, A, 0.2f);
    for (const point& p : pointsOnSegment(false, A, B, 0.2f)) path.push_back(p);
    for (const point& p : pointsOnSegment(true, B, R, 0.2f)) path.push_back(p);

    const QString curveName = b == 0 ? latin("bar_0") : latin("bar_1");
    if (Curve3D* old = scene->getCurveByName(curveName)) scene->removeCurve(old);
    scene->setCurve(path, QColor(Qt::green), curveName, false);

    const QString defName = b == 0 ? latin("bar_def_0") : latin("bar_def_1");
    auto* def = new meshkernel::Mesh;
    // Keeps the four corners under the same names addTADsSupport uses, so an unforced call there
    // finds this bar and shows it.
    def->vertices = {P, A, B, R};
    if (Object3D* old = scene->getObjectByName(defName)) scene->removeObject(old, false);
    scene->setObject(def, defName, false, true);
}

// Pushes path points off the model, in place, until each one between the joints has the clearance.
// Returns true when a round finds nothing too close, or when there is no surface or fewer than
// three points to work on. After 12 rounds without such a result it returns false, and the path
// keeps the moves made so far.
bool Command::liftClearOf(std::vector<point>& path, Object3D* model, float clearance, float keep)
{
    meshkernel::meshDistance* surface = model && model->getMesh() ? model->getMeshDistance() : nullptr;
    const size_t n = path.size();
    if (!surface || n < 3) return true;
    constexpr float kSpread = 2.0f;
    for (int round = 0; round < 12; ++round) {
        std::vector<float> along(n, 0.0f);
        // Measured anew in each round, because the moves stretch the path.
        for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + meshkernel::dist(path[i - 1], path[i]);
        const float length = along.back();
        std::vector<size_t> near;
        std::vector<point> lift(n, point(0, 0, 0));
        for (size_t i = 0; i < n; ++i) {
            // The stretch of length keep at each end belongs to the joint and may lie closer to
            // the model.
            if (along[i] <= keep || along[i] >= length - keep) continue;
            point onSurface;
            const float d = surface->getSignedDistanceFromTo(path[i], onSurface);
            if (!(d < clearance) || onSurface == path[i]) continue;
            // A negative distance means the point is behind the surface, so the way out leads
            // towards the surface point; in front of it, the way leads away.
            const point out = meshkernel::normalized(d < 0.0f ? onSurface - path[i] : path[i] - onSurface);
            // With a clearance of 1.5, a point at 0.5 moves 1.02 and a point at -0.3 moves 1.82.
            // The extra 0.02 puts it past the limit, so that rounding does not flag it again.
            lift[i] = out * (clearance - d + 0.02f);
            near.push_back(i);
        }
        if (near.empty()) return true;
        std::vector<point> move(n, point(0, 0, 0));
        for (size_t k = 0; k < n; ++k) {
            // The ends stay: the lift fades in over the millimetre past each joint.
            const float fromEnd = std::min(along[k], length - along[k]) - keep;
            // With keep = 1, a point 1.4 mm along the path takes 0.4 of its lift. Such a partial
            // lift is why one round may not be enough.
            const float ramp = std::clamp(fromEnd, 0.0f, 1.0f);
            if (ramp <= 0.0f) continue;
            float best = 0.0f;
            for (size_t i : near) {
                // A lift also carries its neighbours, so the bar bends instead of kinking: full at
                // the point itself, half at 1 mm along the path, nothing from 2 mm on.
                const float w = 1.0f - std::fabs(along[k] - along[i]) / kSpread;
                if (w <= 0.0f) continue;
                const point m = lift[i] * w;
                // The strongest lift wins and they are not added up; otherwise closely spaced
                // samples would multiply the move.
                if (meshkernel::len2(m) > best) {
                    best = meshkernel::len2(m);
                    move[k] = m;
                }
            }
            move[k] = move[k] * ramp;
        }
        // Applied only after all moves are known, so that every one is worked out from the same
        // positions.
        for (size_t k = 0; k < n; ++k) path[k] += move[k];
    }
    return false;
}
