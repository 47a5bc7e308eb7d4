// The banded retainer: bands with holes (preview) and the whole retainer with
// its supports and their loops.
#include <cmath>

#include "Curve3D.h"
#include "Frames.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "MeshComponents.h"
#include "Object3D.h"
#include "SDF/sdf_entities.h"
#include "TimeMeasure.h"
#include "buildcomponents.h"
#include "specialtools.h"
#include "frameworkbuilders.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

// The collector takes each new node here, and the builders in turn never delete a node themselves;
// the node comes back with its own type, so it can be registered inside the expression that uses
// it.
template <class T>
T* reg(SDFGarbageCollector& gc, T* n)
{
    gc.append(n);
    return n;
}

// A zero vector has no direction, so it gives the X axis instead of a division by zero.
point unitOr(const point& v) { return meshkernel::len2(v) > 0.0f ? meshkernel::normalized(v) : point(1, 0, 0); }

// The holes of the markers; a marker that lies on no band is left out and noted.
SDF_union* holeCylinders(SDFGarbageCollector& gc, WorkerMakeFramework* w)
{
    auto* H = reg(gc, new SDF_union());
    for (const Marker3D* mk : w->holeMarkers) {
        if (!mk) continue;
        const float r = mk->getSize();
        const point p = mk->getMarkerPoint();
        bool found = false;
        point n;
        for (const Object3D* o : w->bandSelections) {
            if (!o || !o->mesh || o->mesh->vertices.empty()) continue;
            // A negative id sends the search on to the next band. The first band in selection
            // order that returns an id ends the search, even if a later band lies closer to the
            // marker.
            const int id = o->getNearestPointID(p, r * r);
            if (id < 0) continue;
            Mesh* m = o->mesh;
            // The normals are requested before they are indexed. If the id still has no normal,
            // the marker counts as not found, because the search stops at this band either way.
            m->need_normals(false);
            if (size_t(id) < m->normals.size()) {
                n = m->normals[size_t(id)];
                found = true;
            }
            break;
        }
        if (!found) {
            w->problems << QStringLiteral("Hole %1 lies on no band").arg(mk->getName());
            continue;
        }
        // The hole starts 0.7 below the marker and ends 1.5 above the band's outer offset, so it
        // passes through the shell: with an offset of 0.8 the axis is 0.7 + 2.3 = 3.0 long.
        H->addSDF(*reg(gc, new SDF_Cylinder_Rounded(p - 0.7f * n, p + (w->bandExternalOffset + 1.5f) * n, r, r)));
    }
    return H;
}

// node minus the arch surface at the offset, evaluated inside node's box only.
// and out of the arch as a whole (archKeepOut).
SDF_Base* minusArch(SDFGarbageCollector& gc, SDF_Base& node, const WorkerMakeFramework* w, float offset)
{
    auto* surf = reg(gc, new SDF_SurfDist(w->workingArch, w->workingArchTree, offset));
    surf->setDomainAs(node.getDomain());
    // Both cuts get the same offset, so the arch surface and the arch as a whole are kept off by
    // the same gap.
    return outsideArch(gc, reg(gc, new SDF_difference(node, *surf)), archKeepOut(gc, w, offset));
}

// A support's path where it runs through a crown (a curve between its two
// ends on the bands may cross a neighbouring tooth on its way): cut out by the
// arch there, the bar would fall apart, its end left as a loose piece on the
// band. The points inside the arch, and those next to them whose bar the arch
// would cut into, are moved out from the nearest surface point to a bar's
// radius beyond the gap the arch is kept off by, then smoothed along the path.
std::vector<point> supportPathOutsideArch(SDFGarbageCollector& gc, const WorkerMakeFramework* w, std::vector<point> pts,
                                          float gap)
{
    // With offset 0 the region is the arch itself, and negative values mark points inside it.
    // Without that region, or with fewer than two points, the path is returned unchanged.
    SDF_Base* inside = archKeepOut(gc, w, 0.0f);
    const size_t n = pts.size();
    if (!inside || n < 2) return pts;
    // For a bar radius of 0.8 and a gap of 0.2, clear is 1.0 and reach is 6.0. A point farther
    // than reach from the surface is left where it is.
    const float clear = w->barRadius + gap, reach = 4.0f * clear + 2.0f;
    std::vector<point> lifted(pts);
    std::vector<char> in(n, 0), near(n, 0);
    for (size_t k = 0; k < n; ++k) {
        const point& p = pts[k];
        point c;
        if (!meshkernel::closestPointOnMeshFound(w->workingArch, w->workingArchTree, p, c, reach * reach)) continue;
        const float d = meshkernel::len(c - p);
        in[k] = inside->eval(meshkernel::dvec3(p[0], p[1], p[2])) < 0.0;
        if (!in[k] && d >= clear) continue;
        near[k] = 1;
        // A point exactly on the surface gives no direction to divide by. It still counts as near,
        // but its lifted position is its own.
        if (d <= 0.0f) continue;
        // The difference is reversed for a point inside, so the move leads outwards in both cases.
        // With clear at 1.0, a point 0.4 deep ends 1.05 outside the surface and so travels 1.45.
        lifted[k] = c + (clear + 0.05f) * ((in[k] ? c - p : p - c) / d);
    }
    // Only the runs of near points that hold a point inside are moved.
    std::vector<char> move(n, 0);
    // With near = 0 1 1 1 0 1 and in = 0 0 1 0 0 0, points 1 to 3 are moved as one run, while
    // point 5 stays although the arch is close to it.
    for (size_t a = 0; a < n;) {
        if (!near[a]) {
            ++a;
            continue;
        }
        size_t b = a;
        bool any = false;
        for (; b < n && near[b]; ++b) any = any || in[b];
        if (any)
            for (size_t k = a; k < b; ++k) move[k] = 1;
        a = b;
    }
    for (size_t k = 0; k < n; ++k)
        if (move[k]) pts[k] = lifted[k];
    // Each pass reads pts and writes the copy s, so the result does not depend on the order of k.
    // Points that were not lifted stay fixed and hold the smoothed run in place; the first and
    // last points are never averaged.
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<point> s(pts);
        for (size_t k = 1; k + 1 < n; ++k)
            if (move[k]) s[k] = 0.5f * pts[k] + 0.25f * (pts[k - 1] + pts[k + 1]);
        pts.swap(s);
    }
    return pts;
}

}  // namespace

