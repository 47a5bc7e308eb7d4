// The background jobs of the TAD step, free of widgets and of the scene: the
// identification of a TAD by fitting a screw template to the scan around a
// pick, the update of the working arch around the TADs (supporters united,
// widened holers cut), the import of an additional model (with its numbered
// siblings) and the ICP refinement of an aligned additional model.
//
// Each job works on copies made on the GUI thread and owned by its record; its
// results are new meshes that the completion slot hands to the scene. Nothing
// here touches a scene object or the GUI.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "KDtree.h"
#include "Mesh.h"
#include "Vec.h"

class Object3D;

namespace tads {

using meshkernel::point;

// ---- identification ----

// Task record of one identification.
struct WorkerTads {
    int kind = 1;                        // 1 scan body, 2 TAD head
    meshkernel::point point{0.0f, 0.0f, 0.0f};   // the picked point
    Object3D* object = nullptr;                  // the picked shell (not used by the job)
    meshkernel::Mesh* source = nullptr;          // owned: the picked mesh around the pick
    int seedVertex = -1;                         // of `source`: the vertex nearest the pick
    meshkernel::point normal{0.0f, 1.0f, 0.0f};  // local surface normal at the pick
    int psmMode = -1;                    // -1 both scan bodies, 0 standard only, 1 PSM only
    bool psmFound = false;               // out: the PSM template fitted
    float residual = 100.0f;             // out: the best residual
    float fitError = -1.0f;              // out: RMS distance of the fitted part's exposed surface to the scan (mm)
    float axisAngle = -1.0f;             // out: the fitted part's axis against the palate's normal (degrees)
    QString refusal;                     // out: why no TAD was found (empty when one was)
    meshkernel::Mesh* result = nullptr;  // out: the placed screw; the taker owns it

    WorkerTads() = default;
    WorkerTads(const WorkerTads&) = delete;
    WorkerTads& operator=(const WorkerTads&) = delete;
    ~WorkerTads();
};

// Below this residual a fit identifies the TAD.
constexpr float kIdentifiedResidual = 0.15f;
// The fit is checked against the scan on its own terms, since ICP's residual
// only weighs the pairs it keeps (a scan body's flat top matches any smooth
// patch of palate): the surface a scan shows of the part (a scan body's top
// and the upper 2 mm of its wall, a TAD head's top and the upper 1 mm of its
// rim) must lie within this RMS distance of the scan...
constexpr float kExposedFitLimit = 0.2f;  // mm
// ...and the part's axis within this angle of the palate's normal around it
// (a TAD stands out of the palate; lying flat it would run through the bone
// or the teeth).
constexpr float kAxisAngleLimit = 45.0f;  // degrees
// The radius of the region cut around the pick.
constexpr float kRegionRadius = 10.0f;

// The copy a job needs of a picked mesh: every face with a vertex within the
// region radius of the pick or touching the seed vertex, the vertices they use
// in their order; *seedOut gets the seed's index in the copy. Null for a seed
// outside the mesh.
meshkernel::Mesh* copyAroundPick(const meshkernel::Mesh* source, const meshkernel::KDtree* tree, point pick,
                                 int seed, int* seedOut);

// Of the two scan-body fits, the PSM template is taken unless the standard one
// fits strictly better.
inline bool psmTemplateWins(float standardResidual, float psmResidual) { return psmResidual <= standardResidual; }

// The screw model placed by the fitted pose (frame and geometry), when the
// residual is below kIdentifiedResidual; null otherwise.
meshkernel::Mesh* placedScrew(const meshkernel::xform& pose, float residual);

// The vertices of a template (in its model space, axis along Y, its outer
// face toward -Y) that a scan shows of the part: for a scan body (kind 1) the
// top and the upper 2 mm of its wall, for a TAD head (kind 2) its top and the
// upper 1 mm of its rim, without the socket.
std::vector<meshkernel::point> exposedTemplatePoints(const meshkernel::Mesh* templ, int kind);

// How a fitted template stands against the scanned region: the RMS distance
// of its exposed points (placed by `pose`) to the region's surface, and the
// angle between its outer axis (-Y, placed) and the region's normal away from
// the part (the area-weighted normal of the faces within 10 mm of `pick` and
// more than 3.5 mm from the axis; the whole region when none is). The region
// gains its normals.
struct FitJudgement {
    float fitError = 100.0f;
    float axisAngle = 180.0f;
};
FitJudgement judgeFit(meshkernel::Mesh* region, const std::vector<meshkernel::point>& exposed,
                      const meshkernel::xform& pose, const meshkernel::point& pick);

// Cuts the region, fits the templates of the record's kind (all at once, each
// fit ending at its first residual below kIdentifiedResidual), judges the best
// fit (kExposedFitLimit, kAxisAngleLimit) and places the screw model with its
// pose when it passes; otherwise `refusal` says why. Frees the source copy.
// Returns the record.
WorkerTads* workerTads(WorkerTads* record);

// ---- arch update ----

// A TAD's frame: origin on its axis, X axis, Y axis (the TAD axis).
struct TadFrame {
    point origin{0.0f, 0.0f, 0.0f};
    point x{1.0f, 0.0f, 0.0f};
    point y{0.0f, 1.0f, 0.0f};
};

struct WorkerPrepare {
    Object3D* arch = nullptr;          // the working arch (not used by the job)
    meshkernel::Mesh* base = nullptr;  // owned: a full copy of the arch mesh
    std::vector<TadFrame> screws;      // in slot order
    float ringScale = 1.0f;
    float holerOffset = 0.0f;
    meshkernel::Mesh* result = nullptr;  // out: the updated arch; the taker owns it
    QString problem;                     // out: why there is no result

