// Every module of the toolkit back at program start on a fresh machine, for
// the figures that run the demonstration or its parts.
#pragma once

#include "core/globals.h"
#include "kernel/kernel.h"
#include "mouse/mouse.h"
#include "platform/machine.h"
#include "pointer/pointer.h"
#include "svga/svga.h"
#include "xms/xms.h"

inline void BenchResetAll(const MachineConfig& config = MachineConfig()) {
    MachineReset(config);
    KernelReset();
    MouseResetState();
    CursorResetState();
    SvgaResetState();
    XmsResetState();
    SlotResetState();
    CoreReset();
}
