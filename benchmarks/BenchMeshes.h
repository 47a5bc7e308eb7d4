// Large inputs generated in code for the benchmark programs: a geodesic sphere
// and a wavy height field of about the requested triangle count, random point
// sets, and a binary STL writer so that file-reading benchmarks can make their
// own input files.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Mesh.h"

namespace bench {

using meshkernel::Mesh;
using meshkernel::point;

// Geodesic sphere of radius r: an icosahedron whose faces are split into f x f
// triangles (20 f^2 faces, 10 f^2 + 2 vertices), projected onto the sphere.
// f is chosen so that 20 f^2 is close to approxFaces. Closed, manifold, outward
// faces, valence 6 except at the 12 icosahedron corners (valence 5).
inline Mesh* sphere_mesh(int approxFaces, float r = 10.0f)
{
    int f = int(std::lround(std::sqrt(std::max(approxFaces, 20) / 20.0)));
    if (f < 1) f = 1;
    const double t = (1.0 + std::sqrt(5.0)) / 2.0;
    const double ico[12][3] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                               {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    const int tri[20][3] = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                            {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
                            {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};

    Mesh* m = new Mesh;
    std::vector<std::array<double, 3>> pos;
    pos.reserve(size_t(10) * f * f + 2);
    for (auto& c : ico) pos.push_back({c[0], c[1], c[2]});

    // Interior points of each icosahedron edge, stored from its lower-numbered end.
    std::map<std::pair<int, int>, int> edgeBase;
    auto edge_point = [&](int a, int b, int step) -> int {  // step 1..f-1 from a towards b
        const int lo = std::min(a, b), hi = std::max(a, b);
        auto it = edgeBase.find({lo, hi});
        if (it == edgeBase.end()) {
            const int base = int(pos.size());
            for (int s = 1; s < f; ++s) {
                const double u = double(s) / f;
                pos.push_back({ico[lo][0] + (ico[hi][0] - ico[lo][0]) * u, ico[lo][1] + (ico[hi][1] - ico[lo][1]) * u,
                               ico[lo][2] + (ico[hi][2] - ico[lo][2]) * u});
            }
            it = edgeBase.emplace(std::make_pair(lo, hi), base).first;
        }
        const int s = (a == lo) ? step : f - step;
        return it->second + s - 1;
    };

    std::vector<int> idx;
    for (auto& T : tri) {
        const int a = T[0], b = T[1], c = T[2];
        // Grid point (i, j) = a + i/f (b - a) + j/f (c - a), i + j <= f.
        idx.assign(size_t(f + 1) * (f + 1), -1);
        auto at = [&](int i, int j) -> int& { return idx[size_t(i) * (f + 1) + j]; };
        for (int i = 0; i <= f; ++i)
            for (int j = 0; i + j <= f; ++j) {
                int v;
                if (i == 0 && j == 0) v = a;
                else if (i == f) v = b;
                else if (j == f) v = c;
                else if (j == 0) v = edge_point(a, b, i);
                else if (i == 0) v = edge_point(a, c, j);
                else if (i + j == f) v = edge_point(b, c, j);
                else {
                    v = int(pos.size());
                    const double u = double(i) / f, w = double(j) / f;
                    pos.push_back({ico[a][0] + (ico[b][0] - ico[a][0]) * u + (ico[c][0] - ico[a][0]) * w,
                                   ico[a][1] + (ico[b][1] - ico[a][1]) * u + (ico[c][1] - ico[a][1]) * w,
                                   ico[a][2] + (ico[b][2] - ico[a][2]) * u + (ico[c][2] - ico[a][2]) * w});
                }
                at(i, j) = v;
            }
        for (int i = 0; i < f; ++i)
            for (int j = 0; i + j < f; ++j) {
                m->faces.push_back(Mesh::Face(at(i, j), at(i + 1, j), at(i, j + 1)));
                if (i + j < f - 1) m->faces.push_back(Mesh::Face(at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)));
            }
    }
    m->vertices.resize(pos.size());
    for (size_t i = 0; i < pos.size(); ++i) {
        const double l = std::sqrt(pos[i][0] * pos[i][0] + pos[i][1] * pos[i][1] + pos[i][2] * pos[i][2]);
        m->vertices[i] = point(float(r * pos[i][0] / l), float(r * pos[i][1] / l), float(r * pos[i][2] / l));
    }
    return m;
}

// Wavy height field over an n x n grid of quads (2 triangles each), n chosen so
// that 2 n^2 is close to approxFaces; open, manifold, one boundary loop.
inline Mesh* wavy_grid_mesh(int approxFaces, float spacing = 0.05f)
{
    int n = int(std::lround(std::sqrt(std::max(approxFaces, 2) / 2.0)));
    if (n < 1) n = 1;
    Mesh* m = new Mesh;
    m->vertices.reserve(size_t(n + 1) * (n + 1));
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = i * spacing, y = j * spacing;
            m->vertices.push_back(point(x, y, 0.5f * std::sin(0.7f * x) * std::cos(0.5f * y)));
        }
    m->faces.reserve(size_t(2) * n * n);
    auto id = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            m->faces.push_back(Mesh::Face(id(i, j), id(i + 1, j), id(i + 1, j + 1)));
            m->faces.push_back(Mesh::Face(id(i, j), id(i + 1, j + 1), id(i, j + 1)));
        }
    return m;
}

