// Small helpers of the scene object tests: a mesh object made the usual way and
// a vector comparison.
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

// Each component of a within tol of b's.
inline void expectVec(const meshkernel::Vec<3, float>& a, const meshkernel::Vec<3, float>& b, float tol = 1e-5f)
{
    EXPECT_NEAR(a[0], b[0], tol);
    EXPECT_NEAR(a[1], b[1], tol);
    EXPECT_NEAR(a[2], b[2], tol);
}

}  // namespace scenetest
