// The headless host: no window; input from a script, the picture read back
// on request. See headless.h for the script's lines and their timing.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "platform/headless.h"
#include "platform/host.h"
#include "platform/host_png.h"
#include "platform/machine.h"
#include "platform/platform.h"

// ---- State ----------------------------------------------------------------------

namespace {

enum class StepKind {
    Move, Buttons, KeyDown, KeyUp, Keystroke, WaitPasses, WaitMicros, ClockManual, ClockReal, ClockSet, TimeOfDay,
    Screenshot, Quit
};

// A key down without a character: the keystroke its scan code gives (0 and
// the scan code, none for the shift keys), or no keystroke at all.
constexpr int KEY_PLAIN = -1;
constexpr int KEY_NO_KEYSTROKE = -2;

struct Step {
    StepKind kind;
    // move: x, y; buttons: the button bit and 1 for down; key down: scan, then the
    // character, KEY_PLAIN or KEY_NO_KEYSTROKE; keystroke: character, scan;
    // clock set: microseconds; time of day: hours << 24 | minutes << 16 | seconds << 8 | hundredths
    int a, b;
    std::string text;  // screenshot: the file
};

bool SetsTheClock(StepKind kind) {
    return kind == StepKind::ClockManual || kind == StepKind::ClockReal || kind == StepKind::ClockSet ||
           kind == StepKind::TimeOfDay;
}

struct HeadlessState {
    std::vector<Step> steps;
    size_t next = 0;
    bool waitArmed = false;
    uint64_t waitUntil = 0;  // a pass count or a clock time, by the step
    uint32_t passes = 0;
    HeadlessPassCounter passCount;
    uint16_t buttons = 0;  // as the script left them
    bool quitAtEnd = false;
    uint32_t idlePassesAtEnd = HEADLESS_IDLE_PASSES_AT_END;
    uint32_t passesAtEnd = 0;  // the pass count when the last step was done
    bool inService = false;
    bool started = false;  // the environment's script was looked for, or the program gave one
    bool leadingDone = false;  // the clock lines at the script's top were carried out
};

HeadlessState host;

// The UTF-8 byte order mark some editors put at the start of a text file.
constexpr char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";

// ---- Parsing --------------------------------------------------------------------------

// Decimal with an optional minus, or 0x and hexadecimal digits only: strtol
// alone would also take "0x-5", "0x0x10", a plus sign or leading blanks.
bool ParseNumber(const std::string& token, long& value) {
    const bool hex = token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X');
    const size_t first = hex ? 2 : token.starts_with('-') ? 1 : 0;
    if (first >= token.size()) return false;
    for (size_t i = first; i < token.size(); i++) {
        const unsigned char c = static_cast<unsigned char>(token[i]);
        if (hex ? !std::isxdigit(c) : !std::isdigit(c)) return false;
    }
    value = std::strtol(token.c_str() + (hex ? 2 : 0), nullptr, hex ? 16 : 10);
    // Every number ends up in an int: a huge one means "as far as it goes", never a wrapped one.
    value = std::clamp<long>(value, INT_MIN, INT_MAX);
    return true;
}

bool ParseButton(const std::string& token, int& bit) {
    if (token == "left") bit = MOUSE_BUTTON_LEFT;
    else if (token == "right") bit = MOUSE_BUTTON_RIGHT;
    else if (token == "middle") bit = MOUSE_BUTTON_MIDDLE;
    else return false;
    return true;
}

// One printable character stands for itself; anything longer is a number.
bool ParseCharacter(const std::string& token, int& character) {
    if (token.size() == 1) {
        character = static_cast<unsigned char>(token[0]);
        return true;
    }
    long value;
    if (!ParseNumber(token, value) || value < 0 || value > 255) return false;
    character = static_cast<int>(value);
    return true;
}

bool ParseScan(const std::string& token, int& scan, long least = 1) {
    long value;
    if (!ParseNumber(token, value) || value < least || value > 0x7F) return false;
    scan = static_cast<int>(value);
    return true;
}

// Two decimal digits (one allowed for the hours), at most most.
bool ParseTimeField(std::string_view field, size_t shortest, int most, int& value) {
    if (field.size() < shortest || field.size() > 2) return false;
    value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value <= most;
}

// HH:MM:SS.CC as DOS gives the time of day, packed as a TimeOfDay step holds it.
bool ParseTimeOfDay(const std::string& token, int& packed) {
    const size_t colon1 = token.find(':'), colon2 = token.find(':', colon1 + 1), point = token.find('.');
    if (colon1 == std::string::npos || colon2 == std::string::npos || point == std::string::npos ||
        !(colon1 < colon2 && colon2 < point))
        return false;
    const std::string_view text = token;
    int hours, minutes, seconds, hundredths;
    if (!ParseTimeField(text.substr(0, colon1), 1, 23, hours) ||
        !ParseTimeField(text.substr(colon1 + 1, colon2 - colon1 - 1), 2, 59, minutes) ||
        !ParseTimeField(text.substr(colon2 + 1, point - colon2 - 1), 2, 59, seconds) ||
        !ParseTimeField(text.substr(point + 1), 2, 99, hundredths))
        return false;
    packed = hours << 24 | minutes << 16 | seconds << 8 | hundredths;
    return true;
}

// Appends the steps of one line; false with a reason when it does not parse.
bool ParseLine(const std::vector<std::string>& words, std::vector<Step>& steps, std::string& reason) {
    const std::string& command = words[0];
    size_t arguments = words.size() - 1;
    long number = 0;
    int scan = 0, character = KEY_PLAIN, button = 0;
    if (command == "move") {
        long x, y;
        if (arguments != 2 || !ParseNumber(words[1], x) || !ParseNumber(words[2], y)) {
            reason = "move needs X and Y";
            return false;
        }
        steps.push_back({StepKind::Move, static_cast<int>(x), static_cast<int>(y), {}});
    } else if (command == "press" || command == "release" || command == "click") {
        if (arguments != 1 || !ParseButton(words[1], button)) {
            reason = command + " needs left, right or middle";
            return false;
        }
        if (command != "release") steps.push_back({StepKind::Buttons, button, 1, {}});
        if (command == "click") steps.push_back({StepKind::WaitPasses, 1, 0, {}});
        if (command != "press") steps.push_back({StepKind::Buttons, button, 0, {}});
        if (command == "click") steps.push_back({StepKind::WaitPasses, 1, 0, {}});
    } else if (command == "keydown" || command == "key") {
        const bool none = command == "keydown" && arguments == 2 && words[2] == "none";
        if (none) character = KEY_NO_KEYSTROKE;
        if (arguments < 1 || arguments > 2 || !ParseScan(words[1], scan) ||
            (arguments == 2 && !none && !ParseCharacter(words[2], character))) {
            reason = command + " needs a scan code 1 to 7Fh and an optional character" +
                     (command == "keydown" ? " or none" : "");
            return false;
        }
        steps.push_back({StepKind::KeyDown, scan, character, {}});
        if (command == "key") {
            steps.push_back({StepKind::WaitPasses, 1, 0, {}});
            steps.push_back({StepKind::KeyUp, scan, KEY_PLAIN, {}});
            steps.push_back({StepKind::WaitPasses, 1, 0, {}});
        }
    } else if (command == "keyup") {
        if (arguments != 1 || !ParseScan(words[1], scan)) {
            reason = "keyup needs a scan code 1 to 7Fh";
            return false;
        }
        steps.push_back({StepKind::KeyUp, scan, KEY_PLAIN, {}});
    } else if (command == "keystroke") {
        scan = 0;
        if (arguments < 1 || arguments > 2 || !ParseCharacter(words[1], character) ||
            (arguments == 2 && !ParseScan(words[2], scan, 0))) {
            reason = "keystroke needs a character and an optional scan code 0 to 7Fh";
            return false;
        }
        steps.push_back({StepKind::Keystroke, character, scan, {}});
    } else if (command == "wait" || command == "waitms") {
        const long most = command == "wait" ? HEADLESS_MAX_WAIT_PASSES : HEADLESS_MAX_WAIT_MS;
        if (arguments != 1 || !ParseNumber(words[1], number) || number < 0 || number > most) {
            reason = command + " needs a count of 0 to " + std::to_string(most);
            return false;
        }
        steps.push_back({command == "wait" ? StepKind::WaitPasses : StepKind::WaitMicros, static_cast<int>(number), 0, {}});
    } else if (command == "clock") {
        const bool manual = arguments >= 1 && words[1] == "manual";
        if (arguments < 1 || arguments > 2 || (!manual && words[1] != "real") || (!manual && arguments == 2) ||
            (arguments == 2 && (!ParseNumber(words[2], number) || number < 0))) {
            reason = "clock needs manual (and the microseconds it stands at, 0 or more) or real";
            return false;
        }
        steps.push_back({manual ? StepKind::ClockManual : StepKind::ClockReal, 0, 0, {}});
        if (arguments == 2) steps.push_back({StepKind::ClockSet, static_cast<int>(number), 0, {}});
    } else if (command == "time") {
        int packed = 0;
        if (arguments != 1 || !ParseTimeOfDay(words[1], packed)) {
            reason = "time needs the time of day as HH:MM:SS.CC";
            return false;
        }
        steps.push_back({StepKind::TimeOfDay, packed, 0, {}});
    } else if (command == "screenshot") {
        if (arguments != 1) {
            reason = "screenshot needs one file name";
            return false;
        }
        steps.push_back({StepKind::Screenshot, 0, 0, words[1]});
    } else if (command == "quit") {
        if (arguments != 0) {
            reason = "quit takes nothing";
            return false;
        }
        steps.push_back({StepKind::Quit, 0, 0, {}});
    } else {
        reason = "unknown command '" + HeadlessPrintable(command) + "'";
        return false;
    }
    return true;
}

// ---- Running ----------------------------------------------------------------------------

[[noreturn]] void EndProgram(int status = 0) {
    // As a closed window does: back to the text screen, then the exit.
    BiosTextScreen(80);
    std::fflush(stdout);
    std::exit(status);
}

void PerformStep(const Step& step) {
    switch (step.kind) {
        case StepKind::Move:
            MachineMouseMoveTo(step.a, step.b);
            break;
        case StepKind::Buttons:
            host.buttons = static_cast<uint16_t>(step.b ? host.buttons | step.a : host.buttons & ~step.a);
            MachineMouseButtons(host.buttons);
            break;
        case StepKind::KeyDown:
            MachineKeyScan(static_cast<uint8_t>(step.a), true);
            if (step.b >= 0) {
                MachineKeyStroke(static_cast<uint8_t>(step.b), static_cast<uint8_t>(step.a));
            } else if (step.b == KEY_PLAIN && HeadlessKeyGivesKeystroke(step.a)) {
                MachineKeyStroke(0, static_cast<uint8_t>(step.a));
            }
            break;
        case StepKind::KeyUp:
            MachineKeyScan(static_cast<uint8_t>(step.a), false);
            break;
        case StepKind::Keystroke:
            MachineKeyStroke(static_cast<uint8_t>(step.a), static_cast<uint8_t>(step.b));
            break;
        case StepKind::ClockManual:
            ClockSetManual(true);
            break;
        case StepKind::ClockReal:
            ClockSetManual(false);
            break;
        case StepKind::ClockSet:
            ClockSetMicros(static_cast<uint64_t>(step.a));
            break;
        case StepKind::TimeOfDay:
            ClockHoldTimeOfDay(DosTime{static_cast<uint8_t>(step.a >> 24), static_cast<uint8_t>(step.a >> 16),
                                       static_cast<uint8_t>(step.a >> 8), static_cast<uint8_t>(step.a)});
            break;
        case StepKind::Screenshot:
            // A run whose pictures are missing has failed, whatever it does next.
            if (!HeadlessWriteScreenshot(step.text)) {
                std::fprintf(stderr, "headless: cannot write screenshot %s: %s\n",
                             HeadlessPrintable(step.text).c_str(), std::strerror(errno));
                EndProgram(1);
            }
            break;
        case StepKind::Quit:
            EndProgram();
        case StepKind::WaitPasses:
        case StepKind::WaitMicros:
            break;
    }
}

// True while a wait step holds the script.
bool Waiting(const Step& step) {
    if (!host.waitArmed) {
        host.waitArmed = true;
        host.waitUntil = step.kind == StepKind::WaitPasses ? host.passes + static_cast<uint64_t>(step.a)
                                                           : ClockMicros() + static_cast<uint64_t>(step.a) * 1000u;
    }
    uint64_t now = step.kind == StepKind::WaitPasses ? host.passes : ClockMicros();
    if (now < host.waitUntil) return true;
    host.waitArmed = false;
    return false;
}

// The clock lines at the very top of the script, at the program's first
// input read: a run on the hand-moved clock, or with the time of day held,
// is so from its first read, before anything has been counted as a pass.
void RunLeadingSteps() {
    if (host.leadingDone) return;
    host.leadingDone = true;
    while (host.next < host.steps.size() && SetsTheClock(host.steps[host.next].kind)) {
        PerformStep(host.steps[host.next++]);
        if (host.next == host.steps.size()) host.passesAtEnd = host.passes;
    }
}

// Carries out the steps due at the start of a pass; true when the script has more to do.
bool RunDueSteps() {
    while (host.next < host.steps.size()) {
        const Step& step = host.steps[host.next];
        if ((step.kind == StepKind::WaitPasses || step.kind == StepKind::WaitMicros) && Waiting(step)) return true;
        host.next++;
        PerformStep(step);
        if (host.next == host.steps.size()) host.passesAtEnd = host.passes;
    }
    return false;
}

// Reads the whole file; false with the system's reason (a directory opens
// but does not read).
bool ReadScriptFile(const std::string& path, std::string& text, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = std::string("cannot read it: ") + std::strerror(errno);
        return false;
    }
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    const bool failed = std::ferror(file) != 0;
    const int reason = errno;
    std::fclose(file);
    if (failed) error = std::string("cannot read it: ") + std::strerror(reason);
    return !failed;
}

