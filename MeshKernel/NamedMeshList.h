// Files of named meshes (a name and a mesh record per entry), and the records of
// the surface-reconstruction task.
#pragma once

#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "Mesh.h"

// File layout, through a Qt data stream of version 17 (big-endian, doubles): int32
// magic 0xDADAC0C0, int32 version 2, int32 count, then count times (QString name,
// mesh record as written by writeMeshData).
constexpr quint32 kNamedMeshListMagic = 0xDADAC0C0u;
constexpr qint32 kNamedMeshListVersion = 2;

// Writes the entries (name, mesh) in order. The file is built in memory and saved
// through QSaveFile, so a failure never leaves a half-written file; false when the
// file could not be written.
bool writeNamedMeshList(const QString& path,
                        const std::vector<std::pair<QString, const meshkernel::Mesh*>>& entries);

// Appends the meshes and names the file holds; the caller owns the new meshes.
// False, with both lists left as they were, when the file cannot be opened, has a
// wrong magic or version (nothing is printed), or is corrupt (a negative count or a
// count larger than the file can hold, a bad mesh record, a short file).
bool readNamedMeshList(const QString& path, std::vector<meshkernel::Mesh*>& meshes, std::vector<QString>& names);

// Arguments of a surface-reconstruction run: an oriented point set (PLY) in, a
// surface out, with the octree depth and the optional density trimming.
struct SurfaceReconstructionTask {
    std::string inputPath;
    std::string passThroughPath;  // only handed back with the result
    std::string outputPath;
    int depth = 0;
    bool trim = false;
    int trimValue = 0;
};

// What a surface-reconstruction run hands back; owned by the caller.
struct SurfaceReconstructionResult {
    std::string passThroughPath;
    std::string outputPath;
};
