// Small fixtures shared by the mesh library tests: tiny meshes, a temporary
// directory and capture of the kernel's diagnostic prints.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Mesh.h"

namespace testmesh {

using meshkernel::Mesh;
using meshkernel::point;

inline Mesh* make(const std::vector<point>& v, const std::vector<Mesh::Face>& f)
{
    Mesh* m = new Mesh;
    m->vertices = v;
    m->faces = f;
    return m;
}

// (0,0,0), (1,0,0), (0,1,0), one face.
inline Mesh* triangle()
{
    return make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
}

// Closed tetrahedron with outward, consistent orientation.
inline Mesh* tetrahedron()
{
    return make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
}

// Closed unit cube [0,1]^3, 12 triangles, outward normals.
inline Mesh* cube()
{
    std::vector<point> v = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    std::vector<Mesh::Face> f = {
        {0, 2, 1}, {0, 3, 2},  // z = 0, normal -z
        {4, 5, 6}, {4, 6, 7},  // z = 1, normal +z
        {0, 1, 5}, {0, 5, 4},  // y = 0, normal -y
        {3, 7, 6}, {3, 6, 2},  // y = 1, normal +y
        {0, 4, 7}, {0, 7, 3},  // x = 0, normal -x
        {1, 2, 6}, {1, 6, 5},  // x = 1, normal +x
    };
    return make(v, f);
}

// Flat n x n grid of quads (2 triangles each) in the plane z = 0, spacing 1.
inline Mesh* grid(int n)
{
    Mesh* m = new Mesh;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) m->vertices.push_back(point(float(i), float(j), 0.0f));
    auto id = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            m->faces.push_back(Mesh::Face(id(i, j), id(i + 1, j), id(i + 1, j + 1)));
            m->faces.push_back(Mesh::Face(id(i, j), id(i + 1, j + 1), id(i, j + 1)));
        }
    return m;
}

// UV sphere of radius r with outward faces (poles on z); closed and manifold.
inline Mesh* sphere(float r, int slices, int stacks)
{
    Mesh* m = new Mesh;
    m->vertices.push_back(point(0, 0, -r));
    for (int i = 1; i < stacks; ++i) {
        const double phi = M_PI * i / stacks - M_PI / 2;
        for (int j = 0; j < slices; ++j) {
            const double th = 2 * M_PI * j / slices;
            m->vertices.push_back(point(float(r * std::cos(phi) * std::cos(th)),
                                        float(r * std::cos(phi) * std::sin(th)), float(r * std::sin(phi))));
        }
    }
    m->vertices.push_back(point(0, 0, r));
    const int top = int(m->vertices.size()) - 1;
    auto ring = [slices](int i, int j) { return 1 + (i - 1) * slices + (j % slices); };
    for (int j = 0; j < slices; ++j) m->faces.push_back(Mesh::Face(0, ring(1, j + 1), ring(1, j)));
    for (int i = 1; i < stacks - 1; ++i)
        for (int j = 0; j < slices; ++j) {
            m->faces.push_back(Mesh::Face(ring(i, j), ring(i, j + 1), ring(i + 1, j + 1)));
            m->faces.push_back(Mesh::Face(ring(i, j), ring(i + 1, j + 1), ring(i + 1, j)));
        }
    for (int j = 0; j < slices; ++j) m->faces.push_back(Mesh::Face(top, ring(stacks - 1, j), ring(stacks - 1, j + 1)));
    return m;
}

// A fresh temporary directory, removed with the object.
class TempDir {
public:
    TempDir()
    {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("vd_test_" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void write_bytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Captures what the kernel prints through dprintf / eprintf while alive.
class CapturePrints {
public:
    explicit CapturePrints(bool verbose = true) : oldVerbose_(Mesh::verbose)
    {
        errors().clear();
        progress().clear();
        Mesh::set_verbose(verbose);
        Mesh::set_eprintf_hook([](const char* s) { errors() += s; });
        Mesh::set_dprintf_hook([](const char* s) { progress() += s; });
    }
    ~CapturePrints()
    {
        Mesh::set_eprintf_hook(nullptr);
        Mesh::set_dprintf_hook(nullptr);
        Mesh::set_verbose(oldVerbose_);
    }
    const std::string& err() const { return errors(); }
    const std::string& out() const { return progress(); }

private:
    static std::string& errors()
    {
        static std::string s;
        return s;
    }
    static std::string& progress()
    {
        static std::string s;
        return s;
    }
    bool oldVerbose_;
};

// A mesh read back through Mesh::read, with what the kernel printed meanwhile.
struct ReadResult {
    Mesh* mesh = nullptr;
    std::string err, out, path;
    ReadResult() = default;
    ReadResult(const ReadResult&) = delete;
    ReadResult& operator=(const ReadResult&) = delete;
    ~ReadResult() { delete mesh; }
};

// Writes bytes to dir/name and reads the file back with progress printing on.
inline void read_through_kernel(const TempDir& dir, const std::string& name, const std::string& bytes, ReadResult& r)
{
    r.path = dir.file(name);
    write_bytes(r.path, bytes);
    CapturePrints cap(true);
    r.mesh = Mesh::read(r.path);
    r.err = cap.err();
    r.out = cap.out();
}

// Builder of binary file bodies, little- or big-endian.
struct Bytes {
    bool be = false;
    std::string s;
    template <class T>
    Bytes& put(T v)
    {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        if (be) std::reverse(b, b + sizeof(T));
        s.append(b, sizeof(T));
        return *this;
    }
    Bytes& f(float v) { return put(v); }
    Bytes& i(int32_t v) { return put(v); }
    Bytes& u8(uint8_t v) { return put(v); }
    Bytes& u16(uint16_t v) { return put(v); }
    Bytes& raw(const std::string& t)
    {
        s += t;
        return *this;
    }
};

}  // namespace testmesh
