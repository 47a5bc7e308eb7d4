// Building blocks of the appliance builders: band extraction, path clipping and
// retentions (mesh work), the signed-distance solids of TAD arms, rings, holes
// and expander cuts, and the steps every banded builder repeats (band shell,
// cell size, meshing, tube boxes and holes, connector join).
//
// Everything here runs on the builder's worker thread and reads scene meshes
// that nobody changes during the build. Every signed-distance node created here
// is registered in the build's garbage collector at once.
#pragma once

#include <QString>
#include <array>
#include <exception>
#include <memory>
#include <vector>

#include <omp.h>

#include "Vec.h"
#include "workerrecords.h"

class SDF_ArchKeepOut;
class SDF_Base;
class SDF_union;
class SDF_union_rounded;
class SDFGarbageCollector;

// ----------------------------------------------------------------- bands, paths, retentions

// One band extracted from the working arch, named after its selection object.
struct BandMesh {
    QString name;
    meshkernel::Mesh* mesh = nullptr;  // owned by the caller of fixBands
};

// Cuts each band selection out of the working arch (subdivided to a mean edge of
// at most 0.195), cleans, smooths and subdivides it once more. A band whose
// extraction leaves no faces gives no entry.
std::vector<BandMesh> fixBands(const std::vector<Object3D*>& bandSelections, meshkernel::Mesh* workingArch,
                               Object3D* refinedArch);
// Deletes the meshes of the list and empties it.
void freeBands(std::vector<BandMesh>& bands);

// The index carried by a selection name: its first "_"-separated part made only
// of decimal digits ("selection_2" -> 2, "selection_1_0.3" -> 1); -1 when none.
int selectionIndexOfName(const QString& name);
// The mesh of the first band whose name carries exactly the index n, or null.
meshkernel::Mesh* bandMeshByIndex(int n, const std::vector<BandMesh>& bands);

// Arm polylines lose the points near the band they start or end on (one end
// only): a is the clip distance, b the distance at which an end touches a band.
std::vector<meshkernel::point> clipCurveOutsideBands(const std::vector<meshkernel::point>& points,
                                                     const std::vector<Object3D*>& bands, float a, float b);
// Bar polylines lose the points near any band at both ends.
std::vector<meshkernel::point> clipBarOutsideBands(const std::vector<meshkernel::point>& points,
                                                   const std::vector<Object3D*>& bands, float a);
// A bar's polyline whose ends lie on bands (a vertex of one within half a
// millimetre), its joints moved off the arch so that the keep-out leaves the
// bar's whole section: from each such end, the end moves out along the
// keep-out's gradient until the bar's radius and a margin clear it (it then
// lies over the band, whose shell its section overlaps), and the line runs
// straight from there to its first point that is clear already (at most
// `reach` mm along it), pushed square to that stretch where it comes too near.
// Without a keep-out the points stay.
std::vector<meshkernel::point> barLeavingBands(std::vector<meshkernel::point> points,
                                               const std::vector<Object3D*>& bands, const SDF_Base* keepOut,
                                               float radius, float reach = 3.0f);
// Some object has a vertex within the squared distance of p.
bool isNearAnyObject(const meshkernel::point& p, const std::vector<Object3D*>& objects, float maxDist2);
// A new mesh holding all results of booleanMeshes(op, a, b); the inputs stay.
meshkernel::Mesh* booleanToNewMesh(int op, meshkernel::Mesh* a, meshkernel::Mesh* b);
// True when every edge of the faces is used once in each direction and no face
// repeats a vertex: a closed, edge-manifold, consistently oriented surface.
bool isClosedManifold(const meshkernel::Mesh* m);
// Sum of the segment lengths (0 for fewer than two points).
float polylineLength(const std::vector<meshkernel::point>& points);
// Removes every face whose three vertices lie within r of a boundary vertex.
void erodeFromBoundary(meshkernel::Mesh* mesh, float r);
// Centres of the retention spheres on the inside of the bands; sets `radius` to
// the sphere radius whose cap is `depth` deep and 2 * radius wide.
std::vector<meshkernel::point> retentionCenters(float& radius, float depth, float bandInternalOffset,
                                                float extensionInternalOffset, const std::vector<BandMesh>& bands);
// The third "_"-separated field of the name as a number ("a_b_0.3" -> 0.3);
// 0 when the name has not exactly three fields or the third is no number.
float offsetFromSelectionName(const QString& name);
// Tessellation of a curve with midpoints; for arms exact duplicates dropped too.
std::vector<meshkernel::point> curvePolyline(const Curve3D* curve, bool dropDuplicates);

