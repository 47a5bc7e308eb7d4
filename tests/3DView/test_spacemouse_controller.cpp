// The SpaceMouse reader on recorded reports: report sequences through the
// decoder, the button repeat rule, settings changes, the LED reports, and the
// reader thread's life (delivery on the GUI thread, read errors, kill while a
// read blocks, destruction) on a scripted device.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Mesh.h"
#include "customopenglscene.h"
#include "spacemousecontroller.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;

// A device that hands out scripted reports. read() blocks like hidapi's: until
// a report is queued or the timeout has passed. The state is shared so the test
// can still look at it after the controller has deleted the device.
struct DeviceState {
    // Guards the fields below, which the reader thread and the test both use.
    std::mutex mutex;
    std::condition_variable queued;
    std::deque<Bytes> reports;  // an empty entry is a read error
    std::vector<Bytes> writes;
    // The default is about 12 days in milliseconds, so the smaller of the two values is the
    // timeout the controller asked for unless a test lowers this one.
    int maxWaitMs = 1 << 30;  // caps the timeout (keeps the race loop short)
    // Counts calls to read(), including those that end in a timeout or an error, so an unchanged
    // count shows that no one is reading.
    int reads = 0;
    int readsInProgress = 0;
    bool closed = false;
    // Set when the device is destroyed while a read is still inside it, which a real device could
    // not survive.
    bool closedWhileReading = false;

    void push(Bytes report)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            reports.push_back(std::move(report));
        }
        // Notifies after the lock is released, so that the woken reader does not run straight into
        // a mutex still held here.
        queued.notify_all();
    }
    // Hands over the recorded writes and empties the list, so each check sees what was written
    // since the one before.
    std::vector<Bytes> takeWrites()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(writes, {});
    }
    // Can be called while a read blocks, because the wait inside read() gives up the mutex for as
    // long as it lasts.
    int inRead()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return readsInProgress;
    }
};

class ScriptedDevice : public SpaceMouseDevice {
public:
    explicit ScriptedDevice(std::shared_ptr<DeviceState> s) : state(std::move(s)) {}
    // Notes how the device was closed instead of asserting, since the test checks it later. It
    // takes the mutex, so a test that still holds that lock while the controller is destroyed
    // would deadlock.
    ~ScriptedDevice() override
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->closed = true;
        state->closedWhileReading = state->readsInProgress > 0;
    }
    // Returns the number of bytes copied, 0 on timeout and -1 on error.
    int read(unsigned char* data, int length, int timeoutMs) override
    {
        std::unique_lock<std::mutex> lock(state->mutex);
        ++state->reads;
        ++state->readsInProgress;
        // The condition covers reports queued before the wait began, which return at once, as well
        // as wake-ups without a report, which go on waiting.
        state->queued.wait_for(lock, std::chrono::milliseconds(std::min(timeoutMs, state->maxWaitMs)),
                               [this] { return !state->reports.empty(); });
        --state->readsInProgress;
        if (state->reports.empty()) return 0;
        const Bytes r = state->reports.front();
        state->reports.pop_front();
        // The error entry is already off the queue, so a further read would work normally. That
        // lets a test see whether the reader really gives up after the first error.
        if (r.empty()) return -1;
        // A report longer than the caller's buffer is cut to fit, and its remaining bytes are
        // lost.
        const int n = std::min(int(r.size()), length);
        std::copy(r.begin(), r.begin() + n, data);
        return n;
    }
    int write(const unsigned char* data, int length) override
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->writes.emplace_back(data, data + length);
        // Reports the full length, so a write to this device counts as a success.
        return length;
    }

private:
    std::shared_ptr<DeviceState> state;
};

// Records what reaches the listener and on which thread.
struct Event {
    std::string kind;  // "motion", "button", "function"
    std::vector<double> values;
    // Filled in with the thread that made the call. Expected events leave it empty, and
    // expectEvents does not compare it.
    std::thread::id thread;
};

