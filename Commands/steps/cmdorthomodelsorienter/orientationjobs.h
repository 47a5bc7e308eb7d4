// The computations of the orientation step, free of widgets and of the scene:
// the initial plane and the appliance reference point from the picked points,
// the background jobs that turn that plane into the model's symmetry plane and
// frame and return an oriented copy, the face-mask profile points, and the
// post-processing jobs that build the refined and undercut-free arch models.
//
// Every job works on copies of the scene's meshes made on the GUI thread and
// owned by its record; its results are new meshes (or shells built over them)
// that the completion slot hands to the scene. Nothing here touches a scene
// object or the GUI.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "Mesh.h"
#include "PlaneData.h"
#include "Vec.h"

class Object3D;

namespace orientation {

using meshkernel::point;

// Normalising divides by the length; a zero vector becomes (1, 0, 0).
inline point unit(point v) { return meshkernel::normalized(v); }

// ---- reference points of an arch ----

// What the five picks of an arch give: the interincisal point P0, the
// rearmost posterior point of each side (Af, Bf, after the sides were put in
// the viewer's order), the mean C of the four posterior points, the normal N
// of the plane through P0, Af and Bf, the left-right vector T, the
// antero-posterior direction R and the transversal direction Y.
struct ArchPicks {
    point P0, Af, Bf, C, N, T, R, Y;
};

// From the picks (interincisal point first, then the four posterior points in
// picking order) and the direction toward the viewer. False when the posterior
// points are not two on each side of the mid-plane through P0: the sides are
// then undefined.
bool archPicksFrame(const std::array<point, 5>& picks, point viewDirection, bool lowerWorkingArch, ArchPicks& out);

// The frame origins of the TAD screws "screw_0" .. "screw_3" as the scene has
// them; a missing one is marked absent.
struct TadScrews {
    std::array<point, 4> origin{};
    std::array<bool, 4> present{};
};

// The appliance reference point "expRefPts": beside the TADs in a TAD scheme
// that is not a framework scheme (a missing screw takes its partner's place,
// screws 0 and 1 being partners as are 2 and 3; both missing: the origin),
// else the mean of the posterior points; schemes 13 and 27 take the midpoint
// of the two rearmost points, 15 and 28 the interincisal point.
point applianceReference(const ArchPicks& f, const TadScrews& screws, bool tadScheme, bool fourTads, int scheme);

// The initial plane of an arch: through the centroid of P0, Af and Bf, normal
// N, axes R and Y, sized 1.5 times the larger of the extents of P0 and of the
// rearmost points along R.
PlaneData archInitialPlane(const ArchPicks& f);

// ---- the view the picks are made in ----

// How an arch scan is turned to the user for its five picks, whatever the axes
// it was scanned in: looked at along its occlusal axis (the direction of its
// least spread) from the side of the teeth, with its back (the open end of the
// horseshoe) at the top of the screen, so that the interincisal point is near
// the bottom, away from the prompt. The side of the teeth is the one away from
// the cut rim of an open scan, else the one away from a flat base, else the
// camera looks the way `preferredIntoScreen` goes. The back is opposite the
// front, the narrowest end of the arch (where the incisors close the
// horseshoe); without a clearly narrower end the top follows the arch's middle
// axis.
struct PickingView {
    point intoScreen;  // the camera's looking direction (unit)
    point screenUp;    // unit, perpendicular to intoScreen
    bool teethSideFound = false;
    bool backFound = false;
};
// Nothing for a mesh without faces of any area.
std::optional<PickingView> archPickingView(const meshkernel::Mesh& arch, point preferredIntoScreen);

// ---- two arches ----

// How far the lower arch lies inside the upper arch's body, the two scans as
// they stand (the same before and after the orientation, which moves both
// alike): of the lower arch's vertices within `reach` of the upper arch's
// surface, the share that lie more than `depth` on the side of it where fewer
// of them lie (inside it: arches that close meet on one side of each other,
// whichever way the scan's faces are wound), and the deepest of them. Arches
// in occlusion touch at their cusps (a few tenths of a millimetre at most);
// two scans that are not registered to each other cross through each other.
struct ArchOverlap {
    float share = 0.0f;    // 0..1
    float deepest = 0.0f;  // mm behind the upper arch's surface
    bool overlaps() const { return share > 0.05f && deepest > 1.0f; }
};
ArchOverlap lowerInsideUpper(const meshkernel::Mesh& upper, const meshkernel::Mesh& lower, float depth = 0.5f,
                             float reach = 4.0f);

// ---- symmetry jobs ----

// Task record of the symmetry jobs. The GUI thread fills `source` (a complete
// copy of the model's mesh, owned by the record) and the plane; the job writes
// the refined plane, the frame the model is to receive and the oriented copy.
struct WorkerSymmetryPlane {
    Object3D* model = nullptr;  // the scene's model; not used by the run functions
    meshkernel::Mesh* source = nullptr;
    meshkernel::Mesh* result = nullptr;
    PlaneData plane;
    // Face: frontal point, nasal tip, cutaneous pogonion; zero for the arches.
    std::array<point, 3> points{};
    // Face: the direction toward the viewer while the points were picked.
    point viewDirection{0.0f, 0.0f, 0.0f};
    // Out: the model's new frame (origin and centre of rotation, axes).
    point frameOrigin{0.0f, 0.0f, 0.0f};
    point frameX{1.0f, 0.0f, 0.0f};
    point frameY{0.0f, 1.0f, 0.0f};
    point frameZ{0.0f, 0.0f, 1.0f};
    // Out: false when the refinement failed and the initial plane was kept.
    bool refined = false;

