// The supports step: bars the step makes by itself — the TAD bar between the
// first two TADs, the K3282 bars between the expander's handles and the two
// distalizer bars joining support 0 to support 1.
#include <QCheckBox>

#include "Curve3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "cmdsupports.h"
#include "curvepaths.h"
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

void append(std::vector<point>& to, const std::vector<point>& more) { to.insert(to.end(), more.begin(), more.end()); }

// The three-segment bar h0 -> h0 + v -> h1 + v -> h1 sampled every 0.2 mm.
std::vector<point> k3282Bar(const point& a, const point& b, const point& away, point& A, point& B)
{
    // The offset is 1.75 long whatever the length of the given vector; a zero vector has no
    // direction to normalize, so +X is used. With a = (0,0,0), b = (0,6,0) and away = (5,0,0) the
    // corners are A = (1.75,0,0) and B = (1.75,6,0).
    const point v = away == point(0, 0, 0) ? point(1.75f, 0, 0) : meshkernel::normalized(away) * 1.75f;
    A = a + v;
    B = b + v;
    std::vector<point> pts = pointsOnSegment(false, a, A, 0.2f);
    append(pts, pointsOnSegment(false, A, B, 0.2f));
    append(pts, pointsOnSegment(true, B, b, 0.2f));
    return pts;
}

}  // namespace

// Four-TAD frameworks leave the bar to addTADsSupport. Otherwise a curve is led from the ring of
// "screw_0" to that of "screw_1", as one strand or, in distalizer and three-expander schemes, as
// three side by side.
void CmdSupports::generateAnteriorTADBar()
{
    if (fourTadFramework()) {
        addTADsSupport(0, workingArch(), true);
        support0Curve = scene->getCurveByName(latin("bar_0"));
    } else {
        if (Curve3D* old = scene->getCurveByName(latin("bar_0"))) scene->removeCurve(old);
        // Cleared before the checks below, so that an early return does not leave a pointer to the
        // removed curve.
        support0Curve = nullptr;
        Object3D* s0 = scene->getObjectByName(latin("screw_0"));
        Object3D* s1 = scene->getObjectByName(latin("screw_1"));
        // Both TADs are needed: without one there is no bar.
        if (!s0 || !s1 || !s0->getMesh() || !s1->getMesh()) return;
        const point O0 = s0->getMesh()->getXrefO(), Y0 = s0->getMesh()->getXrefY();
        const point O1 = s1->getMesh()->getXrefO(), Y1 = s1->getMesh()->getXrefY();
        float d0 = wizard->getRingExternalRadius() + 0.05f * wizard->getBarDiameter();
        float d1 = d0;
        // A custom ring overrides the standard distance on its own side only: a first stored value
        // of 3 gives d = 2.9.
        const auto custom = [this](int n, float& d) {
            Object3D* ring = scene->getObjectByName(QStringLiteral("custom_ring_%1").arg(n));
            if (ring && ring->getMesh() && !ring->getMesh()->values.empty()) d = ring->getMesh()->values.front() - 0.1f;
        };
        custom(0, d0);
        custom(1, d1);
        const point u = meshkernel::normalized(O1 - O0);
        // The double product leaves the part of u square to the screw's axis. With u = (1,0,0) and
        // Y = (0,1,0), w0 is (1,0,0), while the swapped factors make w1 (-1,0,0), so the two point
        // at each other.
        const point w0 = meshkernel::cross(Y0, meshkernel::cross(u, Y0));
        const point w1 = meshkernel::cross(Y1, meshkernel::cross(Y1, u));
        const point P0 = O0 + w0 * d0, P1 = O1 + w1 * d1;
        // A third of the gap places the inner control points evenly: screws 16 apart with d = 2 on
        // both sides give P0 at 2, P1 at 14, L = 4 and controls at 2, 6, 10 and 14.
        const float L = meshkernel::dist(P0, P1) / 3.0f;
        const std::vector<point> C = {P0, P0 + w0 * L, P1 + w1 * L, P1};
        const float barRadius = wizard->getBarRadius();
        // Each strand keeps an arm's clearance from the palate past the rings.
        const auto cleared = [&](std::vector<point> strand) {
            liftClearOf(strand, workingArch(), wizard->getArmDistanceFromRef() + barRadius, barRadius);
            return strand;
        };
        meshkernel::animationPath centre(C, {Y0, Y0, Y1, Y1}, 3, 0.05f, true, 3.0f, 2.5f, barRadius, false, true);
        std::vector<point> pts;
        const bool threeStrands = wizard->isDistalizer() || wizard->schemeHaveThreeExpanders();
        if (!threeStrands) {
            pts = cleared(centre.getTessellation());
        } else {
            const float q = wizard->getBarDiameter() / 4.0f;
            // The outer strands lie a quarter of the bar diameter to either side. The factors are
            // swapped for e1 because w1 points the opposite way to w0; without that the strands
            // would cross.
            const point e0 = meshkernel::cross(Y0, w0) * q, e1 = meshkernel::cross(w1, Y1) * q;
            const auto side = [&](float sign) {
                const point a = e1 * sign, b = e0 * sign;
                meshkernel::animationPath path({P1 + a, P1 + w1 * L + a, P0 + w0 * L + b, P0 + b}, {Y1, Y1, Y0, Y0},
                                               3, 0.05f, true, 3.0f, 2.5f, barRadius, false, false);
                return cleared(path.getTessellation());
            };
            // The strands form one continuous polyline: the sides run from the second TAD to the
            // first and the centre runs back, so each strand begins near where the previous one
            // ended.
            pts = side(1.0f);
            append(pts, cleared(centre.getTessellation()));
            append(pts, side(-1.0f));
        }
        if (pts.empty()) return;
        support0Curve = scene->setCurve(pts, QColor(Qt::gray), latin("bar_0"), false);
        // The joining bars need both supports, so they are made here only when support 1 exists
        // and "bar_2" is not there yet.
        if (threeStrands && !scene->getCurveByName(latin("bar_2")) && support1Curve) generateDistalizerSupport();
        auto* def = new meshkernel::Mesh;
        // The definition holds the four control points, not the lifted samples, so it stays small
        // enough to edit by handles.
        def->vertices = C;
        if (Object3D* old = scene->getObjectByName(latin("bar_def_0"))) scene->removeObject(old, false);
        scene->setObject(def, latin("bar_def_0"), false, true);
    }
    scene->update();
    emit definitionChanged();
    markModified();
}