class RecordingListener : public SpaceMouseListener {
public:
    bool isSpaceMouseActive() const override { return active.load(); }
    void setSpaceMouseActive(bool a) override { active.store(a); }
    // Copies the six values at once, so the record does not depend on how long the caller's array
    // lives.
    void spaceMouseMovements(const double* m) override { add({"motion", {m, m + 6}, std::this_thread::get_id()}); }
    void spaceMouseButton(const int& b) override { add({"button", {double(b)}, std::this_thread::get_id()}); }
    void spaceMouseButtonUserFunction(const int& c) override
    {
        add({"function", {double(c)}, std::this_thread::get_id()});
    }
    // Returns a copy made under the lock, so the test can go through it while further events come
    // in.
    std::vector<Event> events()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return recorded;
    }
    // Atomic, so a test can poll it while another thread sets it. A test that sets it before
    // building the controller keeps the reader thread from starting.
    std::atomic<bool> active{false};

private:
    void add(Event e)
    {
        std::lock_guard<std::mutex> lock(mutex);
        recorded.push_back(std::move(e));
    }
    std::mutex mutex;
    std::vector<Event> recorded;
};

// Must run on the main thread. It processes events between polls because the controller's
// hand-overs are queued for that thread's event loop; sleeping alone would never let them arrive.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 3000)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        QCoreApplication::processEvents();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One last round after the deadline, so that something that came in during the final sleep
    // still counts.
    QCoreApplication::processEvents();
    return done();
}

// Lets every queued hand-over arrive.
void settle()
{
    // The second pass picks up what was posted while the first one ran.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// A report: the id, then each value as a little-endian 16-bit pair.
Bytes report(int id, std::initializer_list<int> values)
{
    Bytes r{static_cast<unsigned char>(id)};
    for (int v : values) {
        // Negative values go out in two's complement: -20 is 0xFFEC, so the bytes are 0xEC and
        // then 0xFF. Three values make a report of 7 bytes, six make 13.
        r.push_back(static_cast<unsigned char>(v & 0xFF));
        r.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
    }
    return r;
}
Bytes translation(int tx, int ty, int tz) { return report(1, {tx, ty, tz}); }
Bytes rotation(int rx, int ry, int rz) { return report(2, {rx, ry, rz}); }
// The pressed button is in the second byte, and 0 there stands for a release.
Bytes buttons(int b) { return Bytes{3, static_cast<unsigned char>(b), 0}; }

// Leaves the settings at their defaults, so a comparison with it checks the identity and the
// default settings together.
SpaceMouseData identity()
{
    SpaceMouseData d;
    d.vendorId = 0x256F;
    d.productId = 0xC635;
    d.manufacturerName = "3Dconnexion";
    d.productName = "SpaceMouse Compact";
    return d;
}

std::string describe(const std::vector<Event>& events)
{
    std::string s;
    for (const Event& e : events) {
        s += e.kind + "(";
        for (double v : e.values) s += std::to_string(v) + " ";
        s += ") ";
    }
    return s;
}

// A failed ASSERT leaves this helper but not the test that called it. The sizes are compared first
// because the loops index both lists by the length of the first.
void expectEvents(const std::vector<Event>& got, const std::vector<Event>& want, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what << ": got " << describe(got);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].kind) << what << ", event " << i;
        ASSERT_EQ(got[i].values.size(), want[i].values.size()) << what << ", event " << i;
        for (size_t k = 0; k < got[i].values.size(); ++k)
            EXPECT_NEAR(got[i].values[k], want[i].values[k], 1e-12) << what << ", event " << i << " value " << k;
    }
}

Event motion(std::vector<double> m) { return {"motion", std::move(m), {}}; }
Event button(int b) { return {"button", {double(b)}, {}}; }
Event function(int c) { return {"function", {double(c)}, {}}; }

// ---------------------------------------------------------------- report sequences

