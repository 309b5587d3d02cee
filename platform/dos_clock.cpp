// The DOS time of day (INT 21h AH=2Ch), counted the way DOS counts it: in
// BIOS timer ticks of 65,536 / 1,193,182 s (about 18.2 a second), so the
// hundredths move in steps of five or six.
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

// Time of day at power-on: the host's local time with the real clock, midnight with the hand-moved one.
uint64_t midnightOffsetMicros;

}  // namespace

void DosClockReset(const MachineConfig& config) {
    midnightOffsetMicros = 0;
    if (config.manualClock) return;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    midnightOffsetMicros = (static_cast<uint64_t>(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) * 1000000ull;
}

uint64_t ClockMicrosToNextTick() {
    MachineEnsurePoweredOn();
    uint64_t micros = (ClockMicros() + midnightOffsetMicros) % MICROS_PER_DAY;
    unsigned __int128 ticks = static_cast<unsigned __int128>(micros) * PIT_INPUT_HZ / (TICK_DIVISOR * 1000000u);
    // The first microsecond of the next tick, rounded up so that it lies within it.
    unsigned __int128 scaled = (ticks + 1) * TICK_DIVISOR * 1000000u;
    uint64_t next = static_cast<uint64_t>((scaled + PIT_INPUT_HZ - 1) / PIT_INPUT_HZ);
    return std::min(next, MICROS_PER_DAY) - micros;
}

void DosTimeOfDay(uint8_t& hours, uint8_t& minutes, uint8_t& seconds, uint8_t& hundredths) {
    MachineEnsurePoweredOn();
    HostService(HostRead::CLOCK);
    uint64_t micros = (ClockMicros() + midnightOffsetMicros) % MICROS_PER_DAY;
    // Whole ticks since midnight, then back to time: the reading only changes on a tick.
    unsigned __int128 ticks = static_cast<unsigned __int128>(micros) * PIT_INPUT_HZ / (TICK_DIVISOR * 1000000u);
    uint64_t centis = static_cast<uint64_t>(ticks * TICK_DIVISOR * 100u / PIT_INPUT_HZ);
    hundredths = static_cast<uint8_t>(centis % 100);
    uint64_t totalSeconds = centis / 100;
    seconds = static_cast<uint8_t>(totalSeconds % 60);
    minutes = static_cast<uint8_t>(totalSeconds / 60 % 60);
    hours = static_cast<uint8_t>(totalSeconds / 3600 % 24);
}
