// The display adapter and its video BIOS: VBE services, the standard mode
// set, the text screen, the font service and the 64 KB window at A000h.
// The hosts' read-back of the screen is video_readback.cpp, which sees the
// adapter only through video.h.
//
// Video memory is one linear array followed by a 64 KB guard, so a window
// that starts inside video memory always has 65,536 bytes behind it; a
// window placed past the end shows a scratch area instead. Either way no
// pointer the adapter hands out can lead outside host memory.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/video.h"
#include "platform/devices.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/platform.h"

// ---- State ----------------------------------------------------------------------

namespace {

constexpr uint16_t MODE_TEXT_40 = 0x01;
constexpr uint16_t MODE_TEXT_80 = 0x03;
constexpr uint16_t MODE_VGA_PLANAR = 0x12;
constexpr uint16_t MODE_VGA_256 = 0x13;

// VBE status words: success, function failed; an absent VBE leaves AX as it was passed.
constexpr uint16_t VBE_FAILED = 0x014F;
constexpr uint16_t VBE_SET_MODE_KEEP_MEMORY = 0x8000;
constexpr uint16_t VBE_SET_MODE_LINEAR = 0x4000;
constexpr uint8_t BIOS_SET_MODE_KEEP_MEMORY = 0x80;

struct AdapterState {
    bool vbePresent;
    uint32_t memoryBytes;
    uint16_t granularityKb;
    uint32_t granularityBytes;       // granularityKb x 1024: one window position
    std::vector<MachineMode> modes;  // the offered modes: those that fit video memory
    uint8_t* allocation;             // holds memory, which starts at a page boundary in it
    uint8_t* memory;                 // memoryBytes + the guard, zeroed at power-on
    uint64_t touchedBytes;           // extent ever reachable through a window, cleared by a mode set
    bool graphics;
    uint16_t modeNumber;
    uint16_t textColumns;
    MachineMode mode;  // the graphics mode showing
    uint16_t windowPosition[2];
    uint8_t* window;  // where window A points now
    uint16_t startX, startY;
    // Window moves apart from the other BIOS calls: a drawing makes them by
    // the thousand, and each count is one more store for the next to wait on.
    uint32_t biosCalls, windowCalls;
    bool displayChanged;  // a mode, start or colour change since the last update of a host's picture
    // Per 64 KB of video memory: the window has shown it since that update,
    // so it may have been written. Nothing else writes video memory but a
    // mode set, and a test through MachineVideoMemory (memoryHandedOut).
    // Marks of 16 bits, not bytes: a byte's store may change any object, so
    // after one the compiler would read the adapter's state again, and a
    // window move is made of little else.
    std::vector<uint16_t> windowedBlocks;
    bool memoryHandedOut;
};

AdapterState adapter;
constexpr uintptr_t VIDEO_PAGE_ALIGNMENT = 4096;
// What a window past video memory shows: its contents mean nothing.
alignas(64) uint8_t scratchWindow[VIDEO_WINDOW_BYTES];

// ---- Helpers ------------------------------------------------------------------------

const MachineMode* FindMode(uint16_t number) {
    for (const MachineMode& mode : adapter.modes) {
        if (mode.number == number) return &mode;
    }
    return nullptr;
}

uint64_t WindowStart() { return static_cast<uint64_t>(adapter.windowPosition[0]) * adapter.granularityBytes; }

// The 64 KB blocks the window at start shows may be written from now on:
// one or, for a window not on a 64 KB boundary, two. The table reaches the
// block of the last byte of a window starting at video memory's last byte,
// so the second needs no test.
inline void NoteWindowedBlocks(uint64_t start) {
    if (start >= adapter.memoryBytes) return;
    uint16_t* blocks = adapter.windowedBlocks.data();
    blocks[start / VIDEO_WINDOW_BYTES] = 1;
    blocks[(start + VIDEO_WINDOW_BYTES - 1) / VIDEO_WINDOW_BYTES] = 1;
}

// A drawing moves the window by the thousand, so this is kept to the
// bookkeeping the display read-back and the next mode set need.
inline void PlaceWindow() {
    const uint64_t start = WindowStart();
    if (start >= adapter.memoryBytes) [[unlikely]] {
        adapter.window = scratchWindow;
        return;
    }
    adapter.window = adapter.memory + start;
    adapter.touchedBytes = std::max(adapter.touchedBytes, start + VIDEO_WINDOW_BYTES);
    NoteWindowedBlocks(start);
}

void ClearVideoMemory() {
    uint64_t bytes = adapter.touchedBytes;
    uint64_t limit = static_cast<uint64_t>(adapter.memoryBytes) + VIDEO_WINDOW_BYTES;
    if (bytes > limit) bytes = limit;
    std::memset(adapter.memory, 0, bytes);
    adapter.touchedBytes = 0;
}

void EnterMode(const MachineMode& mode, bool graphics, uint16_t textColumns, bool clear) {
    adapter.graphics = graphics;
    adapter.modeNumber = mode.number;
    adapter.mode = mode;
    adapter.textColumns = textColumns;
    adapter.windowPosition[0] = 0;
    adapter.windowPosition[1] = 0;
    adapter.startX = 0;
    adapter.startY = 0;
    if (clear) ClearVideoMemory();
    adapter.memoryHandedOut = false;
    PlaceWindow();
    adapter.displayChanged = true;
    HostDisplayModeChanged();
}

MachineMode TextMode(uint16_t columns) {
    MachineMode mode{};
    mode.number = columns == 40 ? MODE_TEXT_40 : MODE_TEXT_80;
    mode.width = static_cast<uint16_t>(columns * 8);
    mode.height = 400;
    return mode;
}

MachineMode StandardMode(uint16_t number) {
    MachineMode mode = number == MODE_VGA_256 ? MachineMakeMode(MODE_VGA_256, 320, 200, 8)
                                              : MachineMakeMode(MODE_VGA_PLANAR, 640, 480, 4);
    mode.bytesPerScanLine = VideoModeBytesPerLine(mode);
    return mode;
}

// The standard BIOS modes: 00h to 03h and 07h text, 12h and 13h graphics.
bool SetStandardMode(uint8_t number, bool clear) {
    switch (number) {
        case 0x00:
        case 0x01:
            EnterMode(TextMode(40), false, 40, clear);
            return true;
        case 0x02:
        case 0x03:
        case 0x07:
            EnterMode(TextMode(80), false, 80, clear);
            return true;
        case MODE_VGA_PLANAR:
        case MODE_VGA_256:
            EnterMode(StandardMode(number), true, 0, clear);
            return true;
        default:
            return false;
    }
}

}  // namespace