TEST(SpaceMouseReports, SequencesDecodeIntoMotionAndButtonEvents)
{
    Bytes longTranslation = report(1, {10, 0, 0, 0, 0, -20});  // 13 bytes: all six axes
    Bytes longAllAxes = report(4, {0, 0, 0, 50, 0, 0});
    // Sent right after the long report, whose rotation of 50 would show up again if the missing
    // bytes kept their old values.
    Bytes shortAllAxes = report(4, {10, 0, 0});  // 7 bytes: the rotation part is missing

    struct Case {
        const char* name;
        // When set, start() is called before the reports are fed. It decides how a 13-byte report
        // with id 1 is read: as all six axes, or as a translation still waiting for its rotation.
        bool enabled;
        std::vector<Bytes> reports;
        // The numbers follow from the raw counts. A first translation axis of 10 gives 10 * 3e-4 =
        // 0.003 and a first rotation axis of 50 gives 50 * 4e-4 = 0.02. The third rotation axis
        // comes out as the fifth value with its sign turned, so -20 gives 0.008.
        std::vector<Event> want;
        // Changes a freshly made settings object. Left null, the controller keeps its defaults.
        std::function<void(SpaceMouseData&)> settings = nullptr;
    };
    // A motion needs both halves, and the first of each kind wins: after 10, the 99 is dropped.
    // For buttons, a byte equal to the last one handled is skipped once, so 2 2 2 0 0 yields 2, 2
    // and 0. Byte b from 1 to 5 picks entry b-1 of the functions: with {7, 6, 5, 4, 3}, byte 5
    // gives 3.
    const std::vector<Case> cases = {
        {"translation then rotation", false, {translation(10, 0, 0), rotation(0, 0, -20)},
         {motion({0.003, 0, 0, 0, 0.008, 0})}},
        {"rotation first", false, {rotation(0, 0, -20), translation(10, 0, 0)}, {motion({0.003, 0, 0, 0, 0.008, 0})}},
        {"a second translation before the rotation is ignored", false,
         {translation(10, 0, 0), translation(99, 0, 0), rotation(0, 0, 0)}, {motion({0.003, 0, 0, 0, 0, 0})}},
        {"a second rotation before the translation is ignored", false,
         {rotation(50, 0, 0), rotation(0, 0, 99), translation(0, 0, 0)}, {motion({0, 0, 0, 0.02, 0, 0})}},
        {"pairs keep coming", false,
         {translation(10, 0, 0), rotation(0, 0, 0), translation(-20, 0, 0), rotation(0, 0, 0)},
         {motion({0.003, 0, 0, 0, 0, 0}), motion({-0.006, 0, 0, 0, 0, 0})}},
        {"long translation report while enabled carries all six axes", true, {longTranslation},
         {motion({0.003, 0, 0, 0, 0.008, 0})}},
        {"long translation report while not enabled is translation only", false,
         {longTranslation, rotation(50, 0, 0)}, {motion({0.003, 0, 0, 0.02, 0, 0})}},
        {"all-axes report", false, {longAllAxes}, {motion({0, 0, 0, 0.02, 0, 0})}},
        {"bytes missing from a short report read as zero", false, {longAllAxes, shortAllAxes},
         {motion({0, 0, 0, 0.02, 0, 0}), motion({0.003, 0, 0, 0, 0, 0})}},
        {"unknown ids are ignored", false, {translation(10, 0, 0), report(7, {5, 5, 5}), rotation(0, 0, 0)},
         {motion({0.003, 0, 0, 0, 0, 0})}},
        {"press and release", false, {buttons(2), buttons(0)}, {button(2), function(1), button(0)}},
        {"a repeated byte is swallowed once", false, {buttons(2), buttons(2), buttons(2), buttons(0), buttons(0)},
         {button(2), function(1), button(2), function(1), button(0)}},
        {"the first release fires", false, {buttons(0), buttons(0), buttons(0)}, {button(0), button(0)}},
        {"bytes 1 to 5 select their button's function", false, {buttons(1), buttons(5), buttons(3)},
         {button(1), function(7), button(5), function(3), button(3), function(5)},
         [](SpaceMouseData& s) { s.buttonFunction = {7, 6, 5, 4, 3}; }},
        {"other bytes select no function", false, {buttons(6), buttons(255)}, {button(6), button(255)}},
        {"buttons between a translation and its rotation", false,
         {translation(10, 0, 0), buttons(1), rotation(0, 0, 0)},
         {button(1), function(0), motion({0.003, 0, 0, 0, 0, 0})}},
        {"settings apply", false, {translation(10, 0, 0), rotation(0, 0, 0)}, {motion({-0.003, 0, 0, 0, 0, 0})},
         [](SpaceMouseData& s) { s.axisSwap[SpaceMouseData::TX] = true; }},
    };
    for (const Case& c : cases) {
        // Listener, device and controller are new for each case, because a half-finished motion or
        // the last button byte would otherwise carry over into the next.
        RecordingListener listener;
        listener.active = true;  // no reader thread: the test feeds the reports
        auto state = std::make_shared<DeviceState>();
        SpaceMouseController controller(&listener, std::make_unique<ScriptedDevice>(state), identity());
        // The reports are fed from this thread, so there must be no reader thread handling reports
        // at the same time.
        ASSERT_FALSE(controller.isRunning());
        if (c.settings) {
            SpaceMouseData s;
            c.settings(s);
            controller.setParameters(s);
        }
        if (c.enabled) controller.start();
        for (const Bytes& r : c.reports) controller.handleReport(r.data(), int(r.size()));
        // Nothing reaches the listener before the event loop runs.
        EXPECT_TRUE(listener.events().empty()) << c.name;
        // The events are queued even though the reports were handled on this same thread, so they
        // have to be delivered before the comparison.
        settle();
        expectEvents(listener.events(), c.want, c.name);
    }
}

