// The real dental scans of the shared test data, for every test that runs on
// them: where they are (the folder named by VD_REAL_SCANS, else
// ../shared/testdata/real beside the checkout) and what they are called. The
// folder holds each scan as the binary STL a user opens ("stl/<stem>.stl") and,
// for the labelled ones, the ASCII PLY of the same triangles whose faces carry a
// colour per tooth ("<stem>.ply", LabelledScan.h). The scans are never part of
// the repository: a test without them skips and says why.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestPaths.h"

namespace realscans {

// The file stems of the scans. Arches A are the upper and the lower jaw of
// one mouth (not registered to each other); arch D has no PLY beside it.
inline constexpr const char* kUpperA = "upper_arch_A_iosseg021";
inline constexpr const char* kLowerA = "lower_arch_A_iosseg021";
inline constexpr const char* kUpperB = "upper_arch_B_iosseg004";
inline constexpr const char* kLowerB = "lower_arch_B_iosseg015";
inline constexpr const char* kUpperC = "upper_arch_C_teeth3ds_YBSESUN6";
inline constexpr const char* kArchD = "arch_D_meshsegnet_sample";

// The folder of the scans, or the place looked at when it is missing.
inline std::string folder()
{
    const char* named = std::getenv("VD_REAL_SCANS");
    const std::filesystem::path dir = named && *named
                                          ? std::filesystem::path(named)
                                          : std::filesystem::path(vdtest::sourceDir()) / ".." / "shared/testdata/real";
    std::string out = dir.lexically_normal().string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

// The binary STL of a scan, and the labelled PLY of its triangles.
inline std::string stlPath(const std::string& stem) { return folder() + "/stl/" + stem + ".stl"; }
inline std::string plyPath(const std::string& stem) { return folder() + "/" + stem + ".ply"; }

// True when this machine has the scans.
inline bool present()
{
    std::error_code error;
    return std::filesystem::is_directory(folder() + "/stl", error);
}

// The reason a test without the scans gives when it skips.
inline std::string absentReason()
{
    return "no real scans in " + folder() + "/stl (VD_REAL_SCANS names another folder)";
}

}  // namespace realscans
