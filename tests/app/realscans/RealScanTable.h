// The picks each step asks for, per real scan, in the frame of the scan's
// file (millimetres), measured on the scan's own surface: the reference
// points of the orientation, the crowns the bands go round, the palatal sites
// of the TADs, the teeth to segment. Only coordinates: the scans themselves
// stay outside the repository (RealScanFiles.h).
//
// The Melvo appliance needs an upper and a lower scan of one mouth in
// occlusion: the two scans of case 021 are of one mouth but not registered to
// each other (both have their teeth toward +y), so its cell poses them as the
// orientation leaves an arch, from their tooth labels (RealScanMelvo.h). The
// face mask needs a face scan, and the real scans hold none: it has no cell
// (the suite says so in a line of its own, test_realscan_facemask.cpp).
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
struct ToothPicks {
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
    std::vector<ToothPicks> teeth;
};

// upper_arch_A: 3D-IOSSeg case 021, upper jaw with the palate; teeth toward +y,
// incisors toward +x, the patient's right toward -z; no second molars (the
// third and fourth posterior points are the second premolars). Measured with
// the scan's tooth labels: cusp tips, crown centres 3 mm below the tips, gum
// lines where a crown's faces meet the gum's, half way along the tooth.
inline const ScanTable kUpperA{
    "upper_arch_A",
    realscans::kUpperA,
    true,
    point(0.000f, 1.000f, 0.000f),
    point(25.206f, 1.682f, -2.171f),
    {point(-9.955f, 5.008f, -22.005f), point(-8.399f, 4.828f, 20.055f), point(-1.486f, 4.763f, 17.637f),
     point(-0.457f, 4.048f, -20.244f)},
    {{point(-10.276f, 2.008f, -24.939f), 4.2f}, {point(-8.405f, 1.828f, 23.064f), 4.2f}},
    true,
    {point(6.454f, -9.023f, -6.640f), point(6.427f, -8.980f, 3.490f), point(-4.352f, -13.305f, -7.839f),
     point(-4.174f, -12.710f, 5.891f)},
    {{"16", point(-9.062f, -1.666f, -30.420f), point(-10.737f, 0.035f, -18.342f)},
     {"15", point(0.077f, -2.065f, -27.321f), point(-2.326f, -0.764f, -18.501f)},
     {"14", point(7.388f, -2.143f, -24.795f), point(4.730f, -1.353f, -15.655f)},
     {"13", point(14.930f, -5.076f, -21.041f), point(11.234f, -1.544f, -14.082f)},
     {"23", point(15.384f, -3.276f, 17.296f), point(11.531f, -1.295f, 10.476f)},
     {"24", point(8.241f, -2.078f, 21.459f), point(4.900f, -1.320f, 12.683f)},
     {"25", point(0.561f, -1.715f, 24.052f), point(-1.938f, -0.383f, 15.526f)},
     {"26", point(-7.105f, -2.228f, 28.395f), point(-10.762f, 0.229f, 17.112f)}},
};

