// The TADs step opened on a scene: the window's step 7 with its command, the
// command's job awaited and its interface let go at the end of each test.
#pragma once

#include <gtest/gtest.h>

#include "ExpanderSceneKit.h"
#include "steps/cmdtads/cmdtads.h"

namespace expandertest {

class TadStepScene : public StepScene {
protected:
    void SetUp() override
    {
        stepUnderTest = 7;
        StepScene::SetUp();
        if (HasFatalFailure()) return;
        command = dynamic_cast<CmdTADS*>(wizard->getCommand(7));
        ASSERT_NE(command, nullptr);
    }
    void TearDown() override
    {
        scenetest::waitFor([this] { return !command || !command->isJobRunning(); }, 60000);
        if (command) command->disconnecUI();
        StepScene::TearDown();
    }
    CmdTADS* command = nullptr;
};

}  // namespace expandertest
