/*
 * Turns a list of control points into a sampled, coloured curve in the scene and bends it clear of
 * a model and obstacles. rebuild() is the centre: it syncs handles and control points,
 * interpolates, tests the samples for collisions and replaces the scene curve. The conforming
 * methods read the sample colours and collision stretches it leaves, edit the control points and
 * rebuild again. rebuild(true) makes new handles from the control points, while rebuild(false)
 * copies the handle positions over them. insertPoint() and removePoint() do not rebuild, so the
 * curve lags behind the list until the caller does.
 */
#include "sceditablecurve.h"

#include <QDebug>
#include <algorithm>
#include <cfloat>

#include "ArmCurveGeometry.h"
#include "Curve3D.h"
#include "KDtree.h"
#include "Marker3D.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "customopenglscene.h"
#include "utils.h"
#include "commandkit.h"
#include "SceneMath.h"

using meshkernel::point;

namespace {

using scenemath::colourOf;

}  // namespace

// Fills in everything the collision test reads before the closing rebuild(true), which already
// draws and tests the curve. Obstacle trees are kept as raw pointers, so the obstacle objects must
// stay alive as long as the tool rebuilds.
scEditableCurve::scEditableCurve(const QString& toolName, bool isRounded, std::vector<point> points,
                                 const QString& lineName, const QColor& lineColor, float pathRadius,
                                 float armDistance, float armRadius, Object3D* archModel,
                                 const std::vector<Object3D*>& obstacles, CustomOpenGLScene* s, bool fromStart,
                                 std::vector<point> ups, float width, float height)
    : SpecialConstructor(toolName, s), curveName(lineName), rounded(isRounded), checkFromStart(fromStart)
{
    if (Curve3D* old = scene->getCurveByName(curveName)) scene->removeCurve(old, false);
    controlPoints = std::move(points);
    model = archModel;
    for (Object3D* o : obstacles)
        if (o && o->getKdTree()) obstacleTrees.push_back(o->getKdTree());
    maxPathRadius = pathRadius;
    // Kept squared for the collision query and the tree searches; code that needs the plain length
    // takes the square root again.
    armDistanceSquared = armDistance * armDistance;
    armRadiusSquared = armRadius * armRadius;
    upVectors = std::move(ups);
    sectionWidth = width;
    sectionHeight = height;
    // Mesh distances are gathered only here and only for a curve with a cross-section. A curve
    // made without one is tested through the model's own surface distance instead (see rebuild()).
    if (sectionWidth > 0.0f && sectionHeight > 0.0f) {
        if (model) meshDistances.push_back(model->getMeshDistance());
        for (Object3D* o : obstacles)
            if (o) meshDistances.push_back(o->getMeshDistance());
        sectionReach = meshkernel::sectionReachOf(sectionWidth, sectionHeight);
    }
    // A name containing "armAdd" frees both end points, so they get handles too, and has the
    // collision test start at the first sample. Otherwise both ends are fixed.
    additional = curveName.contains(QStringLiteral("armAdd"));
    firstFixed = lastFixed = !additional;
    if (additional) checkFromStart = true;
    color = lineColor;
    collisionColor = QColor(Qt::red);
    rebuild(true);
}

scEditableCurve::~scEditableCurve()
{
    // Only the handles are taken out here; removing the curve is left to clean().
    if (scene) scene->removeSpecialConstructorHandlers(this);
}

// A fixed end gets no handle, so handle k belongs to control point k + 1 when the first point is
// fixed and to point k otherwise. rebuild(false) relies on the same offset when it reads the
// handles back.
void scEditableCurve::registerHandles()
{
    scene->removeSpecialConstructorHandlers(this);
    handles.clear();
    const int n = int(controlPoints.size());
    const int first = firstFixed ? 1 : 0;
    const int end = n - (lastFixed ? 1 : 0);
    for (int i = first; i < end; ++i) {
        const point& p = controlPoints[size_t(i)];
        handles.push_back(scene->setSpecialConstructorHandler(this, VIEWPAN, i, p, point(1, 0, 0), point(0, 1, 0),
                                                              point(0, 0, 1), p, 0.3f, true, point(0, 0, 0)));
    }
}

