// The graphics scene of the 3D view. It owns every object drawn in the view (one
// list per kind), creates them from plain data, finds them by name, and draws
// them itself in its background pass through the shader programs of the OpenGL
// widget; Qt paints the scene's ordinary graphics items on top.
//
// The scene is usable without a shown view or a current OpenGL context: objects
// are built on the CPU side and upload their buffers at their first draw.
#pragma once

#include <QColor>
#include <QGenericMatrix>
#include <QGraphicsScene>
#include <QImage>
#include <QList>
#include <QMap>
#include <QMatrix4x4>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector3D>
#include <atomic>
#include <vector>

#include "KernelMetaTypes.h"
#include "Vec.h"
#include "spacemouselistener.h"

class glWidget;
class Object3D;
class Marker3D;
class Plane3D;
class Axis3D;
class Curve3D;
class Handler3D;
class Disk3D;
class Measure3D;
class Label3D;
class HandlersManager;
class SpecialConstructor;
class QGraphicsLabel;
class OverlayLogFrame;
class HelpOnScene;
class BondingForm;
class MessageOnScene;
class ToolBarOnScene;
class customOpenGLMessageBox;
class QGraphicsProxyWidget;
class QGraphicsRectItem;
enum CustomOpenGLMessageBoxType : int;
class SelectorItem;
class TreeViewFrame;
class MeasureLegend;
class QOpenGLShaderProgram;
class QGraphicsSceneMouseEvent;
class QGraphicsSceneWheelEvent;
struct PlaneData;
enum HANDLERTYPE : int;

namespace meshkernel {
class Mesh;
}

class CustomOpenGLScene : public QGraphicsScene, public SpaceMouseListener {
    Q_OBJECT
public:
    explicit CustomOpenGLScene(glWidget* widget);
    ~CustomOpenGLScene() override;
    CustomOpenGLScene(const CustomOpenGLScene&) = delete;
    CustomOpenGLScene& operator=(const CustomOpenGLScene&) = delete;

    glWidget* getGLWidget() const { return widget; }
    HandlersManager* getHandlersManager() const { return handlersManager; }

    // ---- registry: add operations ----
    // A shell of that name already listed is refreshed from its own mesh and
    // returned; the given mesh then stays the caller's. Otherwise the new shell
    // takes the mesh over. A negative colour component selects the default colour.
    Object3D* setObject(meshkernel::Mesh* mesh, const QString& name, bool fit = false, bool hidden = false);
    Object3D* setObjectExtended(meshkernel::Mesh* mesh, const QString& name, const QString& filePath, bool hidden,
                                float r, float g, float b, bool fit);
    // Lists a shell built elsewhere (on a worker thread, with its search structures
    // and buffers made there), under its own name, and returns it. When a shell of
    // that name is already listed, that one is refreshed as by setObjectExtended
    // and null is returned: the object stays the caller's.
    Object3D* adoptObject(Object3D* object, bool fit);
    // The vertex layout new shells are built with.
    bool sharedMeshLayout() const { return meshLayoutShared; }
    Marker3D* setMarker(const float* position, float size, const QColor& color, const QString& name,
                        const QString& labelText = QString(), const QString& toolTip = QString(),
                        float opacity = 1.0f);
    Handler3D* setHandler3D(HANDLERTYPE type, const float* position, float size, const QColor& color,
                            const QString& name, float opacity);
    Disk3D* setDisk(const float* centre, const float* normal, float radius, const QColor& color, const QString& name,
                    float opacity);
    Axis3D* setAxis(const float* origin, const float* direction, float length, const QColor& color, int lineWidth,
                    const QString& name);
    Axis3D* setAxis(const float* from, const float* to, const QColor& color, int lineWidth, const QString& name);
    Curve3D* setCurve(std::vector<meshkernel::point> points, const QColor& color, const QString& name,
                      bool closed);
    Curve3D* setCurve(std::vector<meshkernel::point> points, std::vector<meshkernel::point> colors,
                      const QColor& color, const QString& name, bool closed);
    Plane3D* setPlane(PlaneData* data);
    Plane3D* setFittingPlane(std::vector<meshkernel::point>& points, const QString& name);
    Label3D* setLabel(const float* anchor, const QString& text, const QString& name, const QColor& border,
                      const QColor& fill);
    Label3D* setLabel(const float* anchor, const QImage& image, const QString& name);
    Measure3D* setMeasure(meshkernel::point from, meshkernel::point to, const QString& name, const QString& prefix,
                          const QString& suffix);
    Measure3D* setMeasure(meshkernel::point from, Object3D* object, const QString& name, const QString& prefix,
                          const QString& suffix);
    void setMeasure(Measure3D* measure);

