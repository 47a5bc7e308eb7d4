// The lever with which the user sets the working point of the digital
// distalizer: a rotation handle on a lever turning about a fixed pivot F, which
// always points at a second, hidden handle sliding on a straight track E + t D.
// Turning the lever moves the track point to where the lever line meets the
// track; the track point stays within fixed limits, the lever is re-aimed at
// it, and the point's parameter t goes out with updateDigitalDistalizer(float)
// after every drag step. GUI thread only.
#pragma once

#include "KernelMetaTypes.h"
#include "specialconstructor.h"

class Handler3D;

class scDigitalDistalizerCurve : public SpecialConstructor {
    Q_OBJECT
public:
    // frameX, frameY and the track direction D frame the track handle (frameX and
    // frameY are not kept); E is the track's origin, F the lever's pivot.
    scDigitalDistalizerCurve(meshkernel::point startPoint, meshkernel::point frameX, meshkernel::point frameY,
                             meshkernel::point trackDirection, meshkernel::point trackOrigin, meshkernel::point pivot,
                             CustomOpenGLScene* scene);
    // Removes both handles.
    ~scDigitalDistalizerCurve() override;

    Handler3D* getTrackHandler() const { return trackHandle; }
    Handler3D* getLeverHandler() const { return leverHandle; }

    // The slots of the base that this tool does not override stay callable.
    using SpecialConstructor::updateHandler;

signals:
    void updateDigitalDistalizer(float t);

public slots:
    void updateHandler(int index) override;

private:
    Handler3D* trackHandle = nullptr;
    Handler3D* leverHandle = nullptr;
    meshkernel::point startPoint;
    meshkernel::point trackOrigin;
    meshkernel::point pivot;
    meshkernel::point trackDirection;
    meshkernel::point leverDirection;
    meshkernel::point leverNormal;
};
