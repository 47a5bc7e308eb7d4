// Fuzzes the point-list path of loadMeshFile (".asc" files): the loaded cloud
// gets its normals and its frame origin like any imported model.
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "AppMeshFiles.h"
#include "Mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/vd_fuzz_points_" + std::to_string(::getpid()) + ".asc";
    static const bool cleanup = (std::atexit([] { std::remove(path.c_str()); }), true);
    (void)cleanup;
    meshkernel::Mesh::set_verbose(false);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    LoadedMesh* rec = loadMeshFile(QString::fromStdString(path), QStringLiteral("fuzz"), false);
    if (!rec || !rec->mesh) std::abort();
    if (rec->mesh->colors.size() > rec->mesh->vertices.size()) std::abort();
    if (!rec->mesh->vertices.empty() && rec->mesh->normals.size() != rec->mesh->vertices.size()) std::abort();
    delete rec->mesh;
    delete rec;
    return 0;
}
