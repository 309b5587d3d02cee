// The headless host: the emulated PC with no window, driven by a script.
//
// Tests and scripted runs link this host instead of the SDL window. Input
// comes from a script of text lines; the displayed page can be read back as
// pixels or written to a PPM or PNG file. The window host writes the same
// script when it records a person's run (vesademo --record).
//
//   # comment                  blank lines and everything after # are ignored
//   move X Y                   the mouse moves to (X, Y) (clamped to the driver's ranges)
//   press left|right|middle    a button goes down
//   release left|right|middle  a button comes up
//   keydown SCAN [CHAR|none]   a key goes down: port 60h shows SCAN (set 1, the code after
//                              any E0h prefix); the keystroke CHAR, SCAN enters the BIOS
//                              buffer; without CHAR it enters as 0, SCAN, except for Shift,
//                              Ctrl, Alt and the lock keys, which only show on the port;
//                              with none no keystroke enters
//   keyup SCAN                 the key comes up: port 60h shows SCAN + 80h
//   key SCAN [CHAR]            keydown, wait 1, keyup, wait 1
//   keystroke CHAR [SCAN]      the keystroke CHAR, SCAN (0 without it) enters the BIOS
//                              buffer alone: text that came without a key of its own
//   click left|right|middle    press, wait 1, release, wait 1
//   wait N                     N passes of the program see the input as it stands
//                              (N at most HEADLESS_MAX_WAIT_PASSES)
//   waitms N                   the clock moves on by at least N milliseconds
//                              (N at most HEADLESS_MAX_WAIT_MS, an hour)
//   clock manual [N]|real      the clock from now on: moved by the host (standing at N
//                              microseconds now, when given), or the host's own
//   time HH:MM:SS.CC           the DOS time of day reads this from now on, however the
//                              clock moves, until the next time line
//   screenshot FILE            the displayed page is written to FILE, as PNG when its name
//                              ends in .png, otherwise as a binary PPM; when it cannot be,
//                              the text screen is restored and the program ends with
//                              status 1 (a run without its pictures has failed)
//   quit                       the text screen is restored and the program ends, status 0
//
// The clock and time lines at the very top of a script, before any other
// line, are carried out at the program's first input read rather than at
// the start of a pass: a run that begins "clock manual 0" runs on the
// hand-moved clock from its first read, so that everything it counts
// (passes among them) comes out the same every time. A recording of the
// window host begins so.
//
// Numbers are decimal (digits, an optional leading minus) or 0x followed by
// hexadecimal digits only; anything else ("0x-5", "0x0x10", "+5") is refused.
// Numbers past an int go as far as they can. CHAR is one printable character
// or a number (0x20 for a space, 0x1B for Escape, 0x0D for Enter). A UTF-8
// byte order mark at the start of a script is skipped. Messages about a
// script show every byte outside printable ASCII as \xNN.
//
// A pass is one read of port 60h: the program reads it once per pass of its
// loop. A loop of the program's own that polls input without reading the
// port (the drag loop, which watches only the mouse words) counts as one
// pass every HEADLESS_POLLS_PER_PASS input reads, so a script never stalls
// it. Script steps are carried out only at the start of a pass, so input
// never changes in the middle of one.
//
// With the manual clock the host moves the clock on by HEADLESS_POLL_MICROS
// at every input read, so a program waiting on the retrace bit or the DOS
// clock goes on; with the host clock it sleeps briefly when nothing is due.
//
// A script named by VESADEMO_SCRIPT is read and checked as the program
// starts, before main: a file that is missing, unreadable or a directory, a
// line that does not parse, or a script with no commands at all (empty, or
// only comments) ends the program at once with one line on standard error
// and status 2. A script from that file ends the program like a closed
// window after its last step and HEADLESS_IDLE_PASSES_AT_END idle passes; a
// script loaded from a string just stops feeding input at its end. Without
// a script the host has no input.
//
// Builds on: machine.h, host.h, host_png.h. State: the script and its position.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* HEADLESS_SCRIPT_VARIABLE = "VESADEMO_SCRIPT";
inline constexpr uint32_t HEADLESS_POLLS_PER_PASS = 1000;
inline constexpr uint64_t HEADLESS_POLL_MICROS = 100;
inline constexpr uint32_t HEADLESS_IDLE_PASSES_AT_END = 100;
inline constexpr long HEADLESS_MAX_WAIT_PASSES = 1000000;
inline constexpr long HEADLESS_MAX_WAIT_MS = 3600000;

// Replaces the script (and starts it over). On a line that does not parse the
// script is left empty, false is returned and error says "line N: ...".
bool HeadlessLoadScript(const std::string& text, std::string* error = nullptr);
bool HeadlessLoadScriptFile(const std::string& path, std::string* error = nullptr);
// The text with every byte outside printable ASCII written as \xNN, for messages.
std::string HeadlessPrintable(std::string_view text);
// After the last step: end the program (text screen, exit status 0) once
// idlePasses more passes went by, or (false) simply stop feeding input.
void HeadlessSetQuitAtEnd(bool quit, uint32_t idlePasses = HEADLESS_IDLE_PASSES_AT_END);
// Every step of the script has been carried out (true without a script).
bool HeadlessScriptFinished();
// Passes seen since the script was loaded.
uint32_t HeadlessPassCount();

// The displayed page as width x height 0x00RRGGBB pixels (MachineReadDisplay).
std::vector<uint32_t> HeadlessDisplayPixels();
// Writes the displayed page as a binary PPM, or as PNG; false (errno says why)
// when the file cannot be written. HeadlessWriteScreenshot picks PNG for a
// name that ends in .png (in any case), PPM otherwise.
bool HeadlessWritePpm(const std::string& path);
bool HeadlessWritePng(const std::string& path);
bool HeadlessWriteScreenshot(const std::string& path);

// Where passes start: at a read of port 60h, and after HEADLESS_POLLS_PER_PASS
// other reads without one. A host that writes scripts counts the program's
// reads with this too, so that its waits come out the same in the replay.
struct HeadlessPassCounter {
    uint32_t lastPortReads = 0;
    uint32_t pollsSinceRead = 0;
};
// One read of the program, portReads being MachineKeyboardPortReads() now:
// true when a pass starts at it.
inline bool HeadlessReadStartsPass(HeadlessPassCounter& count, uint32_t portReads) {
    if (portReads != count.lastPortReads) {
        count.lastPortReads = portReads;
        count.pollsSinceRead = 0;
        return true;
    }
    if (++count.pollsSinceRead < HEADLESS_POLLS_PER_PASS) return false;
    count.pollsSinceRead = 0;
    return true;
}

// Whether "keydown SCAN" without a character puts a keystroke (0, SCAN) into
// the buffer: every key but Ctrl, the Shifts, Alt and the three locks, which
// only ever show on port 60h. A host that writes scripts asks the same.
inline bool HeadlessKeyGivesKeystroke(int scan) {
    switch (scan) {
        case 0x1D: case 0x2A: case 0x36: case 0x38: case 0x3A: case 0x45: case 0x46: return false;
        default: return true;
    }
}