TEST(SpaceMouseReports, SettingsComeInWithoutIdentityAndApplyToTheNextReport)
{
    RecordingListener listener;
    listener.active = true;
    auto state = std::make_shared<DeviceState>();
    SpaceMouseController controller(&listener, std::make_unique<ScriptedDevice>(state), identity());
    EXPECT_EQ(controller.getParameters(), identity());

    const Bytes t = translation(10, 0, 0);
    controller.handleReport(t.data(), int(t.size()));  // waits for its rotation

    SpaceMouseData other;
    // The identity fields differ from the controller's own on purpose: if setParameters took them
    // over, the comparison below would fail.
    other.vendorId = 0x1234;
    other.productId = 0x0001;
    other.manufacturerName = "someone";
    other.productName = "something";
    other.axisSpeed[SpaceMouseData::TX] = 100;
    other.threshold = 3;
    other.buttonFunction = {3, 3, 3, 3, 3};
    controller.setParameters(other);

    const SpaceMouseData now = controller.getParameters();
    // Builds the expected result from the controller's own identity and just the settings part of
    // the other object.
    SpaceMouseData want = identity();
    want.setSettings(other);
    EXPECT_EQ(now, want);

    // The translation was read under the old settings, but the motion is worked out when this
    // second half arrives. The new settings apply to both halves: (10 - 3) * 2 * 3e-4 = 0.0042
    // instead of 0.003.
    const Bytes r = rotation(0, 0, 0);
    controller.handleReport(r.data(), int(r.size()));
    const Bytes b = buttons(4);
    controller.handleReport(b.data(), int(b.size()));
    settle();
    // Threshold 3 and double speed on the translation already read.
    expectEvents(listener.events(), {motion({(10 - 3) * 2 * 3e-4, 0, 0, 0, 0, 0}), button(4), function(3)},
                 "after setParameters");

    // Puts the settings back to their defaults but keeps the device's identity.
    controller.resetDefaultParameters();
    EXPECT_EQ(controller.getParameters(), identity());
}

// ---------------------------------------------------------------- LED and enabling

TEST(SpaceMouseLed, ReportsFollowTheOperationsAndTheLedSetting)
{
    RecordingListener listener;
    // Keeps the reader thread from starting, so the writes come from the calls below alone.
    listener.active = true;
    auto state = std::make_shared<DeviceState>();
    SpaceMouseController controller(&listener, std::make_unique<ScriptedDevice>(state), identity());
    ASSERT_TRUE(controller.isDeviceOpen());
    EXPECT_FALSE(controller.isEnabled());
    // Building the controller writes nothing to the device; the light stays as it was until the
    // first operation.
    EXPECT_TRUE(state->takeWrites().empty());

    SpaceMouseData ledOff;
    ledOff.led = false;
    // An LED report is the id 4 followed by 1 for on or 0 for off.
    const Bytes on{4, 1}, off{4, 0};
    // The steps run in order on one controller, so each begins with the state left by the one
    // before.
    struct Step {
        const char* name;
        std::function<void()> op;
        std::vector<Bytes> writes;
        bool enabled;
    };
    // The light and the enabled flag are separate. enableLED lights it on a paused controller,
    // start with the led setting off enables but writes an off report, and kill turns the light
    // off while the flag stays set. New settings write nothing by themselves: the single report in
    // those steps comes from refreshLED.
    const Step steps[] = {
        {"start", [&] { controller.start(); }, {on}, true},
        {"pause", [&] { controller.pause(); }, {off}, false},
        {"enableLED", [&] { controller.enableLED(true); }, {on}, false},
        {"led setting off, refresh", [&] { controller.setParameters(ledOff); controller.refreshLED(); }, {off}, false},
        {"start with the led off", [&] { controller.start(); }, {off}, true},
        {"defaults, refresh", [&] { controller.resetDefaultParameters(); controller.refreshLED(); }, {on}, true},
        {"kill", [&] { controller.kill(); }, {off}, true},
    };
    for (const Step& s : steps) {
        s.op();
        EXPECT_EQ(state->takeWrites(), s.writes) << s.name;
        EXPECT_EQ(controller.isEnabled(), s.enabled) << s.name;
    }
}

