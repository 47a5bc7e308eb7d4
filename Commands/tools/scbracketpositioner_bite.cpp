// Transfer-bite definitions of the bracket positioner: a row of curve points over
// the teeth that carry brackets (or three points over a distalizer molar), each
// with a cross-section reaching across the tooth and back toward the gingiva from
// 1 mm beyond the jigs. The definition is stored as a vertex-only mesh of seven
// equal blocks, from which the curve tool builds the preview solid.
#include <QColor>
#include <algorithm>
#include <cfloat>
#include <memory>

#include "Curve3D.h"
#include "Frames.h"
#include "Object3D.h"
#include "customopenglscene.h"
#include "sccurve.h"
#include "scbracketpositioner.h"
#include "commandkit.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace bracketbite {

std::vector<point> definitionBlocks(const std::vector<Section>& sections)
{
    std::vector<point> out;
    out.reserve(sections.size() * 7);
    for (point Section::*field : {&Section::position, &Section::tangent, &Section::side1, &Section::height1,
                                  &Section::side2, &Section::height2, &Section::corner})
        for (const Section& s : sections) out.push_back(s.*field);
    return out;
}

const std::vector<QString>& toothOrder(bool upper)
{
    static const std::vector<QString> upperOrder = {"17", "16", "15", "14", "13", "12", "11",
                                                    "21", "22", "23", "24", "25", "26", "27"};
    static const std::vector<QString> lowerOrder = {"37", "36", "35", "34", "33", "32", "31",
                                                    "41", "42", "43", "44", "45", "46", "47"};
    return upper ? upperOrder : lowerOrder;
}

}  // namespace bracketbite

namespace {

using bracketbite::Section;

// Reach of a tooth across the curve along the side direction: the largest and the
// smallest offset of its vertices, at least 1 mm each way.
void sideReach(const Mesh* tooth, const point& from, const point& side, float& emax, float& emin)
{
    float hi = -FLT_MAX, lo = FLT_MAX;
    for (const point& v : tooth->vertices) {
        const float e = meshkernel::dot(v - from, side);
        hi = std::max(hi, e);
        lo = std::min(lo, e);
    }
    emax = std::max(hi, 1.0f);
    emin = std::min(lo, -1.0f);
}

using cmdkit::unitOr;

}  // namespace

QString scBracketPositioner::biteResultText(BiteResult result)
{
    switch (result) {
    case BiteResult::Built:
        return QString();
    case BiteResult::TooFewTeeth:
        return tr("The transfer bite needs at least three segmented teeth of the arch.");
    case BiteResult::NoUsedBrackets:
        return tr("No segmented tooth of the arch carries a bracket: there is no transfer bite to define.");
    case BiteResult::NoJigs:
        return tr("No used bracket has a positioning jig: the level of the transfer bite cannot be set.");
    case BiteResult::MissingMolar:
        return tr("The first molar or its jig is missing: the transfer bite of that side cannot be defined.");
    }
    return QString();
}

void scBracketPositioner::storeBiteDefinition(const QString& suffix, const std::vector<point>& definition)
{
    const QString defName = "bite_def_" + suffix, biteName = "bite_" + suffix;
    scene->removeObject(scene->getObjectByName(defName));
    scene->removeObject(scene->getObjectByName(biteName));
    scene->removeCurve(scene->getCurveByName(biteName), false);
    auto* mesh = new Mesh();
    mesh->vertices = definition;
    scene->setObject(mesh, defName, false, true);
    // The curve tool builds the centre curve and the solid; going at once, it
    // takes its handles and outlines with it and leaves both in the scene.
    const scCurve tool(biteName, definition, biteName, QColor(Qt::cyan), scene, false, false, true, false, false,
                       false);
}

