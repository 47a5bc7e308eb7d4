// Band extraction, path clipping, retentions and the small mesh helpers of the
// builders.
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>

#include "Curve3D.h"
#include "HoleFiller.h"
#include "KDtree.h"
#include "Mesh.h"
#include "MeshBooleans.h"
#include "MeshComponents.h"
#include "MeshRemove.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "SDF/sdf_entities.h"
#include "buildcomponents.h"
#include "cleaner.h"
#include "lmsmooth.h"
#include "specialtools.h"
#include "subdiv.h"

using meshkernel::KDtree;
using meshkernel::Mesh;
using meshkernel::point;

namespace {

// A new mesh of the faces whose bit is set, with the vertices they use, in the
// source's vertex order (with normals and colours when the source has one per
// vertex).
Mesh* extractFaces(const Mesh* src, const std::vector<char>& keepFace)
{
    // The result keeps the source's vertex order, and a vertex shared by several kept faces is
    // copied once. With no face kept the caller still gets a new, empty mesh, which it owns and
    // must delete.
    const size_t nv = src->vertices.size();
    // remap serves twice: first as a mark (-1 unused, 0 used), then as the table from old to new
    // indices. With faces on vertices 2, 5 and 7 these become 0, 1 and 2, and the faces are
    // rewritten through the table.
    std::vector<int> remap(nv, -1);
    size_t nf = 0;
    for (size_t f = 0; f < src->faces.size(); ++f)
        if (keepFace[f]) {
            ++nf;
            for (int k = 0; k < 3; ++k) remap[size_t(src->faces[f][k])] = 0;
        }
    auto* out = new Mesh;
    if (nf == 0) return out;
    const bool normals = src->normals.size() == nv, colours = src->colors.size() == nv;
    int next = 0;
    for (size_t v = 0; v < nv; ++v) {
        if (remap[v] < 0) continue;
        remap[v] = next++;
        out->vertices.push_back(src->vertices[v]);
        if (normals) out->normals.push_back(src->normals[v]);
        if (colours) out->colors.push_back(src->colors[v]);
    }
    out->faces.reserve(nf);
    for (size_t f = 0; f < src->faces.size(); ++f)
        if (keepFace[f]) {
            const auto& F = src->faces[f];
            out->faces.emplace_back(remap[size_t(F[0])], remap[size_t(F[1])], remap[size_t(F[2])]);
        }
    out->setXref(src->xrefO, src->xrefCenterOfRotation, src->xrefX, src->xrefY, src->xrefZ);
    return out;
}

// maxDist2 is a squared distance: callers pass a * a or 0.5 * 0.5. A null object, or one without
// vertices, counts as far from everything.
bool objectNear(const Object3D* o, const point& p, float maxDist2)
{
    return o && o->mesh && !o->mesh->vertices.empty() && o->getNearestPointID(p, maxDist2) >= 0;
}

}  // namespace

