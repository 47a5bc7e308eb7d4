// Fuzzes the OBJ import through tinyobjloader (meshkernel::readObj): any returned
// mesh must have every face corner inside its vertex table and at most one normal
// per vertex.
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
    const std::string path = readfuzz::write_input(data, size, ".obj");
    if (path.empty()) return 0;

    // Material libraries are looked up in a directory that does not exist.
    meshkernel::Mesh* m = meshkernel::readObj(path.c_str(), "/nonexistent-vd-fuzz/", size % 2 == 0);
    if (m) {
        const int nv = int(m->vertices.size());
        for (const auto& face : m->faces)
            for (int k = 0; k < 3; ++k)
                if (face[k] < 0 || face[k] >= nv) std::abort();
        if (m->normals.size() > m->vertices.size()) std::abort();
        delete m;
    }
    return 0;
}
