// The workflows on segmented teeth, on the real scans: indirect bonding and
// the bracket tray on every arch (every tooth the scan holds segmented by its
// gum-line picks, the brackets placed by the program, the bite or the trays
// exported) and the digital distalizer on the upper arches (its supporting
// teeth chosen and segmented, the distalizer laid out by the program, its
// transfer bites placed, everything exported).
#include <gtest/gtest.h>

#include "RealScanKit.h"

using realscan::RealScanCell;


INSTANTIATE_TEST_SUITE_P(Indirect_bonding, RealScanCell,
                         ::testing::ValuesIn(realscan::cellsOfJaw({"Indirect_bonding", 20, 42}, true)),
                         realscan::cellName);
INSTANTIATE_TEST_SUITE_P(Bracket_tray, RealScanCell,
                         ::testing::ValuesIn(realscan::cellsOfJaw({"Bracket_tray", 29, 64}, true)),
                         realscan::cellName);
INSTANTIATE_TEST_SUITE_P(Digital_distalizer, RealScanCell,
                         ::testing::ValuesIn(realscan::cellsOfJaw({"Digital_distalizer", 25, 54})),
                         realscan::cellName);
