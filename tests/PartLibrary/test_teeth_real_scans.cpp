// Tooth identification on the labelled real arch scans (RealScanFiles.h;
// skipped without them): every tooth the segmentation asks for (all but the
// third molars) picked on its gum line, and half a millimetre up the crown or
// down the gum, is identified, its patch covers its crown, and its frame stands
// on the crown's own axis and faces the crown's buccal side. The axis and
// buccal error of each tooth at its gum-line picks are printed, arch by arch.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

// The sanitized build looks for memory errors and undefined behaviour, at about
// ten times the plain build's cost: there the first upper and the first lower
// scan run the identification's code paths, while the plain build judges every
// scan.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VD_IDENTIFY_FIRST_OF_EACH_JAW 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VD_IDENTIFY_FIRST_OF_EACH_JAW 1
#endif

#include "LabelledScan.h"
#include "RealScanFiles.h"

TEST(RealScanIdentification, EveryToothStandsOnItsCrown)
{
    const std::string folder = realscans::folder();
    auto scans = labelledscan::scansIn(folder);
    if (scans.empty()) GTEST_SKIP() << "no labelled real arch scans in " << folder;
#if VD_IDENTIFY_FIRST_OF_EACH_JAW
    {
        bool haveUpper = false, haveLower = false;
        decltype(scans) firsts;
        for (auto& scan : scans) {
            bool& have = scan->upper ? haveUpper : haveLower;
            if (have) continue;
            have = true;
            firsts.push_back(std::move(scan));
        }
        scans = std::move(firsts);
    }
#endif

    std::vector<std::pair<const labelledscan::Scan*, const labelledscan::Scan::Tooth*>> teeth;
    for (const auto& scan : scans)
        for (const labelledscan::Scan::Tooth& t : scan->teeth)
            if (t.position <= 7) teeth.emplace_back(scan.get(), &t);

    for (const float offset : {0.0f, 0.5f, -0.5f}) {
        SCOPED_TRACE(offset);
        // Each tooth on its own copy of its arch, so the teeth are identified
        // side by side; the results do not depend on the number of threads.
        std::vector<labelledscan::Result> results(teeth.size());
#pragma omp parallel for schedule(dynamic)
        for (long i = 0; i < long(teeth.size()); ++i)
            if (teeth[size_t(i)].second->picked)
                results[size_t(i)] = labelledscan::identify(*teeth[size_t(i)].first, *teeth[size_t(i)].second, offset);

        int within = 0;
        double coverage = 0.0;
        for (size_t i = 0; i < teeth.size(); ++i) {
            const labelledscan::Scan::Tooth& t = *teeth[i].second;
            const labelledscan::Result& r = results[i];
            const std::string id = teeth[i].first->name + " " + std::to_string(t.quadrant * 10 + t.position);
            if (offset == 0.0f) {
                if (i == 0 || teeth[i - 1].first != teeth[i].first)
                    std::printf("%s: tooth, axis error, buccal error (degrees)\n", teeth[i].first->name.c_str());
                if (r.identified)
                    std::printf("  %d.%d  %5.1f  %5.1f\n", t.quadrant, t.position, r.axisError, r.buccalError);
                else
                    std::printf("  %d.%d  not identified\n", t.quadrant, t.position);
                std::fflush(stdout);
            }
            ASSERT_TRUE(t.picked && t.haveAxis) << id;
            EXPECT_TRUE(r.identified) << id;
            if (!r.identified) continue;
            coverage += r.coverage;
            EXPECT_GT(r.coverage, 0.6) << id;
            EXPECT_LT(r.offCrown, 0.2) << id;
            // Against the crown's own axes: within 15 degrees on both but
            // for a few crowns (a scan running through a tunnel between two
            // incisors, picks askew on a rotated incisor), none past 25.
            EXPECT_LE(r.axisError, 25.0) << id;
            EXPECT_LE(r.buccalError, 25.0) << id;
            within += r.axisError <= 15.0 && r.buccalError <= 15.0 ? 1 : 0;
        }
        EXPECT_GE(within, int(teeth.size()) - 5);
        EXPECT_GT(coverage / double(teeth.size()), 0.94);
    }
}