    // ---- registry: lookups (exact, case-sensitive; first match in list order) ----
    Object3D* getObjectByName(const QString& name) const;
    Marker3D* getMarkerByName(const QString& name) const;
    Plane3D* getPlaneByName(const QString& name) const;
    Axis3D* getAxisByName(const QString& name) const;
    Curve3D* getCurveByName(const QString& name) const;
    Handler3D* getHandlerByName(const QString& name) const;
    Disk3D* getDiskByName(const QString& name) const;
    Measure3D* getMeasureByName(const QString& name) const;
    Label3D* getLabelByName(const QString& name) const;

    // "StartingWithName": every object whose name contains the text; an empty
    // text finds nothing. The lists are snapshots.
    QList<Object3D*> getAllObjectStartingWithName(const QString& text) const;
    std::vector<Object3D*> getAllObjectStartingWithNameVector(const QString& text) const;
    QStringList getAllObjectNamesStartingWithName(const QString& text) const;
    Object3D* getFirstObjectStartingWithName(const QString& text) const;
    QList<Plane3D*> getAllPlanesStartingWithName(const QString& text) const;
    QList<Axis3D*> getAllAxisStartingWithName(const QString& text) const;
    QList<Curve3D*> getAllCurvesStartingWithName(const QString& text) const;
    QList<Marker3D*> getAllMarkerStartingWithName(const QString& text) const;
    QList<Label3D*> getAllLabelsStartingWithName(const QString& text) const;
    QList<Handler3D*> getAllHandlersStartingWithName(const QString& text) const;
    QList<Disk3D*> getAllDisksStartingWithName(const QString& text) const;
    QList<Measure3D*> getAllMeasuresStartingWithName(const QString& text) const;
    Marker3D* getFirstMarkerStartingWithName(const QString& text) const;

    QList<Object3D*> getAllObject(bool visibleOnly = false) const;
    QList<Curve3D*> getAllCurves() const;
    QList<Marker3D*> getAllMarkers() const;
    QList<Axis3D*> getAllAxis() const;
    QList<Plane3D*> getAllPlanes() const;
    QList<Label3D*> getAllLabels() const;
    QList<Measure3D*> getAllMeasures() const;
    bool haveObjects(bool visibleOnly = false) const;
    bool haveEntities() const;
    Object3D* getFirstObjectVisible() const;

    // ---- registry: unique names (base, base_0, base_1, ...) ----
    QString uniqueObjectName(const QString& base) const;
    QString uniquePlaneName(const QString& base) const;
    QString uniqueAxisName(const QString& base) const;
    QString uniqueCurveName(const QString& base) const;
    QString uniqueMarkerName(const QString& base) const;
    QString uniqueLabelName(const QString& base) const;
    // Tested against the axis list: no axis named result + "-axis" exists.
    QString uniqueMeasureName(const QString& base) const;

    // ---- registry: removal, re-insertion, clearing ----
    // A null pointer or an object not listed is ignored. Objects with a reference
    // count are released (freeSharedPointer); handles and disks are deleted.
    void removeObject(Object3D* object, bool fit = false);
    void removeMarker(Marker3D* marker, bool update = true);
    void removePlane(Plane3D* plane, bool update = true);
    void removeAxis(Axis3D* axis, bool update = true);
    void removeCurve(Curve3D* curve, bool update = true);
    void removeLabel(Label3D* label, bool update = true);
    void removeMeasure(Measure3D* measure, bool update = true);
    void removeHandler(Handler3D* handler, bool update = true);
    void removeDisk(Disk3D* disk, bool update = true);
    void removeMarkerLabel(Marker3D* marker);

    // Take a reference and append again (the object undo stack pairs them with
    // the removals).
    void reinsertObject(Object3D* object);
    void reinsertAxis3D(Axis3D* axis);
    void reinsertCurve3D(Curve3D* curve);
    void reinsertPlane3D(Plane3D* plane);
    void reinsertLabel3D(Label3D* label);
    void reinsertMarker3D(Marker3D* marker);
    void reinsertMeasure3D(Measure3D* measure);

