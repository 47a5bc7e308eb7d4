// The swept bar tool: construction, editing, centre curve, handles, outlines,
// tube and history. The drag steps are in sccurve_drag.cpp.
#include "sccurve.h"

#include <algorithm>
#include <memory>

#include "Curve3D.h"
#include "Handler3D.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "customopenglscene.h"
#include "nurbs/NurbsCurve.h"
#include "utils.h"
#include "commandkit.h"
#include "SceneMath.h"

using meshkernel::point;
using meshkernel::SweptSection;

namespace {

// Red marks the extent handles, blue the rotation handles and cyan the radius handles; the
// highlight is the same hue at half strength.
const float kExtentColour[3] = {1.0f, 0.0f, 0.0f}, kExtentHighlight[3] = {0.5f, 0.0f, 0.0f};
const float kTurnColour[3] = {0.0f, 0.0f, 1.0f}, kTurnHighlight[3] = {0.0f, 0.0f, 0.5f};
const float kRadiusColour[3] = {0.0f, 1.0f, 1.0f}, kRadiusHighlight[3] = {0.0f, 0.5f, 0.5f};

// Pads the index to three digits, so 7 becomes "_007".
QString suffixOf(int index) { return QStringLiteral("_%1").arg(index, 3, 10, QLatin1Char('0')); }

using scenemath::colourOf;

}  // namespace

// Takes the packed form that getScCurveDefinitionPoints() returns. It also records the starting
// state, so the first edit recorded later can be undone.
scCurve::scCurve(const QString& toolName, const std::vector<point>& definitionPoints, const QString& lineName,
                 const QColor& lineColor, CustomOpenGLScene* s, bool rotYZ, bool rotZX, bool rotXY, bool planar,
                 bool radius, bool visible)
    : SpecialConstructor(toolName, s)
{
    sections = meshkernel::unpackSweptSections(definitionPoints);
    init(lineName, lineColor, rotYZ, rotZX, rotXY, planar, radius, visible);
    addNewChanges();
    rebuild(true);
}

// Takes the same data as parallel lists and cuts them to the shortest: five control points with
// four radii give four sections. No history entry is made here, so the first addNewChanges() call
// sets the base state.
scCurve::scCurve(const QString& toolName, const std::vector<point>& controlPoints, const std::vector<point>& tangents,
                 const std::vector<point>& yPos, const std::vector<point>& zPos, const std::vector<point>& yNeg,
                 const std::vector<point>& zNeg, const std::vector<float>& radii, const QString& lineName,
                 const QColor& lineColor, CustomOpenGLScene* s, bool rotYZ, bool rotZX, bool rotXY, bool planar,
                 bool radius, bool visible)
    : SpecialConstructor(toolName, s)
{
    const size_t n = std::min({controlPoints.size(), tangents.size(), yPos.size(), zPos.size(), yNeg.size(),
                               zNeg.size(), radii.size()});
    sections.resize(n);
    for (size_t i = 0; i < n; ++i)
        sections[i] = SweptSection{controlPoints[i], tangents[i], yPos[i], zPos[i], yNeg[i], zNeg[i], radii[i]};
    init(lineName, lineColor, rotYZ, rotZX, rotXY, planar, radius, visible);
    rebuild(true);
}

void scCurve::init(const QString& lineName, const QColor& lineColor, bool rotYZ, bool rotZX, bool rotXY,
                   bool planar, bool radius, bool visible)
{
    curveName = lineName;
    color = lineColor;
    withRotYZ = rotYZ;
    withRotZX = rotZX;
    withRotXY = rotXY;
    planarMove = planar;
    withRadius = radius;
    curveVisible = visible;
    // The member curve is still null at this point, so rebuild() would not remove a curve of this
    // name left by an earlier tool. It has to go here, before the first rebuild.
    if (Curve3D* old = scene->getCurveByName(curveName)) scene->removeCurve(old, true);
}

// The centre curve and the tube stay in the scene. A caller that wants the centre curve gone as
// well calls clean() first.
scCurve::~scCurve()
{
    cleanSupportEntites();
    cleanUndoRedoChanges();
}

// ---------------------------------------------------------------- building

point scCurve::cornerMiddle(int j) const { return meshkernel::sectionCornerMiddle(sections[size_t(j)]); }

