// The one case of every cell: the workflow walked from the chooser to the
// export on the scan, the written files judged (RealScanKit.h). The cells are
// instantiated per workflow beside it. And how the faults of a cell stand
// against the known open cells (KnownOpenCells.h). A run in which a cell is
// known open shows as skipped, never as passed.
#include <gtest/gtest.h>

#include "KnownOpenCells.h"
#include "RealScanKit.h"
#include "TestProcess.h"

#include <algorithm>
#include <map>
#include <set>

using realscan::RealScanCell;

namespace {
// The comma operator runs skipRunWhenAnyCaseSkips() for its side effect and leaves true as the
// value. As a namespace-scope constant it is initialised with the program's other statics, so no
// test has to call it.
const bool skippedCellsSkipTheRun = (vdtest::skipRunWhenAnyCaseSkips(), true);
}

// The matrix test below finds these cells by the fixture's name in the suite name, so renaming
// RealScanCell means changing the search text there too.
TEST_P(RealScanCell, WalksToASoundFittingExport) { walkOrSkip(); }

// Works on a small table of its own, so it needs no scans and does not change when entries come or
// go in kOpenCells.
TEST(KnownOpenCells, ACellSkipsOnlyWhereItsEntriesSayItGoesWrong)
{
    using realscan::CellEnd;
    using realscan::Fault;
    // Each row gives workflow, scan, the step or file where it goes wrong, and a piece of the
    // fault's text. The piece leaves out what may vary: "inside appliance_lower.stl" still fits a
    // fault that reads "0.66 mm inside appliance_lower.stl".
    const std::vector<realscan::OpenCell> table = {
        {"K3282_4arms", "upper_arch_A", "arms", "comes 0.1 mm too close"},
        {"Loomset_lower", "lower_arch_A", "appliance.stl", "inside appliance_lower.stl"},
        {"Bracket_tray", "upper_arch_A", "tray_upper.stl", "self-intersecting"},
        {"Bracket_tray", "upper_arch_A", "teeth segmentation", "tooth 21 was not identified"},
    };
    const auto atStep = realscan::openCellsOf(table, "K3282_4arms", "upper_arch_A");
    const auto atFile = realscan::openCellsOf(table, "Loomset_lower", "lower_arch_A");
    const auto two = realscan::openCellsOf(table, "Bracket_tray", "upper_arch_A");
    const std::vector<const realscan::OpenCell*> none;
    // The cases below rest on these selections, so a wrong size ends the test here.
    ASSERT_EQ(atStep.size(), 1u);
    ASSERT_EQ(atFile.size(), 1u);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_TRUE(realscan::openCellsOf(table, "K3282_4arms", "upper_arch_B").empty()) << "another scan";
    EXPECT_TRUE(realscan::openCellsOf(table, "K3158_4arms", "upper_arch_A").empty()) << "another workflow";

    // The faults differ from the table in one respect at a time: otherReason keeps the step "arms"
    // with another text, otherStep keeps the text at "supports", and open names the recorded file
    // with another defect.
    const Fault tooClose{"arms", "Next stays disabled (view \"Arm 1 comes 0.1 mm too close to the arch model\")"},
        otherReason{"arms", "the end of arm 2 on band_0 was ignored (prompt: ...)"},
        otherStep{"supports", "Next stays disabled (Arm 1 comes 0.1 mm too close)"},
        deep{"appliance.stl", "appliance.stl 0.66 mm inside appliance_lower.stl"},
        open{"appliance.stl", "appliance.stl not closed: 4 border edges of 900"},
        model{"appliance_lower.stl", "appliance_lower.stl self-intersecting"},
        tray{"tray_upper.stl", "tray_upper.stl self-intersecting"},
        tooth21{"teeth segmentation", "tooth 21 was not identified (view \"...\")"},
        tooth22{"teeth segmentation", "tooth 22 was not identified (view \"...\")"};
    struct Case {
        const char* what;
        std::vector<const realscan::OpenCell*> open;
        std::vector<Fault> faults;
        CellEnd end;
    };
    // No fault means Sound, with or without an entry. KnownOpen needs an entry for every fault,
    // matching in both place and text; one unmatched fault is enough for Fails, as model is beside
    // the recorded deep.
    const Case cases[] = {
        {"sound, no entry", none, {}, CellEnd::Sound},
        {"sound with an entry (to drop)", atStep, {}, CellEnd::Sound},
        {"blocked, no entry", none, {tooClose}, CellEnd::Fails},
        {"blocked where and why recorded", atStep, {tooClose}, CellEnd::KnownOpen},
        {"blocked at the recorded step for another reason", atStep, {otherReason}, CellEnd::Fails},
        {"blocked at another step for the recorded reason", atStep, {otherStep}, CellEnd::Fails},
        {"the recorded file too deep", atFile, {deep}, CellEnd::KnownOpen},
        {"the recorded file unsound in another way", atFile, {open}, CellEnd::Fails},
        {"the recorded file and another faulty", atFile, {deep, model}, CellEnd::Fails},
        {"two faults, each recorded", two, {tray, tooth21}, CellEnd::KnownOpen},
        {"one of two recorded faults and another tooth", two, {tray, tooth22}, CellEnd::Fails},
    };
    for (const Case& c : cases) EXPECT_EQ(realscan::cellEnd(c.open, c.faults), c.end) << c.what;
    // Only the tray fault occurred, so the tooth 21 entry is reported as unused, written as place,
    // colon, text.
    EXPECT_EQ(realscan::unusedEntries(two, {tray}), QStringList{"teeth segmentation: tooth 21 was not identified"});
}

