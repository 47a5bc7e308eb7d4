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
#include <vector>

#include "KernelMetaTypes.h"
#include "Vec.h"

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
class QOpenGLShaderProgram;
struct PlaneData;
enum HANDLERTYPE : int;

namespace meshkernel {
class Mesh;
}

class CustomOpenGLScene : public QGraphicsScene {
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