// Offset from the control point of the rotation handle about X (0), Y (1) or Z (2).
point scCurve::rotationOffset(int axis, int j) const
{
    // The rotation handles about X and Z stand past the tips of zPos and yPos, clear of the extent
    // handles placed exactly on those tips.
    const SweptSection& s = sections[size_t(j)];
    if (axis == 0) return s.zPos + s.Z() * 1.5f;
    if (axis == 1) return s.X() * 1.5f;
    return s.yPos + s.Y() * 1.5f;
}

// Expects rebuild() to have sized the handle lists already. The y and z lists hold the positive
// ends in 0..n-1 and the negative ends in n..2n-1: with n = 5, section 2 owns entries 2 and 7,
// with suffixes "_002" and "_007".
void scCurve::registerHandles(int i)
{
    const int n = count();
    const SweptSection& s = sections[size_t(i)];
    const point X = s.X(), Y = s.Y(), Z = s.Z(), P = s.P;
    const QString own = suffixOf(i), negative = suffixOf(n + i);
    const auto add = [&](HANDLERTYPE kind, const QString& suffix, bool onFrame, point offset) {
        Handler3D* h = scene->setSpecialConstructorHandler(this, kind, suffix, P, X, Y, Z, P, 0.2f, onFrame, offset);
        h->setAlwaysVisible(true);
        return h;
    };
    pointHandlers[size_t(i)] = add(planarMove ? TRNXY : VIEWPAN, own, true, point(0, 0, 0));
    Handler3D* extents[4] = {add(TRNY, own, false, s.yPos), add(TRNY, negative, false, s.yNeg),
                             add(TRNZ, own, false, s.zPos), add(TRNZ, negative, false, s.zNeg)};
    for (Handler3D* h : extents) h->setColor(kExtentColour, kExtentHighlight);
    yHandlers[size_t(i)] = extents[0];
    yHandlers[size_t(n + i)] = extents[1];
    zHandlers[size_t(i)] = extents[2];
    zHandlers[size_t(n + i)] = extents[3];
    if (withRotYZ) {
        rotYZHandlers[size_t(i)] = add(ROTYZ, own, false, rotationOffset(0, i));
        rotYZHandlers[size_t(i)]->setColor(kTurnColour, kTurnHighlight);
    }
    if (withRotZX) {
        rotZXHandlers[size_t(i)] = add(ROTZX, own, false, rotationOffset(1, i));
        rotZXHandlers[size_t(i)]->setColor(kTurnColour, kTurnHighlight);
    }
    if (withRotXY) {
        rotXYHandlers[size_t(i)] = add(ROTXY, own, false, rotationOffset(2, i));
        rotXYHandlers[size_t(i)]->setColor(kTurnColour, kTurnHighlight);
    }
    // Unlike the other handles, this one has its origin on the middle of the rounded corner
    // instead of an offset from the control point, and it slides along the normalised sum of Y and
    // Z. It must therefore be moved explicitly when the radius changes, as setSectionRadius()
    // does.
    if (withRadius) {
        const point O = P + cornerMiddle(i);
        Handler3D* h = scene->setSpecialConstructorHandler(this, TRNX, own, O, meshkernel::normalized(Y + Z), Y, Z,
                                                           O, 0.2f, false, point(0, 0, 0));
        h->setAlwaysVisible(true);
        h->setColor(kRadiusColour, kRadiusHighlight);
        radiusHandlers[size_t(i)] = h;
    }
}

// Renews the centre curve and the tube from the sections. With withHandlers true it also recreates
// all handles and outlines, which is needed whenever the number of sections changes, since names
// and list positions depend on the index. With false, handles and outlines stay as they are.
void scCurve::rebuild(bool withHandlers)
{
    if (curve) scene->removeCurve(curve, false);
    curve = nullptr;
    const int n = count();
    // With fewer than two sections there is nothing to sweep. The old curve is already gone and
    // the pointer stays null, which getCurve(), insertPoint() and nearestControlPoint() test for;
    // curveChanged is not emitted on this path.
    if (n < 2) {
        scene->update();
        return;
    }
    if (withHandlers) {
        // This also deletes the outlines, so they are drawn again below, before makePreview()
        // reads the first and last of them for the caps.
        cleanSupportEntites();
        pointHandlers.assign(size_t(n), nullptr);
        yHandlers.assign(size_t(2 * n), nullptr);
        zHandlers.assign(size_t(2 * n), nullptr);
        if (withRotYZ) rotYZHandlers.assign(size_t(n), nullptr);
        if (withRotZX) rotZXHandlers.assign(size_t(n), nullptr);
        if (withRotXY) rotXYHandlers.assign(size_t(n), nullptr);
        if (withRadius) radiusHandlers.assign(size_t(n), nullptr);
        for (int i = 0; i < n; ++i) registerHandles(i);
        rebuildPreviewSections();
    }
    std::vector<point> points, tangents;
    for (const SweptSection& s : sections) {
        points.push_back(s.P);
        tangents.push_back(s.T);
    }
    std::vector<point> samples = resampleCurveWithTangents(points, tangents, false, 0.1f);
    // One colour per sample; the count has to be read before the samples are moved into the scene
    // on the next line.
    std::vector<point> colours(samples.size(), colourOf(color));
    curve = scene->setCurve(std::move(samples), std::move(colours), color, curveName, false);
    curve->setVisible(curveVisible);
    curve->setAlwaysVisible(curveVisible);
    makePreview();
    scene->update();
}

