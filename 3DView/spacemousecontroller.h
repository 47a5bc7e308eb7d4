// Reader of a 6-DOF SpaceMouse. It finds one device of the SpaceMouse family
// through hidapi, reads its input reports on a thread of its own, turns them into
// motion records (three translations and a rotation vector) and button events,
// and hands them to its listener on the thread the controller lives on (the GUI
// thread). Without a device it stays idle: no thread, no polling.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "spacemousedata.h"
#include "spacemouselistener.h"

struct hid_device_info;

// One motion record: m[0..2] translations, m[3..5] the rotation vector.
struct SpaceMouseMotion {
    std::array<double, 6> m{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
};
Q_DECLARE_METATYPE(SpaceMouseMotion)

// The open device as the reader uses it; the controller owns it and closes it by
// deleting it. The hidapi device is the real one.
class SpaceMouseDevice {
public:
    virtual ~SpaceMouseDevice() = default;
    // Bytes read into data (at most length), 0 when nothing came within the
    // timeout, negative on a device error.
    virtual int read(unsigned char* data, int length, int timeoutMs) = 0;
    // Bytes written, negative on error.
    virtual int write(const unsigned char* data, int length) = 0;
};

class SpaceMouseController : public QObject {
    Q_OBJECT
public:
    static constexpr int kReportSize = 13;
    static constexpr int kReadTimeoutMs = 400;
    static constexpr int kKillStepMs = 200;

    // Finds and opens the first accepted device; when one was opened and the
    // listener is not active yet, the reader thread starts at once (enabled stays
    // false until start()).
    explicit SpaceMouseController(SpaceMouseListener* listener, QObject* parent = nullptr);
    // Works on a device opened elsewhere (identity as given); null means none.
    SpaceMouseController(SpaceMouseListener* listener, std::unique_ptr<SpaceMouseDevice> device,
                         const SpaceMouseData& identity, QObject* parent = nullptr);
    // Stops the reader (within one read timeout) before closing the device. The
    // listener must still exist: call kill() first when it goes away earlier.
    ~SpaceMouseController() override;
    SpaceMouseController(const SpaceMouseController&) = delete;
    SpaceMouseController& operator=(const SpaceMouseController&) = delete;

    // Enumerates the HID devices and opens the first accepted one; true when a
    // device was opened. Called by the constructor.
    bool initialize();

    // Settings: the reader applies a change from the next report on, and decodes
    // every report with one whole set (the GUI thread's copy-in and the reader's
    // copy-out take the same lock). Virtual, like the start/pause/LED operations
    // and isRunning below, so that the settings dialogs can be driven by a
    // stand-in controller.
    virtual void resetDefaultParameters();
    virtual void setParameters(const SpaceMouseData& data);
    virtual SpaceMouseData getParameters() const;

    // enabled on and the LED as the settings say / enabled off and the LED off.
    // Neither starts nor stops the reader thread. No device: nothing.
    virtual void start();
    virtual void pause();
    void enableLED(bool on);
    virtual void refreshLED();
    // Makes the listener inactive, waits until the reader has left its loop and
    // turns the LED off.
    void kill();

    virtual bool isRunning() const { return running.load(); }
    bool isEnabled() const { return enabled.load(); }
    bool isDeviceOpen() const { return deviceOpen; }

    // Takes one report as read from the device (length bytes, report id first)
    // and decodes it. The reader thread calls it for every report; without a
    // reader thread one other thread may. Bytes past length read as 0.
    void handleReport(const unsigned char* data, int length);

    // Signed value of a (low, high) byte pair, limited to -512..511; other high
    // bytes give 0.
    static int convertInput(int low, unsigned char high);
    // Vendor 0x256F or 0x046D with one of the SpaceMouse product ids.
    static bool isAcceptedDevice(unsigned short vendorId, unsigned short productId);
    // First accepted entry of an enumeration list, or null.
    static const hid_device_info* findAcceptedDevice(const hid_device_info* list);
    // Motion record of six decoded values (TX, TY, TZ, RX, RY, RZ) under the settings.
    static SpaceMouseMotion motionRecord(std::array<int, 6> values, const SpaceMouseData& settings);
    // The text printDevicesReport writes for an enumeration list.
    static QString devicesReport(const hid_device_info* list);
    // Writes the SpaceMouse-family HID devices now connected to a text file
    // (replacing its content); a file that cannot be opened gets nothing.
    void printDevicesReport(const QString& fileName);

signals:
    // Emitted on the reader thread; delivered queued to the listener.
    void motionDecoded(SpaceMouseMotion motion);
    void buttonDecoded(int buttons);
    void buttonFunctionDecoded(int code);

private:
    void connectListener();
    void startReader();
    void run();
    void processData();
    void writeLED(bool on);

    bool translationReceived = false;
    bool rotationReceived = false;
    bool deviceOpen = false;
    std::atomic<bool> running{false};
    std::atomic<bool> enabled{false};
    std::array<int, 6> axis{0, 0, 0, 0, 0, 0};
    std::array<unsigned char, kReportSize> report{};
    int lastButton = -1;

    // The settings are copied in on the GUI thread while the reader reads them.
    mutable std::mutex settingsMutex;
    SpaceMouseData settings;

    // kill() and the reader's start agree under this lock, so a kill that comes
    // before the reader got going still stops it.
    std::mutex lifecycleMutex;
    std::atomic<bool> stopRequested{false};
    std::unique_ptr<std::thread> reader;

    std::mutex writeMutex;
    std::unique_ptr<SpaceMouseDevice> device;
    bool usesHidapi = false;
    SpaceMouseListener* listener = nullptr;  // not owned
};