// The selections are matched to vertices of the refined arch, but the bands are cut from a
// subdivided copy of the working arch; the nearest refined vertex of each copy vertex links the
// two. A selection that yields no faces gets no entry, so the result may be shorter than
// bandSelections and a band is found by its name, not by its position.
std::vector<BandMesh> fixBands(const std::vector<Object3D*>& bandSelections, Mesh* workingArch, Object3D* refinedArch)
{
    std::vector<BandMesh> bands;
    if (!workingArch || workingArch->faces.empty() || !refinedArch || !refinedArch->mesh) return bands;
    bool any = false;
    for (const Object3D* s : bandSelections)
        if (s && s->mesh && !s->mesh->vertices.empty()) any = true;
    if (!any) return bands;

    // Subdivision works on this copy and leaves workingArch as it is. Each pass roughly halves the
    // edges: a mean of 0.7 goes to 0.35, then to 0.175, and stops there.
    Mesh R(workingArch, false, false);
    // Subdivide to a mean edge of at most 0.195 (each pass quarters the faces).
    for (int pass = 0; pass < 8 && R.stat(Mesh::StatOpMean, Mesh::StatValEdgeLength) > 0.195f; ++pass)
        if (!meshkernel::subdiv(&R, 0)) break;
    R.need_SelectionFlags();

    const Mesh* ref = refinedArch->mesh;
    const KDtree* refTree = refinedArch->getKdTree();
    std::unique_ptr<KDtree> ownTree;
    if (!refTree) {
        // Built only when the object has no tree of its own; ownTree keeps it alive until the
        // function returns.
        ownTree = std::make_unique<KDtree>(ref->vertices);
        refTree = ownTree.get();
    }
    // The refined-arch vertex nearest to every vertex of R, once for all bands.
    const int nr = int(R.vertices.size());
    // This table does not depend on the band, so the costly nearest-point search runs once and
    // each band needs only lookups.
    std::vector<int> nearestRef(size_t(nr), -1);
#pragma omp parallel for schedule(dynamic, 4096)
    for (int i = 0; i < nr; ++i) nearestRef[size_t(i)] = refTree->closest_to_pt_idx(R.vertices[size_t(i)], 0.0f);

    std::vector<char> K(ref->vertices.size(), 0);
    // sel and keepFace hold char, not bool: the parallel loops below write neighbouring elements
    // from different threads, which the packed bits of std::vector<bool> do not allow.
    std::vector<char> sel(size_t(nr), 0);
    const int nf = int(R.faces.size());
    std::vector<char> keepFace(size_t(nf), 0);
    for (const Object3D* s : bandSelections) {
        if (!s || !s->mesh || s->mesh->vertices.empty()) continue;
        // K marks the refined vertices of one band; without this reset the bands before it would
        // be carried over.
        std::fill(K.begin(), K.end(), 0);
        for (const point& p : s->mesh->vertices) {
            // A selection point with no refined vertex within the limit gives a negative index and
            // marks nothing.
            const int k = refTree->closest_to_pt_idx(p, 0.01f);
            if (k >= 0) K[size_t(k)] = 1;
        }
#pragma omp parallel for schedule(static)
        for (int i = 0; i < nr; ++i) {
            const int k = nearestRef[size_t(i)];
            sel[size_t(i)] = k >= 0 && K[size_t(k)];
        }
#pragma omp parallel for schedule(static)
        for (int f = 0; f < nf; ++f) {
            const auto& F = R.faces[size_t(f)];
            // All three corners must be selected, so a face that straddles the selection's edge is
            // left out.
            keepFace[size_t(f)] = sel[size_t(F[0])] && sel[size_t(F[1])] && sel[size_t(F[2])];
        }
        Mesh* Q = extractFaces(&R, keepFace);
        if (Q->faces.empty()) {
            delete Q;
            continue;
        }
        meshkernel::cleanAllSingularVertices(Q);
        meshkernel::keepClusterLargerThan(Q, 4);
        meshkernel::lmsmooth(Q, 7, false, true, false, false, true, 4, 1.0f);
        meshkernel::subdiv(Q, 0);
        {
            meshkernel::HoleFiller filler(Q);
            filler.fillByHoleSize(10, false, true);
        }
        Q->need_normals(true);
        Q->need_adjacentfaces(false);
        // Checked a second time because the cluster filter above may have dropped every piece of a
        // small band.
        if (Q->faces.empty()) {
            delete Q;
            continue;
        }
        // The entry now owns Q; freeBands deletes it.
        bands.push_back({s->getName(), Q});
    }
    return bands;
}

// Any mesh pointer taken from these entries, such as one from bandMeshByIndex, dangles after this
// call. The list is emptied, so a second call does nothing.
void freeBands(std::vector<BandMesh>& bands)
{
    for (BandMesh& b : bands) delete b.mesh;
    bands.clear();
}

// The first part made only of the digits 0 to 9 decides: "x_12_3" gives 12, while "x1_y" gives -1
// because "x1" is not all digits. A number too large for int also gives -1, without trying the
// later parts.
int selectionIndexOfName(const QString& name)
{
    const QStringList parts = name.split(QLatin1Char('_'), Qt::KeepEmptyParts);
    for (const QString& p : parts) {
        if (p.isEmpty()) continue;
        bool digits = true;
        for (QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) digits = false;
        if (!digits) continue;
        bool ok = false;
        const int v = p.toInt(&ok);
        return ok ? v : -1;
    }
    return -1;
}

