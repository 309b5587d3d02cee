// The browser host: the emulated PC in a web page, built with emscripten.
//
// The page (web/shell.html and web/page.js) holds one canvas. While a
// graphics mode shows, it shows the displayed page, at the largest whole
// scale of device pixels that fits the page, or the scale its address
// fixes; otherwise the page draws the text screen into it, with the video
// BIOS's own glyphs, and keeps the program's standard input and output
// there (the menu, the messages, the end). The page's mouse and key events
// come here as they happen and wait in a queue until the program reads an
// input; from then on everything is as in the window host: input is taken
// at most once a millisecond and only when the program has seen the last
// key or button change, keys enter only at reads other than the keyboard
// buffer's, and a program that has seen everything is held in its next
// read until there is something new for it: input, or a tick of the clock
// it watches. What it drew is presented when it has settled, and at most 60
// times a second while it works.
//
// A browser runs the page's code and delivers its events on one thread,
// and delivers nothing while that code runs; the program's loops (the main
// loop, the outline loops of a drag, the waits for the retrace) never
// return. So the waits are made inside the program's reads: with Asyncify
// the stack of the program is put aside, the browser runs its events and
// paints, and a timer or the next input event resumes the program where it
// read. A busy program gives the browser its turn every YIELD_MICROS; a
// settled one is put aside until something is due, and an idle page runs
// nothing at all.
//
//   page events --> Web* exports --> queue --> HostService --> MachineMouse* / MachineKey*
//   MachineUpdateDisplay --> picture --> changed rectangle as RGBA --> WebPresent --> canvas
//
// Builds on: host.h, machine.h, platform.h, pacing.h, pc_keys.h, emscripten (the
// page's side: web/library_host_web.js).
#include <emscripten.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <deque>
#include <iostream>
#include <streambuf>
#include <vector>

#include "platform/host.h"
#include "platform/machine.h"
#include "platform/pacing.h"
#include "platform/pc_keys.h"
#include "platform/platform.h"

// ---- The page's side (web/library_host_web.js) -----------------------------------------

extern "C" {
// Gives the browser its turn and returns once it ran what was pending, or
// after ms milliseconds, or as soon as an input event arrives, whichever is
// first; ms -1: no limit but the input. settled: the program has seen every
// input and its picture is shown (what a test of the page waits for).
void WebHostWait(int ms, int settled);
// The canvas for a graphics mode of width x height pixels; the text screen
// of this many columns (a mode set clears it).
void WebShowGraphics(int width, int height);
void WebShowText(int columns);
// The rectangle (x, y, w, h) of the picture at rgba (width x height pixels
// of four bytes: red, green, blue, 255) drawn into the canvas.
void WebPresent(const uint8_t* rgba, int width, int height, int x, int y, int w, int h);
// Waits until the person has typed a line on the text screen and copies it
// with its newline into buffer (at most size bytes); the count.
int WebConsoleReadLine(char* buffer, int size);
}

// ---- State ---------------------------------------------------------------------------

namespace {

constexpr uint64_t PUMP_MICROS = 1000;    // input is taken at most once a millisecond
constexpr uint64_t FRAME_MICROS = 16667;  // the page is presented at most 60 times a second
// A program that does not settle gives the browser its turn this often, so
// the page answers and its events come in while the program works.
constexpr uint64_t YIELD_MICROS = 4000;
constexpr int LINE_BYTES = 256;  // a line typed at the text screen

// The modifier bits of a key event (web/page.js).
constexpr int MODIFIER_SHIFT = 1, MODIFIER_CTRL = 2, MODIFIER_LEFT_ALT = 4, MODIFIER_ALT_GRAPH = 8;

enum class WebEventKind { MOVE, BUTTON, KEY_DOWN, KEY_UP, FOCUS_LOST };

struct WebEvent {
    WebEventKind kind;
    int a, b, c, d;  // move: x, y; button: the DOM's number, down, x, y; key: USB usage, character, modifiers
};

struct WebHost {
    bool started;
    bool servicing;  // HostService is running: the devices' calls back into it return at once
    MachineDisplay display;
    // The displayed page converted (as MachineUpdateDisplay keeps it), and
    // the same pixels in the byte order a canvas takes.
    std::vector<uint32_t> picture, rgba;
    int pictureWidth, pictureHeight;
    bool pictureStale;  // converted whole at the next present (a new mode, a new canvas)
    bool pictureBehind;  // the program ran since the last present, so the page may have changed
    uint64_t lastPumpMicros, lastFrameMicros, lastYieldMicros;
    // When the settled program was woken: its answer is presented when it
    // has settled again, or a frame after this if it goes on working.
    uint64_t wokenMicros;
    HostPacing pacing;  // when the program has seen a change, and when the next may go in
    int mouseX, mouseY;  // last position given to the driver, in screen pixels
    uint16_t buttons;
    std::deque<WebEvent> events;
};

WebHost host = {};

uint64_t NowMicros() { return static_cast<uint64_t>(emscripten_get_now() * 1000.0); }

// ---- The text screen's input ---------------------------------------------------------------

// The program reads its standard input (the menu's choice) from the line
// the person types on the page's text screen; the program waits for it as
// it would for DOS's line input.
class WebConsoleInput : public std::streambuf {
protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        const int count = WebConsoleReadLine(line, LINE_BYTES);
        if (count <= 0) return traits_type::eof();
        setg(line, line, line + count);
        return traits_type::to_int_type(*gptr());
    }

private:
    char line[LINE_BYTES];
};