bool ParseScript(const std::string& script, std::vector<Step>& steps, std::string& error) {
    std::string_view text = script;
    if (text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(std::strlen(BYTE_ORDER_MARK));
    std::istringstream lines{std::string(text)};
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        lineNumber++;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream wordStream(line);
        std::vector<std::string> words;
        for (std::string word; wordStream >> word;) words.push_back(word);
        if (words.empty()) continue;
        std::string reason;
        if (!ParseLine(words, steps, reason)) {
            error = "line " + std::to_string(lineNumber) + ": " + reason;
            return false;
        }
    }
    return true;
}

// The script named by VESADEMO_SCRIPT, read as the program starts (as the
// window host opens its display then), so that a script that cannot run
// ends the program with one line before the menu asks anything. Only the
// steps are set here: the machine is not touched.
bool LoadFromEnvironment() {
    const char* path = std::getenv(HEADLESS_SCRIPT_VARIABLE);
    if (path == nullptr || *path == '\0') return false;
    std::string text, error;
    std::vector<Step> steps;
    if (ReadScriptFile(path, text, error) && ParseScript(text, steps, error) && steps.empty())
        error = "holds no commands";
    if (!error.empty()) {
        std::fprintf(stderr, "headless: script %s: %s\n", HeadlessPrintable(path).c_str(), error.c_str());
        std::exit(2);
    }
    host.steps = std::move(steps);
    host.quitAtEnd = true;
    return true;
}

}  // namespace

