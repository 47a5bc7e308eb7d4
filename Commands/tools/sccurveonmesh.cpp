/*
 * Draws a curve through an ordered row of scene markers, each paired by index with a split flag
 * that the interpolation takes for its corners. Edits change markers and flags in step and then
 * call rebuild, which replaces the curve and signals its state. A new point's place in the row is
 * found from the current curve, so that curve must still match the markers when the point arrives.
 * The undo stack keeps the order of placing, which serves to find the newest marker when none is
 * selected. Values stored at construction let isChanged compare against the start.
 */
#include "sccurveonmesh.h"

#include <algorithm>

#include "Curve3D.h"
#include "Marker3D.h"
#include "customopenglscene.h"
#include "utils.h"

using meshkernel::point;

scCurveOnMesh::scCurveOnMesh(const QString& toolName, Object3D* archModel, CustomOpenGLScene* s)
    : SpecialConstructor(toolName, s), model(archModel), curveName(toolName)
{
    // An earlier curve of this name hands on its closed state before it is removed. The stored
    // copy is taken afterwards, so an inherited closed state does not count as a change.
    if (Curve3D* old = scene->getCurveByName(curveName)) {
        closed = old->isClosed();
        scene->removeCurve(old, true);
    }
    storedClosed = closed;
    storedSmooth = smooth;
}

scCurveOnMesh::scCurveOnMesh(const QString& toolName, const std::vector<point>& points, Object3D* archModel,
                             CustomOpenGLScene* s)
    : scCurveOnMesh(toolName, archModel, s)
{
    if (points.size() >= 2) {
        // The first half holds positions, the second half flags in the x coordinate, the layout
        // getCurveDefinitionPoints writes. Six entries make three markers, with entry 3 flagging
        // entry 0; an odd last entry is ignored.
        const size_t n = points.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            storedPoints.push_back(points[i]);
            Marker3D* m = scene->setMarker(points[i].data(), 0.5f, QColor(Qt::red),
                                           scene->uniqueMarkerName(QStringLiteral("SCPoint")), QString(), QString(),
                                           1.0f);
            undoStack.push_back(m);
            markers.push_back(m);
            const bool split = points[n + i][0] > 0.0f;
            splitFlags.push_back(split);
            storedFlags.push_back(split);
            colourByFlag(m, split);
        }
        rebuild();
    }
}

// Only the markers go here; the curve stays in the scene unless clean() is called.
scCurveOnMesh::~scCurveOnMesh() { cleanSupportEntites(); }

void scCurveOnMesh::colourByFlag(Marker3D* marker, bool split)
{
    if (marker) marker->setUniformColor(split ? QColor(Qt::yellow) : QColor(Qt::red));
}

void scCurveOnMesh::rebuild()
{
    if (curve) scene->removeCurve(curve, true);
    curve = nullptr;
    const int n = int(markers.size());
    // Kept apart from the member, so closing automatically never alters the user's setting or
    // makes isChanged report a difference.
    bool closedState = n >= 3 ? closed : false;
    if (n >= 2) {
        const int degree = (n >= 3 && smooth) ? 2 : 1;
        std::vector<point> P;
        P.reserve(size_t(n));
        for (Marker3D* m : markers) P.push_back(m->getMarkerPoint());
        if (!closed && n >= 3 && automaticClosed) {
            float sum = 0.0f;
            for (int i = 0; i + 1 < n; ++i) sum += meshkernel::dist(P[size_t(i + 1)], P[size_t(i)]);
            // Closes when the gap between the ends is shorter than the mean distance between
            // neighbours. Three steps of 10 with a gap of 9 close; a gap of exactly 10 stays open.
            closedState = sum / float(n - 1) > meshkernel::dist(P.front(), P.back());
        }
        std::vector<point> polyline;
        interpolateCurveWithCorners(polyline, P, splitFlags, degree, closedState, true, 0.1f);
        curve = scene->setCurve(std::move(polyline), QColor(Qt::blue), curveName, closedState);
        curve->setThickness(1);
        curve->setAlwaysVisible(true);
    }
    // The signals go out even when no curve was made, so listeners also learn that the preview is
    // no longer possible.
    emit curveClosed(closedState);
    emit enablePreview(n >= 2);
    emit enableApply(false);
    emit havePoints(n);
    scene->update();
}

int scCurveOnMesh::insertionIndex(point p) const
{
    // An index equal to the marker count means the point goes after the last marker.
    const int append = int(markers.size());
    if (!curve || markers.size() < 2) return append;
    int s = -1, where = 0;
    const float d = curve->minDistFromPoint(p, s, where);
    // On the curve means within the scene's pick tolerance (a few pixels at any
    // zoom), the reach of a marker pick: farther away the point continues the curve.
    if (s < 0 || !(d <= scene->getPickTolerance())) return append;

    // A closed curve, closed on purpose or by its ends coming close, runs on
    // from the last marker back to the first.
    const bool loop = curve->isClosed();
    // L holds the curve point index of each marker, and the first entry above s belongs to the
    // marker after the picked stretch. With L = 0, 10, 20 and s = 13 that is i = 2, between the
    // second and third markers.
    std::vector<int> L;
    for (Marker3D* m : markers) L.push_back(curve->getNearestPointId(m->getMarkerPoint(), 0.0f));
    // The curve starts at the first marker (a closed one also ends there, and its
    // last point is as near to it as its first).
    L.front() = 0;
    if (loop) L.push_back(curve->getPointsCount());
    int i = -1;
    for (int j = 0; j < int(L.size()); ++j)
        if (L[size_t(j)] > s) {
            i = j;
            break;
        }
    // Past the last marker, or on the stretch that closes the curve: appended.
    if (i < 0 || i >= int(markers.size())) return append;
    if (i == 0) return 0;
    // The before or after result matters only on the first or last segment of the stretch between
    // two markers; elsewhere it is dropped so that it cannot trigger the end cases below.
    if (s != L[size_t(i - 1)] && s != L[size_t(i)] - 1) where = 0;
    // Before the start of an open curve it becomes the new first point, past
    // its end the new last one; on a closed one both lie on the closing stretch.
    if (i == 1 && where == -1) return loop ? append : 0;
    if (where == 1 && s + 1 == L.back()) return append;
    return i;
}