// Appends to the list without clearing it, so the caller passes an empty one to get a single
// section. An index out of range adds nothing.
void scCurve::getCP(int i, std::vector<point>& out) const
{
    if (i < 0 || i >= count()) return;
    const std::vector<point> polygon = meshkernel::sectionControlPolygon(sections[size_t(i)]);
    out.insert(out.end(), polygon.begin(), polygon.end());
}

void scCurve::getCPT(int i, std::vector<point>& points, std::vector<point>& tangents) const
{
    if (i < 0 || i >= count()) return;
    SweptSection s = sections[size_t(i)];
    // The radius is replaced on a local copy, so the stored section keeps its own value for other
    // section types.
    if (sectionType == 1) s.r = 0.01f;
    std::unique_ptr<meshkernel::nurbs::NurbsCurve> outline(
        makeCurveFromControlPoints(meshkernel::sectionControlPolygon(s), false));
    std::vector<point> derivatives;
    sampleCurveWithDerivatives(outline.get(), sampleCountForSpacing(outline.get(), 0.1f), points, derivatives);
    // The length of a derivative depends on the parametrisation of the outline; only its direction
    // is wanted here.
    for (const point& d : derivatives) tangents.push_back(meshkernel::normalized(d));
}

// The outline is found again purely by its name, the curve name plus "_CS_" and the index, so an
// older one is removed before the new one takes that name.
Curve3D* scCurve::rebuildCrossSection(int i)
{
    if (i < 0 || i >= count()) return nullptr;
    const QString name = curveName + QStringLiteral("_CS_") + QString::number(i);
    if (Curve3D* old = scene->getCurveByName(name)) scene->removeCurve(old, false);
    std::vector<point> polygon;
    getCP(i, polygon);
    std::vector<point> samples = resampleControlPolygon(polygon, 0.1f);
    const QColor darkGreen(Qt::darkGreen);
    std::vector<point> colours(samples.size(), colourOf(darkGreen));
    Curve3D* outline = scene->setCurve(std::move(samples), std::move(colours), darkGreen, name, false);
    outline->setThickness(1);
    return outline;
}

void scCurve::rebuildPreviewSections()
{
    for (int i = 0; i < count(); ++i) rebuildCrossSection(i);
}

void scCurve::removeCrossSection(int i)
{
    if (Curve3D* c = scene->getCurveByName(curveName + QStringLiteral("_CS_") + QString::number(i)))
        scene->removeCurve(c, true);
}

void scCurve::cleanSupportEntites()
{
    // Searching by prefix also catches outlines beyond the current count. After going from six
    // sections to five, "_CS_5" would otherwise stay behind, because rebuildPreviewSections() only
    // visits 0 to 4.
    for (Curve3D* c : scene->getAllCurvesStartingWithName(curveName + QStringLiteral("_CS_")))
        scene->removeCurve(c, false);
    scene->removeSpecialConstructorHandlers(this);
    // The handles have just been removed from the scene, so the lists must not keep pointers to
    // them.
    pointHandlers.clear();
    yHandlers.clear();
    zHandlers.clear();
    rotYZHandlers.clear();
    rotZXHandlers.clear();
    rotXYHandlers.clear();
    radiusHandlers.clear();
}

// Removes the centre curve only; the tube, the outlines and the handles are left.
void scCurve::clean()
{
    if (curve) scene->removeCurve(curve, true);
    curve = nullptr;
}

