// Pieces shared by the registration tests: a mesh displaced by a known motion and
// how far a found placement is from undoing it.
#pragma once

#include <algorithm>
#include <cstddef>

#include "Mesh.h"
#include "Vec.h"

namespace icptest {

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

// Copy of m whose vertices are moved by inv(motion): placing it with `motion`
// puts it back onto m.
inline Mesh* movedCopy(const Mesh* m, const xform& motion)
{
    Mesh* c = new Mesh;
    c->vertices = m->vertices;
    c->faces = m->faces;
    const xform back = invert_xform(motion);
    for (point& v : c->vertices) v = back * v;
    c->need_normals();
    return c;
}

// Largest distance between where xf2 places mesh 2's vertices and the vertices of
// mesh 1 they came from (meshes made by movedCopy).
inline float placementError(const Mesh* m1, const Mesh* m2, const xform& xf2)
{
    float worst = 0.0f;
    for (size_t i = 0; i < m1->vertices.size(); ++i)
        worst = std::max(worst, len(xf2 * m2->vertices[i] - m1->vertices[i]));
    return worst;
}

}  // namespace icptest
