// The SDL window host's recording: the person's input as a headless script.
// How a recording stays exact is in host_sdl_record.h.
#include "platform/host_sdl_record.h"

#include <sys/time.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/headless.h"
#include "platform/machine.h"
#include "platform/platform.h"

// ---- State ---------------------------------------------------------------------------

namespace {

constexpr uint64_t MICROS_PER_DAY = 86400ull * 1000000ull;

struct Recording {
    FILE* file = nullptr;
    std::string path;
    bool started = false;  // the program's first read was served: the clock is the hand-moved one
    // The desktop's time of day when the recording opened, and the host's clock then.
    uint64_t openedMicrosSinceMidnight = 0;
    std::chrono::steady_clock::time_point openedAt;
    DosTime held = {};  // the time of day the program reads
    // Passes as the headless host counts them (see headless.h).
    uint32_t passes = 0;
    HeadlessPassCounter passCount;
    bool passStartHere = false;  // the read being served started a pass
    // The pass of the lines written last: the replay reaches the next ones
    // that many passes later. Its first wait starts counting at pass 1.
    uint32_t linesPass = 1;
    // A key that went down, whose keystroke may come next and go on its line.
    bool keyPending = false;
    uint8_t keyScan = 0;
};

Recording recording;

// The desktop's time of day now, in microseconds after midnight.
uint64_t DesktopMicrosSinceMidnight() {
    const auto elapsed = std::chrono::steady_clock::now() - recording.openedAt;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    return (recording.openedMicrosSinceMidnight + static_cast<uint64_t>(micros)) % MICROS_PER_DAY;
}

std::string Hex(uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// A character as the script reads it: itself when printable, a number
// otherwise (a space would end the word, # would start a comment).
std::string Character(uint8_t character) {
    if (character > 0x20 && character < 0x7F && character != '#') return std::string(1, static_cast<char>(character));
    return Hex(character);
}

std::string TimeText(const DosTime& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%02u", time.hours, time.minutes, time.seconds, time.hundredths);
    return text;
}

void Put(const std::string& line) {
    std::fputs(line.c_str(), recording.file);
    std::fputc('\n', recording.file);
}

// A line of input at the pass being served, after the wait that leads the replay there.
void PutAtThisPass(const std::string& line) {
    if (recording.passes > recording.linesPass) {
        Put("wait " + std::to_string(recording.passes - recording.linesPass));
        recording.linesPass = recording.passes;
    }
    Put(line);
}

// A key down whose keystroke did not follow: alone on its line.
void PutPendingKey() {
    if (!recording.keyPending) return;
    recording.keyPending = false;
    const uint8_t scan = recording.keyScan;
    PutAtThisPass("keydown " + Hex(scan) + (HeadlessKeyGivesKeystroke(scan) ? " none" : ""));
}

void Close() {
    if (recording.file == nullptr) return;
    PutPendingKey();
    std::fclose(recording.file);
    recording.file = nullptr;
}

}  // namespace

// ---- The file --------------------------------------------------------------------------

int SdlRecordOpen(const char* path) {
    if (recording.file != nullptr) return EBUSY;
    recording.file = std::fopen(path, "w");
    if (recording.file == nullptr) return errno;
    recording.path = path;
    timeval now{};
    gettimeofday(&now, nullptr);
    const std::time_t seconds = now.tv_sec;
    std::tm local{};
    localtime_r(&seconds, &local);
    recording.openedAt = std::chrono::steady_clock::now();
    recording.openedMicrosSinceMidnight =
        (static_cast<uint64_t>(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) * 1000000ull +
        static_cast<uint64_t>(now.tv_usec);
    // The program's own end (Escape, the desktop's close button) leaves the file whole too.
    std::atexit(Close);
    return 0;
}

void SdlRecordComment(const char* text) {
    if (recording.file == nullptr) return;
    std::string line = "# ";
    for (const char* c = text; *c != '\0'; c++) {
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte == 0x7F) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            line += escape;
        } else {
            line += *c;
        }
    }
    Put(line);
    SdlRecordFlush();
}

bool SdlRecording() { return recording.file != nullptr; }

