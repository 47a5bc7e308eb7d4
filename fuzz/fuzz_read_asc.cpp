// Fuzzes the point-list path of loadMeshFile (".asc" files): the loaded cloud
// gets its normals and its frame origin like any imported model, or the list is
// refused for an unreadable coordinate.
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "AppMeshFiles.h"
#include "Mesh.h"
#include "ReadFuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = readfuzz::write_input(data, size, ".asc");
    if (path.empty()) return 0;

    LoadedMesh* rec = loadMeshFile(QString::fromStdString(path), QStringLiteral("fuzz"), false);
    if (!rec) std::abort();
    // A list is refused only for a coordinate that is no finite number.
    if (!rec->mesh) {
        if (rec->error != meshkernel::ReadError::InvalidCoordinates) std::abort();
        delete rec;
        return 0;
    }
    if (rec->mesh->colors.size() > rec->mesh->vertices.size()) std::abort();
    if (!rec->mesh->vertices.empty() && rec->mesh->normals.size() != rec->mesh->vertices.size()) std::abort();
    delete rec->mesh;
    delete rec;
    return 0;
}
