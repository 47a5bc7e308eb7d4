// The bracket placement engine: height tables, templates, bracket frames, contact
// with the scan, the placement loops and the height update. The transfer-bite
// definitions are in scbracketpositioner_bite.cpp.
#include "scbracketpositioner.h"

#include <QColor>
#include <QDebug>
#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>

#include "BracketHeights.h"
#include "Curve3D.h"
#include "Frames.h"
#include "Marker3D.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "QuarnelBracketsStepRoth.h"
#include "QuarnelBracketsTray.h"
#include "QuarnelDigitalDistalizerConstructor.h"
#include "TreeViewFrame.h"
#include "customopenglscene.h"
#include "meshDistance.h"
#include "rt/basicraytracing.h"
#include "commandkit.h"

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::rtCore;
using meshkernel::xform;

namespace {

using cmdkit::digitValue;

// The digit is looked for anywhere in the number, so "16" and "46" both match, while toothIndex()
// reads only the last character. The two agree as long as the quadrant digit is not 6.
bool isMolar(const QString& tooth) { return tooth.contains(QLatin1Char('6')); }

// Half the height of the band of a crown whose width along the arch places a
// bracket (mm).
constexpr float kCrownBand = 0.75f;

// The vertex with the largest projection on the direction (the first among
// equal ones), as the scene object reports it.
point extremeAlong(Object3D* object, const point& direction)
{
    float lo = 0.0f, hi = 0.0f;
    point loPoint, hiPoint;
    object->limitsAlongDirection(direction, lo, hi, loPoint, hiPoint);
    return hiPoint;
}

// Moves a template into the placement and gives it the bracket frame.
void frameTemplate(Mesh* m, const xform& A, const point& origin, const point& xAxis, const point& zAxis)
{
    meshkernel::apply_xform(m, A, true, true);
    // The roles of the axes shift here: the mesh's Y is the zAxis argument (outward) and its Z is
    // the cross product. Code that reads the frame back, as updateBracketsPositions() does, has to
    // pass the mesh's Y where a zAxis is expected.
    m->setXref(origin, origin, xAxis, zAxis, meshkernel::cross(xAxis, zAxis));
}

// One pointer for the whole process, consulted by each positioner. It is borrowed: the source has
// to stay alive until another one, or null, is set.
const scBracketPositioner::TemplateSource* templateSource = nullptr;

}  // namespace

void scBracketPositioner::setTemplateSource(const TemplateSource* source) { templateSource = source; }

// ---- construction ----

scBracketPositioner::scBracketPositioner(CustomOpenGLScene* scene, BracketFamily family, int variant,
                                         float molarOffset)
    : scene(scene), family(family), jigsEnabled(unsigned(family) < 3u), variant(variant), molarOffset(molarOffset)
{
}

scBracketPositioner::~scBracketPositioner() = default;

// The unsigned cast folds both bounds into one comparison: Step (0) gives -3, which wraps to a
// huge value and fails, while Roth022 (6) gives 3 and passes.
bool scBracketPositioner::usesMidToothPositioning() const { return unsigned(int(family) - 3) < 4u; }

bool scBracketPositioner::isUpperTooth(const QString& tooth)
{
    return tooth.isEmpty() || digitValue(tooth.front()) < 3;
}

int scBracketPositioner::toothIndex(const QString& tooth) { return tooth.isEmpty() ? 0 : digitValue(tooth.back()); }

float scBracketPositioner::getStandardHeight(bool upper, int row, int column) const
{
    // The table is read by row and column from several callers; an index outside
    // it is refused rather than read past the table.
    if (row < 0 || row >= bracketheights::kRows || column < 0 || column >= bracketheights::kTeeth)
        return std::numeric_limits<float>::quiet_NaN();
    // Columns count from 0 but the table function takes the tooth index, which counts from 1:
    // column 5 reads the first molar, tooth index 6.
    return bracketheights::height(upper, row, column + 1);
}

// ---- templates ----