// ---- Power-on -----------------------------------------------------------------------

void VideoReset(const MachineConfig& config) {
    std::free(adapter.allocation);
    adapter = AdapterState{};
    adapter.vbePresent = config.vbePresent;
    adapter.memoryBytes = config.videoMemoryBytes;
    uint16_t granularity = config.windowGranularityKb;
    adapter.granularityKb = (granularity == 0 || granularity > 64) ? 64 : granularity;
    adapter.granularityBytes = adapter.granularityKb * 1024u;
    // calloc hands back zeroed pages lazily, so a large video memory costs
    // nothing until written. It starts on a page, as on the adapter: where
    // the allocator puts it otherwise changes from run to run, and with it
    // how fast every store into it is, drawing and measuring alike.
    adapter.allocation = static_cast<uint8_t*>(
        std::calloc(static_cast<size_t>(adapter.memoryBytes) + VIDEO_WINDOW_BYTES + VIDEO_PAGE_ALIGNMENT, 1));
    if (adapter.allocation == nullptr) std::abort();
    adapter.memory = adapter.allocation + (-reinterpret_cast<uintptr_t>(adapter.allocation) & (VIDEO_PAGE_ALIGNMENT - 1));
    // Up to the block holding the last byte of a window that starts at the last byte of video memory.
    adapter.windowedBlocks.assign((adapter.memoryBytes + VIDEO_WINDOW_BYTES - 2) / VIDEO_WINDOW_BYTES + 1, 0);
    for (const MachineMode& mode : config.modes) {
        if (VideoModePageBytes(mode) <= adapter.memoryBytes) adapter.modes.push_back(mode);
    }
    adapter.graphics = false;
    adapter.modeNumber = MODE_TEXT_80;
    adapter.mode = TextMode(80);
    adapter.textColumns = 80;
    PlaceWindow();
    adapter.displayChanged = true;
}

// ---- VBE ----------------------------------------------------------------------------

// 4F00h: return VBE controller information.
uint16_t VbeControllerInfo(uint8_t* block) {
    MachineEnsurePoweredOn();
    adapter.biosCalls++;
    if (!adapter.vbePresent || block == nullptr) return 0x4F00;
    VideoFillControllerInfo(adapter.memoryBytes, block);
    return VBE_OK;
}

// 4F01h: return VBE mode information.
uint16_t VbeModeInfo(uint16_t mode, uint8_t* block) {
    MachineEnsurePoweredOn();
    adapter.biosCalls++;
    if (!adapter.vbePresent || block == nullptr) return 0x4F01;
    const MachineMode* found = FindMode(mode);
    if (found == nullptr) return VBE_FAILED;
    VideoFillModeInfo(*found, adapter.granularityKb, adapter.memoryBytes, block);
    return VBE_OK;
}

// 4F02h: set VBE mode; numbers below 100h go to the standard mode set.
uint16_t VbeSetMode(uint16_t mode) {
    MachineEnsurePoweredOn();
    adapter.biosCalls++;
    if (!adapter.vbePresent) return 0x4F02;
    if (mode & VBE_SET_MODE_LINEAR) return VBE_FAILED;  // no linear frame buffer here
    bool clear = (mode & VBE_SET_MODE_KEEP_MEMORY) == 0;
    uint16_t number = mode & 0x3FFF;
    if (number < 0x100) return SetStandardMode(static_cast<uint8_t>(number), clear) ? VBE_OK : VBE_FAILED;
    const MachineMode* found = FindMode(number);
    if (found == nullptr) return VBE_FAILED;
    MachineMode shown = *found;
    shown.bytesPerScanLine = VideoModeBytesPerLine(*found);
    EnterMode(shown, true, 0, clear);
    return VBE_OK;
}