    // Empties every list and resets the camera. An object still held elsewhere
    // (reference count above 0) is released instead of deleted.
    void deleteAll();
    void deleteAllMarkers();
    void deleteAllHandler();
    void deleteAllMeshes();
    void deleteAllPlanes();
    void deleteAllAxis();
    void deleteAllCurves();
    void deleteAllDisks();
    void deleteAllLabels();
    void deleteAllMeasures();

    // ---- registry: marker labels, scene extent, diagnostics ----
    void addMarkerLabel(Marker3D* marker);
    void setMarkerLabelColor(Marker3D* marker, const QColor& color);
    bool hasMarkerLabel(Marker3D* marker) const { return markerLabels.contains(marker); }
    // Centre and radius (at least 1) of the visible shells and curves.
    void updateSceneCenterAndSize();
    meshkernel::point getSceneCenter() const { return sceneCenter; }
    float getSceneRadius() const { return sceneRadius; }
    void appendOverlayLogMessage(const QString& text, bool show);
    void dumpScene(bool shells, bool curves, bool markers, bool axes) const;

    // ---- render passes ----
    // Where a marker's label goes on the screen: the projected marker point plus
    // 5 pixels down-right (label with background) or up-left (without); z is the
    // stacking value (nearer markers on top).
    static QPointF markerLabelPosition(const QMatrix4x4& mvp, float viewportWidth, float viewportHeight,
                                       const meshkernel::point& p, bool drawsBackground, float* z = nullptr);
    void refreshLabels();
    const QMatrix4x4& getProjectionMatrix() const { return projection; }
    const QMatrix4x4& getModelViewMatrix() const { return modelView; }
    const QMatrix4x4& getModelViewProjectionMatrix() const { return modelViewProjection; }
    const QGenericMatrix<3, 3, float>& getNormalMatrix() const { return normalMatrix; }
    float getViewportWidth() const { return viewportWidth; }
    float getViewportHeight() const { return viewportHeight; }
    QColor getBackgroundColorUpper() const { return backgroundUpper; }
    QColor getBackgroundColorLower() const { return backgroundLower; }
    float getShininess() const { return shininess; }
    QVector3D getAmbientColor() const { return ambientColor; }
    QVector3D getSpecularColor() const { return specularColor; }

    // ---- handle manager notifications ----
    void notifyHandlerSelected(int type);
    void notifyTranslation(int type, float movement);
    void notifyRotation(int type, float angle);
    void notifyMovement(int type, meshkernel::point displacement);
    void notifyTransform(meshkernel::xform transform);
    void notifyMovementCompleted(int type);

    // ---- camera and view transforms (customopenglscene_camera.cpp) ----
    // One orthographic camera: a world point p has view coordinates
    // zoom * (R * p + shift), R = Rz(phi) * Ry(theta) * Rz(psi); view x points
    // right, y up, z toward the viewer. The shorter side of the view spans -1..1
    // before the zoom.
    void ZoomAll(bool keepZoom);
    void ZoomBox(meshkernel::box box, bool keepZoom);
    void updateViewDirection(double phi, double theta, double psi);
    // a, b, c: where the world axes X, Y, Z point on the screen (the columns of R).
    void changeViewDirections(meshkernel::point a, meshkernel::point b, meshkernel::point c);
    void setRotationCenter(meshkernel::point centre);
    // The view turned as changeViewDirections turns it, at the same zoom, with
    // `keep` left where it is on the screen (brought back toward the middle
    // only when it would stand in the outer fifth of the view).
    void turnViewKeeping(meshkernel::point keep, meshkernel::point a, meshkernel::point b, meshkernel::point c);
    void resize(int width, int height);
    // Drag steps from the last mouse position to the given one (the caller then
    // stores the new position).
    void RotateModel(const QPoint& position);
    void ShiftModel(const QPoint& position);
    void ZoomModel(const QPoint& position);
    // Viewport pixel (y downward, z 0) of a world point under the last frame's matrices.
    meshkernel::point getVPPoint(meshkernel::point p) const;
    // 1: the zoom; 0: pixels per world unit; other: one hundredth of the shorter
    // side of the view in pixels.
    float getVPScale(int mode) const;
    // Unit direction in which the viewer looks (world coordinates), and its opposite.
    meshkernel::point getPickingDirection() const;
    meshkernel::point getViewDirection() const;
    // World ray through a view pixel: origin in front of the scene on the viewer's
    // side, direction the view direction.
    void getPickingData(const QPoint& position, float* origin, float* direction) const;
    // The point on the line of sight through the middle of the view, `offset`
    // nearer to the viewer than p's depth along that line (the brush radius
    // preview: p the centre and offset the radius of the edited mesh's sphere).
    meshkernel::point getNearPointView(meshkernel::point p, float offset) const;
    void pickHandlerData(QPoint pixel, meshkernel::point& origin, meshkernel::point& direction) const;
    // The projection limits of a width x height view as (min, max) pairs.
    static void SetLimits(float width, float height, float* x, float* y, float* z);

