// Scenes for the digital distalizer tests: the box teeth of the bracket engine
// tests (upper crowns toward -Y, the front toward +Z, tooth frames with Z toward
// the incisal edge and X out of the arch) with the real part library of the
// distalizer, and small hand-made brackets whose last vertices carry a hole
// outline and a frame.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "Mesh.h"
#include "MeshTransforms.h"
#include "TestMeshes.h"
#include "BracketSceneKit.h"

namespace distalizertest {

using meshkernel::Mesh;
using meshkernel::point;

// The teeth of a distalizer case: both first molars and one premolar per side.
inline void addDistalizerTeeth(CustomOpenGLScene& scene, const std::vector<QString>& teeth = {"14", "16", "24", "26"})
{
    std::vector<brackettest::ToothSpec> specs;
    for (const QString& t : teeth) specs.push_back({t, 9.0f});
    brackettest::addTeeth(scene, specs);
}

// A flat bracket: a closed box of 12 triangles, then `holePoints` outline points
// on a circle of radius 0.3 about (0.5, 0.5, 1) in the plane z = 1, then the
// frame: origin O and the tips of X, Y, Z (length 0.1). Its mesh frame is set too.
inline Mesh* frameBracket(const point& O, const point& X, const point& Y, int holePoints)
{
    Mesh* m = testmesh::cube();
    const point Z = meshkernel::cross(X, Y);
    auto world = [&](const point& local) { return O + X * local[0] + Y * local[1] + Z * local[2]; };
    for (point& v : m->vertices) v = world(v);
    for (int k = 0; k < holePoints; ++k) {
        const float a = float(2.0 * M_PI * k / holePoints);
        m->vertices.push_back(world(point(0.5f + 0.3f * std::cos(a), 0.5f + 0.3f * std::sin(a), 1.0f)));
    }
    m->vertices.push_back(O);
    m->vertices.push_back(O + X * 0.1f);
    m->vertices.push_back(O + Y * 0.1f);
    m->vertices.push_back(O + Z * 0.1f);
    m->setXref(O, O, X, Y, Z);
    return m;
}

}  // namespace distalizertest