// ---- Script -----------------------------------------------------------------------------

void HostStart() {
    if (host.started) return;
    host.started = true;
    LoadFromEnvironment();
}

bool HeadlessLoadScript(const std::string& text, std::string* error) {
    host.started = true;  // the program's own script: the environment's is not wanted
    std::vector<Step> steps;
    std::string reason;
    if (!ParseScript(text, steps, reason)) {
        if (error != nullptr) *error = reason;
        host.steps.clear();
        host.next = 0;
        return false;
    }
    host.steps = std::move(steps);
    host.next = 0;
    host.leadingDone = false;
    host.waitArmed = false;
    host.passes = 0;
    host.passesAtEnd = 0;
    host.passCount = HeadlessPassCounter{MachineKeyboardPortReads(), 0};
    host.buttons = 0;
    return true;
}

bool HeadlessLoadScriptFile(const std::string& path, std::string* error) {
    std::string text, reason;
    if (!ReadScriptFile(path, text, reason)) {
        if (error != nullptr) *error = reason;
        return false;
    }
    return HeadlessLoadScript(text, error);
}

std::string HeadlessPrintable(std::string_view text) {
    std::string shown;
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            shown += escape;
        }
    }
    return shown;
}

void HeadlessSetQuitAtEnd(bool quit, uint32_t idlePasses) {
    host.quitAtEnd = quit;
    host.idlePassesAtEnd = idlePasses;
}