// Replaces the tube, which is a scene object with the same name as the centre curve. The side
// comes from one control polygon per section, the caps from the sampled outlines of the first and
// last section, so those outlines must exist beforehand; a missing one is passed as an empty list.
void scCurve::makePreview()
{
    if (Object3D* old = scene->getObjectByName(curveName)) scene->removeObject(old, false);
    const int n = count();
    if (n >= 2) {
        std::vector<meshkernel::nurbs::NurbsCurve> curves;
        curves.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            std::vector<point> polygon;
            getCP(i, polygon);
            std::unique_ptr<meshkernel::nurbs::NurbsCurve> c(makeCurveFromControlPoints(polygon, false));
            curves.push_back(*c);
        }
        const auto outlineOf = [this](int i) {
            Curve3D* c = scene->getCurveByName(curveName + QStringLiteral("_CS_") + QString::number(i));
            return c ? c->getTessellation(false) : std::vector<point>();
        };
        meshkernel::Mesh* tube = meshkernel::buildSweptTube(curves, sections.front(), sections.back(), outlineOf(0),
                                                            outlineOf(n - 1), smoothCaps);
        // Without a mesh no object is created, and the old tube has already been removed. The
        // signal below is emitted either way.
        if (tube) {
            Object3D* o = scene->setObject(tube, curveName, false, false);
            o->setUniformColor(QColor(Qt::green));
            o->setOpacity(0.5f);
        }
    }
    emit curveChanged();
}

void scCurve::setSectionRadius(float value)
{
    for (int j = 0; j < count(); ++j) {
        SweptSection& s = sections[size_t(j)];
        const float limit = s.radiusLimit();
        // Each section has its own limit, so one value can give different radii: 2 with limits 1.5
        // and 3 yields 1.5 and 2. The radius is written before the handle is placed, because
        // cornerMiddle() reads the changed section.
        s.r = value > limit ? limit : value;
        if (withRadius && j < int(radiusHandlers.size()) && radiusHandlers[size_t(j)])
            radiusHandlers[size_t(j)]->setPos(s.P + cornerMiddle(j));
    }
    rebuild(false);
    rebuildPreviewSections();
}

void scCurve::setSection(section_type type)
{
    sectionType = type;
    rebuildPreviewSections();
    makePreview();
}

void scCurve::setSmoothCaps(bool smooth)
{
    smoothCaps = smooth;
    // Neither handles nor outlines depend on the cap style, so they need no rebuilding.
    rebuild(false);
}

// ---------------------------------------------------------------- editing

void scCurve::changeDefPoint(int i, point p)
{
    if (i < 0 || i >= count()) return;
    sections[size_t(i)].P = p;
    rebuild(false);
}

point scCurve::getDefPoint(int i) const
{
    // The origin returned for a bad index looks like a real point there, so check the index first
    // if that matters.
    if (i < 0 || i >= count()) return point(0, 0, 0);
    return sections[size_t(i)].P;
}

// Adds a copy to the scene under a fresh name at every call, although the method is const. The
// tool keeps no pointer to the copy, so later rebuilds neither update nor remove it.
Curve3D* scCurve::getCurve() const
{
    if (!curve) return nullptr;
    Curve3D* copy =
        scene->setCurve(curve->getTessellation(false), color, scene->uniqueCurveName(QStringLiteral("armCurve")), false);
    copy->setVisible(curveVisible);
    return copy;
}

std::vector<point> scCurve::getScCurveDefinitionPoints() const { return meshkernel::packSweptSections(sections); }

// The mesh is newly allocated and passes to the caller, who has to delete it or hand it on.
meshkernel::Mesh* scCurve::getDefMesh() const
{
    auto* mesh = new meshkernel::Mesh;
    mesh->vertices = getScCurveDefinitionPoints();
    return mesh;
}

namespace {

// Enables the positive (first) and negative (second) halves of a list of 2n extent handles.
void enableHalves(const std::vector<Handler3D*>& handles, bool enabled, bool first, bool second)
{
    // A half that is not selected keeps its state: with ten handles, enabled = false, first = true
    // and second = false disable 0 to 4 and leave 5 to 9 untouched.
    const size_t n = handles.size() / 2;
    for (size_t i = 0; i < 2 * n; ++i)
        if (handles[i] && (i < n ? first : second)) handles[i]->setEnabled(enabled);
}

}  // namespace

