// The editable centre line of a wire arm, an additional arm or a support bar.
// The line is an ordered list of control points; every movable one carries a
// view-plane handle, and the line is shown as a dense polyline whose samples
// turn to the collision colour where they come too close to the arch model or
// to an obstacle. The conforming passes move, drop and add control points until
// the line keeps its distance from the model.
//
// The scene owns the polyline and the handles; the model and the obstacles are
// borrowed and must outlive the tool. GUI thread only.
#pragma once

#include <QColor>
#include <QString>
#include <vector>

#include "ArmCurveGeometry.h"
#include "Handler3D.h"
#include "KernelMetaTypes.h"
#include "specialconstructor.h"

class Curve3D;
class Handler3D;
class Object3D;

namespace meshkernel {
class KDtree;
class meshDistance;
struct ThinOutPlan;
}  // namespace meshkernel

class scEditableCurve : public SpecialConstructor {
    Q_OBJECT
public:
    // A curve name containing "armAdd" makes an additional arm: both end points
    // get handles and the collisions are checked from the first sample. Any other
    // name fixes both ends. Obstacles without a vertex tree are only used for a
    // rectangular section (width and height above 0), through their signed
    // distances. The constructor draws the line and emits curveChanged().
    scEditableCurve(const QString& name, bool rounded, std::vector<meshkernel::point> controlPoints,
                    const QString& curveName, const QColor& color, float maxPathRadius, float armDistance,
                    float armRadius, Object3D* model, const std::vector<Object3D*>& obstacles,
                    CustomOpenGLScene* scene, bool checkFromStart,
                    std::vector<meshkernel::point> upVectors = {}, float sectionWidth = 0.0f,
                    float sectionHeight = 0.0f);
    // Removes the tool's handles; the polyline stays in the scene.
    ~scEditableCurve() override;

    // Redraws the line from the control points (after reading every handle back
    // into its control point unless recreateHandles, which registers the handles
    // anew). Fewer than two control points: no polyline, no signal.
    void rebuild(bool recreateHandles);

    // Conforming passes (main arms): drop crowded points, push inner points out
    // of the model, drop points in colliding stretches and add points at their
    // middles, insert the deepest colliding samples, merge close pairs; up to 50
    // passes while something changes. With refine, the line is then moved off
    // the expander and what still collides is pushed clear (pushStretchesClear).
    // verbose writes one debug line per pass.
    void conformeCurve(bool simplify, bool pushOut, bool removeInRed, bool refine, bool thinOut, bool verbose);
    // Moves the movable control points on both sides of the deepest sample of
    // every colliding stretch away from the vertex it comes too close to, by the
    // clearance it lacks and 0.05 mm more per round (the rounding of the corners
    // takes back part of each move), and redraws; again while a stretch is left,
    // at most rounds times. True when the line ends clear. With holdEnds the
    // first and last control points stay where they are (an additional arm's
    // ends on its bands and TADs). Run at the end of the
    // refining conformeCurve, and of conformeAddCurve's push-out on a flat arm.
    bool pushStretchesClear(int rounds, bool holdEnds = false);
    // Joints: the samples within `start` of the first sample and within `end`
    // of the last one are not judged against the model (they join the line to
    // a TAD ring or a band, whose part it is to meet the model there). Redraws.
    void setJoints(float start, float end);
    float startJoint() const { return jointStart; }
    float endJoint() const { return jointEnd; }
    float getSectionHeight() const { return sectionHeight; }
    // A rectangular section's height; redraws.
    void setSectionHeight(float h);
    // Additional arms and flat arms: push the points outside the skip range at
    // both ends out of the model, then insert the deepest colliding samples; 50
    // passes in all. A flat arm (rectangular section) pushed out is then
    // cleared with pushStretchesClear.
    void conformeAddCurve(bool pushOut, bool refine, bool verbose, int skip);

