// The user's hand on the shown 3D view: mouse events as a real mouse sends
// them (the pointer moved there first, press, moves with the button held,
// release; a double click as its press, release, double click and release),
// and the view turned with the left-button drag (the trackball) and moved with
// the right-button drag until a point faces the viewer well inside the view.
// Where a point is to be picked the hand looks first, with the view's own
// picking ray through that pixel, whether the view shows the point there (no
// other model in front, the surface not seen edge-on); only then does it turn
// the view. The program's own ray picking then decides what the double click
// hits.
//
// The view is drawn only when the user is about to click on it (the suite
// keeps the view's updates off meanwhile: drawing a refined arch in software
// costs more than the work of most steps).
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Handler3D.h"
#include "HandlersManager.h"
#include "Object3D.h"
#include "ScanPicks.h"
#include "customopenglscene.h"

namespace realscan {

using meshkernel::point;

// Runs the event loop, without spinning, until the condition holds or the
// time is up (it is looked at every 20 ms and after every event batch).
template <class F>
bool waitUntil(F condition, int milliseconds)
{
    if (condition()) return true;
    QEventLoop loop;
    QTimer tick, limit;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (condition()) loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    tick.start(20);
    limit.setSingleShot(true);
    limit.start(milliseconds);
    loop.exec();
    return condition();
}

class ViewHand {
public:
    ViewHand(CustomOpenGLScene* scene, QWidget* view) : scene(scene), view(view)
    {
        // With VD_SUITE_TRACE set, what the program's picking answered.
        if (!qEnvironmentVariableIsSet("VD_SUITE_TRACE")) return;
        QObject::connect(scene, &CustomOpenGLScene::pointPickedOnObject, scene, [](meshkernel::point p, int, const QString& n) {
            std::printf("[picked] on %s at (%.2f, %.2f, %.2f)\n", qPrintable(n), p[0], p[1], p[2]);
        });
        QObject::connect(scene, &CustomOpenGLScene::pointPickedOnCurve, scene, [](meshkernel::point p, const QString& n) {
            std::printf("[picked] on the curve %s at (%.2f, %.2f, %.2f)\n", qPrintable(n), p[0], p[1], p[2]);
        });
        QObject::connect(scene, &CustomOpenGLScene::handlerPicked, scene, [](const QString& n, Qt::KeyboardModifiers) {
            std::printf("[picked] the handle %s\n", qPrintable(n));
        });
        QObject::connect(scene, &CustomOpenGLScene::objectPicked, scene, [](const QString& n) {
            if (n.isEmpty()) std::printf("[picked] nothing\n");
        });
    }

    // ---- what the view shows ----