void scCurve::setYEnabled(bool enabled, bool first, bool second) { enableHalves(yHandlers, enabled, first, second); }

void scCurve::setZEnabled(bool enabled, bool first, bool second) { enableHalves(zHandlers, enabled, first, second); }

// Point handles that are not planar stay hidden even when visible is true. The choice is not
// stored, so handles created by a later rebuild(true) do not take it over.
void scCurve::setHandlersVisible(bool visible)
{
    for (Handler3D* h : pointHandlers) h->setVisible(visible && planarMove);
    for (Handler3D* h : yHandlers) h->setVisible(visible);
    for (Handler3D* h : zHandlers) h->setVisible(visible);
    for (Handler3D* h : rotYZHandlers) h->setVisible(visible && withRotYZ);
    for (Handler3D* h : rotZXHandlers) h->setVisible(visible && withRotZX);
    for (Handler3D* h : rotXYHandlers) h->setVisible(visible && withRotXY);
    for (Handler3D* h : radiusHandlers) h->setVisible(visible && withRadius);
}

std::vector<Handler3D*> scCurve::getAllHandlers() const
{
    std::vector<Handler3D*> all;
    for (const auto* list : {&pointHandlers, &yHandlers, &zHandlers, &rotYZHandlers, &rotZXHandlers, &rotXYHandlers,
                             &radiusHandlers})
        for (Handler3D* h : *list)
            if (h) all.push_back(h);
    return all;
}

Handler3D* scCurve::getRotationHandler(int axis, int i) const
{
    // The list of a rotation that was not requested is empty, so the range check below returns
    // null for it.
    const std::vector<Handler3D*>& list = axis == 0 ? rotYZHandlers : axis == 1 ? rotZXHandlers : rotXYHandlers;
    return i >= 0 && i < int(list.size()) ? list[size_t(i)] : nullptr;
}

int scCurve::nearestControlPoint(point p, float& distance) const
{
    if (!curve) return -1;
    int best = -1;
    for (int i = 0; i < count(); ++i) {
        // The distance runs from p to the place on the curve nearest the control point, not to the
        // control point itself. On a tie the lower index wins, and distance stays unwritten when
        // -1 is returned.
        const float d = meshkernel::dist(curve->getNearestPoint(sections[size_t(i)].P, 0.0f), p);
        if (best < 0 || d < distance) {
            best = i;
            distance = d;
        }
    }
    return best;
}

void scCurve::insertPoint(point p)
{
    const int n = count();
    if (!curve || n < 2) return;
    // Positions along the curve are compared as sample indices. With control points at samples 0,
    // 40 and 90, a pick at sample 55 gives i = 2, so the new section goes between sections 1 and
    // 2. A pick past the last control point leaves i at -1.
    const int k = curve->getNearestPointId(p, 0.0f);
    int i = -1;
    for (int j = 0; j < n; ++j)
        if (k <= curve->getNearestPointId(sections[size_t(j)].P, 0.0f)) {
            i = j;
            break;
        }
    // A pick before the first control point has no section before it to take
    // the mean with: nothing is inserted.
    if (i <= 0) return;
    const point T = meshkernel::normalized(curve->getPointById(k + 1) - curve->getPointById(k - 1));
    const SweptSection& before = sections[size_t(i - 1)];
    const SweptSection& after = sections[size_t(i)];
    // The averaged Z need not be perpendicular to T, so Y is taken from it first and Z is then
    // derived again from T and Y. This gives three perpendicular unit axes.
    const point Zm = meshkernel::normalized(before.Z() + after.Z());
    const point Y = meshkernel::normalized(meshkernel::cross(Zm, T));
    const point Z = meshkernel::normalized(meshkernel::cross(T, Y));
    SweptSection s;
    s.P = p;
    s.T = T;
    // The lengths are means of the two neighbours laid on the new axes: a() values of 2 and 4 make
    // yPos 3 long. The negative sides need the minus sign because Y and Z point to the positive
    // ones.
    s.yPos = Y * ((before.a() + after.a()) / 2.0f);
    s.zPos = Z * ((before.b() + after.b()) / 2.0f);
    s.yNeg = -Y * ((before.c() + after.c()) / 2.0f);
    s.zNeg = -Z * ((before.d() + after.d()) / 2.0f);
    s.r = (before.r + after.r) / 2.0f;
    // The references before and after point into this vector and become invalid with the
    // insertion, so the new section has to be complete by now.
    sections.insert(sections.begin() + i, s);
    rebuild(true);
}

