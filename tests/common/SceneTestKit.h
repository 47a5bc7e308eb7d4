// Shared set-ups of the scene tests: a headless scene of a given view size, a flat
// plate to show in it, the view pixel of a world point, and waiting on the event
// loop for a condition.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPoint>
#include <QTimer>
#include <cmath>
#include <memory>

#include "Mesh.h"
#include "TestMeshes.h"
#include "customopenglscene.h"

namespace scenetest {

// A scene without widget whose view is w x h pixels.
inline std::unique_ptr<CustomOpenGLScene> makeScene(int w = 800, int h = 600)
{
    meshkernel::Mesh::set_verbose(false);
    auto s = std::make_unique<CustomOpenGLScene>(nullptr);
    s->setSceneRect(0, 0, w, h);
    s->resize(w, h);
    return s;
}

// A square plate [-h, h]^2 of n x n cells moved by dx along X, in the plane z,
// facing +Z (toward the viewer).
inline meshkernel::Mesh* plate(float h, float z, float dx = 0.0f, int n = 8)
{
    meshkernel::Mesh* m = testmesh::grid(n);
    const float s = 2.0f * h / float(n);
    for (meshkernel::point& v : m->vertices) v = meshkernel::point(v[0] * s - h + dx, v[1] * s - h, z);
    return m;
}

// The view pixel where the scene's current camera shows a world point.
inline QPoint viewPixel(CustomOpenGLScene& scene, const meshkernel::point& world)
{
    scene.updateViewMatrices();
    const meshkernel::point p = scene.getVPPoint(world);
    return QPoint(int(std::lround(p[0])), int(std::lround(p[1])));
}

// Runs the event loop until the condition holds or the time is up. Between
// events the thread sleeps (a tick wakes it every few milliseconds to ask
// again): a loop that spun here would take a core from the work awaited.
template <class F>
bool waitFor(F condition, int milliseconds = 2000)
{
    QElapsedTimer t;
    t.start();
    QTimer tick;
    tick.start(2);
    while (!condition() && t.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return condition();
}

}  // namespace scenetest
