// The scene registry (lists, factories, lookups, names, removal), the scene's
// construction and destruction, and the render passes of the background.
#include "customopenglscene.h"

#include <QDebug>
#include <QGraphicsProxyWidget>
#include <QGraphicsRectItem>
#include <QRadialGradient>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLShaderProgram>
#include <QOpenGLVersionFunctionsFactory>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QVector4D>
#include <algorithm>

#include "Axis3D.h"
#include "Curve3D.h"
#include "Disk3D.h"
#include "Handler3D.h"
#include "HandlersManager.h"
#include "Label3D.h"
#include "Marker3D.h"
#include "Measure3D.h"
#include "Object3D.h"
#include "Plane3D.h"
#include "glwidget.h"
#include "HelpOnScene.h"
#include "MeasureLegend.h"
#include "MessageOnScene.h"
#include "OverlayLogFrame.h"
#include "QGraphicsLabel.h"
#include "ToolBarOnScene.h"
#include "TreeViewFrame.h"
#include "customOpenGLMessageBox.h"

namespace {

// Maps 0..255 to 0..1, so 51 becomes 0.2. The output needs room for three floats; alpha is
// dropped, and opacity travels as a separate argument where an object has one.
void colorToFloats(const QColor& c, float* out)
{
    out[0] = float(c.red()) / 255.0f;
    out[1] = float(c.green()) / 255.0f;
    out[2] = float(c.blue()) / 255.0f;
}

// First object of the list whose name equals `name` exactly.
template <class T>
T* findByName(const std::vector<T*>& list, const QString& name)
{
    for (T* o : list)
        if (o->getName() == name) return o;
    return nullptr;
}

// Every object whose name contains `text`; an empty text finds nothing.
template <class T>
QList<T*> findContaining(const std::vector<T*>& list, const QString& text)
{
    QList<T*> out;
    // Needed because indexOf finds an empty text at position 0 of every name, which would return
    // the whole list.
    if (text.isEmpty()) return out;
    for (T* o : list)
        if (o->getName().indexOf(text, 0, Qt::CaseSensitive) != -1) out.append(o);
    return out;
}

// Tries the base first and then counts up, with each suffix applied to the base and not to the
// previous try: if "cut" and "cut_0" exist, the result is "cut_1". Nothing is reserved, so two
// calls without an insertion between them return the same name. Only the given list is searched.
template <class T>
QString uniqueName(const std::vector<T*>& list, const QString& base)
{
    QString candidate = base;
    int counter = 0;
    while (findByName(list, candidate)) candidate = QString("%1_%2").arg(base).arg(counter++);
    return candidate;
}

// Removes the pointer from the list; false when it is not there (or null).
template <class T>
bool takeFromList(std::vector<T*>& list, T* o)
{
    // The false result is what makes the remove methods harmless for null, for an object of
    // another scene and for a second removal: they return before touching the object's hold.
    if (!o) return false;
    auto it = std::find(list.begin(), list.end(), o);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

// Makes a separate list of the pointers, so a caller may remove objects from the scene while
// looping over the result.
template <class T>
QList<T*> toList(const std::vector<T*>& list)
{
    return QList<T*>(list.begin(), list.end());
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

CustomOpenGLScene::CustomOpenGLScene(glWidget* w) : QGraphicsScene(nullptr), widget(w)
{
    // The camera starts from its field defaults; the frame matrices are identities.
    createSelector();
    createOverlays();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const qreal dpi = screen->logicalDotsPerInch();
        // Same rule as the message box: the factor only enlarges. It is kept as a member because
        // placeOverlays sizes the legend with it on later layouts.
        screenScale = dpi > 96.0 ? float(dpi / 96.0) : 1.0f;
    }
    handlersManager = new HandlersManager(this);
    ZoomAll(false);
}

// The order matters. The tool bar goes first and its pointers are cleared, so later calls that
// would show or place a message find null. The manager's field is cleared before the manager is
// deleted, which makes deleteAll and the remove methods skip it. Objects are released here, while
// the lists and the label map still exist; the remaining overlay items are left to QGraphicsScene,
// which deletes the items it still holds.
CustomOpenGLScene::~CustomOpenGLScene()
{
    destroyOverlays();
    destroySelector();
    HandlersManager* manager = handlersManager;
    handlersManager = nullptr;
    delete manager;
    deleteAll();
    markerLabels.clear();
}

// ---------------------------------------------------------------------------
// Add operations

Object3D* CustomOpenGLScene::setObject(meshkernel::Mesh* mesh, const QString& name, bool fit, bool hidden)
{
    // Goes through the extended form with an empty path and -1 for each colour channel, so both
    // entry points share the handling of duplicate names.
    return setObjectExtended(mesh, name, QString(), hidden, -1.0f, -1.0f, -1.0f, fit);
}

// The name is the key. A known name refreshes and returns the existing shell, even when the mesh
// is null, and the other arguments are ignored; an unknown name with a null mesh gives null.
// Otherwise a new shell is created and listed.
Object3D* CustomOpenGLScene::setObjectExtended(meshkernel::Mesh* mesh, const QString& name, const QString& filePath,
                                               bool hidden, float r, float g, float b, bool fit)
{
    if (Object3D* existing = findByName(shellList, name)) {
        // Refreshed from its own mesh; the given mesh stays the caller's.
        existing->forceMeshUpdate(mesh != nullptr, nullptr, false);
        update();
        return existing;
    }
    if (!mesh) return nullptr;
    Object3D* object = new Object3D(mesh, name, filePath, r, g, b, meshLayoutShared);
    // Hidden before the extent is computed below, because updateSceneCenterAndSize counts visible
    // shells only.
    if (hidden) object->setVisible(false);
    shellList.push_back(object);
    // The shell is already in the list, so it takes part in either computation. Without fit only
    // the scene's centre and radius change here.
    if (fit)
        ZoomAll(false);
    else
        updateSceneCenterAndSize();
    update();
    return object;
}

// Lists a shell that was built elsewhere. Null means this call added nothing: either the argument
// was null, or a shell of that name exists and was refreshed instead. The caller must therefore
// check the result before treating the object as handed over.
Object3D* CustomOpenGLScene::adoptObject(Object3D* object, bool fit)
{
    if (!object) return nullptr;
    if (Object3D* existing = findByName(shellList, object->getName())) {
        existing->forceMeshUpdate(true, nullptr, false);
        update();
        return nullptr;
    }
    shellList.push_back(object);
    if (fit)
        ZoomAll(false);
    else
        updateSceneCenterAndSize();
    update();
    return object;
}

// A name already in use returns that marker unchanged: position, size, colour and texts passed in
// the second call are ignored. To alter a marker, use the returned object or remove it first.
Marker3D* CustomOpenGLScene::setMarker(const float* position, float size, const QColor& color, const QString& name,
                                       const QString& labelText, const QString& toolTip, float opacity)
{
    if (Marker3D* existing = findByName(markerList, name)) {
        update();
        return existing;
    }
    float c[3];
    colorToFloats(color, c);
    Marker3D* marker = new Marker3D(position, size, c, name, opacity);
    marker->setLabelText(labelText);
    marker->setToolTip(toolTip);
    if (widget) marker->setVBO(*widget->getVBOS());
    markerList.push_back(marker);
    // Comes after the text and tooltip are set, because the label item copies both, and the
    // colour, from the marker at this moment.
    addMarkerLabel(marker);
    update();
    return marker;
}

Handler3D* CustomOpenGLScene::setHandler3D(HANDLERTYPE type, const float* position, float size, const QColor& color,
                                           const QString& name, float opacity)
{
    Handler3D* handler = findByName(handlerList, name);
    if (!handler) {
        float c[3];
        colorToFloats(color, c);
        handler = new Handler3D(type, position, size, c, name, opacity);
        if (widget) handler->setVBO(*widget->getVBOS());
        handlerList.push_back(handler);
    }
    // Set for an existing handle too. The manager's map is not rebuilt here but at the end of the
    // next drawBackground, so several handles added in a row cost one rebuild.
    handlersDirty = true;
    update();
    return handler;
}

// As with markers, a known name returns the existing disk untouched and the remaining arguments
// are ignored.
Disk3D* CustomOpenGLScene::setDisk(const float* centre, const float* normal, float radius, const QColor& color,
                                   const QString& name, float opacity)
{
    if (Disk3D* existing = findByName(diskList, name)) {
        update();
        return existing;
    }
    float c[3];
    colorToFloats(color, c);
    Disk3D* disk = new Disk3D(meshkernel::point(centre), meshkernel::point(normal), radius, c, name, opacity, 100);
    diskList.push_back(disk);
    update();
    return disk;
}

// Axes are not checked for duplicate names: a second one with the same name is added, and
// getAxisByName then finds the first. Call uniqueAxisName beforehand where the name must identify
// the axis. The constructor works on local copies, so the caller's arrays stay as they are.
Axis3D* CustomOpenGLScene::setAxis(const float* origin, const float* direction, float length, const QColor& color,
                                   int lineWidth, const QString& name)
{
    float o[3] = {origin[0], origin[1], origin[2]};
    float d[3] = {direction[0], direction[1], direction[2]};
    float c[3];
    colorToFloats(color, c);
    Axis3D* axis = new Axis3D(o, d, length, c, lineWidth, name);
    axisList.push_back(axis);
    update();
    return axis;
}

// The variant for two end points; the direction and length arguments of the other overload are not
// needed. It appends without a name check in the same way.
Axis3D* CustomOpenGLScene::setAxis(const float* from, const float* to, const QColor& color, int lineWidth,
                                   const QString& name)
{
    float f[3] = {from[0], from[1], from[2]};
    float t[3] = {to[0], to[1], to[2]};
    float c[3];
    colorToFloats(color, c);
    Axis3D* axis = new Axis3D(f, t, c, lineWidth, name);
    axisList.push_back(axis);
    update();
    return axis;
}

// The points are taken by value and moved on, so a caller that no longer needs its vector can move
// it in and avoid a copy. Equal names are accepted, as for axes.
Curve3D* CustomOpenGLScene::setCurve(std::vector<meshkernel::point> points, const QColor& color, const QString& name,
                                     bool closed)
{
    float c[3];
    colorToFloats(color, c);
    Curve3D* curve = new Curve3D(std::move(points), c, name, closed);
    curveList.push_back(curve);
    update();
    return curve;
}

// Adds a colour list beside the uniform colour. Curves that report hasColors are drawn in a render
// pass of their own, with another program than the single-coloured ones.
Curve3D* CustomOpenGLScene::setCurve(std::vector<meshkernel::point> points, std::vector<meshkernel::point> colors,
                                     const QColor& color, const QString& name, bool closed)
{
    float c[3];
    colorToFloats(color, c);
    Curve3D* curve = new Curve3D(std::move(points), std::move(colors), c, name, closed);
    curveList.push_back(curve);
    update();
    return curve;
}

Plane3D* CustomOpenGLScene::setPlane(PlaneData* data)
{
    if (!data) return nullptr;
    Plane3D* plane = new Plane3D(data->origin, data->normal, data->xAxis, data->yAxis, data->size, data->opacity,
                                 data->name, meshkernel::point(1.0f, 1.0f, 1.0f));
    // The colour comes from the data record and is applied after construction, since the
    // constructor call does not receive it.
    plane->setUniformColor(data->color);
    planeList.push_back(plane);
    update();
    return plane;
}

// Hands the whole point set to the plane's constructor instead of an origin and a normal. It lists
// the plane without requesting a repaint, which is left to the caller.
Plane3D* CustomOpenGLScene::setFittingPlane(std::vector<meshkernel::point>& points, const QString& name)
{
    Plane3D* plane = new Plane3D(points, 0.3f, name, meshkernel::point(1.0f, 1.0f, 1.0f));
    planeList.push_back(plane);
    return plane;
}

Label3D* CustomOpenGLScene::setLabel(const float* anchor, const QString& text, const QString& name,
                                     const QColor& border, const QColor& fill)
{
    // Labels are given the widget's buffer at index 3, so at least four must exist. With no widget
    // or a shorter list the label receives null instead, and the index is not read.
    VBOHandler* quad = widget && widget->getVBOS()->size() > 3 ? (*widget->getVBOS())[3] : nullptr;
    Label3D* label = new Label3D(anchor, text, name, border, fill, quad);
    labelList.push_back(label);
    update();
    return label;
}

Label3D* CustomOpenGLScene::setLabel(const float* anchor, const QImage& image, const QString& name)
{
    VBOHandler* quad = widget && widget->getVBOS()->size() > 3 ? (*widget->getVBOS())[3] : nullptr;
    Label3D* label = new Label3D(anchor, image, name, quad);
    labelList.push_back(label);
    update();
    return label;
}

// The measure receives this scene, because its markers and its axis live in the scene's own lists
// beside it. That is why removing or reinserting a measure touches more than measureList.
Measure3D* CustomOpenGLScene::setMeasure(meshkernel::point from, meshkernel::point to, const QString& name,
                                         const QString& prefix, const QString& suffix)
{
    Measure3D* measure = new Measure3D(this, from, to, name, prefix, suffix);
    measureList.push_back(measure);
    return measure;
}

Measure3D* CustomOpenGLScene::setMeasure(meshkernel::point from, Object3D* object, const QString& name,
                                         const QString& prefix, const QString& suffix)
{
    Measure3D* measure = new Measure3D(this, from, object, name, prefix, suffix);
    measureList.push_back(measure);
    return measure;
}

// Registers a measure built elsewhere, which the scene then releases like its own. Null is
// ignored, but there is no duplicate check: a measure passed twice would be listed, and later
// released, twice.
void CustomOpenGLScene::setMeasure(Measure3D* measure)
{
    if (measure) measureList.push_back(measure);
}

// ---------------------------------------------------------------------------
// Lookups

Object3D* CustomOpenGLScene::getObjectByName(const QString& name) const { return findByName(shellList, name); }
// These lookups compare the complete name, case included, in order of insertion. With duplicates
// the oldest entry wins; without a match the result is null.
Marker3D* CustomOpenGLScene::getMarkerByName(const QString& name) const { return findByName(markerList, name); }
Plane3D* CustomOpenGLScene::getPlaneByName(const QString& name) const { return findByName(planeList, name); }
Axis3D* CustomOpenGLScene::getAxisByName(const QString& name) const { return findByName(axisList, name); }
Curve3D* CustomOpenGLScene::getCurveByName(const QString& name) const { return findByName(curveList, name); }
Handler3D* CustomOpenGLScene::getHandlerByName(const QString& name) const { return findByName(handlerList, name); }
Disk3D* CustomOpenGLScene::getDiskByName(const QString& name) const { return findByName(diskList, name); }
Measure3D* CustomOpenGLScene::getMeasureByName(const QString& name) const { return findByName(measureList, name); }
Label3D* CustomOpenGLScene::getLabelByName(const QString& name) const { return findByName(labelList, name); }

// The text may occur anywhere in the name, not just at its start: "arch" also finds "upper_arch".
// Case counts, and an empty text yields an empty list. The sibling methods for the other types
// follow the same rule.
QList<Object3D*> CustomOpenGLScene::getAllObjectStartingWithName(const QString& text) const
{
    return findContaining(shellList, text);
}

std::vector<Object3D*> CustomOpenGLScene::getAllObjectStartingWithNameVector(const QString& text) const
{
    const QList<Object3D*> found = findContaining(shellList, text);
    return std::vector<Object3D*>(found.begin(), found.end());
}

QStringList CustomOpenGLScene::getAllObjectNamesStartingWithName(const QString& text) const
{
    QStringList names;
    for (Object3D* o : findContaining(shellList, text)) names.append(o->getName());
    return names;
}

// Stops at the first hit in insertion order instead of collecting the matches. The empty text is
// refused first, since it would otherwise match whichever shell comes first.
Object3D* CustomOpenGLScene::getFirstObjectStartingWithName(const QString& text) const
{
    if (text.isEmpty()) return nullptr;
    for (Object3D* o : shellList)
        if (o->getName().indexOf(text, 0, Qt::CaseSensitive) != -1) return o;
    return nullptr;
}

QList<Plane3D*> CustomOpenGLScene::getAllPlanesStartingWithName(const QString& text) const
{
    return findContaining(planeList, text);
}
QList<Axis3D*> CustomOpenGLScene::getAllAxisStartingWithName(const QString& text) const
{
    return findContaining(axisList, text);
}
QList<Curve3D*> CustomOpenGLScene::getAllCurvesStartingWithName(const QString& text) const
{
    return findContaining(curveList, text);
}
QList<Marker3D*> CustomOpenGLScene::getAllMarkerStartingWithName(const QString& text) const
{
    return findContaining(markerList, text);
}
QList<Label3D*> CustomOpenGLScene::getAllLabelsStartingWithName(const QString& text) const
{
    return findContaining(labelList, text);
}
QList<Handler3D*> CustomOpenGLScene::getAllHandlersStartingWithName(const QString& text) const
{
    return findContaining(handlerList, text);
}
QList<Disk3D*> CustomOpenGLScene::getAllDisksStartingWithName(const QString& text) const
{
    return findContaining(diskList, text);
}
QList<Measure3D*> CustomOpenGLScene::getAllMeasuresStartingWithName(const QString& text) const
{
    return findContaining(measureList, text);
}

Marker3D* CustomOpenGLScene::getFirstMarkerStartingWithName(const QString& text) const
{
    if (text.isEmpty()) return nullptr;
    for (Marker3D* m : markerList)
        if (m->getName().indexOf(text, 0, Qt::CaseSensitive) != -1) return m;
    return nullptr;
}

// Returns a copy of the pointers, not a live view: shells added or hidden later do not change it,
// and a shell removed later may leave a dangling entry.
QList<Object3D*> CustomOpenGLScene::getAllObject(bool visibleOnly) const
{
    QList<Object3D*> out;
    for (Object3D* o : shellList)
        if (!visibleOnly || o->isVisible()) out.append(o);
    return out;
}

QList<Curve3D*> CustomOpenGLScene::getAllCurves() const { return toList(curveList); }
QList<Marker3D*> CustomOpenGLScene::getAllMarkers() const { return toList(markerList); }
QList<Axis3D*> CustomOpenGLScene::getAllAxis() const { return toList(axisList); }
QList<Plane3D*> CustomOpenGLScene::getAllPlanes() const { return toList(planeList); }
QList<Label3D*> CustomOpenGLScene::getAllLabels() const { return toList(labelList); }
QList<Measure3D*> CustomOpenGLScene::getAllMeasures() const { return toList(measureList); }

bool CustomOpenGLScene::haveObjects(bool visibleOnly) const
{
    if (!visibleOnly) return !shellList.empty();
    return std::any_of(shellList.begin(), shellList.end(), [](Object3D* o) { return o->isVisible(); });
}

// Only shells count: a scene that holds just curves, planes or markers answers false.
bool CustomOpenGLScene::haveEntities() const { return !shellList.empty(); }

Object3D* CustomOpenGLScene::getFirstObjectVisible() const
{
    for (Object3D* o : shellList)
        if (o->isVisible()) return o;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Unique names

QString CustomOpenGLScene::uniqueObjectName(const QString& base) const { return uniqueName(shellList, base); }
// Each type has its own name space, so a plane and a curve may share a name. The result holds only
// until the next insertion into that list.
QString CustomOpenGLScene::uniquePlaneName(const QString& base) const { return uniqueName(planeList, base); }
QString CustomOpenGLScene::uniqueAxisName(const QString& base) const { return uniqueName(axisList, base); }
QString CustomOpenGLScene::uniqueCurveName(const QString& base) const { return uniqueName(curveList, base); }
QString CustomOpenGLScene::uniqueMarkerName(const QString& base) const { return uniqueName(markerList, base); }
QString CustomOpenGLScene::uniqueLabelName(const QString& base) const { return uniqueName(labelList, base); }

// Searches the axes and not the measures, for the name with "-axis" appended. If an axis
// "gap-axis" exists, "gap" is refused and "gap_0" is tried next, which is free unless "gap_0-axis"
// exists too. The returned name carries no "-axis" ending.
QString CustomOpenGLScene::uniqueMeasureName(const QString& base) const
{
    QString candidate = base;
    int counter = 0;
    while (findByName(axisList, candidate + "-axis")) candidate = QString("%1_%2").arg(base).arg(counter++);
    return candidate;
}

// ---------------------------------------------------------------------------
// Removal and re-insertion

void CustomOpenGLScene::removeObject(Object3D* object, bool fit)
{
    if (!takeFromList(shellList, object)) return;
    // Its handles go with it, so the manager keeps no pointer to a shell that the
    // last holder may delete.
    if (handlersManager) handlersManager->objectRemoved(object);
    // Gives up the scene's hold only; the shell survives when someone else still shares it. After
    // this line the pointer may be invalid, so it must remain the last use of the object here.
    object->freeSharedPointer();
    if (fit)
        ZoomAll(false);
    else
        updateSceneCenterAndSize();
}

void CustomOpenGLScene::removeMarker(Marker3D* marker, bool doUpdate)
{
    if (!takeFromList(markerList, marker)) return;
    // The label goes before the marker: the map uses the marker's address as its key, and
    // refreshLabels would otherwise read a marker that may already be deleted.
    removeMarkerLabel(marker);
    marker->freeSharedPointer();
    // Passing false suits a series of removals, where the caller requests one repaint at the end.
    // The other remove methods treat this flag alike.
    if (doUpdate) update();
}

void CustomOpenGLScene::removePlane(Plane3D* plane, bool doUpdate)
{
    if (!takeFromList(planeList, plane)) return;
    plane->freeSharedPointer();
    if (doUpdate) update();
}

void CustomOpenGLScene::removeAxis(Axis3D* axis, bool doUpdate)
{
    if (!takeFromList(axisList, axis)) return;
    axis->freeSharedPointer();
    if (doUpdate) update();
}

void CustomOpenGLScene::removeCurve(Curve3D* curve, bool doUpdate)
{
    if (!takeFromList(curveList, curve)) return;
    curve->freeSharedPointer();
    if (doUpdate) update();
}

void CustomOpenGLScene::removeLabel(Label3D* label, bool doUpdate)
{
    if (!takeFromList(labelList, label)) return;
    label->freeSharedPointer();
    if (doUpdate) update();
}

void CustomOpenGLScene::removeMeasure(Measure3D* measure, bool doUpdate)
{
    if (!takeFromList(measureList, measure)) return;
    // Takes its markers and its axis out of the scene first.
    measure->freeSharedPointer();
    if (doUpdate) update();
}

// Handles are not reference counted, so they are deleted outright and every pointer to them
// becomes invalid. The manager is told first, while the handle can still be read.
void CustomOpenGLScene::removeHandler(Handler3D* handler, bool doUpdate)
{
    if (!takeFromList(handlerList, handler)) return;
    if (handlersManager) handlersManager->handlerRemoved(handler);
    delete handler;
    if (doUpdate) update();
}

// Disks have a single owner too, this scene, and are deleted at once instead of giving up a hold.
void CustomOpenGLScene::removeDisk(Disk3D* disk, bool doUpdate)
{
    if (!takeFromList(diskList, disk)) return;
    delete disk;
    if (doUpdate) update();
}

void CustomOpenGLScene::removeMarkerLabel(Marker3D* marker)
{
    // take empties the map entry along with the lookup and yields null for an unknown marker, so a
    // second call does nothing. removeItem hands the item back from the scene, which makes the
    // delete below the only one.
    QGraphicsLabel* item = markerLabels.take(marker);
    if (!item) return;
    if (item->scene() == this) removeItem(item);
    delete item;
}

// The counterpart of removeObject: it takes a new hold, to balance the one given up on removal.
// The object must still be alive, so another holder has to have kept it meanwhile. There is no
// duplicate check; an object already listed would appear twice and one removal would take out only
// one entry. The other reinsert methods share these conditions.
void CustomOpenGLScene::reinsertObject(Object3D* object)
{
    if (!object) return;
    object->sharePointer();
    shellList.push_back(object);
    ZoomAll(false);
}

void CustomOpenGLScene::reinsertAxis3D(Axis3D* axis)
{
    if (!axis) return;
    axis->sharePointer();
    axisList.push_back(axis);
    ZoomAll(false);
}

void CustomOpenGLScene::reinsertCurve3D(Curve3D* curve)
{
    if (!curve) return;
    curve->sharePointer();
    curveList.push_back(curve);
    ZoomAll(false);
}

void CustomOpenGLScene::reinsertPlane3D(Plane3D* plane)
{
    if (!plane) return;
    plane->sharePointer();
    planeList.push_back(plane);
    ZoomAll(false);
}

void CustomOpenGLScene::reinsertLabel3D(Label3D* label)
{
    if (!label) return;
    label->sharePointer();
    labelList.push_back(label);
    ZoomAll(false);
}

void CustomOpenGLScene::reinsertMarker3D(Marker3D* marker)
{
    if (!marker) return;
    marker->sharePointer();
    markerList.push_back(marker);
    // Removal deleted the label item, so a fresh one is built from the marker's current text,
    // tooltip and colour.
    addMarkerLabel(marker);
    ZoomAll(false);
}

void CustomOpenGLScene::reinsertMeasure3D(Measure3D* measure)
{
    if (!measure) return;
    measure->sharePointer();  // shares its markers and its axis too
    measureList.push_back(measure);
    // The parts are pushed straight into the lists instead of going through reinsertMarker3D and
    // reinsertAxis3D, which would take a second hold on each and keep the parts alive after their
    // removal. A part that is null is skipped.
    for (Marker3D* m : {measure->getMeasureMarkerFrom(), measure->getMeasureMarkerTo(),
                        measure->getMeasureMarkerLabel()}) {
        if (!m) continue;
        markerList.push_back(m);
        addMarkerLabel(m);
    }
    if (Axis3D* axis = measure->getMeasureAxis()) axisList.push_back(axis);
    ZoomAll(false);
}

// Serves the clearing methods for the counted types; handles and disks have no count and are
// deleted directly there. The object must already be off its list, because it may be gone when
// this returns.
template <class T>
void CustomOpenGLScene::dropCounted(T* object)
{
    // With a count of 0 this deletes the object; above 0 it gives up one hold and
    // leaves the object to its other holders.
    object->freeSharedPointer();
}

// Measures go before markers and axes: releasing a measure takes its own parts out of those lists,
// which works only while they are still listed. The repaint requests in between merely schedule
// painting, so no frame is drawn from a half-emptied scene. Handles are deleted without a separate
// notice to the manager, as the single sceneCleared call at the end covers them together with the
// shells.
void CustomOpenGLScene::deleteAll()
{
    // Each list is detached before its objects go, so that the removals an
    // object's destructor makes (a measure's parts) see a consistent scene.
    std::vector<Object3D*> shells;
    shells.swap(shellList);
    for (Object3D* o : shells) dropCounted(o);

    resetCamera();
    emit viewProgrammaticallyChanged();
    update();

    std::vector<Measure3D*> measures;
    measures.swap(measureList);
    for (Measure3D* m : measures) dropCounted(m);  // takes its parts out of the scene
    update();

    deleteAllMarkers();

    std::vector<Handler3D*> handlers;
    handlers.swap(handlerList);
    for (Handler3D* h : handlers) delete h;
    update();

    std::vector<Plane3D*> planes;
    planes.swap(planeList);
    for (Plane3D* p : planes) dropCounted(p);
    update();

    std::vector<Axis3D*> axes;
    axes.swap(axisList);
    for (Axis3D* a : axes) dropCounted(a);
    update();

    std::vector<Curve3D*> curves;
    curves.swap(curveList);
    for (Curve3D* c : curves) dropCounted(c);
    update();

    std::vector<Disk3D*> disks;
    disks.swap(diskList);
    for (Disk3D* d : disks) delete d;
    update();

    std::vector<Label3D*> labels;
    labels.swap(labelList);
    for (Label3D* l : labels) dropCounted(l);
    update();

    // The manager forgets every handle, reference element and shell it knew.
    if (handlersManager) handlersManager->sceneCleared();
}

// The label item of each marker is deleted before the marker loses its hold, as in removeMarker.
// Clearing the map afterwards drops entries only; it deletes no items.
void CustomOpenGLScene::deleteAllMarkers()
{
    std::vector<Marker3D*> markers;
    markers.swap(markerList);
    for (Marker3D* m : markers) {
        removeMarkerLabel(m);
        dropCounted(m);
    }
    markerLabels.clear();
    update();
}

// Unlike deleteAll, no sceneCleared follows here, so the manager must be told about each handle
// before that handle is deleted.
void CustomOpenGLScene::deleteAllHandler()
{
    std::vector<Handler3D*> handlers;
    handlers.swap(handlerList);
    for (Handler3D* h : handlers) {
        if (handlersManager) handlersManager->handlerRemoved(h);
        delete h;
    }
    update();
}

// Empties the shells and leaves curves, planes, markers and the rest in place. The manager drops
// each shell's handles before the shell is released, in the same order as in removeObject, and the
// camera is reset once at the end.
void CustomOpenGLScene::deleteAllMeshes()
{
    std::vector<Object3D*> shells;
    shells.swap(shellList);
    for (Object3D* o : shells) {
        if (handlersManager) handlersManager->objectRemoved(o);
        dropCounted(o);
    }
    resetCamera();
    emit viewProgrammaticallyChanged();
    update();
}

void CustomOpenGLScene::deleteAllPlanes()
{
    std::vector<Plane3D*> planes;
    planes.swap(planeList);
    for (Plane3D* p : planes) dropCounted(p);
    update();
}

void CustomOpenGLScene::deleteAllAxis()
{
    std::vector<Axis3D*> axes;
    axes.swap(axisList);
    for (Axis3D* a : axes) dropCounted(a);
    update();
}

void CustomOpenGLScene::deleteAllCurves()
{
    std::vector<Curve3D*> curves;
    curves.swap(curveList);
    for (Curve3D* c : curves) dropCounted(c);
    update();
}

void CustomOpenGLScene::deleteAllDisks()
{
    std::vector<Disk3D*> disks;
    disks.swap(diskList);
    for (Disk3D* d : disks) delete d;
    update();
}

void CustomOpenGLScene::deleteAllLabels()
{
    std::vector<Label3D*> labels;
    labels.swap(labelList);
    for (Label3D* l : labels) dropCounted(l);
    update();
}

// The measures are detached from their list first; their release then removes the markers and the
// axis that belong to them. Other markers and axes stay in the scene.
void CustomOpenGLScene::deleteAllMeasures()
{
    std::vector<Measure3D*> measures;
    measures.swap(measureList);
    for (Measure3D* m : measures) dropCounted(m);
    update();
}

// ---------------------------------------------------------------------------
// Marker labels, scene extent, diagnostics

void CustomOpenGLScene::addMarkerLabel(Marker3D* marker)
{
    // The map serves as an index from marker to item, while the item itself belongs to the scene
    // once addItem has run. Both must change together, which is why labels are created here and
    // deleted in removeMarkerLabel.
    if (!marker) return;
    // A marker has one label item: a second call replaces the first instead of
    // leaving it on the scene without an owner.
    removeMarkerLabel(marker);
    QGraphicsLabel* item = new QGraphicsLabel(marker->getLabelText());
    item->setBackgroundColor(marker->getUniformColor());
    item->setDrawBackground(true);
    markerLabels.insert(marker, item);
    addItem(item);
    if (!marker->getToolTip().isEmpty()) item->setToolTip(marker->getToolTip());
    // Hidden without a text, but still created, so that the marker has an entry in the map that
    // refreshLabels can work with later.
    item->setVisible(!marker->getLabelText().isEmpty());
}

// Recolours the marker as well as its label background, to keep them equal. A marker without a
// label item only gets its own colour changed; the lookup does not insert an entry.
void CustomOpenGLScene::setMarkerLabelColor(Marker3D* marker, const QColor& color)
{
    if (!marker) return;
    marker->setUniformColor(color);
    if (QGraphicsLabel* item = markerLabels.value(marker, nullptr)) {
        item->setBackgroundColor(color);
        item->update();
    }
}

// Two rounds are needed: the radius is measured from the centre, and the centre is known only once
// the box covers every visible shell and curve. Other object types and hidden objects do not
// affect the extent.
void CustomOpenGLScene::updateSceneCenterAndSize()
{
    // The box starts inside out, so the first point replaces both ends. If nothing visible
    // contributes, the minimum stays above the maximum and the test below keeps the centre at the
    // origin. A box from (0,0,0) to (10,4,2) gives the centre (5,2,1).
    meshkernel::point mn(1e38f, 1e38f, 1e38f);
    meshkernel::point mx(-1e38f, -1e38f, -1e38f);
    for (Object3D* o : shellList)
        if (o->isVisible()) o->updateBBox(mn, mx);
    for (Curve3D* c : curveList)
        if (c->isVisible()) c->updateBBox(mn, mx);

    meshkernel::point centre(0.0f, 0.0f, 0.0f);
    if (mn[0] <= mx[0] && mn[1] <= mx[1] && mn[2] <= mx[2])
        centre = meshkernel::point((mn[0] + mx[0]) * 0.5f, (mn[1] + mx[1]) * 0.5f, (mn[2] + mx[2]) * 0.5f);

    // Starting at 1 leaves an empty scene with a usable radius instead of zero.
    float radius = 1.0f;
    for (Object3D* o : shellList)
        if (o->isVisible()) o->updateViewRadius(centre, radius);
    for (Curve3D* c : curveList)
        if (c->isVisible()) c->updateViewRadius(centre, radius);

    sceneCenter = centre;
    sceneRadius = radius;
}

// With show false the text is dropped. Otherwise it goes to the message item at the top of the
// view, not into the log strip.
void CustomOpenGLScene::appendOverlayLogMessage(const QString& text, bool show)
{
    if (show) showMessage(text, false, false, false);
}

void CustomOpenGLScene::dumpScene(bool shells, bool curves, bool markers, bool axes) const
{
    if (shells) {
        qDebug() << "Shells:" << shellList.size();
        for (Object3D* o : shellList) qDebug() << "  " << o->getName() << (o->isVisible() ? "visible" : "hidden");
    }
    if (curves) {
        qDebug() << "Curves:" << curveList.size();
        for (Curve3D* c : curveList) qDebug() << "  " << c->getName() << c->getPointsCount();
    }
    if (markers) {
        qDebug() << "Markers:" << markerList.size();
        for (Marker3D* m : markerList) {
            const meshkernel::point p = m->getMarkerPoint();
            qDebug() << "  " << m->getName() << p[0] << p[1] << p[2];
        }
    }
    if (axes) {
        qDebug() << "Axes:" << axisList.size();
        for (Axis3D* a : axisList) qDebug() << "  " << a->getName();
    }
}

// ---------------------------------------------------------------------------
// Handle manager notifications

void CustomOpenGLScene::notifyHandlerSelected(int type) { emit handlerSelected(type); }
// The handle manager calls these plain methods and the scene turns each call into its signal, so
// listeners connect to the scene and need not know the manager. notifyMovement splits the vector
// into three numbers on the way.
void CustomOpenGLScene::notifyTranslation(int type, float movement) { emit handlerTranslation(type, movement); }
void CustomOpenGLScene::notifyRotation(int type, float angle) { emit handlerRotation(type, angle); }
void CustomOpenGLScene::notifyMovement(int type, meshkernel::point d) { emit handlerMovement(type, d[0], d[1], d[2]); }
void CustomOpenGLScene::notifyTransform(meshkernel::xform transform) { emit handlerTransform(transform); }
void CustomOpenGLScene::notifyMovementCompleted(int type) { emit handlerMovementCompleted(type); }

// ---------------------------------------------------------------------------
// View overlays

void CustomOpenGLScene::createOverlays()
{
    // addWidget wraps each widget in a proxy that the scene owns, and the proxy in turn owns its
    // widget. Both pointers are kept: the widget for its content, the proxy for position and
    // visibility.
    overlayLog = new OverlayLogFrame(nullptr);
    overlayLogProxy = addWidget(overlayLog);
    createBondingForm();
    treeView = new TreeViewFrame(this);
    treeViewProxy = addWidget(treeView);
    helpOnScene = new HelpOnScene(this);
    helpOnSceneProxy = addWidget(helpOnScene);

    legend = new MeasureLegend(-5.0f, 5.0f, 10, 30, 400);
    legend->setPos(5, 0);
    addItem(legend);
    legend->hide();

    // The tool bar comes first because the message item is built on it, and the message box
    // further down needs the message item, which it hides when shown.
    toolBar = new ToolBarOnScene(this);
    messageItem = new MessageOnScene(toolBar);
    toolBar->addMessage(messageItem, QPointF(0, 0));
    addItem(toolBar);

    messageBox = new customOpenGLMessageBox(QString(), QString(), MessageBoxOk, messageItem, nullptr);
    messageBoxProxy = addWidget(messageBox);
    // Keeps the box above the marker labels: refreshLabels gives those a z value of minus their
    // depth, which for points inside the view volume lies between -1 and 1.
    messageBoxProxy->setZValue(100);
    messageBoxProxy->hide();

    lightIndicator = new QGraphicsRectItem(0, 0, 80, 80);
    lightIndicator->setPen(Qt::NoPen);
    // The radius is 40 in an 80 by 80 square, so the glow just touches its edges: full yellow up
    // to 8 pixels from the centre, then fading out to nothing at 40.
    QRadialGradient gradient(QPointF(40, 40), 40, QPointF(40, 40));
    gradient.setColorAt(0.2, Qt::yellow);
    gradient.setColorAt(1.0, Qt::transparent);
    lightIndicator->setBrush(gradient);
    lightIndicator->setFlag(QGraphicsItem::ItemIsMovable, true);
    lightIndicator->setPos(0, 0);
    addItem(lightIndicator);
    lightIndicator->hide();
}

void CustomOpenGLScene::destroyOverlays()
{
    // The message item goes with the tool bar; nothing may reach it afterwards.
    ToolBarOnScene* bar = toolBar;
    // Both fields are cleared before the delete, so showMessage, hideMessage and placeMessage turn
    // into no-ops at once, even when called while the bar is being destroyed.
    toolBar = nullptr;
    messageItem = nullptr;
    delete bar;
}

void CustomOpenGLScene::placeOverlays(float w, float h)
{
    if (lightIndicator) lightIndicator->setPos(w / 2.0f, h / 3.0f);
    if (overlayLogProxy) {
        // The strip takes its height from its largest size hint and stands on the bottom edge:
        // with a view 800 high and a hint of 60 it starts at 740.
        const qreal hint = overlayLogProxy->effectiveSizeHint(Qt::MaximumSize).height();
        overlayLogProxy->setGeometry(QRectF(0, 0, w, hint));
        overlayLogProxy->setPos(0, h - hint);
    }
    if (bondingFormProxy) bondingFormProxy->setPos(w - bondingFormProxy->size().width() - 10, 0);
    if (legend) {
        // The bar's left edge about 15 pixels from the view's left edge,
        // centred on the height above the tool strip.
        const qreal strip = overlayLogProxy ? overlayLogProxy->effectiveSizeHint(Qt::MaximumSize).height() : 0.0;
        // With a scale of 1.5, a view 800 high and a strip of 60, the bar becomes 45 by 640 pixels
        // and is put at x = 60, y = 362.5. It must be placed before the tree panel, which reads
        // its position.
        legend->resizeLegend(int(30.0f * screenScale), int(h * 0.8f));
        legend->setPos(30.0f * screenScale + 15.0f, (h - strip - 15.0) / 2.0);
    }
    placeTreePanel();
    if (helpOnSceneProxy) helpOnSceneProxy->setPos(w - helpOnSceneProxy->size().width() - 10, 10);
    // A plain centred position that holds when placeMessage returns early, as it does while the
    // viewport width is still unset. Otherwise the next call replaces it.
    if (toolBar) toolBar->setPos(w / 2.0f, 40);
    placeMessage();
}

// Centres the message in the view unless the tree panel is in the way, then shifts it right just
// far enough. It must run after each change of the text, the panel or the view size, since it
// depends on all three.
void CustomOpenGLScene::placeMessage()
{
    if (!toolBar || !messageItem || !(viewportWidth > 0.0f)) return;
    const qreal w = viewportWidth, margin = 10.0;
    // The panel's rows, not the whole proxy (which may be wider than what it shows).
    qreal left = margin;
    if (treeViewProxy && treeViewProxy->isVisible() && treeViewProxy->widget())
        left = treeViewProxy->scenePos().x() + treeViewProxy->widget()->childrenRect().right() + margin;
    if (left > w / 2.0) left = margin;  // a panel over half the view: the whole width
    // The width limit comes before the bounding box is read, as the item may rewrap its text and
    // change size.
    messageItem->setAvailableWidth(int(w - margin - left));
    const qreal half = messageItem->boundingRect().width() / 2.0;
    // The x value is the message's centre. In a view 1000 wide with left = 310, a message of 600
    // has half = 300; the centre 500 would reach under the panel, so it moves to 610 and the left
    // edge stands at 310. The upper bound of 690 keeps the right margin.
    const qreal x = std::min(std::max(w / 2.0, left + half), w - margin - half);
    // For a message too wide for the space the left edge wins: the centre is at least half its
    // width, so the text starts inside the view and overflows on the right.
    toolBar->setPos(std::max(x, half), 40);
}

void CustomOpenGLScene::placeTreePanel()
{
    // The panel stands at the top left; while the legend is shown it moves to
    // the right of the legend's texts, so that neither covers the other.
    if (!treeViewProxy) return;
    const qreal x = (legend && legend->isVisible()) ? legend->sceneBoundingRect().right() + 5.0 : 0.0;
    treeViewProxy->setPos(x, 0);
    placeMessage();
}

// There is one box for the whole scene, and a new request replaces the texts and buttons of the
// previous one. Connections to its answer signal outlive such a change, so a caller has to
// disconnect its own when done. The box is only prepared here; exec shows it.
customOpenGLMessageBox* CustomOpenGLScene::getMessageBox(const QString& title, const QString& text,
                                                         CustomOpenGLMessageBoxType type)
{
    if (messageBox) messageBox->setOpenGLMessageBox(title, text, type);
    return messageBox;
}

// ---------------------------------------------------------------------------
// Message and appearance slots

void CustomOpenGLScene::showMessage(const QString& text, bool keep, bool slow, bool keepOnClick)
{
    if (messageItem) messageItem->showMessage(text, keep, slow, keepOnClick);
    // The new text may have another width, so the position is computed again after the item has
    // it, not before.
    placeMessage();
}

void CustomOpenGLScene::updateMessage(const QString& text)
{
    if (messageItem) messageItem->updateMessage(text);
    placeMessage();
}

void CustomOpenGLScene::hideMessage()
{
    if (messageItem) messageItem->hideMessage();
}

void CustomOpenGLScene::showCommandTip(const QString& text)
{
    if (overlayLog) overlayLog->showMessage(text);
}

void CustomOpenGLScene::hideCommandTip()
{
    if (overlayLog) overlayLog->showMessage(QString());
}

void CustomOpenGLScene::setBackgroundColorUpper(QColor color)
{
    backgroundUpper = color;
    update();
}

void CustomOpenGLScene::setBackgroundColorLower(QColor color)
{
    backgroundLower = color;
    update();
}

void CustomOpenGLScene::editLight(bool show)
{
    if (lightIndicator) lightIndicator->setVisible(show);
    update();
}

// Stores the channels as 0..1 values that bindLit hands to the programs at the next frame; nothing
// touches the graphics context here. Alpha is not used.
void CustomOpenGLScene::setAmbientColor(const QColor& color)
{
    ambientColor = QVector3D(float(color.redF()), float(color.greenF()), float(color.blueF()));
    update();
}

void CustomOpenGLScene::setSpecularColor(const QColor& color)
{
    specularColor = QVector3D(float(color.redF()), float(color.greenF()), float(color.blueF()));
    update();
}

void CustomOpenGLScene::setShininess(int s)
{
    // The scale runs backwards: 1024 gives an exponent of 32 and 0 gives 1056, so a larger setting
    // means a smaller stored value.
    shininess = float(1024 - s + 32);
    update();
}

// ---------------------------------------------------------------------------
// Render passes

QPointF CustomOpenGLScene::markerLabelPosition(const QMatrix4x4& mvp, float viewportWidth, float viewportHeight,
                                               const meshkernel::point& p, bool drawsBackground, float* z)
{
    QVector4D v = mvp * QVector4D(p[0], p[1], p[2], 1.0f);
    // The perspective division. It is skipped for w = 1, where it changes nothing, and for w = 0,
    // where it would divide by zero.
    if (v.w() != 1.0f && v.w() != 0.0f) v /= v.w();
    const float offset = drawsBackground ? 5.0f : -5.0f;
    // Negated because a smaller depth is nearer to the viewer, whereas the scene stacks items with
    // a larger z on top. Labels of nearer markers thus cover those behind.
    if (z) *z = -v.z();
    // Turns -1..1 into pixels with y pointing down, then moves the label beside the point. In a
    // view of 800 by 600, a projected point (0.5, 0.5) lands at (600, 150), and with a drawn
    // background the label goes to (605, 155).
    return QPointF(viewportWidth * (1.0f + v.x()) / 2.0f + offset, viewportHeight * (1.0f - v.y()) / 2.0f + offset);
}

// Runs after the frame's matrices are computed, so the labels follow the camera of the frame just
// drawn. Visibility is decided here each time, which is how a hidden marker takes its label with
// it.
void CustomOpenGLScene::refreshLabels()
{
    if (markerLabels.isEmpty()) return;
    const QList<Marker3D*> markers = markerLabels.keys();
    for (Marker3D* m : markers) {
        QGraphicsLabel* item = markerLabels.value(m, nullptr);
        if (!item) continue;
        // An empty label would show as a bare coloured box: it stays hidden.
        const bool shown = m->isVisible() && !item->toPlainText().isEmpty();
        item->setVisible(shown);
        if (!shown) continue;
        float z = 0.0f;
        item->setPos(markerLabelPosition(modelViewProjection, viewportWidth, viewportHeight, m->getMarkerPoint(),
                                         item->getDrawBackground(), &z));
        item->setZValue(z);
    }
}

// Blending depends on the order, so shells are sorted by the view depth of their centre, one key
// per shell. Expects a current context and the matrices of this frame.
void CustomOpenGLScene::drawTransparentShells()
{
    std::vector<std::pair<float, Object3D*>> sorted;
    for (Object3D* o : shellList) {
        if (o->isOpaque() || o->isXRayVisualization()) continue;
        meshkernel::point c;
        float r = 0.0f;
        o->getCenterAndRadius(c, r);
        const QVector4D v = modelView * QVector4D(c[0], c[1], c[2], 1.0f);
        sorted.emplace_back(v.z(), o);
    }
    if (sorted.empty()) return;
    // Farthest first: larger view z is nearer to the viewer.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    QOpenGLFunctions* f = QOpenGLContext::currentContext()->functions();
    // Depth is still tested but not written, so transparent surfaces are hidden by opaque ones
    // without hiding each other.
    f->glDepthMask(GL_FALSE);
    // The outer loop is the pass: all shells get their first pass before any gets its second. The
    // program is bound anew for each shell because the vertex format may differ from one to the
    // next.
    for (int pass = 1; pass <= 2; ++pass) {
        for (const auto& entry : sorted) {
            Object3D* o = entry.second;
            QOpenGLShaderProgram* program =
                widget->bindProgram(prog_type(o->getVertexFormat()), modelViewProjection, true, modelView,
                                    normalMatrix, true, ambientColor, specularColor, shininess);
            if (!program) continue;
            o->drawGeometry(program, pass);
            program->release();
        }
    }
    // Must be restored: the label and plane passes that follow expect depth writes, and glClear
    // respects the mask, so the next frame would keep the old depth values.
    f->glDepthMask(GL_TRUE);
}

// Draws one complete 3D frame before Qt paints the scene's items over it. The pass order carries
// the meaning: opaque surfaces fill the depth buffer first, hidden lines are tested against it,
// and transparent surfaces blend over the result. Each pass that changes depth state puts it back
// for the next one, and a program that fails to bind skips its pass alone.
void CustomOpenGLScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    Q_UNUSED(rect);
    if (!widget) return;
    if (widget->context() && widget->context()->isValid()) widget->makeCurrent();
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    if (!ctx) return;

    // Qt's OpenGL paint engine caches state, so raw calls must stand between the begin and end
    // pair. No return may be added after the begin, or the end at the bottom would be missed.
    const bool nativePainting = painter && painter->paintEngine() &&
                                (painter->paintEngine()->type() == QPaintEngine::OpenGL2 ||
                                 painter->paintEngine()->type() == QPaintEngine::OpenGL);
    if (nativePainting) painter->beginNativePainting();

    QOpenGLFunctions* f = ctx->functions();
    const bool core = ctx->format().profile() == QSurfaceFormat::CoreProfile;
    QOpenGLFunctions_2_1* legacy = nullptr;
    // Line stippling is fixed-function OpenGL, absent from core profiles. The pointer stays null
    // for version 3 and up, and each use checks it.
    if (!core && ctx->format().majorVersion() < 3)
        legacy = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(ctx);

    // Core profiles draw only with a vertex array object bound: the widget's one
    // for this frame, whatever was bound before is restored afterwards.
    GLint previousVao = 0;
    // Asked only on core contexts, which are sure to know this query; older ones might raise an
    // OpenGL error for it.
    if (core) f->glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousVao);
    widget->bindVertexArray();

    // 1. Clear and background.
    f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    f->glEnable(GL_MULTISAMPLE);
    // Follows the clear and precedes the geometry, so that whatever is drawn later lies over the
    // gradient colours.
    widget->drawBackGround(backgroundUpper, backgroundLower);

    // 2. Frame matrices from the camera.
    updateViewMatrices();

    const QMatrix4x4 identity4;
    const QGenericMatrix<3, 3, float> identity3;
    const QVector3D zero3(0.0f, 0.0f, 0.0f);
    const float zeroShininess = 0.0f;
    // The two binders fix the arguments for a whole frame: bindLit passes the view and normal
    // matrices and the light settings, bindPlain passes identities and zeros in their place. They
    // capture by reference, so they must be called after updateViewMatrices to hand out current
    // matrices.
    auto bindLit = [&](int kind) {
        return widget->bindProgram(prog_type(kind), modelViewProjection, true, modelView, normalMatrix, true,
                                   ambientColor, specularColor, shininess);
    };
    auto bindPlain = [&](int kind) {
        return widget->bindProgram(prog_type(kind), modelViewProjection, false, identity4, identity3, false, zero3,
                                   zero3, zeroShininess);
    };
    const double zoomValue = getZoom();

    // 3. Passes.
    // Pass 1: opaque shells, their depth pushed back by their slope: a curve on
    // a surface (a hole border, a margin line) runs along the triangles' edges,
    // and where they stand steep to the view the depth sampled for the line and
    // for the triangle differ by much within a pixel; without the push the
    // surface would hide pieces of a visible line and the hidden-line pass would
    // scatter dashes along it.
    f->glEnable(GL_POLYGON_OFFSET_FILL);
    f->glPolygonOffset(1.0f, 1.0f);
    for (Object3D* o : shellList) {
        if (!o->isVisible() || !o->isOpaque() || o->isXRayVisualization()) continue;
        if (QOpenGLShaderProgram* p = bindLit(o->getVertexFormat())) {
            o->drawGeometry(p, 0);
            p->release();
        }
    }
    // Offset and switch are both reset, so later fills keep their true depth and are not pushed
    // back along with the shells.
    f->glPolygonOffset(0.0f, 0.0f);
    f->glDisable(GL_POLYGON_OFFSET_FILL);

    // Pass 2: handles, then the hidden part of the always-visible ones.
    if (!handlerList.empty()) {
        // One program serves all handles, so it is bound once around both loops. The second loop
        // starts after every handle has been drawn normally.
        if (QOpenGLShaderProgram* p = bindLit(VNtrf)) {
            for (Handler3D* h : handlerList) h->drawGeometry(p, true, zoomValue);
            for (Handler3D* h : handlerList)
                if (h->isAlwaysVisible()) h->drawGeometry(p, false, zoomValue);
            p->release();
        }
    }

    // Passes 3 and 4: opaque plane fills, untextured and textured.
    if (!planeList.empty()) {
        if (QOpenGLShaderProgram* p = bindPlain(VN)) {
            for (Plane3D* pl : planeList)
                if (pl->isOpaque() && !pl->haveTexture()) pl->drawGeometry(p, true, false, false);
            p->release();
        }
        if (QOpenGLShaderProgram* p = bindLit(VNT)) {
            for (Plane3D* pl : planeList)
                if (pl->isOpaque() && pl->haveTexture()) pl->drawGeometry(p, true, false, false);
            p->release();
        }
    }

    // Pass 5: hidden lines, dashed where something covers them. They leave the
    // depth buffer alone: a dash written there would let pass 6 draw it over
    // again in the line's own colour, as if that stretch were in front.
    if (QOpenGLShaderProgram* p = bindPlain(Stipple)) {
        p->setUniformValue("clipping", 0);
        // The reversed test lets a fragment through only where something nearer was already drawn.
        // This is why the pass has to follow the opaque fills: on an empty depth buffer nothing
        // would pass.
        f->glDepthFunc(GL_GREATER);
        f->glDepthMask(GL_FALSE);
        for (Axis3D* a : axisList)
            if (a->isAlwaysVisible()) a->drawGeometry(p, true);
        // Curves with their own colours are left out here and in the next pass; pass 7 draws both
        // their hidden and their visible parts.
        for (Curve3D* c : curveList)
            if (!c->hasColors() && c->isAlwaysVisible()) c->drawGeometry(p, true);
        for (Plane3D* pl : planeList)
            if (!pl->isGridEnabled() && pl->isAlwaysVisible()) pl->drawGeometry(p, false, true, false);
        for (Disk3D* d : diskList) d->drawGeometryVN(p, false, true);
        f->glDepthMask(GL_TRUE);
        // GL_LEQUAL is the state the later passes count on. With GL_GREATER left in place, they
        // would draw only what should be covered.
        f->glDepthFunc(GL_LEQUAL);
        widget->releaseProgram(Stipple);
    }

    // Pass 6: lines.
    if (QOpenGLShaderProgram* p = bindPlain(Lines)) {
        // Grid planes were skipped in the hidden-line pass and get their grid first. The loop
        // further down then visits every plane again, with other flags.
        for (Plane3D* pl : planeList)
            if (pl->isGridEnabled()) pl->drawGeometry(p, false, false, true);
        for (Axis3D* a : axisList) a->drawGeometry(p, false);
        for (Curve3D* c : curveList)
            if (!c->hasColors()) c->drawGeometry(p, false);
        for (Plane3D* pl : planeList) pl->drawGeometry(p, false, false, false);
        for (Disk3D* d : diskList) d->drawGeometryVN(p, false, false);
        for (Object3D* o : shellList)
            if (o->isWireShaded()) o->drawGeometryWire(p);
        p->release();
    }

    // Pass 7: curves with a colour per point; their hidden part dashed (the
    // fixed-function stipple exists only on compatibility contexts).
    if (std::any_of(curveList.begin(), curveList.end(), [](Curve3D* c) { return c->hasColors(); })) {
        if (QOpenGLShaderProgram* p = bindPlain(LinesC)) {
            p->setUniformValue("clipping", 0);
            f->glDepthFunc(GL_GREATER);
            f->glDepthMask(GL_FALSE);
            if (legacy) {
                // Each bit of the pattern counts twice, lowest bit first, and 0x00FF has its lower
                // eight bits set: 16 pixels drawn, then 16 skipped.
                legacy->glLineStipple(2, 0x00FF);
                legacy->glEnable(GL_LINE_STIPPLE);
            }
            for (Curve3D* c : curveList)
                if (c->hasColors() && c->isAlwaysVisible()) c->drawGeometry(p, true);
            if (legacy) legacy->glDisable(GL_LINE_STIPPLE);
            f->glDepthMask(GL_TRUE);
            f->glDepthFunc(GL_LEQUAL);
            // The visible parts come second, with depth writes and the normal test restored, and
            // include the curves that are not always visible.
            for (Curve3D* c : curveList)
                if (c->hasColors()) c->drawGeometry(p, false);
            p->release();
        }
    }

    // Pass 8: markers, then the hidden part of the always-visible ones.
    if (!markerList.empty()) {
        if (QOpenGLShaderProgram* p = bindLit(VNtrf)) {
            for (Marker3D* m : markerList) m->drawGeometry(p, true, zoomValue);
            for (Marker3D* m : markerList)
                if (m->isAlwaysVisible()) m->drawGeometry(p, false, zoomValue);
            p->release();
        }
    }

    // Pass 9: x-ray shells.
    for (Object3D* o : shellList) {
        // X-ray shells were left out of pass 1, and drawTransparentShells skips them too, so this
        // is their only turn. By now the opaque content and the lines are in the frame.
        if (!o->isVisible() || !o->isXRayVisualization()) continue;
        if (QOpenGLShaderProgram* p = bindLit(o->getVertexFormat())) {
            o->drawGeometry(p, 0);
            p->release();
        }
    }

    // Pass 10: transparent shells, back faces then front faces, far to near.
    drawTransparentShells();

    // Pass 11: labels.
    if (!labelList.empty()) {
        if (QOpenGLShaderProgram* p = bindPlain(Labels)) {
            for (Label3D* l : labelList) l->drawGeometry(p, viewportWidth, viewportHeight, true);
            p->release();
        }
    }

    // Passes 12 and 13: transparent plane fills.
    if (!planeList.empty()) {
        if (QOpenGLShaderProgram* p = bindPlain(VN)) {
            // Drawn late so that they blend over the finished opaque content. Textured planes need
            // their own loop because they use another program and vertex format.
            for (Plane3D* pl : planeList)
                if (!pl->isOpaque() && !pl->haveTexture()) pl->drawGeometry(p, true, false, false);
            p->release();
        }
        if (QOpenGLShaderProgram* p = bindLit(VNT)) {
            for (Plane3D* pl : planeList)
                if (!pl->isOpaque() && pl->haveTexture()) pl->drawGeometry(p, true, false, false);
            p->release();
        }
    }

    // Pass 14: disk fills.
    if (!diskList.empty()) {
        if (QOpenGLShaderProgram* p = bindPlain(VN)) {
            for (Disk3D* d : diskList) d->drawGeometryVN(p, true, false);
            p->release();
        }
    }

    // 4. After the passes.
    refreshLabels();
    // Rebuilt after the passes, with the context still current, and only when setHandler3D has
    // raised the flag since the last frame.
    if (handlersDirty) {
        if (handlersManager) handlersManager->updateMap();
        handlersDirty = false;
    }
    // The overlay items painted next are flat; with the depth test left on, the 3D content's depth
    // values could cut pieces out of them.
    f->glDisable(GL_DEPTH_TEST);
    f->glEnable(GL_MULTISAMPLE);

    if (core) {
        widget->releaseVertexArray();
        // Puts back the vertex array that was bound on entry. Zero means there was none, which the
        // release above already covers.
        if (previousVao) ctx->extraFunctions()->glBindVertexArray(GLuint(previousVao));
    }
    if (nativePainting) painter->endNativePainting();
}
