// Export workers of the finished appliance: the structure (framework joined
// with its supports, cut for the tubes, with tag plate, model tag and label, or
// laid out compactly), the printable arch models, the preview-service file and
// the bracket-tray models. The run functions read the scene through its
// registry while the window is disabled, never change it, and work on copies.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "Vec.h"

class CustomOpenGLScene;
class Object3D;
namespace meshkernel {
class Mesh;
class KDtree;
}  // namespace meshkernel

struct WorkerExporter {
    CustomOpenGLScene* scene = nullptr;
    Object3D* framework = nullptr;
    Object3D* supports = nullptr;
    QString outputPath;
    QString patientName;
    QString caseId;
    QString colour;
    int scheme = -1;
    bool exportArches = false;
    bool analogHoles = false;
    bool archSupports = false;
    bool buildBases = false;
    bool exportOpposingArch = true;
    float holeCompensation = 0.0f;
    bool upperWorkingArch = true;
    bool tubes = false;
    bool modelTag = false;
    bool compacted = false;
    float barRadius = 0.0f;
    meshkernel::Mesh* structure = nullptr;
    QString structurePath;
    meshkernel::Mesh* workingArch = nullptr;
    QString workingArchPath;
    meshkernel::Mesh* opposingArchMesh = nullptr;
    QString opposingArchPath;
    // Steps that failed (a boolean with no result, a file not written); a
    // result whose step failed is left null rather than written half made.
    QStringList problems;
    // Results mended before they are written, one line each ("tray_upper.stl:
    // 12 crossing faces mended"), for the view and the log.
    QStringList mended;
    // The pieces of a refused structure that belong to no part of the design,
    // in one mesh for the view (null when there is none); the receiver owns it.
    meshkernel::Mesh* unnamedPieces = nullptr;

    WorkerExporter() = default;
    WorkerExporter(const WorkerExporter&) = delete;
    WorkerExporter& operator=(const WorkerExporter&) = delete;
    ~WorkerExporter();  // frees unnamedPieces only: the results are the receiver's
};

// The structure and, when asked, the arch models.
WorkerExporter* exporter(WorkerExporter* w);
// Coincident corners joined, singular vertices cleaned, the 400 largest
// components kept, holes closed.
void sealMesh(meshkernel::Mesh* mesh);
// Every result judged as the printer's software reads it: mended where it is no
// sound solid (the mend noted in `mended`), and dropped with the reason (naming
// its file) where it stays one; a structure of several pieces is dropped too,
// naming the design part that stays apart.
void checkExportedSolids(WorkerExporter* w);
// The pieces of a structure that stay apart from the appliance (the largest
// piece, or the appliancePieces largest, that hold a band or a TAD's ring),
// each named by the design part it holds (band, TAD ring, support bar, arm,
// additional arm, frame label, model tag, tag plate) or, holding little of
// one, as a fragment of it; the pieces that hold nothing designed are named
// together and appended to `unnamed` when given (their number in
// *namelessCount). Empty when the structure has no more pieces than the
// appliance.
QStringList loosePartNames(meshkernel::Mesh* structure, const WorkerExporter* w, int appliancePieces = 1,
                           meshkernel::Mesh* unnamed = nullptr, int* namelessCount = nullptr);
// The problem that refuses a structure with such pieces (file: the name it
// would have been written under; the unnamed pieces go to w->unnamedPieces),
// empty for a structure in one piece; and its text for the loose parts named
// (an empty list: "a part of it"; onePlural: the one entry names several
// pieces).
QString looseRefusal(meshkernel::Mesh* structure, WorkerExporter* w, const QString& file, int appliancePieces = 1);
QString looseRefusalText(const QString& file, const QStringList& loose, bool onePlural = false);
// The vertex of the tool placed on "screw_<i>" farthest along dir.
bool extremePointOnScrew(int i, const meshkernel::Mesh* tool, CustomOpenGLScene* scene, meshkernel::point& out,
                         meshkernel::point dir);

// Region growing over the vertices facing against a direction.
struct GrowContext {
    std::vector<int> stack;
    std::vector<int> visited;
    const meshkernel::KDtree* tree = nullptr;
};
void growFacingRegion(GrowContext& ctx, meshkernel::Mesh* mesh, const meshkernel::point& hit, float maxDistance2,
                      const meshkernel::point& direction);

// outputPath with "_upper" or "_lower" before its last four characters.
QString archSuffixPath(const QString& outputPath, bool upper);
// The scheme sets the exporter branches on.
bool isFrameworkExportScheme(int scheme);
bool isTagPlateScheme(int scheme);
bool isPlainArchScheme(int scheme);
bool isScrewPostScheme(int scheme);
bool isLetteringPlateScheme(int scheme);

// Writes the preview-service file (".vsx") through an atomic save.
WorkerExporter* workervsx(WorkerExporter* w);
// The bracket-tray arch models (lower into workingArch, upper into opposingArchMesh).
WorkerExporter* workerBracketTray(WorkerExporter* w);
// Writes every non-empty result to its path (binary STL or PLY, atomic save);
// false, with a problem noted, when a result could not be written.
bool writeExporterResults(WorkerExporter* w);
