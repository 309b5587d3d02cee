// The machine as a whole: its configuration, power-on reset and the one
// clock every timed device reads.
#include <chrono>
#include <ctime>

#include "platform/devices.h"
#include "platform/host.h"
#include "platform/machine.h"

// ---- State ----------------------------------------------------------------------

bool MachinePoweredOn = false;

namespace {

MachineConfig currentConfig;
// Wraps at 32 bits, which PacingGateOpen tolerates because it compares an unsigned difference with
// 32: a gate closed at 4294967290 sees 10 points passed when this reads 4.
uint32_t interruptPoints;  // since reset

struct ClockState {
    bool manual;
    uint64_t manualMicros;  // the hand-moved time, when manual
    uint64_t offsetMicros;  // added to the host clock by ClockAdvanceMicros
    std::chrono::steady_clock::time_point base;
};
ClockState timeSource;

// The steady clock cannot step backwards, so the difference is never negative and the unsigned
// cast keeps its value. Fractions of a microsecond are cut off.
uint64_t HostElapsedMicros() {
    auto elapsed = std::chrono::steady_clock::now() - timeSource.base;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

}  // namespace

// ---- Configuration and reset ------------------------------------------------------

void MachineReset(const MachineConfig& config) {
    currentConfig = config;
    // Filled in on the stored copy, which is what the device resets below receive and
    // MachineCurrentConfig reports; the caller's config stays as it was.
    if (currentConfig.modes.empty()) currentConfig.modes = MachineDefaultModes();
    // Set ahead of the device resets, so code they reach that looks at the flag finds the machine
    // on.
    MachinePoweredOn = true;
    interruptPoints = 0;
    ClockReset(currentConfig);
    DosClockReset(currentConfig);
    DosFileReset();
    DosDirectoryReset();
    VideoReset(currentConfig);
    DacReset();
    PortsReset();
    KeyboardReset();
    MouseReset();
    XmsReset(currentConfig);
}

void MachineReset() { MachineReset(MachineConfig{}); }

// The reference is to the live record: a later reset or ClockSetManual shows through it, so copy
// it to keep a snapshot.
const MachineConfig& MachineCurrentConfig() {
    MachineEnsurePoweredOn();
    return currentConfig;
}

// ---- Clock ----------------------------------------------------------------------------

void ClockReset(const MachineConfig& config) {
    timeSource.manual = config.manualClock;
    timeSource.manualMicros = 0;
    timeSource.offsetMicros = 0;
    timeSource.base = std::chrono::steady_clock::now();
}

uint64_t ClockMicros() {
    MachineEnsurePoweredOn();
    if (timeSource.manual) return timeSource.manualMicros;
    return HostElapsedMicros() + timeSource.offsetMicros;
}

void ClockAdvanceMicros(uint64_t micros) {
    MachineEnsurePoweredOn();
    if (timeSource.manual) {
        timeSource.manualMicros += micros;
    } else {
        timeSource.offsetMicros += micros;
    }
}

void ClockSetManual(bool manual) {
    MachineEnsurePoweredOn();
    if (manual == timeSource.manual) return;
    // Time never runs backwards across the switch: the new source starts where the old one stood.
    uint64_t now = ClockMicros();
    // ClockMicros picks its source by this flag, so the old time had to be read before it changes.
    // With 700 elapsed and an offset of 300, the manual clock starts at 1000.
    timeSource.manual = manual;
    if (manual) {
        timeSource.manualMicros = now;
    } else {
        // Without a new base, the host time already elapsed would be counted on top of the offset.
        timeSource.base = std::chrono::steady_clock::now();
        timeSource.offsetMicros = now;
    }
    currentConfig.manualClock = manual;
}

// Unlike a switch of source, this may move time backwards.
void ClockSetMicros(uint64_t micros) {
    MachineEnsurePoweredOn();
    if (timeSource.manual) {
        timeSource.manualMicros = micros;
    } else {
        timeSource.base = std::chrono::steady_clock::now();
        timeSource.offsetMicros = micros;
    }
}

// ---- Program start ---------------------------------------------------------------------

void PlatformStart() { HostStart(); }

int PlatformRecordInput(const char* path) { return HostRecordInput(path); }

void PlatformRecordComment(const char* text) { HostRecordComment(text); }

// ---- Interrupts -----------------------------------------------------------------------

void PlatformInterruptPoint() {
    MachineEnsurePoweredOn();
    // Counted before the host is serviced, so a count read during that service includes this
    // point.
    interruptPoints++;
    HostService(HostRead::MOUSE);
}

uint32_t MachineInterruptPoints() {
    MachineEnsurePoweredOn();
    return interruptPoints;
}
