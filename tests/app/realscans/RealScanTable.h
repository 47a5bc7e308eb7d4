// The picks of the real scans that carry no tooth labels, measured by hand on
// the scan's own surface, in the frame of the scan's file (millimetres): the
// reference points of the orientation, the crowns the bands go round, the
// palatal sites of the TADs, the gum lines of the teeth to segment. Every
// labelled scan has its picks worked out from its labels instead
// (ScanPicks.h). Only coordinates: the scans themselves stay outside the
// repository (RealScanFiles.h).
#pragma once

#include <vector>

#include "RealScanFiles.h"
#include "Vec.h"

namespace realscan {

using meshkernel::point;

// A crown a band goes round: a point on its axis at mid-height of the crown,
// and the radius of the ring painted round it.
struct Molar {
    point centre;
    float radius;
};

// The gum-line points a tooth is identified by (FDI number).
struct TablePicks {
    const char* tooth;
    point buccal;
    point lingual;
};

struct ScanTable {
    const char* name;  // the cell name
    const char* stem;  // the scan's files (RealScanFiles.h)
    bool upper;
    point occlusal;  // the direction the teeth point to, in the file
    // The orientation's picks: the interincisal point, then the posterior
    // points right, left, left, right.
    point incisal;
    point posterior[4];
    Molar bandMolar[2];  // the patient's right first molar, then the left one
    bool palate;         // the scan holds the palate (TADs can be placed)
    point tads[4];       // palatal sites: anterior right, anterior left, posterior right, posterior left
    std::vector<TablePicks> teeth;
};

// upper_arch_C: Teeth3DS YBSESUN6, upper jaw with the palate and a flat base;
// teeth toward +z, incisors toward -y, far from the origin. No tooth labels:
// the crowns found round centres read on an occlusal height map of the
// surface, the gum lines where the height profile across a crown leaves the
// crown's wall.
inline const ScanTable kUpperC{
    "upper_arch_C",
    realscans::kUpperC,
    true,
    point(0.000f, 0.000f, 1.000f),
    point(3.524f, -18.024f, -81.320f),
    {point(27.361f, 13.221f, -86.267f), point(-26.118f, 9.913f, -84.652f), point(-21.068f, 1.769f, -82.926f),
     point(24.313f, 3.385f, -84.765f)},
    {{point(23.547f, 14.659f, -89.267f), 4.4f}, {point(-23.950f, 12.918f, -87.652f), 4.4f}},
    true,
    {point(7.265f, -0.870f, -95.717f), point(-4.073f, -0.735f, -97.972f), point(7.341f, 9.127f, -101.951f),
     point(-6.085f, 9.420f, -102.036f)},
    {{"16", point(30.420f, 13.480f, -92.652f), point(19.204f, 14.895f, -89.456f)},
     {"15", point(26.569f, 4.448f, -87.485f), point(17.939f, 6.442f, -87.902f)},
     {"14", point(23.711f, -3.237f, -87.156f), point(15.139f, -1.868f, -88.807f)},
     {"13", point(21.850f, -10.841f, -87.819f), point(17.622f, -8.731f, -86.699f)},
     {"23", point(-18.371f, -12.065f, -88.251f), point(-13.920f, -10.322f, -85.930f)},
     {"24", point(-22.583f, -3.153f, -88.341f), point(-16.584f, -2.349f, -86.365f)},
     {"25", point(-24.224f, 2.881f, -85.866f), point(-15.595f, 6.109f, -87.533f)},
     {"26", point(-29.447f, 9.864f, -90.305f), point(-18.854f, 14.744f, -88.345f)}},
};

// arch_D: MeshSegNet sample, its jaw not stated: no palate, four narrow
// incisors and five-cusped molars make it a lower arch; teeth toward +z,
// incisors toward +y. Measured as upper_arch_C; its canines, crowded against
// the incisors, are not segmented.
inline const ScanTable kArchD{
    "arch_D",
    realscans::kArchD,
    false,
    point(0.000f, 0.000f, 1.000f),
    point(-2.237f, 27.561f, -0.695f),
    {point(19.046f, -6.543f, 0.721f), point(-21.158f, -7.247f, 1.021f), point(-23.325f, -14.713f, -1.573f),
     point(23.537f, -17.785f, -0.950f)},
    {{point(21.396f, -8.246f, -2.279f), 4.4f}, {point(-23.315f, -8.726f, -1.979f), 4.4f}},
    false,
    {},
    {{"47", point(30.932f, -14.897f, -10.074f), point(25.342f, -18.154f, -3.711f)},
     {"46", point(27.307f, -5.913f, -7.200f), point(16.621f, -10.277f, -2.333f)},
     {"45", point(23.936f, 3.296f, -6.088f), point(14.415f, -0.312f, -2.997f)},
     {"44", point(20.685f, 10.195f, -2.212f), point(11.952f, 6.921f, -2.062f)},
     {"34", point(-23.455f, 8.194f, -3.723f), point(-18.640f, 6.963f, -1.426f)},
     {"35", point(-26.380f, 2.020f, -6.107f), point(-16.402f, -0.286f, -2.418f)},
     {"36", point(-29.354f, -7.775f, -7.449f), point(-17.725f, -9.623f, -2.234f)},
     {"37", point(-26.683f, -17.847f, -5.193f), point(-17.934f, -18.943f, -2.247f)}},
};

// The scans measured by hand, by the stem of their files.
inline const std::vector<const ScanTable*>& tableScans()
{
    static const std::vector<const ScanTable*> scans = {&kUpperC, &kArchD};
    return scans;
}

}  // namespace realscan
