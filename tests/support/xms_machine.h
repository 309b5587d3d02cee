// A fresh machine for the extended-memory tests, with the emulated XMS
// driver or without it (the interface then runs on its own fallback store),
// and a parameter that runs a suite over both stores.
#pragma once

#include "platform/machine.h"
#include "support/test_reset.h"

#include <gtest/gtest.h>

inline void ResetMachine(bool driver = true, uint32_t poolKb = 64u * 1024, uint16_t handles = 128) {
    MachineConfig config = TestMachineConfig();
    config.xmsPresent = driver;
    config.xmsPoolKb = poolKb;
    config.xmsHandles = handles;
    TestReset(config);
}

// A suite parameterised by whether the driver is loaded.
class BothStoresTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ResetMachine(GetParam()); }
};

inline std::string StoreName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "Driver" : "Fallback";
}
