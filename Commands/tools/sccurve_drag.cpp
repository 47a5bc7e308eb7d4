// The swept bar tool's drag steps: moving a control point, one extent of a
// section (every section's with Shift), a corner radius (every radius with
// Shift) or turning a section; the hover highlight of the groups a Shift-drag
// moves; the history entry at the end of a drag.
#include <QStringList>
#include <algorithm>

#include "Curve3D.h"
#include "Handler3D.h"
#include "customopenglscene.h"
#include "sccurve.h"

using meshkernel::point;
using meshkernel::SweptSection;

namespace {

// The handle's index and kind word from a name <tool>_<KIND>_<index>.
void splitName(const QString& name, QString& kind, int& index)
{
    // Empty parts are kept so that the kind stays the second part even after an empty tool name.
    // "bar_TRNY_5" gives TRNY and 5; a missing or non-numeric index gives 0. The tool name must
    // hold no underscore, or the parts shift.
    const QStringList parts = name.split(QLatin1Char('_'), Qt::KeepEmptyParts);
    kind = parts.size() > 1 ? parts[1] : QString();
    bool ok = false;
    index = parts.size() > 2 ? parts[2].toInt(&ok) : 0;
    if (!ok) index = 0;
}

}  // namespace

void scCurve::updateHandler(int) {}

// The index form records the history entry at the end of a drag; the overload taking a name adds
// none.
void scCurve::transformHandlerCompleted(int) { addNewChanges(); }

void scCurve::transformHandlerCompleted(QString) {}

void scCurve::movePointHandles(int k)
{
    // The extents are offsets from the control point, so a move changes only P. The side, turn and
    // radius handles are then placed again around the handle's origin with the offsets they had.
    const int n = count();
    SweptSection& s = sections[size_t(k)];
    Handler3D* ph = pointHandlers[size_t(k)];
    s.P = ph->getHandlerPoint();
    const point O = ph->getXrefO();
    const std::pair<Handler3D*, point> extents[4] = {{yHandlers[size_t(k)], s.yPos},
                                                     {yHandlers[size_t(n + k)], s.yNeg},
                                                     {zHandlers[size_t(k)], s.zPos},
                                                     {zHandlers[size_t(n + k)], s.zNeg}};
    for (const auto& [h, v] : extents) {
        h->setXrefO(O);
        h->setPos(O + v);
    }
    for (int axis = 0; axis < 3; ++axis)
        if (Handler3D* h = getRotationHandler(axis, k)) {
            h->setXrefO(O);
            h->setXrefCr(O);
            h->setPos(O + rotationOffset(axis, k));
        }
    if (withRadius) {
        Handler3D* h = radiusHandlers[size_t(k)];
        // The middle of the corner arc lies r * (sqrt(2) - 1) from the corner, and the second
        // factor, 1 / sqrt(2), shares that out over Y and Z. A radius of 2 gives about 0.586 in
        // from either side.
        const float q = float(double(s.r) * 0.41421356237309515 * 0.7071067811865476);
        h->setXrefO(O);
        h->setPos(s.P + s.yPos + s.zPos - (h->getXrefY() + h->getXrefZ()) * q);
    }
    // This call leaves the outlines alone, so the one of the moved section is redone separately.
    rebuild(false);
    rebuildCrossSection(k);
}

float scCurve::applyExtentY(int k, bool refresh) { return applyExtent(false, k, refresh); }

float scCurve::applyExtentZ(int k, bool refresh) { return applyExtent(true, k, refresh); }

// One extent handle of the Y (alongZ false) or Z sides: handle k < n is the
// positive side of point k, k >= n the negative side of point k - n.
float scCurve::applyExtent(bool alongZ, int k, bool refresh)
{
    const int n = count();
    // The result is the old length minus the new one, so growth is negative: a side pulled from 3
    // to 5 returns -2. updateHandler turns it into the step for the other sections.
    const bool positive = k < n;
    const int j = positive ? k : k - n;
    SweptSection& s = sections[size_t(j)];
    Handler3D* ph = pointHandlers[size_t(j)];
    Handler3D* h = alongZ ? zHandlers[size_t(k)] : yHandlers[size_t(k)];
    const point O = ph->getXrefO(), axis = alongZ ? ph->getXrefZ() : ph->getXrefY(), H = h->getHandlerPoint();
    // Without radius handles a Z side keeps room for both corner arcs.
    const float minimum = (alongZ && !withRadius) ? 2.0f * s.r + 0.5f : 0.5f;
    const float along = meshkernel::dot(axis, H - O);
    // Negative sides measure below zero along the axis, hence the mirrored test. With a minimum of
    // 0.5, a negative handle at -0.3 is pushed out to -0.5. Returning 0 gives the other sections
    // no step in a Shift-drag.
    if (positive ? along < minimum : along > -minimum) {
        h->setPos(positive ? O + axis * minimum : O - axis * minimum);
        return 0.0f;
    }
    point& extent = alongZ ? (positive ? s.zPos : s.zNeg) : (positive ? s.yPos : s.yNeg);
    const float old = meshkernel::len(extent);
    extent = H - s.P;
    if (positive) {
        // The turn handle standing beyond this side and the corner handle follow.
        Handler3D* turn = alongZ ? getRotationHandler(0, j) : getRotationHandler(2, j);
        if (turn) turn->setPos(s.P + extent + meshkernel::normalized(extent) * 1.5f);
        if (withRadius) radiusHandlers[size_t(j)]->setPos(s.P + cornerMiddle(j));
    }
    const float change = old - meshkernel::len(extent);
    if (refresh) {
        // An extent changes neither P nor T, so the outline and the tube are enough while the
        // radius stays below its limit.
        if (s.r < s.radiusLimit()) {
            rebuildCrossSection(j);
            makePreview();
        } else {
            applyRadius(j, true, -1.0f);
        }
    }
    return change;
}

