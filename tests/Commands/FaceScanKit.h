// The face scan of the face-mask tests: a cap looking toward +Z,
// z = 100 - (x^2 + y^2) / 160 over [-70.5, 70.5] x [-90, 60], 1.5 mm cells.
#pragma once

#include "Mesh.h"

namespace facemasktest {

inline float faceZ(float x, float y) { return 100.0f - (x * x + y * y) / 160.0f; }

inline meshkernel::Mesh* faceScan()
{
    auto* m = new meshkernel::Mesh;
    const int nx = 94, ny = 100;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            const float x = -70.0f + 1.5f * float(i) - 0.5f, y = -90.0f + 1.5f * float(j);
            m->vertices.emplace_back(x, y, faceZ(x, y));
        }
    const auto id = [nx](int i, int j) { return j * (nx + 1) + i; };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            m->faces.emplace_back(id(i, j), id(i + 1, j), id(i + 1, j + 1));
            m->faces.emplace_back(id(i, j), id(i + 1, j + 1), id(i, j + 1));
        }
    return m;
}

}  // namespace facemasktest