// ----------------------------------------------------------------- TAD arms (sweeps)

// Two TAD ends (point, axis, optional direction) closer than a ring allows.
bool isTadArmShort(const meshkernel::point& p1, const meshkernel::point& n1, const meshkernel::point& d1,
                   const meshkernel::point& p2, const meshkernel::point& n2, const meshkernel::point& d2, float r);

bool isK3349Scheme(int scheme);        // 43 .. 49
bool isWideArmEndScheme(int scheme);   // 2 .. 9, 32, 33, 39 .. 41

// Frame of a TAD ring: origin O, y axis the TAD axis, z axis the arm direction d.
struct TadFrame {
    meshkernel::xform M;
    meshkernel::point O, Xm, Ym, Zm;
};
TadFrame tadFrame(const meshkernel::point& O, const meshkernel::point& X, const meshkernel::point& Y,
                  const meshkernel::point& d);
// Unit part of p - O across the axis Y ((1, 0, 0) when zero).
meshkernel::point tadArmDirection(const meshkernel::point& p, const meshkernel::point& O, const meshkernel::point& Y);

// Derived sizes of one build's TAD arms.
struct TadArmSizes {
    float Wc = 0, Wd = 0, Tc = 0, H = 0, P = 0, S1 = 0, S2 = 0;
    meshkernel::point half;  // section half extents (Wc / 2, T / 2 - 0.2, 0)
};
TadArmSizes tadArmSizes(int scheme, float tadArmsWidth, float ringThickness);
// Neck of a ring of outer radius Ro: length S (0 when the ring is narrower than
// half the bar) and half width B.
void tadNeck(float Ro, float H, float& S, float& B);

SDF_union* makeTadArms(SDFGarbageCollector& gc, const std::vector<meshkernel::Mesh*>& meshes,
                       const std::vector<std::array<float, 3>>& ringData, int ringType, int scheme,
                       float tadArmsWidth, float ringExternalRadius, float ringThickness);
SDF_Base* makeTadRing(SDFGarbageCollector& gc, const meshkernel::point& O, const meshkernel::point& X,
                      const meshkernel::point& Y, float Ro, float Th, const meshkernel::point& d);
SDF_Base* makeTadHead(SDFGarbageCollector& gc, const meshkernel::point& O, const meshkernel::point& X,
                      const meshkernel::point& Y, float Ro, float Th, const meshkernel::point& d, float H, float S,
                      float B, float T);
// Per-sample scales of the free-end taper over the cumulative arc lengths s.
std::vector<meshkernel::Vec<2, float>> freeEndTaperScales(const std::vector<float>& s, bool powerTaper, float P, float Wc,
                                                  float T, float S1, float S2);
SDF_Base* makeTadArmToFreeEnd(const meshkernel::Mesh* arm, SDFGarbageCollector& gc, bool powerTaper,
                              const meshkernel::point& O, const meshkernel::point& X, const meshkernel::point& Y,
                              float P, float Wc, const meshkernel::point& d, float T, float S1, float S2);
SDF_union* makeRoundedTadArms(SDFGarbageCollector& gc, const std::vector<meshkernel::Mesh*>& meshes,
                              const std::vector<Curve3D*>& curves, const std::vector<std::array<float, 3>>& ringData,
                              int ringType, float armsRadius, float ringExternalRadius, float ringThickness);
// Marching-cubes cell edge of a framework build.
double cellSizeFor(const WorkerMakeFramework* w);

// ----------------------------------------------------------------- TAD rings, holes, clearances

SDF_union* makeTadRings(SDFGarbageCollector& gc, const std::vector<meshkernel::Mesh*>& meshes,
                        const std::vector<std::array<float, 3>>& ringData, int ringType, float ringExternalRadius,
                        float ringThickness);
SDF_union* makeTadCuts(SDFGarbageCollector& gc, const std::vector<meshkernel::Mesh*>& meshes,
                       const std::vector<std::array<float, 3>>& ringData, const std::vector<meshkernel::point>& tadAxes,
                       int ringType, float ringExternalRadius, float ringThickness);
// Round each TAD ring (both ends of a TAD arm that has two), its radius grown
// by margin and its height by heightMargin on either face: the ring grips its
// screw where the scan shows the screw's head, and the model the appliance is
// exported with has the screw's hole there.
SDF_union* tadRingZones(SDFGarbageCollector& gc, const std::vector<meshkernel::Mesh*>& meshes,
                        const std::vector<std::array<float, 3>>& ringData, int ringType, float ringExternalRadius,
                        float ringThickness, float margin, float heightMargin);