// 4F03h: return current VBE mode.
uint16_t VbeCurrentMode() {
    MachineEnsurePoweredOn();
    adapter.biosCalls++;
    return adapter.modeNumber;
}

// 4F05h: display window control (set). Both windows are kept, window A is the one mapped.
uint16_t VbeSetWindow(uint8_t window, uint16_t position) {
    if (!MachinePoweredOn) [[unlikely]] MachineReset();
    adapter.windowCalls++;  // counted among the BIOS calls too, when they are asked for
    if (!adapter.vbePresent || window > 1) [[unlikely]] return adapter.vbePresent ? VBE_FAILED : 0x4F05;
    adapter.windowPosition[window] = position;
    if (window == 0) PlaceWindow();
    return VBE_OK;
}

// 4F07h: set display start (BL = 0, no wait for the retrace).
uint16_t VbeSetDisplayStart(uint16_t x, uint16_t y) {
    MachineEnsurePoweredOn();
    adapter.biosCalls++;
    if (!adapter.vbePresent) return 0x4F07;
    adapter.startX = x;
    adapter.startY = y;
    adapter.displayChanged = true;
    return VBE_OK;
}

// ---- Standard video BIOS --------------------------------------------------------------

// AH=00h: set video mode (AL bit 7 keeps video memory).
void BiosSetVideoMode(uint8_t mode) {
    MachineEnsurePoweredOn();
    adapter.biosCalls++;
    SetStandardMode(mode & 0x7F, (mode & BIOS_SET_MODE_KEEP_MEMORY) == 0);
}

// AX=1130h: get font information.
const uint8_t* BiosFontTable(uint8_t bh) {
    MachineEnsurePoweredOn();
    adapter.biosCalls++;
    switch (bh) {
        case 0x02: return FontGlyphs(14);
        case 0x03: return FontGlyphs(8);
        default: return FontGlyphs(16);
    }
}

void BiosTextScreen(uint8_t columns) {
    MachineEnsurePoweredOn();
    adapter.biosCalls++;
    SetStandardMode(columns == 40 ? 0x01 : 0x03, true);
}

uint8_t* VideoWindow() {
    MachineEnsurePoweredOn();
    return adapter.window;
}

// ---- Display state, for hosts ----------------------------------------------------------------

MachineDisplay MachineDisplayState() {
    MachineEnsurePoweredOn();
    MachineDisplay display{};
    display.graphics = adapter.graphics;
    display.mode = adapter.modeNumber;
    display.width = adapter.mode.width;
    display.height = adapter.mode.height;
    display.bitsPerPixel = adapter.graphics ? adapter.mode.bitsPerPixel : 0;
    display.bytesPerScanLine = adapter.graphics ? adapter.mode.bytesPerScanLine : 0;
    display.startX = adapter.startX;
    display.startY = adapter.startY;
    display.textColumns = adapter.graphics ? 0 : adapter.textColumns;
    return display;
}

// ---- For the display read-back (video.h) ------------------------------------------------------

VideoPage VideoShownPage() {
    VideoPage page;
    page.graphics = adapter.graphics;
    page.mode = adapter.mode;
    page.startX = adapter.startX;
    page.startY = adapter.startY;
    page.memory = adapter.memory;
    page.memoryBytes = adapter.memoryBytes;
    page.windowedBlocks = adapter.windowedBlocks.data();
    page.windowedBlockCount = adapter.windowedBlocks.size();
    return page;
}

bool VideoTakeDisplayChanged() {
    const bool changed = adapter.displayChanged || adapter.memoryHandedOut;
    adapter.displayChanged = false;
    return changed;
}

void VideoWindowedCaughtUp() {
    std::fill(adapter.windowedBlocks.begin(), adapter.windowedBlocks.end(), 0);
    NoteWindowedBlocks(WindowStart());  // the window still shows its blocks: they may change before the next update
}

// ---- Inspection ----------------------------------------------------------------------

uint8_t* MachineVideoMemory() {
    MachineEnsurePoweredOn();
    // A test may write anywhere now: the next mode set clears all of it, and
    // until then a host's picture is compared whole.
    adapter.touchedBytes = static_cast<uint64_t>(adapter.memoryBytes) + VIDEO_WINDOW_BYTES;
    adapter.memoryHandedOut = true;
    return adapter.memory;
}

size_t MachineVideoMemoryBytes() {
    MachineEnsurePoweredOn();
    return adapter.memoryBytes;
}

uint32_t MachineBiosCallCount() {
    MachineEnsurePoweredOn();
    return adapter.biosCalls + adapter.windowCalls;
}

uint32_t MachineWindowCallCount() {
    MachineEnsurePoweredOn();
    return adapter.windowCalls;
}

uint16_t MachineWindowPosition(uint8_t window) {
    MachineEnsurePoweredOn();
    return adapter.windowPosition[window > 1 ? 1 : window];
}
