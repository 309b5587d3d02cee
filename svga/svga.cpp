// VESA detection, mode search and mode set.
#include "svga/svga.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "guest/layout.h"
#include "mouse/mouse.h"
#include "platform/platform.h"

// ---- State ---------------------------------------------------------------------------

namespace {

// "ASEV" and "VESA" read as little-endian 32-bit numbers: a VBE overwrites
// the first with the second, which is the smaller.
constexpr uint32_t SIGNATURE_UNANSWERED = 0x56455341;

constexpr uint8_t BIOS_MODE_TEXT_80 = 0x03;
constexpr uint8_t BIOS_MODE_VGA_PLANAR = 0x12;

// ---- Helpers ---------------------------------------------------------------------------

// Red, green and blue mask sizes a direct-colour request needs; none for 8 bits.
struct ComponentWidths {
    bool known;
    uint8_t red, green, blue;
};

ComponentWidths RequiredWidths(int16_t bits) {
    switch (bits) {
        case 8: return {true, 0, 0, 0};
        case 15: return {true, 5, 5, 5};
        case 16: return {true, 5, 6, 5};
        case 24:
        case 32: return {true, 8, 8, 8};
        default: return {false, 0, 0, 0};
    }
}

// Mode information of one probed number into a cleared buffer: a number
// the adapter does not have leaves XResolution 0.
void ProbeMode(uint16_t mode, uint8_t* probe) {
    std::memset(probe, 0, VBE_BLOCK_BYTES);
    VbeModeInfo(mode, probe);
}

bool UsableBitsPerPixel(uint8_t bits) {
    return bits == 4 || bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

bool ModeMatches(const uint8_t* probe, int16_t width, int16_t height, int16_t bits,
                 const ComponentWidths& required) {
    if (ReadLe16(probe, MI_X_RESOLUTION) != width) return false;
    if (ReadLe16(probe, MI_Y_RESOLUTION) != height) return false;
    if (ReadLe8(probe, MI_BITS_PER_PIXEL) != bits) return false;
    // Text, CGA, Hercules and planar models are no frame buffer of bytes.
    if (bits == 8) return ReadLe8(probe, MI_MEMORY_MODEL) >= MEMORY_MODEL_PACKED;
    return ReadLe8(probe, MI_RED_MASK_SIZE) == required.red &&
           ReadLe8(probe, MI_GREEN_MASK_SIZE) == required.green &&
           ReadLe8(probe, MI_BLUE_MASK_SIZE) == required.blue;
}

[[noreturn]] void ExitNoVesa() {
    RestoreTextMode();
    std::puts("VESA not supported");
    ConsoleWaitKey();
    std::exit(SVGA_EXIT_NO_VESA);
}

[[noreturn]] void ExitNoMode() {
    RestoreTextMode();
    std::puts("VESA: Mode not found");
    std::exit(SVGA_EXIT_NO_MODE);
}

void SetPresetMode(int16_t width, int16_t height, int16_t& bits, bool smallFont) {
    SetGraphicsMode(width, height, bits);
    if (smallFont) SelectFont(0);
}

}  // namespace

// ---- Detection, search and mode set ---------------------------------------------------------

int16_t DetectVesa() {
    QueryControllerInfo();
    return ReadLe32(GraphicsState.ControllerInfo, CI_SIGNATURE) < SIGNATURE_UNANSWERED ? -1 : 0;
}

std::string DescribeMode(int16_t index) {
    if (DetectVesa() == 0) ExitNoVesa();
    uint8_t probe[VBE_BLOCK_BYTES];
    int16_t count = 0;
    for (uint32_t mode = SVGA_FIRST_PROBED_MODE; mode <= SVGA_LAST_PROBED_MODE; ++mode) {
        ProbeMode(static_cast<uint16_t>(mode), probe);
        uint8_t bits = ReadLe8(probe, MI_BITS_PER_PIXEL);
        if (!UsableBitsPerPixel(bits)) continue;
        if (count != index) {
            ++count;
            continue;
        }
        char text[48];
        std::snprintf(text, sizeof text, "%ux%u %u Bits (%Xh)",
                      static_cast<unsigned>(ReadLe16(probe, MI_X_RESOLUTION)),
                      static_cast<unsigned>(ReadLe16(probe, MI_Y_RESOLUTION)),
                      static_cast<unsigned>(bits), static_cast<unsigned>(mode));
        return text;
    }
    return std::string();
}

void SetGraphicsMode(int16_t& width, int16_t& height, int16_t& bits) {
    if (DetectVesa() == 0) ExitNoVesa();
    ComponentWidths required = RequiredWidths(bits);
    if (!required.known) bits = -1;
    SelectPixelFormat(bits);

    uint8_t probe[VBE_BLOCK_BYTES];
    uint32_t found = 0;
    for (uint32_t mode = SVGA_FIRST_PROBED_MODE; mode <= SVGA_LAST_PROBED_MODE && found == 0; ++mode) {
        ProbeMode(static_cast<uint16_t>(mode), probe);
        if (ReadLe16(probe, MI_X_RESOLUTION) == 0) continue;
        if (ModeMatches(probe, width, height, bits, required)) found = mode;
    }
    if (found == 0) {
        if (width != 320 || height != 200 || bits != 8) ExitNoMode();
        found = SVGA_MODE_VGA_256;
    }
    SetModeNumber(static_cast<uint16_t>(found));
    SelectFont(1);
}

void SetModeNumber(uint16_t mode) {
    CursorShapeStale = 1;
    uint8_t info[VBE_BLOCK_BYTES];
    ModeEntry entry = {false, false};
    if (mode == SVGA_MODE_VGA_256) {
        if (VbeCurrentMode() != SVGA_MODE_VGA_256) {
            BiosSetVideoMode(SVGA_MODE_VGA_256);
            entry.windowAtStart = true;
        }
        // The fields the mode defines, over what the last mode left.
        std::memcpy(info, GraphicsState.ModeInfo, VBE_BLOCK_BYTES);
        WriteLe16(info, MI_BYTES_PER_SCAN_LINE, 320);
        WriteLe16(info, MI_X_RESOLUTION, 320);
        WriteLe16(info, MI_Y_RESOLUTION, 200);
        WriteLe8(info, MI_BITS_PER_PIXEL, 8);
        WriteLe8(info, MI_NUMBER_OF_IMAGE_PAGES, 0);
        entry.keepWindowShift = true;  // the whole mode lies in the first 64 KB
    } else {
        // Cleared first, as every mode query is: a number the adapter lacks
        // then leaves a zero-sized screen rather than the last mode's fields.
        std::memset(info, 0, VBE_BLOCK_BYTES);
        VbeModeInfo(mode, info);
        if (VbeCurrentMode() != mode) {
            // Through the standard planar mode by both routes first, so the
            // adapter enters the new mode from a known state whatever ran before.
            VbeSetMode(BIOS_MODE_VGA_PLANAR);
            BiosSetVideoMode(BIOS_MODE_VGA_PLANAR);
            VbeSetMode(mode);
            entry.windowAtStart = true;
        }
    }
    KernelEnterMode(info, entry);
    MouseSetUpForMode(GetScreenWidth(), GetScreenHeight());
}

void SelectPixelFormat(int16_t& bits) {
    PixelFormatCode code;
    switch (bits) {
        case 8: code = PIXEL_FORMAT_8; break;
        case 15: code = PIXEL_FORMAT_15; break;
        case 16: code = PIXEL_FORMAT_16; break;
        case 32: code = PIXEL_FORMAT_32; break;
        case 24: code = PIXEL_FORMAT_24; break;
        default: return;
    }
    SetPixelFormat(code);
}

// The kernel keeps the code it was given (it tells the 15- and 16-bit
// packings apart): one copy, so the code asked for is always the one drawn in.
PixelFormatCode GetPixelFormatCode() { return GraphicsState.PixelFormat; }

void RestoreTextMode() {
    MouseRemoveHandler();
    BiosSetVideoMode(BIOS_MODE_TEXT_80);
    BiosTextScreen(40);
    BiosTextScreen(80);
}

void SvgaResetState() { SetPixelFormat(PIXEL_FORMAT_8); }

// ---- Preset entry points ---------------------------------------------------------------------

void SetMode320x200(int16_t& bits) { SetPresetMode(320, 200, bits, true); }
void SetMode320x240(int16_t& bits) { SetPresetMode(320, 240, bits, true); }
void SetMode320x400(int16_t& bits) { SetPresetMode(320, 400, bits, true); }
void SetMode320x480(int16_t& bits) { SetPresetMode(320, 480, bits, false); }
void SetMode400x300(int16_t& bits) { SetPresetMode(400, 300, bits, false); }
void SetMode512x384(int16_t& bits) { SetPresetMode(512, 384, bits, false); }
void SetMode640x350(int16_t& bits) { SetPresetMode(640, 350, bits, false); }
void SetMode640x400(int16_t& bits) { SetPresetMode(640, 400, bits, false); }
void SetMode640x480(int16_t& bits) { SetPresetMode(640, 480, bits, false); }
void SetMode720x480(int16_t& bits) { SetPresetMode(720, 480, bits, false); }
void SetMode720x576(int16_t& bits) { SetPresetMode(720, 576, bits, false); }
void SetMode800x600(int16_t& bits) { SetPresetMode(800, 600, bits, false); }
void SetMode1024x768(int16_t& bits) { SetPresetMode(1024, 768, bits, false); }
void SetMode1152x864(int16_t& bits) { SetPresetMode(1152, 864, bits, false); }
void SetMode1280x960(int16_t& bits) { SetPresetMode(1280, 960, bits, false); }
void SetMode1280x1024(int16_t& bits) { SetPresetMode(1280, 1024, bits, false); }
void SetMode1600x1200(int16_t& bits) { SetPresetMode(1600, 1200, bits, false); }
void SetMode1920x1080(int16_t& bits) { SetPresetMode(1920, 1080, bits, false); }
void SetMode1920x1200(int16_t& bits) { SetPresetMode(1920, 1200, bits, false); }
void SetMode1920x1440(int16_t& bits) { SetPresetMode(1920, 1440, bits, false); }
void SetMode2048x1536(int16_t& bits) { SetPresetMode(2048, 1536, bits, false); }