bool HeadlessScriptFinished() { return host.next >= host.steps.size(); }

uint32_t HeadlessPassCount() { return host.passes; }

// ---- Picture ----------------------------------------------------------------------------

std::vector<uint32_t> HeadlessDisplayPixels() {
    MachineDisplay display = MachineDisplayState();
    std::vector<uint32_t> pixels(static_cast<size_t>(display.width) * display.height);
    if (!pixels.empty()) MachineReadDisplay(pixels.data(), display.width);
    return pixels;
}

bool HeadlessWritePng(const std::string& path) {
    MachineDisplay display = MachineDisplayState();
    std::vector<uint32_t> pixels = HeadlessDisplayPixels();
    return HostWritePng(path, pixels.data(), display.width, display.height);
}

bool HeadlessWriteScreenshot(const std::string& path) {
    std::string ending = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool png = ending == ".png";
    return png ? HeadlessWritePng(path) : HeadlessWritePpm(path);
}

bool HeadlessWritePpm(const std::string& path) {
    MachineDisplay display = MachineDisplayState();
    std::vector<uint32_t> pixels = HeadlessDisplayPixels();
    std::string bytes = "P6\n" + std::to_string(display.width) + " " + std::to_string(display.height) + "\n255\n";
    size_t header = bytes.size();
    bytes.resize(header + pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); i++) {
        bytes[header + 3 * i] = static_cast<char>(pixels[i] >> 16);
        bytes[header + 3 * i + 1] = static_cast<char>(pixels[i] >> 8);
        bytes[header + 3 * i + 2] = static_cast<char>(pixels[i]);
    }
    return HostWriteFile(path, bytes.data(), bytes.size());
}

