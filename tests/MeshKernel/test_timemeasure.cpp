/*
 * Captures what TimeMeasure prints and checks both the text and the seconds parsed back out of it.
 * The flag given to CapturePrints sets the quiet or verbose case, which decides whether unforced
 * lines appear. The timing test sleeps between readings and compares them, so it relies on real
 * time passing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "TestMeshes.h"
#include "TimeMeasure.h"

using meshkernel::Mesh;

namespace {
// Seconds printed in a "TimeMeasure : <msg> <s> sec" line.
double printedSeconds(const std::string& line, const std::string& msg)
{
    double s = -1;
    const std::string head = "TimeMeasure : " + msg + " ";
    // A line with another prefix gives -1, as does an unreadable number, so the callers' lower
    // bounds fail instead of passing on a stray zero.
    if (line.rfind(head, 0) != 0) return -1;
    std::sscanf(line.c_str() + head.size(), "%lf", &s);
    return s;
}
}  // namespace

TEST(TimeMeasure, ForcedLinesPrintWhileQuiet)
{
    testmesh::CapturePrints cap(false);
    TimeMeasure tm;
    tm.notify("quiet", false);
    tm.message("quiet", false);
    EXPECT_EQ(cap.out(), "");
    tm.notify("-> build time", true);
    EXPECT_FALSE(Mesh::verbose);
    const std::string out = cap.out();
    ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    EXPECT_GE(printedSeconds(out, "-> build time"), 0.0);
    EXPECT_EQ(out.substr(out.size() - 5), " sec\n");
    // "%f" prints six decimals.
    const size_t dot = out.rfind('.');
    // From the last dot to the end there are 12 characters: the dot, six decimals and the five of
    // " sec\n".
    EXPECT_EQ(out.size() - dot, 1 + 6 + 5);
    tm.message("hello", true);
    EXPECT_EQ(cap.out(), out + "TimeMeasure : hello\n");
    EXPECT_FALSE(Mesh::verbose);
}

TEST(TimeMeasure, VerboseStaysOnAndUnforcedLinesPrint)
{
    testmesh::CapturePrints cap(true);
    TimeMeasure tm;
    tm.message("step", false);
    tm.notify("forced", true);
    EXPECT_TRUE(Mesh::verbose);
    EXPECT_EQ(cap.out().rfind("TimeMeasure : step\nTimeMeasure : forced ", 0), 0u);
}

TEST(TimeMeasure, ElapsedTimeGrowsAndRestarts)
{
    testmesh::CapturePrints cap(true);
    TimeMeasure tm;
    const double d0 = tm.getTimeDelta();
    EXPECT_GE(d0, 0.0);
    EXPECT_LT(d0, 0.05);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    tm.notify("a");
    const double first = printedSeconds(cap.out(), "a");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const double d1 = tm.getTimeDelta();
    // The sleep is 30 ms; asking for 25 leaves room for clock granularity.
    EXPECT_GE(first, 0.025);
    EXPECT_GE(d1, first + 0.025);  // same origin: notify did not restart
    tm.restart();
    EXPECT_LT(tm.getTimeDelta(), 0.02);
}