void SdlRecordFlush() {
    if (recording.file == nullptr) return;
    PutPendingKey();
    if (std::fflush(recording.file) == 0 && !std::ferror(recording.file)) return;
    std::fprintf(stderr, "%s: the recording %s could not be written: %s; it stops here\n",
                 program_invocation_short_name, recording.path.c_str(), std::strerror(errno));
    std::fclose(recording.file);
    recording.file = nullptr;
}

void SdlRecordEnd() {
    if (recording.file == nullptr) return;
    PutPendingKey();
    // Ended at a pass start, the replay ends there; in the middle of a pass,
    // once that pass is over, at the start of the next.
    const uint32_t at = recording.passes + (recording.passStartHere ? 0 : 1);
    if (at > recording.linesPass) Put("wait " + std::to_string(at - recording.linesPass));
    Put("quit");
    SdlRecordFlush();
    Close();
}

// ---- The program's reads ----------------------------------------------------------------

bool SdlRecordRead() {
    if (recording.file == nullptr) return false;
    if (!recording.started) {
        recording.started = true;
        ClockSetManual(true);
        ClockSetMicros(0);
        recording.held = ClockTimeOfDayAt(DesktopMicrosSinceMidnight());
        ClockHoldTimeOfDay(recording.held);
        Put("clock manual 0");
        Put("time " + TimeText(recording.held));
    }
    // As the headless host does at every read of a script run on the hand-moved clock.
    ClockAdvanceMicros(HEADLESS_POLL_MICROS);
    const bool passStart = HeadlessReadStartsPass(recording.passCount, MachineKeyboardPortReads());
    if (passStart) recording.passes++;
    recording.passStartHere = passStart;
    return passStart;
}

bool SdlRecordPassStart() {
    if (recording.file == nullptr) return false;
    const DosTime now = ClockTimeOfDayAt(DesktopMicrosSinceMidnight());
    if (now == recording.held) return false;
    recording.held = now;
    ClockHoldTimeOfDay(now);
    PutPendingKey();
    PutAtThisPass("time " + TimeText(now));
    return true;
}

uint64_t SdlRecordMicrosToNextTick() { return ClockMicrosToNextTickAt(DesktopMicrosSinceMidnight()); }

// ---- The input -----------------------------------------------------------------------------

void SdlRecordMove(int x, int y) {
    if (recording.file == nullptr) return;
    PutPendingKey();
    PutAtThisPass("move " + std::to_string(x) + " " + std::to_string(y));
}

void SdlRecordButtons(uint16_t before, uint16_t after) {
    if (recording.file == nullptr) return;
    PutPendingKey();
    // In the order the driver reports them, each a line of its own.
    const struct {
        uint16_t bit;
        const char* name;
    } buttons[] = {{MOUSE_BUTTON_LEFT, "left"}, {MOUSE_BUTTON_RIGHT, "right"}, {MOUSE_BUTTON_MIDDLE, "middle"}};
    for (const auto& button : buttons) {
        if ((before & button.bit) == (after & button.bit)) continue;
        PutAtThisPass(std::string((after & button.bit) ? "press " : "release ") + button.name);
    }
}

void SdlRecordKeyScan(uint8_t make, bool down) {
    if (recording.file == nullptr) return;
    PutPendingKey();
    if (!down) {
        PutAtThisPass("keyup " + Hex(make));
        return;
    }
    recording.keyPending = true;
    recording.keyScan = make;
}

void SdlRecordKeystroke(uint8_t character, uint8_t scan) {
    if (recording.file == nullptr) return;
    if (recording.keyPending && scan == recording.keyScan) {
        recording.keyPending = false;
        // "keydown SCAN" alone gives 0 and SCAN, as a key without a character does.
        const bool plain = character == 0 && HeadlessKeyGivesKeystroke(scan);
        PutAtThisPass("keydown " + Hex(scan) + (plain ? "" : " " + Character(character)));
        return;
    }
    PutPendingKey();
    PutAtThisPass("keystroke " + Character(character) + (scan != 0 ? " " + Hex(scan) : ""));
}

void SdlRecordScreenshot(const std::string& file) {
    if (recording.file == nullptr) return;
    PutPendingKey();
    PutAtThisPass("screenshot " + file);
}