void scEditableCurve::rebuild(bool recreateHandles)
{
    // The old curve goes before the point count is checked, so a list of fewer than two points
    // ends with no curve in the scene and a null pointer, which the other methods test for.
    if (curve) {
        scene->removeCurve(curve, false);
        curve = nullptr;
    }
    const int n = int(controlPoints.size());
    if (n < 2) {
        scene->update();
        return;
    }
    // Two points give a straight line of degree 1, and closing it is ignored because it would only
    // run back over itself.
    const bool closedLine = closed && n != 2;
    const int degree = n == 2 ? 1 : 3;

    if (recreateHandles) {
        registerHandles();
    } else {
        const int first = firstFixed ? 1 : 0;
        // Bounded by the movable points and by the handles, as either may be fewer. With five
        // points and both ends fixed, handles 0 to 2 write points 1 to 3 and the ends keep their
        // values.
        for (int k = 0; first + k < n - (lastFixed ? 1 : 0) && k < int(handles.size()); ++k)
            controlPoints[size_t(first + k)] = handles[size_t(k)]->getHandlerPoint();
    }

    std::vector<point> polygon;
    std::vector<bool> corners;
    if (rounded) {
        meshkernel::roundPolygonCorners(controlPoints, maxPathRadius, polygon, corners);
    } else {
        polygon = controlPoints;
        // Without rounding, every control point is passed on as a corner.
        corners.assign(polygon.size(), true);
    }
    std::vector<point> samples;
    interpolateCurveWithCorners(samples, polygon, corners, degree, closedLine, false, 0.1f);
    const int m = int(samples.size());

    const point base = colourOf(color);
    const point hitColour = colourOf(collisionColor);
    std::vector<point> colours(size_t(m), base);
    std::vector<point> up;
    if (sectionWidth > 0.0f) up = meshkernel::transportUpVectors(samples, upVectors);

    QColor uniform = color;
    stretches.clear();
    meshkernel::KDtree* modelTree = model ? model->getKdTree() : nullptr;
    // Obstacles are tested only when there is a model as well; without one, the whole curve keeps
    // its base colour and the stretches stay empty.
    if (model && (modelTree || !obstacleTrees.empty())) {
        meshkernel::CurveCollisionQuery query;
        query.modelTree = modelTree;
        if (sectionWidth <= 0.0f || sectionHeight <= 0.0f) query.modelSurface = model->getMeshDistance();
        query.obstacleTrees.assign(obstacleTrees.begin(), obstacleTrees.end());
        query.obstacleCheck = obstacleCheck;
        query.armDistanceSquared = armDistanceSquared;
        query.armRadiusSquared = armRadiusSquared;
        query.sectionWidth = sectionWidth;
        query.sectionHeight = sectionHeight;
        query.sectionReach = sectionReach;
        query.distances.assign(meshDistances.begin(), meshDistances.end());
        // Samples in [from, to) are tested. A fixed end leaves out the last 23: of 200 samples,
        // 177 to 199 stay untested. The first ten are skipped unless the curve is rounded and
        // either starts at a fixed point or is to be checked from its start.
        int from = (rounded && (firstFixed || checkFromStart)) ? 0 : 10;
        int to = lastFixed ? m - 23 : m;
        // Joint lengths narrow the range further, measured in a straight line from the end sample.
        // Each loop stops at the first sample outside that radius, so a curve that later bends
        // back into it is still tested there.
        while (jointStart > 0.0f && from < m && meshkernel::dist(samples[0], samples[size_t(from)]) <= jointStart)
            ++from;
        while (jointEnd > 0.0f && to > 0 && meshkernel::dist(samples[size_t(m - 1)], samples[size_t(to - 1)]) <= jointEnd)
            --to;
        const std::vector<char> hit = meshkernel::findCurveCollisions(samples, up, from, to, query);
        stretches = meshkernel::collisionStretches(samples, hit, query, up);
        bool any = false;
        for (int i = 0; i < m; ++i)
            if (hit[size_t(i)]) {
                colours[size_t(i)] = hitColour;
                any = true;
            }
        // The uniform colour doubles as the collision flag that conformeCurve() reads. An
        // additional arm keeps its own colour and shows collisions in its sample colours alone.
        if (!additional && any) uniform = collisionColor;
    }

    curve = scene->setCurve(samples, colours, uniform, curveName, false);
    curve->setAlwaysVisible(true);
    // Emitted once the new curve is stored, so a connected slot that queries the tool finds the
    // current state.
    emit curveChanged();
    scene->update();
}