    // Camera state. resetCamera restores shift, zoom and angles only (no signal,
    // no update); updateViewMatrices rebuilds the frame matrices from the camera.
    double getZoom() const { return zoom; }
    meshkernel::dvec3 getShift() const { return meshkernel::dvec3(shift[0], shift[1], shift[2]); }
    // (phi, theta, psi) in radians.
    meshkernel::dvec3 getViewAngles() const { return meshkernel::dvec3(phi, theta, psi); }
    // left, right, bottom, top, near, far.
    const float* getProjectionLimits() const { return projectionLimits; }
    QPoint getLastMousePosition() const { return lastMousePosition; }
    void setLastMousePosition(const QPoint& position) { lastMousePosition = position; }
    void resetCamera();
    QMatrix4x4 buildModelViewMatrix() const;
    void updateViewMatrices();

public slots:
    // front: look along -Z with X right and Y up first.
    void fitAllView(bool front = false);
    void fitViewObject(Object3D* shell, bool keepZoom = false);
    void setRotationCenter(double x, double y, double z);
    void setRotation(double phi, double theta, double psi, double shiftX, double shiftY, double shiftZ);
    void setShift(double x, double y, double z);
    void setZoomIn(float factor);
    void setZoomOut(float factor);

public:
    // ---- end of camera ----
    // ---- state, handle and mode operations (customopenglscene_state.cpp) ----
    // Visibility by name: an object is shown exactly when its name is in the list
    // (invert false) or not in it (invert true); an empty kind list does nothing.
    void showObjects(bool invert, const QStringList& names);
    void showCurves(bool invert, const QStringList& names);
    void showPlanes(bool invert, const QStringList& names);
    void showAxis(bool invert, const QStringList& names);
    void showMarkers(bool invert, const QStringList& names);
    void showMeasures(bool invert, const QStringList& names);
    void showLabels(bool invert, const QStringList& names);
    void toggleViewMesh();
    void toggleViewMarker();
    void toggleViewHandlers();
    void toggleViewMarker(const std::vector<Marker3D*>& markers, bool visible);
    void toggleViewHandlers(const std::vector<Handler3D*>& handlers, bool visible);
    void setViewCurves(const std::vector<Curve3D*>& curves, bool visible);
    void setViewAxis(const std::vector<Axis3D*>& axes, bool visible);
    void showAllMarkers(bool visible);
    void showAllHandlers(bool visible);
    // Shown exactly when the name contains the text; an empty text does nothing.
    void showMarkersOnlyByName(const QString& text);
    void showHandlersOnlyByName(const QString& text);

    // Colours in 0..1: the shell at that position of the shell list, or the first
    // shell of that name.
    void setObjectColor(int index, float r, float g, float b);
    void setObjectByNameColor(const QString& name, float r, float g, float b);

    // The shell of point, continuous and landmark picking (null when none).
    void setActiveMesh(const QString& name);
    Object3D* getActiveMesh() const;
    Marker3D* getCurrentSelectedMarker() const;
    void resetCurrentSelected();

    // Picking and selection modes; every setter emits interactionModeChanged.
    void setPickMode(bool on);
    bool getPickMode() const { return pickMode; }
    void setPickContinuosly(bool on);
    bool getPickContinuosly() const { return pickContinuosly; }
    void setActiveMeshPicking(bool on);
    bool getActiveMeshPicking() const { return objectPicking; }
    void setActiveCurvePicking(bool on);
    bool getActiveCurvePicking() const { return curvePicking; }
    void setSelectionMode(bool on);
    bool getSelectionMode() const { return selectionMode; }
    bool isOutlineInProgress() const { return outlineInProgress; }
    void resetSelection();

    // The user's mouse scheme: with three buttons the middle button pans and the
    // right one rotates; Alt-click as double click also makes Control-drag pan.
    // The application sets it from the preferences whenever they change.
    struct MouseScheme {
        bool threeButtons = false;
        bool altAsDoubleClick = false;
    };
    void setMouseScheme(const MouseScheme& scheme) { mouseScheme = scheme; }
    const MouseScheme& getMouseScheme() const { return mouseScheme; }
    void setSelectionShapeRect();
    void setSelectionShapePolygon();
    void setSelectionShapeLasso();

