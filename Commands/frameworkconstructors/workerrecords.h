// Task records of the appliance builders. A design command creates a record on
// the GUI thread, fills it with borrowed pointers to scene objects, meshes and
// curves and with the project's design parameters, and hands it to one builder
// on the thread pool; the builder writes the result meshes into the record and
// returns it. The record never frees what its input pointers point to; the
// result meshes belong to the record until the completion slot takes them.
#pragma once

#include <QStringList>
#include <array>
#include <vector>

#include "Vec.h"

class Object3D;
class Curve3D;
class Marker3D;
namespace meshkernel {
class Mesh;
class KDtree;
}  // namespace meshkernel

// Bands, arms, bars, tubes, TAD parts, expander connectors and retainer supports.
struct WorkerMakeFramework {
    Object3D* refinedArch = nullptr;               // "upper_refined" / "lower_refined"
    std::vector<Object3D*> bandSelections;         // band areas ("selection_%1")
    std::vector<Curve3D*> armCurves;               // ordinary arms
    std::vector<Curve3D*> barCurves;               // support bars, retainer supports
    std::vector<Curve3D*> addArmCurves;            // additional arms, then hooks
    std::vector<Curve3D*> roundedTadArmCurves;     // one per rounded TAD arm mesh
    std::vector<float> addArmRadii;                // one per additional arm
    std::vector<meshkernel::Mesh*> tadArmMeshes;   // TAD arm definitions
    std::vector<meshkernel::Mesh*> roundedTadArmMeshes;
    std::vector<std::array<float, 3>> ringData;    // per TAD: outer radius, hole radius, height
    std::vector<Curve3D*> tadBarCurves;
    std::vector<Marker3D*> holeMarkers;            // retainer holes; size = hole radius
    std::vector<meshkernel::point> loopAnchors;    // one per bar curve (retainer)
    std::vector<Object3D*> connectors;             // one per expander that has one
    std::vector<Object3D*> connectorSupports;      // the expanders' connector supports (those that have one)
    std::vector<meshkernel::xform> tubeFrames;     // one per tube
    std::vector<float> tubeSides;                  // -1 left tube, +1 otherwise
    float tubeFilletRadius = 0.0f;
    float tubeWidth = 0.0f;
    float tubeHeight = 0.0f;
    float tubeLength = 0.0f;
    float tubeHoleWidth = 0.0f;   // 0: no holes
    float tubeHoleHeight = 0.0f;  // 0: circular holes
    float tubeHoleLength = 0.0f;
    std::vector<int> expanderSchemes;              // per expander: scheme choosing its cut
    std::vector<meshkernel::Mesh*> handleMeshes;   // per expander: handle quad
    std::vector<bool> expanderBoxFlags;            // per expander
    std::vector<meshkernel::point> tadAxes;        // per TAD: origin, insertion direction
    meshkernel::Mesh* workingArch = nullptr;       // undercut-free working arch
    meshkernel::KDtree* workingArchTree = nullptr;
    meshkernel::Mesh* seatArch = nullptr;          // the arch as scanned, that the appliance seats on (may be null)
    meshkernel::Mesh* frameWork = nullptr;         // result
    meshkernel::Mesh* supports = nullptr;          // result (bars and supports)
    bool splitResults = true;
    float bandExternalOffset = 0.0f;
    float extensionExternalOffset = 0.0f;
    float bandInternalOffset = 0.0f;
    float extensionInternalOffset = 0.0f;
    float armsRadius = 0.0f;
    float barRadius = 0.0f;
    float tadBarRadius = 0.0f;
    float tadArmsWidth = 0.0f;
    double cellSize = 0.2;
    int scheme = -1;
    int ringType = 0;
    float ringExternalRadius = 0.0f;
    float ringThickness = 0.0f;
    bool upperWorkingArch = true;
    bool retentions = false;
    float retentionRadius = 0.5f;
    float retentionDepth = 0.2f;
    // What the builder had to leave out (input it could not use); empty when
    // every part was built.
    QStringList problems;
};