// Joins handle points 0 and 1 by a bar pushed out along h0 - h2, away from the other pair of
// handles. The four corners are stored as the definition, and existing objects of the same names
// are replaced.
void CmdSupports::generateAnteriorK3282bar()
{
    Object3D* handles = getHandlers(ExpanderSingle);
    const meshkernel::Mesh* m = handles ? handles->getMesh() : nullptr;
    // The bar needs the expander's four handle points.
    if (!m || m->vertices.size() < 4) return;
    const point h0 = m->vertices[0], h1 = m->vertices[1], h2 = m->vertices[2];
    point A, B;
    const std::vector<point> pts = k3282Bar(h0, h1, h0 - h2, A, B);
    if (Curve3D* old = scene->getCurveByName(latin("bar_0"))) scene->removeCurve(old);
    support0Curve = scene->setCurve(pts, QColor(Qt::green), latin("bar_0"), false);
    auto* def = new meshkernel::Mesh;
    def->vertices = {h0, A, B, h1};
    if (Object3D* old = scene->getObjectByName(latin("bar_def_0"))) scene->removeObject(old, false);
    scene->setObject(def, latin("bar_def_0"), false, true);
    emit definitionAdded();
    markModified();
}

// The counterpart of generateAnteriorK3282bar on the three-expander handles: it joins points 2 and
// 3 and pushes out along h2 - h0, the opposite direction. Fewer than four handle points leave the
// scene unchanged.
void CmdSupports::generatePosteriorK3282bar()
{
    Object3D* handles = getHandlers(ExpanderThreeAnterior);
    const meshkernel::Mesh* m = handles ? handles->getMesh() : nullptr;
    if (!m || m->vertices.size() < 4) return;
    const point h0 = m->vertices[0], h2 = m->vertices[2], h3 = m->vertices[3];
    point A, B;
    const std::vector<point> pts = k3282Bar(h2, h3, h2 - h0, A, B);
    if (Curve3D* old = scene->getCurveByName(latin("bar_4"))) scene->removeCurve(old);
    posteriorBarCurve = scene->setCurve(pts, QColor(Qt::green), latin("bar_4"), false);
    auto* def = new meshkernel::Mesh;
    def->vertices = {h2, A, B, h3};
    if (Object3D* old = scene->getObjectByName(latin("bar_def_4"))) scene->removeObject(old, false);
    scene->setObject(def, latin("bar_def_4"), false, true);
    emit definitionAdded();
    markModified();
}