// A null device must be accepted by each of these calls, and start() must not claim to be enabled
// without one.
TEST(SpaceMouseLed, WithoutADeviceEverythingIsInert)
{
    RecordingListener listener;
    SpaceMouseController controller(&listener, nullptr, identity());
    EXPECT_FALSE(controller.isDeviceOpen());
    controller.start();
    EXPECT_FALSE(controller.isEnabled());
    controller.enableLED(true);
    controller.refreshLED();
    controller.pause();
    EXPECT_FALSE(controller.isRunning());
    // There is no reader to wait for, so kill() has to return at once and not sit out its waiting
    // time.
    const auto t0 = Clock::now();
    controller.kill();
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(100));
    EXPECT_FALSE(listener.isSpaceMouseActive());
}

TEST(SpaceMouseLed, NoDevicePluggedInLeavesTheRealReaderIdle)
{
    RecordingListener listener;
    // This constructor is given no device and looks for a real one, so the result depends on the
    // machine and the test is skipped where one is found.
    SpaceMouseController controller(&listener);
    if (controller.isDeviceOpen()) GTEST_SKIP() << "a SpaceMouse is connected to this machine";
    EXPECT_FALSE(controller.isRunning());
    controller.start();
    EXPECT_FALSE(controller.isEnabled());
    EXPECT_FALSE(listener.isSpaceMouseActive());
    EXPECT_EQ(controller.getParameters(), SpaceMouseData());
}

// ---------------------------------------------------------------- the reader thread

TEST(SpaceMouseReader, HandsEventsToTheGuiThreadInArrivalOrder)
{
    RecordingListener listener;
    auto state = std::make_shared<DeviceState>();
    SpaceMouseController controller(&listener, std::make_unique<ScriptedDevice>(state), identity());
    // The reader thread marks the listener active once it is up, so waiting for that keeps the
    // next check from racing its start.
    ASSERT_TRUE(waitUntil([&] { return listener.isSpaceMouseActive(); }));
    EXPECT_TRUE(controller.isRunning());
    // Needed before the last report below: its 13 bytes with id 1 count as all six axes just while
    // the controller is enabled.
    controller.start();

    // A button press is pushed between the two halves of a motion. It overtakes the motion, which
    // is complete only once the rotation has been read.
    state->push(translation(10, 0, 0));
    state->push(buttons(2));
    state->push(rotation(0, 0, -20));
    state->push(buttons(0));
    state->push(report(1, {0, 0, 100, 50, 0, 0}));  // long report while enabled
    // Five events are due: press, its function, motion, release and the second motion. Settling
    // afterwards lets a surplus event arrive and fail the comparison.
    ASSERT_TRUE(waitUntil([&] { return listener.events().size() >= 5; }));
    settle();
    const std::vector<Event> got = listener.events();
    expectEvents(got,
                 {button(2), function(1), motion({0.003, 0, 0, 0, 0.008, 0}), button(0),
                  motion({0, -0.03, 0, 0.02, 0, 0})},
                 "from the reader thread");
    // The reports are read on the reader thread, but the listener must be called on this one,
    // since a scene may be touched from the GUI thread alone.
    for (const Event& e : got) EXPECT_EQ(e.thread, std::this_thread::get_id()) << e.kind;

    controller.kill();
    EXPECT_FALSE(controller.isRunning());
    EXPECT_FALSE(listener.isSpaceMouseActive());
}