point scEditableCurve::getDefPoint(int i) const
{
    // The origin stands for an index out of range, so a caller cannot tell it from a control point
    // that really lies there.
    if (i < 0 || i >= int(controlPoints.size())) return point(0, 0, 0);
    return controlPoints[size_t(i)];
}

int scEditableCurve::nearestSample(point p) const { return curve ? curve->getNearestPointId(p, 0.0f) : -1; }

float scEditableCurve::signedDistance(point p) const
{
    // Negative inside the model. Without a model the result is FLT_MAX, so no "too close"
    // comparison succeeds.
    return model ? model->getPointDistanceFromObject(p, 0.0f, true) : FLT_MAX;
}

point scEditableCurve::nearestModelVertex(point p) const
{
    point q = p;
    if (model) model->getNearestPoint(p, q, 0.0f, false);
    return q;
}

// Places p by its order along the curve: before the first control point whose nearest sample is
// not earlier than p's. With control points at samples 0, 40 and 90 and p nearest to 55, the index
// is 2. The current curve must therefore belong to the current control points, or to those plus a
// few just inserted.
int scEditableCurve::insertPoint(point p)
{
    if (!curve || controlPoints.empty()) return -1;
    const int k = nearestSample(p);
    const int n = int(controlPoints.size());
    int at = -1;
    for (int i = 0; i < n; ++i) {
        const int own = nearestSample(controlPoints[size_t(i)]);
        if (own < k) continue;
        // Nearest to the last sample, which is the last control point's own: p
        // lies at or beyond the end of the line, not before its last point.
        if (i == n - 1 && own == k && k == curve->getPointsCount() - 1) return -1;
        at = i;
        break;
    }
    if (at < 0) return -1;
    if (model) {
        const float armDistance = std::sqrt(armDistanceSquared);
        const float d = signedDistance(p);
        // The target lies 0.1 beyond the limit: for an arm distance of 1, a point at 0.4 is pushed
        // with a target of 1.1.
        if (d < armDistance) p = meshkernel::pushOutFromVertex(p, nearestModelVertex(p), d, armDistance + 0.1f);
    }
    controlPoints.insert(controlPoints.begin() + at, p);
    // The clean-up may drop points and shift indices, so no index is returned then. The list may
    // still have changed; a caller that needs to know compares it before and after.
    if (meshkernel::cleanRedundantPoints(controlPoints, 0.04f)) return -1;
    return at;
}

void scEditableCurve::removePoint(int i)
{
    if (i < 0 || i >= int(controlPoints.size())) return;
    controlPoints.erase(controlPoints.begin() + i);
}

void scEditableCurve::addSegment(bool atEnd)
{
    if (!curve || curve->getPointsCount() < 2) return;
    const int m = curve->getPointsCount();
    const point a = atEnd ? curve->getPointById(m - 1) : curve->getPointById(0);
    const point b = atEnd ? curve->getPointById(m - 2) : curve->getPointById(1);
    // Extends the line by 2 in the direction of its last two samples: from 9.9 and 10 on the x
    // axis the new point lands at 12. Coinciding samples give no direction, so the x axis is used.
    const point offset = a == b ? point(2, 0, 0) : meshkernel::normalized(a - b) * 2.0f;
    if (atEnd)
        controlPoints.push_back(a + offset);
    else
        controlPoints.insert(controlPoints.begin(), a + offset);
    rebuild(true);
}

