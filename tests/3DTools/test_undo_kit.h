// Shared pieces of the undo stack tests: scene objects that record their own
// destruction, objects of every kind placed in a scene with the scene as their
// only holder, and a recorder of the stacks' signals.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "Axis3D.h"
#include "Curve3D.h"
#include "Label3D.h"
#include "Marker3D.h"
#include "Measure3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "Plane3D.h"
#include "TestMeshes.h"
#include "customopenglscene.h"

namespace undotest {

// Addresses of tracked objects whose destructor has run.
inline std::set<const void*>& destroyed()
{
    static std::set<const void*> set;
    return set;
}

// A new object may take the address of one destroyed earlier: construction
// takes the address off the set again.
template <class Base>
class Tracked : public Base {
public:
    template <class... Args>
    explicit Tracked(Args&&... args) : Base(std::forward<Args>(args)...)
    {
        destroyed().erase(static_cast<const void*>(static_cast<Base*>(this)));
    }
    ~Tracked() override { destroyed().insert(static_cast<const void*>(static_cast<Base*>(this))); }
};

template <class T>
bool isDestroyed(const T* object)
{
    return destroyed().count(static_cast<const void*>(object)) != 0;
}

// Hands a freshly made object to the scene: the scene takes its reference, and
// the maker lets go of its own, so that the scene is the only holder, as for
// objects the scene creates itself.
inline Object3D* placeShell(CustomOpenGLScene& s, meshkernel::Mesh* mesh, const QString& name)
{
    auto* o = new Tracked<Object3D>(mesh, name, QString(), 0.5f, 0.5f, 0.5f, true);
    s.reinsertObject(o);
    o->freeSharedPointer();
    return o;
}

inline Plane3D* placePlane(CustomOpenGLScene& s, const QString& name)
{
    auto* p = new Tracked<Plane3D>(meshkernel::point(0, 0, 0), meshkernel::point(0, 0, 1),
                                   meshkernel::point(1, 0, 0), meshkernel::point(0, 1, 0), 10.0f, 0.5f, name,
                                   meshkernel::point(0.8f, 0.8f, 0.8f));
    s.reinsertPlane3D(p);
    p->freeSharedPointer();
    return p;
}

inline Axis3D* placeAxis(CustomOpenGLScene& s, const QString& name)
{
    float from[3] = {0, 0, 0}, to[3] = {0, 0, 5}, colour[3] = {1, 0, 0};
    auto* a = new Tracked<Axis3D>(from, to, colour, 2, name);
    s.reinsertAxis3D(a);
    a->freeSharedPointer();
    return a;
}

inline Curve3D* placeCurve(CustomOpenGLScene& s, const QString& name)
{
    const float colour[3] = {0, 0, 1};
    auto* c = new Tracked<Curve3D>(
        std::vector<meshkernel::point>{meshkernel::point(0, 0, 0), meshkernel::point(1, 0, 0),
                                       meshkernel::point(2, 1, 0)},
        colour, name, false);
    s.reinsertCurve3D(c);
    c->freeSharedPointer();
    return c;
}

inline Marker3D* placeMarker(CustomOpenGLScene& s, const QString& name)
{
    const float at[3] = {1, 2, 3}, colour[3] = {0, 1, 0};
    auto* m = new Tracked<Marker3D>(at, 0.5f, colour, name, 1.0f);
    s.reinsertMarker3D(m);
    m->freeSharedPointer();
    return m;
}

inline Label3D* placeLabel(CustomOpenGLScene& s, const QString& name)
{
    const float at[3] = {0, 0, 1};
    auto* l = new Tracked<Label3D>(at, QStringLiteral("text"), name, QColor(Qt::black), QColor(Qt::yellow), nullptr);
    s.reinsertLabel3D(l);
    l->freeSharedPointer();
    return l;
}

inline Measure3D* placeMeasure(CustomOpenGLScene& s, const QString& name)
{
    meshkernel::point from(0, 0, 0), to(3, 4, 0);
    auto* m = new Tracked<Measure3D>(&s, from, to, name, QString(), QStringLiteral(" mm"));
    s.setMeasure(static_cast<Measure3D*>(m));  // listed without a reference: the scene is its holder
    return m;
}

// Everything the stacks emit, in order, as "undo true", "redo false", ...
class SignalLog : public QObject {
public:
    template <class Stack>
    explicit SignalLog(Stack* stack)
    {
        QObject::connect(stack, &Stack::canUndoSignal, this, [this](bool b) { add("undo", b); });
        QObject::connect(stack, &Stack::canRedoSignal, this, [this](bool b) { add("redo", b); });
        QObject::connect(stack, &Stack::canCleanUndoSignal, this, [this](bool b) { add("clean", b); });
    }
    QStringList events;

private:
    void add(const char* what, bool b) { events << QString("%1 %2").arg(what, b ? "true" : "false"); }
};

}  // namespace undotest
