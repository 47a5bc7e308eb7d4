// Mouse and wheel input on the 3D view: camera drags (trackball rotation, pan,
// drag zoom), the pick of a double click (or of an Alt-click), continuous picking
// on the active shell, drags of manipulator handles through the handle manager,
// and the area outlines of the selection mode. Two user preferences change the
// mapping (setMouseScheme): the three-button scheme (middle button pans, right
// button rotates) and Alt-click as double click (which also makes Control-drag pan).
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>

#include "Handler3D.h"
#include "HandlersManager.h"
#include "SelectorItem.h"
#include "customopenglscene.h"
#include "glwidget.h"

namespace {

meshkernel::point pointer(const QPoint& p)
{
    return meshkernel::point(float(p.x()), float(p.y()), 0.0f);
}

}  // namespace

QPoint CustomOpenGLScene::viewPosition(const QGraphicsSceneMouseEvent* event) const
{
    // The scene rectangle equals the view, so without a widget the scene position
    // already is the view position.
    if (widget != nullptr) return widget->mapFromGlobal(event->screenPos());
    return event->scenePos().toPoint();
}

// Offers a click to the picking modes in a fixed order; the first active one takes it, so
// reordering the tests changes which mode wins. Returns whether the click was used: an unused
// Alt-click goes on as a normal press, while a double click ignores the result.
bool CustomOpenGLScene::pickDispatch(const QPoint& p, Qt::KeyboardModifiers modifiers, bool altVariant)
{
    // In the Alt variant Alt itself is among the modifiers, so an exact comparison with Control or
    // Shift would fail; only the one flag is tested.
    const bool control = altVariant ? modifiers.testFlag(Qt::ControlModifier) : modifiers == Qt::ControlModifier;
    const bool shift = altVariant ? modifiers.testFlag(Qt::ShiftModifier) : modifiers == Qt::ShiftModifier;

    if (handlersManager != nullptr && handlersManager->haveHandlers()) {
        Handler3D* current = handlersManager->getCurrentHandler();
        // A selected handle outranks the picking modes.
        if (current != nullptr && current->isSelected()) {
            emit handlerPicked(current->getName(), modifiers);
            return true;
        }
    }
    if (objectPicking) {
        if (curvePicking)
            pickMeshAndCurve(p);
        else
            pickMesh(p);
        return true;
    }
    if (rotationCenterPicking) {
        // pickMesh sees from rotationCenterPicking that the hit is meant as the centre, and clears
        // the flag itself.
        pickMesh(p);
        return true;
    }
    if (curvePicking) {
        pickCurve(p);
        return true;
    }
    if (pickContinuosly && !mouseScheme.threeButtons) {
        // Keeps the picking going in mouseMoveEvent until the release. In the three-button scheme
        // it is started by a press with Shift or Control instead.
        pickContinuoslyRunning = true;
        pickPoint(p);
        return true;
    }
    if (pickMode) {
        pickForMarker(p, control, !control);
        return true;
    }
    if (selectionMode) {
        selectionAdds = !shift;
        // The same click opens and closes an outline: the first one starts it at p, the next one
        // completes it. The flag is cleared before the signal, so slots already find the outline
        // closed.
        if (outlineInProgress) {
            outlineInProgress = false;
            emit selectionCompleted();
        } else {
            if (selector != nullptr) {
                selector->resetPoints();
                selector->addPoint(QPointF(p));
            }
            outlineInProgress = true;
        }
        return true;
    }
    return false;
}

void CustomOpenGLScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Events arrive accepted, so without ignore() the test below would take every click for an
    // overlay's. The other handlers here begin in the same way.
    event->ignore();
    QGraphicsScene::mousePressEvent(event);
    if (event->isAccepted()) return;  // an overlay item took the click

    const QPoint p = viewPosition(event);
    const Qt::KeyboardModifiers mods = event->modifiers();
    const MouseScheme scheme = mouseScheme;

    if (scheme.altAsDoubleClick && mods.testFlag(Qt::AltModifier)) {
        // Set ahead of the dispatch, as a used click returns before the assignment at the end, and
        // continuous picking compares later moves with it.
        lastMousePosition = p;
        if (pickDispatch(p, mods, true)) return;
    }

    // While a rotation centre is awaited, a press only records its position; the pick itself comes
    // through pickDispatch.
    if (!rotationCenterPicking) {
        if (mods == Qt::ControlModifier) {
            if (pickMode) pickForMarker(p, true, false);
            if (selectionMode) pickMarker(p);
        }
        if (event->buttons() == Qt::LeftButton) {
            if (scheme.threeButtons) {
                if (mods == Qt::NoModifier) {
                    if (outlineInProgress) {
                        if (selector != nullptr) selector->addPoint(QPointF(p));
                    } else if (handlersManager != nullptr) {
                        // True when a handle was grabbed; mouseMoveEvent then moves the handle
                        // instead of the camera. While an outline is open the press adds a point
                        // and no handle can be grabbed.
                        handleDrag = handlersManager->pickPoint(pointer(p), true, false, true);
                    }
                }
                if ((mods == Qt::ShiftModifier || mods == Qt::ControlModifier) && pickContinuosly) {
                    pickContinuoslyRunning = true;
                    pickPoint(p);
                }
            } else {
                if (outlineInProgress) {
                    if (selector != nullptr) selector->addPoint(QPointF(p));
                } else if (handlersManager != nullptr) {
                    handleDrag = handlersManager->pickPoint(pointer(p), true, mods == Qt::ShiftModifier, true);
                }
            }
        }
    }
    // Start of the first drag step: RotateModel, ShiftModel and ZoomModel measure from this
    // position.
    lastMousePosition = p;
    pressPosition = p;
}

// The order sets the precedence: continuous picking, outline, active selection, handle drag, and
// the camera last. Those first four return without updating lastMousePosition.
void CustomOpenGLScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    event->ignore();
    QGraphicsScene::mouseMoveEvent(event);
    if (event->isAccepted()) return;

    const QPoint p = viewPosition(event);
    const Qt::KeyboardModifiers mods = event->modifiers();
    const Qt::MouseButtons buttons = event->buttons();
    const MouseScheme scheme = mouseScheme;

    if (pickContinuoslyRunning && buttons.testFlag(Qt::LeftButton) && p != lastMousePosition) {
        if (!scheme.threeButtons || mods == Qt::ShiftModifier || mods == Qt::ControlModifier) {
            pickPoint(p);
        } else {
            // In the three-button scheme, letting go of Shift or Control ends the picking even
            // with the button still down.
            pickContinuoslyRunning = false;
            emit pickContinuoslyEnd();
        }
        // The last position stays: every later move away from it picks again.
        return;
    }
    if (outlineInProgress) {
        if (selector != nullptr) {
            selector->setSelectionAdd(mods != Qt::ShiftModifier);
            // In lazzo mode every move adds a point; otherwise the move only previews the next one
            // and a press adds it.
            if (selector->isLazzoMode())
                selector->addPoint(QPointF(p));
            else
                selector->previewNextPoint(QPointF(p));
        }
        return;
    }
    if (selector != nullptr && selector->isSelectionActive()) return;
    if (handleDrag && buttons == Qt::LeftButton) {
        if (handlersManager != nullptr) handlersManager->updateHandler(p, mods == Qt::ShiftModifier);
        return;
    }
    // Hovering: the false argument marks a move without a grab, where the press passes true. It is
    // skipped while the camera is being dragged.
    if (!viewMoving && handlersManager != nullptr)
        handlersManager->pickPoint(pointer(p), false, mods == Qt::ShiftModifier, true);
    // A move event without motion must not set viewMoving, or a plain click would count as a
    // camera drag at the release.
    if (p == lastMousePosition) return;

    // Tested before the rotation, so with the Alt preference Control and the left button pan
    // instead of falling to the left-button branch. Comparing with == requires that no other
    // button is held.
    const bool pan = (scheme.threeButtons && buttons == Qt::MiddleButton) ||
                     (!scheme.threeButtons && buttons == Qt::RightButton) ||
                     (scheme.altAsDoubleClick && buttons == Qt::LeftButton && mods == Qt::ControlModifier);
    if (pan) {
        viewMoving = true;
        ShiftModel(p);
    } else if ((scheme.threeButtons && buttons == Qt::RightButton) ||
               (!scheme.threeButtons && buttons == Qt::LeftButton)) {
        viewMoving = true;
        if (scheme.threeButtons)
            RotateModel(p);
        else if (mods == Qt::ShiftModifier)
            ZoomModel(p);
        else if (mods == Qt::NoModifier)
            RotateModel(p);
    }
    // Each camera step covers only the way from the previous event, so the position has to advance
    // every time.
    lastMousePosition = p;
}

void CustomOpenGLScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    event->ignore();
    QGraphicsScene::mouseReleaseEvent(event);
    if (event->isAccepted()) return;

    const QPoint p = viewPosition(event);
    const Qt::KeyboardModifiers mods = event->modifiers();

    if (rotationCenterPicking) {
        update();
        return;
    }
    if (!viewMoving && selectionMode) {
        // A lazzo outline ends with the button; another outline stays open until pickDispatch
        // closes it.
        if (outlineInProgress && selector != nullptr && selector->isLazzoMode()) {
            selectionAdds = mods != Qt::ShiftModifier;
            outlineInProgress = false;
            emit selectionCompleted();
        }
        return;
    }
    // Kept in a copy, because the flag is cleared before any signal goes out.
    const bool wasMoving = viewMoving;
    viewMoving = false;
    if (pickContinuoslyRunning) {
        pickContinuoslyRunning = false;
        emit pickContinuoslyEnd();
        return;
    }
    if (handleDrag) {
        handleDrag = false;
        if (handlersManager != nullptr) {
            // The finished transformation is handed over first and the map updated next, so the
            // hover pick that follows looks for handles after the move.
            handlersManager->transformationCompleted(mods == Qt::ShiftModifier);
            handlersManager->updateMap();
            handlersManager->pickPoint(pointer(p), false, mods == Qt::ShiftModifier, true);
        }
        emit undoRedoStateChanged();
    }
    // The drag steps emit nothing themselves, so listeners hear of the new camera once, here.
    if (wasMoving) emit viewProgrammaticallyChanged();
    update();
}

void CustomOpenGLScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    event->ignore();
    QGraphicsScene::mouseDoubleClickEvent(event);
    if (event->isAccepted()) return;

    const QPoint p = viewPosition(event);
    // If this click starts continuous picking, the next pick comes only after a move away from p.
    lastMousePosition = p;
    pickDispatch(p, event->modifiers(), false);
}

void CustomOpenGLScene::wheelEvent(QGraphicsSceneWheelEvent* event)
{
    event->ignore();
    QGraphicsScene::wheelEvent(event);
    if (event->isAccepted()) return;

    // Outline points are view positions, so a zoom during the outline would move the scene beneath
    // them. The event stays ignored here.
    if (outlineInProgress || (selector != nullptr && selector->isSelectionActive())) return;
    // A speed of 0 gives a factor of 1.03 per event, 10 gives 1.13 and 50 gives 1.53. Only the
    // sign of the delta counts, not its size.
    const float f = float(mouseWheelSpeed) / 10.0f * 0.1f + 1.03f;
    if (event->delta() > 0)
        zoom = zoom * f;
    else
        zoom = zoom / f;
    markHandlers();
    if (handlersManager != nullptr) handlersManager->cleanPickPoint(event->modifiers() == Qt::ShiftModifier);
    update();
    event->accept();
}
