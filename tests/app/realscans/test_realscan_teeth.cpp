// The workflows on segmented teeth, on the real scans: indirect bonding and
// the bracket tray on every arch (the teeth of the table segmented by their
// gum-line picks, the brackets placed by the program, the bite or the trays
// exported) and the digital distalizer on the upper arches (its supporting
// teeth chosen and segmented, the distalizer laid out by the program, its
// transfer bites placed, everything exported).
#include <gtest/gtest.h>

#include "RealScanKit.h"

namespace {

using realscan::Cell;
using realscan::RealScanCell;
using realscan::Workflow;

std::vector<Cell> cellsOn(const Workflow& workflow, bool upper, bool lower)
{
    std::vector<Cell> cells;
    if (upper)
        for (const realscan::ScanTable* scan : realscan::upperScans()) cells.push_back({workflow, scan});
    if (lower)
        for (const realscan::ScanTable* scan : realscan::lowerScans()) cells.push_back({workflow, scan});
    return cells;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Indirect_bonding, RealScanCell,
                         ::testing::ValuesIn(cellsOn({"Indirect_bonding", 20, 42}, true, true)), realscan::cellName);
INSTANTIATE_TEST_SUITE_P(Bracket_tray, RealScanCell, ::testing::ValuesIn(cellsOn({"Bracket_tray", 29, 64}, true, true)),
                         realscan::cellName);
INSTANTIATE_TEST_SUITE_P(Digital_distalizer, RealScanCell,
                         ::testing::ValuesIn(cellsOn({"Digital_distalizer", 25, 54}, true, false)), realscan::cellName);