// The mesh stays owned by the list. The first match wins when two names carry the same number, and
// n = -1 matches a band whose name has no number.
Mesh* bandMeshByIndex(int n, const std::vector<BandMesh>& bands)
{
    for (const BandMesh& b : bands)
        if (b.mesh && selectionIndexOfName(b.name) == n) return b.mesh;
    return nullptr;
}

// The first band found near an end settles the result, and only that end is cut; for each band the
// front is tested before the back. b decides whether an end belongs to the band, a how far the cut
// runs along the line.
std::vector<point> clipCurveOutsideBands(const std::vector<point>& points, const std::vector<Object3D*>& bands, float a,
                                         float b)
{
    if (bands.empty() || points.empty()) return points;
    const float a2 = a * a, b2 = b * b;
    const int n = int(points.size());
    for (const Object3D* o : bands) {
        if (objectNear(o, points.front(), b2)) {
            int c = 0;
            while (c < n && objectNear(o, points[size_t(c)], a2)) ++c;
            // Every point is near the band: the line is kept whole rather than emptied.
            if (c == n) c = 0;
            return std::vector<point>(points.begin() + c, points.end());
        }
        if (objectNear(o, points.back(), b2)) {
            int k = n - 1;
            while (k >= 0 && objectNear(o, points[size_t(k)], a2)) --k;
            if (k < 0) return points;
            // Point k, the last one not near the band, goes with the tail. Of 10 points with the
            // last 3 near, k is 6 and points 0 to 5 remain.
            return std::vector<point>(points.begin(), points.begin() + k);
        }
    }
    return points;
}

// Unlike clipCurveOutsideBands, this tests against all bands together and trims both ends. Only
// the leading and trailing runs go; a near point between two clear ones stays. With points 0, 1, 8
// and 9 of 10 near a band, c is 2, k is 7 and points 2 to 6 remain.
std::vector<point> clipBarOutsideBands(const std::vector<point>& points, const std::vector<Object3D*>& bands, float a)
{
    // Without bands nothing is near a band: the bar keeps every point.
    if (bands.empty() || points.empty()) return points;
    const float a2 = a * a;
    auto nearAny = [&](const point& p) {
        for (const Object3D* o : bands)
            if (objectNear(o, p, a2)) return true;
        return false;
    };
    const int n = int(points.size());
    int c = 0;
    while (c < n && nearAny(points[size_t(c)])) ++c;
    // No point is clear of the bands: the bar is returned unchanged.
    if (c == n) return points;
    int k = n - 1;
    while (k >= 0 && nearAny(points[size_t(k)])) --k;
    // Point k, the last one outside every band, is left out with the tail.
    if (k <= c) return {};
    return std::vector<point>(points.begin() + c, points.begin() + k);
}