SDF_union* makeTadHoles(int ringType, int meshIndex, SDFGarbageCollector& gc, const meshkernel::point& O,
                        const meshkernel::point& X, const meshkernel::point& Y, float holeRadius, float holeLength,
                        const meshkernel::point& d);
void makeTadBarRings(SDFGarbageCollector& gc, SDF_union_rounded& rings, SDF_union& cuts, int ringType,
                     const std::vector<meshkernel::Mesh*>& meshes, const std::vector<std::array<float, 3>>& ringData,
                     float ringExternalRadius, const std::vector<meshkernel::point>& tadAxes);
void makeTadBarHole(const std::vector<meshkernel::point>& tadAxes, SDF_union& holes, const meshkernel::Mesh* tad,
                    SDFGarbageCollector& gc, const meshkernel::point& c, float holeRadius, float ringHeight);
// An arm path that starts or ends at the centre of a TAD ring (a TAD bar's, or
// either TAD's of a TAD arm), made to leave the ring through its rim in the
// ring's plane: the path's points up to the first one whose tube lies outside
// the ring's radius are replaced by a run in the plane, from inside the ring
// until the tube clears its radius, and on to that point. An arm leaving the
// ring steeply would otherwise be cut off by the room kept clear above and below
// the ring (and round the screw's neck) and leave the ring loose. Paths that
// meet no ring centre come back as they are.
std::vector<meshkernel::point> armLeavingTadRings(std::vector<meshkernel::point> path,
                                                  const std::vector<meshkernel::Mesh*>& meshes,
                                                  const std::vector<std::array<float, 3>>& ringData, int ringType,
                                                  float ringExternalRadius, float armRadius);

// ----------------------------------------------------------------- expander cuts, connector boxes

SDF_Base* expanderCut(const WorkerMakeFramework* w, SDF_Base& F, SDFGarbageCollector& gc);
SDF_Base* expanderCutK3349(const WorkerMakeFramework* w, SDF_Base& F, SDFGarbageCollector& gc);
SDF_Base* makeCutForK3282(const WorkerMakeFramework* w, SDF_Base& F, SDFGarbageCollector& gc);
// Box deltas of one connector box (added to the minimum corner, subtracted from
// the maximum corner) for the extents in the box's own frame.
meshkernel::point connectorBoxDeltas(const meshkernel::point& extents, int scheme, bool flag, float shrink, float grow);
meshkernel::Mesh* makeConnectorBoxes(const std::vector<Object3D*>& objects, const std::vector<int>& schemes,
                                     const std::vector<bool>& flags, float shrink, float grow);

// ----------------------------------------------------------------- shared build steps

// Mesh of the node's zero surface on cells of edge c; null when empty.
meshkernel::Mesh* meshNode(const SDF_Base& node, double c);
// Removes the specks the mesher leaves where a clamped surface distance cuts a
// solid: pieces whose bounding box fits within 4 cells of edge c on every axis,
// and slivers that enclose less than (2c)^3 (no designed part is that small: the
// thinnest, a TAD bar, is 0.9 mm thick and long). The largest piece always
// stays. Returns the number of pieces removed.
int removeMesherSpecks(meshkernel::Mesh* m, double c);
// The offset solids of the bands 0, 2, 1, 3 (in that order), each band's at once
// (runEach): each reads its own band mesh only (and builds its normals and
// neighbour tables).
using BandOffsets = std::vector<std::unique_ptr<SDF_Base>>;
BandOffsets makeBandOffsets(std::vector<BandMesh>& bands, const WorkerMakeFramework* w);
// The offsets into the union, registered in the collector.
void addBandOffsets(SDF_union& u, SDFGarbageCollector& gc, BandOffsets offsets);
// The union minus the arch surface offset by bandInternalOffset, evaluated only
// inside the union's box.
SDF_Base* bandShell(SDF_Base& u, SDFGarbageCollector& gc, const WorkerMakeFramework* w);
void addTubeBoxes(SDF_union& u, SDFGarbageCollector& gc, const WorkerMakeFramework* w);
// frameWork minus the tube holes (no change without tubes or with hole width 0;
// a cut that fails leaves it uncut and is noted in the record's problems).
void cutTubeHoles(WorkerMakeFramework* w);
// Joins the expander connectors to M (boxes cut first where the scheme asks);
// returns the mesh that replaces M (M is consumed when replaced). A boolean that
// fails keeps the mesh it was given and is noted in the record's problems. With
// keepClusters the 200 largest components stay (all of them in the schemes 21
// and 22). seatBoxes, when given, are the boxes connectorSeatBoxes made for this
// record (the caller keeps them); otherwise they are made here.
meshkernel::Mesh* joinConnectors(meshkernel::Mesh* M, WorkerMakeFramework* w, bool keepClusters = true,
                                 meshkernel::Mesh* seatBoxes = nullptr);
