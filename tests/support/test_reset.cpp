/*
 * Puts process-wide state back by running a fixed chain of resets, the machine first and the core
 * last.
 */
#include "support/test_reset.h"

#include "core/globals.h"
#include "kernel/kernel.h"
#include "mouse/mouse.h"
#include "platform/headless.h"
#include "pointer/pointer.h"
#include "slots/slots.h"
#include "svga/svga.h"
#include "xms/xms.h"

MachineConfig TestMachineConfig() {
    MachineConfig config;
    // Set on a local copy, so callers can change other fields before passing it to TestReset.
    config.manualClock = true;
    return config;
}

void TestReset(const MachineConfig& config) {
    MachineReset(config);
    HeadlessLoadScript("");
    HeadlessSetQuitAtEnd(false);
    KernelReset();
    MouseResetState();
    CursorResetState();
    SvgaResetState();
    XmsResetState();
    SlotResetState();
    CoreReset();
}