    WorkerSymmetryPlane() = default;
    WorkerSymmetryPlane(const WorkerSymmetryPlane&) = delete;
    WorkerSymmetryPlane& operator=(const WorkerSymmetryPlane&) = delete;
    ~WorkerSymmetryPlane();
};

// Arch: the plane's normal is the occlusal normal V; the symmetry plane starts
// with the transversal axis as normal and is refined; the frame is the refined
// normal (X), the occlusal direction (Y) and the antero-posterior direction
// (Z) at the model's barycentre projected on the occlusal and the symmetry
// planes. The result is the copy moved so that this frame is the world's.
WorkerSymmetryPlane* workerSymmetryPlaneArches(WorkerSymmetryPlane* record);
// Face: the symmetry plane is refined on the part of the face seen by the
// viewer; the frame has the viewer's direction as X, the left-right direction
// as Y and the upward direction as Z, at the centroid of the three points
// projected on the plane. The result is the copy moved so that the viewer's
// direction becomes +Z, up +Y and left-right +X.
WorkerSymmetryPlane* workerSymmetryPlaneFace(WorkerSymmetryPlane* record);

// ---- face-mask profile ----

// The points where the edges of the face (once Loop-subdivided) cross the
// plane through o with normal n.
std::vector<point> faceSectionPoints(const meshkernel::Mesh* face, point n, point o);

// ---- post-processing jobs ----

// Mean edge length (mm) above which an arch is subdivided for the refined model.
constexpr float kRefinedMeanEdge = 0.195f;

// What the refinement of an arch removed and what it left. Subdivision
// multiplies a scan's defects (every duplicate face, fin or face of a
// non-manifold edge becomes four, sixteen, ...), so they are removed from the
// copy first; what remains is counted on that healed copy, whose defects the
// subdivision keeps in place.
struct RefinementReport {
    int removedFaces = 0;           // duplicates, fins, faces of non-manifold edges and singular vertices
    int nonManifoldEdges = 0;       // edges of more than two faces left
    int duplicateFaces = 0;         // faces on the corners of an earlier face left
    int selfIntersectingFaces = 0;  // faces crossing another face
    bool clean() const { return nonManifoldEdges == 0 && duplicateFaces == 0 && selfIntersectingFaces == 0; }
};

// A complete copy of the arch, healed of what subdivision would multiply,
// subdivided at the edge midpoints until its mean edge length is at most
// kRefinedMeanEdge, with normals and vertex-to-face lists; the report (when
// given) says what was removed and what remains, and the same goes to the log.
// Null for a null arch or when the subdivision fails.
meshkernel::Mesh* refinedArch(const meshkernel::Mesh* arch, RefinementReport* report = nullptr);
// The part of the arch visible along the direction, closed into a surface by
// the point-cloud mesher; the arch copy gains its derived tables. Null when
// nothing is visible or the meshing fails.
meshkernel::Mesh* undercutSurface(meshkernel::Mesh* archCopy, point direction);

// One arch of a post-processing job: the copy of its mesh (owned) and the
// results (owned until the completion slot takes them).
struct ArchJob {
    meshkernel::Mesh* source = nullptr;
    point direction{0.0f, -1.0f, 0.0f};
    bool wantUndercut = true;
    meshkernel::Mesh* refined = nullptr;
    meshkernel::Mesh* undercut = nullptr;
    RefinementReport report;

    ArchJob() = default;
    ArchJob(const ArchJob&) = delete;
    ArchJob& operator=(const ArchJob&) = delete;
    ~ArchJob();
    // Refines the source and, when wanted, builds the undercut surface; frees
    // the source.
    void run();
};

// Working arch only (directions (0, -1, 0) for the upper arch, (0, 1, 0) for
// the lower one).
struct WorkerRefsModels {
    Object3D* model = nullptr;  // the scene's working arch (not used by the job)
    bool upper = true;
    ArchJob arch;
};
// Both arches, upper then lower; an absent arch has no source.
struct WorkerRefsModels2 {
    ArchJob upper;
    ArchJob lower;
};
// Melvo scheme: both arches refined, no undercut.
struct WorkerRefineModels {
    ArchJob upper;
    ArchJob lower;
};

WorkerRefsModels* workerRefsModels(WorkerRefsModels* record);
WorkerRefsModels2* workerRefsModels2(WorkerRefsModels2* record);
WorkerRefineModels* workerRefineModels(WorkerRefineModels* record);

}  // namespace orientation
