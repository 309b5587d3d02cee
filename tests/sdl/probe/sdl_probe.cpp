// A small program on the emulated PC, run in the SDL window by the window
// test and the benchmarks: it sets a mode, draws the test picture through
// the 64 KB window, then spins on its inputs the way the toolkit's event
// loop does and reports on standard output, one line each, what the
// emulated devices saw:
//
//   mode W H BITS PITCH STARTX STARTY   the mode set, once drawn
//   port XX                             a new byte in port 60h
//   key CC SS                           a keystroke from the BIOS buffer
//   mouse CC B X Y                      a call of the mouse handler (condition, buttons, x, y)
//   pass buttons B                      new buttons in the words the handler keeps, as a
//                                       pass of the toolkit's loop reads them
//   pass at X Y                         the position that pass read with them
//   loop / loop buttons B / loop end    its answer to l (below)
//   warp X Y / range / painted / text   its answers to the keys w, r, p, t
//   passes N / turns N                  its answer to c: the passes of its loop so
//                                       far, and the turns of its mouse loops
//   fullscreen F                        its answer to f: 1 while the window fills the screen
//   exit graphics G columns C           the screen as the program ends
//
// Each turn of its loop is a pass as the toolkit's is: the mouse words the
// handler keeps read at interrupt points (x, y, buttons), then port 60h,
// then the keyboard buffer. With --busy-ms N every pass then works for N ms
// more, as on a busy machine, reading the DOS clock halfway. With
// --slow-read-ms N each read of x is followed by N ms before y is read, as
// a program the machine takes away from between two of its reads.
//
// Keys it acts on: w moves the mouse position itself (service 04h), r
// narrows the mouse ranges, c counts, p paints a small block of the picture again (as
// the pattern's repainted form), m changes to mode 13h and draws again (a new
// mode line follows), t returns to the text screen, f asks the window (the
// one the key was typed into) whether it is full screen, l runs a loop of
// its own that watches only the mouse words, as the toolkit's drag loop
// does, until the buttons have gone down and up again, q ends it.
//
// Usage: sdl_probe MODE [STARTX STARTY] [--busy-ms N] [--slow-read-ms N]
//        MODE is 13h or WIDTHxHEIGHTxBITS
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/host_sdl.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "sdl/probe/sdl_pattern.h"

