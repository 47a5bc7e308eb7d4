// The swept bar tool: a bar swept along a centre curve through control points,
// with a rounded-rectangle cross-section at every control point whose four
// sides lie at independent distances from the point. It shows the centre
// curve, one outline per section and a half-transparent tube lofted through the
// sections, and offers handles to move the points, change the section extents
// (all sections at once with Shift), turn the sections and change the corner
// radii. It keeps its own undo and redo of the drags.
//
// The scene owns the curve, the outlines, the tube and the handles; the tool
// leaves the centre curve and the tube in the scene when it goes. GUI thread only.
#pragma once

#include <QColor>
#include <QString>
#include <vector>

#include "KernelMetaTypes.h"
#include "SweptBarGeometry.h"
#include "specialconstructor.h"

class Curve3D;
class Handler3D;

namespace meshkernel {
class Mesh;
}

// Shape selector of the sections (read only by getCPT).
using section_type = int;

class scCurve : public SpecialConstructor {
    Q_OBJECT
public:
    // From a definition list (seven groups of n points, see packSweptSections);
    // records the first history entry. The flags: rotation handles about X, Y and
    // Z, point handles moving in the section's X-Y plane instead of the view
    // plane, corner-radius handles, centre curve shown.
    scCurve(const QString& name, const std::vector<meshkernel::point>& definitionPoints, const QString& curveName,
            const QColor& color, CustomOpenGLScene* scene, bool withRotYZ, bool withRotZX, bool withRotXY,
            bool planarMove, bool withRadius, bool curveVisible);
    // From the seven groups given separately; records no history entry.
    scCurve(const QString& name, const std::vector<meshkernel::point>& controlPoints,
            const std::vector<meshkernel::point>& tangents, const std::vector<meshkernel::point>& extentsYPos,
            const std::vector<meshkernel::point>& extentsZPos, const std::vector<meshkernel::point>& extentsYNeg,
            const std::vector<meshkernel::point>& extentsZNeg, const std::vector<float>& radii,
            const QString& curveName, const QColor& color, CustomOpenGLScene* scene, bool withRotYZ, bool withRotZX,
            bool withRotXY, bool planarMove, bool withRadius, bool curveVisible);
    // Removes the outlines and the handles and clears the history; the centre
    // curve and the tube stay in the scene.
    ~scCurve() override;

    // Centre curve and tube; with handles also every handle and outline.
    void rebuild(bool withHandlers);
    // The outline curve of section i ("<curve name>_CS_<i>").
    Curve3D* rebuildCrossSection(int i);
    void rebuildPreviewSections();
    void removeCrossSection(int i);
    // Appends the 25 control points of section i's outline.
    void getCP(int i, std::vector<meshkernel::point>& out) const;
    // The outline of section i as points with unit tangents (corner radius 0.01
    // for section type 1).
    void getCPT(int i, std::vector<meshkernel::point>& points, std::vector<meshkernel::point>& tangents) const;
    void cleanSupportEntites();
    void clean();

    // The tube "<curve name>": green, half transparent; emits curveChanged().
    void makePreview();
    void setSectionRadius(float value);
    void setSection(section_type type);
    void setSmoothCaps(bool smooth);

    void changeDefPoint(int i, meshkernel::point p);
    meshkernel::point getDefPoint(int i) const;
    meshkernel::point getHandler(int i) const { return getDefPoint(i); }
    QString getCurveName() const { return curveName; }
    // A new scene curve "armCurve..." with a copy of the centre curve; null without one.
    Curve3D* getCurve() const;
    std::vector<meshkernel::point> getScCurveDefinitionPoints() const;
    // A new vertices-only mesh of the definition points (the caller owns it).
    meshkernel::Mesh* getDefMesh() const;
    void setYEnabled(bool enabled, bool first, bool second);
    void setZEnabled(bool enabled, bool first, bool second);
    void setHandlersVisible(bool visible);

    int getPointsCount() const { return int(sections.size()); }
    const meshkernel::SweptSection& getSection(int i) const { return sections[size_t(i)]; }
    Curve3D* getDisplayedCurve() const { return curve; }
    // Every handle of the tool, in registration order.
    std::vector<Handler3D*> getAllHandlers() const;
    Handler3D* getPointHandler(int i) const { return pointHandlers[size_t(i)]; }
    Handler3D* getYHandler(int i) const { return yHandlers[size_t(i)]; }
    Handler3D* getZHandler(int i) const { return zHandlers[size_t(i)]; }
    Handler3D* getRadiusHandler(int i) const { return radiusHandlers[size_t(i)]; }
    Handler3D* getRotationHandler(int axis, int i) const;  // 0 about X, 1 about Y, 2 about Z

    // Change history.
    void addNewChanges();
    bool undoChanges();
    bool redoChanges();
    void rebuildFromChanges(const std::vector<meshkernel::point>& snapshot);
    void cleanUndoRedoChanges();

signals:
    void curveChanged();
    void undoEnabled(bool enabled);
    void redoEnabled(bool enabled);

public slots:
    // Inserts a point at the picked position between the control points that
    // bracket it along the centre curve, with the mean section of its neighbours.
    void insertPoint(meshkernel::point p);
    bool canRemovePoint(meshkernel::point p) const;
    // An index between n and 2n (an extent handle of the negative side) counts as
    // its point. Never below three points.
    void removePoint(int i);
    void removePoint(meshkernel::point p);
    void addSegment(bool atEnd);
    void addSegment() { addSegment(true); }
    bool canRemoveSegment() const;
    void removeSegment(bool atEnd);
    void removeSegment() { removeSegment(true); }
    void movePoint(QString markerName, meshkernel::point p);
    void setCurveClosed(bool closed);
    void updateHandler(int index) override;
    void transformHandlerCompleted(int index) override;
    void updateHandler(QString handleName) override;
    void transformHandlerCompleted(QString handleName) override;
    void highlightedHandler(QString handleName, bool on) override;

private:
    void init(const QString& curveName, const QColor& color, bool withRotYZ, bool withRotZX, bool withRotXY,
              bool planarMove, bool withRadius, bool curveVisible);
    void registerHandles(int i);
    // Index of the control point nearest to p along the displayed curve and its
    // distance; -1 without a curve.
    int nearestControlPoint(meshkernel::point p, float& distance) const;
    void movePointHandles(int k);
    float applyExtentY(int k, bool refresh);
    float applyExtentZ(int k, bool refresh);
    float applyExtent(bool alongZ, int k, bool refresh);
    float applyRadius(int j, bool refresh, float value);
    void turnSection(int k, Handler3D* dragged);
    meshkernel::point cornerMiddle(int j) const;
    meshkernel::point rotationOffset(int axis, int j) const;
    int count() const { return int(sections.size()); }

    Curve3D* curve = nullptr;
    QColor color;
    QString curveName = QStringLiteral("CurveBase");
    bool curveVisible = true;
    bool closed = false;
    section_type sectionType = 2;
    std::vector<meshkernel::SweptSection> sections;
    bool planarMove = false;
    std::vector<Handler3D*> pointHandlers;
    std::vector<Handler3D*> yHandlers;
    std::vector<Handler3D*> zHandlers;
    bool withRotYZ = false;
    std::vector<Handler3D*> rotYZHandlers;
    bool withRotZX = false;
    std::vector<Handler3D*> rotZXHandlers;
    bool withRotXY = false;
    std::vector<Handler3D*> rotXYHandlers;
    bool withRadius = false;
    std::vector<Handler3D*> radiusHandlers;
    bool shiftHighlight = false;
    std::vector<std::vector<meshkernel::point>> undoList, redoList;
    bool smoothCaps = false;
};