    // The view pixel of a world point under the current camera.
    QPoint pixelOf(const point& world) const
    {
        scene->updateViewMatrices();
        const point p = scene->getVPPoint(world);
        return QPoint(int(std::lround(p[0])), int(std::lround(p[1])));
    }
    // A world direction in the view's frame (x right, y up, z toward the viewer).
    point inView(const point& d) const
    {
        const QMatrix4x4 m = scene->buildModelViewMatrix();
        const QVector3D v = m.mapVector(QVector3D(d[0], d[1], d[2]));
        return meshkernel::normalized(point(v.x(), v.y(), v.z()));
    }
    bool inside(const QPoint& at, int margin = 0) const
    {
        return at.x() >= margin && at.y() >= margin && at.x() < view->width() - margin &&
               at.y() < view->height() - margin;
    }
    // What the view's picking ray through the point's pixel meets first among
    // the shown opaque models and (as the program's picking tests them when
    // it picks curves too) the shown curves: its name and where; empty when
    // nothing.
    QString firstHit(const point& world, point& hit) const
    {
        float o[3], d[3];
        scene->getPickingData(pixelOf(world), o, d);
        QString best;
        float nearest = 3.4e38f;
        const point origin(o[0], o[1], o[2]);
        for (Object3D* s : scene->getAllObject(true)) {
            if (!s->isOpaque() || !s->getMesh()) continue;
            float h[3];
            int face = -1;
            if (!s->IntersectWithRay(o, d, h, face)) continue;
            const float t = meshkernel::dist(point(h[0], h[1], h[2]), origin);
            if (t < nearest) nearest = t, best = s->getName(), hit = point(h[0], h[1], h[2]);
        }
        if (scene->getActiveCurvePicking()) {
            const float tolerance = float(0.019999999552965164 / scene->getZoom());
            for (Curve3D* c : scene->getAllCurves()) {
                if (!c->isVisible()) continue;
                point h;
                if (!c->IntersectWithRay(o, d, tolerance, h)) continue;
                const float t = meshkernel::dist(h, origin);
                if (t <= nearest) nearest = t, best = c->getName(), hit = h;
            }
        }
        return best;
    }
    // True when the view shows the point: inside the view, its surface facing
    // the viewer, and the picking ray through its pixel meeting it first
    // (within `near` mm, on the named model when one is named).
    bool shows(const point& world, const point& normal, const QString& on, float near = 0.6f) const
    {
        if (!inside(pixelOf(world), 12)) return false;
        if (meshkernel::len(normal) > 0.5f && inView(normal)[2] < 0.35f) return false;
        point hit;
        const QString name = firstHit(world, hit);
        return !name.isEmpty() && (on.isEmpty() || name == on) && meshkernel::dist(hit, world) <= near;
    }

    // ---- the mouse ----

