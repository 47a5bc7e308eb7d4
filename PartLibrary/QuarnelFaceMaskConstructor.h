// The fixed parts of the face mask: the bar and its caps, the forehead
// ("front") and chin connections, supports and shapes, the chin holer, the
// sensor and its holer and a rubber-bands support, each in its own frame
// (millimetres), placed by the face-mask positioner.
//
// front_support returns its table moved by +5 along z; front_shape returns a
// flat sheet in the plane z = -6 (its table's own z values are not used),
// like chin_shape, whose table lies in that plane already.
//
// No state; every mesh returned is new and owned by the caller, never null.
#pragma once

#include "Mesh.h"

class QuarnelFaceMaskConstructor {
public:
    QuarnelFaceMaskConstructor() {}
    ~QuarnelFaceMaskConstructor() {}

    static meshkernel::Mesh* bar();
    static meshkernel::Mesh* barCaps();
    static meshkernel::Mesh* front_connection();
    static meshkernel::Mesh* front_support();
    static meshkernel::Mesh* front_shape();
    static meshkernel::Mesh* chin_connection();
    static meshkernel::Mesh* chin_support();
    static meshkernel::Mesh* chin_shape();
    static meshkernel::Mesh* chin_holer();
    static meshkernel::Mesh* rubberBands_support();
    static meshkernel::Mesh* sensor();
    static meshkernel::Mesh* sensor_holer();
};
