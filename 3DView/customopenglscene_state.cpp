// Small state operations of the scene: per-name visibility, colours, the active
// shell and landmark marker, picking and selection modes, and the handles of
// objects and construction tools (forwarded to the handle manager).
#include <algorithm>

#include "Axis3D.h"
#include "Curve3D.h"
#include "Handler3D.h"
#include "HandlersManager.h"
#include "Label3D.h"
#include "Marker3D.h"
#include "Measure3D.h"
#include "MeasureLegend.h"
#include "Object3D.h"
#include "Plane3D.h"
#include "customopenglscene.h"

namespace {

// Shows exactly the objects whose name is (or, inverted, is not) in the list.
// False when the list is empty (nothing to update).
template <class T>
bool showByNames(const std::vector<T*>& list, bool invert, const QStringList& names)
{
    if (list.empty()) return false;
    // The inequality acts as a switchable NOT. With names holding only "A", invert false shows A
    // and hides the rest, while invert true hides A and shows the rest. An empty name list
    // therefore hides everything, or shows everything when inverted.
    for (T* o : list) o->setVisible(names.contains(o->getName()) != invert);
    return true;
}

// Gives all entries the same state. The result only tells whether there were entries, not whether
// any visibility changed, so callers redraw even when the state was already set. Entries are
// dereferenced unchecked, so the list must hold no null pointers.
template <class T>
bool setAllVisible(const std::vector<T*>& list, bool visible)
{
    if (list.empty()) return false;
    for (T* o : list) o->setVisible(visible);
    return true;
}

// Matches by case-sensitive substring, not by whole name: the text "m1" shows "m1" and "m12" but
// hides "M1". An empty text would match every name, so it is turned away and leaves the visibility
// as it was.
template <class T>
bool showByText(const std::vector<T*>& list, const QString& text)
{
    if (text.isEmpty() || list.empty()) return false;
    for (T* o : list) o->setVisible(o->getName().contains(text, Qt::CaseSensitive));
    return true;
}

// Compares addresses only and never dereferences o, so it can be asked about a remembered object
// that has since left the list. The search is linear.
template <class T>
bool listed(const std::vector<T*>& list, const T* o)
{
    return o != nullptr && std::find(list.begin(), list.end(), o) != list.end();
}

}  // namespace

// ---------------------------------------------------------------- visibility

void CustomOpenGLScene::showObjects(bool invert, const QStringList& names)
{
    // Each call sets the state of the whole list, so successive calls replace one another instead
    // of adding up.
    if (showByNames(shellList, invert, names)) update();
}

void CustomOpenGLScene::showCurves(bool invert, const QStringList& names)
{
    if (showByNames(curveList, invert, names)) update();
}

void CustomOpenGLScene::showPlanes(bool invert, const QStringList& names)
{
    if (showByNames(planeList, invert, names)) update();
}

void CustomOpenGLScene::showAxis(bool invert, const QStringList& names)
{
    if (showByNames(axisList, invert, names)) update();
}

void CustomOpenGLScene::showMarkers(bool invert, const QStringList& names)
{
    if (showByNames(markerList, invert, names)) update();
}

void CustomOpenGLScene::showMeasures(bool invert, const QStringList& names)
{
    if (showByNames(measureList, invert, names)) update();
}

void CustomOpenGLScene::showLabels(bool invert, const QStringList& names)
{
    if (showByNames(labelList, invert, names)) update();
}

void CustomOpenGLScene::toggleViewMesh()
{
    // The flag decides, not the present state of each shell. If it is true and one of three shells
    // was hidden by name, the first call hides all three and the second shows all three, including
    // that one. The flag flips even when there are no shells.
    shellsToggle = !shellsToggle;
    if (setAllVisible(shellList, shellsToggle)) update();
}

void CustomOpenGLScene::toggleViewMarker()
{
    markersToggle = !markersToggle;
    if (setAllVisible(markerList, markersToggle)) update();
}

void CustomOpenGLScene::toggleViewHandlers()
{
    handlersToggle = !handlersToggle;
    if (setAllVisible(handlerList, handlersToggle)) update();
}

