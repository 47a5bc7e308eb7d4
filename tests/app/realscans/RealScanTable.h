// The picks each step asks for, per real scan, in the frame of the scan's
// file (millimetres), measured on the scan's own surface: the reference
// points of the orientation, the crowns the bands go round, the palatal sites
// of the TADs, the teeth to segment. Only coordinates: the scans themselves
// stay outside the repository (RealScanData.h).
#pragma once

#include <vector>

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
    const char* file;  // in the "stl/" folder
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

// upper_arch_A: 3D-IOSSeg case 021, upper jaw with the palate; teeth toward +y, incisors toward +x; no second molars.
inline const ScanTable kUpperA{
    "upper_arch_A",
    "upper_arch_A_iosseg021.stl",
    true,
    point(0.000f, 1.000f, 0.000f),
    point(25.206f, 1.682f, -2.171f),
    {point(-9.955f, 5.008f, -22.005f), point(-8.399f, 4.828f, 20.055f), point(-1.486f, 4.763f, 17.637f), point(-0.457f, 4.048f, -20.244f)},
    {{point(-10.276f, 2.008f, -24.939f), 4.2f}, {point(-8.405f, 1.828f, 23.064f), 4.2f}},
    true,
    {point(6.454f, -9.023f, -6.640f), point(6.427f, -8.980f, 3.490f), point(-4.352f, -13.305f, -7.839f), point(-4.174f, -12.710f, 5.891f)},
    {
     {"16", point(-12.232f, -0.847f, -30.134f), point(-8.314f, -0.112f, -19.054f)},
     {"15", point(-1.197f, -1.508f, -27.744f), point(1.297f, 0.015f, -18.250f)},
     {"14", point(6.686f, -1.873f, -24.964f), point(4.730f, -1.353f, -15.655f)},
     {"13", point(13.877f, -4.838f, -21.888f), point(11.234f, -1.544f, -14.082f)},
     {"23", point(15.384f, -3.276f, 17.296f), point(10.540f, -1.247f, 10.887f)},
     {"24", point(7.207f, -1.739f, 21.944f), point(5.841f, -1.167f, 12.453f)},
     {"25", point(-0.722f, -1.316f, 24.420f), point(-1.173f, -0.420f, 15.290f)},
     {"26", point(-12.105f, 0.056f, 27.294f), point(-7.149f, -0.122f, 16.903f)}},
};

// upper_arch_B: 3D-IOSSeg case 004, upper jaw with the palate; teeth toward +y, incisors toward +x.
inline const ScanTable kUpperB{
    "upper_arch_B",
    "upper_arch_B_iosseg004.stl",
    true,
    point(0.000f, 1.000f, 0.000f),
    point(30.141f, 7.002f, 2.559f),
    {point(0.661f, 6.171f, -16.196f), point(0.522f, 6.737f, 19.235f), point(-6.013f, 4.648f, 29.575f), point(-8.639f, 5.336f, -24.452f)},
    {{point(0.722f, 3.171f, -20.397f), 4.9f}, {point(-0.022f, 3.737f, 24.128f), 5.0f}},
    true,
    {point(13.873f, -0.960f, -3.340f), point(13.330f, -0.801f, 7.592f), point(5.027f, -4.314f, -4.985f), point(5.129f, -4.477f, 8.669f)},
    {
     {"17", point(-11.627f, -3.246f, -29.267f), point(-6.947f, 1.544f, -20.397f)},
     {"16", point(-2.315f, 0.885f, -24.948f), point(2.252f, 1.827f, -14.229f)},
     {"15", point(8.112f, -2.374f, -21.304f), point(8.837f, 1.864f, -12.649f)},
     {"14", point(15.799f, -3.453f, -17.842f), point(15.556f, 1.867f, -10.772f)},
     {"13", point(21.817f, 2.632f, -14.017f), point(19.478f, 1.502f, -7.221f)},
     {"23", point(24.460f, -0.222f, 14.286f), point(20.292f, 2.551f, 10.229f)},
     {"24", point(18.172f, -2.772f, 20.723f), point(15.699f, 2.939f, 14.523f)},
     {"25", point(8.278f, 0.304f, 24.913f), point(10.444f, 2.702f, 15.780f)},
     {"26", point(-1.510f, 1.178f, 29.028f), point(0.300f, 2.435f, 17.384f)},
     {"27", point(-11.380f, -2.638f, 32.676f), point(-6.713f, 1.033f, 25.537f)}},
};

