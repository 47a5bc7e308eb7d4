// Shared set-ups of the scene tests: a headless scene of a given view size, the
// view pixel of a world point, and waiting on the event loop for a condition.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPoint>
#include <cmath>
#include <memory>

#include "Mesh.h"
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

// The view pixel where the scene's current camera shows a world point.
inline QPoint viewPixel(CustomOpenGLScene& scene, const meshkernel::point& world)
{
    scene.updateViewMatrices();
    const meshkernel::point p = scene.getVPPoint(world);
    return QPoint(int(std::lround(p[0])), int(std::lround(p[1])));
}

// Runs the event loop until the condition holds or the time is up.
template <class F>
bool waitFor(F condition, int milliseconds = 2000)
{
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

}  // namespace scenetest
