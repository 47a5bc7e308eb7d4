/*
 * Turns picks on a scanned arch or face into a pose in world axes, and prepares the refined and
 * undercut meshes the later steps use. For an arch, the picks give a frame and a starting plane; a
 * symmetry worker refines that plane on a copy of the mesh and turns the copy until its frame lies
 * on the world axes. The preparation jobs heal and subdivide each arch through ArchJob::run. A
 * worker fills the record it is given and returns the same pointer. Records own their meshes, so a
 * caller keeping a result must take its pointer out and clear the field.
 */
#include "orientationjobs.h"

#include <easylogging++.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "Frames.h"
#include "KDtree.h"
#include "MeshTransforms.h"
#include "Octree.h"
#include "VisibleSurface.h"
#include "cleaner.h"
#include "meshDistance.h"
#include "specialtools.h"
#include "subdiv.h"

namespace orientation {

// Measures how far the lower arch passes through the upper one from the signed distances of its
// vertices. The share is relative to the vertices within reach, not to the whole arch: with 1000
// near, 40 behind and 300 before, it is 40 / 1000 = 0.04.
ArchOverlap lowerInsideUpper(const meshkernel::Mesh& upper, const meshkernel::Mesh& lower, float depth, float reach)
{
    ArchOverlap out;
    if (upper.faces.empty() || lower.vertices.empty()) return out;
    const meshkernel::meshDistance distance(&upper);
    const long n = long(lower.vertices.size());
    long near = 0, behind = 0, before = 0;
    // Kept for both sides, because which of them counts as inside is known only after the loop.
    float deepestBehind = 0.0f, deepestBefore = 0.0f;
#pragma omp parallel for reduction(+ : near, behind, before) reduction(max : deepestBehind, deepestBefore) \
    schedule(static)
    for (long i = 0; i < n; ++i) {
        const float d = distance.getSignedDistanceFrom(lower.vertices[size_t(i)]);
        // Written as a negated test so that a distance that is not a number is skipped too.
        if (!(std::fabs(d) <= reach)) continue;
        ++near;
        // Vertices within depth of the surface count as near but on neither side, so plain contact
        // is not taken for penetration.
        if (d < -depth) {
            ++behind;
            deepestBehind = std::max(deepestBehind, -d);
        } else if (d > depth) {
            ++before;
            deepestBefore = std::max(deepestBefore, d);
        }
    }
    // Arches out of reach of each other would otherwise lead to a division by zero.
    if (near == 0) return out;
    // Which side of the scan is its outside does not depend on how its faces
    // are wound: arches that close meet on one side of each other, crossing
    // arches lie on both. The smaller side is the part inside.
    const bool fewerBehind = behind <= before;
    out.share = float(fewerBehind ? behind : before) / float(near);
    out.deepest = fewerBehind ? deepestBehind : deepestBefore;
    return out;
}

using meshkernel::cross;
using meshkernel::dot;

namespace {

float dist2(const point& a, const point& b) { return meshkernel::dist2(a, b); }

// Of a side's first two points, the one farther from p0 first (on equality
// the order stays).
void rearmostFirst(std::vector<point>& side, const point& p0)
{
    if (side.size() >= 2 && dist2(side[1], p0) > dist2(side[0], p0)) std::swap(side[0], side[1]);
}

}  // namespace

// Sorts the posterior picks by side and builds the arch frame from the front point and the
// rearmost pick of each side. For a front point at the origin and picks at (-25,0,-40),
// (25,0,-40), (-20,0,-20) and (20,0,-20), D is (0,0,-1) and the rear pair at x = -25 and 25 is
// used. On false, out is left as it was.
bool archPicksFrame(const std::array<point, 5>& picks, point viewDirection, bool lowerWorkingArch, ArchPicks& out)
{
    const point P0 = picks[0];
    const point C = 0.25f * (picks[1] + picks[2] + picks[3] + picks[4]);
    const point D = unit(C - P0);

    // The sides of the mid-plane through P0 along D.
    const point N1 = unit(cross(picks[1] - P0, D));
    std::vector<point> sideA{picks[1]}, sideB;
    for (int i = 2; i <= 4; ++i) {
        const point Ni = unit(cross(picks[size_t(i)] - P0, D));
        (dot(Ni, N1) > 0.0f ? sideA : sideB).push_back(picks[size_t(i)]);
    }
    // A split of three to one means the mid-plane does not separate the sides, and no frame can be
    // trusted.
    if (sideA.size() != 2 || sideB.size() != 2) return false;
    rearmostFirst(sideA, P0);
    rearmostFirst(sideB, P0);
    point Af = sideA[0], Bf = sideB[0];

    // Sides in the viewer's order.
    const point W = unit(cross(Af - P0, Bf - P0));
    // After the swap, the turn from Af to Bf about P0 agrees with the view direction, whatever
    // order the points were picked in.
    if (dot(W, viewDirection) < 0.0f) std::swap(Af, Bf);

    // Built in the reverse order, so N points against the view direction until the lower arch
    // flips it.
    point N = unit(cross(Bf - P0, Af - P0));
    point T = Af - Bf;
    if (lowerWorkingArch) {
        N = -N;
        T = -T;
    }
    // Points from the rear pair toward the front point. Since N and T are negated together for a
    // lower arch, R is the same for both arches while Y changes sign.
    const point R = unit(cross(N, T));
    const point Y = cross(N, R);
    out = ArchPicks{P0, Af, Bf, C, N, T, R, Y};
    return true;
}

// Finds the appliance's reference point: the mean of the posterior picks, a point derived from the
// screws, or an arch point fixed by the scheme.
point applianceReference(const ArchPicks& f, const TadScrews& screws, bool tadScheme, bool fourTads, int scheme)
{
    point ref = f.C;
    if (tadScheme) {
        // A missing screw takes its partner's place; a missing pair gives the origin.
        auto pair = [&](int a, int b, point& pa, point& pb) {
            const bool ha = screws.present[size_t(a)], hb = screws.present[size_t(b)];
            pa = ha ? screws.origin[size_t(a)] : (hb ? screws.origin[size_t(b)] : point(0, 0, 0));
            pb = hb ? screws.origin[size_t(b)] : pa;
        };
        point S0, S1, S2, S3;
        pair(0, 1, S0, S1);
        point M;
        if (fourTads) {
            pair(2, 3, S2, S3);
            M = 0.25f * (S0 + S1 + S2 + S3);
        } else {
            // With two screws, the rear arch points take the place of the second pair at equal
            // weight.
            M = 0.25f * (S0 + S1 + f.Af + f.Bf);
        }
        // Goes back along R to the rearmost of the first two screws and 7 further. Screws at 5 and
        // 3 ahead of M give m = 3 - 7 = -4.
        const float m = std::min(dot(f.R, S1 - M), dot(f.R, S0 - M)) - 7.0f;
        ref = M + m * f.R - 20.0f * f.N;
    }
    // These schemes replace whatever was found above, screws included, so the tests must come
    // last.
    if (scheme == 13 || scheme == 27) ref = 0.5f * (f.Af + f.Bf);
    if (scheme == 15 || scheme == 28) ref = f.P0;
    return ref;
}

// Gives the plane through the front and rear points, with the occlusal normal. It is not yet the
// symmetry plane: workerSymmetryPlaneArches turns it upright and relies on yAxis holding the
// transversal direction.
PlaneData archInitialPlane(const ArchPicks& f)
{
    PlaneData plane;
    const point O = (f.P0 + f.Af + f.Bf) / 3.0f;
    plane.origin = O;
    plane.normal = f.N;
    plane.xAxis = f.R;
    plane.yAxis = f.Y;
    plane.size = 1.5f * std::max(dot(f.R, f.P0 - O), dot(f.R, f.Bf - f.Af));
    plane.name = QStringLiteral("SymmPlane");
    plane.visible = true;
    plane.alwaysVisible = false;
    plane.opacity = 0.1f;
    plane.gridEnabled = false;
    plane.gridSize = 5.0f;
    plane.locked = false;
    plane.fitValue = 0.0;
    return plane;
}

// Frees the meshes not taken out; orientCopy clears source when it passes the mesh on to result,
// so the two do not share one.
WorkerSymmetryPlane::~WorkerSymmetryPlane()
{
    delete source;
    delete result;
}

namespace {

// Refines the record's plane on the mesh; the plane stays as it is when the
// refinement fails.
bool refinePlane(meshkernel::Mesh* mesh, PlaneData& plane)
{
    point o, n, a1, a2;
    float size = 0.0f;
    double fit = 0.0;
    // A null mesh counts as a failed refinement, which covers a face whose visible surface could
    // not be built.
    if (!mesh || !meshkernel::refineSymmetryPlane(mesh, &o, &n, &a1, &a2, &size, plane.origin, plane.normal, &fit))
        return false;
    plane.origin = o;
    plane.normal = n;
    plane.xAxis = a1;
    plane.yAxis = a2;
    plane.size = size;
    plane.fitValue = fit;
    return true;
}

// Gives the copy the record's frame and moves it so that the frame origin goes
// to the world origin and the axes x1, y1 onto x2, y2; the copy becomes the
// record's result.
void orientCopy(WorkerSymmetryPlane* record, const point& x1, const point& y1, const point& x2, const point& y2)
{
    // Ownership moves from source to result without another copy of the mesh.
    meshkernel::Mesh* copy = record->source;
    record->source = nullptr;
    // The frame is in the coordinates of the scan, so it must be set before the mesh is moved. The
    // working model later gets the same values.
    copy->setXref(record->frameOrigin, record->frameOrigin, record->frameX, record->frameY, record->frameZ);
    const meshkernel::xform T = meshkernel::WCStoWCS(record->frameOrigin, x1, y1, point(0, 0, 0), x2, y2);
    meshkernel::apply_xform(copy, T, true, true);
    record->result = copy;
}

}  // namespace

WorkerSymmetryPlane* workerSymmetryPlaneArches(WorkerSymmetryPlane* record)
{
    if (!record || !record->source) return record;
    meshkernel::Mesh* mesh = record->source;
    PlaneData& plane = record->plane;

    // Read before the plane is turned below, where its normal is overwritten.
    const point V = unit(plane.normal);  // the occlusal normal
    // The mesh's barycentre dropped onto the occlusal plane; it later fixes where along the
    // symmetry plane the origin lies.
    const point O1 = meshkernel::projectPointOnPlane(plane.origin, V, mesh->barycenter());

    // The starting symmetry plane: the transversal direction is its normal.
    const point transversal = plane.yAxis;
    plane.normal = transversal;
    plane.yAxis = V;
    // A failure is only recorded in the flag; the work goes on with the plane taken from the
    // picks, so a result is still made.
    record->refined = refinePlane(mesh, plane);

    // The frame: the refined normal, the occlusal direction made orthogonal to
    // it, and the antero-posterior direction; unit axes, so that the model is
    // only turned and moved.
    const point Np = unit(plane.normal);
    // Np is kept exactly and V gives way if the two are not square. With Np = (1,0,0) and V =
    // (0,1,0), Xp is (0,0,1) and Yp is (0,1,0).
    const point Xp = unit(cross(Np, V));
    const point Yp = unit(cross(Xp, Np));
    plane.normal = Np;
    plane.xAxis = Xp;
    plane.yAxis = Yp;
    const point Of = meshkernel::projectPointOnPlane(plane.origin, Np, O1);
    plane.origin = Of;

    record->frameOrigin = Of;
    record->frameX = Np;
    record->frameY = Yp;
    record->frameZ = Xp;
    // Np goes to +X and Yp to +Y, which leaves Xp on +Z: the symmetry plane becomes the world's YZ
    // plane.
    orientCopy(record, Np, Yp, point(1, 0, 0), point(0, 1, 0));
    return record;
}

WorkerSymmetryPlane* workerSymmetryPlaneFace(WorkerSymmetryPlane* record)
{
    if (!record || !record->source) return record;
    meshkernel::Mesh* mesh = record->source;
    PlaneData& plane = record->plane;

    const point V = unit(record->viewDirection);
    {
        // Only the surface seen along the view steers the refinement. It is a temporary mesh and
        // is freed at the end of this block; the full copy is what gets turned.
        std::unique_ptr<meshkernel::Mesh> visible(meshkernel::visibleSurfaceAlong(mesh, V));
        record->refined = refinePlane(visible.get(), plane);
    }
    const point n = unit(plane.normal);
    point Q[3];
    // The picks are brought into the refined plane, so the upward direction taken from them lies
    // in it as well.
    for (int i = 0; i < 3; ++i) Q[i] = meshkernel::projectPointOnPlane(plane.origin, n, record->points[size_t(i)]);
    const point G = (Q[0] + Q[1] + Q[2]) / 3.0f;
    const point E = unit(Q[0] - Q[2]);  // upward, from the pogonion to the frontal point
    const point K = unit(cross(E, V));
    // The view direction is kept exactly, and the upward direction loses its part along it: E =
    // (0,1,0) and V = (0,0,1) give K = (1,0,0) and L = (0,1,0).
    const point L = unit(cross(V, K));

    record->frameOrigin = G;
    // The axes are in another order than for an arch. onApply compares two frames with each other,
    // so it is enough that the model and its copy get the same one.
    record->frameX = V;
    record->frameY = K;
    record->frameZ = L;
    // V toward the viewer (+Z), L up (+Y), K left-right (+X).
    orientCopy(record, V, L, point(0, 0, 1), point(0, 1, 0));
    return record;
}

// Collects the points where the edges of the face cross the plane through o with normal n. A
// vertex lying on the plane can appear several times, once for each edge that meets there.
std::vector<point> faceSectionPoints(const meshkernel::Mesh* face, point n, point o)
{
    std::vector<point> out;
    if (!face) return out;
    meshkernel::Mesh copy(const_cast<meshkernel::Mesh*>(face), false, false);
    // Shorter edges put the section points closer together. The subdivision is done on a copy, so
    // the face keeps its own.
    if (!meshkernel::subdiv(&copy, 1)) return out;
    // Must follow the subdivision, which changes the edges.
    copy.need_edges(false);
    const float no = dot(n, o);
    const long ne = long(copy.edges.size());
    // One slot for each edge lets the threads write without a lock and keeps the order of the
    // points independent of the number of threads. The flags are bytes because the packed bits of
    // a vector of bool would be shared between threads.
    std::vector<point> hit(static_cast<size_t>(ne));
    std::vector<uint8_t> has(size_t(ne), 0);
#pragma omp parallel for schedule(static)
    for (long e = 0; e < ne; ++e) {
        const meshkernel::Mesh::Edge& edge = copy.edges[size_t(e)];
        const point a = copy.vertices[size_t(edge.from)], b = copy.vertices[size_t(edge.to)];
        const float d = dot(n, b - a);
        // An edge parallel to the plane has no single crossing, and the division below would be by
        // zero.
        if (d == 0.0f) continue;
        // The fraction of the way from a to b: with the plane at 0, a at -1 and b at 3, t is 1 /
        // 4.
        const float t = (no - dot(n, a)) / d;
        if (t < 0.0f || t > 1.0f) continue;
        hit[size_t(e)] = a + t * (b - a);
        has[size_t(e)] = 1;
    }
    for (long e = 0; e < ne; ++e)
        if (has[size_t(e)]) out.push_back(hit[size_t(e)]);
    return out;
}

namespace {

// Edges of more than two faces and faces repeating the corners of an earlier
// face.
std::pair<int, int> nonManifoldEdgesAndDuplicates(const meshkernel::Mesh* m)
{
    // Corners are sorted within each face and edge, so the winding does not matter, and equal
    // entries then stand together after sorting the lists.
    std::vector<std::array<int, 3>> faces;
    std::vector<std::pair<int, int>> edges;
    faces.reserve(m->faces.size());
    edges.reserve(3 * m->faces.size());
    for (const meshkernel::Mesh::Face& f : m->faces) {
        std::array<int, 3> s = {f[0], f[1], f[2]};
        std::sort(s.begin(), s.end());
        faces.push_back(s);
        for (int k = 0; k < 3; ++k) edges.push_back(std::minmax(f[k], f[(k + 1) % 3]));
    }
    std::sort(faces.begin(), faces.end());
    std::sort(edges.begin(), edges.end());
    int duplicates = 0, nonManifold = 0;
    // Counts the repeats and not the groups: three equal faces give 2.
    for (size_t i = 1; i < faces.size(); ++i) duplicates += faces[i] == faces[i - 1];
    for (size_t i = 0; i < edges.size();) {
        size_t j = i;
        while (j < edges.size() && edges[j] == edges[i]) ++j;
        // An edge counts once however many faces share it. A duplicate face adds to these runs
        // too, so it can raise both counts.
        nonManifold += j - i > 2;
        i = j;
    }
    return {nonManifold, duplicates};
}

int selfIntersectingFaces(meshkernel::Mesh* m)
{
    if (m->faces.empty()) return 0;
    m->need_bsphere(true);
    meshkernel::Octree tree(m, m->bsphere.center, m->bsphere.r, m->bsphere.r / 30.0f);
    tree.build();
    const int n = tree.checkSelfIntersections();
    // Clears the face selection before the mesh goes on to the subdivision.
    m->removeFacesSelection();
    return n;
}

}  // namespace

meshkernel::Mesh* refinedArch(const meshkernel::Mesh* arch, RefinementReport* report)
{
    if (!arch) return nullptr;
    // The source stays unchanged, because ArchJob::run still needs it for the undercut surface.
    std::unique_ptr<meshkernel::Mesh> copy(new meshkernel::Mesh(const_cast<meshkernel::Mesh*>(arch), false, false));
    // Heal what the subdivision would multiply, and count what is left.
    RefinementReport r;
    // Taken before the healing, so the difference gives the faces removed: 100000 before and 99940
    // after give 60.
    const size_t faces = copy->faces.size();
    meshkernel::remove_bad_faces(copy.get());
    meshkernel::cleanAllSingularVertices(copy.get());
    r.removedFaces = int(faces - copy->faces.size());
    std::tie(r.nonManifoldEdges, r.duplicateFaces) = nonManifoldEdgesAndDuplicates(copy.get());
    r.selfIntersectingFaces = selfIntersectingFaces(copy.get());
    if (r.removedFaces > 0)
        LOG(INFO) << "Refined arch: " << r.removedFaces
                  << " faces removed before subdividing (duplicates, fins, faces of non-manifold edges and vertices)";
    if (!r.clean())
        LOG(WARNING) << "Refined arch: the model keeps " << r.nonManifoldEdges << " non-manifold edges, "
                     << r.duplicateFaces << " duplicate faces and " << r.selfIntersectingFaces
                     << " self-intersecting faces; heal it in the model editor";
    // Written before the subdivision, so the caller has the report even when that fails and null
    // is returned.
    if (report) *report = r;
    // Each pass roughly halves the edges, so a mean of 0.8 goes to 0.4 and then 0.2 until the
    // limit is met. An arch already fine enough is not subdivided; an empty one has no mean and is
    // left alone.
    while (!copy->faces.empty() &&
           copy->stat(meshkernel::Mesh::StatOpMean, meshkernel::Mesh::StatValEdgeLength) > kRefinedMeanEdge) {
        if (!meshkernel::subdiv(copy.get(), 0)) return nullptr;
    }
    copy->need_normals(false);
    copy->need_adjacentfaces(false);
    return copy.release();
}

// Takes the healed or unhealed mesh as given and adds the normals and adjacency it needs to it,
// hence the non-const argument. The source is not replaced; the surface comes back as a separate
// mesh owned by the caller.
meshkernel::Mesh* undercutSurface(meshkernel::Mesh* archCopy, point direction)
{
    if (!archCopy || archCopy->vertices.empty()) return nullptr;
    archCopy->need_normals(false);
    archCopy->need_adjacentfaces(false);
    meshkernel::KDtree tree(archCopy->vertices);
    return meshkernel::rebuildVisibleSurface(archCopy, &tree, std::string(), std::string(), direction);
}

// Frees what was not taken out; a result handed to the scene must have been cleared here first.
ArchJob::~ArchJob()
{
    delete source;
    delete refined;
    delete undercut;
}

void ArchJob::run()
{
    if (!source) return;
    // Both results start from the source, so the undercut surface has the scan's own resolution
    // and does not wait on a successful refinement.
    refined = refinedArch(source, &report);
    if (wantUndercut) undercut = undercutSurface(source, direction);
    // Released as soon as it is used, not when the record goes; cleared so that the destructor
    // does not delete it again.
    delete source;
    source = nullptr;
}

WorkerRefsModels* workerRefsModels(WorkerRefsModels* record)
{
    if (record) record->arch.run();
    return record;
}

WorkerRefsModels2* workerRefsModels2(WorkerRefsModels2* record)
{
    if (!record) return record;
    // The arches run one after the other in the same thread, and one without a source is passed
    // over.
    record->upper.run();
    record->lower.run();
    return record;
}

WorkerRefineModels* workerRefineModels(WorkerRefineModels* record)
{
    if (!record) return record;
    // Must be set before run, which reads the flag; these records carry no direction for an
    // undercut surface.
    record->upper.wantUndercut = false;
    record->lower.wantUndercut = false;
    record->upper.run();
    record->lower.run();
    return record;
}

}  // namespace orientation
