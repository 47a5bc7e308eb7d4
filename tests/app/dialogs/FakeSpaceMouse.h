// A SpaceMouse controller without a device that records what the dialogs hand
// it: every settings record, LED refresh, start and pause, in order.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "spacemousecontroller.h"

class FakeSpaceMouse : public SpaceMouseController {
public:
    struct Call {
        QString what;         // "set", "reset", "led", "start", "pause"
        SpaceMouseData data;  // the record given ("set") or held afterwards
    };

    explicit FakeSpaceMouse(const SpaceMouseData& held = SpaceMouseData(), bool running = true)
        : SpaceMouseController(nullptr, nullptr, SpaceMouseData()), data(held), reading(running)
    {
    }

    void setParameters(const SpaceMouseData& d) override
    {
        data.setSettings(d);
        calls.push_back({QStringLiteral("set"), d});
    }
    SpaceMouseData getParameters() const override { return data; }
    void resetDefaultParameters() override
    {
        data.resetSettings();
        calls.push_back({QStringLiteral("reset"), data});
    }
    void refreshLED() override { calls.push_back({QStringLiteral("led"), data}); }
    void start() override { calls.push_back({QStringLiteral("start"), data}); }
    void pause() override { calls.push_back({QStringLiteral("pause"), data}); }
    bool isRunning() const override { return reading; }

    QStringList names() const
    {
        QStringList out;
        for (const Call& c : calls) out << c.what;
        return out;
    }

    SpaceMouseData data;
    bool reading = true;
    std::vector<Call> calls;
};
