// The parts of the anchorage-screw (TAD) workflow: screw models, the
// templates fitted to a scanned screw head or scan body, scan bodies, rings,
// supporters, fasteners, holers, implant analogs with their holers and
// dischargers, and a generated reference ring.
//
// Frame (millimetres): y is the screw axis; screws run from their head at
// y = -0.5 to their tip at larger y; the template parts face -y, their
// reference vertex lying where the scanner sees them, with normal about
// (0, -1, 0).
//
// The getters with two out-arguments also give the position and computed
// normal of the part's reference vertex (its index is stored with the
// part's tables). No state; every mesh returned is new and owned by the
// caller, never null.
#pragma once

#include "Mesh.h"
#include "Vec.h"

class QuarnelTadsConstructor {
public:
    QuarnelTadsConstructor() {}
    ~QuarnelTadsConstructor() {}

    static meshkernel::Mesh* Screw003_2007_10();
    static meshkernel::Mesh* Screw003_2009_10();
    static meshkernel::Mesh* Screw003_2011_10();
    static meshkernel::Mesh* Screw003_2013_10();
    static meshkernel::Mesh* ScrewHead(meshkernel::point& reference, meshkernel::point& normal);
    static meshkernel::Mesh* Ring();
    static meshkernel::Mesh* RingTolerant();
    static meshkernel::Mesh* RingRef();
    static meshkernel::Mesh* ScanBody();
    static meshkernel::Mesh* ScanBody(meshkernel::point& reference, meshkernel::point& normal);
    static meshkernel::Mesh* ScanBodyShort();
    static meshkernel::Mesh* ScanBodyShort(meshkernel::point& reference, meshkernel::point& normal);
    static meshkernel::Mesh* ScanBodyPSM();
    static meshkernel::Mesh* ScanBodyPSM(meshkernel::point& reference, meshkernel::point& normal);
    static meshkernel::Mesh* ScanBodyPSMShort();
    static meshkernel::Mesh* ScanBodyPSMShort(meshkernel::point& reference, meshkernel::point& normal);
    static meshkernel::Mesh* Supporter();
    static meshkernel::Mesh* Fastener();
    static meshkernel::Mesh* Holer();
    static meshkernel::Mesh* Analog();
    static meshkernel::Mesh* AnalogHoler();
    static meshkernel::Mesh* AnalogDischarger();

    // A ring about the z axis, centred on z = 0, 1 mm high between the radii
    // r1 and r2: the rectangle profile with a midpoint on each side, revolved
    // in `steps` equal steps, with normals.
    static meshkernel::Mesh* RingReference(float r1, float r2, int steps);
};

// Copies vertex `index` of the mesh and its normal; false, outputs untouched,
// when the mesh has no such vertex (or no normal for it).
bool readReferenceVertex(const meshkernel::Mesh* mesh, int index, meshkernel::point& position,
                         meshkernel::point& normal);