scBracketPositioner::BiteResult scBracketPositioner::buildTransferBite(bool upper, bool occlusalPlane)
{
    const QString q1 = upper ? "1" : "3", q2 = upper ? "2" : "4";

    // 1. Reference plane through the frame origins of the arch's teeth.
    QList<Object3D*> teeth = scene->getAllObjectStartingWithName("tooth_" + q1);
    teeth += scene->getAllObjectStartingWithName("tooth_" + q2);
    std::vector<point> origins;
    for (Object3D* t : teeth)
        if (t->getMesh()) origins.push_back(t->getMesh()->getXrefO());
    point n, axis1, axis2, c;
    float radius = 0.0f;
    double residual = 0.0;
    if (!meshkernel::fitPlane(origins, n, axis1, axis2, c, radius, residual)) return BiteResult::TooFewTeeth;

    // 2. The normal points from the teeth toward the occlusal plane.
    if (occlusalPlane) n = upper ? point(0, -1, 0) : point(0, 1, 0);
    if (n[1] > 0.0f) n = -n;
    if (!upper) n = -n;

    // 4. Span: one tooth beyond the first and the last used bracket of the order.
    const std::vector<QString>& order = bracketbite::toothOrder(upper);
    int first = -1, last = -1;
    for (int i = 0; i < int(order.size()); ++i)
        if (scene->getMarkerByName("bracketUsed_" + order[size_t(i)])) {
            if (first < 0) first = i;
            last = i;
        }
    if (first < 0) return BiteResult::NoUsedBrackets;
    first = std::max(first - 1, 0);
    last = std::min(last + 1, int(order.size()) - 1);

    // 3. The jig point farthest toward the occlusal plane and the tooth point
    //    farthest from it, over the used brackets.
    QList<Object3D*> brackets = scene->getAllObjectStartingWithName("bracket_" + q1);
    brackets += scene->getAllObjectStartingWithName("bracket_" + q2);
    point A(0, 0, 0), B(0, 0, 0);
    float bestA = -FLT_MAX, bestB = FLT_MAX;
    bool haveJig = false, haveTooth = false;
    for (Object3D* bracket : brackets) {
        const QString tooth = bracket->getName().right(2);
        if (!scene->getMarkerByName("bracketUsed_" + tooth)) continue;
        if (Object3D* jig = scene->getObjectByName("jig_" + tooth); jig && jig->getMesh())
            for (const point& v : jig->getMesh()->vertices) {
                const float e = meshkernel::dot(v - c, n);
                if (e > bestA) {
                    bestA = e;
                    A = v;
                    haveJig = true;
                }
            }
        if (Object3D* t = scene->getObjectByName("tooth_" + tooth); t && t->getMesh())
            for (const point& v : t->getMesh()->vertices) {
                const float e = meshkernel::dot(v - c, n);
                if (e < bestB) {
                    bestB = e;
                    B = v;
                    haveTooth = true;
                }
            }
    }
    // Without them the world origin would set the bite's level.
    if (!haveTooth) return BiteResult::NoUsedBrackets;
    if (!haveJig) return BiteResult::NoJigs;

    // 5. Levels.
    const float P = meshkernel::dot(A - c, n), Q = meshkernel::dot(B - c, n);
    const float h = std::fabs(P - Q) * 0.5f;
    const point m = c + n * ((P + Q) * 0.5f);

    // 6. One curve point over each tooth of the span that has its shell.
    std::vector<point> pts;
    std::vector<const Mesh*> shells;
    for (int i = first; i <= last; ++i) {
        Object3D* t = scene->getObjectByName("tooth_" + order[size_t(i)]);
        if (!t || !t->getMesh()) continue;
        pts.push_back(meshkernel::projectPointOnPlane(m, n, t->getMesh()->getXrefO()) + n * (1.0f + h));
        shells.push_back(t->getMesh());
    }
    const int N = int(pts.size());
    if (N == 0) return BiteResult::NoUsedBrackets;

    // 7. Sections.
    std::vector<Section> sections(static_cast<size_t>(N));
    for (int i = 0; i < N; ++i) {
        point sum(0, 0, 0);
        if (i < N - 1) sum += unitOr(pts[size_t(i + 1)] - pts[size_t(i)]);
        if (i >= 1) sum += unitOr(pts[size_t(i)] - pts[size_t(i - 1)]);
        const point T = unitOr(sum);
        const point s = unitOr(meshkernel::cross(n, T));
        float emax = 1.0f, emin = -1.0f;
        sideReach(shells[size_t(i)], pts[size_t(i)], s, emax, emin);
        sections[size_t(i)] = {pts[size_t(i)], T, s * (emax * 0.5f), n * 0.001f, s * emin, n * (-1.5f * h),
                               point(1, 1, 1)};
    }

    // 8. A middle entry between neighbours.
    std::vector<Section> refined;
    refined.reserve(size_t(2 * N));
    for (int i = 0; i < N; ++i) {
        const Section& a = sections[size_t(i)];
        refined.push_back(a);
        if (i == N - 1) break;
        const Section& b = sections[size_t(i + 1)];
        refined.push_back({(a.position + b.position) * 0.5f, a.tangent, (a.side1 + b.side1) * 0.5f, a.height1,
                           (a.side2 + b.side2) * 0.5f, a.height2, point(1, 1, 1)});
    }

    // 9, 10. Definition mesh and preview.
    storeBiteDefinition(upper ? "upper" : "lower", bracketbite::definitionBlocks(refined));
    return BiteResult::Built;
}

