// A fresh emulated PC for every test: power-on state under a configuration
// the test may adjust first, with the hand-moved clock so timing is exact.
//
//   class MyTest : public MachineTest {};
//   TEST_F(MyTest, Something) { ... }           // default machine
//   TEST_F(MyTest, Other) { config.vbePresent = false; Reset(); ... }
#pragma once

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "support/test_reset.h"

class MachineTest : public ::testing::Test {
protected:
    MachineConfig config = TestMachineConfig();

    void SetUp() override { Reset(); }

    // Powers the machine on again under config, every module at its start.
    void Reset() { TestReset(config); }
};