// Works on the caller's own selection of markers and leaves markersToggle alone, so the next
// toggle without arguments still starts from the old flag.
void CustomOpenGLScene::toggleViewMarker(const std::vector<Marker3D*>& markers, bool visible)
{
    if (setAllVisible(markers, visible)) update();
}

void CustomOpenGLScene::toggleViewHandlers(const std::vector<Handler3D*>& handlers, bool visible)
{
    if (setAllVisible(handlers, visible)) update();
}

void CustomOpenGLScene::setViewCurves(const std::vector<Curve3D*>& curves, bool visible)
{
    if (setAllVisible(curves, visible)) update();
}

void CustomOpenGLScene::setViewAxis(const std::vector<Axis3D*>& axes, bool visible)
{
    if (setAllVisible(axes, visible)) update();
}

void CustomOpenGLScene::showAllMarkers(bool visible)
{
    if (setAllVisible(markerList, visible)) update();
}

void CustomOpenGLScene::showAllHandlers(bool visible)
{
    if (setAllVisible(handlerList, visible)) update();
}

void CustomOpenGLScene::showMarkersOnlyByName(const QString& text)
{
    if (showByText(markerList, text)) update();
}

void CustomOpenGLScene::showHandlersOnlyByName(const QString& text)
{
    if (showByText(handlerList, text)) update();
}

// ---------------------------------------------------------------- colours

void CustomOpenGLScene::setObjectColor(int index, float r, float g, float b)
{
    // The sign is tested before the cast, as a negative int turns into a huge size_t. An index out
    // of range changes no colour but still asks for a redraw. Channels are fractions of one, so
    // half intensity is 0.5, not 128.
    if (index >= 0 && size_t(index) < shellList.size()) shellList[size_t(index)]->setUniformColor(QColor::fromRgbF(r, g, b));
    update();
}

void CustomOpenGLScene::setObjectByNameColor(const QString& name, float r, float g, float b)
{
    // Does nothing when the lookup gives null. Unlike setObjectColor(), this method does not ask
    // for a redraw itself.
    if (Object3D* o = getObjectByName(name)) o->setUniformColor(QColor::fromRgbF(r, g, b));
}

// ---------------------------------------------------------------- active shell, landmark marker

void CustomOpenGLScene::setActiveMesh(const QString& name)
{
    // Kept as a plain pointer, which does not follow the shell's lifetime; getActiveMesh() checks
    // it against shellList on every read.
    activeMesh = getObjectByName(name);
    currentSelectedMarker = nullptr;
}

Object3D* CustomOpenGLScene::getActiveMesh() const
{
    // A shell that left the scene is no longer active.
    return listed(shellList, activeMesh) ? activeMesh : nullptr;
}

// Being const, this cannot clear a stale pointer. It reports null for a marker no longer in the
// list, and the member stays set until resetCurrentSelected() or setActiveMesh() clears it.
Marker3D* CustomOpenGLScene::getCurrentSelectedMarker() const
{
    return listed(markerList, currentSelectedMarker) ? currentSelectedMarker : nullptr;
}

void CustomOpenGLScene::resetCurrentSelected()
{
    if (currentSelectedMarker == nullptr) return;
    // Must come before showAsSelected(), because a marker that left the list may already have been
    // deleted.
    if (!listed(markerList, currentSelectedMarker)) {
        // Removed from the scene meanwhile: only forget it.
        currentSelectedMarker = nullptr;
        // This path sends no pointSelected() and asks for no redraw.
        return;
    }
    currentSelectedMarker->showAsSelected(false);
    // Cleared before the signal, so a directly connected slot that asks for the selected marker
    // already gets null.
    currentSelectedMarker = nullptr;
    emit pointSelected(QString());
    update();
}

// ---------------------------------------------------------------- picking and selection modes

void CustomOpenGLScene::setPickMode(bool on)
{
    // The exclusion runs one way: setSelectionMode(true) switches pickMode off, but switching
    // pickMode on leaves selectionMode as it is. The signal goes out even if the value did not
    // change.
    pickMode = on;
    emit interactionModeChanged();
}

