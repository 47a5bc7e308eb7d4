/*
 * Incoming reports pass from run() through handleReport() into processData(), which collects six
 * axis values and emits one motion signal once both the translation and the rotation half are in.
 * Signals are raised on the reader thread and delivered queued, so the listener's movement and
 * button calls run on the controller's own thread. Settings cross between the threads by copy
 * under settingsMutex, while stopRequested, running and the listener's active flag govern the
 * reader's life. The signals are connected before the reader starts, and teardown goes in the
 * order join, close the device, leave hidapi.
 */
#include "spacemousecontroller.h"

#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <cmath>

#include <hidapi/hidapi.h>

namespace {

constexpr unsigned short kVendors[] = {0x256F, 0x046D};
// Vendor and product ids are matched independently, so a product id counts under either vendor.
constexpr unsigned short kProducts[] = {0xC603, 0xC621, 0xC623, 0xC625, 0xC626, 0xC627, 0xC628, 0xC629,
                                        0xC62B, 0xC62E, 0xC62F, 0xC631, 0xC635, 0xC638, 0xC63A};

// Report ids of the device.
constexpr unsigned char kTranslationReport = 1;
constexpr unsigned char kRotationReport = 2;
constexpr unsigned char kButtonReport = 3;
constexpr unsigned char kAllAxesReport = 4;
// The same number as kAllAxesReport but in the other direction: this one starts a report written
// to the device, the other marks one read from it.
constexpr unsigned char kLedReport = 4;

// Base gains of the motion record.
constexpr double kPanGain = 3e-4;
constexpr double kZoomGain = 1e-4;
// Radians per device count at axis speed 0: a reading of 100 gives 100 * 4e-4 = 0.04 rad.
constexpr double kRotationGain = 4e-4;

// Owns the hidapi handle from construction on and closes it when deleted. Copying is disabled
// because two owners would close the same handle twice.
class HidapiDevice final : public SpaceMouseDevice {
public:
    explicit HidapiDevice(hid_device* h) : handle(h) {}
    ~HidapiDevice() override { hid_close(handle); }
    HidapiDevice(const HidapiDevice&) = delete;
    HidapiDevice& operator=(const HidapiDevice&) = delete;