// At least two points must remain, the fewest that rebuild() draws a curve from.
bool scEditableCurve::canRemoveSegment() const { return controlPoints.size() >= 3; }

void scEditableCurve::removeSegment()
{
    if (!canRemoveSegment()) return;
    controlPoints.pop_back();
    rebuild(true);
}

void scEditableCurve::movePoint(QString markerName, point p)
{
    if (Marker3D* marker = scene->getMarkerByName(markerName)) marker->setPos(p.data());
    rebuild(true);
}

void scEditableCurve::resetPoints()
{
    scene->removeSpecialConstructorHandlers(this);
    controlPoints.clear();
    handles.clear();
    // With the list empty this only takes the old curve out of the scene and updates it.
    rebuild(false);
}

void scEditableCurve::setCurveClosed(bool c)
{
    closed = c;
    rebuild(true);
}

// The index is not needed because rebuild(false) reads back all handles. It also keeps the handle
// objects, including the one being dragged.
void scEditableCurve::updateHandler(int) { rebuild(false); }

void scEditableCurve::transformHandlerCompleted(int index)
{
    if (index < 0) scene->updateMessage(QString());
}

void scEditableCurve::changeDefPoint(int i, point p)
{
    if (i < 0 || i >= int(controlPoints.size())) return;
    controlPoints[size_t(i)] = p;
    rebuild(false);
}

void scEditableCurve::setDefPoints(std::vector<point> points)
{
    controlPoints = std::move(points);
    // The number of points may differ from before, so the old handles no longer match and are made
    // anew.
    rebuild(true);
}

void scEditableCurve::setSectionHeight(float h)
{
    // A curve built without a section cannot gain one here, as its mesh distances were never
    // gathered.
    if (sectionWidth <= 0.0f || sectionHeight <= 0.0f || h <= 0.0f) return;
    sectionHeight = h;
    sectionReach = meshkernel::sectionReachOf(sectionWidth, sectionHeight);
    rebuild(false);
}

void scEditableCurve::changeArmParams(float pathRadius, float armDistance)
{
    maxPathRadius = pathRadius;
    armDistanceSquared = armDistance * armDistance;
    rebuild(false);
}

void scEditableCurve::changeHandlerType(int k, point X, point Y, point Z, HANDLERTYPE kind)
{
    if (k < 0 || k >= int(handles.size())) return;
    // Read before the removal, since the old handle must not be used after it.
    const point at = handles[size_t(k)]->getHandlerPoint();
    scene->removeSpecialConstructorHandler(this, handles[size_t(k)]);
    handles[size_t(k)] = scene->setSpecialConstructorHandler(this, kind, k, at, X, Y, Z, at, 0.3f, true, point(0, 0, 0));
}

void scEditableCurve::setCollisionColor(const QColor& c)
{
    collisionColor = c;
    rebuild(false);
}

void scEditableCurve::setVisible(bool visible)
{
    if (curve) curve->setVisible(visible);
    // Hiding the curve hides its handles too; showing it leaves them as they are, for
    // setHandlersVisible() to switch.
    if (!visible) setHandlersVisible(false);
}

void scEditableCurve::setHandlersVisible(bool visible)
{
    for (Handler3D* h : handles) h->setVisible(visible);
}

void scEditableCurve::clean()
{
    if (curve) scene->removeCurve(curve, false);
    curve = nullptr;
}

void scEditableCurve::cleanSupportEntites()
{
    scene->removeSpecialConstructorHandlers(this);
    // With no handles listed, a later rebuild(false) leaves the control points untouched.
    handles.clear();
}