void CustomOpenGLScene::setPickContinuosly(bool on)
{
    pickContinuosly = on;
    emit interactionModeChanged();
}

void CustomOpenGLScene::setActiveMeshPicking(bool on)
{
    objectPicking = on;
    emit interactionModeChanged();
}

void CustomOpenGLScene::setActiveCurvePicking(bool on)
{
    curvePicking = on;
    emit interactionModeChanged();
}

// The selection mode and the outline shapes live with the area selector
// (customopenglscene_selection.cpp).

// ---------------------------------------------------------------- handles

Handler3D* CustomOpenGLScene::setObjectHandler(Object3D* shell, HANDLERTYPE type, bool enable)
{
    // Takes the reference points and the size from the shell's own mesh, then hands over to the
    // overload below, which checks the handle manager.
    if (shell == nullptr || shell->getMesh() == nullptr) return nullptr;
    meshkernel::Mesh* mesh = shell->getMesh();
    // Has to run before bsphere.r is read, since the bounding sphere is computed on demand; its
    // radius becomes the handle size.
    mesh->need_bsphere();
    return setObjectHandler(shell, type, enable, mesh->getXrefO(), mesh->getXrefX(), mesh->getXrefY(),
                            mesh->getXrefZ(), mesh->getXrefCenterOfRotation(), mesh->bsphere.r);
}

Handler3D* CustomOpenGLScene::setObjectHandler(Object3D* shell, HANDLERTYPE type, bool enable, meshkernel::point O,
                                               meshkernel::point X, meshkernel::point Y, meshkernel::point Z,
                                               meshkernel::point Cr, float size)
{
    if (shell == nullptr || handlersManager == nullptr) return nullptr;
    Handler3D* h = handlersManager->addObjectHandler(shell, type, O, X, Y, Z, Cr, size);
    // Enabling goes by shell, not by the handle just added. With enable false the handle is still
    // created and returned.
    handlersManager->enableObjectHandler(shell, enable);
    // Rebuilt last, once the handle has been added and its enabled state is set.
    handlersManager->rebuildMap();
    emit interactionModeChanged();
    return h;
}

void CustomOpenGLScene::removeObjectHandler(Object3D* shell)
{
    if (handlersManager == nullptr) return;
    handlersManager->removeObjectHandler(shell);
    // Both signals go out whether or not the shell had handles, so listeners should query the
    // state again rather than assume a change.
    emit undoRedoStateChanged();
    emit interactionModeChanged();
}

bool CustomOpenGLScene::haveObjectHandlers(Object3D* shell) const
{
    return handlersManager != nullptr && handlersManager->haveObjectHandlers(shell);
}

void CustomOpenGLScene::removeAllObjectsHandlers()
{
    if (handlersManager == nullptr) return;
    handlersManager->cleanHandlers();
    emit interactionModeChanged();
}

bool CustomOpenGLScene::haveHandlers() const
{
    return handlersManager != nullptr && handlersManager->haveHandlers();
}

// With override false the mode argument is ignored and the forced edit mode is released.
void CustomOpenGLScene::setObjectsHandlersMode(bool override, bool mode)
{
    if (handlersManager == nullptr) return;
    if (override)
        handlersManager->overrideEditMode(mode);
    else
        handlersManager->freeEditMode();
}

// Identifies the handle by a number, where the overload below uses a text tag. Both enable the
// tool's handles at once, whereas setObjectHandler() leaves that to its caller.
Handler3D* CustomOpenGLScene::setSpecialConstructorHandler(SpecialConstructor* tool, HANDLERTYPE type, int index,
                                                           meshkernel::point O, meshkernel::point X,
                                                           meshkernel::point Y, meshkernel::point Z,
                                                           meshkernel::point Cr, float size, bool autoPlace,
                                                           meshkernel::point offset)
{
    if (handlersManager == nullptr) return nullptr;
    Handler3D* h =
        handlersManager->addSpecialConstructorHandler(tool, type, index, O, X, Y, Z, Cr, size, autoPlace, offset);
    handlersManager->enableSpecialConstructorHandler(tool, true);
    emit interactionModeChanged();
    return h;
}