// upper_arch_C: Teeth3DS YBSESUN6, upper jaw with the palate and a flat base; teeth toward +z, incisors toward -y.
inline const ScanTable kUpperC{
    "upper_arch_C",
    "upper_arch_C_teeth3ds_YBSESUN6.stl",
    true,
    point(0.000f, 0.000f, 1.000f),
    point(3.524f, -18.024f, -81.320f),
    {point(27.361f, 13.221f, -86.267f), point(-26.118f, 9.913f, -84.652f), point(-21.068f, 1.769f, -82.926f), point(24.313f, 3.385f, -84.765f)},
    {{point(23.547f, 14.659f, -89.267f), 4.4f}, {point(-23.950f, 12.918f, -87.652f), 4.4f}},
    true,
    {point(7.265f, -0.870f, -95.717f), point(-4.073f, -0.735f, -97.972f), point(7.341f, 9.127f, -101.951f), point(-6.085f, 9.420f, -102.036f)},
    {
     {"16", point(29.927f, 17.818f, -94.254f), point(20.246f, 12.443f, -89.604f)},
     {"15", point(27.447f, 6.307f, -88.969f), point(18.113f, 5.044f, -88.633f)},
     {"14", point(25.644f, -3.568f, -91.343f), point(14.910f, -0.987f, -89.162f)},
     {"13", point(22.131f, -11.110f, -93.368f), point(17.622f, -8.731f, -86.699f)},
     {"23", point(-19.056f, -12.632f, -98.037f), point(-14.190f, -9.459f, -86.256f)},
     {"24", point(-22.583f, -3.153f, -88.341f), point(-16.584f, -2.349f, -86.365f)},
     {"25", point(-24.987f, 5.040f, -86.523f), point(-15.816f, 3.705f, -86.726f)},
     {"26", point(-29.188f, 15.353f, -91.809f), point(-18.362f, 10.336f, -88.893f)}},
};

// arch_D: MeshSegNet sample, its jaw not stated: no palate, four narrow incisors and five-cusped molars, so a lower arch; teeth toward +z, incisors toward +y.
inline const ScanTable kArchD{
    "arch_D",
    "arch_D_meshsegnet_sample.stl",
    false,
    point(0.000f, 0.000f, 1.000f),
    point(-2.237f, 27.561f, -0.695f),
    {point(19.046f, -6.543f, 0.721f), point(-21.158f, -7.247f, 1.021f), point(-23.325f, -14.713f, -1.573f), point(23.537f, -17.785f, -0.950f)},
    {{point(21.396f, -8.246f, -2.279f), 4.4f}, {point(-23.315f, -8.726f, -1.979f), 4.4f}},
    false,
    {},
    {
     {"47", point(29.991f, -20.815f, -8.830f), point(18.222f, -11.577f, -0.161f)},
     {"46", point(26.174f, -11.190f, -4.717f), point(16.239f, -5.916f, -1.483f)},
     {"45", point(24.805f, -0.110f, -6.084f), point(14.796f, 2.224f, -2.576f)},
     {"44", point(21.195f, 10.161f, -7.546f), point(11.588f, 7.583f, -2.618f)},
     {"34", point(-24.098f, 7.619f, -6.550f), point(-14.063f, 6.102f, -1.878f)},
     {"35", point(-26.583f, -0.495f, -5.159f), point(-16.791f, 1.243f, -1.835f)},
     {"36", point(-28.219f, -12.176f, -5.696f), point(-18.469f, -6.235f, -1.554f)},
     {"37", point(-25.904f, -18.479f, -5.780f), point(-17.533f, -11.648f, -2.710f)}},
};