    std::vector<meshkernel::point> getHandlerPoints() const { return controlPoints; }
    int getHandersPointsCount() const { return int(controlPoints.size()); }
    meshkernel::point getHandler(int i) const { return getDefPoint(i); }
    meshkernel::point getDefPoint(int i) const;
    // Sets control point i and redraws; lasting only for a point without a handle
    // (the redraw reads every handle back).
    void changeDefPoint(int i, meshkernel::point p);
    // Replaces every control point and redraws with new handles.
    void setDefPoints(std::vector<meshkernel::point> points);
    void changeArmParams(float maxPathRadius, float armDistance);
    // Replaces handle k by one of the given kind and axes at the same place.
    void changeHandlerType(int k, meshkernel::point X, meshkernel::point Y, meshkernel::point Z, HANDLERTYPE kind);
    QString getCurveName() const { return curveName; }
    void setCollisionColor(const QColor& color);
    QColor getCollisionColor() const { return collisionColor; }
    void setVisible(bool visible);
    void setHandlersVisible(bool visible);
    // Removes the polyline from the scene.
    void clean();
    // Removes the tool's handles from the scene.
    void cleanSupportEntites();
    // A new scene polyline "armCurve..." with a copy of the samples; null
    // without a polyline.
    Curve3D* getCurve() const;
    // The polyline now shown (owned by the scene), or null.
    Curve3D* getDisplayedCurve() const { return curve; }
    const std::vector<Handler3D*>& getHandlers() const { return handles; }
    bool isAdditional() const { return additional; }
    // The colliding stretches of the line as last drawn.
    const std::vector<meshkernel::CollisionStretch>& collisions() const { return stretches; }
    // Up direction at position i of n from the up vectors alone.
    meshkernel::point interpUp(int i, int n) const;

    // The slots of the base that this tool does not override stay callable.
    using SpecialConstructor::transformHandlerCompleted;
    using SpecialConstructor::updateHandler;

signals:
    void curveChanged();

public slots:
    // Inserts p between the control points that bracket it along the line (taken
    // 0.1 mm beyond the arm distance when it lies closer to the model) and drops
    // near-duplicates. Returns the index, or -1 when nothing was inserted, p lies
    // beyond the last control point, or a point was dropped. Does not redraw.
    int insertPoint(meshkernel::point p);
    void removePoint(int i);
    void addSegment(bool atEnd = true);
    bool canRemoveSegment() const;
    void removeSegment();
    void movePoint(QString markerName, meshkernel::point p);
    void resetPoints();
    void setCurveClosed(bool closed);
    void updateHandler(int index) override;
    void transformHandlerCompleted(int index) override;

private:
    void registerHandles();
    // Index of the polyline sample nearest to p (-1 without polyline).
    int nearestSample(meshkernel::point p) const;
    float signedDistance(meshkernel::point p) const;
    meshkernel::point nearestModelVertex(meshkernel::point p) const;
    std::vector<meshkernel::point> sampleColours() const;
    int deepestOfFirstRun() const;
    // The sample of the first colliding stretch that comes nearest to an
    // obstacle, and that obstacle's vertex; false when no stretch touches one.
    bool deepestObstacleContact(meshkernel::point& sample, meshkernel::point& vertex) const;
    bool removeCollidingControlPoint();
    void thinOutPairs(const meshkernel::ThinOutPlan& plan);

    Curve3D* curve = nullptr;
    QColor color;
    QColor collisionColor{Qt::red};
    QString curveName;
    bool closed = false;
    bool rounded = false;
    bool additional = false;
    bool firstFixed = true;
    bool lastFixed = true;
    bool checkFromStart = false;
    bool obstacleCheck = true;
    std::vector<meshkernel::point> controlPoints;
    std::vector<Handler3D*> handles;
    Object3D* model = nullptr;
    std::vector<meshkernel::KDtree*> obstacleTrees;
    std::vector<meshkernel::meshDistance*> meshDistances;
    std::vector<meshkernel::CollisionStretch> stretches;
    float maxPathRadius = 0.0f;
    float armDistanceSquared = 0.0f;
    float armRadiusSquared = 0.0f;
    std::vector<meshkernel::point> upVectors;
    float sectionWidth = 0.0f;
    float sectionHeight = 0.0f;
    float sectionReach = 0.0f;
    float jointStart = 0.0f;
    float jointEnd = 0.0f;
};