void scCurveOnMesh::addPoint(point p)
{
    // Has to run before the marker is added, because it compares the marker list with the curve
    // built from it.
    const int at = insertionIndex(p);
    Marker3D* m = scene->setMarker(p.data(), 0.5f, QColor(Qt::red), scene->uniqueMarkerName(QStringLiteral("SCPoint")),
                                   QString(), QString(), 1.0f);
    undoStack.push_back(m);
    if (at < int(markers.size())) {
        markers.insert(markers.begin() + at, m);
        splitFlags.insert(splitFlags.begin() + at, false);
    } else {
        if (!markers.empty()) colourByFlag(markers.back(), splitFlags.back());
        markers.push_back(m);
        splitFlags.push_back(false);
    }
    // splitCurveAtPoint rebuilds by itself, so either branch ends in a single rebuild.
    if (nextPointSplitMode)
        splitCurveAtPoint();
    else
        rebuild();
}

// The arguments are not needed: rebuild reads the positions from the markers themselves.
void scCurveOnMesh::movePoint(QString, point) { rebuild(); }

Marker3D* scCurveOnMesh::targetMarker() const
{
    // A selected marker counts only if it belongs to this curve. Otherwise the most recently
    // placed one still in the row is taken, which need not be the last in the row.
    Marker3D* selected = scene->getCurrentSelectedMarker();
    if (selected && std::find(markers.begin(), markers.end(), selected) != markers.end()) return selected;
    for (auto it = undoStack.rbegin(); it != undoStack.rend(); ++it)
        if (std::find(markers.begin(), markers.end(), *it) != markers.end()) return *it;
    return nullptr;
}

void scCurveOnMesh::removeAtPoint()
{
    if (markers.empty()) return;
    Marker3D* m = targetMarker();
    if (!m) return;
    removeFromUndoStack(m);
    scene->resetCurrentSelected();
    // The index is taken before anything is erased, since the flag at the same place must go with
    // the marker.
    const size_t i = size_t(std::find(markers.begin(), markers.end(), m) - markers.begin());
    markers.erase(markers.begin() + long(i));
    splitFlags.erase(splitFlags.begin() + long(i));
    scene->removeMarker(m, true);
    rebuild();
}

void scCurveOnMesh::setNextPointSplitMode(bool on) { nextPointSplitMode = on; }

void scCurveOnMesh::splitCurveAtPoint()
{
    if (markers.empty()) return;
    Marker3D* m = targetMarker();
    if (!m) return;
    const size_t i = size_t(std::find(markers.begin(), markers.end(), m) - markers.begin());
    // Toggles, so a second call on the same marker takes the split away again.
    splitFlags[i] = !splitFlags[i];
    colourByFlag(m, splitFlags[i]);
    scene->resetCurrentSelected();
    rebuild();
}

void scCurveOnMesh::resetPoints()
{
    for (Marker3D* m : markers) scene->removeMarker(m, true);
    markers.clear();
    splitFlags.clear();
    undoStack.clear();
    // Only the closed setting is reset; smooth and automatic closing survive. With no markers
    // left, rebuild just removes the curve.
    closed = false;
    rebuild();
}

void scCurveOnMesh::setCurveAutomaticClosed(bool on)
{
    automaticClosed = on;
    rebuild();
}

void scCurveOnMesh::setCurveClosed(bool on)
{
    closed = on;
    rebuild();
}

void scCurveOnMesh::setCurveSmooth(bool on)
{
    smooth = on;
    rebuild();
}

void scCurveOnMesh::removeFromUndoStack(Marker3D* marker)
{
    undoStack.erase(std::remove(undoStack.begin(), undoStack.end(), marker), undoStack.end());
}

bool scCurveOnMesh::isChanged() const
{
    if (markers.size() != storedPoints.size()) return true;
    // The distance is squared, so 0.01 stands for a move of 0.1: a shift of 0.05 is ignored, one
    // of 0.2 counts.
    for (size_t i = 0; i < markers.size(); ++i)
        if (meshkernel::dist2(markers[i]->getMarkerPoint(), storedPoints[i]) > 0.01f) return true;
    // The split points shape the curve and are stored with it; closed and
    // smooth change the curve the owner keeps.
    if (splitFlags != storedFlags) return true;
    return closed != storedClosed || smooth != storedSmooth;
}

std::vector<point> scCurveOnMesh::getCurveDefinitionPoints() const
{
    std::vector<point> out;
    out.reserve(2 * markers.size());
    for (Marker3D* m : markers) out.push_back(m->getMarkerPoint());
    for (bool split : splitFlags) out.push_back(split ? point(1, 0, 0) : point(0, 0, 0));
    return out;
}

void scCurveOnMesh::cleanSupportEntites()
{
    for (Marker3D* m : markers) scene->removeMarker(m, true);
}

void scCurveOnMesh::clean()
{
    if (curve) scene->removeCurve(curve, true);
    // Cleared so that a later rebuild does not remove the same curve twice and insertionIndex
    // simply appends.
    curve = nullptr;
}