// lower_arch_A: 3D-IOSSeg case 021, lower jaw; teeth toward +y, incisors toward +x.
inline const ScanTable kLowerA{
    "lower_arch_A",
    "lower_arch_A_iosseg021.stl",
    false,
    point(0.000f, 1.000f, 0.000f),
    point(23.093f, -1.746f, 2.054f),
    {point(-6.780f, -3.721f, 24.868f), point(-4.212f, -3.081f, -22.253f), point(-15.579f, -2.434f, -23.067f), point(-17.238f, -2.337f, 24.486f)},
    {{point(-4.624f, -6.721f, 21.752f), 4.4f}, {point(-3.174f, -6.081f, -18.807f), 4.4f}},
    false,
    {},
    {
     {"47", point(-16.841f, -4.720f, 31.159f), point(-11.166f, -5.341f, 20.691f)},
     {"46", point(-8.425f, -7.626f, 26.188f), point(-1.986f, -7.175f, 16.158f)},
     {"45", point(3.594f, -8.513f, 22.150f), point(3.843f, -7.274f, 14.102f)},
     {"44", point(11.661f, -9.060f, 19.834f), point(8.899f, -7.076f, 12.675f)},
     {"43", point(18.691f, -8.914f, 16.139f), point(13.991f, -6.742f, 10.762f)},
     {"33", point(19.740f, -9.255f, -11.194f), point(14.085f, -7.191f, -6.480f)},
     {"34", point(13.315f, -8.252f, -14.994f), point(9.575f, -7.184f, -8.130f)},
     {"35", point(5.872f, -8.421f, -18.540f), point(4.409f, -7.452f, -10.490f)},
     {"36", point(-6.173f, -7.126f, -24.018f), point(-0.985f, -6.802f, -13.210f)},
     {"37", point(-14.069f, -5.183f, -29.769f), point(-10.052f, -5.463f, -18.747f)}},
};

// lower_arch_B: 3D-IOSSeg case 015, lower jaw with three small floating islands; teeth toward +y, incisors toward +x.
inline const ScanTable kLowerB{
    "lower_arch_B",
    "lower_arch_B_iosseg015.stl",
    false,
    point(0.000f, 1.000f, 0.000f),
    point(25.302f, -1.939f, -2.593f),
    {point(-3.768f, -3.982f, 23.968f), point(-4.391f, -4.329f, -25.561f), point(-15.032f, -3.173f, -27.675f), point(-16.303f, -3.080f, 23.278f)},
    {{point(-1.859f, -6.982f, 20.986f), 4.6f}, {point(-2.375f, -7.329f, -22.773f), 4.6f}},
    false,
    {},
    {
     {"47", point(-15.755f, -4.724f, 26.280f), point(-8.227f, -9.314f, 18.911f)},
     {"46", point(-5.040f, -8.958f, 26.777f), point(2.262f, -9.842f, 17.319f)},
     {"45", point(7.258f, -10.938f, 23.957f), point(7.383f, -9.037f, 15.674f)},
     {"44", point(14.917f, -11.705f, 19.958f), point(12.053f, -8.954f, 13.349f)},
     {"43", point(21.283f, -12.607f, 15.433f), point(17.972f, -8.851f, 8.924f)},
     {"33", point(21.334f, -11.440f, -15.575f), point(16.188f, -8.223f, -10.459f)},
     {"34", point(15.146f, -10.466f, -20.751f), point(11.846f, -8.124f, -14.452f)},
     {"35", point(6.262f, -10.753f, -25.127f), point(6.892f, -8.382f, -16.954f)},
     {"36", point(-5.807f, -9.139f, -28.050f), point(0.712f, -9.645f, -17.994f)},
     {"37", point(-17.735f, -4.894f, -28.645f), point(-9.953f, -8.157f, -20.372f)}},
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
