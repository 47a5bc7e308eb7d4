// Shared set-up of the handle manager tests: a real scene without a view or an
// OpenGL context, and a point comparison with a readable failure.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "Mesh.h"
#include "RecordingTool.h"
#include "customopenglscene.h"

namespace scenetest {

// An 800 x 600 scene looking along -Z (X to the right, Y up) at 24 pixels per
// millimetre, its view matrices up to date.
inline std::unique_ptr<CustomOpenGLScene> makeHandleScene()
{
    meshkernel::Mesh::set_verbose(false);
    auto scene = std::make_unique<CustomOpenGLScene>(nullptr);
    scene->setSceneRect(0, 0, 800, 600);
    scene->resize(800, 600);
    scene->fitAllView(true);  // look along -Z, X to the right, Y up
    scene->setZoomIn(0.1f);   // 24 pixels per millimetre
    scene->updateViewMatrices();
    return scene;
}

inline ::testing::AssertionResult near3(meshkernel::point a, meshkernel::point b, float tol = 1e-4f)
{
    if (meshkernel::dist(a, b) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a[0] << ", " << a[1] << ", " << a[2] << ") vs (" << b[0] << ", "
                                         << b[1] << ", " << b[2] << ")";
}

}  // namespace scenetest