scBracketPositioner::BiteResult scBracketPositioner::buildDigitalDistalizerTransferBite(bool left, bool visible)
{
    const QString tooth = left ? "26" : "16";
    const QString suffix = left ? "upp_left" : "upp_right";
    Object3D* toothShell = scene->getObjectByName("tooth_" + tooth);
    Object3D* jigShell = scene->getObjectByName("jig_" + tooth);
    if (!toothShell || !toothShell->getMesh() || !jigShell || !jigShell->getMesh()) return BiteResult::MissingMolar;
    const Mesh* toothMesh = toothShell->getMesh();
    const point d(0, -1, 0);

    // 1. The jig's lowest vertex and the molar's highest.
    point A(0, 0, 0), B(0, 0, 0);
    float bestA = -FLT_MAX, bestB = FLT_MAX;
    for (const point& v : jigShell->getMesh()->vertices) {
        const float e = meshkernel::dot(v, d);
        if (e > bestA) {
            bestA = e;
            A = v;
        }
    }
    for (const point& v : toothMesh->vertices) {
        const float e = meshkernel::dot(v, d);
        if (e < bestB) {
            bestB = e;
            B = v;
        }
    }

    // 2, 3. Levels and the centre point 1 mm below the lower extreme.
    const float yM = (A[1] + B[1]) * 0.5f, h = std::fabs(A[1] - B[1]) * 0.5f;
    const point C = meshkernel::projectPointOnPlane(point(0, yM, 0), d, toothMesh->getXrefO()) + d * (1.0f + h);

    // 4. Direction: the molar frame's Y axis laid into the horizontal plane.
    const point Y = toothMesh->getXrefY();
    const point t = unitOr(Y - d * meshkernel::dot(Y, d));
    const point s = unitOr(meshkernel::cross(point(0, 1, 0), t));

    // 5, 6. Three entries sharing one section.
    float emax = 1.0f, emin = -1.0f;
    sideReach(toothMesh, C, s, emax, emin);
    const Section shared{C, -t, s * (emax * 0.5f), d * 0.001f, s * emin, d * (-1.5f * h), point(1, 1, 1)};
    std::vector<Section> sections(3, shared);
    sections[0].position = C + t * 7.5f;
    sections[2].position = C - t * 7.5f;

    // 7, 8. Definition, preview and its visibility.
    storeBiteDefinition(suffix, bracketbite::definitionBlocks(sections));
    if (Object3D* preview = scene->getObjectByName("bite_" + suffix)) preview->setVisible(visible);
    return BiteResult::Built;
}