WebConsoleInput consoleInput;

// ---- Picture ----------------------------------------------------------------------------

void WebSizePicture(int w, int h) {
    host.pictureStale = true;
    if (w == host.pictureWidth && h == host.pictureHeight) return;
    host.picture.assign(static_cast<size_t>(w) * h, 0);
    host.rgba.assign(static_cast<size_t>(w) * h, 0);
    host.pictureWidth = w;
    host.pictureHeight = h;
}

// At most once a frame (frameMicros since from): what changed in the page is
// converted and drawn into the canvas.
void WebPresentIfDue(uint64_t now, uint64_t from, uint64_t frameMicros) {
    if (now - from < frameMicros) return;
    host.pictureBehind = false;
    const MachineDisplay display = MachineDisplayState();
    if (!display.graphics || display.width == 0 || display.height == 0) return;
    host.lastFrameMicros = now;
    if (display.width != host.pictureWidth || display.height != host.pictureHeight) {
        WebSizePicture(display.width, display.height);
        WebShowGraphics(display.width, display.height);
    }
    const MachineRect changed =
        MachineUpdateDisplay(host.picture.data(), static_cast<size_t>(host.pictureWidth), host.pictureStale);
    host.pictureStale = false;
    if (changed.width == 0) return;
    for (int y = changed.y; y < changed.y + changed.height; y++) {
        const size_t row = static_cast<size_t>(y) * host.pictureWidth;
        for (size_t i = row + changed.x; i < row + changed.x + changed.width; i++) {
            // 00RRGGBBh to the bytes red, green, blue, 255 of a little-endian word.
            const uint32_t p = host.picture[i];
            host.rgba[i] = 0xFF000000u | (p & 0x0000FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
        }
    }
    WebPresent(reinterpret_cast<const uint8_t*>(host.rgba.data()), host.pictureWidth, host.pictureHeight, changed.x,
               changed.y, changed.width, changed.height);
}

// ---- Input -----------------------------------------------------------------------------

// A position on the canvas, in screen pixels (the page works them out): given
// to the driver when it moved. Beyond the picture it lies past the screen's
// edges, and the driver clamps it to its ranges.
bool WebMouseAt(int x, int y) {
    if (!host.display.graphics) return false;
    x = std::clamp(x, static_cast<int>(INT16_MIN), static_cast<int>(INT16_MAX));
    y = std::clamp(y, static_cast<int>(INT16_MIN), static_cast<int>(INT16_MAX));
    if (x == host.mouseX && y == host.mouseY) return false;
    host.mouseX = x;
    host.mouseY = y;
    MachineMouseMoveTo(x, y);
    return true;
}

// The page numbers buttons as the DOM does: 0 left, 1 middle, 2 right.
uint16_t WebButtonBit(int button) {
    switch (button) {
        case 0: return MOUSE_BUTTON_LEFT;
        case 1: return MOUSE_BUTTON_MIDDLE;
        case 2: return MOUSE_BUTTON_RIGHT;
        default: return 0;
    }
}

bool WebButton(int button, bool down) {
    const uint16_t bit = WebButtonBit(button);
    const uint16_t buttons = down ? host.buttons | bit : host.buttons & ~bit;
    if (buttons == host.buttons) return false;
    host.buttons = buttons;
    MachineMouseButtons(buttons);
    return true;
}

// USB usages of the keys whose keystroke the press itself gives, and of
// those that give none.
constexpr uint32_t USAGE_ENTER = 0x28, USAGE_ESCAPE = 0x29, USAGE_BACKSPACE = 0x2A, USAGE_TAB = 0x2B,
                   USAGE_KEYPAD_ENTER = 0x58;

bool WebKeyGivesNoKeystroke(uint32_t usage) {
    switch (usage) {
        // Shifts, Ctrl, Alt, the Windows keys (E0h to E7h), the locks, the
        // menu key, Print Screen: the BIOS keeps their state or acts on them
        // itself, and stores no keystroke.
        case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE4: case 0xE5: case 0xE6: case 0xE7:
        case 0x39: case 0x53: case 0x47: case 0x65: case 0x46: return true;
        default: return false;
    }
}

// The BIOS keystroke of a press: false when it gives none. character is
// the Unicode character the person's layout types with the key (the
// event's key), 0 for a key with a name instead (F1, the cursor keys, the
// keypad without Num Lock).
bool WebKeyStroke(uint32_t usage, uint32_t character, int modifiers, uint8_t& code) {
    code = 0;
    switch (usage) {
        // The keys whose BIOS character is a control code.
        case USAGE_ESCAPE: code = 27; return true;
        case USAGE_BACKSPACE: code = 8; return true;
        case USAGE_TAB: code = (modifiers & MODIFIER_SHIFT) ? 0 : 9; return true;
        case USAGE_ENTER:
        case USAGE_KEYPAD_ENTER: code = 13; return true;
        default: break;
    }
    if (WebKeyGivesNoKeystroke(usage) || PcKeySetOneCode(usage) == 0) return false;
    const bool letter = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
    // Ctrl with a letter of the layout gives its control code, as the BIOS
    // does; AltGr, which a browser may report as Ctrl with Alt, types the layout's characters.
    if ((modifiers & MODIFIER_CTRL) && !(modifiers & MODIFIER_ALT_GRAPH) && letter) {
        code = static_cast<uint8_t>((character | 0x20) - 'a' + 1);
        return true;
    }
    // Left Alt with a key gives code 0 and the scan code.
    if (modifiers & MODIFIER_LEFT_ALT) return true;
    // A key with a name and no character: code 0 and the scan code.
    if (character == 0) return true;
    // A character CP437 lacks gives no keystroke at all.
    return PcKeyCp437Code(character, code);
}

// Returns true when the key changed what port 60h shows or the buffer holds.
bool WebKey(const WebEvent& event, bool down) {
    const uint32_t usage = static_cast<uint32_t>(event.a);
    const uint8_t scan = PcKeySetOneCode(usage);
    // The browser's key repeat sends the make code again, as a PC keyboard's typematic does.
    if (scan != 0) MachineKeyScan(scan, down);
    // A dead key, or one an input method takes, types nothing itself.
    if (!down || event.b < 0) return scan != 0;
    uint8_t code = 0;
    if (!WebKeyStroke(usage, static_cast<uint32_t>(event.b), event.c, code)) return scan != 0;
    MachineKeyStroke(code, scan);
    return true;
}

// One event into the devices; true when what the program reads changed.
bool WebHandleEvent(const WebEvent& event) {
    switch (event.kind) {
        case WebEventKind::MOVE: return WebMouseAt(event.a, event.b);
        case WebEventKind::BUTTON: return WebButton(event.a, event.b != 0);
        case WebEventKind::KEY_DOWN: return WebKey(event, true);
        case WebEventKind::KEY_UP: return WebKey(event, false);
        case WebEventKind::FOCUS_LOST:
            // A button held while the page lost the focus would never come up for the program.
            if (host.buttons == 0) return false;
            host.buttons = 0;
            MachineMouseButtons(0);
            return true;
    }
    return false;
}

bool WebEventIsKey(const WebEvent& event) {
    return event.kind == WebEventKind::KEY_DOWN || event.kind == WebEventKind::KEY_UP;
}

// Takes the waiting events into the devices in their order, up to a key or
// button event the input gate (pacing.h) holds back, or up to a key when
// keys are not welcome at this read; the pointer's movements before it go
// through at once. Returns true when what the program reads changed.
bool WebTakeInput(bool keysWelcome) {
    bool open = PacingGateOpen(host.pacing);
    bool changed = false;
    while (!host.events.empty()) {
        const WebEvent event = host.events.front();
        if ((!open && event.kind != WebEventKind::MOVE) || (!keysWelcome && WebEventIsKey(event))) break;
        // A button where the pointer is not yet: the pointer goes there
        // first, and the button waits behind that move.
        if (event.kind == WebEventKind::BUTTON && WebMouseAt(event.c, event.d)) {
            changed = true;
            PacingCloseGate(host.pacing);
            open = false;
            continue;
        }
        host.events.pop_front();
        if (!WebHandleEvent(event)) continue;
        changed = true;
        PacingCloseGate(host.pacing);
        open = false;
    }
    return changed;
}

// ---- Pacing ----------------------------------------------------------------------------

// Puts the settled program aside until something is new for it: input
// that changes what it reads, or a tick of the DOS clock when it read the
// clock since the last change (a held key or button repeats by it). First
// what it drew is presented, at once: the browser shows the canvas at its
// own next frame, so a picture drawn into it sooner costs a copy, never a
// frame, and the answer to a click shows in the frame after it even when
// the press's picture went into the canvas a moment before. The program
// has seen every change by now, so the gate stands open.
void WebWaitForSomethingNew() {
    const bool watchesClock = PacingWatchesClock(host.pacing);
    const uint64_t tickAt = ClockMicros() + ClockMicrosToNextTick();
    PacingOpenGate(host.pacing);
    if (host.pictureBehind) WebPresentIfDue(NowMicros(), 0, 0);
    for (;;) {
        // Events held back by the gate until now are new for it at once.
        if (!host.events.empty() && WebTakeInput(true)) break;
        int wait = -1;
        if (watchesClock) {
            const uint64_t clock = ClockMicros();
            if (clock >= tickAt) break;
            wait = static_cast<int>((tickAt - clock + 999) / 1000);
        }
        WebHostWait(wait, 1);
        host.lastPumpMicros = host.lastYieldMicros = NowMicros();
        if (WebTakeInput(true)) break;
    }
    host.wokenMicros = NowMicros();
    PacingNoteChange(host.pacing);
}

}  // namespace

