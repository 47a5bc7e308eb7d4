// The final models of the digital distalizer: per side one printable solid
// (anterior bracket, arm, connector of the Integral types and jig joined, seated
// on the arch, retention holes cut), the bands of the banded types without the
// molar parts, and the arch models with a closed base; written as separate STL
// or PLY files or as one glTF/GLB scene with production metadata.
//
// The record is filled on the GUI thread, completed by `exporter` on a pool
// thread (which reads the borrowed scene meshes and changes only copies and the
// meshes the record owns) and written on the GUI thread.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "Mesh.h"
#include "Vec.h"
#include "documents/gltfexport.h"

class CustomOpenGLScene;

enum EXPORT_MODE { EXPORT_WEBGL = 1, EXPORT_RESULTS = 2 };

struct WorkerDigitalDistalizerExporter {
    meshkernel::Mesh* upperArch = nullptr;  // borrowed
    meshkernel::Mesh* lowerArch = nullptr;  // borrowed
    float baseDirection[3] = {0.0f, 1.0f, 0.0f};
    int mode = EXPORT_RESULTS;
    // Borrowed scene meshes of each side; the holers are owned.
    meshkernel::Mesh* leftBracket = nullptr;
    meshkernel::Mesh* leftConnector = nullptr;
    meshkernel::Mesh* leftJig = nullptr;
    meshkernel::Mesh* leftArm = nullptr;
    meshkernel::Mesh* leftCut = nullptr;
    meshkernel::Mesh* leftHoler = nullptr;
    meshkernel::Mesh* rightBracket = nullptr;
    meshkernel::Mesh* rightConnector = nullptr;
    meshkernel::Mesh* rightJig = nullptr;
    meshkernel::Mesh* rightArm = nullptr;
    meshkernel::Mesh* rightCut = nullptr;
    meshkernel::Mesh* rightHoler = nullptr;
    // Results, owned.
    meshkernel::Mesh* leftDistalizer = nullptr;
    meshkernel::Mesh* rightDistalizer = nullptr;
    meshkernel::Mesh* upperModel = nullptr;
    meshkernel::Mesh* lowerModel = nullptr;
    meshkernel::Mesh* bands = nullptr;       // borrowed
    meshkernel::Mesh* molarParts = nullptr;  // owned
    meshkernel::Mesh* bandsResult = nullptr;
    // What the run left out, for the user (source texts of the "DistalizerExport" context).
    QStringList problems;

    // Frees the owned meshes (holers, molar parts, results).
    void freeOwned();
};

namespace distalizer {

// The run body (pool thread): returns the record.
WorkerDigitalDistalizerExporter* exporter(WorkerDigitalDistalizerExporter* record);

// One side's solid, or null unless bracket, jig and arm exist (problems, when
// given, says why a side that had them yielded nothing).
meshkernel::Mesh* buildDistalizerSide(meshkernel::Mesh* bracket, meshkernel::Mesh* jig, meshkernel::Mesh* cut,
                                      meshkernel::Mesh* arm, meshkernel::Mesh* seat, meshkernel::Mesh* connector,
                                      QStringList* problems = nullptr);
// All pieces of mesh minus cutter, their largest connected part kept; null when
// the difference fails.
meshkernel::Mesh* subtractKeepLargest(meshkernel::Mesh* mesh, meshkernel::Mesh* cutter);
// The retention-hole cutter of the tooth placed on "bracket_<tooth>"; null when no
// hole is wanted or the bracket is missing.
meshkernel::Mesh* makeRetentionHoler(CustomOpenGLScene* scene, const QString& tooth, bool aesthetic, bool anterior,
                                     bool posterior);
bool readBracketFrame(CustomOpenGLScene* scene, const QString& tooth, meshkernel::point* origin,
                      meshkernel::point* x, meshkernel::point* y);
// The library molar parts of "16" and "26" placed on their brackets; a new mesh.
meshkernel::Mesh* placedMolarParts(CustomOpenGLScene* scene);
// Lower-case hexadecimal MD5 of the vertex array's bytes; empty for no vertex.
QString vertexArrayMd5(const meshkernel::Mesh* mesh);

// The production metadata of the glTF scene.
GltfExtras productionMetadata(const QString& workId, const QString& timeStamp, bool opaqueParts, bool haveBands,
                              const QString& leftTooth, const QString& rightTooth, bool anteriorHole,
                              bool posteriorHole);

// One file of the separate parts export.
struct PartFile {
    QString path;
    const meshkernel::Mesh* mesh = nullptr;
};
// The files of writeFinalParts for the chosen path, in writing order, each only
// when its mesh exists. The transfer bites are the scene's.
std::vector<PartFile> finalPartFiles(const QString& path, bool opaqueParts,
                                     const WorkerDigitalDistalizerExporter& record,
                                     const meshkernel::Mesh* leftTransferBite,
                                     const meshkernel::Mesh* rightTransferBite);
// Writes the files through the atomic writer; returns a line per file that failed
// (the file and the system's reason) and appends the written paths to *written.
QStringList writePartFiles(const std::vector<PartFile>& files, QStringList* written = nullptr,
                           QStringList* mended = nullptr);

// The entries of the glTF scene (parallel lists).
struct GltfItems {
    std::vector<meshkernel::Mesh*> meshes;
    QStringList names;
    QList<QColor> colours;
    QList<float> opacities;
    QList<float> tolerances;
    void add(meshkernel::Mesh* mesh, const QString& name, const QColor& colour, float opacity);
};
GltfItems finalGltfItems(CustomOpenGLScene* scene, bool opaqueParts, const WorkerDigitalDistalizerExporter& record);

}  // namespace distalizer