// The faces whose three vertices pass keep(vertex index), as a new mesh with
// normals (the caller owns it).
template <class Keep>
Mesh* facesWhere(const Mesh* m, Keep keep)
{
    auto* out = new Mesh;
    std::vector<int> remap(m->vertices.size(), -1);
    for (const auto& f : m->faces) {
        bool in = true;
        for (int k = 0; k < 3 && in; ++k) in = keep(int(f[k]));
        if (!in) continue;
        Mesh::Face g;
        for (int k = 0; k < 3; ++k) {
            int& r = remap[size_t(f[k])];
            if (r < 0) {
                r = int(out->vertices.size());
                out->vertices.push_back(m->vertices[size_t(f[k])]);
            }
            g[k] = r;
        }
        out->faces.push_back(g);
    }
    out->need_normals(true);
    return out;
}

// A digest of the meshes' vertices and faces (FNV-1a, 40 bits, so that a
// benchmark counter holds it exactly): equal digests across rows show the same meshes.
inline double meshDigest(std::initializer_list<const Mesh*> meshes)
{
    uint64_t h = 1469598103934665603ull;
    auto add = [&h](const void* data, size_t bytes) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < bytes; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    for (const Mesh* m : meshes) {
        if (!m) continue;
        add(m->vertices.data(), m->vertices.size() * sizeof(point));
        add(m->faces.data(), m->faces.size() * sizeof(Mesh::Face));
    }
    return double(h & ((1ull << 40) - 1));
}

// n points uniformly distributed in the cube [0, size]^3 (fixed seed).
inline std::vector<point> random_points(size_t n, float size = 100.0f, uint32_t seed = 12345)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0.0f, size);
    std::vector<point> pts(n);
    for (auto& p : pts) p = point(u(rng), u(rng), u(rng));
    return pts;
}

// Writes the mesh's faces as a binary STL file (80-byte header, count, 50 bytes
// per triangle, little-endian as on every supported platform). False on I/O error.
inline bool write_binary_stl(const Mesh* m, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    char header[80];
    std::memset(header, 0, sizeof header);
    std::snprintf(header, sizeof header, "benchmark mesh");
    bool ok = std::fwrite(header, 1, 80, f) == 80;
    const uint32_t nf = uint32_t(m->faces.size());
    ok = ok && std::fwrite(&nf, 4, 1, f) == 1;
    std::vector<char> buf;
    buf.reserve(size_t(50) * 4096);
    for (size_t i = 0; ok && i < m->faces.size(); ++i) {
        const point& a = m->vertices[m->faces[i][0]];
        const point& b = m->vertices[m->faces[i][1]];
        const point& c = m->vertices[m->faces[i][2]];
        point n = meshkernel::cross(b - a, c - a);
        meshkernel::normalize(n);
        char rec[50];
        std::memcpy(rec, n.v, 12);
        std::memcpy(rec + 12, a.v, 12);
        std::memcpy(rec + 24, b.v, 12);
        std::memcpy(rec + 36, c.v, 12);
        std::memset(rec + 48, 0, 2);
        buf.insert(buf.end(), rec, rec + 50);
        if (buf.size() >= size_t(50) * 4096) {
            ok = std::fwrite(buf.data(), 1, buf.size(), f) == buf.size();
            buf.clear();
        }
    }
    if (ok && !buf.empty()) ok = std::fwrite(buf.data(), 1, buf.size(), f) == buf.size();
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

}  // namespace bench
