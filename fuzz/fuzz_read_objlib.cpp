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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/vd_fuzz_objlib_" + std::to_string(::getpid()) + ".obj";
    static const bool cleanup = (std::atexit([] { std::remove(path.c_str()); }), true);
    (void)cleanup;
    meshkernel::Mesh::set_verbose(false);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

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
