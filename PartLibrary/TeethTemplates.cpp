#include "TeethTemplates.h"

#include <QByteArray>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "Frames.h"
#include "MeshRemove.h"
#include "MeshTransforms.h"
#include "PartTables.h"
#include "RotationBetween.h"
#include "cleaner.h"
#include "selectors.h"
#include "shared.h"
#include "specialtools.h"

using meshkernel::KDtree;
using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

namespace {

bool validNumbers(int quadrant, int tooth) { return quadrant >= 1 && quadrant <= 4 && tooth >= 1 && tooth <= 8; }

bool upperSet(int quadrant) { return quadrant <= 2; }

// Quadrants 2 and 4 use the stored templates mirrored in y.
bool mirroredQuadrant(int quadrant) { return quadrant == 2 || quadrant == 4; }

// One record of the landmark table: set (0 upper, 1 lower), tooth, kind and
// the point on the stored template.
struct LandmarkRecord {
    int32_t set, tooth, kind;
    float x, y, z;
};
static_assert(sizeof(LandmarkRecord) == 24, "landmark records are 24 bytes");

point mid(const point& a, const point& b) { return (a + b) * 0.5f; }

// d without its component along u, normalised; (1, 0, 0) when nothing is left.
point horizontal(const point& d, const point& u)
{
    point h = d - u * dot(d, u);
    if (len2(h) == 0.0f) return point(1, 0, 0);
    return meshkernel::normalized(h);
}

point applyDirection(const xform& m, const point& d) { return m * d; }

// The midpoint of a placed template's cervical border between its buccal and
// lingual sides: the border vertices farthest out along the bucco-lingual
// direction (the placed x axis) near the crown's mesio-distal middle.
point cervicalMidpoint(const Mesh& crown, const xform& placementDirections)
{
    const point across = placementDirections * point(1, 0, 0), along = placementDirections * point(0, 1, 0);
    std::map<std::pair<int, int>, int> edges;
    for (const auto& f : crown.faces)
        for (int k = 0; k < 3; ++k) ++edges[{std::min(f[k], f[(k + 1) % 3]), std::max(f[k], f[(k + 1) % 3])}];
    std::vector<int> border;
    for (const auto& [e, n] : edges)
        if (n == 1) border.push_back(e.first), border.push_back(e.second);
    if (border.empty()) return point(0, 0, 0);
    float lo = 1e30f, hi = -1e30f;
    for (int v : border) {
        const float s = dot(crown.vertices[size_t(v)], along);
        lo = std::min(lo, s), hi = std::max(hi, s);
    }
    const float middle = (lo + hi) / 2, band = 0.15f * (hi - lo);
    point buccal, lingual;
    float mostBuccal = 1e30f, mostLingual = -1e30f;
    for (int v : border) {
        const point& p = crown.vertices[size_t(v)];
        if (std::fabs(dot(p, along) - middle) > band) continue;
        const float s = dot(p, across);
        if (s < mostBuccal) mostBuccal = s, buccal = p;
        if (s > mostLingual) mostLingual = s, lingual = p;
    }
    return mid(buccal, lingual);
}

// The border loop of the mesh through vertex v, in order; empty when v lies on
// no border or the border is not a simple loop there.
std::vector<int> borderLoopThrough(Mesh* mesh, int v)
{
    mesh->need_adjacentfaces(false);
    auto borderNeighbours = [&](int x) {
        std::map<int, int> uses;
        for (int f : mesh->adjacentfaces[size_t(x)])
            for (int k = 0; k < 3; ++k) {
                const int w = mesh->faces[size_t(f)][k];
                if (w != x) ++uses[w];
            }
        std::vector<int> out;
        for (const auto& [w, n] : uses)
            if (n == 1) out.push_back(w);
        return out;
    };
    std::vector<int> loop;
    if (v < 0 || size_t(v) >= mesh->vertices.size()) return loop;
    std::vector<int> next = borderNeighbours(v);
    if (next.size() != 2) return loop;
    int previous = v, current = next[0];
    loop.push_back(v);
    while (current != v && loop.size() <= mesh->vertices.size()) {
        loop.push_back(current);
        next = borderNeighbours(current);
        if (next.size() != 2) return {};
        const int following = next[0] == previous ? next[1] : next[0];
        previous = current;
        current = following;
    }
    if (current != v) return {};
    return loop;
}

// The arch vertices the points snap to (within squared distance 0.1, points
// without one are dropped), as positions and as the loop of their indices.
std::vector<point> snapToArch(const Mesh* arch, const KDtree* tree, const std::vector<point>& points,
                              std::vector<int>& loop)
{
    loop.clear();
    std::vector<point> onArch;
    for (const point& p : points) {
        const int v = tree->closest_to_pt_idx(p.data(), 0.1f);
        if (v < 0) continue;
        loop.push_back(v);
        onArch.push_back(arch->vertices[size_t(v)]);
    }
    return onArch;
}

double degreesBetween(point a, point b)
{
    const float la = len(a), lb = len(b);
    if (la == 0.0f || lb == 0.0f) return 180.0;
    return std::acos(std::clamp(double(dot(a, b)) / (double(la) * double(lb)), -1.0, 1.0)) * 180.0 / M_PI;
}

// The crown's own axis: the normal of its margin line, the mean plane of the
// closed line (its vector area, which a gum line rising between the teeth
// does not tip over, as it would a least-squares plane), turned to the
// occlusal side. False for a line that encloses no area.
bool marginAxis(const std::vector<point>& margin, const point& occlusal, point& axis)
{
    if (margin.size() < 3) return false;
    point c(0, 0, 0);
    for (const point& p : margin) c = c + p;
    c = c / float(margin.size());
    point n(0, 0, 0);
    for (size_t i = 0; i < margin.size(); ++i) n = n + cross(margin[i] - c, margin[(i + 1) % margin.size()] - c);
    if (len(n) == 0.0f) return false;
    if (dot(n, occlusal) < 0.0f) n = -n;
    axis = meshkernel::normalized(n);
    return true;
}

// The direction of a placed crown's cervical border: the vector area of its
// surface (that of the border's mean plane), moved by the transform and turned
// to the occlusal side.
point borderAxis(const Mesh& crown, const xform& placement, const point& occlusal)
{
    point area(0, 0, 0);
    for (const Mesh::Face& f : crown.faces) {
        const point p0 = placement * crown.vertices[size_t(f[0])];
        area = area + cross(placement * crown.vertices[size_t(f[1])] - p0, placement * crown.vertices[size_t(f[2])] - p0);
    }
    if (dot(area, occlusal) < 0.0f) area = -area;
    return meshkernel::normalized(area);
}

// The margin paths follow the strongest curvature. The gum line and the
// embrasures between crowns are valleys; the crowns' ridges (incisal edges,
// cusps, marginal ridges) curve as strongly but are no margin: on the
// neighbourhood the paths run on, their curvature counts this much (damped
// further, the rim of a groove round a crown would count for nothing and a
// crease of the gum draw the path off the crown's border).
constexpr float kRidgeWeight = 0.3f;

// Damps the ridges of the neighbourhood's curvature (the table the path
// searches read). A ridge bulges out of the surface: its mean curvature has
// the sign a crown's occlusal surface has, found from the surface's side
// facing the occlusal end (a scan wound either way).
void dampRidges(Mesh* neighbourhood, const point& occlusal)
{
    neighbourhood->need_curvatures();
    point area(0, 0, 0);
    for (const Mesh::Face& f : neighbourhood->faces) {
        const point& p0 = neighbourhood->vertices[size_t(f[0])];
        area = area + cross(neighbourhood->vertices[size_t(f[1])] - p0, neighbourhood->vertices[size_t(f[2])] - p0);
    }
    // Outward normals see a convex ridge with a positive mean curvature.
    const float ridgeSign = dot(area, occlusal) >= 0.0f ? 1.0f : -1.0f;
    std::vector<float>& k1 = neighbourhood->principalCurv1;
    std::vector<float>& k2 = neighbourhood->principalCurv2;
    for (size_t v = 0; v < k1.size() && v < k2.size(); ++v)
        if ((k1[v] + k2[v]) * ridgeSign > 0.0f) {
            k1[v] *= kRidgeWeight;
            k2[v] *= kRidgeWeight;
        }
}

// The loop does not split the arch (a scan whose surface runs through a
// tunnel under the contact of two crowns, which no single loop can close
// off): the tooth is the largest connected part of `region` lying inside the
// loop seen along its axis (the normal of its mean plane). Those vertices get
// the flag `label`, which is returned; 0 when there are none.
unsigned int insideLoopSeenAlongItsAxis(Mesh* arch, const std::vector<int>& loop, unsigned int region,
                                        unsigned int label)
{
    std::vector<point> ring;
    for (int v : loop) ring.push_back(arch->vertices[size_t(v)]);
    point c(0, 0, 0);
    for (const point& p : ring) c = c + p;
    c = c / float(ring.size());
    point axis(0, 0, 0);
    for (size_t i = 0; i < ring.size(); ++i) axis = axis + cross(ring[i] - c, ring[(i + 1) % ring.size()] - c);
    if (len(axis) == 0.0f) return 0;
    axis = meshkernel::normalized(axis);
    const point e1 = meshkernel::normalized(
        point(std::fabs(axis[0]) < 0.9f ? cross(axis, point(1, 0, 0)) : cross(axis, point(0, 1, 0))));
    const point e2 = cross(axis, e1);
    std::vector<std::pair<float, float>> polygon;
    for (const point& p : ring) polygon.emplace_back(dot(p - c, e1), dot(p - c, e2));
    // Even-odd rule on the loop seen along its axis.
    auto seenInside = [&](const point& p) {
        const float x = dot(p - c, e1), y = dot(p - c, e2);
        bool in = false;
        for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
            const auto [xi, yi] = polygon[i];
            const auto [xj, yj] = polygon[j];
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    };
    std::vector<unsigned int>& flags = arch->flags;
    const size_t nv = arch->vertices.size();
    auto candidate = [&](size_t v) { return flags[v] == region && seenInside(arch->vertices[v]); };
    std::vector<int> part(nv, -1);
    std::vector<size_t> sizes;
    for (size_t s = 0; s < nv; ++s) {
        if (part[s] >= 0 || !candidate(s)) continue;
        const int id = int(sizes.size());
        sizes.push_back(0);
        std::vector<int> stack = {int(s)};
        part[s] = id;
        while (!stack.empty()) {
            const int v = stack.back();
            stack.pop_back();
            ++sizes.back();
            for (int w : arch->neighbors[size_t(v)])
                if (part[size_t(w)] < 0 && candidate(size_t(w))) {
                    part[size_t(w)] = id;
                    stack.push_back(w);
                }
        }
    }
    if (sizes.empty()) return 0;
    const int largest = int(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
    for (size_t v = 0; v < nv; ++v)
        if (part[v] == largest) flags[v] = label;
    return label;
}

// Starting poses besides the picks' one are turned by this much (degrees).
constexpr double kStartTurn = 15.0;
// How far a fitted template may lie from the arch and still be a tooth: its
// occlusal axis within this of the arch's (degrees), and, for a template that
// fits the crown closely, its buccal side within this of the picks' (degrees,
// about the arch's axis).
constexpr double kFitTilt = 45.0, kFitTurn = 60.0;
// How far a crown leans from the arch's axis at most (degrees), by its margin
// line and by the frame stood on it: further, it lies on its side. Front teeth
// lean by nature, and the gum line of a molar can run high on its buccal side
// and low on its lingual one (a crown inclined to the cheek): on real scans
// crowns lean up to 57 degrees.
constexpr double kMostLean = 65.0;
// Fit distances (mm): a template closer than kCloseFit to the crown is the
// crown (a scan's noise); one as far as kLooseFit is a stand-in shape on a real
// crown, whose tilt and turn the crown and the picks set.
constexpr double kCloseFit = 0.05, kLooseFit = 0.1;

// A fitted frame that is upright in the arch: not turned over nor on its side
// (its occlusal axis near the arch's, or near the crown's own axis when that
// is given), and, when `checkTurn`, its buccal side out of the arch.
bool fitUpright(const point& occlusalAxis, const point& buccalAxis, const point& archOcclusal, const point& outward,
                const point* crownAxis, bool checkTurn)
{
    // A crown that leans far, as proclined incisors do, has its fit judged
    // against its own axis (its margin line's), within what a crown may lean.
    const bool alongCrown = crownAxis && degreesBetween(*crownAxis, archOcclusal) <= kMostLean &&
                            degreesBetween(occlusalAxis, *crownAxis) <= kFitTilt;
    if (degreesBetween(occlusalAxis, archOcclusal) > kFitTilt && !alongCrown) return false;
    if (!checkTurn) return true;
    const point flat = buccalAxis - archOcclusal * dot(buccalAxis, archOcclusal);
    return len(flat) > 0.0f && degreesBetween(flat, outward) <= kFitTurn;
}

// A rotation by `degrees` about the axis through `centre`.
xform turnAbout(const point& centre, const point& axis, double degrees)
{
    return xform::translation(centre) * xform::rotation(degrees * M_PI / 180.0, axis) * xform::translation(-centre);
}

// The smallest rotation about `centre` that turns the direction `from` onto
// `to`; the identity when either is zero or they already agree (or are
// opposite, which has no smallest rotation).
xform turnOnto(const point& centre, const point& from, const point& to)
{
    const point axis = cross(from, to);
    if (len(from) == 0.0f || len(to) == 0.0f || len(axis) <= 1e-6f * len(from) * len(to)) return xform();
    return turnAbout(centre, meshkernel::normalized(axis), degreesBetween(from, to));
}

}  // namespace

xform normalMatrix(const xform& m)
{
    xform n = meshkernel::invert_xform(m);
    n[12] = n[13] = n[14] = 0.0;
    std::swap(n[1], n[4]);
    std::swap(n[2], n[8]);
    std::swap(n[6], n[9]);
    return n;
}

TeethTemplates::TeethTemplates(Mesh* upperArch_, KDtree* upperTree_, Mesh* lowerArch_, KDtree* lowerTree_, point up_)
    : upperArch(upperArch_), lowerArch(lowerArch_), upperTree(upperTree_), lowerTree(lowerTree_), up(up_),
      fitRMS(FLT_MAX)
{
    placement = meshkernel::WCStoWCS(point(0, 0, 0), point(1, 0, 0), point(0, 0, 1), point(0, 0, 0), point(1, 0, 0),
                                     up);
    placementDirections = normalMatrix(placement);
}

TeethTemplates::~TeethTemplates()
{
    delete templateTooth;
    delete segmentedTooth;
}

Mesh* TeethTemplates::archOf(int q, KDtree** tree) const
{
    const bool upper = q < 3;
    if (tree) *tree = upper ? upperTree : lowerTree;
    return upper ? upperArch : lowerArch;
}

Mesh* TeethTemplates::getTemplateTooth(int q, int t) const
{
    if (!validNumbers(q, t)) return nullptr;
    const QByteArray name = QByteArray(upperSet(q) ? "teeth/upper_" : "teeth/lower_") + QByteArray::number(t);
    Mesh* mesh = partlibrary::meshFromResource(
        name.constData(), mirroredQuadrant(q) ? partlibrary::Reflection::MirrorY : partlibrary::Reflection::None);
    meshkernel::apply_xform(mesh, placement, true, true);
    return mesh;
}

bool TeethTemplates::storedLandmark(bool upper, int t, int kind, point& p) const
{
    const QByteArrayView table = partlibrary::tableResource("teeth/landmarks");
    const qsizetype n = table.size() / qsizetype(sizeof(LandmarkRecord));
    for (qsizetype i = 0; i < n; ++i) {
        LandmarkRecord r;
        std::memcpy(&r, table.data() + i * qsizetype(sizeof r), sizeof r);
        if (r.set == (upper ? 0 : 1) && r.tooth == t && r.kind == kind) {
            p = point(r.x, r.y, r.z);
            return true;
        }
    }
    return false;
}

bool TeethTemplates::getTemplateLandmark(int q, int t, LandmarkType kind, point& out, bool applyFit, bool snap) const
{
    if (kind == LandmarkLingualPick) {
        out = snap ? lingualMarginPoint : lingualPick;
        return true;
    }
    if (kind == LandmarkBuccalPick) {
        out = snap ? buccalMarginPoint : buccalPick;
        return true;
    }
    point p;
    if (!validNumbers(q, t) || !storedLandmark(upperSet(q), t, int(kind), p)) return false;
    // The landmark goes with the template to its side.
    if (mirroredQuadrant(q)) p[1] = -p[1];
    p = placement * p;
    if (applyFit || snap) p = fittedTransform * p;
    KDtree* tree = nullptr;
    const Mesh* arch = archOf(q, &tree);
    if (snap && arch && tree) {
        const int v = tree->closest_to_pt_idx(p.data(), 1.0f);
        if (v < 0 || size_t(v) >= arch->vertices.size()) {
            out = p;
            return false;
        }
        out = arch->vertices[size_t(v)];
        return true;
    }
    out = p;
    return true;
}

std::vector<std::pair<int, point>> TeethTemplates::getTemplateLandmarks(int q, int t, bool applyFit) const
{
    std::vector<std::pair<int, point>> result;
    for (int kind = 1; kind <= 10; ++kind) {
        point p;
        if (getTemplateLandmark(q, t, LandmarkType(kind), p, applyFit, false)) result.emplace_back(kind, p);
    }
    return result;
}

bool TeethTemplates::getTemplateAxis(int q, int t, int axis, point& origin, point& direction, bool applyFit) const
{
    if (!validNumbers(q, t)) return false;
    point o(0, 0, 0);
    point d(1, 0, 0);
    if (axis == 1) d = point(0, 1, 0);
    if (axis == 2) d = upperSet(q) ? point(0, 0, -1) : point(0, 0, 1);
    if (q == 1 || q == 3) {
        o[1] = -o[1];
        d[1] = -d[1];
    }
    o = placement * o;
    d = applyDirection(placementDirections, d);
    if (applyFit) {
        o = fittedTransform * o;
        d = applyDirection(normalMatrix(fittedTransform), d);
    }
    origin = o;
    direction = d;
    return true;
}

bool TeethTemplates::getTemplateWCS(int q, int t, point& origin, point& a, point& b, point& c, bool applyFit) const
{
    if (!getTemplateAxis(q, t, 0, origin, a, applyFit) || !getTemplateAxis(q, t, 1, origin, b, applyFit) ||
        !getTemplateAxis(q, t, 2, origin, c, applyFit))
        return false;
    meshkernel::normalize(a);
    meshkernel::normalize(b);
    meshkernel::normalize(c);
    a = cross(b, c);
    b = cross(c, a);
    if (q == 1 || q == 4) {
        a = -a;
        b = -b;
    }
    return true;
}

Mesh* TeethTemplates::getTooth(bool applyFit) const
{
    if (!templateTooth) return nullptr;
    Mesh* copy = new Mesh(templateTooth, false, false);
    if (applyFit) meshkernel::apply_xform(copy, fittedTransform, true, true);
    return copy;
}

Mesh* TeethTemplates::getSegmentedTooth() const
{
    return segmentedTooth ? new Mesh(segmentedTooth, false, false) : nullptr;
}

void TeethTemplates::resetFit()
{
    fittedTransform = xform();
    fitRMS = FLT_MAX;
}

void TeethTemplates::cleanResults()
{
    delete templateTooth;
    templateTooth = nullptr;
    delete segmentedTooth;
    segmentedTooth = nullptr;
    marginLine.clear();
    resetFit();
}

// The part of the arch the loop encloses, up to the loop itself; null when it
// encloses nothing. The loop is marked and widened by one ring as for a loop
// selection, which splits the arch into regions. The enclosed one is the
// largest region that stays within `reach` of `centre` (the rest of the arch
// reaches beyond); when none does, the second largest region, the largest
// being taken for the rest of the arch. A loop that runs along the arch's
// border all round marks nothing and leaves one region: that region is the
// tooth when it stays within reach (a scan of the crown alone). The region
// grows back over the ring and the loop, so that the tooth reaches its margin
// line. The arch's selections are cleared afterwards.
Mesh* TeethTemplates::cutInsideLoop(Mesh* arch, const std::vector<int>& loop, const point& centre, float reach) const
{
    const size_t nv = arch->vertices.size();
    for (int v : loop)
        if (v < 0 || size_t(v) >= nv) return nullptr;
    if (loop.empty()) return nullptr;
    arch->need_neighbors(false);
    arch->need_SelectionFlags();
    std::vector<unsigned int>& flags = arch->flags;
    flags.assign(nv, 0u);
    const size_t n = loop.size();
    for (size_t i = 0; i < n; ++i) meshkernel::markLoopVertex(arch, loop[i], loop[(i + n - 1) % n], loop[(i + 1) % n]);
    bool marked = false;
    for (int v : loop) marked = marked || flags[size_t(v)] == 1;
    meshkernel::widenLoopMarks(arch);
    const int regions = meshkernel::countUnmarkedRegions(arch);

    // Size of each region and whether it stays within reach.
    std::vector<size_t> sizes(static_cast<size_t>(std::max(regions, 0)), 0);
    std::vector<char> within(sizes.size(), 1);
    const float reach2 = reach * reach;
    for (size_t v = 0; v < nv; ++v) {
        const unsigned int f = flags[v];
        if (f < 10u || f >= 10u + unsigned(regions)) continue;
        ++sizes[f - 10u];
        if (dist2(arch->vertices[v], centre) > reach2) within[f - 10u] = 0;
    }
    unsigned int inside = 0;
    if (!marked) {
        // A loop along the border all round: its one region is the tooth when
        // it stays within reach.
        for (size_t r = 0; r < sizes.size(); ++r)
            if (within[r] && (!inside || sizes[r] > sizes[inside - 10u])) inside = 10u + unsigned(r);
    } else {
        // Only regions the loop bounds can be the tooth, not a piece of the
        // scan floating apart.
        std::vector<char> bounded(sizes.size(), 0);
        for (size_t v = 0; v < nv; ++v) {
            if (flags[v] != 1u && flags[v] != 2u) continue;
            for (int w : arch->neighbors[v]) {
                const unsigned int f = flags[size_t(w)];
                if (f >= 10u && f < 10u + unsigned(regions)) bounded[f - 10u] = 1;
            }
        }
        std::vector<unsigned int> order;
        for (size_t r = 0; r < sizes.size(); ++r)
            if (bounded[r]) order.push_back(unsigned(r));
        std::stable_sort(order.begin(), order.end(), [&](unsigned x, unsigned y) { return sizes[x] > sizes[y]; });
        for (unsigned r : order)
            if (within[r]) {
                inside = 10u + r;
                break;
            }
        if (!inside && order.size() >= 2) inside = 10u + order[1];
        if (!inside && order.size() == 1)
            inside = insideLoopSeenAlongItsAxis(arch, loop, 10u + order[0], 10u + unsigned(regions));
    }

    Mesh* cut = nullptr;
    if (inside) {
        // The region, the ring vertices next to it and the loop.
        std::vector<bool>& selected = arch->selectionVertices;
        for (size_t v = 0; v < nv; ++v) selected[v] = flags[v] == inside;
        for (size_t v = 0; v < nv; ++v) {
            if (flags[v] != 2u) continue;
            for (int w : arch->neighbors[v])
                if (flags[size_t(w)] == inside) {
                    selected[v] = true;
                    break;
                }
        }
        for (int v : loop) selected[size_t(v)] = true;
        arch->selectFacesBySelectedVertices(false);
        cut = new Mesh(arch, false, true);
        cut->flags.clear();
        if (cut->vertices.empty() || cut->faces.empty()) {
            delete cut;
            cut = nullptr;
        } else {
            meshkernel::remove_unused_vertices(cut);
        }
    }
    flags.clear();
    arch->cleanSelectionFlag();
    return cut;
}

bool TeethTemplates::identifyTooth(int q, int t, point buccal, point lingual, std::vector<point>& givenMargin,
                                   point referenceA, point referenceB)
{
    // Check.
    KDtree* tree = nullptr;
    Mesh* arch = nullptr;
    if (q >= 1 && q <= 4) {
        arch = archOf(q, &tree);
        if (!arch || !tree) return false;
    }
    // Record and reset.
    quadrant = q;
    tooth = t;
    lingualPick = lingual;
    buccalPick = buccal;
    delete templateTooth;
    templateTooth = nullptr;
    delete segmentedTooth;
    segmentedTooth = nullptr;
    resetFit();
    marginLine = givenMargin;

    // Template, placed in the arch frame.
    templateTooth = getTemplateTooth(q, t);
    if (!templateTooth) return false;
    templateTooth->need_bsphere(false);

    // Initial fit: the template's buccal side turned towards the buccal pick
    // about the vertical, its cervical border between the picks (the picks
    // lie on the gum line), or the mesio-distal landmarks onto the reference
    // points.
    const point u = up;
    xform initial;
    if (dist2(referenceA, referenceB) > 0.0f) {
        point l1(0, 0, 0), l2(0, 0, 0);
        getTemplateLandmark(q, t, LandmarkMesioDistal1, l1, false, false);
        getTemplateLandmark(q, t, LandmarkMesioDistal2, l2, false, false);
        const point from = (l2 == l1) ? point(1, 0, 0) : meshkernel::normalized(point(l2 - l1));
        const point to = horizontal(referenceA - referenceB, u);
        const xform r = meshkernel::rotationBetween(from[0], from[1], from[2], to[0], to[1], to[2], 1e-6);
        initial = xform::translation(mid(referenceA, referenceB) - mid(l1, l2)) * r;
    } else {
        const point to = horizontal(buccal - lingual, u);
        const xform r = meshkernel::rotationBetween(-1, 0, 0, to[0], to[1], to[2], 1e-6);
        const point cervical = r * cervicalMidpoint(*templateTooth, placementDirections);
        initial = xform::translation(mid(buccal, lingual) - cervical) * r;
    }
    initialFit = initial;
    fittedTransform = initial;

    // The arch around the placed template.
    const point centre = fittedTransform * templateTooth->bsphere.center;
    const float reach = 2.25f * templateTooth->bsphere.r;

    if (givenMargin.empty()) {
        // Neighbourhood: the arch around the placed template.
        std::vector<const float*> near;
        tree->find_n_closest_to_pt(near, centre.data(), reach);
        if (t >= 4) {
            // A hole over the middle of the occlusal surface keeps the margin
            // paths from crossing it.
            const point m = mid(buccal, lingual);
            const float* centreVertex = tree->closest_to_ray(m.data(), u.data(), 0.0f);
            if (centreVertex) {
                const point c(centreVertex);
                const float r = 0.25f * dist(buccal, lingual);
                std::erase_if(near, [&](const float* p) { return dist(point(p), c) <= r; });
            }
        }
        std::unique_ptr<Mesh> neighbourhood(new Mesh(arch, near));
        meshkernel::cleanAllSingularVertices(neighbourhood.get());
        meshkernel::remove_unused_vertices(neighbourhood.get());
        dampRidges(neighbourhood.get(), upperSet(q) ? -u : u);
        // Margin line through the vertices nearest to the picks.
        KDtree local(neighbourhood->vertices);
        const int a = neighbourhood->faces.empty() ? -1 : local.closest_to_pt_idx(lingual.data(), 0.0f);
        const int b = neighbourhood->faces.empty() ? -1 : local.closest_to_pt_idx(buccal.data(), 0.0f);
        std::vector<int> loop;
        marginLine.clear();
        // Picks on the border of a scan that holds little more than the crown
        // (a crown scanned alone): its margin line is that border.
        arch->need_bbox();
        const bool crownSized = len(point(arch->bbox.max - arch->bbox.min)) <= 2.0f * reach;
        std::vector<int> border;
        if (crownSized) border = borderLoopThrough(arch, tree->closest_to_pt_idx(lingual.data(), 0.0f));
        const int buccalVertex = tree->closest_to_pt_idx(buccal.data(), 0.0f);
        if (std::find(border.begin(), border.end(), buccalVertex) == border.end() ||
            std::any_of(border.begin(), border.end(),
                        [&](int v) { return dist2(arch->vertices[size_t(v)], centre) > reach * reach; }))
            border.clear();
        if (!border.empty()) {
            for (int v : border) marginLine.push_back(arch->vertices[size_t(v)]);
        } else if (a >= 0 && b >= 0 && a != b) {
            // One path on either side of the plane through the picks along
            // the up direction, each following the strongest curvature (the
            // gum line), joined at the picks.
            std::vector<int> toB, toA;
            meshkernel::findPath2(neighbourhood.get(), u, a, b, toB, -1e-4f);  // b ... a
            meshkernel::findPath2(neighbourhood.get(), u, b, a, toA, -1e-4f);  // a ... b
            if (toB.size() >= 2 && toA.size() >= 2) {
                loop = toB;
                loop.insert(loop.end(), toA.begin() + 1, toA.end() - 1);
                for (int v : loop) marginLine.push_back(neighbourhood->vertices[size_t(v)]);
            }
        }
        marginLine = snapToArch(arch, tree, marginLine, loop);
        segmentedTooth = cutInsideLoop(arch, loop, centre, reach);
    } else {
        std::vector<int> loop;
        marginLine = snapToArch(arch, tree, givenMargin, loop);
        segmentedTooth = cutInsideLoop(arch, loop, centre, reach);
    }

    // Nothing was cut out: there is nothing to fit.
    if (!segmentedTooth) {
        fittedTransform = xform();
        fitRMS = 100.0f;
        return false;
    }

    return fitTemplate(q, t, buccal, lingual);
}

bool TeethTemplates::fitTemplate(int q, int t, const point& buccal, const point& lingual)
{
    // The arch the tooth must agree with: its occlusal axis and, from the
    // picks, the tooth's buccal side (out of the arch).
    const point occlusal = upperSet(q) ? -up : up;
    const point outward = horizontal(buccal - lingual, up);
    const point mesial = meshkernel::normalized(point(cross(occlusal, outward)));
    point crownAxis;
    const bool haveCrownAxis = marginAxis(marginLine, occlusal, crownAxis);
    const xform initial = fittedTransform;
    const point origin = initial * point(0, 0, 0);

    // Starting poses: the picks' pose, that pose stood up along the crown's own
    // axis, and the picks' pose tipped, tilted and turned a little each way.
    std::vector<xform> starts = {initial};
    if (haveCrownAxis) starts.push_back(turnOnto(origin, occlusal, crownAxis) * initial);
    for (const double degrees : {-kStartTurn, kStartTurn})
        for (const point& axis : {outward, mesial, up}) starts.push_back(turnAbout(origin, axis, degrees) * initial);

    // Each start fitted rigidly, then with uniform scale; where the scaled run
    // fails (it can run short of point pairs on a small crown) the rigid fit
    // stands. A fit that ends turned over, on its side or with its buccal side
    // into the arch is no identification; of the others the closest fit wins.
    // The two meshes' KD-trees serve every run.
    const xform identity;
    const KDtree toothTree(segmentedTooth->vertices), templateTree(templateTooth->vertices);
    bool found = false;
    xform best;
    float bestRMS = 0.0f;
    for (const xform& start : starts) {
        xform working = start;
        float distance = 0.0f;
        const bool rigid = meshkernel::icpAlignMeshes(segmentedTooth, templateTooth, &toothTree, &templateTree,
                                                      &identity, &working, &distance, false, false, 0, false);
        if (!rigid) working = start;
        const xform rigidFit = working;
        const float rigidDistance = distance;
        if (!meshkernel::icpAlignMeshes(segmentedTooth, templateTooth, &toothTree, &templateTree, &identity, &working,
                                        &distance, false, true, 0, false)) {
            if (!rigid) continue;
            working = rigidFit;
            distance = rigidDistance;
        }
        fittedTransform = working;
        point o, a, b, c;
        getTemplateWCS(q, t, o, a, b, c, true);
        // A loose fit's turn about its axis is set by the picks afterwards: a
        // round crown may have turned it anywhere.
        if (!fitUpright(c, a, occlusal, outward, haveCrownAxis ? &crownAxis : nullptr, distance < kLooseFit)) continue;
        if (!found || distance < bestRMS) {
            found = true;
            best = working;
            bestRMS = distance;
        }
    }
    fittedTransform = found ? best : xform();
    fitRMS = !found || bestRMS >= 100.0f ? 100.0f : bestRMS;
    if (!found) return false;

    // The fitted template stood on the crown: its cervical border turned into
    // the plane of the crown's margin line (steadied by where the fit had it,
    // for a margin line that runs up the crown where the picks are off the gum
    // line tips with it: three parts the crown's, one part the fit's), and
    // turned about its axis so that its buccal side faces the buccal pick. A
    // stand-in template's tilt and turn are poorly fixed by a real crown, but a
    // template that fits the crown within a scan's noise is the crown: it is
    // left as it is, and between the two the correction grows with the fit's
    // distance. A tooth that then leans more than one of its kind can is not
    // taken.
    const double loose = std::clamp((double(bestRMS) - kCloseFit) / (kLooseFit - kCloseFit), 0.0, 1.0);
    point o, a, b, c;
    getTemplateWCS(q, t, o, a, b, c, true);
    if (haveCrownAxis && loose > 0.0) {
        const point fitted = borderAxis(*templateTooth, fittedTransform, occlusal);
        const point wanted =
            meshkernel::normalized(point(crownAxis * float(0.75 * loose) + fitted * float(1.0 - 0.75 * loose)));
        fittedTransform = turnOnto(o, fitted, wanted) * fittedTransform;
        getTemplateWCS(q, t, o, a, b, c, true);
    }
    // The picks' bucco-lingual direction seen along the crown's axis: for a
    // front tooth, whose crown leans far, the picks' own direction (the
    // horizontal one, square to the arch's axis, would turn with the lean);
    // for a back tooth, whose buccal and lingual gum lines lie at different
    // heights on a crown that stands nearly upright, the horizontal one.
    const point across = t <= 3 ? point(buccal - lingual) : outward;
    const point side = across - c * dot(across, c);
    const point axisTurn = cross(a, side);
    if (loose > 0.0 && len(axisTurn) > 1e-6f * len(side)) {
        fittedTransform =
            turnAbout(o, meshkernel::normalized(axisTurn), degreesBetween(a, side) * loose) * fittedTransform;
        getTemplateWCS(q, t, o, a, b, c, true);
    }
    if (degreesBetween(c, occlusal) > kMostLean ||
        (haveCrownAxis && degreesBetween(crownAxis, occlusal) > kMostLean)) {
        fittedTransform = xform();
        fitRMS = 100.0f;
        return false;
    }
    return true;
}

Mesh* TeethTemplates::getSegmentedToothRedefined(int q, int, std::vector<point>& margin)
{
    KDtree* tree = nullptr;
    Mesh* arch = archOf(q, &tree);
    if (!arch || !tree) return nullptr;
    std::vector<int> loop;
    margin = snapToArch(arch, tree, margin, loop);
    // The tooth stays within the loop's size and a crown's height of the
    // loop's centre.
    point centre(0, 0, 0);
    for (const point& p : margin) centre = centre + p;
    if (!margin.empty()) centre = centre / float(margin.size());
    float radius = 0.0f;
    for (const point& p : margin) radius = std::max(radius, dist(p, centre));
    return cutInsideLoop(arch, loop, centre, radius + 15.0f);
}

bool TeethTemplates::isValid()
{
    point origin(0, 0, 0), a(0, 0, 0), b(0, 0, 0), c(0, 0, 0);
    getTemplateWCS(quadrant, tooth, origin, a, b, c, true);
    // The crossings, where along the line they are. A line that wavers across
    // the plane crosses it there once: a crossing less than kWaver along the
    // line from the one before it (the line being closed) is the same place,
    // which keeps its first crossing.
    constexpr float kWaver = 2.0f;
    std::vector<point> crossings;
    float first = -1.0f, last = -1.0f, along = 0.0f;
    const size_t n = marginLine.size();
    for (size_t i = 0; i < n; ++i) {
        const point& p = marginLine[i];
        const point& q = marginLine[(i + 1) % n];
        const float si = dot(p - origin, b), sj = dot(q - origin, b);
        const point d = q - p;
        const float db = dot(d, b);
        if (si * sj <= 0.0f && db != 0.0f) {
            if (last < 0.0f || along - last >= kWaver) crossings.push_back(p + d * (dot(origin - p, b) / db));
            if (first < 0.0f) first = along;
            last = along;
        }
        along += len(d);
    }
    if (crossings.size() > 1 && along - last + first < kWaver) crossings.erase(crossings.begin());
    if (crossings.size() != 2) return false;
    const bool secondBuccal = dot(crossings[1], a) >= dot(crossings[0], a);
    buccalMarginPoint = crossings[secondBuccal ? 1 : 0];
    lingualMarginPoint = crossings[secondBuccal ? 0 : 1];
    point l;
    return getTemplateLandmark(quadrant, tooth, LandmarkMesioDistal1, l, true, true) &&
           getTemplateLandmark(quadrant, tooth, LandmarkMesioDistal2, l, true, true);
}
