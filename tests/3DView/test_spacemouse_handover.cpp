// Settings changed on the GUI thread while another thread decodes reports: every
// decoded motion is the result of one whole set of settings, the old or the new,
// never a mix of both.
#include <QObject>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "spacemousecontroller.h"

namespace {

std::vector<unsigned char> report(int id, int a, int b, int c)
{
    std::vector<unsigned char> r{static_cast<unsigned char>(id)};
    for (int v : {a, b, c}) {
        r.push_back(static_cast<unsigned char>(v & 0xFF));
        r.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
    }
    return r;
}

bool same(const SpaceMouseMotion& a, const SpaceMouseMotion& b)
{
    for (size_t i = 0; i < a.m.size(); ++i)
        if (a.m[i] != b.m[i]) return false;
    return true;
}

}  // namespace

TEST(SpaceMouseHandover, EveryReportIsDecodedWithOneWholeSetOfSettings)
{
    SpaceMouseController controller(nullptr, nullptr, SpaceMouseData());

    // Two sets that differ in most fields the decoder reads, so that a mix of
    // them decodes to something neither gives on its own.
    SpaceMouseData plain;
    SpaceMouseData tuned;
    tuned.zoomUpDown = false;
    tuned.threshold = 5;
    tuned.axisSpeed = {50, -40, 30, 20, -10, 60};
    tuned.axisSwap = {true, false, true, false, true, false};
    tuned.axisActive = {true, true, true, true, false, true};

    const std::array<int, 6> values{100, 50, 20, 30, 40, 10};
    const SpaceMouseMotion fromPlain = SpaceMouseController::motionRecord(values, plain);
    const SpaceMouseMotion fromTuned = SpaceMouseController::motionRecord(values, tuned);
    ASSERT_FALSE(same(fromPlain, fromTuned));

    std::mutex mutex;
    std::vector<SpaceMouseMotion> decoded;
    std::atomic<int> count{0};
    QObject::connect(
        &controller, &SpaceMouseController::motionDecoded, &controller,
        [&](const SpaceMouseMotion& m) {
            std::lock_guard<std::mutex> lock(mutex);
            decoded.push_back(m);
            ++count;
        },
        Qt::DirectConnection);

    const auto t = report(1, values[0], values[1], values[2]);
    const auto r = report(2, values[3], values[4], values[5]);
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop.load()) {
            controller.handleReport(t.data(), int(t.size()));
            controller.handleReport(r.data(), int(r.size()));
        }
    });
    // Switch back and forth until the other thread has decoded plenty of reports.
    for (long i = 0; count.load() < 20000 && i < 100000000; ++i) controller.setParameters(i % 2 ? tuned : plain);
    stop = true;
    reader.join();

    ASSERT_FALSE(decoded.empty());
    int mixed = 0;
    for (const SpaceMouseMotion& m : decoded)
        if (!same(m, fromPlain) && !same(m, fromTuned)) ++mixed;
    EXPECT_EQ(mixed, 0) << "of " << decoded.size() << " decoded reports";
}