TEST(SpaceMouseReader, ReadErrorEndsTheReaderForGood)
{
    RecordingListener listener;
    auto state = std::make_shared<DeviceState>();
    SpaceMouseController controller(&listener, std::make_unique<ScriptedDevice>(state), identity());
    ASSERT_TRUE(waitUntil([&] { return listener.isSpaceMouseActive(); }));
    state->push(Bytes{});  // error
    // The reader ends by itself here, without kill(), and it releases the listener as it goes.
    ASSERT_TRUE(waitUntil([&] { return !controller.isRunning(); }));
    EXPECT_FALSE(listener.isSpaceMouseActive());
    int reads;
    {
        // The count is taken after the reader has stopped, so it is the final number if no further
        // read takes place.
        std::lock_guard<std::mutex> lock(state->mutex);
        reads = state->reads;
    }
    state->push(translation(10, 0, 0));
    state->push(rotation(0, 0, 0));
    // Gives a reader that was wrongly still alive enough time to fetch the two reports waiting in
    // the queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    settle();
    EXPECT_TRUE(listener.events().empty());
    // Declared after the controller, so the lock is released before the controller destroys the
    // device, whose destructor takes the same mutex.
    std::lock_guard<std::mutex> lock(state->mutex);
    EXPECT_EQ(state->reads, reads);
}

TEST(SpaceMouseReader, KillReturnsSoonWhileAReadBlocks)
{
    RecordingListener listener;
    auto state = std::make_shared<DeviceState>();
    // Held by pointer so that it can be destroyed in the middle of the test, with the device's
    // last state checked afterwards.
    auto controller =
        std::make_unique<SpaceMouseController>(&listener, std::make_unique<ScriptedDevice>(state), identity());
    controller->start();
    // Drops the report that start() wrote, so that the later check sees just what kill() writes.
    state->takeWrites();
    // Makes sure that kill() meets a read that is already blocking. No report is queued, so that
    // read can end only by its timeout.
    ASSERT_TRUE(waitUntil([&] { return state->inRead() > 0; }));

    const auto t0 = Clock::now();
    controller->kill();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
    // One read timeout plus one wait step, with room for a loaded machine.
    EXPECT_LT(took, SpaceMouseController::kReadTimeoutMs + SpaceMouseController::kKillStepMs + 400);
    EXPECT_FALSE(controller->isRunning());
    EXPECT_FALSE(listener.isSpaceMouseActive());
    EXPECT_EQ(state->takeWrites(), (std::vector<Bytes>{Bytes{4, 0}}));
    EXPECT_EQ(state->inRead(), 0);

    // The controller must go before the lock below is taken, because closing the device needs the
    // same mutex.
    controller.reset();
    std::lock_guard<std::mutex> lock(state->mutex);
    EXPECT_TRUE(state->closed);
    EXPECT_FALSE(state->closedWhileReading);
}

TEST(SpaceMouseReader, StopsWhateverMomentItIsKilledOrDestroyed)
{
    // kill() straight after construction races the reader's start; destruction
    // without kill() must wait for the reader before closing the device.
    for (int i = 0; i < 20; ++i) {
        // The rounds alternate between three endings. Even ones call kill() right after
        // construction; 1, 5, 9, 13 and 17 are destroyed once a read is under way; 3, 7, 11, 15
        // and 19 are destroyed at once.
        RecordingListener listener;
        auto state = std::make_shared<DeviceState>();
        // Caps a blocking read at 20 ms, so that waiting for the reader does not make twenty
        // rounds slow. It is set before the controller exists and its reader can look at it.
        state->maxWaitMs = 20;
        {
            SpaceMouseController controller(&listener, std::make_unique<ScriptedDevice>(state), identity());
            if (i % 2 == 0) {
                controller.kill();
                EXPECT_FALSE(controller.isRunning()) << "round " << i;
                EXPECT_FALSE(listener.isSpaceMouseActive()) << "round " << i;
            } else if (i % 4 == 1) {
                // The result is not used: if no read begins within half a second, the round goes
                // on and still checks that destruction is orderly.
                waitUntil([&] { return state->inRead() > 0; }, 500);
            }
        }
        // The inner block has already destroyed the controller, so taking the mutex here cannot
        // block the device's destructor.
        std::lock_guard<std::mutex> lock(state->mutex);
        EXPECT_TRUE(state->closed) << "round " << i;
        EXPECT_FALSE(state->closedWhileReading) << "round " << i;
        EXPECT_EQ(state->readsInProgress, 0) << "round " << i;
    }
}