// upper_arch_B: 3D-IOSSeg case 004, upper jaw with the palate; teeth toward +y,
// incisors toward +x. Measured as upper_arch_A (its lateral incisors carry no
// label; its second molars, cut at the scan's edge, are not segmented).
inline const ScanTable kUpperB{
    "upper_arch_B",
    realscans::kUpperB,
    true,
    point(0.000f, 1.000f, 0.000f),
    point(30.141f, 7.002f, 2.559f),
    {point(0.661f, 6.171f, -16.196f), point(0.522f, 6.737f, 19.235f), point(-6.013f, 4.648f, 29.575f),
     point(-8.639f, 5.336f, -24.452f)},
    {{point(0.722f, 3.171f, -20.397f), 4.3f}, {point(-0.022f, 3.737f, 24.128f), 4.3f}},
    true,
    {point(13.873f, -0.960f, -3.340f), point(13.330f, -0.801f, 7.592f), point(5.027f, -4.314f, -4.985f),
     point(5.129f, -4.477f, 8.669f)},
    {{"16", point(2.652f, -2.758f, -24.603f), point(-2.494f, 1.409f, -13.996f)},
     {"15", point(10.773f, -3.206f, -19.927f), point(8.837f, 1.864f, -12.649f)},
     {"14", point(17.561f, -4.198f, -17.052f), point(14.575f, 1.870f, -11.188f)},
     {"13", point(23.907f, -1.701f, -11.383f), point(20.078f, 1.601f, -6.775f)},
     {"23", point(24.863f, -0.326f, 13.686f), point(20.792f, 2.538f, 9.586f)},
     {"24", point(19.655f, -2.911f, 19.769f), point(16.059f, 2.950f, 14.442f)},
     {"25", point(11.080f, -1.152f, 24.480f), point(8.765f, 2.494f, 15.992f)},
     {"26", point(3.408f, -0.695f, 27.967f), point(-3.883f, 2.577f, 18.616f)}},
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

// lower_arch_A: 3D-IOSSeg case 021, lower jaw; teeth toward +y, incisors
// toward +x. Measured as upper_arch_A.
inline const ScanTable kLowerA{
    "lower_arch_A",
    realscans::kLowerA,
    false,
    point(0.000f, 1.000f, 0.000f),
    point(23.093f, -1.746f, 2.054f),
    {point(-6.780f, -3.721f, 24.868f), point(-4.212f, -3.081f, -22.253f), point(-15.579f, -2.434f, -23.067f),
     point(-17.238f, -2.337f, 24.486f)},
    {{point(-4.624f, -6.721f, 21.752f), 4.4f}, {point(-3.174f, -6.081f, -18.807f), 4.4f}},
    false,
    {},
    {{"47", point(-10.800f, -8.670f, 30.669f), point(-15.658f, -3.724f, 23.160f)},
     {"46", point(-2.352f, -9.672f, 26.576f), point(-7.386f, -7.658f, 16.881f)},
     {"45", point(5.079f, -8.851f, 22.043f), point(2.120f, -8.142f, 14.234f)},
     {"44", point(10.798f, -8.735f, 20.010f), point(8.899f, -7.076f, 12.675f)},
     {"43", point(18.691f, -8.914f, 16.139f), point(13.991f, -6.742f, 10.762f)},
     {"33", point(19.740f, -9.255f, -11.194f), point(14.085f, -7.191f, -6.480f)},
     {"34", point(12.206f, -7.865f, -15.364f), point(9.575f, -7.184f, -8.130f)},
     {"35", point(6.653f, -8.528f, -18.414f), point(3.070f, -7.859f, -10.858f)},
     {"36", point(-0.236f, -9.110f, -23.364f), point(-6.496f, -7.488f, -14.228f)},
     {"37", point(-8.194f, -8.576f, -28.176f), point(-14.099f, -3.740f, -21.459f)}},
};

// lower_arch_B: 3D-IOSSeg case 015, lower jaw with three small floating
// islands; teeth toward +y, incisors toward +x. Measured as upper_arch_A.
inline const ScanTable kLowerB{
    "lower_arch_B",
    realscans::kLowerB,
    false,
    point(0.000f, 1.000f, 0.000f),
    point(25.302f, -1.939f, -2.593f),
    {point(-3.768f, -3.982f, 23.968f), point(-4.391f, -4.329f, -25.561f), point(-15.032f, -3.173f, -27.675f),
     point(-16.303f, -3.080f, 23.278f)},
    {{point(-1.859f, -6.982f, 20.986f), 4.1f}, {point(-2.375f, -7.329f, -22.773f), 4.1f}},
    false,
    {},
    {{"47", point(-13.281f, -6.239f, 27.824f), point(-13.513f, -10.817f, 17.655f)},
     {"46", point(-1.207f, -10.173f, 27.182f), point(-2.194f, -11.502f, 17.080f)},
     {"45", point(8.291f, -11.208f, 23.711f), point(7.383f, -9.037f, 15.674f)},
     {"44", point(16.368f, -11.731f, 19.236f), point(12.604f, -9.018f, 13.177f)},
     {"43", point(22.236f, -12.089f, 13.842f), point(17.457f, -8.875f, 9.549f)},
     {"33", point(21.334f, -11.440f, -15.575f), point(16.188f, -8.223f, -10.459f)},
     {"34", point(15.146f, -10.466f, -20.751f), point(11.846f, -8.124f, -14.452f)},
     {"35", point(7.924f, -11.126f, -24.522f), point(6.095f, -8.473f, -17.039f)},
     {"36", point(-1.321f, -10.914f, -28.266f), point(-3.614f, -10.674f, -18.089f)},
     {"37", point(-13.309f, -7.903f, -29.945f), point(-13.567f, -9.359f, -19.421f)}},
};

inline const std::vector<const ScanTable*>& upperScans()
{
    static const std::vector<const ScanTable*> scans = {&kUpperA, &kUpperB, &kUpperC};
    return scans;
}

inline const std::vector<const ScanTable*>& lowerScans()
{
    static const std::vector<const ScanTable*> scans = {&kLowerA, &kLowerB, &kArchD};
    return scans;
}

}  // namespace realscan
