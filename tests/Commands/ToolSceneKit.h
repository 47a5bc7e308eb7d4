// Set-up of the construction tool tests: a real scene without a view (looking
// along -Z at 24 pixels per millimetre) and its handle manager, driven the way
// the scene's mouse handler drives it: press on a handle, drag steps to the
// pixels of world points, release.
#pragma once

#include <QObject>
#include <QPoint>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <tuple>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "HandleSceneTest.h"
#include "Handler3D.h"
#include "HandlersManager.h"
#include "customopenglscene.h"

namespace tooltest {

using meshkernel::point;

// Every emission of a signal, its arguments in order.
template <class... Args>
using SignalLog = std::vector<std::tuple<std::decay_t<Args>...>>;

template <class Sender, class... Args>
std::shared_ptr<SignalLog<Args...>> record(Sender* sender, void (Sender::*signal)(Args...))
{
    auto log = std::make_shared<SignalLog<Args...>>();
    QObject::connect(sender, signal, [log](Args... args) { log->emplace_back(args...); });
    return log;
}

// The first argument of the last emission.
template <class Log>
auto lastValue(const Log& log)
{
    return std::get<0>(log->back());
}

class ToolScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = scenetest::makeHandleScene();
        mgr = scene->getHandlersManager();
    }
    void TearDown() override { scene.reset(); }

    QPoint pixel(point world) const
    {
        const point p = scene->getVPPoint(world);
        return QPoint(int(std::lround(p[0])), int(std::lround(p[1])));
    }
    point vp(point world) const { return scene->getVPPoint(world); }

    // Presses on the handle (false when it cannot be picked there).
    bool press(Handler3D* h, bool freeMove = false)
    {
        mgr->updateMap();
        return mgr->pickPoint(vp(h->getHandlerPoint()), true, freeMove, true);
    }
    void step(point target, bool freeMove = false) { mgr->updateHandler(pixel(target), freeMove); }
    void release(bool freeMove = false)
    {
        mgr->transformationCompleted(freeMove);
        mgr->updateMap();
    }
    // Press, one step per target, release.
    void drag(Handler3D* h, std::initializer_list<point> targets, bool freeMove = false)
    {
        ASSERT_TRUE(press(h, freeMove));
        for (const point& t : targets) step(t, freeMove);
        release(freeMove);
    }

    std::unique_ptr<CustomOpenGLScene> scene;
    HandlersManager* mgr = nullptr;
};

}  // namespace tooltest