    void send(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent e(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, buttons, modifiers);
        QCoreApplication::sendEvent(view, &e);
    }
    void moveTo(const QPoint& at, Qt::MouseButtons held = Qt::NoButton)
    {
        send(QEvent::MouseMove, at, Qt::NoButton, held);
    }
    // A double click; with `hold` the button stays down after it (a brush
    // stroke continues with `dragThrough`).
    void doubleClick(const QPoint& at, bool hold = false)
    {
        drawForHandles();
        moveTo(at);
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        send(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        if (!hold) send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    // Moves with the left button held through the pixels, then the release.
    void dragThrough(const std::vector<QPoint>& path)
    {
        for (const QPoint& p : path) moveTo(p, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, path.empty() ? QPoint() : path.back(), Qt::LeftButton, Qt::NoButton);
    }
    // A drag with a button from one pixel to another in a few moves.
    void drag(Qt::MouseButton button, const QPoint& from, const QPoint& to, int moves = 6)
    {
        drawForHandles();
        moveTo(from);
        send(QEvent::MouseButtonPress, from, button, button);
        for (int i = 1; i <= moves; ++i) moveTo(from + (to - from) * i / moves, button);
        send(QEvent::MouseButtonRelease, to, button, Qt::NoButton);
    }

    // True when a shown handle lies under the pixel (a press there would take it).
    bool onHandle(const QPoint& at) const
    {
        HandlersManager* handles = scene->getHandlersManager();
        if (!handles) return false;
        const float r = scene->getVPScale(2) * 1.5f + 2.0f;
        for (Handler3D* h : handles->getPickableHandlers()) {
            if (!h || !h->isEnabled()) continue;
            const QPoint p = pixelOf(h->getHandlerPoint());
            if (std::hypot(double(p.x() - at.x()), double(p.y() - at.y())) < r) return true;
        }
        return false;
    }

    // ---- turning and moving the view ----

    // The view turned by trackball drags until the direction points at the
    // viewer (within a few degrees): each drag from where the trackball holds
    // the direction to the middle of the view, by at most about 70 degrees.
    void turnToFace(const point& direction)
    {
        if (meshkernel::len(direction) < 0.5f) return;
        const float* limits = scene->getProjectionLimits();
        const double right = limits[1], top = limits[3];
        const double W = view->width(), H = view->height();
        auto pixel = [&](double u, double v) {
            return QPoint(int(std::lround((u / right + 1.0) * W / 2.0)), int(std::lround(H - (v / top + 1.0) * H / 2.0)));
        };
        const QPoint centre = pixel(0.0, 0.0);
        for (int step = 0; step < 6; ++step) {
            const point n = inView(direction);
            if (n[2] > 0.995f) return;
            const double tilt = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1]);
            if (tilt < 1e-6) {  // straight away from the viewer: a first quarter turn
                drag(Qt::LeftButton, pixel(0.9, 0.0), centre);
                continue;
            }
            // The trackball holds view point (u, v, sqrt(1 - u^2 - v^2)) under
            // pixel (u, v): dragging it to the middle turns it to the viewer;
            // so does dragging the middle to its mirror point, or the point
            // half way from it to the mirror point half way on: the first of
            // these whose press does not rest on a handle.
            const double reach = n[2] > 0.35f ? tilt : 0.94;
            const double u = n[0] / tilt * reach, v = n[1] / tilt * reach;
            const double half = std::sin(std::asin(std::min(reach, 1.0)) / 2.0);
            const std::pair<QPoint, QPoint> drags[3] = {
                {pixel(u, v), centre}, {centre, pixel(-u, -v)},
                {pixel(u / reach * half, v / reach * half), pixel(-u / reach * half, -v / reach * half)}};
            for (const auto& [from, to] : drags) {
                if (onHandle(from)) continue;
                drag(Qt::LeftButton, from, to, 8);
                break;
            }
        }
    }
    // The view moved (right-button drags, each within the view) until the
    // point's pixel lies in the middle part of the view.
    void bringIntoView(const point& world)
    {
        const QPoint centre(view->width() / 2, view->height() / 2);
        for (int step = 0; step < 8; ++step) {
            const QPoint at = pixelOf(world);
            const QPoint off = centre - at;
            if (std::abs(off.x()) < view->width() / 4 && std::abs(off.y()) < view->height() / 4) return;
            const int most = std::min(view->width(), view->height()) / 3;
            const double l = std::hypot(double(off.x()), double(off.y()));
            const QPoint move = l > most ? QPoint(int(off.x() * most / l), int(off.y() * most / l)) : off;
            drag(Qt::RightButton, centre - move / 2, centre + move / 2, 4);
        }
    }
    // Makes the view show the point: as it is when it does, else turned to
    // face each direction in turn (then moved onto it) until one shows it.
    // False when none does (the view faces the first direction then).
    bool lookAt(const point& world, const std::vector<point>& from, const QString& on)
    {
        if (shows(world, from.empty() ? point(0, 0, 0) : from.front(), on)) return true;
        for (const point& d : from) {
            turnToFace(d);
            bringIntoView(world);
            if (qEnvironmentVariableIsSet("VD_SUITE_TRACE")) {
                point hit(0, 0, 0), n = inView(d);
                const QString name = firstHit(world, hit);
                std::printf("[look] from (%.2f %.2f %.2f), in view (%.2f %.2f %.2f): pixel (%d, %d) shows %s at %.2f mm\n",
                            d[0], d[1], d[2], n[0], n[1], n[2], pixelOf(world).x(), pixelOf(world).y(),
                            qPrintable(name), name.isEmpty() ? 0.0 : double(meshkernel::dist(hit, world)));
            }
            if (shows(world, d, on)) return true;
        }
        if (!from.empty()) {
            turnToFace(from.front());
            bringIntoView(world);
        }
        return false;
    }

    // Draws the view once, as the user sees it before clicking.
    void draw()
    {
        QElapsedTimer t;
        t.start();
        view->setUpdatesEnabled(true);
        view->repaint();
        view->setUpdatesEnabled(false);
        ++frames;
        drawing += t.nsecsElapsed() / 1e9;
    }
    // The view drawn where a press needs it: the places of the handles under
    // the pointer are those of the last frame drawn, so with handles shown
    // and the view turned or moved since, a frame first.
    void drawForHandles()
    {
        HandlersManager* handles = scene->getHandlersManager();
        if (!handles || !handles->haveHandlers()) return;
        const QMatrix4x4 now = scene->buildModelViewMatrix();
        if (frames > 0 && now == drawnWith) return;
        draw();
        drawnWith = now;
    }
    QMatrix4x4 drawnWith;
    int frames = 0;        // drawn so far
    double drawing = 0.0;  // seconds spent drawing them