namespace {

// The keep-out's value and its gradient's direction at p (central differences).
double keepOutValue(const SDF_Base& keepOut, const point& p)
{
    return keepOut.eval(meshkernel::dvec3(p[0], p[1], p[2]));
}

point keepOutAway(const SDF_Base& keepOut, const point& p)
{
    constexpr float h = 0.02f;
    point g;
    for (int k = 0; k < 3; ++k) {
        point a = p, b = p;
        a[k] += h;
        b[k] -= h;
        // The division by 2h is left out, since only the direction is used. Where the value is
        // constant, as deep inside an SDF_ArchKeepOut, the differences cancel and the zero vector
        // is returned; callers must allow for it.
        g[k] = float(keepOutValue(keepOut, a) - keepOutValue(keepOut, b));
    }
    return meshkernel::len(g) > 0.0f ? meshkernel::normalized(g) : point(0, 0, 0);
}

// The first `reach` mm of the line made no coarser than `step`.
std::vector<point> finerStart(const std::vector<point>& line, float reach, float step)
{
    std::vector<point> out;
    out.reserve(line.size());
    float walked = 0.0f;
    for (size_t i = 0; i < line.size(); ++i) {
        // walked is tested before the segment is added, so the segment that crosses reach is still
        // split over its whole length.
        if (i > 0 && walked < reach) {
            const float seg = meshkernel::dist(line[i - 1], line[i]);
            // A segment of 0.35 with a step of 0.1 gives n = 4 and three added points. A segment
            // of zero length gives n = 0 and adds none. The line's own points all stay.
            const int n = int(std::ceil(seg / step));
            for (int j = 1; j < n; ++j) out.push_back(line[i - 1] + (line[i] - line[i - 1]) * (float(j) / float(n)));
            walked += seg;
        }
        out.push_back(line[i]);
    }
    return out;
}

// The line's start lifted off the keep-out (see barLeavingBands): its end moved
// out along the keep-out's gradient to the clearance, then a straight stretch
// from there to the first point of the line that is clear already, its inner
// points pushed square to the stretch where they come too near.
void liftStart(std::vector<point>& line, const SDF_Base& keepOut, float clearance, float reach)
{
    // Each round moves p by the missing clearance, taking the value to grow like a distance. With
    // across, only the part of the gradient square to the stretch is used, so a round gains less:
    // at l = 0.5 a shortfall of 0.4 shrinks to 0.2, 0.1 and so on, and is within the 0.005
    // tolerance after seven of the eight rounds.
    const auto lifted = [&](point p, const point* across) {
        double v = keepOutValue(keepOut, p);
        for (int round = 0; round < 8 && v < clearance - 0.005; ++round) {
            point away = keepOutAway(keepOut, p);
            if (across) away = away - *across * meshkernel::dot(away, *across);
            // Also zero when the keep-out has no gradient at p; the test below then ends the loop
            // before the division by l.
            const float l = meshkernel::len(away);
            if (l < 0.2f) break;  // the stretch runs straight into the keep-out: nothing square to it helps
            p = p + away * (float(clearance - v) / l);
            v = keepOutValue(keepOut, p);
        }
        return p;
    };
    // The first point clear already, within reach of the end.
    size_t clear = 0;
    float walked = 0.0f;
    // If no point within reach is clear, the loop stops at the last point within reach, and that
    // one becomes the far end of the stretch.
    while (clear < line.size() && keepOutValue(keepOut, line[clear]) < clearance) {
        if (clear + 1 < line.size()) walked += meshkernel::dist(line[clear], line[clear + 1]);
        if (walked > reach || clear + 1 == line.size()) break;
        ++clear;
    }
    // The end is clear already, or there is no further point within reach: the line stays as it
    // is.
    if (clear == 0) return;
    const point end = lifted(line.front(), nullptr);
    const point to = line[clear];
    std::vector<point> stretch;
    const float length = meshkernel::dist(end, to);
    // A shorter stretch is dropped and the line then starts at its point `to`; this also keeps the
    // division by length away from zero.
    if (length > 0.05f) {
        const point along = (to - end) / length;
        const int n = std::max(1, int(std::ceil(length / 0.1f)));
        stretch.push_back(end);
        for (int k = 1; k < n; ++k) stretch.push_back(lifted(end + along * (length * float(k) / float(n)), &along));
    }
    // The point `to` is line[clear]; it survives the erase and closes the stretch, which is why
    // the stretch itself stops one step before it.
    line.erase(line.begin(), line.begin() + std::ptrdiff_t(clear));
    line.insert(line.begin(), stretch.begin(), stretch.end());
}

}  // namespace

std::vector<point> barLeavingBands(std::vector<point> points, const std::vector<Object3D*>& bands,
                                   const SDF_Base* keepOut, float radius, float reach)
{
    if (!keepOut || bands.empty() || points.size() < 2) return points;
    // A little more than the radius: the mesher's surface wavers by a fraction
    // of its cell about the exact one.
    const float clearance = radius + 0.05f;
    constexpr float kOnBand2 = 0.5f * 0.5f;
    // liftStart only treats the front, so the line is reversed after each pass: the second pass
    // sees the back as its front, and the second reversal restores the order.
    for (int end = 0; end < 2; ++end) {
        if (isNearAnyObject(points.front(), bands, kOnBand2)) {
            points = finerStart(points, reach, 0.1f);
            liftStart(points, *keepOut, clearance, reach);
        }
        std::reverse(points.begin(), points.end());
    }
    return points;
}

bool isNearAnyObject(const point& p, const std::vector<Object3D*>& objects, float maxDist2)
{
    for (const Object3D* o : objects)
        if (objectNear(o, p, maxDist2)) return true;
    return false;
}