    int read(unsigned char* data, int length, int timeoutMs) override
    {
        return hid_read_timeout(handle, data, size_t(length), timeoutMs);
    }
    int write(const unsigned char* data, int length) override { return hid_write(handle, data, size_t(length)); }

private:
    hid_device* handle;
};

// The strings of an enumeration entry may be null; those become an empty QString.
QString fromWide(const wchar_t* text)
{
    return text != nullptr ? QString::fromWCharArray(text) : QString();
}

// Quaternion (w, x, y, z), Hamilton product.
struct Quat {
    double w, x, y, z;
};

// The order of the factors matters: a * b is the rotation b followed by a, both about fixed axes.
Quat operator*(const Quat& a, const Quat& b)
{
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

// Unit quaternion for a turn of angle radians about x (0), y (1) or z (2). Another index would
// leave only the cosine part, which is no longer a unit quaternion.
Quat axisAngle(double angle, int axisIndex)
{
    Quat q{std::cos(angle / 2.0), 0.0, 0.0, 0.0};
    const double s = std::sin(angle / 2.0);
    if (axisIndex == 0) q.x = s;
    if (axisIndex == 1) q.y = s;
    if (axisIndex == 2) q.z = s;
    return q;
}

}  // namespace

// ---------------------------------------------------------------- construction

SpaceMouseController::SpaceMouseController(SpaceMouseListener* l, QObject* parent) : QObject(parent), listener(l)
{
    connectListener();
    deviceOpen = initialize();
    startReader();
}

// The device is moved into the member first, so the open state is judged by the member and no
// longer by the emptied parameter. The identity is written without the lock because no reader
// exists yet.
SpaceMouseController::SpaceMouseController(SpaceMouseListener* l, std::unique_ptr<SpaceMouseDevice> dev,
                                           const SpaceMouseData& identity, QObject* parent)
    : QObject(parent), device(std::move(dev)), listener(l)
{
    connectListener();
    settings.vendorId = identity.vendorId;
    settings.productId = identity.productId;
    settings.manufacturerName = identity.manufacturerName;
    settings.productName = identity.productName;
    deviceOpen = device != nullptr;
    startReader();
}

SpaceMouseController::~SpaceMouseController()
{
    {
        std::lock_guard<std::mutex> lock(lifecycleMutex);
        stopRequested = true;
    }
    // The reader may still be inside a read: it leaves within one timeout, and only
    // then is the device closed under it.
    if (reader && reader->joinable()) reader->join();
    reader.reset();
    // Closing the device has to come before hid_exit(), which shuts hidapi down for the whole
    // process.
    device.reset();
    if (usesHidapi) hid_exit();
}

void SpaceMouseController::connectListener()
{
    // A queued connection stores a copy of its argument, which Qt can only do for a registered
    // type.
    qRegisterMetaType<SpaceMouseMotion>();
    connect(
        this, &SpaceMouseController::motionDecoded, this,
        [this](const SpaceMouseMotion& motion) {
            if (listener != nullptr) listener->spaceMouseMovements(motion.m.data());
        },
        Qt::QueuedConnection);
    connect(
        this, &SpaceMouseController::buttonDecoded, this,
        [this](int buttons) {
            if (listener != nullptr) listener->spaceMouseButton(buttons);
        },
        Qt::QueuedConnection);
    connect(
        this, &SpaceMouseController::buttonFunctionDecoded, this,
        [this](int code) {
            if (listener != nullptr) listener->spaceMouseButtonUserFunction(code);
        },
        Qt::QueuedConnection);
}

void SpaceMouseController::startReader()
{
    // A listener that is already active counts as served, so no second reader is started for it.
    if (!deviceOpen || listener == nullptr || listener->isSpaceMouseActive() || running.load()) return;
    // Running from here on, so that a kill() issued before the thread gets going
    // still waits for it.
    running = true;
    reader = std::make_unique<std::thread>([this] { run(); });
}

bool SpaceMouseController::initialize()
{
    // The reader may be reading the open device: keep it.
    if (device) return true;
    usesHidapi = true;
    // Zero for both ids asks hidapi for every HID device; the choice is made afterwards on the
    // list.
    hid_device_info* list = hid_enumerate(0, 0);
    const hid_device_info* found = findAcceptedDevice(list);
    unsigned short vendorId = 0, productId = 0;
    if (found != nullptr) {
        vendorId = found->vendor_id;
        productId = found->product_id;
        // The names and ids are copied out here because the entry belongs to the list that is
        // freed below.
        std::lock_guard<std::mutex> lock(settingsMutex);
        settings.vendorId = vendorId;
        settings.productId = productId;
        settings.manufacturerName = fromWide(found->manufacturer_string);
        settings.productName = fromWide(found->product_string);
    }
    hid_free_enumeration(list);
    if (found == nullptr || vendorId == 0 || productId == 0) return false;
    // With a null serial number hidapi opens the first device with this vendor and product id, so
    // of two identical devices either may be the one found above.
    hid_device* handle = hid_open(vendorId, productId, nullptr);
    if (handle == nullptr) return false;
    device = std::make_unique<HidapiDevice>(handle);
    return true;
}

// ---------------------------------------------------------------- settings

void SpaceMouseController::resetDefaultParameters()
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    settings.resetSettings();
}

void SpaceMouseController::setParameters(const SpaceMouseData& data)
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    settings.setSettings(data);
}

// Returns a copy taken under the lock, so the caller can read it at leisure while the settings
// change.
SpaceMouseData SpaceMouseController::getParameters() const
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    return settings;
}

// ---------------------------------------------------------------- enabling and LED

void SpaceMouseController::writeLED(bool on)
{
    const unsigned char data[2] = {kLedReport, static_cast<unsigned char>(on ? 1 : 0)};
    // Serialises writers only; the reader does not take this lock, so an LED change need not wait
    // for a read to time out.
    std::lock_guard<std::mutex> lock(writeMutex);
    if (device) device->write(data, 2);
}

void SpaceMouseController::start()
{
    if (!deviceOpen) return;
    enabled = true;
    refreshLED();
}

void SpaceMouseController::pause()
{
    if (!deviceOpen) return;
    enabled = false;
    writeLED(false);
}

void SpaceMouseController::enableLED(bool on)
{
    if (deviceOpen) writeLED(on);
}

void SpaceMouseController::refreshLED()
{
    if (!deviceOpen) return;
    bool on;
    {
        // The flag is copied out so that the settings lock is free again before the device write;
        // a slow write would otherwise hold up the reader's decoding.
        std::lock_guard<std::mutex> lock(settingsMutex);
        on = settings.led;
    }
    writeLED(on);
}

void SpaceMouseController::kill()
{
    {
        // Both flags change under the lock that run() takes before it activates the listener.
        // Either run() sees the stop request and returns, or it has activated the listener already
        // and this call switches it off again.
        std::lock_guard<std::mutex> lock(lifecycleMutex);
        stopRequested = true;
        if (listener != nullptr) listener->setSpaceMouseActive(false);
    }
    // The wait can last about one read timeout plus one sleep step, since a read in progress is
    // not interrupted. The thread is only joined in the destructor.
    if (reader) {
        while (running.load()) std::this_thread::sleep_for(std::chrono::milliseconds(kKillStepMs));
    }
    if (deviceOpen) writeLED(false);
}

