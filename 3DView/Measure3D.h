// A distance shown in the scene: two end markers, the axis between them and a
// text with the distance at the middle (the 2-D label of a size-0 marker). The
// parts are ordinary scene objects made by the scene's factories and named after
// the measure ("<name>-from", "<name>-to", "<name>-axis", "<name>-label"); the
// measure keeps pointers to them, switches their visibility together and shares
// their lifetime.
//
// Two kinds: between two given points, and a thickness measure from a point on a
// mesh object against the local surface normal through the object.
#pragma once

#include <QColor>
#include <QString>

#include "SharedCount.h"
#include "Vec.h"

class CustomOpenGLScene;
class Marker3D;
class Axis3D;
class Object3D;

class Measure3D {
public:
    Measure3D(CustomOpenGLScene* scene, meshkernel::point& from, meshkernel::point& to, QString const& name,
              QString const& prefix, QString const& suffix);
    // Thickness from p, against the object's local normal at p.
    Measure3D(CustomOpenGLScene* scene, meshkernel::point& p, Object3D* object, QString const& name,
              QString const& prefix, QString const& suffix);
    // Thickness from p, against the normal of the object's face `face`.
    Measure3D(CustomOpenGLScene* scene, meshkernel::point& p, int& face, Object3D* object, QString const& name,
              QString const& prefix, QString const& suffix);
    virtual ~Measure3D();
    Measure3D(const Measure3D&) = delete;
    Measure3D& operator=(const Measure3D&) = delete;

    // A holder takes the measure and one reference of each part.
    Measure3D* sharePointer();
    // Called when the scene removes the measure (the parts leave the scene with
    // it) and when another holder lets go; the last holder deletes the measure.
    void freeSharedPointer();
    int getReferenceCount() const { return referenceCount.load(); }

    // Distance between the end markers as they are now; 0 without them.
    float getMeasure() const;
    Axis3D* getMeasureAxis() const { return axis; }
    Marker3D* getMeasureMarkerFrom() const { return fromMarker; }
    Marker3D* getMeasureMarkerTo() const { return toMarker; }
    Marker3D* getMeasureMarkerLabel() const { return labelMarker; }

    QString getName() const { return name; }
    // Renames the measure and its parts.
    void setName(QString const& n);
    QString getPrefix() const { return prefix; }
    QString getSuffix() const { return suffix; }

    bool isVisible() const { return visible; }
    void setVisible(bool v);
    void toggleVisibility();
    bool isActive() const { return active; }
    void setActive(bool a);
    void showMarkers(bool s);
    bool areMarkersShown() const { return showMarkersFlag; }
    // False when a thickness measure found no opposite surface.
    bool valid() const { return validFlag; }
    bool isLocked() const { return locked; }
    void setLocked(bool l);
    void toggleLock();

    // The axis colour (opaque black without an axis).
    QColor getUniformColor() const;
    void setUniformColor(QColor const& c);
    // The label marker's colour and its 2-D label's colour.
    void setLabelColor(QColor const& c);

    // The text the label shows for a distance.
    static QString formatText(QString const& prefix, float distance, QString const& suffix);

private:
    enum Part { FromPart, ToPart, LabelPart, AxisPart, PartCount };

    void buildTwoPoint(const meshkernel::point& from, const meshkernel::point& to);
    void buildInvalid(const meshkernel::point& p);
    void buildThickness(const meshkernel::point& p, const float* normal, Object3D* object);
    void applyPartVisibility();
    // Whether the scene lists the part / the measure.
    bool partListed(Part part) const;
    bool selfListed() const;
    bool partAlive(Part part) const;
    // The scene removes a listed part and gives up its hold on it.
    void removePartFromScene(Part part);
    // Drops one reference of a part the measure holds (deletes it when none is left).
    void releasePart(Part part);
    int partHolders(Part part) const;
    // A holder other than the last lets go (see freeSharedPointer).
    void letGoOfParts();
    void forgetPart(Part part);

    CustomOpenGLScene* scene = nullptr;
    QString prefix;
    QString suffix;
    bool visible = true;
    bool active = false;
    bool validFlag = true;
    bool locked = false;
    bool showMarkersFlag = true;
    SharedCount referenceCount;
    Marker3D* fromMarker = nullptr;
    Marker3D* toMarker = nullptr;
    Marker3D* labelMarker = nullptr;
    Axis3D* axis = nullptr;
    QString name;
    // A part that this measure took out of the scene while still holding it: the
    // measure keeps it alive and releases it when it lets go itself.
    bool detached[PartCount] = {false, false, false, false};
};
