// The DOS time of day (INT 21h AH=2Ch), counted the way DOS counts it: in
// BIOS timer ticks of 65,536 / 1,193,182 s (about 18.2 a second), so the
// hundredths move in steps of five or six. A host that records or replays a
// run may hold the reading, so that it changes only where the host says.
#include <algorithm>
#include <ctime>

#include "platform/devices.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/platform.h"

// ---- State ----------------------------------------------------------------------

namespace {

constexpr uint64_t TICK_DIVISOR = 65536;
constexpr uint64_t MICROS_PER_DAY = 86400ull * 1000000ull;

struct DosClockState {
    // Time of day at power-on: the host's local time with the real clock, midnight with the hand-moved one.
    uint64_t midnightOffsetMicros;
    bool held;
    DosTime heldTime;
};

DosClockState dosClock;

// Whole BIOS ticks since midnight at this time of day.
unsigned __int128 TicksAt(uint64_t microsSinceMidnight) {
    return static_cast<unsigned __int128>(microsSinceMidnight % MICROS_PER_DAY) * PIT_INPUT_HZ /
           (TICK_DIVISOR * 1000000u);
}

uint64_t MicrosSinceMidnight() { return (ClockMicros() + dosClock.midnightOffsetMicros) % MICROS_PER_DAY; }

}  // namespace

void DosClockReset(const MachineConfig& config) {
    dosClock = DosClockState{};
    if (config.manualClock) return;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    dosClock.midnightOffsetMicros =
        (static_cast<uint64_t>(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) * 1000000ull;
}

// ---- The reading ------------------------------------------------------------------

DosTime ClockTimeOfDayAt(uint64_t microsSinceMidnight) {
    // Whole ticks since midnight, then back to time: the reading only changes on a tick.
    uint64_t centis = static_cast<uint64_t>(TicksAt(microsSinceMidnight) * TICK_DIVISOR * 100u / PIT_INPUT_HZ);
    uint64_t totalSeconds = centis / 100;
    return DosTime{static_cast<uint8_t>(totalSeconds / 3600 % 24), static_cast<uint8_t>(totalSeconds / 60 % 60),
                   static_cast<uint8_t>(totalSeconds % 60), static_cast<uint8_t>(centis % 100)};
}

uint64_t ClockMicrosToNextTickAt(uint64_t microsSinceMidnight) {
    uint64_t micros = microsSinceMidnight % MICROS_PER_DAY;
    // The first microsecond of the next tick, rounded up so that it lies within it.
    unsigned __int128 scaled = (TicksAt(micros) + 1) * TICK_DIVISOR * 1000000u;
    uint64_t next = static_cast<uint64_t>((scaled + PIT_INPUT_HZ - 1) / PIT_INPUT_HZ);
    return std::min(next, MICROS_PER_DAY) - micros;
}

uint64_t ClockMicrosToNextTick() {
    MachineEnsurePoweredOn();
    return ClockMicrosToNextTickAt(MicrosSinceMidnight());
}

void ClockHoldTimeOfDay(const DosTime& time) {
    MachineEnsurePoweredOn();
    dosClock.held = true;
    dosClock.heldTime = time;
}

void ClockReleaseTimeOfDay() {
    MachineEnsurePoweredOn();
    dosClock.held = false;
}

void DosTimeOfDay(uint8_t& hours, uint8_t& minutes, uint8_t& seconds, uint8_t& hundredths) {
    MachineEnsurePoweredOn();
    HostService(HostRead::CLOCK);
    const DosTime time = dosClock.held ? dosClock.heldTime : ClockTimeOfDayAt(MicrosSinceMidnight());
    hours = time.hours;
    minutes = time.minutes;
    seconds = time.seconds;
    hundredths = time.hundredths;
}