// Builds two bars from points near the middle of support 0, or of "arm_6" when there is none, to
// the two inner points of support 1. It also runs on each change of the bar editor in these
// schemes, so it replaces its earlier result each time.
void CmdSupports::generateDistalizerSupport()
{
    if (wizard->isMiniPlenkDistalizer()) return;
    std::vector<point> base;
    if (support0Curve)
        base = support0Curve->getTessellation(false);
    else if (Curve3D* arm6 = scene->getCurveByName(latin("arm_6")))
        base = arm6->getTessellation(false);
    else
        return;
    if (base.empty() || !support1Curve) return;
    // Removed before the remaining checks, so bars that can no longer be built do not stay behind
    // in an outdated position.
    for (const char* name : {"bar_2", "bar_3"})
        if (Curve3D* c = scene->getCurveByName(latin(name))) scene->removeCurve(c);
    // Two samples either side of the middle: a base of fewer than six points
    // gives no bars.
    if (base.size() < 6) return;
    const double m = double(base.size()) / 2.0;
    // For 21 samples m is 10.5, which gives indices 8 and 12; for the smallest accepted base of 6
    // they are 1 and 5, the last valid one.
    const int ia = int(m - 2.0), ib = int(m + 2.0);
    point H1, H2;
    // An open editor supplies its live handles, so the bars follow a drag; without one the stored
    // definition is read.
    if (supportEditor) {
        if (supportEditor->getHandersPointsCount() < 3) return;
        H1 = supportEditor->getHandler(1);
        H2 = supportEditor->getHandler(2);
    } else {
        Object3D* def = scene->getObjectByName(latin("bar_def_1"));
        if (!def || !def->getMesh() || def->getMesh()->vertices.size() < 3) return;
        H1 = def->getMesh()->vertices[1];
        H2 = def->getMesh()->vertices[2];
    }
    const point A = base[size_t(ia)], B = base[size_t(ib)];
    const float yMid = (H1[1] + H2[1]) / 2.0f;
    // The corner keeps the base point's x and z and takes only the mean y: A = (3,2,5) with inner
    // points at y = 10 and 14 gives (3,12,5). The first leg therefore runs purely along y.
    const point Ay(A[0], yMid, A[2]), By(B[0], yMid, B[2]);
    const auto bar = [&](const point& from, const point& mid, const point& to) {
        std::vector<point> pts = pointsOnSegment(false, from, mid, 0.2f);
        append(pts, pointsOnSegment(true, mid, to, 0.2f));
        // Drops the first two samples, about 0.4 mm at this spacing; a bar of two points or fewer
        // is kept whole.
        if (pts.size() > 2) pts.erase(pts.begin(), pts.begin() + 2);
        // Clear of the palate between the bars it joins.
        liftClearOf(pts, workingArch(), wizard->getArmDistanceFromRef() + wizard->getBarRadius(), wizard->getBarRadius());
        return pts;
    };
    const std::vector<point> b2 = bar(A, Ay, H1), b3 = bar(B, By, H2);
    // A single point makes no curve, so such a bar is left out without affecting the other.
    if (b2.size() >= 2) scene->setCurve(b2, QColor(Qt::green), latin("bar_2"), false);
    if (b3.size() >= 2) scene->setCurve(b3, QColor(Qt::green), latin("bar_3"), false);
}

// Removes the current bar with its definition and makes a new one only if the box is ticked, so
// clearing the box is how the bar is taken away.
void CmdSupports::onGenerateAutomaticTADBar()
{
    deleteEditor();
    if (Curve3D* c = scene->getCurveByName(latin("bar_0"))) scene->removeCurve(c);
    if (Object3D* d = scene->getObjectByName(latin("bar_def_0"))) scene->removeObject(d, false);
    support0Curve = nullptr;
    if (ui->cbRingSupport->isChecked()) generateAnteriorTADBar();
    scene->update();
    // Emitted here as well, because generateAnteriorTADBar may not run or may return early, and
    // the removal alone already changes the definition.
    emit definitionChanged();
    markModified();
    if (wizard->schemeHaveTADS()) createReferenceRings();
}
