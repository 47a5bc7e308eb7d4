// The parts of the digital distalizer (bracket family 2): hooks on the
// canines and first premolars, a molar part on each upper first molar, their
// base pads, the connection toward the molar, the hook base plates, the
// molar jigs, the cuts and the retention holers of the transfer bite.
//
// Frame as for the other bracket libraries (millimetres; origin at the
// centre of the bonding pad, +y away from the tooth, z mesiodistal, +x toward
// the occlusal edge). The tables are stored for the left side ("2x"); the
// right side ("1x") gets their mirror image (z -> -z, winding kept). The
// molar jigs and molar cut boxes have a table per side and are never
// mirrored.
//
// The configuration (0 to 5) picks the hook kind (1 for 1 and 4, 2 for 2 and
// 5, else 0) and the molar part (the R6604 attachment up to 2, the S6604 tube
// above 2).
//
// Marker vertices that no face uses end the hooks and molar parts:
// - a molar part ends with its frame origin and the points 0.1 mm from it
//   along +x, +y and +z;
// - a hook ends with the n = getHolePointCount(configuration) points of its
//   retention-hole rim in order around the hole, the hole centre and three
//   points displaced from the centre along x, +y and +z.
// Every call returns the same vertex count and order.
//
// No state; every getter is static and returns a new mesh owned by the
// caller, or null where stated.
#pragma once

#include <QString>

#include "Mesh.h"
#include "Vec.h"

class QuarnelDigitalDistalizerConstructor {
public:
    QuarnelDigitalDistalizerConstructor() {}
    ~QuarnelDigitalDistalizerConstructor() {}

    // "11".."15": the hook of the configuration's kind, mirrored; "21".."25":
    // as stored; "16": the molar part, mirrored; "26": as stored; else null.
    static meshkernel::Mesh* getBrackets(QString code, int configuration);
    // The base pad of the same part; null for other codes.
    static meshkernel::Mesh* getBracketsBase(QString code, int configuration);
    // "16": the molar tube cut, mirrored; "26": as stored; else null.
    static meshkernel::Mesh* getBracketsCut(QString code, int unused);
    // The connection of the configuration (open at one rim for 2 and 5),
    // mirrored for "16" and as stored for any other code. Never null.
    static meshkernel::Mesh* getConnection(QString code, int configuration);
    // Null when the second character is '6'; otherwise the hook base plate of
    // the kind, mirrored when the first character is '1'.
    static meshkernel::Mesh* getHookBase(QString code, int configuration);
    // Second character '6': the right molar jig for '1', the left one for
    // '2', null otherwise. Null for every other code.
    static meshkernel::Mesh* getJig(QString code);
    // Second character '6': the right or left molar cut box ('1' / '2'),
    // null otherwise; any other code: the hook cut of the kind, mirrored when
    // the first character is '1'.
    static meshkernel::Mesh* getCut(QString code, int configuration);
    // The holer of set 1 (set not 0) or set 0, posterior (position 1) or
    // anterior (any other), mirrored when the first character is '1'. Never
    // null.
    static meshkernel::Mesh* getHoler(QString code, int set, int position);
    // 37, 40, 4, 37, 40 for configurations 0 to 4; 4 for every other value.
    static int getHolePointCount(int configuration);
    static meshkernel::point getBracketsBaseNormal(QString) { return {0, 1, 0}; }

    // The rigid transform from a library hook to a placed copy of it,
    // matching their vertices index by index. False, with the identity, when
    // the vertex counts differ (the placed part is not this library's hook in
    // this configuration) or the vertices do not determine a rigid fit.
    static bool fitPlacedHook(const meshkernel::Mesh* libraryHook, const meshkernel::Mesh* placedHook,
                              meshkernel::xform& transform);
};