    // The view turned so that it shows the point (seen along its normal, or
    // along the other directions given), drawn, and double-clicked where it
    // shows it. False when the point is off the view.
    bool doubleClickOn(const point& world, const std::vector<point>& from, const QString& on = QString())
    {
        lookAt(world, from, on);
        const QPoint at = pixelOf(world);
        if (qEnvironmentVariableIsSet("VD_SUITE_TRACE")) {
            point hit(0, 0, 0);
            const QString name = firstHit(world, hit);
            std::printf("[pick] (%.2f, %.2f, %.2f) at pixel (%d, %d): the view shows %s %.2f mm from it\n", world[0],
                        world[1], world[2], at.x(), at.y(), name.isEmpty() ? "nothing" : qPrintable(name),
                        name.isEmpty() ? 0.0 : double(meshkernel::dist(hit, world)));
            float o3[3], d3[3];
            scene->getPickingData(at, o3, d3);
            const point ro(o3[0], o3[1], o3[2]), rd(d3[0], d3[1], d3[2]);
            const point off = world - ro - rd * meshkernel::dot(world - ro, rd);
            std::printf("[pick]   the ray from (%.1f %.1f %.1f) along (%.2f %.2f %.2f) passes %.2f mm from the point\n", ro[0],
                        ro[1], ro[2], rd[0], rd[1], rd[2], double(meshkernel::len(off)));
            if (name.isEmpty())
                for (Object3D* o : scene->getAllObject(true)) {
                    point h(0, 0, 0);
                    const int f = o->getMesh() ? labels::castRay(*o->getMesh(), ro, rd, h) : -1;
                    o->getMesh()->need_bsphere(false);
                    {
                        const Mesh& mm = *o->getMesh();
                        size_t bf = 0;
                        float bd = 1e30f;
                        for (size_t k = 0; k < mm.faces.size(); ++k) {
                            const point c = (mm.vertices[size_t(mm.faces[k][0])] + mm.vertices[size_t(mm.faces[k][1])] + mm.vertices[size_t(mm.faces[k][2])]) / 3.0f;
                            if (meshkernel::dist2(c, world) < bd) bd = meshkernel::dist2(c, world), bf = k;
                        }
                        Mesh one;
                        for (int c = 0; c < 3; ++c) one.vertices.push_back(mm.vertices[size_t(mm.faces[bf][c])]);
                        one.faces.push_back(Mesh::Face(0, 1, 2));
                        point hh;
                        std::printf("[pick]     nearest face %zu at %.3f mm, area %.5f, the ray %s it\n", bf, std::sqrt(bd),
                                    0.5 * meshkernel::len(labels::faceNormal(one, 0)), labels::castRay(one, ro, rd, hh) >= 0 ? "meets" : "misses");
                    }
                    std::printf("[pick]   shown: %s%s; its triangles %s the ray%s; sphere (%.1f %.1f %.1f) r %.1f, %zu faces\n",
                                qPrintable(o->getName()), o->isOpaque() ? "" : " (see-through)", f >= 0 ? "meet" : "miss",
                                f >= 0 ? qPrintable(QStringLiteral(" %1 mm from the point").arg(meshkernel::dist(h, world))) : "",
                                o->getMesh()->bsphere.center[0], o->getMesh()->bsphere.center[1], o->getMesh()->bsphere.center[2],
                                o->getMesh()->bsphere.r, o->getMesh()->faces.size());
                }
        }
        if (!inside(at)) return false;
        doubleClick(at);
        return true;
    }

    CustomOpenGLScene* scene;
    QWidget* view;
};

}  // namespace realscan