// The Melvo appliance: unloaded areas, internal models and the appliance.
struct WorkerMakeMelvo {
    Object3D* upperModel = nullptr;
    std::vector<Object3D*> upperAreas;
    std::vector<Object3D*> upperBars;
    Object3D* lowerModel = nullptr;
    std::vector<Object3D*> lowerAreas;
    std::vector<Object3D*> lowerBars;
    Object3D* templateObject = nullptr;
    double cellSize = 0.25;
    meshkernel::Mesh* appliance = nullptr;
    meshkernel::Mesh* upperResult = nullptr;
    meshkernel::Mesh* lowerResult = nullptr;
    // The internal models' faces as meshed, before they were made lean.
    size_t upperMeshedFaces = 0, lowerMeshedFaces = 0;
    QStringList problems;
};

// The transfer bite of one arch: the bite solid minus the blocked working arch
// and the arch as scanned (an open scan is closed with a base first), minus the
// union of the cutters.
// Every bite returned is closed and edge-manifold; a step that fails leaves the
// result null and says why in problems (source texts of the "TransferBite"
// translation context).
struct WorkerMakeTransferBite {
    Object3D* workingArchObject = nullptr;
    meshkernel::Mesh* seatArch = nullptr;          // the arch as scanned, that the bite seats on (may be null)
    Object3D* biteDefinition = nullptr;            // the closed bite solid
    std::vector<meshkernel::Mesh*> cutMeshes;      // not freed by the builder
    bool upperWorkingArch = true;
    double cellSize = double(0.4f);
    meshkernel::Mesh* bite = nullptr;
    QStringList problems;
};

// The left and right transfer bites of the digital distalizer, by the same rules.
struct WorkerMakeDigitalDistalizerTransferBite {
    Object3D* workingArchObject = nullptr;
    meshkernel::Mesh* seatArch = nullptr;          // as for the transfer bite
    Object3D* leftBite = nullptr;
    Object3D* rightBite = nullptr;
    std::vector<meshkernel::Mesh*> cutMeshes;
    double cellSize = double(0.4f);
    meshkernel::Mesh* leftResult = nullptr;
    meshkernel::Mesh* rightResult = nullptr;
    QStringList problems;
};

// The face mask: from the face scan and the parts the face-mask tool placed on
// it, the custom front support (a pad of the front thickness under the front
// outline patch, slotted for the sensor when asked, joined to the front support
// part), the custom chin support (a pad with a flat seat at the foot of the chin
// part, joined to it and cut by the chin holer) and the face support (the scan cut
// to the mask's region and closed by a wall 10 mm below it). The pads lie on a
// copy of the scan moved out by the face offset.
struct WorkerFaceMask {
    Object3D* face = nullptr;                    // "face"
    meshkernel::Mesh* faceSupport = nullptr;     // result
    Object3D* bar = nullptr;                     // "FM_Bar"
    Object3D* frontShape = nullptr;              // "FM_FrontShape": open patch, Z away from the face
    Object3D* frontSupport = nullptr;            // "FM_FrontSup"
    Object3D* frontHoler = nullptr;              // "FM_FrontHoler", null without the sensor slot
    meshkernel::Mesh* frontResult = nullptr;     // result
    Object3D* chinShape = nullptr;               // "FM_ChinShape"
    Object3D* chinSupport = nullptr;             // "FM_ChinSup": frame origin at the part's foot
    Object3D* chinHoler = nullptr;               // "FM_ChinHoler"
    meshkernel::Mesh* chinResult = nullptr;      // result
    float faceOffset = 0.0f;
    float frontThickness = 0.0f;
    float chinThickness = 0.0f;
    // What could not be built (source texts of the "FaceMask" translation
    // context); a result left null is not built.
    QStringList problems;
};