// ---- What the page calls ----------------------------------------------------------------

extern "C" {

EMSCRIPTEN_KEEPALIVE void WebInputMove(int x, int y) { host.events.push_back({WebEventKind::MOVE, x, y, 0, 0}); }

EMSCRIPTEN_KEEPALIVE void WebInputButton(int button, int down, int x, int y) {
    host.events.push_back({WebEventKind::BUTTON, button, down, x, y});
}

// usage: the key's place (USB usage); character: what the layout types
// with it, 0 for a key with a name, -1 for a dead key; modifiers: MODIFIER_ bits.
EMSCRIPTEN_KEEPALIVE void WebInputKey(int down, int usage, int character, int modifiers) {
    host.events.push_back({down ? WebEventKind::KEY_DOWN : WebEventKind::KEY_UP, usage, character, modifiers, 0});
}

EMSCRIPTEN_KEEPALIVE void WebInputFocusLost() { host.events.push_back({WebEventKind::FOCUS_LOST, 0, 0, 0, 0}); }

// The 8 x 16 glyphs the page draws the text screen with.
EMSCRIPTEN_KEEPALIVE const uint8_t* WebFontTable() { return BiosFontTable(6); }

// A character typed at the text screen as CP437; -1 when CP437 lacks it.
EMSCRIPTEN_KEEPALIVE int WebCp437(int unicode) {
    uint8_t code = 0;
    return PcKeyCp437Code(static_cast<uint32_t>(unicode), code) ? code : -1;
}

}  // extern "C"

