// A manipulator handle of the 3D view: a sphere and, for most kinds, a double
// arrow through it showing the direction of movement, drawn at a constant size
// on the screen. It carries a reference frame (axes, origin, centre of rotation,
// radius) that the handle manager reads to turn a drag into a movement and that
// follows the handle when a transform is applied.
//
// Handles are created by the scene (CustomOpenGLScene::setHandler3D), which
// gives them the view's shared shapes and deletes them; the shapes are borrowed.
#pragma once

#include <QString>
#include <vector>

#include "Vec.h"

class QOpenGLShaderProgram;
class VBOHandler;

// Kinds of handle (a plain int).
enum HANDLERTYPE : int {
    VIEWPAN = 0,          // free translation in the view plane
    VIEWROTATION = 1,     // rotation about the view direction
    ROTXY = 2,            // rotation in the XY plane
    ROTYZ = 3,            // rotation in the YZ plane
    ROTZX = 4,            // rotation in the ZX plane
    TRNX = 5,             // translation along X
    TRNY = 6,             // translation along Y
    TRNZ = 7,             // translation along Z
    TIP = 8,              // tooth tip: rotation about X
    TORQUE = 9,           // tooth torque: rotation about Y
    ROTATION = 10,        // tooth rotation: rotation about Z
    LINGUALBUCCALL = 11,  // translation along X
    MESIODISTAL = 12,     // translation along Y
    EXTRUSION = 13,       // translation along Z
    TRNXY = 14,           // translation in the XY plane
    TRNXZ = 15,           // translation in the XZ plane
    TRNYZ = 16            // translation in the YZ plane
};

class Handler3D {
public:
    using Vec3 = meshkernel::Vec<3, float>;

    Handler3D(HANDLERTYPE type, const float* position, float size, const float* color, const QString& name,
              float opacity);
    virtual ~Handler3D();
    Handler3D(const Handler3D&) = delete;
    Handler3D& operator=(const Handler3D&) = delete;

    // The name suffix of a kind ("_TRNX" ...); empty for a value outside the kinds.
    static QString typeSuffix(int type);

    // Takes the view's shape list: the sphere (element 0) for every kind, the
    // split double arrow (element 2) for every kind but 0, 1, 14, 15 and 16.
    void setVBO(const std::vector<VBOHandler*>& shapes);

    // Reference frame.
    void setXref(Vec3 O, Vec3 X, Vec3 Y, Vec3 Z, Vec3 Cr, float radius);
    void setBase(Vec3 X, Vec3 Y, Vec3 Z);
    void reset(Vec3 position, Vec3 O, Vec3 X, Vec3 Y, Vec3 Z, Vec3 Cr, float radius);
    void setXrefO(Vec3 O) { xrefO = O; }
    void setXrefCr(Vec3 Cr) { xrefCr = Cr; }
    Vec3 getXrefO() const { return xrefO; }
    Vec3 getXrefCr() const { return xrefCr; }
    Vec3 getXrefX() const { return xrefX; }
    Vec3 getXrefY() const { return xrefY; }
    Vec3 getXrefZ() const { return xrefZ; }
    // Pivot of rotations: the frame origin for ROTATION, the centre of rotation
    // for every other kind.
    Vec3 getCenter() const;
    // The frame radius for ROTATION; for every other kind the distance from the
    // centre of rotation to the handle.
    float getXrefSize() const;
    // The kind's plane axes (U, V, N); true for kinds 2 to 13.
    bool getXrefPlane(Vec3& U, Vec3& V, Vec3& N) const;
    // The kind's axis; false (n untouched) for VIEWPAN and VIEWROTATION.
    bool getXRefNormal(Vec3& n) const;

    // Movement limit (radians or millimetres); a value of 0 or less is ignored.
    void setTransfLimit(float limit);
    bool haveTransfLimit() const { return transfLimit > 0.0f; }
    float getTransfLimit() const { return transfLimit; }
    float getCurrentMovement() const { return currentMovement; }
    void setCurrentMovement(float m) { currentMovement = m; }

    // Placement and look.
    void setPosAndSize(const float* p, float s);
    void setPos(const float* p);
    void setPos(Vec3 p) { position = p; }
    void setSize(float s) { size = s; }
    float getSize() const { return size; }
    Vec3 getHandlerPoint() const { return position; }
    // Sets the colour; the selected colour only when `selected` is given.
    void setColor(const float* color, const float* selected = nullptr);
    Vec3 getColor() const { return color; }
    Vec3 getSelectedColor() const { return selectedColor; }
    float getOpacity() const { return opacity; }
    HANDLERTYPE getHandlerType() const { return type; }
    const QString& getName() const { return name; }
    VBOHandler* getPrimaryShape() const { return primaryShape; }
    VBOHandler* getSecondaryShape() const { return secondaryShape; }

    // Flags. `hidden` keeps the handle invisible at every later visibility change.
    void setVisible(bool v) { visible = v && !hidden; }
    bool isVisible() const { return visible; }
    void toggleVisibility() { visible = visible ? false : !hidden; }
    void setEnabled(bool e)
    {
        enabled = e;
        visible = e && !hidden;
    }
    bool isEnabled() const { return enabled; }
    void setHidden(bool h) { hidden = h; }
    bool isHidden() const { return hidden; }
    void setAlwaysVisible(bool v) { alwaysVisible = v; }
    bool isAlwaysVisible() const { return alwaysVisible; }
    void setSelected(bool s) { selected = s; }
    bool isSelected() const { return selected; }
    bool isActive() const { return active; }
    // Facing test against the view direction (and the handle `back`, when given).
    bool setActive(Vec3 view, Handler3D* back);

    // Model matrix: trans(position) * R * scale(size), R turning +Z onto the
    // direction the arrow shows.
    meshkernel::xform getTransformation() const;
    // Draws with the view's transformed vertex-and-normal program bound; the size
    // becomes 0.018 / zoom so the handle keeps its size on the screen.
    void drawGeometry(QOpenGLShaderProgram* program, bool visiblePass, double zoom);
    // Moves the handle and its frame (the axes too unless pointsOnly).
    void applyTransform(const meshkernel::xform& T, bool pointsOnly);

    // The colour the arrow is drawn in: grey for kinds 2 to 4, the colour made
    // 150 % lighter for the others.
    Vec3 secondColor() const;

private:
    HANDLERTYPE type;
    Vec3 position;
    Vec3 color;
    Vec3 selectedColor;
    float size;
    bool visible = true;
    bool alwaysVisible = false;
    bool hidden = false;
    float transfLimit = 0.0f;
    float currentMovement = 0.0f;
    Vec3 xrefX{1.0f, 0.0f, 0.0f};
    Vec3 xrefY{0.0f, 1.0f, 0.0f};
    Vec3 xrefZ{0.0f, 0.0f, 1.0f};
    Vec3 xrefO{0.0f, 0.0f, 0.0f};
    Vec3 xrefCr{0.0f, 0.0f, 0.0f};
    float xrefSize;
    float opacity;
    bool selected = false;
    bool active = true;
    bool enabled = true;
    VBOHandler* primaryShape = nullptr;
    VBOHandler* secondaryShape = nullptr;
    QString name;
};