    // Handles, through the handle manager. The first form takes the frame and the
    // size from the shell's mesh.
    Handler3D* setObjectHandler(Object3D* shell, HANDLERTYPE type, bool enable);
    Handler3D* setObjectHandler(Object3D* shell, HANDLERTYPE type, bool enable, meshkernel::point O,
                                meshkernel::point X, meshkernel::point Y, meshkernel::point Z, meshkernel::point Cr,
                                float size);
    void removeObjectHandler(Object3D* shell);
    bool haveObjectHandlers(Object3D* shell) const;
    void removeAllObjectsHandlers();
    bool haveHandlers() const;
    void setObjectsHandlersMode(bool override, bool mode);
    Handler3D* setSpecialConstructorHandler(SpecialConstructor* tool, HANDLERTYPE type, int index,
                                            meshkernel::point O, meshkernel::point X, meshkernel::point Y,
                                            meshkernel::point Z, meshkernel::point Cr, float size, bool autoPlace,
                                            meshkernel::point offset);
    Handler3D* setSpecialConstructorHandler(SpecialConstructor* tool, HANDLERTYPE type, const QString& tag,
                                            meshkernel::point O, meshkernel::point X, meshkernel::point Y,
                                            meshkernel::point Z, meshkernel::point Cr, float size, bool autoPlace,
                                            meshkernel::point offset);
    void removeSpecialConstructorHandler(SpecialConstructor* tool, Handler3D* handle);
    void removeSpecialConstructorHandlers(SpecialConstructor* tool);
    // Moves the handle's owner by a value; true when something moved.
    bool moveCurrentObject(Handler3D* handle, bool freeMove, float amount);
    bool moveCurrentObject(HANDLERTYPE type, bool freeMove, float amount);
    bool undoLastTransf();
    bool redoLastTransf();
    bool canUndoTransf() const;
    bool canRedoTransf() const;
    void setBackHandler(Handler3D* handle);

    // The distance legend: shown and hidden; its range, band count and
    // per-band percentages.
    void setLegendVisible(bool visible);
    void setLegendRange(float minimum, float maximum, int bands);
    void setLegendDistribution(const std::vector<float>& percentages);
    void cleanLegendDistribution();

    void setMouseWheelSensibility(int speed) { mouseWheelSpeed = speed; }
    int getMouseWheelSensibility() const { return mouseWheelSpeed; }

signals:
    void interactionModeChanged();
    void undoRedoStateChanged();
    void objectChanged(const QString& name);
    // The landmark marker now selected (empty: none).
    void pointSelected(const QString& name);

public:
    // ---- end of state ----

    // ---- SpaceMouse listener (customopenglscene_spacemouse.cpp) ----
    // The reader's thread reads and writes the active flag; the other operations
    // run on the GUI thread (the reader posts them there).
    bool isSpaceMouseActive() const override { return spaceMouseActive.load(); }
    void setSpaceMouseActive(bool active) override { spaceMouseActive.store(active); }
    // Turns the view about its rotation centre by the rotation vector (view
    // coordinates), scales the zoom by 1 + motion[2] and pans by motion[0..1].
    void spaceMouseMovements(const double* motion) override;
    void spaceMouseButton(const int& buttons) override;
    // 0: showSpaceMouseDialog; 1: fit the view; 2: goPrevious; 3: goNext.
    void spaceMouseButtonUserFunction(const int& code) override;

signals:
    void showSpaceMouseDialog();
    void goPrevious();
    void goNext();

private:
    std::atomic<bool> spaceMouseActive{false};

public:
    // ---- end of SpaceMouse listener ----
    // ---- area selector (customopenglscene_selection.cpp) ----
    // The outline item of area selection (owned by the scene; never null).
    SelectorItem* getSelectorItem() const { return selector; }
    // false when the last outline was started or finished with Shift: it removes
    // from the selection instead of adding (set by the mouse handlers).
    bool getSelectionAdds() const { return selectionAdds; }
    // The outline in normalised device coordinates of the last frame (z 0), that
    // frame's model-view-projection matrix (same entry order), the unit direction
    // toward the viewer and the selection-adds flag.
    void getSelectorData(std::vector<meshkernel::point>& outline, meshkernel::XForm<double>& mvp,
                         meshkernel::point& direction, bool& adds) const;
    // ---- end of area selector ----