Mesh* scBracketPositioner::getBracketTemplateModel(int element, const QString& tooth, int variant,
                                                   bool alternateMolar) const
{
    if (element < BracketElement || element > CutElement) element = BracketElement;
    // An installed source answers before any library is asked, with the element number already
    // brought into range above. The family matters here only for being one of the seven.
    if (templateSource) return unsigned(family) < 7u ? templateSource->model(element, tooth, variant, alternateMolar) : nullptr;
    switch (family) {
    case Step:
    // These two families use the variant for the cut alone; their bracket, base and jig depend on
    // the tooth only.
    case Roth: {
        const bool step = family == Step;
        switch (element) {
        case BaseElement:
            return step ? QuarnelBracketsStepConstructor::getBracketsBase(tooth)
                        : QuarnelBracketsRothConstructor::getBracketsBase(tooth);
        case JigElement:
            return step ? QuarnelBracketsStepConstructor::getJig(tooth) : QuarnelBracketsRothConstructor::getJig(tooth);
        case CutElement:
            return step ? QuarnelBracketsStepConstructor::getCut(tooth, variant)
                        : QuarnelBracketsRothConstructor::getCut(tooth, variant);
        default:
            return step ? QuarnelBracketsStepConstructor::getBrackets(tooth)
                        : QuarnelBracketsRothConstructor::getBrackets(tooth);
        }
    }
    case DigitalDistalizer:
        switch (element) {
        case BaseElement:
            return QuarnelDigitalDistalizerConstructor::getBracketsBase(tooth, variant);
        // Only molars have a true jig in this family. On other teeth the hook base takes its
        // place, so callers handle it as a jig, collision test included.
        case JigElement:
            return isMolar(tooth) ? QuarnelDigitalDistalizerConstructor::getJig(tooth)
                                  : QuarnelDigitalDistalizerConstructor::getHookBase(tooth, variant);
        case CutElement:
            return QuarnelDigitalDistalizerConstructor::getCut(tooth, variant);
        // A molar ignores the variant and picks between parts 0 and 3 by the flag; other teeth
        // ignore the flag. Tooth "16" with alternateMolar gives 3, tooth "13" with variant 2 gives
        // 2.
        default:
            return QuarnelDigitalDistalizerConstructor::getBrackets(
                tooth, isMolar(tooth) ? (alternateMolar ? 3 : 0) : variant);
        }
    case MBT018:
    case MBT022:
    case Roth018:
    case Roth022: {
        // These families have no jig: element 2 yields the bracket.
        using Getter = Mesh* (*)(QString);
        struct Tray {
            Getter bracket, base, cut;
        };
        static const Tray trays[4] = {
            {QuarnelBracketsMBT_MD_018::getBrackets, QuarnelBracketsMBT_MD_018::getBracketsBase,
             QuarnelBracketsMBT_MD_018::getCut},
            {QuarnelBracketsMBT_MD_022::getBrackets, QuarnelBracketsMBT_MD_022::getBracketsBase,
             QuarnelBracketsMBT_MD_022::getCut},
            {QuarnelBracketsRoth_MD_018::getBrackets, QuarnelBracketsRoth_MD_018::getBracketsBase,
             QuarnelBracketsRoth_MD_018::getCut},
            {QuarnelBracketsRoth_MD_022::getBrackets, QuarnelBracketsRoth_MD_022::getBracketsBase,
             QuarnelBracketsRoth_MD_022::getCut},
        };
        // The rows of the array follow the order of the enum from MBT018 on: Roth018 (5) reads row
        // 2. A new or reordered family has to change both together.
        const Tray& t = trays[int(family) - 3];
        if (element == BaseElement) return t.base(tooth);
        if (element == CutElement) return t.cut(tooth);
        return t.bracket(tooth);
    }
    }
    return nullptr;
}

point scBracketPositioner::getBracketTemplateModelBaseNormal(const QString& tooth) const
{
    point n(0, 0, 0);
    // Molars skip this branch even when a template source is set: their normal is taken from the
    // base mesh itself, which getBracketTemplateModel() then fetches from that same source.
    if (!isMolar(tooth) && templateSource) {
        if (unsigned(family) < 7u) n = templateSource->baseNormal(tooth);
    } else if (!isMolar(tooth)) {
        switch (family) {
        case Step:
            n = QuarnelBracketsStepConstructor::getBracketsBaseNormal(tooth);
            break;
        case Roth:
            n = QuarnelBracketsRothConstructor::getBracketsBaseNormal(tooth);
            break;
        case DigitalDistalizer:
            n = QuarnelDigitalDistalizerConstructor::getBracketsBaseNormal(tooth);
            break;
        case MBT018:
        case MBT022:
        case Roth018:
        case Roth022:
            n = point(0, 1, 0);
            break;
        }
    } else if (std::unique_ptr<Mesh> base{getBracketTemplateModel(BaseElement, tooth, 0, false)}) {
        // Summing the face normals averages out the curvature of the base, and subtracting them
        // turns the result to the opposite side from the one the faces look to. The base is a new
        // mesh, freed at the end of this branch.
        for (int f = 0; f < int(base->faces.size()); ++f) n -= base->trinorm(f);
    }
    return meshkernel::normalize(n);
}

