// The face-mask positioner: places the parts of an orthodontic face mask on the
// scan of the patient's face ("face"). The mask has a forehead support (0, at
// the marker "refFrontPt") and a chin support (1, at "refPogonionPt"), each a
// support body, a pad outline that must lie on the face and a connection piece,
// joined by a bar; an optional sensor sits at the forehead. Each support is
// defined by its reference point and its depth, width and height vectors, kept
// in the scene as the vertices of "<name>_def" and changed through handles:
// the reference point slides along the face's mid-sagittal profile, the sizes
// change within lower limits and the support tilts. After every change the
// parts follow, are checked against the face (green or red) and the verdict
// goes out through defined(bool).
//
// The tool owns only its ray caster over the face; handles belong to the
// scene's handle manager, the parts, the guide point sets and the definition
// object to the scene (they stay when the tool goes). Without a face, or
// without a definition and the two markers to make one, the tool builds
// nothing and its verdict is false. GUI thread only.
#pragma once

#include <QColor>
#include <QString>
#include <memory>
#include <vector>

#include "KernelMetaTypes.h"
#include "specialconstructor.h"

class Handler3D;
class Object3D;

namespace meshkernel {
class rtCore;
}

class scFaceMask : public SpecialConstructor {
    Q_OBJECT
public:
    // The colour and the size are not used.
    scFaceMask(const QString& name, QColor color, float size, CustomOpenGLScene* scene);
    // Stores the definition and removes the handles.
    ~scFaceMask() override;

    // Whether the tool found what it needs to build the mask (see above).
    bool isBuilt() const { return built; }
    void storeDef();
    // P[0], P[1], A[0], A[1], B[0], B[1], C[0], C[1].
    std::vector<meshkernel::point> getCurrentDefPoints() const;
    void cleanSupportEntites();
    void rebuildHandlers();
    void prepareObjects();

    // Re-places the parts from the handles, checks them against the face,
    // colours them, emits defined(bool) and returns the verdict; with the flag
    // the sensor is placed too.
    bool updatePreviewStructure(bool withSensor);
    // Resizes the pad outline of support i to its width and height handles and
    // re-checks both outlines.
    void updateShapeResize(int i);
    // updatePreviewStructure(true).
    bool isDefined();
    bool setSensorPosition(int side);
    void setSensorOffset(float offset);
    void setSensorEnabled(bool on);
    void placeSensor(float share);
    // The side (0, +1, -1) and the distance from the face of a sensor found in
    // the scene; 0 and 1 without one.
    static int getSensorPosition(CustomOpenGLScene* scene);
    static float getSensorOffset(CustomOpenGLScene* scene);

    Handler3D* getPanHandler(int i) const { return panHandlers[i]; }
    Handler3D* getDepthHandler(int i) const { return depthHandlers[i]; }
    Handler3D* getWidthHandler(int i) const { return widthHandlers[i]; }
    Handler3D* getHeightHandler(int i) const { return heightHandlers[i]; }
    Handler3D* getRotationHandler(int i) const { return rotationHandlers[i]; }
    bool lastVerdict() const { return maskDefined; }

    // The slots of the base that this tool does not override stay callable.
    using SpecialConstructor::updateHandler;

signals:
    void defined(bool ok);

public slots:
    void updateHandler(QString handleName) override;

private:
    void buildDefaultDefinition();
    bool handlesReady() const;
    void placePart(const QString& frameFrom, bool useYAxis, const meshkernel::point& origin,
                   const meshkernel::point& first, const meshkernel::point& second, const QStringList& targets);
    bool outlineFits(Object3D* outline, const std::vector<int>& border) const;
    void colourChecked(Object3D* object, bool ok);
    meshkernel::point faceNormal(const meshkernel::point& p) const;
    Object3D* part(const QString& name) const;

    bool built = false;
    bool maskDefined = false;
    // The supports' checks of the last placement (they enter every verdict).
    bool frontSupportOk = false;
    bool chinSupportOk = false;
    Object3D* face = nullptr;
    Object3D* defObject = nullptr;
    meshkernel::point refPoints[2], depthVectors[2], widthVectors[2], heightVectors[2];
    Handler3D* panHandlers[2] = {nullptr, nullptr};
    Handler3D* depthHandlers[2] = {nullptr, nullptr};
    Handler3D* widthHandlers[2] = {nullptr, nullptr};
    Handler3D* heightHandlers[2] = {nullptr, nullptr};
    Handler3D* rotationHandlers[2] = {nullptr, nullptr};
    float sensorOffset = 1.0f;
    int guideIndex[2] = {-1, -1};
    std::vector<int> frontShapeBorder, chinShapeBorder;
    std::unique_ptr<meshkernel::rtCore> faceRayCaster;
    int sensorPosition = 0;
};
