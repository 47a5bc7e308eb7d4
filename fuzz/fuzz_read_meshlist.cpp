// Fuzzes the named-mesh list reader (readNamedMeshList) on a file holding the
// input bytes: lists change only on success, and every mesh read is well formed.
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "Mesh.h"
#include "ReadFuzzCommon.h"
#include "NamedMeshList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = readfuzz::write_input(data, size, ".vml");
    if (path.empty()) return 0;

    std::vector<meshkernel::Mesh*> meshes;
    std::vector<QString> names;
    const bool ok = readNamedMeshList(QString::fromStdString(path), meshes, names);
    if (meshes.size() != names.size()) std::abort();
    if (!ok && !meshes.empty()) std::abort();
    for (meshkernel::Mesh* m : meshes) {
        const int nv = int(m->vertices.size());
        for (const auto& face : m->faces)
            for (int k = 0; k < 3; ++k)
                if (face[k] < 0 || face[k] >= nv) std::abort();
        delete m;
    }
    return 0;
}