    // ---- view overlays (customopenglscene.cpp) ----
    // The tool strip with the view buttons and the command tip line.
    OverlayLogFrame* getOverlayUI() const { return overlayLog; }
    // The warning icons in the top-right corner.
    HelpOnScene* getHelpOnScene() const { return helpOnScene; }
    // The message item (child of the tool bar) and its holder.
    MessageOnScene* getMessageItem() const { return messageItem; }
    ToolBarOnScene* getToolBar() const { return toolBar; }
    // Fills the embedded message box and returns it (hidden until exec).
    customOpenGLMessageBox* getMessageBox(const QString& title, const QString& text,
                                          CustomOpenGLMessageBoxType type);
    QGraphicsProxyWidget* getOverlayUIProxy() const { return overlayLogProxy; }
    QGraphicsProxyWidget* getHelpOnSceneProxy() const { return helpOnSceneProxy; }
    QGraphicsProxyWidget* getMessageBoxProxy() const { return messageBoxProxy; }
    QGraphicsRectItem* getLightIndicator() const { return lightIndicator; }
    // ---- bracket positions table (customopenglscene_bonding.cpp) ----
    // Never null once the scene is built; its proxy starts hidden and sits in the
    // top right corner of the view.
    BondingForm* getBondingForm() const { return bondingForm; }
    QGraphicsProxyWidget* getBondingFormProxy() const { return bondingFormProxy; }
    // Shows or hides the panel, then expands (true) or collapses its chart.
    void setBondingFormVisible(bool visible, bool tableVisible);
    // ---- end of bracket positions table ----
    // The scene tree panel (per-group opacity) and its proxy, at the top left.
    TreeViewFrame* getTreeViewUI() const { return treeView; }
    QGraphicsProxyWidget* getTreeViewProxy() const { return treeViewProxy; }
    // The colour legend of distance maps (hidden until a map is shown).
    MeasureLegend* getLegend() const { return legend; }
    // The on-screen label item of a marker, or null.
    QGraphicsLabel* getMarkerLabel(Marker3D* marker) const { return markerLabels.value(marker, nullptr); }
    // ---- end of view overlays ----

    // ---- picking (customopenglscene_picking.cpp) ----
    // Each pick casts the ray through a view pixel (getPickingData) and reports
    // the nearest hit through the picking signals below; a miss reports only
    // empty names. Shells are searched through their octrees, curves through
    // their KD-trees.
    // Curves and shells together (a curve keeps a tie against a shell).
    void pickMeshAndCurve(const QPoint& position);
    // Visible opaque shells; ends the rotation-centre pick when it is running.
    void pickMesh(const QPoint& position);
    void pickCurve(const QPoint& position);
    // The active shell alone (visibility and opacity not tested).
    void pickPoint(const QPoint& position);
    // Landmark markers on the active shell: selects the marker near the picked
    // point, or (edit) moves the selected one there / reports the point, or
    // (deselect) drops the selection.
    void pickForMarker(const QPoint& position, bool deselect, bool edit);
    void pickMarker(const QPoint& position);
    // The next double click on a shell makes the point the rotation centre.
    void pickRotationCenter();
    bool isRotationCenterPicking() const { return rotationCenterPicking; }
    bool isPickContinuoslyRunning() const { return pickContinuoslyRunning; }
    // World distance of the curve and landmark tolerances at the current zoom.
    float getPickTolerance() const;

signals:
    void pointPicked(meshkernel::point point);
    void pointPickedOnObject(meshkernel::point point, int face, const QString& name);
    // A pick (a double click, or a click in the three-button scheme) while
    // picking is on that hit nothing pickable: no other picking signal comes.
    void pickMissed();
    void facePicked(int face);
    void pointfacePicked(meshkernel::point point, int face);
    void curvePicked(const QString& name);
    void pointPickedOnCurve(meshkernel::point point, const QString& name);
    void pickContinuoslyEnd();
    void pointEdited(const QString& name, meshkernel::point point);
    void objectPicked(const QString& name);
    void restartLandmarkSequence();
    void overcommandFinished();

public:
    // ---- end of picking ----
    // ---- mouse and wheel (customopenglscene_mouse.cpp) ----
    // Kept for the construction tools; set by the graphics view's key handlers.
    void setShiftKeyPressed(bool on) { shiftKeyPressed = on; }
    bool isShiftKeyPressed() const { return shiftKeyPressed; }
    bool isViewMoving() const { return viewMoving; }
    bool isHandleDragging() const { return handleDrag; }
    QPoint getPressPosition() const { return pressPosition; }

signals:
    // An area outline is finished.
    void selectionCompleted();
    // A double click (or Alt-click) on the highlighted handle.
    void handlerPicked(const QString& name, Qt::KeyboardModifiers modifiers);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;

public:
    // ---- end of mouse and wheel ----

public slots:
    void showMessage(const QString& text, bool keep = false, bool slow = false, bool keepOnClick = false);
    void updateMessage(const QString& text);
    void hideMessage();
    void showCommandTip(const QString& text);
    void hideCommandTip();
    void setBackgroundColorUpper(QColor color);
    void setBackgroundColorLower(QColor color);
    void editLight(bool show);
    void setAmbientColor(const QColor& color);
    void setSpecularColor(const QColor& color);
    void setShininess(int s);

signals:
    void viewProgrammaticallyChanged();
    void handlerSelected(int type);
    void handlerTranslation(int type, float movement);
    void handlerRotation(int type, float angle);
    void handlerMovement(int type, float x, float y, float z);
    void handlerTransform(meshkernel::xform transform);
    void handlerMovementCompleted(int type);

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    // Draws the transparent shells from the farthest to the nearest.
    void drawTransparentShells();
    // Deletes an object the scene no longer lists, unless someone else still
    // holds it (then only the scene's hold is given up).
    template <class T>
    static void dropCounted(T* object);

