// One reset for every test: the emulated PC powered on again and every
// module of the toolkit back at program start, so a test never depends on
// what ran before it in the same process or on which modules it touches.
//
//   TestReset();                               // default machine, hand-moved clock
//   MachineConfig config = TestMachineConfig();
//   config.xmsPresent = false;
//   TestReset(config);
//
// Builds on: the machine (platform/machine.h), the headless host, and the
// reset of each module: kernel, mouse, pointer, mode set, XMS and slots, core.
#pragma once

#include "platform/machine.h"

// The default machine with the clock moved only by hand, so timing is exact.
MachineConfig TestMachineConfig();

// Power-on state under config, the headless host without a script (and not
// ending the program at a script's end), then every module's start state.
void TestReset(const MachineConfig& config = TestMachineConfig());