// Gives the points of a circle of radius e that touches the curve at its point nearest to q and
// lies on the side u points to. The path is empty when there is no curve, no nearest point or too
// small a radius. The start point is not repeated at the end.
std::vector<point> retainerLoopPath(const Curve3D* C, const point& q, const point& u, float e)
{
    std::vector<point> path;
    if (!C || C->getPointsCount() == 0) return path;
    const int g = C->getNearestPointId(q, 0.0f);
    if (g < 0) return path;
    const point t = unitOr(C->getPointById(g - 1) - C->getPointById(g + 2));
    const point m = unitOr(meshkernel::cross(u, t));
    // As m is u x t, this product is u without its component along t. The centre therefore sits e
    // away from the curve at a right angle to it, and the circle meets the curve point at an angle
    // of 270 degrees.
    const point b = unitOr(meshkernel::cross(t, m));
    const point o = C->getPointById(g) + e * b;
    const meshkernel::xform frame =
        meshkernel::WCStoWCS(point(0, 0, 0), point(1, 0, 0), point(0, 1, 0), o, t, b);
    // The points are about 0.1 apart along the circle: e = 1.3 gives 8.168 / 0.1, cut down to 81
    // points. Below a radius of about 0.016 not even one point is left.
    const int n = int(double(e) * 2.0 * M_PI / double(0.1f));
    if (n < 1) return path;
    path.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const float theta = float(i) * 2.0f * float(M_PI) / float(n);
        path.push_back(frame * point(e * std::cos(theta), e * std::sin(theta), 0.0f));
    }
    return path;
}

WorkerMakeFramework* workerRetainerHoled(WorkerMakeFramework* w)
{
    TimeMeasure tm;
    // Cleared before the checks, so that an early return cannot leave an earlier result in place.
    // The old mesh is not deleted here.
    w->frameWork = nullptr;
    if (!w->workingArch || !w->workingArchTree) {
        w->problems << QStringLiteral("No working arch");
        return w;
    }
    w->workingArch->need_adjacentfaces(false);
    {
        // The nodes must last until meshNode has evaluated them, so the collector spans the whole
        // build; the finished mesh is used after this block.
        SDFGarbageCollector gc;
        std::vector<BandMesh> bands = fixBands(w->bandSelections, w->workingArch, w->refinedArch);
        auto* P = reg(gc, new SDF_union());
        // Each index takes the first band that matches it, and a second band of the same index is
        // not added. Indices 0 and 1 use the band offsets, 2 and 3 the extension offsets.
        for (int idx : {0, 2, 1, 3})
            for (BandMesh& b : bands) {
                if (!b.mesh || selectionIndexOfName(b.name) != idx) continue;
                const bool band = idx < 2;
                P->addSDF(*reg(gc, new SDF_OffsetCustom(b.mesh, band ? w->bandExternalOffset : w->extensionExternalOffset,
                                                        band ? w->bandInternalOffset : w->extensionInternalOffset)));
                delete b.mesh;
                // The null marks the band as used, so the later passes over the indices skip it.
                b.mesh = nullptr;
                break;
            }
        freeBands(bands);
        if (P->isValid()) {
            SDF_union* H = holeCylinders(gc, w);
            // Without a valid hole the bands go on as they are, since there is nothing to
            // subtract.
            SDF_Base* holed = H->isValid() ? reg(gc, new SDF_difference_rounded(*P, *H, 0.2f)) : static_cast<SDF_Base*>(P);
                w->frameWork = meshNode(*minusArch(gc, *holed, w, w->bandInternalOffset), cellSizeFor(w));
        }
    }
    if (w->frameWork) meshkernel::keepLargerClusters(w->frameWork, 200);
    tm.notify("-> workerRetainerHoled build time", true);
    return w;
}

