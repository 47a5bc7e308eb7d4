// A curve drawn on a model by picking points on its surface. Every picked point
// becomes a red marker ("SCPoint"...); the tool keeps the markers in curve order
// and interpolates a curve through them after every change. A point can be
// appended, inserted by picking close to the curve, moved by dragging its marker,
// removed, or made a split point (yellow) where the curve may bend sharply.
// The curve stays in the scene under the tool's curve name when the tool goes;
// the markers are removed. No handles: the tool works through the scene's
// picking signals and its own slots. GUI thread only.
#pragma once

#include <QString>
#include <vector>

#include "KernelMetaTypes.h"
#include "specialconstructor.h"

class Curve3D;
class Marker3D;
class Object3D;

class scCurveOnMesh : public SpecialConstructor {
    Q_OBJECT
public:
    // Takes the closed state of a scene curve of that name and removes it; no
    // rebuild and no signal.
    scCurveOnMesh(const QString& name, Object3D* model, CustomOpenGLScene* scene);
    // The same, then one marker per definition point (the first half of the
    // list; the second half are their split flags, set where x > 0), and a rebuild.
    scCurveOnMesh(const QString& name, const std::vector<meshkernel::point>& points, Object3D* model,
                  CustomOpenGLScene* scene);
    // Removes the markers; the curve stays.
    ~scCurveOnMesh() override;

    // Interpolates the curve through the markers and emits the four signals.
    void rebuild();
    // Whether the markers, their split flags, the closed or the smooth flag
    // differ from the state the tool was constructed with.
    bool isChanged() const;
    // The marker positions in order, then one flag point per marker ((1, 0, 0)
    // for a split point, else (0, 0, 0)).
    std::vector<meshkernel::point> getCurveDefinitionPoints() const;
    // Removes the markers from the scene (the lists stay).
    void cleanSupportEntites();
    // Removes the curve from the scene.
    void clean();

    Curve3D* getCurve() const { return curve; }
    const std::vector<Marker3D*>& getMarkers() const { return markers; }
    const std::vector<bool>& getSplitFlags() const { return splitFlags; }

signals:
    void curveClosed(bool closed);
    void enablePreview(bool enabled);
    void enableApply(bool enabled);
    void havePoints(int count);

public slots:
    void addPoint(meshkernel::point p);
    void movePoint(QString markerName, meshkernel::point p);
    void removeAtPoint();
    void setNextPointSplitMode(bool on);
    void splitCurveAtPoint();
    void resetPoints();
    void setCurveAutomaticClosed(bool on);
    void setCurveClosed(bool on);
    void setCurveSmooth(bool on);
    void removeFromUndoStack(Marker3D* marker);

private:
    // The marker a removal or split acts on: the scene's selected marker when it
    // is one of the tool's, else the most recently added one still present.
    Marker3D* targetMarker() const;
    // Where a pick at p goes: the insertion index between two markers when it
    // lies on the curve (0 before the start of an open curve), markers.size()
    // to append (off the curve, past its end or on its closing stretch).
    int insertionIndex(meshkernel::point p) const;
    void colourByFlag(Marker3D* marker, bool split);

    Object3D* model = nullptr;
    QString curveName;
    Curve3D* curve = nullptr;
    bool automaticClosed = false;
    bool closed = false;
    bool smooth = true;
    bool nextPointSplitMode = false;
    std::vector<meshkernel::point> storedPoints;
    std::vector<bool> storedFlags;
    bool storedClosed = false;
    bool storedSmooth = true;
    std::vector<Marker3D*> markers;
    std::vector<bool> splitFlags;
    std::vector<Marker3D*> undoStack;
};