// The caller owns the returned mesh in every case; a null operand gives an empty mesh, not null.
Mesh* booleanToNewMesh(int op, Mesh* a, Mesh* b)
{
    auto* out = new Mesh;
    if (!a || !b) return out;
    std::vector<Mesh*> parts = meshkernel::booleanMeshes(op, a, nullptr, b, nullptr);
    // One part (what the operation gives without trees) is the result itself.
    if (parts.size() == 1 && parts.front()) {
        // The part is handed over as it is, so the empty mesh made above is not needed.
        delete out;
        return parts.front();
    }
    meshkernel::catMeshes(out, parts, true);
    return out;
}

// True when each edge is shared by exactly two faces that run along it in opposite directions.
// Several separate closed pieces pass as well.
bool isClosedManifold(const Mesh* m)
{
    if (!m || m->faces.empty()) return false;
    // Every directed edge, keyed so that an edge and its reverse sort together.
    std::vector<std::pair<uint64_t, int>> edges;
    edges.reserve(m->faces.size() * 3);
    for (const auto& f : m->faces) {
        // A face that repeats a vertex has an edge from a vertex to itself, which has no direction
        // to pair.
        if (f[0] == f[1] || f[1] == f[2] || f[0] == f[2]) return false;
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = uint32_t(f[k]), b = uint32_t(f[(k + 1) % 3]);
            // The smaller index fills the high 32 bits. Edge 3 to 7 gets the key (3 << 32) | 7
            // with +1, edge 7 to 3 the same key with -1.
            edges.push_back({(uint64_t(std::min(a, b)) << 32) | std::max(a, b), a < b ? 1 : -1});
        }
    }
    std::sort(edges.begin(), edges.end());
    // After sorting, equal keys are neighbours, so edges are checked two by two. A border edge
    // lacks its partner, two faces wound the same way give equal signs, and a third face on an
    // edge shows up at i + 2.
    for (size_t i = 0; i < edges.size(); i += 2)
        if (i + 1 >= edges.size() || edges[i].first != edges[i + 1].first || edges[i].second == edges[i + 1].second ||
            (i + 2 < edges.size() && edges[i + 2].first == edges[i].first))
            return false;
    return true;
}

float polylineLength(const std::vector<point>& points)
{
    // Summed in double so that rounding does not build up over many short segments. Fewer than two
    // points give 0.
    double s = 0.0;
    for (size_t i = 1; i < points.size(); ++i) s += meshkernel::dist(points[i - 1], points[i]);
    return float(s);
}

namespace {

// Removes the faces whose three vertices are selected, then unused vertices and
// the selection bitsets; true when a face was removed.
bool removeFullySelectedFaces(Mesh* mesh)
{
    std::vector<bool> remove(mesh->faces.size(), false);
    bool any = false;
    for (size_t f = 0; f < mesh->faces.size(); ++f) {
        const auto& F = mesh->faces[f];
        if (mesh->selectionVertices[size_t(F[0])] && mesh->selectionVertices[size_t(F[1])] &&
            mesh->selectionVertices[size_t(F[2])]) {
            remove[f] = true;
            any = true;
        }
    }
    if (any) {
        meshkernel::remove_faces(mesh, remove);
        meshkernel::remove_unused_vertices(mesh);
    }
    // Dropped even when no face went, so a caller must call cleanVerticesSelection again before it
    // marks vertices for another pass.
    mesh->removeSelectionFlags();
    return any;
}

}  // namespace

// Selects every vertex within r of a border vertex, in a straight line rather than along the
// surface, then removes the faces selected at all three corners. Faces with a corner farther in
// remain, and a mesh without a border is unchanged.
void erodeFromBoundary(Mesh* mesh, float r)
{
    if (!mesh || mesh->vertices.empty()) return;
    mesh->need_neighbors(false);
    mesh->need_adjacentfaces(false);
    mesh->cleanVerticesSelection();
    const KDtree tree(mesh->vertices);
    std::vector<const float*> near;
    for (int v = 0; v < int(mesh->vertices.size()); ++v) {
        if (!mesh->is_bdy(v)) continue;
        near.clear();
        tree.find_n_closest_to_pt(near, mesh->vertices[size_t(v)], r);
        for (const float* q : near) mesh->selectionVertices[size_t(tree.getIndex(q))] = true;
    }
    removeFullySelectedFaces(mesh);
}