// ---- height tables ----

bool scBracketPositioner::crownHalfHeight(const QString& tooth, Object3D* toothObject, float& halfHeight) const
{
    if (!toothObject || !toothObject->getMesh()) return false;
    const Curve3D* margin = scene->getCurveByName("marginLine_" + tooth);
    if (!margin) return false;
    const std::vector<point> p = margin->getTessellation(false);
    const int n = int(p.size());
    if (n < 2) return false;
    const Mesh* mesh = toothObject->getMesh();
    const point O = mesh->getXrefO(), X = mesh->getXrefX(), Y = mesh->getXrefY(), Z = mesh->getXrefZ();
    const point T = extremeAlong(toothObject, Z);

    // Crossings of the closed margin polygon with the mid plane through O normal to Y.
    std::vector<point> crossings;
    // The modulo joins the last point to the first, so the gap at the end of the curve is searched
    // too. Two crossings are enough, since a closed loop around the tooth passes the mid plane
    // once on the outer and once on the inner side.
    for (int i = 0; i < n && crossings.size() < 2; ++i) {
        const point& a = p[size_t(i)];
        const point& b = p[size_t((i + 1) % n)];
        const float sa = meshkernel::dot(a - O, Y), sb = meshkernel::dot(b - O, Y);
        const float dy = meshkernel::dot(b - a, Y);
        // Linear interpolation to the plane: with a at -1 and b at 3 along Y, dy is 4 and the
        // crossing lies 1/4 of the way from a to b. The test on dy drops segments parallel to the
        // plane, which would divide by zero.
        if (sa * sb <= 0.0f && dy != 0.0f) crossings.push_back(a + (b - a) * (meshkernel::dot(O - a, Y) / dy));
    }
    if (crossings.empty()) return false;
    point M;
    // The margin point wanted is the one on the outer side, where X is positive. The order of the
    // crossings depends on where the curve starts, so the second is taken when the first is not
    // outside.
    if (meshkernel::dot(crossings[0] - O, X) > 0.0f)
        M = crossings[0];
    else if (crossings.size() > 1)
        M = crossings[1];
    else
        return false;
    // Only the part along the tooth axis counts: an incisal extreme 8 mm above the margin point
    // gives 4 mm, however far apart the two lie sideways. The output is written only once the
    // value is known to be finite.
    const float h = meshkernel::dot(T - M, Z) * 0.5f;
    if (!std::isfinite(h)) return false;
    halfHeight = h;
    return true;
}

int scBracketPositioner::getBestTableMatch(bool upper) const
{
    int votes[bracketheights::kRows] = {0, 0, 0, 0, 0};
    for (Object3D* shell : scene->getAllObjectStartingWithName("tooth")) {
        // The tooth number is the last two characters of the shell's name: "tooth_16" gives "16".
        const QString tooth = shell->getName().right(2);
        const int k = toothIndex(tooth);
        if (isUpperTooth(tooth) != upper || k < 1 || k > bracketheights::kTeeth) continue;
        if (!scene->getMarkerByName("toothUsed_" + tooth)) continue;
        float h = 0.0f;
        if (!crownHalfHeight(tooth, shell, h)) continue;
        float d[bracketheights::kRows];
        float m = FLT_MAX;
        for (int r = 0; r < bracketheights::kRows; ++r) {
            d[r] = std::fabs(bracketheights::height(upper, r, k) - h);
            m = std::min(m, d[r]);
        }
        // A tooth votes for each row that is equally near: a half-height of 4.25 between rows of
        // 4.0 and 4.5 gives both a vote. Comparing with the minimum itself works without a
        // tolerance because m is one of the values in d.
        for (int r = 0; r < bracketheights::kRows; ++r)
            if (d[r] <= m) ++votes[r];
    }
    int best = 0;
    // Only a strictly larger count replaces the best row, which is how ties fall to the lower one:
    // votes of 2, 3, 3, 0, 0 choose row 1.
    for (int r = 1; r < bracketheights::kRows; ++r)
        if (votes[r] > votes[best]) best = r;
    return best;
}