// The cells this run makes (the covering set CI runs, or the full matrix):
// every workflow on an arch of each of its jaws, every arch in a workflow,
// every cell known open at a step among them.
TEST(RealScanMatrix, CoversEveryWorkflowAndEveryArch)
{
    if (!realscan::haveScans()) GTEST_SKIP() << realscans::absentReason();
    // The map keeps addresses, so allScans() must hand out scans that outlive the loop.
    std::map<std::string, const realscan::Scan*> byName;
    for (const realscan::Scan& s : realscan::allScans()) byName[s.name] = &s;
    std::map<std::string, std::set<std::string>> scansOf, workflowsOf;
    std::map<std::string, std::set<bool>> jawsOf;
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    // Walks the registered suites, not the results, so cells left out by a test filter still
    // count.
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const std::string suite = unit.GetTestSuite(i)->name();
        const size_t slash = suite.find("/RealScanCell");
        // Suites without the fixture's name are passed over; rfind at position 0 tests for a
        // prefix.
        if (slash == std::string::npos || suite.rfind("Melvo", 0) == 0) continue;
        const std::string workflow = suite.substr(0, slash);
        for (int j = 0; j < unit.GetTestSuite(i)->total_test_count(); ++j) {
            const std::string name = unit.GetTestSuite(i)->GetTestInfo(j)->name();
            // "WalksToASoundFittingExport/upper_arch_A" gives "upper_arch_A".
            const std::string scan = name.substr(name.find('/') + 1);
            // Must come before byName[scan] is dereferenced: for an unknown name the map would
            // insert a null pointer.
            ASSERT_TRUE(byName.count(scan)) << workflow << " on " << scan << ": no such scan";
            scansOf[workflow].insert(scan);
            workflowsOf[scan].insert(workflow);
            jawsOf[workflow].insert(byName[scan]->upper);
        }
    }
    int upperWorkflows = 0, lowerWorkflows = 0;
    // A set of bool counts 0 or 1, so a workflow run on both jaws adds one to each total, however
    // many arches it has.
    for (const auto& [workflow, jaws] : jawsOf) upperWorkflows += jaws.count(true), lowerWorkflows += jaws.count(false);
    EXPECT_EQ(upperWorkflows, realscan::kUpperWorkflows) << "the count of upper workflows the covering set is made for";
    EXPECT_EQ(lowerWorkflows, realscan::kLowerWorkflows) << "the count of lower workflows the covering set is made for";
    const size_t upperScans = realscan::scansOfJaw(true).size(), lowerScans = realscan::scansOfJaw(false).size();
    for (const auto& [workflow, scans] : scansOf)
        for (const bool upper : jawsOf[workflow]) {
            const size_t onJaw = size_t(std::count_if(scans.begin(), scans.end(), [&](const std::string& s) { return byName[s]->upper == upper; }));
            EXPECT_GE(onJaw, std::min<size_t>(1, upper ? upperScans : lowerScans)) << workflow << (upper ? " upper" : " lower");
        }
    // A scan that no counted cell uses gets an empty set from operator[], and its size of 0 fails
    // the check.
    for (const realscan::Scan& s : realscan::allScans())
        EXPECT_GE(workflowsOf[s.name].size(), size_t(1)) << s.name << " is in no workflow";
    for (const realscan::OpenCell& open : realscan::kOpenCells) {
        // Entries at a written file are passed over; "arms" is checked, "appliance.stl" is not.
        if (std::string(open.workflow) == "Melvo" || std::string(open.at).find(".stl") != std::string::npos) continue;
        EXPECT_TRUE(scansOf[open.workflow].count(open.scan)) << "the known open cell " << open.workflow << " on " << open.scan;
    }
}