float scCurve::applyRadius(int j, bool refresh, float value)
{
    SweptSection& s = sections[size_t(j)];
    if (!withRadius) return s.r;
    Handler3D* h = radiusHandlers[size_t(j)];
    // A negative value asks for the radius to be read from the handle. K is the section's corner
    // and the handle's X axis is the diagonal towards it, so the distance divided by sqrt(2) - 1
    // is the radius: 0.828 gives 2.
    if (value < 0.0f) {
        const point K = s.P + s.yPos + s.zPos;
        value = meshkernel::dot(h->getXrefX(), K - h->getHandlerPoint()) / 0.41421357f;
    }
    // The handle is placed from the limited radius, not the requested one, so a drag beyond the
    // range snaps back. A request of 0.05 becomes 0.1.
    s.r = value < 0.1f ? 0.1f : std::min(value, s.radiusLimit());
    h->setPos(s.P + cornerMiddle(j));
    if (refresh) {
        rebuild(false);
        rebuildCrossSection(j);
    }
    return s.r;
}

void scCurve::turnSection(int k, Handler3D* dragged)
{
    const int n = count();
    SweptSection& s = sections[size_t(k)];
    // The dragged handle already carries the turned axes. The four side lengths are read before
    // the extents are overwritten, because a turn changes their directions and must keep their
    // lengths.
    const point X = dragged->getXrefX(), Y = dragged->getXrefY(), Z = dragged->getXrefZ();
    const point O = pointHandlers[size_t(k)]->getXrefO();
    const float a = s.a(), b = s.b(), c = s.c(), d = s.d();
    pointHandlers[size_t(k)]->setBase(X, Y, Z);
    Handler3D* extents[4] = {yHandlers[size_t(k)], yHandlers[size_t(n + k)], zHandlers[size_t(k)],
                             zHandlers[size_t(n + k)]};
    const point places[4] = {O + Y * a, O - Y * c, O + Z * b, O - Z * d};
    for (int e = 0; e < 4; ++e) {
        extents[e]->setBase(X, Y, Z);
        extents[e]->setPos(places[e]);
    }
    // Indexed by axis as in getRotationHandler: 1.5 beyond the positive Z side, 1.5 along X, 1.5
    // beyond the positive Y side. With b = 2 the first stands 3.5 from O.
    const point turned[3] = {O + Z * (b + 1.5f), O + X * 1.5f, O + Y * (a + 1.5f)};
    for (int axis = 0; axis < 3; ++axis) {
        Handler3D* h = getRotationHandler(axis, k);
        // The dragged handle is the source of the new axes and stays where the drag put it.
        if (!h || h == dragged) continue;
        h->setBase(X, Y, Z);
        h->setPos(turned[axis]);
    }
    if (withRadius) {
        Handler3D* h = radiusHandlers[size_t(k)];
        // applyRadius measures along this handle's X axis, so X has to be the diagonal between the
        // turned Y and Z.
        h->setBase(meshkernel::normalized(Y + Z), Y, Z);
        // The first argument is the corner moved back by the radius along Y, where the arc begins:
        // a = 3, b = 2 and r = 0.5 give 2.5 along Y and 2 along Z.
        h->setPos(s.P + meshkernel::cp_fillet_mid(Y * a + Z * b - Y * s.r, Y, Z, s.r));
    }
    s.yPos = extents[0]->getHandlerPoint() - s.P;
    s.yNeg = extents[1]->getHandlerPoint() - s.P;
    s.zPos = extents[2]->getHandlerPoint() - s.P;
    s.zNeg = extents[3]->getHandlerPoint() - s.P;
    // Derived from the turned sides, so it has to follow the four assignments above.
    s.T = meshkernel::normalized(meshkernel::cross(s.yPos, s.zPos));
    rebuild(false);
    rebuildCrossSection(k);
}