int scBracketPositioner::getBestTableToothMatch(const QString& tooth, float height) const
{
    const int k = toothIndex(tooth);
    if (k < 1 || k > bracketheights::kTeeth) return -1;
    const bool upper = isUpperTooth(tooth);
    float d[bracketheights::kRows];
    float m = FLT_MAX;
    for (int r = 0; r < bracketheights::kRows; ++r) {
        d[r] = std::fabs(bracketheights::height(upper, r, k) - height);
        m = std::min(m, d[r]);
    }
    // Walking down from the last row makes the higher row win a tie, the reverse of
    // getBestTableMatch(). If the height is NaN, each difference is NaN, m stays at FLT_MAX, no
    // comparison holds and the loop falls through to -1.
    for (int r = bracketheights::kRows - 1; r >= 0; --r)
        if (d[r] <= m) return r;
    return -1;
}

// ---- bracket frame and contact ----

bool scBracketPositioner::evalBracketWCS(const QString& tooth, Object3D* toothObject, rtCore* rt, float height,
                                         point& origin, point& xAxis, point& zAxis, float along, bool centre) const
{
    if (!toothObject || !toothObject->getMesh() || !rt) return false;
    const Mesh* mesh = toothObject->getMesh();
    const point O = mesh->getXrefO(), X = mesh->getXrefX(), Y = mesh->getXrefY(), Z = mesh->getXrefZ();
    const point T = extremeAlong(toothObject, Z);
    // A negative height is a request, not a distance; the mid-tooth families and the distalizer
    // pass -1 to get here.
    if (height < 0.0f) {
        // Without a measured crown the point would sit beyond the incisal edge.
        float half = 0.0f;
        if (!crownHalfHeight(tooth, toothObject, half)) return false;
        height = half;
    }
    // The height is counted down from the incisal extreme, but the point stays on the axis through
    // O. With the extreme 9 mm above O and a height of 4, C lies 5 mm above O.
    point C = O + Z * (meshkernel::dot(T - O, Z) - height);
    // Along the arch the bracket goes to the middle of the crown's buccal face
    // at its height, as the crown was cut out (the fitted frame's origin can
    // lie off it by a millimetre on a crown unlike the template).
    float lo = FLT_MAX, hi = -FLT_MAX;
    // The band reaches 0.75 mm to either side of C, and vertices behind the frame's origin are
    // left out so that the inner face does not shift the middle.
    for (const point& v : mesh->vertices) {
        if (std::fabs(meshkernel::dot(v - C, Z)) > kCrownBand || meshkernel::dot(v - O, X) < 0.0f) continue;
        const float s = meshkernel::dot(v - O, Y);
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    // An empty band leaves lo above hi, and the point then stays on the frame's axis. Otherwise C
    // moves to the midpoint: a face from -2 to 4 along Y puts it at 1. The shift by `along` comes
    // afterwards, so it is measured from that midpoint.
    if (centre && lo < hi) C = C + Y * (0.5f * (lo + hi) - meshkernel::dot(C - O, Y));
    C = C + Y * along;
    // The bracket sits on its own crown: the ray meets the tooth's surface
    // (on the whole scan it could meet a crowded neighbour first).
    const point start = C + X * 50.0f;
    rtCore own(mesh);
    point P;
    if (own.hit(start, -X, 0.0f, 1e10f, true) || own.hit(start, -X, 0.0f, 1e10f, false))
        P = start - X * own.getDistance();
    else if (rt->hit(start, -X, 0.0f, 1e10f, true))
        P = start - X * rt->getDistance();
    else
        return false;

    point n(0, 0, 0);
    toothObject->getLocalNormalByPoint(P, n, 2.0f);
    meshkernel::normalize(n);
    // With Z the tooth axis, v is the outward direction to P with its axial part removed, w = Z x
    // v runs sideways, and u = n x w is the tooth axis tilted until it lies in the surface. For Z
    // = (0,0,1) and v = n = (1,0,0), w is (0,1,0) and u is (0,0,1), the tooth axis itself.
    point v = (P - O) - Z * meshkernel::dot(P - O, Z);
    meshkernel::normalize(v);
    const point w = meshkernel::normalized(meshkernel::cross(Z, v));
    const point u = meshkernel::normalized(meshkernel::cross(n, w));
    // The outputs are written only from here on, after the last possible failure, so a caller's
    // values survive a false return.
    origin = P;
    xAxis = u;
    // A first molar takes the surface normal as its outward axis and so follows the local turn of
    // the face. For other teeth Y x u is perpendicular to the tooth's Y, so a slanting surface
    // tips the bracket but does not turn it toward a neighbour.
    zAxis = toothIndex(tooth) == 6 ? n : meshkernel::normalized(meshkernel::cross(Y, u));
    return true;
}

xform scBracketPositioner::getBracketPosition(const QString& tooth, rtCore* rt, point origin, point xAxis,
                                              point zAxis, bool translationOnly, bool* ok) const
{
    if (ok) *ok = false;
    std::unique_ptr<Mesh> base(getBracketTemplateModel(BaseElement, tooth, 0, false));
    if (!base || !rt) return xform();
    const point b = getBracketTemplateModelBaseNormal(tooth);
    base->need_bbox();
    // The centre of the base's box is the template point that goes to the frame's origin. The base
    // normal goes to zAxis, and its cross product with the template's Z goes to xAxis; for a
    // normal of (0,1,0) that is (1,0,0). The normal must therefore not be parallel to the
    // template's Z.
    const point c = base->bbox.valid ? (base->bbox.min + base->bbox.max) * 0.5f : point(0, 0, 0);
    const xform A = meshkernel::WCStoWCS(c, meshkernel::cross(b, point(0, 0, 1)), b, origin, xAxis, zAxis);

    // The distance the base travels along -zAxis until its first vertex meets the
    // surface; negative when the base already dips into it.
    float d = std::numeric_limits<float>::infinity();
    for (const point& p : base->vertices) {
        const point q = A * p;
        // The range starts at -30 so that vertices already below the surface also find it. The
        // smallest distance wins: with 0.4, 0.3 and -0.1 the base is moved 0.1 mm outward, and no
        // vertex that found the surface is pushed through it.
        if (rt->hit(q, -zAxis, -30.0f, 30.0f, true)) d = std::min(d, rt->getDistance());
    }
    if (!std::isfinite(d)) return xform();
    if (ok) *ok = true;
    const xform T = xform::translation(zAxis * -d);
    // The contact distance is always measured with A applied, so the bare translation fits only
    // templates that already stand in the frame.
    return translationOnly ? T : T * A;
}

bool scBracketPositioner::bracketsMeet(const Mesh* a, const Mesh* b)
{
    if (!a || !b || a->vertices.empty() || b->vertices.empty()) return false;
    point loA = a->vertices[0], hiA = loA, loB = b->vertices[0], hiB = loB;
    for (const point& p : a->vertices)
        for (int k = 0; k < 3; ++k) loA[k] = std::min(loA[k], p[k]), hiA[k] = std::max(hiA[k], p[k]);
    for (const point& p : b->vertices)
        for (int k = 0; k < 3; ++k) loB[k] = std::min(loB[k], p[k]), hiB[k] = std::max(hiB[k], p[k]);
    // Boxes separated along a single axis settle the question cheaply, before any distance
    // structure is built.
    for (int k = 0; k < 3; ++k)
        if (loA[k] > hiB[k] || loB[k] > hiA[k]) return false;
    // Both directions are needed: when a small bracket lies wholly inside a larger one, only the
    // small one has vertices inside the other.
    return jigCollides(a, b) || jigCollides(b, a);
}

bool scBracketPositioner::jigCollides(const Mesh* jig, const Mesh* tooth)
{
    if (!jig || !tooth || jig->faces.empty() || tooth->vertices.empty()) return false;
    // A vertex inside the closed jig lies inside its box: the distance structure
    // is asked only there. The answer does not depend on the order of the walk.
    point lo = jig->vertices[0], hi = jig->vertices[0];
    for (const point& p : jig->vertices)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    const meshkernel::meshDistance distance(jig);
    // The flag only ever goes from false to true, so relaxed access is enough and threads may set
    // it in any order. A parallel loop cannot be left early, so the remaining iterations skip
    // their work once it is set.
    std::atomic<bool> inside{false};
    const long n = long(tooth->vertices.size());
#pragma omp parallel for schedule(static)
    for (long i = 0; i < n; ++i) {
        if (inside.load(std::memory_order_relaxed)) continue;
        const point& v = tooth->vertices[size_t(i)];
        if (v[0] < lo[0] || v[1] < lo[1] || v[2] < lo[2] || v[0] > hi[0] || v[1] > hi[1] || v[2] > hi[2]) continue;
        // Negative means inside. A vertex exactly on the jig's surface has distance 0 and is not a
        // collision, so mere touching is allowed.
        if (distance.getSignedDistanceFrom(v) < 0.0f) inside.store(true, std::memory_order_relaxed);
    }
    return inside.load();
}

// All or nothing: the meshes are held by smart pointers until each required one exists, and only
// then released into `out`, whose owner must delete them. Asking for jigRequired without withJig
// can only fail.
bool scBracketPositioner::placeTemplates(const QString& tooth, rtCore* rt, const point& origin, const point& xAxis,
                                         const point& zAxis, bool withJig, bool jigRequired, bool cutRequired,
                                         Placed& out) const
{
    bool ok = false;
    // The contact is worked out from the base alone, and the same transform then moves bracket,
    // jig and cut, which keeps their positions relative to each other as in the library.
    const xform A = getBracketPosition(tooth, rt, origin, xAxis, zAxis, false, &ok);
    if (!ok) return false;
    std::unique_ptr<Mesh> bracket(getBracketTemplateModel(BracketElement, tooth, 0, false));
    std::unique_ptr<Mesh> jig(withJig ? getBracketTemplateModel(JigElement, tooth, 0, false) : nullptr);
    std::unique_ptr<Mesh> cut(getBracketTemplateModel(CutElement, tooth, variant, false));
    if (!bracket || (jigRequired && !jig) || (cutRequired && !cut)) return false;
    for (Mesh* m : {bracket.get(), jig.get(), cut.get()})
        if (m) frameTemplate(m, A, origin, xAxis, zAxis);
    out.bracket = bracket.release();
    out.jig = jig.release();
    out.cut = cut.release();
    return true;
}

// ---- placement loops ----

bool scBracketPositioner::getBracketsPositioned(bool upper, int row, std::vector<QString>& teeth,
                                                std::vector<Mesh*>& brackets, std::vector<Mesh*>& jigs,
                                                std::vector<Mesh*>& cuts, std::vector<bool>& jigCollisions)
{
    if (row < 0 || row >= bracketheights::kRows) return false;
    const QList<Object3D*> shells = scene->getAllObjectStartingWithName("tooth");
    Object3D* arch = scene->getObjectByName(upper ? "upperArch" : "lowerArch");
    if (!arch || !arch->getMesh()) return false;

    // One caster over the whole scan serves every tooth of the arch.
    rtCore rt(arch->getMesh());
    // The meshes are plain pointers and copying an entry copies only the pointers, so at any time
    // just one copy may count as their owner.
    struct OnTooth {
        QString tooth;
        Object3D* shell;
        float height, along = 0.0f;
        Placed placed;
    };
    std::vector<OnTooth> placedTeeth;
    // Evaluates the frame and builds a new set of parts, and frees the entry's old set only once
    // the new one exists. A failed attempt leaves the entry as it was.
    auto place = [&](OnTooth& t) {
        point P, x, z;
        Placed placed;
        if (!evalBracketWCS(t.tooth, t.shell, &rt, t.height, P, x, z, t.along) ||
            !placeTemplates(t.tooth, &rt, P, x, z, jigsEnabled, jigsEnabled, true, placed))
            return false;
        for (Mesh* m : {t.placed.bracket, t.placed.jig, t.placed.cut}) delete m;
        t.placed = placed;
        return true;
    };
    for (Object3D* shell : shells) {
        const QString tooth = shell->getName().right(2);
        const int k = toothIndex(tooth);
        if (isUpperTooth(tooth) != upper || k < 1 || k > 6 || !shell->getMesh()) continue;
        // For the mid-tooth families the -1 makes evalBracketWCS() measure the crown, and the
        // table row has no effect beyond the range check above.
        OnTooth t{tooth, shell, usesMidToothPositioning() ? -1.0f : bracketheights::height(upper, row, k)};
        if (!place(t)) {
            qDebug() << "Failed brackets" << tooth;
            continue;
        }
        placedTeeth.push_back(t);
    }

    // Brackets that meet are moved apart along the arch, a quarter of a
    // millimetre at a time, each away from the other along its tooth's Y (a
    // bracket between two others may be pushed back and forth: the rounds
    // are counted).
    constexpr float kStep = 0.25f, kFarthest = 1.0f;
    // The rounds end early once a whole pass moves nothing. Brackets that still meet after the
    // last round, or that have reached their limit, stay where they are and are returned all the
    // same.
    constexpr int kRounds = 8;
    bool moved = true;
    for (int round = 0; round < kRounds && moved; ++round) {
        moved = false;
        // Each pair is tested, not only neighbours in the list, because the shells come in scene
        // order and not in arch order.
        for (size_t i = 0; i < placedTeeth.size(); ++i)
            for (size_t j = i + 1; j < placedTeeth.size(); ++j) {
                OnTooth& a = placedTeeth[i];
                OnTooth& b = placedTeeth[j];
                if (!bracketsMeet(a.placed.bracket, b.placed.bracket)) continue;
                // Both centres are read before either bracket moves, so the second one's direction
                // does not depend on the first one's new place.
                const point ca = a.placed.bracket->getXrefO(), cb = b.placed.bracket->getXrefO();
                for (OnTooth* t : {&a, &b}) {
                    const point away = t == &a ? ca - cb : cb - ca;
                    // A tooth's Y may point either way along the arch, so the sign is taken from
                    // the projection: if `away` measures -3 along Y, the side is -1 and `along`
                    // goes from 0 to -0.25.
                    const float side = meshkernel::dot(away, t->shell->getMesh()->getXrefY()) >= 0.0f ? 1.0f : -1.0f;
                    // Four steps reach 1.0 mm and a fifth is refused; the small tolerance keeps
                    // rounding from refusing the fourth. Stepping back toward the middle remains
                    // possible at the limit.
                    if (std::fabs(t->along + side * kStep) > kFarthest + 1e-4f) continue;
                    // The trial starts as a copy, so its mesh pointers are cleared at once:
                    // place() deletes whatever the entry holds, and would otherwise free meshes
                    // that *t still uses.
                    OnTooth trial = *t;
                    trial.placed = Placed();
                    trial.along += side * kStep;
                    if (!place(trial)) continue;
                    // The old parts are freed only after the trial has succeeded. The assignment
                    // that follows hands the new ones to *t, and the trial goes out of scope
                    // without deleting them.
                    for (Mesh* m : {t->placed.bracket, t->placed.jig, t->placed.cut}) delete m;
                    *t = trial;
                    moved = true;
                }
            }
    }

    // Ownership passes to the caller here. Collisions are tested at this point because only now
    // are the final positions known, and each jig is tested against its own tooth alone.
    for (OnTooth& t : placedTeeth) {
        brackets.push_back(t.placed.bracket);
        if (jigsEnabled) {
            jigs.push_back(t.placed.jig);
            jigCollisions.push_back(jigCollides(t.placed.jig, t.shell->getMesh()));
        }
        cuts.push_back(t.placed.cut);
        teeth.push_back(t.tooth);
    }
    return true;
}

bool scBracketPositioner::getDigitalDistalizerPositioned(const std::vector<QString>& teeth,
                                                         std::vector<Mesh*>& brackets, std::vector<Mesh*>& jigs,
                                                         std::vector<Mesh*>& cuts, std::vector<bool>& jigCollisions)
{
    for (const QString& tooth : teeth) {
        if (tooth.isEmpty()) continue;
        Object3D* shell = scene->getObjectByName("tooth_" + tooth);
        if (!shell || !shell->getMesh()) continue;
        Object3D* temporary = nullptr;
        // Only molars are grown, and on a copy, so the patient's shell is unchanged. The name
        // "temp_tooth" does not begin with "tooth", which keeps the copy out of the loops that
        // collect shells by that prefix.
        if (isMolar(tooth) && molarOffset > 0.0f) {
            // The molar part sits on the tooth grown by the band offset.
            auto* grown = new Mesh(shell->getMesh(), false, false);
            meshkernel::offset(grown, molarOffset);
            // A copy left under this name is removed first, so the scene holds at most the current
            // one.
            scene->removeObject(scene->getObjectByName("temp_tooth"));
            temporary = scene->setObject(grown, "temp_tooth", false, true);
            if (temporary) shell = temporary;
        }
        {
            // The inner block ends the caster's life before the temporary tooth, whose mesh it was
            // built on, is removed.
            rtCore rt(shell->getMesh());
            point P, x, z;
            Placed placed;
            // The distalizer's parts keep the frame's own place along the
            // arch, which its layout is built around.
            if (evalBracketWCS(tooth, shell, &rt, -1.0f, P, x, z, 0.0f, false) &&
                placeTemplates(tooth, &rt, P, x, z, true, false, false, placed)) {
                brackets.push_back(placed.bracket);
                cuts.push_back(placed.cut);
                // The entry is added for a missing jig too, as false, to keep the four lists in
                // step. The test runs against the grown tooth when there is one, since that is the
                // surface the part was seated on.
                jigCollisions.push_back(placed.jig && jigCollides(placed.jig, shell->getMesh()));
                jigs.push_back(placed.jig);
            }
        }
        if (temporary) scene->removeObject(temporary);
    }
    return true;
}

bool scBracketPositioner::updateBracketsPositions(bool upper, float heightDelta, const QString& skipTooth)
{
    const TreeElement jigGroup = upper ? UPPER_JIGS : LOWER_JIGS;
    TreeViewFrame* panel = scene->getTreeViewUI();
    for (Object3D* shell : scene->getAllObjectStartingWithName("tooth")) {
        const QString tooth = shell->getName().right(2);
        const int k = toothIndex(tooth);
        if (isUpperTooth(tooth) != upper || k < 1 || k > 6 || tooth == skipTooth || !shell->getMesh()) continue;
        Object3D* oldBracket = scene->getObjectByName("bracket_" + tooth);
        if (!oldBracket || !oldBracket->getMesh()) continue;
        const Mesh* frame = oldBracket->getMesh();
        // Copied out as values because the old bracket is removed further down. The mesh's Y is
        // the outward axis and goes to placeTemplates() as its zAxis.
        const point X = frame->getXrefX(), Y = frame->getXrefY();
        // The shift starts from the bracket's present origin, not from a table height, so repeated
        // updates add up and a bracket's individual placement is kept. A positive delta moves it
        // toward the incisal edge.
        const point O = frame->getXrefO() + shell->getMesh()->getXrefZ() * heightDelta;

        Placed placed;
        {
            rtCore rt(shell->getMesh());
            // The new parts are built before anything is removed, so a tooth that cannot be placed
            // keeps its old bracket, jig and cut. Only the bracket is required here.
            if (!placeTemplates(tooth, &rt, O, X, Y, jigsEnabled, false, false, placed)) continue;
        }
        const bool bracketVisible = oldBracket->isVisible();
        const float bracketOpacity = oldBracket->getOpacity();
        scene->removeObject(oldBracket);
        Object3D* oldJig = scene->getObjectByName("jig_" + tooth);
        // The panel's setting serves as the default for a jig that had no predecessor; a replaced
        // jig passes on its own visibility below.
        bool jigVisible = panel ? panel->isElementVisible(jigGroup) : true;
        // A jig the library lacks leaves the old one in place.
        if (oldJig && (placed.jig || !jigsEnabled)) {
            jigVisible = oldJig->isVisible();
            scene->removeObject(oldJig);
        }
        // The panel keeps opacity in percent while the scene object takes a fraction: 40 becomes
        // 0.4.
        const float jigOpacity = panel ? panel->getElementOpacity(jigGroup) * 0.01f : 1.0f;

        if (Object3D* b = scene->setObject(placed.bracket, "bracket_" + tooth, false, false)) {
            b->setObjectMetallic(bracketOpacity);
            b->setVisible(bracketVisible);
        }
        if (placed.jig) {
            if (Object3D* j = scene->setObject(placed.jig, "jig_" + tooth, false, true)) {
                j->setOpacity(jigOpacity);
                j->setVisible(jigVisible);
                j->setUniformColor(jigCollides(j->getMesh(), shell->getMesh()) ? QColor(Qt::red) : QColor(Qt::blue));
            }
        }
        // As with the jig, a cut the library does not have leaves the old one in the scene.
        if (placed.cut) {
            scene->removeObject(scene->getObjectByName("cut_" + tooth));
            scene->setObject(placed.cut, "cut_" + tooth, false, true);
        }
    }
    return true;
}

// ---- design markers ----

namespace bracketmarkers {

Marker3D* place(CustomOpenGLScene* scene, const QString& name, float x, const QColor& colour)
{
    const point at(x, 0, 0);
    // An existing marker only changes position; the colour passed in counts for a new one alone.
    if (Marker3D* m = scene->getMarkerByName(name)) {
        m->setPos(at.data());
        return m;
    }
    Marker3D* m = scene->setMarker(at.data(), 0.0f, colour, name, QString(), QString(), 1.0f);
    if (!m) return nullptr;
    m->setRefPoint(true);
    m->setPickable(false);
    m->setVisible(false);
    return m;
}

int value(const CustomOpenGLScene* scene, const QString& name, int missing)
{
    const Marker3D* m = scene->getMarkerByName(name);
    // The cast drops the fraction toward zero, so 2.9 reads as 2. Whole numbers of the size used
    // here are held exactly in a float and come back unchanged.
    return m ? int(m->getMarkerPoint()[0]) : missing;
}

}  // namespace bracketmarkers
