// The I/O ports: the VGA colour table (DAC) at 3C7h/3C8h/3C9h, the input
// status register at 3DAh, timer channel 2 at 42h and the keyboard data
// port at 60h.
#include <cstring>

#include "platform/devices.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/platform.h"

// ---- State ----------------------------------------------------------------------

namespace {

// The DAC has one address register: 3C7h loads it for reading, 3C8h for
// writing; every third data byte moves it on to the next entry.
struct DacState {
    uint8_t table[256][3];
    uint8_t address;
    uint8_t component;  // 0 red, 1 green, 2 blue
    bool reading;       // last loaded through 3C7h
    uint8_t latch[3];   // a write takes effect with its third byte, as on the VGA
    bool changed;
};

// The timer count is latched by the low-byte read so the high byte belongs to the same count.
struct PortState {
    bool timerHighNext;
    uint8_t timerHighLatch;
    uint32_t keyboardReads;
};

DacState dac;
PortState ports;

// Part of each frame period the retrace bit is set, in percent.
constexpr uint64_t RETRACE_PERCENT = 5;

// The VGA's power-on palette: the 16 EGA colours, a 16-step grey ramp, then
// nine 24-colour wheels (three intensities by three saturations) and 8 black.
constexpr uint8_t EGA_COLOURS[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};
constexpr uint8_t GREY_RAMP[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
// The five steps from the low to the high value of each wheel.
constexpr uint8_t WHEEL_STEPS[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
};
// Each wheel walks blue -> magenta -> red -> yellow -> green -> cyan -> back
// to blue: the step index of red, green and blue for its 24 colours.
constexpr uint8_t WHEEL_WALK[24][3] = {
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
};

void DacWriteData(uint8_t value) {
    dac.latch[dac.component] = value & 0x3F;
    if (++dac.component < 3) return;
    std::memcpy(dac.table[dac.address], dac.latch, 3);
    dac.component = 0;
    dac.address++;
    dac.changed = true;
}

uint8_t DacReadData() {
    uint8_t value = dac.table[dac.address][dac.component];
    if (++dac.component == 3) {
        dac.component = 0;
        dac.address++;
    }
    return value;
}

// Bit 3 follows the clock: set for the last part of every frame period.
uint8_t InputStatus() {
    uint64_t hz = MachineCurrentConfig().refreshHz;
    if (hz == 0) hz = 60;
    uint64_t periodMicros = 1000000 / hz;
    uint64_t phase = ClockMicros() % periodMicros;
    return phase >= periodMicros - periodMicros * RETRACE_PERCENT / 100 ? INPUT_STATUS_RETRACE : 0;
}

// Channel 2 counts down from 65536 (read as 0) at the timer's input rate.
uint16_t TimerCount() {
    unsigned __int128 ticks = static_cast<unsigned __int128>(ClockMicros()) * PIT_INPUT_HZ / 1000000u;
    return static_cast<uint16_t>(0x10000u - static_cast<uint32_t>(ticks & 0xFFFF));
}

}  // namespace

// ---- Power-on -----------------------------------------------------------------------

void DacReset() {
    dac = DacState{};
    for (int i = 0; i < 16; i++) std::memcpy(dac.table[i], EGA_COLOURS[i], 3);
    for (int i = 0; i < 16; i++) std::memset(dac.table[16 + i], GREY_RAMP[i], 3);
    for (int wheel = 0; wheel < 9; wheel++) {
        for (int i = 0; i < 24; i++) {
            uint8_t* entry = dac.table[32 + wheel * 24 + i];
            for (int c = 0; c < 3; c++) entry[c] = WHEEL_STEPS[wheel][WHEEL_WALK[i][c]];
        }
    }
    dac.changed = true;
}

void PortsReset() { ports = PortState{}; }

const uint8_t (&DacTable())[256][3] { return dac.table; }

bool DacTakeChanged() {
    bool changed = dac.changed;
    dac.changed = false;
    return changed;
}

// ---- Ports ------------------------------------------------------------------------------

uint8_t PortIn(uint16_t port) {
    MachineEnsurePoweredOn();
    switch (port) {
        case PORT_KEYBOARD_DATA:
            ports.keyboardReads++;
            HostService(HostRead::KEYBOARD_PORT);
            return KeyboardPortByte();
        case PORT_TIMER2: {
            if (ports.timerHighNext) {
                ports.timerHighNext = false;
                return ports.timerHighLatch;
            }
            uint16_t count = TimerCount();
            ports.timerHighNext = true;
            ports.timerHighLatch = static_cast<uint8_t>(count >> 8);
            return static_cast<uint8_t>(count);
        }
        case PORT_DAC_READ_INDEX:
            return dac.reading ? 0x03 : 0x00;  // DAC state: 3 after a read index, 0 after a write index
        case PORT_DAC_WRITE_INDEX:
            return dac.address;
        case PORT_DAC_DATA:
            return DacReadData();
        case PORT_INPUT_STATUS:
            HostService(HostRead::RETRACE);
            return InputStatus();
        default:
            return 0xFF;  // nothing answers: the bus floats high
    }
}

void PortOut(uint16_t port, uint8_t value) {
    MachineEnsurePoweredOn();
    switch (port) {
        case PORT_DAC_READ_INDEX:
            dac.address = value;
            dac.component = 0;
            dac.reading = true;
            break;
        case PORT_DAC_WRITE_INDEX:
            dac.address = value;
            dac.component = 0;
            dac.reading = false;
            break;
        case PORT_DAC_DATA:
            DacWriteData(value);
            break;
        default:
            break;  // writes to other ports go nowhere
    }
}

// ---- Inspection ----------------------------------------------------------------------

void MachineDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
    MachineEnsurePoweredOn();
    red = dac.table[index][0];
    green = dac.table[index][1];
    blue = dac.table[index][2];
}

uint32_t MachineKeyboardPortReads() {
    MachineEnsurePoweredOn();
    return ports.keyboardReads;
}
