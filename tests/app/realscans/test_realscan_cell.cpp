// The one case of every cell: the workflow walked from the chooser to the
// export on the scan, the written files judged (RealScanKit.h). The cells are
// instantiated per workflow beside it. And how the end of a cell stands
// against the known open cells (KnownOpenCells.h).
#include <gtest/gtest.h>

#include "KnownOpenCells.h"
#include "RealScanKit.h"

using realscan::RealScanCell;

TEST_P(RealScanCell, WalksToASoundExport) { walkOrSkip(); }

TEST(KnownOpenCells, ACellSkipsOnlyWhereItsEntrySaysItStops)
{
    using realscan::CellEnd;
    const std::vector<realscan::OpenCell> table = {
        {"K3282_4arms", "upper_arch_A", "arms", "arms collide"},
        {"Loomset_lower", "lower_arch_A", "appliance_lower.stl", "the base crosses itself"},
        {"Bracket_tray", "upper_arch_A", "tray_upper.stl self-intersecting", "the tray crosses itself"},
    };
    const realscan::OpenCell* atStep = realscan::openCellOf(table, "K3282_4arms", "upper_arch_A");
    const realscan::OpenCell* atFile = realscan::openCellOf(table, "Loomset_lower", "lower_arch_A");
    ASSERT_NE(atStep, nullptr);
    const realscan::OpenCell* atVerdict = realscan::openCellOf(table, "Bracket_tray", "upper_arch_A");
    ASSERT_NE(atFile, nullptr);
    ASSERT_NE(atVerdict, nullptr);
    EXPECT_EQ(realscan::openCellOf(table, "K3282_4arms", "upper_arch_B"), nullptr) << "another scan";
    EXPECT_EQ(realscan::openCellOf(table, "K3158_4arms", "upper_arch_A"), nullptr) << "another workflow";

    // The verdicts of the files written unsound, as the cell's line gives them.
    const QStringList none, lower{"appliance_lower.stl self-intersecting"},
        both{"appliance.stl not closed: 4 border edges of 900", "appliance_lower.stl self-intersecting"},
        other{"appliance.stl not closed: 4 border edges of 900"}, tray{"tray_upper.stl self-intersecting"},
        trayOpen{"tray_upper.stl not closed: 2 border edges of 5000"},
        trayApart{"tray_upper.stl solid, 2 pieces of 5000 + 20 faces"};
    struct Case {
        const char* what;
        const realscan::OpenCell* open;
        QString blockedAt;
        QStringList unsound;
        CellEnd end;
    };
    const Case cases[] = {
        {"sound, no entry", nullptr, {}, none, CellEnd::Sound},
        {"sound with an entry (to drop)", atStep, {}, none, CellEnd::Sound},
        {"blocked, no entry", nullptr, "arms", none, CellEnd::Fails},
        {"unsound, no entry", nullptr, {}, lower, CellEnd::Fails},
        {"blocked where recorded", atStep, "arms", none, CellEnd::KnownOpen},
        {"blocked at another step", atStep, "supports", none, CellEnd::Fails},
        {"a step entry, exported unsound", atStep, {}, lower, CellEnd::Fails},
        {"the recorded file unsound", atFile, {}, lower, CellEnd::KnownOpen},
        {"the recorded file and another unsound", atFile, {}, both, CellEnd::Fails},
        {"another file unsound", atFile, {}, other, CellEnd::Fails},
        {"a file entry, blocked before the export", atFile, "export", none, CellEnd::Fails},
        {"the recorded file unsound the recorded way", atVerdict, {}, tray, CellEnd::KnownOpen},
        {"the recorded file open instead", atVerdict, {}, trayOpen, CellEnd::Fails},
        {"the recorded file in pieces instead", atVerdict, {}, trayApart, CellEnd::Fails},
    };
    for (const Case& c : cases) EXPECT_EQ(realscan::cellEnd(c.open, c.blockedAt, c.unsound), c.end) << c.what;
}