// ---------------------------------------------------------------- reader thread

void SpaceMouseController::run()
{
    {
        std::lock_guard<std::mutex> lock(lifecycleMutex);
        if (stopRequested.load()) {
            // Clears the flag startReader() set in advance; without this kill() would wait
            // forever.
            running = false;
            return;
        }
        running = true;
        listener->setSpaceMouseActive(true);
    }
    unsigned char buffer[kReportSize];
    // The listener can end the loop by going inactive, just as a stop request does; both are
    // noticed between two reads.
    while (!stopRequested.load() && listener->isSpaceMouseActive()) {
        const int n = device->read(buffer, kReportSize, kReadTimeoutMs);
        // A timeout is no error: it brings the loop back to its stop conditions while the device
        // is at rest.
        if (n == 0) continue;
        if (n < 0) {
            // The device is gone or broken: the reader ends for good.
            listener->setSpaceMouseActive(false);
            break;
        }
        handleReport(buffer, n);
    }
    running = false;
}

void SpaceMouseController::handleReport(const unsigned char* data, int length)
{
    // Longer input is cut to the report buffer, and the rest of the buffer is zeroed so that bytes
    // of the previous report cannot be decoded again.
    const int n = std::min(length, kReportSize);
    if (data == nullptr || n <= 0) return;
    std::copy(data, data + n, report.begin());
    std::fill(report.begin() + n, report.end(), static_cast<unsigned char>(0));
    // A long translation report carries all six axes; read it as such only while enabled.
    if (n > 7 && enabled.load() && report[0] == kTranslationReport) report[0] = kAllAxesReport;
    processData();
}

void SpaceMouseController::processData()
{
    // Byte pairs are low byte first, and index 0 holds the report id, so the values start at 1, 3
    // and 5.
    const auto value = [this](int i) { return convertInput(report[i], report[i + 1]); };
    switch (report[0]) {
    case kTranslationReport:
        // The first translation is kept until its rotation arrives; further translations in
        // between are dropped, not added up. The rotation case mirrors this.
        if (!translationReceived) {
            axis[0] = value(1);
            axis[1] = value(3);
            axis[2] = value(5);
            translationReceived = true;
        }
        break;
    case kRotationReport:
        if (!rotationReceived) {
            axis[3] = value(1);
            axis[4] = value(3);
            axis[5] = value(5);
            rotationReceived = true;
        }
        break;
    case kButtonReport: {
        const int buttons = report[1];
        // Three equal reports in a row give an event, nothing, and an event again, because the
        // swallowed one resets lastButton to -1, a value no report byte can have.
        if (buttons == lastButton) {
            // A repeated report is swallowed once.
            lastButton = -1;
            break;
        }
        lastButton = buttons;
        emit buttonDecoded(buttons);
        // Button values map to buttonFunction from 1 upwards, so 1 reads entry 0. Other values, 0
        // among them, raise only the plain button signal.
        if (buttons >= 1 && buttons <= SpaceMouseData::kButtons) {
            int code;
            {
                std::lock_guard<std::mutex> lock(settingsMutex);
                code = settings.buttonFunction[size_t(buttons - 1)];
            }
            emit buttonFunctionDecoded(code);
        }
        break;
    }
    case kAllAxesReport:
        // The last pair sits at bytes 11 and 12, the end of the 13-byte buffer.
        for (int i = 0; i < 6; ++i) axis[size_t(i)] = value(1 + 2 * i);
        translationReceived = true;
        rotationReceived = true;
        break;
    default:
        break;
    }
    // Nothing is emitted for half a motion; once both halves are in, the flags are cleared so that
    // the next pair starts afresh.
    if (!(translationReceived && rotationReceived)) return;
    translationReceived = false;
    rotationReceived = false;
    SpaceMouseData current;
    {
        // One whole set of settings per report.
        std::lock_guard<std::mutex> lock(settingsMutex);
        current = settings;
    }
    emit motionDecoded(motionRecord(axis, current));
}

// ---------------------------------------------------------------- decoding

int SpaceMouseController::convertInput(int low, unsigned char high)
{
    switch (high) {
    case 0:
        return low;
    case 1:
        return 256 + low;
    case 255:
        return low - 256;
    case 254:
        return low - 512;
    default:
        return 0;
    }
}

bool SpaceMouseController::isAcceptedDevice(unsigned short vendorId, unsigned short productId)
{
    return std::find(std::begin(kVendors), std::end(kVendors), vendorId) != std::end(kVendors) &&
           std::find(std::begin(kProducts), std::end(kProducts), productId) != std::end(kProducts);
}

const hid_device_info* SpaceMouseController::findAcceptedDevice(const hid_device_info* list)
{
    for (const hid_device_info* d = list; d != nullptr; d = d->next)
        if (isAcceptedDevice(d->vendor_id, d->product_id)) return d;
    return nullptr;
}