// The boxes cut out of the framework where the connectors sit, or null when the
// scheme cuts none (no connectors, K3349 schemes, TAD arms). They depend on the
// connectors alone, so they can be made while the framework is being made.
meshkernel::Mesh* connectorSeatBoxes(const WorkerMakeFramework* w);
// A tube of the radius along a polyline (null for fewer than two points).
SDF_Base* tubeNode(SDFGarbageCollector& gc, const std::vector<meshkernel::point>& pts, float radius);

// The working arch as the solid every part of the appliance keeps out of, in
// full and not only near its surface, grown by `gap` (SDF_ArchKeepOut,
// archsolid.h): the undercut-free model and the arch it was made from, less
// the room round w's TAD rings (tadRingZones; for the undercut-free model the
// room round each TAD's whole head). Null without either model.
SDF_Base* archKeepOut(SDFGarbageCollector& gc, const WorkerMakeFramework* w, float gap);
// The same in steps, so that its slow parts run while the builder does other
// work: the models made ready (archScanSurface) with the direction of their
// rays; then the solids, made without the collector, the models at once where
// the build may use several threads; then their node, the solids handed to the
// collector, less the room round the TAD rings of `rings` (when given).
struct ArchKeepOutSurfaces {
    std::vector<std::unique_ptr<meshkernel::Mesh>> surfaces;
    std::vector<meshkernel::point> rays;
    float gap = 0.0f;
};
ArchKeepOutSurfaces archKeepOutSurfaces(const WorkerMakeFramework* w, float gap);
using ArchKeepOutSolids = std::vector<std::unique_ptr<SDF_ArchKeepOut>>;
ArchKeepOutSolids makeArchKeepOutSolids(ArchKeepOutSurfaces surfaces);
SDF_Base* archKeepOut(SDFGarbageCollector& gc, ArchKeepOutSolids solids, const WorkerMakeFramework* rings = nullptr);
// The node of solids that stay the caller's (one keep-out for several meshings):
// only the union that joins two of them is registered.
SDF_Base* sharedArchKeepOut(SDFGarbageCollector& gc, const ArchKeepOutSolids& solids);
// node minus the keep-out solid (node itself when either is null).
SDF_Base* outsideArch(SDFGarbageCollector& gc, SDF_Base* node, SDF_Base* keepOut);

// ----------------------------------------------------------------- work at once

// Runs a and b at once when the build may use more than one thread, else a, then
// b. Outside a parallel region they run on a team of two threads; inside one
// (a or b of an outer runTogether, which may nest further), a becomes a task that
// the first thread of the team free takes, and b runs on the calling thread. Loops
// inside them run on their own thread only, so a and b must be work that does not
// gain from more threads, and must not touch the same data unless both only read
// it. An exception of either is thrown again once both have ended (a's first).
template <class A, class B>
void runTogether(A&& a, B&& b)
{
    std::exception_ptr failedA, failedB;
    const auto runA = [&] {
        try {
            a();
        } catch (...) {
            failedA = std::current_exception();
        }
    };
    const auto runB = [&] {
        try {
            b();
        } catch (...) {
            failedB = std::current_exception();
        }
    };
    if (omp_in_parallel()) {
#pragma omp taskgroup
        {
#pragma omp task default(shared) if (omp_get_num_threads() > 1)
            runA();
            runB();
        }
    } else if (omp_get_max_threads() > 1) {
#pragma omp parallel num_threads(2)
#pragma omp single
        {
#pragma omp task default(shared)
            runA();
            runB();
        }
    } else {
        runA();
        runB();
    }
    if (failedA) std::rethrow_exception(failedA);
    if (failedB) std::rethrow_exception(failedB);
}

// f(0), ..., f(n - 1) at once as runTogether runs its two jobs (halves in turn).
template <class F>
void runEach(size_t n, const F& f, size_t first = 0)
{
    if (n == 0) return;
    if (n == 1) {
        f(first);
        return;
    }
    const size_t h = n / 2;
    runTogether([&] { runEach(h, f, first); }, [&] { runEach(n - h, f, first + h); });
}
