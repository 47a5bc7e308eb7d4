// The pure parts of the SpaceMouse reader: value decoding of the report bytes,
// the device filter, the motion mapping under the user's settings, the device
// report text, and the settings record itself.
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <hidapi/hidapi.h>

#include "Vec.h"
#include "spacemousecontroller.h"
#include "spacemousedata.h"

namespace {

// Each case feeds the two bytes of one axis value to convertInput. The bytes form a signed 16-bit
// number with the low byte first, and a number outside -512..511 decodes to 0 rather than being
// clamped to the nearest limit.
TEST(SpaceMouseDecoding, ValueBytesDecodeAsSignedLimitedTo512)
{
    struct Case {
        int low;
        unsigned char high;
        int want;
    };
    // The rows sit on both sides of each limit. Bytes FF 01 give 511 and are kept, while 00 02
    // give 512 and become 0. Bytes 00 FE give -512 and are kept, while 10 FD give -752 and become
    // 0.
    const Case cases[] = {
        {0x00, 0x00, 0},    {0x7B, 0x00, 123},  {0xFF, 0x00, 255},  {0x00, 0x01, 256},
        {0xFF, 0x01, 511},  {0xFF, 0xFF, -1},   {0x00, 0xFF, -256}, {0x00, 0xFE, -512},
        {0xFF, 0xFE, -257}, {0x00, 0x02, 0},    {0x34, 0x12, 0},    {0x10, 0xFD, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpaceMouseController::convertInput(c.low, c.high), c.want)
            << "bytes " << c.low << ", " << int(c.high);
}

// Acceptance depends on the vendor and product together. Product C626 passes under vendor 046D but
// not under 1234, and vendor 046D fails with product C077.
TEST(SpaceMouseDecoding, OnlySpaceMouseFamilyDevicesAreAccepted)
{
    struct Case {
        unsigned short vendor, product;
        bool accepted;
    };
    // C604 and C62A lie next to accepted numbers and must still be refused, so the filter cannot
    // be widened to a plain range from C603 to C63A.
    const Case cases[] = {
        {0x256F, 0xC603, true},  {0x046D, 0xC603, true},  {0x256F, 0xC63A, true},  {0x046D, 0xC626, true},
        {0x256F, 0xC62B, true},  {0x256F, 0xC635, true},  {0x256F, 0xC604, false}, {0x256F, 0xC62A, false},
        {0x046D, 0xC077, false}, {0x1234, 0xC626, false}, {0x0000, 0x0000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpaceMouseController::isAcceptedDevice(c.vendor, c.product), c.accepted)
            << std::hex << c.vendor << ":" << c.product;

    // The first accepted entry of an enumeration wins.
    hid_device_info mouse{}, first{}, second{};
    mouse.vendor_id = 0x046D;
    mouse.product_id = 0xC077;  // an ordinary Logitech mouse
    first.vendor_id = 0x256F;
    first.product_id = 0xC635;
    second.vendor_id = 0x046D;
    second.product_id = 0xC626;
    // The list runs mouse, first, second, so the search has to step over a refused entry and then
    // stop before it reaches the second acceptable one.
    mouse.next = &first;
    first.next = &second;
    EXPECT_EQ(SpaceMouseController::findAcceptedDevice(&mouse), &first);
    // A search may start at any node. The result is the list's own node, not a copy, which is why
    // these checks compare addresses.
    EXPECT_EQ(SpaceMouseController::findAcceptedDevice(&second), &second);
    EXPECT_EQ(SpaceMouseController::findAcceptedDevice(nullptr), nullptr);
    // Cutting the list here leaves only the refused mouse, so a non-empty list without a match
    // must give null, just as a null list does.
    mouse.next = nullptr;
    EXPECT_EQ(SpaceMouseController::findAcceptedDevice(&mouse), nullptr);
}

// ---------------------------------------------------------------- motion mapping

using Values = std::array<int, 6>;
using Motion = std::array<double, 6>;

// Compares all six components, m[0] to m[2] for pan x, pan y and zoom and m[3] to m[5] for the
// rotation vector. The case name goes into the failure text because many cases share this one
// check.
void expectMotion(const SpaceMouseMotion& got, const Motion& want, const std::string& what)
{
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got.m[size_t(i)], want[size_t(i)], 1e-12) << what << ", m[" << i << "]";
}

// With default settings one count is worth 3e-4 of pan, 1e-4 of zoom or 4e-4 radians of turn.
// Vertical pan and the turn about y have their sign reversed, so RZ = -20 gives m[4] = 0.008.
TEST(SpaceMouseMotionRecord, SettingsShapeTheRecord)
{
    struct Case {
        const char* name;
        Values values;  // TX, TY, TZ, RX, RY, RZ as decoded
        // Changes a default record in place, so a row names only the settings that differ from the
        // defaults.
        std::function<void(SpaceMouseData&)> settings;
        Motion want;
    };
    const auto none = [](SpaceMouseData&) {};
    // With zoomUpDown on, as by default, the TY and TZ values trade places before scaling. Turning
    // it off lets TY = 100 pan by -0.03 instead of zooming by 0.01.
    const auto noZoomSwap = [](SpaceMouseData& s) { s.zoomUpDown = false; };
    // An axis speed acts as the factor |1 + speed / 100|: 100 gives 2, -100 gives 0, and -300
    // gives |-2| = 2, so a speed can stop an axis but not reverse it. Reversing is left to
    // axisSwap.
    const Case cases[] = {
        {"defaults: pan x and a turn about y", {10, 0, 0, 0, 0, -20}, none, {0.003, 0, 0, 0, 0.008, 0}},
        {"defaults: up/down zooms", {0, 100, 0, 0, 0, 0}, none, {0, 0, 0.01, 0, 0, 0}},
        {"defaults: push/pull pans vertically", {0, 0, 100, 0, 0, 0}, none, {0, -0.03, 0, 0, 0, 0}},
        {"no zoom exchange: up/down pans", {0, 100, 0, 0, 0, 0}, noZoomSwap, {0, -0.03, 0, 0, 0, 0}},
        {"no zoom exchange: push/pull zooms", {0, 0, -100, 0, 0, 0}, noZoomSwap, {0, 0, -0.01, 0, 0, 0}},
        {"tilt about x", {0, 0, 0, 50, 0, 0}, none, {0, 0, 0, 0.02, 0, 0}},
        {"twist turns about z", {0, 0, 0, 0, 50, 0}, none, {0, 0, 0, 0, 0, 0.02}},
        {"speed +100 doubles",
         {10, 0, 0, 0, 0, 0},
         [](SpaceMouseData& s) { s.axisSpeed[SpaceMouseData::TX] = 100; },
         {0.006, 0, 0, 0, 0, 0}},
        {"speed -300 doubles without reversing",
         {10, 0, 0, 0, 0, 0},
         [](SpaceMouseData& s) { s.axisSpeed[SpaceMouseData::TX] = -300; },
         {0.006, 0, 0, 0, 0, 0}},
        {"speed -100 stops the axis",
         {10, 0, 0, 50, 0, 0},
         [](SpaceMouseData& s) { s.axisSpeed[SpaceMouseData::RX] = -100; },
         {0.003, 0, 0, 0, 0, 0}},
        // Speeds stay with the places: after the exchange the TY place carries the
        // push/pull value and keeps TY's speed.
        {"speeds stay with the places",
         {0, 50, 100, 0, 0, 0},
         [](SpaceMouseData& s) { s.axisSpeed[SpaceMouseData::TY] = 100; },
         {0, -0.06, 0.005, 0, 0, 0}},
        {"inactive axis",
         {10, 0, 0, 50, 0, 0},
         [](SpaceMouseData& s) { s.axisActive[SpaceMouseData::RX] = false; },
         {0.003, 0, 0, 0, 0, 0}},
        {"swapped axis",
         {10, 0, 0, 0, 0, -20},
         [](SpaceMouseData& s) {
             s.axisSwap[SpaceMouseData::TX] = true;
             // Swapping negates an axis's own value and does not exchange it with another axis. RZ
             // = -20 becomes 20 and the turn about y changes from 0.008 to -0.008.
             s.axisSwap[SpaceMouseData::RZ] = true;
         },
         {-0.003, 0, 0, 0, -0.008, 0}},
        {"threshold 5: 7 -> 2, -7 -> -2, 5 -> 0",
         {7, -7, 5, 0, 0, 0},
         [](SpaceMouseData& s) {
             // The exchange is off so that -7 stays in the vertical pan and 5 in the zoom, which
             // keeps the expected row in the order of the input.
             s.zoomUpDown = false;
             // The threshold is subtracted from the magnitude and not just used as a cut-off, so
             // motion grows from zero once the limit is passed. A value exactly at the threshold
             // still gives 0.
             s.threshold = 5;
         },
         {2 * 3e-4, -2 * -3e-4, 0, 0, 0, 0}},
        {"threshold before swap",
         {7, 0, 0, 0, 0, 0},
         [](SpaceMouseData& s) {
             s.threshold = 5;
             // The threshold leaves 2 of the 7 counts and the swap makes that -2, which pans by
             // -0.0006.
             s.axisSwap[SpaceMouseData::TX] = true;
         },
         {-2 * 3e-4, 0, 0, 0, 0, 0}},
        {"dominant keeps equal maxima",
         {30, -30, 0, 10, 0, 0},
         [](SpaceMouseData& s) {
             s.zoomUpDown = false;
             // TX = 30 and TY = -30 tie in magnitude, so both survive while RX = 10 is dropped.
             // The vertical pan's reversed sign turns -30 into +0.009.
             s.dominant = true;
         },
         {0.009, 0.009, 0, 0, 0, 0}},
        {"dominant: a rotation can win",
         {30, 0, 0, 0, 0, 40},
         [](SpaceMouseData& s) { s.dominant = true; },
         {0, 0, 0, 0, -0.016, 0}},
        {"dominant ignores an inactive stronger axis",
         {30, 0, 0, 0, 0, 40},
         [](SpaceMouseData& s) {
             s.dominant = true;
             // RZ = 40 would win if it took part in the comparison. Inactive axes have to be
             // cleared before the strongest is chosen, otherwise TX = 30 would be suppressed and
             // the record would be all zero.
             s.axisActive[SpaceMouseData::RZ] = false;
         },
         {0.009, 0, 0, 0, 0, 0}},
        {"nothing in, nothing out",
         {0, 0, 0, 0, 0, 0},
         [](SpaceMouseData& s) { s.dominant = true; },
         {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // A fresh record for each case keeps one row's settings from leaking into the next.
        SpaceMouseData s;
        c.settings(s);
        expectMotion(SpaceMouseController::motionRecord(c.values, s), c.want, c.name);
    }
}

// Rotation matrix of a rotation vector.
meshkernel::xform rotationOf(double x, double y, double z)
{
    // The length of a rotation vector is its angle in radians and its direction is the turning
    // axis.
    const double a = std::sqrt(x * x + y * y + z * z);
    // A zero vector has no direction, so it is handled apart to avoid dividing by zero.
    return a > 0 ? meshkernel::xform::rotation(a, x / a, y / a, z / a) : meshkernel::xform();
}

TEST(SpaceMouseMotionRecord, CombinedTurnsComposeAboutXThenYThenZ)
{
    // The rotation vector must describe Rx(alpha) * Ry(beta) * Rz(gamma), with
    // alpha from RX, beta from -RZ and gamma from RY; large turns reach the
    // branch where the quaternion's w is negative.
    struct Case {
        Values values;
        int speed;  // on every rotation axis
    };
    // At speed 0 the first row turns by only 0.04, 0.08 and 0.12 radians. The row with RX = 511 at
    // speed 1500 has a factor of 16 and turns by about 3.27 radians, just past a half turn.
    const Case cases[] = {
        {{0, 0, 0, 100, -200, 300}, 0},   {{0, 0, 0, -511, 511, -512}, 0},  {{0, 0, 0, 300, 0, 300}, 0},
        {{0, 0, 0, 511, 511, 511}, 1500}, {{0, 0, 0, -400, 250, 100}, 1000}, {{0, 0, 0, 0, -512, 512}, 900},
        {{0, 0, 0, 511, 0, 0}, 1500},     {{0, 0, 0, 0, -500, 0}, 1500},    {{0, 0, 0, 0, 0, 480}, 1600},
    };
    // Guards the table itself: if later edits left only short turns, the comparisons below would
    // still pass without testing long ones.
    bool sawLongTurn = false;
    for (const Case& c : cases) {
        SpaceMouseData s;
        // Indices 3 to 5 are RX, RY and RZ. The translation speeds stay at their default, as no
        // case has a translation value.
        for (int i = 3; i < 6; ++i) s.axisSpeed[size_t(i)] = c.speed;
        const double g = std::fabs(1.0 + c.speed / 100.0);
        // RZ, at index 5, drives the turn about y and RY, at index 4, the turn about z, so the
        // indices are crossed here on purpose. RZ = -200 at speed 0 gives beta = 0.08.
        const double alpha = c.values[3] * g * 4e-4, beta = c.values[5] * g * -4e-4, gamma = c.values[4] * g * 4e-4;
        // The factors do not commute. Applied to a column vector, the product turns about z first
        // and about x last, and another order would fail for the rows with several turns.
        const meshkernel::xform want = meshkernel::xform::rotation(alpha, 1, 0, 0) *
                                       meshkernel::xform::rotation(beta, 0, 1, 0) *
                                       meshkernel::xform::rotation(gamma, 0, 0, 1);
        const SpaceMouseMotion m = SpaceMouseController::motionRecord(c.values, s);
        const double angle = std::sqrt(m.m[3] * m.m[3] + m.m[4] * m.m[4] + m.m[5] * m.m[5]);
        // The record must describe the shorter way round. A turn of 3.27 radians has to come out
        // as about 3.01 radians about the opposite axis.
        EXPECT_LE(angle, M_PI + 1e-12);
        sawLongTurn = sawLongTurn || angle > M_PI / 2;
        // Matrices are compared rather than vectors because turns of alpha and alpha - 2 pi about
        // one axis are the same rotation although their vectors differ.
        const meshkernel::xform got = rotationOf(m.m[3], m.m[4], m.m[5]);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(got(r, k), want(r, k), 1e-12) << "row " << r << " column " << k;
        // Zero translation input must give exactly zero, without tolerance, however large the turn
        // is.
        EXPECT_EQ(m.m[0], 0.0);
        EXPECT_EQ(m.m[1], 0.0);
        EXPECT_EQ(m.m[2], 0.0);
    }
    EXPECT_TRUE(sawLongTurn);
}

// ---------------------------------------------------------------- device report

TEST(SpaceMouseDevicesReport, ListsSpaceMouseVendorsOnly)
{
    // The strings are local arrays because the hidapi fields are pointers to non-const characters,
    // which cannot take a literal directly. The entries only point at them, so they must live
    // until the report is built.
    wchar_t manufacturer[] = L"3Dconnexion";
    wchar_t product[] = L"SpaceMouse Wireless";
    wchar_t serial[] = L"A1B2";
    char path[] = "/dev/hidraw3";
    char otherPath[] = "/dev/hidraw0";

    // The empty braces set every number to 0 and every pointer to null. The entry named bare
    // relies on this for its missing strings and its release and usage lines.
    hid_device_info keyboard{}, spaceMouse{}, bare{};
    keyboard.vendor_id = 0x1234;
    keyboard.product_id = 0x0001;
    keyboard.path = otherPath;
    spaceMouse.vendor_id = 0x256F;  // 9583
    spaceMouse.product_id = 0xC62E;  // 50734
    spaceMouse.path = path;
    spaceMouse.manufacturer_string = manufacturer;
    spaceMouse.product_string = product;
    spaceMouse.serial_number = serial;
    // The report prints this number in decimal, so 0x0437 appears as 1079.
    spaceMouse.release_number = 0x0437;
    spaceMouse.usage = 8;
    spaceMouse.usage_page = 1;
    spaceMouse.interface_number = 0;
    // A Logitech-vendor entry without strings (hidapi may leave them null).
    bare.vendor_id = 0x046D;
    bare.product_id = 0xC626;
    bare.interface_number = -1;
    // The foreign vendor comes first, so the report must skip it and continue with the entries
    // behind it.
    keyboard.next = &spaceMouse;
    spaceMouse.next = &bare;

    // The text is matched exactly, including usage before usage page and the two blank lines
    // closing each block. Null strings leave an empty value after the label, and the trailing
    // space remains.
    const QString want =
        "SpaceMouseInfo: Device 9583 50734\n"
        "Manufacturer 3Dconnexion\n"
        "Product SpaceMouse Wireless\n"
        "Path /dev/hidraw3\n"
        "Serial A1B2\n"
        "Release 1079\n"
        "Usage 8 1\n"
        "Interface ID 0\n\n\n"
        "SpaceMouseInfo: Device 1133 50726\n"
        "Manufacturer \n"
        "Product \n"
        "Path \n"
        "Serial \n"
        "Release 0\n"
        "Usage 0 0\n"
        "Interface ID -1\n\n\n";
    EXPECT_EQ(SpaceMouseController::devicesReport(&keyboard).toStdString(), want.toStdString());
    // No enumeration at all gives an empty text, not a heading without entries.
    EXPECT_TRUE(SpaceMouseController::devicesReport(nullptr).isEmpty());
}

// ---------------------------------------------------------------- settings record

TEST(SpaceMouseSettingsRecord, DefaultsAndSettingsOnlyCopies)
{
    const SpaceMouseData d;
    EXPECT_EQ(d.vendorId, 0);
    EXPECT_EQ(d.productId, 0);
    EXPECT_TRUE(d.manufacturerName.isEmpty());
    EXPECT_TRUE(d.productName.isEmpty());
    EXPECT_FALSE(d.dominant);
    EXPECT_TRUE(d.zoomUpDown);
    EXPECT_TRUE(d.led);
    for (int i = 0; i < SpaceMouseData::kAxes; ++i) {
        EXPECT_EQ(d.axisSpeed[size_t(i)], 0);
        EXPECT_TRUE(d.axisActive[size_t(i)]);
        EXPECT_FALSE(d.axisSwap[size_t(i)]);
    }
    EXPECT_EQ(d.threshold, 0);
    // The first button's default differs from that of the other four, so the order of the entries
    // matters.
    EXPECT_EQ(d.buttonFunction, (std::array<qint32, 5>{0, 1, 1, 1, 1}));

    // Only the four identity fields are set here, so the settings of this record are still the
    // defaults. The reset check at the end depends on that.
    SpaceMouseData device;
    device.vendorId = 0x256F;
    device.productId = 0xC635;
    device.manufacturerName = "3Dconnexion";
    device.productName = "SpaceMouse Compact";

    // Every setting differs from its default, and the speeds differ from one another, so a
    // forgotten field or a mixed-up index shows. The identity values are there to prove that they
    // are not copied.
    SpaceMouseData user;
    user.vendorId = 0x1111;
    user.productName = "other";
    user.dominant = true;
    user.zoomUpDown = false;
    user.led = false;
    user.axisSpeed = {1, 2, 3, 4, 5, 6};
    user.axisActive[4] = false;
    user.axisSwap[2] = true;
    user.threshold = 9;
    user.buttonFunction = {3, 2, 1, 0, 7};

    SpaceMouseData merged = device;
    merged.setSettings(user);
    EXPECT_EQ(merged.vendorId, device.vendorId);
    EXPECT_EQ(merged.productId, device.productId);
    EXPECT_EQ(merged.manufacturerName, device.manufacturerName);
    EXPECT_EQ(merged.productName, device.productName);
    // Builds the same result from the other side, by putting the device identity onto the user's
    // record. Comparing whole records then covers all the settings at once, as far as operator==
    // looks at them.
    SpaceMouseData settingsOnly = user;
    settingsOnly.vendorId = device.vendorId;
    settingsOnly.productId = device.productId;
    settingsOnly.manufacturerName = device.manufacturerName;
    settingsOnly.productName = device.productName;
    EXPECT_EQ(merged, settingsOnly);

    // A reset must restore the default settings and leave the identity alone, which makes the
    // record equal to the untouched device record.
    merged.resetSettings();
    SpaceMouseData fresh = device;
    EXPECT_EQ(merged, fresh);
}

}  // namespace
