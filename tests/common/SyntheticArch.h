// A stand-in for a scanned dental arch: an open U-shaped dome band with tooth
// bumps, standing on z = 0 with its crown towards +z. Its border is one loop
// (the inner and outer rim at z = 0 and the two end arcs) that projects along z
// as a simple outline. Faces look outward (away from the band's inside).
#pragma once

#include <cmath>

#include "Mesh.h"

namespace testmesh {

// `along` cells along the arch, `across` over the crown: 2 * along * across faces.
inline meshkernel::Mesh* syntheticArch(int along, int across)
{
    using meshkernel::point;
    auto* m = new meshkernel::Mesh;
    const double pi = 3.14159265358979323846;
    const double a = 25.0, b = 20.0, halfWidth = 5.0, height = 8.0;
    m->vertices.reserve(size_t(along + 1) * size_t(across + 1));
    for (int i = 0; i <= along; ++i) {
        const double s = pi * double(i) / along;
        // Arch curve, its unit in-plane normal (outward of the U).
        const double cx = a * std::cos(s), cy = b * std::sin(s);
        double nx = b * std::cos(s), ny = a * std::sin(s);
        const double nl = std::hypot(nx, ny);
        nx /= nl;
        ny /= nl;
        for (int j = 0; j <= across; ++j) {
            const double phi = pi * double(j) / across;
            const double bump = 1.0 + 0.12 * std::sin(14.0 * s) * std::sin(phi);
            const double r = halfWidth * std::cos(phi);
            m->vertices.emplace_back(float(cx + r * nx), float(cy + r * ny), float(height * std::sin(phi) * bump));
        }
    }
    const int row = across + 1;
    m->faces.reserve(2 * size_t(along) * size_t(across));
    for (int i = 0; i < along; ++i)
        for (int j = 0; j < across; ++j) {
            const int p = i * row + j, q = p + row;
            m->faces.emplace_back(p, q + 1, p + 1);
            m->faces.emplace_back(p, q, q + 1);
        }
    return m;
}

}  // namespace testmesh