// Works on its arguments alone, so it needs no lock. The order of steps counts: dead zone, axis
// switches and dominance see the axes as the device numbers them, the swap comes after, and speeds
// belong to the output places. With threshold 10 and speed 50, a first value of 110 becomes 100 *
// 1.5 * 3e-4 = 0.045.
SpaceMouseMotion SpaceMouseController::motionRecord(std::array<int, 6> v, const SpaceMouseData& s)
{
    const int t = s.threshold;
    // Subtracting the threshold, instead of merely cutting below it, lets motion start from zero:
    // with 10, a reading of 11 gives 1 and -50 gives -40.
    if (t != 0) {
        for (int& x : v) {
            if (std::abs(x) > t)
                x = x > 0 ? x - t : (x < 0 ? x + t : x);
            else
                x = 0;
        }
    }
    for (size_t i = 0; i < v.size(); ++i) {
        if (!s.axisActive[i])
            v[i] = 0;
        else if (s.axisSwap[i])
            v[i] = -v[i];
    }
    // Axes that tie for the largest magnitude all survive: 30, -30, 5 becomes 30, -30, 0.
    if (s.dominant) {
        int strongest = 0;
        for (int x : v) strongest = std::max(strongest, std::abs(x));
        for (int& x : v)
            if (std::abs(x) != strongest) x = 0;
    }
    if (s.zoomUpDown) std::swap(v[1], v[2]);

    std::array<double, 6> g{};
    // Speed is a percentage on top of 1: 0 gives 1, 100 gives 2, -50 gives 0.5 and -100 stops the
    // axis.
    for (size_t i = 0; i < g.size(); ++i) g[i] = std::fabs(1.0 + double(s.axisSpeed[i]) / 100.0);

    SpaceMouseMotion out;
    out.m[0] = v[0] * g[0] * kPanGain;
    out.m[1] = v[1] * g[1] * -kPanGain;
    out.m[2] = v[2] * g[2] * kZoomGain;
    const double alpha = v[3] * g[3] * kRotationGain;
    // The last two rotation values change places here: the sixth turns about y, negated, and the
    // fifth about z.
    const double beta = v[5] * g[5] * -kRotationGain;
    const double gamma = v[4] * g[4] * kRotationGain;
    const Quat q = axisAngle(alpha, 0) * axisAngle(beta, 1) * axisAngle(gamma, 2);
    // The three turns are combined into one quaternion and then rewritten as axis times angle. The
    // length of the vector part is the sine of half the angle; at zero there is no axis to divide
    // by, and the rotation stays zero.
    const double len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (len > 0.0) {
        const double angle = 2.0 * std::atan2(len, std::fabs(q.w));
        // q and -q are the same rotation, so a negative w flips the sign and the result is the
        // shorter way round, at most half a turn.
        const double k = (q.w < 0.0 ? -angle : angle) / len;
        out.m[3] = q.x * k;
        out.m[4] = q.y * k;
        out.m[5] = q.z * k;
    }
    return out;
}

// ---------------------------------------------------------------- device report

QString SpaceMouseController::devicesReport(const hid_device_info* list)
{
    QString text;
    QTextStream out(&text);
    for (const hid_device_info* d = list; d != nullptr; d = d->next) {
        // Filters by vendor only, so the report also shows products that findAcceptedDevice()
        // would pass over. Ids are printed in decimal: 0x256F appears as 9583.
        if (std::find(std::begin(kVendors), std::end(kVendors), d->vendor_id) == std::end(kVendors)) continue;
        out << "SpaceMouseInfo: Device " << d->vendor_id << " " << d->product_id << "\n";
        out << "Manufacturer " << fromWide(d->manufacturer_string) << "\n";
        out << "Product " << fromWide(d->product_string) << "\n";
        out << "Path " << (d->path != nullptr ? QString::fromLocal8Bit(d->path) : QString()) << "\n";
        out << "Serial " << fromWide(d->serial_number) << "\n";
        out << "Release " << d->release_number << "\n";
        out << "Usage " << d->usage << " " << d->usage_page << "\n";
        out << "Interface ID " << d->interface_number << "\n\n\n";
    }
    out.flush();
    return text;
}

void SpaceMouseController::printDevicesReport(const QString& fileName)
{
    QFile file(fileName);
    // Replaces what the file held: a shorter report must not leave the end of an
    // older one behind.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return;
    // Makes the destructor call hid_exit() even if the controller was given its device ready
    // opened.
    usesHidapi = true;
    hid_device_info* list = hid_enumerate(0, 0);
    const QString text = devicesReport(list);
    hid_free_enumeration(list);
    file.write(text.toUtf8());
    file.close();
}