// ---- What the devices ask of the host ------------------------------------------------------

void HostService(HostRead) {
    HostStart();
    // Steps run machine services that read input themselves; those reads must not recurse here.
    if (host.inService) return;
    host.inService = true;
    RunLeadingSteps();
    if (MachineCurrentConfig().manualClock) ClockAdvanceMicros(HEADLESS_POLL_MICROS);

    if (HeadlessReadStartsPass(host.passCount, MachineKeyboardPortReads())) {
        host.passes++;
        bool busy = RunDueSteps();
        bool ended = !busy && host.next >= host.steps.size();
        if (ended && host.quitAtEnd && !host.steps.empty() && host.passes - host.passesAtEnd >= host.idlePassesAtEnd) {
            EndProgram();
        }
        // Nothing due: with the host's clock, give the core back for a moment.
        bool waitingOnClock = busy && host.steps[host.next].kind == StepKind::WaitMicros;
        if (!MachineCurrentConfig().manualClock && (!busy || waitingOnClock)) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    host.inService = false;
}

void HostDisplayModeChanged() {}

void HostMouseWarped(int, int) {}

// Only the window records what a person gives the program: a headless run's
// input is its script already.
int HostRecordInput(const char*) { return ENOTSUP; }

void HostRecordComment(const char*) {}
