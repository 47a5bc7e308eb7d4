// A small dental arch for the orientation tests: a closed horseshoe tube,
// mirror-symmetric about x = 0, incisors toward +Z, occlusal side toward -Y,
// with bumps along the arch for the teeth, its occlusal half as a scan or a
// model on a base shows it, and the five reference points the user would pick
// on it (interincisal point, then right, left, left, right posterior points).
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

// An arch as a scanner gives it: the occlusal half of the canonical arch (the
// teeth toward -Y), open along y = 0 where the gum was cut. With `base`, closed
// instead into a model standing on a flat base at y = 0 (facing +Y) with flat
// ends, as a scanned plaster model is.
inline meshkernel::Mesh* occlusalHalf(bool base = false, int rings = 64, int steps = 8)
{
    auto* mesh = new meshkernel::Mesh;
    for (int i = 0; i < rings; ++i) {
        const float phi = -1.75f + 3.5f * float(i) / float(rings - 1);
        const point c = archCentre(phi);
        const point radial(std::sin(phi), 0.0f, std::cos(phi));
        const float tooth = 1.0f + 0.15f * std::cos(9.0f * phi);
        for (int k = 0; k <= steps; ++k) {
            const float a = float(M_PI) * (1.0f + float(k) / float(steps));
            mesh->vertices.push_back(c + (4.0f * tooth * std::cos(a)) * radial +
                                     point(0.0f, 6.0f * tooth * std::sin(a), 0.0f));
        }
    }
    auto at = [steps](int i, int k) { return i * (steps + 1) + k; };
    for (int i = 0; i + 1 < rings; ++i)
        for (int k = 0; k < steps; ++k) {
            mesh->faces.emplace_back(at(i, k), at(i + 1, k), at(i + 1, k + 1));
            mesh->faces.emplace_back(at(i, k), at(i + 1, k + 1), at(i, k + 1));
        }
    if (!base) return mesh;
    // The base joins the two cut lines (k = 0 inside, k = steps outside), the
    // ends are fans around their middle.
    for (int i = 0; i + 1 < rings; ++i) {
        mesh->faces.emplace_back(at(i, 0), at(i + 1, steps), at(i + 1, 0));
        mesh->faces.emplace_back(at(i, 0), at(i, steps), at(i + 1, steps));
    }
    for (int end : {0, rings - 1}) {
        point middle(0, 0, 0);
        for (int k = 0; k <= steps; ++k) middle += mesh->vertices[size_t(at(end, k))];
        const int m = int(mesh->vertices.size());
        mesh->vertices.push_back(middle / float(steps + 1));
        for (int k = 0; k < steps; ++k) {
            if (end == 0)
                mesh->faces.emplace_back(m, at(end, k + 1), at(end, k));
            else
                mesh->faces.emplace_back(m, at(end, k), at(end, k + 1));
        }
    }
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