TEST(SpaceMouseReader, NoReaderWhileTheListenerIsAlreadyActive)
{
    RecordingListener listener;
    listener.active = true;
    auto state = std::make_shared<DeviceState>();
    SpaceMouseController controller(&listener, std::make_unique<ScriptedDevice>(state), identity());
    // Leaves time for a reader that was wrongly started to make its first read, which the count
    // below would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(controller.isRunning());
    std::lock_guard<std::mutex> lock(state->mutex);
    EXPECT_EQ(state->reads, 0);
}

TEST(SpaceMouseReader, DrivesTheSceneCameraAndWorkflow)
{
    meshkernel::Mesh::set_verbose(false);
    // The scene itself is the listener here. It is declared before the controller and so outlives
    // it.
    CustomOpenGLScene scene(nullptr);
    scene.setSceneRect(0, 0, 800, 600);
    scene.resize(800, 600);
    int next = 0;
    QObject::connect(&scene, &CustomOpenGLScene::goNext, [&] { ++next; });
    auto state = std::make_shared<DeviceState>();
    SpaceMouseController controller(&scene, std::make_unique<ScriptedDevice>(state), identity());
    ASSERT_TRUE(waitUntil([&] { return scene.isSpaceMouseActive(); }));
    SpaceMouseData settings;
    // Entry 2 belongs to the button with byte 3, which is pushed further down.
    settings.buttonFunction[2] = SpaceMouseData::NextStep;
    controller.setParameters(settings);
    controller.start();

    const double zoom = scene.getZoom();
    state->push(report(4, {0, 100, 0, 0, 0, 0}));  // up/down: zoom in by 1 %
    // The zoom changes when the queued motion is delivered, which happens inside this wait;
    // reading it right after the push would still give the old value.
    ASSERT_TRUE(waitUntil([&] { return scene.getZoom() != zoom; }));
    EXPECT_NEAR(scene.getZoom(), zoom * 1.01, 1e-12);
    state->push(buttons(3));
    // The button's function makes the scene send goNext, and exactly one call is expected.
    ASSERT_TRUE(waitUntil([&] { return next == 1; }));

    controller.kill();
    EXPECT_FALSE(scene.isSpaceMouseActive());
    EXPECT_FALSE(controller.isRunning());
}

// ---------------------------------------------------------------- device report file

TEST(SpaceMouseDevicesReportFile, ReplacesTheFileAndSkipsUnwritablePaths)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("report.txt");
    {
        // The inner block closes the file before the report is written to it. The filling is
        // longer than a short report, so text left over from a file that was not emptied first
        // would show.
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'X'));
    }
    RecordingListener listener;
    SpaceMouseController controller(&listener, nullptr, identity());
    controller.printDevicesReport(name);
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_FALSE(text.contains('X'));
    // Whatever is connected here, only report lines are written.
    for (const QByteArray& line : text.split('\n')) {
        // Splitting at line ends leaves an empty piece after the last one, and the whole list is
        // one empty piece if no device was found.
        if (line.isEmpty()) continue;
        const bool known = line.startsWith("SpaceMouseInfo: Device ") || line.startsWith("Manufacturer ") ||
                           line.startsWith("Product ") || line.startsWith("Path ") || line.startsWith("Serial ") ||
                           line.startsWith("Release ") || line.startsWith("Usage ") ||
                           line.startsWith("Interface ID ");
        EXPECT_TRUE(known) << line.toStdString();
    }

    // Neither of the two folders exists, so the file cannot be opened. The call must return
    // without creating anything at that path.
    const QString nowhere = dir.filePath("missing/folder/report.txt");
    controller.printDevicesReport(nowhere);
    EXPECT_FALSE(QFile::exists(nowhere));
}

}  // namespace