namespace {

// What the handler stored, taken out by the main loop: the handler itself
// only stores, as an interrupt-time handler must.
struct MouseEvent {
    uint16_t condition, buttons;
    int16_t x, y;
};
constexpr int MOUSE_EVENTS = 256;
MouseEvent mouseEvents[MOUSE_EVENTS];
int mouseHead, mouseCount;

// The words the handler keeps, as the toolkit's handler does: only the last event's.
struct MouseWords {
    int16_t x, y;
    uint16_t buttons;
};
MouseWords mouseWords;

long passes;     // turns of the main loop so far
long loopTurns;  // turns of the loops watching the mouse alone, all together
int busyMs;      // what each pass takes beyond its reads
int slowReadMs;  // what passes between reading x and reading y

void ProbeMouseHandler(uint16_t condition, uint16_t buttons, int16_t x, int16_t y) {
    mouseWords = {x, y, buttons};
    if (mouseCount == MOUSE_EVENTS) return;
    mouseEvents[(mouseHead + mouseCount) % MOUSE_EVENTS] = {condition, buttons, x, y};
    mouseCount++;
}

// The three words, read as the toolkit reads them: each read an interrupt point.
MouseWords ReadMouseWords() {
    MouseWords words;
    PlatformInterruptPoint();
    words.x = mouseWords.x;
    if (slowReadMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(slowReadMs));
    PlatformInterruptPoint();
    words.y = mouseWords.y;
    PlatformInterruptPoint();
    words.buttons = mouseWords.buttons;
    return words;
}

// The work of a slow pass after its reads: half of it, the DOS clock read as
// the toolkit's dispatcher reads it, then the other half (the painting).
void Busy() {
    if (busyMs <= 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(busyMs / 2));
    uint8_t hours, minutes, seconds, hundredths;
    DosTimeOfDay(hours, minutes, seconds, hundredths);
    std::this_thread::sleep_for(std::chrono::milliseconds(busyMs - busyMs / 2));
}

// Watches the mouse words only, never the port, until the buttons went down and up.
void MouseLoop() {
    std::printf("loop\n");
    std::fflush(stdout);
    uint16_t last = ReadMouseWords().buttons;
    for (int changes = 0; changes < 2;) {
        loopTurns++;
        uint16_t buttons = ReadMouseWords().buttons;
        if (buttons != last) {
            std::printf("loop buttons %d\n", buttons);
            std::fflush(stdout);
            last = buttons;
            changes++;
        }
    }
    std::printf("loop end\n");
}

uint16_t Word(const uint8_t* block, int offset) { return static_cast<uint16_t>(block[offset] | block[offset + 1] << 8); }

// The VBE mode of this size and depth, from the adapter's own mode information.
bool FindMode(int width, int height, int bits, uint16_t& number) {
    uint8_t block[VBE_BLOCK_BYTES];
    for (uint16_t mode = 0x100; mode < 0x200; mode++) {
        std::memset(block, 0, sizeof block);
        if (VbeModeInfo(mode, block) != VBE_OK) continue;
        if (Word(block, 18) == width && Word(block, 20) == height && block[25] == bits) {
            number = mode;
            return true;
        }
    }
    return false;
}

// The picture, byte by byte through the window, moving it as each 64 KB
// (or granularity) boundary comes, for every line the display can reach;
// repainted, only the block painted again.
void DrawPattern(const MachineDisplay& display, int lines, bool repainted = false) {
    int bits = display.bitsPerPixel;
    uint32_t bytesPerPixel = bits == 32 ? 4 : bits == 24 ? 3 : bits >= 15 ? 2 : 1;
    uint32_t granularity = MachineCurrentConfig().windowGranularityKb * 1024u;
    uint32_t columns = display.bytesPerScanLine / bytesPerPixel;
    int position = -1;
    uint8_t* window = nullptr;
    for (uint32_t y = 0; y < static_cast<uint32_t>(lines); y++) {
        for (uint32_t x = 0; x < columns; x++) {
            if (repainted && !PatternRepainted(x, y)) continue;
            uint32_t pixel = PatternPixel(bits, x, y, repainted);
            uint64_t address = static_cast<uint64_t>(y) * display.bytesPerScanLine + x * bytesPerPixel;
            for (uint32_t b = 0; b < bytesPerPixel; b++, address++) {
                int wanted = static_cast<int>(address / granularity);
                if (wanted != position) {
                    position = wanted;
                    VbeSetWindow(0, static_cast<uint16_t>(position));
                    window = VideoWindow();
                }
                window[address - static_cast<uint64_t>(position) * granularity] = static_cast<uint8_t>(pixel >> (8 * b));
            }
        }
    }
}

void LoadPalette() {
    PortOut(PORT_DAC_WRITE_INDEX, 0);
    for (int i = 0; i < 256; i++) {
        uint8_t r, g, b;
        PatternDacEntry(i, r, g, b);
        PortOut(PORT_DAC_DATA, r);
        PortOut(PORT_DAC_DATA, g);
        PortOut(PORT_DAC_DATA, b);
    }
}

void ReportExit() {
    MachineDisplay display = MachineDisplayState();
    std::printf("exit graphics %d columns %d\n", display.graphics ? 1 : 0, display.textColumns);
    std::fflush(stdout);
}

void ReportMode(const MachineDisplay& display) {
    std::printf("mode %d %d %d %d %d %d\n", display.width, display.height, display.bitsPerPixel,
                display.bytesPerScanLine, display.startX, display.startY);
    std::fflush(stdout);
}

void Spin(MachineDisplay display) {
    uint8_t lastPort = PortIn(PORT_KEYBOARD_DATA);
    uint16_t lastButtons = 0;
    for (;;) {
        passes++;
        const MouseWords words = ReadMouseWords();
        if (words.buttons != lastButtons) {
            std::printf("pass buttons %d\npass at %d %d\n", words.buttons, words.x, words.y);
            lastButtons = words.buttons;
        }
        uint8_t port = PortIn(PORT_KEYBOARD_DATA);
        if (port != lastPort) {
            std::printf("port %02X\n", port);
            lastPort = port;
        }
        for (; mouseCount > 0; mouseCount--, mouseHead = (mouseHead + 1) % MOUSE_EVENTS) {
            const MouseEvent& e = mouseEvents[mouseHead];
            std::printf("mouse %02X %d %d %d\n", e.condition, e.buttons, e.x, e.y);
        }
        uint8_t character, scan;
        if (BiosReadKey(character, scan)) {
            std::printf("key %02X %02X\n", character, scan);
            if (character == 'w') {
                MouseDriverSetPosition(static_cast<int16_t>(display.width / 4), static_cast<int16_t>(display.height / 4));
                int16_t x, y;
                uint16_t buttons;
                MouseDriverPosition(x, y, buttons);
                std::printf("warp %d %d\n", x, y);
            } else if (character == 'r') {
                MouseDriverSetRangeX(100, 200);
                MouseDriverSetRangeY(50, 150);
                std::printf("range\n");
            } else if (character == 'p') {
                DrawPattern(display, display.startY + display.height + 1, true);
                std::printf("painted\n");
            } else if (character == 'm') {
                BiosSetVideoMode(0x13);
                display = MachineDisplayState();
                LoadPalette();
                DrawPattern(display, display.height);
                ReportMode(display);
            } else if (character == 'f') {
                SDL_Window* window = SDL_GetKeyboardFocus();
                uint32_t flags = window ? SDL_GetWindowFlags(window) : 0;
                std::printf("fullscreen %d\n", (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP);
            } else if (character == 'l') {
                MouseLoop();
                lastButtons = mouseWords.buttons;
            } else if (character == 'c') {
                std::printf("passes %ld\nturns %ld\n", passes, loopTurns);
            } else if (character == 't') {
                BiosTextScreen(80);
                std::printf("text\n");
            } else if (character == 'q') {
                BiosTextScreen(80);
                return;
            }
        }
        std::fflush(stdout);
        Busy();
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; i++) {
        if (std::strcmp(argv[i], "--busy-ms") == 0 && i + 1 < argc) {
            busyMs = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--slow-read-ms") == 0 && i + 1 < argc) {
            slowReadMs = std::atoi(argv[++i]);
        } else {
            args.push_back(argv[i]);
        }
    }
    argc = static_cast<int>(args.size());
    argv = args.data();
    if (argc < 2) {
        std::fprintf(stderr, "usage: sdl_probe 13h|WIDTHxHEIGHTxBITS [STARTX STARTY] [--busy-ms N] [--slow-read-ms N]\n");
        return 2;
    }
    PlatformStart();
    MachineReset();
    int width = 0, height = 0, bits = 0;
    uint16_t mode = 0;
    if (std::strcmp(argv[1], "13h") == 0) {
        BiosSetVideoMode(0x13);
    } else if (std::sscanf(argv[1], "%dx%dx%d", &width, &height, &bits) == 3 && FindMode(width, height, bits, mode)) {
        // As the toolkit's mode set enters a VBE mode: through the VGA's 12h first.
        VbeSetMode(0x12);
        BiosSetVideoMode(0x12);
        VbeSetMode(mode);
    } else {
        std::fprintf(stderr, "sdl_probe: no mode %s\n", argv[1]);
        return 2;
    }
    MachineDisplay display = MachineDisplayState();
    int startX = argc >= 4 ? std::atoi(argv[2]) : 0;
    int startY = argc >= 4 ? std::atoi(argv[3]) : 0;
    if (display.bitsPerPixel == 8) LoadPalette();
    DrawPattern(display, startY + display.height + 1);
    VbeSetDisplayStart(static_cast<uint16_t>(startX), static_cast<uint16_t>(startY));
    display = MachineDisplayState();
    std::atexit(ReportExit);
    MouseDriverSetHandler(MOUSE_EVENT_ALL, ProbeMouseHandler);
    MouseDriverSetRangeX(0, static_cast<int16_t>(display.width));
    MouseDriverSetRangeY(0, static_cast<int16_t>(display.height));
    ReportMode(display);
    Spin(display);
    return 0;
}