Handler3D* CustomOpenGLScene::setSpecialConstructorHandler(SpecialConstructor* tool, HANDLERTYPE type,
                                                           const QString& tag, meshkernel::point O,
                                                           meshkernel::point X, meshkernel::point Y,
                                                           meshkernel::point Z, meshkernel::point Cr, float size,
                                                           bool autoPlace, meshkernel::point offset)
{
    if (handlersManager == nullptr) return nullptr;
    Handler3D* h =
        handlersManager->addSpecialConstructorHandler(tool, type, tag, O, X, Y, Z, Cr, size, autoPlace, offset);
    handlersManager->enableSpecialConstructorHandler(tool, true);
    emit interactionModeChanged();
    return h;
}

void CustomOpenGLScene::removeSpecialConstructorHandler(SpecialConstructor* tool, Handler3D* handle)
{
    if (handlersManager == nullptr) return;
    handlersManager->removeSpecialConstructorHandler(tool, handle);
    emit interactionModeChanged();
}

void CustomOpenGLScene::removeSpecialConstructorHandlers(SpecialConstructor* tool)
{
    if (handlersManager == nullptr) return;
    handlersManager->removeSpecialConstructorHandlers(tool);
    emit interactionModeChanged();
}

bool CustomOpenGLScene::moveCurrentObject(Handler3D* handle, bool freeMove, float amount)
{
    if (handlersManager == nullptr) return false;
    const QString moved = handlersManager->directObjectTransformByHandler(handle, freeMove, amount);
    // The manager answers with the name of the moved object. An empty name means nothing moved, so
    // the map, the listeners and the view are left alone.
    if (moved.isEmpty()) return false;
    // Refreshed before the signals, so directly connected slots run after the map has caught up
    // with the move.
    handlersManager->updateMap();
    emit undoRedoStateChanged();
    emit objectChanged(moved);
    update();
    return true;
}

// Same sequence as the overload above, but the manager applies the move to its current object,
// with the handle chosen by type.
bool CustomOpenGLScene::moveCurrentObject(HANDLERTYPE type, bool freeMove, float amount)
{
    if (handlersManager == nullptr) return false;
    const QString moved = handlersManager->directCurrentObjectTransform(type, freeMove, amount);
    if (moved.isEmpty()) return false;
    handlersManager->updateMap();
    emit undoRedoStateChanged();
    emit objectChanged(moved);
    update();
    return true;
}

// Only reports whether the manager undid a movement. Unlike moveCurrentObject(), it sends no
// signal and asks for no redraw itself, and the same holds for redoLastTransf().
bool CustomOpenGLScene::undoLastTransf()
{
    return handlersManager != nullptr && handlersManager->undoLastMovement();
}

bool CustomOpenGLScene::redoLastTransf()
{
    return handlersManager != nullptr && handlersManager->redoLastMovement();
}

bool CustomOpenGLScene::canUndoTransf() const
{
    return handlersManager != nullptr && handlersManager->canUndo();
}

bool CustomOpenGLScene::canRedoTransf() const
{
    return handlersManager != nullptr && handlersManager->canRedo();
}

void CustomOpenGLScene::setBackHandler(Handler3D* handle)
{
    if (handlersManager != nullptr) handlersManager->setBackHandler(handle);
}

// ---------------------------------------------------------------------------
// Distance legend

void CustomOpenGLScene::setLegendVisible(bool visible)
{
    if (legend) legend->setVisible(visible);
    // Called after the legend has its new visibility, and also when there is no legend.
    placeTreePanel();
}

void CustomOpenGLScene::setLegendRange(float minimum, float maximum, int bands)
{
    // Without a legend the values are dropped, not stored, so a legend created later has to be
    // given its range again. The distribution setter below behaves alike.
    if (legend) legend->setRange(minimum, maximum, bands);
}

void CustomOpenGLScene::setLegendDistribution(const std::vector<float>& percentages)
{
    if (legend) legend->setDistribution(percentages);
}

void CustomOpenGLScene::cleanLegendDistribution()
{
    if (legend) legend->cleanDistribution();
}
