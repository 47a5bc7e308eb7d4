// A small dental arch for the orientation tests: a closed horseshoe tube,
// mirror-symmetric about x = 0, incisors toward +Z, occlusal side toward -Y,
// with bumps along the arch for the teeth, and the five reference points the
// user would pick on it (interincisal point, then right, left, left, right
// posterior points).
#pragma once

#include <array>
#include <cmath>
#include <vector>

#include "Mesh.h"
#include "Vec.h"

namespace orientationtest {

using meshkernel::point;

// The centre line of the arch at angle phi (0 at the incisors, +-1.75 rad at
// the last molars).
inline point archCentre(float phi) { return point(22.0f * std::sin(phi), 0.0f, 22.0f * std::cos(phi) - 8.0f); }

inline meshkernel::Mesh* symmetricArch(int rings = 160, int segments = 24)
{
    auto* mesh = new meshkernel::Mesh;
    const float phiMax = 1.75f;
    for (int i = 0; i < rings; ++i) {
        const float phi = -phiMax + 2.0f * phiMax * float(i) / float(rings - 1);
        const point c = archCentre(phi);
        const point radial(std::sin(phi), 0.0f, std::cos(phi));
        // Teeth: the section swells and shrinks along the arch (even in phi).
        const float tooth = 1.0f + 0.15f * std::cos(9.0f * phi);
        for (int j = 0; j < segments; ++j) {
            const float a = 2.0f * float(M_PI) * float(j) / float(segments);
            // Wider at the base (+Y), the cusps on the occlusal side (-Y).
            const float r = 4.0f * tooth;
            const float h = std::sin(a) < 0.0f ? 6.0f * tooth : 3.0f;
            mesh->vertices.push_back(c + (r * std::cos(a)) * radial + point(0.0f, h * std::sin(a), 0.0f));
        }
    }
    auto at = [segments](int i, int j) { return i * segments + (j % segments); };
    for (int i = 0; i + 1 < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            mesh->faces.emplace_back(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mesh->faces.emplace_back(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    // Caps: a centre vertex fanned to each end ring.
    const int c0 = int(mesh->vertices.size());
    mesh->vertices.push_back(archCentre(-phiMax));
    const int c1 = int(mesh->vertices.size());
    mesh->vertices.push_back(archCentre(phiMax));
    for (int j = 0; j < segments; ++j) {
        mesh->faces.emplace_back(c0, at(0, j), at(0, j + 1));
        mesh->faces.emplace_back(c1, at(rings - 1, j + 1), at(rings - 1, j));
    }
    // Every face is turned outward.
    mesh->need_normals(false);
    return mesh;
}

// The five picks on the canonical arch: the interincisal point, then right,
// left, left, right posterior points (right = -X for the viewer of an upper
// arch seen from below).
inline std::array<point, 5> archPicks()
{
    auto occlusal = [](float phi) { return archCentre(phi) + point(0.0f, -6.0f, 0.0f); };
    return {occlusal(0.0f), occlusal(-1.3f), occlusal(1.2f), occlusal(1.6f), occlusal(-1.65f)};
}

// A rigid pose far from the identity.
inline meshkernel::xform randomPose()
{
    return meshkernel::xform::translation(13.0, -41.0, 27.0) * meshkernel::xform::rotation(2.1, 0.3, -0.8, 0.52) *
           meshkernel::xform::rotation(0.7, 1.0, 0.2, 0.0);
}

}  // namespace orientationtest