// Builds two separate meshes. J, blended with a radius of 0.5, becomes the framework and holds the
// main bands and the arms that join them; K becomes the supports and holds the bands of index 2
// and 3, the bars, their loops and the remaining arms.
WorkerMakeFramework* workerRetainerFull(WorkerMakeFramework* w)
{
    TimeMeasure tm;
    w->frameWork = nullptr;
    w->supports = nullptr;
    if (!w->workingArch || !w->workingArchTree) {
        w->problems << QStringLiteral("No working arch");
        return w;
    }
    w->workingArch->need_adjacentfaces(false);
    const double cell = cellSizeFor(w);
    {
        SDFGarbageCollector gc;
        std::vector<BandMesh> bands = fixBands(w->bandSelections, w->workingArch, w->refinedArch);
        auto* J = reg(gc, new SDF_union_rounded(0.5f));
        auto* K = reg(gc, new SDF_union());
        for (BandMesh& b : bands) {
            if (!b.mesh) continue;
            const int idx = selectionIndexOfName(b.name);
            auto* node = reg(gc, new SDF_OffsetCustom(b.mesh, w->bandExternalOffset, w->bandInternalOffset));
            delete b.mesh;
            b.mesh = nullptr;
            (idx == 2 || idx == 3 ? static_cast<SDF_union*>(K) : J)->addSDF(*node);
        }
        freeBands(bands);
        SDF_union* H = holeCylinders(gc, w);
        const point u = w->upperWorkingArch ? point(0, -1, 0) : point(0, 1, 0);
        for (size_t j = 0; j < w->barCurves.size(); ++j) {
            const Curve3D* c = w->barCurves[j];
            // The gap equals the offset at which the supports are later cut from the arch, so a
            // lifted path keeps its full bar section after that cut.
            if (SDF_Base* t = tubeNode(gc, supportPathOutsideArch(gc, w, curvePolyline(c, false), 2.0f * w->bandInternalOffset),
                                       w->barRadius))
                K->addSDF(*t);
            // Anchors belong to bar curves by index, and a curve beyond the end of the list gets
            // no loop. The extra 0.5 on the radius is the free opening left inside the loop's
            // tube.
            if (j < w->loopAnchors.size())
                if (SDF_Base* t = tubeNode(gc, retainerLoopPath(c, w->loopAnchors[j], u, w->barRadius + 0.5f),
                                           w->barRadius))
                    K->addSDF(*t);
        }
        for (size_t i = 0; i < w->addArmCurves.size(); ++i) {
            const float ri = i < w->addArmRadii.size() ? w->addArmRadii[i] : w->armsRadius;
            std::vector<point> pts = curvePolyline(w->addArmCurves[i], true);
            if (pts.empty()) continue;
            // The ends are tested on the full curve, before the clipping below can take them away.
            // Only an arm with both ends at a main band joins the framework; bands of index 2 and
            // 3 do not count.
            bool atStart = false, atEnd = false;
            for (const Object3D* o : w->bandSelections) {
                if (!o || !o->mesh || o->mesh->vertices.empty()) continue;
                const int idx = selectionIndexOfName(o->getName());
                if (idx == 2 || idx == 3) continue;
                if (o->getNearestPointID(pts.front(), ri) >= 0) atStart = true;
                if (o->getNearestPointID(pts.back(), ri) >= 0) atEnd = true;
            }
            pts = clipCurveOutsideBands(pts, w->bandSelections, w->bandInternalOffset, ri);
            if (SDF_Base* t = tubeNode(gc, pts, ri)) (atStart && atEnd ? static_cast<SDF_union*>(J) : K)->addSDF(*t);
        }
        // An empty group gives null, so its output mesh stays null instead of being built from
        // nothing.
        auto holed = [&](SDF_union* X) -> SDF_Base* {
            if (!X->isValid()) return nullptr;
            return H->isValid() ? reg(gc, new SDF_difference_rounded(*X, *H, 0.2f)) : static_cast<SDF_Base*>(X);
        };
        if (SDF_Base* JH = holed(J)) w->frameWork = meshNode(*minusArch(gc, *JH, w, w->bandInternalOffset), cell);
        if (SDF_Base* KH = holed(K))
            w->supports = meshNode(*minusArch(gc, *KH, w, 2.0f * w->bandInternalOffset), cell);
        if (w->supports) meshkernel::keepLargerClusters(w->supports, 200);
        if (w->frameWork) meshkernel::keepLargerClusters(w->frameWork, 200);
    }
    tm.notify("-> workerRetainerFull build time", true);
    return w;
}
