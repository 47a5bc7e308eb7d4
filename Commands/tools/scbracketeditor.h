// The bracket editor: moves the bracket of one tooth (or one digital distalizer
// part) on the 3D view after its automatic placement. Six handles (a pan, two
// translations, three rotations) and the step moves of the bracket commands
// change the bracket frame; every accepted move keeps the bracket origin on the
// scanned surface (or on the offset surface of a first molar), optionally turns
// the base along the local surface normal (adaptive mode), rebuilds the bracket,
// its jig and its cut at the new frame, colours the jig by its collision with the
// tooth, updates the distance labels and reports the bracket's height.
//
// The editor owns a positioner (templates and contact) and one ray caster over the
// surface the brackets sit on, both built once. Its preview shells ("bracket_%1",
// "jig_%1", "cut_%1") stay in the scene when it is deleted; its handles and the
// labels "distLz", "distHz", "distLy", "distHy" go with it.
#pragma once

#include <QString>
#include <array>
#include <memory>

#include "Vec.h"
#include "scbracketpositioner.h"
#include "specialconstructor.h"

class Handler3D;
class Object3D;
namespace meshkernel {
class rtCore;
class meshDistance;
}

class scBracketEditor : public SpecialConstructor {
    Q_OBJECT
public:
    // The bracket shell (its mesh frame is the starting placement), the tooth
    // shell, the family, the height-table row, the scene, the variant (1 switches
    // the jigs off) and the molar offset (a first molar is then seated on its own
    // surface grown by it). Builds the handles and clears the labels; no preview,
    // no signal.
    scBracketEditor(Object3D* bracket, Object3D* tooth, scBracketPositioner::BracketFamily family, int row,
                    CustomOpenGLScene* scene, int variant, float molarOffset);
    ~scBracketEditor() override;

    // Adaptive mode re-seats the bracket on the surface normal after every
    // translation; it disables the rotations about X and Z. Switching it on
    // re-seats at once.
    void setAdaptiveMode(bool on);
    bool isAdaptiveMode() const { return adaptive; }
    bool forceAdaptiveReposition();
    void setDistancesVisible(bool on);
    void enableJigCollisionDetection(bool on) { jigCollisionDetection = on; }
    void setJigCollisionVisible(bool on) { jigColouring = on; }
    // One step of type 0..9 by a value: mm for 0 distal, 1 mesial, 2 incisal,
    // 3 marginal; radians for 4 tip -, 5 tip +, 6 torque -, 7 torque +,
    // 8 rotation -, 9 rotation +. It goes through the same tests as a drag.
    void moveBracket(int type, float value);
    // True: place the bracket again as the positioner computes it; false: back to
    // the frame read at construction.
    void resetPosition(bool fromTooth);
    // Height of the initial (true) or current origin below the tooth's incisal extreme.
    float getHeight(bool initial) const;
    void setMovementsEditable(bool pan, bool translateX, bool translateZ, bool rotateYZ, bool rotateZX,
                              bool rotateXY);

    QString getToothNumber() const { return toothNumber; }
    // The current bracket frame.
    meshkernel::point origin() const { return O; }
    meshkernel::point axisX() const { return X; }
    meshkernel::point axisY() const { return Y; }
    meshkernel::point axisZ() const { return Z; }
    float standardHeightOfRow() const { return standardHeight; }
    // The handle of a name ("BEditor_TRNX", ...), or null.
    Handler3D* handle(const QString& name) const;

signals:
    void updated(QString tooth);
    // The current height, and the initial height minus the current one.
    void heightChanged(float height, float change);

public slots:
    void highlightedHandler(QString handleName, bool on) override;
    void updateHandler(QString handleName) override;
    void transformHandlerCompleted(int index) override;
    void transformHandlerCompleted(QString handleName) override;

private:
    enum HandleIndex { Pan = 0, MoveX, MoveZ, RotYZ, RotZX, RotXY, HandleCount };
    void buildHandlers();
    void updateDistances();
    bool updatePreviewBracket();
    void adaptWCStoSurface();
    // Where the line through start along Y meets the surface, seen from 100 mm out.
    bool projectOnSurface(const meshkernel::point& start, meshkernel::point& out) const;
    bool inHeightBand(const meshkernel::point& q) const;
    bool inMesioDistalBand(const meshkernel::point& q) const;
    // Every handle gets the bracket frame; all but the pan handle (and `keep`) their places.
    void placeHandles(Handler3D* keep, bool movePan);
    float heightOf(const meshkernel::point& p) const;

    bool adaptive = false;
    bool distancesVisible = false;
    bool jigCollisionDetection = true;
    bool jigColouring = true;
    QString toothNumber;
    Object3D* tooth = nullptr;  // borrowed
    std::unique_ptr<meshkernel::rtCore> rays;
    // Distances to the edited tooth, when the rays meet the whole arch: a
    // projection must land on the tooth.
    std::unique_ptr<meshkernel::meshDistance> toothDistance;
    float standardHeight = -1.0f;
    meshkernel::point toothX, toothY, toothZ, toothCentre;
    float maxY = 0, minY = 0, maxZ = 0, minZ = 0;
    bool upper = true;
    std::unique_ptr<scBracketPositioner> positioner;
    meshkernel::point O, X, Y, Z;
    meshkernel::point O0, X0, Y0, Z0;
    float r = 0.0f;
    std::array<Handler3D*, HandleCount> handles{};
    int variant = 0;
    float molarOffset = 0.0f;
};
