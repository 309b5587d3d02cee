// The headless host's script: any text as a script, parsed, and when it
// parses, carried out over a few hundred passes. A script that does not
// parse leaves no steps and says which line; one that parses runs without
// a fault. Scripts that would write files, end the process or follow the
// host's clock (screenshot, quit, clock real) are parsed but not run.
#include <string>

#include "fuzz/fuzz.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "platform/platform.h"

namespace {

constexpr int kPasses = 300;
constexpr uint16_t kKeyboardDataPort = 0x60;

size_t LineCount(const std::string& text) {
    size_t lines = 0;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    return lines + (text.empty() || text.back() == '\n' ? 0 : 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    MachineConfig config;
    config.manualClock = true;
    config.videoMemoryBytes = 1u << 20;
    MachineReset(config);
    HeadlessSetQuitAtEnd(false);

    std::string error;
    const bool parsed = HeadlessLoadScript(text, &error);
    if (!parsed) {
        FUZZ_CHECK(error.rfind("line ", 0) == 0);
        const size_t line = std::stoul(error.substr(5));
        FUZZ_CHECK(line >= 1 && line <= LineCount(text));
        FUZZ_CHECK(HeadlessScriptFinished());
        return 0;
    }
    for (const char* unsafe : {"screenshot", "quit", "real"}) {
        if (text.find(unsafe) != std::string::npos) return 0;
    }
    int16_t minX, maxX, minY, maxY;
    MachineMouseRange(minX, maxX, minY, maxY);
    for (int pass = 0; pass < kPasses; ++pass) {
        PortIn(kKeyboardDataPort);
        int16_t x, y;
        uint16_t buttons;
        MouseDriverPosition(x, y, buttons);
        FUZZ_CHECK(x >= minX && x <= maxX && y >= minY && y <= maxY);
        FUZZ_CHECK((buttons & ~7u) == 0);
    }
    FUZZ_CHECK(MachineKeyBufferCount() <= 15);
    // Held or not, the DOS clock reads a time of day.
    uint8_t hours, minutes, seconds, hundredths;
    DosTimeOfDay(hours, minutes, seconds, hundredths);
    FUZZ_CHECK(hours < 24 && minutes < 60 && seconds < 60 && hundredths < 100);
    return 0;
}
