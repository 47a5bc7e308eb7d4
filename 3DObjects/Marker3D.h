// A point of the scene drawn as a small shaded sphere: picked points, reference
// points, the ends and the text anchor of distance measures, the centre-of-
// rotation marker of the handle manager. Every marker draws the view's one
// shared sphere through a model matrix; it owns no GPU buffer. A marker may carry
// a text that the scene shows as a 2-D label next to it, and that label's tooltip.
#pragma once

#include <QColor>
#include <QString>
#include <vector>

#include "SharedCount.h"
#include "Vec.h"

class QOpenGLShaderProgram;
class VBOHandler;

class Marker3D {
public:
    Marker3D(float const* position, float size, float const* color, QString const& name, float opacity);
    virtual ~Marker3D();
    Marker3D(const Marker3D&) = delete;
    Marker3D& operator=(const Marker3D&) = delete;

    // Holders beyond the scene: share takes one, free drops one or, when none is
    // left, deletes the marker.
    Marker3D* sharePointer();
    void freeSharedPointer();
    int getReferenceCount() const { return referenceCount.load(); }

    // Takes the first shape of the view's list (the sphere).
    void setVBO(std::vector<VBOHandler*> const& shapes);
    VBOHandler* getSphereShape() const { return sphereShape; }

    // Draws with the view's transformed vertex-and-normal program bound. With
    // autoSize the size becomes (0.01 small, else 0.02) / zoom, so the sphere keeps
    // its size on the screen. A size of exactly 0 draws nothing (a text anchor).
    void drawGeometry(QOpenGLShaderProgram* program, bool visiblePass, double zoom);
    // trans(position) * scale(size).
    meshkernel::xform getTransformation() const;
    // Moves the position (projective divide).
    void applyTransform(meshkernel::xform const& xf);

    void setVisible(bool v) { visible = v; }
    bool isVisible() const { return visible; }
    void toggleVisibility() { visible = !visible; }
    void setAlwaysVisible(bool v) { alwaysVisible = v; }
    bool isAlwaysVisible() const { return alwaysVisible; }
    void setOpacity(float o) { opacity = o; }
    float getOpacity() const { return opacity; }
    void showAsSelected(bool s) { selected = s; }
    bool isSelected() const { return selected; }
    void setPosAndSize(float const* p, float s);
    void setPos(float const* p);
    meshkernel::point getMarkerPoint() const { return position; }
    void setSize(float s) { size = s; }
    float getSize() const { return size; }
    void setAutoSize(bool a) { autoSize = a; }
    bool isAutoSize() const { return autoSize; }
    void setPointSmall(bool s) { pointSmall = s; }
    bool isPointSmall() const { return pointSmall; }
    void setPickable(bool p) { pickable = p; }
    bool isPickable() const { return pickable; }
    // A reference point is also small (clearing the flag keeps the size class).
    void setRefPoint(bool r);
    bool isRefPoint() const { return refPoint; }
    // The selected colour changes only when `selected` is given.
    void setColor(float const* c, float const* selected);
    void setUniformColor(QColor const& c);
    void setUniformColorSelected(QColor const& c);
    // 8-bit colour (each channel truncated); invalid when a channel leaves 0..255.
    QColor getUniformColor() const;
    meshkernel::point getColor() const { return color; }
    meshkernel::point getSelectedColor() const { return selectedColor; }

    void setName(QString const& n) { name = n; }
    QString getName() const { return name; }
    void setLabelText(QString const& t) { labelText = t; }
    QString getLabelText() const { return labelText; }
    void setToolTip(QString const& t) { toolTip = t; }
    QString getToolTip() const { return toolTip; }

    // Edit protection, toggled by the view tools.
    bool locked = false;

private:
    SharedCount referenceCount;
    meshkernel::point position;
    meshkernel::point color;
    meshkernel::point selectedColor{0.0f, 1.0f, 0.0f};
    float size;
    bool visible = true;
    bool alwaysVisible = false;
    float opacity;
    bool refPoint = false;
    bool pointSmall = false;
    bool pickable = true;
    bool selected = false;
    bool autoSize = true;
    VBOHandler* sphereShape = nullptr;
    QString name;
    QString labelText;
    QString toolTip;
};