Curve3D* scEditableCurve::getCurve() const
{
    // Not a plain getter: each call adds another curve to the scene under a fresh name, in the
    // base colour without collision marks. The tool's working curve is not handed out.
    if (!curve) return nullptr;
    return scene->setCurve(curve->getTessellation(false), color, scene->uniqueCurveName(QStringLiteral("armCurve")),
                           false);
}

point scEditableCurve::interpUp(int i, int n) const { return meshkernel::interpolateUpVector(upVectors, i, n); }

// ---------------------------------------------------------------- conforming

std::vector<point> scEditableCurve::sampleColours() const
{
    // The colours carry the collision result of the last rebuild(); colourRuns() turns them into
    // half-open sample ranges.
    std::vector<point> colours;
    if (!curve) return colours;
    colours.reserve(size_t(curve->getPointsCount()));
    for (int i = 0; i < curve->getPointsCount(); ++i) colours.push_back(curve->getPointColorById(i));
    return colours;
}

// The sample of the first collision run nearest to (or deepest inside) the
// model; -1 without a run.
int scEditableCurve::deepestOfFirstRun() const
{
    if (!curve || curve->getPointsCount() < 2) return -1;
    const auto runs = meshkernel::colourRuns(sampleColours());
    if (runs.empty()) return -1;
    int best = -1;
    float bestDistance = FLT_MAX;
    for (int i = runs.front().first; i < runs.front().second; ++i) {
        const float d = signedDistance(curve->getPointById(i));
        // The test for best < 0 accepts the first sample even when its distance is FLT_MAX, so a
        // run always yields a sample.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// Takes the closest pair from the first stretch that has an obstacle vertex within the arm radius;
// stretches that touch only the model are passed over. The outputs are written only when the
// result is true.
bool scEditableCurve::deepestObstacleContact(point& sample, point& vertex) const
{
    if (!curve) return false;
    for (const meshkernel::CollisionStretch& c : stretches) {
        float best = FLT_MAX;
        for (int i = c.from; i < c.to && i < curve->getPointsCount(); ++i) {
            const point s = curve->getPointById(i);
            for (const meshkernel::KDtree* tree : obstacleTrees)
                if (const float* v = tree->closest_to_pt(s, armRadiusSquared)) {
                    const point q(v[0], v[1], v[2]);
                    if (meshkernel::dist2(s, q) < best) {
                        best = meshkernel::dist2(s, q);
                        sample = s;
                        vertex = q;
                    }
                }
        }
        if (best < FLT_MAX) return true;
    }
    return false;
}

// Removes the first inner control point with a sample of the collision colour
// within 0.3 mm; false when none qualifies.
bool scEditableCurve::removeCollidingControlPoint()
{
    if (!curve || !curve->getKDtree()) return false;
    const point hitColour = colourOf(collisionColor);
    const meshkernel::KDtree* tree = curve->getKDtree();
    std::vector<const float*> near;
    for (int i = 1; i + 1 < int(controlPoints.size()); ++i) {
        near.clear();
        tree->find_n_closest_to_pt(near, controlPoints[size_t(i)].data(), 0.3f);
        for (const float* s : near)
            if (curve->getPointColorById(tree->getIndex(s)) == hitColour) {
                // The rebuild replaces the curve and with it the tree and the sample pointers in
                // near, so the search ends here and the caller starts it again.
                controlPoints.erase(controlPoints.begin() + i);
                rebuild(true);
                return true;
            }
    }
    return false;
}

// Works in three stages: repeated passes against the model alone, then insertions that lead the
// line around obstacles, then shifts of the control points beside whatever still collides. Later
// stages depend on the stretches that a rebuild with obstacleCheck on has left.
void scEditableCurve::conformeCurve(bool simplify, bool pushOut, bool removeInRed, bool refine, bool thinOut,
                                    bool verbose)
{
    if (!model) return;
    const float margin = std::sqrt(armDistanceSquared) + 0.05f;
    const QColor blue(Qt::blue);
    // Off during the passes and on again right after them. A return added in between would leave
    // obstacles ignored in later rebuilds.
    obstacleCheck = false;
    rebuild(true);

    int passes = 0;
    bool changed = true;
    // A pass repeats while any step changed something. The steps can undo each other, thinning
    // merging what refinement added, so the count is capped at 50.
    while (changed && passes < 50) {
        changed = false;
        ++passes;
        if (verbose) qDebug().noquote() << QStringLiteral("conform pass %1 of %2").arg(passes).arg(getName());

        if (simplify && meshkernel::dropClosePoints(controlPoints, 0.4f)) changed = true;

        if (pushOut) {
            const int n = int(controlPoints.size());
            for (int i = 1; i + 1 < n; ++i) {
                point& P = controlPoints[size_t(i)];
                const float d = signedDistance(P);
                // With an arm distance of 1 the margin is 1.05 and the usual target 1.06, slightly
                // beyond the limit that triggers a push. The last inner point has a smaller target
                // of its own.
                if (d >= margin) continue;
                const float r = i == n - 2 ? 0.5f * margin + 0.01f : margin + 0.01f;
                P = meshkernel::pushOutFromVertex(P, nearestModelVertex(P), d, r);
                changed = true;
            }
        }
        // The steps below read sample colours, which must belong to the moved points.
        if (changed) rebuild(true);

        if (removeInRed && curve && curve->getUniformColor() != blue) {
            bool removed = false;
            while (removeCollidingControlPoint()) removed = true;
            if (removed) changed = true;
            if (curve && curve->getUniformColor() != blue) {
                // The centre of each colliding run becomes a control point; run [10, 14) averages
                // samples 10 to 13. All centres are collected first and inserted against the same
                // curve, as insertPoint() does not rebuild.
                std::vector<point> centroids;
                for (const auto& [from, to] : meshkernel::colourRuns(sampleColours())) {
                    point sum(0, 0, 0);
                    for (int i = from; i < to; ++i) sum += curve->getPointById(i);
                    centroids.push_back(sum / float(to - from));
                }
                for (const point& c : centroids) insertPoint(c);
                rebuild(true);
                changed = true;
            }
        }

        if (refine && curve)
            for (int attempt = 0; attempt < 10; ++attempt) {
                const int deepest = deepestOfFirstRun();
                if (deepest < 0) break;
                // insertPoint() pushes the sample out to the arm distance, which bends the line
                // away there. The rebuild then recolours it, so the next attempt sees the runs
                // that are left.
                insertPoint(curve->getPointById(deepest));
                rebuild(true);
                changed = true;
            }

        if (thinOut && controlPoints.size() >= 6) {
            const meshkernel::ThinOutPlan plan = meshkernel::planThinOut(controlPoints, 1.5f);
            if (!plan.midpoints.empty()) {
                thinOutPairs(plan);
                changed = true;
            }
        }
    }

    obstacleCheck = true;
    rebuild(true);

    // The passes above look at the model alone; the line is kept off the
    // expander as well. Where it touches an expander part, the sample nearest
    // to the part becomes a control point moved away from it to the arm radius
    // and 0.1 more, 0.1 further at every new attempt (the rounding of the
    // corners cuts a little into each).
    if (refine)
        for (int attempt = 0; attempt < 10; ++attempt) {
            point sample, vertex;
            if (!deepestObstacleContact(sample, vertex)) break;
            const point away = sample == vertex ? point(1, 0, 0) : meshkernel::normalized(sample - vertex);
            const std::vector<point> before = controlPoints;
            // For an arm radius of 1.5 the attempts aim at 1.6, 1.7 and so on up to 2.5 from the
            // vertex.
            insertPoint(vertex + away * (std::sqrt(armRadiusSquared) + 0.1f * float(attempt + 1)));
            // An unchanged list would give the same contact again, so further attempts are
            // pointless.
            if (controlPoints == before) break;
            rebuild(true);
        }

    // The steps above keep the control points off the model, but the line
    // between them still cuts into a convex surface (the lingual side of a
    // crown) and the rounding of each corner takes it back towards the model;
    // the thinning then merges the points the refinement added. What is left is
    // cleared by moving the control points next to each colliding stretch.
    if (refine) pushStretchesClear(20);
}

void scEditableCurve::setJoints(float start, float end)
{
    // Negative lengths become 0, which switches off the narrowing of the tested range at that end.
    jointStart = std::max(start, 0.0f);
    jointEnd = std::max(end, 0.0f);
    rebuild(false);
}

// Each round moves the control points on either side of every colliding stretch and rebuilds. True
// means no stretch is left; false means there is no curve, nothing could be moved, or stretches
// remain after the last round. holdEnds keeps both end points in place even where they are
// movable.
bool scEditableCurve::pushStretchesClear(int rounds, bool holdEnds)
{
    for (int round = 0; round < rounds; ++round) {
        if (!curve) return false;
        if (stretches.empty()) return true;
        const int n = int(controlPoints.size());
        const int firstMovable = firstFixed || holdEnds ? 1 : 0, endMovable = n - (lastFixed || holdEnds ? 1 : 0);
        std::vector<int> own(static_cast<size_t>(n), 0);
        for (int i = 0; i < n; ++i) own[size_t(i)] = nearestSample(controlPoints[size_t(i)]);
        std::vector<point> shift(size_t(n), point(0, 0, 0));
        // Grows by 0.05 a round, from 0.05 in the first to 1 in the twentieth, so stubborn
        // stretches get a stronger push.
        const float extra = 0.05f * float(round + 1);
        for (const meshkernel::CollisionStretch& c : stretches) {
            if (c.deepest < 0 || c.away == point(0, 0, 0)) continue;
            // A sample inside the model leaves it on the far side of its nearest vertex.
            const bool inside = c.model && signedDistance(curve->getPointById(c.deepest)) < 0.0f;
            // A depth of 0.3 in the first round gives a move of 0.35 along away, or 0.35 against
            // it when the sample is inside the model.
            const point move = c.away * ((inside ? -1.0f : 1.0f) * (std::max(c.depth, 0.0f) + extra));
            // The control points whose pieces of line hold the sample.
            int before = -1, after = -1;
            // With own samples 0, 40 and 90 and the deepest at 55, before is 1 and after is 2. A
            // control point exactly on the sample is both.
            for (int i = 0; i < n; ++i) {
                if (own[size_t(i)] <= c.deepest) before = i;
                if (own[size_t(i)] >= c.deepest && after < 0) after = i;
            }
            // A point next to several stretches takes the largest move, not the sum, which could
            // throw it far off the line.
            for (int i : {before, after})
                if (i >= firstMovable && i < endMovable &&
                    meshkernel::dot(move, move) > meshkernel::dot(shift[size_t(i)], shift[size_t(i)]))
                    shift[size_t(i)] = move;
        }
        bool moved = false;
        for (int i = 0; i < n; ++i)
            if (!(shift[size_t(i)] == point(0, 0, 0))) {
                controlPoints[size_t(i)] += shift[size_t(i)];
                moved = true;
            }
        // Only held ends or stretches without a direction are left, so a rebuild would give the
        // same curve.
        if (!moved) return false;
        rebuild(true);
    }
    return stretches.empty();
}

// Replaces every planned pair by its midpoint. The pairs and the midpoints are
// found again by position after the insertions: an insertion shifts the
// indices, and its near-duplicate clean-up may drop a point (the midpoint
// itself when it lies within 0.2 mm of the pair's first point, which then
// stands for the pair).
void scEditableCurve::thinOutPairs(const meshkernel::ThinOutPlan& plan)
{
    struct Pair {
        point first, second, middle;
        bool inserted = false;
    };
    std::vector<Pair> pairs;
    // Positions are copied while the plan's indices still fit the list. Each midpoint owns two
    // indices, the odd one naming the pair's first point: midpoint 1 uses indices[3] and
    // indices[2].
    for (size_t j = 0; j < plan.midpoints.size(); ++j)
        pairs.push_back({controlPoints[size_t(plan.indices[2 * j + 1])], controlPoints[size_t(plan.indices[2 * j])],
                         plan.midpoints[j]});
    const auto contains = [](const std::vector<point>& list, const point& p) {
        return std::find(list.begin(), list.end(), p) != list.end();
    };
    for (Pair& pair : pairs) {
        const std::vector<point> before = controlPoints;
        insertPoint(pair.middle);
        for (const point& p : controlPoints)
            if (!contains(before, p)) {
                pair.middle = p;  // where the insertion put it (pushed out of the model)
                pair.inserted = true;
            }
        // The next insertion orders its point by samples, so the curve must already include this
        // one.
        rebuild(true);
    }
    std::vector<point> doomed;
    for (const Pair& pair : pairs) {
        // If the midpoint survived, both points of the pair go. If it did not but the first point
        // is still there, only the second goes. With neither left, nothing is removed for this
        // pair.
        const bool middleKept = pair.inserted && contains(controlPoints, pair.middle);
        if (middleKept) doomed.push_back(pair.first);
        if (middleKept || contains(controlPoints, pair.first)) doomed.push_back(pair.second);
    }
    std::vector<int> indices;
    for (const point& p : doomed) {
        const auto it = std::find(controlPoints.begin(), controlPoints.end(), p);
        if (it != controlPoints.end()) indices.push_back(int(it - controlPoints.begin()));
    }
    // Highest index first, so an erasure does not shift those still to come; a point shared by two
    // pairs is listed twice and must go once. Thus 2, 5, 5 becomes 5, 2.
    std::sort(indices.begin(), indices.end(), std::greater<int>());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    for (int index : indices) {
        removePoint(index);
        rebuild(true);
    }
}

// Leaves skip control points at each end untouched by the push-out. Both phases share one budget
// of 50: after 12 push-out passes, 38 refinements remain.
void scEditableCurve::conformeAddCurve(bool pushOut, bool refine, bool verbose, int skip)
{
    if (!model) return;
    const float margin = std::sqrt(armDistanceSquared) + 0.2f;
    int used = 0;
    if (pushOut) {
        bool changed = true;
        while (changed && used < 50) {
            changed = false;
            ++used;
            if (verbose) qDebug().noquote() << QStringLiteral("push-out pass %1 of %2").arg(used).arg(getName());
            const int n = int(controlPoints.size());
            for (int i = skip; i < n - skip; ++i) {
                point& P = controlPoints[size_t(i)];
                const float d = signedDistance(P);
                if (d >= margin) continue;
                P = meshkernel::pushOutFromVertex(P, nearestModelVertex(P), d, margin + 0.05f);
                changed = true;
            }
        }
        // One rebuild is enough here, since the push-out measures against the model and never
        // reads the curve.
        rebuild(true);
    }
    if (refine)
        for (int attempt = used; attempt < 50; ++attempt) {
            const int deepest = deepestOfFirstRun();
            if (deepest < 0) break;
            if (verbose) qDebug().noquote() << QStringLiteral("refinement %1 of %2").arg(attempt + 1).arg(getName());
            insertPoint(curve->getPointById(deepest));
            rebuild(true);
        }
    // A flat arm to a screw leaves the ring on the palate: the push-out keeps
    // its two points at each end, and the section's width still dips into the
    // model next to them. The movable points there are lifted clear.
    if (pushOut && sectionWidth > 0.0f && sectionHeight > 0.0f) pushStretchesClear(20);
}