    // ---- camera and view transforms (customopenglscene_camera.cpp) (private) ----
    // shift = -(R * c): the point c goes to the middle of the view.
    void recentreOn(const meshkernel::point& c);
    // The next frame rebuilds the handles' screen positions when handles are active.
    void markHandlers();
    // Zoom that puts a sphere of radius r at 80 % of the shorter side of the view.
    double fitZoom(const meshkernel::point& c, float r) const;
    // R as a 4x4 transform (row i, column j at (i, j)).
    meshkernel::xform viewRotation() const;
    // World point of the picking ray's origin under a view position (in double).
    meshkernel::dvec3 pickingOrigin(double px, double py) const;

    double shift[3] = {0.0, 0.0, 0.0};
    double zoom = 1.0;
    double phi = 1.5707963267948966;
    double theta = 1.5707963267948966;
    double psi = -1.5707963267948966;
    float projectionLimits[6] = {-1.0f, 1.0f, -1.0f, 1.0f, -1000.0f, 1000.0f};
    // View pixels of the previous mouse event; the drag steps measure from it.
    QPoint lastMousePosition;
    // ---- end of camera (private) ----
    // ---- state, handle and mode operations (customopenglscene_state.cpp) (private) ----
    // The active shell and the selected marker are plain pointers; they count only
    // while their object is still listed.
    Object3D* activeMesh = nullptr;
    Marker3D* currentSelectedMarker = nullptr;
    bool pickMode = false;
    bool pickContinuosly = false;
    MouseScheme mouseScheme;
    bool objectPicking = false;
    bool curvePicking = false;
    bool selectionMode = false;
    // An area outline is being drawn (set by the mouse handlers).
    bool outlineInProgress = false;
    // Toggle states of toggleViewMesh, toggleViewMarker and toggleViewHandlers.
    bool shellsToggle = true;
    bool markersToggle = true;
    bool handlersToggle = true;
    int mouseWheelSpeed = 0;
    // ---- end of state (private) ----
    // ---- area selector (customopenglscene_selection.cpp) (private) ----
    // Created at (0, 0) and added by the constructor; taken out and deleted by
    // the destructor.
    void createSelector();
    void destroySelector();
    SelectorItem* selector = nullptr;
    bool selectionAdds = false;
    // ---- end of area selector (private) ----

