// Shared body of the mesh-reader fuzz targets: the input goes through Mesh::read
// from a real file (dispatcher, reader, index check) and through the format's
// loader on a memory stream (no file size, so tables must grow with the data).
// A mesh that Mesh::read returns must only hold indices of its own vertices.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Mesh.h"
#include "MeshReaders.h"

namespace readfuzz {

using meshkernel::Mesh;

inline void quiet(const char*) {}

inline const std::string& temp_path(const char* suffix)
{
    static const std::string path = [suffix] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/vd_fuzz_" + std::to_string(getpid()) + suffix;
    }();
    static const bool cleanup = [] { return std::atexit([] { std::remove(temp_path(nullptr).c_str()); }) == 0; }();
    (void)cleanup;
    return path;
}

// Writes the fuzz input to this process's temporary file, silences the kernel's
// prints, and returns the file's path (empty when it could not be written).
inline std::string write_input(const uint8_t* data, size_t size, const char* suffix)
{
    Mesh::set_verbose(false);
    Mesh::set_eprintf_hook(quiet);
    const std::string& path = temp_path(suffix);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return std::string();
    const bool written = std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    return written ? path : std::string();
}

inline void check_mesh(const Mesh* m)
{
    const long long nv = (long long)m->vertices.size();
    if (nv == 0) __builtin_trap();
    for (const Mesh::Face& f : m->faces)
        for (int j = 0; j < 3; ++j)
            if (f[j] < 0 || f[j] >= nv) __builtin_trap();
    // Strips are length-prefixed lists of vertex indices.
    size_t i = 0;
    while (i < m->tstrips.size()) {
        const long long len = m->tstrips[i];
        if (len < 0 || len > (long long)(m->tstrips.size() - i - 1)) __builtin_trap();
        for (long long k = 1; k <= len; ++k)
            if (m->tstrips[i + size_t(k)] < 0 || m->tstrips[i + size_t(k)] >= nv) __builtin_trap();
        i += size_t(len) + 1;
    }
    if (!m->grid.empty() && (long long)m->grid.size() != (long long)m->gridWidth * m->gridHeight) __builtin_trap();
}

// Reads data as the file "<tmp>/vd_fuzz_<pid><suffix>" through Mesh::read, then
// hands the bytes after `skip` leading bytes to loader on a memory stream.
inline int run(const uint8_t* data, size_t size, const char* suffix, bool (*loader)(FILE*, Mesh*), size_t skip)
{
    static bool init = [] {
        Mesh::set_verbose(false);
        Mesh::set_eprintf_hook(quiet);
        Mesh::set_dprintf_hook(quiet);
        return true;
    }();
    (void)init;

    const std::string& path = temp_path(suffix);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        const bool written = std::fwrite(data, 1, size, f) == size;
        std::fclose(f);
        if (written) {
            if (Mesh* m = Mesh::read(path)) {
                check_mesh(m);
                delete m;
            }
        }
    }

    if (loader && size > skip) {
        // fmemopen needs writable storage of at least one byte.
        std::string copy(reinterpret_cast<const char*>(data) + skip, size - skip);
        if (FILE* f = fmemopen(copy.data(), copy.size(), "rb")) {
            Mesh m;
            loader(f, &m);
            std::fclose(f);
        }
    }
    return 0;
}

// Leading bytes to skip when the input starts with magic (the loader starts after it).
inline size_t magic_len(const uint8_t* data, size_t size, const char* magic)
{
    const size_t n = std::strlen(magic);
    return size >= n && std::memcmp(data, magic, n) == 0 ? n : 0;
}

}  // namespace readfuzz
