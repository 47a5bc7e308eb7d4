/*
 * Couples two scene handles so that every drag step ends in the same routine. A turn of the lever
 * (index 1) is first translated into a track position and then handled as a move of the track
 * handle (index 0), which limits the position, re-aims the lever and emits the parameter. The
 * handles hold the current position; the vectors set in the constructor are the fixed geometry
 * that each step reads.
 */
#include "scdigitaldistalizercurve.h"

#include "Handler3D.h"
#include "LeverGeometry.h"
#include "customopenglscene.h"

using meshkernel::point;

scDigitalDistalizerCurve::scDigitalDistalizerCurve(point start, point frameX, point frameY, point D, point E,
                                                   point F, CustomOpenGLScene* s)
    : SpecialConstructor(QStringLiteral("DigitalDistalizerSC"), s), startPoint(start), trackOrigin(E), pivot(F)
{
    trackDirection = meshkernel::normalized(D);
    leverDirection = meshkernel::normalized(startPoint - pivot);
    leverNormal = meshkernel::normalized(meshkernel::cross(trackDirection, leverDirection));
    trackHandle = scene->setSpecialConstructorHandler(this, TRNZ, 0, startPoint, frameX, frameY, trackDirection,
                                                      startPoint, 5.0f, false, point(0, 0, 0));
    trackHandle->setHidden(true);
    trackHandle->setVisible(false);
    leverHandle = scene->setSpecialConstructorHandler(this, ROTZX, 1, pivot, leverDirection, leverNormal,
                                                      trackDirection, pivot, 5.0f, false, leverDirection * 7.5f);
    leverHandle->setAlwaysVisible(true);
}

scDigitalDistalizerCurve::~scDigitalDistalizerCurve()
{
    if (trackHandle) scene->removeSpecialConstructorHandler(this, trackHandle);
    if (leverHandle) scene->removeSpecialConstructorHandler(this, leverHandle);
}

void scDigitalDistalizerCurve::updateHandler(int index)
{
    const point& D = trackDirection;
    const point& E = trackOrigin;
    const point& F = pivot;
    if (index == 1) {
        const point v = meshkernel::normalized(leverHandle->getHandlerPoint() - F);
        point meeting;
        // Without a meeting point the track handle stays where it was, and the index 0 step turns
        // the lever back to it.
        if (meshkernel::leverMeetsTrack(F, v, E, D, meeting)) trackHandle->setPos(meeting);
        updateHandler(0);
        return;
    }
    if (index != 0) return;
    // D has unit length, so the dot product is the distance along the track: 3 for a handle at E +
    // 3 D.
    const float t0 = meshkernel::dot(trackHandle->getHandlerPoint() - E, D);
    const float t = meshkernel::clampLeverTrack(t0, E, D, F);
    if (t != t0) trackHandle->setPos(E + D * t);
    const point v = meshkernel::normalized(trackHandle->getHandlerPoint() - F);
    const point n = meshkernel::normalized(meshkernel::cross(D, v));
    leverHandle->setBase(v, n, D);
    leverHandle->setPos(F + v * 7.5f);
    emit updateDigitalDistalizer(t);
}