    // ---- view overlays (customopenglscene.cpp) (private) ----
    // Built by the constructor, placed by resize; the tool bar (with the message
    // item) is deleted first by the destructor, the proxies with their widgets go
    // with the scene.
    void createOverlays();
    void destroyOverlays();
    void placeOverlays(float width, float height);
    // The tree panel's place: beside the legend while it is shown.
    void placeTreePanel();
    // The message band in the room right of the tree panel's rows, its text made
    // to fit between the panel and the view's right edge.
    void placeMessage();
    OverlayLogFrame* overlayLog = nullptr;
    QGraphicsProxyWidget* overlayLogProxy = nullptr;
    HelpOnScene* helpOnScene = nullptr;
    QGraphicsProxyWidget* helpOnSceneProxy = nullptr;
    ToolBarOnScene* toolBar = nullptr;
    MessageOnScene* messageItem = nullptr;
    customOpenGLMessageBox* messageBox = nullptr;
    QGraphicsProxyWidget* messageBoxProxy = nullptr;
    QGraphicsRectItem* lightIndicator = nullptr;
    // ---- bracket positions table (private) ----
    void createBondingForm();
    BondingForm* bondingForm = nullptr;
    QGraphicsProxyWidget* bondingFormProxy = nullptr;
    // ---- end of bracket positions table (private) ----
    TreeViewFrame* treeView = nullptr;
    QGraphicsProxyWidget* treeViewProxy = nullptr;
    MeasureLegend* legend = nullptr;
    // ---- end of view overlays (private) ----

    // ---- picking (customopenglscene_picking.cpp) (private) ----
    struct PickHit;
    // Nearest hit of the ray among the visible curves and/or the visible opaque shells.
    PickHit nearestHit(const float* origin, const float* direction, bool curves, bool shells) const;
    // Enables the handles of the picked shell only (all others off).
    void enablePickedShellHandlers(Object3D* shell);
    // Shared body of pickForMarker (landmark editing) and pickMarker (selection mode).
    void markerPick(const QPoint& position, bool deselect, bool edit, bool selectionVariant);
    // The active shell's nearest hit under the mouse (point, face, shell name).
    bool hitActiveMesh(const QPoint& position, meshkernel::point& p, int& face, QString& name);
    bool markerListed(const Marker3D* marker) const;
    bool rotationCenterPicking = false;
    bool pickContinuoslyRunning = false;
    // ---- end of picking (private) ----
    // ---- mouse and wheel (customopenglscene_mouse.cpp) (private) ----
    // View pixels (y downward) of a mouse event.
    QPoint viewPosition(const QGraphicsSceneMouseEvent* event) const;
    // The pick of a double click or an Alt-click (altVariant: Control and Shift
    // tested as bits); false when no step applied.
    bool pickDispatch(const QPoint& position, Qt::KeyboardModifiers modifiers, bool altVariant);
    QPoint pressPosition;
    bool handleDrag = false;
    bool viewMoving = false;
    bool shiftKeyPressed = false;
    // ---- end of mouse and wheel (private) ----

    glWidget* widget = nullptr;  // not owned
    HandlersManager* handlersManager = nullptr;

    // The registry, in this order; each list keeps insertion order (the camera
    // re-sorts the shells by depth on every trackball step).
    std::vector<Object3D*> shellList;
    std::vector<Marker3D*> markerList;
    std::vector<Plane3D*> planeList;
    std::vector<Axis3D*> axisList;
    std::vector<Curve3D*> curveList;
    std::vector<Handler3D*> handlerList;
    std::vector<Disk3D*> diskList;
    std::vector<Measure3D*> measureList;
    std::vector<Label3D*> labelList;
    // The on-screen label item of every marker added through setMarker or
    // re-inserted (the item class comes with the view overlays; until then the
    // entries hold no item).
    QMap<Marker3D*, QGraphicsLabel*> markerLabels;

    // Fitted by updateSceneCenterAndSize, read by the camera.
    meshkernel::point sceneCenter{0.0f, 0.0f, 0.0f};
    float sceneRadius = 1.0f;
    // The next frame rebuilds the handles' screen positions for picking.
    bool handlersDirty = false;
    // Every shell uses the shared-vertex layout.
    bool meshLayoutShared = true;

    // Frame state: the projection comes from resize; the others are rebuilt
    // every frame and keep the last frame's values in between.
    QMatrix4x4 projection;
    QMatrix4x4 modelView;
    QGenericMatrix<3, 3, float> normalMatrix;
    QMatrix4x4 modelViewProjection;
    float viewportWidth = 0.0f;
    float viewportHeight = 0.0f;

    QColor backgroundLower{241, 241, 241};
    QColor backgroundUpper{241, 241, 241};
    QVector3D ambientColor{0.0f, 0.0f, 0.0f};
    QVector3D specularColor{0.0f, 0.0f, 0.0f};
    float shininess = 0.0f;
    float screenScale = 1.0f;
};
