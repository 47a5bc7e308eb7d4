// Small geometry helpers shared by the scene objects.
#pragma once

#include <QColor>

#include <utility>

#include "Vec.h"

namespace scenemath {

// A colour as the per-vertex colour of a scene object.
inline meshkernel::point colourOf(const QColor& c)
{
    return meshkernel::point(float(c.redF()), float(c.greenF()), float(c.blueF()));
}

// Normal matrix of a transform: its inverse (the identity when singular, see
// invert_xform) with the translation dropped and the upper-left 3x3 block
// transposed, the matrix that carries normals and frame axes.
inline meshkernel::xform normalMatrix(const meshkernel::xform& xf)
{
    meshkernel::xform n = meshkernel::invert_xform(xf);
    n[12] = n[13] = n[14] = 0.0;
    std::swap(n[1], n[4]);
    std::swap(n[2], n[8]);
    std::swap(n[6], n[9]);
    return n;
}

}  // namespace scenemath