bool scCurve::canRemovePoint(point p) const
{
    // At least three sections must remain after removing a point, whereas removeSegment() goes
    // down to two. The pick must also lie within 0.5 of a control point's place on the curve.
    if (count() < 4) return false;
    float d = 0.0f;
    return nearestControlPoint(p, d) >= 0 && d < 0.5f;
}

void scCurve::removePoint(int i)
{
    const int n = count();
    if (n < 4) return;
    if (i > n && i < 2 * n) i -= n;
    if (i < 0 || i >= n) return;
    sections.erase(sections.begin() + i);
    rebuild(true);
}

void scCurve::removePoint(point p)
{
    if (count() < 4) return;
    float d = 0.0f;
    const int i = nearestControlPoint(p, d);
    // The negated comparison also rejects a distance that is not a number.
    if (i < 0 || !(d < 0.5f)) return;
    sections.erase(sections.begin() + i);
    rebuild(true);
}

void scCurve::addSegment(bool atEnd)
{
    if (sections.empty()) return;
    // The new end section is a copy of the old one moved by twice its T, so it keeps the extents
    // and the radius. With P = (10, 0, 0) and T = (1, 0, 0) it lands at (12, 0, 0); at the start
    // the step is subtracted.
    if (atEnd) {
        SweptSection s = sections.back();
        s.P = s.P + s.T * 2.0f;
        sections.push_back(s);
    } else {
        SweptSection s = sections.front();
        s.P = s.P - s.T * 2.0f;
        sections.insert(sections.begin(), s);
    }
    rebuild(true);
}

bool scCurve::canRemoveSegment() const { return count() >= 3; }

void scCurve::removeSegment(bool atEnd)
{
    if (count() <= 2) return;
    if (atEnd)
        sections.pop_back();
    else
        sections.erase(sections.begin());
    rebuild(true);
}

void scCurve::movePoint(QString markerName, point p)
{
    if (Marker3D* marker = scene->getMarkerByName(markerName)) marker->setPos(p.data());
    rebuild(true);
}

void scCurve::setCurveClosed(bool c)
{
    closed = c;
    rebuild(true);
}

// ---------------------------------------------------------------- history

void scCurve::addNewChanges()
{
    // The last entry of undoList is the current state, so undoing takes at least two entries. The
    // editing methods above do not record themselves; this is called once an edit is complete. A
    // new state makes the undone ones unreachable, hence the cleared redo list.
    undoList.push_back(getScCurveDefinitionPoints());
    redoList.clear();
    emit undoEnabled(undoList.size() > 1);
    emit redoEnabled(!redoList.empty());
}

bool scCurve::undoChanges()
{
    if (undoList.size() >= 2) {
        // With states A, B, C the entry C moves to the redo list and B is rebuilt; redoChanges()
        // moves C back.
        redoList.push_back(std::move(undoList.back()));
        undoList.pop_back();
        rebuildFromChanges(undoList.back());
    }
    emit undoEnabled(undoList.size() > 1);
    emit redoEnabled(!redoList.empty());
    // Tells whether a state exists, not whether a step was undone: with a single entry nothing
    // changes and the result is still true.
    return !undoList.empty();
}

bool scCurve::redoChanges()
{
    if (!redoList.empty()) {
        undoList.push_back(std::move(redoList.back()));
        redoList.pop_back();
        rebuildFromChanges(undoList.back());
    }
    emit undoEnabled(undoList.size() > 1);
    emit redoEnabled(!redoList.empty());
    return !undoList.empty();
}

void scCurve::rebuildFromChanges(const std::vector<point>& snapshot)
{
    // Everything drawn is removed here because rebuild() returns early for fewer than two sections
    // and would then leave the old handles, outlines and tube in the scene.
    cleanSupportEntites();
    if (curve) scene->removeCurve(curve, false);
    curve = nullptr;
    if (Object3D* tube = scene->getObjectByName(curveName)) scene->removeObject(tube, false);
    sections = meshkernel::unpackSweptSections(snapshot);
    rebuild(true);
}

void scCurve::cleanUndoRedoChanges()
{
    // The base state goes too, so undoChanges() returns false until addNewChanges() records a new
    // one.
    undoList.clear();
    redoList.clear();
    emit undoEnabled(false);
    emit redoEnabled(false);
}
