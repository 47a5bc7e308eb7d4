// Tooth identification on real arch scans: for every tooth of every labelled
// scan in VD_REAL_SCANS (a folder of ASCII PLY arches whose faces carry a colour
// per tooth and white on the gum), the picks a user makes on the gum line in the
// middle of the buccal and of the lingual side (or a little off it, up the
// crown or down the gum), the identification with the built-in templates, and
// how the result agrees with the labelled crown (tests/common/LabelledScan.h):
// how much of it the cut-out patch covers (and how much of the patch lies off
// it), and how far the fitted tooth frame is from the crown's own. Prints a
// table per arch and pick place; the benchmark times the identification of
// every tooth of one arch, each on a fresh copy of the arch as the segmentation
// step makes it. Without the folder nothing runs.
//
//   VD_REAL_SCANS=<folder> bench_teeth_identification
//
// Each scan is turned into the arch frame as the orientation step turns it;
// the table's heading tells how far its up is from the arch's occlusal axis
// found from its labels (the direction of least spread, from the gum to the
// crowns).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "LabelledScan.h"
#include "Mesh.h"

using meshkernel::Mesh;
using meshkernel::point;
using labelledscan::Result;
using labelledscan::Scan;

namespace {

const bool quiet = (Mesh::set_verbose(false), true);

std::vector<std::unique_ptr<Scan>>& scans()
{
    static std::vector<std::unique_ptr<Scan>> all = [] {
        const char* dir = std::getenv("VD_REAL_SCANS");
        return dir && *dir ? labelledscan::scansIn(dir) : std::vector<std::unique_ptr<Scan>>();
    }();
    return all;
}

void printTable(const Scan& scan, const std::vector<Result>& results, float offset)
{
    std::printf("\n%s (%s arch, %zu teeth), picks %s; up %.1f degrees from the least-spread axis\n",
                scan.name.c_str(), scan.upper ? "upper" : "lower", scan.teeth.size(),
                offset == 0 ? "on the gum line"
                            : (std::to_string(std::fabs(offset)).substr(0, 3) + " mm " +
                               (offset > 0 ? "up the crown" : "down the gum")).c_str(),
                scan.upFromSpread);
    std::printf("  tooth  identified  fit RMS  crown covered  patch off  crown lean  axis tilt  buccal turn"
                "  axis error  buccal error\n");
    int identified = 0, within = 0;
    double coverage = 0, worstAxis = 0, worstBuccal = 0;
    for (size_t i = 0; i < scan.teeth.size(); ++i) {
        const auto& t = scan.teeth[i];
        const Result& r = results[i];
        const double lean = t.haveAxis ? labelledscan::degreesBetween(t.axis, point(0, scan.upper ? -1.0f : 1.0f, 0)) : 0.0;
        if (r.identified)
            std::printf("  %d%d     yes         %7.3f  %12.1f%%  %8.1f%%  %10.0f  %9.0f  %11.0f  %10.0f  %12.0f%s\n",
                        t.quadrant, t.position, r.rms, 100 * r.coverage, 100 * r.offCrown, lean, r.tilt, r.turn,
                        r.axisError, r.buccalError, t.haveAxis ? "" : "  (no crown axis)");
        else
            std::printf("  %d%d     no          %7s  %13s  %9s  %10.0f  %9s  %11s  %10s  %12s%s\n", t.quadrant,
                        t.position, "-", "-", "-", lean, "-", "-", "-", "-", t.picked ? "" : "  (no picks)");
        identified += r.identified ? 1 : 0;
        coverage += r.identified ? r.coverage : 0;
        if (r.identified) {
            worstAxis = std::max(worstAxis, r.axisError);
            worstBuccal = std::max(worstBuccal, r.buccalError);
            within += r.axisError <= 15.0 && r.buccalError <= 15.0 ? 1 : 0;
        }
    }
    std::printf("  identified %d of %zu, mean coverage of the identified %.1f%%, within 15 degrees on both %d, "
                "largest axis error %.0f, largest buccal error %.0f\n",
                identified, scan.teeth.size(), identified ? 100 * coverage / identified : 0.0, within, worstAxis,
                worstBuccal);
}

void BM_IdentifyArch(benchmark::State& state)
{
    bench::ThreadScope threads(bench::threads_arg(state.range(0)));
    auto& list = scans();
    if (size_t(state.range(1)) >= list.size()) {
        state.SkipWithError("no labelled scan (set VD_REAL_SCANS to the folder of real scans)");
        return;
    }
    const Scan& scan = *list[size_t(state.range(1))];
    const float offset = float(state.range(2)) / 10.0f;
    std::vector<Result> results(scan.teeth.size());
    for (auto _ : state)
        for (size_t i = 0; i < scan.teeth.size(); ++i) results[i] = labelledscan::identify(scan, scan.teeth[i], offset);
    int identified = 0;
    double coverage = 0;
    for (const Result& r : results) {
        identified += r.identified ? 1 : 0;
        coverage += r.identified ? r.coverage : 0;
    }
    state.SetLabel(scan.name);
    state.counters["teeth"] = double(scan.teeth.size());
    state.counters["identified"] = identified;
    state.counters["coverage"] = identified ? coverage / identified : 0.0;
    printTable(scan, results, offset);
}

}  // namespace

// Arg 0: OpenMP threads (0 = one per processor); arg 1: the scan, in name order;
// arg 2: where the picks are, in tenths of a millimetre from the gum line
// towards the occlusal end (negative: on the gum).
BENCHMARK(BM_IdentifyArch)
    ->ArgsProduct({{0}, {0, 1, 2, 3}, {0, 5, -5, 10, 20}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