// ---- Host services ---------------------------------------------------------------------

void HostStart() {
    if (host.started) return;
    host.started = true;
    std::cin.rdbuf(&consoleInput);
    host.mouseX = host.mouseY = INT_MIN;
}

void HostService(HostRead read) {
    HostStart();
    if (host.servicing) return;
    host.servicing = true;  // until it returns, the devices' calls back into it return at once
    // The program ran since its last read, and may have drawn.
    host.pictureBehind = true;
    PacingCountRead(host.pacing, read);
    const bool keysWelcome = PacingKeysWelcome(host.pacing, read);
    if (PacingSettled(host.pacing, read)) {
        WebWaitForSomethingNew();
    } else if (const uint64_t now = NowMicros(); now - host.lastPumpMicros >= PUMP_MICROS) {
        host.lastPumpMicros = now;
        if (WebTakeInput(keysWelcome)) PacingNoteChange(host.pacing);
        WebPresentIfDue(now, std::max(host.lastFrameMicros, host.wokenMicros), FRAME_MICROS);
        if (now - host.lastYieldMicros >= YIELD_MICROS) {
            WebHostWait(0, 0);
            host.lastYieldMicros = NowMicros();
            if (WebTakeInput(keysWelcome)) PacingNoteChange(host.pacing);
        }
    }
    host.servicing = false;
}

void HostDisplayModeChanged() {
    HostStart();
    host.display = MachineDisplayState();
    PacingNoteChange(host.pacing);
    if (host.display.graphics && host.display.width > 0 && host.display.height > 0) {
        WebSizePicture(host.display.width, host.display.height);
        WebShowGraphics(host.display.width, host.display.height);
        host.lastFrameMicros = 0;
        // The driver's position after a mode set is its own: the next
        // movement is given to it whatever the last one was.
        host.mouseX = host.mouseY = INT_MIN;
        return;
    }
    WebShowText(host.display.textColumns);
}

// A page cannot move the person's pointer: the next movement of it moves
// the driver's position back under it.
void HostMouseWarped(int x, int y) {
    HostStart();
    host.mouseX = x;
    host.mouseY = y;
}

// The page keeps no recording: a person's run in it has no file to go to.
int HostRecordInput(const char*) { return ENOTSUP; }

void HostRecordComment(const char*) {}