void scCurve::updateHandler(QString handleName)
{
    QString kind;
    int k = 0;
    splitName(handleName, kind, k);
    const int n = count();
    // Steps arrive only from registered handles; without them there is nothing to move.
    if (n < 2 || int(pointHandlers.size()) != n) return;
    const bool shift = scene->isShiftKeyPressed();

    if (kind == QLatin1String("VIEWPAN") || kind == QLatin1String("TRNXY") || kind == QLatin1String("TRNXZ") ||
        kind == QLatin1String("TRNYZ")) {
        if (k >= 0 && k < n) movePointHandles(k);
    } else if (kind == QLatin1String("TRNY") || kind == QLatin1String("TRNZ")) {
        if (k < 0 || k >= 2 * n) return;
        const bool alongY = kind == QLatin1String("TRNY");
        // With Shift the refresh is held back, so the outlines and the tube are redone once, after
        // the other sections have followed.
        const float d = alongY ? applyExtentY(k, !shift) : applyExtentZ(k, !shift);
        if (!shift) return;
        // Turns the length change into a signed move along the axis. Growth by 2 gives d = -2: the
        // step is 2 on the positive side and -2 on the negative one, outward in both cases.
        const float step = k < n ? -d : d;
        // Only handles of the same side follow: with n = 4 and k = 6, m runs from 4 to 7 and j
        // over sections 0 to 3.
        const int first = k < n ? 0 : n;
        for (int m = first; m < first + n; ++m) {
            if (m == k) continue;
            const int j = m - first;
            Handler3D* ph = pointHandlers[size_t(j)];
            const SweptSection& s = sections[size_t(j)];
            const point extent = alongY ? (k < n ? s.yPos : s.yNeg) : (k < n ? s.zPos : s.zNeg);
            const point axis = alongY ? ph->getXrefY() : ph->getXrefZ();
            Handler3D* h = alongY ? yHandlers[size_t(m)] : zHandlers[size_t(m)];
            // applyExtent reads the extent from the handle, so the handle moves first; the call
            // then checks it against that section's own minimum.
            h->setPos(ph->getXrefO() + extent + axis * step);
            if (alongY)
                applyExtentY(m, false);
            else
                applyExtentZ(m, false);
        }
        rebuildPreviewSections();
        makePreview();
    } else if (kind == QLatin1String("TRNX")) {
        if (k < 0 || k >= n || !withRadius) return;
        const float old = sections[size_t(k)].r;
        const float now = applyRadius(k, !shift, -1.0f);
        if (!shift) return;
        // The others change by the same amount, not to the same value: a drag from 2 to 3 gives
        // delta = -1, and a radius of 1.5 becomes 2.5.
        const float delta = old - now;
        for (int j = 0; j < n; ++j)
            if (j != k) applyRadius(j, false, sections[size_t(j)].r - delta);
        rebuildPreviewSections();
        makePreview();
    } else if (kind == QLatin1String("ROTYZ") || kind == QLatin1String("ROTZX") || kind == QLatin1String("ROTXY")) {
        if (k < 0 || k >= n) return;
        // The kind names the plane of the turn and the number its normal, so ROTYZ is 0, the turn
        // about X.
        const int axis = kind == QLatin1String("ROTYZ") ? 0 : kind == QLatin1String("ROTZX") ? 1 : 2;
        if (Handler3D* h = getRotationHandler(axis, k)) turnSection(k, h);
    }
}

void scCurve::highlightedHandler(QString handleName, bool on)
{
    const bool shift = scene->isShiftKeyPressed();
    // A highlight lit with Shift must still go out when Shift is released before the pointer
    // leaves. The flag lets that one further call through and is then cleared.
    if (!shift && !shiftHighlight) return;
    shiftHighlight = shift;
    QString kind;
    int k = 0;
    splitName(handleName, kind, k);
    const int n = count();
    const auto highlight = [on](const std::vector<Handler3D*>& list, int from, int to) {
        for (int i = from; i < to && i < int(list.size()); ++i)
            if (list[size_t(i)]) list[size_t(i)]->setSelected(on);
    };
    // Picks the half of the list on the same side as the hovered handle: with n = 4, k = 5 lights
    // 4 to 7. Radius handles have no second half.
    const int from = k < n ? 0 : n;
    if (kind.contains(QLatin1String("TRNY")))
        highlight(yHandlers, from, from + n);
    else if (kind.contains(QLatin1String("TRNZ")))
        highlight(zHandlers, from, from + n);
    else if (kind.contains(QLatin1String("TRNX")) && withRadius)
        highlight(radiusHandlers, 0, n);
}
