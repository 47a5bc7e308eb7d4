// The workflows on segmented teeth, on the real scans: indirect bonding and
// the bracket tray on every arch (the teeth of the table segmented by their
// gum-line picks, the brackets placed by the program, the bite or the trays
// exported) and the digital distalizer on the upper arches (its supporting
// teeth chosen and segmented, the distalizer laid out by the program, its
// transfer bites placed, everything exported).
#include <gtest/gtest.h>

#include "RealScanKit.h"

using realscan::RealScanCell;

namespace {

std::vector<const realscan::ScanTable*> everyScan()
{
    std::vector<const realscan::ScanTable*> scans = realscan::upperScans();
    for (const realscan::ScanTable* scan : realscan::lowerScans()) scans.push_back(scan);
    return scans;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Indirect_bonding, RealScanCell,
                         ::testing::ValuesIn(realscan::cellsOn({"Indirect_bonding", 20, 42}, everyScan())),
                         realscan::cellName);
INSTANTIATE_TEST_SUITE_P(Bracket_tray, RealScanCell,
                         ::testing::ValuesIn(realscan::cellsOn({"Bracket_tray", 29, 64}, everyScan())),
                         realscan::cellName);
INSTANTIATE_TEST_SUITE_P(Digital_distalizer, RealScanCell,
                         ::testing::ValuesIn(realscan::cellsOn({"Digital_distalizer", 25, 54}, realscan::upperScans())),
                         realscan::cellName);
