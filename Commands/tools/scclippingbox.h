// Cuts a shell of the scene down to an axis-aligned box whose six faces the
// user drags with arrow handles. Moving a face sets the matching clipping plane
// of the shell and switches it on while the face is away from its place at the
// last reset; a face cannot pass the opposite face nor leave the reset box
// (unless the scene skips the handles' limits, with Shift). The box's edges are
// drawn as green lines. GUI thread only.
#pragma once

#include "KernelMetaTypes.h"
#include "specialconstructor.h"

class Axis3D;
class Handler3D;
class Object3D;

class scClippingBox : public SpecialConstructor {
    Q_OBJECT
public:
    // The faces of setPlanePoint (the extents' order).
    enum ClippingPlane { PosX = 0, NegX = 1, PosY = 2, NegY = 3, PosZ = 4, NegZ = 5 };
    Q_ENUM(ClippingPlane)

    scClippingBox(const QString& name, Object3D* target, CustomOpenGLScene* scene);
    // Removes the edges and the handles; the target keeps clipping when one of
    // its planes is still active.
    ~scClippingBox() override;

    void initSupportEntities();
    void rebuild();
    void cleanBox();
    void cleanSupportEntites();

    meshkernel::point getCentre() const { return centre; }
    // Distance from the centre to face f (ClippingPlane order).
    float getExtent(int f) const { return extents[f]; }
    Handler3D* getPlaneHandler(int i) const { return planeHandles[i]; }
    Axis3D* getEdge(int i) const { return edges[i]; }

    // The slots of the base that this tool does not override stay callable.
    using SpecialConstructor::updateHandler;

signals:
    // Plane index (handle order: +X, +Y, +Z, -X, -Y, -Z) and whether it now clips.
    void planeEnabled(int index, bool enabled);

public slots:
    // Restores the box around the target's bounding box with no plane clipping.
    void resetClippingBox();
    // Sets only the stored extent of that face from the point (values above 5 ignored).
    void setPlanePoint(scClippingBox::ClippingPlane plane, meshkernel::point p);
    // Switches the target's clipping plane of that index (handle order).
    void setPlaneEnabled(int index, bool enabled);
    void updateHandler(int index) override;

private:
    void setLimits();

    Object3D* target = nullptr;
    Handler3D* planeHandles[6] = {};
    Axis3D* edges[12] = {};
    meshkernel::point centre{0, 0, 0};
    float extents[6] = {};
    float initialExtents[6] = {};
};
