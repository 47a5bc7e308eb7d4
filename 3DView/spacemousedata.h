// Settings of the 6-DOF SpaceMouse: the identity of the device last configured
// and the user's settings for it. The preferences keep one record; the reader
// works on its own copy (only the settings part is taken over), the settings
// dialog edits a copy of the reader's.
//
// Store keys (group "Preferences", written by Preferences::saveSpaceMouseData):
// vendorId "SP_DEV_ID", productId "SP_DEV_MA", manufacturerName "SP_DEV_PR_NAME",
// productName "SP_DEV_MA_NAME", dominant/zoomUpDown/led "SP_F0".."SP_F2",
// per axis i "SP_D<i>" (speed), "SP_A<i>" (active), "SP_S<i>" (swap),
// buttons "SP_B0".."SP_B4", threshold "SP_TH".
#pragma once

#include <QString>
#include <QtGlobal>
#include <array>

struct SpaceMouseData {
    // Axis indices of the per-axis arrays.
    enum Axis { TX = 0, TY = 1, TZ = 2, RX = 3, RY = 4, RZ = 5 };
    static constexpr int kAxes = 6;
    static constexpr int kButtons = 5;

    // Button function codes as the scene carries them out; any other code does nothing.
    enum ButtonFunction { OpenSettings = 0, FitView = 1, PreviousStep = 2, NextStep = 3 };

    // ---- identity, as the reader found the device ----
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString manufacturerName;
    QString productName;

    // ---- settings ----
    bool dominant = false;   // only the strongest axis moves the view
    bool zoomUpDown = true;  // zoom on the up/down axis (TY and TZ exchanged)
    bool led = true;         // device LED on while the reader is enabled
    std::array<qint32, kAxes> axisSpeed{0, 0, 0, 0, 0, 0};  // percent added to the base speed
    std::array<bool, kAxes> axisActive{true, true, true, true, true, true};
    std::array<bool, kAxes> axisSwap{false, false, false, false, false, false};
    qint32 threshold = 0;  // dead zone, in raw device units
    std::array<qint32, kButtons> buttonFunction{OpenSettings, FitView, FitView, FitView, FitView};

    // Settings back to their defaults; the identity stays.
    void resetSettings();
    // Takes the settings of another record; the identity stays.
    void setSettings(const SpaceMouseData& other);

    bool operator==(const SpaceMouseData& other) const = default;
};
