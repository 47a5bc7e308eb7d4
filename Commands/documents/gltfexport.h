// glTF 2.0 export of finished meshes with Draco-compressed triangle primitives
// ("KHR_draco_mesh_compression"), and the reading counterpart for uncompressed
// primitives. The target's ending picks the kind: ".glb" binary glTF, ".gle" binary
// glTF inside the encrypted container (gltfcontainer.h), anything else glTF JSON
// text with its buffers embedded.
//
// Free of widgets and OpenGL (Qt Core, tinygltf, Draco and the mesh library); runs
// on the caller's thread and touches only its arguments and the files named.
#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

namespace meshkernel {
class Mesh;
}

// Key and value strings written as the asset's extras (a repeated key keeps the last value).
using GltfExtras = QList<QPair<QString, QString>>;

// Writes one scene "Scene" with one Draco-compressed mesh and node per input mesh
// (positions and triangles only), each with its name, base colour and opacity; the
// position quantisation follows the mesh's extent and its tolerance in millimetres
// (gltfPositionQuantisationBits). Every list must be as long as meshes.
// A null mesh or one without vertices or faces is skipped with a warning on the debug
// channel; the others are still written (with none left, the scene has no node).
// The file is replaced only once it is completely written. Returns false, writing
// nothing, when the lists differ in length, when a mesh has a face index out of range
// or a coordinate that is not finite, when Draco cannot encode a mesh (also when none
// of its faces has an area), when serialisation or encryption fails, or when the file
// cannot be written; the reason goes to error when given.
// A ".gle" target is written as <folder>/<name up to its first dot>.gle.
bool write_glTF(const QString& path, const std::vector<meshkernel::Mesh*>& meshes, const QStringList& names,
                const QList<QColor>& colours, const QList<float>& opacities, const QList<float>& tolerances,
                const GltfExtras& extras, QString* error = nullptr);

// Reads a ".gle", ".glb" or ".gltf" file (ending in any letter case) and appends one
// new mesh (owned by the caller), name, colour and opacity per uncompressed triangle
// primitive; Draco-compressed primitives are skipped. True when the file was loaded,
// whether or not a primitive could be converted; false when it cannot be read,
// decrypted or parsed, or is too large. The message receives the error on failure
// and the loader's warnings on success. External files are read only from the
// folder of a ".gltf" or ".glb" file. The meshes made from one file hold at most four
// times its bytes and buffers plus 256 MiB (primitives may share accessors); further
// primitives are skipped and the message says so.
bool read_glTF(const QString& path, std::vector<meshkernel::Mesh*>& meshes, QStringList& names,
               QList<QColor>& colours, QList<float>& opacities, QString& message);

// Draco position quantisation bits for a mesh whose largest box extent is extent (mm)
// written at the tolerance (mm): ceil(log2(extent / (2 tolerance) + 1)), kept within
// 9 to 17; a tolerance that is not positive and finite gives 17.
int gltfPositionQuantisationBits(double extent, double tolerance);

// Largest file read_glTF opens (bytes).
constexpr qint64 kGltfMaxReadBytes = qint64(512) * 1024 * 1024;
