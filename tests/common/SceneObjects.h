// Small helpers of the scene object tests: a mesh object made the usual way, a
// vertex of its buffer and a vector comparison.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "Object3D.h"

namespace scenetest {

// A white, shaded object owning the mesh it is given.
inline std::unique_ptr<Object3D> makeObject(meshkernel::Mesh* m, const char* name = "obj")
{
    return std::make_unique<Object3D>(m, name, "", 1.0f, 1.0f, 1.0f, true);
}

// The floats of vertex i in the object's vertex buffer (position first).
inline const float* vertexSlot(const Object3D& o, int i)
{
    return reinterpret_cast<const float*>(o.vertexBuffer.data().data() +
                                          size_t(i) * size_t(Object3D::vertexSize(o.vertexFormat)));
}

// Each component of a within tol of b's; `what` names the vector in a failure.
inline void expectVec(const meshkernel::Vec<3, float>& a, const meshkernel::Vec<3, float>& b, float tol = 1e-5f,
                      const char* what = "")
{
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << what << " component " << i;
}

}  // namespace scenetest
