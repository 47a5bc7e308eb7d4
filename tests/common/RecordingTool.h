// A construction tool that records every handle slot call as one text, in order,
// for the tests of the tool base and of the scene's handle manager.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "specialconstructor.h"

namespace scenetest {

class RecordingTool : public SpecialConstructor {
public:
    using SpecialConstructor::SpecialConstructor;
    QStringList calls;
    // Run inside the int form of updateHandler / inside handlerSelected (with a
    // name); empty: nothing runs.
    std::function<void()> duringUpdate, duringSelect;

    void handlerSelected(QString n) override
    {
        calls << "selected:" + n;
        if (duringSelect && !n.isEmpty()) duringSelect();
    }
    void updateHandler(int i) override
    {
        calls << QString("update:%1").arg(i);
        if (duringUpdate) duringUpdate();
    }
    void transformHandlerCompleted(int i) override { calls << QString("completed:%1").arg(i); }
    void updateHandler(QString n) override { calls << "update:" + n; }
    void highlightedHandler(QString n, bool on) override { calls << QString("highlight:%1:%2").arg(n).arg(on); }
    void transformHandlerCompleted(QString n) override { calls << "completed:" + n; }
};

}  // namespace scenetest