    WorkerPrepare() = default;
    WorkerPrepare(const WorkerPrepare&) = delete;
    WorkerPrepare& operator=(const WorkerPrepare&) = delete;
    ~WorkerPrepare();
};

// Unites a supporter with the arch around every TAD and cuts a holer widened
// 1.3 times across the TAD axis (moved along it by holerOffset when the ring is
// custom); the arch is first reduced to its largest piece and repaired, the
// result closed over its small holes. Without a usable result `problem` says
// why and `result` stays null. Frees the base copy.
WorkerPrepare* workerPrepare(WorkerPrepare* record);

// ---- additional model ----

// The files of a numbered set beside `path` ("<stem>_<k>.<suffix>", k = 1 .. 6,
// those that exist, in order); just the path when it has no numbered siblings.
QStringList additionalModelFiles(const QString& path);

struct WorkerAdditionalRef {
    meshkernel::Mesh* result = nullptr;  // out: the model; the taker owns it
    QString problem;                     // out: why there is no model (which file)

    WorkerAdditionalRef() = default;
    WorkerAdditionalRef(const WorkerAdditionalRef&) = delete;
    WorkerAdditionalRef& operator=(const WorkerAdditionalRef&) = delete;
    ~WorkerAdditionalRef();
};

// Reads the file (or its numbered set, joined in order), cleans it and, when
// its mean edge is more than 10 % off the arch's (targetEdge), splits it 1 to 4
// until its mean edge is at most targetEdge.
WorkerAdditionalRef* workerAdditionalRef(QString path, float targetEdge);

struct WorkerAdditionalRefAlign {
    meshkernel::Mesh* fixed = nullptr;   // owned copy of the arch
    meshkernel::Mesh* moving = nullptr;  // owned copy of the additional model
    bool improved = false;
    float rms = 0.0f;
    meshkernel::xform xform;

    WorkerAdditionalRefAlign() = default;
    WorkerAdditionalRefAlign(const WorkerAdditionalRefAlign&) = delete;
    WorkerAdditionalRefAlign& operator=(const WorkerAdditionalRefAlign&) = delete;
    ~WorkerAdditionalRefAlign();
};

// Up to ten ICP runs of the moving copy onto the fixed copy; the transform is
// kept when it lowers the RMS distance. Frees the copies.
WorkerAdditionalRefAlign* workerAdditionalRefAlign(WorkerAdditionalRefAlign* record);

}  // namespace tads
