// Machines made for the mode-set tests: mode tables assembled case by case.
#pragma once

#include <initializer_list>
#include <vector>

#include "kernel/kernel.h"
#include "mouse/mouse.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "support/test_reset.h"
#include "svga/svga.h"

// A machine whose adapter offers exactly these modes.
inline MachineConfig ConfigWithModes(std::initializer_list<MachineMode> modes) {
    MachineConfig config;
    config.modes = modes;
    return config;
}

// A mode that reports one depth with the masks of another, as some adapters'
// 5:5:5 modes claim 16 bits per pixel.
inline MachineMode ModeWithMasks(uint16_t number, uint16_t width, uint16_t height, uint8_t bits,
                                 uint8_t red, uint8_t green, uint8_t blue) {
    MachineMode mode = MachineMakeMode(number, width, height, bits);
    mode.redSize = red;
    mode.greenSize = green;
    mode.blueSize = blue;
    return mode;
}

inline MachineMode ModeWithMemoryModel(uint16_t number, uint16_t width, uint16_t height, uint8_t bits,
                                       uint8_t memoryModel) {
    MachineMode mode = MachineMakeMode(number, width, height, bits);
    mode.memoryModel = memoryModel;
    return mode;
}