// radius is both input and output: it comes in as the radius of the retention's circle on the
// surface and leaves as the radius of the sphere that forms it. A caller that needs the first
// value must keep a copy.
std::vector<point> retentionCenters(float& radius, float depth, float bandInternalOffset,
                                    float extensionInternalOffset, const std::vector<BandMesh>& bands)
{
    const float b = radius, a = depth;
    float cx = 0.0f, cy = 0.0f, rc = 0.0f;
    // The circle passes through (-b, 0), (0, a) and (b, 0), a cap of height a over a base of
    // half-width b. With b = 1 and a = 0.5, cy is (0.25 - 1) / 1 = -0.75 and Rs is 0.5 + 0.75 =
    // 1.25.
    if (!meshkernel::circleThroughThreePoints(-b, 0.0, 0.0, a, b, 0.0, cx, cy, rc))
        cy = (a * a - b * b) / (2.0f * a);
    const float acy = std::fabs(cy);
    const float Rs = a + acy;
    std::vector<point> centres;
    for (const BandMesh& band : bands) {
        if (!band.mesh || band.mesh->faces.empty()) continue;
        const int idx = selectionIndexOfName(band.name);
        // Names with index 0 or 1 take the band offset; all others, including those without a
        // number (-1), take the extension offset.
        const float h = (idx == 0 || idx == 1) ? bandInternalOffset : extensionInternalOffset;
        // The passes below eat the mesh away, so they work on a copy and the band keeps its faces.
        Mesh copy(band.mesh, false, false);
        erodeFromBoundary(&copy, 2.5f * b);
        // Each pass sets centres along the current border and strips the faces they cover; what is
        // left has a new border farther in, which serves the next pass. Normals, neighbours and
        // tree are rebuilt because the removal renumbers the vertices.
        for (;;) {
            if (copy.faces.empty()) break;
            copy.need_normals(false);
            copy.need_neighbors(false);
            copy.need_adjacentfaces(false);
            const KDtree tree(copy.vertices);
            copy.cleanVerticesSelection();
            bool added = false;
            std::vector<const float*> near;
            for (int v = 0; v < int(copy.vertices.size()); ++v) {
                if (copy.selectionVertices[size_t(v)] || !copy.is_bdy(v)) continue;
                const point& p = copy.vertices[size_t(v)];
                // The centre lies acy - h behind the surface, so the sphere rises a + h in front
                // of it. With a = 0.5, b = 1 and h = 0.1 it lies 0.65 behind, and 1.25 - 0.65 =
                // 0.6.
                centres.push_back(p - copy.normals[size_t(v)] * (acy - h));
                added = true;
                near.clear();
                tree.find_n_closest_to_pt(near, p, 3.0f * b);
                // Vertices within 3b of a placed point are skipped for the rest of the pass, which
                // keeps its centres apart. The same marks choose the faces to strip afterwards.
                for (const float* q : near) copy.selectionVertices[size_t(tree.getIndex(q))] = true;
                copy.selectionVertices[size_t(v)] = true;
            }
            // A pass that removes nothing would repeat itself: stop there too.
            const bool removed = removeFullySelectedFaces(&copy);
            if (!added || !removed) break;
        }
    }
    radius = Rs;
    return centres;
}

// Only a name of exactly three parts carries an offset: "x_2_0.35" gives 0.35 and "x_2" gives 0.
// Empty parts count, so "x__0.35" also gives 0.35. Text that is no number, or is infinite or NaN,
// gives 0, which a caller cannot tell from a written 0.
float offsetFromSelectionName(const QString& name)
{
    const QStringList parts = name.split(QLatin1Char('_'), Qt::KeepEmptyParts);
    if (parts.size() != 3) return 0.0f;
    bool ok = false;
    const float v = parts[2].toFloat(&ok);
    return ok && std::isfinite(v) ? v : 0.0f;
}

std::vector<point> curvePolyline(const Curve3D* curve, bool dropDuplicates)
{
    if (!curve) return {};
    std::vector<point> pts = curve->getTessellation(true);
    if (dropDuplicates) meshkernel::cleanRedundantPoints(pts, 0.0f);
    return pts;
}
